// A tie of a mesh part: the slave entities are bound to the master entities (meshes that do not share
// their nodes, glued for the solver).
#pragma once

#include "VyrBaseUnknown.h"

class VyrIQelMeshPart;
class VyrQelListOfFEEntities;

extern const IID IID_VyrIQelTie;

class VyrIQelTie : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTie)

public:
  // The part that holds the tie; no reference is added.
  virtual VyrIQelMeshPart* GetMeshPart() const = 0;
  virtual const VyrQelListOfFEEntities& GetMaster() const = 0;
  virtual const VyrQelListOfFEEntities& GetSlave() const = 0;
};

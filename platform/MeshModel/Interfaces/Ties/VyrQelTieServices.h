// The ties of mesh parts.
#pragma once

#include "VyrIQelTie_var.h"
#include "VyrResult.h"

#include <vector>

class VyrIQelMeshPart;
class VyrQelListOfFEEntities;

class VyrQelTieServices
{
public:
  // A new tie of the part between the master and the slave entity sets (the tie keeps its own copies
  // of the lists, with their references). E_INVALIDARG for a null part or an empty list.
  static HRESULT CreateTie(VyrIQelMeshPart* part, const VyrQelListOfFEEntities& master,
                           const VyrQelListOfFEEntities& slave, VyrIQelTie_var& tie);
  // Removes every tie of the part. S_FALSE when it had none.
  static HRESULT RemoveAllTies(VyrIQelMeshPart* part);
  // The ties of the part, in creation order; no reference is added.
  static HRESULT GetTies(VyrIQelMeshPart* part, std::vector<VyrIQelTie*>& ties);
};

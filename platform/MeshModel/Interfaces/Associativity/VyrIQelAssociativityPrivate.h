// The associativity's interface for meshers: recomputing it after a mesh changed.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrTie.h"

class VyrIQelMeshPart;
class VyrQelListOfFEEntities;

extern const IID IID_VyrIQelAssociativityPrivate;

class VyrIQelAssociativityPrivate : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelAssociativityPrivate)

public:
  // Brings the associativity of the part up to date with its mesh: associations of entities that no
  // longer exist are dropped. Null part: E_INVALIDARG.
  virtual HRESULT Update(VyrIQelMeshPart* part) = 0;
  // How many updates were made, for the host's listeners.
  virtual int GetNumberOfUpdates() const = 0;
  // The walk over the associations, one geometry at a time: the entities of the association at
  // `index` (from 0) are appended as for `GetAssociatedEntities`; 0 when it holds some, 1 when it is
  // empty, -1 past the last one.
  virtual int GetAssociation(int index, VyrQelListOfFEEntities& entities) = 0;
  // The same walk, giving also the identifier of the association's geometry, as
  // `VyrIQelAssociativity::GetGeometryIdentifier` gives it (0 past the last one).
  virtual int GetAssociation(int index, VyrQelListOfFEEntities& entities, int& identifier) = 0;
};

// The tie adapter forwards to the class's operations of the same names.
template <class Class>
class VyrTieForward<VyrIQelAssociativityPrivate, Class>
    : public VyrTieBase<VyrIQelAssociativityPrivate, Class>
{
public:
  HRESULT Update(VyrIQelMeshPart* part) override { return this->Target()->Update(part); }
  int GetNumberOfUpdates() const override { return this->Target()->GetNumberOfUpdates(); }
  int GetAssociation(int index, VyrQelListOfFEEntities& entities) override
  {
    return this->Target()->GetAssociation(index, entities);
  }
  int GetAssociation(int index, VyrQelListOfFEEntities& entities, int& identifier) override
  {
    return this->Target()->GetAssociation(index, entities, identifier);
  }
};

// The shapes that the associativity of a mesh manager links its meshes to: for a path, the identifier
// of the shape (the body) that it designates, as the topology's records of outside geometry name it.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelPath;

extern const IID IID_VyrIQelLinkedShapes;

class VyrIQelLinkedShapes : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelLinkedShapes)

public:
  // The persistent tag of the path's body. E_INVALIDARG for a null path, E_FAIL (identifier 0) for a
  // path that designates no body.
  virtual HRESULT GetShapeIdentifier(VyrQelPath* path, int& identifier) = 0;
};

using VyrIQelLinkedShapes_var = VyrHandle<VyrIQelLinkedShapes>;

// The tie adapter forwards to the class's operation of the same name.
template <class Class>
class VyrTieForward<VyrIQelLinkedShapes, Class> : public VyrTieBase<VyrIQelLinkedShapes, Class>
{
public:
  HRESULT GetShapeIdentifier(VyrQelPath* path, int& identifier) override
  {
    return this->Target()->GetShapeIdentifier(path, identifier);
  }
};

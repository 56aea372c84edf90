// What a mesher feature offers to its mesh part: the components that the part holds by name.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrString.h"
#include "VyrTie.h"

class VyrIQelMeshPart;

extern const IID IID_VyrIQelMeshPartFactory;

class VyrIQelMeshPartFactory : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMeshPartFactory)

public:
  // Told once, when the part is created on the mesher.
  virtual HRESULT InitializeMeshPart(VyrIQelMeshPart* part) = 0;
  // The component of that name ("Topology", "Mesh"), or null; the part keeps it with a reference of
  // its own.
  virtual VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name) = 0;
};

// The tie adapter forwards to the class's operations of the same names.
template <class Class>
class VyrTieForward<VyrIQelMeshPartFactory, Class> : public VyrTieBase<VyrIQelMeshPartFactory, Class>
{
public:
  HRESULT InitializeMeshPart(VyrIQelMeshPart* part) override
  {
    return this->Target()->InitializeMeshPart(part);
  }
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name) override
  {
    return this->Target()->CreateMeshPartComponent(name);
  }
};

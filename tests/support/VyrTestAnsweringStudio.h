// A studio that answers for its own studio interface, as the studio of a mesher does: the rules and
// specs that ask their context for the studio find this one. `Base` is the studio class it stands
// on (the plain studio, or the studio of a mesh with its mesh manager), with its constructors.
#pragma once

#include "VyrIQelMeshPart.h"
#include "VyrIQelStudio.h"

template <class Base>
struct VyrTestAnsweringStudio : Base
{
  using Base::Base;

  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (out && iid == IID_VyrIQelStudio)
    {
      this->AddRef();
      *out = static_cast<VyrIQelStudio*>(this);
      return S_OK;
    }
    return Base::QueryInterface(iid, out);
  }
};

// The mesh part with one more reference, for a test studio that keeps and releases its base object.
inline VyrBaseUnknown* VyrTestHeld(VyrIQelMeshPart* part)
{
  part->AddRef();
  return part;
}

/*
 * Links a face to a volume with an orientation: creation registers the use with the volume, Remove
 * cuts that link, and Release destroys the object once its count drops to zero.
 */
#include "VyrQelTopFaceUse.h"

#include "VyrQelTopFace.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VyrQelTopFaceUse* VyrQelTopFaceUse::CreateFaceUse(VyrQelTopFace* face, VyrQelTopVolume* volume, short orientation)
{
  if (!face || !volume)
    return nullptr;
  auto* use = new VyrQelTopFaceUse(face, volume, orientation);
  volume->AddFaceUse(use);
  return use;
}

VyrQelTopFaceUse::VyrQelTopFaceUse(VyrQelTopFace* face, VyrQelTopVolume* volume, short orientation)
  : _Volume(volume), _Face(face), _Orientation(orientation)
{
}

VyrQelTopFaceUse::~VyrQelTopFaceUse()
{
  _Volume = nullptr;
  _Face = nullptr;
}

unsigned VyrQelTopFaceUse::AddRef() { return ++_ReferenceCount; }

unsigned VyrQelTopFaceUse::Release()
{
  if (--_ReferenceCount > 0)
    return _ReferenceCount;
  delete this;
  return 0;
}

void VyrQelTopFaceUse::Remove()
{
  // A null _Volume marks a use that is already detached, so a second Remove does nothing.
  if (!_Volume)
    return;
  _Volume->RemoveFaceUse(this);
  _Volume = nullptr;
}

void VyrQelTopFaceUse::Dump() const
{
  // After Remove the volume prints as 0, since the tag is read through a null-checked pointer.
  VyrQelTraceServices::_Print->TraPrint(" DumpFaceUse : volume = %u, face = %u, orient = %i \n",
                                        _Volume ? _Volume->GetTag() : 0u, _Face ? _Face->GetTag() : 0u,
                                        static_cast<int>(_Orientation));
}

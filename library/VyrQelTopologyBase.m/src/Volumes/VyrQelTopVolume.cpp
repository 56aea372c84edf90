// The volume and its lifecycle.
#include "VyrQelTopVolume.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

// Holds a volume's CAD volume, orientation and bounding face uses, and takes the volume apart or
// prints it. Remove asks each face use to detach itself before the base class finishes. Dump reads
// the faces through a boundary iterator and not from the array directly.
VYR_DEFINE_CLASS(VyrQelTopVolume, VyrQelTopologicalObject);
VYR_DEFINE_POOL(VyrQelTopVolume);

VyrQelTopVolume::VyrQelTopVolume(VyrQelTopVolume* next, VyrQelTopManager* manager, VyrVolume* cadVolume,
                                 int initialStatus, short orientation)
  : VyrQelTopologicalObject(manager, next, initialStatus), _FaceUses(0, 1), _CadVolume(cadVolume),
    _Orientation(orientation)
{
}

VyrQelTopVolume::~VyrQelTopVolume() = default;

VyrQelTopologicalDimension VyrQelTopVolume::GetDimension() const { return VyrQelTopologicalDimension::Volume; }
short VyrQelTopVolume::Check() const { return 0; }

HRESULT VyrQelTopVolume::GetConnected(VyrQelTopologicalDimension, VyrQelListOfTopologicalObject&, int, int) const
{
  return E_NOTIMPL;
}

void VyrQelTopVolume::DumpStatus() const {}

VyrQelTopVolume* VyrQelTopVolume::GetNext() const
{
  return static_cast<VyrQelTopVolume*>(VyrQelTopologicalObject::GetNext());
}

void VyrQelTopVolume::Remove(unsigned char fromMap)
{
  // Each face use leaves this volume's array itself.
  const std::vector<void*> uses(_FaceUses.begin(), _FaceUses.end());
  // The loop runs over a copy because each use takes itself out of the volume's array, which would
  // upset a walk over the array itself. It goes from the last use to the first.
  for (auto it = uses.rbegin(); it != uses.rend(); ++it)
    if (auto* use = static_cast<VyrQelTopFaceUse*>(*it))
      use->Remove();
  _FaceUses.RemoveAll();
  VyrQelTopologicalObject::Remove(fromMap);
}

void VyrQelTopVolume::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin TopVolume dump ***********\n");
  VyrQelTopologicalObject::Dump();
  print.TraPrint("Number of faces: %i\n", GetNumberOfFaces());
  // The iterator may be null, and then no face is printed; otherwise it belongs to this method,
  // which deletes it after the walk.
  if (VyrQelTopBoundaryIterator* faces = CreateTopBoundaryIterator(0))
  {
    short orientation = 0;
    while (const VyrQelTopologicalObject* face = faces->Next(&orientation, nullptr))
      print.TraPrint(" face = %u, orient = %i \n", face->GetTag(), static_cast<int>(orientation));
    delete faces;
  }
  print.TraPrint("\n");
  print.TraPrint(" ******* End   TopVolume dump ***********\n");
}

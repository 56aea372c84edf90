// Volume partitions: their CAD volume and their mesh state, which their regions and bounding
// faces decide.
#include "VyrQelExtIStPartition3D.h"

#include "VyrIQelStudio.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelStObject.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrVolume.h"

#include <unordered_set>

VyrQelExtIStPartition3D::VyrQelExtIStPartition3D()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelExtIStPartition3D");
}

VyrQelExtIStPartition3D::~VyrQelExtIStPartition3D()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelExtIStPartition3D");
}

// Does nothing and ignores its argument. S_FALSE is a success code, so a caller testing with
// FAILED carries on.
HRESULT VyrQelExtIStPartition3D::LocateOnSupport(int)
{
  return S_FALSE;
}

// The point is allocated here and returned as a raw pointer, so the caller must delete it.
VyrQelPointOnSupport* VyrQelExtIStPartition3D::CreatePoint() const
{
  return new VyrQel3DPointOnSupport();
}

// Goes from the bounding face partition to its CAD cell, then to the volume that cell bounds.
// Results are appended without clearing the lists. S_FALSE means that the support has no body;
// S_OK can also come back with nothing added, when no incident cell is a volume.
HRESULT VyrQelExtIStPartition3D::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the volume's studio has no geometric support");
  VyrQelSupportDefinition* definition = support->GetSupportDefinition();
  if (!definition || !definition->GetBody())
    return S_FALSE;

  // The volume is found from a face of the first bounding face partition.
  unsigned int n = 0;
  // GetFathers is not const, hence the cast; the fathers are only read here.
  VyrIQelStPartition** fathers = const_cast<VyrQelExtIStPartition3D*>(this)->GetFathers(n);
  VyrIQelStPartition* face = fathers && n > 0 ? fathers[0] : nullptr;
  if (!face)
    return VYR_FAIL("the volume has no bounding face");
  VyrQelListOfPath facePaths;
  VyrListPtrVyrCell faceCells;
  face->GetGeometries(facePaths, faceCells);
  if (facePaths.Size() == 0 || faceCells.Size() == 0)
    return VYR_FAIL("the first bounding face has no geometry");
  // Cell lists are indexed from 1, so the size test above must come first.
  VyrCell* first = faceCells[1];
  if (!first || !first->GetBody())
    return VYR_FAIL("the face's first cell has no body");
  VyrListPtrVyrCell bounded;
  first->GetIncidentCells(3, bounded);
  for (int i = 1; i <= bounded.Size(); ++i)
    if (auto* volume = dynamic_cast<VyrVolume*>(bounded[i]))
    {
      // Cell and path are appended as a pair, and the loop stops after one, so both lists grow by
      // the same amount.
      cells.Append(volume);
      paths.Append(definition->GetSupport());
      break;
    }
  return S_OK;
}

// The tests run from cheapest to dearest: no studio, no region, an empty bounding face, then the
// face check. That last one compares pointers, so neighbouring regions must share the same face
// object to count as joined.
VyrQelStMeshState VyrQelExtIStPartition3D::ComputeMeshState()
{
  if (!GetStudio())
    return VyrQelStMeshToCompute;
  if (!GetFirst(VyrQelStTypeRegion))
    return VyrQelStMeshEmpty;

  // The faces of the bounding face partitions; one that is empty leaves the volume incomplete.
  std::unordered_set<const VyrQelStObject*> boundary;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = GetFathers(n);
  for (unsigned int i = 0; fathers && i < n; ++i)
  {
    VyrIQelStPartition* father = fathers[i];
    if (!father || father->GetDimension() != 2)
      continue;
    if (father->GetMeshState() == VyrQelStMeshEmpty)
      return VyrQelStMeshIncomplete;
    for (VyrQelStObject* face = father->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      boundary.insert(face);
  }

  // A face of a region lies on the boundary or between two regions; any other leaves a hole.
  std::unordered_set<const VyrQelStObject*> met;
  std::unordered_set<const VyrQelStObject*> inner;
  for (VyrQelStObject* region = GetFirst(VyrQelStTypeRegion); region; region = region->GetNext())
  {
    short nbFaces = 0;
    VyrQelStObject** faces = region->GetFathers(nbFaces);
    // insert reports false for a face already met, which makes it an inner one. Two tetrahedra
    // sharing a face list 8 faces: 7 are distinct, 1 is inner, and the other 6 must be on the
    // boundary.
    for (int k = 0; faces && k < nbFaces; ++k)
      if (faces[k] && !met.insert(faces[k]).second)
        inner.insert(faces[k]);
  }
  for (const VyrQelStObject* face : met)
    if (!inner.count(face) && !boundary.count(face))
      return VyrQelStMeshIncomplete;
  return VyrQelStMeshMeshed;
}

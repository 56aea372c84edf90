// The face set of a sweep side: its containers, membership, area, the uses of an edge within the
// side's volume, and the material-angle cache.
#include "VyrQelTopSideSweep3D.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSweepUses.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int kMaxInitialCapacity = 64;
constexpr int kFaceTableGrowth = 280;
}  // namespace

// All three containers are replaced together or not at all: they are built in locals and moved
// into the members only once every allocation has succeeded, so E_OUTOFMEMORY leaves the side
// unchanged. When all three exist the call does nothing and their contents stay.
HRESULT VyrQelTopSideSweep3D::AllocateData()
{
  if (_FaceList && _FaceTable && _ExteriorEdges)
    return S_OK;
  int count = 0;
  if (_Volume)
    count = _Volume->GetNumberOfFaces();
  else if (_FaceList && _FaceList->Size() > 0)
  {
    auto* first = static_cast<VyrQelTopFace*>(_FaceList->GetAt(0));
    if (first && first->GetTopManager())
      count = first->GetTopManager()->GetNumberOfFace();
  }
  // A count of 0 becomes 1 and a count of 500 becomes 64, so a large volume does not make each
  // small side reserve room for all its faces.
  const int capacity = std::clamp(count, 1, kMaxInitialCapacity);
  auto faces = std::unique_ptr<VyrQelListOfTopologicalObject>(new (std::nothrow) VyrQelListOfTopologicalObject(1));
  auto table = std::unique_ptr<VyrQelHashPTab>(new (std::nothrow) VyrQelHashPTab(capacity, kFaceTableGrowth));
  auto edges = std::unique_ptr<VyrQelListOfTopologicalObject>(new (std::nothrow) VyrQelListOfTopologicalObject(1));
  if (!faces || !table || !edges)
    return E_OUTOFMEMORY;
  faces->Reserve(capacity);
  edges->Reserve(capacity);
  _FaceList = std::move(faces);
  _FaceTable = std::move(table);
  _ExteriorEdges = std::move(edges);
  return S_OK;
}

int VyrQelTopSideSweep3D::GetNumberFaces() const { return _FaceList ? _FaceList->Size() : 0; }

int VyrQelTopSideSweep3D::NumExteriorEdges() const { return _ExteriorEdges ? _ExteriorEdges->Size() : 0; }

// Membership is read from the hash table, not from the face list, so code that adds or removes a
// face must keep the two in step. A null face, or a side not yet allocated, gives false.
bool VyrQelTopSideSweep3D::IsFaceInSide(VyrQelTopFace* face) const
{
  return face && _FaceTable && _FaceTable->Locate(face);
}

bool VyrQelTopSideSweep3D::IsIn(VyrQelTopFace* face) const { return IsFaceInSide(face); }

// Returns the sum of the face areas, 0.0 without a list, or -1.0 as soon as one face has no
// positive area. Areas 2.0 and 3.0 give 5.0, and a third face that measures 0.0 turns the result
// into -1.0, so callers must test the sign.
double VyrQelTopSideSweep3D::GetArea() const
{
  if (!_FaceList)
    return 0.0;
  double area = 0.0;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_FaceList))
  {
    if (!face)
      continue;
    // The area from the geometry comes first; the face's other area is asked for only when that
    // one is not positive.
    double value = face->GetAreaFromGeom();
    if (value <= 0.0)
      value = face->GetArea();
    if (value <= 0.0)
      return -1.0;
    area += value;
  }
  return area;
}

// On true both uses must be set, because the callers dereference them without a test.
bool VyrQelTopSideSweep3D::GetEdgeUse(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first,
                                      VyrQelTopEdgeUse*& second) const
{
  return VyrQelTopSweepUses::TwoUsesInVolume(edge, _Volume, first, second);
}

// Unlike the two-use form, this does not consult the side's volume: it returns the first use whose
// face belongs to the side.
VyrQelTopEdgeUse* VyrQelTopSideSweep3D::GetEdgeUse(VyrQelTopEdge* edge) const
{
  if (!edge)
    return nullptr;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (IsFaceInSide(use->GetFace()))
      return use;
  return nullptr;
}

// Null also when the given use is not one of the edge's two uses in the volume.
VyrQelTopEdgeUse* VyrQelTopSideSweep3D::GetOtherEdgeUse(VyrQelTopEdgeUse* use) const
{
  if (!use)
    return nullptr;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (!GetEdgeUse(use->GetEdge(), first, second))
    return nullptr;
  if (first == use)
    return second;
  if (second == use)
    return first;
  return nullptr;
}

// Here the use returned must lie on a face of the side, so at an exterior edge the inner use
// yields null, where GetOtherEdgeUse would yield the outer one.
VyrQelTopEdgeUse* VyrQelTopSideSweep3D::GetNextEdgeUse(VyrQelTopEdgeUse* use) const
{
  if (!use)
    return nullptr;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (!GetEdgeUse(use->GetEdge(), first, second))
    return nullptr;
  if (first != use && IsFaceInSide(first->GetFace()))
    return first;
  if (second != use && IsFaceInSide(second->GetFace()))
    return second;
  return nullptr;
}

bool VyrQelTopSideSweep3D::IsInSide(VyrQelTopEdge* edge) const
{
  if (!edge)
    return false;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    // A use without a face ends the search with false, before later uses are looked at.
    VyrQelTopFace* face = use->GetFace();
    if (!face)
      return false;
    if (IsFaceInSide(face))
      return true;
  }
  return false;
}

VyrQelTopFace* VyrQelTopSideSweep3D::GetFaceNotInSide(VyrQelTopEdge* edge) const
{
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (!GetEdgeUse(edge, first, second))
    return nullptr;
  if (!IsFaceInSide(first->GetFace()))
    return first->GetFace();
  if (!IsFaceInSide(second->GetFace()))
    return second->GetFace();
  return nullptr;
}

bool VyrQelTopSideSweep3D::ExteriorEdge(VyrQelTopEdge* edge) const
{
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (!GetEdgeUse(edge, first, second))
    return false;
  // Exactly one of the two faces must belong to the side. An edge between two faces of the side, a
  // seam within one face and an edge wholly outside all compare equal and give false.
  return IsFaceInSide(first->GetFace()) != IsFaceInSide(second->GetFace());
}

bool VyrQelTopSideSweep3D::CommonEdge(const VyrQelTopSideSweep3D& other) const
{
  if (!_ExteriorEdges)
    return false;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    if (!GetEdgeUse(object, first, second))
      continue;
    if (other.IsFaceInSide(first->GetFace()) || other.IsFaceInSide(second->GetFace()))
      return true;
  }
  return false;
}

// The cache is keyed by the edge alone while the angle is measured in this side's volume, so one
// map should serve sides of one volume.
HRESULT VyrQelTopSideSweep3D::GetMatAngle(VyrQelTopEdge* edge, double& angle, VyrQelMapPtrToDouble& angles) const
{
  if (!edge)
    return VYR_FAIL("no edge is given");
  // A negative lookup result means the edge is not cached yet; otherwise the lookup has filled the
  // angle.
  if (angles.Lookup(edge, angle) >= 0)
    return S_OK;
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  const HRESULT result = edge->GetMaterialAngle(1, minimum, maximum, mean, 1, _Volume);
  if (FAILED(result))
    return result;
  angle = mean;
  if (angles.Add(edge, mean) < 0)
    return VYR_FAIL("the edge's angle could not be recorded");
  return S_OK;
}

VyrQelTopWire* VyrQelTopSideSweep3D::Get1DSide(int index) const
{
  if (index < 0 || index > 3)
    return nullptr;
  // The side keeps ownership, and the pointer dies when the 1D sides are cleared or rebuilt.
  return _Sides1D[index].get();
}

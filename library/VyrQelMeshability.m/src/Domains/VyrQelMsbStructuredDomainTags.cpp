// The tag block of a structured domain (its faces and corners by stream number), the skip over one
// counted block, and the binding again to a rebuilt topology through the geometric cells.
#include "VyrQelMsbStructuredDomain.h"

#include "VyrCell.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

HRESULT VyrQelMsbStructuredDomain::AppendTags(VyrRawCollint& tags) const
{
  if (_Faces.IsEmpty())
    return VYR_FAIL("a structured domain without faces writes no tags");
  for (VyrQelTopologicalObject* object : _Faces)
    if (!object)
      return VYR_FAIL("a structured domain holds a null face");
  for (VyrQelTopologicalObject* object : _Corners)
    if (!object)
      return VYR_FAIL("a structured domain holds a null corner");
  tags.Append(_Faces.Size());
  for (VyrQelTopologicalObject* face : _Faces)
    tags.Append(static_cast<int>(face->GetTag()));
  tags.Append(_Corners.Size());
  for (VyrQelTopologicalObject* corner : _Corners)
    tags.Append(static_cast<int>(corner->GetTag()));
  return S_OK;
}

HRESULT VyrQelMsbStructuredDomain::InitFromTags(const VyrRawCollint& tags, int& cursor)
{
  VyrQelTopDomain* first = GetFirstFace();
  VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("a structured domain read from tags has no faces");
  if (cursor < 1 || cursor > tags.Size())
    return VYR_FAIL("the corner count lies past the end of the tags");
  const int count = tags[cursor];
  // A count is checked against what is left before anything is read from it.
  if (count < 0 || count > tags.Size() - cursor)
    return VYR_FAIL("a corner count does not fit in the tags");
  ++cursor;
  for (int i = 0; i < count; ++i)
  {
    const int tag = tags[cursor++];
    if (tag <= 0)
      return VYR_FAIL("a corner stream number is not positive");
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tag));
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Vertex || !VyrQelMsbWalks::IsUsable(object))
      return VYR_FAIL("a corner stream number names no usable vertex");
    _Corners.Append(object);
  }
  return BuildBoundaryWires();
}

HRESULT VyrQelMsbStructuredDomain::SkipTags(const VyrRawCollint& tags, int& cursor)
{
  if (cursor < 1 || cursor > tags.Size())
    return VYR_FAIL("a tag block starts past the end of the tags");
  const int count = tags[cursor];
  // A negative count would move the cursor back, a huge one past the end.
  if (count < 0 || count > tags.Size() - cursor)
    return VYR_FAIL("a tag block count does not fit in the tags");
  cursor += 1 + count;
  return S_OK;
}

HRESULT VyrQelMsbStructuredDomain::GetCells()
{
  // Emptied first: a second recording would otherwise bind every corner twice.
  _FaceCells.RemoveAll();
  _CornerCells.RemoveAll();
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(_Faces))
  {
    if (!object)
      return VYR_FAIL("a structured domain holds a null face");
    for (VyrQelTopologicalObject* faceObject : object->GetFaces())
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      if (faceObject && SUCCEEDED(faceObject->GetGeometry(cell, path)) && cell)
        _FaceCells.Append(cell);
    }
  }
  for (VyrQelTopologicalObject* corner : _Corners)
  {
    if (!corner)
      return VYR_FAIL("a structured domain holds a null corner");
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    if (FAILED(corner->GetGeometry(cell, path)) || !cell)
      return VYR_FAIL("a corner has no geometric vertex");
    _CornerCells.Append(cell);
  }
  return S_OK;
}

HRESULT VyrQelMsbStructuredDomain::SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path)
{
  if (!topManager || !path)
    return E_INVALIDARG;
  _Faces.RemoveAll();
  VYR_TRY(VyrQelMsbServices::GetTopDomainsFromVyrFaces(topManager, path, _FaceCells, _Faces));
  BuildFaceTable();
  _Corners.RemoveAll();
  for (int i = 1; i <= _CornerCells.Size(); ++i)
  {
    VyrCell* cell = _CornerCells[i];
    if (!cell || cell->GetDimension() != 0)
      return VYR_FAIL("a corner cell is not a vertex");
    VyrQelTopVertex* vertex = topManager->GetTopVertex(static_cast<VyrVertex*>(cell), path, 0, 0);
    if (!vertex || !vertex->GetCurrentVertex())
      return VYR_FAIL("a corner cell has no vertex in the rebuilt topology");
    _Corners.Append(vertex->GetCurrentVertex());
  }
  return RebuildWires();
}

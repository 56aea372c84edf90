// What an inflation leaves in the host mesh: the shell or the solids exported, the removal of the
// one-layer solids after a split, the element groups and the map from solids to shell elements.
#include "VyrQelInflate3DManager.h"

#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelFEEntities.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DFiller.h"
#include "VyrQelInflate3DManagerSteps.h"
#include "VyrQelInflate3DSplitter.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMesh.h"

#include <array>
#include <vector>

namespace
{
using namespace VyrQelInflate3DManagerSteps;

constexpr int kFaceTableGrowth = 88;
constexpr int kEdgeTableGrowth = 80;
// Six faces and twelve edges are the counts of a hexahedron; they size the tables and lists as if
// no face or edge were shared.
constexpr int kFacesPerSolid = 6;
constexpr int kEdgesPerSolid = 12;
constexpr int kDimensionShell = 2;

// The path of the part's elements, null when it cannot be built; the caller releases it.
VyrQelPath* ElementPath(VyrIQelMeshPart* part)
{
  VyrQelPath* path = nullptr;
  // A null part and a failed build both end as null, so the caller has one case to test.
  if (!part || FAILED(VyrQelPathFactory::BuildFromObject(part, path)))
    return nullptr;
  return path;
}

// The faces of a solid and the edges of those faces into the two tables.
HRESULT RecordSolid(VyrQelStObject* solid, VyrQelHashPTab& faces, VyrQelHashPTab& edges)
{
  short count = 0;
  // GetFathers leads down in dimension here: from a solid to its faces, and from a face to its
  // edges. The dimension tests drop whatever else is returned.
  VyrQelStObject** own = solid ? solid->GetFathers(count) : nullptr;
  for (int f = 0; own && f < count; ++f)
  {
    if (!own[f] || own[f]->GetDimension() != 2)
      continue;
    // A face shared by two solids is inserted twice, so this relies on Insert giving a negative
    // value for a real failure and not for an entry already present.
    if (faces.Insert(own[f]) < 0)
      return E_OUTOFMEMORY;
    short edgeCount = 0;
    VyrQelStObject** sides = own[f]->GetFathers(edgeCount);
    for (int e = 0; sides && e < edgeCount; ++e)
      if (sides[e] && sides[e]->GetDimension() == 1 && edges.Insert(sides[e]) < 0)
        return E_OUTOFMEMORY;
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelInflate3DManager::SetExported2D(int kind, std::uint8_t exported)
{
  return VyrQelInflate3DManagerSteps::SetExported2D(_studio, kind, exported);
}

HRESULT VyrQelInflate3DManager::Export2D()
{
  if (!_studio)
    return E_UNEXPECTED;
  // The studio is left at the shell dimension; the method does not set it back.
  _studio->SetDimension(kDimensionShell);
  for (const int kind : {kNodes, kMidNodes, kFaces})
    for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
      for (VyrQelStObject* object = partition->GetFirst(kind); object; object = object->GetNext())
        object->Exportable(1);
  return _studio->Export(0);
}

HRESULT VyrQelInflate3DManager::Export()
{
  if (!_studio)
    return E_UNEXPECTED;
  // The reverse of Export2D: nodes, middle nodes and faces of the shell are marked as not
  // exportable, so the export does not write them along with the solids.
  for (const int kind : {kNodes, kFaces, kMidNodes})
    for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
      for (VyrQelStObject* object = partition->GetFirst(kind); object; object = object->GetNext())
        object->Exportable(0);
  return _studio->Export(0);
}

// Works in three stages: record the faces and edges that the split layers use, collect those of
// the one-layer solids that are not recorded, then remove. Both the filler and the splitter must
// be non-null, and their lists must be complete before the call.
HRESULT VyrQelInflate3DManager::DeleteIntialLayerElements(VyrQelInflate3DFiller* filler,
                                                          VyrQelInflate3DSplitter* splitter)
{
  // The removal below picks entries by position, so the order of this array has to stay in step
  // with it.
  const std::array<const VyrQelStListOfObjects*, 4> made = {
      &filler->GetLayerElements(), &filler->GetFlatJunctionElements(), &filler->GetJunctionElements(),
      &filler->GetCornerElements()};
  int solids = 0;
  for (const VyrQelStListOfObjects* list : made)
    solids += list->GetNumberOf();
  // The extra one keeps the size above zero when there are no solids; ten solids give 61 places
  // for faces and 121 for edges.
  VyrQelHashPTab faceTable(kFacesPerSolid * solids + 1, kFaceTableGrowth);
  VyrQelHashPTab edgeTable(kEdgesPerSolid * solids + 1, kEdgeTableGrowth);
  VyrQelStListOfObjects faces(kFacesPerSolid * solids + 1);
  VyrQelStListOfObjects edges(kEdgesPerSolid * solids + 1);

  // What the split layers use stays.
  const VyrQelStListOfObjects& kept = splitter->GetDomainElements();
  for (int i = 0; i < kept.GetNumberOf(); ++i)
    VYR_TRY(RecordSolid(kept[i], faceTable, edgeTable));
  // Copies of the lists are made because RecordFacesEdges takes a pointer to a list that is not
  // const.
  VyrQelStListOfObjects first(splitter->GetFirstJunctionElements());
  VyrQelStListOfObjects second(splitter->GetSecondJunctionElements());
  VYR_TRY(RecordFacesEdges(&first, &faceTable, &edgeTable));
  VYR_TRY(RecordFacesEdges(&second, &faceTable, &edgeTable));

  for (const VyrQelStListOfObjects* list : made)
  {
    VyrQelStListOfObjects solidsOfList(*list);
    // The table already holds the kept faces, so they are passed over here. New faces are added to
    // it as well, and a face between two solids is therefore listed once.
    VYR_TRY(BuildUniqueFatherList(&solidsOfList, &faces, &faceTable));
  }
  for (int f = 0; f < faces.GetNumberOf(); ++f)
  {
    short count = 0;
    VyrQelStObject** sides = faces[f]->GetFathers(count);
    // Only the edges of faces due for removal are visited. An edge that a split layer uses is
    // already in the table and stays, and one shared by several removed faces is listed once.
    for (int e = 0; sides && e < count; ++e)
      if (sides[e] && sides[e]->GetDimension() == 1 && !edgeTable.IsIn(sides[e]))
      {
        if (edgeTable.Insert(sides[e]) < 0)
          return E_OUTOFMEMORY;
        edges.Add(sides[e]);
      }
  }

  // The flat-junction solids go with their faces.
  HRESULT result = S_OK;
  // Solids go first, then faces, then edges, so that nothing is removed while an object built on
  // it remains. The collecting above must be finished by now, as it asks the solids and faces for
  // their parts.
  for (const VyrQelStListOfObjects* list : {made[0], made[2], made[3]})
  {
    VyrQelStListOfObjects removed(*list);
    const HRESULT hr = RemoveObjects(&removed);
    // A failure does not stop the removal, and the first one is kept: results S_OK, E_FAIL,
    // E_OUTOFMEMORY end as E_FAIL.
    result = FAILED(result) ? result : hr;
  }
  for (VyrQelStListOfObjects* list : {&faces, &edges})
  {
    const HRESULT hr = RemoveObjects(list);
    result = FAILED(result) ? result : hr;
  }
  // Other success codes such as S_FALSE are turned into S_OK.
  return FAILED(result) ? result : S_OK;
}

// Appends to fathers the faces not yet in seen. The table is both input and output: faces to be
// spared must be in it beforehand, and each face found is added. Null entries of the list are
// skipped.
HRESULT VyrQelInflate3DManager::BuildUniqueFatherList(VyrQelStListOfObjects* list, VyrQelStListOfObjects* fathers,
                                                      VyrQelHashPTab* seen)
{
  for (int i = 0; i < list->GetNumberOf(); ++i)
  {
    short count = 0;
    VyrQelStObject** own = (*list)[i] ? (*list)[i]->GetFathers(count) : nullptr;
    for (int f = 0; own && f < count; ++f)
      if (own[f] && own[f]->GetDimension() == 2 && !seen->IsIn(own[f]))
      {
        if (seen->Insert(own[f]) < 0)
          return E_OUTOFMEMORY;
        VYR_TRY(fathers->Add(own[f]));
      }
  }
  return S_OK;
}

HRESULT VyrQelInflate3DManager::RecordFacesEdges(VyrQelStListOfObjects* list, VyrQelHashPTab* faces,
                                                 VyrQelHashPTab* edges)
{
  for (int i = 0; i < list->GetNumberOf(); ++i)
    VYR_TRY(RecordSolid((*list)[i], *faces, *edges));
  return S_OK;
}

HRESULT VyrQelInflate3DManager::RemoveObjects(VyrQelStListOfObjects* list)
{
  HRESULT result = S_OK;
  for (int i = 0; i < list->GetNumberOf(); ++i)
    if (VyrQelStObject* object = (*list)[i])
    {
      // The local pointer is a copy, so the list keeps its old entries; they must not be followed
      // after this call.
      const HRESULT hr = VyrQelStObject::Remove(object);
      result = FAILED(result) ? result : hr;
    }
  return result;
}

// Solids of flat junctions are grouped with the layer as domain elements, while those of junctions
// and corners form the junction group. Both groups are members that are appended to, so a failure
// halfway leaves the earlier entries in place.
HRESULT VyrQelInflate3DManager::BuildElemList(VyrQelInflate3DFiller* filler)
{
  VyrQelStListOfObjects layer(filler->GetLayerElements());
  VyrQelStListOfObjects flat(filler->GetFlatJunctionElements());
  VyrQelStListOfObjects junction(filler->GetJunctionElements());
  VyrQelStListOfObjects corner(filler->GetCornerElements());
  VYR_TRY(GetQelElemFromStElem(&layer, _domainElements));
  VYR_TRY(GetQelElemFromStElem(&flat, _domainElements));
  VYR_TRY(GetQelElemFromStElem(&junction, _junctionElements));
  return GetQelElemFromStElem(&corner, _junctionElements);
}

// The counterpart for split layers: both junction lists end in one group, the first ahead of the
// second.
HRESULT VyrQelInflate3DManager::BuildElemList(VyrQelInflate3DSplitter* splitter)
{
  VyrQelStListOfObjects domain(splitter->GetDomainElements());
  VyrQelStListOfObjects first(splitter->GetFirstJunctionElements());
  VyrQelStListOfObjects second(splitter->GetSecondJunctionElements());
  VYR_TRY(GetQelElemFromStElem(&domain, _domainElements));
  VYR_TRY(GetQelElemFromStElem(&first, _junctionElements));
  return GetQelElemFromStElem(&second, _junctionElements);
}

HRESULT VyrQelInflate3DManager::GetQelElemFromStElem(VyrQelStListOfObjects* elements,
                                                     VyrQelListOfFEEntities& entities)
{
  // A null list counts as nothing to add and succeeds.
  return elements ? VyrQelInflate3DManagerSteps::GetQelElemFromStElem(_part, *elements, entities) : S_OK;
}

HRESULT VyrQelInflate3DManager::BuildElem3dToElem2dList(VyrIQelMeshPart* part, VyrQelListOfFEEntities* mapping,
                                                        VyrQelMapPtrToPtr* faceMap, VyrQelStListOfObjects* pairs)
{
  if (!part || !mapping || !faceMap || !pairs)
    return E_INVALIDARG;
  // Nothing to map is reported as S_FALSE, with the mapping left as it was.
  if (faceMap->IsEmpty() || pairs->GetNumberOf() == 0)
    return S_FALSE;
  VyrQelPath* path = ElementPath(part);
  if (!path)
    return VYR_FAIL("the path of the inflated part cannot be built");
  std::vector<VyrQelElement*> mapped;
  mapped.reserve(static_cast<std::size_t>(pairs->GetNumberOf()));
  // The list alternates solid and face and must have an even length, since each step reads entries
  // i and i + 1. Three pairs give six host elements in the same order: solid at even places, its
  // shell element at odd ones.
  for (int i = 0; i < pairs->GetNumberOf(); i += 2)
  {
    VyrQelStObject* solid = (*pairs)[i];
    VyrQelStObject* face = (*pairs)[i + 1];
    void* shell = nullptr;
    // The solids must have been exported before this call, as their host elements are read from
    // GetExported. One incomplete pair fails the whole mapping instead of leaving a gap that would
    // shift the order.
    auto* host = solid ? static_cast<VyrQelElement*>(solid->GetExported()) : nullptr;
    if (!host || !face || faceMap->Lookup(face, shell) < 0 || !shell)
    {
      // This exit comes before the set exists, so the path is all there is to release.
      path->Release();
      return VYR_FAIL("a solid of the layer has no exported element or no shell element");
    }
    mapped.push_back(host);
    mapped.push_back(static_cast<VyrQelElement*>(shell));
  }
  auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
  path->Release();
  const HRESULT added = set->AddElements(static_cast<int>(mapped.size()), mapped.data(), 0);
  // The set joins the mapping only when it took all its elements. The Release below gives up the
  // reference from new in both cases, so a set that was not appended does not leak.
  if (SUCCEEDED(added))
    mapping->Append(set);
  set->Release();
  return added;
}

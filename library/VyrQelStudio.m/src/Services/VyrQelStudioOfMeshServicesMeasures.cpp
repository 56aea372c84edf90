// Measures and queries of a studio: mean edge lengths, areas, offsets across the free boundary,
// free edges and nodes, selected nodes, and the display of every partition.
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelEdge.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStNodeFilter.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
// Tells the place of an edge in the mesh: one face means a free edge, two an inner one. Null sons
// and sons of other dimensions are not counted.
int FaceCount(const VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  int count = 0;
  for (int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->GetDimension() == 2;
  return count;
}

// Every object of the type, partition after partition.
template <class Visit>
void ForEach(VyrIQelStudio* studio, int type, Visit visit)
{
  // The next object is read from the current one after the visit, so a visitor must not remove or
  // delete the object it is given.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
      visit(object);
}
}  // namespace

HRESULT VyrQelStudioOfMeshServices::ComputeSizes(VyrQelStListOfPartitions& partitions, double& size)
{
  size = 0.0;
  if (partitions.GetNumberOf() == 0)
    return E_INVALIDARG;
  double smallest = 0.0;
  double largest = 0.0;
  VyrQelStComputeSizes(partitions, size, smallest, largest);
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::ComputeSizes(VyrIQelStudio* studio, double& size)
{
  size = 0.0;
  if (!studio)
    return E_INVALIDARG;
  static const VyrSwitch imposed("VyrQelStMeshSize");
  // A size imposed by the switch replaces the measure altogether, and the partitions are not even
  // read. The switch object is static, so it is built once, at the first call that gets here.
  if (imposed.IsOn())
  {
    size = imposed.DoubleValue(0.0);
    return S_OK;
  }
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  if (partitions.GetNumberOf() == 0)
    return S_OK;
  double smallest = 0.0;
  double largest = 0.0;
  // A failed measure is reported as size 0 with S_OK, just like a studio without partitions, so
  // callers must test the size and not only the result.
  if (FAILED(VyrQelStComputeSizes(partitions, size, smallest, largest)))
    size = 0.0;
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::ComputeFacesArea(const VyrQelStListOfObjects& faces, double& area)
{
  area = 0.0;
  VyrQelStListOfObjects nodes(4);
  for (VyrQelStObject* object : faces)
  {
    if (!object)
      continue;
    // An object that is not a face stops the sum with an error, and the area then holds only the
    // faces before it. Faces without connectivity, or whose engine cannot be made or loaded, are
    // merely skipped, so S_OK does not prove that every face was counted.
    if (object->GetDimension() != 2)
      return E_INVALIDARG;
    auto* face = static_cast<VyrQelStFace*>(object);
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    if (!connectivity)
      continue;
    const std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
    if (!engine || FAILED(face->LoadGE(engine.get(), nodes)))
      continue;
    if (const double* areas = engine->GetMainAreas())
      area += areas[0];
  }
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::ComputeOffset(VyrQelStObject* node, VyrMathVector& offset)
{
  offset.SetCoord(0.0, 0.0, 0.0);
  if (!node || node->GetDimension() != 0)
    return E_INVALIDARG;
  short n = 0;
  VyrQelStObject** edges = node->GetSons(n);
  int freeEdges = 0;
  VyrMathVector sum;
  for (int i = 0; edges && i < n; ++i)
  {
    VyrQelStObject* edge = edges[i];
    // Edges with no face are kept along with those with one; only edges between two or more faces
    // are passed over.
    if (!edge || edge->GetDimension() != 1 || FaceCount(edge) >= 2)
      continue;
    VyrQelStObject* face = nullptr;
    short m = 0;
    VyrQelStObject** sons = edge->GetSons(m);
    for (int k = 0; sons && k < m && !face; ++k)
      if (sons[k] && sons[k]->GetDimension() == 2)
        face = sons[k];
    VyrMathVector normal;
    // An edge without a face supplies its own normal.
    ComputeNormal(face ? face : edge, normal);
    double direction[3];
    static_cast<VyrQelStEdge*>(edge)->Direction(direction);
    // The cross product is perpendicular to both the edge and the normal, so it points across the
    // edge within the face. Direction (1,0,0) with normal (0,0,1) gives (0,-1,0); swapping the
    // operands would turn the offset to the other side.
    sum = sum + (VyrMathVector(direction) ^ normal);
    ++freeEdges;
  }
  // Set before the count is tested: with fewer than two free edges the caller gets E_FAIL together
  // with the raw sum, which is not of unit length.
  offset = sum;
  if (freeEdges < 2)
    return E_FAIL;
  offset.Normalize();
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::ComputeFreeEdges(VyrIQelStudio* studio, VyrQelFEEntities* entities)
{
  if (!studio || !entities)
    return E_INVALIDARG;
  std::vector<VyrQelEdge> records;
  try
  {
    ForEach(studio, VyrQelStTypeEdge, [&](VyrQelStObject* edge) {
      // Exactly one face is required here, so an edge without faces is not free in this sense. A
      // set of another type than edges collects nothing, and the call still succeeds.
      if (FaceCount(edge) != 1 || entities->GetType() != VyrQelFEEntityType::Edges)
        return;
      VyrQelEdge record;
      FindEdge(static_cast<VyrQelStEdge*>(edge), record);
      records.push_back(record);
    });
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  if (!records.empty())
    entities->AddEdges(static_cast<int>(records.size()), records.data());
  VyrQelTraceServices::_MshRef->TraPrint("Scan Services: Free edges:%d\n", entities->GetNumberOfEntities());
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::GetFreeNodes(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes)
{
  nodes.Reset();
  if (!studio)
    return E_INVALIDARG;
  ForEach(studio, VyrQelStTypeNode, [&](VyrQelStObject* node) {
    // Free means that nothing is built on the node; a node on the boundary of the mesh has edges
    // and is not meant.
    if (node->GetNbOfSons() == 0)
      nodes.Add(node);
  });
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::GetSelectedNodes(VyrIQelStudio* studio, VyrQelFEEntities* picked,
                                                     VyrQelStNodeFilter filter, VyrQelFEEntities* entities)
{
  if (!studio || !picked || !entities)
    return E_INVALIDARG;
  VyrQelStListOfObjects nodes(picked->GetNumberOfEntities() + 10);
  if (picked->GetType() == VyrQelFEEntityType::Nodes)
    for (int i = 0; i < picked->GetNumberOfEntities(); ++i)
      if (VyrQelStNode* node = studio->FindStNode(static_cast<void*>(picked->GetNodes()[i])))
        nodes.Add(node);
  // When the picked set holds no nodes, or none known to the studio, the filter is applied to all
  // nodes of the studio.
  if (nodes.GetNumberOf() == 0)
    ForEach(studio, VyrQelStTypeNode, [&](VyrQelStObject* node) { nodes.Add(node); });

  VyrQelStListOfObjects kept(nodes.GetNumberOf());
  switch (filter)
  {
  case VyrQelStFrozenNodes:
    for (VyrQelStObject* node : nodes)
      if (node->IsFrozen())
        kept.Add(node);
    break;
  case VyrQelStNodesOffSupport:
  {
    double largest = 0.0;
    double smallest = 0.0;
    double mean = 0.0;
    kept = nodes;
    // The check works on the candidates copied into kept, leaving the list of nodes alone; the
    // three measures it returns are not used here.
    VyrQelStCheckNodesPosition(studio, kept, largest, smallest, mean);
    break;
  }
  default:
    // An unknown filter fails before anything is added to the caller's set.
    return VYR_FAIL("the node filter is none of the known ones");
  }

  std::vector<VyrQelNode*> hosts;
  try
  {
    for (VyrQelStObject* node : kept)
      if (node->GetExported())
        hosts.push_back(static_cast<VyrQelNode*>(node->GetExported()));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  if (!hosts.empty())
    entities->AddNodes(static_cast<int>(hosts.size()), hosts.data());
  return S_OK;
}

void VyrQelStudioOfMeshServices::Visualize(VyrIQelStudio* studio, VyrQelStVisu* visualiser)
{
  if (!studio || !visualiser)
    return;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    visualiser->ShowPartition(partition, 0, 1);
}

// The boundary operations that the surface generators meshing inside a given border share: the 0D
// and 1D meshing of the boundary, the preparation of the local boundary mesh with its refinement
// retry, the support grid, and the clean-ups that keep only the wanted faces.
#include "VyrQelStTessMesher.h"

#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrPvqTopTools.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

namespace
{
constexpr int kClosedEdgeMinimum = 4;
// Each round halves the edge size, so the eighth and last works at 1/256 of the requested size: 8
// goes 4, 2, 1 and so on down to 0.03125.
constexpr int kRefinementRounds = 8;
constexpr int kTrianglesMethod = 3;

template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

void ResetForMeshing(VyrIQelStPartition* partition)
{
  partition->ResetAttributes();
  partition->SetTopoOptimizable(1, 0);
  partition->SetSmoothable(1, 0);
}

// `keep` is a plain function pointer, so a predicate cannot capture; what it needs travels through
// `data`. Only sons of dimension 2 are put to it, which lets the same test serve edges and nodes.
bool HasFaceSonIn(const VyrQelStObject* object, bool (*keep)(const VyrQelStObject*, const void*), const void* data)
{
  VyrQelStListOfObjects sons(10);
  object->GetAllSons(sons);
  for (VyrQelStObject* son : sons)
    if (son->GetDimension() == 2 && keep(son, data))
      return true;
  return false;
}

// Removes the partition's edges, then its nodes, that carry no face that `keep` accepts.
void RemoveBareObjects(VyrIQelStPartition* partition, bool (*keep)(const VyrQelStObject*, const void*),
                       const void* data)
{
  // Each type is first gathered in a list, so that removing objects does not disturb the walk. An
  // object without a face at all goes too, since there is nothing for `keep` to accept.
  for (VyrQelStTypeOfObject type : {VyrQelStTypeEdge, VyrQelStTypeNode})
  {
    VyrQelStListOfObjects objects(10);
    partition->GetComposition(type, objects);
    for (VyrQelStObject* object : objects)
      if (!HasFaceSonIn(object, keep, data))
        VyrQelStObject::Remove(object);
  }
}

// An edge is free when exactly one of its sons is a face. A triangle sharing one edge with a
// neighbour and nothing else gives 2, a lone one gives 3.
int FreeEdgeCount(const VyrQelStObject* face)
{
  VyrQelStListOfObjects edges(4);
  face->GetEdges(edges);
  int free = 0;
  for (VyrQelStObject* edge : edges)
  {
    int faces = 0;
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      faces += sons[i] && sons[i]->GetDimension() == 2 ? 1 : 0;
    free += faces == 1 ? 1 : 0;
  }
  return free;
}

int FaceCount(const VyrQelStObject* edge)
{
  int faces = 0;
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    faces += sons[i] && sons[i]->GetDimension() == 2 ? 1 : 0;
  return faces;
}

// Computes the specs manager's boundary mesh of the face; the traces name the step that failed.
enum class Trace
{
  None,
  First,
  Retry,
};

// A computation that succeeds but yields no node is a failure as well, since there would be no
// border to mesh inside. `Trace::None` fails silently; the other two values differ only in the
// message.
int ComputeGlobalBoundary(VyrIQelBoundaryMesh* global, VyrIQelStPartition* face, const std::string& specName,
                          Trace trace)
{
  int error = 0;
  const unsigned int tag = face->GetTag();
  if (FAILED(global->Compute(tag, error)))
  {
    if (trace == Trace::First)
      Print("ERROR %s Spec BoundaryMesh Fail Part:%d Error:%d \n", specName.c_str(), tag, error);
    else if (trace == Trace::Retry)
      Print("ERROR %s Spec BoundaryMesh rattrap Fail Part:%d Error:%d \n", specName.c_str(), tag, error);
    return 1;
  }
  if (global->GetNumberOfNodes() < 1)
  {
    if (trace == Trace::First)
      Print("ERROR %s Spec BoundaryMesh Fail Part:%d Empty \n", specName.c_str(), tag);
    else if (trace == Trace::Retry)
      Print("ERROR %s Spec BoundaryMesh rattrap Fail Part:%d Empty \n", specName.c_str(), tag);
    return 1;
  }
  return 0;
}

void FrozenFaces(VyrIQelStPartition* face, VyrQelStListOfObjects& kept)
{
  kept.Reset();
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  for (VyrQelStObject* each : faces)
    if (each->IsFrozen())
      kept.Add(each);
}

// Each attempt takes a new mesher, as one object serves a single partition. With keeping switched
// off, a failed attempt leaves the partition empty for the next one.
int MeshFromTessellation(VyrQelStudioBoundaryMesh* local, double size)
{
  VyrQelStTessMesher mesher;
  mesher.SetKeepOnFailure(0);
  return mesher.Mesh(local, size);
}
}  // namespace

int VyrQelStTessMesher::MeshVertexPartition(VyrIQelStPartition* vertex, int reset)
{
  if (!vertex)
    return 1;
  if (vertex->GetMeshState() == VyrQelStMeshMeshed)
    return 0;
  if (reset)
    ResetForMeshing(vertex);
  return FAILED(VyrQelStServices::Mesh0D(vertex)) ? 1 : 0;
}

int VyrQelStTessMesher::MeshEdgePartition(VyrIQelStPartition* edge, double size, int reset)
{
  if (!edge)
    return 1;
  if (edge->GetMeshState() == VyrQelStMeshMeshed)
    return 0;
  if (reset)
    ResetForMeshing(edge);
  unsigned int nbVertices = 0;
  VyrIQelStPartition** vertices = edge->GetFathers(nbVertices);
  // An edge without vertices, or with the same vertex at both ends, is closed. A circle with one
  // vertex listed twice gets at least 4 edges, because one or two would enclose no area; an arc
  // between two different vertices may be a single edge.
  const bool closed = nbVertices == 0 || (nbVertices == 2 && vertices[0] == vertices[1]);
  const int minimum = closed ? kClosedEdgeMinimum : 1;
  VyrIQelStudio* studio = edge->GetStudio();
  VyrIQelSizeMap* sizeMap = studio ? studio->GetSizeMap() : nullptr;
  int imposed = 0;
  HRESULT meshed = S_OK;
  if (studio && studio->IsSimplexOnly() && sizeMap && SUCCEEDED(sizeMap->IsSizeImposed(imposed)) && imposed > 0)
  {
    VyrQelStMesher1D::SagSpec spec;
    spec.Size = size;
    spec.MinSize = studio->GetMinMeshSize(1);
    spec.SizeMap = sizeMap;
    spec.MinNbEdges = minimum;
    meshed = VyrQelStMesher1D::Mesh(edge, spec);
  }
  else
    meshed = VyrQelStMesher1D::Mesh(edge, VyrQelStIsoDistribution{.Size = size, .NbEdges = 0, .MinNbEdges = minimum}, 0);
  return FAILED(meshed) ? 1 : 0;
}

int VyrQelStTessMesher::MeshBoundaryEdges(VyrIQelStPartition* face, double size)
{
  VyrIQelStudio* studio = face ? face->GetStudio() : nullptr;
  if (!studio)
    return 1;
  unsigned int count = 0;
  VyrIQelStPartition** edges = face->GetFathers(count);
  VyrIQelStSpec* faceSpec = face->GetActiveSpec();
  for (unsigned int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* edge = edges[i];
    if (!edge)
      continue;
    VyrIQelStSpec* own = edge->GetActiveSpec();
    // An edge governed by the face's own spec is not sent to the manager but meshed directly at
    // `size`, so this call does not start the face's spec.
    if (own && own != faceSpec && own->IsActive())
    {
      // A spec that fails here leaves its edge to the caller's checks.
      VyrQelStSpecsManager* manager = studio->GetSpecManager();
      // Just one outcome falls through to the direct meshing: the spec ran without failure and
      // still left the edge empty.
      if (!manager || FAILED(manager->ExecuteSpec(own)) || edge->GetMeshState() != VyrQelStMeshEmpty)
        continue;
    }
    if (MeshEdgePartition(edge, size, 1) != 0)
      return 1;
  }
  return 0;
}

int VyrQelStTessMesher::PrepareBoundaryMesh(VyrIQelStPartition* face, VyrQelStudioBoundaryMesh*& local, double size,
                                            VyrQelStListOfObjects& kept, int alreadyMeshed, std::string specName,
                                            int allowRefinement)
{
  VyrIQelStudio* studio = face ? face->GetStudio() : nullptr;
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!manager || !local)
    return 1;
  // Read before the zone is meshed, which can add elements to the face: the value must tell
  // whether the face was empty on entry.
  const VyrQelStMeshState entry = face->GetMeshState();
  VyrIQelBoundaryMesh* global = manager->GetBoundaryMesh();
  if (!global)
    return 1;

  if (alreadyMeshed)
  {
    // The old frozen faces must go before the zone is meshed, because afterwards frozen faces are
    // what `kept` collects; leftovers would be taken for new zone faces.
    if (RemoveFrozenFaces(face) != 0 || ComputeGlobalBoundary(global, face, specName, Trace::None) != 0)
      return 1;
    local->SetStudio(studio);
    VyrQelF2DMesher zone;
    if (zone.MeshBoundaryZone(global, size, local, /*meshZone=*/1, /*optimizeHoles=*/1) != 0)
      return 1;
    FrozenFaces(face, kept);
    return 0;
  }

  if (ComputeGlobalBoundary(global, face, specName, Trace::First) != 0)
    return 1;
  local->SetStudio(studio);
  {
    VyrQelF2DMesher zone;
    if (zone.MeshBoundaryZone(global, size, local, /*meshZone=*/1, /*optimizeHoles=*/1) != 0)
      return 1;
  }
  // Taken between the two meshing steps: the zone's faces are in the list, the triangles that the
  // initial mesh adds next are not.
  kept.Reset();
  face->GetComposition(VyrQelStTypeFace, kept);

  VyrQelF2DMesher initial;
  initial.SetKeepOnFailure(0);
  bool meshed = initial.Mesh(local, size, kTrianglesMethod, nullptr, /*optimizeHoles=*/1) == 0;
  if (!meshed)
  {
    if (entry == VyrQelStMeshEmpty && !face->IsEmpty())
      face->Empty(0);
    meshed = MeshFromTessellation(local, size) == 0;
  }
  if (!face->GetGeometry())
    return 1;
  if (meshed)
    return 0;
  // Only a tessellated surface that owns its CAD faces whole can be retried with finer edges.
  auto* geometry = dynamic_cast<VyrQelTessSurface*>(face->GetGeometry());
  // A non-empty `kept` rules the retry out, because each round empties the face and would destroy
  // the zone faces that the caller is to keep.
  if (!allowRefinement || kept.GetNumberOf() != 0 || !geometry || !geometry->IsBoundaryEquivalent())
    return 1;

  // Finer edges on the boundary that only this face uses, until the tessellation joins them.
  double edgeSize = size;
  for (int round = 0; round < kRefinementRounds; ++round)
  {
    face->Empty(0);
    edgeSize *= 0.5;
    local->Reset();
    local->SetStudio(studio);
    unsigned int count = 0;
    VyrIQelStPartition** edges = face->GetFathers(count);
    for (unsigned int i = 0; i < count; ++i)
    {
      VyrIQelStPartition* edge = edges[i];
      // An edge with a second son also borders another face, whose mesh would no longer fit if the
      // edge changed. An edge with its own spec keeps the sizes of that spec.
      if (!edge || edge->GetNumberOfSons() != 1 || edge->GetActiveSpec())
        continue;
      // Emptying comes first because `MeshEdgePartition` leaves a complete edge as it is, and the
      // finer size would have no effect.
      edge->Empty(0);
      MeshEdgePartition(edge, edgeSize, 0);
    }
    if (ComputeGlobalBoundary(global, face, specName, Trace::Retry) != 0)
      return 1;
    VyrQelF2DMesher zone;
    if (zone.MeshBoundaryZone(global, size, local, /*meshZone=*/1, /*optimizeHoles=*/1) != 0)
      return 1;
    if (MeshFromTessellation(local, size) == 0)
      return 0;
  }
  return 1;
}

int VyrQelStTessMesher::GetSupportGrid(VyrIQelStPartition* face, VyrQelPointOnSupport* point, VyrQelGrid*& grid)
{
  if (!face || !point)
    return 1;
  grid = nullptr;
  VyrIQelStudio* studio = face->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  // Success with a null grid is a normal answer, so callers test the grid as well as the result.
  if (!point->Is2DPointOnSupport() || face->GetDimension() != 2 || !support)
    return 0;
  const VyrQelSupportDefinition* definition = support->GetSupportDefinition();
  const VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!support->IsGridActive() && !VyrPvqTopTools::IsAWdnExactTopology(body))
    support->SetGridActive();
  grid = support->GetGrid();
  return 0;
}

int VyrQelStTessMesher::KeepMainDomain(VyrIQelStPartition* face)
{
  if (!face || face->GetDimension() != 2)
    return 1;
  VyrQelStListOfObjects grouped(10);
  int* starts = nullptr;
  const int domains = face->ComputeDomains(grouped, starts, 1);
  const std::unique_ptr<int[]> owned(starts);
  if (domains > 1)
  {
    // `starts` has one entry more than there are domains. With 0, 3, 10, 12 the sizes are 3, 7 and
    // 2, so domain 1 stays and the objects 0 to 2 and 10 to 11 go. On a tie the first domain wins.
    int main = 0;
    for (int d = 1; d < domains; ++d)
      if (starts[d + 1] - starts[d] > starts[main + 1] - starts[main])
        main = d;
    for (int d = 0; d < domains; ++d)
      if (d != main)
        for (int i = starts[d]; i < starts[d + 1]; ++i)
          VyrQelStObject::Remove(grouped[i]);
  }
  // Objects are only noted during the walk, because removing one would cut the chain that
  // `GetNext` follows.
  VyrQelStListOfObjects bareEdges(10);
  VyrQelStListOfObjects hanging(10);
  for (VyrQelStObject* edge = face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
  {
    const int faces = FaceCount(edge);
    if (faces == 0)
      bareEdges.Add(edge);
    if (faces <= 2)
      continue;
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    // Around an edge with three triangles, one whose other two edges are free is a loose flap and
    // goes; one with a single free edge stays. `FindOrAdd` lists a face once even if two such
    // edges lead to it.
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 2 && FreeEdgeCount(sons[i]) == 2)
        hanging.FindOrAdd(sons[i]);
  }
  for (VyrQelStObject* edge : bareEdges)
    VyrQelStObject::Remove(edge);
  for (VyrQelStObject* each : hanging)
    VyrQelStObject::Remove(each);
  return 0;
}

int VyrQelStTessMesher::RemoveFrozenFaces(VyrIQelStPartition* face)
{
  if (!face)
    return 1;
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  for (VyrQelStObject* each : faces)
    if (each->IsFrozen())
      VyrQelStObject::Remove(each);
  // An edge or node shared by a frozen and an unfrozen face survives, as one accepted face is
  // enough.
  RemoveBareObjects(
      face, [](const VyrQelStObject* son, const void*) { return !son->IsFrozen(); }, nullptr);
  return 0;
}

int VyrQelStTessMesher::KeepOnlyFaces(VyrIQelStPartition* face, const VyrQelStListOfObjects& kept)
{
  if (!face)
    return 1;
  // An empty `kept` is not a special case: every face goes, then the edges and nodes left without
  // a face.
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  for (VyrQelStObject* each : faces)
    if (!kept.IsIn(each))
      VyrQelStObject::Remove(each);
  RemoveBareObjects(
      face,
      [](const VyrQelStObject* son, const void* list) {
        return static_cast<const VyrQelStListOfObjects*>(list)->IsIn(son) != 0;
      },
      &kept);
  return 0;
}

// A captured region against its source mesh: the source nodes on the topology's vertices and edges,
// the boundary edges of the source mesh, and the vertices that the source mesh does not have.
#include "VyrQelTopExternalFacesCapture.h"

#include "VyrCell.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelElement.h"
#include "VyrQelExternalFacesCaptureTools.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelNode.h"
#include "VyrQelNodeProtected.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace
{
constexpr double kNearRatio = 0.001;         // of the tolerance: a node this close lies on the edge
constexpr double kEndShare = 0.001;          // of the edge's length, at either end
constexpr double kStepRatio = 0.1;           // of the tolerance: the step into the edge
// Slightly obtuse, about 96 degrees. A node straight across from the end, with a cosine of 0,
// still counts as on the edge.
constexpr double kBeyondCosine = -0.1;
constexpr double kReconnectionRatio = 0.1;   // of the topology size
constexpr double kCutRatio = 0.001;          // of the topology size
constexpr int kConstraint = 16;

// A negative lookup means that the object has no entry, and null is returned. The list still
// belongs to the map, so callers must not delete it.
VyrQelArrayOfPtr* NodesOf(VyrQelMapPtrToPtr& objectNodes, const void* object)
{
  void* nodes = nullptr;
  return objectNodes.Lookup(const_cast<void*>(object), nodes) >= 0 ? static_cast<VyrQelArrayOfPtr*>(nodes) : nullptr;
}

// A missing entry and an empty list mean the same here: no source node is linked to the object.
bool HasNodes(VyrQelMapPtrToPtr& objectNodes, const void* object)
{
  const VyrQelArrayOfPtr* nodes = NodesOf(objectNodes, object);
  return nodes && nodes->Size() > 0;
}

// Whether a node lies beyond an end of the edge's curve rather than on it.
bool IsBeyondEnd(const VyrQelTessCurve* curve, const double* xyz, double tolerance)
{
  // Points are counted from 0, so the length up to the last one is that of the whole curve.
  const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  curve->ClosestPoint(xyz, closest, s, d);
  // A node that nearly touches the curve, or projects well inside it, is accepted at once. For a
  // length of 100, well inside means s from 0.1 to 99.9; the direction test is left for the two
  // ends.
  if (d <= kNearRatio * tolerance || (s >= kEndShare * length && s <= (1.0 - kEndShare) * length))
    return false;
  // A second point a little inside the edge gives the direction into it. With a tolerance of 2 and
  // a length of 100, s = 0 steps to 0.2 and s = 100 to 99.8. The clamp keeps the step on the curve
  // when the edge is shorter than the step.
  const double stepped =
      std::clamp(s < kEndShare * length ? s + kStepRatio * tolerance : s - kStepRatio * tolerance, 0.0, length);
  double inside[3];
  int segment = 0;
  curve->GetCoorOnTess(stepped, segment, inside);
  double toNode[3];
  double intoEdge[3];
  double nodeLength = 0.0;
  double edgeLength = 0.0;
  for (int a = 0; a < 3; ++a)
  {
    toNode[a] = xyz[a] - closest[a];
    intoEdge[a] = inside[a] - closest[a];
    nodeLength += toNode[a] * toNode[a];
    edgeLength += intoEdge[a] * intoEdge[a];
  }
  // If either vector has no length there is no angle to measure, and the division below would be
  // by zero. The node is then kept as lying on the edge.
  if (nodeLength <= 0.0 || edgeLength <= 0.0)
    return false;
  const double cosine = (toNode[0] * intoEdge[0] + toNode[1] * intoEdge[1] + toNode[2] * intoEdge[2]) /
                        std::sqrt(nodeLength * edgeLength);
  return cosine < kBeyondCosine;
}
// Compares with IsEqual, so two distinct objects can stand for the same mesh part. A node without
// a list of parts belongs to none.
bool IsInMeshPart(const VyrQelNode* node, VyrIQelMeshPart* meshPart)
{
  const std::unique_ptr<VyrQelListOfMeshPart> parts = VyrQelNodeProtected::GetMeshPartsOfNode(node);
  for (int i = 1; parts && i <= parts->Size(); ++i)
    if (VyrIQelMeshPart* part = (*parts)[i]; part && part->IsEqual(meshPart))
      return true;
  return false;
}
}  // namespace

// Builds two maps that mirror each other: topological object to its source nodes, and node to its
// objects. Objects other than vertices and edges are passed over. The lists are allocated here and
// left in the maps, so the caller has to free them. ReconnectVertices and RemoveSurplusVertices
// read the first map to tell whether a vertex has a counterpart in the source mesh.
HRESULT VyrQelTopExternalFacesCapture::BuildAssociativityLinks(VyrIQelAssociativity* associativity,
                                                               VyrIQelMeshPart* meshPart,
                                                               VyrQelListOfTopologicalObject& objects, double tolerance,
                                                               VyrQelMapPtrToPtr& objectNodes,
                                                               VyrQelMapPtrToPtr& nodeObjects)
{
  if (!associativity || !meshPart)
    return E_INVALIDARG;
  for (int i = 0; i < objects.Size(); ++i)
  {
    VyrQelTopologicalObject* object = objects.GetAt(i);
    auto* vertex = dynamic_cast<VyrQelTopVertex*>(object);
    auto* edge = dynamic_cast<VyrQelTopEdge*>(object);
    if (!vertex && !edge)
      continue;
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    if (vertex)
      vertex->GetGeometries(paths, cells);
    else
      edge->GetSupports(paths, cells);
    // Stays null for a vertex, which switches off the end test below; that test applies just to
    // edges.
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    // Path g belongs to cell g, so the loop stops at the end of the shorter list.
    for (int g = 1; g <= paths.Size() && g <= cells.Size(); ++g)
    {
      if (!paths[g] || !cells[g])
        continue;
      VyrQelPath* complete = VyrQelPathServices::BuildSubPath(paths[g], cells[g]);
      VyrQelListOfFEEntities entities;
      VyrQelExternalFacesCaptureTools::GetLinkedEntities(associativity, complete ? complete : paths[g], cells[g],
                                                         entities);
      if (complete)
        complete->Release();
      for (int s = 1; s <= entities.Size(); ++s)
      {
        const VyrQelFEEntities* set = entities[s];
        if (!set || set->GetType() != VyrQelFEEntityType::Nodes)
          continue;
        for (int n = 0; n < set->GetNumberOfEntities(); ++n)
        {
          VyrQelNode* node = set->GetNodes()[n];
          if (!node || (curve && IsBeyondEnd(curve, node->GetCoordinates(), tolerance)))
            continue;
          // A node that two mesh parts share counts for each of them, not only the one it was made in.
          if (!IsInMeshPart(node, meshPart))
            continue;
          // The list is created with the first accepted node. An object whose nodes were all
          // rejected therefore gets no entry, which HasNodes treats like an empty one.
          VyrQelArrayOfPtr* nodes = NodesOf(objectNodes, object);
          if (!nodes)
          {
            nodes = new VyrQelArrayOfPtr;
            objectNodes.Add(object, nodes);
          }
          nodes->Append(node);
          void* held = nullptr;
          if (nodeObjects.Lookup(node, held) < 0)
          {
            held = new VyrQelListOfTopologicalObject;
            nodeObjects.Add(node, held);
          }
          static_cast<VyrQelListOfTopologicalObject*>(held)->Append(object);
        }
      }
    }
  }
  // An object lying on several geometries can receive the same node from each of them. The
  // duplicates are removed once at the end, so that each link stays single in both directions.
  for (VyrQelMapPtrToPtr* map : {&objectNodes, &nodeObjects})
    for (int i = 0; i < map->Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (map->GetElement(i, key, value) && value)
        static_cast<VyrQelArrayOfPtr*>(value)->RemoveDuplicate();
    }
  return S_OK;
}

// Gathers the source entities under the paths, turns them into element faces of meshPart, and
// counts how many faces use each pair of end nodes. Two quadrangles sharing one side give 8 visits
// to 7 pairs: the shared pair counts 2 and is dropped, and the other 6 enter the table.
// ReconnectVertices later queries a table of such pairs.
HRESULT VyrQelTopExternalFacesCapture::BuildBoundaryMeshEdges(VyrIQelAssociativity* associativity,
                                                              VyrIQelMeshPart* meshPart, VyrQelListOfPath* paths,
                                                              VyrQelHashBPTab& table)
{
  if (!associativity || !meshPart || !paths)
    return E_INVALIDARG;
  VyrQelListOfFEEntities entities;
  for (int p = 1; p <= paths->Size(); ++p)
  {
    VyrQelPath* path = (*paths)[p];
    if (!path)
      continue;
    VyrListPtrVyrCell cells;
    VyrQelPathServices::GetCellsOfSupport(path, cells, nullptr, 2, 0, 0, 0);
    for (int c = 1; c <= cells.Size(); ++c)
    {
      VyrQelPath* cellPath = VyrQelPathServices::BuildSubPath(path, cells[c]);
      VyrQelListOfFEEntities found;
      VyrQelExternalFacesCaptureTools::GetLinkedEntities(associativity, cellPath ? cellPath : path, cells[c], found);
      if (cellPath)
        cellPath->Release();
      for (int s = 1; s <= found.Size(); ++s)
        entities.Append(found[s]);
    }
  }

  // A node pair that two element faces of the region share cancels out: what is left is its boundary.
  std::vector<std::pair<const void*, const void*>> order;
  // The map is sorted by node address, which changes from run to run. The separate list of keys in
  // order of first use makes the table fill in the order of the mesh instead.
  std::map<std::pair<const void*, const void*>, int> uses;
  for (int s = 1; s <= entities.Size(); ++s)
  {
    std::vector<VyrQelFace> faces;
    VyrQelExternalFacesCaptureTools::GetElementFaces(entities[s], meshPart, faces);
    for (const VyrQelFace& face : faces)
    {
      VyrQelElement* element = face.GetElement();
      const VyrIQelConnectivity* type = element->GetConnectivity();
      if (!type)
        continue;
      int edgeCount = 0;
      const int* edges = nullptr;
      if (FAILED(type->GetFaceEdges(face.GetLocalNumber(), edgeCount, edges)))
        continue;
      for (int e = 0; e < edgeCount; ++e)
      {
        int nodeCount = 0;
        const int* nodes = nullptr;
        if (FAILED(type->GetEdgeNodes(edges[e], nodeCount, nodes)) || nodeCount < 2)
          continue;
        const VyrQelNode* a = element->GetNode(nodes[0]);
        // The last node of the list is the other end. On an edge with three nodes the one in the
        // middle is ignored, so the pair is still made of the two ends.
        const VyrQelNode* b = element->GetNode(nodes[nodeCount - 1]);
        if (!a || !b)
          continue;
        // Neighbouring faces run along a shared side in opposite directions. Putting the smaller
        // address first gives a-b and b-a the same key, without which they would never cancel.
        const auto key = a < b ? std::make_pair<const void*, const void*>(a, b) : std::make_pair<const void*, const void*>(b, a);
        // The increment comes after the test, so a key joins the list at its first use only.
        if (uses[key]++ == 0)
          order.push_back(key);
      }
    }
  }
  for (const auto& pair : order)
    if (uses[pair] % 2 == 1)
      table.FindOrAdd(pair.first, pair.second);
  return S_OK;
}

// Treats a vertex that has no source node and where other edges meet exactly two constrained ones.
// If the source mesh runs straight past it, those other edges are detached and led to the far end
// of the shorter constrained edge. Once they are gone the vertex is left with degree 2, the case
// that RemoveSurplusVertices handles. Vertices made by the cuts are appended to the caller's list.
void VyrQelExternalFacesCaptureTools::ReconnectVertices(VyrQelTopManagerAlgorithms* algorithms, double size,
                                                        VyrQelListOfTopologicalObject& vertices,
                                                        VyrQelMapPtrToPtr& objectNodes,
                                                        const VyrQelHashBPTab& boundaryMeshEdges)
{
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!modifier)
    return;
  VyrTrace* print = VyrQelTraceServices::_Print;
  // The size is taken before the loop because the list grows inside it; vertices created here are
  // not examined in turn.
  const int count = vertices.Size();
  for (int i = 0; i < count; ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    if (!vertex || !vertex->IsActive() || !vertex->HasStatus(VyrQelTopStatus::External) || vertex->GetDegree(0) < 3 ||
        HasNodes(objectNodes, vertex))
      continue;
    VyrQelListOfTopologicalObject edges;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
    edges.RemoveDuplicate();
    if (edges.Size() <= 2)
      continue;
    VyrQelTopEdge* constrained[2] = {nullptr, nullptr};
    int taken = 0;
    for (int e = edges.Size() - 1; e >= 0 && taken <= 2; --e)
      if (edges.GetAt(e)->HasStatus(VyrQelTopStatus::Constraint))
      {
        // The scan runs backwards and fills slot 1 first, then slot 0, which keeps the list order.
        // Constrained edges are taken out as they are met, leaving the edges to be moved. A third
        // one brings taken to 3 and rules the vertex out below.
        if (taken < 2)
          constrained[1 - taken] = static_cast<VyrQelTopEdge*>(edges.GetAt(e));
        ++taken;
        edges.VyrQelArrayOfPtr::RemovePosition(e + 1);
      }
    if (taken != 2 || edges.Size() < 1)
      continue;

    // The shorter constrained edge, its far vertex and the nodes around it.
    VyrQelTopVertex* far[2] = {nullptr, nullptr};
    int shorter = -1;
    double shortest = std::numeric_limits<double>::max();
    for (int j = 0; j < 2; ++j)
    {
      VyrQelTopVertex* p = nullptr;
      VyrQelTopVertex* q = nullptr;
      constrained[j]->GetCurrentVertices(p, q);
      // A closed edge has no far vertex to lead to, so it cannot be chosen as the shorter one and
      // its far entry stays null.
      if (!p || !q || p == q)
        continue;
      far[j] = p == vertex ? q : p;
      const double length = constrained[j]->GetLengthOnTess();
      if (length < shortest)
      {
        shortest = length;
        shorter = j;
      }
    }
    // The vertex is moved over a short distance only: with a size of 10, the constrained edge may
    // be at most 1 long.
    if (shorter < 0 || shortest > kReconnectionRatio * size)
      continue;
    VyrQelArrayOfPtr near[2];
    for (int j = 0; j < 2; ++j)
    {
      for (const void* object : {static_cast<const void*>(far[j]), static_cast<const void*>(constrained[j])})
        if (const VyrQelArrayOfPtr* nodes = object ? NodesOf(objectNodes, object) : nullptr)
          near[j].Append(*nodes);
      near[j].RemoveDuplicate();
    }
    bool joined = false;
    // Looks for a boundary edge of the source mesh with one node on each side of the vertex. Such
    // an edge shows that the mesh passes by without stopping there. A node found on both sides is
    // not a pair and is skipped.
    for (int a = 1; a <= near[0].Size() && !joined; ++a)
      for (int b = 1; b <= near[1].Size() && !joined; ++b)
        joined = near[0][a] != near[1][b] && boundaryMeshEdges.Find(near[0][a], near[1][b]) >= 0;
    if (!joined)
      continue;

    const double m = shortest;
    for (int e = 0; e < edges.Size(); ++e)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(e));
      VyrQelTopVertex* p = nullptr;
      VyrQelTopVertex* q = nullptr;
      edge->GetCurrentVertices(p, q);
      const double l = edge->GetLengthOnTess();
      // Adding 1 makes the test true for a length too small to register beside 1, which protects
      // the division s / l further down.
      if (!p || !q || p == q || l + 1.0 == 1.0)
        continue;
      // The cut lies at twice the shorter length from the vertex, measured from the start of the
      // edge. With m = 0.5 and l = 4, an edge starting at the vertex is cut at 1, one ending there
      // at 3. If the edge is shorter than 2m, the clamp puts the cut on its far end.
      const double s = std::clamp(p == vertex ? 2.0 * m : l - 2.0 * m, 0.0, l);
      VyrQelTopVertex* created = nullptr;
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      int kind = 0;
      modifier->CutEdgeOrBetter(edge, s / l, kCutRatio * size, created, first, second, kind);
      // The stub is the piece that touches the vertex. If the cut gave no two pieces, the whole
      // edge is treated as the stub.
      VyrQelTopEdge* stub = edge;
      if (first && second)
      {
        VyrQelTopVertex* fs = nullptr;
        VyrQelTopVertex* fe = nullptr;
        first->GetCurrentVertices(fs, fe);
        stub = fs == vertex || fe == vertex ? first : second;
      }
      VyrQelTopDomain* domain = nullptr;
      // This has to come before the new edge is created: it hands back the domain in which that
      // edge is then built.
      modifier->InactivateEdge(stub, domain, 0, 1, nullptr);
      VyrQelTopVertex* ss = nullptr;
      VyrQelTopVertex* se = nullptr;
      stub->GetCurrentVertices(ss, se);
      VyrQelTopVertex* free = ss == vertex ? se : ss;
      VyrRawColl<double> coordinates;
      VyrQelListOfTopologicalObject made;
      // The new edge joins the end of the stub away from the vertex to the far end of the shorter
      // constrained edge, replacing the connection just taken away.
      if (free && far[shorter])
        modifier->CreateEdgesFromVertices(free, far[shorter], domain, coordinates, kCutRatio * size, made, nullptr);
      for (int k = 0; print && k < made.Size(); ++k)
        print->TraPrint("VyrQelTopExternalFacesCapture::ReconnectedVertices: edge = %u has been created \n",
                        made.GetAt(k)->GetTag());
      // A cut that lands on an end of the edge hands back that end: no vertex was made.
      if (created && kind != VyrQelTopModifier::ExistingVertex)
        vertices.Append(created);
    }
  }
}

// Inactivates external vertices that join two edge ends and have no source node, so that the
// topology keeps no vertex unknown to the source mesh. A vertex of any other degree is left alone,
// since removing it would not simply join two edges. The modifier is used without a test and must
// not be null.
void VyrQelExternalFacesCaptureTools::RemoveSurplusVertices(VyrQelTopModifier* modifier,
                                                            VyrQelListOfTopologicalObject& vertices,
                                                            VyrQelMapPtrToPtr& objectNodes)
{
  vertices.RemoveDuplicate();
  for (int i = 0; i < vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    if (!vertex || !vertex->IsActive() || !vertex->HasStatus(VyrQelTopStatus::External) || vertex->GetDegree(0) != 2 ||
        HasNodes(objectNodes, vertex))
      continue;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, first, second);
    if (vertex->HasStatus(VyrQelTopStatus::Constraint) && first && first->HasStatus(VyrQelTopStatus::Constraint))
    {
      VyrQelTopVertex* p = nullptr;
      VyrQelTopVertex* q = nullptr;
      first->GetCurrentVertices(p, q);
      // Equal ends mean a single closed edge, which accounts for the degree of 2 by itself. The
      // flag is changed in this case alone, and before the vertex is inactivated; between two
      // different vertices it stays as it is.
      if (p && p == q)
        modifier->StreamTopologicalFlag(vertex, -kConstraint, 0);
    }
    VyrQelTopEdgeWire* wire = nullptr;
    modifier->InactivateVertex(vertex, wire, 1, nullptr);
  }
}

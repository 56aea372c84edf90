// The faces capture: each group of captured faces gets an explicit boundary of external edges, the
// domains under it are merged into one, and the topology is related to the source mesh's nodes.
#include "VyrQelTopExternalFacesCapture.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativity_var.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrIQelLinkedShapes.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrPvqTopologicalOperator.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExternalFacesCaptureTools.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGraph.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// With a tolerance of 0.01, CreateExternalEdges receives 100 * 0.01 = 1.0.
constexpr double kExternalEdgeRatio = 100.0;     // of the tolerance
constexpr double kClassificationRatio = 0.001;   // of the topology size
constexpr double kPartialProjectionRatio = 2.0;  // of the tolerance
// Passed as it is, this sets the constraint flag of an edge; passed negated, it clears it.
constexpr int kConstraint = 16;
constexpr int kUnconstraint = 32;
constexpr int kExternalWeld = 1;

// Tells the caller how the capture went, beside the returned HRESULT. The two are read together:
// kNoBoundary can come back with S_OK, since a group whose edges form no wire is passed over and
// the next group goes on.
enum CaptureStatus : int
{
  kCaptured = 0,
  kDanglingBoundary = 1,
  kNoBoundary = 2,
  kNoBoundaryCells = 4,
};

// Drops the constraint of an edge and inactivates it.
void FreeEdge(VyrQelTopModifier* modifier, VyrQelTopEdge* edge)
{
  modifier->StreamTopologicalFlag(edge, -kConstraint, 0);
  VyrQelTopDomain* domain = nullptr;
  modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
}

// What one Execute owns and gives back on every way out.
struct CaptureWork
{
  CaptureWork() = default;
  // The destructor deletes what the maps point to, so a copy would delete the same lists twice.
  CaptureWork(const CaptureWork&) = delete;
  CaptureWork& operator=(const CaptureWork&) = delete;
  ~CaptureWork()
  {
    VyrQelExternalFacesCaptureTools::DeleteFaceGroups(bodyFaces, facePaths, boundaryPaths);
    // The maps hold plain void pointers and their values differ in type: objectNodes owns arrays,
    // nodeObjects owns lists. The map's address picks the cast, because a delete through the wrong
    // type is undefined. The other three maps have gone to DeleteFaceGroups above.
    for (VyrQelMapPtrToPtr* map : {&objectNodes, &nodeObjects})
    {
      for (int i = 0; i < map->Size(); ++i)
      {
        void* key = nullptr;
        void* value = nullptr;
        if (!map->GetElement(i, key, value))
          continue;
        if (map == &objectNodes)
          delete static_cast<VyrQelArrayOfPtr*>(value);
        else
          delete static_cast<VyrQelListOfTopologicalObject*>(value);
      }
      map->Reset();
    }
  }

  // Keys and values of the first three maps: body to its list of faces, face to path, boundary
  // edge to path.
  VyrQelMapPtrToPtr bodyFaces{32, 100};
  VyrQelMapPtrToPtr facePaths{32, 100};
  VyrQelMapPtrToPtr boundaryPaths{32, 100};
  VyrQelMapPtrToPtr objectNodes{104, 100};
  VyrQelMapPtrToPtr nodeObjects{80, 100};
  VyrQelHashBPTab boundaryMeshEdges{80, 80};
  // Gathers the created edges over all groups of one call; the associativity step at the end needs
  // them after the per-group lists are gone.
  VyrQelListOfTopologicalObject callEdges{1};
  VyrQelListOfTopologicalObject vertices;
  VyrQelTopConstructData construct;
  VyrQelTopWireData wire;
};

// The external edges laid on the boundary cells of a group.
void CreateBoundaryEdges(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopManager* manager, VyrIQelLinkedShapes* shapes,
                         int specificationNumber, double tolerance, const VyrListPtrVyrCell& boundary,
                         CaptureWork& work, VyrQelListOfTopologicalObject& groupEdges)
{
  for (int b = 1; b <= boundary.Size(); ++b)
  {
    auto* cadEdge = dynamic_cast<VyrEdge*>(boundary[b]);
    void* held = nullptr;
    if (!cadEdge || work.boundaryPaths.Lookup(cadEdge, held) < 0 || !held)
      continue;
    auto* path = static_cast<VyrQelPath*>(held);
    int identifier = 0;
    shapes->GetShapeIdentifier(path, identifier);
    VyrQelListOfTopologicalObject created;
    algorithms->CreateExternalEdges(-specificationNumber, static_cast<unsigned>(identifier), 0, cadEdge, path,
                                    kExternalEdgeRatio * tolerance, kExternalWeld, work.construct, work.wire, created);
    // Nothing created can mean that this edge and path already have a projection in the manager.
    // The edges of that projection, if it is not dead, then stand in, so the boundary keeps this
    // piece.
    if (created.Size() == 0)
      if (VyrQelTopProjectCurve* projection =
              VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(manager, cadEdge, path))
        if (!projection->IsDead())
          projection->GetEdges(created);
    groupEdges.Append(created);
    work.callEdges.Append(created);
  }
}

// Floods the domains of L from its domains inside the marked boundary; R gets the boundary edges met.
void Flood(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& domains, VyrQelListOfTopologicalObject& reached,
           unsigned edgeKey)
{
  // The key marks the domains walked in this call. It is reserved anew each time, so a later call
  // with more starting domains walks the earlier ones again, while a domain listed twice is walked
  // once.
  const unsigned domainKey = manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  bool added = true;
  while (added)
  {
    added = false;
    // Domains appended below lengthen the list while it is being walked, so they are handled in
    // the same pass; the outer loop ends after a pass that appends nothing.
    for (int i = 0; i < domains.Size(); ++i)
    {
      auto* domain = static_cast<VyrQelTopDomain*>(domains.GetAt(i));
      if (!domain || domain->HasCurrentKey(domainKey))
        continue;
      domain->SetCurrentKey(domainKey);
      for (int c = 0; c < domain->GetNumberOfContour(); ++c)
      {
        VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
        if (!contour || contour->GetDimension() != VyrQelTopologicalDimension::DomainContour || !contour->IsActive())
          continue;
        for (int u = 0; u < contour->GetNumberOfComponents(); ++u)
        {
          VyrQelTopEdgeUse* use = contour->GetComponentAt(u);
          VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
          if (!edge)
            continue;
          // A marked edge is recorded but not crossed, which keeps the flood inside the boundary.
          if (edge->HasCurrentKey(edgeKey))
          {
            reached.Append(edge);
            continue;
          }
          // Free edges and edges of degree three or more also stop the flood but are not recorded:
          // with three uses there is no single domain on the other side.
          if (edge->IsFree() || edge->GetDegree(0) >= 3)
            continue;
          VyrQelTopEdgeUseIterator others(edge, 1, use);
          for (VyrQelTopEdgeUse* other = others.Next(); other; other = others.Next())
          {
            VyrQelTopDomain* next = other->GetDomain();
            if (next && !next->HasCurrentKey(domainKey))
            {
              domains.Append(next);
              added = true;
            }
          }
        }
      }
    }
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Domain);
  // An edge can be met from both sides, or again in a later call, and Execute compares the size of
  // this list with a number of distinct edges.
  reached.RemoveDuplicate();
}

}  // namespace

// Adjusts the constraint flags where a projected boundary stops early. The candidates are vertices
// of degree two at which exactly one edge is selected as constrained. If the vertex stands for a
// CAD vertex, the distance between the two decides whether that edge loses its constraint;
// otherwise the edge on the other side gains one, so the constrained line goes on through the
// vertex. The list of vertices is left without duplicates for the caller.
void VyrQelExternalFacesCaptureTools::RepairPartialProjections(VyrQelTopManager* manager,
                                                               VyrQelTopModifier* modifier, double tolerance,
                                                               VyrQelListOfTopologicalObject& vertices)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  vertices.RemoveDuplicate();
  for (int i = 0; i < vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    if (!vertex || !vertex->HasStatus(VyrQelTopVertexStatus::FromSpecExternal) || vertex->GetDegree(0) != 2)
      continue;
    VyrQelListOfTopologicalObject constrained;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, constrained, 0x13, 0);
    constrained.RemoveDuplicate();
    if (constrained.Size() != 1)
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(constrained.GetAt(0));
    VyrQelTopEdgeExternal* external = manager->GetEdgeExternal(edge);
    if (!external)
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    external->GetVertices(ends[0], ends[1]);
    if (!ends[0] || !ends[1])
      continue;
    // The end vertices recorded in the external edge may since have been replaced, so each is
    // compared through its current vertex. What is kept is the recorded end, which carries the
    // link to the cell.
    VyrQelTopVertex* own = ends[0]->GetCurrentVertex() == vertex ? ends[0] : (ends[1]->GetCurrentVertex() == vertex ? ends[1] : nullptr);
    auto* outside = dynamic_cast<VyrQelTopVertexExternal*>(own);
    if (!outside || !outside->GetSupport())
      continue;
    // The vertex keeps its own references on its cell and path.
    VyrCell* cell = nullptr;
    VyrQelPath* cellPath = nullptr;
    outside->GetLinkedCell(cell, cellPath);
    if (cell && cell->GetDimension() == 0)
    {
      double cad[3];
      double xyz[3];
      manager->GetVertexCoordinates(static_cast<VyrVertex*>(cell), outside->GetSupport(), cad);
      outside->GetCoor(xyz);
      // With a tolerance of 0.1 the limit is 0.2: a vertex 0.3 away from its CAD vertex frees the
      // edge, one 0.15 away leaves it constrained.
      if (std::hypot(cad[0] - xyz[0], cad[1] - xyz[1], cad[2] - xyz[2]) > kPartialProjectionRatio * tolerance)
      {
        modifier->StreamTopologicalFlag(edge, -kConstraint, 0);
        if (print)
          print->TraPrint("VyrQelTopExternalFacesCapture::Execute: Projection partielle au vertex = %u de l'edge = %u\n",
                          vertex->GetTag(), edge->GetTag());
      }
    }
    else
    {
      // Reached for a vertex linked to a cell of higher dimension, and also for one with no cell.
      // One of the two active edges has to be the constrained edge; the flag then goes to the
      // other.
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, first, second);
      if (first && second && (first == edge || second == edge))
      {
        modifier->StreamTopologicalFlag(first == edge ? second : first, kConstraint, 0);
        if (print)
          print->TraPrint("VyrQelTopExternalFacesCapture::Execute: Projection partielle au vertex = %u \n", vertex->GetTag());
      }
    }
  }
}

// Works in two stages. Group by group, the boundary edges are created, cleared of spurs, chained
// into wires, closed and marked with a key; test points on the faces then locate domains, which
// are flooded up to the marks and merged. After the last group, the vertices and edges collected
// in work are repaired, concatenated and linked to mesh nodes. A failing group ends the loops
// through result: the edges are still concatenated, but the rest of the second stage is skipped
// and the changes made so far are not undone here.
HRESULT VyrQelTopExternalFacesCapture::Execute(const VyrIQelLocalSpecification_var& specification,
                                               VyrQelTopManagerAlgorithms* algorithms, VyrIQelLinkedShapes* linkedShapes,
                                               int specificationNumber, double tolerance, int& status)
{
  // This return comes before status is written, so the caller's value stays as it was.
  if (!specification)
    return E_INVALIDARG;
  status = kCaptured;
  if (!algorithms || !linkedShapes || !_Paths)
    return E_UNEXPECTED;
  if (tolerance < 0.0)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !modifier || !specifications || !manager->GetTopData())
    return VYR_FAIL("the topology lacks its manager, modifier, specifications or data");
  const double size = specifications->GetMaxSize();
  const double classification = kClassificationRatio * size;
  if (_Paths->Size() == 0)
    return S_OK;

  // Stands before the source checks so that the returns from here on run its destructor.
  CaptureWork work;
  VyrQelListOfPath sources;
  VYR_TRY(specification->GetSupports("MeshSources", sources));
  // The list counts from 1. No source, several sources or a null one leave a null object here and
  // end in the one check below.
  VyrBaseUnknown* sourceObject = sources.Size() == 1 && sources[1] ? sources[1]->GetLastObject() : nullptr;
  const VyrIQelMeshPart_var source(sourceObject);
  if (!source)
    return VYR_FAIL("the specification has not one mesh part as its source");
  double meshTolerance = 1e20;
  VYR_TRY(specification->GetAttribute("Tolerance", meshTolerance));
  const VyrIQelAssociativity_var associativity(source->GetAssociativity());
  if (!source->GetMeshManager() || !associativity)
    return VYR_FAIL("the source has no mesh manager or no associativity");

  manager->ActivateAllTessFace(0, nullptr);
  // A failure here is not returned at once: it keeps the loop from starting and leaves through the
  // shared exit that concatenates the edges.
  HRESULT result = ComputeGroupOfFaces(_Paths, work.bodyFaces, work.facePaths, work.boundaryPaths);
  VyrTrace* print = VyrQelTraceServices::_Print;

  for (int b = 0; b < work.bodyFaces.Size() && SUCCEEDED(result); ++b)
  {
    void* bodyKey = nullptr;
    void* facesValue = nullptr;
    if (!work.bodyFaces.GetElement(b, bodyKey, facesValue))
      continue;
    auto* body = static_cast<VyrBody*>(bodyKey);
    VyrGeoFactory* factory = body->GetFactory();
    const std::unique_ptr<VyrPvqTopologicalOperator> op(
        factory ? VyrPvqCreateTopologicalOperator(factory, manager->GetTopData(), nullptr) : nullptr);
    // A body without a factory has no operator; it is passed over with status and result
    // unchanged.
    if (!op)
      continue;
    VyrListPtrVyrCell grouped;
    std::vector<int> sizes;
    VyrQelWdnServices::GetFaceGroups(*static_cast<const VyrListPtrVyrCell*>(facesValue), grouped, sizes);
    int first = 1;
    // The groups lie one after another in grouped, counted from 1. With sizes 3 and 2 the first
    // group takes positions 1 to 3, then first becomes 4 and the second takes 4 and 5. The comma
    // adds sizes[g] before g moves on, and a continue in the body still runs both.
    for (std::size_t g = 0; g < sizes.size() && SUCCEEDED(result); first += sizes[g], ++g)
    {
      VyrListPtrVyrCell groupFaces;
      for (int f = first; f < first + sizes[g]; ++f)
        groupFaces.Append(grouped[f]);
      VyrListPtrVyrCell boundary;
      VyrQelWdnServices::GetGroupBoundary(groupFaces, boundary);
      // Without boundary cells there is nothing to hold the flood in, so such a group fails the
      // capture.
      if (boundary.Size() == 0)
      {
        status = kNoBoundaryCells;
        result = E_FAIL;
        break;
      }

      // The boundary of the group as explicit external edges.
      VyrQelListOfTopologicalObject groupEdges;
      CreateBoundaryEdges(algorithms, manager, linkedShapes, specificationNumber, tolerance, boundary, work, groupEdges);
      {
        // The inner block ends the life of this object, which was given a pointer to groupEdges,
        // before the result is looked at.
        VyrQelTopExternalCurveExplicitation explicitation(manager, 1);
        explicitation.SetExternalEdges(&groupEdges);
        result = explicitation.ExplicitExternalEdges(nullptr);
      }
      if (FAILED(result))
        break;
      // The explicitation can leave other edges in place of the created ones, so the work goes on
      // with the current edges. Two created edges may lead to the same current one, hence the
      // removal of duplicates.
      VyrQelListOfTopologicalObject edges(1);
      for (int i = 0; i < groupEdges.Size(); ++i)
        if (auto* edge = dynamic_cast<VyrQelTopEdge*>(groupEdges.GetAt(i)))
          edge->GetCurrentEdges(3, edges, nullptr);
      edges.RemoveDuplicate();
      if (edges.Size() == 0)
      {
        status = kNoBoundary;
        result = E_FAIL;
        break;
      }

      // Boundary edges that dangle from a junction are dropped; a dangling boundary elsewhere fails.
      // The edges are checked in their order: dropping one lowers the degrees the next ones see.
      VyrQelListOfTopologicalObject dropped;
      for (int i = 0; i < edges.Size() && SUCCEEDED(result); ++i)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
        VyrQelTopVertex* p = nullptr;
        VyrQelTopVertex* q = nullptr;
        edge->GetCurrentVertices(p, q);
        const int dp = p ? p->GetDegree(0) : 0;
        const int dq = q ? q->GetDegree(0) : 0;
        // A missing vertex counts as degree 0. An edge with degrees 1 and 3 is a spur and is
        // dropped; one with 1 and 2, or 1 and 1, fails. Two spurs on a junction of degree 3
        // therefore fail: the first goes, the junction falls to 2, and the second is seen with 1
        // and 2.
        if ((dp == 1 && dq <= 2) || (dq == 1 && dp <= 2))
        {
          status = kDanglingBoundary;
          result = E_FAIL;
          break;
        }
        // Ends are gathered before a spur is dropped, so some may have lost degree or become
        // inactive by the time they are used; this is why degrees are tested again after the group
        // loop.
        if (p && dp > 1)
          work.vertices.Append(p);
        if (q && dq > 1)
          work.vertices.Append(q);
        if (dp == 1 || dq == 1)
        {
          FreeEdge(modifier, edge);
          dropped.Append(edge);
        }
      }
      if (FAILED(result))
        break;
      // Going backwards leaves the positions still to be tested untouched. GetAt counts from 0 and
      // RemovePosition from 1, hence i + 1.
      for (int i = edges.Size() - 1; i >= 0 && dropped.Size() > 0; --i)
        if (dropped.Contains(edges.GetAt(i)))
          edges.VyrQelArrayOfPtr::RemovePosition(i + 1);

      VyrQelArrayOfPtr wires;
      if (FAILED(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, wires, 0, 1)))
      {
        status = kNoBoundary;
        result = E_FAIL;
        break;
      }
      // Having no wire is not treated as a failure: status records it and the group is left before
      // its domains are located.
      if (wires.Size() == 0)
      {
        status = kNoBoundary;
        continue;
      }

      // Open chains are closed by the shortest way over the other external edges.
      const unsigned edgeKey = manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
      for (int i = 0; i < edges.Size(); ++i)
        edges.GetAt(i)->SetCurrentKey(edgeKey);
      VyrQelListOfTopologicalObject closing;
      std::unique_ptr<VyrQelTopGraph> graph;
      for (int w = 1; w <= wires.Size(); ++w)
      {
        // The array holds bare pointers. Taking the wire over here deletes it at the end of its
        // turn, closed chains included.
        std::unique_ptr<VyrQelTopWire> chain(static_cast<VyrQelTopWire*>(wires[w]));
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (chain)
          chain->GetCurrentVertices(start, end);
        if (!start || !end || start == end)
          continue;
        // The graph is built at the first open chain and shared by the later ones of the group.
        // Marked edges are left out, so the way found cannot run back along the boundary itself.
        // Inactive external edges are let in.
        if (!graph)
        {
          VyrQelListOfTopologicalObject others;
          for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
            if (edge->HasStatus(VyrQelTopStatus::External) && !edge->HasCurrentKey(edgeKey))
              others.Append(edge);
          graph = std::make_unique<VyrQelTopGraph>();
          graph->Build(&others);
        }
        VyrQelListOfTopologicalObject path;
        graph->ComputeShortestPath(start, end, &path);
        closing.Append(path);
      }
      // The marks are set after the last search. From then on a closing edge stops the flood like
      // a boundary edge and is spared when the inner edges are freed.
      for (int i = 0; i < closing.Size(); ++i)
        closing.GetAt(i)->SetCurrentKey(edgeKey);

      // The domains under the group, flooded inside its boundary.
      VyrQelListOfTopologicalObject domains;
      VyrQelListOfTopologicalObject reached;
      const double origin[3] = {0.0, 0.0, 0.0};
      VyrQel2DPointOnSupport located(manager->GetTessSupport(), origin);
      int tested = 0;
      bool captured = false;
      for (int f = 1; f <= groupFaces.Size() && !captured; ++f)
      {
        auto* face = static_cast<VyrFace*>(groupFaces[f]);
        void* path = nullptr;
        int count = 0;
        VyrRawColldouble params;
        if (work.facePaths.Lookup(face, path) < 0 || !path ||
            FAILED(ComputeCandidatePoints(static_cast<VyrQelPath*>(path), face, associativity, meshTolerance, count,
                                          params)))
          continue;
        int index = 0;
        while (index < count && !captured)
        {
          unsigned char next = 0;
          double point[3];
          double normal[3];
          // The loop does not move index itself: it relies on this call to do so, or to leave next
          // at zero when the face has no further point.
          ComputeNextPoint(static_cast<VyrQelPath*>(path), face, op.get(), classification, count, params, index, next,
                           point, normal);
          if (!next)
            break;
          ++tested;
          VyrQelTopDomain* domain =
              VyrQelExternalFacesCaptureTools::LocateCandidate(manager, point, normal, tolerance, located);
          if (!domain)
            continue;
          domains.Append(domain);
          // Domains and reached build up over the points, since one point may not lead to the
          // whole group. With 6 boundary edges, a first flood that meets 4 lets the search go on;
          // a point in another domain that brings the count to 6 ends it.
          Flood(manager, domains, reached, edgeKey);
          captured = reached.Size() == edges.Size();
        }
      }
      // An incomplete flood is traced but is no failure; the domains found so far are still
      // merged.
      if (!captured && print)
        print->TraPrint("VyrQelTopExternalFacesCapture::Execute: Nombre d'edges explicites non atteintes = %i, nombre de "
                        "points test\xe9s = %i\n",
                        reached.Size() - edges.Size(), tested);

      // The domains found become one: the external edges between them go.
      domains.RemoveDuplicate();
      // If the flood took in as many domains as are active, the boundary has parted nothing and no
      // edge is removed. With 3 found out of 10 the merging goes ahead.
      if (domains.Size() < manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain))
      {
        // The edges are gathered from the domains before the first one is freed, because freeing
        // an edge changes the domains it lies between.
        VyrQelListOfTopologicalObject inside(1);
        for (int i = 0; i < domains.Size(); ++i)
        {
          VyrQelListOfTopologicalObject own;
          static_cast<VyrQelTopDomain*>(domains.GetAt(i))->GetEdges(own, 1, Mask(VyrQelTopStatus::External));
          inside.Append(own);
        }
        for (int i = 0; i < inside.Size(); ++i)
        {
          auto* edge = static_cast<VyrQelTopEdge*>(inside.GetAt(i));
          // An edge between two of the domains can be listed from both; after its first turn it is
          // inactive and is skipped. The key spares the boundary and closing edges, so it must
          // stay reserved until this loop is done.
          if (edge->IsActive() && edge->HasStatus(VyrQelTopStatus::External) && !edge->HasCurrentKey(edgeKey))
          {
            FreeEdge(modifier, edge);
            modifier->StreamTopologicalFlag(edge, kUnconstraint, 0);
          }
        }
      }
      manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
      // The shortest way may run over inactive external edges; they are activated so that the
      // closed boundary exists in the topology.
      for (int i = 0; i < closing.Size(); ++i)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(closing.GetAt(i));
        if (edge->HasStatus(VyrQelTopStatus::External) && !edge->IsActive())
          modifier->ActivateEdge(edge, 0);
      }
    }
  }

  if (FAILED(result))
  {
    algorithms->ConcateEdge(nullptr);
    return result;
  }

  // The constraint flags are settled before the edges are concatenated. The call also strips
  // duplicates from the vertex list, which the steps below go on using.
  VyrQelExternalFacesCaptureTools::RepairPartialProjections(manager, modifier, tolerance, work.vertices);
  algorithms->ConcateEdge(nullptr);

  // The topology against the source mesh: nodes on vertices and edges, and the mesh's boundary.
  VyrQelListOfTopologicalObject objects;
  // Dropped edges and the concatenation may have made vertices inactive or lowered their degree,
  // so the collected list is filtered again.
  for (int i = 0; i < work.vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(work.vertices.GetAt(i));
    if (vertex && vertex->IsActive() && vertex->HasStatus(VyrQelTopStatus::External) && vertex->GetDegree(0) >= 2)
      objects.Append(vertex);
  }
  // The created edges may have been split, freed or joined since, so the mesh nodes are related to
  // their current edges instead.
  VyrQelListOfTopologicalObject currentEdges(1);
  for (int i = 0; i < work.callEdges.Size(); ++i)
    if (auto* edge = dynamic_cast<VyrQelTopEdge*>(work.callEdges.GetAt(i)))
      edge->GetCurrentEdges(3, currentEdges, nullptr);
  currentEdges.RemoveDuplicate();
  objects.Append(currentEdges);
  // The values put into the two maps are deleted by work. ReconnectVertices and
  // RemoveSurplusVertices take objectNodes, and the first also takes boundaryMeshEdges, so both
  // builds have to come before them.
  BuildAssociativityLinks(associativity, source, objects, size, work.objectNodes, work.nodeObjects);
  BuildBoundaryMeshEdges(associativity, source, _Paths, work.boundaryMeshEdges);
  VyrQelExternalFacesCaptureTools::ReconnectVertices(algorithms, size, work.vertices, work.objectNodes,
                                                     work.boundaryMeshEdges);
  VyrQelExternalFacesCaptureTools::RemoveSurplusVertices(modifier, work.vertices, work.objectNodes);
  return S_OK;
}

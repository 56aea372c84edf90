// The computation of a domain's boundary tables: the walk of its active contours into nodes and their
// points, the start of a closed domain, the isolated vertices, and the diagnostic of what was computed.
#include "VyrEQelTopologyBoundaryMesh.h"

#include "VyrEQelTopologyBoundaryMeshLocal.h"
#include "VyrEQelTopologyPartitionManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrUnicodeString.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <cmath>
#include <cstdint>

using namespace VyrEQelTopologyBoundaryMeshLocal;

namespace
{
// Masks over status words: the first is tested on edges to leave them out of the walk, the other
// two together on vertices to pick the isolated ones.
constexpr int kEdgeCollapsed = 0x10000;
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;

// At most `kMaxLayers` of the specification's layer sizes go to `sizes`; their number is returned, -1 when the
// values cannot be read.
int ReadLayerSizes(VyrIQelStSpec* spec, double* sizes)
{
  const int count = NumberOfLayerSizes(spec);
  if (count < 1)
    return 0;
  // The buffer holds the full count because that is the count asked of the specification; the cut
  // to kMaxLayers comes afterwards, so larger specifications lose their last sizes.
  std::vector<double> values(static_cast<std::size_t>(count), 0.0);
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("SizeLayers"), count, values.data())))
    return 0;
  const int kept = std::min(count, VyrEQelTopologyBoundaryMesh::kMaxLayers);
  // The caller must provide room for kMaxLayers values. Entries beyond the returned number are not
  // written and keep the zeros the caller put there.
  std::copy_n(values.begin(), kept, sizes);
  return kept;
}
}  // namespace

// One visit of a node by a contour, in a circular list of the contour's visits.
struct VyrEQelTopologyBoundaryMesh::Visit
{
  VyrQelStNode* node = nullptr;
  // Both links are indices into the vector of visits, not pointers, and stay -1 until the
  // contour's walk joins them.
  int previous = -1;
  int next = -1;
  // A copy for this visit alone, since the node has a single position that a later visit may move
  // to another face.
  VyrQel2DPointOnSupport position;
};

// Fills the tables in two walks over the same uses. The first numbers the nodes and counts their
// visits, the second writes one record per visit and links the records into rings, and the
// assembly then unrolls each ring into consecutive nodes and edges. The node and edge counts are
// set only after all this succeeds, so an early return leaves them at the zeros Compute put there
// through FreeTables.
int VyrEQelTopologyBoundaryMesh::GetBoundaryMesh()
{
  if (!_Studio)
    return 1;
  const double tolerance = kPositionTolerance * _Studio->GetMeshSize();

  // Without an active contour ComputeSizeAlloc would answer an error, so a closed domain has to
  // branch off before it.
  if (_Domain->IsPolyhedralClosed() && _Domain->GetNumberOfActiveContour() == 0)
    return StartClosedDomain();

  int contourCount = 0;
  int nodeBound = 0;
  int segmentBound = 0;
  if (ComputeSizeAlloc(contourCount, nodeBound, segmentBound) != 0)
    return 1;
  // ComputeSizeAlloc leaves numbers on the first node of each use. They must be wiped, or the
  // first pass would take those nodes as already counted and index visitCounts beyond its end.
  ClearNodeNumbers();
  const std::vector<VyrQelTopDomainContour*> contours = ActiveContours(_Domain);

  // First pass: number the nodes and count their visits.
  std::vector<int> visitCounts;
  std::unordered_map<const VyrQelStNode*, VyrIQelStSpec*> layerSpecs;
  std::unordered_set<const VyrQelStNode*> welds;
  std::vector<VyrQelStNode*> walked;
  for (VyrQelTopDomainContour* contour : contours)
    for (VyrQelTopEdgeUse* use : UsesOf(contour))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      // The second pass repeats this test and the next one exactly; if the two passes skipped
      // different uses, the records would no longer fit the counted blocks.
      if (!edge || (edge->GetStatus() & kEdgeCollapsed))
        continue;
      VyrIQelStPartition* partition = EdgePartition(_TopManager, edge);
      if (!WalkedNodes(partition, use, walked))
        continue;
      // The last node of a use is left out because the next use starts with it. Two uses A-x-B and
      // B-y-A thus give the four visits A, x, B, y.
      for (std::size_t k = 0; k + 1 < walked.size(); ++k)
      {
        VyrQelStNode* node = walked[k];
        if (node->GetWorkIndex() == kNotNumbered)
        {
          node->SetWorkIndex(static_cast<int>(visitCounts.size()));
          visitCounts.push_back(0);
        }
        ++visitCounts[node->GetWorkIndex()];
        VyrQelStObject* ends[2] = {walked[k], walked[k + 1]};
        // Each pair of consecutive nodes must already be joined by a studio edge; finding the gap
        // here stops the computation before any node position is changed.
        if (!VyrQelStEdge::Find(2, ends, nullptr))
          return 2;
      }
      // Specifications are collected over all contours before the assembly reads them, so a node
      // shared by two contours gets the same choice at each of its visits.
      AttachBoundaryLayers(walked, layerSpecs, &welds);
    }

  // Second pass: the visit records, a circular list per contour.
  std::vector<int> blockStart(visitCounts.size() + 1, 0);
  // Running sums give each node its own block of records: visit counts 1, 2, 1 give starts 0, 1,
  // 3, 4, so node 1 owns records 1 and 2 and the last entry is the total.
  for (std::size_t i = 0; i < visitCounts.size(); ++i)
    blockStart[i + 1] = blockStart[i] + visitCounts[i];
  std::vector<int> filled(visitCounts.size(), 0);
  std::vector<Visit> visits(blockStart.back());
  for (VyrQelTopDomainContour* contour : contours)
  {
    int first = -1;
    int previous = -1;
    for (VyrQelTopEdgeUse* use : UsesOf(contour))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge || (edge->GetStatus() & kEdgeCollapsed))
        continue;
      if (!WalkedNodes(EdgePartition(_TopManager, edge), use, walked))
        continue;
      for (std::size_t k = 0; k + 1 < walked.size(); ++k)
      {
        VyrQelStNode* node = walked[k];
        const int number = node->GetWorkIndex();
        // The increment moves on to the node's next free record, so a node met twice fills two
        // records of its block.
        const int record = blockStart[number] + filled[number]++;
        auto* position = dynamic_cast<VyrQel2DPointOnSupport*>(node->GetPosition());
        if (!position)
        {
          Log("\"VyrEQelTopologyBoundaryMesh::GetBoundaryMesh ( location = NULL) \"");
          return -102;
        }
        node->TrackerCheck();
        // This may move the node's own position onto the face of the current use, so the copy into
        // the visit has to follow it at once, before another use moves the node again.
        PlaceOnUseFace(use, node, *position, k == 0, tolerance, welds);
        Visit& visit = visits[record];
        visit.node = node;
        visit.position = *position;
        visit.previous = previous;
        if (previous >= 0)
          visits[previous].next = record;
        else
          first = record;
        previous = record;
      }
    }
    if (first >= 0)
    {
      // Closing the ring lets the assembly enter a contour at whichever of its records comes
      // first. A contour with a single visit points to itself.
      visits[previous].next = first;
      visits[first].previous = previous;
    }
  }

  // Assembly: contour after contour, following the circular lists.
  _Nodes.reserve(nodeBound);
  _NodePoints.reserve(nodeBound);
  _Edges.reserve(segmentBound);
  // Records are sorted by node number, not by contour, so a contour sharing a node with an earlier
  // one can come out ahead of its turn: if contours 0 and 2 both visit node 0, contour 2 is
  // emitted right after contour 0.
  for (std::size_t i = 0; i < visits.size(); ++i)
  {
    // A null node marks a record already emitted with its contour; the loop below clears each one
    // as it goes, while the links stay intact.
    if (!visits[i].node)
      continue;
    if (visits[visits[i].next].next == static_cast<int>(i))
      Trace(" Boundary Mesh Contour \340 2 Noeuds \n");
    const int begin = static_cast<int>(_Nodes.size());
    int record = static_cast<int>(i);
    do
    {
      Visit& visit = visits[record];
      // A node visited twice takes two places in the tables, each with its own point, so these
      // indices simply run 0, 1, 2 and so on.
      _NodeIndices.push_back(static_cast<int>(_Nodes.size()));
      _Nodes.push_back(visit.node);
      _NodePoints.push_back(visit.position);
      _NodeLayerCounts.push_back(0);
      // Every contour node takes a fixed stride of kMaxLayers sizes, used or not: the sizes of
      // entry n start at n * kMaxLayers.
      _NodeLayerSizes.insert(_NodeLayerSizes.end(), kMaxLayers, 0.0);
      if (const auto spec = layerSpecs.find(visit.node); spec != layerSpecs.end())
        _NodeLayerCounts.back() = ReadLayerSizes(spec->second, &_NodeLayerSizes[_NodeLayerSizes.size() - kMaxLayers]);
      visit.node = nullptr;
      record = visit.next;
    } while (record != static_cast<int>(i));
    const int end = static_cast<int>(_Nodes.size());
    for (int k = begin; k < end; ++k)
    {
      const bool closing = k + 1 == end;
      // There are as many edges as nodes in a contour, the last one returning to its start: nodes
      // 4 to 6 give the edges 4-5, 5-6 and 6-4.
      VyrQelStObject* ends[2] = {_Nodes[k], _Nodes[closing ? begin : k + 1]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      if (!edge)
      {
        _Nodes[k]->Dump();
        Log(closing ? "\"edge not found2\"" : "\"edge not found1\"");
        return -99;
      }
      _Edges.push_back(edge);
    }
    _ContourSizes.push_back(end - begin);
    _ContourLayerCounts.push_back(0);
    _ContourLayerSizes.insert(_ContourLayerSizes.end(), kMaxLayers, 0.0);
    // A hole's contour takes the layer sizes of the hole spec on its last edge.
    VyrIQelStPartition* last = _Edges.back()->GetPartition();
    VyrIQelStSpec* hole = last ? last->GetActiveSpec() : nullptr;
    // Both conditions are needed: the edge's specification must be of a hole kind, and its
    // partition must count as a hole for this very face. Otherwise the contour keeps a layer count
    // of zero.
    if (IsKindOfAny(hole, {"VyrQelStudioHoleSpec", "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory"}) &&
        VyrQelExtIStPartition1D::IsHoleDomain(last, _Partition))
      _ContourLayerCounts.back() = ReadLayerSizes(hole, &_ContourLayerSizes[_ContourLayerSizes.size() - kMaxLayers]);
  }

  // The contour node count is frozen here, while the total node count may still grow with the
  // isolated vertices.
  _NumberOfNodes = _NumberOfContourNodes = static_cast<int>(_Nodes.size());
  _NumberOfEdges = static_cast<int>(_Edges.size());
  _NumberOfContours = static_cast<int>(_ContourSizes.size());
  _Computed = 1;

  // The check runs before isolated vertices are added, so it sees contour nodes only. Its code is
  // traced and does not alter the answer.
  if (const int checked = CheckBoundaryMesh())
    Trace(" VyrQelBoundaryMesh::GetBoundaryMesh -> Erreur au check de BoundaryMesh : ier = %d \n", checked);

  AddIsolatedVertices();
  // AddIsolatedVertices can empty the tables and reset _Computed, which is why the flag is read
  // again here.
  return _Computed ? 0 : -99;
}

// A diagnostic of the computed tables, which it never changes: every node inside the support's box,
// every node point on an active face of the domain, no edge of null length. The first fault found is
// answered, 0 when none.
int VyrEQelTopologyBoundaryMesh::CheckBoundaryMesh() const
{
  VyrQelTopManager* manager = _Domain ? _Domain->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  VyrIQelStudio* studio = _Partition ? _Partition->GetStudio() : nullptr;
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!specs || !support)
    return 1;
  VyrMathBox box = support->Get3DBoundingBox(0);
  // The margin of twice the largest mesh size leaves room for nodes lying slightly outside the
  // support's box.
  box.Inflate(2.0 * specs->GetMaxSize());
  double low[3];
  double high[3];
  box.GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
  VyrMathBox domainBox;
  _Domain->Get3DBoundingBox(domainBox, 0.0);
  const unsigned domainTag = _Domain->GetTag();

  int result = 0;
  // Later codes never replace the first: a node without a tessellation face (-22) followed by one
  // on an inactive face (-19) answers -22.
  const auto fault = [&result](int code) {
    if (result == 0)
      result = code;
  };
  for (int i = 0; i < _NumberOfNodes; ++i)
  {
    VyrQelStNode* node = _Nodes[i];
    if (!node)
      continue;
    VyrIQelStPartition* partition = node->GetPartition();
    const double* xyz = node->GetCoordinates();
    if (!box.IsContaining(xyz))
    {
      Trace("\nERROR: boundary node %d out of box!\n", i);
      Trace("  xBoxMin = %e\n", low[0]);
      Trace("  xBoxMax = %e\n", high[0]);
      Trace("  yBoxMin = %e\n", low[1]);
      Trace("  yBoxMax = %e\n", high[1]);
      Trace("  zBoxMin = %e\n", low[2]);
      Trace("  zBoxMax = %e\n", high[2]);
      Trace("  X = %e\n", xyz[0]);
      Trace("  Y = %e\n", xyz[1]);
      Trace("  Z = %e\n", xyz[2]);
      if (partition && partition->GetDimension() == 1)
      {
        auto* edge = dynamic_cast<VyrQelTopEdge*>(manager->GetObjectFromStreamNumber(partition->GetTag()));
        if (!edge)
        {
          fault(-21);
          continue;
        }
        VyrMathBox edgeBox;
        edge->Get3DBoundingBox(edgeBox, 0.0);
        if (!domainBox.IsContaining(edgeBox))
        {
          Trace("\nERROR: On Edge  Tag = %d, vs Domain %u \n", static_cast<int>(edge->GetTag()), domainTag);
          Trace("Box of Domain DOES NOT include Box of Edge!!\n");
        }
        VyrIQelStSpec* spec = nullptr;
        // A node outside the box is excused when its edge carries a specification, and the face
        // test below is then skipped for it too.
        if (edge->HasASpec(spec, 0) != VyrQelSpecOfType::None)
          continue;
      }
    }

    VyrQelTessFace* tessFace = i < static_cast<int>(_NodePoints.size()) ? _NodePoints[i].GetTessFace() : nullptr;
    if (!tessFace)
    {
      fault(-22);
      continue;
    }
    VyrQelTopFace* owner = nullptr;
    for (VyrQelTopologicalObject* object : _Domain->GetFaces())
      if (auto* face = dynamic_cast<VyrQelTopFace*>(object); face && face->GetTessFace() == tessFace)
        owner = face;
    if (owner && owner->IsActive())
      continue;
    if (!owner)
      Trace("TessFace not found in domain: %u\n", domainTag);
    else
      Trace("TessFace not Active in domain: %u\n", domainTag);
    if (partition && partition->GetDimension() == 0)
      Trace(" On est sur le Vertex de Tag : %u\n", partition->GetTag());
    const double* at = _NodePoints[i].GetCoordinates();
    Trace("\n  X = %e,  Y = %e,  Z = %e\n", at[0], at[1], at[2]);
    VyrQelTopFace* ownerFace = owner;
    // The search over the manager's faces serves the trace only: it names the face the point
    // really lies on when the domain does not hold it.
    for (VyrQelTopFace* face = manager->GetFirstFace(); face && !ownerFace;
         face = static_cast<VyrQelTopFace*>(face->GetNext()))
      if (face->GetTessFace() == tessFace)
        ownerFace = face;
    Trace("  TessFace = %x => topFace %u\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(tessFace)),
          ownerFace ? ownerFace->GetTag() : 0U);
    node->Dump();
    _NodePoints[i].Dump();
    if (ownerFace)
      ownerFace->Dump();
    Trace("Node With tessFace Not in Domain %u \n", domainTag);
    _Domain->Dump();
    fault(-19);
  }

  const double scale = specs->GetScaleFactor();
  const double tolerance = scale * scale * 1e-10;
  for (int k = 0; k < _NumberOfEdges; ++k)
  {
    VyrQelStEdge* edge = _Edges[k];
    VyrQelStNode* a = edge ? edge->GetStartNode() : nullptr;
    VyrQelStNode* b = edge ? edge->GetEndNode() : nullptr;
    if (!a || !b)
      continue;
    const double* p = a->GetCoordinates();
    const double* q = b->GetCoordinates();
    const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    const double length = dx * dx + dy * dy + dz * dz;
    // Both sides are squared, which saves the root: with a scale factor of 1, edges shorter than
    // 1e-5 are reported.
    if (length < tolerance)
    {
      Trace("\n  X = %e,  Y = %e,  Z = %e\n", p[0], p[1], p[2]);
      Trace("\n  X = %e,  Y = %e,  Z = %e\n", q[0], q[1], q[2]);
      Trace("  MeshEdge number %d : vertices :%x,%x with null length : %e\n", k,
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(a)),
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(b)), length);
    }
  }
  return result;
}

// A closed domain (a full sphere) has no contour to start the front from: one is made of two nodes a
// mesh size apart, at the first tessellation corner where the support lets a point move that far.
int VyrEQelTopologyBoundaryMesh::StartClosedDomain()
{
  if (!_Studio || !_Domain || !_Partition)
    return 1;
  VyrQelTessSupport* support = _Studio->GetGeomSupport();
  if (!support)
    return 2;
  const double step = _Studio->GetMeshSize();

  // The tables are laid out for two nodes before the search, but the counts are set only once both
  // nodes exist, so a failed search still reports no nodes. The single edge slot stays null.
  _Nodes.assign(2, nullptr);
  _NodePoints.assign(2, VyrQel2DPointOnSupport());
  _Edges.assign(1, nullptr);
  _NodeIndices = {0, 1};
  _NodeLayerCounts.assign(2, 0);
  _NodeLayerSizes.assign(2 * kMaxLayers, 0.0);
  _ContourSizes = {2};
  _ContourLayerCounts.assign(1, 0);
  _ContourLayerSizes.assign(kMaxLayers, 0.0);

  bool found = false;
  VyrQel2DPointOnSupport start;
  VyrQel2DPointOnSupport moved;
  for (VyrQelTopologicalObject* object : _Domain->GetFaces())
  {
    if (found)
      break;
    auto* face = dynamic_cast<VyrQelTopFace*>(object);
    VyrQelTessFace* tessellation = face ? face->GetTessFace() : nullptr;
    if (!tessellation || tessellation->GetNumberOfTriangles() < 1)
      continue;
    VyrQelTessTriangle* triangles = tessellation->GetTriangles();
    for (int t = 0; t < tessellation->GetNumberOfTriangles() && !found; ++t)
      for (int c = 0; c < 3 && !found; ++c)
      {
        const VyrQelTessNode* corner = triangles[t].nodes[c];
        if (!corner)
          continue;
        const double xyz[3] = {corner->xyz[0], corner->xyz[1], corner->xyz[2]};
        start = VyrQel2DPointOnSupport(support, xyz);
        if (FAILED(start.LocateOnSupport(&triangles[t], nullptr, 1)))
          continue;
        double direction[3] = {0.0, 0.0, 0.0};
        if (FAILED(start.EvalDirection(direction)))
          continue;
        // The first component is switched to obtain another direction than the one evaluated:
        // (0.6, 0.8, 0) becomes (0, 0.8, 0), and (0, 0, 1) becomes (1, 0, 1).
        direction[0] = std::fabs(direction[0]) > 0.001 ? 0.0 : 1.0;
        // The second point is built and located afresh from the same corner, because the
        // displacement changes it while the start has to stay in place.
        moved = VyrQel2DPointOnSupport(support, xyz);
        if (FAILED(moved.LocateOnSupport(&triangles[t], nullptr, 1)))
          continue;
        moved.Displace(direction, step, nullptr, VyrQelPointOnSupport::Geodesic);
        const double* p = start.GetCoordinates();
        const double* q = moved.GetCoordinates();
        const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        // The straight distance between the points is measured, not the path travelled, and a
        // fifth of the step is enough: for a mesh size of 10 the points must end up at least 2
        // apart.
        found = std::sqrt(dx * dx + dy * dy + dz * dz) >= 0.2 * step;
      }
  }
  if (!found)
    return 4;

  // Nodes are created only after a usable pair is found, so corners that were tried and rejected
  // leave nothing in the partition.
  if (FAILED(_Partition->CreateNode(&start, _Nodes[0])) || FAILED(_Partition->CreateNode(&moved, _Nodes[1])))
    return -99;
  _NodePoints[0] = start;
  _NodePoints[1] = moved;
  _NumberOfNodes = _NumberOfContourNodes = 2;
  _NumberOfEdges = 1;
  _NumberOfContours = 1;
  _Computed = 1;
  return 0;
}

// The nodes of the domain's active external vertices of degree 0, after the contour nodes.
void VyrEQelTopologyBoundaryMesh::AddIsolatedVertices()
{
  bool hasVertex = false;
  for (int i = 0; i < _Domain->GetNumberOfParents(); ++i)
    hasVertex = hasVertex || IsVertexComponent(_Domain->GetParentAt(i));
  if (!hasVertex)
    return;
  // Isolated vertices alone make no boundary: with no contour node the tables are emptied, and the
  // cleared _Computed makes GetBoundaryMesh answer -99.
  if (_NumberOfContourNodes == 0)
  {
    FreeTables();
    return;
  }
  auto* partitions = _TopManager ? dynamic_cast<VyrEQelTopologyPartitionManager*>(_TopManager->GetPartitionManager())
                                 : nullptr;
  for (int i = 0; i < _Domain->GetNumberOfParents(); ++i)
  {
    auto* vertex = dynamic_cast<VyrQelTopVertex*>(_Domain->GetParentAt(i));
    // Both bits must be set, so a status of 0x1 alone is passed over; a vertex of nonzero degree
    // is passed over too.
    if (!vertex || (vertex->GetStatus() & (kActive | kExternal)) != (kActive | kExternal) || vertex->GetDegree(0) != 0)
      continue;
    // The node may be null when no partition or node can be made. It is still appended with its
    // point to keep the two tables parallel, so readers must test it. The index and layer tables
    // do not grow, as they cover contour nodes only.
    _Nodes.push_back(GetOrCreateMeshNode(partitions, vertex));
    _NodePoints.push_back(*vertex->GetPointOnSupport());
    ++_NumberOfNodes;
  }
}

// Reuses the first node of the vertex's partition, so repeated computations do not pile up nodes
// on one vertex, and creates one only when the partition has none.
VyrQelStNode* VyrEQelTopologyBoundaryMesh::GetOrCreateMeshNode(VyrEQelTopologyPartitionManager* partitions,
                                                             VyrQelTopVertex* vertex)
{
  VyrIQelStPartition* partition = partitions ? partitions->CreatePartition0D(vertex) : nullptr;
  if (!partition)
    return nullptr;
  auto* node = static_cast<VyrQelStNode*>(partition->GetFirst(0));
  if (!node)
  {
    Trace("VyrQelBoundaryMesh::GetOrCreateMeshNode -> Creation d'un noeud \n");
    // The node is made from a copy, which keeps the vertex's own point out of reach of the
    // creation call.
    VyrQel2DPointOnSupport point(*vertex->GetPointOnSupport());
    VyrQelStNode* created = nullptr;
    if (FAILED(partition->CreateNode(&point, created)) || !created)
      return nullptr;
    return created;
  }
  node->TrackerCheck();
  // A node found in place may carry an older location, so it is located again; a node just created
  // returns earlier, without this step.
  if (VyrQelPointOnSupport* position = node->GetPosition())
    position->LocateOnSupport(nullptr, 1);
  return node;
}

// The advancing front: its construction from the boundary, the sizes and angles of its nodes, the
// crossing check, and the choice of the edge to advance from.
#include "VyrQelF2DFront.h"

#include "VyrIQelSizeMap.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrQelF2DPoint.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelMath.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

namespace
{
// Holds the advancing front as linked components, each a ring of edges, over one shared list of
// nodes. BuildFromBoundary creates all of it and registers nodes and edges in the grid; the size
// and angle passes then fill in the nodes, and SelectEdge or SelectEdgeAtNode picks the edge to
// advance from. Boundary layers are encoded as negative point levels, and CurrentLevel climbs from
// the lowest of them towards 0, so layer edges are served before any other. Selection also
// reorders the component and node lists, so their order is part of the state.
constexpr int kLayerSizes = 4;
// Half the length reaches the ends of the edge and the other 0.2 matches kCloseRatio, so the
// search extends as far past the ends as an edge may lie and still be reported close.
constexpr double kCrossingRadius = 0.7;  // of the edge length, around its midpoint
constexpr double kCloseRatio = 0.2;      // of the edge length
constexpr double kConvexLimit = 190.0;   // degrees
constexpr int kMaxRotations = 11;
constexpr double kSizeTolerance = 0.01;

std::int16_t Level(const VyrQelF2DFrontNode* node) { return node->Point->Level; }

void SetLevel(VyrQelF2DFrontNode* node, int level) { node->Point->Level = static_cast<std::int16_t>(level); }

// The node's front angle, computed when unknown or when the node is met more than once.
double RefreshedAngle(VyrQelF2DFrontNode* node)
{
  // A stored angle of 0 means not computed yet. A node with three or more incident edges is
  // recomputed on each call, because its Outgoing and Incoming hold just one pair of them at a
  // time.
  if (node->FrontAngle == 0.0 || node->Valence >= 3)
  {
    if (node->Outgoing && node->Incoming)
      node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, node->Outgoing->End, node->Incoming->Start);
  }
  return node->FrontAngle;
}

// The studio edge between the two nodes lies on a circular hole contour meshed with a washer.
bool OnWasherHole(const VyrQelF2DFrontNode* a, const VyrQelF2DFrontNode* b)
{
  VyrQelStObject* ends[2] = {a->Point->Node, b->Point->Node};
  // Both points need a studio node, otherwise there is no studio edge to look up.
  if (!ends[0] || !ends[1])
    return false;
  const VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
  VyrIQelStPartition* partition = edge ? edge->GetPartition() : nullptr;
  VyrIQelStSpec* spec = partition ? partition->GetActiveSpec() : nullptr;
  return spec && spec->IsAKindOf("VyrEQelStMeshAroundHoleSpec") && partition->IsCircularContour();
}

// Calls `visit` on every edge of the component in ring order; stops when it answers true.
template <class Visit>
VyrQelF2DFrontEdge* FindInRing(VyrQelF2DFrontComp* component, Visit visit)
{
  VyrQelF2DFrontEdge* edge = component->FirstEdge;
  // The ring is circular, so EdgeCount ends the walk; the null test covers a ring that was never
  // closed. Callers that want every edge visited answer false throughout.
  for (int i = 0; i < component->EdgeCount && edge; ++i, edge = edge->Next)
    if (visit(edge))
      return edge;
  return nullptr;
}
}  // namespace

VyrQelF2DFront::VyrQelF2DFront() = default;

VyrQelF2DFront::~VyrQelF2DFront()
{
  // A front left by a failed update may count more edges in a component than its ring holds, or
  // start a component in another one's ring: each edge is gathered once, then deleted.
  std::vector<VyrQelF2DFrontEdge*> edges;
  std::unordered_set<const VyrQelF2DFrontEdge*> gathered;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    VyrQelF2DFrontEdge* edge = component->FirstEdge;
    // The failed insertion of an edge already seen ends the walk, which keeps a wrong count from
    // looping round the ring.
    for (int i = 0; i < component->EdgeCount && edge && gathered.insert(edge).second; ++i, edge = edge->Next)
      edges.push_back(edge);
  }
  for (VyrQelF2DFrontEdge* edge : edges)
    delete edge;
  for (VyrQelF2DFrontComp* component = FirstComp; component;)
  {
    // The link is read before the component that holds it is deleted.
    VyrQelF2DFrontComp* next = component->Next;
    delete component;
    component = next;
  }
  HolesOptimizer.reset();
  for (VyrQelF2DFrontNode* node = FirstNode; node;)
  {
    VyrQelF2DFrontNode* next = node->Next;
    node->Previous = node->Next = nullptr;
    node->Incoming = node->Outgoing = nullptr;
    delete node;
    node = next;
  }
  FirstNode = LastNode = nullptr;
  FirstComp = LastComp = nullptr;
}

// The per-node arrays run parallel to the concatenated nodeIndices, not to the points, and each
// size array holds four values per entry. Returns 1 on a missing points array or grid, or on an
// index out of range; in the last case the front stays partly built, and its destructor releases
// what was created.
int VyrQelF2DFront::BuildFromBoundary(int componentCount, const int* edgeCounts,
                                      const std::int32_t* componentLayerCounts,
                                      const double* componentLayerSizes, double defaultSize,
                                      const int* nodeIndices, const std::int32_t* nodeLayerCounts,
                                      const double* nodeLayerSizes, int pointCount, VyrQelF2DPoint** points,
                                      VyrQelF2DGrid* grid)
{
  if (!points || !grid)
    return 1;
  std::vector<VyrQelF2DFrontNode*> nodes(pointCount);
  for (int i = 0; i < pointCount; ++i)
  {
    // Every point gets a node, even one that no loop refers to; such a node keeps the valence it
    // was constructed with.
    nodes[i] = new VyrQelF2DFrontNode(points[i]);
    AddNode(nodes[i]);
    grid->InsertNode(nodes[i]);
  }

  int position = 0;  // in the concatenated node indices
  for (int loop = 0; loop < componentCount; ++loop)
  {
    auto* component = new VyrQelF2DFrontComp(loop);
    component->Previous = LastComp;
    (LastComp ? LastComp->Next : FirstComp) = component;
    LastComp = component;
    ++CompCount;

    // Three layers give level -3. CurrentLevel keeps the minimum over all components and nodes, so
    // selection starts with the deepest stack.
    const int layers = componentLayerCounts ? componentLayerCounts[loop] : 0;
    if (layers != 0)
      CurrentLevel = std::min(CurrentLevel, -layers);
    if (layers > 0)
    {
      component->LayerCount = layers;
      for (int k = 0; k < kLayerSizes; ++k)
      {
        const double size = componentLayerSizes[loop * kLayerSizes + k];
        // A size that is zero or negative falls back to the default size.
        component->LayerSizes[k] = static_cast<float>(size > 0.0 ? size : defaultSize);
      }
    }

    const int count = edgeCounts[loop];
    VyrQelF2DFrontEdge* previous = nullptr;
    for (int j = 0; j < count; ++j)
    {
      const int from = nodeIndices[position + j];
      // The modulo closes the loop: with edge counts 4 and 3, the second loop starts at position 4
      // and its last edge runs from entry 6 back to entry 4.
      const int to = nodeIndices[position + (j + 1) % count];
      if (from < 0 || from >= pointCount || to < 0 || to >= pointCount)
        return 1;
      VyrQelF2DFrontNode* start = nodes[from];
      // Setting the start alone is enough, since each node of the loop is the start of one of its
      // edges.
      if (layers > 0)
        SetLevel(start, -layers);
      const int entry = position + j;
      const int own = nodeLayerCounts ? nodeLayerCounts[entry] : 0;
      if (own > 0)
      {
        // A count given for the node itself overrides the level just taken from the component, so
        // this must come second.
        SetLevel(start, -own);
        CurrentLevel = std::min(CurrentLevel, -own);
        start->LayerCount = own;
        for (int k = 0; k < kLayerSizes; ++k)
          start->LayerSizes[k] = nodeLayerSizes[entry * kLayerSizes + k];
      }

      auto* edge = new VyrQelF2DFrontEdge(start, nodes[to], component, ++LastEdgeId);
      if (layers != 0 && OnWasherHole(start, nodes[to]))
        edge->Washer = 1;
      edge->Previous = previous;
      if (previous)
        previous->Next = edge;
      else
        component->FirstEdge = edge;
      previous = edge;
      // A node shared by several loops keeps the edges of the last visit only, while Valence goes
      // on counting all of them. RefreshedAngle relies on that count to spot such nodes.
      start->Outgoing = edge;
      nodes[to]->Incoming = edge;
      ++start->Valence;
      ++nodes[to]->Valence;
      ++component->EdgeCount;
      component->StaleRanks();
      ++EdgeCount;
      grid->InsertEdge(edge);
    }
    if (previous && component->FirstEdge)
    {
      // Closing the ring gives the first and last edges both neighbours; a loop of one edge ends
      // up linked to itself.
      previous->Next = component->FirstEdge;
      component->FirstEdge->Previous = previous;
    }
    position += count;
  }

  // Length decides which component leads, not the number of edges.
  if (CompCount >= 2)
    MoveToHead(LongestComp());
  return 0;
}

// The component must already be in the list. It is unlinked first, with LastComp corrected if it
// was the tail, and only then linked before the old head.
void VyrQelF2DFront::MoveToHead(VyrQelF2DFrontComp* component)
{
  if (!component || component == FirstComp)
    return;
  (component->Previous ? component->Previous->Next : FirstComp) = component->Next;
  (component->Next ? component->Next->Previous : LastComp) = component->Previous;
  component->Previous = nullptr;
  component->Next = FirstComp;
  FirstComp->Previous = component;
  FirstComp = component;
}

// Returns 0 on success and 1 on a node without a point or an edge without length; after a 1 some
// points may still hold negative working values, so the sizes must not be used. With a size map
// only the layer nodes are set here.
int VyrQelF2DFront::ComputeNodesSizes(VyrIQelSizeMap* sizeMap, float meshSize)
{
  // Nodes in rows of boundary layers take their layer size, lengthened at a corner.
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
    FindInRing(component, [component](VyrQelF2DFrontEdge* edge) {
      VyrQelF2DFrontNode* node = edge->Start;
      if (component->LayerCount > 0 || node->LayerCount > 0)
      {
        const double base = node->LayerCount > 0 ? node->LayerSizes[0] : component->LayerSizes[0];
        // FrontAngle is used as stored and not computed here, so the angles have to be in place
        // before this pass.
        const double factor = node->FrontAngle >= 360.0 ? 1.0 : VyrQelMath::HeightToLength(node->FrontAngle);
        node->Point->Size = static_cast<float>(factor * base);
      }
      return false;
    });
  if (sizeMap)
    return 0;

  // The other points take the geometric mean of the mesh size and the lengths of their edges.
  for (VyrQelF2DFrontNode* node = FirstNode; node; node = node->Next)
  {
    if (!node->Point)
      return 1;
    // A negative size marks a point whose product is still being built. Points that already have a
    // positive size, layer nodes among them, are left alone by the steps below.
    if (node->Point->Size <= 0.0f)
      node->Point->Size = -meshSize;
  }
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    bool failed = false;
    FindInRing(component, [&failed](VyrQelF2DFrontEdge* edge) {
      const double length = edge->GetLength();
      if (length <= 0.0)
      {
        if (VyrQelTraceServices::_Print)
          VyrQelTraceServices::_Print->TraPrint("(Front::ComputeNodesSizes) Error: length = %e\n", length);
        failed = true;
        return true;
      }
      // Lengths are positive here, so multiplying keeps the negative mark. Each edge contributes
      // to both ends, which gives a node one factor per incident edge.
      for (VyrQelF2DFrontNode* end : {edge->Start, edge->End})
        if (end->Point->Size < 0.0f)
          end->Point->Size = static_cast<float>(end->Point->Size * length);
      return false;
    });
    if (failed)
      return 1;
  }
  for (VyrQelF2DFrontNode* node = FirstNode; node; node = node->Next)
  {
    VyrQelF2DPoint* point = node->Point;
    if (point->Size >= 0.0f)
      continue;
    double size = std::fabs(static_cast<double>(point->Size));
    // The root counts the mesh size as one more factor: mesh size 8 with edges of 4 and 2 gives
    // 64, whose cube root is 4. A node without edges simply takes the mesh size.
    if (node->Valence > 0)
      size = std::pow(size, 1.0 / (node->Valence + 1));
    point->Size = static_cast<float>(size);
  }
  return 0;
}

// The covered angle is added to, not assigned, so a second call would count it twice. A front
// angle of 270 adds 90. Nodes lacking an incoming or outgoing edge are skipped.
void VyrQelF2DFront::InitCoveredAngles()
{
  for (VyrQelF2DFrontNode* node = FirstNode; node; node = node->Next)
  {
    if (!node->Incoming || !node->Outgoing)
      continue;
    node->FrontAngle =
        VyrQelF2DGeometry::FrontAngle(node->Point, node->Outgoing->End->Point, node->Incoming->Start->Point);
    node->CoveredAngle += 360.0 - node->FrontAngle;
  }
}

// Reports the worst contact found, in one component if `only` is given and in the whole front
// otherwise. The enumerators must stay ordered from no contact through close to touching, because
// the loop test and std::max compare them.
VyrQelF2DCrossing VyrQelF2DFront::CheckCrossing(VyrQelF2DGrid* grid, VyrQelF2DFrontComp* only, double margin)
{
  VyrQelF2DCrossing result = VyrQelF2DNoContact;
  for (VyrQelF2DFrontComp* component = only ? only : FirstComp; component && result < VyrQelF2DTouching;
       component = only ? nullptr : component->Next)
    FindInRing(component, [&](VyrQelF2DFrontEdge* edge) {
      const double length = edge->GetLength();
      double middle[3];
      edge->GetMiddle(middle);
      int count = 0;
      VyrQelF2DFrontEdge** near = nullptr;
      grid->FindEdges(middle, kCrossingRadius * length, count, near);
      // The grid hands over the array it found, and this releases it on every way out of the
      // visit.
      const std::unique_ptr<VyrQelF2DFrontEdge*[]> owned(near);
      double distance = 0.0;
      if (edge->FindNearestEdge(count, near, margin, distance))
      {
        // For an edge of length 10 the search radius is 7, and a neighbour nearer than 2 counts as
        // close; touching needs a distance of practically zero.
        if (distance < DBL_EPSILON)
          result = VyrQelF2DTouching;
        else if (distance < kCloseRatio * length)
          result = std::max(result, VyrQelF2DClose);
      }
      // Nothing is worse than touching, so the search ends there.
      return result == VyrQelF2DTouching;
    });
  return result;
}

VyrQelF2DFrontComp* VyrQelF2DFront::LongestComp() const
{
  VyrQelF2DFrontComp* longest = nullptr;
  // Starting below zero lets even a component of zero length be chosen; null comes back only from
  // a front without components, and on equal lengths the earlier one wins.
  double longestLength = -1.0;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    double total = 0.0;
    FindInRing(component, [&total](VyrQelF2DFrontEdge* edge) {
      const double length = edge->GetLength();
      if (length <= 0.0 && VyrQelTraceServices::_Print)
        VyrQelTraceServices::_Print->TraPrint("(Front::LongestComp) Error: edgeLength = %e\n", length);
      total += length;
      return false;
    });
    if (total > longestLength)
    {
      longestLength = total;
      longest = component;
    }
  }
  return longest;
}

// Ranks the edges in one pass: a washer edge with both ends at the level wins at once, then the
// first edge with both ends there, then the first with one end there. Returns null when no edge
// touches the level.
VyrQelF2DFrontEdge* VyrQelF2DFront::selectByLayer(std::int16_t level)
{
  VyrQelF2DFrontEdge* bothAtLevel = nullptr;
  VyrQelF2DFrontEdge* oneAtLevel = nullptr;
  VyrQelF2DFrontEdge* immediate = nullptr;
  for (VyrQelF2DFrontComp* component = FirstComp; component && !immediate; component = component->Next)
  {
    if (level == 0 && component->Has(VyrQelF2DFrontCompFlag::ImposedElements))
      continue;
    immediate = FindInRing(component, [&](VyrQelF2DFrontEdge* edge) {
      // While group 0 is current, edges of other groups are passed over.
      if (CurrentPriorityGroup == 0 && edge->PriorityGroup != 0)
        return false;
      const bool startAt = Level(edge->Start) == level;
      const bool endAt = Level(edge->End) == level;
      if (startAt && endAt)
      {
        // At level 0 an edge on a washer hole is taken like any other.
        if (edge->Washer && level != 0)
          return true;
        if (!bothAtLevel)
          bothAtLevel = edge;
      }
      else if ((startAt || endAt) && !oneAtLevel)
      {
        oneAtLevel = edge;
      }
      return false;
    });
  }
  VyrQelF2DFrontEdge* chosen = immediate ? immediate : (bothAtLevel ? bothAtLevel : oneAtLevel);
  if (chosen)
  {
    // Moving the component to the head makes the next selection look there first, so a row tends
    // to continue where it was started.
    if (CompCount >= 2)
      MoveToHead(chosen->Component);
    // The pivot edges are set on the chosen edge before it is handed out, on each path that
    // returns one.
    chosen->SetPivotEdges();
  }
  return chosen;
}

VyrQelF2DFrontEdge* VyrQelF2DFront::SelectEdge(VyrQelF2DGrid* grid)
{
  // The level advances only once it yields no edge, so the next call resumes at the level that
  // last gave one.
  for (; CurrentLevel < 0; ++CurrentLevel)
    if (VyrQelF2DFrontEdge* edge = selectByLayer(static_cast<std::int16_t>(CurrentLevel)))
      return edge;

  // With no size map and a size of 0, SelectEdgeAtNode settles on the edge with the smaller
  // identifier.
  if (FirstNode && FirstNode->Point && FirstNode->Point->Level <= 0 && FirstNode->Point->Node)
    return SelectEdgeAtNode(grid, nullptr, 0.0);

  VyrQelF2DFrontEdge* firstOfGroup0 = nullptr;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    // Looks for a group 0 edge whose front angles at both ends are at most 190 degrees. The first
    // group 0 edge met is remembered on the way as a fallback, and failing that the first edge of
    // the first component is used.
    VyrQelF2DFrontEdge* convex = FindInRing(component, [&](VyrQelF2DFrontEdge* edge) {
      if (edge->PriorityGroup != 0)
        return false;
      if (!firstOfGroup0)
        firstOfGroup0 = edge;
      return RefreshedAngle(edge->Start) <= kConvexLimit && RefreshedAngle(edge->End) <= kConvexLimit;
    });
    if (convex)
    {
      convex->SetPivotEdges();
      return convex;
    }
  }
  VyrQelF2DFrontEdge* chosen = firstOfGroup0 ? firstOfGroup0 : (FirstComp ? FirstComp->FirstEdge : nullptr);
  if (chosen)
    chosen->SetPivotEdges();
  return chosen;
}

// After the layers, works from the node at the head of the list. Returns null when no node
// qualifies or when the chosen node's incident edges cannot be found.
VyrQelF2DFrontEdge* VyrQelF2DFront::SelectEdgeAtNode(VyrQelF2DGrid* grid, VyrIQelSizeMap* sizeMap,
                                                     double size)
{
  for (; CurrentLevel < 0; ++CurrentLevel)
    if (VyrQelF2DFrontEdge* edge = selectByLayer(static_cast<std::int16_t>(CurrentLevel)))
      return edge;

  VyrQelF2DFrontNode* node = nullptr;
  // Each failed attempt sends the head to the tail and raises its rotation count, so one call
  // tries a node at most once, and a node rotated 11 times is no longer eligible. The node that is
  // picked stays at the head.
  for (int attempt = 0; attempt < NodeCount && FirstNode; ++attempt)
  {
    if (FirstNode->Valence >= 2 && FirstNode->RotationCount < kMaxRotations)
    {
      node = FirstNode;
      break;
    }
    RotateNodes();
  }
  if (!node)
    return nullptr;
  if (!node->Incoming || !node->Outgoing)
  {
    // The stored pair may be incomplete, so the lookup is given a chance to fill it from the grid
    // before giving up.
    VyrQelF2DFrontNode::FindIncidentEdges(grid, node, nullptr);
    if (!node->Incoming || !node->Outgoing)
      return nullptr;
  }
  // Identifiers grow as the boundary edges are created, so among those the smaller one marks the
  // older edge.
  VyrQelF2DFrontEdge* smaller =
      node->Incoming->Identifier < node->Outgoing->Identifier ? node->Incoming : node->Outgoing;
  VyrQelF2DFrontEdge* larger = smaller == node->Incoming ? node->Outgoing : node->Incoming;
  VyrQelF2DFrontEdge* chosen = smaller;
  const double pointSize = node->Point->Size;
  // Testing size first guards the division. With a size of 10, a point size of 9.8 deviates by
  // 0.02 and switches to the larger identifier, while 9.95 deviates by 0.005 and does not; points
  // below level 1 never switch.
  if (sizeMap && size > DBL_EPSILON && std::fabs(size - pointSize) / size > kSizeTolerance &&
      node->Point->Level >= 1)
    chosen = larger;
  chosen->SetPivotEdges();
  return chosen;
}

void VyrQelF2DFront::AddNode(VyrQelF2DFrontNode* node)
{
  if (!node)
    return;
  node->Previous = LastNode;
  node->Next = nullptr;
  (LastNode ? LastNode->Next : FirstNode) = node;
  LastNode = node;
  ++NodeCount;
}

// The node must be in the list. It is unlinked but not deleted, so the caller has to add it again
// or delete it.
void VyrQelF2DFront::RemoveNode(VyrQelF2DFrontNode* node)
{
  (node->Previous ? node->Previous->Next : FirstNode) = node->Next;
  (node->Next ? node->Next->Previous : LastNode) = node->Previous;
  node->Previous = node->Next = nullptr;
  --NodeCount;
}

void VyrQelF2DFront::RotateNodes()
{
  VyrQelF2DFrontNode* first = FirstNode;
  if (!first)
    return;
  // The count rises even for a lone node, which has nowhere to move; otherwise it could be tried
  // again without limit.
  ++first->RotationCount;
  if (first == LastNode)
    return;
  RemoveNode(first);
  AddNode(first);
}

// Drops the ends of the edge and the far ends of its two neighbours. A different front node on the
// same studio node is dropped as well, since it stands for the same place.
void VyrQelF2DFront::FilterCandidateNodes(VyrQelF2DFrontEdge* edge, int& count,
                                          VyrQelF2DFrontNode** nodes) const
{
  const VyrQelF2DFrontNode* excluded[4] = {edge->Start, edge->End,
                                           edge->Previous ? edge->Previous->Start : nullptr,
                                           edge->Next ? edge->Next->End : nullptr};
  auto excludedNode = [&excluded](const VyrQelF2DFrontNode* node) {
    for (const VyrQelF2DFrontNode* other : excluded)
      if (other && (node == other || (node->Point->Node && node->Point->Node == other->Point->Node)))
        return true;
    return false;
  };
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (nodes[i] && !excludedNode(nodes[i]))
      nodes[kept++] = nodes[i];
  count = kept;
}

void VyrQelF2DFront::SortNodesByDistance(const double point[3], int count, VyrQelF2DFrontNode** nodes)
{
  const VyrMathPoint from(point);
  // Squared distances give the same order without a square root, and the stable sort keeps equally
  // distant nodes in their incoming order, so results are repeatable.
  std::stable_sort(nodes, nodes + count, [&from](const VyrQelF2DFrontNode* a, const VyrQelF2DFrontNode* b) {
    return (VyrMathPoint(a->Point->GetCoordinates()) - from).SquareNorm() <
           (VyrMathPoint(b->Point->GetCoordinates()) - from).SquareNorm();
  });
}

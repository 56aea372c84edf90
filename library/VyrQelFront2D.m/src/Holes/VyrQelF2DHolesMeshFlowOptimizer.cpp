// The mesh flow optimiser around holes: the hole loops that the front recognised become runs of
// nodes, each run a washer, and the washers' quadrangles the elements imposed on the front.
#include "VyrQelF2DHolesMeshFlowOptimizer.h"

#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelF2DCircularHole.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHole.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DOblongHole.h"
#include "VyrQelF2DPoint.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int kBuckets = 100;
constexpr int kMapSize = 80;
constexpr int kMapGrowth = 100;
// Tag 307 is position 7 of descriptor 3: division by the stride gives the descriptor and the
// remainder the position, so AddHoleDescriptor, DescriptorOf and BuildHoles must all use this
// stride.
constexpr int kTagStride = 100;  // a node's tag: 100 × descriptor index + position along the loop
constexpr int kMinRun = 2;
// Sizes the tables of Slots as well as limiting a run. AddHoleDescriptor also fills a descriptor's
// Positions up to this limit, so raising it here alone would run past that array.
constexpr int kMaxRun = 24;
constexpr double kRegularity = 0.9;
constexpr double kInsideTolerance = 0.01;  // of the mesh size
constexpr double kNearTolerance = 0.1;     // of the mesh size, plus the minimum size

// The switch is a function-local static, built on the first call and then reused.
// VyrQelF2DFront::AnalyseOblongHole reads a switch of the same name: when on, no sides are matched
// here and the drop is 1 there.
const VyrSwitch& NoSideMatching()
{
  static const VyrSwitch noDrop4("VyrQelNoMeshFlowAroundHoleDrop4");
  return noDrop4;
}

VyrMathVector Position(const VyrQelF2DFrontNode* node)
{
  const double* xyz = node->Point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

VyrMathVector InwardOf(const VyrQelF2DFrontEdge* edge)
{
  return VyrMathVector(edge->Inward[0], edge->Inward[1], edge->Inward[2]);
}

VyrMathVector Unit(const VyrMathVector& v)
{
  const double norm = v.Norm();
  return norm > DBL_EPSILON ? v * (1.0 / norm) : VyrMathVector(0.0, 0.0, 0.0);
}

// A run's node table by position along its hole loop, and the coordinates of each position.
struct Slots
{
  VyrQelF2DFrontNode* nodes[kMaxRun] = {};
  double coordinates[kMaxRun][3] = {};
};

// Whether the positions of a hole stand regularly around their centroid: radii and sides within
// 10 % of each other.
bool IsRegular(const Slots& slots, int count, const VyrMathVector& centroid)
{
  double radiusMin = DBL_MAX;
  double radiusMax = 0.0;
  double sideMin = DBL_MAX;
  double sideMax = 0.0;
  for (int k = 0; k < count; ++k)
  {
    const double* p = slots.coordinates[k];
    const double* q = slots.coordinates[(k + 1) % count];
    const VyrMathVector here(p[0], p[1], p[2]);
    const double radius = (here - centroid).Norm();
    const double side = (VyrMathVector(q[0], q[1], q[2]) - here).Norm();
    radiusMin = std::min(radiusMin, radius);
    radiusMax = std::max(radiusMax, radius);
    sideMin = std::min(sideMin, side);
    sideMax = std::max(sideMax, side);
  }
  // The size tests come first so that a hole shrunk to a point does not divide zero by zero. The
  // comparison is strict: radii of 9.5 and 10 pass with 0.95, while 9 and 10 give 0.9 and fail.
  return radiusMax > DBL_EPSILON && sideMax > DBL_EPSILON && radiusMin / radiusMax > kRegularity &&
         sideMin / sideMax > kRegularity;
}
}  // namespace

VyrQelF2DHolesMeshFlowOptimizer::VyrQelF2DHolesMeshFlowOptimizer()
    : ElementNodes(kBuckets, static_cast<int>(sizeof(VyrQelF2DFrontNode))),
      SharedNodes(kBuckets, static_cast<int>(sizeof(VyrQelF2DFrontNode))),
      NewNodes(kBuckets, static_cast<int>(sizeof(VyrQelF2DFrontNode)))
{
  NodeWashers.Initialize(kMapSize, kMapGrowth);
}

VyrQelF2DHolesMeshFlowOptimizer::~VyrQelF2DHolesMeshFlowOptimizer()
{
  ElementNodes.Reset();
  SharedNodes.Reset();
  NewNodes.Reset();
  NodeWashers.Reset();
}

HRESULT VyrQelF2DHolesMeshFlowOptimizer::Init(VyrQelExtIStPartition2D* partition, VyrQelF2DFront* front,
                                              VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid)
{
  if (!partition || !front || !mesh || !grid)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!front->FirstComp || front->CompCount == 0 || !studio)
    return VYR_FAIL("the front has no components or the partition no studio");
  Partition = partition;
  Front = front;
  Mesh = mesh;
  Grid = grid;
  DescriptorCapacity = front->CompCount + 1;
  Descriptors.reserve(static_cast<std::size_t>(DescriptorCapacity));
  studio->GetMeshSizes(Size, MinSize, MaxSize);
  return S_OK;
}

// Turns a tag back into a descriptor index. Negative tags and indices beyond the list both give
// -1, so a tag of 307 means no descriptor while the list holds only three.
int VyrQelF2DHolesMeshFlowOptimizer::DescriptorOf(const VyrQelF2DFrontNode* node) const
{
  if (!node || node->Tag < 0)
    return -1;
  const int index = node->Tag / kTagStride;
  return index < static_cast<int>(Descriptors.size()) ? index : -1;
}

// Registers one hole loop, numbering its nodes from the given first edge in the order of Next.
// ComputeImposedElements finds the runs by the tags written here, so the descriptors must be added
// before it is called.
HRESULT VyrQelF2DHolesMeshFlowOptimizer::AddHoleDescriptor(VyrQelF2DFrontComp* loop, VyrQelF2DFrontEdge* first,
                                                           int type, double offset, VyrQelF2DFrontEdge* anchor0,
                                                           VyrQelF2DFrontEdge* anchor1, int shapeParameter)
{
  if (!loop || !first)
    return E_INVALIDARG;
  if (static_cast<int>(Descriptors.size()) >= DescriptorCapacity)
  {
    DescriptorCapacity = 3 * DescriptorCapacity + 1;
    Descriptors.reserve(static_cast<std::size_t>(DescriptorCapacity));
  }
  auto descriptor = std::make_unique<VyrQelF2DHoleDescriptor>();
  descriptor->Type = type;
  descriptor->ShapeParameter = shapeParameter;
  // The count is that of the edges, even if some have no start node. BuildHoles compares it with
  // the nodes it finds to decide whether a run is complete.
  descriptor->NodeCount = loop->EdgeCount;
  const int index = static_cast<int>(Descriptors.size());
  VyrQelF2DFrontEdge* edge = first;
  for (int k = 0; k < loop->EdgeCount && edge; ++k, edge = edge->Next)
  {
    VyrQelF2DFrontNode* start = edge->Start;
    if (!start)
      continue;
    if (edge == anchor0)
      descriptor->Anchors[0] = k;
    if (edge == anchor1)
      descriptor->Anchors[1] = k;
    start->Tag = kTagStride * index + k;
    // The positions hold the first 24 nodes only; a longer loop is never built.
    if (k < kMaxRun && start->Point)
    {
      // The two edge vectors are added so that the point moves along their bisector: (1,0,0) and
      // (0,1,0) with an offset of 2 move it by about (1.41, 1.41, 0). If they cancel out, Unit
      // gives zero and the position stays on the node.
      const VyrMathVector outward =
          Unit((edge->Previous ? InwardOf(edge->Previous) : VyrMathVector(0.0, 0.0, 0.0)) + InwardOf(edge));
      (Position(start) + outward * offset).GetCoord(descriptor->Positions[k]);
    }
  }
  Descriptors.push_back(std::move(descriptor));
  return S_OK;
}

void VyrQelF2DHolesMeshFlowOptimizer::DestroyNode(VyrQelF2DFrontNode* node)
{
  if (!node)
    return;
  ElementNodes.Remove(node);
  NewNodes.Remove(node);
  VyrQelF2DPoint* point = node->Point;
  // A node that front edges use is the front's: a contour node proposed by a refused element stays.
  if (!point || node->Valence > 0)
    return;
  // Grid and front let go of the node before it is deleted, and the mesh of the point, so that
  // none of them is left with a pointer to freed memory.
  if (Grid)
    Grid->RemoveNode(node);
  if (Front)
    Front->RemoveNode(node);
  node->Point = nullptr;
  delete node;
  if (Mesh)
    Mesh->RemovePoint(point);
  delete point;
}

// Works in three steps: collect the runs of tagged nodes, let BuildHoles turn them into washers
// with outer nodes, then create the elements from each washer's table. imposed is a flag, 1 if at
// least one element exists, and not a count. The return value is 1 only when descriptors exist but
// front, mesh or grid is missing.
int VyrQelF2DHolesMeshFlowOptimizer::ComputeImposedElements(int& imposed)
{
  imposed = 0;
  if (Descriptors.empty())
    return 0;
  if (!Front || !Mesh || !Grid)
    return 1;

  // The runs: along each loop, consecutive start nodes of one descriptor.
  std::vector<VyrQelF2DFrontNode*> runNodes;
  // Run r takes the nodes from offsets[r] up to but excluding offsets[r + 1], hence the leading 0
  // and one run fewer than offsets.
  std::vector<int> offsets{0};
  for (VyrQelF2DFrontComp* loop = Front->FirstComp; loop; loop = loop->Next)
  {
    VyrQelF2DFrontEdge* first = loop->FirstEdge;
    if (!first || loop->EdgeCount <= 0)
      continue;
    // The loop's first edge can lie in the middle of a run, so the walk begins where a run does.
    // With descriptors 0, 0, -1, -1, 0 along the loop it starts at the fifth edge, and the three
    // nodes stay one run instead of two.
    VyrQelF2DFrontEdge* start = nullptr;
    VyrQelF2DFrontEdge* edge = first;
    for (int i = 0; i < loop->EdgeCount && edge && !start; ++i, edge = edge->Next)
    {
      const int here = DescriptorOf(edge->Start);
      const int before = edge->Previous ? DescriptorOf(edge->Previous->Start) : -1;
      if (here >= 0 && here != before)
        start = edge;
    }
    // No beginning is found when one descriptor covers the whole loop; the first tagged edge will
    // then do.
    edge = first;
    for (int i = 0; i < loop->EdgeCount && edge && !start; ++i, edge = edge->Next)
      if (DescriptorOf(edge->Start) >= 0)
        start = edge;
    if (!start)
      continue;

    int current = -1;
    auto close = [&] {
      if (current >= 0 && static_cast<int>(runNodes.size()) > offsets.back())
        offsets.push_back(static_cast<int>(runNodes.size()));
      current = -1;
    };
    edge = start;
    for (int i = 0; i < loop->EdgeCount && edge; ++i, edge = edge->Next)
    {
      const int descriptor = DescriptorOf(edge->Start);
      if (descriptor != current)
        close();
      if (descriptor < 0)
        continue;
      if (current < 0)
        current = descriptor;
      // The size test must precede the access, since a new run has no first node yet. The second
      // test keeps a run from taking its first node twice if the loop comes back to it.
      if (runNodes.size() == static_cast<std::size_t>(offsets.back()) ||
          runNodes[static_cast<std::size_t>(offsets.back())] != edge->Start)
        runNodes.push_back(edge->Start);
    }
    close();
  }

  const int runCount = static_cast<int>(offsets.size()) - 1;
  if (runCount > 0 && BuildHoles(runCount, offsets.data(), runNodes.data()) == 0)
  {
    for (const auto& washer : Washers)
      if (washer)
        for (int i = 0; i < washer->ContourCount; ++i)
          if (VyrQelF2DFrontNode* node = washer->ContourNodes[i])
            NodeWashers.Add(node, washer.get());
    for (const auto& washer : Washers)
    {
      if (!washer)
        continue;
      // GetElementTable counts elements, not nodes: an oblong hole's table has four nodes for
      // each. The table is freed here, and deleting a null one is harmless.
      int count = 0;
      VyrQelF2DFrontNode** table = nullptr;
      washer->GetElementTable(count, table);
      if (table && count > 0)
        CreateImposedElements(washer.get(), count, table);
      delete[] table;
    }
    imposed = ImposedElements.empty() ? 0 : 1;
    ShowImposedElements();
  }

  // Outer nodes that no imposed element took go away.
  std::vector<VyrQelF2DFrontNode*> unused;
  // DestroyNode removes each node from NewNodes, so the nodes are copied out first rather than
  // destroyed while the table is being iterated.
  for (const void* node : NewNodes)
    unused.push_back(static_cast<VyrQelF2DFrontNode*>(const_cast<void*>(node)));
  for (VyrQelF2DFrontNode* node : unused)
    DestroyNode(node);
  NewNodes.Reset();
  return 0;
}

// Builds a washer for each usable run, takes all washers through the matching and rejection
// passes, and only then creates nodes. The passes are separate loops so that a washer meets its
// neighbours at the same stage.
int VyrQelF2DHolesMeshFlowOptimizer::BuildHoles(int runCount, const int* offsets, VyrQelF2DFrontNode** nodes)
{
  if (!Partition || !Front || !Mesh || !Grid || Size < 0.0 || MinSize < 0.0 || runCount <= 0 || !offsets ||
      !nodes)
    return 1;
  VyrIQelStudio* studio = Partition->GetStudio();
  if (!studio)
    return 1;
  // One evaluator serves every washer. This method owns it: it is freed here if it is of the wrong
  // kind, else at the end, so an early return added in between would have to free it as well.
  VyrQelPointOnSupport* created = Partition->CreatePoint();
  auto* point = dynamic_cast<VyrQel2DPointOnSupport*>(created);
  if (!point)
  {
    delete created;
    return 1;
  }
  VyrQelStVisu* visu = studio->GetVisu();
  const bool noMatching = NoSideMatching().IsOn();
  const double inside = kInsideTolerance * Size;
  const double near = kNearTolerance * Size + MinSize;

  // One washer per run.
  for (int r = 0; r < runCount; ++r)
  {
    const int length = offsets[r + 1] - offsets[r];
    if (length < kMinRun || length > kMaxRun)
      continue;
    Slots slots;
    VyrMathVector sum(0.0, 0.0, 0.0);
    int summed = 0;
    int count = 0;
    int descriptorIndex = -1;
    for (int i = offsets[r]; i < offsets[r + 1]; ++i)
    {
      VyrQelF2DFrontNode* node = nodes[i];
      if (!node || !node->Point)
        continue;
      const int descriptor = DescriptorOf(node);
      const int position = node->Tag % kTagStride;
      // A negative tag also has a negative remainder, so the descriptor test is what keeps it from
      // indexing before the tables.
      if (descriptor >= 0 && position < kMaxRun)
      {
        slots.nodes[position] = node;
        Position(node).GetCoord(slots.coordinates[position]);
        if (descriptorIndex < 0)
          descriptorIndex = descriptor;
      }
      sum = sum + Position(node);
      ++summed;
      ++count;
    }
    if (descriptorIndex < 0)
      continue;
    const VyrQelF2DHoleDescriptor& descriptor = *Descriptors[static_cast<std::size_t>(descriptorIndex)];
    const int n = std::min(descriptor.NodeCount, kMaxRun);
    if (n <= 0)
      continue;

    // Nodes that lost their order along the front are dropped. A complete run checks both neighbours
    // of every node, a run with missing nodes only the next one; which check applies is settled
    // before the first drop.
    const Slots before = slots;
    const bool complete = count == descriptor.NodeCount;
    for (int k = 0; k < n; ++k)
    {
      VyrQelF2DFrontNode* node = before.nodes[k];
      if (!node)
        continue;
      bool drop = false;
      if (complete)
      {
        VyrQelF2DFrontNode* previous = before.nodes[(k + n - 1) % n];
        VyrQelF2DFrontNode* next = before.nodes[(k + 1) % n];
        if (previous && next)
          drop = !node->Incoming || node->Incoming->Start != previous || !node->Outgoing ||
                 node->Outgoing->End != next;
      }
      else if (VyrQelF2DFrontNode* next = before.nodes[(k + 1) % n])
        drop = !node->Outgoing || node->Outgoing->End != next;
      if (drop)
      {
        slots.nodes[k] = nullptr;
        --count;
      }
    }

    std::unique_ptr<VyrQelF2DHole> washer;
    // One drop is enough to make a complete run incomplete, since count then falls below the node
    // count. The regularity test therefore does not see a hole that lost a node.
    if (count == descriptor.NodeCount)
    {
      if (descriptor.Type != VyrQelF2DOblongHoleKind &&
          !IsRegular(slots, n, sum * (1.0 / std::max(1, summed))))
        continue;
      if (descriptor.Type == VyrQelF2DOblongHoleKind)
        washer = std::make_unique<VyrQelF2DOblongHole>();
      else if (descriptor.Type == VyrQelF2DRegularCircularHole)
        washer = std::make_unique<VyrQelF2DCircularHole>();
    }
    else
    {
      if (descriptor.Type != VyrQelF2DRegularCircularHole && descriptor.Type != VyrQelF2DOblongHoleKind)
        continue;
      // Dropped and missing nodes both get the position recorded in the descriptor, so the build
      // has coordinates for these slots although their nodes are null.
      for (int k = 0; k < n; ++k)
        if (!slots.nodes[k])
          std::copy(descriptor.Positions[k], descriptor.Positions[k] + 3, slots.coordinates[k]);
      if (descriptor.Type == VyrQelF2DOblongHoleKind)
        washer = std::make_unique<VyrQelF2DOblongHole>();
      else
        washer = std::make_unique<VyrQelF2DCircularHole>();
    }

    // The build's own failure leaves a washer without outer points.
    if (auto* circular = dynamic_cast<VyrQelF2DCircularHole*>(washer.get()))
      circular->Build(point, descriptor.NodeCount, slots.nodes, slots.coordinates, Size);
    else if (auto* oblong = dynamic_cast<VyrQelF2DOblongHole*>(washer.get()))
      oblong->Build(point, descriptor.NodeCount, slots.nodes, slots.coordinates, descriptor.Anchors[0],
                    descriptor.Anchors[1], descriptor.ShapeParameter, Size);
    // The three lists share one index. A complete regular hole that is neither oblong nor circular
    // by type adds a null entry, which is why the passes below test each washer.
    Washers.push_back(std::move(washer));
    WasherDescriptors.push_back(descriptorIndex);
    MatchedSides.push_back(-1);
  }

  const int entries = static_cast<int>(Washers.size());
  // Two runs can come from the same hole when other nodes separate them. Comparing descriptors
  // keeps their washers from being matched or tested against each other.
  auto pair = [&](int i, int j) {
    return Washers[static_cast<std::size_t>(i)] && Washers[static_cast<std::size_t>(j)] &&
           WasherDescriptors[static_cast<std::size_t>(i)] != WasherDescriptors[static_cast<std::size_t>(j)];
  };
  auto washer = [&](int i) { return Washers[static_cast<std::size_t>(i)].get(); };

  // Facing sides of neighbouring washers share their nodes.
  if (!noMatching && entries >= 2)
    for (int i = 0; i < entries; ++i)
      for (int j = i + 1; j < entries; ++j)
      {
        if (!pair(i, j))
          continue;
        VyrMathBox first;
        VyrMathBox second;
        washer(i)->GetBox(first);
        washer(j)->GetBox(second);
        // Squared distances are compared, so the limit is twice the maximum size: with a maximum
        // of 5, boxes more than 10 apart are skipped.
        if (first.SquareDistanceTo(second) > 4.0 * MaxSize * MaxSize)
          continue;
        int side = -1;
        int otherSide = -1;
        washer(i)->FindFacingSides(washer(j), MaxSize, side, otherSide);
        if (side < 0 || otherSide < 0)
          continue;
        MatchedSides[static_cast<std::size_t>(i)] = side;
        MatchedSides[static_cast<std::size_t>(j)] = otherSide;
        washer(i)->MatchNodesBetweenSides(side, washer(j), otherSide, Size, MinSize, MaxSize);
      }

  // The flags stay up through the boundary matching and the rejection passes, and come down before
  // the isolated points are marked.
  for (int i = 0; i < entries; ++i)
    if (washer(i))
      washer(i)->FlagContourNodes();

  // The other sides take the nodes of the boundary they face.
  if (!noMatching)
    for (int i = 0; i < entries; ++i)
    {
      if (!washer(i))
        continue;
      for (int side = 0; side < 4; ++side)
        if (side != MatchedSides[static_cast<std::size_t>(i)])
          washer(i)->MatchNodesBetweenSideAndBoundary(i, side, Grid, Size, MinSize, MaxSize, near);
      washer(i)->UpdateOuterPoints(point);
    }

  // Outer points that would collide are rejected.
  for (int i = 0; i < entries; ++i)
    for (int j = 0; j < entries; ++j)
      if (i != j && pair(i, j))
        washer(i)->MarkPointsInsideHole(washer(j), point, inside);
  // The crossing test takes each pair once and is left out only when both washers have a matched
  // side: sides 1 and -1 are tested, 1 and 3 are not.
  for (int i = 0; i < entries; ++i)
    for (int j = i + 1; j < entries; ++j)
      if (pair(i, j) &&
          (MatchedSides[static_cast<std::size_t>(i)] < 0 || MatchedSides[static_cast<std::size_t>(j)] < 0))
        washer(i)->MarkCrossingHoles(washer(j), near, Size);
  for (int i = 0; i < entries; ++i)
    if (washer(i))
      for (VyrQelF2DFrontComp* loop = Front->FirstComp; loop; loop = loop->Next)
        washer(i)->MarkPointsNearFront(loop, near, Size);
  for (int i = 0; i < entries; ++i)
    if (washer(i))
      for (VyrQelF2DFrontComp* loop = Front->FirstComp; loop; loop = loop->Next)
        washer(i)->MarkSpokesCrossingFront(loop, near);
  for (int i = 0; i < entries; ++i)
    if (washer(i))
      washer(i)->UnflagContourNodes();
  for (int i = 0; i < entries; ++i)
    if (washer(i))
      washer(i)->MarkIsolatedPoints();
  if (visu)
    for (int i = 0; i < entries; ++i)
      if (washer(i))
        washer(i)->Show(i, visu);

  // The outer points that are left become nodes.
  for (int i = 0; i < entries; ++i)
    if (washer(i))
      washer(i)->MergeLinkedOuterPoints(point);
  // Nodes are created after the linked points of all washers have been merged. NewNodes is filled
  // here, and ComputeImposedElements destroys whatever is still in it at the end.
  for (int i = 0; i < entries; ++i)
    if (washer(i))
      washer(i)->CreateOuterNodes(Front, Mesh, Grid, point, Size, SharedNodes, NewNodes);
  delete point;
  return 0;
}

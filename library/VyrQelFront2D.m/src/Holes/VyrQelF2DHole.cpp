// The washer base: the tables of a hole's contour and outer points; a washer without a shape has no
// pattern.
#include "VyrQelF2DHole.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMath.h"
#include "VyrQelStVisu.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

// Clear gives the tables their first defined state, so a new washer reports zero points and the
// methods that loop over its counts do nothing.
VyrQelF2DHole::VyrQelF2DHole() { Clear(); }

VyrQelF2DHole::~VyrQelF2DHole() = default;

// Drops the node pointers without deleting them, so nodes handed in or made by CreateOuterNodes
// outlive the washer's tables. Size and the corner indices get -1 as their unset value, and the
// box goes back to its default.
void VyrQelF2DHole::Clear()
{
  // Runs over the whole capacity and reads no count, so it works from the constructor as well as
  // on a filled washer.
  for (int i = 0; i < kMaxContour; ++i)
  {
    ContourNodes[i] = nullptr;
    ContourCoordinates[i][0] = ContourCoordinates[i][1] = ContourCoordinates[i][2] = 0.0;
  }
  for (int i = 0; i < kMaxOuter; ++i)
  {
    OuterNodes[i] = nullptr;
    OuterRecords[i] = VyrQelF2DOuterRecord();
    OuterCoordinates[i][0] = OuterCoordinates[i][1] = OuterCoordinates[i][2] = 0.0;
  }
  for (int i = 0; i < 4; ++i)
  {
    CornerCoordinates[i][0] = CornerCoordinates[i][1] = CornerCoordinates[i][2] = 0.0;
    CornerIndices[i] = -1;
  }
  Size = -1.0;
  ContourCount = 0;
  OuterCount = 0;
  Box = VyrMathBox();
}

// The arguments are checked before the first write, so a refused call leaves the previous contour
// as it was. Entries past count keep their old contents, and the outer points and the box are not
// touched.
HRESULT VyrQelF2DHole::SetContour(int count, VyrQelF2DFrontNode** nodes, const double (*coordinates)[3],
                                  double size)
{
  if (count < kMinContour || count > kMaxContour || !coordinates)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
  {
    // A null table, or a null entry in it, gives a position without a node. ProjectContourPoints
    // moves just those positions onto the support.
    ContourNodes[i] = nodes ? nodes[i] : nullptr;
    for (int axis = 0; axis < 3; ++axis)
      ContourCoordinates[i][axis] = coordinates[i][axis];
  }
  ContourCount = count;
  Size = size;
  return S_OK;
}

// The null table is what makes MarkSpokesCrossingFront skip its loop, since it does not look at
// the return value. That caller releases the table with delete[], so an override must allocate it
// with new[].
int VyrQelF2DHole::GetContourOuterPairs(int, int& pairCount, int*& pairs)
{
  pairCount = 0;
  pairs = nullptr;
  return 1;
}

int VyrQelF2DHole::GetElementTable(int& count, VyrQelF2DFrontNode**& nodes)
{
  count = -1;
  nodes = nullptr;
  return 1;
}

// The non-zero answer makes SideRows::Read fail, which keeps a washer without sides out of the
// side matching. The caller's buffer is left unwritten.
int VyrQelF2DHole::GetSideOuterPoints(int, int& count, int*)
{
  count = -1;
  return 1;
}

int VyrQelF2DHole::GetSide(int, int& count, int*)
{
  count = -1;
  return 1;
}

void VyrQelF2DHole::GetBox(VyrMathBox& box) const { box = Box; }

// MarkPointsNearFront and MarkSpokesCrossingFront pass over front edges that have an end with flag
// 1. The flags must therefore be set before those tests, or the washer's own contour would count
// as an obstacle.
void VyrQelF2DHole::FlagContourNodes()
{
  for (int i = 0; i < ContourCount; ++i)
    if (ContourNodes[i])
      ContourNodes[i]->Flags = 1;
}

// Takes back the value 1 alone. Nodes that CreateOuterNodes has raised to 2 keep that value.
void VyrQelF2DHole::UnflagContourNodes()
{
  for (int i = 0; i < ContourCount; ++i)
    if (ContourNodes[i] && ContourNodes[i]->Flags == 1)
      ContourNodes[i]->Flags = 0;
}

// Outer points on the support, chains between washers, the tests that reject outer points and the
// nodes made for the points that are left.

namespace
{
// Upper bound for the walks along a chain. A chain is a ring of LinkWasher and LinkIndex pairs;
// the bound ends the walk even when the ring does not lead back to its start, and a longer chain
// is walked in part.
constexpr int kChainSteps = 10;
constexpr double kEndMargin = 0.01;  // of the size, at the ends of an outer segment

VyrMathVector Vector(const double xyz[3]) { return VyrMathVector(xyz[0], xyz[1], xyz[2]); }

// Locates the coordinates on the support through the evaluator and writes the located ones back.
void Locate(VyrQel2DPointOnSupport* position, double xyz[3])
{
  position->SetCoordinates(xyz);
  position->LocateOnSupport(nullptr, 0);
  // Copied out at once, because the same evaluator is set to another point on the next call.
  const double* located = position->GetCoordinates();
  std::copy(located, located + 3, xyz);
}

double Confusion(const double a1[3], const double b1[3], const double a2[3], const double b2[3], double tolerance,
                 double& along)
{
  double squared = 0.0;
  double other = 0.0;
  along = 0.0;
  VyrQelMath::EdgeEdgeConfusion(a1, b1, a2, b2, tolerance, squared, along, other);
  return squared;
}
}  // namespace

// Follows the ring from the point's successor and asks whether some other member belongs to the
// given washer. The index is not checked, so it must be a valid outer index.
bool VyrQelF2DHole::IsChainedTo(int index, const VyrQelF2DHole* other) const
{
  const VyrQelF2DHole* washer = OuterRecords[index].LinkWasher;
  int at = OuterRecords[index].LinkIndex;
  for (int step = 0; step < kChainSteps && washer && at >= 0; ++step)
  {
    // This test has to come before the comparison with other. When other is this washer, closing
    // the ring would otherwise count as a match with the point itself.
    if (washer == this && at == index)
      return false;
    if (washer == other)
      return true;
    const VyrQelF2DOuterRecord& next = washer->OuterRecords[at];
    washer = next.LinkWasher;
    at = next.LinkIndex;
  }
  return false;
}

// A null node answers false. Without that test it would match a contour position that has no node.
bool VyrQelF2DHole::IsContourNode(const VyrQelF2DFrontNode* node) const
{
  for (int i = 0; node && i < ContourCount; ++i)
    if (ContourNodes[i] == node)
      return true;
  return false;
}

// Positions that have a node keep their coordinates, so the table does not drift away from the
// node.
HRESULT VyrQelF2DHole::ProjectContourPoints(VyrQel2DPointOnSupport* position)
{
  if (!position)
    return E_INVALIDARG;
  for (int i = 0; i < ContourCount; ++i)
    if (!ContourNodes[i])
      Locate(position, ContourCoordinates[i]);
  return S_OK;
}

// Refreshes the outer points and rebuilds the box from them. MarkPointsInsideHole and
// MarkCrossingHoles discard washers by this box, so it has to be current before they run;
// MergeLinkedOuterPoints moves points without touching it.
HRESULT VyrQelF2DHole::UpdateOuterPoints(VyrQel2DPointOnSupport* position)
{
  if (!position)
    return E_INVALIDARG;
  constexpr double kFar = std::numeric_limits<double>::max();
  // The limits start inverted so that the first point sets both of them. With a single outer
  // point, low and high are equal.
  double low[3] = {kFar, kFar, kFar};
  double high[3] = {-kFar, -kFar, -kFar};
  for (int i = 0; i < OuterCount; ++i)
  {
    // A point tied to a boundary node takes the node's position first, replacing whatever the
    // table held.
    const VyrQelF2DFrontNode* boundary = OuterRecords[i].BoundaryNode;
    if (boundary && boundary->Point)
      std::copy(boundary->Point->GetCoordinates(), boundary->Point->GetCoordinates() + 3, OuterCoordinates[i]);
    Locate(position, OuterCoordinates[i]);
    for (int axis = 0; axis < 3; ++axis)
    {
      low[axis] = std::min(low[axis], OuterCoordinates[i][axis]);
      high[axis] = std::max(high[axis], OuterCoordinates[i][axis]);
    }
  }
  // Without outer point the box stays empty: minimum largest, maximum smallest.
  Box = VyrMathBox(low[0], high[0], low[1], high[1], low[2], high[2]);
  return S_OK;
}

// Marks points of this washer alone, so a pair of washers needs a call in both directions. Being
// asked about itself is answered with 0 before the arguments are checked.
int VyrQelF2DHole::MarkPointsInsideHole(VyrQelF2DHole* other, VyrQel2DPointOnSupport* position, double tolerance)
{
  if (other == this)
    return 0;
  if (!other || !position)
    return 1;
  if (!Box.IsIntersecting(other->Box, tolerance) || other->OuterCount < 3)
    return 0;
  for (int i = 0; i < OuterCount; ++i)
  {
    // States below VyrQelF2DOuterFree are the ones already rejected. A chained point or one on the
    // other's contour node is meant to touch the other washer, and the polygon test would reject
    // it because lying on the polygon counts as inside.
    if (OuterRecords[i].State < VyrQelF2DOuterFree || IsChainedTo(i, other) ||
        other->IsContourNode(OuterRecords[i].BoundaryNode))
      continue;
    // The point is located first because the direction for the polygon test is evaluated at the
    // located position. The table itself is not changed here.
    position->SetCoordinates(OuterCoordinates[i]);
    position->LocateOnSupport(nullptr, 0);
    double direction[3] = {0.0, 0.0, 0.0};
    position->EvalDirection(direction);
    // The polygon test answers 1 inside or on the polygon, 0 outside.
    int inside = 0;
    // If the test fails, the point keeps its state. The other washer's table is passed as one flat
    // run of x, y, z values.
    if (SUCCEEDED(VyrQelMath::IsInsidePolygon(position->GetCoordinates(), direction, 0.0, other->OuterCount,
                                              &other->OuterCoordinates[0][0], inside)) &&
        inside >= 1)
      OuterRecords[i].State = VyrQelF2DOuterInsideHole;
  }
  return 0;
}

// Compares the closed outer polygons segment by segment and marks points in both washers, so one
// call serves the pair.
int VyrQelF2DHole::MarkCrossingHoles(VyrQelF2DHole* other, double tolerance, double size)
{
  if (!other)
    return 1;
  if (other == this || !Box.IsIntersecting(other->Box, 2.0 * size))
    return 0;
  // A single link to the other washer exempts the whole pair: matched washers meet along their
  // outer rows, and the segment test would report that as a crossing.
  for (int i = 0; i < OuterCount; ++i)
    if (IsChainedTo(i, other))
      return 0;
  for (int i = 0; i < OuterCount; ++i)
  {
    // The modulo closes the polygon: with 8 points, segment 7 runs from point 7 to point 0.
    const int i1 = (i + 1) % OuterCount;
    for (int j = 0; j < other->OuterCount; ++j)
    {
      const int j1 = (j + 1) % other->OuterCount;
      double along = 0.0;
      if (Confusion(OuterCoordinates[i], OuterCoordinates[i1], other->OuterCoordinates[j], other->OuterCoordinates[j1],
                    tolerance, along) >= tolerance * tolerance)
        continue;
      // Both ends of both segments are rejected, but a point that already has another reason keeps
      // it. A point with a boundary node can be marked too; CreateOuterNodes still uses its node,
      // since it looks at that first.
      for (VyrQelF2DOuterRecord* record :
           {&OuterRecords[i], &OuterRecords[i1], &other->OuterRecords[j], &other->OuterRecords[j1]})
        if (record->State == VyrQelF2DOuterFree)
          record->State = VyrQelF2DOuterCrossing;
    }
  }
  return 0;
}

// Tests the outer polygon against one front loop. Where the contact lies along the outer segment
// decides whether one end or both are rejected.
int VyrQelF2DHole::MarkPointsNearFront(VyrQelF2DFrontComp* loop, double tolerance, double size)
{
  if (!loop)
    return 1;
  const double margin = kEndMargin * size;
  // Points with a boundary node are exempt, because they lie on the front on purpose.
  auto reject = [](VyrQelF2DOuterRecord& record) {
    if (record.State == VyrQelF2DOuterFree && !record.BoundaryNode)
      record.State = VyrQelF2DOuterNearFront;
  };
  for (int i = 0; i < OuterCount; ++i)
  {
    const int i1 = (i + 1) % OuterCount;
    VyrQelF2DOuterRecord& a = OuterRecords[i];
    VyrQelF2DOuterRecord& b = OuterRecords[i1];
    if (a.State < VyrQelF2DOuterFree && b.State < VyrQelF2DOuterFree)
      continue;
    const double length = (Vector(OuterCoordinates[i1]) - Vector(OuterCoordinates[i])).Norm();
    VyrQelF2DFrontEdge* edge = loop->FirstEdge;
    // The edges of a loop are linked in a ring, so the edge count ends the walk and not a null
    // pointer.
    for (int e = 0; e < loop->EdgeCount && edge; ++e, edge = edge->Next)
    {
      // Earlier edges may have rejected both ends; the remaining edges could not change anything
      // more.
      if (a.State < VyrQelF2DOuterFree && b.State < VyrQelF2DOuterFree)
        break;
      VyrQelF2DFrontNode* start = edge->Start;
      VyrQelF2DFrontNode* end = edge->End;
      // Edges at flagged contour nodes and edges that start or end on a boundary node of this
      // segment touch it by construction. Counting them would reject properly attached points.
      if (!start || !end || !start->Point || !end->Point || start->Flags == 1 || end->Flags == 1 ||
          start == a.BoundaryNode || end == a.BoundaryNode || start == b.BoundaryNode || end == b.BoundaryNode)
        continue;
      const double* s0 = start->Point->GetCoordinates();
      const double* s1 = end->Point->GetCoordinates();
      double along = 0.0;
      if (Confusion(OuterCoordinates[i], OuterCoordinates[i1], s0, s1, tolerance, along) >= tolerance * tolerance)
        continue;
      // The start value -1 passes the near test below, so a contact in the middle rejects both
      // ends. With length 10 and margin 0.1, along 5 keeps -1 and rejects a and b. Along 0.05
      // measures point a instead: a is rejected anyway, b just when a lies within the tolerance of
      // the edge.
      double squared = -1.0;
      if (along < margin || along > length - margin)
      {
        const double* end3 = along < margin ? OuterCoordinates[i] : OuterCoordinates[i1];
        double t = 0.0;
        double u = 0.0;
        double foot[3];
        VyrQelMath::ProjectPointOnSegment(s0, s1, end3, 0.0, t, u, foot, squared);
      }
      const bool near = squared < tolerance * tolerance;
      if (near || along < margin)
        reject(a);
      if (near || along > length - margin)
        reject(b);
    }
  }
  return 0;
}

// A spoke is the line from a contour node to its outer point. If it comes too close to the front,
// the outer point is given up and the contour node stays.
int VyrQelF2DHole::MarkSpokesCrossingFront(VyrQelF2DFrontComp* loop, double tolerance)
{
  if (!loop)
    return 1;
  int count = 0;
  int* pairs = nullptr;
  GetContourOuterPairs(ContourCount, count, pairs);
  for (int p = 0; pairs && p < count; ++p)
  {
    // The table holds contour and outer index alternately, so pair 3 stands at entries 6 and 7.
    const int c = pairs[2 * p];
    const int o = pairs[2 * p + 1];
    if (c < 0 || c >= ContourCount || o < 0 || o >= OuterCount || !ContourNodes[c])
      continue;
    VyrQelF2DOuterRecord& record = OuterRecords[o];
    VyrQelF2DFrontEdge* edge = loop->FirstEdge;
    for (int e = 0; e < loop->EdgeCount && edge; ++e, edge = edge->Next)
    {
      VyrQelF2DFrontNode* start = edge->Start;
      VyrQelF2DFrontNode* end = edge->End;
      if (!start || !end || !start->Point || !end->Point || start->Flags == 1 || end->Flags == 1 ||
          start == record.BoundaryNode || end == record.BoundaryNode)
        continue;
      double along = 0.0;
      if (Confusion(ContourCoordinates[c], OuterCoordinates[o], start->Point->GetCoordinates(),
                    end->Point->GetCoordinates(), tolerance, along) < tolerance * tolerance &&
          record.State == VyrQelF2DOuterFree && !record.BoundaryNode)
        record.State = VyrQelF2DOuterNearFront;
    }
  }
  delete[] pairs;
  return 0;
}

// Rejects free points whose two neighbours on the polygon are both not free. With points 2 and 4
// rejected, point 3 goes too. One round is enough: the neighbours of an isolated point are no
// longer free, so marking it cannot isolate another one. It belongs after the other tests, whose
// states it reads.
int VyrQelF2DHole::MarkIsolatedPoints()
{
  std::vector<int> isolated;
  for (int i = 0; i < OuterCount; ++i)
  {
    const VyrQelF2DOuterRecord& record = OuterRecords[i];
    if (record.State != VyrQelF2DOuterFree || record.BoundaryNode)
      continue;
    if (OuterRecords[(i + OuterCount - 1) % OuterCount].State != VyrQelF2DOuterFree &&
        OuterRecords[(i + 1) % OuterCount].State != VyrQelF2DOuterFree)
      isolated.push_back(i);
  }
  for (int i : isolated)
    OuterRecords[i].State = VyrQelF2DOuterIsolated;
  return 0;
}

// Joins two outer points into one ring, which may run through several washers. Bad arguments
// answer 1; a point with a boundary node is left unlinked with answer 0, since its position is
// already fixed.
int VyrQelF2DHole::LinkOuterPoints(int index, VyrQelF2DHole* other, int otherIndex)
{
  if (!other || index < 0 || index >= OuterCount || otherIndex < 0 || otherIndex >= other->OuterCount)
    return 1;
  VyrQelF2DOuterRecord& i = OuterRecords[index];
  VyrQelF2DOuterRecord& j = other->OuterRecords[otherIndex];
  if (i.BoundaryNode || j.BoundaryNode)
    return 0;
  const bool iLinked = i.LinkWasher != nullptr;
  const bool jLinked = j.LinkWasher != nullptr;
  // The smallest ring: the two points refer to each other.
  if (!iLinked && !jLinked)
  {
    i.LinkWasher = other;
    i.LinkIndex = otherIndex;
    j.LinkWasher = this;
    j.LinkIndex = index;
    return 0;
  }
  // Inserts i behind j. A ring j, k becomes j, i, k, so i must take over j's link before j is
  // pointed at i.
  if (!iLinked)
  {
    i.LinkWasher = j.LinkWasher;
    i.LinkIndex = j.LinkIndex;
    j.LinkWasher = this;
    j.LinkIndex = index;
    return 0;
  }
  // The same insertion with the roles exchanged: j goes in behind i.
  if (!jLinked)
  {
    j.LinkWasher = i.LinkWasher;
    j.LinkIndex = i.LinkIndex;
    i.LinkWasher = other;
    i.LinkIndex = otherIndex;
    return 0;
  }

  // Both in chains: nothing when they are in one already, else the chains are spliced.
  VyrQelF2DHole* washer = i.LinkWasher;
  int at = i.LinkIndex;
  VyrQelF2DOuterRecord* iPredecessor = &i;
  // Besides looking for j in the ring of i, the walk leaves iPredecessor on the member that points
  // back to i.
  for (int step = 0; step < kChainSteps && washer && at >= 0; ++step)
  {
    if (washer == other && at == otherIndex)
      return 0;
    if (washer == this && at == index)
      break;
    iPredecessor = &washer->OuterRecords[at];
    const VyrQelF2DOuterRecord& next = washer->OuterRecords[at];
    washer = next.LinkWasher;
    at = next.LinkIndex;
  }
  // The second walk finds the member that points back to j, where the ring of j is opened.
  VyrQelF2DOuterRecord* jPredecessor = &j;
  washer = j.LinkWasher;
  at = j.LinkIndex;
  for (int step = 0; step < kChainSteps && washer && at >= 0; ++step)
  {
    if (washer == other && at == otherIndex)
      break;
    jPredecessor = &washer->OuterRecords[at];
    const VyrQelF2DOuterRecord& next = washer->OuterRecords[at];
    washer = next.LinkWasher;
    at = next.LinkIndex;
  }
  // The old successor of i is kept before its link is overwritten. Rings i, a and j, b become the
  // single ring i, j, b, a.
  VyrQelF2DHole* iSuccessorWasher = i.LinkWasher;
  const int iSuccessorIndex = i.LinkIndex;
  const int iState = i.State;
  i.LinkWasher = other;
  i.LinkIndex = otherIndex;
  i.State = iPredecessor->State;
  jPredecessor->LinkWasher = iSuccessorWasher;
  jPredecessor->LinkIndex = iSuccessorIndex;
  jPredecessor->State = iState;
  return 0;
}

// Brings the members of a chain to one common position. Linking alone leaves their coordinates
// apart, so this has to run before CreateOuterNodes, which builds the shared node from the
// coordinates of the member it reaches first.
int VyrQelF2DHole::MergeLinkedOuterPoints(VyrQel2DPointOnSupport* position)
{
  if (!position)
    return 1;
  for (int i = 0; i < OuterCount; ++i)
  {
    VyrQelF2DOuterRecord& record = OuterRecords[i];
    if (record.BoundaryNode && record.BoundaryNode->Point)
    {
      std::copy(record.BoundaryNode->Point->GetCoordinates(), record.BoundaryNode->Point->GetCoordinates() + 3,
                OuterCoordinates[i]);
      Locate(position, OuterCoordinates[i]);
      continue;
    }
    if (!record.LinkWasher)
      continue;
    // The pointers lead into the tables of the washers concerned, so the loop at the end moves the
    // points of other washers too. When such a washer merges later, it averages points that
    // already agree: 0 and 2 become 1 and 1, whose mean is again 1.
    std::vector<double*> members{OuterCoordinates[i]};
    VyrMathVector sum = Vector(OuterCoordinates[i]);
    VyrQelF2DHole* washer = record.LinkWasher;
    int at = record.LinkIndex;
    // The point itself is the first of the walk's steps.
    for (int step = 1; step < kChainSteps && washer && at >= 0 && !(washer == this && at == i); ++step)
    {
      members.push_back(washer->OuterCoordinates[at]);
      sum = sum + Vector(washer->OuterCoordinates[at]);
      const VyrQelF2DOuterRecord& next = washer->OuterRecords[at];
      washer = next.LinkWasher;
      at = next.LinkIndex;
    }
    double mean[3];
    (sum * (1.0 / static_cast<double>(members.size()))).GetCoord(mean);
    // The mean of points on a curved support need not lie on it, so it is located before it is
    // handed out.
    Locate(position, mean);
    for (double* member : members)
      std::copy(mean, mean + 3, member);
  }
  return 0;
}

// Turns the remaining outer points into front nodes. A boundary node is reused, a free point
// without a node gets a new one, and a rejected point loses any node a chain partner had entered.
// The states and positions must be final by now.
int VyrQelF2DHole::CreateOuterNodes(VyrQelF2DFront* front, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid,
                                    VyrQel2DPointOnSupport* position, double size, VyrQelHashPTab& shared,
                                    VyrQelHashPTab& created)
{
  if (!front || !mesh || !grid || !position)
    return 1;
  for (int i = 0; i < OuterCount; ++i)
  {
    VyrQelF2DOuterRecord& record = OuterRecords[i];
    if (record.BoundaryNode)
    {
      OuterNodes[i] = record.BoundaryNode;
      shared.Insert(record.BoundaryNode);
      // The value 2 is not removed by UnflagContourNodes.
      record.BoundaryNode->Flags = 2;
    }
    else if (record.State == VyrQelF2DOuterFree && !OuterNodes[i])
    {
      // An empty entry is required to get here, so a chain whose node was made through another
      // member does not get a second one.
      Locate(position, OuterCoordinates[i]);
      auto* point = new VyrQelF2DPoint(nullptr, position, size, nullptr);
      mesh->AppendPoint(point);
      auto* node = new VyrQelF2DFrontNode(point);
      front->AddNode(node);
      grid->InsertNode(node);
      OuterNodes[i] = node;
    }
    else if (record.State < VyrQelF2DOuterFree)
      OuterNodes[i] = nullptr;

    VyrQelF2DFrontNode* node = OuterNodes[i];
    if (!node)
      continue;
    // Every member of the chain stands on the same node.
    int members = 0;
    VyrQelF2DHole* washer = record.LinkWasher;
    int at = record.LinkIndex;
    for (int step = 0; step < kChainSteps && washer && at >= 0 && !(washer == this && at == i); ++step)
    {
      // Writes into the other washers' tables, so their own calls find the node and do not create
      // another.
      washer->OuterNodes[at] = node;
      ++members;
      const VyrQelF2DOuterRecord& next = washer->OuterRecords[at];
      washer = next.LinkWasher;
      at = next.LinkIndex;
    }
    // A node whose Valence is no longer 0, such as a boundary node already in use, is not reported
    // as created.
    if (node->Valence == 0)
      created.Insert(node);
    if (members > 0)
    {
      shared.Insert(node);
      node->Flags = 2;
    }
  }
  return 0;
}

// Draws the outer indices coloured by state, the contour points, and the washer's index at the
// mean of the contour. Without a viewer nothing happens.
void VyrQelF2DHole::Show(int washerIndex, VyrQelStVisu* visu) const
{
  if (!visu)
    return;
  auto colourOf = [](int state) {
    switch (state)
    {
    case VyrQelF2DOuterFree:
      return 248;
    case VyrQelF2DOuterInsideHole:
      return 247;
    case VyrQelF2DOuterCrossing:
      return 242;
    case VyrQelF2DOuterNearFront:
      return 246;
    case VyrQelF2DOuterIsolated:
      return 243;
    default:
      return 245;
    }
  };
  for (int i = 0; i < OuterCount; ++i)
  {
    const VyrQelF2DFrontNode* boundary = OuterRecords[i].BoundaryNode;
    const double* xyz = boundary && boundary->Point ? boundary->Point->GetCoordinates() : OuterCoordinates[i];
    visu->ShowText(xyz, VyrUnicodeString(std::to_string(i)), colourOf(OuterRecords[i].State));
  }
  VyrMathVector centre(0.0, 0.0, 0.0);
  for (int i = 0; i < ContourCount; ++i)
  {
    visu->ShowPoint(ContourCoordinates[i], ContourNodes[i] ? 248 : 245);
    centre = centre + Vector(ContourCoordinates[i]);
  }
  // An empty contour has no mean; the test avoids the division by zero.
  if (ContourCount > 0)
  {
    double mean[3];
    (centre * (1.0 / ContourCount)).GetCoord(mean);
    visu->ShowText(mean, VyrUnicodeString(std::to_string(washerIndex)), 243);
  }
}

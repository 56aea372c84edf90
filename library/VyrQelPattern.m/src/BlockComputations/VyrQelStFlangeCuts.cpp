// The cuts that a flange gets after the generic split lines, each proposed block by block and made
// for the whole studio at once: the fan cut of a block whose free side bends between two edges, and
// the width cut where the width crosses a limit of the flange rules.
#include "VyrQelStFlangeComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurveShape.h"
#include "VyrRawColldouble.h"

#include <memory>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr int kConnectionCapacity = 10;
constexpr double kPositionTolerance = 0.001;  // of the support's scale
constexpr double kEndClearance = 0.75;        // of h: a fan end this near an end of its edge is refused
constexpr double kTangentWindow = 0.001;
constexpr int kFanStart = 17;  // split types of the fan lines
constexpr int kFanEnd = 18;
constexpr int kStraightSegment = 0;

using PerBlock = HRESULT (VyrQelStFlangeComputation::*)(VyrIQelStPartition*, VyrQelArrayOfPtr&, VyrQelArrayOfPtr&);

// Every block's lines, a vertex at each of their ends, and the connections between the vertices.
HRESULT CreateBlockLines(VyrQelStFlangeComputation& flange, PerBlock compute, VyrIQelStudio* studio,
                         VyrRawCollint& types, VyrQelMapPtrToPtr& connections)
{
  // Emptied before any check, so a failure leaves nothing of an earlier round behind.
  connections.Reset();
  types.RemoveAll();
  if (!studio)
    return E_INVALIDARG;
  // Taken once before anything is cut: the lines of all blocks are proposed first and made
  // together later, so no block changes while its neighbours are measured.
  VyrQelStListOfPartitions blocks(10);
  studio->GetAllPartitions(blocks);
  if (blocks.FilterDimension(2) <= 0)
    return VYR_FAIL("the studio has no face");

  // A[i] and B[i] are the two ends of line i, counted from 1. The third array holds both kinds,
  // for making the vertices and for deleting the records.
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  VyrQelArrayOfPtr all;
  for (VyrIQelStPartition* block : blocks)
  {
    if (!block || block->GetDimension() != 2)
      continue;
    // Each block gets fresh arrays, because ComputeFanSplitPoints empties those it is given and
    // would drop the points of earlier blocks. A block has to return as many starts as ends, or
    // the pairs of the blocks after it would shift.
    VyrQelArrayOfPtr blockA;
    VyrQelArrayOfPtr blockB;
    // A block that cannot be cut is left as it is.
    (flange.*compute)(block, blockA, blockB);
    A.Append(blockA);
    all.Append(blockA);
    B.Append(blockB);
    all.Append(blockB);
  }

  VyrQelMapPtrToPtr vertices(64, 100);
  // The map leads from a split point record to the vertex made for it, which is how the pairs of
  // points become pairs of vertices below.
  const HRESULT created = flange.CreatePartitionsFromSplitPoints(studio, all, vertices);
  if (SUCCEEDED(created))
    for (int i = 1; i <= std::min(A.Size(), B.Size()); ++i)
    {
      // A line is connected only if both its ends got a vertex; otherwise it is dropped whole and
      // adds no type.
      void* vertexA = nullptr;
      void* vertexB = nullptr;
      if (!A[i] || !B[i] || vertices.Lookup(A[i], vertexA) < 0 || vertices.Lookup(B[i], vertexB) < 0 ||
          !vertexA || !vertexB)
        continue;
      void* list = nullptr;
      // Lines from the same vertex share one list. The two lines of a fan give one key with two
      // end vertices, and types receives 17 twice, once for each connection.
      if (connections.Lookup(vertexA, list) < 0 || !list)
      {
        list = new VyrQelStListOfPartitions(kConnectionCapacity);
        connections.Add(vertexA, list);
      }
      static_cast<VyrQelStListOfPartitions*>(list)->Add(static_cast<VyrIQelStPartition*>(vertexB));
      types.Append(static_cast<VyrQelStSplitPoint*>(A[i])->SplitType);
    }

  // A fan's start is entered twice and deleted once.
  VyrQelArrayOfPtr distinct(all.Size(), 1);
  // One fan puts four entries into the array but only three records. The clean-up also runs when
  // the vertices could not be made, since the records belong to this function once the block
  // method has returned them.
  for (int i = 1; i <= all.Size(); ++i)
    if (all[i] && !distinct.Contains(all[i]))
      distinct.Append(all[i]);
  for (int i = 1; i <= distinct.Size(); ++i)
    delete static_cast<VyrQelStSplitPoint*>(distinct[i]);
  return created;
}
}  // namespace

HRESULT VyrQelStFlangeComputation::CreateFanSplitLines(VyrIQelStudio* studio, VyrRawCollint& types,
                                                       VyrQelMapPtrToPtr& connections)
{
  return CreateBlockLines(*this, &VyrQelStFlangeComputation::ComputeFanSplitPoints, studio, types, connections);
}

HRESULT VyrQelStFlangeComputation::CreateWidthSplitLines(VyrIQelStudio* studio, VyrRawCollint& types,
                                                         VyrQelMapPtrToPtr& connections)
{
  return CreateBlockLines(*this, &VyrQelStFlangeComputation::ComputeWidthSplitPoints, studio, types, connections);
}

// Proposes two lines from one point in the middle of the shared side, one to each of the two free
// edges. A block that does not qualify returns S_OK with both arrays empty. The points are entered
// only when all three exist, and the caller then owns them.
HRESULT VyrQelStFlangeComputation::ComputeFanSplitPoints(VyrIQelStPartition* block, VyrQelArrayOfPtr& A,
                                                         VyrQelArrayOfPtr& B)
{
  A.RemoveAll();
  B.RemoveAll();
  if (!block || block->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = block->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the block has no studio or no geometric support");
  const double tol = Curves::Scale(support) * kPositionTolerance;
  const double h = MeshSize;

  // The shapes that GetCurveShape returns further down are prepared here, for this block and mesh
  // size.
  ComputeCurveShapes(block, h);

  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint sideOrientations[2];
  bool found = false;
  VYR_TRY(FindBlockSides(block, &found, sides, sideOrientations));
  if (!found)
    return S_OK;

  VyrQelStListOfPartitions& shared = sides[0];
  VyrQelStListOfPartitions& free = sides[1];
  if (!Curves::Curve(shared[0]) || !Curves::Curve(shared[shared.GetNumberOf() - 1]))
    return VYR_FAIL("an end edge of the shared side has no curve");
  // The bend is the vertex between exactly two free edges, and the arrays below have room for two
  // ends.
  if (free.GetNumberOf() != 2)
    return S_OK;

  // P halfway along the shared side, on the edge that holds that point.
  double sharedLength = 0.0;
  // For shared edges of length 4 and 6 the target lies 5 from the start of the chain, so on the
  // second edge, 1 past the common vertex.
  VYR_TRY(ComputeChainLength(shared, sharedLength));
  int middleIndex = -1;
  double a = -1.0;
  VYR_TRY(LocateOnChain(sharedLength / 2.0, 1, shared, sideOrientations[0], middleIndex, a));
  VyrIQelStPartition* middleEdge = shared[middleIndex];
  // This may move the abscissa, so P is evaluated afterwards; the point and the abscissa stored in
  // the start record then agree.
  AdjustSplitAbscissa(middleEdge, a, block, support, nullptr, nullptr, 1);
  const VyrMathPoint P = Curves::PointAt(Curves::Curve(middleEdge), a);

  int position = -1;
  int loopIndex = -1;
  VyrQelStListOfPartitions loop(10);
  VyrRawCollint loopOrientations;
  // The rays are cast against the block's whole loop and not just the free edge, so an edge
  // standing in the way shows up as the hit.
  const HRESULT located = GetLoopOfCurve(middleEdge, block, position, loopIndex, &loop, &loopOrientations);
  if (FAILED(located))
    return S_OK;

  VyrMathPoint Q[2];
  double hitAbscissa[2] = {-1.0, -1.0};
  int hitPosition[2] = {-1, -1};
  bool hit[2] = {false, false};
  for (int j = 0; j < 2; ++j)
  {
    VyrIQelStPartition* edge = free[j];
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve)
      return VYR_FAIL("a free edge has no curve");
    VyrQelTessCurveShape* shape = GetCurveShape(edge);
    // Skipping an edge leaves its hit flag false, and the test after the loop then gives up the
    // fan: one line alone is not proposed.
    if (!shape || edge->GetDimension() != 1)
      continue;
    VyrRawColldouble breakpoints;
    VyrRawCollint segmentTypes;
    shape->GetAbscissas(breakpoints);
    shape->GetShapeType(segmentTypes);
    // Segment i runs from breakpoint i to breakpoint i + 1, which is why the loop stops one short
    // of the last breakpoint. The arrays count from 1, so 0 can stand for no straight segment.
    int straight = 0;
    for (int i = 1; i < breakpoints.Size() && i <= segmentTypes.Size() && !straight; ++i)
      if (segmentTypes[i] == kStraightSegment)
        straight = i;
    if (!straight)
      continue;
    const double t = (breakpoints[straight] + breakpoints[straight + 1]) / 2.0;
    const VyrMathPoint X = Curves::PointAt(curve, t);
    const VyrMathVector N = Curves::NormalAt(support, X);
    VyrMathVector T;
    curve->GetTangent(t, T.Data(), kTangentWindow, 0);
    // The cross product of tangent and surface normal is square to the straight segment and
    // tangent to the surface, so the line from P meets the free edge at about a right angle.
    const VyrMathVector direction = T ^ N;

    int index = -1;
    double at = -1.0;
    double distance = -1.0;
    CastRay(loop, P.Data(), N.Data(), direction.Data(), tol, index, at, distance, 0);
    if (index < 0)
      continue;
    // The ray has to meet the free edge itself, at least 0.75 h from both ends: with h 4 and an
    // edge of length 10, abscissas from 3 to 7 pass. A single bad hit gives up both lines.
    if (loop[index] != edge || at < kEndClearance * h || at > Curves::Length(curve) - kEndClearance * h)
      return S_OK;
    Q[j] = Curves::PointAt(curve, at);
    hitAbscissa[j] = at;
    hitPosition[j] = index;
    hit[j] = true;
  }
  if (!hit[0] || !hit[1])
    return S_OK;

  auto* start = new (std::nothrow) VyrQelStSplitPoint;
  if (!start)
    return E_OUTOFMEMORY;
  start->Abscissa = a;
  P.GetCoord(start->Point);
  start->LoopPosition = position;
  start->LoopIndex = 0;
  start->Partition = middleEdge;
  start->SplitType = kFanStart;
  // The ends stay in smart pointers until both exist. The start is a plain pointer, because it
  // will be entered twice, so it has to be deleted by hand if an end cannot be allocated.
  std::unique_ptr<VyrQelStSplitPoint> ends[2];
  for (int j = 0; j < 2; ++j)
  {
    ends[j].reset(new (std::nothrow) VyrQelStSplitPoint);
    if (!ends[j])
    {
      delete start;
      return E_OUTOFMEMORY;
    }
    ends[j]->Abscissa = hitAbscissa[j];
    Q[j].GetCoord(ends[j]->Point);
    ends[j]->LoopPosition = hitPosition[j];
    ends[j]->LoopIndex = 0;
    ends[j]->Partition = free[j];
    ends[j]->SplitType = kFanEnd;
  }
  // Entered twice so that both ends have a partner at the same index; the two lines then leave
  // from the same vertex.
  A.Append(start);
  A.Append(start);
  for (auto& end : ends)
    B.Append(end.release());
  return located;
}

// The far end of a split line that starts at a split point A: the nearest point of the candidate
// edges that can be reached across the face and that the line leaves at workable angles, or the
// crossing of a ray cast from A toward the medial skeleton. Both measure the angles of the line at
// each end on that end's own loop, so that a face with holes reads no element of the wrong loop.
#include "VyrQelMedialSkeleton.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStSplitLineParts.h"

#include <cmath>
#include <limits>

namespace
{
using Curves = VyrQelStLoopCurves;
using Parts = VyrQelStSplitLineParts;
using Computation = VyrQelStMultiBlockComputation;

constexpr double kMinLeaveAngle = 60.0;  // degrees between the line and the boundary at each end
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// A split-line end with its loop.
struct LoopEnd
{
  VyrQelStListOfPartitions loop{10};
  VyrRawCollint orientations;
  int position = -1;
  int loopIndex = -1;
};

HRESULT FindLoop(VyrIQelStPartition* edge, VyrIQelStPartition* face, LoopEnd& end)
{
  return Computation::GetLoopOfCurve(edge, face, end.position, end.loopIndex, &end.loop, &end.orientations);
}

// The exported edge bounds more than one face (flag 1) or exactly one (flag 2).
bool PassesFilter(VyrIQelStPartition* edge, int filter)
{
  if (filter == Computation::AnyEdge)
    return true;
  auto* exported = static_cast<VyrIQelStPartition*>(edge->GetExported());
  if (!exported || exported->GetDimension() != 1)
    return false;
  const unsigned int sons = exported->GetNumberOfSons();
  if ((filter & Computation::OnSharedEdge) && !(sons > 1))
    return false;
  if ((filter & Computation::OnFreeEdge) && sons != 1)
    return false;
  return true;
}

// A meshed edge takes its nearest node; on another, a point within the minimum size of an end goes
// onto that end.
HRESULT PlaceOnEdge(VyrIQelStPartition* edge, double length, double minSize, double& abscissa,
                    VyrQelStNode*& node)
{
  node = nullptr;
  if (Curves::IsMeshed(edge))
    return Computation::SnapToNearestNode(edge, abscissa, node);
  if (abscissa < minSize || abscissa > length - minSize)
    abscissa = abscissa < length - abscissa ? 0.0 : length;
  return S_OK;
}

// A path on the support joins the two points.
bool Reachable(VyrQelTessSupport* support, const VyrMathPoint& from, const VyrMathPoint& to)
{
  VyrQel2DPointOnSupport start(support, from.Data());
  VyrQel2DPointOnSupport end(support, to.Data());
  start.LocateOnSupport(nullptr, 0);
  end.LocateOnSupport(nullptr, 0);
  VyrQelTessCurve* path = start.ComputePath(&end, nullptr);
  if (!path)
    return false;
  path->Release();
  return true;
}

// The line from A to (edge, abscissa) leaves the boundary at both ends at the workable angle or more.
bool LeavesSquarely(VyrQelStSplitPoint* A, LoopEnd& atA, VyrIQelStPartition* edge, double abscissa,
                    VyrIQelStPartition* face, VyrQelTessSupport* support, double walk)
{
  LoopEnd atFar;
  if (FAILED(FindLoop(edge, face, atFar)))
    return false;
  double angles[4] = {-1.0, -1.0, -1.0, -1.0};
  if (FAILED(Curves::SplitAngles(atFar.loop, atFar.orientations, support, atFar.position, abscissa,
                                 A->Partition, A->Abscissa, walk, angles[0], angles[1])))
    return false;
  if (FAILED(Curves::SplitAngles(atA.loop, atA.orientations, support, atA.position, A->Abscissa, edge,
                                 abscissa, walk, angles[2], angles[3])))
    return false;
  for (const double angle : angles)
    if (angle < 0.0 || angle < kMinLeaveAngle)
      return false;
  return true;
}

int OppositeType(int type, bool withBeadBorder)
{
  switch (type)
  {
  case VyrQelStSplitPoint::Concave:
    return VyrQelStSplitPoint::OppositeOfConcave;
  case VyrQelStSplitPoint::CornerLine:
    return VyrQelStSplitPoint::OppositeOfCornerLine;
  case VyrQelStSplitPoint::Type6:
    return VyrQelStSplitPoint::OppositeOfType6;
  case VyrQelStSplitPoint::BeadBorder:
    return withBeadBorder ? VyrQelStSplitPoint::OppositeOfBeadBorder : VyrQelStSplitPoint::None;
  default:
    return VyrQelStSplitPoint::None;
  }
}

HRESULT CheckStart(VyrQelStSplitPoint* A, VyrIQelStPartition* face, VyrQelTessSupport* support)
{
  if (!A || !A->Partition || A->Partition->GetDimension() != 1 || !face || !support)
    return E_INVALIDARG;
  return S_OK;
}

// The best far end found so far.
struct Best
{
  VyrIQelStPartition* edge = nullptr;
  double abscissa = 0.0;
  VyrQelStNode* node = nullptr;
  double distance = std::numeric_limits<double>::max();
};
}  // namespace

HRESULT VyrQelStMultiBlockComputation::ComputeClosestOppositeSplitPoint(VyrQelStSplitPoint* A,
                                                                        VyrQelStListOfPartitions& candidates,
                                                                        VyrIQelStPartition* face,
                                                                        VyrQelTessSupport* support,
                                                                        int filter, VyrQelStSplitPoint*& B)
{
  B = nullptr;
  VYR_TRY(CheckStart(A, face, support));
  if (candidates.GetNumberOf() == 0)
    return E_UNEXPECTED;
  const double h = MeshSize;
  const double tol = Parts::Tolerance(support);
  const VyrMathPoint start(A->Point);
  LoopEnd atA;
  VYR_TRY(FindLoop(A->Partition, face, atA));

  Best best;
  for (int k = 0; k < candidates.GetNumberOf(); ++k)
  {
    VyrIQelStPartition* edge = candidates[k];
    if (!edge || !PassesFilter(edge, filter))
      continue;
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve)
      continue;
    const double length = Curves::Length(curve);
    if (length < kEpsilon)
      continue;
    double foot[3] = {};
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(start.Data(), foot, abscissa, distance);
    VyrMathVector toward = VyrMathPoint(foot) - start;
    if (distance < tol || FAILED(VyrQelMath::Normalize(toward)))
      continue;
    VyrQelStNode* node = nullptr;
    if (FAILED(PlaceOnEdge(edge, length, MinMeshSize, abscissa, node)))
      continue;
    if (!(distance < best.distance))
      continue;
    if (!Reachable(support, start, Curves::PointAt(curve, abscissa)))
      continue;
    if (!LeavesSquarely(A, atA, edge, abscissa, face, support, h / 2.0))
      continue;
    best = Best{edge, abscissa, node, distance};
  }
  if (!best.edge)
    return S_OK;

  // The end rule only; the line keeps its far end when the rule cannot be applied.
  AdjustSplitAbscissa(best.edge, best.abscissa, face, support, best.node, A->Point, 0);
  if (!Curves::Curve(best.edge))
    return VYR_FAIL("the opposite edge has lost its curve");
  B = Parts::NewRecord(best.edge, best.abscissa, best.node,
                       OppositeType(A->SplitType, /*withBeadBorder=*/false));
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::ComputeOppositeSplitPoint(VyrQelStSplitPoint* A,
                                                                 VyrQelStListOfPartitions& candidates,
                                                                 VyrIQelStPartition* face,
                                                                 VyrQelTessSupport* support, int filter,
                                                                 VyrQelStSplitPoint*& B)
{
  B = nullptr;
  VYR_TRY(CheckStart(A, face, support));
  if (!Skeleton)
    return E_UNEXPECTED;
  if (!Curves::Curve(A->Partition))
    return VYR_FAIL("the split point's edge has no curve");
  const double h = MeshSize;
  const double tol = Parts::Tolerance(support);
  const VyrMathPoint start(A->Point);
  const VyrMathVector normal = Curves::NormalAt(support, start);
  LoopEnd atA;
  VYR_TRY(FindLoop(A->Partition, face, atA));
  const int nbEdges = Skeleton->GetNumberOfEdges();
  if (nbEdges == 0)
    return VYR_FAIL("the medial skeleton has no edge");

  Best best;
  for (int e = 0; e < nbEdges; ++e)
  {
    // The point of the medial edge nearest to A, strictly inside the edge.
    const double* coordinates = nullptr;
    const int count = Skeleton->GetEdgeCoordinates(e, coordinates);
    if (count <= 0 || count % 3 != 0 || !coordinates)
      continue;
    auto* medial = new VyrQelTessCurve(count / 3, coordinates, 1, nullptr);
    const double medialLength = Curves::Length(medial);
    double Q[3] = {};
    double t = 0.0;
    double gap = 0.0;
    if (medialLength >= kEpsilon)
      medial->ClosestPoint(start.Data(), Q, t, gap);
    medial->Release();
    if (medialLength < kEpsilon || t < tol * medialLength || t > (1.0 - tol) * medialLength)
      continue;

    // The first crossing of the ray from A toward that point.
    VyrMathVector direction = VyrMathPoint(Q) - start;
    if (FAILED(VyrQelMath::Normalize(direction)))
      continue;
    int index = -1;
    double abscissa = -1.0;
    double distance = -1.0;
    CastRay(candidates, start.Data(), normal.Data(), direction.Data(), tol, index, abscissa, distance, 0);
    if (index < 0 || index >= candidates.GetNumberOf())
      continue;
    VyrIQelStPartition* edge = candidates[index];
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve || Curves::Length(curve) < kEpsilon || abscissa < 0.0)
      continue;
    if (filter != AnyEdge && (!edge->GetExported() || !PassesFilter(edge, filter)))
      continue;
    VyrQelStNode* node = nullptr;
    if (FAILED(PlaceOnEdge(edge, Curves::Length(curve), MinMeshSize, abscissa, node)))
      continue;
    if (!LeavesSquarely(A, atA, edge, abscissa, face, support, h / 2.0))
      continue;
    if (!(distance < best.distance) || !Reachable(support, start, Curves::PointAt(curve, abscissa)))
      continue;
    best = Best{edge, abscissa, node, distance};
  }
  if (!best.edge)
  {
    // Without a usable crossing the nearest reachable point serves; B stays null when there is none.
    ComputeClosestOppositeSplitPoint(A, candidates, face, support, filter, B);
    return S_OK;
  }

  auto* exported = static_cast<VyrIQelStPartition*>(best.edge->GetExported());
  if (!exported)
    return VYR_FAIL("the opposite edge has no exported edge");
  AdjustSplitAbscissa(best.edge, best.abscissa, face, support, best.node, A->Point,
                      exported->GetNumberOfSons() > 1 ? 1 : 0);
  B = Parts::NewRecord(best.edge, best.abscissa, best.node,
                       OppositeType(A->SplitType, /*withBeadBorder=*/true));
  return S_OK;
}

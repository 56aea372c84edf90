// The generic split lines of a face: vertices at the sharpest bends of its curved boundary parts,
// lines from its concave points and from the borders of neighbouring beads to their opposite ends,
// the lines that the medial skeleton and the curved-to-straight transitions give, and the filters
// that drop crossing, unreachable and unpaired lines. A failing step gives fewer lines; only a bad
// face stops the computation.
#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStSplitLineParts.h"
#include "VyrTyped.h"

#include <cmath>
#include <limits>

namespace
{
using Curves = VyrQelStLoopCurves;
using Parts = VyrQelStSplitLineParts;
using Computation = VyrQelStMultiBlockComputation;

constexpr int kListGrowth = 10;
constexpr double kParallel = 0.999;  // |cos| of a far end running along a straight side
constexpr double kTangentWindow = 0.001;
constexpr double kRayMinDistance = 0.01;  // of the perpendicular cast from a bead border
constexpr double kCandidateStep = 0.1;    // of h, between the walked candidates of that cast
constexpr int kCandidateSteps = 10;
constexpr double kNoDifference = 360.0;

// The filter of the opposite search from the kind of edge the point lies on: a point on a free edge
// looks for a shared one and a point on a shared edge for a free one.
int OppositeFilter(VyrIQelStPartition* exported)
{
  if (exported->GetDimension() != 1)
    return Computation::AnyEdge;
  const unsigned int sons = exported->GetNumberOfSons();
  if (sons > 1)
    return Computation::OnFreeEdge;
  if (sons == 1)
    return Computation::OnSharedEdge;
  return Computation::AnyEdge;
}

// The unit tangent of an edge's curve at an abscissa.
bool TangentAt(const VyrQelTessCurve* curve, double abscissa, VyrMathVector& tangent)
{
  return SUCCEEDED(curve->GetTangent(abscissa, tangent.Data(), kTangentWindow, 0));
}

// The parallel check of a far end: an end on a straight stretch that runs parallel to a straight
// neighbour of the start is a side of the face, not across it.
bool RunsAlongASide(Computation& computation, const VyrQelStSplitPoint* P, const VyrQelStSplitPoint* Q,
                    double h)
{
  if (!Q || Q->SplitType == VyrQelStSplitPoint::OppositeOfCornerLine)
    return false;
  if (!P->Partition || !Q->Partition || P->Partition->GetDimension() != 1 ||
      Q->Partition->GetDimension() != 1)
    return false;
  Parts::Shape shapeP;
  Parts::Shape shapeQ;
  const VyrQelTessCurve* curveP = Curves::Curve(P->Partition);
  const VyrQelTessCurve* curveQ = Curves::Curve(Q->Partition);
  if (!curveP || !curveQ || !Parts::Read(computation.GetCurveShape(P->Partition), shapeP) ||
      !Parts::Read(computation.GetCurveShape(Q->Partition), shapeQ))
    return false;
  const int segmentQ = shapeQ.SegmentAt(Q->Abscissa);
  if (!(shapeQ.curvature == 0 || (segmentQ > 0 && shapeQ.kinds[segmentQ] == 0)))
    return false;
  VyrMathVector TQ;
  if (!TangentAt(curveQ, Q->Abscissa, TQ))
    return false;
  const int segmentP = shapeP.SegmentAt(P->Abscissa);
  if (segmentP == 0)
    return false;
  const int m = shapeP.NbBreakpoints();
  for (const int neighbour : {segmentP - 1, segmentP + 1})
  {
    if (neighbour < 1 || neighbour > m - 1 || shapeP.kinds[neighbour] != 0)
      continue;
    if (!(shapeP.t[neighbour + 1] - shapeP.t[neighbour] > h / 2.0))
      continue;
    VyrMathVector T;
    if (TangentAt(curveP, (shapeP.t[neighbour] + shapeP.t[neighbour + 1]) / 2.0, T) &&
        std::abs(T * TQ) > kParallel)
      return true;
  }
  return false;
}

// The perpendicular choice for a bead-border point: the far end where the line cast square to the
// boundary lands, moved along the boundary to where the line stands most evenly.
HRESULT ChoosePerpendicularEnd(Computation& self, VyrQelStSplitPoint* P, VyrQelStSplitPoint* Q,
                               VyrIQelStPartition* face, VyrQelTessSupport* support)
{
  if (!support || !Q || !P->Partition || !Q->Partition)
    return E_INVALIDARG;
  const double h = self.MeshSize;
  VyrQelStListOfPartitions loop(kListGrowth);
  VyrRawCollint orientations;
  int position = -1;
  int loopIndex = -1;
  VYR_TRY(self.GetLoopOfCurve(P->Partition, face, position, loopIndex, &loop, &orientations));
  const VyrQelTessCurve* curve = Curves::Curve(P->Partition);
  if (!curve)
    return VYR_FAIL("a bead-border point has no curve");

  // The ray square to the boundary, into the face.
  const VyrMathPoint start(P->Point);
  const VyrMathVector normal = Curves::NormalAt(support, start);
  VyrMathVector tangent;
  VYR_TRY(curve->GetTangent(P->Abscissa, tangent.Data(), kTangentWindow, 0));
  if (!Curves::Along(orientations, position))
    tangent = -tangent;
  const VyrMathVector direction = normal ^ tangent;
  int hit = -1;
  double hitAt = -1.0;
  double hitDistance = -1.0;
  self.CastRay(loop, start.Data(), normal.Data(), direction.Data(), kRayMinDistance, hit, hitAt, hitDistance,
               0);
  if (hit < 0)
    return VYR_FAIL("the perpendicular from a bead border meets no edge");

  // The walked positions around the hit; the one whose line is most evenly placed between its two
  // angles wins.
  struct Candidate
  {
    int position = -1;
    double abscissa = -1.0;
    VyrQelStNode* node = nullptr;
  };
  std::vector<Candidate> walked;
  Candidate atHit{hit, hitAt, nullptr};
  for (int k = 1; k <= kCandidateSteps; ++k)
  {
    Candidate back;
    Candidate ahead;
    VYR_TRY(self.WalkAlongLoop(loop, orientations, hit, atHit.abscissa, k * kCandidateStep * h, 1, atHit.node,
                               back.position, back.abscissa, back.node, ahead.position, ahead.abscissa,
                               ahead.node));
    walked.push_back(back);
    walked.push_back(ahead);
  }
  const Candidate* winner = nullptr;
  double smallest = kNoDifference;
  for (const Candidate& c : walked)
  {
    double angle1 = -1.0;
    double angle2 = -1.0;
    if (FAILED(Curves::SplitAngles(loop, orientations, support, c.position, c.abscissa, P->Partition,
                                   P->Abscissa, h / 2.0, angle1, angle2)))
      continue;
    const bool inside = angle1 >= 0.0 && angle2 >= 0.0 && angle1 >= self.MinAngleQD4Value &&
                        angle1 <= self.MaxAngleQD4Value && angle2 >= self.MinAngleQD4Value &&
                        angle2 <= self.MaxAngleQD4Value;
    if (inside && std::abs(angle1 - angle2) < smallest)
    {
      smallest = std::abs(angle1 - angle2);
      winner = &c;
    }
  }
  const Candidate chosen = winner ? *winner : atHit;
  VyrIQelStPartition* edge = loop[chosen.position];
  const VyrQelTessCurve* chosenCurve = Curves::Curve(edge);
  if (!chosenCurve)
    return S_OK;
  Q->Partition = edge;
  Q->Abscissa = chosen.abscissa;
  Q->Node = chosen.node;
  Curves::PointAt(chosenCurve, chosen.abscissa).GetCoord(Q->Point);
  return S_OK;
}

// support: that of the face's own studio.
HRESULT AddLineFrom(Computation& self, VyrQelStSplitPoint* P, VyrQelStListOfPartitions& bounding,
                    VyrIQelStPartition* face, VyrQelTessSupport* support, VyrQelArrayOfPtr& A,
                    VyrQelArrayOfPtr& B)
{
  auto* exported = P->Partition ? static_cast<VyrIQelStPartition*>(P->Partition->GetExported()) : nullptr;
  if (!exported || !support)
  {
    delete P;
    return VYR_FAIL("a split point has no exported edge");
  }
  const int filter = OppositeFilter(exported);

  VyrQelStSplitPoint* Q = nullptr;
  HRESULT found = S_OK;
  if (!self.Skeleton || self.Skeleton->GetNumberOfEdges() == 0)
    found = self.ComputeClosestOppositeSplitPoint(P, bounding, face, support, filter, Q);
  else
  {
    found = self.ComputeOppositeSplitPoint(P, bounding, face, support, filter, Q);
    if (SUCCEEDED(found) && Q && P->SplitType == VyrQelStSplitPoint::BeadBorder)
      found = ChoosePerpendicularEnd(self, P, Q, face, support);
  }
  // A far end without an edge is no end at all.
  if (Q && !Q->Partition)
  {
    delete Q;
    Q = nullptr;
  }
  // Whatever the search returned: a far end kept from a failed perpendicular gives way too.
  if (RunsAlongASide(self, P, Q, self.MeshSize))
  {
    VyrQelStSplitPoint* again = nullptr;
    found = self.ComputeClosestOppositeSplitPoint(P, bounding, face, support, filter, again);
    if (again)
    {
      delete Q;
      Q = again;
    }
  }

  const auto reject = [&](const char* why) {
    delete P;
    delete Q;
    return VYR_FAIL(why);
  };
  if (FAILED(found) || !Q)
    return reject("no opposite end for a split point");
  if (P->SplitType != VyrQelStSplitPoint::BeadBorder && FAILED(self.SquareSplitLine(P, Q, face, support)))
    return reject("a split line cannot be squared");
  if (P->SplitType == VyrQelStSplitPoint::CornerLine &&
      FAILED(self.OptimizeCornerSplitLine(P, Q, face, support)))
    return reject("a corner line cannot be placed");

  int neighbour[2] = {-1, -1};
  VyrIQelStPartition* corner[2] = {};
  double distance[2] = {};
  self.FindSplitLineNeighbours(P->Partition, Q->Partition, P->Abscissa, Q->Abscissa, face, support, A, B,
                               neighbour, corner, distance);
  const bool cornersAllowed = P->SplitType == VyrQelStSplitPoint::BeadBorder;
  if (neighbour[0] != 0 || neighbour[1] != 0 || (!cornersAllowed && (corner[0] || corner[1])))
    return reject("a split line is too near another line or a corner");
  A.Append(P);
  B.Append(Q);
  return S_OK;
}
}  // namespace

HRESULT VyrQelStMultiBlockComputation::ComputeSplitLinePoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A,
                                                              VyrQelArrayOfPtr& B)
{
  if (!face || face->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return VYR_FAIL("the face has no studio");

  VyrQelStListOfPartitions bounding(kListGrowth);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  for (unsigned int i = 0; fathers && i < nbFathers; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 1)
      bounding.Add(fathers[i]);

  ComputeCurveShapes(face, MeshSize);

  // The sharpest bends become vertices only.
  VyrQelArrayOfPtr candidates;
  ComputeCornerSplitPoints(face, studio->GetGeomSupport(), candidates);
  A.Append(candidates);
  while (B.Size() < A.Size())
    B.Append(nullptr);
  candidates.RemoveAll();

  ComputeConcaveSplitPoints(face, studio->GetGeomSupport(), candidates);
  ComputeBeadBorderSplitPoints(face, studio->GetGeomSupport(), candidates);
  for (VyrQelStSplitPoint* item : VyrTyped<VyrQelStSplitPoint>(candidates))
    if (auto* P = item)
      AddLineFrom(*this, P, bounding, face, studio->GetGeomSupport(), A, B);
  candidates.RemoveAll();

  ComputeSkeletonSplitLines(face, studio->GetGeomSupport(), 1, A, B);
  ComputeSkeletonSplitLines(face, studio->GetGeomSupport(), -1, A, B);
  ComputeTransitionSplitLines(face, studio->GetGeomSupport(), A, B);

  RemoveCrossingSplitLines(face, A, B);
  RemoveUnreachableSplitLines(face, A, B);
  RemoveUnpairedSplitPoints(face, A, B);
  return S_OK;
}

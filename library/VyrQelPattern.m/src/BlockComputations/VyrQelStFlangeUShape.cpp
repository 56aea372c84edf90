// A U-shaped flange: a tab with two right-angled corners between a nearly straight side and a side
// that turns by about half a turn. Its cap is cut off by one line parallel to the straight side below
// the apex of the U; the cap then takes the dart pattern and the rest a mapped mesh.
#include "VyrQelStFlangeComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathConstants.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr double kDegenerate = 2.220446049250313e-16;  // squared norm of a direction that is none
constexpr double kTurningTolerance = 1e-12;
constexpr double kPositionTolerance = 0.001;  // of the support's scale
// Angles from 50 to 130 degrees make a right corner and from 150 to 210 none. What falls outside
// both, such as 140 or 30, is another kind of corner, and one of these rules out the U.
constexpr double kMinRight = 50.0;            // degrees: a right-angled corner
constexpr double kMaxRight = 130.0;
constexpr double kMinFlat = 150.0;  // from here to kMaxFlat a vertex is no corner
constexpr double kMaxFlat = 210.0;
// The turning windows of the two sides do not overlap. A side that turns by 10 degrees is
// straight, one by 180 is bent, and one by 60 is neither.
constexpr double kMaxStraightTurn = 25.0;  // degrees of turning of the straight side
constexpr double kMinBentTurn = 90.0;
constexpr double kMaxBentTurn = 270.0;
constexpr double kApexStep = 0.2;        // of h: the section below the apex that measures the U
constexpr double kMaxApexWidth = 0.7;    // of the straight side's length
constexpr double kMaxChordRatio = 1.8;   // of the depth
constexpr double kCornerOffset = 1.0 / 3.0;  // of h along each side from a corner
constexpr double kMinLegRatio = 0.65;
constexpr double kMinApexAngle = 55.0;
constexpr double kMaxApexAngle = 125.0;
constexpr double kMinSectionAngle = 29.5;
constexpr double kMaxSectionAngle = 90.0;
constexpr double kMinStepRatio = 0.55;  // of h: the rows below the cap keep to this range
constexpr double kMaxStepRatio = 1.5;
constexpr int kMinCapRows = 2;
constexpr double kStepIncrease = 0.1;  // of h, added to the second row size
constexpr double kSnapReach = 0.2;     // of h, plus the minimum size: an end this near a vertex takes it
constexpr double kEndAngleShift = 13.0;  // degrees above the quadrangle window for the cap's end angles
constexpr double kCapClearance = 0.25;   // of h, plus the minimum size
constexpr int kShowColour = 242;
constexpr int kCapType = 3;
constexpr int kCapStart = 4;   // split types of the cap's line
constexpr int kCapEnd = 12;

double Degrees(double radians) { return radians * VyrRadianToDegree; }

// A direction too short to tell is none, even where it could still be scaled to unit length.
bool Unit(VyrMathVector& v)
{
  return v.SquareNorm() >= kDegenerate && SUCCEEDED(VyrQelMath::Normalize(v.Data()));
}

// A null face, a face without a studio and a studio without a support all give null, so callers
// need a single test.
VyrQelTessSupport* SupportOf(VyrIQelStPartition* face)
{
  VyrIQelStudio* studio = face ? face->GetStudio() : nullptr;
  return studio ? studio->GetGeomSupport() : nullptr;
}

// A display aid only: without a visualisation it does nothing, and no measurement depends on it.
void Show(VyrIQelStPartition* face, const VyrMathPoint& point)
{
  VyrIQelStudio* studio = face->GetStudio();
  if (VyrQelStVisu* visu = studio ? studio->GetVisu() : nullptr)
    visu->ShowPoint(point.Data(), kShowColour);
}

// The straight side followed by the bent one: the boundary the rays of the U are cast against.
VyrQelStListOfPartitions BothSides(const VyrQelStListOfPartitions& straight, const VyrQelStListOfPartitions& bent)
{
  // Extends a copy, so the flange's own list of the straight side keeps just its own edges.
  VyrQelStListOfPartitions sides(straight);
  sides.Add(bent);
  return sides;
}

// Where the ray first meets the sides; false when it meets nothing with a curve.
bool Hit(VyrQelStListOfPartitions& sides, const VyrMathPoint& origin, const VyrMathVector& normal,
         const VyrMathVector& direction, double tol, VyrMathPoint& point, double& distance)
{
  // The abscissa found by the ray belongs to the single edge that was hit, not to the curve of the
  // whole side. The function therefore hands out the point in space, and callers project it onto
  // the curve they measure on. The point is written only when the result is true.
  int index = -1;
  double at = -1.0;
  VyrQelStMultiBlockComputation::CastRay(sides, origin.Data(), normal.Data(), direction.Data(), tol, index, at,
                                         distance, 0);
  if (index < 0 || index >= sides.GetNumberOf())
    return false;
  const VyrQelTessCurve* curve = Curves::Curve(sides[index]);
  if (!curve)
    return false;
  point = Curves::PointAt(curve, at);
  return true;
}

double Projection(const VyrQelTessCurve* curve, const VyrMathPoint& point)
{
  double foot[3] = {};
  double at = 0.0;
  double gap = 0.0;
  curve->ClosestPoint(point.Data(), foot, at, gap);
  return at;
}

// A count already there is replaced; only when that fails is a new entry added.
void SetCount(VyrQelMapPtrToInt& counts, VyrIQelStPartition* edge, int count)
{
  if (FAILED(counts.ModifyValue(edge, count)))
    counts.Add(edge, count);
}

// The ends and the middle of the straight side, and the apex of the bent one.
struct UFrame
{
  // M is the middle of the chord from S0 to S1, so it may lie a little off a straight side that
  // turns. The depth runs from P to M and not square to the chord, so in a lopsided U it exceeds
  // the perpendicular height.
  VyrMathPoint S0, S1, M, P;
  double Ls = 0.0, Lb = 0.0, depth = 0.0;
};

HRESULT MakeFrame(const VyrQelTessCurve* straight, const VyrQelTessCurve* bent, UFrame& frame)
{
  frame.Ls = Curves::Length(straight);
  frame.Lb = Curves::Length(bent);
  frame.S0 = Curves::PointAt(straight, 0.0);
  frame.S1 = Curves::PointAt(straight, frame.Ls);
  frame.M = VyrMathPoint::Middle(frame.S0, frame.S1);
  double s = 0.0;
  double d = 0.0;
  VYR_TRY(straight->MostDistantPointOnCurve(bent, frame.P.Data(), s, d));
  frame.depth = frame.P.DistanceTo(frame.M);
  return S_OK;
}
}  // namespace

// Gives the angle at X between the directions to Y and Z, in radians from 0 to pi, or -1 if Y or Z
// practically coincides with X. Rounding can push the product of two unit vectors just past 1,
// where acos has no value, hence the clamp.
double VyrQelStFlangeComputation::ComputeAngleAtPoint(const double X[3], const double Y[3], const double Z[3])
{
  const VyrMathPoint origin(X);
  VyrMathVector toY = VyrMathPoint(Y) - origin;
  VyrMathVector toZ = VyrMathPoint(Z) - origin;
  if (!Unit(toY) || !Unit(toZ))
    return -1.0;
  return std::acos(std::clamp(toY * toZ, -1.0, 1.0));
}

namespace
{
// The steps of VyrQelStFlangeComputation::IsUShape after the sides are found, over what they share.
class UShapeTest
{
public:
  UShapeTest(VyrQelStFlangeComputation& flange, VyrIQelStPartition* face) : _flange(flange), _face(face) {}

  // IsUShape sets the flag before it calls this, and from here on the flag can only be cleared.
  HRESULT Run()
  {
    const HRESULT result = Measure();
    // A U that cannot be measured is not taken for one.
    if (FAILED(result))
      _flange.UShape = false;
    return result;
  }

private:
  // The -1 of a degenerate angle becomes about -57 degrees, which lies below all the windows
  // tested in this class, so such a face is rejected without a test of its own.
  double Angle(const VyrMathPoint& X, const VyrMathPoint& Y, const VyrMathPoint& Z)
  {
    return Degrees(_flange.ComputeAngleAtPoint(X.Data(), Y.Data(), Z.Data()));
  }
  void Reject() { _flange.UShape = false; }

  // A face that is no U gives S_OK with the flag cleared, while a failure means that it could not
  // be measured. The first tests leave at once; the later ones only clear the flag and go on, so a
  // later measurement can still turn the result into a failure.
  HRESULT Measure()
  {
    const double h = _flange.MeshSize;
    const VyrQelTessCurve* straight = _flange.StraightCurve;
    const VyrQelTessCurve* bent = _flange.BentCurve;
    VyrQelTessSupport* support = _face->GetDimension() == 2 ? SupportOf(_face) : nullptr;
    // Written as a negation so that a mesh size that is not a number is refused as well.
    if (!(h * kApexStep > 0.0) || !support)
      return VYR_FAIL("a U-shaped flange needs a mesh size and a face on a support");
    UFrame f;
    VYR_TRY(MakeFrame(straight, bent, f));
    Show(_face, f.P);
    // The first section lies 0.2 h from the apex towards M; in a shallower U it would fall beyond
    // M.
    if (f.depth < h * kApexStep)
      return VYR_FAIL("the U is shallower than its first section");
    const double tol = Curves::Scale(support) * kPositionTolerance;

    // The width of the U just below its apex.
    VyrMathVector u = f.M - f.P;
    VyrMathVector v = f.S1 - f.S0;
    if (!Unit(u) || !Unit(v))
      return VYR_FAIL("the U has no direction");
    // Q lies on the way from the apex to M, 1 below the apex when h is 5. Rays from it in both
    // directions along the chord of the straight side meet the two flanks of the U.
    const VyrMathPoint Q = f.P + h * kApexStep * u;
    const VyrMathVector N = Curves::NormalAt(support, f.P);
    VyrQelStListOfPartitions sides = BothSides(_flange.StraightSide, _flange.BentSide);
    VyrMathPoint hits[2];
    double distance = 0.0;
    if (!Hit(sides, Q, N, v, tol, hits[0], distance) || !Hit(sides, Q, N, -v, tol, hits[1], distance))
      return VYR_FAIL("a section of the U meets no side");
    // The hits lie on single edges, so they are projected back onto the curve of the whole bent
    // side.
    const double a1 = Projection(bent, hits[0]);
    const double a2 = Projection(bent, hits[1]);
    const VyrMathPoint W1 = Curves::PointAt(bent, a1);
    const VyrMathPoint W2 = Curves::PointAt(bent, a2);
    Show(_face, W1);
    Show(_face, W2);

    // Measured at M between the directions to P and S0, so it is 90 degrees when the apex stands
    // square over the middle of the straight side. The window of 55 to 125 degrees further down
    // refuses a U that leans too far to one side.
    const double apexAngle = Angle(f.M, f.P, f.S0);
    // Close to the apex a U has to be clearly narrower than at its base: with a straight side of
    // length 10, a section of 7 or more is refused.
    if (W1.DistanceTo(W2) >= kMaxApexWidth * f.Ls)
      return Rejected();
    // Refuses a U too flat for its width. A chord of 10 over a depth of 5 gives 2 and fails; over
    // a depth of 6 it gives 1.67 and passes.
    if (f.S0.DistanceTo(f.S1) > kMaxChordRatio * f.depth)
      return Rejected();

    // Right angles at both corners, each next to its own leg of the U.
    const VyrMathPoint T0 = Curves::PointAt(straight, h * kCornerOffset);
    const VyrMathPoint T1 = Curves::PointAt(straight, f.Ls - h * kCornerOffset);
    // The bent curve may run either way, so its first point is compared with both corners. If it
    // is not nearer to S0, the two ends change roles, so that U0 belongs to the corner S0 and U1
    // to S1 in the tests below.
    VyrMathPoint U0 = Curves::PointAt(bent, h * kCornerOffset);
    VyrMathPoint U1;
    if (U0.DistanceTo(f.S1) > U0.DistanceTo(f.S0))
      U1 = Curves::PointAt(bent, f.Lb - h * kCornerOffset);
    else
    {
      U0 = Curves::PointAt(bent, f.Lb - h * kCornerOffset);
      U1 = Curves::PointAt(bent, h * kCornerOffset);
    }
    const double corner0 = Angle(f.S0, U0, T0);
    const double corner1 = Angle(f.S1, U1, T1);
    if (corner0 < kMinRight || corner0 > kMaxRight || corner1 < kMinRight || corner1 > kMaxRight)
      return Rejected();

    // Legs of about equal length.
    const VyrMathVector N0 = Curves::NormalAt(support, f.S0);
    // Neither direction can be degenerate here, although the results of Unit are not looked at: a
    // corner point that coincided with U0 or U1 would have failed the corner angle test just
    // above.
    VyrMathVector leg0 = U0 - f.S0;
    VyrMathVector leg1 = U1 - f.S1;
    Unit(leg0);
    Unit(leg1);
    VyrMathPoint feet[2];
    double r0 = 0.0;
    double r1 = 0.0;
    // The rays start on the straight side, h / 3 inside each corner, and follow the direction of
    // the leg next to it. The distances to the sides they meet serve as the lengths of the legs.
    if (!Hit(sides, T0, N0, leg0, tol, feet[0], r0) || !Hit(sides, T1, N0, leg1, tol, feet[1], r1))
      return VYR_FAIL("a leg of the U meets no side");
    for (const VyrMathPoint& foot : feet)
      Show(_face, Curves::PointAt(bent, Projection(bent, foot)));
    // The shorter leg has to reach 0.65 of the longer one: 6 against 9 gives 0.67 and passes, 5
    // against 9 gives 0.56 and does not. Testing the longer one first keeps a division by zero
    // out.
    if (std::max(r0, r1) <= 0.0 || std::min(r0, r1) / std::max(r0, r1) < kMinLegRatio)
      Reject();
    if (apexAngle < kMinApexAngle || apexAngle > kMaxApexAngle)
      Reject();

    // The cap's section meets both legs at a fair angle.
    double depth = 0.0;
    double t0 = 0.0;
    double t1 = 0.0;
    double angle = 0.0;
    // Taken a full h below the apex, where ComputeUSplitPoints tries its first cut, and not at 0.2
    // h as above. A U shallower than h fails here and is not treated as one.
    if (FAILED(_flange.ComputeApexSection(_face, h, &depth, &t0, &t1, &angle)))
      return VYR_FAIL("the cap's section of the U cannot be measured");
    // The rays leave in opposite directions along the chord while the sense of the bent curve is
    // open, so the abscissas can come in either order. Once sorted, t0 + h and t1 - h both move
    // along the arc towards the apex.
    if (t0 > t1)
      std::swap(t0, t1);
    const VyrMathPoint C[2] = {Curves::PointAt(bent, t0), Curves::PointAt(bent, t1)};
    const VyrMathPoint middle = VyrMathPoint::Middle(C[0], C[1]);
    const VyrMathPoint D[2] = {Curves::PointAt(bent, t0 + h), Curves::PointAt(bent, t1 - h)};
    for (int k = 0; k < 2; ++k)
    {
      // The angle at an end of the section between the arc, seen h further towards the apex, and
      // the section line. It is the corner that the cap would have there.
      const double section = Angle(C[k], D[k], middle);
      if (section < kMinSectionAngle || section > kMaxSectionAngle)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelStFlangeComputation::IsUShape Test6 ( angle<29.5. ou angle>90. ) Angle = %.2f \n", section);
        Reject();
      }
    }
    return S_OK;
  }

  HRESULT Rejected()
  {
    Reject();
    return S_OK;
  }

  VyrQelStFlangeComputation& _flange;
  VyrIQelStPartition* _face;
};
}  // namespace

// Decides in three stages: the corners of the contour, the turning of the two sides between them,
// then the proportions in UShapeTest. The sides and their curves stay in the members, where the
// later cut reads them. A face that does not fit usually returns S_OK, so the answer has to be
// read from UShape.
HRESULT VyrQelStFlangeComputation::IsUShape(VyrIQelStPartition* face)
{
  if (!Studio)
    return E_UNEXPECTED;
  if (!face)
    return E_INVALIDARG;
  if (!face->GetStudio())
    return VYR_FAIL("the face has no studio");

  // What an earlier call found is given up first. The loop below takes a null curve as the sign
  // that this side is still to be found, so the pointers have to be cleared as well as released.
  StraightSide.Reset();
  BentSide.Reset();
  if (BentCurve)
    BentCurve->Release();
  BentCurve = nullptr;
  if (StraightCurve)
    StraightCurve->Release();
  StraightCurve = nullptr;

  // Exactly two right-angled corners and no other corner.
  int nbLoops = 0;
  int nbAngles = 0;
  VyrQelStListOfPartitions vertices(10);
  double* angles = nullptr;
  const HRESULT measured = VyrQelExtIStPartition2D::ComputeAngles(face, MeshSize, nbLoops, nbAngles, vertices, angles);
  // Takes over the array at once, so the returns further down free it.
  const std::unique_ptr<double[]> heldAngles(angles);
  VyrQelStListOfPartitions corners(10);
  int nbOthers = 0;
  // Angle i belongs to vertex i. With angles of 90, 90 and 178 there are two corners and the face
  // goes on; a further one of 140 would end the search. If the angles could not be computed, no
  // corner is counted and the face is turned down.
  for (int i = 0; SUCCEEDED(measured) && angles && i < nbAngles; ++i)
    if (kMinRight <= angles[i] && angles[i] <= kMaxRight)
      corners.Add(vertices[i]);
    else if (angles[i] < kMinFlat || angles[i] > kMaxFlat)
      ++nbOthers;
  if (corners.GetNumberOf() != 2 || nbOthers != 0)
    return S_OK;

  VyrQelStListOfPartitions edges(10);
  int nbChains = 0;
  int* starts = nullptr;
  int* senses = nullptr;
  // The two corners divide the contour into chains. Chain k holds the edges from starts[k] up to,
  // but not including, starts[k + 1]: starts of 0, 1 and 4 mean one edge in the first side and
  // three in the second.
  const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbChains, starts, senses);
  const std::unique_ptr<int[]> heldStarts(starts);
  const std::unique_ptr<int[]> heldSenses(senses);
  // Another number of sides is only traced; the loop and the tests after it decide what becomes of
  // the face.
  if (nbChains != 2)
    VyrQelTraceServices::_Print->TraPrint("VyrQelStFlangeComputation::IsUShape Test nbPositions valeurs : %d \n",
                                          nbChains);

  // Both of the first two sides must be measured.
  int nbTurns = 0;
  for (int k = 0; SUCCEEDED(ordered) && starts && senses && k < nbChains; ++k)
  {
    const int first = starts[k];
    const int count = starts[k + 1] - first;
    for (int e = first; e < first + count; ++e)
      if (!edges[e])
        return VYR_FAIL("a side of the flange holds no edge");
    std::vector<VyrIQelStPartition*> chain;
    for (int e = first; e < first + count; ++e)
      chain.push_back(edges[e]);
    VyrQelTessCurve* curve = nullptr;
    // Joins the chain into one curve, so that the turning is measured over the whole side and not
    // edge by edge. The senses are passed from the chain's first edge on, to match its own edges.
    // The reference gained here goes to a member below or is released.
    const HRESULT built = VyrQelExtIStPartition1D::BuildGeometry(count, chain.data(), senses + first, curve);
    if (FAILED(built) || !curve)
    {
      if (curve)
        curve->Release();
      return FAILED(built) ? built : VYR_FAIL("a side of the flange gives no curve");
    }
    const double turning = curve->GetTurningAngle(kTurningTolerance);
    // Counted before the side is sorted. If the first side fits neither window the loop ends with
    // 1, which is reported as a failure; if only the second fits neither, the count is 2 and the
    // face is simply no U.
    nbTurns += k < 2;
    VyrQelStListOfPartitions* side = nullptr;
    // Either side may come first, as each curve goes to the slot that is still empty and whose
    // window it fits. A second straight side fits nothing and ends the loop.
    if (!StraightCurve && 0.0 <= turning && turning <= kMaxStraightTurn * VyrDegreeToRadian)
    {
      StraightCurve = curve;
      side = &StraightSide;
    }
    else if (!BentCurve && kMinBentTurn * VyrDegreeToRadian <= turning && turning <= kMaxBentTurn * VyrDegreeToRadian)
    {
      BentCurve = curve;
      side = &BentSide;
    }
    else
    {
      curve->Release();
      break;
    }
    for (VyrIQelStPartition* edge : chain)
      side->Add(edge);
  }
  if (nbTurns < 2)
    return VYR_FAIL("fewer than two sides of the flange could be measured");
  if (!StraightCurve || !BentCurve)
    return S_OK;

  // Set only now that both side curves exist, because the U branch of the cut works on them. The
  // tests that follow can only take it back.
  UShape = true;
  UShapeTest test(*this, face);
  return test.Run();
}

// Measures the U on a line parallel to the chord of the straight side, the given step below the
// apex. An output the caller leaves out is written to a local instead. Once the arguments are
// accepted, the outputs start at 0 and the angle at -1, so a later failure leaves no stale values;
// the depth is known even if the U proves too shallow.
HRESULT VyrQelStFlangeComputation::ComputeApexSection(VyrIQelStPartition* face, double step, double* depth,
                                                      double* t0, double* t1, double* apexAngle)
{
  if (!face || face->GetDimension() != 2 || !(step > 0.0))
    return E_INVALIDARG;
  double unused[4] = {};
  double& outDepth = depth ? *depth : unused[0];
  double& outT0 = t0 ? *t0 : unused[1];
  double& outT1 = t1 ? *t1 : unused[2];
  double& outAngle = apexAngle ? *apexAngle : unused[3];
  outDepth = outT0 = outT1 = 0.0;
  outAngle = -1.0;

  VyrQelTessSupport* support = SupportOf(face);
  if (!support)
    return VYR_FAIL("the face has no studio or no geometric support");
  if (!StraightCurve || !BentCurve)
    return VYR_FAIL("the sides of the U are not known");
  const double tol = Curves::Scale(support) * kPositionTolerance;

  UFrame f;
  VYR_TRY(MakeFrame(StraightCurve, BentCurve, f));
  Show(face, f.P);
  outDepth = f.depth;
  // With a step beyond the depth the section would lie past M, outside the U.
  if (f.depth < step)
    return VYR_FAIL("the U is shallower than the section asked for");

  VyrMathVector u = f.M - f.P;
  VyrMathVector v = f.S1 - f.S0;
  if (!Unit(u) || !Unit(v))
    return VYR_FAIL("the U has no direction");
  // With a depth of 12 and a step of 4, Q lies 4 from the apex and 8 from M.
  const VyrMathPoint Q = f.P + step * u;
  const VyrMathVector N = Curves::NormalAt(support, f.P);
  VyrQelStListOfPartitions sides = BothSides(StraightSide, BentSide);
  VyrMathPoint hits[2];
  double distance = 0.0;
  if (!Hit(sides, Q, N, v, tol, hits[0], distance) || !Hit(sides, Q, N, -v, tol, hits[1], distance))
    return VYR_FAIL("the section of the U meets no side");
  // The first abscissa comes from the ray along the chord from S0 to S1 and the second from the
  // opposite ray. They are not sorted, so a caller that needs them in order has to see to it, as
  // the U test does.
  outT0 = Projection(BentCurve, hits[0]);
  outT1 = Projection(BentCurve, hits[1]);
  outAngle = Degrees(ComputeAngleAtPoint(f.M.Data(), f.P.Data(), f.S0.Data()));
  return S_OK;
}

// Chooses how far below the apex the cap is cut and gives the ends of that one line, the first in
// A and the second in B. The section at h also yields the depth L, from which it is judged whether
// the rows below the cap come out at a fair size.
HRESULT VyrQelStFlangeComputation::ComputeUSplitPoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A,
                                                       VyrQelArrayOfPtr& B)
{
  if (!face || face->GetDimension() != 2)
    return E_INVALIDARG;
  const double h = MeshSize;
  double L = 0.0;
  double t0 = 0.0;
  double t1 = 0.0;
  double angle = 0.0;
  if (FAILED(ComputeApexSection(face, h, &L, &t0, &t1, &angle)))
    return VYR_FAIL("the flange's apex section cannot be measured");

  // Rows of about h below the cap, else a cap of its own size.
  const double n = std::round((L - h) / h);
  // With L 17 and h 4, round(3.25) gives 3 rows of 4.33 below the cap, a ratio of 1.08, and the
  // cap stays at h if the size limits allow it. With no row left the size becomes infinite, which
  // fails the test below without a division by zero. The size is only tested and not passed on.
  const double s = n != 0.0 ? (L - h) / n : std::numeric_limits<double>::infinity();
  const bool firstSize = n >= 1.0 && MinMeshSize < s && s < MaxMeshSize && kMinStepRatio < s / h && s / h < kMaxStepRatio;
  if (!firstSize)
  {
    // The whole depth is now shared out among at least 2 rows, and the cap takes one of them plus
    // 0.1 h. With L 5 and h 4 no row fits below a cap of h, so there are 2 rows of 2.5 and the cap
    // becomes 2.9 deep.
    const double m = std::max<double>(kMinCapRows, std::round(L / h));
    const double s2 = L / m + kStepIncrease * h;
    if (s2 < MinMeshSize || s2 > MaxMeshSize)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelStFlangeComputation::ComputeUSplitPoints newMeshSize incorrect Length = %.2f MeshSize = %.2f "
          "NewMeshSize = %.2f rapport taille long / MeshSize = %.2f ( MaxSize  %.2f MinSize  %.2f )   \n",
          L, h, s2, s / h, MaxMeshSize, MinMeshSize);
      return VYR_FAIL("the new mesh size along the flange is out of bounds");
    }
    // Replaces the abscissas of the first section, so the split points below are made at the new
    // depth.
    if (FAILED(ComputeApexSection(face, s2, &L, &t0, &t1, &angle)))
      return VYR_FAIL("the flange's apex section at the new size cannot be measured");
  }

  // Both records are held until both are complete. If the second fails, the first is freed as
  // well, and A and B stay paired.
  std::unique_ptr<VyrQelStSplitPoint> first(new (std::nothrow) VyrQelStSplitPoint());
  if (!first)
    return E_OUTOFMEMORY;
  // Only a view for the call, which fills the record but does not replace it; the smart pointer
  // keeps the ownership.
  VyrQelStSplitPoint* firstRecord = first.get();
  if (FAILED(CreateUSplitPoint(&firstRecord, &t0, nullptr, face, kCapStart)))
    return VYR_FAIL("the flange's first split point cannot be made");
  std::unique_ptr<VyrQelStSplitPoint> second(new (std::nothrow) VyrQelStSplitPoint());
  if (!second)
    return E_OUTOFMEMORY;
  VyrQelStSplitPoint* secondRecord = second.get();
  const HRESULT made = CreateUSplitPoint(&secondRecord, &t1, nullptr, face, kCapEnd);
  if (FAILED(made))
    return VYR_FAIL("the flange's second split point cannot be made");
  A.Append(first.release());
  B.Append(second.release());
  return made;
}

// Fills a record for a point given by its abscissa on the whole bent curve: finds the edge that
// carries it, moves it to a vertex close by, and stores the place on that edge and in the face's
// loop. The record stays the caller's.
HRESULT VyrQelStFlangeComputation::CreateUSplitPoint(VyrQelStSplitPoint** record, double* abscissa,
                                                     VyrQelStNode* node, VyrIQelStPartition* face, int splitType)
{
  if (!record || !*record || !face || !abscissa)
    return E_INVALIDARG;
  if (!BentCurve)
    return VYR_FAIL("the bent side of the U is not known");
  // An abscissa off the curve is drawn to the nearer end, and the caller sees the change: with a
  // length of 20, 23 becomes 20 and -1 becomes 0.
  const double Lb = Curves::Length(BentCurve);
  *abscissa = *abscissa > Lb ? Lb : std::max(0.0, *abscissa);
  VyrMathPoint X = Curves::PointAt(BentCurve, *abscissa);

  int index = -1;
  double at = -1.0;
  double distance = -1.0;
  VyrQelStNode* found = nullptr;
  VyrIQelStPartition* edge = nullptr;
  // The abscissa so far counts along the joined curve, while a split point needs one on a single
  // edge, so the point is looked up again among the edges.
  HRESULT searched = FindClosestCurve(X.Data(), BentSide, index, at, distance, found, edge);
  if (FAILED(searched))
    return searched;
  if (!edge)
    return VYR_FAIL("no edge of the bent side lies near the split point");
  // An edge that already carries a mesh has to be split at one of its nodes. A node given by the
  // caller makes the search unnecessary.
  if (!node && Curves::IsMeshed(edge))
  {
    found = nullptr;
    if (FAILED(SnapToNearestNode(edge, at, found)) || !found)
      return VYR_FAIL("the split point finds no node on its meshed edge");
  }
  // With a single edge the only vertices of the side are the corners of the flange, and a cut is
  // not drawn to those.
  if (BentSide.GetNumberOf() > 1)
  {
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
    if (nbEnds != 2 || !ends || !ends[0] || !ends[1])
      return VYR_FAIL("an edge of the bent side lacks an end vertex");
    // An end this near a vertex of the side takes the vertex.
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve)
      return VYR_FAIL("an edge of the bent side has no curve");
    // With h 4 and a minimum size of 0.5 the reach is 1.3. A cut closer than that to a vertex
    // would leave a very short piece of edge.
    const double reach = kSnapReach * MeshSize + MinMeshSize;
    const VyrMathPoint endPoints[2] = {Curves::PointAt(curve, 0.0), Curves::PointAt(curve, Curves::Length(curve))};
    // Both candidates belong to the edge found first, even if moving the point leads to the
    // neighbouring edge. The search is repeated after a move, because the edge and the abscissa
    // have to match the new point.
    for (const VyrMathPoint& vertex : endPoints)
    {
      if (vertex.DistanceTo(X) >= reach)
        continue;
      X = vertex;
      searched = FindClosestCurve(X.Data(), BentSide, index, at, distance, found, edge);
      if (FAILED(searched))
        return searched;
      if (!edge)
        return VYR_FAIL("no edge of the bent side lies near the split point");
    }
  }

  int position = -1;
  int loopIndex = -1;
  // Comes last, since moving to a vertex may have changed the edge. A failure here still fills the
  // record, but its status is returned, and ComputeUSplitPoints then drops the record.
  searched = GetLoopOfCurve(edge, face, position, loopIndex, nullptr, nullptr);
  VyrQelStSplitPoint* point = *record;
  point->Abscissa = at;
  X.GetCoord(point->Point);
  point->LoopPosition = position;
  point->LoopIndex = loopIndex;
  point->Partition = edge;
  // A node given by the caller goes before the one found here.
  point->Node = node ? node : found;
  point->SplitType = splitType;
  return searched;
}

// Balances the element counts of the cap's two edges: the arc gets two more than the split line,
// one more or the same number, depending on the angles at its ends and the size of its elements.
// If something does not fit, it stops without a message and leaves the counts as they are.
void VyrQelStFlangeComputation::ComputeArcElementCounts()
{
  const double h = MeshSize;
  for (const auto& entry : PartitionTypes)
  {
    if (entry.value != kCapType || !entry.key)
      continue;
    auto* cap = const_cast<VyrIQelStPartition*>(static_cast<const VyrIQelStPartition*>(entry.key));
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = cap->GetFathers(nbFathers);
    // The cap is bounded by the split line and one arc. Refusing more than two boundary entries
    // also keeps the index within the arrays below.
    if (nbFathers > 2 || !fathers)
      return;
    VyrIQelStPartition* edges[2] = {nullptr, nullptr};
    double lengths[2] = {0.0, 0.0};
    int counts[2] = {0, 0};
    int n = 0;
    for (unsigned int i = 0; i < nbFathers; ++i)
    {
      if (!fathers[i] || fathers[i]->GetDimension() != 1)
        continue;
      int minEdges = 0;
      edges[n] = fathers[i];
      if (FAILED(VyrQelStMesher1D::GetNbEdges(fathers[i], h, lengths[n], counts[n], minEdges, 0.0, 0)))
        return;
      ++n;
    }
    if (n != 2)
      return;
    // Entry 0 the split line, entry 1 the arc.
    if (lengths[0] > lengths[1])
    {
      // The split line is the chord of the arc and therefore the shorter edge. The three arrays
      // are exchanged together, or lengths and counts would belong to the wrong edge.
      std::swap(lengths[0], lengths[1]);
      std::swap(counts[0], counts[1]);
      std::swap(edges[0], edges[1]);
    }
    const int e0 = counts[0];
    const int d = std::abs(e0 - counts[1]);
    const double arcLength = lengths[1];
    const VyrQelTessCurve* arc = Curves::Curve(edges[1]);
    if (!arc)
      return;

    // The angles next to the arc's ends with e0 + 2 elements along it.
    const double step = arcLength / (e0 + 2);
    const double La = Curves::Length(arc);
    const VyrMathPoint E0 = Curves::PointAt(arc, 0.0);
    const VyrMathPoint E1 = Curves::PointAt(arc, La);
    const VyrMathPoint near0 = Curves::PointAt(arc, step);
    const VyrMathPoint next0 = Curves::PointAt(arc, 2.0 * step);
    const VyrMathPoint near1 = Curves::PointAt(arc, La - step);
    const VyrMathPoint next1 = Curves::PointAt(arc, La - 2.0 * step);
    // Taken at the first inner node from each end, between its two neighbours. On a half circle
    // with six elements it is 150 degrees; more elements or a flatter arc bring it closer to 180.
    const double ends[2] = {Degrees(ComputeAngleAtPoint(near0.Data(), E0.Data(), next0.Data())),
                            Degrees(ComputeAngleAtPoint(near1.Data(), E1.Data(), next1.Data()))};
    int bad = 0;
    for (const double angle : ends)
      if (angle < MinAngleQD4Value + kEndAngleShift || angle > MaxAngleQD4Value + kEndAngleShift)
        ++bad;
    // The shortest element allowed on the arc: with h 4 and a minimum size of 0.5 it is 1.5.
    const double clearance = kCapClearance * h + MinMeshSize;

    // Two more on the arc need both ends to be good. With 3 elements on the line and an arc of
    // length 10, the arc's elements measure 2, which is above 1.5, so the line keeps 3 and the arc
    // gets 5.
    if (bad == 0 && step >= clearance)
    {
      SetCount(NbElements, edges[0], e0);
      SetCount(NbElements, edges[1], e0 + 2);
      return;
    }
    // Reached with one bad end, or with good ends but elements too short for two more. If even one
    // more makes them too short, the cap gets no counts here and the search goes on to the next
    // cap.
    if (bad <= 1)
    {
      if (arcLength / (e0 + 1) < clearance)
        continue;
      SetCount(NbElements, edges[0], e0);
      SetCount(NbElements, edges[1], e0 + 1);
      return;
    }
    // With both ends bad the two edges get equal counts. Where the counts found for the mesh size
    // differ by 1 or 2, the line gains one: 3 and 5 become 4 and 4, while 3 and 6 become 3 and 3.
    const int k = d == 1 || d == 2 ? e0 + 1 : e0;
    SetCount(NbElements, edges[0], k);
    SetCount(NbElements, edges[1], k);
    return;
  }
}

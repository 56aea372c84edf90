// Curves on the support between two points, marches beside guides, and the balancing of two
// abscissas so that the chord between them makes equal angles with the curves.
#include "VyrQelTessCurveServices.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveSol.h"
#include "VyrQelTessSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Joins two points on a support by a curve, directly or by marching beside one guide or two, and
// slides two abscissas until the chord between their points is evenly inclined. The marches
// collect positions, relocating a working point after each move, and give them to Assemble, which
// links neighbours with ComputePath and, failing that, with ComputeCurveBetween. Balancing is
// separate: OptimizePosition checks the input and Balance iterates. Curves are reference counted,
// so temporary pieces are released here and a curve handed back is the caller's to release.
constexpr double kEpsilon = DBL_EPSILON;
constexpr double kLongestAccepted = 2.9;      // length of a candidate over the chord
constexpr double kProjectionDistance = 100.0;  // largest distance of a projected segment
constexpr double kProjectionTolerance = 0.01;  // boundary tolerance of a projected segment
constexpr int kShrinkSteps = 5;                // segments pulled in by 1 % of the chord at each end
constexpr double kShrink = 0.01;
constexpr int kCorrections = 3;
constexpr double kRatioTolerance = 1e-5;
constexpr int kBalancingRounds = 10;
constexpr float kClosedGap2 = 1.4210855e-14f;  // 2^-46: squared gap of a closed curve's ends
constexpr int kMinimumMarchPoints = 10;
constexpr int kMarchBound = 100;  // steps per point of the march's resolution before giving up

VyrMathVector ToVector(const double* xyz)
{
  return {xyz[0], xyz[1], xyz[2]};
}

double Length(const VyrQelTessCurve* curve)
{
  return curve->GetLength(-1);
}

VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(s, segment, xyz);
  return ToVector(xyz);
}

VyrMathVector PointAt(const VyrQelTessCurve* curve, double s, int& segment)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(s, segment, xyz);
  return ToVector(xyz);
}

// The abscissa of the closest point of p on the whole curve.
double Project(const VyrQelTessCurve* curve, const VyrMathVector& p, VyrMathVector* closest = nullptr)
{
  double foot[3] = {0.0, 0.0, 0.0};
  double s = 0.0;
  double d = 0.0;
  curve->ClosestPoint(p.Data(), foot, s, d);
  if (closest)
    *closest = ToVector(foot);
  return s;
}

void SetCoordinates(VyrQel2DPointOnSupport& point, const VyrMathVector& xyz)
{
  point.SetCoordinates(xyz.Data());
}

VyrMathVector CoordinatesOf(const VyrQelPointOnSupport& point)
{
  return ToVector(point.GetCoordinates());
}

// A curve reversed with the concatenating constructor; the given one is released.
VyrQelTessCurve* Reversed(VyrQelTessCurve* curve)
{
  if (!curve)
    return nullptr;
  VyrQelTessCurve* const pieces[1] = {curve};
  const int orientations[1] = {-1};
  auto* reversed = new VyrQelTessCurve(1, pieces, orientations);
  curve->Release();
  return reversed;
}

// The single solution of the segment [a, b] projected on the current faces, or null.
VyrQelTessCurve* ProjectSegment(VyrQelTessSupport* support, const VyrMathVector& a, const VyrMathVector& b)
{
  const double xyz[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  auto* segment = new VyrQelTessCurve(2, xyz, 1, nullptr);
  VyrQelTessCurveSol* solutions =
    support->Project(segment, kProjectionDistance, kProjectionTolerance, 0, 0);
  segment->Release();
  VyrQelTessCurve* candidate = nullptr;
  if (solutions && solutions->GetNbSol() == 1)
    candidate = solutions->GetCurve(1);
  delete solutions;
  return candidate;
}

// Whether the closed test of the balancing holds: the ends within 2^-23 in single precision.
bool IsClosedForBalancing(const VyrQelTessCurve* curve)
{
  // Measured on the end points themselves. A gap of 1e-7 on one axis squares to 1e-14 and passes;
  // 2e-7 gives 4e-14 and fails. Near a coordinate of 100 neighbouring floats are about 7.6e-6
  // apart, so there the ends must be equal.
  const int n = curve->GetNumberOfPoints();
  const float* xyz = curve->GetCoordinates();
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k)
  {
    const float d = xyz[k] - xyz[3 * (n - 1) + k];
    sum += d * d;
  }
  return sum <= kClosedGap2;
}

// Brings an abscissa back into 0 to length, by one turn at most. With length 10, -1 becomes 9 on a
// closed curve and 0 on an open one; 10.5 becomes 0.5 or 10.
double Wrap(double s, double length, bool closed)
{
  if (s < 0.0)
    return closed ? s + length : 0.0;
  if (s > length)
    return closed ? s - length : length;
  return s;
}

// Whether a guide can be marched along: two points, abscissas and a length.
bool IsUsableGuide(const VyrQelTessCurve* guide)
{
  return guide->GetNumberOfPoints() >= 2 && guide->GetAbscissa() && Length(guide) > kEpsilon;
}

// The length of the next march step on a guide: the segment that holds the first abscissa above s
// (or the shorter of it and the next one), searching forward from `index`; `none` when no abscissa
// lies above s.
double SegmentAfter(const VyrQelTessCurve* guide, double s, int& index, double none)
{
  const int n = guide->GetNumberOfPoints();
  const float* abscissa = guide->GetAbscissa();
  // Starting at 1 or above keeps abscissa[i - 1] in range. With abscissas 0, 2, 3, 7 and s = 2,
  // the entry 2 is passed as not above s, i stops at 2 and the result is min(3 - 2, 7 - 3) = 1.
  int i = std::max(index, 1);
  while (i < n && abscissa[i] <= s)
    ++i;
  if (i >= n)
    return none;
  // Lets the next call resume here, which holds because the marches never lower s.
  index = i;
  double segment = static_cast<double>(abscissa[i]) - abscissa[i - 1];
  if (i < n - 1)
    segment = std::min(segment, static_cast<double>(abscissa[i + 1]) - abscissa[i]);
  return segment;
}

// Drives X towards |X - G| = t (|X - G| + |X - anchor|), relocating it after each move.
void CorrectRatio(VyrQel2DPointOnSupport& x, const VyrMathVector& g, const VyrMathVector& anchor, double t)
{
  for (int pass = 0; pass < kCorrections; ++pass)
  {
    const VyrMathVector p = CoordinatesOf(x);
    const double d1 = (p - g).Norm();
    const double d2 = (p - anchor).Norm();
    // Both distances are divisors below, so a point sitting on G or on the anchor is left where it
    // is.
    if (d1 <= kEpsilon || d2 <= kEpsilon)
      continue;
    if (std::fabs(d1 / (d1 + d2) - t) < kRatioTolerance)
      return;
    // With d1 = 6, d2 = 4 and t = 0.5 the target is 5: X is too far from G and is drawn in to 5/6
    // of its distance. With d1 = 3 and d2 = 7 it lacks 2, and goes 2/7 of the way to the anchor.
    const double target = t * (d1 + d2);
    const VyrMathVector moved =
      d1 >= target ? g + (p - g) * (target / d1) : p + (anchor - p) * ((target - d1) / d2);
    SetCoordinates(x, moved);
    x.LocateOnSupport(nullptr, 0, 1, nullptr);
  }
}

// The midpoint of a and b located from the location of `from`; the located coordinates.
VyrMathVector LocatedMidpoint(const VyrQel2DPointOnSupport& from, const VyrMathVector& a, const VyrMathVector& b)
{
  VyrQel2DPointOnSupport work(from);
  SetCoordinates(work, (a + b) * 0.5);
  work.LocateOnSupport(nullptr, 0, 1, nullptr);
  return CoordinatesOf(work);
}

// Smooths the second and the next-to-last points, then joins the points by paths on the support.
VyrQelTessCurve* Assemble(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1, VyrQel2DPointOnSupport* p2,
                          std::vector<VyrMathVector>& points)
{
  const std::size_t m = points.size();
  if (m >= 3)
  {
    // The order counts: with four points, the third is set from the fourth and the already
    // smoothed second. With three points both lines write points[1], and the result located from
    // p2 stands.
    points[1] = LocatedMidpoint(*p1, points[0], points[2]);
    points[m - 2] = LocatedMidpoint(*p2, points[m - 1], points[m - 3]);
  }
  VyrQel2DPointOnSupport b(*p1);
  VyrQel2DPointOnSupport x(*p1);
  std::vector<VyrQelTessCurve*> pieces;
  for (std::size_t i = 1; i < m; ++i)
  {
    SetCoordinates(x, points[i]);
    x.LocateOnSupport(nullptr, 1, 0, nullptr);
    VyrQelTessCurve* piece = b.ComputePath(&x, nullptr);
    if (!piece && support)
      VyrQelTessCurveServices::ComputeCurveBetween(support, &b, &x, piece, 0);
    if (piece)
      pieces.push_back(piece);
    // Moves on even when no piece was found, so the next piece starts from this point and not from
    // the last one joined.
    b = x;
  }
  if (pieces.empty())
    return nullptr;
  const std::vector<int> orientations(pieces.size(), 1);
  auto* curve = new VyrQelTessCurve(static_cast<int>(pieces.size()), pieces.data(), orientations.data());
  for (VyrQelTessCurve* piece : pieces)
    piece->Release();
  return curve;
}

// The angles that the chord P1 P2 makes with the directions u1 at P1 and u2 at P2, in radians.
void ChordAngles(const VyrMathVector& u1, const VyrMathVector& u2, const VyrMathVector& p1,
                 const VyrMathVector& p2, double d, double& alpha1, double& alpha2)
{
  // Each angle is taken towards the other point, hence the reversed chord for the second. With u1
  // = (1, 0, 0), P1 at the origin and P2 = (1, 1, 0), alpha1 is 45 degrees, about 0.785. A
  // direction without length counts as a right angle. Balance leaves before this call when d is
  // near zero.
  const double n1 = u1.Norm();
  const double n2 = u2.Norm();
  const double cos1 = n1 > kEpsilon ? u1 * (p2 - p1) / (d * n1) : 0.0;
  const double cos2 = n2 > kEpsilon ? u2 * (p1 - p2) / (d * n2) : 0.0;
  // Rounding can take a cosine slightly beyond 1, where acos would return NaN.
  alpha1 = std::acos(std::clamp(cos1, -1.0, 1.0));
  alpha2 = std::acos(std::clamp(cos2, -1.0, 1.0));
}

// Which abscissas the balancing moves.
struct Moves
{
  bool first = true;
  bool second = true;
};

Moves MovesOf(unsigned char fixFirst, unsigned char fixSecond)
{
  if (fixFirst == 0 && fixSecond == 0)
    return {true, true};
  if (fixFirst == 1 && fixSecond == 0)
    return {false, true};
  if (fixFirst == 0 && fixSecond == 1)
    return {true, false};
  // What remains holds both abscissas: 1 with 1, and flags other than 0 and 1, such as 2.
  return {false, false};
}

// The rounds of the balancing. S_FALSE, with the abscissas as they stood, when the two points come
// to coincide: the chord then has no direction and its angles no meaning.
HRESULT Balance(VyrQelTessCurve* c1, VyrQelTessCurve* c2, double& s1, double& s2, double h,
                double angleTolerance, double ratio, Moves moves, double& distance, double* angle1,
                double* angle2)
{
  const double l1 = Length(c1);
  const double l2 = Length(c2);
  const bool closed1 = IsClosedForBalancing(c1);
  const bool closed2 = IsClosedForBalancing(c2);
  double alpha1 = 0.0;
  double alpha2 = 0.0;
  double previousGap = 0.0;
  double saved[4] = {s1, s2, 0.0, 0.0};
  HRESULT result = S_OK;
  for (int round = 0; round < kBalancingRounds; ++round)
  {
    const VyrMathVector p1 = PointAt(c1, s1);
    const VyrMathVector p2 = PointAt(c2, s2);
    const double d = (p1 - p2).Norm();
    if (d < kEpsilon)
    {
      alpha1 = alpha2 = 0.0;
      result = S_FALSE;
      break;
    }
    VyrMathVector u1 = PointAt(c1, Wrap(s1 - h, l1, closed1)) - p1;
    // At the start of an open c1, Wrap returns 0 again and the difference vanishes. The tangent
    // stands in, negated because u1 looks backwards along c1, while u2 looks forwards along c2.
    if (u1.Norm() < kEpsilon)
    {
      double tangent[3];
      c1->GetTangent(s1, tangent, h, 0);
      u1 = -ToVector(tangent);
    }
    VyrMathVector u2 = PointAt(c2, Wrap(s2 + h, l2, closed2)) - p2;
    if (u2.Norm() < kEpsilon)
    {
      double tangent[3];
      c2->GetTangent(s2, tangent, h, 0);
      u2 = ToVector(tangent);
    }
    ChordAngles(u1, u2, p1, p2, d, alpha1, alpha2);
    const double gap = alpha1 - alpha2;
    if (std::fabs(gap) <= angleTolerance)
      break;
    // A wider gap means that the last move made things worse, so the abscissas and angles of the
    // round before are put back. Round 0 has nothing to compare with.
    if (round > 0 && std::fabs(gap) > previousGap)
    {
      s1 = saved[0];
      s2 = saved[1];
      alpha1 = saved[2];
      alpha2 = saved[3];
      break;
    }
    previousGap = std::fabs(gap);
    saved[0] = s1;
    saved[1] = s2;
    saved[2] = alpha1;
    saved[3] = alpha2;
    // Take c1 running along +x at y = 0 and c2 along -x at y = 1, with P1 = (0, 0) and P2 = (1,
    // 1). The angles are 135 and 45 degrees, d is 1.414 and move is 0.707 * 1.414 = 1. A ratio of
    // 0.5 advances each abscissa by 0.5, to (0.5, 0) and (0.5, 1), where both angles are 90
    // degrees.
    const double move = std::sin(gap / 2.0) * d;
    // The share of a held abscissa is not handed to the other: with ratio 0.25 and the second one
    // fixed, s1 still moves by a quarter of move.
    if (moves.first)
      s1 = Wrap(s1 + move * ratio, l1, closed1);
    if (moves.second)
      s2 = Wrap(s2 + move * (1.0 - ratio), l2, closed2);
  }
  distance = (PointAt(c1, s1) - PointAt(c2, s2)).Norm();
  if (angle1)
    *angle1 = alpha1;
  if (angle2)
    *angle2 = alpha2;
  return result;
}

void StartBalancing(double& distance, double* angle1, double* angle2)
{
  // Set before the input is tested, so a rejected call returns DBL_MAX and zero angles, not what
  // the caller had there.
  distance = DBL_MAX;
  if (angle1)
    *angle1 = 0.0;
  if (angle2)
    *angle2 = 0.0;
}
}  // namespace

HRESULT VyrQelTessCurveServices::ComputeCurveBetween(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                                     VyrQel2DPointOnSupport* p2, VyrQelTessCurve*& curve,
                                                     int check)
{
  // S_OK also comes back when no candidate is accepted, so callers have to test curve itself. The
  // candidates found from p2 are reversed, which makes the result run from the p1 side to the p2
  // side whichever attempt succeeds.
  curve = nullptr;
  if (!support || !p1 || !p2)
    return E_INVALIDARG;
  const VyrMathVector a = CoordinatesOf(*p1);
  const VyrMathVector b = CoordinatesOf(*p2);
  const double chord = check != 0 ? (a - b).Norm() : 0.0;
  // Keeps the candidate when it is short enough; releases it otherwise.
  auto accept = [&](VyrQelTessCurve* candidate) {
    if (!candidate)
      return false;
    // With a chord of 10, a candidate longer than 29 is released. The negated test also turns away
    // a length that is not a number.
    if (check != 0 && !(Length(candidate) <= kLongestAccepted * chord))
    {
      candidate->Release();
      return false;
    }
    curve = candidate;
    return true;
  };
  if (accept(p1->ComputePath(p2, nullptr)))
    return S_OK;
  if (accept(Reversed(p2->ComputePath(p1, nullptr))))
    return S_OK;
  if (accept(ProjectSegment(support, a, b)))
    return S_OK;
  if (accept(Reversed(ProjectSegment(support, b, a))))
    return S_OK;
  for (int k = 1; k <= kShrinkSteps; ++k)
  {
    // At k = 3 and a chord of 10, each end is pulled in by 0.3 and the projected segment is 9.4
    // long, so the curve need not reach p1 and p2.
    const VyrMathVector pull = (b - a) * (kShrink * k);
    if (accept(ProjectSegment(support, a + pull, b - pull)))
      return S_OK;
  }
  return S_OK;
}

VyrQelTessCurve* VyrQelTessCurveServices::CreateCurveBetween(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                                             VyrQel2DPointOnSupport* p2, VyrQelTessCurve* guide,
                                                             VyrQel2DPointOnSupport* anchor, double r1, double r2)
{
  if (!p1 || !p2 || !guide || !anchor || r1 < 0.0 || r1 > 1.0 || r2 < 0.0 || r2 > 1.0 || !IsUsableGuide(guide))
    return nullptr;
  const double length = Length(guide);
  const int resolution = std::max(guide->GetNumberOfPoints(), kMinimumMarchPoints);
  // A guide of length 20 with 4 points gets resolution 10 and h = 2, so the steps stay between 0.5
  // and 2.
  const double h = length / resolution;
  const VyrMathVector anchorPoint = CoordinatesOf(*anchor);
  const VyrMathVector end = CoordinatesOf(*p2);

  double s1 = Project(guide, CoordinatesOf(*p1));
  double s2 = Project(guide, end);
  double span = 0.0;
  // When the two projections leave no forward stretch of the guide, or both fall on the same end,
  // the whole guide is marched.
  if ((s1 >= length - kEpsilon && s2 >= length - kEpsilon) || (s1 <= kEpsilon && s2 <= kEpsilon) || s1 >= s2)
  {
    s1 = 0.0;
    s2 = length;
    span = length;
  }
  else
  {
    span = s2 - s1;
    if (span <= kEpsilon)
      return nullptr;
  }

  std::vector<VyrMathVector> points;
  points.reserve(static_cast<std::size_t>(resolution));
  points.push_back(CoordinatesOf(*p1));
  VyrQel2DPointOnSupport x(*p1);
  double s = s1;
  int index = 1;
  int guideSegment = 0;
  // Each step advances by at least h / 4, so the march ends within 4 (s2 - s1) / h steps.
  for (bool ended = false; !ended;)
  {
    // Read at s before the step, starting from r1 at s1: r1 = 0.2 and r2 = 0.8 give 0.5 halfway
    // along the span.
    const double t = r1 + (r2 - r1) * std::fabs(s - s1) / span;
    const double step = std::max(h / 4.0, std::min(h, SegmentAfter(guide, s, index, h)));
    s += step;
    const VyrMathVector g = PointAt(guide, s, guideSegment);
    SetCoordinates(x, g * t + anchorPoint * (1.0 - t));
    x.LocateOnSupport(nullptr, 1, 1, nullptr);
    bool kept = false;
    if (s > 0.0 && s < s2)
    {
      kept = true;
      CorrectRatio(x, g, anchorPoint, t);
    }
    if (s >= s2 || (CoordinatesOf(x) - end).Norm() < h)
    {
      SetCoordinates(x, end);
      kept = true;
      ended = true;
    }
    if (kept)
      points.push_back(CoordinatesOf(x));
  }
  return Assemble(support, p1, p2, points);
}

VyrQelTessCurve* VyrQelTessCurveServices::CreateCurveBetween(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                                             VyrQel2DPointOnSupport* p2, VyrQelTessCurve* guide1,
                                                             VyrQelTessCurve* guide2, double r1, double r2)
{
  if (!p1 || !p2 || !guide1 || !guide2 || r1 < 0.0 || r1 > 1.0 || r2 < 0.0 || r2 > 1.0 ||
      !IsUsableGuide(guide1) || !IsUsableGuide(guide2))
    return nullptr;
  VyrQelTessCurve* const guides[2] = {guide1, guide2};
  const double lengths[2] = {Length(guide1), Length(guide2)};
  const int counts[2] = {guide1->GetNumberOfPoints(), guide2->GetNumberOfPoints()};
  const int resolution = std::max({counts[0], counts[1], kMinimumMarchPoints});
  const double h = ((lengths[0] + lengths[1]) * 0.5) / resolution;
  const VyrMathVector start = CoordinatesOf(*p1);
  const VyrMathVector end = CoordinatesOf(*p2);

  double s[2];
  double e[2];
  for (int k = 0; k < 2; ++k)
  {
    // The end is kept in the far half of each guide and the start in the near half, so that both
    // abscissas have room to go forward. On a length of 10, an end at 4 becomes 10 and a start at
    // 7 becomes 0.
    e[k] = Project(guides[k], end);
    if (e[k] < lengths[k] - e[k])
      e[k] = lengths[k];
    s[k] = Project(guides[k], start);
    if (s[k] > lengths[k] - s[k])
      s[k] = 0.0;
  }

  std::vector<VyrMathVector> points;
  points.reserve(static_cast<std::size_t>(resolution));
  points.push_back(start);
  VyrQel2DPointOnSupport x(*p1);
  bool correct = true;
  int index[2] = {1, 1};
  // Every step moves both abscissas forward; the bound only stops a march that crawls.
  const int bound = kMarchBound * resolution;
  for (int guard = 0; guard < bound; ++guard)
  {
    VyrMathVector tangent[2];
    for (int k = 0; k < 2; ++k)
    {
      double t[3];
      guides[k]->GetTangent(s[k], t, 0.001, 0);
      tangent[k] = ToVector(t);
    }
    // Follows the mean progress on both guides: 2 of 8 and 6 of 12 average 0.375, so r1 = 0.2 and
    // r2 = 0.6 give 0.35.
    const double t = r1 + (r2 - r1) * (s[0] / lengths[0] + s[1] / lengths[1]) * 0.5;
    const double segment0 = SegmentAfter(guides[0], s[0], index[0], h);
    const double segment1 = SegmentAfter(guides[1], s[1], index[1], h);
    const double step = std::max(h / 4.0, std::min({segment0, segment1, h}));
    SetCoordinates(x, CoordinatesOf(x) + step * ((1.0 - t) * tangent[1] + t * tangent[0]));
    x.LocateOnSupport(nullptr, 1, 1, nullptr);

    VyrMathVector g[2];
    double sigma[2];
    for (int k = 0; k < 2; ++k)
      sigma[k] = Project(guides[k], CoordinatesOf(x), &g[k]);
    // One projection that stands still or falls back is enough to push both abscissas on by step
    // instead, so neither s decreases, as SegmentAfter needs.
    if (sigma[0] <= s[0] || sigma[1] <= s[1])
    {
      for (int k = 0; k < 2; ++k)
      {
        s[k] += step;
        g[k] = PointAt(guides[k], s[k]);
      }
    }
    else
    {
      s[0] = sigma[0];
      s[1] = sigma[1];
    }

    bool kept = false;
    if (s[0] > 0.0 && s[0] < e[0] && s[1] > 0.0 && s[1] < e[1])
    {
      kept = true;
      if (correct)
        CorrectRatio(x, g[0], g[1], t);
    }
    // The test for nearness waits until both abscissas are past the middle, so a march whose end
    // lies close to its start does not stop at once.
    const bool ended = s[0] >= e[0] || s[1] >= e[1] ||
                       (s[0] > lengths[0] / 2.0 && s[1] > lengths[1] / 2.0 && (CoordinatesOf(x) - end).Norm() < step / 4.0);
    if (ended)
      kept = true;
    // Once the points outnumber twice those of both guides, the correction is left out of the next
    // step if X lies less than a tenth of step from the last kept point, and comes back when X
    // gets further. A correction that keeps drawing X back thus cannot hold up the march.
    if (static_cast<int>(points.size()) > 2 * (counts[0] + counts[1]))
      correct = (CoordinatesOf(x) - points.back()).SquareNorm() >= 0.01 * step * step;
    if (kept)
      points.push_back(CoordinatesOf(x));
    if (ended)
    {
      points.push_back(end);
      break;
    }
  }
  return Assemble(support, p1, p2, points);
}

HRESULT VyrQelTessCurveServices::OptimizePosition(VyrQelTessCurve* c1, VyrQelTessCurve* c2, double& s1, double& s2,
                                                  double h, double angleTolerance, double ratio,
                                                  unsigned char fixFirst, unsigned char fixSecond,
                                                  double& distance, double* angle1, double* angle2)
{
  StartBalancing(distance, angle1, angle2);
  // The null tests come first because Length uses the curves. Both flags at 1 are refused, as
  // neither abscissa could move.
  if (!c1 || !c2 || h < kEpsilon || ratio < 0.0 || ratio > 1.0 || s1 < 0.0 || s1 > Length(c1) || s2 < 0.0 ||
      s2 > Length(c2) || (fixFirst == 1 && fixSecond == 1))
    return E_INVALIDARG;
  if (c1->GetNumberOfPoints() < 2 || c2->GetNumberOfPoints() < 2)
    return VYR_FAIL("a curve has under two points");
  return Balance(c1, c2, s1, s2, h, angleTolerance, ratio, MovesOf(fixFirst, fixSecond), distance, angle1,
                 angle2);
}

HRESULT VyrQelTessCurveServices::OptimizePosition(VyrQelTessCurve* c, double& s1, double& s2, double h,
                                                  double angleTolerance, double ratio, double& distance,
                                                  double* angle1, double* angle2)
{
  StartBalancing(distance, angle1, angle2);
  if (!c)
    return E_INVALIDARG;
  if (c->GetNumberOfPoints() < 2)
    return VYR_FAIL("the curve has under two points");
  const double length = Length(c);
  if (s1 < 0.0 || s1 > length || s2 < 0.0 || s2 > length || h < kEpsilon || ratio < 0.0 || ratio > 1.0)
    return E_INVALIDARG;
  // Both abscissas move along the one curve. Equal s1 and s2 put the points together, which ends
  // in S_FALSE.
  return Balance(c, c, s1, s2, h, angleTolerance, ratio, Moves{}, distance, angle1, angle2);
}

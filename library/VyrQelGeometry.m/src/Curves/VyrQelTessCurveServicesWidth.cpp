// Peak points and widths: the tip of a bulge or the two tips of an elongated contour, found by
// sliding two balanced abscissas towards each other; the distances between two curves walked in
// step; and the two sides of a closed contour at its diameter.
#include "VyrQelTessCurveServices.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveLocator.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCurveServices";
constexpr double kEpsilon = DBL_EPSILON;
constexpr double kPeakStep = 0.02;          // of the length: how far each end slides per round
// Each round closes the gap by two steps before balancing, so a limit above 2 keeps the ends from
// passing each other unnoticed.
constexpr double kPeakEnd = 2.5;            // steps: the ends are close enough
constexpr double kBulge = 1.25;             // length over chord below which the curve is flat
constexpr double kLongBulge = 3.0;          // chords: the ends of a long bulge are first balanced
constexpr double kOpposite = 0.35;          // of the perimeter: the least contour gap of a facing pair
constexpr double kSymmetry = 45.0;          // degrees
constexpr double kProjectionTolerance = 0.001;
constexpr double kModelTolerance = 0.001;   // of the model scale
constexpr int kWalkBound = 1000;            // rounds of a walk, which ends well before
constexpr double kAdaptive = 1.01;          // length ratio from which the width walk adapts
constexpr float kClosedGap2 = 1.4210855e-14f;
constexpr double kClosingGap = 1.1920928955078125e-07;
constexpr int kFewestContourPoints = 6;
constexpr double kSideDiameter = 10.0;
constexpr double kDegree = 57.29577951308232;

VyrMathVector ToVector(const double* xyz)
{
  return {xyz[0], xyz[1], xyz[2]};
}

VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(s, segment, xyz);
  return ToVector(xyz);
}

// Searches the whole curve and returns only the abscissa of the nearest place. The distance is
// dropped.
double Project(const VyrQelTessCurve* curve, const VyrMathVector& p)
{
  double closest[3] = {0.0, 0.0, 0.0};
  double s = 0.0;
  double d = 0.0;
  curve->ClosestPoint(p.Data(), closest, s, d);
  return s;
}

// The same projection through a prepared locator, for the facing pair search, which projects many
// feet on one curve.
double Project(const VyrQelTessCurveLocator& locator, const VyrMathVector& p)
{
  double closest[3] = {0.0, 0.0, 0.0};
  double s = 0.0;
  double d = 0.0;
  locator.ClosestPoint(p.Data(), closest, s, d);
  return s;
}

// Lets a unique_ptr give up a curve through Release() instead of delete, so that every early
// return in the walk drops its working copies.
struct CurveRelease
{
  void operator()(VyrQelTessCurve* curve) const
  {
    if (curve)
      curve->Release();
  }
};
using OwnedCurve = std::unique_ptr<VyrQelTessCurve, CurveRelease>;

// Judges closure by the gap between the first and last points alone, without IsClose(). It reads
// the coordinate array directly, so Walk calls it only after IsMeasurable has checked the array
// and the number of points.
bool IsClosedForWidth(const VyrQelTessCurve* curve)
{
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

// The angle between two unit vectors, in degrees.
double Degrees(const VyrMathVector& a, const VyrMathVector& b)
{
  // Rounding can take the product of two unit vectors slightly beyond 1, where acos gives NaN; the
  // clamp prevents it.
  return std::acos(std::clamp(a * b, -1.0, 1.0)) * kDegree;
}

// Makes v unit; false when it has no length.
bool Unit(VyrMathVector& v)
{
  return SUCCEEDED(VyrQelMath::Normalize(v.Data()));
}

// The closed polygon of a contour, densified with the middle of each side, and what the facing
// pair search needs at each of its points.
struct Contour
{
  // Corners sit at even indices and side middles at odd ones, so n corners give 2n points. p and
  // inward share the same index, and len has one entry more.
  std::vector<VyrMathVector> p;
  std::vector<VyrMathVector> inward;
  std::vector<double> len;  // contour abscissas, len[n] the perimeter
  double perimeter = 0.0;

  std::size_t Size() const { return p.size(); }
  std::size_t Next(std::size_t i) const { return (i + 1) % p.size(); }
  std::size_t Previous(std::size_t i) const { return (i + p.size() - 1) % p.size(); }

  // The index wraps at the end, which adds the closing side without a repeated first point. A
  // square of side 10 becomes 8 points with abscissas 0, 5, 10 and so on up to a perimeter of 40.
  void Build(VyrQelTessSupport* support, const double* xyz, int n)
  {
    p.clear();
    for (int i = 0; i < n; ++i)
    {
      const VyrMathVector a = ToVector(xyz + 3 * i);
      const VyrMathVector b = ToVector(xyz + 3 * ((i + 1) % n));
      p.push_back(a);
      p.push_back((a + b) * 0.5);
    }
    const std::size_t m = p.size();
    std::vector<VyrMathVector> normals(m);
    std::unique_ptr<VyrQel2DPointOnSupport> previous;
    for (std::size_t i = 0; i < m; ++i)
    {
      auto point = std::make_unique<VyrQel2DPointOnSupport>(support, nullptr);
      // Each point takes over its neighbour's location before it is located itself, so the search
      // begins close by. The previous point must therefore stay alive for one more round.
      if (previous)
        point->CopyLocation(previous.get(), 1);
      point->SetCoordinates(p[i].Data());
      point->LocateOnSupport(nullptr, 0);
      double direction[3] = {0.0, 0.0, 0.0};
      point->EvalDirection(direction);
      normals[i] = ToVector(direction);
      previous = std::move(point);
    }
    len.assign(m + 1, 0.0);
    for (std::size_t i = 0; i < m; ++i)
      len[i + 1] = len[i] + (p[Next(i)] - p[i]).Norm();
    perimeter = len[m];
    inward.assign(m, VyrMathVector(0, 0, 0));
    for (std::size_t i = 0; i < m; ++i)
    {
      const VyrMathVector a = p[i] - p[Previous(i)];
      const VyrMathVector b = p[Next(i)] - p[i];
      // Crossing the normal with a side gives the direction to its left, and the sum for both
      // sides halves the corner. At (0,0) of a square running counterclockwise about +z the parts
      // are (1,0) and (0,1), giving (0.707,0.707), into the square. The vector points inside only
      // for a contour that runs this way about the normal.
      VyrMathVector u = normals[i] ^ a;
      VyrMathVector w = normals[i] ^ b;
      // A side of no length leaves the vector at zero. Its product with any direction is then 0,
      // so the facing test in FindFacingPair lets every direction pass.
      if (!Unit(u) || !Unit(w))
        continue;
      VyrMathVector d = u + w;
      // Where the contour doubles straight back, the two parts cancel. The incoming side's
      // direction stands in, so that there is something to normalize.
      if (d.Norm() < kEpsilon)
        d = a;
      Unit(d);
      inward[i] = d;
    }
  }
};

// The sides of a contour whose boxes, enlarged by a reach, may hold a point. Each side is listed in
// every cell of a uniform grid that its enlarged box overlaps, in the sides' order; a point's cell
// then lists every side whose box holds it, and the caller still tests each box. The cell of a
// coordinate only grows with it, so a box that holds a point overlaps the point's cell. Without a
// usable reach or extent every side is listed for every point.
class SideGrid
{
public:
  struct Box
  {
    double low[3];
    double high[3];

    // Points on the faces count as inside, which matches a foot lying exactly at the reach.
    bool Holds(const VyrMathVector& p) const
    {
      for (int c = 0; c < 3; ++c)
        if (p[c] < low[c] || p[c] > high[c])
          return false;
      return true;
    }
  };

  // Builds the enlarged boxes first and then, when it pays off, the grid over them. The reach is
  // the largest distance at which a side may still matter to a point.
  SideGrid(const Contour& contour, double reach)
  {
    const std::size_t n = contour.Size();
    _boxes.resize(n);
    bool finite = std::isfinite(reach);
    for (std::size_t j = 0; j < n; ++j)
    {
      const VyrMathVector& a = contour.p[j];
      const VyrMathVector& b = contour.p[contour.Next(j)];
      for (int c = 0; c < 3; ++c)
      {
        _boxes[j].low[c] = std::min(a[c], b[c]) - reach;
        _boxes[j].high[c] = std::max(a[c], b[c]) + reach;
        finite = finite && std::isfinite(a[c]) && std::isfinite(b[c]);
      }
    }
    for (std::size_t j = 0; j < n; ++j)
      _all.push_back(static_cast<int>(j));
    // Leaving here keeps _cells empty, which is the sign for Near to return the full list. Below
    // this line the reach is finite and positive, as the divisions by the cell width and the
    // conversions to int need.
    if (!finite || reach <= 0.0 || n < kGridFrom)
      return;
    double high[3];
    for (int c = 0; c < 3; ++c)
    {
      _origin[c] = DBL_MAX;
      high[c] = -DBL_MAX;
      for (const Box& box : _boxes)
      {
        _origin[c] = std::min(_origin[c], box.low[c]);
        high[c] = std::max(high[c], box.high[c]);
      }
    }
    // Cells as wide as the reach, fewer when that would make many more cells than sides.
    _cell = reach;
    const double most = static_cast<double>(kCellsPerSide * n);
    // Doubling ends because the product falls to 1 once a cell is wider than the extent. For 100
    // sides at most 400 cells are allowed: an extent of 40 by 40 by 2 gives 5043 cells of width 1,
    // 882 of width 2 and 121 of width 4, which is taken.
    for (;;)
    {
      double cells = 1.0;
      for (int c = 0; c < 3; ++c)
        cells *= std::floor((high[c] - _origin[c]) / _cell) + 1.0;
      if (cells <= most)
        break;
      _cell *= 2.0;
    }
    // Converted to int only now, when the loop has bounded the product of the three counts.
    for (int c = 0; c < 3; ++c)
      _count[c] = static_cast<int>(std::floor((high[c] - _origin[c]) / _cell)) + 1;
    _cells.resize(static_cast<std::size_t>(_count[0]) * _count[1] * _count[2]);
    // Sides are entered in rising order, so each cell's list is sorted too. FindFacingPair keeps
    // the first of equally good sides, and thus gets the same answer with or without the grid.
    for (std::size_t j = 0; j < n; ++j)
    {
      int from[3];
      int to[3];
      for (int c = 0; c < 3; ++c)
      {
        from[c] = CellOf(_boxes[j].low[c], c);
        to[c] = CellOf(_boxes[j].high[c], c);
      }
      for (int x = from[0]; x <= to[0]; ++x)
        for (int y = from[1]; y <= to[1]; ++y)
          for (int z = from[2]; z <= to[2]; ++z)
            _cells[Index(x, y, z)].push_back(static_cast<int>(j));
    }
  }

  const Box& BoxOf(std::size_t j) const { return _boxes[j]; }

  // The sides to try for p, in their order.
  const std::vector<int>& Near(const VyrMathVector& p) const
  {
    if (_cells.empty())
      return _all;
    return _cells[Index(CellOf(p[0], 0), CellOf(p[1], 1), CellOf(p[2], 2))];
  }

private:
  static constexpr std::size_t kGridFrom = 64;     // sides: a shorter contour is searched whole
  static constexpr std::size_t kCellsPerSide = 4;

  // Places outside the grid go to the border cells and NaN goes to cell 0, so the index always
  // stays in range. The upper bound is compared as a double, before a large value could overflow
  // an int.
  int CellOf(double x, int c) const
  {
    const double k = std::floor((x - _origin[c]) / _cell);
    if (!(k > 0.0))
      return 0;
    return k >= _count[c] - 1 ? _count[c] - 1 : static_cast<int>(k);
  }

  std::size_t Index(int x, int y, int z) const
  {
    // x varies fastest, then y, then z. Filling and lookup share this function and so cannot
    // disagree.
    return (static_cast<std::size_t>(z) * _count[1] + y) * _count[0] + x;
  }

  std::vector<Box> _boxes;
  std::vector<int> _all;
  double _origin[3] = {0.0, 0.0, 0.0};
  double _cell = 1.0;
  int _count[3] = {1, 1, 1};
  std::vector<std::vector<int>> _cells;
};

// sa is the abscissa of the contour point and sb that of the foot on the curve. The distance
// starts at the largest double, so the first candidate always replaces it.
struct FacingPair
{
  bool found = false;
  double sa = 0.0;
  double sb = 0.0;
  double distance = DBL_MAX;
};

// The point of the contour and the foot on a side across from it that face each other most
// symmetrically, over the pairs closest to each other.
FacingPair FindFacingPair(const Contour& contour, const VyrQelTessCurve* curve, double maxDistance, double tol)
{
  FacingPair pair;
  const std::size_t n = contour.Size();
  const double lambda = contour.perimeter;
  // Every point is tried against every side whose enlarged box holds it, and every foot projected
  // on the whole curve: the grid and the locator only pass over what cannot qualify.
  const SideGrid sides(contour, maxDistance);
  const VyrQelTessCurveLocator locator(curve);
  for (std::size_t i = 0; i < n; ++i)
  {
    const VyrMathVector& pi = contour.p[i];
    double best = DBL_MAX;
    bool candidate = false;
    double candidateS = 0.0;
    VyrMathVector candidateF;
    for (const int side : sides.Near(pi))
    {
      const std::size_t j = static_cast<std::size_t>(side);
      const std::size_t k = contour.Next(j);
      // The two sides that meet at the point are left out, since it would only project on itself.
      if (j == i || k == i)
        continue;
      const VyrMathVector& a = contour.p[j];
      const VyrMathVector& b = contour.p[k];
      if (!sides.BoxOf(j).Holds(pi))
        continue;
      double t = 0.0;
      double u = 0.0;
      double foot[3];
      double d2 = 0.0;
      // Only a projection that returns 0 counts. The foot must also be apart from the point and
      // within maxDistance, compared as squares.
      if (VyrQelMath::ProjectPointOnSegment(a.Data(), b.Data(), pi.Data(), kProjectionTolerance, t, u, foot, d2) != 0 ||
          d2 < kEpsilon || d2 > maxDistance * maxDistance)
        continue;
      const VyrMathVector f = ToVector(foot);
      const double sf = Project(locator, f);
      // The contour gap is the shorter way round. With a perimeter of 100 and a point at 10, a
      // foot at 90 is only 20 away and is rejected below 35, while one at 55 is 45 away and
      // qualifies. This keeps out neighbours around a bend.
      const double apart = std::fabs(contour.len[i] - sf);
      if (std::min(apart, lambda - apart) < kOpposite * lambda)
        continue;
      VyrMathVector towards = f - pi;
      VyrMathVector back = pi - f;
      // The foot must lie on the inward side of the point, so that the pair spans the contour and
      // not a notch outside it.
      if (!Unit(towards) || !Unit(back) || towards * contour.inward[i] < 0.0)
        continue;
      VyrMathVector w1 = contour.p[contour.Previous(i)] - pi;
      VyrMathVector w2 = contour.p[contour.Next(i)] - pi;
      VyrMathVector g1 = PointAt(curve, sf - tol) - f;
      VyrMathVector g2 = PointAt(curve, sf + tol) - f;
      if (!Unit(w1) || !Unit(w2) || !Unit(g1) || !Unit(g2))
        continue;
      // Adds the unevenness at both ends: how differently the two branches at the foot, and the
      // two at the point, lean against the connecting line. Angles of 80 and 100 degrees at the
      // foot and 90 and 90 at the point give 20, under the limit of 45; an even crossing gives 0.
      const double symmetry = std::fabs(Degrees(g2, back) - Degrees(g1, back)) +
                              std::fabs(Degrees(w1, towards) - Degrees(w2, towards));
      if (symmetry < kSymmetry && symmetry < best)
      {
        best = symmetry;
        candidate = true;
        candidateS = sf;
        candidateF = f;
      }
    }
    // Strictly shorter, so the earliest point keeps the place when distances are equal.
    if (candidate && (pi - candidateF).Norm() < pair.distance)
    {
      pair.found = true;
      pair.sa = contour.len[i];
      pair.sb = candidateS;
      pair.distance = (pi - candidateF).Norm();
    }
  }
  return pair;
}

// Wraps an abscissa once round a loop: 102 on a perimeter of 100 becomes 2. One turn is enough
// here, because callers add at most half a perimeter to a value already in range. The perimeter
// itself is not turned into 0.
double Cyclic(double s, double lambda)
{
  if (s > lambda)
    return s - lambda;
  if (s < 0.0)
    return s + lambda;
  return s;
}

// One walk of the two abscissas towards the tip between them; false when a balancing fails.
bool WalkToTip(VyrQelTessCurve* curve, double& s1, double& s2, double step, double lambda, double direction,
               double& gap)
{
  gap = 0.0;
  for (int round = 0; round < kWalkBound; ++round)
  {
    s1 = Cyclic(s1 + direction * step, lambda);
    s2 = Cyclic(s2 - direction * step, lambda);
    double d = 0.0;
    if (FAILED(VyrQelTessCurveServices::OptimizePosition(curve, s1, s2, step, 0.0, 0.5, d, nullptr, nullptr)))
      return false;
    const double apart = std::fabs(s2 - s1);
    // The shorter way round, since either abscissa may have wrapped past the start. With a
    // perimeter of 100, abscissas 98 and 2 are 4 apart, not 96.
    gap = std::min(apart, lambda - apart);
    if (d <= kEpsilon || gap <= kPeakEnd * step)
      break;
  }
  return true;
}

// The pairs of points of the two sides walked in step.
struct WidthWalk
{
  VyrRawColldouble* points1;
  VyrRawColldouble* points2;
  double minimum = DBL_MAX;
  double maximum = -DBL_MAX;
  double sum = 0.0;
  int count = 0;

  void Record(const VyrMathVector& a, const VyrMathVector& b)
  {
    const double w = (a - b).Norm();
    for (int k = 0; k < 3; ++k)
    {
      points1->Append(a[k]);
      points2->Append(b[k]);
    }
    minimum = std::min(minimum, w);
    maximum = std::max(maximum, w);
    sum += w;
    ++count;
  }
};

// A working copy of a curve in the given orientation, or null.
VyrQelTessCurve* WorkingCopy(const VyrQelTessCurve* curve, int orientation)
{
  if (orientation == 1)
    return curve->Clone();
  return new VyrQelTessCurve(curve->GetNumberOfPoints(), curve->GetCoordinates(), -1, nullptr);
}

bool IsMeasurable(const VyrQelTessCurve* curve)
{
  const double length = curve->GetLength(-1);
  // Adding 1 and comparing treats as zero any length too small to change 1 in double precision,
  // such as 1e-17.
  return length + 1.0 != 1.0 && curve->GetNumberOfPoints() >= 2 && curve->GetCoordinates();
}

// Steps along both curves in equal fractions of their lengths and records the distance of each
// pair. When the lengths differ by 1% or more, each step is also drawn towards the mutual
// projections. Every failure returns before the first pair is recorded, so the point lists are
// then still empty.
HRESULT Walk(VyrQelTessCurve* c1, int o1, VyrQelTessCurve* c2, int o2, double step, unsigned char noEnds,
             WidthWalk& walk)
{
  if (!c1 || !c2 || step < kEpsilon || std::abs(o1) != 1 || std::abs(o2) != 1)
    return E_INVALIDARG;
  if (!IsMeasurable(c1) || !IsMeasurable(c2))
    return VYR_FAIL("a curve has no length or under two points");
  OwnedCurve copy1(WorkingCopy(c1, o1));
  if (!copy1)
    return VYR_FAIL("the first curve could not be copied");
  OwnedCurve copy2(WorkingCopy(c2, o2));
  if (!copy2)
    return VYR_FAIL("the second curve could not be copied");
  // Ownership moves from the copies to shorter and longer, after which copy1 and copy2 are empty.
  // With equal lengths the first curve takes the role of the shorter.
  const bool secondShorter = copy2->GetLength(-1) < copy1->GetLength(-1);
  OwnedCurve shorter(secondShorter ? copy2.release() : copy1.release());
  OwnedCurve longer(secondShorter ? copy1.release() : copy2.release());
  const double ls = shorter->GetLength(-1);
  double lg = longer->GetLength(-1);
  const bool adaptive = ls * kAdaptive <= lg;

  if (IsClosedForWidth(c1) && IsClosedForWidth(c2))
  {
    // Restart the longer loop where the shorter one starts; a cut at either end of it leaves it as it is.
    const double s0 = Project(longer.get(), PointAt(shorter.get(), 0.0));
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    longer->Split(s0, first, second);
    if (first && second)
    {
      // The part after the cut comes first and the part before it second, so the loop begins at
      // the cut and returns to it. The two pieces are given up once the joined curve has been
      // built.
      VyrQelTessCurve* const pieces[2] = {second, first};
      const int orientations[2] = {1, 1};
      auto* restarted = new VyrQelTessCurve(2, pieces, orientations);
      first->Release();
      second->Release();
      if (restarted->GetNumberOfPoints() < 2)
      {
        restarted->Release();
        return VYR_FAIL("the longer loop restarted at the shorter one's start has under two points");
      }
      longer.reset(restarted);
      // The joined curve's length replaces the old one, because the step hg and the limits of the
      // walk are derived from it.
      lg = longer->GetLength(-1);
    }
    else
    {
      if (first)
        first->Release();
      if (second)
        second->Release();
    }
  }

  // One count serves both curves and is the largest demand: lengths 10 and 12 with step 1 ask for
  // 10 and 12, but a curve of 20 points raises n to 20, giving steps of 0.5 and 0.6.
  const int n = std::max({static_cast<int>(std::floor(ls / step + 0.5)), static_cast<int>(std::floor(lg / step + 0.5)),
                          c1->GetNumberOfPoints(), c2->GetNumberOfPoints(), 3});
  const double hs = ls / n;
  const double hg = lg / n;
  const VyrQelTessCurve* s = shorter.get();
  const VyrQelTessCurve* g = longer.get();
  if (noEnds == 0)
    walk.Record(PointAt(s, 0.0), PointAt(g, 0.0));
  // The walk begins one step in, because the pair at the start is recorded above or left out on
  // purpose.
  double sigma = hs;
  double gamma = hg;
  double sigmaPrevious = 0.0;
  double gammaPrevious = 0.0;
  // Moves an adapted abscissa back within three steps ahead of the last one, and forward when it fell behind.
  auto bound = [](double adapted, double previous, double h) {
    if (adapted > previous && adapted - previous > 3.0 * h)
      return previous + 3.0 * h;
    if (adapted < previous)
      return previous + 0.5 * h;
    return adapted;
  };
  // Adapting can make a walk advance more slowly than its nominal step, so more than n rounds are
  // allowed, with 3n as the limit.
  for (int round = 0; round < 3 * n; ++round)
  {
    VyrMathVector a = PointAt(s, sigma);
    VyrMathVector b = PointAt(g, gamma);
    if (adaptive)
    {
      // Meets halfway between the even step and the other point's projection: at 4 with a
      // projection at 6 the abscissa becomes 5. Both values are computed from the unadapted pair,
      // so neither influences the other.
      const double sigmaAdapted = bound((sigma + Project(s, b)) / 2.0, sigmaPrevious, hs);
      const double gammaAdapted = bound((gamma + Project(g, a)) / 2.0, gammaPrevious, hg);
      if (sigmaAdapted < 0.0 || sigmaAdapted > ls || gammaAdapted < 0.0 || gammaAdapted > lg)
        break;
      // The adapted pair is taken only if both curves advance by more than half a step. Otherwise
      // the even pair stands, which keeps the walk moving.
      if (std::fabs(sigmaAdapted - sigmaPrevious) > 0.5 * hs && std::fabs(gammaAdapted - gammaPrevious) > 0.5 * hg)
      {
        sigma = sigmaAdapted;
        gamma = gammaAdapted;
        a = PointAt(s, sigma);
        b = PointAt(g, gamma);
      }
    }
    // Stops when another step would leave either curve, before the present pair is recorded; the
    // end pair then closes the walk. Equal lengths of 10 with n = 10 give inner pairs at 1 to 9,
    // and 11 pairs with both ends.
    if (sigma + hs < 0.0 || sigma + hs > ls || gamma + hg < 0.0 || gamma + hg > lg)
      break;
    walk.Record(a, b);
    sigmaPrevious = sigma;
    gammaPrevious = gamma;
    sigma += hs;
    gamma += hg;
  }
  if (noEnds == 0)
    walk.Record(PointAt(s, ls), PointAt(g, lg));
  return S_OK;
}
}  // namespace

// Slides both ends of the curve inwards, balancing them each round, until the part between them is
// flat or short, and takes the middle of that part as the tip. A chord longer than maxDistance
// after a round fails the call.
HRESULT VyrQelTessCurveServices::ComputePeakPoint(VyrQelTessSupport* support, VyrQelTessCurve* curve, double* peak,
                                                  double maxDistance)
{
  if (!curve || !support)
    return VYR_FAIL("no curve or no support");
  const double length = curve->GetLength(-1);
  const double step = kPeakStep * length;
  double s1 = 0.0;
  double s2 = length;
  double chord = (PointAt(curve, 0.0) - PointAt(curve, length)).Norm();
  // The step is 2% of the length, so this holds only for a curve of length 0.
  if (length <= kPeakEnd * step)
  {
    PointAt(curve, length / 2.0).GetCoord(peak);
    return S_OK;
  }
  HRESULT result = S_OK;
  // Arc over chord measures the bulge: a half circle has about 1.57 and goes on, a quarter circle
  // about 1.11 and stops. Ends that already coincide stop at once, which also avoids the division
  // by zero, and the peak is then the middle of the curve.
  while (!(s2 < s1 || chord <= kEpsilon || (s2 - s1) / chord <= kBulge))
  {
    s1 += step;
    s2 -= step;
    result = OptimizePosition(curve, s1, s2, step, 0.0, 0.5, chord, nullptr, nullptr);
    if (FAILED(result) || chord > maxDistance || chord < kEpsilon)
      return VYR_FAIL("the chord between the walked positions fails, is too long or vanishes");
    if (s2 - s1 <= kPeakEnd * step)
      break;
  }
  PointAt(curve, (s1 + s2) / 2.0).GetCoord(peak);
  return result;
}

// Slides the ends inwards only while the part between them is longer than three chords, then takes
// the middle of that part. This leaves more of the bulge in play than ComputePeakPoint does.
HRESULT VyrQelTessCurveServices::ComputePeakPointMostDistant(VyrQelTessSupport* support, VyrQelTessCurve* curve,
                                                             double* peak, double maxDistance, double)
{
  if (!curve || !support)
    return VYR_FAIL("no curve or no support");
  const double length = curve->GetLength(-1);
  const double step = kPeakStep * length;
  double s1 = 0.0;
  double s2 = length;
  double chord = (PointAt(curve, 0.0) - PointAt(curve, length)).Norm();
  HRESULT result = S_OK;
  if (length > kLongBulge * chord)
  {
    do
    {
      if (s2 < s1)
        break;
      s1 += step;
      s2 -= step;
      result = OptimizePosition(curve, s1, s2, step, 0.0, 0.5, chord, nullptr, nullptr);
      if (FAILED(result) || chord > maxDistance || chord < kEpsilon)
        return VYR_FAIL("the chord between the walked positions fails, is too long or vanishes");
    } while (s2 - s1 > kLongBulge * chord);
  }

  VyrQel2DPointOnSupport first(support, PointAt(curve, s1).Data());
  VyrQel2DPointOnSupport second(support, PointAt(curve, s2).Data());
  first.LocateOnSupport(nullptr, 0);
  second.LocateOnSupport(nullptr, 0);
  // The bridge only serves to show that the two ends can be joined on the support; its shape is
  // not used. Without it, or without the cut part, the other peak search is run on the whole
  // curve. Both curves are released through their owners.
  VyrQelTessCurve* bridge = nullptr;
  ComputeCurveBetween(support, &first, &second, bridge, 0);
  OwnedCurve ownedBridge(bridge);
  VyrQelTessCurve* arc = nullptr;
  curve->Split(s1, s2, arc);
  OwnedCurve ownedArc(arc);
  if (bridge && arc)
    PointAt(arc, arc->GetLength(-1) / 2.0).GetCoord(peak);
  else
    ComputePeakPoint(support, curve, peak, maxDistance);
  return result;
}

// Finds a pair facing each other across the contour, then walks from it both ways round to the two
// tips. peaks needs room for six doubles. S_OK is also returned when there are too few points, no
// facing pair or a failed balancing, and peaks is then left unwritten, so the caller should set it
// beforehand.
HRESULT VyrQelTessCurveServices::ComputePeakPoints(VyrQelTessSupport* support, VyrQelTessCurve* curve, double* peaks,
                                                   double maxDistance, double)
{
  if (!curve || !support)
    return E_FAIL;
  double* xyz = nullptr;
  int n = curve->GetCoordinates(xyz);
  // Takes charge of the array before it is filtered, so every return below frees it.
  const std::unique_ptr<double[]> owned(xyz);
  VyrQelMath::FilterCoordinates(n, xyz);
  if (n < 2)
    return S_OK;

  Contour contour;
  contour.Build(support, xyz, n);
  const double tol = kModelTolerance * support->GetScaleFactor();
  const double lambda = contour.perimeter;
  const double step = kPeakStep * lambda;
  const FacingPair pair = FindFacingPair(contour, curve, maxDistance, tol);
  if (!pair.found)
    return S_OK;

  double forward1 = pair.sa;
  double forward2 = pair.sb;
  double forwardGap = 0.0;
  if (!WalkToTip(curve, forward1, forward2, step, lambda, 1.0, forwardGap))
    return S_OK;
  // Starts again from the facing pair, not from where the first walk ended. Nothing is written to
  // peaks until both walks have succeeded, so the caller gets both tips or neither.
  double backward1 = pair.sa;
  double backward2 = pair.sb;
  double backwardGap = 0.0;
  if (!WalkToTip(curve, backward1, backward2, step, lambda, -1.0, backwardGap))
    return S_OK;
  // Halfway across the remaining gap. With a perimeter of 100 and a pair at 10 and 60, if
  // balancing changes nothing, the forward walk ends at 34 and 36 and gives 35. The backward walk
  // ends at 86 and 84; there the second abscissa is the lower one, so half the gap is added to it
  // and gives 85.
  PointAt(curve, Cyclic(forward1 + forwardGap / 2.0, lambda)).GetCoord(peaks);
  PointAt(curve, Cyclic(backward2 + backwardGap / 2.0, lambda)).GetCoord(peaks + 3);
  return S_OK;
}

// The two coordinate collections without a name are not read. On failure minimum and maximum keep
// their reversed extremes and mean stays 0. A walk that succeeds without recording a pair,
// possible when noEnds leaves out the ends, gives the largest double as mean.
HRESULT VyrQelTessCurveServices::ComputeWidth(VyrQelTessCurve* c1, int o1, VyrRawColldouble*, VyrQelTessCurve* c2,
                                              int o2, VyrRawColldouble*, double step, unsigned char noEnds,
                                              double& minimum, double& maximum, double& mean,
                                              VyrRawColldouble& points1, VyrRawColldouble& points2)
{
  points1.RemoveAll();
  points2.RemoveAll();
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  mean = 0.0;
  WidthWalk walk{&points1, &points2};
  const HRESULT hr = Walk(c1, o1, c2, o2, step, noEnds, walk);
  if (FAILED(hr))
    return hr;
  if (walk.count > 0)
  {
    minimum = walk.minimum;
    maximum = walk.maximum;
    mean = walk.sum / walk.count;
  }
  else
    mean = DBL_MAX;
  return S_OK;
}

// Runs the full version with local point lists and keeps only the three measures.
HRESULT VyrQelTessCurveServices::ComputeWidth(VyrQelTessCurve* c1, int o1, VyrRawColldouble* unused1,
                                              VyrQelTessCurve* c2, int o2, VyrRawColldouble* unused2, double step,
                                              unsigned char noEnds, double& minimum, double& maximum, double& mean)
{
  VyrRawColldouble points1;
  VyrRawColldouble points2;
  return ComputeWidth(c1, o1, unused1, c2, o2, unused2, step, noEnds, minimum, maximum, mean, points1, points2);
}

// Keeps the pairs of points and drops the measures; the return code is that of the width walk.
HRESULT VyrQelTessCurveServices::ComputeSampling(VyrQelTessCurve* c1, int o1, VyrRawColldouble* unused1,
                                                 VyrQelTessCurve* c2, int o2, VyrRawColldouble* unused2, double step,
                                                 unsigned char noEnds, VyrRawColldouble& points1,
                                                 VyrRawColldouble& points2)
{
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  return ComputeWidth(c1, o1, unused1, c2, o2, unused2, step, noEnds, minimum, maximum, mean, points1, points2);
}

// Cuts a closed contour at its two farthest points and returns the stretches between them as new
// curves, without the two cutting points. On success the caller has to release both; on failure
// both are null.
HRESULT VyrQelTessCurveServices::ComputeWidth(VyrQelTessCurve* curve, double step, double& minimum, double& maximum,
                                              double& mean, VyrQelTessCurve*& side1, VyrQelTessCurve*& side2)
{
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  mean = 0.0;
  side1 = side2 = nullptr;
  if (!curve || step < kEpsilon)
    return E_INVALIDARG;
  if (curve->GetLength(-1) + 1.0 == 1.0)
    return VYR_FAIL("the curve has no length");
  std::vector<double> xyz(3 * static_cast<std::size_t>(std::max(curve->GetNumberOfPoints(), 1)));
  double* data = xyz.data();
  const int c = curve->GetCompactedCoordinates(data, nullptr);
  // A curve not flagged as closed still qualifies when its first and last compacted points
  // practically coincide.
  if (!curve->IsClose())
  {
    const VyrMathVector first = ToVector(&xyz[0]);
    const VyrMathVector last = ToVector(&xyz[3 * static_cast<std::size_t>(c - 1)]);
    if (!((first - last).Norm() < kClosingGap))
      return VYR_FAIL("the curve is not closed");
  }
  // The last compacted point repeats the first and is dropped, so it is neither paired with it nor
  // taken twice. 7 compacted points are thus the fewest accepted.
  const int m = c - 1;
  if (m < kFewestContourPoints)
    return VYR_FAIL("the contour has too few points");
  int i = 0;
  int j = 0;
  const double diameter = VyrQelMath::Diameter(m, data, i, j);
  // The loops below count up from i to j, so the pair must be in rising order.
  if (i > j)
    std::swap(i, j);
  // Neighbouring points leave nothing between them. The neighbours across the seam, 0 and m - 1,
  // pass this test, but leave the second side empty and fail the count below.
  if (j - i <= 1)
    return VYR_FAIL("the contour's diameter joins two neighbouring points");
  if (VyrTrace* print = VyrQelTraceServices::_Print; print && print->IsActive())
  {
    print->TraPrint("Number1 = %d, coor= %f, %f, %f\n", i, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    print->TraPrint("Number2 = %d, coor= %f, %f, %f\n", j, xyz[3 * j], xyz[3 * j + 1], xyz[3 * j + 2]);
  }
  std::vector<double> one;
  std::vector<double> two;
  auto take = [&](std::vector<double>& side, int k) {
    side.insert(side.end(), xyz.begin() + 3 * k, xyz.begin() + 3 * k + 3);
  };
  for (int k = i + 1; k < j; ++k)
    take(one, k);
  // The second side runs from j to the end and on from the start to i, in the contour's own order.
  // With m = 12, i = 2 and j = 8 the first side gets points 3 to 7 and the second 9, 10, 11, 0 and
  // 1.
  for (int k = j + 1; k < m; ++k)
    take(two, k);
  for (int k = 0; k < i; ++k)
    take(two, k);
  const int count1 = static_cast<int>(one.size() / 3);
  const int count2 = static_cast<int>(two.size() / 3);
  if (count1 < 2 || count2 < 2)
    return VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Less than two points for tessCurve\"", E_FAIL);
  if (VyrQelMath::Diameter(count1, one.data()) > kSideDiameter * diameter ||
      VyrQelMath::Diameter(count2, two.data()) > kSideDiameter * diameter)
    return VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid tesscurve diameter\"", E_FAIL);
  side1 = new VyrQelTessCurve(count1, one.data(), 1, nullptr);
  side2 = new VyrQelTessCurve(count2, two.data(), 1, nullptr);
  minimum = 0.0;
  return S_OK;
}

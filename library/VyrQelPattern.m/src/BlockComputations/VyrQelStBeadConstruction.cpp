// The construction points and curves of a bead, computed from the boundary of its face alone: the
// peak of every cap (where the bead's middle line meets the boundary), the two hook points beside it
// placed so that the cap between them has a prescribed depth, the cut between the hooks, and the
// points and curves of the odd pattern inside each cap. The studio is not changed.
#include "VyrQelStBeadComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Bead = VyrQelStBeadComputation;

constexpr double kLongBead = 8.0;     // of h: above, the peaks come from the medial axis
constexpr double kVeryLongBead = 16.0;  // of h: above, a blunt cap starts its hooks farther off
constexpr double kShortBead = 2.2;    // of h
constexpr double kShortOffset = 0.16666;  // of the boundary length, on the shortest beads
constexpr double kBluntCap = 140.0;   // degrees between the directions to the first hook guesses
constexpr double kDeepCap = 1.2;      // of h: the depth wanted for the cap of a long bead
constexpr double kShallowCap = 0.6;   // of h: on a short one
// For a wanted depth of 1.2 h, depths from 1.08 h to 1.32 h are accepted.
constexpr double kDepthWindow = 0.1;  // the relative window in which a depth is accepted
constexpr int kDepthIterations = 3;
constexpr double kOptimizeStep = 0.02;  // of the boundary length
constexpr double kCutOffset = 0.8;      // of h: where the odd pattern's cut points lie on the cut
constexpr double kRayMinDistance = 0.5;  // of hmin
constexpr double kUnset = -1.0;          // every coordinate of a peak slot not filled

void Trace(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

// Corrects by one turn at most, so s must lie within one length of the curve's range. With a
// length of 10, -1 becomes 9 and 11 becomes 1, while 10 itself stays 10.
double Wrap(double s, double length)
{
  if (s < 0.0)
    return s + length;
  if (s > length)
    return s - length;
  return s;
}

// An abscissa outside the curve is clamped to the nearest end, not carried round. Callers that
// step past the origin of the closed boundary must use Wrap first.
VyrMathPoint At(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  VyrMathPoint point;
  curve->GetCoorOnTess(std::clamp(s, 0.0, curve->GetLength(-1)), segment, point.Data());
  return point;
}

// The abscissa starts at -1, so a projection that does not set it comes back negative; the corner
// checks rely on that.
double AbscissaOf(const VyrQelTessCurve* curve, const VyrMathPoint& point)
{
  double foot[3] = {};
  double s = -1.0;
  double d = 0.0;
  curve->ClosestPoint(point.Data(), foot, s, d);
  return s;
}

// The points of the curve from s0 to s1, appended.
void Gather(const VyrQelTessCurve* curve, double s0, double s1, double scale, std::vector<double>& xyz)
{
  const double length = curve->GetLength(-1);
  double* points = nullptr;
  const int n = curve->GetCoordinates(std::clamp(s0, 0.0, length), std::clamp(s1, 0.0, length), points, scale, 0.0);
  // Takes charge of the array that GetCoordinates hands back, so it is freed on every path once
  // its points are copied.
  const std::unique_ptr<double[]> held(points);
  if (n > 0 && points)
    xyz.insert(xyz.end(), points, points + 3 * n);
}

// The boundary from s0 to s1, or through the curve's origin (from s1 to the end, then from the start
// to s0) when it wraps.
std::vector<double> Arc(const VyrQelTessCurve* curve, double lo, double hi, bool wraps, double scale)
{
  std::vector<double> xyz;
  if (wraps)
  {
    // The part up to the end must come before the part from the origin, or the polyline would jump
    // across the bead. With a length of 20, lo 1.5 and hi 19.5, the points run from 19.5 to 20 and
    // then from 0 to 1.5.
    Gather(curve, hi, curve->GetLength(-1), scale, xyz);
    Gather(curve, 0.0, lo, scale, xyz);
  }
  else
    Gather(curve, lo, hi, scale, xyz);
  return xyz;
}

// Expects three doubles per point. The new curve's reference belongs to the caller, which passes
// it on to SetCurve.
VyrQelTessCurve* NewCurve(const std::vector<double>& xyz)
{
  return new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
}

// The steps of ComputePointsAndTessCurves, over the boundary curve they share.
class BeadConstruction
{
public:
  explicit BeadConstruction(Bead& bead) : _bead(bead) {}
  ~BeadConstruction()
  {
    if (_boundary)
      _boundary->Release();
  }

  // The order matters: peaks need the width bound, hooks need the peaks, and the odd points and
  // cross curves read back the points and curves recorded before them. A failure code from
  // PlaceHooks itself stops the run, whereas the code of the cut computation is carried in result
  // while the remaining steps go on.
  HRESULT Run()
  {
    if (!_bead.PartitionStudio || !_bead.Partition)
      return E_UNEXPECTED;
    _support = _bead.PartitionStudio->GetGeomSupport();
    if (!_support)
      return VYR_FAIL("the bead face's studio has no geometric support");
    _h = _bead.MeshSize;
    _scale = VyrTolerance::ConvertScaleCategoryToScale(_support->GetScale());
    VYR_TRY(BuildBoundary());
    ComputeWidthBound();
    VYR_TRY(ComputePeaks());
    HRESULT result = S_OK;
    for (int end = 0; end < _bead.NbEnds; ++end)
    {
      const HRESULT placed = PlaceHooks(end, result);
      if (FAILED(placed))
        return placed;
    }
    if (_bead.Name == "HalfBead")
      VYR_TRY(PlaceOpenSideCorners());
    // Entries 0 and 1 belong to the first end, 2 and 3 to the second, so a half bead computes just
    // the first two.
    for (int j = 0; j < 2 * _bead.NbEnds; ++j)
      ComputeOddPoints(j);
    ComputeCrossCurves();
    ComputeLongSides();
    return result;
  }

private:
  // The closed boundary curve over the face's edges, in boundary order.
  HRESULT BuildBoundary()
  {
    unsigned int n = 0;
    VyrIQelStPartition** fathers = _bead.Partition->GetFathers(n);
    if (!fathers || n == 0)
      return E_UNEXPECTED;
    std::vector<VyrIQelStPartition*> edges;
    std::vector<int> orientations;
    for (unsigned int i = 0; i < n; ++i)
      if (fathers[i] && fathers[i]->GetDimension() == 1)
      {
        // The edge and its orientation go into the lists together, so that one index serves both.
        // The orientation is asked for with the father's index i, which runs ahead of the edge's
        // position once a father of another dimension has been skipped.
        edges.push_back(fathers[i]);
        orientations.push_back(_bead.Partition->GetFatherOrientation(i));
        _edges.Add(fathers[i]);
        _orientations.Append(orientations.back());
      }
    if (FAILED(VyrQelExtIStPartition1D::BuildGeometry(static_cast<int>(edges.size()), edges.data(),
                                                      orientations.data(), _boundary)))
      return E_UNEXPECTED;
    if (!_boundary)
      return VYR_FAIL("the bead's boundary gives no curve");
    _length = _boundary->GetLength(-1);
    return S_OK;
  }

  // w: a bound on the width of the bead, from the distances across the boundary.
  void ComputeWidthBound()
  {
    // Pairs each sample i with the one half the samples further on, which lies roughly opposite,
    // and doubles the smallest distance found. With h = 1 and a smallest distance of 2 the bound
    // is 4; it never exceeds 6 h.
    double* xyz = nullptr;
    int n = _boundary->GetCoordinates(xyz);
    const std::unique_ptr<double[]> held(xyz);
    // Kept when the boundary gives no usable samples; doubled, it equals the cap of 6 h.
    double dmin = 3.0 * _h;
    if (n > 0 && SUCCEEDED(VyrQelMath::FilterCoordinates(n, xyz)) && n >= 2)
    {
      dmin = std::numeric_limits<double>::max();
      // With an odd number of samples the last one has no partner: 9 samples give the pairs 0-4 to
      // 3-7.
      for (int i = 0; i < n / 2; ++i)
        dmin = std::min(dmin, VyrMathPoint(xyz + 3 * i).DistanceTo(VyrMathPoint(xyz + 3 * (i + n / 2))));
    }
    _width = std::min(6.0 * _h, 2.0 * dmin);
  }

  // Chooses the search by shape: the medial axis for a long bead, the two farthest boundary points
  // for a short one, and the point farthest from the chord for a half bead.
  HRESULT ComputePeaks()
  {
    double peaks[6] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    HRESULT found = S_OK;
    if (_bead.Name == "Bead")
    {
      if (_length > kLongBead * _h)
        found = VyrQelTessCurveServices::ComputePeakPoints(_support, _boundary, peaks, _width, 0.0);
      else
        found = FarthestPoints(peaks);
    }
    else
      found = HalfBeadPeak(peaks);
    // A search that finds no peak leaves its slot as it was: that is a failure too.
    const int nbPeaks = _bead.Name == "Bead" ? 2 : 1;
    for (int k = 0; k < nbPeaks && SUCCEEDED(found); ++k)
      if (peaks[3 * k] == kUnset && peaks[3 * k + 1] == kUnset && peaks[3 * k + 2] == kUnset)
        found = VYR_FAIL("the peak of a bead end was not found");
    if (FAILED(found))
    {
      Trace("VyrQelStBeadComputation::ComputePointsAndTessCurves: Medial Axis catch-up failed\n");
      return found;
    }
    _peaks[0] = VyrMathPoint(peaks);
    // For a half bead this slot still holds the unset coordinates; nothing reads it, because
    // PlaceHooks runs for one end.
    _peaks[1] = VyrMathPoint(peaks + 3);
    return S_OK;
  }

  // Takes the two ends of the boundary's diameter as peaks. Which of them becomes end 0 follows
  // from the index order that Diameter returns.
  HRESULT FarthestPoints(double peaks[6])
  {
    double* xyz = nullptr;
    const int n = _boundary->GetCompactedCoordinates(xyz, nullptr);
    const std::unique_ptr<double[]> held(xyz);
    int i = -1;
    int j = -1;
    if (n < 2 || VyrQelMath::Diameter(n, xyz, i, j) < 0.0 || i < 0 || j < 0)
      return VYR_FAIL("the bead's boundary has no two distinct points");
    std::copy(xyz + 3 * i, xyz + 3 * i + 3, peaks);
    std::copy(xyz + 3 * j, xyz + 3 * j + 3, peaks + 3);
    return S_OK;
  }

  // The one peak of a half bead: the point of the part of the boundary away from the open side that
  // lies farthest from its chord.
  HRESULT HalfBeadPeak(double peaks[6])
  {
    if (_bead.Corners.GetNumberOf() != 2 || !_bead.Corners[0] || !_bead.Corners[1])
      return VYR_FAIL("a half bead needs the two corners of its open side");
    double a = ProjectCorner(0);
    double b = ProjectCorner(1);
    if (a < 0.0 || b < 0.0)
      return VYR_FAIL("a corner of the half bead is not on its boundary");
    // Sorting lets the two cases below differ just in whether the wanted part contains the curve's
    // origin.
    if (a > b)
      std::swap(a, b);
    VyrQelTessCurve* part = nullptr;
    // The cap is taken to be the longer of the two parts between the corners. With a length of 10,
    // corners at 2 and 9 keep 2 to 9, while corners at 2 and 4 keep 4 to 10 followed by 0 to 2.
    if (b - a > _length / 2.0)
      _boundary->Split(a, b, part);
    else
    {
      VyrQelTessCurve* pieces[2] = {nullptr, nullptr};
      _boundary->Split(b, _length, pieces[0]);
      _boundary->Split(0.0, a, pieces[1]);
      if (pieces[0] && pieces[1])
      {
        const int forward[2] = {1, 1};
        part = new VyrQelTessCurve(2, pieces, forward);
      }
      else
        part = pieces[0] ? pieces[0]->Clone() : (pieces[1] ? pieces[1]->Clone() : nullptr);
      for (VyrQelTessCurve* piece : pieces)
        if (piece)
          piece->Release();
    }
    if (!part)
      return VYR_FAIL("the half bead's cap part of the boundary could not be cut out");
    const HRESULT found = VyrQelTessCurveServices::ComputePeakPointMostDistant(_support, part, peaks, _width, 0.0);
    part->Release();
    return found;
  }

  // Projects the centre of the corner partition on the boundary. A negative value means failure,
  // so both callers test for it before using the abscissa.
  double ProjectCorner(int k)
  {
    double center[3] = {};
    if (FAILED(_bead.Corners[k]->EstimateCenter(center)))
      return -1.0;
    return AbscissaOf(_boundary, VyrMathPoint(center));
  }

  // The hooks, the cut and the cap arc of one end; result receives the cut's own result code.
  HRESULT PlaceHooks(int end, HRESULT& result)
  {
    // The hooks start at equal distances d on both sides of the peak, then move towards or away
    // from it until the cap between them has the wanted depth, in at most three rounds.
    VyrMathPoint P = _peaks[end];
    double s = AbscissaOf(_boundary, P);
    // With h = 1, a boundary of length 10 starts at 1, one of length 5 at 0.5, and one of length 2
    // at about 0.33. The last case scales with the boundary, so the two guesses stay on a small
    // part of it.
    double d = _length > kLongBead * _h ? _h : (_length > kShortBead * _h ? 0.5 * _h : kShortOffset * _length);
    if (_length > kVeryLongBead * _h)
    {
      VyrMathVector before = At(_boundary, Wrap(s - d, _length)) - P;
      VyrMathVector after = At(_boundary, Wrap(s + d, _length)) - P;
      if (SUCCEEDED(VyrQelMath::Normalize(before)) && SUCCEEDED(VyrQelMath::Normalize(after)))
      {
        // The directions from the peak to the two guesses open towards 180 degrees when the cap is
        // flat. The clamp keeps rounding in the dot product from pushing acos out of its domain.
        const double angle = std::acos(std::clamp(before * after, -1.0, 1.0)) * 180.0 / std::numbers::pi;
        if (angle > kBluntCap)
          d = 3.0 * _h;
      }
    }
    // Each value is wrapped by itself, so lo can end up above hi. With s = 0.5, d = 1 and a length
    // of 20 they become 19.5 and 1.5; the swap in the loop puts them back in order.
    double lo = Wrap(std::min(s - d, s + d), _length);
    double hi = Wrap(std::max(s - d, s + d), _length);
    const bool longBead = _bead.NbEnds == 2 && _length > kLongBead * _h;
    const double target = (_length > kLongBead * _h ? kDeepCap : kShallowCap) * _h;
    bool wraps = false;
    std::vector<double> arc;
    for (int iteration = 0; iteration < kDepthIterations; ++iteration)
    {
      if (longBead)
      {
        double distance = 0.0;
        VyrQelTessCurveServices::OptimizePosition(_boundary, lo, hi, kOptimizeStep * _length, 0.0, 0.5, distance,
                                                  nullptr, nullptr);
      }
      if (lo > hi)
        std::swap(lo, hi);
      const VyrMathPoint H1 = At(_boundary, lo);
      const VyrMathPoint H2 = At(_boundary, hi);
      // Once lo and hi are sorted, a gap of more than half the boundary means that the cap is the
      // other part, the one through the origin.
      wraps = hi - lo > _length / 2.0;
      if (longBead)
      {
        // On a long bead the peak is moved to the middle of the cap, since the hooks may no longer
        // lie evenly about it. For lo 1.5, hi 19.5 and a length of 20, the cap is 2 long and its
        // middle is 19.5 + 1 = 20.5, wrapped to 0.5.
        s = wraps ? Wrap(hi + (_length - (hi - lo)) / 2.0, _length) : (hi + lo) / 2.0;
        P = At(_boundary, s);
      }
      arc = Arc(_boundary, lo, hi, wraps, _scale);
      if (arc.empty())
      {
        Trace("VyrQelStBeadComputation::ComputePointsAndTessCurves Failed getting the coordinates between hook "
              "points \n");
        return VYR_FAIL("no boundary point between the hooks");
      }
      const double depth = Depth(arc, H1, H2);
      if (depth >= (1.0 - kDepthWindow) * target && depth <= (1.0 + kDepthWindow) * target)
        break;
      // The depth error itself serves as the step along the boundary for each hook. With a target
      // of 1.2 and a depth of 1.5, hooks at 4 and 8 move to 4.3 and 7.7, which makes the cap
      // shallower.
      const double delta = std::fabs(depth - target);
      const double sigma = depth > target ? 1.0 : -1.0;
      if (!wraps)
      {
        lo += sigma * delta;
        hi -= sigma * delta;
      }
      else
      {
        // Here the cap lies outside the interval from lo to hi, so the signs are reversed: moving
        // towards the peak means lowering lo and raising hi.
        lo -= sigma * delta;
        hi += sigma * delta;
      }
      // A hook pushed over the origin re-enters at the other end of the curve, and the order of
      // the two is then restored.
      if (hi > _length)
        hi -= _length;
      if (lo < 0.0)
        lo += _length;
      if (lo > hi)
        std::swap(lo, hi);
    }
    return RecordEnd(end, lo, hi, wraps, P, arc, result);
  }

  // Compares squared distances from the arc's points to the segment between the hooks and takes
  // one square root at the end. An arc lying on that segment gives 0, which is traced but is no
  // error.
  static double Depth(const std::vector<double>& arc, const VyrMathPoint& H1, const VyrMathPoint& H2)
  {
    double largest = 0.0;
    for (std::size_t k = 0; k + 2 < arc.size(); k += 3)
    {
      double t = 0.0;
      double u = 0.0;
      double foot[3] = {};
      double squared = 0.0;
      VyrQelMath::ProjectPointOnSegment(H1.Data(), H2.Data(), &arc[k], 0.0, t, u, foot, squared);
      largest = std::max(largest, squared);
    }
    if (largest == 0.0)
      Trace("VyrQelStBeadComputation::ComputePointsAndTessCurves: Most distant point is on Hook points segment\n");
    return std::sqrt(largest);
  }

  HRESULT RecordEnd(int end, double lo, double hi, bool wraps, const VyrMathPoint& P, const std::vector<double>& arc,
                    HRESULT& result)
  {
    const VyrMathPoint H1 = At(_boundary, lo);
    const VyrMathPoint H2 = At(_boundary, hi);
    VyrQel2DPointOnSupport first(_support, H1.Data());
    first.LocateOnSupport(nullptr, 0);
    VyrQel2DPointOnSupport second(_support, H2.Data());
    second.LocateOnSupport(nullptr, 0);
    VyrQelTessCurve* cut = nullptr;
    result = VyrQelTessCurveServices::ComputeCurveBetween(_support, &first, &second, cut, 0);
    // Without a cut nothing is recorded for this end. S_OK lets the run go on with the reason kept
    // in result, and later steps skip what depends on the absent points.
    if (!cut)
      return S_OK;
    // When the cap passes through the origin it begins at hi, so the two hooks trade places. From
    // here on atLo is the hook met before the peak along the boundary, and atHi the one after it.
    const VyrMathPoint& atLo = wraps ? H2 : H1;
    const VyrMathPoint& atHi = wraps ? H1 : H2;
    if (end == 0)
    {
      SetPoint(Bead::TopHook0, atLo);
      SetPoint(Bead::BottomHook0, atHi);
    }
    else
    {
      // The second end is reached in the opposite sense: the boundary enters the first cap at its
      // top hook but the second at its bottom hook. That keeps the hooks in the loop order 36, 37,
      // 39, 38.
      SetPoint(Bead::TopHook1, atHi);
      SetPoint(Bead::BottomHook1, atLo);
    }
    SetPoint(end == 0 ? Bead::CutMid0 : Bead::CutMid1, At(cut, cut->GetLength(-1) / 2.0));
    SetCurve(end == 0 ? Bead::Cut0 : Bead::Cut1, cut);
    SetPoint(end == 0 ? Bead::Peak0 : Bead::Peak1, P);
    VyrQelTraceServices::_Print->TraPrint("PeakPoint[%i] = (%f, %f %f)\n", end, P.GetX(), P.GetY(), P.GetZ());
    SetCurve(end == 0 ? Bead::CapArc0 : Bead::CapArc1, NewCurve(arc));
    return S_OK;
  }

  // The corners of a half bead's open side become points 38 and 39, so that the loop 36, 37, 39, 38
  // runs along the boundary.
  HRESULT PlaceOpenSideCorners()
  {
    if (_bead.Corners.GetNumberOf() != 2 || !_bead.Corners[0] || !_bead.Corners[1])
      return VYR_FAIL("a half bead needs the two corners of its open side");
    const double a = ProjectCorner(0);
    const double b = ProjectCorner(1);
    if (a < 0.0 || b < 0.0)
      return VYR_FAIL("a corner of the half bead is not on its boundary");
    const double u = std::min(a, b);
    const double v = std::max(a, b);
    // The open side is the shorter part between the corners, and point 39 must come before 38
    // along it. With a length of 10, corners at 2 and 4 put 39 at 2 and 38 at 4; corners at 1 and
    // 9 put 39 at 9 and 38 at 1, as the side crosses the origin.
    const bool apart = std::fabs(a - b) > _length / 2.0;
    SetPoint(Bead::TopHook1, At(_boundary, apart ? u : v));
    SetPoint(Bead::BottomHook1, At(_boundary, apart ? v : u));
    return S_OK;
  }

  // The cut point, the arc point and their curves for entry j (point 48 + j) of the odd pattern.
  void ComputeOddPoints(int j)
  {
    // The three tables follow the same order as the enumerators reached by adding j below: top and
    // bottom of end 0, then top and bottom of end 1. Reordering either breaks the match.
    static constexpr unsigned int kCutParts[4] = {Bead::TopCutPart0, Bead::BottomCutPart0, Bead::TopCutPart1,
                                                  Bead::BottomCutPart1};
    static constexpr unsigned int kArcParts[4] = {Bead::TopPeak0, Bead::BottomPeak0, Bead::TopPeak1,
                                                  Bead::BottomPeak1};
    static constexpr unsigned int kInner[4] = {Bead::TopInner0, Bead::BottomInner0, Bead::TopInner1,
                                               Bead::BottomInner1};
    const int end = j / 2;
    const auto type = static_cast<unsigned int>(Bead::TopCut0 + j);
    const auto arcType = static_cast<unsigned int>(Bead::TopArc0 + j);
    if (_bead.Partition->GetDimension() != 2)
      return;
    const VyrQel2DPointOnSupport* hook = Point(static_cast<unsigned int>(Bead::TopHook0 + j));
    const VyrQel2DPointOnSupport* mid = Point(end == 0 ? Bead::CutMid0 : Bead::CutMid1);
    const VyrQel2DPointOnSupport* peak = Point(end == 0 ? Bead::Peak0 : Bead::Peak1);
    VyrQelTessCurve* cut = Curve(end == 0 ? Bead::Cut0 : Bead::Cut1);
    VyrQelTessCurve* cap = Curve(end == 0 ? Bead::CapArc0 : Bead::CapArc1);
    // A missing ingredient, such as the cut of an end that could not be computed, leaves this
    // entry out without failing the run.
    if (!hook || !mid || !peak || !cut || !cap)
      return;

    const VyrMathPoint hookAt(hook->GetCoordinates());
    const double Lc = cut->GetLength(-1);
    const double sh = AbscissaOf(cut, hookAt);
    const double off = std::min(Lc / 3.0, kCutOffset * _h);
    // The cut may run from either hook, so the offset is measured from the end nearer to this one.
    // With a cut of length 3 and h = 1 the offset is 0.8, giving 0.8 or 2.2. The limit of one
    // third keeps the two points of a cut apart when it is short.
    const double sq = sh < Lc / 2.0 ? off : Lc - off;
    const VyrMathPoint Q = At(cut, sq);

    // Points from the middle of the cut to the peak, so the ray cast from Q runs into the cap and
    // not back along the bead.
    VyrMathVector axis = VyrMathPoint(peak->GetCoordinates()) - VyrMathPoint(mid->GetCoordinates());
    if (FAILED(VyrQelMath::Normalize(axis)))
      return;
    VyrQel2DPointOnSupport located(_support, Q.Data());
    located.LocateOnSupport(nullptr, 0);
    VyrMathVector normal;
    located.EvalDirection(normal.Data());
    int index = -1;
    double abscissa = -1.0;
    double distance = -1.0;
    VyrQelStMultiBlockComputation::CastRay(_edges, Q.Data(), normal.Data(), axis.Data(),
                                           kRayMinDistance * _bead.MinMeshSize, index, abscissa, distance, 0);
    // The ray reports an edge index and an abscissa on that edge. Since _edges has the order in
    // which the boundary was built, the length along the chain can be used directly as an abscissa
    // on the boundary.
    double along = -1.0;
    if (index < 0 ||
        FAILED(VyrQelStMultiBlockComputation::ComputeLengthFromChainEnd(_edges, _orientations, index, abscissa, 1,
                                                                         along)))
      return;
    const VyrMathPoint R = At(_boundary, along);

    // Recorded once both positions are known, so an entry that fails earlier leaves neither of its
    // points behind.
    SetPoint(type, Q);
    SetPoint(arcType, R);
    VyrQelTessCurve* cutPart = nullptr;
    // Split gets its bounds in ascending order, and either the hook or Q may come first on the
    // cut.
    cut->Split(std::min(sh, sq), std::max(sh, sq), cutPart);
    SetCurve(kCutParts[j], cutPart);
    // The cap arc is a curve of its own with its own origin, so the hook and R are projected again
    // instead of reusing their boundary abscissas.
    const double hookOnArc = AbscissaOf(cap, hookAt);
    const double rOnArc = AbscissaOf(cap, R);
    VyrQelTessCurve* arcPart = nullptr;
    cap->Split(std::min(hookOnArc, rOnArc), std::max(hookOnArc, rOnArc), arcPart);
    SetCurve(kArcParts[j], arcPart);
    SetCurve(kInner[j], Between(type, arcType));
  }

  void ComputeCrossCurves()
  {
    struct Cross
    {
      unsigned int from, to, curve;
    };
    static constexpr Cross kCrosses[6] = {{44, 45, Bead::PeakMid0},  {48, 49, Bead::CutMiddle0},
                                          {40, 42, Bead::MidToPeak0}, {50, 51, Bead::CutMiddle1},
                                          {46, 47, Bead::PeakMid1},  {41, 43, Bead::MidToPeak1}};
    // The first three rows belong to end 0, so a half bead stops after them.
    const int count = _bead.NbEnds == 2 ? 6 : 3;
    for (int k = 0; k < count; ++k)
      if (Point(kCrosses[k].from) && Point(kCrosses[k].to))
        SetCurve(kCrosses[k].curve, Between(kCrosses[k].from, kCrosses[k].to));
  }

  // Joins each hook of the first end to the matching one of the second, or to the open side's
  // corner on a half bead. The shorter boundary part is taken: with a length of 20, points at 3
  // and 18 are joined through the origin. A missing point ends the method, so a failure at the top
  // leaves the bottom side unbuilt too.
  void ComputeLongSides()
  {
    for (unsigned int j = 0; j < 2; ++j)
    {
      const VyrQel2DPointOnSupport* from = Point(Bead::TopHook0 + j);
      const VyrQel2DPointOnSupport* to = Point(Bead::TopHook1 + j);
      if (!from || !to)
        return;
      const double a = AbscissaOf(_boundary, VyrMathPoint(from->GetCoordinates()));
      const double b = AbscissaOf(_boundary, VyrMathPoint(to->GetCoordinates()));
      const double lo = std::min(a, b);
      const double hi = std::max(a, b);
      const std::vector<double> xyz = Arc(_boundary, lo, hi, hi - lo > _length / 2.0, _scale);
      if (xyz.empty())
        return;
      SetCurve(Bead::TopSide + j, NewCurve(xyz));
    }
  }

  // The curve on the support between two construction points, or null.
  VyrQelTessCurve* Between(unsigned int from, unsigned int to)
  {
    // The curve is not recorded here; its reference goes to the caller, which hands it to
    // SetCurve.
    VyrQel2DPointOnSupport* p1 = Point(from);
    VyrQel2DPointOnSupport* p2 = Point(to);
    VyrQelTessCurve* curve = nullptr;
    if (p1 && p2)
      VyrQelTessCurveServices::ComputeCurveBetween(_support, p1, p2, curve, 0);
    return curve;
  }

  // Gives null for a type not recorded. The point stays owned by the bead's map, and a later
  // SetPoint on the same type deletes it, so the pointer should not be kept across such a call.
  VyrQel2DPointOnSupport* Point(unsigned int type) const
  {
    void* point = nullptr;
    _bead.Points.Lookup(type, point);
    return static_cast<VyrQel2DPointOnSupport*>(point);
  }
  VyrQelTessCurve* Curve(unsigned int type) const
  {
    void* curve = nullptr;
    _bead.Curves.Lookup(type, curve);
    return static_cast<VyrQelTessCurve*>(curve);
  }

  // A point already recorded under the type is replaced.
  void SetPoint(unsigned int type, const VyrMathPoint& at)
  {
    auto* point = new VyrQel2DPointOnSupport(_support, nullptr);
    point->SetCoordinates(at.Data());
    // Must follow SetCoordinates, as the point is created without a position.
    point->LocateOnSupport(nullptr, 0);
    void* old = nullptr;
    if (_bead.Points.Lookup(type, old) >= 0)
    {
      delete static_cast<VyrQel2DPointOnSupport*>(old);
      _bead.Points.ModifyValue(type, point);
    }
    else
      _bead.Points.Add(type, point);
  }
  // Takes over the curve's reference; a null curve is recorded empty.
  void SetCurve(unsigned int type, VyrQelTessCurve* curve)
  {
    // An empty entry still counts as found by Lookup, so its presence does not prove that a curve
    // exists; users of Curve test the pointer.
    void* old = nullptr;
    if (_bead.Curves.Lookup(type, old) >= 0)
    {
      // The map holds one reference per curve, which has to be given up before the slot is
      // overwritten.
      if (old)
        static_cast<VyrQelTessCurve*>(old)->Release();
      _bead.Curves.ModifyValue(type, curve);
    }
    else
      _bead.Curves.Add(type, curve);
  }

  Bead& _bead;
  VyrQelTessSupport* _support = nullptr;
  // Owned by this object and released in its destructor, whichever way Run ends.
  VyrQelTessCurve* _boundary = nullptr;  // K
  VyrQelStListOfPartitions _edges{10};    // the boundary's edges in order, with their orientations
  VyrRawCollint _orientations;
  double _length = 0.0;  // L
  double _h = 0.0;
  double _scale = 0.0;
  double _width = 0.0;  // w
  VyrMathPoint _peaks[2];
};
}  // namespace

HRESULT VyrQelStBeadComputation::ComputePointsAndTessCurves()
{
  // The helper lives for this call alone. What it leaves behind is in the bead's Points and
  // Curves, including whatever was recorded before a failure.
  BeadConstruction construction(*this);
  return construction.Run();
}

// The bead test of a work feature: one long narrow outline, symmetric sections all along it, rounded
// tips, few corners and not a circle.
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathBox.h"
#include "VyrQelMath.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBeadTools.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureBead.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrRawColldouble.h"
#include "VyrSwitch.h"
#include "VyrQelTopWire.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using namespace VyrQelTopBeadTools;

// Must stay equal to the bit ComputeBeads sets on a work feature, otherwise Run returns before
// testing anything.
constexpr std::uint32_t kTestedByBead = 0x1;
// This is 5 degrees. The angle compared is the one between the two edges at the vertex, near 180
// degrees where the outline runs straight, so only an outline that almost folds back falls below
// it.
constexpr double kTangencyBreak = std::numbers::pi / 36.0;  // radians: a sharper turn breaks the outline
constexpr double kCornerAngle = 145.0;                   // degrees: a turn below it is a corner
constexpr double kMeanWidthRatio = 3.0;                  // of the topology size
constexpr double kLongContourRatio = 10.0;               // of the topology size
constexpr double kOppositeSeparation = 0.35;             // of the perimeter: two sides of the outline
constexpr double kProjectionTolerance = 0.001;
constexpr double kSideStepRatio = 0.001;                 // of the scale: the tangent step at an opposite foot
constexpr double kMaxDefect = 45.0;                      // degrees: the worst symmetric section
constexpr double kSameHeight = 0.1;                      // relative: two sections as high
constexpr double kStepRatio = 0.02;                      // of the perimeter: the walk's step
constexpr double kStopSeparation = 2.5;                  // steps: the sides have met
constexpr double kWidthMargin = 1.2;
constexpr double kFlatDot = 0.999;                       // normals this parallel: a flat section
constexpr double kFlatShare = 0.4;                       // of the sections: more flat ones is no bead
constexpr double kTipOffset = 0.75;                      // of the topology size: the tip's arms
constexpr double kStraightTip = 170.0;                   // degrees
constexpr double kTipArc = 3.0;                          // of the topology size: a short arc between corners
constexpr double kTwoNodesTolerance = 0.3535;            // of the length
constexpr double kCircleLow = 0.97;                      // shape factor of a round outline
constexpr double kCircleHigh = 1.03;
constexpr int kMaxCorners = 3;
constexpr double kEndNearOutline = 0.1;                  // of the topology size: a ribbon end on the outline
constexpr double kNoEnd = 1e9;                           // no ribbon end nearer than this
// Rounds of a walk: past them the optimisation has been pulling the pair back, and the walk stops
// as if the sides had met (the step alone would cross the outline in 25).
constexpr int kMaxRounds = 60;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

double AngleBetween(const VyrMathVector& a, const VyrMathVector& b)
{
  // Both vectors must be of unit length. Rounding can push their product slightly past 1, for
  // which acos has no value, so it is clamped first.
  return Degrees(std::acos(std::clamp(a * b, -1.0, 1.0)));
}

// The vertex at the start of the wire's edge k, in wire order.
VyrQelTopVertex* StartVertex(const VyrQelTopWire* wire, int k)
{
  int orientation = 0;
  VyrQelTopEdge* edge = wire->GetEdge(k, &orientation);
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // An edge the wire runs through backwards starts, in wire order, at its own end vertex.
  return orientation == 1 ? start : end;
}

// The steps of CheckBeadValidity over the state they share.
class BeadCheck
{
public:
  // An object serves one Run: the steps append to the point lists, corners and counters without
  // clearing them, so a second Run would mix two outlines.
  BeadCheck(VyrQelTopFeature* feature, double maximalWidth) : _Feature(feature), _MaxWidth(maximalWidth) {}

  // The contour comes from BuildCurve with a reference to give back. Releasing it here covers each
  // early return of Run, and the skin member is still alive at that point.
  ~BeadCheck()
  {
    if (_Contour)
      _Contour->Release();
  }

  // The steps must run in this order, since each reads what the one before stored: outline,
  // contour, sampled points, opposite feet, best section, then the two walks. S_OK with valid at 0
  // means the feature was judged and is no bead; a failure code means it could not be judged.
  HRESULT Run(unsigned char& valid)
  {
    valid = 0;
    VyrQelTopFeatureManager* features = _Feature->GetFeatureManager();
    if (!features)
      return VYR_FAIL("a work feature without feature manager");
    if (!_Feature->IsContext(kTestedByBead))
      return S_OK;
    _Algorithms = features->GetTopManagerAlgorithms();
    _Manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
    _Support = _Manager ? _Manager->GetTessSupport() : nullptr;
    if (!_Manager || !_Manager->GetTopology() || !_Support || !_Algorithms->GetFilletManager())
      return VYR_FAIL("bead check without topology, support or fillets");
    const VyrQelTopGlobalSpecifications* specs = _Manager->GetMeshSpecs();
    if (!specs)
      return E_UNEXPECTED;
    _Size = specs->GetMaxSize();
    _Scale = specs->GetScaleFactor();
    // Used by Decide to drop a bead short enough for two nodes only.
    _FeatureTolerance = specs->IsSimplificationRequested() ? specs->GetSimplificationSize() : 0.5 * _Size;

    _Skin = std::make_unique<VyrQelTopSkin>(_Algorithms, 1);
    VYR_TRY(_Feature->GetAllFaces(_Skin.get()));
    // A second boundary wire means a hole in the skin, while the walk needs one closed outline.
    if (_Skin->GetNbBoundaryWires() != 1)
      return S_OK;
    if (_Skin->GetNbFaces() == 0)
      return VYR_FAIL("a work feature without face");
    // Besides activating the faces, this gives the area that BuildCurve weighs against the
    // perimeter.
    _Area = ActivateSkinFaces(_Manager, *_Skin);
    if (_Feature->IsSummitSkinCreatedOnHole() != 0)
      return S_OK;

    bool bead = false;
    VYR_TRY(WalkOutline(bead));
    if (!bead)
      return S_OK;
    VYR_TRY(BuildCurve(bead));
    if (!bead || !SamplePoints())
      return S_OK;
    FindOppositePoints();
    if (!ChooseSection())
      return S_OK;
    if (!WalkAlong())
      return S_OK;
    Decide(valid);
    // The switch object is built once, by the first check that gets this far, and shared by later
    // ones.
    static const VyrSwitch withPoints("VyrQelComputePointsForClosedFilletRibbon");
    if (valid && withPoints.IsOn())
      CompareTipsWithRibbonEnds();
    return S_OK;
  }

private:
  // The opposite foot and its abscissa mean something only when found is true. Points near the
  // tips usually have no section.
  struct Section
  {
    bool found = false;
    VyrMathVector opposite;
    double abscissa = 0.0;  // of the opposite foot
  };

  // The corners of the outline; false at a tangency break.
  HRESULT WalkOutline(bool& bead)
  {
    bead = false;
    _Outline = _Skin->GetExternalContour();
    if (!_Outline)
      return VYR_FAIL("a work feature's skin has no outline");
    const int count = _Outline->GetNbEdge();
    double running = 0.0;
    for (int k = 0; k < count; ++k)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(_Outline->GetEdges().GetAt(k));
      // The outline is closed, so the edge before the first is the last one.
      auto* previous = static_cast<VyrQelTopEdge*>(_Outline->GetEdges().GetAt(k == 0 ? count - 1 : k - 1));
      VyrQelTopVertex* vertex = StartVertex(_Outline, k);
      if (edge && previous && vertex)
      {
        // The angle is in radians, as the comparison with kTangencyBreak needs, and is converted
        // for the corner test. A vertex at 120 degrees is recorded as a corner; one at 3 degrees
        // ends the walk with bead still false.
        const double angle = vertex->GetAngle(previous, edge, -1.0, 0, 0, 0);
        if (angle < kTangencyBreak)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrQelTopFeatureBead::CheckBeadValidity : Discontinuit\351 en tangence au vertex %u sur le contour du "
              "bead Angle=%f\260 \n",
              vertex->GetTag(), Degrees(angle));
          return S_OK;
        }
        if (Degrees(angle) < kCornerAngle)
          _Corners.push_back(running);
      }
      if (edge)
        running += edge->GetLengthOnTess();
    }
    bead = true;
    return S_OK;
  }

  HRESULT BuildCurve(bool& bead)
  {
    bead = false;
    _Contour = _Outline->BuildCurve(1);
    if (!_Contour)
      return VYR_FAIL("a bead outline has no polyline");
    _Perimeter = CurveLength(_Contour);
    // A strip of length L and width w has an area near L * w and a perimeter near 2 * L, so the
    // quotient is about half the width and the limit stands for a mean width of six sizes. With a
    // size of 5 and a perimeter of 200, an area above 3000 is refused.
    bead = !(_Area > kMeanWidthRatio * _Size * _Perimeter);
    return S_OK;
  }

  // The filtered outline points with the midpoints of their segments, located on the support.
  bool SamplePoints()
  {
    // The array is owned by the unique_ptr below, which frees it on both returns. At least two
    // filtered points are required, so the sampled list has four or more.
    double* xyz = nullptr;
    int n = _Contour->GetCoordinates(xyz);
    const std::unique_ptr<double[]> owned(xyz);
    if (!xyz || FAILED(VyrQelMath::FilterCoordinates(n, xyz)) || n < 2)
      return false;
    for (int i = 0; i < n; ++i)
    {
      const VyrMathVector p(xyz + 3 * i);
      // The modulo closes the outline: the last point is paired with the first. Filtered points
      // land at even indices and midpoints at odd ones.
      const VyrMathVector q(xyz + 3 * ((i + 1) % n));
      _Points.push_back(p);
      _Points.push_back(0.5 * (p + q));
    }
    const int m = static_cast<int>(_Points.size());
    // One entry more than there are points, the last being the full length. A 10 by 4 rectangle
    // gives eight points, abscissae 0, 5, 10, 12, 14, 19, 24, 26 and a final 28.
    _Abscissae.assign(static_cast<std::size_t>(m) + 1, 0.0);
    for (int i = 0; i < m; ++i)
    {
      _OnSupport.push_back(Located(_Support, _Points[i], i > 0 ? _OnSupport.back().get() : nullptr));
      _Normals.push_back(NormalAt(_OnSupport.back().get()));
      _Abscissae[i + 1] = _Abscissae[i] + (_Points[(i + 1) % m] - _Points[i]).Norm();
    }
    _Cycle = Cyclic{_Abscissae[m]};
    for (int i = 0; i < m; ++i)
    {
      const VyrMathVector& before = _Points[(i + m - 1) % m];
      const VyrMathVector& after = _Points[(i + 1) % m];
      // The product of a segment and the normal lies in the surface, at right angles to the
      // segment. Adding the unit vectors of both neighbouring segments gives the bisecting
      // direction at the point.
      VyrMathVector in1 = (_Points[i] - before) ^ _Normals[i];
      VyrMathVector in2 = (after - _Points[i]) ^ _Normals[i];
      VyrMathVector inward;
      if (in1.Normalize() == 0 && in2.Normalize() == 0)
      {
        inward = in1 + in2;
        // The two directions cancel where the outline folds back on itself, and a null sum cannot
        // be normalised, so the incoming segment is used instead.
        if (inward.Norm() < kTiny)
          inward = _Points[i] - before;
        inward.Normalize();
      }
      _Inward.push_back(inward);
    }
    // The directions above point inwards on an outline that turns clockwise about the support
    // normals; the outline of our skins turns the other way, so they are turned round there.
    double winding = 0.0;
    // Sums twice the signed area of the triangles fanned out from the first point. A unit square
    // running anticlockwise about its normals gives 2, a clockwise one -2.
    for (int i = 0; i < m; ++i)
      winding += ((_Points[i] - _Points[0]) ^ (_Points[(i + 1) % m] - _Points[0])) * _Normals[i];
    if (winding > 0.0)
      for (VyrMathVector& inward : _Inward)
        inward = -inward;
    return true;
  }

  int Count() const { return static_cast<int>(_Points.size()); }
  // Accepts indices just outside the range: with eight points, P(-1) is point 7 and P(8) is point
  // 0. The list must not be empty.
  const VyrMathVector& P(int i) const { return _Points[(i % Count() + Count()) % Count()]; }

  // For each sampled point, looks for the foot on another segment that makes the most symmetric
  // section. Each point is tried against each segment, so the work grows with the square of the
  // point count.
  void FindOppositePoints()
  {
    const int m = Count();
    const double side = kSideStepRatio * _Scale;
    _Sections.assign(static_cast<std::size_t>(m), Section{});
    for (int i = 0; i < m; ++i)
    {
      // Starting at the limit makes it a threshold too: a section with a defect of 45 degrees or
      // more is never kept.
      double best = kMaxDefect;
      for (int j = 0; j < m; ++j)
      {
        // Segment j runs from point j to the next. The two segments that touch point i are
        // skipped, as their nearest point would be i itself.
        const int next = (j + 1) % m;
        if (i == j || i == next)
          continue;
        const VyrMathVector& a = _Points[j];
        const VyrMathVector& b = _Points[next];
        // A cheap rejection before the projection: a point further than the maximal width from the
        // segment's box along one axis cannot be within that width of the segment.
        bool inBox = true;
        for (int k = 0; k < 3; ++k)
          inBox = inBox && P(i)[k] >= std::min(a[k], b[k]) - _MaxWidth && P(i)[k] <= std::max(a[k], b[k]) + _MaxWidth;
        if (!inBox)
          continue;
        double t = 0.0;
        double u = 0.0;
        double foot[3];
        double squared = 0.0;
        if (VyrQelMath::ProjectPointOnSegment(a.Data(), b.Data(), P(i).Data(), kProjectionTolerance, t, u, foot,
                                              squared) != 0 ||
            squared < kTiny || squared > _MaxWidth * _MaxWidth)
          continue;
        const VyrMathVector q(foot);
        const double s = AbscissaOf(_Contour, q);
        // On a perimeter of 100 the foot must be at least 35 away along the outline, which rules
        // out feet on the same side or just round a tip.
        if (_Cycle.Separation(_Abscissae[i], s) < kOppositeSeparation * _Cycle.perimeter)
          continue;
        // A foot on the outer side would give a chord that leaves the bead.
        if ((q - P(i)) * _Inward[i] < 0.0)
          continue;
        const VyrMathVector chord = (q - P(i)).Normalized();
        const double alpha1 = AngleBetween(chord, (P(i - 1) - P(i)).Normalized());
        const double alpha2 = AngleBetween(chord, (P(i + 1) - P(i)).Normalized());
        // The foot usually lies inside a segment, so the outline's direction there is taken from
        // two contour points a small step before and after it.
        const double beta1 = AngleBetween(-chord, (PointAt(_Contour, _Cycle.Wrap(s - side)) - q).Normalized());
        const double beta2 = AngleBetween(-chord, (PointAt(_Contour, _Cycle.Wrap(s + side)) - q).Normalized());
        // At each end, the chord should make equal angles with both directions of the outline.
        // Angles of 90 and 90 at the foot with 70 and 110 at the point give a defect of 40, which
        // is kept; 65 and 115 give 50, which is not.
        const double defect = std::fabs(beta1 - beta2) + std::fabs(alpha1 - alpha2);
        if (defect < best)
        {
          best = defect;
          _Sections[i] = Section{true, q, s};
        }
      }
    }
  }

  // The height of the support path across section i above its chord; negative when unusable.
  double SectionHeight(int i) const
  {
    // Section i must have been found. The result is -1 when there is no path, no chord or no
    // measurable height, and ChooseSection then passes over it.
    const Section& section = _Sections[i];
    const auto opposite = Located(_Support, section.opposite, _OnSupport[i].get());
    const CurveRef path(_OnSupport[i]->ComputeSymetricPath(opposite.get(), nullptr));
    const VyrMathVector chord = section.opposite - P(i);
    if (!path || chord.Norm() < kTiny)
      return -1.0;
    // The normal of the section plane, built from the chord and the mean direction of the normals
    // at its two ends.
    VyrMathVector across = (chord ^ (NormalAt(opposite.get()) + _Normals[i]).Normalized());
    across.Normalize();
    const VyrMathVector along = chord.Normalized();
    double height = 0.0;
    for (int k = 1; k + 1 < path->GetNumberOfPoints(); ++k)
    {
      double xyz[3];
      path->GetCoordinatesAt(k, xyz);
      VyrMathVector v(xyz);
      // Flattens the path point into the section plane; what is left after removing the part along
      // the chord is the height. With the chord along x and the plane's normal along y, an offset
      // of (4, 1, 3) becomes (4, 0, 3) and then (0, 0, 3), so the height is 3.
      v = v - ((v - P(i)) * across) * across;
      const VyrMathVector offset = v - P(i);
      height = std::max(height, (offset - (offset * along) * along).Norm());
    }
    return height > kTiny ? height : -1.0;
  }

  // Picks the section both walks start from. A long outline takes the shortest chord; a short one
  // takes the highest section and uses the chord only between heights that are nearly equal.
  bool ChooseSection()
  {
    const bool longContour = _Cycle.perimeter >= kLongContourRatio * _Size;
    double bestChord = DBL_MAX;
    double bestHeight = 0.0;
    for (int i = 0; i < Count(); ++i)
    {
      if (!_Sections[i].found)
        continue;
      const double chord = (_Sections[i].opposite - P(i)).Norm();
      if (longContour)
      {
        if (chord < bestChord)
        {
          bestChord = chord;
          _Best = i;
        }
        continue;
      }
      const double height = SectionHeight(i);
      if (height < 0.0)
        continue;
      // Against a best height of 2.0, a height of 2.5 differs by 0.2 of itself and wins outright,
      // while 2.1 differs by about 0.05 and wins only with a shorter chord.
      const bool higher = bestHeight < kTiny || (height - bestHeight) / height > kSameHeight;
      const bool asHigh = std::fabs(height - bestHeight) <= kSameHeight * height;
      if (higher || (asHigh && chord < bestChord))
      {
        _Best = i;
        bestChord = chord;
        bestHeight = height;
      }
    }
    return _Best >= 0;
  }

  // The summit point of a section between the outline points at a and b; the path's middle when
  // the support gives one, counting the section and whether it is flat.
  VyrMathVector SummitBetween(double a, double b, bool count)
  {
    const auto from = Located(_Support, PointAt(_Contour, a), nullptr);
    const auto to = Located(_Support, PointAt(_Contour, b), from.get());
    const CurveRef path(from->ComputeSymetricPath(to.get(), nullptr));
    // Without a path the middle of the two feet stands in, and the section is not counted at all.
    if (!path)
      return 0.5 * (Coordinates(from.get()) + Coordinates(to.get()));
    if (count)
    {
      ++_SectionCount;
      const double length = CurveLength(path.get());
      const auto first = Located(_Support, PointAt(path.get(), 0.4 * length), from.get());
      const auto second = Located(_Support, PointAt(path.get(), 0.6 * length), first.get());
      // Compares the normals at 40 and 60 percent of the path, on either side of the summit. Above
      // 0.999 they differ by less than about 2.6 degrees, so the top does not bend.
      if (NormalAt(first.get()) * NormalAt(second.get()) > kFlatDot)
        ++_FlatCount;
    }
    return Middle(path.get());
  }

  // One direction of the walk from the best section: forward moves the first abscissa forwards.
  bool WalkDirection(double& a, double& b, int sense, VyrMathVector& summit)
  {
    const double step = kStepRatio * _Cycle.perimeter;
    for (int round = 0; round < kMaxRounds; ++round)
    {
      a = _Cycle.Wrap(a + sense * step);
      b = _Cycle.Wrap(b - sense * step);
      double width = 0.0;
      // The margin lowers the limit: with a maximal width of 30, a section wider than 25 ends the
      // walk and refuses the bead.
      if (FAILED(VyrQelTessCurveServices::OptimizePosition(_Contour, a, b, step, 0.0, 0.5, width, nullptr, nullptr)) ||
          kWidthMargin * width > _MaxWidth)
        return false;
      const VyrMathVector next = SummitBetween(a, b, true);
      _SummitLength += (next - summit).Norm();
      summit = next;
      // On a perimeter of 100 the step is 2, so each round brings the sides 4 closer. From 50
      // apart, and with no shift by the optimisation, they are 6 apart after 11 rounds and 2 after
      // 12, which is below the limit of 5.
      if (width <= kTiny || _Cycle.Separation(a, b) <= kStopSeparation * step)
        return true;
    }
    return true;
  }

  bool WalkAlong()
  {
    const double start = _Abscissae[_Best];
    const double opposite = _Sections[_Best].abscissa;
    // Both walks start at this same summit point, so their lengths add up to one line in
    // _SummitLength. It is not counted among the sections.
    const VyrMathVector first = SummitBetween(start, opposite, false);
    _A = start;
    _B = opposite;
    _SummitA = first;
    if (!WalkDirection(_A, _B, 1, _SummitA))
      return false;
    // The second walk restarts from the best section and goes the other way, to the opposite tip.
    _C = start;
    _D = opposite;
    _SummitC = first;
    return WalkDirection(_C, _D, -1, _SummitC);
  }

  // Whether a tip lies on a short arc between two consecutive corners.
  bool OnShortCornerArc(double tip) const
  {
    const std::size_t count = _Corners.size();
    for (std::size_t k = 0; k < count; ++k)
    {
      const double from = _Corners[k];
      const double to = _Corners[(k + 1) % count];
      // Both lengths are measured forwards and may pass the start of the outline. On a perimeter
      // of 100, corners at 95 and 3 give an arc of 8, and a tip at 1 is 6 along it. With a size of
      // 5 the limit is 15, so this tip lies on a short arc.
      const double arc = to >= from ? to - from : to + _Perimeter - from;
      const double along = tip >= from ? tip - from : tip + _Perimeter - from;
      if (arc < kTipArc * _Size && along <= arc)
        return true;
    }
    return false;
  }

  // The angle at the tip between two arms reaching 0.75 of the size along the outline on either
  // side. A value near 180 degrees means a blunt end.
  double TipAngle(double tip) const
  {
    const Cyclic outline{_Perimeter};
    const VyrMathVector at = PointAt(_Contour, tip);
    const auto point = Located(_Support, at, nullptr);
    const VyrMathVector after = PointAt(_Contour, outline.Wrap(tip + kTipOffset * _Size));
    const VyrMathVector before = PointAt(_Contour, outline.Wrap(tip - kTipOffset * _Size));
    const VyrMathVector normal = NormalAt(point.get());
    return VyrQelMath::GetAngle(at.Data(), after.Data(), before.Data(), normal.Data(), 1e-6);
  }

  void Decide(unsigned char& valid)
  {
    // Each tip is halfway between the sides where a walk stopped, measured forwards from _A and
    // from _D because those two moved forwards. On a perimeter of 100, sections starting at 15 and
    // 65 stop after 12 rounds at 39 and 41, giving a tip at 40, and at 91 and 89, giving one at
    // 90.
    const double tip1 = _Cycle.Wrap(_A + 0.5 * _Cycle.Separation(_A, _B));
    const double tip2 = _Cycle.Wrap(_D + 0.5 * _Cycle.Separation(_C, _D));
    bool flatTip = false;
    double angle1 = 0.0;
    double angle2 = 0.0;
    if (_Perimeter > kLongContourRatio * _Size)
    {
      angle1 = TipAngle(tip1);
      angle2 = TipAngle(tip2);
      // A blunt angle alone is not enough: a tip must also lie on a short arc between two corners,
      // as at an end cut square. Short outlines skip this test and keep both angles at 0.
      if ((angle1 > kStraightTip || angle2 > kStraightTip) && _Corners.size() >= 2)
        flatTip = OnShortCornerArc(tip1) || OnShortCornerArc(tip2);
    }
    const VyrMathVector end1 = PointAt(_Contour, tip1);
    const VyrMathVector end2 = PointAt(_Contour, tip2);
    VyrQelList<VyrQelPointOnSupport> tips;
    // The raw pointers pass into the list and nothing here deletes them afterwards. The tips are
    // set on the feature before the verdict, so a refused feature has them too.
    tips.Append(Located(_Support, end1, nullptr).release());
    tips.Append(Located(_Support, end2, nullptr).release());
    _Feature->SetPoints(tips);
    _Tips = {end1, end2};

    // The summit line stops where the sides met, so the last stretch to each tip is added.
    const double length = _SummitLength + (end1 - _SummitA).Norm() + (end2 - _SummitC).Norm();
    int nodes = NodeCount(length, _Size) + 1;
    // With a length of 10, a two-node bead is dropped once the tolerance exceeds 3.535. The
    // negative count then fails the test for more than one node.
    if (nodes == 2 && _FeatureTolerance > kTwoNodesTolerance * length)
      nodes = -2;
    // Of ten counted sections, four may be flat and a fifth refuses the bead.
    valid = _FlatCount <= kFlatShare * _SectionCount && nodes > 1 ? 1 : 0;
    const std::uint32_t faceTag = _Skin->GetFace(0) ? _Skin->GetFace(0)->GetTag() : 0;
    if (flatTip)
    {
      valid = 0;
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureBead::CheckBeadValidity: Angle \340 la pointe du bead non valide angle1 = %f, angle2 = %f "
          "pour le bead (face %u) \n",
          angle1, angle2, faceTag);
    }
    if (valid && _Perimeter > kTiny)
    {
      VyrQelTessCurve* curves[1] = {_Contour};
      short orientations[1] = {1};
      const double enclosed = VyrQelTessSupport::ComputeHoleSurface(1, curves, orientations);
      // Equals 1 for a circle and falls as the outline gets longer: a strip of 100 by 10 has an
      // area of 1000 and a perimeter of 220, which gives about 0.26.
      const double factor = 4.0 * std::numbers::pi * enclosed / (_Perimeter * _Perimeter);
      if (factor > kCircleLow && factor < kCircleHigh)
      {
        valid = 0;
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopFeatureBead::CheckBeadValidity: D\351tection de contour circulaire shape factor = %f,  pour le "
            "bead (face %u) \n",
            factor, faceTag);
      }
    }
    if (valid && static_cast<int>(_Corners.size()) > kMaxCorners)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureBead::CheckBeadValidity : tag %d Bead to be removed, too much discontinuities \n",
          static_cast<int>(faceTag));
      valid = 0;
    }
  }

  // A trace only: the ends that the closed fillet ribbon under the skin recorded, near the outline,
  // against the two tips found here.
  void CompareTipsWithRibbonEnds() const
  {
    VyrRawColldouble ends;
    _Algorithms->GetFilletManager()->GetExtremityPoints(_Skin.get(), ends);
    std::vector<VyrMathVector> near;
    // The collection is indexed from 1 and holds three coordinates per point, so six values are
    // read at 1 and 4, and an incomplete triple at the end is ignored.
    for (int k = 1; k + 2 <= ends.Size(); k += 3)
    {
      const VyrMathVector end(ends[k], ends[k + 1], ends[k + 2]);
      double closest[3];
      double s = 0.0;
      double distance = 0.0;
      _Contour->ClosestPoint(end.Data(), closest, s, distance);
      if (distance <= kEndNearOutline * _Size)
        near.push_back(end);
    }
    VyrIQelTopologyVisuDebug_var visu;
    // The drawing interface is optional: the result is not tested here, and visu is checked before
    // drawing.
    _Manager->GetTopology()->QueryInterface(IID_VyrIQelTopologyVisuDebug, reinterpret_cast<void**>(&visu));
    const int found = static_cast<int>(near.size());
    VyrTrace& trace = *VyrQelTraceServices::_Print;
    for (const VyrMathVector& tip : _Tips)
    {
      double nearest = kNoEnd;
      VyrMathVector best;
      for (const VyrMathVector& end : near)
        if ((end - tip).Norm() < nearest)
        {
          nearest = (end - tip).Norm();
          best = end;
        }
      // Reached when no recorded end was close enough to the outline, since nearest then still has
      // its starting value.
      if (nearest >= kNoEnd)
      {
        trace.TraPrint("VyrQelTopFeatureBead::CheckBeadValidity: Extremity not found (%i extremities found): "
                       "distance=%f between extremity coor=(%f, %f, %f)\n",
                       found, nearest, tip[0], tip[1], tip[2]);
        continue;
      }
      trace.TraPrint("VyrQelTopFeatureBead::CheckBeadValidity: Check distance=%f (%i extremities found) between "
                     "extremity coor=(%f, %f, %f), cooe=(%f, %f, %f)\n",
                     nearest, found, best[0], best[1], best[2], tip[0], tip[1], tip[2]);
      // Buckets of one model unit up to 9, then everything beyond.
      const double low = std::min(std::floor(nearest), 9.0);
      const double high = low < 9.0 ? low + 1.0 : 1e10;
      trace.TraPrint("VyrQelTopFeatureBead::CheckBeadValidity: Check Extremity point %f<Dist=%f<%f\n", low, nearest,
                     high);
      if (visu)
        visu->DrawPoint(best.Data(), VyrIQelTopologyVisuDebug::Red, 3, 0);
    }
  }

  VyrQelTopFeature* _Feature;
  double _MaxWidth;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTessSupport* _Support = nullptr;
  double _Size = 0.0;
  double _Scale = 1.0;
  double _FeatureTolerance = 0.0;
  std::unique_ptr<VyrQelTopSkin> _Skin;
  double _Area = 0.0;
  VyrQelTopWire* _Outline = nullptr;
  std::vector<double> _Corners;  // running lengths of the corners along the outline
  VyrQelTessCurve* _Contour = nullptr;
  // Length of the contour itself; _Cycle holds the length of the sampled polyline instead.
  double _Perimeter = 0.0;
  // _OnSupport, _Normals, _Inward and _Sections run parallel to this list and share its indices.
  std::vector<VyrMathVector> _Points;
  std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> _OnSupport;
  std::vector<VyrMathVector> _Normals;
  std::vector<VyrMathVector> _Inward;
  std::vector<double> _Abscissae;
  Cyclic _Cycle{0.0};
  std::vector<Section> _Sections;
  // Index of the starting section among the sampled points, -1 while none is chosen.
  int _Best = -1;
  int _SectionCount = 0;
  int _FlatCount = 0;
  double _SummitLength = 0.0;
  // Where the walks stopped: _A and _B for the forward one, _C and _D for the backward one.
  double _A = 0.0;
  double _B = 0.0;
  double _C = 0.0;
  double _D = 0.0;
  VyrMathVector _SummitA;
  VyrMathVector _SummitC;
  std::vector<VyrMathVector> _Tips;
};
}  // namespace

HRESULT VyrQelTopFeatureBead::CheckBeadValidity(VyrQelTopFeature* feature, double maximalWidth, double, double,
                                                unsigned char& valid)
{
  // Cleared before the null test, so the caller reads 0 on each failure as well.
  valid = 0;
  if (!feature)
    return E_INVALIDARG;
  BeadCheck check(feature, maximalWidth);
  return check.Run(valid);
}

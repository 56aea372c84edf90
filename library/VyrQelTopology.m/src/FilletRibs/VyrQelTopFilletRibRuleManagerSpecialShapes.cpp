// The two rib domains that the recognition rule hands over on their own: a rectangle pinched into a
// U, cut across its pinch into two arms, and a tri-tangent domain of undefined shape, whose shape,
// sides and cuts come anew from its corners and its medial axis. Both add their features to the
// rule set themselves.

#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrIQelTopology.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMedialBoundaryPoint.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Placed in width before anything is measured, so a return ahead of the measurement leaves a
// negative width.
constexpr double kNoWidth = -1.0;
constexpr double kFirstArmShift = 1.6;    // of the minimum size, along the first main side from the pinch
constexpr double kSecondArmShift = 1.2;   // of the minimum size, along the second
constexpr double kStartCutRatio = 3.0;    // of the minimum size: the first medial cut keeps this far from the end
constexpr double kCornerTangentRatio = 0.25;        // of the mesh size
constexpr double kCharacteristicToleranceRatio = 1.3;  // of the minimum size
constexpr double kSelectedAngle = 105.0;  // degrees: further corners below this count for the shape
constexpr double kSharpAngle = 60.0;      // degrees
// Multiplied by ModelScale(), so the test of whether a cut end lies on a side grows with the
// model.
constexpr double kOrientScaleRatio = 0.001;
// With ten points the walks along the branch start at indexes 2 and 8 and the middle is index 5,
// so the three cuts begin well apart.
constexpr int kMinMedialPoints = 10;

// s is a position along the curve on the same scale as GetLength(-1): callers pass half the length
// to get the middle. The segment found on the way is dropped.
void PointAt(const VyrQelTessCurve* curve, double s, double xyz[3])
{
  int segment = 0;
  curve->GetCoorOnTess(s, segment, xyz);
}

double DistanceToCurve(const double point[3], const VyrQelTessCurve* curve)
{
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  curve->ClosestPoint(point, closest, s, d);
  return d;
}

// Takes the pointer by reference and nulls it, so it can be called on a null skeleton or on one
// already released.
void ReleaseSkeleton(VyrQelMedialSkeleton*& skeleton)
{
  if (skeleton)
    skeleton->Release();
  skeleton = nullptr;
}

// One cut across the domain: two located points, and the path between them once made.
struct Cut
{
  // The cut owns its two points and holds one reference on its path. The unique_ptr members and
  // the declared destructor leave it neither copyable nor movable, so that reference is released
  // once; lists of cuts must hold pointers to them.
  std::unique_ptr<VyrQel2DPointOnSupport> start;
  std::unique_ptr<VyrQel2DPointOnSupport> end;
  VyrQelTessCurve* path = nullptr;  // one reference
  ~Cut()
  {
    if (path)
      path->Release();
  }
  // Tells only that both points were located. The path may still be null, so code that needs it
  // has to test it separately.
  bool Exists() const { return start && end; }
};
}  // namespace

// Finds where the two main sides come closest, and cuts the domain once on either side of that
// pinch. Each cut closes one arm, made of a lateral side and the parts of both main sides next to
// it, and each arm is registered as a feature of its own. S_FALSE means that the main sides are
// not close enough for a pinch.
HRESULT VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForUShapedDomain(
    VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, Sides& sides, int main[2], int lateral[2],
    int count, Corners& corners, double& width, VyrQelGeometricFeature*& feature, unsigned char record)
{
  width = kNoWidth;
  feature = nullptr;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms || count != 4 || !_Topology->GetRulesSet())
    return VYR_FAIL("the rule manager has no domain, topology or algorithms, or the domain not four corners");
  // Without a modifier the call succeeds with a null feature and a width of -1, so S_OK alone does
  // not tell the caller that a feature exists.
  if (!_TopManagerAlgorithms->GetModifier())
    return S_OK;
  VYR_TRY(OrderCorners(sides, main, lateral, 4, corners));
  // The range test comes first in the condition because sides[k] may be read only for 0 to 3. Past
  // this loop the four sides and their curves are used without further null tests.
  for (const int k : {main[0], main[1], lateral[0], lateral[1]})
    if (k < 0 || k > 3 || !sides[k] || !sides[k]->GetTessCurve())
      return VYR_FAIL("a side of the domain has no tessellated curve");
  VyrQelTessCurve* first = sides[main[0]]->GetTessCurve();
  VyrQelTessCurve* second = sides[main[1]]->GetTessCurve();
  // Half the shorter lateral side serves both as the reach given to the distance search and as the
  // limit for a pinch. With lateral sides of 8 and 10, h is 4: a gap of 3 counts as a pinch, a gap
  // of 5 returns S_FALSE, and a gap of exactly 4 still counts.
  const double h = 0.5 * std::min(sides[lateral[0]]->GetTessCurve()->GetLength(-1),
                                  sides[lateral[1]]->GetTessCurve()->GetLength(-1));

  double r[6] = {};
  const double d = first->DistanceToCurve(second, 0.0, -1.0, 0.0, -1.0, h, r[0], r[1], r[2], r[3], r[4], r[5]);
  if (d < 0.0)
    return VYR_FAIL("the distance between the main sides cannot be measured");
  if (d > h)
    return S_FALSE;
  // Of the six results only two are kept: the positions of the pinch along the first and the
  // second main side.
  const double a0 = r[1];
  const double a1 = r[4];
  const double m = _MinMeshSize;
  const double firstLength = first->GetLength(-1);
  const double secondLength = second->GetLength(-1);

  double minimum = 0.0;
  double maximum = 0.0;
  VyrRawColldouble points1;
  VyrRawColldouble points2;
  const bool measured = ComputeMeanWidth(sides[main[0]], sides[main[1]], minimum, maximum, width, points1, points2);
  if (!measured)
    VYR_RIB_PRINT("CreateGeometricalFeatureForUShapedDomain: ComputeWidth Failed for domain %u\n", _TopDomain->GetTag());
  // A failed width measurement does not stop the split. This starting value is what the caller
  // gets when neither arm reaches registration.
  HRESULT result = measured ? S_OK : E_FAIL;

  // Each arm pairs a lateral side with the main side that follows it round the corners.
  int lateralArm[2] = {-1, -1};
  int mainArm[2] = {-1, -1};
  // A side matches a corner only by its start, not by its end, which is what gives the pairing a
  // direction. A null corner matches nothing.
  const auto startsAt = [&](int side, int corner) {
    VyrQelTopPositionOnContour* start = nullptr;
    VyrQelTopPositionOnContour* end = nullptr;
    sides[side]->GetExtremities(start, end);
    return corners[corner] && VyrQelTopPositionOnContour::AreOnSameLocation(start, corners[corner]);
  };
  // One match settles both slots, since the other side of the same kind goes to the other arm. A
  // later call overwrites the slots where it matches too.
  const auto pair = [&](int lateralCorner, int lateralSlot, int mainCorner, int mainSlot) {
    for (int k = 0; k < 2; ++k)
    {
      if (startsAt(lateral[k], lateralCorner))
      {
        lateralArm[lateralSlot] = lateral[k];
        lateralArm[1 - lateralSlot] = lateral[1 - k];
      }
      if (startsAt(main[k], mainCorner))
      {
        mainArm[mainSlot] = main[k];
        mainArm[1 - mainSlot] = main[1 - k];
      }
    }
  };
  // Two calls cover both ways the corners can be numbered. If a lateral side runs from corner 0 to
  // 1, the main side starting at 1 follows it and both go to arm 0. If a main side runs from 0 to
  // 1 instead, the first call matches nothing; the second finds the lateral side from 3 to 0 and
  // the main side starting at 0, and puts both in arm 1.
  pair(0, 0, 1, 0);
  pair(3, 1, 0, 1);
  // A slot is still -1 only when neither call found a match for that kind of side.
  if (lateralArm[0] < 0 || lateralArm[1] < 0 || mainArm[0] < 0 || mainArm[1] < 0)
    return VYR_FAIL("the arms of the domain cannot be paired");

  for (int t = 0; t < 2; ++t)
  {
    // The arm holds the beginning of its own main side, up to the pinch, and the far part of the
    // other main side, after the pinch. This is why the two shifts below have opposite signs.
    const bool onFirst = mainArm[t] == main[0];
    // The cut runs from the first main side to the second, on either side of the pinch; a cut point
    // beyond the end of its side stays at that end.
    const double sFirst = onFirst ? a0 - kFirstArmShift * m : a0 + kFirstArmShift * m;
    // With a minimum size of 2 and the pinch at 20 on the first side and 30 on the second, the arm
    // on the first side is cut at 16.8 and 32.4, the other arm at 23.2 and 27.6. The strip between
    // the two cuts belongs to neither arm.
    const double sSecond = onFirst ? a1 + kSecondArmShift * m : a1 - kSecondArmShift * m;
    double q1[3];
    double q2[3];
    PointAt(first, sFirst, q1);
    PointAt(second, sSecond, q2);
    Cut cut;
    // The cut has to start on the arm's own main side, because BuildPointsAndCurves gets that side
    // first and the orientation is fixed at 1. For the arm on the second side the two points
    // therefore change places.
    if (onFirst)
    {
      cut.start.reset(NewPointOnSupport(q1));
      cut.end.reset(NewPointOnSupport(q2));
    }
    else
    {
      cut.start.reset(NewPointOnSupport(q2));
      cut.end.reset(NewPointOnSupport(q1));
    }
    VyrQelTessCurveServices::ComputeCurveBetween(_TessSupport, cut.start.get(), cut.end.get(), cut.path, 0);
    // Only this arm is dropped; the loop still tries the other one.
    if (!cut.path)
      continue;

    double internalPoint[3] = {0.0, 0.0, 0.0};
    // Stays null when no path can be made across the arm, and the feature is then registered
    // without an internal point.
    const double* internal = nullptr;
    {
      double p[3];
      double q[3];
      if (onFirst)
      {
        // The internal point is the middle of a path joining the midpoints of the arm's two main
        // side parts. With the pinch at 20 on the first side, and at 30 on a second side of length
        // 50, the path runs from 10 to 40.
        PointAt(first, a0 * 0.5, p);
        PointAt(second, a1 + (secondLength - a1) * 0.5, q);
      }
      else
      {
        PointAt(second, a1 * 0.5, p);
        PointAt(first, a0 + (firstLength - a0) * 0.5, q);
      }
      const std::unique_ptr<VyrQel2DPointOnSupport> from(NewPointOnSupport(p));
      const std::unique_ptr<VyrQel2DPointOnSupport> to(NewPointOnSupport(q));
      if (VyrQelTessCurve* across = from->ComputePath(to.get(), nullptr))
      {
        PointAt(across, 0.5 * across->GetLength(-1), internalPoint);
        internal = internalPoint;
        across->Release();
      }
    }

    // These lists are created inside the loop so that each arm hands over only its own points and
    // curves.
    VyrQelList<VyrQelPointOnSupport> points;
    VyrRawCollint pointTags;
    VyrQelList<VyrQelTessGeometry> curves;
    VyrRawCollint curveTags;
    VyrQel2DPointOnSupport* starts[1] = {cut.start.get()};
    VyrQel2DPointOnSupport* ends[1] = {cut.end.get()};
    VyrQelTessCurve* paths[1] = {cut.path};
    const int orientations[1] = {1};
    if (FAILED(BuildPointsAndCurves(sides[mainArm[t]], sides[mainArm[1 - t]], sides[lateralArm[t]], 1, starts, ends,
                                    paths, orientations, points, pointTags, curves, curveTags)))
      return VYR_FAIL("the points and curves of the feature cannot be built");
    result = RegisterGeometricalFeature(existing, shape, width, points, pointTags, curves, curveTags, internal, feature,
                                        record);
    AddToRulesSet(feature);
  }
  return result;
}

// Builds the description of the domain from nothing: the medial axis gives the cuts and the
// internal point, the corner angles give the shape, and the shape decides which cuts are used and
// between which sides they run. Unlike the U-shaped case, all the cuts go into a single feature.
HRESULT VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForUnrecognizedTriTangentDomain(
    VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, Sides& sides, int main[2], int lateral[2],
    int& count, Corners& corners, double& width, VyrQelGeometricFeature*& feature, VyrQelFilletShapeId& shapeId,
    unsigned char record)
{
  // What the caller had in these arguments is discarded, not read. An early failure thus returns
  // no sides, no corners and an undefined shape.
  std::fill(std::begin(sides), std::end(sides), nullptr);
  std::fill(std::begin(corners), std::end(corners), nullptr);
  main[0] = main[1] = lateral[0] = lateral[1] = 0;
  count = 0;
  width = kNoWidth;
  feature = nullptr;
  shapeId = VyrQelFilletShapeUndefined;
  VyrQelTopDomainContour* contour = _TopDomain ? _TopDomain->HasMonoContourActive() : nullptr;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms || !_Topology->GetRulesSet() || !contour)
    return VYR_FAIL("the domain has no single active contour or the manager lacks its topology");
  {
    // Only tests that the curve exists. GetTessSupport gives a reference that has to be released,
    // here at once and again after the corner loop, where the curve is really used.
    VyrQelTessCurve* curve = contour->GetTessSupport();
    if (!curve)
      return VYR_FAIL("the domain's contour has no tessellated curve");
    curve->Release();
  }

  // The cuts across the longest branch of the medial axis.
  VyrQelMedialSkeleton* skeleton = nullptr;
  if (FAILED(_TopManagerAlgorithms->GetMedialAxis(_TopDomain, skeleton)) || !skeleton ||
      skeleton->GetNumberOfEdges() == 0)
  {
    ReleaseSkeleton(skeleton);
    return VYR_FAIL("the domain has no medial axis");
  }
  // The longest branch is the one with the most boundary points, not the one with the greatest
  // measured length. On a tie the lower index stays.
  int branch = 0;
  for (int e = 1; e < skeleton->GetNumberOfEdges(); ++e)
    if (skeleton->GetEdgeNumberOfBoundaryPoints(e) > skeleton->GetEdgeNumberOfBoundaryPoints(branch))
      branch = e;
  const int M = skeleton->GetEdgeNumberOfBoundaryPoints(branch);
  if (M < kMinMedialPoints)
  {
    ReleaseSkeleton(skeleton);
    return VYR_FAIL("the longest medial branch has too few points");
  }
  // The records are copied out so that the skeleton can be released before the many returns below.
  // The axis pointers used later point into this vector, which must not be resized.
  std::vector<VyrQelMedialBoundaryPoint> records(static_cast<std::size_t>(M));
  std::vector<int> reached(static_cast<std::size_t>(M), 0);
  for (int i = 0; i < M; ++i)
    reached[static_cast<std::size_t>(i)] = skeleton->GetEdgeBoundaryPoints(branch, i, records[static_cast<std::size_t>(i)]);
  ReleaseSkeleton(skeleton);
  const auto axis = [&](int i) { return records[static_cast<std::size_t>(i)].AxisPoint; };
  // Two boundary points are needed to make a cut, one for each of its ends.
  const auto between = [&](int i) { return reached[static_cast<std::size_t>(i)] == 2; };
  // This is the straight distance between the two ends, so a long branch that curls back on itself
  // is refused too.
  if (VyrMathPoint(axis(0)).DistanceTo(axis(M - 1)) < _MeshSize)
    return VYR_FAIL("the medial branch is shorter than the mesh size");

  // The walks stay inside the branch: an axis that hugs its end all along gives no cut there.
  int at0 = 2;
  while (at0 < M - 1 && between(at0) &&
         VyrMathPoint(axis(at0)).DistanceTo(axis(0)) < kStartCutRatio * _MinMeshSize)
    ++at0;
  // The same walk from the other end, with a limit of one minimum size. With 20 points 1 apart and
  // a minimum size of 2, it goes from index 18 to 17.
  int at1 = M - 2;
  while (at1 > 0 && between(at1) && VyrMathPoint(axis(at1)).DistanceTo(axis(M - 1)) < _MinMeshSize)
    --at1;
  Cut cuts[3];
  // The slot numbers matter below: 0 and 1 are the cuts near the two ends and may split the
  // domain, while 2, the middle one, serves only for the internal point.
  const int at[3] = {at0, at1, M / 2};
  for (int c = 0; c < 3; ++c)
  {
    const VyrQelMedialBoundaryPoint& record = records[static_cast<std::size_t>(at[c])];
    // A negative parameter rules the record out. The slot then stays empty, and Exists() reports
    // it to the code below.
    if (!between(at[c]) || record.Sides[0].Parameter < 0.0 || record.Sides[1].Parameter < 0.0)
      continue;
    cuts[c].start.reset(NewPointOnSupport(record.Sides[0].Point));
    cuts[c].end.reset(NewPointOnSupport(record.Sides[1].Point));
  }
  // Without the middle cut the feature has no internal point: the domain gets none.
  if (!cuts[2].Exists())
    return VYR_FAIL("the middle of the medial branch gives no cut");
  cuts[2].path = cuts[2].start->ComputePath(cuts[2].end.get(), nullptr);
  if (!cuts[2].path)
    return VYR_FAIL("the middle cut has no path across the domain");
  double internalPoint[3];
  PointAt(cuts[2].path, 0.5 * cuts[2].path->GetLength(-1), internalPoint);

  // The shape from the corners.
  VyrQelMapOfObject map;
  VyrQelArrayOfPtr added;
  std::vector<VyrQelTopPositionOnContour*> sharp;
  // From here until the call after the orientations, each return must go through this lambda: the
  // positions in sharp are owned here, and the corners in the map are let go by ReleaseCorners.
  // The keys in selected are the same pointers as in the map, so selected is of no use afterwards.
  const auto releaseCorners = [&] {
    for (VyrQelTopPositionOnContour* position : sharp)
      delete position;
    sharp.clear();
    ReleaseCorners(map);
  };
  // Both calls fill the same map: first with the corners of the contour, then with the
  // characteristic points. The count is tested only after the two.
  ComputeAngles(contour, kCornerTangentRatio * _MeshSize, map);
  ComputeAngleForCharacteristicPoints(_TopManagerAlgorithms, _TopDomain, _MeshSize, _MinMeshSize, added, map,
                                      kCharacteristicToleranceRatio * _MinMeshSize);
  if (map.GetCount() < 2)
  {
    releaseCorners();
    return VYR_FAIL("the contour has fewer than two corners");
  }
  VyrQelMapOfObject selected;
  VyrQelTessCurve* contourCurve = contour->GetTessSupport();
  for (int i = 0; i < map.GetCount(); ++i)
  {
    const void* key = nullptr;
    double angle = 0.0;
    map.GetElement(i, key, angle);
    // The first two entries count whatever their angle, so that there are at least two corners;
    // later ones must be below 105 degrees. Angles of 110, 120, 90 and 130 in map order select
    // three corners, hence a triangle.
    if (i < 2 || angle < kSelectedAngle)
      selected.Add(key, angle);
    // A sharp corner is also a selected one, since 60 is below 105. It is projected on the contour
    // curve to get a position on the contour, which the choice of cuts for a rectangle needs.
    if (angle < kSharpAngle && contourCurve)
    {
      // The map stores untyped keys, so this cast relies on its containing nothing but positions
      // on edges.
      auto* position = static_cast<VyrQelTopPositionOnEdge*>(const_cast<void*>(key));
      double xyz[3] = {0.0, 0.0, 0.0};
      position->GetCoord(xyz);
      double closest[3];
      double s = 0.0;
      double d = 0.0;
      contourCurve->ClosestPoint(xyz, closest, s, d);
      if (VyrQelTopPositionOnContour* onContour = VyrQelTopPositionOnContour::CreatePositionOnContour(contour, s, position))
        sharp.push_back(onContour);
    }
  }
  if (contourCurve)
    contourCurve->Release();
  VyrQelFilletShapeId found = VyrQelFilletShapeUndefined;
  switch (selected.GetCount())
  {
  case 2:
    found = VyrQelFilletShapeLens;
    break;
  case 3:
    found = VyrQelFilletShapeTriangle;
    break;
  case 4:
    found = VyrQelFilletShapeRectangle;
    break;
  // Five or more selected corners end here and make the domain fail.
  default:
    break;
  }
  if (found == VyrQelFilletShapeUndefined)
  {
    releaseCorners();
    return VYR_FAIL("the contour's corners make no lens, triangle or rectangle");
  }
  // Set before the sides are ordered, so the shape stays recorded in the manager and in shapeId
  // even when a later step fails.
  _ShapeId = shapeId = found;

  unsigned char switchAllowed = 0;
  // The order counts: the first call fills the sides and corners from the selected ones, the
  // second picks main and lateral among those sides, and the third needs both results. The ||
  // stops at the first failure, so no step works on incomplete data.
  if (FAILED(OrderCornersInContour(contour, selected.GetCount(), selected, sides, count, corners)) ||
      !SearchMainSides(_TopDomain, found, sides, main[0], main[1], lateral[0], lateral[1], switchAllowed) ||
      FAILED(OrderCorners(sides, main, lateral, count, corners)))
  {
    releaseCorners();
    return VYR_FAIL("the corners cannot be ordered into main and lateral sides");
  }

  // The split paths.
  std::vector<Cut*> split;
  const bool rectangle = found == VyrQelFilletShapeRectangle;
  // A lens or a triangle is split at both ends, and both cuts are required. A rectangle is split
  // only at an end that has a sharp corner near it, so one cut is enough.
  if (!rectangle)
  {
    for (int c = 0; c < 2; ++c)
    {
      if (!cuts[c].Exists())
      {
        releaseCorners();
        return VYR_FAIL("an end of the medial branch gives no cut");
      }
      cuts[c].path = cuts[c].start->ComputePath(cuts[c].end.get(), nullptr);
      if (!cuts[c].path)
      {
        releaseCorners();
        return VYR_FAIL("an end cut has no path across the domain");
      }
      split.push_back(&cuts[c]);
    }
  }
  else
  {
    for (VyrQelTopPositionOnContour* position : sharp)
    {
      double xyz[3];
      position->GetCoordinates(xyz);
      // The distance is taken to the start point of the cut, not to the whole cut; -1 marks a cut
      // that does not exist.
      const double d0 =
          cuts[0].Exists() ? VyrMathPoint(cuts[0].start->GetCoordinates()).DistanceTo(xyz) : -1.0;
      const double d1 =
          cuts[1].Exists() ? VyrMathPoint(cuts[1].start->GetCoordinates()).DistanceTo(xyz) : -1.0;
      if (d0 < 0.0 && d1 < 0.0)
        continue;
      // With distances 4 and 7 the first cut is taken; with -1 and 7, the second, because a
      // missing cut must not win as the smaller number. Equal distances go to the second.
      Cut& nearer = d1 < 0.0 || (d0 >= 0.0 && d0 < d1) ? cuts[0] : cuts[1];
      // Two sharp corners may choose the same cut. The test keeps the first path, whose reference
      // would be lost if it were replaced.
      if (!nearer.path)
        nearer.path = nearer.start->ComputePath(nearer.end.get(), nullptr);
    }
    if (cuts[0].path)
      split.push_back(&cuts[0]);
    if (cuts[1].path)
      split.push_back(&cuts[1]);
    // A tri-tangent rectangle without sharp corner has no split path and gets no feature.
    if (split.empty())
    {
      releaseCorners();
      return VYR_FAIL("the rectangle has no sharp corner to split at");
    }
  }

  // The sides the split curves run between.
  VyrQelTopWireOnContour* firstSide = nullptr;
  VyrQelTopWireOnContour* secondSide = nullptr;
  // Stays null for a lens or a triangle; only a rectangle passes a lateral side on.
  VyrQelTopWireOnContour* lateralSide = nullptr;
  // The sides are ordered from the start of the first medial cut, also when only the second one was
  // given a path.
  const double* cutStart = (cuts[0].Exists() ? cuts[0] : *split.front()).start->GetCoordinates();
  const auto startOf = [](VyrQelTopWireOnContour* side, double xyz[3]) {
    VyrQelTopPositionOnContour* start = nullptr;
    VyrQelTopPositionOnContour* end = nullptr;
    side->GetExtremities(start, end);
    if (!start)
      return false;
    start->GetCoordinates(xyz);
    return true;
  };
  double p0[3];
  double p1[3];
  if (!rectangle)
  {
    if (!startOf(sides[main[0]], p0) || !startOf(sides[main[1]], p1))
    {
      releaseCorners();
      return VYR_FAIL("a main side has no start position");
    }
    // The main side whose start is nearer to the cut becomes the first one; on a tie main[0] does.
    const bool firstNearer = VyrMathPoint(cutStart).DistanceTo(p0) <= VyrMathPoint(cutStart).DistanceTo(p1);
    firstSide = sides[firstNearer ? main[0] : main[1]];
    secondSide = sides[firstNearer ? main[1] : main[0]];
  }
  else
  {
    VyrQelTopPositionOnContour* s0 = nullptr;
    VyrQelTopPositionOnContour* e0 = nullptr;
    VyrQelTopPositionOnContour* s1 = nullptr;
    VyrQelTopPositionOnContour* e1 = nullptr;
    sides[lateral[0]]->GetExtremities(s0, e0);
    sides[lateral[1]]->GetExtremities(s1, e1);
    if (!s0 || !e0 || !s1 || !e1)
    {
      releaseCorners();
      return VYR_FAIL("a lateral side has lost an extremity");
    }
    s0->GetCoordinates(p0);
    s1->GetCoordinates(p1);
    // For a rectangle the starts of the lateral sides are compared instead. The lateral side
    // passed on is the one whose start is farther from the cut, and the order of the main sides
    // changes with it. On a tie the other branch keeps the order as found.
    if (VyrMathPoint(cutStart).DistanceTo(p0) < VyrMathPoint(cutStart).DistanceTo(p1))
    {
      firstSide = sides[main[1]];
      secondSide = sides[main[0]];
      lateralSide = sides[lateral[1]];
    }
    else
    {
      firstSide = sides[main[0]];
      secondSide = sides[main[1]];
      lateralSide = sides[lateral[0]];
    }
  }
  // A model scale of 1000 gives a tolerance of 1.
  const double tolerance = ModelScale() * kOrientScaleRatio;
  std::vector<VyrQel2DPointOnSupport*> starts;
  std::vector<VyrQel2DPointOnSupport*> ends;
  std::vector<VyrQelTessCurve*> paths;
  std::vector<int> orientations;
  // The four vectors run in parallel, one entry per cut. They hold plain pointers; the cuts keep
  // ownership and outlive the calls that use them.
  for (const Cut* cut : split)
  {
    starts.push_back(cut->start.get());
    ends.push_back(cut->end.get());
    paths.push_back(cut->path);
    VyrQelTessCurve* a = firstSide ? firstSide->GetTessCurve() : nullptr;
    VyrQelTessCurve* b = secondSide ? secondSide->GetTessCurve() : nullptr;
    int orientation = 0;
    // One end in place is enough for 1: the start on the first side or the end on the second. If
    // neither is within the tolerance, the cut runs the other way and gets -1. The value stays 0
    // when a side has no curve.
    if (a && b)
      orientation = DistanceToCurve(cut->start->GetCoordinates(), a) < tolerance ||
                            DistanceToCurve(cut->end->GetCoordinates(), b) < tolerance
                        ? 1
                        : -1;
    orientations.push_back(orientation);
  }
  // The corner positions have done their work: what follows needs only the sides, the cuts and the
  // internal point.
  releaseCorners();

  double minimum = 0.0;
  double maximum = 0.0;
  VyrRawColldouble points1;
  VyrRawColldouble points2;
  // A failed measurement is only printed. The feature is still built, and the result returned is
  // that of the registration.
  if (!ComputeMeanWidth(sides[main[0]], sides[main[1]], minimum, maximum, width, points1, points2))
    VYR_RIB_PRINT("CreateGeometricalFeatureForUnrecognizedTriTangentDomain: ComputeWidth Failed for domain %u\n",
                  _TopDomain->GetTag());

  VyrQelList<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  VyrQelList<VyrQelTessGeometry> curves;
  VyrRawCollint curveTags;
  if (FAILED(BuildPointsAndCurves(firstSide, secondSide, lateralSide, static_cast<int>(split.size()), starts.data(),
                                  ends.data(), paths.data(), orientations.data(), points, pointTags, curves,
                                  curveTags)))
    return VYR_FAIL("the points and curves of the feature cannot be built");
  const HRESULT registered = RegisterGeometricalFeature(existing, shape, width, points, pointTags, curves, curveTags,
                                                        internalPoint, feature, record);
  AddToRulesSet(feature);
  return registered;
}

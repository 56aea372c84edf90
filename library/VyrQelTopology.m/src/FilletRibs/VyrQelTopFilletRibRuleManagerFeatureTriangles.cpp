// The geometric features of triangular and lens fillet-rib domains, and the debug print and drawings
// of the features.
#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrIQelTopologyVisuDebug.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelTopology.m\\src\\VyrQelTopFilletRibRuleManager";
// Left in width by each exit taken before the paths are measured, including the S_OK return
// without a modifier, so a negative width means that none was computed.
constexpr double kNoWidth = -1.0;
// The two weights add up to 1, so the width is a weighted average: paths of mean length 5 and a
// mean width of 4 give 0.8 * 5 + 0.2 * 4 = 4.8.
constexpr double kPathWeight = 0.8;            // of the mean split-path length in a split domain's width
constexpr double kWidthWeight = 0.2;           // of the mean width
constexpr double kMaxLateralRatio = 10.0;      // of the mesh size
constexpr double kThinMainRatio = 0.1;         // main sides this unequal ...
constexpr double kLongLateralRatio = 0.8;      // ... with a lateral side this long are no triangle
constexpr double kMaxLensWidthRatio = 3.0;     // of the mesh size
// Sets the length passed to GetPathOrientFromSide; a model scale of 1000 gives 1.
constexpr double kOrientScaleRatio = 0.001;    // of the model scale
// A minimum width beyond this is dumped with %g, which keeps huge values short, instead of the
// fixed three decimals.
constexpr double kLargeWidth = 1e6;
constexpr int kMainColour = 247;
constexpr int kOppositeColour = 242;

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

// The first point of a flat one-based list of coordinates.
void FirstPoint(const VyrRawColldouble& points, double xyz[3])
{
  // The list is one-based, so coordinate k sits at k + 1. With fewer than three values the point
  // falls back to the origin.
  for (int k = 0; k < 3; ++k)
    xyz[k] = points.Size() >= 3 ? points[k + 1] : 0.0;
}

// A null path counts as distance 0, that is, as touching the point.
double DistanceToPath(const double point[3], const VyrQelTessCurve* path)
{
  if (!path)
    return 0.0;
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  path->ClosestPoint(point, closest, s, d);
  return d;
}

// A null path adds no length but still counts in the divisor: lengths 4 and 5 with one null path
// give 3, not 4.5. An empty set gives 0 rather than a division by zero.
double MeanPathLength(const std::vector<VyrQelTessCurve*>& paths)
{
  double sum = 0.0;
  for (const VyrQelTessCurve* path : paths)
    sum += path ? path->GetLength(-1) : 0.0;
  return paths.empty() ? 0.0 : sum / static_cast<double>(paths.size());
}
}  // namespace

// Splits a triangle with one path across its two main sides, near the tip where they meet. The
// shape is checked first, then paths between the main sides are built, those near the tip dropped,
// and OptimizeSplitPath picks the split and an internal point. S_OK alone does not promise a
// feature: without a modifier the method succeeds with feature null.
HRESULT VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForTriangularDomain(
    VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, Sides& sides, int main[2], int lateral[2],
    int, Corners&, double& width, VyrQelGeometricFeature*& feature, unsigned char record)
{
  // Both outputs are reset before the first check, so no early exit leaves a caller's old values
  // in them.
  feature = nullptr;
  width = kNoWidth;
  if (!_Topology || !_TopDomain || !_TessSupport || !_TopManagerAlgorithms)
    return VYR_FAIL("the rule manager has no topology, domain, support or algorithms");
  if (!_TopManagerAlgorithms->GetModifier())
    return S_OK;
  const unsigned tag = _TopDomain->GetTag();
  const auto inRange = [](int k) { return k >= 0 && k <= 2; };
  if (!inRange(main[0]) || !inRange(main[1]) || !inRange(lateral[0]))
  {
    VYR_RIB_PRINT("Invalid triangular Shape 1 for domain=%u\n", tag);
    return VYR_FAIL("the triangle's side indices are out of range");
  }
  // Three different indices within 0 to 2 name all three sides, so past this test no side is used
  // twice or left out.
  if (main[0] == main[1] || main[0] == lateral[0] || main[1] == lateral[0])
  {
    VYR_RIB_PRINT("Invalid triangular Shape 2 for domain=%u\n", tag);
    return VyrQelTraceServices::QelLogError(kSource, 2596, "\"Invalid triangular Shape 2\"", E_FAIL);
  }
  VyrQelTopWireOnContour* a = sides[main[0]];
  VyrQelTopWireOnContour* b = sides[main[1]];
  VyrQelTopWireOnContour* side = sides[lateral[0]];
  if (!a || !b || !side)
    return VYR_FAIL("the triangle has lost a main or lateral side");

  const double lateralLength = side->GetLengthOnTess();
  // With a mesh size of 2, a lateral side longer than 20 is refused.
  if (lateralLength > kMaxLateralRatio * _MeshSize)
  {
    VYR_RIB_PRINT("VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForTriangularDomain: Lateral side too large (%f) "
              "for Domain %u \n",
              lateralLength, tag);
    return VYR_FAIL("the triangle's lateral side is longer than allowed");
  }
  // Shorter over longer, so the result lies between 0 and 1 whatever the order of the arguments;
  // two zero lengths give 0 instead of dividing by zero.
  const auto ratio = [](double x, double y) { return std::max(x, y) > 0.0 ? std::min(x, y) / std::max(x, y) : 0.0; };
  const double la = a->GetLengthOnTess();
  const double lb = b->GetLengthOnTess();
  // Main sides of 1 and 20 have ratio 0.05, below 0.1. A lateral side of 0.9 is then refused,
  // since 0.9 / 1 exceeds 0.8, while one of 5 passes with ratios 0.2 and 0.25.
  if (ratio(la, lb) < kThinMainRatio &&
      (ratio(lateralLength, la) > kLongLateralRatio || ratio(lateralLength, lb) > kLongLateralRatio))
  {
    VYR_RIB_PRINT("VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForTriangularDomain: Lateral side too large (%f) "
              "regarding mainSide (%f)for Domain %u \n",
              lateralLength, std::min(la, lb), tag);
    return VYR_FAIL("the triangle's lateral side is too long for its main sides");
  }

  VyrQelTopDomainContour* contour = a->GetContour();
  VyrQelTopPositionOnContour* atA = nullptr;
  VyrQelTopPositionOnContour* atB = nullptr;
  // Both main sides must lie on the same contour, because the tip and its neighbours are located
  // below by abscissa along that one contour.
  if (!contour || contour != b->GetContour() || !VyrQelTopWireOnContour::AreConnected(a, b, atA, atB) || !atA || !atB)
    return VYR_FAIL("the triangle's main sides do not meet on one contour");
  const double t = atA->GetAbsOnContour();
  double tip[3];
  atA->GetCoordinates(tip);
  const double length = contour->GetLengthOnTess();
  // True also for a length so small that rounding swallows it when added to 1, not just for an
  // exact zero.
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the triangle's contour has no length");
  // Abscissas wrap round the closed contour. With length 100, the tip at 0.5 and a step of 1,
  // previous becomes -0.5 and then 99.5, while next is 1.5. A single wrap is enough as long as the
  // step does not exceed the contour length.
  double previous = t - _MinMeshSize;
  if (previous < 0.0)
    previous += length;
  double next = t + _MinMeshSize;
  if (next > length)
    next -= length;
  // One step either way from the tip should still be on a main side; landing on the lateral side
  // means that the main side there is shorter than the step.
  if (side->IsAbsOnWireSide(previous) || side->IsAbsOnWireSide(next))
  {
    VYR_RIB_PRINT("Crossing point on contour for domain: %u, absPrev = %f, absNext = %f\n", tag, previous, next);
    return VYR_FAIL("the tip's neighbours lie on the lateral side");
  }

  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  VyrRawColldouble points1;
  VyrRawColldouble points2;
  // A failure here is only traced. What stops the method is the path count further down.
  if (!ComputeMeanWidth(a, b, minimum, maximum, mean, points1, points2))
    VYR_RIB_PRINT("CreateGeometricalFeatureForTriangularDomain: ComputeWidth Failed for domain %u\n", tag);
  double nearA[3];
  double nearB[3];
  FirstPoint(points1, nearA);
  FirstPoint(points2, nearB);
  const int orientation = GetPathOrientFromSide(a, b, nearA, nearB, ModelScale() * kOrientScaleRatio);
  PathSet set;
  BuildPathFromPoints(points1, points2, set);
  // Measured over the full set, before the paths near the tip are dropped, so the width describes
  // the whole triangle. Without paths the mean width stands alone.
  width = set.Size() > 0 ? kPathWeight * MeanPathLength(set.paths) + kWidthWeight * mean : mean;

  // Telling which end of the set is nearer the tip takes two different paths; with one, front and
  // back would be the same. The width is already set when this exit is taken.
  if (set.Size() < 2)
  {
    ReleasePathInfos(set);
    return VYR_FAIL("fewer than two paths cross the triangle");
  }
  // The sign tells from which end of the set the tip is approached: -1 when the last path is
  // nearer, 1 when the first is nearer or both are equally far. Distances of 2 to the last and 9
  // to the first give -1.
  const int order = DistanceToPath(tip, set.paths.back()) < DistanceToPath(tip, set.paths.front()) ? -1 : 1;
  // Suppression may succeed and still empty the set, so the size is tested as well as the result.
  if (FAILED(SuppressNearestPathFromExtremity(tip, order, set)) || set.Size() == 0)
  {
    if (set.Size() == 0)
      VYR_RIB_PRINT("CreateGeometricalFeatureForTriangularDomain : All path deleted for Topdomain= %u\n", tag);
    ReleasePathInfos(set);
    return VYR_FAIL("no path is left once those near the tip go");
  }
  if (_VisStatus > 0 && _VisuDebug)
    VisualizePath(set, _VisStatus > 1 ? 1 : 0);

  VyrQel2DPointOnSupport* start = nullptr;
  VyrQel2DPointOnSupport* end = nullptr;
  VyrQelTessCurve* path = nullptr;
  // Goes in as 1 to ask for an internal point and is read back after the call, where 0 means that
  // none was found.
  unsigned char internal = 1;
  double internalPoint[3] = {0.0, 0.0, 0.0};
  const HRESULT optimized = OptimizeSplitPath(contour, tip, order, set, start, end, path, internal, internalPoint);
  // Released before the result is tested, so no later exit has to think of the set; from here on
  // only start, end and path are held.
  ReleasePathInfos(set);
  // The two points are plain objects and are deleted, while the curve is reference counted and
  // released. All three may still be null when the search failed.
  const auto releaseChosen = [&] {
    delete start;
    delete end;
    if (path)
      path->Release();
    start = end = nullptr;
    path = nullptr;
  };
  if (FAILED(optimized) || !internal || !path)
  {
    releaseChosen();
    return VYR_FAIL("no split path with an internal point crosses the triangle");
  }
  if (_VisStatus == 1 && _VisuDebug)
    VisualizeConfiguration(a, b, 1, tip, internalPoint, previous, next);

  VyrQelList<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  VyrQelList<VyrQelTessGeometry> curves;
  VyrRawCollint curveTags;
  // With a split count of 1, the addresses of the single variables serve as arrays of one element.
  // The call must come before releaseChosen, which nulls them whatever the outcome.
  const HRESULT built =
      BuildPointsAndCurves(a, b, side, 1, &start, &end, &path, &orientation, points, pointTags, curves, curveTags);
  releaseChosen();
  if (FAILED(built))
    return VYR_FAIL("the points and curves of the triangle cannot be built");
  return RegisterGeometricalFeature(existing, shape, width, points, pointTags, curves, curveTags, internalPoint, feature,
                                    record);
}

// Splits a lens, which has two main sides and no lateral one, near both of its ends; the internal
// point lies between the two splits. It follows the same course as the triangle, but searches once
// per end and hands both splits over together. Here too, S_OK with a null feature is the result
// when there is no modifier.
HRESULT VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForLensDomain(
    VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, Sides& sides, int main[2], int lateral[2],
    int, Corners&, double& width, VyrQelGeometricFeature*& feature, unsigned char record)
{
  feature = nullptr;
  width = kNoWidth;
  if (!_Topology || !_TopManagerAlgorithms || !_TopDomain)
    return VYR_FAIL("the rule manager has no topology, domain or algorithms");
  if (!_TopManagerAlgorithms->GetModifier())
    return S_OK;
  const unsigned tag = _TopDomain->GetTag();
  const auto inRange = [](int k) { return k >= 0 && k <= 2; };
  // A negative lateral index means that there is no such side, and a lens must have neither.
  if (!inRange(main[0]) || !inRange(main[1]) || lateral[0] >= 0 || lateral[1] >= 0)
  {
    VYR_RIB_PRINT("MainSidesIndex[0]= %d, MainSidesIndex[1] = %d, LateralSidesIndex[0]= %d, LateralSidesIndex[1]= %d\n",
              main[0], main[1], lateral[0], lateral[1]);
    return VYR_FAIL("the lens's side indices are out of range");
  }
  if (main[0] == main[1])
    return VyrQelTraceServices::QelLogError(kSource, 2806, "\"Invalid lens Shape 2\"", E_FAIL);
  VyrQelTopWireOnContour* a = sides[main[0]];
  VyrQelTopWireOnContour* b = sides[main[1]];
  VyrQelTopDomainContour* contour = a ? a->GetContour() : nullptr;
  VyrQelTopPositionOnContour* first = nullptr;
  VyrQelTopPositionOnContour* last = nullptr;
  // The ends of the first main side serve as the two tips of the lens; the second side is only
  // required to lie on the same contour.
  if (a)
    a->GetExtremities(first, last);
  if (!a || !b || !contour || contour != b->GetContour() || !first || !last)
    return VYR_FAIL("the lens's main sides do not lie on one contour or lack extremities");
  double tips[2][3];
  first->GetCoordinates(tips[0]);
  last->GetCoordinates(tips[1]);

  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  VyrRawColldouble points1;
  VyrRawColldouble points2;
  if (!ComputeMeanWidth(a, b, minimum, maximum, mean, points1, points2))
    VYR_RIB_PRINT("CreateGeometricalFeatureForLensDomain: ComputeWidth Failed for domain %u\n", tag);
  // With a mesh size of 2, a lens more than 6 wide at its widest is refused. No path has been
  // built yet, so there is nothing to release.
  if (maximum > kMaxLensWidthRatio * _MeshSize)
  {
    VYR_RIB_PRINT("CreateGeometricalFeatureForLensDomain::CreateGeometricalFeatureForLensDomain: Main side too large (%f) "
              "for Domain %u \n",
              maximum, tag);
    return VYR_FAIL("the lens's main side is longer than allowed");
  }
  double nearA[3];
  double nearB[3];
  FirstPoint(points1, nearA);
  FirstPoint(points2, nearB);
  const int orientation = GetPathOrientFromSide(a, b, nearA, nearB, ModelScale() * kOrientScaleRatio);
  PathSet set;
  BuildPathFromPoints(points1, points2, set);
  width = set.Size() > 0 ? kPathWeight * MeanPathLength(set.paths) + kWidthWeight * mean : mean;

  VyrQel2DPointOnSupport* starts[2] = {nullptr, nullptr};
  VyrQel2DPointOnSupport* ends[2] = {nullptr, nullptr};
  VyrQelTessCurve* paths[2] = {nullptr, nullptr};
  double internalPoint[3] = {0.0, 0.0, 0.0};
  // Each exit after the paths are built goes through here. Entries for an end not yet reached are
  // still null, which delete accepts and the test on paths skips.
  const auto release = [&] {
    ReleasePathInfos(set);
    for (int k = 0; k < 2; ++k)
    {
      delete starts[k];
      delete ends[k];
      if (paths[k])
        paths[k]->Release();
      starts[k] = ends[k] = nullptr;
      paths[k] = nullptr;
    }
  };
  // Both passes work on the same set: paths suppressed near the first tip stay gone when the
  // second is treated, so a short set can run out on the second pass.
  for (int k = 0; k < 2; ++k)
  {
    const int order = GetOrderOfPathFromExtremity(tips[k], set);
    // Zero means that no direction could be told from this tip, and the calls below need one.
    if (order == 0)
    {
      release();
      return VYR_FAIL("no path order from an end of the lens");
    }
    const HRESULT suppressed = SuppressNearestPathFromExtremity(tips[k], order, set);
    // Tested ahead of the call's own result, so that an emptied set is traced with the extremity
    // that emptied it.
    if (set.Size() == 0)
    {
      VYR_RIB_PRINT("CreateGeometricalFeatureForLensDomain : All path deleted on extremity %d for TopDomain= %u\n", k, tag);
      release();
      return VYR_FAIL("no path is left near an end of the lens");
    }
    if (FAILED(suppressed))
    {
      release();
      return VYR_FAIL("the paths near an end of the lens cannot be removed");
    }
    if (k == 0 && _VisStatus >= 1)
      VisualizePath(set, 0);
    // Only the second pass asks for an internal point, since the part between the splits is not
    // bounded until both ends are treated.
    unsigned char internal = k == 1 ? 1 : 0;
    double point[3] = {0.0, 0.0, 0.0};
    if (FAILED(OptimizeSplitPath(contour, tips[k], order, set, starts[k], ends[k], paths[k], internal, point)) ||
        !paths[k])
    {
      release();
      return VYR_FAIL("no split path crosses the lens near an end");
    }
    // The part between the two splits is told by a path beyond the second one; without such a
    // path the point would stay at the origin, which names no part of the lens.
    if (k == 1 && !internal)
    {
      release();
      return VYR_FAIL("no path beyond the split near the second end of the lens gives its internal point");
    }
    if (k == 1)
      std::copy(point, point + 3, internalPoint);
  }
  if (_VisStatus == 1 && _VisuDebug)
  {
    // VisualizeConfiguration reads point i at offset 3 * i, hence the flat copy. The two abscissas
    // of -1 keep it from drawing the contour neighbours, which a lens does not have.
    const double both[6] = {tips[0][0], tips[0][1], tips[0][2], tips[1][0], tips[1][1], tips[1][2]};
    VisualizeConfiguration(a, b, 2, both, internalPoint, -1.0, -1.0);
  }
  // The orientation was found once from the pair of main sides, so both splits share it.
  const int orientations[2] = {orientation, orientation};
  VyrQelList<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  VyrQelList<VyrQelTessGeometry> curves;
  VyrRawCollint curveTags;
  // The null stands for the lateral side, and the count of 2 matches the length of the four arrays
  // passed.
  const HRESULT built =
      BuildPointsAndCurves(a, b, nullptr, 2, starts, ends, paths, orientations, points, pointTags, curves, curveTags);
  release();
  if (FAILED(built))
    return VYR_FAIL("the points and curves of the lens cannot be built");
  return RegisterGeometricalFeature(existing, shape, width, points, pointTags, curves, curveTags, internalPoint, feature,
                                    record);
}

// Prints the feature and checks its tags against the current domain as it goes. Failure is
// returned for a missing domain or feature, another shape, or more points than tags; tags that do
// not resolve are reported in the print and still give S_OK.
HRESULT VyrQelTopFilletRibRuleManager::DumpFilletRibGeomFeature(VyrQelGeometricFeature* feature,
                                                               VyrQelGeometricFeatureShape shape)
{
  if (!_TopDomain)
    return VYR_FAIL("the manager has no domain");
  VyrTrace* print = Print();
  // The trace may be null, in which case the text is dropped.
  const auto out = [print](const char* text) {
    if (print)
      print->TraPrint("%s", text);
  };
  constexpr const char* kEnd = "\n********** End   dump of fillet rib geom feature **********\n";
  out("\n********** Begin dump of fillet rib geom feature **********\n");
  if (!feature)
  {
    VYR_RIB_PRINT("GeomFeature= NULL for domain: %u\n", _TopDomain->GetTag());
    out(kEnd);
    return VYR_FAIL("no geometric feature is given");
  }
  if (feature->GetShape() != shape)
    return VYR_FAIL("the feature is of another shape");
  double widths[2] = {0.0, 0.0};
  feature->GetGeometricParameter(0, widths);
  VyrRawCollint supports;
  VyrRawCollint second;
  feature->GetSupports(supports, second, nullptr, 0);
  VyrQelTopManager* manager = _TopDomain->GetTopManager();
  // Must come before supports[1] is read, the first entry of a one-based list.
  if (supports.Size() == 0)
  {
    VYR_RIB_PRINT("Invalid number of topological tags in GeomFeature: %d\n", supports.Size());
    out(kEnd);
    return S_OK;
  }
  if (static_cast<unsigned>(supports[1]) != _TopDomain->GetTag())
  {
    VYR_RIB_PRINT("Unconsistency between Geom Feature Topdomain tag and tag of current domain = %u\n", _TopDomain->GetTag());
    out(kEnd);
    return S_OK;
  }
  // The tag already equals the current domain's; this also makes sure that the manager finds an
  // object under it and that the object is a domain.
  VyrQelTopologicalObject* object = manager ? manager->GetObjectFromStreamNumber(static_cast<unsigned>(supports[1])) : nullptr;
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Domain)
  {
    out("Invalid TopDomain tag store in GeomFeature\n");
    out(kEnd);
    return S_OK;
  }
  VYR_RIB_PRINT("TopDomain number: %u\n", _TopDomain->GetTag());
  VYR_RIB_PRINT("TopDomain shape: %s\n", GetShapeName());
  // The minimum alone picks the format for both widths.
  if (widths[0] > kLargeWidth)
    VYR_RIB_PRINT("MinWidth =%g, MaxWidth =%g\n", widths[0], widths[1]);
  else
    VYR_RIB_PRINT("MinWidth =%8.3f, MaxWidth =%8.3f\n", widths[0], widths[1]);
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint tags;
  feature->GetPoints(points, tags, 0);
  // A point without its own tag cannot be named; tags without points (a rectangle's corners) are fine.
  if (points.Size() > tags.Size())
  {
    out(kEnd);
    return VYR_FAIL("the feature's points and tags differ in number");
  }
  // The lists are one-based but the print counts from zero, so tags[1] appears as tagPt[0].
  for (int i = 1; i <= points.Size(); ++i)
  {
    VyrQelTopologicalObject* carrier = manager ? manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[i])) : nullptr;
    if (!carrier || !points[i])
    {
      // A point that names nothing ends the print: its curves are not listed.
      out("Failed to identify topObject linked to point in GeomFeature\n");
      out(kEnd);
      return S_OK;
    }
    const double* xyz = points[i]->GetCoordinates();
    // Only vertices are told apart; a carrier of any other dimension is printed as an edge.
    if (carrier->GetDimension() == VyrQelTopologicalDimension::Vertex)
      VYR_RIB_PRINT("tagPt[%3d]=%8u (TopVertex), Coor[%3d]=%10.4f, %10.4f, %10.4f\n", i - 1,
                    static_cast<unsigned>(tags[i]), i - 1, xyz[0], xyz[1], xyz[2]);
    else
      VYR_RIB_PRINT("tagPt[%3d]=%8u (TopEdge  ), Coor[%3d]=%10.4f, %10.4f, %10.4f\n", i - 1,
                    static_cast<unsigned>(tags[i]), i - 1, xyz[0], xyz[1], xyz[2]);
  }
  VyrListPtr<VyrBaseUnknown> curves;
  VyrRawCollint curveTags;
  feature->GetCurves(curves, curveTags);
  // Stops at the shorter of the two lists, so a curve without a tag is not listed.
  for (int i = 1; i <= curves.Size() && i <= curveTags.Size(); ++i)
  {
    // Gives null for a null entry as well as for an object of another type, so one test below
    // covers both.
    auto* geometry = dynamic_cast<VyrQelTessGeometryCurve*>(curves[i]);
    VyrQelTessCurve* curve = nullptr;
    if (!geometry || FAILED(geometry->GetTessCurve(curve)) || !curve)
    {
      out("No tesscurve found for geometrical feature!!!\n");
      // Leaves the loop rather than the method, so the closing banner is still printed and the
      // result stays S_OK.
      break;
    }
    VyrQelTopologicalObject* carrier =
        manager ? manager->GetObjectFromStreamNumber(static_cast<unsigned>(curveTags[i])) : nullptr;
    if (!carrier || carrier->GetDimension() != VyrQelTopologicalDimension::Domain)
    {
      VYR_RIB_PRINT("Invalid curve tag=%u\n", static_cast<unsigned>(curveTags[i]));
      break;
    }
    VYR_RIB_PRINT("Curve[%d] = %p, tag=%u\n", i - 1, static_cast<const void*>(curve), static_cast<unsigned>(curveTags[i]));
  }
  out(kEnd);
  return S_OK;
}

// Draws the two main sides, n tips read as consecutive triples from points, the internal point if
// given, and the contour positions at previous and next. A negative abscissa leaves its label out.
void VyrQelTopFilletRibRuleManager::VisualizeConfiguration(VyrQelTopWireOnContour* a, VyrQelTopWireOnContour* b, int n,
                                                           const double* points, const double* internalPoint,
                                                           double previous, double next)
{
  if (!_VisStatus || !_VisuDebug)
    return;
  const auto label = [this](VyrQelTopWireOnContour* side, const char* text, int colour) {
    VyrQelTessCurve* curve = side ? side->GetTessCurve() : nullptr;
    if (!curve)
      return;
    double middle[3];
    int segment = 0;
    // Half the curve's length puts the label midway along the side rather than at the midpoint
    // between its ends.
    curve->GetCoorOnTess(0.5 * curve->GetLength(-1), segment, middle);
    _VisuDebug->DrawText(middle, text, VyrIQelTopologyVisuDebug::Black, VyrIQelTopologyVisuDebug::MiddleCenter);
    // Starts at 1 because each line joins a point to the one before it: four points give three
    // lines, and a single point gives none.
    for (int j = 1; j < curve->GetNumberOfPoints(); ++j)
    {
      double p[3];
      double q[3];
      curve->GetCoordinatesAt(j - 1, p);
      curve->GetCoordinatesAt(j, q);
      _VisuDebug->DrawLine(p, q, static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(colour), 1);
    }
  };
  label(a, "Main", kMainColour);
  label(b, "Opposite", kOppositeColour);
  for (int i = 0; i < n; ++i)
    _VisuDebug->DrawText(points + 3 * i, "Pt", VyrIQelTopologyVisuDebug::Black, VyrIQelTopologyVisuDebug::MiddleCenter);
  if (internalPoint)
    _VisuDebug->DrawText(internalPoint, "Internal", VyrIQelTopologyVisuDebug::Black,
                         VyrIQelTopologyVisuDebug::MiddleCenter);
  VyrQelTopDomainContour* contour = a ? a->GetContour() : nullptr;
  VyrQelTessCurve* curve = contour ? contour->GetTessSupport() : nullptr;
  // Both abscissas are measured along the contour, so they are looked up on its curve and not on
  // those of the sides.
  for (const auto& [abscissa, text] : {std::pair{previous, "Prev"}, std::pair{next, "Next"}})
    if (curve && abscissa >= 0.0)
    {
      double xyz[3];
      int segment = 0;
      curve->GetCoorOnTess(abscissa, segment, xyz);
      _VisuDebug->DrawText(xyz, text, VyrIQelTopologyVisuDebug::Black, VyrIQelTopologyVisuDebug::MiddleCenter);
    }
  // Gives up the reference from GetTessSupport once both labels are drawn.
  if (curve)
    curve->Release();
}

// The split path chosen across a fillet-rib domain when every candidate has an end next to a vertex
// of the contour: the path is snapped onto those vertices, each end onto a vertex beside that same
// end, whichever way round the contour runs along the edge the end lies on.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

struct VyrTestFilletRibPathAccess
{
  using Manager = VyrQelTopFilletRibRuleManager;

  // A set of one candidate path from a to b.
  static HRESULT Build(Manager& ribs, const double a[3], const double b[3], Manager::PathSet& set)
  {
    VyrQel2DPointOnSupport* start = nullptr;
    VyrQel2DPointOnSupport* end = nullptr;
    VyrQelTessCurve* path = nullptr;
    const HRESULT built = ribs.BuildPathFromPoints(a, b, start, end, path);
    if (SUCCEEDED(built) && path)
    {
      set.starts.push_back(start);
      set.ends.push_back(end);
      set.paths.push_back(path);
    }
    return built;
  }
  static HRESULT Optimize(Manager& ribs, VyrQelTopDomainContour* contour, const double tip[3],
                          Manager::PathSet& set, VyrQel2DPointOnSupport*& start, VyrQel2DPointOnSupport*& end,
                          VyrQelTessCurve*& path)
  {
    unsigned char internal = 0;
    double internalPoint[3];
    return ribs.OptimizeSplitPath(contour, tip, 1, set, start, end, path, internal, internalPoint);
  }
  static void Release(Manager::PathSet& set) { Manager::ReleasePathInfos(set); }
  static HRESULT Points(Manager& ribs, VyrQelTopWireOnContour* a, VyrQelTopWireOnContour* b,
                        VyrQelTopWireOnContour* lateral, Manager::PathSet& set,
                        VyrQelList<VyrQelPointOnSupport>& points, VyrRawCollint& pointTags,
                        VyrQelList<VyrQelTessGeometry>& curves, VyrRawCollint& curveTags)
  {
    const int orientation = 1;
    return ribs.BuildPointsAndCurves(a, b, lateral, 1, set.starts.data(), set.ends.data(), set.paths.data(),
                                     &orientation, points, pointTags, curves, curveTags);
  }
};

namespace
{
using Access = VyrTestFilletRibPathAccess;

double Gap(const double* p, const double q[2]) { return std::hypot(p[0] - q[0], p[1] - q[1], p[2]); }

// The point of the path at the abscissa s.
void PointOf(const VyrQelTessCurve* path, double s, double xyz[3])
{
  int segment = 0;
  path->GetCoorOnTess(s, segment, xyz);
}

struct SnapCase
{
  const char* name;
  double start[2], end[2];                // the candidate path, across the 40 x 10 rectangle
  double snappedStart[2], snappedEnd[2];  // the ends of the chosen path
};

// The 40 x 10 rectangle meshed at size 5, with its fillet-rib manager set on its one domain.
class FilletRibSplitPath : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(part.built, S_OK);
    domain = part.Manager().GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    contour = domain->HasMonoContourActive();
    ASSERT_NE(contour, nullptr);
    rules.Attach(new VyrQelRulesSet());
    part.topology.rules = rules.Get();
    domains.Append(domain);
    ASSERT_EQ(ribs.Init(VyrQelShapeFillet, &domains, 1), S_OK);
    ribs.Reset(domain);
  }

  VyrTestBuiltTopology part{
      VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 10.0, 0.0}, {0.0, 10.0, 0.0}}),
      5.0};
  VyrQelTopDomain* domain = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelRulesSet_var rules;
  VyrQelListOfTopologicalObject domains;
  VyrQelTopFilletRibRuleManager ribs{&part.topology};
};
}  // namespace

TEST_F(FilletRibSplitPath, EachEndOfASnappedPathMovesOntoAVertexBesideThatEnd)
{
  // Mesh size 5 and minimum size 0.5: an end within 0.55 of a vertex of its nearest edge touches it.
  // The two left corners are the start vertex of the left edge for one and its end vertex for the
  // other, so between them the cases meet either way the contour runs.
  const SnapCase cases[] = {
      {"end by the upper left corner", {10.0, 0.0}, {0.0, 9.7}, {10.0, 0.0}, {0.0, 10.0}},
      {"end by the lower left corner", {10.0, 10.0}, {0.0, 0.3}, {10.0, 10.0}, {0.0, 0.0}},
      {"start by the upper left corner", {0.0, 9.7}, {10.0, 0.0}, {0.0, 10.0}, {10.0, 0.0}},
      {"start by the lower left corner", {0.0, 0.3}, {10.0, 10.0}, {0.0, 0.0}, {10.0, 10.0}},
      {"ends by opposite corners on the lateral edges", {0.0, 0.3}, {40.0, 9.7}, {0.0, 0.0}, {40.0, 10.0}},
      {"ends by opposite corners on the long edges", {0.3, 0.0}, {39.7, 10.0}, {0.0, 0.0}, {40.0, 10.0}},
  };
  ASSERT_DOUBLE_EQ(ribs.GetMinSize(), 0.5);

  for (const SnapCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double a[3] = {c.start[0], c.start[1], 0.0};
    const double b[3] = {c.end[0], c.end[1], 0.0};
    VyrQelTopFilletRibRuleManager::PathSet set;
    ASSERT_EQ(Access::Build(ribs, a, b, set), S_OK);
    ASSERT_EQ(set.Size(), 1);
    VyrQel2DPointOnSupport* start = nullptr;
    VyrQel2DPointOnSupport* end = nullptr;
    VyrQelTessCurve* path = nullptr;
    EXPECT_EQ(Access::Optimize(ribs, contour, a, set, start, end, path), S_OK);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_LT(Gap(start->GetCoordinates(), c.snappedStart), 1e-6);
    EXPECT_LT(Gap(end->GetCoordinates(), c.snappedEnd), 1e-6);
    double first[3];
    double last[3];
    PointOf(path, 0.0, first);
    PointOf(path, path->GetLength(-1), last);
    EXPECT_LT(Gap(first, c.snappedStart), 1e-6);
    EXPECT_LT(Gap(last, c.snappedEnd), 1e-6);
    // The candidate set now holds the snapped path and its moved ends.
    EXPECT_LT(Gap(set.starts[0]->GetCoordinates(), c.snappedStart), 1e-6);
    EXPECT_LT(Gap(set.ends[0]->GetCoordinates(), c.snappedEnd), 1e-6);
    EXPECT_DOUBLE_EQ(set.paths[0]->GetLength(-1), path->GetLength(-1));
    delete start;
    delete end;
    path->Release();
    Access::Release(set);
  }
}

// The points of a split feature are the path's two ends on the contour's edges followed by the two
// vertices of the lateral side: a lateral side that ends inside an edge has no vertex there, and
// nothing is built.
TEST_F(FilletRibSplitPath, TheLateralSideClosesTheSplitPointsWithItsTwoVertices)
{

  // The four sides between the four right angles; the long ones are the main sides.
  VyrQelMapOfObject angles;
  ASSERT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, 0.5, angles), S_OK);
  VyrQelTopFilletRibRuleManager::Sides sides = {nullptr, nullptr, nullptr, nullptr};
  VyrQelTopFilletRibRuleManager::Corners corners = {nullptr, nullptr, nullptr, nullptr};
  int count = 0;
  const HRESULT ordered = VyrQelTopFilletRibRuleManager::OrderCornersInContour(contour, 4, angles, sides, count, corners);
  VyrQelTopFilletRibRuleManager::ReleaseCorners(angles);
  ASSERT_EQ(ordered, S_OK);
  std::vector<VyrQelTopWireOnContour*> mains;
  VyrQelTopWireOnContour* lateral = nullptr;
  for (VyrQelTopWireOnContour* side : sides)
    if (std::abs(side->GetLengthOnTess() - 40.0) < 1e-6)
      mains.push_back(side);
    else if (!lateral)
      lateral = side;
  ASSERT_EQ(mains.size(), 2u);
  ASSERT_NE(lateral, nullptr);
  VyrQelTopPositionOnContour* lateralStart = nullptr;
  VyrQelTopPositionOnContour* lateralEnd = nullptr;
  lateral->GetExtremities(lateralStart, lateralEnd);
  ASSERT_TRUE(lateralStart && lateralEnd && lateralStart->GetVertex() && lateralEnd->GetVertex());

  // The same lateral side from the middle of its edge on.
  VyrQelListOfTopologicalObject edges;
  lateral->GetArrayOfEdges(edges);
  ASSERT_EQ(edges.Size(), 1);
  VyrQelTopPositionOnEdge middleOfEdge(static_cast<VyrQelTopEdge*>(edges.GetFastAt(0)), 5.0, nullptr);
  double at = lateralStart->GetAbsOnContour() + 5.0;
  if (at > contour->GetLengthOnTess())
    at -= contour->GetLengthOnTess();
  VyrQelTopPositionOnContour* middle = VyrQelTopPositionOnContour::CreatePositionOnContour(contour, at, &middleOfEdge);
  ASSERT_NE(middle, nullptr);
  VyrQelTopWireOnContour* halfLateral = VyrQelTopWireOnContour::CreateWireOnContour(middle, lateralEnd);
  delete middle;
  ASSERT_NE(halfLateral, nullptr);

  const double a[3] = {20.0, 0.0, 0.0};
  const double b[3] = {20.0, 10.0, 0.0};
  VyrQelTopFilletRibRuleManager::PathSet set;
  ASSERT_EQ(Access::Build(ribs, a, b, set), S_OK);
  ASSERT_EQ(set.Size(), 1);
  VyrQelList<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  VyrQelList<VyrQelTessGeometry> curves;
  VyrRawCollint curveTags;
  const auto clear = [&] {
    for (VyrQelPointOnSupport* point : points)
      delete point;
    for (VyrQelTessGeometry* curve : curves)
      curve->Release();
    points.RemoveAll();
    curves.RemoveAll();
  };

  ASSERT_EQ(Access::Points(ribs, mains[0], mains[1], lateral, set, points, pointTags, curves, curveTags), S_OK);
  ASSERT_EQ(points.Size(), 4);
  ASSERT_EQ(pointTags.Size(), 4);
  EXPECT_EQ(static_cast<unsigned>(pointTags[3]), lateralStart->GetVertex()->GetTag());
  EXPECT_EQ(static_cast<unsigned>(pointTags[4]), lateralEnd->GetVertex()->GetTag());
  EXPECT_EQ(curves.Size(), 1);
  EXPECT_EQ(curveTags.Size(), 1);
  EXPECT_EQ(static_cast<unsigned>(curveTags[1]), domain->GetTag());
  clear();

  HRESULT built = S_OK;
  const std::string printed = VyrTestPrinted([&] {
    built = Access::Points(ribs, mains[0], mains[1], halfLateral, set, points, pointTags, curves, curveTags);
  });
  EXPECT_EQ(built, E_FAIL);
  EXPECT_NE(printed.find("Vertex on Lateral side NULL for domain= " + std::to_string(domain->GetTag()) + "\n"),
            std::string::npos);
  EXPECT_EQ(points.Size(), 0);
  EXPECT_EQ(pointTags.Size(), 0);
  EXPECT_EQ(curves.Size(), 0);
  clear();

  Access::Release(set);
  delete halfLateral;
  for (VyrQelTopWireOnContour*& side : sides)
    delete side;
  for (VyrQelTopPositionOnContour*& corner : corners)
    delete corner;
  part.topology.rules = nullptr;
}

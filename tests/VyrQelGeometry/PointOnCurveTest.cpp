// Points on a tessellated curve: placing between two points, moving along the curve, distances.
#include "VyrBody.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessCurve.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

TEST(PointOnCurve, PlacesMovesAndMeasuresAlongTheCurve)
{
  const double xyz[9] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  auto* curve = new VyrQelTessCurve(3, xyz, 1, nullptr);
  VyrQel1DPointOnSupport start(curve, 0.0);
  VyrQel1DPointOnSupport end(curve, 20.0);
  VyrQel1DPointOnSupport middle(curve, -1.0);
  EXPECT_FALSE(middle.IsLocatedOnSupport());
  EXPECT_EQ(middle.PositionBetween(&start, &end, 0.75, 0), 1);
  EXPECT_DOUBLE_EQ(middle.GetAbscissa(), 15.0);
  EXPECT_NEAR(middle.GetCoordinates()[1], 5.0, 1e-9);
  double distance = 0.0;
  EXPECT_EQ(start.ComputeDistance(&middle, distance, nullptr), S_OK);
  EXPECT_DOUBLE_EQ(distance, 15.0);
  // Backwards on an open curve is refused.
  EXPECT_EQ(middle.ComputeDistance(&start, distance, nullptr), E_FAIL);

  // Moving past the end stops there and answers minus what did not fit.
  const double along[3] = {0, 1, 0};
  EXPECT_NEAR(middle.Displace(along, 8.0, nullptr, VyrQelPointOnSupport::Straight), -3.0, 1e-6);
  EXPECT_DOUBLE_EQ(middle.GetAbscissa(), 20.0);
  curve->Release();
}

TEST(PointOnCurve, PlacingFailsWithZeroNeverWithAnErrorCode)
{
  const double xyz[6] = {0, 0, 0, 1, 0, 0};
  auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  VyrQel1DPointOnSupport point(curve, 0.0);
  VyrQel1DPointOnSupport other(curve, 1.0);
  const double p[3] = {0, 0, 0};
  VyrQel3DPointOnSupport free(p);
  EXPECT_EQ(point.PositionBetween(nullptr, &other, 0.5, 0), 0);
  EXPECT_EQ(point.PositionBetween(&free, &other, 0.5, 0), 0);
  VyrQel1DPointOnSupport lonely;
  EXPECT_EQ(lonely.PositionBetween(&point, &other, 0.5, 0), 0);
  curve->Release();
}

// Copying a location takes the curve and abscissa of a curve point (and its projection flag only when
// asked), the vertex of a vertex point, never the coordinates; other kinds are refused.
TEST(PointOnCurve, ALocationIsCopiedFromAPointOfTheSameKindOnly)
{
  const double xyz[9] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  auto* curve = new VyrQelTessCurve(3, xyz, 1, nullptr);
  VyrQel1DPointOnSupport from(curve, 15.0);
  VyrQel1DPointOnSupport to;
  const double elsewhere[3] = {-1, -2, -3};
  to.SetCoordinates(elsewhere);
  ASSERT_EQ(to.CopyLocation(&from, 1), S_OK);
  EXPECT_EQ(to.GetCurve(), curve);
  EXPECT_EQ(to.GetAbscissa(), 15.0);
  EXPECT_EQ(to.GetCoordinates()[0], -1.0);
  const double p[3] = {0, 0, 0};
  VyrQel3DPointOnSupport free(p);
  EXPECT_EQ(to.CopyLocation(&free, 0), E_INVALIDARG);
  EXPECT_EQ(to.CopyLocation(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(to.GetAbscissa(), 15.0);

  // A vertex point passes as a curve point; its own copy takes the vertex alone.
  VyrBody_var box = VyrTestBodies::Box();
  auto* vertex = static_cast<VyrVertex*>(box->GetCell(0, 1));
  VyrQel0DPointOnSupport atVertex(vertex, nullptr);
  VyrQel0DPointOnSupport copy;
  ASSERT_EQ(copy.CopyLocation(&atVertex), S_OK);
  EXPECT_EQ(copy.GetVertex(), vertex);
  EXPECT_EQ(copy.CopyLocation(&from), E_INVALIDARG);
  EXPECT_EQ(copy.CopyLocation(nullptr), E_INVALIDARG);
  EXPECT_EQ(to.CopyLocation(&atVertex, 0), S_OK);
  EXPECT_EQ(to.GetCurve(), nullptr);
  curve->Release();
}

// What each kind of point answers on its own: a vertex point and a free point have no direction, a
// vertex point cannot be placed between others while a free point is placed on the segment; a curve
// point forgets its place but keeps its curve; a free point names no geometry and copies its
// coordinates only.
TEST(PointOnCurve, EachKindAnswersForItsOwnDimension)
{
  const double xyz[6] = {0, 0, 0, 10, 0, 0};
  auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  VyrQel1DPointOnSupport onCurve(curve, 4.0);
  const double a[3] = {0, 0, 0};
  const double b[3] = {4, 8, 0};
  VyrQel3DPointOnSupport from(a);
  VyrQel3DPointOnSupport to(b);
  VyrMathPoint corner(1.0, 2.0, 3.0);
  VyrQel0DPointOnSupport atVertex(&corner, nullptr);

  double direction[3] = {7, 7, 7};
  EXPECT_EQ(atVertex.EvalDirection(direction), S_OK);
  EXPECT_EQ(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2], 0.0);
  EXPECT_EQ(atVertex.PositionBetween(&from, &to, 0.5, 0), 0);

  VyrQel3DPointOnSupport free(a);
  EXPECT_EQ(free.PositionBetween(&from, &to, 0.25, 0), 1);
  EXPECT_DOUBLE_EQ(free.GetCoordinates()[1], 2.0);
  EXPECT_EQ(free.PositionBetween(nullptr, &to, 0.25, 0), 0);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  EXPECT_EQ(free.GetGeometries(paths, cells), S_FALSE);
  EXPECT_EQ(cells.Size(), 0);
  VyrQelPath* path = reinterpret_cast<VyrQelPath*>(&free);
  VyrCell* cell = reinterpret_cast<VyrCell*>(&free);
  free.GetGeometry(path, cell);  // leaves both as they were
  EXPECT_EQ(path, reinterpret_cast<VyrQelPath*>(&free));
  EXPECT_EQ(cell, reinterpret_cast<VyrCell*>(&free));
  VyrQel3DPointOnSupport copy(b);
  copy = free;
  EXPECT_DOUBLE_EQ(copy.GetCoordinates()[1], 2.0);

  EXPECT_TRUE(onCurve.IsLocatedOnSupport());
  EXPECT_EQ(onCurve.GetSupport(), nullptr);  // a curve point lies on no tessellated support
  onCurve.ResetLocation();
  EXPECT_FALSE(onCurve.IsLocatedOnSupport());
  EXPECT_EQ(onCurve.GetCurve(), curve);
  curve->Release();
}

// A vertex point, or a point on a fixed point, seen through a placed path lies where the placement
// takes it, at no distance from the support.
TEST(PointOnCurve, AVertexPointFollowsThePlacementOfItsPath)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box.operator->(), path), S_OK);
  const VyrMathTransformation placement =
      VyrMathTransformation(VyrMathVector(3.0, -4.0, 5.0)) *
      VyrMathTransformation(1.0, VyrMathLine(VyrMathPoint(1.0, 0.0, 0.0), VyrMathVector(0.0, 1.0, 1.0)));
  path->SetTransformation(placement);
  auto* vertex = static_cast<VyrVertex*>(box->GetCell(0, 2));
  double corner[3];
  ASSERT_TRUE(vertex->GetPoint(corner));
  VyrMathPoint fixed(1.0, 2.0, 3.0);
  struct Case
  {
    const char* name;
    VyrVertex* vertex;
    VyrMathPoint at;
  };
  const Case cases[] = {{"vertex", vertex, VyrMathPoint(corner)}, {"fixed point", nullptr, fixed}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQel0DPointOnSupport point =
        c.vertex ? VyrQel0DPointOnSupport(c.vertex, path) : VyrQel0DPointOnSupport(&fixed, path);
    double distance = -1.0;
    ASSERT_EQ(point.LocateOnSupport(&distance, 0), S_OK);
    EXPECT_EQ(distance, 0.0);
    const VyrMathPoint placed = placement * c.at;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(point.GetCoordinates()[k], placed[k], 1e-9);
    EXPECT_GT((placed - c.at).Norm(), 1.0);
  }
  path->Release();
}

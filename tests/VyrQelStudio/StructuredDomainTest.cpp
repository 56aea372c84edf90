// A four-sided patch gridded from its contour: the inner points are where transfinite interpolation
// puts them, the cells are quadrangles, and a doubled contour node makes a triangle.
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStStructuredDomain.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The contour of the rectangle [0, nx] x [0, ny] through its integer points, counter-clockwise from
// the origin; `doubled` repeats one contour entry.
VyrQelStListOfObjects Contour(VyrTestStudio& test, VyrQelExtIStPartition* face, int nx, int ny)
{
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < nx; ++i)
    points.push_back({double(i), 0.0});
  for (int j = 0; j < ny; ++j)
    points.push_back({double(nx), double(j)});
  for (int i = nx; i > 0; --i)
    points.push_back({double(i), double(ny)});
  for (int j = ny; j > 0; --j)
    points.push_back({0.0, double(j)});
  VyrQelStListOfObjects contour(10);
  for (std::size_t k = 0; k < points.size(); ++k)
  {
    VyrQelStNode* node = test.AddNode(face, points[k][0], points[k][1]);
    contour.Add(node);
  }
  return contour;
}

int CountFaces(VyrIQelStPartition* partition, int corners)
{
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    count += face->GetNbOfFathers() == corners ? 1 : 0;
  return count;
}
}  // namespace

TEST(StructuredDomain, ARectangleBecomesAGridOfUnitSquares)
{
  struct Case
  {
    int nx;
    int ny;
  };
  for (const Case& c : {Case{2, 2}, Case{3, 2}, Case{1, 3}})
  {
    SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny));
    VyrTestStudio test;
    test.studio->SetMeshSize(1.0);
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStListOfObjects contour = Contour(test, face, c.nx, c.ny);
    const int corners[5] = {0, c.nx, c.nx + c.ny, 2 * c.nx + c.ny, 2 * (c.nx + c.ny)};
    VyrQelStStructuredDomain domain;
    ASSERT_EQ(domain.SetBoundary(contour, corners, face->GetWorkPoint()), S_OK);
    ASSERT_EQ(domain.Mesh(face, 0), S_OK);
    EXPECT_EQ(CountFaces(face, 4), c.nx * c.ny);
    EXPECT_EQ(CountFaces(face, 3), 0);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), (c.nx + 1) * (c.ny + 1));
    // Inner nodes stand on the integer points.
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
      EXPECT_NEAR(xyz[0], std::round(xyz[0]), 1e-9);
      EXPECT_NEAR(xyz[1], std::round(xyz[1]), 1e-9);
    }
    ExpectStudioSound(*test.studio);
  }
}

TEST(StructuredDomain, ADoubledContourNodeMakesATriangleBesideIt)
{
  VyrTestStudio test;
  test.studio->SetMeshSize(1.0);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // The contour of the 2 x 2 square without its node (1, 0): the corner (2, 0) stands twice.
  VyrQelStListOfObjects square = Contour(test, face, 2, 2);
  VyrQelStListOfObjects contour(8);
  for (int k = 0; k < square.GetNumberOf(); ++k)
    contour.Add(square[k == 1 ? 2 : k]);
  VyrQelStObject::Remove(square[1]);
  const int corners[5] = {0, 2, 4, 6, 8};
  VyrQelStStructuredDomain domain;
  ASSERT_EQ(domain.SetBoundary(contour, corners, face->GetWorkPoint()), S_OK);
  ASSERT_EQ(domain.Mesh(face, 1), S_OK);
  EXPECT_EQ(CountFaces(face, 3), 1);
  EXPECT_EQ(CountFaces(face, 4), 3);

  // A single cell whose sides are two doubled nodes holds two distinct nodes only: it gives no face.
  VyrQelExtIStPartition2D* flat = test.AddFacePartition(2);
  VyrQelStNode* a = test.AddNode(flat, 10.0, 0.0);
  VyrQelStNode* b = test.AddNode(flat, 10.0, 1.0);
  VyrQelStListOfObjects pair(4);
  for (VyrQelStNode* node : {a, a, b, b})
    pair.Add(node);
  const int cell[5] = {0, 1, 2, 3, 4};
  VyrQelStStructuredDomain degenerate;
  ASSERT_EQ(degenerate.SetBoundary(pair, cell, flat->GetWorkPoint()), S_OK);
  ASSERT_EQ(degenerate.Mesh(flat, 0), S_OK);
  EXPECT_EQ(flat->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(flat->GetNumberOf(VyrQelStTypeNode), 2);
}

TEST(StructuredDomain, InnerPointsArePlacedAfterAGridComputedBeforehand)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStListOfObjects contour = Contour(test, face, 2, 2);
  const int corners[5] = {0, 2, 4, 6, 8};
  VyrQelStStructuredDomain domain;
  ASSERT_EQ(domain.SetBoundary(contour, corners, face->GetWorkPoint()), S_OK);
  domain.ComputeGrid();
  int count = 0;
  VyrQelPointOnSupport** points = nullptr;
  ASSERT_EQ(domain.CreateInteriorPoints(count, points), S_OK);
  const std::unique_ptr<VyrQelPointOnSupport*[]> release(points);
  ASSERT_EQ(count, 1);
  // The one inner point of a 2 x 2 square with straight sides is its centre.
  const double* xyz = points[0]->GetCoordinates();
  EXPECT_NEAR(xyz[0], 1.0, 1e-9);
  EXPECT_NEAR(xyz[1], 1.0, 1e-9);
}

// The left side of a 2 x 3 patch bends at its last entry (-0.5, 1) before closing on the origin. A
// point of that side lies on the contour wherever the walk ends: on the segment before the last entry
// when the parameter falls there, on the closing segment only when it falls past the last entry.
TEST(StructuredDomain, APointOfTheClosingSideStaysOnTheContour)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::array<double, 2> points[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2},
                                          {2, 3}, {1, 3}, {0, 3}, {0, 2}, {-0.5, 1}};
  VyrQelStListOfObjects contour(10);
  for (const auto& point : points)
    contour.Add(test.AddNode(face, point[0], point[1]));
  const int corners[5] = {0, 2, 5, 7, 10};
  VyrQelStStructuredDomain domain;
  ASSERT_EQ(domain.SetBoundary(contour, corners, face->GetWorkPoint()), S_OK);
  domain.ComputeGrid();

  // Arc-length parameters down the left side: 1 at (0, 3), then past segments of 1, b and b.
  const double b = std::hypot(0.5, 1.0);
  const double length = 1.0 + 2.0 * b;
  const double atSecondLast = 1.0 - 1.0 / length;
  const double atLast = 1.0 - (1.0 + b) / length;
  const struct
  {
    double v;
    std::array<double, 2> expected;
  } cases[] = {
      {0.5 * (atSecondLast + atLast), {-0.25, 1.5}},  // halfway between (0, 2) and (-0.5, 1)
      {0.5 * atLast, {-0.25, 0.5}},                   // halfway between (-0.5, 1) and the origin
      // The ends themselves are taken just inside the side.
      {1.0, {0.0, 3.0 - 1e-6 * length}},
      {0.0, {-0.5e-6 * length / b, 1e-6 * length / b}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.v);
    double point[3];
    domain.PointOnVerticalSide(corners[3], c.v, point);
    EXPECT_NEAR(point[0], c.expected[0], 1e-9);
    EXPECT_NEAR(point[1], c.expected[1], 1e-9);
  }
}

TEST(StructuredDomain, OppositeSidesMustMatch)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStListOfObjects contour = Contour(test, face, 2, 2);
  const int corners[5] = {0, 3, 4, 6, 8};
  VyrQelStStructuredDomain domain;
  EXPECT_EQ(domain.SetBoundary(contour, corners, face->GetWorkPoint()), E_INVALIDARG);
  VyrQelStListOfObjects empty(1);
  const int square[5] = {0, 2, 4, 6, 8};
  EXPECT_EQ(domain.SetBoundary(empty, square, face->GetWorkPoint()), E_INVALIDARG);
  EXPECT_EQ(domain.Mesh(nullptr, 0), E_INVALIDARG);
}

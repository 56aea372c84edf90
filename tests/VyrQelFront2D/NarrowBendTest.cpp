// The advancing front on a narrow bend: the triangles it makes lie along the bend, none across it.
#include "VyrBodyBuilder.h"
#include "VyrMathVector.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessSupport.h"
#include "VyrStudioValidator.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// A narrow bend of radius 1 meshed at 4, its ends arcs of two sides each, as a sheet's bend ending
// at a wall gives: closing the end on the arc's three nodes would make a triangle in the end's plane,
// at right angles to the bend at every corner, which covers nothing of the face. Every triangle must
// lie along the bend instead. The lengths are those times the scale.
void MeshNarrowBend(double scale)
{
  const double kLeg = 10.0 * scale;
  const double kWidth = 16.5 * scale;
  const double kRadius = 1.0 * scale;
  const double kSize = 4.0 * scale;
  // The bend turns about the axis x = kLeg, z = kRadius, from the floor (angle 0) to the wall (90°).
  auto onBend = [&](double degrees, double y) {
    const double a = degrees * std::numbers::pi / 180.0;
    return std::array<double, 3>{kLeg + kRadius * std::sin(a), y, kRadius - kRadius * std::cos(a)};
  };
  std::vector<std::array<double, 3>> outline;
  for (const double degrees : {0.0, 30.0, 90.0})
    outline.push_back(onBend(degrees, 0.0));
  for (int k = 1; k <= 4; ++k)
    outline.push_back(onBend(90.0, k * kWidth / 4.0));
  outline.push_back(onBend(60.0, kWidth));
  for (int k = 4; k >= 1; --k)
    outline.push_back(onBend(0.0, k * kWidth / 4.0));

  std::unique_ptr<VyrQelTessSupport> support =
      VyrTestSupportOf(VyrBodyBuilder::BentSheet(kLeg, kLeg, kWidth, kRadius), 0.0, scale);
  ASSERT_TRUE(support);
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
  VyrTestBoundaryMesh boundary;
  boundary.partition = face;
  ASSERT_TRUE(boundary.AddContour(support.get(), outline));
  {
    VyrQelF2DMesher mesher;
    EXPECT_EQ(mesher.Mesh(&boundary, kSize, 3, nullptr, 0), 0);
  }

  VyrQelStListOfObjects faces;
  face->GetComposition(VyrQelStTypeFace, faces);
  ASSERT_GT(faces.GetNumberOf(), 0);
  double leastAlong = 1.0;  // |cosine| between a triangle's normal and the bend's at its centre
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    VyrQelStListOfObjects nodes;
    VyrQelStListOfObjects edges;
    static_cast<VyrQelStFace*>(faces[i])->GetNodesAndEdges(nodes, edges);
    ASSERT_EQ(nodes.GetNumberOf(), 3);
    VyrMathVector p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = VyrMathVector(static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates());
    const VyrMathVector normal = ((p[1] - p[0]) ^ (p[2] - p[0])).Normalized();
    const VyrMathVector centre = (p[0] + p[1] + p[2]) * (1.0 / 3.0);
    const VyrMathVector radial = VyrMathVector(centre[0] - kLeg, 0.0, centre[2] - kRadius).Normalized();
    leastAlong = std::min(leastAlong, std::fabs(normal * radial));
  }
  EXPECT_GT(leastAlong, 0.5);
  ExpectStudioSound(*studio.studio);
  studio.studio->SetGeomSupport(nullptr);
}
}  // namespace

// At every scale alike: a triangle across the bend is told from one along it by the angle of their
// normals, whatever the triangles' size (a bend a ten-thousandth of the size, whose triangles are a
// few millionths of a square unit, was all rated as turned over). The support's sag goes with the
// scale, so that every scale meshes the same shapes.
TEST(F2DMesher, NoTriangleStandsAcrossANarrowBendAtItsEnds)
{
  for (const double scale : {1.0, 0.0001, 10000.0})
  {
    SCOPED_TRACE(scale);
    MeshNarrowBend(scale);
  }
}

// Sides of a swept volume grown from a seed face: which faces join across smooth edges, the
// exterior loops that bound them, their area, and the hole test that tells a holed plate from a
// tube.
#include "BuiltTopology.h"
#include "SolidTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// The material angles in these tests are in radians, so the limits are written in degrees and
// multiplied by this factor.
constexpr double kDegree = std::numbers::pi / 180.0;
// Two faces join when the material angle at their shared edge reaches this limit. A box edge
// measures 90 degrees, below 135, so it stops the growth; the tests that want a box to join pass
// 80 degrees instead.
constexpr double kMinFlat = 135.0 * kDegree;
constexpr double kConcavity = 210.0 * kDegree;

// Copies the manager's linked list into a vector, so the tests can index and count faces. Inactive
// faces stay in the list and have to be filtered here. The order is the manager's own, so no test
// assumes which face of the body comes first.
std::vector<VyrQelTopFace*> ActiveFaces(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (face->IsActive())
      faces.push_back(face);
  return faces;
}
}  // namespace

TEST(SweepSide, BoxFaceIsOneSideBoundedByFourSharpEdges)
{
  VyrTestSolidTopology built(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(built.loaded));
  VyrQelTopVolume* volume = built.Volume();
  ASSERT_NE(volume, nullptr);
  // Declared outside the loop on purpose: the six sides share this cache, and the count checked at
  // the end depends on it.
  VyrQelMapPtrToDouble angles;
  const std::vector<VyrQelTopFace*> faces = ActiveFaces(built.Manager());
  ASSERT_EQ(faces.size(), 6u);
  double total = 0.0;
  for (VyrQelTopFace* face : faces)
  {
    VyrQelTopSideSweep3D side(kMinFlat, kConcavity, volume);
    ASSERT_EQ(side.SetFaceAndExtend(face, nullptr, angles), S_OK);
    VyrMathBox box;
    ASSERT_EQ(face->Get3DBoundingBox(box, 0.0), S_OK);
    // Finds the axis on which the face's box is thinnest, which is the direction of its normal.
    // For a 10 x 20 face flat in z the extents are 10, 20 and 0: axis 1 does not beat axis 0, axis
    // 2 does, so flat ends as 2.
    int flat = 0;
    for (int axis = 1; axis < 3; ++axis)
      if (box.GetHigh()[axis] - box.GetLow()[axis] < box.GetHigh()[flat] - box.GetLow()[flat])
        flat = axis;
    EXPECT_EQ(side.GetNumberFaces(), 1);
    EXPECT_TRUE(side.IsFaceInSide(face));
    EXPECT_EQ(side.NumExteriorEdges(), 4);
    EXPECT_EQ(side.GetNumLoops(), 1);
    EXPECT_FALSE(side.BoundedByConcaveEdge());
    EXPECT_FALSE(side.HasNonManifoldVertex());
    EXPECT_FALSE(side.SideHasHole());
    EXPECT_EQ(side.GetNumberEdges(), 4);
    // A rectangle of the box: its perimeter is twice the sum of two of 10, 20 and 30.
    const double perimeter = side.GetLongestExteriorLoop();
    EXPECT_TRUE(std::fabs(perimeter - 60.0) < 1e-6 || std::fabs(perimeter - 80.0) < 1e-6 ||
                std::fabs(perimeter - 100.0) < 1e-6)
        << perimeter;
    total += side.GetArea();
    for (VyrQelTopologicalObject* object : *side.GetExteriorEdges())
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      EXPECT_TRUE(side.IsInSide(edge));
      // The box is closed, so an exterior edge has one face in the side and one outside it; the
      // neighbour must exist and must not have been taken in.
      VyrQelTopFace* other = side.GetFaceNotInSide(edge);
      ASSERT_NE(other, nullptr);
      EXPECT_FALSE(side.IsFaceInSide(other));
      double angle = 0.0;
      ASSERT_EQ(side.GetMatAngle(edge, angle, angles), S_OK);
      EXPECT_NEAR(angle, 0.5 * std::numbers::pi, 1e-3);
      // Along its boundary the side's normal is the face's: across the face's flat direction.
      double normal[3] = {0.0, 0.0, 0.0};
      ASSERT_EQ(side.GetSideNormal(edge, 0.5, edge->GetLength(0), normal), S_OK);
      // The absolute value is compared because opposite faces of the box have normals of opposite
      // sign.
      EXPECT_NEAR(std::fabs(normal[flat]), 1.0, 1e-9);
      EXPECT_EQ(side.GetSideNormal(edge, 0.5, edge->GetLength(0), nullptr), E_FAIL);
    }
    // An edge of the box that is not on this face has no use in the side.
    for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    {
      double normal[3];
      if (!side.IsInSide(edge))
      {
        EXPECT_EQ(side.GetSideNormal(edge, 0.5, 1.0, normal), E_FAIL);
      }
    }
  }
  // Each face is its own side, so the areas add up to the box's surface: 2 x (200 + 300 + 600) =
  // 2200.
  EXPECT_NEAR(total, 2200.0, 1e-6);
  // Twelve edges, each evaluated once and then read from the shared cache.
  EXPECT_EQ(angles.Count(), 12);
}

TEST(SweepSide, LowFlatAngleJoinsTheWholeBoxAndLeavesNoBoundary)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(built.built));
  VyrQelMapPtrToDouble angles;
  // With the limit at 80 degrees, the 90 degree edges count as smooth. The growth goes from
  // neighbour to neighbour and so reaches the face opposite the seed, which shares no edge with
  // it.
  VyrQelTopSideSweep3D side(80.0 * kDegree, kConcavity, built.Manager().GetFirstVolume());
  ASSERT_EQ(side.SetFaceAndExtend(built.Manager().GetFirstFace(), nullptr, angles), S_OK);
  EXPECT_EQ(side.GetNumberFaces(), 6);
  // Both faces of each edge are now inside, so nothing is exterior and no loop can be formed.
  // GetNumberEdges still gives 12, as it counts interior edges too.
  EXPECT_EQ(side.NumExteriorEdges(), 0);
  EXPECT_EQ(side.GetNumLoops(), 0);
  EXPECT_EQ(side.GetNumberEdges(), 12);
  EXPECT_NEAR(side.GetArea(), 2200.0, 1e-6);
  EXPECT_FALSE(side.SideHasHole());
}

TEST(SweepSide, ExcludedFacesAndNullSeeds)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(built.built));
  VyrQelMapPtrToDouble angles;
  VyrQelTopVolume* volume = built.Manager().GetFirstVolume();
  const std::vector<VyrQelTopFace*> faces = ActiveFaces(built.Manager());
  VyrQelListOfTopologicalObject excluded;
  // The excluded face is the only one left out of the growth, so its four edges become the
  // boundary of the other five faces, in one loop.
  excluded.Append(faces[1]);
  VyrQelTopSideSweep3D side(80.0 * kDegree, kConcavity, volume);
  ASSERT_EQ(side.SetFaceAndExtend(faces[0], &excluded, angles), S_OK);
  EXPECT_EQ(side.GetNumberFaces(), 5);
  EXPECT_FALSE(side.IsIn(faces[1]));
  EXPECT_EQ(side.NumExteriorEdges(), 4);
  EXPECT_EQ(side.GetNumLoops(), 1);

  VyrQelTopSideSweep3D empty(kMinFlat, kConcavity, volume);
  // A null seed is accepted by the three-argument call, which leaves the side empty, while the
  // two-argument call and AddFace report it as a failure.
  EXPECT_EQ(empty.SetFaceAndExtend(nullptr, nullptr, angles), S_OK);
  EXPECT_EQ(empty.SetFaceAndExtend(nullptr, angles), E_FAIL);
  EXPECT_EQ(empty.AddFace(nullptr, angles), E_FAIL);
  EXPECT_EQ(empty.GetNumberFaces(), 0);
  EXPECT_EQ(empty.GetArea(), 0.0);
  EXPECT_FALSE(empty.SideHasHole());
  EXPECT_EQ(empty.Get1DSide(4), nullptr);
  EXPECT_EQ(empty.Get1DSide(-1), nullptr);
  EXPECT_EQ(VyrQelTopSideSweep3D::GetOppSideIndex(5), -1);

  // Faces added one by one: the boundary follows.
  ASSERT_EQ(empty.AddFace(faces[0], angles), S_OK);
  EXPECT_EQ(empty.AddFace(faces[0], angles), S_OK);
  EXPECT_EQ(empty.GetNumberFaces(), 1);
  EXPECT_EQ(empty.NumExteriorEdges(), 4);
}

TEST(SweepSide, HoledPlateHasAHoleAndTheBoreWallDoesNot)
{
  VyrBodyBuilder::Hole through;
  through.x = 20.0;
  through.y = 15.0;
  through.diameter = 8.0;
  VyrTestBuiltTopology built(VyrBodyBuilder::DrilledBlock(40.0, 30.0, 10.0, {through}));
  ASSERT_TRUE(SUCCEEDED(built.built));
  VyrQelTopVolume* volume = built.Manager().GetFirstVolume();
  VyrQelMapPtrToDouble angles;
  int holed = 0;
  int tubes = 0;
  for (VyrQelTopFace* face : ActiveFaces(built.Manager()))
  {
    VyrQelTopSideSweep3D side(kMinFlat, kConcavity, volume);
    ASSERT_EQ(side.SetFaceAndExtend(face, nullptr, angles), S_OK);
    // Two loops occur in two cases: the drilled faces, bounded by a rectangle and a circle, and
    // the bore wall, bounded by a circle at each end. The block's outer walls have one loop and
    // are skipped.
    if (side.GetNumLoops() != 2)
      continue;
    const double area = side.GetArea();
    // The loop count is 2 in both cases, so only the hole test separates them. The areas then
    // confirm the choice: about 1149.7 for the plate with its radius 4 circle removed, about 251.3
    // for the full wall of the bore.
    if (side.SideHasHole())
    {
      ++holed;
      EXPECT_NEAR(area, 40.0 * 30.0 - std::numbers::pi * 16.0, 1.0);
    }
    else
    {
      ++tubes;
      EXPECT_NEAR(area, std::numbers::pi * 8.0 * 10.0, 1.0);
    }
  }
  EXPECT_EQ(holed, 2);
  // A lower bound, because the wall may be cut into several faces. They join across their smooth
  // seams, so each one used as a seed gives the whole tube again and is counted again.
  EXPECT_GE(tubes, 1);
}

// At a corner of a box face, the side's exterior edges are the face's two edges there, never the
// box edge that leaves the face; marked edges are passed over.
TEST(SweepSide, TheExteriorEdgeAtACornerSkipsMarkedEdgesAndEdgesOffTheSide)
{
  VyrTestSolidTopology built(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(built.loaded));
  VyrQelMapPtrToDouble angles;
  const std::vector<VyrQelTopFace*> faces = ActiveFaces(built.Manager());
  ASSERT_FALSE(faces.empty());
  VyrQelTopSideSweep3D side(kMinFlat, kConcavity, built.Volume());
  ASSERT_EQ(side.SetFaceAndExtend(faces[0], nullptr, angles), S_OK);
  EXPECT_EQ(side.GetExteriorEdge(nullptr), nullptr);

  auto* start = static_cast<VyrQelTopEdge*>(side.GetExteriorEdges()->GetAt(0));
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* other = nullptr;
  start->GetVertices(corner, other);
  ASSERT_NE(corner, nullptr);
  // The marks set below are made under this edge key, so the reservation comes before the first
  // SetCurrentKey and stays in scope while GetExteriorEdge reads them.
  const VyrQelTopKeyReservation key(&built.Manager(), VyrQelTopologicalDimension::Edge);
  VyrQelTopEdge* first = side.GetExteriorEdge(corner);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(side.GetExteriorEdges()->Contains(first));
  // Without this mark the second call could return the same edge again; marking it leaves the
  // face's other edge at the corner as the answer.
  first->SetCurrentKey();
  VyrQelTopEdge* second = side.GetExteriorEdge(corner);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(side.GetExteriorEdges()->Contains(second));
  second->SetCurrentKey();
  // The third edge at the corner runs along the box, off the face.
  EXPECT_EQ(side.GetExteriorEdge(corner), nullptr);
}

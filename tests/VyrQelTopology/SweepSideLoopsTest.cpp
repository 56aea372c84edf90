// A sweep side seen as a quadrilateral or an annulus: its convex corners, its four 1D sides and
// which pair is the short one, the thickness between opposite 1D sides, how much a 1D side turns,
// and the seam that joins the two loops of a tube's wall.
#include "SolidTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathConstants.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kMinFlat = 135.0 * VyrDegreeToRadian;
constexpr double kConcavity = 210.0 * VyrDegreeToRadian;
constexpr double kLargest = std::numeric_limits<double>::max();

std::vector<VyrQelTopFace*> ActiveFaces(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (face->IsActive())
      faces.push_back(face);
  return faces;
}

std::array<double, 3> At(const VyrQelTopVertex* vertex)
{
  std::array<double, 3> xyz{};
  vertex->GetCurrentCoor(xyz.data());
  return xyz;
}

// Whether every vertex of the side's exterior edges passes the test.
bool AllBoundary(const VyrQelTopSideSweep3D& side,
                 const std::function<bool(const std::array<double, 3>&)>& test)
{
  for (VyrQelTopologicalObject* object : *side.GetExteriorEdges())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
    if (!test(At(start)) || !test(At(end)))
      return false;
  }
  return true;
}

// The one-face side whose boundary lies in the plane coordinate[axis] = value.
std::unique_ptr<VyrQelTopSideSweep3D> FaceSideIn(VyrTestSolidTopology& solid, int axis, double value,
                                                 VyrQelMapPtrToDouble& angles)
{
  for (VyrQelTopFace* face : ActiveFaces(solid.Manager()))
  {
    auto side = std::make_unique<VyrQelTopSideSweep3D>(kMinFlat, kConcavity, solid.Volume());
    if (SUCCEEDED(side->SetFaceAndExtend(face, nullptr, angles)) &&
        AllBoundary(*side, [&](const std::array<double, 3>& p) { return std::fabs(p[axis] - value) < 1e-9; }))
      return side;
  }
  return nullptr;
}

VyrQelTopVertex* CommonVertex(const VyrQelTopEdge* a, const VyrQelTopEdge* b)
{
  VyrQelTopVertex* a0 = nullptr;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b0 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  a->GetCurrentVertices(a0, a1);
  b->GetCurrentVertices(b0, b1);
  return a0 == b0 || a0 == b1 ? a0 : (a1 == b0 || a1 == b1 ? a1 : nullptr);
}

double Length(const VyrQelTopSideSweep3D& side, int index)
{
  return side.GetSide1DLength(side.Get1DSide(index));
}

int EdgeCount(const VyrQelTopSideSweep3D& side)
{
  int count = 0;
  for (int i = 0; i < 4; ++i)
    count += side.Get1DSide(i) ? side.Get1DSide(i)->GetNbEdge() : 0;
  return count;
}
}  // namespace

TEST(SweepSideLoops, BoxFacesAreRectanglesMeasuredAcrossTheirLongSides)
{
  VyrTestSolidTopology solid(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(solid.loaded));
  ASSERT_NE(solid.Volume(), nullptr);
  VyrQelMapPtrToDouble angles;
  // The plane of each face pair and the two dimensions of its rectangle.
  struct Case
  {
    int axis;
    double shorter, longer;
  };
  for (const Case& c : {Case{0, 20.0, 30.0}, Case{1, 10.0, 30.0}, Case{2, 10.0, 20.0}})
  {
    SCOPED_TRACE(c.axis);
    std::unique_ptr<VyrQelTopSideSweep3D> side = FaceSideIn(solid, c.axis, 0.0, angles);
    ASSERT_NE(side, nullptr);
    int corners = 0;
    std::unique_ptr<unsigned char[]> flags(side->GetConvexCornersOneLoop(150.0 * VyrDegreeToRadian, corners));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(corners, 4);
    for (VyrQelTopologicalObject* object : *side->GetExteriorEdges())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
      double angle = 0.0;
      ASSERT_EQ(side->GetCornerAngle(start, angle), S_OK);
      EXPECT_NEAR(angle, 0.5 * VyrPI, 1e-6);
    }
    double total = 0.0;
    std::unique_ptr<double[]> lengths(side->GetExteriorEdgeLength(total));
    ASSERT_NE(lengths, nullptr);
    EXPECT_NEAR(total, 2.0 * (c.shorter + c.longer), 1e-9);
    EXPECT_NEAR(side->GetLengthExteriorEdges(), total, 1e-9);

    ASSERT_EQ(side->Build1DSides(), S_OK);
    for (int i = 0; i < 4; ++i)
    {
      ASSERT_NE(side->Get1DSide(i), nullptr);
      EXPECT_EQ(side->Get1DSide(i)->GetNbEdge(), 1);
      EXPECT_NEAR(Length(*side, i), i % 2 == 0 ? c.shorter : c.longer, 1e-9);
      EXPECT_EQ(side->Get1DSideIndex(side->Get1DSide(i)->GetEdge(0, nullptr)), i);
      double turning = -1.0;
      ASSERT_EQ(side->GetTurningAngle(i, turning), S_OK);
      EXPECT_NEAR(turning, 0.0, 1e-9);
      EXPECT_TRUE(side->Is1DSideConvex(angles, i));
    }
    EXPECT_EQ(side->Get1DSideIndex(nullptr), -1);
    EXPECT_FALSE(side->Is1DSideConvex(angles, 4));
    double turning = 0.0;
    EXPECT_EQ(side->GetTurningAngle(-1, turning), E_FAIL);
    // The thickness runs between sides 1 and 3, the long ones.
    EXPECT_NEAR(side->GetMinThickness(), c.shorter, 1e-9);
    EXPECT_NEAR(side->GetMaxThickness(), c.shorter, 1e-9);

    // Flipped, the short sides measure the thickness.
    VyrQelTopWire* oldSide1 = side->Get1DSide(1);
    ASSERT_EQ(side->Flip1DSides(), S_OK);
    EXPECT_EQ(side->Get1DSide(0), oldSide1);
    EXPECT_NEAR(side->GetMinThickness(), c.longer, 1e-9);
    EXPECT_NEAR(side->GetMaxThickness(), c.longer, 1e-9);
    VyrQelTopWire* oldSide0 = side->Get1DSide(0);
    side->ReorderSide0As1();
    EXPECT_EQ(side->Get1DSide(1), oldSide0);

    side->ClearSides1D();
    EXPECT_EQ(side->Get1DSide(0), nullptr);
    EXPECT_NEAR(side->GetMaxThickness(), c.shorter, 1e-9);  // rebuilt on demand
    EXPECT_NE(side->Get1DSide(0), nullptr);
  }
}

TEST(SweepSideLoops, ThicknessBetweenTheEdgesSharedWithTwoNeighbours)
{
  VyrTestSolidTopology solid(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(solid.loaded));
  VyrQelMapPtrToDouble angles;
  std::unique_ptr<VyrQelTopSideSweep3D> bottom = FaceSideIn(solid, 2, 0.0, angles);
  ASSERT_NE(bottom, nullptr);
  // The neighbours across x and across y, and the distance between the edges they share with it.
  struct Case
  {
    int axis;
    double far, distance;
  };
  for (const Case& c : {Case{0, 10.0, 10.0}, Case{1, 20.0, 20.0}})
  {
    SCOPED_TRACE(c.axis);
    std::unique_ptr<VyrQelTopSideSweep3D> near = FaceSideIn(solid, c.axis, 0.0, angles);
    std::unique_ptr<VyrQelTopSideSweep3D> far = FaceSideIn(solid, c.axis, c.far, angles);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    int first = -1;
    int last = -1;
    ASSERT_EQ(bottom->GetExteriorEdgesOnSide(near.get(), first, last), S_OK);
    ASSERT_GE(first, 0);
    EXPECT_EQ((last - first + 4) % 4, 1);  // one shared edge

    bottom->ClearSides1D();
    double min = 0.0;
    double max = 0.0;
    ASSERT_EQ(bottom->GetSideThickness(min, max, near.get(), far.get(), kLargest, kLargest), S_OK);
    EXPECT_NEAR(min, c.distance, 1e-9);
    EXPECT_NEAR(max, c.distance, 1e-9);
    EXPECT_TRUE(near->IsInSide(static_cast<VyrQelTopEdge*>(bottom->Get1DSide(1)->GetEdge(0, nullptr))));
    EXPECT_TRUE(far->IsInSide(static_cast<VyrQelTopEdge*>(bottom->Get1DSide(3)->GetEdge(0, nullptr))));
  }

  // The opposite face shares no edge: no 1D sides, and the sides stay cleared.
  std::unique_ptr<VyrQelTopSideSweep3D> top = FaceSideIn(solid, 2, 30.0, angles);
  std::unique_ptr<VyrQelTopSideSweep3D> near = FaceSideIn(solid, 0, 0.0, angles);
  bottom->ClearSides1D();
  double min = 0.0;
  double max = 0.0;
  EXPECT_EQ(bottom->GetSideThickness(min, max, near.get(), top.get(), kLargest, kLargest), E_FAIL);
  EXPECT_EQ(bottom->Get1DSide(0), nullptr);
}

TEST(SweepSideLoops, PrismTopsAreCutAtTheirConvexCorners)
{
  const double h = 10.0 * std::tan(5.0 * VyrDegreeToRadian);  // the apex of a 170-degree vertex
  const double r = 10.0;                                      // the hexagon's side and radius
  std::vector<std::array<double, 3>> hexagon;
  for (int k = 0; k < 6; ++k)
    hexagon.push_back({r * std::cos(k * VyrPI / 3.0), r * std::sin(k * VyrPI / 3.0), 0.0});
  struct Case
  {
    std::string name;
    std::vector<std::array<double, 3>> base;
    int edges, corners;
    HRESULT built;
  };
  const std::vector<Case> cases = {
      {"triangle", {{0, 0, 0}, {20, 0, 0}, {0, 10, 0}}, 3, 3, E_FAIL},
      {"rectangle with a flat apex",
       {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10 + h, 0}, {0, 10, 0}},
       5,
       4,
       S_OK},
      {"hexagon", hexagon, 6, 6, S_OK},
      {"L", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}}, 6, 5, S_OK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestSolidTopology solid(VyrBodyBuilder::Prism(c.base, 5.0));
    ASSERT_TRUE(SUCCEEDED(solid.loaded));
    VyrQelMapPtrToDouble angles;
    std::unique_ptr<VyrQelTopSideSweep3D> top = FaceSideIn(solid, 2, 5.0, angles);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->NumExteriorEdges(), c.edges);
    int corners = 0;
    std::unique_ptr<unsigned char[]> flags(top->GetConvexCornersOneLoop(150.0 * VyrDegreeToRadian, corners));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(corners, c.corners);
    ASSERT_EQ(top->Build1DSides(), c.built);
    if (FAILED(c.built))
    {
      EXPECT_EQ(top->Get1DSide(0), nullptr);
      continue;
    }
    EXPECT_EQ(EdgeCount(*top), c.edges);
    // Side 0 is a shortest 1D side.
    for (int i = 1; i < 4; ++i)
      EXPECT_LE(Length(*top, 0), Length(*top, i) + 1e-9);
  }

  // The rectangle with a 170-degree apex: the apex is no corner, the sides across the apex run
  // from y = 0 to the apex.
  {
    VyrTestSolidTopology solid(VyrBodyBuilder::Prism(cases[1].base, 5.0));
    VyrQelMapPtrToDouble angles;
    std::unique_ptr<VyrQelTopSideSweep3D> top = FaceSideIn(solid, 2, 5.0, angles);
    ASSERT_EQ(top->Build1DSides(), S_OK);
    EXPECT_NEAR(Length(*top, 0), 10.0, 1e-9);
    EXPECT_NEAR(Length(*top, 2), 10.0, 1e-9);
    EXPECT_NEAR(top->GetMinThickness(), 10.0, 1e-9);
    EXPECT_NEAR(top->GetMaxThickness(), 10.0 + h, 1e-9);
    const int bent = top->Get1DSide(1)->GetNbEdge() == 2 ? 1 : 3;
    ASSERT_EQ(top->Get1DSide(bent)->GetNbEdge(), 2);
    VyrQelTopVertex* apex =
        CommonVertex(static_cast<VyrQelTopEdge*>(top->Get1DSide(bent)->GetEdge(0, nullptr)),
                     static_cast<VyrQelTopEdge*>(top->Get1DSide(bent)->GetEdge(1, nullptr)));
    ASSERT_NE(apex, nullptr);
    double angle = 0.0;
    ASSERT_EQ(top->GetCornerAngle(apex, angle), S_OK);
    EXPECT_NEAR(angle, 170.0 * VyrDegreeToRadian, 1e-6);
    double turning = 0.0;
    ASSERT_EQ(top->GetTurningAngle(bent, turning), S_OK);
    EXPECT_NEAR(turning, 10.0 * VyrDegreeToRadian, 1e-5);
  }

  // The L's inner corner is reflex: three right angles.
  {
    VyrTestSolidTopology solid(VyrBodyBuilder::Prism(cases[3].base, 5.0));
    VyrQelMapPtrToDouble angles;
    std::unique_ptr<VyrQelTopSideSweep3D> top = FaceSideIn(solid, 2, 5.0, angles);
    VyrQelTopVertex* inner = nullptr;
    for (VyrQelTopologicalObject* object : *top->GetExteriorEdges())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
        if (std::hypot(At(vertex)[0] - 10.0, At(vertex)[1] - 10.0) < 1e-9)
          inner = vertex;
    }
    ASSERT_NE(inner, nullptr);
    double angle = 0.0;
    ASSERT_EQ(top->GetCornerAngle(inner, angle), S_OK);
    EXPECT_NEAR(angle, 1.5 * VyrPI, 1e-6);
  }

  // The hexagon with a ratio of 1.5: the chain opposite side 0 is the opposite edge, and sides 1
  // and 3 take two edges each, a third of a turn between them.
  {
    VyrTestSolidTopology solid(VyrBodyBuilder::Prism(hexagon, 5.0));
    VyrQelMapPtrToDouble angles;
    std::unique_ptr<VyrQelTopSideSweep3D> top = FaceSideIn(solid, 2, 5.0, angles);
    double min = 0.0;
    double max = 0.0;
    ASSERT_EQ(top->GetThinSideThickness(min, max, 1.5, kLargest), S_OK);
    const int counts[4] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(top->Get1DSide(i)->GetNbEdge(), counts[i]) << i;
    auto* side0 = static_cast<VyrQelTopEdge*>(top->Get1DSide(0)->GetEdge(0, nullptr));
    auto* side2 = static_cast<VyrQelTopEdge*>(top->Get1DSide(2)->GetEdge(0, nullptr));
    EXPECT_EQ(CommonVertex(side0, side2), nullptr);
    EXPECT_NEAR(min, r, 1e-9);
    double turning = 0.0;
    ASSERT_EQ(top->GetTurningAngle(1, turning), S_OK);
    EXPECT_NEAR(turning, VyrPI / 3.0, 1e-6);
    // A ratio of 1 leaves no opposite chain strictly shorter than side 0.
    top->ClearSides1D();
    EXPECT_EQ(top->GetThinSideThickness(min, max, 1.0, kLargest), E_FAIL);
    EXPECT_EQ(top->Get1DSide(0), nullptr);
  }
}

TEST(SweepSideLoops, TwoFacesAcrossAnEdgeMakeOneRectangleBentInItsLongSides)
{
  VyrTestSolidTopology solid(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(solid.loaded));
  VyrQelMapPtrToDouble angles;
  std::unique_ptr<VyrQelTopSideSweep3D> bottom = FaceSideIn(solid, 2, 0.0, angles);
  std::unique_ptr<VyrQelTopSideSweep3D> wall = FaceSideIn(solid, 0, 0.0, angles);
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(wall, nullptr);
  VyrQelTopSideSweep3D side(kMinFlat, kConcavity, solid.Volume());
  ASSERT_EQ(side.AddFace(static_cast<VyrQelTopFace*>(bottom->GetFaceList()->GetAt(0)), angles), S_OK);
  ASSERT_EQ(side.AddFace(static_cast<VyrQelTopFace*>(wall->GetFaceList()->GetAt(0)), angles), S_OK);
  ASSERT_EQ(side.NumExteriorEdges(), 6);

  // At the ends of the shared edge the side's angle is a right angle on each face.
  std::vector<VyrQelTopVertex*> vertices;
  for (VyrQelTopologicalObject* object : *side.GetExteriorEdges())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
      if (std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
        vertices.push_back(vertex);
  }
  ASSERT_EQ(vertices.size(), 6u);
  int flat = 0;
  for (VyrQelTopVertex* vertex : vertices)
  {
    double angle = 0.0;
    ASSERT_EQ(side.GetCornerAngle(vertex, angle), S_OK);
    if (std::fabs(angle - VyrPI) < 1e-6)
      ++flat;
    else
      EXPECT_NEAR(angle, 0.5 * VyrPI, 1e-6);
  }
  EXPECT_EQ(flat, 2);

  // Unfolded it is a 20 × 40 rectangle: the 20-long edges are sides 0 and 2, and the long sides
  // bend by a right angle where the faces meet.
  ASSERT_EQ(side.Build1DSides(), S_OK);
  EXPECT_NEAR(Length(side, 0), 20.0, 1e-9);
  EXPECT_NEAR(Length(side, 2), 20.0, 1e-9);
  for (int i : {1, 3})
  {
    EXPECT_NEAR(Length(side, i), 40.0, 1e-9);
    double turning = 0.0;
    ASSERT_EQ(side.GetTurningAngle(i, turning), S_OK);
    EXPECT_NEAR(turning, 0.5 * VyrPI, 1e-6);
  }
  EXPECT_NEAR(side.GetMinThickness(), 20.0, 1e-9);
}

TEST(SweepSideLoops, AnnuliHaveOneClosedSideALoopAndATubeWallHasASeam)
{
  VyrBodyBuilder::Hole through;
  through.x = 20.0;
  through.y = 15.0;
  through.diameter = 8.0;
  VyrTestSolidTopology solid(VyrBodyBuilder::DrilledBlock(40.0, 30.0, 10.0, {through}));
  ASSERT_TRUE(SUCCEEDED(solid.loaded));
  ASSERT_NE(solid.Volume(), nullptr);
  VyrQelMapPtrToDouble angles;
  int plates = 0;
  int walls = 0;
  for (VyrQelTopFace* face : ActiveFaces(solid.Manager()))
  {
    VyrQelTopSideSweep3D side(kMinFlat, kConcavity, solid.Volume());
    ASSERT_EQ(side.SetFaceAndExtend(face, nullptr, angles), S_OK);
    if (side.GetNumLoops() != 2)
      continue;
    double first = 0.0;
    double second = 0.0;
    ASSERT_EQ(side.GetTwoLoopsLength(first, second), S_OK);
    ASSERT_NE(side.Get1DSide(0), nullptr);
    ASSERT_NE(side.Get1DSide(1), nullptr);
    EXPECT_EQ(side.Get1DSide(2), nullptr);
    EXPECT_EQ(side.Get1DSide(0)->GetNbEdge() + side.Get1DSide(1)->GetNbEdge(), side.NumExteriorEdges());
    const double circle = 8.0 * VyrPI;
    std::unique_ptr<VyrQelTopWire> seam(side.CreateWireBetweenSidesTwoLoops());
    if (side.SideHasHole())
    {
      ++plates;
      EXPECT_NEAR(std::min(first, second), circle, 1e-6);
      EXPECT_NEAR(std::max(first, second), 140.0, 1e-9);
      // From the hole to the nearest side of the block: 15 − 4.
      EXPECT_NEAR(side.GetMinThickness(), 11.0, 0.05);
      // No edge of the face joins its two loops.
      EXPECT_EQ(seam, nullptr);
    }
    else
    {
      ++walls;
      EXPECT_NEAR(first, circle, 1e-6);
      EXPECT_NEAR(second, circle, 1e-6);
      EXPECT_NEAR(side.GetMinThickness(), 10.0, 0.05);
      // The wall's seam runs straight along the bore, square to both circles.
      ASSERT_NE(seam, nullptr);
      ASSERT_EQ(seam->GetNbEdge(), 1);
      auto* edge = static_cast<VyrQelTopEdge*>(seam->GetEdge(0, nullptr));
      EXPECT_NEAR(edge->GetLength(1), 10.0, 1e-9);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      EXPECT_NEAR(std::fabs(At(start)[2] - At(end)[2]), 10.0, 1e-9);
      for (int loop : {0, 1})
        for (VyrQelTopologicalObject* object : side.Get1DSide(loop)->GetEdges())
        {
          auto* circleEdge = static_cast<VyrQelTopEdge*>(object);
          VyrQelTopVertex* at = CommonVertex(edge, circleEdge);
          if (!at)
            continue;
          const double angle = at->GetAngle(edge, circleEdge, 0.01, 1, 0, 0);
          EXPECT_GT(angle, 81.0 * VyrDegreeToRadian);
          EXPECT_LT(angle, 99.0 * VyrDegreeToRadian);
        }
    }
  }
  EXPECT_EQ(plates, 2);
  EXPECT_EQ(walls, 2);  // grown from either half of the bore
}

// A seam stays on the side's faces: the bottom and top of a box taken as one side have two loops
// that a box edge joins squarely, but that edge lies on the walls, not on the side.
TEST(SweepSideLoops, ASeamNeverLeavesTheSide)
{
  VyrTestSolidTopology solid(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(SUCCEEDED(solid.loaded));
  VyrQelMapPtrToDouble angles;
  std::unique_ptr<VyrQelTopSideSweep3D> bottom = FaceSideIn(solid, 2, 0.0, angles);
  std::unique_ptr<VyrQelTopSideSweep3D> top = FaceSideIn(solid, 2, 30.0, angles);
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(top, nullptr);
  VyrQelTopSideSweep3D ends(kMinFlat, kConcavity, solid.Volume());
  ASSERT_EQ(ends.AddFace(static_cast<VyrQelTopFace*>(bottom->GetFaceList()->GetAt(0)), angles), S_OK);
  ASSERT_EQ(ends.AddFace(static_cast<VyrQelTopFace*>(top->GetFaceList()->GetAt(0)), angles), S_OK);
  ASSERT_EQ(ends.GetNumLoops(), 2);
  std::unique_ptr<VyrQelTopWire> seam(ends.CreateWireBetweenSidesTwoLoops());
  EXPECT_EQ(seam, nullptr);

  // The four walls between them join the same loops along their own vertical edges.
  VyrQelTopSideSweep3D walls(kMinFlat, kConcavity, solid.Volume());
  for (const auto& [axis, value] :
       {std::pair{0, 0.0}, std::pair{0, 10.0}, std::pair{1, 0.0}, std::pair{1, 20.0}})
  {
    std::unique_ptr<VyrQelTopSideSweep3D> wall = FaceSideIn(solid, axis, value, angles);
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(walls.AddFace(static_cast<VyrQelTopFace*>(wall->GetFaceList()->GetAt(0)), angles), S_OK);
  }
  ASSERT_EQ(walls.GetNumLoops(), 2);
  seam.reset(walls.CreateWireBetweenSidesTwoLoops());
  ASSERT_NE(seam, nullptr);
  ASSERT_EQ(seam->GetNbEdge(), 1);
  EXPECT_NEAR(static_cast<VyrQelTopEdge*>(seam->GetEdge(0, nullptr))->GetLength(1), 30.0, 1e-9);
}

// The sweep analysis of a solid: sides grown across smooth edges, the source and target chosen by
// the rules for their count, and the refusal of a solid that is no sweep.
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrHandle.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSweepRegion3D.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// A solid loaded with its volume, so that its faces know the volume they bound, and the algorithm
// layer that skins of faces are built on.
struct SolidTopology
{
  explicit SolidTopology(VyrBody_var body) : base(body)
  {
    if (FAILED(base.initialized))
      return;
    base.manager->SetTopologyDimension(3);
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    loaded = load->Execute();
    if (SUCCEEDED(loaded))
      loaded = algorithms.Initialize(&base.topology);
    base.topology.SetAlgorithms(&algorithms);
  }
  VyrQelTopManager* Manager() { return base.manager.get(); }
  VyrQelTopVolume* Volume() { return base.manager->GetFirstVolume(); }

  VyrTestTopologyOf base;
  VyrQelTopManagerAlgorithms algorithms;
  HRESULT loaded = E_FAIL;
};

double Area(const VyrQelListOfTopologicalObject& faces)
{
  double area = 0.0;
  for (VyrQelTopologicalObject* face : faces)
    area += static_cast<VyrQelTopFace*>(face)->GetAreaFromGeom();
  return area;
}

// The area of a polygon of the plane z = 0.
double PolygonArea(const std::vector<std::array<double, 3>>& corners)
{
  double twice = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i)
  {
    const std::array<double, 3>& a = corners[i];
    const std::array<double, 3>& b = corners[(i + 1) % corners.size()];
    twice += a[0] * b[1] - b[0] * a[1];
  }
  return 0.5 * std::fabs(twice);
}

std::vector<std::array<double, 3>> RegularPolygon(int corners, double radius)
{
  std::vector<std::array<double, 3>> points;
  for (int i = 0; i < corners; ++i)
  {
    const double angle = 2.0 * std::numbers::pi * i / corners;
    points.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return points;
}
}  // namespace

TEST(SweepRegion, AFreshRegionHasNoSides)
{
  SolidTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopSweepRegion3D region(box.Manager(), box.Volume());
  EXPECT_EQ(region.GetSourceSide(), nullptr);
  EXPECT_EQ(region.GetTargetSide(), nullptr);
  EXPECT_EQ(region.GetNumSides(), 0);
  EXPECT_EQ(region.GetSide(0), nullptr);
  EXPECT_EQ(region.GetSourceSideIndex(), -1);
  VyrQelTopSweepRegion3D none(nullptr, nullptr);
  EXPECT_EQ(none.BuildSweepTopology(), E_FAIL);
}

struct ExpectedCaps
{
  std::string name;
  std::function<VyrBody_var()> build;
  int sides;           // of the region once analysed; 0 when not checked
  double capAreas[2];  // of the source and the target, in either order; 0 for any opposite pair
  int capFaces;        // of each cap; 0 when not checked
};

TEST(SweepRegion, ChoosesTheCapsOfSweptSolids)
{
  const double hexagonArea = 1.5 * std::sqrt(3.0) * 100.0;  // side 10
  const double pentagonArea = 2.5 * 100.0 * std::sin(2.0 * std::numbers::pi / 5.0);  // circumradius 10
  VyrBodyBuilder::Hole left;
  left.x = 15.0;
  left.y = 20.0;
  left.diameter = 8.0;
  VyrBodyBuilder::Hole right = left;
  right.x = 45.0;
  const double holedArea = 60.0 * 40.0 - 2.0 * std::numbers::pi * 16.0;
  // The bent plate's large sides: 30 wide over both legs and a quarter turn of radius 10 or 12.
  const double innerSide = 30.0 * (100.0 + 5.0 * std::numbers::pi);
  const double outerSide = 30.0 * (100.0 + 6.0 * std::numbers::pi);
  // An L of legs 80 and 60, 20 wide, in a plate 2 thick: six narrow sides beside the two caps.
  const std::vector<std::array<double, 3>> lShape = {{0, 0, 0},   {80, 0, 0},  {80, 20, 0},
                                                     {20, 20, 0}, {20, 60, 0}, {0, 60, 0}};
  const double lArea = 80.0 * 20.0 + 20.0 * 40.0;
  // An angle of legs 40, 1 thick and 200 long: a thin wall, swept through its thickness from its
  // two inner faces to its two outer ones, not along its length.
  const std::vector<std::array<double, 3>> angle = {{0, 0, 0}, {40, 0, 0}, {40, 1, 0},
                                                    {1, 1, 0}, {1, 40, 0}, {0, 40, 0}};
  // A ring of rhombic section (radii 10 to 30, sides sloping by 30 degrees), turned about z: four
  // cones whose normals turn too little around them to make tubes, so every side has a hole. The
  // caps are two opposite cones, one inner and one outer, whichever pair is chosen: pi (r1 + r2)
  // times the slant side.
  const double rise = 10.0 / std::sqrt(3.0);
  const double slant = 2.0 * rise;
  const std::vector<std::array<double, 3>> rhombus = {{10, 0, 0}, {20, 0, -rise}, {30, 0, 0}, {20, 0, rise}};
  // A lens of two quarter-turn arcs, six segments each, between tips at (-20, 0) and (20, 0): the
  // laterals meet only at the right-angled tips, so each touches the other and both caps (four
  // sides, the two laterals of degree three).
  constexpr double kTip = 20.0;
  const double radius = kTip * std::numbers::sqrt2;
  std::vector<std::array<double, 3>> lens;
  for (const double sign : {1.0, -1.0})
    for (int k = 0; k < 6; ++k)
    {
      const double phi = std::numbers::pi / 4.0 + std::numbers::pi / 12.0 * k;
      lens.push_back({sign * radius * std::cos(phi), sign * (radius * std::sin(phi) - kTip), 0.0});
    }
  // A 24-gon of circumradius 40 drilled with that lens: its outer wall is one side of two loops
  // between the caps, and the lens's two walls are two more (five sides, none of degree four).
  const std::vector<std::array<double, 3>> ring = RegularPolygon(24, 40.0);
  // The 24-gon drilled with a triangle instead: the caps are the two sides of degree four with a
  // hole among the six.
  const std::vector<std::array<double, 3>> triangle = {{-10, -8, 0}, {10, -8, 0}, {0, 12, 0}};
  const std::vector<ExpectedCaps> cases = {
      {"24-gon with a triangular hole",
       [=] { return VyrBodyBuilder::ExtrudedPolygon(ring, {triangle}, 30.0); },
       6,
       {PolygonArea(ring) - PolygonArea(triangle), PolygonArea(ring) - PolygonArea(triangle)},
       1},
      {"24-gon with a lens-shaped hole",
       [=] { return VyrBodyBuilder::ExtrudedPolygon(ring, {lens}, 30.0); },
       5,
       {PolygonArea(ring) - PolygonArea(lens), PolygonArea(ring) - PolygonArea(lens)},
       1},
      {"prism of a lens",
       [=] { return VyrBodyBuilder::ExtrudedPolygon(lens, {}, 30.0); },
       4,
       {PolygonArea(lens), PolygonArea(lens)},
       1},
      {"ring of shallow cones",
       [=] {
         return VyrBodyBuilder::RevolvedPolygon(rhombus, {0, 0, 0}, {0, 0, 1}, 2.0 * std::numbers::pi);
       },
       4,
       {30.0 * std::numbers::pi * slant, 50.0 * std::numbers::pi * slant},
       0},
      {"box", [] { return VyrBodyBuilder::Box(10.0, 20.0, 30.0); }, 6, {0.0, 0.0}, 1},
      {"triangular prism",
       [] {
         return VyrBodyBuilder::Prism({{0, 0, 0}, {30, 0, 0}, {0, 20, 0}}, 50.0);
       },
       5,
       {300.0, 300.0},
       1},
      // Six equal squares: every opposite pair qualifies by area, and the thin-side measure picks.
      {"cube", [] { return VyrBodyBuilder::Box(10.0, 10.0, 10.0); }, 6, {0.0, 0.0}, 1},
      // Seven sides: the caps are the two sides touching all five others.
      {"pentagonal prism",
       [] { return VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 40.0); },
       7,
       {pentagonArea, pentagonArea},
       1},
      // A thick L: the concave edge between two laterals spoils neither cap.
      {"thick L prism",
       [=] { return VyrBodyBuilder::ExtrudedPolygon(lShape, {}, 30.0); },
       8,
       {lArea, lArea},
       1},
      {"hexagonal prism",
       [] { return VyrBodyBuilder::Prism(RegularPolygon(6, 10.0), 40.0); },
       8,
       {hexagonArea, hexagonArea},
       1},
      {"cylinder",
       [] { return VyrBodyBuilder::Cylinder(10.0, 40.0); },
       3,
       {100.0 * std::numbers::pi, 100.0 * std::numbers::pi},
       0},
      {"bent thin plate",
       [] { return VyrBodyBuilder::BentPlate(60.0, 40.0, 30.0, 2.0, 10.0, {}); },
       0,
       {innerSide, outerSide},
       0},
      {"hollow cylinder",
       [] { return VyrBodyBuilder::HollowCylinder(10.0, 6.0, 30.0); },
       4,
       {64.0 * std::numbers::pi, 64.0 * std::numbers::pi},
       0},
      {"thin L plate",
       [=] { return VyrBodyBuilder::ExtrudedPolygon(lShape, {}, 2.0); },
       8,
       {lArea, lArea},
       1},
      {"bent plate with two holes",
       [] {
         return VyrBodyBuilder::BentPlate(60.0, 40.0, 30.0, 2.0, 10.0, {{20, 15, 6}, {40, 15, 6}});
       },
       0,
       {innerSide - 18.0 * std::numbers::pi, outerSide - 18.0 * std::numbers::pi},
       0},
      {"plate with one through hole",
       [=] { return VyrBodyBuilder::DrilledBlock(60.0, 40.0, 5.0, {left}); },
       7,
       {2400.0 - 16.0 * std::numbers::pi, 2400.0 - 16.0 * std::numbers::pi},
       1},
      {"long angle profile",
       [=] { return VyrBodyBuilder::ExtrudedPolygon(angle, {}, 200.0); },
       6,
       {200.0 * 78.0, 200.0 * 80.0},
       2},
      {"plate with two through holes",
       [=] {
         return VyrBodyBuilder::DrilledBlock(60.0, 40.0, 5.0, {left, right});
       },
       0,
       {holedArea, holedArea},
       1},
  };
  for (const ExpectedCaps& expected : cases)
  {
    SCOPED_TRACE(expected.name);
    SolidTopology solid(expected.build());
    ASSERT_EQ(solid.loaded, S_OK);
    VyrQelTopSweepRegion3D region(solid.Manager(), solid.Volume());
    ASSERT_EQ(region.SetMeshedFaces(VyrQelListOfTopologicalObject()), S_OK);
    ASSERT_EQ(region.BuildSweepTopology(), S_OK);
    if (expected.sides > 0)
    {
      EXPECT_EQ(region.GetNumSides(), expected.sides);
    }
    const VyrQelListOfTopologicalObject* source = region.GetSourceSide();
    const VyrQelListOfTopologicalObject* target = region.GetTargetSide();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    if (expected.capFaces > 0)
    {
      EXPECT_EQ(source->Size(), expected.capFaces);
      EXPECT_EQ(target->Size(), expected.capFaces);
    }
    if (expected.capAreas[0] > 0.0)
    {
      double areas[2] = {Area(*source), Area(*target)};
      if (std::fabs(areas[0] - expected.capAreas[0]) > std::fabs(areas[1] - expected.capAreas[0]))
        std::swap(areas[0], areas[1]);
      EXPECT_NEAR(areas[0], expected.capAreas[0], 1e-3 * expected.capAreas[0]);
      EXPECT_NEAR(areas[1], expected.capAreas[1], 1e-3 * expected.capAreas[1]);
    }
    else
    {
      // A box: an opposite pair, equal in area and sharing no edge.
      EXPECT_NEAR(Area(*source), Area(*target), 1e-6);
      EXPECT_FALSE(region.GetSide(region.GetSourceSideIndex())
                       ->CommonEdge(*region.GetSide(region.GetTargetSideIndex())));
    }
  }
}

// The mesh-reference trace names the caps found, or says that there are none.
TEST(SweepRegion, TheTraceNamesTheCapsOrTheFailure)
{
  VyrTrace& trace = *VyrQelTraceServices::_MshRef;
  const bool wasActive = trace.IsActive();
  trace.SetActive(true);
  trace.StartCapture();
  const auto traced = [&trace](VyrBody_var body, HRESULT expected) {
    SolidTopology solid(body);
    EXPECT_EQ(solid.loaded, S_OK);
    VyrQelTopSweepRegion3D region(solid.Manager(), solid.Volume());
    trace.ClearCapture();
    EXPECT_EQ(region.BuildSweepTopology(), expected);
    return trace.GetCapture();
  };
  const std::string prism = traced(VyrBodyBuilder::Prism({{0, 0, 0}, {30, 0, 0}, {0, 20, 0}}, 50.0), S_OK);
  const std::string ball = traced(VyrBodyBuilder::Sphere(10.0), E_FAIL);
  trace.SetActive(wasActive);

  EXPECT_NE(prism.find("Number of sweep source faces: 1,  Number of sweep target faces: 1  \n"),
            std::string::npos)
      << prism;
  EXPECT_NE(prism.find("1: Source face tag: "), std::string::npos) << prism;
  EXPECT_NE(prism.find("1: Target face tag: "), std::string::npos) << prism;
  EXPECT_EQ(prism.find("Failed to identify"), std::string::npos) << prism;
  EXPECT_NE(ball.find("Failed to identify source and target sides\n"), std::string::npos) << ball;
  EXPECT_EQ(ball.find("Number of sweep source faces"), std::string::npos) << ball;
}

// A ring stepped on its outside: the step face holds the smaller outer wall in an inner loop whose
// edge is concave, which spoils the hole search at every flat angle, so no caps are chosen.
TEST(SweepRegion, AHoleLoopWithAConcaveEdgeFailsEveryPass)
{
  SolidTopology ring(VyrBodyBuilder::RevolvedPolygon(
      {{5, 0, 0}, {20, 0, 0}, {20, 0, 10}, {12, 0, 10}, {12, 0, 20}, {5, 0, 20}}, {0, 0, 0}, {0, 0, 1},
      2.0 * std::numbers::pi));
  ASSERT_EQ(ring.loaded, S_OK);
  VyrQelTopSweepRegion3D region(ring.Manager(), ring.Volume());
  EXPECT_EQ(region.BuildSweepTopology(), E_FAIL);
  EXPECT_EQ(region.GetSourceSide(), nullptr);
  EXPECT_EQ(region.GetTargetSide(), nullptr);
}

TEST(SweepRegion, AMeshedCapBecomesTheSource)
{
  SolidTopology prism(VyrBodyBuilder::Prism({{0, 0, 0}, {30, 0, 0}, {0, 20, 0}}, 50.0));
  ASSERT_EQ(prism.loaded, S_OK);
  VyrQelListOfTopologicalObject target;
  {
    VyrQelTopSweepRegion3D region(prism.Manager(), prism.Volume());
    ASSERT_EQ(region.BuildSweepTopology(), S_OK);
    target.Append(*region.GetTargetSide());
  }
  ASSERT_EQ(target.Size(), 1);
  VyrQelTopSweepRegion3D region(prism.Manager(), prism.Volume());
  ASSERT_EQ(region.SetMeshedFaces(target), S_OK);
  ASSERT_EQ(region.BuildSweepTopology(), S_OK);
  ASSERT_NE(region.GetSourceSide(), nullptr);
  EXPECT_EQ(region.GetSourceSide()->GetAt(0), target.GetAt(0));
  EXPECT_NEAR(Area(*region.GetTargetSide()), 300.0, 0.3);

  // An empty list drops the table again: the pair falls back to the unmeshed order.
  ASSERT_EQ(region.SetMeshedFaces(VyrQelListOfTopologicalObject()), S_OK);
  ASSERT_EQ(region.BuildSweepTopology(), S_OK);
  EXPECT_EQ(region.GetTargetSide()->GetAt(0), target.GetAt(0));
}

// A thin wall whose end is already meshed is swept from that end along its length: the parts
// through its thickness carry no mesh, so the meshed end decides.
TEST(SweepRegion, AMeshedEndKeepsAThinWallSweptAlongItsLength)
{
  const std::vector<std::array<double, 3>> angle = {{0, 0, 0}, {40, 0, 0}, {40, 1, 0},
                                                    {1, 1, 0}, {1, 40, 0}, {0, 40, 0}};
  SolidTopology profile(VyrBodyBuilder::ExtrudedPolygon(angle, {}, 200.0));
  ASSERT_EQ(profile.loaded, S_OK);
  VyrQelListOfTopologicalObject meshed;
  for (VyrQelTopFace* face = profile.Manager()->GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (std::fabs(face->GetAreaFromGeom() - 79.0) < 0.1 && meshed.Size() == 0)
      meshed.Append(face);
  ASSERT_EQ(meshed.Size(), 1);
  VyrQelTopSweepRegion3D region(profile.Manager(), profile.Volume());
  ASSERT_EQ(region.SetMeshedFaces(meshed), S_OK);
  ASSERT_EQ(region.BuildSweepTopology(), S_OK);
  ASSERT_NE(region.GetSourceSide(), nullptr);
  ASSERT_EQ(region.GetSourceSide()->Size(), 1);
  EXPECT_EQ(region.GetSourceSide()->GetAt(0), meshed.GetAt(0));
  EXPECT_NEAR(Area(*region.GetTargetSide()), 79.0, 0.1);
}

// Without a volume the region is every face of the manager, and the same caps are found.
TEST(SweepRegion, WithoutAVolumeTheManagersFacesAreTheRegion)
{
  SolidTopology prism(VyrBodyBuilder::Prism({{0, 0, 0}, {30, 0, 0}, {0, 20, 0}}, 50.0));
  ASSERT_EQ(prism.loaded, S_OK);
  VyrQelTopSweepRegion3D region(prism.Manager(), nullptr);
  ASSERT_EQ(region.BuildSweepTopology(), S_OK);
  EXPECT_EQ(region.GetNumSides(), 5);
  ASSERT_NE(region.GetSourceSide(), nullptr);
  EXPECT_NEAR(Area(*region.GetSourceSide()), 300.0, 0.3);
  EXPECT_NEAR(Area(*region.GetTargetSide()), 300.0, 0.3);
}

// A thin wall swept through its thickness starts from the part that already carries a mesh,
// whichever of the two it is.
TEST(SweepRegion, AThinWallIsSweptFromItsMeshedPart)
{
  const std::vector<std::array<double, 3>> angle = {{0, 0, 0}, {40, 0, 0}, {40, 1, 0},
                                                    {1, 1, 0}, {1, 40, 0}, {0, 40, 0}};
  // One face of the outer part (40 × 200) and one of the inner part (39 × 200).
  for (const double meshedArea : {8000.0, 7800.0})
  {
    SCOPED_TRACE(meshedArea);
    SolidTopology profile(VyrBodyBuilder::ExtrudedPolygon(angle, {}, 200.0));
    ASSERT_EQ(profile.loaded, S_OK);
    VyrQelListOfTopologicalObject meshed;
    for (VyrQelTopFace* face = profile.Manager()->GetFirstFace(); face;
         face = static_cast<VyrQelTopFace*>(face->GetNext()))
      if (std::fabs(face->GetAreaFromGeom() - meshedArea) < 0.1 && meshed.Size() == 0)
        meshed.Append(face);
    ASSERT_EQ(meshed.Size(), 1);
    VyrQelTopSweepRegion3D region(profile.Manager(), profile.Volume());
    ASSERT_EQ(region.SetMeshedFaces(meshed), S_OK);
    ASSERT_EQ(region.BuildSweepTopology(), S_OK);
    ASSERT_NE(region.GetSourceSide(), nullptr);
    ASSERT_EQ(region.GetSourceSide()->Size(), 2);
    EXPECT_TRUE(region.GetSourceSide()->Contains(meshed.GetAt(0)));
  }
}

// Thin rings of revolution, all of whose sides have two loops, that no rule by side count takes as
// they stand: the thin analysis takes their rims as the lateral walls and sweeps from one stepped
// face to the other, unless a wall is uneven or too thick against the ring's outer loop.
TEST(SweepRegion, AThinRingIsSweptAcrossItsThickness)
{
  const auto ring = [](std::vector<std::array<double, 3>> section) {
    return [section] {
      return VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 2.0 * std::numbers::pi);
    };
  };
  struct Case
  {
    std::string name;
    std::function<VyrBody_var()> build;
    HRESULT expected;
    double capAreas[2];  // of the source and the target, in either order
  };
  const double pi = std::numbers::pi;
  const std::vector<Case> cases = {
      // 1 thick, stepped up by 2 at radius 30: the bottom faces (annuli and the step's outer wall)
      // and the top ones make the two caps, the two rims the walls between them.
      {"stepped ring",
       ring({{10, 0, 0}, {30, 0, 0}, {30, 0, 2}, {50, 0, 2}, {50, 0, 3}, {29, 0, 3}, {29, 0, 1}, {10, 0, 1}}),
       S_OK,
       {pi * (800.0 + 120.0 + 1600.0), pi * (741.0 + 116.0 + 1659.0)}},
      // The step's walls are 8 between their loops against rims 1 thick: more than three times.
      {"step of uneven walls",
       ring({{10, 0, 0}, {30, 0, 0}, {30, 0, 8}, {50, 0, 8}, {50, 0, 9}, {29, 0, 9}, {29, 0, 1}, {10, 0, 1}}),
       E_FAIL,
       {0.0, 0.0}},
      // 4 thick with a step of 12: even enough, but 12 is more than 3 % of the outer loop (2 pi 50).
      {"step too thick for the ring",
       ring({{10, 0, 0},
             {30, 0, 0},
             {30, 0, 12},
             {50, 0, 12},
             {50, 0, 16},
             {26, 0, 16},
             {26, 0, 4},
             {10, 0, 4}}),
       E_FAIL,
       {0.0, 0.0}},
      // A lip on the outer rim: three walls wrap around the ring, and the five sides that remain
      // all touch two others, which no rule accepts.
      {"lipped ring",
       ring({{10, 0, 0}, {50, 0, 0}, {50, 0, 2}, {49, 0, 2}, {49, 0, 1}, {10, 0, 1}}),
       E_FAIL,
       {0.0, 0.0}},
  };
  for (const Case& expected : cases)
  {
    SCOPED_TRACE(expected.name);
    SolidTopology solid(expected.build());
    ASSERT_EQ(solid.loaded, S_OK);
    VyrQelTopSweepRegion3D region(solid.Manager(), solid.Volume());
    ASSERT_EQ(region.BuildSweepTopology(), expected.expected);
    if (FAILED(expected.expected))
    {
      EXPECT_EQ(region.GetSourceSide(), nullptr);
      continue;
    }
    ASSERT_EQ(region.GetNumSides(), 4);
    ASSERT_NE(region.GetSourceSide(), nullptr);
    ASSERT_NE(region.GetTargetSide(), nullptr);
    double areas[2] = {Area(*region.GetSourceSide()), Area(*region.GetTargetSide())};
    if (areas[0] < areas[1])
      std::swap(areas[0], areas[1]);
    EXPECT_NEAR(areas[0], expected.capAreas[0], 1e-3 * expected.capAreas[0]);
    EXPECT_NEAR(areas[1], expected.capAreas[1], 1e-3 * expected.capAreas[1]);
    // The walls are the two rims, 1 high at radius 10 and 50.
    double walls[2] = {0.0, 0.0};
    int count = 0;
    for (int i = 0; i < region.GetNumSides(); ++i)
      if (i != region.GetSourceSideIndex() && i != region.GetTargetSideIndex() && count < 2)
        walls[count++] = Area(*region.GetSide(i)->GetFaceList());
    if (walls[0] > walls[1])
      std::swap(walls[0], walls[1]);
    EXPECT_NEAR(walls[0], 2.0 * pi * 10.0, 0.1);
    EXPECT_NEAR(walls[1], 2.0 * pi * 50.0, 0.1);
  }
}

// A block drilled from the top by a blind or a counterbored hole: the top with the hole's faces is
// one cap of several faces and the plain bottom a cap of one face. The cap of several faces is the
// source, whichever order the rule found them in.
TEST(SweepRegion, ACapOfSeveralFacesIsTheSourceAgainstASingleFace)
{
  const double pi = std::numbers::pi;
  VyrBodyBuilder::Hole blind;
  blind.x = 30.0;
  blind.y = 20.0;
  blind.diameter = 8.0;
  blind.depth = 3.0;
  VyrBodyBuilder::Hole counterbored;
  counterbored.x = 30.0;
  counterbored.y = 20.0;
  counterbored.diameter = 8.0;
  counterbored.counterboreDiameter = 14.0;
  counterbored.counterboreDepth = 2.0;
  struct Case
  {
    std::string name;
    VyrBodyBuilder::Hole hole;
    double sourceArea;  // the top less the hole's mouth, with the hole's walls and floors
    double targetArea;  // the bottom
  };
  const std::vector<Case> cases = {
      {"blind hole", blind, 2400.0 + pi * 8.0 * 3.0, 2400.0},
      {"counterbored hole", counterbored, 2400.0 - 16.0 * pi + pi * 14.0 * 2.0, 2400.0 - 16.0 * pi},
  };
  for (const Case& expected : cases)
  {
    SCOPED_TRACE(expected.name);
    SolidTopology block(VyrBodyBuilder::DrilledBlock(60.0, 40.0, 5.0, {expected.hole}));
    ASSERT_EQ(block.loaded, S_OK);
    VyrQelTopSweepRegion3D region(block.Manager(), block.Volume());
    ASSERT_EQ(region.BuildSweepTopology(), S_OK);
    ASSERT_NE(region.GetSourceSide(), nullptr);
    ASSERT_NE(region.GetTargetSide(), nullptr);
    EXPECT_EQ(region.GetSourceSide()->Size(), 4);
    EXPECT_EQ(region.GetTargetSide()->Size(), 1);
    EXPECT_NEAR(Area(*region.GetSourceSide()), expected.sourceArea, 1e-3 * expected.sourceArea);
    EXPECT_NEAR(Area(*region.GetTargetSide()), expected.targetArea, 1e-3 * expected.targetArea);
  }
}

// A long tube whose walls are made of two or three faces stacked along its length: the walk over a
// wall from one end to the other meets one ring of edges between each pair of faces, so the tube
// does not branch and is swept from end to end.
TEST(SweepRegion, ATubeOfStackedWallFacesIsSweptFromEndToEnd)
{
  const double pi = std::numbers::pi;
  const std::vector<std::vector<std::array<double, 3>>> sections = {
      {{30, 0, 0}, {31, 0, 0}, {31, 0, 100}, {31, 0, 200}, {30, 0, 200}, {30, 0, 100}},
      {{30, 0, 0}, {31, 0, 0}, {31, 0, 60}, {31, 0, 130}, {31, 0, 200}, {30, 0, 200}, {30, 0, 130}, {30, 0, 60}},
  };
  const double endArea = pi * (31.0 * 31.0 - 30.0 * 30.0);
  for (const std::vector<std::array<double, 3>>& section : sections)
  {
    SCOPED_TRACE(section.size());
    SolidTopology tube(VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 2.0 * pi));
    ASSERT_EQ(tube.loaded, S_OK);
    VyrQelTopSweepRegion3D region(tube.Manager(), tube.Volume());
    ASSERT_EQ(region.BuildSweepTopology(), S_OK);
    EXPECT_EQ(region.GetNumSides(), 4);
    ASSERT_NE(region.GetSourceSide(), nullptr);
    ASSERT_NE(region.GetTargetSide(), nullptr);
    EXPECT_NEAR(Area(*region.GetSourceSide()), endArea, 1e-3 * endArea);
    EXPECT_NEAR(Area(*region.GetTargetSide()), endArea, 1e-3 * endArea);
  }
}

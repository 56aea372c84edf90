// The services that the sweep topology asks about a swept solid: the thickness between source and
// target, the area of a side with its holes filled, the guides from source to target, and the
// angles at a guide's end.
#include "ActiveEdges.h"
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrRawColl.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// The active faces whose box lies in the plane `axis` = value.
std::vector<VyrQelTopFace*> FacesAt(VyrQelTopManager& manager, int axis, double value)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    if (!face->IsActive() || FAILED(face->Get3DBoundingBox(box, 0.0)))
      continue;
    const double low = box.GetLow()[axis];
    const double high = box.GetHigh()[axis];
    if (std::fabs(low - value) < 1e-6 && std::fabs(high - value) < 1e-6)
      faces.push_back(face);
  }
  return faces;
}

// The active edges that run along z over the whole height.
std::vector<VyrQelTopEdge*> VerticalEdges(VyrQelTopManager& manager, double height)
{
  std::vector<VyrQelTopEdge*> edges;
  ForEachActiveEdgeWithEnds(manager, [&](VyrQelTopEdge* edge, const double* a, const double* b) {
    if (std::hypot(a[0] - b[0], a[1] - b[1]) < 1e-6 && std::fabs(std::fabs(a[2] - b[2]) - height) < 1e-6)
      edges.push_back(edge);
    return false;
  });
  return edges;
}

struct SweptBody
{
  SweptBody(VyrBody_var body, double height) : built(body, 5.0), source(&built.algorithms, 1), target(&built.algorithms, 1)
  {
    for (VyrQelTopFace* face : FacesAt(built.Manager(), 2, 0.0))
      source.AddFace(face);
    for (VyrQelTopFace* face : FacesAt(built.Manager(), 2, height))
      target.AddFace(face);
  }

  VyrTestBuiltTopology built;
  VyrQelTopSkin source;
  VyrQelTopSkin target;
};

struct Guides
{
  ~Guides()
  {
    for (VyrQelTopWire* guide : list)
      delete guide;
  }
  // The guides of the swept body, with the edges imposed as guides and those of other specifications.
  HRESULT ComputeFor(SweptBody& swept, VyrQelListOfTopologicalObject imposed = VyrQelListOfTopologicalObject(),
                     VyrQelListOfTopologicalObject other = VyrQelListOfTopologicalObject())
  {
    return VyrQelTopSweep3D::ComputeGuides(&swept.built.algorithms, swept.source, swept.target, imposed, other, list);
  }
  VyrQelList<VyrQelTopWire> list;
};

// A 40 x 30 x 10 block with a bore of diameter 8 through it.
VyrBody_var DrilledBlock()
{
  VyrBodyBuilder::Hole through;
  through.x = 20.0;
  through.y = 15.0;
  through.diameter = 8.0;
  return VyrBodyBuilder::DrilledBlock(40.0, 30.0, 10.0, {through});
}

VyrBody_var Hexagon(double radius, double height)
{
  std::vector<std::array<double, 3>> corners;
  for (int i = 0; i < 6; ++i)
    corners.push_back({radius * std::cos(i * std::numbers::pi / 3.0), radius * std::sin(i * std::numbers::pi / 3.0), 0.0});
  return VyrBodyBuilder::Prism(corners, height);
}
}  // namespace

TEST(SweepTopologyServices, ThicknessOfAPrismIsItsHeightBothWays)
{
  // The lateral faces of a prism are one band: area over perimeter and the distance between the
  // end loops are both the height.
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double height;
  };
  const std::vector<Case> cases = {
      {"box", VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0},
      {"triangle", VyrBodyBuilder::Prism({{0, 0, 0}, {20, 0, 0}, {0, 15, 0}}, 12.0), 12.0},
      {"hexagon", Hexagon(10.0, 25.0), 25.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SweptBody swept(c.body, c.height);
    ASSERT_TRUE(SUCCEEDED(swept.built.built));
    ASSERT_EQ(swept.source.GetNbFaces(), 1);
    ASSERT_EQ(swept.target.GetNbFaces(), 1);
    double min = 0.0;
    double max = 0.0;
    ASSERT_EQ(VyrQelTopSweep3D::ComputeThickness(&swept.built.algorithms, swept.source, swept.target, min, max), S_OK);
    EXPECT_NEAR(min, c.height, 1e-6 * c.height);
    EXPECT_NEAR(max, c.height, 1e-6 * c.height);
  }
}

TEST(SweepTopologyServices, NoBandBetweenSourceAndTargetLeavesTheSizesAtTheirExtremes)
{
  // Source and target side by side: the four other faces of the box bound one loop, no band. The
  // measure still succeeds, with min and max left where they started (min above max).
  SweptBody swept(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0);
  ASSERT_TRUE(SUCCEEDED(swept.built.built));
  VyrQelTopSkin side(&swept.built.algorithms, 1);
  for (VyrQelTopFace* face : FacesAt(swept.built.Manager(), 0, 0.0))
    side.AddFace(face);
  ASSERT_EQ(side.GetNbFaces(), 1);
  double min = 0.0;
  double max = 0.0;
  EXPECT_EQ(VyrQelTopSweep3D::ComputeThickness(&swept.built.algorithms, swept.source, side, min, max), S_OK);
  EXPECT_EQ(min, DBL_MAX);
  EXPECT_EQ(max, -DBL_MAX);

  VyrQelTopSkin empty(&swept.built.algorithms, 1);
  EXPECT_EQ(VyrQelTopSweep3D::ComputeThickness(&swept.built.algorithms, swept.source, empty, min, max), E_FAIL);
  EXPECT_EQ(VyrQelTopSweep3D::ComputeThickness(nullptr, swept.source, swept.target, min, max), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopSweep3D::ComputeThickness(&swept.built.algorithms, nullptr, 0, min, max), E_INVALIDARG);
}

TEST(SweepTopologyServices, AreaOfASideFillsItsHoles)
{
  SweptBody swept(DrilledBlock(), 10.0);
  ASSERT_TRUE(SUCCEEDED(swept.built.built));
  ASSERT_EQ(swept.target.GetNbFaces(), 1);
  const double holed = swept.target.GetArea();
  EXPECT_NEAR(holed, 1200.0 - 16.0 * std::numbers::pi, 0.5);
  double area = 0.0;
  ASSERT_EQ(VyrQelTopSweep3D::ComputeArea(&swept.built.algorithms, swept.target, area), S_OK);
  // The hole's polygon is a little smaller than its circle.
  EXPECT_NEAR(area, 1200.0, 0.5);
  EXPECT_GT(area, holed);

  SweptBody box(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0);
  ASSERT_EQ(VyrQelTopSweep3D::ComputeArea(&box.built.algorithms, box.source, area), S_OK);
  EXPECT_NEAR(area, 200.0, 1e-6);
  EXPECT_EQ(VyrQelTopSweep3D::ComputeArea(nullptr, box.source, area), E_INVALIDARG);
  EXPECT_EQ(area, 0.0);
}

TEST(SweepTopologyServices, AnExtrusionHasOneStraightGuidePerSourceVertex)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double height;
    int corners;
  };
  const std::vector<Case> cases = {
      {"box", VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0, 4},
      {"triangle", VyrBodyBuilder::Prism({{0, 0, 0}, {20, 0, 0}, {0, 15, 0}}, 12.0), 12.0, 3},
      {"hexagon", Hexagon(10.0, 25.0), 25.0, 6},
      // The bore's wall is split in two along the height, its circles in two: two more guides.
      {"drilled block", DrilledBlock(), 10.0, 6},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SweptBody swept(c.body, c.height);
    ASSERT_TRUE(SUCCEEDED(swept.built.built));
    Guides guides;
    ASSERT_EQ(guides.ComputeFor(swept), S_OK);
    ASSERT_EQ(guides.list.Size(), c.corners);
    const std::vector<VyrQelTopEdge*> vertical = VerticalEdges(swept.built.Manager(), c.height);
    for (VyrQelTopWire* guide : guides.list)
    {
      ASSERT_EQ(guide->GetNbEdge(), 1);
      EXPECT_NEAR(guide->GetLength(), c.height, 1e-6 * c.height);
      VyrQelTopEdge* edge = guide->GetEdge(0, nullptr);
      EXPECT_NE(std::find(vertical.begin(), vertical.end(), edge), vertical.end());
    }
  }
}

// The box's vertical edges cut halfway up: each guide reaches the cut and goes on straight up the
// other piece, so it is still the whole edge. An edge laid across a wall from one cut to the next
// turns a right angle away and is never taken.
TEST(SweepTopologyServices, AGuideGoesOnStraightThroughAVertexHalfwayUp)
{
  for (const bool across : {false, true})
  {
    SCOPED_TRACE(across ? "with an edge across a wall" : "cut only");
    SweptBody swept(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0);
    ASSERT_TRUE(SUCCEEDED(swept.built.built));
    // The edits reach the modifier through the manager's own topology.
    swept.built.base.topology.SetAlgorithms(&swept.built.algorithms);
    VyrQelTopManager& manager = swept.built.Manager();
    std::vector<VyrQelTopVertex*> halfway;
    for (VyrQelTopEdge* vertical : VerticalEdges(manager, 30.0))
    {
      VyrQelTopVertex* cut = nullptr;
      VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
      int kind = 0;
      ASSERT_LT(swept.built.modifier->CutEdgeOrBetter(vertical, 0.5, 0.0, cut, pieces[0], pieces[1], kind), 3);
      ASSERT_NE(cut, nullptr);
      halfway.push_back(cut);
    }
    ASSERT_EQ(halfway.size(), 4u);
    const auto at = [](const VyrQelTopVertex* vertex) {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      return std::array<double, 3>{xyz[0], xyz[1], xyz[2]};
    };
    VyrQelListOfTopologicalObject laid(1);
    if (across)
    {
      // The two cuts on the wall y = 0.
      std::vector<VyrQelTopVertex*> onWall;
      for (VyrQelTopVertex* vertex : halfway)
        if (std::fabs(at(vertex)[1]) < 1e-9)
          onWall.push_back(vertex);
      ASSERT_EQ(onWall.size(), 2u);
      VyrRawColl<double> straight;
      ASSERT_EQ(swept.built.modifier->CreateEdgesFromVertices(onWall[0], onWall[1], nullptr, straight, -1.0, laid,
                                                              nullptr),
                S_OK);
      ASSERT_EQ(laid.Size(), 1);
    }
    Guides guides;
    ASSERT_EQ(guides.ComputeFor(swept), S_OK);
    ASSERT_EQ(guides.list.Size(), 4);
    for (VyrQelTopWire* guide : guides.list)
    {
      ASSERT_EQ(guide->GetNbEdge(), 2);
      EXPECT_NEAR(guide->GetLength(), 30.0, 1e-6);
      for (int k = 0; k < 2; ++k)
      {
        VyrQelTopEdge* edge = guide->GetEdge(k, nullptr);
        EXPECT_FALSE(laid.Contains(edge));
        VyrQelTopVertex* ends[2] = {nullptr, nullptr};
        edge->GetCurrentVertices(ends[0], ends[1]);
        ASSERT_TRUE(ends[0] && ends[1]);
        EXPECT_NEAR(std::hypot(at(ends[0])[0] - at(ends[1])[0], at(ends[0])[1] - at(ends[1])[1]), 0.0, 1e-9);
        EXPECT_NEAR(std::fabs(at(ends[0])[2] - at(ends[1])[2]), 15.0, 1e-6);
      }
    }
    ExpectTopologySound(manager);
  }
}

TEST(SweepTopologyServices, ImposedGuidesArriveAndExcludedEdgesAreNotGuides)
{
  SweptBody swept(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0);
  ASSERT_TRUE(SUCCEEDED(swept.built.built));
  const std::vector<VyrQelTopEdge*> vertical = VerticalEdges(swept.built.Manager(), 30.0);
  ASSERT_EQ(vertical.size(), 4u);

  // An imposed edge that ends on the target passes there as it does at the source.
  {
    VyrQelListOfTopologicalObject imposed;
    imposed.Append(vertical[0]);
    Guides guides;
    ASSERT_EQ(guides.ComputeFor(swept, imposed), S_OK);
    EXPECT_EQ(guides.list.Size(), 4);
    bool kept = false;
    for (VyrQelTopWire* guide : guides.list)
      kept = kept || guide->IsIn(vertical[0]) >= 0;
    EXPECT_TRUE(kept);
  }
  // An edge of another sweep specification is never a guide.
  {
    VyrQelListOfTopologicalObject other;
    other.Append(vertical[1]);
    Guides guides;
    ASSERT_EQ(guides.ComputeFor(swept, VyrQelListOfTopologicalObject(), other), S_OK);
    EXPECT_EQ(guides.list.Size(), 3);
    for (VyrQelTopWire* guide : guides.list)
      EXPECT_LT(guide->IsIn(vertical[1]), 0);
  }
  VyrQelListOfTopologicalObject none;
  Guides guides;
  EXPECT_EQ(VyrQelTopSweep3D::ComputeGuides(nullptr, swept.source, swept.target, none, none, guides.list),
            E_INVALIDARG);
}

TEST(SweepTopologyServices, AGuideLeavesTheBoxCornerSquarely)
{
  SweptBody swept(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0);
  ASSERT_TRUE(SUCCEEDED(swept.built.built));
  VyrQelTopEdge* guide = VerticalEdges(swept.built.Manager(), 30.0).front();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  guide->GetCurrentVertices(start, end);
  VyrQelTopVertex* bottom = start;
  double xyz[3];
  start->GetCurrentCoor(xyz);
  if (xyz[2] > 1.0)
    bottom = end;
  // The two bottom edges at the corner.
  std::vector<VyrQelTopEdge*> flat;
  VyrQelListOfTopologicalObject connected;
  bottom->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
  for (VyrQelTopologicalObject* object : connected)
    if (object != guide && std::find(flat.begin(), flat.end(), object) == flat.end())
      flat.push_back(static_cast<VyrQelTopEdge*>(object));
  ASSERT_EQ(flat.size(), 2u);
  double c1 = 0.0;
  double c2 = 0.0;
  ASSERT_EQ(VyrQelTopSweep3D::ComputeValidityExtremityCriteria(guide, bottom, flat[0], flat[1], c1, c2), S_OK);
  EXPECT_NEAR(c1, 0.0, 1e-9);
  EXPECT_NEAR(c2, 0.0, 1e-9);
  // Along a boundary edge itself the guide would run flat: |cos| = 1.
  ASSERT_EQ(VyrQelTopSweep3D::ComputeValidityExtremityCriteria(flat[0], bottom, flat[0], guide, c1, c2), S_OK);
  EXPECT_NEAR(c1, 1.0, 1e-9);
  EXPECT_NEAR(c2, 0.0, 1e-9);
  EXPECT_EQ(VyrQelTopSweep3D::ComputeValidityExtremityCriteria(nullptr, bottom, flat[0], flat[1], c1, c2),
            E_INVALIDARG);
  EXPECT_EQ(c1, 1.0);
}

TEST(SweepTopologyServices, OfTwoGuidesSideBySideOnASmoothWallTheSimplificationKeepsOne)
{
  // A cylinder's wall is split along two seams, each a guide. Closer than the simplification size
  // and on a smooth wall (material angles of π), one of them goes; a box's guides stand on sharp
  // edges (π/2 each) and all stay, however large the size.
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double simplification;  // 0: none requested
    int guides;
  };
  const std::vector<Case> cases = {
      {"cylinder, no simplification", VyrBodyBuilder::Cylinder(5.0, 30.0), 0.0, 2},
      {"cylinder, seams farther than the size", VyrBodyBuilder::Cylinder(5.0, 30.0), 5.0, 2},
      {"cylinder, seams closer than the size", VyrBodyBuilder::Cylinder(5.0, 30.0), 20.0, 1},
      {"box, sharp guides", VyrBodyBuilder::Box(10.0, 20.0, 30.0), 100.0, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SweptBody swept(c.body, 30.0);
    ASSERT_TRUE(SUCCEEDED(swept.built.built));
    if (c.simplification > 0.0)
      swept.built.Manager().GetMeshSpecs()->SetDebugSimplificationSize(c.simplification);
    Guides guides;
    ASSERT_EQ(guides.ComputeFor(swept), S_OK);
    EXPECT_EQ(guides.list.Size(), c.guides);
    for (VyrQelTopWire* guide : guides.list)
      EXPECT_NEAR(guide->GetLength(), 30.0, 1e-6 * 30.0);
  }
}

TEST(SweepTopologyServices, OfTwoGuidesSideBySideTheImposedOneStays)
{
  // Whichever seam of the cylinder the user imposes is the one the simplification keeps.
  for (int seam = 0; seam < 2; ++seam)
  {
    SCOPED_TRACE(seam);
    SweptBody swept(VyrBodyBuilder::Cylinder(5.0, 30.0), 30.0);
    ASSERT_TRUE(SUCCEEDED(swept.built.built));
    swept.built.Manager().GetMeshSpecs()->SetDebugSimplificationSize(20.0);
    const std::vector<VyrQelTopEdge*> seams = VerticalEdges(swept.built.Manager(), 30.0);
    ASSERT_EQ(seams.size(), 2u);
    VyrQelListOfTopologicalObject imposed;
    imposed.Append(seams[seam]);
    Guides guides;
    ASSERT_EQ(guides.ComputeFor(swept, imposed), S_OK);
    ASSERT_EQ(guides.list.Size(), 1);
    EXPECT_GE(guides.list[0]->IsIn(seams[seam]), 0);
  }
}

TEST(SweepTopologyServices, OnlyASetBoundedByTwoWiresGivesAThickness)
{
  // The top of a block bored once is bounded by two wires and gives values; bored twice it is
  // bounded by three and gives none, which is no failure.
  for (const int bores : {1, 2})
  {
    SCOPED_TRACE(bores);
    std::vector<VyrBodyBuilder::Hole> holes;
    for (int i = 0; i < bores; ++i)
    {
      VyrBodyBuilder::Hole hole;
      hole.x = 10.0 + 20.0 * i;
      hole.y = 15.0;
      hole.diameter = 6.0;
      holes.push_back(hole);
    }
    SweptBody swept(VyrBodyBuilder::DrilledBlock(40.0, 30.0, 10.0, holes), 10.0);
    ASSERT_TRUE(SUCCEEDED(swept.built.built));
    std::vector<VyrQelTopFace*> top = FacesAt(swept.built.Manager(), 2, 10.0);
    ASSERT_FALSE(top.empty());
    double min = 0.0;
    double max = 0.0;
    const HRESULT result = VyrQelTopSweep3D::ComputeThickness(&swept.built.algorithms, top.data(),
                                                              static_cast<int>(top.size()), min, max);
    if (bores == 1)
    {
      EXPECT_EQ(result, S_OK);
      EXPECT_GT(min, 0.0);
      EXPECT_LE(min, max);
    }
    else
    {
      EXPECT_EQ(result, S_OK);
      EXPECT_EQ(min, DBL_MAX);
      EXPECT_EQ(max, -DBL_MAX);
    }
  }
}

// Operator 023 finds the holes of a loaded topology per connected set of faces and gives every hole
// that is not a set's outer boundary a face of its own; the internal-crack services tell slits from
// holes.
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologyStream.h"
#include "VyrMarshal.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestMeshPart.h"
#include "VyrTestNoParameters.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
template <class Operator>
VyrHandle<Operator> Bound(VyrTestTopologyOf& topology)
{
  VyrHandle<Operator> oper;
  oper.Attach(new Operator());
  oper->SetTopology(&topology.topology);
  return oper;
}

// Loads the body and reads the topology's sizes, as the load pipeline does before operator 023.
::testing::AssertionResult Loaded(VyrTestTopologyOf& topology)
{
  if (topology.initialized != S_OK)
    return ::testing::AssertionFailure() << "no manager";
  if (Bound<VyrQelTopOperatorLoad>(topology)->Execute() != S_OK)
    return ::testing::AssertionFailure() << "load failed";
  VyrQelTopGlobalSpecifications* specifications = topology.manager->GetMeshSpecs();
  if (!specifications)
    return ::testing::AssertionFailure() << "no global specifications";
  specifications->LoadParameters();
  return ::testing::AssertionSuccess();
}

std::vector<VyrQelTopFace*> HoleFaces(const VyrQelTopManager& manager)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) || face->HasStatus(VyrQelTopFaceStatus::CreatedInHole))
      faces.push_back(face);
  return faces;
}

// The bytes of the store's last record.
std::vector<unsigned char> LastRecord(const VyrQelTopOperatorManager& store)
{
  VyrQelTopOperStream* last = store.GetFirstRecord();
  while (last && last->GetNext())
    last = last->GetNext();
  if (!last)
    return {};
  return {last->GetBytes(), last->GetBytes() + last->GetLength()};
}
}  // namespace

TEST(HoleContours, EveryLoopButEachSheetsOuterBoundaryGetsAHoleFace)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    int trueHoles;      // loops of free edges that bound no switched-off face
    int holeFaces;      // loops left once each open sheet's longest loop is its outer boundary
    int outerContours;  // one per open sheet
  };
  const Case cases[] = {
      {"plate", VyrTestBodies::Plate, 1, 0, 1},
      {"plate with hole", VyrTestBodies::PlateWithHole, 2, 1, 1},
      {"tube", VyrTestBodies::Tube, 2, 1, 1},
      {"L-bracket", VyrTestBodies::LBracket, 1, 0, 1},
      // The shared edge does not join the three sheets: each is open with one loop.
      {"T-junction", VyrTestBodies::TJunction, 3, 0, 3},
      {"box", VyrTestBodies::Box, 0, 0, 0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestTopologyOf topology(test.build());
    ASSERT_TRUE(Loaded(topology));
    const int faces = topology.manager->GetNumberOfFace();
    VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
    holes->ResetOperator();
    ASSERT_EQ(holes->Execute(), S_OK);
    ExpectTopologySound(*topology.manager);

    EXPECT_EQ(topology.manager->GetNumberOfHoles(), test.trueHoles);
    EXPECT_EQ(holes->GetNumberOfHoles(), test.holeFaces);
    EXPECT_EQ(topology.manager->GetNumberOfFace(), faces + test.holeFaces);
    const VyrQelListOfTopologicalObject* outer = topology.manager->GetExternalContours();
    EXPECT_EQ(outer ? outer->Size() : 0, test.outerContours);
    // The count is what tells an open sheet from a closed surface.
    EXPECT_EQ(topology.manager->GetNumberOfExternalContours(), test.outerContours);
    EXPECT_EQ(topology.manager->IsClosedSurfaceTopology(), test.outerContours == 0 ? 1 : 0);

    for (VyrQelTopFace* face : HoleFaces(*topology.manager))
    {
      // An open hole: an inactive face without tessellation, bounded by one contour of its own.
      EXPECT_TRUE(face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole));
      EXPECT_FALSE(face->IsActive());
      EXPECT_EQ(face->GetTessFace(), nullptr);
      VyrQelTopFaceContour* contour = face->GetFirstContour();
      ASSERT_NE(contour, nullptr);
      EXPECT_EQ(contour->GetNext(), nullptr);
      EXPECT_EQ(contour->GetFace(), face);
      EXPECT_EQ(contour->Check(), 0);
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(i);
        EXPECT_TRUE(edge->HasStatus(VyrQelTopEdgeStatus::InHole));
        EXPECT_EQ(edge->GetNumberOfEdgeUse(), 2);  // the sheet's use and the hole face's
      }
      // The hole of radius 10 in the plate, or the tube's other end of radius 10.
      EXPECT_NEAR(contour->GetLengthOnTess(), 20.0 * 3.14159265358979323846, 0.5);
    }
  }
}

TEST(HoleContours, ARunOnAFreshLoadMakesTheSameObjectsAndRecord)
{
  std::vector<unsigned> tags[2];
  std::vector<unsigned char> records[2];
  for (int run = 0; run < 2; ++run)
  {
    VyrTestTopologyOf topology(VyrTestBodies::PlateWithHole());
    ASSERT_TRUE(Loaded(topology));
    VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
    holes->ResetOperator();
    ASSERT_EQ(holes->Execute(), S_OK);
    for (VyrQelTopFace* face : HoleFaces(*topology.manager))
    {
      tags[run].push_back(face->GetTag());
      tags[run].push_back(face->GetFirstContour()->GetTag());
    }
    VyrQelTopOperatorManager* store = topology.manager->GetOperatorManager();
    ASSERT_EQ(store->GetRecordCount(), 2u);
    records[run] = LastRecord(*store);
  }
  ASSERT_EQ(tags[0].size(), 2u);
  EXPECT_EQ(tags[0], tags[1]);
  EXPECT_EQ(records[0], records[1]);
  // The record holds the operator number and the record version only (each item 4 bytes after its
  // length): a replay detects again.
  const std::vector<unsigned char> expected = {4, 0, 0, 0, 23, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(records[0], expected);
}

TEST(HoleContours, ARoundHoleIsNoCrack)
{
  VyrTestTopologyOf topology(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(Loaded(topology));
  EXPECT_TRUE(VyrQelTopInternalCracks::IsApplicable(topology.manager.get()));
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
  ASSERT_EQ(faces.size(), 1u);
  VyrQelTopFaceContour* hole = faces[0]->GetFirstContour();
  EXPECT_FALSE(VyrQelTopInternalCracks::IsContourInternalCrack(hole));
  EXPECT_FALSE(faces[0]->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport));
  // A shape factor of one: far from a slit, and not a micro hole either.
  VyrQelListOfTopologicalObject edges;
  for (int i = 0; i < hole->GetNumberOfComponents(); ++i)
    edges.Append(hole->GetEdgeAt(i));
  VyrQelTopWire* wire = VyrQelTopWire::CreateWire(edges);
  ASSERT_NE(wire, nullptr);
  EXPECT_FALSE(VyrQelTopInternalCracks::IsInternalCrack(wire));
  delete wire;
  EXPECT_EQ(VyrQelTopInternalCracks::SewInternalCrack(nullptr, faces[0]), E_FAIL);
}

TEST(HoleContours, CrackDetectionAppliesOnlyWhereSheetsCanHaveSlits)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    int dimension;
    bool applicable;
  };
  const Case cases[] = {
      {"plate: one face, one contour", VyrTestBodies::Plate, 2, false},
      {"plate with hole: one face, two contours", VyrTestBodies::PlateWithHole, 2, true},
      {"L-bracket: several faces", VyrTestBodies::LBracket, 2, true},
      {"box: a solid", VyrTestBodies::Box, 3, false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestTopologyOf topology(test.build());
    ASSERT_TRUE(Loaded(topology));
    topology.manager->SetSupportDimension(test.dimension);
    EXPECT_EQ(VyrQelTopInternalCracks::IsApplicable(topology.manager.get()), test.applicable);
  }
  EXPECT_FALSE(VyrQelTopInternalCracks::IsApplicable(nullptr));
}

TEST(InternalCracks, AMicroHoleCountsAsACrackUnlessHolesAreSuppressed)
{
  VyrTestTopologyOf topology(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 0.05));
  ASSERT_TRUE(Loaded(topology));
  VyrQelTopGlobalSpecifications* specifications = topology.manager->GetMeshSpecs();
  const double size = specifications->GetMaxSize();
  ASSERT_GT(size * size * 0.01, 3.14159265358979323846 * 0.0025);  // the hole is below a hundredth of T²
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
  ASSERT_EQ(faces.size(), 1u);
  VyrQelTopFaceContour* hole = faces[0]->GetFirstContour();
  // Round: never a crack as a hole contour, whatever its size.
  EXPECT_FALSE(VyrQelTopInternalCracks::IsContourInternalCrack(hole));
  // Too few edges to measure a gap across.
  EXPECT_EQ(VyrQelTopInternalCracks::ComputeMinimalGap(hole), std::numeric_limits<double>::max());

  VyrQelListOfTopologicalObject edges;
  for (int i = 0; i < hole->GetNumberOfComponents(); ++i)
    edges.Append(hole->GetEdgeAt(i));
  VyrQelTopWire* wire = VyrQelTopWire::CreateWire(edges);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(VyrQelTopInternalCracks::IsInternalCrack(wire));
  specifications->SetSuppressHoles(1);
  EXPECT_FALSE(VyrQelTopInternalCracks::IsInternalCrack(wire));
  delete wire;
}

TEST(InternalCracks, ALensOfTwoEqualLipsDropsOneLipFirstAndIsClosedAfter)
{
  VyrTestTopologyOf topology(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(Loaded(topology));
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
  ASSERT_EQ(faces.size(), 1u);
  // The hole's circle is two half circles between the same two vertices.
  VyrQelTopFaceContour* hole = faces[0]->GetFirstContour();
  ASSERT_EQ(hole->GetNumberOfComponents(), 2);
  VyrQelTopEdge* first = hole->GetEdgeAt(0);
  VyrQelTopEdge* second = hole->GetEdgeAt(1);
  VyrQelTopVertex* tip = nullptr;
  VyrQelTopVertex* other = nullptr;
  first->GetCurrentVertices(tip, other);

  VyrQelTopPositionOnEdge cut;
  VyrQelTopVertex* far1 = nullptr;
  VyrQelTopVertex* far2 = nullptr;
  const double tolerance = 0.1;
  // At the first step the longer lip of the lens is to be inactivated: 6 for the first, 7 for the second.
  const short drop =
      VyrQelTopInternalCracks::ComputeSewStep(faces[0], tip, tip, first, second, tolerance, cut, far2, far1, 0);
  ASSERT_TRUE(drop == 6 || drop == 7);
  VyrQelTopEdge* dropped = drop == 6 ? first : second;
  VyrQelTopEdge* kept = drop == 6 ? second : first;
  EXPECT_GE(dropped->GetLengthOnTess(), kept->GetLengthOnTess());
  EXPECT_EQ(far1, other);
  EXPECT_EQ(far2, other);
  EXPECT_EQ(VyrQelTopInternalCracks::ComputeSewStep(faces[0], tip, tip, first, second, tolerance, cut, far2, far1, 1),
            3);
  // A vertex at neither end of the lips.
  VyrQelTopVertex* away = nullptr;
  for (VyrQelTopVertex* vertex = topology.manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if (vertex != tip && vertex != other)
      away = vertex;
  EXPECT_EQ(VyrQelTopInternalCracks::ComputeSewStep(faces[0], away, away, first, second, tolerance, cut, far2, far1, 0),
            -1);
  EXPECT_EQ(far1, nullptr);
  EXPECT_EQ(cut.GetEdge(), nullptr);
}

TEST(InternalCracks, ASlitBetweenTwoFacesIsACrackToSewAndNoTrueHole)
{
  // A slit 20 long and at most 0.05 wide between the two faces of a 100 × 40 sheet.
  VyrTestTopologyOf topology(VyrBodyBuilder::SlitSheet(100.0, 40.0, 20.0, 0.05));
  ASSERT_TRUE(Loaded(topology));
  ASSERT_EQ(topology.manager->GetNumberOfFace(), 2);
  EXPECT_TRUE(VyrQelTopInternalCracks::IsApplicable(topology.manager.get()));
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  ExpectTopologySound(*topology.manager);

  // Only the sheet's outer boundary counts as a true hole; the slit gets a hole face flagged to sew.
  EXPECT_EQ(topology.manager->GetNumberOfHoles(), 1);
  std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_TRUE(faces[0]->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport));
  EXPECT_FALSE(faces[0]->IsActive());  // the sewing of every crack is not asked for
  VyrQelTopFaceContour* slit = faces[0]->GetFirstContour();
  EXPECT_NEAR(slit->GetLengthOnTess(), 40.0, 0.01);
  EXPECT_NEAR(slit->ComputeFilledArea(), 0.5, 0.01);
  EXPECT_TRUE(VyrQelTopInternalCracks::TouchesSeveralFaces(slit));
  EXPECT_TRUE(VyrQelTopInternalCracks::IsContourInternalCrack(slit));
  // The sheet's outer boundary is no slit.
  const VyrQelListOfTopologicalObject* outer = topology.manager->GetExternalContours();
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->Size(), 1);
  EXPECT_FALSE(VyrQelTopInternalCracks::IsContourInternalCrack(static_cast<VyrQelTopFaceContour*>(outer->GetAt(0))));
}

// The same slit inside a single face: its edges and its vertices border that face alone, so as a
// hole contour it is no crack, while as a closed wire its shape alone makes it one.
TEST(InternalCracks, ASlitInsideASingleFaceIsNoCrackOfItsContour)
{
  VyrTestTopologyOf topology(VyrBodyBuilder::RectangleWithPolygonHole(
      100.0, 40.0, {{40.0, 20.0}, {50.0, 19.975}, {60.0, 20.0}, {50.0, 20.025}}));
  ASSERT_TRUE(Loaded(topology));
  ASSERT_EQ(topology.manager->GetNumberOfFace(), 1);
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
  ASSERT_EQ(faces.size(), 1u);
  VyrQelTopFaceContour* slit = faces[0]->GetFirstContour();
  ASSERT_EQ(slit->GetNumberOfComponents(), 4);
  ASSERT_NEAR(slit->ComputeFilledArea(), 0.5, 0.01);
  EXPECT_FALSE(VyrQelTopInternalCracks::TouchesSeveralFaces(slit));
  EXPECT_FALSE(VyrQelTopInternalCracks::IsContourInternalCrack(slit));

  VyrQelListOfTopologicalObject edges;
  for (int i = 0; i < slit->GetNumberOfComponents(); ++i)
    edges.Append(slit->GetEdgeAt(i));
  VyrQelTopWire* wire = VyrQelTopWire::CreateWire(edges);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(VyrQelTopInternalCracks::IsInternalCrack(wire));
  delete wire;
}

// A thin hole between two faces, with a shape factor between 0.018 and 0.18, is a crack only when
// its perimeter is that of a slit, between 1.5 and 2.5 times its length. The hole is the
// quadrilateral A, B, C, B' between a face above (through A, B, C) and a face below (through A, B',
// C), at a topology size of 10: a flat one 40 long is a slit; a chevron whose arms rise 20 over
// 10 has a perimeter near 84 against a length of at most 28, and is none.
TEST(InternalCracks, AThinHoleBetweenFacesIsACrackOnlyWithASlitsPerimeter)
{
  using Point = std::array<double, 3>;
  const struct
  {
    const char* name;
    Point a, b, c, below;
    bool crack;
  } cases[] = {
      {"flat", {30, 20, 0}, {50, 22, 0}, {70, 20, 0}, {50, 21, 0}, true},
      {"chevron", {40, 20, 0}, {50, 40, 0}, {60, 20, 0}, {50, 37, 0}, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<Point> above = {{0, 20, 0}, c.a, c.b, c.c, {100, 20, 0}, {100, 60, 0}, {0, 60, 0}};
    const std::vector<Point> under = {{0, 0, 0}, {100, 0, 0}, {100, 20, 0}, c.c, c.below, c.a, {0, 20, 0}};
    VyrTestTopologyOf topology(VyrBodyBuilder::PolygonSheets({above, under}));
    ASSERT_TRUE(Loaded(topology));
    ASSERT_EQ(topology.manager->GetNumberOfFace(), 2);
    topology.manager->GetMeshSpecs()->SetDebugTopologySize(10.0);
    VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
    holes->ResetOperator();
    ASSERT_EQ(holes->Execute(), S_OK);
    std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
    ASSERT_EQ(faces.size(), 1u);
    VyrQelTopFaceContour* hole = faces[0]->GetFirstContour();
    ASSERT_EQ(hole->GetNumberOfComponents(), 4);
    const double perimeter = hole->GetLengthOnTess();
    const double factor = 4.0 * 3.14159265358979323846 * hole->ComputeFilledArea() / (perimeter * perimeter);
    EXPECT_GT(factor, 0.018);
    EXPECT_LT(factor, 0.18);
    EXPECT_TRUE(VyrQelTopInternalCracks::TouchesSeveralFaces(hole));
    EXPECT_EQ(VyrQelTopInternalCracks::IsContourInternalCrack(hole), c.crack);
    EXPECT_EQ(faces[0]->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport) != 0, c.crack);
  }
}

// Where neither far end of the lips projects inside the other lip, the step closes the far ends when
// they lie near each other for the lips' lengths, and collapses the shorter lip when they lie far
// apart. The hole is the kite T (30, 20), P2, Q (45, 20), P1 with lips 10 long from T at 5 degrees
// either side of the x axis: a sharp tip at T, an open corner at P2.
TEST(InternalCracks, LipsThatProjectOnNoneOfEachOtherMergeTheirEndsOrLoseTheShorterLip)
{
  const double half = 5.0 * 3.14159265358979323846 / 180.0;
  const std::array<double, 2> p1 = {30.0 + 10.0 * std::cos(half), 20.0 + 10.0 * std::sin(half)};
  const std::array<double, 2> p2 = {30.0 + 10.0 * std::cos(half), 20.0 - 10.0 * std::sin(half)};
  VyrTestTopologyOf topology(
      VyrBodyBuilder::RectangleWithPolygonHole(100.0, 40.0, {{30.0, 20.0}, p2, {45.0, 20.0}, p1}));
  ASSERT_TRUE(Loaded(topology));
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
  ASSERT_EQ(faces.size(), 1u);
  VyrQelTopFaceContour* kite = faces[0]->GetFirstContour();
  ASSERT_EQ(kite->GetNumberOfComponents(), 4);
  const auto near = [](VyrQelTopVertex* vertex, std::array<double, 2> at) {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    return std::hypot(xyz[0] - at[0], xyz[1] - at[1]) < 1e-6;
  };
  // The edge of the kite between the vertices at a and b, and the vertex at a.
  const auto side = [&](std::array<double, 2> a, std::array<double, 2> b,
                        VyrQelTopVertex*& atA) -> VyrQelTopEdge* {
    for (int i = 0; i < kite->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = kite->GetEdgeAt(i);
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      for (int k = 0; k < 2; ++k)
        if (near(ends[k], a) && near(ends[1 - k], b))
        {
          atA = ends[k];
          return edge;
        }
    }
    return nullptr;
  };
  VyrQelTopVertex* tip = nullptr;
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopEdge* upper = side({30.0, 20.0}, p1, tip);
  VyrQelTopEdge* lower = side({30.0, 20.0}, p2, tip);
  VyrQelTopEdge* back = side(p2, {30.0, 20.0}, corner);
  VyrQelTopEdge* shortSide = side(p2, {45.0, 20.0}, corner);
  ASSERT_TRUE(upper && lower && back && shortSide);

  const struct
  {
    const char* name;
    VyrQelTopVertex* vertex;
    VyrQelTopEdge* edge1;
    VyrQelTopEdge* edge2;
    short code;
  } cases[] = {
      // The far ends lie 1.74 apart, within the lips' 10 x 10: they are merged.
      {"sharp tip", tip, upper, lower, 0},
      // The far ends lie 15 apart, beyond 10 x 5.1: the shorter lip goes.
      {"open corner, shorter second", corner, back, shortSide, 5},
      {"open corner, shorter first", corner, shortSide, back, 4},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopPositionOnEdge cut;
    VyrQelTopVertex* far1 = nullptr;
    VyrQelTopVertex* far2 = nullptr;
    EXPECT_EQ(VyrQelTopInternalCracks::ComputeSewStep(faces[0], c.vertex, c.vertex, c.edge1, c.edge2, 0.5,
                                                      cut, far2, far1, 1),
              c.code);
    EXPECT_EQ(cut.GetEdge(), nullptr);
    EXPECT_NE(far1, nullptr);
    EXPECT_NE(far2, nullptr);
    EXPECT_NE(far1, far2);
  }
  // A second lip that does not leave the tip: no step, and no far end of it.
  VyrQelTopPositionOnEdge cut;
  VyrQelTopVertex* far1 = nullptr;
  VyrQelTopVertex* far2 = nullptr;
  EXPECT_EQ(
      VyrQelTopInternalCracks::ComputeSewStep(faces[0], tip, tip, upper, shortSide, 0.5, cut, far2, far1, 1),
      -1);
  EXPECT_EQ(far2, nullptr);
}

TEST(HoleContours, AReplayOfAnOldStreamRunsTheFirstDetection)
{
  // A stream older than record versions replays operator 023 at version 0: one scan of the free
  // edges, and each sheet's longest loop dropped instead of kept as an external contour.
  VyrTestTopologyOf topology(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(Loaded(topology));
  VyrQelTopOperatorManager* store = topology.manager->GetOperatorManager();
  VyrHandle<VyrEQelTopologyStream> replay;
  replay.Attach(new VyrEQelTopologyStream());
  store->SetReplayTable(replay.Get());
  const std::uint32_t nothing = 0;
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(&nothing, static_cast<std::int64_t>(sizeof nothing)), S_OK);
  VyrHandle<VyrQelTopOperCreateHoleContours> holes;
  holes.Attach(new VyrQelTopOperCreateHoleContours());
  ASSERT_EQ(holes->InitFromStream(&topology.topology, &archive), S_OK);
  EXPECT_EQ(holes->GetRecordVersion(), 0);
  EXPECT_EQ(holes->Execute(), S_OK);
  store->SetReplayTable(nullptr);
  ExpectTopologySound(*topology.manager);

  EXPECT_EQ(topology.manager->GetNumberOfHoles(), 2);
  EXPECT_EQ(holes->GetNumberOfHoles(), 1);
  EXPECT_EQ(topology.manager->GetExternalContours(), nullptr);
  EXPECT_EQ(topology.manager->GetNumberOfExternalContours(), -1);  // an old stream counts none
  std::vector<VyrQelTopFace*> faces = HoleFaces(*topology.manager);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(faces[0]->GetFirstContour()->GetLengthOnTess(), 20.0 * 3.14159265358979323846, 0.5);
}

// At record version 2 the outer boundary of an open sheet becomes an external contour even when its
// walk was marked invalid. Here the walk around a plate cannot close, one of its four sides having
// lost External: the contour is invalid and the only candidate. Released, it would leave the open
// plate without an external contour, which every reader of the list takes for a closed surface;
// kept, the plate stays open.
TEST(HoleContours, AnOpenSheetKeepsItsOuterBoundaryWhenItsWalkIsInvalid)
{
  VyrTestTopologyOf topology(VyrTestBodies::Plate());
  ASSERT_TRUE(Loaded(topology));
  VyrQelTopEdge* cut = nullptr;
  for (VyrQelTopEdge* edge = topology.manager->GetFirstEdge(); edge && !cut; edge = edge->GetNext())
    if (edge->IsActive() && edge->HasStatus(VyrQelTopStatus::External))
      cut = edge;
  ASSERT_NE(cut, nullptr);
  cut->SetNotFlag(VyrQelTopStatus::External);
  const int faces = topology.manager->GetNumberOfFace();
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  ASSERT_EQ(holes->Execute(), S_OK);
  const VyrQelListOfTopologicalObject* outer = topology.manager->GetExternalContours();
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->Size(), 1);
  auto* contour = static_cast<VyrQelTopFaceContour*>(outer->GetFastAt(0));
  ASSERT_NE(contour, nullptr);
  EXPECT_TRUE(contour->HasStatus(0x800));  // invalid: the walk did not close
  EXPECT_EQ(holes->GetNumberOfHoles(), 0);
  EXPECT_EQ(topology.manager->GetNumberOfHoles(), 0);
  EXPECT_EQ(topology.manager->GetNumberOfFace(), faces);
  EXPECT_TRUE(HoleFaces(*topology.manager).empty());
}

namespace
{
// A host that asks for every crack to be sewn.
class VyrTestSewCracks : public VyrTestNoParameters
{
public:
  using VyrTestNoParameters::GetParameter;
  HRESULT GetParameter(const char* name, unsigned char& value) override
  {
    value = 0;
    if (std::string_view(name) != "SewAllButtonHoles")
      return E_FAIL;
    value = 1;
    return S_OK;
  }
};

// The slit sheet loaded as a request loads it when the host asks for every crack to be sewn: the
// slit's hole face stays active with a domain of its own. Its straight lip is one edge from
// (50, 10) to (50, 30); its bulging lip two edges of about 10 that meet at (50.05, 20). Another
// sheet may be given whose crack lies in the same band, x from 50 to 50.05 and y from 10 to 30.
struct SewableSlit
{
  explicit SewableSlit(VyrBody_var body = VyrBodyBuilder::SlitSheet(100.0, 40.0, 20.0, 0.05))
      : base(std::move(body), 0.05, 5.0, false, part.part)
  {
    if (FAILED(base.initialized))
      return;
    sewAll.Attach(new VyrTestSewCracks());
    base.topology.parameters = sewAll.Get();
    base.topology.SetAlgorithms(&algorithms);
    VyrQelTopGlobalSpecifications* specifications = Manager().GetMeshSpecs();
    if (!specifications)
      return;
    specifications->LoadParameters();
    base.topology.parameters = nullptr;
    specifications->SetMeshSizes(5.0, 0.5, 7.5);
    if (FAILED(algorithms.Initialize(&base.topology)))
      return;
    modifier = algorithms.GetModifier();
    if (!specifications->IsSewAllButtonHoles() || !modifier || FAILED(modifier->InitOperators()) ||
        FAILED(modifier->LoadTopology()) || FAILED(modifier->CreateDomainsFromFaces()))
      return;
    const std::vector<VyrQelTopFace*> holes = HoleFaces(Manager());
    hole = holes.size() == 1 ? holes[0] : nullptr;
    ready = hole != nullptr;
  }

  VyrQelTopManager& Manager() { return *base.manager; }

  // The current edges (active, external) on the line of the slit, x within its width, y between
  // its tips (both included).
  std::vector<VyrQelTopEdge*> SlitEdges()
  {
    std::vector<VyrQelTopEdge*> edges;
    for (VyrQelTopEdge* edge = Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      if (!edge->IsActive() || !edge->IsExternal() || !ends[0] || !ends[1])
        continue;
      bool along = true;
      for (VyrQelTopVertex* end : ends)
      {
        double xyz[3];
        end->GetCurrentCoor(xyz);
        along = along && xyz[0] > 50.0 - 1e-9 && xyz[0] < 50.05 + 1e-9 && xyz[1] > 10.0 - 1e-9 &&
                xyz[1] < 30.0 + 1e-9;
      }
      if (along)
        edges.push_back(edge);
    }
    return edges;
  }

  // The lowest and highest y of an edge's two ends.
  static void Span(const VyrQelTopEdge* edge, double& low, double& high)
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    double a[3];
    double b[3];
    ends[0]->GetCurrentCoor(a);
    ends[1]->GetCurrentCoor(b);
    low = std::min(a[1], b[1]);
    high = std::max(a[1], b[1]);
  }

  // The current edges with that many uses, and their length.
  int EdgesOfUses(int uses, double& length)
  {
    int count = 0;
    length = 0.0;
    for (VyrQelTopEdge* edge = Manager().GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive() && edge->IsExternal() && edge->GetNumberOfEdgeUse() == uses)
      {
        ++count;
        length += edge->GetLengthOnTess();
      }
    return count;
  }

  VyrTestMeshPart part{"slit"};
  VyrTestTopologyOf base;
  VyrHandle<VyrTestSewCracks> sewAll;
  VyrQelTopManagerAlgorithms algorithms;
  VyrQelTopModifier* modifier = nullptr;
  VyrQelTopFace* hole = nullptr;  // the slit's face
  bool ready = false;
};

// The slit's straight lip, the lower half of its bulge and the lower tip they share; null where
// the slit does not hold them.
struct LowerTip
{
  VyrQelTopEdge* straight = nullptr;
  VyrQelTopEdge* bulge = nullptr;
  VyrQelTopVertex* tip = nullptr;
};

LowerTip FindLowerTip(SewableSlit& slit)
{
  LowerTip lower;
  for (VyrQelTopEdge* edge : slit.SlitEdges())
  {
    double low = 0.0;
    double high = 0.0;
    SewableSlit::Span(edge, low, high);
    if (std::abs(edge->GetLengthOnTess() - 20.0) < 1e-6)
      lower.straight = edge;
    else if (low < 10.0 + 1e-9)
      lower.bulge = edge;
  }
  if (lower.straight && lower.bulge)
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    lower.straight->GetCurrentVertices(ends[0], ends[1]);
    double low = 0.0;
    double high = 0.0;
    SewableSlit::Span(lower.straight, low, high);
    double xyz[3];
    ends[0]->GetCurrentCoor(xyz);
    lower.tip = xyz[1] == low ? ends[0] : ends[1];
  }
  return lower;
}

// The slit's edges above its middle: once the lower half is sewn, the lens left between the middle
// and the upper tip.
std::vector<VyrQelTopEdge*> UpperLips(SewableSlit& slit)
{
  std::vector<VyrQelTopEdge*> upper;
  for (VyrQelTopEdge* edge : slit.SlitEdges())
  {
    double low = 0.0;
    double high = 0.0;
    SewableSlit::Span(edge, low, high);
    if (low > 20.0 - 1e-6)
      upper.push_back(edge);
  }
  return upper;
}
}  // namespace

// Sewing starts at a tip of the slit, its lips taken in the order the contour gives (the bulge
// first): the straight lip is cut across from the bulge's middle vertex, the two meet across the
// slit on an edge drawn between them and collapsed, and the lips merge pairwise up to the other tip,
// where they share their end.
TEST(InternalCracks, TheSlitOfASheetIsZippedClosedFromATip)
{
  SewableSlit slit;
  ASSERT_TRUE(slit.ready);
  VyrQelTopManager& manager = slit.Manager();
  ASSERT_TRUE(slit.hole->IsActive());
  ASSERT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 3);
  ASSERT_EQ(slit.SlitEdges().size(), 3u);  // the straight lip and the bulge's two halves

  ASSERT_EQ(slit.modifier->SewInternalCrack(), S_OK);
  ExpectTopologySound(manager);
  // The slit's domain is gone; the two faces' domains now meet along the slit on two edges of
  // half its length, each used by both.
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 2);
  const std::vector<VyrQelTopEdge*> sewn = slit.SlitEdges();
  ASSERT_EQ(sewn.size(), 2u);
  for (VyrQelTopEdge* edge : sewn)
  {
    EXPECT_EQ(edge->GetNumberOfEdgeUse(), 2);
    EXPECT_NEAR(edge->GetLengthOnTess(), 10.0, 1e-3);
  }
  // No free edge is left but the sheet's outer boundary, six edges for 280 mm.
  double length = 0.0;
  EXPECT_EQ(slit.EdgesOfUses(1, length), 6);
  EXPECT_NEAR(length, 280.0, 1e-6);
}

// The steps one by one, the straight lip taken first (the sewing above takes the bulge first and cuts
// the second edge): the bulge's middle vertex projects inside the straight lip, so the step cuts that
// first edge under it (code 1) and merges the cut with it. The half left is a lens whose lips are of
// one length within 5 %: as a first step it inactivates the longer lip and the crack is closed
// (code 3).
TEST(InternalCracks, StepByStepTheStraightLipIsCutUnderTheBulgeAndTheLensLeftLosesALip)
{
  SewableSlit slit;
  ASSERT_TRUE(slit.ready);
  VyrQelTopManager& manager = slit.Manager();
  const auto [straight, bulge, tip] = FindLowerTip(slit);
  ASSERT_TRUE(straight && bulge && tip);

  VyrQelTopVertex* vertex = tip;
  EXPECT_EQ(VyrQelTopInternalCracks::SewButtonOneStep(slit.modifier, vertex, slit.hole, straight, bulge, 0), 1);
  ExpectTopologySound(manager);
  ASSERT_NE(vertex, nullptr);
  double merged[3];
  vertex->GetCurrentCoor(merged);
  EXPECT_NEAR(merged[1], 20.0, 1e-6);
  EXPECT_GT(merged[0], 50.0 - 1e-9);
  EXPECT_LT(merged[0], 50.05 + 1e-9);
  // The lower half is one edge now, used by both faces' domains.
  int lower = 0;
  for (VyrQelTopEdge* edge : slit.SlitEdges())
  {
    double low = 0.0;
    double high = 0.0;
    SewableSlit::Span(edge, low, high);
    if (high < 20.0 + 1e-6)
    {
      ++lower;
      EXPECT_EQ(edge->GetNumberOfEdgeUse(), 2);
      EXPECT_NEAR(edge->GetLengthOnTess(), 10.0, 1e-3);
    }
  }
  EXPECT_EQ(lower, 1);
  // Without a modifier a step does nothing.
  VyrQelTopVertex* unchanged = vertex;
  EXPECT_EQ(VyrQelTopInternalCracks::SewButtonOneStep(nullptr, unchanged, slit.hole, straight, bulge, 1), -1);
  EXPECT_EQ(unchanged, vertex);

  // The upper half, taken as a first step, is a lens of two lips within 5 % of each other.
  const std::vector<VyrQelTopEdge*> upper = UpperLips(slit);
  ASSERT_EQ(upper.size(), 2u);
  EXPECT_EQ(VyrQelTopInternalCracks::SewButtonOneStep(slit.modifier, vertex, slit.hole, upper[0], upper[1], 0), 3);
  ExpectTopologySound(manager);
  // The longer lip went with the tip it left alone: the slit's domain is one with the face beyond
  // it, and the straight lip's upper half now runs on to the sheet's edge, between the two domains.
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 2);
  double length = 0.0;
  EXPECT_EQ(slit.EdgesOfUses(2, length), 3);
  EXPECT_GT(length, 40.0 - 1e-6);
  EXPECT_LT(length, 40.05);
  EXPECT_EQ(slit.EdgesOfUses(1, length), 6);
  EXPECT_NEAR(length, 280.0, 1e-6);
}

// The same lens whose lips may not go (constrained, as a user's edges are): the inactivation of
// the longer lip is refused, so the far ends are merged as in a merging step, which for a lens
// leaves the step at the other tip; the step keeps its code, and both lips stay for the steps after.
TEST(InternalCracks, ALensWhoseLongerLipMayNotGoKeepsBothLipsAndItsCode)
{
  SewableSlit slit;
  ASSERT_TRUE(slit.ready);
  VyrQelTopManager& manager = slit.Manager();
  const auto [straight, bulge, tip] = FindLowerTip(slit);
  ASSERT_TRUE(straight && bulge && tip);
  VyrQelTopVertex* vertex = tip;
  ASSERT_EQ(VyrQelTopInternalCracks::SewButtonOneStep(slit.modifier, vertex, slit.hole, straight, bulge, 0), 1);
  const std::vector<VyrQelTopEdge*> upper = UpperLips(slit);
  ASSERT_EQ(upper.size(), 2u);
  for (VyrQelTopEdge* lip : upper)
    lip->SetFlag(VyrQelTopStatus::Constraint);

  // 6 asks for the first lip to go, 7 for the second: the longer one.
  const short asked = upper[0]->GetLengthOnTess() < upper[1]->GetLengthOnTess() ? 7 : 6;
  EXPECT_EQ(VyrQelTopInternalCracks::SewButtonOneStep(slit.modifier, vertex, slit.hole, upper[0], upper[1], 0),
            asked);
  ExpectTopologySound(manager);
  EXPECT_EQ(UpperLips(slit).size(), 2u);
  for (VyrQelTopEdge* lip : upper)
    EXPECT_TRUE(lip->IsActive());
  ASSERT_NE(vertex, nullptr);
  double at[3];
  vertex->GetCurrentCoor(at);
  EXPECT_NEAR(at[1], 30.0, 1e-6);
}

// A slot of square ends instead of tips: sewing starts at a corner, whose short end edge is
// collapsed, then the two long lips meet across the other end and merge, and nothing of the crack
// is left at the vertex they share. The end trace counts the one step that the sewing went on from.
TEST(InternalCracks, ASlotIsClosedWhenNoLipIsLeftAtTheVertex)
{
  // The left face runs straight along x = 50; the right one leaves the slot, 0.05 wide, open.
  const std::vector<std::array<double, 3>> left = {{0.0, 0.0, 0.0},   {50.0, 0.0, 0.0},  {50.0, 10.0, 0.0},
                                                   {50.0, 30.0, 0.0}, {50.0, 40.0, 0.0}, {0.0, 40.0, 0.0}};
  const std::vector<std::array<double, 3>> right = {{50.0, 0.0, 0.0},   {100.0, 0.0, 0.0}, {100.0, 40.0, 0.0},
                                                    {50.0, 40.0, 0.0},  {50.0, 30.0, 0.0}, {50.05, 30.0, 0.0},
                                                    {50.05, 10.0, 0.0}, {50.0, 10.0, 0.0}};
  SewableSlit slit(VyrBodyBuilder::PolygonSheets({left, right}));
  ASSERT_TRUE(slit.ready);
  VyrQelTopManager& manager = slit.Manager();
  ASSERT_EQ(slit.SlitEdges().size(), 4u);  // the two lips and the two ends

  HRESULT sewn = E_FAIL;
  const std::string trace = VyrTestPrinted([&] { sewn = slit.modifier->SewInternalCrack(); });
  ASSERT_EQ(sewn, S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 2);
  const std::vector<VyrQelTopEdge*> lips = slit.SlitEdges();
  ASSERT_EQ(lips.size(), 1u);
  EXPECT_EQ(lips[0]->GetNumberOfEdgeUse(), 2);
  EXPECT_NE(trace.find("(1/100)"), std::string::npos) << trace;
}

// The vertex merging operator: merging two vertices of one contour pinches a domain in two, and its
// holes, its inactive edges and its faces are shared out between the two new domains; merging a
// vertex of a hole with one of the outer contour joins the two contours; and which merges the check
// lets through, by the priorities of the two vertices.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMarshal.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
VyrQelTopDomain* OnlyActiveDomain(VyrQelTopManager& manager)
{
  VyrQelTopDomain* found = nullptr;
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
    if (object->IsActive())
    {
      if (found)
        return nullptr;
      found = static_cast<VyrQelTopDomain*>(object);
    }
  return found;
}

// A vertex in the middle of the active edge between the two points.
VyrQelTopVertex* CutInTheMiddle(VyrTestBuiltTopology& built, double ax, double ay, double bx, double by)
{
  VyrQelTopEdge* edge = ActiveEdgeBetween(built.Manager(), ax, ay, bx, by);
  if (!edge)
    return nullptr;
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  if (FAILED(built.modifier->CutEdgeNew(edge, 0.5 * edge->GetLengthOnTess(), vertex, first, second, kind)))
    return nullptr;
  return vertex;
}

// The merge of the two vertices through the operator, in the only active domain; the two new
// domains, the one holding `side` first; `first` tells whether that one is the operator's first.
bool Pinch(VyrTestBuiltTopology& built, VyrQelTopVertex* mother, VyrQelTopVertex* father,
           VyrQelTopVertex* side, std::array<VyrQelTopDomain*, 2>& halves, bool* first = nullptr)
{
  VyrQelTopDomain* domain = OnlyActiveDomain(built.Manager());
  if (!domain || !mother || !father || !side)
    return false;
  VyrHandle<VyrQelTopOperMergeVertex> merge;
  merge.Attach(new VyrQelTopOperMergeVertex());
  merge->SetTopology(&built.topology);
  merge->SetOperands(mother, father, domain, nullptr, nullptr, VyrQelTopOperMergeVertex::Equal, 0);
  if (FAILED(merge->Execute()) || !merge->GetMergeVertex() || domain->IsActive())
    return false;
  halves = {merge->GetFirstNewDomain(), merge->GetSecondNewDomain()};
  if (!halves[0] || !halves[1] || halves[0] == halves[1])
    return false;
  VyrQelListOfTopologicalObject vertices;
  halves[1]->GetVertices(vertices);
  const bool swapped = vertices.Locate(side) >= 1;
  if (swapped)
    std::swap(halves[0], halves[1]);
  if (first)
    *first = !swapped;
  return true;
}

// The active vertices at `radius` from (x, y), in the plane z = 0.
std::vector<VyrQelTopVertex*> VerticesAround(VyrQelTopManager& manager, double x, double y, double radius)
{
  std::vector<VyrQelTopVertex*> found;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    vertex->GetCoor(xyz);
    if (vertex->IsActive() && std::fabs(std::hypot(xyz[0] - x, xyz[1] - y) - radius) < 1e-6)
      found.push_back(vertex);
  }
  return found;
}

// The x of the first point of each hole of the domain (its contours after the outer one).
std::vector<double> HolesAt(VyrQelTopDomain* domain)
{
  std::vector<double> xs;
  for (int i = 1; i < domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopologicalObject* parent = domain->GetParentAt(i);
    if (!parent || parent->GetDimension() != VyrQelTopologicalDimension::DomainContour)
      continue;
    VyrQelTopEdge* edge = static_cast<VyrQelTopDomainContour*>(parent)->GetEdgeAt(0);
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    double xyz[3] = {0.0, 0.0, 0.0};
    if (curve)
      curve->GetCoordinatesAt(0, xyz);
    xs.push_back(xyz[0]);
  }
  return xs;
}

// The sheet between two notches: M is the tip of the lower notch, F that of the upper one, K1 and K2
// the bends of the edge between them. Built upside down, every point is mirrored about y = 15.
struct NotchedSheet
{
  struct Tips
  {
    std::array<double, 3> m, k1, k2, f;
  };

  explicit NotchedSheet(bool upsideDown)
      : upsideDown(upsideDown),
        tips{At(20.0, 5.0), At(27.0, 13.0), At(24.0, 13.5), At(20.0, 25.0)}
  {}

  std::array<double, 3> At(double x, double y) const { return {x, upsideDown ? 30.0 - y : y, 0.0}; }

  // The face left of the notches, from the origin round by the tips to (0, 30).
  std::vector<std::array<double, 3>> LeftFace() const
  {
    return {At(0, 0), At(15, 0), tips.m, tips.k1, tips.k2, tips.f, At(15, 30), At(0, 30)};
  }

  bool upsideDown;
  Tips tips;
};
}  // namespace

// A square 40 x 40 with four holes, pinched between the middles of its bottom and top sides: each
// half takes the two holes nearer to its own sides, and both halves keep the one face.
TEST(MergeVertexDistribution, EachHalfOfAPinchedPlateTakesTheHolesBesideIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHoleGrid(2, 20.0, 6.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  ASSERT_NE(OnlyActiveDomain(manager), nullptr);
  ASSERT_EQ(HolesAt(OnlyActiveDomain(manager)).size(), 4u);
  VyrQelTopologicalObject* face = OnlyActiveDomain(manager)->GetFaces().GetAt(0);
  VyrQelTopVertex* bottom = CutInTheMiddle(plate, 0.0, 0.0, 40.0, 0.0);
  VyrQelTopVertex* top = CutInTheMiddle(plate, 0.0, 40.0, 40.0, 40.0);

  std::array<VyrQelTopDomain*, 2> halves{};
  ASSERT_TRUE(Pinch(plate, bottom, top, VertexAt(manager, 0.0, 0.0), halves));
  ExpectTopologySound(manager);
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k == 0 ? "left half" : "right half");
    const std::vector<double> holes = HolesAt(halves[k]);
    ASSERT_EQ(holes.size(), 2u);
    for (double x : holes)
      EXPECT_NEAR(x, k == 0 ? 10.0 : 30.0, 3.0 + 1e-6);
    EXPECT_EQ(halves[k]->GetFaces().Size(), 1);
    EXPECT_GE(halves[k]->GetFaces().Locate(face), 1);
  }
}

// A sheet of three faces whose two inner edges, at x = 20 and x = 40, are made inactive: each is a
// contour of its own. Pinched across its middle face, each inactive edge has both ends on one
// half's outer contour and goes with that half. Pinched along the edge at x = 20 itself, that edge's
// ends lie on both halves' outer contours, and its middle lies as far from a corner of the one as
// from a corner of the other: on that tie the second new domain takes it; the edge at x = 40 still
// goes with the half that holds both its ends.
TEST(MergeVertexDistribution, AnInactiveEdgeGoesWithTheHalfThatHoldsBothItsEndsOrTheSecondOnATie)
{
  for (bool alongTheEdge : {false, true})
  {
    SCOPED_TRACE(alongTheEdge ? "pinched along the edge at x = 20" : "pinched across the middle face");
    VyrTestBuiltTopology sheet(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 3, 1), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    sheet.base.topology.SetAlgorithms(&sheet.algorithms);
    VyrQelTopManager& manager = sheet.Manager();
    std::array<VyrQelTopEdge*, 2> inner = {ActiveEdgeBetween(manager, 20.0, 0.0, 20.0, 30.0),
                                           ActiveEdgeBetween(manager, 40.0, 0.0, 40.0, 30.0)};
    for (VyrQelTopEdge* edge : inner)
    {
      ASSERT_NE(edge, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(sheet.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
      ASSERT_NE(edge->IsMonoContour(), nullptr);
    }
    ASSERT_NE(OnlyActiveDomain(manager), nullptr);
    VyrQelTopVertex* bottom =
        alongTheEdge ? VertexAt(manager, 20.0, 0.0) : CutInTheMiddle(sheet, 20.0, 0.0, 40.0, 0.0);
    VyrQelTopVertex* top =
        alongTheEdge ? VertexAt(manager, 20.0, 30.0) : CutInTheMiddle(sheet, 20.0, 30.0, 40.0, 30.0);

    std::array<VyrQelTopDomain*, 2> halves{};
    bool leftIsFirst = false;
    ASSERT_TRUE(Pinch(sheet, bottom, top, VertexAt(manager, 0.0, 0.0), halves, &leftIsFirst));
    ExpectTopologySound(manager);
    ASSERT_TRUE(inner[0]->IsMonoContour() && inner[1]->IsMonoContour());
    VyrQelTopDomain* second = leftIsFirst ? halves[1] : halves[0];
    EXPECT_EQ(inner[0]->IsMonoContour()->GetDomain(), alongTheEdge ? second : halves[0]);
    EXPECT_EQ(inner[1]->IsMonoContour()->GetDomain(), halves[1]);
    for (VyrQelTopDomain* half : halves)
      EXPECT_EQ(half->GetFaces().Size(), 3);
  }
}

// Two faces between notched sides share a bent edge from the tip of the lower notch, M, to the tip
// of the upper one, F, made one inactive edge and pinched at its ends. Every sample point of the
// edge, at its third, middle and two thirds, lies nearer to M or F than to anything else of either
// half: nothing places the edge and the first new domain takes it. The edge's long first stretch
// from M holds its third; sought from the short stretch of the middle, that point would come out
// off the edge, beyond the right notch, and put the edge in the second new domain. The sheet is
// also built upside down, so that whichever end the edge's curve starts from, one of the two has
// its third before the middle's stretch.
TEST(MergeVertexDistribution, AnEdgeAlongThePinchIsSampledOnItsOwnStretches)
{
  for (bool upsideDown : {false, true})
  {
    SCOPED_TRACE(upsideDown ? "upside down" : "upright");
    const NotchedSheet notch(upsideDown);
    const auto at = [&notch](double x, double y) { return notch.At(x, y); };
    const auto& [m, k1, k2, f] = notch.tips;
    std::vector<std::vector<std::array<double, 3>>> faces = {
        notch.LeftFace(),
        {m, at(25, 0), at(40, 0), at(40, 30), at(25, 30), f, k2, k1}};
    if (upsideDown)
      for (std::vector<std::array<double, 3>>& face : faces)
        std::reverse(face.begin(), face.end());
    VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    sheet.base.topology.SetAlgorithms(&sheet.algorithms);
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopEdgeWire* bent = nullptr;
    for (const std::array<double, 3>& bend : {k1, k2})
      ASSERT_EQ(sheet.modifier->InactivateVertex(VertexAt(manager, bend[0], bend[1]), bent, 1, nullptr), S_OK);
    ASSERT_NE(bent, nullptr);
    ASSERT_NEAR(bent->GetLengthOnTess(), std::hypot(7.0, 8.0) + std::hypot(3.0, 0.5) + std::hypot(4.0, 11.5),
                1e-4);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(sheet.modifier->InactivateEdge(bent, merged, 0, 1, nullptr), S_OK);
    ASSERT_NE(bent->IsMonoContour(), nullptr);

    std::array<VyrQelTopDomain*, 2> halves{};
    bool leftIsFirst = false;
    ASSERT_TRUE(Pinch(sheet, VertexAt(manager, m[0], m[1]), VertexAt(manager, f[0], f[1]),
                      VertexAt(manager, 0.0, 0.0), halves, &leftIsFirst));
    ExpectTopologySound(manager);
    ASSERT_NE(bent->IsMonoContour(), nullptr);
    EXPECT_EQ(bent->IsMonoContour()->GetDomain(), leftIsFirst ? halves[0] : halves[1]);
  }
}

// The notched sheet above with its right face cut in three by straight edges from the two tips, F
// and M, to the right side, all made inactive. The bent edge between the tips is again placed by
// none of its points; it goes with the half that holds the inactive edges leaving its ends, the
// right one, whichever end its first use arrives at.
TEST(MergeVertexDistribution, AnEdgeNoPointPlacesGoesWithTheInactiveEdgesAtItsEnd)
{
  for (bool upsideDown : {false, true})
  {
    SCOPED_TRACE(upsideDown ? "upside down" : "upright");
    const NotchedSheet notch(upsideDown);
    const auto at = [&notch](double x, double y) { return notch.At(x, y); };
    const auto& [m, k1, k2, f] = notch.tips;
    std::vector<std::vector<std::array<double, 3>>> faces = {
        notch.LeftFace(),
        {m, at(25, 0), at(40, 0), at(40, 5)},
        {m, at(40, 5), at(40, 25), f, k2, k1},
        {f, at(40, 25), at(40, 30), at(25, 30)}};
    if (upsideDown)
      for (std::vector<std::array<double, 3>>& face : faces)
        std::reverse(face.begin(), face.end());
    VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    sheet.base.topology.SetAlgorithms(&sheet.algorithms);
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopEdgeWire* bent = nullptr;
    for (const std::array<double, 3>& bend : {k1, k2})
      ASSERT_EQ(sheet.modifier->InactivateVertex(VertexAt(manager, bend[0], bend[1]), bent, 1, nullptr),
                S_OK);
    ASSERT_NE(bent, nullptr);
    const std::array<double, 3> lowRight = at(40, 5);
    const std::array<double, 3> highRight = at(40, 25);
    std::array<VyrQelTopEdge*, 3> inner = {
        bent, ActiveEdgeBetween(manager, m[0], m[1], lowRight[0], lowRight[1]),
        ActiveEdgeBetween(manager, f[0], f[1], highRight[0], highRight[1])};
    for (VyrQelTopEdge* edge : inner)
    {
      ASSERT_NE(edge, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(sheet.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
      ASSERT_NE(edge->IsMonoContour(), nullptr);
    }

    std::array<VyrQelTopDomain*, 2> halves{};
    ASSERT_TRUE(Pinch(sheet, VertexAt(manager, m[0], m[1]), VertexAt(manager, f[0], f[1]),
                      VertexAt(manager, 0.0, 0.0), halves));
    ExpectTopologySound(manager);
    for (VyrQelTopEdge* edge : inner)
    {
      ASSERT_NE(edge->IsMonoContour(), nullptr);
      EXPECT_EQ(edge->IsMonoContour()->GetDomain(), halves[1]);
    }
  }
}

// A vertex of a square hole merged with a corner of the plate: the hole's contour and the outer one
// become one contour of the same domain, which is the operator's first new domain, and there is no
// second. The merge is asked with the vertices alone, and with the uses that arrive at them, which
// the record then names by their edges and orientations.
TEST(MergeVertexJoin, AHoleCornerMergedWithAPlateCornerJoinsTheirContours)
{
  for (bool withUses : {false, true})
  {
    SCOPED_TRACE(withUses ? "with the uses" : "with the vertices alone");
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithPolygonHole(
                                   40.0, 40.0, {{15.0, 15.0}, {25.0, 15.0}, {25.0, 25.0}, {15.0, 25.0}}),
                               5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopDomain* domain = OnlyActiveDomain(manager);
    ASSERT_NE(domain, nullptr);
    ASSERT_EQ(domain->GetNumberOfActiveContour(), 2);
    VyrQelTopVertex* hole = VertexAt(manager, 15.0, 15.0);
    VyrQelTopVertex* corner = VertexAt(manager, 0.0, 0.0);
    ASSERT_TRUE(hole && corner);
    VyrQelTopEdgeUse* holeUse = withUses ? ArrivingUse(domain, hole) : nullptr;
    VyrQelTopEdgeUse* cornerUse = withUses ? ArrivingUse(domain, corner) : nullptr;
    ASSERT_EQ(holeUse != nullptr, withUses);
    ASSERT_EQ(cornerUse != nullptr, withUses);
    const int components = domain->GetDomainContour(0)->GetNumberOfComponents() +
                           domain->GetDomainContour(1)->GetNumberOfComponents();

    VyrHandle<VyrQelTopOperMergeVertex> merge;
    merge.Attach(new VyrQelTopOperMergeVertex());
    merge->SetTopology(&plate.topology);
    merge->SetOperands(hole, corner, domain, holeUse, cornerUse, VyrQelTopOperMergeVertex::Equal, 0);
    ASSERT_EQ(merge->Execute(), S_OK);
    ASSERT_NE(merge->GetMergeVertex(), nullptr);
    EXPECT_EQ(merge->GetFirstNewDomain(), domain);
    EXPECT_EQ(merge->GetSecondNewDomain(), nullptr);
    EXPECT_TRUE(domain->IsActive());
    EXPECT_EQ(OnlyActiveDomain(manager), domain);
    ASSERT_EQ(domain->GetNumberOfActiveContour(), 1);
    VyrQelListOfTopologicalObject contours;
    ASSERT_EQ(domain->GetActiveContours(contours), S_OK);
    ASSERT_EQ(contours.Size(), 1);
    EXPECT_EQ(static_cast<VyrQelTopDomainContour*>(contours.GetAt(0))->GetNumberOfComponents(), components);
    ExpectTopologySound(manager);

    // After the operator, its version and the two vertices and the domain: the mode, the two
    // orientations, the two edges when the uses were given, and the undo flag.
    const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetLastRecord();
    ASSERT_NE(record, nullptr);
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), record->GetLength()), S_OK);
    std::int32_t integer = 0;
    std::uint32_t tag = 0;
    std::int16_t value = 0;
    ASSERT_TRUE(reader.ReadInt32(integer));
    EXPECT_EQ(integer, 51);
    ASSERT_TRUE(reader.ReadInt32(integer));
    EXPECT_EQ(integer, 0) << "record version";
    ASSERT_TRUE(reader.ReadUInt32(tag));
    EXPECT_EQ(tag, hole->GetTag());
    ASSERT_TRUE(reader.ReadUInt32(tag));
    EXPECT_EQ(tag, corner->GetTag());
    ASSERT_TRUE(reader.ReadUInt32(tag)) << "domain number";
    ASSERT_TRUE(reader.ReadInt16(value));
    EXPECT_EQ(value, VyrQelTopOperMergeVertex::Equal);
    std::int16_t orientations[2] = {0, 0};
    ASSERT_TRUE(reader.ReadInt16(orientations[0]) && reader.ReadInt16(orientations[1]));
    if (withUses)
    {
      const VyrQelTopEdgeUse* uses[2] = {holeUse, cornerUse};
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(orientations[k], uses[k]->IsPositive() ? 1 : -1);
      for (int k = 0; k < 2; ++k)
      {
        ASSERT_TRUE(reader.ReadUInt32(tag));
        EXPECT_EQ(tag, uses[k]->GetEdge()->GetTag());
      }
    }
    else
    {
      EXPECT_EQ(orientations[0], 0);
      EXPECT_EQ(orientations[1], 0);
    }
    ASSERT_TRUE(reader.ReadInt32(integer));
    EXPECT_EQ(integer, 0) << "undo flag";
    EXPECT_EQ(reader.ReadNextLength(), -1) << "the record ends there";
  }
}

// With the mode left to the check, the vertex of higher priority dominates: a vertex on free edges
// (priority 10) over an inner one (0), either way round. Two vertices that both end constraint
// edges before the specifications step (priority 100) are refused. From the hole step on, two
// vertices on free edges must lie on the same hole: vertices of two holes, or of a hole and the
// outer boundary, are refused with a trace that says so.
TEST(MergeVertexChoice, ThePrioritiesOfTheTwoVerticesChooseTheModeOrRefuse)
{
  VyrTestBuiltTopology grid(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 2), 5.0);
  ASSERT_EQ(grid.built, S_OK);
  grid.base.topology.SetAlgorithms(&grid.algorithms);
  VyrQelTopManager& gridManager = grid.Manager();
  VyrQelTopVertex* inner = VertexAt(gridManager, 30.0, 15.0);
  VyrQelTopVertex* corner = VertexAt(gridManager, 0.0, 0.0);
  VyrQelTopVertex* side = VertexAt(gridManager, 30.0, 0.0);
  ASSERT_TRUE(inner && corner && side);
  VyrQelListOfTopologicalObject cornerDomains;
  corner->GetConnected(VyrQelTopologicalDimension::Domain, cornerDomains, 0, 0);
  ASSERT_EQ(cornerDomains.Size(), 1);
  auto* lowerLeft = static_cast<VyrQelTopDomain*>(cornerDomains.GetAt(0));
  EXPECT_EQ(VyrQelTopOperMergeVertex::GetMergePriority(inner), VyrQelTopOperMergeVertex::FreePriority);
  EXPECT_EQ(VyrQelTopOperMergeVertex::GetMergePriority(corner), VyrQelTopOperMergeVertex::MediumPriority);

  std::int16_t mode = VyrQelTopOperMergeVertex::Choose;
  EXPECT_TRUE(
      VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(corner, inner, lowerLeft, mode, nullptr, nullptr));
  EXPECT_EQ(mode, VyrQelTopOperMergeVertex::MotherDominates);
  mode = VyrQelTopOperMergeVertex::Choose;
  EXPECT_TRUE(
      VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(inner, corner, lowerLeft, mode, nullptr, nullptr));
  EXPECT_EQ(mode, VyrQelTopOperMergeVertex::FatherDominates);

  corner->SetFlag(VyrQelTopStatus::Constraint);
  side->SetFlag(VyrQelTopStatus::Constraint);
  EXPECT_EQ(VyrQelTopOperMergeVertex::GetMergePriority(corner), VyrQelTopOperMergeVertex::ConstraintPriority);
  mode = VyrQelTopOperMergeVertex::Choose;
  EXPECT_FALSE(
      VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(corner, side, lowerLeft, mode, nullptr, nullptr));
  gridManager.SetStep(static_cast<VyrQelSurfaceMeshStep>(40));
  EXPECT_EQ(VyrQelTopOperMergeVertex::GetMergePriority(corner), VyrQelTopOperMergeVertex::MediumPriority);
  mode = VyrQelTopOperMergeVertex::Choose;
  EXPECT_TRUE(
      VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(corner, side, lowerLeft, mode, nullptr, nullptr));
  EXPECT_EQ(mode, VyrQelTopOperMergeVertex::Equal);

  // A square plate with four holes, their contours made.
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHoleGrid(2, 20.0, 6.0), 5.0, nullptr, true);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopDomain* domain = OnlyActiveDomain(manager);
  ASSERT_NE(domain, nullptr);
  const std::vector<VyrQelTopVertex*> first = VerticesAround(manager, 10.0, 10.0, 3.0);
  const std::vector<VyrQelTopVertex*> second = VerticesAround(manager, 30.0, 10.0, 3.0);
  VyrQelTopVertex* plateCorner = VertexAt(manager, 0.0, 0.0);
  ASSERT_GE(first.size(), 2u);
  ASSERT_GE(second.size(), 1u);
  ASSERT_NE(plateCorner, nullptr);
  const struct
  {
    int step;
    VyrQelTopVertex* mother;
    VyrQelTopVertex* father;
    bool possible;
    const char* trace;
  } cases[] = {
      {10, first[0], second[0], true, nullptr},
      {20, first[0], second[0], false, "Contour different VertexMother="},
      {20, first[0], plateCorner, false, "IsMergeVertexPossibleWith : VertexMother="},
      {20, first[0], first[1], true, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "step " << c.step << (c.trace ? c.trace : ""));
    manager.SetStep(static_cast<VyrQelSurfaceMeshStep>(c.step));
    mode = VyrQelTopOperMergeVertex::Choose;
    bool possible = !c.possible;
    const std::string printed = VyrTestPrinted([&] {
      possible = VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(c.mother, c.father, domain, mode,
                                                                     nullptr, nullptr);
    });
    EXPECT_EQ(possible, c.possible);
    if (c.possible)
    {
      EXPECT_EQ(mode, VyrQelTopOperMergeVertex::Equal);
    }
    if (c.trace)
    {
      EXPECT_NE(printed.find(c.trace), std::string::npos) << printed;
    }
    else
    {
      EXPECT_EQ(printed.find("IsMergeVertexPossibleWith"), std::string::npos) << printed;
    }
  }
}

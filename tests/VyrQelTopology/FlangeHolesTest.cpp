// Flange holes on the pressed panel: its collar (an R5 bend into a Ø40 wall, 12 mm high) is found
// and measured, made a ring domain with a facing pair of vertices, or suppressed into a face with
// a hole; the plate's plain holes are not flange holes.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMetaClass.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureFlangeHole.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double kSize = 2.5;
constexpr double kCollarDiameter = 40.0;
constexpr double kCollarHeight = 12.0;
constexpr double kBendRadius = 5.0;

// A flange-hole rule of a late type for diameters in [low, high); without a maximum the rule keeps
// high as its value but does not set it.
void AddFlangeHoleRule(VyrQelRulesSet& rules, const char* lateType, double low, double high, bool withMaximum = true)
{
  VyrMetaClass::LateType(lateType, "VyrQelTopRuleSuppressFlangeHole");
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(VyrQelShapeFlangeHole);
  const unsigned char set[2] = {1, static_cast<unsigned char>(withMaximum ? 1 : 0)};
  const double diameters[2] = {low, high};
  selection->SetParameterRange(0, set, diameters);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// The pressed panel with a rule set (empty unless rules are added) and its flange holes found.
struct PanelWithFlangeHoles
{
  explicit PanelWithFlangeHoles(const std::vector<std::pair<const char*, std::pair<double, double>>>& ruleList,
                                bool withMaximum = true)
      : part("pressed-panel.step", kSize, meshPart.part)
  {
    Recognise(ruleList, withMaximum);
  }
  // A body built in code at an element size.
  PanelWithFlangeHoles(VyrBody_var body, double size,
                       const std::vector<std::pair<const char*, std::pair<double, double>>>& ruleList = {})
      : part(BuiltPart::FromBody(body, size, meshPart.part))
  {
    Recognise(ruleList, true);
  }
  ~PanelWithFlangeHoles()
  {
    if (part.topology)
      part.topology->SetRulesSet(nullptr);
  }

  void Recognise(const std::vector<std::pair<const char*, std::pair<double, double>>>& ruleList, bool withMaximum)
  {
    if (FAILED(part.built))
      return;
    rules.Attach(new VyrQelRulesSet);
    for (const auto& [type, range] : ruleList)
      AddFlangeHoleRule(*rules.Get(), type, range.first, range.second, withMaximum);
    part.topology->SetRulesSet(rules.Get());
    features = part.Algorithms()->GetFeatureManager();
    VyrQelTopFeatureAlgorithms driver;
    if (FAILED(driver.Initialize(features, 0x100)))
      return;
    printed = VyrTestPrinted([&] { recognised = driver.ComputeFlangeHoles(); });
  }

  std::vector<VyrQelTopFeature*> Holes() const
  {
    std::vector<VyrQelTopFeature*> holes;
    for (VyrQelTopFeature* hole = features->GetFirstFeature(VyrQelTopFeatureTypeFlangeHole); hole;
         hole = hole->GetNext())
      holes.push_back(hole);
    return holes;
  }

  double TopologySize() const { return part.Manager()->GetMeshSpecs()->GetMaxSize(); }

  VyrTestMeshPart meshPart{"2D"};  // named in the recogniser's traces
  BuiltPart part;
  VyrQelRulesSet_var rules;
  VyrQelTopFeatureManager* features = nullptr;
  HRESULT recognised = E_FAIL;
  std::string printed;  // the recogniser's traces
};

void Measure(const PanelWithFlangeHoles& panel, VyrQelTopFeature* hole, double& minHeight, double& maxHeight,
             double& diameter)
{
  VyrQelTopSkin skin(panel.part.Algorithms(), 1);
  ASSERT_EQ(hole->GetAllFaces(&skin), S_OK);
  ASSERT_EQ(VyrQelTopFeatureFlangeHole::ComputeParameters(panel.part.Manager(), skin, panel.TopologySize(),
                                                          minHeight, maxHeight, diameter),
            S_OK);
}

// The boundary wire of the collar's faces whose edges are all free (the lip), or the other one.
VyrQelTopWire* CollarBoundary(VyrQelTopSkin& collar, bool lip)
{
  const VyrQelArrayOfPtr* wires = collar.GetBoundaryWires();
  for (int index = 1; wires && index <= wires->Size(); ++index)
  {
    auto* wire = static_cast<VyrQelTopWire*>((*wires)[index]);
    bool free = true;
    for (int at = 0; at < wire->GetNbEdge(); ++at)
      free = free && wire->GetEdge(at, nullptr)->IsFlagged(0x800) > 0;
    if (free == lip)
      return wire;
  }
  return nullptr;
}

// The vertex of a wire nearest to a point.
VyrQelTopVertex* VertexNear(VyrQelTopWire& wire, const VyrMathPoint& point)
{
  VyrQelTopVertex* nearest = nullptr;
  double best = DBL_MAX;
  VyrQelListOfTopologicalObject vertices;
  wire.GetAllVertices(vertices, 0);
  for (VyrQelTopologicalObject* object : vertices)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(object);
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    const double distance = (VyrMathPoint(xyz) - point).Norm();
    if (distance < best)
    {
      best = distance;
      nearest = vertex;
    }
  }
  return nearest;
}

// Takes a vertex of a boundary out: the other edges at it go, then the vertex joins the wire's two
// edges into one.
void MergeAway(VyrQelTopModifier& modifier, VyrQelTopWire& wire, VyrQelTopVertex* vertex)
{
  ASSERT_TRUE(vertex);
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0x1, 0);
  for (VyrQelTopologicalObject* object : edges)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (wire.IsIn(edge) >= 0)
      continue;
    VyrQelTopDomain* domain = nullptr;
    ASSERT_EQ(modifier.InactivateEdge(edge, domain, 0, 1, nullptr), S_OK) << edge->GetTag();
  }
  VyrQelTopEdgeWire* merged = nullptr;
  ASSERT_EQ(modifier.InactivateVertex(vertex, merged, 1, nullptr), S_OK) << vertex->GetTag();
}

std::vector<VyrQelTopFace*> FacesOf(const PanelWithFlangeHoles& panel, const VyrQelTopFeature* hole)
{
  VyrQelTopSkin skin(panel.part.Algorithms(), 1);
  hole->GetAllFaces(&skin);
  std::vector<VyrQelTopFace*> faces;
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    faces.push_back(skin.GetFace(index));
  return faces;
}
}  // namespace

// The constrained vertices of a flange hole's domain, which must have two active contours with
// one constrained vertex each; empty when it has not.
std::vector<VyrQelTopVertex*> FacingPair(const PanelWithFlangeHoles& panel, VyrQelTopFeature* hole)
{
  VyrQelTopDomain* domain = nullptr;
  EXPECT_EQ(VyrQelTopFeatureServices::GetFeatureDomain(panel.part.Algorithms(), hole, domain), S_OK);
  if (!domain)
    return {};
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  EXPECT_EQ(contours.Size(), 2);
  if (contours.Size() != 2)
    return {};
  std::vector<VyrQelTopVertex*> constrained;
  for (int side = 0; side < 2; ++side)
  {
    auto* contour = static_cast<VyrQelTopDomainContour*>(contours.GetAt(side));
    int onThisSide = 0;
    VyrQelListOfTopologicalObject seen(1);
    for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      contour->GetComponentAt(index)->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && vertex->IsConstraint() > 0 && seen.Append(vertex) == S_OK)
        {
          ++onThisSide;
          constrained.push_back(vertex);
        }
    }
    EXPECT_EQ(onThisSide, 1) << "contour " << side;
  }
  return constrained;
}

// One flange hole, the collar, measured as built; the Ø10 holes of the flat plate are none.
TEST(FlangeHoles, ThePressedPanelsCollarIsTheOnlyFlangeHole)
{
  PanelWithFlangeHoles panel({});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  const std::vector<VyrQelTopFeature*> holes = panel.Holes();
  ASSERT_EQ(holes.size(), 1u);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  Measure(panel, holes[0], minHeight, maxHeight, diameter);
  EXPECT_NEAR(diameter, kCollarDiameter, 0.2);
  EXPECT_NEAR(maxHeight, kCollarHeight, 0.05);
  EXPECT_LE(minHeight, maxHeight);
  EXPECT_EQ(holes[0]->GetSummitSkin()->GetNbFaces(), 0);
  // The collar's faces stand inside the bend's outer circle (radius 25 around (125, 120)).
  for (const VyrQelTopFace* face : FacesOf(panel, holes[0]))
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    EXPECT_GT(x0, 125.0 - 25.0 - 0.5);
    EXPECT_LT(x1, 125.0 + 25.0 + 0.5);
    EXPECT_GT(y0, 120.0 - 25.0 - 0.5);
    EXPECT_LT(y1, 120.0 + 25.0 + 0.5);
  }
}

// An open tube is a flange hole of its own: its face stands across the plane of the circle left as
// the hole, whether its surface is a cylinder or a B-spline whose canonical form is one, and the
// collar closes on the tube's other free circle. Under a meshing rule the domain's two contours,
// both free and as long, become one closed edge each, and their vertices, one above the other, are
// paired: the lip's point nearest to the base vertex is the lip's vertex, so nothing is cut.
TEST(FlangeHoles, AnOpenTubeIsAFlangeHoleWhateverItsSurface)
{
  constexpr double kRadius = 20.0;
  constexpr double kLength = 30.0;
  for (const bool nurbs : {false, true})
  {
    SCOPED_TRACE(nurbs ? "B-spline tube" : "cylinder");
    PanelWithFlangeHoles tube(nurbs ? VyrBodyBuilder::NurbsTube(kRadius, kLength) : VyrBodyBuilder::Tube(kRadius, kLength),
                              kSize, {{"VyrQelStMeshFlangeHoleRule", {30.0, 50.0}}});
    ASSERT_TRUE(SUCCEEDED(tube.part.built));
    EXPECT_EQ(tube.recognised, S_OK);
    const std::vector<VyrQelTopFeature*> holes = tube.Holes();
    ASSERT_EQ(holes.size(), 1u) << tube.printed;
    EXPECT_NE(tube.printed.find("nbPlane = 0"), std::string::npos) << tube.printed;
    double minHeight = 0.0;
    double maxHeight = 0.0;
    double diameter = 0.0;
    Measure(tube, holes[0], minHeight, maxHeight, diameter);
    EXPECT_NEAR(diameter, 2.0 * kRadius, 0.01);
    EXPECT_NEAR(minHeight, kLength, 0.01);
    EXPECT_NEAR(maxHeight, kLength, 0.01);

    const int vertices = tube.part.Manager()->GetNumberOfVertex();
    ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHoles(tube.part.Algorithms()), S_OK);
    ExpectTopologySound(*tube.part.Manager());
    EXPECT_EQ(tube.part.Manager()->GetNumberOfVertex(), vertices);
    const std::vector<VyrQelTopVertex*> constrained = FacingPair(tube, holes[0]);
    ASSERT_EQ(constrained.size(), 2u);
    double a[3];
    double b[3];
    constrained[0]->GetCurrentCoor(a);
    constrained[1]->GetCurrentCoor(b);
    EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1]), 0.0, 1e-6);
    EXPECT_NEAR(std::abs(a[2] - b[2]), kLength, 1e-6);
  }
}

// Two tubes through a sheet tilted by 20°: the sheet is no limit of a collar, since it does not lie
// within 10° of the tube's rim, so the first pass spreads over the sheet and the other tube and ends
// with three boundaries (the two rims and the sheet's outline). A narrow tube is a loop fillet, whose
// longer side, the foot, bounds the collar in the second pass; a wider one is none, so the second
// pass fails as the first, and the last stops at the sharp edge where the tube meets the sheet.
// Either way each tube is a flange hole as high as its foot from its rim.
TEST(FlangeHoles, ACollarOnATiltedSheetIsBoundedByItsFilletOrItsSharpFoot)
{
  constexpr double kHeight = 30.0;
  const double tilt = 20.0 * std::numbers::pi / 180.0;
  const std::vector<std::array<double, 2>> centres = {{-40.0, 0.0}, {40.0, 0.0}};
  // Tube radius, and the passes that fail for each tube on three boundaries.
  for (const auto& [radius, failedPasses] : {std::pair{10.0, 1u}, std::pair{15.0, 2u}})
  {
    SCOPED_TRACE(radius);
    PanelWithFlangeHoles sheet(VyrBodyBuilder::TubesThroughTiltedSheet(160.0, tilt, radius, kHeight, centres), kSize);
    ASSERT_TRUE(SUCCEEDED(sheet.part.built));
    EXPECT_EQ(sheet.recognised, S_OK);
    const std::vector<VyrQelTopFeature*> holes = sheet.Holes();
    ASSERT_EQ(holes.size(), 2u) << sheet.printed;
    const std::string threeBoundaries =
        "VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Invalid number of boundaries, nbBoundaries = 3\n";
    std::size_t failed = 0;
    for (std::size_t at = sheet.printed.find(threeBoundaries); at != std::string::npos;
         at = sheet.printed.find(threeBoundaries, at + 1))
      ++failed;
    EXPECT_EQ(failed, 2 * failedPasses) << sheet.printed;
    for (VyrQelTopFeature* hole : holes)
    {
      // Its faces are those of one tube.
      for (const VyrQelTopFace* face : FacesOf(sheet, hole))
      {
        VyrMathBox box;
        face->Get3DBoundingBox(box, 0.0);
        double x0, x1, y0, y1, z0, z1;
        box.GetLimits(x0, x1, y0, y1, z0, z1);
        EXPECT_LT(x1 - x0, 2.0 * radius + 0.5);
        EXPECT_GT(y0, -radius - 0.5);
        EXPECT_LT(y1, radius + 0.5);
      }
      double minHeight = 0.0;
      double maxHeight = 0.0;
      double diameter = 0.0;
      Measure(sheet, hole, minHeight, maxHeight, diameter);
      EXPECT_NEAR(diameter, 2.0 * radius, 0.05);
      EXPECT_NEAR(minHeight, kHeight - radius * std::tan(tilt), 0.1);
      EXPECT_NEAR(maxHeight, kHeight + radius * std::tan(tilt), 0.1);
    }
  }
}

// The same tubes through a sheet folded along the line of their centres: each foot turns by 40° where
// it crosses the fold, a corner that the last pass's closed boundary may not have. No pass closes a
// collar, and there is no flange hole.
TEST(FlangeHoles, ACollarWhoseFootTurnsAtAFoldIsNoFlangeHole)
{
  const double tilt = 20.0 * std::numbers::pi / 180.0;
  PanelWithFlangeHoles sheet(
      VyrBodyBuilder::TubesThroughTiltedSheet(160.0, tilt, 15.0, 30.0, {{-40.0, 0.0}, {40.0, 0.0}}, true), kSize);
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  EXPECT_EQ(sheet.recognised, S_OK);
  EXPECT_TRUE(sheet.Holes().empty());
  const std::string corner =
      "VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Final boundary with discontinuity angle = ";
  int candidates = 0;
  for (std::size_t at = sheet.printed.find(corner); at != std::string::npos; at = sheet.printed.find(corner, at + 1))
  {
    ++candidates;
    EXPECT_NEAR(std::atof(sheet.printed.c_str() + at + corner.size()), 140.0, 3.0) << sheet.printed;
  }
  EXPECT_EQ(candidates, 2) << sheet.printed;
}

// A rule whose range has no maximum lifts the height limit; one whose largest diameter is below
// the collar's height rejects it.
TEST(FlangeHoles, TheRulesDiametersBoundTheHeight)
{
  {
    PanelWithFlangeHoles low({{"VyrQelTopMeshFlangeHole", {1.0, 10.0}}});
    ASSERT_TRUE(SUCCEEDED(low.part.built));
    EXPECT_EQ(low.recognised, S_OK);
    EXPECT_TRUE(low.Holes().empty());
  }
  {
    PanelWithFlangeHoles high({{"VyrQelTopSuppressFlangeHole", {1.0, kCollarHeight + 1.0}}});
    ASSERT_TRUE(SUCCEEDED(high.part.built));
    EXPECT_EQ(high.Holes().size(), 1u);
  }
}

// Under a meshing rule taking [30, 50) the collar is one domain with two active contours and
// two constrained vertices, one on each, as far apart as the bend's foot and the lip (√(5² + 12²)).
TEST(FlangeHoles, AMeshingRuleMakesTheCollarARingWithAFacingPair)
{
  PanelWithFlangeHoles panel({{"VyrQelStMeshFlangeHoleRule", {30.0, 50.0}}});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.Holes().size(), 1u);
  VyrQelTopFeature* hole = panel.Holes()[0];
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHoles(panel.part.Algorithms()), S_OK);
  ExpectTopologySound(*panel.part.Manager());

  const std::vector<VyrQelTopVertex*> constrained = FacingPair(panel, hole);
  ASSERT_EQ(constrained.size(), 2u);
  double a[3];
  double b[3];
  constrained[0]->GetCurrentCoor(a);
  constrained[1]->GetCurrentCoor(b);
  const double expected = std::hypot(kBendRadius, kCollarHeight);
  EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), expected, 0.1);
}

// Under a suppression rule taking [30, 50) the collar's faces go and one streamed geometric feature
// of shape 9 keeps the measured diameter and height. Run after the load, whose support update ends
// the repairs of the support, the removal cannot fill the collar's place: the face with a hole is
// made by the load itself, before that update (next test).
TEST(FlangeHoles, ASuppressionRuleReplacesTheCollarByAFaceWithAHole)
{
  PanelWithFlangeHoles panel({{"VyrQelTopRuleSuppressFlangeHole", {30.0, 50.0}}});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.Holes().size(), 1u);
  // The collar's own rule query finds the rule, whose diameters hold it.
  VyrQelList<VyrIQelRule> rules;
  ASSERT_EQ(panel.Holes()[0]->GetRules(rules), S_OK);
  EXPECT_EQ(rules.Size(), 1);
  EXPECT_EQ(panel.Holes()[0]->IsInScope(rules), 1);
  const std::vector<VyrQelTopFace*> collar = FacesOf(panel, panel.Holes()[0]);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  Measure(panel, panel.Holes()[0], minHeight, maxHeight, diameter);
  VyrQelTopManager* manager = panel.part.Manager();
  ASSERT_EQ(manager->GetTessSupport()->GetBuildState(), VyrQelTessBuildState::Finished);
  const int faces = manager->GetNumberOfFace();
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHolesRemoval(panel.part.Algorithms()), S_OK);
  ExpectTopologySound(*manager);
  EXPECT_TRUE(panel.Holes().empty());
  EXPECT_EQ(manager->GetNumberOfFace(), faces);
  for (const VyrQelTopFace* face : collar)
  {
    EXPECT_LE(face->IsActive(), 0) << face->GetTag();
    EXPECT_GT(face->IsFlagged(0x20), 0) << face->GetTag();
  }

  VyrQelList<VyrQelGeometricFeature> streamed;
  manager->GetStreamedGeometricFeatures(VyrQelShapeFlangeHole, streamed);
  ASSERT_EQ(streamed.Size(), 1);
  ASSERT_EQ(streamed[0]->GetNumberOfGeometricParameters(), 2);
  double diameters[2] = {0.0, 0.0};
  double heights[2] = {0.0, 0.0};
  ASSERT_EQ(streamed[0]->GetGeometricParameter(0, diameters), S_OK);
  ASSERT_EQ(streamed[0]->GetGeometricParameter(1, heights), S_OK);
  EXPECT_NEAR(diameters[0], diameter, 1e-9);
  EXPECT_NEAR(diameters[1], diameter, 1e-9);
  EXPECT_NEAR(heights[1], maxHeight, 1e-9);
  EXPECT_NEAR(diameters[0], kCollarDiameter, 0.2);
  EXPECT_NEAR(heights[1], kCollarHeight, 0.05);
}

// Loaded with the suppression rule, the collar goes while the support is still being built, so the
// fill of its place succeeds: one active face with two contours stands where the collar was, round
// the Ø40 rim and round the foot of the R5 bend (Ø50).
TEST(FlangeHoles, TheLoadFillsTheSuppressedCollarsPlaceWithAFaceWithAHole)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddFlangeHoleRule(*rules.Get(), "VyrQelTopRuleSuppressFlangeHole", 30.0, 50.0);
  VyrTestMeshPart meshPart("2D");
  BuiltPart part("pressed-panel.step", kSize, meshPart.part, rules.Get());
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  ExpectTopologySound(*manager);

  const double rim = std::numbers::pi * kCollarDiameter;
  const double foot = std::numbers::pi * (kCollarDiameter + 2.0 * kBendRadius);
  const auto near = [](double length, double expected) { return std::abs(length - expected) < 0.02 * expected; };
  int filled = 0;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    if (face->IsActive() <= 0)
      continue;
    std::vector<double> lengths;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    {
      double length = 0.0;
      for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
        if (VyrQelTopEdge* edge = contour->GetEdgeAt(index))
          length += edge->GetLengthOnTess();
      lengths.push_back(length);
    }
    if (lengths.size() == 2 && ((near(lengths[0], rim) && near(lengths[1], foot)) ||
                                (near(lengths[0], foot) && near(lengths[1], rim))))
      ++filled;
  }
  EXPECT_EQ(filled, 1);
  VyrQelList<VyrQelGeometricFeature> streamed;
  manager->GetStreamedGeometricFeatures(VyrQelShapeFlangeHole, streamed);
  EXPECT_EQ(streamed.Size(), 1);
}

// A rule that takes no flange hole leaves the topology as it is.
TEST(FlangeHoles, ARuleOutsideTheCollarsDiameterRemovesNothing)
{
  PanelWithFlangeHoles panel({{"VyrQelTopRuleSuppressFlangeHole", {50.0, 80.0}}});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.Holes().size(), 1u);
  VyrQelList<VyrIQelRule> rules;
  ASSERT_EQ(panel.Holes()[0]->GetRules(rules), S_OK);
  EXPECT_EQ(rules.Size(), 1);
  EXPECT_EQ(panel.Holes()[0]->IsInScope(rules), 0);
  const int facesBefore = panel.part.Manager()->GetNumberOfFace();
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHolesRemoval(panel.part.Algorithms()), S_OK);
  EXPECT_EQ(panel.Holes().size(), 1u);
  EXPECT_EQ(panel.part.Manager()->GetNumberOfFace(), facesBefore);
  VyrQelList<VyrQelGeometricFeature> streamed;
  panel.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeFlangeHole, streamed);
  EXPECT_EQ(streamed.Size(), 0);
}

// The sampling step is a quarter of the topology size: a size of 0 measures nothing, and a tiny
// one caps the samples instead of asking for more points than memory holds.
TEST(FlangeHoles, TheMeasureNeedsATopologySize)
{
  PanelWithFlangeHoles panel({});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.Holes().size(), 1u);
  VyrQelTopSkin skin(panel.part.Algorithms(), 1);
  ASSERT_EQ(panel.Holes()[0]->GetAllFaces(&skin), S_OK);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  ASSERT_EQ(VyrQelTopFeatureFlangeHole::ComputeParameters(panel.part.Manager(), skin, 0.0, minHeight, maxHeight,
                                                          diameter),
            S_OK);
  EXPECT_EQ(minHeight, DBL_MAX);
  EXPECT_EQ(maxHeight, -DBL_MAX);
  EXPECT_EQ(diameter, -1.0);
  ASSERT_EQ(VyrQelTopFeatureFlangeHole::ComputeParameters(panel.part.Manager(), skin, 1e-12, minHeight, maxHeight,
                                                          diameter),
            S_OK);
  EXPECT_NEAR(diameter, kCollarDiameter, 0.2);
  EXPECT_NEAR(maxHeight, kCollarHeight, 0.05);
}

// The recognition rule registers the collar that a meshing rule takes, on its ring domain, once,
// and records the creation in the topology stream; without a meshing rule it registers nothing.
TEST(FlangeHoleRule, RegistersTheCollarThatAMeshingRuleTakes)
{
  PanelWithFlangeHoles panel({{"VyrQelStMeshFlangeHoleRule", {30.0, 50.0}}});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHoles(panel.part.Algorithms()), S_OK);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFlangeHole", rule), S_OK);
  const auto phase = [](int n) { return static_cast<VyrQelRuleProcessPhase>(n); };
  EXPECT_EQ(rule->Execute(panel.part.topology, phase(1)), S_FALSE);
  ASSERT_EQ(rule->Execute(panel.part.topology, phase(2)), S_OK);
  VyrQelList<VyrQelGeometricFeature> registered;
  panel.rules->GetGeometricFeatures(registered, VyrQelShapeFlangeHole);
  ASSERT_EQ(registered.Size(), 1);
  double diameters[2] = {0.0, 0.0};
  ASSERT_EQ(registered[0]->GetGeometricParameter(0, diameters), S_OK);
  EXPECT_NEAR(diameters[0], kCollarDiameter, 0.2);
  VyrQelList<VyrQelGeometricFeature> streamed;
  panel.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeFlangeHole, streamed);
  EXPECT_EQ(streamed.Size(), 1);

  // A second run finds the creation already recorded and does not record it again.
  ASSERT_EQ(rule->Execute(panel.part.topology, phase(3)), S_OK);
  VyrQelList<VyrQelGeometricFeature> recorded;
  panel.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeFlangeHole, recorded);
  EXPECT_EQ(recorded.Size(), 1);

  // As on a replayed topology, without flange-hole features: the streamed one is registered again,
  // without scope test, and not recorded twice.
  panel.features->DeleteAllFeatures();
  VyrQelList<VyrQelGeometricFeature> before;
  panel.rules->GetGeometricFeatures(before, VyrQelShapeFlangeHole);
  ASSERT_EQ(rule->Execute(panel.part.topology, phase(2)), S_OK);
  VyrQelList<VyrQelGeometricFeature> replayed;
  panel.rules->GetGeometricFeatures(replayed, VyrQelShapeFlangeHole);
  EXPECT_EQ(replayed.Size(), before.Size() + 1);
  recorded.RemoveAll();
  panel.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeFlangeHole, recorded);
  EXPECT_EQ(recorded.Size(), 1);
  rule->Release();

  PanelWithFlangeHoles plain({});
  ASSERT_TRUE(SUCCEEDED(plain.part.built));
  VyrIQelRule* other = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFlangeHole", other), S_OK);
  EXPECT_EQ(other->Execute(plain.part.topology, phase(2)), S_OK);
  VyrQelList<VyrQelGeometricFeature> none;
  plain.rules->GetGeometricFeatures(none, VyrQelShapeFlangeHole);
  EXPECT_EQ(none.Size(), 0);
  other->Release();
}

// A collar that no flange-hole meshing rule holds in its scope is not registered; once a rule's
// range takes its diameter it is.
TEST(FlangeHoleRule, LeavesOutTheCollarThatNoMeshingRuleTakes)
{
  PanelWithFlangeHoles panel({{"VyrQelStMeshFlangeHoleRule", {30.0, 50.0}}});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHoles(panel.part.Algorithms()), S_OK);
  ASSERT_EQ(panel.Holes().size(), 1u);
  VyrQelList<VyrIQelRule> meshRules;
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelStMeshFlangeHoleRule";
  panel.rules->GetRules(meshRules, filter);
  ASSERT_EQ(meshRules.Size(), 1);
  VyrQelFeatureSelection* selection = nullptr;
  ASSERT_EQ(meshRules[0]->GetSelection(selection), S_OK);
  ASSERT_NE(selection, nullptr);
  const unsigned char both[2] = {1, 1};
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFlangeHole", rule), S_OK);
  for (const auto& [low, high, registered] : {std::tuple{60.0, 80.0, 0}, std::tuple{30.0, 50.0, 1}})
  {
    SCOPED_TRACE(low);
    const double diameters[2] = {low, high};
    selection->SetParameterRange(0, both, diameters);
    panel.rules->ResetGeometricFeatures();
    ASSERT_EQ(rule->Execute(panel.part.topology, static_cast<VyrQelRuleProcessPhase>(2)), S_OK);
    VyrQelList<VyrQelGeometricFeature> found;
    panel.rules->GetGeometricFeatures(found, VyrQelShapeFlangeHole);
    EXPECT_EQ(found.Size(), registered);
  }
  rule->Release();
}


// A rule whose range has no maximum lifts the height limit, whatever value it keeps there: the
// same range with its maximum set (5, below the collar's 12 mm height) rejects the collar.
TEST(FlangeHoles, ARangeWithoutMaximumLiftsTheHeightLimit)
{
  for (const bool withMaximum : {true, false})
  {
    SCOPED_TRACE(withMaximum);
    PanelWithFlangeHoles panel({{"VyrQelTopMeshFlangeHole", {1.0, 5.0}}}, withMaximum);
    ASSERT_TRUE(SUCCEEDED(panel.part.built));
    EXPECT_EQ(panel.recognised, S_OK);
    EXPECT_EQ(panel.Holes().size(), withMaximum ? 0u : 1u);
  }
}

// The bend alone is a ring without a free boundary: its longer boundary (the foot, Ø50) is the one
// measured and the shorter (Ø40, at the top of the bend) the lip, so the ring is 40 wide and as high
// as the bend's radius.
TEST(FlangeHoles, ARingWithoutFreeBoundaryIsMeasuredFromItsLongerBoundary)
{
  PanelWithFlangeHoles panel({});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.Holes().size(), 1u);
  VyrQelTopSkin bend(panel.part.Algorithms(), 1);
  for (VyrQelTopFace* face : FacesOf(panel, panel.Holes()[0]))
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (z1 < kBendRadius + 0.5)
      bend.AddFace(face);
  }
  ASSERT_GT(bend.GetNbFaces(), 0);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  ASSERT_EQ(VyrQelTopFeatureFlangeHole::ComputeParameters(panel.part.Manager(), bend, panel.TopologySize(), minHeight,
                                                          maxHeight, diameter),
            S_OK);
  EXPECT_NEAR(diameter, kCollarDiameter, 0.2);
  EXPECT_NEAR(minHeight, kBendRadius, 0.05);
  EXPECT_NEAR(maxHeight, kBendRadius, 0.05);
}

// Where no lip vertex faces the base vertex, the lip is cut in front of it, and a lip of one closed
// edge loses its former vertex. The seams are taken out first, so that the foot keeps only its vertex
// at x = 150 and the lip, one closed edge, only its vertex at x = 105, across the hole from it.
TEST(FlangeHoles, ALipOfOneClosedEdgeIsCutInFrontOfTheBaseVertex)
{
  PanelWithFlangeHoles panel({{"VyrQelStMeshFlangeHoleRule", {30.0, 50.0}}});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.Holes().size(), 1u);
  VyrQelTopFeature* hole = panel.Holes()[0];
  VyrQelTopModifier* modifier = panel.part.Algorithms()->GetModifier();
  ASSERT_TRUE(modifier);
  VyrQelTopVertex* former = nullptr;
  {
    VyrQelTopSkin collar(panel.part.Algorithms(), 1);
    ASSERT_EQ(hole->GetAllFaces(&collar), S_OK);
    VyrQelTopWire* foot = CollarBoundary(collar, false);
    VyrQelTopWire* lip = CollarBoundary(collar, true);
    ASSERT_TRUE(foot && lip);
    MergeAway(*modifier, *foot, VertexNear(*foot, VyrMathPoint(100.0, 120.0, 0.0)));
    MergeAway(*modifier, *lip, VertexNear(*lip, VyrMathPoint(145.0, 120.0, kCollarHeight)));
    former = VertexNear(*lip, VyrMathPoint(105.0, 120.0, kCollarHeight));
  }
  ASSERT_TRUE(former);
  ASSERT_GT(former->IsActive(), 0);

  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHoles(panel.part.Algorithms()), S_OK);
  ExpectTopologySound(*panel.part.Manager());
  EXPECT_LE(former->IsActive(), 0);
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureDomain(panel.part.Algorithms(), hole, domain), S_OK);
  ASSERT_TRUE(domain);
  std::vector<VyrMathPoint> constrained;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  ASSERT_EQ(contours.Size(), 2);
  VyrQelListOfTopologicalObject seen(1);
  for (VyrQelTopologicalObject* object : contours)
  {
    auto* contour = static_cast<VyrQelTopDomainContour*>(object);
    for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      contour->GetComponentAt(index)->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && vertex->IsConstraint() > 0 && seen.Append(vertex) == S_OK)
        {
          double xyz[3];
          vertex->GetCurrentCoor(xyz);
          constrained.emplace_back(xyz);
        }
    }
  }
  ASSERT_EQ(constrained.size(), 2u);
  std::sort(constrained.begin(), constrained.end(),
            [](const VyrMathPoint& a, const VyrMathPoint& b) { return a.GetZ() < b.GetZ(); });
  EXPECT_LT((constrained[0] - VyrMathPoint(150.0, 120.0, 0.0)).Norm(), 0.01);
  EXPECT_LT((constrained[1] - VyrMathPoint(145.0, 120.0, kCollarHeight)).Norm(), 0.05);
}

// As above, but the lip's vertex in front of the base vertex, merged away, is marked unconstrained
// first, so that the cut cannot activate it again: the lip stays whole with its one vertex at
// x = 105, and the vertex that the cut names is paired with the base vertex all the same.
TEST(FlangeHoles, ALipVertexThatCannotBeActivatedIsStillPairedWithTheBaseVertex)
{
  PanelWithFlangeHoles panel({{"VyrQelStMeshFlangeHoleRule", {30.0, 50.0}}});
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.Holes().size(), 1u);
  VyrQelTopModifier* modifier = panel.part.Algorithms()->GetModifier();
  ASSERT_TRUE(modifier);
  VyrQelTopVertex* base = nullptr;
  VyrQelTopVertex* facing = nullptr;
  VyrQelTopVertex* former = nullptr;
  {
    VyrQelTopSkin collar(panel.part.Algorithms(), 1);
    ASSERT_EQ(panel.Holes()[0]->GetAllFaces(&collar), S_OK);
    VyrQelTopWire* foot = CollarBoundary(collar, false);
    VyrQelTopWire* lip = CollarBoundary(collar, true);
    ASSERT_TRUE(foot && lip);
    MergeAway(*modifier, *foot, VertexNear(*foot, VyrMathPoint(100.0, 120.0, 0.0)));
    base = VertexNear(*foot, VyrMathPoint(150.0, 120.0, 0.0));
    facing = VertexNear(*lip, VyrMathPoint(145.0, 120.0, kCollarHeight));
    MergeAway(*modifier, *lip, facing);
    former = VertexNear(*lip, VyrMathPoint(105.0, 120.0, kCollarHeight));
  }
  ASSERT_TRUE(base && facing && former);
  ASSERT_EQ(modifier->StreamConstraintState(facing, 0), S_OK);
  ASSERT_LE(facing->IsActive(), 0);
  ASSERT_GT(former->IsActive(), 0);

  // Before the faces are clustered an unconstrained vertex stays inactive.
  VyrQelTopManager& manager = *panel.part.Manager();
  const VyrQelSurfaceMeshStep step = manager.GetStep();
  manager.SetStep(VyrQelStepTopologyDefinition);
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFlangeHoles(panel.part.Algorithms()), S_OK);
  manager.SetStep(step);
  ExpectTopologySound(*panel.part.Manager());
  EXPECT_LE(facing->IsActive(), 0);
  EXPECT_GT(former->IsActive(), 0);
  EXPECT_GT(base->IsConstraint(), 0);
  EXPECT_GT(facing->IsConstraint(), 0);
}

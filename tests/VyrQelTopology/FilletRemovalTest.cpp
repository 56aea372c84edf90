// Fillet removal on the L-bracket, whose bend (radius 6 about the line x = z = 6, 70 long along y)
// is marked as a fillet to remove: a sharp edge replaces it along its middle.
#include "MadePart.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletRemoval.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrTestMeshPart.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace
{
constexpr double kRadius = 6.0;
constexpr double kLength = 70.0;

std::vector<VyrQelTopEdge*> ActiveEdges(const VyrQelTopManager& manager)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive())
      edges.push_back(edge);
  return edges;
}

// Whether every point of the edge's curve satisfies the test.
template <class Test>
bool EveryPoint(const VyrQelTopEdge* edge, Test test)
{
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve || curve->GetNumberOfPoints() < 2)
    return false;
  for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    curve->GetCoordinatesAt(i, xyz);
    if (!test(xyz))
      return false;
  }
  return true;
}

// The lines where the bend meets the two legs: (6, y, 0) and (0, y, 6).
bool OnATangentLine(const double* p)
{
  const double tolerance = 1e-3;
  return (std::abs(p[0] - kRadius) < tolerance && std::abs(p[2]) < tolerance) ||
         (std::abs(p[0]) < tolerance && std::abs(p[2] - kRadius) < tolerance);
}

// Halfway round the bend: at 45 degrees, on the support's triangles (whose chords sag a little).
bool AlongTheMiddle(const double* p)
{
  const double radius = std::hypot(p[0] - kRadius, p[2] - kRadius);
  return std::abs(p[0] - p[2]) < 0.05 && radius < kRadius + 1e-3 && radius > kRadius - 0.2;
}

bool MarkTheBend(BuiltPart& part)
{
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  if (fillets.size() != 1)
    return false;
  VyrQelTopFeature* feature = part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeFilletToRemove);
  if (!feature || !feature->GetBaseSkin())
    return false;
  for (int i = 0; i < fillets.front()->GetNbFaces(); ++i)
    if (VyrQelTopFace* face = fillets.front()->GetFace(i))
      feature->GetBaseSkin()->AddFace(face);
  return feature->GetBaseSkin()->GetNbFaces() > 0;
}
}  // namespace

TEST(FilletRemoval, WithoutFilletToRemoveNothingChanges)
{
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopFilletRemoval(nullptr).Prepare(), E_UNEXPECTED);

  VyrTestMeshPart mesh("bracket");
  BuiltPart part("l-bracket.step", 2.0, mesh.part);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopEdge*> before = ActiveEdges(*part.Manager());

  VyrQelTopFilletRemoval removal(part.Algorithms());
  EXPECT_EQ(removal.Prepare(), S_OK);
  EXPECT_EQ(removal.GetNumberOfShapes(), 0);
  EXPECT_EQ(removal.ClassifySideEdges(), S_FALSE);
  EXPECT_EQ(removal.ComputeMiddleCurves(), S_FALSE);
  EXPECT_EQ(removal.ComputeCornerCurves(), S_FALSE);
  EXPECT_EQ(removal.ComputeSecondaryCurves(), S_FALSE);
  EXPECT_EQ(removal.ModifyTopology(), S_FALSE);
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(part.Algorithms()), S_OK);
  EXPECT_EQ(ActiveEdges(*part.Manager()), before);

  // A feature on a face that no fillet holds (a leg) has no shape to remove.
  VyrQelTopFace* leg = nullptr;
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face && !leg; face = face->GetNext())
    if (!part.Fillets()->GetFilletFromFace(face))
      leg = face;
  ASSERT_NE(leg, nullptr);
  VyrQelTopFeature* feature = part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeFilletToRemove);
  ASSERT_TRUE(feature && feature->GetBaseSkin());
  feature->GetBaseSkin()->AddFace(leg);
  VyrQelTopFilletRemoval onALeg(part.Algorithms());
  EXPECT_EQ(onALeg.Prepare(), S_OK);
  EXPECT_EQ(onALeg.GetNumberOfShapes(), 0);
  EXPECT_EQ(onALeg.Run(), S_OK);
  EXPECT_EQ(ActiveEdges(*part.Manager()), before);
  ExpectTopologySound(*part.Manager());
}

TEST(FilletRemoval, TheBendBecomesOneSharpEdgeAlongItsMiddle)
{
  VyrTestMeshPart mesh("bracket");
  BuiltPart part("l-bracket.step", 2.0, mesh.part);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_TRUE(MarkTheBend(part));
  std::set<VyrQelTopEdge*> tangentLines;
  std::set<VyrQelTopEdge*> before;
  for (VyrQelTopEdge* edge : ActiveEdges(*part.Manager()))
  {
    before.insert(edge);
    if (EveryPoint(edge, OnATangentLine))
      tangentLines.insert(edge);
  }
  ASSERT_EQ(tangentLines.size(), 2u);

  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(part.Algorithms()), S_OK);

  double middleLength = 0.0;
  for (VyrQelTopEdge* edge : ActiveEdges(*part.Manager()))
  {
    EXPECT_FALSE(EveryPoint(edge, OnATangentLine)) << "a side of the bend stays active";
    if (!before.count(edge) && EveryPoint(edge, AlongTheMiddle))
      middleLength += edge->GetLengthOnTess();
  }
  EXPECT_NEAR(middleLength, kLength, 0.01 * kLength);
  ExpectTopologySound(*part.Manager());
}

// A middle curve that an edge already follows is not made again: a second removal finds the
// middle edges it made, leaves the active ones alone and activates again those that were taken out.
TEST(FilletRemoval, ASecondRemovalReusesTheMiddleEdges)
{
  VyrTestMeshPart mesh("bracket");
  BuiltPart part("l-bracket.step", 2.0, mesh.part);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_TRUE(MarkTheBend(part));
  std::set<VyrQelTopEdge*> before;
  for (VyrQelTopEdge* edge : ActiveEdges(*part.Manager()))
    before.insert(edge);
  const auto middleEdges = [&] {
    std::vector<VyrQelTopEdge*> middle;
    for (VyrQelTopEdge* edge : ActiveEdges(*part.Manager()))
      if (!before.count(edge) && EveryPoint(edge, AlongTheMiddle))
        middle.push_back(edge);
    return middle;
  };
  const auto lengthOf = [](const std::vector<VyrQelTopEdge*>& edges) {
    double length = 0.0;
    for (const VyrQelTopEdge* edge : edges)
      length += edge->GetLengthOnTess();
    return length;
  };

  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(part.Algorithms()), S_OK);
  const std::vector<VyrQelTopEdge*> first = middleEdges();
  ASSERT_NEAR(lengthOf(first), kLength, 0.01 * kLength);

  // Again, with the middle edges active: nothing along the middle changes.
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(part.Algorithms()), S_OK);
  EXPECT_EQ(middleEdges(), first);
  ExpectTopologySound(*part.Manager());

  // Again, with one middle edge taken out: that one edge comes back, and no other is made.
  if (first.size() != 1)
    GTEST_SKIP() << "the middle line is made of " << first.size() << " edges";
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(part.Algorithms()->GetModifier()->InactivateEdge(first.front(), merged, 0, 1, nullptr), S_OK);
  ASSERT_FALSE(first.front()->IsActive());
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(part.Algorithms()), S_OK);
  EXPECT_EQ(middleEdges(), first);
  ExpectTopologySound(*part.Manager());
}

// Where a connection meets the middle curve: continuing what ends on the side. A removed fillet's
// middle line is continued unless it runs parallel to the middle; an edge only when it arrives
// within 60 degrees of the perpendicular, else the plain nearest point.
TEST(FilletRemoval, AConnectionContinuesAFilletAtAnyAngleAndAnEdgeOnlyWhenItArrivesSteeply)
{
  const double xyz[] = {0.0, 0.0, 0.0, 50.0, 0.0, 0.0, 100.0, 0.0, 0.0};
  auto* middle = new VyrQelTessCurve(3, xyz, 1, nullptr);
  struct Case
  {
    const char* name;
    double degrees;  // off the perpendicular to the middle
    double minimumCosine;
    double footX;
  };
  constexpr double kFillet = 2.220446049250313e-16;
  constexpr double kEdge = 0.5;
  const auto along = [](double degrees) { return 50.0 + 10.0 * std::tan(degrees * std::numbers::pi / 180.0); };
  const Case cases[] = {
      {"steep fillet", 30.0, kFillet, along(30.0)},
      {"steep edge", 30.0, kEdge, along(30.0)},
      {"oblique fillet", 70.0, kFillet, along(70.0)},
      {"oblique edge", 70.0, kEdge, 50.0},
      // The continuation passes the middle's end 1000 away: its nearest point is that end.
      {"grazing fillet", 89.99, kFillet, 100.0},
      {"grazing edge", 89.99, kEdge, 50.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double angle = c.degrees * std::numbers::pi / 180.0;
    const double tangent[3] = {std::sin(angle), -std::cos(angle), 0.0};
    const double p[3] = {50.0, 10.0, 0.0};
    double foot[3] = {0.0, 0.0, 0.0};
    ASSERT_TRUE(VyrQelTopFilletRemoval::ContinuedFoot(middle, p, tangent, c.minimumCosine, foot));
    EXPECT_NEAR(foot[0], c.footX, 1e-9);
    EXPECT_NEAR(foot[1], 0.0, 1e-9);
  }
  middle->Release();
}

// Asked by a rule: the build finds the bend in the rule's ranges (width up to 20, radius up to 100)
// and removes it; a rule whose radii stop below the bend's leaves the bend as it is.
TEST(FilletRemoval, ARemovalRuleTakesTheBendOutWhileTheTopologyIsBuilt)
{
  struct Case
  {
    const char* name;
    RemovalRange radii;
    bool removed;
  };
  const Case cases[] = {
      {"bend in range", {true, true, 0.0, 100.0}, true},
      {"radii below the bend", {true, true, 0.0, 3.0}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestMeshPart mesh("bracket");
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    ASSERT_NE(AddRemovalRule(*rules, {true, true, 0.0, 20.0}, c.radii), nullptr);
    BuiltPart part("l-bracket.step", 2.0, mesh.part, rules.Get());
    ASSERT_TRUE(SUCCEEDED(part.built));
    int sides = 0;
    double middleLength = 0.0;
    for (VyrQelTopEdge* edge : ActiveEdges(*part.Manager()))
    {
      sides += EveryPoint(edge, OnATangentLine) ? 1 : 0;
      if (EveryPoint(edge, AlongTheMiddle))
        middleLength += edge->GetLengthOnTess();
    }
    EXPECT_EQ(sides, c.removed ? 0 : 2);
    EXPECT_NEAR(middleLength, c.removed ? kLength : 0.0, 0.01 * kLength);
    ExpectTopologySound(*part.Manager());
    part.topology->SetRulesSet(nullptr);
  }
}

// The hat rail's four bends, 400 long: with a removal rule their eight tangent lines give way to
// four middle edges, and the legs on both sides of each bend become one domain.
TEST(FilletRemoval, TheHatRailLosesItsFourBends)
{
  struct Counts
  {
    int longEdges = 0;
    int domains = 0;
  };
  const auto build = [](bool withRule) {
    Counts counts;
    VyrTestMeshPart mesh("rail");
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    if (withRule)
      AddRemovalRule(*rules, {true, true, 0.0, 20.0}, {true, true, 0.0, 100.0});
    BuiltPart part("hat-rail.step", 4.0, mesh.part, rules.Get());
    EXPECT_TRUE(SUCCEEDED(part.built));
    if (!part.Manager())
      return counts;
    EXPECT_EQ(part.AllFillets().size(), 4u);
    for (VyrQelTopEdge* edge : ActiveEdges(*part.Manager()))
      counts.longEdges += std::abs(edge->GetLengthOnTess() - 400.0) < 4.0 ? 1 : 0;
    counts.domains = part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
    ExpectTopologySound(*part.Manager());
    part.topology->SetRulesSet(nullptr);
    return counts;
  };
  const Counts kept = build(false);
  const Counts removed = build(true);
  EXPECT_EQ(removed.longEdges, kept.longEdges - 8 + 4);
  EXPECT_EQ(removed.domains, kept.domains - 4);
}

// The pressed panel's collar (a Ø40 wall 12 mm high on an R5 bend) through whole requests of the
// host's surface mesher: under a flange-hole meshing rule the collar is meshed as its own ring and the
// mesh is sound against the panel; under a suppression rule the collar goes and stays gone when the
// stored topology is replayed.
#include "VyrSurfaceMeshCheck.h"
#include "VyrTestHostPart.h"

#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kSize = 2.5;
// The panel as built: a 180 × 240 sheet with corners of R15, two Ø10 holes, a slot round the bead
// and the collar, whose lip is a Ø40 circle; its area as the corpus index gives it.
constexpr double kPi = std::numbers::pi;
constexpr double kBorder = 2.0 * (180.0 + 240.0) - 8.0 * 15.0 + 2.0 * kPi * 15.0 + 2.0 * kPi * 10.0 + kPi * 40.0;
constexpr double kArea = 43358.91;

// A rule of the late type taking flange holes of diameters in [low, high).
void AddFlangeHoleRule(VyrQelRulesSet& rules, const char* lateType, double low, double high)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  rule->Initialize();
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(VyrQelShapeFlangeHole);
  const unsigned char both[2] = {1, 1};
  const double diameters[2] = {low, high};
  selection->SetParameterRange(0, both, diameters);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// The panel with the host's rules of the size and one flange-hole rule of the late type.
struct Panel
{
  explicit Panel(const char* lateType) : part(VyrTestMadeExample("pressed-panel"), "panel", kSize)
  {
    VyrHostOptions options;
    options.Command = VyrHostCommand::Surface;
    options.Size = kSize;
    VyrQelRulesSet_var rules;
    std::string message;
    EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    AddFlangeHoleRule(*rules, "VyrQelTopRuleRecognizeFlangeHole", 30.0, 50.0);
    AddFlangeHoleRule(*rules, lateType, 30.0, 50.0);
    VyrUnicodeString text;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);
    part.Part()->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Surface), text);
  }

  VyrTestHostPart part;
};

// The nodes of the part on a circle about the collar's axis, of that radius and height.
int NodesOnCircle(const VyrTestHostPart& part, double radius, double z)
{
  int count = 0;
  for (const VyrTestHostPart::Point& p : part.Nodes())
    if (std::abs(std::hypot(p[0] - 125.0, p[1] - 120.0) - radius) < 1e-3 && std::abs(p[2] - z) < 1e-3)
      ++count;
  return count;
}
}  // namespace

// The meshing rule takes the collar: the mesher places the collar's specifications and the mesh of
// the whole panel is sound: no broken element, no side of three elements, neighbours turned alike,
// its border on the panel's free edges and as long as they are, every node on the panel, and the
// panel's area covered.
TEST(FlangeHoleRequest, AMeshingRuleMeshesTheCollarAndTheMeshIsSound)
{
  Panel panel("VyrQelStMeshFlangeHoleRule");
  std::string traced;
  ASSERT_TRUE(SUCCEEDED(panel.part.Mesh(traced))) << panel.part.ReportedKeys();
  EXPECT_NE(traced.find("Rule:VyrQelStMeshFlangeHoleRule NbFeature:1 NbInScope:1"), std::string::npos) << traced;

  const VyrSurfaceReport report = VyrCheckSurfaceMesh(panel.part.Part(), panel.part.Body(), 0.1 * kSize, 0.5 * kSize);
  EXPECT_GT(report.elements, 0);
  EXPECT_EQ(report.broken, 0);
  EXPECT_EQ(report.overusedSides, 0);
  EXPECT_EQ(report.flippedSides, 0);
  EXPECT_EQ(report.nodesOffTheBody, 0);
  EXPECT_EQ(report.borderSidesOffTheBody, 0);
  EXPECT_LE(report.borderLength, 1.01 * kBorder);
  EXPECT_GE(report.borderLength, 0.99 * kBorder);
  EXPECT_NEAR(report.area, kArea, 0.02 * kArea);
  // The lip and the bend's foot each carry a ring of nodes.
  EXPECT_GE(NodesOnCircle(panel.part, 20.0, 12.0), 6);
  EXPECT_GE(NodesOnCircle(panel.part, 25.0, 0.0), 6);
}

// The suppression rule takes the collar out, and the requests after it replay what the one before
// stored: the collar stays out, and from the first replay on the topology is stored again byte for
// byte.
TEST(FlangeHoleRequest, ASuppressedCollarStaysOutThroughTheReplays)
{
  Panel panel("VyrQelTopRuleSuppressFlangeHole");
  std::string traced;
  ASSERT_TRUE(SUCCEEDED(panel.part.Mesh(traced))) << panel.part.ReportedKeys();
  EXPECT_EQ(NodesOnCircle(panel.part, 20.0, 12.0), 0);  // nothing stands on the collar's lip
  EXPECT_GE(NodesOnCircle(panel.part, 25.0, 0.0), 6);   // the bend's foot is a hole's rim

  ASSERT_TRUE(SUCCEEDED(panel.part.Mesh(traced))) << panel.part.ReportedKeys();
  EXPECT_NE(traced.find("Unstream Topology ENDED"), std::string::npos);
  EXPECT_EQ(NodesOnCircle(panel.part, 20.0, 12.0), 0);
  const std::vector<VyrTestHostPart::Point> nodes = panel.part.Nodes();
  const std::vector<unsigned char> stored = panel.part.Stored("Topology");
  ASSERT_FALSE(stored.empty());

  ASSERT_TRUE(SUCCEEDED(panel.part.Mesh(traced))) << panel.part.ReportedKeys();
  EXPECT_NE(traced.find("Unstream Topology ENDED"), std::string::npos);
  EXPECT_EQ(panel.part.Nodes(), nodes);
  EXPECT_EQ(panel.part.Stored("Topology"), stored);
}

// Whole requests of the host's quadrangle surface mesher: its rule set gets the default feature rules
// (fillets, beads, flanges) from the mesher's own parameters, and a recognised fillet is meshed in
// the layers of the rule that takes it.
#include "VyrQelElement.h"
#include "VyrQelNode.h"
#include "VyrSurfaceMeshCheck.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshParts.h"

#include "VyrHostOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;

// The L-bracket as built: legs of 80 and 60 joined by a bend of R6 about the axis x = z = 6, 70 wide
// along y, with five holes; its area as the corpus index gives it.
constexpr double kBendRadius = 6.0;
constexpr double kWidth = 70.0;
constexpr double kArea = 9111.975;

VyrHostOptions QuadOptions(double size)
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Surface;
  options.Mesher = VyrHostMesher::Quad;
  options.Size = size;
  return options;
}

bool OnBend(const VyrTestHostPart::Point& p, double margin)
{
  const double dx = p[0] - kBendRadius;
  const double dz = p[2] - kBendRadius;
  return std::abs(std::hypot(dx, dz) - kBendRadius) < 1e-3 && dx < margin && dz < margin;
}

// The rows of nodes strictly inside the bend, by their angle about its axis (degrees, to 0.1), with
// the number of nodes in each.
std::map<double, int> BendRows(const VyrTestHostPart& part)
{
  std::map<double, int> rows;
  for (const VyrTestHostPart::Point& p : part.Nodes())
    if (OnBend(p, -1e-6))
      ++rows[std::round(std::atan2(p[2] - kBendRadius, p[0] - kBendRadius) * 1800.0 / kPi) / 10.0];
  return rows;
}

// The elements whose every node lies on the bend, ends included, by their number of nodes.
std::map<int, int> BendElements(const VyrTestHostPart& part)
{
  std::map<int, int> elements;
  for (VyrQelElement* element : VyrTestElementsOf(part.Part()))
  {
    bool onBend = true;
    for (int i = 0; i < element->GetNumberOfNodes() && onBend; ++i)
    {
      const double* xyz = element->GetNode(i)->GetCoordinates();
      onBend = OnBend({xyz[0], xyz[1], xyz[2]}, 1e-6);
    }
    if (onBend)
      ++elements[element->GetNumberOfNodes()];
  }
  return elements;
}
}  // namespace

// The bend is a fillet 6√2 ≈ 8.49 wide (the chord between its tangent lines), which at size 2 falls
// in the default rule of 4 layers ([2√12, 2√20]): three rows of 36 nodes (70 / 2 + 1) inside it at
// every 22.5 degrees, and 4 × 35 quadrangles between them, no triangle. The whole mesh is sound and the next request, which replays the stored
// topology, meshes the part alike.
TEST(QuadRulesMesherRequest, TheBendOfTheLBracketIsMeshedInTheLayersOfTheDefaultFilletRule)
{
  constexpr double size = 2.0;
  VyrTestHostPart part(VyrTestMadeExample("l-bracket"), "l-bracket", QuadOptions(size));
  bool replayed = true;
  ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed))) << part.ReportedKeys();
  EXPECT_FALSE(replayed);

  const VyrSurfaceReport report = VyrCheckSurfaceMesh(part.Part(), part.Body(), 0.1 * size, 0.5 * size);
  EXPECT_GT(report.elements, 0);
  EXPECT_EQ(report.broken, 0);
  EXPECT_EQ(report.overusedSides, 0);
  EXPECT_EQ(report.flippedSides, 0);
  EXPECT_EQ(report.nodesOffTheBody, 0);
  EXPECT_EQ(report.borderSidesOffTheBody, 0);
  EXPECT_NEAR(report.area, kArea, 0.02 * kArea);

  const int nodesInARow = static_cast<int>(std::lround(kWidth / size)) + 1;
  const std::map<double, int> expected = {{-157.5, nodesInARow}, {-135.0, nodesInARow}, {-112.5, nodesInARow}};
  EXPECT_EQ(BendRows(part), expected);
  const int rowSides = nodesInARow - 1;
  EXPECT_EQ(BendElements(part), (std::map<int, int>{{4, 4 * rowSides}}));
  const std::vector<VyrTestHostPart::Point> nodes = part.Nodes();
  ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed))) << part.ReportedKeys();
  EXPECT_TRUE(replayed);
  EXPECT_EQ(part.Nodes(), nodes);
}

// At size 5 the pressed panel's bead is a bead to the recognition (at 2.5 its area is too large for
// its perimeter): the recognition keeps on the feature the kind of bead it found, and the default
// bead rule reads that kind to choose the bead spec it registers. The mesh is sound, and the next
// request, which replays the stored topology and its features, registers the bead spec again.
TEST(QuadRulesMesherRequest, TheBeadOfThePressedPanelGetsTheSpecOfTheDefaultBeadRule)
{
  constexpr double size = 5.0;
  VyrTestHostPart part(VyrTestMadeExample("pressed-panel"), "pressed-panel", QuadOptions(size));
  const std::string registered = "Rule:VyrQelStBeadRule_Default NbFeature:1 NbInScope:1 NbRegister:1\n";
  for (const bool second : {false, true})
  {
    SCOPED_TRACE(second);
    std::string traced;
    ASSERT_TRUE(SUCCEEDED(part.Mesh(traced))) << part.ReportedKeys();
    EXPECT_NE(traced.find(registered), std::string::npos);
    EXPECT_EQ(traced.find("Unstream Topology ENDED") != std::string::npos, second);

    const VyrSurfaceReport report = VyrCheckSurfaceMesh(part.Part(), part.Body(), 0.1 * size, 0.5 * size);
    EXPECT_GT(report.elements, 0);
    EXPECT_EQ(report.broken, 0);
    EXPECT_EQ(report.overusedSides, 0);
    EXPECT_EQ(report.flippedSides, 0);
    EXPECT_EQ(report.nodesOffTheBody, 0);
  }
}

// A distribution the user puts on one edge of a partitioned block holds in the hexahedral mesh: the
// edge keeps its count, the edges opposite it in its block follow, and the neighbour keeps the mesh
// size's counts.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrListPtr.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestConnector.h"
#include "VyrTestDistribution.h"
#include "VyrTestHostPart.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr const char* kDistribution = "VyrQelStudioDistributionSpec";
constexpr double kNear = 1e-6;

// The edges of the body that run along x from x0 to x1.
std::vector<VyrCell*> EdgesAlongX(VyrBody* body, double x0, double x1)
{
  std::vector<VyrCell*> edges;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrCell* cell = body->GetCell(1, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    const VyrMathPoint low = box.GetLow();
    const VyrMathPoint high = box.GetHigh();
    if (std::fabs(low[0] - x0) < kNear && std::fabs(high[0] - x1) < kNear &&
        std::fabs(high[1] - low[1]) < kNear && std::fabs(high[2] - low[2]) < kNear)
      edges.push_back(cell);
  }
  return edges;
}

// The nodes of the part on the segment along x from x0 to x1 at (y, z), ends included.
int NodesAlongX(const VyrTestHostPart& host, double x0, double x1, double y, double z)
{
  int count = 0;
  for (const VyrTestHostPart::Point& node : host.Nodes())
    count += node[0] > x0 - kNear && node[0] < x1 + kNear && std::fabs(node[1] - y) < kNear &&
                     std::fabs(node[2] - z) < kNear
                 ? 1
                 : 0;
  return count;
}
}  // namespace

// Two blocks of 10 mm side by side along x at size 5: one x edge of the first asks for 3 elements.
// Its block's four x edges carry 3, the second block's keep 2, and the blocks make 3 · 2 · 2 + 2 · 2 · 2
// hexahedra; so again after the first block is unmeshed and meshed on its own.
TEST(PartitionHexUserDistribution, AnEdgeKeepsItsCountAndItsBlockFollows)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  const std::vector<VyrCell*> firstEdges = EdgesAlongX(host.Body(), 0.0, 10.0);
  ASSERT_EQ(firstEdges.size(), 4u);
  VyrTestDeclareSavedSpecificationType(kDistribution);
  VyrIQelLocalSpecification* spec = host.Create(kDistribution);
  ASSERT_NE(spec, nullptr);
  host.AddSupport(spec, "ConnectorList", {firstEdges.front()});
  auto* distribution = new VyrTestDistribution();
  distribution->elements = 3;
  VyrListPtr<VyrBaseUnknown> references;
  references.Append(distribution);
  ASSERT_EQ(spec->SetExternalReferences("VyrQelStudioDistribution", references), S_OK);
  distribution->Release();

  const auto expectDistributed = [&host]
  {
    int hexahedra = 0;
    int others = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
      (std::string(element->GetConnectivity()->GetName()) == "HE8" ? hexahedra : others) += 1;
    EXPECT_EQ(hexahedra, 20);
    EXPECT_EQ(others, 0);

    int violations = -1;
    host.Part()->GetParameter("Mesh", "NbSeedViolations", violations);
    EXPECT_EQ(violations, 0);
    for (double y : {0.0, 10.0})
      for (double z : {0.0, 10.0})
      {
        SCOPED_TRACE("y " + std::to_string(y) + ", z " + std::to_string(z));
        EXPECT_EQ(NodesAlongX(host, 0.0, 10.0, y, z), 4);
        EXPECT_EQ(NodesAlongX(host, 10.0, 20.0, y, z), 3);
      }
  };

  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  expectDistributed();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrQelTopRegion* first = VyrTestHostEdition::Volumes(regions[0]) == 12 ? regions[0] : regions[1];
  ASSERT_EQ(VyrTestHostEdition::Volumes(first), 12);
  VyrQelListOfTopologicalObject selection;
  selection.Append(first);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 0), S_OK);
  EXPECT_EQ(VyrTestHostEdition::Volumes(first), 0);
  ASSERT_EQ(edition.Mesher().LocalMesh(selection), S_OK) << host.ReportedKeys();
  EXPECT_EQ(VyrTestHostEdition::Volumes(first), 12);
  expectDistributed();
}

// A distribution the user puts on one edge of a partitioned block holds in the hexahedral mesh: the
// edge keeps its count, the edges opposite it in its block follow, and the neighbour keeps the mesh
// size's counts. A block that meshed neighbours of unlike counts leave no structured mesh to fill is
// meshed by the free technique against their faces, and again with a neighbour meshed anew. A
// distribution that answers for its own geometry takes the partitions its link gives.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelStDistributionSpec.h"
#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathBox.h"
#include "VyrMetaClass.h"
#include "VyrMsgCatalog.h"
#include "VyrQelElement.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelPath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrResult.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr unsigned char kMark = 7;  // put by the test on studio objects, to tell old ones from new
constexpr double kNear = 1e-6;

// The edges of the body whose bounding box, from low to high, passes the test.
std::vector<VyrCell*> EdgesWhere(VyrBody* body,
                                 const std::function<bool(const VyrMathPoint&, const VyrMathPoint&)>& keep)
{
  std::vector<VyrCell*> edges;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrCell* cell = body->GetCell(1, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    if (keep(box.GetLow(), box.GetHigh()))
      edges.push_back(cell);
  }
  return edges;
}

// The edges of the body that run along x from x0 to x1.
std::vector<VyrCell*> EdgesAlongX(VyrBody* body, double x0, double x1)
{
  return EdgesWhere(body, [&](const VyrMathPoint& low, const VyrMathPoint& high) {
    return std::fabs(low[0] - x0) < kNear && std::fabs(high[0] - x1) < kNear && std::fabs(high[1] - low[1]) < kNear &&
           std::fabs(high[2] - low[2]) < kNear;
  });
}

// The edges of the body that run along y at x.
std::vector<VyrCell*> EdgesAlongY(VyrBody* body, double x)
{
  return EdgesWhere(body, [&](const VyrMathPoint& low, const VyrMathPoint& high) {
    return std::fabs(low[0] - x) < kNear && std::fabs(high[0] - x) < kNear && high[1] - low[1] > kNear &&
           std::fabs(high[2] - low[2]) < kNear;
  });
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
  ASSERT_TRUE(host.Distribute(firstEdges.front(), 3));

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

// Three blocks of 10 mm in a row at size 5: the first asks for 3 elements along y, the last for 5.
// Each meshed alone takes its count on every y edge, 3 · 2 · 2 and 5 · 2 · 2 hexahedra. The middle
// block then stands between faces of 3 and of 5 quadrangles across: no structured mesh joins them, so
// its mapped technique fails, the failure is counted and said, and the free technique fills the block
// with tetrahedra and a pyramid on each quadrangle of the two faces, conforming to the hexahedra. A
// block meshed again beside it meshes it again with it.
TEST(PartitionHexUserDistribution, ABlockBetweenUnlikeMeshedNeighboursIsMeshedFree)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(30.0, 10.0, 10.0, 3, 1, 1), "row", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::HexDominant);
  const std::vector<VyrCell*> first = EdgesAlongY(host.Body(), 0.0);
  const std::vector<VyrCell*> last = EdgesAlongY(host.Body(), 30.0);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(last.size(), 2u);
  ASSERT_TRUE(host.Distribute(first.front(), 3));
  ASSERT_TRUE(host.Distribute(last.front(), 5));

  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 3u);
  VyrQelListOfTopologicalObject all;
  for (VyrQelTopRegion* region : regions)
    all.Append(region);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(all, 0), S_OK);
  const auto meshAlone = [&edition, &host](VyrQelTopRegion* region)
  {
    VyrQelListOfTopologicalObject selection;
    selection.Append(region);
    return edition.Mesher().LocalMesh(selection);
  };
  ASSERT_EQ(meshAlone(regions[0]), S_OK) << host.ReportedKeys();
  ASSERT_EQ(VyrTestHostEdition::Volumes(regions[0]), 12);
  ASSERT_EQ(meshAlone(regions[2]), S_OK) << host.ReportedKeys();
  ASSERT_EQ(VyrTestHostEdition::Volumes(regions[2]), 20);

  EXPECT_EQ(meshAlone(regions[1]), S_OK) << host.ReportedKeys();
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[0]), 12);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[2]), 20);
  int failures = -1;
  host.Part()->GetParameter("Mesh", "NbStructuredFailures", failures);
  EXPECT_EQ(failures, 1);
  EXPECT_NE(host.ReportedKeys().find("PHMERR_003a"), std::string::npos) << host.ReportedKeys();
  VyrUnicodeString text;
  int errors = -1;
  int warnings = -1;
  EXPECT_EQ(edition.Mesher().GetMeshReport(text, errors, warnings), S_OK);
  EXPECT_EQ(errors, 1);
  const std::string report = text.ConvertToChar();
  const std::string said =
      VyrMsgCatalog::BuildMessage("VyrQelPartitionHexMesherError", "OnePHMStructuredFailed").ConvertToChar();
  EXPECT_TRUE(report.ends_with("\n" + said)) << report;

  std::map<std::string, int> kinds;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    ++kinds[std::string(element->GetConnectivity()->GetName())];
  EXPECT_EQ(kinds["HE8"], 32);
  EXPECT_EQ(kinds["PY5"], 3 * 2 + 5 * 2);
  EXPECT_GT(kinds["TE4"], 0);
  EXPECT_EQ(kinds.size(), 3u);

  // The cells fill the three blocks, every face met by one cell on the skin or two inside.
  bool read = false;
  const VyrVolumeReport judged = VyrTestJudgeCells(host, read);
  ASSERT_TRUE(read);
  EXPECT_TRUE(judged.Valid()) << judged.invertedCorners << " inverted corners, " << judged.overusedFaces
                              << " overused faces";
  EXPECT_EQ(judged.openSkinEdges, 0);
  EXPECT_NEAR(judged.volume, 3000.0, 1e-6);
  EXPECT_NEAR(judged.enclosedVolume, 3000.0, 1e-6);

  // Unmeshed and meshed again, the last block takes its free neighbour into the request: the
  // neighbour's volume elements are made anew (a mark put on them goes, where unmeshing the block
  // left it), on the same faces, so as many as before.
  VyrIQelStPartition* middle = regions[1]->GetStudioPartition();
  ASSERT_NE(middle, nullptr);
  const auto marked = [middle]
  {
    int count = 0;
    for (VyrQelStObject* cell = middle->GetFirst(VyrQelStTypeRegion); cell; cell = cell->GetNext())
      count += cell->GetMark() == kMark ? 1 : 0;
    return count;
  };
  const int free = VyrTestHostEdition::Volumes(regions[1]);
  for (VyrQelStObject* cell = middle->GetFirst(VyrQelStTypeRegion); cell; cell = cell->GetNext())
    cell->SetMark(kMark);
  VyrQelListOfTopologicalObject lastBlock;
  lastBlock.Append(regions[2]);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(lastBlock, 0), S_OK);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[2]), 0);
  EXPECT_EQ(marked(), free);
  ASSERT_EQ(meshAlone(regions[2]), S_OK) << host.ReportedKeys();
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[2]), 20);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[1]), free);
  EXPECT_EQ(marked(), 0);
}

// A host's distribution of a type of its own, whose connector list names cells on a path without
// link: the specification answers for its geometry itself, with the partitions of the cells of the
// connector it is given.
constexpr const char* kCellsDistribution = "VyrTestCellsDistribution";

class VyrEQelTestCellsDistributionLink : public VyrIQelGeometryLink
{
  VYR_DECLARE_CLASS(VyrEQelTestCellsDistributionLink)

public:
  static VyrBaseUnknown*& Connector()
  {
    static VyrBaseUnknown* connector = nullptr;
    return connector;
  }
  HRESULT GetTopologicalObjects(VyrIQelLocalSpecification* specification, int& count,
                                VyrQelTopologicalObject**& objects) override
  {
    const VyrIQelGeometryLink_var link(Connector());
    return link ? link->GetTopologicalObjects(specification, count, objects) : E_FAIL;
  }
  HRESULT GetPartitions(VyrIQelLocalSpecification* specification, int& count,
                        VyrIQelStPartition**& partitions) override
  {
    const VyrIQelGeometryLink_var link(Connector());
    return link ? link->GetPartitions(specification, count, partitions) : E_FAIL;
  }
  HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) override
  {
    const VyrIQelGeometryLink_var link(Connector());
    return link ? link->GetLinkedCells(count, cells, paths) : E_FAIL;
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestCellsDistributionLink, VyrIQelGeometryLink, "VyrTestCellsDistribution");
VYR_REGISTER_BOA(VyrIQelGeometryLink, VyrEQelTestCellsDistributionLink);

// The partitions of such a distribution are those of its own link when they cover the edges of its
// connector list, or when it asks for a size: a count of elements is for one edge only.
TEST(PartitionHexUserDistribution, ADistributionLinkedByItselfTakesThePartitionsThatCoverItsEdges)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  const std::vector<VyrCell*> edges = EdgesAlongX(host.Body(), 0.0, 10.0);
  ASSERT_EQ(edges.size(), 4u);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  VyrIQelStudio* studio = edition.Mesher().GetStudio();
  ASSERT_NE(studio, nullptr);
  VyrTestDeclareSavedSpecificationType("VyrQelStudioDistributionSpec");
  VyrMetaClass::LateType(kCellsDistribution, "VyrQelStudioDistributionSpec");
  VyrMetaClass::LateType((std::string(kCellsDistribution) + "_Memory").c_str(), kCellsDistribution);
  auto* bodyPath = new VyrQelPath();
  bodyPath->SetBody(host.Body());

  struct Case
  {
    const char* name;
    std::vector<VyrCell*> listed;  // the connector list's edges
    std::vector<VyrCell*> linked;  // those whose partitions the link gives
    double size;
    int elements;
    HRESULT expected;
  };
  const std::vector<VyrCell*> one{edges[0]};
  const std::vector<VyrCell*> two{edges[0], edges[1]};
  const Case cases[] = {
      {"one edge and its count", one, one, 0.0, 3, S_OK},
      {"two edges at a size", two, two, 2.0, 0, S_OK},
      {"two edges and one count", two, two, 0.0, 3, E_FAIL},
      {"a link short of an edge", two, one, 0.0, 3, E_FAIL},
      {"a link short of an edge at a size", two, one, 2.0, 0, S_OK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelLocalSpecification* local = host.Create(kCellsDistribution);
    ASSERT_NE(local, nullptr);
    host.AddSupport(local, "ConnectorList", c.listed, /*throughConnector=*/false);
    VyrBaseUnknown* connector = VyrTestMakeConnector(bodyPath, c.linked);
    VyrEQelTestCellsDistributionLink::Connector() = connector;
    const VyrIQelStSpec_var handle(local);
    auto* spec = handle ? dynamic_cast<VyrEQelStDistributionSpec*>(handle->GetImpl()) : nullptr;
    ASSERT_NE(spec, nullptr);
    spec->SetStudio(studio);
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &c.size);
    spec->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &c.elements);
    EXPECT_EQ(spec->ComputePartitions(), c.expected);
    if (SUCCEEDED(c.expected))
    {
      VyrQelStListOfPartitions partitions(10);
      ASSERT_EQ(spec->GetPartitions(partitions), S_OK);
      ASSERT_EQ(partitions.GetNumberOf(), static_cast<int>(c.linked.size()));
      // Each partition stands on one of the linked edges.
      for (VyrIQelStPartition* partition : partitions)
      {
        ASSERT_NE(partition, nullptr);
        EXPECT_EQ(partition->GetDimension(), 1);
        VyrQelListOfPath paths;
        VyrListPtrVyrCell cells;
        partition->GetGeometries(paths, cells);
        ASSERT_EQ(cells.Size(), 1);
        EXPECT_NE(std::find(c.linked.begin(), c.linked.end(), cells[1]), c.linked.end());
      }
    }
    spec->SetStudio(nullptr);
    VyrEQelTestCellsDistributionLink::Connector() = nullptr;
    connector->Release();
  }
  bodyPath->Release();
}

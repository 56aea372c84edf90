// A host's edition of a meshed part: local meshing and unmeshing, the ties that follow (a volume
// loses its mesh and gets it back, and what its neighbours stand on stays), and the mesh report.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelElement.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTieServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrTestHostPart.h"
#include "VyrUnicodeString.h"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
VyrQelListOfTopologicalObject ListOf(VyrQelTopRegion* region)
{
  VyrQelListOfTopologicalObject list;
  list.Append(region);
  return list;
}

// The studio faces on each domain of the region, in the region's order.
std::vector<int> FacesOnDomains(const VyrQelTopRegion* region)
{
  std::vector<int> faces;
  for (int d = 0; d < region->GetNumberOfDomains(); ++d)
  {
    short orientation = 0;
    const VyrQelTopDomain* domain = region->GetDomain(d, orientation);
    const VyrIQelStPartition* partition = domain ? domain->GetStudioPartition() : nullptr;
    faces.push_back(partition ? static_cast<int>(partition->GetNumberOf(VyrQelStTypeFace)) : -1);
  }
  return faces;
}

bool IsShared(const VyrQelTopRegion* region, int index)
{
  short orientation = 0;
  const VyrQelTopDomain* domain = region->GetDomain(index, orientation);
  return domain && domain->IsShared();
}

std::map<std::string, int> ElementKinds(const VyrTestHostPart& host)
{
  std::map<std::string, int> kinds;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    ++kinds[std::string(element->GetConnectivity()->GetName())];
  return kinds;
}

struct Report
{
  HRESULT result = E_FAIL;
  std::string text;
  int errors = -1;
  int warnings = -1;
};

Report MeshReport(VyrQelPartitionHexMesherADP& mesher)
{
  Report report;
  VyrUnicodeString text("left over");
  report.result = mesher.GetMeshReport(text, report.errors, report.warnings);
  report.text = text.ConvertToChar();
  return report;
}

// A block of 10 mm in the middle of a box of 30 mm, whose volume is the box less the block.
VyrBody_var BlockInBox()
{
  std::vector<std::array<std::array<double, 3>, 2>> boxes;
  boxes.push_back({std::array<double, 3>{0.0, 0.0, 0.0}, std::array<double, 3>{30.0, 30.0, 30.0}});
  boxes.push_back({std::array<double, 3>{10.0, 10.0, 10.0}, std::array<double, 3>{20.0, 20.0, 20.0}});
  return VyrBodyBuilder::Boxes(boxes);
}

int Ties(VyrTestHostPart& host)
{
  int ties = -1;
  host.Part()->GetParameter("Mesh", "NbTies", ties);
  return ties;
}

// Takes the meshability manager off the mesher and its topology, as before the mesher had one.
void DropMeshability(VyrQelPartitionHexMesherADP& mesher)
{
  struct Steps : VyrQelPartitionHexMesherADP
  {
    using VyrQelPartitionHexMesherADP::_MeshabilityMgr;
  };
  VyrQelMsbMeshabilityMgr*& held = mesher.*(&Steps::_MeshabilityMgr);
  VyrQelTopManager* manager = mesher.GetTopology()->GetTopologyManager();
  if (manager->GetMeshabilityMgr() == held)
    manager->SetMeshabilityMgr(nullptr);
  delete held;
  held = nullptr;
}
}  // namespace

// Two blocks of 2 × 2 × 2 hexahedra. Unmeshing the first takes its hexahedra and the quadrangles
// that only it stands on, and leaves the face it shares with its meshed neighbour; meshing it again
// gives back its hexahedra on that face. A block feeds no sweep source, so the unmeshing that keeps
// sources unmeshes it the same way.
TEST(PartitionHexLocalRequest, ABlockUnmeshedAndMeshedAgainGetsItsHexahedraBack)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK);
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrQelTopRegion* first = regions[0];
  VyrQelTopRegion* second = regions[1];
  ASSERT_EQ(VyrTestHostEdition::Volumes(first), 8);
  ASSERT_EQ(VyrTestHostEdition::Volumes(second), 8);
  const std::vector<int> meshedFaces = FacesOnDomains(first);
  ASSERT_EQ(ElementKinds(host), (std::map<std::string, int>{{"HE8", 16}}));

  // The whole request made the 5 × 3 × 3 nodes of the two blocks' lattice and their 16 hexahedra;
  // a second report tells the same.
  for (int asked = 0; asked < 2; ++asked)
  {
    const Report report = MeshReport(edition.Mesher());
    EXPECT_EQ(report.result, S_OK);
    EXPECT_EQ(report.text, "Partition hex mesh, size 5 mm\n45 nodes created\n16 elements created\nThe mesh is complete.");
    EXPECT_EQ(report.errors, 0);
    EXPECT_EQ(report.warnings, 0);
  }

  VyrQelListOfTopologicalObject selection = ListOf(first);
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, mode), S_OK);
    EXPECT_EQ(VyrTestHostEdition::Volumes(first), 0);
    EXPECT_EQ(VyrTestHostEdition::Volumes(second), 8);
    const std::vector<int> unmeshedFaces = FacesOnDomains(first);
    for (int d = 0; d < first->GetNumberOfDomains(); ++d)
      EXPECT_EQ(unmeshedFaces[static_cast<std::size_t>(d)], IsShared(first, d) ? 4 : 0) << "domain " << d;

    ASSERT_EQ(edition.Mesher().LocalMesh(selection), S_OK) << host.ReportedKeys();
    EXPECT_EQ(VyrTestHostEdition::Volumes(first), 8);
    EXPECT_EQ(VyrTestHostEdition::Volumes(second), 8);
    EXPECT_EQ(FacesOnDomains(first), meshedFaces);
    EXPECT_EQ(edition.Mesher().GetStudio()->GetNumberOf(3), 16);
    // The part holds the hexahedra alone, as after the whole request: no face of either block.
    EXPECT_EQ(ElementKinds(host), (std::map<std::string, int>{{"HE8", 16}}));
    // The local request made the 18 nodes off the shared face and the block's 8 hexahedra.
    const Report report = MeshReport(edition.Mesher());
    EXPECT_EQ(report.result, S_OK);
    EXPECT_EQ(report.text, "Partition hex mesh, size 5 mm\n18 nodes created\n8 elements created\nThe mesh is complete.");
    EXPECT_EQ(report.errors, 0);
  }
}

// Unmeshing a volume that is unmeshed already gives up only the surface mesh that no meshed
// neighbour stands on: a block keeps the face its meshed neighbour stands on, and a cylinder
// unmeshed with its source kept loses that source.
TEST(PartitionHexLocalRequest, UnmeshingAnUnmeshedVolumeKeepsOnlyWhatAMeshedNeighbourStandsOn)
{
  {
    VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex,
                         5.0, VyrHostShape::Hexahedra);
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK);
    const std::vector<VyrQelTopRegion*> regions = edition.Regions();
    ASSERT_EQ(regions.size(), 2u);
    VyrQelTopRegion* first = regions[0];
    VyrQelListOfTopologicalObject selection = ListOf(first);
    std::vector<int> sharedOnly;
    for (int d = 0; d < first->GetNumberOfDomains(); ++d)
      sharedOnly.push_back(IsShared(first, d) ? 4 : 0);
    for (int pass = 0; pass < 2; ++pass)
    {
      SCOPED_TRACE(pass);
      ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 0), S_OK);
      EXPECT_EQ(VyrTestHostEdition::Volumes(first), 0);
      EXPECT_EQ(VyrTestHostEdition::Volumes(regions[1]), 8);
      EXPECT_EQ(FacesOnDomains(first), sharedOnly);
    }
  }
  VyrTestHostPart host(VyrBodyBuilder::Cylinder(5.0, 20.0), "cylinder", VyrHostCommand::Hex, 2.5,
                       VyrHostShape::HexDominant);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK);
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 1u);
  VyrQelListOfTopologicalObject selection = ListOf(regions[0]);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 1), S_OK);
  int kept = 0;
  for (const int faces : FacesOnDomains(regions[0]))
    kept += faces > 0;
  ASSERT_EQ(kept, 1);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 0), S_OK);
  EXPECT_EQ(FacesOnDomains(regions[0]), std::vector<int>(regions[0]->GetNumberOfDomains(), 0));
  EXPECT_TRUE(ElementKinds(host).empty());
}

// An unmesh starts the counts of a meshing pass again: the eight counters of the techniques (their
// failures and the volumes meshed) and the removed surface meshes; the seed violations and the
// volumes the ordering reported belong to the last mesh and stay, as the mesh report keeps them.
TEST(PartitionHexLocalRequest, AnUnmeshClearsTheCountsOfAPassAndKeepsTheOthers)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK);
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  using Mesher = VyrQelPartitionHexMesherADP;
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    auto& counters = VyrTestMesherSteps::Counters(edition.Mesher());
    counters.fill(3);
    VyrQelListOfTopologicalObject selection = ListOf(regions[0]);
    ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, mode), S_OK);
    for (int c = Mesher::SweepVolumesFailed; c <= Mesher::TetFreeSurfaceFailures; ++c)
      EXPECT_EQ(counters[static_cast<std::size_t>(c)], 0) << c;
    EXPECT_EQ(counters[Mesher::SurfaceMeshesRemoved], 0);
    EXPECT_EQ(counters[Mesher::VolumesReportedByOrdering], 3);
    EXPECT_EQ(counters[Mesher::SeedViolations], 3);
  }
}

// A tall block beside two low ones stacked to its height: the tall block's side against them is split
// where they meet. At 3 mm the tall block alone takes 7 layers on its 20 mm, the low blocks 2 and 4
// on their 7 and 13. With the low blocks meshed first, their edges are fixed, and the tall block
// meshed last follows the split side: 6 layers, not 7, and the low blocks keep their hexahedra.
TEST(PartitionHexLocalRequest, ABlockMeshedAfterItsNeighboursFollowsTheirFixedEdges)
{
  using Corners = std::array<std::array<double, 3>, 2>;
  const std::vector<Corners> blocks = {Corners{{{0.0, 0.0, 0.0}, {10.0, 10.0, 20.0}}},
                                       Corners{{{10.0, 0.0, 0.0}, {20.0, 10.0, 7.0}}},
                                       Corners{{{10.0, 0.0, 7.0}, {20.0, 10.0, 20.0}}}};
  VyrTestHostPart host(VyrBodyBuilder::Boxes(blocks), "step", VyrHostCommand::Hex, 3.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK);
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 3u);
  // The whole request balances the tall side against the split one: 3 × 3 cells a layer.
  const std::vector<int> whole = {VyrTestHostEdition::Volumes(regions[0]), VyrTestHostEdition::Volumes(regions[1]),
                                  VyrTestHostEdition::Volumes(regions[2])};
  EXPECT_EQ(whole[0] % 9, 0);
  EXPECT_EQ(whole[0] / 9, (whole[1] + whole[2]) / 9);

  VyrQelListOfTopologicalObject all;
  for (VyrQelTopRegion* region : regions)
    all.Append(region);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(all, 0), S_OK);
  for (VyrQelTopRegion* region : regions)
    EXPECT_EQ(VyrTestHostEdition::Volumes(region), 0);

  for (int next : {1, 2, 0})
  {
    VyrQelListOfTopologicalObject selection = ListOf(regions[static_cast<std::size_t>(next)]);
    ASSERT_EQ(edition.Mesher().LocalMesh(selection), S_OK) << next << host.ReportedKeys();
  }
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[1]), 2 * 9);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[2]), 4 * 9);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[0]), 6 * 9);
}

// A cylinder is one sweep from an end face: unmeshing it while keeping its source leaves exactly
// that end's quadrangles, on the part too, and meshing it again sweeps as many hexahedra as before.
// A quadratic request keeps its source quadratic.
TEST(PartitionHexLocalRequest, UnmeshingASweepCanKeepItsSource)
{
  const struct
  {
    int order;
    const char* quadrangle;
    const char* hexahedron;
  } cases[] = {{1, "QD4", "HE8"}, {2, "QD8", "HE20"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.order);
    VyrTestHostPart host(VyrBodyBuilder::Cylinder(5.0, 20.0), "cylinder", VyrHostCommand::Hex, 2.5,
                         VyrHostShape::HexDominant, c.order);
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK);
    const std::vector<VyrQelTopRegion*> regions = edition.Regions();
    ASSERT_EQ(regions.size(), 1u);
    VyrQelTopRegion* cylinder = regions[0];
    const int hexahedra = VyrTestHostEdition::Volumes(cylinder);
    ASSERT_GT(hexahedra, 0);
    const std::vector<int> meshedFaces = FacesOnDomains(cylinder);

    VyrQelListOfTopologicalObject selection = ListOf(cylinder);
    ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 1), S_OK);
    EXPECT_EQ(VyrTestHostEdition::Volumes(cylinder), 0);
    int kept = 0;
    int source = 0;
    const std::vector<int> unmeshedFaces = FacesOnDomains(cylinder);
    for (std::size_t d = 0; d < unmeshedFaces.size(); ++d)
      if (unmeshedFaces[d] > 0)
      {
        ++kept;
        source = unmeshedFaces[d];
        EXPECT_EQ(unmeshedFaces[d], meshedFaces[d]) << "the source keeps its quadrangles";
      }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(ElementKinds(host), (std::map<std::string, int>{{c.quadrangle, source}}));

    ASSERT_EQ(edition.Mesher().LocalMesh(selection), S_OK) << host.ReportedKeys();
    EXPECT_EQ(VyrTestHostEdition::Volumes(cylinder), hexahedra);
    EXPECT_EQ(FacesOnDomains(cylinder), meshedFaces);
    EXPECT_EQ(ElementKinds(host), (std::map<std::string, int>{{c.hexahedron, hexahedra}}));
  }
}

// A block inside a box: the block is mapped, the box around it free. At order 2 each of the block's
// six faces is an interface to tie; the two meshes share every node there, so no tie is needed on
// the part, but each interface counts. An unmeshed block leaves nothing to tie; meshing it again
// remeshes the free box with it and the six interfaces count again.
TEST(PartitionHexLocalRequest, AQuadraticFreeVolumeIsTiedToTheHexahedraItTouches)
{
  for (int order : {1, 2})
  {
    SCOPED_TRACE(order);
    VyrTestHostPart host(BlockInBox(), "nested", VyrHostCommand::Hex, 5.0, VyrHostShape::HexDominant, order);
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
    const int interfaces = order == 2 ? 6 : 0;
    EXPECT_EQ(Ties(host), interfaces);
    EXPECT_EQ(host.ReportedKeys(), order == 2 ? "PHMERR_015b " : "");
    const std::string tied = "\n6 ties created between volume meshes that do not match\n";
    EXPECT_EQ(MeshReport(edition.Mesher()).text.find(tied) != std::string::npos, order == 2);
    std::vector<VyrIQelTie*> ties;
    EXPECT_EQ(VyrQelTieServices::GetTies(host.Part(), ties), S_OK);
    EXPECT_TRUE(ties.empty());
    if (order == 1)
      continue;

    std::vector<VyrQelTopRegion*> regions = edition.Regions();
    ASSERT_EQ(regions.size(), 2u);
    if (regions[0]->GetNumberOfDomains() > regions[1]->GetNumberOfDomains())
      std::swap(regions[0], regions[1]);
    VyrQelTopRegion* block = regions[0];
    VyrQelTopRegion* box = regions[1];
    ASSERT_EQ(block->GetNumberOfDomains(), 6);
    const int hexahedra = VyrTestHostEdition::Volumes(block);
    const int around = VyrTestHostEdition::Volumes(box);
    ASSERT_EQ(hexahedra, 8);
    ASSERT_GT(around, 0);

    VyrQelListOfTopologicalObject selection = ListOf(block);
    ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 0), S_OK);
    EXPECT_EQ(VyrTestHostEdition::Volumes(block), 0);
    EXPECT_EQ(VyrTestHostEdition::Volumes(box), around);
    EXPECT_EQ(Ties(host), 0);

    ASSERT_EQ(edition.Mesher().LocalMesh(selection), S_OK) << host.ReportedKeys();
    EXPECT_EQ(VyrTestHostEdition::Volumes(block), hexahedra);
    EXPECT_GT(VyrTestHostEdition::Volumes(box), 0);
    EXPECT_EQ(Ties(host), interfaces);
  }
}

// The meshability follows the mesh and the ties follow it: an update over the partitions the request
// meshed, over the regions kept from the last update or over changed partitions rebuilds the six ties
// of the block in the box (over a count the test wrote), and leaves the block meshed.
TEST(PartitionHexLocalRequest, TheMeshabilityUpkeepRebuildsTheTies)
{
  VyrTestHostPart host(BlockInBox(), "nested", VyrHostCommand::Hex, 5.0, VyrHostShape::HexDominant, 2);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  ASSERT_EQ(Ties(host), 6);
  std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrQelTopRegion* block = regions[0]->GetNumberOfDomains() == 6 ? regions[0] : regions[1];
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  constexpr int kWritten = 99;

  VyrQelStListOfPartitions remeshed;
  ASSERT_EQ(mesher.GetStudio()->GetSpecManager()->GetPartitionsToRemesh(remeshed), S_OK);
  ASSERT_GT(remeshed.GetNumberOf(), 0);
  for (unsigned char asRemeshed : {1, 0})
  {
    SCOPED_TRACE(static_cast<int>(asRemeshed));
    host.Part()->SetParameter("Mesh", "NbTies", kWritten);
    EXPECT_EQ(mesher.UpdateMeshability(asRemeshed), S_OK);
    EXPECT_EQ(Ties(host), 6);
  }

  VyrQelStListOfPartitions kept;
  VyrQelStListOfPartitions changed;
  changed.Add(block->GetStudioPartition());
  for (bool keep : {false, true})
  {
    SCOPED_TRACE(keep);
    if (keep)
      kept.Add(block->GetStudioPartition());
    host.Part()->SetParameter("Mesh", "NbTies", kWritten);
    EXPECT_EQ(mesher.UpdateMeshability(kept, changed), S_OK);
    EXPECT_EQ(Ties(host), 6);
    EXPECT_EQ(VyrTestHostEdition::Volumes(block), 8);
  }
}

// Unmeshing both volumes of the block in the box leaves no volume element: the ties come off the
// part, none is built again and no message is posted for it, and the count of ties and the report
// no longer tell the six of the mesh that went.
TEST(PartitionHexLocalRequest, UnmeshingEveryVolumeLeavesNoTieToRebuild)
{
  VyrTestHostPart host(BlockInBox(), "nested", VyrHostCommand::Hex, 5.0, VyrHostShape::HexDominant, 2);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  ASSERT_EQ(Ties(host), 6);
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrQelListOfTopologicalObject selection = ListOf(regions[0]);
  selection.Append(regions[1]);
  const std::string before = host.ReportedKeys();
  ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 0), S_OK) << host.ReportedKeys();
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[0]), 0);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[1]), 0);
  EXPECT_EQ(edition.Mesher().GetStudio()->GetNumberOf(3), 0);
  std::vector<VyrIQelTie*> ties;
  EXPECT_EQ(VyrQelTieServices::GetTies(host.Part(), ties), S_OK);
  EXPECT_TRUE(ties.empty());
  EXPECT_EQ(host.ReportedKeys(), before);
  EXPECT_EQ(Ties(host), 0);
  EXPECT_EQ(MeshReport(edition.Mesher()).text.find("ties created"), std::string::npos);

  // The update over changed partitions takes the same ties off and clears the count too.
  host.Part()->SetParameter("Mesh", "NbTies", 6);
  VyrQelStListOfPartitions kept;
  VyrQelStListOfPartitions changed;
  changed.Add(regions[0]->GetStudioPartition());
  EXPECT_EQ(edition.Mesher().UpdateMeshability(kept, changed), S_OK);
  EXPECT_EQ(Ties(host), 0);
}

// Without a meshability manager the incompatible interfaces cannot be listed: the ties, removed
// first, are not built again and the request fails, and the count no longer tells the six ties.
TEST(PartitionHexLocalRequest, TiesThatCannotBeRebuiltLeaveNoCount)
{
  VyrTestHostPart host(BlockInBox(), "nested", VyrHostCommand::Hex, 5.0, VyrHostShape::HexDominant, 2);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  ASSERT_EQ(Ties(host), 6);
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  DropMeshability(edition.Mesher());
  VyrQelListOfTopologicalObject selection = ListOf(regions[0]);
  EXPECT_EQ(edition.Mesher().LocalUnMesh(selection, 0), E_UNEXPECTED);
  EXPECT_GT(edition.Mesher().GetStudio()->GetNumberOf(3), 0);
  std::vector<VyrIQelTie*> ties;
  EXPECT_EQ(VyrQelTieServices::GetTies(host.Part(), ties), S_OK);
  EXPECT_TRUE(ties.empty());
  EXPECT_EQ(Ties(host), 0);
}

// A mesher without meshability manager makes one at its first upkeep and computes the meshability
// from scratch, whether partitions were remeshed or not, and stops there: the ties stay as the part
// holds them. The next upkeep runs on that manager and rebuilds them.
TEST(PartitionHexLocalRequest, AnUpkeepWithoutMeshabilityManagerComputesItFromScratch)
{
  VyrTestHostPart host(BlockInBox(), "nested", VyrHostCommand::Hex, 5.0, VyrHostShape::HexDominant, 2);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  ASSERT_EQ(Ties(host), 6);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  VyrQelTopManager* manager = mesher.GetTopology()->GetTopologyManager();
  constexpr int kWritten = 99;
  for (unsigned char remeshed : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(remeshed));
    DropMeshability(mesher);
    host.Part()->SetParameter("Mesh", "NbTies", kWritten);
    EXPECT_EQ(mesher.UpdateMeshability(remeshed), S_OK);
    VyrQelMsbMeshabilityMgr* made = VyrTestMesherSteps::Meshability(mesher);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager->GetMeshabilityMgr(), made);
    VyrQelListOfTopologicalObject sweeps;
    VyrQelListOfTopologicalObject structured;
    made->GetRegionByActiveTech(sweeps, structured);
    EXPECT_GT(sweeps.Size() + structured.Size(), 0);
    EXPECT_EQ(Ties(host), kWritten);
  }
  EXPECT_EQ(mesher.UpdateMeshability(0), S_OK);
  EXPECT_EQ(Ties(host), 6);
}

// With the statistics on, a request adds its row to the quality table: the two blocks' 16 hexahedra,
// every one a cube, so none is bad by either criterion and the request did not fail.
// The warnings of a request in its report, after the counts: ties, seed violations, removed face
// meshes, wedges and the 2D checks of an all-hex request. Those the part stores come back in every
// report; the removed face meshes and the check flags belong to the pass and a report consumes them.
// A surface mesh found invalid is reported alone, as an error.
TEST(PartitionHexMeshReport, TheWarningsOfARequestFollowItsCountsAndThoseOfThePassAreReportedOnce)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  ASSERT_TRUE(mesher.IsAllHex());
  using M = VyrQelPartitionHexMesherADP;
  auto& counters = VyrTestMesherSteps::Counters(mesher);
  auto& flags = VyrTestMesherSteps::Check2DFlags(mesher);
  const std::string counts = "Partition hex mesh, size 5 mm\n45 nodes created\n16 elements created\n";
  const std::string complete = "The mesh is complete.";

  const struct
  {
    int ties;
    int violations;
    int removed;
    const char* stored;  // the lines of what the part stores
    const char* pass;    // the lines of the pass
  } cases[] = {
      {1, 3, 2,
       "1 tie created between volume meshes that do not match\n"
       "3 edges had their numbers of elements changed to mesh with hexahedra only\n",
       "2 face meshes removed to match the volume mesh\n"},
      {4, 1, 1,
       "4 ties created between volume meshes that do not match\n"
       "1 edge had its number of elements changed to mesh with hexahedra only\n",
       "1 face mesh removed to match the volume mesh\n"},
  };
  const std::string wedges = "Wedge elements were made in the volume mesh\n";
  const std::string checks =
      "A source or target face of a sweep holds triangles although hexahedra only were asked for\n"
      "A face has an odd number of elements around it, so it cannot be meshed with quadrangles only\n";
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.ties);
    host.Part()->SetParameter("Mesh", "NbTies", c.ties);
    host.Part()->SetParameter("Mesh", "NbSeedViolations", c.violations);
    host.Part()->SetParameter("Mesh", "UnwantedWedges", 1);
    counters[M::SurfaceMeshesRemoved] = c.removed;
    flags[M::AllHexSweepEndWithTriangles] = 1;
    flags[M::OddParity] = 1;
    Report report = MeshReport(mesher);
    EXPECT_EQ(report.result, S_OK);
    EXPECT_EQ(report.text, counts + c.stored + c.pass + wedges + checks + complete);
    EXPECT_EQ(report.errors, 0);
    report = MeshReport(mesher);
    EXPECT_EQ(report.text, counts + c.stored + wedges + complete);
  }

  host.Part()->SetParameter("Mesh", "NbTies", 0);
  host.Part()->SetParameter("Mesh", "NbSeedViolations", 0);
  host.Part()->SetParameter("Mesh", "UnwantedWedges", 0);
  flags[M::Invalid2DMesh] = 1;
  flags[M::StructuredDomainPattern] = 1;
  counters[M::SurfaceMeshesRemoved] = 1;
  Report report = MeshReport(mesher);
  EXPECT_EQ(report.result, S_OK);
  EXPECT_EQ(report.text, "Partition hex mesh, size 5 mm\n"
                         "The surface mesh of the volumes is not valid for hexahedral meshing.\n"
                         "The surface meshes of structured volumes do not follow their structured pattern.");
  EXPECT_EQ(report.errors, 1);
  report = MeshReport(mesher);
  EXPECT_EQ(report.text, counts + complete);
  EXPECT_EQ(report.errors, 0);
}

TEST(PartitionHexMeshReport, TheStatisticsTableCountsTheElementsOfEachKindAndTheBadOnes)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  VyrQelTraceServices::_Stats->Reset();
  const HRESULT meshed = host.Mesh();
  const std::vector<std::pair<const char*, double>> expected = {
      {"MeshPartKO", 0.0}, {"NbElements", 16.0}, {"NbHex", 16.0}, {"NbWedge", 0.0},         {"NbTet", 0.0},
      {"NbPym", 0.0},      {"NbBad", 0.0},       {"% Bad", 0.0},  {"NbBadDistorsion", 0.0}, {"NbElemValidity", 0.0}};
  for (std::size_t c = 0; c < expected.size(); ++c)
  {
    SCOPED_TRACE(expected[c].first);
    double value = -1.0;
    EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("PHM_Quality", static_cast<int>(c) + 1, value), S_OK);
    EXPECT_EQ(value, expected[c].second);
  }
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetMaxColumnNumber("PHM_Quality"), 10);
  VyrQelTraceServices::_Stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(false);
  EXPECT_EQ(meshed, S_OK) << host.ReportedKeys();
}

// The host's check of captured surface meshes against the techniques: the blocks' mapped faces and
// the cylinder's laterals and source fit them, and the message is left as it was; the cylinder's
// target carries the disc mesh of the source, which a captured mesh there cannot be (the sweep makes
// the target), so the check says why. Only mode 1 is known.
TEST(PartitionHexMeshReport, ACapturedMeshThatNoTechniqueCanReachIsNamed)
{
  const std::string target =
      std::string(VyrMsgCatalog::BuildMessage("VyrQelPartitionHexMesherError",
                                              "PHMInconsistentFaceCaptureOnTarget_Diagnostic")
                      .ConvertToChar()) +
      VyrMsgCatalog::BuildMessage("VyrQelPartitionHexMesherError", "PHMInconsistentFaceCaptureOnTarget_Advice")
          .ConvertToChar();
  ASSERT_FALSE(target.empty());
  for (bool cylinder : {false, true})
  {
    SCOPED_TRACE(cylinder ? "cylinder" : "blocks");
    VyrTestHostPart host(cylinder ? VyrBodyBuilder::Cylinder(5.0, 20.0)
                                  : VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1),
                         "captured", VyrHostCommand::Hex, 2.5, VyrHostShape::HexDominant);
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
    int inconsistent = 0;
    VyrQelStListOfPartitions all;
    for (VyrQelTopRegion* region : edition.Regions())
      for (int d = 0; d < region->GetNumberOfDomains(); ++d)
      {
        short orientation = 0;
        VyrQelStListOfPartitions one;
        one.Add(region->GetDomain(d, orientation)->GetStudioPartition());
        all.Add(one[0]);
        unsigned char consistent = 0;
        VyrUnicodeString message("kept");
        ASSERT_EQ(edition.Mesher().VerifySurfMeshConsistency(one, 1, consistent, message), S_OK);
        if (consistent)
          EXPECT_STREQ(message.ConvertToChar(), "kept");
        else
        {
          ++inconsistent;
          EXPECT_EQ(std::string(message.ConvertToChar()), "kept" + target);
        }
      }
    EXPECT_EQ(inconsistent, cylinder ? 1 : 0);
    unsigned char consistent = 0;
    VyrUnicodeString message;
    EXPECT_EQ(edition.Mesher().VerifySurfMeshConsistency(all, 2, consistent, message), E_INVALIDARG);
  }
}

// The clean-up of the part by element kind, told by the dimension of the element's connectivity: two
// blocks' hexahedra stay when faces are asked for, and all go when volume elements are.
TEST(PartitionHexLocalRequest, TheMeshOfAKindComesOffThePart)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  ASSERT_EQ(ElementKinds(host), (std::map<std::string, int>{{"HE8", 16}}));
  EXPECT_EQ(VyrTestMesherSteps::CleanKind(edition.Mesher(), nullptr, 3), E_INVALIDARG);
  EXPECT_EQ(VyrTestMesherSteps::CleanKind(edition.Mesher(), host.Part(), 2), S_OK);
  EXPECT_EQ(ElementKinds(host), (std::map<std::string, int>{{"HE8", 16}}));
  EXPECT_EQ(VyrTestMesherSteps::CleanKind(edition.Mesher(), host.Part(), 3), S_OK);
  EXPECT_TRUE(ElementKinds(host).empty());
}

// Two quadratic blocks, every node used by a hexahedron: the corner nodes and the mid-edge nodes of
// the faces and edges around them all stay exportable when the isolated nodes are flagged, so that
// an unmeshing takes them off the part again.
TEST(PartitionHexLocalRequest, FlaggingIsolatedNodesKeepsTheNodesOfQuadraticHexahedra)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra, 2);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  ASSERT_EQ(ElementKinds(host), (std::map<std::string, int>{{"HE20", 16}}));
  ASSERT_EQ(VyrTestMesherSteps::FlagIsolated(edition.Mesher()), S_OK);

  int corners = 0;
  int middles = 0;
  for (VyrIQelStPartition* partition = edition.Mesher().GetStudio()->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (partition->GetDimension() > 2)
      continue;
    for (VyrQelStTypeOfObject type : {VyrQelStTypeNode, VyrQelStTypeIntNode})
      for (VyrQelStObject* node = partition->GetFirst(type); node; node = node->GetNext())
      {
        SCOPED_TRACE(type);
        EXPECT_TRUE(node->IsExported());
        ++(type == VyrQelStTypeNode ? corners : middles);
      }
  }
  // Of the 5 × 3 × 3 corners, only the centre of each block lies inside a volume; of the 96 edges of
  // the 4 × 2 × 2 hexahedra, the six at each centre do.
  EXPECT_EQ(corners, 43);
  EXPECT_EQ(middles, 84);

  // The 45 corners and 96 mid-edge nodes all come off with the mesh.
  VyrIQelMesh* mesh = host.Part()->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumberOfNodes(), 141);
  ASSERT_EQ(edition.Mesher().GlobalUnMesh(), S_OK);
  EXPECT_EQ(mesh->GetNumberOfNodes(), 0);
}

// The errors and counts that a partition hex request leaves on its part, from the counters and
// flags its volume meshing set.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrError.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelErrorServices.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrTestBodies.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Sets the counters and flags of a mesher by hand, runs its reporting step and compares the posted
// keys, their order and the returned result. Posted reads the keys back from the error list of
// VyrQelErrorServices, which outlives each mesher, so it is cleared before every reporting run.
// Most cases use a bare mesher that borrows a part; the last takes the mesher of an edition,
// because there the state of the volumes decides the result.
struct Reporting : VyrQelPartitionHexMesherADP
{
  explicit Reporting(VyrIQelMeshPart* part) { _meshPart = part; }
  // The part belongs to the test's host. This body runs before the base destructor, which
  // therefore finds no part to act on.
  ~Reporting() override { _meshPart = nullptr; }

  using VyrQelPartitionHexMesherADP::_AllHex;
  using VyrQelPartitionHexMesherADP::_Check2DFlags;
  using VyrQelPartitionHexMesherADP::_Counters;
  using VyrQelPartitionHexMesherADP::_UnwantedWedges;
  using VyrQelPartitionHexMesherADP::PostErrors;
};

// The keys posted, each followed by its first request parameter in brackets when it has one.
std::string Posted()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
  {
    keys += error->GetKey();
    const auto& parameters = error->GetNLSRequestParams();
    // A key without parameters gets no brackets, and front() may not be called on an empty list.
    // Every entry ends in a space, so a count of 2 reads "PHMERR_002b(2) " and the expected
    // strings need that last space too.
    if (!parameters.empty())
      keys += "(" + std::string(parameters.front().ConvertToChar()) + ")";
    keys += " ";
  }
  return keys;
}

}  // namespace

TEST(PartitionHexReport, TheCountersChooseTheKeysAndTheirParameters)
{
  VyrTestHostPart host(VyrTestBodies::Plate(), "Plate");
  struct Case
  {
    const char* name;
    int counter;
    int value;
    int second;  // added to the counter after it
    const char* keys;
    HRESULT result;
    bool allHex = false;
    bool distribution = false;  // the part holds a distribution spec
  };
  using M = VyrQelPartitionHexMesherADP;
  // In most pairs the key ending in a stands for a single failure and carries no number, while b
  // carries the count; all-hex seed violations use c and d in the same way. Tetrahedral and hybrid
  // failures make the request fail, whereas sweep failures, seed violations and volumes left out
  // by the ordering do not.
  const Case cases[] = {
      {"one sweep volume", M::SweepVolumesFailed, 1, 0, "PHMERR_002a ", S_OK},
      {"a sweep volume and a source", M::SweepVolumesFailed, 1, 1, "PHMERR_002b(2) ", S_OK},
      {"sources alone", M::SweepSourceFailures, 3, 0, "PHMERR_004b(3) ", S_OK},
      {"tetrahedral volumes", M::TetFreeVolumesFailed, 2, 0, "PHMERR_008b(2) ", E_FAIL},
      {"hybrid surfaces", M::HybridFreeSurfaceFailures, 1, 0, "PHMERR_007a ", E_FAIL},
      {"seed violations", M::SeedViolations, 4, 0, "PHMERR_012b(4) ", S_OK},
      {"seed violations of all-hex", M::SeedViolations, 1, 0, "PHMERR_012c ", S_OK, true},
      {"many seed violations of all-hex", M::SeedViolations, 2, 0, "PHMERR_012d(2) ", S_OK, true},
      {"a source with distributions", M::SweepSourceFailures, 1, 0, "PHMERR_005a ", S_OK, false, true},
      {"sources with distributions", M::SweepSourceFailures, 2, 0, "PHMERR_005b(2) ", S_OK, false, true},
      {"a hybrid volume and a surface", M::HybridFreeVolumesFailed, 1, 1, "PHMERR_006b(2) ", E_FAIL},
      {"a tetrahedral surface", M::TetFreeSurfaceFailures, 1, 0, "PHMERR_009a ", E_FAIL},
      {"volumes the ordering left out", M::VolumesReportedByOrdering, 2, 0, "PHMERR_010b(2) ", S_OK},
  };
  // A second part holds the distribution, so that the other cases still see a part without one:
  // the same source failures give 004 there and 005 here.
  VyrTestHostPart distributed(VyrTestBodies::Plate(), "Distributed");
  VyrTestDeclareSavedSpecificationType("VyrQelStudioDistributionSpec");
  ASSERT_NE(distributed.Create("VyrQelStudioDistributionSpec"), nullptr);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelErrorServices::ClearReportedErrors();
    // A new mesher for each case keeps the counters of one row out of the next.
    Reporting mesher(c.distribution ? distributed.Part() : host.Part());
    mesher._AllHex = c.allHex ? 1 : 0;
    mesher._Counters[c.counter] = c.value;
    // This relies on the order of the counter enumeration, where the related counter comes next.
    // One sweep volume and one source are thus reported together as 2.
    mesher._Counters[c.counter + 1] += c.second;
    EXPECT_EQ(mesher.PostErrors(), c.result);
    // The comparison is exact, so the rows that fail also prove that the general error is not
    // added when a counter explains the failure.
    EXPECT_EQ(Posted(), c.keys);
  }
}

TEST(PartitionHexReport, WarningsAloneNeitherPostTheGeneralErrorNorFail)
{
  VyrTestHostPart host(VyrTestBodies::Plate(), "Plate");
  VyrQelErrorServices::ClearReportedErrors();
  Reporting mesher(host.Part());
  mesher._Check2DFlags[VyrQelPartitionHexMesherADP::AllHexSweepEndWithTriangles] = 1;
  mesher._Check2DFlags[VyrQelPartitionHexMesherADP::OddParity] = 1;
  mesher._UnwantedWedges = 1;
  mesher._Counters[VyrQelPartitionHexMesherADP::SweepVolumesFailed] = 2;
  EXPECT_EQ(mesher.PostErrors(), S_OK);
  // The counter's key comes before the two 2D warnings. The wedge flag is set as well but adds no
  // key here; it shows only in the part's parameter read below.
  EXPECT_EQ(Posted(), "PHMERR_002b(2) PHMERR_019 PHMERR_020 ");
  int value = -1;
  EXPECT_EQ(host.Part()->GetParameter("Mesh", "NbSweepFailures", value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(host.Part()->GetParameter("Mesh", "UnwantedWedges", value), S_OK);
  EXPECT_EQ(value, 1);

  // Without the 2D warnings the wedges have their own, after the removed face meshes.
  VyrQelErrorServices::ClearReportedErrors();
  Reporting wedges(host.Part());
  wedges._UnwantedWedges = 1;
  wedges._Counters[VyrQelPartitionHexMesherADP::SurfaceMeshesRemoved] = 1;
  EXPECT_EQ(wedges.PostErrors(), S_OK);
  EXPECT_EQ(Posted(), "PHMERR_014a PHMERR_013 ");
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(PartitionHexReport, AFailureNoCounterExplainsGetsTheGeneralErrorAndFails)
{
  VyrTestHostPart host(VyrTestBodies::Plate(), "Plate");
  VyrQelErrorServices::ClearReportedErrors();
  Reporting mesher(host.Part());
  EXPECT_EQ(mesher.PostErrors(), E_FAIL);
  const std::string posted = Posted();
  // Searching backwards from position 0 makes this a test of the beginning. The parameter in the
  // brackets is left open.
  EXPECT_EQ(posted.rfind("PHMERR_0001(", 0), 0u) << posted;
  // Starting at 1 steps over the first key, so a match would mean that a second one was posted.
  EXPECT_EQ(posted.find("PHMERR_0", 1), std::string::npos) << posted;
  VyrQelErrorServices::ClearReportedErrors();
}

namespace
{
// The reporting step and its inputs on the mesher of an edition.
struct EditionReport : VyrQelPartitionHexMesherADP
{
  // A protected member can be named only through the derived class, but the pointer obtained has
  // the base class's type, so it can be applied to a mesher that is not an EditionReport.
  static HRESULT Post(VyrQelPartitionHexMesherADP& mesher) { return (mesher.*(&EditionReport::PostErrors))(); }
};
}  // namespace

// With the 2D warnings alone and no counter set, the volumes tell: a part whose every volume is
// meshed gets the warnings only, while an unmeshed volume gets the general error and fails.
TEST(PartitionHexReport, WithTheWarningsAloneAnUnmeshedVolumeStillGetsTheGeneralError)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  using M = VyrQelPartitionHexMesherADP;
  // Any other counter above zero could post a key of its own and hide what the volumes decide.
  for (int counter = 0; counter < M::CounterCount; ++counter)
    ASSERT_TRUE(counter == M::VolumesMeshed || VyrTestMesherSteps::Counters(mesher)[counter] == 0) << counter;
  VyrTestMesherSteps::Check2DFlags(mesher)[M::OddParity] = 1;

  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(EditionReport::Post(mesher), S_OK);
  EXPECT_EQ(Posted(), "PHMERR_020 ");

  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  // Emptying one of the two partitions is the only change made between the reporting runs, so a
  // single unmeshed volume is enough to turn S_OK into E_FAIL.
  regions[1]->GetStudioPartition()->Empty(0);
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(EditionReport::Post(mesher), E_FAIL);
  const std::string posted = Posted();
  EXPECT_EQ(posted.rfind("PHMERR_0001(", 0), 0u) << posted;
  // The space in front requires a key before the warning, which places it after the general error.
  EXPECT_NE(posted.find(" PHMERR_020 "), std::string::npos) << posted;
  VyrQelErrorServices::ClearReportedErrors();
}

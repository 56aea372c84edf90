// The errors and counts that a partition hex request leaves on its part, from the counters and
// flags its volume meshing set.
#include "VyrError.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelErrorServices.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrTestBodies.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Reporting : VyrQelPartitionHexMesherADP
{
  explicit Reporting(VyrIQelMeshPart* part) { _meshPart = part; }
  ~Reporting() override { _meshPart = nullptr; }

  using VyrQelPartitionHexMesherADP::PostErrors;
  using VyrQelPartitionHexMesherADP::_Check2DFlags;
  using VyrQelPartitionHexMesherADP::_Counters;
  using VyrQelPartitionHexMesherADP::_UnwantedWedges;
};

// The keys posted, each followed by its first request parameter in brackets when it has one.
std::string Posted()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
  {
    keys += error->GetKey();
    const auto& parameters = error->GetNLSRequestParams();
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
  };
  using M = VyrQelPartitionHexMesherADP;
  const Case cases[] = {
      {"one sweep volume", M::SweepVolumesFailed, 1, 0, "PHMERR_002a ", S_OK},
      {"a sweep volume and a source", M::SweepVolumesFailed, 1, 1, "PHMERR_002b(2) ", S_OK},
      {"sources alone", M::SweepSourceFailures, 3, 0, "PHMERR_004b(3) ", S_OK},
      {"tetrahedral volumes", M::TetFreeVolumesFailed, 2, 0, "PHMERR_008b(2) ", E_FAIL},
      {"hybrid surfaces", M::HybridFreeSurfaceFailures, 1, 0, "PHMERR_007a ", E_FAIL},
      {"seed violations", M::SeedViolations, 4, 0, "PHMERR_012b(4) ", S_OK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelErrorServices::ClearReportedErrors();
    Reporting mesher(host.Part());
    mesher._Counters[c.counter] = c.value;
    mesher._Counters[c.counter + 1] += c.second;
    EXPECT_EQ(mesher.PostErrors(), c.result);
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
  EXPECT_EQ(Posted(), "PHMERR_002b(2) PHMERR_019 PHMERR_020 ");
  int value = -1;
  EXPECT_EQ(host.Part()->GetParameter("Mesh", "NbSweepFailures", value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(host.Part()->GetParameter("Mesh", "UnwantedWedges", value), S_OK);
  EXPECT_EQ(value, 1);
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(PartitionHexReport, AFailureNoCounterExplainsGetsTheGeneralErrorAndFails)
{
  VyrTestHostPart host(VyrTestBodies::Plate(), "Plate");
  VyrQelErrorServices::ClearReportedErrors();
  Reporting mesher(host.Part());
  EXPECT_EQ(mesher.PostErrors(), E_FAIL);
  const std::string posted = Posted();
  EXPECT_EQ(posted.rfind("PHMERR_0001(", 0), 0u) << posted;
  EXPECT_EQ(posted.find("PHMERR_0", 1), std::string::npos) << posted;
  VyrQelErrorServices::ClearReportedErrors();
}

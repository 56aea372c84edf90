// The second attempt of an all-hex request: when the sweep sources of the first came out with
// triangles, the request unmeshes and meshes again at 0.8 of the size. Which first attempts call for
// it, and the size the second one reads.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
struct WedgeRetry : VyrQelPartitionHexMesherADP
{
  using VyrQelPartitionHexMesherADP::WedgesCallForRemesh;
  using VyrQelPartitionHexMesherADP::_AllHex;
  using VyrQelPartitionHexMesherADP::_IncompatibleInterfaces;
  using VyrQelPartitionHexMesherADP::_MeshingAttempt;
  using VyrQelPartitionHexMesherADP::_RemeshForWedges;
  using VyrQelPartitionHexMesherADP::_UnwantedWedges;

  // The attempt counter of a mesher made elsewhere.
  static int& AttemptOf(VyrQelPartitionHexMesherADP& mesher) { return mesher.*(&WedgeRetry::_MeshingAttempt); }
};
}  // namespace

TEST(PartitionHexWedgeRetry, OnlyAFirstAllHexAttemptWithWedgesAndNothingElseToBlameIsMeshedAgain)
{
  VyrTestStudio studio;
  auto* specs = new VyrQelStSpecsManager();
  specs->Initialize(studio.studio);
  specs->Release();  // the studio keeps it
  VyrQelArrayOfPtr noVolumes;
  const VyrQelPHMSweepVolManager sweeps(noVolumes, 5.0, 1);
  ASSERT_FALSE(sweeps.HasSharpCorner());
  VyrTestHostPart box(VyrBodyBuilder::Box(10.0, 10.0, 10.0), "box", VyrHostCommand::Hex, 5.0,
                      VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(box);
  ASSERT_EQ(edition.Open(), S_OK) << box.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_FALSE(regions.empty());

  enum class Change { None, NotAllHex, NotAllowed, NoWedges, SecondAttempt, IncompatibleInterface };
  const struct
  {
    const char* name;
    Change change;
    bool remesh;
  } cases[] = {
      {"all-hex first attempt with wedges", Change::None, true},
      {"hex-dominant", Change::NotAllHex, false},
      {"remesh not allowed", Change::NotAllowed, false},
      {"no wedges", Change::NoWedges, false},
      {"already the second attempt", Change::SecondAttempt, false},
      {"an incompatible interface explains the wedges", Change::IncompatibleInterface, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    WedgeRetry mesher;
    mesher._AllHex = c.change == Change::NotAllHex ? 0 : 1;
    mesher._UnwantedWedges = c.change == Change::NoWedges ? 0 : 1;
    mesher._MeshingAttempt = c.change == Change::SecondAttempt ? 2 : 1;
    if (c.change == Change::IncompatibleInterface)
      mesher._IncompatibleInterfaces.Append(regions[0]);
    HRESULT result = S_OK;
    const unsigned char allowed = c.change == Change::NotAllowed ? 0 : 1;
    EXPECT_EQ(mesher.WedgesCallForRemesh(allowed, &sweeps, studio.studio->GetSpecManager(), result), c.remesh);
    EXPECT_EQ(mesher._RemeshForWedges, c.remesh ? 1 : 0);
    EXPECT_EQ(result, S_OK);
  }
  {
    // Without a specification manager the face captures cannot be looked for: the request stops
    // with the error instead of meshing again.
    WedgeRetry mesher;
    mesher._AllHex = 1;
    mesher._UnwantedWedges = 1;
    HRESULT result = S_OK;
    EXPECT_TRUE(mesher.WedgesCallForRemesh(1, &sweeps, nullptr, result));
    EXPECT_EQ(result, E_UNEXPECTED);
    EXPECT_EQ(mesher._RemeshForWedges, 0);
  }

  // The second attempt reads the part's size at 0.8 of it.
  VyrQelPartitionHexMesherADP& request = edition.Mesher();
  double size = 0.0;
  ASSERT_EQ(request.GetGlobalMeshSize(size), S_OK);
  EXPECT_DOUBLE_EQ(size, 5.0);
  WedgeRetry::AttemptOf(request) = 2;
  ASSERT_EQ(request.GetGlobalMeshSize(size), S_OK);
  EXPECT_DOUBLE_EQ(size, 4.0);
  WedgeRetry::AttemptOf(request) = 1;
}

// A corner sharper than 20 degrees on a sweep source explains the wedges of an all-hex request, so it
// is not meshed again for them: the sweep records of an all-hex request look for one, those of a
// hex-dominant request do not.
TEST(PartitionHexWedgeRetry, AllHexSweepsReportASourceCornerSharperThanTwentyDegrees)
{
  using Section = std::vector<std::array<double, 3>>;
  const struct
  {
    const char* name;
    Section section;
    int allHex;
    bool sharp;
  } cases[] = {
      // The corner at the origin is atan(5 / 20), 14 degrees.
      {"14 degrees, all-hex", {{0, 0, 0}, {20, 0, 0}, {20, 5, 0}}, 1, true},
      {"14 degrees, hex-dominant", {{0, 0, 0}, {20, 0, 0}, {20, 5, 0}}, 0, false},
      // The sharpest corner is atan(8 / 20), 22 degrees.
      {"22 degrees, all-hex", {{0, 0, 0}, {20, 0, 0}, {20, 8, 0}}, 1, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHostPart host(VyrBodyBuilder::Prism(c.section, 10.0), "prism", VyrHostCommand::Hex, 5.0,
                         VyrHostShape::HexDominant);
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
    ASSERT_EQ(edition.Mesher().GlobalUnMesh(), S_OK);
    const std::vector<VyrQelTopRegion*> regions = edition.Regions();
    ASSERT_EQ(regions.size(), 1u);
    VyrQelMsbMeshabilityMgr manager(regions[0]->GetTopManager(), 0, 5.0);
    ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
    VyrQelMsbMeshableVol* technique = manager.GetActiveMeshTech(regions[0]);
    ASSERT_NE(technique, nullptr);
    ASSERT_TRUE(technique->IsSweep());
    VyrQelArrayOfPtr volumes;
    volumes.Append(technique);
    const VyrQelPHMSweepVolManager sweeps(volumes, 5.0, c.allHex);
    ASSERT_TRUE(sweeps.IsValid());
    ASSERT_EQ(sweeps.GetNumberOfSweeps(), 1);
    EXPECT_EQ(sweeps.HasSharpCorner(), c.sharp);
  }
}

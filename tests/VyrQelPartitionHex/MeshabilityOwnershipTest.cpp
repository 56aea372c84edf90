// The meshability manager after a topology build that no longer fits it: the topology destroys it and
// installs a new analysis, and the mesher takes that one over without deleting the old one again.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelTopology.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelTopManager.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

namespace
{
// An analysis that cannot be bound to the current topology, as one made before the topology changed.
class StaleAnalysis : public VyrQelMsbMeshabilityMgr
{
public:
  StaleAnalysis(VyrQelTopManager* manager, bool& destroyed)
      : VyrQelMsbMeshabilityMgr(manager, 0, 5.0), _destroyed(destroyed)
  {
  }
  ~StaleAnalysis() override { _destroyed = true; }
  HRESULT SetTopEntFromVyrEnt(VyrQelPath*) override { return E_FAIL; }

private:
  bool& _destroyed;
};

// A second mesher on the topology of a request, owning the analysis it is given.
class OwningMesher : public VyrQelPartitionHexMesherADP
{
public:
  OwningMesher(VyrIQelTopology* topology, VyrQelMsbMeshabilityMgr* analysis)
  {
    _topology = topology;
    _MeshabilityMgr = analysis;
  }
  ~OwningMesher() override
  {
    delete _MeshabilityMgr;
    _MeshabilityMgr = nullptr;
    _topology = nullptr;
  }
  using VyrQelPartitionHexMesherADP::TakeMeshabilityMgr;
  VyrQelMsbMeshabilityMgr* Analysis() const { return _MeshabilityMgr; }
};
}  // namespace

TEST(PartitionHexOwnership, ATopologyThatReplacesTheAnalysisHandsTheNewOneToTheMesher)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK);
  VyrIQelTopology* topology = edition.Mesher().GetTopology();
  ASSERT_NE(topology, nullptr);
  VyrQelTopManager* manager = topology->GetTopologyManager();
  ASSERT_NE(manager, nullptr);
  VyrQelTopMeshability* requests = manager->GetMeshabilityMgr();
  ASSERT_NE(requests, nullptr);

  bool destroyed = false;
  auto* stale = new StaleAnalysis(manager, destroyed);
  {
    OwningMesher mesher(topology, stale);
    manager->SetMeshabilityMgr(stale);
    ASSERT_EQ(topology->ResetMeshabilityFromVyrEntities(), S_OK);
    EXPECT_TRUE(destroyed);
    VyrQelTopMeshability* fresh = manager->GetMeshabilityMgr();
    ASSERT_NE(fresh, nullptr);
    mesher.TakeMeshabilityMgr();
    EXPECT_EQ(mesher.Analysis(), fresh);
    // The request's own analysis goes back in place before the edition closes.
    manager->SetMeshabilityMgr(requests);
  }
}

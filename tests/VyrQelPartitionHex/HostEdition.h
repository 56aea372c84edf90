// A host's edition of a partition hex part: the steps of a request up to its global mesh, then what
// the test asks of the mesher (local meshing, reports, upkeep), then the closing steps.
#pragma once

#include "VyrHostOutput.h"
#include "VyrHostPartitionHexMesher.h"
#include "VyrIQelMesher_var.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"
#include "VyrVolumeMeshCheck.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

class VyrQelListOfTopologicalObject;
class VyrQelMsbMeshabilityMgr;
class VyrQelMsbSweepVol;
class VyrQelStListOfPartitions;
class VyrQelTopDomain;

// The mesher's own steps, reached on the mesher of an edition through pointers to members named in a
// class derived from it.
struct VyrTestMesherSteps : VyrQelPartitionHexMesherADP
{
  static VyrQelMsbMeshabilityMgr* Meshability(VyrQelPartitionHexMesherADP& mesher)
  {
    return mesher.*(&VyrTestMesherSteps::_MeshabilityMgr);
  }
  static HRESULT MapLateral(VyrQelPartitionHexMesherADP& mesher, VyrIQelStPartition* face, VyrQelTopDomain* domain,
                            VyrQelMsbSweepVol* sweep, VyrQelListOfTopologicalObject& corners)
  {
    return (mesher.*(&VyrTestMesherSteps::ApplyMapLateral))(face, domain, sweep, corners);
  }
  static VyrQelArrayOfPtr& DeactivatedFaceCaptures(VyrQelPartitionHexMesherADP& mesher)
  {
    return mesher.*(&VyrTestMesherSteps::_DeactivatedFaceCaptures);
  }
  static std::array<int, CounterCount>& Counters(VyrQelPartitionHexMesherADP& mesher)
  {
    return mesher.*(&VyrTestMesherSteps::_Counters);
  }
  static std::array<unsigned char, Check2DFlagCount>& Check2DFlags(VyrQelPartitionHexMesherADP& mesher)
  {
    return mesher.*(&VyrTestMesherSteps::_Check2DFlags);
  }
  static HRESULT CleanKind(VyrQelPartitionHexMesherADP& mesher, VyrIQelMeshPart* part, short dimension)
  {
    return (mesher.*(&VyrTestMesherSteps::CleanMesh))(part, dimension);
  }
  static HRESULT FlagIsolated(VyrQelPartitionHexMesherADP& mesher)
  {
    return (mesher.*(&VyrTestMesherSteps::FlagIsolatedNodes))();
  }
  static HRESULT MeshedSurfaces(VyrQelPartitionHexMesherADP& mesher, VyrQelStListOfPartitions& linear,
                                VyrQelStListOfPartitions& quadratic)
  {
    return (mesher.*(&VyrTestMesherSteps::GetMeshedSurfaces))(linear, quadratic);
  }
  static HRESULT ReplaySpecs(VyrQelPartitionHexMesherADP& mesher)
  {
    using Replay = HRESULT (VyrQelPartitionHexMesherADP::*)();
    return (mesher.*static_cast<Replay>(&VyrTestMesherSteps::ReplayMeshSpecs))();
  }
};

class VyrTestHostEdition
{
public:
  explicit VyrTestHostEdition(VyrTestHostPart& host) : _host(host)
  {
    VyrIQelMesher_var mesher;
    mesher.CastTo(host.Feature(), IID_VyrIQelMesher);
    _mesher = mesher ? dynamic_cast<VyrHostPartitionHexMesher*>(mesher->GetImplementation()) : nullptr;
  }
  ~VyrTestHostEdition()
  {
    if (_open)
    {
      _mesher->CloseEdition();
      _mesher->Remove();
    }
  }
  VyrTestHostEdition(const VyrTestHostEdition&) = delete;
  VyrTestHostEdition& operator=(const VyrTestHostEdition&) = delete;

  // The request up to its global mesh; the edition closes (and the mesher lets go of the part) when
  // this object goes.
  HRESULT Open()
  {
    if (!_mesher)
      return E_NOINTERFACE;
    _open = true;
    VYR_TRY(_mesher->Init(_host.Part()));
    VYR_TRY(_mesher->BuildSupport(1, 0));
    if (VyrIQelTopology* topology = _mesher->GetTopology())
      topology->SetBuildMeshabilityBasedTop(false);
    return _mesher->GlobalMesh();
  }

  VyrQelPartitionHexMesherADP& Mesher() { return *_mesher; }

  // The active regions of the mesher's topology, in its order.
  std::vector<VyrQelTopRegion*> Regions()
  {
    std::vector<VyrQelTopRegion*> regions;
    VyrIQelTopology* topology = _mesher->GetTopology();
    VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
    if (!manager)
      return regions;
    for (VyrQelTopologicalObject* object = manager->GetFirstObject(VyrQelTopologicalDimension::Region); object;
         object = object->GetNext())
      if (auto* region = dynamic_cast<VyrQelTopRegion*>(object); region && region->IsActive())
        regions.push_back(region);
    return regions;
  }

  // The volume elements of the region's partition; -1 without partition.
  static int Volumes(const VyrQelTopRegion* region)
  {
    const VyrIQelStPartition* partition = region->GetStudioPartition();
    return partition ? static_cast<int>(partition->GetNumberOf(VyrQelStTypeRegion)) : -1;
  }

private:
  VyrTestHostPart& _host;
  VyrHostPartitionHexMesher* _mesher = nullptr;
  bool _open = false;
};


// The volume cells of the part as the tests' judge of solid meshes sees them, written as vyrqel writes
// them and read back; `read` is false, with a failed expectation, when that fails.
inline VyrVolumeReport VyrTestJudgeCells(VyrTestHostPart& host, bool& read)
{
  std::ostringstream written;
  std::string message;
  read = SUCCEEDED(VyrHostWriteVtu(host.Part(), written, message, 3));
  VyrVolumeGrid grid;
  if (read)
  {
    const std::string path = ::testing::TempDir() + "judged-cells.vtu";
    std::ofstream(path) << written.str();
    read = VyrReadVolumeGrid(path, grid, message);
    std::remove(path.c_str());
  }
  EXPECT_TRUE(read) << message;
  return VyrCheckVolumeGrid(grid);
}

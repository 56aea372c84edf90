// The studio's view of a topology: it finds, creates, synchronises and removes the studio
// partitions of the topology's vertices, edges, domains and regions by tag (their stream numbers),
// runs the phase-2 rules and the strip and point sub-geometries when the partitions change, and
// rebuilds the subset's geometric features.
//
// Initialize binds it to a studio and to the topology manager of the component it lives on, and
// registers it with the manager; Remove unbinds both. Operations that need the studio answer
// E_UNEXPECTED before Initialize. The topology's operators drive it through `VyrQelTopPartitionUpdates`.
#pragma once

#include "VyrIQelStPartitionManager.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopPartitionUpdates.h"

#include <cstdint>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelMapUIntToPtr;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;
class VyrQelTopologicalObject;
class VyrQelArrayOfPtr;

class VyrEQelTopologyPartitionManager : public VyrIQelStPartitionManager, public VyrQelTopPartitionUpdates
{
  VYR_DECLARE_CLASS(VyrEQelTopologyPartitionManager)

public:
  // How far the partitions are.
  enum State : std::int32_t {
    NotSynchronized = 0,
    Synchronized = 1,
    RulesRun = 2,  // strips and points wait for the simplification
    Complete = 3,
  };
  // How far the subset's geometric features are.
  enum FeaturesState : std::int32_t {
    RulesToRun = 0,
    FeaturesToRebuild = 1,
    SubsetUpToDate = 2,
  };

  VyrEQelTopologyPartitionManager();
  ~VyrEQelTopologyPartitionManager() override;

  // VyrIQelStPartitionManager. The studio's names of the slots are the left ones; each forwards to
  // the operation of this class that does the work.
  HRESULT SetStudio(VyrIQelStudio* studio) override { return Initialize(studio); }
  VyrIQelStudio* GetStudio() override { return _Studio; }
  HRESULT Invalidate() override;
  HRESULT SynchronizePartitions() override;
  HRESULT CreatePartitions() override { return Update(); }
  void Deactivate() override { DeactivateSynchronization(); }
  void Activate() override { ActivateSynchronization(); }
  HRESULT Remove() override;
  void SetMode(int mode) override;
  VyrIQelStPartition* GetPartition(unsigned tag) override;
  HRESULT UpdateSubsets() override { return UpdateGeometricFeatures(); }
  HRESULT ResetSubsets(int state) override
  {
    SetFeaturesState(state);
    return S_OK;
  }
  void GetNumberOfMissingPartitions(unsigned& count) override;
  unsigned GetNewTag(unsigned tag) override;

  // Binds the manager to the studio and to the topology manager of its component. S_FALSE when a
  // studio is bound already, E_FAIL for none or without topology manager.
  HRESULT Initialize(VyrIQelStudio* studio);
  void DeactivateSynchronization() { _Synchronization = 0; }
  void ActivateSynchronization() { _Synchronization = 1; }
  HRESULT UpdateGeometricFeatures();
  void SetFeaturesState(int state);
  int GetFeaturesState() const { return _FeaturesState; }

  // VyrQelTopPartitionUpdates.
  HRESULT Update() override;
  HRESULT UpdatePartitions(VyrQelMapUIntToPtr* map) override;
  void ClearUpdateRequest() override { _UpdateRequested = false; }
  void RequestUpdate() override { _UpdateRequested = true; }
  HRESULT ApplyUpdateRequest() override;

  // Found or created, with their fathers; owned by the studio; null when something is missing.
  VyrIQelStPartition* CreatePartition0D(VyrQelTopVertex* vertex);
  VyrIQelStPartition* CreatePartition1D(VyrQelTopEdge* edge) override;
  VyrIQelStPartition* CreatePartition2D(VyrQelTopDomain* domain);
  VyrIQelStPartition* CreatePartition3D(VyrQelTopRegion* region);

private:
  HRESULT RemoveObsoletePartitions(unsigned& visited);
  HRESULT CreateMissingPartitions(VyrQelMapUIntToPtr* map);
  // The removal, creation and orphan passes and the ordering of the studio's partitions; the state
  // becomes 1. S_OK without work while the topology is not computed.
  HRESULT Synchronize();
  bool IsRetained(VyrQelTopVertex* vertex);
  bool IsValid(VyrQelTopologicalObject* object, VyrIQelStPartition* partition, int filter, bool regions);
  HRESULT SetFathersSupportFaces(VyrIQelStPartition* partition);
  // The subset's geometric features gathered from the fillet specifications and the rules.
  HRESULT RebuildSubsetFeatures();
  void CollectTessFaces(VyrQelTopologicalObject* object, VyrQelArrayOfPtr& faces);

  VyrQelListOfTopologicalObject _WorkList{1};
  VyrIQelStudio* _Studio = nullptr;         // referenced
  VyrQelTopManager* _TopManager = nullptr;  // referenced
  std::int32_t _State = NotSynchronized;
  std::int32_t _FeaturesState = RulesToRun;
  std::int32_t _Synchronization = 1;
  bool _UpdateRequested = false;
};

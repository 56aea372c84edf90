// The studio's view of a topology: it finds, creates, synchronises and removes the studio
// partitions of the topology's vertices, edges, domains and regions by tag (their stream numbers),
// runs the phase-2 rules and the strip and point sub-geometries when the partitions change, and
// rebuilds the subset's geometric features.
//
// Initialize binds it to a studio and to the topology manager of the component it lives on, and
// registers it with the manager; Remove unbinds both. Operations that need the studio answer
// E_UNEXPECTED before Initialize.
#pragma once

#include "VyrIQelStPartitionManager.h"
#include "VyrQelListOfTopologicalObject.h"

#include <cstdint>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelMapUIntToPtr;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;

class VyrEQelTopologyPartitionManager : public VyrIQelStPartitionManager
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

  // VyrIQelStPartitionManager
  HRESULT Initialize(VyrIQelStudio* studio);
  VyrIQelStudio* GetStudio() override { return _Studio; }
  HRESULT Invalidate() override;
  HRESULT Update();
  HRESULT SynchronizePartitions() override;
  void DeactivateSynchronization() { _Synchronization = 0; }
  void ActivateSynchronization() { _Synchronization = 1; }
  HRESULT Remove() override;
  void SetMode(int mode) override;
  VyrIQelStPartition* GetPartition(unsigned tag) override;
  HRESULT UpdateGeometricFeatures();
  void SetFeaturesState(int state);
  void GetNumberOfMissingPartitions(unsigned& count) override;
  unsigned GetNewTag(unsigned tag) override;

  // The creation pass without removal. E_UNEXPECTED without studio or manager, E_FAIL when a
  // creation fails.
  HRESULT UpdatePartitions(VyrQelMapUIntToPtr* map);
  // Found or created, with their fathers; owned by the studio; null when something is missing.
  VyrIQelStPartition* CreatePartition0D(VyrQelTopVertex* vertex);
  VyrIQelStPartition* CreatePartition1D(VyrQelTopEdge* edge);
  VyrIQelStPartition* CreatePartition2D(VyrQelTopDomain* domain);
  VyrIQelStPartition* CreatePartition3D(VyrQelTopRegion* region);

private:
  HRESULT RemoveObsoletePartitions(unsigned& visited);
  HRESULT CreateMissingPartitions(VyrQelMapUIntToPtr* map);

  VyrQelListOfTopologicalObject _WorkList{1};
  VyrIQelStudio* _Studio = nullptr;         // referenced
  VyrQelTopManager* _TopManager = nullptr;  // referenced
  std::int32_t _State = NotSynchronized;
  std::int32_t _FeaturesState = RulesToRun;
  std::int32_t _Synchronization = 1;
};

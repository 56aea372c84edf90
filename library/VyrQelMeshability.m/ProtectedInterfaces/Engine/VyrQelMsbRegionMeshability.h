// The meshability record of one region: its candidate techniques (best first once computed), the
// active and trial indices, the user's technique, and the interfaces registered with it. Created and
// owned by the engine; it owns its candidates and, when it built it, its user technique.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToDouble;
class VyrQelMapPtrToPtr;
class VyrQelMsbInterface;
class VyrQelMsbMeshabilityEngine;
class VyrQelMsbMeshableVol;
class VyrQelMsbSideDomain;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopManager;
class VyrQelTopRegion;
struct VyrQelMsbPendingEntry;

class VyrQelMsbRegionMeshability
{
public:
  VyrQelMsbRegionMeshability(VyrQelTopRegion* region, unsigned char fastComputation, double meshSize,
                             unsigned char respectTopology);
  VyrQelMsbRegionMeshability(const VyrQelMsbRegionMeshability&) = delete;
  VyrQelMsbRegionMeshability& operator=(const VyrQelMsbRegionMeshability&) = delete;
  ~VyrQelMsbRegionMeshability();

  // The module-wide build counter that numbers the accepted techniques; reset by each full computation.
  static void ResetBuildCounter();
  // The identifier of the next accepted technique.
  static int NextIdentifier();

  // Life cycle and indices.
  void Reset();
  void SetFree(unsigned char userFlag);
  void MarkFailed();
  VyrQelMsbMeshableVol* GetActiveTechnique() const;
  VyrQelMsbMeshableVol* GetSavedTechnique() const;
  HRESULT SetSavedTechnique(VyrQelMsbMeshableVol* technique);
  HRESULT SetActiveTechnique(VyrQelMsbMeshableVol* technique, VyrQelHashPTab& vertexSet);
  HRESULT SetActiveIndex(int index, VyrQelHashPTab& vertexSet);
  void KeepOnlyActive();
  bool IsFree() const;
  bool IsSweep() const;
  bool IsMapped() const;
  bool IsMidpoint() const;
  void RegisterWireEnds(VyrQelHashPTab& vertexSet, unsigned char activeOnly) const;

  // Technique computation.
  VyrQelMsbMeshableVol* TryTechnique(VyrQelMsbTechKind kind, VyrQelHashPTab& vertexSet, VyrQelMapPtrToDouble& cache,
                                     unsigned char preferred, unsigned char registerEnds);
  VyrQelMsbMeshableVol* ComputeActiveTechnique(VyrQelHashPTab& vertexSet, unsigned char preferSweep,
                                               unsigned char preferStructured);
  VyrQelMsbMeshableVol* GetNextTechnique(VyrQelMsbMeshableVol* current, VyrQelHashPTab& vertexSet);
  VyrQelMsbMeshableVol* BuildSweepFromSource(VyrQelMsbMeshableVol* base, VyrQelMsbSideDomain* sourceSide,
                                             VyrQelHashPTab& vertexSet);
  VyrQelMsbMeshableVol* BuildTechniqueFromTags(const VyrRawCollint& tags, int& cursor, VyrQelMsbTechKind kind,
                                               VyrQelHashPTab& vertexSet);
  HRESULT RestoreFromTags(VyrQelMsbTechKind kind, const VyrRawCollint& tags, int& cursor, VyrQelHashPTab& vertexSet,
                          unsigned char userFlag);
  HRESULT AppendTags(VyrRawCollint& tags) const;
  // Binds the active technique again to a topology rebuilt from the same geometry and keeps it as
  // the only candidate; nothing without an active technique.
  HRESULT RebindTechnique(VyrQelTopManager* topManager, VyrQelPath* path);

  // User techniques.
  HRESULT BuildStructuredUserTechnique(VyrQelMapPtrToPtr& recordMap);
  HRESULT BuildSweepUserTechnique(const VyrQelListOfTopologicalObject& sources,
                                  const VyrQelListOfTopologicalObject& targets, unsigned char& prepared,
                                  unsigned char& reversed);
  HRESULT BuildSweepUserTechnique(const VyrQelListOfTopologicalObject& sources, unsigned char& preparedFirst,
                                  unsigned char& preparedSecond);
  HRESULT ApplyUserTechnique(VyrQelHashPTab& vertexSet);
  void RemoveUserTechnique();
  HRESULT ClearUserTechnique();
  void SetActiveAsUserTechnique();
  bool HasUserTechnique() const;
  VyrQelMsbMeshableVol* GetUserTechnique() const { return _UserTechnique; }
  bool IsSameActiveSweep(const VyrQelListOfTopologicalObject& first, const VyrQelListOfTopologicalObject& second,
                         unsigned char& reversed) const;

  // Interfaces.
  HRESULT AddInterface(VyrQelMsbInterface* interface);
  VyrQelMsbInterface* FindInterface(const VyrQelMsbRegionMeshability* other, const VyrQelTopDomain* domain) const;
  void RestoreInterfaceStates();
  int CountConflictInterfaces() const;
  int CountPreviousConflictInterfaces() const;
  bool HasNoBlockingDependency() const;
  HRESULT AppendDependents(VyrQelArrayOfPtr& techniques);
  HRESULT AppendIndependentNeighbours(VyrQelArrayOfPtr& techniques, VyrQelArrayOfPtr& freeRegions);
  // The interface that breaks a cycle of sweep dependencies closing through the target of this
  // record's sweep, or null without a cycle.
  VyrQelMsbInterface* FindSourceCycle(unsigned char& fromLateral) const;
  bool CheckSurfaceMeshSide(VyrQelTopDomain* domain, unsigned char tolerateFree, unsigned char& lateral,
                            unsigned char& target, unsigned char& mapped) const;
  // The engine gives the state rule and its vertex set.
  VyrQelMsbMeshableVol* FindCompatibleCandidate(VyrQelMsbMeshabilityEngine& engine, VyrQelMsbPendingEntry& entry,
                                                int& state);

  VyrQelTopRegion* _Region = nullptr;
  unsigned char _FastComputation = 0;
  double _MeshSize = 0.0;
  VyrQelArrayOfPtr _Candidates;  // owned techniques
  VyrQelArrayOfPtr _Interfaces;  // not owned
  unsigned char _Exhausted = 0;
  unsigned char _Computed = 0;
  int _ActiveIndex = -1;
  int _PreviousIndex = -1;
  int _SavedIndex = -1;
  unsigned char _RespectTopology = 0;
  unsigned char _StructuredTried = 0;
  unsigned char _OnPath = 0;
  unsigned char _Visited = 0;
  unsigned char _Constraining = 1;
  VyrQelMsbMeshableVol* _AlternativeBase = nullptr;
  VyrQelArrayOfPtr _AlternativeSources;  // not owned side domains, taken from the end
  unsigned char _UserApplied = 0;
  std::uint32_t _UserKind = 0;
  std::uint32_t _PreviousKind = 0;
  std::uint32_t _UserCode = 0;
  VyrQelMsbMeshableVol* _UserTechnique = nullptr;
  unsigned char _OwnsUserTechnique = 0;
};

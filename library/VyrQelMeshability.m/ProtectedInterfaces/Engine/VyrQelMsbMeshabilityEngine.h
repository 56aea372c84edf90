// The meshability computation behind the manager: one record per region and one interface per domain
// shared by two regions. It orders the regions breadth first, lets each choose its technique, gives
// every interface a dependency state, resolves conflicts by trying other candidates in the neighbours,
// keeps the result as integer tags and follows edits, meshing, undo and redo.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbInterface.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelStPartition;
// This list type is only declared here, yet the engine holds one through a unique_ptr. The
// constructor and destructor must therefore be defined where the type is complete, not inline in
// this header.
class VyrQelListOfTopologicalObject;
class VyrQelMsbMeshableVol;
class VyrQelMsbRegionMeshability;
class VyrQelMsbSweepVol;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopRegion;

// One step of the conflict propagation.
struct VyrQelMsbPendingEntry
{
  // The four pointers of an entry are borrowed, so copying or dropping an entry frees nothing. The
  // records, the interface and the candidate they name must stay alive for as long as the entry
  // waits on the stack.
  VyrQelMsbRegionMeshability* from = nullptr;
  VyrQelMsbRegionMeshability* to = nullptr;
  VyrQelMsbInterface* interface = nullptr;
  // FindCompatibleCandidate receives the entry by non-const reference, so the search position can
  // be kept in the entry from one step to the next.
  VyrQelMsbMeshableVol* nextCandidate = nullptr;
  int nextInterface = 0;
  int conflicts = 0;
};

// Records and interfaces point at each other: an interface holds both of its records, and a record
// lists its interfaces without owning them. Whatever deletes one of them must also take out the
// pointers that the others still hold.
class VyrQelMsbMeshabilityEngine
{
public:
  static constexpr int kTagsVersion = 2;

  VyrQelMsbMeshabilityEngine(unsigned char fastCalculation, double targetMeshSize);
  // The arrays hold owned raw pointers, so a memberwise copy would leave two engines owning the
  // same records and interfaces.
  VyrQelMsbMeshabilityEngine(const VyrQelMsbMeshabilityEngine&) = delete;
  VyrQelMsbMeshabilityEngine& operator=(const VyrQelMsbMeshabilityEngine&) = delete;
  ~VyrQelMsbMeshabilityEngine();

  void Reset();
  void SetTopManager(VyrQelTopManager* topManager);
  VyrQelTopManager* GetTopManager() const { return _TopManager; }
  void SetRespectTopology(unsigned char respectTopology);
  // Only stores the value. A record gets its mesh size through its constructor and keeps it in its
  // own _MeshSize, so this call leaves existing records as they are: one built with 5.0 still
  // holds 5.0 after a call with 2.0.
  void SetTargetMeshSize(double targetMeshSize) { _TargetMeshSize = targetMeshSize; }

  // The computation.
  HRESULT ComputeMeshability(unsigned char respectTopology, VyrQelListOfTopologicalObject& sweepRegions,
                             VyrQelListOfTopologicalObject& structuredRegions);
  HRESULT OrderRegions(VyrQelArrayOfPtr& order);
  HRESULT AddRegion(VyrQelTopRegion* region, unsigned char respectTopology, unsigned char preferSweep,
                    unsigned char preferStructured);
  // Interfaces are counted per shared domain, not per pair of regions: two regions that share
  // three domains have three interfaces. This is why a record's FindInterface needs the domain as
  // well as the other record.
  HRESULT CreateInterfaces(VyrQelMsbRegionMeshability* record);
  // The result is relative to the argument order, so the techniques must be given in the
  // interface's own start and end order. If region A takes the mesh from region B, the state is
  // StartDependent (0) with A as start, but EndDependent (1) with B as start.
  VyrQelMsbInterfaceState ComputeInterfaceState(VyrQelMsbMeshableVol* startTechnique,
                                                VyrQelMsbMeshableVol* endTechnique, VyrQelTopDomain* domain);
  HRESULT EvaluateInterfaces(VyrQelMsbRegionMeshability* record, unsigned char resolveNeighbours);
  HRESULT ResolveConflicts(VyrQelMsbRegionMeshability* record);
  HRESULT PropagateTechnique(VyrQelMsbRegionMeshability* record, VyrQelMsbMeshableVol* technique);
  // An interface has _PreviousState beside _State, and a record has RestoreInterfaceStates, so
  // that states set during a trial need not be final.
  HRESULT EvaluateTrialStates(VyrQelMsbRegionMeshability* record);
  HRESULT PushPending(VyrQelMsbRegionMeshability* from, VyrQelMsbRegionMeshability* to,
                      VyrQelMsbInterface* interface, int conflicts);
  int CountConflicts() const;
  // A record refers to its active, previous and saved techniques by index into _Candidates, with
  // -1 as the initial value. Such an index holds only while the order of the candidates stays the
  // same.
  void SaveActiveTechniques();
  HRESULT ReorderAfterSweep(VyrQelArrayOfPtr& order, int position);
  HRESULT CollectNeighbourMapDomains();
  HRESULT FinalizeInterfaces();
  void ResetConstraining();
  HRESULT AddMeshedDependent(VyrQelMsbRegionMeshability* record, VyrQelTopDomain* domain,
                             VyrQelArrayOfPtr& records);

  // Tags.
  HRESULT GetMeshabilityAttributes(VyrRawCollint& tags) const;
  // The version is an argument, so the reader is told which layout the block has instead of taking
  // it to be kTagsVersion.
  HRESULT ReadTags(const VyrRawCollint& tags, int version);
  HRESULT SortRegionsByActiveTechFromTags(const VyrRawCollint& tags, VyrQelListOfTopologicalObject& sweepRegions,
                                          VyrQelListOfTopologicalObject& mappedRegions,
                                          VyrQelListOfTopologicalObject& midpointRegions) const;
  HRESULT UpdateMeshabilityFromTags(const VyrRawCollint& tags);
  HRESULT GetInterfaceTags(VyrRawCollint& tags) const;
  HRESULT SetInterfacesFromTags(const VyrRawCollint& tags);

  // Updates after edits and meshing.
  HRESULT UpdateMeshability(VyrQelListOfTopologicalObject& regions, unsigned char respectTopology);
  HRESULT UpdateUnMeshedRegions(VyrQelListOfTopologicalObject& regions);
  HRESULT ApplyUserTech(VyrQelTopRegion* region);
  HRESULT ApplyUserTechniques();
  HRESULT ApplyFreeUserTech(VyrQelListOfTopologicalObject& regions);
  HRESULT BuildSweepTech(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources,
                         VyrQelListOfTopologicalObject& targets, unsigned char& reversed);
  HRESULT BuildSweepTech(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources, unsigned char& flag);
  HRESULT BuildStructureTech(VyrQelTopRegion* region);
  HRESULT BuildFreeUserTech(VyrQelTopRegion* region);
  HRESULT RemoveUserTech(VyrQelTopRegion* region);
  // The user technique can then be one that the record already owns as a candidate. The record's
  // _OwnsUserTechnique flag tells this case from a technique built for the user, so that the same
  // object is not deleted twice.
  HRESULT SetActiveTechAsUserTech(VyrQelTopRegion* region);
  bool SameActiveSweepTech(VyrQelTopRegion* region, const VyrQelListOfTopologicalObject& sources,
                           const VyrQelListOfTopologicalObject& targets, unsigned char& reversed) const;
  HRESULT DeleteInactiveUserTech(VyrQelHashPTab& activeRegions, unsigned char& changed);
  // Topological pointers do not survive a topology rebuild, so interfaces and techniques are found
  // again through their recorded cells. Those cells must have been collected while the old
  // topology still existed. A record's RebindTechnique keeps just the active technique, so its
  // alternatives are gone afterwards.
  HRESULT SetTopEntFromVyrEnt(VyrQelPath* path);
  bool MarkConflictFromMesh(VyrQelTopDomain* domain);
  HRESULT UpdateAfterGlobalMeshDeletion();
  bool ConsistentSurfaceMesh(VyrQelTopDomain* domain, unsigned char tolerateFree, unsigned char& lateral,
                             unsigned char& target, unsigned char& mapped);
  HRESULT BuildIncompatibleEdgeSet();
  bool BoundsIncompatibleInterface(const VyrQelTopEdge* edge);
  HRESULT RemoveRecords(VyrQelListOfTopologicalObject& regions);
  void UnregisterInterface(VyrQelMsbRegionMeshability* record, VyrQelMsbInterface* interface);

  // Queries.
  VyrQelMsbMeshableVol* GetActiveMeshTech(VyrQelTopRegion* region) const;
  VyrQelMsbMeshableVol* GetUserMeshTech(VyrQelTopRegion* region) const;
  // Counts records, including those not yet computed or without a hex technique.
  int GetNumberOfVolumes() const { return _Records.Size(); }
  int NumActiveHexMeshable() const;
  bool HasUnmeshableRegion() const;
  void GetRegionByActiveTech(VyrQelListOfTopologicalObject& sweepRegions,
                             VyrQelListOfTopologicalObject& structuredRegions) const;
  void GetSweepableVolumes(VyrListPtrVyrCell& cells) const;
  void GetMappedVolumes(VyrListPtrVyrCell& cells) const;
  void GetMidpointVolumes(VyrListPtrVyrCell& cells) const;
  void GetStructuredVolumes(VyrListPtrVyrCell& cells) const;
  void GetUnMeshableVolumes(VyrListPtrVyrCell& cells) const;
  // The techniques handed out remain owned by their records, so the caller must not delete them or
  // keep them past a change of the candidates.
  HRESULT GetMeshableVolSortedByMeshing(VyrQelArrayOfPtr& techniques, VyrQelArrayOfPtr& freeRegions);
  HRESULT GetMeshableVolSortedByMeshing(VyrQelListOfTopologicalObject& regions, VyrQelArrayOfPtr& techniques,
                                        VyrQelArrayOfPtr& freeRegions);
  void GetActiveSourceDomains(VyrQelListOfTopologicalObject& domains) const;
  HRESULT GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject& domains) const;
  void GetActiveSourceEdges(VyrQelListOfTopologicalObject& edges, unsigned char holesOnly) const;
  bool IsActiveSourceEdge(VyrQelTopEdge* edge, VyrListPtrVyrCell& volumeCells, unsigned char holesOnly) const;
  HRESULT GetActiveSourceDomainsAndDepndRgns(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& domains,
                                             VyrQelListOfTopologicalObject& regions) const;
  HRESULT GetRegionsToKeep2DMesh(VyrQelListOfTopologicalObject& domains, VyrQelListOfTopologicalObject& regions,
                                 VyrQelListOfTopologicalObject& keep, VyrQelListOfTopologicalObject& others) const;
  HRESULT GetSwpSrcTgtDomains(VyrQelListOfTopologicalObject& sources, VyrQelListOfTopologicalObject& targets) const;
  HRESULT GetSwpSrcTgtDomains(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources,
                              VyrQelListOfTopologicalObject& targets) const;
  void GetSourceTargetDomains(VyrQelListOfTopologicalObject& sources, VyrQelListOfTopologicalObject& targets) const;
  void GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions, VyrQelListOfTopologicalObject& sources,
                              VyrQelListOfTopologicalObject& targets) const;
  void GetSourceTargetDomains(VyrListPtrVyrCell& sources, VyrListPtrVyrCell& targets) const;
  void GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions, VyrListPtrVyrCell& sources,
                              VyrListPtrVyrCell& targets) const;
  HRESULT GetMeshPattern(VyrQelTopDomain* domain, unsigned char& sweepSourceTarget, unsigned char& free,
                         unsigned char& mapped, unsigned char& midpoint, int& sides) const;
  void GetLateralCorners(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& corners,
                         VyrQelMsbSweepVol*& sweep) const;
  void GetIncompatibleInterfaces(VyrQelListOfTopologicalObject& domains) const;
  void GetIncompatibleInterfaces(VyrListPtrVyrCell& cells) const;
  void GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject& edges);
  void GetCollapsableShortEdges(VyrQelListOfTopologicalObject& edges) const;
  void GetHexVolsShortMergableEdges(VyrQelHashPTab& edges) const;
  HRESULT GetNonHexDomains(VyrQelListOfTopologicalObject& domains) const;
  HRESULT GetTopEntToControl(VyrQelListOfTopologicalObject& first, VyrQelListOfTopologicalObject& second,
                             VyrQelListOfTopologicalObject& third, VyrQelListOfTopologicalObject& fourth) const;
  // Lends the engine's own list, or null while none is held. The caller must not delete it, and
  // the pointer ends with the list when the engine replaces it.
  VyrQelListOfTopologicalObject* GetCycLateralSrcDomains() const { return _NeighbourMapDomains.get(); }
  void PrintData() const;
  VyrQelMsbRegionMeshability* GetOrCreateRecord(VyrQelTopRegion* region);
  // Being const, this lookup cannot add a record to the engine, unlike GetOrCreateRecord.
  VyrQelMsbRegionMeshability* GetRecord(VyrQelTopRegion* region) const;
  void GetUncomputedRegions(VyrQelListOfTopologicalObject& regions) const;
  void CollectComputedVolumes(VyrQelHashPTab& volumes) const;
  // Positions follow creation, not the order of meshing.
  const VyrQelArrayOfPtr& GetRecords() const { return _Records; }
  const VyrQelArrayOfPtr& GetInterfaces() const { return _Interfaces; }
  // Gives the live set, not a copy: records change it directly when they are passed it while
  // choosing or activating a technique.
  VyrQelHashPTab& GetVertexSet() { return _VertexSet; }

private:
  VyrQelTopManager* _TopManager = nullptr;
  VyrQelArrayOfPtr _Records;     // owned region records, in creation order
  VyrQelArrayOfPtr _Interfaces;  // owned interfaces, in creation order
  // An index into the records owned by _Records, so both must change together when a record is
  // added or removed.
  VyrQelMapPtrToPtr _RecordMap;  // region -> record
  VyrQelMapPtrToPtr _PassMap;    // region -> record visited by the current update pass
  unsigned char _UpdatePass = 0;
  unsigned char _RespectTopology = 1;
  unsigned char _FastCalculation = 0;
  double _TargetMeshSize = 0.0;
  // Growth of the vector moves its entries, so a reference to an entry must not be used after
  // another one is pushed.
  std::vector<VyrQelMsbPendingEntry> _Pending;  // the propagation stack
  // Held by pointer so that a set not yet built (null) differs from one built and found empty.
  std::unique_ptr<VyrQelHashPTab> _IncompatibleEdges;
  std::unique_ptr<VyrQelListOfTopologicalObject> _NeighbourMapDomains;
  VyrQelHashPTab _VertexSet;  // wire end vertices fixed by the active techniques
};

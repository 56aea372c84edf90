// The partition hex mesher: meshes a partitioned solid volume by volume, each by the technique that
// the meshability analysis gives it (sweep, mapped, midpoint or free). The element counts of the
// shared edges are balanced first; a volume whose hexahedral technique fails falls back to the free
// technique in the same request. The result is checked, cleaned, exported, tied across incompatible
// interfaces and reported on the part.
//
// The mesher owns its meshability manager; the topology manager holds the same pointer, and the
// topology build may destroy it and install another, so the mesher takes over whatever the manager
// holds after each build.
// One object serves several requests in turn: every request resets what it uses.
#pragma once

#include <array>

#include "VyrQelExtIRulesMesher.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrRawCollint.h"
#include "VyrUnicodeString.h"

class VyrIQelMeshPart;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrQelExtIStPartition1D;
class VyrQelMsbMeshabilityMgr;
class VyrQelMsbMeshableVol;
class VyrQelMsbStructuredVol;
class VyrQelMsbSweepVol;
class VyrQelPHMIntproSweepVol;
class VyrQelPHMSweepVolManager;
class VyrQelStObject;
class VyrQelStSpecsManager;
class VyrQelTopDomain;
class VyrQelTopRegion;

class VyrQelPartitionHexMesherADP : public VyrQelExtIRulesMesher
{
  VYR_DECLARE_CLASS(VyrQelPartitionHexMesherADP)

public:
  // The failure and report counters, in their order.
  enum Counter : int {
    SweepVolumesFailed = 0,
    SweepSourceFailures,
    StructuredVolumesFailed,
    VolumesMeshed,
    HybridFreeVolumesFailed,
    HybridFreeSurfaceFailures,
    TetFreeVolumesFailed,
    TetFreeSurfaceFailures,
    VolumesReportedByOrdering,
    SeedViolations,
    SurfaceMeshesRemoved,
    CounterCount
  };

  // The flags written by the 2D mesh checks, in their order.
  enum Check2DFlag : int {
    Invalid2DMesh = 0,
    StructuredDomainWithTriangles,
    StructuredDomainPattern,
    AllHexSweepEndWithTriangles,
    OddParity,
    Check2DFlagCount
  };

  VyrQelPartitionHexMesherADP();
  ~VyrQelPartitionHexMesherADP() override;

  // The request.
  HRESULT Remove() override;
  HRESULT Check(VyrIQelMeshPart* part) override;
  HRESULT Mesh(VyrIQelMeshPart* part) override;
  HRESULT LoadInitTopology() override;
  HRESULT LoadStreamedTopology() override;
  // The first argument asks for the replay of the stored streams; the second is not used.
  HRESULT BuildSupport(unsigned char replay, unsigned char withStudio) override;
  HRESULT GlobalMesh() override;
  HRESULT LocalMesh(VyrQelListOfTopologicalObject& regions) override;
  HRESULT GlobalUnMesh() override;
  // Mode 1 keeps the surface mesh of the active sweep sources.
  HRESULT LocalUnMesh(VyrQelListOfTopologicalObject& objects, int mode) override;
  HRESULT Initialize() override;
  HRESULT UpdateMeshability(unsigned char remeshed) override;
  HRESULT RewireMeshSpecsStudio() override;
  // `mode` must be 1.
  HRESULT VerifySurfMeshConsistency(VyrQelStListOfPartitions& partitions, int mode, unsigned char& consistent,
                                    VyrUnicodeString& message) override;
  HRESULT GetMeshReport(VyrUnicodeString& report, int& nbErrors, int& nbWarnings) override;
  HRESULT InitializeStudio() override;
  HRESULT AddDefaultRulesForMappedMeshing() override;
  using VyrQelExtIRulesMesher::ReplayMeshSpecs;
  virtual HRESULT ReplayMeshSpecs();

  HRESULT UpdateMeshabilityFromVyr(VyrIQelMeshPart* part);

  // Local meshing.
  bool LocalMeshingDeactivateUndo(VyrQelListOfTopologicalObject& regions);
  HRESULT Remove3DElemKeepActiveSource(VyrQelTopRegion* region);

  // Meshability upkeep: the regions whose partitions are in `updated` and not in `changed`.
  using VyrQelExtIRulesMesher::UpdateMeshability;
  HRESULT UpdateMeshability(VyrQelStListOfPartitions& changed, VyrQelStListOfPartitions& updated) const;

  // Volume meshing state.
  HRESULT SetAllHexFlag();
  bool IsAllHex() const { return _AllHex != 0; }
  bool HasUnwantedWedges() const { return _UnwantedWedges != 0; }
  bool NeedToRemeshDueToUnwantedWedges() const { return _RemeshForWedges != 0; }
  int NumMeshingAttempts() const { return _MeshingAttempt; }

  // Ties.
  HRESULT BuildTieConstraints();
  HRESULT RecomputeAllTies();

  // The studio sizes and the mesh-size specification.
  HRESULT SetMeshSizesSpec(double size, double minSize, double maxSize);

  // The global mesh size: "MeshSize", or 0.8 times it on the attempt that reduces wedges.
  HRESULT GetGlobalMeshSize(double& size) const;

protected:
  // Request (the support and the global unmesh).
  HRESULT SetMeshabilityMgr();
  // Takes over the meshability manager that the topology manager points at after a build.
  void TakeMeshabilityMgr();
  bool HasQuadraticTet();
  HRESULT GetUnMeshedRegions(VyrQelListOfTopologicalObject& regions, unsigned char& allUnmeshed);
  HRESULT GetNgbrMeshedFreeRegions(VyrQelListOfTopologicalObject& unmeshed, VyrQelListOfTopologicalObject& neighbours);
  HRESULT IdentifyPartitionsWithDistribution();
  void ActivateAllDiscreteReps() const;
  HRESULT SetUndoRedoMeshability(VyrRawCollint& tagsBefore, VyrRawCollint& tagsAfter, VyrRawCollint& interfacesBefore,
                                 VyrRawCollint& interfacesAfter) const;
  // The meshability manager's update of the regions, printed under the trace line when the mesh
  // reference trace is on, with the undo record of the meshability before and after; the manager
  // must be there.
  void UpdateUnMeshedRegionsWithUndo(VyrQelListOfTopologicalObject& regions, const char* traceLine) const;

  // Volume meshing driver.
  HRESULT Mesh3D();
  HRESULT Mesh3D(VyrQelListOfTopologicalObject& regions);
  // `global` is 1 for the global request, 0 for a local one.
  HRESULT BalanceSeeds(VyrQelArrayOfPtr& volumes, const VyrQelPHMSweepVolManager* sweeps, double size,
                       unsigned char global);
  HRESULT Mesh1D();
  HRESULT Mesh1D(VyrQelArrayOfPtr& volumes);
  HRESULT Mesh1D(VyrQelExtIStPartition1D* edge);
  HRESULT MeshWithHexTech(VyrQelArrayOfPtr& volumes, const VyrQelPHMSweepVolManager* sweeps,
                          unsigned char allowWedgeRemesh, VyrQelArrayOfPtr& meshedFree);
  HRESULT ClearNgbrFreeVolumeMeshes(VyrQelArrayOfPtr& volumes, VyrQelArrayOfPtr& cleared);
  HRESULT ResetFreeRegionsArray();
  // The failure counters of the volume techniques, from the sweep failures to the tetrahedral ones.
  void ResetVolumeCounters();
  // Whether an all-hex sweep with unwanted wedges ends the volume loop for a smaller second attempt.
  bool WedgesCallForRemesh(unsigned char allowWedgeRemesh, const VyrQelPHMSweepVolManager* sweeps,
                           VyrQelStSpecsManager* specs, HRESULT& result);
  bool MeshedWithFreeTech(const VyrQelTopRegion* region);

  // One volume by its technique; `order` is the volume's 1-based place in the meshing order.
  HRESULT MeshWithStructuredTech(VyrQelMsbStructuredVol* volume, int order, VyrQelArrayOfPtr& succeeded,
                                 VyrQelArrayOfPtr& failed);
  HRESULT MeshWithSweepTech(VyrQelMsbSweepVol* volume, const VyrQelPHMIntproSweepVol* sweep, int order,
                            VyrQelArrayOfPtr& succeeded, VyrQelArrayOfPtr& failed);
  HRESULT MeshWithFreeTech(VyrQelArrayOfPtr& regions);
  // Sweep volumes pass 1, 1, 1, 0, 0 as the five flags; free volumes 0, 0, 0, 1, 1.
  HRESULT Mesh2D(VyrQelStListOfPartitions& faces, const VyrQelPHMIntproSweepVol* sweep, VyrQelArrayOfPtr& regions,
                 unsigned char sweepMode, unsigned char sourceSizeMap, unsigned char adjustSourceSize,
                 unsigned char freeBoundary, unsigned char optimizeSingleSonFaces, VyrQelHashPTab& freeBoundaryEdges);
  // Meshes again, finer around them, the faces among `faces` whose elements cross an element of the
  // regions' surface, with the free edges between them, halving the size up to four times but not
  // below the minimum size. S_FALSE when nothing crosses, the size cannot be halved or the switch
  // "VyrQelNoCleanInterferences" is set; E_FAIL when elements still cross at the end.
  HRESULT RemeshCrossingFaces(VyrQelStListOfPartitions& faces, VyrQelArrayOfPtr& regions,
                              VyrQelHashPTab& freeBoundaryEdges);
  HRESULT ReleaseMeshAtIncompatibilities(const VyrQelTopRegion* region);
  HRESULT IdentityPartition1DBndrFreeRegions(VyrQelArrayOfPtr& regions, VyrQelHashPTab& edges);

  // Local meshing and unmeshing.
  bool ValidLocalMeshingSupport(VyrQelListOfTopologicalObject& regions) const;
  HRESULT DeleteMesh(VyrQelListOfTopologicalObject& regions, unsigned char mode);
  HRESULT GetPartitions2DToEmpty(VyrQelListOfTopologicalObject& regions, VyrQelStListOfPartitions& skipped,
                                 VyrQelStListOfPartitions& toEmpty, VyrQelStListOfPartitions& toClean) const;
  HRESULT GetUnMeshedRegions(VyrQelListOfTopologicalObject& regions, VyrQelListOfTopologicalObject& unmeshed,
                             unsigned char& allUnmeshed) const;

  // Meshability upkeep.
  HRESULT UpdateMeshabilityOfFreeVolumes() const;
  HRESULT UpdateMeshabilityPartiallyMeshed();
  HRESULT GetIncompatibleInterfaces(VyrQelListOfTopologicalObject& interfaces) const;

  // Technique specifications of volumes.
  HRESULT SetSweepStSpecs(VyrIQelStSpec* spec, VyrQelMsbSweepVol* volume, VyrQelListOfTopologicalObject& interfaces);
  HRESULT SetStructuredStSpecs(VyrIQelStSpec* spec, VyrQelMsbStructuredVol* volume);
  HRESULT SetFreeMesherStSpecs(VyrIQelStSpec* spec, VyrQelTopRegion* region);
  HRESULT GetSourcePartitions(VyrQelMsbMeshableVol* volume, VyrQelStListOfPartitions& partitions);
  HRESULT GetTargetPartitions(VyrQelMsbMeshableVol* volume, VyrQelStListOfPartitions& partitions);
  HRESULT GetLateralPartitions(VyrQelMsbMeshableVol* volume, VyrQelStListOfPartitions& partitions);
  HRESULT GetSourcePartitionsForMeshing(VyrQelMsbMeshableVol* volume, VyrQelStListOfPartitions& partitions);
  HRESULT GetSwpSrcPartitionForMesh2D(VyrQelStListOfPartitions& partitions);
  HRESULT GetPartitions(const VyrQelListOfTopologicalObject* objects, VyrQelStListOfPartitions& partitions);
  HRESULT GetPartitionsFromDomains(const VyrQelTopRegion* region, VyrQelListOfTopologicalObject& domains,
                                   VyrQelStListOfPartitions& partitions);
  HRESULT GetGuidePartitionsForSmoothing(VyrQelMsbMeshableVol* volume, VyrQelStListOfPartitions& guides,
                                         VyrQelStListOfPartitions& masterGuide);
  HRESULT GetMinMaxThickness(VyrQelMsbMeshableVol* volume, double& minThickness, double& maxThickness);
  HRESULT ComputeSourceArea(VyrQelMsbMeshableVol* volume, double& area) const;
  HRESULT ComputeTargetArea(VyrQelMsbMeshableVol* volume, double& area) const;

  // Mapped sources and laterals.
  HRESULT ApplyMapSourceDomain(VyrIQelStPartition* face, const VyrQelStListOfPartitions* corners);
  HRESULT MapMeshSourceDomains(const VyrQelPHMIntproSweepVol* sweep, VyrQelStListOfPartitions& toMesh);
  HRESULT ApplyMapFromNgbrLateral(VyrQelStListOfPartitions& toMesh);
  HRESULT ApplyMapLateral(VyrIQelStPartition* face, VyrQelTopDomain* domain, VyrQelMsbSweepVol* sweep,
                          VyrQelListOfTopologicalObject& corners);
  // The first list is not used; the second holds the edge partitions of a source boundary.
  HRESULT AdjustMeshSizeOnSource(VyrQelStListOfPartitions& unused, VyrQelStListOfPartitions& boundaryEdges);
  HRESULT DisallowSmoothingMapSourceDomains(VyrQelArrayOfPtr& volumes, const VyrQelPHMSweepVolManager* sweeps);
  bool BoundaryFullyMeshed(VyrQelTopRegion* region) const;

  // Rules.
  HRESULT ExecuteTopRecognitionRulesForFreeTech(VyrQelArrayOfPtr& volatileRules);
  HRESULT ExecuteTopRecognitionRulesForSweepTech(VyrQelArrayOfPtr& volatileRules);
  HRESULT SetMeshingRulesForFreeTech(VyrQelArrayOfPtr& regions, VyrQelArrayOfPtr& volatileRules);
  HRESULT SetMeshingRulesForSweepTech(VyrQelStListOfPartitions& faces, VyrQelArrayOfPtr& volatileRules);
  HRESULT RemoveLocalMeshingRules(VyrQelArrayOfPtr& volatileRules);
  HRESULT RemoveRulesForTopoConstruction();
  HRESULT RemoveRulesAndSpecsBeforeMeshing();
  HRESULT UpdateFaceCaptureSpecs(VyrQelArrayOfPtr& regions) const;

  // Studio settings.
  HRESULT SetBasicSpecs(bool resetFailureCounters);
  HRESULT AssignSpecificAttributesToSpecs(bool act);
  HRESULT SetAdvFrontTriLocalSpecs(VyrIQelStSpec* globalSpec, VyrIQelStSpec* frontSpec);
  HRESULT SetIdlePartitions();
  HRESULT SetIdlePartitions(VyrQelArrayOfPtr& regions, VyrQelStListOfPartitions& idled) const;
  HRESULT SetIdlePartitions(VyrIQelStPartition* region, VyrQelStListOfPartitions& idled) const;
  HRESULT SetLocalMeshingSpecs(VyrQelArrayOfPtr& objects);
  HRESULT SetLocalMeshingSpecs(VyrIQelStPartition* partition);
  HRESULT SetMeshedQuadraticParitions();
  HRESULT SetQuadraticPartitionsLinearOrder();
  HRESULT GetRegionsByMeshOrder(VyrQelStListOfPartitions& linear, VyrQelStListOfPartitions& quadratic);
  HRESULT GetRegionsWithUserTech(VyrQelHashPTab& regions) const;
  HRESULT GetFaceCapturePartitions(VyrQelStListOfPartitions& partitions, int mode) const;
  HRESULT GetDistributionSizeData(VyrQelStListOfPartitions& partitions, double& minSize, double& maxSize,
                                  double& averageSize);

  // Surface mesh checks before volume meshing.
  HRESULT Check2DMesh();
  HRESULT Check2DMesh(VyrQelListOfTopologicalObject& regions);
  HRESULT Check2DMeshValidity();
  HRESULT Check2DMeshValidity(VyrQelListOfTopologicalObject& regions);
  void Check2DMeshValidity(VyrQelTopDomain* domain, unsigned char& invalid);
  HRESULT Check2DMeshConsistency();
  HRESULT Check2DMeshConsistency(VyrQelListOfTopologicalObject& regions);
  void Check2DMeshConsistency(VyrQelTopDomain* domain);
  HRESULT PostInvalid2DMeshError();
  HRESULT PostInconsistent2DMeshStructuredPatternError();
  HRESULT RemoveInconsistentSurfaceMesh(VyrQelArrayOfPtr& volumes);
  HRESULT GetUnmeshedBoundary2DPartitions(VyrQelArrayOfPtr& regions, VyrQelStListOfPartitions& partitions);
  HRESULT GetUnmeshedBoundary2DPartitions(VyrQelTopRegion* region, VyrQelStListOfPartitions& partitions);
  // A new array of count + 1 slots that the caller releases; null when there is no face.
  VyrQelStObject** GetStudioFaces(VyrQelListOfTopologicalObject& domains, int& count);
  void GetPartition2D(VyrQelArrayOfPtr& regions, VyrQelHashPTab& partitions);
  HRESULT ResetIdlePartitions();
  HRESULT ResetIdlePartitions(VyrQelStListOfPartitions& partitions);

  // Clean-up around volume meshing.
  HRESULT CleanElement2D(VyrQelArrayOfPtr& regions, unsigned char all, int mode);
  HRESULT CleanElement2D(unsigned char all, int mode);
  HRESULT CleanMesh3D(VyrQelArrayOfPtr& regions);
  HRESULT CleanMesh3D(const VyrQelTopRegion* region);
  void CleanPartition1D(VyrQelArrayOfPtr& regions);
  HRESULT FlagIsolatedNodes();
  HRESULT FreezeStEdges(VyrIQelStPartition* partition);
  HRESULT CleanMesh(VyrIQelMeshPart* part, short type);

  // Export.
  void SetPartitionsWithSurfMesh(VyrQelListOfTopologicalObject& regions);
  void SetPartitionsWithSurfMesh();
  HRESULT GetMeshedSurfaces(VyrQelStListOfPartitions& linear, VyrQelStListOfPartitions& quadratic);
  HRESULT Export();
  HRESULT Export(VyrQelStListOfPartitions& linear, VyrQelStListOfPartitions& quadratic);
  HRESULT CopyExportableSurfaceMesh(VyrQelArrayOfPtr& regions);
  HRESULT CopyExportableSurfaceMesh(const VyrQelTopDomain* domain);
  HRESULT CopyExportableSurfaceMesh(const VyrQelTopRegion* region);
  HRESULT CopyStFaces(VyrIQelStPartition* partition, VyrQelStObject** faces, int count, int flag);
  // A full-meshed face partition whose first face is exported gets unexported copies of its faces in
  // place of them; when a copy fails, the copies made go and the faces stay.
  HRESULT ReplaceExportedFaces(VyrIQelStPartition* partition);
  HRESULT DuplicateStudioFaces(VyrQelListOfTopologicalObject& domains, int flag);
  HRESULT SkipExport2DMesh(VyrQelArrayOfPtr& regions);
  void SetExportedFlagOn2DElements();

  // Errors, report and statistics.
  HRESULT PostErrors();
  HRESULT DumpStatistics(int failed);
  void PrintFreeMeshingResults(VyrQelArrayOfPtr& meshed, VyrQelArrayOfPtr& failed);
  // The third array is not read.
  void PrintHexMeshingResults(VyrQelArrayOfPtr& meshed, VyrQelArrayOfPtr& failed, VyrQelArrayOfPtr& third);

  VyrQelMsbMeshabilityMgr* _MeshabilityMgr = nullptr;  // owned; the topology manager holds it too
  VyrQelArrayOfPtr _FreeRegions;
  VyrQelArrayOfPtr _MappedMeshingRules;       // not owned: the rule set holds them
  VyrQelArrayOfPtr _DeactivatedFaceCaptures;  // switched on again after volume meshing
  int _NonHexShapeAndOrder = 0;  // 1 linear tetrahedra, 2 quadratic tetrahedra, 3 tetrahedra and pyramids
  int _ElementOrder = 0;         // 1 linear, 2 quadratic
  unsigned char _AllHex = 0;
  unsigned char _UnwantedWedges = 0;
  int _MeshingAttempt = 1;  // 2 for the remesh that reduces wedges
  unsigned char _RemeshForWedges = 0;
  VyrQelListOfTopologicalObject _IncompatibleInterfaces;
  VyrQelHashPTab _DistributionPartitions{32, 8};
  VyrQelHashPTab _SurfaceMeshedPartitions{32, 8};
  VyrQelListOfTopologicalObject _MeshabilityList;
  int _NodesBefore = 0;
  int _VolumeElementsBefore = 0;
  int _ReportMarker = -1;  // after a local mesh, the selected regions still unmeshed
  std::array<int, CounterCount> _Counters{};
  unsigned char _Aborted = 0;
  unsigned char _StreamReplayAllowed = 1;
  unsigned char _LocalMeshSupportValid = 1;
  unsigned char _LocalUnMeshSupportValid = 1;
  std::array<unsigned char, Check2DFlagCount> _Check2DFlags{};
};

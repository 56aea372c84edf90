// The meshability analysis of the volumes of one topology: whether and how each volume can be hex
// meshed (sweep, mapped or midpoint block, or free), the states of the interfaces between volumes, the
// meshing order, the user's techniques, and the integer tags that keep the result on the mesh part
// ("MeshabilityTags" and "MeshabilityVersion" in group "Mesh"). The partition hex mesher creates one per
// request on its topology; a caller holding only a CAD body creates one on the body, which builds its
// own memory topology. Called before anything was computed, an operation does nothing and answers its
// neutral value (S_OK, 0, false or null).
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelTopMeshability.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>

class VyrBody;
class VyrIQelMeshPart;
class VyrIQelTessSupport;
class VyrIQelTopology;
class VyrQelArrayOfPtr;
class VyrQelHashPTab;
class VyrQelListOfFEEntities;
class VyrQelListOfTopologicalObject;
class VyrQelMsbMeshabilityEngine;
class VyrQelMsbMeshableVol;
class VyrQelMsbSweepVol;
class VyrQelPath;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopSkin;

class VyrQelMsbMeshabilityMgr : public VyrQelTopMeshability
{
public:
  static constexpr int kTagsVersion = 2;  // the version written before the list

  VyrQelMsbMeshabilityMgr(VyrQelTopManager* topManager, unsigned char fastCalculation, double targetMeshSize);
  VyrQelMsbMeshabilityMgr(const VyrBody* body, unsigned char fastCalculation);
  VyrQelTopMeshability* CreateAnalysis(VyrQelTopManager* manager, unsigned char fastCalculation,
                                       double targetMeshSize) const override;
  VyrQelMsbMeshabilityMgr(const VyrQelMsbMeshabilityMgr&) = delete;
  VyrQelMsbMeshabilityMgr& operator=(const VyrQelMsbMeshabilityMgr&) = delete;
  ~VyrQelMsbMeshabilityMgr() override;

  // Construction and state.
  HRESULT BuildTopology(VyrQelPath* path);
  void SetMeshPart(VyrIQelMeshPart* meshPart) override { _MeshPart = meshPart; }
  VyrQelTopManager* GetTopManager() const { return _TopManager; }
  VyrQelMsbMeshabilityEngine* GetEngine() const { return _Engine.get(); }
  double GetTargetMeshSize() const override { return _TargetMeshSize; }
  unsigned char GetFastMeshabilityCalc() const { return _FastCalculation; }
  unsigned char MeshabilityTagsUpToDate() const override { return _TagsUpToDate; }
  unsigned char ComputedWithResepectTopology() const { return _ComputedWithRespectTopology; }
  // The display flag of the active sweep sources, kept for the callers.
  unsigned char ColorActiveSource() const override { return _ColorActiveSource; }
  void SetColorActiveSource(unsigned char color) { _ColorActiveSource = color; }
  void SetRespectTopology(unsigned char respectTopology);

  // Computation.
  HRESULT ComputeMeshability(unsigned char respectTopology, VyrQelListOfTopologicalObject& sweepRegions,
                             VyrQelListOfTopologicalObject& structuredRegions, unsigned char storeTags) override;
  HRESULT ComputeMeshability(unsigned char respectTopology, unsigned char storeTags) override;
  HRESULT ComputeMeshabilityFromAttributes(unsigned char& fromTags, unsigned char respectTopology);

  // Tags.
  HRESULT GetMeshabilityAttributes(VyrRawCollint& tags) const;
  HRESULT SetMeshabilityTagsIfNeeded();
  void SortRegionsByActiveTechFromTags(VyrQelListOfTopologicalObject& sweepRegions,
                                       VyrQelListOfTopologicalObject& structuredRegions) const;
  HRESULT GetInterfaceTags(VyrRawCollint& tags) const;
  // Undo and redo: the meshability and the interface states taken again from stored tags.
  HRESULT UpdateMeshabilityFromTags(const VyrRawCollint& tags) override;
  HRESULT SetInterfacesFromTags(const VyrRawCollint& tags) override;

  // User techniques.
  HRESULT ApplyUserTechniques();
  HRESULT ApplyUserTech(VyrQelListOfTopologicalObject& regions);
  HRESULT ApplyUserTech(VyrQelTopRegion* region);
  HRESULT ApplySweepTech(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources,
                         VyrQelListOfTopologicalObject& targets, unsigned char& reversed);
  HRESULT ApplyFreeUserTech(VyrQelListOfTopologicalObject& regions);
  HRESULT BuildSweepTech(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources,
                         VyrQelListOfTopologicalObject& targets, unsigned char& reversed);
  HRESULT BuildSweepTech(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources, unsigned char& flag);
  HRESULT BuildStructureTech(VyrQelTopRegion* region);
  HRESULT BuildFreeUserTech(VyrQelTopRegion* region);
  HRESULT RemoveUserTech(VyrQelTopRegion* region);
  HRESULT SetActiveTechAsUserTech(VyrQelTopRegion* region);
  VyrQelMsbMeshableVol* GetUserMeshTech(VyrQelTopRegion* region) const;
  unsigned char SameActiveSweepTech(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources,
                                    VyrQelListOfTopologicalObject& targets, unsigned char& reversed) const;
  HRESULT DeleteInactiveUserTech(VyrQelHashPTab& activeRegions);

  // Updates after edits and meshing.
  // Recomputes the meshability around the regions that changed.
  HRESULT UpdateMeshability(VyrQelListOfTopologicalObject& regions, unsigned char respectTopology) override;
  HRESULT UpdateUnMeshedRegions(VyrQelListOfTopologicalObject& regions);
  HRESULT UpdateMeshabilityOfFreeVolumes();
  HRESULT UpdateMeshabilityPartiallyMeshed();
  HRESULT UpdateAfterGlobalMeshDeletion();
  HRESULT SetConflictInterfacesFromMesh();
  HRESULT SetTopEntFromVyrEnt(VyrQelPath* path) override;

  // Queries.
  VyrQelMsbMeshableVol* GetActiveMeshTech(VyrQelTopRegion* region) const;
  int GetNumberOfVolumes() const;
  int NumActiveHexMeshable() const override;
  unsigned char HasUnmeshableRegion() const;
  void GetRegionByActiveTech(VyrQelListOfTopologicalObject& sweepRegions,
                             VyrQelListOfTopologicalObject& structuredRegions) const override;
  void GetSweepableVolumes(VyrListPtrVyrCell& cells) const;
  void GetMappedVolumes(VyrListPtrVyrCell& cells) const;
  void GetMidpointVolumes(VyrListPtrVyrCell& cells) const;
  void GetStructuredVolumes(VyrListPtrVyrCell& cells) const;
  void GetUnMeshableVolumes(VyrListPtrVyrCell& cells) const;
  void GetActiveSourceDomains(VyrQelListOfTopologicalObject& domains) const;
  void GetActiveSourceEdges(VyrQelListOfTopologicalObject& edges, unsigned char holesOnly) const;
  HRESULT GetActiveSourceDomainsAndDepndRgns(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& domains,
                                             VyrQelListOfTopologicalObject& dependentRegions) const;
  void GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions, VyrQelListOfTopologicalObject& sources,
                              VyrQelListOfTopologicalObject& targets) const;
  void GetSourceTargetDomains(VyrQelListOfTopologicalObject& sources, VyrQelListOfTopologicalObject& targets) const;
  void GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions, VyrListPtrVyrCell& sources,
                              VyrListPtrVyrCell& targets) const;
  void GetSourceTargetDomains(VyrListPtrVyrCell& sources, VyrListPtrVyrCell& targets) const;
  HRESULT GetSwpSrcTgtDomains(VyrQelListOfTopologicalObject& sources, VyrQelListOfTopologicalObject& targets) const;
  HRESULT GetSwpSrcTgtDomains(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& sources,
                              VyrQelListOfTopologicalObject& targets) const;
  HRESULT GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject& domains) const override;
  void GetIncompatibleInterfaces(VyrQelListOfTopologicalObject& domains) const;
  void GetIncompatibleInterfaces(VyrListPtrVyrCell& cells) const;
  // Appends the edges of the domains between volumes of incompatible techniques.
  void GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject& edges) const override;
  // Whether the edge bounds an interface between volumes of incompatible techniques.
  unsigned char BoundsIncompatibleInterface(const VyrQelTopEdge* edge) const override;
  HRESULT GetNonHexDomains(VyrQelListOfTopologicalObject& domains) const override;
  HRESULT GetRegionsToKeep2DMesh(VyrQelListOfTopologicalObject& domains, VyrQelListOfTopologicalObject& regions,
                                 VyrQelListOfTopologicalObject& keepRegions,
                                 VyrQelListOfTopologicalObject& otherRegions) const;
  HRESULT GetTopEntToControl(VyrQelListOfTopologicalObject& first, VyrQelListOfTopologicalObject& second,
                             VyrQelListOfTopologicalObject& third, VyrQelListOfTopologicalObject& fourth) const override;
  void GetLateralCorners(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& corners,
                         VyrQelMsbSweepVol*& sweep) const;
  HRESULT GetMeshPattern(VyrQelTopDomain* domain, unsigned char& sweepSourceTarget, unsigned char& free,
                         unsigned char& mapped, unsigned char& midpoint, int& sides) const;
  unsigned char ConsistentSurfaceMesh(VyrQelTopDomain* domain, unsigned char tolerateFree, unsigned char& lateral,
                                      unsigned char& target, unsigned char& mapped) const;
  void GetCollapsableShortEdges(VyrQelListOfTopologicalObject& edges) const override;
  void GetHexVolsShortMergableEdges(VyrQelHashPTab& edges) const override;
  VyrQelListOfTopologicalObject* GetCycLateralSrcDomains() const;
  // Whether a 3D hole feature may be treated on the skin: it touches no hex-meshed volume.
  unsigned char Apply3DHoleFeature(VyrQelTopSkin& skin) const override;
  // A dump of every region's and interface's state on the trace channel.
  void PrintData() const override;
  HRESULT GetMeshableVolSortedByMeshing(VyrQelListOfTopologicalObject& regions, VyrQelArrayOfPtr& techniques,
                                        VyrQelArrayOfPtr& freeRegions) const;
  HRESULT GetMeshableVolSortedByMeshing(VyrQelArrayOfPtr& techniques, VyrQelArrayOfPtr& freeRegions,
                                        VyrQelListOfTopologicalObject& incompatibleInterfaces,
                                        unsigned char demoteConflicts, int& demoted);

  // Studio access.
  HRESULT GetStFaces(VyrQelListOfTopologicalObject& domains, VyrQelStListOfObjects& faces) const;
  HRESULT GetFEFaces(VyrQelListOfTopologicalObject& domains, VyrQelListOfFEEntities& entities) const;
  HRESULT GetActiveSourceStFacesAndDepndVols(VyrQelTopRegion* region, VyrQelStListOfObjects& faces,
                                             VyrQelListOfTopologicalObject& dependentRegions) const;
  HRESULT GetActiveSourceFEFacesAndDepndVols(VyrQelTopRegion* region, VyrQelListOfFEEntities& entities,
                                             VyrQelListOfTopologicalObject& dependentRegions) const;
  // Whether the edge is an active source edge of a swept volume (holeOnly: of a hole contour only).
  unsigned char IsActiveSourceEdge(const VyrQelTopEdge* edge, unsigned char holeOnly) const override;
  unsigned char IsActiveSourceEdge(VyrQelTopEdge* edge, VyrListPtrVyrCell& cells, unsigned char useCache) const;

private:
  HRESULT PrepareEngine();
  template <class Operation>
  HRESULT ChangeTechniques(bool dropCache, Operation&& operation);
  HRESULT SetMeshabilityAttributes();
  HRESULT SetActiveSourceEdges() const;
  void ClearActiveSourceEdges() const;
  HRESULT ExecuteMeshTechSpecs();
  HRESULT ExecuteMeshTechSpecs(VyrQelListOfTopologicalObject& regions);
  HRESULT ExecuteMeshTechSpecs(VyrQelTopRegion* region);
  HRESULT ExecuteMeshTechSpecs(const VyrQelStListOfPartitions& partitions);
  HRESULT SetModifiedBndr(VyrQelListOfTopologicalObject& before, VyrQelListOfTopologicalObject& after);
  HRESULT SetModifiedBndr(VyrQelTopDomain* domain);

  VyrIQelTessSupport* _TessSupport = nullptr;  // a counted reference, when the manager built the topology
  VyrIQelTopology* _Topology = nullptr;        // a counted reference, when the manager built the topology
  VyrQelTopManager* _TopManager = nullptr;
  const VyrBody* _Body = nullptr;
  double _TargetMeshSize = -1.0;
  VyrIQelMeshPart* _MeshPart = nullptr;
  std::unique_ptr<VyrQelMsbMeshabilityEngine> _Engine;
  mutable std::unique_ptr<VyrQelHashPTab> _ActiveSourceEdges;  // a cache, dropped by every change
  unsigned char _FastCalculation = 0;
  unsigned char _TagsUpToDate = 0;
  unsigned char _ComputedWithRespectTopology = 0;
  unsigned char _ColorActiveSource = 0;
};

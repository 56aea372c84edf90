// The analysis of one region's boundary into side domains: connected sets of its domains grown across
// edges whose material angle stays within a range, with their adjacency, the region's corner vertices,
// a material-angle cache and a quality level (3 best). The structured and sweep analyses derive from it.
// The adjacency is kept with the side count it was made for; an index outside it is refused.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelMsbMappedDomain;
class VyrQelMsbSideDomain;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;

class VyrQelMsbVolAnalysis
{
public:
  static constexpr int kBestQuality = 3;

  VyrQelMsbVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology);
  VyrQelMsbVolAnalysis(const VyrQelMsbVolAnalysis&) = delete;
  VyrQelMsbVolAnalysis& operator=(const VyrQelMsbVolAnalysis&) = delete;
  virtual ~VyrQelMsbVolAnalysis();

  virtual HRESULT BuildSideCells();
  virtual HRESULT SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path);
  virtual int GetQualityLevel();
  virtual HRESULT SetMeshedDomains(const VyrQelListOfTopologicalObject& domains);
  virtual void Dump() const = 0;

  VyrQelTopRegion* GetRegion() const { return _Region; }
  VyrQelTopManager* GetTopManager() const { return _TopManager; }
  int GetNumberOfSides() const { return _Sides.Size(); }
  VyrQelMapPtrToDouble& GetAngleCache()
  {
    ReserveAngleCache();
    return _AngleCache;
  }
  void SetPreferred(unsigned char preferred) { _Preferred = preferred; }
  void SetAngleLimits(double lower, double upper)
  {
    _LowerAngle = lower;
    _UpperAngle = upper;
  }

  VyrQelMsbSideDomain* GetSideDomain(int index) const;
  int GetNumberOfDomains() const;
  bool HasAtLeastSides(int count) const;
  VyrQelMsbSideDomain* GetSideOfDomain(VyrQelTopDomain* domain) const;
  VyrQelMsbSideDomain* GetSideOfDomains(const VyrQelListOfTopologicalObject& domains) const;
  VyrQelMsbSideDomain* GetSideIndexOfEdge(int side, VyrQelTopEdge* edge, int& index) const;
  void GetEdgeUses(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second) const;
  HRESULT GetMaterialAngle(VyrQelTopEdge* edge, double& angle);
  void AddMaterialAngles(const VyrQelMapPtrToDouble& angles);
  bool IsCornerVertex(const VyrQelTopVertex* vertex) const;
  bool IsFirstExteriorEdgeOfSide(const VyrQelTopEdge* edge) const;
  HRESULT GetCommonExteriorEdges(VyrQelMsbSideDomain* first, VyrQelMsbSideDomain* second,
                                 VyrQelListOfTopologicalObject& edges) const;
  bool MarkSideEdges(VyrQelMsbSideDomain* first, VyrQelMsbSideDomain* second);
  HRESULT GetMinMaxMaterialAngle(double& minimum, double& maximum);
  bool HasSideWithExteriorEdgeAbove(double angle);
  bool HasDistortedSide(double ratio) const;
  bool HasSideWithInternalEdgeOutside(double lower, double upper);
  bool HasExteriorEdgeAbove(double angle);
  bool HasUnboundedEdge() const;
  HRESULT CheckDomainHoleAngles(VyrQelTopDomain* domain, double limit, unsigned char& smoothHole,
                                unsigned char& nearLimit, unsigned char& reflex);
  bool CheckEdgeAtVertex(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrQelHashPTab& first,
                         VyrQelHashPTab& second);

  // The side registry and its saved states.
  HRESULT CreateSideDomain(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* excluded, int mode);
  HRESULT MakeSideDomain(VyrQelTopDomain* seed, double minimumAngle, double maximumAngle, unsigned char reexamine,
                         const VyrQelListOfTopologicalObject* excluded, VyrQelMsbSideDomain*& side, int mode);
  VyrQelMsbSideDomain* NewSideDomain(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* excluded,
                                     double minimumAngle, double maximumAngle, unsigned char areaRule, int mode);
  HRESULT RegisterSideDomains(VyrQelMsbSideDomain* side, int index);
  HRESULT RebuildDomainSideMap();
  HRESULT KeepOnlySide(VyrQelMsbSideDomain* side);
  void ClearSideDomains();
  // A saved state of the sides, with the side count its arrays were made for.
  struct SideState
  {
    VyrQelArrayOfPtr sides;
    VyrQelMapPtrToInt domainSides;
    std::vector<unsigned char> adjacency;
    std::vector<int> neighbourCounts;
    int count = 0;
  };
  HRESULT CopySideState(SideState& saved) const;
  // Puts a saved state back in place of the current sides, which must have been cleared; the saved
  // state is left empty.
  void RestoreSideState(SideState& saved);
  void DiscardSideState(SideState& saved);
  HRESULT CollectNeighbourSides(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& neighbours,
                                const VyrQelArrayOfPtr* excluded) const;

  // Adjacency and corners.
  HRESULT ComputeSideAdjacency();
  HRESULT AllocateSideAdjacency();
  void ResetSideAdjacency();
  int GetSideNeighbourCount(int side) const;
  int GetOppositeSide(int count, int side) const;
  HRESULT ComputeCornerVertices();
  HRESULT ComputeSideVertices(VyrQelListOfTopologicalObject& vertices) const;

  // Side editing.
  HRESULT AttachDomainToSide(VyrQelTopDomain* domain, double minimumAngle, VyrQelHashPTab& done,
                             VyrQelListOfTopologicalObject& list, unsigned char& added);
  HRESULT FindSideToAttach(VyrQelTopDomain* domain, double minimumAngle, int& index);
  HRESULT MergeRingSides(unsigned char& changed);
  HRESULT SplitSide(int side, double angle, unsigned char& changed);
  HRESULT SplitSides(double angle, unsigned char& changed);
  HRESULT MergeCoplanarSides(unsigned char& changed);
  HRESULT AbsorbSideIntoNeighbour(VyrQelMsbSideDomain* side, double angle, unsigned char check);
  // New side domains grown from the side's domains over the given domains only, at most four; the
  // caller owns them.
  HRESULT CreateSideFromFaces(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& sides,
                              const VyrQelListOfTopologicalObject& domains);
  // Whether a newly grown end side can stand as one side: none of its inner edges is concave.
  bool SplitSideAtConcaveEdges(VyrQelMsbSideDomain* side);

  // Side tests.
  bool IsQuadSide(VyrQelMsbSideDomain* side, unsigned char distanceFlag, int& level);
  bool IsQuadSideAt(VyrQelMsbSideDomain* side, int count);
  bool CheckOppositeSideDistances(VyrQelMsbSideDomain* side, const double angles[4], unsigned char distanceFlag);
  bool CheckInternalEdgeChains(VyrQelMsbSideDomain* side);
  bool IsMappableSide(VyrQelMsbSideDomain* side);
  bool CanMapSideBetween(VyrQelMsbSideDomain* side, VyrQelMsbSideDomain* first, VyrQelMsbSideDomain* second);
  bool MapSideByDomains(VyrQelMsbSideDomain* side);
  bool IsMappableSideDomain(VyrQelMsbSideDomain* side);
  bool OrientSideMappedDomains(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& mappedDomains,
                               VyrQelMapPtrToPtr& domainMap);
  bool PropagateCurrentSideInSide(VyrQelMsbSideDomain* side, VyrQelMsbMappedDomain* domain,
                                  VyrQelMapPtrToPtr& domainMap, VyrQelHashPTab& done, VyrQelArrayOfPtr& stack,
                                  int& stackCount);

protected:
  VyrQelMsbSideDomain* Side(int index) const;  // zero-based, no check
  bool Adjacent(int first, int second) const;  // false outside the adjacency's size
  void MarkEdgesOf(VyrQelMsbSideDomain* side, std::int64_t mark) const;

  VyrQelTopManager* _TopManager = nullptr;
  VyrQelTopRegion* _Region = nullptr;
  double _LowerAngle;
  double _UpperAngle;
  double _MidAngle;
  double _SharpAngle;
  VyrQelArrayOfPtr _Sides;           // owned side domains, in order of creation
  VyrQelArrayOfPtr _CornerVertices;  // not owned
  std::vector<unsigned char> _SideAdjacency;  // n x n, row-major
  std::vector<int> _NeighbourCounts;
  int _AdjacencySize = 0;  // the side count n that the adjacency was made for
  VyrQelMapPtrToInt _DomainSides;
  VyrQelMapPtrToDouble _AngleCache;
  // The room the cache takes on its first entry: an analysis that never caches an angle (a block
  // read from tags) allocates none.
  int _AngleCacheRoom = 0;
  void ReserveAngleCache()
  {
    if (_AngleCacheRoom > 0 && _AngleCache.Size() == 0)
      _AngleCache.Initialize(_AngleCacheRoom, 0);
    _AngleCacheRoom = 0;
  }
  unsigned char _RespectTopology = 0;
  unsigned char _Preferred = 0;
  std::unique_ptr<VyrQelHashPTab> _MeshedDomains;
  int _QualityLevel = kBestQuality;
};

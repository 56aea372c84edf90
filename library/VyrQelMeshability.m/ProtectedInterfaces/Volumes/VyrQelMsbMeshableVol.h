// The technique object of one region: how it is hex meshed (sweep, mapped or midpoint block). The
// concrete techniques derive from it; the region records compare them by status, higher is better.
// A fresh technique has status 3 and is not meshable until a computation succeeds. The guide tracing
// of the sweeps lives here too, as members that the techniques share.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <cstdint>

class VyrCell;
class VyrMathPoint;
class VyrMathVector;
class VyrQelArrayOfPtr;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToDouble;
class VyrQelMapPtrToPtr;
class VyrQelMsbMappedDomain;
class VyrQelMsbSideDomain;
class VyrQelMsbVolAnalysis;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;
class VyrQelTopWire;

// The technique kinds; structured means mapped or midpoint.
enum class VyrQelMsbTechKind : std::int32_t { None = 0, Sweep = 1, Mapped = 2, Midpoint = 3, Free = 4 };

// The work marks that the techniques leave on vertices, edges and domains until the next reset.
enum class VyrQelMsbWorkMark : std::int32_t {
  None = 0,
  Source = 1,
  Target = 2,
  LateralBoundary = 3,
  LateralInner = 4,
  Barrier = 5,
  NoGuide = 6,
  GuideSearch = 7,
};

class VyrQelMsbMeshableVol
{
public:
  static constexpr int kFreshStatus = 3;

  VyrQelMsbMeshableVol(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology,
                       unsigned char userRequest, unsigned char fastCalculation, double meshSize);
  VyrQelMsbMeshableVol(const VyrQelMsbMeshableVol&) = delete;
  VyrQelMsbMeshableVol& operator=(const VyrQelMsbMeshableVol&) = delete;
  virtual ~VyrQelMsbMeshableVol();

  // The virtual operations, in the order the engine knows them.
  virtual HRESULT InitFromTags(const VyrRawCollint& tags, int& cursor);
  virtual HRESULT Compute(VyrQelHashPTab* vertexSet) = 0;
  virtual HRESULT Compute() = 0;
  virtual int GetNumberOfLateralDomains() const;
  virtual void GetLateralDomainFaces(int index, VyrQelListOfTopologicalObject& faces) const;
  virtual HRESULT SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path);
  virtual HRESULT GetTopEntToControl(VyrQelListOfTopologicalObject& first, VyrQelListOfTopologicalObject& second,
                                     VyrQelListOfTopologicalObject& third, VyrQelListOfTopologicalObject& fourth);
  virtual HRESULT AppendTags(VyrRawCollint& tags) const;
  virtual void RegisterWireEnds(VyrQelHashPTab& vertexSet) const;
  // Value-cache hooks that the region records call; no technique of this system keeps one.
  virtual void SetValueCache(VyrQelMapPtrToDouble& cache);
  virtual void GetValueCache(VyrQelMapPtrToDouble& cache) const;
  virtual void GetShortEdges(double length, VyrQelHashPTab& edges) const;
  virtual bool CanCollapseEdge(VyrQelTopDomain* domain, VyrQelTopEdge* edge, VyrQelTopVertex*& kept) const;
  virtual void SetPreferred(unsigned char preferred);
  virtual int GetStatus();
  virtual HRESULT SetVyrEntFromTopEnt();
  virtual bool OrientLateralDomains(VyrQelArrayOfPtr& mappedDomains);

  bool IsSweep() const { return _Kind == VyrQelMsbTechKind::Sweep; }
  bool IsMapped() const { return _Kind == VyrQelMsbTechKind::Mapped; }
  bool IsMidpoint() const { return _Kind == VyrQelMsbTechKind::Midpoint; }
  bool IsStructured() const { return IsMapped() || IsMidpoint(); }
  // The free technique: tetrahedra, or pyramids and tetrahedra, in place of hexahedra.
  bool IsTechKind4() const { return _Kind == VyrQelMsbTechKind::Free; }
  VyrQelMsbTechKind GetKind() const { return _Kind; }
  unsigned char IsMeshable() const { return _Meshable; }
  VyrQelTopRegion* GetRegion() const { return _Region; }
  VyrQelTopManager* GetTopManager() const { return _TopManager; }
  double GetMeshSize() const { return _MeshSize; }
  int GetIdentifier() const { return _Identifier; }
  void SetIdentifier(int identifier) { _Identifier = identifier; }
  unsigned char IsUserRequest() const { return _UserRequest; }
  unsigned char IsPreferred() const { return _Preferred; }

  bool IsIncompatibleDomain(const VyrQelTopDomain* domain) const;
  // The shared domains over which the technique cannot match its neighbours', null until the first.
  const VyrQelListOfTopologicalObject* GetIncompatibleDomains() const { return _IncompatibleDomains; }
  HRESULT GetMeshedDomains(VyrQelListOfTopologicalObject& domains) const;
  HRESULT ResetWorkMarks();
  void MarkSide(VyrQelMsbSideDomain* side, VyrQelMsbWorkMark value);
  void MarkLateralDomain(VyrQelMsbMappedDomain* domain, unsigned char force);
  void MarkWire(const VyrQelTopWire* wire, VyrQelMsbWorkMark value);
  void MarkWireEnds(const VyrQelTopWire* wire, VyrQelMsbWorkMark value);
  void MarkDomainsOf(const VyrQelArrayOfPtr& structuredDomains, VyrQelMsbWorkMark value);
  bool PropagateCurrentSide(VyrQelMsbMappedDomain* domain, VyrQelMapPtrToPtr& faceMap, VyrQelHashPTab& done,
                            VyrQelArrayOfPtr& stack, int& stackCount);

  // Guide tracing of the sweeps.
  HRESULT TraceGuide(VyrQelMsbVolAnalysis* analysis, VyrQelMsbSideDomain* lateral,
                     VyrQelArrayOfPtr& guides, VyrQelHashPTab* edgeTable, VyrQelTopVertex* start,
                     unsigned char exclude, VyrQelMapPtrToPtr& vertexMap);
  bool CheckGuideJoints(VyrQelMsbVolAnalysis* analysis, VyrQelMsbSideDomain* lateral, const VyrQelTopWire* wire,
                        VyrQelArrayOfPtr& touchedGuides);
  bool CheckGuideEndAngles(VyrQelMsbVolAnalysis* analysis, VyrQelMsbSideDomain* lateral, const VyrQelTopWire* wire,
                           VyrQelArrayOfPtr& touchedGuides, VyrQelTopVertex* end);
  HRESULT GetJointMeasure(VyrQelMsbVolAnalysis* analysis, VyrQelTopEdge* first, VyrQelTopEdge* second,
                          double& measure);
  bool IsManifoldGuide(const VyrQelTopWire* wire) const;
  bool HasConsistentRegionsAt(VyrQelTopVertex* vertex) const;
  HRESULT FitEdgeCircleAtVertex(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrMathPoint& centre, double& radius,
                                VyrMathVector& tangent) const;
  HRESULT GetCircleThroughPoints(const VyrMathPoint& first, const VyrMathPoint& second, const VyrMathPoint& third,
                                 VyrMathPoint& centre, double& radius) const;
  bool IsGuideBreakVertex(VyrQelTopVertex* vertex, const VyrQelListOfTopologicalObject& edges) const;
  void GetWireMaxMaterialAngle(VyrQelMsbVolAnalysis* analysis, const VyrQelTopWire* wire, double& angle,
                               unsigned char& marked);
  void GetGuideRadiusDeviation(const VyrQelTopWire* wire, VyrQelMapPtrToDouble& cache, double& value) const;
  double GetGuideEndDistanceMax(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                const VyrQelTopVertex* firstVertex, const VyrQelTopVertex* secondVertex) const;
  double GetGuideEndDistanceMin(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                const VyrQelTopVertex* firstVertex, const VyrQelTopVertex* secondVertex) const;
  bool IsNonSmoothGuide(VyrQelMsbVolAnalysis* analysis, const VyrQelTopWire* wire);

protected:
  VyrQelTopManager* _TopManager = nullptr;
  VyrQelTopRegion* _Region = nullptr;
  VyrQelListOfTopologicalObject* _IncompatibleDomains = nullptr;  // owned, made when first needed
  unsigned char _Meshable = 0;
  VyrQelMsbTechKind _Kind = VyrQelMsbTechKind::None;
  unsigned char _RespectTopology = 0;
  unsigned char _FastCalculation = 0;
  unsigned char _UserRequest = 0;
  unsigned char _Preferred = 0;
  int _Status = kFreshStatus;
  double _MeshSize = 0.0;
  VyrCell* _VolumeCell = nullptr;
  int _Identifier = 0;
};

// The operator that closes domains left open at a vertex once the thin areas are simplified: a
// dangling end of an edge that sticks into a domain, or a vertex whose domain is pinched below the
// minimum size beside it. For one vertex at a time it drops or shortens the dangling edge, merges
// the vertex away, or closes the domain by a new edge from the vertex to the nearest point of the
// domain's boundary (the proximity), cutting the facing edge there.
//
// The close-domain steps of the simplification drive it: Init once for a pass (the degree mode 1
// treats dangling vertices, 2 vertices of two edges or more; the close mode 0 only isolated edges,
// 3 every dangling vertex), then GetMetric, Reset and Execute for each candidate vertex, and the
// ends of what the output list holds afterwards are queued again. Every edit goes through the
// base's services, so that it is recorded. Sizes are lengths, angles degrees.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelTopSimplificationOperator.h"
#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrIQelStSpec;
class VyrQelHashPTab;
class VyrQelTessCurve;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManagerAlgorithms;
class VyrQelTopVertex;
class VyrQelTopologicalObject;
struct VyrQelTopCloseDomainProximity;

class VyrQelTopAreaOperCloseDomain : public VyrQelTopSimplificationOperator
{
public:
  VyrQelTopAreaOperCloseDomain();
  ~VyrQelTopAreaOperCloseDomain() override;

  using VyrQelTopSimplificationOperator::Init;
  // Keeps the modes (the close mode becomes 3 in degree mode 2), clears the executed count, makes a
  // fresh derivation map and ends with the base's Init, whose result it answers. vertexMap is not
  // used.
  HRESULT Init(VyrQelTopManagerAlgorithms* algorithms, int degreeMode, int closeMode, VyrQelHashPTab* excludedDomains,
               void* vertexMap);

  // The longest active edge of a vertex that fits the modes, -1 for any other object.
  double GetMetric(VyrQelTopologicalObject* object);
  // Binds the vertex and its active edges; E_FAIL for a vertex that does not fit the modes.
  HRESULT Reset(VyrQelTopologicalObject* vertex, VyrQelListOfTopologicalObject* output,
                VyrQelListOfTopologicalObject* candidates);
  // Treats the bound vertex; count (the caller's earlier treatments of it) is not used.
  HRESULT Execute(int count);
  VyrQelTopologicalObject* GetCurrentObject() const override;

  // The base's forms, with the caller's candidate list of the last Reset.
  HRESULT Reset(VyrQelTopologicalObject* object, VyrQelListOfTopologicalObject* impacted) override;
  HRESULT GetMetric(VyrQelTopologicalObject* object, double& metric) override;
  HRESULT Execute() override { return Execute(0); }

  void SetLastAttempt(bool last) { _LastAttempt = last; }
  int GetExecutedCount() const { return static_cast<int>(_Executed); }
  int GetSuppressedCount(int kind) const;
  // Not 0 when the pass writes its statistics: the close mode of a dangling pass.
  int GetOption() const { return static_cast<int>(_CloseMode); }

  // The proximity search. SearchProximity finds the nearest boundary point of the vertex's domains
  // (not in excluded) within 3 x distance; record is null when there is none. The caller owns it.
  static HRESULT SearchProximity(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopVertex* vertex, double distance,
                                 VyrQelHashPTab* excluded, unsigned char keepSecond, unsigned char wantPath,
                                 VyrQelTopCloseDomainProximity*& record);
  static HRESULT SearchProximityInDomain(VyrQelTopDomain* domain, VyrQelTopVertex* vertex,
                                         VyrQelListOfTopologicalObject& vertexEdges, double distance,
                                         unsigned char keepSecond, std::vector<VyrQelTopCloseDomainProximity*>& records);
  static HRESULT ScanDomainProximity(VyrQelTopDomain* domain, VyrQelTopVertex* vertex,
                                     VyrQelListOfTopologicalObject& vertexEdges, double distance,
                                     unsigned char keepSecond, std::vector<VyrQelTopCloseDomainProximity*>& records);
  static bool IsValidProximity(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& vertexEdges,
                               const VyrQelTopCloseDomainProximity* record);
  HRESULT FindProximity(VyrQelTopVertex* vertex, double distance, VyrQelTopCloseDomainProximity*& record,
                        unsigned char wantPath);
  HRESULT GetProximity(VyrQelTopVertex* vertex, VyrQelTopEdge*& edge, double& abscissa, double& distance,
                       VyrQelTopDomain*& domain, VyrIQelStSpec*& spec, int& specKind, double& band);
  // The angle in degrees at vertex between a reference direction (the tangent of a at the vertex,
  // or of b at abscissa) and the way to the point of b at abscissa; -1 on failure.
  static double GetAngleToEdgePoint(VyrQelTopVertex* vertex, VyrQelTopEdge* a, VyrQelTopEdge* b, double abscissa,
                                    unsigned char tangentOfA, unsigned char supportPath, VyrQelTopDomain* domain);

  // The closing split.
  double GetSplitAngle(VyrQelTopVertex* a, VyrQelTopVertex* b, VyrQelTopEdge* edge, VyrQelTessCurve* path) const;
  bool CheckVisibility(VyrQelTopDomain* domain, VyrQelTopEdge* edge);
  VyrQelTopEdge* CutEdgeNearVertex(int mode, VyrQelTopEdge* edge, VyrQelTopVertex* end, double distance,
                                   VyrQelTopVertex** newVertex, VyrQelTopEdge** inactivated);
  HRESULT UpdateSplitConfiguration(VyrQelTopVertex* inactive, VyrQelTopEdge*& edge, double& abscissa);
  int ActivateConnectedInternalVertex(VyrQelTopVertex* target, double limit, bool& done);
  VyrQelTopEdge* SearchInactiveEdgeOnPath(VyrQelTopDomain* domain, VyrQelTopVertex* vertex, VyrQelTopVertex* target,
                                          VyrQelTopEdge* directional);
  VyrQelTopVertex* FindSplitTarget(VyrQelTopEdge*& edge, double& abscissa, double& distance, double snapLimit,
                                   bool& changed, bool allowInternal);
  VyrQelTopEdge* TryCutAndSplit(VyrQelTopDomain* domain, VyrQelTopEdge* edge, double abscissa, double distance,
                                VyrQelTopVertex* target, bool& handled);
  HRESULT Split(VyrQelTopDomain* domain, VyrQelTopEdge* edge, double abscissa, double distance);

  // The dangling vertex.
  bool ExecuteForDanglingVertex(VyrQelTopEdge* edge, VyrQelTopVertex* a, VyrQelTopVertex* b);
  bool IsToSuppress(VyrQelTopEdge* edge, VyrQelTopEdge* facing, double abscissa, double distance, int& kind);
  HRESULT CutDanglingEdge(VyrQelTopEdge* edge, VyrQelTopEdge* facing, double abscissa, bool& handled);
  bool HasEdgeBeyondVertex(VyrQelTopVertex* end, VyrQelTopEdge* facing, double abscissa) const;
  void AnalyzeStartVertexConfiguration(VyrQelListOfTopologicalObject& edges);

  // The treatments of Execute.
  HRESULT ExecuteForIsolateEdge(VyrQelTopVertex* a, VyrQelTopVertex* b);
  // Trims the first edge out of the band of hole layers that its end `end`, at `distance` from
  // `facing`, lies in: true when the edge was dropped, cut back from that end, or needed no trim.
  bool TrimEdgeInLayer(VyrQelTopEdge* facing, double distance, double band, VyrQelTopVertex* end);
  void TryToSuppressIsolateEdge(VyrQelTopEdge* facingA, double abscissaA, double distanceA, VyrQelTopEdge* facingB,
                                double abscissaB, double distanceB);
  HRESULT TryToInactivateVertex(VyrQelTopDomain* domain, VyrQelTopEdge* edge, double abscissa, double distance);
  double AngleBetweenFacesOfVertex(VyrQelTopVertex* vertex, VyrQelTopDomain* domain) const;
  bool HasShortFoldedEdge(VyrQelTopVertex* vertex) const;

  VyrQelListOfTopologicalObject& GetEdgeList() { return _Edges; }

private:
  VyrQelHashPTab* ExcludedDomains() const { return static_cast<VyrQelHashPTab*>(_Context); }
  VyrQelTopEdge* FirstEdge() const;
  // The derivation count of a vertex, -1 when it has none; Derive gives child the count + 1 of the
  // bound vertex.
  int DerivationOf(VyrQelTopVertex* vertex) const;
  void Derive(VyrQelTopVertex* child);
  void RefreshEdges();
  // The edge inactivated through the base, recorded in the output list or not.
  HRESULT Inactivate(VyrQelTopEdge* edge, bool record);
  HRESULT Inactivate(VyrQelTopVertex* vertex, bool record);

  VyrQelListOfTopologicalObject _Edges;
  VyrQelMapPtrToInt _Derivations;
  double _MinSplitAngle = 30.0;
  VyrQelTopVertex* _Vertex = nullptr;
  VyrQelListOfTopologicalObject* _Candidates = nullptr;  // not owned
  std::uint32_t _DegreeMode = 0;
  std::uint32_t _Executed = 0;
  std::uint32_t _Suppressed[3] = {0, 0, 0};
  std::uint32_t _CloseMode = 3;
  bool _LastAttempt = false;
};

// The grouping of the fillets of a set of faces into fewer, better-shaped domains.
//
// The set is a connected group of fillet faces with the faces around them. Its boundary edges part
// it from the rest of the topology and are never inactivated; among its internal edges the grouping
// chooses which to inactivate, through the topology modifier, so that thin lens-shaped domains and
// edges shorter than a small length disappear. It creates no topological object. Before that it
// keeps small curved triangular fillet domains by locking their sides and, when the set has a single
// boundary loop, merges its flatter faces with their curved neighbours and cuts it along its longest
// nearly straight chain of internal edges.
//
// Lengths are model lengths; tangency angles are in degrees.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrRawColldouble.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopModifier;
class VyrQelTopVertex;

class VyrQelTopFilletGrouping
{
public:
  VyrQelTopFilletGrouping() = default;
  VyrQelTopFilletGrouping(const VyrQelTopFilletGrouping&) = delete;
  VyrQelTopFilletGrouping& operator=(const VyrQelTopFilletGrouping&) = delete;
  virtual ~VyrQelTopFilletGrouping();

  // Binds the grouping to the topology and reads its sizes and angles. E_FAIL without manager
  // algorithms, topology manager or modifier, or for a negative scale or a topology size that is not
  // positive; E_UNEXPECTED without tessellated support or global specifications.
  HRESULT Initialize(VyrQelTopManagerAlgorithms* algorithms);
  // The faces of one connected set, its activated boundary edges, its internal edges and the edges
  // to reactivate at the end of Execute. E_FAIL as soon as one of the first three is empty.
  HRESULT SetObjects(const VyrQelListOfTopologicalObject& faces,
                     const VyrQelListOfTopologicalObject& boundaryEdges,
                     const VyrQelListOfTopologicalObject& internalEdges,
                     const VyrQelListOfTopologicalObject& edgesToRestore);
  // The grouping: S_OK, or the first failure of its edge iterations (a broken topology).
  HRESULT Execute();
  // The domains of one fillet (or of a fillet rib and its neighbours) and their sizes, kept for the
  // 1D sub-geometries.
  // E_FAIL for an empty list.
  HRESULT SetDomains(const VyrQelListOfTopologicalObject& domains);
  // For the boundary edges of the domains that turn by 90 degrees or more, the point where the
  // radius is smallest, with that radius: flag 0 drops points within a tenth of the topology size
  // of the edge's ends, 1 keeps them. E_FAIL without topology manager.
  HRESULT ComputeDomainsData(int flag);
  // A 1D sub-geometry at each of those points, so that a mesh node falls there.
  HRESULT Create1DSubGeometries();
  // The points found: an edge and its values [radius, x, y, z] (one-based), owned by the grouping.
  const VyrQelMapOfTopologicalObject& GetCharacteristicPoints() const { return _CharacteristicPoints; }
  // Marks the fillets whose widths and radii fall in the ranges of the fillet rules, for the domains
  // given or for the whole topology, and prints those ranges. Reads no field of the object.
  HRESULT SearchFilletsInRules(VyrQelTopManagerAlgorithms* algorithms, const VyrQelListOfTopologicalObject* domains);

private:
  // What an inactivation pass did.
  struct Counts
  {
    int edges = 0;
    int vertices = 0;
  };
  // What a micro-edge search found.
  struct MicroEdge
  {
    VyrQelTopEdge* edge = nullptr;
    VyrQelListOfTopologicalObject candidates{1};
    VyrQelListOfTopologicalObject vertices{1};
  };

  // Views of the set: modes 1 boundary, 2 internal, 0 both (domains: 0 all, 1 touching the
  // boundary, 2 inside).
  VyrQelListOfTopologicalObject GetCurrentEdges(int mode) const;
  VyrQelListOfTopologicalObject GetCurrentVertices(int mode) const;
  HRESULT GetDomains(int mode, VyrQelListOfTopologicalObject& domains) const;
  HRESULT GetDomainsOfEdge(VyrQelTopEdge* edge, int mode, VyrQelListOfTopologicalObject& domains) const;
  static bool IsTouchingEdges(VyrQelTopologicalObject* object, const VyrQelListOfTopologicalObject& edges);
  bool IsInactivableEdge(VyrQelTopEdge* edge) const;
  bool IsInCurvatureInversion(VyrQelTopEdge* edge) const;

  // Edits.
  HRESULT InactivateEdges(const VyrQelListOfTopologicalObject& edges, Counts& counts);
  HRESULT InactivateDegreeTwoVertices(const VyrQelListOfTopologicalObject& vertices, double angle, int& count);
  HRESULT InactivateVertices(double angle, int& count);
  void PurgeExcludedEdges();
  HRESULT RemoveIsolatedEdges(Counts& counts);
  void RestoreInactivatedEdges();

  // Searches: 0 when something was found, 1 when nothing is left to do.
  HRESULT SearchMicroDomains(int mode, const VyrQelListOfTopologicalObject& boundary, int& done,
                             VyrQelListOfTopologicalObject& direct, VyrQelListOfTopologicalObject& candidates);
  HRESULT SearchMicroEdge(int mode, const VyrQelListOfTopologicalObject& boundary, int& done, MicroEdge& found);
  HRESULT GetEdgesAroundEdge(VyrQelTopEdge* edge, const VyrQelListOfTopologicalObject& boundary,
                             const VyrQelListOfTopologicalObject& domains,
                             VyrQelListOfTopologicalObject& candidates) const;
  HRESULT SearchBestConfiguration(const VyrQelListOfTopologicalObject& candidates,
                                  const VyrQelListOfTopologicalObject& boundary,
                                  VyrQelListOfTopologicalObject& chosen);
  HRESULT Iterate(int mode, Counts& counts);

  // Domain data.
  void ClearCharacteristicPoints();
  HRESULT ComputeEdgesOfDomains();
  HRESULT ComputeDomainData(VyrQelTopDomain* domain, int flag);
  HRESULT ComputeEdgeMinimumRadius(VyrQelTopEdge* edge, int option, double point[3], double& radius);
  HRESULT PartitionEdges(VyrQelTopEdge* edge, int option, double& smallest, double& largest, double point[3]);

  // Steps before the iterations.
  void LockTriangularDomainSides(VyrQelTopDomain* domain);
  HRESULT InactivateBoundaryEdgesOfPlanarFaces(Counts& counts);
  HRESULT InactivateLongestInternalChain(Counts& counts);

  VyrQelCensusEntry _Census{this, "VyrQelTopFilletGrouping"};
  VyrQelListOfTopologicalObject _Faces{1};
  VyrQelListOfTopologicalObject _BoundaryEdges{1};
  VyrQelListOfTopologicalObject _InternalEdges{1};
  VyrQelListOfTopologicalObject _EdgesToRestore;
  VyrQelListOfTopologicalObject _ExcludedEdges{1};  // micro-edges for which no inactivation was found
  VyrQelListOfTopologicalObject _KeptVertices{1};   // degree-2 vertices that could not be inactivated
  VyrQelListOfTopologicalObject _Domains;
  VyrQelMapOfTopologicalObject _CharacteristicPoints;  // edge -> owned VyrRawColldouble
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopManager* _TopManager = nullptr;
  VyrQelTopModifier* _Modifier = nullptr;
  double _ModelScale = 1.0;
  double _TopologySize = 0.0;
  double _SmallLength = 0.0;
  double _MinSize = 0.0;
  double _MaxEdgeTangencyAngle = 0.0;
  double _MaxVertexTangencyAngle = 0.0;
  double _MinCurvatureRatio = 0.1;
  int _Step = 0;
  int _Trace = 0;
  bool _CurvatureRatioCheck = true;
};

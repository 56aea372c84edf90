// The stateless services that the meshability analysis, its volume techniques and the partition hex
// mesher share: wires of topological edges (built, copied, oriented, closed, rebuilt from tags), the
// topology that meets an edge, a domain or a region, the angles, normals and curvatures measured in a
// region, the tests for existing meshes and mesh patterns, and the builders of structured domains.
//
// Conventions of every operation: only the active contours of a domain are visited, and in each its
// edge uses in order; the domain of an edge use is the first parent of its contour; an edge or vertex
// is usable when both lowest bits of its status are set. Angles are radians: a corner angle lies in
// [0, 2pi] (pi for a straight continuation, below pi at a convex corner), a material angle in [0, 2pi]
// (pi where the boundary is flat). A wire or domain returned new belongs to the caller; input lists
// and objects are never owned. Results are appended to the caller's lists.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrMathVector;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToDouble;
class VyrQelMsbMappedDomain;
class VyrQelMsbMeshableVol;
class VyrQelMsbSideDomain;
class VyrQelMsbStructuredDomain;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;
class VyrQelTopVolume;
class VyrQelTopWire;
class VyrQelTopologicalObject;
class VyrCell;

class VyrQelMsbServices
{
public:
  VyrQelMsbServices() = delete;

  // Wires.
  // A copy of the wire that starts at the vertex (an end of the wire); null when the vertex is no end.
  static VyrQelTopWire* BuildWire(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex);
  // The one-edge wire from start to end; null when the edge does not join them.
  static VyrQelTopWire* BuildWire(const VyrQelTopVertex* start, VyrQelTopEdge* edge, const VyrQelTopVertex* end);
  // A copy of the closed wire that starts and ends at the vertex.
  static VyrQelTopWire* BuildClosedWire(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex);
  // The wire itself when it starts at the vertex, else a new reversed copy; null when the vertex is no end.
  static VyrQelTopWire* GetOrientedWire(VyrQelTopWire* wire, const VyrQelTopVertex* vertex);
  // A copy of the wire made of its edges that bound exterior domains only.
  static VyrQelTopWire* GetExternalWire(const VyrQelTopWire* wire);
  static VyrQelTopWire* GetTopWireFromVyrEdges(VyrQelTopManager* topManager, VyrQelPath* path,
                                               const VyrListPtrVyrCell& edgeCells);
  // Reads one wire block (an edge count, then the edges' stream numbers) at the one-based cursor.
  static VyrQelTopWire* BuildWireFromTags(VyrQelTopManager* topManager, const VyrRawCollint& tags, int& cursor);
  // Moves the cursor over one wire block.
  static HRESULT IncrementWireMeshabilityTags(const VyrRawCollint& tags, int& cursor);
  static bool SameWire(const VyrQelTopWire* first, const VyrQelTopWire* second);
  // The length from start to end along the wire, -1.0 on failure.
  static double GetWireLength(const VyrQelTopWire* wire, const VyrQelTopVertex* start, const VyrQelTopVertex* end);
  static void GetClosestVertices(const VyrQelTopWire* first, const VyrQelTopWire* second, VyrQelTopVertex*& onFirst,
                                 VyrQelTopVertex*& onSecond);
  static HRESULT GetClosestPointOnEdge(const VyrQelTopWire* wire, const double point[3], VyrQelTopEdge*& edge,
                                       double& parameter, double& distance);
  static HRESULT GetClosestPointOnEdge(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex,
                                       VyrQelTopEdge*& edge, double& parameter, double& distance);
  static VyrQelTopEdge* GetStartEdgeFromWire(VyrQelTopDomain* domain, const VyrQelTopWire* wire,
                                             VyrQelTopVertex*& vertex);

  // Topology queries.
  static void GetComponents(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& components);
  static HRESULT GetConnectedEdges(VyrQelTopVertex* vertex, VyrQelTopRegion* region,
                                   VyrQelListOfTopologicalObject& edges);
  static VyrQelTopEdgeUse* GetEdgeUse(VyrQelTopVertex* vertex, VyrQelTopFace* face);
  static void GetEdgeUse(VyrQelTopEdge* edge, VyrQelTopRegion* region, VyrQelTopEdgeUse*& first,
                         VyrQelTopEdgeUse*& second);
  static void GetRegions(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& regions);
  static VyrQelTopRegion* GetOtherRegion(VyrQelTopDomain* domain, const VyrQelTopRegion* region);
  static int GetNumSharedDomains(VyrQelTopRegion* region);
  static HRESULT GetSharedEdgesByDomains(VyrQelTopEdge* edge, VyrQelTopRegion* region,
                                         VyrQelListOfTopologicalObject& edges);
  static HRESULT GetManifoldBndrEdges(VyrQelTopRegion* region, const VyrQelHashPTab* excluded,
                                      VyrQelListOfTopologicalObject& edges);
  static bool BoundExteriorDomainsOnly(VyrQelTopEdge* edge);
  static void GetSmallEdges(VyrQelTopDomain* domain, double length, VyrQelListOfTopologicalObject& edges);
  static HRESULT GetNgbrDomConsistentVol(VyrQelTopDomain* domain, VyrQelTopRegion* region,
                                         VyrQelListOfTopologicalObject& output,
                                         const VyrQelListOfTopologicalObject& candidates, VyrQelHashPTab& visited);
  static HRESULT GetDomainsWithFaceCaptureSpecs(VyrQelTopRegion* region, VyrQelListOfTopologicalObject& domains);
  static HRESULT GetTopDomainsFromVyrFaces(VyrQelTopManager* topManager, VyrQelPath* path,
                                           const VyrListPtrVyrCell& faceCells,
                                           VyrQelListOfTopologicalObject& domains);
  static HRESULT GetAllTopologicalObjectsFromVolume(VyrQelTopManager* topManager, VyrQelPath* path,
                                                    VyrCell* volumeCell, VyrQelListOfTopologicalObject& edges,
                                                    VyrQelListOfTopologicalObject& vertices);
  static HRESULT GetAllVolumesFromTopologicalObject(VyrQelTopologicalObject* object, VyrListPtrVyrCell& volumeCells);

  // Sweep sides: nothing, or null, unless the technique is a sweep.
  static VyrQelListOfTopologicalObject* GetSweepSourceSide(VyrQelMsbMeshableVol* technique);
  static VyrQelListOfTopologicalObject* GetSweepTargetSide(VyrQelMsbMeshableVol* technique);
  static void GetSweepLateralSidesDomains(VyrQelMsbMeshableVol* technique, VyrQelListOfTopologicalObject& domains);
  static void GetSweepLateralSideEnts(VyrQelMsbMeshableVol* technique, VyrQelListOfTopologicalObject& entities);
  static void GetSingleEdgeGuides(VyrQelMsbMeshableVol* technique, VyrQelListOfTopologicalObject& edges);

  // Angles, normals and curvatures.
  static HRESULT GetCornerAngle(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* second,
                                VyrQelTopRegion* region, double& angle);
  static HRESULT GetDomainCornerAngle(VyrQelTopVertex* vertex, VyrQelTopDomain* domain, VyrQelTopRegion* region,
                                      double& angle);
  static HRESULT GetFaceCornerAngle(VyrQelTopVertex* vertex, VyrQelTopFace* face, double& angle);
  // The material angle of the edge in the region, through the caller's cache. volumeFallback: measure
  // with the region's volume when the region's own uses give no answer.
  static HRESULT GetMaterialAngle(VyrQelTopEdge* edge, VyrQelTopRegion* region, double& angle,
                                  VyrQelMapPtrToDouble& cache, unsigned char volumeFallback);
  static HRESULT GetMatDir(VyrQelTopEdgeUse* use, VyrQelTopRegion* region, double parameter, double direction[3]);
  static HRESULT GetMatDir(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use, VyrQelTopRegion* region,
                           double direction[3]);
  // The unit tangent from the vertex into the edge.
  static HRESULT GetTangent(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double tangent[3]);
  static HRESULT ComputeCosAngles(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, VyrQelTopEdge* first,
                                  VyrQelTopEdge* second, double& firstCosine, double& secondCosine);
  static HRESULT GetFaceNormal(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use, VyrQelTopVolume* volume,
                               double normal[3]);
  static HRESULT GetAverageDomainNormal(VyrQelTopVertex* vertex, VyrQelTopRegion* region, double normal[3]);
  static HRESULT GetTurningAngle(const VyrQelTopWire* wire, double& angle);
  static HRESULT GetSurfCurvatureNormalToEdge(VyrQelTopEdgeUse* use, VyrQelTopRegion* region, double parameter,
                                              double& curvature);
  static HRESULT GetSurfPrincipalCurvatures(VyrQelTopFace* face, VyrQelTopEdge* edge, double parameter,
                                            double& first, double& second, VyrMathVector& firstDirection,
                                            VyrMathVector& secondDirection);
  static bool SimilarRevolutionData(const double firstAxis[3], const double firstPoint[3], const double secondAxis[3],
                                    const double secondPoint[3], double directionTolerance,
                                    double positionTolerance);

  // Existing meshes and mesh patterns.
  static bool IsMeshed(VyrQelTopRegion* region);
  static bool IsTetPyrMeshed(VyrQelTopRegion* region);
  static bool IsMeshed2D(VyrQelTopDomain* domain);
  static bool IsMapMeshPattern2D(VyrIQelStPartition* partition);
  static bool IsMapMeshPattern2D(VyrQelTopDomain* domain);
  static bool IsMidpointMeshPattern2D(VyrQelTopDomain* domain, int sideCount);

  // Structured domain builders; each returns a new domain or null.
  static VyrQelMsbMappedDomain* BuildMappableDomain(const VyrQelListOfTopologicalObject& domains,
                                                    VyrQelTopRegion* region, VyrQelTopWire* wire, double angle);
  static VyrQelMsbMappedDomain* BuildMappableDomain(VyrQelTopDomain* domain, VyrQelTopRegion* region, double angle);
  static VyrQelMsbStructuredDomain* BuildStructuredDomain(VyrQelMsbSideDomain* side);
  static VyrQelMsbStructuredDomain* BuildStructuredDomain(VyrQelTopDomain* domain, VyrQelTopRegion* region,
                                                          const VyrQelListOfTopologicalObject& imposedCorners,
                                                          const VyrQelArrayOfPtr& sideWires,
                                                          double angle, int sideCount, unsigned char allowFour);
  static VyrQelMsbStructuredDomain* BuildStructuredDomain(VyrQelTopRegion* region,
                                                          const VyrQelListOfTopologicalObject& domains,
                                                          const VyrQelListOfTopologicalObject& corners,
                                                          int sideCount);
  static VyrQelMsbStructuredDomain* BuildStructuredDomain(VyrQelTopRegion* region,
                                                          const VyrQelListOfTopologicalObject& domains,
                                                          const VyrQelListOfTopologicalObject& corners,
                                                          double firstAngle, double secondAngle, int sideCount);

private:
  static void SortEdges(const VyrQelListOfTopologicalObject& input, VyrQelListOfTopologicalObject& output);
  static HRESULT GetCornerAnglePrivate(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* second,
                                       VyrQelTopRegion* region, double& angle);
  static HRESULT GetMaterialAngleAlongEdge(VyrQelTopEdge* edge, VyrQelTopRegion* region, double& angle,
                                           VyrQelMapPtrToDouble& cache, unsigned char volumeFallback);
  static VyrQelMsbMappedDomain* BuildMappableDomainOneLoop(VyrQelMsbSideDomain* side,
                                                           const VyrQelListOfTopologicalObject& domains,
                                                           VyrQelTopRegion* region, double angle);
  static VyrQelMsbMappedDomain* BuildMappableDomainTwoLoops(VyrQelMsbSideDomain* side,
                                                            const VyrQelListOfTopologicalObject& domains,
                                                            VyrQelTopRegion* region, VyrQelTopWire* wire);
};

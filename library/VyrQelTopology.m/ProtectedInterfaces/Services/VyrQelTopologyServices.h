// Services on a topology given as its component, or on a few topological objects: counts and
// sizes, sorted holes, fillet-spec domains, objects to draw, the visualisation filter, statistics
// of a grouping, a step along a chain of edge uses, small edits and tests; the geometric questions
// the topology algorithms ask again and again (where a path crosses a domain's topology, how far
// wires, curves and contours are apart, whether a point lies outside a domain); and a topology
// made in memory for a support path.
//
// Static functions without state. A topology component is asked for VyrIQelTopology and through it
// for its manager or algorithm layer; without them the functions answer 0, -1.0, nothing or
// E_FAIL as each says. Lengths and distances are lengths along the tessellation; curve abscissas
// are the curve's own lengths. Arrays handed back are the caller's to delete.
#pragma once

#include "VyrQelList.h"
#include "VyrQelTopVisualizationWithFilter.h"
#include "VyrResult.h"

class VyrBaseUnknown;
class VyrIQelStPartition;
class VyrIQelTessSupport;
class VyrIQelTopology;
class VyrQel2DPointOnSupport;
class VyrQelArrayOfPtr;
class VyrQelGeometricFeature;
class VyrQelListOfPath;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelPath;
class VyrQelStListOfObjects;
class VyrQelTessCurve;
class VyrQelTessCurveInt;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopManager;
class VyrQelTopPositionOnEdge;
class VyrQelTopRegion;
class VyrQelTopSkin;
class VyrQelTopVertex;
class VyrQelTopWire;
class VyrQelTopologicalObject;
class VyrUnicodeString;
enum class VyrQelTopologicalDimension : int;

class VyrQelTopologyServices
{
public:
  // The answers of the point-outside tests.
  enum PointSide : short {
    Outside = 1,
    Inside = -1,
  };

  // Counts and measures.
  static int GetNumberOfTopologicalObjects(VyrIQelTopology* topology, VyrQelTopologicalDimension dimension);
  static int GetNumberOfVertices(VyrIQelTopology* topology);
  static double GetTotalLength1D(VyrIQelTopology* topology);
  static double GetSurfaceArea(const VyrQelTopRegion* region);
  static HRESULT DumpTopology(VyrIQelTopology* topology);

  // Lists. GetSortedHoles: the holes of a kind by increasing diameter, with a new array of their
  // diameters.
  static HRESULT GetSortedHoles(VyrIQelTopology* topology, int kind, VyrQelListOfTopologicalObject& holes,
                                double*& diameters);
  static void GetEdgesOfHole(VyrQelTopologicalObject* hole, VyrQelListOfTopologicalObject& edges);
  static void GetDomainsInFilletSpecs(VyrIQelTopology* topology, VyrQelListOfTopologicalObject& domains);
  static void GetListToVisualize(VyrBaseUnknown* manager, VyrQelListOfTopologicalObject& objects);
  // A new list of the automatically captured geometry, or null; the caller deletes it.
  static HRESULT GetAutomaticCapturedGeometry(VyrIQelTopology* topology, VyrQelListOfPath*& paths);
  static HRESULT GetListOfBadHeightElements(VyrIQelTopology* topology, int partitionKind,
                                            VyrQelStListOfObjects& work, VyrQelStListOfObjects& result);

  // Skins and steps. ComputeStep walks a signed length along a chain of uses.
  static void BuildTopSkinFromDomains(VyrQelTopSkin& skin, const VyrQelListOfTopologicalObject* domains);
  static HRESULT ComputeStep(VyrQelArrayOfPtr& uses, const VyrQelTopEdgeUse* use, double abscissa,
                             double step, VyrQelTopEdgeUse*& resultUse, double& resultAbscissa);

  // Visualisation filter.
  static void GetVisualizationFilter(VyrIQelTopology* topology, VyrQelTopVisualizationWithFilter& filter);
  static void SetVisualizationFilter(VyrIQelTopology* topology, VyrQelTopVisualizationWithFilter filter);

  // Statistics.
  static HRESULT ComputeConstrainCriteria(VyrIQelTopology* topology);
  static HRESULT ComputeGroupingQuality(VyrIQelTopology* topology, const VyrUnicodeString& column);

  // Edits and tests.
  static void InactivateEdgeWithDeg1Vertices(VyrIQelTopology* topology);
  static bool IsBoundaryOfFilletSpec(VyrQelTopEdge* edge);
  static bool IsEligibleForWasher(const VyrQelGeometricFeature* feature, const VyrIQelStPartition* partition,
                                  int numberOfLayers);

  // Path intersections: where path crosses the topology of the domain between start and end.
  static HRESULT ComputePathIntersections(VyrQelTessCurve* path, const VyrQelTopDomain* domain,
                                          VyrQelTopPositionOnEdge* start, VyrQelTopPositionOnEdge* end,
                                          VyrQelList<VyrQelTessCurveInt>& result, double tolerance,
                                          double overlapTolerance);
  static HRESULT FilterPathIntersections(VyrQelTessCurve* path, VyrQelList<VyrQelTessCurveInt>& intersections,
                                         double tolerance, double overlapTolerance);

  // Distances. GetDistance stops early once the maximum passes maximum, or passes ratio x the
  // minimum for a positive ratio.
  static HRESULT GetDistance(const VyrQelTopWire* first, const VyrQelTopWire* second, double ratio,
                             double maximum, double& minimumDistance, double& maximumDistance);
  static HRESULT GetDistanceUseGeometry(const double point[3], const VyrQelTopWire* wire, double& distance);
  static HRESULT GetDistanceRatioNearIntVert(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                             double maximumRatio, double& ratio);
  // The largest distance between the two side curves of a lens; -1.0 when not computable.
  static double GetLensMaxDistance(const VyrQelTessCurve* first, const VyrQelTessCurve* second, double size,
                                   double limit);
  // Up to n closest pairs of uses between two contours, with their abscissas and distances.
  static HRESULT GetMinDistanceBetweenContours(VyrQelTopManager* manager, VyrQelArrayOfPtr& firstUses,
                                               VyrQelArrayOfPtr& secondUses, int n, int mode,
                                               VyrQelMapPtrToPtr* edgeBoxes, int& found,
                                               VyrQelTopEdgeUse** firstOut, double* firstAbscissas,
                                               VyrQelTopEdgeUse** secondOut, double* secondAbscissas,
                                               double* distances);

  // Point-outside tests, seen from the point of use at abscissa (a length on its edge): a
  // PointSide, or another negative code when this use cannot decide.
  static short IsPointOutside(const VyrQelTopDomain* domain, const VyrQel2DPointOnSupport* point,
                              const VyrQelTopEdgeUse* use, double abscissa, unsigned char check);
  static short IsPointOutsideNew(const VyrQelTopDomain* domain, const VyrQel2DPointOnSupport* point,
                                 const VyrQelTopEdgeUse* use, double abscissa, unsigned char check);

  // A topology in memory on the support of path, with size its mesh size; the caller holds one
  // reference on the topology and on support. Null on failure.
  static VyrIQelTopology* CreateMemoryTopology(VyrQelPath* path, double size, VyrIQelTessSupport*& support);

private:
  static HRESULT GetDistance(const VyrQelTopVertex* vertex, const VyrQelTopWire* wire, double& distance);
  static HRESULT GetDistanceRatioNearIntVertFromWire(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                                     double maximumRatio, double& ratio);
  static HRESULT GetDistanceRatioNearIntVertFromWire(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                                     int index, double& ratio);
};

// The working object that describes the domains of a fillet rib (a rib whose top is a chain of
// fillet faces) for the rib meshing rules: for one domain at a time it finds the corners of the
// contour, recognises the shape (rectangle, annulus, triangle, lens, or undefined), gives the sides
// their roles, and builds the geometric feature that says how the domain is meshed: its width, its
// supports and, for the shapes that are split first, the split points, curves and an internal point.
//
// The list under the manager holds the domains of the rib that the current domain belongs to.
// Calling order: constructor, Init, optionally AddRules, then for each domain Reset followed by the
// shape operations and one feature creation; the destructor last. The recognition rule identifies
// the shape itself and calls CreateDomainGeomFeatures (shape 15, recorded in the topology stream);
// the feature-recognition services call CreateGeometricalFeatures (shape 6, not recorded).
//
// Angles are in degrees, lengths on the tessellation. Sides and corners travel as arrays of four
// pointers (sides in contour order, corner k the start of side k) with a corner count; the caller
// owns what it receives. Corner maps map owned VyrQelTopPositionOnEdge objects to angles, in
// ascending order of angle (entry 0 is the sharpest corner); whoever empties one deletes them.
// Nothing here is fatal: failures are result codes or false, and the domain is then undefined.
#pragma once

#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <vector>

class VyrIQelTopology;
class VyrIQelTopologyVisuDebug;
class VyrQel2DPointOnSupport;
class VyrQelArrayOfPtr;
class VyrQelGeometricFeature;
class VyrQelHashPTab;
class VyrQelMapOfObject;
class VyrQelPointOnSupport;
class VyrQelTessCurve;
class VyrQelTessGeometry;
class VyrQelTessSupport;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopManagerAlgorithms;
class VyrQelTopPositionOnContour;
class VyrQelTopPositionOnEdge;
class VyrQelTopVertex;
class VyrQelTopWireOnContour;

// The shape of a fillet-rib domain.
enum VyrQelFilletShapeId : std::int32_t {
  VyrQelFilletShapeUndefined = -1,
  VyrQelFilletShapeRectangle = 0,
  VyrQelFilletShapeAnnulus = 1,
  VyrQelFilletShapeTriangle = 2,
  VyrQelFilletShapeLens = 3,
};

// The ranges of one fillet-rib meshing rule of the rule set.
struct VyrQelTopFilletRibRuleRange
{
  double WidthMin = 0.0;
  double WidthMax = 0.0;
  double RadiusMin = 0.0;
  double RadiusMax = 0.0;
  std::int32_t NbLayers = 0;   // never negative
  std::uint8_t Negated = 0;    // 1 when the rule's layer value was below 1 and its opposite is kept
};

class VyrQelTopFilletRibRuleManager : public VyrQelListOfTopologicalObject
{
public:
  using Sides = VyrQelTopWireOnContour* [4];
  using Corners = VyrQelTopPositionOnContour* [4];

  // Candidate split paths across a domain: entry i runs from starts[i] to ends[i]. The set owns the
  // points and one reference on each path; entries keep the order of the points they came from.
  struct PathSet
  {
    std::vector<VyrQel2DPointOnSupport*> starts;
    std::vector<VyrQel2DPointOnSupport*> ends;
    std::vector<VyrQelTessCurve*> paths;
    int Size() const { return static_cast<int>(paths.size()); }
  };

  explicit VyrQelTopFilletRibRuleManager(VyrIQelTopology* topology);
  ~VyrQelTopFilletRibRuleManager() override;
  VyrQelTopFilletRibRuleManager(const VyrQelTopFilletRibRuleManager&) = delete;
  VyrQelTopFilletRibRuleManager& operator=(const VyrQelTopFilletRibRuleManager&) = delete;

  // -- Lifecycle ------------------------------------------------------------------------------------
  // Binds the manager to its topology and reads the sizes. With a domain list, the list becomes the
  // manager's rib and the number of boundary wires of its faces is counted. E_FAIL without topology,
  // topology manager, support or global specifications, or for a size that is not above 0.
  HRESULT Init(VyrQelGeometricFeatureShape shape, const VyrQelListOfTopologicalObject* domains,
               unsigned char splitAllowed);
  // Reads the fillet-rib rules of the rule set into ranges; their count, or -1.
  int AddRules(unsigned char unused);
  // Makes the domain current (null only clears); for ribs, the list becomes the domain's rib.
  void Reset(VyrQelTopDomain* domain);

  double GetMeshSize() const { return _MeshSize; }
  double GetMinSize() const { return _MinMeshSize; }
  int GetNbFilletRules() const { return static_cast<int>(_Rules.size()); }
  const VyrQelTopFilletRibRuleRange* GetRule(int i) const;
  static unsigned GetTagDomToDebug();
  int GetVerboseFlag() const { return _VerboseFlag; }
  void SetVerboseFlag(int level) { _VerboseFlag = level; }
  void SetVisStatus(int status) { _VisStatus = status; }
  VyrQelFilletShapeId GetShapeId() const { return _ShapeId; }
  void SetShapeId(VyrQelFilletShapeId shape) { _ShapeId = shape; }
  const char* GetShapeName() const;
  VyrQelTopDomain* GetCurrentDomain() const { return _TopDomain; }

  // -- Corners ----------------------------------------------------------------------------------------
  // The corner at every junction of the contour's edge uses with the domain's angle there, sorted
  // ascending. A contour that passes twice through a vertex is accepted only when it is an annulus
  // cut open by one seam. E_INVALIDARG for a null or inactive contour, E_UNEXPECTED without topology
  // manager, E_FAIL for a repeating contour that is no such annulus.
  static HRESULT ComputeAngles(VyrQelTopDomainContour* contour, double tangentDistance, VyrQelMapOfObject& corners);
  // Adds corners inside curved edges at the domain's characteristic points (merged with a vertex
  // corner nearer than the merge distance); the new positions are appended to added too (the map
  // owns them). A positive tolerance replaces the merge and end distances.
  static bool ComputeAngleForCharacteristicPoints(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* domain,
                                                  double meshSize, double minSize, VyrQelArrayOfPtr& added,
                                                  VyrQelMapOfObject& corners, double tolerance);
  // The n sharpest corners placed on the contour in contour order, and the n sides between them.
  static HRESULT OrderCornersInContour(VyrQelTopDomainContour* contour, int expected, const VyrQelMapOfObject& corners,
                                       Sides& sides, int& count, Corners& onContour);
  // The three-sided spherical patch where three fillets meet.
  static bool IsSuitcaseCorner(VyrQelTopDomain* domain, double meshSize, double minSize);
  // The distinct faces of the domains.
  static void GetArrayOfFeatureFaces(const VyrQelListOfTopologicalObject& domains, VyrQelListOfTopologicalObject& faces);
  static void DumpSortedCorners(const VyrQelMapOfObject& corners, const VyrQelTopDomain* domain);
  // Deletes the positions of a corner map and empties it.
  static void ReleaseCorners(VyrQelMapOfObject& corners);

  // -- Shapes and sides -------------------------------------------------------------------------------
  // Recognises the current domain's shape and cuts its contour into sides with their roles: main
  // and opposite (the two sides the split paths join), two laterals (-1 where none). Stored in
  // _ShapeId too. Callers pass 0.1 x mesh size as tolerance.
  VyrQelFilletShapeId IdentifyShapeSides(double tolerance, Sides& sides, int& main, int& opposite, int& lateral0,
                                         int& lateral1, unsigned char& switchAllowed, int& count, Corners& corners);
  // The start side (the longer of sides a and b) and the end side of the configuration.
  HRESULT InitializeConfiguration(Sides& sides, int a, int b);
  // Whether paths between the configuration's sides would run along the fillet, not across it.
  bool IsNeedToSwitchSides(unsigned char switchAllowed);
  // A rectangle of the bi-tangent table whose two main sides come closer than half its shorter
  // lateral side. S_FALSE when the domain is no candidate.
  HRESULT UShapeDetection(Sides& sides, const int main[2], const int lateral[2], VyrQelHashPTab& biTangentDomains,
                          unsigned char& uShaped);
  // An undefined domain of the tri-tangent table whose faces are equivalent to it. S_FALSE when not.
  HRESULT UnrecognizedTriTangentDetection(Sides& sides, const int main[2], const int lateral[2],
                                          VyrQelHashPTab& unused, VyrQelHashPTab& triTangentDomains,
                                          unsigned char& detected);
  // Sets the count to 0, empties the map, and answers whether the contour is there.
  static bool RecognizeFilletRectangle(VyrQelTopDomainContour* contour, int& count, VyrQelMapOfObject& corners);

  static bool RecognizeShape(VyrQelTopManagerAlgorithms* algorithms, int boundaryWires, VyrQelTopDomainContour* contour,
                             VyrQelFilletShapeId shape, VyrQelMapOfObject& corners, double meshSize, double minSize,
                             double tolerance, int& count, Corners& onContour, Sides& sides,
                             unsigned char useCharacteristicPoints);
  static bool RecognizeFilletRibQuadrangle(VyrQelTopManagerAlgorithms* algorithms, int boundaryWires,
                                           VyrQelTopDomainContour* contour, double meshSize, double minSize,
                                           VyrQelMapOfObject& corners, unsigned char useCharacteristicPoints);
  static bool RecognizeFilletRibTriangle(VyrQelTopManagerAlgorithms* algorithms, int unused,
                                         VyrQelTopDomainContour* contour, double meshSize, double minSize,
                                         VyrQelMapOfObject& corners);
  static bool RecognizeFilletRibLens(VyrQelTopManagerAlgorithms* algorithms, int unused,
                                     VyrQelTopDomainContour* contour, double meshSize, double minSize,
                                     VyrQelMapOfObject& corners);
  // A domain of two smooth contours; each becomes one whole side.
  static bool RecognizeAnnulus(VyrQelTopDomain* domain, double meshSize, VyrQelTopWireOnContour* sides[2]);
  static bool CheckRectangleValidity(VyrQelTopDomainContour* contour, const VyrQelMapOfObject& corners, double meshSize,
                                     double firstAngle, const VyrQelArrayOfPtr& added, unsigned char vertices);
  // Whether a corner found inside an edge lies on a straight-enough side rather than at a corner.
  static bool IsPointOnEdgeOnRectangularSide(VyrQelTopDomainContour* contour, const VyrQelTopPositionOnEdge* corner,
                                             double meshSize);
  // Whether the distance of a and b is within 1 +- tolerance of the contour's diameter or of half
  // its length.
  static bool ArePointsOnContourOppositeSide(VyrQelTopDomainContour* contour, const VyrQelTopPositionOnEdge* a,
                                             const VyrQelTopPositionOnEdge* b, double tolerance);
  static bool IsInTopRibWithPlaneFaces(VyrQelTopDomain* domain);

  // -- Geometric features ---------------------------------------------------------------------------
  // Services path: identifies the current domain's shape and appends its feature (shape 6).
  HRESULT CreateGeometricalFeatures(VyrQelList<VyrQelGeometricFeature>& features, VyrQelGeometricFeatureShape unused);
  // Rule path: the feature of the identified shape, recorded and added to the rule set; created is
  // 1 when a feature was added.
  HRESULT CreateDomainGeomFeatures(VyrQelGeometricFeature* existing, Sides& sides, int main[2], int lateral[2],
                                   int count, Corners& corners, int& created);
  // A U-shaped rectangle cut across its pinch, one feature per arm added to the rule set. S_FALSE
  // when the main sides do not come close enough.
  HRESULT CreateGeometricalFeatureForUShapedDomain(VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape,
                                                   Sides& sides, int main[2], int lateral[2], int count,
                                                   Corners& corners, double& width, VyrQelGeometricFeature*& feature,
                                                   unsigned char record);
  // A tri-tangent domain of undefined shape: shape, sides and cuts found anew from its corners and
  // medial axis; the sides, indices, count and corners are outputs.
  HRESULT CreateGeometricalFeatureForUnrecognizedTriTangentDomain(
      VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, Sides& sides, int main[2], int lateral[2],
      int& count, Corners& corners, double& width, VyrQelGeometricFeature*& feature, VyrQelFilletShapeId& shapeId,
      unsigned char record);
  HRESULT DumpFilletRibGeomFeature(VyrQelGeometricFeature* feature, VyrQelGeometricFeatureShape shape);

private:
  friend struct VyrTestFilletRibPathAccess;  // the tests of the split-path choice on a built part

  // Corners.
  static HRESULT UpdatePositionOnSupport(VyrQelTopPositionOnContour* start, VyrQelTopPositionOnContour* end,
                                         double scale, VyrQelTopPositionOnContour*& newStart,
                                         VyrQelTopPositionOnContour*& newEnd);
  HRESULT OrderCorners(Sides& sides, const int main[2], const int lateral[2], int count, Corners& corners);

  // Shapes.
  bool SearchMainSides(VyrQelTopDomain* domain, VyrQelFilletShapeId shape, Sides& sides, int& main, int& opposite,
                       int& lateral0, int& lateral1, unsigned char& switchAllowed);
  bool NeededToSwitch(const std::vector<VyrQelTessCurve*>& paths, int evaluations);
  struct EvaluationPoint;
  HRESULT EvaluateRadius(VyrQelTessCurve* path, int evaluations, unsigned char compareDirections, int& aligned,
                         int& flat, std::vector<EvaluationPoint>& points);

  // Split paths.
  HRESULT BuildPathFromPoints(const VyrRawColldouble& first, const VyrRawColldouble& second, PathSet& set);
  HRESULT BuildPathFromPoints(const double first[3], const double second[3], VyrQel2DPointOnSupport*& start,
                              VyrQel2DPointOnSupport*& end, VyrQelTessCurve*& path);
  static void ReleasePathInfos(PathSet& set);
  HRESULT SuppressNearestPathFromExtremity(const double point[3], int direction, PathSet& set);
  static int GetOrderOfPathFromExtremity(const double point[3], const PathSet& set);
  static int GetPathOrientFromSide(VyrQelTopWireOnContour* a, VyrQelTopWireOnContour* b, const double nearA[3],
                                   const double nearB[3], double tolerance);
  int CheckProximities(VyrQelTopDomainContour* contour, const VyrQel2DPointOnSupport* start,
                       const VyrQel2DPointOnSupport* end, VyrQelTopVertex* firstVertices[2], double firstDistances[2],
                       VyrQelTopVertex* secondVertices[2], double secondDistances[2]);
  HRESULT OptimizeSplitPath(VyrQelTopDomainContour* contour, const double point[3], int direction, PathSet& set,
                            VyrQel2DPointOnSupport*& start, VyrQel2DPointOnSupport*& end, VyrQelTessCurve*& path,
                            unsigned char& computeInternal, double internalPoint[3]);
  bool ComputeInternalPointLocation(int direction, const PathSet& set, int index, double point[3]) const;
  HRESULT BuildPointsAndCurves(VyrQelTopWireOnContour* a, VyrQelTopWireOnContour* b, VyrQelTopWireOnContour* lateral,
                               int n, VyrQel2DPointOnSupport* const* starts, VyrQel2DPointOnSupport* const* ends,
                               VyrQelTessCurve* const* paths, const int* orientations,
                               VyrQelList<VyrQelPointOnSupport>& points, VyrRawCollint& pointTags,
                               VyrQelList<VyrQelTessGeometry>& curves, VyrRawCollint& curveTags);
  // A new 2D point on the support at xyz, located; the caller deletes it.
  VyrQel2DPointOnSupport* NewPointOnSupport(const double xyz[3]) const;
  double ModelScale() const;

  // Features.
  HRESULT CreateFilletSpecGeomFeatures(Sides& sides, int main[2], int lateral[2], int count, Corners& corners,
                                       VyrQelGeometricFeature*& feature);
  // The creators in their fixed order; a failure lowers _ShapeId so the next step sees it.
  HRESULT Dispatch(VyrQelGeometricFeatureShape shape, VyrQelGeometricFeature* existing, Sides& sides, int main[2],
                   int lateral[2], int count, Corners& corners, unsigned char record, bool releaseFailed,
                   VyrQelGeometricFeature*& feature);
  HRESULT CreateGeometricalFeatureForRectangularDomain(VyrQelGeometricFeature* existing,
                                                       VyrQelGeometricFeatureShape shape, Sides& sides, int main[2],
                                                       int lateral[2], int count, Corners& corners, double& width,
                                                       VyrQelGeometricFeature*& feature, unsigned char record);
  HRESULT CreateGeometricalFeatureForTriangularDomain(VyrQelGeometricFeature* existing,
                                                      VyrQelGeometricFeatureShape shape, Sides& sides, int main[2],
                                                      int lateral[2], int count, Corners& corners, double& width,
                                                      VyrQelGeometricFeature*& feature, unsigned char record);
  HRESULT CreateGeometricalFeatureForLensDomain(VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape,
                                                Sides& sides, int main[2], int lateral[2], int count,
                                                Corners& corners, double& width, VyrQelGeometricFeature*& feature,
                                                unsigned char record);
  HRESULT CreateGeometricalFeatureForUndefinedDomain(VyrQelGeometricFeature* existing,
                                                     VyrQelGeometricFeatureShape shape, double width,
                                                     VyrQelGeometricFeature*& feature, unsigned char record);
  HRESULT RegisterGeometricalFeature(VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, double width,
                                     VyrQelList<VyrQelPointOnSupport>& points, VyrRawCollint& pointTags,
                                     VyrQelList<VyrQelTessGeometry>& curves, VyrRawCollint& curveTags,
                                     const double* internalPoint, VyrQelGeometricFeature*& feature,
                                     unsigned char record);
  // The mean width between the two main sides and the paired points; false when it failed (the
  // mean is then the mesh size).
  bool ComputeMeanWidth(VyrQelTopWireOnContour* first, VyrQelTopWireOnContour* second, double& minimum,
                        double& maximum, double& mean, VyrRawColldouble& points1, VyrRawColldouble& points2);
  // Adds the feature to the topology's rule set and drops the manager's reference.
  HRESULT AddToRulesSet(VyrQelGeometricFeature*& feature);
  void VisualizeConfiguration(VyrQelTopWireOnContour* a, VyrQelTopWireOnContour* b, int n, const double* points,
                              const double* internalPoint, double previous, double next);
  void VisualizePath(const PathSet& set, int flag);

  VyrIQelTopology* _Topology = nullptr;
  VyrQelTopManagerAlgorithms* _TopManagerAlgorithms = nullptr;
  VyrIQelTopologyVisuDebug* _VisuDebug = nullptr;  // one reference, may be null
  VyrQelTessSupport* _TessSupport = nullptr;
  void* _PathVisu = nullptr;  // the second drawing slot of the path drawings
  VyrQelTopDomain* _TopDomain = nullptr;
  VyrQelTopWireOnContour* _StartSide = nullptr;  // owned
  VyrQelTopWireOnContour* _EndSide = nullptr;    // owned
  std::vector<VyrQelTopFilletRibRuleRange*> _Rules;  // owned
  double _MeshSize = -1.0;
  double _MinMeshSize = -1.0;
  double _MaxMeshSize = -1.0;
  double _SamplingStep = -1.0;
  VyrQelGeometricFeatureShape _FeatureShape = static_cast<VyrQelGeometricFeatureShape>(0);
  VyrQelFilletShapeId _ShapeId = VyrQelFilletShapeUndefined;
  std::int32_t _NbBoundaryWires = 0;
  std::int32_t _VisStatus = 0;
  std::int32_t _VerboseFlag = 0;
  std::uint8_t _SplitAllowed = 0;
  bool _OwnsTopologyReference = false;
};

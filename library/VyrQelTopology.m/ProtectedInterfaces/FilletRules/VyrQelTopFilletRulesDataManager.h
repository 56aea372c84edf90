// What the fillet and rectangle recognition rules measure of one candidate domain at a time: the
// ranges of the active rules, the mesh sizes and corner-angle limits, the shape of the domain with
// its main sides (between which the width is measured) and lateral sides, the chain of samples of
// width, radius and angle taken across it (VyrQelTopFilletRulesData), the zones in which one rule
// applies (VyrQelTopFilletRulesZone), and the geometric features handed to the rule set.
//
// One manager serves one execution of a rule on a topology: Init and AddRules set the rules, sizes
// and limits once; for each domain the user identifies the shape (IdentifyShapeSides), binds the
// domain (InitializeConfiguration or Initialize), samples and evaluates, builds zones and features,
// and Reset clears the per-domain state. Lengths are model lengths, angles degrees unless a call
// says otherwise.
#pragma once

#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopFilletRuleRange.h"
#include "VyrQelTopFilletRulesData.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <vector>

class VyrBaseUnknown;
class VyrIQelTopology;
class VyrIQelTopologyVisuDebug;
class VyrQel2DPointOnSupport;
class VyrQelArrayOfPtr;
class VyrQelGeometricFeature;
class VyrQelMapOfObject;
class VyrQelTessCurve;
class VyrQelTessSupport;
class VyrQelTopContour;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopFilletRulesZone;
class VyrQelTopManagerAlgorithms;
class VyrQelTopVertex;
class VyrQelTopWire;
class VyrQelTopWireLocator;

class VyrQelTopFilletRulesDataManager
{
public:
  // The shape of a domain; only Annulus to Quadrangle are recognised shapes.
  enum class Shape : int
  {
    NotComputed = -1,
    Unknown = 0,
    Annulus = 1,
    Lens = 2,
    Triangle = 3,
    Rectangle = 4,
    Quadrangle = 5,
  };
  // Which rules of the rule set the manager works for.
  enum class RuleType : int
  {
    None = 0,  // refused by Init
    FilletRules = 1,
    FilletRibRules = 2,
    AutoMapRules = 3,  // of the rectangle recognition
  };
  using StatType = VyrQelTopFilletRulesData::StatType;
  using Sides = std::array<VyrQelTopWire*, 4>;
  using Corners = std::array<VyrQelTopVertex*, 4>;
  using LateralSides = std::array<VyrQelTopWire*, 2>;
  using Range = std::array<double, 2>;  // [minimum, maximum]

  // Keeps the topology without taking a reference; unusable until Init succeeds.
  explicit VyrQelTopFilletRulesDataManager(VyrIQelTopology* topology);
  VyrQelTopFilletRulesDataManager(const VyrQelTopFilletRulesDataManager&) = delete;
  VyrQelTopFilletRulesDataManager& operator=(const VyrQelTopFilletRulesDataManager&) = delete;
  ~VyrQelTopFilletRulesDataManager();

  // ---- Set-up and binding ----

  // Reads the sizes and the support from the topology and stores the arguments (even on failure).
  // E_FAIL without topology manager, support or global specifications, for a mesh size or minimum
  // mesh size not above 0, an angle not above 0, or rule type None.
  HRESULT Init(double maxDistortionAngle, double maxDeviationAngle, RuleType type, bool partitioning);
  // Appends one rule record per rule of the rule type; the number of records held, or -1.
  int AddRules(bool volatileRules);
  // Binds the manager to a domain whose sides are known (resets first). A null domain leaves the
  // manager empty with S_OK. E_FAIL for missing services or sides, orientation 0, sizes not above 0,
  // rule type None, or a shape that is not recognised.
  HRESULT Initialize(VyrQelTopDomain* domain, VyrQelTopWire* startSide, VyrQelTopWire* endSide,
                     const LateralSides& lateralSides, VyrQelTessCurve* firstLateralCurve,
                     VyrQelTessCurve* secondLateralCurve, int sideOrientation);
  // Works out the main and lateral sides of the identified shape and binds as Initialize does.
  HRESULT InitializeConfiguration(VyrQelTopDomain* domain, const Sides& sides, int firstMainSide, int secondMainSide);
  // Clears the per-domain state; rules, sizes, limits, shape and flags stay.
  void Reset();

  // Minimum, maximum, mean and deviation of one measure over the chain or over given records
  // (VyrQelTopFilletRulesData pointers). E_FAIL, all four 0, when there is nothing to measure.
  HRESULT StatOnValues(StatType type, double& min, double& max, double& mean, double& deviation);
  HRESULT StatOnValues(StatType type, const VyrQelArrayOfPtr& records, double& min, double& max, double& mean,
                       double& deviation);

  const char* GetShapeName() const;
  void Dump();
  void DumpConfiguration();
  void DumpFilletZones();

  // ---- Shape identification ----

  // Cuts the domain's contour into sides at its corners and names the end and main sides (indices
  // into `sides`, -1 when absent). The shape found, Unknown when none; also kept as the shape. On
  // success the caller owns the side wires.
  Shape IdentifyShapeSides(VyrQelTopDomain* domain, double samplingDistance, Sides& sides, int& firstEndSide,
                           int& secondEndSide, int& firstMainSide, int& secondMainSide, int& numberOfSides,
                           Corners& corners);
  static bool RecognizeAnnulus(VyrQelTopDomain* domain, double distance, Sides& sides);
  // May turn a Rectangle candidate into a Quadrangle.
  static bool IsValidDomainShapeFromCriteria(VyrQelTopDomainContour* contour, Shape& candidate,
                                             VyrQelMapOfObject& angles, double meshSize, double minSize,
                                             double maxDistortionAngle, double maxDeviationAngle, RuleType type);
  static bool RecognizeFilletLens(VyrQelTopDomainContour* contour, RuleType type, double meshSize, double minSize,
                                  double maxDistortionAngle, VyrQelMapOfObject& angles);
  static bool RecognizeShape(VyrQelTopDomainContour* contour, Shape& candidate, VyrQelMapOfObject& angles,
                             double meshSize, double minSize, double maxDistortionAngle, double maxDeviationAngle,
                             double unused, int& numberOfSides, Corners& corners, Sides& sides, RuleType type);
  bool RecognizeFilletRectangle(VyrQelTopDomainContour* contour, int& flag, VyrQelMapOfObject& angles);
  // The first n corners of the angle map in contour order, and the side wires between them.
  static HRESULT OrderCornersInContour(VyrQelTopContour* contour, int numberOfCorners,
                                       const VyrQelMapOfObject& angles, Sides& sides, int& numberOfSides,
                                       Corners& corners);
  // Deletes the position objects of the map and empties it.
  static void RemoveCorners(VyrQelMapOfObject& angles);
  bool CheckShapeRegularity();
  bool CheckLengthRatio();
  bool CheckTurningAngles(VyrQelTopWire* startSide, VyrQelTopWire* endSide);
  bool CheckInternalSidesAngles(VyrQelTopWire* startSide, VyrQelTopWire* endSide, bool defaultRules);
  // The first vertex of the side at which the side turns too sharply, or null.
  static VyrQelTopVertex* HasValidInternalAngles(VyrQelTopWire* side, double maxDistortionAngle,
                                                 double lengthThreshold, double distance, bool strict);
  // The longer length over the shorter; -1 for a missing wire or a negligible length.
  double GetSidesLengthRatio(VyrQelTopWire* first, VyrQelTopWire* second);
  double GetTurningAngleOnSide(VyrQelTopWire* side);
  static bool ComputeAngleForCharacteristicPoints(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* domain,
                                                  double distance, VyrQelMapOfObject& angles);

  // ---- Rule evaluation between the sides ----

  // The longer and shorter main side, the lateral sides, a curve on each lateral side (one reference
  // each for the caller) and the orientation sign of the main sides.
  static HRESULT ComputeMainSideInfosOnRectangle(RuleType type, const Sides& sides, int firstMainSide,
                                                 int secondMainSide, VyrQelTopWire*& longerSide,
                                                 VyrQelTopWire*& shorterSide, int& numberOfLateralSides,
                                                 LateralSides& lateralSides, VyrQelTessCurve*& firstLateralCurve,
                                                 VyrQelTessCurve*& secondLateralCurve, int& orientation);
  // `evaluations` is in: the evaluations to make on each record; out: how many were made in all.
  HRESULT EvalRadiusAnglesWidthBetweenSidesForFilletRule(int* switchFlag, int& records, int& evaluations,
                                                         int& planeEvaluations, int& recordsWithoutBoundary,
                                                         int& internalRecords);
  HRESULT EvalRadiusAnglesWidthBetweenSidesForRectangleRule(int* switchFlag, int& records, int& evaluations,
                                                            int& planeEvaluations, int& internalRecords);
  bool IsNeedToSwitchSides(int& internalRecords);
  HRESULT ComputeRectangleInfoOnOppositeSide(VyrQelTopDomain* domain, const Sides& sides, int firstMainSide,
                                             int secondMainSide, int switched, int& evaluations, double& minWidth,
                                             double& maxWidth, double& minRadius, double& maxRadius,
                                             double& minAngle, double& maxAngle, double& meanAngle);
  static bool IsCurvedFillet(double minRadius, double maxRadius, double minAngle, double maxAngle);
  HRESULT EvaluateCurvatures(int* directionRequest, int evaluationsPerRecord, VyrQel2DPointOnSupport* workPoint,
                             int& evaluations, int& longitudinalEvaluations, int& planeEvaluations);
  HRESULT GetCrvRadiusOnSide(VyrQelTopWire* side, double& first, double& second, double& third, double& fourth);

  // ---- Samples and their chain ----

  // A new record at the end of the chain, or null (the chain unchanged).
  VyrQelTopFilletRulesData* CreateFilletRulesData(double startSideAbscissa, double endSideAbscissa,
                                                  VyrQelTopEdge* startEdge, double startEdgeAbscissa,
                                                  VyrQelTopEdge* endEdge, double endEdgeAbscissa,
                                                  VyrQelTopWire* lateralSide, VyrQel2DPointOnSupport* startPoint,
                                                  VyrQel2DPointOnSupport* endPoint, VyrQelTessCurve* path,
                                                  std::uint32_t status);
  // The same, outside the chain (owned by the caller until inserted).
  VyrQelTopFilletRulesData* CreateIsolatedFilletRulesData(double startSideAbscissa, double endSideAbscissa,
                                                          VyrQelTopEdge* startEdge, double startEdgeAbscissa,
                                                          VyrQelTopEdge* endEdge, double endEdgeAbscissa,
                                                          VyrQelTopWire* lateralSide,
                                                          VyrQel2DPointOnSupport* startPoint,
                                                          VyrQel2DPointOnSupport* endPoint, VyrQelTessCurve* path,
                                                          std::uint32_t status);
  HRESULT InsertAfter(VyrQelTopFilletRulesData* record, VyrQelTopFilletRulesData* after);
  HRESULT MoveAfter(VyrQelTopFilletRulesData* record, VyrQelTopFilletRulesData* after);
  HRESULT RemoveInChain(VyrQelTopFilletRulesData* record, bool destroy);
  void GetArrayOfFilletRulesData(VyrQelArrayOfPtr& records) const;
  int GetNbInternalFilletRulesData() const;
  VyrQelTopFilletRulesData* EvaluateBoundaryPath(double startSideAbscissa, double endSideAbscissa,
                                                 VyrQelTopWire* lateralSide, VyrQel2DPointOnSupport* startPoint,
                                                 VyrQel2DPointOnSupport* endPoint, std::uint32_t status);
  VyrQelTopFilletRulesData* EvaluateInternalPath(double startSideAbscissa, double endSideAbscissa,
                                                 bool projectOnEndSide, VyrQel2DPointOnSupport* startPoint,
                                                 VyrQel2DPointOnSupport* endPoint, std::uint32_t status,
                                                 bool insertInChain);
  // A path through intermediate points (one reference for the caller), or null.
  VyrQelTessCurve* EvaluateIntermediatePoint(VyrQelTopEdge* startEdge, double startEdgeAbscissa,
                                             VyrQel2DPointOnSupport* startPoint, VyrQelTopEdge* endEdge,
                                             double endEdgeAbscissa, VyrQel2DPointOnSupport* endPoint);
  HRESULT BuildInternalSampling(bool startSideClosed, double startSideLength, double endSideLength,
                                bool projectOnEndSide, double startSideAbscissa, double endSideAbscissa,
                                VyrQel2DPointOnSupport* startPoint, VyrQel2DPointOnSupport* endPoint);
  HRESULT ComputeNewAbscissa(double& startSideAbscissa, double& endSideAbscissa);
  void CleanFilletRulesDataSampling(bool skipExtremities, VyrQelTopWire* firstLateralSide,
                                    VyrQelTopWire* lastLateralSide, VyrQelTopVertex* firstCorner,
                                    VyrQelTopVertex* lastCorner);
  HRESULT KeepSampling();
  HRESULT PartitionByCurveCurvature();
  void VisualizeAll();

  // ---- Zones ----

  HRESULT BuildZones(int numberOfCorners, const Corners& corners);
  VyrQelTopFilletRulesZone* CreateFilletZone(int ruleNumber, double minWidth, double maxWidth,
                                             const VyrQelArrayOfPtr& records);
  VyrQelTopFilletRulesZone* CreateDomainZone(int ruleNumber, double minWidth, double maxWidth, double minRadius,
                                             double maxRadius, double minAngle, double maxAngle, double tolerance);
  HRESULT ComputeRadiusZoneInFullDomain(int ruleNumber);
  // The rule whose ranges hold the whole domain, or -1; the width pair may be snapped to the rule's.
  int IsFullDomainInOneFilletRule(Range& width, const Range& radius, double tolerance);
  bool IsFullDomainZone(const VyrQelArrayOfPtr& records, double minWidth, double maxWidth,
                        bool leaveOutExtremities, double& min, double& max);
  void CheckZones();
  // Unlinks and deletes the zone; the caller's pointer becomes null.
  HRESULT RemoveZone(VyrQelTopFilletRulesZone*& zone);
  void RemoveAllFilletZones();

  // ---- Geometric features ----

  // The fillet feature of a zone (one reference for the caller), or null; `flag` has no effect.
  VyrQelGeometricFeature* CreateSubDomainGeomFeature(VyrQelTopFilletRulesZone* zone, int attribute, bool flag);
  // A new point inside the zone of these records, owned by the caller, or null.
  VyrQel2DPointOnSupport* GetInternalPoint(const VyrQelArrayOfPtr& records);
  HRESULT DumpFilletGeomFeature(VyrQelGeometricFeature* feature);

  // ---- Rule limit records ----

  // With partitioning: records at the widths where one rule ends and another begins.
  HRESULT CreateBoundaryFilletRulesData();
  HRESULT ComputeAllNearestFilletData(double width);
  // A new isolated record between two records at the given width, or null.
  VyrQelTopFilletRulesData* InterpolateForWidth(VyrQelTopFilletRulesData* first, VyrQelTopFilletRulesData* second,
                                                double width);
  // The abscissa on side 0 (start) or 1 (end) at which the width is reached, or -1.
  double GetInterpolatedAbs(VyrQelTopFilletRulesData* first, VyrQelTopFilletRulesData* second, int side,
                            double width);
  HRESULT CheckFilletRulesData();

  // ---- Fields ----

  VyrIQelTopology* GetTopology() const { return _Topology; }
  VyrIQelTopologyVisuDebug* GetVIsuInterface() const { return _Visu; }
  VyrQelTessSupport* GetTessSupport() const { return _TessSupport; }
  VyrQelTopDomain* GetTopDomain() const { return _Domain; }
  VyrQelTopWire* GetStartSide() const { return _StartSide; }
  VyrQelTopWire* GetEndSide() const { return _EndSide; }
  // The lateral sides that are set, in order, and their number (0 to 2).
  void GetLateralSides(int& count, LateralSides& sides) const;
  VyrQelTessCurve* GetFirstLateralCurve() const { return _FirstLateralCurve; }
  VyrQelTessCurve* GetSecondLateralCurve() const { return _SecondLateralCurve; }
  VyrQelTopFilletRulesData* GetFirstFilletRulesData() const { return _FirstData; }
  VyrQelTopFilletRulesData* GetLastFilletRulesData() const { return _LastData; }
  int GetNbFilleRulesData() const { return _NbData; }
  VyrQelTopFilletRulesZone* GetFirstFilletRulesZone() const { return _FirstZone; }
  VyrQelTopFilletRulesZone* GetLastFilletRulesZone() const { return _LastZone; }
  int GetNbFilleRulesZone() const { return _NbZones; }
  const VyrQelMapOfTopologicalObject& GetMapOfCorners() const { return _Corners; }
  double GetMeshSize() const { return _MeshSize; }
  double GetMinSize() const { return _MinSize; }
  double GetMaxSize() const { return _MaxSize; }
  void GetAngleDeviation(double& deviation, double& distortion) const;
  void GetDomainGeomInfos(Range& width, Range& radius, Range& angle) const;
  void SetDomainGeomInfos(const Range& width, const Range& radius, const Range& angle);
  Shape GetShape() const { return _Shape; }
  void SetShape(Shape shape) { _Shape = shape; }
  RuleType GetRuleType() const { return _RuleType; }
  int GetSideOrientation() const { return _SideOrientation; }
  int GetNbInternalEvaluations() const { return _NbInternalEvaluations; }
  int GetNbFilletRules() const { return static_cast<int>(_Rules.size()); }
  // Width or radius range of rule `rule` (0-based); 0 and 0 for a bad index.
  void GetFilletRuleWidth(int rule, double& min, double& max) const;
  void GetFilletRuleRadius(int rule, double& min, double& max) const;
  void GetFilletRuleNumberOfLayers(int rule, int& numberOfLayers, bool& minimum) const;
  // Rule `rule`'s width range (kind 0) or radius range (kind 1) holds [min, max].
  bool IsInScope(int rule, int kind, double min, double max) const;
  bool IsPartitioningActive() const { return _Partitioning; }
  void SetPartitioning(bool partitioning) { _Partitioning = partitioning; }
  bool ExcludeRadiusEvalOnPlane() const { return _ExcludeRadiusOnPlane; }
  void SetExcludeRadiusEvalOnPlane(bool exclude) { _ExcludeRadiusOnPlane = exclude; }
  int GetVerboseFlag() const { return _Verbose; }
  void SetVerboseFlag(int level) { _Verbose = level; }
  int GetVisStatus() const { return _VisStatus; }
  void SetVisStatus(int status) { _VisStatus = status; }
  VyrBaseUnknown* GetBag() const { return _Bag; }
  void SetBag(VyrBaseUnknown* bag) { _Bag = bag; }

private:
  friend class VyrQelTopFilletRulesData;
  friend class VyrQelTopFilletRulesZone;

  // Links a record made for the chain, or destroys it when its initialisation failed.
  VyrQelTopFilletRulesData* MakeRecord(bool inChain, double startSideAbscissa, double endSideAbscissa,
                                       VyrQelTopEdge* startEdge, double startEdgeAbscissa, VyrQelTopEdge* endEdge,
                                       double endEdgeAbscissa, VyrQelTopWire* lateralSide,
                                       VyrQel2DPointOnSupport* startPoint, VyrQel2DPointOnSupport* endPoint,
                                       VyrQelTessCurve* path, std::uint32_t status);
  void DumpSides();

  VyrQelCensusEntry _Census{this, "VyrQelTopFilletRulesDataManager"};
  VyrQelTopFilletRulesData* _FirstData = nullptr;  // owned chain
  VyrQelTopFilletRulesData* _LastData = nullptr;
  VyrQelTopFilletRulesZone* _FirstZone = nullptr;  // owned chain
  VyrQelTopFilletRulesZone* _LastZone = nullptr;
  VyrIQelTopology* _Topology = nullptr;            // a reference from Init
  VyrIQelTopologyVisuDebug* _Visu = nullptr;       // a reference from Init
  VyrQelTessSupport* _TessSupport = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  VyrQelTopWire* _StartSide = nullptr;  // owned copies
  VyrQelTopWire* _EndSide = nullptr;
  // The locators of the two main sides while the internal sampling runs, null otherwise.
  const VyrQelTopWireLocator* _StartSideLocator = nullptr;
  const VyrQelTopWireLocator* _EndSideLocator = nullptr;
  LateralSides _LateralSides{};
  VyrQelTessCurve* _FirstLateralCurve = nullptr;  // one reference each
  VyrQelTessCurve* _SecondLateralCurve = nullptr;
  VyrQelMapOfTopologicalObject _Corners;  // corner vertex -> the main side it lies on
  std::vector<VyrQelTopFilletRuleRange> _Rules;
  VyrBaseUnknown* _Bag = nullptr;
  double _MeshSize = -1.0;
  double _MinSize = -1.0;
  double _MaxSize = -1.0;
  double _MaxDistortionAngle = -1.0;
  double _MaxDeviationAngle = -1.0;
  Range _DomainWidth{-1.0, -1.0};
  Range _DomainRadius{-1.0, -1.0};
  Range _DomainAngle{-1.0, -1.0};
  Shape _Shape = Shape::NotComputed;
  int _SideOrientation = 0;
  int _NbInternalEvaluations = 0;
  int _NbData = 0;
  int _NbZones = 0;
  int _DataTagCounter = 0;
  RuleType _RuleType = RuleType::None;
  int _VisStatus = -1;
  int _Verbose = 0;
  bool _ExcludeRadiusOnPlane = false;
  bool _Partitioning = false;
  bool _TopologyReferenced = false;  // Init took the reference that the destructor gives back
};

// The penetration checker: placed shell and solid parts checked with the thickness of their shells
// for clearance interferences (elements of two parts closer than the clearance), penetrations (a
// shell reaching into another part once given its thickness) and intersections (elements that
// cross), the findings grouped into zones.
//
// Inside the checker a part is known by its key, its one-based position in the list of parts to
// check; record types are 1 clearance interference, 2 penetration, 3 intersection, the higher one
// winning on an element. Shells are inflated into solid layers of their thickness by the inflation
// mesher and solids are cloned, in a transient model that lives for one `Compute`; the geometric work
// is the platform's polyhedral interference operators'. The check runs in phases: the parts as they
// are with the clearance (0), a filtering with a tolerance sized by the thickest shell (1), the
// inflation of what the filtering found (2) and the penetrations of the inflated parts (3).
//
// A checker is made with its defaults, set through the accessors and runs `Compute`; each `Compute`
// first frees the results of the one before. Zones are handed out in a new array (delete[]).
#pragma once

#include "VyrListPtrVyrMathTransformation.h"
#include "VyrRawCollPV.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrMapOfIntToInt;
class VyrPolyBodyBVHTreeSet;
class VyrPolyInterfDepenetrationOper;
class VyrPolyInterferenceOper;
class VyrPolyMeshImpl;
class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;
class VyrQelListOfPath;
class VyrQelMapPtrToPtr;
class VyrQelMapUIntToPtr;
class VyrQelPenetrationCheckData;
class VyrQelPenetrationZone;
class VyrQelSharedNodesManager;
struct VyrQelPenetrationData;
struct VyrQelPenetrationPartResult;

class VyrQelPenetrationChecker
{
public:
  // The full check of the parts (each with its placement, null for none), or of the selected
  // elements only. Zones come back in a new array (delete[]). The 2D-part map receives the element
  // states; the 3D-part map copies of the flagged solid elements. S_OK once the lists are sound,
  // whatever the phases found.
  static HRESULT Compute(const VyrQelListOfMeshPart& parts, const VyrListPtrVyrMathTransformation& placements,
                         double clearance, double thickness, double thicknessRatio, int autoIntersection,
                         int& nbInterferences, int& nbPenetrations, int& nbIntersections, int& nbZones,
                         VyrQelPenetrationZone*& zones, VyrQelMapUIntToPtr* parts2D, VyrQelMapUIntToPtr* parts3D,
                         int verbose, const VyrQelListOfFEEntities* selection);
  // The depenetration road: the zones of the selected elements, with one item per node to move and
  // its vector.
  static HRESULT Compute(const VyrQelListOfMeshPart& parts, const VyrListPtrVyrMathTransformation& placements,
                         const VyrQelListOfFEEntities& selection, double clearance, double thickness,
                         double thicknessRatio, int& nbZones, VyrQelPenetrationZone*& zones);

  VyrQelPenetrationChecker();
  virtual ~VyrQelPenetrationChecker();
  VyrQelPenetrationChecker(const VyrQelPenetrationChecker&) = delete;
  VyrQelPenetrationChecker& operator=(const VyrQelPenetrationChecker&) = delete;

  void SetClearance(double clearance) { _clearance = clearance; }
  double GetClearance() const { return _clearance; }
  // The thickness of shell elements without one of their own, and the inflation thickness.
  void SetThicknessValue(double thickness) { _thicknessValue = thickness; }
  double GetThicknessValue() const { return _thicknessValue; }
  void SetThicknessRatio(double ratio) { _thicknessRatio = ratio; }
  double GetThicknessRatio() const { return _thicknessRatio; }
  // Above 0 phase headings and run statistics, above 1 also a line per part and per interference.
  void SetVerboseMode(int verbose) { _verbose = verbose; }
  int GetVerboseMode() const { return _verbose; }
  void SetMaxNbThreads(int count) { _maxThreads = count; }
  void SetAutoIntersection(int on) { _autoIntersection = on; }
  int GetAutoIntersection() const { return _autoIntersection; }

  // The full check: the numbers of element records of type 1, 2 and 3, the zones; element states on
  // the parts of `parts2D`, copies of the flagged solids in the parts of `parts3D` (both by key, may be
  // null). E_INVALIDARG for null, empty or unequal lists; else S_OK whatever the phases did.
  HRESULT Compute(const VyrQelListOfMeshPart* parts, const VyrListPtrVyrMathTransformation* placements,
                  int& nbInterferences, int& nbPenetrations, int& nbIntersections, int& nbZones,
                  VyrQelPenetrationZone*& zones, VyrQelMapUIntToPtr* parts2D, VyrQelMapUIntToPtr* parts3D,
                  const VyrQelListOfFEEntities* selection);
  // The depenetration road of two parts: per zone the nodes to move with their vectors. S_FALSE
  // without a positive thickness.
  HRESULT Compute(const VyrQelListOfMeshPart* parts, const VyrListPtrVyrMathTransformation* placements,
                  const VyrQelListOfFEEntities* selection, int& nbZones, VyrQelPenetrationZone*& zones);

  // Thickness statistics that size the filtering tolerance: the largest shell thickness and offset
  // ratio, per part its reach plus the clearance, and, among many parts of very uneven thickness, the
  // split into thick (class 1) and thin (class 2) parts with its two values.
  static HRESULT ComputeMaxThicknessClearance(const VyrQelListOfMeshPart* parts, double thickness,
                                              double clearance, double& maxThickness, double& maxOffsetRatio,
                                              VyrRawColldouble& reaches, VyrRawColldouble& splitValues,
                                              VyrRawCollint& classes);
  // The shown, active parts of the managers' meshes with the managers' placements, in new lists for
  // the caller; and counts of managers with a mesh, repeated managers, parts, chained entries,
  // elements and nodes.
  static HRESULT GetInput(int nbManagers, VyrIQelMeshManager* const* managers, const VyrQelListOfPath* placements,
                          VyrQelListOfMeshPart*& parts, VyrListPtrVyrMathTransformation*& transformations,
                          int& nbMeshes, int& nbRepeated, int& nbParts, int& nbChained, int& nbElements,
                          int& nbNodes);

  // The thick shells and cloned solids of one zone as polyhedral bodies (the caller releases them).
  HRESULT GetThickShell(const VyrQelListOfMeshPart* parts, const VyrListPtrVyrMathTransformation* placements,
                        const VyrQelPenetrationZone* zone, VyrRawCollPV* bodies);
  static HRESULT GetThickShell(const VyrQelListOfMeshPart* parts, const VyrListPtrVyrMathTransformation* placements,
                               const VyrQelPenetrationZone* zone, double thickness, double thicknessRatio,
                               VyrRawCollPV* bodies);

  // The zones of the last check's per-part results, in a new array (delete[]).
  HRESULT GetZonesAsResult(int& nbZones, VyrQelPenetrationZone*& zones);

private:
  // -- Interference runs ---------------------------------------------------------------------------
  HRESULT ComputeInternal(const VyrQelMapUIntToPtr* keys, const VyrListPtrVyrMathTransformation* placements,
                          VyrPolyInterferenceOper* oper, int thicknessMode, const VyrRawCollint& inflated,
                          double clearance, double sag, VyrQelPenetrationCheckData* data,
                          const VyrRawColldouble* reaches, VyrPolyMeshImpl* exported, VyrPolyMeshImpl* interferences,
                          VyrPolyInterferenceOper* second, const VyrRawCollint* classes,
                          const VyrQelListOfFEEntities* selection);
  HRESULT ComputeInternal(const VyrQelMapUIntToPtr* keys, const VyrListPtrVyrMathTransformation* placements,
                          VyrPolyInterfDepenetrationOper* oper, VyrQelPenetrationCheckData* data,
                          const VyrQelPenetrationCheckData* input);
  HRESULT SetData(const VyrQelMapUIntToPtr* keys, const VyrListPtrVyrMathTransformation* placements,
                  int thicknessMode, const VyrRawCollint& inflated, double sag, VyrPolyBodyBVHTreeSet* set,
                  VyrQelPenetrationCheckData* data, VyrPolyMeshImpl* exported, const VyrQelListOfFEEntities* selection,
                  VyrQelSharedNodesManager* shared);
  HRESULT SetData(const VyrQelMapUIntToPtr* keys, VyrRawCollPV& bodies, VyrQelPenetrationCheckData* data);
  HRESULT GetResult(VyrPolyInterferenceOper* oper, const VyrQelMapUIntToPtr* keys,
                    const VyrListPtrVyrMathTransformation* placements, int thicknessMode,
                    const VyrRawCollint& inflated, int& nbInterferences, int& nbClashes, int& nbClearances,
                    VyrQelPenetrationCheckData* data, const VyrRawColldouble* reaches, VyrPolyMeshImpl* interferences);
  HRESULT ComputeFreeFaces(const VyrQelMapUIntToPtr* keys);
  HRESULT ComputeLinkNodes(const VyrQelMapUIntToPtr* keys, VyrQelSharedNodesManager* shared);

  // -- Shell thickness -----------------------------------------------------------------------------
  HRESULT InflateMesh(const VyrQelMapUIntToPtr* keys, VyrIQelMeshManager* manager, VyrQelMapUIntToPtr* made,
                      VyrRawCollint& inflated, VyrQelPenetrationCheckData* data, int mappingMode);
  HRESULT InflatePart(int key, VyrIQelMeshPart* part, VyrIQelMeshManager* manager, VyrQelMapUIntToPtr* made,
                      VyrRawCollint& inflated, VyrQelPenetrationCheckData* data, int mappingMode, int& nbInflated);
  HRESULT ExtractMesh(int position, const VyrQelMapUIntToPtr* keys, VyrIQelMeshManager* manager,
                      VyrQelMapUIntToPtr* made, VyrQelPenetrationCheckData* data, int mappingMode);
  static HRESULT BuildMapping(const VyrQelListOfFEEntities& list, VyrMapOfIntToInt& mapping);
  static HRESULT BuildMapping(const VyrQelMapPtrToPtr& pairs, VyrMapOfIntToInt& mapping);
  static HRESULT BuildNodeMapping(const VyrQelListOfFEEntities& list, VyrMapOfIntToInt& mapping);
  static HRESULT BuildNodeMapping(const VyrQelMapPtrToPtr& pairs, VyrMapOfIntToInt& mapping);
  double InflationRatio() const;

  // -- Results -------------------------------------------------------------------------------------
  HRESULT StoreResult(const VyrQelMapUIntToPtr* keys, const VyrQelPenetrationCheckData* data);
  HRESULT Store2dResult(const VyrQelMapUIntToPtr* keys, const VyrQelPenetrationCheckData* data);
  HRESULT Store3dResult(const VyrQelMapUIntToPtr* outputs, const VyrQelMapUIntToPtr* made,
                        const VyrQelPenetrationCheckData* data);
  void CleanResult(int all);
  VyrQelPenetrationData* NewRecord();

  std::vector<std::unique_ptr<VyrQelPenetrationData>> _results;  // the penetration records of the runs
  std::unique_ptr<VyrQelPenetrationPartResult[]> _partResults;
  double _clearance = 0.0;
  double _thicknessValue = 0.0;
  double _thicknessRatio = 0.0;
  int _verbose = 0;
  int _maxThreads = 4;
  int _nbPartResults = 0;
  int _autoIntersection = 0;
};

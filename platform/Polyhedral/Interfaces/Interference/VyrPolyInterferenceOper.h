// The interference operator: finds how the bodies of its operands meet. With two operands every body
// of the first is compared with every body of the second; with the first alone, its bodies with each
// other (each couple once, in the order the bodies entered). Bodies are compared as solids when they
// are closed (see VyrPolyNativeAttributes) and as faces otherwise.
//
// The triangle tests are exact where a sign decides (which side of a plane a point lies on), so that
// touching is told from crossing whatever the rounding.
//
// Settings (0 off, other values on, unless said):
// - memory consumption hint (kept and read back: the trees take what they need), granularity level
//   (1: one interference per couple of bodies, the only level), maximal number of threads (the
//   couples are shared among them; the result does not depend on it);
// - full result mode: the interferences carry their triangle maps;
// - stop at the first interference, stop at the first clash: the run ends after it (in couple order);
// - inclusion detection: a body, or a piece of its faces, inside a closed body clashes with it;
//   watertightness check: a body whose skin type says closed is closed only when its edges pair up; surfacic inclusion
//   warning: an open body wholly inside a closed one gives a warning instead of a clash; inclusion
//   inside open objects: bodies that are not closed hold what their faces enclose too (read by
//   parity, as if they were closed);
// - intersection curves, intersection volumes: not computed by this operator (the request is kept
//   and reads back, nothing more);
// - penetration vectors: each clash carries its penetration data; their granularity (1: one vector
//   per interference, the only one);
// - self-intersections: a body whose own triangles cross (away from the vertices they share) clashes
//   with itself.
//
// The operator borrows its operands and its couple filters; they must live until the run ends.
#pragma once

#include "VyrResult.h"
#include "VyrTolerance.h"

#include <vector>

class VyrPolyBodyBVHTreeSet;
class VyrPolyInterfCaptureFilter;
class VyrPolyInterferenceList;

class VyrPolyInterferenceOper
{
public:
  virtual ~VyrPolyInterferenceOper();
  VyrPolyInterferenceOper(const VyrPolyInterferenceOper&) = delete;
  VyrPolyInterferenceOper& operator=(const VyrPolyInterferenceOper&) = delete;

  // The operands; a null second operand compares the bodies of the first with each other.
  void SetFirstOperand(VyrPolyBodyBVHTreeSet* set) { _first = set; }
  void SetSecondOperand(VyrPolyBodyBVHTreeSet* set) { _second = set; }
  VyrPolyBodyBVHTreeSet* GetFirstOperand() const { return _first; }
  VyrPolyBodyBVHTreeSet* GetSecondOperand() const { return _second; }

  void SetMemoryConsumptionHint(int hint) { _memoryHint = hint; }
  // E_INVALIDARG for a level other than 1.
  HRESULT SetGranularityLevel(int level);
  void StopAtFirstInterference(int on) { _stopAtFirst = on != 0; }
  // At least 1; a lower number counts as 1.
  void SetMaximalNumberOfThreads(int count) { _threads = count > 1 ? count : 1; }
  void SetFullResultMode(int on) { _fullResult = on != 0; }
  void DetectInclusion(int on) { _inclusion = on != 0; }
  void CheckWaterTightness(int on) { _waterTightness = on != 0; }
  void AddWarningForSurfacicInclusion(int on) { _surfacicWarning = on != 0; }
  void CheckInclusionInsideOpenObjects(int on) { _insideOpen = on != 0; }
  void ComputeIntersectionCurves(int on) { _curves = on != 0; }
  void ComputeIntersectionVolumes(int on) { _volumes = on != 0; }
  void ComputePenetrationVectors(int on) { _vectors = on != 0; }
  void StopAtFirstClash(int on) { _stopAtFirstClash = on != 0; }
  // E_INVALIDARG for a granularity other than 1.
  HRESULT SetPenetrationVectorGranularity(int granularity);
  void ComputeSelfIntersections(int on) { _selfIntersections = on != 0; }

  int GetMemoryConsumptionHint() const { return _memoryHint; }
  int GetGranularityLevel() const { return _granularity; }
  int GetMaximalNumberOfThreads() const { return _threads; }
  bool IsFullResultMode() const { return _fullResult; }
  bool DetectsInclusion() const { return _inclusion; }
  bool ComputesPenetrationVectors() const { return _vectors; }
  bool ComputesSelfIntersections() const { return _selfIntersections; }
  bool ComputesIntersectionCurves() const { return _curves; }
  bool ComputesIntersectionVolumes() const { return _volumes; }

  // Couple filters consulted by every run (each once; a filter added twice stays once). E_INVALIDARG
  // for no filter; removing one that is not there is S_FALSE.
  HRESULT AddInputCoupleFilter(VyrPolyInterfCaptureFilter* filter);
  HRESULT RemoveInputCoupleFilter(VyrPolyInterfCaptureFilter* filter);

  // Compares the operands; the list of a previous run is dropped. E_FAIL without first operand.
  HRESULT Run();
  // The list of the last run with one reference for the caller; S_FALSE and null before a run.
  HRESULT GetResult(VyrPolyInterferenceList*& list) const;

  // The distance below which two bodies apart are reported (0 for the clash operator).
  virtual double GetReportDistance() const { return 0.0; }

protected:
  explicit VyrPolyInterferenceOper(const VyrTolerance& tolerance);

  // The settings of the clearance operator, read by the run.
  bool _clearanceMeshes = false;
  bool _refinedClearance = false;
  bool _minDistance = false;

private:
  VyrTolerance _tolerance;
  VyrPolyBodyBVHTreeSet* _first = nullptr;
  VyrPolyBodyBVHTreeSet* _second = nullptr;
  std::vector<VyrPolyInterfCaptureFilter*> _filters;
  VyrPolyInterferenceList* _result = nullptr;
  int _memoryHint = 0;
  int _granularity = 1;
  int _threads = 1;
  bool _stopAtFirst = false;
  bool _fullResult = false;
  bool _inclusion = false;
  bool _waterTightness = false;
  bool _surfacicWarning = false;
  bool _insideOpen = false;
  bool _curves = false;
  bool _volumes = false;
  bool _vectors = false;
  bool _stopAtFirstClash = false;
  bool _selfIntersections = false;
};

// The settings of a studio: mesh, deviation and geometric sizes, criteria and their thresholds,
// element shape and order, and the services and modes the operators read.
#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelMementoFactory.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMementoServices.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The types of the size records on a mesher's errors manager, and their level.
constexpr int kMinSizeWarning = 2;
constexpr int kMaxSizeWarning = 3;
constexpr int kSizeWarningLevel = 2;

// Replaces a counted pointer. The new value gains its reference before the old one loses its own,
// because both may be the same object and releasing first could destroy it. A null value just
// empties the field.
template <class T>
void Assign(T*& field, T* value)
{
  if (value)
    value->AddRef();
  if (field)
    field->Release();
  field = value;
}

// Criteria are numbered from 1, and the first whose name matches exactly is returned. A null set
// gives null, which lets the callers below pass sets that were never assigned.
VyrIQelCriterion* FindCriterion(VyrIQelCriteriaSet* set, const char* name)
{
  if (!set)
    return nullptr;
  for (int i = 1; i <= set->GetNumberOfCriteria(); ++i)
    if (VyrIQelCriterion* criterion = set->GetCriterion(i))
      if (std::strcmp(criterion->GetName(), name) == 0)
        return criterion;
  return nullptr;
}

// The nearest single-precision value. It goes through a volatile: GCC 12 at -O2 merges two such
// roundings stored side by side into one vector move and drops the rounding, so that release and
// unoptimised builds would rate elements against other thresholds.
double SinglePrecision(double value)
{
  const volatile float single = static_cast<float>(value);
  return single;
}

// Sets both thresholds of every record of a criterion, rounded to single precision; false when the
// set holds no record of it.
bool SetThresholds(VyrIQelCriteriaSet* set, const char* name, double first, double second)
{
  VyrIQelCriterion* criterion = FindCriterion(set, name);
  if (!criterion)
    return false;
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  if (FAILED(set->GetRecords(criterion, count, records)) || count == 0)
    return false;
  // The records come back as const, so they are changed in a copy that is then written back whole.
  // Fields other than the two limits keep their values.
  std::vector<VyrQelCriterionRecord> copy(records, records + count);
  for (VyrQelCriterionRecord& record : copy)
  {
    record.FirstLimit = SinglePrecision(first);
    record.SecondLimit = SinglePrecision(second);
  }
  set->SetRecords(criterion, count, copy.data());
  return true;
}

// Also false for a null set or an unknown criterion, so it serves as the single test before a set
// is adjusted.
bool HasRecords(VyrIQelCriteriaSet* set, const char* name)
{
  VyrIQelCriterion* criterion = FindCriterion(set, name);
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  return criterion && SUCCEEDED(set->GetRecords(criterion, count, records)) && count > 0;
}
}  // namespace

// Sizes, criteria and geometry ------------------------------------------------------------------

HRESULT VyrQelStudioBase::SetMeshSizes(double size, double min, double max)
{
  // The working sizes are corrected to stay on either side of the mesh size, while the requested
  // ones keep what was passed. With size 10, min 12 and max 10, the working limits become 5 and 15
  // and the requested ones stay 12 and 10. No criterion threshold is touched here; SetMinMeshSize
  // and SetMaxMeshSize do that.
  _MeshSize = size;
  _MinMeshSize = min >= size ? 0.5 * size : min;
  _MaxMeshSize = max <= size ? 1.5 * size : max;
  _RequestedMeshSize = size;
  _RequestedMinMeshSize = min;
  _RequestedMaxMeshSize = max;
  // Zero means that no geometric minimum is set, so GetMinGeomSize falls back on the minimum mesh
  // size until SetMinGeomSize is called.
  _MinGeomSize = 0.0;
  return S_OK;
}

void VyrQelStudioBase::GetMeshSizes(double& size, double& min, double& max)
{
  size = _MeshSize;
  min = _MinMeshSize;
  max = _MaxMeshSize;
}

void VyrQelStudioBase::SetDeviationSizes(double size, double min, double max)
{
  _DeviationSizes[0] = size;
  _DeviationSizes[1] = min;
  _DeviationSizes[2] = max;
}

void VyrQelStudioBase::GetDeviationSizes(double& size, double& min, double& max)
{
  size = _DeviationSizes[0];
  min = _DeviationSizes[1];
  max = _DeviationSizes[2];
}

double VyrQelStudioBase::GetMeshSize() { return _MeshSize; }

// Callers that pass zero for internal see the size that was asked for, if it is positive, even
// after CheckMeshSizes has lowered the working one. A nonzero value gives the working size.
double VyrQelStudioBase::GetMinMeshSize(unsigned char internal)
{
  return !internal && _RequestedMinMeshSize > 0.0 ? _RequestedMinMeshSize : _MinMeshSize;
}

// Follows the same choice as the minimum: the requested size for outside callers, the working size
// for internal ones.
double VyrQelStudioBase::GetMaxMeshSize(unsigned char internal)
{
  return !internal && _RequestedMaxMeshSize > 0.0 ? _RequestedMaxMeshSize : _MaxMeshSize;
}

HRESULT VyrQelStudioBase::SetMeshSize(double size)
{
  _MeshSize = size;
  // A positive size leaves the requested mesh size as it was; only zero or a negative size is
  // copied into it.
  if (size <= 0.0)
    _RequestedMeshSize = size;
  // A size of 10 puts the MaxLength limits at 20 and 18. The user's set follows only when the main
  // set holds the criterion and the user's set already has records of it. SetMaxMeshSizeInternal
  // writes the same records from the maximum size, so the later of the two calls decides the
  // limits.
  if (_CriteriaSet && SetThresholds(_CriteriaSet, "MaxLength", 2.0 * size, 1.8 * size) &&
      HasRecords(_CriteriaSetForUser, "MaxLength"))
    SetThresholds(_CriteriaSetForUser, "MaxLength", 2.0 * size, 1.8 * size);
  return S_OK;
}

// Changes the working maximum and leaves the requested one alone, so that ResetMeshSizes can
// return to it. A maximum of 15 gives MaxLength limits of 15 and 13.5.
void VyrQelStudioBase::SetMaxMeshSizeInternal(double max)
{
  _MaxMeshSize = max;
  if (_CriteriaSet && SetThresholds(_CriteriaSet, "MaxLength", max, 0.9 * max) &&
      HasRecords(_CriteriaSetForUser, "MaxLength"))
    SetThresholds(_CriteriaSetForUser, "MaxLength", max, 0.9 * max);
}

HRESULT VyrQelStudioBase::SetMaxMeshSize(double max)
{
  _RequestedMaxMeshSize = max;
  SetMaxMeshSizeInternal(max);
  return S_OK;
}

void VyrQelStudioBase::SetMinMeshSizeInternal(double min)
{
  _MinMeshSize = min;
  // The switch is built once, on the first call, and is shared by all studios of the process.
  static const VyrSwitch noSimplification("VyrQelNoSimplification");
  if (!noSimplification.IsOn() && _CriteriaSet)
  {
    // The main set alone decides which criterion carries the minimum size, and MinHeight wins when
    // both have records. If it has neither, no set is changed.
    const char* name = HasRecords(_CriteriaSet, "MinHeight")   ? "MinHeight"
                       : HasRecords(_CriteriaSet, "MinLength") ? "MinLength"
                                                               : nullptr;
    if (name)
    {
      // The second limit lies 2 percent above the first: a minimum of 5 gives 5 and 5.1.
      SetThresholds(_CriteriaSet, name, min, 1.02 * min);
      // A set that is null or has no records of the criterion is passed over, so nothing is added
      // to a set that did not rate it.
      for (VyrIQelCriteriaSet* set : {_CriteriaSetForShape, _CriteriaSetForCondense, _CriteriaSetForUser})
        if (HasRecords(set, name))
          SetThresholds(set, name, min, 1.02 * min);
    }
  }
  // Keeps the geometric minimum at its requested distance from the mesh minimum. With a requested
  // geometric size of 2 and a requested minimum of 5, lowering the working minimum to 4 gives 4 +
  // 2 - 5 = 1. A geometric size that is not set stays unset.
  if (_MinGeomSize > 0.0)
    _MinGeomSize = min + _RequestedMinGeomSize - _RequestedMinMeshSize;
}

HRESULT VyrQelStudioBase::SetMinMeshSize(double min)
{
  // The request must be stored before the internal call, whose geometric adjustment reads it. The
  // two minimum terms then cancel, and the geometric size returns to its requested value.
  _RequestedMinMeshSize = min;
  SetMinMeshSizeInternal(min);
  return S_OK;
}

// Takes back the widening done by CheckMeshSizes. The internal setters also restore the criterion
// thresholds, which plain assignments would leave behind, and a size that has not moved costs no
// rewrite.
void VyrQelStudioBase::ResetMeshSizes()
{
  if (_RequestedMinMeshSize != _MinMeshSize)
    SetMinMeshSizeInternal(_RequestedMinMeshSize);
  if (_RequestedMaxMeshSize != _MaxMeshSize)
    SetMaxMeshSizeInternal(_RequestedMaxMeshSize);
}

HRESULT VyrQelStudioBase::ReSize(double factor)
{
  // Both limits are saved first because SetMeshSizes overwrites the members. The two setters that
  // follow are still needed, since they carry the scaled limits into the criteria. The requested
  // sizes end up as the scaled working sizes, not as scaled requests.
  const double min = _MinMeshSize;
  const double max = _MaxMeshSize;
  SetMeshSizes(_MeshSize * factor, _MinMeshSize * factor, _MaxMeshSize * factor);
  SetMinMeshSize(min * factor);
  SetMaxMeshSize(max * factor);
  SetDeviationSizes(_DeviationSizes[0] * factor, _DeviationSizes[1] * factor, _DeviationSizes[2] * factor);
  return S_OK;
}

namespace
{
// The record of a size that the studio's own sizes do not cover, on the errors manager of the mesher
// that the studio stands for (none for a studio of no mesher).
void RecordSizeWarning(VyrQelStudioBase& studio, VyrIQelStPartition* partition, int type)
{
  if (!partition)
    return;
  const VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(static_cast<VyrBaseUnknown*>(&studio));
  if (!errors)
    return;
  double centre[3] = {0.0, 0.0, 0.0};
  // A failed estimate may have written part of the centre, so it is set back to the origin. The
  // warning is still recorded, placed there.
  if (FAILED(partition->EstimateCenter(centre)))
    centre[0] = centre[1] = centre[2] = 0.0;
  errors->AddError(static_cast<int>(partition->GetTag()), type, kSizeWarningLevel, centre);
}
}  // namespace

HRESULT VyrQelStudioBase::CheckMeshSizes(double size, double min, double max, VyrIQelStPartition* partition)
{
  // A size that is zero or negative makes the whole check pass without a warning.
  if (size <= 0.0 || min <= 0.0 || max <= 0.0)
    return S_OK;
  // The margin is 5 percent. With a requested minimum of 5, a partition asking for 5.2 is
  // reported, as 5.25 exceeds 5.2.
  if (1.05 * _RequestedMinMeshSize > min && _RequestedMinMeshSize > 0.0)
  {
    RecordSizeWarning(*this, partition, kMinSizeWarning);
    // Tested against the working size, so a size already covered is reported but changes nothing.
    // From a working minimum of 5, a request for 5.2 lowers it to 4.94; asked again, 1.05 * 4.94 =
    // 5.187 is below 5.2 and it stays.
    if (1.05 * _MinMeshSize > min)
      SetMinMeshSizeInternal(0.95 * min);
  }
  // The mirror of the minimum: with a requested and working maximum of 15, a partition asking for
  // 14.5 exceeds 14.25, is reported, and raises the working maximum to 15.225. The requested size
  // is untouched, so later partitions are still reported against it.
  if (max > 0.95 * _RequestedMaxMeshSize && _RequestedMaxMeshSize > 0.0)
  {
    RecordSizeWarning(*this, partition, kMaxSizeWarning);
    if (max > 0.95 * _MaxMeshSize)
      SetMaxMeshSizeInternal(1.05 * max);
  }
  return S_OK;
}

// The requested value stays fixed as the reference, while the working one moves with the minimum
// mesh size in SetMinMeshSizeInternal.
void VyrQelStudioBase::SetMinGeomSize(double size)
{
  _MinGeomSize = size;
  _RequestedMinGeomSize = size;
}

double VyrQelStudioBase::GetMinGeomSize() { return _MinGeomSize > 0.0 ? _MinGeomSize : _MinMeshSize; }

// Like the other criteria set setters below, this holds a reference on the new set and drops the
// one on the old; null detaches it. The thresholds of the new set are not aligned with the current
// sizes until a size setter runs.
HRESULT VyrQelStudioBase::SetCriteriaSet(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSet, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForShape(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForShape, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForCondense(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForCondense, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForGeometry(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForGeometry, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForUser(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForUser, set);
  return S_OK;
}
// The getters return the held pointer without adding a reference, so a caller that keeps it beyond
// the next setter must add its own.
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSet() { return _CriteriaSet; }
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForShape() { return _CriteriaSetForShape; }
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForCondense() { return _CriteriaSetForCondense; }
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForGeometry() { return _CriteriaSetForGeometry; }
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForUser() { return _CriteriaSetForUser; }

// Zero stands for not yet known: the value is read from the support on first need and then kept.
// The support gives a squared sag, hence the root. Without a support the answer is 0, and the next
// call tries again.
double VyrQelStudioBase::GetGeometricTolerance()
{
  if (_GeometricTolerance == 0.0 && _GeomSupport)
    _GeometricTolerance = std::sqrt(_GeomSupport->GetSag2());
  return _GeometricTolerance;
}

double VyrQelStudioBase::GetGeometricResolution()
{
  if (_GeometricResolution == 0.0 && _GeomSupport)
    _GeometricResolution = _GeomSupport->GetGeometricResolution();
  return _GeometricResolution;
}

double VyrQelStudioBase::GetGeometricScale()
{
  // The support reports a scale category, which is converted to a length scale once and then
  // cached like the tolerance.
  if (_GeometricScale == 0.0 && _GeomSupport)
    _GeometricScale = VyrTolerance::ConvertScaleCategoryToScale(_GeomSupport->GetScale());
  return _GeometricScale;
}

// Index 0 is refused, so the usable entries run from 1 to _NbConnectivities - 1: with a count of
// 8, 1 to 7.
VyrIQelConnectivity* VyrQelStudioBase::GetConnectivity(unsigned int index)
{
  if (index == 0 || index >= _NbConnectivities || !_Connectivities)
    return nullptr;
  return _Connectivities[index];
}

// A point bound to the support is made only when there is a support and the studio is not of
// dimension 3; otherwise it is a free point in space. The caller receives a newly created object.
VyrQelPointOnSupport* VyrQelStudioBase::CreatePoint()
{
  if (_GeomSupport && _Dimension != 3)
  {
    const double origin[3] = {0.0, 0.0, 0.0};
    return new VyrQel2DPointOnSupport(_GeomSupport, origin);
  }
  return new VyrQel3DPointOnSupport();
}

HRESULT VyrQelStudioBase::SetElementOrder(int order)
{
  if (order == _ElementOrder)
    return S_OK;
  _ElementOrder = order;
  // Order 2 and above needs a stack only when mid-side nodes go on the geometry.
  // SetMidSideNodeOnGeometry must therefore come before the order is set: repeating the same order
  // afterwards returns early and creates no stack.
  if (order >= 2 && !_Stack && _MidSideNodeOnGeometry > 0)
  {
    // A local pointer is used because CreateStack sets its argument to null at once. The member is
    // assigned only after success, although the new order is already in place by then.
    VyrQelStStack* stack = nullptr;
    VYR_TRY(CreateStack(stack));
    _Stack = stack;
  }
  return S_OK;
}

int VyrQelStudioBase::GetElementOrder() { return _ElementOrder; }

// Services and modes ----------------------------------------------------------------------------

HRESULT VyrQelStudioBase::SetVisu(VyrQelStVisu* visu)
{
  // The service setters in this group count references through Assign as the criteria sets do, and
  // their getters add none.
  Assign(_Visu, visu);
  return S_OK;
}
VyrQelStVisu* VyrQelStudioBase::GetVisu() { return _Visu; }
HRESULT VyrQelStudioBase::SetSizeMap(VyrIQelSizeMap* sizeMap)
{
  Assign(_SizeMap, sizeMap);
  return S_OK;
}
VyrIQelSizeMap* VyrQelStudioBase::GetSizeMap() { return _SizeMap; }
HRESULT VyrQelStudioBase::SetDebugger(VyrQelDebugger* debugger)
{
  Assign(_Debugger, debugger);
  return S_OK;
}
VyrQelDebugger* VyrQelStudioBase::GetDebugger() { return _Debugger; }
HRESULT VyrQelStudioBase::SetOptimizeConstraints(VyrIQelOptimizeConstraints* constraints)
{
  Assign(_OptimizeConstraints, constraints);
  return S_OK;
}
VyrIQelOptimizeConstraints* VyrQelStudioBase::GetOptimizeConstraints() { return _OptimizeConstraints; }
HRESULT VyrQelStudioBase::SetFeatureRecognitionServices(VyrIQelFeatureRecognitionServices* services)
{
  Assign(_FeatureRecognitionServices, services);
  return S_OK;
}
VyrIQelFeatureRecognitionServices* VyrQelStudioBase::GetFeatureRecognitionServices()
{
  return _FeatureRecognitionServices;
}
HRESULT VyrQelStudioBase::SetParametricData(VyrIQelParametricData* data)
{
  Assign(_ParametricData, data);
  return S_OK;
}
VyrIQelParametricData* VyrQelStudioBase::GetParametricData() { return _ParametricData; }

unsigned int VyrQelStudioBase::GetTag() { return _Tag; }
int VyrQelStudioBase::GetDimension() { return _Dimension; }
// CreatePoint reads this on each call, so points made earlier keep the kind they were made with.
void VyrQelStudioBase::SetDimension(int dimension) { _Dimension = dimension; }
int VyrQelStudioBase::IsInitialized() { return _Initialized; }
int VyrQelStudioBase::IsOutOfMemory() { return _OutOfMemory; }
int VyrQelStudioBase::IsExitRequested() { return _ExitRequested; }
void VyrQelStudioBase::ExitRequested(int flag) { _ExitRequested = flag; }
void VyrQelStudioBase::SetMinimizeSimplex(int on) { _MinimizeSimplex = on; }
int VyrQelStudioBase::GetMinimizeSimplex() { return _MinimizeSimplex; }
void VyrQelStudioBase::SetSmooth1DMode(int mode) { _Smooth1DMode = mode; }
int VyrQelStudioBase::GetSmooth1DMode() { return _Smooth1DMode; }
void VyrQelStudioBase::SetDebugMode(int mode) { _DebugMode = mode; }
int VyrQelStudioBase::GetDebugMode() { return _DebugMode; }
void VyrQelStudioBase::SetVerboseMode(int mode) { _VerboseMode = mode; }
int VyrQelStudioBase::GetVerboseMode() { return _VerboseMode; }
int VyrQelStudioBase::IsSimplexOnly() { return _SimplexOnly; }
// The value is narrowed to 16 bits, so pass 0 or 1: 65536 would be stored as 0.
void VyrQelStudioBase::SetSimplexOnly(int on) { _SimplexOnly = static_cast<std::int16_t>(on); }
int VyrQelStudioBase::IsNoSimplex() { return _NoSimplex; }
void VyrQelStudioBase::SetNoSimplex(int on) { _NoSimplex = static_cast<std::int16_t>(on); }
int VyrQelStudioBase::MixElementOrder() { return _MixElementOrder; }
void VyrQelStudioBase::SetMixElementOrder(unsigned char on) { _MixElementOrder = on; }
int VyrQelStudioBase::GetEditingMode() { return _EditingMode; }
void VyrQelStudioBase::SetEditingMode(int mode) { _EditingMode = mode; }
void VyrQelStudioBase::SetLimitRatioForSizeMap(double ratio) { _LimitRatioForSizeMap = ratio; }
double VyrQelStudioBase::GetLimitRatioForSizeMap() { return _LimitRatioForSizeMap; }
void VyrQelStudioBase::SetMidSideNodeOnGeometry(int on) { _MidSideNodeOnGeometry = on; }
int VyrQelStudioBase::GetMidSideNodeOnGeometry() { return _MidSideNodeOnGeometry; }
void VyrQelStudioBase::SetParityMode(int mode) { _ParityMode = mode; }
int VyrQelStudioBase::GetParityMode() { return _ParityMode; }
void VyrQelStudioBase::SetOptimizeRegularity(int level) { _OptimizeRegularity = level; }
int VyrQelStudioBase::GetOptimizeRegularity() { return _OptimizeRegularity; }
void VyrQelStudioBase::SetAllowDegenerateElement(unsigned char on) { _AllowDegenerate = on; }
int VyrQelStudioBase::AllowDegenerateElement() { return _AllowDegenerate; }
void VyrQelStudioBase::SetExportUndo(int on) { _ExportUndo = static_cast<std::uint16_t>(on); }

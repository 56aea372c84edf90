/*
 * Holds the sizes, angles and options that drive a topology computation and derives arc lengths
 * and radii from them. LoadParametersFromAccess fills the fields from the topology's parameters
 * and its mesh part; LoadParameters calls it, settles the missing sizes and then runs
 * ComputeRadius before ComputeDiscretizationStep. ComputeMeshSize relies on the limits that
 * ComputeRadius leaves behind. The object holds a counted reference on the topology, and it
 * reaches the rule set that carries the logo rule through that topology.
 */
#include "VyrQelTopGlobalSpecifications.h"

#include "VyrBody.h"
#include "VyrGeoFactory.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMathConstants.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace
{
constexpr double kDegreesPerRadian = 180.0 / VyrPI;
constexpr const char* kLogoRuleType = "VyrQelTopRuleSuppressLogo";
constexpr int kLogoShape = 8;
// The meshers whose topology keeps the first domain grouping.
constexpr const char* kFirstGroupingMeshers[] = {
    "VyrQelSurfTriaMesher",     "VyrQel3DRulesMesher",  "VyrQelSweepRulesMesher",
    "VyrQelSweep3DRulesMesher", "VyrQelTetRulesMesher", "VyrQelPartitionHexMesher",
};

// The two channels that receive the table: reference records and plain print.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Write(const VyrTrace* channel, const char* format, va_list arguments)
{
  // Checked before formatting, so an absent or inactive channel costs almost nothing.
  if (!channel || !channel->IsActive())
    return;
  // A line longer than 511 characters is cut, not overrun.
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  channel->TraPut(line);
}

void Print(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  Write(VyrQelTraceServices::_Print, format, arguments);
  va_end(arguments);
}

// The length of the arc of a circle through the chord's ends at the given sag; half a circle when
// the sag is large against the chord. A chord without sag is straight.
double ArcOfChord(double chord, double sag, bool halfCircle)
{
  // A sag of half the chord is already a half circle, so callers pass true from there on: a chord
  // of 10 then gives 15.71.
  if (halfCircle)
    return chord * VyrPI / 2.0;
  // Returning here also keeps a zero sag out of the divisions below.
  if (sag <= 0.0)
    return chord;
  // Radius of the circle with this chord and sag: chord 10 and sag 1 give 100 / 8 + 0.5 = 13, and
  // the arc is then about 10.26.
  const double radius = chord * chord / (8.0 * sag) + sag / 2.0;
  return 2.0 * radius * std::acos(std::clamp(1.0 - sag / radius, -1.0, 1.0));
}

// Reads one value; the field keeps its value when the access does not deliver one.
template <class T>
void Read(VyrIQelParameterAccess* access, const char* name, T& field)
{
  // The value goes through a local, so whatever a failing call writes cannot reach the field and
  // the default survives.
  T value{};
  if (SUCCEEDED(access->GetParameter(name, value)))
    field = value;
}

// Chosen over the template for bool fields, since the access delivers flags as unsigned char; any
// nonzero value is true.
void Read(VyrIQelParameterAccess* access, const char* name, bool& field)
{
  unsigned char value = 0;
  if (SUCCEEDED(access->GetParameter(name, value)))
    field = value != 0;
}

}  // namespace

VyrQelTopGlobalSpecifications::VyrQelTopGlobalSpecifications(VyrIQelTopology* topology)
    : _MaxAngleDeviation(VyrPI / 6.0),
      _Topology(topology)
{
  if (_Topology)
    _Topology->AddRef();
}

// The body delegates to the assignment, which releases the topology held so far, so it relies on
// _Topology starting out null.
VyrQelTopGlobalSpecifications::VyrQelTopGlobalSpecifications(const VyrQelTopGlobalSpecifications& other)
    : _MaxAngleDeviation(other._MaxAngleDeviation)
{
  *this = other;
}

VyrQelTopGlobalSpecifications&
VyrQelTopGlobalSpecifications::operator=(const VyrQelTopGlobalSpecifications& other)
{
  if (this == &other)
    return *this;
  // Taken before the old topology is released: when both objects share one topology, the other
  // order could drop its last reference.
  if (other._Topology)
    other._Topology->AddRef();
  if (_Topology)
    _Topology->Release();
  _ScaleFactor = other._ScaleFactor;
  _GeomTolerance = other._GeomTolerance;
  _TopologySize = other._TopologySize;
  _SimplificationSize = other._SimplificationSize;
  _MaxNodeDeviationFromConstraint = other._MaxNodeDeviationFromConstraint;
  _MaxNodeDeviationFromSurface = other._MaxNodeDeviationFromSurface;
  _MaxNodeDeviationFromBoundary = other._MaxNodeDeviationFromBoundary;
  _GroupingSize = other._GroupingSize;
  _MaxFaceCurvatureAngle = other._MaxFaceCurvatureAngle;
  _MaxEdgeTangencyAngle = other._MaxEdgeTangencyAngle;
  _MaxVertexTangencyAngle = other._MaxVertexTangencyAngle;
  _CurvatureRatio = other._CurvatureRatio;
  _Offset = other._Offset;
  _MaxAngleDeviation = other._MaxAngleDeviation;
  _AutomaticCaptureTol = other._AutomaticCaptureTol;
  _MaxLength = other._MaxLength;
  _MinLength = other._MinLength;
  _Sag = other._Sag;
  _MaxRadius = other._MaxRadius;
  _DiscretizationStep = other._DiscretizationStep;
  _SuppressHolesMinDiameter = other._SuppressHolesMinDiameter;
  _SuppressHolesMaxDiameter = other._SuppressHolesMaxDiameter;
  _LogosMaxHeight = other._LogosMaxHeight;
  _LogosMaxSize = other._LogosMaxSize;
  _MeshSize = other._MeshSize;
  _MinMeshSize = other._MinMeshSize;
  _MaxMeshSize = other._MaxMeshSize;
  _MapTopGeom1To1 = other._MapTopGeom1To1;
  _Topology = other._Topology;
  _AutomaticCaptureMode = other._AutomaticCaptureMode;
  _MeshShape = other._MeshShape;
  _SimplificationRequested = other._SimplificationRequested;
  _ComputeBandes = other._ComputeBandes;
  _SewAllButtonHoles = other._SewAllButtonHoles;
  _SuppressHoles = other._SuppressHoles;
  _LogosSuppression = other._LogosSuppression;
  return *this;
}

VyrQelTopGlobalSpecifications::~VyrQelTopGlobalSpecifications()
{
  // Must come before the release below, because the rule set is reached through the topology.
  RemoveLogoRule();
  if (_Topology)
    _Topology->Release();
  _Topology = nullptr;
}

HRESULT VyrQelTopGlobalSpecifications::LoadParametersFromAccess()
{
  if (!_Topology)
    return E_UNEXPECTED;
  VyrIQelParameterAccess_var access(_Topology);
  if (!access)
    return E_UNEXPECTED;

  Read(access.Get(), "GeometrySizeValue", _TopologySize);
  Read(access.Get(), "MapTopGeom1To1", _MapTopGeom1To1);
  // Unlike the fields read directly, the offset falls back to 0 when the access does not deliver
  // it.
  double offset = 0.0;
  Read(access.Get(), "OffsetValue", offset);
  _Offset = offset;
  bool curveCapture = false;
  Read(access.Get(), "AutomaticCurveCapture", curveCapture);
  Read(access.Get(), "AutomaticCurveCaptureTolValue", _AutomaticCaptureTol);

  VyrQelTopManager* manager = _Topology->GetTopologyManager();
  VyrIQelMeshPart* meshPart = manager ? manager->GetMeshPart() : nullptr;
  // What was read above stays in place on this failure; the later parameters keep their former
  // values.
  if (!meshPart)
    return VYR_FAIL("the topology manager has no mesh part");

  // Without a rule set only curves can be captured. When the option is off, the mode keeps the
  // value it had.
  if (curveCapture)
    _AutomaticCaptureMode = _Topology->GetRulesSet() ? MeshCapture : CurveCapture;
  if (_AutomaticCaptureMode == MeshCapture)
  {
    // A value of 1 turns the capture off and 2 replaces the curve tolerance with the mesh one.
    // With other values the mode stays and so does the curve tolerance.
    int meshCapture = 0;
    meshPart->GetParameter("Mesh", "AutomaticMeshCapture", meshCapture);
    if (meshCapture == 1)
      _AutomaticCaptureMode = NoCapture;
    else if (meshCapture == 2)
      meshPart->GetParameter("Mesh", "AutomaticMeshCaptureTolValue", _AutomaticCaptureTol);
    VyrQelListOfPath* captured = nullptr;
    if (SUCCEEDED(meshPart->GetCapturedMeshParts(captured)) && captured)
    {
      // With no mesh part to capture, the capture falls back to curves.
      if (captured->Size() == 0)
        _AutomaticCaptureMode = CurveCapture;
      // The list itself belongs to the caller of GetCapturedMeshParts and is freed here whether
      // empty or not.
      delete captured;
    }
  }

  Read(access.Get(), "CurvatureAngleValue", _MaxFaceCurvatureAngle);
  Read(access.Get(), "AngleBetweenFacesValue", _MaxEdgeTangencyAngle);
  Read(access.Get(), "AngleBetweenCurvesValue", _MaxVertexTangencyAngle);
  Read(access.Get(), "GuideAngle", _MaxAngleDeviation);
  // The ratio is read for the new grouping only; otherwise the field keeps its value.
  if (IsNewGroupingActive(manager))
    Read(access.Get(), "CurvatureRatioValue", _CurvatureRatio);

  Read(access.Get(), "SuppressHoles", _SuppressHoles);
  // Reset on each load, so the range of diameters starts at 0 whatever was held before.
  _SuppressHolesMinDiameter = 0.0;
  if (_SuppressHoles)
    Read(access.Get(), "SuppressHolesValue", _SuppressHolesMaxDiameter);

  static const VyrSwitch doNotSewCrack("VyrQelDoNotSewCrack");
  Read(access.Get(), "SewAllButtonHoles", _SewAllButtonHoles);
  // The switch wins over the parameter, so it has to be tested after the read.
  if (doNotSewCrack.IsOn())
    _SewAllButtonHoles = false;

  Read(access.Get(), "GeometrySimplification", _SimplificationRequested);
  if (_SimplificationRequested)
    Read(access.Get(), "MinimumSizeValue", _SimplificationSize);

  Read(access.Get(), "LogosSuppression", _LogosSuppression);
  if (_LogosSuppression)
  {
    Read(access.Get(), "LogosMaxHeigthValue", _LogosMaxHeight);
    Read(access.Get(), "LogosMaxSizeValue", _LogosMaxSize);
  }

  // The element shape of the mesher, when the component is a mesher that reads parameters.
  _MeshShape = 0;
  if (VyrBaseUnknown* component = meshPart->GetComponent("Mesh"))
  {
    // Both interfaces are required; if either is absent the shape stays 0.
    VyrIQelAdvancedMesher_var mesher(component);
    VyrIQelParameterAccess_var mesherAccess(component);
    if (mesher && mesherAccess)
      Read(mesherAccess.Get(), "ElementShape", _MeshShape);
  }
  return S_OK;
}

// Decides in order of precedence: the switch for the first grouping, the switch for the new one,
// then the mesh part and its mesher. If both switches are on, the first grouping wins.
bool VyrQelTopGlobalSpecifications::IsNewGroupingActive(VyrQelTopManager* manager)
{
  static const VyrSwitch forceFirstGrouping("VyrQelForceGrouping1");
  static const VyrSwitch forceNewGrouping("VyrQelForceNewGrouping");
  if (forceFirstGrouping.IsOn())
    return false;
  if (forceNewGrouping.IsOn())
    return true;
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!part || part->IsATypeOf("1D") || part->IsATypeOf("Connection"))
    return false;
  VyrBaseUnknown* mesher = part->GetComponent("Mesh");
  if (!mesher)
    return false;
  // The test is by kind, so a mesher derived from a listed one keeps the first grouping too. A
  // mesher without an implementation object matches no entry and gets the new grouping.
  VyrBaseUnknown* implementation = mesher->GetImpl();
  for (const char* kind : kFirstGroupingMeshers)
    if (implementation && implementation->IsAKindOf(kind))
      return false;
  return true;
}

void VyrQelTopGlobalSpecifications::ComputeRadius()
{
  const double sag = _Sag;
  // The shortest arc comes from the simplification size, so both that size and the sag must be
  // settled before this call.
  _MinLength = ArcOfChord(_SimplificationSize, sag, 2.0 * sag >= _SimplificationSize);
  const double size = _TopologySize;
  if (2.0 * sag > size)
  {
    _MaxRadius = sag / 2.0;
    _MaxLength = size * VyrPI / 2.0;
  }
  else
  {
    // Radius at which a chord of the topology size has exactly the given sag: size 10 and sag 1
    // give 13 and a longest arc of about 10.26. Without sag the radius is 0 and the length is the
    // size itself.
    _MaxRadius = sag > 0.0 ? size * size / (8.0 * sag) + sag / 2.0 : 0.0;
    _MaxLength = ArcOfChord(size, sag, false);
  }
}

void VyrQelTopGlobalSpecifications::ComputeDiscretizationStep()
{
  // For a topology size of 10, a grouping size of 2 and a sag of 1, the arc is a half circle of
  // 3.14 and the step 1.57, above the floor of 10 / 20 = 0.5.
  const double arc = ArcOfChord(_GroupingSize, _Sag, 2.0 * _Sag >= _GroupingSize);
  // A zero arc means there is no grouping size; the fallback needs the _MaxLength set by
  // ComputeRadius.
  _DiscretizationStep = arc == 0.0 ? 0.2 * _MaxLength : arc / 2.0;
  _DiscretizationStep = std::max(_DiscretizationStep, _TopologySize / 20.0);
}

// Returns the arc length allowed on a curve of the given radius. From _MaxRadius up the topology
// size limits the chord, below it the sag does, and the result does not go under _MinLength. With
// size 10 and sag 1, radius 20 gives about 10.11 and radius 5 about 6.44. At the limit radius of
// 13 both formulas give 10.26, so the length does not jump.
double VyrQelTopGlobalSpecifications::ComputeMeshSize(double radius) const
{
  const double sag = _Sag;
  const double size = _TopologySize;
  double length = 0.0;
  // A sag as large as the radius allows a half circle; this also keeps a zero radius away from the
  // divisions below.
  if (sag >= radius)
    length = radius * VyrPI;
  else if (radius >= _MaxRadius)
  {
    const double ratio = (size / 2.0) / radius;
    // Ratios just over 1 come from rounding and are clipped silently; only a clear excess is
    // traced, and the length is computed all the same.
    if (ratio > 1.001)
      Print("Argument ArcSinus invalide dans ComputeMeshSize : Rayon= %e, _TopologySize= %e, ratio= %e \n",
            radius, size, ratio);
    length = 2.0 * radius * std::asin(std::min(1.0, ratio));
  }
  else
  {
    const double cosine = 1.0 - sag / radius;
    if (std::fabs(cosine) > 1.001)
      Print("Argument ArcSinus invalide dans ComputeMeshSize : Rayon= %e, _Sag= %e, ratio= %e \n", radius,
            sag, cosine);
    length = 2.0 * radius * std::acos(std::clamp(cosine, -1.0, 1.0));
  }
  return std::max(length, _MinLength);
}

HRESULT VyrQelTopGlobalSpecifications::LoadMinAngleParameter(double& minAngle)
{
  // Set before any check, so the caller has a usable angle even when the call fails.
  minAngle = 20.0;
  if (!_Topology)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = _Topology->GetTopologyManager();
  VyrIQelStPartitionManager* partitions = manager ? manager->GetPartitionManager() : nullptr;
  VyrIQelStudio* studio = partitions ? partitions->GetStudio() : nullptr;
  VyrIQelCriteriaSet* criteria = studio ? studio->GetCriteriaSet() : nullptr;
  if (!criteria)
    return VYR_FAIL("no criteria set in the studio");
  const VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion("MinAngle");
  const VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  if (!criterion)
    return VYR_FAIL("no minimum angle criterion");
  // The set's own record for triangles, else the criterion's usual limit for them.
  const VyrQelCriterionRecord* record = nullptr;
  if (SUCCEEDED(criteria->GetRecord(criterion, triangle, record)) && record &&
      record->Kind == VyrQelCriterionRecord::kPerElementType)
  {
    // A record made for triangles holds their limit first; in a record made for another element
    // type the second limit is taken.
    minAngle = record->Connectivity == triangle ? record->FirstLimit : record->SecondLimit;
    return S_OK;
  }
  double first = 0.0;
  double second = 0.0;
  // If the criterion has no default limits either, the 20 set at the start stands and the call
  // still succeeds.
  if (SUCCEEDED(criterion->GetDefaultLimits(triangle, first, second)))
    minAngle = first;
  return S_OK;
}

// Each size falls back on its own when it is not positive. With a topology size of 10 and nothing
// set, the mesh size is 10 and the maximum 15.
void VyrQelTopGlobalSpecifications::GetMeshSizes(double& meshSize, double& minSize, double& maxSize) const
{
  meshSize = _MeshSize > 0.0 ? _MeshSize : _TopologySize;
  minSize = _MinMeshSize > 0.0 ? _MinMeshSize : _SimplificationSize;
  maxSize = _MaxMeshSize > 0.0 ? _MaxMeshSize : 1.5 * _TopologySize;
}

// Values are stored unchecked; passing 0 for one of them brings back its fallback in GetMeshSizes.
void VyrQelTopGlobalSpecifications::SetMeshSizes(double meshSize, double minSize, double maxSize)
{
  _MeshSize = meshSize;
  _MinMeshSize = minSize;
  _MaxMeshSize = maxSize;
}

// Returns 1 only when a rule was added. The logo limits are passed on as they stand now, so they
// must be final before the call.
unsigned char VyrQelTopGlobalSpecifications::CreateLogoRule()
{
  VyrQelRulesSet* rules = _Topology ? _Topology->GetRulesSet() : nullptr;
  if (!rules)
    return 0;
  VyrIQelRule* rule = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(kLogoRuleType, rule)) || !rule)
    return 0;
  auto* selection = new VyrQelFeatureSelection;
  selection->SetType(kLogoShape);
  // Both ends of each range are active: parameter 0 runs from 0 to the maximum height and
  // parameter 1 from 0 to the maximum size.
  const unsigned char bothBounds[2] = {1, 1};
  const double heights[2] = {0.0, _LogosMaxHeight};
  const double sizes[2] = {0.0, _LogosMaxSize};
  selection->SetParameterRange(0, bothBounds, heights);
  selection->SetParameterRange(1, bothBounds, sizes);
  rule->SetSelection(selection);
  // Gives up the reference that came with creation, once the rule has received the selection; the
  // rule is released in the same way after it is added.
  selection->Release();
  rules->AddRule(rule);
  rule->Release();
  return 1;
}

void VyrQelTopGlobalSpecifications::RemoveLogoRule()
{
  VyrQelRulesSet* rules = _Topology ? _Topology->GetRulesSet() : nullptr;
  if (!rules)
    return;
  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Type = kLogoRuleType;
  VyrQelList<VyrIQelRule> found;
  rules->GetRules(found, filter);
  // One call removes one rule, the first match, just as CreateLogoRule adds one. Finding none is
  // not an error.
  if (found.Size() > 0)
    rules->RemoveRule(found[0]);
}

void VyrQelTopGlobalSpecifications::SetDebugAngleBetweenFaces(double degrees)
{
  // Angles are held in radians, so 30 degrees is stored as about 0.5236.
  _MaxEdgeTangencyAngle = degrees / kDegreesPerRadian;
}

void VyrQelTopGlobalSpecifications::SetDebugTopologySize(double size)
{
  // Zero and negative sizes are ignored and the current size stays.
  if (size > 0.0)
    _TopologySize = size;
}

void VyrQelTopGlobalSpecifications::SetDebugSimplificationSize(double size)
{
  if (size <= 0.0)
    return;
  _SimplificationSize = size;
  // The flag goes with the size, because LoadParameters replaces the size with the grouping size
  // when simplification is not requested.
  _SimplificationRequested = true;
}

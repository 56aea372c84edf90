// The loading of the global specifications: the parameters of the topology and its mesh part,
// completed from the body's size and printed.

#include "VyrBody.h"
#include "VyrGeoFactory.h"
#include "VyrIQelTopology.h"
#include "VyrMathConstants.h"
#include "VyrQelError.h"
#include "VyrQelPath.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
constexpr double kDegreesPerRadian = 180.0 / VyrPI;
constexpr const char* kComputedMark = "( Computed )";

// Declared apart from the definitions because GCC accepts a format attribute in this position on a
// declaration only; it makes the compiler check the arguments against the format.
void Ref(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Write(const VyrTrace* channel, const char* format, va_list arguments)
{
  if (!channel || !channel->IsActive())
    return;
  // Long texts, such as a lengthy support name, are cut at 511 characters.
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  channel->TraPut(line);
}

void Ref(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  Write(VyrQelTraceServices::_MshRef, format, arguments);
  va_end(arguments);
}

void Print(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  Write(VyrQelTraceServices::_Print, format, arguments);
  va_end(arguments);
}

const char* ScaleName(int category)
{
  switch (category)
  {
  case 1:
    return "Extra small scale";
  case 2:
    return "Small scale";
  case 3:
    return "Normal scale";
  case 4:
    return "Large scale";
  case 5:
    return "Extra large scale";
  default:
    return "ScaleNotSet";
  }
}

// A negative value means that no deviation is asked for, while 0 is a real limit and prints YES.
// The end text follows the last printed line in both cases, which lets a caller add a blank line.
void PrintDeviation(const char* refName, const char* refValue, const char* printName, const char* printValue,
                    double value, const char* printEnd)
{
  if (value < 0.0)
  {
    Ref("%s:FALSE\n", refName);
    Print("%s: FALSE\n%s", printName, printEnd);
    return;
  }
  Ref("%s:YES\n", refName);
  Ref("%s:*REAL*4 1 %f\n", refValue, value);
  Print("%s: YES\n", printName);
  Print("%s: %f\n%s", printValue, value, printEnd);
}
}  // namespace

// Runs in a fixed order: read the parameters, settle the topology size against the body, derive
// the grouping and simplification sizes from it, then the radii and lengths. Each step uses the
// results of the ones before, so moving one changes the values and not just the printout.
HRESULT VyrQelTopGlobalSpecifications::LoadParameters()
{
  VyrQelTopManager* manager = _Topology ? _Topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  _ComputeBandes = true;
  // A failure here does not stop the load: fields that were not read keep their values, and sizes
  // that are not positive are completed below.
  LoadParametersFromAccess();

  VyrQelSupportDefinition* definition = manager->GetSupportDefinition();
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  // The body supplies the resolution, the scale and the box size, so without it nothing can be
  // completed; the parameters already read stay in the fields.
  if (!body)
    return E_UNEXPECTED;
  static const VyrSwitch computeLogos("VyrQelComputeLogos");

  // A definition without a support is accepted; the name is then built from a null object.
  VyrQelPath* support = definition->GetSupport();
  const VyrUnicodeString supportName =
      VyrQelError::BuildNLSName(support ? support->GetLastObject() : static_cast<VyrBaseUnknown*>(nullptr));
  Ref("\nTopology global specifications\n");
  Print("\nTopology global specifications: \n------------------------------\n");
  Ref("Support name               :%s\n", supportName.ConvertToChar());
  Print("Support name              : %s\n", supportName.ConvertToChar());
  Ref("Body tag                   :%u\n", body->GetTag());
  Print("Body tag                  : %u\n", body->GetTag());
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
    stats->AddMeshpartSupportAttribute(supportName.ConvertToChar());

  const VyrGeoFactory* factory = body->GetFactory();
  if (!factory)
    return E_UNEXPECTED;
  // The resolution must be known before the topology size is completed, since it sets the lower
  // limit there.
  _GeomTolerance = factory->GetResolution();
  const int category = static_cast<int>(factory->GetScaleCategory());
  _ScaleFactor = VyrTolerance::ConvertScaleCategoryToScale(category);
  const double boxSize = VyrQelWdnServices::ComputeBoxSize(body);

  const char* topologyMark = "";
  // A size larger than the body is cut to the box size but is not marked as computed, which
  // matters for the simplification size further down.
  if (_TopologySize > boxSize)
    _TopologySize = boxSize;
  else if (_TopologySize <= 0.0)
  {
    // One hundredth of the box, but at least ten times the resolution. With a resolution of 0.001,
    // a box of 500 gives 5, while a box of 0.5 gives 0.01 instead of 0.005.
    _TopologySize = std::max(0.01 * boxSize, 10.0 * _GeomTolerance);
    topologyMark = kComputedMark;
  }
  // Taken from the settled size, so it follows both the cut and the computed value; a topology
  // size of 10 gives 2.
  _GroupingSize = _TopologySize / 5.0;

  Ref("Model Range                :%s\n", ScaleName(category));
  Print("Model Range               : %s\n", ScaleName(category));
  Ref("Model Resolution           :*REAL*5 1 %g\n", _GeomTolerance);
  Print("Model resolution          : %g\n", _GeomTolerance);
  Ref("Scale factor               :*REAL*5 1 %g\n", _ScaleFactor);
  Print("Scale factor              : %g\n", _ScaleFactor);
  Ref("Offset                     :*REAL*4 1 %f\n", _Offset);
  Print("Offset                    : %f\n\n", _Offset);
  // The capture settings go to the reference channel only, not to the plain print.
  if (_AutomaticCaptureMode != NoCapture)
  {
    Ref("Automatic capture mode     :%d\n", _AutomaticCaptureMode);
    Ref("Automatic capture tol.     :*REAL*4 1 %f\n", _AutomaticCaptureTol);
  }
  else
    Ref("Automatic capture mode     :FALSE\n");
  Ref("Topology Size              :*REAL*4 1 %f\n", _TopologySize);
  Print("Topology Size             : %f %s\n", _TopologySize, topologyMark);
  // The angles are held in radians and converted for the output only.
  Ref("Face Curvature Angle       :*REAL*4 1 %f\n", _MaxFaceCurvatureAngle * kDegreesPerRadian);
  Print("Face Curvature Angle      : %f\n", _MaxFaceCurvatureAngle * kDegreesPerRadian);
  Ref("Max Edge Tangency Angle    :*REAL*4 1 %f\n", _MaxEdgeTangencyAngle * kDegreesPerRadian);
  Print("Max Edge Tangency Angle   : %f\n", _MaxEdgeTangencyAngle * kDegreesPerRadian);
  Ref("Max Vertex Tangency Angle  :*REAL*4 1 %f\n", _MaxVertexTangencyAngle * kDegreesPerRadian);
  Print("Max Vertex Tangency Angle : %f\n", _MaxVertexTangencyAngle * kDegreesPerRadian);
  Print("Max Angle Deviation       : %f\n\n", _MaxAngleDeviation * kDegreesPerRadian);
  if (_SuppressHoles)
  {
    Ref("Suppress Holes             :TRUE\n");
    Ref("Suppress Hole Min Diameter :*REAL*4 1 %f\n", _SuppressHolesMinDiameter);
    Ref("Suppress Hole Max Diameter :*REAL*4 1 %f\n", _SuppressHolesMaxDiameter);
    Print("Suppress Holes             : TRUE\n");
    Print("Suppress Hole Min Diameter : %f\n", _SuppressHolesMinDiameter);
    Print("Suppress Hole Max Diameter : %f\n", _SuppressHolesMaxDiameter);
  }
  else
  {
    Ref("Suppress Holes             :FALSE\n");
    Print("Suppress Holes            : FALSE\n");
  }
  Ref(_SewAllButtonHoles ? "Inactivate Sewable hole    :TRUE\n" : "Inactivate Sewable hole    :FALSE\n");
  Print(_SewAllButtonHoles ? "\nInactivate Sewable hole   : TRUE\n"
                           : "\nInactivate Sewable hole   : FALSE\n");

  if (_LogosSuppression)
  {
    Ref("Suppress Logos             :TRUE\n");
    Ref("Suppress Logos Max Heigth  :*REAL*4 1 %f\n", _LogosMaxHeight);
    Ref("Suppress Logos Max Size    :*REAL*4 1 %f\n", _LogosMaxSize);
    Print("Suppress Logos             : TRUE\n");
    Print("Suppress Logos Max Heigth : %f\n", _LogosMaxHeight);
    Print("Suppress Logos Max Size   : %f\n", _LogosMaxSize);
  }
  else if (computeLogos.IsOn())
  {
    // The switch turns the suppression on when the parameters do not ask for it, with limits drawn
    // from the topology size: 10 gives a height of 10 and a size of 37.5.
    _LogosSuppression = true;
    _LogosMaxHeight = _TopologySize;
    _LogosMaxSize = 3.75 * _TopologySize;
    Ref("Suppress Logos             :TRUE\n");
    Print("Suppress Logos Max Heigth : %f\n", _LogosMaxHeight);
    Print("Suppress Logos Max Size   : %f\n", _LogosMaxSize);
  }
  else
  {
    Ref("Suppress Logos             :FALSE\n");
    Print("Suppress Logos            : FALSE\n");
  }
  // Placed after both ways of setting the limits, because the rule receives their values when it
  // is created. Without a rule set no rule is added and the load goes on.
  if (_LogosSuppression)
    CreateLogoRule();

  const char* simplificationMark = "";
  // A request without a positive size cannot be honoured, so it is dropped and the size is
  // computed below.
  if (_SimplificationSize <= 0.0)
  {
    _SimplificationRequested = false;
    simplificationMark = kComputedMark;
  }
  if (_SimplificationRequested)
  {
    // Compares pointers, not text, which works because topologyMark is either the empty literal or
    // this very constant. A requested size is kept only beside a given topology size; beside a
    // computed one it gives way to the grouping size, though the request itself stays on.
    if (topologyMark == kComputedMark)
    {
      _SimplificationSize = _GroupingSize;
      simplificationMark = kComputedMark;
    }
  }
  else
  {
    // Without a request the size is still needed, since ComputeRadius derives the shortest length
    // from it.
    _SimplificationSize = _GroupingSize;
    simplificationMark = kComputedMark;
  }
  Ref(_SimplificationRequested ? "Geometry Simplification    :TRUE\n"
                               : "Geometry Simplification    :FALSE\n");
  Print(_SimplificationRequested ? "\nGeometry Simplification   : TRUE\n"
                                 : "Geometry Simplification   : FALSE\n\n");
  Ref("Simplification Size        :*REAL*4 1 %f\n", _SimplificationSize);
  Print("Simplification Size       : %f %s\n\n", _SimplificationSize, simplificationMark);

  // The rule set is read by the topology above; while none is loaded no rule asks for a deviation.
  _MaxNodeDeviationFromConstraint = _MaxNodeDeviationFromSurface = _MaxNodeDeviationFromBoundary = -1.0;
  // When the layer services are absent the three values stay at -1 and are printed as FALSE.
  if (VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get())
    services->GetNodalDeviations(_Topology, _MaxNodeDeviationFromConstraint, _MaxNodeDeviationFromSurface,
                                 _MaxNodeDeviationFromBoundary);
  PrintDeviation("Nodal disp. from contraint ", "Max.  disp. from contraint ", "Nodal disp. from contraint",
                 "Max.  disp. from contraint", _MaxNodeDeviationFromConstraint, "");
  PrintDeviation("Nodal disp. from surface   ", "Max.  disp. from surface   ", "Nodal disp. from surface  ",
                 "Max.  disp. from surface  ", _MaxNodeDeviationFromSurface, "");
  // Written out because its texts differ from those of PrintDeviation, down to the space before
  // YES in the reference line.
  if (_MaxNodeDeviationFromBoundary < 0.0)
  {
    Ref("Nodal disp. from boundary  :FALSE\n");
    Print("Nodal disp. from boundary : FALSE\n\n");
  }
  else
  {
    Ref("Nodal disp. from boundary  : YES\n");
    Ref("Max.  disp. from boundary  :*REAL*4 1 %f\n", _MaxNodeDeviationFromBoundary);
    Print("Nodal disp. from boundary : YES\n");
    Print("Max.  disp. from boundary : %f\n\n", _MaxNodeDeviationFromBoundary);
  }

  _MaxRadius = 0.0;
  _DiscretizationStep = 0.0;
  // A sag that is already positive is kept; otherwise a tenth of the topology size is used, so 10
  // gives 1.
  if (_Sag <= 0.0)
    _Sag = _TopologySize / 10.0;
  // Must precede the discretization step, which falls back on _MaxLength. With a topology size of
  // 10, a simplification size of 2 and a sag of 1, it leaves a radius of 13 and lengths of about
  // 3.14 and 10.26.
  ComputeRadius();
  ComputeDiscretizationStep();
  Print("Grouping Size             : %e\n", _GroupingSize);
  Print("MaxLenght                 : %e\n", _MaxLength);
  Print("MinLenght                 : %e\n", _MinLength);
  Print("MaxRadius                 : %e\n\n", _MaxRadius);
  return S_OK;
}

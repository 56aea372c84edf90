#include "VyrQelTopSplitStep.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTessCurve*, VyrQelTopVertex*, VyrQelTopEdge*, double)
{
  VYR_NOT_YET("topology services");
}

VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTessCurve*)
{
  VYR_NOT_YET("topology services");
}

VyrQelTopSplitStep::~VyrQelTopSplitStep() = default;

short VyrQelTopSplitStep::GetNbSteps() const
{
  VYR_NOT_YET("topology services");
  return short{};
}

double VyrQelTopSplitStep::GetLength() const
{
  VYR_NOT_YET("topology services");
  return -1.0;
}

void VyrQelTopSplitStep::RemoveStep(VyrQelTopSplitStep*) { VYR_NOT_YET("topology services"); }

void VyrQelTopSplitStep::RemoveSteps() { VYR_NOT_YET("topology services"); }

short VyrQelTopSplitStep::Check() const
{
  VYR_NOT_YET("topology services");
  return short{};
}

void VyrQelTopSplitStep::Dump() const { VYR_NOT_YET("topology services"); }

HRESULT VyrQelTopSplitStep::ComputePath(VyrQelTopDomain*, double, double)
{
  return VYR_NOT_YET("topology services");
}

short VyrQelTopSplitStep::Cut(double, VyrQelTopEdge*, double, VyrQelTopVertex*)
{
  VYR_NOT_YET("topology services");
  return short{};
}

short VyrQelTopSplitStep::CreateStartVertex(VyrQelTopModifier*, double, VyrQelTopEdge*, double,
                                            VyrQelTopVertex*&, VyrQelTopVertex*, VyrQelTopVertex*)
{
  VYR_NOT_YET("topology services");
  return short{};
}

HRESULT VyrQelTopSplitStep::GetConnectedDomains(double, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("topology services");
}

short VyrQelTopSplitStep::IsValidCurveOnSupport(VyrQelTopDomain*, VyrQelTessCurve*,
                                                VyrQelListOfTopologicalObject&, VyrQelMapPtrToPtr&, double,
                                                double, double, int&, double&, VyrQelTopEdge*&, double&,
                                                short, unsigned char)
{
  VYR_NOT_YET("topology services");
  return short{};
}

short VyrQelTopSplitStep::ValidateStep(VyrQelTopDomain*, VyrQelListOfTopologicalObject&,
                                       VyrQelListOfTopologicalObject&, VyrQelMapPtrToPtr&, double, double,
                                       double, short, int, unsigned char)
{
  VYR_NOT_YET("topology services");
  return short{};
}

short VyrQelTopSplitStep::ValidatePath(VyrQelTopDomain*, double, short, int, unsigned char)
{
  VYR_NOT_YET("topology services");
  return short{};
}

short VyrQelTopSplitStep::ValidatePathInDomains(double, short)
{
  VYR_NOT_YET("topology services");
  return short{};
}

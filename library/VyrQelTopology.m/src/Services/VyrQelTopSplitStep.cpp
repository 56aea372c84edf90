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
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"

#include <memory>
#include <vector>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

namespace
{
constexpr const char* kSource = "VyrQelTopSplitStep";
constexpr const char* kNoStart = "\"VyrQelTopSplitStep::VyrQelTopSplitStep ( CrossEdge = NULL et Vertex = NULL ) \"";
}  // namespace

VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTessCurve* curve, VyrQelTopVertex* vertex, VyrQelTopEdge* crossedEdge,
                                       double abscissa)
    : _Abscissa(abscissa),
      _Curve(curve),
      _Vertex(vertex),
      _CrossedEdge(crossedEdge)
{
  if (!vertex && !crossedEdge)
    VyrQelTraceServices::QelLogError(kSource, __LINE__, kNoStart, E_FAIL);
}

VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrQelTessCurve* curve)
    : _Abscissa(-1.0),
      _Curve(curve),
      _Vertex(start)
{
  if (!end)
    VyrQelTraceServices::QelLogError(kSource, __LINE__, kNoStart, E_FAIL);
  _Next = new VyrQelTopSplitStep(nullptr, end, nullptr, 1.0);
}

VyrQelTopSplitStep::~VyrQelTopSplitStep()
{
  _Curve = nullptr;
  _Vertex = nullptr;
  _CrossedEdge = nullptr;
  _ConfusionEdge = nullptr;
  _Next = nullptr;
}

short VyrQelTopSplitStep::GetNbSteps() const
{
  short count = 1;
  for (const VyrQelTopSplitStep* step = _Next; step; step = step->_Next)
    ++count;
  return count;
}

double VyrQelTopSplitStep::GetLength() const
{
  if (!_Curve)
    return -1.0;
  double length = 0.0;
  for (const VyrQelTopSplitStep* step = this; step; step = step->_Next)
    if (step->_Curve)
      length += step->_Curve->GetLength(-1);
  return length;
}

void VyrQelTopSplitStep::RemoveStep(VyrQelTopSplitStep* step)
{
  if (!step)
    return;
  for (VyrQelTopSplitStep* previous = this; previous->_Next; previous = previous->_Next)
    if (previous->_Next == step)
    {
      previous->_Next = step->_Next;
      if (step->_Curve)
        step->_Curve->Release();
      delete step;
      return;
    }
}

void VyrQelTopSplitStep::RemoveSteps()
{
  if (!_Next)
  {
    if (_Curve)
      _Curve->Release();
    _Curve = nullptr;
    return;
  }
  std::vector<VyrQelTopSplitStep*> steps;
  for (VyrQelTopSplitStep* step = _Next; step; step = step->_Next)
    steps.push_back(step);
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
  {
    if ((*step)->_Curve)
      (*step)->_Curve->Release();
    delete *step;
  }
  _Next = nullptr;
}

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

// The measures of a swept volume: the area of a side with its holes filled, the thickness between
// source and target, and the criteria by which guide edges are chosen.
#include "VyrQelTopSweep3D.h"

#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
constexpr double kEpsilon = DBL_EPSILON;      // the machine epsilon: a length or a radius change of nothing
constexpr double kRadiusCap = 1e10;           // radii across an edge are capped here: a straight line
constexpr double kTangentStepDivisor = 30.0;  // the tangent step is a thirtieth of the lengths met

void ReleaseCurve(VyrQelTessCurve* curve)
{
  if (curve)
    curve->Release();
}

// The area of the hole that a closed boundary wire bounds; 0 when an edge of it has no curve.
double HoleArea(const VyrQelTopWire& wire)
{
  const int count = wire.GetNbEdge();
  std::vector<VyrQelTessCurve*> curves(static_cast<std::size_t>(count), nullptr);
  std::vector<short> orientations(static_cast<std::size_t>(count), 1);
  for (int i = 0; i < count; ++i)
  {
    int orientation = 0;
    const VyrQelTopEdge* edge = wire.GetEdge(i, &orientation);
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      return 0.0;
    curves[static_cast<std::size_t>(i)] = curve;
    orientations[static_cast<std::size_t>(i)] = static_cast<short>(orientation < 0 ? -1 : 1);
  }
  return VyrQelTessSupport::ComputeHoleSurface(count, curves.data(), orientations.data());
}

// Every point of one curve gives its distance to the other curve as a thickness.
void AddDistances(const VyrQelTessCurve& from, const VyrQelTessCurve& to, double& min, double& max)
{
  double* points = nullptr;
  const int count = from.GetCompactedCoordinates(points, nullptr);
  const VyrScopeExit release([points] { delete[] points; });
  for (int i = 0; i < count; ++i)
  {
    double closest[3];
    double abscissa = 0.0;
    double distance = 0.0;
    to.ClosestPoint(points + 3 * i, closest, abscissa, distance);
    min = std::min(min, distance);
    max = std::max(max, distance);
  }
}

// Lowers min and raises max with the thickness values of one connected set of lateral faces, when
// it is a band between two wires.
void BandThickness(VyrQelTopManagerAlgorithms* algorithms, const std::vector<VyrQelTopFace*>& faces,
                   double& min, double& max)
{
  VyrQelTopSkin skin(algorithms, 1);
  double area = 0.0;
  for (VyrQelTopFace* face : faces)
  {
    skin.AddFace(face);
    if (face->GetTessFace())
      area += face->GetArea();
  }
  if (skin.GetNbBoundaryWires() != 2)
    return;
  const VyrQelArrayOfPtr* wires = skin.GetBoundaryWires();
  const auto* first = static_cast<const VyrQelTopWire*>(wires->GetAt(1));
  const auto* second = static_cast<const VyrQelTopWire*>(wires->GetAt(2));
  if (!first || !second)
    return;
  for (const VyrQelTopWire* wire : {first, second})
  {
    const double length = wire->GetLength();
    if (length > kEpsilon)
    {
      min = std::min(min, area / length);
      max = std::max(max, area / length);
    }
  }
  VyrQelTessCurve* firstCurve = first->BuildCurve(1);
  VyrQelTessCurve* secondCurve = second->BuildCurve(1);
  if (firstCurve && secondCurve)
  {
    AddDistances(*firstCurve, *secondCurve, min, max);
    AddDistances(*secondCurve, *firstCurve, min, max);
  }
  ReleaseCurve(firstCurve);
  ReleaseCurve(secondCurve);
}
}  // namespace

HRESULT VyrQelTopSweep3D::ComputeArea(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& skin, double& area)
{
  area = 0.0;
  if (!algorithms)
    return E_INVALIDARG;
  area = skin.GetArea();
  if (skin.GetNbBoundaryWires() <= 1)
    return S_OK;
  const VyrQelTopWire* external = skin.GetExternalContour();
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  const VyrScopeExit release([wires] { delete[] wires; });
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopWire* wire = wires[i];
    if (!wire || wire == external)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    if (start && start == end)
      area += HoleArea(*wire);
  }
  return S_OK;
}

HRESULT VyrQelTopSweep3D::ComputeThickness(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                                           VyrQelTopSkin& target, double& min, double& max)
{
  min = DBL_MAX;
  max = -DBL_MAX;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager || !manager->GetFirstFace())
    return VYR_FAIL("no face to measure the thickness of");
  if (source.GetNbFaces() < 1 || target.GetNbFaces() < 1)
    return VYR_FAIL("the thickness needs a source and a target");
  std::vector<VyrQelTopFace*> lateral;
  lateral.reserve(static_cast<std::size_t>(std::max(manager->GetNumberOfFace(), 0)));
  manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  for (VyrQelTopSkin* skin : {&source, &target})
    for (int i = 0; i < skin->GetNbFaces(); ++i)
      if (VyrQelTopFace* face = skin->GetFace(i))
        face->SetCurrentKey();
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (!face->HasCurrentKey())
      lateral.push_back(face);
  manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
  return ComputeThickness(algorithms, lateral.data(), static_cast<int>(lateral.size()), min, max);
}

HRESULT VyrQelTopSweep3D::ComputeThickness(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFace* const* faces,
                                           int count, double& min, double& max)
{
  min = DBL_MAX;
  max = -DBL_MAX;
  if (!algorithms || !faces || count < 1)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("no topology manager to measure the thickness in");
  int* groupOf = nullptr;
  int groupCount = 0;
  const HRESULT grouped = VyrQelTopManagerServices::GetConnexFaces(
      manager, 1, 0, count, const_cast<VyrQelTopFace**>(faces), groupOf, groupCount);
  const VyrScopeExit release([groupOf] { delete[] groupOf; });
  // A set that is no band between two wires measures nothing: with no band at all, min and max
  // keep their starting values (min above max) and the grouping's result is still returned.
  for (int group = 0; groupOf && group < groupCount; ++group)
  {
    std::vector<VyrQelTopFace*> members;
    for (int i = 0; i < count; ++i)
      if (groupOf[i] == group && faces[i])
        members.push_back(faces[i]);
    if (!members.empty())
      BandThickness(algorithms, members, min, max);
  }
  if (VyrTrace* print = VyrQelTraceServices::_Print; print && print->IsActive())
    print->TraPrint("VyrQelTopSweep3D::ComputeThickness : MinThickness = %f, MaxThickness = %f \n", min, max);
  return grouped;
}

HRESULT VyrQelTopSweep3D::ComputeGeometricCriteria(VyrQelTopEdge* edge, double& tangency, double& radius)
{
  tangency = 0.0;
  radius = 0.0;
  if (!edge)
    return VYR_FAIL("no edge to measure");
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  edge->GetTangencyAngle(minimum, maximum, mean);
  tangency = maximum;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  VyrQelTopEdgeUse* first = uses.Next();
  VyrQelTopEdgeUse* second = first ? uses.Next() : nullptr;
  if (!first || !second)
    return VYR_FAIL("the edge has fewer than two uses");
  double radii[2] = {0.0, 0.0};
  int k = 0;
  for (VyrQelTopEdgeUse* use : {first, second})
  {
    double low = 0.0;
    double high = 0.0;
    double average = 0.0;
    unsigned char consistent = 0;
    use->GetPerRadii(low, high, average, consistent, 0, kRadiusCap);
    radii[k++] = average;
  }
  const double a = std::fabs(radii[0]);
  const double b = std::fabs(radii[1]);
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  const double sign = radii[0] * radii[1] < 0.0 ? -1.0 : 1.0;
  // Equal radii give a change of one epsilon, never 0, so that the sign of the bend is kept.
  if (hi - lo < kEpsilon)
    radius = sign * kEpsilon;
  else if (hi > kEpsilon)
    radius = sign * (hi - lo) / hi;
  return S_OK;
}

HRESULT VyrQelTopSweep3D::ComputeValidityExtremityCriteria(VyrQelTopEdge* guide, VyrQelTopVertex* vertex,
                                                           VyrQelTopEdge* e1, VyrQelTopEdge* e2, double& c1,
                                                           double& c2)
{
  c1 = 1.0;
  c2 = 1.0;
  if (!guide || !vertex || !e1 || !e2)
    return E_INVALIDARG;
  if (guide->IsLoop())
    return S_OK;
  const double step =
      (e2->GetLengthOnTess() + e1->GetLengthOnTess() + guide->GetLengthOnTess()) / kTangentStepDivisor;
  double t[3];
  double t1[3];
  double t2[3];
  VYR_TRY(guide->GetTangentOnTess(vertex, t, step, 0));
  VYR_TRY(e1->GetTangentOnTess(vertex, t1, step, 0));
  VYR_TRY(e2->GetTangentOnTess(vertex, t2, step, 0));
  c1 = std::fabs(VyrMathVector(t).Dot(t1));
  c2 = std::fabs(VyrMathVector(t).Dot(t2));
  return S_OK;
}

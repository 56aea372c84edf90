// The edge on its CAD geometry: cells, tangents, points, distances and geometry records.
#include "VyrQelTopEdge.h"

#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrPvqTopTools.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelList.h"
#include "VyrFace.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// GetTangentOnGeom leaves a derivative this short unnormalised, since dividing by so small a norm
// would turn rounding noise into a direction. It still returns S_OK then, so callers cannot count
// on unit length.
constexpr double kSmallTangent = 1e-10;
constexpr int kRecordsWithPoint = 3;  // above this level a record carries the point at half the edge

// The CAD edge under the edge's start when the edge is a single component, or null.
VyrEdge* SingleCadEdge(const VyrQelTopEdge& edge, double abscissa)
{
  if (edge.GetNumberOfComponents() != 1)
    return nullptr;
  VyrCell* cell = edge.GetVyrCell(abscissa);
  return cell && cell->GetDimension() == 1 ? static_cast<VyrEdge*>(cell) : nullptr;
}

// The linear part of the support's placement applied to a vector. The coefficients hold the matrix
// by rows, as the support applies it to the points of the tessellation: component i takes
// coefficients 3i, 3i + 1 and 3i + 2.
void MapVector(const double coefficients[12], const double in[3], double out[3])
{
  // out must not be the same array as in: out[0] is written while in[0] is still needed for the
  // other two components.
  for (int i = 0; i < 3; ++i)
    out[i] = coefficients[3 * i] * in[0] + coefficients[3 * i + 1] * in[1] + coefficients[3 * i + 2] * in[2];
}

// The linear part comes first, then coefficients 9 to 11 are added as the shift. Directions go
// through MapVector alone, as a shift must not change them.
void MapPoint(const double coefficients[12], const double in[3], double out[3])
{
  MapVector(coefficients, in, out);
  for (int i = 0; i < 3; ++i)
    out[i] += coefficients[9 + i];
}
}  // namespace

// Climbs to the ancestor edge at the abscissa and asks that edge for its cell at the matching
// position. Gives null when the climb finds no ancestor or ends on this edge, which keeps the
// method from calling itself without end.
VyrCell* VyrQelTopEdge::GetVyrCell(double abscissa) const
{
  if (abscissa < 0.0)
    return nullptr;
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = -1.0;
  GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 0, nullptr);
  return ancestor && ancestor != this ? ancestor->GetVyrCell(ancestorAbscissa) : nullptr;
}

// The path is this edge's own support, the cell is the face at the located point. The result is
// S_OK even when either is null, so GetGeometries tests both before it makes a record.
HRESULT VyrQelTopEdge::GetLinkedCell(double abscissa, VyrCell*& cell, VyrQelPath*& path) const
{
  path = GetSupport();
  // A fresh point: LocatePoint places it only on an edge with both its vertices, so an edge that has
  // lost one links to no face rather than to the face at its remaining vertex.
  VyrQel2DPointOnSupport point;
  LocatePoint(abscissa, &point);
  cell = point.GetFace(0);
  return S_OK;
}

// Gives the CAD edge when this edge covers it from end to end: the CAD vertices at the two ends
// must be those of the CAD edge, in either order. An edge that stops short of one gets null.
VyrEdge* VyrQelTopEdge::GetOverlappingVyrEdge() const
{
  VyrEdge* cadEdge = SingleCadEdge(*this, 0.0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  if (!cadEdge || !start || !end)
    return nullptr;
  const VyrVertex* first = cadEdge->GetVertex(0);
  const VyrVertex* second = cadEdge->GetVertex(1);
  if (!first || !second)
    return nullptr;
  const VyrVertex* a = start->GetVyrVertex();
  const VyrVertex* b = end->GetVyrVertex();
  return (a == first && b == second) || (a == second && b == first) ? cadEdge : nullptr;
}

// Evaluates the first derivative on the CAD edge, takes it through the support's transformation
// and scales it to unit length. An exact edge is evaluated on its curve between the edge's limits,
// any other through the polynomial evaluation kit. The tangent is zeroed first, so it reads 0, 0,
// 0 after a failure.
HRESULT VyrQelTopEdge::GetTangentOnGeom(double ratio, double* tangent) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  const VyrQelTopManager* manager = GetTopManager();
  const double length = GetLengthOnTess();
  // A ratio above 1 stays at the edge's end: with length 20, a ratio of 1.2 looks up the cell at
  // 20 and not at 24.
  VyrEdge* cadEdge = SingleCadEdge(*this, std::min(length, length * ratio));
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!cadEdge || !support || !support->GetTransformation())
    return VYR_FAIL("no single CAD edge at the ratio, or no support or transformation");
  double coefficients[12];
  VYR_TRY(support->GetTransformation()->GetCoefficients(coefficients));

  short sense = 1;
  const VyrCurve* curve = cadEdge->GetCurve(&sense);
  double derivative[3] = {0.0, 0.0, 0.0};
  const bool exact = VyrPvqTopTools::IsAWdnExactTopology(cadEdge);
  if (!exact)
  {
    const VyrPvqTopMathEvalToolKit* toolKit = manager->GetPolyEval();
    if (!toolKit)
      return VYR_FAIL("no polynomial evaluation kit");
    // With a negative sense the ratio runs against the parameter, so 0.25 is evaluated at 0.75.
    const double t = std::clamp(sense <= 0 ? 1.0 - ratio : ratio, 0.0, 1.0);
    VYR_TRY(toolKit->EvalFirstDerivative(cadEdge, t, derivative));
  }
  else
  {
    if (!curve)
      return VYR_FAIL("the CAD edge has no curve");
    VyrCrvLimits limits;
    cadEdge->GetLimits(limits);
    VyrCrvParam low = limits.GetLow();
    VyrCrvParam high = limits.GetHigh();
    if (sense < 0)
      std::swap(low, high);
    VyrCrvParam parameter;
    parameter.SetParam(ratio, low, high);
    VyrMathVector first;
    curve->EvalFirstDerivative(parameter, first);
    derivative[0] = first[0];
    derivative[1] = first[1];
    derivative[2] = first[2];
  }
  MapVector(coefficients, derivative, tangent);
  // The parameter was turned round above for a negative sense; the derivative still points along
  // the growing parameter and is turned round to match.
  if (!exact && sense < 0)
    for (int i = 0; i < 3; ++i)
      tangent[i] = -tangent[i];
  const double norm = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
  if (norm > kSmallTangent)
    for (int i = 0; i < 3; ++i)
      tangent[i] /= norm;
  return S_OK;
}

// The kit gives the point before placement and MapPoint then places it. xyz is written in that
// last step, so a failure leaves the caller's values as they were.
HRESULT VyrQelTopEdge::LocatePointUseGeometry(double ratio, double* xyz) const
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  const VyrPvqTopMathEvalToolKit* toolKit = manager ? manager->GetPolyEval() : nullptr;
  if (!support || !support->GetTransformation() || !toolKit)
    return VYR_FAIL("the support, its transformation or the polynomial evaluation kit is missing");
  const double length = GetLengthOnTess();
  VyrEdge* cadEdge = SingleCadEdge(*this, std::min(length, length * ratio));
  if (!cadEdge)
    return VYR_FAIL("the edge has no single CAD edge at the ratio");
  double coefficients[12];
  VYR_TRY(support->GetTransformation()->GetCoefficients(coefficients));
  double point[3];
  VYR_TRY(toolKit->EvalPoint(cadEdge, std::clamp(ratio, 0.0, 1.0), point));
  MapPoint(coefficients, point, xyz);
  return S_OK;
}

// Measures to the whole CAD edge, which is why it fails for an edge that covers just a part of
// one. distance keeps its old value on that failure. A null point stands for the origin.
HRESULT VyrQelTopEdge::GetDistanceUseGeometry(const double* point, double& distance) const
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrEdge* cadEdge = GetOverlappingVyrEdge();
  if (!cadEdge || !support)
    return E_FAIL;
  distance = DBL_MAX;
  const double origin[3] = {0.0, 0.0, 0.0};
  const double* at = point ? point : origin;
  const VyrMathPoint position(at[0], at[1], at[2]);
  double closest[3];
  if (!VyrPvqTopTools::IsAWdnExactTopology(cadEdge))
    return support->DistancePointEdge(position, cadEdge, nullptr, closest, distance);
  VyrCrvLimits limits;
  cadEdge->GetLimits(limits);
  return support->DistancePointCurve(position, cadEdge, nullptr, closest, distance, nullptr, nullptr, &limits);
}

// Describes the edge by one record made from the cell at its start and its support path. Without
// either, nothing is appended, status is left alone and the result is still S_OK. The receiver
// owns the record: VyrQelTopEdgeCut::GetSupports deletes those it drops.
HRESULT VyrQelTopEdge::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                   unsigned char) const
{
  constexpr int kRecordsWithPoint = 3;  // above this level a record carries the edge's middle point
  VyrCell* cell = GetVyrCell(0.0);
  VyrQelPath* path = GetSupport();
  if (!cell || !path)
    return S_OK;
  const VyrQelTessCurve* curve = GetCurveOnSupport();
  if (mode > kRecordsWithPoint && curve && curve->GetNumberOfPoints() > 0)
  {
    double middle[3];
    int segment = 0;
    // Half the length at the last node, so a curve 20 long is read at 10. Mode 4 gets here, mode 3
    // does not.
    curve->GetCoorOnTess(0.5 * curve->GetLength(curve->GetNumberOfPoints() - 1), segment, middle);
    records.Append(new VyrQelTopGeometryData(cell, path, 1, middle, 0u, -1.0));
  }
  else
    records.Append(new VyrQelTopGeometryData(cell, path, 1, 0u, -1.0));
  status = VyrQelTopNoEndLimited;
  return S_OK;
}

// -- Measures whose answer the kinds give ---------------------------------------------------------------

HRESULT VyrQelTopEdge::GetTangencyAngle(double& minimum, double& maximum, double& mean)
{
  minimum = maximum = mean = 0.0;
  return S_OK;
}

HRESULT VyrQelTopEdge::CheckTangencyContinuity(unsigned char& continuous, VyrQelTopFace*& face1,
                                               VyrQelTopFace*& face2) const
{
  continuous = 0;
  face1 = face2 = nullptr;
  return S_OK;
}

HRESULT VyrQelTopEdge::CheckCurvatureContinuity(double, int, unsigned char& continuous, VyrQelTopFace*& face1,
                                                VyrQelTopFace*& face2, int) const
{
  continuous = 0;
  face1 = face2 = nullptr;
  return S_OK;
}

// The outputs are filled although the result is E_NOTIMPL: DBL_MAX marks the ratios and angles as
// not measured, where 0 could pass for a real value.
HRESULT VyrQelTopEdge::CheckCurvatureContinuity2(unsigned char& continuous, VyrQelTopFace*& face1,
                                                 VyrQelTopFace*& face2, double& smallRadiiRatio,
                                                 double& largeRadiiRatio, double& minAngle1, double& maxAngle1,
                                                 double& minAngle2, double& maxAngle2, int, double) const
{
  continuous = 0;
  face1 = face2 = nullptr;
  smallRadiiRatio = largeRadiiRatio = minAngle1 = maxAngle1 = minAngle2 = maxAngle2 = DBL_MAX;
  return E_NOTIMPL;
}

// Collects up to two records: one for the object linked at the abscissa, one for the external edge
// behind the spec edge. GetLinkedObject supplies both, so it has to run before specEdge is tested,
// and specEdge may be set even when no object is linked.
HRESULT VyrQelTopEdge::GetGeometries(double abscissa, VyrQelList<VyrQelTopGeometryData>& records) const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return E_FAIL;
  double linkedAbscissa = -1.0;
  VyrQelTopEdge* specEdge = nullptr;
  if (const VyrQelTopEdge* linked = GetLinkedObject(abscissa, 1, linkedAbscissa, specEdge))
  {
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    linked->GetLinkedCell(linkedAbscissa, cell, path);
    if (cell && path)
      records.Append(new VyrQelTopGeometryData(cell, path, 1, 0u, -1.0));
  }
  if (specEdge)
    if (const VyrQelTopEdgeExternal* external = manager->GetEdgeExternal(specEdge))
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      external->GetLinkedCell(0.0, cell, path);
      if (cell && path)
      {
        auto* record = new VyrQelTopGeometryData(cell, path, 1, 0u, -1.0);
        // These marks set the record apart from that of the linked object: it is external and
        // carries the number of its source.
        record->SetGeometryExternal(true);
        record->SetProjId(external->GetSourceNumber());
        records.Append(record);
      }
    }
  return records.Size() > 0 ? S_OK : E_FAIL;
}

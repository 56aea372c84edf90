/*
 * Answers questions about the edge from its CAD geometry: the tangent at a vertex, whether the two
 * faces beside it join smoothly, and the radii of curvature along it. The curvature checks first
 * find the two faces, then fill a Side for each with surface and curve, and compare principal
 * curvatures at shared parameters of the CAD edge. CheckCurvatureContinuity also needs the
 * tangency check to succeed before it samples anything. The radii methods evaluate the CAD edge
 * themselves only if VyrPvqTopTools accepts its topology, and otherwise leave the work to the base
 * class.
 */
#include "VyrQelTopEdgeTopo.h"

#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrHandOut.h"
#include "VyrMallocPtr.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPCurve.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrPvqTopTools.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdgeRadiiSamples.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrSurParam.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace
{
constexpr double kTangencyTolerance = 0.0087266463;  // half a degree, in radians
// The one answer of GetContinuity that CheckTangencyContinuity accepts as continuous.
constexpr int kTangentAnswer = 2;
// Compared with the tangent after the support's transformation, so a scaling in it counts.
constexpr double kMinimumTangentNorm = 1e-6;
// Both mean ratios must exceed this: radii of 9.6 and 10 give 0.96 and pass, while 9 and 10 give
// 0.9 and do not.
constexpr double kContinuousRadiiRatio = 0.95;
constexpr double kFlatCurvature = 2.220446049250313e-16;  // at most this, the radius is the largest double

// A curvature of 0.5 gives 2. Zero and negative values fall under the limit too, which keeps the
// division away from zero.
double RadiusOf(double curvature) { return curvature > kFlatCurvature ? 1.0 / curvature : DBL_MAX; }

// The parameter of the CAD edge at a fraction of the edge, from its start vertex; a curve that runs
// against the CAD edge is taken from its high end.
VyrCrvParam ParameterOfRatio(const VyrEdge* cadEdge, bool reversed, double ratio)
{
  VyrCrvLimits limits;
  cadEdge->GetLimits(limits);
  VyrCrvParam parameter;
  // Swapping the bounds reverses the run: on limits 0 to 8 a ratio of 0.25 gives 2, or 6 when
  // reversed.
  if (reversed)
    parameter.SetParam(ratio, limits.GetHigh(), limits.GetLow());
  else
    parameter.SetParam(ratio, limits.GetLow(), limits.GetHigh());
  return parameter;
}

// The dimension is tested before the cast, since the edge only knows its cell as a general one.
// Callers get null both for a missing cell and for one that is not of dimension 1.
VyrEdge* CadEdgeOf(const VyrQelTopEdgeTopo& edge)
{
  VyrCell* cell = edge.GetVyrCell(0.0);
  return cell && cell->GetDimension() == 1 ? static_cast<VyrEdge*>(cell) : nullptr;
}

// The two faces of the edge; E_FAIL unless there are exactly two, both non-null.
HRESULT TwoFaces(const VyrQelTopEdgeTopo& edge, VyrQelTopFace*& face1, VyrQelTopFace*& face2)
{
  const auto faces = VyrQelTopLists::Make(false);
  const HRESULT result = edge.GetConnected(VyrQelTopologicalDimension::Face, *faces, 0, 0);
  if (FAILED(result))
    return result;
  // Any other count leaves the caller's face pointers untouched, as on an edge at the border of a
  // single face.
  if (VyrQelTopLists::Count(faces.get()) != 2)
    return E_FAIL;
  face1 = static_cast<VyrQelTopFace*>(VyrQelTopLists::At(*faces, 0));
  face2 = static_cast<VyrQelTopFace*>(VyrQelTopLists::At(*faces, 1));
  return face1 && face2 ? S_OK : E_FAIL;
}

// A face seen from the CAD side: its CAD face, its surface and the curve of the edge on it.
struct Side
{
  // SurfaceOf fills this and has to run before CurveOn, which falls back on it to ask the CAD edge
  // for its curve.
  VyrFace* cadFace = nullptr;
  VyrSurface* surface = nullptr;
  const VyrPCurve* pcurve = nullptr;
};

// The CAD face and surface of a face; false when one is missing.
bool SurfaceOf(const VyrQelTopFace* face, Side& side)
{
  side.cadFace = face->GetVyrFace();
  side.surface = side.cadFace ? side.cadFace->GetSurface() : nullptr;
  return side.surface != nullptr;
}

// The curve of the edge on the face: that of the edge's use on the face, else that of the CAD edge
// on the CAD face.
bool CurveOn(const VyrQelTopEdgeTopo& edge, const VyrQelTopFace* face, const VyrEdge* cadEdge, Side& side)
{
  side.pcurve = nullptr;
  // A use on the face that has no curve does not end the search, as a later use on the same face
  // may have one.
  for (const VyrQelTopEdgeUse* use = edge.GetFirstUse(); use && !side.pcurve; use = use->GetNextRadial())
    if (use->GetFace() == face)
      side.pcurve = use->GetPCurve();
  if (!side.pcurve)
    side.pcurve = cadEdge->GetPCurve(side.cadFace);
  return side.pcurve != nullptr;
}

// The principal curvatures of a side at a parameter of the CAD edge, ordered by magnitude (smaller
// first) with their directions.
struct Curvatures
{
  // The values keep their signs and only the order goes by magnitude: -5 and 2 give a smaller of 2
  // and a larger of -5.
  double smaller = 0.0;
  double larger = 0.0;
  VyrMathVector first;
  VyrMathVector second;
};

bool CurvaturesAt(const Side& side, const VyrCrvParam& parameter, Curvatures& curvatures)
{
  VyrSurParam onSurface;
  // The curve on the face turns a parameter of the CAD edge into one of the surface, so that both
  // sides can be evaluated at the same place on the edge.
  side.pcurve->Eval(parameter, onSurface);
  double k1 = 0.0;
  double k2 = 0.0;
  VyrMathVector d1;
  VyrMathVector d2;
  if (FAILED(VyrQelMath::ComputePrincipalCurvatures(side.surface, onSurface, k1, k2, d1, d2)))
    return false;
  // The directions are swapped along with the values, because CheckCurvatureContinuity2 compares
  // them rank by rank between the two faces.
  if (std::fabs(k2) < std::fabs(k1))
  {
    std::swap(k1, k2);
    std::swap(d1, d2);
  }
  curvatures = Curvatures{k1, k2, d1, d2};
  return true;
}

// The parameter of the CAD edge at fraction t of its range.
VyrCrvParam ParameterAt(const VyrEdge* cadEdge, double t)
{
  // Unlike ParameterOfRatio, this takes no account of the curve's sense: 0 is the low limit. The
  // continuity checks compare two faces at one parameter, so the direction of travel does not
  // matter to them.
  VyrCrvLimits limits;
  cadEdge->GetLimits(limits);
  VyrCrvParam parameter;
  parameter.SetParam(t, limits.GetLow(), limits.GetHigh());
  return parameter;
}

double AngleBetween(const VyrMathVector& a, const VyrMathVector& b)
{
  // A zero vector has no direction, so its angle is taken as 0 instead of dividing by zero.
  // Otherwise the result runs from 0 to pi.
  const double norms = a.Norm() * b.Norm();
  if (norms <= 0.0)
    return 0.0;
  return std::fabs(std::acos(std::clamp((a * b) / norms, -1.0, 1.0)));
}
// The curvature of the CAD edge at parameter, through the topology's math; fails without it.
HRESULT CurvatureAt(VyrEdge* edge, const VyrMathTransformation* transformation, const VyrCrvParam& parameter,
                    double& curvature, double* point)
{
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  return services ? services->ComputeCurvature(edge, transformation, parameter, curvature, point) : E_FAIL;
}
}  // namespace

// Takes the first derivative of the CAD edge at the end where the vertex lies, turns it into the
// edge's own direction, applies the support's transformation and scales it to length 1. The
// tangent is zeroed first, so a failure before the transformation is applied leaves it zero.
HRESULT VyrQelTopEdgeTopo::GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  const VyrQelTessSupport* support = manager->GetTessSupport();
  const VyrMathTransformation* transformation = support ? support->GetTransformation() : nullptr;
  if (!transformation)
    return VYR_FAIL("the support has no transformation");
  double coefficients[12];
  const HRESULT read = transformation->GetCoefficients(coefficients);
  if (FAILED(read))
    return read;
  if (!vertex)
    return E_INVALIDARG;

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  // The ends are compared by pointer and are current vertices, so the given vertex has to be taken
  // to its current one as well. On a closed edge the start matches first and u is 0.
  const VyrQelTopVertex* current = vertex->GetCurrentVertex();
  double u = 0.0;
  if (current == start)
    u = 0.0;
  else if (current == end)
    u = 1.0;
  else
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopEdgeTopo::GetGeomTangent : %s : %u not linked to edge %u\n",
                                          vertex->IsA(), vertex->GetTag(), GetTag());
    return VYR_FAIL("the vertex is not an end of the edge");
  }

  const bool againstCad = HasStatus(VyrQelTopEdgeTopoStatus::AgainstCadEdge);
  VyrEdge* cadEdge = CadEdgeOf(*this);
  short sense = 1;
  const VyrCurve* curve = cadEdge ? cadEdge->GetCurve(&sense) : nullptr;
  const bool reversed = sense < 0;
  double vector[3] = {0.0, 0.0, 0.0};
  if (const VyrPvqTopMathEvalToolKit* evaluator = manager->GetPolyEval(); evaluator && curve)
  {
    // Two reversals can apply: the edge against the CAD edge, and the CAD edge against its curve.
    // With one of them the start, u = 0, is evaluated at 1 and the sign is -1; with both, u
    // returns to 0 and the signs cancel.
    if (againstCad)
      u = 1.0 - u;
    if (reversed)
      u = 1.0 - u;
    // A failed evaluation, like a missing evaluator or curve, leaves a zero vector, which the
    // length test further down turns into an error.
    if (u >= 0.0 && u <= 1.0 && SUCCEEDED(evaluator->EvalFirstDerivative(cadEdge, u, vector)))
    {
      const double sign = (reversed ? -1.0 : 1.0) * (againstCad ? -1.0 : 1.0);
      for (double& component : vector)
        component *= sign;
    }
    else
      vector[0] = vector[1] = vector[2] = 0.0;
  }

  // Only the first nine of the twelve coefficients are used, three to a row: a direction is turned
  // and scaled by a transformation but not shifted.
  for (int row = 0; row < 3; ++row)
    tangent[row] = coefficients[3 * row] * vector[0] + coefficients[3 * row + 1] * vector[1] +
                   coefficients[3 * row + 2] * vector[2];
  const double norm = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
  // Tested before the division, which would blow up a vector that is close to zero.
  if (norm < kMinimumTangentNorm)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopEdgeTopo::GetGeomTangent : norm to small norm=%g vt=%u, ed=%u\n",
                                          norm, vertex->GetTag(), GetTag());
    return VYR_FAIL("the tangent on the CAD edge is too short");
  }
  for (int i = 0; i < 3; ++i)
    tangent[i] /= norm;
  return S_OK;
}

// The faces are both input and output. If both are given they are used as they are, otherwise the
// two faces of the edge are looked up; they are written back only when the edge is continuous.
// S_OK with continuous at 0 is a valid answer of no, while failures mean that the question could
// not be put.
HRESULT VyrQelTopEdgeTopo::CheckTangencyContinuity(unsigned char& continuous, VyrQelTopFace*& face1,
                                                   VyrQelTopFace*& face2) const
{
  continuous = 0;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetTopData())
    return VYR_FAIL("the topology manager or its data is missing");
  VyrEdge* cadEdge = CadEdgeOf(*this);
  if (!cadEdge)
    return VYR_FAIL("the edge has no CAD edge");
  VyrQelTopFace* first = face1;
  VyrQelTopFace* second = face2;
  if (!first || !second)
  {
    const HRESULT found = TwoFaces(*this, first, second);
    if (FAILED(found))
      return found;
  }
  VyrFace* cadFace1 = first->GetVyrFace();
  VyrFace* cadFace2 = second->GetVyrFace();
  if (!cadFace1 || !cadFace2)
    return VYR_FAIL("a face beside the edge has no CAD face");
  if (VyrPvqTopTools::GetContinuity(manager->GetTopData(), cadEdge, cadFace1, cadFace2, kTangencyTolerance) ==
      kTangentAnswer)
  {
    continuous = 1;
    face1 = first;
    face2 = second;
  }
  return S_OK;
}

// Runs the tests in order: shared surface, tangency, equal orientation, then the curvatures sample
// by sample. A test that is not met returns S_OK with continuous still 0; a failure code means
// that something needed for the test was missing. The faces are reported in either case once they
// are found.
HRESULT VyrQelTopEdgeTopo::CheckCurvatureContinuity(double tolerance, int sameSurfaceIsContinuous,
                                                    unsigned char& continuous, VyrQelTopFace*& face1,
                                                    VyrQelTopFace*& face2, int samples) const
{
  continuous = 0;
  face1 = face2 = nullptr;
  const HRESULT found = TwoFaces(*this, face1, face2);
  if (FAILED(found))
    return found;
  Side sides[2];
  if (!SurfaceOf(face1, sides[0]) || !SurfaceOf(face2, sides[1]))
    return VYR_FAIL("a face beside the edge has no surface");
  // Two faces cut from one surface are accepted on request without comparing tangents or
  // curvatures.
  if (sameSurfaceIsContinuous >= 1 && sides[0].surface == sides[1].surface)
  {
    continuous = 1;
    return S_OK;
  }
  // The faces are passed in already found, so the tangency check does not look them up again.
  unsigned char tangent = 0;
  const HRESULT tangency = CheckTangencyContinuity(tangent, face1, face2);
  if (FAILED(tangency))
    return tangency;
  if (!tangent)
    return S_OK;
  VyrEdge* cadEdge = CadEdgeOf(*this);
  if (!cadEdge || !CurveOn(*this, face1, cadEdge, sides[0]) || !CurveOn(*this, face2, cadEdge, sides[1]))
    return VYR_FAIL("the edge has no CAD edge or no curve on a face beside it");
  short orientation1 = 0;
  short orientation2 = 0;
  face1->GetTopFaceOrientation(orientation1);
  face2->GetTopFaceOrientation(orientation2);
  // The curvatures below are compared with their signs, so faces of different orientation are
  // answered as not continuous without sampling.
  if (orientation1 != orientation2)
    return S_OK;
  // A sample count of 0 gives the one sample at the start of the edge.
  for (int i = 0; i <= samples; ++i)
  {
    // Both ends are included: a count of 4 samples the fractions 0, 0.25, 0.5, 0.75 and 1.
    const VyrCrvParam parameter = ParameterAt(cadEdge, samples > 0 ? static_cast<double>(i) / samples : 0.0);
    Curvatures a;
    Curvatures b;
    if (!CurvaturesAt(sides[0], parameter, a) || !CurvaturesAt(sides[1], parameter, b))
      continue;
    // The tolerance applies to curvatures, not radii: with 0.01, curvatures of 0.50 and 0.52
    // differ too much. One such sample settles the answer.
    if (std::fabs(a.smaller - b.smaller) > tolerance || std::fabs(a.larger - b.larger) > tolerance)
      return S_OK;
  }
  continuous = 1;
  return S_OK;
}

// Judges by the mean ratio of the radii instead of a tolerance on curvatures, and also reports the
// range of the angles between the matching principal directions, in radians. Tangency is not
// tested here.
HRESULT VyrQelTopEdgeTopo::CheckCurvatureContinuity2(unsigned char& continuous, VyrQelTopFace*& face1,
                                                     VyrQelTopFace*& face2, double& smallRadiiRatio,
                                                     double& largeRadiiRatio, double& minAngle1, double& maxAngle1,
                                                     double& minAngle2, double& maxAngle2, int samples,
                                                     double minCurvature) const
{
  continuous = 0;
  face1 = face2 = nullptr;
  smallRadiiRatio = largeRadiiRatio = 0.0;
  int uses = 0;
  for (const VyrQelTopEdgeUse* use = GetFirstUse(); use; use = use->GetNextRadial())
    ++uses;
  // With one use the ratios of 1 remain in the outputs if the search for two faces then fails.
  // More than two uses leave no single pair to compare, which S_FALSE reports.
  if (uses == 1)
    smallRadiiRatio = largeRadiiRatio = 1.0;
  else if (uses > 2)
    return S_FALSE;

  const HRESULT found = TwoFaces(*this, face1, face2);
  if (FAILED(found))
    return found;
  Side sides[2];
  if (!SurfaceOf(face1, sides[0]) || !SurfaceOf(face2, sides[1]))
    return VYR_FAIL("a face beside the edge has no surface");
  VyrEdge* cadEdge = CadEdgeOf(*this);
  if (!cadEdge || !CurveOn(*this, face1, cadEdge, sides[0]) || !CurveOn(*this, face2, cadEdge, sides[1]))
    return VYR_FAIL("the edge has no CAD edge or no curve on a face beside it");
  short orientation = 0;
  HRESULT read = face1->GetTopFaceOrientation(orientation);
  if (FAILED(read))
    return read;
  read = face2->GetTopFaceOrientation(orientation);
  if (FAILED(read))
    return read;

  // The first angle replaces the minimum. If no sample can be evaluated, the minimum stays at the
  // largest double and the maximum at 0.
  minAngle1 = minAngle2 = DBL_MAX;
  maxAngle1 = maxAngle2 = 0.0;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  // Curvatures below minCurvature are raised to it, so nearly flat sides compare as equal: with
  // 0.001, curvatures of 0 and 0.0005 both give a radius of 1000. minCurvature has to be above
  // zero for the radii to stay finite.
  const auto radius = [minCurvature](double k) { return 1.0 / std::max(k, minCurvature); };
  // The smaller radius is divided by the larger, so the order of the faces does not matter and 4
  // against 5 gives 0.8.
  const auto ratio = [](double a, double b) { return std::max(a, b) > 0.0 ? std::min(a, b) / std::max(a, b) : 1.0; };
  // The ends of the edge are left out: a count of 4 samples the fractions 0.25, 0.5 and 0.75,
  // which is why the sums are divided by one less than the count.
  for (int i = 1; i < samples; ++i)
  {
    const VyrCrvParam parameter = ParameterAt(cadEdge, static_cast<double>(i) / samples);
    Curvatures a;
    Curvatures b;
    if (!CurvaturesAt(sides[0], parameter, a) || !CurvaturesAt(sides[1], parameter, b))
      continue;
    const double angle1 = AngleBetween(a.first, b.first);
    const double angle2 = AngleBetween(a.second, b.second);
    minAngle1 = std::min(minAngle1, angle1);
    maxAngle1 = std::max(maxAngle1, angle1);
    minAngle2 = std::min(minAngle2, angle2);
    maxAngle2 = std::max(maxAngle2, angle2);
    print.TraPrint("/////////////////////////////////////////////////// \n");
    print.TraPrint("angleCurvMin: %f\n", angle1 * 180.0 / std::numbers::pi);
    print.TraPrint("angleCurvMax: %f\n", angle2 * 180.0 / std::numbers::pi);
    print.TraPrint("/////////////////////////////////////////////////// \n");
    // The larger curvature belongs to the small radius, and the smaller curvature to the large
    // one.
    smallRadiiRatio += ratio(radius(std::fabs(a.larger)), radius(std::fabs(b.larger)));
    largeRadiiRatio += ratio(radius(std::fabs(a.smaller)), radius(std::fabs(b.smaller)));
  }
  // Fewer than two samples leave no interior sample: the ratios stay as they are.
  if (samples > 1)
  {
    smallRadiiRatio /= samples - 1;
    largeRadiiRatio /= samples - 1;
  }
  continuous = smallRadiiRatio > kContinuousRadiiRatio && largeRadiiRatio > kContinuousRadiiRatio ? 1 : 0;
  return S_OK;
}

// Gives a radius, a ratio along the edge and a point for each tessellation node whose curvature
// can be computed. Nodes that fail are dropped, so the count may be lower than the number of
// nodes.
HRESULT VyrQelTopEdgeTopo::ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                                        unsigned char projectOnTess) const
{
  count = 0;
  radii = ratios = points = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrEdge* cadEdge = CadEdgeOf(*this);
  if (!support || !cadEdge)
    return VYR_FAIL("the support or the CAD edge is missing");
  if (!VyrPvqTopTools::IsAWdnExactTopology(cadEdge))
    return VyrQelTopEdge::ComputeRadii(count, radii, ratios, points, projectOnTess);
  short sense = 1;
  VyrQelTessCurve* onSupport = GetCurveOnSupport();
  if (!cadEdge->GetCurve(&sense) || !onSupport || onSupport->GetNumberOfPoints() < 2)
    return VYR_FAIL("the CAD edge has no curve, or the curve on the support has under two points");

  int nodes = 0;
  double* nodeRatios = nullptr;
  double* nodePoints = nullptr;
  const HRESULT got = GetTessNodesRelAbscissa(nodes, nodeRatios, nodePoints);
  // Both arrays are put under an owner before the result is tested, so they are released on the
  // failure path as well.
  const VyrMallocPtr<double[]> ownedRatios(nodeRatios);
  const VyrMallocPtr<double[]> ownedPoints(nodePoints);
  if (FAILED(got))
    return got;
  const double length = GetLengthOnTess();
  VyrQelTopEdgeRadiiSamples samples;
  for (int i = 0; i < nodes; ++i)
  {
    double curvature = 0.0;
    double cadPoint[3];
    if (FAILED(CurvatureAt(cadEdge, support->GetTransformation(),
                                ParameterOfRatio(cadEdge, sense < 0, nodeRatios[i]), curvature,
                           cadPoint)))
      continue;
    double point[3];
    double ratio = nodeRatios[i];
    // With projection, the CAD point is moved to the nearest point of the curve on the support and
    // the ratio is taken again from there: abscissa 3 on a length of 12 gives 0.25. Without it,
    // the node keeps its own point and ratio.
    if (projectOnTess == 1)
    {
      double abscissa = 0.0;
      double distance = 0.0;
      onSupport->ClosestPoint(cadPoint, point, abscissa, distance);
      ratio = length > 0.0 ? abscissa / length : 0.0;
    }
    else
      std::copy(nodePoints + 3 * i, nodePoints + 3 * i + 3, point);
    // The clamp holds the ratio between 0 and 1 even if the projected abscissa comes out slightly
    // longer than the edge.
    samples.Add(RadiusOf(curvature), std::clamp(ratio, 0.0, 1.0), point);
  }
  return samples.HandOut(count, radii, ratios, points);
}

// Here ratios come before radii, the reverse of ComputeRadii. The count and the ratios are input
// and output: they bring in the wanted places and return those whose curvature could be computed.
HRESULT VyrQelTopEdgeTopo::ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                                               unsigned char projectOnTess) const
{
  radii = points = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrEdge* cadEdge = CadEdgeOf(*this);
  if (count < 1 || !ratios || !support || !cadEdge)
    return VYR_FAIL("no ratios, or the support or the CAD edge is missing");
  if (!VyrPvqTopTools::IsAWdnExactTopology(cadEdge))
    return VyrQelTopEdge::ComputeRadiiFromAbs(count, ratios, radii, points, projectOnTess);
  short sense = 1;
  cadEdge->GetCurve(&sense);
  VyrQelTopEdgeRadiiSamples kept;
  for (int i = 0; i < count; ++i)
  {
    double curvature = 0.0;
    double cadPoint[3];
    if (FAILED(CurvatureAt(cadEdge, support->GetTransformation(),
                                ParameterOfRatio(cadEdge, sense < 0, ratios[i]), curvature,
                           cadPoint)))
      continue;
    // The point is the one on the CAD edge; projectOnTess matters only when the base class does
    // the work.
    kept.Add(RadiusOf(curvature), ratios[i], cadPoint);
  }
  // Both arrays are handed out before the caller's ratios and count are changed, so a failed
  // allocation leaves those two as they came in. The radii may already exist when the points fail,
  // hence the free.
  if (FAILED(VyrHandOut(kept.radii, radii)) || FAILED(VyrHandOut(kept.points, points)))
  {
    std::free(radii);
    radii = points = nullptr;
    return VYR_FAIL("the points or radii could not be allocated");
  }
  // No more ratios are kept than came in, so they fit the caller's array. If one of 5 is dropped,
  // the first 4 places are rewritten and the count becomes 4.
  std::copy(kept.ratios.begin(), kept.ratios.end(), ratios);
  count = kept.Count();
  return S_OK;
}

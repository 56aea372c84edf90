#include "VyrQelTopFlangeHoleServices.h"

#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double VyrQelTopFlangeHoleServices::Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

bool VyrQelTopFlangeHoleServices::Has(const VyrQelTopologicalObject* object, int flag) { return object->IsFlagged(flag) > 0; }

// Samples of a length at a step of a quarter of the topology size: at least minimum, at most
// kMaxSamples; 0 for a size that is no size.
int VyrQelTopFlangeHoleServices::SampleCount(double length, double topologySize, int minimum)
{
  if (!(topologySize > 0.0) || !(length >= 0.0))
    return 0;
  const double wanted = length / (kSampleRatio * topologySize);
  const int count = wanted >= kMaxSamples ? kMaxSamples : static_cast<int>(wanted);
  return std::max(minimum, count);
}

VyrQelTopFlangeHoleServices::Curve::~Curve()
{
  if (curve)
    curve->Release();
}

double VyrQelTopFlangeHoleServices::CurveLength(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

std::vector<VyrQelTopWire*> VyrQelTopFlangeHoleServices::BoundaryWires(VyrQelTopSkin& skin)
{
  std::vector<VyrQelTopWire*> wires;
  const VyrQelArrayOfPtr* array = skin.GetBoundaryWires();
  if (array)
    for (int index = 1; index <= array->Size(); ++index)
      wires.push_back(static_cast<VyrQelTopWire*>((*array)[index]));
  return wires;
}

// The face that the use bounds at half its edge's length.
VyrQelTopFace* VyrQelTopFlangeHoleServices::FaceAtHalf(VyrQelTopEdgeUse* use)
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return nullptr;
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return use->GetFace(0.5 * edge->GetLengthOnTess(), local, localAbscissa);
}

// The vertex at which an edge enters, following the wire's orientation.
VyrQelTopVertex* VyrQelTopFlangeHoleServices::EnteringVertex(VyrQelTopEdge* edge, int orientation)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  return orientation > 0 ? start : end;
}

double VyrQelTopFlangeHoleServices::AngleAt(VyrQelTopVertex* vertex, VyrQelTopEdge* previous, VyrQelTopEdge* edge)
{
  if (!vertex || !previous)
    return 0.0;
  return vertex->GetAngle(previous, edge, -1.0, 1, 0, 0);
}

void VyrQelTopFlangeHoleServices::SetLimit(VyrQelMapPtrToInt& limits, VyrQelTopEdge* edge, int value)
{
  if (limits.IsIn(edge))
    limits.ModifyValue(edge, value);
  else
    limits.Add(edge, value);
}

int VyrQelTopFlangeHoleServices::LimitOf(const VyrQelMapPtrToInt& limits, VyrQelTopEdge* edge)
{
  int value = 0;
  return limits.Lookup(edge, value) >= 0 ? value : 0;
}

// The mean plane of n points of a curve at equal steps; false when it cannot be made.
bool VyrQelTopFlangeHoleServices::MeanPlane(const VyrQelTessCurve* curve, int count, VyrMathPlane& plane, double& deviation)
{
  const double length = CurveLength(curve);
  std::vector<double> points(static_cast<std::size_t>(3 * count));
  int segment = 0;
  for (int k = 0; k < count; ++k)
    curve->GetCoorOnTess(k * length / count, segment, &points[static_cast<std::size_t>(3 * k)]);
  double centre[3];
  deviation = 0.0;
  if (FAILED(VyrQelMath::ComputeMeanPlane(count, points.data(), centre, plane, &deviation)))
    return false;
  return plane.IsValid();
}

// The support normal on the use's side of its edge at an abscissa, moved off the edge by a
// distance into the use's face when distance > 0.
HRESULT VyrQelTopFlangeHoleServices::NormalBeside(VyrQelTopEdgeUse* use, double abscissa, const double xyz[3], double distance,
                     double normal[3])
{
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !start->GetPointOnSupport())
    return VYR_FAIL("an edge of the hole has no start vertex on the support");
  VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
  point.SetCoordinates(xyz);
  VYR_TRY(edge->GetPointOnSupportFromUse(&point, use, abscissa));
  if (distance > 0.0)
  {
    double direction[3];
    VYR_TRY(use->GetMatDirOnTess(abscissa, distance, direction, nullptr));
    point.Displace(direction, distance, nullptr, VyrQelPointOnSupport::Geodesic);
  }
  return point.EvalDirection(normal);
}

double VyrQelTopFlangeHoleServices::AbsDot(const double normal[3], const VyrMathVector& axis)
{
  return std::fabs(normal[0] * axis.GetX() + normal[1] * axis.GetY() + normal[2] * axis.GetZ());
}


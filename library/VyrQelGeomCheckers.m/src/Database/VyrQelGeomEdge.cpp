/*
 * Answers questions about an edge: its length, its end vertices, the faces around it and the angle
 * between two of those faces. Topology comes from the database, shape from the CAD edge behind the
 * cell. The angle is measured between the two surface normals at points inside the edge, reached
 * through the edge's curve on each face, with one normal turned round when the orientations call
 * for it. Angles are in radians and the caller converts them.
 */
#include "VyrQelGeomEdge.h"

#include "VyrCrvLimits.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrPCurve.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomFace.h"
#include "VyrQelGeomVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <exception>
#include <utility>

VYR_DEFINE_POOL(VyrQelGeomEdge);

namespace
{
VyrQelGeomDatabase* DatabaseOf(const VyrQelGeomObject& object)
{
  return object.GetManager() ? object.GetManager()->GetGeomDatabase() : nullptr;
}

// The sense (+1 or -1) in which the face's boundary runs the edge; 0 when the edge is not on it.
int SenseInFace(const VyrQelGeomDatabase& database, const VyrQelGeomEdge* edge, const VyrQelGeomFace* face)
{
  // The first entry for the edge decides, even if the boundary lists it again.
  for (const VyrQelGeomDatabase::Bound& bound : database.GetBoundary(face))
    if (bound.cell == edge)
      return bound.orientation;
  return 0;
}

// One face along the edge: its surface and the edge's curve on it.
struct FaceSide
{
  const VyrSurface* surface = nullptr;
  const VyrPCurve* pcurve = nullptr;
  int sense = 0;
};

// Returns false when the side cannot be evaluated: without a pcurve there is no way from the edge
// parameter to a point of the surface. A sense of 0 still returns true and is caught later through
// the product of the orientations.
bool SideOf(const VyrQelGeomDatabase& database, const VyrQelGeomEdge* edge, const VyrEdge& cadEdge,
            const VyrQelGeomFace* face, FaceSide& side)
{
  const auto* cadFace = dynamic_cast<const VyrFace*>(face->GetTopologicalObject());
  if (!cadFace || !face->GetSurface())
    return false;
  side.surface = face->GetSurface();
  side.sense = SenseInFace(database, edge, face);
  side.pcurve = cadEdge.GetPCurve(cadFace);
  return side.pcurve != nullptr;
}

// The surface's unit normal at the edge parameter; `normal` keeps its value where it cannot be
// evaluated.
void NormalAt(const FaceSide& side, const VyrCrvParam& parameter, VyrMathVector& normal)
{
  VyrSurParam onSurface;
  side.pcurve->Eval(parameter, onSurface);
  double evaluated[3];
  if (side.surface->EvalNormal(onSurface, evaluated))
    normal = VyrMathVector(evaluated[0], evaluated[1], evaluated[2]);
}
}  // namespace

double VyrQelGeomEdge::GetLength()
{
  const auto* edge = dynamic_cast<const VyrEdge*>(GetTopologicalObject());
  if (!edge)
    return -1.0;
  // A negative _length means not measured yet, so a length of 0 is kept and not asked for again.
  if (_length < 0.0)
    _length = VyrQelWdnServices::GetLength(edge, nullptr);
  return _length;
}

void VyrQelGeomEdge::GetVertices(VyrQelGeomVertex*& start, VyrQelGeomVertex*& end) const
{
  start = end = nullptr;
  const VyrQelGeomDatabase* database = DatabaseOf(*this);
  if (!database)
    return;
  // A negative orientation marks the end vertex, any other the start. A vertex that the boundary
  // does not list leaves its pointer null, so callers have to test both.
  for (const VyrQelGeomDatabase::Bound& bound : database->GetBoundary(this))
  {
    auto* vertex = static_cast<VyrQelGeomVertex*>(bound.cell);
    if (bound.orientation < 0)
      end = vertex;
    else
      start = vertex;
  }
}

// Appends without clearing the array: the checks empty theirs before each edge, while a vertex
// gathers the faces of several edges in one array.
void VyrQelGeomEdge::GetConnectedFaces(VyrQelArrayOfPtr& faces) const
{
  if (const VyrQelGeomDatabase* database = DatabaseOf(*this))
    for (VyrQelGeomCell* face : database->GetIncidentCells(this, 2))
      faces.Append(face);
}

HRESULT VyrQelGeomEdge::EvalAngleBetweenFaces(VyrQelGeomFace* face1, VyrQelGeomFace* face2, int samples,
                                              double& min, double& max, double& mean) const
{
  // The extremes start outside the range of angles, so the first sample replaces both. A failure
  // before the sampling leaves min above max and the mean at 0.
  min = 2.0 * VyrPI;
  max = -2.0 * VyrPI;
  mean = 0.0;
  const auto* cadEdge = dynamic_cast<const VyrEdge*>(GetTopologicalObject());
  const VyrQelGeomDatabase* database = DatabaseOf(*this);
  if (!face1 || !face2 || samples < 1 || !cadEdge || !GetCurve() || !database)
    return VYR_FAIL("a face, the samples, the CAD edge, its curve or the database is missing");
  try
  {
    FaceSide first, second;
    if (!SideOf(*database, this, *cadEdge, face1, first) || !SideOf(*database, this, *cadEdge, face2, second))
      return VYR_FAIL("a face has no CAD face, no surface or no pcurve of the edge");
    VyrCrvLimits limits;
    cadEdge->GetLimits(limits);
    VyrCrvParam low = limits.GetLow(), high = limits.GetHigh();
    if (GetOrientation() < 1)
      std::swap(low, high);

    // The product is 0 when the edge is not on the boundary of one of the faces, and the next test
    // refuses it. Two coplanar faces with equal normals and orientation 1 that run the edge in
    // opposite senses give 1 * -1 * 1 * 1 = -1: the second normal is turned and the angle is pi, a
    // flat joint. If they are folded onto each other instead, their normals are opposite, and
    // turning one gives 0.
    const int convolution = first.sense * second.sense * face1->GetOrientation() * face2->GetOrientation();
    if (convolution != 1 && convolution != -1)
      return VYR_QEL_LOG_ERROR("\"Invalid convolution sign \"", E_FAIL);

    // Where a normal cannot be evaluated, the one of the previous sample stands in; these vectors
    // serve when the first sample already fails.
    VyrMathVector normal1(1.0, 0.0, 0.0), normal2(1.0, 0.0, 0.0);
    for (int i = 1; i <= samples; ++i)
    {
      VyrCrvParam parameter;
      // The ends of the edge are left out: 2 samples lie at 1/3 and 2/3 of the range, 5 samples at
      // 1/6 to 5/6.
      parameter.SetParam(static_cast<double>(i) / (samples + 1), low, high);
      NormalAt(first, parameter, normal1);
      NormalAt(second, parameter, normal2);
      VyrMathVector other = normal2;
      if (convolution == -1)
      {
        other = -other;
        if (other.Normalize() < 0)
          other = VyrMathVector(1.0, 0.0, 0.0);
      }
      const double angle = normal1.GetAngleTo(other);
      min = std::min(min, angle);
      max = std::max(max, angle);
      mean += angle;
    }
    mean /= samples;
    return S_OK;
  }
  catch (const std::exception&)
  {
    return VYR_FAIL("the modeller failed on the faces along the edge");
  }
}

void VyrQelGeomEdge::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(" \n******* Dump of GeomEdge  ***********\n");
  print->TraPrint("TopTag: %u, GeomTag: %u\n", GetTopTag(), GetGeomTag());
  print->TraPrint("Length: %f\n", GetLength());
  VyrQelGeomVertex* start = nullptr;
  VyrQelGeomVertex* end = nullptr;
  GetVertices(start, end);
  if (start && end)
    print->TraPrint("edge vertices (%u, %u)\n", start->GetTopTag(), end->GetTopTag());
  VyrQelArrayOfPtr faces;
  GetConnectedFaces(faces);
  print->TraPrint("Seen Faces (%d) :\n", faces.Size());
  for (VyrQelGeomFace* face : VyrTyped<VyrQelGeomFace>(faces))
    print->TraPrint(" face:%u \n", face->GetTopTag());
}

// Closest points and intersections on the cell database, restricted to what the edges and faces
// cover: a face projection outside the face moves onto its boundary edges, and crossings too close
// to given points are rejected.
#include "VyrQelGeomOperators.h"

#include "VyrCell.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrMathLine.h"
#include "VyrModellerError.h"
#include "VyrPCurve.h"
#include "VyrPvqDistanceMinPtCrv.h"
#include "VyrPvqDistanceMinPtSur.h"
#include "VyrPvqTopTools.h"
#include "VyrPvqTopologicalOperator.h"
#include "VyrQelBDTopoEdgeBlock.h"
#include "VyrQelBDTopoFaceBlock.h"
#include "VyrQelBDTopoPosition.h"
#include "VyrQelBDTopoRequire.h"
#include "VyrSurface.h"
#include "VyrTolerance.h"
#include "VyrWdnIntersection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// ClosestPoint also starts its boundary search from this value, so the first edge with a found
// distance below it becomes the best so far. Callers that get S_FALSE read it back as the
// distance.
constexpr double kNoDistance = 1e50;  // no projection within the maximum distance

std::uint32_t TypeOf(const Attrb* record) { return VyrQelBDTopoAttrb::GetGeomType(record); }
const VyrCurve* CurveOf(const Attrb* record) { return static_cast<const VyrCurve*>(record->geometry); }
const VyrSurface* SurfaceOf(const Attrb* record) { return static_cast<const VyrSurface*>(record->geometry); }

// The curve limits between two parameters, in increasing order.
VyrCrvLimits Between(double a, double b, const VyrCurve* curve)
{
  // An edge may run against its curve, with its start parameter above its end, so callers pass the
  // pair in either order: 5 and 2 give limits from 2 to 5.
  return VyrCrvLimits(std::min(a, b), std::max(a, b), curve);
}

// The test goes coordinate by coordinate and does not measure the real distance. With a tolerance
// of 0.01, an offset of 0.009 on all three axes is not apart, although the distance is about
// 0.0156. A difference of exactly the tolerance also counts as near.
bool Apart(const double point[3], const VyrQelXYZ& other, double tolerance)
{
  return std::fabs(point[0] - other.x) > tolerance || std::fabs(point[1] - other.y) > tolerance ||
         std::fabs(point[2] - other.z) > tolerance;
}

// Runs a minimum-distance operator, which the caller's error frame hears of when it fails.
template <class Operator>
void RunDistance(Operator* op)
{
  // The callers hold the operator as a raw pointer and their own Release is skipped by the
  // exception, so it has to be released here before the throw.
  if (op->Run() != 0)
  {
    op->Release();
    throw VyrModellerError("distance");
  }
}

void RunIntersection(VyrWdnIntersection* intersection)
{
  if (intersection->Run() != 0)
    throw VyrModellerError("intersection");
}
}  // namespace

// A zero direction becomes the X axis, so the division by the norm cannot meet zero. (0, 3, 4) has
// a square norm of 25 and gives (0, 0.6, 0.8). A vector whose square norm is exactly 1 comes back
// unchanged.
VyrMathVector VyrQelGeomOperators::UnitDirection(const VyrQelXYZ& direction)
{
  const VyrMathVector vector(direction.x, direction.y, direction.z);
  const double square = vector.SquareNorm();
  if (square == 1.0)
    return vector;
  if (square == 0.0)
    return VyrMathVector(1.0, 0.0, 0.0);
  return vector / std::sqrt(square);
}

// Projects the point on the record's curve or surface and leaves the parameter found in
// _curveParameter or _surfaceParameter, where the two overloads below pick it up. S_FALSE means
// that the face is farther than maxDistance: distance is then 1e50, result stays at zero and uv is
// not written.
HRESULT VyrQelGeomOperators::ClosestPoint(Attrb* record, const VyrQelXYZ& point, int& mode, int& position,
                                          VyrQelXYZ& result, VyrQelUV& uv, double& distance, double* maxDistance)
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  result = {0.0, 0.0, 0.0};
  if (!record->cell)
    return VYR_FAIL("the record has no cell");
  if (!VyrPvqTopTools::IsAWdnExactTopology(record->cell))
    return E_UNEXPECTED;
  if (!_attributes)
    return VYR_FAIL("the database has no attributes");
  _firstPoint.SetCoord(point.x, point.y, point.z);
  position = -1;
  // Starting from the input point means that a record which is neither an edge nor a face gives
  // that same point back as its result, with distance left as the caller had it.
  double xyz[3] = {point.x, point.y, point.z};

  if (TypeOf(record) == VyrQelGeomEdge)
  {
    const auto* block = static_cast<const VyrQelBDTopoEdgeBlock*>(record->block);
    VyrPvqDistanceMinPtCrv* op = VyrPvqCreateDistanceMin(_implicitFactory, _configuration, _firstPoint, CurveOf(record));
    VYR_QEL_BD_REQUIRE(CurveOf(record) && op, "curve && discrv");
    VYR_QEL_BD_REQUIRE(block, "pmathc");
    // The curve may extend past the edge, so the search is limited to the part between the edge's
    // two ends.
    op->SetLimits(Between(block->start, block->end, CurveOf(record)));
    RunDistance(op);
    distance = op->GetDistance();
    op->GetParam(_curveParameter);
    op->Release();
    // The operator works in the curve's own parameter, while callers expect the normalised one, so
    // uv.u is converted. _curveParameter keeps the curve's own value.
    uv.u = block->Normalised(_curveParameter.GetParam());
    CurveOf(record)->Eval(_curveParameter, VyrCrvEvalCommand::EvalPoint, xyz);
  }
  else if (TypeOf(record) == VyrQelGeomFace)
  {
    // A mode of 4 or more adds a starting guess to the mode four below it: 5 acts as 1 and also
    // reads uv as the initial parameter. With a mode below 4, uv is output only.
    const int m = mode >= 4 ? mode - 4 : mode;
    const VyrSurface* surface = SurfaceOf(record);
    VyrPvqDistanceMinPtSur* op = VyrPvqCreateDistanceMin(_implicitFactory, _configuration, _firstPoint, surface);
    VYR_QEL_BD_REQUIRE(surface && op, "surface && dissur");
    const auto* block = static_cast<const VyrQelBDTopoFaceBlock*>(record->block);
    VYR_QEL_BD_REQUIRE(block, "pmaths");
    if (block->hasLimits)
      op->SetLimits(block->limits);
    if (mode >= 4)
      op->SetInitialParam(VyrSurParam(uv.u, uv.v, surface));
    RunDistance(op);
    VYR_QEL_BD_REQUIRE(op->IsFound(), "pointsur");
    op->GetParam(_surfaceParameter);
    distance = op->GetDistance();
    op->Release();
    // The distance to the surface cannot exceed the distance to a part of it inside the same
    // limits, so a projection that is already too far ends the search before the costlier position
    // test.
    if (maxDistance && distance > *maxDistance)
    {
      distance = kNoDistance;
      return S_FALSE;
    }
    // Only this mode compares the projection with the face's real boundary. In the others the
    // point is restricted by the surface limits alone, and position stays at -1.
    if (m == 1)
    {
      VYR_QEL_BD_REQUIRE(_topologicalOperator, "_TopoOper");
      // The code tells where the projection fell. It is not updated when the result moves to the
      // boundary below, so a position of 1 can come with a point on an edge.
      position = VyrQelBDTopoPositionCode(
          _topologicalOperator->GetPosition(static_cast<const VyrFace*>(record->cell), _surfaceParameter));
      if (position == 1)
      {
        // Outside the face: the nearest point of its boundary edges.
        double best = kNoDistance;
        const Attrb* bestEdge = nullptr;
        VyrCrvParam bestParameter;
        // The first use of a face heads the chain of its edge uses, linked by nextOfFace, and that
        // chain covers the edges of all its loops.
        const auto* faceUse = static_cast<const Mfcus*>(record->firstUse);
        for (const Medus* use = faceUse ? faceUse->firstEdgeUse : nullptr; use; use = use->nextOfFace)
        {
          VYR_QEL_BD_REQUIRE(use->edge, "edge");
          const auto* edgeBlock = static_cast<const VyrQelBDTopoEdgeBlock*>(use->edge->block);
          VYR_QEL_BD_REQUIRE(edgeBlock, "pmathc");
          VyrPvqDistanceMinPtCrv* onEdge =
              VyrPvqCreateDistanceMin(_implicitFactory, _configuration, _firstPoint, CurveOf(use->edge));
          VYR_QEL_BD_REQUIRE(onEdge, "curve && discrv");
          onEdge->SetLimits(Between(edgeBlock->start, edgeBlock->end, CurveOf(use->edge)));
          RunDistance(onEdge);
          // The comparison is strict, so between edges at equal distance, such as two that meet at
          // the nearest vertex, the first in the chain is kept.
          if (onEdge->IsFound() && onEdge->GetDistance() < best)
          {
            best = onEdge->GetDistance();
            onEdge->GetParam(bestParameter);
            bestEdge = use->edge;
          }
          onEdge->Release();
        }
        // The distance to the surface no longer applies once the point moves to an edge, so the
        // limit is tested a second time with the larger boundary distance.
        distance = best;
        if (maxDistance && best > *maxDistance)
        {
          distance = kNoDistance;
          return S_FALSE;
        }
        if (bestEdge)
        {
          // The best edge belongs to several faces at once, so its uses are walked through
          // nextOfEdge until one for this face supplies a pcurve. When the face uses the edge
          // twice, the first use with a pcurve decides.
          const VyrPCurve* pcurve = nullptr;
          for (auto* use = static_cast<const Medus*>(bestEdge->firstUse); use && !pcurve; use = use->nextOfEdge)
            if (use->face == record)
              pcurve = use->pcurve;
          VYR_QEL_BD_REQUIRE(pcurve, "pcurve");
          // The pcurve takes the parameter found on the edge's 3D curve and turns it into surface
          // parameters, which saves a second projection.
          pcurve->Eval(bestParameter, _surfaceParameter);
        }
      }
    }
    uv = {_surfaceParameter.GetU(), _surfaceParameter.GetV()};
    // The point is evaluated from the final uv, so result and uv agree exactly, also after a move
    // to the boundary, where the point comes from the surface and not from the edge's curve.
    surface->EvalPoint(VyrSurParam(uv.u, uv.v, surface), xyz);
  }
  _firstPoint.SetCoord(xyz[0], xyz[1], xyz[2]);
  result = {xyz[0], xyz[1], xyz[2]};
  return S_OK;
}

// Looks up the record of the edge and passes on to the record version above. The parameter
// returned is in the curve's own range, not the normalised value, which is dropped with uv.
HRESULT VyrQelGeomOperators::ClosestPoint(VyrEdge* edge, const double point[3], double result[3], double& distance,
                                          VyrCrvParam& parameter, double* maxDistance)
{
  if (!edge || !point || !result)
    return VYR_FAIL("no edge, point or result");
  result[0] = result[1] = result[2] = 0.0;
  distance = kNoDistance;
  if (!VyrPvqTopTools::IsAWdnExactTopology(edge))
    return E_UNEXPECTED;
  Attrb* record = _attributes ? _attributes->LocateCell(edge) : nullptr;
  if (!record)
    return VYR_FAIL("the edge is not in the database");
  int mode = 1, position = -1;
  VyrQelXYZ found{0, 0, 0};
  VyrQelUV uv{0, 0};
  const HRESULT hr = ClosestPoint(record, {point[0], point[1], point[2]}, mode, position, found, uv, distance, maxDistance);
  result[0] = found.x;
  result[1] = found.y;
  result[2] = found.z;
  parameter = _curveParameter;
  return hr;
}

// Mode 1 makes the record version test the face's boundary, so a projection outside it ends on an
// edge. The parameter comes from _surfaceParameter, which then holds the pcurve's value.
HRESULT VyrQelGeomOperators::ClosestPoint(VyrFace* face, const double point[3], double result[3], double& distance,
                                          VyrSurParam& parameter, double* maxDistance)
{
  if (!face || !point || !result)
    return VYR_FAIL("no face, point or result");
  result[0] = result[1] = result[2] = 0.0;
  distance = kNoDistance;
  if (!VyrPvqTopTools::IsAWdnExactTopology(face))
    return E_UNEXPECTED;
  Attrb* record = _attributes ? _attributes->LocateCell(face) : nullptr;
  if (!record)
    return VYR_FAIL("the face is not in the database");
  int mode = 1, position = -1;
  VyrQelXYZ found{0, 0, 0};
  VyrQelUV uv{0, 0};
  const HRESULT hr = ClosestPoint(record, {point[0], point[1], point[2]}, mode, position, found, uv, distance, maxDistance);
  result[0] = found.x;
  result[1] = found.y;
  result[2] = found.z;
  parameter = _surfaceParameter;
  return hr;
}

void VyrQelGeomOperators::IntersectCurve(Attrb* edge, const VyrQelUV& t1, const VyrQelUV& t2, const VyrQelXYZ& p1,
                                         const VyrQelXYZ& p2, const VyrQelXYZ& origin, const VyrQelXYZ* directions,
                                         double& tolerance, VyrQelXYZ& point, double& t, int& found)
{
  VYR_QEL_BD_REQUIRE(edge, "Attr");
  if (!edge->cell || !VyrPvqTopTools::IsAWdnExactTopology(edge->cell))
    return;
  found = 0;
  const auto* block = static_cast<const VyrQelBDTopoEdgeBlock*>(edge->block);
  VYR_QEL_BD_REQUIRE(block && _workPlaneSurface && _curveIntersection, "p && _GeomPlan && _InterCurve");

  _firstPoint.SetCoord(origin.x, origin.y, origin.z);
  _workPlane.SetOrigin(_firstPoint);
  _firstVector = UnitDirection(directions[0]);
  _secondVector = UnitDirection(directions[1]);
  if (FAILED(_workPlane.SetVectors(_firstVector, _secondVector)))
    return;
  double xyz[3], u[3], v[3];
  _firstPoint.GetCoord(xyz);
  _firstVector.GetCoord(u);
  _secondVector.GetCoord(v);
  // The new plane is created before the old one is deleted, so a failed creation leaves the
  // operator with a surface that still exists. After the delete, the operator must get the new
  // plane before it runs again.
  VyrSurface* plane = _implicitFactory->CreatePlane(xyz, u, v);
  if (!plane)
    return;
  delete _workPlaneSurface;
  _workPlaneSurface = plane;
  _curveIntersection->SetSurface(_workPlaneSurface);
  // Setting the curve is skipped while the same edge is cut again. The limits depend on t1 and t2,
  // so they are set on each call.
  if (_curveIntersectionCell != edge->cell)
  {
    _curveIntersection->SetCurve(CurveOf(edge));
    _curveIntersectionCell = edge->cell;
  }
  _curveIntersection->SetLimits(
      Between(block->CurveParameter(t1.u), block->CurveParameter(t2.u), CurveOf(edge)));
  RunIntersection(_curveIntersection);
  _curveIntersection->BeginningPoint();
  t = t2.u;
  while (_curveIntersection->NextPoint())
  {
    _curveIntersection->GetParams(_curveParameter, _surfaceParameter);
    const double s = block->Normalised(_curveParameter.GetParam());
    // The upper bound t shrinks with each accepted crossing, so the order in which the operator
    // delivers them does not matter. Between 0 and 1, crossings at 0.7, 0.3 and 0.5 set t to 0.7,
    // then 0.3, and the last one is skipped.
    if (!(t1.u < s && s < t))
      continue;
    _workPlaneSurface->EvalPoint(_surfaceParameter, xyz);
    if (Apart(xyz, p1, tolerance) && Apart(xyz, p2, tolerance))
    {
      found = 1;
      point = {xyz[0], xyz[1], xyz[2]};
      t = s;
    }
  }
  _firstPoint.SetCoord(xyz[0], xyz[1], xyz[2]);
}

// Crosses the segment from a to b with the face. The absolute value of maximum is the room in
// sides, points and parameters. A negative maximum also asks for count -1 when the intersection
// contains a curve, as when the segment lies in the surface.
void VyrQelGeomOperators::IntersectFace(Attrb* face, const VyrQelXYZ& a, const VyrQelXYZ& b, int& maximum, int& count,
                                        int* sides, double& tolerance, VyrQelXYZ* points, VyrQelUVW* parameters)
{
  VYR_QEL_BD_REQUIRE(face, "Attr");
  if (!face->cell || !VyrPvqTopTools::IsAWdnExactTopology(face->cell))
    return;
  // A face that the small-edge pass removed keeps its cell but has lost its block: nothing to cross.
  if (TypeOf(face) == VyrQelGeomSuppressed)
    return;
  const auto* block = static_cast<const VyrQelBDTopoFaceBlock*>(face->block);
  VYR_QEL_BD_REQUIRE(block && _workLine && _faceIntersection, "p && _GeomLine && _InterFace");
  count = 0;
  const VyrMathVector d(b.x - a.x, b.y - a.y, b.z - a.z);
  const double length = d.Norm();
  if (length == 0.0)
    return;
  // The line is made longer by twice the tolerance at each end, so crossings at a or b are not
  // lost to rounding. For a length of 10 and a tolerance of 0.01, e is 0.002 and each end moves
  // out by 0.02.
  const double e = 2.0 * tolerance / length;
  const VyrMathVector from = VyrMathVector(a.x, a.y, a.z) - e * d;
  const VyrMathVector to = VyrMathVector(b.x, b.y, b.z) + e * d;
  double first[3], second[3];
  from.GetCoord(first);
  to.GetCoord(second);
  VyrCurve* line = _implicitFactory->CreateLine(first, second);
  if (!line)
    return;
  delete _workLine;
  _workLine = line;
  _firstPoint.SetCoord(first);
  _secondPoint.SetCoord(second);
  _faceIntersection->SetCurve(_workLine);
  // The curve's previous surface and limits stay while the same face is asked again.
  if (_faceIntersectionCell != face->cell)
  {
    _faceIntersection->SetSurface(SurfaceOf(face));
    // A face without limits must reset them, or it would be cut with those of the face asked
    // before it.
    if (block->hasLimits)
      _faceIntersection->SetLimits(block->limits);
    else
      _faceIntersection->SetLimits(VyrSurLimits());
    _faceIntersectionCell = face->cell;
  }
  RunIntersection(_faceIntersection);
  if (maximum < 0 && _faceIntersection->GetNumberOfCurves() >= 1)
  {
    count = -1;
    return;
  }
  VYR_QEL_BD_REQUIRE(_topologicalOperator, "_TopoOper");
  const int most = std::abs(maximum);
  _faceIntersection->BeginningPoint();
  while (count < most && _faceIntersection->NextPoint())
  {
    _faceIntersection->GetParams(_curveParameter, _surfaceParameter);
    const int code = VyrQelBDTopoPositionCode(
        _topologicalOperator->GetPosition(static_cast<const VyrFace*>(face->cell), _surfaceParameter));
    if (code == 1)
      continue;
    // Code 1, outside the face, has been skipped above. Code -1 is reported as 1 and what remains
    // as -1.
    sides[count] = code == -1 ? 1 : -1;
    parameters[count].u = _surfaceParameter.GetU();
    parameters[count].v = _surfaceParameter.GetV();
    double xyz[3];
    _workLine->Eval(_curveParameter, VyrCrvEvalCommand::EvalPoint, xyz);
    points[count] = {xyz[0], xyz[1], xyz[2]};
    // w is the distance from a along the segment, in model length and not as a ratio. For a length
    // of 10 and a tolerance of 0.01, values between -0.01 and 10.01 pass, which is narrower than
    // the lengthened line.
    const double w = ((xyz[0] - a.x) * d.GetX() + (xyz[1] - a.y) * d.GetY() + (xyz[2] - a.z) * d.GetZ()) / length;
    if (-tolerance < w && w < tolerance + length)
    {
      parameters[count].w = w;
      // The count rises only here, so the entries written for a crossing that fails the range test
      // are overwritten by the next one.
      ++count;
    }
  }
}

// Sets kind to 1 for a crossing at a, 3 at b, 2 strictly between them and 0 otherwise. For a
// crossing beyond the ends, kind stays 0 although point and t.u are written, so callers must look
// at kind first.
void VyrQelGeomOperators::IntersectLinePlane(const VyrQelXYZ& a, const VyrQelXYZ& b, const VyrQelXYZ& origin,
                                             const VyrQelXYZ* directions, double& tolerance, VyrQelUV& t,
                                             VyrQelXYZ& point, int& kind)
{
  kind = 0;
  _firstPoint.SetCoord(origin.x, origin.y, origin.z);
  _workPlane.SetOrigin(_firstPoint);
  _firstVector = UnitDirection(directions[0]);
  _secondVector = UnitDirection(directions[1]);
  if (FAILED(_workPlane.SetVectors(_firstVector, _secondVector)))
    return;
  const VyrMathPoint from(a.x, a.y, a.z);
  const VyrMathPoint to(b.x, b.y, b.z);
  VyrMathLine line;
  if (FAILED(line.Set(from, to)))
    return;
  double along = 0.0, u = 0.0, v = 0.0;
  if (line.Intersect(_workPlane, along, u, v, VyrGetDefaultTolerance().GetLengthTolerance()) != 1)
    return;
  const VyrMathPoint crossing = _workPlane.EvalPoint(u, v);
  double xyz[3];
  crossing.GetCoord(xyz);
  point = {xyz[0], xyz[1], xyz[2]};
  const VyrMathVector d = to - from;
  const double length = d.Norm();
  // The ends are tested before the interior, so a crossing within the tolerance of a or b snaps to
  // a t.u of exactly 0 or the full length, even if it lies slightly past the end.
  if (!Apart(xyz, a, tolerance))
  {
    kind = 1;
    t.u = 0.0;
  }
  else if (!Apart(xyz, b, tolerance))
  {
    kind = 3;
    t.u = length;
  }
  else
  {
    // The projection on d divided by its length gives a distance from a. With a at the origin, b
    // at (10, 0, 0) and a crossing at x = 4, it is 40 / 10 = 4.
    t.u = ((crossing - from) * d) / length;
    if (0.0 < t.u && t.u < length)
      kind = 2;
  }
}

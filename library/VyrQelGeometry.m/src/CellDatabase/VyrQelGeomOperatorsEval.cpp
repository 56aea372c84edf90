// Evaluations behind the records of the cell database: points, derivatives, normals, curvatures and
// lengths on edges (normalised parameter t) and faces (surface parameters), boxes and positions.
#include "VyrQelGeomOperators.h"

#include "VyrCell.h"
#include "VyrCurve.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrPCurve.h"
#include "VyrPvqTopTools.h"
#include "VyrPvqTopologicalOperator.h"
#include "VyrQelBDTopoEdgeBlock.h"
#include "VyrQelBDTopoFaceBlock.h"
#include "VyrQelBDTopoPosition.h"
#include "VyrQelBDTopoRequire.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurface.h"
#include "VyrVertex.h"
#include "VyrWdnMassProperties1D.h"

#include <cmath>

namespace
{
// Limit on the length of the cross product of the two first derivatives. Below it EvalCurvat has
// no usable normal and leaves both curvatures at zero.
constexpr double kDegenerateNormal = 1e-6;

std::uint32_t TypeOf(const Attrb* record) { return VyrQelBDTopoAttrb::GetGeomType(record); }

// The cast relies on the caller having checked that the record is an edge, because block has no
// type of its own. A removed record must not get here, since its block is gone.
VyrQelBDTopoEdgeBlock* EdgeBlock(const Attrb* record)
{
  VYR_QEL_BD_REQUIRE(record->block, "p");
  return static_cast<VyrQelBDTopoEdgeBlock*>(record->block);
}

VyrQelBDTopoFaceBlock* FaceBlock(const Attrb* record)
{
  VYR_QEL_BD_REQUIRE(record->block, "p");
  return static_cast<VyrQelBDTopoFaceBlock*>(record->block);
}

const VyrCurve* CurveOf(const Attrb* record) { return static_cast<const VyrCurve*>(record->geometry); }
const VyrSurface* SurfaceOf(const Attrb* record) { return static_cast<const VyrSurface*>(record->geometry); }

void Copy(const double from[3], VyrQelXYZ& to) { to = {from[0], from[1], from[2]}; }

// The arc-length operator of an edge's curve, released on every way out.
struct ArcLength
{
  // The creation can yield a null operator, so each user tests op before calling it, and the
  // destructor does the same.
  ArcLength(const VyrCurve* curve, VyrSoftwareConfiguration* configuration)
      : op(VyrWdnDynCreateMassProperties1D(curve, configuration))
  {}
  ~ArcLength()
  {
    if (op)
      op->Release();
  }
  ArcLength(const ArcLength&) = delete;
  ArcLength& operator=(const ArcLength&) = delete;
  VyrWdnMassProperties1D* op;
};
}  // namespace

// Tells whether the record can be worked on. A suppressed record passes without geometry, so a
// caller that goes on to use geometry or block must also check the type.
bool VyrQelGeomOperators::IsEvaluable(const Attrb* record)
{
  if (!record->cell || !VyrPvqTopTools::IsAWdnExactTopology(record->cell))
    return false;
  const std::uint32_t type = TypeOf(record);
  if (type != VyrQelGeomSuppressed)
    VYR_QEL_BD_REQUIRE(record->geometry, "geom");
  return true;
}

// Evaluates a vertex, an edge at the normalised uv.u or a face at (uv.u, uv.v). For other types,
// and when the record cannot be evaluated, point keeps the caller's value.
void VyrQelGeomOperators::Eval(Attrb* record, const VyrQelUV& uv, VyrQelXYZ& point)
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  if (!_attributes || !IsEvaluable(record))
    return;
  double xyz[3] = {0, 0, 0};
  switch (TypeOf(record))
  {
  case VyrQelGeomVertex:
    if (!static_cast<const VyrVertex*>(record->geometry)->GetPoint(xyz))
      return;
    break;
  case VyrQelGeomEdge:
  {
    VyrQelBDTopoEdgeBlock* block = EdgeBlock(record);
    // The parameter is kept in the block's work field, so evaluating a record changes it, and two
    // evaluations of the same record cannot run at the same time.
    block->work = VyrCrvParam(block->CurveParameter(uv.u), CurveOf(record));
    CurveOf(record)->Eval(block->work, VyrCrvEvalCommand::EvalPoint, xyz);
    break;
  }
  case VyrQelGeomFace:
  {
    VyrQelBDTopoFaceBlock* block = FaceBlock(record);
    block->work.SetParam(uv.u, uv.v, SurfaceOf(record));
    SurfaceOf(record)->EvalPoint(block->work, xyz);
    break;
  }
  default:
    return;
  }
  _firstPoint.SetCoord(xyz[0], xyz[1], xyz[2]);
  Copy(xyz, point);
}

// Writes one vector for an edge and two for a face, along u and then v, so the array needs room
// for two unless the record is known to be an edge.
void VyrQelGeomOperators::EvalDeriv(Attrb* record, const VyrQelUV& uv, VyrQelXYZ* derivatives)
{
  VYR_QEL_BD_REQUIRE(record && derivatives, "Attr && deriv");
  if (!_attributes || !IsEvaluable(record))
    return;
  if (TypeOf(record) == VyrQelGeomEdge)
  {
    VyrQelBDTopoEdgeBlock* block = EdgeBlock(record);
    block->work = VyrCrvParam(block->CurveParameter(uv.u), CurveOf(record));
    double point[3], first[3];
    CurveOf(record)->Eval(block->work, VyrCrvEvalCommand::EvalPointAndFirstDerivative, point, first);
    // From the start vertex towards the end vertex.
    const double sign = block->start > block->end ? -1.0 : 1.0;
    derivatives[0] = {sign * first[0], sign * first[1], sign * first[2]};
  }
  else if (TypeOf(record) == VyrQelGeomFace)
  {
    VyrQelBDTopoFaceBlock* block = FaceBlock(record);
    block->work.SetParam(uv.u, uv.v, SurfaceOf(record));
    VyrSurEvalLocal local;
    SurfaceOf(record)->Eval(block->work, VyrSurEvalCommand::EvalFirstDerivative, local);
    Copy(local.du, derivatives[0]);
    Copy(local.dv, derivatives[1]);
  }
}

void VyrQelGeomOperators::EvalNormal(Attrb* face, const VyrQelUV& uv, VyrQelXYZ& normal)
{
  VYR_QEL_BD_REQUIRE(face, "Attr");
  if (!_attributes || !IsEvaluable(face) || TypeOf(face) != VyrQelGeomFace)
    return;
  VyrQelBDTopoFaceBlock* block = FaceBlock(face);
  block->work.SetParam(uv.u, uv.v, SurfaceOf(face));
  double n[3] = {0, 0, 0};
  SurfaceOf(face)->EvalNormal(block->work, n);
  // The surface's normal does not know how the face uses the surface, so it is turned over for a
  // face of orientation -1.
  if (GetFaceOrientation(face) == -1)
    for (double& c : n)
      c = -c;
  Copy(n, normal);
}

// Writes one curvature for an edge and two for a face, the larger first. The face values take
// their sign from the normal du x dv, without the face orientation that EvalNormal applies.
void VyrQelGeomOperators::EvalCurvat(Attrb* record, const VyrQelUV& uv, double* curvatures)
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  if (!_attributes || !IsEvaluable(record))
    return;
  if (TypeOf(record) == VyrQelGeomEdge)
  {
    VyrQelBDTopoEdgeBlock* block = EdgeBlock(record);
    block->work = VyrCrvParam(block->CurveParameter(uv.u), CurveOf(record));
    double point[3], d1[3], d2[3];
    // d2 is read below, so _evalCommand has to be one that delivers the second derivative.
    CurveOf(record)->Eval(block->work, _evalCommand, point, d1, d2);
    const double d1d1 = VyrMathVector(d1).SquareNorm();
    // Where the first derivative vanishes the formula would divide by zero, so the curvature is
    // given as 0.
    if (d1d1 <= 0.0)
    {
      curvatures[0] = 0.0;
      return;
    }
    // The part of d2 along d1 only reflects how fast the parameter runs, so it is removed before
    // the norm is taken. On a circle of radius 2 with d1 = (0, 2, 0) and d2 = (-2, 0, 0), along is
    // 0 and the curvature is 2 / 4 = 0.5.
    const double along = VyrMathVector(d1).Dot(d2) / d1d1;
    const double normal[3] = {d2[0] - d1[0] * along, d2[1] - d1[1] * along, d2[2] - d1[2] * along};
    curvatures[0] = VyrMathVector(normal).Norm() / d1d1;
    return;
  }
  if (TypeOf(record) != VyrQelGeomFace)
    return;
  // The zeros are written before the early returns, so planes and degenerate points report no
  // curvature.
  curvatures[0] = curvatures[1] = 0.0;
  VyrQelBDTopoFaceBlock* block = FaceBlock(record);
  if (block->planar)
    return;
  block->work.SetParam(uv.u, uv.v, SurfaceOf(record));
  VyrSurEvalLocal local;
  SurfaceOf(record)->Eval(block->work, VyrSurEvalCommand::EvalSecondDerivative, local);
  const double* su = local.du;
  const double* sv = local.dv;
  const double cross[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2], su[0] * sv[1] - su[1] * sv[0]};
  const double length = VyrMathVector(cross).Norm();
  if (length < kDegenerateNormal)
    return;
  const double n[3] = {cross[0] / length, cross[1] / length, cross[2] / length};
  // e, f and g are the coefficients of the first fundamental form; l, m and p below are those of
  // the second, the second derivatives measured along the unit normal.
  const double e = VyrMathVector(su).SquareNorm(), f = VyrMathVector(su).Dot(sv),
               g = VyrMathVector(sv).SquareNorm();
  const double l = VyrMathVector(n).Dot(local.duu), m = VyrMathVector(n).Dot(local.duv),
               p = VyrMathVector(n).Dot(local.dvv);
  // The curvatures are the roots of d k² - 2 h k + (l p - m²) = 0. For a cylinder of radius 2 with
  // du = (0, 2, 0), dv = (0, 0, 1) and duu = (-2, 0, 0), e = 4, g = 1 and l = -2, so h = -1, d = 4
  // and q = 1, which gives 0 and -0.5.
  const double h = (l * g + p * e) / 2.0 - m * f;
  // Mathematically d is the square of the cross product's length, so the test against
  // kDegenerateNormal also keeps it away from zero in the divisions below.
  const double d = e * g - f * f;
  const double q = h * h - (l * p - m * m) * d;
  // Where both curvatures are equal, as on a sphere, q is zero and rounding can push it slightly
  // below, so negative values are taken as 0.
  const double r = q >= 0.0 ? std::sqrt(q) : 0.0;
  curvatures[0] = (h + r) / d;
  curvatures[1] = (h - r) / d;
}

// Turns fractions of the edge's length, counted from its start, into normalised parameters and
// points. Both output arrays need n entries.
void VyrQelGeomOperators::EvalAbcissa(const Attrb* edge, int n, const double* abscissas, double* parameters,
                                      double (*points)[3])
{
  VYR_QEL_BD_REQUIRE(edge, "Attr");
  if (!_attributes || !IsEvaluable(edge) || TypeOf(edge) != VyrQelGeomEdge)
    return;
  const VyrQelBDTopoEdgeBlock* block = EdgeBlock(edge);
  const ArcLength arc(CurveOf(edge), _configuration);
  if (!arc.op)
    return;
  const double length = block->length;
  const double towardsEnd = block->start > block->end ? -1.0 : 1.0;
  VyrCrvParam work(block->start, CurveOf(edge));
  for (int i = 0; i < n; ++i)
  {
    // Each step starts from the previous result, so only the difference is travelled. For a length
    // of 20, the fractions 0.25 and 0.75 give steps of 5 and 10. A fraction below the one before
    // it gives a negative step back towards the start.
    const double step = length * abscissas[i] - (i > 0 ? length * abscissas[i - 1] : 0.0);
    VyrCrvParam next;
    // The operator measures along the curve, so on an edge that runs against it the step changes
    // sign.
    arc.op->GetParamAtLength(work, towardsEnd * step, next);
    parameters[i] = block->Normalised(next.GetParam());
    CurveOf(edge)->Eval(next, VyrCrvEvalCommand::EvalPoint, points[i]);
    work = next;
  }
}

double VyrQelGeomOperators::GetCurveLength(const Attrb* edge) const
{
  VYR_QEL_BD_REQUIRE(edge, "Attr");
  if (!_attributes || !IsEvaluable(edge) || TypeOf(edge) != VyrQelGeomEdge)
    return 0.0;
  // This is the length stored when the edge was loaded, so nothing is integrated here.
  return EdgeBlock(edge)->length;
}

double VyrQelGeomOperators::GetCurveLength(Attrb* edge, double& t1, double& t2)
{
  VYR_QEL_BD_REQUIRE(edge, "Attr");
  if (!_attributes || !IsEvaluable(edge) || TypeOf(edge) != VyrQelGeomEdge)
    return 0.0;
  const VyrQelBDTopoEdgeBlock* block = EdgeBlock(edge);
  const ArcLength arc(CurveOf(edge), _configuration);
  if (!arc.op)
    return 0.0;
  const VyrCrvParam from(block->CurveParameter(t1), CurveOf(edge));
  const VyrCrvParam to(block->CurveParameter(t2), CurveOf(edge));
  // The absolute value makes the order of t1 and t2 irrelevant, as well as the direction of the
  // edge on its curve.
  return std::fabs(arc.op->GetLength(from, to));
}

double VyrQelGeomOperators::GetCurveParamFromLength(Attrb* edge, double& t, double& length)
{
  VYR_QEL_BD_REQUIRE(edge, "Attr");
  if (!_attributes || !IsEvaluable(edge) || TypeOf(edge) != VyrQelGeomEdge)
    return 0.0;
  VyrQelBDTopoEdgeBlock* block = EdgeBlock(edge);
  const ArcLength arc(CurveOf(edge), _configuration);
  if (!arc.op)
    return 0.0;
  const VyrCrvParam from(block->CurveParameter(t), CurveOf(edge));
  // A positive length goes from t towards the end of the edge, whichever way the curve runs, and a
  // negative one towards its start.
  arc.op->GetParamAtLength(from, block->start > block->end ? -length : length, block->work);
  return block->Normalised(block->work.GetParam());
}

// Finds the surface parameters of a point on the face. A plane projects the point itself; on other
// surfaces the answer comes from the pcurve of an edge, and point is not used. There, record must
// be a vertex or an edge of the face, otherwise result is left alone.
void VyrQelGeomOperators::GetFaceParam(Attrb* record, Attrb* face, const VyrQelXYZ& point, const VyrQelUV& t,
                                       VyrQelUV& result)
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  VYR_QEL_BD_REQUIRE(face, "AttrFace");
  // A face that the small-edge pass removed keeps its cell but has lost its block: no parameters.
  if (!_attributes || !IsEvaluable(face) || TypeOf(face) == VyrQelGeomSuppressed)
    return;
  VyrQelBDTopoFaceBlock* faceBlock = FaceBlock(face);
  if (faceBlock->planar)
  {
    const double xyz[3] = {point.x, point.y, point.z};
    SurfaceOf(face)->GetParam(xyz, faceBlock->work);
    result = {faceBlock->work.GetU(), faceBlock->work.GetV()};
    return;
  }
  const Attrb* edge = nullptr;
  double ratio = t.u;
  if (TypeOf(record) == VyrQelGeomVertex)
  {
    // A vertex has no pcurve, so an edge of the face that starts or ends at it stands in, at ratio
    // 0 or 1. The first match in the chain is taken, which fixes the side chosen when the vertex
    // lies on a seam.
    for (auto* use = static_cast<Mfcus*>(face->firstUse) ? static_cast<Mfcus*>(face->firstUse)->firstEdgeUse
                                                          : nullptr;
         use && !edge; use = use->nextOfFace)
    {
      if (use->start == record)
      {
        edge = use->edge;
        ratio = 0.0;
      }
      else if (use->end == record)
      {
        edge = use->edge;
        ratio = 1.0;
      }
    }
  }
  else if (TypeOf(record) == VyrQelGeomEdge)
    edge = record;
  if (!edge)
    return;
  const VyrPCurve* pcurve = nullptr;
  // The edge has one use per face and side, so the pcurve must come from a use that belongs to
  // this face; one from a neighbour would give parameters on another surface.
  for (auto* use = static_cast<const Medus*>(edge->firstUse); use && !pcurve; use = use->nextOfEdge)
    if (use->face == face)
      pcurve = use->pcurve;
  VYR_QEL_BD_REQUIRE(pcurve, "pcurve");
  VYR_QEL_BD_REQUIRE(edge->geometry, "curve");
  const VyrQelBDTopoEdgeBlock* block = EdgeBlock(edge);
  VyrSurParam onFace;
  pcurve->Eval(VyrCrvParam(block->CurveParameter(ratio), CurveOf(edge)), onFace);
  result = {onFace.GetU(), onFace.GetV()};
}

// Works from the cell alone, so a removed record still has a box. An empty box leaves low and high
// as they were.
void VyrQelGeomOperators::GetGeomBox(const Attrb* record, VyrQelXYZ& low, VyrQelXYZ& high) const
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  if (!_attributes || !IsEvaluable(record))
    return;
  VyrMathBox box;
  record->cell->GetBoundingBox(box);
  if (box.IsEmpty())
    return;
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  for (double& limit : limits)
    limit = static_cast<double>(static_cast<float>(limit));
  low = {limits[0], limits[2], limits[4]};
  high = {limits[1], limits[3], limits[5]};
}

void VyrQelGeomOperators::GetParamBox(const Attrb* record, VyrQelUV& low, VyrQelUV& high) const
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  if (!_attributes || !IsEvaluable(record))
    return;
  if (TypeOf(record) == VyrQelGeomEdge)
  {
    const VyrQelBDTopoEdgeBlock* block = EdgeBlock(record);
    // These are the curve's own parameters in the direction of the edge, so low.u is above high.u
    // for an edge that runs against its curve. Both v values are 1.
    low = {block->start, 1.0};
    high = {block->end, 1.0};
  }
  else if (TypeOf(record) == VyrQelGeomFace)
  {
    VyrQelBDTopoFaceBlock* block = FaceBlock(record);
    // A face without limits reports the unit square, which does not describe its surface's real
    // range.
    if (!block->hasLimits)
    {
      low = {0.0, 0.0};
      high = {1.0, 1.0};
      return;
    }
    VyrSurParam corner;
    block->limits.GetLow(corner);
    low = {corner.GetU(), corner.GetV()};
    block->limits.GetHigh(corner);
    high = {corner.GetU(), corner.GetV()};
  }
}

// The code is the one ClosestPoint uses, where 1 means outside the face. position keeps the
// caller's value when the face cannot be evaluated.
void VyrQelGeomOperators::GetPosition(Attrb* face, const VyrQelUV& uv, int& position)
{
  VYR_QEL_BD_REQUIRE(face, "Attr");
  // A removed face has no position to give, like every other removed record.
  if (!_attributes || !IsEvaluable(face) || TypeOf(face) == VyrQelGeomSuppressed)
    return;
  VYR_QEL_BD_REQUIRE(face->block && _topologicalOperator, "p && _TopoOper");
  auto* block = static_cast<VyrQelBDTopoFaceBlock*>(face->block);
  block->work.SetParam(uv.u, uv.v, SurfaceOf(face));
  position = VyrQelBDTopoPositionCode(
      _topologicalOperator->GetPosition(static_cast<const VyrFace*>(face->cell), block->work));
}

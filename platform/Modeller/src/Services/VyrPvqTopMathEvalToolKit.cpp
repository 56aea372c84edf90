/*
 * Evaluates points, first derivatives and normals on edges, faces and surfaces for callers that
 * hold topology rather than geometry. The overloads that take a ratio turn it into a curve
 * parameter within the edge's limits and pass it to the overload that takes a parameter. A missing
 * entity, geometry or output array gives E_FAIL instead of a crash.
 */
#include "VyrPvqTopMathEvalToolKit.h"

#include "VyrCrvLimits.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrSurface.h"

#include <algorithm>

// The configuration is ignored; the caller receives a newly allocated object.
VyrPvqTopMathEvalToolKit* VyrPvqCreateTopMathEvalToolKit(VyrGeoFactory* factory, VyrSoftwareConfiguration*)
{
  return new VyrPvqTopMathEvalToolKit(factory);
}

namespace
{
// Ratios outside 0 to 1 are held at the nearer end, so 1.3 counts as 1.0 and -0.2 as 0.0.
VyrCrvParam AtRatio(const VyrEdge& edge, double t)
{
  VyrCrvLimits limits;
  edge.GetLimits(limits);
  VyrCrvParam parameter;
  parameter.SetParam(std::clamp(t, 0.0, 1.0), limits.GetLow(), limits.GetHigh());
  return parameter;
}
}  // namespace

HRESULT VyrPvqTopMathEvalToolKit::EvalPoint(const VyrEdge* edge, const VyrCrvParam& parameter,
                                            double xyz[3]) const
{
  const VyrCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve || !xyz)
    return E_FAIL;
  curve->Eval(parameter, VyrCrvEvalCommand::EvalPoint, xyz);
  return S_OK;
}

HRESULT VyrPvqTopMathEvalToolKit::EvalFirstDerivative(const VyrEdge* edge, const VyrCrvParam& parameter,
                                                      double derivative[3]) const
{
  const VyrCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve || !derivative)
    return E_FAIL;
  // The null takes the place of the point, which is not wanted here.
  curve->Eval(parameter, VyrCrvEvalCommand::EvalFirstDerivative, nullptr, derivative);
  return S_OK;
}

HRESULT VyrPvqTopMathEvalToolKit::EvalPoint(const VyrEdge* edge, double t, double xyz[3]) const
{
  // AtRatio dereferences the edge, so null has to be caught first. Its result selects the
  // parameter overload, so this does not call itself.
  return edge ? EvalPoint(edge, AtRatio(*edge, t), xyz) : E_FAIL;
}

HRESULT VyrPvqTopMathEvalToolKit::EvalFirstDerivative(const VyrEdge* edge, double t,
                                                      double derivative[3]) const
{
  return edge ? EvalFirstDerivative(edge, AtRatio(*edge, t), derivative) : E_FAIL;
}

HRESULT VyrPvqTopMathEvalToolKit::EvalPoint(const VyrFace* face, const VyrSurParam& parameter,
                                            double xyz[3]) const
{
  const VyrSurface* surface = face ? face->GetSurface() : nullptr;
  if (!surface || !xyz)
    return E_FAIL;
  surface->EvalPoint(parameter, xyz);
  return S_OK;
}

HRESULT VyrPvqTopMathEvalToolKit::EvalNormal(const VyrFace* face, const VyrSurParam& parameter,
                                             double normal[3]) const
{
  const VyrSurface* surface = face ? face->GetSurface() : nullptr;
  if (!surface || !normal)
    return E_FAIL;
  // Success depends on the surface, which may have no normal at this parameter.
  return surface->EvalNormal(parameter, normal) ? S_OK : E_FAIL;
}

// Finds the normal of a surface at a place on an edge: the edge gives the point in space, and the
// surface gives its own parameter for that point. A null edge fails in EvalPoint.
HRESULT VyrPvqTopMathEvalToolKit::EvalNormal(const VyrSurface* surface, const VyrEdge* edge, double t,
                                             double normal[3]) const
{
  double xyz[3];
  if (!surface || !normal || FAILED(EvalPoint(edge, t, xyz)))
    return E_FAIL;
  VyrSurParam parameter;
  surface->GetParam(xyz, parameter);
  return surface->EvalNormal(parameter, normal) ? S_OK : E_FAIL;
}

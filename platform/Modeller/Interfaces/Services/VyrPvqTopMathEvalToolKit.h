// Points and first derivatives on edges and faces, by cell rather than by curve: the evaluator
// that callers use when they do not want to know whether a topology is exact. Created by
// VyrPvqCreateTopMathEvalToolKit on a body's factory; the caller deletes it.
#pragma once

#include "VyrResult.h"

class VyrCrvParam;
class VyrEdge;
class VyrFace;
class VyrGeoFactory;
class VyrSoftwareConfiguration;
class VyrSurParam;
class VyrSurface;

class VyrPvqTopMathEvalToolKit
{
public:
  explicit VyrPvqTopMathEvalToolKit(VyrGeoFactory* factory) : _factory(factory) {}

  VyrGeoFactory* GetFactory() const { return _factory; }

  // The point and first derivative of an edge at a parameter of its curve.
  HRESULT EvalPoint(const VyrEdge* edge, const VyrCrvParam& parameter, double xyz[3]) const;
  HRESULT EvalFirstDerivative(const VyrEdge* edge, const VyrCrvParam& parameter, double derivative[3]) const;
  // The same at a ratio t of the edge, 0 at its start vertex and 1 at its end; the derivative is
  // with respect to the edge's curve parameter.
  HRESULT EvalPoint(const VyrEdge* edge, double t, double xyz[3]) const;
  HRESULT EvalFirstDerivative(const VyrEdge* edge, double t, double derivative[3]) const;
  // The point and unit normal of a face at a parameter of its surface.
  HRESULT EvalPoint(const VyrFace* face, const VyrSurParam& parameter, double xyz[3]) const;
  HRESULT EvalNormal(const VyrFace* face, const VyrSurParam& parameter, double normal[3]) const;
  // The unit normal of a surface where an edge lying on it is at the ratio t (0 at the edge's start
  // vertex, 1 at its end); E_FAIL when the edge has no curve or the normal is degenerate there.
  HRESULT EvalNormal(const VyrSurface* surface, const VyrEdge* edge, double t, double normal[3]) const;

private:
  VyrGeoFactory* _factory;
};

// A toolkit on a factory; the configuration may be null.
VyrPvqTopMathEvalToolKit* VyrPvqCreateTopMathEvalToolKit(VyrGeoFactory* factory,
                                                         VyrSoftwareConfiguration* configuration);

// A curve of the modeller: the 3D geometry of an edge, parametrised over its natural interval.
// A circle's parameter is its angle in radians.
#pragma once

#include "VyrCrvEvalCommand.h"
#include "VyrCrvLimits.h"

#include <memory>

class VyrGeoFactory;
class VyrMathPoint;
class VyrMathVector;
struct VyrCurveGeometry;

class VyrCurve
{
public:
  VyrCurve(VyrGeoFactory* factory, std::unique_ptr<VyrCurveGeometry> geometry);
  ~VyrCurve();

  VyrGeoFactory* GetFactory() const { return _factory; }

  // "VyrLine", "VyrCircle", "VyrEllipse", "VyrHyperbola", "VyrParabola", "VyrNurbsCurve" or
  // "VyrCurve" for any other kind.
  const char* GetTypeName() const;
  bool IsATypeOf(const char* typeName) const;

  // The curve's own interval (infinite curves give the largest double and its opposite).
  void GetLimits(VyrCrvLimits& limits) const;

  // Evaluates at a parameter what the command asks; unused outputs may be null.
  void Eval(const VyrCrvParam& parameter, VyrCrvEvalCommand command, double point[3],
            double firstDerivative[3] = nullptr, double secondDerivative[3] = nullptr) const;
  void EvalPoint(const VyrCrvParam& parameter, VyrMathPoint& point) const;
  void EvalFirstDerivative(const VyrCrvParam& parameter, VyrMathVector& derivative) const;

  // Of a circle: its centre, the unit normal of its plane and its radius; false for any other curve.
  bool GetCircle(double center[3], double axis[3], double& radius) const;

  // The tolerance the modeller grants the curve: how far the edge that carries it may stray from
  // it, in millimetres. The curve of an edge has that edge's tolerance, which reading and sewing may
  // have widened; a curve that no edge carries (work geometry of a factory) has the tolerance the
  // modeller gives a new edge, kDefaultTolerance.
  static constexpr double kDefaultTolerance = 1.0e-7;
  double GetTolerance() const;

  const VyrCurveGeometry& GetGeometry() const { return *_geometry; }

private:
  VyrGeoFactory* _factory;
  std::unique_ptr<VyrCurveGeometry> _geometry;
};

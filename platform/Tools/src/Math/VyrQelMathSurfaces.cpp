// Curvatures of the modeller's surfaces.
#include "VyrQelMath.h"

#include "VyrMathVector.h"
#include "VyrSurEvalCommand.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"

#include <Eigen/Dense>

#include <cmath>

HRESULT VyrQelMath::ComputePrincipalCurvatures(VyrSurface* surface, const VyrSurParam& parameter, double& k1,
                                               double& k2, VyrMathVector& direction1, VyrMathVector& direction2)
{
  if (!surface)
    return E_INVALIDARG;
  VyrSurEvalLocal local;
  surface->Eval(parameter, VyrSurEvalCommand::EvalSecondDerivative, local);
  const VyrMathVector du(local.du), dv(local.dv), duu(local.duu), duv(local.duv), dvv(local.dvv);
  VyrMathVector normal = du ^ dv;
  // The first fundamental form must be regular: du and dv independent.
  const double e = du * du, f = du * dv, g = dv * dv;
  const double determinant = e * g - f * f;
  if (!(determinant > 1.0e-24 * e * g) || normal.Normalize() != 0)
    return E_FAIL;
  const double l = duu * normal, m = duv * normal, n = dvv * normal;

  // The shape operator, first form inverted times the second, in the (du, dv) basis.
  Eigen::Matrix2d first;
  first << e, f, f, g;
  Eigen::Matrix2d second;
  second << l, m, m, n;
  const Eigen::Matrix2d shape = first.inverse() * second;
  const Eigen::EigenSolver<Eigen::Matrix2d> solver(shape);
  // The shape operator is self-adjoint for the first form: its eigenvalues are real.
  const Eigen::Vector2d values = solver.eigenvalues().real();
  const Eigen::Matrix2d vectors = solver.eigenvectors().real();
  const int largest = values[0] >= values[1] ? 0 : 1;
  k1 = values[largest];
  k2 = values[1 - largest];
  if (std::abs(k1 - k2) <= 1.0e-12 * (std::abs(k1) + std::abs(k2)) || !vectors.allFinite())
  {
    // An umbilic: every direction is principal; take the first parameter direction and its normal.
    direction1 = du.Normalized();
    direction2 = (normal ^ direction1).Normalized();
    return S_OK;
  }
  direction1 = (du * vectors(0, largest) + dv * vectors(1, largest)).Normalized();
  direction2 = (normal ^ direction1).Normalized();
  return S_OK;
}

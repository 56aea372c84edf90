/*
 * Builds nodal shape functions from a list of terms u^a v^b w^c / (1 - w)^d and evaluates them
 * with their derivatives. The constructor computes the terms at the nodes and inverts that matrix,
 * so that function i is 1 at node i and 0 at the others. Evaluation then only combines term values
 * with the stored coefficients and changes no member.
 */
#include "VyrQelShapeFunction.h"

#include "VyrFatalError.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{
// Keeps the rational terms of pyramids finite at the apex, where they vanish with their numerator.
constexpr double kApexGap = 1e-12;
// Sizes the stack buffers of Evaluate and EvaluateDerivatives, which do not check the node count
// again and rely on the constructor's test.
constexpr int kMaxNodes = 27;

// An exponent of 0 gives 1 even for x = 0, which constant terms need at nodes on the axes.
double Power(double x, int n)
{
  double result = 1.0;
  for (int i = 0; i < n; ++i)
    result *= x;
  return result;
}

// d/dx of x^n.
double PowerDerivative(double x, int n) { return n == 0 ? 0.0 : n * Power(x, n - 1); }

// Inverts the n x n matrix in place (Gauss-Jordan with partial pivoting); false when singular.
bool Invert(std::vector<double>& matrix, int n)
{
  // Each row operation on the matrix is repeated on this identity, which has become the inverse
  // once the matrix is reduced. After a false return the matrix may be partly reduced.
  std::vector<double> inverse(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i)
    inverse[static_cast<std::size_t>(i * n + i)] = 1.0;
  auto at = [n](std::vector<double>& m, int row, int column) -> double& {
    return m[static_cast<std::size_t>(row * n + column)];
  };
  for (int column = 0; column < n; ++column)
  {
    int pivot = column;
    for (int row = column + 1; row < n; ++row)
      if (std::fabs(at(matrix, row, column)) > std::fabs(at(matrix, pivot, column)))
        pivot = row;
    if (std::fabs(at(matrix, pivot, column)) < 1e-12)
      return false;
    for (int k = 0; k < n; ++k)
    {
      std::swap(at(matrix, column, k), at(matrix, pivot, k));
      std::swap(at(inverse, column, k), at(inverse, pivot, k));
    }
    const double scale = 1.0 / at(matrix, column, column);
    for (int k = 0; k < n; ++k)
    {
      at(matrix, column, k) *= scale;
      at(inverse, column, k) *= scale;
    }
    for (int row = 0; row < n; ++row)
    {
      if (row == column)
        continue;
      // Copied, because the loop below overwrites this entry when k reaches column.
      const double factor = at(matrix, row, column);
      if (factor == 0.0)
        continue;
      for (int k = 0; k < n; ++k)
      {
        at(matrix, row, k) -= factor * at(matrix, column, k);
        at(inverse, row, k) -= factor * at(inverse, column, k);
      }
    }
  }
  matrix = std::move(inverse);
  return true;
}
}  // namespace

VyrQelShapeFunction::VyrQelShapeFunction(int parameterCount, std::vector<double> parameters,
                                         std::vector<Term> basis)
    : _parameterCount(parameterCount),
      _parameters(std::move(parameters)),
      _basis(std::move(basis))
{
  const int n = GetNumberOfNodes();
  if (n > kMaxNodes || static_cast<int>(_parameters.size()) != n * _parameterCount)
    VyrFatalErrorSimple("shape function: one parameter set per node", __FILE__, __LINE__);

  // values[i * n + k] = term k at node i; its inverse gives the coefficients.
  _coefficients.assign(static_cast<std::size_t>(n * n), 0.0);
  std::vector<double> row(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    // Parameters beyond _parameterCount stay 0, so a surface function is built with w = 0 and a
    // gap of 1.
    double uvw[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < _parameterCount; ++k)
      uvw[k] = _parameters[static_cast<std::size_t>(i * _parameterCount + k)];
    BasisValues(uvw[0], uvw[1], uvw[2], row.data());
    for (int k = 0; k < n; ++k)
      _coefficients[static_cast<std::size_t>(i * n + k)] = row[static_cast<std::size_t>(k)];
  }
  if (!Invert(_coefficients, n))
    VyrFatalErrorSimple("shape function: the basis does not separate the nodes", __FILE__, __LINE__);
}

void VyrQelShapeFunction::BasisValues(double u, double v, double w, double* values) const
{
  // At the apex w = 1 the gap becomes 1e-12 rather than 0, so u v / (1 - w) with u = v = 0 gives 0
  // instead of NaN.
  const double gap = std::fmax(1.0 - w, kApexGap);
  for (std::size_t k = 0; k < _basis.size(); ++k)
  {
    const Term& t = _basis[k];
    values[k] = Power(u, t.a) * Power(v, t.b) * Power(w, t.c) / Power(gap, t.d);
  }
}

void VyrQelShapeFunction::BasisDerivatives(double u, double v, double w, double* derivatives) const
{
  const double gap = std::fmax(1.0 - w, kApexGap);
  for (std::size_t k = 0; k < _basis.size(); ++k)
  {
    const Term& t = _basis[k];
    // For u v / (1 - w) at u = v = w = 0.5 the divisor is 0.5, so d/du is 0.5 / 0.5 = 1 and d/dw
    // is 0.25 * (0 + 1 / 0.25) = 1.
    const double divisor = Power(gap, t.d);
    const double pu = Power(u, t.a), pv = Power(v, t.b), pw = Power(w, t.c);
    derivatives[3 * k + 0] = PowerDerivative(u, t.a) * pv * pw / divisor;
    derivatives[3 * k + 1] = pu * PowerDerivative(v, t.b) * pw / divisor;
    // d/dw of w^c (1 - w)^-d = c w^(c-1) (1 - w)^-d + d w^c (1 - w)^-(d+1)
    derivatives[3 * k + 2] = pu * pv * (PowerDerivative(w, t.c) / divisor + t.d * pw / (divisor * gap));
  }
}

HRESULT VyrQelShapeFunction::Evaluate(double u, double v, double w, double* values) const
{
  if (!values)
    return E_INVALIDARG;
  const int n = GetNumberOfNodes();
  std::array<double, kMaxNodes> terms;
  BasisValues(u, v, w, terms.data());
  for (int i = 0; i < n; ++i)
  {
    double sum = 0.0;
    // The coefficients of one function lie in a column. With nodes at u = -1 and 1 and the terms 1
    // and u, column 0 is 0.5, -0.5, so function 0 is 0.5 - 0.5 u.
    for (int k = 0; k < n; ++k)
      sum += _coefficients[static_cast<std::size_t>(k * n + i)] * terms[static_cast<std::size_t>(k)];
    values[i] = sum;
  }
  return S_OK;
}

HRESULT VyrQelShapeFunction::EvaluateDerivatives(double u, double v, double w, double* derivatives) const
{
  if (!derivatives)
    return E_INVALIDARG;
  const int n = GetNumberOfNodes();
  std::array<double, 3 * kMaxNodes> terms;
  BasisDerivatives(u, v, w, terms.data());
  for (int i = 0; i < n; ++i)
    for (int p = 0; p < 3; ++p)
    {
      double sum = 0.0;
      // The output has three slots per node whatever the parameter count; those past
      // _parameterCount are written as 0.
      if (p < _parameterCount)
        for (int k = 0; k < n; ++k)
          sum +=
              _coefficients[static_cast<std::size_t>(k * n + i)] * terms[static_cast<std::size_t>(3 * k + p)];
      derivatives[3 * i + p] = sum;
    }
  return S_OK;
}

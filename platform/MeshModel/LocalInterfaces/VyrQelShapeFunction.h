// The shape functions of one kind of element, built from a polynomial basis: the functions are the
// combinations of the basis that are 1 at their own node and 0 at the others (the inverse of the
// basis's values at the nodes). A basis term is u^a v^b w^c, divided by (1 - w)^d for the rational
// terms of pyramids.
#pragma once

#include "VyrIQelShapeFunction.h"

#include <array>
#include <vector>

class VyrQelShapeFunction final : public VyrIQelShapeFunction
{
public:
  struct Term
  {
    int a, b, c, d;
  };

  // `parameters`: GetNumberOfParameters() values per node. The basis must have one term per node
  // and make the node values independent (a fatal error otherwise: the tables are ours).
  VyrQelShapeFunction(int parameterCount, std::vector<double> parameters, std::vector<Term> basis);

  int GetNumberOfNodes() const override { return static_cast<int>(_basis.size()); }
  int GetNumberOfParameters() const override { return _parameterCount; }
  const double* GetNodeParameters() const override { return _parameters.data(); }
  HRESULT Evaluate(double u, double v, double w, double* values) const override;
  HRESULT EvaluateDerivatives(double u, double v, double w, double* derivatives) const override;

private:
  void BasisValues(double u, double v, double w, double* values) const;
  void BasisDerivatives(double u, double v, double w, double* derivatives) const;

  int _parameterCount;
  std::vector<double> _parameters;
  std::vector<Term> _basis;
  std::vector<double> _coefficients;  // n x n: function i = sum over k of _coefficients[k * n + i] * term k
};

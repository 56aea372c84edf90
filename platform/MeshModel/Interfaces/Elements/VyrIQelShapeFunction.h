// The interpolation of one kind of element over its parameter space: the parameters of its nodes, and
// the value and derivatives of each node's shape function at a parameter.
//
// Parameter spaces: a line runs over [-1, 1]; a triangle and a tetrahedron are the unit simplex
// (u, v, w >= 0, u + v + w <= 1); a quadrangle and a hexahedron the cube [-1, 1]; a wedge is a
// triangle (u, v) times [-1, 1] in w; a pyramid has its base on [-1, 1]² at w = 0 and its apex at w = 1.
#pragma once

#include "VyrResult.h"

class VyrIQelShapeFunction
{
public:
  virtual ~VyrIQelShapeFunction() = default;

  // Number of nodes and of parameters (the element's dimension).
  virtual int GetNumberOfNodes() const = 0;
  virtual int GetNumberOfParameters() const = 0;

  // The parameters of the element's nodes: GetNumberOfParameters() values per node, in node order.
  virtual const double* GetNodeParameters() const = 0;

  // values[i] = N_i(u, v, w) for every node i (the unused parameters are ignored).
  virtual HRESULT Evaluate(double u, double v, double w, double* values) const = 0;
  // derivatives[3 i + k] = dN_i / d(parameter k); the entries of unused parameters are 0.
  virtual HRESULT EvaluateDerivatives(double u, double v, double w, double* derivatives) const = 0;
};

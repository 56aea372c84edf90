// The support normals at the nodes of one tess face, evaluated when first asked and kept: each
// node is located on the face and the support gives its normal there. A normal shorter than
// DBL_EPSILON leaves the node unusable. The first failure of an evaluation is returned as is.
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrResult.h"

#include <vector>

class VyrQelTessFace;
class VyrQelTessSupport;
struct VyrQelTessNode;

class VyrQelTopNodeNormals
{
public:
  VyrQelTopNodeNormals(VyrQelTessSupport* support, VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count);

  int Count() const { return _Count; }
  VyrMathPoint Position(int node) const;
  // The normal at the node (unit when asked), and whether it is usable.
  HRESULT Normal(int node, bool unit, VyrMathVector& normal, bool& usable);

private:
  enum class State : unsigned char { NotEvaluated, Usable, Unusable };
  VyrQelTessSupport* _Support = nullptr;
  VyrQelTessFace* _TessFace = nullptr;
  const VyrQelTessNode* _Nodes = nullptr;
  int _Count = 0;
  std::vector<State> _States;
  std::vector<VyrMathVector> _Normals;
};

/*
 * Evaluates the normals of the support at the nodes of a face on first request and keeps each one
 * under its node's index, so later requests skip the location on the support.
 */
#include "VyrQelTopNodeNormals.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessNode.h"

#include <cfloat>

VyrQelTopNodeNormals::VyrQelTopNodeNormals(VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                           const VyrQelTessNode* nodes, int count)
    : _Support(support),
      _TessFace(tessFace),
      _Nodes(nodes),
      _Count(nodes && count > 0 ? count : 0),
      _States(static_cast<std::size_t>(_Count), State::NotEvaluated),
      _Normals(static_cast<std::size_t>(_Count))
{
}

VyrMathPoint VyrQelTopNodeNormals::Position(int node) const { return VyrMathPoint(_Nodes[node].Position()); }

// Returning S_OK does not mean there is a normal: usable must be read first, as normal is left
// untouched when it is false.
HRESULT VyrQelTopNodeNormals::Normal(int node, bool unit, VyrMathVector& normal, bool& usable)
{
  usable = false;
  const auto slot = static_cast<std::size_t>(node);
  if (_States[slot] == State::NotEvaluated)
  {
    const VyrMathPoint position = Position(node);
    VyrQel2DPointOnSupport point(_Support, position.Data());
    VYR_TRY(point.LocateOnSupport(_TessFace, 0, 0, nullptr));
    double direction[3] = {0.0, 0.0, 0.0};
    VYR_TRY(point.EvalDirection(direction));
    _Normals[slot] = VyrMathVector(direction);
    // The state is set last, so a node whose evaluation failed is tried again, while a null
    // direction is remembered as unusable.
    _States[slot] = _Normals[slot].Norm() < DBL_EPSILON ? State::Unusable : State::Usable;
  }
  if (_States[slot] != State::Usable)
    return S_OK;
  usable = true;
  normal = unit ? _Normals[slot].Normalized() : _Normals[slot];
  return S_OK;
}

/*
 * Chains edges end to end from a start edge, in both directions. The constructor does all the
 * work: it gets the two ends with their outward directions, then lets BuildPath follow one path
 * from each. Both paths append to the same list, which is also the test for edges already taken,
 * so a closed chain stops when it meets itself. GetListOfEdges hands the result out afterwards.
 */
#include "VyrQelTopEdgePropagator.h"

#include "VyrMathVector.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <cmath>

namespace
{
constexpr int kExternal = 0x2;

VyrMathVector Tangent(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex, bool& ok)
{
  double t[3] = {0.0, 0.0, 0.0};
  ok = SUCCEEDED(edge->GetTangent(vertex, t, 0));
  return VyrMathVector(t[0], t[1], t[2]);
}
}  // namespace

VyrQelTopEdgePropagator::VyrQelTopEdgePropagator(VyrQelTopEdge* edge, unsigned char useAngle, double angle,
                                                 int edgeMask)
    : _StartEdge(edge),
      _UseAngle(useAngle),
      _Angle(angle),
      _EdgeMask(edgeMask)
{
  // Without the angle criterion the start edge must be free. A refused start leaves the list
  // empty, and GetListOfEdges then answers E_INVALIDARG.
  if (!_StartEdge || (!_UseAngle && !_StartEdge->IsFree()))
    return;
  _Edges.Append(_StartEdge);
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  VyrMathVector directions[2];
  GetExtremity(_StartEdge, ends, directions);
  for (int i = 0; i < 2; ++i)
    if (ends[i])
      BuildPath(_StartEdge, ends[i], directions[i]);
}

VyrQelTopEdgePropagator::~VyrQelTopEdgePropagator() = default;

HRESULT VyrQelTopEdgePropagator::GetListOfEdges(VyrQelListOfTopologicalObject& edges)
{
  if (!_StartEdge || _Edges.Size() == 0)
    return E_INVALIDARG;
  for (VyrQelTopologicalObject* edge : _Edges)
    if (edge)
      edges.Append(edge);
  return S_OK;
}

HRESULT VyrQelTopEdgePropagator::GetExtremity(VyrQelTopEdge* edge, VyrQelTopVertex* ends[2],
                                              VyrMathVector* directions)
{
  edge->GetCurrentVertices(ends[0], ends[1]);
  bool ok = false;
  const VyrMathVector atStart = Tangent(edge, ends[0], ok);
  // The tangent at the first vertex is reversed so that both directions point out of the edge, as
  // BuildPath expects.
  if (ok && directions)
    directions[0] = -atStart;
  const VyrMathVector atEnd = Tangent(edge, ends[1], ok);
  if (ok && directions)
    directions[1] = atEnd;
  return S_OK;
}

unsigned char VyrQelTopEdgePropagator::IsEdgeValid(VyrQelTopEdge* edge)
{
  if (!edge)
    return 0;
  // The mask bits are alternatives: one matching kind is enough, and an empty mask accepts no
  // edge.
  const bool valid = ((_EdgeMask & InactiveEdges) && !edge->IsActive()) ||
                     ((_EdgeMask & FreeEdges) && edge->IsFree()) ||
                     ((_EdgeMask & DoubleEdges) && edge->IsDouble()) ||
                     ((_EdgeMask & NonManifoldEdges) && edge->GetDegree(0) > 2);
  return valid ? 1 : 0;
}

HRESULT VyrQelTopEdgePropagator::BuildPath(VyrQelTopEdge* /*edge*/, VyrQelTopVertex* vertex,
                                           VyrMathVector& direction)
{
  // Angles are compared through their cosine, which presumes unit tangents. For an angle of 0.5
  // the limit is about 0.878: a product of 0.9 continues the path, 0.8 does not.
  const double limit = static_cast<double>(std::cos(static_cast<float>(_Angle)));
  const bool freeOnly = _StartEdge->IsFree();
  VyrQelTopVertex* current = vertex;
  VyrMathVector leaving = direction;
  while (current)
  {
    VyrQelListOfTopologicalObject candidates;
    current->GetConnected(VyrQelTopologicalDimension::Edge, candidates, kExternal, 0);
    VyrQelTopEdge* accepted = nullptr;
    VyrQelTopVertex* next = nullptr;
    VyrMathVector nextDirection;
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(candidates))
    {
      if (!candidate || _Edges.Contains(candidate) || !IsEdgeValid(candidate) ||
          (freeOnly && !candidate->IsFree()))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      candidate->GetCurrentVertices(start, end);
      bool okStart = false;
      bool okEnd = false;
      const VyrMathVector tangentStart = Tangent(candidate, start, okStart);
      const VyrMathVector tangentEnd = Tangent(candidate, end, okEnd);
      // A candidate without both tangents ends this path, not just its own trial; the edges
      // gathered so far stay.
      if (!okStart || !okEnd)
        return S_OK;
      if (start != current && end != current)
        continue;
      // Direction in which the candidate leaves the current vertex, whichever way round the edge
      // is stored.
      const VyrMathVector out = start == current ? tangentStart : -tangentEnd;
      if (_UseAngle && leaving * out < limit)
        continue;
      accepted = candidate;
      next = start == current ? end : start;
      nextDirection = start == current ? tangentEnd : -tangentStart;
      // The first candidate that passes is taken, not the best aligned, so the order of the
      // connected edges matters at a branching.
      break;
    }
    if (!accepted)
      return S_OK;
    _Edges.Append(accepted);
    if (!next)
      return E_INVALIDARG;
    current = next;
    leaving = nextDirection;
  }
  return S_OK;
}

// The updates of positions on areas across topology edits and their param slot and fix state: not
// built yet; each logs that it is missing and answers a failure or nothing.

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeCut(double, VyrQelTopEdge*, VyrQelTopEdge*,
                                                         VyrQelTopVertex*, double, double)
{
  return VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeMerge(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopEdge*,
                                                           double)
{
  return VYR_NOT_YET("positions on the topology");
}

namespace
{
// The current vertex of a vertex, or the vertex itself when it has none.
VyrQelTopVertex* Current(VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
  return current ? current : vertex;
}
}  // namespace

HRESULT VyrQelTopPositionOnArea::RescaleOntoVertex(VyrQelTopVertex* w, double tolerance)
{
  if (_ParamKind != DoubleParam)
  {
    if (_Vertex)
      _Vertex = Current(_Vertex);
    return S_FALSE;
  }
  const double length = _Edge->GetLengthOnTess();
  const double saved = _Param.asDouble;
  if (_Vertex)
  {
    _Abscissa = 0.5 * saved > _Abscissa ? 0.0 : length;
    if (_Vertex->GetCurrentVertex() == w)
      _Vertex = w;
  }
  else
    _Abscissa = saved > tolerance ? _Abscissa * length / saved : 0.5 * length;
  _SegmentIndex = 0;
  _Cached = 0;
  _Param.asDouble = 0.0;
  _ParamKind = NoParam;
  return S_OK;
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeCollapse(VyrQelTopEdge* collapsed, double tolerance)
{
  if (!_Edge || !collapsed || collapsed->IsExternal() || !collapsed->IsCollapsed())
    return E_UNEXPECTED;
  VyrQelTopVertex* w = nullptr;
  VyrQelTopVertex* other = nullptr;
  collapsed->GetCurrentVertices(w, other);
  if (!w || w != other)
    return E_FAIL;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (start != w && end != w)
    return S_OK;
  return RescaleOntoVertex(w, tolerance);
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnVertexMerge(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                             double tolerance)
{
  if (!_Edge || !_EdgeUse || !first || !second || first->IsExternal() || second->IsExternal())
    return E_UNEXPECTED;
  VyrQelTopVertex* w = first->GetHChild();
  if (!w || w != second->GetHChild() || !w->IsExternal() || !w->IsActive())
    return E_UNEXPECTED;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (start != w && end != w)
    return E_UNEXPECTED;
  return RescaleOntoVertex(w, tolerance);
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionBeforeVertexInactivation(VyrQelTopEdge*, VyrQelTopEdge*,
                                                                        VyrQelTopVertex*)
{
  return VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnVertexInactivation(VyrQelTopEdge*, VyrQelTopEdge*,
                                                                    VyrQelTopVertex*, VyrQelTopEdgeWire*,
                                                                    double)
{
  return VYR_NOT_YET("positions on the topology");
}

void VyrQelTopPositionOnArea::SetParamAsDouble(double) { VYR_NOT_YET("positions on the topology"); }

void VyrQelTopPositionOnArea::SetParamAsInt(std::int64_t) { VYR_NOT_YET("positions on the topology"); }

void VyrQelTopPositionOnArea::SetParamAsPtr(void*) { VYR_NOT_YET("positions on the topology"); }

double VyrQelTopPositionOnArea::GetParamAsDouble() const
{
  VYR_NOT_YET("positions on the topology");
  return -1.0;
}

std::int64_t VyrQelTopPositionOnArea::GetParamAsInt() const
{
  VYR_NOT_YET("positions on the topology");
  return std::int64_t{};
}

void* VyrQelTopPositionOnArea::GetParamAsPtr() const
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

void VyrQelTopPositionOnArea::ClearParam() { VYR_NOT_YET("positions on the topology"); }

void VyrQelTopPositionOnArea::SetFixed(int) { VYR_NOT_YET("positions on the topology"); }

int VyrQelTopPositionOnArea::IsFixed(int, bool) const
{
  VYR_NOT_YET("positions on the topology");
  return int{};
}

void VyrQelTopPositionOnArea::Invalidate() { VYR_NOT_YET("positions on the topology"); }

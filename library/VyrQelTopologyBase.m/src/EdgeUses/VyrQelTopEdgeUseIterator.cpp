#include "VyrQelTopEdgeUseIterator.h"

#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"

VyrQelTopEdgeUseIterator::VyrQelTopEdgeUseIterator() = default;

VyrQelTopEdgeUseIterator::VyrQelTopEdgeUseIterator(VyrQelTopEdge* edge, unsigned char activeOnly,
                                                   VyrQelTopEdgeUse* start)
  : _Edge(edge), _Start(start), _Current(start), _ActiveOnly(activeOnly)
{
}

VyrQelTopEdgeUseIterator::~VyrQelTopEdgeUseIterator()
{
  _Edge = nullptr;
  _Start = nullptr;
  _Current = nullptr;
}

HRESULT VyrQelTopEdgeUseIterator::Reset(VyrQelTopEdge* edge, unsigned char activeOnly, VyrQelTopEdgeUse* start)
{
  if (!edge)
    return E_INVALIDARG;
  _Edge = edge;
  _ActiveOnly = activeOnly;
  _Start = start;
  _Current = start;
  return S_OK;
}

VyrQelTopEdgeUse* VyrQelTopEdgeUseIterator::Next()
{
  if (!_Edge)
    return nullptr;
  // A start use that is not in the chain would make the walk wrap for ever: it stops at the second
  // wrap.
  bool wrapped = false;
  for (;;)
  {
    VyrQelTopEdgeUse* candidate = _Current ? _Current->GetNextRadial() : _Edge->GetFirstUse();
    _Current = candidate;
    if (candidate == _Start && _Start)
      return nullptr;
    if (!candidate)
    {
      // The end of the chain: without a start use the walk is over, with one it wraps.
      if (!_Start || wrapped)
        return nullptr;
      wrapped = true;
      continue;
    }
    if (!_ActiveOnly)
      return candidate;
    // An active-only walk keeps the uses whose domain, or else face, is active.
    const VyrQelTopologicalObject* owner =
      candidate->GetContour() ? candidate->GetContour()->GetChildrenAt(0) : nullptr;
    if (!owner)
    {
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      owner = candidate->GetFace(0.5 * _Edge->GetLengthOnTess(), local, localAbscissa);
      if (!owner)
        return nullptr;
    }
    if (owner->IsActive())
      return candidate;
  }
}

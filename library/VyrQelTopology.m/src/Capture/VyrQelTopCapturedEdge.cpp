/*
 * Keeps a referenced edge and path together with the tessellated curves projected from that edge,
 * held as an array of owned curve arrays with one reference per curve. A pair is set first and
 * then projected onto a support; both steps empty the old curves. Single curves can then be taken
 * out and the holes compacted. The validity flag falls when a projection fails or gives nothing,
 * or when compaction leaves no curve.
 */
#include "VyrQelTopCapturedEdge.h"

#include "VyrEdge.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

VyrQelTopCapturedEdge::~VyrQelTopCapturedEdge()
{
  if (_Edge)
    _Edge->Release();
  if (_Path)
    _Path->Release();
  _Edge = nullptr;
  _Path = nullptr;
  DeleteArrays();
}

void VyrQelTopCapturedEdge::DeleteArrays()
{
  for (VyrQelArrayOfPtr* curves : VyrTyped<VyrQelArrayOfPtr>(*this))
  {
    if (!curves)
      continue;
    for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*curves))
      if (curve)
        curve->Release();
    delete curves;
  }
  RemoveAll();
}

HRESULT VyrQelTopCapturedEdge::Set(VyrEdge* edge, VyrQelPath* path)
{
  if (!edge || !path)
    return E_INVALIDARG;
  // The new pair is referenced before the old one is released, so setting the pair already held
  // cannot destroy it in between.
  edge->AddRef();
  path->AddRef();
  if (_Edge)
    _Edge->Release();
  if (_Path)
    _Path->Release();
  _Edge = edge;
  _Path = path;
  DeleteArrays();
  _PathIndex = 0;
  _Valid = 1;
  return S_OK;
}

HRESULT VyrQelTopCapturedEdge::Project(VyrQelTessSupport* support, double tolerance)
{
  if (!support || !_Edge)
    return E_FAIL;
  DeleteArrays();
  const HRESULT projected = VyrQelTopProjectCurve::Project(support, _Edge, _Path, nullptr, tolerance, 1, *this, 1, 0);
  if (FAILED(projected) || Size() == 0)
  {
    VyrQelTraceServices::_Print->TraPrint("No projected tesscurve after projection : %d \n",
                                          static_cast<int>(_Edge->GetPersistentTag()));
    _Valid = 0;
    return S_FALSE;
  }
  return S_OK;
}

void VyrQelTopCapturedEdge::RemoveCurve(VyrQelTessCurve* curve)
{
  if (!curve)
    return;
  for (VyrQelArrayOfPtr* curves : VyrTyped<VyrQelArrayOfPtr>(*this))
  {
    for (int i = 1; curves && i <= curves->Size(); ++i)
      if ((*curves)[i] == curve)
      {
        // The slot becomes null instead of being removed, so positions stay put until Compact.
        curve->Release();
        (*curves)[i] = nullptr;
        return;
      }
  }
}

void VyrQelTopCapturedEdge::Compact()
{
  int left = 0;
  for (VyrQelArrayOfPtr* curves : VyrTyped<VyrQelArrayOfPtr>(*this))
  {
    if (!curves)
      continue;
    // Going down from the end keeps a removal from shifting the positions still to be visited.
    for (int i = curves->Size(); i >= 1; --i)
      if (!(*curves)[i])
        curves->RemovePosition(i);
    left += curves->Size();
  }
  if (left == 0)
    _Valid = 0;
}

/*
 * Hands out the cell itself as its access object, with an added reference, after checking its
 * body.
 */
#include "VyrQelGeomToolsServices.h"

#include "VyrBody.h"
#include "VyrCell.h"

HRESULT VyrQelGeomToolsServices::GetBRepAccess(VyrCell* cell, VyrBody* body, VyrBaseUnknown*& access)
{
  access = nullptr;
  if (!cell)
    return E_INVALIDARG;
  if (body && cell->GetBody() != body)
    return E_FAIL;
  cell->AddRef();
  access = cell;
  return S_OK;
}

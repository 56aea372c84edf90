// The non-manifold check: one result for every edge that bounds three faces or more.
#pragma once

#include "VyrQelGeomChkAttributedOperator.h"

class VyrQelGeomChkOperNonManifold : public VyrQelGeomChkAttributedOperator
{
public:
  using VyrQelGeomChkAttributedOperator::VyrQelGeomChkAttributedOperator;

  HRESULT Run() override;
  HRESULT Clean() override { return S_OK; }
  HRESULT DeclareAttributes() override { return S_OK; }
};

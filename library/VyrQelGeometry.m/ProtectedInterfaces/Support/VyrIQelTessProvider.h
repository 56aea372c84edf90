// The interface of a tessellation provider: it tessellates the body of a support and stores the tess
// faces and tess curves into it. Tessellate comes first and announces the counts; StoreFaces and
// StoreEdges fail with E_FAIL without a tessellation.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQelTessSupport;

extern const IID IID_VyrIQelTessProvider;

class VyrIQelTessProvider : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTessProvider)

public:
  virtual HRESULT Tessellate(VyrQelTessSupport* support, double sag, double step, double angle,
                             int curvatureOption) = 0;
  virtual HRESULT StoreFaces() = 0;
  virtual HRESULT StoreEdges() = 0;
};

using VyrIQelTessProvider_var = VyrHandle<VyrIQelTessProvider>;

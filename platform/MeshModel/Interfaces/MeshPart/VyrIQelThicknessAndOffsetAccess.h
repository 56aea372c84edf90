// The thickness and offset of the elements of a shell mesh part, as the host that holds the part's
// properties knows them: asked of the part's representation manager.
//
// The thickness is in metres; the offset is a fraction of the thickness (0 puts the shell in the
// middle of its solid, 0.5 on the solid's bottom face). A failed query means that the element has no
// value of its own, and the part's default applies.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelThicknessAndOffsetAccess;

class VyrIQelThicknessAndOffsetAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelThicknessAndOffsetAccess)

public:
  // By element number; E_FAIL when the element has no thickness (offset) of its own.
  virtual HRESULT GetThickness(int elementNumber, double& thickness) = 0;
  virtual HRESULT GetOffset(int elementNumber, double& offset) = 0;
};

using VyrIQelThicknessAndOffsetAccess_var = VyrHandle<VyrIQelThicknessAndOffsetAccess>;

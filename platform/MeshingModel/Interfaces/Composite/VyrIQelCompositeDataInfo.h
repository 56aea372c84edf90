// What a host tells about the composite laminate under a mesh part. The "Topology" component of a
// mesh part may offer it; a part without composite data answers no and lists nothing.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrRawCollPV.h"

extern const IID IID_VyrIQelCompositeDataInfo;

class VyrIQelCompositeDataInfo : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelCompositeDataInfo)

public:
  // Whether the mesh part carries composite data.
  virtual bool IsCompositeData() = 0;
  // Appends the entries of the composite definition, each a VyrIQelCompositeEntry that carries a
  // reference for the caller.
  virtual HRESULT GetCompositeEntries(VyrRawCollPV& entries) = 0;
};

using VyrIQelCompositeDataInfo_var = VyrHandle<VyrIQelCompositeDataInfo>;

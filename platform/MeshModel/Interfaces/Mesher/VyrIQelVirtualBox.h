// A box that the host gives as the support of a mesh part: an origin and three edge vectors.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelVirtualBox;

class VyrIQelVirtualBox : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelVirtualBox)

public:
  // The box's corner at its origin and its three edges from there.
  virtual HRESULT GetFrame(double origin[3], double u[3], double v[3], double w[3]) = 0;
};

using VyrIQelVirtualBox_var = VyrHandle<VyrIQelVirtualBox>;

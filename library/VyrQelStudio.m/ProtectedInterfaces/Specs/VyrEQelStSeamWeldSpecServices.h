// The imposed supports of a seam weld, kept on the host's seam-weld local specification (late type
// "VyrQelExternalCurveWeldLocalSpec"): for each support curve its tag, the direction the weld runs
// along it and the abscissas where the weld's nodes must lie. Whoever projects the weld fills it;
// the seam-weld spec and the seam-weld distribution read it through the same host object.
#pragma once

#include "VyrIQelStSeamWeldSpecServices.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"

class VyrEQelStSeamWeldSpecServices : public VyrIQelStSeamWeldSpecServices
{
  VYR_DECLARE_CLASS(VyrEQelStSeamWeldSpecServices)

public:
  VyrEQelStSeamWeldSpecServices();
  ~VyrEQelStSeamWeldSpecServices() override;

  int GetNumberOfSupports() override;
  // E_INVALIDARG for a tag below 1, an orientation other than +1 or -1, no abscissa or a null array.
  HRESULT AddSupport(unsigned int tag, int orientation, int nbAbscissas, const double* abscissas) override;
  // index from 1; abscissas is a new array for the caller. E_INVALIDARG outside the supports, E_FAIL
  // for a support without abscissa.
  HRESULT GetSupport(int index, unsigned int& tag, int& orientation, int& nbAbscissas, double*& abscissas) override;
  HRESULT RemoveAllSupports() override;

private:
  VyrRawCollint _tags;
  VyrRawCollint _orientations;
  VyrRawCollint _offsets;  // 0, then the running total of abscissas after each support
  VyrRawColldouble _abscissas;
};

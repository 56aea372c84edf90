// The size map of measured proximity sizes: one value per support node.
#include "VyrQelProximitySizeMap.h"

#include "VyrFillDictionary.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

#include <cmath>

VYR_DEFINE_CLASS(VyrQelProximitySizeMap, VyrQelSizeMapAdaptor);
VYR_REGISTER_BOA(VyrIQelSizeMap, VyrQelProximitySizeMap);

// Each node starts with the same linear size. A null or empty support leaves the map without
// values. The array is freed by the base class.
VyrQelProximitySizeMap::VyrQelProximitySizeMap(VyrQelTessSupport* support, double size)
  : VyrQelSizeMapAdaptor(support, 0.0, size)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelProximitySizeMap");
  if (support && support->GetNumberOfNodes() > 0)
  {
    _numberOfNodes = support->GetNumberOfNodes();
    _values = new float[static_cast<std::size_t>(_numberOfNodes)];
    for (int i = 0; i < _numberOfNodes; ++i)
      _values[i] = static_cast<float>(size);
  }
  _sizeImposed = 0;
}

VyrQelProximitySizeMap::~VyrQelProximitySizeMap()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelProximitySizeMap");
}

// The setters for regions change nothing and return S_FALSE, which is a success code, where the
// base class returns the failure E_NOTIMPL.
HRESULT VyrQelProximitySizeMap::SetSizeOnFace(const VyrQelTessFace*, double, double, double, double)
{
  return S_FALSE;
}

HRESULT VyrQelProximitySizeMap::SetSizeOnTria(const VyrQelTessTriangle*, double, double, double, double)
{
  return S_FALSE;
}

HRESULT VyrQelProximitySizeMap::SetSizeOnSphere(const VyrQelMathSphere*, double)
{
  return S_FALSE;
}

HRESULT VyrQelProximitySizeMap::SetSizeOnCuboid(const VyrQelMathCuboid*, double)
{
  return S_FALSE;
}

// There is nothing to update from outside; callers get S_FALSE, not an error.
HRESULT VyrQelProximitySizeMap::UpdateMap(VyrBaseUnknown*)
{
  return S_FALSE;
}

// Going from 2 back to 1 takes the exponential, going up to 2 the logarithm: a size of 2 is held
// as about 0.693 in state 2. Sizes must be positive for this. Asking for the current state
// converts nothing, so values are never converted twice.
HRESULT VyrQelProximitySizeMap::BuildUpToState(int state)
{
  // Only the form of the values changes: linear sizes in state 1, their logarithms in state 2.
  if (_state > state && state == 1)
    for (int i = 0; i < _numberOfNodes && _values; ++i)
      _values[i] = std::exp(_values[i]);
  else if (_state < state && state >= 2)
    for (int i = 0; i < _numberOfNodes && _values; ++i)
      _values[i] = std::log(_values[i]);
  _state = static_cast<short>(state);
  return S_OK;
}

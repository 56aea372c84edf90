// The solution curves of a projection, with their two lengths each.
#include "VyrQelTessCurveSol.h"

#include "VyrQelTessCurve.h"

#include <new>

// Stores curves and their pairs of numbers in two parallel arrays that grow together. Callers
// count from 1, the arrays from 0. The table holds one reference per stored curve, taken in Append
// and given back here.
VyrQelTessCurveSol::~VyrQelTessCurveSol()
{
  for (int i = 0; i < _count; ++i)
    if (_curves[i])
      _curves[i]->Release();
  delete[] _curves;
  delete[] _stats;
}

VyrQelTessCurve* VyrQelTessCurveSol::GetCurve(int i) const
{
  if (i < 1 || i > _count)
    return nullptr;
  // The caller gets its own reference and must release it.
  VyrQelTessCurve* curve = _curves[i - 1];
  if (curve)
    curve->AddRef();
  return curve;
}

void VyrQelTessCurveSol::GetStats(int i, double* stats) const
{
  if (i < 1 || i > _count || !stats)
    return;
  // Entry i = 3 reads slots 4 and 5; a refused call leaves the output untouched.
  stats[0] = _stats[2 * (i - 1)];
  stats[1] = _stats[2 * (i - 1) + 1];
}

HRESULT VyrQelTessCurveSol::Append(VyrQelTessCurve* curve, double* stats)
{
  if (!curve || !stats)
    return VYR_FAIL("no curve or no statistics");
  // Growing comes before AddRef, so a failure leaves the curve's count and the table unchanged.
  if (_count == _capacity && FAILED(Extend()))
    return VYR_FAIL("the table of solutions could not grow");
  curve->AddRef();
  _curves[_count] = curve;
  _stats[2 * _count] = stats[0];
  _stats[2 * _count + 1] = stats[1];
  ++_count;
  return S_OK;
}

HRESULT VyrQelTessCurveSol::Extend()
{
  const int capacity = _capacity + 5;
  auto* curves = new (std::nothrow) VyrQelTessCurve*[static_cast<std::size_t>(capacity)]();
  auto* stats = new (std::nothrow) double[static_cast<std::size_t>(2 * capacity)]();
  if (!curves || !stats)
  {
    delete[] curves;
    delete[] stats;
    return E_FAIL;
  }
  for (int i = 0; i < _count; ++i)
  {
    // The references move with the pointers, hence no AddRef or Release.
    curves[i] = _curves[i];
    stats[2 * i] = _stats[2 * i];
    stats[2 * i + 1] = _stats[2 * i + 1];
  }
  delete[] _curves;
  delete[] _stats;
  _curves = curves;
  _stats = stats;
  _capacity = capacity;
  return S_OK;
}

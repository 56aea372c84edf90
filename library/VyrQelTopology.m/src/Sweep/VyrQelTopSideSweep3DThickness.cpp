// Thickness of a sweep side, the distance between its two opposite 1D sides that measure it, and
// the lengths of its 1D sides, loops and exterior edges.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrTyped.h"

#include <limits>
#include <memory>

namespace
{
// Largest finite double, passed as a limit that no real distance reaches.
constexpr double kNoLimit = std::numeric_limits<double>::max();
}  // namespace

// Runs GetMaxThickness for its side effect, since one measurement fills both members. If nothing
// could be measured, the stored _MinThickness comes back as it stands.
double VyrQelTopSideSweep3D::GetMinThickness()
{
  (void)GetMaxThickness();
  return _MinThickness;
}

double VyrQelTopSideSweep3D::GetMaxThickness()
{
  // A negative _MaxThickness means not measured yet, so zero counts as a valid cached thickness. A
  // side with, say, 3 loops also leaves here with the stored value.
  if (_MaxThickness >= 0.0 || (_NumLoops != 1 && _NumLoops != 2))
    return _MaxThickness;
  const bool twoLoops = _NumLoops == 2;
  // _MaxThickness is tested again after the build, so a value set while building is kept and not
  // measured a second time. The distance then runs between sides 0 and 1 for two loops, or the
  // opposite sides 1 and 3 for one loop.
  if (FAILED(twoLoops ? Build1DSidesTwoLoops() : Build1DSidesOneLoop(kNoLimit)) || _MaxThickness >= 0.0)
    return _MaxThickness;
  (void)VyrQelTopologyServices::GetDistance(_Sides1D[twoLoops ? 0 : 1].get(),
                                            _Sides1D[twoLoops ? 1 : 3].get(), kNoLimit, kNoLimit,
                                            _MinThickness, _MaxThickness);
  return _MaxThickness;
}

// Picks the measurement by loop count; first and second matter only for one loop. A count of 0
// also reaches the one-loop method, which refuses it.
HRESULT VyrQelTopSideSweep3D::GetSideThickness(double& min, double& max, VyrQelTopSideSweep3D* first,
                                               VyrQelTopSideSweep3D* second, double minLimit, double maxLimit)
{
  if (_NumLoops > 2)
    return VYR_FAIL("the thickness of a side with more than two loops is not defined");
  if (_NumLoops == 2)
    return GetSideThicknessTwoLoops(min, max, minLimit, maxLimit);
  return GetSideThicknessOneLoop(min, max, first, second, minLimit, maxLimit);
}

// With two loops, ratio and limit take the places of minLimit and maxLimit. With one loop, ratio
// also steers how the 1D sides are built.
HRESULT VyrQelTopSideSweep3D::GetThinSideThickness(double& min, double& max, double ratio, double limit)
{
  if (_NumLoops > 2)
    return VYR_FAIL("the thickness of a side with more than two loops is not defined");
  if (_NumLoops == 2)
    return GetSideThicknessTwoLoops(min, max, ratio, limit);
  return GetThinSideThicknessOneLoop(min, max, ratio, limit);
}

HRESULT VyrQelTopSideSweep3D::GetSideThicknessTwoLoops(double& min, double& max, double minLimit,
                                                       double maxLimit)
{
  if (_NumLoops != 2)
    return VYR_FAIL("a two-loop thickness on a side without two loops");
  HRESULT result = Build1DSidesTwoLoops();
  // The limits count only for the first measurement. Once _MaxThickness is zero or more, a later
  // call with other limits gets the same stored values.
  if (SUCCEEDED(result) && _MaxThickness < 0.0)
    result = VyrQelTopologyServices::GetDistance(_Sides1D[0].get(), _Sides1D[1].get(), minLimit, maxLimit,
                                                 _MinThickness, _MaxThickness);
  // Copied on failure too, so the caller must check the result: a maximum that was never measured
  // arrives negative.
  min = _MinThickness;
  max = _MaxThickness;
  return result;
}

HRESULT VyrQelTopSideSweep3D::GetSideThicknessOneLoop(double& min, double& max, VyrQelTopSideSweep3D* first,
                                                      VyrQelTopSideSweep3D* second, double minLimit,
                                                      double maxLimit)
{
  if (_NumLoops != 1)
    return VYR_FAIL("a one-loop thickness on a side without one loop");
  // The two neighbouring sides select a different Build1DSidesOneLoop overload from the one taking
  // a ratio; the measurement and its cache are shared.
  HRESULT result = Build1DSidesOneLoop(first, second);
  if (SUCCEEDED(result) && _MaxThickness < 0.0)
    result = VyrQelTopologyServices::GetDistance(_Sides1D[1].get(), _Sides1D[3].get(), minLimit, maxLimit,
                                                 _MinThickness, _MaxThickness);
  min = _MinThickness;
  max = _MaxThickness;
  return result;
}

HRESULT VyrQelTopSideSweep3D::GetThinSideThicknessOneLoop(double& min, double& max, double ratio,
                                                          double limit)
{
  if (_NumLoops != 1)
    return VYR_FAIL("a one-loop thickness on a side without one loop");
  HRESULT result = Build1DSidesOneLoop(ratio);
  if (SUCCEEDED(result) && _MaxThickness < 0.0)
    result = VyrQelTopologyServices::GetDistance(_Sides1D[1].get(), _Sides1D[3].get(), ratio, limit,
                                                 _MinThickness, _MaxThickness);
  min = _MinThickness;
  max = _MaxThickness;
  return result;
}

HRESULT VyrQelTopSideSweep3D::GetTwoLoopsLength(double& first, double& second)
{
  // Cleared first, so an early failure leaves both lengths at 0 and not at the caller's old
  // values.
  first = second = 0.0;
  if (_NumLoops != 2 || !_ExteriorEdges)
    return VYR_FAIL("loop lengths of a side without two loops");
  VYR_TRY(Build1DSidesTwoLoops());
  first = GetSide1DLength(_Sides1D[0].get());
  second = GetSide1DLength(_Sides1D[1].get());
  // Also catches the -1 that GetSide1DLength returns for a missing wire or edge.
  if (first <= 0.0 || second <= 0.0)
    return VYR_FAIL("a loop of the side has no length");
  return S_OK;
}

// Returns -1 when the length cannot be known, while a wire without edges gives 0. One null edge
// voids the whole sum: 2, 3 and null give -1, not 5.
double VyrQelTopSideSweep3D::GetSide1DLength(VyrQelTopWire* wire) const
{
  if (!wire)
    return -1.0;
  double length = 0.0;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    if (!object)
      return -1.0;
    length += object->GetLength(1);
  }
  return length;
}

// The caller owns the returned array and must free it with delete[]. Without exterior edges it
// gets null and a total of 0.
double* VyrQelTopSideSweep3D::GetExteriorEdgeLength(double& total) const
{
  total = 0.0;
  const int n = NumExteriorEdges();
  if (n == 0)
    return nullptr;
  // Held by a unique_ptr until release, so an exception in the loop cannot leak the array.
  auto lengths = std::make_unique<double[]>(n);
  for (int i = 0; i < n; ++i)
  {
    const auto* edge = static_cast<const VyrQelTopEdge*>(_ExteriorEdges->GetAt(i));
    lengths[i] = edge ? edge->GetLength(1) : -1.0;
    total += lengths[i];
  }
  return lengths.release();
}

// Null edges are skipped here, so lengths 2, null and 3 give 5.
double VyrQelTopSideSweep3D::GetLengthExteriorEdges() const
{
  if (!_ExteriorEdges)
    return 0.0;
  double total = 0.0;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
    if (object)
      total += object->GetLength(1);
  return total;
}

// The common body of the size maps: interpolation of sizes at located points, imposed sizes at
// points and along curves, factor, lock, transition speed and imposed flags.
#include "VyrQelSizeMapAdaptor.h"

#include "VyrFillDictionary.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cmath>
#include <memory>

VYR_DEFINE_CLASS(VyrQelSizeMapAdaptor, VyrIQelSizeMap);

namespace
{
// The values and weights of the part of a triangle that holds a point: the triangle itself, or one
// of the four parts cut at the midpoints of its sides when it is split.
struct Corners
{
  int index[3];
  double weight[3];
};

// The weights belong to nodes 0, 1 and 2 as w, u and v, and the midpoints lie on sides 0-1, 1-2
// and 2-0. The weights of each part again add up to 1: u = 0.6, v = 0.1, w = 0.3 falls into the
// part at node 1 with 0.6, 0.2 and 0.2.
Corners PartOf(const int nodes[3], const int midpoints[3], bool split, double u, double v)
{
  const double w = 1.0 - u - v;
  if (!split)
    return {{nodes[0], nodes[1], nodes[2]}, {w, u, v}};
  if (u > 0.5)
    return {{midpoints[0], nodes[1], midpoints[1]}, {2.0 * w, u - (v + w), 2.0 * v}};
  if (v > 0.5)
    return {{midpoints[2], midpoints[1], nodes[2]}, {2.0 * w, 2.0 * u, v - (u + w)}};
  if (w > 0.5)
    return {{nodes[0], midpoints[0], midpoints[2]}, {w - (u + v), 2.0 * u, 2.0 * v}};
  // No coordinate exceeds one half, so the point lies in the central part; a point exactly on its
  // border is counted here too. Each midpoint is weighted by the coordinate of the node opposite
  // it.
  return {{midpoints[1], midpoints[2], midpoints[0]}, {1.0 - 2.0 * w, 1.0 - 2.0 * u, 1.0 - 2.0 * v}};
}

// The numbers of the triangle's nodes; false when one is missing or has no value in the map (a node
// added to the support after the map was built).
bool NodeNumbers(const VyrQelTessTriangle* triangle, int nodeCount, int nodes[3])
{
  for (int k = 0; k < 3; ++k)
  {
    if (!triangle->nodes[k] || triangle->nodes[k]->number < 0 || triangle->nodes[k]->number >= nodeCount)
      return false;
    nodes[k] = triangle->nodes[k]->number;
  }
  return true;
}
}  // namespace

// The rate is the transition speed less 1, so the default speed is the square root of 2.
VyrQelSizeMapAdaptor::VyrQelSizeMapAdaptor(VyrQelTessSupport* support, double minSize, double meshSize)
  : _support(support), _meshSize(meshSize), _minSize(minSize), _rate(std::sqrt(2.0) - 1.0)
{
  static const VyrSwitch oldSizeMapMode("VyrQelOldSizeMapMode");
  // With the switch on, the queries for imposed flags answer S_FALSE.
  if (oldSizeMapMode.IsOn())
    _imposedActive = 0;
}

// The three arrays belong to the map; the support is only referred to and isn't deleted.
VyrQelSizeMapAdaptor::~VyrQelSizeMapAdaptor()
{
  delete[] _values;
  delete[] _splitTable;
  delete[] _imposed;
  _support = nullptr;
}

double VyrQelSizeMapAdaptor::GetTransitionSpeed() const
{
  return _rate + 1.0;
}

void VyrQelSizeMapAdaptor::SetCurrent(void*)
{
}

// Speeds below 1 are refused, and those up to 1.05 are raised to it: 1.02 gives a rate of 0.05. A
// map in state 2 is taken back to 1, so that the next size query builds it again with the new
// rate.
HRESULT VyrQelSizeMapAdaptor::SetTransitionSpeed(double speed)
{
  if (speed < 1.0)
    return E_INVALIDARG;
  _rate = std::max(1.05, speed) - 1.0;
  if (_state == 2)
    return BuildUpToState(1);
  return S_OK;
}

// The factor is applied when a size is read at a point; stored values don't change.
HRESULT VyrQelSizeMapAdaptor::SetFactor(double factor)
{
  if (factor < 0.0)
    return E_INVALIDARG;
  _factor = factor;
  return S_OK;
}

// The values are logarithms in state 2, so sizes are interpolated geometrically: halfway between 1
// and 4 the result is 2. The lock is applied after the factor and can only lower the size.
HRESULT VyrQelSizeMapAdaptor::GetSize(const VyrQel2DPointOnSupport* point, double& size)
{
  size = 0.0;
  if (!point || FAILED(BuildUpToState(2)))
    return VYR_FAIL("no point, or the size map could not be built");
  const VyrQelTessTriangle* triangle = point->GetTessTriangle();
  int nodes[3];
  if (!triangle || !_values || !NodeNumbers(triangle, _numberOfNodes, nodes))
    return VYR_FAIL("the point has no triangle, or the map no values at its nodes");
  // A mark beyond the numbered triangles was written after the map split them: no corner values.
  const int s = triangle->mark;
  const bool split = s >= 0 && s < _numberOfSplitTriangles;
  int midpoints[3] = {0, 0, 0};
  // Midpoint values follow the node values, three per split triangle: with 100 nodes, triangle 2
  // uses 106 to 108.
  if (split)
    for (int k = 0; k < 3; ++k)
      midpoints[k] = _numberOfNodes + 3 * s + k;
  const Corners part = PartOf(nodes, midpoints, split, point->GetU(), point->GetV());
  double exponent = 0.0;
  for (int k = 0; k < 3; ++k)
    exponent += part.weight[k] * _values[part.index[k]];
  size = std::exp(exponent) * _factor;
  if (_lockSize > 0.0 && size > _lockSize)
    size = _lockSize;
  return S_OK;
}

// Gives the plain stored size, without the factor or the lock that apply at points.
HRESULT VyrQelSizeMapAdaptor::GetSizeOnNode(int node, double& size)
{
  size = 0.0;
  VYR_TRY(BuildUpToState(2));
  if (node < 0 || node >= _numberOfNodes)
    return E_INVALIDARG;
  if (!_values)
    return VYR_FAIL("the size map has no values");
  size = std::exp(static_cast<double>(_values[node]));
  return S_OK;
}

HRESULT VyrQelSizeMapAdaptor::GetState(int& state)
{
  state = _state;
  return S_OK;
}

HRESULT VyrQelSizeMapAdaptor::SetSizeOnPoint(const VyrQel2DPointOnSupport* point, double size, double minSize)
{
  return SetSizeOnPointInternal(point, size, minSize, 0);
}

// Lowers the value of a single corner, the one nearest by weight, and not all three. A negative
// minimum selects the map's own. State 1 is needed because there the values are linear and can be
// compared with a size.
HRESULT VyrQelSizeMapAdaptor::SetSizeOnPointInternal(const VyrQel2DPointOnSupport* point, double size,
                                                     double minSize, int imposed)
{
  if (!point)
    return VYR_FAIL("no point");
  const double applied = std::max(size, minSize < 0.0 ? _minSize : minSize);
  if (FAILED(BuildUpToState(1)))
    return VYR_FAIL("the size map could not be initialised");
  const VyrQelTessTriangle* triangle = point->GetTessTriangle();
  int nodes[3];
  if (!triangle || !_values || !NodeNumbers(triangle, _numberOfNodes, nodes))
    return VYR_FAIL("the point has no triangle, or the map no values at its nodes");
  const int s = triangle->mark;
  const bool split = s >= 0 && s < _numberOfSplitTriangles && _splitTable;
  int midpoints[3] = {0, 0, 0};
  // In state 1 the places of the midpoint values come from the split table, where the size query
  // computes them.
  if (split)
    for (int k = 0; k < 3; ++k)
      midpoints[k] = _splitTable[3 * s + k];
  const Corners part = PartOf(nodes, midpoints, split, point->GetU(), point->GetV());
  // The corner of the largest weight; ties go to the second node, then the third.
  int best = 1;
  if (part.weight[2] > part.weight[best])
    best = 2;
  if (part.weight[0] > part.weight[best])
    best = 0;
  const int corner = part.index[best];
  if (imposed == 0)
    _values[corner] = static_cast<float>(std::min(static_cast<double>(_values[corner]), applied));
  else
    StoreImposedValue(corner, applied);
  return S_OK;
}

// The size is imposed at each point and halfway between neighbours, so 5 points give 9 places.
// Results of the single places aren't checked: one that can't be located is passed over and S_OK
// still returned.
HRESULT VyrQelSizeMapAdaptor::SetSizeOnCurve(const VyrQelTessCurve* curve, double size, double, double,
                                             double minSize)
{
  if (!curve)
    return E_INVALIDARG;
  if (minSize < 0.0)
    minSize = _minSize;
  const double applied = std::max(size, minSize);
  if (FAILED(BuildUpToState(1)))
    return VYR_FAIL("the size map could not be initialised");
  double* points = nullptr;
  const int count = curve->GetCompactedCoordinates(points, nullptr);
  // Takes over the array at once, so it is freed on the early return as well.
  const std::unique_ptr<double[]> own(points);
  if (!points || count < 1)
    return VYR_FAIL("the curve has no compacted points");
  VyrQel2DPointOnSupport cursor(_support, nullptr);
  auto impose = [&](const double* xyz) {
    cursor.SetCoordinates(xyz);
    cursor.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 1, nullptr);
    SetSizeOnPointInternal(&cursor, applied, minSize, 1);
  };
  for (int i = 0; i < count; ++i)
  {
    if (i >= 1)
    {
      const double middle[3] = {0.5 * (points[3 * (i - 1)] + points[3 * i]),
                                0.5 * (points[3 * (i - 1) + 1] + points[3 * i + 1]),
                                0.5 * (points[3 * (i - 1) + 2] + points[3 * i + 2])};
      impose(middle);
    }
    impose(points + 3 * i);
  }
  return S_OK;
}

// This and the next three setters do nothing here; a derived map that supports such regions has to
// supply them.
HRESULT VyrQelSizeMapAdaptor::SetSizeOnFace(const VyrQelTessFace*, double, double, double, double)
{
  return E_NOTIMPL;
}

HRESULT VyrQelSizeMapAdaptor::SetSizeOnTria(const VyrQelTessTriangle*, double, double, double, double)
{
  return E_NOTIMPL;
}

HRESULT VyrQelSizeMapAdaptor::SetSizeOnSphere(const VyrQelMathSphere*, double)
{
  return E_NOTIMPL;
}

HRESULT VyrQelSizeMapAdaptor::SetSizeOnCuboid(const VyrQelMathCuboid*, double)
{
  return E_NOTIMPL;
}

// Can only lower a node's size. Zero and negative sizes are refused, as they have no logarithm for
// state 2. The map's minimum size isn't applied.
HRESULT VyrQelSizeMapAdaptor::SetSizeOnNode(int node, double size)
{
  VYR_TRY(BuildUpToState(1));
  if (node < 0 || node >= _numberOfNodes || size <= 0.0)
    return E_INVALIDARG;
  if (!_values)
    return VYR_FAIL("the size map has no values");
  _values[node] = static_cast<float>(std::min(static_cast<double>(_values[node]), size));
  return S_OK;
}

HRESULT VyrQelSizeMapAdaptor::UpdateMap(VyrBaseUnknown*)
{
  return E_NOTIMPL;
}

// Only asks for state 1; sizes set earlier aren't cleared here.
HRESULT VyrQelSizeMapAdaptor::Reset()
{
  return BuildUpToState(1);
}

HRESULT VyrQelSizeMapAdaptor::GetImposedSizeOnNode(int node, int& flag)
{
  flag = -1;
  if (!_imposed || node < 0 || _imposedActive == 0)
    return S_FALSE;
  flag = _imposed[node];
  return S_OK;
}

// The flag becomes 1 if at least one corner is flagged. Otherwise it stays -1, even though S_OK is
// returned.
HRESULT VyrQelSizeMapAdaptor::GetImposedSizeOnPoint(const VyrQel2DPointOnSupport* point, int& flag)
{
  flag = -1;
  if (!point || !_imposed || _imposedActive == 0 || !point->GetTessTriangle())
    return S_FALSE;
  int nodes[3];
  if (NodeNumbers(point->GetTessTriangle(), _numberOfNodes, nodes))
    for (int node : nodes)
      if (node >= 0 && _imposed[node] > 0)
        flag = 1;
  return S_OK;
}

HRESULT VyrQelSizeMapAdaptor::GetMinSize(double& size)
{
  size = -1.0;
  return E_NOTIMPL;
}

HRESULT VyrQelSizeMapAdaptor::GetAbsoluteSag(double& sag)
{
  sag = -1.0;
  return E_NOTIMPL;
}

HRESULT VyrQelSizeMapAdaptor::GetProportionalSag(double& sag)
{
  sag = -1.0;
  return E_NOTIMPL;
}

HRESULT VyrQelSizeMapAdaptor::IsSizeImposed(int& imposed)
{
  imposed = _sizeImposed;
  return S_OK;
}

// Values below 2 replace the flag; larger ones are added once to a flag of at most 1. So 1
// followed by 2 gives 3, and a further 2 changes nothing.
HRESULT VyrQelSizeMapAdaptor::SetSizeImposed(int imposed)
{
  if (imposed < 2)
    _sizeImposed = imposed;
  else if (_sizeImposed <= 1)
    _sizeImposed += imposed;
  return S_OK;
}

// Sets an upper limit for sizes read at points; it works only while positive, which is why
// unlocking stores -1.
void VyrQelSizeMapAdaptor::LockSize(double size)
{
  _lockSize = size;
}

void VyrQelSizeMapAdaptor::UnlockSize()
{
  _lockSize = -1.0;
}

HRESULT VyrQelSizeMapAdaptor::SetImposedSizeOnNode(int index, int flag)
{
  if (!_imposed || index < 0)
    return S_FALSE;
  _imposed[index] = flag;
  return S_OK;
}

// The queries and setters that begin with this call fail unless a derived map builds the states.
HRESULT VyrQelSizeMapAdaptor::BuildUpToState(int)
{
  return E_NOTIMPL;
}

// The smaller size wins, so imposing never enlarges a value.
void VyrQelSizeMapAdaptor::StoreImposedValue(int index, double size)
{
  if (_values)
    _values[index] = static_cast<float>(std::min(static_cast<double>(_values[index]), size));
}

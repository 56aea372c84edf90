// How far the solid reaches on either side of the shell, by support vertex, triangle or key.
#include "VyrQelInflate3DThicknessMap.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"

#include <algorithm>
#include <array>
#include <new>

namespace
{
constexpr int kTriangleMapSize = 64;  // the triangle map's sizing pair
constexpr int kTriangleMapGrowth = 1000;
constexpr int kNodeMapSize = 8;           // the node map's first sizing value; the second is capacity + 1
constexpr double kCoincidentSum = 1e-12;  // two set vertices whose distances to the point sum below it

// Sizes the three arrays of one store, zeroed; false, with all three empty, when memory runs out.
bool Allocate(std::vector<double>& upper, std::vector<double>& lower, std::vector<std::uint8_t>& set,
              int count)
{
  // The three assigns can fail one at a time, so the catch clears whichever succeeded. The
  // accessors rely on this: they test the arrays for emptiness and never meet a store where one
  // array is sized and another is not.
  try
  {
    upper.assign(static_cast<std::size_t>(count), 0.0);
    lower.assign(static_cast<std::size_t>(count), 0.0);
    set.assign(static_cast<std::size_t>(count), 0);
    return true;
  }
  catch (const std::bad_alloc&)
  {
    upper.clear();
    lower.clear();
    set.clear();
    return false;
  }
}
}  // namespace

// Entries are numbered like the support's nodes. A failed allocation is not reported here:
// _entryCount keeps its value while the arrays stay empty, and SetThickness or GetThickness then
// fails on the first valid index.
VyrQelInflate3DThicknessMap::VyrQelInflate3DThicknessMap(VyrQelTessSupport* support) : _support(support)
{
  if (!support)
    return;
  _entryCount = support->GetNumberOfNodes();
  if (_entryCount > 0)
    Allocate(_upper, _lower, _set, _entryCount);
}

// Builds the keyed form: entries belong to arbitrary pointers through _nodeMap, not to support
// nodes. Mode 2 makes GetThicknessAtPoint answer E_UNEXPECTED.
VyrQelInflate3DThicknessMap::VyrQelInflate3DThicknessMap(int capacity) : _entryCount(capacity), _mode(2)
{
  // The initializer has already stored the raw capacity, so a negative one must become 0 before it
  // is cast to an array size. With 0 the arrays are empty and SetThicknessOfNode refuses each key
  // with E_UNEXPECTED.
  if (capacity < 0)
    _entryCount = 0;
  if (Allocate(_upper, _lower, _set, _entryCount))
    _nodeMap = std::make_unique<VyrQelMapPtrToInt>(kNodeMapSize, _entryCount + 1);
}

VyrQelInflate3DThicknessMap::~VyrQelInflate3DThicknessMap() { _support = nullptr; }

HRESULT VyrQelInflate3DThicknessMap::SetThickness(int index, double upper, double lower)
{
  if (index < 0 || index >= _entryCount)
    return E_INVALIDARG;
  if (_upper.empty() || _lower.empty() || _set.empty())
    return VYR_FAIL("the thickness map has no entry arrays");
  _upper[static_cast<std::size_t>(index)] = upper;
  _lower[static_cast<std::size_t>(index)] = lower;
  _set[static_cast<std::size_t>(index)] = 1;
  return S_OK;
}

HRESULT VyrQelInflate3DThicknessMap::GetThickness(int index, double& upper, double& lower) const
{
  if (index < 0 || index >= _entryCount)
    return E_INVALIDARG;
  if (_upper.empty() || _lower.empty() || _set.empty())
    return VYR_FAIL("the thickness map has no entry arrays");
  const auto at = static_cast<std::size_t>(index);
  // The flag is read before the outputs are touched, so a caller's values survive when the entry
  // is unset.
  if (!_set[at])
    return E_FAIL;  // the entry holds no values: a plain answer, not a fault
  upper = _upper[at];
  lower = _lower[at];
  return S_OK;
}

HRESULT VyrQelInflate3DThicknessMap::ResetThickness(int index)
{
  if (index < 0 || index >= _entryCount)
    return E_INVALIDARG;
  if (_set.empty())
    return VYR_FAIL("the thickness map has no flag array");
  // Lowering the flag is enough: the old numbers stay in the arrays, but the getters test the flag
  // first. In the keyed form the key also keeps its entry number.
  _set[static_cast<std::size_t>(index)] = 0;
  return S_OK;
}

// Raises the flag of each entry, including entries that no key has claimed yet. Since
// GetThicknessAtPoint prefers vertex values, triangle values no longer show through wherever a
// vertex has a valid number.
HRESULT VyrQelInflate3DThicknessMap::SetUniformThickness(double upper, double lower)
{
  if (_upper.empty() || _lower.empty() || _set.empty())
    return VYR_FAIL("the thickness map has no entry arrays");
  std::fill(_upper.begin(), _upper.end(), upper);
  std::fill(_lower.begin(), _lower.end(), lower);
  std::fill(_set.begin(), _set.end(), std::uint8_t{1});
  return S_OK;
}

HRESULT VyrQelInflate3DThicknessMap::SetTriangleThickness(VyrQelTessTriangle* triangle, int index,
                                                          double upper, double lower)
{
  if (!triangle || index < 0 || (_support && index >= _support->GetNbTriangles()))
    return E_INVALIDARG;
  // The map and its arrays are created on the first call, sized by the support's triangle count,
  // so a map without triangle values carries neither.
  if (!_triangleMap)
  {
    if (!_support)
      return E_UNEXPECTED;
    try
    {
      _triangleMap = std::make_unique<VyrQelMapPtrToInt>(kTriangleMapSize, kTriangleMapGrowth);
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
    if (!Allocate(_triangleUpper, _triangleLower, _triangleSet, _support->GetNbTriangles()))
    {
      // The map's existence is the sign that the arrays are ready. If it stayed after a failed
      // allocation, the next call would skip this block and write into empty arrays.
      _triangleMap.reset();
      return E_OUTOFMEMORY;
    }
  }
  // A triangle registered before is pointed at the new index instead of being added twice. The
  // index is the caller's choice, so two triangles given the same one share their values.
  if (_triangleMap->IsIn(triangle))
    _triangleMap->ModifyValue(triangle, index);
  else
    _triangleMap->Add(triangle, index);
  const auto at = static_cast<std::size_t>(index);
  _triangleUpper[at] = upper;
  _triangleLower[at] = lower;
  _triangleSet[at] = 1;
  return S_OK;
}

// Interpolates from those vertices of the point's triangle that hold values, and falls back to the
// triangle's own values when none does. The number of set vertices picks the weighting.
HRESULT VyrQelInflate3DThicknessMap::GetThicknessAtPoint(VyrQelPointOnSupport* point, double& upper,
                                                         double& lower) const
{
  if (_mode != 1 || !_support)
    return E_UNEXPECTED;
  if (!point)
    return E_INVALIDARG;
  if (_upper.empty() || _lower.empty() || _set.empty())
    return VYR_FAIL("the thickness map has no entry arrays");
  // The outputs serve as running sums below. From here on a failing return leaves them at 0,
  // unlike GetThickness, which leaves them alone.
  upper = 0.0;
  lower = 0.0;

  const auto* located =
      point->Is2DPointOnSupport() ? static_cast<const VyrQel2DPointOnSupport*>(point) : nullptr;
  const VyrQelTessTriangle* triangle = located ? located->GetTessTriangle() : nullptr;
  if (!triangle)
    return VYR_FAIL("the point has no support triangle");

  // Which of the triangle's vertices hold values; an index outside the entries holds none.
  std::array<int, 3> entry{-1, -1, -1};
  int setCount = 0;
  for (int i = 0; i < 3; ++i)
  {
    const VyrQelTessNode* vertex = triangle->nodes[i];
    if (vertex && vertex->number >= 0 && vertex->number < _entryCount &&
        _set[static_cast<std::size_t>(vertex->number)])
    {
      entry[static_cast<std::size_t>(i)] = vertex->number;
      ++setCount;
    }
  }

  if (setCount == 0)
  {
    int index = -1;
    // A negative Lookup result means the triangle is not in the map. The cast is there because the
    // map takes non-const pointers; the triangle itself is not changed.
    if (!_triangleMap || _triangleMap->Lookup(const_cast<VyrQelTessTriangle*>(triangle), index) < 0 ||
        index < 0 || index >= static_cast<int>(_triangleSet.size()) ||
        !_triangleSet[static_cast<std::size_t>(index)])
      return E_FAIL;  // neither the vertices nor the triangle hold values
    upper = _triangleUpper[static_cast<std::size_t>(index)];
    lower = _triangleLower[static_cast<std::size_t>(index)];
    return S_OK;
  }

  std::array<double, 3> weight{0.0, 0.0, 0.0};
  // A single weight of 1 goes to the first set vertex in slot order, so with one set vertex its
  // values hold over the whole triangle.
  if (setCount == 1 || _nearest)
  {
    for (std::size_t i = 0; i < 3; ++i)
      if (entry[i] >= 0)
      {
        weight[i] = 1.0;
        break;
      }
  }
  else if (setCount == 3)
  {
    // Vertex 0 is the origin of u and v: with u = 0.2 and v = 0.3 the weights are 0.5, 0.2 and
    // 0.3, which sum to 1.
    weight = {1.0 - located->GetU() - located->GetV(), located->GetU(), located->GetV()};
  }
  else
  {
    // Two set vertices a and b: each weighs by the other's distance to the point.
    const std::size_t a = entry[0] >= 0 ? 0 : 1;
    const std::size_t b = entry[2] >= 0 ? 2 : 1;
    const VyrMathVector p(point->X(), point->Y(), point->Z());
    const double da = (p - triangle->nodes[a]->Position()).Norm();
    const double db = (p - triangle->nodes[b]->Position()).Norm();
    if (da + db < kCoincidentSum)
      return VYR_FAIL("the point and the two set vertices of its triangle coincide");
    // The nearer vertex weighs more: da = 1 and db = 3 give a 0.75 and b 0.25. On vertex a itself
    // da is 0 and a gets the full weight.
    weight[a] = db / (da + db);
    weight[b] = 1.0 - weight[a];
  }

  for (std::size_t i = 0; i < 3; ++i)
    if (entry[i] >= 0)
    {
      upper += weight[i] * _upper[static_cast<std::size_t>(entry[i])];
      lower += weight[i] * _lower[static_cast<std::size_t>(entry[i])];
    }
  return S_OK;
}

HRESULT VyrQelInflate3DThicknessMap::SetThicknessOfNode(const void* key, double upper, double lower)
{
  if (!key)
    return E_INVALIDARG;
  if (!_nodeMap || _upper.empty() || _lower.empty() || _set.empty())
    return E_UNEXPECTED;
  int index = -1;
  // A known key overwrites its own entry; a new one takes the next free number. With capacity 2,
  // keys A and B get 0 and 1, a third key is refused, and A can still be updated.
  if (_nodeMap->Lookup(const_cast<void*>(key), index) < 0)
  {
    // Every entry is taken: refuse the key rather than write past the arrays.
    if (_nextNode >= _entryCount)
      return E_OUTOFMEMORY;
    index = _nextNode++;
    _nodeMap->Add(const_cast<void*>(key), index);
  }
  const auto at = static_cast<std::size_t>(index);
  _upper[at] = upper;
  _lower[at] = lower;
  _set[at] = 1;
  return S_OK;
}

HRESULT VyrQelInflate3DThicknessMap::GetThicknessOfNode(const void* key, double& upper, double& lower) const
{
  if (!key)
    return E_INVALIDARG;
  if (!_nodeMap || _upper.empty() || _lower.empty() || _set.empty())
    return VYR_FAIL("the thickness map has no node map or entry arrays");
  int index = -1;
  if (_nodeMap->Lookup(const_cast<void*>(key), index) < 0)
    return E_FAIL;  // not a key of the map
  const auto at = static_cast<std::size_t>(index);
  // A key can be known and still hold no values, once ResetThickness has been called on its entry
  // number.
  if (!_set[at])
    return E_FAIL;
  upper = _upper[at];
  lower = _lower[at];
  return S_OK;
}

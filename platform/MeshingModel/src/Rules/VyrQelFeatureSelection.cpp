/*
 * Stores one optional lower and upper bound per parameter index and tests values against them. An
 * index that was never set counts as unbounded, so the range table grows only as far as the
 * highest index given.
 */
#include "VyrQelFeatureSelection.h"

#include "VyrFillDictionary.h"

#include <algorithm>

VYR_DEFINE_CLASS(VyrQelFeatureSelection, VyrBaseUnknown);

HRESULT VyrQelFeatureSelection::SetParameterRange(int index, const unsigned char flags[2], const double range[2])
{
  if (index < 0 || !flags || !range)
    return E_INVALIDARG;
  // Growing to index + 1 leaves skipped entries at their defaults: setting index 2 on an empty
  // table makes three entries.
  if (static_cast<std::size_t>(index) >= _ranges.size())
    _ranges.resize(static_cast<std::size_t>(index) + 1);
  Range& stored = _ranges[static_cast<std::size_t>(index)];
  for (int i = 0; i < 2; ++i)
  {
    // Flags are reduced to 0 or 1 because IsEqual compares them directly; 255 and 1 must count as
    // the same.
    stored.flags[i] = flags[i] ? 1 : 0;
    stored.bounds[i] = range[i];
  }
  return S_OK;
}

HRESULT VyrQelFeatureSelection::GetParameterRange(int index, unsigned char flags[2], double range[2]) const
{
  if (index < 0 || !flags || !range)
    return E_INVALIDARG;
  const Range unused;
  const Range& stored = static_cast<std::size_t>(index) < _ranges.size() ? _ranges[static_cast<std::size_t>(index)] : unused;
  for (int i = 0; i < 2; ++i)
  {
    flags[i] = stored.flags[i];
    range[i] = stored.bounds[i];
  }
  return S_OK;
}

bool VyrQelFeatureSelection::Contains(int index, double value) const
{
  if (index < 0 || static_cast<std::size_t>(index) >= _ranges.size())
    return true;
  const Range& range = _ranges[static_cast<std::size_t>(index)];
  if (range.flags[0] && value < range.bounds[0])
    return false;
  // The upper bound is exclusive, the lower inclusive: with bounds 5 and 10 both on, 5 passes and
  // 10 does not.
  if (range.flags[1] && value >= range.bounds[1])
    return false;
  return true;
}

bool VyrQelFeatureSelection::IsEqual(const VyrQelFeatureSelection& other) const
{
  if (_shape != other._shape)
    return false;
  const std::size_t count = std::max(_ranges.size(), other._ranges.size());
  for (std::size_t index = 0; index < count; ++index)
  {
    unsigned char mine[2], theirs[2];
    double myRange[2], theirRange[2];
    GetParameterRange(static_cast<int>(index), mine, myRange);
    other.GetParameterRange(static_cast<int>(index), theirs, theirRange);
    // A bound's value matters only when its flag is on, so leftover numbers behind a cleared flag
    // don't make selections differ.
    for (int i = 0; i < 2; ++i)
      if (mine[i] != theirs[i] || (mine[i] && myRange[i] != theirRange[i]))
        return false;
  }
  return true;
}

VyrQelFeatureSelection* VyrQelFeatureSelection::Clone() const
{
  auto* copy = new VyrQelFeatureSelection();
  copy->_shape = _shape;
  copy->_ranges = _ranges;
  return copy;
}

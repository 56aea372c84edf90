/*
 * Holds a feature's parameter pairs, support tags, points and curves, and decides whether a
 * selection accepts it or whether it lies on given geometry. One index addresses the same
 * parameter in the shape table, in the stored pairs and in a selection's ranges. Support tags are
 * compared without zeros and without regard to order, both directly and through GeometryKey.
 * Points are owned as clones, while curves are held by counted reference. Changing the supports of
 * a held feature advances a shared edition number, which tells an index built on these keys that
 * it is stale.
 */
#include "VyrQelGeometricFeature.h"

#include "VyrFillDictionary.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstring>
#include <vector>

VYR_DEFINE_CLASS(VyrQelGeometricFeature, VyrBaseUnknown);

namespace
{
using Infos = VyrQelGeometricFeature::ParameterInfos;

// Count tells how many entries of Parameters are filled. The rest are zero-initialised, so readers
// must stop at Count.
struct ShapeRow
{
  int Shape;
  const char* Name;
  int Count;
  Infos Parameters[VyrQelGeometricFeature::kMaxParameters];
};

// The parameters of each shape, in the order of its value pairs.
const ShapeRow kShapes[] = {
  {VyrQelShapeHole, "Hole", 1, {{"Diameter", "Length"}}},
  // Beads, half-beads and darts carry their width, height and length ranges in that order.
  {VyrQelShapeHalfBead, "HalfBead", 3, {{"Width", "Length"}, {"Height", "Length"}, {"Length", "Length"}}},
  {VyrQelShapeBead, "Bead", 3, {{"Width", "Length"}, {"Height", "Length"}, {"Length", "Length"}}},
  // A mapped rectangle or annulus is selected by its width and radius, as a fillet is.
  {VyrQelShapeRectangle, "Rectangle", 3, {{"Width", "Length"}, {"Angle", "Angle"}, {"Radius", "Length"}}},
  {VyrQelShapeFlange, "Flange", 1, {{"Width", "Length"}}},
  {VyrQelShapeFillet, "Fillet", 3, {{"Width", "Length"}, {"Angle", "Angle"}, {"Radius", "Length"}}},
  {VyrQelShape3DHole, "3DHole", 1, {{"Diameter", "Length"}}},
  {VyrQelShapeLogo, "Logo", 2, {{"Height", "Length"}, {"Size", "Length"}}},
  {VyrQelShapeFlangeHole, "FlangeHole", 2, {{"Diameter", "Length"}, {"Height", "Length"}}},
  {VyrQelShapeDisc, "Disc", 1, {{"Diameter", "Length"}}},
  {VyrQelShapeOblongHole, "OblongHole", 2, {{"Length", "Length"}, {"Width", "Length"}}},
  {VyrQelShapeDart, "Dart", 3, {{"Width", "Length"}, {"Height", "Length"}, {"Length", "Length"}}},
  {VyrQelShapeTriTangentFillet, "TriTangentFillet", 3, {{"Width", "Length"}, {"Angle", "Angle"}, {"Radius", "Length"}}},
  {VyrQelShapeBiTangentFillet, "BiTangentFillet", 3, {{"Width", "Length"}, {"Angle", "Angle"}, {"Radius", "Length"}}},
  // A rib fillet carries its width and its radius, and its rules select on both.
  {VyrQelShapeFilletRib, "FilletRib", 2, {{"Width", "Length"}, {"Radius", "Length"}}},
  {VyrQelShapeFilletToRemove, "FilletToRemove", 2, {{"Width", "Length"}, {"RadiusRatio", "Dimensionless"}}},
};

// Returns null for a shape without a row; the public lookups turn that into 0, null, -1 or
// "Unknown".
const ShapeRow* RowOf(int shape)
{
  for (const ShapeRow& row : kShapes)
    if (row.Shape == shape)
      return &row;
  return nullptr;
}

// Changes of supports of features that a rule set holds.
unsigned long long supportsEdition = 0;

// The non-zero tags in increasing order, repeats kept.
std::vector<int> NonZero(const VyrRawCollint& tags)
{
  std::vector<int> kept;
  kept.reserve(static_cast<std::size_t>(tags.Size()));
  for (const int tag : tags)
    if (tag != 0)
      kept.push_back(tag);
  // Sorting makes the order of tags irrelevant: {7, 0, 3} and {3, 7} both give {3, 7}, while {3,
  // 3, 7} stays different.
  std::sort(kept.begin(), kept.end());
  return kept;
}
}  // namespace

VyrQelGeometricFeature::~VyrQelGeometricFeature()
{
  ClearPoints();
  ClearCurves();
}

int VyrQelGeometricFeature::GetNumberOfParameters(int shape)
{
  const ShapeRow* row = RowOf(shape);
  return row ? row->Count : 0;
}

// The index counts from 0, and the result points into the static table, so it stays valid and must
// not be freed.
const VyrQelGeometricFeature::ParameterInfos* VyrQelGeometricFeature::GetParameterInfos(int shape, int index)
{
  const ShapeRow* row = RowOf(shape);
  return row && index >= 0 && index < row->Count ? &row->Parameters[index] : nullptr;
}

// Finds the index by exact, case-sensitive name. It depends on the shape: "Radius" is 2 for a
// fillet, 1 for a rib fillet and -1 for a bead.
int VyrQelGeometricFeature::GetParameterNumber(int shape, const char* name)
{
  const ShapeRow* row = RowOf(shape);
  if (!row || !name)
    return -1;
  for (int index = 0; index < row->Count; ++index)
    if (std::strcmp(row->Parameters[index].Name, name) == 0)
      return index;
  return -1;
}

const char* VyrQelGeometricFeature::GetShapeName(int shape)
{
  const ShapeRow* row = RowOf(shape);
  return row ? row->Name : "Unknown";
}

// Expects 2 * count numbers, two per parameter, so a count of 2 fills elements 0 to 3. Bad
// arguments are refused before anything is changed.
HRESULT VyrQelGeometricFeature::SetGeometricParameters(int count, const double* pairs)
{
  if (count < 0 || count > kMaxParameters || (count > 0 && !pairs))
    return E_INVALIDARG;
  // Clearing first keeps old pairs from surviving when the new count is smaller.
  std::fill(std::begin(_parameters), std::end(_parameters), 0.0);
  std::copy(pairs, pairs + 2 * count, _parameters);
  _parameterCount = count;
  return S_OK;
}

HRESULT VyrQelGeometricFeature::GetGeometricParameter(int index, double pair[2]) const
{
  if (!pair || index < 0 || index >= _parameterCount)
    return E_INVALIDARG;
  pair[0] = _parameters[2 * index];
  pair[1] = _parameters[2 * index + 1];
  return S_OK;
}

HRESULT VyrQelGeometricFeature::SetSupports(const VyrRawCollint& tags, const VyrRawCollint& secondTags,
                                            const double* values, unsigned char inGlobalStudio)
{
  // The edition advances only for held features, since only those can be in a rule set's index;
  // filling in a feature before it is added forces no rebuild. It advances even if the new tags
  // equal the old ones.
  if (_heldBySets > 0)
    ++supportsEdition;
  _tags = tags;
  _secondTags = secondTags;
  _hasSupportValues = values != nullptr;
  for (int i = 0; i < 3; ++i)
    _supportValues[i] = values ? values[i] : 0.0;
  _supportsInGlobalStudio = inGlobalStudio;
  // Set even when both tag lists are empty, so "no supports given" and "supports without tags"
  // remain distinct states.
  _hasSupports = true;
  return S_OK;
}

// The lists are emptied before the check, so a caller that gets E_FAIL sees no old tags, while
// values is left untouched. On success without stored support values, zeros are written to values.
HRESULT VyrQelGeometricFeature::GetSupports(VyrRawCollint& tags, VyrRawCollint& secondTags, double* values,
                                            unsigned char) const
{
  tags.RemoveAll();
  secondTags.RemoveAll();
  if (!_hasSupports)
    return E_FAIL;
  tags = _tags;
  secondTags = _secondTags;
  if (values)
    std::copy(std::begin(_supportValues), std::end(_supportValues), values);
  return S_OK;
}

void VyrQelGeometricFeature::ClearPoints()
{
  for (VyrQelPointOnSupport* point : _points)
    delete point;
  _points.clear();
}

void VyrQelGeometricFeature::ClearCurves()
{
  for (VyrBaseUnknown* curve : _curves)
    curve->Release();
  _curves.clear();
}

// All checks and clones come before the old points are deleted, so a refused call leaves the
// feature unchanged. Tags may be given without points and are then kept on their own; otherwise
// there must be one tag per point.
HRESULT VyrQelGeometricFeature::SetPoints(const VyrListPtr<VyrQelPointOnSupport>& points, const VyrRawCollint& tags,
                                          unsigned char)
{
  if (points.Size() > 0 && points.Size() != tags.Size())
    return E_INVALIDARG;
  for (const VyrQelPointOnSupport* point : points)
    if (!point)
      return E_INVALIDARG;
  // Clone first: the points given may be this feature's own, as `GetPoints` lends them.
  std::vector<VyrQelPointOnSupport*> clones;
  for (const VyrQelPointOnSupport* point : points)
    clones.push_back(point->Clone());
  ClearPoints();
  _points = std::move(clones);
  _pointTags = tags;
  return S_OK;
}

// The points are lent, not cloned: they remain this feature's property and dangle after the next
// SetPoints or once the feature is destroyed.
HRESULT VyrQelGeometricFeature::GetPoints(VyrListPtr<VyrQelPointOnSupport>& points, VyrRawCollint& tags,
                                          unsigned char) const
{
  points.RemoveAll();
  for (VyrQelPointOnSupport* point : _points)
    points.Append(point);
  tags = _pointTags;
  return S_OK;
}

// Unlike SetPoints, the counts must agree even when there are no curves.
HRESULT VyrQelGeometricFeature::SetCurves(const VyrListPtr<VyrBaseUnknown>& curves, const VyrRawCollint& tags,
                                          unsigned char)
{
  if (curves.Size() != tags.Size())
    return E_INVALIDARG;
  for (VyrBaseUnknown* curve : curves)
    if (!curve)
      return E_INVALIDARG;
  // The new references are taken before ClearCurves drops the old ones. A curve present in both
  // lists could otherwise reach a count of zero and be destroyed before it is stored again.
  for (VyrBaseUnknown* curve : curves)
    curve->AddRef();
  ClearCurves();
  _curves.assign(curves.begin(), curves.end());
  _curveTags = tags;
  return S_OK;
}

HRESULT VyrQelGeometricFeature::GetCurves(VyrListPtr<VyrBaseUnknown>& curves, VyrRawCollint& tags) const
{
  curves.RemoveAll();
  for (VyrBaseUnknown* curve : _curves)
    curves.Append(curve);
  tags = _curveTags;
  return S_OK;
}

// The shape must match and each stored pair must fall within the selection's range of the same
// index. A feature with no pairs is accepted on its shape alone, and ranges beyond the stored
// pairs are not consulted.
unsigned char VyrQelGeometricFeature::IsInScope(const VyrQelFeatureSelection* selection) const
{
  if (!selection || selection->GetType() != _shape)
    return 0;
  for (int index = 0; index < _parameterCount; ++index)
  {
    // The larger number of the pair decides, whichever place it has. A pair of 4 and 6 passes a
    // range from 5 to 10, but fails one from 2 to 5 because 6 is tested.
    const double largest = std::max(_parameters[2 * index], _parameters[2 * index + 1]);
    if (!selection->Contains(index, largest))
      return 0;
  }
  return 1;
}

// The two sides are compared separately, so swapping first and second tags does not match unless
// they are equal.
bool VyrQelGeometricFeature::IsOnGeometry(const VyrRawCollint& tags, const VyrRawCollint& secondTags) const
{
  return _hasSupports && NonZero(_tags) == NonZero(tags) && NonZero(_secondTags) == NonZero(secondTags);
}

// Equal keys mean the same geometry as IsOnGeometry sees it, so the two must keep the same rules.
std::vector<int> VyrQelGeometricFeature::GeometryKey(const VyrRawCollint& tags, const VyrRawCollint& secondTags)
{
  std::vector<int> key = NonZero(tags);
  // The zero marks where the first side ends. Sides {3, 7} and {5} give 3, 7, 0, 5, whereas {3}
  // and {7, 5} give 3, 0, 5, 7.
  key.push_back(0);  // no tag is 0 on either side
  const std::vector<int> second = NonZero(secondTags);
  key.insert(key.end(), second.begin(), second.end());
  return key;
}

// An empty key means no supports were set. Supports whose lists hold no non-zero tag still give a
// key of one element, the separator.
std::vector<int> VyrQelGeometricFeature::GeometryKey() const
{
  return _hasSupports ? GeometryKey(_tags, _secondTags) : std::vector<int>();
}

unsigned long long VyrQelGeometricFeature::SupportsEdition() { return supportsEdition; }

namespace
{
void DumpTags(VyrTrace& trace, const char* title, const VyrRawCollint& tags)
{
  trace.TraPrint("%s (%d):", title, tags.Size());
  for (const int tag : tags)
    trace.TraPrint(" %d", tag);
  trace.TraPrint("\n");
}
}  // namespace

void VyrQelGeometricFeature::Dump(VyrTrace* trace) const
{
  // Without a trace of its own the dump goes to the shared one, and nothing is written if that is
  // null or inactive.
  VyrTrace* out = trace ? trace : VyrQelTraceServices::_Print;
  if (!out || !out->IsActive())
    return;
  out->TraPrint("Geometric feature %s (shape %d): variant %d, identifier %d\n", GetShapeName(_shape), _shape,
                _variant, _identifier);
  for (int index = 0; index < _parameterCount; ++index)
  {
    // The number of stored pairs is not tied to the shape's row, so a pair may have no infos and
    // is then printed under a general name.
    const ParameterInfos* infos = GetParameterInfos(_shape, index);
    out->TraPrint("  %s: [%g, %g]\n", infos ? infos->Name : "Parameter", _parameters[2 * index],
                  _parameters[2 * index + 1]);
  }
  if (_hasSupports)
  {
    DumpTags(*out, "  Supports", _tags);
    DumpTags(*out, "  Second supports", _secondTags);
  }
  else
    out->TraPrint("  No supports\n");
  if (_hasSupportValues)
    out->TraPrint("  Support values: %g %g %g\n", _supportValues[0], _supportValues[1], _supportValues[2]);
  out->TraPrint("  Points: %d\n", static_cast<int>(_points.size()));
  if (_pointTags.Size() > 0)
    DumpTags(*out, "  Point tags", _pointTags);
  if (!_curves.empty())
    out->TraPrint("  Curves: %d\n", static_cast<int>(_curves.size()));
}

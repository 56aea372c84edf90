/*
 * Holds records that identify a piece of geometry in one of several forms: a cell with its support
 * path, a topology tag, references to one or two other records, or bare coordinates. IsEqual picks
 * the form from the record it is called on and recurses through references, so two reference
 * records match when the records behind them do. The support path is reference-counted, while the
 * cell and the referenced records are plain pointers that must stay alive for as long as they are
 * used here. Two list helpers count and order records by the dimension of their cell.
 */
#include "VyrQelTopGeometryData.h"

#include "VyrCell.h"
#include "VyrQelPath.h"

#include <cmath>
#include <utility>

namespace
{
constexpr std::uint32_t Bit(VyrQelTopGeometryDataFlag flag) { return static_cast<std::uint32_t>(flag); }

bool Within(const double* a, const double* b, double tolerance)
{
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) <= tolerance;
}

bool OnEdge(double abscissa) { return abscissa >= 0.0 && abscissa <= 1.0; }

// Records that lie at the same place of the same edge: both off the edge, or both on it within
// the tolerance.
int SameAbscissa(double first, double second, double tolerance)
{
  // Only values from 0 to 1, ends included, are on the edge. So -1 and 2 count as the same place,
  // -1 and 0 do not, and 0.300 matches 0.304 at a tolerance of 0.01.
  const bool firstOn = OnEdge(first);
  const bool secondOn = OnEdge(second);
  if (!firstOn && !secondOn)
    return 1;
  if (firstOn != secondOn)
    return 0;
  return std::fabs(first - second) <= tolerance ? 1 : 0;
}

bool SameGeometry(const VyrQelTopGeometryData* a, const VyrQelTopGeometryData* b, double tolerance)
{
  // Two nulls are not equal here, so an absent reference matches nothing.
  return a && b && a->IsEqual(b, tolerance);
}
}  // namespace

VyrQelTopGeometryData::VyrQelTopGeometryData(VyrCell* cell, VyrQelPath* path, int dimension,
                                             unsigned topologyTag, double abscissa)
    : _Abscissa(abscissa),
      _Cell(cell),
      _Support(path),
      _TopologyTag(topologyTag),
      _Dimension(dimension)
{
  // This reference keeps the path alive until the destructor releases it. The cell gets none, so
  // its lifetime is the caller's concern.
  if (_Support)
    _Support->AddRef();
  // A zero tag means that none was given, so the flag is not raised for it.
  if (topologyTag)
    _Flags |= Bit(VyrQelTopGeometryDataFlag::TopologyTag);
  if (_Cell)
    _CellTag = _Cell->GetTag();
}

VyrQelTopGeometryData::VyrQelTopGeometryData(VyrCell* cell, VyrQelPath* path, int dimension,
                                             const double coordinates[3], unsigned topologyTag,
                                             double abscissa)
    : VyrQelTopGeometryData(cell, path, dimension, topologyTag, abscissa)
{
  SetCoordinates(coordinates);
  // Secured coordinates give IsEqual a second chance: records on different cells still match when
  // both are secured and lie within the tolerance. The plain Coordinates flag is a separate one
  // and is not set here.
  _Flags |= Bit(VyrQelTopGeometryDataFlag::CoordinatesSecured);
}

VyrQelTopGeometryData::VyrQelTopGeometryData(const double coordinates[3], int dimension, unsigned topologyTag)
    : _TopologyTag(topologyTag),
      _Dimension(dimension),
      _Flags(Bit(VyrQelTopGeometryDataFlag::Coordinates))
{
  SetCoordinates(coordinates);
}

VyrQelTopGeometryData::VyrQelTopGeometryData(VyrQelTopGeometryData* references[2], int dimension,
                                             double abscissa)
    : _Abscissa(abscissa),
      _Dimension(dimension),
      _Flags(Bit(VyrQelTopGeometryDataFlag::Reference))
{
  // A null array is accepted and gives a record with both references empty.
  SetReferences(references ? references[0] : nullptr, references ? references[1] : nullptr);
}

VyrQelTopGeometryData::~VyrQelTopGeometryData()
{
  if (_Support)
    _Support->Release();
  _Support = nullptr;
  _Cell = nullptr;
  _References[0] = _References[1] = nullptr;
  _TopologyTag = _CellTag = 0;
  _Abscissa = -1.0;
  _Flags = 0;
}

void VyrQelTopGeometryData::SetCoordinates(const double coordinates[3])
{
  if (!coordinates)
    return;
  for (int i = 0; i < 3; ++i)
    _Coordinates[i] = coordinates[i];
}

void VyrQelTopGeometryData::SetReferences(VyrQelTopGeometryData* first, VyrQelTopGeometryData* second)
{
  _References[0] = first;
  _References[1] = second;
  // This changes the target records themselves, which this object does not own; the destructor
  // forgets them without deleting them.
  for (VyrQelTopGeometryData* reference : _References)
    if (reference)
      reference->SetReferenced(true);
}

void VyrQelTopGeometryData::SetTopologyTag(unsigned tag)
{
  _TopologyTag = tag;
  _Flags |= Bit(VyrQelTopGeometryDataFlag::TopologyTag);
}

void VyrQelTopGeometryData::SetGeometryExternal(bool external)
{
  if (external)
    _Flags |= Bit(VyrQelTopGeometryDataFlag::External);
  else
    _Flags &= ~Bit(VyrQelTopGeometryDataFlag::External);
}

void VyrQelTopGeometryData::SetReferenced(bool referenced)
{
  if (referenced)
    _Flags |= Bit(VyrQelTopGeometryDataFlag::Referenced);
  else
    _Flags &= ~Bit(VyrQelTopGeometryDataFlag::Referenced);
}

bool VyrQelTopGeometryData::IsGeometry(int& dimension) const
{
  // The dimension is written even when the result is false, so callers must test the result and
  // not the dimension.
  dimension = _Dimension;
  return IsValid();
}

int VyrQelTopGeometryData::IsEqual(const VyrQelTopGeometryData* other, double tolerance) const
{
  if (!other || other->_Dimension != _Dimension)
    return 0;
  if (IsValid())
  {
    // Both _Cell and _Support are dereferenced unchecked, which relies on IsValid being true only
    // when both are set. The other record may lack a support and then fails this test.
    const bool sameCell =
        _Cell->IsEqual(other->_Cell) && other->_Support && _Support->IsEqual(other->_Support);
    if (!sameCell && !(IsCoordinatesSecured() && other->IsCoordinatesSecured() &&
                       Within(_Coordinates, other->_Coordinates, tolerance)))
      return 0;
  }
  else if (_TopologyTag)
    return other->_TopologyTag == _TopologyTag ? 1 : 0;
  else if (IsAReference())
  {
    if (!other->IsAReference() || !_References[0] || !other->_References[0])
      return 0;
    // A single reference compares only with a single one and a pair only with a pair; a mix of the
    // two is unequal.
    const bool single = !_References[1] && !other->_References[1];
    const bool pairs = _References[1] && other->_References[1];
    if (single)
    {
      if (!SameGeometry(_References[0], other->_References[0], tolerance))
        return 0;
    }
    else if (pairs)
    {
      // The order within a pair does not matter: {A, B} equals {B, A}, as long as each reference
      // is matched by a different one on the other side.
      const bool straight = SameGeometry(_References[0], other->_References[0], tolerance) &&
                            SameGeometry(_References[1], other->_References[1], tolerance);
      const bool crossed = SameGeometry(_References[0], other->_References[1], tolerance) &&
                           SameGeometry(_References[1], other->_References[0], tolerance);
      if (!straight && !crossed)
        return 0;
    }
    else
      return 0;
  }
  else if (IsCoordinates())
    return other->IsCoordinates() && Within(_Coordinates, other->_Coordinates, tolerance) ? 1 : 0;
  else
    return 0;

  // Only the cell and reference forms get this far. Tags and bare coordinates have already
  // returned, so the external flag, the projection and the abscissa play no part for them.
  if (IsGeometryExternal() != other->IsGeometryExternal())
    return 0;
  if (IsGeometryExternal() && _ProjId != other->_ProjId)
    return 0;
  return SameAbscissa(_Abscissa, other->_Abscissa, tolerance);
}

int VyrQelTopGeometryData::GeometriesInfos(const VyrQelList<VyrQelTopGeometryData>& list, int& vertices,
                                           int& externalVertices, int& edges, int& externalEdges, int& faces,
                                           int& externalFaces)
{
  vertices = externalVertices = edges = externalEdges = faces = externalFaces = 0;
  for (int i = 0; i < list.Size(); ++i)
  {
    const VyrQelTopGeometryData* record = list[i];
    // Records without a cell, such as those built from a tag or from references, are not counted.
    if (!record || !record->_Cell)
      continue;
    const bool external = record->IsGeometryExternal();
    switch (record->_Cell->GetDimension())
    {
    case 0:
      // The conditional yields the counter itself and not a copy, so the increment lands in the
      // chosen output.
      ++(external ? externalVertices : vertices);
      break;
    case 1:
      ++(external ? externalEdges : edges);
      break;
    case 2:
      ++(external ? externalFaces : faces);
      break;
    default:
      break;
    }
  }
  return 0;
}

int VyrQelTopGeometryData::SortGeometries(VyrQelList<VyrQelTopGeometryData>& list)
{
  for (int i = 0; i < list.Size(); ++i)
    for (int j = i + 1; j < list.Size(); ++j)
    {
      // Read again on each pass because a swap may have put another record at i. Dimensions 2, 0,
      // 1 become 0, 2, 1 and then 0, 1, 2.
      VyrQelTopGeometryData* first = list[i];
      VyrQelTopGeometryData* second = list[j];
      // Empty entries and records without a cell take part in no swap and so keep their positions
      // in the list.
      if (!first || !second || !first->_Cell || !second->_Cell)
        continue;
      const int firstDimension = first->_Cell->GetDimension();
      const int secondDimension = second->_Cell->GetDimension();
      // Lower dimensions come first and, within one dimension, external records come before
      // internal ones. Records that tie may change their relative order: 1a, 1b, 0 ends as 0, 1b,
      // 1a.
      if (secondDimension < firstDimension ||
          (secondDimension == firstDimension && !first->IsGeometryExternal() && second->IsGeometryExternal()))
        list.Swap(i, j);
    }
  return 0;
}

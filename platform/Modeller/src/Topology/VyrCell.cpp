/*
 * Implements what cells of every dimension share: questions about neighbours, passed to the body
 * through VyrBodyAccess, and a store of byte attributes. A cell without a body still answers
 * these, with a null factory, an empty boundary and untouched lists. Attributes sit in a vector
 * sorted by key, an order that setting, getting and removing all rely on for their binary search.
 */
#include "VyrCell.h"

#include "VyrBody.h"
#include "VyrBodyAccess.h"
#include "VyrBoundaryIterator.h"
#include "VyrCellShape.h"
#include "VyrFillDictionary.h"
#include "VyrGiveUniqueAttributeKey.h"
#include "VyrMathBox.h"

#include <algorithm>
#include <atomic>

VYR_DEFINE_CLASS(VyrCell, VyrBaseUnknown);

// Keys count up from 1 across the whole process; the atomic increment gives concurrent callers
// different ones.
int VyrGiveUniqueAttributeKey()
{
  static std::atomic<int> last{0};
  return ++last;
}

VyrCell::VyrCell(VyrBody* body, int dimension, std::uint32_t tag, std::unique_ptr<VyrCellShape> shape)
    : _body(body),
      _dimension(dimension),
      _tag(tag),
      _shape(std::move(shape))
{}

VyrCell::~VyrCell() = default;

VyrGeoFactory* VyrCell::GetFactory() const { return _body ? _body->GetFactory() : nullptr; }

// The caller owns the returned iterator and must delete it.
VyrBoundaryIterator* VyrCell::CreateBoundaryIterator() const
{
  if (!_body)
    return new VyrBoundaryIterator({});
  return new VyrBoundaryIterator(VyrBodyAccess::Boundary(*_body, *this));
}

void VyrCell::GetBorderCells(int dimension, VyrListPtrVyrCell& cells) const
{
  if (_body && dimension >= 0 && dimension < _dimension)
    VyrBodyAccess::BorderCells(*_body, *this, dimension, cells);
}

void VyrCell::GetIncidentCells(int dimension, VyrListPtrVyrCell& cells) const
{
  // Only higher dimensions up to 3 qualify: an edge (1) accepts 2 and 3, and other values leave
  // the list as it was.
  if (_body && dimension > _dimension && dimension <= 3)
    VyrBodyAccess::IncidentCells(*_body, *this, dimension, cells);
}

void VyrCell::SetAttribute(int key, const void* data, std::size_t size)
{
  auto at = std::lower_bound(_attributes.begin(), _attributes.end(), key,
                             [](const Attribute& attribute, int wanted) { return attribute.key < wanted; });
  // Inserting at the lower bound keeps the order: with keys 2 and 7, key 5 lands before 7.
  if (at == _attributes.end() || at->key != key)
    at = _attributes.insert(at, Attribute{key, {}});
  const auto* bytes = static_cast<const std::byte*>(data);
  // Replaces any earlier value with a copy; null data stores an empty datum whatever the size.
  at->data.assign(bytes, bytes + (data ? size : 0));
}

// The address points into the cell's own storage, so a later set or removal can invalidate it.
const void* VyrCell::GetAttribute(int key, std::size_t* size) const
{
  auto at = std::lower_bound(_attributes.begin(), _attributes.end(), key,
                             [](const Attribute& attribute, int wanted) { return attribute.key < wanted; });
  if (at == _attributes.end() || at->key != key)
  {
    if (size)
      *size = 0;
    return nullptr;
  }
  if (size)
    *size = at->data.size();
  // A datum of no bytes is still present: answer a non-null address.
  return at->data.empty() ? static_cast<const void*>(&at->data) : at->data.data();
}

void VyrCell::GetBoundingBox(VyrMathBox& box) const { VyrBodyAccess::ShapeBox(_shape->shape, box); }

bool VyrCell::RemoveAttribute(int key)
{
  auto at = std::lower_bound(_attributes.begin(), _attributes.end(), key,
                             [](const Attribute& attribute, int wanted) { return attribute.key < wanted; });
  if (at == _attributes.end() || at->key != key)
    return false;
  _attributes.erase(at);
  return true;
}

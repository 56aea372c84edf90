/*
 * Holds a chain of objects together with the body, cells and transformation it designates, and
 * compares and copies such paths. The path takes references on its chain objects and its body and
 * gives them back at destruction; the cells are plain pointers that the destructor does not
 * release.
 */
#include "VyrQelPath.h"

#include "VyrBody.h"
#include "VyrCell.h"

#include <algorithm>

VyrQelPath::VyrQelPath(const std::vector<VyrBaseUnknown*>& objects)
{
  // Null objects are refused by AddObject and skipped here, which is why the destructor releases
  // without a test.
  for (VyrBaseUnknown* object : objects)
    AddObject(object);
}

VyrQelPath::~VyrQelPath()
{
  for (VyrBaseUnknown* object : _objects)
    object->Release();
  if (_body)
    _body->Release();
}

VyrBaseUnknown* VyrQelPath::GetObject(int index) const
{
  if (index < 1 || index > GetNumberOfObjects())
    return nullptr;
  return _objects[static_cast<std::size_t>(index - 1)];
}

HRESULT VyrQelPath::AddObject(VyrBaseUnknown* object)
{
  if (!object)
    return E_INVALIDARG;
  object->AddRef();
  _objects.push_back(object);
  return S_OK;
}

void VyrQelPath::SetBody(VyrBody* body)
{
  // Taking the new reference first keeps the body alive when the same one is set again.
  if (body)
    body->AddRef();
  if (_body)
    _body->Release();
  _body = body;
}

HRESULT VyrQelPath::GetTransformation(VyrMathTransformation& transformation) const
{
  transformation = _transformation;
  return S_OK;
}

bool VyrQelPath::IsEqual(const VyrQelPath* other) const
{
  if (!other)
    return false;
  if (other == this)
    return true;
  return _objects == other->_objects && _body == other->_body && _cells == other->_cells &&
         _transformation == other->_transformation;
}

// The test is one-way: a chain A, B, C matches A, B, but A, B does not match A, B, C. The size
// comparison must come first, since std::equal would otherwise read past the end of this chain.
bool VyrQelPath::IsMatching(const VyrQelPath* other) const
{
  if (!other)
    return false;
  if (other == this)
    return true;
  // The other path's chain may stop at the object that carries the body, where this one goes on to
  // objects inside it: both lead to the same geometry.
  const bool sameChain = _objects.size() >= other->_objects.size() &&
                         std::equal(other->_objects.begin(), other->_objects.end(), _objects.begin());
  if (!sameChain || _body != other->_body || !(_transformation == other->_transformation))
    return false;
  // Without cells, the other path accepts whatever cells this one has.
  if (other->_cells.empty())
    return true;
  // Every cell here must be among the other's. all_of is true for an empty list, hence the added
  // test that refuses a path without cells.
  return std::all_of(_cells.begin(), _cells.end(), [other](VyrCell* cell) {
    return std::find(other->_cells.begin(), other->_cells.end(), cell) != other->_cells.end();
  }) && !_cells.empty();
}

VyrQelPath* VyrQelPath::Clone() const
{
  auto* copy = new VyrQelPath(_objects);
  copy->SetBody(_body);
  copy->_cells = _cells;
  copy->_transformation = _transformation;
  copy->_loading = _loading;
  copy->_contextDimension = _contextDimension;
  return copy;
}

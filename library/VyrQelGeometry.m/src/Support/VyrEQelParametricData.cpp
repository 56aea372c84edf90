/*
 * Keeps one projection record per point tag and hands the filled ones out as a flat array. A hash
 * table turns each tag into an index, and the record array runs parallel to it and grows with its
 * capacity. Initialize has to come first, since adding, removing and reading all fail without the
 * table. Removing a point blanks its record but leaves the tag known, so the indices of other tags
 * do not move. A record without a cell counts as empty throughout.
 */
#include "VyrEQelParametricData.h"

#include "VyrFillDictionary.h"
#include "VyrQelCUV.h"
#include "VyrQelHashUITab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTraceServices.h"

#include <cstdlib>
#include <new>

VYR_DEFINE_EXTENSION(VyrEQelParametricData, VyrIQelParametricData, "VyrQelParametricDataImpl");
VYR_REGISTER_BOA(VyrIQelParametricData, VyrEQelParametricData);

namespace
{
VyrQelCUV BlankRecord()
{
  return VyrQelCUV{nullptr, {-1.0, -1.0}};
}
} // namespace

VyrEQelParametricData::VyrEQelParametricData()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelParametricData");
}

VyrEQelParametricData::~VyrEQelParametricData()
{
  Reset();
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelParametricData");
}

// A second call keeps the existing table and its points and answers S_FALSE; only Reset makes room
// for a new table.
HRESULT VyrEQelParametricData::Initialize(int size)
{
  if (_tags)
    return S_FALSE;
  if (size < 1)
    return E_INVALIDARG;
  _tags = new (std::nothrow) VyrQelHashUITab(size);
  return _tags ? S_OK : E_OUTOFMEMORY;
}

HRESULT VyrEQelParametricData::AddPoint(unsigned int tag, VyrQelPointOnSupport* point, double maxDistance)
{
  if (tag == 0 || !point)
    return E_INVALIDARG;
  if (!_tags)
    return VYR_FAIL("the parametric data has no tags");

  int index = -1;
  bool grown = false;
  int added = 0;
  try
  {
    added = _tags->FindOrAdd(tag, index, &grown);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  // The record array follows the table's capacity, so that every index has a record. When it
  // cannot follow, the tag stays known but nothing is written outside the array.
  if (grown || _recordsCapacity < _tags->Capacity())
  {
    const int capacity = _tags->Capacity();
    VyrQelCUV* records = new (std::nothrow) VyrQelCUV[static_cast<std::size_t>(capacity)];
    if (!records)
      return E_OUTOFMEMORY;
    for (int i = 0; i < capacity; ++i)
      records[i] = i < _recordsCapacity ? _records[i] : BlankRecord();
    delete[] _records;
    _records = records;
    _recordsCapacity = capacity;
  }
  if (index < 0 || index >= _recordsCapacity)
    return S_FALSE;

  // Read before the record is overwritten: adding a tag again replaces its record, and one that
  // already had a cell must not be counted twice. A tag that was removed has a blank record and so
  // is counted again.
  const bool hadCell = added == 0 && _records[index].cell != nullptr;
  VyrQelCUV record = BlankRecord();
  point->ResetProjection();
  point->ProjectOnGeometry(maxDistance, &record); // a failed projection still leaves its record
  _records[index] = record;
  if (added == 1 || !hadCell)
    ++_count;
  return S_OK;
}

HRESULT VyrEQelParametricData::RemovePoint(unsigned int tag)
{
  if (tag == 0)
    return E_INVALIDARG;
  if (!_tags)
    return VYR_FAIL("the parametric data has no tags");
  const int index = _tags->Find(tag);
  if (index < 0 || index >= _recordsCapacity)
    return S_FALSE;
  if (_records[index].cell)
    --_count;
  _records[index] = BlankRecord();
  return S_OK;
}

// The array comes from malloc, so the caller releases it with free. Blank records are left out and
// count ends as the number copied. With no points the result is S_FALSE and a null array.
HRESULT VyrEQelParametricData::GetParameters(int& count, VyrQelCUV*& records)
{
  count = 0;
  records = nullptr;
  if (!_tags)
    return VYR_FAIL("the parametric data has no tags");
  if (_count < 1)
    return S_FALSE;
  records = static_cast<VyrQelCUV*>(std::malloc(sizeof(VyrQelCUV) * static_cast<std::size_t>(_count)));
  if (!records)
    return E_OUTOFMEMORY;
  const int used = _tags->Size() < _recordsCapacity ? _tags->Size() : _recordsCapacity;
  for (int i = 0; i < used && count < _count; ++i)
    if (_records[i].cell)
      records[count++] = _records[i];
  return S_OK;
}

HRESULT VyrEQelParametricData::Reset()
{
  delete _tags;
  _tags = nullptr;
  delete[] _records;
  _records = nullptr;
  _recordsCapacity = 0;
  _count = 0;
  return S_OK;
}

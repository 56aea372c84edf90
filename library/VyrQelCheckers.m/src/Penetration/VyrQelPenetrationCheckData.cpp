// The records of one phase of the penetration checker, and the merges of two phases.
#include "VyrQelPenetrationCheckData.h"

#include "VyrIPolyMesh.h"
#include "VyrPolyVertexIterator.h"
#include "VyrQelPenetrationData.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int kKeySetSize = 100;
// Filtering records from this type upwards survive a mapped merge unconfirmed; lower ones are
// dropped unless a solid record confirms them.
constexpr int kFirstPenetrationType = 2;

// Whether an element has, among its records, one with this other part.
bool HasRecordWith(const VyrQelPenetrationRecords& records, int element, int other)
{
  for (int i = 1; i <= records.Size(); ++i)
    if (records.elements[i] == element && records.others[i] == other)
      return true;
  return false;
}

// The position of the element's first record, 0 when it has none.
int FirstRecordOf(const VyrQelPenetrationRecords& records, int element)
{
  return records.elements.Locate(element);
}
}  // namespace

void VyrQelPenetrationRecords::Append(int element, int type, int zone, int other, VyrQelPenetrationData* record)
{
  // The five lists form one table, and an index names the same record in all of them, so nothing
  // may be appended to one list alone. Only the pointer to the data is stored here.
  elements.Append(element);
  types.Append(type);
  zones.Append(zone);
  others.Append(other);
  data.Append(record);
}

VyrQelPenetrationCheckData::VyrQelPenetrationCheckData() : _keys(kKeySetSize, 0) {}

VyrQelPenetrationCheckData::~VyrQelPenetrationCheckData()
{
  _records.clear();
  _keys.Reset();
}

VyrQelPenetrationPartRecord* VyrQelPenetrationCheckData::RecordOf(int key)
{
  // The key's index in the set is also its place in _records. The pointer returned leads into that
  // storage, which SetPartMap may resize, so do not keep it across such a call.
  const int index = key >= 0 ? _keys.Find(key) : -1;
  return index >= 0 ? &_records[static_cast<std::size_t>(index)] : nullptr;
}

const VyrQelPenetrationPartRecord* VyrQelPenetrationCheckData::RecordOf(int key) const
{
  const int index = key >= 0 ? _keys.Find(key) : -1;
  return index >= 0 ? &_records[static_cast<std::size_t>(index)] : nullptr;
}

// Once this succeeds, RecordOf cannot return null for the key, which is why the methods below use
// its result without testing it.
HRESULT VyrQelPenetrationCheckData::Check(int key) const
{
  if (key < 0)
    return E_INVALIDARG;
  if (_records.empty())
    return VYR_FAIL("check data: no part yet");
  if (!RecordOf(key))
    return VYR_FAIL("check data: unknown part key");
  return S_OK;
}

// The highest zone never falls. The merges use it as an offset, so that zones brought in from
// another phase get numbers above those in use.
void VyrQelPenetrationCheckData::RaiseZone(int zone) { _highestZone = std::max(_highestZone, zone); }

const VyrMapOfIntToInt* VyrQelPenetrationCheckData::GetPartMap(int key) const
{
  const VyrQelPenetrationPartRecord* record = RecordOf(key);
  return record ? &record->map : nullptr;
}

HRESULT VyrQelPenetrationCheckData::SetPartMap(int key, const VyrMapOfIntToInt* map)
{
  // Setting a map is how a part becomes known; the methods that add records refuse its key before
  // that. Calling again for the same key replaces the map and leaves the records alone.
  if (key < 0 || !map)
    return E_INVALIDARG;
  try
  {
    int index = -1;
    // The size test also covers a key that was added earlier when the resize then ran out of
    // memory: the key is no longer new, but its record has still to be made.
    if (_keys.FindOrAdd(key, &index) > 0 || static_cast<std::size_t>(index) >= _records.size())
      _records.resize(static_cast<std::size_t>(_keys.Size()));
    _records[static_cast<std::size_t>(index)].map = *map;
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::AddRecord(int key, int identifier, int zone, int type, int other,
                                              VyrQelPenetrationData* data, const VyrQelPenetrationCheckData* second)
{
  // The identifier is translated to an element by the part's map before it is stored. An
  // identifier the map lacks gives S_FALSE and no record. Repeats are not looked for here, unlike
  // in AddTriangleRecords.
  if (identifier < 0)
    return E_INVALIDARG;
  VYR_TRY(Check(key));
  VyrQelPenetrationPartRecord& record = *RecordOf(key);
  int element = 0;
  if (!record.map.Find(identifier, element))
    return S_FALSE;
  // The second data's map is applied to the result of the first, not to the identifier: with 7 to
  // 12 here and 12 to 40 there, identifier 7 is recorded as element 40.
  if (const VyrMapOfIntToInt* further = second ? second->GetPartMap(key) : nullptr)
    further->Find(element, element);
  record.records.Append(element, type, zone, other, data);
  RaiseZone(zone);
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::AddMeshRecords(int key, const VyrIPolyMesh* mesh, int zone, int type, int other,
                                                   VyrQelPenetrationData* data)
{
  if (key < 0 || !mesh)
    return E_INVALIDARG;
  // The tags are collected as they come; the call below translates them and removes repeats.
  std::vector<int> identifiers;
  const auto triangles = mesh->CreateTriangleIterator();
  for (triangles->Begin(); !triangles->IsExhausted(); triangles->Next())
    identifiers.push_back(mesh->GetTriangleTag(triangles->Get()));
  return AddTriangleRecords(key, identifiers, zone, type, other, data);
}

HRESULT VyrQelPenetrationCheckData::AddTriangleRecords(int key, std::span<const int> identifiers, int zone, int type,
                                                       int other, VyrQelPenetrationData* data)
{
  VYR_TRY(Check(key));
  VyrQelPenetrationPartRecord& record = *RecordOf(key);
  VyrRawCollint elements;
  for (const int identifier : identifiers)
  {
    int element = 0;
    if (record.map.Find(identifier, element))
      elements.Append(element);
  }
  // Several triangles can map to one element, and it should get a single record from this call.
  elements.RemoveDuplicates();
  for (const int element : elements)
  {
    // Adding the same finding again leaves an element unchanged when its first record already has
    // this zone and other part.
    const int first = FirstRecordOf(record.records, element);
    if (first && record.records.zones[first] == zone && record.records.others[first] == other)
      continue;
    record.records.Append(element, type, zone, other, data);
    RaiseZone(zone);
  }
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::GetRecords(int key, VyrRawCollint& elements, VyrRawCollint& zones,
                                               VyrRawCollint& types, VyrRawCollint& others,
                                               VyrRawColl<VyrQelPenetrationData*>& data) const
{
  VYR_TRY(Check(key));
  const VyrQelPenetrationRecords& records = RecordOf(key)->records;
  // The rows are added behind what the caller's lists hold, in the same order in all five, so the
  // lists must be of equal length beforehand to stay aligned.
  elements.Append(records.elements);
  zones.Append(records.zones);
  types.Append(records.types);
  others.Append(records.others);
  data.Append(records.data);
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::SetRecords(int key, const VyrRawCollint& elements, const VyrRawCollint& zones,
                                               const VyrRawCollint& types, const VyrRawCollint& others,
                                               const VyrRawColl<VyrQelPenetrationData*>& data)
{
  VYR_TRY(Check(key));
  VyrQelPenetrationRecords& records = RecordOf(key)->records;
  // Replaces the whole table of the part. The five lists have to be equally long, because they are
  // read with a common index afterwards.
  records.elements = elements;
  records.zones = zones;
  records.types = types;
  records.others = others;
  records.data = data;
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::GetElements(int key, VyrRawCollint& elements, const int* zone,
                                                const int* type) const
{
  VYR_TRY(Check(key));
  const VyrQelPenetrationRecords& records = RecordOf(key)->records;
  // A null zone or type means no condition on it. An element is appended once per matching record,
  // so it can appear several times.
  for (int i = 1; i <= records.Size(); ++i)
  {
    if (zone && records.zones[i] != *zone)
      continue;
    if (type && records.types[i] != *type)
      continue;
    elements.Append(records.elements[i]);
  }
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::CountRecords(int& nbKeys, int& nbKeysWithRecords, int& nbRecords,
                                                 VyrRawCollint* perType, const VyrRawCollint* types) const
{
  nbKeys = 0;
  nbKeysWithRecords = 0;
  if (_records.empty())
    return S_OK;
  // Counter i belongs to type i of the given list, so the sizes must agree; counters of the wrong
  // size are started again at zero.
  if (perType && types && perType->Size() != types->Size())
  {
    perType->RemoveAll();
    perType->Resize(types->Size(), 0);
  }
  nbKeys = _keys.Size();
  for (const VyrQelPenetrationPartRecord& record : _records)
  {
    const VyrQelPenetrationRecords& records = record.records;
    if (records.elements.IsEmpty())
      continue;
    ++nbKeysWithRecords;
    nbRecords += records.Size();
    if (!perType || !types)
      continue;
    for (const int type : records.types)
    {
      // With types {2, 3}, records of type 2, 3 and 3 add 1 to the first counter and 2 to the
      // second. A type not in the list, or not above 0, enters the total alone.
      const int position = type > 0 ? types->Locate(type) : 0;
      if (position && position <= perType->Size())
        ++(*perType)[position];
    }
  }
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::ResetMapsToRecords()
{
  // Afterwards each part's map holds just its recorded elements, each mapped to itself, so other
  // identifiers are no longer found. The keys set exist already, so the loop does not extend the
  // set it walks.
  for (const int key : _keys)
  {
    VyrMapOfIntToInt identity;
    for (const int element : RecordOf(key)->records.elements)
      identity.Insert(element, element);
    VYR_TRY(SetPartMap(key, &identity));
  }
  return S_OK;
}

HRESULT VyrQelPenetrationCheckData::MergeMissing(const VyrQelPenetrationCheckData* other)
{
  if (!other)
    return E_INVALIDARG;
  // Taken once, before the loop, so that a zone spanning several parts gets the same new number in
  // each. With a highest zone of 4, the other phase's zone 2 becomes 6 everywhere.
  const int base = _highestZone;
  int highest = _highestZone;
  for (const int key : _keys)
  {
    VyrQelPenetrationPartRecord& record = *RecordOf(key);
    VyrQelPenetrationRecords merged;
    if (const VyrQelPenetrationPartRecord* theirs = other->RecordOf(key))
    {
      const VyrQelPenetrationRecords& given = theirs->records;
      for (int i = 1; i <= given.Size(); ++i)
      {
        // Only the presence in the map matters, not the value: elements this phase's map covers
        // are left to its own records, and just the missing ones are taken over. Keys known to the
        // other phase alone are ignored.
        int mapped = 0;
        if (record.map.Find(given.elements[i], mapped))
          continue;
        const int zone = given.zones[i] + base;
        merged.Append(given.elements[i], given.types[i], zone, given.others[i], given.data[i]);
        highest = std::max(highest, zone);
      }
    }
    const VyrQelPenetrationRecords& own = record.records;
    // The part's own records follow those taken over and keep their zone numbers.
    for (int i = 1; i <= own.Size(); ++i)
      merged.Append(own.elements[i], own.types[i], own.zones[i], own.others[i], own.data[i]);
    record.records = std::move(merged);
  }
  _highestZone = highest;
  return S_OK;
}

namespace
{
// The merge of one key: the penetration phase's records on the solids (`solid`, whose types may be
// raised) carried through the filtering data's map back to the filtering records (`filter`).
class MappedMerge
{
public:
  MappedMerge(const VyrMapOfIntToInt& map, const VyrQelPenetrationRecords& filter, VyrQelPenetrationRecords& solid,
              int base)
      : _map(map), _filter(filter), _solid(solid), _base(base)
  {}

  VyrQelPenetrationRecords Merge()
  {
    // The order matters: Keep tests against what Confirm has added, and Regroup moves kept records
    // to confirmed zones. The result is moved out, so this can run once per object.
    Confirm();
    Keep();
    Regroup();
    return std::move(_merged);
  }
  int Highest() const { return _highest; }

private:
  // A solid record confirms the filtering record of its source element against the same other part.
  void Confirm()
  {
    // The map leads from an element of the solid back to its source element. Solid records without
    // a source, or whose source has no filtering record against the same other part, are left out.
    for (int j = 1; j <= _solid.Size(); ++j)
    {
      int source = 0;
      if (!_map.Find(_solid.elements[j], source))
        continue;
      int match = 0;
      for (int i = 1; i <= _filter.Size() && !match; ++i)
        if (_filter.elements[i] == source && _filter.others[i] == _solid.others[j])
          match = i;
      if (!match)
        continue;
      // The higher type wins: filter type 3 over solid type 2 gives 3, while the reverse leaves 3
      // as it is. The solid record itself is changed, so the other phase's data sees the raised
      // type too.
      if (_filter.types[match] > _solid.types[j])
        _solid.types.Set(j, _filter.types[match]);
      VyrQelPenetrationData* data = _solid.data[j] ? _solid.data[j] : _filter.data[match];
      // With a base of 5, solid zone 2 becomes zone 7, clear of the filtering zones up to 5.
      const int zone = _solid.zones[j] + _base;
      _merged.Append(source, _solid.types[j], zone, _filter.others[match], data);
      _highest = std::max(_highest, zone);
    }
    _confirmed = _merged.Size();
  }

  // Penetrations and intersections of the filtering stay when nothing confirmed them. The merged
  // lists, records kept so far included, are searched: an element keeps one record per other part.
  void Keep()
  {
    for (int i = 1; i <= _filter.Size(); ++i)
    {
      if (_filter.types[i] < kFirstPenetrationType ||
          HasRecordWith(_merged, _filter.elements[i], _filter.others[i]))
        continue;
      // A kept record keeps its zone unshifted, as it comes from the data the base was taken from.
      _merged.Append(_filter.elements[i], _filter.types[i], _filter.zones[i], _filter.others[i], _filter.data[i]);
      // Positions count from 1, so the size just after appending is the new record's position.
      _kept.push_back(_merged.Size());
    }
  }

  // A kept record of the same finding as a confirmed one joins the confirmed record's zone.
  void Regroup()
  {
    // Example: elements 10 and 11 share type 2, zone 1 and other part 3, and only 10 is confirmed,
    // as zone 6. Element 11 was kept in zone 1; through the filtering record of 10 it now moves to
    // zone 6 and takes its data, so the finding is not split.
    for (int q = 1; q <= _filter.Size() && !_kept.empty(); ++q)
    {
      if (_filter.types[q] < kFirstPenetrationType)
        continue;
      const int first = FirstRecordOf(_merged, _filter.elements[q]);
      if (!first || first > _confirmed || _merged.others[first] != _filter.others[q])
        continue;
      // A record that has moved leaves the kept list, so it is moved once, and the outer loop can
      // end when none is left.
      std::erase_if(_kept, [&](int k) {
        if (_merged.types[k] != _filter.types[q] || _merged.zones[k] != _filter.zones[q] ||
            _merged.others[k] != _filter.others[q])
          return false;
        _merged.zones.Set(k, _merged.zones[first]);
        _merged.others.Set(k, _merged.others[first]);
        _merged.data.Set(k, _merged.data[first]);
        return true;
      });
    }
  }

  const VyrMapOfIntToInt& _map;
  const VyrQelPenetrationRecords& _filter;
  VyrQelPenetrationRecords& _solid;
  const int _base;
  VyrQelPenetrationRecords _merged;
  std::vector<int> _kept;  // positions in the merged lists
  int _confirmed = 0;      // the merged lists' first records are the confirmed ones
  int _highest = 0;
};
}  // namespace

HRESULT VyrQelPenetrationCheckData::MergeMapped(VyrQelPenetrationCheckData* other)
{
  if (!other)
    return E_INVALIDARG;
  // One base for all keys, as in MergeMissing, so that a solid zone touching several parts stays
  // one zone.
  const int base = _highestZone;
  int highest = _highestZone;
  for (const int key : _keys)
  {
    VyrQelPenetrationPartRecord& record = *RecordOf(key);
    VyrQelPenetrationPartRecord* theirs = other->RecordOf(key);
    // Stands in when the other phase lacks the key: nothing is confirmed then, and the part keeps
    // its records from the first penetration type upwards.
    VyrQelPenetrationRecords none;
    MappedMerge merge(record.map, record.records, theirs ? theirs->records : none, base);
    // The merge reads the part's records by reference, so they may be replaced only after it has
    // finished. Highest() is likewise meaningful only then, and is 0 when nothing was confirmed.
    VyrQelPenetrationRecords merged = merge.Merge();
    record.records = std::move(merged);
    highest = std::max(highest, merge.Highest());
  }
  _highestZone = highest;
  return S_OK;
}

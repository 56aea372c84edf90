// What one phase of the penetration checker finds, per part key (the one-based position of a part
// in the list to check): a map from the identifiers of the polyhedral model back to element (or node)
// indices of the part, and the records found on the part. Record types: 1 clearance interference,
// 2 penetration, 3 intersection. A record points to its penetration data, owned by the checker.
//
// Results: E_INVALIDARG for a negative key or a missing argument, E_FAIL before the first key or for
// an unknown key, S_OK otherwise unless said.
#pragma once

#include "VyrMapOfIntToInt.h"
#include "VyrQelHashITab.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <span>
#include <vector>

class VyrIPolyMesh;
struct VyrQelPenetrationData;

// The records of one key: five parallel lists, one entry per record.
struct VyrQelPenetrationRecords
{
  VyrRawCollint elements;
  VyrRawCollint types;
  VyrRawCollint zones;
  VyrRawCollint others;  // key of the other part of the interference
  VyrRawColl<VyrQelPenetrationData*> data;

  int Size() const { return elements.Size(); }
  void Append(int element, int type, int zone, int other, VyrQelPenetrationData* record);
};

class VyrQelPenetrationCheckData
{
public:
  VyrQelPenetrationCheckData();
  virtual ~VyrQelPenetrationCheckData();
  VyrQelPenetrationCheckData(const VyrQelPenetrationCheckData&) = delete;
  VyrQelPenetrationCheckData& operator=(const VyrQelPenetrationCheckData&) = delete;

  int GetNbParts() const { return _keys.Size(); }
  int GetHighestZone() const { return _highestZone; }
  bool Knows(int key) const { return key >= 0 && _keys.Find(key) >= 0; }

  // Adds the key when new, and gives it a copy of the map.
  HRESULT SetPartMap(int key, const VyrMapOfIntToInt* map);
  // One record for an identifier of the key's map (S_FALSE and nothing added for one it lacks); with
  // `second` knowing the key, the element index is taken further through its map.
  HRESULT AddRecord(int key, int identifier, int zone, int type, int other, VyrQelPenetrationData* data,
                    const VyrQelPenetrationCheckData* second);
  // Records for the elements behind the triangles of a polyhedral mesh, once each, skipping an element
  // whose first record has this zone and other part already.
  HRESULT AddMeshRecords(int key, const VyrIPolyMesh* mesh, int zone, int type, int other,
                         VyrQelPenetrationData* data);
  // The same for triangle identifiers of the key's map.
  HRESULT AddTriangleRecords(int key, std::span<const int> identifiers, int zone, int type, int other,
                             VyrQelPenetrationData* data);

  // Appends the key's records to the lists, or replaces them by copies of the lists.
  HRESULT GetRecords(int key, VyrRawCollint& elements, VyrRawCollint& zones, VyrRawCollint& types,
                     VyrRawCollint& others, VyrRawColl<VyrQelPenetrationData*>& data) const;
  HRESULT SetRecords(int key, const VyrRawCollint& elements, const VyrRawCollint& zones,
                     const VyrRawCollint& types, const VyrRawCollint& others,
                     const VyrRawColl<VyrQelPenetrationData*>& data);
  // Appends the key's element indices, only those of the zone and of the type when given.
  HRESULT GetElements(int key, VyrRawCollint& elements, const int* zone, const int* type) const;
  // The number of keys, of keys with records, and adds their records to `nbRecords`; per type of
  // `types` the number of records of that type into `perType` (made one 0 per type when its size
  // differs).
  HRESULT CountRecords(int& nbKeys, int& nbKeysWithRecords, int& nbRecords, VyrRawCollint* perType,
                       const VyrRawCollint* types) const;

  // Every map becomes the identity on the key's recorded elements.
  HRESULT ResetMapsToRecords();
  // Takes the other data's records of elements not recorded here, their zones shifted past ours.
  HRESULT MergeMissing(const VyrQelPenetrationCheckData* other);
  // This data filters (its maps lead from solid elements to source elements); the other holds the
  // penetration phase's records on the solids: carries them back to the source elements.
  HRESULT MergeMapped(VyrQelPenetrationCheckData* other);

  // The key's map, or null for an unknown key.
  const VyrMapOfIntToInt* GetPartMap(int key) const;

private:
  struct PartRecord
  {
    VyrMapOfIntToInt map;
    VyrQelPenetrationRecords records;
  };

  PartRecord* RecordOf(int key);
  const PartRecord* RecordOf(int key) const;
  HRESULT Check(int key) const;
  void RaiseZone(int zone);

  VyrQelHashITab _keys;
  std::vector<PartRecord> _records;  // one per key, at the key's index
  int _highestZone = 0;
};

// The face definitions of a curve of a CAD edge, owned: one per tess face the edge bounds.
#pragma once

#include <cstdint>

struct VyrQelTessCurveByFaceNodesData;

class VyrQelTessCurveDefinitionList
{
public:
  VyrQelTessCurveDefinitionList() = default;
  virtual ~VyrQelTessCurveDefinitionList();

  VyrQelTessCurveDefinitionList(const VyrQelTessCurveDefinitionList&) = delete;
  VyrQelTessCurveDefinitionList& operator=(const VyrQelTessCurveDefinitionList&) = delete;

  // Appends a record (ignores null; the record is not added when the array cannot grow).
  void Add(VyrQelTessCurveByFaceNodesData* record);
  // Record i, or null outside 0 .. count - 1.
  VyrQelTessCurveByFaceNodesData* Get(int i) const;
  // Frees record i; an index outside the list is ignored.
  void Remove(int i);
  int GetCount() const { return _count; }

private:
  std::int32_t _count = 0;
  VyrQelTessCurveByFaceNodesData** _records = nullptr;
};

// What an edge or a vertex names of the geometry under it: its geometry records at a mode, and the CAD
// cells of its supports, as vectors the test owns.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopVertex.h"

#include <initializer_list>
#include <vector>

using OwnedRecords = std::vector<VyrQelTopGeometryData*>;

inline OwnedRecords Owned(const VyrQelArrayOfPtr& records)
{
  OwnedRecords out;
  for (void* record : records)
    out.push_back(static_cast<VyrQelTopGeometryData*>(record));
  return out;
}

inline OwnedRecords RecordsOf(const VyrQelTopEdge* edge, int mode, unsigned char flag)
{
  VyrQelArrayOfPtr records;
  VyrQelTopGeometryLimitStatus status = VyrQelTopBothEndsLimited;
  edge->GetSupports(mode, records, status, flag);
  return Owned(records);
}

inline OwnedRecords RecordsOf(const VyrQelTopVertex* vertex, int mode)
{
  VyrQelArrayOfPtr records;
  VyrQelTopGeometryLimitStatus status = VyrQelTopBothEndsLimited;
  short flag = -1;
  vertex->GetSupports(mode, records, status, flag, 0);
  return Owned(records);
}

inline void DeleteRecords(std::initializer_list<const OwnedRecords*> lists)
{
  for (const OwnedRecords* records : lists)
    for (VyrQelTopGeometryData* record : *records)
      delete record;
}

// The CAD cells of the supports, in the order given.
template <class Object>
std::vector<VyrCell*> CellsOf(const Object* object)
{
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  object->GetSupports(paths, cells);
  std::vector<VyrCell*> out;
  for (int i = 1; i <= cells.Size(); ++i)
    out.push_back(cells[i]);
  return out;
}

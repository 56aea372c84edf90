// The tests that the recovery of topological objects from geometry records shares: whether a record
// can be used, the kind of an object found, and the release of a list of records.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopologicalObject.h"
#include "VyrTyped.h"

namespace VyrQelTopRecords
{
// Usable: a cell with its path, or a tag, reference or coordinates record.
inline bool IsUsable(const VyrQelTopGeometryData* record)
{
  return record && ((record->GetCell() && record->GetSupport()) || record->IsTopology() ||
                    record->IsAReference() || record->IsCoordinates());
}

inline bool AllUsable(const VyrQelArrayOfPtr& records)
{
  for (const VyrQelTopGeometryData* record : VyrTyped<const VyrQelTopGeometryData>(records))
    if (!IsUsable(record))
      return false;
  return true;
}

inline bool IsEdgeOfKind(const VyrQelTopologicalObject* object, VyrQelTopEdgeKind kind)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Edge &&
         static_cast<const VyrQelTopEdge*>(object)->IsEdgeType(static_cast<int>(kind));
}

inline bool IsVertex(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Vertex;
}

inline bool IsEdge(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Edge;
}

// Deletes the records and empties the list.
inline void Destroy(VyrQelArrayOfPtr& records)
{
  for (VyrQelTopGeometryData* record : VyrTyped<VyrQelTopGeometryData>(records))
    delete record;
  records.RemoveAll();
}
}  // namespace VyrQelTopRecords

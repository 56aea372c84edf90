// The few list operations that the data model's incidence and history lists need, zero-based.
//
// The lists of topological objects index their entries from 0 while the pointer array under them
// counts from 1; these functions keep that translation in one place.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopologicalObject.h"

#include <memory>

namespace VyrQelTopLists
{
inline std::unique_ptr<VyrQelListOfTopologicalObject> Make(bool unique)
{
  return std::make_unique<VyrQelListOfTopologicalObject>(static_cast<unsigned char>(unique ? 1 : 0));
}

inline int Count(const VyrQelListOfTopologicalObject* list) { return list ? list->Size() : 0; }

// Entry i, 0 <= i < Count(list).
inline VyrQelTopologicalObject* At(const VyrQelListOfTopologicalObject& list, int i)
{
  return static_cast<VyrQelTopologicalObject*>(list[i + 1]);
}

// Adds at the end; a unique list skips an object it holds.
inline void Append(VyrQelListOfTopologicalObject& list, const VyrQelTopologicalObject* object)
{
  list.Append(const_cast<VyrQelTopologicalObject*>(object));
}

// The first position at or after from that holds object, -1 when none.
inline int Find(const VyrQelListOfTopologicalObject* list, const VyrQelTopologicalObject* object, int from = 0)
{
  for (int i = from < 0 ? 0 : from; i < Count(list); ++i)
    if (At(*list, i) == object)
      return i;
  return -1;
}

inline void RemoveAt(VyrQelListOfTopologicalObject& list, int i) { list.RemovePosition(i + 1); }

inline void Clear(VyrQelListOfTopologicalObject& list) { list.RemoveAll(); }
}  // namespace VyrQelTopLists

// The chains of topological objects that the topology manager keeps, one a dimension: an object at
// the head, an object out, a whole chain removed, and whether an object is in a chain.
#pragma once

#include "VyrQelTopologicalObject.h"

namespace VyrQelTopChains
{
// Makes object the head of the chain from first to last, counted by count.
template <class Object>
void ChainAtHead(VyrQelTopologicalObject* object, Object*& first, Object*& last, int& count)
{
  object->SetPrev(nullptr);
  object->SetNext(first);
  if (first)
    first->SetPrev(object);
  first = static_cast<Object*>(object);
  if (!last)
    last = static_cast<Object*>(object);
  ++count;
}

// Takes object out of the chain from first to last, counted by count; false, with nothing changed,
// when the object is not in that chain (already unchained).
template <class Object>
bool Unlink(VyrQelTopologicalObject* object, Object*& first, Object*& last, int& count)
{
  VyrQelTopologicalObject* next = object->GetNext();
  VyrQelTopologicalObject* prev = object->GetPrev();
  if (!next && !prev && first != object)
    return false;
  if (prev)
    prev->SetNext(next);
  else if (first == object)
    first = static_cast<Object*>(next);
  if (next)
    next->SetPrev(prev);
  else if (last == object)
    last = static_cast<Object*>(prev);
  object->SetNext(nullptr);
  object->SetPrev(nullptr);
  --count;
  return true;
}

// Gives Remove (1) to every object of the chain, in chain order, and drops the chain's references.
template <class Object>
void RemoveChain(Object*& first, Object*& last, int& count)
{
  VyrQelTopologicalObject* object = first;
  while (object)
  {
    VyrQelTopologicalObject* next = object->GetNext();
    object->Remove(1);
    object->Release();
    object = next;
  }
  first = nullptr;
  last = nullptr;
  count = 0;
}

template <class Object>
bool IsInChain(const VyrQelTopologicalObject* object, Object* first)
{
  for (const VyrQelTopologicalObject* chained = first; chained; chained = chained->GetNext())
    if (chained == object)
      return true;
  return false;
}
}  // namespace VyrQelTopChains

// The list of topological objects that the topology code passes everywhere.
//
// A growable array of borrowed pointers (the list never owns the objects, only its slots), with an
// optional unique flag fixed at construction: a unique list never holds one object twice. Its own
// accessors count from 0 (GetAt, GetFastAt, InsertAt); the pointer array under it keeps its own
// one-based operator[]. An index out of range is logged as "Invalid argument" to the developer log
// and yields null or changes nothing; it is never fatal.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

class VyrQelTopologicalObject;

class VyrQelListOfTopologicalObject : public VyrQelArrayOfPtr
{
public:
  // What a list holds, judged from its first element (GetTopologyListType).
  enum ListType : int {
    Undefined = -1,  // empty, or a first element of no listed kind
    Vertices = 0,
    Edges = 1,
    Domains = 2,
    Contours = 3,  // face and domain contours together
    Faces = 4,
    Regions = 5,
    Mixed = 6,
  };

  explicit VyrQelListOfTopologicalObject(unsigned char unique = 0);
  VyrQelListOfTopologicalObject(const VyrQelListOfTopologicalObject& other) = default;
  VyrQelListOfTopologicalObject& operator=(const VyrQelListOfTopologicalObject& other) = default;
  ~VyrQelListOfTopologicalObject() override;

  // Element i, 0 <= i < Size(); null with a logged "Invalid argument" outside.
  VyrQelTopologicalObject* GetAt(int index) const;
  // Element i without any check.
  VyrQelTopologicalObject* GetFastAt(int index) const
  {
    return static_cast<VyrQelTopologicalObject*>(VyrQelArrayOfPtr::operator[](index + 1));
  }
  // Reserves room for n elements; the elements and the count stay (growth: the default, -1).
  void SetSize(int n, int growth);
  using VyrQelArrayOfPtr::SetSize;
  // The slots, read only; count receives Size().
  VyrQelTopologicalObject* const* GetData(int& count) const;
  // Inserts n objects before the zero-based index (Size() appends); a unique list skips the objects
  // it already holds. An index past Size() leaves the slots between null; a negative index is logged
  // and inserts nothing.
  void InsertAt(int index, const VyrQelTopologicalObject* const* objects, int n);
  // A new list with the same flag and elements; the caller owns it; null when memory runs out.
  VyrQelListOfTopologicalObject* Clone() const;
  // Drops duplicates and null slots, keeping first occurrences in order; the new count.
  virtual int RemoveDuplicate();
  // Into result: the union of both lists (exclusive 0), or the objects found in exactly one of
  // them (exclusive 1). hadCommon tells whether an object was in both.
  void Union(const VyrQelListOfTopologicalObject& other, unsigned char exclusive, unsigned char& hadCommon,
             VyrQelListOfTopologicalObject& result) const;
  ListType GetTopologyListType() const;
  // Bytes of slot storage: allocated (capacity x 8) and used (count x 8). Assigns, does not add.
  void SizeOf(unsigned& allocated, unsigned& used) const;
  void Dump() const;

  // Range-for over the objects.
  VyrQelTopologicalObject* const* begin() const
  {
    return reinterpret_cast<VyrQelTopologicalObject* const*>(VyrQelArrayOfPtr::begin());
  }
  VyrQelTopologicalObject* const* end() const
  {
    return reinterpret_cast<VyrQelTopologicalObject* const*>(VyrQelArrayOfPtr::end());
  }

  using VyrQelArrayOfPtr::SizeOf;
};

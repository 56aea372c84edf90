/*
 * Keeps an array of pointers to topological objects, adding typed access, block insertion, set
 * operations and a trace dump to the pointer array it derives from. Two numberings meet here:
 * GetAt, GetFastAt and the index arguments count from 0, while operator[] of the base array counts
 * from 1, hence the +1 on subscripts. Entries may be null, so loops that read an object test it
 * first. RemoveDuplicate and Union use the work value stored in the objects as a mark, which makes
 * them linear but overwrites what that value held.
 */
#include "VyrQelListOfTopologicalObject.h"

#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

namespace
{
constexpr int kSlotBytes = 8;  // one pointer a slot

// The file and line in the log are those of this helper, whichever method turned its argument
// down.
void LogInvalid(const char* text) { VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, E_FAIL); }

// The list type of one object's dimension.
VyrQelListOfTopologicalObject::ListType TypeOf(const VyrQelTopologicalObject* object)
{
  using ListType = VyrQelListOfTopologicalObject::ListType;
  // Both kinds of contour fold into Contours, and a volume has no list type of its own, so it ends
  // as Undefined.
  switch (object->GetDimension())
  {
  case VyrQelTopologicalDimension::Vertex:
    return ListType::Vertices;
  case VyrQelTopologicalDimension::Edge:
    return ListType::Edges;
  case VyrQelTopologicalDimension::Domain:
    return ListType::Domains;
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour:
    return ListType::Contours;
  case VyrQelTopologicalDimension::Face:
    return ListType::Faces;
  case VyrQelTopologicalDimension::Region:
    return ListType::Regions;
  case VyrQelTopologicalDimension::Volume:
    break;
  }
  return ListType::Undefined;
}

// Whether an algorithm holds the work values of a dimension that the list's objects have; then
// they must not be used as marks.
bool IsAnyWorkLocked(const VyrQelListOfTopologicalObject& list)
{
  // The manager of the first object that has one answers for the whole list.
  const VyrQelTopManager* manager = nullptr;
  int previous = -1;
  for (const VyrQelTopologicalObject* object : list)
  {
    if (!object)
      continue;
    if (!manager)
      manager = object->GetTopManager();
    const int dimension = static_cast<int>(object->GetDimension());
    // Neighbours in a list often share a dimension, so the lock is asked for again when the
    // dimension changes, not for each object.
    if (dimension == previous)
      continue;
    previous = dimension;
    if (manager && dimension >= 0 && dimension < kVyrQelTopNumberOfDimensions &&
        manager->IsTopObjectWorkLocked(static_cast<VyrQelTopologicalDimension>(dimension)))
      return true;
  }
  return false;
}
}  // namespace

VyrQelListOfTopologicalObject::VyrQelListOfTopologicalObject(unsigned char unique)
    : VyrQelArrayOfPtr(0, unique)
{}

VyrQelListOfTopologicalObject::~VyrQelListOfTopologicalObject() = default;

VyrQelTopologicalObject* VyrQelListOfTopologicalObject::GetAt(int index) const
{
  // An empty list answers null for whatever index without logging; an index outside a filled list
  // is logged as well.
  if (IsEmpty())
    return nullptr;
  if (index < 0 || index >= Size())
  {
    LogInvalid("\"Invalid argument\"");
    return nullptr;
  }
  return GetFastAt(index);
}

VyrQelTopologicalObject* const* VyrQelListOfTopologicalObject::GetData(int& count) const
{
  count = Size();
  return begin();
}

// Makes room without changing Size(), unlike the base class SetSize, which InsertAt and
// RemoveDuplicate call by its qualified name to change the number of entries.
void VyrQelListOfTopologicalObject::SetSize(int n, int /*growth*/) { Reserve(n); }

void VyrQelListOfTopologicalObject::InsertAt(int index, const VyrQelTopologicalObject* const* objects, int n)
{
  if (index < 0 || n < 0 || (!objects && n != 0))
  {
    LogInvalid("\"Invalid argument\"");
    return;
  }
  // The new entries are gathered before the array is resized. A unique list drops those it already
  // holds, and the shift below must use the number that is left. The copy also keeps the pointers
  // readable if the caller passed this list's own storage, which the resize may move.
  std::vector<const VyrQelTopologicalObject*> kept;
  kept.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    if (!IsUnique() || !Contains(objects[i]))
      kept.push_back(objects[i]);
  if (kept.empty())
    return;
  const int count = Size();
  const int added = static_cast<int>(kept.size());
  if (index < count)
  {
    VyrQelArrayOfPtr::SetSize(count + added);
    // The tail moves from its last entry backwards so that no entry is overwritten before it has
    // been moved. With 3 entries, index 1 and 2 added, subscript 3 goes to 5 and 2 goes to 4,
    // which leaves 2 and 3 for the new ones.
    for (int i = count - 1; i >= index; --i)
      (*this)[i + 1 + added] = (*this)[i + 1];
  }
  else
  {
    // Slots between the old end and the index stay null.
    VyrQelArrayOfPtr::SetSize(index + added);
  }
  for (int k = 0; k < added; ++k)
    (*this)[index + k + 1] = const_cast<VyrQelTopologicalObject*>(kept[static_cast<std::size_t>(k)]);
}

VyrQelListOfTopologicalObject* VyrQelListOfTopologicalObject::Clone() const
{
  // The caller owns the new list; the objects in it are shared with this one, as the entries are
  // pointers.
  return new VyrQelListOfTopologicalObject(*this);
}

int VyrQelListOfTopologicalObject::RemoveDuplicate()
{
  if (Size() < 1 || IsUnique())
    return Size();
  if (IsAnyWorkLocked(*this))
  {
    // The work values belong to another algorithm: the general method, with the nulls dropped.
    VyrQelArrayOfPtr::RemoveDuplicate();
    RemoveValue(nullptr);
    return Size();
  }
  // All marks are cleared before the first one is set, because an object keeps whatever work value
  // its last user left there.
  for (VyrQelTopologicalObject* object : *this)
    if (object)
      object->SetWorkAsInt(0);
  // Compacts in place and keeps the first occurrence of each object in its order. The write
  // position never passes the read position, so an unread entry is never overwritten: {a, null, a,
  // b} becomes {a, b} and 2 is returned. The objects that stay are left with work value 1.
  int write = 0;
  for (int read = 0; read < Size(); ++read)
  {
    VyrQelTopologicalObject* object = GetFastAt(read);
    if (!object || object->GetWorkAsInt() != 0)
      continue;
    object->SetWorkAsInt(1);
    (*this)[++write] = object;
  }
  VyrQelArrayOfPtr::SetSize(write);
  return write;
}

void VyrQelListOfTopologicalObject::Union(const VyrQelListOfTopologicalObject& other, unsigned char exclusive,
                                          unsigned char& hadCommon,
                                          VyrQelListOfTopologicalObject& result) const
{
  hadCommon = 0;
  if (&other == this)
  {
    hadCommon = 1;
    if (!exclusive)
      result.Append(*this);
    return;
  }
  // Each object's work value counts its occurrences in both lists.
  std::vector<VyrQelTopologicalObject*> scratch;
  scratch.reserve(static_cast<std::size_t>(Size() + other.Size()));
  // Clearing and counting are separate passes: an object in both lists would lose its first count
  // if it were cleared again on the second meeting.
  for (const VyrQelListOfTopologicalObject* list : {this, &other})
    for (VyrQelTopologicalObject* object : *list)
      if (object)
      {
        object->SetWorkAsInt(0);
        scratch.push_back(object);
      }
  for (VyrQelTopologicalObject* object : scratch)
    object->SetWorkAsInt(object->GetWorkAsInt() + 1);

  // The result is emptied once scratch holds both inputs, so it may be one of the two lists
  // itself.
  result.RemoveAll();
  result.Reserve(static_cast<int>(scratch.size()));
  // With {a, b} and {b, c}, scratch is a, b, b, c and b counts 2. The exclusive form gives {a, c};
  // the other form appends all four and RemoveDuplicate brings them down to {a, b, c}.
  for (VyrQelTopologicalObject* object : scratch)
  {
    const std::int64_t occurrences = object->GetWorkAsInt();
    if (occurrences > 1)
      hadCommon = 1;
    if (!exclusive || occurrences == 1)
      result.VyrQelArrayOfPtr::Append(object);
  }
  if (!exclusive)
    result.RemoveDuplicate();
}

VyrQelListOfTopologicalObject::ListType VyrQelListOfTopologicalObject::GetTopologyListType() const
{
  if (IsEmpty())
    return Undefined;
  const VyrQelTopologicalObject* first = GetFastAt(0);
  // Nulls after the first entry are passed over, but a null first entry makes the reference
  // Undefined, so a vertex after it gives Mixed.
  const ListType reference = first ? TypeOf(first) : Undefined;
  for (int i = 1; i < Size(); ++i)
  {
    const VyrQelTopologicalObject* object = GetFastAt(i);
    if (object && TypeOf(object) != reference)
      return Mixed;
  }
  return reference;
}

void VyrQelListOfTopologicalObject::SizeOf(unsigned& allocated, unsigned& used) const
{
  // Counts the pointer slots in bytes, not the list object or what it points to: a capacity of 10
  // with 4 entries gives 80 and 32.
  allocated = static_cast<unsigned>(Capacity() * kSlotBytes);
  used = static_cast<unsigned>(Size() * kSlotBytes);
}

void VyrQelListOfTopologicalObject::Dump() const
{
  const VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print || !print->IsActive())
    return;
  print->TraPrint(" ********** Dump of Array Of Topological Object ********\n");
  print->TraPrint("Number of elements of array :%d\n", Size());
  print->TraPrint("Allocated size of array     :%d\n", Capacity());
  if (Size() > 0)
    print->TraPrint("\nDump List Of TopologicalObject :\n");
  for (int i = 0; i < Size(); ++i)
  {
    const VyrQelTopologicalObject* object = GetFastAt(i);
    if (!object)
    {
      print->TraPrint("Element[%d] = NULL\n", i);
      continue;
    }
    const char active = (object->GetStatus() & 0x1) ? 'A' : 'I';
    const char external = (object->GetStatus() & 0x2) ? 'E' : 'N';
    switch (object->GetDimension())
    {
    case VyrQelTopologicalDimension::Vertex:
      print->TraPrint("Element[%d] = %u (TopVertex) (%c,%c)\n", i, object->GetTag(), active, external);
      break;
    case VyrQelTopologicalDimension::Edge:
      print->TraPrint("Element[%d] = %u (TopEdge) (%c,%c)\n", i, object->GetTag(), active, external);
      break;
    case VyrQelTopologicalDimension::Domain:
      print->TraPrint("Element[%d] = %u (TopDomain) (%c)\n", i, object->GetTag(), active);
      break;
    case VyrQelTopologicalDimension::FaceContour:
      print->TraPrint("Element[%d] = %u (TopFaceContour) (%c)\n", i, object->GetTag(), active);
      break;
    case VyrQelTopologicalDimension::DomainContour:
      print->TraPrint("Element[%d] = %u (TopDomainContour) (%c)\n", i, object->GetTag(), active);
      break;
    case VyrQelTopologicalDimension::Face:
      print->TraPrint("Element[%d] = %u (TopFace) (%c)\n", i, object->GetTag(), active);
      break;
    case VyrQelTopologicalDimension::Volume:
    case VyrQelTopologicalDimension::Region:
      break;
    }
  }
}

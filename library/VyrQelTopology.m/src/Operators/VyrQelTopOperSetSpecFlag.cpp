/*
 * Sets or clears status bits on topological objects and keeps a list of the changes so that they
 * can be replayed. The work happens in AddObject, which changes its object at once and then
 * appends the object and its flag to two parallel arrays. Run therefore touches no object and only
 * reports whether the list holds anything. UnStream replays a record by passing each pair it reads
 * to AddObject, so the objects are already changed when it returns.
 */
#include "VyrQelTopOperSetSpecFlag.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdlib>

VYR_DEFINE_EXTENSION(VyrQelTopOperSetSpecFlag, VyrQelTopOperator, "VyrQelTopOperator028");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperSetSpecFlag);

namespace
{
const char* LabelOf(const VyrQelTopologicalObject* object)
{
  switch (object->GetDimension())
  {
  case VyrQelTopologicalDimension::Edge:
    return "Ed";
  case VyrQelTopologicalDimension::Vertex:
    return "Vt";
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour:
    return "Co";
  default:
    return "Obj";
  }
}
}  // namespace

VyrQelTopOperSetSpecFlag::VyrQelTopOperSetSpecFlag() : VyrQelTopOperator(28)
{
  SetRecordVersions(0, 0);
  Reset();
}

VyrQelTopOperSetSpecFlag::~VyrQelTopOperSetSpecFlag()
{
  delete[] _Objects;
  delete[] _Flags;
}

void VyrQelTopOperSetSpecFlag::SetOperands(unsigned char force)
{
  // Only the used slots are cleared; the arrays and their capacity stay for the next batch.
  for (int i = 0; i < _Count; ++i)
  {
    _Objects[i] = nullptr;
    _Flags[i] = 0;
  }
  _Count = 0;
  _Force = force ? 1 : 0;
  Reset();
}

// The sign of the flag picks the action: 4 sets bit 4, -4 clears it, and 0 is refused. Without
// _Force, a call that finds nothing to do returns S_OK but adds no entry, so the list can be
// shorter than the number of calls.
HRESULT VyrQelTopOperSetSpecFlag::AddObject(VyrQelTopologicalObject* object, int flag)
{
  if (!object || flag == 0 || _Count < 0 || _Count > _Capacity)
    return VYR_FAIL("the object or flag is missing, or the list is full");
  VyrQelTopManager* manager = object->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  if (flag < 0)
  {
    // Nothing to record when the object holds none of the bits.
    if ((object->GetStatus() & -flag) == 0 && !_Force)
      return S_OK;
    // The manager is told before the status changes, while the object still has its old state.
    manager->RegisterObjectModification(object, -1);
    object->SetNotFlag(-flag);
  }
  else
  {
    // Nothing to record when the object already holds one of the bits.
    if ((object->GetStatus() & flag) != 0 && !_Force)
      return S_OK;
    manager->RegisterObjectModification(object, -1);
    object->SetFlag(flag);
  }
  object->SetModified(1);

  if (_Count == _Capacity)
  {
    // Both arrays grow together, because an index must name the same entry in each. The old arrays
    // are released only after their entries have been copied.
    const int capacity = _Capacity + kGrowth;
    auto* objects = new VyrQelTopologicalObject*[capacity]();
    auto* flags = new int[capacity]();
    for (int i = 0; i < _Count; ++i)
    {
      objects[i] = _Objects[i];
      flags[i] = _Flags[i];
    }
    delete[] _Objects;
    delete[] _Flags;
    _Objects = objects;
    _Flags = flags;
    _Capacity = static_cast<std::int16_t>(capacity);
  }
  _Objects[_Count] = object;
  _Flags[_Count] = flag;
  ++_Count;
  return S_OK;
}

HRESULT VyrQelTopOperSetSpecFlag::InternalCheck()
{
  if (_Count == 0)
    return S_FALSE;
  for (int i = 0; i < _Count; ++i)
  {
    if (!_Objects[i])
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperSetSpecFlag::InternalCheck Null Object\n");
      return VYR_FAIL("an object of the list is null");
    }
    if (_Objects[i]->GetTag() == 0)
      return VYR_FAIL("an object of the list has been deleted");
  }
  return S_OK;
}

HRESULT VyrQelTopOperSetSpecFlag::Run()
{
  // AddObject applied the changes; the run only decides whether there is a record.
  return _Count > 0 ? S_OK : S_FALSE;
}

void VyrQelTopOperSetSpecFlag::Stream()
{
  // An empty list writes nothing, not even the version, which matches the S_FALSE that Run returns
  // for it.
  if (_Count == 0)
    return;
  StreamOperatorVersion();
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s NbObj %9u set MaxOp%9u\n", IsA(),
                                         static_cast<unsigned>(_Count), GetMaxStreamNumber());
  // The sign of the count carries _Force: three forced entries are written as -3, and UnStream
  // reads that as force with three entries.
  const short count = _Force ? static_cast<short>(-_Count) : _Count;
  StreamShort(&count);
  for (int i = 0; i < _Count; ++i)
  {
    StreamTopObject(_Objects[i]);
    StreamInt(&_Flags[i]);
    VyrQelTraceServices::_MshRef->TraPrint("  %s%9u Flg%9d Typ\n", LabelOf(_Objects[i]),
                                           _Objects[i]->GetTag(), _Flags[i]);
  }
}

HRESULT VyrQelTopOperSetSpecFlag::UnStream()
{
  SetOperands(0);
  UnStreamOperatorVersion(4);
  const short count = UnStreamShort();
  // _Force must be set before the loop below, since AddObject consults it to decide whether a
  // change without effect is still recorded.
  if (count < 0)
    _Force = 1;
  const int absolute = std::abs(static_cast<int>(count));
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s NbObj %9u set MaxOp%9u\n", IsA(),
                                         static_cast<unsigned>(absolute), GetMaxStreamNumber());
  VyrQelTopManager* manager = GetTopologyManager();
  for (int i = 0; i < absolute; ++i)
  {
    VyrQelTopologicalObject* object = UnStreamTopObject();
    const int flag = UnStreamInt();
    if (!object || object->GetTopManager() != manager || !object->IsAKindOf("VyrQelTopologicalObject") ||
        flag == 0)
      return VYR_FAIL("a streamed object is not of this topology or has no flag");
    if (FAILED(AddObject(object, flag)))
      return VYR_FAIL("a streamed object could not be added");
    VyrQelTraceServices::_MshRef->TraPrint("  %s%9u Flg%9d Typ\n", LabelOf(object), object->GetTag(), flag);
  }
  return S_OK;
}

// Studio partitions: fathers and sons with their references, connection to the studio, and the
// chains of objects. The other topics of the class have sources of their own beside this one.
#include "VyrQelExtIStPartition.h"

#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Keeps one partition's place in the studio's graph of fathers and sons, and the chains of mesh
// objects it carries, one chain per object type. Fathers and sons share the single array _Fathers:
// the first _NbFathers slots are fathers, the next _NbSons are sons, and each slot holds a
// reference. Initialize stores the fathers and then connects, which makes every father record this
// partition as a son; Remove undoes this from the sons upwards and ends in Disconnect. Objects
// enter through AddActive and leave through RemoveActive, which report to the current transaction
// when there is one. Insert and Suppress do the chain work that an undo relies on.
VYR_DEFINE_CLASS(VyrQelExtIStPartition, VyrIQelStPartition);

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelExtIStPartition";

int gCreated = 0;
int gExisting = 0;

[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

// The low 32 bits of an address, as the traces print it.
unsigned int AddressBits(const void* address)
{
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(address));
}

// The signed 2-bit orientation kept in the low bits of a father's attribute byte.
int Orientation(unsigned char attribute)
{
  // Two bits hold the values -2 to 1 in two's complement. SetFathers stores -1 as -1 & 0x3 = 3,
  // and 3 - 4 gives -1 back here; 1 stays 1 and 0 stays 0.
  const int bits = attribute & 0x3;
  return bits >= 2 ? bits - 4 : bits;
}
}  // namespace

VyrQelExtIStPartition::VyrQelExtIStPartition()
{
  ++gCreated;
  ++gExisting;
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelExtIStPartition");
}

VyrQelExtIStPartition::~VyrQelExtIStPartition()
{
  DeleteSubGeometries();
  if (_Geometry)
    _Geometry->Release();
  _Geometry = nullptr;
  Remove();
  // One loop releases both fathers and sons still held, since they lie one after the other in the
  // same array. The array itself can only be freed after it.
  for (std::uint32_t i = 0; i < _NbFathers + _NbSons; ++i)
    if (_Fathers[i])
      _Fathers[i]->Release();
  std::free(_Fathers);
  std::free(_FathersTags);
  std::free(_FathersAttribut);
  std::free(_Specs);
  delete _WorkPoint;
  delete _ReferencePoint;
  delete _DiscrtRep;
  WriteFlags(0);
  --gExisting;
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelExtIStPartition");
}

const char* VyrQelExtIStPartition::IsA() const
{
  return "Partition";
}

void VyrQelExtIStPartition::GetCounts(int& created, int& existing)
{
  created = gCreated;
  existing = gExisting;
  VyrQelTraceServices::_Print->TraPrint("VyrQelExtIStPartition NumberOfCreated: %d  NumberOfExisting: %d \n", created,
                                        existing);
}

// Hierarchy -------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::SetFathers(int n, VyrIQelStPartition* const* fathers, const int* orientations)
{
  // Expects a partition that has neither fathers nor sons yet: both counts restart at zero and the
  // arrays are newly allocated. With n of zero or less no array is created, which is why GetSons
  // tests the pointer.
  _NbFathers = 0;
  _NbSons = 0;
  if (n <= 0)
    return S_OK;
  // Two spare slots, so that the first two sons fit without a reallocation. The tag and attribute
  // arrays get no spare room because they describe fathers only.
  _Capacity = static_cast<std::uint32_t>(n + 2);
  _Fathers = static_cast<VyrIQelStPartition**>(std::calloc(_Capacity, sizeof(VyrIQelStPartition*)));
  _FathersTags = static_cast<std::uint32_t*>(std::calloc(n, sizeof(std::uint32_t)));
  _FathersAttribut = static_cast<unsigned char*>(std::calloc(n, 1));
  if (!_Fathers || !_FathersTags || !_FathersAttribut)
    return E_OUTOFMEMORY;
  for (int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* father = fathers ? fathers[i] : nullptr;
    // Null fathers are skipped and the rest are packed, while the orientation is still read at the
    // caller's index i. Fathers {A, null, B} with orientations {1, 0, -1} give two fathers, B in
    // slot 1 with the stored bits 3. An index in the caller's array may therefore differ from the
    // slot used here.
    if (!father)
      continue;
    father->AddRef();
    _Fathers[_NbFathers] = father;
    _FathersTags[_NbFathers] = father->GetTag();
    _FathersAttribut[_NbFathers] = static_cast<unsigned char>(orientations ? orientations[i] & 0x3 : 0);
    ++_NbFathers;
  }
  return S_OK;
}

// Works once: a partition that already has a studio returns S_FALSE and keeps its fathers. The
// fathers must be stored before Connect, which walks them to register this partition as their son.
HRESULT VyrQelExtIStPartition::Initialize(VyrIQelStudio* studio, unsigned int n, VyrIQelStPartition** fathers,
                                          int* orientations)
{
  if (_Studio)
    return S_FALSE;
  VYR_TRY(SetFathers(static_cast<int>(n), fathers, orientations));
  VYR_TRY(Connect(studio));
  if (VyrQelStPartitionTransaction* record = GetCurrentTransaction())
    record->RegisterPartitionConnection();
  return S_OK;
}

// Appends the son behind the fathers and the earlier sons, and takes a reference. Duplicates are
// not filtered: a son that lists this partition twice as father is added twice. The array may
// move, so a pointer obtained earlier from GetFathers or GetSons must not be used after this call.
HRESULT VyrQelExtIStPartition::AddSon(VyrIQelStPartition* son)
{
  if (!son)
    Fatal("Son");
  if (_NbFathers + _NbSons >= _Capacity)
  {
    // Grows by two slots at a time. With 2 fathers the first capacity is 4, so the third son meets
    // 2 + 2 >= 4 and raises it to 6.
    const std::uint32_t capacity = _Capacity + 2;
    auto* grown = static_cast<VyrIQelStPartition**>(std::realloc(_Fathers, capacity * sizeof(VyrIQelStPartition*)));
    // The result is held apart from _Fathers because a failed realloc leaves the old block valid;
    // the partition then keeps its present relations.
    if (!grown)
      return E_OUTOFMEMORY;
    _Fathers = grown;
    _Capacity = capacity;
  }
  _Fathers[_NbFathers + _NbSons++] = son;
  son->AddRef();
  return S_OK;
}

// Returns the former 1-based position of the son, or 0 when it is not one. If the son is listed
// several times only its last occurrence goes, since IsASon searches from the end.
int VyrQelExtIStPartition::RemoveSon(VyrIQelStPartition* son)
{
  if (!son)
    Fatal("Son");
  const unsigned int position = IsASon(son);
  if (!position)
  {
    VyrQelTraceServices::_Print->TraPrint("RemoveSon: Invalid Son %x\n", AddressBits(son));
    son->Dump(0);
    return 0;
  }
  VyrIQelStPartition** sons = _Fathers + _NbFathers;
  // Closes the gap and keeps the order of the others. For sons {A, B, C}, removing B gives
  // position 2, so slot 1 receives C and the count drops to 2.
  for (std::uint32_t i = position - 1; i + 1 < _NbSons; ++i)
    sons[i] = sons[i + 1];
  --_NbSons;
  // Released last, since this may be the final reference and destroy the son.
  son->Release();
  return static_cast<int>(position);
}

HRESULT VyrQelExtIStPartition::Connect(VyrIQelStudio* studio)
{
  if (IsConnected())
    return S_FALSE;
  _Connected = static_cast<std::int16_t>(0x8000);
  if (!studio)
    return E_INVALIDARG;
  VyrQelStudioBase* implementation = studio->GetImplementation();
  if (!implementation)
    return E_UNEXPECTED;
  _Studio = implementation;
  // The tag is registered here, so a caller that wants its own tag must set it before connecting,
  // as the static builders do.
  implementation->RegisterPartitionTag(this);
  implementation->AddActive(this);
  // Each entry in the father list adds one son entry on the other side. A father listed twice gets
  // this partition twice, and the loop in Disconnect takes both entries away again.
  for (std::uint32_t i = _NbFathers; i > 0; --i)
  {
    auto* father = static_cast<VyrQelExtIStPartition*>(_Fathers[i - 1]->GetImpl());
    if (father)
      VYR_TRY(father->AddSon(this));
  }
  return S_OK;
}

// Takes back what Connect did: son entries at the fathers, then the tag, then the place among the
// active partitions. The references this partition holds on its fathers stay until the destructor.
HRESULT VyrQelExtIStPartition::Disconnect()
{
  if (!IsConnected() || !_Studio)
    return S_FALSE;
  VyrQelStudioBase* studio = _Studio;
  // Cleared before any other object is called, so that a nested Remove or Disconnect returns
  // S_FALSE at once.
  _Connected = 0;
  for (std::uint32_t i = _NbFathers; i > 0; --i)
  {
    auto* father = static_cast<VyrQelExtIStPartition*>(_Fathers[i - 1]->GetImpl());
    if (!father)
      continue;
    if (father->IsASon(this))
      father->RemoveSon(this);
    else
    {
      VyrQelTraceServices::_Print->TraPrint("RemoveSon: Invalid Son %x\n", AddressBits(this));
      Dump(0);
    }
  }
  studio->UnRegisterPartitionTag(this);
  // The studio holds the last reference of a partition that no one else keeps: take one for the
  // rest of the disconnection.
  AddRef();
  studio->RemoveActive(this);
  _Studio = nullptr;
  studio->Release();
  Release();
  return S_OK;
}

// Empties the partition, removes its sons recursively, and only then leaves the studio, so that no
// son stays connected below a father that is gone. A second call returns S_FALSE.
HRESULT VyrQelExtIStPartition::Remove()
{
  if (!IsConnected() || !_Studio)
    return S_FALSE;
  // Holds the object alive until the end, because Disconnect can drop the studio's reference to
  // it.
  AddRef();
  RemoveSpecs();
  Empty(0);
  while (_NbSons > 0)
  {
    // Read again on every pass and taken from the end: the son's own Disconnect calls RemoveSon on
    // this partition and changes the array and the count.
    VyrIQelStPartition* son = _Fathers[_NbFathers + _NbSons - 1];
    const std::uint32_t before = _NbSons;
    son->Remove();
    // Without this the loop would not end for a son whose Remove returns early and leaves the
    // count as it was.
    if (_NbSons == before)
      RemoveSon(son);  // a son that was not connected any more
  }
  // Recorded while the partition still has its studio and its place in the hierarchy; Disconnect
  // clears _Studio.
  if (VyrQelStPartitionTransaction* record = GetCurrentTransaction())
    record->RegisterPartitionDisconnection();
  const HRESULT result = Disconnect();
  Release();
  return result;
}

VyrIQelStudio* VyrQelExtIStPartition::GetStudio() const
{
  return _Studio;
}

HRESULT VyrQelExtIStPartition::GetFathers(VyrQelStListOfPartitions& fathers)
{
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    VYR_TRY(fathers.Add(_Fathers[i]));
  return S_OK;
}

VyrIQelStPartition** VyrQelExtIStPartition::GetFathers(unsigned int& n)
{
  // Gives the internal array without adding references. Only the first n entries are fathers; the
  // sons follow directly behind them.
  n = _NbFathers;
  return _Fathers;
}

unsigned int VyrQelExtIStPartition::GetNumberOfFathers() const
{
  return _NbFathers;
}

VyrIQelStPartition** VyrQelExtIStPartition::GetSons(unsigned int& n)
{
  n = _NbSons;
  return _Fathers ? _Fathers + _NbFathers : nullptr;
}

unsigned int VyrQelExtIStPartition::GetNumberOfSons() const
{
  return _NbSons;
}

int VyrQelExtIStPartition::GetFatherOrientation(unsigned int father) const
{
  // Takes a 0-based index, whereas IsAFather returns a 1-based position: subtract 1 before passing
  // its result here.
  if (father >= _NbFathers)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Father Orientation\"", E_FAIL);
    return 0;
  }
  return Orientation(_FathersAttribut[father]);
}

const unsigned char* VyrQelExtIStPartition::GetFathersAttribut() const
{
  return _FathersAttribut;
}

// Counts how often the same father is listed. The result exceeds 1 when a partition uses one
// father several times, as a face may do with an edge it has on both sides.
int VyrQelExtIStPartition::GetNbFatherUses(const VyrIQelStPartition* partition) const
{
  int n = 0;
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    n += _Fathers[i] == partition ? 1 : 0;
  return n;
}

// Returns a 1-based position among the sons, so that 0 can mean "not a son". The search runs
// backwards, and for a duplicate the last occurrence is found.
unsigned int VyrQelExtIStPartition::IsASon(VyrIQelStPartition* partition) const
{
  for (std::uint32_t i = _NbSons; i > 0; --i)
    if (_Fathers[_NbFathers + i - 1] == partition)
      return i;
  return 0;
}

unsigned int VyrQelExtIStPartition::IsAFather(VyrIQelStPartition* partition) const
{
  for (std::uint32_t i = _NbFathers; i > 0; --i)
    if (_Fathers[i - 1] == partition)
      return i;
  return 0;
}

// Two partitions are brothers when they share at least one father. A partition with fathers
// therefore counts as its own brother, and one without fathers has none.
unsigned int VyrQelExtIStPartition::IsABrother(VyrIQelStPartition* partition) const
{
  if (!partition)
  {
    VYR_QEL_LOG_ERROR("\"Studio partition is null\"", E_FAIL);
    return 0;
  }
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    if (partition->IsAFather(_Fathers[i]))
      return 1;
  return 0;
}

// Climbs depth first through all fathers. The partition itself is not its own ancestor. Nothing
// marks visited partitions, so the search relies on the father links having no cycle.
unsigned int VyrQelExtIStPartition::IsAnAncestor(VyrIQelStPartition* partition) const
{
  if (!partition)
    return 0;
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    if (_Fathers[i] == partition || _Fathers[i]->IsAnAncestor(partition))
      return 1;
  return 0;
}

unsigned int VyrQelExtIStPartition::IsADescendant(VyrIQelStPartition* partition) const
{
  if (!partition)
    return 0;
  for (std::uint32_t i = 0; i < _NbSons; ++i)
  {
    VyrIQelStPartition* son = _Fathers[_NbFathers + i];
    if (son == partition || son->IsADescendant(partition))
      return 1;
  }
  return 0;
}

// Adds this partition first, then climbs to fathers of the same or a lower dimension. The list
// also serves as the record of visited partitions, so a father reached by two ways is added once.
// Entries already in the list on entry are not explored from their sons.
HRESULT VyrQelExtIStPartition::GetAllFathers(VyrQelStListOfPartitions& fathers)
{
  if (!fathers.IsIn(this))
    VYR_TRY(fathers.Add(this));
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    if (_Fathers[i]->GetDimension() <= GetDimension() && !fathers.IsIn(_Fathers[i]))
      VYR_TRY(_Fathers[i]->GetAllFathers(fathers));
  return S_OK;
}

// The mirror of GetAllFathers: this partition first, then sons of the same or a higher dimension,
// each of them once.
HRESULT VyrQelExtIStPartition::GetAllSons(VyrQelStListOfPartitions& sons)
{
  if (!sons.IsIn(this))
    VYR_TRY(sons.Add(this));
  for (std::uint32_t i = 0; i < _NbSons; ++i)
  {
    VyrIQelStPartition* son = _Fathers[_NbFathers + i];
    if (son->GetDimension() >= GetDimension() && !sons.IsIn(son))
      VYR_TRY(son->GetAllSons(sons));
  }
  return S_OK;
}

HRESULT VyrQelExtIStPartition::GetMeshedSons(VyrQelStListOfPartitions& sons)
{
  for (std::uint32_t i = 0; i < _NbSons; ++i)
    if (!_Fathers[_NbFathers + i]->IsEmpty())
      VYR_TRY(sons.Add(_Fathers[_NbFathers + i]));
  return S_OK;
}

// Walks down the sons until it meets dimension 3 and goes no deeper there. Two faces of one solid
// lead to the same partition, which FindOrAdd keeps from being listed twice.
void VyrQelExtIStPartition::GetPartitions3D(VyrQelStListOfPartitions& partitions)
{
  if (GetDimension() == 3)
  {
    partitions.FindOrAdd(this);
    return;
  }
  for (std::uint32_t i = 0; i < _NbSons; ++i)
    _Fathers[_NbFathers + i]->GetPartitions3D(partitions);
}

// Looks at direct sons of a strictly higher dimension only, leaving out `except`. It counts mesh
// objects, so unlike IsEmpty it takes no notice of a discrete representation.
int VyrQelExtIStPartition::IsSonsEmpty(VyrIQelStPartition* except) const
{
  for (std::uint32_t i = 0; i < _NbSons; ++i)
  {
    VyrIQelStPartition* son = _Fathers[_NbFathers + i];
    if (son != except && son->GetDimension() > GetDimension() && son->GetNumberOfObjects() > 0)
      return 0;
  }
  return 1;
}

int VyrQelExtIStPartition::IsSonsEmpty() const
{
  return IsSonsEmpty(nullptr);
}

VyrIQelStPartition* VyrQelExtIStPartition::GetNext() const
{
  return _Next;
}

// Object chains ---------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::AddActive(VyrQelStObject* object)
{
  if (!object)
    return VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_INVALIDARG);
  ++_TimeStamp;
  if (object->IsActive())
  {
    object->Dump();
    return VYR_QEL_LOG_ERROR("\"Studio object is already active\"", E_UNEXPECTED);
  }
  // Add comes before the transaction record, so that a creation is only recorded for an object
  // that really is in its chain.
  VYR_TRY(Add(object));
  if (VyrQelStPartitionTransaction* record = GetCurrentTransaction())
    return record->RegisterObjectCreation(object);
  return S_OK;
}

// The bookkeeping for an object that Insert has already put in its chain: registration, counters
// and state flags. Suppress takes the same counters down, so a change to one must be matched in
// the other and in Add.
void VyrQelExtIStPartition::Link(VyrQelStObject* object)
{
  const int type = object->GetType();
  if (object->GetExported())
    _Studio->Register(object);
  object->Active();
  ++_NbObjects[type];
  _Studio->CountObject(type, 1);
  if (object->IsExported() && object->GetDimension() > 0)
    _Studio->CountElement(1);
  _MeshState = VyrQelStMeshToCompute;
  _Modified = 1;
  _ToExport = 1;
}

HRESULT VyrQelExtIStPartition::Add(VyrQelStObject* object)
{
  if (!object)
    return VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_INVALIDARG);
  if (!_Studio)
    return E_UNEXPECTED;
  const int type = object->GetType();
  // Registration comes before the links are touched, so that a refusal leaves chain and counters
  // as they were.
  if (object->GetExported())
    VYR_TRY(_Studio->Register(object));
  // Appends at the tail of the chain for this type. The first object of a type becomes both _First
  // and _Last.
  object->SetPrevious(_Last[type]);
  object->SetNext(nullptr);
  if (_Last[type])
    _Last[type]->SetNext(object);
  else
    _First[type] = object;
  _Last[type] = object;
  object->Active();
  ++_NbObjects[type];
  _Studio->CountObject(type, 1);
  // The studio's element count covers exported objects above dimension 0, so nodes are left out of
  // it.
  if (object->IsExported() && object->GetDimension() > 0)
    _Studio->CountElement(1);
  _MeshState = VyrQelStMeshToCompute;
  _Modified = 1;
  _ToExport = 1;
  return S_OK;
}

// Puts a suppressed object back by means of the previous link that Suppress leaves in it. Several
// objects must come back in the reverse order of their removal. From A-B-C, removing B then C
// leaves both with A as previous: inserting C and then B restores A-B-C, while B and then C would
// give A-C-B.
void VyrQelExtIStPartition::Insert(VyrQelStObject* object)
{
  if (!object || !_Studio)
  {
    VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_FAIL);
    return;
  }
  if (object->IsActive())
  {
    object->Dump();
    VYR_QEL_LOG_ERROR("\"Studio object is already active\"", E_FAIL);
    return;
  }
  const int type = object->GetType();
  VyrQelStObject* previous = object->GetPrevious();
  // Without a previous object the place is the head of the chain, so the present first object
  // becomes the next one.
  VyrQelStObject* next = previous ? previous->GetNext() : _First[type];
  object->SetPrevious(previous);
  object->SetNext(next);
  if (previous)
    previous->SetNext(object);
  else
    _First[type] = object;
  if (next)
    next->SetPrevious(object);
  else
    _Last[type] = object;
  Link(object);
}

// Takes the object out of the chain and ends its life here unless a transaction is open; the
// record then receives it, so that the removal can be undone. Callers must not use the object
// afterwards.
HRESULT VyrQelExtIStPartition::RemoveActive(VyrQelStObject* object)
{
  if (!object || !_Studio)
    return E_UNEXPECTED;
  ++_TimeStamp;
  if (!object->IsActive())
  {
    object->Dump();
    return VYR_QEL_LOG_ERROR("\"Studio object is not active\"", E_FAIL);
  }
  HRESULT result = S_OK;
  if (object->GetExported())
    result = _Studio->DeleteExportedEntity(object);
  Suppress(object);
  if (VyrQelStPartitionTransaction* record = GetCurrentTransaction())
    record->RegisterObjectDeletion(object);
  else
    delete object;
  return result;
}

// Unlinks the object without deleting it, so the caller decides what becomes of it. The
// neighbours, or _First and _Last at the ends, are joined over the gap.
void VyrQelExtIStPartition::Suppress(VyrQelStObject* object)
{
  if (!object || !_Studio)
  {
    VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_FAIL);
    return;
  }
  const int type = object->GetType();
  VyrQelStObject* previous = object->GetPrevious();
  VyrQelStObject* next = object->GetNext();
  if (previous)
    previous->SetNext(next);
  else
    _First[type] = next;
  if (next)
    next->SetPrevious(previous);
  else
    _Last[type] = previous;
  // The previous link stays, so that an undo puts the object back where it was.
  object->SetNext(nullptr);
  // Elements too: a studio may keep them by their exported entity (the editing studio does).
  if (object->GetExported())
    _Studio->UnRegister(object);
  object->UnActive();
  --_NbObjects[type];
  _Studio->CountObject(type, -1);
  if (object->IsExported() && object->GetDimension() > 0)
    _Studio->CountElement(-1);
  _MeshState = VyrQelStMeshToCompute;
  _Modified = 1;
}

VyrQelStObject* VyrQelExtIStPartition::GetFirst(int type) const
{
  // The type indexes a fixed array, so a value outside the range gives null instead of reading
  // past it.
  return type >= 0 && type < kVyrQelStNumberOfTypes ? _First[type] : nullptr;
}

int VyrQelExtIStPartition::GetNumberOf(int type) const
{
  return type >= 0 && type < kVyrQelStNumberOfTypes ? static_cast<int>(_NbObjects[type]) : 0;
}

unsigned int VyrQelExtIStPartition::GetNumberOfObjects() const
{
  unsigned int n = 0;
  for (std::uint32_t count : _NbObjects)
    n += count;
  return n;
}

// A partition without mesh objects still counts as filled when its discrete representation has a
// non-zero count.
int VyrQelExtIStPartition::IsEmpty() const
{
  if (GetNumberOfObjects() > 0)
    return 0;
  if (_DiscrtRep)
    for (std::uint32_t count : _DiscrtRep->counts)
      if (count)
        return 0;
  return 1;
}

HRESULT VyrQelExtIStPartition::GetComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects)
{
  // Appends to the list without clearing it. S_FALSE, which is a success code, tells that the type
  // is out of range or has no object here.
  if (type < 0 || type >= kVyrQelStNumberOfTypes || !_First[type])
    return S_FALSE;
  for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
    if (FAILED(objects.Add(object)))
      return E_OUTOFMEMORY;
  return S_OK;
}

// Pushes the objects of all fathers, recursively, before its own, so the ancestors' objects lie
// deeper in the stack. A father reached by two ways is walked twice and its objects are pushed
// twice: two edges of a face that share a vertex both bring that vertex's nodes.
HRESULT VyrQelExtIStPartition::GetAllComposition(VyrQelStTypeOfObject type, VyrQelStStack& stack)
{
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    VYR_TRY(_Fathers[i]->GetAllComposition(type, stack));
  if (type < 0 || type >= kVyrQelStNumberOfTypes)
    return S_FALSE;
  for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
    if (stack.PushTop(object) < 0)
      return E_OUTOFMEMORY;
  return S_OK;
}

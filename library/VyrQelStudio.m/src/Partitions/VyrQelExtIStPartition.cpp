// Studio partitions: fathers and sons with their references, connection to the studio, the
// chains of objects, creation and emptying of objects, the mesh state, the specs attached, flags,
// sizes, sub-geometries and the saved discrete representation.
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

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

VYR_DEFINE_CLASS(VyrQelExtIStPartition, VyrIQelStPartition);

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelExtIStPartition";

int gCreated = 0;
int gExisting = 0;
// How many partitions, of every studio, have their frozen bit set. While it is zero, unfreezing
// has nothing to clear and skips its walk over the fathers.
std::atomic<long> gFrozen{0};

[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

// A short array of links, on the stack up to its room and on the heap beyond: the creation of an
// element from its nodes is called for every element and should not allocate.
template <class T>
class LinkBuffer
{
public:
  static constexpr int kRoom = 12;  // the edges of a hexahedron

  explicit LinkBuffer(int capacity)
    : _Heap(capacity > kRoom ? static_cast<std::size_t>(capacity) : 0), _Items(_Heap.empty() ? _Local : _Heap.data())
  {
  }
  LinkBuffer(const LinkBuffer&) = delete;
  LinkBuffer& operator=(const LinkBuffer&) = delete;

  // Null while empty, as an empty vector's.
  T* data() { return _Size ? _Items : nullptr; }
  int size() const { return _Size; }
  void push_back(T value) { _Items[_Size++] = value; }
  T operator[](int i) const { return _Items[i]; }

private:
  T _Local[kRoom] = {};
  std::vector<T> _Heap;
  T* _Items;
  int _Size = 0;
};

// The low 32 bits of an address, as the traces print it.
unsigned int AddressBits(const void* address)
{
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(address));
}

// The signed 2-bit orientation kept in the low bits of a father's attribute byte.
int Orientation(unsigned char attribute)
{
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
  _NbFathers = 0;
  _NbSons = 0;
  if (n <= 0)
    return S_OK;
  _Capacity = static_cast<std::uint32_t>(n + 2);
  _Fathers = static_cast<VyrIQelStPartition**>(std::calloc(_Capacity, sizeof(VyrIQelStPartition*)));
  _FathersTags = static_cast<std::uint32_t*>(std::calloc(n, sizeof(std::uint32_t)));
  _FathersAttribut = static_cast<unsigned char*>(std::calloc(n, 1));
  if (!_Fathers || !_FathersTags || !_FathersAttribut)
    return E_OUTOFMEMORY;
  for (int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* father = fathers ? fathers[i] : nullptr;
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

HRESULT VyrQelExtIStPartition::AddSon(VyrIQelStPartition* son)
{
  if (!son)
    Fatal("Son");
  if (_NbFathers + _NbSons >= _Capacity)
  {
    const std::uint32_t capacity = _Capacity + 2;
    auto* grown = static_cast<VyrIQelStPartition**>(std::realloc(_Fathers, capacity * sizeof(VyrIQelStPartition*)));
    if (!grown)
      return E_OUTOFMEMORY;
    _Fathers = grown;
    _Capacity = capacity;
  }
  _Fathers[_NbFathers + _NbSons++] = son;
  son->AddRef();
  return S_OK;
}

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
  for (std::uint32_t i = position - 1; i + 1 < _NbSons; ++i)
    sons[i] = sons[i + 1];
  --_NbSons;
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
  implementation->RegisterPartitionTag(this);
  implementation->AddActive(this);
  for (std::uint32_t i = _NbFathers; i > 0; --i)
  {
    auto* father = static_cast<VyrQelExtIStPartition*>(_Fathers[i - 1]->GetImpl());
    if (father)
      VYR_TRY(father->AddSon(this));
  }
  return S_OK;
}

HRESULT VyrQelExtIStPartition::Disconnect()
{
  if (!IsConnected() || !_Studio)
    return S_FALSE;
  VyrQelStudioBase* studio = _Studio;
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

HRESULT VyrQelExtIStPartition::Remove()
{
  if (!IsConnected() || !_Studio)
    return S_FALSE;
  AddRef();
  RemoveSpecs();
  Empty(0);
  while (_NbSons > 0)
  {
    VyrIQelStPartition* son = _Fathers[_NbFathers + _NbSons - 1];
    const std::uint32_t before = _NbSons;
    son->Remove();
    if (_NbSons == before)
      RemoveSon(son);  // a son that was not connected any more
  }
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

int VyrQelExtIStPartition::GetNbFatherUses(const VyrIQelStPartition* partition) const
{
  int n = 0;
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    n += _Fathers[i] == partition ? 1 : 0;
  return n;
}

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

HRESULT VyrQelExtIStPartition::GetAllFathers(VyrQelStListOfPartitions& fathers)
{
  if (!fathers.IsIn(this))
    VYR_TRY(fathers.Add(this));
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    if (_Fathers[i]->GetDimension() <= GetDimension() && !fathers.IsIn(_Fathers[i]))
      VYR_TRY(_Fathers[i]->GetAllFathers(fathers));
  return S_OK;
}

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
  VYR_TRY(Add(object));
  if (VyrQelStPartitionTransaction* record = GetCurrentTransaction())
    return record->RegisterObjectCreation(object);
  return S_OK;
}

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
  if (object->GetExported())
    VYR_TRY(_Studio->Register(object));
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
  if (object->IsExported() && object->GetDimension() > 0)
    _Studio->CountElement(1);
  _MeshState = VyrQelStMeshToCompute;
  _Modified = 1;
  _ToExport = 1;
  return S_OK;
}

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
  if (object->GetExported() && object->GetDimension() == 0)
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
  if (type < 0 || type >= kVyrQelStNumberOfTypes || !_First[type])
    return S_FALSE;
  for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
    if (FAILED(objects.Add(object)))
      return E_OUTOFMEMORY;
  return S_OK;
}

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

// Creation --------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::CreateNode(VyrQelPointOnSupport* point, VyrQelStNode*& node)
{
  node = nullptr;
  if (!_Studio)
    return E_UNEXPECTED;
  auto* created = new VyrQelStNode(this);
  const HRESULT initialized = created->Initialize(point);
  if (FAILED(initialized))
  {
    delete created;
    return initialized;
  }
  const HRESULT added = AddActive(created);
  if (FAILED(added))
  {
    delete created;
    return added;
  }
  node = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateNode(double* coordinates, VyrQelStNode*& node, int mode)
{
  node = nullptr;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* point = CreatePoint();
  if (!point)
    return E_OUTOFMEMORY;
  point->SetCoordinates(coordinates);
  _Studio->ActivateSupport(this);
  HRESULT result = point->LocateOnSupport(nullptr, mode);
  if (SUCCEEDED(result))
    result = CreateNode(point, node);
  delete point;
  return result;
}

HRESULT VyrQelExtIStPartition::CreateNode(const VyrQelStNode* source, VyrQelStNode*& node)
{
  node = nullptr;
  if (!source)
    return VYR_QEL_LOG_ERROR("\"Studio node is null\"", E_INVALIDARG);
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* position = source->GetPosition();
  VyrQelPointOnSupport* work = GetWorkPoint();
  if (!position || !work)
    return E_FAIL;
  if (work->GetSupportDimension() == 2 && position->GetSupportDimension() == 2)
    work->Copy(position);
  else
  {
    work->SetCoordinates(position->GetCoordinates());
    work->LocateOnSupport(nullptr, work->GetSupportDimension() == 2 ? 0 : 1);
    work->SetCoordinates(position->GetCoordinates());
  }
  VYR_TRY(CreateNode(work, node));
  node->SetExported(const_cast<VyrQelStNode*>(source));
  _Studio->Register(node);
  if (source->IsFrozen())
    node->Freeze(0);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateEdge(int n, VyrQelStNode** nodes, VyrQelStEdge*& edge)
{
  edge = nullptr;
  if (GetDimension() < 1 || !_Studio)
    return VYR_QEL_LOG_ERROR("\"Invalid studio edge creation\"", E_UNEXPECTED);
  VyrQelStObject* ends[2] = {};
  VyrQelStObject* inter = nullptr;
  if (n == 2)
  {
    ends[0] = nodes[0];
    ends[1] = nodes[1];
  }
  else
  {
    int nbEnds = 0;
    for (int i = 0; i < n; ++i)
    {
      if (!nodes[i])
        continue;
      if (nodes[i]->IsInter())
        inter = nodes[i];
      else if (nbEnds < 2)
        ends[nbEnds++] = nodes[i];
      else
        return E_FAIL;
    }
  }
  auto* created = new VyrQelStEdge(this);
  HRESULT result = created->Initialize(2, ends);
  if (SUCCEEDED(result) && inter)
    result = inter->SetSupport(created);
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    created->Remove();
    delete created;
    return result;
  }
  edge = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateFace(int n, VyrQelStEdge** edges, VyrQelStFace*& face)
{
  face = nullptr;
  if (GetDimension() < 2 || !_Studio)
    return VYR_QEL_LOG_ERROR("\"Invalid studio face creation\"", E_UNEXPECTED);
  std::vector<VyrQelStObject*> fathers(edges, edges + n);
  auto* created = new VyrQelStFace(this);
  HRESULT result = created->Initialize(n, fathers.data());
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    created->Remove();
    delete created;
    return result;
  }
  face = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateRegion(int n, VyrQelStObject* const* faces, VyrQelStObject*& region)
{
  region = nullptr;
  if (GetDimension() != 3 || !_Studio)
    return VYR_QEL_LOG_ERROR("\"Invalid studio region creation\"", E_UNEXPECTED);
  auto* created = new VyrQelStRegion(this);
  HRESULT result = created->Initialize(n, faces);
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    created->Remove();
    delete created;
    return result;
  }
  region = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateIntNode(VyrQelStObject* object, VyrQelPointOnSupport* point,
                                             VyrQelStIntNode*& node)
{
  node = nullptr;
  if (!_Studio)
    return E_UNEXPECTED;
  auto* created = new VyrQelStIntNode(this);
  HRESULT result = created->Initialize(point, object);
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    delete created;
    return result;
  }
  if (object && _Studio->AllowDegenerateElement() && object->GetNbOfFathers() == 2)
  {
    short m = 0;
    VyrQelStObject** fathers = object->GetFathers(m);
    if (fathers[0] == fathers[1])
      created->Exportable(0);
  }
  node = created;
  return S_OK;
}

VyrQelStObject* VyrQelExtIStPartition::CreateObject(VyrQelStTypeOfObject type, int n, VyrQelStObject** fathers)
{
  switch (type)
  {
  case VyrQelStTypeNode:
  {
    VyrQelStNode* node = nullptr;
    CreateNode(static_cast<VyrQelPointOnSupport*>(nullptr), node);
    return node;
  }
  case VyrQelStTypeEdge:
  {
    VyrQelStEdge* edge = nullptr;
    LinkBuffer<VyrQelStNode*> nodes(n);
    for (int i = 0; i < n; ++i)
      nodes.push_back(static_cast<VyrQelStNode*>(fathers[i]));
    CreateEdge(n, nodes.data(), edge);
    return edge;
  }
  case VyrQelStTypeFace:
  {
    VyrQelStFace* face = nullptr;
    LinkBuffer<VyrQelStEdge*> edges(n);
    for (int i = 0; i < n; ++i)
      edges.push_back(static_cast<VyrQelStEdge*>(fathers[i]));
    CreateFace(n, edges.data(), face);
    return face;
  }
  default:
    VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_FAIL);
    return nullptr;
  }
}

HRESULT VyrQelExtIStPartition::CreateObject(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes,
                                            VyrQelStObject*& object, unsigned char reuse)
{
  object = nullptr;
  if (!connectivity)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  const int* description = connectivity->GetDescription(n);
  if (!description)
    return E_FAIL;
  const int dimension = connectivity->GetDimension();
  bool created = false;
  const int nbEdges = dimension >= 1 ? connectivity->GetNumberOfEdges() : 0;
  LinkBuffer<VyrQelStEdge*> edges(nbEdges);
  if (dimension >= 1)
  {
    if (nbEdges <= 0)
      return E_UNEXPECTED;
    for (int k = 0; k < nbEdges; ++k)
    {
      int count = 0;
      const int* local = nullptr;
      VYR_TRY(connectivity->GetEdgeNodes(k, count, local));
      VyrQelStNode* ends[2] = {nodes[local[0]], nodes[local[count - 1]]};
      VyrQelStObject* pair[2] = {ends[0], ends[1]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, this);
      if (!edge)
      {
        VYR_TRY(CreateEdge(2, ends, edge));
        created = true;
        if (count >= 3 && nodes[local[1]])
          VYR_TRY(nodes[local[1]]->SetSupport(edge));
      }
      edges.push_back(edge);
    }
    object = edges[0];
  }
  const int nbFaces = dimension >= 2 ? (dimension == 2 ? 1 : connectivity->GetNumberOfFaces()) : 0;
  LinkBuffer<VyrQelStObject*> faces(nbFaces);
  if (dimension >= 2)
  {
    for (int f = 0; f < nbFaces; ++f)
    {
      int count = edges.size();
      const int* local = nullptr;
      if (dimension != 2)
        VYR_TRY(connectivity->GetFaceEdges(f, count, local));
      LinkBuffer<VyrQelStObject*> bounding(count);
      for (int i = 0; i < count; ++i)
        bounding.push_back(edges[local ? local[i] : i]);
      VyrQelStFace* face = reuse ? VyrQelStFace::Find(bounding.size(), bounding.data(), this) : nullptr;
      if (!face)
      {
        LinkBuffer<VyrQelStEdge*> typed(count);
        for (int i = 0; i < count; ++i)
          typed.push_back(static_cast<VyrQelStEdge*>(bounding[i]));
        VYR_TRY(CreateFace(typed.size(), typed.data(), face));
        created = true;
      }
      faces.push_back(face);
    }
    object = faces[0];
  }
  if (dimension == 3)
  {
    VyrQelStObject* region = VyrQelStRegion::Find(faces.size(), faces.data());
    if (!region)
    {
      VYR_TRY(CreateRegion(faces.size(), faces.data(), region));
      created = true;
    }
    object = region;
  }
  if (object && dimension >= _Studio->GetDimension())
    object->Exportable(1);
  return created ? S_OK : S_FALSE;
}

VyrQelStObject* VyrQelExtIStPartition::CreateElement(VyrIQelConnectivity* connectivity, int n, VyrQelStNode* const* nodes,
                                                     int& created)
{
  created = 0;
  VyrQelStObject* element = nullptr;
  const HRESULT result = CreateObject(connectivity, n, const_cast<VyrQelStNode**>(nodes), element, 1);
  if (FAILED(result))
    return nullptr;
  created = result == S_OK ? 1 : 0;
  return element;
}

// Emptying --------------------------------------------------------------------------------------

void VyrQelExtIStPartition::RemoveObjects()
{
  static const int kOrder[] = {VyrQelStTypeRegion, VyrQelStTypeFace, VyrQelStTypeEdge, VyrQelStTypeNode};
  for (int type : kOrder)
    while (_Last[type])
      VyrQelStObject::Remove(_Last[type]);
  while (_Last[VyrQelStTypeIntNode])
  {
    VyrQelStObject* inter = _Last[VyrQelStTypeIntNode];
    if (VyrQelStObject* carrier = inter->GetInterSupport())
      VyrQelStObject::RemoveInter(carrier);
    else
    {
      inter->Remove();
      RemoveActive(inter);
    }
  }
}

void VyrQelExtIStPartition::Empty(int withFathers)
{
  if (!_Studio)
    return;
  Set(VyrQelStPartitionFlag::Optimized, 0);
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
  if (IsEmpty())
    return;
  if (GetDimension() == _Studio->GetDimension())
    _Studio->CountToRemesh();
  for (std::uint32_t i = 0; i < _NbSons; ++i)
    _Fathers[_NbFathers + i]->Empty(withFathers);
  RemoveObjects();
  if (FAILED(_Studio->AddToRemesh(this)))
    return;
  if (withFathers)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      if (father->IsEmpty())
        continue;
      unsigned int n = 0;
      VyrIQelStPartition** sons = father->GetSons(n);
      bool allEmpty = true;
      for (unsigned int k = 0; k < n; ++k)
        allEmpty = allEmpty && sons[k]->IsEmpty();
      if (allEmpty)
        father->Empty(withFathers);
      else if (GetDimension() == 3 && father->GetMeshState() == VyrQelStMeshInvalid)
      {
        father->EmptyNonBoundingObjects();
        unsigned int m = 0;
        VyrIQelStPartition** grand = father->GetFathers(m);
        for (unsigned int k = 0; k < m; ++k)
          grand[k]->EmptyNonBoundingObjects();
      }
    }
  ImpactSpec(1);
}

HRESULT VyrQelExtIStPartition::ImpactSpec(int checkTechnique)
{
  if (_NbSpecs == 0)
    return S_FALSE;
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
  {
    VyrIQelStSpec* spec = _Specs[i];
    const int position = FindPosition(spec);
    const VyrQelStSpecCompatibility* compatibility = spec ? spec->GetCompatibility() : nullptr;
    if (!compatibility || position < 0)
      continue;
    if (compatibility[position] != VyrQelStSpecAlone && compatibility[position] != VyrQelStSpecDeferred)
      continue;
    if (checkTechnique && spec->GetState() == VyrQelStSpecMeshed)
    {
      const std::string name = spec->GetImpl()->IsA();
      if (name.find("VyrQelStudioPHMSweepTechSpec") == std::string::npos &&
          name.find("VyrQelStudioPHMFreeTechSpec") == std::string::npos &&
          name.find("VyrQelStudioPHMStructureTechSpec") == std::string::npos)
        spec->SetState(VyrQelStSpecValid);
    }
    if (VyrIQelStudio* studio = spec->GetStudio())
      if (VyrQelStSpecsManager* manager = studio->GetSpecManager())
        manager->UpdateVisuSpec(spec);
  }
  return S_OK;
}

HRESULT VyrQelExtIStPartition::EmptyWithSpec(int withFathers, int force, int skipIfEmpty)
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (IsFrozen())
    return S_FALSE;
  Set(VyrQelStPartitionFlag::Optimized, 0);
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
  if (skipIfEmpty && IsEmpty())
    return S_FALSE;
  if (GetDimension() == _Studio->GetDimension())
    _Studio->CountToRemesh();
  for (std::uint32_t i = 0; i < _NbSons; ++i)
    _Fathers[_NbFathers + i]->EmptyWithSpec(withFathers, force, 1);
  if (!IsEmpty())
  {
    RemoveObjects();
    VYR_TRY(_Studio->AddToRemesh(this));
  }
  if (withFathers)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      if (father->IsEmpty() || father->IsFrozen() || (!force && father->GetActiveSpec()))
        continue;
      unsigned int n = 0;
      VyrIQelStPartition** sons = father->GetSons(n);
      bool allEmpty = true;
      for (unsigned int k = 0; k < n; ++k)
        allEmpty = allEmpty && sons[k]->IsEmpty();
      if (allEmpty)
        VYR_TRY(father->EmptyWithSpec(withFathers, force, 1));
      else if (GetDimension() == 3 && father->GetMeshState() == VyrQelStMeshInvalid)
      {
        father->EmptyNonBoundingObjects();
        unsigned int m = 0;
        VyrIQelStPartition** grand = father->GetFathers(m);
        for (unsigned int k = 0; k < m; ++k)
          grand[k]->EmptyNonBoundingObjects();
      }
    }
  const HRESULT impact = ImpactSpec(1);
  return FAILED(impact) ? impact : S_OK;
}

void VyrQelExtIStPartition::EmptyNonBoundingObjects()
{
  if (!_Studio)
    return;
  for (int type : {VyrQelStTypeFace, VyrQelStTypeEdge, VyrQelStTypeNode})
  {
    VyrQelStObject* object = _First[type];
    while (object)
    {
      VyrQelStObject* next = object->GetNext();
      if (object->GetNbOfSons() == 0)
        VyrQelStObject::Remove(object);
      else if (type == VyrQelStTypeEdge && object->GetInter())
      {
        bool keep = false;
        if (_Studio->MixElementOrder())
        {
          short n = 0;
          VyrQelStObject** users = object->GetSons(n);
          for (int i = 0; users && i < n && !keep; ++i)
            keep = _Studio->ElementOrder(users[i]) == 2;
        }
        if (!keep)
          VyrQelStObject::RemoveInter(object);
      }
      object = next;
    }
  }
  _MeshState = VyrQelStMeshToCompute;
}

void VyrQelExtIStPartition::Delete(VyrQelExtIStPartition* partition)
{
  if (!partition)
    return;
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
  {
    VyrQelStObject* object = partition->_First[type];
    while (object)
    {
      VyrQelStObject* next = object->GetNext();
      if (!object->IsActive())
        VYR_QEL_LOG_ERROR("\"Studio object is not active\"", E_FAIL);
      delete object;
      object = next;
    }
    partition->_First[type] = partition->_Last[type] = nullptr;
    partition->_NbObjects[type] = 0;
  }
}

// Mesh state ------------------------------------------------------------------------------------

VyrQelStMeshState VyrQelExtIStPartition::GetMeshState()
{
  if (_MeshState == VyrQelStMeshToCompute)
    _MeshState = ComputeMeshState();
  return _MeshState;
}

void VyrQelExtIStPartition::SetMeshState(VyrQelStMeshState state)
{
  _MeshState = state;
}

VyrQelStMeshState VyrQelExtIStPartition::ComputeMeshState()
{
  if (!_Studio)
    return VyrQelStMeshToCompute;
  VyrQelStVisu* visu = _Studio->GetVisu();
  auto highlight = [visu](VyrQelStObject* object) {
    if (visu)
      visu->ShowObject(object, 0, -1, 0, 0);
  };
  const int dimension = GetDimension();
  if (dimension < 0 || dimension > 3 || _NbObjects[dimension] == 0)
    return VyrQelStMeshEmpty;
  VyrQelStMeshState state = VyrQelStMeshMeshed;
  auto lower = [&state](VyrQelStMeshState other) {
    if (other == VyrQelStMeshInvalid || (other == VyrQelStMeshIncomplete && state == VyrQelStMeshMeshed))
      state = other;
  };
  for (VyrQelStObject* element = _First[dimension]; element; element = element->GetNext())
  {
    short n = 0;
    VyrQelStObject** fathers = element->GetFathers(n);
    bool inner = false;
    for (int i = 0; fathers && i < n; ++i)
    {
      VyrQelStObject* father = fathers[i];
      if (!father || father->GetExtPartition() != this)
        continue;
      inner = true;
      short m = 0;
      VyrQelStObject** sons = father->GetSons(m);
      int count = 0;
      for (int k = 0; sons && k < m; ++k)
        count += sons[k] && sons[k]->GetExtPartition() == this ? 1 : 0;
      if (count == 0)
      {
        VYR_QEL_LOG_ERROR("\"Invalid studio partition\"", E_FAIL);
        return VyrQelStMeshToCompute;
      }
      if (count > 2)
      {
        highlight(father);
        for (int k = 0; k < m; ++k)
          highlight(sons[k]);
        lower(VyrQelStMeshInvalid);
      }
      else if (count == 1)
        lower(VyrQelStMeshIncomplete);
    }
    if (!inner && _NbObjects[dimension] > 1)
    {
      VyrQelTraceServices::_Print->TraPut("Element Isol\xe9 \n");
      element->Dump();
      highlight(element);
      lower(VyrQelStMeshInvalid);
    }
  }
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrIQelStPartition* father = _Fathers[i];
    if (father->GetDimension() >= dimension)
      continue;
    const int uses = GetNbFatherUses(father);
    for (VyrQelStObject* object = father->GetFirst(dimension - 1); object; object = object->GetNext())
    {
      short m = 0;
      VyrQelStObject** sons = object->GetSons(m);
      int count = 0;
      for (int k = 0; sons && k < m; ++k)
        count += sons[k] && sons[k]->GetExtPartition() == this ? 1 : 0;
      if (count < uses)
        lower(VyrQelStMeshIncomplete);
      else if (count > uses)
        lower(VyrQelStMeshInvalid);
    }
  }
  if (dimension >= 2)
    for (int d = dimension - 1; d >= 1; --d)
      for (VyrQelStObject* object = _First[d]; object; object = object->GetNext())
      {
        short m = 0;
        VyrQelStObject** sons = object->GetSons(m);
        bool own = false;
        for (int k = 0; sons && k < m && !own; ++k)
          own = sons[k] && sons[k]->GetExtPartition() == this;
        if (m == 0 || !own)
        {
          object->Dump();
          highlight(object);
          lower(VyrQelStMeshInvalid);
        }
      }
  return state;
}

// Specs -----------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::AddSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  auto* grown = static_cast<VyrIQelStSpec**>(std::realloc(_Specs, (_NbSpecs + 1) * sizeof(VyrIQelStSpec*)));
  if (!grown)
    return E_OUTOFMEMORY;
  _Specs = grown;
  _Specs[_NbSpecs++] = spec;
  spec->AddRef();
  return S_OK;
}

VyrIQelStSpec** VyrQelExtIStPartition::GetSpecs(unsigned int& n)
{
  n = _NbSpecs;
  return _Specs;
}

int VyrQelExtIStPartition::FindPosition(VyrIQelStSpec* spec) const
{
  if (!spec)
    return -1;
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = partitions[i];
    if (partition == this || (partition && partition->GetImpl() == const_cast<VyrQelExtIStPartition*>(this)->GetImpl()))
      return i;
  }
  return -1;
}

namespace
{
bool SameSpec(VyrIQelStSpec* a, VyrIQelStSpec* b)
{
  return a && b && (a == b || a->GetImpl() == b->GetImpl());
}

HRESULT SetCompatibilityEntry(VyrIQelStSpec* spec, int position, VyrQelStSpecCompatibility value, bool keepDeferred)
{
  const VyrQelStSpecCompatibility* current = spec->GetCompatibility();
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  if (position < 0 || position >= partitions.GetNumberOf())
    return E_FAIL;
  std::vector<VyrQelStSpecCompatibility> values(partitions.GetNumberOf(), VyrQelStSpecNotExamined);
  if (current)
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
      values[i] = current[i];
  if (!(keepDeferred && values[position] == VyrQelStSpecDeferred))
    values[position] = value;
  return spec->SetCompatibility(values.data());
}
}  // namespace

HRESULT VyrQelExtIStPartition::ActiveSpec(VyrIQelStSpec* spec)
{
  if (!_Specs || !spec)
    return S_FALSE;
  if (SameSpec(spec, GetActiveSpec()))
    return S_FALSE;
  if (_NbSpecs > 1)
    for (std::uint32_t i = 1; i < _NbSpecs; ++i)
    {
      if (!SameSpec(_Specs[i], spec))
        continue;
      VyrIQelStSpec* old = _Specs[0];
      if (!old)
        return E_FAIL;
      if (FAILED(SetCompatibilityEntry(old, FindPosition(old), VyrQelStSpecMerged, true)))
        return E_FAIL;
      _Specs[i] = old;
      _Specs[0] = spec;
      break;
    }
  return SUCCEEDED(SetCompatibilityEntry(spec, FindPosition(spec), VyrQelStSpecAlone, false)) ? S_OK : E_FAIL;
}

VyrIQelStSpec* VyrQelExtIStPartition::GetActiveSpec() const
{
  if (!_Specs || _NbSpecs == 0 || !_Specs[0])
    return nullptr;
  VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* modified = manager ? manager->GetModifiedSpec() : nullptr;
  if (modified && SameSpec(_Specs[0], modified))
  {
    for (std::uint32_t i = 1; i < _NbSpecs; ++i)
      if (!SameSpec(_Specs[i], modified))
        return _Specs[i];
    return nullptr;
  }
  const VyrQelStSpecCompatibility* compatibility = _Specs[0]->GetCompatibility();
  const int position = FindPosition(_Specs[0]);
  return compatibility && position >= 0 && compatibility[position] == VyrQelStSpecAlone ? _Specs[0] : nullptr;
}

int VyrQelExtIStPartition::IsActiveSpec(VyrIQelStSpec* spec)
{
  if (!_Specs || !spec)
    return 0;
  return SameSpec(spec, GetActiveSpec()) ? 1 : 0;
}

VyrIQelStSpec* VyrQelExtIStPartition::GetCurrentSpec(VyrIQelStSpec* excluded)
{
  VyrIQelStSpec* active = GetActiveSpec();
  if (active && !SameSpec(active, excluded))
    return active;
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
    if (_Specs[i] && !SameSpec(_Specs[i], excluded))
      return _Specs[i];
  return nullptr;
}

HRESULT VyrQelExtIStPartition::RemoveSpec(VyrIQelStSpec* spec, int notify)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  const bool wasActive = SameSpec(spec, GetActiveSpec());
  if (_NbSpecs == 0)
    return E_FAIL;
  std::uint32_t kept = 0;
  bool dropped = false;
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
  {
    if (SameSpec(_Specs[i], spec))
    {
      _Specs[i]->Release();
      dropped = true;
      continue;
    }
    _Specs[kept++] = _Specs[i];
  }
  _NbSpecs = kept;
  if (!dropped)
    return E_FAIL;
  if (_NbSpecs == 0)
  {
    std::free(_Specs);
    _Specs = nullptr;
    return S_OK;
  }
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  if (!manager || manager->OnClose())
    return S_OK;
  VyrIQelStSpec* candidate = nullptr;
  bool exclusive = false;
  std::vector<VyrIQelStSpec*> remaining(_Specs, _Specs + _NbSpecs);
  for (VyrIQelStSpec* other : remaining)
  {
    VyrQelStSpecCondition condition;
    if (FAILED(other->ComputeMeshCondition(this, condition)))
      continue;
    if (condition.Kind == VyrQelStConditionStandBack)
    {
      manager->UnRegisterSpec(other, notify, 1);
      manager->AddStandbySpec(other);
    }
    else if (wasActive && !exclusive && condition.Kind == VyrQelStConditionExclusive)
    {
      candidate = other;
      exclusive = true;
    }
    else if (wasActive && !exclusive && condition.Kind == VyrQelStConditionShared)
      candidate = other;
  }
  if (notify && candidate)
    ActiveSpec(candidate);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::RemoveSpecs()
{
  if (!_Studio)
    return S_FALSE;
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  while (_NbSpecs > 0 && _Specs && _Specs[_NbSpecs - 1])
  {
    VyrIQelStSpec* spec = _Specs[_NbSpecs - 1];
    const std::uint32_t before = _NbSpecs;
    if (!manager)
      RemoveSpec(spec, 0);
    else if (spec->GetPerpetuity())
    {
      spec->AddRef();
      manager->UnRegisterSpec(spec, 0, 1);
      manager->AddStandbySpec(spec);
      spec->Release();
    }
    else
      manager->DeleteSpec(spec, 0, 1);
    if (_NbSpecs == before)
      RemoveSpec(spec, 0);  // the manager did not detach it: do it here so the loop ends
  }
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
    if (_Specs[i])
      _Specs[i]->Release();
  std::free(_Specs);
  _Specs = nullptr;
  _NbSpecs = 0;
  SetSmoothable(1, 0);
  SetTopoOptimizable(1, 0);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::ComputeMeshCondition(VyrQelStSpecCondition& condition)
{
  condition.Initialize();
  condition.Kind = VyrQelStConditionExclusive;
  if (GetDimension() == 0)
    condition.VertexValue = static_cast<std::int32_t>(_NbObjects[VyrQelStTypeNode]);
  else if (GetDimension() == 1)
    condition.NbElements = static_cast<std::int32_t>(_NbObjects[VyrQelStTypeEdge]);
  return S_OK;
}

// Flags -----------------------------------------------------------------------------------------

void VyrQelExtIStPartition::Set(VyrQelStPartitionFlag flag, int on)
{
  const auto bit = static_cast<std::uint16_t>(flag);
  WriteFlags(static_cast<std::uint16_t>(on ? _Flags | bit : _Flags & ~bit));
}

void VyrQelExtIStPartition::WriteFlags(std::uint16_t flags)
{
  const auto frozen = static_cast<std::uint16_t>(VyrQelStPartitionFlag::Frozen);
  if ((flags & frozen) != (_Flags & frozen))
    gFrozen.fetch_add((flags & frozen) ? 1 : -1, std::memory_order_relaxed);
  _Flags = flags;
}

long VyrQelExtIStPartition::GetNbFrozen()
{
  return gFrozen.load(std::memory_order_relaxed);
}

std::uint32_t VyrQelExtIStPartition::GetAttributeWord() const
{
  return static_cast<std::uint32_t>(_Flags) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(_Connected)) << 16);
}

void VyrQelExtIStPartition::SetAttributeWord(std::uint32_t word)
{
  WriteFlags(static_cast<std::uint16_t>(word & 0xFFFF));
  _Connected = static_cast<std::int16_t>(static_cast<std::uint16_t>(word >> 16));
}

void VyrQelExtIStPartition::Optimized()
{
  Set(VyrQelStPartitionFlag::Optimized, 1);
}
void VyrQelExtIStPartition::UnOptimized()
{
  Set(VyrQelStPartitionFlag::Optimized, 0);
}
int VyrQelExtIStPartition::IsOptimized() const
{
  return Has(VyrQelStPartitionFlag::Optimized);
}
void VyrQelExtIStPartition::PostProcessed()
{
  Set(VyrQelStPartitionFlag::PostProcessed, 1);
}
void VyrQelExtIStPartition::UnPostProcessed()
{
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
}
int VyrQelExtIStPartition::IsPostProcessed() const
{
  return Has(VyrQelStPartitionFlag::PostProcessed);
}
int VyrQelExtIStPartition::IsSmoothable() const
{
  return Has(VyrQelStPartitionFlag::Smoothable) && !Has(VyrQelStPartitionFlag::Frozen);
}
int VyrQelExtIStPartition::IsTopoOpimizable() const
{
  return Has(VyrQelStPartitionFlag::TopoOptimizable) && !Has(VyrQelStPartitionFlag::Frozen);
}
int VyrQelExtIStPartition::IsFrozen() const
{
  return Has(VyrQelStPartitionFlag::Frozen);
}
int VyrQelExtIStPartition::IsSimplexOnly() const
{
  return Has(VyrQelStPartitionFlag::SimplexOnly);
}
int VyrQelExtIStPartition::IsNoSimplex() const
{
  return Has(VyrQelStPartitionFlag::NoSimplex);
}
int VyrQelExtIStPartition::IsNoAssociativity() const
{
  return Has(VyrQelStPartitionFlag::NoAssociativity);
}

void VyrQelExtIStPartition::SetSimplexOnly(int on)
{
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::SimplexOnly, on);
}

void VyrQelExtIStPartition::SetNoSimplex(int on)
{
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::NoSimplex, on);
}

void VyrQelExtIStPartition::SetNoAssociativity(int on)
{
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::NoAssociativity, on);
}

void VyrQelExtIStPartition::Freeze()
{
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::Frozen, 1);
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    _Fathers[i]->Freeze();
}

void VyrQelExtIStPartition::UnFreeze()
{
  // With no frozen partition anywhere the walk below would clear nothing.
  if (gFrozen.load(std::memory_order_relaxed) == 0)
    return;
  Set(VyrQelStPartitionFlag::Frozen, 0);
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrIQelStPartition* father = _Fathers[i];
    unsigned int n = 0;
    VyrIQelStPartition** sons = father->GetSons(n);
    bool anyFrozen = false;
    for (unsigned int k = 0; k < n && !anyFrozen; ++k)
      anyFrozen = sons[k]->IsFrozen() != 0;
    if (!anyFrozen)
      father->UnFreeze();
  }
}

void VyrQelExtIStPartition::SetSmoothable(int on, int propagate)
{
  if (propagate)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      bool blocked = false;
      if (on)
      {
        unsigned int n = 0;
        VyrIQelStPartition** sons = father->GetSons(n);
        for (unsigned int k = 0; k < n && !blocked; ++k)
          blocked = sons[k] != this && !sons[k]->IsSmoothable();
      }
      if (!blocked)
        father->SetSmoothable(on, propagate);
    }
  Set(VyrQelStPartitionFlag::Smoothable, on);
}

void VyrQelExtIStPartition::SetTopoOptimizable(int on, int propagate)
{
  if (propagate)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      bool blocked = false;
      if (on)
      {
        unsigned int n = 0;
        VyrIQelStPartition** sons = father->GetSons(n);
        for (unsigned int k = 0; k < n && !blocked; ++k)
          blocked = sons[k] != this && !sons[k]->IsTopoOpimizable();
      }
      if (!blocked)
        father->SetTopoOptimizable(on, propagate);
    }
  Set(VyrQelStPartitionFlag::TopoOptimizable, on);
}

void VyrQelExtIStPartition::CopyAttributes(VyrIQelStPartition* source)
{
  auto* implementation = source ? dynamic_cast<VyrQelExtIStPartition*>(source->GetImpl()) : nullptr;
  if (!implementation)
  {
    VYR_QEL_LOG_ERROR("\"Source partition is null\"", E_FAIL);
    return;
  }
  WriteFlags(implementation->_Flags);
}

void VyrQelExtIStPartition::ResetAttributes()
{
  WriteFlags(kVyrQelStPartitionInitialFlags);
}

// Identification, work data, sizes ---------------------------------------------------------------

void VyrQelExtIStPartition::SetTag(unsigned int tag)
{
  _Tag = tag;
}
unsigned int VyrQelExtIStPartition::GetTag() const
{
  return _Tag;
}
unsigned int* VyrQelExtIStPartition::GetPTag()
{
  return &_Tag;
}
void* VyrQelExtIStPartition::GetExported() const
{
  return _Exported;
}
void VyrQelExtIStPartition::SetExported(void* entity)
{
  _Exported = entity;
}
void VyrQelExtIStPartition::SetExportedTag(unsigned int tag)
{
  _ExportedTag = tag;
}
unsigned int* VyrQelExtIStPartition::GetPExportedTag()
{
  return &_ExportedTag;
}
unsigned int VyrQelExtIStPartition::GetTimeStamp() const
{
  return _TimeStamp;
}

const char* VyrQelExtIStPartition::GetName() const
{
  if (_Name.empty())
    _Name = std::string(IsA()) + std::to_string(_Tag);
  return _Name.c_str();
}

void* VyrQelExtIStPartition::GetWork() const
{
  return _Work;
}
void VyrQelExtIStPartition::SetWork(void* work)
{
  _Work = work;
}
int VyrQelExtIStPartition::GetWorkInt() const
{
  return _WorkInt;
}
void VyrQelExtIStPartition::SetWorkInt(int value)
{
  _WorkInt = value;
}
void VyrQelExtIStPartition::SetIdle(unsigned char idle)
{
  _Idle = idle;
}
unsigned char VyrQelExtIStPartition::IsIdle() const
{
  return _Idle;
}
void VyrQelExtIStPartition::SetBase(VyrBaseUnknown* base)
{
  _Base = base;
}
VyrBaseUnknown* VyrQelExtIStPartition::GetBase() const
{
  return _Base;
}
int VyrQelExtIStPartition::IsOrphan() const
{
  return _Orphan;
}

double VyrQelExtIStPartition::GetMeshSize() const
{
  if (_MeshSize >= 0.0f)
    return _MeshSize;
  return _Studio ? _Studio->GetMeshSize() : _MeshSize;
}

void VyrQelExtIStPartition::SetMeshSize(double size)
{
  _MeshSize = static_cast<float>(size);
}

double VyrQelExtIStPartition::GetMinMeshSize() const
{
  if (_MinMeshSize >= 0.0f)
    return _MinMeshSize;
  return _Studio ? _Studio->GetMinMeshSize(1) : _MinMeshSize;
}

void VyrQelExtIStPartition::SetMinMeshSize(double size)
{
  _MinMeshSize = static_cast<float>(size);
}

void VyrQelExtIStPartition::ResetMeshSizes()
{
  _MeshSize = -1.0f;
  _MinMeshSize = -1.0f;
}

// Geometry --------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::SetGeometry(VyrQelTessGeometry* geometry)
{
  if (_Geometry)
    _Geometry->Release();
  _Geometry = geometry;
  if (_Geometry)
    _Geometry->AddRef();
  return S_OK;
}

VyrQelTessGeometry* VyrQelExtIStPartition::GetGeometry() const
{
  return _Geometry;
}

void VyrQelExtIStPartition::ClearGeometry()
{
  if (_Geometry)
    _Geometry->Release();
  _Geometry = nullptr;
}

VyrIQelStPartition* VyrQelExtIStPartition::GetSupport(VyrIQelStPartition* partition)
{
  return _Studio ? _Studio->GetSupport(partition) : nullptr;
}

VyrQelPointOnSupport* VyrQelExtIStPartition::GetWorkPoint()
{
  if (!_WorkPoint)
    _WorkPoint = CreatePoint();
  return _WorkPoint;
}

VyrQelPointOnSupport* VyrQelExtIStPartition::GetReferencePoint() const
{
  return _ReferencePoint;
}

void VyrQelExtIStPartition::SetReferencePoint(VyrQelPointOnSupport*)
{
}

// Sub-geometries --------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::AddSubGeometry(VyrQelStSubGeometry* subGeometry)
{
  if (!subGeometry)
    return E_FAIL;
  if (!_SubGeometries)
    _SubGeometries = new VyrQelList<VyrQelStSubGeometry>();
  for (VyrQelStSubGeometry* known : *_SubGeometries)
    if (known == subGeometry)
      return S_FALSE;
  _SubGeometries->Append(subGeometry);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::RemoveSubGeometry(VyrQelStSubGeometry* subGeometry)
{
  if (!subGeometry || !_SubGeometries)
    return E_FAIL;
  for (VyrQelStSubGeometry* known : *_SubGeometries)
    if (known == subGeometry)
    {
      _SubGeometries->Remove(subGeometry);
      return S_OK;
    }
  return S_FALSE;
}

HRESULT VyrQelExtIStPartition::GetSubGeometries(VyrQelList<VyrQelStSubGeometry>& subGeometries)
{
  if (!_SubGeometries)
    return S_FALSE;
  subGeometries = *_SubGeometries;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::DeleteSubGeometries()
{
  if (!_SubGeometries)
    return S_FALSE;
  VyrQelList<VyrQelStSubGeometry>* list = _SubGeometries;
  _SubGeometries = nullptr;
  for (int i = 0; i < list->Size(); ++i)
    if (VyrQelStSubGeometry* subGeometry = (*list)[i])
    {
      subGeometry->ForgetPartition();
      delete subGeometry;
    }
  delete list;
  return S_OK;
}

// Discrete representation -----------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::ReleaseDiscrtRep()
{
  bool any = false;
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    any = any || (_First[type] && _NbObjects[type]);
  if (!any)
    return S_OK;
  if (_DiscrtRep)
    return E_UNEXPECTED;
  _DiscrtRep = new DiscreteRepresentation();
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
  {
    _DiscrtRep->counts[type] = _NbObjects[type];
    _DiscrtRep->first[type] = _First[type];
    _DiscrtRep->last[type] = _Last[type];
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      object->SetPartition(nullptr);
    _First[type] = _Last[type] = nullptr;
    _NbObjects[type] = 0;
  }
  _MeshState = VyrQelStMeshToCompute;
  Set(VyrQelStPartitionFlag::Optimized, 0);
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
  return S_OK;
}

void VyrQelExtIStPartition::ActivateAllDiscrtReps()
{
  if (!_DiscrtRep)
    return;
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
  {
    VyrQelStObject* first = _DiscrtRep->first[type];
    if (!first)
      continue;
    for (VyrQelStObject* object = first; object; object = object->GetNext())
      object->SetPartition(this);
    if (_Last[type])
    {
      _Last[type]->SetNext(first);
      first->SetPrevious(_Last[type]);
    }
    else
      _First[type] = first;
    _Last[type] = _DiscrtRep->last[type];
    _NbObjects[type] += _DiscrtRep->counts[type];
  }
  delete _DiscrtRep;
  _DiscrtRep = nullptr;
  _MeshState = VyrQelStMeshToCompute;
  _ToExport = 1;
}

// Elements and export ---------------------------------------------------------------------------

int VyrQelExtIStPartition::GetElements(VyrQelStStack& stack)
{
  for (int type : {VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      if (object->IsExported() && stack.PushTop(object) < 0)
        return 0;
  return 1;
}

int VyrQelExtIStPartition::GetElements(VyrQelStListOfObjects& elements)
{
  for (int type : {VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      if (object->IsExported() && FAILED(elements.Add(object)))
        return 0;
  return 1;
}

int VyrQelExtIStPartition::GetLinkedElements(VyrQelStStack& stack)
{
  const int dimension = GetDimension();
  if (dimension < 0 || dimension > 3)
    return 1;
  for (VyrQelStObject* object = _First[dimension]; object; object = object->GetNext())
    if (object->AddLinkedElements(stack) <= 0)
      return 0;
  return 1;
}

HRESULT VyrQelExtIStPartition::ComputeBox(VyrMathBox& box)
{
  box.SetToEmpty();
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrMathBox fatherBox;
    VYR_TRY(_Fathers[i]->ComputeBox(fatherBox));
    box.AddInside(fatherBox);
  }
  return S_OK;
}

int VyrQelExtIStPartition::IsCondensable(VyrQelStObject* object) const
{
  return !object || !object->IsFrozen() ? 1 : 0;
}

int VyrQelExtIStPartition::IsSplitable(VyrQelStObject* object) const
{
  return !object || !object->IsFrozen() ? 1 : 0;
}

int VyrQelExtIStPartition::Check()
{
  int faults = CheckItSelf();
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      faults += object->Check();
  return faults;
}

// Shape queries of the kinds: a partition in general is none of them.
HRESULT VyrQelExtIStPartition::GetGeometries(VyrQelListOfPath&, VyrListPtrVyrCell&) const
{
  return E_NOTIMPL;
}
HRESULT VyrQelExtIStPartition::ComputeMeshArea(double&)
{
  return E_NOTIMPL;
}
bool VyrQelExtIStPartition::IsCircularContour()
{
  return false;
}
bool VyrQelExtIStPartition::IsOblongContour(int&, double (*)[3])
{
  return false;
}
bool VyrQelExtIStPartition::IsTopologyHole()
{
  return false;
}
VyrBaseUnknown* VyrQelExtIStPartition::IsInTopologicalHole() const
{
  return nullptr;
}
bool VyrQelExtIStPartition::IsADisc(int) const
{
  return false;
}
int VyrQelExtIStPartition::IsOnPlanarSupportAroundHoleContour(int, double, double)
{
  return 0;
}
HRESULT VyrQelExtIStPartition::GetMeanPlaneAroundHoleContour(int, double, double, VyrMathPlane&)
{
  return E_NOTIMPL;
}
int VyrQelExtIStPartition::IsNotOnSupport() const
{
  return 0;
}
HRESULT VyrQelExtIStPartition::GetFeatureRibDomains(VyrRawCollint&) const
{
  return E_NOTIMPL;
}
HRESULT VyrQelExtIStPartition::GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>&) const
{
  return E_NOTIMPL;
}

// The record of the open transaction ------------------------------------------------------------

VyrQelStPartitionTransaction* VyrQelExtIStPartition::GetCurrentTransaction()
{
  if (_Transaction)
    return _Transaction;
  if (!_Studio)
    return nullptr;
  VyrQelStTransaction* transaction = _Studio->GetCurrentTransaction();
  if (!transaction)
    return nullptr;
  _Transaction = new VyrQelStPartitionTransaction(transaction, this);
  return _Transaction;
}

// Support ---------------------------------------------------------------------------------------

namespace
{
// Which partitions activate their geometry: with the studio's local support mode 0 only face
// partitions do; in another mode, or without a studio, any partition with a geometry does.
bool ActivatesGeometry(const VyrQelExtIStPartition& partition, const VyrQelStudioBase* studio)
{
  if (!partition.GetGeometry())
    return false;
  return !studio || studio->GetLocalSupportMode() != 0 || partition.GetDimension() == 2;
}
}  // namespace

void VyrQelExtIStPartition::ActivateSupport()
{
  if (ActivatesGeometry(*this, _Studio))
  {
    _Geometry->Activate();
    return;
  }
  if (_Studio)
    _Studio->ResetActivePartition(0);
}

int VyrQelExtIStPartition::IsActiveSupport() const
{
  if (!ActivatesGeometry(*this, _Studio))
    return 1;
  return _Geometry->IsActive() ? 1 : 0;
}

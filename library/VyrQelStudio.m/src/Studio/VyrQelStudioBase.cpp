// The studio: its fields and life, the chain of partitions and their tags, the partitions to mesh
// and to remesh, and the support they are meshed on.
#include "VyrQelStudioBase.h"

#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelMementoFactory.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMementoServices.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Keeps the state of one studio together with a doubly linked chain of partitions, which most
// queries walk from _FirstPartition. AddActive and RemoveActive maintain that chain and hold one
// reference per partition, while RegisterPartitionTag and UnRegisterPartitionTag maintain a
// separate index by tag that GetPartition reads. Init sets defaults at construction, Initialize
// creates the tag index and so has to run before tags are used, and Remove takes everything down,
// also on behalf of the destructor. ActivateSupport remembers the last partition it activated, so
// code that drops a partition must clear that memory too.
VYR_DEFINE_CLASS(VyrQelStudioBase, VyrIQelStudio);

namespace
{
// Both counters are shared by the studios of the process. The serial only goes up, so deleting a
// studio does not free its tag for the next one, whereas the live count goes down again in the
// destructor.
std::uint32_t gStudioSerial = 0;
int gLiveStudios = 0;
// RegisterPartitionTag raises this mark for whichever studio it works on, and unregistering a tag
// does not lower it.
unsigned int gHighestPartitionTag = 0;

constexpr int kMemoryReserveBytes = 1024;

// Replaces one counted reference by another, with null allowed on either side. The new value gains
// its reference before the old one is released: if both are the same object and the field holds
// its last reference, the opposite order would destroy it before it is stored again.
template <class T>
void Assign(T*& field, T* value)
{
  if (value)
    value->AddRef();
  if (field)
    field->Release();
  field = value;
}
}  // namespace

VyrQelStudioBase::VyrQelStudioBase()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStudioBase");
  Init();
}

VyrQelStudioBase::~VyrQelStudioBase()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStudioBase");
  // The criteria sets and the partition lists go first because Remove does not deal with them.
  // With _DeletedPartitions null, an UnRegisterPartitionTag reached during the teardown cannot
  // append to the caller's array, which may no longer exist by then.
  _GeomSupport = nullptr;
  Assign<VyrIQelCriteriaSet>(_CriteriaSet, nullptr);
  Assign<VyrIQelCriteriaSet>(_CriteriaSetForShape, nullptr);
  Assign<VyrIQelCriteriaSet>(_CriteriaSetForCondense, nullptr);
  Assign<VyrIQelCriteriaSet>(_CriteriaSetForGeometry, nullptr);
  Assign<VyrIQelCriteriaSet>(_CriteriaSetForUser, nullptr);
  _CreatedPartitions.reset();
  _DeletedPartitions = nullptr;
  _SelectedPartitions = nullptr;
  _DomainTags.reset();
  _DomainInfos.reset();
  // Remove still calls into _Stack and _Visu, so both must stay alive until it returns; they are
  // destroyed further down.
  Remove();
  // The loop in Remove gives up on a partition that cannot be unlinked, so the ends of the chain
  // may still be set here.
  _FirstPartition = _LastPartition = nullptr;
  _CurrentPartition = nullptr;
  --gLiveStudios;
  delete[] _Connectivities;
  _Connectivities = nullptr;
  delete _Stack;
  _Stack = nullptr;
  _ExportUndo = 0;
  _CurrentTransaction = nullptr;
  Assign<VyrIQelMementoFactory>(_Undo, nullptr);
  Assign<VyrQelDebugger>(_Debugger, nullptr);
  Assign<VyrQelStVisu>(_Visu, nullptr);
}

VyrBaseUnknown* VyrQelStudioBase::CreateItself() const { return new VyrQelStudioBase(); }

int VyrQelStudioBase::GetNumberOfStudios() { return gLiveStudios; }

unsigned int VyrQelStudioBase::GetHighestPartitionTag() { return gHighestPartitionTag; }

void VyrQelStudioBase::Init()
{
  // Incremented before use, so the first studio of the process gets tag 1.
  _Tag = ++gStudioSerial;
  ++gLiveStudios;
  for (OperatorCount& count : _OperatorCounts)
    count = OperatorCount();
  _GeometricTolerance = _GeometricResolution = _GeometricScale = 0.0;
  _MeshSize = _MinMeshSize = _MaxMeshSize = _MinGeomSize = 0.0;
  _DeviationSizes[0] = _DeviationSizes[1] = _DeviationSizes[2] = 0.0;
  _RequestedMeshSize = _RequestedMinMeshSize = _RequestedMaxMeshSize = _RequestedMinGeomSize = 0.0;
  for (int i = 0; i < VyrQelStNbUFlags; ++i)
    _FlagOwners[i] = nullptr;
  for (int i = 0; i < kVyrQelStNbStacks; ++i)
    _StackOwners[i] = nullptr;
  for (int i = 0; i < kVyrQelStNumberOfTypes; ++i)
    _NbObjects[i] = 0;
  // The copy is byte for byte, so _Increments must have 16-bit elements and at least as many of
  // them as this table.
  static const std::uint16_t increments[kVyrQelStNumberOfTypes] = {4, 2, 2, 0, 0};
  std::memcpy(_Increments, increments, sizeof(increments));
  _Initialized = 0;
  _NbConnectivities = 8;
  delete[] _Connectivities;
  _Connectivities = new VyrIQelConnectivity*[_NbConnectivities];
  // The table needs as many entries as _NbConnectivities, eight here, since the loop below reads
  // one name for each slot. Slot 0 has no name and stays null, so code indexing _Connectivities
  // has to expect a null there.
  static const char* const names[] = {nullptr, "BAR", "BAR3", "SPIDER", "TR3", "TR6", "QD4", "QD8"};
  for (std::uint32_t i = 0; i < _NbConnectivities; ++i)
    _Connectivities[i] = names[i] ? VyrQelConnectivityServices::GetConnectivity(names[i]) : nullptr;
  _DebugMode = 0;
  _VerboseMode = 1;
  _ElementOrder = 1;
  _Dimension = 2;
  _MidSideNodeOnGeometry = 1;
  // These calls receive the studio itself and come last, so that anything they record in it is not
  // wiped by the resets above.
  VyrQelStEdge::Init(this);
  VyrQelStFace::Init(this);
  VyrQelStRegion::Init(this);
}

// Prepares the studio for work; Remove is its counterpart. The base is replaced even by null,
// whereas a null path leaves the current path and transformation as they are.
HRESULT VyrQelStudioBase::Initialize(VyrBaseUnknown* base, VyrQelPath* path)
{
  _NoProjection = 0;
  _LocalSupportMode = 0;
  _SimplexOnly = 0;
  _NoSimplex = 0;
  Assign(_Base, base);
  _Initialized = 1;
  if (!_MemoryReserve)
    _MemoryReserve.reset(new char[kMemoryReserveBytes]);
  _OutOfMemory = 0;
  _ExitRequested = 0;
  if (path)
  {
    // The transformation taken from the path becomes the default that CreateNodes applies to host
    // coordinates when its caller passes none.
    Assign(_Path, path);
    _Transformation = std::make_unique<VyrMathTransformation>();
    path->GetTransformation(*_Transformation);
  }
  // Until this table exists GetPartition finds nothing, and the two tag registration methods
  // return S_FALSE without recording anything.
  _PartitionTags = std::make_unique<VyrQelHashITab>(100, 0);
  // The switch object is built once, on the first call, and then serves every studio. When it is
  // on, ProjectOnSupport returns S_FALSE without touching a partition.
  static const VyrSwitch noProjection("VyrQelNoProjectOnGeometry");
  if (noProjection.IsOn())
    _NoProjection = 1;
  return S_OK;
}

// Returns the studio to an empty state in which Initialize can be called again. The order matters:
// the helpers that refer to partitions go first, then the partitions themselves, then the base,
// the path and the modes.
HRESULT VyrQelStudioBase::Remove()
{
  _Initialized = 0;
  UnActivateUndo();
  if (_Visu)
    _Visu->StudioRemoved();
  if (_Stack)
    _Stack->Reset();
  Assign<VyrIQelParametricData>(_ParametricData, nullptr);
  Assign<VyrIQelSizeMap>(_SizeMap, nullptr);
  if (_SpecsManager)
  {
    // The field is cleared before the manager is told to remove itself, so a call back into the
    // studio meanwhile sees no manager; AddToRemesh, for one, then returns S_FALSE. The partition
    // manager below is handled the same way.
    VyrQelStSpecsManager* manager = _SpecsManager;
    _SpecsManager = nullptr;
    manager->Remove();
    manager->Release();
  }
  Assign<VyrQelRulesSet>(_RulesSet, nullptr);
  if (_PartitionManager)
  {
    VyrIQelStPartitionManager* manager = _PartitionManager;
    _PartitionManager = nullptr;
    manager->Remove();
    manager->Release();
  }
  Assign<VyrIQelOptimizeConstraints>(_OptimizeConstraints, nullptr);
  Assign<VyrIQelFeatureRecognitionServices>(_FeatureRecognitionServices, nullptr);
  if (auto* subsets = dynamic_cast<VyrQelStudioSubsetManager*>(_SubsetManager))
    subsets->Remove();
  Assign<VyrBaseUnknown>(_SubsetManager, nullptr);
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    VyrQelExtIStPartition::Delete(partition);
  for (std::uint32_t& count : _NbObjects)
    count = 0;
  _NbElements = 0;
  ResetToRemesh();
  // With the tag table gone, UnRegisterPartitionTag returns at once, so partitions leaving the
  // chain below neither shift the index one by one nor get written to the list of deleted tags.
  _PartitionTags.reset();
  // Empties the chain from its tail. Each pass expects last->Remove() to change _LastPartition; if
  // it does not, RemoveActive is tried for an S_FALSE result, and if the tail is still the same
  // the loop stops, since it would otherwise run for ever.
  while (_LastPartition)
  {
    VyrQelExtIStPartition* last = _LastPartition;
    const HRESULT removed = last->Remove();
    if (_LastPartition == last)
    {
      // A partition that is not connected any more still sits in the chain: unlink it here.
      if (removed == S_FALSE)
        RemoveActive(last);
      if (_LastPartition == last)
        break;
    }
  }
  // Cleared only after the chain is empty; its entries are plain pointers that hold no reference.
  _PartitionsByTag.clear();
  _ExpNodes.Clear();
  _ExpNodeTab.reset();
  Assign<VyrBaseUnknown>(_Base, nullptr);
  _Transformation.reset();
  Assign<VyrQelPath>(_Path, nullptr);
  _MemoryReserve.reset();
  _OutOfMemory = _ExitRequested = _EditingMode = _MinimizeSimplex = 0;
  _Smooth1DMode = _DebugMode = _OptimizeRegularity = 0;
  _VerboseMode = 1;
  return S_OK;
}

// The pointer is borrowed: no reference is added, and Remove drops the one the studio holds.
VyrQelPath* VyrQelStudioBase::GetPath() { return _Path; }

// Unlike the plain getters around it, this one adds a reference, which the caller has to release.
VyrQelStudioBase* VyrQelStudioBase::GetImplementation()
{
  AddRef();
  return this;
}

VyrBaseUnknown* VyrQelStudioBase::GetBase() { return _Base; }

VyrQelStSpecsManager* VyrQelStudioBase::GetSpecManager() { return _SpecsManager; }

// A manager already in place is not replaced: the call fails with E_FAIL and the first one stays
// until Remove drops it. SetSubsetManager keeps the same rule, whereas SetRulesSet swaps freely.
HRESULT VyrQelStudioBase::SetSpecManager(VyrQelStSpecsManager* manager)
{
  if (_SpecsManager)
    return E_FAIL;
  Assign(_SpecsManager, manager);
  return S_OK;
}

HRESULT VyrQelStudioBase::SetSubsetManager(VyrBaseUnknown* manager)
{
  if (_SubsetManager)
    return E_FAIL;
  Assign(_SubsetManager, manager);
  return S_OK;
}

VyrBaseUnknown* VyrQelStudioBase::GetSubsetManager() { return _SubsetManager; }

HRESULT VyrQelStudioBase::SetRulesSet(VyrQelRulesSet* rules)
{
  Assign(_RulesSet, rules);
  return S_OK;
}

VyrQelRulesSet* VyrQelStudioBase::GetRulesSet() { return _RulesSet; }

HRESULT VyrQelStudioBase::SetPartitionManager(VyrIQelStPartitionManager* manager)
{
  // The implementations are compared rather than the pointers, because one object can be reached
  // through several interface pointers. Without this test, setting the same manager again would
  // call Remove on the very object about to be kept.
  if (_PartitionManager && manager && _PartitionManager->GetImpl() == manager->GetImpl())
    return S_FALSE;
  // The old manager is removed while the studio still holds its reference, and the new one learns
  // its studio only after it is stored and counted.
  if (_PartitionManager)
  {
    _PartitionManager->Remove();
    _PartitionManager->Release();
  }
  _PartitionManager = manager;
  if (manager)
  {
    manager->AddRef();
    manager->SetStudio(this);
  }
  return S_OK;
}

VyrIQelStPartitionManager* VyrQelStudioBase::GetPartitionManager() { return _PartitionManager; }

// Partitions ------------------------------------------------------------------------------------

HRESULT VyrQelStudioBase::AddActive(VyrIQelStPartition* partition)
{
  // The chain links live in the implementation class, so a partition of another kind is refused
  // before anything changes.
  auto* implementation = partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
  if (!implementation)
    return E_INVALIDARG;
  // A new partition is queued for remeshing at once, but _NbToRemesh counts only those of the
  // studio's own dimension. With _Dimension at 2, for example, adding an edge extends the list and
  // leaves the count alone.
  _ToRemesh.Add(partition);
  if (partition->GetDimension() == _Dimension)
    ++_NbToRemesh;
  implementation->SetPrevious(_LastPartition);
  implementation->SetNext(nullptr);
  if (_LastPartition)
    _LastPartition->SetNext(implementation);
  else
    _FirstPartition = implementation;
  _LastPartition = implementation;
  ++_NbPartitions;
  // This reference belongs to the chain and is given back by RemoveActive.
  partition->AddRef();
  return S_OK;
}

// Undoes AddActive, and must be called once for each partition that was added: the count and the
// chain's reference are given up without checking that the partition is in the chain.
HRESULT VyrQelStudioBase::RemoveActive(VyrIQelStPartition* partition)
{
  auto* implementation = partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
  if (!implementation)
    return E_UNEXPECTED;
  _ToRemesh.Remove(partition, 1);
  VyrQelExtIStPartition* previous = implementation->GetPrevious();
  VyrQelExtIStPartition* next = implementation->GetNextImpl();
  // The head and the tail move only if they point at this partition, so one that has no neighbours
  // and is not in the chain leaves both ends alone.
  if (previous)
    previous->SetNext(next);
  else if (_FirstPartition == implementation)
    _FirstPartition = next;
  if (next)
    next->SetPrevious(previous);
  else if (_LastPartition == implementation)
    _LastPartition = previous;
  implementation->SetNext(nullptr);
  implementation->SetPrevious(nullptr);
  // ActivateSupport recognises the current partition by its address alone, so a pointer left here
  // could match a later partition allocated at the same place.
  if (_CurrentPartition == partition)
    _CurrentPartition = nullptr;
  --_NbPartitions;
  // This may drop the last reference, so the partition must not be used after it.
  partition->Release();
  return S_OK;
}

VyrIQelStPartition* VyrQelStudioBase::GetFirstPartition() { return _FirstPartition; }

VyrIQelStPartition* VyrQelStudioBase::GetLastPartition() { return _LastPartition; }

unsigned int VyrQelStudioBase::GetNumberOfPartitions(int dimension)
{
  // A negative dimension asks for the total, which is kept up to date and needs no walk through
  // the chain.
  if (dimension < 0)
    return _NbPartitions;
  unsigned int n = 0;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    n += partition->GetDimension() == dimension ? 1 : 0;
  return n;
}

HRESULT VyrQelStudioBase::GetAllPartitions(VyrQelStListOfPartitions& partitions)
{
  if (!_FirstPartition)
    return S_FALSE;
  HRESULT result = S_OK;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    result = partitions.Add(partition);
  return result;
}

namespace
{
// A null selection means no restriction, so every partition passes; an empty one lets none
// through.
bool Selected(const VyrRawCollint* selection, const VyrIQelStPartition* partition)
{
  return !selection || selection->Contains(static_cast<int>(partition->GetTag()));
}
}  // namespace

HRESULT VyrQelStudioBase::GetMeshed(VyrQelStListOfPartitions& partitions)
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (partition->GetDimension() == _Dimension && Selected(_SelectedPartitions, partition) &&
        partition->GetMeshState() == VyrQelStMeshMeshed)
      partitions.Add(partition);
  return S_OK;
}

HRESULT VyrQelStudioBase::GetUnMeshed(VyrQelStListOfPartitions& partitions)
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (partition->GetDimension() == _Dimension && Selected(_SelectedPartitions, partition) &&
        partition->GetMeshState() != VyrQelStMeshMeshed)
      partitions.Add(partition);
  return S_OK;
}

// Sums up the partitions of the studio's dimension by their lowest and highest states. One Empty
// and one Meshed partition give Incomplete, and two Meshed ones give Meshed. With no partition of
// that dimension the starting values survive, and since highest is then still ToCompute the answer
// is Empty.
int VyrQelStudioBase::GetMeshState()
{
  int lowest = VyrQelStMeshMeshed;
  int highest = VyrQelStMeshToCompute;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    if (partition->GetDimension() != _Dimension)
      continue;
    const int state = partition->GetMeshState();
    lowest = state < lowest ? state : lowest;
    highest = state > highest ? state : highest;
  }
  if (lowest <= VyrQelStMeshEmpty && highest == VyrQelStMeshMeshed)
    return VyrQelStMeshIncomplete;
  if (highest == VyrQelStMeshToCompute)
    return VyrQelStMeshEmpty;
  return lowest;
}

// Records the partition at the index the tag table assigns to its tag, so that GetPartition gets
// from tag to pointer without walking the chain. Tag 0 stands for no tag and is not recorded. The
// vector takes no reference, so a partition has to be unregistered before it dies.
HRESULT VyrQelStudioBase::RegisterPartitionTag(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  const unsigned int tag = partition->GetTag();
  if (!_PartitionTags || tag == 0)
    return S_FALSE;
  gHighestPartitionTag = tag > gHighestPartitionTag ? tag : gHighestPartitionTag;
  int index = -1;
  // A zero result means the tag was there already: the first partition keeps it and the second is
  // dumped and refused. A negative index after a successful call means that the table could not
  // grow.
  if (!_PartitionTags->FindOrAdd(static_cast<int>(tag), &index))
  {
    partition->Dump(0);
    return VYR_QEL_LOG_ERROR("\"Partition is already registered\"", E_FAIL);
  }
  if (index < 0)
    return OutOfMemory();
  if (static_cast<std::size_t>(index) >= _PartitionsByTag.size())
    _PartitionsByTag.resize(static_cast<std::size_t>(index) + 1, nullptr);
  _PartitionsByTag[static_cast<std::size_t>(index)] = partition;
  if (_CreatedPartitions)
    _CreatedPartitions->Append(static_cast<int>(tag));
  return S_OK;
}

HRESULT VyrQelStudioBase::UnRegisterPartitionTag(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  const unsigned int tag = partition->GetTag();
  if (!_PartitionTags || tag == 0)
    return S_FALSE;
  const int index = _PartitionTags->Find(static_cast<int>(tag));
  if (index < 0)
    return S_FALSE;
  // The entry is removed only if it belongs to this partition, so one that was refused as a
  // duplicate cannot evict the rightful owner of the tag. If tags 11, 12 and 13 sit at 0, 1 and 2,
  // removing 12 leaves 13 at 1 in the table and in the vector alike.
  if (static_cast<std::size_t>(index) < _PartitionsByTag.size() &&
      _PartitionsByTag[static_cast<std::size_t>(index)] == partition)
  {
    // The tag table closes the gap that the tag leaves, moving every later tag down one place: the
    // partitions beside it move with them.
    _PartitionTags->Remove(static_cast<int>(tag));
    _PartitionsByTag.erase(_PartitionsByTag.begin() + index);
  }
  if (_DeletedPartitions)
    _DeletedPartitions->Append(static_cast<int>(tag));
  return S_OK;
}

VyrIQelStPartition* VyrQelStudioBase::GetPartition(unsigned int tag)
{
  if (tag == 0 || !_PartitionTags)
    return nullptr;
  const int index = _PartitionTags->Find(static_cast<int>(tag));
  if (index < 0 || static_cast<std::size_t>(index) >= _PartitionsByTag.size())
    return nullptr;
  return _PartitionsByTag[static_cast<std::size_t>(index)];
}

// Walks the whole chain comparing exported pointers, so its cost grows with the number of
// partitions, unlike a lookup by tag.
VyrIQelStPartition* VyrQelStudioBase::FindStPartition(void* exported)
{
  if (!exported)
    return nullptr;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (partition->GetExported() == exported)
      return partition;
  return nullptr;
}

void VyrQelStudioBase::ResetExported(VyrIQelStPartition* partition)
{
  if (partition)
    partition->SetExported(nullptr);
}

// Starts the recording of created tags: from here on RegisterPartitionTag appends to the list.
// Calling it again keeps the list and its contents, and tags registered earlier are not added.
HRESULT VyrQelStudioBase::CreateListOfCreatedPartitions()
{
  if (!_CreatedPartitions)
    _CreatedPartitions = std::make_unique<VyrRawCollint>();
  return S_OK;
}

VyrRawCollint* VyrQelStudioBase::GetListOfCreatedPartitions() { return _CreatedPartitions.get(); }

// The caller's own array is stored and UnRegisterPartitionTag writes into it, so it has to live as
// long as it is set here. Passing null stops the recording.
HRESULT VyrQelStudioBase::SetListOfDeletedPartitions(VyrRawCollint* tags)
{
  _DeletedPartitions = tags;
  return S_OK;
}

HRESULT VyrQelStudioBase::SetListOfSelectedPartitions(VyrRawCollint* tags)
{
  _SelectedPartitions = tags;
  return S_OK;
}

VyrRawCollint* VyrQelStudioBase::GetListOfSelectedPartitions() { return _SelectedPartitions; }

HRESULT VyrQelStudioBase::SortPartitions(VyrRawCollint& tags)
{
  // Each partition once, in the order of the tags: a studio holds thousands of partitions, which a
  // search of the list for each would compare pairwise.
  VyrQelStListOfPartitions sorted(10);
  sorted.Extend(tags.Size());
  VyrQelHashPTab seen(tags.Size());
  for (int i = 1; i <= tags.Size(); ++i)
    if (VyrIQelStPartition* partition = GetPartition(static_cast<unsigned int>(tags[i])))
      if (seen.FindOrAdd(partition) == 1)
        sorted.Add(partition);
  // The chain is rebuilt only if the tags name every partition in it. Unknown tags and repeats
  // have been dropped by now: with three partitions, the tags 3, 1, 3, 2 give the order 3, 1, 2,
  // while 3, 1 returns S_FALSE and leaves the chain untouched.
  if (static_cast<std::uint32_t>(sorted.GetNumberOf()) != _NbPartitions)
    return S_FALSE;
  VyrQelExtIStPartition* previous = nullptr;
  for (VyrIQelStPartition* partition : sorted)
  {
    auto* implementation = static_cast<VyrQelExtIStPartition*>(partition->GetImpl());
    implementation->SetPrevious(previous);
    implementation->SetNext(nullptr);
    if (previous)
      previous->SetNext(implementation);
    else
      _FirstPartition = implementation;
    previous = implementation;
  }
  _LastPartition = previous;
  return S_OK;
}

HRESULT VyrQelStudioBase::AddToRemesh(VyrIQelStPartition* partition)
{
  if (!partition || !_SpecsManager)
    return S_FALSE;
  // A spec that this partition has to itself gets its display updated along with the request; a
  // shared spec is left alone.
  if (VyrIQelStSpec* spec = partition->GetActiveSpec())
    if (spec->IsExclusivePartition(partition) == 1)
      _SpecsManager->UpdateVisuSpec(spec);
  return _ToRemesh.Add(partition);
}

void VyrQelStudioBase::ResetToRemesh()
{
  _ToRemesh.Reset();
  _NbToRemesh = 0;
}

// Stores one text for each domain in three parallel containers: the tags, the strings that own the
// text, and the list of pointers handed out by GetDomainsInfos. A second call for the same tag
// overwrites the string in place, so the pointer already in the list shows the new text.
HRESULT VyrQelStudioBase::AddDomainInfo(VyrIQelStPartition* partition, VyrString& info)
{
  if (!partition || partition->GetDimension() != _Dimension)
    return S_FALSE;
  if (!_DomainTags)
  {
    _DomainTags = std::make_unique<VyrRawCollint>(static_cast<int>(GetNumberOfPartitions(_Dimension)));
    _DomainInfos = std::make_unique<VyrQelList<VyrString>>();
  }
  const int tag = static_cast<int>(partition->GetTag());
  // Locate counts from 1 and gives 0 for a tag that is not there, so a tag found at 3 has its text
  // at index 2 of the vector.
  const int index = _DomainTags->Locate(tag);
  if (index)
    *_DomainInfoValues[static_cast<std::size_t>(index - 1)] = info;
  else
  {
    _DomainTags->Append(tag);
    // Each string is allocated on its own so that its address survives when the vector grows; the
    // list keeps that address.
    _DomainInfoValues.push_back(std::make_unique<VyrString>(info));
    _DomainInfos->Append(_DomainInfoValues.back().get());
  }
  if (info == VyrString("NewMesh"))
    VyrQelTraceServices::_Print->TraPrint("Mesh method not specified for domain: %d \n", tag);
  return S_OK;
}

int VyrQelStudioBase::GetDomainsNumber() { return _DomainTags ? _DomainTags->Size() : 0; }

VyrQelList<VyrString>* VyrQelStudioBase::GetDomainsInfos() { return _DomainInfos.get(); }

HRESULT VyrQelStudioBase::Empty(int keepFrozen)
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (!keepFrozen || !partition->IsFrozen())
      partition->Empty(0);
  // The domain texts are dropped whether or not frozen partitions were kept. The pointer list is
  // emptied before the strings it points to are freed.
  if (_DomainTags)
  {
    _DomainTags->RemoveAll();
    _DomainInfos->RemoveAll();
    _DomainInfoValues.clear();
  }
  return S_OK;
}

HRESULT VyrQelStudioBase::UnFreeze()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->UnFreeze();
  return S_OK;
}

// Marks only the meshed partitions, whereas IsOptimized asks every one in the chain, of any
// dimension. A single unmeshed partition without the mark therefore keeps the studio from counting
// as optimized; an empty studio counts as optimized. The PostProcessed methods follow the same
// pattern.
void VyrQelStudioBase::Optimized()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (partition->GetMeshState() == VyrQelStMeshMeshed)
      partition->Optimized();
}

void VyrQelStudioBase::UnOptimized()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->UnOptimized();
}

int VyrQelStudioBase::IsOptimized()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (!partition->IsOptimized())
      return 0;
  return 1;
}

void VyrQelStudioBase::PostProcessed()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (partition->GetMeshState() == VyrQelStMeshMeshed)
      partition->PostProcessed();
}

void VyrQelStudioBase::UnPostProcessed()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->UnPostProcessed();
}

int VyrQelStudioBase::IsPostProcessed()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (!partition->IsPostProcessed())
      return 0;
  return 1;
}

void VyrQelStudioBase::ResetMeshState()
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->SetMeshState(VyrQelStMeshToCompute);
}

// Returns 0 only when the partition was already current with its support active. A null partition
// or one without a usable implementation also returns 1, so that value does not prove that a
// support was activated.
int VyrQelStudioBase::ActivateSupport(VyrIQelStPartition* partition)
{
  if (!partition)
    return 1;
  // The current partition was set below, with its implementation; it is asked for most often.
  if (partition == _CurrentPartition && _CurrentImplementation->IsSupportActive())
    return 0;
  auto* implementation = dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl());
  if (!implementation)
    return 1;
  implementation->ActivateSupportFromStudio();
  _CurrentPartition = partition;
  _CurrentImplementation = implementation;
  return 1;
}

// With force the current partition is simply forgotten and the support is left as it is. Otherwise
// a vertex or edge stays current when local support mode is off, and in the other cases the
// support goes back to all its faces.
void VyrQelStudioBase::ResetActivePartition(int force)
{
  if (force)
  {
    // _CurrentImplementation may keep its old value, since ActivateSupport reads it only when the
    // partition asked for matches a current one that is not null.
    _CurrentPartition = nullptr;
    return;
  }
  if (_CurrentPartition && _CurrentPartition->GetDimension() <= 1 && _LocalSupportMode == 0)
    return;
  _CurrentPartition = nullptr;
  if (_GeomSupport)
    _GeomSupport->SetAllCurrentFaces();
}

void VyrQelStudioBase::SetLocalSupportMode(int mode)
{
  if (mode == _LocalSupportMode)
    return;
  _LocalSupportMode = static_cast<std::int16_t>(mode);
  if (mode == 0 && _CurrentPartition && _CurrentPartition->GetDimension() <= 1 && _GeomSupport)
    _GeomSupport->SetAllCurrentFaces();
}

int VyrQelStudioBase::GetLocalSupportMode() const { return _LocalSupportMode; }

VyrIQelStPartition* VyrQelStudioBase::GetCurrentPartition() { return _CurrentPartition; }

// A failure does not stop the loop: the remaining partitions are still projected, and the last
// failure is what the caller gets. S_FALSE means that nothing was tried, because there is no
// support, the support has an offset or projection is switched off.
HRESULT VyrQelStudioBase::ProjectOnSupport(unsigned char skipOptimized)
{
  if (!_GeomSupport || _GeomSupport->GetOffset() != 0.0 || _NoProjection)
    return S_FALSE;
  HRESULT result = S_OK;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    if (skipOptimized && partition->IsOptimized())
      continue;
    int count = 0;
    const HRESULT projected = partition->ProjectOnSupport(count);
    if (FAILED(projected))
      result = projected;
  }
  return result;
}

HRESULT VyrQelStudioBase::SetGeomSupport(VyrQelTessSupport* support)
{
  _GeomSupport = support;
  // The tolerance, the resolution and the geometry held by the partitions belong to the previous
  // support, so all are dropped whenever a support is set, even the same one again.
  _GeometricTolerance = 0.0;
  _GeometricResolution = 0.0;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->ClearGeometry();
  return S_OK;
}

VyrQelTessSupport* VyrQelStudioBase::GetGeomSupport() { return _GeomSupport; }

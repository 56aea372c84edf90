// The studio: its fields and modes, the chain of partitions and their tags, object counts, sizes
// and criteria thresholds, services, resources (user flags, stacks, undo) and diagnostics.
#include "VyrQelStudioBase.h"

#include "VyrFatalError.h"
#include "VyrQelStudioSubsetManager.h"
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

VYR_DEFINE_CLASS(VyrQelStudioBase, VyrIQelStudio);

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStudioBase";

std::uint32_t gStudioSerial = 0;
int gLiveStudios = 0;
unsigned int gHighestPartitionTag = 0;

constexpr int kMemoryReserveBytes = 1024;

[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

template <class T>
void Assign(T*& field, T* value)
{
  if (value)
    value->AddRef();
  if (field)
    field->Release();
  field = value;
}

VyrIQelCriterion* FindCriterion(VyrIQelCriteriaSet* set, const char* name)
{
  if (!set)
    return nullptr;
  for (int i = 1; i <= set->GetNumberOfCriteria(); ++i)
    if (VyrIQelCriterion* criterion = set->GetCriterion(i))
      if (std::strcmp(criterion->GetName(), name) == 0)
        return criterion;
  return nullptr;
}

// The nearest single-precision value. It goes through a volatile: GCC 12 at -O2 merges two such
// roundings stored side by side into one vector move and drops the rounding, so that release and
// unoptimised builds would rate elements against other thresholds.
double SinglePrecision(double value)
{
  const volatile float single = static_cast<float>(value);
  return single;
}

// Sets both thresholds of every record of a criterion, rounded to single precision; false when the
// set holds no record of it.
bool SetThresholds(VyrIQelCriteriaSet* set, const char* name, double first, double second)
{
  VyrIQelCriterion* criterion = FindCriterion(set, name);
  if (!criterion)
    return false;
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  if (FAILED(set->GetRecords(criterion, count, records)) || count == 0)
    return false;
  std::vector<VyrQelCriterionRecord> copy(records, records + count);
  for (VyrQelCriterionRecord& record : copy)
  {
    record.FirstLimit = SinglePrecision(first);
    record.SecondLimit = SinglePrecision(second);
  }
  set->SetRecords(criterion, count, copy.data());
  return true;
}

bool HasRecords(VyrIQelCriteriaSet* set, const char* name)
{
  VyrIQelCriterion* criterion = FindCriterion(set, name);
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  return criterion && SUCCEEDED(set->GetRecords(criterion, count, records)) && count > 0;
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
  Remove();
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
  _Debugger = nullptr;
  Assign<VyrQelStVisu>(_Visu, nullptr);
}

VyrBaseUnknown* VyrQelStudioBase::CreateItself() const
{
  return new VyrQelStudioBase();
}

int VyrQelStudioBase::GetNumberOfStudios()
{
  return gLiveStudios;
}

unsigned int VyrQelStudioBase::GetHighestPartitionTag()
{
  return gHighestPartitionTag;
}

void VyrQelStudioBase::Init()
{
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
  static const std::uint16_t increments[kVyrQelStNumberOfTypes] = {4, 2, 2, 0, 0};
  std::memcpy(_Increments, increments, sizeof(increments));
  _Initialized = 0;
  _NbConnectivities = 8;
  delete[] _Connectivities;
  _Connectivities = new VyrIQelConnectivity*[_NbConnectivities];
  static const char* const names[] = {nullptr, "BAR", "BAR3", "SPIDER", "TR3", "TR6", "QD4", "QD8"};
  for (std::uint32_t i = 0; i < _NbConnectivities; ++i)
    _Connectivities[i] = names[i] ? VyrQelConnectivityServices::GetConnectivity(names[i]) : nullptr;
  _DebugMode = 0;
  _VerboseMode = 1;
  _ElementOrder = 1;
  _Dimension = 2;
  _MidSideNodeOnGeometry = 1;
  VyrQelStEdge::Init(this);
  VyrQelStFace::Init(this);
  VyrQelStRegion::Init(this);
}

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
    Assign(_Path, path);
    _Transformation = std::make_unique<VyrMathTransformation>();
    path->GetTransformation(*_Transformation);
  }
  _PartitionTags = std::make_unique<VyrQelHashITab>(100, 0);
  static const VyrSwitch noProjection("VyrQelNoProjectOnGeometry");
  if (noProjection.IsOn())
    _NoProjection = 1;
  return S_OK;
}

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
  _PartitionTags.reset();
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

VyrQelPath* VyrQelStudioBase::GetPath()
{
  return _Path;
}

VyrQelStudioBase* VyrQelStudioBase::GetImplementation()
{
  AddRef();
  return this;
}

VyrBaseUnknown* VyrQelStudioBase::GetBase()
{
  return _Base;
}

VyrQelStSpecsManager* VyrQelStudioBase::GetSpecManager()
{
  return _SpecsManager;
}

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

VyrBaseUnknown* VyrQelStudioBase::GetSubsetManager()
{
  return _SubsetManager;
}

HRESULT VyrQelStudioBase::SetRulesSet(VyrQelRulesSet* rules)
{
  Assign(_RulesSet, rules);
  return S_OK;
}

VyrQelRulesSet* VyrQelStudioBase::GetRulesSet()
{
  return _RulesSet;
}

HRESULT VyrQelStudioBase::SetPartitionManager(VyrIQelStPartitionManager* manager)
{
  if (_PartitionManager && manager && _PartitionManager->GetImpl() == manager->GetImpl())
    return S_FALSE;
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

VyrIQelStPartitionManager* VyrQelStudioBase::GetPartitionManager()
{
  return _PartitionManager;
}

// Partitions ------------------------------------------------------------------------------------

HRESULT VyrQelStudioBase::AddActive(VyrIQelStPartition* partition)
{
  auto* implementation = partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
  if (!implementation)
    return E_INVALIDARG;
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
  partition->AddRef();
  return S_OK;
}

HRESULT VyrQelStudioBase::RemoveActive(VyrIQelStPartition* partition)
{
  auto* implementation = partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
  if (!implementation)
    return E_UNEXPECTED;
  _ToRemesh.Remove(partition, 1);
  VyrQelExtIStPartition* previous = implementation->GetPrevious();
  VyrQelExtIStPartition* next = implementation->GetNextImpl();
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
  if (_CurrentPartition == partition)
    _CurrentPartition = nullptr;
  --_NbPartitions;
  partition->Release();
  return S_OK;
}

VyrIQelStPartition* VyrQelStudioBase::GetFirstPartition()
{
  return _FirstPartition;
}

VyrIQelStPartition* VyrQelStudioBase::GetLastPartition()
{
  return _LastPartition;
}

unsigned int VyrQelStudioBase::GetNumberOfPartitions(int dimension)
{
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

HRESULT VyrQelStudioBase::RegisterPartitionTag(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  const unsigned int tag = partition->GetTag();
  if (!_PartitionTags || tag == 0)
    return S_FALSE;
  gHighestPartitionTag = tag > gHighestPartitionTag ? tag : gHighestPartitionTag;
  int index = -1;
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

HRESULT VyrQelStudioBase::CreateListOfCreatedPartitions()
{
  if (!_CreatedPartitions)
    _CreatedPartitions = std::make_unique<VyrRawCollint>();
  return S_OK;
}

VyrRawCollint* VyrQelStudioBase::GetListOfCreatedPartitions()
{
  return _CreatedPartitions.get();
}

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

VyrRawCollint* VyrQelStudioBase::GetListOfSelectedPartitions()
{
  return _SelectedPartitions;
}

HRESULT VyrQelStudioBase::SortPartitions(VyrRawCollint& tags)
{
  VyrQelStListOfPartitions sorted(10);
  for (int i = 1; i <= tags.Size(); ++i)
    if (VyrIQelStPartition* partition = GetPartition(static_cast<unsigned int>(tags[i])))
      sorted.FindOrAdd(partition);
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
  const int index = _DomainTags->Locate(tag);
  if (index)
    *_DomainInfoValues[static_cast<std::size_t>(index - 1)] = info;
  else
  {
    _DomainTags->Append(tag);
    _DomainInfoValues.push_back(std::make_unique<VyrString>(info));
    _DomainInfos->Append(_DomainInfoValues.back().get());
  }
  if (info == VyrString("NewMesh"))
    VyrQelTraceServices::_Print->TraPrint("Mesh method not specified for domain: %d \n", tag);
  return S_OK;
}

int VyrQelStudioBase::GetDomainsNumber()
{
  return _DomainTags ? _DomainTags->Size() : 0;
}

VyrQelList<VyrString>* VyrQelStudioBase::GetDomainsInfos()
{
  return _DomainInfos.get();
}

HRESULT VyrQelStudioBase::Empty(int keepFrozen)
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (!keepFrozen || !partition->IsFrozen())
      partition->Empty(0);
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

void VyrQelStudioBase::ResetActivePartition(int force)
{
  if (force)
  {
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

int VyrQelStudioBase::GetLocalSupportMode() const
{
  return _LocalSupportMode;
}

VyrIQelStPartition* VyrQelStudioBase::GetCurrentPartition()
{
  return _CurrentPartition;
}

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
  _GeometricTolerance = 0.0;
  _GeometricResolution = 0.0;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->ClearGeometry();
  return S_OK;
}

VyrQelTessSupport* VyrQelStudioBase::GetGeomSupport()
{
  return _GeomSupport;
}

// Objects ---------------------------------------------------------------------------------------

unsigned int VyrQelStudioBase::GetNumberOf(int type)
{
  return type >= 0 && type < kVyrQelStNumberOfTypes ? _NbObjects[type] : 0;
}

void VyrQelStudioBase::CountObject(int type, int delta)
{
  if (type >= 0 && type < kVyrQelStNumberOfTypes)
    _NbObjects[type] += static_cast<std::uint32_t>(delta);
}

int VyrQelStudioBase::IsEmpty()
{
  for (std::uint32_t count : _NbObjects)
    if (count)
      return 0;
  return 1;
}

int VyrQelStudioBase::GetIncrement(int type)
{
  return type >= 0 && type < kVyrQelStNumberOfTypes ? _Increments[type] : 0;
}

HRESULT VyrQelStudioBase::Register(VyrQelStObject* object)
{
  if (!object)
    return VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_FAIL);
  if (!_ExpNodeTab)
  {
    auto* table = new VyrQelHashPTab(100, 80);
    const HRESULT installed = SetNodeTable(table);
    if (FAILED(installed))
      delete table;
  }
  if (object->GetDimension() != 0)
    return S_OK;
  // The node table's indices move when an entry goes, so the nodes are kept by host entity.
  const void* entity = object->GetExported();
  VyrQelStNode* known = _ExpNodes.Find(entity);
  if (known && known != object)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStudioBase::Register Failed Object:%x StNodeOfMshNode %d: %x \n",
        static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(object)), _ExpNodeTab->Find(entity),
        static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(known)));
    object->Dump();
    return E_UNEXPECTED;
  }
  if (!_ExpNodeTab->Locate(entity))
    _ExpNodeTab->FindOrAdd(entity);
  _ExpNodes.Set(entity, static_cast<VyrQelStNode*>(object));
  return S_OK;
}

HRESULT VyrQelStudioBase::UnRegister(VyrQelStObject* object)
{
  if (!object || !_ExpNodeTab)
    Fatal("Object && _ExpNodeTab");
  if (object->GetDimension() != 0)
    return S_OK;
  const void* entity = object->GetExported();
  if (!_ExpNodeTab->Locate(entity))
  {
    object->Dump();
    return S_FALSE;
  }
  _ExpNodeTab->Remove(entity);
  _ExpNodes.Remove(entity);
  return S_OK;
}

VyrQelStNode* VyrQelStudioBase::FindStNode(void* node)
{
  if (!node || !_ExpNodeTab)
    return nullptr;
  VyrQelStNode* found = _ExpNodes.Find(node);
  if (found && found->GetExported() != node)
    Fatal("stnode && stnode -> _ExportedEntity == node");
  return found;
}

VyrQelStNode* VyrQelStudioBase::FindStNode(VyrBaseUnknown*)
{
  return nullptr;
}

VyrQelStEdge* VyrQelStudioBase::FindStEdge(VyrBaseUnknown*)
{
  return nullptr;
}

VyrQelStFace* VyrQelStudioBase::FindStFace(VyrBaseUnknown*)
{
  return nullptr;
}

VyrQelHashPTab* VyrQelStudioBase::GetNodeTable()
{
  return _ExpNodeTab.get();
}

HRESULT VyrQelStudioBase::SetNodeTable(VyrQelHashPTab* table)
{
  if (_ExpNodeTab)
    return VYR_QEL_LOG_ERROR("\"Export node table already exist\"", E_FAIL);
  _ExpNodeTab.reset(table);
  return S_OK;
}

HRESULT VyrQelStudioBase::SetExternal(VyrQelStObject* object, void* external)
{
  if (!object)
    Fatal("Object");
  if (!external)
    object->ClearExternalBit();
  else
  {
    object->Freeze(0);
    object->SetExternalBit();
  }
  return S_OK;
}

void VyrQelStudioBase::Updated(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  object->ResetModified();
}

VyrIQelStPartition* VyrQelStudioBase::GetSupport(VyrIQelStPartition* partition)
{
  return partition;
}

VyrIQelStPartition* VyrQelStudioBase::GetSupport(VyrQelStObject* object)
{
  return object ? object->GetPartition() : nullptr;
}

HRESULT VyrQelStudioBase::GetAllElements(VyrQelStListOfObjects& elements)
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (!partition->GetElements(elements))
      return E_FAIL;
  return S_OK;
}

int VyrQelStudioBase::ElementOrder(VyrQelStObject*)
{
  return GetElementOrder();
}

// Export defaults of a studio that has no host mesh.
void* VyrQelStudioBase::Export(VyrQelStObject*)
{
  Fatal("NULL");
}
HRESULT VyrQelStudioBase::Export(VyrQelStListOfPartitions&, int)
{
  return E_NOINTERFACE;
}
HRESULT VyrQelStudioBase::Export(int)
{
  Fatal("NULL");
}
HRESULT VyrQelStudioBase::UpdateAssociativity()
{
  return S_OK;
}
HRESULT VyrQelStudioBase::ExportAssociativity()
{
  return S_OK;
}
unsigned int VyrQelStudioBase::GetExternalTag(VyrQelStObject*)
{
  return 0;
}
HRESULT VyrQelStudioBase::DeleteExportedEntity(VyrQelStObject*)
{
  return E_NOINTERFACE;
}
HRESULT VyrQelStudioBase::ReplaceExternal(VyrQelStObject*, void*)
{
  return E_NOINTERFACE;
}
HRESULT VyrQelStudioBase::Import(VyrIQelStPartition*, VyrIQelStPartition*&, unsigned char, unsigned char, unsigned int*)
{
  return E_NOTIMPL;
}
HRESULT VyrQelStudioBase::BuildGeomSupport(VyrBaseUnknown*)
{
  return E_NOTIMPL;
}
HRESULT VyrQelStudioBase::OpenEdition()
{
  return S_OK;
}
HRESULT VyrQelStudioBase::FlagExternalObjects(unsigned char)
{
  return S_OK;
}
HRESULT VyrQelStudioBase::ResetExportedEntities(unsigned char)
{
  return S_OK;
}
HRESULT VyrQelStudioBase::AddQuadraticPartition(VyrIQelStPartition*)
{
  return E_NOTIMPL;
}
void VyrQelStudioBase::ClearQuadraticPartitions()
{
}
VyrQelHashPTab* VyrQelStudioBase::GetQuadraticPartitions()
{
  return nullptr;
}
HRESULT VyrQelStudioBase::CheckInterNode()
{
  if (!_Stack)
    return S_FALSE;
  _Stack->Reset();
  return S_OK;
}

// Sizes, criteria and geometry ------------------------------------------------------------------

HRESULT VyrQelStudioBase::SetMeshSizes(double size, double min, double max)
{
  _MeshSize = size;
  _MinMeshSize = min >= size ? 0.5 * size : min;
  _MaxMeshSize = max <= size ? 1.5 * size : max;
  _RequestedMeshSize = size;
  _RequestedMinMeshSize = min;
  _RequestedMaxMeshSize = max;
  _MinGeomSize = 0.0;
  return S_OK;
}

void VyrQelStudioBase::GetMeshSizes(double& size, double& min, double& max)
{
  size = _MeshSize;
  min = _MinMeshSize;
  max = _MaxMeshSize;
}

void VyrQelStudioBase::SetDeviationSizes(double size, double min, double max)
{
  _DeviationSizes[0] = size;
  _DeviationSizes[1] = min;
  _DeviationSizes[2] = max;
}

void VyrQelStudioBase::GetDeviationSizes(double& size, double& min, double& max)
{
  size = _DeviationSizes[0];
  min = _DeviationSizes[1];
  max = _DeviationSizes[2];
}

double VyrQelStudioBase::GetMeshSize()
{
  return _MeshSize;
}

double VyrQelStudioBase::GetMinMeshSize(unsigned char internal)
{
  return !internal && _RequestedMinMeshSize > 0.0 ? _RequestedMinMeshSize : _MinMeshSize;
}

double VyrQelStudioBase::GetMaxMeshSize(unsigned char internal)
{
  return !internal && _RequestedMaxMeshSize > 0.0 ? _RequestedMaxMeshSize : _MaxMeshSize;
}

HRESULT VyrQelStudioBase::SetMeshSize(double size)
{
  _MeshSize = size;
  if (size <= 0.0)
    _RequestedMeshSize = size;
  if (_CriteriaSet && SetThresholds(_CriteriaSet, "MaxLength", 2.0 * size, 1.8 * size) &&
      HasRecords(_CriteriaSetForUser, "MaxLength"))
    SetThresholds(_CriteriaSetForUser, "MaxLength", 2.0 * size, 1.8 * size);
  return S_OK;
}

void VyrQelStudioBase::SetMaxMeshSizeInternal(double max)
{
  _MaxMeshSize = max;
  if (_CriteriaSet && SetThresholds(_CriteriaSet, "MaxLength", max, 0.9 * max) &&
      HasRecords(_CriteriaSetForUser, "MaxLength"))
    SetThresholds(_CriteriaSetForUser, "MaxLength", max, 0.9 * max);
}

HRESULT VyrQelStudioBase::SetMaxMeshSize(double max)
{
  _RequestedMaxMeshSize = max;
  SetMaxMeshSizeInternal(max);
  return S_OK;
}

void VyrQelStudioBase::SetMinMeshSizeInternal(double min)
{
  _MinMeshSize = min;
  static const VyrSwitch noSimplification("VyrQelNoSimplification");
  if (!noSimplification.IsOn() && _CriteriaSet)
  {
    const char* name = HasRecords(_CriteriaSet, "MinHeight") ? "MinHeight"
                       : HasRecords(_CriteriaSet, "MinLength") ? "MinLength"
                                                               : nullptr;
    if (name)
    {
      SetThresholds(_CriteriaSet, name, min, 1.02 * min);
      for (VyrIQelCriteriaSet* set : {_CriteriaSetForShape, _CriteriaSetForCondense, _CriteriaSetForUser})
        if (HasRecords(set, name))
          SetThresholds(set, name, min, 1.02 * min);
    }
  }
  if (_MinGeomSize > 0.0)
    _MinGeomSize = min + _RequestedMinGeomSize - _RequestedMinMeshSize;
}

HRESULT VyrQelStudioBase::SetMinMeshSize(double min)
{
  _RequestedMinMeshSize = min;
  SetMinMeshSizeInternal(min);
  return S_OK;
}

void VyrQelStudioBase::ResetMeshSizes()
{
  if (_RequestedMinMeshSize != _MinMeshSize)
    SetMinMeshSizeInternal(_RequestedMinMeshSize);
  if (_RequestedMaxMeshSize != _MaxMeshSize)
    SetMaxMeshSizeInternal(_RequestedMaxMeshSize);
}

HRESULT VyrQelStudioBase::ReSize(double factor)
{
  const double min = _MinMeshSize;
  const double max = _MaxMeshSize;
  SetMeshSizes(_MeshSize * factor, _MinMeshSize * factor, _MaxMeshSize * factor);
  SetMinMeshSize(min * factor);
  SetMaxMeshSize(max * factor);
  SetDeviationSizes(_DeviationSizes[0] * factor, _DeviationSizes[1] * factor, _DeviationSizes[2] * factor);
  return S_OK;
}

HRESULT VyrQelStudioBase::CheckMeshSizes(double size, double min, double max, VyrIQelStPartition*)
{
  if (size <= 0.0 || min <= 0.0 || max <= 0.0)
    return S_OK;
  // The error records of the mesher frame's error manager come with that frame.
  if (1.05 * _RequestedMinMeshSize > min && _RequestedMinMeshSize > 0.0 && 1.05 * _MinMeshSize > min)
    SetMinMeshSizeInternal(0.95 * min);
  if (max > 0.95 * _RequestedMaxMeshSize && _RequestedMaxMeshSize > 0.0 && max > 0.95 * _MaxMeshSize)
    SetMaxMeshSizeInternal(1.05 * max);
  return S_OK;
}

void VyrQelStudioBase::SetMinGeomSize(double size)
{
  _MinGeomSize = size;
  _RequestedMinGeomSize = size;
}

double VyrQelStudioBase::GetMinGeomSize()
{
  return _MinGeomSize > 0.0 ? _MinGeomSize : _MinMeshSize;
}

HRESULT VyrQelStudioBase::SetCriteriaSet(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSet, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForShape(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForShape, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForCondense(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForCondense, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForGeometry(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForGeometry, set);
  return S_OK;
}
HRESULT VyrQelStudioBase::SetCriteriaSetForUser(VyrIQelCriteriaSet* set)
{
  Assign(_CriteriaSetForUser, set);
  return S_OK;
}
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSet()
{
  return _CriteriaSet;
}
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForShape()
{
  return _CriteriaSetForShape;
}
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForCondense()
{
  return _CriteriaSetForCondense;
}
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForGeometry()
{
  return _CriteriaSetForGeometry;
}
VyrIQelCriteriaSet* VyrQelStudioBase::GetCriteriaSetForUser()
{
  return _CriteriaSetForUser;
}

double VyrQelStudioBase::GetGeometricTolerance()
{
  if (_GeometricTolerance == 0.0 && _GeomSupport)
    _GeometricTolerance = std::sqrt(_GeomSupport->GetSag2());
  return _GeometricTolerance;
}

double VyrQelStudioBase::GetGeometricResolution()
{
  if (_GeometricResolution == 0.0 && _GeomSupport)
    _GeometricResolution = _GeomSupport->GetGeometricResolution();
  return _GeometricResolution;
}

double VyrQelStudioBase::GetGeometricScale()
{
  if (_GeometricScale == 0.0 && _GeomSupport)
    _GeometricScale = VyrTolerance::ConvertScaleCategoryToScale(_GeomSupport->GetScale());
  return _GeometricScale;
}

VyrIQelConnectivity* VyrQelStudioBase::GetConnectivity(unsigned int index)
{
  if (index == 0 || index >= _NbConnectivities || !_Connectivities)
    return nullptr;
  return _Connectivities[index];
}

VyrQelPointOnSupport* VyrQelStudioBase::CreatePoint()
{
  if (_GeomSupport && _Dimension != 3)
    {
    const double origin[3] = {0.0, 0.0, 0.0};
    return new VyrQel2DPointOnSupport(_GeomSupport, origin);
  }
  return new VyrQel3DPointOnSupport();
}

HRESULT VyrQelStudioBase::SetElementOrder(int order)
{
  if (order == _ElementOrder)
    return S_OK;
  _ElementOrder = order;
  if (order >= 2 && !_Stack && _MidSideNodeOnGeometry > 0)
  {
    VyrQelStStack* stack = nullptr;
    VYR_TRY(CreateStack(stack));
    _Stack = stack;
  }
  return S_OK;
}

int VyrQelStudioBase::GetElementOrder()
{
  return _ElementOrder;
}

// Services and modes ----------------------------------------------------------------------------

HRESULT VyrQelStudioBase::SetVisu(VyrQelStVisu* visu)
{
  Assign(_Visu, visu);
  return S_OK;
}
VyrQelStVisu* VyrQelStudioBase::GetVisu()
{
  return _Visu;
}
HRESULT VyrQelStudioBase::SetSizeMap(VyrIQelSizeMap* sizeMap)
{
  Assign(_SizeMap, sizeMap);
  return S_OK;
}
VyrIQelSizeMap* VyrQelStudioBase::GetSizeMap()
{
  return _SizeMap;
}
HRESULT VyrQelStudioBase::SetDebugger(VyrQelDebugger* debugger)
{
  _Debugger = debugger;  // the host keeps it
  return S_OK;
}
VyrQelDebugger* VyrQelStudioBase::GetDebugger()
{
  return _Debugger;
}
HRESULT VyrQelStudioBase::SetOptimizeConstraints(VyrIQelOptimizeConstraints* constraints)
{
  Assign(_OptimizeConstraints, constraints);
  return S_OK;
}
VyrIQelOptimizeConstraints* VyrQelStudioBase::GetOptimizeConstraints()
{
  return _OptimizeConstraints;
}
HRESULT VyrQelStudioBase::SetFeatureRecognitionServices(VyrIQelFeatureRecognitionServices* services)
{
  Assign(_FeatureRecognitionServices, services);
  return S_OK;
}
VyrIQelFeatureRecognitionServices* VyrQelStudioBase::GetFeatureRecognitionServices()
{
  return _FeatureRecognitionServices;
}
HRESULT VyrQelStudioBase::SetParametricData(VyrIQelParametricData* data)
{
  Assign(_ParametricData, data);
  return S_OK;
}
VyrIQelParametricData* VyrQelStudioBase::GetParametricData()
{
  return _ParametricData;
}

unsigned int VyrQelStudioBase::GetTag()
{
  return _Tag;
}
int VyrQelStudioBase::GetDimension()
{
  return _Dimension;
}
void VyrQelStudioBase::SetDimension(int dimension)
{
  _Dimension = dimension;
}
int VyrQelStudioBase::IsInitialized()
{
  return _Initialized;
}
int VyrQelStudioBase::IsOutOfMemory()
{
  return _OutOfMemory;
}
int VyrQelStudioBase::IsExitRequested()
{
  return _ExitRequested;
}
void VyrQelStudioBase::ExitRequested(int flag)
{
  _ExitRequested = flag;
}
void VyrQelStudioBase::SetMinimizeSimplex(int on)
{
  _MinimizeSimplex = on;
}
int VyrQelStudioBase::GetMinimizeSimplex()
{
  return _MinimizeSimplex;
}
void VyrQelStudioBase::SetSmooth1DMode(int mode)
{
  _Smooth1DMode = mode;
}
int VyrQelStudioBase::GetSmooth1DMode()
{
  return _Smooth1DMode;
}
void VyrQelStudioBase::SetDebugMode(int mode)
{
  _DebugMode = mode;
}
int VyrQelStudioBase::GetDebugMode()
{
  return _DebugMode;
}
void VyrQelStudioBase::SetVerboseMode(int mode)
{
  _VerboseMode = mode;
}
int VyrQelStudioBase::GetVerboseMode()
{
  return _VerboseMode;
}
int VyrQelStudioBase::IsSimplexOnly()
{
  return _SimplexOnly;
}
void VyrQelStudioBase::SetSimplexOnly(int on)
{
  _SimplexOnly = static_cast<std::int16_t>(on);
}
int VyrQelStudioBase::IsNoSimplex()
{
  return _NoSimplex;
}
void VyrQelStudioBase::SetNoSimplex(int on)
{
  _NoSimplex = static_cast<std::int16_t>(on);
}
int VyrQelStudioBase::MixElementOrder()
{
  return _MixElementOrder;
}
void VyrQelStudioBase::SetMixElementOrder(unsigned char on)
{
  _MixElementOrder = on;
}
int VyrQelStudioBase::GetEditingMode()
{
  return _EditingMode;
}
void VyrQelStudioBase::SetEditingMode(int mode)
{
  _EditingMode = mode;
}
void VyrQelStudioBase::SetLimitRatioForSizeMap(double ratio)
{
  _LimitRatioForSizeMap = ratio;
}
double VyrQelStudioBase::GetLimitRatioForSizeMap()
{
  return _LimitRatioForSizeMap;
}
void VyrQelStudioBase::SetMidSideNodeOnGeometry(int on)
{
  _MidSideNodeOnGeometry = on;
}
int VyrQelStudioBase::GetMidSideNodeOnGeometry()
{
  return _MidSideNodeOnGeometry;
}
void VyrQelStudioBase::SetParityMode(int mode)
{
  _ParityMode = mode;
}
int VyrQelStudioBase::GetParityMode()
{
  return _ParityMode;
}
void VyrQelStudioBase::SetOptimizeRegularity(int level)
{
  _OptimizeRegularity = level;
}
int VyrQelStudioBase::GetOptimizeRegularity()
{
  return _OptimizeRegularity;
}
void VyrQelStudioBase::SetAllowDegenerateElement(unsigned char on)
{
  _AllowDegenerate = on;
}
int VyrQelStudioBase::AllowDegenerateElement()
{
  return _AllowDegenerate;
}
void VyrQelStudioBase::SetExportUndo(int on)
{
  _ExportUndo = static_cast<std::uint16_t>(on);
}

// Resources -------------------------------------------------------------------------------------

HRESULT VyrQelStudioBase::OutOfMemory()
{
  _OutOfMemory = 1;
  if (!_MemoryReserve)
  {
    VyrQelTraceServices::_Print->TraPut("Studio is already out of memory !!!\n");
    return E_OUTOFMEMORY;
  }
  _MemoryReserve.reset();
  if (_Base)
  {
    auto* error = new VyrQelError("StudioERR_0005", "VyrQelStudioError");
    error->SetInformationOnErrorType(2);
    error->Register(_Base);
    error->Release();
  }
  return E_OUTOFMEMORY;
}

int VyrQelStudioBase::GetFlag(void* owner)
{
  for (int i = 0; i < VyrQelStNbUFlags; ++i)
    if (!_FlagOwners[i])
    {
      _FlagOwners[i] = owner;
      return i;
    }
  return -1;
}

HRESULT VyrQelStudioBase::FreeFlag(int flag)
{
  if (flag < 0 || flag >= VyrQelStNbUFlags)
    return E_INVALIDARG;
  _FlagOwners[flag] = nullptr;
  return S_OK;
}

int VyrQelStudioBase::GetFreeStackSlot() const
{
  for (int i = 0; i < kVyrQelStNbStacks; ++i)
    if (!_StackOwners[i])
      return i;
  return -1;
}

HRESULT VyrQelStudioBase::CreateStack(VyrQelStStack*& stack)
{
  stack = nullptr;
  const int slot = GetFreeStackSlot();
  if (slot < 0)
    return VYR_QEL_LOG_ERROR("\"Stack position is not available\"", E_FAIL);
  stack = new VyrQelStStack(this, slot);
  return S_OK;
}

void VyrQelStudioBase::LockStack(VyrQelStStack* stack, int slot)
{
  if (slot >= 0 && slot < kVyrQelStNbStacks)
    _StackOwners[slot] = stack;
}

void VyrQelStudioBase::FreeStack(int slot)
{
  if (slot >= 0 && slot < kVyrQelStNbStacks)
    _StackOwners[slot] = nullptr;
}

int VyrQelStudioBase::IsUndoActive()
{
  return _Undo ? 1 : 0;
}

HRESULT VyrQelStudioBase::ActivateUndo()
{
  VyrQelTraceServices::_Print->TraPrint(" ************* Activate Undo Studio IUndo:%p \n", static_cast<void*>(_Undo));
  if (_Undo)
    return S_FALSE;
  _Undo = VyrQelMementoServices::BuildFactory(&VyrQelStudioBase::BuildNewMemento, this);
  return S_OK;
}

HRESULT VyrQelStudioBase::UnActivateUndo()
{
  VyrQelTraceServices::_Print->TraPrint(" ************* UnActivate Undo Studio IUndo:%p \n", static_cast<void*>(_Undo));
  if (!_Undo)
    return S_FALSE;
  _Undo->Release();
  _Undo = nullptr;
  _CurrentTransaction = nullptr;
  return S_OK;
}

VyrQelMemento* VyrQelStudioBase::BuildNewMemento(VyrBaseUnknown* object)
{
  VyrBaseUnknown* owner = object;
  VyrIQelStudio* studio = nullptr;
  if (object && SUCCEEDED(object->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio))) && studio)
  {
    owner = studio->GetBase();
    studio->Release();
  }
  return owner ? new VyrQelStTransaction(owner) : nullptr;
}

VyrQelStTransaction* VyrQelStudioBase::GetCurrentTransaction()
{
  if (!_Undo)
    return nullptr;
  _CurrentTransaction = static_cast<VyrQelStTransaction*>(_Undo->GetCurrentMemento());
  if (_CurrentTransaction)
    _CurrentTransaction->SetStudio(this);
  return _CurrentTransaction;
}

// Diagnostics -----------------------------------------------------------------------------------

int VyrQelStudioBase::Check(int dimension)
{
  int faults = 0;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    if (!partition->IsConnected())
    {
      VyrQelTraceServices::_Print->TraPut("Studio Check Error: Partition Disconnected\n");
      partition->Dump(0);
    }
    if (partition->GetDimension() <= dimension)
      faults += partition->Check();
  }
  return faults;
}

int VyrQelStudioBase::CheckMesh(int dimension, int mode)
{
  if (!VyrQelTraceServices::IsTraceActive(1))
    return 0;
  const auto start = std::chrono::steady_clock::now();
  int errors = 0;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (partition->GetDimension() <= dimension)
      errors += partition->CheckMesh(mode);
  if (errors > 0)
    VyrQelTraceServices::_Print->TraPrint("CheckMesh of Studio NumberOfErrors:%d", errors);
  if (_VerboseMode)
    VyrQelTraceServices::_Perfo->TraPrint(
        "CheckMesh of Studio Cpu:%f \n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return errors;
}

void VyrQelStudioBase::Dump()
{
  VyrQelTraceServices::_Print->TraPut(" Dump QelStudio");
  VyrQelTraceServices::_Print->TraPut("\n-----------------------------------------------\n");
  SizeOf(0);
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->Dump(1);
}

HRESULT VyrQelStudioBase::ComputeBox(VyrMathBox& box)
{
  box.SetToEmpty();
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    if (partition->GetNumberOfSons() > 0)
      continue;
    VyrMathBox own;
    if (SUCCEEDED(partition->ComputeBox(own)))
      box.AddInside(own);
  }
  VyrQelTraceServices::_Print->TraPrint(" VyrQelStudioBase::ComputeBox Tag: %d \n", _Tag);
  double low[3] = {};
  double high[3] = {};
  box.GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
  VyrQelTraceServices::_Print->TraPrint("  Box Min: (%f, %f, %f) Max: (%f, %f, %f) \n", low[0], low[1],
                                        low[2], high[0], high[1], high[2]);
  return S_OK;
}

std::size_t VyrQelStudioBase::SizeOf(unsigned char print)
{
  std::size_t total = sizeof(VyrQelStudioBase);
  std::size_t partitions = 0;
  unsigned int byDimension[4] = {};
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    partitions += sizeof(VyrQelExtIStPartition);
    const int dimension = partition->GetDimension();
    if (dimension >= 0 && dimension <= 3)
      ++byDimension[dimension];
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
        total += object->SizeOf();
  }
  total += partitions;
  if (print)
  {
    VyrTrace* trace = VyrQelTraceServices::_Print;
    const auto count = [](std::uint32_t value) { return static_cast<int>(value); };
    trace->TraPrint("\nSize of Studio%d: %d bytes\n", count(_Tag), static_cast<int>(sizeof(VyrQelStudioBase)));
    trace->TraPrint("Number of Nodes:%d Edges:%d Faces:%d Regions:%d InterNodes:%d\n", count(_NbObjects[0]),
                    count(_NbObjects[1]), count(_NbObjects[2]), count(_NbObjects[3]), count(_NbObjects[4]));
    trace->TraPrint("Number of Partitions : %d (%d %d %d %d) Size: %d bytes\n", count(_NbPartitions),
                    count(byDimension[0]), count(byDimension[1]), count(byDimension[2]), count(byDimension[3]),
                    static_cast<int>(sizeof(VyrQelExtIStPartition) * _NbPartitions));
    trace->TraPrint("\nTotal Size of the Studio : %d Kbytes\n", static_cast<int>(total / 1024));
  }
  return total;
}

void VyrQelStudioBase::AddOperatorCounts(VyrQelStOperator which, unsigned int attempted, unsigned int executed)
{
  OperatorCount& count = _OperatorCounts[static_cast<int>(which)];
  count.tried += attempted;
  count.executed += executed;
}

void VyrQelStudioBase::GetOperatorCounts(VyrQelStOperator which, unsigned int& attempted, unsigned int& executed) const
{
  const OperatorCount& count = _OperatorCounts[static_cast<int>(which)];
  attempted = count.tried;
  executed = count.executed;
}

void VyrQelStudioBase::ResetCountMeshOperators()
{
  for (OperatorCount& count : _OperatorCounts)
    count = OperatorCount();
}

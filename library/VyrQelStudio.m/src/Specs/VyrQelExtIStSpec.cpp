// The base of studio specifications: attributes, support partitions kept by tag, states,
// compatibility, violated seeds and the neutral answers of the operations a spec kind gives.
#include "VyrQelExtIStSpec.h"

#include "VyrIQelGeometryLink.h"
#include "VyrIAlias.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecAttribute.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
HRESULT InvalidModification()
{
  return VYR_QEL_LOG_ERROR("\"Invalid Spec Modification\"", E_FAIL);
}

// The host's local specification shows whether the spec's mesh is made.
void ShowMeshedToHost(VyrIQelStSpec* spec, VyrQelStSpecState state)
{
  if (const VyrIQelLocalSpecificationPrivate_var local(spec); local)
    local->SetMeshed(state == VyrQelStSpecMeshed ? 1 : 0);
}
}  // namespace

VyrQelExtIStSpec::VyrQelExtIStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelExtIStSpec");
}

VyrQelExtIStSpec::~VyrQelExtIStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelExtIStSpec");
  ResetSupport();
  ResetComputation();
  DeleteAttributes();
  _InternalTag = _ExternalTag = 0;
  _ImpactMode = 0;
  _AttributesStamp = 0;
  _Studio = nullptr;
}

// Attributes ------------------------------------------------------------------------------------

HRESULT VyrQelExtIStSpec::AddAttribute(VyrQelStSpecAttribute* attribute)
{
  auto* grown = static_cast<VyrQelStSpecAttribute**>(
      std::realloc(_Attributes, sizeof(VyrQelStSpecAttribute*) * (_NbAttributes + 1u)));
  if (!grown)
    return E_FAIL;
  _Attributes = grown;
  _Attributes[_NbAttributes++] = attribute;
  return S_OK;
}

VyrQelStSpecAttribute* VyrQelExtIStSpec::FindAttribute(const VyrUnicodeString& name) const
{
  for (std::uint16_t i = 0; i < _NbAttributes; ++i)
    if (_Attributes[i] && _Attributes[i]->GetName() == name)
      return _Attributes[i];
  return nullptr;
}

VyrQelStSpecAttribute* VyrQelExtIStSpec::FindOrCreateAttribute(const VyrUnicodeString& name, VyrQelAttributeType type)
{
  if (VyrQelStSpecAttribute* found = FindAttribute(name))
    return found;
  auto* attribute = new VyrQelStSpecAttribute();
  attribute->SetName(name);
  // An attribute without values yet already has its type (texts and tags get theirs when stored).
  if (VyrQelAttribute::ValueSize(type) > 0)
    attribute->SetValues(type, 0, nullptr);
  if (FAILED(AddAttribute(attribute)))
  {
    attribute->Release();
    return nullptr;
  }
  return attribute;
}

HRESULT VyrQelExtIStSpec::DeleteAttribute(const VyrUnicodeString& name)
{
  for (std::uint16_t i = 0; i < _NbAttributes; ++i)
    if (_Attributes[i] && _Attributes[i]->GetName() == name)
    {
      _Attributes[i]->Release();
      for (std::uint16_t j = i; j + 1 < _NbAttributes; ++j)
        _Attributes[j] = _Attributes[j + 1];
      --_NbAttributes;
      return S_OK;
    }
  return E_FAIL;
}

HRESULT VyrQelExtIStSpec::DeleteAttributes()
{
  for (std::uint16_t i = 0; i < _NbAttributes; ++i)
    if (_Attributes[i])
      _Attributes[i]->Release();
  std::free(_Attributes);
  _Attributes = nullptr;
  _NbAttributes = 0;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::GetNumberOfValues(const VyrUnicodeString& name, int& count)
{
  VyrQelStSpecAttribute* attribute = FindAttribute(name);
  if (!attribute)
    return E_UNEXPECTED;
  count = attribute->GetNumberOfValues();
  return S_OK;
}

HRESULT VyrQelExtIStSpec::SetLocalSpecification(const VyrUnicodeString& name, const VyrQelStListOfPartitions& partitions)
{
  VyrQelStSpecAttribute* attribute = FindOrCreateAttribute(name, VyrQelAttributeTag);
  if (!attribute)
    return E_FAIL;
  return attribute->SetPartitions(partitions);
}

HRESULT VyrQelExtIStSpec::SetLocalSpecification(const VyrUnicodeString& name, int count, const VyrUnicodeString* values)
{
  if (_InternalTag)
  {
    InvalidModification();
    return E_UNEXPECTED;
  }
  // A text attribute holds one text.
  if (count != 1 || !values)
    return E_INVALIDARG;
  VyrQelStSpecAttribute* attribute = FindOrCreateAttribute(name, VyrQelAttributeText);
  return attribute ? attribute->SetText(values[0], VyrQelAttributeText) : E_FAIL;
}

HRESULT VyrQelExtIStSpec::SetLocalSpecification(const VyrUnicodeString& name, int count, const int* values)
{
  if (_InternalTag)
  {
    InvalidModification();
    return E_UNEXPECTED;
  }
  VyrQelStSpecAttribute* attribute = FindOrCreateAttribute(name, VyrQelAttributeInteger);
  return attribute ? attribute->SetIntegers(count, values) : E_FAIL;
}

HRESULT VyrQelExtIStSpec::SetLocalSpecification(const VyrUnicodeString& name, int count, const double* values)
{
  if (_InternalTag)
  {
    InvalidModification();
    return E_UNEXPECTED;
  }
  VyrQelStSpecAttribute* attribute = FindOrCreateAttribute(name, VyrQelAttributeReal);
  return attribute ? attribute->SetReals(count, values) : E_FAIL;
}

HRESULT VyrQelExtIStSpec::GetLocalSpecification(const VyrUnicodeString& name, VyrQelStListOfPartitions& partitions)
{
  VyrQelStSpecAttribute* attribute = FindAttribute(name);
  if (!attribute || attribute->GetType() != VyrQelAttributeTag || !_Studio)
    return E_UNEXPECTED;
  partitions.Reset();
  const auto* tags = static_cast<const std::uint32_t*>(attribute->GetValues());
  for (int i = 0; tags && i < attribute->GetNumberOfValues(); ++i)
    if (VyrIQelStPartition* partition = _Studio->GetPartition(tags[i]))
      partitions.Add(partition);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::GetLocalSpecification(const VyrUnicodeString& name, int count, VyrUnicodeString* values)
{
  VyrQelStSpecAttribute* attribute = FindAttribute(name);
  if (!attribute)
    return E_UNEXPECTED;
  if (count < 1 || !values)
    return E_INVALIDARG;
  return attribute->GetText(values[0]);
}

HRESULT VyrQelExtIStSpec::GetLocalSpecification(const VyrUnicodeString& name, int count, int* values)
{
  VyrQelStSpecAttribute* attribute = FindAttribute(name);
  if (!attribute)
    return E_UNEXPECTED;
  for (int i = 0; i < count; ++i)
    VYR_TRY(attribute->GetInteger(i, values[i]));
  return S_OK;
}

HRESULT VyrQelExtIStSpec::GetLocalSpecification(const VyrUnicodeString& name, int count, double* values)
{
  VyrQelStSpecAttribute* attribute = FindAttribute(name);
  if (!attribute)
    return E_UNEXPECTED;
  for (int i = 0; i < count; ++i)
    VYR_TRY(attribute->GetReal(i, values[i]));
  return S_OK;
}

// Partitions ------------------------------------------------------------------------------------

HRESULT VyrQelExtIStSpec::SetPartitions(VyrQelStListOfPartitions& partitions)
{
  if (_NbPartitions)
  {
    ResetSupport();
    ResetComputation();
  }
  partitions.RemoveDuplicates();
  if (partitions.GetNumberOf() == 0)
  {
    _NbPartitions = 0;
    return S_FALSE;
  }
  const int n = partitions.GetNumberOf();
  auto* tags = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * n));
  if (!tags)
    return E_OUTOFMEMORY;
  std::free(_PartitionTags);
  _PartitionTags = tags;
  _NbPartitions = static_cast<std::uint32_t>(n);
  for (int i = 0; i < n; ++i)
    _PartitionTags[i] = partitions[i] ? partitions[i]->GetTag() : 0;
  if (!_Studio)
    return E_UNEXPECTED;
  if (!_PartitionStamps)
    _PartitionStamps = static_cast<std::uint32_t*>(std::calloc(_NbPartitions, sizeof(std::uint32_t)));
  if (!_PartitionStamps)
    return E_OUTOFMEMORY;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
    if (!partition)
      return VYR_FAIL("a partition tag names no partition of the studio");
    _PartitionStamps[i] = partition->GetTimeStamp();
  }
  return S_OK;
}

HRESULT VyrQelExtIStSpec::UpdateTimeStamp()
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (_NbPartitions == 0)
    return S_OK;
  if (!_PartitionStamps)
    _PartitionStamps = static_cast<std::uint32_t*>(std::calloc(_NbPartitions, sizeof(std::uint32_t)));
  if (!_PartitionStamps)
    return E_OUTOFMEMORY;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
    if (!partition)
      return VYR_FAIL("a partition tag names no partition of the studio");
    _PartitionStamps[i] = partition->GetTimeStamp();
  }
  return S_OK;
}

HRESULT VyrQelExtIStSpec::GetPartitions(VyrQelStListOfPartitions& partitions)
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (_NbPartitions == 0)
    VYR_TRY(ComputePartitions());
  HRESULT result = S_OK;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
    if (!partition)
    {
      result = E_FAIL;
      continue;
    }
    VYR_TRY(partitions.Add(partition));
  }
  return result;
}

HRESULT VyrQelExtIStSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  condition.Initialize();
  if (partition->GetDimension() == 2)
    condition.Kind = VyrQelStConditionExclusive;
  return S_OK;
}

int VyrQelExtIStSpec::IsExclusivePartition(VyrIQelStPartition* partition)
{
  VyrQelStSpecCondition condition;
  if (FAILED(ComputeMeshCondition(partition, condition)))
    return -1;
  return condition.Kind == VyrQelStConditionExclusive ? 1 : 0;
}

HRESULT VyrQelExtIStSpec::IsMeshUpToDate(int& upToDate)
{
  if (!_Studio)
    return E_UNEXPECTED;
  upToDate = 0;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
    if (!partition)
      return VYR_FAIL("a partition tag names no partition of the studio");
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  }
  upToDate = 1;
  return S_OK;
}

int VyrQelExtIStSpec::IsOptimized()
{
  if (!_Studio || _NbPartitions == 0)
    return 0;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
    if (!partition || !partition->IsOptimized())
      return 0;
  }
  return 1;
}

HRESULT VyrQelExtIStSpec::GetContent(VyrQelStListOfObjects& objects)
{
  int upToDate = 0;
  if (FAILED(IsMeshUpToDate(upToDate)) || !upToDate)
    return S_FALSE;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
    if (VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]))
      partition->GetComposition(static_cast<VyrQelStTypeOfObject>(partition->GetDimension()), objects);
  return S_OK;
}

// States ----------------------------------------------------------------------------------------

VyrQelStSpecState VyrQelExtIStSpec::GetState()
{
  if (_State == VyrQelStSpecUndetermined)
  {
    ComputeState(_State);
    // A spec may find its mesh already made here, when its partitions came back meshed from the
    // stored studio and are not meshed again: the host is told so, as for a state set after meshing.
    ShowMeshedToHost(this, _State);
  }
  return _State;
}

HRESULT VyrQelExtIStSpec::SetState(VyrQelStSpecState state)
{
  if (state == _State)
    return S_OK;
  _State = state;
  ShowMeshedToHost(this, state);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  if (!_Studio || _NbPartitions == 0)
    return S_OK;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
    if (!_Studio->GetPartition(_PartitionTags[i]))
      return S_OK;
  state = VyrQelStSpecValid;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ComputeMeshState(VyrQelStMeshState& meshState)
{
  if (!_Studio)
    return E_UNEXPECTED;
  meshState = VyrQelStMeshMeshed;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
    if (!partition)
      return VYR_FAIL("a partition tag names no partition of the studio");
    if (partition->IsIdle())
      continue;
    const VyrQelStMeshState state = partition->GetMeshState();
    meshState = state < meshState ? state : meshState;
  }
  return S_OK;
}

HRESULT VyrQelExtIStSpec::SetCompatibility(const VyrQelStSpecCompatibility* values)
{
  if (_NbPartitions == 0)
    return VYR_FAIL("the spec has no partitions");
  auto* copy = static_cast<VyrQelStSpecCompatibility*>(std::malloc(sizeof(VyrQelStSpecCompatibility) * _NbPartitions));
  if (!copy)
    return E_OUTOFMEMORY;
  if (values)
    std::memcpy(copy, values, sizeof(VyrQelStSpecCompatibility) * _NbPartitions);
  else
    for (std::uint32_t i = 0; i < _NbPartitions; ++i)
      copy[i] = VyrQelStSpecNotExamined;
  std::free(_Compatibility);
  _Compatibility = copy;
  return S_OK;
}

const VyrQelStSpecCompatibility* VyrQelExtIStSpec::GetCompatibility() const
{
  return _Compatibility;
}

HRESULT VyrQelExtIStSpec::SetImpactMode(int mode)
{
  if (_InternalTag)
    return InvalidModification();
  std::free(_Compatibility);
  _Compatibility = nullptr;
  _ImpactMode = static_cast<std::uint8_t>(mode);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::InvalidComputation()
{
  SetState(VyrQelStSpecInvalid);
  return ResetComputation();
}

HRESULT VyrQelExtIStSpec::Remove()
{
  ResetSupport();
  ResetComputation();
  DeleteAttributes();
  _InternalTag = _ExternalTag = 0;
  _ImpactMode = 0;
  _AttributesStamp = 0;
  _Studio = nullptr;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ResetComputation()
{
  ResetViolatedSeed();
  std::free(_Compatibility);
  _Compatibility = nullptr;
  _State = VyrQelStSpecUndetermined;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ResetSupport()
{
  _NbPartitions = 0;
  std::free(_PartitionTags);
  std::free(_PartitionStamps);
  _PartitionTags = nullptr;
  _PartitionStamps = nullptr;
  _State = VyrQelStSpecUndetermined;
  return S_OK;
}

// Violated seeds --------------------------------------------------------------------------------

HRESULT VyrQelExtIStSpec::SetViolatedSeed(VyrQelStListOfPartitions& partitions)
{
  ResetViolatedSeed();
  partitions.RemoveDuplicates();
  if (partitions.GetNumberOf() == 0)
    return S_FALSE;
  _ViolatedSeeds = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * partitions.GetNumberOf()));
  if (!_ViolatedSeeds)
    return E_OUTOFMEMORY;
  for (VyrIQelStPartition* partition : partitions)
    _ViolatedSeeds[_NbViolatedSeeds++] = partition ? partition->GetTag() : 0;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::GetViolatedSeed(VyrQelStListOfPartitions& partitions)
{
  if (!_Studio)
    return E_UNEXPECTED;
  for (std::uint32_t i = 0; i < _NbViolatedSeeds; ++i)
    if (VyrIQelStPartition* partition = _Studio->GetPartition(_ViolatedSeeds[i]))
      partitions.Add(partition);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ResetViolatedSeed()
{
  std::free(_ViolatedSeeds);
  _ViolatedSeeds = nullptr;
  _NbViolatedSeeds = 0;
  return S_OK;
}

// Plain fields and neutral answers --------------------------------------------------------------

VyrIQelStudio* VyrQelExtIStSpec::GetStudio() const
{
  return _Studio;
}
void VyrQelExtIStSpec::SetStudio(VyrIQelStudio* studio)
{
  _Studio = studio;
}
int VyrQelExtIStSpec::GetImpactMode() const
{
  return _ImpactMode;
}
HRESULT VyrQelExtIStSpec::ComputeAbscissa(VyrIQelStPartition*, int&, double*&)
{
  return E_NOTIMPL;
}
HRESULT VyrQelExtIStSpec::UpdateSizeMap(VyrIQelSizeMap*, VyrIQelStPartition*)
{
  return S_FALSE;
}
int VyrQelExtIStSpec::GetSupportDimension()
{
  return 2;
}
int VyrQelExtIStSpec::IsMultiSupports()
{
  return 0;
}
HRESULT VyrQelExtIStSpec::OptimizeMesh(int)
{
  return S_FALSE;
}
HRESULT VyrQelExtIStSpec::OffsetBoundaryMesh(double*)
{
  return E_NOTIMPL;
}
int VyrQelExtIStSpec::GetPerpetuity() const
{
  // Decided once the specification stands on its host object: a spec on a saved local specification outlives a
  // remeshing, one on a memory specification or on none does not.
  if (_Perpetuity < 0)
  {
    auto* self = const_cast<VyrQelExtIStSpec*>(this);
    VyrBaseUnknown* host = GetExtendedObject();
    const VyrIQelLocalSpecification_var local(host);
    self->_Perpetuity = local && !host->IsAKindOf("VyrQelLocalSpecification_Memory") ? 1 : 0;
  }
  return _Perpetuity;
}
void VyrQelExtIStSpec::SetPerpetuity(int perpetuity)
{
  _Perpetuity = perpetuity;
}
unsigned int VyrQelExtIStSpec::GetInternalTag() const
{
  return _InternalTag;
}
void VyrQelExtIStSpec::SetInternalTag(unsigned int tag)
{
  _InternalTag = tag;
}
unsigned int VyrQelExtIStSpec::GetExternalTag() const
{
  return _ExternalTag;
}
const unsigned int* VyrQelExtIStSpec::GetPExternalTag() const
{
  return &_ExternalTag;
}
void VyrQelExtIStSpec::SetExternalTag(unsigned int tag)
{
  _ExternalTag = tag;
}
void VyrQelExtIStSpec::SetAttributesStamp(unsigned int stamp)
{
  _AttributesStamp = stamp;
}
HRESULT VyrQelExtIStSpec::LoadAttributes(VyrIQelLocalSpecification*)
{
  return E_NOTIMPL;
}
HRESULT VyrQelExtIStSpec::MigrateData(int)
{
  return S_FALSE;
}
int VyrQelExtIStSpec::IsFreeMesh(VyrIQelStPartition*) const
{
  return 0;
}
void VyrQelExtIStSpec::SetVolatile(int on)
{
  _Volatile = on;
}
int VyrQelExtIStSpec::IsVolatile() const
{
  return _Volatile;
}
void VyrQelExtIStSpec::SetKeepOnFailure(int on)
{
  _KeepOnFailure = on;
}
int VyrQelExtIStSpec::GetKeepOnFailure() const
{
  return _KeepOnFailure;
}
void VyrQelExtIStSpec::SetRank(int rank)
{
  _Rank = rank;
}
int VyrQelExtIStSpec::GetRank() const
{
  return _Rank;
}
HRESULT VyrQelExtIStSpec::ComputeProximities()
{
  return S_FALSE;
}
HRESULT VyrQelExtIStSpec::ComputeProximities(const char*)
{
  return S_FALSE;
}
HRESULT VyrQelExtIStSpec::OptimizeHoles(VyrIQelStPartition*)
{
  return S_FALSE;
}
HRESULT VyrQelExtIStSpec::DumpStatistics()
{
  return S_FALSE;
}
int VyrQelExtIStSpec::GetExternal() const
{
  return _External;
}
void VyrQelExtIStSpec::SetExternal(int external)
{
  _External = external;
}
unsigned char VyrQelExtIStSpec::IsMeshingSpec() const
{
  return _MeshingSpec;
}
HRESULT VyrQelExtIStSpec::ComputeDerivedLocalSpecs()
{
  return E_NOTIMPL;
}
unsigned char VyrQelExtIStSpec::CheckSpecsPostProcess()
{
  return 0;
}
unsigned char VyrQelExtIStSpec::RemoveMeshWithRegister(VyrIQelStPartition*)
{
  return 1;
}
unsigned char VyrQelExtIStSpec::LocalSpecModified()
{
  return 0;
}
HRESULT VyrQelExtIStSpec::UpdateTopoVisualization()
{
  return S_OK;
}
HRESULT VyrQelExtIStSpec::PostRedo(VyrIQelStudio*)
{
  return S_OK;
}
int VyrQelExtIStSpec::IsActive() const
{
  return _Active;
}
void VyrQelExtIStSpec::Activate()
{
  _Active = 1;
}
void VyrQelExtIStSpec::Deactivate()
{
  _Active = 0;
}
HRESULT VyrQelExtIStSpec::AfterUpdate()
{
  return S_FALSE;
}
HRESULT VyrQelExtIStSpec::ComputeDistribution(VyrIQelStPartition*, int&, VyrQelPointOnSupport**&)
{
  return S_FALSE;
}
HRESULT VyrQelExtIStSpec::ComputeDistribution(VyrQelStMesher1D&)
{
  return S_FALSE;
}
HRESULT VyrQelExtIStSpec::GetMeshMethod(VyrString& method) const
{
  method = _MeshMethod;
  return S_OK;
}
HRESULT VyrQelExtIStSpec::SetMeshMethod(const VyrString& method)
{
  _MeshMethod = method;
  return S_OK;
}
HRESULT VyrQelExtIStSpec::BeforeRemove()
{
  return S_FALSE;
}

void VyrQelExtIStSpec::Dump(int full, VyrTrace* trace) const
{
  VyrTrace* out = trace ? trace : VyrQelTraceServices::_Print;
  if (!out)
  {
    VYR_QEL_LOG_ERROR("\"Missing Trace File\"", E_FAIL);
    return;
  }
  auto* self = const_cast<VyrQelExtIStSpec*>(this);
  out->TraPrint("%s InternalTag: %d  ExternalTag: %d State: %d NbPartitions: %d\n", self->GetImpl()->IsA(),
                static_cast<int>(_InternalTag), static_cast<int>(_ExternalTag), static_cast<int>(_State),
                static_cast<int>(_NbPartitions));
  if (!_Studio)
    return;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
    if (VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]))
    {
      VyrIQelStSpec* active = partition->GetActiveSpec();
      out->TraPrint("%d: %s Tag:%d  SpecTag:%d Activity:%d\n", static_cast<int>(i), partition->IsA(),
                    static_cast<int>(partition->GetTag()), static_cast<int>(active ? active->GetInternalTag() : 0u),
                    partition->IsActiveSpec(self));
    }
  if (full)
    for (std::uint16_t i = 0; i < _NbAttributes; ++i)
      if (_Attributes[i])
        _Attributes[i]->Dump();
}

// Names, reloading and copies ---------------------------------------------------------------------

bool VyrQelExtIStSpec::IsInvalidModification() const
{
  return _InternalTag != 0;
}

HRESULT VyrQelExtIStSpec::GetName(VyrUnicodeString& name)
{
  if (const VyrIAlias_var alias(this); alias)
  {
    name = alias->GetAlias();
    if (!name.IsEmpty())
      return S_OK;
  }
  const char* type = const_cast<VyrQelExtIStSpec*>(this)->GetImpl()->IsA();
  if (VyrMsgCatalog::Load("VyrQelStSpec") && VyrMsgCatalog::HasMessage("VyrQelStSpec", type))
  {
    name = VyrMsgCatalog::BuildMessage("VyrQelStSpec", type);
    if (!name.IsEmpty())
      return S_OK;
  }
  name = type;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::Load()
{
  const VyrIQelLocalSpecification_var local(this);
  HRESULT result = E_FAIL;
  if (local)
  {
    ResetSupport();
    ResetComputation();
    DeleteAttributes();
    result = LoadAttributes(local);
    if (SUCCEEDED(result))
      return result;
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelExtIStSpec::Load  %s InternalTag: %d FAILED\n", GetImpl()->IsA(),
                                          static_cast<int>(_InternalTag));
  return result;
}

HRESULT VyrQelExtIStSpec::ReadPartitions(const VyrUnicodeString& name, VyrQelStListOfPartitions& partitions)
{
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return VYR_FAIL("the spec is not a local specification");
  VyrQelListOfPath paths;
  VYR_TRY(local->GetSupports(name.Str().c_str(), paths));
  for (int i = 1; i <= paths.Size(); ++i)
  {
    VyrQelPath* path = paths[i];
    const VyrIQelGeometryLink_var link(path ? path->GetLastObject() : nullptr);
    if (!link)
      return VYR_FAIL("a support path's last object is not linked to the geometry");
    int count = 0;
    VyrBaseUnknown** objects = nullptr;
    VYR_TRY(link->GetLinkedObjects(local, count, objects));
    int appended = 0;
    for (int k = 0; k < count && objects && objects[k]; ++k)
    {
      const VyrIQelStPartition_var partition(objects[k]);
      if (partition && SUCCEEDED(partitions.Add(partition)))
        ++appended;
    }
    delete[] objects;
    if (appended < count)
      return VYR_FAIL("an object linked to a support is not a partition");
  }
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ReadPartitionsSupport(VyrQelStListOfPartitions& partitions)
{
  return ReadPartitions(VyrUnicodeString("ConnectorList"), partitions);
}

HRESULT VyrQelExtIStSpec::ComputePartitions()
{
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(ReadPartitionsSupport(partitions));
  return SetPartitions(partitions);
}

int VyrQelExtIStSpec::IsLoading()
{
  if (_NbPartitions == 0 || !_Studio || !_Studio->GetSpecManager())
    return 0;
  unsigned int count = 0;
  unsigned int* tags = nullptr;
  _Studio->GetSpecManager()->GetSpecsSupports(count, tags, 0);
  int loading = 0;
  for (unsigned int i = 0; i < count && !loading; ++i)
    for (std::uint32_t k = 0; k < _NbPartitions; ++k)
      if (tags[i] == _PartitionTags[k])
        loading = 1;
  delete[] tags;
  return loading;
}

void VyrQelExtIStSpec::ResetSizeMapApplicable()
{
  if (!_Studio)
    return;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
    if (VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
        partition && partition->GetDimension() == 1)
      if (VyrQelTessGeometry* geometry = partition->GetGeometry())
        geometry->ResetSizeMapApplicable();
}

VyrIQelStSpec* VyrQelExtIStSpec::Clone(VyrIQelStudio* studio)
{
  if (!_Studio)
    return nullptr;
  // A clone made on the class name would answer to every late type the class serves (quadrangles
  // and triangles alike): it is made for the late type of this spec's host object.
  std::string type = VyrQelStSpecTools::LateType(this);
  if (VyrIQelLocalSpecification_var(this))
    type += "Obj";
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  VyrIQelStSpec* created = nullptr;
  if (!manager || FAILED(manager->CreateSpec(type.c_str(), created)) || !created)
    return nullptr;
  const auto drop = [&created] {
    created->Release();
    return nullptr;
  };
  auto* clone = dynamic_cast<VyrQelExtIStSpec*>(created->GetImpl());
  if (!clone)
    return drop();

  VyrQelStListOfPartitions own(10);
  GetPartitions(own);
  VyrQelStListOfPartitions support(own);
  clone->SetPartitions(support);
  if (studio)
  {
    VyrQelStListOfPartitions mapped(10);
    for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    {
      VyrIQelStPartition* source = nullptr;
      for (VyrIQelStPartition* candidate : own)
        if (partition->GetExported() == candidate)
          source = candidate;
      if (!source)
        continue;
      partition->CopyAttributes(source);
      if (VyrQelPointOnSupport* reference = source->GetReferencePoint())
        if (VyrQelPointOnSupport* work = partition->GetWorkPoint())
        {
          work->Copy(reference);
          partition->SetReferencePoint(work);
        }
      mapped.Add(partition);
    }
    if (static_cast<std::uint32_t>(mapped.GetNumberOf()) != _NbPartitions)
      return drop();
    clone->SetPartitions(mapped);
  }
  clone->_ImpactMode = _ImpactMode;
  clone->_Perpetuity = GetPerpetuity();

  for (std::uint16_t i = 0; i < _NbAttributes; ++i)
  {
    VyrQelStSpecAttribute* copy = _Attributes[i] ? _Attributes[i]->Clone() : nullptr;
    if (!copy)
      continue;
    if (studio && _Attributes[i]->HasPartitions())
    {
      VyrQelStListOfPartitions partitions(10);
      _Attributes[i]->GetPartitions(_Studio, partitions);
      VyrQelStListOfPartitions targets(10);
      for (VyrIQelStPartition* partition : partitions)
      {
        VyrIQelStPartition* target = studio->FindStPartition(partition);
        if (!target)
        {
          copy->Release();
          return drop();
        }
        targets.Add(target);
      }
      copy->SetPartitions(targets);
    }
    if (FAILED(clone->AddAttribute(copy)))
    {
      copy->Release();
      return drop();
    }
  }
  if (studio)
    clone->SetStudio(studio);
  return created;
}

// The base of studio specifications: attributes, support partitions kept by tag, states,
// compatibility and violated seeds. Its plain fields and the neutral answers of the operations a spec
// kind gives live in VyrQelExtIStSpecFields.cpp, its name, reloading and copies in
// VyrQelExtIStSpecLoading.cpp.
#include "VyrQelExtIStSpec.h"

#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecAttribute.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTraceServices.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Logs the refusal of a change. SetImpactMode passes the result on, while the value setters call
// it for the log and return E_UNEXPECTED themselves.
HRESULT InvalidModification()
{
  return VYR_QEL_LOG_ERROR("\"Invalid Spec Modification\"", E_FAIL);
}

// The host's local specification shows whether the spec's mesh is made.
void ShowMeshedToHost(VyrIQelStSpec* spec, VyrQelStSpecState state)
{
  // A spec whose host has no such interface is passed over silently.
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
  // Same sequence as Remove: the tag, stamp, compatibility and seed arrays are freed and the
  // attribute references given back. The studio pointer is just cleared, as the spec holds no
  // reference to release.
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
  // The result goes to a separate pointer because a failed realloc leaves the old block allocated;
  // assigning it straight to _Attributes would lose the attributes already held.
  auto* grown = static_cast<VyrQelStSpecAttribute**>(
      std::realloc(_Attributes, sizeof(VyrQelStSpecAttribute*) * (_NbAttributes + 1u)));
  if (!grown)
    return E_FAIL;
  _Attributes = grown;
  // No reference is added here: the array takes over the caller's, and DeleteAttribute or
  // DeleteAttributes releases it later.
  _Attributes[_NbAttributes++] = attribute;
  return S_OK;
}

VyrQelStSpecAttribute* VyrQelExtIStSpec::FindAttribute(const VyrUnicodeString& name) const
{
  // Linear search in order of insertion, skipping null entries; the first attribute of that name
  // wins.
  for (std::uint16_t i = 0; i < _NbAttributes; ++i)
    if (_Attributes[i] && _Attributes[i]->GetName() == name)
      return _Attributes[i];
  return nullptr;
}

// An attribute already bearing the name is returned whatever its type; the type argument matters
// just for a new one.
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
    // The array did not take the attribute over, so the reference from new has to be dropped here.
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
      // Closes the gap and keeps the order: with 4 attributes, deleting index 1 moves 2 to 1 and 3
      // to 2, leaving a count of 3. The block itself is not shrunk; the next AddAttribute
      // reallocates it to the count plus one.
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
  // A null pointer with a zero count lets AddAttribute start again, since realloc of null
  // allocates, and makes a second call do nothing.
  _Attributes = nullptr;
  _NbAttributes = 0;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::GetNumberOfValues(const VyrUnicodeString& name, int& count)
{
  VyrQelStSpecAttribute* attribute = FindAttribute(name);
  // An unknown name leaves count as the caller set it, so callers should initialize it.
  if (!attribute)
    return E_UNEXPECTED;
  count = attribute->GetNumberOfValues();
  return S_OK;
}

HRESULT VyrQelExtIStSpec::SetLocalSpecification(const VyrUnicodeString& name, const VyrQelStListOfPartitions& partitions)
{
  // The partitions are kept as tags and found again through the studio by the matching getter.
  // This overload does not test the internal tag, unlike the three that follow.
  VyrQelStSpecAttribute* attribute = FindOrCreateAttribute(name, VyrQelAttributeTag);
  if (!attribute)
    return E_FAIL;
  return attribute->SetPartitions(partitions);
}

HRESULT VyrQelExtIStSpec::SetLocalSpecification(const VyrUnicodeString& name, int count, const VyrUnicodeString* values)
{
  // A nonzero internal tag locks the values: this overload and the integer and real ones log the
  // attempt and change nothing.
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
  // The type must be tested before the values are read as 32-bit tags below; the studio is needed
  // to turn those tags into partitions.
  if (!attribute || attribute->GetType() != VyrQelAttributeTag || !_Studio)
    return E_UNEXPECTED;
  partitions.Reset();
  const auto* tags = static_cast<const std::uint32_t*>(attribute->GetValues());
  // Tags the studio no longer knows are dropped without an error, so the list can be shorter than
  // GetNumberOfValues says.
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
  // Stops at the first index that cannot be read; the values before it have already been written
  // to the caller's array.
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
  // Stamps, compatibility and violated seeds describe the former partitions. Dropping the stamps
  // here also makes the code below allocate them anew for the new count.
  if (_NbPartitions)
  {
    ResetSupport();
    ResetComputation();
  }
  // This changes the caller's own list, which comes back without duplicates.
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
  // A null entry is stored as tag 0, keeping the tags aligned with the list.
  for (int i = 0; i < n; ++i)
    _PartitionTags[i] = partitions[i] ? partitions[i]->GetTag() : 0;
  // The tags are already stored at this point. A spec without a studio therefore keeps its support
  // despite the error, and UpdateTimeStamp can fill in the stamps once a studio is set.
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

// Records the present time stamp of each partition against its tag, allocating the array if
// SetPartitions left none. A tag that names no partition stops the pass, with the entries before
// it already refreshed.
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
  // A spec without support computes it on demand; the loop below then reads the tags that are in
  // place.
  if (_NbPartitions == 0)
    VYR_TRY(ComputePartitions());
  HRESULT result = S_OK;
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]);
    if (!partition)
    {
      // A lost partition does not stop the loop: the others are still added, and the caller gets
      // E_FAIL together with a partial list. The list is not reset first, so partitions are
      // appended to what it holds.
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
  // A partition of dimension 2 is exclusive; other dimensions keep the condition Initialize sets.
  if (partition->GetDimension() == 2)
    condition.Kind = VyrQelStConditionExclusive;
  return S_OK;
}

int VyrQelExtIStSpec::IsExclusivePartition(VyrIQelStPartition* partition)
{
  VyrQelStSpecCondition condition;
  // A null partition ends here with -1, which also counts as true in a plain test; compare with 1
  // where the difference matters.
  if (FAILED(ComputeMeshCondition(partition, condition)))
    return -1;
  return condition.Kind == VyrQelStConditionExclusive ? 1 : 0;
}

HRESULT VyrQelExtIStSpec::IsMeshUpToDate(int& upToDate)
{
  if (!_Studio)
    return E_UNEXPECTED;
  // The answer is in upToDate, not in the result: a partition not yet meshed gives S_OK with 0.
  // Without partitions the loop does not run and the answer is 1. The comparison relies on the
  // mesh states being ordered, with those before VyrQelStMeshMeshed unfinished.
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
  // A spec without partitions is not optimized, whereas IsMeshUpToDate calls it up to date.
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
  // IsMeshUpToDate fails without a studio, so the loop below can use _Studio without testing it.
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
    // Computed on first demand and then kept until ResetSupport, ResetComputation or SetState
    // changes it.
    ComputeState(_State);
    // A spec may find its mesh already made here, when its partitions came back meshed from the
    // stored studio and are not meshed again: the host is told so, as for a state set after meshing.
    ShowMeshedToHost(this, _State);
  }
  return _State;
}

HRESULT VyrQelExtIStSpec::SetState(VyrQelStSpecState state)
{
  // An unchanged state returns early, so the host is not told again.
  if (state == _State)
    return S_OK;
  _State = state;
  ShowMeshedToHost(this, state);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ComputeState(VyrQelStSpecState& state)
{
  // Set first so that the early returns below leave it invalid. They still return S_OK: an invalid
  // spec is an answer, not a failure.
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
  // Starts from meshed and keeps the lowest state found, so one partition lagging behind decides
  // for the spec. Idle partitions do not count; if all are idle, or there are none, the result
  // stays meshed.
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
  // One value per partition. The copy is filled before the old array is freed, so the pointer
  // GetCompatibility returned may be passed back in. Null values mark each partition as not
  // examined.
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
  // The spec keeps ownership. The pointer is null until SetCompatibility succeeds and goes stale
  // when SetCompatibility, SetImpactMode or ResetComputation frees the array.
  return _Compatibility;
}

HRESULT VyrQelExtIStSpec::SetImpactMode(int mode)
{
  if (_InternalTag)
    return InvalidModification();
  // Compatibility found under the former mode is not kept for the new one.
  std::free(_Compatibility);
  _Compatibility = nullptr;
  _ImpactMode = static_cast<std::uint8_t>(mode);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::InvalidComputation()
{
  // Goes first so that the host learns the mesh is no longer made. ResetComputation then puts the
  // state back to undetermined without telling the host, and the next GetState computes it afresh.
  SetState(VyrQelStSpecInvalid);
  return ResetComputation();
}

HRESULT VyrQelExtIStSpec::Remove()
{
  // Empties the spec but leaves the object usable; settings such as the rank, the active flag and
  // the mesh method keep their values.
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
  // Drops what was found about the support but keeps the partition tags and stamps.
  ResetViolatedSeed();
  std::free(_Compatibility);
  _Compatibility = nullptr;
  _State = VyrQelStSpecUndetermined;
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ResetSupport()
{
  // Compatibility is left alone here although its length follows the partition count, which is why
  // SetPartitions, Remove and the destructor call ResetComputation right after.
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
  // Also brings _NbViolatedSeeds to 0, which the loop below needs as its write index; it ends
  // equal to the number of partitions listed.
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
  // Seeds whose partition is gone are skipped and the result stays S_OK, unlike in GetPartitions.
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

// The base of studio specifications: its name, its reloading from the host's local specification,
// the partitions read back, and the copy of a spec into another studio.
#include "VyrQelExtIStSpec.h"

#include "VyrIQelGeometryLink.h"
#include "VyrIAlias.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecAttribute.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <cstring>
#include <string>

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
  // A spec that stands on no local specification reports why the query failed.
  void* found = nullptr;
  HRESULT result = QueryInterface(IID_VyrIQelLocalSpecification, &found);
  if (SUCCEEDED(result) && !found)
    result = E_FAIL;
  if (SUCCEEDED(result))
  {
    VyrIQelLocalSpecification_var local;
    local.Attach(static_cast<VyrIQelLocalSpecification*>(found));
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
    VyrIQelStPartition** linked = nullptr;
    const HRESULT listed = link->GetPartitions(local, count, linked);
    if (FAILED(listed))
    {
      delete[] linked;
      return listed;
    }
    int appended = 0;
    for (int k = 0; k < count && linked && linked[k]; ++k)
      if (SUCCEEDED(partitions.Add(linked[k])))
        ++appended;
    delete[] linked;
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
      // A tag whose partition is gone names nothing to map: the copy would lose that partition.
      if (partitions.GetNumberOf() != copy->GetNumberOfValues())
      {
        copy->Release();
        return drop();
      }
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

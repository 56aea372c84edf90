// The base of studio specifications: its plain fields, the neutral answers of the operations a spec
// kind gives, and its dump.
#include "VyrQelExtIStSpec.h"

#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStSpecAttribute.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <cstring>

// Plain fields and neutral answers --------------------------------------------------------------

VyrIQelStudio* VyrQelExtIStSpec::GetStudio() const
{
  return _Studio;
}
void VyrQelExtIStSpec::SetStudio(VyrIQelStudio* studio)
{
  // A plain pointer, stored without taking a reference, so the studio must outlive its use here.
  // Partition tags are left as they are and are looked up in the new studio from now on.
  _Studio = studio;
}
int VyrQelExtIStSpec::GetImpactMode() const
{
  return _ImpactMode;
}
HRESULT VyrQelExtIStSpec::ComputeAbscissa(VyrIQelStPartition*, int&, double*&)
{
  // E_NOTIMPL is a failure code, while the S_FALSE returned by many operations below passes a
  // SUCCEEDED test. A caller that tests with FAILED thus stops here but carries on after those.
  return E_NOTIMPL;
}
HRESULT VyrQelExtIStSpec::UpdateSizeMap(VyrIQelSizeMap*, VyrIQelStPartition*)
{
  return S_FALSE;
}
int VyrQelExtIStSpec::GetSupportDimension()
{
  // Faces by default, which lets the mesh checks run; they pass without looking at a spec of
  // another dimension.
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
    // The getter is const but stores its answer, so the host is examined once and later calls
    // return the kept value.
    auto* self = const_cast<VyrQelExtIStSpec*>(this);
    VyrBaseUnknown* host = GetExtendedObject();
    const VyrIQelLocalSpecification_var local(host);
    // The test of local comes first and guards the use of host, which may be null. A memory
    // specification gives 0 even though it has the local specification interface.
    self->_Perpetuity = local && !host->IsAKindOf("VyrQelLocalSpecification_Memory") ? 1 : 0;
  }
  return _Perpetuity;
}
void VyrQelExtIStSpec::SetPerpetuity(int perpetuity)
{
  // A value of 0 or more overrides the decision made from the host; a negative one makes the next
  // GetPerpetuity decide again.
  _Perpetuity = perpetuity;
}
unsigned int VyrQelExtIStSpec::GetInternalTag() const
{
  return _InternalTag;
}
void VyrQelExtIStSpec::SetInternalTag(unsigned int tag)
{
  // A nonzero tag locks the text, integer and real values and the impact mode against change;
  // setting 0 opens them again.
  _InternalTag = tag;
}
unsigned int VyrQelExtIStSpec::GetExternalTag() const
{
  return _ExternalTag;
}
const unsigned int* VyrQelExtIStSpec::GetPExternalTag() const
{
  // Points into the spec itself: it shows later changes by SetExternalTag and is valid as long as
  // the spec exists.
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
  // A spec kind that does not supply its own loading reports failure here, not an empty success.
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
  // Answers 1 by default, unlike the neighbouring queries, which answer 0.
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
  // Changes the flag alone; the state, the partitions and the host are not touched.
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
  // The method is returned as stored, with S_OK even if SetMeshMethod was not called.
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
  // The caller's trace is preferred and the shared one is the fallback; with neither, the dump
  // logs an error and writes nothing.
  VyrTrace* out = trace ? trace : VyrQelTraceServices::_Print;
  if (!out)
  {
    VYR_QEL_LOG_ERROR("\"Missing Trace File\"", E_FAIL);
    return;
  }
  // The dump changes nothing in the spec, but IsActiveSpec is handed a non-const pointer.
  auto* self = const_cast<VyrQelExtIStSpec*>(this);
  out->TraPrint("%s InternalTag: %d  ExternalTag: %d State: %d NbPartitions: %d\n", self->GetImpl()->IsA(),
                static_cast<int>(_InternalTag), static_cast<int>(_ExternalTag), static_cast<int>(_State),
                static_cast<int>(_NbPartitions));
  // Tags cannot be resolved without a studio, so the dump ends after the header line, even a full
  // one.
  if (!_Studio)
    return;
  // Tags that no longer resolve print no line, so the numbers can jump: of three tags with the
  // second one lost, 0 and 2 appear.
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
    if (VyrIQelStPartition* partition = _Studio->GetPartition(_PartitionTags[i]))
    {
      // The partition's active spec may be another one than this; a SpecTag of 0 also stands for
      // no active spec.
      VyrIQelStSpec* active = partition->GetActiveSpec();
      out->TraPrint("%d: %s Tag:%d  SpecTag:%d Activity:%d\n", static_cast<int>(i), partition->IsA(),
                    static_cast<int>(partition->GetTag()), static_cast<int>(active ? active->GetInternalTag() : 0u),
                    partition->IsActiveSpec(self));
    }
  if (full)
    for (std::uint16_t i = 0; i < _NbAttributes; ++i)
      if (_Attributes[i])
        _Attributes[i]->Dump(out, "");
}

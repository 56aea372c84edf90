// The best-mesh spec: its registration and variant, and the delegation to a front spec.
#include "VyrEQelStBestMeshSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStBestMeshServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

#include <string>

// One class serves two object types; ChooseVariant tells them apart by the name of the type.
VYR_DEFINE_EXTENSION(VyrEQelStBestMeshSpec, VyrQelExtIStSpec, "VyrQelStBestMeshSpecObj", "VyrQelStBestMeshSpecTriaObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStBestMeshSpec);

namespace
{
using Steps = VyrQelStBestMeshServices;
}  // namespace

VyrEQelStBestMeshSpec::VyrEQelStBestMeshSpec() { VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStBestMeshSpec"); }

VyrEQelStBestMeshSpec::~VyrEQelStBestMeshSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStBestMeshSpec");
  // Goes through the whole table and not just the generators in use; empty slots are passed over.
  for (int i = 0; i < kTableSize; ++i)
    DropWorkStudio(i);
}

// Runs its choice once, on first need. The members keep their initial values for quadrangles and
// are overwritten only for the triangle type, so whoever reads them must call this first.
void VyrEQelStBestMeshSpec::ChooseVariant()
{
  if (_variantChosen)
    return;
  const VyrBaseUnknown* host = GetExtendedObject();
  const std::string lateType = host ? host->IsA() : IsA();
  // "VyrQelStBestMeshSpecTriaObj" contains this text and "VyrQelStBestMeshSpecObj" does not.
  if (lateType.find("BestMeshSpecTria") != std::string::npos)
  {
    _quadrangles = 0;
    _kinds = {Steps::Frontal, Steps::Planyx, Steps::InstantMesh, Steps::NewFrontal, 6};
    // With a count of 2 only the first two kinds, Frontal and Planyx, are tried; the rest of the
    // list is not reached.
    _count = 2;
  }
  _variantChosen = true;
}

bool VyrEQelStBestMeshSpec::IsQuadrangleVariant()
{
  ChooseVariant();
  return _quadrangles != 0;
}

int VyrEQelStBestMeshSpec::GetNumberOfGenerators()
{
  ChooseVariant();
  return _count;
}

// Gives the studio up entirely, unlike the plain Remove calls in MeshFace, which keep it for
// reuse. The slot is bound by reference, so clearing it updates the table and the next Attempt
// builds a new studio.
void VyrEQelStBestMeshSpec::DropWorkStudio(int index)
{
  if (VyrIQelStudio*& work = _work[static_cast<std::size_t>(index)])
  {
    work->Remove();
    work->Release();
    work = nullptr;
  }
}

// On success the caller owns the delegate and must release it; on failure the delegate is null.
// Without a partition, the spec's own studio supplies the manager.
HRESULT VyrEQelStBestMeshSpec::MakeDelegate(VyrIQelStPartition* partition, VyrIQelStSpec*& delegate)
{
  delegate = nullptr;
  VyrIQelStudio* studio = partition ? partition->GetStudio() : GetStudio();
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the studio has no specs manager");
  const char* type = IsQuadrangleVariant() ? "VyrQelStudioFrontQuadSpecObj" : "VyrQelStudioFrontTriaSpecObj";
  if (FAILED(manager->CreateSpec(type, delegate)) || !delegate)
    return VYR_FAIL("the front specification to delegate to could not be made");
  double size = 0.0;
  const HRESULT read = GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  // The delegate must work with this spec's mesh size, so it is given up when that size cannot be
  // read.
  if (FAILED(read))
  {
    delegate->Release();
    delegate = nullptr;
    return read;
  }
  delegate->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  return S_OK;
}

HRESULT VyrEQelStBestMeshSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  // Without a studio there is no manager to make a delegate, and this is answered with S_FALSE
  // instead of an error.
  if (!partition->GetStudio())
    return S_FALSE;
  VyrIQelStSpec* delegate = nullptr;
  VYR_TRY(MakeDelegate(partition, delegate));
  const HRESULT result = delegate->ComputeMeshCondition(partition, condition);
  delegate->Release();
  return result;
}

// Accepts only partitions of dimension 2 and passes them to a delegate that lives for this one
// call.
HRESULT VyrEQelStBestMeshSpec::OptimizeHoles(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStSpec* delegate = nullptr;
  VYR_TRY(MakeDelegate(partition, delegate));
  const HRESULT result = delegate->OptimizeHoles(partition);
  delegate->Release();
  return result;
}

// Faces go through the candidates of MeshFace, everything else through a single delegate. S_FALSE
// means that the partition was meshed already, or that the delegate succeeded without a partition.
HRESULT VyrEQelStBestMeshSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition && partition->GetMeshState() == VyrQelStMeshMeshed)
    return S_FALSE;
  // Set before any generator or delegate runs, because it has to hold for the mesh they make.
  if (partition && !IsQuadrangleVariant())
    partition->SetSimplexOnly(1);
  if (partition && partition->GetDimension() == 2)
  {
    if (MeshFace(partition) == 0)
      return S_OK;
    Steps::Trace(partition->GetStudio(), "BestMeshSpec : No 2D Mesh OK / Domain%d\n", static_cast<int>(partition->GetTag()));
    return VYR_FAIL("no candidate meshed the face");
  }
  VyrIQelStSpec* delegate = nullptr;
  if (FAILED(MakeDelegate(partition, delegate)))
    return VYR_FAIL("no delegate specification could be made");
  const HRESULT result = delegate->UpdateMesh(partition);
  delegate->Release();
  // Without a partition there is no studio or tag to trace, so this case leaves before the
  // messages below.
  if (!partition)
    return FAILED(result) ? E_FAIL : S_FALSE;
  if (FAILED(result))
  {
    Steps::Trace(partition->GetStudio(), "BestMeshSpec : delegate failed / Domain%d\n", static_cast<int>(partition->GetTag()));
    return VYR_FAIL("the delegate specification failed to mesh");
  }
  return S_OK;
}

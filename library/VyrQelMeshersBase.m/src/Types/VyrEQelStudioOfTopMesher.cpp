// The studio of the topology meshers: dimension and managers set on initialisation.
#include "VyrEQelStudioOfTopMesher.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMesher.h"
#include "VyrIQelParameterAccess.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrEQelStudioOfTopMesher, VyrQelStudioOfMesh, "VyrQelTopologyMesher",
                     "VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceMesherObj");
VYR_REGISTER_BOA(VyrIQelStudio, VyrEQelStudioOfTopMesher);

namespace
{
struct MesherDimension
{
  const char* kind;
  int dimension;
};
constexpr MesherDimension kMesherDimensions[] = {
    {"VyrQelSweep3DMesher", 3},
    {"VyrQelPartitionHexMesher", 3},
    {"VyrQelBeamMesher", 1},
    {"VyrQelBeamRulesMesher", 1},
};
constexpr int kSurfaceDimension = 2;

// The mesher object that a studio extends: it sits beside the studio on the same host object and is
// found through its mesher interface; the host object itself when it has none.
VyrBaseUnknown* ImplementationOf(const VyrBaseUnknown* studio)
{
  VyrBaseUnknown* host = studio->GetExtendedObject();
  if (!host)
    return nullptr;
  VyrIQelMesher* mesher = nullptr;
  if (FAILED(host->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))) || !mesher)
    return host;
  VyrBaseUnknown* implementation = mesher->GetImpl(0);
  mesher->Release();
  return implementation;
}
}  // namespace

VyrEQelStudioOfTopMesher::VyrEQelStudioOfTopMesher() = default;

VyrEQelStudioOfTopMesher::~VyrEQelStudioOfTopMesher()
{
  if (IsInitialized())
    VyrQelStudioOfMesh::Remove();
}

int VyrEQelStudioOfTopMesher::ComputeDimension() const
{
  const VyrBaseUnknown* mesher = ImplementationOf(this);
  const VyrBaseUnknown* host = GetExtendedObject();
  for (const MesherDimension& entry : kMesherDimensions)
    if ((mesher && mesher->IsAKindOf(entry.kind)) || (host && host->IsAKindOf(entry.kind)))
      return entry.dimension;
  return kSurfaceDimension;
}

HRESULT VyrEQelStudioOfTopMesher::Initialize(VyrBaseUnknown* object, VyrQelPath* path)
{
  if (IsInitialized())
    return S_FALSE;
  VyrIQelParameterAccess* access = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))) || !access)
    return E_FAIL;
  access->Release();

  // Its own failure is not this studio's: the managers are set up all the same.
  VyrQelStudioOfMesh::Initialize(object, path);

  const int dimension = ComputeDimension();
  SetDimension(dimension);
  if (VyrQelTraceServices::_Print)
  {
    const VyrBaseUnknown* mesher = ImplementationOf(this);
    VyrQelTraceServices::_Print->TraPrint("VyrEQelStudioOfTopMesher::Initialize %s Dimension:%d \n",
                                          mesher ? mesher->IsA() : IsA(), dimension);
  }

  auto* specs = new VyrQelStSpecsManager();
  specs->Initialize(this);
  if (dimension < 3)
  {
    auto* capture = new VyrQelStCaptureSpecManager(specs);
    specs->SetCaptureManager(capture);
    capture->Release();
    auto* mesher1D = new VyrQelSt1DMesherManager();
    mesher1D->Initialize(this);
    specs->Set1DMesherManager(mesher1D);
    mesher1D->Release();
  }
  specs->Release();
  return S_OK;
}

HRESULT VyrEQelStudioOfTopMesher::Remove()
{
  if (IsInitialized())
    return VyrQelStudioOfMesh::Remove();
  // Initialize hands the studio its managers even when the studio of the mesh part could not be
  // set up; they hold the studio in turn, so only this removal can free either of them.
  if (GetSpecManager())
    VyrQelStudioOfMesh::Remove();
  return S_FALSE;
}

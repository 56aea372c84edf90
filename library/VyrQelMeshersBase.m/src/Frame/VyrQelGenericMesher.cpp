// The request sequence of the mesher frame: Mesh, Init, Initialize, BuildSupport, CloseEdition,
// OnClose, Remove and the small queries.
#include "VyrQelGenericMesher.h"

#include "VyrFillDictionary.h"
#include "VyrIQelAssociativityPrivate_var.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStreamManager.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrInstantiate.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelPath.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStreamServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelSupportServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSwitch.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrUnicodeString.h"

VYR_DEFINE_CLASS(VyrQelGenericMesher, VyrEQelMesherAdaptor);

namespace
{
constexpr const char* kClassName = "VyrQelGenericMesher";

// Releases and clears a held interface.
template <class Interface>
void ReleaseField(Interface*& field)
{
  if (field)
    field->Release();
  field = nullptr;
}

// Empties the part's mesh and tells the part that it changed.
void ClearMesh(VyrIQelMeshPart* part)
{
  part->Clear(1);
  part->Update();
}
}  // namespace

VyrQelGenericMesher::VyrQelGenericMesher()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  ReadRemeshFlagFromSettings();
}

VyrQelGenericMesher::~VyrQelGenericMesher()
{
  ReleaseField(_meshPart);
  _initialized = 0;
  ResetComponent();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

namespace
{
// A remesh flag of the settings: a key the user never set keeps its preset; a value that is there
// but is no number is a failed read, which leaves the flag as it was.
void ReadRemeshFlag(const VyrSysPreferenceRepository& settings, const char* key, int preset, unsigned char& flag)
{
  VyrUnicodeString text;
  int value = preset;
  if (SUCCEEDED(settings.ReadPreference(key, text)) && FAILED(settings.ReadPreference(key, value)))
    return;
  flag = value == 1 ? 1 : 0;
}
}  // namespace

void VyrQelGenericMesher::ReadRemeshFlagFromSettings()
{
  const VyrSysPreferenceRepository* settings = VyrSysPreferenceRepository::Open("VyrQelSurfaceMesherParams");
  if (!settings)
    return;
  // The host of this platform is of the current application level, for which automatic remeshing
  // is on unless the user turned it off.
  ReadRemeshFlag(*settings, "AutoRemeshOption", 1, _autoRemesh);
  ReadRemeshFlag(*settings, "ForceRemeshOption", 0, _forceRemesh);
}

HRESULT VyrQelGenericMesher::Mesh(VyrIQelMeshPart* part)
{
  if (!part)
    return E_FAIL;

  HRESULT result = Init(part);
  if (SUCCEEDED(result))
    result = BuildSupport(1, 1);
  if (SUCCEEDED(result))
  {
    // Close even after a failed global mesh, so that what was meshed is kept.
    const HRESULT meshed = GlobalMesh();
    const HRESULT closed = CloseEdition();
    result = SUCCEEDED(meshed) && FAILED(closed) ? closed : meshed;
  }
  Remove();
  return result;
}

HRESULT VyrQelGenericMesher::Init(VyrIQelMeshPart* part)
{
  ReleaseField(_meshPart);
  _meshPart = part;
  if (_meshPart)
    _meshPart->AddRef();
  return S_OK;
}

void VyrQelGenericMesher::ResetComponent()
{
  if (_studio)
  {
    _studio->UnFreeze();
    _studio->Remove();
    ReleaseField(_studio);
  }
  if (_topology)
  {
    _topology->Remove();
    ReleaseField(_topology);
  }
  if (_tessSupport)
  {
    _tessSupport->RemoveSupport();
    ReleaseField(_tessSupport);
  }
}

HRESULT VyrQelGenericMesher::Remove()
{
  ReleaseField(_meshPart);
  _initialized = 0;
  ResetComponent();
  return S_OK;
}

HRESULT VyrQelGenericMesher::Initialize()
{
  if (!_meshPart)
    return VYR_FAIL("no mesh part");
  ResetComponent();

  VYR_TRY(InternalCheck(_meshPart, 1));
  VYR_TRY(CheckParameters(_meshPart));

  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return VYR_FAIL("the mesher has no topology");
  VyrIQelTessSupport* support = nullptr;
  if (FAILED(topology->QueryInterface(IID_VyrIQelTessSupport, reinterpret_cast<void**>(&support))) ||
      !support)
    return VYR_FAIL("the topology is not a tessellated support");
  _tessSupport = support;

  VyrQelSupportDefinition* definition = GetSupportDefinition();
  if (!definition)
    return VYR_FAIL("the mesher has no support definition");
  const HRESULT created = _tessSupport->CreateSupport(definition);
  definition->Release();
  VYR_TRY(created);

  VYR_TRY(topology->Initialize(_meshPart, _tessSupport->GetSupport()));

  VyrIQelStudio* studio = nullptr;
  const HRESULT queried = QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio));
  _studio = studio;
  if (FAILED(queried) || !_studio)
    return queried;

  VYR_TRY(InitializeStudio());

  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  _studio->GetMeshSizes(size, minimum, maximum);
  const HRESULT sized = topology->SetMeshSizes(size, minimum, maximum);
  VYR_TRY(sized);
  _initialized = 1;
  return sized;
}

HRESULT VyrQelGenericMesher::InitializeStudio()
{
  if (!_studio)
    return E_INVALIDARG;
  VyrIQelParameterAccess* access = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))) || !access)
    return VYR_FAIL("the mesher has no parameter access");
  access->Release();

  HRESULT result = _studio->Initialize(_meshPart, nullptr);
  _studio->SetDimension(GetDimension());
  _studio->SetGeomSupport(_tessSupport ? _tessSupport->GetSupport() : nullptr);

  if (_topology)
  {
    VyrIQelStPartitionManager* partitions = nullptr;
    if (SUCCEEDED(_topology->QueryInterface(IID_VyrIQelStPartitionManager,
                                            reinterpret_cast<void**>(&partitions))) &&
        partitions)
    {
      result = _studio->SetPartitionManager(partitions);
      partitions->Release();
    }
    VyrIQelBoundaryMesh* boundary = nullptr;
    if (SUCCEEDED(_topology->QueryInterface(IID_VyrIQelBoundaryMesh, reinterpret_cast<void**>(&boundary))) &&
        boundary)
    {
      if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
        result = specs->SetBoundaryMesh(boundary);
      boundary->Release();
    }
    VyrIQelOptimizeConstraints* constraints = nullptr;
    if (SUCCEEDED(_topology->QueryInterface(IID_VyrIQelOptimizeConstraints,
                                            reinterpret_cast<void**>(&constraints))) &&
        constraints)
    {
      _studio->SetOptimizeConstraints(constraints);
      constraints->Release();
    }
    VyrIQelFeatureRecognitionServices* features = nullptr;
    if (SUCCEEDED(_topology->QueryInterface(IID_VyrIQelFeatureRecognitionServices,
                                            reinterpret_cast<void**>(&features))) &&
        features)
    {
      _studio->SetFeatureRecognitionServices(features);
      features->Release();
    }
  }
  VYR_TRY(result);
  VYR_TRY(UpdateDefaultMesh());
  if (!_meshPart)
    return E_UNEXPECTED;

  if (VyrBaseUnknown* uv = _meshPart->GetComponentObject("Mesh", "VertexUV"))
  {
    VyrIQelParametricData* data = nullptr;
    if (SUCCEEDED(uv->QueryInterface(IID_VyrIQelParametricData, reinterpret_cast<void**>(&data))) && data)
    {
      _studio->SetParametricData(data);
      data->Release();
    }
    uv->Release();
  }
  else
  {
    static const VyrSwitch dumpFile("VyrQelVertexUVDumpFile");
    if (dumpFile.IsOn())
    {
      VyrIQelParametricData* data = nullptr;
      if (SUCCEEDED(VyrInstantiate("VyrQelParametricDataImpl", data)) && data)
      {
        _studio->SetParametricData(data);
        data->Release();
      }
    }
  }
  return result;
}

HRESULT VyrQelGenericMesher::BuildSupport(unsigned char replay, unsigned char withStudio)
{
  static const VyrSwitch noResilience("VyrQelNOMeshResilience");
  if (noResilience.IsOn())
    return BuildSupportInternalOld(replay);
  return BuildSupportInternal(replay, withStudio);
}

HRESULT VyrQelGenericMesher::BuildSupportInternal(unsigned char replay, unsigned char withStudio)
{
  if (!_meshPart)
    return VYR_FAIL("no mesh part");
  VyrQelErrorServices::RemoveErrors(_meshPart, 0, 1);

  HRESULT result = Initialize();
  VYR_TRY(result);
  if (!_topology || !_studio)
    return VYR_FAIL("the mesher has no topology or studio once initialised");

  const unsigned storedVersion = GetTopologyVersion();
  UpdateSoftwareConfiguration();

  VyrQelStreamStatus topologyStatus = VyrQelStreamNone;
  if (replay == 1)
  {
    result = UnstreamTopology(topologyStatus);
    if (FAILED(result))
      return VYR_FAIL("the topology could not be read back from its stream");
  }

  if (topologyStatus != VyrQelStreamUsable)
  {
    if (withStudio == 0)
    {
      _meshPart->Clear(1);
      VyrIQelMeshPartPrivate_var privatePart(_meshPart);
      if (privatePart)
        privatePart->Reset(1);
    }
    if (topologyStatus == VyrQelStreamReading)
    {
      // A replay that stopped half-way: start again from clean structures, on the same software.
      VyrQelTopManager* manager = _topology->GetTopologyManager();
      VyrSoftwareConfiguration* configuration = manager ? manager->GetSoftwareConfig() : nullptr;
      if (configuration)
        configuration->AddRef();
      const HRESULT initialized = Initialize();
      VyrQelTopManager* fresh =
          SUCCEEDED(initialized) && _topology ? _topology->GetTopologyManager() : nullptr;
      // The fresh manager takes this reference over, unless it holds that configuration already.
      if (configuration && (!fresh || fresh->GetSoftwareConfig() == configuration ||
                            FAILED(fresh->SetSoftwareConfig(configuration))))
        configuration->Release();
      VYR_TRY(initialized);
    }
    if (VyrQelTopManager* manager = _topology->GetTopologyManager())
      if (manager->GetTopologyVersion() > storedVersion)
        manager->SetTopologyVersion(storedVersion);
    result = SetTesselationParameters(0);
    VYR_TRY(result);
    result = _topology->Build();
    VYR_TRY(result);
    result = ReplayTopoSpecs(1);
    VYR_TRY(result);
    ReplayMeshSpecs(0);
  }

  if (replay == 0 || topologyStatus != VyrQelStreamUsable)
  {
    if (!_meshPart->IsATypeOf("1D"))
    {
      _topology->Simplify();
      VYR_TRY(ReplayTopoSpecs(0));
      result = _topology->ManageEmptyCompositeLaminate();
      VYR_TRY(result);
    }
    if (topologyStatus != VyrQelStreamUsable)
      RemoveMeshSpecs();
  }

  if (withStudio == 1)
  {
    VyrQelStreamStatus resultStatus = VyrQelStreamNone;
    UnstreamTopologyResult(resultStatus);
    if (topologyStatus != VyrQelStreamUsable && resultStatus == VyrQelStreamUsable)
      RemoveMeshGuides();
    if (VyrQelTopManager* manager = _topology->GetTopologyManager())
      manager->UpdateStreamResultMap();
    if (topologyStatus == VyrQelStreamUsable || resultStatus == VyrQelStreamUsable)
    {
      VyrQelStreamStatus studioStatus = VyrQelStreamNone;
      result = UnstreamStudio(studioStatus);
      if (FAILED(result))
        return VYR_FAIL("the studio could not be read back from its stream");
      if (studioStatus < VyrQelStreamDomainsChanged)
      {
        ClearMesh(_meshPart);
        _studio->UnFreeze();
        _studio->Remove();
        InitializeStudio();
      }
    }
    else
    {
      ClearMesh(_meshPart);
    }
  }
  else
  {
    ClearMesh(_meshPart);
  }

  ReplayMeshSpecs(1);
  return result;
}

HRESULT VyrQelGenericMesher::BuildSupportInternalOld(unsigned char replay)
{
  if (!_meshPart)
    return VYR_FAIL("the mesher has no part to mesh");
  VyrQelErrorServices::RemoveErrors(_meshPart, 0, 1);
  VYR_TRY(Initialize());
  if (!_topology || !_studio)
    return VYR_FAIL("the mesher has no topology or no studio");

  VyrQelStreamStatus topologyStatus = VyrQelStreamNone;
  if (replay == 1 && FAILED(UnstreamTopology(topologyStatus)))
    return VYR_FAIL("the recorded topology cannot be read back");

  if (topologyStatus != VyrQelStreamUsable)
  {
    _meshPart->Clear(1);
    VyrIQelMeshPartPrivate_var privatePart(_meshPart);
    if (privatePart)
      privatePart->Reset(1);
    if (topologyStatus == VyrQelStreamReading)
      VYR_TRY(Initialize());
    if (FAILED(SetTesselationParameters(0)))
      return VYR_FAIL("the tessellation parameters cannot be set");
    VYR_TRY(_topology->Build());
    VYR_TRY(ReplayTopoSpecs(1));
  }
  else
  {
    VyrQelStreamStatus studioStatus = VyrQelStreamNone;
    if (FAILED(UnstreamStudio(studioStatus)))
      return VYR_FAIL("the recorded studio cannot be read back");
    if (studioStatus < VyrQelStreamDomainsChanged)
    {
      ClearMesh(_meshPart);
      _studio->UnFreeze();
      _studio->Remove();
      InitializeStudio();
    }
  }

  ReplayMeshSpecs(1);

  if ((replay == 0 || topologyStatus != VyrQelStreamUsable) && !_meshPart->IsATypeOf("1D"))
  {
    _topology->Simplify();
    VYR_TRY(ReplayTopoSpecs(0));
    VYR_TRY(_topology->ManageEmptyCompositeLaminate());
    if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
      specs->RegisterStandbySpec(nullptr, 1);
    UpdateMeshCapture(0);
  }

  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specifications manager");
  return specs->RegisterStandbySpec(nullptr, 0);
}

HRESULT VyrQelGenericMesher::CloseEdition()
{
  if (!_meshPart)
    return VYR_FAIL("no mesh part");
  VyrBaseUnknown* associativity = _meshPart->GetAssociativity();
  VyrIQelAssociativityPrivate_var privateAssociativity(associativity);
  if (!associativity || !privateAssociativity)
    return VYR_FAIL("the mesh part has no associativity to update");
  privateAssociativity->Update(_meshPart);

  if (_studio && FAILED(_studio->ExportAssociativity()))
    return VYR_FAIL("the studio could not export its associativity");

  if (VyrQelMeshPartServicesPrivate::GetNumberOfGeometryParents(_meshPart) == 0)
  {
    VyrQelListOfPath* captured = nullptr;
    const HRESULT fetched = VyrQelTopologyServices::GetAutomaticCapturedGeometry(GetTopology(), captured);
    HRESULT set = S_OK;
    if (SUCCEEDED(fetched) && captured && !captured->IsEmpty())
      set = VyrQelMeshPartServicesPrivate::SetParentGeometry(_meshPart, *captured);
    delete captured;
    VYR_TRY(fetched);
    VYR_TRY(set);
  }

  if (_studio && _studio->GetMeshState() >= 4 && _meshPart->GetNumberOfParents() == 0)
    if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
      specs->WriteCapturedMeshParts();

  return OnSave();
}

HRESULT VyrQelGenericMesher::OnClose(unsigned char flag)
{
  if (!_meshPart)
    return S_OK;
  VyrIQelMeshPartPrivate_var privatePart(_meshPart);
  if (_studio && _topology)
  {
    const int state = _studio->GetMeshState();
    if (privatePart)
      return privatePart->Close(state >= 4 ? 1 : 0, flag, 1, 0);
    return CloseEdition();
  }
  if (privatePart)
    return privatePart->Close(0, flag, 0, 0);
  return S_OK;
}

HRESULT VyrQelGenericMesher::Invalidate(VyrIQelMeshPart* part)
{
  if (!part)
    return VYR_FAIL("no mesh part");
  VyrBaseUnknown* component = part->GetComponent("Topology");
  if (!component)
    return VYR_FAIL("the mesh part has no topology component");
  VyrIQelStreamManager* streams = VyrQelStreamServices::GetStreamManager(part, component);
  if (streams)
  {
    const HRESULT dropped = streams->DropStream();
    streams->Release();
    VYR_TRY(dropped);
  }
  return VyrEQelMesherAdaptor::Invalidate(part);
}

HRESULT VyrQelGenericMesher::InternalCheck(VyrIQelMeshPart* part, unsigned char)
{
  if (!part)
    return E_INVALIDARG;
  VyrQelPath* path = part->GetSupport(1);
  // The support is checked as a mesher loads it, whatever the caller asked.
  const HRESULT checked = VyrQelSupportServices::Check(path, part, 1);
  if (path)
    path->Release();
  return checked;
}

HRESULT VyrQelGenericMesher::Check(VyrIQelMeshPart* part) { return InternalCheck(part, 0); }

HRESULT VyrQelGenericMesher::LoadSupport()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  VYR_TRY(Initialize());
  if (!_topology)
    return E_UNEXPECTED;
  if (FAILED(SetTesselationParameters(0)))
    return VYR_FAIL("the tessellation parameters could not be set");
  return _topology->Load();
}

int VyrQelGenericMesher::GetDimension()
{
  if (IsATypeOf(_meshPart, "3D"))
    return 3;
  if (IsATypeOf(_meshPart, "2D"))
    return 2;
  if (IsATypeOf(_meshPart, "1D"))
    return 1;
  return 0;
}

VyrIQelTopology* VyrQelGenericMesher::GetTopology()
{
  if (_topology)
    return _topology;
  if (!_meshPart)
    return nullptr;
  VyrBaseUnknown* component = _meshPart->GetComponent("Topology");
  if (!component)
    return nullptr;
  VyrIQelTopology* topology = nullptr;
  if (SUCCEEDED(component->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))))
    _topology = topology;
  return _topology;
}

HRESULT VyrQelGenericMesher::GetFeature(const VyrString& name, VyrBaseUnknown*& out)
{
  out = nullptr;
  if (!_meshPart)
    return E_FAIL;
  out = _meshPart->GetComponent(name.c_str());
  return out ? S_OK : E_FAIL;
}

VyrQelTessSupport* VyrQelGenericMesher::GetTessSupport() const
{
  return _tessSupport ? _tessSupport->GetSupport() : nullptr;
}

int VyrQelGenericMesher::IsATypeOf(VyrIQelMeshPart*, const VyrUnicodeString& type)
{
  return type == "2D" ? 1 : 0;
}

// What the host base and adaptor answer.
HRESULT VyrQelGenericMesher::IsConnecting(VyrIQelMeshPart* part, VyrQelPath* path)
{
  return VyrEQelMesherAdaptor::IsConnecting(part, path);
}
HRESULT VyrQelGenericMesher::BeforeUpdating(VyrIQelMeshPart* part)
{
  return VyrEQelMesherAdaptor::BeforeUpdating(part);
}
HRESULT VyrQelGenericMesher::AfterUpdating(VyrIQelMeshPart* part)
{
  return VyrEQelMesherAdaptor::AfterUpdating(part);
}
HRESULT VyrQelGenericMesher::GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& parents)
{
  return VyrEQelMesherAdaptor::GetParentMeshParts(part, parents);
}
VyrBaseUnknown* VyrQelGenericMesher::GetImplementation() { return nullptr; }
HRESULT VyrQelGenericMesher::OnMeshPartRemove(VyrIQelMeshPart* part)
{
  return VyrEQelMesherAdaptor::OnMeshPartRemove(part);
}
HRESULT VyrQelGenericMesher::IsMeshingShapes(VyrIQelMeshPart* part, unsigned char& meshingShapes)
{
  return VyrEQelMesherAdaptor::IsMeshingShapes(part, meshingShapes);
}
HRESULT VyrQelGenericMesher::IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies)
{
  return VyrEQelMesherAdaptor::IsMeshingBodies(part, meshingBodies);
}
HRESULT VyrQelGenericMesher::GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies)
{
  return VyrEQelMesherAdaptor::GetMeshedBodies(part, bodies);
}

// What derived meshers fill in.
HRESULT VyrQelGenericMesher::CheckParameters(VyrIQelMeshPart*) { return S_OK; }
HRESULT VyrQelGenericMesher::LoadInitTopology() { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::LoadStreamedTopology() { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::UpdateDefaultMesh() { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::OnEdit() { return S_OK; }
HRESULT VyrQelGenericMesher::GlobalMesh() { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::LocalMesh(VyrQelListOfTopologicalObject&) { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::GlobalUnMesh() { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::LocalUnMesh(VyrQelListOfTopologicalObject&, int) { return E_NOTIMPL; }
VyrString VyrQelGenericMesher::GetWorkshopString() { return VyrString(); }
unsigned char VyrQelGenericMesher::GetAutoRemesh() { return _autoRemesh; }
HRESULT VyrQelGenericMesher::SetAutoRemesh(unsigned char autoRemesh)
{
  _autoRemesh = autoRemesh;
  return S_OK;
}
unsigned char VyrQelGenericMesher::GetForceRemesh() { return _forceRemesh; }
HRESULT VyrQelGenericMesher::SetForceRemesh(unsigned char forceRemesh)
{
  _forceRemesh = forceRemesh;
  return S_OK;
}
int VyrQelGenericMesher::GetContextDimension() { return 12; }
HRESULT VyrQelGenericMesher::UpdateParameters() { return S_OK; }
HRESULT VyrQelGenericMesher::UpdateMeshability(unsigned char) { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::RewireMeshSpecsStudio() { return E_NOTIMPL; }
HRESULT VyrQelGenericMesher::VerifySurfMeshConsistency(VyrQelStListOfPartitions&, int, unsigned char&,
                                                       VyrUnicodeString&)
{
  return S_OK;
}
HRESULT VyrQelGenericMesher::GetMeshReport(VyrUnicodeString&, int&, int&) { return E_NOTIMPL; }
int VyrQelGenericMesher::RemoveMeshGuides() { return 0; }

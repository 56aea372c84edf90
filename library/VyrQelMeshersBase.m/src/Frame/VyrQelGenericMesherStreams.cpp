// The mesher frame's support, tessellation and versions, and the streams of topology and studio with
// the replay of stored specifications.
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamComponent.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrListPtrVyrCell.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrMathConstants.h"
#include "VyrQelCaptureMeshTools.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelList.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSort.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStreamServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTimer.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTopologySpecManager.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// An int of -1 cast to unsigned gives this value, which is how SetTesselationParameters sees that
// the support has no tessellation yet; any other sag version counts as one already made.
constexpr unsigned kNoTessellation = 0xFFFFFFFFu;
constexpr unsigned kFirstFineSagVersion = 7;  // from this topology version on, the sag angle is pi/4

// The stream component of the part's component `name`, with a reference for the caller; null when
// the component is missing or is not a stream component. `found` tells whether the component exists.
VyrIQelStreamComponent* StreamComponent(VyrIQelMeshPart* part, const char* name, bool& found)
{
  VyrBaseUnknown* component = part->GetComponent(name);
  // Set before the interface is asked for, so a null return with `found` true means a component
  // that exists but cannot stream. StreamTopology and StreamStudio rely on that difference.
  found = component != nullptr;
  if (!component)
    return nullptr;
  VyrIQelStreamComponent* stream = nullptr;
  if (FAILED(component->QueryInterface(IID_VyrIQelStreamComponent, reinterpret_cast<void**>(&stream))))
    return nullptr;
  return stream;
}

// The "BeforeSimplification" attribute as a flag: 0 (after simplification) only for the value 1.
int BeforeSimplificationFlag(VyrIQelLocalSpecification* specification)
{
  // The start value of 0 stands for an attribute left unset and gives flag 1, before
  // simplification. Other values are shifted by one: 1 gives 0, 2 gives 1, while a negative value
  // such as -1 stays as it is and, being non-zero, also counts as before.
  int value = 0;
  specification->GetAttribute("BeforeSimplification", value);
  if (value == 0)
    return 1;
  return value > 0 ? value - 1 : value;
}

// Any non-zero `before` asks for the phase before simplification. The two phases are complements,
// so a specification matches exactly one of them.
bool MatchesPhase(VyrIQelLocalSpecification* specification, unsigned char before)
{
  const int flag = BeforeSimplificationFlag(specification);
  return before ? flag != 0 : flag == 0;
}

// The topology specifications of a component's local-specification access that apply in that phase,
// with their error marks cleared when `clearMarks` is set (a replay does, a mere question does not).
// False when the component has no access.
bool CollectTopologySpecs(VyrIQelMeshPart* part, const char* componentName, unsigned char before,
                          std::vector<VyrIQelTopologySpecification*>& found, bool clearMarks)
{
  VyrBaseUnknown* component = part->GetComponent(componentName);
  VyrIQelLocalSpecificationAccess* access = nullptr;
  if (!component ||
      FAILED(component->QueryInterface(IID_VyrIQelLocalSpecificationAccess,
                                       reinterpret_cast<void**>(&access))) ||
      !access)
    return false;
  VyrListValVyrBaseUnknown_var specifications;
  access->GetSpecifications("", specifications);
  access->Release();
  for (const VyrBaseUnknown_var& object : specifications)
  {
    VyrIQelLocalSpecification_var local(object);
    VyrIQelTopologySpecification_var topological(object);
    VyrIQelLocalSpecificationPrivate_var privateSpec(object);
    // An object takes part only if it offers all three interfaces and its flag fits the phase. The
    // others are passed over without an error, so a true result with nothing added means that no
    // specification applies.
    if (!local || !topological || !privateSpec || !MatchesPhase(local, before))
      continue;
    if (clearMarks)
      privateSpec->SetFailureFlag(0);
    found.push_back(topological);
  }
  return true;
}
}  // namespace

VyrQelPath* VyrQelGenericMesher::GetSupport() { return _meshPart ? _meshPart->GetSupport(1) : nullptr; }

// Builds a new definition from the part's support, its scope and the cleaned geometry, and hands
// it to the caller; null when there is no mesh part or no support. The references to the path and
// the scope are dropped only after the definition has been constructed from them.
VyrQelSupportDefinition* VyrQelGenericMesher::GetSupportDefinition()
{
  if (!_meshPart)
    return nullptr;
  VyrQelPath* path = GetSupport();
  if (!path)
    return nullptr;
  VyrQelPathServices::SetContext(path, 1, GetContextDimension());

  // The geometry that the host cleaned away, or kept alone, as links of the part.
  std::vector<VyrQelPath*> cleaned;
  if (const VyrIQelMeshPartPrivate_var privatePart(_meshPart); privatePart)
  {
    VyrBaseUnknown* target = nullptr;
    // Link positions start at 1 and the first failing GetLink ends the list; a target that is not
    // a path is dropped without stopping the loop.
    for (int i = 1; SUCCEEDED(privatePart->GetLink("Topology", "CleanedGeometry", i, target)); ++i)
      if (auto* link = dynamic_cast<VyrQelPath*>(target))
        cleaned.push_back(link);
  }

  VyrQelSupportDefinition* definition = nullptr;
  VyrQelPath* scope = VyrQelPathServices::GetScope(path, 0);
  if (!scope)
  {
    // The cleaned links are resolved to faces within a scope, so without one they are left out and
    // the definition gets mode 0 and no cell list.
    definition = new VyrQelSupportDefinition(path, 0, nullptr);
  }
  else
  {
    VyrListPtrVyrCell cells;
    for (VyrQelPath* link : cleaned)
    {
      VyrListPtrVyrCell faces;
      if (SUCCEEDED(VyrQelPathServices::GetCellsOfSupport(link, faces, scope, 2, 0, 0, 0)))
        for (VyrCell* face : faces)
          if (face)
            cells.Append(face);
    }
    int mode = 0;
    if (FAILED(_meshPart->GetParameter("Topology", "CleaningMode", mode)))
      mode = 0;
    definition = new VyrQelSupportDefinition(path, mode, &cells);
    scope->Release();
  }
  path->Release();
  return definition;
}

// Chooses the angle from the topology version and passes it with `mode` to the support, or accepts
// the tessellation that is already there. With sag version 3 in place, mode 0 or 3 gives S_OK and
// mode 2 gives E_FAIL.
HRESULT VyrQelGenericMesher::SetTesselationParameters(int mode)
{
  if (!_tessSupport)
    return E_FAIL;
  const unsigned current = static_cast<unsigned>(_tessSupport->GetSagVersion());
  const bool fine = GetTopologyVersion() >= kFirstFineSagVersion;
  // Version 6 gives pi/2 and version 7 gives pi/4. GetTopologyVersion prefers the version of a
  // recorded stream, so a part stored at version 5 keeps pi/2 even when the topology manager is at
  // 9.
  const double angle = fine ? VyrPI / 4.0 : VyrPI / 2.0;
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelGenericMesher::SetTesselationParameters:Angle pour la tessellation = %s\n",
        fine ? "pi/4" : "pi/2");
  // A tessellation is never redone within a request.
  if (current != kNoTessellation)
    return mode == 0 || static_cast<unsigned>(mode) == current ? S_OK : E_FAIL;
  return _tessSupport->SetTessellationParameters(this, mode, angle);
}

// Records on the part which tessellation its topology was made on: the sag version and the stamp
// computed for that version. UnstreamTopology compares the same two parameters before it reads the
// topology back.
HRESULT VyrQelGenericMesher::UpdateTesselationValidity()
{
  if (!_tessSupport || !_meshPart)
    return VYR_FAIL("no tessellated support or mesh part");
  const int version = _tessSupport->GetSagVersion();
  const int stamp = static_cast<int>(_tessSupport->GetSagStamp(this, version));
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("UpdateTesselationValidity version: %d stamp: %d\n", version,
                                          stamp);
  VyrIQelMeshPartPrivate_var privatePart(_meshPart);
  if (!privatePart)
    return VYR_FAIL("the mesh part has no private interface");
  _meshPart->SetParameter("Topology", "SagVersion", version);
  _meshPart->SetParameter("Topology", "SagStamp", stamp);
  return S_OK;
}

// Starts from the topology manager's version and lets a recorded stream override it. Without a
// topology or a manager the answer is 0, which SetTesselationParameters treats like any version
// below 7.
unsigned VyrQelGenericMesher::GetTopologyVersion()
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return 0;
  unsigned version = manager->GetTopologyVersion();
  bool found = false;
  VyrIQelStreamComponent* component = StreamComponent(_meshPart, "Topology", found);
  if (!component)
    return version;
  if (VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, "Topology", 0))
  {
    version = component->GetStreamTopologyVersion(stream);
    stream->Release();
  }
  component->Release();
  return version;
}

// S_FALSE means that there is no topology manager. A part without a topology stream component or
// without a recorded stream gives S_OK and nothing is read.
HRESULT VyrQelGenericMesher::UpdateSoftwareConfiguration()
{
  if (!_topology || !_topology->GetTopologyManager())
    return S_FALSE;
  bool found = false;
  VyrIQelStreamComponent* component = StreamComponent(_meshPart, "Topology", found);
  if (!component)
    return S_OK;
  HRESULT result = S_OK;
  if (VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, "Topology", 0))
  {
    result = component->UnStreamSoftwareConfiguration(stream);
    stream->Release();
  }
  component->Release();
  return result;
}

// Writes the topology component to the part's "Topology" stream. `status` stays VyrQelStreamNone
// on every exit before the final Stream call, and OnSave uses that to tell a write that never
// started from one that failed.
HRESULT VyrQelGenericMesher::StreamTopology(VyrQelStreamStatus& status)
{
  status = VyrQelStreamNone;
  if (!_meshPart)
    return E_UNEXPECTED;
  bool found = false;
  VyrIQelStreamComponent* component = StreamComponent(_meshPart, "Topology", found);
  // Only a missing component fails here. One that exists but cannot stream fails further down, and
  // only when there is a stream to write to.
  if (!found)
    return VYR_FAIL("the mesh part has no topology component to stream");
  const VyrScopeExit releaseComponent([&] {
    if (component)
      component->Release();
  });
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, "Topology", 1);
  if (!stream)
    return S_OK;
  const VyrScopeExit releaseStream([&] { stream->Release(); });
  // The sag version and stamp must be on the part before the write, since reading back rejects a
  // topology whose stamp does not match.
  VYR_TRY(UpdateTesselationValidity());
  if (!component)
    return VYR_FAIL("the topology component cannot be streamed");
  return component->Stream(stream, status);
}

HRESULT VyrQelGenericMesher::StreamStudio(VyrQelStreamStatus& status)
{
  status = VyrQelStreamNone;
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  bool found = false;
  VyrIQelStreamComponent* component = StreamComponent(_meshPart, "Mesh", found);
  if (!found)
    return VYR_FAIL("the mesh part has no mesh component to stream");
  const VyrScopeExit releaseComponent([&] {
    if (component)
      component->Release();
  });
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, "Mesh", 1);
  if (!stream)
    return S_OK;
  const VyrScopeExit releaseStream([&] { stream->Release(); });
  if (!component)
    return VYR_FAIL("the mesh component cannot be streamed");
  // The studio has to be the component's source while it is written. ResetSource below runs even
  // when this call or the write fails.
  HRESULT result = component->SetSourceObject(_studio, 0);
  if (SUCCEEDED(result))
    result = component->Stream(stream, status);
  // The first failure, else what the write answered.
  const HRESULT reset = component->ResetSource();
  return FAILED(result) || SUCCEEDED(reset) ? result : reset;
}

// Reads the recorded topology back in a fixed order: compare the stamp, check the stream, restore
// the software configuration, set the tessellation, then read. S_OK alone does not mean that a
// topology was read; VyrQelStreamUnusable in `status` marks a missing, outdated or rejected
// record.
HRESULT VyrQelGenericMesher::UnstreamTopology(VyrQelStreamStatus& status)
{
  status = VyrQelStreamReading;
  if (!_tessSupport || !_meshPart)
    return VYR_FAIL("the mesher has no support or part to read back");
  bool found = false;
  VyrIQelStreamComponent* component = StreamComponent(_meshPart, "Topology", found);
  if (!component)
    return VYR_FAIL("the part has no topology stream component");
  const VyrScopeExit releaseComponent([&] { component->Release(); });
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, "Topology", 0);
  if (!stream)
  {
    status = VyrQelStreamUnusable;
    return S_OK;
  }
  const VyrScopeExit releaseStream([&] { stream->Release(); });

  VyrIQelMeshPartPrivate_var privatePart(_meshPart);
  if (!privatePart)
    return VYR_FAIL("the part has no private access");
  int version = 0;
  _meshPart->GetParameter("Topology", "SagVersion", version);
  // A part without a stored sag version is taken as version 1. This also keeps 0 away from
  // SetTesselationParameters, where 0 would accept whatever tessellation exists.
  if (version == 0)
    version = 1;
  int stamp = 0;
  _meshPart->GetParameter("Topology", "SagStamp", stamp);

  // A topology made on another tessellation is not used.
  if (static_cast<int>(_tessSupport->GetSagStamp(this, version)) != stamp)
  {
    status = VyrQelStreamUnusable;
    return S_OK;
  }
  if (FAILED(component->CheckStream(stream, status)))
    return VYR_FAIL("the recorded topology does not pass its check");
  if (status == VyrQelStreamUnusable)
    return S_OK;
  if (FAILED(component->UnStreamSoftwareConfiguration(stream)))
    return VYR_FAIL("the recorded software configuration cannot be read");
  // With sag version 2 already in place and version 1 recorded, this fails and the topology is not
  // read.
  if (FAILED(SetTesselationParameters(version)))
    return VYR_FAIL("the tessellation parameters of the record cannot be set");
  VYR_TRY(component->UnStream(stream, status));
  return S_OK;
}

// Reads through UnStreamResult alone, without the stamp, check and tessellation steps of
// UnstreamTopology. A missing stream gives S_OK with VyrQelStreamNone here, and any failure code
// of the read is reduced to E_FAIL.
HRESULT VyrQelGenericMesher::UnstreamTopologyResult(VyrQelStreamStatus& status)
{
  status = VyrQelStreamNone;
  if (!_tessSupport || !_meshPart)
    return VYR_FAIL("no tessellated support or mesh part");
  bool found = false;
  VyrIQelStreamComponent* component = StreamComponent(_meshPart, "Topology", found);
  if (!component)
    return VYR_FAIL("the mesh part has no topology component, or it cannot be streamed");
  const VyrScopeExit releaseComponent([&] { component->Release(); });
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, "Topology", 0);
  if (!stream)
    return S_OK;
  const HRESULT read = component->UnStreamResult(stream, status);
  stream->Release();
  return FAILED(read) ? E_FAIL : S_OK;
}

HRESULT VyrQelGenericMesher::UnstreamStudio(VyrQelStreamStatus& status)
{
  status = VyrQelStreamReading;
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  bool found = false;
  VyrIQelStreamComponent* component = StreamComponent(_meshPart, "Mesh", found);
  if (!found || !component)
  {
    if (component)
      component->Release();
    return VYR_FAIL("the mesh part has no mesh component, or it cannot be streamed");
  }
  const VyrScopeExit releaseComponent([&] { component->Release(); });
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, "Mesh", 0);
  if (!stream)
  {
    status = VyrQelStreamUnusable;
    return S_OK;
  }
  const VyrScopeExit releaseStream([&] { stream->Release(); });
  // Every call runs; the first that fails gives the result, else the last one.
  const HRESULT source = component->SetSourceObject(_studio, 0);
  const HRESULT checked = component->CheckStream(stream, status);
  HRESULT read = S_OK;
  // Skipped when the check fails or finds the stream unusable; `read` then keeps S_OK and adds no
  // failure of its own. An unusable stream can therefore end in S_OK, and the caller has to look
  // at `status`.
  if (SUCCEEDED(checked) && status != VyrQelStreamUnusable)
    read = component->UnStream(stream, status);
  const HRESULT reset = component->ResetSource();
  for (const HRESULT step : {source, checked, read})
    if (FAILED(step))
      return step;
  return reset;
}

// Writes the topology first and the studio second, and tries the studio even when the topology
// failed. If both writes fail after they started, the studio's code is the one returned.
HRESULT VyrQelGenericMesher::OnSave()
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("Start of mesh components streaming\n");
  const double start = VyrQelTimer(0);

  VyrQelStreamStatus topologyStatus = VyrQelStreamNone;
  const HRESULT topology = StreamTopology(topologyStatus);
  VyrQelStreamStatus studioStatus = VyrQelStreamNone;
  const HRESULT studio = StreamStudio(studioStatus);
  // A stream that could not be written at all (status 0) is not a failure.
  HRESULT result = S_OK;
  // Without a studio, StreamStudio returns E_UNEXPECTED with its status still VyrQelStreamNone, so
  // that alone does not make the save fail.
  if (FAILED(studio) && studioStatus > VyrQelStreamNone)
    result = studio;
  else if (FAILED(topology) && topologyStatus > VyrQelStreamNone)
    result = topology;

  if (VyrQelTraceServices::_Print && _meshPart)
  {
    auto storedSize = [this](const char* name) -> unsigned {
      VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_meshPart, name, 0);
      if (!stream)
        return 0;
      const unsigned size = stream->GetSize();
      stream->Release();
      return size;
    };
    // The timer counts in milliseconds, hence the division for a time in seconds; ReplayTopoSpecs
    // prints the plain difference as ms.
    VyrQelTraceServices::_Print->TraPrint(
        "End of mesh components streaming HR: %d SIZE Topo: %u  SIZE mesher: %u CPU: %f sec.\n", result,
        storedSize("Topology"), storedSize("Mesh"), (VyrQelTimer(0) - start) / 1000.0);
  }
  return result;
}

// Asks whether the phase has any topology specification, leaving the error marks alone. A hit in
// "Topology" returns at once without looking at "Mesh"; a component without specification access,
// reached before any hit, gives false.
bool VyrQelGenericMesher::HasTopoSpecs(unsigned char before)
{
  if (!_meshPart || !_topology || !_topology->GetSpecificationManager())
    return false;
  for (const char* component : {"Topology", "Mesh"})
  {
    std::vector<VyrIQelTopologySpecification*> found;
    if (!CollectTopologySpecs(_meshPart, component, before, found, /*clearMarks=*/false))
      return false;
    if (!found.empty())
      return true;
  }
  return false;
}

// Gathers the phase's specifications from both components, registers them with the topology's
// specification manager, then brings the manager, the part's component and the partitions up to
// date. S_FALSE means that one of the components has no specification access; nothing has been
// registered by then.
HRESULT VyrQelGenericMesher::ReplayTopoSpecs(unsigned char before)
{
  if (!_meshPart || !_topology)
    return E_UNEXPECTED;
  VyrQelTopologySpecManager* manager = _topology->GetSpecificationManager();
  if (!manager)
    return VYR_FAIL("the topology has no specification manager");
  if (VyrQelTraceServices::_Print)
  {
    VyrQelTraceServices::_Print->TraPut("TOPOLOGY SPECIFICATION", 1);
    VyrQelTraceServices::_Print->TraPut("\n", 2);
  }
  const double start = VyrQelTimer(0);

  std::vector<VyrIQelTopologySpecification*> taken;
  int fromMesh = 0;
  for (const char* component : {"Topology", "Mesh"})
  {
    const std::size_t before_count = taken.size();
    if (!CollectTopologySpecs(_meshPart, component, before, taken, /*clearMarks=*/true))
      return S_FALSE;
    // `taken` grows over both passes, so the share of "Mesh" is a difference in size: 3 entries
    // after "Topology" and 5 after "Mesh" give 2.
    if (component[0] == 'M')
      fromMesh = static_cast<int>(taken.size() - before_count);
  }

  const int count = static_cast<int>(taken.size());
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i)
    order[i] = i;
  // Specifications from both components replay in the order of their creation.
  if (count >= 2 && fromMesh != 0 && fromMesh != count)
  {
    std::vector<double> keys(count);
    for (int i = 0; i < count; ++i)
    {
      unsigned number = 0;
      taken[i]->GetCreationNumber(number);
      keys[i] = std::fabs(static_cast<double>(number));
    }
    std::vector<int> sorted(count);
    // `sorted` holds positions in `taken`: creation numbers 4 and 9 from "Topology" and 6 from
    // "Mesh" give 0, 2, 1. If the sort fails, the order of collection stays, "Topology" before
    // "Mesh".
    if (SUCCEEDED(VyrQelSort::SortTab(count, keys.data(), sorted.data(), 0)))
      order = sorted;
  }
  for (int index : order)
    VYR_TRY(manager->Register(taken[index], 1));
  manager->Update(0);

  // Counted only in the replay after simplification, and from the manager's list rather than from
  // `taken`, so the figure covers all that the manager holds at that point.
  if (!before && VyrQelTraceServices::_Stats && VyrQelTraceServices::_Stats->IsActive())
  {
    VyrQelList<VyrIQelTopologySpecification> registered;
    manager->GetListOfSpec(registered);
    const int column = VyrQelTraceServices::_Stats->GetMaxColumnNumber("TOPOLOGY") + 1;
    VyrQelTraceServices::_Stats->AddColumnAttrValue("TOPOLOGY", column, "NbSpec", registered.Size(), "SUM",
                                                    "", 0, false);
  }

  if (VyrBaseUnknown* component = _meshPart->GetComponent("Topology"))
  {
    VyrIQelLocalSpecificationAccess* access = nullptr;
    if (SUCCEEDED(component->QueryInterface(IID_VyrIQelLocalSpecificationAccess,
                                            reinterpret_cast<void**>(&access))) &&
        access)
    {
      access->Update();
      access->Release();
    }
  }
  VyrQelTopologyServices::DumpTopology(_topology);
  VyrIQelStPartitionManager* partitions = nullptr;
  // The interface is optional: a topology without it skips this step and the replay still gives
  // S_OK.
  if (SUCCEEDED(
          _topology->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) &&
      partitions)
  {
    partitions->SynchronizePartitions();
    partitions->Release();
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\nTOPOLOGY SPECIFICATION    CPU : %8.3f (ms)\n\n",
                                          VyrQelTimer(0) - start);
  return S_OK;
}

// Loads the studio's specifications in two steps with the mesh capture in between, then cleans up
// the supports and registers the standby specification last. The result of the cleanup is
// returned, so a success code other than S_OK reaches the caller. The int argument is not used.
HRESULT VyrQelGenericMesher::ReplayMeshSpecs(int)
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs)
    return E_FAIL;
  VYR_TRY(specs->LoadSpecs(0, 1));
  VYR_TRY(UpdateMeshCapture(0));
  VYR_TRY(specs->LoadSpecs(2, 3));
  const HRESULT cleaned = specs->CleanUpSupports();
  VYR_TRY(cleaned);
  specs->RegisterStandbySpec(nullptr, 0);
  return cleaned;
}

HRESULT VyrQelGenericMesher::RemoveMeshSpecs()
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs)
    return E_FAIL;
  return specs->RemoveAllSpecs();
}

// Updates the automatic mesh capture from the part's "Mesh" parameters, with a tolerance of 0 and
// external capture where none is stored. `argument` goes straight through to the capture tools.
HRESULT VyrQelGenericMesher::UpdateMeshCapture(int argument)
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  VyrIQelParameterAccess* access = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))) || !access)
    return VYR_FAIL("the mesher has no parameter access");
  access->Release();
  int capture = 0;
  _meshPart->GetParameter("Mesh", "AutomaticMeshCapture", capture);
  double tolerance = 0.0;
  if (FAILED(_meshPart->GetParameter("Mesh", "AutomaticMeshCaptureTolValue", tolerance)))
    tolerance = 0.0;
  int mode = 0;
  if (FAILED(_meshPart->GetParameter("Mesh", "AutomaticMeshCaptureMode", mode)) || mode == 0)
    mode = VyrQelStCaptureExternal;
  VyrQelCaptureMeshTools tools(_studio);
  tools.Initialize();
  // Only a stored capture value of 2 turns the second argument into 1; 0, 1 and any other value
  // give 0.
  return tools.UpdateCaptureMeshAuto(tolerance, capture == 2 ? 1 : 0, mode, argument);
}

// The topology manager: its life, the chaining of objects, stream numbers, studio partitions and
// context. The creation of objects is in VyrQelTopManagerCreation.cpp, the counts in
// VyrQelTopManagerCounts.cpp.
#include "VyrQelTopManager.h"

#include "VyrBody.h"
#include "VyrGiveUniqueAttributeKey.h"
#include "VyrIQelMementoFactory.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQelEventsServices.h"
#include "VyrQelGrid.h"
#include "VyrQelHashITab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopChains.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeLinks.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopOutsideLinks.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSwitch.h"
#include "VyrTopData.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <vector>

namespace
{
constexpr int kNotifyTarget = 1;  // the host's listeners of topology events

const VyrSwitch& TopologyVersionSwitch()
{
  // Built on the first call and kept for the rest of the process, so the constructor and
  // SetTopologyVersion consult the same switch object.
  static const VyrSwitch topologyVersion("VyrQelTopologyVersion");
  return topologyVersion;
}

const VyrSwitch& ForceUpgradeSwitch()
{
  static const VyrSwitch forceUpgrade("VyrQelForceTopologyUpgrade");
  return forceUpgrade;
}

// Reads the switch text as a decimal number: "12" gives 12, "12abc" also gives 12, and text that
// starts with no digits gives 0. Both callers test IsOn first, so the value is read when the
// switch is set.
unsigned TopologyVersionFromEnvironment()
{
  return static_cast<unsigned>(std::strtoul(TopologyVersionSwitch().Value(), nullptr, 10));
}

using VyrQelTopChains::ChainAtHead;
using VyrQelTopChains::RemoveChain;
using VyrQelTopChains::Unlink;
}  // namespace

// The maps exist from construction on, so stream numbers can be registered and looked up before
// Initialize has run. The chains, the operator manager and the global specifications come into use
// later, through Initialize and Init.
VyrQelTopManager::VyrQelTopManager()
  : _StreamNumberMap(std::make_unique<VyrQelMapUIntToPtr>()),
    _FeaturesByFirstSupport(std::make_unique<VyrQelMapUIntToPtr>()),
    _FeaturesBySecondSupport(std::make_unique<VyrQelMapUIntToPtr>()),
    _FilteredStreamNumbers(std::make_unique<VyrQelHashITab>()),
    _GeometricAttributeKey(VyrGiveUniqueAttributeKey())
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTopManager");
  // A version set in the environment is in force from the start; SetTopologyVersion applies the
  // same precedence later.
  if (TopologyVersionSwitch().IsOn())
    _TopologyVersion = TopologyVersionFromEnvironment();
}

// Deletion goes through the layer services, the same way the operator manager is created in Init.
// The services must therefore still be registered when a manager that holds operators is removed
// or destroyed.
void VyrQelTopManager::TopologyOwnedDeleter::operator()(VyrQelTopOperatorManager* operators) const
{
  VyrQelTopLayerServices::Get()->DeleteOperatorManager(operators);
}

void VyrQelTopManager::TopologyOwnedDeleter::operator()(VyrQelTopologyStreamResult* result) const
{
  VyrQelTopLayerServices::Get()->DeleteStreamResult(result);
}

// Runs Remove first and then drops what Remove leaves alone: the software configuration, _TopData,
// the evaluation tool kit and the stream result. These outlive an explicit Remove and go with the
// manager itself.
VyrQelTopManager::~VyrQelTopManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTopManager");
  Remove();
  _PartitionManager = nullptr;
  _UnchainedObjects.reset();
  _MeshPart = nullptr;
  if (_SoftwareConfiguration)
    _SoftwareConfiguration->Release();
  _SoftwareConfiguration = nullptr;
  _TopData.reset();
  _EvalToolKit.reset();
  _TopologyStreamResult.reset();
  _GeometryFactory = nullptr;
}

// Ties the manager to its topology and support, then hands over to Init for the working state. The
// mesh part is optional; the topology and the support are not. When a later step fails, the
// references taken so far stay in the members, and Remove, which the destructor calls, releases
// them.
HRESULT VyrQelTopManager::Initialize(VyrIQelTopology* topology, VyrIQelMeshPart* meshPart, VyrQelTessSupport* support)
{
  if (!topology || !support)
    return VYR_QEL_LOG_ERROR("\"Invalid arguments\"", E_INVALIDARG);

  _Topology = topology;
  // This reference is given back near the end of Remove, because the events sent there still need
  // the topology.
  _Topology->AddRef();
  // The support is kept without a reference of its own, unlike its definition; Remove just sets
  // the pointer to null.
  _TessSupport = support;
  _SupportDefinition = support->GetSupportDefinition();
  if (!_SupportDefinition)
    return VYR_FAIL("the support has no support definition");
  _SupportDefinition->AddRef();
  if (meshPart)
  {
    _MeshPart = meshPart;
    _MeshPart->AddRef();
    if (VyrQelTopOutside::IsCompositeData(_MeshPart->GetComponent("Topology")))
      _CompositeGrid = 1;
  }

  VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  if (!configuration)
    return VYR_FAIL("no software configuration");
  // The configuration is updated before it is made the current one and before _TopData is built
  // from it.
  configuration->Update("Update");
  VyrQelWdnServices::SetSoftwareConfiguration(configuration);
  _SoftwareConfiguration = configuration;  // the reference that GetSoftwareConfiguration gave
  _TopData = std::make_unique<VyrTopData>(_SoftwareConfiguration);

  const VyrBody* body = _SupportDefinition->GetBody();
  if (!body)
    return E_UNEXPECTED;
  // The tool kit is built on the factory of the body, so a support definition without a body ends
  // the initialization just above.
  _GeometryFactory = body->GetFactory();
  _EvalToolKit = std::make_unique<VyrPvqTopMathEvalToolKit>(_GeometryFactory);

  int lowest = 0;
  int highest = 0;
  int domains = 0;
  VyrQelWdnServices::GetDimensions(body, lowest, highest, domains);
  // A body whose highest dimension is 1, made of wires, gives 1. Any other result, such as 2 for a
  // surface or 3 for a solid, gives 2.
  _TopologyDimension = highest == 1 ? 1 : 2;

  return Init();
}

// Puts the manager in its starting state: step, flags, key pools, filter, and new helper objects.
// The result of loading the global parameters becomes the result of Initialize, so a failure there
// is reported although the rest of the state is already set.
HRESULT VyrQelTopManager::Init()
{
  _Step = VyrQelStepInitialized;
  // Remove leaves the Deleted flag set, so it is cleared here for a manager that is initialized
  // again.
  SetNotFlag(VyrQelTopManagerFlag::Deleted);
  SetNotFlag(VyrQelTopManagerFlag::RemeshRequested);
  // Each key pool is replaced by a fresh one, so no key handed out before carries over.
  for (KeyPools& keys : _Keys)
    keys = KeyPools{};
  _ForcedUndoContext = 0;
  VyrQelTopPrint::CreateFromEnvironment();  // the newest print switch is the current one
  _VisualizationFilter.word = kVyrQelTopInitialVisualizationFilter;
  // This list holds the objects that were taken off their chain but kept. Until it exists,
  // UnChainObject releases an object even when asked to keep it, and GetListOfUnChained fails.
  _UnchainedObjects = VyrQelTopLists::Make(true);
  // The operators receive this manager while Init is still running: at this point the global
  // specifications have not been created yet.
  _OperatorManager.reset(VyrQelTopLayerServices::Get()->NewOperatorManager(this));
  _GlobalSpecifications = std::make_unique<VyrQelTopGlobalSpecifications>(_Topology);
  return _GlobalSpecifications->LoadParameters();
}

// Takes the topology apart in a fixed order: operators first, then the objects from regions down
// to vertices, then the suppressed objects, and last the references to the outside. The
// RemovalInProgress flag is set for the whole duration, so code called from here can tell a
// teardown from a single deletion.
void VyrQelTopManager::Remove()
{
  SetFlag(VyrQelTopManagerFlag::RemovalInProgress);
  _Step = VyrQelStepRemoved;

  VyrQelTopOutside::Release(_PartitionManager);
  _PartitionManager = nullptr;
  // The operators go while the objects and the topology they may refer to are still there.
  _OperatorManager.reset();

  // The delete event is sent before the first object goes, while listeners can still read the
  // topology.
  if (_MeshPart)
    VyrQelEventsServices::DispatchDeleteEvent(_Topology, kNotifyTarget, _MeshPart);

  // The head moves to the next projection before the current one is released, since that release
  // may destroy it and its link with it.
  while (VyrQelTopProjectCurve* projection = _FirstCurveProjection)
  {
    _FirstCurveProjection = projection->GetNext();
    projection->Release();
  }

  // Containers go before what bounds them: regions, volumes and domains, then the external
  // contours, then faces, edges and vertices. An object thus still finds its lower-dimension
  // neighbours while its own Remove runs.
  RemoveChain(_FirstRegion, _LastRegion, _NumberOfRegions);
  RemoveChain(_FirstVolume, _LastVolume, _NumberOfVolumes);
  RemoveChain(_FirstDomain, _LastDomain, _NumberOfDomains);
  if (_ExternalContours)
  {
    // Contours have no chain in the manager, so the external ones are removed and released one by
    // one from their list.
    for (int i = 0; i < VyrQelTopLists::Count(_ExternalContours.get()); ++i)
      if (VyrQelTopologicalObject* contour = VyrQelTopLists::At(*_ExternalContours, i))
      {
        contour->Remove(1);
        contour->Release();
      }
    _ExternalContours.reset();
  }
  RemoveChain(_FirstFace, _LastFace, _NumberOfFaces);
  RemoveChain(_FirstEdge, _LastEdge, _NumberOfEdges);
  RemoveChain(_FirstVertex, _LastVertex, _NumberOfVertices);

  _Grid.reset();
  ResetStreamedGeometricFeatures();

  if (_MementoFactory)
    _MementoFactory->Release();
  _MementoFactory = nullptr;
  _ForcedUndoContext = 0;

  if (_UnchainedObjects)
  {
    // A suppressed object never gets Remove. An edge and the external edges linked to it would go on
    // holding each other, so their links go first; a corner gives its CAD vertex back now, while this
    // topology still lives, as something else may hold the vertex past it.
    for (int i = 0; i < VyrQelTopLists::Count(_UnchainedObjects.get()); ++i)
    {
      VyrQelTopologicalObject* object = VyrQelTopLists::At(*_UnchainedObjects, i);
      if (!object)
        continue;
      if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
        VyrQelTopEdgeLinks::LeaveAll(*static_cast<VyrQelTopEdge*>(object));
      else if (object->GetDimension() == VyrQelTopologicalDimension::Vertex &&
               static_cast<VyrQelTopVertex*>(object)->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Topo)))
        static_cast<VyrQelTopVertexTopo*>(object)->GiveBackCadVertex();
    }
    // The releases wait for a second pass, when the links of all listed edges have been cut.
    // Releasing in the first pass could destroy an object that a later entry is still linked to.
    for (int i = 0; i < VyrQelTopLists::Count(_UnchainedObjects.get()); ++i)
      if (VyrQelTopologicalObject* object = VyrQelTopLists::At(*_UnchainedObjects, i))
        object->Release();
    _UnchainedObjects.reset();
  }

  _GlobalSpecifications.reset();
  // From here on IsDeleted answers 1, until Init clears the flag.
  SetFlag(VyrQelTopManagerFlag::Deleted);
  _TessSupport = nullptr;
  VyrQelWdnServices::SetSoftwareConfiguration(nullptr);

  // This event carries both the topology and the mesh part, so it has to precede the releases
  // below.
  if (_MeshPart)
    VyrQelEventsServices::DispatchCreateEvent(_Topology, _MeshPart, kNotifyTarget, _MeshPart);

  if (_SupportDefinition)
    _SupportDefinition->Release();
  _SupportDefinition = nullptr;
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = nullptr;
  if (_Topology)
    _Topology->Release();
  _Topology = nullptr;

  SetNotFlag(VyrQelTopManagerFlag::RemovalInProgress);
}

// -- Stream numbers ----------------------------------------------------------------------------------

unsigned VyrQelTopManager::CreateStreamNumber(VyrQelTopologicalObject* object)
{
  // The operator manager provides the numbers, so none can be made before Init or after Remove.
  // The result 0 means that no number was given.
  if (!object || !_OperatorManager)
    return 0;
  const unsigned number = VyrQelTopLayerServices::Get()->CreateStreamNumber(_OperatorManager.get(), object);
  // Zero is kept out of the map, in line with GetObjectFromStreamNumber, which rejects it as an
  // argument.
  if (number)
    AddStreamNumberInMap(number, object);
  return number;
}

void VyrQelTopManager::AddStreamNumberInMap(unsigned number, VyrQelTopologicalObject* object)
{
  _StreamNumberMap->Add(number, object);
}

// The tag of the object serves as its key in the map, so this must run while the object still has
// the tag it was registered under. An object whose tag is 0 is skipped.
void VyrQelTopManager::RemoveFromStreamNumberMap(VyrQelTopologicalObject* object)
{
  if (object && object->GetTag())
    _StreamNumberMap->Remove(object->GetTag());
}

HRESULT VyrQelTopManager::InitSreamNumberMap(int size)
{
  return _StreamNumberMap->Initialize(size, 0);
}

VyrQelTopologicalObject* VyrQelTopManager::GetObjectFromStreamNumber(unsigned number)
{
  if (!number)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Argument\"", E_FAIL);
    return nullptr;
  }
  // The pointer starts as null, so a lookup that writes nothing gives null to the caller.
  void* object = nullptr;
  _StreamNumberMap->Lookup(number, object);
  return static_cast<VyrQelTopologicalObject*>(object);
}

// -- Chains ------------------------------------------------------------------------------------------

HRESULT VyrQelTopManager::ChainObject(VyrQelTopologicalObject* object)
{
  if (!object)
    return E_UNEXPECTED;
  // The dimension is checked before the links are read, since the links of a contour belong to its
  // face and would wrongly look like those of a chained object. The head comparison after it
  // covers a chain of one: its sole object has neither next nor previous, yet it is the first
  // object, and the answer is S_FALSE.
  switch (object->GetDimension())
  {
  case VyrQelTopologicalDimension::Vertex:
  case VyrQelTopologicalDimension::Edge:
  case VyrQelTopologicalDimension::Domain:
  case VyrQelTopologicalDimension::Face:
  case VyrQelTopologicalDimension::Volume:
  case VyrQelTopologicalDimension::Region:
    break;
  // Contours have no chain of the manager; their next and previous links are those of their face.
  default:
    return VYR_QEL_LOG_ERROR("\" ChainObject : Invalid object type\"", E_FAIL);
  }
  // An object that is chained already stays where it is: chaining it again would loop the chain.
  if (object->GetNext() || object->GetPrev() || object == GetFirstObject(object->GetDimension()))
    return S_FALSE;
  switch (object->GetDimension())
  {
  case VyrQelTopologicalDimension::Vertex: ChainAtHead(object, _FirstVertex, _LastVertex, _NumberOfVertices); break;
  case VyrQelTopologicalDimension::Edge: ChainAtHead(object, _FirstEdge, _LastEdge, _NumberOfEdges); break;
  case VyrQelTopologicalDimension::Domain: ChainAtHead(object, _FirstDomain, _LastDomain, _NumberOfDomains); break;
  case VyrQelTopologicalDimension::Face: ChainAtHead(object, _FirstFace, _LastFace, _NumberOfFaces); break;
  case VyrQelTopologicalDimension::Volume: ChainAtHead(object, _FirstVolume, _LastVolume, _NumberOfVolumes); break;
  case VyrQelTopologicalDimension::Region: ChainAtHead(object, _FirstRegion, _LastRegion, _NumberOfRegions); break;
  default:
    break;
  }
  // The partitions are invalidated on the manager the object names as its own, if it names one.
  if (VyrQelTopManager* owner = object->GetTopManager())
    owner->InvalidatePartitionManager();
  object->SetFlag(VyrQelTopStatus::Modified);
  object->AddRef();  // the chain's reference
  // A suppressed object that comes back leaves the unchained list. The chain took its reference
  // just before, so giving up the list's reference here cannot destroy the object.
  const int unchained = VyrQelTopLists::Find(_UnchainedObjects.get(), object);
  if (unchained >= 0)
  {
    VyrQelTopLists::RemoveAt(*_UnchainedObjects, unchained);
    object->Release();
  }
  return S_OK;
}

// S_FALSE, with the chain and its count untouched, for an object that is not chained.
HRESULT VyrQelTopManager::UnChain(VyrQelTopologicalObject* object)
{
  // Unlinks the object and updates the chain's ends and count, but leaves the reference of the
  // chain to the caller. UnChainObject releases it or moves it to the unchained list; RemoveFace
  // and RemoveDomain release it.
  if (!object)
    return E_UNEXPECTED;
  bool unlinked = false;
  switch (object->GetDimension())
  {
  case VyrQelTopologicalDimension::Vertex:
    unlinked = Unlink(object, _FirstVertex, _LastVertex, _NumberOfVertices);
    break;
  case VyrQelTopologicalDimension::Edge:
    unlinked = Unlink(object, _FirstEdge, _LastEdge, _NumberOfEdges);
    break;
  case VyrQelTopologicalDimension::Domain:
    unlinked = Unlink(object, _FirstDomain, _LastDomain, _NumberOfDomains);
    break;
  case VyrQelTopologicalDimension::Face:
    unlinked = Unlink(object, _FirstFace, _LastFace, _NumberOfFaces);
    break;
  case VyrQelTopologicalDimension::Volume:
    unlinked = Unlink(object, _FirstVolume, _LastVolume, _NumberOfVolumes);
    break;
  case VyrQelTopologicalDimension::Region:
    unlinked = Unlink(object, _FirstRegion, _LastRegion, _NumberOfRegions);
    break;
  default: return VYR_QEL_LOG_ERROR("\" UnchainObject : Invalid object type\"", E_FAIL);
  }
  return unlinked ? S_OK : S_FALSE;
}

// Takes an object off its chain and settles the reference the chain held. With keep at 0 that
// reference is released; otherwise it passes to the unchained list, from which ChainObject can
// bring the object back. Calling it first with keep and later without therefore suppresses the
// object, then drops the list's reference.
HRESULT VyrQelTopManager::UnChainObject(VyrQelTopologicalObject* object, unsigned char keep)
{
  if (!object)
    return E_FAIL;
  // A null object or a contour stops here, before any flag, event or partition is touched.
  const HRESULT unchained = UnChain(object);
  if (FAILED(unchained))
    return unchained;
  InvalidatePartitionManager();
  object->SetFlag(VyrQelTopStatus::Modified);
  // Listeners hear of the deletion while the object is still referenced; the releases come after.
  VyrQelEventsServices::DispatchDeleteEvent(object, kNotifyTarget, _Topology);
  if (unchained == S_FALSE)
  {
    // No chain held it, so there is no chain reference to move or drop: a suppressed object keeps
    // the list's, which goes only when the object is deleted for good.
    const int position = keep ? -1 : VyrQelTopLists::Find(_UnchainedObjects.get(), object);
    if (position >= 0)
    {
      VyrQelTopLists::RemoveAt(*_UnchainedObjects, position);
      object->Release();
    }
    return S_OK;
  }
  // Without a list there is nowhere to keep the object, so the chain's reference is dropped even
  // if keep is set.
  if (!keep || !_UnchainedObjects)
  {
    object->Release();
    return S_OK;
  }
  if (VyrQelTopLists::Find(_UnchainedObjects.get(), object) >= 0)
    object->Release();  // the list keeps its single entry and its reference
  else
    VyrQelTopLists::Append(*_UnchainedObjects, object);
  return S_OK;
}

HRESULT VyrQelTopManager::DeleteObject(VyrQelTopologicalObject* object, unsigned char removeFromMap,
                                       unsigned char keep)
{
  if (!object)
    return E_UNEXPECTED;
  // The object detaches itself before it is unchained, because the unchaining may release the last
  // reference. After this method the caller can rely on the object just as far as it holds a
  // reference of its own.
  object->Remove(removeFromMap);
  const HRESULT unchained = UnChainObject(object, keep);
  return FAILED(unchained) ? unchained : S_OK;
}

// Empties a chain from its head and leaves the caller's head pointer null. It works on the head
// alone: the last pointer and the count of a manager's chain are not adjusted here, whereas
// RemoveChain receives all three.
HRESULT VyrQelTopManager::DeleteAll(VyrQelTopologicalObject*& head)
{
  while (head)
  {
    // The link is read before Remove and Release, either of which may make it unusable.
    VyrQelTopologicalObject* next = head->GetNext();
    head->Remove(1);
    head->Release();
    head = next;
  }
  return S_OK;
}

// A direct removal: unlike DeleteObject it sends no event, does not invalidate the partitions and
// does not consult the unchained list. The single Release gives back the chain's reference, so the
// face is expected to be chained. The caller's pointer is set to null.
HRESULT VyrQelTopManager::RemoveFace(VyrQelTopFace*& face)
{
  if (!face)
    return E_FAIL;
  UnChain(face);
  face->Remove(1);
  face->Release();
  face = nullptr;
  return S_OK;
}

// Follows the same path as RemoveFace, with the same expectation that the domain is chained.
HRESULT VyrQelTopManager::RemoveDomain(VyrQelTopDomain*& domain)
{
  if (!domain)
    return E_FAIL;
  UnChain(domain);
  domain->Remove(1);
  domain->Release();
  domain = nullptr;
  return S_OK;
}

void VyrQelTopManager::AddExternalContour(VyrQelTopFaceContour* contour)
{
  // The list is made with the first contour, so a null list means that there are no external
  // contours to remove. No reference is added here, while Remove releases each entry once.
  if (!_ExternalContours)
    _ExternalContours = VyrQelTopLists::Make(false);
  VyrQelTopLists::Append(*_ExternalContours, contour);
}

// -- Studio partitions --------------------------------------------------------------------------------

HRESULT VyrQelTopManager::SetPartitionManager(VyrIQelStPartitionManager* partitionManager)
{
  // The new partition manager is held before the old one is released. If both are the same object,
  // the opposite order could destroy it in between.
  VyrQelTopOutside::Hold(partitionManager);
  VyrQelTopOutside::Release(_PartitionManager);
  _PartitionManager = partitionManager;
  return S_OK;
}

// Called whenever an object enters or leaves a chain through ChainObject or UnChainObject, so that
// partitions built on the earlier set of objects are not reused.
HRESULT VyrQelTopManager::InvalidatePartitionManager()
{
  return VyrQelTopOutside::Invalidate(_PartitionManager);
}

VyrIQelStudio* VyrQelTopManager::GetStudio() const
{
  return VyrQelTopOutside::StudioOf(_PartitionManager);
}

VyrIQelStPartition* VyrQelTopManager::GetPartitionFromTag(unsigned tag) const
{
  return VyrQelTopOutside::PartitionOf(_PartitionManager, tag);
}

// -- Context -------------------------------------------------------------------------------------------

void VyrQelTopManager::SetTopologyStreamResult(VyrQelTopologyStreamResult* result)
{
  // The manager takes ownership; a result set earlier is deleted through the layer services.
  _TopologyStreamResult.reset(result);
}

void VyrQelTopManager::UpdateStreamResultMap()
{
  if (_TopologyStreamResult)
    VyrQelTopLayerServices::Get()->UpdateStreamResultMap(_TopologyStreamResult.get());
}

HRESULT VyrQelTopManager::SetSoftwareConfig(VyrSoftwareConfiguration* configuration)
{
  if (!configuration)
    return E_INVALIDARG;
  // Setting the configuration already in use must stop here: the steps below would release it and
  // then go on using it.
  if (configuration == _SoftwareConfiguration)
    return S_OK;
  // _TopData was built on the old configuration, so it goes before that configuration is released
  // and is rebuilt on the new one.
  _TopData.reset();
  if (_SoftwareConfiguration)
    _SoftwareConfiguration->Release();
  VyrQelWdnServices::SetSoftwareConfiguration(nullptr);
  VyrQelWdnServices::SetSoftwareConfiguration(configuration);
  _SoftwareConfiguration = configuration;
  _TopData = std::make_unique<VyrTopData>(_SoftwareConfiguration);
  return S_OK;
}

unsigned char VyrQelTopManager::Apply3DHoleFeature(VyrQelTopSkin& skin) const
{
  return VyrQelTopOutside::Apply3DHoleFeature(_MeshabilityManager, skin);
}

// The environment wins over the force switch, and the force switch over the argument. With the
// environment at 12, a call with 7 leaves 12; with just the force switch on, the default version
// is taken; with neither, 7.
void VyrQelTopManager::SetTopologyVersion(unsigned version)
{
  if (TopologyVersionSwitch().IsOn())
    _TopologyVersion = TopologyVersionFromEnvironment();
  else if (ForceUpgradeSwitch().IsOn())
    _TopologyVersion = _DefaultTopologyVersion;
  else
    _TopologyVersion = version;
}

unsigned char VyrQelTopManager::IsOnTopologyDefinition() const { return _Step == VyrQelStepTopologyDefinition; }
// The "computed" queries compare with >=, so they stay true in later steps and depend on the order
// of the step values. The "running" queries compare for equality and hold during that one step.
unsigned char VyrQelTopManager::IsTopologyComputed() const { return _Step >= VyrQelStepTopologyComputed; }
unsigned char VyrQelTopManager::IsSimplificationRunning() const { return _Step == VyrQelStepSimplificationRunning; }
unsigned char VyrQelTopManager::IsSimplificationComputed() const { return _Step >= VyrQelStepSimplificationComputed; }
unsigned char VyrQelTopManager::IsPostMeshSimplificationRunning() const
{
  return _Step == VyrQelStepPostMeshSimplificationRunning;
}
unsigned char VyrQelTopManager::IsPostMeshSimplificationComputed() const
{
  return _Step >= VyrQelStepPostMeshSimplificationComputed;
}
unsigned char VyrQelTopManager::IsStepRemoveGuidesRunning() const { return _Step == VyrQelStepRemoveGuidesRunning; }

unsigned char VyrQelTopManager::IsSimplificationRequested() const
{
  // Before Init and after Remove there are no global specifications, and the answer is 0.
  return _GlobalSpecifications ? _GlobalSpecifications->IsSimplificationRequested() : 0;
}

// -- Flags ----------------------------------------------------------------------------------------------

int VyrQelTopManager::IsFlagged(int mask) const { return mask <= 0 ? -1 : (_Flags & mask); }

void VyrQelTopManager::SetFlag(int mask)
{
  // Zero and negative masks are ignored, as -1 would set all bits at once. IsFlagged answers such
  // masks with -1, which counts as true in a condition.
  if (mask > 0)
    _Flags |= mask;
}

void VyrQelTopManager::SetNotFlag(int mask)
{
  if (mask > 0)
    _Flags &= ~mask;
}

void VyrQelTopManager::SetRemeshRequested() { SetFlag(VyrQelTopManagerFlag::RemeshRequested); }
void VyrQelTopManager::SetRemeshNotRequested() { SetNotFlag(VyrQelTopManagerFlag::RemeshRequested); }
// The masked bits are reduced to 0 or 1, because a high bit such as 256 would become 0 in an
// unsigned char.
unsigned char VyrQelTopManager::IsRemeshRequested() const { return IsFlagged(VyrQelTopManagerFlag::RemeshRequested) ? 1 : 0; }
unsigned char VyrQelTopManager::IsDeleted() const { return IsFlagged(VyrQelTopManagerFlag::Deleted) ? 1 : 0; }
void VyrQelTopManager::DoNotConcatenation() { SetFlag(VyrQelTopManagerFlag::NoConcatenation); }
void VyrQelTopManager::DoConcatenation() { SetNotFlag(VyrQelTopManagerFlag::NoConcatenation); }
// The flag is stored in the negative: a clear flag means that concatenation is on.
int VyrQelTopManager::Concatenate() const { return IsFlagged(VyrQelTopManagerFlag::NoConcatenation) ? 0 : 1; }

// -- Maintenance ----------------------------------------------------------------------------------------

void VyrQelTopManager::ActivateAllTessFace(int count, VyrQelTessFace** faces)
{
  // Remove clears the support, so from then on the call does nothing.
  if (!_TessSupport)
    return;
  // A count of 0 asks for all faces. This differs from a list that ends up empty after the filter
  // below, which is passed on as an empty selection.
  if (count == 0)
  {
    _TessSupport->SetAllCurrentFaces();
    return;
  }
  std::vector<VyrQelTessFace*> current;
  current.reserve(static_cast<std::size_t>(count));
  // Null entries and faces in state 0 are left out. Of three entries, one null and one in state 0,
  // a single face becomes current.
  for (int i = 0; i < count; ++i)
    if (faces[i] && faces[i]->GetState() != 0)
      current.push_back(faces[i]);
  _TessSupport->SetCurrentFaces(static_cast<int>(current.size()), current.data());
}

HRESULT VyrQelTopManager::UpdateTessellation()
{
  const int externalModified = Mask(VyrQelTopStatus::External | VyrQelTopStatus::Modified);
  for (VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
    if (edge->HasStatus(externalModified))
      edge->StoreTessellation(1);
  return S_OK;
}

// Puts up to two new domains in the place of an old one in the regions it bounds, as when a domain
// is split. Each region gets the new domains with the orientation the old domain had in it.
HRESULT VyrQelTopManager::UpdateRegions(VyrQelTopDomain* domain, VyrQelTopDomain* newDomains[2])
{
  if (!domain)
    return E_INVALIDARG;
  // The memento has to record the regions before their fathers change; saved later, it would hold
  // the new state and an undo could not bring back the old one.
  if (VyrQelTopologyMemento* memento = GetCurrentMemento())
    VyrQelTopLayerServices::Get()->SaveDomainRegions(memento, domain);
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  for (int r = 0; r < count; ++r)
  {
    // The orientation is read while the old domain is still linked to the region, as it is needed
    // for both the additions and the removal.
    const short orientation = domain->GetOrientation(regions[r]);
    for (int d = 0; d < 2; ++d)
      if (newDomains[d])
        regions[r]->AddFather(newDomains[d], orientation);
    // The old father goes after the new ones are in place, so a region that receives a new domain
    // is not left without a father in between.
    regions[r]->RemoveFather(domain, orientation);
  }
  return S_OK;
}

void VyrQelTopManager::Dump(unsigned char) const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("Number of active vertices : %d  \n",
                 GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex));
  print.TraPrint("Number of active edges    : %d  \n",
                 GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge));
  // Domains are printed along with faces, and regions along with volumes, so a wire topology
  // prints just its vertices and edges.
  if (_FirstFace)
  {
    print.TraPrint("Number of active faces    : %d  \n",
                   GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face));
    print.TraPrint("Number of active domains  : %d  \n",
                   GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain));
  }
  if (_FirstVolume)
  {
    print.TraPrint("Number of active volumes  : %d  \n",
                   GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Volume));
    print.TraPrint("Number of active regions  : %d  \n",
                   GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Region));
  }
}

namespace
{
// The count and summed allocated size of a chain, of all and of those holding mask.
struct ChainSize
{
  int count = 0;
  unsigned size = 0;
  int maskedCount = 0;
  unsigned maskedSize = 0;
};

// Walks one chain and returns its own figures, while adding to the caller's running totals, which
// are not reset here. Three objects of 100 allocated bytes, one of them holding the mask, return 3
// and 300, then 1 and 100, and raise allocated by 300.
ChainSize MeasureChain(const VyrQelTopologicalObject* first, int mask, double& allocated, double& used)
{
  ChainSize measured;
  for (const VyrQelTopologicalObject* object = first; object; object = object->GetNext())
  {
    unsigned objectAllocated = 0;
    unsigned objectUsed = 0;
    object->SizeOf(objectAllocated, objectUsed);
    allocated += objectAllocated;
    used += objectUsed;
    ++measured.count;
    measured.size += objectAllocated;
    if (object->HasStatus(mask))
    {
      ++measured.maskedCount;
      measured.maskedSize += objectAllocated;
    }
  }
  return measured;
}
}  // namespace

// Sums the memory of vertices, edges, edge uses, domains and faces; volumes, regions and contours
// are not part of the totals. The totals are filled whether or not print is set.
void VyrQelTopManager::SizeOf(double& allocated, double& used, unsigned char print) const
{
  allocated = 0.0;
  used = 0.0;
  const int external = Mask(VyrQelTopStatus::External);
  const int active = Mask(VyrQelTopStatus::Active);
  const ChainSize vertices = MeasureChain(_FirstVertex, external, allocated, used);
  const ChainSize edges = MeasureChain(_FirstEdge, external, allocated, used);
  int useCount = 0;
  unsigned useSize = 0;
  // Edge uses have no chain in the manager, so they are reached through their edges.
  for (VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
  {
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (const VyrQelTopEdgeUse* use = uses.Next())
    {
      unsigned useAllocated = 0;
      unsigned useUsed = 0;
      use->SizeOf(useAllocated, useUsed);
      allocated += useAllocated;
      used += useUsed;
      ++useCount;
      useSize += useAllocated;
    }
  }
  const ChainSize domains = MeasureChain(_FirstDomain, active, allocated, used);
  const ChainSize faces = MeasureChain(_FirstFace, active, allocated, used);
  if (!print)
    return;
  VyrTrace& out = *VyrQelTraceServices::_Print;
  out.TraPrint("nbVertex      =%d, sizeOfVertex      =%u\n", vertices.count, vertices.size);
  out.TraPrint("nbActiveVertex=%d, sizeOfActiveVertex=%u\n", vertices.maskedCount, vertices.maskedSize);
  out.TraPrint("nbEdge      =%d, sizeOfEdge      =%u\n", edges.count, edges.size);
  out.TraPrint("nbActiveEdge=%d, sizeOfActiveEdge=%u\n", edges.maskedCount, edges.maskedSize);
  out.TraPrint("nbEdgeUse      =%d, sizeOfEdgeUse      =%u\n", useCount, useSize);
  out.TraPrint("nbDomain      =%d, sizeOfDomain      =%u\n", domains.count, domains.size);
  out.TraPrint("nbActiveDomain=%d, sizeOfActiveDomain=%u\n", domains.maskedCount, domains.maskedSize);
  out.TraPrint("nbFace      =%d, sizeOfFace      =%u\n", faces.count, faces.size);
  out.TraPrint("nbActiveFace=%d, sizeOfActiveFace=%u\n", faces.maskedCount, faces.maskedSize);
}

// The topology manager: its life, the creation and chaining of objects, stream numbers, studio
// partitions, counts and context.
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
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeOnTess.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopOutsideLinks.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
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
  static const VyrSwitch topologyVersion("VyrQelTopologyVersion");
  return topologyVersion;
}

const VyrSwitch& ForceUpgradeSwitch()
{
  static const VyrSwitch forceUpgrade("VyrQelForceTopologyUpgrade");
  return forceUpgrade;
}

const VyrSwitch& TopPrintSwitch()
{
  static const VyrSwitch topPrint("VyrQelTopPrint");
  return topPrint;
}

unsigned TopologyVersionFromEnvironment()
{
  return static_cast<unsigned>(std::strtoul(TopologyVersionSwitch().Value(), nullptr, 10));
}

// Makes object the head of the chain from first to last, counted by count.
template <class Object>
void ChainAtHead(VyrQelTopologicalObject* object, Object*& first, Object*& last, int& count)
{
  object->SetPrev(nullptr);
  object->SetNext(first);
  if (first)
    first->SetPrev(object);
  first = static_cast<Object*>(object);
  if (!last)
    last = static_cast<Object*>(object);
  ++count;
}

// Takes object out of the chain from first to last, counted by count; false, with nothing changed,
// when the object is not in that chain (already unchained).
template <class Object>
bool Unlink(VyrQelTopologicalObject* object, Object*& first, Object*& last, int& count)
{
  VyrQelTopologicalObject* next = object->GetNext();
  VyrQelTopologicalObject* prev = object->GetPrev();
  if (!next && !prev && first != object)
    return false;
  if (prev)
    prev->SetNext(next);
  else if (first == object)
    first = static_cast<Object*>(next);
  if (next)
    next->SetPrev(prev);
  else if (last == object)
    last = static_cast<Object*>(prev);
  object->SetNext(nullptr);
  object->SetPrev(nullptr);
  --count;
  return true;
}

// Gives Remove (1) to every object of the chain, in chain order, and drops the chain's references.
template <class Object>
void RemoveChain(Object*& first, Object*& last, int& count)
{
  VyrQelTopologicalObject* object = first;
  while (object)
  {
    VyrQelTopologicalObject* next = object->GetNext();
    object->Remove(1);
    object->Release();
    object = next;
  }
  first = nullptr;
  last = nullptr;
  count = 0;
}

template <class Object>
bool IsInChain(const VyrQelTopologicalObject* object, Object* first)
{
  for (const VyrQelTopologicalObject* chained = first; chained; chained = chained->GetNext())
    if (chained == object)
      return true;
  return false;
}
}  // namespace

VyrQelTopManager::VyrQelTopManager()
  : _StreamNumberMap(std::make_unique<VyrQelMapUIntToPtr>()),
    _FeaturesByFirstSupport(std::make_unique<VyrQelMapUIntToPtr>()),
    _FeaturesBySecondSupport(std::make_unique<VyrQelMapUIntToPtr>()),
    _FilteredStreamNumbers(std::make_unique<VyrQelHashITab>()),
    _GeometricAttributeKey(VyrGiveUniqueAttributeKey())
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTopManager");
  if (TopologyVersionSwitch().IsOn())
    _TopologyVersion = TopologyVersionFromEnvironment();
}

void VyrQelTopManager::TopologyOwnedDeleter::operator()(VyrQelTopOperatorManager* operators) const
{
  VyrQelTopLayerServices::Get()->DeleteOperatorManager(operators);
}

void VyrQelTopManager::TopologyOwnedDeleter::operator()(VyrQelTopologyStreamResult* result) const
{
  VyrQelTopLayerServices::Get()->DeleteStreamResult(result);
}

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

HRESULT VyrQelTopManager::Initialize(VyrIQelTopology* topology, VyrIQelMeshPart* meshPart, VyrQelTessSupport* support)
{
  if (!topology || !support)
    return VYR_QEL_LOG_ERROR("\"Invalid arguments\"", E_INVALIDARG);

  _Topology = topology;
  _Topology->AddRef();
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
  configuration->Update("Update");
  VyrQelWdnServices::SetSoftwareConfiguration(configuration);
  _SoftwareConfiguration = configuration;  // the reference that GetSoftwareConfiguration gave
  _TopData = std::make_unique<VyrTopData>(_SoftwareConfiguration);

  const VyrBody* body = _SupportDefinition->GetBody();
  if (!body)
    return E_UNEXPECTED;
  _GeometryFactory = body->GetFactory();
  _EvalToolKit = std::make_unique<VyrPvqTopMathEvalToolKit>(_GeometryFactory);

  int lowest = 0;
  int highest = 0;
  int domains = 0;
  VyrQelWdnServices::GetDimensions(body, lowest, highest, domains);
  _TopologyDimension = highest == 1 ? 1 : 2;

  return Init();
}

HRESULT VyrQelTopManager::Init()
{
  _Step = VyrQelStepInitialized;
  SetNotFlag(VyrQelTopManagerFlag::Deleted);
  SetNotFlag(VyrQelTopManagerFlag::RemeshRequested);
  for (KeyPools& keys : _Keys)
    keys = KeyPools{};
  _ForcedUndoContext = 0;
  if (TopPrintSwitch().IsOn())
    new VyrQelTopPrint();  // the newest print switch is the current one; none is destroyed
  _VisualizationFilter.word = kVyrQelTopInitialVisualizationFilter;
  _UnchainedObjects = VyrQelTopLists::Make(true);
  _OperatorManager.reset(VyrQelTopLayerServices::Get()->NewOperatorManager(this));
  _GlobalSpecifications = std::make_unique<VyrQelTopGlobalSpecifications>(_Topology);
  return _GlobalSpecifications->LoadParameters();
}

void VyrQelTopManager::Remove()
{
  SetFlag(VyrQelTopManagerFlag::RemovalInProgress);
  _Step = VyrQelStepRemoved;

  VyrQelTopOutside::Release(_PartitionManager);
  _PartitionManager = nullptr;
  _OperatorManager.reset();

  if (_MeshPart)
    VyrQelEventsServices::DispatchDeleteEvent(_Topology, kNotifyTarget, _MeshPart);

  while (VyrQelTopProjectCurve* projection = _FirstCurveProjection)
  {
    _FirstCurveProjection = projection->GetNext();
    projection->Release();
  }

  RemoveChain(_FirstRegion, _LastRegion, _NumberOfRegions);
  RemoveChain(_FirstVolume, _LastVolume, _NumberOfVolumes);
  RemoveChain(_FirstDomain, _LastDomain, _NumberOfDomains);
  if (_ExternalContours)
  {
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
    for (int i = 0; i < VyrQelTopLists::Count(_UnchainedObjects.get()); ++i)
      if (VyrQelTopologicalObject* object = VyrQelTopLists::At(*_UnchainedObjects, i))
        object->Release();
    _UnchainedObjects.reset();
  }

  _GlobalSpecifications.reset();
  SetFlag(VyrQelTopManagerFlag::Deleted);
  _TessSupport = nullptr;
  VyrQelWdnServices::SetSoftwareConfiguration(nullptr);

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

// -- Creation --------------------------------------------------------------------------------------
// The object is made with the chain head as next and takes its stream number in its constructor.
// When its kind refuses the arguments, its number leaves the map and the object is released: the
// chains and counts stay as they were.

namespace
{
// An edge's constructor has already entered it in the edge lists of its vertices and taken a
// reference of each; a refused edge leaves them again, so that no vertex keeps a released edge.
void UnlinkRefused(VyrQelTopologicalObject* object)
{
  if (object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->DeleteEdge(edge);
  // The references go last: the vertices stay alive while their state is set back.
  if (start)
    start->AddRef();
  if (end)
    end->AddRef();
  edge->SetVertices(nullptr, nullptr);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
    {
      vertex->SetTopologicalState();
      vertex->Release();
    }
}
}  // namespace

template <class Kind, class Head>
Kind* VyrQelTopManager::Adopt(Kind* object, HRESULT initialised, Head*& first, Head*& last, int& count)
{
  if (FAILED(initialised))
  {
    // The constructor linked the old head back to the object; the head has no predecessor again.
    if (VyrQelTopologicalObject* next = object->GetNext())
      next->SetPrev(nullptr);
    object->SetNext(nullptr);
    UnlinkRefused(object);
    RemoveFromStreamNumberMap(object);
    object->Release();
    return nullptr;
  }
  ChainAtHead(object, first, last, count);
  return object;
}

VyrQelTopVertex* VyrQelTopManager::AdoptVertex(VyrQelTopVertex* vertex, HRESULT initialised)
{
  if (!Adopt(vertex, initialised, _FirstVertex, _LastVertex, _NumberOfVertices))
    return nullptr;
  InsertTopObjectInGrid(vertex);
  return vertex;
}

namespace
{
constexpr int kActiveExternal = 3;
constexpr int kExternalCreatedByCapture = 0x400003;

int StatusOr(int status, int fallback) { return status ? status : fallback; }
constexpr int kWireInitKind = 3;  // what a wire edge is initialised with
}  // namespace

VyrQelTopVertexTopo* VyrQelTopManager::CreateVertexTopo(VyrVertex* cadVertex, double coordinates[3])
{
  auto* vertex = new VyrQelTopVertexTopo(_FirstVertex, this, kActiveExternal);
  return static_cast<VyrQelTopVertexTopo*>(AdoptVertex(vertex, vertex->Init(cadVertex, coordinates)));
}

VyrQelTopVertexCut* VyrQelTopManager::CreateVertexCut(VyrQelTopEdge* edge, double ratio, int mode)
{
  auto* vertex = new VyrQelTopVertexCut(_FirstVertex, this, kActiveExternal);
  return static_cast<VyrQelTopVertexCut*>(AdoptVertex(vertex, vertex->Init(edge, ratio, mode)));
}

VyrQelTopVertexMerge* VyrQelTopManager::CreateVertexMerge(VyrQelTopVertex* mother, VyrQelTopVertex* father,
                                                          short mergeStatus, VyrQelTopEdge* supportEdge)
{
  auto* vertex = new VyrQelTopVertexMerge(_FirstVertex, this, kActiveExternal);
  return static_cast<VyrQelTopVertexMerge*>(
    AdoptVertex(vertex, vertex->Init(mother, father, mergeStatus, supportEdge)));
}

VyrQelTopVertexOnFace* VyrQelTopManager::CreateVertexOnFace(const VyrQel2DPointOnSupport* point)
{
  auto* vertex = new VyrQelTopVertexOnFace(_FirstVertex, this, point, Mask(VyrQelTopStatus::Active));
  return static_cast<VyrQelTopVertexOnFace*>(AdoptVertex(vertex, S_OK));
}

VyrQelTopVertexOnTess* VyrQelTopManager::CreateVertexOnTess(const VyrQel2DPointOnSupport* point)
{
  auto* vertex = new VyrQelTopVertexOnTess(_FirstVertex, this, point, kActiveExternal);
  return static_cast<VyrQelTopVertexOnTess*>(AdoptVertex(vertex, S_OK));
}

VyrQelTopVertexExternal* VyrQelTopManager::CreateVertexExternal(int flags, VyrCell* cell, VyrQelPath* path,
                                                                double tolerance, short status, int reserved,
                                                                int externalNumber)
{
  auto* vertex = new VyrQelTopVertexExternal(_FirstVertex, this, StatusOr(status, kActiveExternal));
  return static_cast<VyrQelTopVertexExternal*>(
    AdoptVertex(vertex, vertex->Init(flags, reserved, path, cell, tolerance, externalNumber)));
}

VyrQelTopEdgeTopo* VyrQelTopManager::CreateEdgeTopo(VyrQelTessCurve* curve, VyrQelTopVertex* start,
                                                    VyrQelTopVertex* end)
{
  if (!curve)
    return nullptr;
  auto* edge = new VyrQelTopEdgeTopo(_FirstEdge, this, kActiveExternal, start, end);
  return Adopt(edge, edge->Init(curve), _FirstEdge, _LastEdge, _NumberOfEdges);
}

namespace
{
// A new edge takes the connex component of what it was made from, when that has one.
template <class Edge, class Source>
Edge* WithConnexComponent(Edge* edge, const Source* source)
{
  if (edge && source && source->GetConnexComponent())
    edge->SetConnexComponent(source->GetConnexComponent());
  return edge;
}
}  // namespace

VyrQelTopEdgeCut* VyrQelTopManager::CreateEdgeCut(VyrQelTopEdge* parent, int status, VyrQelTopVertex* start,
                                                  VyrQelTopVertex* end)
{
  auto* edge = new VyrQelTopEdgeCut(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::Active)), start, end);
  return WithConnexComponent(Adopt(edge, edge->Init(parent), _FirstEdge, _LastEdge, _NumberOfEdges), parent);
}

VyrQelTopEdgeMerge* VyrQelTopManager::CreateEdgeMerge(VyrQelTopEdge* first, VyrQelTopEdge* second, int mergeStatus,
                                                      int status, VyrQelTopVertex* start, VyrQelTopVertex* end)
{
  auto* edge = new VyrQelTopEdgeMerge(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::Active)), start, end);
  return WithConnexComponent(Adopt(edge, edge->Init(first, second, mergeStatus), _FirstEdge, _LastEdge,
                                   _NumberOfEdges),
                             first);
}

VyrQelTopEdgeOnFace* VyrQelTopManager::CreateEdgeOnFace(VyrQelTopFace* face, int status, VyrQelTopVertex* start,
                                                        VyrQelTopVertex* end, VyrQelTessCurve* curve)
{
  auto* edge = new VyrQelTopEdgeOnFace(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::External)), start, end);
  return WithConnexComponent(Adopt(edge, edge->Init(face, curve), _FirstEdge, _LastEdge, _NumberOfEdges), face);
}

VyrQelTopEdgeOnTess* VyrQelTopManager::CreateEdgeOnTess(VyrQelTopFace* face, int status, VyrQelTopVertex* start,
                                                        VyrQelTopVertex* end, VyrQelTessCurve* curve)
{
  auto* edge = new VyrQelTopEdgeOnTess(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::External)), start, end);
  return WithConnexComponent(Adopt(edge, edge->Init(face, curve), _FirstEdge, _LastEdge, _NumberOfEdges), face);
}

VyrQelTopEdgeExternal* VyrQelTopManager::CreateEdgeExternal(VyrQelTopProjectCurve* projection,
                                                            VyrQelTopVertex* start, VyrQelTopVertex* end,
                                                            VyrQelTessCurve* curve, unsigned char creationFlag,
                                                            int sourceNumber)
{
  auto* edge = new VyrQelTopEdgeExternal(_FirstEdge, this, creationFlag ? kExternalCreatedByCapture : kActiveExternal,
                                         start, end);
  return Adopt(edge, edge->Init(projection, curve, sourceNumber), _FirstEdge, _LastEdge, _NumberOfEdges);
}

VyrQelTopEdgeWire* VyrQelTopManager::CreateEdgeWire(int status, VyrQelTopEdge* first, short orientation)
{
  auto* edge = new VyrQelTopEdgeWire(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::Active)), nullptr,
                                     nullptr);
  return WithConnexComponent(
      Adopt(edge, edge->Init(kWireInitKind, first, orientation), _FirstEdge, _LastEdge, _NumberOfEdges),
      first);
}

VyrQelTopFace* VyrQelTopManager::CreateFace(VyrQelTessFace* tessFace, int status, short orientation)
{
  auto* face = new VyrQelTopFace(_FirstFace, this, tessFace, status, orientation);
  return Adopt(face, S_OK, _FirstFace, _LastFace, _NumberOfFaces);
}

VyrQelTopDomain* VyrQelTopManager::CreateDomain(VyrQelTopFace* face, int status)
{
  auto* domain = new VyrQelTopDomain(_FirstDomain, this, StatusOr(status, Mask(VyrQelTopStatus::Active)));
  Adopt(domain, S_OK, _FirstDomain, _LastDomain, _NumberOfDomains);
  if (face)
    domain->AddFace(face);
  return domain;
}

VyrQelTopVolume* VyrQelTopManager::CreateVolume(VyrVolume* cadVolume, short orientation)
{
  auto* volume = new VyrQelTopVolume(_FirstVolume, this, cadVolume, Mask(VyrQelTopStatus::Active), orientation);
  return Adopt(volume, S_OK, _FirstVolume, _LastVolume, _NumberOfVolumes);
}

VyrQelTopRegion* VyrQelTopManager::CreateRegion(VyrQelTopVolume* volume, int status)
{
  auto* region = new VyrQelTopRegion(_FirstRegion, this, volume, status);
  return Adopt(region, S_OK, _FirstRegion, _LastRegion, _NumberOfRegions);
}

VyrQelTopProjectCurve* VyrQelTopManager::CreateCurveProjection(VyrEdge* cadEdge, VyrQelPath* path, int mode,
                                                               double tolerance)
{
  _FirstCurveProjection = new VyrQelTopProjectCurve(_FirstCurveProjection, this, mode, cadEdge, path, tolerance);
  return _FirstCurveProjection;
}

// -- Stream numbers ----------------------------------------------------------------------------------

unsigned VyrQelTopManager::CreateStreamNumber(VyrQelTopologicalObject* object)
{
  if (!object || !_OperatorManager)
    return 0;
  const unsigned number = VyrQelTopLayerServices::Get()->CreateStreamNumber(_OperatorManager.get(), object);
  if (number)
    AddStreamNumberInMap(number, object);
  return number;
}

void VyrQelTopManager::AddStreamNumberInMap(unsigned number, VyrQelTopologicalObject* object)
{
  _StreamNumberMap->Add(number, object);
}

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
  void* object = nullptr;
  _StreamNumberMap->Lookup(number, object);
  return static_cast<VyrQelTopologicalObject*>(object);
}

// -- Chains ------------------------------------------------------------------------------------------

HRESULT VyrQelTopManager::ChainObject(VyrQelTopologicalObject* object)
{
  if (!object)
    return E_UNEXPECTED;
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
  default: return VYR_QEL_LOG_ERROR("\" ChainObject : Invalid object type\"", E_FAIL);
  }
  if (VyrQelTopManager* owner = object->GetTopManager())
    owner->InvalidatePartitionManager();
  object->SetFlag(VyrQelTopStatus::Modified);
  object->AddRef();  // the chain's reference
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

HRESULT VyrQelTopManager::UnChainObject(VyrQelTopologicalObject* object, unsigned char keep)
{
  if (!object)
    return E_FAIL;
  const HRESULT unchained = UnChain(object);
  if (FAILED(unchained))
    return unchained;
  InvalidatePartitionManager();
  object->SetFlag(VyrQelTopStatus::Modified);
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
  object->Remove(removeFromMap);
  const HRESULT unchained = UnChainObject(object, keep);
  return FAILED(unchained) ? unchained : S_OK;
}

HRESULT VyrQelTopManager::DeleteAll(VyrQelTopologicalObject*& head)
{
  while (head)
  {
    VyrQelTopologicalObject* next = head->GetNext();
    head->Remove(1);
    head->Release();
    head = next;
  }
  return S_OK;
}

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
  if (!_ExternalContours)
    _ExternalContours = VyrQelTopLists::Make(false);
  VyrQelTopLists::Append(*_ExternalContours, contour);
}

// -- Studio partitions --------------------------------------------------------------------------------

HRESULT VyrQelTopManager::SetPartitionManager(VyrIQelStPartitionManager* partitionManager)
{
  VyrQelTopOutside::Hold(partitionManager);
  VyrQelTopOutside::Release(_PartitionManager);
  _PartitionManager = partitionManager;
  return S_OK;
}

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

// -- Counts --------------------------------------------------------------------------------------------

VyrQelTopologicalObject* VyrQelTopManager::GetFirstObject(VyrQelTopologicalDimension dimension) const
{
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex: return _FirstVertex;
  case VyrQelTopologicalDimension::Edge: return _FirstEdge;
  case VyrQelTopologicalDimension::Domain: return _FirstDomain;
  case VyrQelTopologicalDimension::Face: return _FirstFace;
  case VyrQelTopologicalDimension::Volume: return _FirstVolume;
  case VyrQelTopologicalDimension::Region: return _FirstRegion;
  default: return nullptr;
  }
}

int VyrQelTopManager::GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension dimension) const
{
  const int activeExternal = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);
  int count = 0;
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex:
    for (const VyrQelTopologicalObject* vertex = _FirstVertex; vertex; vertex = vertex->GetNext())
      count += vertex->HasStatus(activeExternal);
    return count;
  case VyrQelTopologicalDimension::Edge:
    for (const VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
      if (edge->HasStatus(activeExternal) && (!_FirstFace || edge->GetFirstUse()))
        ++count;
    return count;
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour: return 0;
  default:
    for (const VyrQelTopologicalObject* object = GetFirstObject(dimension); object; object = object->GetNext())
      count += object->IsActive() ? 1 : 0;
    return count;
  }
}

int VyrQelTopManager::GetNumberOfContours() const
{
  int count = 0;
  for (const VyrQelTopologicalObject* domain = _FirstDomain; domain; domain = domain->GetNext())
    count += domain->GetNumberOfParents();
  return count;
}

int VyrQelTopManager::GetNumberOfFreeOrNonManifoldEdges(unsigned char stopAtFirst) const
{
  int count = 0;
  for (const VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
    if (edge->GetNumberOfEdgeUse() != 2)
    {
      ++count;
      if (stopAtFirst)
        return 1;
    }
  return count;
}

unsigned char VyrQelTopManager::IsInDatabase(VyrQelTopologicalDimension dimension,
                                             const VyrQelTopologicalObject* object) const
{
  if (!object)
    return 0;
  if (object->GetNext() || object->GetPrev())
    return 1;
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex: return IsInChain(object, _FirstVertex);
  case VyrQelTopologicalDimension::Edge: return IsInChain(object, _FirstEdge);
  case VyrQelTopologicalDimension::Domain: return IsInChain(object, _FirstDomain);
  case VyrQelTopologicalDimension::Volume: return IsInChain(object, _FirstVolume);
  case VyrQelTopologicalDimension::Region: return IsInChain(object, _FirstRegion);
  default: return 0;
  }
}

HRESULT VyrQelTopManager::GetListOfUnChained(VyrQelTopologicalDimension dimension,
                                             VyrQelListOfTopologicalObject& objects) const
{
  if (!_UnchainedObjects)
    return E_FAIL;
  for (int i = 0; i < VyrQelTopLists::Count(_UnchainedObjects.get()); ++i)
  {
    VyrQelTopologicalObject* object = VyrQelTopLists::At(*_UnchainedObjects, i);
    if (object && object->GetDimension() == dimension)
      VyrQelTopLists::Append(objects, object);
  }
  return S_OK;
}

unsigned char VyrQelTopManager::IsClosedSurfaceTopology() const
{
  return (_SupportDimension == 2 || _SupportDimension == 3) && _NumberOfExternalContours <= 0 ? 1 : 0;
}

// -- Context -------------------------------------------------------------------------------------------

void VyrQelTopManager::SetTopologyStreamResult(VyrQelTopologyStreamResult* result)
{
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
  if (configuration == _SoftwareConfiguration)
    return S_OK;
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
  return _GlobalSpecifications ? _GlobalSpecifications->IsSimplificationRequested() : 0;
}

// -- Flags ----------------------------------------------------------------------------------------------

int VyrQelTopManager::IsFlagged(int mask) const { return mask <= 0 ? -1 : (_Flags & mask); }

void VyrQelTopManager::SetFlag(int mask)
{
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
unsigned char VyrQelTopManager::IsRemeshRequested() const { return IsFlagged(VyrQelTopManagerFlag::RemeshRequested) ? 1 : 0; }
unsigned char VyrQelTopManager::IsDeleted() const { return IsFlagged(VyrQelTopManagerFlag::Deleted) ? 1 : 0; }
void VyrQelTopManager::DoNotConcatenation() { SetFlag(VyrQelTopManagerFlag::NoConcatenation); }
void VyrQelTopManager::DoConcatenation() { SetNotFlag(VyrQelTopManagerFlag::NoConcatenation); }
int VyrQelTopManager::Concatenate() const { return IsFlagged(VyrQelTopManagerFlag::NoConcatenation) ? 0 : 1; }

// -- Maintenance ----------------------------------------------------------------------------------------

void VyrQelTopManager::ActivateAllTessFace(int count, VyrQelTessFace** faces)
{
  if (!_TessSupport)
    return;
  if (count == 0)
  {
    _TessSupport->SetAllCurrentFaces();
    return;
  }
  std::vector<VyrQelTessFace*> current;
  current.reserve(static_cast<std::size_t>(count));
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

HRESULT VyrQelTopManager::UpdateRegions(VyrQelTopDomain* domain, VyrQelTopDomain* newDomains[2])
{
  if (!domain)
    return E_INVALIDARG;
  if (VyrQelTopologyMemento* memento = GetCurrentMemento())
    VyrQelTopLayerServices::Get()->SaveDomainRegions(memento, domain);
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  for (int r = 0; r < count; ++r)
  {
    const short orientation = domain->GetOrientation(regions[r]);
    for (int d = 0; d < 2; ++d)
      if (newDomains[d])
        regions[r]->AddFather(newDomains[d], orientation);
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

#include "VyrQelTopOperatorManager.h"

#include "VyrEQelTopologyStream.h"
#include "VyrMarshal.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopologicalObject.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrListPtrVyrCell.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrRawCollint.h"

#include <algorithm>
#include <map>
#include <vector>

VyrQelTopOperatorManager::VyrQelTopOperatorManager(VyrQelTopManager* manager)
    : _Archive(std::make_unique<VyrMarshal>(VyrMarshalMode::Write)),
      _Manager(manager)
{
  _Archive->OpenArchiving();
}

VyrQelTopOperatorManager::~VyrQelTopOperatorManager()
{
  _Archive->CloseArchiving();
  VyrQelTopOperStream::DestroyChain(_FirstRecord);
  _FirstRecord = nullptr;
  _LastRecord = nullptr;
  _ReplayTable = nullptr;
}

HRESULT VyrQelTopOperatorManager::RegisterStream(VyrMarshal* archive)
{
  if (!archive || !_Manager)
    return VYR_FAIL("there is no archive or no topology manager");
  const std::uint32_t length = archive->FlushDataLength();
  std::vector<unsigned char> bytes(length);
  if (length > 0 && FAILED(archive->FlushMarshalData(bytes.data(), length)))
    return VYR_FAIL("the archive's data could not be flushed");
  VyrQelTopOperStream* record = VyrQelTopOperStream::Create(bytes.data(), length);
  if (!record)
    return E_OUTOFMEMORY;
  // The manager hands the append to an open memento, which can cut it off again.
  _Manager->RegisterStream(_LastRecord, record, static_cast<int>(_RecordCount));
  if (_LastRecord)
    _LastRecord->SetNext(record);
  else
    _FirstRecord = record;
  _LastRecord = record;
  ++_RecordCount;
  return S_OK;
}

std::uint32_t VyrQelTopOperatorManager::CreateStreamNumber(VyrQelTopologicalObject* object)
{
  if (!object || !_Manager)
    return 0;
  _Manager->RegisterStreamNumber(_MaxStreamNumber);
  // A full table refuses the object; the number is given all the same.
  if (_ReplayTable)
    _ReplayTable->AddStreamedObject(object);
  return ++_MaxStreamNumber;
}

VyrQelTopologicalObject* VyrQelTopOperatorManager::GetObjectFromStreamNumber(std::uint32_t number) const
{
  if (!_ReplayTable || number == 0)
    return nullptr;
  return _ReplayTable->GetStreamedObject(number);
}

void VyrQelTopOperatorManager::SetObjectFromStreamNumber(std::uint32_t number,
                                                         VyrQelTopologicalObject* object)
{
  // A removed object is cleared with a null, so that later records do not resolve to it.
  if (_ReplayTable && number > 0)
    _ReplayTable->SetStreamedObject(number, object);
}

namespace
{
// Late types of the specifications whose records name cells of other bodies, with the context that
// their connectors are read in (1 vertices, 2 edges).
struct ExternalKind
{
  const char* lateType;
  int context;
};
constexpr ExternalKind kExternalKinds[] = {
    {"VyrQelExternalPointLocalSpec", 1},     {"VyrQelExternalPointLocalSpec_Memory", 1},
    {"VyrQelExternalCurveLocalSpec", 2},     {"VyrQelExternalCurveLocalSpec_Memory", 2},
    {"VyrQelExternalCurveWeldLocalSpec", 2}, {"VyrQelStudioFaceCaptureSpec", 2},
    {"VyrQelStudioFaceCaptureSpec_Memory", 2},
};
constexpr int kGuidedConnection = 1;

// The bodies that the records may point to, in parallel lists; a body is kept once per body tag.
struct BodyEntries
{
  VyrQelListOfPath paths;
  std::vector<VyrBody*> bodies;
  VyrRawCollint cards;
  std::vector<unsigned> tags;
  VyrQelMapUIntToPtr tagTable{32, 100};
  std::map<unsigned, std::vector<VyrBody*>> recorded;

  // The body of a path, or for a path without one the body of the first cell of its supports.
  static VyrBody* BodyOf(VyrQelPath* path)
  {
    VyrBody* body = nullptr;
    if (SUCCEEDED(VyrQelPathServices::GetBody(path, body)) && body)
      return body;
    VyrListPtrVyrCell cells;
    VyrQelPathServices::GetCellsOfSupport(path, cells, nullptr, -1, 0, 0, 0);
    return cells.Size() > 0 && cells[1] ? cells[1]->GetBody() : nullptr;
  }

  void Add(VyrQelPath* path, int card, bool once)
  {
    VyrBody* body = BodyOf(path);
    const unsigned tag = body ? body->GetTag() : 0u;
    std::vector<VyrBody*>& known = recorded[tag];
    if (once && std::find(known.begin(), known.end(), body) != known.end())
      return;
    known.push_back(body);
    paths.Append(path);
    bodies.push_back(body);
    cards.Append(card);
    tags.push_back(tag);
    void* held = nullptr;
    if (body && tag != 0 && tagTable.Lookup(tag, held) < 0)
      tagTable.Add(tag, body);
  }
};

bool IsOfKind(VyrBaseUnknown* specification, const char* lateType)
{
  const VyrBaseUnknown* host = specification->GetImpl(0) ? specification->GetImpl(0)->GetExtendedObject() : nullptr;
  return host ? host->IsAKindOf(lateType) : specification->IsAKindOf(lateType);
}

void AppendSpecifications(VyrBaseUnknown* component, const char* type, VyrListValVyrBaseUnknown_var& specifications)
{
  void* found = nullptr;
  if (!component || FAILED(component->QueryInterface(IID_VyrIQelLocalSpecificationAccess, &found)) || !found)
    return;
  auto* access = static_cast<VyrIQelLocalSpecificationAccess*>(found);
  VyrListValVyrBaseUnknown_var listed;
  access->GetSpecifications(type, listed);
  access->Release();
  for (const VyrBaseUnknown_var& specification : listed)
    specifications.Append(specification);
}

// The connectors of one external specification: their supports, and for a guided connection the
// paths of its guides when it has a width.
void AddConnectors(VyrIQelLocalSpecification* local, int context, int card, VyrQelPath* partSupport,
                   BodyEntries& entries)
{
  VyrQelListOfPath connectors;
  if (FAILED(local->GetSupports("ConnectorList", connectors)))
    return;
  for (int i = 1; i <= connectors.Size(); ++i)
  {
    VyrQelPath* connector = connectors[i];
    if (!connector)
      continue;
    VyrQelPathServices::SetContext(connector, 0, context);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(connector, supports);
    VyrBaseUnknown* leaf = connector->GetLastObject();
    const VyrIQelTopologyConnectionServices_var services(leaf);
    if (services)
    {
      int kind = 0;
      if (FAILED(services->ClassifyConnector(partSupport, supports, kind)))
        continue;
      if (kind == kGuidedConnection)
      {
        VyrQelListOfPath guides;
        VyrQelListOfPath sides[2];
        double width = 0.0;
        if (FAILED(services->GetConnectorGeometry(connector, guides, sides, width)))
          continue;
        if (width > 0.0)
          for (int g = 1; g <= guides.Size(); ++g)
          {
            VyrBody* body = nullptr;
            if (guides[g] && SUCCEEDED(VyrQelPathServices::GetBody(guides[g], body)) && body)
            {
              VyrQelPathServices::SetLoadingMode(guides[g]);
              entries.Add(guides[g], card, false);
            }
          }
      }
    }
    for (int k = 1; k <= supports.Size(); ++k)
      if (supports[k])
      {
        VyrQelPathServices::SetLoadingMode(supports[k]);
        entries.Add(supports[k], card, true);
      }
  }
}
}  // namespace

HRESULT VyrQelTopOperatorManager::CollectExternalSpecGeometries(VyrIQelMeshPart* meshPart,
                                                                VyrBaseUnknown* specificationHolder)
{
  if (!meshPart || !specificationHolder || !meshPart->GetMeshManager() || !meshPart->GetAssociativity())
    return E_FAIL;

  // The parts of this platform belong to no group: the parent geometry is the part's own.
  VyrQelListOfPath* parents = nullptr;
  VyrQelMeshPartServicesPrivate::GetParentGeometry(meshPart, parents);
  const std::unique_ptr<VyrQelListOfPath> ownedParents(parents);

  VyrListValVyrBaseUnknown_var specifications;
  AppendSpecifications(specificationHolder, "", specifications);
  // The mesher carries specifications of its own: its face captures, and the projected points and
  // curves that the analyst put on it; the memory mesher lists them under their memory late types.
  // A mesher that is itself the holder has been listed whole already.
  VyrBaseUnknown* mesher = meshPart->GetComponent("Mesh");
  if (mesher != specificationHolder)
    for (const ExternalKind& kind : kExternalKinds)
      AppendSpecifications(mesher, kind.lateType, specifications);
  if (specifications.Size() == 0 && (!parents || parents->Size() == 0))
    return S_FALSE;

  BodyEntries entries;
  for (int i = 1; parents && i <= parents->Size(); ++i)
    if ((*parents)[i])
      entries.Add((*parents)[i], i, false);

  VyrQelPath* partSupport = meshPart->GetSupport(1);
  for (const VyrBaseUnknown_var& object : specifications)
  {
    const VyrIQelTopologySpecification_var topological(object);
    const VyrIQelLocalSpecification_var local(object);
    unsigned number = 0;
    if (!topological || !local || FAILED(topological->GetCreationNumber(number)))
      continue;
    for (const ExternalKind& kind : kExternalKinds)
      if (IsOfKind(local.Get(), kind.lateType))
      {
        AddConnectors(local.Get(), kind.context, -static_cast<int>(number), partSupport, entries);
        break;
      }
  }
  if (partSupport)
    partSupport->Release();

  _BodyTable = std::make_unique<VyrQelTopBodyTable>();
  return _BodyTable->Build(&entries.tagTable, entries.paths, entries.bodies, entries.cards, entries.tags);
}

HRESULT VyrQelTopOperatorManager::SetMaxStreamNumber(std::uint32_t number)
{
  _MaxStreamNumber = number;
  if (_ReplayTable)
    _ReplayTable->SetNumberOfStreamedObjects(number);
  return S_OK;
}

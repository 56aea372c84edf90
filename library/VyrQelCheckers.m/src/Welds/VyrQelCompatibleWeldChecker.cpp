/*
 * Collects the connection mesh parts of a model with their parent parts, checks the weld
 * specifications of those parents, and reports the welds found not compatible. Initialize or
 * InitializeWithMeshParts fills the part maps, Execute goes through the parts to check, and the
 * queries then read the weld records. Lists count from 1 here, while the record indices taken and
 * returned by the queries count from 0. Reset frees the records and the connection lists, so
 * pointers obtained from queries do not outlive it.
 */
#include "VyrQelCompatibleWeldChecker.h"

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrQelCompatibleWeld.h"
#include "VyrQelGeomWire.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelPath.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrTrace.h"
#include "VyrQelWeldSpecifications.h"

namespace
{
// The connection services of the object that a path designates, or null.
VyrIQelTopologyConnectionServices_var ConnectionOf(VyrQelPath* path)
{
  // The handle is tested by callers as a condition, so a null path and an object without these
  // services look the same to them.
  return VyrIQelTopologyConnectionServices_var(path ? path->GetLastObject() : nullptr);
}

std::string NameOf(VyrBaseUnknown* object)
{
  // Returned as a string of its own; in the trace calls the temporary lives until the call ends,
  // which keeps the pointer from c_str valid.
  return VyrQelTraceServices::BuildNLSName(object).ConvertToChar();
}
}  // namespace

// -- The weld record ------------------------------------------------------------------------------

void VyrQelCompatibleWeld::Clear()
{
  // Empties the lists without freeing what the pointers in them designate; Destroy does that
  // first.
  wires.RemoveAll();
  meshParts.RemoveAll();
  specifications.RemoveAll();
  paths.RemoveAll();
  feEntities.RemoveAll();
  coordinates.RemoveAll();
  sharedAbscissas.RemoveAll();
  overlappingCoordinates.RemoveAll();
  overlappingWelds.RemoveAll();
  // A cleared record counts as compatible and so is not reported until a check sets this to 0.
  compatible = 1;
}

// Frees what the record owns. Wires are counted objects and are released, while entity lists and
// number lists are deleted. Mesh parts, specifications and paths are not deleted here.
void VyrQelCompatibleWeld::Destroy()
{
  for (int k = 1; k <= wires.Size(); ++k)
    if (auto* wire = static_cast<VyrQelGeomWire*>(wires[k]))
      wire->Release();
  for (int k = 1; k <= feEntities.Size(); ++k)
    delete static_cast<VyrQelListOfFEEntities*>(feEntities[k]);
  // Coordinates are nested: each entry is a list of pointers to number lists, so the inner lists
  // go before the outer one.
  for (int k = 1; k <= coordinates.Size(); ++k)
    if (auto* lists = static_cast<VyrQelArrayOfPtr*>(coordinates[k]))
    {
      for (int l = 1; l <= lists->Size(); ++l)
        delete static_cast<VyrRawColldouble*>((*lists)[l]);
      delete lists;
    }
  for (int k = 1; k <= sharedAbscissas.Size(); ++k)
    delete static_cast<VyrRawColldouble*>(sharedAbscissas[k]);
  for (int k = 1; k <= overlappingCoordinates.Size(); ++k)
    delete static_cast<VyrRawColldouble*>(overlappingCoordinates[k]);
  // Leaves no dangling pointers behind, so a second call finds nothing to free.
  Clear();
}

// -- Life ------------------------------------------------------------------------------------------

VyrQelCompatibleWeldChecker::VyrQelCompatibleWeldChecker()
{
  // The first map leads from a parent part to the list of its connections, and that list is owned
  // by this object. The second leads from a connection object to its mesh part, which is only
  // borrowed.
  _connectionsOfPart.Initialize(32, 100);
  _connectionPartOf.Initialize(32, 100);
}

VyrQelCompatibleWeldChecker::~VyrQelCompatibleWeldChecker()
{
  Reset();
}

// Returns the checker to its empty state; both initialisations and the destructor go through here.
HRESULT VyrQelCompatibleWeldChecker::Reset()
{
  if (_manager)
    _manager->Release();
  _manager = nullptr;
  _partsToCheck.RemoveAll();
  // The lists are reachable only through the map values, so they are deleted before the map is set
  // up again.
  for (const auto& entry : _connectionsOfPart)
    delete static_cast<VyrQelListOfMeshPart*>(entry.value);
  _connectionsOfPart.Initialize(32, 100);
  _connectionPartOf.Initialize(32, 100);
  for (int i = 1; i <= _welds.Size(); ++i)
    if (auto* record = static_cast<VyrQelCompatibleWeld*>(_welds[i]))
    {
      // Destroy has to come before the delete, while the record's lists still lead to the objects
      // it owns.
      record->Destroy();
      delete record;
    }
  _welds.RemoveAll();
  return S_OK;
}

// -- Initialisation ----------------------------------------------------------------------------------

bool VyrQelCompatibleWeldChecker::IsValid(VyrIQelMeshPart* part) const
{
  if (!part || !part->IsATypeOf("Connection"))
    return false;
  VyrQelPath* support = part->GetSupport(1);
  // The services are fetched while the path is still held, then the path is released.
  const VyrIQelTopologyConnectionServices_var connection = ConnectionOf(support);
  if (support)
    support->Release();
  return connection && connection->IsConnectionValid() != 0;
}

// Remembers which mesh part stands for a connection object. Execute uses this to turn the impacted
// paths back into mesh parts.
void VyrQelCompatibleWeldChecker::MapConnection(VyrIQelMeshPart* connection)
{
  VyrQelPath* support = connection->GetSupport(1);
  if (!support)
    return;
  if (VyrBaseUnknown* object = support->GetLastObject())
    _connectionPartOf.Add(object, connection);
  support->Release();
}

// Files a connection under its parent parts and decides whether those parents are to be checked.
// `stop` is set only when the connection has no support. Missing services or a failed query for
// the parents leave the maps as they were, with S_OK.
HRESULT VyrQelCompatibleWeldChecker::CollectParents(VyrIQelMeshPart* connection, bool& stop)
{
  stop = false;
  bool accepted = static_cast<bool>(VyrIQelMeshPartPrivate_var(connection));
  VyrQelPath* support = connection->GetSupport(1);
  if (!support)
  {
    stop = true;
    return S_OK;
  }
  const VyrIQelTopologyConnectionServices_var services = ConnectionOf(support);
  support->Release();
  if (!services)
    return S_OK;

  VyrQelListOfMeshPart parents;
  if (FAILED(services->GetParentMeshParts(connection, parents)))
    return S_OK;
  if (parents.Size() == 0)
  {
    // With no parents neither loop below does anything, so this only keeps the connection from
    // being traced as valid.
    accepted = false;
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelCompatibleWeldChecker::Initialize: No parents mesh parts for meshPart=%s \n",
        NameOf(connection).c_str());
  }
  for (VyrIQelMeshPart* parent : parents)
  {
    if (!parent)
    {
      accepted = false;
      break;
    }
    // Seeding is asked only of parents that answer true here. One parent that fails the test
    // refuses the whole connection, not just itself.
    if (parent->IsNotInThicknessModel())
    {
      const VyrIQelMeshPartPrivate_var priv(parent);
      if (!priv || !priv->IsCompatibleSeeding())
      {
        accepted = false;
        break;
      }
    }
  }
  if (accepted)
    VyrQelTraceServices::_Print->TraPrint("VyrQelCompatibleWeldChecker::IsValid meshPart=%s \n",
                                          NameOf(connection).c_str());
  // Runs for refused connections too. If A and B are the parents and B fails, both still list the
  // connection, but neither is added to the parts to check on its account; another connection may
  // still add A.
  for (VyrIQelMeshPart* parent : parents)
  {
    if (!parent)
      continue;
    if (accepted)
      _partsToCheck.AppendUnique(parent);
    void* found = nullptr;
    // The list is made when the parent is met for the first time and shared by its later
    // connections.
    if (_connectionsOfPart.Lookup(parent, found) < 0 || !found)
    {
      found = new VyrQelListOfMeshPart();
      _connectionsOfPart.Add(parent, found);
    }
    static_cast<VyrQelListOfMeshPart*>(found)->AppendUnique(connection);
  }
  return S_OK;
}

// The old state is dropped before the manager is tested, so a refused call leaves the checker
// empty rather than on its previous model.
HRESULT VyrQelCompatibleWeldChecker::Initialize(VyrIQelMeshManager* manager)
{
  Reset();
  if (!manager)
    return E_INVALIDARG;
  if (!manager->GetMesh())
    return VYR_FAIL("the mesh manager has no mesh");
  _manager = manager;
  // This reference is given back by Reset.
  _manager->AddRef();
  VyrQelListOfMeshPart parts;
  manager->GetMeshParts(parts);
  for (VyrIQelMeshPart* part : parts)
  {
    if (!IsValid(part))
      continue;
    MapConnection(part);
    bool stop = false;
    VYR_TRY(CollectParents(part, stop));
    // Ends the collection without an error, and what was gathered so far is kept.
    if (stop)
      return S_OK;
  }
  return S_OK;
}

// An empty list is refused before Reset and leaves the earlier state in place, whereas a first
// part without manager or mesh is noticed only after the state has been dropped.
HRESULT VyrQelCompatibleWeldChecker::InitializeWithMeshParts(VyrQelListOfMeshPart& connectionParts)
{
  if (connectionParts.Size() == 0)
    return VYR_FAIL("no connection mesh part is listed");
  Reset();
  // The manager of the first listed part stands for the whole list, so the listed parts are
  // expected to share it.
  VyrIQelMeshPart* first = connectionParts[1];
  VyrIQelMeshManager* manager = first ? first->GetMeshManager() : nullptr;
  if (!manager || !manager->GetMesh())
    return VYR_FAIL("the first connection mesh part has no manager or mesh");
  VyrQelListOfMeshPart parts;
  manager->GetMeshParts(parts);
  // Maps the valid connections of the whole manager, not just the listed ones, so that an impacted
  // path can also be resolved to a connection outside the list.
  for (VyrIQelMeshPart* part : parts)
    if (IsValid(part))
      MapConnection(part);
  for (VyrIQelMeshPart* connection : connectionParts)
  {
    // A listed part without support is passed over: the connections after it still count.
    if (!connection)
      continue;
    VyrQelPath* support = connection->GetSupport(1);
    if (!support)
      continue;
    support->Release();
    bool stop = false;
    VYR_TRY(CollectParents(connection, stop));
  }
  return S_OK;
}

// -- The run ---------------------------------------------------------------------------------------------

HRESULT VyrQelCompatibleWeldChecker::RunChecks()
{
  // Parts whose specifications cannot be read, and specifications without a readable connector
  // list, are passed over, so one of them does not end the run.
  for (VyrIQelMeshPart* part : _partsToCheck)
  {
    if (!part)
      continue;
    VyrListValVyrBaseUnknown_var specifications;
    if (FAILED(VyrQelGetWeldSpecifications(part, specifications)))
      continue;
    for (int i = 1; i <= specifications.Size(); ++i)
    {
      const VyrIQelLocalSpecification_var specification(specifications[i].Get());
      if (!specification)
        continue;
      VyrQelListOfPath connectors;
      if (FAILED(specification->GetSupports("ConnectorList", connectors)))
        continue;
      for (VyrQelPath* connector : connectors)
        if (connector && ConnectionOf(connector))
          CheckConnection(part, specification, connector);
    }
  }
  // Comes last, once the connections of all the parts have been through their own check.
  return CheckSharedCompatibleWelds();
}

HRESULT VyrQelCompatibleWeldChecker::Execute()
{
  // S_OK tells that the run is over, not that the welds are compatible;
  // GetNumberOfNotCompatibleWeld answers that. The two lists are local, and GetImpacted is called
  // here for the trace it prints.
  RunChecks();
  VyrQelListOfMeshPart parts;
  VyrQelListOfPath paths;
  GetImpacted(parts, paths);
  return S_OK;
}

// Found connections are appended, so entries already in the caller's list stay there.
HRESULT VyrQelCompatibleWeldChecker::Execute(VyrQelListOfMeshPart& impactedConnections)
{
  RunChecks();
  VyrQelListOfMeshPart parts;
  VyrQelListOfPath paths;
  GetImpacted(parts, paths);
  for (VyrQelPath* path : paths)
  {
    VyrBaseUnknown* object = path ? path->GetLastObject() : nullptr;
    void* found = nullptr;
    // A path whose object was not mapped at initialisation is left out of the result.
    if (!object || _connectionPartOf.Lookup(object, found) < 0 || !found)
      continue;
    auto* connection = static_cast<VyrIQelMeshPart*>(found);
    impactedConnections.Append(connection);
    VyrQelTraceServices::_Print->TraPrint("Impacted : %s \n", NameOf(connection).c_str());
  }
  return S_OK;
}

// Checks a single specification. Unlike a full run it returns the error when the connector list
// cannot be read, and it does not go on to the check of shared welds.
HRESULT VyrQelCompatibleWeldChecker::CheckSpecification(VyrIQelMeshPart* part,
                                                        VyrIQelLocalSpecification_var specification)
{
  if (!part || !specification)
    return E_INVALIDARG;
  VyrQelListOfPath connectors;
  VYR_TRY(specification->GetSupports("ConnectorList", connectors));
  for (VyrQelPath* connector : connectors)
    if (connector && ConnectionOf(connector))
      CheckConnection(part, specification, connector);
  return S_OK;
}

// -- Queries -------------------------------------------------------------------------------------------

HRESULT VyrQelCompatibleWeldChecker::GetImpacted(VyrQelListOfMeshPart& parts, VyrQelListOfPath& paths)
{
  parts.RemoveAll();
  paths.RemoveAll();
  for (int i = 1; i <= _welds.Size(); ++i)
  {
    const auto* record = static_cast<const VyrQelCompatibleWeld*>(_welds[i]);
    if (!record || record->compatible != 0)
      continue;
    for (int k = 1; k <= record->NumberOfEntries(); ++k)
    {
      // Example: with wires w1, w2, w1, the third entry is located at 1 rather than 3 and is
      // skipped.
      void* wire = record->wires[k];
      // Entries that repeat a wire of their record were listed with its first entry.
      if (!wire || record->wires.Locate(wire) != k)
        continue;
      // The part and path lists run parallel to the wires but may be shorter; an entry that lacks
      // either is not reported.
      VyrIQelMeshPart* part = k <= record->meshParts.Size() ? record->meshParts[k] : nullptr;
      VyrQelPath* path = k <= record->paths.Size() ? record->paths[k] : nullptr;
      if (!part || !path)
        continue;
      parts.AppendUnique(part);
      if (paths.Locate(path) == 0)
        paths.Append(path);
    }
  }
  for (VyrIQelMeshPart* part : parts)
    VyrQelTraceServices::_Print->TraPrint("VyrQelCompatibleWeldChecker::GetImpacted : MeshPart=%s \n",
                                          NameOf(part).c_str());
  VyrQelTraceServices::_Print->TraPrint("\n");
  for (VyrQelPath* path : paths)
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelCompatibleWeldChecker::GetImpacted : Connection Property=%s \n", NameOf(path->GetLastObject()).c_str());
  return S_OK;
}

int VyrQelCompatibleWeldChecker::GetNumberOfNotCompatibleWeld()
{
  int count = 0;
  for (int i = 1; i <= _welds.Size(); ++i)
    if (const auto* record = static_cast<const VyrQelCompatibleWeld*>(_welds[i]); record && record->compatible == 0)
      ++count;
  return count;
}

// `i` counts from 0 among the incompatible records only, while `position` counts from 0 among all
// of them and is the index that GetOverlappingInfos and GetReferenceWire expect. With records
// flagged 1, 0, 1, 0, asking for i = 1 gives position 3.
HRESULT VyrQelCompatibleWeldChecker::GetNotCompatibleWeldAt(int i, VyrQelArrayOfPtr& wires,
                                                            VyrQelListOfMeshPart& parts,
                                                            VyrListValVyrBaseUnknown_var& specifications,
                                                            VyrQelListOfPath& paths, VyrQelArrayOfPtr& feEntities,
                                                            VyrQelArrayOfPtr& coordinates,
                                                            VyrQelArrayOfPtr& sharedAbscissas, int& position)
{
  wires.RemoveAll();
  parts.RemoveAll();
  specifications.RemoveAll();
  paths.RemoveAll();
  feEntities.RemoveAll();
  coordinates.RemoveAll();
  sharedAbscissas.RemoveAll();
  position = -1;
  if (i < 0 || i >= GetNumberOfNotCompatibleWeld())
    return E_INVALIDARG;
  int seen = 0;
  for (int r = 1; r <= _welds.Size(); ++r)
  {
    const auto* record = static_cast<const VyrQelCompatibleWeld*>(_welds[r]);
    // The order of the tests matters: `seen` advances only when the first two let an incompatible
    // record through.
    if (!record || record->compatible != 0 || seen++ != i)
      continue;
    position = r - 1;
    // The pointers are copied, not the objects behind them. Wires, entity lists and number lists
    // still belong to the record, so the caller must not free them.
    wires = record->wires;
    parts = record->meshParts;
    specifications = record->specifications;
    paths = record->paths;
    feEntities = record->feEntities;
    coordinates = record->coordinates;
    sharedAbscissas = record->sharedAbscissas;
    break;
  }
  return S_OK;
}

HRESULT VyrQelCompatibleWeldChecker::GetOverlappingInfos(int record, VyrQelArrayOfPtr& coordinates,
                                                         VyrRawCollint& welds)
{
  coordinates.RemoveAll();
  welds.RemoveAll();
  // With no records at all, any index is accepted and gives empty lists; the range is checked only
  // when there is something to index.
  if (_welds.Size() == 0)
    return S_OK;
  if (record < 0 || record >= _welds.Size())
    return E_INVALIDARG;
  const auto* weld = static_cast<const VyrQelCompatibleWeld*>(_welds[record + 1]);
  if (!weld)
    return VYR_FAIL("the weld record is missing");
  coordinates = weld->overlappingCoordinates;
  welds = weld->overlappingWelds;
  return S_OK;
}

// Gives the first wire of a record, without adding a reference. Null stands for an index out of
// range or a record without wires.
VyrQelGeomWire* VyrQelCompatibleWeldChecker::GetReferenceWire(int record)
{
  if (record < 0 || record >= _welds.Size())
    return nullptr;
  const auto* weld = static_cast<const VyrQelCompatibleWeld*>(_welds[record + 1]);
  if (!weld || weld->wires.Size() == 0)
    return nullptr;
  return static_cast<VyrQelGeomWire*>(weld->wires[1]);
}

// The list handed out is the checker's own: the caller must not delete it, and Reset does. A part
// that is no parent of a collected connection gives S_OK with a null list.
HRESULT VyrQelCompatibleWeldChecker::GetConnectionMeshparts(VyrIQelMeshPart* part, VyrQelListOfMeshPart*& connections)
{
  connections = nullptr;
  if (!part)
    return E_INVALIDARG;
  void* found = nullptr;
  if (_connectionsOfPart.Lookup(part, found) >= 0)
    connections = static_cast<VyrQelListOfMeshPart*>(found);
  return S_OK;
}

// The compatible weld checker's simulation: the wires of a connector, the seeding that the
// connection would give on a mesh part, and its registration in the weld record of the wire.
#include "VyrQelCompatibleWeldChecker.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelCompatibleWeld.h"
#include "VyrQelCompatibleWeldSag.h"
#include "VyrQelCompatibleWeldServices.h"
#include "VyrQelGeomOperCreateWire.h"
#include "VyrQelGeomWire.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrCell.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double kWireToleranceRatio = 0.005;  // of the part's mesh size: the wire builder's gap
constexpr int kTwoSides = 2;

VyrIQelTopologyConnectionServices_var ConnectionOf(VyrQelPath* path)
{
  return VyrIQelTopologyConnectionServices_var(path ? path->GetLastObject() : nullptr);
}

std::string NameOf(VyrBaseUnknown* object)
{
  return VyrQelTraceServices::BuildNLSName(object).ConvertToChar();
}

// The wires that the builder makes of the edges of a list of paths, one reference each.
std::vector<VyrQelGeomWire*> BuildWires(VyrQelListOfPath& paths, double tolerance)
{
  // A builder that fails gives an empty list, the same answer as edges that make no wire. The
  // caller owns one reference on each wire returned and must release it or pass it on.
  std::vector<VyrQelGeomWire*> wires;
  VyrListPtrVyrCell cells;
  VyrQelListOfPath cellPaths;
  VyrQelCompatibleWeldChecker::GetCellsAndSupports(paths, cells, cellPaths);
  VyrQelGeomOperCreateWire builder;
  if (FAILED(builder.Initialize(cells, cellPaths, nullptr)) || FAILED(builder.Compute(tolerance)))
    return wires;
  for (int w = 0; w < builder.GetNumberOfWires(); ++w)
    if (VyrQelGeomWire* wire = builder.GetWireAt(w))
    {
      // The builder is local and ends with this function, so the wire needs a reference of its own
      // to outlive it.
      wire->AddRef();
      wires.push_back(wire);
    }
  return wires;
}
}  // namespace

// Fills two parallel lists: entry i of cellPaths is the path that edge i of cells came from. A
// path with three edges therefore appears three times. Null paths are skipped, and the result is
// S_OK even when no edge is found.
HRESULT VyrQelCompatibleWeldChecker::GetCellsAndSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells,
                                                         VyrQelListOfPath& cellPaths)
{
  cells.RemoveAll();
  cellPaths.RemoveAll();
  for (VyrQelPath* path : paths)
  {
    if (!path)
      continue;
    VyrQelPathServices::SetContext(path, 0, 2);
    VyrListPtrVyrCell found;
    VyrQelPathServices::GetCellsOfSupport(path, found, nullptr, 1, 1, 0, 0);
    // The list counts from 1. Only cells of dimension 1 are kept, since wires are built from edges
    // and a support may also yield faces or vertices.
    for (int c = 1; c <= found.Size(); ++c)
      if (VyrCell* cell = found[c]; cell && cell->GetDimension() == 1)
      {
        cells.Append(cell);
        cellPaths.Append(path);
      }
  }
  return S_OK;
}

// Gives the wires to simulate, each with a reference that the caller must release. The outputs are
// reset before the first check, so a failing call leaves an empty array. S_OK with count 0 is also
// possible, when the sides do not give a usable set of wires.
HRESULT VyrQelCompatibleWeldChecker::ComputeWires(VyrIQelMeshPart* part, VyrQelPath* connector, int& count,
                                                  VyrQelArrayOfPtr& wires, unsigned char& twoWires)
{
  count = 0;
  wires.RemoveAll();
  twoWires = 0;
  if (!part || !connector)
    return E_INVALIDARG;
  VyrIQelTopologyConnectionServices_var services = ConnectionOf(connector);
  if (!services)
    return VYR_FAIL("the connector has no connection services");
  VyrQelPath* support = part->GetSupport(1);
  if (!support)
    return VYR_FAIL("the mesh part has no support");

  // With a mesh size of 8 the tolerance is 0.04; a size left at 0 gives a tolerance of 0.
  double meshSize = 0.0;
  part->GetParameter("Mesh", "MeshSizeValue", meshSize);
  const double tolerance = kWireToleranceRatio * meshSize;

  VyrQelListOfPath sides[2];
  VyrQelPathServices::SetContext(connector, 0, 2);
  VyrQelPathServices::GetAllSupports(connector, sides[0]);
  int k = 0;
  VyrQelGeomWire* reference = nullptr;
  if (SUCCEEDED(services->GetConnectorSides(connector, k, sides)))
  {
    // With two sides, the connector's supports on this part serve to tell which side's wire
    // belongs to the part. Only a single wire can be that reference; several would be ambiguous,
    // so they are released.
    if (k == kTwoSides)
    {
      VyrQelListOfPath supports;
      int supportCount = 0;
      if (SUCCEEDED(services->GetConnectorSupports(support, supports, connector, supportCount)))
      {
        std::vector<VyrQelGeomWire*> built = BuildWires(supports, tolerance);
        if (built.size() == 1)
          reference = built.front();
        else
          for (VyrQelGeomWire* wire : built)
            wire->Release();
      }
    }
    else
    {
      // Without two sides, the supports on this part replace the list filled above, and k becomes
      // their number. The tests on k further down therefore see this new value.
      sides[0].RemoveAll();
      services->GetConnectorSupports(support, sides[0], connector, k);
    }
  }
  support->Release();

  std::vector<VyrQelGeomWire*> collected;
  // The array has two lists, so the second bound protects it when k is larger.
  for (int j = 0; j < k && j < kTwoSides; ++j)
    for (VyrQelGeomWire* wire : BuildWires(sides[j], tolerance))
      collected.push_back(wire);

  std::vector<VyrQelGeomWire*> output;
  // A single list hands over all its wires, however many the builder made of it; each is simulated
  // separately by CheckConnection.
  if (k == 1)
    output = collected;
  else if (k == kTwoSides && collected.size() == 2 && reference)
  {
    twoWires = 1;
    output = collected;
    // The part's own wire goes first, because SimulateMesh searches the simulated wires for the
    // first one only. With wires A and B and a reference equal to B, the output is B, A.
    if (collected[1]->IsEqual(reference))
      std::swap(output[0], output[1]);
  }
  else
    for (VyrQelGeomWire* wire : collected)
      wire->Release();
  // The references taken in BuildWires move to the output array here, so nothing is added or
  // released for these wires.
  for (VyrQelGeomWire* wire : output)
    wires.Append(wire);
  count = static_cast<int>(output.size());
  if (reference)
    reference->Release();
  return S_OK;
}

// Runs the simulation for the connector's wires and drops the references afterwards. Results of
// the single simulations are not passed on: a wire that fails does not stop the next one, and the
// method still returns S_OK.
HRESULT VyrQelCompatibleWeldChecker::CheckConnection(VyrIQelMeshPart* part,
                                                     VyrIQelLocalSpecification_var specification, VyrQelPath* path)
{
  if (!part || !specification || !path)
    return E_INVALIDARG;
  if (!ConnectionOf(path))
    return VYR_FAIL("the connector has no connection services");
  int count = 0;
  VyrQelArrayOfPtr wires;
  unsigned char twoWires = 0;
  ComputeWires(part, path, count, wires, twoWires);
  // Independent wires are simulated one by one. A pair goes in one call, so that a record holding
  // either of the two wires is found for both.
  if (!twoWires)
    for (int w = 1; w <= wires.Size(); ++w)
    {
      auto* wire = static_cast<VyrQelGeomWire*>(wires[w]);
      SimulateMesh(1, &wire, part, specification, path);
    }
  else if (wires.Size() == 2)
  {
    VyrQelGeomWire* both[2] = {static_cast<VyrQelGeomWire*>(wires[1]), static_cast<VyrQelGeomWire*>(wires[2])};
    SimulateMesh(2, both, part, specification, path);
  }
  // These are the references from ComputeWires. A registered wire survives, since the weld record
  // took its own.
  for (int w = 1; w <= wires.Size(); ++w)
    static_cast<VyrQelGeomWire*>(wires[w])->Release();
  return S_OK;
}

// Runs the connection's seeding and registers the nodes of wires[0]. A second wire only helps to
// find an existing record. Once the context is obtained, the method returns S_OK even if the
// seeding failed or no simulated wire matched.
HRESULT VyrQelCompatibleWeldChecker::SimulateMesh(int n, VyrQelGeomWire** wires, VyrIQelMeshPart* part,
                                                  VyrIQelLocalSpecification_var specification, VyrQelPath* path)
{
  if (!wires || !part || !specification || !path || n == 0 || !wires[0] || (n == 2 && !wires[1]))
    return E_INVALIDARG;
  VyrIQelTopologyConnectionServices_var services = ConnectionOf(path);
  if (!services)
    return VYR_FAIL("the connector has no connection services");
  VyrBaseUnknown* context = nullptr;
  if (FAILED(services->GetMeshPartContext(part, context)))
    return VYR_FAIL("the connection gives no context for the mesh part");

  // The connection allocates these three parallel arrays of m entries, and this method frees them.
  VyrQelListOfFEEntities** lists = nullptr;
  VyrQelGeomWire** simulated = nullptr;
  int* statuses = nullptr;
  int m = 0;
  // The result is kept instead of returned at once, so that the context and the arrays are
  // released on failure too.
  const HRESULT seeded = services->SimulateSeeding(context, part, lists, simulated, statuses, m);
  if (context)
    context->Release();

  int found = -1;
  for (int i = 0; i < m && simulated; ++i)
    if (simulated[i] && simulated[i]->IsEqual(wires[0]))
    {
      found = i;
      break;
    }
  // The simulated list is deleted below, so the record gets a copy. A matched wire without a list
  // gets an empty one, because registration refuses a null list.
  std::unique_ptr<VyrQelListOfFEEntities> entities;
  if (found >= 0 && lists && lists[found])
    entities = std::make_unique<VyrQelListOfFEEntities>(*lists[found]);
  else if (found >= 0)
    entities = std::make_unique<VyrQelListOfFEEntities>();

  if (SUCCEEDED(seeded) && found >= 0)
  {
    // Statuses 1 and 2: the connection could not seed compatibly on this part.
    const int notCompatible = statuses && (statuses[found] == 1 || statuses[found] == 2) ? 1 : 0;
    VyrQelCompatibleWeld* record = nullptr;
    LocateCompatibleWeld(n, wires, record);
    if (entities)
    {
      // The record owns the list only if registration succeeds. Ownership is given up before the
      // call and the list deleted on failure, which avoids both a leak and a double deletion.
      VyrQelListOfFEEntities* given = entities.release();
      if (FAILED(RegisterCompatibleWeld(wires[0], part, specification, path, given, record, notCompatible)))
        delete given;
    }
    VyrQelTraceServices::_Print->TraPrint("VyrQelCompatibleWeldChecker::SimulateMesh: MeshPart=%s, Spec=%s \n",
                                          NameOf(part).c_str(), NameOf(specification.Get()).c_str());
  }

  // The entries must go before the arrays that hold them: lists are deleted, wires released, and
  // then the arrays freed.
  for (int i = 0; i < m; ++i)
  {
    if (lists)
      delete lists[i];
    if (simulated && simulated[i])
      simulated[i]->Release();
  }
  std::free(lists);
  std::free(simulated);
  std::free(statuses);
  return S_OK;
}

// Adds one weld to a record, or to a new one when record is null. Every check that can fail comes
// before the first append, so after a failure the record is unchanged and the list still belongs
// to the caller.
HRESULT VyrQelCompatibleWeldChecker::RegisterCompatibleWeld(VyrQelGeomWire* wire, VyrIQelMeshPart* part,
                                                            VyrIQelLocalSpecification_var specification,
                                                            VyrQelPath* path, VyrQelListOfFEEntities* entities,
                                                            VyrQelCompatibleWeld* record, int notCompatible)
{
  if (!wire || !part || !specification || !path || !entities)
    return E_INVALIDARG;
  // Holds a new record until everything has succeeded; an early return then destroys it.
  std::unique_ptr<VyrQelCompatibleWeld> created;
  if (!record)
  {
    created = std::make_unique<VyrQelCompatibleWeld>();
    created->Clear();
    record = created.get();
  }
  // The first weld of the record is the reference. Later welds have their nodes measured on its
  // curve, which makes the coordinates of the whole record comparable.
  VyrQelGeomWire* referenceWire = record->wires.Size() > 0 ? static_cast<VyrQelGeomWire*>(record->wires[1]) : wire;
  VyrIQelMeshPart* referencePart = record->meshParts.Size() > 0 ? record->meshParts[1] : part;
  VyrBaseUnknown* referenceSpec =
      record->specifications.Size() > 0 ? record->specifications[1].Get() : specification.Get();

  const VyrIQelLocalSpecification_var local(referenceSpec);
  if (!local)
    return VYR_FAIL("the reference weld specification is not a local specification");
  double seed = 0.0;
  if (FAILED(VyrQelCompatibleWeldServices::GetSpecificationSeed(referencePart, local, seed)))
    return VYR_FAIL("the reference weld specification gives no seed");
  VyrQelTessCurve* curve = referenceWire->GetCurve(VyrQelCompatibleWeldSag(seed, *referenceWire));
  if (!curve)
    return VYR_FAIL("the reference wire gives no curve");
  VyrQelArrayOfPtr* coordinates = nullptr;
  if (FAILED(VyrQelCompatibleWeldServices::ComputeCoordinates(curve, entities, coordinates)) || !coordinates)
    return VYR_FAIL("the simulated nodes give no coordinates");

  // The record keeps its own reference on the wire. The seven arrays that follow are parallel, so
  // each must receive exactly one entry per weld.
  wire->AddRef();
  record->wires.Append(wire);
  record->meshParts.Append(part);
  record->specifications.Append(VyrBaseUnknown_var(specification.Get()));
  record->paths.Append(path);
  record->feEntities.Append(entities);
  record->coordinates.Append(coordinates);
  // The null entry holds this weld's place and keeps the indexes aligned.
  record->sharedAbscissas.Append(nullptr);
  // The flag is only ever lowered here: one incompatible weld marks the whole record, and a later
  // compatible one does not restore it.
  if (notCompatible)
    record->compatible = 0;
  // A record that was passed in is already in the list; only a new one is added.
  if (created)
    _welds.Append(created.release());
  return S_OK;
}

// Returns the first record holding a wire equal to one of those given. Finding none is no error:
// the result is S_OK with a null record, which makes RegisterCompatibleWeld create one.
HRESULT VyrQelCompatibleWeldChecker::LocateCompatibleWeld(int n, VyrQelGeomWire** wires, VyrQelCompatibleWeld*& record)
{
  record = nullptr;
  if (n == 0 || !wires || !wires[0] || (n == 2 && !wires[1]))
    return E_INVALIDARG;
  for (int r = 1; r <= _welds.Size(); ++r)
  {
    auto* weld = static_cast<VyrQelCompatibleWeld*>(_welds[r]);
    if (!weld)
      continue;
    for (int k = 1; k <= weld->wires.Size(); ++k)
    {
      auto* held = static_cast<VyrQelGeomWire*>(weld->wires[k]);
      for (int g = 0; g < n && held; ++g)
        if (wires[g] && held->IsEqual(wires[g]))
        {
          record = weld;
          return S_OK;
        }
    }
  }
  return S_OK;
}

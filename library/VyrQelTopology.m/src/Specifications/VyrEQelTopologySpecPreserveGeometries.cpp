/*
 * Gathers the cells behind the supports of a specification's connectors and has the topology
 * algorithms build domains, wires and vertices from them. Apply first obtains the topology, its
 * algorithms and the manager, then lets CollectCells fill two parallel arrays of cells and paths,
 * whose highest dimension picks the steps to run. The arrays keep their references until Apply
 * returns, so the raw pointers handed to the algorithms stay valid for the whole chain.
 */
#include "VyrEQelTopologySpecPreserveGeometries.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTraceServices.h"

#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecPreserveGeometries, VyrQelExtITopologySpecification,
                     "VyrQelPreserveGeometries", "VyrQelPreserveGeometries_Memory");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecPreserveGeometries);

namespace
{
constexpr int kPreservedDomains = 0;
constexpr unsigned char kInactivateInternalVertices = 1;

// The cells of the connectors within the geometry that the part meshes, each with the support path it
// was found under; every entry holds a reference.
struct PreservedCells
{
  PreservedCells() = default;
  // A copy would release the same references a second time in its destructor.
  PreservedCells(const PreservedCells&) = delete;
  PreservedCells& operator=(const PreservedCells&) = delete;
  ~PreservedCells()
  {
    for (VyrCell* cell : cells)
      cell->Release();
    for (VyrQelPath* path : paths)
      path->Release();
  }
  // Gives 0 both for vertices alone and for no cells, so Apply runs ComputeVertices in either
  // case.
  int HighestDimension() const
  {
    int highest = 0;
    for (const VyrCell* cell : cells)
      highest = std::max(highest, cell->GetDimension());
    return highest;
  }

  std::vector<VyrCell*> cells;
  std::vector<VyrQelPath*> paths;
};

// The context that a connector of dimension d is read in: edges, faces, else vertices.
int ContextOf(int dimension) { return dimension == 1 ? 2 : (dimension == 2 ? 4 : 1); }

// A null specification, a failed read and an empty connector list are errors. A null connector or
// a support whose cells cannot be read is skipped, so success does not promise that a cell was
// found.
HRESULT CollectCells(VyrIQelLocalSpecification* local, PreservedCells& preserved)
{
  if (!local)
    return VYR_FAIL("no local specification is given");
  VyrQelListOfPath connectors;
  const HRESULT read = local->GetSupports("ConnectorList", connectors);
  if (FAILED(read))
    return read;
  if (connectors.Size() == 0)
    return VYR_FAIL("the connector list is empty");

  // Stays null when the part or its support is missing, and the cells are then looked up without a
  // scope.
  VyrQelPath* scope = nullptr;
  VyrIQelMeshPart* part = nullptr;
  if (SUCCEEDED(local->GetMeshPart(part)) && part)
  {
    if (VyrQelPath* meshed = part->GetSupport(1))
    {
      scope = VyrQelPathServices::GetScope(meshed, 0);
      meshed->Release();
    }
    part->Release();
  }
  for (int i = 1; i <= connectors.Size(); ++i)
  {
    VyrQelPath* connector = connectors[i];
    if (!connector)
      continue;
    // The connector's own dimension picks the context and is also the dimension requested from its
    // supports, so a face connector contributes cells asked for as faces.
    const int dimension = VyrQelPathServices::GetDimension(connector);
    VyrQelPathServices::SetContext(connector, 0, ContextOf(dimension));
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(connector, supports);
    for (int k = 1; k <= supports.Size(); ++k)
    {
      VyrQelPath* support = supports[k];
      VyrListPtrVyrCell cells;
      if (!support || FAILED(VyrQelPathServices::GetCellsOfSupport(support, cells, scope, dimension, 0, 0, 0)))
        continue;
      for (int c = 1; c <= cells.Size(); ++c)
      {
        VyrCell* cell = cells[c];
        if (!cell)
          continue;
        // The local lists end with this pass, so each entry takes its own references; a support
        // with four cells is referenced four times and released four times.
        cell->AddRef();
        support->AddRef();
        preserved.cells.push_back(cell);
        preserved.paths.push_back(support);
      }
    }
  }
  // Released only here because every cell lookup above uses it.
  if (scope)
    scope->Release();
  return read;
}
}  // namespace

VyrEQelTopologySpecPreserveGeometries::VyrEQelTopologySpecPreserveGeometries()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecPreserveGeometries");
}
VyrEQelTopologySpecPreserveGeometries::~VyrEQelTopologySpecPreserveGeometries()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecPreserveGeometries");
}

HRESULT VyrEQelTopologySpecPreserveGeometries::Apply()
{
  ClearErrors();
  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return VYR_FAIL("the specification has no topology");
  VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms();
  topology->Release();
  if (!algorithms)
    return VYR_FAIL("the topology has no algorithms");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  PreservedCells preserved;
  VYR_TRY(CollectCells(GetLocalSpecification(), preserved));
  const int count = static_cast<int>(preserved.cells.size());
  VyrCell** cells = preserved.cells.data();
  VyrQelPath** paths = preserved.paths.data();
  const int highest = preserved.HighestDimension();

  // Faces become domains, then their edges wires and their vertices vertices; a failure stops the chain.
  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  // With a face and a loose vertex the highest dimension is 2 and all three steps run; with edges
  // only it is 1 and the domains are left out. Each step receives the full arrays.
  HRESULT result = S_OK;
  if (highest == 2)
    result = algorithms->ComputeDomains(count, cells, paths, kPreservedDomains);
  if (SUCCEEDED(result) && highest >= 1)
    result = algorithms->ComputeWires(count, cells, paths, kInactivateInternalVertices);
  if (SUCCEEDED(result))
    result = algorithms->ComputeVertices(count, cells, paths);
  return result;
}

bool VyrEQelTopologySpecPreserveGeometries::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  return IsSelectionNotEmpty(count, objects);
}

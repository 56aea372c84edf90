// One interactive edit of a host mesh part of 10,000 and 500,000 quadrangles: the collapse of one
// inner edge, as a host calls it on the editing studio of the part, export included. The opening of
// the editing studio is timed apart, per quadrangle.
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelStMeshEditingServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
// A host part with a side by side grid of unit quadrangles.
struct HostGrid
{
  // The middle cell and the cells around it exist only when side is at least 1; with side 100 the
  // loops make 101 × 101 = 10,201 nodes and 10,000 quadrangles.
  explicit HostGrid(int side)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grid", "2D", nullptr, part);
    VyrIQelMesh* mesh = part->GetMesh();
    std::vector<VyrQelNode*> nodes;
    // Nodes are stored row by row, i running fastest, and the index formula in `at` relies on this
    // order.
    for (int j = 0; j <= side; ++j)
      for (int i = 0; i <= side; ++i)
      {
        const double xyz[3] = {static_cast<double>(i), static_cast<double>(j), 0.0};
        VyrQelNode* node = nullptr;
        mesh->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(part, domain);
    VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
    // A row holds side + 1 nodes, not side: with side 100, node (2, 1) is at index 1 * 101 + 2 =
    // 103.
    const auto at = [&nodes, side](int i, int j) { return nodes[static_cast<std::size_t>(j * (side + 1) + i)]; };
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i)
      {
        // The corners run counterclockwise seen from +z, so neighbouring quadrangles are oriented
        // alike.
        VyrQelNode* corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        VyrQelElement* element = nullptr;
        mesh->CreateElement(domain, quad, 4, corners, element);
        // Integer division: side 100 picks cell (50, 50), side 707 picks cell (353, 353), whose
        // first node lies at (353, 353, 0).
        if (i == side / 2 && j == side / 2)
          middle = element;
      }
    domain->Release();
  }
  ~HostGrid()
  {
    // The part goes before the manager that created it.
    part->Release();
    manager->Release();
  }
  // A copy would release the same part and manager a second time.
  HostGrid(const HostGrid&) = delete;
  HostGrid& operator=(const HostGrid&) = delete;

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  // Borrowed from the mesh: the destructor does not release it, and it must not be used once the
  // grid is gone or an edit has removed the element.
  VyrQelElement* middle = nullptr;  // a quadrangle far from the boundary
};

double Seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CollapseOneEdge(benchmark::State& state)
{
  // Rounded to a whole side, so 500,000 gives 707 and the grid really has 707 × 707 = 499,849
  // quadrangles; the counter per quadrangle divides by that number.
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
  double opening = 0.0;
  double edit = 0.0;
  for (auto _ : state)
  {
    // The collapse alters the mesh, so each iteration starts from a new grid. Declared before the
    // studio, the grid is destroyed at the end of the body, after the studio has been removed.
    HostGrid grid(side);
    auto start = std::chrono::steady_clock::now();
    VyrIQelStudio* studio = nullptr;
    VyrQelStMeshEditingServices::GetStudioFromMP(grid.part, studio, 0);
    opening += Seconds(start);
    if (!studio)
    {
      state.SkipWithError("no editing studio");
      break;
    }
    auto* edge = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Edges);
    const VyrQelEdge picked(grid.middle, 0);
    edge->AddEdges(1, &picked);
    // The target point is the position of the middle quadrangle's first node, copied into an array
    // of its own because the edit may move or delete that node.
    const double* first = grid.middle->GetNode(0)->GetCoordinates();
    const double point[3] = {first[0], first[1], first[2]};
    start = std::chrono::steady_clock::now();
    const HRESULT collapsed =
        VyrQelStMeshEditingServices::CollapseEdge(studio, edge, point, 0, 0, 0, 0, -1.0, 0);
    edit += Seconds(start);
    edge->Release();
    // No break here, so that the studio is still removed and released below.
    if (FAILED(collapsed))
      state.SkipWithError("the collapse was refused");
    studio->Remove();
    studio->Release();
  }
  const double runs = static_cast<double>(state.iterations());
  const double quads = static_cast<double>(side) * side;
  state.counters["edit_ms"] = runs > 0 ? 1e3 * edit / runs : 0.0;
  // Seconds to microseconds, per run and per quadrangle: an opening of 0.5 s on 10,000 quadrangles
  // reads 50.
  state.counters["open_us_per_quad"] = runs > 0 ? 1e6 * opening / runs / quads : 0.0;
}
// The four quadrangles around the middle node remeshed in triangles: a zone edit.
void RemeshAZone(benchmark::State& state)
{
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
  double edit = 0.0;
  for (auto _ : state)
  {
    HostGrid grid(side);
    VyrIQelStudio* studio = nullptr;
    VyrQelStMeshEditingServices::GetStudioFromMP(grid.part, studio, 0);
    if (!studio)
    {
      state.SkipWithError("no editing studio");
      break;
    }
    // The middle quadrangle and its three neighbours that share its first node.
    VyrQelNode* corner = grid.middle->GetNode(0);
    // The array is sized from the node's own count before it is filled; an inner node of the grid
    // gives 4 elements.
    std::vector<VyrQelElement*> around(static_cast<std::size_t>(corner->GetNumberOfLinkedElements()));
    corner->GetLinkedElements(around.data());
    auto* faces = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
    faces->AddElements(static_cast<int>(around.size()), around.data());
    VyrQelListOfFEEntities zone;
    zone.Append(faces);
    // Gives up the local reference only; the remesh below reaches the set through the zone list.
    faces->Release();
    VyrQelStMesherType triangles = VyrQelStMesherTypeTria;
    // The clock starts once the zone is ready, so collecting the elements is not part of the edit
    // time.
    const auto start = std::chrono::steady_clock::now();
    const HRESULT remeshed =
        VyrQelStMeshEditingServices::RemeshElements(studio, &zone, 0.5, 0, 0, &triangles, 0, 0, 0, 0, nullptr, 0);
    edit += Seconds(start);
    if (FAILED(remeshed))
      state.SkipWithError("the remesh failed");
    studio->Remove();
    studio->Release();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["edit_ms"] = runs > 0 ? 1e3 * edit / runs : 0.0;
}
}  // namespace

// The benchmark's own time also includes building the grid and opening the studio; edit_ms holds
// the edit alone.
BENCHMARK(RemeshAZone)->Arg(10000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CollapseOneEdge)->Arg(10000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);

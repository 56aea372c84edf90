// The advancing front alone on one face: the plate meshed in quadrangles at sizes that give about
// 10,000 and 1,000,000 elements. The time for one element should not grow with the face.
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
// The plate is 100 x 50; a square grid of n elements has sides of sqrt(5000 / n).
void FrontOnThePlate(benchmark::State& state)
{
  const double elements = static_cast<double>(state.range(0));
  const double step = std::sqrt(5000.0 / elements);
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  int failures = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    VyrTestStudio studio;
    studio.studio->SetGeomSupport(support.get());
    VyrTestBoundaryMesh boundary;
    boundary.partition = studio.AddFacePartition(1);
    boundary.AddContour(support.get(), VyrTestRectangle(100.0, 50.0, step));
    state.ResumeTiming();
    VyrQelF2DMesher mesher;
    failures += mesher.Mesh(&boundary, step, 4, nullptr, 0) != 0 ? 1 : 0;
    state.PauseTiming();
    studio.studio->SetGeomSupport(nullptr);
    state.ResumeTiming();
  }
  state.counters["failures"] = failures;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * elements));
}

// The lowest of n nodes over one triangle, as each candidate element asks of the nodes near it: a
// cloud over and beside the triangle.
void LowestNodeOverACloud(benchmark::State& state, bool flat)
{
  const int count = static_cast<int>(state.range(0));
  std::deque<VyrQelF2DPoint> points;
  auto at = [&points](double x, double y, double z) {
    VyrQelF2DPoint& point = points.emplace_back();
    const double xyz[3] = {x, y, z};
    point.SetCoordinates(xyz);
    point.Normal[2] = 1.0;
    point.Size = 1.0f;
    return &point;
  };
  VyrQelF2DTriangle triangle(at(0.0, 0.0, 0.0), at(1.0, 0.0, 0.0), at(0.5, 0.9, 0.0));
  std::deque<VyrQelF2DFrontNode> nodes;
  std::vector<VyrQelF2DFrontNode*> list;
  for (int i = 0; i < count; ++i)
  {
    const double t = 0.618034 * i;
    list.push_back(&nodes.emplace_back(at(2.0 * (t - std::floor(t)) - 0.5, std::fmod(0.37 * i, 1.5) - 0.3,
                                          flat ? 0.0 : std::fmod(0.11 * i, 2.0) - 1.0)));
  }
  for (auto _ : state)
  {
    VyrQelF2DFrontNode* closest = nullptr;
    double distance = 0.0;
    VyrQelF2DGeometry::ClosestNodeAboveTriangle(triangle, count, list.data(), closest, distance);
    benchmark::DoNotOptimize(closest);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

void LowestNodeOverATriangle(benchmark::State& state) { LowestNodeOverACloud(state, /*flat=*/false); }

// The same on a flat sheet, where every node lies in the triangle's plane.
void LowestNodeOverATriangleOnASheet(benchmark::State& state) { LowestNodeOverACloud(state, /*flat=*/true); }

// The nodes and edges near a place, as the candidate elements of one base edge ask of the grid: a
// front of n nodes on the unit grid of a plane, in cells of four sizes; around each node in turn,
// six searches a little apart and of a little more or less than a size.
void NodesAndEdgesNearAPlace(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  std::deque<VyrQelF2DPoint> points;
  std::deque<VyrQelF2DFrontNode> nodes;
  std::deque<VyrQelF2DFrontEdge> edges;
  VyrQelF2DGrid grid;
  const double box[6] = {-2.0, -2.0, -2.0, side + 2.0, side + 2.0, 2.0};
  const double cells[3] = {4.0, 4.0, 4.0};
  grid.Initialize(box, cells, 2097152);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
    {
      VyrQelF2DPoint& point = points.emplace_back();
      const double xyz[3] = {static_cast<double>(i), static_cast<double>(j), 0.0};
      point.SetCoordinates(xyz);
      point.Normal[2] = 1.0;
      point.Size = 1.0f;
      grid.InsertNode(&nodes.emplace_back(&point));
      if (i > 0)
        grid.InsertEdge(&edges.emplace_back(&nodes[nodes.size() - 2], &nodes.back(), nullptr, 0));
    }
  std::size_t at = 0;
  for (auto _ : state)
  {
    const double* base = points[at].GetCoordinates();
    at = (at + 7) % points.size();
    for (int k = 0; k < 6; ++k)
    {
      const double centre[3] = {base[0] + 0.1 * k, base[1] + 0.5 - 0.05 * k, 0.0};
      const double radius = 1.0 + 0.1 * k;
      int count = 0;
      VyrQelF2DFrontNode** near = nullptr;
      grid.FindNodes(centre, radius, count, near);
      delete[] near;
      VyrQelF2DFrontEdge** crossing = nullptr;
      grid.FindEdges(centre, radius, count, crossing);
      delete[] crossing;
      benchmark::DoNotOptimize(count);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 6);
}
}  // namespace

BENCHMARK(NodesAndEdgesNearAPlace)->Arg(200);
BENCHMARK(LowestNodeOverATriangle)->Arg(16)->Arg(256);
BENCHMARK(LowestNodeOverATriangleOnASheet)->Arg(256);
BENCHMARK(FrontOnThePlate)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Grids of quadrangles in a studio of mesh: their creation, their export to the host mesh and
// their removal, per quadrangle, and the memory a quadrangle takes with its node and edges: as the
// studio counts its objects, and as the process grows.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestStudio.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>

namespace
{
struct Host
{
  Host()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grid", "2D", nullptr, part);
  }
  ~Host()
  {
    part->Release();
    manager->Release();
  }
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

// The resident memory of the process, from the kernel's page counts; 0 where it cannot be read.
double ResidentBytes()
{
  std::ifstream statm("/proc/self/statm");
  double pages = 0.0;
  double resident = 0.0;
  if (!(statm >> pages >> resident))
    return 0.0;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double Seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void QuadGrid(benchmark::State& state)
{
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
  const double quads = static_cast<double>(side) * side;
  double create = 0.0;
  double exported = 0.0;
  double removed = 0.0;
  double bytes = 0.0;
  double resident = 0.0;
  for (auto _ : state)
  {
    Host host;
    host.part->AddRef();
    VyrTestStudio test(new VyrQelStudioOfMesh(host.manager), host.part);
    const double residentBefore = ResidentBytes();
    auto start = std::chrono::steady_clock::now();
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, side, side);
    for (VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
      quad->Exportable(1);
    create += Seconds(start);
    bytes = static_cast<double>(test.studio->SizeOf(0)) / quads;
    resident = (ResidentBytes() - residentBefore) / quads;

    start = std::chrono::steady_clock::now();
    test.studio->Export(0);
    exported += Seconds(start);
    benchmark::DoNotOptimize(host.manager->GetMesh()->GetNumberOfElements());

    start = std::chrono::steady_clock::now();
    face->Empty(0);
    removed += Seconds(start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["create_us_per_quad"] = 1e6 * create / runs / quads;
  state.counters["export_us_per_quad"] = 1e6 * exported / runs / quads;
  state.counters["remove_us_per_quad"] = 1e6 * removed / runs / quads;
  state.counters["bytes_per_quad"] = bytes;
  // What the process grew by, points on the support and allocator overhead included.
  state.counters["resident_bytes_per_quad"] = resident;
}
}  // namespace

BENCHMARK(QuadGrid)->Arg(10000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

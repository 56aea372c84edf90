// The tessellated support of the plate at steps that give about 10,000 and 1,000,000 triangles:
// building it, locating a point from a nearby start and moving a point over it. A location or a move
// from a nearby start should cost about the same on both supports, and allocate nothing: every call
// to the heap made while they run is counted and reported per operation.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

// Every allocation of the process goes through these, the C++ ones included; only the calls made
// while the counter is on are counted.
extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
}

namespace
{
bool gCounting = false;
std::int64_t gAllocations = 0;

void Count()
{
  if (gCounting)
    ++gAllocations;
}

// Counts the heap calls made by what runs between its construction and Stop().
struct AllocationCount
{
  AllocationCount()
  {
    gAllocations = 0;
    gCounting = true;
  }
  std::int64_t Stop()
  {
    gCounting = false;
    return gAllocations;
  }
};
}  // namespace

extern "C"
{
void* malloc(std::size_t size)
{
  Count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
  Count();
  return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
  __libc_free(pointer);
}
}

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The plate is 100 x 50; tessellated at a step h it holds about 21,600 / h^2 triangles.
double StepFor(std::int64_t triangles)
{
  return std::sqrt(21600.0 / static_cast<double>(triangles));
}

// The sag is kept well below the step, which the support keeps at ten sags at least.
double SagFor(std::int64_t triangles)
{
  return StepFor(triangles) / 20.0;
}

// The plate's support, tessellated at the step and sag of that size.
std::unique_ptr<VyrQelTessSupport> BuildPlate(std::int64_t triangles)
{
  VyrBody_var body = VyrTestBodies::Plate();
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  const double sag = SagFor(triangles);
  if (FAILED(support->SetParameters(0.0, sag, 10.0 * sag, 0, StepFor(triangles), kPi / 4.0)))
    return nullptr;
  support->UpdateEdges();
  return support;
}

// One support per size, built once for the location and move benchmarks.
VyrQelTessSupport* SupportFor(std::int64_t triangles)
{
  static std::map<std::int64_t, std::unique_ptr<VyrQelTessSupport>> supports;
  std::unique_ptr<VyrQelTessSupport>& support = supports[triangles];
  if (!support)
    support = BuildPlate(triangles);
  return support.get();
}

// Where the location and move benchmarks start, near the middle of the plate.
constexpr double kStart[3] = {50.0, 25.0, 0.0};

// A point located at the start on the support of the benchmark's size, and that support; null, the
// benchmark skipped, when there is no support or the start is not located on it.
std::unique_ptr<VyrQel2DPointOnSupport> LocatedStart(benchmark::State& state, VyrQelTessSupport*& support)
{
  support = SupportFor(state.range(0));
  if (!support)
  {
    state.SkipWithError("no support");
    return nullptr;
  }
  auto point = std::make_unique<VyrQel2DPointOnSupport>(support, kStart);
  if (FAILED(point->LocateOnSupport(nullptr, 0)))
  {
    state.SkipWithError("the start is not located");
    return nullptr;
  }
  return point;
}

// The heap calls of one call of `work`, counted over a run of their own, away from the benchmark's
// own work.
template <class Work>
double AllocationsPerCall(Work& work)
{
  constexpr int kCounted = 10000;
  AllocationCount count;
  for (int i = 0; i < kCounted; ++i)
    work();
  return static_cast<double>(count.Stop()) / kCounted;
}

void BuildSupport(benchmark::State& state)
{
  int triangles = 0;
  for (auto _ : state)
  {
    std::unique_ptr<VyrQelTessSupport> support = BuildPlate(state.range(0));
    triangles = support ? support->GetNbTriangles() : 0;
    state.PauseTiming();
    support.reset();
    state.ResumeTiming();
  }
  state.counters["triangles"] = triangles;
}

// From a located point, each location is asked a little away from the last one, within about one
// triangle: the search starts from the point's own triangle.
void LocateFromANearbyStart(benchmark::State& state)
{
  VyrQelTessSupport* support = nullptr;
  const std::unique_ptr<VyrQel2DPointOnSupport> located = LocatedStart(state, support);
  if (!located)
    return;
  VyrQel2DPointOnSupport& point = *located;
  const double step = StepFor(state.range(0));
  const double sag = SagFor(state.range(0));
  int failures = 0;
  std::int64_t turn = 0;
  // Round a small circle, so that the point stays near the middle of the plate, a little off it
  // (within the sag, as a mesher's points are).
  auto locate = [&] {
    const double angle = 0.7 * static_cast<double>(turn++);
    const double at[3] = {kStart[0] + step * std::cos(angle), kStart[1] + step * std::sin(angle), 0.2 * sag};
    point.SetCoordinates(at);
    double distance = 0.0;
    if (FAILED(point.LocateOnSupport(&distance, 0)))
      ++failures;
    benchmark::DoNotOptimize(distance);
  };
  for (auto _ : state)
    locate();
  const double allocations = AllocationsPerCall(locate);
  state.counters["triangles"] = support->GetNbTriangles();
  state.counters["failures"] = failures;
  state.counters["allocations_per_locate"] = allocations;
}

// A located point moves back and forth over the support, a little more than one triangle each time.
void MoveOverTheSupport(benchmark::State& state)
{
  VyrQelTessSupport* support = nullptr;
  const std::unique_ptr<VyrQel2DPointOnSupport> located = LocatedStart(state, support);
  if (!located)
    return;
  VyrQel2DPointOnSupport& point = *located;
  const double step = StepFor(state.range(0));
  double travelled = 0.0;
  std::int64_t turn = 0;
  auto move = [&] {
    const double sign = (turn++ & 1) ? -1.0 : 1.0;
    const double direction[3] = {sign * 0.8, sign * 0.6, 0.0};
    travelled += point.Displace(direction, 1.5 * step, nullptr, VyrQelPointOnSupport::Straight);
  };
  for (auto _ : state)
    move();
  const double allocations = AllocationsPerCall(move);
  benchmark::DoNotOptimize(travelled);
  state.counters["triangles"] = support->GetNbTriangles();
  state.counters["allocations_per_move"] = allocations;
}
}  // namespace

BENCHMARK(BuildSupport)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LocateFromANearbyStart)->Arg(10000)->Arg(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(MoveOverTheSupport)->Arg(10000)->Arg(1000000)->Unit(benchmark::kNanosecond);

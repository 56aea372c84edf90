// The clash of two plates of 2n x n triangles: crossing at right angles (the trees find the few
// couples along the line), and lying 0.5 apart under a clearance of 1 (every triangle is within the
// tolerance of the other plate).
#include "VyrIPolySurface.h"
#include "VyrMathVector.h"
#include "VyrPolyBody.h"
#include "VyrPolyBodyBVHTreeSet.h"
#include "VyrPolyInterfClashClearanceOper.h"
#include "VyrPolyInterferenceList.h"
#include "VyrPolyMeshImpl.h"
#include "VyrTolerance.h"

#include <benchmark/benchmark.h>

namespace
{
// A square plate of side 100 from `origin` along u and v, n x n cells of two triangles.
VyrPolyBody* Plate(const VyrMathVector& origin, const VyrMathVector& u, const VyrMathVector& v, int n)
{
  auto mesh = VyrPolyMeshImpl::New();
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
    {
      const VyrMathVector p = origin + u * (100.0 * i / n) + v * (100.0 * j / n);
      mesh->AddVertex(p.Data());
    }
  const auto at = [n](int i, int j) { return i * (n + 1) + j + 1; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
    {
      mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  VyrPolyBody* body = VyrPolyBody::NewNative(false);
  body->MakeFace(std::move(mesh));
  return body;
}

void Clash(benchmark::State& state, VyrPolyBody* a, VyrPolyBody* b, double clearance)
{
  int found = 0;
  for (auto _ : state)
  {
    VyrPolyBodyBVHTreeSet set(1);
    set.SetSpatialOptimizationMode(1);
    set.SetBVType(2);
    set.SetNbMaxTrianglesPerNode(100);
    set.AddPolyBody(a, 1, nullptr, 1);
    set.AddPolyBody(b, 2, nullptr, 1);
    VyrPolyInterfClashClearanceOper oper(VyrGetDefaultTolerance());
    oper.SetClearanceTolerance(clearance);
    oper.SetFullResultMode(1);
    oper.DetectInclusion(1);
    oper.ComputeClearanceMeshes(1);
    oper.SetFirstOperand(&set);
    oper.Run();
    VyrPolyInterferenceList* list = nullptr;
    oper.GetResult(list);
    found = list ? list->Size() : 0;
    if (list)
      list->Release();
  }
  const double triangles = 2.0 * 2.0 * state.range(0) * state.range(0);
  state.counters["triangles"] = triangles;
  state.counters["interferences"] = found;
  state.counters["per_triangle"] =
      benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  a->Release();
  b->Release();
}

void CrossingPlates(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  Clash(state, Plate(VyrMathVector(0, 0, 0), VyrMathVector(1, 0, 0), VyrMathVector(0, 1, 0), n),
        Plate(VyrMathVector(50.3, 0, -50), VyrMathVector(0, 1, 0), VyrMathVector(0, 0, 1), n), 0.0);
}

void NearPlates(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  Clash(state, Plate(VyrMathVector(0, 0, 0), VyrMathVector(1, 0, 0), VyrMathVector(0, 1, 0), n),
        Plate(VyrMathVector(0, 0, 0.5), VyrMathVector(1, 0, 0), VyrMathVector(0, 1, 0), n), 1.0);
}
}  // namespace

BENCHMARK(CrossingPlates)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(NearPlates)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

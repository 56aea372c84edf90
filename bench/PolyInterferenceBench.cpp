// The clash of two plates of 2n x n triangles: crossing at right angles (the trees find the few
// couples along the line), and lying 0.5 apart under a clearance of 1 (every triangle is within the
// tolerance of the other plate); and of two overlapping slabs, the skins of thickened plates.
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

// A slab 100 x 100 x 2 from `origin`, its top and bottom n x n cells of two triangles, its walls n x 1;
// the skin of a thickened plate.
VyrPolyBody* Slab(const VyrMathVector& origin, int n)
{
  auto mesh = VyrPolyMeshImpl::New();
  const auto grid = [&](const VyrMathVector& from, const VyrMathVector& u, const VyrMathVector& v, int nu, int nv) {
    const int first = mesh->GetNbVertices() + 1;
    for (int i = 0; i <= nu; ++i)
      for (int j = 0; j <= nv; ++j)
      {
        const VyrMathVector p = from + u * (double(i) / nu) + v * (double(j) / nv);
        mesh->AddVertex(p.Data());
      }
    const auto at = [&](int i, int j) { return first + i * (nv + 1) + j; };
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j)
      {
        mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
  };
  const VyrMathVector x(100, 0, 0), y(0, 100, 0), z(0, 0, 2);
  grid(origin, x, y, n, n);
  grid(origin + z, x, y, n, n);
  grid(origin, x, z, n, 1);
  grid(origin + y, x, z, n, 1);
  grid(origin, y, z, n, 1);
  grid(origin + x, y, z, n, 1);
  VyrPolyBody* body = VyrPolyBody::NewNative(false);
  body->MakeFace(std::move(mesh));
  return body;
}

void Clash(benchmark::State& state, VyrPolyBody* a, VyrPolyBody* b, double clearance, bool vectors = false)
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
    oper.ComputePenetrationVectors(vectors ? 1 : 0);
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
// Two slabs of one outline overlapping by 0.5, with penetration vectors: every triangle of the facing
// sides lies inside the other slab.
void OverlappingSlabs(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  Clash(state, Slab(VyrMathVector(0, 0, 0), n), Slab(VyrMathVector(0, 0, 1.5), n), 0.0, state.range(1) != 0);
}
}  // namespace

BENCHMARK(CrossingPlates)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(NearPlates)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlappingSlabs)->Args({50, 1})->Args({100, 1})->Args({200, 1})->Args({200, 0})->Unit(benchmark::kMillisecond);

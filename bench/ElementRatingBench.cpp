// Rating one element as the optimiser does at each trial move: a node of a triangle or a
// quadrangle moves, the engine is loaded again, its unit normal and size are read and the
// quadrangle-dominant criteria set rates it. Reported per trial move.
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrResources.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

void RateMovedElement(benchmark::State& state)
{
  const bool quadrangle = state.range(0) == 4;
  std::vector<Point> corners = quadrangle ? std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {1.1, 0.9, 0.05}, {0, 1, 0}}
                                          : std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0.4, 0.9, 0.05}};
  const VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(quadrangle ? "QD4" : "TR3");
  std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
  VyrIQelCriteriaSet* loaded = nullptr;
  if (FAILED(VyrQelCriteriaSetServices::LoadSet(
          VyrResources::FindReferenceFile("FEM/VyrQelStMeshQuadFree_Optim.xml"), loaded, 0)))
  {
    state.SkipWithError("no criteria set");
    return;
  }
  VyrIQelCriteriaSet_var set;
  set.Attach(loaded);
  std::vector<const double*> nodes;
  for (const Point& corner : corners)
    nodes.push_back(corner.data());

  double sum = 0.0;
  long move = 0;
  for (auto _ : state)
  {
    // The moved node turns on a small circle, so that every trial is a new element.
    const double turn = 0.001 * static_cast<double>(++move);
    corners[2][0] = (quadrangle ? 1.0 : 0.4) + 0.1 * std::cos(turn);
    corners[2][1] = 0.9 + 0.1 * std::sin(turn);
    engine->Init(nodes.data());
    const double* normal = engine->GetUnitMainNormal();
    VyrQelCriteriaEvaluation rating;
    set->Evaluate(*engine, rating);
    sum += rating.Quality + engine->GetCharacteristicSize() + (normal ? normal[2] : 0.0);
  }
  benchmark::DoNotOptimize(sum);
}

// The same where the optimiser turns a trial down: the node goes to its trial position and back,
// so that every other load is an element measured and rated before.
void RateRejectedTrial(benchmark::State& state)
{
  const bool quadrangle = state.range(0) == 4;
  std::vector<Point> corners = quadrangle ? std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {1.1, 0.9, 0.05}, {0, 1, 0}}
                                          : std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0.4, 0.9, 0.05}};
  const Point committed = corners[2];
  const VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(quadrangle ? "QD4" : "TR3");
  std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
  VyrIQelCriteriaSet* loaded = nullptr;
  if (FAILED(VyrQelCriteriaSetServices::LoadSet(
          VyrResources::FindReferenceFile("FEM/VyrQelStMeshQuadFree_Optim.xml"), loaded, 0)))
  {
    state.SkipWithError("no criteria set");
    return;
  }
  VyrIQelCriteriaSet_var set;
  set.Attach(loaded);
  std::vector<const double*> nodes;
  for (const Point& corner : corners)
    nodes.push_back(corner.data());

  double sum = 0.0;
  long move = 0;
  for (auto _ : state)
  {
    ++move;
    if (move % 2 == 1)
    {
      const double turn = 0.001 * static_cast<double>(move);
      corners[2][0] = committed[0] + 0.1 * std::cos(turn);
      corners[2][1] = committed[1] + 0.1 * std::sin(turn);
    }
    else
    {
      corners[2] = committed;
    }
    engine->Init(nodes.data());
    const double* normal = engine->GetUnitMainNormal();
    VyrQelCriteriaEvaluation rating;
    set->Evaluate(*engine, rating);
    sum += rating.Quality + engine->GetCharacteristicSize() + (normal ? normal[2] : 0.0);
  }
  benchmark::DoNotOptimize(sum);
}
}  // namespace

BENCHMARK(RateMovedElement)->Arg(3)->Arg(4)->Unit(benchmark::kNanosecond);
BENCHMARK(RateRejectedTrial)->Arg(3)->Arg(4)->Unit(benchmark::kNanosecond);

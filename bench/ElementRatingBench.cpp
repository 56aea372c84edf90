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

// A triangle or a quadrangle with its engine and the optimisation criteria set, its third corner
// free to move.
struct RatedElement
{
  explicit RatedElement(bool quadrangle)
      : corners(quadrangle ? std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {1.1, 0.9, 0.05}, {0, 1, 0}}
                           : std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0.4, 0.9, 0.05}}),
        engine(VyrQelConnectivityServices::GetConnectivity(quadrangle ? "QD4" : "TR3")->CreateGeometricalEngine())
  {
    VyrIQelCriteriaSet* loaded = nullptr;
    if (SUCCEEDED(VyrQelCriteriaSetServices::LoadSet(
            VyrResources::FindReferenceFile("FEM/VyrQelStMeshQuadFree_Optim.xml"), loaded, 0)))
      set.Attach(loaded);
    for (const Point& corner : corners)
      nodes.push_back(corner.data());
  }
  bool IsReady() const { return set != nullptr; }
  // The element rated where its corners stand now.
  double Rate()
  {
    engine->Init(nodes.data());
    const double* normal = engine->GetUnitMainNormal();
    VyrQelCriteriaEvaluation rating;
    set->Evaluate(*engine, rating);
    return rating.Quality + engine->GetCharacteristicSize() + (normal ? normal[2] : 0.0);
  }

  std::vector<Point> corners;
  std::unique_ptr<VyrQelGeometricalEngine> engine;
  VyrIQelCriteriaSet_var set;
  std::vector<const double*> nodes;
};

void RateMovedElement(benchmark::State& state)
{
  RatedElement element(state.range(0) == 4);
  if (!element.IsReady())
  {
    state.SkipWithError("no criteria set");
    return;
  }
  const double x = state.range(0) == 4 ? 1.0 : 0.4;
  double sum = 0.0;
  long move = 0;
  for (auto _ : state)
  {
    // The moved node turns on a small circle, so that every trial is a new element.
    const double turn = 0.001 * static_cast<double>(++move);
    element.corners[2][0] = x + 0.1 * std::cos(turn);
    element.corners[2][1] = 0.9 + 0.1 * std::sin(turn);
    sum += element.Rate();
  }
  benchmark::DoNotOptimize(sum);
}

// The same where the optimiser turns a trial down: the node goes to its trial position and back,
// so that every other load is an element measured and rated before.
void RateRejectedTrial(benchmark::State& state)
{
  RatedElement element(state.range(0) == 4);
  if (!element.IsReady())
  {
    state.SkipWithError("no criteria set");
    return;
  }
  const Point committed = element.corners[2];
  double sum = 0.0;
  long move = 0;
  for (auto _ : state)
  {
    ++move;
    if (move % 2 == 1)
    {
      const double turn = 0.001 * static_cast<double>(move);
      element.corners[2][0] = committed[0] + 0.1 * std::cos(turn);
      element.corners[2][1] = committed[1] + 0.1 * std::sin(turn);
    }
    else
    {
      element.corners[2] = committed;
    }
    sum += element.Rate();
  }
  benchmark::DoNotOptimize(sum);
}
}  // namespace

BENCHMARK(RateMovedElement)->Arg(3)->Arg(4)->Unit(benchmark::kNanosecond);
BENCHMARK(RateRejectedTrial)->Arg(3)->Arg(4)->Unit(benchmark::kNanosecond);

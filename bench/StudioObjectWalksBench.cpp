// The walks over studio objects that every operator of the optimiser repeats, on a grid of 100 by
// 100 quadrangles: the nodes of every face in order, the exported elements around every node, and
// the faces around every node.
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrTestStudio.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kSide = 100;

struct Grid
{
  Grid()
  {
    partition = test.AddFacePartition(1);
    nodes = test.MakeQuadGrid(partition, kSide, kSide);
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      face->Exportable(1);
      faces.push_back(static_cast<VyrQelStFace*>(face));
    }
  }

  VyrTestStudio test;
  VyrQelExtIStPartition2D* partition = nullptr;
  std::vector<VyrQelStNode*> nodes;
  std::vector<VyrQelStFace*> faces;
};

void CompositionOfEveryFace(benchmark::State& state)
{
  Grid grid;
  VyrQelStListOfObjects composition(4);
  for (auto _ : state)
    for (VyrQelStFace* face : grid.faces)
    {
      composition.Reset();
      benchmark::DoNotOptimize(face->GetComposition(composition));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.faces.size()));
}
BENCHMARK(CompositionOfEveryFace);

void ElementsAroundEveryNode(benchmark::State& state)
{
  Grid grid;
  VyrQelStListOfObjects around(10);
  for (auto _ : state)
    for (VyrQelStNode* node : grid.nodes)
    {
      around.Reset();
      benchmark::DoNotOptimize(node->GetAllElements(around));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.nodes.size()));
}
BENCHMARK(ElementsAroundEveryNode);

void FacesAroundEveryNode(benchmark::State& state)
{
  Grid grid;
  for (auto _ : state)
    for (VyrQelStNode* node : grid.nodes)
    {
      VyrQelStListOfObjects faces(10);
      benchmark::DoNotOptimize(node->GetLinkedFaces(faces, grid.partition));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.nodes.size()));
}
BENCHMARK(FacesAroundEveryNode);
}  // namespace

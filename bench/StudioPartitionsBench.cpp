// Walks over partitions that a trial edit repeats: the export of a studio of mesh of many face
// partitions after one node moved in one of them, the unfreezing of a face partition bounded by
// many edge partitions, with no partition frozen and with one frozen, and the copy of a face
// partition's mesh into a work studio, as the topological clean-up makes for every domain it rates.
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestStudio.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A studio of mesh on a host part, with `partitions` face partitions of 20 by 20 quadrangles each.
struct ExportedGrids
{
  explicit ExportedGrids(int partitions)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grids", "2D", nullptr, part);
    part->AddRef();
    test = new VyrTestStudio(new VyrQelStudioOfMesh(manager), part);
    for (int p = 0; p < partitions; ++p)
    {
      VyrQelExtIStPartition2D* face = test->AddFacePartition(static_cast<unsigned int>(p + 1));
      std::vector<VyrQelStNode*> grid = test->MakeQuadGrid(face, 20, 20);
      for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
        f->Exportable(1);
      if (p == 0)
        moved = grid[grid.size() / 2];
    }
    Studio().Export(0);
  }
  ~ExportedGrids()
  {
    delete test;
    part->Release();
    manager->Release();
  }
  ExportedGrids(const ExportedGrids&) = delete;
  ExportedGrids& operator=(const ExportedGrids&) = delete;

  VyrQelStudioOfMesh& Studio() const { return *static_cast<VyrQelStudioOfMesh*>(test->studio); }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrTestStudio* test = nullptr;
  VyrQelStNode* moved = nullptr;
};

void ExportAfterOneMove(benchmark::State& state)
{
  ExportedGrids grids(static_cast<int>(state.range(0)));
  double xyz[3];
  grids.moved->GetCoordinates(xyz);
  double shift = 0.0;
  for (auto _ : state)
  {
    shift = shift > 0.0 ? 0.0 : 0.1;
    const double at[3] = {xyz[0] + shift, xyz[1], xyz[2]};
    VyrQel3DPointOnSupport point(at);
    grids.moved->SetPosition(&point);
    benchmark::DoNotOptimize(grids.Studio().Export(0));
  }
  state.SetLabel("face partitions of 400 quadrangles");
}
BENCHMARK(ExportAfterOneMove)->Arg(4)->Arg(64);

// A face partition bounded by `sides` edge partitions, each between two vertex partitions.
void UnfreezeABoundedFace(benchmark::State& state)
{
  VyrTestEdgeStudio edges;
  const int sides = static_cast<int>(state.range(0));
  std::vector<VyrIQelStPartition*> fathers;
  for (int i = 0; i < sides; ++i)
    fathers.push_back(edges.Segment(static_cast<unsigned int>(i + 1), {double(i), 0, 0}, {double(i) + 1, 0, 0}));
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(100000);
  std::vector<int> orientations(fathers.size(), 1);
  face->Initialize(edges.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
  face->Release();
  // With the second argument set, one partition elsewhere stays frozen, so the walk runs.
  VyrQelExtIStPartition0D* other = state.range(1) ? edges.Vertex(200000, {0, 5, 0}) : nullptr;
  if (other)
    other->Freeze();
  for (auto _ : state)
    face->UnFreeze();
  state.SetLabel(other ? "a partition frozen elsewhere" : "nothing frozen");
}
BENCHMARK(UnfreezeABoundedFace)->Args({1000, 0})->Args({1000, 1});

// A face partition of `side` by `side` quadrangles copied, again and again, into an emptied work
// studio.
void ImportAGridIntoAWorkStudio(benchmark::State& state)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const int side = static_cast<int>(state.range(0));
  test.MakeQuadGrid(face, side, side);
  auto* host = new VyrObject("QelStudioOfStudio");
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStudio, &found);
  host->Release();
  auto* work = static_cast<VyrIQelStudio*>(found);
  if (!work || FAILED(work->Initialize(test.studio, nullptr)))
  {
    state.SkipWithError("no work studio");
    return;
  }
  VyrIQelStPartition* copy = nullptr;
  work->Import(face, copy, 1, 0, nullptr);
  auto* extended = copy ? dynamic_cast<VyrQelExtIStPartition*>(copy->GetImpl()) : nullptr;
  if (!extended)
    state.SkipWithError("no copy of the partition");
  for (auto _ : state)
  {
    if (!extended)
      break;
    work->Empty(0);
    benchmark::DoNotOptimize(extended->ImportFromPartition(face));
  }
  state.SetLabel("quadrangles a side");
  work->Remove();
  work->Release();
}
BENCHMARK(ImportAGridIntoAWorkStudio)->Arg(40)->Unit(benchmark::kMicrosecond);
}  // namespace

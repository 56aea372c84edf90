// The thin-area detection (areas built along every domain's contours, overlaps and collisions
// resolved, areas prolonged) at mesh size 2.5 with a width limit of 2.5 sizes:
// - a plate with a k x k grid of Ø8 holes at pitch 13.5, its 5.5 mm ligaments all thin, k = 10,
//   20 and 40: the time per live area should grow at most 1.5x from k = 20 to 40;
// - a 6 mm strip 100, 1,000 and 10,000 mm long: the time per millimetre should stay level (1.3x).
//
// The sheets are built with the mesh size as their topology size, as a request's parameters make it:
// the walk of the detection steps by half the topology size, and the test topology would otherwise
// take it from the body (a hundredth of a strip's length, a seventieth of a plate's side).
//
// Measured on a shared machine (load about 25 on 15 cores), so the instructions of one detection
// (callgrind, one run of the benchmark's loop body) are the figure to compare, times a guide only:
//
//   perforated plate, k             10        20        40
//   live areas                      330       1,260     4,920
//   instructions per live area      618k      659k      796k   (1.21x from 20 to 40)
//   microseconds per live area      121       142       182    (1.28x)
//
//   strip length, mm                100       1,000     10,000
//   instructions per mm             37.1k     36.2k     21.1k
//   microseconds per mm             7.3       7.8       5.2
//
// The overlap scan of the plate's one domain asks only the pairs whose chords can meet, so the plate
// grows with its areas. The strip's walks step 1.25 mm at every length, so its time follows its
// length up to 1,000 mm. At 10,000 mm each long edge's walk against itself, four iterations a step,
// stops at the walk's cap of 10,000 iterations about a third of the way along; it finds no area on a
// straight edge, so nothing is lost, and with the cap lifted the strip takes 38.2k instructions per
// mm, level with the shorter ones.
//
// In a whole quad-dominant request on the corpus's perforated sheet-metal cover (size 2), the strips'
// share of the samples (perf, 99 Hz, two runs each), areas plus strip meshing:
//
//   corners located with a search of every triangle      2.10 + 3.12 = 5.22 %   2.34 + 2.83 = 5.17 %
//   through the faces' grids, kept for the whole pass    1.88 + 2.69 = 4.57 %   1.94 + 2.30 = 4.24 %
//
// Most of what is left of the strip meshing is still the corners' location from no start.
#include "../tests/VyrQelTopology/BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrTestBodies.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double kSize = 2.5;
constexpr double kLimit = 2.5 * kSize;
constexpr double kPitch = 13.5;
constexpr double kDiameter = 8.0;
constexpr double kStripWidth = 6.0;

class DetectionManager : public VyrQelTopAreaManager
{
public:
  explicit DetectionManager(VyrQelTopManagerAlgorithms* algorithms) : VyrQelTopAreaManager(algorithms)
  {
    _WidthLimit = kLimit;
  }
  double GetReferenceSize() const override { return kSize; }
  unsigned char IsAreaBad(VyrQelTopArea*) override { return 0; }

  HRESULT Compute()
  {
    const HRESULT initialized = Initialize(nullptr);
    if (FAILED(initialized))
      return initialized;
    const std::vector<VyrQelTopDomain*> domains = Domains();
    for (VyrQelTopDomain* domain : domains)
      BuildThinArea(domain, GetReferenceSize());
    for (VyrQelTopDomain* domain : domains)
      DetectOverlappingAreas(domain);
    for (VyrQelTopDomain* domain : domains)
      VerifyPresenceCollision(domain, 0);
    return ProlongAreas(GetDomainsMap(), GetReferenceSize());
  }

  int LiveCount() const
  {
    int live = 0;
    for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
      live += area->IsDeleted() ? 0 : 1;
    return live;
  }

private:
  std::vector<VyrQelTopDomain*> Domains() const
  {
    std::vector<VyrQelTopDomain*> domains;
    const VyrQelMapPtrToPtr* map = GetDomainsMap();
    for (int i = 0; map && i < map->Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (map->GetElement(i, key, value))
        domains.push_back(static_cast<VyrQelTopDomain*>(key));
    }
    return domains;
  }
};

// Runs the detection on the built sheet; `per` is what the time is divided by: "live" for the live
// areas found, otherwise the given count.
void Detect(benchmark::State& state, VyrTestBuiltTopology& sheet, const char* name, double per)
{
  if (sheet.built != S_OK)
  {
    state.SkipWithError("the sheet could not be built");
    return;
  }
  int live = 0;
  for (auto _ : state)
  {
    DetectionManager manager(&sheet.algorithms);
    if (FAILED(manager.Compute()))
    {
      state.SkipWithError("the detection failed");
      return;
    }
    live = manager.LiveCount();
  }
  state.counters["live areas"] = live;
  state.counters[name] = benchmark::Counter(per > 0.0 ? per : live,
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PerforatedPlate(benchmark::State& state)
{
  const int perRow = static_cast<int>(state.range(0));
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHoleGrid(perRow, kPitch, kDiameter), kSize);
  plate.Manager().GetMeshSpecs()->SetDebugTopologySize(kSize);
  Detect(state, plate, "per live area", 0.0);
}

void LongStrip(benchmark::State& state)
{
  const double length = static_cast<double>(state.range(0));
  VyrTestBuiltTopology strip(VyrTestBodies::Strip(length, kStripWidth), kSize);
  strip.Manager().GetMeshSpecs()->SetDebugTopologySize(kSize);
  Detect(state, strip, "per mm", length);
}
}  // namespace

BENCHMARK(PerforatedPlate)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(LongStrip)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

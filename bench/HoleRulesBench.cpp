// The two hole recognition rules, round holes and slots, run as the topology build runs them after
// its rules phase, on a square plate with a grid of 10 x 10, 20 x 20 and 40 x 40 round holes (100,
// 400 and 1,600): four times the holes should cost at most five times the time. The plate has no
// slot, so the slot rule only walks the contours and turns each hole down.
//
// Measured on one pinned core (taskset -c 3), fastest of 5 repetitions, on a 15-core virtual machine
// shared with other work: 100 / 400 / 1,600 holes 0.131 / 0.554 / 2.45 ms (4.2x, 4.4x) at load 17-21,
// 0.115 / 0.463 / 2.61 ms (4.0x, 5.6x) at load 9-11: the largest plate stays near 2.5 ms while the
// smaller ones gain most on a quieter machine, so the 5x bound holds in some runs and not in others.
// Before the pointer arrays held their first entries in themselves and came from a pool, the same
// runs gave 0.137 / 0.666 / 4.4-35 ms (load 14-48; the largest plate swung tenfold between
// repetitions): a walk of the largest plate touched more 4 kB pages than the translation buffer
// holds, mostly the incidence lists' entries scattered over the heap.
//
// Where the rest grows: the rules' instructions are linear in the holes, and a pass touches about
// 140 cache lines a hole (callgrind, 13.9 k first-level misses a pass at 100 holes: each hole's
// topological objects, its edge's curve and the lookup of the hole contours), about 0.9 / 3.5 /
// 14 MB a pass, so 100 holes nearly stay in the core's own 1 MB cache while 400 and 1,600 run from
// the third level that the other cores share: memory, not work. Huge pages for the whole heap
// (glibc's malloc tunable; 1.0 of the plate's 1.2 GB on 2 MB pages) gave these runs nothing (0.122
// / 0.502 / 2.25 ms against 0.121 / 0.514 / 2.15, load 5-10), but after a 64 MB sweep of the caches
// before each run they gave 0.134 / 0.574 / 2.34 ms against 0.307 / 0.948 / 3.76 (load 29-32): the
// pages' translation weighs on a request whose part starts out of the caches, not on this loop.
// Huge pages for the pools' chunks cannot serve it: the pooled objects of the 400-hole plate fit in
// one 2 MB region, and the pages the rules wait on are the heap's. The same runs later, load 12-25:
// 0.117 / 0.501 / 2.25 ms (4.3x, 4.5x), without the tessellation's triangles on cache lines 0.115 /
// 0.516 / 2.24 ms (4.5x, 4.3x).
#include "../tests/VyrQelTopology/MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopHoleContourLookup.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr double kPitch = 20.0;  // between hole centres
constexpr double kDiameter = 6.0;
constexpr double kMeshSize = 2.5;

// The modeller splits every circle in two edges; a hole is recognised on one current edge, as the
// topology build of a request leaves it, so the two vertices of each circle go.
int JoinHoleHalves(VyrQelTopManager& manager, VyrQelTopModifier& modifier)
{
  std::vector<VyrQelTopVertex*> joints;
  {
    // Every joint is found before any goes, so the hole contours can be looked up.
    VyrQelTopHoleContourLookup holeContours(manager);
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      if (!vertex->IsActive() || vertex->GetDegree(0) != 2)
        continue;
      VyrQelListOfTopologicalObject edges;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0x1, 0);
      bool inHoles = edges.Size() == 2;
      for (VyrQelTopologicalObject* edge : edges)
        inHoles = inHoles && static_cast<VyrQelTopEdge*>(edge)->GetHoleContourContaining();
      if (inHoles)
        joints.push_back(vertex);
    }
  }
  int joined = 0;
  for (VyrQelTopVertex* vertex : joints)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    joined += SUCCEEDED(modifier.InactivateVertex(vertex, wire, 1, nullptr)) ? 1 : 0;
  }
  return joined;
}

// Counts the features that the rule set hands out.
struct FeatureCount
{
  int count = 0;
  void Append(VyrQelGeometricFeature*) { ++count; }
};

void RecogniseHoles(benchmark::State& state)
{
  const int perRow = static_cast<int>(state.range(0));
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHoleGrid(perRow, kPitch, kDiameter), kMeshSize);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  if (FAILED(part.built) || !part.topology || FAILED(part.topology->SetRulesSet(rules.Get())))
  {
    state.SkipWithError("the plate with holes could not be built");
    return;
  }
  // The washer conditions that both rules test hold only under a simplification size.
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(kMeshSize);
  if (JoinHoleHalves(*part.Manager(), *part.Algorithms()->GetModifier()) < perRow * perRow)
  {
    state.SkipWithError("the halves of the holes could not be joined");
    return;
  }
  std::vector<VyrIQelRule*> recognition;
  for (const char* lateType : {"VyrQelTopRuleRecognizeHole", "VyrQelTopRuleRecognizeOblongHole"})
  {
    VyrIQelRule* rule = nullptr;
    if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule)) || !rule)
    {
      state.SkipWithError((std::string("no rule ") + lateType).c_str());
      return;
    }
    rule->Initialize();
    rule->SetActivity(1);
    recognition.push_back(rule);
  }
  int holes = 0;
  int slots = 0;
  for (auto _ : state)
  {
    // Each run starts from an empty rule set. The first creates its features through the topology's
    // operator; the later ones find them among the streamed features and register those, as a
    // replay does, so every timed run does the same work.
    state.PauseTiming();
    rules->ResetGeometricFeatures();
    state.ResumeTiming();
    for (VyrIQelRule* rule : recognition)
      if (FAILED(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate)))
      {
        state.SkipWithError("a hole rule failed");
        break;
      }
    FeatureCount round;
    FeatureCount oblong;
    rules->GetGeometricFeatures(round, VyrQelShapeHole);
    rules->GetGeometricFeatures(oblong, VyrQelShapeOblongHole);
    holes = round.count;
    slots = oblong.count;
  }
  for (VyrIQelRule* rule : recognition)
    rule->Release();
  part.topology->SetRulesSet(nullptr);
  state.counters["holes"] = holes;
  state.counters["slots"] = slots;
  state.counters["per hole"] = benchmark::Counter(perRow * perRow, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(RecogniseHoles)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

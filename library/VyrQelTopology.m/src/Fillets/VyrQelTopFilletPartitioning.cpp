/*
 * Chooses cross wires along the recognised fillets and flags their edges as tangency cuts.
 * Initialize must come first: it takes the sizes from the global specifications, gathers the faces
 * of the given domains and loads width and radius ranges from the rules. Compute then walks the
 * fillets, keeps those that pass IsFilletToPartition, collects their cross wires into runs under
 * the same rule, and thins each run in FilterCutWires before flagging it. The main sides of the
 * latest fillet are cached, because the test and the measurements both ask for them.
 */
#include "VyrQelTopFilletPartitioning.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace
{
constexpr const char* kRuleTypes[] = {"VyrQelStFilletRule", "VyrQelStFilletRule_Volatile", "VyrQelStAutoMapRule"};
constexpr double kUnbounded = std::numeric_limits<double>::max();
// It is also the length a main side must exceed before the free ratio is worked out, which keeps
// that division away from zero.
constexpr double kNoSimplificationSize = 1e-6;  // below it, the simplification size is not set
constexpr double kMaxFreeRatio = 0.2;           // of a main side: more inactivable length, no partition
// On an edge 10 long, the radius is taken between 2 and 8, leaving out both ends.
constexpr double kRadiusFromRatio = 0.2;        // the part of an edge whose radius counts
constexpr double kRadiusToRatio = 0.8;
// With a topology size of 10, a radius below 15 counts as small and wires less than 30 apart count
// as close.
constexpr double kSmallRadiusRatio = 1.5;       // of the topology size
constexpr double kSpacingRatio = 3.0;           // of the topology size
constexpr int kUnconstraint = 0x20;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

double WireLength(const VyrQelTopWire* wire) { return wire ? wire->GetLength() : 0.0; }
}  // namespace

VyrQelTopFilletPartitioning::VyrQelTopFilletPartitioning() = default;

VyrQelTopFilletPartitioning::~VyrQelTopFilletPartitioning() = default;

HRESULT VyrQelTopFilletPartitioning::Initialize(VyrQelTopManagerAlgorithms* algorithms,
                                                const VyrQelListOfTopologicalObject* domains)
{
  _Algorithms = algorithms;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!topology || !specifications)
    return VYR_FAIL("no manager algorithms, topology manager, topology or global specifications");
  _TopologySize = specifications->GetMaxSize();
  // An unset simplification size is replaced by half the topology size, so a maximum size of 10
  // gives a minimum of 5.
  _MinSize = specifications->GetSimplificationSize();
  if (_MinSize < kNoSimplificationSize)
    _MinSize = 0.5 * _TopologySize;
  // Without domains _Faces stays empty, and IsFilletToPartition then skips its face test. Domains
  // may share faces, hence the removal of duplicates.
  if (domains)
  {
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*domains))
    {
      for (int i = 0; domain && i < domain->GetNumberOfFaces(1); ++i)
        _Faces.Append(domain->GetIemeFace(i));
    }
    _Faces.RemoveDuplicate();
  }
  return LoadFilletRules(topology);
}

HRESULT VyrQelTopFilletPartitioning::LoadFilletRules(VyrIQelTopology* topology)
{
  if (!topology)
    return VYR_FAIL("no topology");
  VyrQelRulesSet* rules = topology->GetRulesSet();
  // S_FALSE is a success code, so initialisation still succeeds; with no range loaded,
  // IsFilletToPartition turns down each fillet.
  if (!rules)
    return S_FALSE;
  VyrQelList<VyrIQelRule> found;
  for (const char* type : kRuleTypes)
  {
    VyrQelRuleFilter filter;
    filter.Initialize();
    filter.Type = type;
    rules->GetRules(found, filter);
  }
  if (found.Size() == 0 || !found[0])
    return S_FALSE;
  const int shape = static_cast<int>(VyrQelShapeFillet);
  const int width = VyrQelGeometricFeature::GetParameterNumber(shape, "Width");
  const int radius = VyrQelGeometricFeature::GetParameterNumber(shape, "Radius");
  // A bound whose flag is not set becomes open, 0 below or the largest double above, so later
  // comparisons need no flags. A rule with only a maximum width of 5 gives 0 to 5.
  const auto range = [](const VyrQelFeatureSelection* selection, int parameter, double& low, double& high) {
    unsigned char flags[2] = {0, 0};
    double bounds[2] = {0.0, 0.0};
    selection->GetParameterRange(parameter, flags, bounds);
    low = flags[0] ? bounds[0] : 0.0;
    high = flags[1] ? bounds[1] : kUnbounded;
  };
  for (int i = 0; i < found.Size(); ++i)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (!found[i] || FAILED(found[i]->GetSelection(selection)) || !selection)
      continue;
    Range record{};
    range(selection, width, record.minWidth, record.maxWidth);
    range(selection, radius, record.minRadius, record.maxRadius);
    _Ranges.push_back(record);
  }
  return S_OK;
}

HRESULT VyrQelTopFilletPartitioning::GetFilletMainSides(VyrQelTopFillet* fillet, VyrQelTopWire*& first,
                                                        VyrQelTopWire*& second)
{
  first = second = nullptr;
  if (!fillet)
    return VYR_QEL_LOG_ERROR("Invalid NULL Fillet", E_FAIL);
  // The cache owns the wires of one fillet at a time. The returned pointers are borrowed and are
  // deleted when another fillet is asked for, so a caller must not keep them across such a call.
  if (fillet != _CachedFillet)
  {
    _CachedSides[0].reset();
    _CachedSides[1].reset();
    _CachedFillet = nullptr;
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    const HRESULT asked = fillet->GetMainSides(sides, orientations);
    // Wires handed over before a failure are freed here, and the cache stays empty so that the
    // next call asks the fillet again.
    if (FAILED(asked))
    {
      delete sides[0];
      delete sides[1];
      return asked;
    }
    _CachedFillet = fillet;
    _CachedSides[0].reset(sides[0]);
    _CachedSides[1].reset(sides[1]);
  }
  first = _CachedSides[0].get();
  second = _CachedSides[1].get();
  return S_OK;
}

bool VyrQelTopFilletPartitioning::IsFilletToPartition(VyrQelTopFillet* fillet)
{
  if (!fillet)
    return false;
  // The key tested here is the one Compute sets on the faces of the domains, so a fillet passes
  // only if it lies wholly within them. The test has a meaning only while Compute holds that key.
  if (_Faces.Size() > 0)
    for (int i = 0; i < fillet->GetNbFaces(); ++i)
      if (!fillet->GetFace(i) || !fillet->GetFace(i)->HasCurrentKey())
        return false;
  VyrQelTopWire* sides[2] = {nullptr, nullptr};
  GetFilletMainSides(fillet, sides[0], sides[1]);
  // Both main sides are required. On each one the edges that could be inactivated are added up: 12
  // out of a length of 50 makes 0.24, which is above 0.2 and turns the fillet down.
  for (VyrQelTopWire* side : sides)
  {
    if (!side)
      return false;
    VyrQelListOfTopologicalObject edges;
    side->GetCurrentEdges(2, &edges);
    double free = 0.0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      if (VyrQelTopOperInactivateEdge::IsInactivable(edge))
        free += edge->GetLengthOnTess();
    const double length = side->GetLength();
    if (length > kNoSimplificationSize && free / length > kMaxFreeRatio)
      return false;
  }
  if (_Ranges.empty())
    return false;
  // The interval starts inverted so that the first rule replaces its bounds. Widths 2 to 5 and 8
  // to 10 merge into 2 to 10, so a width of 6 passes here; the rule-by-rule lookup in Compute is
  // what refuses a wire of that length.
  Range global{kUnbounded, 0.0, kUnbounded, 0.0};
  for (const Range& range : _Ranges)
  {
    global.minWidth = std::min(global.minWidth, range.minWidth);
    global.maxWidth = std::max(global.maxWidth, range.maxWidth);
    global.minRadius = std::min(global.minRadius, range.minRadius);
    global.maxRadius = std::max(global.maxRadius, range.maxRadius);
  }
  double smallRadius = 0.0;
  double largeRadius = 0.0;
  double smallWidth = 0.0;
  double largeWidth = 0.0;
  fillet->GetFilletRadii(smallRadius, largeRadius);
  fillet->GetFilletWidth(smallWidth, largeWidth);
  const auto inside = [](double low, double value, double high) { return low < value && value < high; };
  // One of the four values strictly inside its merged interval is enough.
  return inside(global.minRadius, smallRadius, global.maxRadius) ||
         inside(global.minRadius, largeRadius, global.maxRadius) ||
         inside(global.minWidth, largeWidth, global.maxWidth) || inside(global.minWidth, smallWidth, global.maxWidth);
}

HRESULT VyrQelTopFilletPartitioning::MeasureBetweenWires(VyrQelTopFillet* fillet, VyrQelTopWire* a, VyrQelTopWire* b,
                                                         double& length, double& radius)
{
  length = radius = 0.0;
  if (!fillet || !a || !b)
    return VYR_FAIL("no fillet or wire to measure between");
  VyrQelTopVertex* ends[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  a->GetVertices(ends[0][0], ends[0][1]);
  b->GetVertices(ends[1][0], ends[1][1]);
  if (!ends[0][0] || !ends[0][1] || !ends[1][0] || !ends[1][1])
    return VYR_FAIL("a wire without its end vertices");
  VyrQelTopWire* sides[2] = {nullptr, nullptr};
  GetFilletMainSides(fillet, sides[0], sides[1]);
  // These values remain if neither main side carries both wires, which then look infinitely far
  // apart to FilterCutWires. Otherwise the smaller result of the two sides is kept: 12 on one and
  // 9 on the other give 9.
  length = radius = kUnbounded;
  for (VyrQelTopWire* side : sides)
  {
    if (!side)
      continue;
    VyrQelListOfTopologicalObject vertices;
    side->GetAllVertices(vertices, 0);
    vertices.RemoveDuplicate();
    const auto position = [&vertices](VyrQelTopVertex* const pair[2]) {
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < vertices.Size(); ++i)
          if (vertices.GetFastAt(i) == pair[k])
            return i;
      return -1;
    };
    // A wire is located on the side by whichever of its end vertices lies there, the first one
    // being tried before the second.
    const int i = position(ends[0]);
    const int j = position(ends[1]);
    if (i < 0 || j < 0)
      continue;
    VyrQelListOfTopologicalObject edges(1);
    // Edge k is taken as the one that leads from vertex k to the next, so positions 2 and 5 give
    // edges 2, 3 and 4, in whichever order the wires were passed.
    for (int k = std::min(i, j); k < std::max(i, j); ++k)
      if (VyrQelTopEdge* edge = side->GetEdge(k, nullptr))
        edges.Append(edge);
    double sum = 0.0;
    double smallest = kUnbounded;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      // Every edge counts in the length; a straight one, whose radius fails, not in the radius.
      const double edgeLength = edge->GetLengthOnTess();
      sum += edgeLength;
      double minimum = 0.0;
      double maximum = 0.0;
      double mean = 0.0;
      if (SUCCEEDED(edge->GetRadius(kRadiusFromRatio * edgeLength, kRadiusToRatio * edgeLength, minimum, maximum, mean)))
        smallest = std::min(smallest, minimum);
    }
    length = std::min(length, sum);
    radius = std::min(radius, smallest);
  }
  return S_OK;
}

HRESULT VyrQelTopFilletPartitioning::FilterCutWires(VyrQelTopFillet* fillet, std::vector<VyrQelTopWire*>& run)
{
  if (!fillet)
    return VYR_FAIL("no fillet");
  std::erase_if(run, [this](const VyrQelTopWire* wire) { return WireLength(wire) < _MinSize; });
  if (run.size() < 2)
    return S_OK;
  // An open fillet whose first and last wires are closer than _MinSize loses the whole run. A loop
  // is exempt, since its ends meet.
  if (fillet->IsLoop(0) == 0)
  {
    double length = 0.0;
    double radius = 0.0;
    MeasureBetweenWires(fillet, run.front(), run.back(), length, radius);
    if (length < _MinSize)
    {
      run.clear();
      return S_OK;
    }
  }
  if (run.size() < 3)
    return S_OK;

  // Wires too close to their neighbours go, the scan starting again after each removal; a removal
  // shortens the run, so the scan ends.
  const double spacing = kSpacingRatio * _TopologySize;
  // Index i stands for an inner wire, so the first and last wires of the run survive the scan.
  std::size_t i = 1;
  while (run.size() >= 3 && i + 1 < run.size())
  {
    double a = 0.0;
    double ra = 0.0;
    double b = 0.0;
    double rb = 0.0;
    MeasureBetweenWires(fillet, run[i - 1], run[i], a, ra);
    MeasureBetweenWires(fillet, run[i], run[i + 1], b, rb);
    // Near a small radius, closer wires are accepted as long as both gaps exceed _MinSize. With a
    // topology size of 10 and a _MinSize of 5, gaps of 8 and 9 are kept at a radius of 12, which
    // is below 15; at a radius of 40 the gap of 8 is measured against 30 and the wire goes.
    if ((kSmallRadiusRatio * _TopologySize > ra || kSmallRadiusRatio * _TopologySize > rb) && a > _MinSize &&
        b > _MinSize)
      ++i;
    else if (a > spacing)
    {
      if (b > spacing)
        ++i;
      else if (b < spacing)
      {
        // Here only the gap after the wire is too short, so the next wire goes. If that one ends
        // the run, the present wire goes in its place.
        run.erase(run.begin() + static_cast<std::ptrdiff_t>(i + 2 == run.size() ? i : i + 1));
        i = 1;
      }
      else
        ++i;
    }
    else if (a < spacing)
    {
      run.erase(run.begin() + static_cast<std::ptrdiff_t>(i));
      i = 1;
    }
    else
      ++i;
  }
  return S_OK;
}

HRESULT VyrQelTopFilletPartitioning::Compute()
{
  VyrQelTopFilletManager* fillets = _Algorithms ? _Algorithms->GetFilletManager() : nullptr;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!fillets || !manager)
    return VYR_FAIL("no manager algorithms, fillet manager or topology manager");
  Print().TraPrint("\nBegin fillet partitionning:\n--------------------------\n");
  const double started = VyrQelTimer(0);
  int count = 0;
  const VyrQelHashPTab* all = fillets->GetAllFillets(count);
  const int number = all ? all->Size() : 0;
  Print().TraPrint("Number of fillets : %d\n", number);
  if (number == 0)
  {
    Print().TraPrint("End fillet partitioning CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - started);
    return S_OK;
  }

  // The key is reserved only when domains restrict the faces. It must last through the fillet
  // loop, where IsFilletToPartition reads it, and the optional lets it be given back right after.
  std::optional<VyrQelTopKeyReservation> faceKey;
  if (_Faces.Size() > 0)
  {
    faceKey.emplace(manager, VyrQelTopologicalDimension::Face);
    for (VyrQelTopologicalObject* face : _Faces)
      if (face)
        face->SetCurrentKey();
  }

  const bool simplification = manager->IsSimplificationRequested();
  int activated = 0;
  // Thins the run, flags the current edges of the wires that remain and empties the run for the
  // next collection. Edges with the kUnconstraint status are passed over.
  const auto process = [&](VyrQelTopFillet* fillet, std::vector<VyrQelTopWire*>& run) {
    FilterCutWires(fillet, run);
    for (VyrQelTopWire* wire : run)
    {
      ++activated;
      if (simplification && WireLength(wire) < _MinSize)
        continue;
      VyrQelListOfTopologicalObject edges;
      wire->GetCurrentEdges(2, &edges);
      for (VyrQelTopologicalObject* edge : edges)
        if (edge && !edge->HasStatus(kUnconstraint))
          edge->SetFlag(VyrQelTopEdgeStatus::TangencyCut);
    }
    run.clear();
  };

  for (const VyrQelTopFillet* pointer : VyrTyped<const VyrQelTopFillet>(*all))
  {
    auto* fillet = const_cast<VyrQelTopFillet*>(pointer);
    if (!IsFilletToPartition(fillet))
      continue;
    // The cross wires in order along the fillet; null for a missing end side.
    std::vector<VyrQelTopWire*> wires;
    wires.push_back(fillet->GetStartSide());
    VyrQelArrayOfPtr internal;
    fillet->GetInternalSides(internal);
    // This array is indexed from 1.
    for (int k = 1; k <= internal.Size(); ++k)
      wires.push_back(static_cast<VyrQelTopWire*>(internal[k]));
    wires.push_back(fillet->GetEndSide());
    // A wire met twice, such as an end side shared by both ends of a loop, is kept once. Null
    // entries stay, so that the loop over the wires still sees the gap.
    std::vector<VyrQelTopWire*> unique;
    for (VyrQelTopWire* wire : wires)
      if (!wire || std::find(unique.begin(), unique.end(), wire) == unique.end())
        unique.push_back(wire);

    // The first range that contains the length wins, bounds included: with ranges 2 to 5 and 4 to
    // 8, a length of 4.5 gives rule 0 and a length of 6 gives rule 1.
    const auto ruleOf = [this](const VyrQelTopWire* wire) -> int {
      const double length = WireLength(wire);
      for (std::size_t r = 0; r < _Ranges.size(); ++r)
        if (_Ranges[r].minWidth <= length && length <= _Ranges[r].maxWidth)
          return static_cast<int>(r);
      return -1;
    };
    std::vector<VyrQelTopWire*> run;
    int runRule = -1;
    int runCount = 0;
    // With wires under rules 0, 0, 1, 1, the first two are collected, the third closes their run
    // and is then looked at again, and the fourth, being the last, closes the second run. With
    // rules 0, 1, 1, the lone first wire is replaced and the other two form the run.
    for (std::size_t k = 0; k < unique.size(); ++k)
    {
      VyrQelTopWire* wire = unique[k];
      const int rule = wire ? ruleOf(wire) : -1;
      const bool last = k + 1 == unique.size();
      // A missing wire, or one whose length fits no range, breaks the run, and the wires collected
      // so far are dropped without being flagged.
      if (rule < 0)
      {
        run.clear();
        runRule = -1;
        runCount = 0;
        continue;
      }
      if (run.empty())
      {
        run.push_back(wire);
        runRule = rule;
        ++runCount;
        continue;
      }
      if (rule == runRule)
      {
        if (std::find(run.begin(), run.end(), wire) == run.end())
          run.push_back(wire);
        ++runCount;
        if (last)
        {
          process(fillet, run);
          runRule = -1;
          runCount = 0;
        }
        continue;
      }
      if (runCount < 2)
      {
        run.assign(1, wire);
        runRule = rule;
        runCount = 1;
      }
      else if (run.size() < 2)
        continue;
      else
      {
        process(fillet, run);
        runRule = -1;
        runCount = 0;
        // At least two wires precede this one in the run, so k cannot drop below zero.
        --k;  // the wire starts the next run
      }
    }
  }
  faceKey.reset();

  if (VyrQelTraceServices::_Stats && VyrQelTraceServices::_Stats->IsActive())
    VyrQelTraceServices::_Stats->AddColumnAttrValue("FilletPartitioning", 1, "nbWire", activated, "SUM", "", 1,
                                                    false);
  Print().TraPrint("Number of fillet wire activated : %d\n", activated);
  Print().TraPrint("End fillet partitioning CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - started);
  return S_OK;
}

#include "VyrQelCriteriaSet.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrOfThread.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelElementShape.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

VYR_DEFINE_INTERFACE(VyrIQelCriteriaSet, "{6E0D2B4A-3C1F-4A57-9B8E-2F5D7C9A1B34}");
VYR_DEFINE_CLASS(VyrQelCriteriaSet, VyrIQelCriteriaSet);
VYR_REGISTER_BOA(VyrIQelCriteriaSet, VyrQelCriteriaSet);

namespace
{
constexpr double kAtIdeal = 1e-9;  // of the ideal's scale: a value this close to it counts as ideal

// A folded element rates above this: a quadrangle that turns back on itself at a corner has no
// valid map.
constexpr double kFolded = VyrQelCriteriaEvaluation::kFoldedQuality;
// A corner whose determinant is below this share of the largest one is flat; so is a quadrangle
// with a side below this share of its longest one.
constexpr double kFlatCorner = 1.0e-6;

// How far the engine's element is folded: below 0 for an element that is not a quadrangle concave,
// flat or folded at a corner; otherwise how far its most reflex corner turns past a straight angle,
// in straight angles (0 for a flat corner or two corners together, 1 for a quadrangle without area).
// A folded element's rating grows with it, so that a node move that opens the corner reads as a
// gain and one that folds it further as a loss.
double FoldDepth(VyrQelElementShape& shape, VyrQelGeometricalEngine& engine)
{
  if (!shape.Load(engine) || !shape.IsQuadrangle())
    return -1.0;
  // Two corners together leave a triangle with four nodes. The corner determinants cannot tell: a
  // side of almost no length takes a direction from rounding, and the corners at its ends look
  // sharp or open whatever the element's shape.
  // The quadrangle's one face lists its four corners in order.
  double shortest = std::numeric_limits<double>::infinity(), longest = 0.0;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i)
  {
    const double side = (shape.Corner(i == 3 ? 0 : i + 1) - shape.Corner(i)).SquareNorm();
    shortest = std::min(shortest, side);
    longest = std::max(longest, side);
  }
  if (!(longest > 0.0))
    return 1.0;
  if (shortest < kFlatCorner * kFlatCorner * longest)  // the squares of the sides
    return 0.0;
  const std::vector<double>& determinants = shape.CornerDeterminants(0);
  const double largest = *std::max_element(determinants.begin(), determinants.end());
  const double smallest = *std::min_element(determinants.begin(), determinants.end());
  if (!(largest > 0.0))
    return 1.0;
  if (smallest > kFlatCorner * largest)
    return -1.0;
  double sharpest = 0.0, reflex = 0.0;
  if (!shape.FaceAngleRange(0, sharpest, reflex))
  {
    const std::vector<double>& angles = shape.FaceAngles(0);
    reflex = *std::max_element(angles.begin(), angles.end());
  }
  const double depth = (reflex - 180.0) / 180.0;
  return std::isfinite(depth) ? std::clamp(depth, 0.0, 1.0) : 1.0;
}

// The ratings of the elements rated last on this thread, by set state, connectivity and node
// coordinates: the optimiser rates the same element again and again as it tries the moves of the
// nodes around it. A rating depends on nothing else when every criterion of the set is one of the
// platform's that measures the nodes alone (those of the geometry read more, and so may the host's
// own), and a set gets a new version at each change, so a slot never answers for another element
// or another state of a set. The two slots that may hold an element are found from its coordinates
// alone; a new rating takes the one of the two used less recently.
class RatingMemo
{
public:
  static constexpr int kNodes = 4;  // linear triangles, quadrangles and tetrahedra

  struct Slot
  {
    std::uint64_t Version = 0;  // of the set; 0 for an empty slot
    const VyrIQelConnectivity* Connectivity = nullptr;
    std::array<double, 3 * kNodes> Coordinates{};
    VyrQelCriteriaEvaluation Record;
    HRESULT Result = S_OK;
  };

  // The slots of the calling thread, and beside them the key each was filled for: most elements
  // are rated once, and the keys, eight bytes a slot, are read from a block that stays in the
  // cache where the slots would not.
  struct Table
  {
    std::vector<std::uint64_t> Keys;
    std::vector<Slot> Slots;
    std::vector<std::uint8_t> Recent;  // per pair of slots: the one read or filled last
  };

  static Table& Mine()
  {
    return VyrOfThread<Table>([](Table& table) {
      table.Keys.assign(kSlots, 0);
      table.Slots.resize(kSlots);
      table.Recent.assign(kSlots / kWays, 0);
    });
  }

  // The key of an element rated by a state of a set, from the coordinates alone; its slot is
  // `Index(key)`.
  static std::uint64_t Key(std::uint64_t version, const double* coordinates, int nodeCount)
  {
    const std::uint64_t seed = version * kMix;
    // Triangles and quadrangles (and tetrahedra) through loops of a fixed length: the same key,
    // unrolled.
    if (nodeCount == 4)
      return Mix<12>(seed, coordinates);
    if (nodeCount == 3)
      return Mix<9>(seed, coordinates);
    std::uint64_t hash = seed;
    for (int i = 0; i < 3 * nodeCount; ++i)
      hash = (hash ^ std::bit_cast<std::uint64_t>(coordinates[i])) * kMix;
    return Finish(hash);
  }

  template <int Count>
  static std::uint64_t Mix(std::uint64_t hash, const double* coordinates)
  {
#pragma GCC unroll 12
    for (int i = 0; i < Count; ++i)
      hash = (hash ^ std::bit_cast<std::uint64_t>(coordinates[i])) * kMix;
    return Finish(hash);
  }

  // A product carries each bit of its factors only upwards: the high half is folded into the low
  // bits that pick a slot.
  static std::uint64_t Finish(std::uint64_t hash) { return hash ^ (hash >> 32); }

  // The pair of slots of a key: `First(key)` and the one after it.
  static std::size_t First(std::uint64_t key)
  {
    return kWays * static_cast<std::size_t>(key & (kSlots / kWays - 1));
  }

  static constexpr std::size_t kWays = 2;

  // Whether the slot holds the rating of this element by this state of a set. Coordinates are
  // compared to the bit: -0 and +0 can rate apart.
  static bool Holds(const Slot& slot, std::uint64_t version, const VyrIQelConnectivity* connectivity,
                    const double* coordinates, int nodeCount)
  {
    return slot.Version == version && slot.Connectivity == connectivity &&
           std::memcmp(slot.Coordinates.data(), coordinates, 3 * static_cast<std::size_t>(nodeCount) * sizeof(double)) == 0;
  }

private:
  // A power of two. The moves tried around one node rate the same few elements again and again;
  // sixteen times as many slots cost 3 MB on every thread, and the misses of the cache among them
  // made meshing slower, not faster.
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
};

std::uint64_t NextVersion()
{
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// How far a value lies past a bound, in the criterion's bad direction.
double Beyond(bool largerWorse, double value, double bound)
{
  return largerWorse ? value - bound : bound - value;
}

// The rating of a value against a record, as VyrQelCriteriaSet::Rate gives it: inline in the loop
// that rates each criterion of each element.
inline double RateValue(bool largerWorse, const VyrQelCriterionRecord& record, double ideal, double value)
{
  const double error = record.FirstLimit;
  const double warning = record.SecondLimit;
  // An ideal on the bad side of the warning limit would make the scale run backwards.
  if (Beyond(largerWorse, ideal, warning) > 0.0)
    ideal = warning;

  const double pastIdeal = Beyond(largerWorse, value, ideal);
  if (pastIdeal <= kAtIdeal * std::max(1.0, std::abs(ideal)))
    return 0.0;
  const double toWarning = Beyond(largerWorse, warning, ideal);
  const double pastWarning = Beyond(largerWorse, value, warning);
  if (pastWarning <= 0.0)
    return toWarning > 0.0 ? pastIdeal / toWarning : 1.0;
  const double toError = Beyond(largerWorse, error, warning);
  if (toError <= 0.0)
    return 2.0 + (toWarning > 0.0 ? pastWarning / toWarning : 0.0);
  return 1.0 + pastWarning / toError;
}
}  // namespace

VyrQelCriteriaSet::Entry* VyrQelCriteriaSet::Find(const VyrIQelCriterion* criterion)
{
  for (Entry& entry : _entries)
    if (entry.Criterion == criterion)
      return &entry;
  return nullptr;
}

const VyrQelCriteriaSet::Entry* VyrQelCriteriaSet::Find(const VyrIQelCriterion* criterion) const
{
  return const_cast<VyrQelCriteriaSet*>(this)->Find(criterion);
}

VyrQelCriteriaSet::VyrQelCriteriaSet() : _version(NextVersion()) {}

void VyrQelCriteriaSet::Forget()
{
  const std::lock_guard guard(_plansLock);
  for (std::atomic<const Plan*>& quick : _quickPlans)
    quick.store(nullptr, std::memory_order_release);
  _plans.clear();
  _version = NextVersion();
}

const VyrQelCriteriaSet::Plan& VyrQelCriteriaSet::PlanFor(const VyrIQelConnectivity* connectivity) const
{
  for (const std::atomic<const Plan*>& quick : _quickPlans)
  {
    const Plan* plan = quick.load(std::memory_order_acquire);
    if (!plan)
      break;
    if (plan->Connectivity == connectivity)
      return *plan;
  }
  const std::lock_guard guard(_plansLock);
  for (const std::unique_ptr<Plan>& plan : _plans)
    if (plan->Connectivity == connectivity)
      return *plan;
  auto plan = std::make_unique<Plan>();
  plan->Connectivity = connectivity;
  for (const Entry& entry : _entries)
  {
    if (!entry.Active || !entry.Criterion->IsAvailable(connectivity))
      continue;
    const VyrQelCriterionRecord* limits = nullptr;
    if (FAILED(GetRecord(entry.Criterion, connectivity, limits)))
      continue;
    Step step;
    step.Criterion = entry.Criterion;
    step.Limits = limits;
    step.LargerWorse = entry.Criterion->IsLargerWorse();
    step.Ideal = limits->Ideal(entry.Criterion->GetIdealValue(connectivity));
    // Only the platform's own criteria are known to measure the element's nodes alone.
    const std::span<VyrIQelCriterion* const> known = VyrQelCriterionServices::GetAllCriteria();
    step.Own = std::find(known.begin(), known.end(), entry.Criterion) != known.end();
    step.NeedsGeometry = step.Own && entry.Criterion->NeedsGeometry();
    plan->Steps.push_back(step);
    plan->NodesAlone = plan->NodesAlone && step.Own && !step.NeedsGeometry;
  }
  _plans.push_back(std::move(plan));
  if (_plans.size() <= kQuickPlans)
    _quickPlans[_plans.size() - 1].store(_plans.back().get(), std::memory_order_release);
  return *_plans.back();
}

VyrIQelCriterion* VyrQelCriteriaSet::GetCriterion(int index) const
{
  if (index < 1 || index > GetNumberOfCriteria())
    return nullptr;
  return _entries[static_cast<std::size_t>(index - 1)].Criterion;
}

bool VyrQelCriteriaSet::HasCriterion(const char* name) const
{
  if (!name)
    return false;
  return std::any_of(_entries.begin(), _entries.end(),
                     [name](const Entry& entry) { return std::string(entry.Criterion->GetName()) == name; });
}

bool VyrQelCriteriaSet::HasCriterion(const VyrIQelCriterion* criterion) const
{
  return criterion && Find(criterion);
}

HRESULT VyrQelCriteriaSet::SetActivity(const VyrIQelCriterion* criterion, int active)
{
  Forget();
  Entry* entry = Find(criterion);
  if (!entry)
    return E_FAIL;
  entry->Active = active != 0;
  return S_OK;
}

HRESULT VyrQelCriteriaSet::GetActivity(const VyrIQelCriterion* criterion, int& active) const
{
  const Entry* entry = Find(criterion);
  if (!entry)
    return E_FAIL;
  active = entry->Active ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelCriteriaSet::GetRecords(const VyrIQelCriterion* criterion, int& count,
                                      const VyrQelCriterionRecord*& records) const
{
  count = 0;
  records = nullptr;
  const Entry* entry = Find(criterion);
  if (!entry)
    return E_FAIL;
  count = static_cast<int>(entry->Records.size());
  records = entry->Records.empty() ? nullptr : entry->Records.data();
  return S_OK;
}

HRESULT VyrQelCriteriaSet::GetRecord(const VyrIQelCriterion* criterion, const VyrIQelConnectivity* connectivity,
                                     const VyrQelCriterionRecord*& record) const
{
  record = nullptr;
  const Entry* entry = Find(criterion);
  if (!entry)
    return E_FAIL;
  for (const VyrQelCriterionRecord& candidate : entry->Records)
    if (candidate.Kind == VyrQelCriterionRecord::kPerElementType && candidate.Connectivity == connectivity)
      record = &candidate;
  if (!record)
    for (const VyrQelCriterionRecord& candidate : entry->Records)
      if (candidate.Kind == VyrQelCriterionRecord::kAnyElement)
        record = &candidate;
  return record ? S_OK : E_FAIL;
}

HRESULT VyrQelCriteriaSet::AddCriterion(const VyrIQelCriterion* criterion, int active)
{
  Forget();
  if (!criterion)
    return E_INVALIDARG;
  if (Find(criterion))
    return S_FALSE;
  Entry entry;
  entry.Criterion = const_cast<VyrIQelCriterion*>(criterion);
  entry.Active = active != 0;
  _entries.push_back(std::move(entry));
  return S_OK;
}

HRESULT VyrQelCriteriaSet::AddRecord(const VyrIQelCriterion* criterion, const VyrQelCriterionRecord& record)
{
  Forget();
  if (!criterion)
    return E_INVALIDARG;
  AddCriterion(criterion, 1);
  Entry* entry = Find(criterion);
  VyrQelCriterionRecord added = record;
  added.Kind = record.Connectivity ? VyrQelCriterionRecord::kPerElementType : VyrQelCriterionRecord::kAnyElement;
  for (VyrQelCriterionRecord& existing : entry->Records)
    if (existing.Connectivity == added.Connectivity)
    {
      existing = added;
      return S_OK;
    }
  entry->Records.push_back(added);
  return S_OK;
}

HRESULT VyrQelCriteriaSet::SetRecords(const VyrIQelCriterion* criterion, int count, const VyrQelCriterionRecord* records)
{
  Forget();
  Entry* entry = Find(criterion);
  if (!entry)
    return E_FAIL;
  if (count < 0 || (count > 0 && !records))
    return E_INVALIDARG;
  entry->Records.assign(records, records + count);
  return S_OK;
}

HRESULT VyrQelCriteriaSet::RemoveCriterion(const VyrIQelCriterion* criterion)
{
  Forget();
  const auto at = std::find_if(_entries.begin(), _entries.end(),
                               [criterion](const Entry& entry) { return entry.Criterion == criterion; });
  if (at == _entries.end())
    return E_FAIL;
  _entries.erase(at);
  return S_OK;
}

double VyrQelCriteriaSet::Rate(const VyrIQelCriterion& criterion, const VyrQelCriterionRecord& record,
                               const VyrIQelConnectivity* connectivity, double value)
{
  return Rate(criterion.IsLargerWorse(), record, record.Ideal(criterion.GetIdealValue(connectivity)), value);
}

double VyrQelCriteriaSet::Rate(bool largerWorse, const VyrQelCriterionRecord& record, double ideal, double value)
{
  return RateValue(largerWorse, record, ideal, value);
}

HRESULT VyrQelCriteriaSet::Evaluate(VyrQelGeometricalEngine& engine, VyrQelCriteriaEvaluation& record) const
{
  record.Reset();
  if (!engine.IsLoaded())
    return E_INVALIDARG;
  const VyrIQelConnectivity* connectivity = engine.GetConnectivity();
  const Plan& plan = PlanFor(connectivity);
  const int nodeCount = engine.GetNumberOfNodes();
  if (!plan.NodesAlone || nodeCount > RatingMemo::kNodes)
    return RateByPlan(engine, plan, record);

  const std::uint64_t version = _version;
  const double* coordinates = engine.GetCoordinates(0);
  RatingMemo::Table& memo = RatingMemo::Mine();
  const std::uint64_t key = RatingMemo::Key(version, coordinates, nodeCount);
  const std::size_t first = RatingMemo::First(key);
  std::uint8_t& recent = memo.Recent[first / RatingMemo::kWays];
  // A slot filled for another key holds another element: it is not read.
  for (std::size_t way = 0; way < RatingMemo::kWays; ++way)
  {
    if (memo.Keys[first + way] != key)
      continue;
    const RatingMemo::Slot& slot = memo.Slots[first + way];
    if (RatingMemo::Holds(slot, version, connectivity, coordinates, nodeCount))
    {
      recent = static_cast<std::uint8_t>(way);
      record = slot.Record;
      return slot.Result;
    }
  }
  const HRESULT result = RateByPlan(engine, plan, record);
  const std::size_t way = 1 - recent;
  recent = static_cast<std::uint8_t>(way);
  const std::size_t index = first + way;
  memo.Keys[index] = key;
  RatingMemo::Slot& slot = memo.Slots[index];
  slot.Version = version;
  slot.Connectivity = connectivity;
  std::copy(coordinates, coordinates + 3 * nodeCount, slot.Coordinates.begin());
  slot.Record = record;
  slot.Result = result;
  return result;
}

HRESULT VyrQelCriteriaSet::RateByPlan(VyrQelGeometricalEngine& engine, const Plan& plan, VyrQelCriteriaEvaluation& record) const
{
  // Every step of a plan of nodes alone rates any engine.
  const bool onSupport = !plan.NodesAlone && dynamic_cast<const VyrQelGeometricalEnginePub*>(&engine) != nullptr;
  // The platform's criteria share one load of the element; a criterion of the host may load the
  // shared shape with another, and the next of the platform's loads it again.
  VyrQelElementShape& shape = VyrQelElementShape::Shared();
  bool shapeHolds = false;
  double sum = 0.0;
  for (const Step& step : plan.Steps)
  {
    if (!onSupport && (step.Own ? step.NeedsGeometry : step.Criterion->NeedsGeometry()))
      continue;
    const VyrQelCriterionRecord* limits = step.Limits;
    ++record.NumberOfCriteria;
    double value = 0.0;
    HRESULT measured = E_INVALIDARG;
    if (step.Own)
    {
      if (!shapeHolds)
        shapeHolds = shape.Load(engine);
      if (shapeHolds)
        measured = VyrQelCriterionServices::EvaluateApplicable(*step.Criterion, shape, engine, value);
    }
    else
    {
      measured = step.Criterion->Evaluate(engine, value);
      shapeHolds = false;
    }
    if (FAILED(measured))
    {
      // A degenerate element: it cannot be rated, and it is as bad as an element in error.
      ++record.NumberUndefined;
      ++record.NumberInError;
      sum += 2.0;
      if (record.Quality < 2.0)
        record.Quality = 2.0;
      continue;
    }
    const bool largerWorse = step.LargerWorse;
    if (Beyond(largerWorse, value, limits->FirstLimit) > 0.0)
      ++record.NumberInError;
    else if (Beyond(largerWorse, value, limits->SecondLimit) > 0.0)
      ++record.NumberInWarning;

    const double ideal = step.Ideal;
    if (Beyond(largerWorse, value, ideal) <= kAtIdeal * std::max(1.0, std::abs(ideal)))
      ++record.NumberAtIdeal;

    const double rating = RateValue(largerWorse, *limits, ideal, value);
    sum += rating;
    if (rating >= record.Quality)
    {
      record.Quality = rating;
      record.WorstValue = value;
      record.WorstLimit = rating > 1.0 ? limits->FirstLimit : limits->SecondLimit;
    }
  }
  if (record.NumberOfCriteria == 0)
    return S_FALSE;
  if (const double depth = FoldDepth(shape, engine); depth >= 0.0)
  {
    record.Quality += kFolded * (1.0 + depth);
    record.NumberInError = std::max(record.NumberInError, 1);
  }
  record.MeanQuality = sum / record.NumberOfCriteria;
  return S_OK;
}

void VyrQelCriteriaSet::Dump() const
{
  VyrTrace* trace = VyrQelTraceServices::_Print;
  if (!trace || !trace->IsActive())
    return;
  trace->TraPrint("Criteria set \"%s\": %d criteria\n", _name.c_str(), GetNumberOfCriteria());
  for (const Entry& entry : _entries)
  {
    trace->TraPrint("  %s (%s)\n", entry.Criterion->GetName(), entry.Active ? "active" : "inactive");
    for (const VyrQelCriterionRecord& record : entry.Records)
    {
      const std::string element = record.Connectivity ? std::string(record.Connectivity->GetName()) : "any";
      trace->TraPrint("    %-4s error %g warning %g", element.c_str(), record.FirstLimit, record.SecondLimit);
      static const char* const labels[] = {"ideal", "ideal2", "target", "target2"};
      for (int i = 0; i < 4; ++i)
        if (record.HasOptional[i])
          trace->TraPrint(" %s %g", labels[i], record.Optional[i]);
      trace->TraPrint("\n");
    }
  }
}

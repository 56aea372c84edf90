// The rule zones of a fillet domain: cutting the sample chain into runs in which one rule applies,
// the whole-domain zone, the zones of a radius range, the check of single and double zones, and
// the zone list.

#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFilletRulesData.h"
#include "VyrQelTopFilletRulesZone.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
using Data = VyrQelTopFilletRulesData;
using Zone = VyrQelTopFilletRulesZone;
using Shape = VyrQelTopFilletRulesDataManager::Shape;

constexpr double kFullDomainTolerance = 0.02;  // the snap of a whole domain's widths to a rule
constexpr double kWidthTolerance = 0.005;      // of a record's width against a rule's range
constexpr double kSnapShare = 0.01;            // a zone bound this close outside its rule's is pulled in
constexpr double kSnapInside = 0.001;          // to just inside the rule's bound
constexpr double kRadiusSnapLow = 0.98;
constexpr double kRadiusSnapHigh = 1.02;
constexpr double kLayerShare = 1.01;           // of the minimum mesh size, per layer
constexpr double kPathToChord = 2.5;           // a path this much longer than its chord measures the width
constexpr double kUniqueZoneThreshold = 0.5;   // of the mesh size
constexpr double kTwoZonesSpan = 3.0;          // mesh sizes

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...)
{
  // Nothing is formatted without an active channel, so a trace call costs little when tracing is
  // off.
  VyrTrace* channel = VyrQelTraceServices::_Print;
  if (!channel || !channel->IsActive())
    return;
  // A longer message is cut at 511 characters plus the terminator, because vsnprintf is given the
  // size of the buffer.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  channel->TraPut(text);
}

// The chord counts as the width until the path exceeds 2.5 times its length. With a chord of 4, a
// path of 9 gives 4 and a path of 11 gives 11, since the switch lies at 10.
double WidthValue(Data& record)
{
  const double chord = record.GetWidth();
  const double path = record.GetPathLength();
  return path > kPathToChord * chord ? path : chord;
}

// The minimum and maximum width values of the records; false without any.
bool WidthRange(const VyrQelArrayOfPtr& records, double& min, double& max)
{
  // The array counts from 1 and may hold null entries, which are skipped. The bounds are set to
  // zero before the statistics run, so a list without records leaves 0 and 0 along with the false
  // result.
  std::vector<double> values;
  for (int i = 1; i <= records.Size(); ++i)
    if (auto* record = static_cast<Data*>(records[i]))
      values.push_back(WidthValue(*record));
  double mean = 0.0;
  double deviation = 0.0;
  min = max = 0.0;
  return !values.empty() &&
         SUCCEEDED(VyrQelMath::Statistics(static_cast<int>(values.size()), values.data(), min, max, mean, deviation));
}

// True when both values lie strictly on the same side of the rule's range, in whichever order they
// come. For a rule of 2 to 5, values 6 and 8 are outside, while 5 and 8 still touch it and 1 and 9
// span it.
bool Outside(double ruleMin, double ruleMax, double min, double max)
{
  const bool above = ruleMin > min && ruleMin > max;
  const bool below = min > ruleMax && max > ruleMax;
  return above || below;
}

// Layers of a rule that pass the per-layer width test: a rule without a layer count always does.
bool WideEnoughPerLayer(double width, int layers, double minSize)
{
  // With a minimum size of 2, three layers need more than 3 * 2.02 = 6.06 of width: 6 fails and
  // 6.3 passes. The layer test comes first, which also keeps a zero count out of the division.
  return layers <= 0 || width / layers > kLayerShare * minSize;
}
}  // namespace

// ---- The zone list -------------------------------------------------------------------------------

VyrQelTopFilletRulesZone* VyrQelTopFilletRulesDataManager::CreateFilletZone(int ruleNumber, double minWidth,
                                                                            double maxWidth,
                                                                            const VyrQelArrayOfPtr& records)
{
  // The zone is built and initialized before the list's ends and count change, so a refused zone
  // leaves _FirstZone, _LastZone and _NbZones as they were.
  Zone* previous = _LastZone;
  auto* zone = new Zone(this, previous);
  if (FAILED(zone->Initialize(ruleNumber, minWidth, maxWidth, records)))
  {
    // The old tail must not keep a link to the zone deleted next.
    if (previous)
      previous->SetNext(nullptr);
    delete zone;
    return nullptr;
  }
  zone->SetPrev(previous);
  if (previous)
    previous->SetNext(zone);
  _LastZone = zone;
  // The first zone of an empty list becomes both its head and its tail.
  if (!_FirstZone)
    _FirstZone = zone;
  ++_NbZones;
  return zone;
}

// Unlinks the zone, deletes it and clears the caller's pointer. Pass a local copy, as the callers
// here do: the parameter is a reference, so with _FirstZone or _LastZone itself the relinking
// below would change which zone gets deleted.
HRESULT VyrQelTopFilletRulesDataManager::RemoveZone(VyrQelTopFilletRulesZone*& zone)
{
  if (!zone)
    return E_FAIL;
  Zone* previous = zone->GetPrev();
  Zone* next = zone->GetNext();
  if (previous)
    previous->SetNext(next);
  if (next)
    next->SetPrev(previous);
  // When the list holds this one zone, both ends become null here.
  if (_FirstZone == zone)
    _FirstZone = next;
  if (_LastZone == zone)
    _LastZone = previous;
  delete zone;
  zone = nullptr;
  --_NbZones;
  return S_OK;
}

void VyrQelTopFilletRulesDataManager::RemoveAllFilletZones()
{
  for (Zone* zone = _FirstZone; zone;)
  {
    // The link is read before the delete, since it lives in the zone that goes away.
    Zone* next = zone->GetNext();
    delete zone;
    zone = next;
  }
  _FirstZone = _LastZone = nullptr;
  _NbZones = 0;
}

// ---- Cutting the chain into zones ------------------------------------------------------------------

namespace
{
// The walk of the chain for one rule: runs of records in the rule's range become zones.
class RuleWalk
{
public:
  using InRange = bool (*)(Data& record, const double range[2]);

  // The two bounds are copied, so the caller's array need not outlive the constructor. The manager
  // is held by reference and must outlive the walk.
  RuleWalk(VyrQelTopFilletRulesDataManager& manager, const double range[2], InRange test)
      : _manager(manager), _test(test)
  {
    _range[0] = range[0];
    _range[1] = range[1];
  }

  // Calls close(collected) at the end of every run; a failure of close ends the walk with it, and
  // S_FALSE from close ends it with S_OK.
  template <class Close>
  HRESULT Walk(Close&& close)
  {
    VyrQelArrayOfPtr collected;
    bool inRule = false;
    // Appends a record unless the run already holds it, so a run has no duplicates.
    const auto add = [&collected](Data* record) {
      for (int i = 1; i <= collected.Size(); ++i)
        if (collected[i] == record)
          return;
      collected.Append(record);
    };
    Data* last = _manager.GetLastFilletRulesData();
    for (Data* record = _manager.GetFirstFilletRulesData(); record; record = record->GetNext())
    {
      bool closing = false;
      // An interpolated record marks a place where a range is crossed. Met inside a run, it is the
      // run's last record and is taken without a range test; met outside, it can open one. The
      // record that closes a run does not open the next, so a new run starts at the following
      // record at the earliest.
      if (record->HasStatus(Data::FilletRulesDataInterpolateEval))
      {
        if (inRule)
        {
          add(record);
          closing = true;
        }
        else if ((inRule = _test(*record, _range)))
          add(record);
      }
      else if (!inRule)
      {
        if ((inRule = _test(*record, _range)))
          add(record);
      }
      else
      {
        // Inside a run an ordinary record is added untested, because the end of the run is told by
        // an interpolated record or by the end of the chain. A run opened by the chain's very last
        // record is not closed and gives no zone; it would hold one record, which Zone::Initialize
        // refuses.
        add(record);
        closing = record == last;
      }
      if (!closing)
        continue;
      const HRESULT closed = close(collected);
      if (closed == S_FALSE)
        return S_OK;
      VYR_TRY(closed);
      // The same array serves the next run, so close has to copy what it wants to keep.
      // Zone::Initialize does so by appending the records to its own list.
      collected.RemoveAll();
      inRule = false;
    }
    return S_OK;
  }

private:
  VyrQelTopFilletRulesDataManager& _manager;
  double _range[2];
  InRange _test;
};

bool WidthInRange(Data& record, const double range[2])
{
  return record.IsWidthInRange(range[0], range[1], kWidthTolerance);
}

bool RadiiInRange(Data& record, const double range[2]) { return record.AreAllRadiiInRange(range[0], range[1]); }
}  // namespace

// Works in three steps: files the corners with their sides, tries one zone for the whole domain,
// then walks the chain once per rule. S_OK does not promise a zone: it is also returned when no
// rule fits, so callers have to look at the zone count.
HRESULT VyrQelTopFilletRulesDataManager::BuildZones(int numberOfCorners, const Corners& corners)
{
  if (!_Topology || !_TessSupport || !_Domain || !_FirstData || !_LastData || !_StartSide || !_EndSide)
    return VYR_FAIL("the manager lacks its topology, support, domain, records or sides");

  // Each corner with the main side it lies on.
  const bool closedSides = _StartSide->IsLoop() && _EndSide->IsLoop();
  // At most four corners are read, and null entries are passed over.
  for (int i = 0; i < std::min(numberOfCorners, 4); ++i)
  {
    VyrQelTopVertex* corner = corners[static_cast<std::size_t>(i)];
    if (!corner)
      continue;
    // On closed sides a corner belongs to the side that contains it, the start side being asked
    // first. On open sides it has to be an end vertex of the side, and the start side wins again
    // when both match.
    VyrQelTopWire* side = nullptr;
    if (closedSides)
      side = _StartSide->IsIn(corner, 0) >= 0 ? _StartSide : _EndSide->IsIn(corner, 0) >= 0 ? _EndSide : nullptr;
    else
      for (VyrQelTopWire* candidate : {_StartSide, _EndSide})
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        candidate->GetCurrentVertices(start, end);
        if (!side && (corner == start || corner == end))
          side = candidate;
      }
    if (!side)
      return VYR_QEL_LOG_ERROR("Fail to identify side corner", E_FAIL);
    // The side is stored as an untyped pointer and cast back to a wire by
    // ComputeDomainExtremityZone, so nothing but a VyrQelTopWire may be put here.
    _Corners.Add(corner, static_cast<void*>(side));
  }

  // The whole domain in one rule.
  Range width = _DomainWidth;
  // The local copy receives the snapped bounds for the zone, while _DomainWidth keeps its measured
  // values for the rules tested below.
  const int whole = IsFullDomainInOneFilletRule(width, _DomainRadius, kFullDomainTolerance);
  if (whole >= 0 && CreateDomainZone(whole, width[0], width[1], _DomainRadius[0], _DomainRadius[1], _DomainAngle[0],
                                     _DomainAngle[1], kFullDomainTolerance))
    return S_OK;
  // Without partitioning, a domain that no single rule covers gets no zone. When a rule was found
  // but its zone could not be made, the cutting below still runs.
  if (whole < 0 && !_Partitioning)
    return S_OK;

  for (int rule = 0; rule < GetNbFilletRules(); ++rule)
  {
    const VyrQelTopFilletRuleRange& limits = _Rules[static_cast<std::size_t>(rule)];
    const double range[2] = {limits.minWidth, limits.maxWidth};
    // A rule with a negative width bound is not used for cutting, nor is one whose range misses
    // the domain's widths altogether.
    if (range[0] < 0.0 || range[1] < 0.0 || Outside(range[0], range[1], _DomainWidth[0], _DomainWidth[1]))
      continue;
    bool done = false;  // a whole-domain zone ends the cutting
    RuleWalk walk(*this, range, WidthInRange);
    const HRESULT walked = walk.Walk([&](VyrQelArrayOfPtr& collected) -> HRESULT {
      double min = 0.0;
      double max = 0.0;
      WidthRange(collected, min, max);
      // Only a bound just outside the rule's is pulled in.
      if (min < range[0] && min > 0.0 && range[0] / min - 1.0 < kSnapShare)
        min = range[0] * (1.0 + kSnapInside);
      // For a rule of 10 to 20, a minimum of 9.95 is 0.5 percent short and becomes 10.01, and a
      // maximum of 20.1 is 0.5 percent over and becomes 19.98. A minimum of 9.8 is 2 percent short
      // and stays, so the range test below fails.
      if (max > range[1] && range[1] > 0.0 && max / range[1] - 1.0 < kSnapShare)
        max = range[1] * (1.0 - kSnapInside);
      if (range[0] <= min && max <= range[1])
      {
        Zone* zone = CreateFilletZone(rule, min, max, collected);
        if (!zone)
          return VYR_FAIL("the fillet zone could not be created");
        // A zone that cannot be computed leaves the list again, and the failure ends the walk and
        // the whole building.
        if (FAILED(zone->Compute()))
        {
          RemoveZone(zone);
          return VYR_FAIL("the fillet zone could not be computed");
        }
        return S_OK;
      }
      // The run's widths do not fit the rule. When it covers the whole chain, the end records may
      // be to blame, so it is judged once more without them.
      double fullMin = 0.0;
      double fullMax = 0.0;
      if (_Shape != Shape::Triangle &&
          IsFullDomainZone(collected, range[0], range[1], /*leaveOutExtremities=*/true, fullMin, fullMax))
      {
        done = CreateDomainZone(rule, fullMin, fullMax, _DomainRadius[0], _DomainRadius[1], _DomainAngle[0],
                                _DomainAngle[1], 1.0) != nullptr;
        // Ends the walk of this rule whether or not the zone was made. If it was not, done stays
        // false and the next rule is tried.
        return S_FALSE;
      }
      if (_Verbose >= 1)
        Trace("Fillet zone lost for tolerance issue");
      // The verbosity changes the result here: from level 2 on a lost zone is a failure, below it
      // the walk goes on without that zone.
      if (_Verbose >= 2)
        return VYR_QEL_LOG_ERROR("Fillet zone lost", E_FAIL);
      return S_OK;
    });
    VYR_TRY(walked);
    if (done)
      return S_OK;
  }
  if (_Verbose >= 1)
    Trace("\nNumber of Zones in domain %u : %d\n", _Domain->GetTag(), _NbZones);
  return S_OK;
}

// Returns the first rule that holds both the widths and the radii, else the last one that holds
// the widths alone, else -1. The width written back belongs to the rule returned; with -1 it is
// unchanged.
int VyrQelTopFilletRulesDataManager::IsFullDomainInOneFilletRule(Range& width, const Range& radius, double tolerance)
{
  if ((_Shape != Shape::Rectangle && _Shape != Shape::Annulus) || tolerance < 0.0 || tolerance > 1.0)
    return -1;
  int candidate = -1;
  for (int rule = 0; rule < GetNbFilletRules(); ++rule)
  {
    const VyrQelTopFilletRuleRange& limits = _Rules[static_cast<std::size_t>(rule)];
    if (limits.minWidth < 0.0 || limits.maxWidth < 0.0 || limits.minWidth > limits.maxWidth ||
        Outside(limits.minWidth, limits.maxWidth, width[0], width[1]))
      continue;
    // With a tolerance of 0.02 and a rule of 10 to 20, widths of 9.9 and 20.3 snap to 10 and 20,
    // the limits being 9.8 and 20.4. A minimum of 9.7 is not snapped and the rule is passed over.
    Range snapped = width;
    if (snapped[0] < limits.minWidth && snapped[0] > (1.0 - tolerance) * limits.minWidth)
      snapped[0] = limits.minWidth;
    if (snapped[1] > limits.maxWidth && snapped[1] < (1.0 + tolerance) * limits.maxWidth)
      snapped[1] = limits.maxWidth;
    if (limits.minWidth > snapped[0] || snapped[1] > limits.maxWidth)
      continue;
    width = snapped;
    candidate = rule;
    // A rule without a usable radius range remains a candidate by width, and the search goes on
    // for one that matches both.
    if (limits.minRadius < 0.0 || limits.maxRadius < 0.0)
      continue;
    // The radii are snapped in a copy: they decide the choice of rule but are not handed back to
    // the caller.
    Range radii = radius;
    if (radii[0] < limits.minRadius && radii[0] > (1.0 - tolerance) * limits.minRadius)
      radii[0] = limits.minRadius;
    if (radii[1] > limits.maxRadius && radii[1] < (1.0 + tolerance) * limits.maxRadius)
      radii[1] = limits.maxRadius;
    if (limits.minRadius <= radii[0] && radii[1] <= limits.maxRadius)
      return rule;
  }
  return candidate;
}

bool VyrQelTopFilletRulesDataManager::IsFullDomainZone(const VyrQelArrayOfPtr& records, double minWidth,
                                                       double maxWidth, bool leaveOutExtremities, double& min,
                                                       double& max)
{
  // Bounds of -1 tell a run that was refused before measuring from one that was measured.
  min = max = -1.0;
  const int n = records.Size();
  if (n < 2 || minWidth < 0.0 || maxWidth < 0.0)
    return false;
  auto* first = static_cast<Data*>(records[1]);
  auto* last = static_cast<Data*>(records[n]);
  // The run must start and end with the very records that start and end the chain; equal geometry
  // is not enough.
  if (!first || !last || first != _FirstData || last != _LastData)
    return false;
  // Both ends must lie on an extremity of the domain without being marked as limits.
  for (Data* end : {first, last})
    if (!end->HasStatus(Data::FilletRulesDataExtremityEval) || end->HasStatus(Data::FilletRulesDataLimitEval))
      return false;
  min = max = 0.0;
  VyrQelArrayOfPtr measured;
  // Positions count from 1: of five records, leaving out the extremities measures 2 to 4. Of two
  // records none is left, both bounds stay 0, and only a rule whose minimum width is 0 accepts the
  // run.
  for (int i = leaveOutExtremities ? 2 : 1; i <= (leaveOutExtremities ? n - 1 : n); ++i)
    measured.Append(records[i]);
  WidthRange(measured, min, max);
  return minWidth <= min && max <= maxWidth;
}

// Makes one zone over all records, or several when the radii stick out of the rule's range. In the
// second case the result is the head of the list, so it tells that zones were made rather than
// which; the callers here use it in no other way.
VyrQelTopFilletRulesZone* VyrQelTopFilletRulesDataManager::CreateDomainZone(int ruleNumber, double minWidth,
                                                                            double maxWidth, double minRadius,
                                                                            double maxRadius, double minAngle,
                                                                            double maxAngle, double tolerance)
{
  if (ruleNumber < 0 || tolerance <= 0.0)
    return nullptr;
  VyrQelArrayOfPtr all;
  GetArrayOfFilletRulesData(all);

  double ruleMin = 0.0;
  double ruleMax = 0.0;
  GetFilletRuleRadius(ruleNumber, ruleMin, ruleMax);
  const bool exists = ruleNumber < GetNbFilletRules();
  if (!exists || !IsInScope(ruleNumber, 1, minRadius, maxRadius))
  {
    // Nothing can be made when the rule's radius range is negative, reversed or wholly apart from
    // the domain's radii.
    if (ruleMin < 0.0 || ruleMax < 0.0 || ruleMin > ruleMax || Outside(ruleMin, ruleMax, minRadius, maxRadius))
      return nullptr;
    // For a rule of 5 to 10, a minimum radius of 4.95 becomes 5, as it is above 4.9, and a maximum
    // of 10.1 becomes 10, as it is below 10.2. What still sticks out leads to the split below.
    if (minRadius > kRadiusSnapLow * ruleMin && minRadius < ruleMin)
      minRadius = ruleMin;
    if (maxRadius < kRadiusSnapHigh * ruleMax && maxRadius > ruleMax)
      maxRadius = ruleMax;
    if (ruleMin > minRadius || maxRadius > ruleMax)
    {
      if (_Verbose >= 1)
        Trace("CreateDomainZone: not in radius scope: %8.3f < Radius < %8.3g, ", ruleMin, ruleMax);
      // Zones of earlier rules do not count: only zones made here answer for the domain.
      const int zonesBefore = _NbZones;
      const HRESULT split = ComputeRadiusZoneInFullDomain(ruleNumber);
      return SUCCEEDED(split) && _NbZones > zonesBefore ? _FirstZone : nullptr;
    }
  }

  if (_Verbose >= 1)
    Trace("All domain included in width rule number: %d", ruleNumber);
  // The new zone replaces all others, so zone pointers held by a caller are dead from here on.
  // CheckZones therefore copies the ranges it needs before it calls.
  RemoveAllFilletZones();
  Zone* zone = CreateFilletZone(ruleNumber, minWidth, maxWidth, all);
  if (zone && SUCCEEDED(zone->ComputeDomainZone(minRadius, maxRadius, minAngle, maxAngle)))
    return zone;
  // The earlier zones are already gone, so a failure here leaves the list empty.
  if (zone)
    RemoveZone(zone);
  Trace("Fail to create one zone on full domain");
  if (_Verbose >= 2)
    VYR_QEL_LOG_ERROR("Fail to create one zone on full domain", E_FAIL);
  return nullptr;
}

HRESULT VyrQelTopFilletRulesDataManager::ComputeRadiusZoneInFullDomain(int ruleNumber)
{
  if (!_FirstData || ruleNumber < 0 || ruleNumber >= GetNbFilletRules())
    return VYR_FAIL("no first record, or the rule number is out of range");
  const VyrQelTopFilletRuleRange& limits = _Rules[static_cast<std::size_t>(ruleNumber)];
  // Zero is refused as well as a negative value.
  if (limits.minRadius <= 0.0)
    return VYR_FAIL("the rule's minimum radius is not positive");
  VyrQelArrayOfPtr all;
  GetArrayOfFilletRulesData(all);
  // The marking below works on neighbouring records, so the array must hold the complete chain.
  if (all.Size() != _NbData)
    return VYR_QEL_LOG_ERROR("Incoherent size", E_FAIL);

  // The in-range end of every pair that crosses the radius range becomes a limit.
  const double range[2] = {limits.minRadius, limits.maxRadius};
  // For a range of 5 to 10 and radii of 4, 6, 7 and 12, the pair 4 and 6 marks the 6, and the pair
  // 7 and 12 marks the 7. The walk then opens a run at the 6 and closes it at the 7, giving one
  // zone of two records.
  bool marked = false;
  for (int i = 1; i < all.Size(); ++i)
  {
    auto* a = static_cast<Data*>(all[i]);
    auto* b = static_cast<Data*>(all[i + 1]);
    if (!a || !b)
      continue;
    const bool aIn = RadiiInRange(*a, range);
    const bool bIn = RadiiInRange(*b, range);
    if (aIn == bIn)
      continue;
    Data* inside = aIn ? a : b;
    // An extremity record is not marked. If no other record is, no zone is made, and
    // CreateDomainZone sees this from the unchanged count.
    if (!inside->HasStatus(Data::FilletRulesDataExtremityEval))
    {
      // Nothing here takes this status away again, so later walks over the chain also treat the
      // record as a boundary.
      inside->AddStatus(Data::FilletRulesDataInterpolateEval);
      marked = true;
    }
  }
  if (!marked)
    return S_OK;

  RuleWalk walk(*this, range, RadiiInRange);
  return walk.Walk([&](VyrQelArrayOfPtr& collected) -> HRESULT {
    double min = 0.0;
    double max = 0.0;
    WidthRange(collected, min, max);
    Zone* zone = CreateFilletZone(ruleNumber, min, max, collected);
    // Unlike in BuildZones, a zone that fails is dropped and the walk goes on; success is judged
    // by the zones that remain.
    if (zone && FAILED(zone->Compute()))
      RemoveZone(zone);
    return S_OK;
  });
}

// Tidies the result of BuildZones. A single zone is removed when too short, or extended when it
// nearly fills the domain; two short neighbours on a small domain are merged into one. Other
// counts are left alone.
void VyrQelTopFilletRulesDataManager::CheckZones()
{
  if (!_StartSide || !_EndSide || !_Domain)
    return;
  const double h = _MeshSize;
  const double m = _MinSize;
  // With a mesh size of 8 and a minimum size of 3 the threshold is 4; with a mesh size of 4 it is
  // the minimum size, 3.
  const double threshold = std::max(kUniqueZoneThreshold * h, m);
  // Quadrangles are treated like triangles here: their zones are neither extended nor merged.
  const bool triangular = _Shape == Shape::Triangle || _Shape == Shape::Quadrangle;

  if (_NbZones == 1 && _FirstZone)
  {
    Zone* zone = _FirstZone;
    double startLength = -1.0;
    double endLength = -1.0;
    // A length that cannot be found stays at -1 and so counts as too small.
    zone->GetLength(startLength, endLength, /*byAbscissa=*/true);
    if (startLength < threshold || endLength < threshold)
    {
      if (_Verbose >= 1)
        Trace("Unique zone removed because too small in domain %u", _Domain->GetTag());
      RemoveZone(zone);
      return;
    }
    if (zone->HasStatus(Zone::FilletRulesZoneFullDomain) || triangular)
      return;
    // The zone stands when at least one mesh size is left free on both sides. With a mesh size of
    // 2, sides of 20 and zone lengths of 17 and 19, the second side has 1 left, so the zone is
    // extended.
    if (_StartSide->GetLength() - startLength >= h && _EndSide->GetLength() - endLength >= h)
      return;
    // Everything the extension needs is read before the zone goes.
    const int rule = zone->GetRuleNumber();
    double ranges[6];
    zone->GetGeomInfos(ranges[0], ranges[1], ranges[2], ranges[3], ranges[4], ranges[5]);
    int layers = 0;
    bool minimum = false;
    zone->GetNumberOfLayers(layers, minimum);
    RemoveZone(zone);
    // Both the zone's and the domain's smallest width must carry the rule's layers. If either does
    // not, the domain is left without a zone.
    if (WideEnoughPerLayer(ranges[0], layers, m) && WideEnoughPerLayer(_DomainWidth[0], layers, m))
    {
      Trace("Unique zone extended because too close full domain %u", _Domain->GetTag());
      CreateDomainZone(rule, ranges[0], ranges[1], ranges[2], ranges[3], ranges[4], ranges[5], kFullDomainTolerance);
    }
    return;
  }

  if (_NbZones != 2 || triangular || !_FirstZone || !_FirstZone->GetNext())
    return;
  Zone* first = _FirstZone;
  Zone* second = _FirstZone->GetNext();
  double lengths[2][2] = {{-1.0, -1.0}, {-1.0, -1.0}};
  first->GetLength(lengths[0][0], lengths[0][1], true);
  second->GetLength(lengths[1][0], lengths[1][1], true);
  // Each zone is judged by the shorter of its lengths on the two sides.
  const double l1 = std::min(lengths[0][0], lengths[0][1]);
  const double l2 = std::min(lengths[1][0], lengths[1][1]);
  // Merging needs three things: both sides shorter than three mesh sizes, at least one zone
  // shorter than one mesh size, and an end record shared by the two zones.
  if (!(kTwoZonesSpan * h > _StartSide->GetLength() && kTwoZonesSpan * h > _EndSide->GetLength()) ||
      !(l1 < h || l2 < h) || !first->AreContiguous(second))
    return;
  int layers[2] = {0, 0};
  bool minimum = false;
  first->GetNumberOfLayers(layers[0], minimum);
  second->GetNumberOfLayers(layers[1], minimum);
  double secondRanges[6];
  second->GetGeomInfos(secondRanges[0], secondRanges[1], secondRanges[2], secondRanges[3], secondRanges[4],
                       secondRanges[5]);
  // The first zone is kept unless the second is longer. A longer second zone that asks for more
  // layers must also be wide enough for them; on equal lengths the first stays.
  Zone* kept = first;
  if (l2 > l1 && (layers[1] <= layers[0] || WideEnoughPerLayer(secondRanges[0], layers[1], m)))
    kept = second;
  const int keptLayers = kept == first ? layers[0] : layers[1];
  // If the domain's smallest width cannot carry the kept rule's layers, the two zones stay as they
  // are.
  if (!WideEnoughPerLayer(_DomainWidth[0], keptLayers, m))
    return;
  const int rule = kept->GetRuleNumber();
  double ranges[6];
  kept->GetGeomInfos(ranges[0], ranges[1], ranges[2], ranges[3], ranges[4], ranges[5]);
  // This call deletes both zones, kept included, which is why its rule and ranges were copied
  // first.
  CreateDomainZone(rule, ranges[0], ranges[1], ranges[2], ranges[3], ranges[4], ranges[5], kFullDomainTolerance);
}

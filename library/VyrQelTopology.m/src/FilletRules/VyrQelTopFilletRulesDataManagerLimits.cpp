// The records at rule limits: where the width of a fillet crosses the width at which one rule ends
// and another begins, a record of the chain marks the limit, so that the zones cut the domain there.
#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{

using Data = VyrQelTopFilletRulesData;

constexpr double kSharedLimitGap = 0.01;       // two rule bounds this close are one limit
constexpr double kExtremityLimitRatio = 0.05;  // of the limit: an extremity record is taken as the limit
constexpr double kLimitRatio = 0.01;           // of the limit: an internal record is taken as the limit
constexpr double kFirstBestDifference = 1000.0;  // times the width: no try has been made yet
constexpr double kReachedRatio = 1e-6;         // of the width: the interpolated width is reached
constexpr int kInterpolationTries = 2;
constexpr int kLimitRadiusEvaluations = 3;
// Serves for abscissas and for widths alike: two values closer than this are treated as equal,
// which avoids dividing by a width difference near zero.
constexpr double kFlatSlope = 1e-10;
constexpr double kNeighbourLimitsRatio = 0.5;  // of the minimum size: two limit records are one
constexpr double kNearBoundaryRatio = 0.9;     // of the minimum size: a limit record is on the end
// Above this ratio the path length replaces the chord as the width: with a chord of 10, a path of
// 30 counts as 30, but a path of 20 leaves 10.
constexpr double kPathOverChordRatio = 2.5;

// The do/while makes the macro one statement, so it can stand alone in an unbraced if or else, as
// it does below.
#define VYR_FRD_PRINT(...)                                \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

// Takes the two ends in either order and excludes both: 5 is between 4 and 6 and between 6 and 4,
// but not between 5 and 6. A record exactly at a limit therefore causes no interpolation beside
// it.
bool StrictlyBetween(double w, double a, double b) { return (a < w && w < b) || (a > w && w > b); }

VyrQel2DPointOnSupport* ClonePoint(const VyrQel2DPointOnSupport* point)
{
  return point ? static_cast<VyrQel2DPointOnSupport*>(point->Clone()) : nullptr;
}

// Says why no record could be made at a width between two records, as far as the verbosity asks.
void ReportFailedInterpolation(VyrQelTopFilletRulesDataManager& manager, Data* first, Data* second, double width,
                               double newStart, double newEnd)
{
  // Level 1 prints the abscissas and dumps both records; level 2 also draws them and logs an
  // error. The domain and both sides are used without a test here, since InterpolateForWidth has
  // already checked them.
  const int verbose = manager.GetVerboseFlag();
  if (verbose >= 1)
  {
    VYR_FRD_PRINT("Invalid null interpolated FilletRulesData for width\n");
    VYR_FRD_PRINT("TopDomain=%u, StartSide=%u, EndSide=%u, width=%f\n", manager.GetTopDomain()->GetTag(),
                  manager.GetStartSide()->GetTag(), manager.GetEndSide()->GetTag(), width);
    VYR_FRD_PRINT("absOnStartSideA=%f, absOnStartSideB=%f, newStartAbs=%f\n", first->GetStartSideAbscissa(),
                  second->GetStartSideAbscissa(), newStart);
    VYR_FRD_PRINT("absOnEndSideA  =%f, absOnEndSideB  =%f, newEndAbs  =%f\n", first->GetEndSideAbscissa(),
                  second->GetEndSideAbscissa(), newEnd);
    first->Dump();
    second->Dump();
  }
  if (verbose >= 2)
  {
    first->Visualize(0xF, 1, first->GetTag(), first->GetTag(), manager.GetBag());
    second->Visualize(0xF, 1, second->GetTag(), second->GetTag(), manager.GetBag());
    VYR_QEL_LOG_ERROR("Invalid null interpolated FilletRulesData for width", E_FAIL);
  }
}

}  // namespace

// Places a record at each rule bound that falls inside the domain's width range, then has
// CheckFilletRulesData tidy the chain. That check comes once, after the loop, because it compares
// limit records with their neighbours.
HRESULT VyrQelTopFilletRulesDataManager::CreateBoundaryFilletRulesData()
{
  if (_Rules.empty() || !_FirstData)
    return VYR_FAIL("no rule or no sample to place rule limits on");
  const double dmin = _DomainWidth[0];
  const double dmax = _DomainWidth[1];
  if (dmin < 0.0 || dmax < 0.0)
    return VYR_FAIL("the domain's width range is not set");

  for (const VyrQelTopFilletRuleRange& rule : _Rules)
  {
    const double min = rule.minWidth;
    const double max = rule.maxWidth;
    if (min < 0.0 || max < 0.0)
      continue;
    // A rule lying wholly above or below the domain's range has no bound to place.
    if ((min > dmin && min > dmax) || (dmin > max && dmax > max))
      continue;
    // This rule covers the whole range, so no limit is needed inside it, and the remaining rules
    // are not looked at.
    if (min <= dmin && dmax <= max)
      break;
    // For a range of 4 to 10 and rules 0 to 6 and 6 to 12, the width 6 is asked for twice. If the
    // first request made a record within 1% of 6, the second one marks that record or passes it by
    // instead of adding another.
    if (min > dmin)
      ComputeAllNearestFilletData(min);
    if (dmax > max)
      ComputeAllNearestFilletData(max);
  }
  CheckFilletRulesData();
  return S_OK;
}

HRESULT VyrQelTopFilletRulesDataManager::ComputeAllNearestFilletData(double width)
{
  if (!_FirstData)
    return VYR_FAIL("no sample");
  VyrQelArrayOfPtr records;
  GetArrayOfFilletRulesData(records);
  // The array must hold as many records as the chain counts; otherwise nothing is marked or
  // inserted.
  if (records.Size() != _NbData)
    return VYR_QEL_LOG_ERROR("Incoherent size", E_FAIL);

  const double w = width;
  // New records with the record they follow, in the order found.
  std::vector<std::pair<Data*, Data*>> found;
  // Widths may rise and fall along the chain, so one limit can be crossed more than once: widths
  // 4, 6, 4 cross 5 in two pairs, and each pair gets its own record.
  for (int i = 1; i < records.Size(); ++i)
  {
    auto* a = static_cast<Data*>(records[i]);
    auto* b = static_cast<Data*>(records[i + 1]);
    const double wA = a->GetWidth();
    const double wB = b->GetWidth();
    if (!StrictlyBetween(w, wA, wB))
      continue;
    // An existing record near the limit is marked rather than doubled, and an extremity has the
    // wider tolerance. For a limit of 10, an extremity of width 10.4 is taken, but an internal
    // record of 10.4 is not, because 0.4 exceeds 0.1.
    if ((a->HasStatus(Data::FilletRulesDataExtremityEval) && std::abs(w - wA) < kExtremityLimitRatio * w) ||
        std::abs(w - wA) < kLimitRatio * w)
    {
      a->AddStatus(Data::FilletRulesDataInterpolateEval);
      continue;
    }
    // An extremity taken at the far end of a pair also ends the scan. Records found earlier are
    // still inserted.
    if (b->HasStatus(Data::FilletRulesDataExtremityEval) && std::abs(w - wB) < kExtremityLimitRatio * w)
    {
      b->AddStatus(Data::FilletRulesDataInterpolateEval);
      break;
    }
    if (std::abs(w - wB) < kLimitRatio * w)
    {
      b->AddStatus(Data::FilletRulesDataInterpolateEval);
      continue;
    }
    // A failed interpolation is traced and the scan goes on, so S_OK does not promise a record at
    // every crossing.
    if (Data* made = InterpolateForWidth(a, b, w))
      found.emplace_back(made, a);
    else
      VYR_FRD_PRINT("Interpolation failed for domain:%u between widthA=%f, widthB=%f\n",
                    _Domain ? _Domain->GetTag() : 0u, wA, wB);
  }
  // Inserting after the scan keeps a and b neighbours in the chain while the pairs are tested.
  // Each pair adds at most one record after its own a, so the new records cannot change places.
  for (const auto& [made, after] : found)
    InsertAfter(made, after);
  return S_OK;
}

// Estimates an abscissa on each side by linear interpolation, builds the path between them and
// measures its width, then narrows the interval and tries once more. It returns the closest try,
// which may not have the exact width, and the caller owns it.
VyrQelTopFilletRulesData* VyrQelTopFilletRulesDataManager::InterpolateForWidth(VyrQelTopFilletRulesData* first,
                                                                              VyrQelTopFilletRulesData* second,
                                                                              double width)
{
  if (!first || !second || width < 0.0 || !_StartSide || !_EndSide || !_Domain)
    return nullptr;
  for (const VyrQelTopWire* side : {_StartSide, _EndSide})
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    if (!start || !end)
      return nullptr;
  }
  // Passed on to EvaluateInternalPath; it is set when both sides are loops or the domain is an
  // annulus.
  const bool projection = (_StartSide->IsLoop() && _EndSide->IsLoop()) || _Shape == Shape::Annulus;

  // Every record a try makes is this function's until one is returned.
  std::vector<std::unique_ptr<Data>> tries;
  Data* best = nullptr;
  // The first try becomes the best if it misses by less than 1000 times the width. A width of 0
  // makes this bound 0, which no difference can beat, so the result is then null.
  double bestDifference = kFirstBestDifference * width;
  Data* a = first;
  Data* b = second;
  double newStart = -1.0;
  double newEnd = -1.0;
  for (int attempt = 0; attempt < kInterpolationTries; ++attempt)
  {
    newStart = GetInterpolatedAbs(a, b, 0, width);
    newEnd = GetInterpolatedAbs(a, b, 1, width);
    if (newStart < 0.0 || newEnd < 0.0)
    {
      VYR_QEL_LOG_ERROR("failed to interpolate", E_FAIL);
      return nullptr;
    }
    // Each try gets copies of the end points of a, which are freed at the end of the try; the
    // record keeps its own points.
    const std::unique_ptr<VyrQel2DPointOnSupport> startPoint(ClonePoint(a->GetStartPoint()));
    const std::unique_ptr<VyrQel2DPointOnSupport> endPoint(ClonePoint(a->GetEndPoint()));
    Data* made = startPoint && endPoint
                     ? EvaluateInternalPath(newStart, newEnd, projection, startPoint.get(), endPoint.get(),
                                            Data::FilletRulesDataInterpolateEval, false)
                     : nullptr;
    if (!made)
    {
      if (_Verbose >= 1)
        VYR_FRD_PRINT("VyrQelTopFilletRulesDataManager::InterpolateForWidth: Fail to find newFilletRulesData\n");
      // Leaving the loop rather than the function keeps a record from an earlier try available as
      // the result.
      break;
    }
    tries.emplace_back(made);
    const double reached = made->GetWidth();
    if (std::abs(reached - width) < bestDifference)
    {
      best = made;
      bestDifference = std::abs(reached - width);
      if (bestDifference < width * kReachedRatio)
        break;
    }
    const double wA = a->GetWidth();
    const double wB = b->GetWidth();
    // The try replaces the end that keeps the wanted width enclosed. For widths 4 and 8, a wanted
    // 5 and a reached 6, b becomes the new record and the next estimate runs between 4 and 6. A
    // try that encloses the width on neither side ends the search.
    if (StrictlyBetween(width, wA, reached))
      b = made;
    else if (StrictlyBetween(width, reached, wB))
      a = made;
    else
      break;
  }

  if (!best)
  {
    ReportFailedInterpolation(*this, first, second, width, newStart, newEnd);
    return nullptr;
  }

  std::unique_ptr<Data> kept;
  // The best try must leave the vector before clear destroys the others. From here a and b may
  // point to destroyed records and must not be used.
  for (std::unique_ptr<Data>& made : tries)
    if (made.get() == best)
      kept = std::move(made);
  tries.clear();
  const std::unique_ptr<VyrQel2DPointOnSupport> workPoint(ClonePoint(kept->GetStartPoint()));
  if (!workPoint)
  {
    VYR_QEL_LOG_ERROR("startPtA", E_FAIL);
    return nullptr;
  }
  // The radius is evaluated for the kept record alone, after the search, as the choice between
  // tries needs just the width. If this fails, kept frees the record.
  if (FAILED(kept->EvaluateRadius(kLimitRadiusEvaluations, workPoint.get(), nullptr)))
    return nullptr;
  return kept.release();
}

// Side 0 is the start side and side 1 the end side; any other value gives no wire and returns -1.
// The caller takes a negative abscissa as failure.
double VyrQelTopFilletRulesDataManager::GetInterpolatedAbs(VyrQelTopFilletRulesData* first,
                                                          VyrQelTopFilletRulesData* second, int side, double width)
{
  const VyrQelTopWire* wire = side == 0 ? _StartSide : (side == 1 ? _EndSide : nullptr);
  if (!wire || !first || !second || first == second || width < 0.0)
    return -1.0;
  const double a = side == 0 ? first->GetStartSideAbscissa() : first->GetEndSideAbscissa();
  const double b = side == 0 ? second->GetStartSideAbscissa() : second->GetEndSideAbscissa();
  if (std::abs(b - a) < kFlatSlope)
    return a;
  const double wA = first->GetWidth();
  const double wB = second->GetWidth();
  // Two records of equal width give no slope, so the abscissa of the first one is returned.
  const double slope = std::abs(wB - wA) > kFlatSlope ? (b - a) / (wB - wA) : 0.0;
  // Abscissas 2 and 6 at widths 4 and 8 give 3 for a width of 5. The result is not clamped, so a
  // width outside the two records would extrapolate.
  return a + (width - wA) * slope;
}

// Works in a fixed order: it collects the shared limits, demotes doubled limit records, merges
// those next to the ends, and recomputes the domain's ranges if a record was removed.
HRESULT VyrQelTopFilletRulesDataManager::CheckFilletRulesData()
{
  if (_Rules.empty())
    return VYR_FAIL("no rule");

  // The widths at which one rule ends and the next begins.
  std::vector<double> limits;
  for (std::size_t i = 1; i < _Rules.size(); ++i)
  {
    const VyrQelTopFilletRuleRange& before = _Rules[i - 1];
    const VyrQelTopFilletRuleRange& rule = _Rules[i];
    // Rules may be listed by rising or falling width: 0 to 5 then 5 to 9 matches here, and 5 to 9
    // then 0 to 5 matches the second test. The bound kept is the one of the later rule.
    if (before.maxWidth > 0.0 && std::abs(before.maxWidth - rule.minWidth) < kSharedLimitGap)
      limits.push_back(rule.minWidth);
    else if (before.minWidth > 0.0 && std::abs(before.minWidth - rule.maxWidth) < kSharedLimitGap)
      limits.push_back(rule.maxWidth);
  }

  // Two limit records side by side for one limit: the one farther from it is an ordinary sample.
  for (Data* record = _FirstData; record; record = record->GetNext())
  {
    Data* next = record->GetNext();
    if (!next || !record->HasStatus(Data::FilletRulesDataInterpolateEval) ||
        !next->HasStatus(Data::FilletRulesDataInterpolateEval) ||
        next->HasStatus(Data::FilletRulesDataExtremityEval | Data::FilletRulesDataLimitEval))
      continue;
    // Nearness is judged on the start side alone, as a distance along that side.
    if (std::abs(record->GetStartSideAbscissa() - next->GetStartSideAbscissa()) > kNeighbourLimitsRatio * _MinSize)
      continue;
    for (const double limit : limits)
    {
      const double dR = std::abs(record->GetWidth() - limit);
      const double dN = std::abs(next->GetWidth() - limit);
      if (dR < kLimitRatio * limit || dN < kLimitRatio * limit)
      {
        // For a limit of 10 and widths 10.05 and 10.3, the first is within 1%, so the pair is
        // handled and the second is demoted. On a tie the later record is the one demoted.
        Data* demoted = dR > dN ? record : next;
        demoted->RemoveStatus(Data::FilletRulesDataInterpolateEval);
        demoted->AddStatus(Data::FilletRulesDataInternalEval);
      }
    }
  }

  // A limit record just inside an end record of the chain: the end record takes its measures. Each
  // end is read after the other one's removal, since the two ends of a short chain share records.
  bool removed = false;
  for (const bool head : {true, false})
  {
    Data* end = head ? _FirstData : _LastData;
    Data* neighbour = end ? (head ? end->GetNext() : end->GetPrev()) : nullptr;
    if (!end || !neighbour)
      continue;
    // An end that already marks a limit has nothing to take over, and a neighbour without the mark
    // is an ordinary sample that stays.
    if (!(end->GetStatus() & (Data::FilletRulesDataExtremityEval | Data::FilletRulesDataLimitEval)) ||
        end->HasStatus(Data::FilletRulesDataInterpolateEval) ||
        !neighbour->HasStatus(Data::FilletRulesDataInterpolateEval))
      continue;
    double startDistance = -1.0;
    double endDistance = -1.0;
    end->GetDistances(neighbour, startDistance, endDistance, true);
    // The nearer of the two sides decides. The negated test also skips the merge when the
    // comparison is false because of a NaN.
    if (!(std::min(startDistance, endDistance) < kNearBoundaryRatio * _MinSize))
      continue;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("Suppression of FilletRulesDataInterpolate too near Boundary for domain:%u\n",
                    _Domain ? _Domain->GetTag() : 0u);
    // The copy has to come before the removal, since it reads the neighbour. If it fails, the
    // neighbour stays in the chain.
    if (FAILED(end->CopyEvaluations(neighbour)))
      continue;
    RemoveInChain(neighbour, true);
    removed = true;
  }

  // The removed record may have held the smallest or largest width or radius, so both ranges are
  // measured again over the records that remain.
  if (removed)
  {
    std::vector<double> widths;
    std::vector<double> radii;
    for (Data* record = _FirstData; record; record = record->GetNext())
    {
      const double chord = record->GetWidth();
      const double path = record->GetPathLength();
      widths.push_back(path > kPathOverChordRatio * chord ? path : chord);
      double values[Data::kMaxEvaluations];
      int count = 0;
      int onPlane = 0;
      // A record whose radii cannot be read adds none, but its width still counts.
      if (SUCCEEDED(record->GetRadii(count, Data::StatType::MinRadius, values, onPlane, _ExcludeRadiusOnPlane)))
        radii.insert(radii.end(), values, values + count);
    }
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double deviation = 0.0;
    if (!widths.empty() &&
        SUCCEEDED(VyrQelMath::Statistics(static_cast<int>(widths.size()), widths.data(), min, max, mean, deviation)))
    {
      // An unusable bound leaves the old one in place. The width accepts a minimum of 0, whereas
      // the radius below needs one above 0. The mean and deviation are not used.
      if (min >= 0.0)
        _DomainWidth[0] = min;
      if (max >= min)
        _DomainWidth[1] = max;
    }
    if (!radii.empty() &&
        SUCCEEDED(VyrQelMath::Statistics(static_cast<int>(radii.size()), radii.data(), min, max, mean, deviation)))
    {
      if (min > 0.0)
        _DomainRadius[0] = min;
      if (max >= min)
        _DomainRadius[1] = max;
    }
  }
  return S_OK;
}

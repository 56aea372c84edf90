/*
 * Compares couples of placed bodies and collects at most one interference for each couple. Run
 * builds the operand sets, copies the options into one settings object, lists the couples worth
 * comparing, compares them on one or more threads and moves the findings into a new list. Each
 * couple has its own result slot, so the order of the list follows the couples and not the
 * threads. GetResult shares the list of the last run by reference count.
 */
#include "VyrPolyInterferenceOper.h"

#include "VyrPolyBodyBVHTreeSet.h"
#include "VyrPolyCoupleComparison.h"
#include "VyrPolyClashInterf.h"
#include "VyrPolyInterfClashClearanceOper.h"
#include "VyrPolyInterferenceList.h"
#include "VyrPolyPlacedBody.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr int kOnlyGranularity = 1;  // one interference a couple of bodies, one vector an interference

using Couple = std::pair<const VyrPolyPlacedBody*, const VyrPolyPlacedBody*>;  // second null: itself

// The couples to compare in a fixed order, so that the result does not depend on the threads; those
// whose bodies lie too far apart for anything to be reported are left out at once.
std::vector<Couple> Couples(const VyrPolyBodyBVHTreeSet& first, const VyrPolyBodyBVHTreeSet* second, bool self,
                            double reach)
{
  std::vector<Couple> couples;
  const auto& firsts = first.GetPlacedBodies();
  if (second)
  {
    // With a second set, bodies of the first are not compared with one another; only a body held
    // by both sets is kept from meeting itself. Without one, three bodies give the couples (0,1),
    // (0,2) and (1,2).
    for (const auto& a : firsts)
      for (const auto& b : second->GetPlacedBodies())
        if (a.get() != b.get())
          couples.emplace_back(a.get(), b.get());
  }
  else
    for (std::size_t i = 0; i < firsts.size(); ++i)
      for (std::size_t j = i + 1; j < firsts.size(); ++j)
        couples.emplace_back(firsts[i].get(), firsts[j].get());
  if (self)
    for (const auto& a : firsts)
      couples.emplace_back(a.get(), nullptr);
  // The root distance never exceeds the true distance between the skins, so no couple within reach
  // is lost. Couples of a body with itself have a null second and stay.
  std::erase_if(couples, [reach](const Couple& couple) {
    const auto& [a, b] = couple;
    return b && (a->nodes.empty() || b->nodes.empty() || a->NodeDistance(a->Root(), b->Root()) > reach);
  });
  return couples;
}

// The interference of every couple (null where none), shared among the threads; a run that stops at
// the first one goes in order on one thread.
std::vector<std::unique_ptr<VyrPolyInterference>> CompareAll(const VyrPolyComparisonSettings& settings,
                                                             const std::vector<Couple>& couples, int threads,
                                                             bool stopAtFirst, bool stopAtFirstClash)
{
  const auto compare = [&settings](const Couple& couple) {
    return couple.second ? VyrPolyCoupleComparison(settings, *couple.first, *couple.second).Compare()
                         : VyrPolyCoupleComparison::CompareSelf(settings, *couple.first);
  };
  std::vector<std::unique_ptr<VyrPolyInterference>> found(couples.size());
  // In order on one thread, the first finding is the first in couple order. The couples after the
  // stop are not compared and keep their null slots.
  if (stopAtFirst || stopAtFirstClash || threads <= 1 || couples.size() < 2)
  {
    for (std::size_t i = 0; i < couples.size(); ++i)
    {
      found[i] = compare(couples[i]);
      if (found[i] && (stopAtFirst || (stopAtFirstClash && found[i]->AsClash())))
        break;
    }
    return found;
  }
  // The shared counter gives each index to one thread only, and a thread writes only to the slot
  // of that index. The vector has its full size beforehand, so the slots need no lock.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < couples.size(); i = next++)
      found[i] = compare(couples[i]);
  };
  std::vector<std::thread> workers;
  // The calling thread takes a share too: 8 threads and 3 couples give a count of 3, that is two
  // workers and the caller.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(threads), couples.size());
  for (std::size_t w = 1; w < count; ++w)
    workers.emplace_back(work);
  work();
  // The workers use locals of this function by reference, so they must all have ended before it
  // returns.
  for (std::thread& worker : workers)
    worker.join();
  return found;
}
}  // namespace

VyrPolyInterferenceOper::VyrPolyInterferenceOper(const VyrTolerance& tolerance) : _tolerance(tolerance) {}

VyrPolyInterferenceOper::~VyrPolyInterferenceOper()
{
  if (_result)
    _result->Release();
}

HRESULT VyrPolyInterferenceOper::SetGranularityLevel(int level)
{
  if (level != kOnlyGranularity)
    return E_INVALIDARG;
  _granularity = level;
  return S_OK;
}

HRESULT VyrPolyInterferenceOper::SetPenetrationVectorGranularity(int granularity)
{
  // There is nothing to store, since a single value is accepted.
  return granularity == kOnlyGranularity ? S_OK : E_INVALIDARG;
}

HRESULT VyrPolyInterferenceOper::AddInputCoupleFilter(VyrPolyInterfCaptureFilter* filter)
{
  if (!filter)
    return E_INVALIDARG;
  // Adding a filter twice succeeds but keeps one entry, so a single removal is enough.
  if (std::find(_filters.begin(), _filters.end(), filter) == _filters.end())
    _filters.push_back(filter);
  return S_OK;
}

HRESULT VyrPolyInterferenceOper::RemoveInputCoupleFilter(VyrPolyInterfCaptureFilter* filter)
{
  if (!filter)
    return E_INVALIDARG;
  const auto found = std::find(_filters.begin(), _filters.end(), filter);
  // A filter that was not registered is no error; S_FALSE tells the caller that nothing changed.
  if (found == _filters.end())
    return S_FALSE;
  _filters.erase(found);
  return S_OK;
}

HRESULT VyrPolyInterferenceOper::GetResult(VyrPolyInterferenceList*& list) const
{
  // The caller must release the reference it gets here; the operator keeps its own until the next
  // run or its destruction.
  list = _result;
  if (!list)
    return S_FALSE;
  list->AddRef();
  return S_OK;
}

HRESULT VyrPolyInterferenceOper::Run()
{
  if (_result)
  {
    _result->Release();
    _result = nullptr;
  }
  // The former result is already gone at this point, so after this failure GetResult gives
  // S_FALSE.
  if (!_first)
    return VYR_FAIL("an interference run without first operand");
  _first->Build();
  if (_second)
    _second->Build();

  VyrPolyComparisonSettings settings;
  settings.reportDistance = GetReportDistance();
  settings.resolution = _tolerance.GetResolution();
  settings.inclusion = _inclusion;
  settings.insideOpen = _insideOpen;
  settings.surfacicWarning = _surfacicWarning;
  settings.waterTightness = _waterTightness;
  settings.fullResult = _fullResult;
  settings.clearanceMeshes = _clearanceMeshes;
  settings.vectors = _vectors;
  settings.filters.assign(_filters.begin(), _filters.end());

  // A negative report distance counts as 0 when couples are left out: only bodies whose bounds
  // touch or overlap remain. The settings keep the value as given.
  const std::vector<Couple> couples =
      Couples(*_first, _second, _selfIntersections, std::max(settings.reportDistance, 0.0));
  std::vector<std::unique_ptr<VyrPolyInterference>> found =
      CompareAll(settings, couples, _threads, _stopAtFirst, _stopAtFirstClash);

  _result = new VyrPolyInterferenceList();
  // Empty slots are passed over, and the others are appended in couple order.
  for (auto& interference : found)
    if (interference)
      _result->Append(std::move(interference));
  return S_OK;
}

HRESULT VyrPolyInterfClashClearanceOper::SetClearanceTolerance(double tolerance)
{
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // along with negative values. Zero is allowed; infinity fails the second test.
  if (!(tolerance >= 0.0) || !std::isfinite(tolerance))
    return E_INVALIDARG;
  _clearance = tolerance;
  return S_OK;
}

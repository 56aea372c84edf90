/*
 * Rates the elements of a mesh part against a criteria set and keeps the totals. `Compute` has to
 * succeed first: it lists the active criteria, then passes over the elements for the overall
 * counts, sum and worst quality. The counts per criterion need a second pass, which
 * `CountByCriterion` puts off until they are asked for. Both `GetQualityDistribution` overloads
 * give zeros and E_UNEXPECTED until the totals exist.
 */
#include "VyrQelEQCManager.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshServices.h"

#include <algorithm>
#include <string_view>

VyrQelEQCManager::VyrQelEQCManager(VyrIQelMeshPart* part, VyrIQelCriteriaSet* set) : _part(part), _set(set)
{
  if (!_set && _part)
    _set = VyrQelMeshServices::GetCriteriaSet(_part->GetMesh());
}

HRESULT VyrQelEQCManager::Compute(bool markElements)
{
  if (!_part || !_set)
    return E_UNEXPECTED;
  *this = VyrQelEQCManager(_part, _set);

  for (int index = 1; index <= _set->GetNumberOfCriteria(); ++index)
  {
    int active = 0;
    _set->GetActivity(_set->GetCriterion(index), active);
    if (active)
      _criteria.push_back({_set->GetCriterion(index)->GetName()});
  }

  for (VyrQelElement* element : VyrQelMeshPartElementIter(_part))
  {
    ++_elements;
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    if (!engine || FAILED(engine->Init(element)))
      continue;
    VyrQelCriteriaEvaluation record;
    // Success codes other than S_OK also skip the element: it stays in `_elements` but not in
    // `_rated`.
    if (_set->Evaluate(*engine, record) != S_OK)
      continue;
    ++_rated;
    _sum += record.Quality;
    _worst = std::max(_worst, record.Quality);
    // An error outranks a warning, so an element with 1 criterion in error and 3 in warning counts
    // once, in error. The good elements can then be found by subtraction.
    const int verdict = record.NumberInError ? 2 : record.NumberInWarning ? 1 : 0;
    _inError += verdict == 2;
    _inWarning += verdict == 1;
    if (markElements)
      VyrQelElementServices::SetQuality(element, verdict);
  }
  _computed = true;
  return S_OK;
}

void VyrQelEQCManager::CountByCriterion() const
{
  if (!_computed || _criteriaCounted)
    return;
  _criteriaCounted = true;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(_part))
  {
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    if (!engine || FAILED(engine->Init(element)))
      continue;
    // The elements the set rated, as `Compute` took them.
    VyrQelCriteriaEvaluation record;
    if (_set->Evaluate(*engine, record) != S_OK)
      continue;
    std::size_t slot = 0;
    for (int index = 1; index <= _set->GetNumberOfCriteria(); ++index)
    {
      const VyrIQelCriterion* criterion = _set->GetCriterion(index);
      int active = 0;
      _set->GetActivity(criterion, active);
      if (!active)
        continue;
      // Slots follow the order in which `Compute` listed the active criteria, so activities must
      // not change in between. The slot is used up before the availability test, which keeps later
      // criteria aligned.
      CriterionCounts& counts = _criteria[slot++];
      const VyrQelCriterionRecord* limits = nullptr;
      double value = 0.0;
      if (!criterion->IsAvailable(connectivity) || FAILED(_set->GetRecord(criterion, connectivity, limits)) ||
          FAILED(criterion->Evaluate(*engine, value)))
        continue;
      const bool larger = criterion->IsLargerWorse();
      // Limits are strict. With larger worse, a first limit of 10 and a second of 5, 12 is in
      // error, while 10 and 7 are in warning.
      auto past = [larger, value](double bound) { return larger ? value > bound : value < bound; };
      ++counts.Rated;
      if (past(limits->FirstLimit))
        ++counts.InError;
      else if (past(limits->SecondLimit))
        ++counts.InWarning;
      // The first value is taken as it is, so the starting `Worst` never competes with measured
      // ones.
      if (counts.Rated == 1 || (larger ? value > counts.Worst : value < counts.Worst))
        counts.Worst = value;
    }
  }
}

HRESULT VyrQelEQCManager::GetQualityDistribution(int (&counts)[4]) const
{
  counts[0] = counts[1] = counts[2] = counts[3] = 0;
  if (!_computed)
    return E_UNEXPECTED;
  counts[0] = _rated;
  // With 10 rated, 2 in warning and 1 in error, this gives 7.
  counts[1] = _rated - _inWarning - _inError;
  counts[2] = _inWarning;
  counts[3] = _inError;
  return S_OK;
}

HRESULT VyrQelEQCManager::GetQualityDistribution(const char* criterion, int (&counts)[4]) const
{
  counts[0] = counts[1] = counts[2] = counts[3] = 0;
  if (!_computed)
    return E_UNEXPECTED;
  CountByCriterion();
  for (const CriterionCounts& rated : _criteria)
    if (criterion && rated.Name == std::string_view(criterion))
    {
      counts[0] = rated.Rated;
      counts[1] = rated.Rated - rated.InWarning - rated.InError;
      counts[2] = rated.InWarning;
      counts[3] = rated.InError;
      return S_OK;
    }
  return E_FAIL;
}

/*
 * Builds criteria sets in memory and edits existing ones. The Build methods share one pattern: set
 * the output to null, check the arguments, fill a new set inside a holder and detach it last, so a
 * failure on the way releases the set and leaves the output null. AddCriterion and EqualizeSet
 * instead change the caller's set in place and undo nothing when a later step fails. Criteria and
 * connectivities are compared by address, so names are first resolved through the services.
 */
#include "VyrQelCriteriaSetServicesPrivate.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSet.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionServices.h"

#include <string>

HRESULT VyrQelCriteriaSetServicesPrivate::BuildWithCopy(const VyrIQelCriteriaSet* source, VyrIQelCriteriaSet*& copy,
                                                        const char* criterionName, const char* connectivityName,
                                                        int copyActivity)
{
  copy = nullptr;
  if (!source)
    return E_INVALIDARG;
  const VyrIQelCriterion* only = nullptr;
  // A null or empty name means no filter and leaves the pointer null; a name that the lookup
  // doesn't find fails instead of giving an empty copy. The connectivity name below follows the
  // same rule.
  if (criterionName && *criterionName && !(only = VyrQelCriterionServices::GetCriterion(criterionName)))
    return E_FAIL;
  const VyrIQelConnectivity* element = nullptr;
  if (connectivityName && *connectivityName && !(element = VyrQelConnectivityServices::GetConnectivity(connectivityName)))
    return E_FAIL;

  VyrIQelCriteriaSet_var made;
  made.Attach(new VyrQelCriteriaSet());
  made->SetName(source->GetName());
  for (int index = 1; index <= source->GetNumberOfCriteria(); ++index)
  {
    const VyrIQelCriterion* criterion = source->GetCriterion(index);
    if (only && criterion != only)
      continue;
    // Without copyActivity each copied criterion becomes active, whatever its state in the source.
    int active = 1;
    if (copyActivity)
      source->GetActivity(criterion, active);
    made->AddCriterion(criterion, active);
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    source->GetRecords(criterion, count, records);
    // Records without a connectivity pass the filter too. With a filter on X and records for X,
    // for Y and for none, the first and the last are copied. A criterion whose records are all
    // left out still stays in the copy.
    for (int r = 0; r < count; ++r)
      if (!element || !records[r].Connectivity || records[r].Connectivity == element)
        made->AddRecord(criterion, records[r]);
  }
  copy = made.Detach();
  return S_OK;
}

HRESULT VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(int count, const char* const* names,
                                                            const double* firstLimits, const double* secondLimits,
                                                            const int* activeFlags, VyrIQelCriteriaSet*& set)
{
  set = nullptr;
  // A count of 0 needs no arrays and gives an empty set.
  if (count < 0 || (count > 0 && (!names || !firstLimits || !secondLimits)))
    return E_INVALIDARG;
  VyrIQelCriteriaSet_var made;
  made.Attach(new VyrQelCriteriaSet());
  for (int i = 0; i < count; ++i)
  {
    const VyrIQelCriterion* criterion = names[i] ? VyrQelCriterionServices::GetCriterion(names[i]) : nullptr;
    if (!criterion)
      return E_FAIL;
    // activeFlags may be null, and then every criterion is active.
    made->AddCriterion(criterion, activeFlags ? activeFlags[i] : 1);
    VyrQelCriterionRecord record;
    record.FirstLimit = firstLimits[i];
    record.SecondLimit = secondLimits[i];
    made->AddRecord(criterion, record);
  }
  set = made.Detach();
  return S_OK;
}

HRESULT VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(int criterionCount, VyrIQelCriterion* const* criteria,
                                                            int connectivityCount,
                                                            VyrIQelConnectivity* const* connectivities,
                                                            const double* firstLimits, const double* secondLimits,
                                                            VyrIQelCriteriaSet*& set)
{
  set = nullptr;
  if (criterionCount < 0 || connectivityCount < 0 ||
      (criterionCount > 0 && connectivityCount > 0 && (!criteria || !connectivities || !firstLimits || !secondLimits)))
    return E_INVALIDARG;
  VyrIQelCriteriaSet_var made;
  made.Attach(new VyrQelCriteriaSet());
  for (int c = 0; c < criterionCount; ++c)
  {
    if (!criteria[c])
      return E_FAIL;
    made->AddCriterion(criteria[c], 1);
    // Each criterion gets one record per connectivity, so both limit arrays must hold
    // criterionCount times connectivityCount values.
    for (int e = 0; e < connectivityCount; ++e)
    {
      if (!connectivities[e])
        return E_FAIL;
      VyrQelCriterionRecord record;
      record.Connectivity = connectivities[e];
      // The limits of one criterion lie together. With 3 connectivities, criterion 1 and
      // connectivity 2 (both from 0) take entry 1 * 3 + 2 = 5.
      record.FirstLimit = firstLimits[c * connectivityCount + e];
      record.SecondLimit = secondLimits[c * connectivityCount + e];
      made->AddRecord(criteria[c], record);
    }
  }
  set = made.Detach();
  return S_OK;
}

HRESULT VyrQelCriteriaSetServicesPrivate::AddCriterion(VyrIQelCriteriaSet* set, const VyrIQelCriterion* criterion,
                                                       const VyrIQelConnectivity* connectivity, double firstLimit,
                                                       double secondLimit, const double* ideal,
                                                       const double* secondIdeal, const double* target,
                                                       const double* secondTarget)
{
  if (!set || !criterion)
    return E_INVALIDARG;
  VyrQelCriterionRecord record;
  record.Connectivity = connectivity;
  record.FirstLimit = firstLimit;
  record.SecondLimit = secondLimit;
  // The order is that of the record's optional slots. A null pointer means not given, so 0.0 can
  // be passed as a real value.
  const double* optional[4] = {ideal, secondIdeal, target, secondTarget};
  for (int i = 0; i < 4; ++i)
    if (optional[i])
    {
      record.HasOptional[i] = true;
      record.Optional[i] = *optional[i];
    }
  // The criterion is activated only after its record was accepted; on a failure its activity isn't
  // touched here.
  const HRESULT added = set->AddRecord(criterion, record);
  if (FAILED(added))
    return added;
  return set->SetActivity(criterion, 1);
}

HRESULT VyrQelCriteriaSetServicesPrivate::EqualizeSet(VyrIQelCriteriaSet* set, const VyrIQelCriteriaSet* reference, int mode)
{
  if (!set || !reference)
    return E_INVALIDARG;
  // Mode 0 updates just the criteria both sets have; mode 1 also adds those that only the
  // reference has. For a set with A and B and a reference with B and C, both modes take over B and
  // leave A alone, and mode 1 adds C.
  if (mode != 0 && mode != 1)
    return E_INVALIDARG;
  for (int index = 1; index <= reference->GetNumberOfCriteria(); ++index)
  {
    const VyrIQelCriterion* criterion = reference->GetCriterion(index);
    if (!set->HasCriterion(criterion))
    {
      if (mode == 0)
        continue;
      // The activity given here is provisional: SetActivity below replaces it with the
      // reference's.
      set->AddCriterion(criterion, 1);
    }
    int active = 1;
    reference->GetActivity(criterion, active);
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    reference->GetRecords(criterion, count, records);
    // The records are replaced as a whole, not merged, so limits that only this set had for the
    // criterion are lost.
    set->SetRecords(criterion, count, records);
    set->SetActivity(criterion, active);
  }
  return S_OK;
}

HRESULT VyrQelCriteriaSetServicesPrivate::Dump(const VyrIQelCriteriaSet* set)
{
  // The member call below needs an object, so null is answered here.
  if (!set)
    return E_INVALIDARG;
  set->Dump();
  return S_OK;
}

// Building, copying and changing criteria sets.
#pragma once

#include "VyrResult.h"

class VyrIQelConnectivity;
class VyrIQelCriteriaSet;
class VyrIQelCriterion;

class VyrQelCriteriaSetServicesPrivate
{
public:
  // A copy of `source` (one reference for the caller). With a criterion name, only that criterion
  // is copied; with a connectivity name, only the records of that element type (and those for any
  // type). With `copyActivity` 0 every copied criterion is active; with 1 each keeps its activity.
  // E_INVALIDARG for a null source; E_FAIL for an unknown criterion or connectivity name.
  static HRESULT BuildWithCopy(const VyrIQelCriteriaSet* source, VyrIQelCriteriaSet*& copy,
                               const char* criterionName, const char* connectivityName, int copyActivity);

  // A set of `count` criteria by name, each with one record for every element type (first and
  // second limits), active when its flag is non-zero (no flags: all active).
  static HRESULT BuildWithCriteria(int count, const char* const* names, const double* firstLimits,
                                   const double* secondLimits, const int* activeFlags, VyrIQelCriteriaSet*& set);
  // A set of criteria over element types: the limit tables are criterion-major, one value per
  // element type.
  static HRESULT BuildWithCriteria(int criterionCount, VyrIQelCriterion* const* criteria, int connectivityCount,
                                   VyrIQelConnectivity* const* connectivities, const double* firstLimits,
                                   const double* secondLimits, VyrIQelCriteriaSet*& set);

  // Adds the criterion (active) with a record of that element type (null: any type), replacing the
  // criterion's record of that type. The four optional values are taken when their pointers are
  // given (see `VyrQelCriterionRecord`). E_INVALIDARG for a null set or criterion.
  static HRESULT AddCriterion(VyrIQelCriteriaSet* set, const VyrIQelCriterion* criterion,
                              const VyrIQelConnectivity* connectivity, double firstLimit, double secondLimit,
                              const double* ideal, const double* secondIdeal, const double* target,
                              const double* secondTarget);

  // Makes `set` agree with `reference`: mode 0 takes the reference's records and activity for the
  // criteria that both hold; mode 1 also adds the criteria that only the reference holds.
  static HRESULT EqualizeSet(VyrIQelCriteriaSet* set, const VyrIQelCriteriaSet* reference, int mode);

  // The set on the print trace.
  static HRESULT Dump(const VyrIQelCriteriaSet* set);
};

// The element quality check of a mesh part: every element rated by a criteria set, counted by
// verdict and by criterion.
#pragma once

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshPart.h"

#include <string>
#include <vector>

class VyrQelEQCManager
{
public:
  // Per criterion: how many elements it rated, and how many it put in warning or in error.
  struct CriterionCounts
  {
    std::string Name;
    int Rated = 0;
    int InWarning = 0;
    int InError = 0;
    double Worst = 0.0;  // the worst value it measured
  };

  // A check of `part` by `set` (the default analysis set of the part's mesh when null). References
  // are held on both.
  VyrQelEQCManager(VyrIQelMeshPart* part, VyrIQelCriteriaSet* set);

  // Rates every element of the part. With `markElements` each element is marked good (0), poor (1,
  // in warning) or bad (2, in error). E_UNEXPECTED without part or set.
  HRESULT Compute(bool markElements = false);
  bool IsComputed() const { return _computed; }

  VyrIQelMeshPart* GetMeshPart() const { return _part; }
  VyrIQelCriteriaSet* GetCriteriaSet() const { return _set; }

  int GetNumberOfElements() const { return _elements; }
  // Elements that at least one criterion rated, and of these the ones in warning (not in error) and
  // in error.
  int GetNumberRated() const { return _rated; }
  int GetNumberInWarning() const { return _inWarning; }
  int GetNumberInError() const { return _inError; }
  // The worst and the mean quality of the rated elements (0 when none was rated).
  double GetWorstQuality() const { return _worst; }
  double GetMeanQuality() const { return _rated ? _sum / _rated : 0.0; }
  // Counted on the first request after `Compute`, over the part's elements as they then stand: a
  // second look at every element, which a check that asks only for the verdicts is spared.
  const std::vector<CriterionCounts>& GetCriterionCounts() const
  {
    CountByCriterion();
    return _criteria;
  }

  // The elements the check rated, the statistics' way: the element count that a share of bad
  // elements is taken of.
  int GetNumberOfElementsChecked() const { return _rated; }
  // The quality distribution of the rated elements as four counts: rated, good, in warning (not in
  // error) and in error. With a criterion name, the counts of that criterion alone; E_FAIL for a
  // criterion the check did not rate with, E_UNEXPECTED before `Compute`.
  HRESULT GetQualityDistribution(int (&counts)[4]) const;
  HRESULT GetQualityDistribution(const char* criterion, int (&counts)[4]) const;

private:
  // Each active criterion's own verdict on every element that the set rated, once.
  void CountByCriterion() const;

  VyrHandle<VyrIQelMeshPart> _part;
  VyrIQelCriteriaSet_var _set;
  bool _computed = false;
  int _elements = 0;
  int _rated = 0;
  int _inWarning = 0;
  int _inError = 0;
  double _worst = 0.0;
  double _sum = 0.0;
  mutable std::vector<CriterionCounts> _criteria;
  mutable bool _criteriaCounted = false;
};

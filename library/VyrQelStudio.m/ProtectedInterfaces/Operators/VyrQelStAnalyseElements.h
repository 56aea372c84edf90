// Rates a list of elements one by one, keeps those that a filter finds bad, sorts them worst first
// and pushes their edges on a stack for the swap batches. Without studio or criteria set the object
// has no evaluator and finds nothing.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelCriteriaSet;
class VyrIQelStudio;
class VyrQelStListOfObjects;
class VyrQelStObject;
class VyrQelStQualityEvaluator;
class VyrQelStStack;
struct VyrQelStQualityFilter;

class VyrQelStAnalyseElements
{
public:
  explicit VyrQelStAnalyseElements(VyrIQelStudio* studio);
  virtual ~VyrQelStAnalyseElements();
  VyrQelStAnalyseElements(const VyrQelStAnalyseElements&) = delete;
  VyrQelStAnalyseElements& operator=(const VyrQelStAnalyseElements&) = delete;

  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet);
  void SetElements(VyrQelStListOfObjects& elements, const VyrQelStQualityFilter* filter);
  // Order 0 pushes the best selected element first, so that the worst ends on top; any other
  // order pushes the worst first.
  HRESULT StackEdges(VyrQelStStack*& stack, int order);

private:
  HRESULT Analyse();

  std::unique_ptr<VyrQelStListOfObjects> _Elements;
  std::unique_ptr<VyrQelStListOfObjects> _Unused;
  VyrIQelStudio* _Studio = nullptr;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  const VyrQelStQualityFilter* _Filter = nullptr;
  VyrIQelCriteriaSet* _CriteriaSet = nullptr;  // referenced
  std::vector<VyrQelStObject*> _Selected;
  std::vector<double> _Values;
  std::vector<int> _Order;
  int _NbSelected = 0;
  int _Analysed = 0;
};

// The analysis of bad elements whose edges the swap batches examine, worst first.
#include "VyrQelStAnalyseElements.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStudio.h"
#include "VyrQelSort.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStStack.h"
#include "VyrQelTraceServices.h"

namespace
{
const char* const kClassName = "VyrQelStAnalyseElements";
}

// Without a studio or its criteria set, the evaluator stays null and StackEdges does not start an
// analysis. The criteria set is held by a counted reference, released in the destructor.
VyrQelStAnalyseElements::VyrQelStAnalyseElements(VyrIQelStudio* studio)
    : _Elements(std::make_unique<VyrQelStListOfObjects>(10)),
      _Unused(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  VyrIQelCriteriaSet* criteriaSet = _Studio ? _Studio->GetCriteriaSet() : nullptr;
  if (!criteriaSet)
    return;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _CriteriaSet = criteriaSet;
  _CriteriaSet->AddRef();
  _Evaluator->SetCriteriaSet(_CriteriaSet);
}

VyrQelStAnalyseElements::~VyrQelStAnalyseElements()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  if (_CriteriaSet)
    _CriteriaSet->Release();
}

HRESULT VyrQelStAnalyseElements::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet)
{
  if (!criteriaSet)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  // The new set is referenced before the old one is released, so passing the set already held
  // cannot drop its last reference.
  criteriaSet->AddRef();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = criteriaSet;
  _Evaluator->SetCriteriaSet(_CriteriaSet);
  return S_OK;
}

// The elements are added to those from earlier calls. The filter is kept as a pointer and has to
// outlive its use here; clearing _Analysed makes the next StackEdges analyse again.
void VyrQelStAnalyseElements::SetElements(VyrQelStListOfObjects& elements,
                                          const VyrQelStQualityFilter* filter)
{
  _Elements->Add(elements);
  _Filter = filter;
  _Analysed = 0;
}

// _Order holds indices into _Selected sorted by average quality, while _Selected keeps the order
// of the elements. _Evaluator is used without a test, so it has to exist, as StackEdges checks.
HRESULT VyrQelStAnalyseElements::Analyse()
{
  _Selected.clear();
  _Values.clear();
  _NbSelected = 0;
  bool complete = true;
  for (VyrQelStObject* element : *_Elements)
  {
    if (!element)
      continue;
    // Starting afresh for each element makes the average belong to that element alone.
    _Evaluator->Init();
    // Without quality information the analysis stops, an element that the evaluator cannot take
    // included; what was selected so far is still stacked and the flag stays clear.
    const VyrQelStQEInfo* infos = SUCCEEDED(_Evaluator->AddElement(element)) && SUCCEEDED(_Evaluator->Evaluate())
                                      ? _Evaluator->GetInfos()
                                      : nullptr;
    if (!infos)
    {
      complete = false;
      break;
    }
    if (!VyrQelStQualityEvaluator::IsSelected(infos, _Filter))
      continue;
    _Selected.push_back(element);
    _Values.push_back(infos->_Average);
  }
  _NbSelected = static_cast<int>(_Selected.size());
  _Order.resize(_Selected.size());
  for (int i = 0; i < _NbSelected; ++i)
    _Order[static_cast<std::size_t>(i)] = i;
  if (_NbSelected == 0)
    return S_OK;
  VYR_TRY(VyrQelSort::SortTab(_NbSelected, _Values.data(), _Order.data(), VyrQelSort::Ascending));
  _Analysed = complete ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelStAnalyseElements::StackEdges(VyrQelStStack*& stack, int order)
{
  if (!stack)
    return E_INVALIDARG;
  if (!_Analysed && _Evaluator && _Filter)
    VYR_TRY(Analyse());

  VyrQelStListOfObjects edges(10);
  for (int i = 0; i < _NbSelected; ++i)
  {
    // What is pushed last ends on top. With order 0 the averages are pushed ascending, so the
    // edges of the highest come last; otherwise the walk is reversed, and with three selected
    // elements it starts at _Order[2].
    const int k = _Order[static_cast<std::size_t>(order ? _NbSelected - 1 - i : i)];
    edges.Reset();
    if (FAILED(_Selected[k]->GetEdges(edges)))
      continue;
    for (VyrQelStObject* edge : edges)
      stack->PushTop(edge);
  }
  return S_OK;
}

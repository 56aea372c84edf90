// The quality evaluator's rating: each loaded element rated through the memo of ratings, the
// aggregation onto nodes and edges, and the filters that select elements by their quality.
#include "VyrQelStQualityEvaluator.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluatorLocal.h"
#include "VyrQelStQualityFilter.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

using namespace VyrQelStQualityEvaluatorLocal;

namespace
{
// The test of a stored quality status against the filter modes that the list form knows.
bool StatusSelects(std::uint32_t status, int mode)
{
  // The threshold and flag modes fall to the default and select nothing, because a stored status
  // carries neither a quality value nor those flags.
  switch (mode)
  {
  case VyrQelStQualityFilter::Bad:
    // This test and the one for BadOrWarning rest on the numeric order of the status constants;
    // renumbering them changes what is selected.
    return status >= VyrQelStQualityEvaluator::BadQuality;
  case VyrQelStQualityFilter::Warning:
    return status == VyrQelStQualityEvaluator::Warning;
  case VyrQelStQualityFilter::BadOrWarning:
    return status >= VyrQelStQualityEvaluator::Warning;
  case VyrQelStQualityFilter::All:
    return true;
  default:
    return false;
  }
}
}  // namespace

// Rates one element in up to three steps: a rating already on the element is kept, then a memo
// entry for identical geometry is copied, and only then is the criteria set run. Whoever changes
// the element must clear _Evaluated, or the old rating stands.
HRESULT VyrQelStQualityEvaluator::Evaluate(VyrQelStQEElement* element)
{
  if (!_CriteriaSet)
    return E_UNEXPECTED;
  if (!element)
    return E_INVALIDARG;
  if (element->_Evaluated)
    return S_OK;
  if (!element->_Engine)
    return VYR_FAIL("the element has no geometric engine");
  // Must follow the engine test, since MemoEntry reads the engine.
  RatingMemo::Entry* kept = MemoEntry(*element);
  const VyrQelGeometricalEngine& engine = *element->_Engine;
  const std::size_t nbCoordinates = 3 * static_cast<std::size_t>(element->_NbNodes);
  // The slot may hold another element with the same index, so the object is compared too.
  // Coordinates are compared bit by bit, 12 doubles for four nodes, so the slightest move leads to
  // a new rating. The block read from GetCoordinates(0) has to hold all nodes one after the other.
  if (kept && kept->_Object == element->_Object && kept->_Connectivity == element->_Connectivity &&
      kept->_NbNodes == element->_NbNodes &&
      std::memcmp(kept->_Coordinates.data(), engine.GetCoordinates(0), nbCoordinates * sizeof(double)) == 0)
  {
    element->_Bad = kept->_Bad;
    element->_Warning = kept->_Warning;
    element->_Quality = kept->_Quality;
    element->_Second = kept->_Second;
    element->_Third = kept->_Third;
    element->_Fourth = kept->_Fourth;
    element->_Evaluated = 1;
    element->_Shifted = 0;
    return S_OK;
  }
  if (_SupportMode == OnSupport && _Studio && element->_Partition)
    _Studio->ActivateSupport(element->_Partition);

  VyrQelCriteriaEvaluation record;
  const HRESULT rated = _CriteriaSet->Evaluate(*element->_Engine, record);
  // Nothing has been written yet, so a failure leaves both the element and the memo entry as they
  // were, and the next call tries again.
  if (FAILED(rated))
    return rated;
  element->_Bad = record.NumberInError;
  element->_Warning = record.NumberInWarning;
  element->_Quality = record.Quality;
  element->_Second = record.MeanQuality;
  // _Third is set as soon as one criterion is undefined, while _Fourth needs every criterion at
  // its ideal, for example 3 out of 3.
  element->_Third = record.NumberUndefined > 0 ? 1 : 0;
  element->_Fourth = record.NumberAtIdeal == record.NumberOfCriteria ? 1 : 0;
  element->_Evaluated = 1;
  element->_Shifted = 0;
  // The new rating replaces whatever the slot held, including the rating of another element that
  // shares the index.
  if (kept)
  {
    kept->_Object = element->_Object;
    kept->_Connectivity = element->_Connectivity;
    kept->_NbNodes = element->_NbNodes;
    std::memcpy(kept->_Coordinates.data(), engine.GetCoordinates(0), nbCoordinates * sizeof(double));
    kept->_Bad = element->_Bad;
    kept->_Warning = element->_Warning;
    kept->_Quality = element->_Quality;
    kept->_Second = element->_Second;
    kept->_Third = element->_Third;
    kept->_Fourth = element->_Fourth;
  }
  return S_OK;
}

// The memo's slot of a studio element rated off the support, or null when its rating is not kept.
VyrQelStQualityEvaluator::RatingMemo::Entry*
VyrQelStQualityEvaluator::MemoEntry(const VyrQelStQEElement& element)
{
  // An entry is recognised by object, connectivity and coordinates alone, with nothing about a
  // support, so only NoSupport ratings may be kept. The node limits guard the copy in Evaluate: an
  // entry has room for kMaxNodes, and the engine must hold as many nodes as the element states.
  if (!_Memo || _SupportMode != NoSupport || !element._Object || !element._Connectivity ||
      element._NbNodes < 1 || element._NbNodes > RatingMemo::kMaxNodes ||
      element._Engine->GetNumberOfNodes() != element._NbNodes)
    return nullptr;
  return &_Memo->Slot(element._Object, _CriteriaSet);
}

// Gives the one slot where the object can be. There is no search for a free neighbour: two objects
// with the same index displace each other, which costs a new rating but never gives a wrong one,
// because the caller checks the object.
VyrQelStQualityEvaluator::RatingMemo::Entry&
VyrQelStQualityEvaluator::RatingMemo::Slot(const VyrQelStObject* object,
                                           const VyrIQelCriteriaSet* criteriaSet)
{
  // Kept ratings hold for one criteria set only, so a different set empties the memo first.
  if (criteriaSet != _CriteriaSet)
  {
    Clear();
    _CriteriaSet = criteriaSet;
  }
  const std::size_t slots = _Blocks.size() << kBlockBits;
  // The table doubles once more than half of its slots are taken: with 1024 slots, at the first
  // call that finds 513 taken. At kLastBits it stops growing, and further elements displace older
  // ones.
  if (_Blocks.empty() || (2 * _Taken > slots && _Bits < kLastBits))
    Grow();
  // The top _Bits bits of the hash form the index; its upper part picks the block and its lowest
  // kBlockBits bits the place inside it.
  const std::size_t index = PointerHash(object) >> (64 - _Bits);
  Entry& entry = _Blocks[index >> kBlockBits][index & ((std::size_t{1} << kBlockBits) - 1)];
  if (!entry._Object)
  {
    // Taken now: the caller rates the element into it or finds it rated.
    entry._Object = object;
    // Clear leaves old values behind in the entry. The null connectivity makes the comparison in
    // Evaluate fail, so they are not taken for a rating of this object.
    entry._Connectivity = nullptr;
    // Counts occupied slots and not elements: a displaced entry leaves the number unchanged.
    ++_Taken;
  }
  return entry;
}

// Doubles the slots and enters the kept elements again. A slot's index is the top bits of its
// element's hash, so the entry of slot i goes to slot 2i or 2i + 1, and no two meet: the entries
// of a block fill the two blocks that replace it, and each old block is freed once emptied.
void VyrQelStQualityEvaluator::RatingMemo::Grow()
{
  constexpr std::size_t kBlockSlots = std::size_t{1} << kBlockBits;
  if (_Blocks.empty())
  {
    // The table starts with a single block, so kFirstBits must not exceed kBlockBits, or the index
    // would point past it.
    _Bits = kFirstBits;
    _Blocks.push_back(std::make_unique<Entry[]>(kBlockSlots));
    _Taken = 0;
    return;
  }
  std::vector<Block> former = std::move(_Blocks);
  // One more bit doubles the range of the index. _Taken stays as it is, since each entry finds a
  // slot of its own.
  ++_Bits;
  _Blocks.clear();
  _Blocks.reserve(2 * former.size());
  for (Block& block : former)
  {
    Block low = std::make_unique<Entry[]>(kBlockSlots);
    Block high = std::make_unique<Entry[]>(kBlockSlots);
    for (std::size_t i = 0; i < kBlockSlots; ++i)
    {
      const Entry& entry = block[i];
      if (!entry._Object)
        continue;
      // The mask keeps the place inside the old block plus the new bit. With blocks of 4 slots,
      // place 3 becomes 6 or 7, which is place 2 or 3 of the high block.
      const std::size_t index = (PointerHash(entry._Object) >> (64 - _Bits)) & (2 * kBlockSlots - 1);
      (index < kBlockSlots ? low[index] : high[index - kBlockSlots]) = entry;
    }
    block.reset();
    _Blocks.push_back(std::move(low));
    _Blocks.push_back(std::move(high));
  }
}

// Empties the slots but keeps the blocks for reuse. Only _Object is reset, as Slot judges a free
// slot by that field alone.
void VyrQelStQualityEvaluator::RatingMemo::Clear()
{
  _CriteriaSet = nullptr;
  for (Block& block : _Blocks)
    for (std::size_t i = 0; i < (std::size_t{1} << kBlockBits); ++i)
      block[i]._Object = nullptr;
  _Taken = 0;
}

// Rates all loaded elements, gathers the totals in _Infos, then carries the ratings over to the
// nodes. A second call on the same set returns S_FALSE and changes nothing. A higher quality value
// is a worse one throughout.
HRESULT VyrQelStQualityEvaluator::Evaluate()
{
  if (_Evaluated)
    return S_FALSE;
  if (_NbElements == 0)
    return E_UNEXPECTED;

  double sum = 0.0;
  _Infos._NbBad = 0;
  _Infos._NbWarning = 0;
  _Infos._NbThird = 0;
  _Infos._NbFourth = 0;
  for (int i = 0; i < _NbNodes; ++i)
  {
    _Nodes[i]._Worst = 0.0;
    _Nodes[i]._Second = 0.0;
    _Nodes[i]._Average = 0.0;
  }

  // Rating on the support activates the partition of each element, so the current one is
  // remembered here and made active again after the loop.
  VyrIQelStPartition* current = _Studio ? _Studio->GetCurrentPartition() : nullptr;
  double smallestSecond = 0.0;
  double largestSecond = 0.0;
  for (int i = 0; i < _NbElements; ++i)
  {
    VyrQelStQEElement& element = _Elements[i];
    Evaluate(&element);  // a failed rating keeps the element's former values
    // An element with both errors and warnings is counted as bad alone, so the two counts never
    // add up to more than the number of elements.
    if (element._Bad)
      ++_Infos._NbBad;
    else if (element._Warning)
      ++_Infos._NbWarning;
    sum += element._Quality;
    if (i == 0)
    {
      // The first element is both worst and best, so neither depends on an invented starting
      // value. Later comparisons are strict and the first of equals keeps its index: qualities 3,
      // 7, 7, 1 give worst index 1 and best index 3.
      _Infos._Worst = _Infos._Best = element._Quality;
      _Infos._WorstIndex = _Infos._BestIndex = 0;
      smallestSecond = largestSecond = element._Second;
    }
    else
    {
      if (element._Quality > _Infos._Worst)
      {
        _Infos._Worst = element._Quality;
        _Infos._WorstIndex = i;
      }
      else if (element._Quality < _Infos._Best)
      {
        _Infos._Best = element._Quality;
        _Infos._BestIndex = i;
      }
      smallestSecond = std::min(smallestSecond, element._Second);
      largestSecond = std::max(largestSecond, element._Second);
    }
    if (element._Fourth)
      ++_Infos._NbFourth;
    if (element._Third)
      ++_Infos._NbThird;
  }
  if (_Studio && _Studio->GetCurrentPartition() != current)
    _Studio->ActivateSupport(current);

  // Runs after the element loop because a node takes its worst values and its average from the
  // final ratings of the elements around it.
  for (int i = 0; i < _NbNodes; ++i)
  {
    QENode& node = _Nodes[i];
    double nodeSum = 0.0;
    for (int k = 0; k < node._NbElements; ++k)
    {
      const int e = node._Elements[k];
      if (e < 0)
        continue;
      node._Worst = std::max(node._Worst, _Elements[e]._Quality);
      node._Second = std::max(node._Second, _Elements[e]._Second);
      nodeSum += _Elements[e]._Quality;
    }
    node._Average = node._NbElements > 0 ? nodeSum / node._NbElements : 0.0;
  }

  _Infos._Average = sum / _NbElements;
  _Infos._Spread = largestSecond - smallestSecond;
  // Set last, once _Infos and the nodes are complete, since it makes later calls return at once.
  _Evaluated = 1;
  return S_OK;
}

// Reads the stored values and rates nothing itself, so the element must have been through Evaluate
// before.
int VyrQelStQualityEvaluator::IsSelected(const VyrQelStQEElement* element,
                                         const VyrQelStQualityFilter* filter)
{
  if (!element || !filter)
    return 0;
  switch (filter->_Mode)
  {
  case VyrQelStQualityFilter::WorstAboveThreshold:
    // The threshold itself is included, and higher means worse: a threshold of 5 selects 5 and 7
    // but not 4.
    return element->_Quality >= filter->_Threshold ? 1 : 0;
  case VyrQelStQualityFilter::Bad:
    return element->_Bad ? 1 : 0;
  case VyrQelStQualityFilter::Warning:
    return element->_Warning ? 1 : 0;
  case VyrQelStQualityFilter::BadOrWarning:
    return (element->_Warning || element->_Bad) ? 1 : 0;
  case VyrQelStQualityFilter::All:
    return 1;
  case VyrQelStQualityFilter::ThirdFlag:
    return element->_Third ? 1 : 0;
  case VyrQelStQualityFilter::FourthFlag:
    return element->_Fourth ? 1 : 0;
  default:
    return 0;
  }
}

// Tells whether at least one element of the array passes, stopping at the first. A null array or a
// count of 0 selects nothing.
int VyrQelStQualityEvaluator::IsSelected(int count, const VyrQelStQEElement* elements,
                                         const VyrQelStQualityFilter* filter)
{
  if (!elements)
    return 0;
  for (int i = 0; i < count; ++i)
    if (IsSelected(&elements[i], filter))
      return 1;
  return 0;
}

// Answers for a whole set from its totals, without visiting the elements, so Evaluate must have
// filled them.
int VyrQelStQualityEvaluator::IsSelected(const VyrQelStQEInfo* infos, const VyrQelStQualityFilter* filter)
{
  if (!infos || !filter)
    return 0;
  switch (filter->_Mode)
  {
  case VyrQelStQualityFilter::WorstAboveThreshold:
    // The worst value is enough: if it lies below the threshold, so does every other.
    return infos->_Worst >= filter->_Threshold ? 1 : 0;
  case VyrQelStQualityFilter::Bad:
    return infos->_NbBad > 0 ? 1 : 0;
  // Elements that are also bad are not in this count, so a set whose only warnings sit on bad
  // elements passes under BadOrWarning but not here.
  case VyrQelStQualityFilter::Warning:
    return infos->_NbWarning > 0 ? 1 : 0;
  case VyrQelStQualityFilter::BadOrWarning:
    return (infos->_NbWarning > 0 || infos->_NbBad > 0) ? 1 : 0;
  case VyrQelStQualityFilter::All:
    return 1;
  case VyrQelStQualityFilter::ThirdFlag:
    return infos->_NbThird > 0 ? 1 : 0;
  case VyrQelStQualityFilter::FourthFlag:
    // Unlike the other flags, this one asks for all elements of the set and not just one.
    return infos->_NbFourth == infos->_NbElements ? 1 : 0;
  default:
    return 0;
  }
}

// Tells whether the list holds at least one object that the filter selects; a non-zero skip leaves
// out objects whose status is AllFourthFlag. Objects without a status are loaded and rated in this
// evaluator, which overwrites its _Infos, so callers should not count on earlier totals.
unsigned char VyrQelStQualityEvaluator::IsSelected(VyrQelStListOfObjects& objects,
                                                   const VyrQelStQualityFilter* filter, unsigned char skip)
{
  if (!filter)
    return 0;
  // Comes before the test for an empty list, so mode All without skip answers 1 even when there
  // are no objects.
  if (filter->_Mode == VyrQelStQualityFilter::All && !skip)
    return 1;
  if (objects.GetNumberOf() == 0)
    return 0;

  // First the objects already rated, then the others, which are rated and keep their status.
  for (VyrQelStObject* object : objects)
  {
    // Starts as NotRated, so an object that supplies no status is left for the second pass.
    std::uint32_t status = NotRated;
    object->GetQuality(status);
    if (status == NotRated || (skip && status == AllFourthFlag))
      continue;
    if (StatusSelects(status, filter->_Mode))
      return 1;
  }
  for (VyrQelStObject* object : objects)
  {
    std::uint32_t status = NotRated;
    object->GetQuality(status);
    // Objects with a status were already turned down in the first pass and need no second test.
    if (status != NotRated)
      continue;
    // Each object is loaded as a set of its own, so that the totals read below describe it alone.
    Init();
    // An object that cannot be loaded or evaluated gets no status and is tried again at the next
    // call.
    if (FAILED(AddElement(object)) || FAILED(Evaluate()))
      continue;
    if (_Infos._NbBad > 0)
      status = BadQuality;
    else if (_Infos._NbWarning > 0)
      status = Warning;
    else
      status = Good;
    // Replaces whichever status was chosen above, so an object with every criterion at its ideal
    // is stored as AllFourthFlag and not as Good.
    if (_Infos._NbFourth == _Infos._NbElements)
      status = AllFourthFlag;
    // Stored before the skip test, so that an object left out now need not be rated again next
    // time.
    object->SetQuality(status);
    if (skip && status == AllFourthFlag)
      continue;
    // The search ends at the first match, and the objects after it stay unrated until a later call
    // needs them.
    if (StatusSelects(status, filter->_Mode))
      return 1;
  }
  return 0;
}

/*
 * Finds groups of linked fillets, called propagations, and keeps them in a linked list headed by
 * _First that the manager owns. Compute drives the work: FilterFillets picks the usable fillets,
 * CreateEdgeFilletMap indexes them by the edges of their end sides, and a propagation is built
 * from each kept fillet that has a free edge at one end. SolveConflicts then drops invalid
 * propagations and those sharing a fillet with one nearer the head. Apart from the destructor,
 * deletions go through DeleteFilletPropagation, which keeps _NumberOfPropagations in step with the
 * list.
 */
#include "VyrQelTopFilletPropagationManager.h"

#include "VyrHandOut.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrMallocPtr.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelSort.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletPropagation.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// In radians, about 1.2217. FilterFillets compares the absolute value of a fillet's largest angle
// with it, so 1.3 and -1.3 pass while 1.2 does not.
constexpr double kMinOpeningAngle = 70.0 * std::numbers::pi / 180.0;
constexpr int kActiveExternalEdges = VyrQelTopFilletPropagation::ExternalBit | VyrQelTopFilletPropagation::ActiveBit;

// A null side gives an empty list and so has no free edge. The mask is the one CreateEdgeFilletMap
// uses, so the search for starting fillets and the edge map look at the same edges.
bool HoldsFreeEdge(const VyrQelTopWire* side)
{
  VyrQelListOfTopologicalObject edges;
  if (side)
    side->GetCurrentEdges(kActiveExternalEdges, &edges);
  for (VyrQelTopologicalObject* edge : edges)
    if (edge && edge->IsFlagged(VyrQelTopFilletPropagation::FreeEdgeBit))
      return true;
  return false;
}
}  // namespace

VyrQelTopFilletPropagationManager::VyrQelTopFilletPropagationManager(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{}

// The propagations die with the manager, so pointers obtained from CreateFilletPropagation or
// IsInFilletProp must not outlive it.
VyrQelTopFilletPropagationManager::~VyrQelTopFilletPropagationManager()
{
  while (_First)
  {
    VyrQelTopFilletPropagation* propagation = _First;
    delete propagation;  // unlinks itself, so the head moves on
  }
  _Algorithms = nullptr;
}

// The new propagation receives the old head and becomes the head itself, so the list runs from
// newest to oldest; SolveConflicts depends on that order. Deletion does not lower _LastTag: after
// tags 1, 2, 3 and the deletion of 3, the next one is 4.
VyrQelTopFilletPropagation* VyrQelTopFilletPropagationManager::CreateFilletPropagation()
{
  _First = new VyrQelTopFilletPropagation(this, _First, ++_LastTag);
  ++_NumberOfPropagations;
  return _First;
}

// The pointer must come from this manager's list, because the count is lowered without looking it
// up. The caller's variable is nulled, but other copies of the pointer are left dangling.
HRESULT VyrQelTopFilletPropagationManager::DeleteFilletPropagation(VyrQelTopFilletPropagation*& propagation)
{
  if (!propagation)
    return E_INVALIDARG;
  --_NumberOfPropagations;
  delete propagation;
  propagation = nullptr;
  return S_OK;
}

int VyrQelTopFilletPropagationManager::DeleteFilletPropagationsOf(const VyrQelHashPTab& fillets)
{
  int deleted = 0;
  VyrQelTopFilletPropagation* propagation = _First;
  while (propagation)
  {
    // Read before the deletion, which destroys the propagation and nulls the local pointer.
    VyrQelTopFilletPropagation* next = propagation->GetNext();
    bool holds = false;
    for (int k = 0; k < propagation->GetNumberOfFillets() && !holds; ++k)
    {
      VyrQelTopFillet* fillet = nullptr;
      propagation->GetFilletAt(k, fillet);
      holds = fillet && fillets.Find(fillet) >= 0;
    }
    if (holds)
    {
      DeleteFilletPropagation(propagation);
      ++deleted;
    }
    propagation = next;
  }
  return deleted;
}

// On success the caller owns the array and must release it as a malloc block, as Compute does with
// VyrMallocPtr. With no fillets at all it returns S_FALSE, a zero count and a null array, which
// Compute accepts as a normal case.
HRESULT VyrQelTopFilletPropagationManager::FilterFillets(double minAngle, int& count, VyrQelTopFillet**& fillets) const
{
  count = 0;
  fillets = nullptr;
  VyrQelTopFilletManager* manager = _Algorithms ? _Algorithms->GetFilletManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the algorithms have no fillet manager");
  int entries = 0;
  const VyrQelHashPTab* all = manager->GetAllFillets(entries);
  if (!all || all->Size() == 0)
    return S_FALSE;
  std::vector<VyrQelTopFillet*> kept;
  for (const VyrQelTopFillet* pointer : VyrTyped<const VyrQelTopFillet>(*all))
  {
    auto* fillet = const_cast<VyrQelTopFillet*>(pointer);
    if (!fillet)
      continue;
    double smallest = 0.0;
    double largest = 0.0;
    fillet->GetFilletAngle(smallest, largest);
    // Written as a negated "greater than" so that a NaN angle is rejected too. A fillet whose
    // start and end sides are equal closes on itself and has no end to propagate from.
    if (!(std::abs(largest) > minAngle) || !fillet->GetStartSide() || !fillet->GetEndSide() ||
        fillet->GetStartSide()->IsEqual(fillet->GetEndSide(), 1))
      continue;
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {1, 1};
    // The wires returned here belong to the caller. Only their presence matters, so both are
    // deleted before the result is tested, which also covers a failed call that filled one of
    // them.
    const HRESULT found = fillet->GetMainSides(sides, orientations);
    const bool both = sides[0] && sides[1];
    delete sides[0];
    delete sides[1];
    if (FAILED(found) || !both)
      continue;
    kept.push_back(fillet);
  }
  return VyrHandOut(kept, fillets, count);
}

// Maps each end-side edge to an array of the fillets that end on it: if A and B meet at edge e,
// the entry of e holds both. The arrays are allocated here but belong to the caller, who must
// delete them because the map stores plain void pointers.
HRESULT VyrQelTopFilletPropagationManager::CreateEdgeFilletMap(int count, VyrQelTopFillet** fillets,
                                                               VyrQelMapPtrToPtr& map) const
{
  if (count != 0 && !fillets)
    return E_FAIL;
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopFillet* fillet = fillets[i];
    if (!fillet || !fillet->GetStartSide() || !fillet->GetEndSide())
      continue;
    VyrQelListOfTopologicalObject edges(1);
    fillet->GetStartSide()->GetCurrentEdges(kActiveExternalEdges, &edges);
    fillet->GetEndSide()->GetCurrentEdges(kActiveExternalEdges, &edges);
    for (VyrQelTopologicalObject* edge : edges)
    {
      void* held = nullptr;
      if (map.Lookup(edge, held) < 0)
      {
        held = new VyrQelArrayOfPtr(0, 1);
        map.Add(edge, held);
      }
      static_cast<VyrQelArrayOfPtr*>(held)->Append(fillet);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFilletPropagationManager::Compute(VyrQelTopManagerAlgorithms* algorithms)
{
  if (algorithms)
    _Algorithms = algorithms;
  if (!_Algorithms)
    return E_FAIL;
  int count = 0;
  VyrQelTopFillet** fillets = nullptr;
  const HRESULT filtered = FilterFillets(kMinOpeningAngle, count, fillets);
  if (FAILED(filtered))
    return filtered;
  const VyrMallocPtr<VyrQelTopFillet*[]> ownedFillets(fillets);
  VyrQelMapPtrToPtr edgeFillets(152, 100);
  // Has to run on each way out once the map may be filled. The values are cast back to their real
  // type so that the array destructor runs; after this no pointer taken from the map is valid.
  const auto release = [&] {
    for (const auto& entry : edgeFillets)
      delete static_cast<VyrQelArrayOfPtr*>(entry.value);
    edgeFillets.Reset();
  };
  if (const HRESULT mapped = CreateEdgeFilletMap(count, fillets, edgeFillets); FAILED(mapped))
  {
    release();
    return mapped;
  }
  VyrQelTraceServices::_Print->TraPrint("\nFillets propagation recognition:\n--------------------------------\n");
  const double started = VyrQelTimer(0);

  HRESULT result = S_OK;
  for (int i = 0; i < count && SUCCEEDED(result); ++i)
  {
    VyrQelTopFillet* fillet = fillets[i];
    if (!fillet->GetStartSide() || !fillet->GetEndSide())
      continue;
    VyrQelTopWire* towards = nullptr;
    // The propagation runs away from the free end. When both ends have a free edge the start side
    // wins, so such a fillet starts one propagation, not two.
    if (HoldsFreeEdge(fillet->GetStartSide()))
      towards = fillet->GetEndSide();
    else if (HoldsFreeEdge(fillet->GetEndSide()))
      towards = fillet->GetStartSide();
    if (!towards)
      continue;
    // A failed Build ends the loop, and Compute then returns that code without calling
    // SolveConflicts.
    result = CreateFilletPropagation()->Build(fillet, towards, edgeFillets);
  }
  release();
  if (FAILED(result))
    return result;

  SolveConflicts();
  VyrQelTraceServices::_Print->TraPrint("Number of fillet propagation : %d\n", _NumberOfPropagations);
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
    stats->AddColumnAttrValue("FILLET", 4, "NbFilletPropagation", _NumberOfPropagations, "SUM", "", 1, false);
  VyrQelTraceServices::_Print->TraPrint("\nEnd Fillets propagation recognition CPU: %f (ms)\n\n",
                                        VyrQelTimer(0) - started);
  return S_OK;
}

HRESULT VyrQelTopFilletPropagationManager::SolveConflicts()
{
  if (!_First)
    return S_FALSE;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_FAIL;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);

  // The list in its order from the head, each with its mark; a propagation marked 1 is gone.
  VyrQelMapPtrToInt marks;
  VYR_TRY(marks.Initialize(320, 100));
  std::vector<VyrQelTopFilletPropagation*> order;
  for (VyrQelTopFilletPropagation* propagation = _First; propagation; propagation = propagation->GetNext())
  {
    marks.Add(propagation, 0);
    order.push_back(propagation);
  }
  std::vector<bool> gone(order.size(), false);
  // Invalid propagations go first, so that one of them cannot knock out a valid one in the
  // conflict pass below. Deleting through order[i] nulls that entry, which is why gone is tested
  // before an entry is used again.
  for (std::size_t i = 0; i < order.size(); ++i)
    if (!order[i]->CheckFilletPropagationValidity(minSize))
    {
      gone[i] = true;
      marks.ModifyValue(order[i], 1);
      DeleteFilletPropagation(order[i]);
    }
  // The one nearer the head wins, which is the one created later. With tags 3, 2, 1 in the list,
  // if 3 and 1 share a fillet then 1 is deleted, and it can no longer eliminate 2.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size() && !gone[i]; ++j)
    {
      if (gone[j])
        continue;
      bool shared = false;
      for (int k = 0; k < order[j]->GetNumberOfFillets() && !shared; ++k)
      {
        VyrQelTopFillet* fillet = nullptr;
        order[j]->GetFilletAt(k, fillet);
        shared = order[i]->IsIn(fillet) >= 0;
      }
      if (shared)
      {
        gone[j] = true;
        DeleteFilletPropagation(order[j]);
      }
    }
  return S_OK;
}

// Adds to what the array already holds instead of clearing it; the final RemoveDuplicate therefore
// also folds duplicates the caller brought in.
HRESULT VyrQelTopFilletPropagationManager::GetConnectedFilletPropagations(VyrQelTopEdgeUse* use,
                                                                          VyrQelArrayOfPtr* result) const
{
  if (!use || !result)
    return E_FAIL;
  VyrQelListOfTopologicalObject faces;
  use->GetConnectedFaces(faces, 0, 1);
  faces.RemoveDuplicate();
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    if (VyrQelTopFilletPropagation* propagation = IsInFilletProp(face);
        propagation && !result->Contains(propagation))
      result->Append(propagation);
  result->RemoveDuplicate();
  return S_OK;
}

// Gives the first match from the head, so if several propagations hold the face the newest is
// returned. Null means that the face is null or in none of them.
VyrQelTopFilletPropagation* VyrQelTopFilletPropagationManager::IsInFilletProp(const VyrQelTopFace* face) const
{
  if (!face)
    return nullptr;
  for (VyrQelTopFilletPropagation* propagation = _First; propagation; propagation = propagation->GetNext())
    if (propagation->IsIn(face) != -1)
      return propagation;
  return nullptr;
}

HRESULT VyrQelTopFilletPropagationManager::DumpFilletPropagation() const
{
  if (!_First)
    return S_OK;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_FAIL;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nListe des FilletPropagations :\n");
  VyrIQelTopology* topology = manager->GetTopology();
  if (VyrIQelMeshPart* part = topology ? topology->GetMeshPart() : nullptr)
  {
    const VyrUnicodeString name = VyrQelTraceServices::BuildNLSName(static_cast<VyrBaseUnknown*>(part));
    print.TraPrint("\nNombre de FilletPropagation = %d pour la Mesh Part: %s \n", _NumberOfPropagations,
                   name.ConvertToChar());
  }
  // The two vectors must stay parallel: the indexes in order are applied to both to print a tag
  // next to its own fillet count.
  std::vector<unsigned> tags;
  std::vector<const VyrQelTopFilletPropagation*> propagations;
  int several = 0;
  for (const VyrQelTopFilletPropagation* propagation = _First; propagation; propagation = propagation->GetNext())
  {
    tags.push_back(propagation->GetTag());
    propagations.push_back(propagation);
    // Counts only propagations of two or more fillets; this number goes to the statistics, not to
    // the printed list.
    several += propagation->GetNumberOfFillets() > 1 ? 1 : 0;
  }
  std::vector<int> order(tags.size());
  VyrQelSort::SortTab(static_cast<int>(tags.size()), tags.data(), order.data(), 0);
  for (int index : order)
    print.TraPrint("Tag = %u, NbFillet= %u\n", tags[static_cast<std::size_t>(index)],
                   static_cast<unsigned>(propagations[static_cast<std::size_t>(index)]->GetNumberOfFillets()));
  print.TraPrint("\n\n");
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
    stats->AddColumnAttrValue("FILLET", 5, "NbPropagationPlusieursFillets", several, "SUM", "", 1, false);
  return S_OK;
}

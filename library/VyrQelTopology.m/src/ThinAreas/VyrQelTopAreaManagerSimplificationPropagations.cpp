// The propagations of a simplification run, the upkeep of the thin areas after an operator's
// edits, and the ratings that the operators sort and refuse propagations by.
//
// The area-to-propagation map owns the propagations: several areas point to one propagation, so a
// propagation is deleted once, through DeletePropagation or UpdateListOfPropagations, after its
// own entries left the map. An entry that points to another propagation is never touched.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSortList.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kAreaToleranceRatio = 1e-6;  // of the scale factor: two places are one
constexpr double kWidthTolerance = 1e-6;      // handed to the width samplings
constexpr unsigned kNoPropagationBit = 0x1;   // of a step's third parameter: build no propagation
constexpr double kLargestMetric = 8.988465674311579e307;  // half the largest double: no usable height
// Kinds that IsPropagationBad refuses outright, without calling one of the quality tests.
constexpr int kBadAtOnce = VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2 |
                           VyrQelTopAreaIsHalfClosed2HalfPoint1;

// The trace can be null, so each caller tests the result before printing through it.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// The detailed traces need both the print switch and a trace; failure messages test the trace
// alone.
bool Printing() { return VyrQelTopPrint::Get() && Print(); }

VyrQelTopArea* AreaOf(void* entry) { return static_cast<VyrQelTopArea*>(entry); }

// The areas of a propagation in chain order.
std::vector<VyrQelTopArea*> AreasOf(const VyrQelTopAreaPropagation& propagation)
{
  // The result is a separate list of pointers, so callers can remove map entries or append to
  // other arrays while walking it. Null slots of the propagation are left out, so its size can be
  // smaller than GetNumberOfAreas.
  std::vector<VyrQelTopArea*> areas;
  for (int i = 0; i < propagation.GetNumberOfAreas(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    propagation.GetAreaAt(i, area, nullptr, nullptr);
    if (area)
      areas.push_back(area);
  }
  return areas;
}

// Appends through the array's uniqueness mode.
void AppendArea(VyrQelArrayOfPtr& areas, VyrQelTopArea* area)
{
  if (area && !(areas.IsUnique() && areas.Contains(area)))
    areas.Append(area);
}

// The contour of the edge use on which both positions of a side lie, or null.
VyrQelTopDomainContour* SideContour(const VyrQelTopArea& area, int side)
{
  VyrQelTopEdgeUse* use = area.GetEdgeUse(side);
  return use ? use->GetContour() : nullptr;
}
}  // namespace

VyrQelTopAreaPropagation* VyrQelTopAreaManagerSimplification::CreatePropagation(VyrQelTopArea* area, int mode,
                                                                                double value)
{
  // An area belongs to at most one propagation, so one that is already in the map gives null here,
  // just as a null or deleted area does.
  if (!area || area->IsDeleted() || _AreaPropagations.IsIn(area))
    return nullptr;
  // The unique_ptr frees the propagation if Build fails. It is released only at the end, when the
  // map entries have taken over the ownership.
  auto propagation = std::make_unique<VyrQelTopAreaPropagation>();
  if (FAILED(propagation->Build(area, mode, value)))
  {
    if (VyrTrace* print = Print())
      print->TraPrint("CreatePropagation: Echec au build de propagation\n");
    return nullptr;
  }
  for (VyrQelTopArea* member : AreasOf(*propagation))
  {
    // A member that another propagation already holds keeps its old entry. Overwriting it would
    // take that propagation out of reach of the lookups and of the deletion that go through the
    // map.
    if (_AreaPropagations.IsIn(member))
    {
      if (VyrTrace* print = Print())
        print->TraPrint("CreatePropagation : Try to add in propagation the area %d in existing propagation\n",
                        member->GetTag());
      continue;
    }
    _AreaPropagations.Add(member, propagation.get());
  }
  // The caller gets a pointer that the map now owns. It has to be given up through
  // DeletePropagation, DeleteAllPropagations or UpdateListOfPropagations, which clear the entries
  // as well.
  return propagation.release();
}

VyrQelTopAreaPropagation* VyrQelTopAreaManagerSimplification::GetPropagation(VyrQelTopArea* area)
{
  void* propagation = nullptr;
  // A negative answer from Lookup means that the area has no entry.
  if (!area || _AreaPropagations.Lookup(area, propagation) < 0)
    return nullptr;
  return static_cast<VyrQelTopAreaPropagation*>(propagation);
}

// Takes the propagation out of the map and the sort list without freeing it. It reads the
// propagation's areas, so it has to run before the delete, and the argument must not be null.
void VyrQelTopAreaManagerSimplification::ForgetPropagation(VyrQelTopAreaPropagation* propagation)
{
  // Only the entries of this propagation: an area kept by another one stays with it.
  for (VyrQelTopArea* area : AreasOf(*propagation))
    if (GetPropagation(area) == propagation)
      _AreaPropagations.Remove(area);
  // The sort list holds plain pointers, so the propagation has to leave it before the memory is
  // freed.
  if (_SortList)
    _SortList->RemoveObject(propagation);
}

// The caller's pointer is set to null, so a second call with the same variable does nothing. The
// impacted array is optional and receives the areas that lose their propagation and are still
// alive.
void VyrQelTopAreaManagerSimplification::DeletePropagation(VyrQelTopAreaPropagation*& propagation,
                                                           VyrQelArrayOfPtr* impacted)
{
  if (!propagation)
    return;
  // A propagation of a single area reports nothing; from two areas on, each surviving member is
  // handed back. This has to happen before the delete, since the list is read from the
  // propagation.
  if (impacted && propagation->GetNumberOfAreas() >= 2)
    for (VyrQelTopArea* area : AreasOf(*propagation))
      if (!area->IsDeleted())
        AppendArea(*impacted, area);
  ForgetPropagation(propagation);
  delete propagation;
  propagation = nullptr;
}

void VyrQelTopAreaManagerSimplification::DeleteAllPropagations()
{
  // Collect each propagation once, in map order, before the map forgets them.
  std::vector<VyrQelTopAreaPropagation*> owned;
  for (int i = 0; i < _AreaPropagations.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!_AreaPropagations.GetElement(i, key, value) || !value)
      continue;
    auto* propagation = static_cast<VyrQelTopAreaPropagation*>(value);
    // A propagation of three areas appears three times in the map. The search keeps it once in the
    // list, so it is deleted once.
    if (std::find(owned.begin(), owned.end(), propagation) == owned.end())
      owned.push_back(propagation);
  }
  // The map is emptied first, so none of its entries points to freed memory while the loop below
  // runs.
  _AreaPropagations.Reset();
  for (VyrQelTopAreaPropagation* propagation : owned)
  {
    if (_SortList)
      _SortList->RemoveObject(propagation);
    delete propagation;
  }
}

// Works in two passes: first the propagations of the impacted areas are deleted and their other
// areas join the impacted ones, then new propagations are built from the areas left without one.
// On success the propagations array holds only the new ones, which the map owns; they are not
// entered in the sort list here.
HRESULT VyrQelTopAreaManagerSimplification::UpdateListOfPropagations(VyrQelTopAreaSimplificationStep* step,
                                                                     VyrQelArrayOfPtr& impactedAreas,
                                                                     VyrQelArrayOfPtr& propagations)
{
  VyrQelArrayOfPtr* impacted = &impactedAreas;
  VyrQelArrayOfPtr* output = &propagations;
  if (!_SortList || !step)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("Echec en entree:UpdateListOfPropagations \n");
    return E_FAIL;
  }
  // Cleared before the test for an empty input, so a call with nothing impacted returns an empty
  // list and not the result of an earlier call. When the entry check fails, the array is left as
  // it was.
  output->RemoveAll();
  if (impacted->IsEmpty())
    return S_OK;

  // The propagations that the edit touched go, and their other areas are rebuilt with them.
  const int present = impacted->Size();
  // The bound is fixed before the loop because the body appends to the same array. When two
  // impacted areas share a propagation, the first one removes its entries, so the lookup for the
  // second finds nothing and no double deletion occurs.
  for (int i = 1; i <= present; ++i)
  {
    VyrQelTopAreaPropagation* propagation = GetPropagation(AreaOf((*impacted)[i]));
    if (!propagation)
      continue;
    _SortList->RemoveObject(propagation);
    for (VyrQelTopArea* area : AreasOf(*propagation))
    {
      // The impacted area itself is already in the array, and a deleted area can't start a new
      // propagation.
      if (area == AreaOf((*impacted)[i]) || area->IsDeleted())
        continue;
      AppendArea(*impacted, area);
      if (Printing())
        Print()->TraPrint("Ajout ZM impacte %d dans a liste d'impact\n", area->GetTag());
    }
    if (Printing())
      Print()->TraPrint("Impacted ZM is in existing propagation, delete propagation %p\n",
                        static_cast<void*>(propagation));
    // The entries go before the memory, and the areas are then free to be taken into a new
    // propagation below.
    ForgetPropagation(propagation);
    delete propagation;
  }
  // An area can have been given by the caller and appended again by the loop above when the array
  // is not in its unique mode.
  impacted->RemoveDuplicate();

  // With this bit set, the old propagations are still deleted but none replaces them, and the
  // impacted areas are cleared too. The caller then gets two empty arrays and S_OK.
  if (step->GetParameter(3) & kNoPropagationBit)
  {
    impacted->RemoveAll();
    return S_OK;
  }
  for (void* entry : *impacted)
  {
    VyrQelTopArea* area = AreaOf(entry);
    // A propagation built earlier in this loop can already have taken in later areas. With
    // impacted areas A, B and C, if the one built from A also holds B, then B is skipped and the
    // output has one propagation for A and B and one for C.
    if (!area || area->IsDeleted() || _AreaPropagations.IsIn(area))
      continue;
    if (VyrQelTopAreaPropagation* propagation = CreatePropagation(area, 0, 0.0))
      output->Append(propagation);
    else if (VyrTrace* print = Print())
      print->TraPrint("UpdateListOfPropagations : Fail to create new propagation\n");
  }
  return S_OK;
}

namespace
{
// The upkeep of one impacted area whose start ends moved: the ends are compared with where the
// strip reaches the width limit, and the area is kept, turned, cut there or dropped.
class StartUpkeep
{
public:
  StartUpkeep(double widthLimit, double tolerance, VyrQelArrayOfPtr& impacted)
      : _WidthLimit(widthLimit), _Tolerance(tolerance), _Impacted(impacted)
  {}

  // True when the area's key is to be taken back, so that the walk treats it again.
  bool Treat(VyrQelTopArea& area, std::vector<VyrQelTopArea*>& reversed)
  {
    // The first argument is the side of the strip, the second its end: 1 for the start and 2 for
    // the end. All four positions are needed for the comparisons below, so an area lacking one is
    // left as it is.
    VyrQelTopPositionOnArea* start1 = area.GetPtOnArea(1, 1);
    VyrQelTopPositionOnArea* end1 = area.GetPtOnArea(1, 2);
    VyrQelTopPositionOnArea* start2 = area.GetPtOnArea(2, 1);
    VyrQelTopPositionOnArea* end2 = area.GetPtOnArea(2, 2);
    if (!start1 || !end1 || !start2 || !end2)
      return false;
    // The targets are copies of the start positions. GetTargetWidth works on the copies, and the
    // area keeps its own positions for the comparisons.
    VyrQelTopPositionOnArea target1(*start1);
    VyrQelTopPositionOnArea target2(*start2);
    const double width = area.GetTargetWidth(1, _WidthLimit, &target1, &target2, kWidthTolerance);
    const bool near1 = std::fabs(start1->GetDistance(&target1)) < _Tolerance;
    const bool near2 = std::fabs(start2->GetDistance(&target2)) < _Tolerance;

    // The limit is reached at the start itself, so there is nothing to cut. A positive width drops
    // the area, while zero or a negative width keeps it whole.
    if (near1 && near2)
    {
      if (width > 0.0)
        area.SetDeleted();
      return false;
    }
    // Only one side agrees with its target, so the area is tried from its other end. A point area
    // has no other end to try and is dropped.
    if (near1 != near2)
    {
      if (area.Is(VyrQelTopAreaIsPoint))
      {
        area.SetDeleted();
        return false;
      }
      area.Reverse();
      // The list limits each area to one new treatment. An area that comes here a second time is
      // turned again but returns false, which ends the caller's loop; without the list it could
      // turn forever.
      if (std::find(reversed.begin(), reversed.end(), &area) != reversed.end())
        return false;
      reversed.push_back(&area);
      return true;
    }
    // The targets fall on the far end, so a split would leave an empty part. The sign of the width
    // decides as it does at the start.
    if (std::fabs(end1->GetDistance(&target1)) < _Tolerance || std::fabs(end2->GetDistance(&target2)) < _Tolerance)
    {
      if (width > 0.0)
        area.SetDeleted();
      return false;
    }
    VyrQelTopArea* first = nullptr;
    VyrQelTopArea* second = nullptr;
    area.Split(target1.GetAbscissa(), 1, &target2, first, second, 1);
    // With a width of zero or more, the part before the cut is dropped and only the second goes
    // on. With a negative width both parts are kept. Either part can be null, which AppendArea
    // ignores.
    if (width >= 0.0)
    {
      if (first)
        first->SetDeleted();
      AppendArea(_Impacted, second);
    }
    else
    {
      AppendArea(_Impacted, first);
      AppendArea(_Impacted, second);
    }
    return false;
  }

private:
  double _WidthLimit;
  double _Tolerance;
  VyrQelArrayOfPtr& _Impacted;
};
}  // namespace

// Runs in a fixed order: improve the areas, settle their starts against the width limit, extend
// them along their contours and then to the vertices, and last look for new areas in the domains
// around the modified edges. The modified areas array grows on the way, so on return it also holds
// the split parts and the new areas.
HRESULT VyrQelTopAreaManagerSimplification::UpdateAreasAfterModification(VyrQelArrayOfPtr& modifiedAreas,
                                                                         VyrQelListOfTopologicalObject& modifiedEdges)
{
  VyrQelArrayOfPtr* impacted = &modifiedAreas;
  VyrQelListOfTopologicalObject* modified = &modifiedEdges;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology");
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;

  for (void* entry : *impacted)
    if (VyrQelTopArea* area = AreaOf(entry); area && !area->IsDeleted())
      ImproveQuality(area);

  // With a scale factor of 1000, two positions closer than 0.001 count as the same place.
  const double tolerance = specifications->GetScaleFactor() * kAreaToleranceRatio;
  {
    // The inner block ends the key's reservation with the walk, as nothing after it in this method
    // uses the key.
    const KeyReservation key(*this, AreaKey);
    StartUpkeep upkeep(GetWidthLimit(), tolerance, *impacted);
    std::vector<VyrQelTopArea*> reversed;
    // By index: the splits append to the array while it is walked.
    for (int i = 1; i <= impacted->Size(); ++i)
    {
      VyrQelTopArea* area = AreaOf((*impacted)[i]);
      // The key marks an area as treated. Treat asks for it to be taken back at most once per
      // area, so this loop runs at most twice for one area. Parts appended by a split come later
      // in the outer loop and get the same treatment.
      while (area && !area->IsDeleted() && !area->HasCurrentKey(AreaKey))
      {
        area->SetCurrentKey(AreaKey);
        if (upkeep.Treat(*area, reversed))
          area->SetNotCurrentKey(AreaKey);
      }
    }
  }

  for (void* entry : *impacted)
  {
    VyrQelTopArea* area = AreaOf(entry);
    if (!area || area->IsDeleted())
      continue;
    VyrQelTopDomainContour* contour1 = SideContour(*area, 1);
    VyrQelTopDomainContour* contour2 = SideContour(*area, 2);
    // An area that has lost its contour on either side can't be extended and no longer bounds a
    // strip.
    if (!contour1 || !contour2)
    {
      area->SetDeleted();
      continue;
    }
    ProlongAreas(contour1, area, 1);
    // When both sides lie on one contour, a single call covers it. The area is tested again
    // because the first call may have deleted it.
    if (contour2 != contour1 && !area->IsDeleted())
      ProlongAreas(contour2, area, 1);
    // Tested after the extension, so a point area gets the chance to grow before it is dropped.
    if (area->Is(VyrQelTopAreaIsPoint))
      area->SetDeleted();
  }
  for (void* entry : *impacted)
    if (VyrQelTopArea* area = AreaOf(entry); area && !area->IsDeleted())
      area->ProlongToVertices(GetWidthLimit());

  VyrQelListOfTopologicalObject domains(1);
  for (VyrQelTopologicalObject* object : *modified)
    if (object)
      object->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  // A domain that touches two of the modified edges is found twice; treating it once avoids
  // defining its area twice.
  domains.RemoveDuplicate();
  DefineAreasInModifiedLenses(impacted, domains, specifications->GetMaxSize(), GetWidthLimit());
  return S_OK;
}

HRESULT VyrQelTopAreaManagerSimplification::DefineAreasInModifiedLenses(VyrQelArrayOfPtr* impacted,
                                                                        const VyrQelListOfTopologicalObject& domains,
                                                                        double meshSize, double widthLimit)
{
  if (!impacted)
    return E_FAIL;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    if (!domain || !domain->IsActive())
      continue;
    // Only a domain bounded by a single active contour of two different edges is a lens. Both
    // edges need a curve on the support, since the distance is measured between those curves.
    VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
    if (!contour || contour->GetNumberOfComponents() != 2)
      continue;
    VyrQelTopEdge* first = contour->GetEdgeAt(0);
    VyrQelTopEdge* second = contour->GetEdgeAt(1);
    if (!first || !second || first == second || !first->GetCurveOnSupport() || !second->GetCurveOnSupport())
      continue;
    const double distance = VyrQelTopologyServices::GetLensMaxDistance(
        first->GetCurveOnSupport(), second->GetCurveOnSupport(), meshSize, -widthLimit);
    // A negative distance is no usable answer. The second test is written with a negation so that
    // a NaN is refused as well. With a limit of 2.0, a distance of 1.5 gives an area and 2.0 does
    // not.
    if (distance < 0.0 || !(distance < widthLimit))
      continue;
    VyrQelTopArea* area = nullptr;
    DefineThinAreaInLens(domain, area);
    AppendArea(*impacted, area);
  }
  return S_OK;
}

// Rates a propagation by a height or width, with -1.0 for no rating. The value depends on whether
// the two outer ends are pointed.
double VyrQelTopAreaManagerSimplification::GetMetric(VyrQelTopAreaPropagation* propagation, int metricSwitch)
{
  if (!propagation || !propagation->IsUpToDate() || propagation->GetNumberOfAreas() == 0 || metricSwitch == 0)
    return -1.0;
  const int count = propagation->GetNumberOfAreas();
  VyrQelTopArea* first = nullptr;
  VyrQelTopArea* last = nullptr;
  int firstSide = 0;
  int lastStored = 0;
  propagation->GetAreaAt(0, first, &firstSide, nullptr);
  propagation->GetAreaAt(count - 1, last, &lastStored, nullptr);
  if (!first || !last)
  {
    VYR_QEL_LOG_ERROR("\"invalid propagation\"", E_FAIL);
    return -1.0;
  }
  // The stored side of the last area is turned into the opposite one, 1 into 2 and 2 into 1, to
  // reach the outer end of the chain.
  int lastSide = 3 - lastStored;
  double firstHeight = first->GetHeight(firstSide);
  const double lastHeight = last->GetHeight(lastSide);

  double metric = -1.0;
  bool meanWidth = false;
  // Two blunt ends give the smaller height, one pointed end the larger. With 0.4 and 0.7, the
  // rating is 0.4 in the first case and 0.7 in the second. A loop has no outer ends, so its first
  // height is enough.
  const bool firstPointed = first->Is(kVyrQelTopAreaPointedMask) != 0;
  const bool lastPointed = last->Is(kVyrQelTopAreaPointedMask) != 0;
  if (propagation->IsLoop())
    metric = firstHeight;
  else if (!firstPointed && !lastPointed)
    metric = std::min(firstHeight, lastHeight);
  else if (firstPointed != lastPointed)
    metric = std::max(firstHeight, lastHeight);
  else if (count == 1)
  {
    // A single area pointed at both ends has no useful end height, so its mean width stands in.
    double maximum = 0.0;
    double minimum = 0.0;
    double mean = 0.0;
    if (FAILED(first->GetWidths(maximum, minimum, mean, nullptr, nullptr, 1, kWidthTolerance)))
    {
      VYR_QEL_LOG_ERROR("\"hr = E_Fail pour calcul GetWidths\"", E_FAIL);
      return -1.0;
    }
    metric = mean;
    meanWidth = true;
  }
  else
  {
    // Both outer ends are pointed, so the rating is the largest height at the stored sides of the
    // areas after the first. With three areas, the heights of areas 1 and 2 are compared.
    for (int i = 1; i < count; ++i)
    {
      VyrQelTopArea* area = nullptr;
      int side = 0;
      propagation->GetAreaAt(i, area, &side, nullptr);
      if (area)
        metric = std::max(metric, area->GetHeight(side));
    }
    if (metric > kLargestMetric)
      return -1.0;
  }

  // Adding 1.0 filters out heights too small to change it: 1e-17 is refused, 1e-12 is kept. A mean
  // width is exempt, so a mean of zero is returned as it is.
  if (metric == -1.0 || (!meanWidth && metric + 1.0 == 1.0))
  {
    first->Dump();
    last->Dump();
    if (VyrTrace* print = Print())
      print->TraPrint(">>>>>> VyrQelTopAreaManagerSimplification::GetMetric : after thinArea de largeur nulle  "
                      "Dump width=%f\n",
                      metric);
    return -1.0;
  }
  return metric;
}

// More than a query: the end area found bad is marked deleted. Only the first and last areas are
// examined, those inside the chain are not.
bool VyrQelTopAreaManagerSimplification::IsPropagationBad(VyrQelTopAreaPropagation* propagation)
{
  if (!propagation || !propagation->IsUpToDate())
    return true;
  const int count = propagation->GetNumberOfAreas();
  // An empty propagation that is up to date is not bad, whereas a null or outdated one is.
  if (count == 0)
    return false;
  std::vector<int> tested{0};
  // A chain of one area has the same first and last, which is tested once.
  if (count > 1)
    tested.push_back(count - 1);
  for (int index : tested)
  {
    VyrQelTopArea* area = nullptr;
    propagation->GetAreaAt(index, area, nullptr, nullptr);
    if (!area || area->IsDeleted())
      return true;
    bool bad = false;
    // The order matters: the kinds refused outright come first, then the pointed ones with their
    // own test. An open area that passes IsAreaBadOpen still goes through the general quality
    // test.
    if (area->Is(kBadAtOnce))
      bad = true;
    else if (area->Is(kVyrQelTopAreaPointedMask))
      bad = IsAreaBadPointeNew(area) != 0;
    else if (area->Is(kVyrQelTopAreaKindMask) == VyrQelTopAreaIsOpen && IsAreaBadOpen(area))
      bad = true;
    else
      bad = IsAreaBadQuality(area, propagation) != 0;
    if (bad)
    {
      area->SetDeleted();
      return true;
    }
  }
  return false;
}

HRESULT VyrQelTopAreaManagerSimplification::GetOrderedPositionsOnEdge(VyrQelTopEdge* edge, VyrQelTopArea* area,
                                                                      VyrQelTopPositionOnArea*& first,
                                                                      VyrQelTopPositionOnArea*& second)
{
  // Both outputs are null on each failure path, so the caller never reads positions left from an
  // earlier call.
  first = second = nullptr;
  if (!edge || !area)
    return VYR_FAIL("no edge or area is given");
  VyrQelTopEdgeUse* use = area->GetEdgeUse(1);
  if (!use)
    return VYR_FAIL("the area has no first edge use");
  // An edge that is not on side 1 is taken to be on side 2 without a comparison, so the caller has
  // to pass one of the area's own edges.
  const int side = use->GetEdge() == edge ? 1 : 2;
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  if (!start || !end)
    return VYR_FAIL("the area's side has no start or end position");
  const double length = edge->GetLengthOnTess();
  const auto inside = [length](double abscissa) { return abscissa >= 0.0 && abscissa <= length; };
  if (!inside(start->GetAbscissa()) || !inside(end->GetAbscissa()))
    return VYR_FAIL("a side position lies off the edge");
  // With a start at 7.0 and an end at 2.0 on an edge of length 10, first is the end and second the
  // start. At equal abscissas the start comes first.
  const bool startFirst = start->GetAbscissa() <= end->GetAbscissa();
  first = startFirst ? start : end;
  second = startFirst ? end : start;
  return S_OK;
}

double VyrQelTopAreaManagerSimplification::GetEdgeUseBoundingRatio(VyrQelTopEdgeUse* edgeUse, int& count)
{
  if (!edgeUse)
    return -1.0;
  double ratio = -1.0;
  // The VyrQelTopAreaManager version reports failure through its HRESULT; here it becomes -1.0,
  // the same answer as for a null edge use.
  if (FAILED(VyrQelTopAreaManager::GetEdgeUseBoundingRatio(edgeUse, count, ratio)))
    return -1.0;
  return ratio;
}

/*
 * Finds fillets that close on themselves and turns them into fillet loop features in two passes.
 * CreateFilletLoopFeatureWork picks closed fillets with two rims and makes a work feature from
 * each, with the fillet as base skin and a summit searched from the inner rim. ComputeFilletLoops
 * walks the work features, keeps those whose external contour runs along one loop fillet and
 * copies the valid ones into the final type. The type bit set in the first pass is checked in the
 * second, so the order matters.
 */
#include "VyrQelTopFeatureFilletLoop.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureFilletLoop, VyrQelTopFeatureTypeFilletLoop);

namespace
{
constexpr int kSolid = 3;
constexpr int kMaxRings = 10;
constexpr int kScratchDivisor = 10;         // the scratch list is sized for a tenth of the faces
constexpr double kSameLength = 0.001;       // relative difference of two rims taken as equal
constexpr std::uint32_t kOnClosedFillet = 0x4;  // type bits of work features
constexpr std::uint32_t kTakenByBead = 0x1;
constexpr std::uint32_t kTakenByDart = 0x80;

// Whether two wires share an edge.
bool ShareEdge(const VyrQelTopWire* first, const VyrQelTopWire* second)
{
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(first->GetEdges()))
    if (edge && second->IsIn(edge) >= 0)
      return true;
  return false;
}

// Closed for the work features: an end side missing, or the two end sides sharing an edge.
bool IsClosedRing(const VyrQelTopFillet* fillet)
{
  const VyrQelTopWire* start = fillet->GetStartSide();
  const VyrQelTopWire* end = fillet->GetEndSide();
  return !start || !end || ShareEdge(start, end);
}

// Closed for the fillet loops: both end sides there and sharing an edge.
bool IsLoopFillet(const VyrQelTopFillet* fillet)
{
  const VyrQelTopWire* start = fillet->GetStartSide();
  const VyrQelTopWire* end = fillet->GetEndSide();
  return start && end && ShareEdge(start, end);
}

// The inner rim of a closed fillet ring: the boundary wire that is a hole, else the clearly
// shorter one; null when neither can be told apart.
VyrQelTopWire* InnerWire(VyrQelTopWire* first, VyrQelTopWire* second)
{
  if (first->IsHole(1))
    return first;
  if (second->IsHole(1))
    return second;
  // Without a hole the lengths decide, by their difference relative to the longer rim: 100 and 90
  // differ by 0.1, so the wire of 90 is returned, while 100 and 99.95 differ by 0.0005, which is
  // below kSameLength, and give null.
  const double l1 = first->GetLength();
  const double l2 = second->GetLength();
  const double larger = std::max(l1, l2);
  // The epsilon test comes first so that two rims of zero length do not lead to a division by
  // zero.
  if (larger > DBL_EPSILON && std::fabs(l1 - l2) / larger > kSameLength)
    return l1 < l2 ? first : second;
  return nullptr;
}

std::vector<VyrQelTopFillet*> AllFillets(const VyrQelTopFilletManager* fillets)
{
  std::vector<VyrQelTopFillet*> all;
  int count = 0;
  const VyrQelHashPTab* table = fillets->GetAllFillets(count);
  if (!table)
    return all;
  // Runs over the table size rather than the returned count and leaves out null entries, so
  // callers can use each pointer without a test.
  for (int index = 0; index < table->Size(); ++index)
    if (auto* fillet = static_cast<VyrQelTopFillet*>(table->Get(index)))
      all.push_back(fillet);
  return all;
}

// The first fillet at the edge use whose two end sides exist and share an edge; false for a null
// use or a failed query, which the caller passes over.
bool LoopFilletAt(const VyrQelTopFilletManager* fillets, VyrQelTopEdgeUse* use, VyrQelTopFillet*& loop)
{
  // Cleared before the first return, so the caller gets null both when the query fails and when it
  // finds no loop fillet; only the return value tells the two apart.
  loop = nullptr;
  if (!use)
    return false;
  VyrQelArrayOfPtr connected;
  if (FAILED(fillets->GetConnectedFillets(use, &connected)))
    return false;
  for (VyrQelTopFillet* item : VyrTyped<VyrQelTopFillet>(connected))
    if (auto* fillet = item; fillet && IsLoopFillet(fillet))
    {
      loop = fillet;
      break;
    }
  return true;
}
}  // namespace

VyrQelTopFeatureFilletLoop::VyrQelTopFeatureFilletLoop(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                       std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureFilletLoop::~VyrQelTopFeatureFilletLoop() { Remove(); }

void VyrQelTopFeatureFilletLoop::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump FilletLoop = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump FilletLoop  ********\n");
}

HRESULT VyrQelTopFeatureFilletLoop::CheckFilletLoopValidity(VyrQelTopFeature* feature, bool& valid)
{
  // A null feature is no error but gives false, and the result is S_OK either way, so the caller
  // has to read the flag.
  valid = feature && feature->IsType(kOnClosedFillet) && !feature->IsType(kTakenByDart | kTakenByBead);
  return S_OK;
}

HRESULT VyrQelTopFeatureAlgorithms::CreateFilletLoopFeatureWork()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!_Manager || !manager || !fillets)
    return VYR_FAIL("no feature manager, topology manager or fillet manager");
  const std::vector<VyrQelTopFillet*> all = AllFillets(fillets);
  if (all.empty())
    return S_OK;

  // Only a solid without external contours gets the cut test below; otherwise create stays true
  // and no rim edges are gathered.
  const bool closedSolid = manager->GetSupportDimension() == kSolid && manager->GetNumberOfExternalContours() < 1;
  std::vector<std::pair<VyrQelTopFillet*, VyrQelTopWire*>> rings;
  VyrQelListOfTopologicalObject innerEdges(1);
  for (VyrQelTopFillet* fillet : all)
  {
    if (fillet->GetNbBoundaryWires() != 2 || !IsClosedRing(fillet))
      continue;
    const VyrQelArrayOfPtr* wires = fillet->GetBoundaryWires();
    auto* first = wires ? static_cast<VyrQelTopWire*>(wires->GetAt(1)) : nullptr;
    auto* second = wires ? static_cast<VyrQelTopWire*>(wires->GetAt(2)) : nullptr;
    if (!first || !second)
      continue;
    VyrQelTopWire* inner = InnerWire(first, second);
    // A fillet whose rims cannot be told apart is left out, since the summit search has to start
    // from the inner one.
    if (!inner)
      continue;
    rings.emplace_back(fillet, inner);
    if (closedSolid)
      for (VyrQelTopologicalObject* edge : inner->GetEdges())
        innerEdges.Append(edge);
  }

  int kept = 0;
  bool create = true;
  if (closedSolid)
  {
    // Cut along every inner rim: when that leaves the solid whole, no ring encloses anything.
    VyrQelMapUIntToPtr groups;
    VyrQelTopManagerServices::ComputeGroupOfFaces(manager, innerEdges, groups);
    int nonEmpty = 0;
    int largest = 0;
    for (const auto& entry : groups)
    {
      // The lists in the map are owned here: taking each into a unique_ptr frees it at the end of
      // its pass, empty ones included.
      std::unique_ptr<VyrQelListOfTopologicalObject> faces(static_cast<VyrQelListOfTopologicalObject*>(entry.value));
      if (faces && faces->Size() > 0)
      {
        ++nonEmpty;
        largest = faces->Size();
      }
    }
    // The size is that of the last non-empty group, so it is read only when there is exactly one.
    // With 200 faces, one group of 200 means that the cuts separate nothing and no feature is
    // made, while groups of 180 and 20 let the creation go ahead.
    create = !(nonEmpty == 1 && largest == manager->GetNumberOfFace());
  }

  if (create)
  {
    VyrQelListOfTopologicalObject scratch;
    // The added one keeps the size above zero for small models: 57 faces give 6 and 7 faces give
    // 1. The same list serves every ring.
    scratch.SetSize(manager->GetNumberOfFace() / kScratchDivisor + 1, -1);
    for (const auto& [fillet, wire] : rings)
    {
      VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeWork);
      if (!created)
        return E_OUTOFMEMORY;
      auto* work = static_cast<VyrQelTopFeatureWork*>(created);
      work->SetBaseSkin(fillet);
      // CheckFilletLoopValidity requires this bit, so a work feature without it cannot become a
      // fillet loop.
      work->AddType(kOnClosedFillet);
      work->SetInternalWire(wire);
      unsigned char found = 0;
      const HRESULT searched = work->ComputeSummit(fillet, &wire->GetEdges(), &scratch, found, kMaxRings);
      // Only a search that succeeds and finds nothing deletes the feature again; one that returns
      // a failure leaves it in place, and it is counted.
      if (SUCCEEDED(searched) && !found)
      {
        _Manager->DeleteFeature(created);
        continue;
      }
      ++kept;
    }
  }
  VyrQelTraceServices::_Print->TraPrint("Number FilletLoop feature created  :%d\n", kept);
  return S_OK;
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeFilletLoops()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!_Manager || !manager || !fillets)
    return VYR_FAIL("no feature manager, topology manager or fillet manager");
  const double start = VyrQelTimer(0);

  for (VyrQelTopFeature* work = _Manager->GetFirstFeature(VyrQelTopFeatureTypeWork); work; work = work->GetNext())
  {
    VyrQelTopWire* contour = work->GetExternalContour();
    VyrQelTopSkin* base = work->GetBaseSkin();
    if (!contour || !base)
      continue;
    VyrQelArrayOfPtr uses;
    base->GetEdgeUse(contour, 1, uses);
    if (uses.Size() == 0)
      return VYR_FAIL("the outline of a work feature has no edge use in its ring");
    // The scan below takes the uses to stand for the whole contour, so there must be one for each
    // edge. A mismatch ends the function and leaves the features created so far.
    if (uses.Size() != contour->GetNbEdge())
      return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"invalid list size\"", E_FAIL);

    // The whole outline must run along one loop fillet, found from the first edge use on.
    VyrQelTopFillet* loop = nullptr;
    bool alongOneFillet = true;
    for (int index = 1; index <= uses.Size() && alongOneFillet; ++index)
    {
      VyrQelTopFillet* here = nullptr;
      if (!LoopFilletAt(fillets, static_cast<VyrQelTopEdgeUse*>(uses.GetAt(index)), here))
      {
        // A use that cannot be queried is passed over, except the first, which has to supply the
        // fillet the others are compared with. Uses that give L, no answer, L pass, while L, no
        // answer, M stop at M.
        alongOneFillet = index > 1;
        continue;
      }
      if (index == 1)
        loop = here;
      // The null test matters for the first use: when it has no loop fillet, loop and here are
      // both null and would otherwise compare as equal.
      alongOneFillet = here && here == loop;
    }
    if (!alongOneFillet)
      continue;
    bool valid = false;
    VyrQelTopFeatureFilletLoop::CheckFilletLoopValidity(work, valid);
    if (valid)
    {
      VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeFilletLoop);
      if (!created)
        return E_OUTOFMEMORY;
      created->CopyData(work);
    }
    else if (manager->GetSupportDimension() == kSolid)
    {
      // The outline follows one loop fillet but the type bits rule the feature out, so in a solid
      // it loses its summit skin; for other support dimensions it stays as it is.
      work->RemoveSummitSkin();
    }
  }
  VyrQelTraceServices::_Print->TraPrint("Time for Fillet loop recognition   : %.3f (ms)\n", VyrQelTimer(0) - start);
  return S_OK;
}

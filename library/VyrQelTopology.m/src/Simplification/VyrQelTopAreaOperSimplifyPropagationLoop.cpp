// The ring operator: the two loops of a ring of thin areas, which one may go, and its removal.

#include "VyrQelTopAreaOperSimplifyPropagationLoop.h"

#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr unsigned kOperatorOff = 0x1;       // bit of step parameter 3: the operator sits the step out
constexpr unsigned kAnalysis = 0x80;         // the step that locks or clears the queue
constexpr unsigned kSimplification = 0x100;  // the step that inactivates a loop
constexpr int kMaxLockedLoops = 2;
constexpr double kSharpFaces = 88.0;       // degrees: above, the faces of a loop meet sharply
constexpr double kVerySharpFaces = 135.0;  // degrees
constexpr double kFaceAnglePrint = 85.0;   // degrees
// Lies outside [-1, 1], the range a real mean is clamped to, so it can't be mistaken for a
// measure. GetWireToInactivate detects it by testing |m| < 2.0, which -2.0 fails.
constexpr double kNoMeasure = -2.0;        // the mean normal product without a sample
constexpr int kNormalSamples = 6;
constexpr int kActiveFilter = 3;
constexpr int kAllEdges = 2;
constexpr const char* kStatsTable = "SIMPLIFY_FILLET_PROP_LOOP";
// Entry i is the label of _Counters[i] in WriteStats, so the order here has to follow the counter
// indexes, and a new counter needs its label at the matching position.
constexpr const char* kColumns[] = {"NbfoisDansFct",   "NbProdScalairePos", "NbProdScalaireNeg",
                                    "LenSideEgale",    "ProdScal Nul",      "AnglesVif",
                                    "IsnotLoop",       "PetitRatioInterne", "SameSides",
                                    "IsnotMonoDomain", "NbValidPropagation"};

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

VyrTrace* AlwaysPrint() { return VyrQelTraceServices::_Print; }
// Null while VyrQelTopPrint is off, which is why callers test the pointer before they print.
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

// The other use of the edge of use: the next one in the edge's walk of its uses. A walk started at
// a use never hands that use out, so its first answer is the partner (null on a free edge).
VyrQelTopEdgeUse* PartnerUse(VyrQelTopEdgeUse* use)
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return nullptr;
  // On an edge with more than two uses this gives just the next one of the walk, not all the
  // others.
  VyrQelTopEdgeUseIterator uses(edge, 0, use);
  return uses.Next();
}

// A loop wire from the edges of a list of uses; null when none has an edge.
std::unique_ptr<VyrQelTopWire> WireFromUses(const VyrQelArrayOfPtr& uses)
{
  std::unique_ptr<VyrQelTopWire> wire;
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses))
  {
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    // The wire is created on the first edge met, so a list without edges leaves it null. The
    // result of AddEdge isn't looked at here: SimplifyLoop tests afterwards whether the wire
    // closes.
    if (!wire)
      wire = std::make_unique<VyrQelTopWire>(edge, 5, 1);
    else
      wire->AddEdge(edge, 0);
  }
  return wire;
}

// The two end vertices of the wire are one vertex.
bool ClosesOnOneVertex(const VyrQelTopWire* wire)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  // Two null vertices also compare equal, hence the test on start: a wire without end vertices
  // does not count as closed.
  return start && start == end;
}
}  // namespace

// What one treatment knows of its ring. Index k stands for the same side in wires, holes and the
// member _SideUses, and is side k + 1 in calls that number sides from 1. The chain and the wires
// are owned and die with the Ring; the hole contours are borrowed.
struct VyrQelTopAreaOperSimplifyPropagationLoop::Ring
{
  std::unique_ptr<VyrQelTopAreaPropagation> chain;
  std::unique_ptr<VyrQelTopWire> wires[2];
  VyrQelTopFaceContour* holes[2] = {nullptr, nullptr};
};

VyrQelTopAreaOperSimplifyPropagationLoop::VyrQelTopAreaOperSimplifyPropagationLoop()
    : VyrQelTopAreaOperOnPropagation(kOperatorType, kPropagations)
{}

VyrQelTopAreaOperSimplifyPropagationLoop::~VyrQelTopAreaOperSimplifyPropagationLoop() = default;

unsigned VyrQelTopAreaOperSimplifyPropagationLoop::StepBits() const
{
  // Without a step no bit is set.
  return _Step ? _Step->GetParameter(3) : 0u;
}

// Prepares the treatment of one chain and has to come before Execute, which clears
// _CurrentPropagation when it ends. A null object or a missing manager fails before any state is
// touched. _Counters is left alone, so the statistics add up over the chains.
HRESULT VyrQelTopAreaOperSimplifyPropagationLoop::Reset(void* object)
{
  if (!object || !GetManager())
    return VYR_FAIL("the ring operator needs a chain and a manager");
  _LockedLoops = 0;
  _CurrentPropagation = static_cast<VyrQelTopAreaPropagation*>(object);
  _ModifiedEdges.RemoveAll();
  _ModifiedAreas.RemoveAll();
  return S_OK;
}

bool VyrQelTopAreaOperSimplifyPropagationLoop::IsToTreat(void* object, double& key, int flag)
{
  return VyrQelTopAreaOperOnPropagation::IsToTreat(object, key, flag);
}

// Fills the queue with one chain per area not yet in the manager's map, each mapped to this
// operator. All earlier chains are deleted first, so pointers to them must not be kept across this
// call.
void VyrQelTopAreaOperSimplifyPropagationLoop::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                                  VyrQelMapPtrToPtr& candidates)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!manager || !step)
    return;
  // Stored before the off bit is tested, so StepBits reads the present step even when the operator
  // sits it out.
  _Step = step;
  if (step->GetParameter(3) & kOperatorOff)
    return;
  manager->DeleteAllPropagations();
  const VyrQelMapPtrToPtr& map = manager->GetAreaPropagations();
  for (VyrQelTopArea* area = manager->GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted() || map.IsIn(area))
      continue;
    if (VyrQelTopAreaPropagation* chain = manager->CreatePropagation(area, 0, 0.0))
      candidates.Add(chain, this);
  }
  if (VyrTrace* print = AlwaysPrint())
    print->TraPrint("VyrQelTopAreaOperSimplifyPropagationLoop::InitListToSimplify : Number of objects for "
                    "treatment:%d\n",
                    candidates.Count());
}

// Runs the treatment, then deletes the current chain whatever the result. The deletion has to come
// last, because SimplifyLoop reads the first area from that chain and compares other chains with
// it.
HRESULT VyrQelTopAreaOperSimplifyPropagationLoop::Execute()
{
  const HRESULT hr = SimplifyLoop();
  if (VyrQelTopAreaManagerSimplification* manager = GetManager(); manager && _CurrentPropagation)
    manager->DeletePropagation(_CurrentPropagation, nullptr);
  _CurrentPropagation = nullptr;
  // One treatment locks no loop or both, so the count is 0 or 2 after a Reset; a higher value
  // means that locks of several treatments were added up.
  if (_LockedLoops > kMaxLockedLoops)
    return VyrQelTraceServices::QelLogError("VyrQelTopAreaOperSimplifyPropagationLoop", 180,
                                            "\"Invalid lockwire value\"", E_FAIL);
  return hr;
}

// Builds the ring's two loops, rejects rings that are unfit, lets GetWireToInactivate choose a
// loop, then acts by step: the analysis step locks both loops or thins out the queue, and
// otherwise the chosen loop is inactivated. S_FALSE means that the ring is not a case for this
// operator, which is not an error.
HRESULT VyrQelTopAreaOperSimplifyPropagationLoop::SimplifyLoop()
{
  const unsigned bits = StepBits();
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopAreaPropagation* current = _CurrentPropagation;
  if (!current || !manager)
    return E_INVALIDARG;
  if (current->GetNumberOfAreas() < 1)
    return VYR_FAIL("the chain holds no area");
  VyrQelTopArea* first = nullptr;
  current->GetAreaAt(0, first, nullptr, nullptr);

  // The working chain: the area's whole ring, or a copy of a chain that already closes.
  Ring ring;
  // _ClosedRing decides how GetAreasOfLoop and GetMeanNormalProduct work, so it has to be set
  // before either is called. It is 1 when the chain of areas closes by itself, and 0 when the
  // loops must be completed from contours.
  _ClosedRing = 0;
  if (current->IsLoop() == 0)
  {
    ring.chain = std::make_unique<VyrQelTopAreaPropagation>();
    if (FAILED(ring.chain->Build(first, 1, 0.0)))
      return S_FALSE;
    _ClosedRing = ring.chain->IsLoop() != 0;
  }
  else
  {
    _ClosedRing = 1;
    // The Ring deletes its chain on return, while the current chain is deleted through the manager
    // in Execute; a copy keeps the two from deleting the same object.
    ring.chain.reset(current->Clone());
    if (!ring.chain)
      return S_FALSE;
  }
  if (bits & kSimplification)
    ++_Counters[TreatmentsStarted];

  for (int k = 0; k < 2; ++k)
  {
    _SideUses[k].RemoveAll();
    // A side that can't be read keeps a null wire, and the test after the loop then gives the ring
    // up.
    if (FAILED(ring.chain->GetEdgeUseSide(k + 1, _SideUses[k])))
      continue;
    ring.wires[k] = WireFromUses(_SideUses[k]);
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(_SideUses[k]))
      if (use && use->GetEdge())
      {
        // The hole is looked up on the first use that has an edge, and only if that edge is free;
        // the break leaves the rest of the side unread.
        if (use->GetEdge()->IsFree())
          ring.holes[k] = use->GetEdge()->IsInHoleContour(0);
        break;
      }
  }
  if (!ring.wires[0] || !ring.wires[1])
    return S_FALSE;
  // One non-manifold loop or one hole is accepted, but not two of a kind.
  // ReplaceWiresByHoleContours therefore has at most one hole to work on.
  if ((ring.wires[0]->IsNonManifold() && ring.wires[1]->IsNonManifold()) || (ring.holes[0] && ring.holes[1]))
    return S_FALSE;
  if (!_ClosedRing && (ring.holes[0] || ring.holes[1]))
    ReplaceWiresByHoleContours(ring);
  if (!ring.wires[0] || !ring.wires[1])
    return S_FALSE;
  // Both sides have to be closed loops. For a chain that reports itself closed, an open side
  // contradicts the chain, so that case is traced; for an open chain it is an ordinary rejection.
  if (!ring.wires[0]->IsLoop() || !ring.wires[1]->IsLoop())
  {
    if (_ClosedRing)
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("Inconsistency in loop propagation : area=%u\n", first ? first->GetTag() : 0);
    return S_FALSE;
  }
  // Equal wires mean that both sides are one loop, so there is no pair to choose from.
  if (ring.wires[0]->IsEqual(ring.wires[1].get(), 0))
    return S_FALSE;
  if (!_ClosedRing)
  {
    // Where the loops came from contours instead of a closed chain, they may touch; a single
    // shared edge is enough to reject the ring, since taking one loop away would also cut into the
    // other.
    _WorkList.RemoveAll();
    ring.wires[0]->GetCommonEdges(ring.wires[1].get(), _WorkList);
    if (_WorkList.Size() > 0)
      return S_FALSE;
  }

  VyrQelArrayOfPtr areas;
  if (FAILED(GetAreasOfLoop(ring.chain.get(), areas)) || areas.Size() == 0)
    return VYR_FAIL("the areas of the ring could not be gathered");
  if (bits & kSimplification)
    ++_Counters[ValidPropagations];
  if (!_ClosedRing && (bits & kAnalysis))
    ++_Counters[NotALoop];

  // Points into ring.wires and owns nothing, so it is valid only as long as ring is.
  VyrQelTopWire* chosen = nullptr;
  VYR_TRY(GetWireToInactivate(ring, chosen, areas));

  if (!chosen && (bits & kAnalysis))
  {
    for (auto& wire : ring.wires)
    {
      // No loop may go, so the edges of both are locked.
      LockWireEdges(wire.get(), 1);
      ++_LockedLoops;
    }
  }
  else if (chosen && (bits & kAnalysis))
  {
    // The ring is treated once: the other chains of its areas leave the queue.
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
    {
      // The first area's chain is the current one, which Execute deletes itself. Deleting it here
      // would leave _CurrentPropagation dangling; the comparison below covers another area that
      // leads to the same chain.
      if (!area || area == first)
        continue;
      VyrQelTopAreaPropagation* chain = manager->GetPropagation(area);
      if (chain && chain != _CurrentPropagation)
        manager->DeletePropagation(chain, nullptr);
    }
  }
  else if (chosen)
  {
    // Reached with a chosen loop and the analysis bit clear. InactivateWireEdges hands back in
    // ends the vertices around which small edges are then cleaned up.
    int failed = 0;
    VyrQelArrayOfPtr ends;
    InactivateWireEdges(chosen, failed, ends);
    if (ends.Size() > 0)
    {
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint("================ Begin Clean of small edges =======================\n");
      VyrQelListOfTopologicalObject vertices;
      for (void* vertex : ends)
        vertices.Append(vertex);
      CleanUpSmallEdges(vertices, 0);
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint("================ End Clean of small edges =======================\n");
    }
  }
  return S_OK;
}

// Completes the loops of an open ring. A side on a hole gets the wire of the whole hole contour;
// then, if the hole lies in a domain with exactly two active contours, the other side gets the
// wire of the second contour. A condition that isn't met leaves the side concerned as it was.
void VyrQelTopAreaOperSimplifyPropagationLoop::ReplaceWiresByHoleContours(Ring& ring)
{
  int replaced = -1;
  int count = 0;
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopFaceContour* hole = ring.holes[k];
    // A wire that already closes on one vertex needs no replacement. It isn't counted either, so
    // the other side is then left alone too.
    if (!hole || (ring.wires[k] && ClosesOnOneVertex(ring.wires[k].get())))
      continue;
    VyrQelListOfTopologicalObject edges;
    if (FAILED(hole->GetCurrentEdges(3, edges)) || !ring.wires[k])
      continue;
    std::unique_ptr<VyrQelTopWire> wire(VyrQelTopWire::CreateWire(edges));
    if (!wire)
      continue;
    ring.wires[k] = std::move(wire);
    // GetWireRatio measures wires[k] together with _SideUses[k], so the uses are rebuilt from the
    // same edges as the new wire. Uses without a domain, or whose domain lacks status bit 0x1, are
    // left out.
    _SideUses[k].RemoveAll();
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      while (VyrQelTopEdgeUse* use = uses.Next())
        if (use->GetDomain() && (use->GetDomain()->GetStatus() & 0x1))
          _SideUses[k].Append(use);
    }
    replaced = k;
    ++count;
  }
  if (count != 1)
    return;

  // The other side runs along the outer contour of the single domain around the hole.
  const int other = 1 - replaced;
  VyrQelTopWire* hole = ring.wires[replaced].get();
  // The second half needs a closed hole loop and another side that is still open; a side that is
  // already a loop is kept.
  if (!ring.wires[other] || hole->GetNbEdge() < 1 || !ClosesOnOneVertex(hole) || ring.wires[other]->IsLoop())
    return;
  // The domain that the hole's edges have in common. An edge with no active use, or with one in
  // another domain, ends the attempt.
  VyrQelTopDomain* domain = nullptr;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(hole->GetEdges()))
  {
    VyrQelTopDomain* found = nullptr;
    int active = 0;
    VyrQelTopEdgeUseIterator uses(object, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
      if (use->GetDomain() && (use->GetDomain()->GetStatus() & 0x1))
      {
        found = use->GetDomain();
        ++active;
      }
    // An edge with two active uses ends the search with the domain found so far; if it is the
    // first edge, domain is still null and the method returns.
    if (active >= 2)
      break;
    if (!found || (domain && found != domain))
      return;
    domain = found;
  }
  if (!domain)
    return;
  VyrQelListOfTopologicalObject contours;
  // With one contour there is no outer loop to take, and with three or more the facing one would
  // be ambiguous.
  if (FAILED(domain->GetActiveContours(contours)) || contours.Size() != 2)
    return;
  VyrQelTopDomainContour* outer = nullptr;
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    if (!contour || contour->GetDimension() != VyrQelTopologicalDimension::DomainContour)
      continue;
    // One shared edge is enough to recognise the hole's own contour; the contour without any is
    // the outer one.
    bool holdsHole = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(hole->GetEdges()))
      holdsHole = holdsHole || contour->IsEdgeIn(edge, 1) >= 0;
    if (!holdsHole)
      outer = contour;
  }
  if (!outer)
    return;
  VyrQelArrayOfPtr uses;
  for (int i = 0; i < outer->GetNumberOfComponents(); ++i)
    if (VyrQelTopEdgeUse* use = outer->GetComponentAt(i))
      uses.Append(use);
  std::unique_ptr<VyrQelTopWire> wire;
  for (VyrQelTopEdgeUse* edgeUse : VyrTyped<VyrQelTopEdgeUse>(uses))
  {
    VyrQelTopEdge* edge = edgeUse->GetEdge();
    if (!edge)
      continue;
    if (!wire)
      wire = std::make_unique<VyrQelTopWire>(edge, 5, 1);
    else if (wire->AddEdge(edge, 0) < 0)
      return;  // the contour does not chain: the old wire stays
  }
  if (!wire)
    return;
  // Uses and wire are exchanged together, and only once the whole contour has chained, so an
  // earlier return leaves a matching old pair.
  _SideUses[other].RemoveAll();
  _SideUses[other].Append(uses);
  ring.wires[other] = std::move(wire);
}

// Lists the areas that make up the ring. A closed ring takes them from its chain, one entry per
// area, so the list is as long as the chain. An open one collects them from the uses of both
// sides, and fails with an empty list when the domains have too many contours.
HRESULT VyrQelTopAreaOperSimplifyPropagationLoop::GetAreasOfLoop(VyrQelTopAreaPropagation* propagation,
                                                                 VyrQelArrayOfPtr& areas)
{
  areas.RemoveAll();
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!propagation || !manager)
    return VYR_FAIL("the areas of a ring need the chain and the manager");
  if (_ClosedRing)
  {
    for (int i = 0; i < propagation->GetNumberOfAreas(); ++i)
    {
      VyrQelTopArea* area = nullptr;
      propagation->GetAreaAt(i, area, nullptr, nullptr);
      areas.Append(area);
    }
    return S_OK;
  }
  std::vector<VyrQelTopDomain*> domains;
  for (const VyrQelArrayOfPtr& side : _SideUses)
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(side))
    {
      if (!use)
        continue;
      // Each domain is kept once, because the contour limit below depends on how many different
      // domains the ring touches.
      if (VyrQelTopDomain* domain = use->GetDomain();
          domain && std::find(domains.begin(), domains.end(), domain) == domains.end())
        domains.push_back(domain);
      // Appended use after use: emptying the list at each use would keep the last use's areas only.
      manager->GetAreasOnEdgeUse(use, &areas, 0);
    }
  // Compacted only: an area on both sides of the ring is listed for each.
  for (int i = areas.Size(); i >= 1; --i)
    if (!areas[i])
      areas.RemovePosition(i);
  // A single domain may have two active contours, one for each loop of the ring. With several
  // domains each may have just one: two domains with 1 and 2 contours are refused.
  bool tooMany = false;
  if (domains.size() == 1)
    tooMany = domains[0]->GetNumberOfActiveContour() > 2;
  else
    for (VyrQelTopDomain* domain : domains)
      tooMany = tooMany || domain->GetNumberOfActiveContour() > 1;
  if (tooMany)
  {
    ++_Counters[NotMonoDomain];
    areas.RemoveAll();
    return VYR_FAIL("the ring's domains have too many contours");
  }
  return S_OK;
}

// Measures one loop in two passes: the side's uses give the coverage by thin areas, the wire's
// active edges give the angle and the share that can't be inactivated. All means are weighted by
// length on the tessellation. side is 1 or 2 and must belong to the wire passed in.
HRESULT VyrQelTopAreaOperSimplifyPropagationLoop::GetWireRatio(int side, VyrQelTopWire* wire,
                                                               WireRatio& ratio)
{
  ratio = WireRatio();
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!wire || !manager || side < 1 || side > 2)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject all, active;
  if (FAILED(wire->GetCurrentEdges(kAllEdges, &all)) || FAILED(wire->GetCurrentEdges(kActiveFilter, &active)))
    return VYR_FAIL("the edges of a loop cannot be listed");
  // The caller compares the two counts to find a loop that is already partly inactive.
  ratio.edges = all.Size();
  ratio.activeEdges = active.Size();

  // Example: a use of length 10 with ratio 1.0 and one of length 30 with ratio 0.6 give (10 + 18)
  // / 40 = 0.7. An edge without a partner still counts in total, so it pulls partnerRatio down.
  double total = 0.0, covered = 0.0, partnerCovered = 0.0;
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(_SideUses[side - 1]))
  {
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge || !edge->IsActive())
      continue;
    const double length = edge->GetLengthOnTess();
    total += length;
    int count = 0;
    double bounded = 0.0;
    if (SUCCEEDED(manager->GetEdgeUseBoundingRatio(use, count, bounded)))
      covered += length * bounded;
    if (VyrQelTopEdgeUse* partner = PartnerUse(use))
    {
      double partnerBounded = 0.0;
      if (SUCCEEDED(manager->GetEdgeUseBoundingRatio(partner, count, partnerBounded)))
        partnerCovered += length * partnerBounded;
    }
  }
  // A side without length keeps the default ratios instead of dividing by zero.
  if (total > 0.0)
  {
    ratio.useRatio = covered / total;
    ratio.partnerRatio = partnerCovered / total;
  }

  double angleSum = 0.0, boundedSum = 0.0, notInactivable = 0.0, length = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(active))
  {
    if (!edge)
      continue;
    const double le = edge->GetLengthOnTess();
    if (!edge->IsFree())
    {
      const double raw = edge->GetAngleBetweenFaces();
      // A negative angle is passed on unconverted, so that the test a >= 0.0 below leaves it out
      // of the sum.
      const double a = raw > 0.0 ? Degrees(raw) : raw;
      if (a > kFaceAnglePrint)
        if (VyrTrace* print = TopologyPrint())
          print->TraPrint(
              " VyrQelTopAreaOperSimplifyPropagationLoop::GetWireRatio : Angle between faces at edge %u "
              "= %f\n",
              edge->GetTag(), a);
      if (a >= 0.0)
        angleSum += a * le;
    }
    // Starts negative so that an edge for which the call sets no ratio is left out of the length
    // and of both ratios.
    double b = -1.0;
    manager->GetEdgeBoundingRatio(edge, b);
    if (b >= 0.0)
    {
      length += le;
      boundedSum += b * le;
      // Example: of two edges of lengths 30 and 10, if only the shorter can't be inactivated,
      // notInactivableRatio is 10 / 40 = 0.25.
      if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
        notInactivable += le;
    }
  }
  // The mean angle is taken over the same length as the ratios, the edges with a bounding ratio.
  if (length > 0.0)
  {
    ratio.edgeRatio = boundedSum / length;
    ratio.notInactivableRatio = notInactivable / length;
    ratio.angle = angleSum / length;
  }
  ratio.length = length;
  return S_OK;
}

// Chooses the loop to take away by a series of tests, the first that applies deciding. S_OK with a
// null chosen is a valid answer: neither loop may go, and the analysis step then locks both. A
// failure means that the ring could not be judged.
HRESULT VyrQelTopAreaOperSimplifyPropagationLoop::GetWireToInactivate(Ring& ring, VyrQelTopWire*& chosen,
                                                                      VyrQelArrayOfPtr& areas)
{
  chosen = nullptr;
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopAreaPropagation* chain = ring.chain.get();
  VyrQelTopManagerAlgorithms* algorithms = manager ? manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!chain || !topology || !ring.wires[0] || !ring.wires[1])
    return VYR_FAIL("the choice of a loop needs the chain, the topology and both loops");
  const int dimension = topology->GetSupportDimension();
  // The greatest height at either end of any live area; it serves below as a measure of how thin
  // the ring is.
  double height = 0.0;
  for (int i = 0; i < chain->GetNumberOfAreas(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    chain->GetAreaAt(i, area, nullptr, nullptr);
    if (!area || area->IsDeleted())
      continue;
    for (int end = 1; end <= 2; ++end)
    {
      // GetHeight gets a copy, so nothing it may do to its argument reaches the loop counter.
      int e = end;
      height = std::max(height, area->GetHeight(e));
    }
  }

  WireRatio r[2];
  {
    // Scoped to this block, so the reservation holds for both measurements and ends before the
    // choice begins.
    const VyrQelTopKeyReservation faceKey(topology, VyrQelTopologicalDimension::Face);
    for (int k = 0; k < 2; ++k)
    {
      WireRatio measured;
      if (SUCCEEDED(GetWireRatio(k + 1, ring.wires[k].get(), measured)) && measured.activeEdges > 0)
      {
        // A loop that is partly inactive ends the choice with a failure. One that can't be
        // measured, or has no active edge, leaves r[k] at its defaults instead.
        if (measured.activeEdges < measured.edges)
        {
          chosen = ring.wires[k].get();
          return VYR_FAIL("a loop has inactive edges");
        }
        r[k] = measured;
      }
    }
  }
  const double sigma[2] = {r[0].useRatio + r[0].partnerRatio, r[1].useRatio + r[1].partnerRatio};
  VyrQelTopWire* wires[2] = {ring.wires[0].get(), ring.wires[1].get()};

  // A ring of several areas whose one loop may go entirely and the other not at all.
  if (r[0].useRatio > 0.0 && r[1].useRatio > 0.0 && areas.Size() > 1 &&
      chain->GetNumberOfAreas() < areas.Size())
  {
    // Open rings only: for a closed one the area list is exactly as long as the chain, so the
    // condition above is false. Example: shares of 0.0005 and 1.0 make loop 0 the candidate, taken
    // if its mean angle is below 88 degrees.
    int candidate = -1;
    if (r[0].notInactivableRatio < 0.001 && r[1].notInactivableRatio > 0.999)
      candidate = 0;
    else if (r[1].notInactivableRatio < 0.001 && r[0].notInactivableRatio > 0.999)
      candidate = 1;
    if (candidate >= 0 && r[candidate].angle < kSharpFaces)
    {
      chosen = wires[candidate];
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("VyrQelTopAreaOperSimplifyPropagationLoop::GetWireToInactivate inactivateWire=%u\n",
                        chosen->GetTag());
      return S_OK;
    }
  }
  if (r[0].useRatio < 0.8 || r[1].useRatio < 0.8)
    return VYR_FAIL("a loop is not covered by thin areas");
  if (!_ClosedRing && (StepBits() & kAnalysis))
    ++_Counters[SmallInnerRatio];
  // The limit grows with the scale factor, so that a model's size doesn't change the outcome.
  if (r[0].length < GetScaleFactor() * 1e-6 || r[1].length < GetScaleFactor() * 1e-6)
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint(">>>>> len of side too small\n");
    return VYR_FAIL("a loop has no length");
  }
  if (r[0].notInactivableRatio > 0.01 || r[1].notInactivableRatio > 0.01)
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint(">>>>> ratio inactivable too high: ratioSideNotInactivable[0]=%f, "
                      "ratioSideNotInactivable[1]=%f,ratioSideEdge[0]=%f, ratioSideEdge[1]=%f \n",
                      r[0].notInactivableRatio, r[1].notInactivableRatio, r[0].edgeRatio, r[1].edgeRatio);
    // The loop with the smaller blocked share is the one considered: 0.005 against 0.2 gives loop
    // 0, and a tie gives loop 1. It is taken on a two-dimensional support, with flat enough faces,
    // or when the ring is lower than 2.5% of the minimum size; otherwise chosen stays null.
    const int k = r[0].notInactivableRatio < r[1].notInactivableRatio ? 0 : 1;
    if (dimension == 2 || r[k].angle < kSharpFaces || height < 0.025 * GetMinSize())
      chosen = wires[k];
    return S_OK;
  }

  // The better covered loop is preferred if the sums differ by at least 10% of the larger.
  // Example: 1.8 and 1.4 differ by 0.4, above 0.18, so loop 0 is taken provided partnersCovered
  // holds; 1.5 and 1.45 differ by 0.05, below 0.15, so the shorter loop is.
  int side = 0;
  const bool partnersCovered = r[0].partnerRatio >= 0.3 || r[0].useRatio <= 2.0 * r[0].partnerRatio ||
                               r[1].partnerRatio >= 0.3 || r[1].useRatio <= 2.0 * r[1].partnerRatio;
  if (std::fabs(sigma[0] - sigma[1]) >= 0.1 * std::max(sigma[0], sigma[1]) && partnersCovered)
    side = sigma[1] > sigma[0] ? 1 : 0;
  else
    side = r[0].length > r[1].length ? 1 : 0;
  VyrQelTopWire* shorter = r[1].length < r[0].length ? wires[1] : wires[0];

  const double a1 = r[0].angle, a2 = r[1].angle;
  if (a1 <= kSharpFaces && a2 <= kSharpFaces)
    chosen = wires[side];
  else if (a1 > kSharpFaces && a2 > kSharpFaces)
  {
    // With sharp faces on both loops the normals beyond them decide. A mean of 0.1 or more, such
    // as 0.6, lets the shorter loop go; 0.05 or -0.7 leaves chosen null. Without a sample the
    // choice made by coverage or length stands.
    const double m = GetMeanNormalProduct(ring);
    if (std::fabs(m) < 2.0)
    {
      if (r[0].length == r[1].length)
        ++_Counters[EqualSideLengths];
      if (a1 > kVerySharpFaces && a2 > kVerySharpFaces)
        ++_Counters[SharpAngles];
      if (std::fabs(m) < 0.1)
        ++_Counters[NullNormalProduct];
      else if (m <= -0.1)
        ++_Counters[NegativeNormalProduct];
      else
      {
        ++_Counters[PositiveNormalProduct];
        chosen = shorter;
      }
    }
    else
      chosen = wires[side];
  }
  else
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint(" ratio angle faible : ratioSideAngle[0]=%f, ratioSideAngle[1]=%f\n", a1, a2);
    // One loop is sharp and the other is not. Angles of 88.4 and 87.8 differ by less than 1%, so
    // length decides; 120 and 40 are clearly apart, and the loop with the smaller angle goes.
    if (std::fabs(a1 - a2) < 0.01 * std::max(a1, a2))
      chosen = shorter;
    else
      chosen = a2 < a1 ? wires[1] : wires[0];
  }
  if (VyrTrace* print = TopologyPrint())
  {
    print->TraPrint(" ratioEdgeUse1=%f, ratioEdgeUse2=%f\n", sigma[0], sigma[1]);
    print->TraPrint(" ratioEdges1=%f, ratioEdges2=%f\n", r[0].edgeRatio, r[1].edgeRatio);
    print->TraPrint(" ratioSideAngle=%f, ratioSideAngle=%f\n", a1, a2);
    print->TraPrint(" SideToInactivate=%d\n", !chosen ? 0 : chosen == wires[0] ? 1 : 2);
  }
  return S_OK;
}

// Compares the faces beyond the two loops: at points along the shorter loop it multiplies the
// normal on the far side of that loop by the normal on the far side of the other loop at the
// facing point, and returns the mean. kNoMeasure is returned when no point gives both normals.
double VyrQelTopAreaOperSimplifyPropagationLoop::GetMeanNormalProduct(Ring& ring)
{
  VyrQelTopAreaPropagation* chain = ring.chain.get();
  if (!GetManager() || !chain || !ring.wires[0] || !ring.wires[1])
    return kNoMeasure;
  const int sampled = ring.wires[1]->GetLength() < ring.wires[0]->GetLength() ? 1 : 0;
  const int other = 1 - sampled;
  VyrQelTopWire* wire = ring.wires[sampled].get();
  const double length = wire->GetLength();
  double sum = 0.0;
  int samples = 0;
  for (int j = 0; j < kNormalSamples; ++j)
  {
    // Samples start at 0 and stop short of the full length, where a closed loop would meet its
    // start again: a length of 12 gives 0, 2, 4, 6, 8 and 10.
    const double s = std::clamp(j * length / kNormalSamples, 0.0, length);
    VyrQelTopEdge* edge = nullptr;
    double t = 0.0;
    if (FAILED(wire->GetAbscissa(s, edge, t)) || !edge)
      continue;
    // A use is sampled if it lies on the edge found, so an edge listed twice on this side adds two
    // samples.
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(_SideUses[sampled]))
    {
      if (!use || use->GetEdge() != edge || !edge->GetCurveOnSupport())
        continue;
      int segment = 0;
      double q[3] = {0.0, 0.0, 0.0};
      edge->GetCurveOnSupport()->GetCoorOnTess(t, segment, q);
      VyrQelTopEdgeUse* partner = PartnerUse(use);
      VyrQelTopEdgeUse* facing = nullptr;
      double parameter = 0.0;
      if (!_ClosedRing)
      {
        VyrQelTopEdge* near = nullptr;
        double distance = 0.0;
        double closest[3] = {0.0, 0.0, 0.0};
        if (FAILED(ring.wires[other]->ComputeDistance(q, near, parameter, distance, closest, nullptr)) ||
            !near || !near->GetCurveOnSupport())
          continue;
        // A use that isn't among the other side's own uses looks away from the ring, and that is
        // the face whose normal is wanted.
        VyrQelTopEdgeUseIterator uses(near, 0, nullptr);
        while (VyrQelTopEdgeUse* candidate = uses.Next())
          if (!_SideUses[other].Contains(candidate))
          {
            facing = candidate;
            break;
          }
      }
      else
      {
        // The uses facing u across the areas of the chain, the closest of them.
        VyrQelArrayOfPtr opposite;
        for (int i = 0; i < chain->GetNumberOfAreas(); ++i)
        {
          VyrQelTopArea* area = nullptr;
          int areaSide = 0;
          chain->GetAreaAt(i, area, &areaSide, nullptr);
          if (!area)
            continue;
          // The two edge uses of an area are numbered 1 and 2, so 3 - k is the one across: 2 for k
          // = 1 and 1 for k = 2.
          for (int k = 1; k <= 2; ++k)
            if (area->GetEdgeUse(k) == use)
              if (VyrQelTopEdgeUse* across = area->GetEdgeUse(3 - k); across && !opposite.Contains(across))
                opposite.Append(across);
        }
        // Negative means that no candidate has been measured yet; on equal distances the first one
        // stays.
        double best = -1.0;
        for (VyrQelTopEdgeUse* across : VyrTyped<VyrQelTopEdgeUse>(opposite))
        {
          VyrQelTessCurve* curve = across->GetEdge() ? across->GetEdge()->GetCurveOnSupport() : nullptr;
          if (!curve)
            continue;
          double closest[3] = {0.0, 0.0, 0.0};
          double c = 0.0, d = 0.0;
          curve->ClosestPoint(q, closest, c, d);
          if (best < 0.0 || d < best)
          {
            best = d;
            // The partner shares its edge with across, so the parameter found on that edge's curve
            // serves for it too. If the closest use has no partner, facing becomes null and the
            // sample is dropped, even when a farther use has one.
            facing = PartnerUse(across);
            parameter = c;
          }
        }
      }
      if (!partner || !facing)
        continue;
      double z1[3] = {0.0, 0.0, 0.0}, z2[3] = {0.0, 0.0, 0.0};
      if (FAILED(partner->GetNormalOnTess(t, z1, nullptr)) ||
          FAILED(facing->GetNormalOnTess(parameter, z2, nullptr)))
        continue;
      // Clamped so that rounding, or normals that aren't quite of unit length, can't carry one
      // sample beyond [-1, 1].
      sum += std::clamp(VyrMathVector(z1) * VyrMathVector(z2), -1.0, 1.0);
      ++samples;
    }
  }
  if (samples == 0)
    return kNoMeasure;
  return std::clamp(sum / samples, -1.0, 1.0);
}

// Writes the counters as one row of sums, in the simplification step alone, so counts made during
// the analysis step appear there as well as long as the operator object is the same.
void VyrQelTopAreaOperSimplifyPropagationLoop::WriteStats()
{
  if (!(StepBits() & kSimplification))
    return;
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  for (int i = 0; i < kNumberOfCounters; ++i)
    if (stats && stats->IsActive())
    {
      // The column of rings on the same sides has never been counted.
      const int count = i == SameSides ? 0 : _Counters[i];
      // Columns are numbered from 1 and counters from 0, hence i + 1.
      stats->AddColumnAttrValue(kStatsTable, i + 1, kColumns[i], count, "SUM", "", 1, true);
    }
}

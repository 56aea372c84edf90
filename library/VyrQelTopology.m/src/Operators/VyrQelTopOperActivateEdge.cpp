/*
 * Brings an inactive edge back into the topology and adapts the contours and domains on both of
 * its sides. InternalCheck decides whether the edge may return; Run calls Activate, then notes the
 * domains in which the edge's first two uses end up. Activate marks the edge active and either
 * hands the work to the activation algorithms or joins the contours met at the two ends itself,
 * calling Cut where the edge divides a domain. Cut moves a run of uses into a new contour and can
 * replace the domain by two. SetEdge or UnStream must supply the edge before any of this.
 */
#include "VyrQelTopOperActivateEdge.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperActivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperActivateEdge, VyrQelTopOperator, "VyrQelTopOperator032");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperActivateEdge);

namespace
{
// InternalCheck passes the range 10 to 100 to CheckStep. The three other values steer
// IsTopologicallyActivable, which tests for 10 and 30 exactly but treats 20 as a threshold.
constexpr int kStepMinimum = 10;
constexpr int kStepMaximum = 100;
constexpr int kStepTopologyDefinition = 10;
constexpr int kStepClustered = 20;
constexpr int kStepSimplification = 30;

int StepOf(const VyrQelTopManager* manager) { return static_cast<int>(manager->GetStep()); }

bool Printing() { return VyrQelTopPrint::Get() != nullptr; }

VyrQelTopDomain* DomainOf(const VyrQelTopDomainContour* contour) { return contour ? contour->GetDomain() : nullptr; }

// The first and second uses of the edge in its radial chain.
void FirstTwoUses(const VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second)
{
  // second stays null for an edge with a single use, which Activate takes as nothing to do.
  first = edge->GetFirstUse();
  second = first ? first->GetNextRadial() : nullptr;
}

// Called for both ends as soon as the edge is active, since its return changes what meets at them.
// On a closed edge the same vertex simply goes through twice.
void InvalidateAndMark(VyrQelTopManager* manager, VyrQelTopVertex* vertex)
{
  vertex->SetTopologicalState();
  manager->InvalidatePartitionManager();
  vertex->SetFlag(VyrQelTopStatus::Modified);
}
}  // namespace

VyrQelTopOperActivateEdge::VyrQelTopOperActivateEdge() : VyrQelTopOperator(32)
{
  // Activate reads the record version: below 1 it skips the activation algorithms and works
  // contour by contour.
  SetRecordVersions(1, 0);
  Reset();
}

// The two domains are results of an earlier Run, so a new edge clears them. Only an undoFlag of
// exactly 1 makes Activate copy and register the edge's children.
void VyrQelTopOperActivateEdge::SetEdge(VyrQelTopEdge* edge, int undoFlag)
{
  _Edge = edge;
  _UndoFlag = undoFlag;
  _FirstDomain = nullptr;
  _SecondDomain = nullptr;
  Reset();
}

// Version, edge and undo flag are written in the order in which UnStream reads them; change both
// together. The domains only appear in the trace and are not part of the record.
void VyrQelTopOperActivateEdge::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Edge);
  StreamInt(&_UndoFlag);
  const unsigned edge = _Edge ? _Edge->GetTag() : 0u;
  if (_FirstDomain && _SecondDomain)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u Do1%9u Do2%9u MaxOp%9u\n", IsA(), edge,
                                           _FirstDomain->GetTag(), _SecondDomain->GetTag(), GetMaxStreamNumber());
  else if (_FirstDomain)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u Do1%9u MaxOp%9u\n", IsA(), edge,
                                           _FirstDomain->GetTag(), GetMaxStreamNumber());
  else if (_SecondDomain)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u Do2%9u MaxOp%9u\n", IsA(), edge,
                                           _SecondDomain->GetTag(), GetMaxStreamNumber());
  else
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u MaxOp%9u\n", IsA(), edge, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperActivateEdge::UnStream()
{
  UnStreamOperatorVersion(4);
  // Both values are read before either is judged, so the whole record is consumed even when the
  // edge is refused.
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  // The object must belong to this operator's manager and be an edge before the cast below is
  // valid. On refusal the members keep their earlier values.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_FAIL;
  _Edge = static_cast<VyrQelTopEdge*>(object);
  _UndoFlag = undoFlag;
  _FirstDomain = nullptr;
  _SecondDomain = nullptr;
  Reset();
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Ed%9u MaxOp%9u\n", IsA(), _Edge->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}

// Gives S_FALSE for an edge that is already active, S_OK for one that may be activated and a
// failure otherwise.
HRESULT VyrQelTopOperActivateEdge::InternalCheck()
{
  if (FAILED(CheckStep(kStepMinimum, kStepMaximum)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Edge || _Edge->GetTag() == 0)
    return VYR_FAIL("the operator has no edge, or it has been deleted");
  if (_Edge->IsActive())
    return S_FALSE;
  if (IsTopologicallyActivable(_Edge))
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("edge %u IsTopologicallyActivable renvoie %i\n", _Edge->GetTag(), 0);
  CreateError("TopologyERR_0051", 2, nullptr);
  return VYR_FAIL("the edge cannot be activated topologically");
}

HRESULT VyrQelTopOperActivateEdge::Run()
{
  if (!_Edge)
    return E_UNEXPECTED;
  const HRESULT activated = Activate();
  // S_FALSE means that a use lies in no contour and nothing was changed, so there are no domains
  // to note. Any other code, a failure included, goes on to the lookup below and is returned at
  // the end.
  if (activated == S_FALSE)
    return activated;
  VyrQelTopEdgeUseIterator uses(_Edge, 0, nullptr);
  VyrQelTopEdgeUse* first = uses.Next();
  if (!first)
    return VYR_FAIL("the activated edge has no use");
  _FirstDomain = DomainOf(first->GetContour());
  VyrQelTopEdgeUse* second = uses.Next();
  _SecondDomain = second ? DomainOf(second->GetContour()) : nullptr;
  return activated;
}

bool VyrQelTopOperActivateEdge::IsTopologicallyActivable(VyrQelTopEdge* edge)
{
  if (!edge)
    return false;
  VyrQelTopManager* manager = edge->GetTopManager();
  if (!manager || !edge->HasStatus(VyrQelTopStatus::External))
    return false;
  const int step = StepOf(manager);
  // An Unconstraint edge passes this block at step 10, is refused at 15, and skips the block from
  // 20 on; at step 30 it is refused further down. The cleaned hole rule holds for steps below 20
  // only.
  if (step < kStepClustered)
  {
    if (step != kStepTopologyDefinition && edge->HasStatus(VyrQelTopStatus::Unconstraint))
      return false;
    if (edge->IsInCleanedHole())
      return false;
  }
  if (edge->IsFrozen())
  {
    VyrQelTraceServices::_Print->TraPrint("Cant activate frozen edge : %u\n", edge->GetTag());
    return false;
  }
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  if (!first || !second)
    return false;
  // An end that is already active needs no test; an inactive one must itself be allowed to return,
  // or the edge would come back without its vertex.
  if (!first->IsActive() && !VyrQelTopOperActivateVertex::IsTopologicallyActivable(first, 0, 1))
  {
    VyrQelTraceServices::_Print->TraPrint("Cant activate extremite1 %u : renvoie %i\n", first->GetTag(), 0);
    return false;
  }
  if (!second->IsActive() && !VyrQelTopOperActivateVertex::IsTopologicallyActivable(second, 0, 1))
  {
    VyrQelTraceServices::_Print->TraPrint("Cant activate extremite2 %u : renvoie %i\n", second->GetTag(), 0);
    return false;
  }
  // The rules that follow apply at step 30 alone: no Unconstraint status, no specification other
  // than CaptureObject, and neither kind of lock.
  if (step != kStepSimplification)
    return true;
  if (edge->HasStatus(VyrQelTopStatus::Unconstraint))
    return false;
  VyrIQelStSpec* spec = nullptr;
  const VyrQelSpecOfType kind = edge->HasASpec(spec, 1);
  if (kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::CaptureObject)
    return false;
  return !edge->HasStatus(VyrQelTopStatus::PermanentlyLocked) && !edge->HasStatus(VyrQelTopStatus::TemporarilyLocked);
}

namespace
{
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// A contour check that a cut accepts.
bool AcceptedCutCheck(short code) { return code == 0 || code == 12 || code == 13; }

// The other use of the edge of use.
VyrQelTopEdgeUse* OtherUse(const VyrQelTopEdgeUse* use)
{
  // Takes the first use in the radial chain that is not the given one, which is the opposite side
  // on an edge with two uses. Null when there is no other.
  const VyrQelTopEdge* edge = use->GetEdge();
  for (VyrQelTopEdgeUse* other = edge ? edge->GetFirstUse() : nullptr; other; other = other->GetNextRadial())
    if (other != use)
      return other;
  return nullptr;
}

VyrQelTopVertex* CurrentEnd(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end;
}
}  // namespace

// Splits contour at vertex, where use must start. The run from use to previous stays in contour
// and the rest moves to newContour. With uses 0 to 5, use at 0 and previous at 3, the uses 4 and 5
// move. Returns 0 on success, a negative code for a failed precondition or creation, 29 when no
// previous use is found, and otherwise the code of CutUpdate or of the new contour's check.
short VyrQelTopOperActivateEdge::Cut(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomainContour* contour,
                                     VyrQelTopVertex* vertex, short withDomains, VyrQelTopEdgeUse* use,
                                     VyrQelTopDomainContour*& newContour, short mode)
{
  newContour = nullptr;
  if (!algorithms || !contour || !vertex)
    return -1;
  if (!use)
    return -4;
  VyrQelTopManager* manager = contour->GetTopManager();
  if (!manager)
    return -1;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  use->GetVertices(first, last);
  // A start vertex that has since been replaced is accepted when its current vertex is the one to
  // cut at.
  if (first && first != vertex && first->GetCurrentVertex() != vertex)
    return -5;
  const int position = contour->IsComponentIn(use);
  if (position < 0)
    return -6;

  // The use that comes back to the vertex before use.
  VyrQelTopEdgeUse* previous = nullptr;
  // With a nonzero mode, previous is the other use of the same edge, and the walk from use only
  // confirms that it is the first to come back to vertex. Mode 0, which the calls in Activate
  // pass, leaves the choice to ChoosePrev.
  if (mode != 0)
  {
    previous = OtherUse(use);
    for (int i = contour->GetNextAt(position);; i = contour->GetNextAt(i))
    {
      VyrQelTopEdgeUse* walked = i >= 0 ? contour->GetComponentAt(i) : nullptr;
      if (!walked)
        return -7;
      // Back at use without meeting the vertex again: the contour passes it only once and cannot
      // be split there.
      if (walked == use)
        return -8;
      if (CurrentEnd(walked) == vertex)
      {
        if (walked != previous)
          Print()->TraPrint("Probleme de Coherence avNewCont dans le Cut %x\n",
                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(walked)));
        break;
      }
    }
  }
  else
  {
    const short chosen = contour->ChoosePrev(vertex, use, previous);
    if (chosen != 0)
      Print()->TraPrint("ChoosePrev choisit EU %x renvoie %i \n",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(previous)), chosen);
  }
  // Without a previous use one case can still be cut: a closed edge whose two uses follow each
  // other in the contour. Then use serves as its own previous and stays alone, while the remaining
  // uses move.
  if (!previous)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetEdge()->GetCurrentVertices(start, end);
    const VyrQelTopEdgeUse* before = contour->GetPrevComponent(use);
    if (start != end || !before || before->GetEdge() != use->GetEdge())
    {
      Print()->TraPrint("perdu ds les EdgeUses....NextForCut %x\n",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(use)));
      contour->Dump();
      return 29;
    }
    Print()->TraPrint("Le contour est un aller retour sur une edge en boucle\n");
    previous = use;
  }

  VyrQelTopDomain* domain = nullptr;
  VyrQelTopDomain* halves[2] = {nullptr, nullptr};
  // With domains, the old domain gives up its contour to the first half and the new contour goes
  // into the second. Without them, both contours stay in the same domain.
  if (withDomains)
  {
    domain = contour->GetDomain();
    if (!domain)
      return -9;
    halves[0] = manager->CreateDomain(nullptr, domain->GetStatus());
    domain->RemoveContour(contour, 0, 0);
    if (!halves[0])
      return -10;
    halves[0]->AddContour(contour);
    halves[1] = manager->CreateDomain(nullptr, domain->GetStatus());
  }
  else
    halves[1] = contour->GetDomain();
  if (!halves[1])
    return -11;

  newContour = halves[1]->CreateContour(contour->GetStatus());
  if (!newContour)
    return -12;
  // The new contour takes over the active state of the one it is cut from.
  if (contour->IsActive())
    newContour->SetActive();
  else
    newContour->SetNotActive();
  if (contour->IsComponentIn(previous) < 0)
    return -13;
  VyrQelTopEdgeUse* next = contour->GetNextComponent(previous);
  const int startAt = next ? contour->IsComponentIn(next) : -1;
  const int endAt = contour->IsComponentIn(use);
  if (startAt < 0)
    return -14;
  std::vector<int> moved;
  // The positions are collected first and moved in one call, so the walk does not follow links
  // that the move is changing. The size limit ends the walk if the chain never returns to use.
  // When previous stands directly before use, nothing is collected.
  for (int i = startAt; i != endAt && i >= 0 && static_cast<int>(moved.size()) < contour->GetNumberOfComponents();
       i = contour->GetNextAt(i))
    moved.push_back(i);
  contour->TransfertComponents(newContour, moved.data(), static_cast<int>(moved.size()));

  if (withDomains)
  {
    const short update = CutUpdate(algorithms, domain, halves[0], halves[1]);
    // The split is taken back here: the old domain becomes active and absorbs both halves, then
    // the moved uses return to their place between previous and next. The code of CutUpdate is
    // passed on because Activate looks for one particular value.
    if (update != 0)
    {
      Print()->TraPrint("oldDomain %u->CutUpdate ier = %i \n", domain->GetTag(), update);
      domain->SetActive();
      domain->Include(halves[0], 1);
      domain->Include(halves[1], 0);
      const short included = contour->Include(newContour, previous, next);
      domain->Dump();
      contour->Dump();
      if (included != 0)
        VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"VyrQelTopOperActivateEdge::Cut ( iertmp = 0 ) \"",
                                         E_FAIL);
      return update;
    }
    // The regions are given the two halves before the old domain is set inactive.
    manager->UpdateRegions(domain, halves);
    domain->SetNotActive();
  }

  // A bad check of the old contour is only traced; the check of the new contour decides the
  // result.
  const short kept = contour->Check();
  if (!AcceptedCutCheck(kept))
  {
    Print()->TraPrint("Cut : Check Contour this failed with return code %i \n", kept);
    contour->Dump();
  }
  const short made = newContour->Check();
  if (AcceptedCutCheck(made))
    return 0;
  Print()->TraPrint("Cut : Check NewContour failed  with return code %i \n", made);
  newContour->Dump();
  return made;
}

// Builds two new domains, each with one contour, from the runs between two uses. With uses 0 to 5,
// firstUse at 0 and secondUse at 3, the first domain gets 0, 1, 2 and the second 3, 4, 5. Both
// results stay null unless the split succeeds.
HRESULT VyrQelTopOperActivateEdge::SplitContourInDomains(VyrQelTopDomainContour* contour, VyrQelTopEdgeUse* firstUse,
                                                         VyrQelTopEdgeUse* secondUse, VyrQelTopDomain*& firstDomain,
                                                         VyrQelTopDomain*& secondDomain)
{
  firstDomain = nullptr;
  secondDomain = nullptr;
  if (!contour)
    return VYR_FAIL("no contour is given to cut");
  if (!firstUse || !secondUse)
    return E_INVALIDARG;
  if (contour->IsComponentIn(firstUse) < 0 || contour->IsComponentIn(secondUse) < 0)
    return VYR_FAIL("one of the two uses is not in the contour");
  VyrQelTopManager* manager = contour->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrQelTopDomain* halves[2] = {manager->CreateDomain(nullptr, 0), manager->CreateDomain(nullptr, 0)};
  if (!halves[0] || !halves[1])
    return E_OUTOFMEMORY;
  VyrQelTopDomain* domain = contour->GetDomain();
  // The halves follow the active state of the domain they divide; a contour without a domain
  // leaves them as created.
  if (domain)
    for (VyrQelTopDomain* half : halves)
      domain->IsActive() ? half->SetActive() : half->SetNotActive();

  const int count = contour->GetNumberOfComponents();
  VyrQelTopEdgeUse* const bounds[2][2] = {{firstUse, secondUse}, {secondUse, firstUse}};
  for (int side = 0; side < 2; ++side)
  {
    VyrQelTopDomainContour* half = halves[side]->CreateContour(0);
    if (!half)
      return VYR_FAIL("a half contour could not be created");
    bool allCollapsed = true;
    VyrQelTopEdgeUse* use = bounds[side][0];
    // The count limits the walk in case the chain never reaches the other bound.
    for (int step = 0; use && step < count; ++step)
    {
      half->AddComponents(&use, 1);
      const VyrQelTopEdge* edge = use->GetEdge();
      if (!edge || !edge->HasStatus(VyrQelTopEdgeStatus::Collapsed))
        allCollapsed = false;
      VyrQelTopEdgeUse* next = contour->GetNextComponent(use);
      if (next == bounds[side][1])
        break;
      use = next;
    }
    // A half made up of collapsed edges alone is set inactive, whatever state it took from the old
    // domain.
    if (allCollapsed || count == 0)
      halves[side]->SetNotActive();
  }
  if (domain)
    manager->UpdateRegions(domain, halves);
  firstDomain = halves[0];
  secondDomain = halves[1];
  return S_OK;
}

namespace
{
// The active contours of the domain, other than the edge's own, that pass through vertex.
void ContoursThrough(const VyrQelTopDomain* domain, const VyrQelTopVertex* vertex, const VyrQelTopDomainContour* c1,
                     const VyrQelTopDomainContour* c2, std::vector<VyrQelTopDomainContour*>& found)
{
  // Emptied first, because Activate reuses the same vector on its second pass.
  found.clear();
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
    if (!contour || contour == c1 || contour == c2 || !contour->IsActive() || contour->IsVertexIn(vertex) == -1)
      continue;
    // A contour listed twice by the domain is kept once. The size matters: Activate treats exactly
    // one contour at a vertex differently from several.
    if (std::find(found.begin(), found.end(), contour) == found.end())
      found.push_back(contour);
  }
}

// Among several contours at vertex, the one whose previous use makes the smallest angle with
// follower; null when none finds a previous use.
VyrQelTopDomainContour* ClosestByAngle(const std::vector<VyrQelTopDomainContour*>& contours,
                                       const VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* follower)
{
  VyrQelTopDomainContour* best = nullptr;
  // Starts at twice a full turn, so a first angle of up to 2 pi replaces it. On equal angles the
  // earlier contour stays.
  double bestAngle = 4.0 * M_PI;
  for (VyrQelTopDomainContour* contour : contours)
  {
    VyrQelTopEdgeUse* previous = nullptr;
    double angle = 0.0;
    if (FAILED(contour->FindPrev(vertex, follower, previous, angle)) || !previous)
      continue;
    if (angle < bestAngle)
    {
      bestAngle = angle;
      best = contour;
    }
  }
  return best;
}
}  // namespace

HRESULT VyrQelTopOperActivateEdge::Activate()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopActivateEdgeAlgorithms* activation = algorithms ? algorithms->GetActivateEdgeAlgorithms() : nullptr;
  if (!_Edge || !algorithms || !manager || !activation)
    return VYR_FAIL("there is no edge to activate, or no manager or activation algorithms");

  VyrQelTopEdgeUse* u1 = nullptr;
  VyrQelTopEdgeUse* u2 = nullptr;
  FirstTwoUses(_Edge, u1, u2);
  if (!u1)
    return VYR_FAIL("the edge to activate has no use");
  VyrQelTopDomainContour* c1 = u1->GetContour();
  VyrQelTopDomainContour* c2 = u2 ? u2->GetContour() : nullptr;
  // An edge without a contour on both sides cannot be activated here; S_FALSE is returned before
  // anything has been changed.
  if (!c1 || !c2)
    return S_FALSE;
  VyrQelTopDomain* domain = c1->GetDomain();
  // Both sides must lie in one domain, since the work below either divides that domain or changes
  // contours within it.
  if (!domain || domain != c2->GetDomain())
    return VYR_FAIL("the edge's uses lie in different domains");
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  _Edge->GetCurrentVertices(a, b);
  if (!a || !b)
    return VYR_FAIL("the edge to activate has lost a current vertex");

  HRESULT result = S_OK;
  // The edge and its ends are registered before they change, and the children are copied so that
  // the old state can be brought back.
  if (_UndoFlag == 1)
  {
    manager->RegisterObjectModification(_Edge, -1);
    manager->RegisterObjectModification(a, -1);
    manager->RegisterObjectModification(b, -1);
    VyrQelListOfTopologicalObject domains;
    VyrQelListOfTopologicalObject copies;
    result = _Edge->CopyChildren(domains, copies);
    if (result < 0)
      return result;
    // After the copy the uses may lie on other contours, so uses, contours and domain are all read
    // again; the earlier pointers must not be used beyond this point.
    FirstTwoUses(_Edge, u1, u2);
    c1 = u1 ? u1->GetContour() : nullptr;
    c2 = u2 ? u2->GetContour() : nullptr;
    domain = DomainOf(c1);
    if (!c1 || !c2 || !domain)
      return VYR_FAIL("after the copy the edge's uses lie on no contour or domain");
  }

  _Edge->SetActive();
  InvalidateAndMark(manager, a);
  InvalidateAndMark(manager, b);

  // A closed edge with both uses in one contour is first separated into two contours within the
  // same domain. That turns it into the loop between contours handled further down.
  if (a == b && c1 == c2)
  {
    VyrQelTopDomainContour* created = nullptr;
    const short cut = Cut(algorithms, c1, a, 0, u1, created, 0);
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperActivateEdge::Activate : eContour1 = eContour2, ier = %i \n",
                                          cut);
    VyrQelTopEdgeUse* next = u1->GetNextRadial();
    // The cut may have moved one of the uses into the new contour, so both contours are read
    // again.
    c1 = u1->GetContour();
    c2 = next ? next->GetContour() : nullptr;
    if (!c1 || !c2)
      return VYR_FAIL("after the cut at the loop vertex a use lies on no contour");
  }
  c1->SetActive();
  c2->SetActive();

  bool done = false;
  // If the algorithms fail they are switched off, and the code below does the work for this edge
  // instead.
  if (GetRecordVersion() >= 1 && activation->IsEnabled())
  {
    if (activation->InitEdgeToActivate(_Edge) >= 0 && activation->Execute() >= 0)
      done = true;
    else
      activation->SetEnabled(0);
  }

  const bool loopBetweenContours = a == b && c1 != c2;
  // A closed edge between two contours always divides the domain, so each contour goes into a half
  // of its own and CutUpdate shares out the rest. A circle in a face, for instance, gives a disc
  // and the face around it.
  if (!done && loopBetweenContours)
  {
    VyrQelTopDomain* halves[2] = {manager->CreateDomain(nullptr, domain->GetStatus()),
                                  manager->CreateDomain(nullptr, domain->GetStatus())};
    if (!halves[0] || !halves[1])
      return VYR_FAIL("no domain could be made for a half of the cut domain");
    domain->RemoveContour(c1, 0, 0);
    halves[0]->AddContour(c1);
    domain->RemoveContour(c2, 0, 0);
    halves[1]->AddContour(c2);
    const short update = CutUpdate(algorithms, domain, halves[0], halves[1]);
    if (update != 0)
    {
      domain->Dump();
      halves[0]->Dump();
      halves[1]->Dump();
      VyrQelTraceServices::_Print->TraPrint("domainEdge %u ->CutUpdate ier = %i \n", domain->GetTag(), update);
      // The children go back into the domain, which stays in the topology as the cut found it.
      domain->SetActive();
      domain->Include(halves[0], 1);
      domain->Include(halves[1], 0);
      c1->SetNotActive();
      c2->SetNotActive();
      return VYR_FAIL("the domain cannot be cut along the loop");
    }
    manager->UpdateRegions(domain, halves);
    domain->SetNotActive();
  }

  if (!done)
  {
    VyrQelTopEdgeUse* first = _Edge->GetFirstUse();
    VyrQelTopEdgeUse* next = first ? first->GetNextRadial() : nullptr;
    if (!first || !next)
      return VYR_FAIL("the activated edge has fewer than two uses");
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    first->GetCurrentVertices(start, end);
    if (!start)
      return VYR_FAIL("the edge's first use has lost its start vertex");
    // The uses run in opposite directions, so the first use's start tells which one leaves b.
    // Include and Cut need the use that leaves the vertex they work at.
    VyrQelTopEdgeUse* uB = start == b ? first : next;  // the use leaving b
    VyrQelTopEdgeUse* uA = start == b ? next : first;

    bool leftOver = false;
    VyrQelTopDomainContour* contour = c1;
    std::vector<VyrQelTopDomainContour*> atA;
    std::vector<VyrQelTopDomainContour*> atB;
    // One pass for each distinct contour of the edge: c1, then c2 if it differs. The domain is
    // read on each pass because a loop has put the two contours into different halves.
    for (;;)
    {
      VyrQelTopDomain* local = contour->GetDomain();
      if (!local)
        return VYR_FAIL("a contour along the edge lies in no domain");
      ContoursThrough(local, a, c1, c2, atA);
      ContoursThrough(local, b, c1, c2, atB);
      int count1 = static_cast<int>(atA.size());
      int count2 = static_cast<int>(atB.size());
      VyrQelTopDomainContour* k1 = count1 ? atA.back() : nullptr;
      VyrQelTopDomainContour* k2 = count2 ? atB.back() : nullptr;
      // Both ends of a loop are the same vertex and both lists are alike, so only the first
      // counts. uB is also switched to the use that lies in the contour of this pass.
      if (loopBetweenContours)
      {
        count2 = 0;
        if (contour->IsComponentIn(uB) < 0)
          uB = uA;
      }
      if (count1 > 1 || count2 > 1)
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopOperActivateEdge::Activate: nCont1 > 1 ou nCont2 > 1, pour l'edge %u dans le domaine %u\n",
            _Edge->GetTag(), local->GetTag());
      // Once an angle has picked one of several contours, the end counts as having just that one.
      // If none can be picked the count stays above 1 and nothing is joined at this end.
      if (count1 > 1)
        if (VyrQelTopDomainContour* best = ClosestByAngle(atA, a, contour->GetNextComponent(uB)))
        {
          k1 = best;
          count1 = 1;
        }
      if (count2 > 1)
        if (VyrQelTopDomainContour* best = ClosestByAngle(atB, b, contour->GetNextComponent(uA)))
        {
          k2 = best;
          count2 = 1;
        }

      // The counts choose the case. With 0 and 1 the contour at b is joined, with 1 and 0 the one
      // at a; with 0 and 0 the edge stands free in the domain; with 1 and 1 both ends are tied to
      // existing contours.
      if (count1 != 1 && count2 == 1)
      {
        if (Printing())
          VyrQelTraceServices::_Print->TraPrint("(%i)Activate edge %u : Pointe ou fente au vtf tag %u \n", count1,
                                                _Edge->GetTag(), b->GetTag());
        contour->Include(k2, b, uA);
      }
      else if (count1 == 0 && count2 == 0)
      {
        if (Printing())
          VyrQelTraceServices::_Print->TraPrint("Activate edge : reactive trou ou boutonniere ds domain %u\n",
                                                local->GetTag());
      }
      else if (count1 != 1)
      {
        if (Printing())
          VyrQelTraceServices::_Print->TraPrint("Activate edge : extremites a contours multiples : Ne fait rien! \n");
      }
      else if (count2 != 1)
      {
        if (Printing())
          VyrQelTraceServices::_Print->TraPrint("(%i) Activate edge %u : Pointe ou fente au vtd tag %u \n", count2,
                                                _Edge->GetTag(), a->GetTag());
        contour->Include(k1, a, uB);
      }
      else
      {
        // After the join at a, a different contour at b is joined too, and the edge is a bridge
        // that leaves the domain whole. If it is the same contour, it now passes b a second time,
        // so the edge divides the domain and Cut is called with domains.
        contour->Include(k1, a, uB);
        if (k1 != k2)
        {
          if (Printing())
            VyrQelTraceServices::_Print->TraPrint("Activate edge %u : Pont ds dom %u\n", _Edge->GetTag(),
                                                  local->GetTag());
          contour->Include(k2, b, uA);
        }
        else
        {
          VyrQelTopDomainContour* created = nullptr;
          if (Cut(algorithms, contour, b, 1, uB, created, 0) == kUndistributedContours)
          {
            leftOver = true;
            break;
          }
        }
      }
      if (c1 == c2 || contour == c2)
        break;
      contour = c2;
    }

    // When CutUpdate gave this code, Cut has already put the domain back together. What remains is
    // to make the edge inactive and undo the join at a. That cut leaves uA in the contour it works
    // on, which is then set inactive with the edge.
    if (leftOver)
    {
      _Edge->SetNotActive();
      VyrQelTopEdgeUse* use = _Edge->GetFirstUse();
      VyrQelTopDomainContour* own = use ? use->GetContour() : nullptr;
      VyrQelTopDomainContour* created = nullptr;
      const short cut = Cut(algorithms, own, a, 0, uA, created, 0);
      VyrQelTraceServices::_Print->TraPrint("  contour %u->Cut en vt %u iertmp = %i \n", contour->GetTag(),
                                            b->GetTag(), cut);
      if (own)
        own->SetNotActive();
      return VYR_FAIL("the contours left by the edge cannot be shared out");
    }
  }

  // An active contour must not lie in an inactive domain, so the domains on both sides of an
  // External edge are made active where needed.
  if (_Edge->IsActive() && _Edge->HasStatus(VyrQelTopStatus::External))
    for (VyrQelTopEdgeUse* use = _Edge->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelTopDomainContour* contour = use->GetContour();
      VyrQelTopDomain* owner = DomainOf(contour);
      if (contour && contour->IsActive() && owner && !owner->IsActive())
        owner->SetActive();
    }
  // With undo, RegisterChildren completes what CopyChildren began, and its code becomes the
  // result.
  return _UndoFlag == 1 ? _Edge->RegisterChildren() : result;
}


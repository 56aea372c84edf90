/*
 * Takes one edge out of the active topology and joins what lay on its two sides. InternalCheck
 * accepts or refuses the edge, then Run calls Inactivate, which gathers what needs the edge still
 * active, switches it off, merges the contours of its two uses and cuts them so that the uses end
 * in inactive contours of their own. PreparePartitionsCopy and CopyPartitions frame that work and
 * carry the existing mesh over to the resulting domain. A cut can move the edge to another
 * contour, so contours are fetched again from the edge afterwards. Stream and UnStream record the
 * operands for a replay.
 */
#include "VyrQelTopOperInactivateEdge.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopPartitionUpdates.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopStudioServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateEdge, VyrQelTopOperator, "VyrQelTopOperator033");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateEdge);

namespace
{
  // These are compared with the manager's current step. Their order counts as well as their
  // values, since IsInactivable tests for any step below 20.
  constexpr int kStepClustered = 20;
  constexpr int kStepSimplification = 30;
  constexpr int kStepPostMeshSimplification = 60;
  // An external vertex made by the user rather than from an external edge.
  constexpr int kExternalVertexNotFromEdge = 0x4000;
  // Lowest mesh state with which a partition can take part in the copy; a single partition below
  // it cancels the copy for all of them.
  constexpr int kMinimumMeshedState = 4;

  int StepOf(const VyrQelTopManager* manager) { return static_cast<int>(manager->GetStep()); }

  // Starts a new iteration on each call, so after a cut it gives the use with the contour it lies
  // on by then.
  VyrQelTopEdgeUse* FirstActiveUse(VyrQelTopEdge* edge)
  {
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    return uses.Next();
  }

  // The first two uses of the edge, from the first one each time.
  void FirstTwoActiveUses(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second)
  {
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    first = uses.Next();
    second = first ? uses.Next() : nullptr;
  }

  // A null contour gives a null domain, so callers can chain the calls and test only the result.
  VyrQelTopDomain* DomainOf(const VyrQelTopDomainContour* contour) { return contour ? contour->GetDomain() : nullptr; }

  // Codes 12 and 13 are tolerated for contours that are about to be merged or cut. The contours
  // left at the end of Inactivate have to answer 0.
  bool AcceptedCheck(short code) { return code == 0 || code == 12 || code == 13; }

  VyrQelTopEdge* EdgeOf(const VyrQelTopEdgeUse* use) { return use ? use->GetEdge() : nullptr; }

  bool Print() { return VyrQelTopPrint::Get() != nullptr; }
}

VyrQelTopOperInactivateEdge::VyrQelTopOperInactivateEdge() : VyrQelTopOperator(33)
{
  SetRecordVersions(1, 0);
  Reset();
}

void VyrQelTopOperInactivateEdge::SetOperands(VyrQelTopEdge* edge, int undoFlag, int checkFlag)
{
  _Edge = edge;
  _Domain = nullptr;
  _UndoFlag = undoFlag;
  // Any value other than 1 becomes 0, which switches off the topological test in InternalCheck.
  _CheckFlag = checkFlag == 1 ? 1 : 0;
  Reset();
}

// Before step 20, an unconstrained edge or end vertex is enough to accept the edge, even if it is
// a tangency or curvature cut. From step 20 on, or without a manager, those two cuts alone decide.
bool VyrQelTopOperInactivateEdge::IsInactivable(VyrQelTopEdge* edge)
{
  if (!edge)
    return false;
  VyrQelTopManager* manager = edge->GetTopManager();
  if (manager && StepOf(manager) < kStepClustered)
  {
    if (edge->HasStatus(VyrQelTopStatus::Unconstraint))
      return true;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      return false;
    if (start->HasStatus(VyrQelTopStatus::Unconstraint) || end->HasStatus(VyrQelTopStatus::Unconstraint))
      return true;
  }
  return !edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) && !edge->HasStatus(VyrQelTopEdgeStatus::CurvatureCut);
}

bool VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(VyrQelTopEdge* edge, unsigned char checkComponent,
                                                             unsigned char ignoreTemporaryLock)
{
  if (!edge || !edge->HasStatus(VyrQelTopStatus::External))
    return false;
  VyrQelTopManager* manager = edge->GetTopManager();
  if (!manager)
    return false;
  const int step = StepOf(manager);
  // At step 60 the temporary lock is ignored whatever the caller asked for; the permanent lock
  // still refuses the edge.
  if (step == kStepPostMeshSimplification)
    ignoreTemporaryLock = 1;
  if (!edge->HasStatus(VyrQelTopEdgeStatus::Double) || edge->HasStatus(VyrQelTopStatus::Constraint))
    return false;
  // Specifications and locks are looked at in these two steps only. A capture specification is the
  // one kind that does not hold the edge.
  if (step == kStepSimplification || step == kStepPostMeshSimplification)
  {
    VyrIQelStSpec* spec = nullptr;
    const VyrQelSpecOfType kind = edge->HasASpec(spec, 1);
    if (kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::CaptureObject)
      return false;
    if (ignoreTemporaryLock != 1 && edge->HasStatus(VyrQelTopStatus::TemporarilyLocked))
      return false;
    if (edge->HasStatus(VyrQelTopStatus::PermanentlyLocked))
      return false;
  }
  const unsigned short component = edge->GetConnexComponent();
  // Component 0 is accepted without a search. Otherwise the walk stops at the first other edge
  // that keeps the component alive.
  if (checkComponent != 1 || component == 0)
    return true;
  // Never the last active external edge of its connex component.
  for (VyrQelTopologicalObject* object = manager->GetFirstEdge(); object; object = object->GetNext())
  {
    auto* other = static_cast<VyrQelTopEdge*>(object);
    if (other != edge && other->IsActive() && other->HasStatus(VyrQelTopStatus::External) &&
        other->GetConnexComponent() == component)
      return true;
  }
  return false;
}

HRESULT VyrQelTopOperInactivateEdge::InternalCheck()
{
  if (FAILED(CheckStep(10, 100)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Edge)
    return E_INVALIDARG;
  if (_Edge->GetTag() == 0)
    return VYR_FAIL("the edge has been deleted");
  // An edge that is already inactive is not an error: its domain is filled in as Run would do, and
  // S_FALSE tells the caller so.
  if (!_Edge->IsActive())
  {
    VyrQelTopEdgeUse* use = FirstActiveUse(_Edge);
    if (!use)
      return VYR_FAIL("the inactive edge has no active use");
    _Domain = DomainOf(use->GetContour());
    return S_FALSE;
  }
  if (_CheckFlag == 0)
    return S_OK;
  if (IsTopologicallyInactivable(_Edge, 1, 0))
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("edge %u IsTopologicallyInactivable renvoie FALSE\n", _Edge->GetTag());
  CreateError("TopologyERR_0051", 2, nullptr);
  return VYR_FAIL("the edge cannot be inactivated topologically");
}

HRESULT VyrQelTopOperInactivateEdge::Run()
{
  if (!_Edge)
    return E_UNEXPECTED;
  const HRESULT result = Inactivate();
  if (FAILED(result))
    return result;
  // The domain is read after the work, from the contour the use lies on by then and not from the
  // one it started on. For an edge without contour it stays null.
  VyrQelTopEdgeUseIterator uses(_Edge, 0, nullptr);
  VyrQelTopEdgeUse* use = uses.Next();
  if (!use)
    return VYR_FAIL("the inactivated edge has no use");
  _Domain = DomainOf(use->GetContour());
  return result;
}

HRESULT VyrQelTopOperInactivateEdge::Inactivate()
{
  if (!_Edge)
    return VYR_FAIL("there is no edge to inactivate");
  VyrQelTopManager* manager = _Edge->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager->GetTopology() || !algorithms)
    return VYR_FAIL("the edge's manager has no topology or no algorithms");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the edge to inactivate has lost a current vertex");

  // The domain partitions are collected before any contour changes, because the merge below can
  // join the domains they belong to.
  VyrQelStListOfPartitions partitions(10);
  _Edge->StoreDomainPartitionsInSource(partitions);

  // The undo data has to hold the state before the first change, so it is registered and copied
  // here. RegisterChildren at the end of the method completes it.
  if (_UndoFlag == 1)
  {
    manager->RegisterObjectModification(_Edge, -1);
    manager->RegisterObjectModification(start, -1);
    manager->RegisterObjectModification(end, -1);
    VyrQelListOfTopologicalObject domains;
    VyrQelListOfTopologicalObject copies;
    const HRESULT copied = _Edge->CopyChildren(domains, copies);
    if (FAILED(copied))
      return copied;
  }

  // A user point that only this edge held stays inside the domain as an isolated vertex; so does a
  // sharp tip of the part, which the mesh must keep a node at.
  for (VyrQelTopVertex* vertex : {start, end})
  {
    // Degree 1 means that no other edge reaches the vertex. A loop meets its vertex with both
    // ends, so the same situation gives degree 2 there. The test has to run while the edge still
    // counts, before SetNotActive.
    const short degree = vertex->GetDegree(0);
    if (degree != 1 && !(degree == 2 && _Edge->IsLoop()))
      continue;
    VyrQelTopVertexExternal* external = manager->GetVertexExternal(vertex);
    if ((external && external->HasStatus(kExternalVertexNotFromEdge)) || vertex->IsSharpTip())
    {
      VyrQelTopEdgeUse* use = FirstActiveUse(_Edge);
      if (VyrQelTopDomain* domain = use ? DomainOf(use->GetContour()) : nullptr)
        domain->AddIsolatedVertex(vertex);
    }
  }

  // PreparePartitionsCopy also reads vertex degrees and active uses, so it too comes before
  // SetNotActive. When it is skipped, copyMesh stays 0 and no mesh is carried over.
  int copyMesh = 0;
  if (StepOf(manager) != kStepSimplification && !manager->IsRemeshRequested())
    PreparePartitionsCopy(copyMesh, partitions);

  _Edge->SetNotActive();
  // The vertices work out their state after the edge has been switched off; done earlier, the
  // result would still reflect the edge.
  for (VyrQelTopVertex* vertex : {start, end})
  {
    vertex->SetTopologicalState();
    vertex->SetModified(1);
  }

  VyrQelTopEdgeUse* u1 = nullptr;
  VyrQelTopEdgeUse* u2 = nullptr;
  FirstTwoActiveUses(_Edge, u1, u2);
  if (!u1)
    return VYR_FAIL("the inactivated edge has no active use");
  // Without a contour there is nothing to merge or cut, so switching the edge off was the whole
  // job.
  if (!u1->GetContour())
  {
    if (manager->GetFirstDomain())
      VyrQelTraceServices::_Print->TraPrint("Fin du Inactivate edge  %u SANS CONTOUR \n", _Edge->GetTag());
    return S_FALSE;
  }

  VyrQelTopVertex* useStart = nullptr;
  VyrQelTopVertex* useEnd = nullptr;
  u1->GetCurrentVertices(useStart, useEnd);
  if (!useStart || !useEnd)
    return VYR_FAIL("the edge's first use has lost a current vertex");
  // Each cut below is given the use that leaves the vertex where it cuts: second at start, first
  // at end. For an edge from vertex 5 to vertex 8 whose u1 runs from 5 to 8, second is u1 and
  // first is u2. On a loop useStart equals start, so second is u1 there too.
  VyrQelTopEdgeUse* first = useStart == start ? u2 : u1;
  VyrQelTopEdgeUse* second = useStart == start ? u1 : u2;
  VyrQelTopDomainContour* c1 = first ? first->GetContour() : nullptr;
  VyrQelTopDomainContour* c2 = second ? second->GetContour() : nullptr;
  if (!first || !second || !c1 || !c2)
    return VYR_FAIL("the edge's two uses do not both lie on contours");
  if (!AcceptedCheck(c1->Check()))
    return VYR_FAIL("the contour of the edge's first use is invalid");

  bool secondCut = true;
  // A loop whose neighbours match crosswise: the edge before it in one contour is the edge after
  // it in the other, and the reverse. Its uses can be lifted out of both contours, so neither a
  // merge nor a cut is needed.
  if (start == end && !c1->IsMonoEdge() && !c2->IsMonoEdge() &&
      EdgeOf(c1->GetPrevComponent(first)) == EdgeOf(c2->GetNextComponent(second)) &&
      EdgeOf(c1->GetNextComponent(first)) == EdgeOf(c2->GetPrevComponent(second)))
  {
    const HRESULT isolated = IsolateLoopEdgeUses(_Edge);
    if (FAILED(isolated))
      return isolated;
    secondCut = false;
  }
  else if (c1 == c2)
  {
    // One contour runs along both sides of the edge. If start is a free tip, the contour turns
    // there and passes only once, and there is nothing to separate.
    if (c1->GetMultiplicity(start) > 1)
    {
      // Here the edge's two uses already follow each other at start, so the cut is left out and
      // the contour is dumped to the trace.
      if (EdgeOf(c1->GetPrevComponent(second)) == _Edge)
      {
        VyrQelTraceServices::_Print->TraPrint(" Attention on ne fait pas le 1er Cut \n");
        c1->Dump();
      }
      else
      {
        VyrQelTopDomainContour* newContour = nullptr;
        const short cut = VyrQelTopOperActivateEdge::Cut(algorithms, c1, start, 0, second, newContour, 1);
        if (cut != 0 && Print())
          VyrQelTraceServices::_Print->TraPrint(" 1er  Cut en %u ier = %i \n", start->GetTag(), cut);
      }
    }
    // The cut may have left the edge in the new contour, so c1 is read again from the edge.
    VyrQelTopEdgeUse* use = FirstActiveUse(_Edge);
    c1 = use ? use->GetContour() : nullptr;
    if (!c1)
      return VYR_FAIL("after the first cut the edge has no use on a contour");
  }
  else
  {
    if (!AcceptedCheck(c2->Check()))
      return VYR_FAIL("the contour of the edge's second use is invalid");
    bool included = false;
    if (start == end)
    {
      // The work goes on with c1, so the contour that holds more than the loop has to be there,
      // and the uses are swapped along with the contours. If c1 is still mono-edge after the swap,
      // both are, as for a closed edge between a disc and the ring around it. There is then no
      // contour left to join, and only the domains are merged.
      if (c1->IsMonoEdge())
      {
        std::swap(c1, c2);
        std::swap(first, second);
      }
      if (c1->IsMonoEdge())
      {
        if (Print())
          VyrQelTraceServices::_Print->TraPrint(" Desactivation EdgeLoop sans Include %u \n", _Edge->GetTag());
        if (VyrQelTopDomain* domain = DomainOf(c1))
          domain->Include(DomainOf(c2), 0);
        included = true;
      }
    }
    if (!included)
    {
      const short include = c1->Include(c2, first, second);
      if (include != 0)
      {
        VyrQelTraceServices::_Print->TraPrint("   Include1 %u en %u ier = %i \n", c1->GetTag(), start->GetTag(),
                                              include);
        return VYR_FAIL("the contour of one use cannot be included in the other's");
      }
    }
  }

  // After IsolateLoopEdgeUses, c1 is still the old contour, from which the loop has been removed,
  // so it has to be read again although no cut was made.
  bool refetch = !secondCut;
  if (secondCut)
  {
    // The count at end decides: below 1 the contour does not reach the vertex and the operation
    // fails, exactly 1 needs no cut, and above 1 the edge has to be separated from the rest.
    // Unlike at start, a failed cut here stops the operation.
    const short multiplicity = c1->GetMultiplicity(end);
    if (multiplicity < 1)
    {
      VyrQelTraceServices::_Print->TraPrint(" multiplicite1 Vt %u = %i ier = %i \n", end->GetTag(), multiplicity,
                                            static_cast<int>(E_FAIL));
      return VYR_FAIL("the contour does not pass through the edge's end vertex");
    }
    if (multiplicity > 1)
    {
      refetch = true;
      if (EdgeOf(c1->GetPrevComponent(first)) == _Edge)
      {
        VyrQelTraceServices::_Print->TraPrint(" Attention on ne fait pas le 2eme Cut \n");
        c1->Dump();
      }
      else
      {
        VyrQelTopDomainContour* newContour = nullptr;
        const short cut = VyrQelTopOperActivateEdge::Cut(algorithms, c1, end, 0, first, newContour, 1);
        if (cut != 0)
        {
          VyrQelTraceServices::_Print->TraPrint("2e  CutContour %u au vt %u ier = %i \n", c1->GetTag(),
                                                end->GetTag(), cut);
          return VYR_FAIL("the contour cannot be cut at the edge's end vertex");
        }
      }
    }
  }
  if (refetch)
  {
    VyrQelTopEdgeUse* use = FirstActiveUse(_Edge);
    c1 = use ? use->GetContour() : nullptr;
    if (!c1)
      return VYR_FAIL("after the second cut the edge has no use on a contour");
  }

  // The edge's two uses end alone in inactive contours.
  c1->SetNotActive();
  // The second use can lie on c1 as well, as it does after IsolateLoopEdgeUses, which puts both
  // uses in one contour. The calls below then meet the same object twice.
  VyrQelTopEdgeUse* again1 = nullptr;
  VyrQelTopEdgeUse* again2 = nullptr;
  FirstTwoActiveUses(_Edge, again1, again2);
  VyrQelTopDomainContour* other = again2 ? again2->GetContour() : nullptr;
  if (!other)
    return VYR_FAIL("the edge's second use lies on no active contour");
  other->SetNotActive();
  for (VyrQelTopDomainContour* contour : {c1, other})
  {
    if (!contour->IsMonoEdge())
    {
      VyrQelTraceServices::_Print->TraPrint(contour == c1 ? "eContour1 non monoEdge %u \n"
                                                          : "eContour2 non monoEdge %u \n",
                                            contour->GetTag());
      contour->Dump();
      return VYR_FAIL("a contour left by the edge holds more than the edge");
    }
    const short check = contour->Check();
    if (check != 0)
    {
      VyrQelTraceServices::_Print->TraPrint("CheckContour invalide %u ier = %i \n", contour->GetTag(), check);
      return VYR_FAIL("a contour left by the edge is invalid");
    }
  }

  VyrQelTopDomain* domain = DomainOf(c1);
  if (domain)
  {
    // A domain's parents can also be vertices, hence the test of the dimension. The edge's
    // contours were made inactive above, so a domain that had no others goes inactive with them.
    // Scanning before that would find them still active.
    bool activeContour = false;
    for (int i = domain->GetNumberOfParents() - 1; i >= 0 && !activeContour; --i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      activeContour = parent && parent->GetDimension() == VyrQelTopologicalDimension::DomainContour &&
                      parent->IsActive();
    }
    if (!activeContour)
      domain->SetNotActive();
  }

  // The topology work is finished at this point, and the outcome of the copy does not change the
  // result returned.
  if (copyMesh == 1)
    CopyPartitions(domain, start, end, partitions);

  if (_UndoFlag == 1)
    return _Edge->RegisterChildren();
  return S_OK;
}

HRESULT VyrQelTopOperInactivateEdge::IsolateLoopEdgeUses(VyrQelTopEdge* edge)
{
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  VyrQelTopEdgeUse* u1 = nullptr;
  VyrQelTopEdgeUse* u2 = nullptr;
  FirstTwoActiveUses(edge, u1, u2);
  VyrQelTopDomainContour* c1 = u1 ? u1->GetContour() : nullptr;
  VyrQelTopDomainContour* c2 = u2 ? u2->GetContour() : nullptr;
  VyrQelTopDomain* d1 = DomainOf(c1);
  VyrQelTopDomain* d2 = DomainOf(c2);
  if (!start || !end || !c1 || !c2 || !d1 || !d2)
    return E_UNEXPECTED;
  // Both tests come before the first change, so a refusal here leaves the contours as they were.
  if (c1->IsMonoEdge() || c2->IsMonoEdge())
    return VYR_FAIL("a loop edge's use lies on a mono-edge contour");

  VyrQelTraceServices::_Print->TraPrint("Inactivate Edge %u LOOP SANS CONTOUR MONOEDGE \n", edge->GetTag());
  // The uses leave their old contours before they go into the new one, so the IsOutside calls
  // below run on domains whose contours no longer hold the loop.
  c1->RemoveComponent(u1);
  c2->RemoveComponent(u2);

  VyrQelTopDomain* domain = d1;
  if (d1 != d2)
  {
    VyrQel2DPointOnSupport middle;
    edge->LocatePoint(0.5 * edge->GetLengthOnTess(), &middle);
    double distance = 0.0;
    const short outside1 = d1->IsOutside(&middle, distance, 1);
    const short outside2 = d2->IsOutside(&middle, distance, 1);
    // IsOutside answers a short, and an uncast 0xFFFF would be compared as the int 65535 and never
    // match; the cast gives -1. The first domain is the default: answers 1 and 0 choose d2, while
    // 0 and 0, or an undetermined first answer, keep d1.
    const short undetermined = static_cast<short>(0xFFFF);
    if (outside1 != undetermined && outside2 != 1 && (outside1 == 1 || outside2 == undetermined))
      domain = d2;
  }

  VyrQelTopDomainContour* contour = domain->CreateContour(0);
  if (!contour)
    return E_OUTOFMEMORY;
  contour->SetNotActive();
  VyrQelTopEdgeUse* uses[2] = {u1, u2};
  // The contour answers its new number of uses, or a negative value when it refuses them.
  const int added = contour->AddComponents(uses, 2);
  return added < 0 ? VYR_FAIL("the loop edge's uses cannot be put in a contour of their own") : S_OK;
}

// Turns the list of domain partitions into the full list of sources for CopyPartitions. Each early
// return lies before the Reset of the list, so a mark of 0 goes with a list that is unchanged.
void VyrQelTopOperInactivateEdge::PreparePartitionsCopy(int& mark, VyrQelStListOfPartitions& partitions)
{
  mark = 0;
  if (!_Edge || partitions.GetNumberOf() == 0)
    return;
  VyrQelTopManager* manager = _Edge->GetTopManager();
  if (!manager)
    return;

  int activeDomains = 0;
  VyrQelTopEdgeUseIterator uses(_Edge, 1, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopDomain* domain = DomainOf(use->GetContour());
    if (!domain)
      continue;
    // An isolated vertex inside the domain keeps its mesh where it is.
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (parent && parent->GetDimension() == VyrQelTopologicalDimension::Vertex)
        return;
    }
    // This counts uses, so a domain lying on both sides of the edge counts twice; only the
    // difference between zero and more matters.
    ++activeDomains;
  }
  if (activeDomains == 0)
    return;

  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = partitions[i];
    if (!partition || static_cast<int>(partition->GetMeshState()) < kMinimumMeshedState)
      return;
  }

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return;
  VyrIQelStPartition* edgePartition = manager->GetPartitionFromTag(_Edge->GetTag());
  if (!edgePartition)
    return;
  VyrIQelStPartition* startPartition = manager->GetPartitionFromTag(start->GetTag());
  VyrIQelStPartition* endPartition = manager->GetPartitionFromTag(end->GetTag());

  // The domain partitions are set aside because they go back in last, behind the vertices and the
  // edge.
  const VyrQelStListOfPartitions domains(partitions);
  partitions.Reset();
  // On a loop start and end are the same vertex. With degree 2 the start test accepts it and the
  // end test does not, so its partition is not added twice. A loop alone on its vertex between two
  // domains gives the list vertex, edge, domain, domain.
  const short startDegree = start->GetDegree(0);
  if (startPartition && (startDegree == 1 || (startDegree == 2 && _Edge->IsLoop())))
    partitions.Add(startPartition);
  if (endPartition && end->GetDegree(0) == 1)
    partitions.Add(endPartition);
  partitions.Add(edgePartition);
  partitions.Add(domains);
  mark = 1;
}

HRESULT VyrQelTopOperInactivateEdge::CopyPartitions(VyrQelTopDomain* domain, VyrQelTopVertex*, VyrQelTopVertex*,
                                                     VyrQelStListOfPartitions& partitions)
{
  if (!domain || !_Edge)
    return VYR_FAIL("a partition copy without domain or edge");
  VyrQelTopManager* manager = domain->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrIQelStPartitionManager* partitionManager = manager->GetPartitionManager();
  if (!partitionManager)
    return VYR_FAIL("the domain's topology has no partition manager");

  // The partitions are brought up to date before the mesh is copied into them.
  VyrIQelStPartitionManager* asked = nullptr;
  // A successful QueryInterface hands out a reference of its own. Release gives it back right
  // after the update, and no return may be put between the two.
  if (FAILED(partitionManager->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&asked))) ||
      !asked)
    return VYR_FAIL("the partition manager does not answer its own interface");
  // A manager that does not implement the update interface is accepted, and the update is simply
  // left out.
  if (auto* own = dynamic_cast<VyrQelTopPartitionUpdates*>(asked))
    own->UpdatePartitions(nullptr);
  asked->Release();

  if (!partitionManager->GetStudio())
    return VYR_FAIL("the partition manager has no studio");
  VyrIQelStPartition* target = domain->GetTag() != 0 ? manager->GetPartitionFromTag(domain->GetTag()) : nullptr;
  if (!target)
    return S_FALSE;
  // The target is emptied only after the last test that can return early, so a refused copy does
  // not cost the domain its mesh.
  target->Empty(0);
  // Sources and targets are paired by index, so the one target is repeated for each source: a
  // vertex, an edge and two domains need it four times.
  VyrQelStListOfPartitions targets(10);
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
    targets.Add(target);
  const unsigned char withMesh = manager->GetMeshabilityMgr() ? 0 : 1;
  const HRESULT copied = VyrQelTopStudioServices::Get()->CopyPartitions(partitions, targets, withMesh);
  if (FAILED(copied))
  {
    VyrQelTraceServices::_Print->TraPrint("Echec CopyPartitions Inactivate Edge: %u\n", _Edge->GetTag());
    _Edge->SetNotActive();
  }
  // This also runs after a failed copy, since the target has been emptied by then in either case.
  partitionManager->SynchronizePartitions();
  return copied;
}

void VyrQelTopOperInactivateEdge::Stream()
{
  StreamOperatorVersion();
  // UnStream reads the fields back in this same order: edge, undo flag, check flag. A new field
  // has to be added to both methods, under a test of the record version.
  StreamTopObject(_Edge);
  StreamInt(&_UndoFlag);
  // The check flag came with the first version of the record; a record replayed from the version
  // before it is written again without it, as the replay reads it.
  if (GetRecordVersion() > 0)
    StreamShort(&_CheckFlag);
  if (_Domain)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u Do%9u MaxOp%9u\n", IsA(), _Edge ? _Edge->GetTag() : 0u,
                                           _Domain->GetTag(), GetMaxStreamNumber());
  else
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u MaxOp%9u\n", IsA(), _Edge ? _Edge->GetTag() : 0u,
                                           GetMaxStreamNumber());
}

HRESULT VyrQelTopOperInactivateEdge::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  // A version 0 record holds no check flag, and _CheckFlag then keeps the value it had.
  if (GetRecordVersion() > 0)
    _CheckFlag = UnStreamShort();
  // The record gives back a general topological object, so its dimension has to be tested before
  // the cast to an edge. The edge and the undo flag are stored only once this test has passed.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_FAIL;
  _Edge = static_cast<VyrQelTopEdge*>(object);
  _UndoFlag = undoFlag;
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Ed%9u\n", IsA(), _Edge->GetTag());
  _Domain = nullptr;
  return S_OK;
}

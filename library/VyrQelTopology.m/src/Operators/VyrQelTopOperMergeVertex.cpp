/*
 * Merges two vertices of one domain into a single vertex and repairs the domain around them. A
 * check first decides whether the pair may merge and, if asked to choose, which vertex dominates.
 * The merge then splits the domain in two when both vertices lie on one contour, or joins the two
 * contours when they lie on different ones, before the merged vertex is created. After a split,
 * the old domain's other contours, faces and isolated vertices are dealt out to the two halves.
 * The operands can also be written to a stream and read back, in which case they pass through the
 * same setter as a direct call.
 */
#include "VyrQelTopOperMergeVertex.h"

#include "VyrFillDictionary.h"
#include "VyrIQelTopology.h"
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <array>
#include <cmath>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperMergeVertex, VyrQelTopOperator, "VyrQelTopOperator051");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperMergeVertex);

namespace
{
// Before this step the constraints and mesh specifications of the edges fix the priorities.
constexpr int kSpecStep = 40;
// From this step on two vertices of medium priority must share their hole contour.
constexpr int kHoleStep = 20;
constexpr int kFirstEdgeFilter = 2051;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

// Walks from the manager to its modifier and yields null as soon as a link is missing, so callers
// test one pointer only.
VyrQelTopModifier* ModifierOf(VyrQelTopManager* manager)
{
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  return algorithms ? algorithms->GetModifier() : nullptr;
}

// Zero stands for no use, which lets the stream tell from the orientation alone whether an edge
// record follows.
short Orientation(const VyrQelTopEdgeUse* use)
{
  if (!use)
    return 0;
  return use->IsPositive() ? 1 : -1;
}

}  // namespace

VyrQelTopOperMergeVertex::VyrQelTopOperMergeVertex() : VyrQelTopOperator(51)
{
  SetRecordVersions(0, 0);
  Reset();
}

// Besides storing the operands, this clears the results and the stream fields, so an operator used
// a second time shows nothing of its previous merge.
void VyrQelTopOperMergeVertex::SetOperands(VyrQelTopVertex* mother, VyrQelTopVertex* father, VyrQelTopDomain* domain,
                                           VyrQelTopEdgeUse* motherUse, VyrQelTopEdgeUse* fatherUse,
                                           std::int16_t mode, int undoFlag)
{
  _Mother = mother;
  _Father = father;
  _Domain = domain;
  _MotherUse = motherUse;
  _FatherUse = fatherUse;
  _Mode = mode;
  _UndoFlag = undoFlag;
  _MergeVertex = nullptr;
  _FirstNewDomain = nullptr;
  _SecondNewDomain = nullptr;
  _MotherUseEdge = nullptr;
  _FatherUseEdge = nullptr;
  _MotherOrientation = 0;
  _FatherOrientation = 0;
  // Taken now because the merge may later replace _Domain by a copy; the stream then still names
  // the domain that was given here.
  _DomainNumber = domain ? domain->GetTag() : 0u;
  Reset();
}

// Ranks how strongly a vertex resists being moved by a merge. Constraints and specifications count
// only in the early steps; after that the rank comes from the degrees of the external edges alone.
// A null vertex, or one without a manager, is free.
int VyrQelTopOperMergeVertex::GetMergePriority(VyrQelTopVertex* vertex)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager)
    return FreePriority;
  const bool early = static_cast<int>(manager->GetStep()) < kSpecStep;
  if (early && vertex->IsConstraint())
    return ConstraintPriority;
  int priority = FreePriority;
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  for (int i = edges.Size() - 1; i >= 0; --i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
    // Internal edges neither hold the vertex nor raise its priority.
    if (!edge || !edge->IsExternal())
      continue;
    if (early)
    {
      VyrIQelStSpec* spec = nullptr;
      const VyrQelSpecOfType kind = edge->HasASpec(spec, 0);
      // A capture specification on the edge alone does not hold it; another kind of specification,
      // a constraint or either lock does.
      bool held = edge->IsConstraint() || (kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::CaptureObject) ||
                  edge->IsFlagged(VyrQelTopStatus::TemporarilyLocked) > 0 ||
                  edge->IsFlagged(VyrQelTopStatus::PermanentlyLocked) > 0;
      // The edge is also held when a domain using it carries a specification, and here a capture
      // counts as well. The walk stops at the first such domain.
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && !held; use = use->GetNextRadial())
      {
        VyrQelTopDomain* domain = use->GetDomain();
        VyrIQelStSpec* domainSpec = nullptr;
        if (domain && domain->HasASpec(domainSpec, 0) != VyrQelSpecOfType::None)
          held = true;
      }
      // Nothing ranks above a constraint here, so the remaining edges need no look.
      if (held)
        return ConstraintPriority;
    }
    // A degree of 1 sets medium outright, a degree of 3 or more only lifts a priority still below
    // low, and a degree of 2 changes nothing. Edges visited with degrees 2, 3 and 1 take the
    // vertex from free to low to medium.
    const short degree = edge->GetDegree(0);
    if (degree == 1)
      priority = MediumPriority;
    else if (degree >= 3 && priority < LowPriority)
      priority = LowPriority;
  }
  return priority;
}

// Answers whether the pair can merge and, when the mode is Choose, replaces it by the vertex that
// dominates. The uses are passed by value, so those found here for the test do not reach the
// caller's operands.
bool VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(VyrQelTopVertex* mother, VyrQelTopVertex* father,
                                                         VyrQelTopDomain* domain, std::int16_t& mode,
                                                         VyrQelTopEdgeUse* motherUse, VyrQelTopEdgeUse* fatherUse)
{
  if (!mother || !father || !domain || mother == father)
    return false;
  VyrQelTopManager* manager = mother->GetTopManager();
  VyrQelTopModifier* modifier = ModifierOf(manager);
  if (!modifier)
    return false;
  // The topological configuration is tested only when a use is missing; a caller that supplies
  // both has already fixed the configuration.
  if (!motherUse || !fatherUse)
  {
    VyrQelTopEdgeUse* uses[8] = {};
    VyrQelTopDomainContour* contours[4] = {};
    int motherCount = 0;
    int fatherCount = 0;
    const HRESULT defined =
        modifier->DefineEdgeUseForMergeVertex(domain, motherUse, fatherUse, 1, mother, father, uses, contours,
                                              motherCount, fatherCount);
    if (FAILED(defined))
    {
      Print().TraPrint("MergeVertexGeom, configuration topologique non traitee nbFather, nbMother=  %i %i \n",
                       fatherCount, motherCount);
      return false;
    }
  }
  // A mode imposed by the caller bypasses the priorities, so even two constrained vertices pass
  // from here on.
  if (mode != Choose)
    return true;
  const int motherPriority = GetMergePriority(mother);
  const int fatherPriority = GetMergePriority(father);
  // With both vertices held, neither may give way to the other.
  if (motherPriority >= ConstraintPriority && fatherPriority >= ConstraintPriority)
    return false;
  // Two vertices that both rank medium or higher may merge only within one hole contour. At step
  // 10 the test is skipped; at step 20 it applies.
  if (motherPriority >= MediumPriority && fatherPriority >= MediumPriority &&
      static_cast<int>(manager->GetStep()) >= kHoleStep)
  {
    VyrQelListOfTopologicalObject motherEdges;
    VyrQelListOfTopologicalObject fatherEdges;
    mother->GetConnected(VyrQelTopologicalDimension::Edge, motherEdges, kFirstEdgeFilter, 0);
    father->GetConnected(VyrQelTopologicalDimension::Edge, fatherEdges, kFirstEdgeFilter, 0);
    auto* motherEdge = static_cast<VyrQelTopEdge*>(motherEdges.Size() > 0 ? motherEdges.GetAt(0) : nullptr);
    auto* fatherEdge = static_cast<VyrQelTopEdge*>(fatherEdges.Size() > 0 ? fatherEdges.GetAt(0) : nullptr);
    // A vertex for which the filter finds no edge has no hole to compare, and the merge is then
    // not refused on this ground.
    if (motherEdge && fatherEdge)
    {
      VyrQelTopFaceContour* motherHole = motherEdge->GetHoleContourContaining();
      VyrQelTopFaceContour* fatherHole = fatherEdge->GetHoleContourContaining();
      // One missing hole contour is a difference too, while two missing ones count as equal and
      // pass. The branches below differ only in the trace they write.
      if (motherHole != fatherHole)
      {
        if (motherHole && fatherHole)
          Print().TraPrint("VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith : Contour different VertexMother=%u, "
                           "VertexFather=%u, priorityMother=%d, priorityFather=%d\n",
                           mother->GetTag(), father->GetTag(), motherPriority, fatherPriority);
        else
          Print().TraPrint("VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith : VertexMother=%u, VertexFather=%u, "
                           "priorityMother=%d, priorityFather=%d\n",
                           mother->GetTag(), father->GetTag(), motherPriority, fatherPriority);
        return false;
      }
    }
  }
  // The higher priority keeps its place: a medium mother against a free father gives
  // MotherDominates, and two low vertices give Equal.
  if (motherPriority > fatherPriority)
    mode = MotherDominates;
  else if (fatherPriority > motherPriority)
    mode = FatherDominates;
  else
    mode = Equal;
  return true;
}

// Validates the operands without touching the topology, but it can alter the mode.
HRESULT VyrQelTopOperMergeVertex::InternalCheck()
{
  if (FAILED(CheckStep(10, 100)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Mother || !_Father)
    return E_INVALIDARG;
  if (_Mother->GetTag() == 0 || _Father->GetTag() == 0)
    return VYR_FAIL("the mother or the father has been deleted");
  // _Mode goes in by reference, so after a successful check Choose has become a definite mode. The
  // merge, and a stream written afterwards, use that decision instead of ranking the vertices
  // again.
  if (IsMergeVertexPossibleWith(_Mother, _Father, _Domain, _Mode, _MotherUse, _FatherUse))
    return S_OK;
  Print().TraPrint("merge vertex %u %u not possible\n", _Mother->GetTag(), _Father->GetTag());
  return VYR_FAIL("the two vertices cannot be merged");
}

// Turns the outcome of the merge into the operator's result.
HRESULT VyrQelTopOperMergeVertex::Run()
{
  if (!_Mother)
    return E_UNEXPECTED;
  const HRESULT hr = MergeVertexWith();
  if (FAILED(hr))
  {
    Print().TraPrint("MergeVertex KO mother Tag, father Tag %u  %u : renvoie E_FAIL\n", _Mother->GetTag(),
                     _Father ? _Father->GetTag() : 0u);
    return VYR_FAIL("merging the vertex with its father failed");
  }
  // The merge routine reports success even if the manager created no vertex, so the pointer has to
  // be tested as well.
  return _MergeVertex ? S_OK : E_FAIL;
}

// Order matters here: the domain is copied for undo, its contours are split or joined while mother
// and father are still separate vertices, and only then is the merged vertex created and the
// connected edges updated.
HRESULT VyrQelTopOperMergeVertex::MergeVertexWith()
{
  _MergeVertex = nullptr;
  _FirstNewDomain = nullptr;
  _SecondNewDomain = nullptr;
  if (!_Mother || !_Father || !_Domain)
    return VYR_FAIL("the merge has no mother, father or domain");
  VyrQelTopManager* manager = _Mother->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrIQelTopology* topology = manager->GetTopology();
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!modifier)
    return VYR_FAIL("the topology has no modifier");
  if (_Mother == _Father)
  {
    _MergeVertex = _Mother;
    return VYR_FAIL("the mother and the father are one vertex");
  }
  const bool undo = _UndoFlag == 1;
  if (undo)
  {
    manager->RegisterObjectModification(_Mother, -1);
    manager->RegisterObjectModification(_Father, -1);
    unsigned char removed = 0;
    VyrQelTopDomain* copy = _Domain->CreateDomainFrom(removed);
    if (!copy)
      return VYR_FAIL("the domain could not be copied for undo");
    // From here on the copy is split or joined in place of the domain that was passed in.
    _Domain = copy;
  }

  VyrQelTopEdgeUse* uses[8] = {};
  VyrQelTopDomainContour* contours[4] = {};
  int motherCount = 0;
  int fatherCount = 0;
  // Of the arrays filled here, the code below reads contours[0] and uses[1] for the mother,
  // contours[2] and uses[5] for the father.
  modifier->DefineEdgeUseForMergeVertex(_Domain, _MotherUse, _FatherUse, 0, _Mother, _Father, uses, contours,
                                        motherCount, fatherCount);
  // If either vertex has no use in the domain, there is no contour to cut or join and the domain
  // is left as it is; the vertices are merged all the same.
  if (motherCount != 0 && fatherCount != 0)
  {
    VyrQelTopDomainContour* motherContour = contours[0];
    VyrQelTopDomainContour* fatherContour = contours[2];
    // Joining two points of one contour pinches it into two loops, hence two domains.
    if (motherContour && motherContour == fatherContour)
    {
      // Each half starts with the use that leaves one vertex and ends with the use that arrives at
      // the other, so that both halves close at the merged vertex.
      VyrQelTopOperActivateEdge::SplitContourInDomains(motherContour, uses[1], uses[5], _FirstNewDomain,
                                                       _SecondNewDomain);
      // The split contour leaves the domain first, otherwise the distribution would find it among
      // the contours to place and hand it to one of the halves.
      _Domain->RemoveContour(motherContour, 0, 0);
      // A failed distribution keeps what was placed.
      DistributeDomainContents();
      _Domain->RemoveContour(motherContour, 1, 0);
      // Both halves now stand in for the old domain, so it must no longer count as active.
      _Domain->SetNotActive();
    }
    else if (motherContour && fatherContour)
    {
      // Joining two contours leaves one region, so the domain itself serves as the result and the
      // second result stays null.
      _FirstNewDomain = _Domain;
      // The joined contour runs round the mother's contour from the use that leaves the mother,
      // back to the use that arrives at it, then round the father's from the use that leaves the
      // father: it closes at the merged vertex at both junctions. Starting from the arriving uses
      // would join each contour's last use to a use that does not start where it ends.
      VyrQelTopDomainContour* joined = nullptr;
      motherContour->Include(uses[1], uses[5], joined);
      _Domain->RemoveContour(motherContour, 1, 0);
      _Domain->RemoveContour(fatherContour, 1, 0);
    }
  }

  _MergeVertex = manager->CreateVertexMerge(_Mother, _Father, _Mode, nullptr);
  if (_MergeVertex)
  {
    // The external edges round the new vertex are recorded before their tessellation is recomputed
    // below, so that the record precedes the change.
    if (undo)
    {
      VyrQelListOfTopologicalObject edges;
      _MergeVertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
        if (edge && edge->IsExternal())
          manager->RegisterObjectModification(edge, -1);
    }
    // Edges that ended at the mother or the father now end at the merged vertex, so contour
    // lengths computed earlier no longer hold.
    _MergeVertex->InvalidateLengthOfConnectedContours();
    _MergeVertex->UpdateTessOfConnectedEdges(1);
  }
  if (undo)
  {
    if (_MergeVertex)
      manager->RegisterObjectCreation(_MergeVertex, -1);
    // When two contours were joined under undo, this is the copy made at the start, which is a new
    // object as well.
    if (_FirstNewDomain)
      manager->RegisterObjectCreation(_FirstNewDomain, -1);
    if (_SecondNewDomain && _SecondNewDomain != _FirstNewDomain)
      manager->RegisterObjectCreation(_SecondNewDomain, -1);
  }
  return S_OK;
}

// Shares out what the old domain still holds between the two halves. Contours are placed in two
// passes: first by their own vertices or by sample points, then, for those left undecided, by
// neighbours already placed. It must run before the vertices are merged, since it compares ends
// with both mother and father.
HRESULT VyrQelTopOperMergeVertex::DistributeDomainContents()
{
  VyrQelTopDomain* old = _Domain;
  VyrQelTopDomain* first = _FirstNewDomain;
  VyrQelTopDomain* second = _SecondNewDomain;
  if (!old || !first || !second)
    return VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
  VyrQelTopManager* manager = first->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  // A domain lists its contours first among its parents: the first one is its outer contour.
  VyrQelTopologicalObject* firstChild = first->GetNumberOfParents() > 0 ? first->GetParentAt(0) : nullptr;
  VyrQelTopologicalObject* secondChild = second->GetNumberOfParents() > 0 ? second->GetParentAt(0) : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  // The outer contours are the yardstick for the geometric tests below, so the casts that follow
  // need this check on the dimension.
  if (!firstChild || firstChild->GetDimension() != VyrQelTopologicalDimension::DomainContour || !secondChild ||
      secondChild->GetDimension() != VyrQelTopologicalDimension::DomainContour || !specifications)
    return VYR_FAIL("a domain has no outer contour, or the topology no mesh specifications");
  auto* outer1 = static_cast<VyrQelTopDomainContour*>(firstChild);
  auto* outer2 = static_cast<VyrQelTopDomainContour*>(secondChild);
  const double scaleFactor = specifications->GetScaleFactor();
  const double simplificationSize = specifications->GetSimplificationSize();

  // The old domain's contours, taken before any leaves it.
  std::vector<VyrQelTopDomainContour*> contours;
  // Copied into a separate list because the loop below removes contours from the same parent list
  // it would otherwise be walking.
  for (int i = 0; i < old->GetNumberOfParents(); ++i)
  {
    VyrQelTopologicalObject* parent = old->GetParentAt(i);
    if (parent && parent->GetDimension() == VyrQelTopologicalDimension::DomainContour)
      contours.push_back(static_cast<VyrQelTopDomainContour*>(parent));
  }

  std::vector<VyrQelTopDomainContour*> setAside;
  VyrQelListOfTopologicalObject scratch;
  for (VyrQelTopDomainContour* contour : contours)
  {
    old->RemoveContour(contour, 0, 0);
    // With an inactive half there is nothing to compare: the other half takes the contour.
    if (!first->IsActive())
    {
      second->AddContour(contour);
      continue;
    }
    if (!second->IsActive())
    {
      first->AddContour(contour);
      continue;
    }
    // An inactive contour of a single edge can be placed by topology alone: both its ends must lie
    // on the outer contour of one half and not both on that of the other. If both halves qualify,
    // or neither, the points decide.
    if (!contour->IsActive() && contour->IsMonoEdge())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      contour->GetCurrentVerticesAt(0, start, end);
      const bool inFirst = start && end && outer1->IsInGeneralized(start, scratch) > 0 &&
                           outer1->IsInGeneralized(end, scratch) > 0;
      const bool inSecond = start && end && outer2->IsInGeneralized(start, scratch) > 0 &&
                            outer2->IsInGeneralized(end, scratch) > 0;
      if (inFirst && !inSecond)
      {
        first->AddContour(contour);
        continue;
      }
      if (inSecond && !inFirst)
      {
        second->AddContour(contour);
        continue;
      }
    }

    // Sample points of the contour, away from the merged vertices where possible.
    std::vector<std::array<double, 3>> points;
    // An active contour is sampled on all its components, an inactive one gets curve points from
    // its first component only. With three edges clear of the merged vertices and all having
    // curves, that makes 3 + 6 = 9 points against 3 + 2 = 5.
    const bool everyComponent = contour->IsActive() != 0;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      const bool startMerged = start == _Mother || start == _Father;
      const bool endMerged = end == _Mother || end == _Father;
      VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      const double length = edge->GetLengthOnTess();
      std::array<double, 3> point{};
      int segment = 0;
      // The merged vertices lie on both outer contours and would decide nothing. An edge running
      // between them gives its middle instead, for a length of 9 the point at 4.5; an edge
      // touching just one gives its other end.
      if (startMerged && endMerged)
      {
        if (curve)
        {
          curve->GetCoorOnTess(0.5 * length, segment, point.data());
          points.push_back(point);
        }
      }
      else if (VyrQelTopVertex* free = startMerged ? end : start)
      {
        free->GetCoor(point.data());
        points.push_back(point);
      }
      if (curve && (i == 0 || everyComponent))
      {
        // Sought again from the start of the curve: the middle may have left the hint past the
        // third, and a search only moves forward from its hint.
        segment = 0;
        curve->GetCoorOnTess(0.333333 * length, segment, point.data());
        points.push_back(point);
        curve->GetCoorOnTess(0.666666 * length, segment, point.data());
        points.push_back(point);
      }
    }

    VyrQelTopDomain* owner = nullptr;
    // Points are tried in order and the first conclusive one settles the whole contour.
    for (const std::array<double, 3>& point : points)
    {
      VyrQelTopEdgeUse* use1 = nullptr;
      VyrQelTopEdgeUse* use2 = nullptr;
      double closest1[3] = {};
      double closest2[3] = {};
      double ratio1 = 0.0;
      double ratio2 = 0.0;
      double distance1 = 1e+50;
      double distance2 = 1e+50;
      outer1->ClosestPointOnContour(point.data(), nullptr, use1, closest1, ratio1, distance1, 1);
      outer2->ClosestPointOnContour(point.data(), nullptr, use2, closest2, ratio2, distance2, 1);
      if (!use1 || !use2)
        return VYR_FAIL("a point has no closest use on one of the outer contours");
      // Different edges, or ratios apart by 0.001 or more, mean that the point sees two different
      // places on the outer contours. Ratios 0.420 and 0.430 on one edge take this branch; 0.4200
      // and 0.4205 count as the same place.
      if (use1->GetEdge() != use2->GetEdge() || std::fabs(ratio1 - ratio2) >= 0.001)
      {
        // The limit is squared, so the closest points must be more than 0.00001 apart for the
        // nearer contour to win; equal distances go to the second half. Closer than that, distance
        // says nothing and the next point is tried.
        if (VyrMathPoint(closest1).SquareDistanceTo(closest2) > 1e-10)
        {
          owner = distance1 < distance2 ? first : second;
          break;
        }
        continue;
      }
      // A point practically on the shared edge has no reliable side, so it is passed over.
      if (distance1 < 0.001 * scaleFactor && distance2 < 0.001 * scaleFactor)
        continue;
      // Both halves border the same edge here, so distance cannot separate them and the side of
      // the edge has to.
      const double side1 = use1->IsGeometricallyIn(point.data(), ratio1, simplificationSize);
      const double side2 = use2->IsGeometricallyIn(point.data(), ratio2, simplificationSize);
      // A zero is an undecided side, and the other one then decides alone: side1 = 0 with side2 <
      // 0 means outside the second half, hence the first. Two zeros leave the owner open.
      if (side1 == 0.0 || side2 == 0.0)
      {
        if (side1 > 0.0)
          owner = first;
        else if (side1 < 0.0)
          owner = second;
        else if (side2 < 0.0)
          owner = first;
        else if (side2 > 0.0)
          owner = second;
      }
      else if (side1 > 0.0 && side2 < 0.0)
        owner = first;
      else if (side1 < 0.0 && side2 > 0.0)
        owner = second;
      if (owner)
        break;
      // Reached when both sides carry the same sign or both are zero; the next point gets its
      // chance.
      Print().TraPrint("Direction de matiere incoherente %f, %f \n", side1, side2);
    }
    // Contours without a verdict wait until the others are placed, because the second pass reads
    // the domains of their neighbours.
    if (owner)
      owner->AddContour(contour);
    else
      setAside.push_back(contour);
  }

  // What no point placed: through the inactive edges at the end of its first use, or the connected
  // contours.
  auto isSetAside = [&](const VyrQelTopDomainContour* contour) {
    // The list is never shortened, so a contour placed during the second pass still counts as set
    // aside and does not serve as evidence for another inactive one.
    for (const VyrQelTopDomainContour* other : setAside)
      if (other == contour)
        return true;
    return false;
  };
  for (VyrQelTopDomainContour* contour : setAside)
  {
    VyrQelTopDomain* owner = nullptr;
    if (!contour->IsActive())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      contour->GetCurrentVerticesAt(0, start, end);
      VyrQelListOfTopologicalObject edges;
      if (end)
        end->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        if (!edge || edge->IsActive())
          continue;
        // The edge's first use in an active domain: an inactive edge lies in an inactive contour of
        // its own, which a new domain already took unless it is set aside too. Only the two new
        // domains may take the contour.
        VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
        VyrQelTopEdgeUse* use = uses.Next();
        VyrQelTopDomainContour* other = use ? use->GetContour() : nullptr;
        if (!other || isSetAside(other))
          continue;
        VyrQelTopDomain* domain = other->GetDomain();
        if (domain == first || domain == second)
        {
          owner = domain;
          break;
        }
      }
      if (!owner)
      {
        // With no usable neighbour the first half takes the contour by default, so that it does
        // not end up without a domain.
        Print().TraPrint("Echec de positionnement du contour %d \n",
                         static_cast<int>(contour->GetEdgeAt(0) ? contour->GetEdgeAt(0)->GetTag() : 0u));
        owner = first;
      }
    }
    else
    {
      VyrQelListOfTopologicalObject connected;
      VyrQelListOfTopologicalObject vertices;
      contour->GetConnectedContours(connected, vertices);
      int inFirst = 0;
      int inSecond = 0;
      // Neighbours lying in some other domain count for neither half.
      for (VyrQelTopDomainContour* other : VyrTyped<VyrQelTopDomainContour>(connected))
      {
        if (other && other->GetDomain() == first)
          ++inFirst;
        else if (other && other->GetDomain() == second)
          ++inSecond;
      }
      // The majority wins and a tie goes to the second half: 2 against 1 gives the first, 1
      // against 1 or 0 against 0 the second.
      owner = inFirst > inSecond ? first : second;
    }
    owner->AddContour(contour);
  }

  // Both halves lie on the same faces as the old domain, so each face is added to both.
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(old->GetFaces()))
  {
    if (!face)
      continue;
    first->AddFace(face);
    second->AddFace(face);
  }

  // The domain lists its isolated vertices among its parents.
  for (int i = old->GetNumberOfParents() - 1; i >= 0; --i)
  {
    // The walk runs backwards because removing a vertex shortens the parent list being read.
    VyrQelTopologicalObject* parent = old->GetParentAt(i);
    if (!parent || parent->GetDimension() != VyrQelTopologicalDimension::Vertex)
      continue;
    auto* vertex = static_cast<VyrQelTopVertex*>(parent);
    old->RemoveIsolatedVertex(vertex);
    VyrQelListOfTopologicalObject domains;
    vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    domains.RemoveDuplicate();
    // Once out of the old domain, the vertex is placed by the domains it is still connected to.
    // Exactly one names its new owner; with none or several it is reported and not added as
    // isolated.
    if (domains.Size() != 1)
    {
      Print().TraPrint("Vert %u No Longer Isolated %u\n", vertex->GetTag(), static_cast<unsigned>(domains.Size()));
      continue;
    }
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetAt(0));
    if (domain != first && domain != second)
      return VYR_FAIL("an isolated vertex lies in neither of the two domains");
    domain->AddIsolatedVertex(vertex);
  }
  return S_OK;
}

// Writes the operands in the order in which UnStream reads them; a field added, dropped or moved
// on one side must change on the other too.
void VyrQelTopOperMergeVertex::Stream()
{
  _MotherUseEdge = _MotherUse ? _MotherUse->GetEdge() : nullptr;
  _FatherUseEdge = _FatherUse ? _FatherUse->GetEdge() : nullptr;
  // The orientation is zero also when the use has no edge, so a nonzero value guarantees that
  // there is an edge to write.
  _MotherOrientation = _MotherUseEdge ? Orientation(_MotherUse) : 0;
  _FatherOrientation = _FatherUseEdge ? Orientation(_FatherUse) : 0;
  StreamOperatorVersion();
  StreamTopObject(_Mother);
  StreamTopObject(_Father);
  StreamUnsignedInt(&_DomainNumber);
  StreamShort(&_Mode);
  StreamShort(&_MotherOrientation);
  StreamShort(&_FatherOrientation);
  // The edges are optional records. Orientations -1 and 0 are followed by one edge, the mother's,
  // and then by the undo flag.
  if (_MotherOrientation != 0)
    StreamTopObject(_MotherUseEdge);
  if (_FatherOrientation != 0)
    StreamTopObject(_FatherUseEdge);
  StreamInt(&_UndoFlag);
  if (_Mother && _Father && _Domain && _MergeVertex)
    VyrQelTraceServices::_MshRef->TraPrint(
        "Stream   %-40s VtxMother%9u VtxFather%9u Domain%9u VtM%9u MaxOp%9u\n", IsA(), _Mother->GetTag(),
        _Father->GetTag(), _DomainNumber, _MergeVertex->GetTag(), GetMaxStreamNumber());
}

// Rebuilds the operands from the stream and does not perform the merge. All fields are read before
// they are validated, so a rejected record has still been consumed to its end.
HRESULT VyrQelTopOperMergeVertex::UnStream()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  if (!store)
    return VYR_FAIL("the topology has no operator store to read the merge from");
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* mother = UnStreamTopObject();
  VyrQelTopologicalObject* father = UnStreamTopObject();
  const unsigned domainNumber = UnStreamUnsignedInt();
  const short mode = UnStreamShort();
  const short motherOrientation = UnStreamShort();
  const short fatherOrientation = UnStreamShort();
  VyrQelTopologicalObject* motherEdge = motherOrientation != 0 ? UnStreamTopObject() : nullptr;
  VyrQelTopologicalObject* fatherEdge = fatherOrientation != 0 ? UnStreamTopObject() : nullptr;
  const int undoFlag = UnStreamInt();
  if (!mother || mother->GetTopManager() != manager || mother->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return VYR_FAIL("the recorded vertex to keep is not a vertex of this topology");
  if (!father || father->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return VYR_FAIL("the recorded vertex to merge is not a vertex");
  // The domain was written as a plain number rather than as an object, so the operator store has
  // to look it up.
  VyrQelTopologicalObject* domain = store->GetObjectFromStreamNumber(domainNumber);
  if (!domain || domain->GetDimension() != VyrQelTopologicalDimension::Domain)
    return VYR_FAIL("the recorded domain is not a domain");
  // An edge is required only where the orientation announced one; the lookup below casts it
  // without a further test.
  if (motherOrientation != 0 && (!motherEdge || motherEdge->GetDimension() != VyrQelTopologicalDimension::Edge))
    return VYR_FAIL("the recorded edge of the kept vertex is not an edge");
  if (fatherOrientation != 0 && (!fatherEdge || fatherEdge->GetDimension() != VyrQelTopologicalDimension::Edge))
    return VYR_FAIL("the recorded edge of the merged vertex is not an edge");
  auto* theDomain = static_cast<VyrQelTopDomain*>(domain);
  // A use is found back as the first one of its edge with the recorded orientation in the domain.
  auto findUse = [theDomain](VyrQelTopologicalObject* object, short orientation) -> VyrQelTopEdgeUse* {
    // An orientation other than 1 or -1 gives no use. The operand is then null, and the check and
    // the merge let the modifier work out the uses from the vertices and the domain.
    if (!object || (orientation != 1 && orientation != -1))
      return nullptr;
    for (VyrQelTopEdgeUse* use = static_cast<VyrQelTopEdge*>(object)->GetFirstUse(); use; use = use->GetNextRadial())
    {
      const bool positive = use->IsPositive() != 0;
      if (positive != (orientation == 1))
        continue;
      if (use->GetContour() && use->GetContour()->GetDomain() == theDomain)
        return use;
    }
    return nullptr;
  };
  // Going through the setter also clears earlier results and takes the domain number afresh from
  // the domain just found.
  SetOperands(static_cast<VyrQelTopVertex*>(mother), static_cast<VyrQelTopVertex*>(father), theDomain,
              findUse(motherEdge, motherOrientation), findUse(fatherEdge, fatherOrientation), mode, undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s VtxMother%9u VtxFather%9u Domain%9u MaxOp%9u\n", IsA(),
                                         mother->GetTag(), father->GetTag(), _DomainNumber, GetMaxStreamNumber());
  return S_OK;
}

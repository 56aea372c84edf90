/*
 * Collapses an edge to a single vertex: its two end vertices are merged, its uses leave their
 * contours, and the edge is marked Collapsed. SetEdge or UnStream sets the edge, InternalCheck
 * calls IsCollapsable, which may fill in the merge status through IsMergeable, and Run calls
 * Collapse, which relies on that status. IsMergeable judges each end vertex apart, then weighs
 * merge priorities and border angles to pick the vertex that stays. IsGeometricallyCollapsable is
 * a separate test on the normals along the edge. A loop edge has one vertex already, so it is
 * collapsed without a merge.
 */
#include "VyrQelTopOperCollapseEdge.h"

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
#include "VyrResult.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisualization.h"
#include "VyrMathVector.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCollapseEdge, VyrQelTopOperator, "VyrQelTopOperator040");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCollapseEdge);

namespace
{
constexpr int kStepMinimum = 10;
constexpr int kStepMaximum = 100;
constexpr int kStepSimplification = 30;
constexpr int kStepSimplified = 40;
constexpr double kCornerCosine = 0.5;     // above 60 degrees between the border edges
constexpr double kStraightCosine = 0.866; // below 30 degrees
constexpr double kFoldCosine = -0.707;    // a fold of more than 135 degrees
constexpr int kNormalSamples = 5;

int StepOf(const VyrQelTopManager* manager) { return static_cast<int>(manager->GetStep()); }
bool Printing() { return VyrQelTopPrint::Get() != nullptr; }

bool IsLocked(const VyrQelTopologicalObject* object)
{
  return object->HasStatus(VyrQelTopStatus::PermanentlyLocked) || object->HasStatus(VyrQelTopStatus::TemporarilyLocked);
}

// The external edges of a vertex.
VyrQelListOfTopologicalObject ExternalEdgesOf(const VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges(1);
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, static_cast<int>(VyrQelTopStatus::External), 0);
  return edges;
}

// Whether another parent edge of the vertex, external or not, carries both locks.
bool HasDoublyLockedEdge(const VyrQelTopVertex* vertex, const VyrQelTopEdge* edge)
{
  // Both bits must stand on the same edge. One edge with the permanent lock and another with the
  // temporary lock do not count together, because each status is masked and compared with the full
  // pair.
  const int both = static_cast<int>(VyrQelTopStatus::PermanentlyLocked) | static_cast<int>(VyrQelTopStatus::TemporarilyLocked);
  VyrQelListOfTopologicalObject parents(1);
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, parents, 0, 0);
  for (VyrQelTopologicalObject* other : parents)
    if (other != edge && (other->GetStatus() & both) == both)
      return true;
  return false;
}

bool IsLoopEdge(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  return first && first == second;
}

// Whether a vertex of the edge may move into the other; 0 ends the whole test (a meshed domain).
enum class Verdict { Mergeable, NotMergeable, Stop };

// Counts what stands around the vertex on its external edges, then decides from the totals.
// NotMergeable speaks for this vertex alone, and IsMergeable may still use the other end; Stop
// makes IsMergeable give up on the edge.
Verdict JudgeVertex(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, unsigned char constraintCheck,
                    unsigned char lockCheck)
{
  VyrQelTopManager* manager = vertex->GetTopManager();
  if (!manager)
    return Verdict::NotMergeable;
  const int step = StepOf(manager);
  if (step < kStepSimplified && constraintCheck && vertex->HasStatus(VyrQelTopStatus::Constraint))
  {
    if (Printing())
      VyrQelTraceServices::_Print->TraPrint("vt %u non Mergeable : IsConstraint \n", vertex->GetTag());
    return Verdict::NotMergeable;
  }
  if (step == kStepSimplification && IsLocked(vertex))
  {
    if (Printing())
      VyrQelTraceServices::_Print->TraPrint("vt %u non Mergeable : Temporary or permanently lock\n", vertex->GetTag());
    return Verdict::NotMergeable;
  }
  int constraints = 0;
  int locked = 0;
  int nonManifold = 0;
  int specified = 0;
  int freeSides = 0;
  const VyrQelListOfTopologicalObject externals = ExternalEdgesOf(vertex);
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(externals))
  {
    if (other->IsFrozen())
      return Verdict::NotMergeable;
    constraints += other->HasStatus(VyrQelTopStatus::Constraint) ? 1 : 0;
    locked += IsLocked(other) ? 1 : 0;
    nonManifold += other->GetDegree(0) > 2 ? 1 : 0;
    VyrIQelStSpec* spec = nullptr;
    const VyrQelSpecOfType kind = other->HasASpec(spec, 1);
    // A CaptureObject specification on an edge is tolerated, while on a domain a specification of
    // whatever kind counts. The total is only compared with zero, so counting a domain once per
    // use changes nothing.
    specified += kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::CaptureObject ? 1 : 0;
    for (VyrQelTopEdgeUse* use = other->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelTopDomainContour* contour = use->GetContour();
      VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
      if (!domain)
        continue;
      VyrIQelStSpec* domainSpec = nullptr;
      if (domain->HasASpec(domainSpec, 1) != VyrQelSpecOfType::None)
        ++specified;
      // At step 30 a domain that already has a mesh must not change, so the whole edge is given up
      // rather than this vertex alone.
      if (step == kStepSimplification)
        if (VyrIQelStPartition* partition = manager->GetPartitionFromTag(domain->GetTag());
            partition && partition->GetMeshState() != VyrQelStMeshEmpty)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrQelTopOperCollapseEdge::IsMergeable: Domain already meshed around Vertex:%u\n", vertex->GetTag());
          return Verdict::Stop;
        }
    }
    if (other == edge)
      continue;
    if (!IsLoopEdge(other) && other->HasStatus(VyrQelTopEdgeStatus::Free))
      ++freeSides;
    if (step >= kStepSimplified && other->IsInCleanedHole())
      ++freeSides;
  }
  if (step < kStepSimplified && (specified > 0 || (constraintCheck && constraints > 0)))
    return Verdict::NotMergeable;
  if (lockCheck && locked > 0)
    return Verdict::NotMergeable;
  // Free sides are counted on the other edges at the vertex, not on the one to collapse. With none
  // the vertex can move. With one, the edge must be active and have a nonzero degree. With two,
  // moving is accepted only when the edge is active with degree 1 and exactly one external edge at
  // the vertex has a degree above 2. Three or more are refused.
  switch (freeSides)
  {
  case 0: return Verdict::Mergeable;
  case 1: return edge->GetDegree(0) != 0 && edge->IsActive() ? Verdict::Mergeable : Verdict::NotMergeable;
  case 2:
    if (nonManifold == 1 && edge->GetDegree(0) == 1 && edge->IsActive())
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopOperCollapseEdge::IsMergeable: On tolere le collapse pour le vertex %u, de l'edge %uEdge=%u\n",
          vertex->GetTag(), edge->GetTag(), edge->GetTag());
      return Verdict::Mergeable;
    }
    return Verdict::NotMergeable;
  default: return Verdict::NotMergeable;
  }
}

// The only other external edge of the vertex of the same kind as the collapsed one, or null.
VyrQelTopEdge* OnlySameKindEdge(const VyrQelTopVertex* vertex, const VyrQelTopEdge* edge, bool free)
{
  // Two candidates are as useless as none, since the angle at the vertex is measured against a
  // single continuing edge: the count must be exactly 1 to give a result.
  VyrQelTopEdge* found = nullptr;
  int count = 0;
  for (VyrQelTopologicalObject* object : ExternalEdgesOf(vertex))
  {
    if (object == edge)
      continue;
    const bool sameKind = free ? object->HasStatus(VyrQelTopEdgeStatus::Free) != 0
                               : object->HasStatus(VyrQelTopStatus::Constraint) != 0;
    if (sameKind)
    {
      found = static_cast<VyrQelTopEdge*>(object);
      ++count;
    }
  }
  return count == 1 ? found : nullptr;
}

double TangentCosine(const VyrQelTopEdge* edge, const VyrQelTopEdge* other, const VyrQelTopVertex* vertex)
{
  double t1[3] = {0.0, 0.0, 0.0};
  double t2[3] = {0.0, 0.0, 0.0};
  edge->GetTangentOnTess(vertex, t1, 0.0, 0);
  other->GetTangentOnTess(vertex, t2, 0.0, 0);
  // The absolute value drops the sense of the tangents. With unit tangents, a straight run gives 1
  // whether they point the same way or opposite ways, and a right angle gives 0.
  return std::abs(t1[0] * t2[0] + t1[1] * t2[1] + t1[2] * t2[2]);
}

VyrQelListOfTopologicalObject DomainsAround(const VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject domains(1);
  vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  return domains;
}
}  // namespace

VyrQelTopOperCollapseEdge::VyrQelTopOperCollapseEdge() : VyrQelTopOperator(40)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperCollapseEdge::SetEdge(VyrQelTopEdge* edge, std::int16_t mergeStatus, int undoFlag)
{
  _Edge = edge;
  _MergeStatus = mergeStatus;
  _UndoFlag = undoFlag;
  _ResultVertex = nullptr;
  Reset();
}

void VyrQelTopOperCollapseEdge::Stream()
{
  // Nothing is written before a collapse has given a result vertex: SetEdge clears it and Collapse
  // sets it. The vertex is only traced and is not part of the record, so UnStream reads just the
  // edge, the merge status and the undo flag.
  if (!_Edge || !_ResultVertex)
    return;
  StreamOperatorVersion();
  StreamTopObject(_Edge);
  StreamShort(&_MergeStatus);
  StreamInt(&_UndoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u Vt%9u MaxOp%9u\n", IsA(), _Edge->GetTag(),
                                         _ResultVertex->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCollapseEdge::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_FAIL;
  const std::int16_t mergeStatus = UnStreamShort();
  const int undoFlag = UnStreamInt();
  SetEdge(static_cast<VyrQelTopEdge*>(object), mergeStatus, undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Ed%9u MaxOp%9u\n", IsA(), _Edge->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperCollapseEdge::InternalCheck()
{
  if (FAILED(CheckStep(kStepMinimum, kStepMaximum)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Edge)
    return E_UNEXPECTED;
  if (_Edge->GetTag() == 0 || _Edge->GetTopManager() != GetTopologyManager())
    return VYR_FAIL("the edge is deleted or belongs to another topology");
  // IsCollapsable takes the merge status by reference, so a NotDecided value in _MergeStatus is
  // replaced here by the one IsMergeable picks. Collapse needs it for an edge with two distinct
  // vertices.
  if (!IsCollapsable(_Edge, _MergeStatus, 1))
    return VYR_FAIL("the edge cannot be collapsed");
  if (_MergeStatus == KeepFirst || _MergeStatus == KeepSecond || _MergeStatus == BothMove)
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("CollpaseEdge %u : StatusMerge invalide %i\n", _Edge->GetTag(), _MergeStatus);
  return VYR_FAIL("the edge's merge status is invalid");
}

HRESULT VyrQelTopOperCollapseEdge::Run()
{
  if (!_Edge)
    return E_FAIL;
  const HRESULT collapsed = Collapse();
  if (collapsed < 0)
  {
    VyrQelTraceServices::_Print->TraPrint("CollapseEdge Tag %u : FAILED\n", _Edge->GetTag());
    return collapsed;
  }
  return _ResultVertex ? S_OK : E_FAIL;
}

bool VyrQelTopOperCollapseEdge::IsCollapsable(VyrQelTopEdge* edge, std::int16_t& mergeStatus,
                                              std::int16_t angleRefinement)
{
  VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
  if (!manager || !edge->IsActive() || !edge->GetFirstUse() || edge->IsFrozen() ||
      !edge->HasStatus(VyrQelTopStatus::External))
    return false;
  VyrQelTopVertex* mother = nullptr;
  VyrQelTopVertex* father = nullptr;
  edge->GetCurrentVertices(mother, father);
  if (!mother || !father)
    return false;
  if (edge->HasStatus(VyrQelTopEdgeStatus::Free) && edge->HasStatus(VyrQelTopStatus::Constraint))
    return false;
  if (StepOf(manager) == kStepSimplification)
  {
    if (edge->HasStatus(VyrQelTopStatus::Constraint))
      return false;
    // At step 30 a locked edge may go only if each end vertex has another edge with both locks.
    // Such an edge at one end only is not enough.
    if (IsLocked(edge) && !(HasDoublyLockedEdge(mother, edge) && HasDoublyLockedEdge(father, edge)))
      return false;
  }
  // A status chosen by the caller is kept and skips IsMergeable altogether. A status decided here
  // is written back to the caller even when a later test refuses the collapse.
  if (mergeStatus == NotDecided)
    mergeStatus = IsMergeable(edge, 1, 0, static_cast<std::uint16_t>(angleRefinement));
  if (mergeStatus == NotDecided)
    return false;
  if (mother == father)
  {
    VyrQelTraceServices::_Print->TraPrint("Collapse d'edge en boucle Tag %u ", edge->GetTag());
    VyrQelTraceServices::_Print->TraPrint("ResultVertex = vertex existant Tag %u\n", mother->GetTag());
  }
  if (mother->IsInWire())
  {
    VyrQelTraceServices::_Print->TraPrint("PAS DE COLLPASE : mother Tag %u in Wire \n", mother->GetTag());
    return false;
  }
  if (father->IsInWire())
  {
    VyrQelTraceServices::_Print->TraPrint("PAS DE COLLPASE : father Tag %u in Wire \n", father->GetTag());
    return false;
  }
  return true;
}

std::int16_t VyrQelTopOperCollapseEdge::IsMergeable(VyrQelTopEdge* edge, unsigned char constraintCheck,
                                                    unsigned char lockCheck, std::uint16_t angleRefinement)
{
  if (!edge)
    return NotDecided;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  if (!first || !second)
    return NotDecided;
  const Verdict firstVerdict = JudgeVertex(first, edge, constraintCheck, lockCheck);
  if (firstVerdict == Verdict::Stop)
    return NotDecided;
  const Verdict secondVerdict = JudgeVertex(second, edge, constraintCheck, lockCheck);
  if (secondVerdict == Verdict::Stop)
    return NotDecided;
  const bool firstMergeable = firstVerdict == Verdict::Mergeable;
  const bool secondMergeable = secondVerdict == Verdict::Mergeable;
  if (!firstMergeable && !secondMergeable)
    return NotDecided;

  // On equal priorities the verdicts decide, and the vertex that cannot move is the one kept: if
  // only the first is mergeable, the first moves and the result is KeepSecond. BothMove needs both
  // verdicts.
  const int p1 = VyrQelTopOperMergeVertex::GetMergePriority(first);
  const int p2 = VyrQelTopOperMergeVertex::GetMergePriority(second);
  std::int16_t status = NotDecided;
  if (p1 > p2)
    status = KeepFirst;
  else if (p1 < p2)
    status = KeepSecond;
  else
    status = firstMergeable && secondMergeable ? BothMove : firstMergeable ? KeepSecond : KeepFirst;

  const bool free = edge->HasStatus(VyrQelTopEdgeStatus::Free) != 0;
  // A free or constrained edge keeps a corner rather than moving it. If the line turns by 80
  // degrees at the first vertex and by 10 at the second, c1 is about 0.17 and c2 about 0.98, so
  // the first is kept. Turns of 45 degrees at both ends give 0.71 twice, which meets neither limit
  // and leaves BothMove as it was.
  if (angleRefinement && status == BothMove && (free || edge->HasStatus(VyrQelTopStatus::Constraint)))
  {
    VyrQelTopEdge* atFirst = OnlySameKindEdge(first, edge, free);
    VyrQelTopEdge* atSecond = OnlySameKindEdge(second, edge, free);
    if (atFirst && atSecond)
    {
      const double c1 = TangentCosine(edge, atFirst, first);
      const double c2 = TangentCosine(edge, atSecond, second);
      if (c1 < kCornerCosine && c2 > kStraightCosine)
        status = KeepFirst;
      else if (c2 < kCornerCosine && c1 > kStraightCosine)
        status = KeepSecond;
    }
  }
  return status;
}

bool VyrQelTopOperCollapseEdge::IsGeometricallyCollapsable(VyrQelTopEdge* edge)
{
  if (!edge || edge->GetDegree(0) > 2)
    return false;
  VyrQelTopManager* manager = edge->GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return false;
  VyrQelTopEdgeUse* first = edge->GetFirstUse();
  VyrQelTopEdgeUse* second = first ? first->GetNextRadial() : nullptr;
  if (!first || (second && second->GetNextRadial()))
    return false;
  const double length = edge->GetLengthOnTess();
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  edge->GetRadius(0.0, length, minimum, maximum, mean);
  // A smallest radius above the largest mesh size is taken as too little curvature to matter, so
  // the normals are not sampled.
  if (minimum > manager->GetMeshSpecs()->GetMaxSize())
    return true;
  VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTopOperCollapseEdge::IsGeometricallyCollapsable Edge=%u, minRadius=%g, maxRadius=%g, avgRadius=%g\n",
      edge->GetTag(), minimum, maximum, mean);
  std::vector<VyrMathVector> normals;
  for (int i = 0; i < kNormalSamples; ++i)
  {
    // Five samples go from end to end: a length of 8 gives 0, 2, 4, 6 and 8. The clamp keeps
    // rounding from pushing the last one past the end.
    const double abscissa = std::clamp(i * length * 0.25, 0.0, length);
    double normal[3] = {0.0, 0.0, 0.0};
    if (FAILED(first->GetNormalOnTess(abscissa, normal, nullptr)))
      continue;
    VyrMathVector sample(normal[0], normal[1], normal[2]);
    if (second)
    {
      double other[3] = {0.0, 0.0, 0.0};
      if (FAILED(second->GetNormalOnTess(abscissa, other, nullptr)))
        continue;
      sample = sample + VyrMathVector(other[0], other[1], other[2]);
      const double norm = sample.Norm();
      if (norm < DBL_EPSILON)
        continue;
      sample = sample / norm;
    }
    normals.push_back(sample);
  }
  if (normals.empty())
    return false;
  // Samples are compared in pairs, not just with their neighbours, so a slow turn along the edge
  // is caught as well. Unit normals 150 degrees apart give -0.87 and refuse the collapse; 120
  // degrees give -0.5 and pass.
  for (std::size_t i = 0; i < normals.size(); ++i)
    for (std::size_t j = i + 1; j < normals.size(); ++j)
      if (normals[i] * normals[j] < kFoldCosine)
        return false;
  return true;
}

HRESULT VyrQelTopOperCollapseEdge::Collapse()
{
  if (!_Edge || !_Edge->IsActive())
    return VYR_FAIL("the edge to collapse is missing or inactive");
  VyrQelTopManager* manager = _Edge->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  if (_Edge->HasStatus(VyrQelTopEdgeStatus::Collapsed))
    return S_OK;
  VyrQelTopVertex* va = nullptr;
  VyrQelTopVertex* vb = nullptr;
  _Edge->GetCurrentVertices(va, vb);
  if (!va || !vb)
    return VYR_FAIL("the edge to collapse has lost a current vertex");
  const bool loop = va == vb;
  if (loop)
    _ResultVertex = va;
  else if (_MergeStatus == NotDecided)
    return VYR_FAIL("no merge was decided for the edge's two vertices");
  // Read before the merge and the removal of the uses, which change the degrees. It holds for an
  // edge that meets no other at either end, or for a loop alone on its vertex, where degree 2 is
  // the loop's own two ends. The vertex left over is then put into its domains at the end.
  const bool isolated = (va->GetDegree(0) == 1 && vb->GetDegree(0) == 1) || (va->GetDegree(0) == 2 && _Edge->IsLoop());

  VyrQelListOfTopologicalObject copiedDomains;
  VyrQelListOfTopologicalObject copies;
  if (_UndoFlag == 1)
  {
    // Edge, vertices and children are registered or copied before the first change to them; later
    // the copies also tell which domains to leave out of the display update.
    manager->RegisterObjectModification(_Edge, -1);
    manager->RegisterObjectModification(va, -1);
    manager->RegisterObjectModification(vb, -1);
    if (loop)
      manager->RegisterObjectModification(_ResultVertex, -1);
    if (FAILED(_Edge->CopyChildren(copiedDomains, copies)))
      return VYR_FAIL("the children of the collapsed edge cannot be copied");
  }

  VyrQelListOfTopologicalObject domains(1);
  // Only domains around a vertex that moves are affected: KeepFirst takes those of vb, KeepSecond
  // those of va, BothMove takes both. A loop takes those of vb whatever its status, as va is the
  // same vertex.
  if (_MergeStatus == KeepFirst || _MergeStatus == BothMove || loop)
    domains.Append(DomainsAround(vb));
  if (_MergeStatus == KeepSecond || _MergeStatus == BothMove)
    domains.Append(DomainsAround(va));
  // A domain that touches both ends comes in twice with BothMove. The duplicates must go, because
  // the size of this list is compared with 3 at the end.
  domains.RemoveDuplicate();

  if (VyrIQelTopology* topology = manager->GetTopology())
  {
    VyrIQelTopologyVisualization_var visualization(topology);
    if (visualization)
      for (VyrQelTopologicalObject* domain : domains)
        if (!copies.Contains(domain))
          visualization->ShowModified(domain);
  }

  if (!loop)
  {
    _ResultVertex = manager->CreateVertexMerge(va, vb, _MergeStatus, _Edge);
    if (!_ResultVertex)
      return VYR_FAIL("the edge's two vertices cannot be merged");
  }
  VyrQelListOfTopologicalObject internal;
  if (FAILED(_Edge->GetInternalVertices(internal, 1)))
    VyrQelTraceServices::_Print->TraPrint("GetInternalVertices edge %u : KO\n", _Edge->GetTag());
  // Vertices inside the edge get the result vertex as their HChild, and
  // VyrQelTopOperActivateVertex::IsTopologicallyActivable refuses a vertex that has one, so they
  // cannot be activated on an edge that is gone. A failure to list them is only traced.
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(internal))
    if (VyrQelTopVertex* current = vertex->GetCurrentVertex())
      current->SetHChild(_ResultVertex);
  if (_UndoFlag == 1)
    for (VyrQelTopologicalObject* edge : ExternalEdgesOf(_ResultVertex))
      manager->RegisterObjectModification(edge, -1);

  VyrQelListOfTopologicalObject faces(1);
  _Edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 1);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    domain->AddFaces(faces);

  // The uses are copied into a vector first, because RemoveComponent may change the radial chain
  // that the loop would otherwise follow.
  std::vector<VyrQelTopEdgeUse*> uses;
  for (VyrQelTopEdgeUse* use = _Edge->GetFirstUse(); use; use = use->GetNextRadial())
    uses.push_back(use);
  VyrQelTopDomain* lastRegistered = nullptr;
  for (VyrQelTopEdgeUse* use : uses)
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    if (!contour)
      continue;
    VyrQelTopDomain* domain = contour->GetDomain();
    const int removed = contour->RemoveComponent(use);
    if (removed < 0)
    {
      VyrQelTraceServices::_Print->TraPrint("Collapse edge Tag: %u    ", _Edge->GetTag());
      VyrQelTraceServices::_Print->TraPrint("Contour %u ->Remove(edgeuse %x)  renvoie  %i\n", contour->GetTag(),
                                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(use)), removed);
      return VYR_FAIL("a use of the collapsed edge cannot leave its contour");
    }
    // A contour that loses its last component is removed, and a domain left without active
    // contours is switched off.
    if (domain && contour->GetNumberOfComponents() == 0)
    {
      domain->RemoveContour(contour, 1, 0);
      if (domain->GetNumberOfActiveContour() == 0)
        domain->SetNotActive();
    }
    if (_UndoFlag == 1 && domain && domain != lastRegistered)
    {
      manager->RegisterObjectCreation(domain, -1);
      lastRegistered = domain;
    }
  }

  _Edge->SetNotFlag(VyrQelTopStatus::External);
  _Edge->SetFlag(VyrQelTopEdgeStatus::Collapsed);
  manager->InvalidatePartitionManager();
  _Edge->SetFlag(VyrQelTopStatus::Modified);
  _ResultVertex->InvalidateLengthOfConnectedContours();
  _ResultVertex->UpdateTessOfConnectedEdges(1);

  const VyrQelListOfTopologicalObject around = DomainsAround(_ResultVertex);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(around))
  {
    // The walk runs backwards because RemoveIsolatedVertex can take a parent out of the list being
    // read; going down, the parents still to be visited keep their index.
    for (int i = domain->GetNumberOfParents() - 1; i >= 0; --i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (!parent || parent->GetDimension() != VyrQelTopologicalDimension::Vertex)
        continue;
      auto* vertex = static_cast<VyrQelTopVertex*>(parent);
      double distance = 0.0;
      // The answer -1 is taken as the vertex still lying in this domain, so it stays. Otherwise it
      // is moved to the first domain around the result vertex that answers -1. The distance is not
      // used.
      if (domain->IsOutside(vertex->GetPointOnSupport(), distance, 1) == -1)
        continue;
      domain->RemoveIsolatedVertex(vertex);
      VyrQelTraceServices::_Print->TraPrint("Supression du vertex: %u lors du collapse edge: %u du domaine: %u \n",
                                            vertex->GetTag(), _Edge->GetTag(), domain->GetTag());
      for (VyrQelTopDomain* target : VyrTyped<VyrQelTopDomain>(around))
      {
        if (target->IsOutside(vertex->GetPointOnSupport(), distance, 1) != -1)
          continue;
        target->AddIsolatedVertex(vertex);
        VyrQelTraceServices::_Print->TraPrint(
            "Repositionnement du vertex: %u lors du collapse edge: %u dans le domaine: %u \n", vertex->GetTag(),
            _Edge->GetTag(), target->GetTag());
        break;
      }
    }
  }

  if (isolated)
  {
    // An isolated edge is expected to have fewer than three domains around the vertices that move;
    // more are logged as an invalid topology without failing the collapse. The result vertex has
    // no edge left to hold it, so the active domains around it take it as an isolated vertex.
    if (domains.Size() < 3)
    {
      for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(around))
        if (object->IsActive())
          object->AddIsolatedVertex(_ResultVertex);
    }
    else
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Invalid Topology\"", E_FAIL);
  }
  // A loop creates no vertex: its result is va, already registered as modified, so only a merged
  // vertex is registered as new.
  if (_UndoFlag == 1 && !loop)
    manager->RegisterObjectCreation(_ResultVertex, -1);
  return S_OK;
}

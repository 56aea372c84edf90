// Whether a vertex of the topology may be inactivated: the topological test (the step of the
// topology, locks and constraints, the meshes and specifications around it, the edges it joins) and
// the geometric one (the tangents of its two edges).
#include "VyrQelTopOperInactivateVertex.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInactivateVertexLocal.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopStudioServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace VyrQelTopInactivateVertexLocal;

namespace
{
  // The steps are held as plain integers because the tests below compare them with < and >= as
  // well as ==, so they depend on the numeric order of the step enumeration.
  constexpr int kStepClustered = VyrQelStepClusteringDone;
  constexpr int kStepSimplificationDone = VyrQelStepAutoSimplifDone;
  constexpr int kStepPostMeshSimplification = VyrQelStepPostMeshSimplifRunning;
  constexpr int kStepRemoveGuides = VyrQelStepRemoveGuidesRunning;
  // Of the topology size: a constrained edge next to one longer than this keeps the vertex.
  constexpr double kConstraintLengthRatio = 0.03;
  // Of the topology size: the length over which tessellation tangents are measured.
  constexpr double kTangentLengthRatio = 0.2;
  // A cosine above this makes two curves of an external vertex nearly straight.
  constexpr double kNearlyStraightCosine = 0.5;

  // Adding 1.0 makes the test absolute: a length counts as zero when it is lost in the rounding of
  // 1.0, at about 1e-16. So 1e-17 is zero and 1e-15 is not.
  bool IsZeroLength(const VyrQelTopEdge* edge) { return edge->GetLengthOnTess() + 1.0 == 1.0; }

  // Looks at the current ends of the edge, where IsNativeEndOf looks at its native ones. The test
  // on vertex keeps a null vertex from matching an edge whose end is missing.
  bool IsEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return vertex && (start == vertex || end == vertex);
  }

  // +1 when the edges follow each other, -1 when they meet head to head or tail to tail.
  double ChainSign(const VyrQelTopEdge* first, const VyrQelTopEdge* second)
  {
    // With first running A to V and second V to B, e1 == s2 gives +1. With second running B to V
    // nothing matches and the result is -1, which turns the opposed tangents of a straight passage
    // back into a cosine of +1.
    VyrQelTopVertex* s1 = nullptr;
    VyrQelTopVertex* e1 = nullptr;
    VyrQelTopVertex* s2 = nullptr;
    VyrQelTopVertex* e2 = nullptr;
    first->GetCurrentVertices(s1, e1);
    second->GetCurrentVertices(s2, e2);
    return (e1 == s2 || s1 == e2) ? 1.0 : -1.0;
  }

  // The sign makes +1 mean straight on, whichever way the two edges run. The clamp absorbs
  // rounding, so a limit of -1.0 accepts every angle: a raw product of -1.0000000002 would
  // otherwise fall below it.
  double OrientedCosine(double sign, const double* t1, const double* t2)
  {
    return std::clamp(sign * (VyrMathVector(t1) * VyrMathVector(t2)), -1.0, 1.0);
  }

  // The oriented cosine of the geometric tangents of two edges at vertex; false when one is missing.
  bool GeometricCosine(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second, double& cosine)
  {
    double t1[3] = {0.0, 0.0, 0.0};
    double t2[3] = {0.0, 0.0, 0.0};
    // On failure cosine is left untouched, so a caller keeps the value of its previous measure.
    if (FAILED(first->GetGeomTangent(vertex, t1)) || FAILED(second->GetGeomTangent(vertex, t2)))
      return false;
    cosine = OrientedCosine(ChainSign(first, second), t1, t2);
    return true;
  }

  void MeshedEdgeTrace(const VyrQelTopVertex* vertex)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopOperInactivateVertex::IsTopologicallyInactivable: Inactivate Vertex not possible for meshed edge %u\n",
        vertex->GetTag());
  }

  void UserMeshTrace(const VyrQelTopVertex* vertex)
  {
    VyrQelTraceServices::_Print->TraPrint("Inactivate Vertex not possible sur edge USERMESH %u\n", vertex->GetTag());
  }

  // Whether an active domain on a side of edge holds a partition that is not empty.
  bool HasMeshedDomain(VyrQelTopManager* manager, VyrQelTopEdge* edge)
  {
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomain* domain = DomainOf(use);
      if (!domain || !domain->IsActive())
        continue;
      VyrIQelStPartition* partition = manager->GetPartitionFromTag(domain->GetTag());
      if (partition && partition->GetMeshState() != VyrQelStMeshEmpty)
        return true;
    }
    return false;
  }

  // The domains on the sides of edge must be empty, and their specs must let the vertex go.
  bool DomainsAcceptInactivation(VyrQelTopManager* manager, VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
  {
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomain* domain = DomainOf(use);
      if (!domain || !domain->IsActive())
        continue;
      VyrIQelStPartition* partition = manager->GetPartitionFromTag(domain->GetTag());
      // A domain without a partition has no mesh to protect and no specification to ask, so it
      // does not hold the vertex.
      if (!partition)
        continue;
      if (partition->GetMeshState() != VyrQelStMeshEmpty)
        return false;
      VyrIQelStSpec* spec = partition->GetActiveSpec();
      VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
      if (!implementation)
        continue;
      // The kind of specification is recognised by a piece of its class name. Both mapped names
      // have to be searched, since "MappedSpec" does not occur inside "MappedFreeSpec". A type
      // that matches none of the names raises no objection.
      const VyrUnicodeString type(implementation->IsA());
      if (type.SearchSubString("BeadSpec", 0) >= 0)
      {
        if (vertex->HasStatus(VyrQelTopStatus::Constraint))
          return false;
      }
      else if (type.SearchSubString("MappedFreeSpec", 0) >= 0 || type.SearchSubString("MappedSpec", 0) >= 0)
      {
        // A mapped domain with two active contours accepts without looking at corners. With one
        // contour the vertex must be known not to be a corner: -1 accepts, while 0 to 3 (a corner)
        // and -2 (corners not determined) both refuse. Any other number of contours refuses.
        const int contours = domain->GetNumberOfActiveContour();
        if (contours == 2)
          continue;
        if (contours != 1 || VyrQelTopOperInactivateVertex::GetMappedCornerIndex(vertex, spec, partition) != -1)
          return false;
      }
    }
    return true;
  }

  // None belongs to this group and to the capture one below, so an edge without a specification
  // can be paired with an edge of either kind.
  bool IsSurfaceKind(VyrQelSpecOfType kind) { return kind == VyrQelSpecOfType::None || kind == VyrQelSpecOfType::Surface; }
  bool IsCaptureObjectKind(VyrQelSpecOfType kind)
  {
    return kind == VyrQelSpecOfType::None || kind == VyrQelSpecOfType::CaptureObject;
  }

  // Every use of first in a contour has a use of second just before or after it in that contour.
  bool PassesThroughEveryContour(VyrQelTopEdge* first, VyrQelTopEdge* second)
  {
    VyrQelTopEdgeUseIterator uses(first, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      // A use outside a contour sets no condition. Only the uses of first are walked here; the
      // caller has compared the degrees of the two edges beforehand.
      VyrQelTopDomainContour* contour = use->GetContour();
      if (!contour)
        continue;
      bool neighbour = false;
      VyrQelTopEdgeUseIterator others(second, 0, nullptr);
      while (VyrQelTopEdgeUse* other = others.Next())
        if (other->GetContour() == contour &&
            (contour->GetNextComponent(other) == use || contour->GetPrevComponent(other) == use))
        {
          neighbour = true;
          break;
        }
      if (!neighbour)
        return false;
    }
    return true;
  }

  // The edges of an external vertex that no topology holds (its curves), counted as GetActiveEdges
  // counts a vertex's edges.
  int CountCurves(const VyrQelTopVertex* vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second)
  {
    first = nullptr;
    second = nullptr;
    int count = 0;
    int counted = 0;
    for (int i = vertex->GetNumberOfChildren() - 1; i >= 0; --i)
    {
      VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
      // An edge that has a use is held by a topology and is not one of the vertex's own curves.
      if (!edge || edge->GetFirstUse())
        continue;
      ++counted;
      // A third curve clears first again, so finding both pointers set means that there are
      // exactly two curves.
      if (counted == 1)
        first = edge;
      else if (counted == 2)
        second = edge;
      else
        first = nullptr;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetVertices(start, end);
      // A closed curve, or one with a missing end, counts for two. A single closed curve therefore
      // gives a count of 2 with second still null, which is why the caller tests the pointers as
      // well as the count.
      count += (!start || !end || start == end) ? 2 : 1;
    }
    return count;
  }

  // The vertex must not be null here, because a null one would match an edge with a missing end.
  bool IsNativeEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    return start == vertex || end == vertex;
  }

  // The oriented cosine of two curves at an external vertex, by their native vertices.
  bool CurvesCosine(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second, double& cosine)
  {
    double t1[3] = {0.0, 0.0, 0.0};
    double t2[3] = {0.0, 0.0, 0.0};
    // As in GeometricCosine, a missing tangent leaves cosine as it was.
    if (FAILED(first->GetGeomTangent(vertex, t1)) || FAILED(second->GetGeomTangent(vertex, t2)))
      return false;
    VyrQelTopVertex* s1 = nullptr;
    VyrQelTopVertex* e1 = nullptr;
    VyrQelTopVertex* s2 = nullptr;
    VyrQelTopVertex* e2 = nullptr;
    first->GetVertices(s1, e1);
    second->GetVertices(s2, e2);
    cosine = OrientedCosine((e1 == s2 || s1 == e2) ? 1.0 : -1.0, t1, t2);
    return true;
  }

}

// Runs through refusals, from the state of the vertex to its two edges and then to the meshes
// around them. A non-zero mode makes a constraint on the vertex binding before clustering; after
// it, mode 2 does so at any step. checkSpecs asks for the specification tests at the end, though
// the step can overrule it in both directions.
bool VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(VyrQelTopVertex* vertex, int checkSpecs, int mode)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager)
    return false;
  const int step = StepOf(manager);
  // Specifications stop counting once clustering is done, unless a simplification was requested,
  // and stop in any case from the end of the automatic simplification. The simplification step
  // itself still runs those tests when checkSpecs is 0.
  if ((!manager->IsSimplificationRequested() && step >= kStepClustered) || step >= kStepSimplificationDone)
    checkSpecs = 0;
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!specs || !vertex->IsActive())
    return false;

  const bool locked =
      vertex->HasStatus(VyrQelTopStatus::TemporarilyLocked) || vertex->HasStatus(VyrQelTopStatus::PermanentlyLocked);
  // Before clustering a lock refuses whatever the mode, while a constraint refuses only for a
  // non-zero mode.
  if (step < kStepClustered)
  {
    if (vertex->HasStatus(VyrQelTopStatus::Constraint) && mode != 0)
      return false;
    if (locked)
      return false;
  }
  else
  {
    // From clustering on, a constrained vertex may still go with mode 0 or 1, except in the three
    // steps named here. Locks are looked at in the simplification step only.
    const bool strict = mode == 2 || step == kStepSimplification || step == kStepPostMeshSimplification ||
                        step == kStepRemoveGuides;
    if (strict && vertex->HasStatus(VyrQelTopStatus::Constraint))
      return false;
    if (step == kStepSimplification && locked)
      return false;
  }
  // A vertex without the External status is refused here although the geometric test answers MayGo
  // for it, so the geometric answer alone does not suffice.
  if (vertex->IsFrozen() || !vertex->HasStatus(VyrQelTopStatus::External))
    return false;

  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const int count = GetActiveEdges(vertex, first, second);
  if (count == 0)
  {
    // A sharp tip that a domain keeps inside it stands for a node of the mesh.
    if (vertex->IsIsolatedInADomain() && vertex->IsSharpTip())
      return false;
    // An isolated vertex has no edges to join, so the answer is final here. Only one that comes
    // from an external specification is kept, and only during the two simplification steps.
    return !((step == kStepSimplification || step == kStepPostMeshSimplification) &&
             vertex->HasStatus(VyrQelTopVertexStatus::FromSpecExternal));
  }
  // The count can be 2 with a pointer missing, since a closed edge counts twice. The pointers must
  // be tested before the edges are compared.
  if (count != 2 || !first || !second)
    return false;

  // Two edges with the same locks may be joined, even when both are locked; one locked edge beside
  // a free one may not, because the joined edge could not stand for both.
  if (step == kStepSimplification &&
      (first->HasStatus(VyrQelTopStatus::TemporarilyLocked) != second->HasStatus(VyrQelTopStatus::TemporarilyLocked) ||
       first->HasStatus(VyrQelTopStatus::PermanentlyLocked) != second->HasStatus(VyrQelTopStatus::PermanentlyLocked)))
    return false;
  if (step == kStepSimplification || step < kStepClustered || step == kStepPostMeshSimplification ||
      step == kStepRemoveGuides || mode == 2)
  {
    // With a maximum size of 100 the threshold is 3. A constrained edge of length 5 beside a free
    // one of length 4 keeps the vertex; if either edge is 3 or shorter, the difference in
    // constraint is accepted.
    const double longEdge = kConstraintLengthRatio * specs->GetMaxSize();
    if (first->HasStatus(VyrQelTopStatus::Constraint) != second->HasStatus(VyrQelTopStatus::Constraint) &&
        first->GetLengthOnTess() > longEdge && second->GetLengthOnTess() > longEdge)
      return false;
    // Before clustering a difference in the Unconstraint status refuses at any length.
    if (step < kStepClustered &&
        first->HasStatus(VyrQelTopStatus::Unconstraint) != second->HasStatus(VyrQelTopStatus::Unconstraint))
      return false;
  }

  // The vertex must not be a place where the number of faces around the line changes, for example
  // from one face to two, since a single joined edge can have only one such number.
  if (first->GetDegree(1) != second->GetDegree(1))
    return false;

  if (step < kStepClustered)
  {
    VyrQelTopVertex* s1 = nullptr;
    VyrQelTopVertex* e1 = nullptr;
    VyrQelTopVertex* s2 = nullptr;
    VyrQelTopVertex* e2 = nullptr;
    // All four ends are required before going on, which also makes the other end picked below
    // non-null when its status is read.
    first->GetCurrentVertices(s1, e1);
    second->GetCurrentVertices(s2, e2);
    if (!s1 || !e1 || !s2 || !e2)
      return false;
    // Two edges that close a loop through the vertex and an unconstrained point keep the vertex.
    VyrQelTopVertex* other = s1 == vertex ? e1 : s1;
    if ((other == s2 || other == e2) && other->HasStatus(VyrQelTopStatus::Unconstraint) &&
        !other->HasStatus(VyrQelTopStatus::External))
      return false;
  }
  else if (first->IsFrozen() || second->IsFrozen())
    return false;

  if (!PassesThroughEveryContour(first, second))
    return false;

  // With the specifications out of play everything that matters has passed. The simplification
  // step goes on regardless, because it must also look for meshes in the neighbouring domains.
  if (checkSpecs == 0 && step != kStepSimplification)
    return true;
  if (first->IsFrozen() || second->IsFrozen())
    return false;
  VyrIQelStSpec* spec = nullptr;
  const int specMode = step == kStepSimplification ? 1 : 0;
  const VyrQelSpecOfType k1 = first->HasASpec(spec, specMode);
  const VyrQelSpecOfType k2 = second->HasASpec(spec, specMode);
  // Without a specification on either edge, an existing mesh can object only in the simplification
  // step.
  if (k1 == VyrQelSpecOfType::None && k2 == VyrQelSpecOfType::None)
  {
    if (step == kStepSimplification && (HasMeshedDomain(manager, first) || HasMeshedDomain(manager, second)))
    {
      MeshedEdgeTrace(vertex);
      return false;
    }
    return true;
  }
  // Both edges must fit one group: None with Surface passes and None with CaptureObject passes,
  // but Surface beside CaptureObject refuses, as does any other kind.
  if (!(IsCaptureObjectKind(k1) && IsCaptureObjectKind(k2)) && !(IsSurfaceKind(k1) && IsSurfaceKind(k2)))
  {
    UserMeshTrace(vertex);
    return false;
  }
  // None counts as a surface kind here, so an edge without a specification has its domains
  // examined even when the other edge holds a capture object. An edge of kind CaptureObject is
  // skipped.
  for (auto [edge, kind] : {std::pair{first, k1}, std::pair{second, k2}})
    if (IsSurfaceKind(kind) && !DomainsAcceptInactivation(manager, edge, vertex))
    {
      UserMeshTrace(vertex);
      return false;
    }
  return true;
}

// Gives the corner's index from 0 to 3, -1 when the vertex is none of the four corners, and -2
// when the corners cannot be determined. DomainsAcceptInactivation relies on -1 being the only
// answer that frees the vertex.
int VyrQelTopOperInactivateVertex::GetMappedCornerIndex(VyrQelTopVertex* vertex, VyrIQelStSpec* spec,
                                                        VyrIQelStPartition* partition)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager || !spec || !partition)
    return -2;
  // Starting from zero makes a size that was not filled in end as -2 rather than reach the corner
  // computation.
  double size = 0.0;
  spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  if (size <= 0.0)
    return -2;
  VyrQelStListOfPartitions corners(4);
  if (FAILED(VyrQelTopStudioServices::Get()->ComputeCorners(partition, 4, size, corners, 0)) ||
      corners.GetNumberOf() != 4)
    return -2;
  // The corners belong to the partition, not to the topology, so each is brought back to its
  // topological object through its tag before the pointers are compared.
  for (int i = 0; i < 4; ++i)
    if (corners[i] && manager->GetObjectFromStreamNumber(corners[i]->GetTag()) == vertex)
      return i;
  return -1;
}

// Finds the two edges and hands over to the form below. A vertex without active edges has no angle
// to respect and may go; a missing vertex gives NoContext.
int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex* vertex, double cosLimit,
                                                              double shortLength)
{
  if (!vertex)
    return NoContext;
  if (!vertex->GetTopManager() || !vertex->HasStatus(VyrQelTopStatus::External))
    return MayGo;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const int count = GetActiveEdges(vertex, first, second);
  if (count == 0)
    return MayGo;
  if (count != 2)
    return NotTwoEdges;
  return IsGeometricallyInactivable(vertex, first, second, cosLimit, shortLength);
}

// Tries several measures of the angle in turn: geometry, tessellation, the curves of the external
// vertex, then the sharper corner at a short neighbour. The first that is satisfied gives MayGo.
// With cosLimit 0.9, a geometric cosine of 0.85 is no refusal yet, and 0.93 on the tessellation
// lets the vertex go.
int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex* vertex, VyrQelTopEdge* first,
                                                              VyrQelTopEdge* second, double cosLimit,
                                                              double shortLength)
{
  if (!vertex)
    return NoContext;
  if (!first || !second)
    return MissingEdge;
  if (first == second)
    return SameEdges;
  VyrQelTopManager* manager = vertex->GetTopManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return NoContext;
  const double size = specs->GetMaxSize();
  const double small = kSmallEdgeRatio * size;
  const unsigned version = manager->GetTopologyVersion();
  // This flag switches off both allowances for short edges further down, leaving the angle
  // measures alone to decide.
  const bool reduced = version > 1 && manager->IsCompositeGrid();

  // This precedes the range check on cosLimit, so such a vertex goes before clustering whatever
  // limit is passed.
  if (StepOf(manager) < kStepClustered && vertex->HasStatus(VyrQelTopStatus::Unconstraint))
    return MayGo;
  if (cosLimit > 1.0 || cosLimit < -1.0)
    return NoContext;
  // ChainSign only means something when both edges really end at the vertex.
  if (!IsEndOf(first, vertex))
    return NotEndOfFirst;
  if (!IsEndOf(second, vertex))
    return NotEndOfSecond;
  const double sign = ChainSign(first, second);
  // An edge of no length has no direction to measure.
  if (IsZeroLength(first) || IsZeroLength(second))
    return MayGo;

  // The starting value is the sharpest possible. If no tangent is ever obtained it stays at -1.0,
  // and the last test, which looks for a strictly smaller cosine, cannot succeed.
  double cosine = -1.0;
  if (GeometricCosine(vertex, first, second, cosine) && cosine >= cosLimit)
    return MayGo;
  double t1[3] = {0.0, 0.0, 0.0};
  double t2[3] = {0.0, 0.0, 0.0};
  // The tangents are taken over a fifth of the topology size, 20 for a size of 100, which smooths
  // out small wiggles at the vertex. The earlier cosine is replaced only when both tangents are
  // found.
  if (SUCCEEDED(first->GetTangentOnTess(vertex, t1, size * kTangentLengthRatio, 0)) &&
      SUCCEEDED(second->GetTangentOnTess(vertex, t2, size * kTangentLengthRatio, 0)))
  {
    cosine = OrientedCosine(sign, t1, t2);
    if (cosine >= cosLimit)
      return MayGo;
  }

  // A user point made from a curve: the curve's own angle decides.
  VyrQelTopVertexExternal* external = manager->GetVertexExternal(vertex);
  if (vertex->GetExplicitationVertex() && external &&
      !external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
  {
    VyrQelTopEdge* curve1 = nullptr;
    VyrQelTopEdge* curve2 = nullptr;
    const int curves = CountCurves(external, curve1, curve2);
    if (curves != 2 || !curve1 || !curve2 || !IsNativeEndOf(curve1, external) || !IsNativeEndOf(curve2, external))
      return NotTwoEdges;
    if (CurvesCosine(external, curve1, curve2, cosine) && cosine >= cosLimit)
      return MayGo;
    const bool firstSmall = first->GetLengthOnTess() < small;
    const bool secondSmall = second->GetLengthOnTess() < small;
    // From version 1 on, a small edge is excused only if the last cosine exceeds 0.5, that is a
    // turn of less than 60 degrees. Version 0 asks for no such straightness.
    if (!reduced && (version == 0 || cosine > kNearlyStraightCosine) && (firstSmall || secondSmall))
    {
      VyrQelListOfTopologicalObject current;
      curve1->GetCurrentEdges(Mask(VyrQelTopStatus::External), current, nullptr);
      curve2->GetCurrentEdges(Mask(VyrQelTopStatus::External), current, nullptr);
      // The small edge must itself be one of the current edges of the two curves; a small edge
      // from elsewhere does not free the vertex.
      if ((firstSmall && current.Contains(first)) || (secondSmall && current.Contains(second)))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopOperInactivateVertex::IsGeometricallyInactivable : Vertex external connect\xe9 \xe0 un petit "
            "edge: vt = %u\n",
            vertex->GetTag());
        return MayGo;
      }
    }
  }

  // A short neighbour whose other end makes a sharper corner: this vertex may go.
  if (!reduced)
    for (VyrQelTopEdge* edge : {first, second})
    {
      if (edge->GetLengthOnTess() >= shortLength)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      VyrQelTopVertex* other = start == vertex ? end : start;
      // The other end must be removable in its own right, with specifications checked and
      // constraints binding before clustering. Otherwise its sharper angle says nothing about
      // which of the two should go.
      if (!other || !IsTopologicallyInactivable(other, 1, 1) || !other->HasStatus(VyrQelTopStatus::External) ||
          !other->GetTopManager())
        continue;
      VyrQelTopEdge* e1 = nullptr;
      VyrQelTopEdge* e2 = nullptr;
      GetActiveEdges(other, e1, e2);
      double otherCosine = 0.0;
      // With a cosine of 0.6 here and 0.2 at the other end, the other corner is the sharper and
      // this vertex may go. Equal angles do not suffice.
      if (e1 && e2 && IsEndOf(e1, other) && IsEndOf(e2, other) && GeometricCosine(other, e1, e2, otherCosine) &&
          otherCosine < cosine)
        return MayGo;
    }
  return MayNotGo;
}

// Answers 1 when the edges are tangent within the limit, 0 when they are not, and a negative code
// when the question cannot be put. Callers must therefore not take any non-zero value for a yes.
short VyrQelTopOperInactivateVertex::IsTangentAlongContour(VyrQelTopVertex* vertex, double cosLimit,
                                                           double tangentLength)
{
  if (!vertex || cosLimit > 1.0 || cosLimit < -1.0)
    return -1;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  if (GetActiveEdges(vertex, first, second) != 2)
    return -6;
  if (!first || !second)
    return -2;
  if (first == second)
    return -10;
  if (IsZeroLength(first) || IsZeroLength(second))
    return 1;
  VyrQelTopEdgeUse* use = first->GetFirstUse();
  if (!use)
    return -20;

  // A contour of two uses has no tessellation turn to measure: the geometry gives the tangents.
  VyrQelTopDomainContour* contour = use->GetContour();
  // In a contour of two uses the next and the previous component are the same one, which is how
  // that case is recognised. A use without a contour also falls back on the geometry.
  const bool onTess = contour && contour->GetNextComponent(use) != contour->GetPrevComponent(use);
  // The sentinel tells a tangent that was written from one that was not, even when the call
  // reports success.
  constexpr double kUnset = std::numeric_limits<double>::max();
  double t1[3] = {kUnset, kUnset, kUnset};
  double t2[3] = {kUnset, kUnset, kUnset};
  const bool set1 = onTess ? SUCCEEDED(first->GetTangentOnTess(vertex, t1, tangentLength, 0))
                           : SUCCEEDED(first->GetGeomTangent(vertex, t1));
  const bool set2 = onTess ? SUCCEEDED(second->GetTangentOnTess(vertex, t2, tangentLength, 0))
                           : SUCCEEDED(second->GetGeomTangent(vertex, t2));
  if (!set1 || t1[0] == kUnset)
    VYR_QEL_LOG_ERROR("\"bug1\"", E_FAIL);
  if (!set2 || t2[0] == kUnset)
    VYR_QEL_LOG_ERROR("\"bug2\"", E_FAIL);
  const double cosine = OrientedCosine(ChainSign(first, second), t1, t2);
  // The limit itself counts as tangent: a cosine equal to cosLimit gives 1.
  return cosLimit > cosine ? 0 : 1;
}

// The closing of the close-domain operator: the cut of the facing edge and the closing edge from
// the bound vertex to the target, with the fall-backs that shorten or drop edges at the vertex
// when the closing edge cannot be made, and the split that chooses the target.
#include "VyrQelTopAreaOperCloseDomain.h"

#include "VyrIQelMeshPart.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopCloseDomainServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using Services = VyrQelTopCloseDomainServices;

// With a scale factor of 1000 this is 1: an abscissa that close to an end of the facing edge takes
// that end as the target and no cut is made.
constexpr double kCutEndRatio = 0.001;        // of the scale factor
constexpr int kMaxFallbackDerivation = 2;
constexpr double kSnapShare = 0.2;             // of the minimum size
constexpr double kConfusionRatio = 0.05;       // of the minimum size
constexpr double kShortPieceRatio = 1.01;      // of the minimum size
constexpr double kTooCloseRatio = 0.0001;      // of the scale factor
constexpr double kShortenShare = 0.5;          // of the minimum size
constexpr double kDropRatio = 3.0;             // of the minimum size
constexpr double kCreateTolerance = 0.001;     // of the mesh size
// 135 degrees in radians. Two edges that meet at this angle or wider count as running on, so the
// vertex between them can be merged away.
constexpr double kStraightCorner = 3.0 * std::numbers::pi / 4.0;
constexpr double kKeepLengthRatio = 1.1;       // of the mesh size
// Cosine of 60 degrees. As the absolute value is compared, it selects corners between 60 and 120
// degrees.
constexpr double kKeepCosine = 0.5;
constexpr double kConnectedSnapRatio = 0.1;    // of the minimum size

// Whether the topology's mesh part is meshed by a mesher other than the hexahedral one.
bool HasOtherThanHexMesher(VyrQelTopManager* manager)
{
  // Without a mesh part, or without a "Mesh" component on it, the answer is false, so Split does
  // not apply its keep-the-corner rule.
  if (VyrIQelMeshPart* part = manager->GetMeshPart())
    if (VyrBaseUnknown* mesher = part->GetComponent("Mesh"))
      return !mesher->IsAKindOf("VyrQelPartitionHexMesher");
  return false;
}
}  // namespace

// Returns the closing edge, or null with handled telling why. Null with handled true means the
// case is settled, usually by a shortened or dropped edge, and the caller must stop. Null with
// handled false leaves the caller free to try another target. A null target asks for the facing
// edge to be cut at the abscissa, and the vertex made there becomes the target.
VyrQelTopEdge* VyrQelTopAreaOperCloseDomain::TryCutAndSplit(VyrQelTopDomain* domain, VyrQelTopEdge* edge,
                                                             double abscissa, double distance, VyrQelTopVertex* target,
                                                             bool& handled)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !edge || !_Algorithms)
    return nullptr;
  handled = false;
  const int n = _Edges.Size();
  VyrQelTopEdge* first = FirstEdge();
  bool cut = false;

  if (!target)
  {
    if (!Services::Usable(edge))
      return nullptr;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    // Noted while the edge is still whole. A free end is what later permits the short pieces of
    // the cut to be dropped.
    const bool danglingEnd = (a && a->GetDegree(0) == 1) || (b && b->GetDegree(0) == 1);
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    if (FAILED(CutEdge(edge, abscissa, target, pieces, _Impacted)))
      return nullptr;
    cut = true;
    // When the gap is under 5% of the minimum size, a piece of the cut edge may lie on top of the
    // vertex's single edge. The piece must run from the new vertex to the same far end, and its
    // curve must match within that tolerance (0.1 for a minimum size of 2). It is then dropped
    // together with the new vertex, since a closing edge would join two copies of one line.
    if (target && n == 1 && distance < kConfusionRatio * _MinSize && first && first->IsActive())
    {
      VyrQelTopVertex* far = Services::OtherEnd(first, vertex);
      for (VyrQelTopEdge* piece : pieces)
      {
        if (!piece || !Services::HasEnd(piece, target) || Services::OtherEnd(piece, target) != far || !piece->GetCurveOnSupport() ||
            !first->GetCurveOnSupport() ||
            !piece->GetCurveOnSupport()->IsEqual(first->GetCurveOnSupport(), kConfusionRatio * _MinSize))
          continue;
        if (SUCCEEDED(Inactivate(piece, true)))
        {
          Services::Trace("-CloseDomain::TryCutAndSplit confusion test edge : %u is Inactivated\n", piece->GetTag());
          Inactivate(target, false);
          handled = true;
          return nullptr;
        }
      }
    }
    // Next to a free end, a piece below 1.01 times the minimum size is only a stub. If both pieces
    // go, the new vertex has lost both halves of the facing edge, so no closing edge is attempted.
    int dropped = 0;
    if (danglingEnd && target)
      for (VyrQelTopEdge* piece : pieces)
        if (piece && piece->GetLengthOnTess() < kShortPieceRatio * _MinSize && Services::HasEnd(piece, target) &&
            Services::OtherEnd(piece, target) && SUCCEEDED(Inactivate(piece, true)))
        {
          ++dropped;
          Services::Print("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit edge : %u is Inactivated ...\n", piece->GetTag());
        }
    if (!target)
    {
      Services::Print("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit Fail to cut edge : %u\n", edge->GetTag());
      return nullptr;
    }
    if (dropped == 2)
      return nullptr;
  }

  // Covers two cases: a target practically on the vertex, and a closing edge that would leave at
  // less than _MinSplitAngle from the vertex's single edge, making a sliver between the two.
  bool tooClose = false;
  if (n == 1 && first)
  {
    if (Services::Distance(vertex, target) <= kTooCloseRatio * _ScaleFactor)
      tooClose = true;
    else
    {
      const double departure = GetSplitAngle(target, vertex, first, nullptr);
      Services::Trace("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit : angle entre edge %u et vertex(%u,%u) : angle=%f\n",
            first->GetTag(), vertex->GetTag(), target->GetTag(), departure);
      if (departure < _MinSplitAngle)
      {
        Services::Trace("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit : Pas de split possible : angle trop faible au depart "
              ":  (%u,%u)\n",
              vertex->GetTag(), target->GetTag());
        tooClose = true;
      }
    }
  }

  const int derivation = DerivationOf(vertex);
  if (derivation < 0)
    return nullptr;
  // Instead of a sliver, the single edge is shortened from the vertex by half of its length or
  // half of the minimum size, whichever is less: with a minimum size of 2, a length of 3 loses 1
  // and a length of 1 loses 0.5. A vertex with derivation 2 or more skips this and goes on to the
  // closing edge, as does one whose cut fails.
  if (tooClose && derivation < kMaxFallbackDerivation)
  {
    if (!Services::Usable(first))
    {
      handled = true;
      return nullptr;
    }
    if (CutEdgeNearVertex(1, first, vertex, kShortenShare * std::min(first->GetLengthOnTess(), _MinSize), nullptr,
                          nullptr))
    {
      handled = true;
      return nullptr;
    }
  }

  VyrQelTopVertex* from = vertex;
  VyrQelTopEdge* directional = n == 1 ? first : nullptr;
  // An inactive edge already on the way is preferred to a new one. If it reaches the target it is
  // the closing edge. Otherwise the new edge starts at its far end and takes it as the directional
  // edge. From then on handled is true, because the topology has changed even if the rest fails.
  if (VyrQelTopEdge* inactive = SearchInactiveEdgeOnPath(domain, vertex, target, directional))
  {
    ActivateEdge(inactive, _Impacted, 1);
    VyrQelTopVertex* far = Services::OtherEnd(inactive, vertex);
    if (far == target)
      return inactive;
    handled = true;
    if (!far)
      return nullptr;
    from = far;
    directional = inactive;
  }

  VyrQelTopVertex* ends[2] = {from, target};
  VyrQelListOfTopologicalObject created;
  if (FAILED(CreateEdgeBetweenVertices(ends, directional, kCreateTolerance * _MeshSize, created, _Impacted)))
  {
    // A vertex made by the cut above has no use without the closing edge. A target supplied by the
    // caller is left alone, which is why cut is tracked.
    if (cut && target->IsActive())
      Inactivate(target, false);
    const int fromDerivation = DerivationOf(from);
    // The last resort acts on the start vertex while it has one edge and a derivation below 2.
    // With a minimum size of 2, an edge of length 6 or less is dropped and a longer one loses 1 at
    // this end. Both shared lists are emptied first, so earlier entries in _Impacted are gone
    // afterwards.
    if (fromDerivation >= 0 && fromDerivation < kMaxFallbackDerivation && from->GetDegree(0) == 1)
    {
      _WorkList->RemoveAll();
      if (_Impacted)
        _Impacted->RemoveAll();
      Services::ActiveEdgesOf(from, *_WorkList);
      if (_WorkList->Size() == 1)
      {
        auto* last = static_cast<VyrQelTopEdge*>(_WorkList->GetAt(0));
        if (last->GetLengthOnTess() <= kDropRatio * _MinSize)
          handled = SUCCEEDED(Inactivate(last, true));
        else
          handled = CutEdgeNearVertex(1, last, from, kShortenShare * _MinSize, nullptr, nullptr) != nullptr;
      }
    }
    return nullptr;
  }
  // Cleared because reusing an inactive edge may have set it. On success the returned edge carries
  // the result.
  handled = false;
  ++_Executed;
  VyrQelListOfTopologicalObject atTarget;
  Services::ActiveEdgesOf(target, atTarget);
  // The new edge can make vertices around the target superfluous. For each edge at the target
  // shorter than the mesh size, the far vertex is merged away if it has exactly two active edges
  // meeting at 135 degrees or more. The edges are collected beforehand, as Inactivate changes
  // which ones are active.
  for (VyrQelTopEdge* each : VyrTyped<VyrQelTopEdge>(atTarget))
  {
    if (each->GetLengthOnTess() >= _MeshSize)
      continue;
    VyrQelTopVertex* far = Services::OtherEnd(each, target);
    if (!far)
      continue;
    VyrQelListOfTopologicalObject farEdges;
    Services::ActiveEdgesOf(far, farEdges);
    if (farEdges.Size() != 2)
      continue;
    const double angle = far->GetAngle(static_cast<VyrQelTopEdge*>(farEdges.GetAt(0)),
                                       static_cast<VyrQelTopEdge*>(farEdges.GetAt(1)), 0.0, 0, 0, 0);
    if (angle >= kStraightCorner)
      Inactivate(far, false);
  }
  return created.Size() > 0 ? static_cast<VyrQelTopEdge*>(created.GetAt(0)) : nullptr;
}

// S_OK also covers the cases where nothing is closed, so success does not prove that an edge was
// made. E_FAIL is kept for unusable input, and a failed merge of a two-edge target is passed on.
HRESULT VyrQelTopAreaOperCloseDomain::Split(VyrQelTopDomain* domain, VyrQelTopEdge* edge, double abscissa,
                                            double distance)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !edge || !_Candidates || !Services::Usable(edge) || !vertex->GetTopManager())
    return E_FAIL;
  VyrQelTopManager* facingManager = edge->GetTopManager();
  if (distance < 0.0 || !facingManager || !facingManager->GetMeshSpecs())
    return S_OK;

  // The layers of a spec on the facing edge keep the split out of their band.
  if (!Services::FilterBySpec(edge, distance).counts)
    return S_OK;

  bool changed = false;
  VyrQelTopVertex* target = edge->IsClosedToVertex(abscissa, kCutEndRatio * _ScaleFactor);
  bool foundByTarget = false;
  if (!target)
  {
    target = FindSplitTarget(edge, abscissa, distance, -1.0, changed, true);
    foundByTarget = target != nullptr;
  }
  // A target with a single edge that is itself a candidate may have a nearer neighbour. If this
  // gap is 5 and the target's own is 3, nothing is closed here and the first edge is put in
  // _Impacted. Otherwise, if the facing edge could be inactivated, the target is given up and the
  // edge is treated as if no target had been found.
  if (target && !changed)
  {
    VyrQelListOfTopologicalObject targetEdges;
    Services::ActiveEdgesOf(target, targetEdges);
    if (targetEdges.Size() == 1 && _Candidates->Contains(target))
    {
      VyrQelTopCloseDomainProximity* own = nullptr;
      const HRESULT searched = SearchProximity(_Algorithms, target, _MeshSize, ExcludedDomains(), 0, 0, own);
      // With no proximity the distance is the largest double, so the comparison below fails and
      // the target is not left to itself. The value is read before the record is freed.
      const double ownDistance = own ? own->distance : std::numeric_limits<double>::max();
      VyrQelTopCloseDomainProximity::Free(own);
      if (SUCCEEDED(searched) && ownDistance < distance)
      {
        VyrQelTopEdge* first = FirstEdge();
        if (_Impacted && first && !_Impacted->Contains(first))
          _Impacted->Append(first);
        Services::Print("VyrQelTopAreaOperCloseDomain::Execute : Vertex %u is 1 degree \n it belong to Edge %u \n ",
              target->GetTag(), first ? first->GetTag() : 0u);
        return S_OK;
      }
      if (VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
        target = nullptr;
    }
  }

  VyrQelTopEdge* closing = nullptr;
  bool handled = false;
  bool tryWithoutTarget = target == nullptr;
  if (target)
  {
    if (vertex->GetDegree(0) == 1)
    {
      bool done = false;
      ActivateConnectedInternalVertex(target, kConnectedSnapRatio * _MinSize, done);
      if (done)
        return S_OK;
    }
    VyrQelTopEdge* first = FirstEdge();
    // The first edge already joins the vertex to the target, and below three times the gap a
    // closing edge would nearly double it: with a gap of 2, a length of 5 is caught and one of 7
    // is not. A target that merely sits on a nearly straight pair of edges is merged away,
    // otherwise the first edge is dropped.
    if (first && Services::HasEnd(first, target) && first->GetLengthOnTess() < 3.0 * Services::Distance(vertex, target))
    {
      VyrQelListOfTopologicalObject targetEdges;
      Services::ActiveEdgesOf(target, targetEdges);
      if (targetEdges.Size() == 2 &&
          std::fabs(target->GetAngle(static_cast<VyrQelTopEdge*>(targetEdges.GetAt(0)),
                                     static_cast<VyrQelTopEdge*>(targetEdges.GetAt(1)), -1.0, 0, 0, 0)) > kStraightCorner)
      {
        const HRESULT merged = Inactivate(target, true);
        Services::Trace(" Vertex %u is inactivated, because it is 2 degree.\n", target->GetTag());
        return merged;
      }
      return Inactivate(first, true);
    }
    closing = TryCutAndSplit(domain, edge, abscissa, distance, target, handled);
    if (!closing)
    {
      if (handled)
        return S_OK;
      // FindSplitTarget altered the configuration for a target that then failed, so the facing
      // edge is cut at the abscissa directly, without looking for an internal vertex to snap to.
      if (foundByTarget && changed)
      {
        closing = TryCutAndSplit(domain, edge, abscissa, distance, nullptr, handled);
        tryWithoutTarget = false;
        if (!closing && !handled)
          if (VyrQelTopEdge* first2 = FirstEdge(); _Impacted && first2 && !_Impacted->Contains(first2))
            _Impacted->Append(first2);
        if (!closing)
          return S_OK;
      }
      else
        tryWithoutTarget = true;
    }
  }

  if (!closing && tryWithoutTarget)
  {
    VyrQelTopVertex* snap = nullptr;
    double found = 0.0;
    double point[3];
    double internalAbscissa = 0.0;
    // An internal vertex close to the abscissa is used in place of a cut, which avoids two
    // vertices almost side by side. With a minimum size of 2 and an abscissa of 10, one between
    // 9.6 and 10.4 qualifies.
    if (VyrQelTopVertex* internal = edge->SearchNearestInternalVertex(abscissa, found, point, internalAbscissa);
        internal && std::fabs(internalAbscissa - abscissa) <= kSnapShare * _MinSize &&
        SUCCEEDED(UpdateSplitConfiguration(internal, edge, abscissa)))
    {
      // TryCutAndSplit reads _Edges and FirstEdge, which must reflect the updated configuration.
      RefreshEdges();
      snap = internal;
    }
    closing = TryCutAndSplit(domain, edge, abscissa, distance, snap, handled);
    if (!closing)
    {
      if (!handled)
        if (VyrQelTopEdge* first = FirstEdge(); _Impacted && first && !_Impacted->Contains(first))
          _Impacted->Append(first);
      return S_OK;
    }
  }
  if (!closing)
    return S_OK;

  // The vertex is merged away behind its closing edge unless it has to stay.
  if (HasShortFoldedEdge(vertex))
    return S_OK;
  VyrQelTopManager* manager = vertex->GetTopManager();
  VyrQelListOfTopologicalObject edges;
  Services::ActiveEdgesOf(vertex, edges);
  // A true corner stays active when the closing edge is longer than 1.1 mesh sizes. Tangents at 90
  // degrees give a cosine of 0 and keep the vertex, while at 150 degrees the absolute value is
  // 0.87 and it is merged. The absolute value makes the direction of each tangent irrelevant.
  if (manager->GetTopologyVersion() != 0 && closing->GetLengthOnTess() > kKeepLengthRatio * _MeshSize &&
      HasOtherThanHexMesher(manager) && edges.Size() == 2)
  {
    double t0[3];
    double t1[3];
    auto* e0 = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
    auto* e1 = static_cast<VyrQelTopEdge*>(edges.GetAt(1));
    if (SUCCEEDED(e0->GetTangentOnTess(vertex, t0, -1.0, 0)) && SUCCEEDED(e1->GetTangentOnTess(vertex, t1, -1.0, 0)) &&
        std::fabs(VyrMathVector(t0) * VyrMathVector(t1)) < kKeepCosine)
    {
      Services::Trace("VyrQelTopAreaOperCloseDomain::Split: Keep vertex=%u active for edge=%u\n", vertex->GetTag(),
            closing->GetTag());
      return S_OK;
    }
  }
  // The result is not passed on: the closing edge exists whether or not the vertex could be
  // merged.
  Inactivate(vertex, true);
  return S_OK;
}

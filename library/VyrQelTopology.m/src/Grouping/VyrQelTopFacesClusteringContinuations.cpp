// The continuations of the faces clustering: cut lines prolonged across vertices by their
// straighter edge, micro edges activated, degree-one vertices prolonged or removed, small edges
// between cut lines and the constraints of the marked edges.
#include "VyrQelTopFacesClustering.h"

#include "VyrMathSortedArray.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFacesClusteringLocal.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace VyrQelTopFacesClusteringLocal;

namespace
{
  // A small edge between cut lines is at most this share of the topology size.
  constexpr double kSmallEdgeRatio = 0.667;
  // An edge that carries links to external objects keeps its constraint out of the rules below.
  constexpr int kExternalLinksBit = Mask(VyrQelTopEdgeStatus::FromSpecExternal);
  // An explicitation vertex.
  constexpr int kExplicitationVertexBit = Mask(VyrQelTopVertexStatus::FromSpecExternal);

  // Adding 1.0 makes the test absolute: a length is zero once it vanishes in the rounding of 1.0,
  // near 1e-16. A length of 1e-17 counts as zero, one of 1e-12 does not.
  bool HasZeroLength(const VyrQelTopEdge* edge) { return 1.0 + edge->GetLengthOnTess() == 1.0; }

  // The constraint counts only on edges that carry no external links.
  bool IsPlainConstraint(const VyrQelTopEdge* edge)
  {
    return edge->HasStatus(VyrQelTopStatus::Constraint) && !edge->IsFlagged(kExternalLinksBit);
  }

  // An edge without both ends gives null, which callers have to test. A vertex that is not the
  // start is taken for the end without a check, and a closed edge gives back the same vertex.
  VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      return nullptr;
    return start == vertex ? end : start;
  }

  // The angle at vertex between two of its edges, from their tessellation tangents.
  double AngleAt(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second)
  {
    // Callers compare the result with -1.0 before using it as an angle, because that value stands
    // for no angle.
    return vertex->GetAngle(first, second, -1.0, 0, 0, 0);
  }
}

// -- Continuations -----------------------------------------------------------------------------------

VyrQelTopEdge* VyrQelTopFacesClustering::GetStraighterEdge(VyrQelTopEdge* previous, VyrQelTopEdge* edge,
                                                          VyrQelTopVertex* vertex, double cosLimit)
{
  // previous may be null and serves just for an edge of zero length; vertex and edge are required.
  // Apart from the zero-length case below, the result is the neighbour at vertex with the highest
  // cosine above cosLimit, or null.
  if (!vertex || !edge || !_EdgeTable)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return nullptr;
  }
  VyrQelTopManager* manager = edge->GetTopManager();
  if (!manager)
    return nullptr;
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  if (vertex != a && vertex != b)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Vertex\"", E_FAIL);
    return nullptr;
  }
  VyrQelTopVertex* other = vertex == a ? b : a;
  if (!edge->GetCurveOnSupport())
    return nullptr;

  // An edge of zero length has no direction of its own: the previous edge gives it.
  const VyrQelTopEdge* reference = edge;
  const VyrQelTopVertex* referenceVertex = vertex;
  // Tangents are compared in the orientation of edge. When previous stands in for it, sign turns
  // the previous tangent into that orientation.
  double sign = 1.0;
  if (HasZeroLength(edge) && previous)
  {
    VyrQelTopVertex* ps = nullptr;
    VyrQelTopVertex* pe = nullptr;
    previous->GetCurrentVertices(ps, pe);
    // previous has to touch edge at the end opposite to vertex, since the walk arrives from there.
    // Without a shared vertex its tangent would say nothing about the direction through edge.
    if (ps != other && pe != other)
    {
      VYR_QEL_LOG_ERROR("\"Invalid linked edge for straigther edge\\n\"", E_FAIL);
      return nullptr;
    }
    reference = previous;
    referenceVertex = other;
    // Two edges that both start, or both end, at their shared vertex run in opposite senses, so
    // the tangent of previous is reversed. If one ends where the other starts, the sign stays 1.
    if (ps == a || pe == b)
      sign = -1.0;
  }
  double t0[3];
  if (FAILED(reference->GetTangentOnTess(referenceVertex, t0, -1.0, 0)))
    return nullptr;

  // Before the topology is computed a candidate has to carry the External status; from that step
  // on its edge type decides instead.
  const bool computed = manager->GetStep() >= VyrQelStepTopologyComputed;
  VyrQelTopEdge* kept = nullptr;
  double best = -1.0;
  for (int i = vertex->GetNumberOfChildren() - 1; i >= 0; --i)
  {
    VyrQelTopEdge* candidate = vertex->GetChildrenAt(i);
    if (!candidate || candidate == edge)
      continue;
    if (computed ? !candidate->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo))
                 : !candidate->HasStatus(VyrQelTopStatus::External))
      continue;
    if (candidate->HasStatus(VyrQelTopStatus::Unconstraint) || !IsVisible(candidate) ||
        !candidate->GetCurveOnSupport())
      continue;
    // A candidate of zero length has no tangent to compare, so it is taken at once, without the
    // angle test and even over a better candidate already found. On the next call the caller's
    // previous edge supplies the direction.
    if (HasZeroLength(candidate))
    {
      VyrQelTraceServices::_Print->TraPrint("Edge of zero length : %u\n", candidate->GetTag());
      return candidate;
    }
    double t1[3];
    if (FAILED(candidate->GetTangentOnTess(vertex, t1, -1.0, 0)))
      continue;
    VyrQelTopVertex* cs = nullptr;
    VyrQelTopVertex* ce = nullptr;
    candidate->GetCurrentVertices(cs, ce);
    double cosine = sign * (VyrMathVector(t0) * VyrMathVector(t1));
    // The same orientation rule applies to the candidate. If edge ends at vertex with tangent
    // (1,0,0) and a straight continuation also ends there, its tangent is (-1,0,0); the product -1
    // is turned into 1, a perfect prolongation.
    if (cs == a || ce == b)
      cosine = -cosine;
    cosine = std::clamp(cosine, -1.0, 1.0);
    // Both comparisons are strict. A candidate that folds exactly back has cosine -1 and is not
    // kept whatever the limit, and among equal cosines the first one met, counting from the last
    // child, wins.
    if (cosine > best && cosine > cosLimit)
    {
      best = cosine;
      kept = candidate;
    }
  }
  return kept;
}

// The walk first gathers a whole chain and marks it at the end, so any return on the way leaves
// the edges untouched. Mode 2 starts with edge itself, the other modes with its straighter
// continuation across vertex. The mode also decides where the walk stops and whether the chain
// deserves marking.
void VyrQelTopFacesClustering::ProlongEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double cosLimit, int mode)
{
  if (!edge || !vertex || FaceDegree(edge) != 2)
    return;
  VyrQelTopManager* manager = edge->GetTopManager();
  // With two volumes or more, a vertex on a non-manifold edge is no place to prolong from.
  if (manager && manager->GetNumberOfVolume() >= 2 && IsOnNonManifoldEdge(vertex))
    return;
  if (HasZeroLength(edge))
    return;

  // This seeds the flag that mode 2 reads after the walk: a chain is worth cutting there if at
  // least one of its links is sharp or already cut by curvature.
  bool cut = IsCurvatureCut(edge);
  VyrQelTopEdge* current = edge;
  VyrQelTopEdge* previous = nullptr;
  if (mode != 2)
  {
    // edge becomes previous, so that a first link of zero length can borrow its direction in the
    // next search.
    current = GetStraighterEdge(nullptr, edge, vertex, cosLimit);
    previous = edge;
    if (!current)
      return;
  }
  if (current->HasStatus(VyrQelTopStatus::Unconstraint))
    return;

  VyrQelListOfTopologicalObject chain(1);
  int lastIndex = -1;
  bool mark = false;
  VyrQelTopVertex* at = vertex;
  VyrQelTopVertex* far = nullptr;
  while (true)
  {
    far = OtherEnd(current, at);
    // Outside mode 3 a keyed link belongs to a chain that was already marked, and the whole new
    // chain is given up. Mode 3 walks through such links.
    if (mode != 3 && current->HasCurrentKey())
      return;
    // A missing or unconstrained far vertex abandons the chain instead of ending it, so nothing
    // gathered so far is marked.
    if (!far || far->HasStatus(VyrQelTopStatus::Unconstraint))
      return;
    chain.Append(current);
    if (!cut)
      cut = CurvatureOf(current) >= _MaxFaceCurvatureAngle;

    VyrQelTopEdge* next = GetStraighterEdge(previous, current, far, cosLimit);
    if (next)
      lastIndex = chain.Locate(next) - 1;
    // Testing the chain for next is what ends the walk on a closed ring; without it the loop would
    // go round for ever.
    const bool goOn = next && !next->HasStatus(VyrQelTopStatus::Unconstraint) && !IsBorder(next) &&
                      !chain.Contains(next);
    // Both variables move on before the stop tests, because mode 2 reads at after the loop as the
    // end of the chain.
    previous = current;
    at = far;

    if (mode == 3)
    {
      // A cut line met at the far end closes the chain.
      for (int i = 0; i < far->GetNumberOfChildren() && !mark; ++i)
      {
        // next is left out because it is the continuation itself; a cut, constraint, border or
        // sharp edge among the others is what the chain was looking for.
        VyrQelTopEdge* other = far->GetChildrenAt(i);
        mark = other && other != next &&
               (other->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || other->HasStatus(VyrQelTopStatus::Constraint) ||
                IsBorder(other) || CurvatureOf(other) >= _MaxFaceCurvatureAngle);
      }
      if (mark)
        break;
    }
    // In mode 2 the walk started from a border and is complete as soon as it reaches a border
    // vertex again, even if a continuation exists.
    if (!goOn || (mode == 2 && HasBorderEdge(far)))
      break;
    current = next;
  }

  // Mode 1 marks when the last continuation found was located at the first place of the chain.
  // Mode 2 needs a border at the end and a cut link on the way. The other modes mark whatever
  // chain they gathered, including one that met no cut line.
  if (mode == 1)
    mark = lastIndex == 0;
  else if (mode == 2)
    mark = HasBorderEdge(at) && cut;
  else
    mark = true;
  if (!mark)
    return;
  for (VyrQelTopEdge* link : VyrTyped<VyrQelTopEdge>(chain))
  {
    SetBits(link, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
    // The key goes to links that are cut just by prolongation, not by their own curvature. It
    // stops later walks outside mode 3 and makes ManageEdgeProlonged leave these links cut. Mode 3
    // sets no key, so its links can still be uncut there.
    if (mode != 3 && CurvatureOf(link) < _MaxFaceCurvatureAngle)
      link->SetCurrentKey();
  }
}

// Edges shorter than the grouping size are cut where they close a gap between existing cuts. The
// counts at the ends are read again for each edge, so an edge cut early in the table changes the
// cases of its neighbours later on.
HRESULT VyrQelTopFacesClustering::ActivateMicroEdges()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  const double groupingSize = specs->GetGroupingSize();

  // The two cut edges at vertex other than edge; false unless there are exactly two.
  const auto twoOtherCuts = [this](VyrQelTopVertex* vertex, VyrQelTopEdge* edge, VyrQelTopEdge* pair[2]) {
    VyrQelListOfTopologicalObject external;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, external, Mask(VyrQelTopStatus::External), 0);
    int found = 0;
    for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(external))
    {
      if (!other || other == edge || !IsVisible(other) || !(IsMarked(other) || IsBorder(other)))
        continue;
      // A third cut makes the pair ambiguous, and the caller then leaves the edge alone. The pair
      // may already be filled in that case, so it is usable just when the result is true.
      if (found == 2)
        return false;
      pair[found++] = other;
    }
    return found == 2;
  };

  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) != 2 || edge->HasStatus(VyrQelTopStatus::Unconstraint) || IsPlainConstraint(edge) ||
        IsMarked(edge) || edge->GetLengthOnTess() >= groupingSize || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      continue;
    const int na = CountCutEdges(a);
    const int nb = CountCutEdges(b);
    // A single cut at this end and a straight continuation of the edge across it: the edge is cut
    // if the other end touches a cut as well. With na = 1 and nb = 2 it is cut, with nb = 0 it is
    // not. Either way the later cases are skipped.
    if (na == 1 && GetStraighterEdge(nullptr, edge, a, kProlongCosine))
    {
      if (nb > 0)
        SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
      continue;
    }
    if (nb == 1 && GetStraighterEdge(nullptr, edge, b, kProlongCosine))
    {
      if (na > 0)
        SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
      continue;
    }
    // This case is reached when neither end has a straight continuation. One cut at each end is
    // enough, so the edge joins two loose ends despite the turn.
    if (na == 1 && nb == 1)
    {
      VyrQelTraceServices::_Print->TraPrint("Activation edge micro connectee a 1 edge active : tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
      continue;
    }
    if (na != 2 || nb != 2)
      continue;
    VyrQelTopEdge* atA[2] = {nullptr, nullptr};
    VyrQelTopEdge* atB[2] = {nullptr, nullptr};
    if (!twoOtherCuts(a, edge, atA) || !twoOtherCuts(b, edge, atB))
      continue;
    const double angleA = AngleAt(a, atA[0], atA[1]);
    const double angleB = AngleAt(b, atB[0], atB[1]);
    // Both ends must be points where two cuts meet at less than 30 degrees, about 0.524 radians.
    // Angles of 0.4 and 0.5 activate the edge; 0.4 and 0.6 do not.
    if (angleA != -1.0 && angleB != -1.0 && angleA < kPi / 6.0 && angleB < kPi / 6.0)
    {
      VyrQelTraceServices::_Print->TraPrint("Activation edge micro connectee a 2 edges actives pointes : tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ProlongEdgesFromBorders()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  // Support dimension 3, or a count of zero free or non-manifold edges, makes the topology closed
  // here, and the seam test below is then not applied.
  const bool closed = manager->GetSupportDimension() == 3 || manager->GetNumberOfFreeOrNonManifoldEdges(1) == 0;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    VyrQelTopVertex* current = vertex->GetCurrentVertex();
    if (!current || !current->GetTopManager() || !HasBorderEdge(current))
      continue;
    VyrQelListOfTopologicalObject edges;
    GetVertexEdges(current, edges);
    // On an open sheet, a seam between two border uses is no border to start from.
    bool seam = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      seam = seam || (edge && IsBorder(edge) && edge->GetNumberOfEdgeUse() == 2);
    }
    if (!closed && seam)
      continue;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      // Mode 2 includes the edge itself in the chain, so an edge that leads straight from one
      // border to another can be cut on its own, provided that it is sharp or already cut.
      if (edge && !IsBorder(edge) && FaceDegree(edge) == 2)
        ProlongEdge(current, edge, kProlongCosine, 2);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ProlongDegreeOneVertices(double cosLimit)
{
  int treated = 0;
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) != 2 || !edge->IsActivable() || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      continue;
    // Both counts are taken before either prolongation. When each end has one cut, the second call
    // is made even if the first chain has just changed the count at b, and treated grows by two.
    const int na = CountCutEdges(a);
    const int nb = CountCutEdges(b);
    if (na == 1)
    {
      ++treated;
      ProlongEdge(a, edge, cosLimit, 3);
    }
    if (nb == 1)
    {
      ++treated;
      ProlongEdge(b, edge, cosLimit, 3);
    }
  }
  VyrQelTraceServices::_Print->TraPrint("\nNombre de vertex degree 1 a traiter : %d \n", treated);
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::RemoveDegreeOneVertices()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  int removed = 0;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    VyrQelTopVertex* current = vertex->GetCurrentVertex();
    if (!current || CountCutEdges(current) != 1 || IsOnNonManifoldEdge(current))
      continue;
    // The counter is the number of free ends where a walk starts, not the number of edges uncut.
    ++removed;
    // Walk the dangling chain back from its free end, uncutting it edge after edge.
    while (current)
    {
      VyrQelListOfTopologicalObject edges;
      GetVertexEdges(current, edges);
      VyrQelTopEdge* cut = nullptr;
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        if (edge && FaceDegree(edge) == 2 && (IsMarked(edge) || IsBorder(edge)))
          cut = edge;
      }
      // The walk stops at edges that must stay cut, and at a constrained vertex unless that vertex
      // is an explicitation vertex.
      if (!cut || IsBorder(cut) || IsPlainConstraint(cut) ||
          (current->HasStatus(VyrQelTopStatus::Constraint) && !current->IsFlagged(kExplicitationVertexBit)))
        break;
      // The bits have to go before the next count. A vertex with two cuts then counts one and the
      // walk goes on; one with three counts two and the walk ends there.
      SetBits(cut, kCutBits, false);
      current = OtherEnd(cut, current);
      if (!current || IsOnNonManifoldEdge(current) || CountCutEdges(current) != 1)
        break;
    }
  }
  VyrQelTraceServices::_Print->TraPrint("Nombre de vertex degree 1 supprime :  %d \n", removed);
  return S_OK;
}

bool VyrQelTopFacesClustering::HasAlignedCutEdges(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  GetVertexEdges(vertex, edges);
  const int count = edges.Size();
  for (int i = 0; i + 1 < count; ++i)
  {
    VyrQelTopEdge* first = EdgeAt(edges, i);
    if (!first || first == edge)
      continue;
    // A border edge met during the search settles the answer as no, because a line ending on a
    // border is not a line running past the vertex.
    if (IsBorder(first))
      return false;
    if (!IsMarked(first))
      continue;
    for (int j = i + 1; j < count; ++j)
    {
      VyrQelTopEdge* second = EdgeAt(edges, j);
      if (!second || second == edge)
        continue;
      if (IsBorder(second))
        return false;
      if (!IsMarked(second))
        continue;
      const double angle = AngleAt(vertex, first, second);
      // Aligned means between 135 and 180 degrees: 2.5 radians (143 degrees) passes, 2.0 radians
      // (115 degrees) does not. The value -1.0 is refused first.
      if (angle != -1.0 && angle >= 0.75 * kPi && angle <= kPi)
        return true;
    }
  }
  return false;
}

HRESULT VyrQelTopFacesClustering::ManageEdgeProlonged()
{
  // Uncuts the chain that leaves edge at from and runs through vertices of two cuts, when it ends
  // on a straight cut line.
  const auto walk = [this](VyrQelTopEdge* edge, VyrQelTopVertex* from) {
    int count = 2;
    VyrQelListOfTopologicalObject chain(1);
    chain.Append(edge);
    VyrQelTopEdge* current = edge;
    VyrQelTopEdge* next = nullptr;
    VyrQelTopVertex* far = nullptr;
    while (true)
    {
      next = nullptr;
      VyrQelListOfTopologicalObject edges;
      GetVertexEdges(from, edges);
      for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(edges))
      {
        // At a vertex of two cuts there is one marked edge besides current, so taking the first
        // match is enough.
        if (other && other != current && IsMarked(other))
        {
          next = other;
          break;
        }
      }
      // A ring of such edges would bring the walk back to its start.
      if (!next || chain.Contains(next))
        return;
      // A link that is keyed, sharp, cut by tangency or constrained is a cut in its own right.
      // Meeting one ends the walk with nothing changed.
      if (FaceDegree(next) != 2 || next->HasCurrentKey() || CurvatureOf(next) >= _MaxFaceCurvatureAngle ||
          next->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || IsPlainConstraint(next))
        return;
      far = OtherEnd(next, from);
      if (!far)
        return;
      count = CountCutEdges(far);
      // On leaving here next is not yet in the chain, which is why it is uncut separately below. A
      // count below two means a loose end, and the chain then stays as it is.
      if (count != 2)
        break;
      current = next;
      from = far;
      chain.Append(next);
    }
    if (count > 2 && next && FaceDegree(next) == 2 && HasAlignedCutEdges(next, far))
    {
      SetBits(next, kCutBits, false);
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(chain))
        SetBits(object, kCutBits, false);
    }
  };

  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    // The value arrays run parallel to the edge table, so index i has to address the same edge in
    // both.
    if (FaceDegree(edge) != 2 || !(IsMarked(edge) || IsBorder(edge)) || !edge->HasStatus(VyrQelTopStatus::External) ||
        edge->HasCurrentKey() || _CurvatureValues[i] >= _MaxFaceCurvatureAngle ||
        edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || IsPlainConstraint(edge))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      continue;
    const int na = CountCutEdges(a);
    const int nb = CountCutEdges(b);
    // An edge is superfluous when it ends at both sides on a cut line that runs straight past.
    // With three cuts or more at both ends it is uncut directly; with two at one end, the walk
    // looks for the second line further along the chain.
    if (na >= 3 && HasAlignedCutEdges(edge, a))
    {
      if (nb >= 3 && HasAlignedCutEdges(edge, b))
        SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), false);
      else if (nb == 2)
        walk(edge, b);
    }
    else if (na == 2 && nb >= 3 && HasAlignedCutEdges(edge, b))
      walk(edge, a);
  }

  // This pass changes nothing. It reports edges whose stored angles call for a cut that they do
  // not carry.
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) != 2)
      continue;
    if (!edge->HasStatus(VyrQelTopEdgeStatus::CurvatureCut) && _CurvatureValues[i] >= _MaxFaceCurvatureAngle)
      VyrQelTraceServices::_Print->TraPrint("ManageEdgeProlonged incoherence CurvatureIsCut: tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
    if (!edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) && _TangencyValues[i] > _MaxEdgeTangencyAngle)
      VyrQelTraceServices::_Print->TraPrint("ManageEdgeProlonged incoherence TangencyIsCut: tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::RemoveSmallEdges(double topologySize)
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  // The cosine of 9 degrees, about 0.988: the tolerance for calling two cuts straight.
  const double straight = std::cos(kPi / 20.0);
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->HasStatus(VyrQelTopStatus::External) || IsBorder(edge) ||
        edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || edge->HasStatus(VyrQelTopStatus::Constraint) ||
        FaceDegree(edge) != 2 || !IsVisible(edge) || edge->GetLengthOnTess() > kSmallEdgeRatio * topologySize)
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    // Three cuts at each end are meant to be this edge and the two parts of the line it touches.
    if (!a || !b || CountCutEdges(a) != 3 || CountCutEdges(b) != 3)
      continue;
    VyrQelListOfTopologicalObject atA;
    VyrQelListOfTopologicalObject atB;
    if (!MarkedExternalEdges(a, atA) || atA.Size() == 0 || !MarkedExternalEdges(b, atB) || atB.Size() == 0)
      continue;
    atA.RemoveValue(edge);
    atB.RemoveValue(edge);
    // With the edge taken out, exactly two cuts have to remain at each end, because the angle
    // below is measured between one pair.
    if (atA.Size() != 2 || atB.Size() != 2)
      continue;
    // An angle of 3.05 radians has a cosine of -0.996 and passes the test below; 2.9 radians gives
    // -0.971 and keeps the edge cut.
    const double angleA = AngleAt(a, EdgeAt(atA, 0), EdgeAt(atA, 1));
    const double angleB = AngleAt(b, EdgeAt(atB, 0), EdgeAt(atB, 1));
    // The other cuts run straight on (or fold back) at both ends: this edge only bridges them.
    if (angleA != -1.0 && angleB != -1.0 && std::fabs(std::cos(angleA)) > straight &&
        std::fabs(std::cos(angleB)) > straight)
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), false);
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ManageConstraints()
{
  // The pass runs just when at least one of the two angle limits is zero or negative; with both
  // positive there is nothing to do.
  if (_MaxFaceCurvatureAngle > 0.0 && _MaxEdgeTangencyAngle > 0.0)
    return S_OK;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  // The smooth edges of a cleaned hole's contour are no cuts.
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    // A contour edge keeps its cut if it is constrained, does not have degree 2, or turns by 45
    // degrees or more. At 0.5 radians the cut is lifted, at 1.0 it stays.
    if (!edge->HasStatus(VyrQelTopEdgeStatus::InHole) || edge->HasStatus(VyrQelTopStatus::Constraint) ||
        edge->GetDegree(0) != 2 || edge->GetAngleBetweenFaces() >= kPi / 4.0)
      continue;
    SetBits(edge, kCutBits, false);
    // The space after the hexadecimal escape in the text ends it; a hexadecimal digit placed
    // directly behind would be read as part of the escape.
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopFacesClustering::ManageConstraints: Inactivation de l'edge = %u d'un trou clean\xe9 contraint\n",
        edge->GetTag());
  }
  return S_OK;
}

// Walks along a domain contour: the lens test with its two sides, the uses, lengths and objects
// between two uses, the start of a path at a vertex, the vertices and edges of the contour, and
// moving or copying its uses into another contour.
#include "VyrHandOut.h"
#include "VyrMathConstants.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double kStepRatio = 0.01;  // of the scale factor, and of the shorter edge
// Cosines are clamped to at most 1, so the first corner measured always beats this start value.
constexpr double kNoCorner = 1.01;   // above every cosine
constexpr short kInternalVerticesFailed = 22;

VyrQelTopVertex* CurrentStart(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return start;
}

VyrQelTopVertex* CurrentEndOf(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return end;
}

// Appends curve to a side built so far, which it replaces.
void Extend(VyrQelTessCurve*& side, VyrQelTessCurve* curve, int orientation)
{
  if (!side)
  {
    VyrQelTessCurve* const curves[1] = {curve};
    const int orientations[1] = {orientation};
    side = new VyrQelTessCurve(1, curves, orientations);
    return;
  }
  VyrQelTessCurve* const curves[2] = {side, curve};
  // The side built so far goes in with 1, because its pieces were already turned when they were
  // added.
  const int orientations[2] = {1, orientation};
  VyrQelTessCurve* longer = new VyrQelTessCurve(2, curves, orientations);
  // The old side is released only after the longer curve has been built from it, which leaves the
  // caller one curve to release.
  side->Release();
  side = longer;
}
}  // namespace

// -- Lens ----------------------------------------------------------------------------------------------

unsigned char VyrQelTopDomainContour::IsLensCandidate(double angle, VyrQelTopVertex*& tipA,
                                                      VyrQelTopVertex*& tipB) const
{
  tipA = tipB = nullptr;
  const VyrQelTopManager* manager = GetTopManager();
  const int count = GetNumberOfComponents();
  if (angle < 0.0 || angle > 180.0 || !manager || IsActive() <= 0 || count == 1 || !manager->GetMeshSpecs())
    return 0;
  // The limit is the cosine of 180 degrees minus angle. For angle 30 it is cos(150) = -0.866, so
  // the two tangents at a corner must be at least 150 degrees apart; for angle 180 it is 1 and no
  // corner is turned down.
  const double limit = std::cos(VyrPI - angle * VyrDegreeToRadian);
  const double minStep = kStepRatio * manager->GetMeshSpecs()->GetScaleFactor();
  double best1 = kNoCorner;
  double best2 = kNoCorner;
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    const VyrQelTopEdgeUse* prev = GetPrevComponentAt(i);
    const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    const VyrQelTopEdge* prevEdge = prev ? prev->GetEdge() : nullptr;
    if (!edge || !prevEdge)
      continue;
    VyrQelTopVertex* corner = CurrentStart(*use);
    // The step grows with the shorter of the two edges but never drops below minStep. With a scale
    // factor of 10 and edges of 50 and 200 it is max(0.1, 0.5) = 0.5.
    const double step =
        std::max(minStep, kStepRatio * std::min(edge->GetLengthOnTess(), prevEdge->GetLengthOnTess()));
    double incoming[3];
    double outgoing[3];
    prev->GetTangentOnTess(corner, incoming, step, 0, nullptr);
    use->GetTangentOnTess(corner, outgoing, step, 0, nullptr);
    const double c = std::clamp(
        incoming[0] * outgoing[0] + incoming[1] * outgoing[1] + incoming[2] * outgoing[2], -1.0, 1.0);
    // Keeps the two smallest cosines, the smallest in best1 and tipA. Cosines 0.2, -0.9, -0.5
    // first give best1 = 0.2; then -0.9 pushes 0.2 down to best2, and -0.5 replaces it there. On a
    // tie the earlier corner keeps tipA.
    if (c < best1)
    {
      if (tipA)
      {
        best2 = best1;
        tipB = tipA;
      }
      best1 = c;
      tipA = corner;
    }
    else if (c < best2)
    {
      best2 = c;
      tipB = corner;
    }
  }
  // Both tips must meet the limit. The tips can be set even when the result is 0, so the return
  // value decides whether they count.
  return tipA && tipB && best1 <= limit && best2 <= limit ? 1 : 0;
}

unsigned char VyrQelTopDomainContour::IsLens(double maxWidth, double angle, VyrQelTopVertex*& tipA,
                                             VyrQelTopVertex*& tipB) const
{
  tipA = tipB = nullptr;
  if (!IsLensCandidate(angle, tipA, tipB))
  {
    // The candidate test may leave corners behind that missed the limit, so they are cleared here.
    // Past this point the tips stay set even if the width test answers 0.
    tipA = tipB = nullptr;
    return 0;
  }
  VyrQelTessCurve* side1 = nullptr;
  VyrQelTessCurve* side2 = nullptr;
  // A failure is reported only before a side has been created, so there is nothing to release on
  // this return.
  if (FAILED(BuildTessCurvesBetweenTwoVertices(tipA, tipB, side1, side2)))
    return 0;
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  const bool lens = side1 && side2 && services &&
                    services->GetLensMaxDistance(side1, side2, 2.0 * maxWidth, maxWidth) <= maxWidth;
  // The two sides belong to this method once they are built, and either may be null even after a
  // success code.
  if (side1)
    side1->Release();
  if (side2)
    side2->Release();
  return lens ? 1 : 0;
}

// Builds side1 by following the contour from the start vertex to the other one, and side2 by
// walking against the contour between the same vertices. The caller owns both curves and must
// release them.
HRESULT VyrQelTopDomainContour::BuildTessCurvesBetweenTwoVertices(VyrQelTopVertex* from, VyrQelTopVertex* to,
                                                                  VyrQelTessCurve*& side1,
                                                                  VyrQelTessCurve*& side2) const
{
  side1 = side2 = nullptr;
  // Only from is mapped to its current vertex; to is compared as it stands, so it must already be
  // a current vertex. The tips passed by IsLens are, since they come from CurrentStart.
  VyrQelTopVertex* start = from ? from->GetCurrentVertex() : nullptr;
  if (!start)
    return VYR_FAIL("the start vertex has no current vertex");
  int first = -1;
  for (int i = 0; i < GetNumberOfComponents() && first < 0; ++i)
    if (const VyrQelTopEdgeUse* use = GetComponentAt(i); use && CurrentStart(*use) == start)
      first = i;
  VyrQelTopEdgeUse* forward = first >= 0 ? GetComponentAt(first) : nullptr;
  // The use before the one that starts at the vertex is where the walk against the contour sets
  // out.
  VyrQelTopEdgeUse* backward = first >= 0 ? GetPrevComponentAt(first) : nullptr;
  if (!forward || !backward)
    return VYR_FAIL("no use of the contour starts at the start vertex");

  // Each side takes every edge once, walking on from the first use to the one that reaches to.
  auto build = [&](VyrQelTopEdgeUse* use, bool alongContour, VyrQelTessCurve*& side) {
    VyrQelListOfTopologicalObject seen(1);
    // The counter bounds the walk, so a chain of uses that never reaches to cannot loop forever.
    for (int k = 0; use && k <= GetNumberOfComponents(); ++k)
    {
      VyrQelTopEdge* edge = use->GetEdge();
      VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
      if (!curve)
        return false;
      // An edge the contour uses twice, once in each sense, adds its curve to a side only once.
      if (!seen.Contains(edge))
      {
        seen.Append(edge);
        const int orientation = use->IsPositive() ? 1 : -1;
        // Walking against the contour flips the sense: a positive use counts as 1 in side1 but -1
        // in side2.
        Extend(side, curve, alongContour ? orientation : -orientation);
      }
      // The test follows the append, so the use that reaches to is part of the side. Going
      // backward, a use is left through its start.
      if ((alongContour ? CurrentEndOf(*use) : CurrentStart(*use)) == to)
        break;
      use = alongContour ? use->GetNextInContour() : use->GetPrevInContour();
    }
    return true;
  };
  // The second side is tried only if the first walk met no edge without a curve. The result is
  // S_OK either way, so callers must check both sides for null.
  if (build(forward, true, side1))
    build(backward, false, side2);
  return S_OK;
}

// -- Paths ---------------------------------------------------------------------------------------------

void VyrQelTopDomainContour::GetListEdgeUseBetweenEdgeUses(VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* last,
                                                           VyrQelArrayOfPtr& uses)
{
  uses.RemoveAll();
  if (!first || !last || first->GetContour() != last->GetContour() || GetNumberOfComponents() == 0)
    return;
  // The bound comes from the contour the uses belong to, which need not be this one.
  const int bound = first->GetContour() ? first->GetContour()->GetNumberOfComponents() : 0;
  int walked = 0;
  for (VyrQelTopEdgeUse* use = first; use && walked++ <= bound;)
  {
    uses.Append(use);
    // Testing before moving on makes first == last give a list of one use.
    if (use == last)
      return;
    use = use->GetNextInContour();
    if (use == first)
    {
      uses.RemoveAll();  // round the contour without meeting last
      return;
    }
  }
}

double VyrQelTopDomainContour::GetLengthOnTessBetweenVertex(VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* last)
{
  if (!first || !last || first->GetContour() != last->GetContour())
    return -1.0;
  VyrQelArrayOfPtr uses;
  // The list includes both end uses, so their full edge lengths count. If last comes earlier in
  // the contour than first, the walk wraps round to it.
  GetListEdgeUseBetweenEdgeUses(first, last, uses);
  double length = 0.0;
  for (const VyrQelTopEdgeUse* edgeUse : VyrTyped<const VyrQelTopEdgeUse>(uses))
    if (const VyrQelTopEdge* edge = edgeUse->GetEdge())
      length += edge->GetLengthOnTess();
  return length;
}

double VyrQelTopDomainContour::GetDistanceBetween(VyrQelTopEdgeUse* first, double firstAbscissa,
                                                  VyrQelTopEdgeUse* second, double secondAbscissa)
{
  if (!first || !second)
    return -1.0;
  if (first == second)
  {
    // Distance is measured in the contour's direction, and on a negative use the abscissa falls
    // along that direction. On a positive use in a contour of length 100, going from 30 to 10 has
    // a gap of 20 but a distance of 80.
    const double gap = std::fabs(firstAbscissa - secondAbscissa);
    const bool ahead =
        first->IsPositive() ? secondAbscissa >= firstAbscissa : firstAbscissa >= secondAbscissa;
    return ahead ? gap : GetLengthOnTess() - gap;
  }
  if (first->GetContour() != second->GetContour())
    return -1.0;
  const double firstLength = first->GetEdge() ? first->GetEdge()->GetLengthOnTess() : 0.0;
  const double secondLength = second->GetEdge() ? second->GetEdge()->GetLengthOnTess() : 0.0;
  // Takes the whole end edges off and adds back the parts actually covered. With a positive edge
  // of 10, one of 5 and a negative one of 8, abscissas 4 and 3 give 23 - 10 - 8 = 5, plus 6, plus
  // 5, so 16.
  const double between = GetLengthOnTessBetweenVertex(first, second) - firstLength - secondLength;
  return between + (first->IsPositive() ? firstLength - firstAbscissa : firstAbscissa) +
         (second->IsPositive() ? secondAbscissa : secondLength - secondAbscissa);
}

void VyrQelTopDomainContour::GetListOfTopObjectBetweenPoints(VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* last,
                                                             VyrQelListOfTopologicalObject& objects)
{
  if (!first || !last || first->GetContour() != last->GetContour() || GetNumberOfComponents() == 0)
    return;
  const int bound = first->GetContour() ? first->GetContour()->GetNumberOfComponents() : 0;
  int walked = 0;
  for (VyrQelTopEdgeUse* use = first; use && walked++ <= bound;)
  {
    if (VyrQelTopEdge* edge = use->GetEdge())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      // The vertices are asked of the edge, not the use, so they come in the edge's own order even
      // where the contour runs against it. A vertex shared by neighbouring edges is added twice
      // until the duplicates are removed.
      edge->GetCurrentVertices(start, end);
      VyrQelTopLists::Append(objects, start);
      VyrQelTopLists::Append(objects, edge);
      VyrQelTopLists::Append(objects, end);
    }
    if (use == last)
      break;
    use = use->GetNextInContour();
    // Unlike GetListEdgeUseBetweenEdgeUses, a full turn without meeting last keeps what was
    // gathered. The list is not emptied at the start either, so removing duplicates also affects
    // entries the caller already had.
    if (use == first)
      break;
  }
  // A single closed edge keeps its vertex at both ends.
  if (!(first == last && first->GetEdge() && first->GetEdge()->IsLoop()))
    objects.RemoveDuplicate();
}

HRESULT VyrQelTopDomainContour::InitializePathFromVertex(const VyrQelTopVertex* vertex,
                                                         VyrQelTopEdgeUse*& use, int& direction,
                                                         VyrQelTopEdgeUse*& prevUse, int& prevDirection) const
{
  use = prevUse = nullptr;
  if (!vertex)
    return E_INVALIDARG;
  const VyrQelTopVertex* current = vertex->GetCurrentVertex();
  if (!current)
    return VYR_FAIL("the vertex has no current vertex");
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* candidate = GetComponentAt(i);
    if (!candidate || CurrentStart(*candidate) != current)
      continue;
    // The path can leave the vertex two ways: along this use in direction 1, or back along the
    // previous one in direction -1. Both directions are written only when a match is found, so
    // read them only on S_OK.
    use = candidate;
    direction = 1;
    prevUse = GetPrevComponentAt(i);
    prevDirection = -1;
    break;
  }
  return use && prevUse ? S_OK : E_FAIL;
}

// -- Vertices and edges -----------------------------------------------------------------------------------

short VyrQelTopDomainContour::IsInGeneralized(const VyrQelTopVertex* vertex,
                                              VyrQelListOfTopologicalObject& scratch) const
{
  if (!vertex)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return 0;
  }
  scratch.RemoveAll();
  if (const short code = GetAllVertices(scratch, 1))
  {
    VyrQelTraceServices::_Print->TraPrint("Erreur GettAllVertices sur Contour %u  : %i\n", GetTag(),
                                          kInternalVerticesFailed);
    return code;
  }
  // Duplicates go first, so the position returned counts distinct vertices. It starts at 1,
  // leaving 0 for not found, and refers to the list left in scratch.
  scratch.RemoveDuplicate();
  const VyrQelTopVertex* current = vertex->GetCurrentVertex();
  for (int i = 0; i < scratch.Size(); ++i)
  {
    const auto* listed = static_cast<const VyrQelTopVertex*>(scratch.GetFastAt(i));
    // Matches in either direction: the listed vertex is the current one of the argument, or the
    // argument is the current one of the listed vertex.
    if (listed && (listed == current || listed->GetCurrentVertex() == vertex))
      return static_cast<short>(i + 1);
  }
  return 0;
}

short VyrQelTopDomainContour::GetMultiplicity(const VyrQelTopVertex* vertex) const
{
  short multiplicity = 0;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (use)
      use->GetVertices(start, end);
    // Only end vertices are counted, so a vertex joining two successive uses counts once. A
    // contour that passes through it twice gives 2.
    if (end && (end == vertex || end->GetCurrentVertex() == vertex))
      ++multiplicity;
  }
  return multiplicity;
}

// Hands out two parallel arrays with one entry per use, so an edge used twice appears twice, with
// the sign of each use. An empty contour is a failure, not an empty list.
HRESULT VyrQelTopDomainContour::GetListOfEdges(int& count, VyrQelTopEdge**& edges, int*& orientations) const
{
  count = 0;
  edges = nullptr;
  orientations = nullptr;
  const int total = GetNumberOfComponents();
  if (total == 0)
    return VYR_FAIL("the contour has no components");
  std::vector<VyrQelTopEdge*> found;
  std::vector<int> signs;
  for (int i = 0; i < total; ++i)
    if (const VyrQelTopEdgeUse* use = GetComponentAt(i))
    {
      found.push_back(use->GetEdge());
      signs.push_back(use->IsPositive() ? 1 : -1);
    }
  if (SUCCEEDED(VyrHandOut(found, edges, count)) && SUCCEEDED(VyrHandOut(signs, orientations)))
    return S_OK;
  // Reached if either array fails. The edges may already have been handed out when the
  // orientations fail, so they are freed here; free accepts null if they were not.
  std::free(edges);
  edges = nullptr;
  count = 0;
  return VYR_FAIL("the contour's edges or orientations could not be handed out");
}

// Returns the edge shared by the uses that have one, for instance a single edge used in both
// senses. Uses without an edge are ignored, and two different edges or none at all give null.
VyrQelTopEdge* VyrQelTopDomainContour::IsMonoEdge() const
{
  VyrQelTopEdge* only = nullptr;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    if (only && edge != only)
      return nullptr;
    only = edge;
  }
  return only;
}

// -- Moving and copying ------------------------------------------------------------------------------------

int VyrQelTopDomainContour::TransfertComponents(VyrQelTopDomainContour* target, int* indices, int count)
{
  if (!target || count < 0)
    return -1;
  const int total = GetNumberOfComponents();
  if (count == 0)
    return total;
  // Every index is checked before anything moves, so a bad one leaves both contours untouched.
  // Without an index array the first count components are taken.
  for (int k = 0; k < count; ++k)
  {
    const int index = indices ? indices[k] : k;
    if (index < 0 || index >= total)
      return -1;
  }
  if (target->GetComponents().IsEmpty())
    target->Components().Reserve(std::max(total, count));
  int moved = 0;
  for (int k = 0; k < count; ++k)
  {
    // Indices count from 0 while the component array counts from 1.
    void*& slot = Components()[(indices ? indices[k] : k) + 1];
    auto* use = static_cast<VyrQelTopEdgeUse*>(slot);
    // An index given twice finds its slot already emptied the second time, so the use moves once.
    if (!use)
      continue;
    target->Components().Append(use);  // the reference moves with the use
    use->SetContour(target);
    // The slot is emptied rather than removed, which keeps the remaining indices valid until the
    // loop ends.
    slot = nullptr;
    ++moved;
  }
  if (!moved)
    return total;
  InvalidateComputedData();
  target->InvalidateComputedData();
  // Closes the gaps once all moves are done. Moving indices 1 and 3 out of five filled slots
  // leaves three, and 3 is returned.
  while (Components().Contains(nullptr))
    Components().RemoveValue(nullptr);
  return GetNumberOfComponents();
}

int VyrQelTopDomainContour::CopyAllParents(VyrQelTopDomainContour* target)
{
  if (!target)
    return 0;
  // After a successful copy the uses still listed here name target as their contour, so GetContour
  // on them no longer leads back to this one. The result is 0 in every case and says nothing about
  // the copy.
  if (CopyComponents(target, nullptr, GetNumberOfComponents()) > 0)
    for (int i = 0; i < GetNumberOfComponents(); ++i)
      if (VyrQelTopEdgeUse* use = GetComponentAt(i))
        use->SetContour(target);
  return 0;
}

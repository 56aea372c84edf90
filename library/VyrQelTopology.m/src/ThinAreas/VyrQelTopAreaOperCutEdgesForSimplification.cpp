// The cut-edges operator: an edge with thin areas along both sides is cut at the ends of the
// stretch that they cover together.
#include "VyrQelTopAreaOperCutEdgesForSimplification.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kCandidateMask = 0x803;  // active, external, free
constexpr int kCandidateBits = 0x3;    // active and external, not free
constexpr unsigned kNoEdges = 0x10;    // of the step's first parameter
constexpr unsigned kNoCuts = 0x1000;
constexpr int kReducedSides = VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2 | VyrQelTopAreaIsPoint;
constexpr double kCutToleranceRatio = 0.001;  // of the minimum size: an existing vertex this close serves

// Bits outside the mask are ignored: status 0x13 passes, 0x803 fails on the free bit, and 0x1
// fails because one of the two required bits is missing.
bool IsCandidate(const VyrQelTopEdge* edge) { return (edge->GetStatus() & kCandidateMask) == kCandidateBits; }

// A strip whose two sides each run along one edge use, two different ones.
bool Qualifies(const VyrQelTopArea* area)
{
  // GetBorderedPortion skips areas that don't qualify, because it needs a distinct start and end
  // position along the edge.
  if (!area || area->Is(kReducedSides))
    return false;
  VyrQelTopEdgeUse* use1 = area->GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = area->GetEdgeUse(2);
  return use1 && use2 && use1 != use2;
}

// The areas on an edge use, each once; false when the query fails or finds none.
bool AreasOn(VyrQelTopAreaManagerSimplification& manager, VyrQelTopEdgeUse* use, std::vector<VyrQelTopArea*>& areas)
{
  VyrQelArrayOfPtr found;
  if (FAILED(manager.GetAreasOnEdgeUse(use, &found, 1)))
    return false;
  // The query can list an area more than once, and a repeated entry would only make the pairing
  // loop compare the same pair again.
  found.RemoveDuplicate();
  for (VyrQelTopArea* entry : VyrTyped<VyrQelTopArea>(found))
    areas.push_back(entry);
  return !areas.empty();
}

void TraceCut(VyrQelTopVertex* vertex)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("-VyrQelTopAreaOperCutEdgesForSimplification: Vertex %u Is Created \n", vertex->GetTag());
}
}  // namespace

VyrQelTopAreaOperCutEdgesForSimplification::VyrQelTopAreaOperCutEdgesForSimplification()
    : VyrQelTopAreaOperOnEdge(8, kEdges)
{}

VyrQelTopAreaOperCutEdgesForSimplification::~VyrQelTopAreaOperCutEdgesForSimplification() = default;

HRESULT VyrQelTopAreaOperCutEdgesForSimplification::Init(VyrQelTopAreaManagerSimplification* manager)
{
  const HRESULT result = VyrQelTopAreaOperator::Init(manager);
  return FAILED(result) ? result : S_OK;
}

// Must come before Execute for each edge. It clears the results and positions of the previous
// edge, so that an early refusal in IsToTreat can't leave Execute with positions from another
// edge.
HRESULT VyrQelTopAreaOperCutEdgesForSimplification::Reset(void* edge)
{
  if (!_Manager || !edge)
    return E_INVALIDARG;
  _CurrentEdge = static_cast<VyrQelTopEdge*>(edge);
  _ModifiedEdges.RemoveAll();
  _ModifiedAreas.RemoveAll();
  _Start = _End = nullptr;
  return S_OK;
}

// Registers the candidate edges with this operator as their value. The step is stored first, even
// if nothing is added, because IsToTreat reads its parameter later.
void VyrQelTopAreaOperCutEdgesForSimplification::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                                    VyrQelMapPtrToPtr& candidates)
{
  _Step = step;
  if (!_Manager || !step)
    return;
  const auto configuration = static_cast<unsigned>(step->GetParameter(1));
  // The two flags are tested differently. kNoEdges counts wherever its bit is set, while kNoCuts
  // counts only when it is the whole value: 0x1000 adds no edges, but 0x1001 still does.
  if ((configuration & kNoEdges) || configuration == kNoCuts)
    return;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (IsCandidate(edge))
      candidates.Add(edge, this);
}

// Pairs the qualifying areas on the edge's first use with those on its second and keeps the pair
// with the largest value, along with its start and end positions. Returns -1 with both positions
// null when the edge isn't a candidate, a side has no areas or no pair fits. The positions are
// meaningful only with a result of zero or more.
double VyrQelTopAreaOperCutEdgesForSimplification::GetBorderedPortion(VyrQelTopEdge* edge,
                                                                      VyrQelTopPositionOnArea*& start,
                                                                      VyrQelTopPositionOnArea*& end)
{
  start = end = nullptr;
  if (!edge || !_Manager || !IsCandidate(edge))
    return -1.0;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  VyrQelTopEdgeUse* first = uses.Next();
  if (!first)
    return -1.0;
  VyrQelTopEdgeUse* second = uses.Next();
  // An edge with a single use has no second side, which is logged as an error and not treated as
  // an ordinary refusal.
  if (!second)
  {
    VYR_QEL_LOG_ERROR("\"Invalid radial edge\"", E_FAIL);
    return -1.0;
  }
  int count = 0;
  // Written as a negated comparison so that a NaN ratio is refused along with zero and negative
  // ones.
  if (!(_Manager->GetEdgeUseBoundingRatio(first, count) > 0.0) ||
      !(_Manager->GetEdgeUseBoundingRatio(second, count) > 0.0))
    return -1.0;
  std::vector<VyrQelTopArea*> areas1;
  std::vector<VyrQelTopArea*> areas2;
  if (!AreasOn(*_Manager, first, areas1) || !AreasOn(*_Manager, second, areas2))
    return -1.0;

  const double length = edge->GetLengthOnTess();
  // A missing position, or one outside 0 to the edge's length, rules out the pair.
  const auto inside = [length](const VyrQelTopPositionOnArea* p) {
    return p && p->GetAbscissa() >= 0.0 && p->GetAbscissa() <= length;
  };
  double best = -1.0;
  for (VyrQelTopArea* a1 : areas1)
  {
    if (!Qualifies(a1))
      continue;
    for (VyrQelTopArea* a2 : areas2)
    {
      if (!Qualifies(a2))
        continue;
      VyrQelTopPositionOnArea* s1 = nullptr;
      VyrQelTopPositionOnArea* e1 = nullptr;
      VyrQelTopPositionOnArea* s2 = nullptr;
      VyrQelTopPositionOnArea* e2 = nullptr;
      if (FAILED(_Manager->GetOrderedPositionsOnEdge(edge, a1, s1, e1)) ||
          FAILED(_Manager->GetOrderedPositionsOnEdge(edge, a2, s2, e2)) || !inside(s1) || !inside(e1) ||
          !inside(s2) || !inside(e2))
        continue;
      const double from1 = s1->GetAbscissa();
      const double to1 = e1->GetAbscissa();
      const double from2 = s2->GetAbscissa();
      const double to2 = e2->GetAbscissa();
      // Skips stretches that lie wholly apart, such as 0 to 4 and 5 to 9. Stretches that only
      // touch, such as 0 to 4 and 4 to 9, go on.
      if ((from1 > to2 && to1 > to2) || (from2 > to1 && to2 > to1))
        continue;
      VyrQelTopPositionOnArea* pairStart = from2 <= from1 ? s2 : s1;
      const double value = std::min(to1, to2) - pairStart->GetAbscissa();
      // The comparison is strict, so of two equal pairs the first one met is kept.
      if (value > best)
      {
        best = value;
        start = pairStart;
        end = to1 > to2 ? e1 : e2;
      }
    }
  }
  return best;
}

// Besides answering, this stores the two positions that Execute cuts at. The key is the bordered
// portion and must exceed _MaxSize; at or below it, the stored positions are cleared.
bool VyrQelTopAreaOperCutEdgesForSimplification::IsToTreat(void* object, double& key, int)
{
  key = -1.0;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  if (!edge || !_Step || !_Manager || !IsCandidate(edge) ||
      (static_cast<unsigned>(_Step->GetParameter(1)) & kNoEdges))
    return false;
  VyrQelTopPositionOnArea* start = nullptr;
  VyrQelTopPositionOnArea* end = nullptr;
  key = GetBorderedPortion(edge, start, end);
  if (key <= _MaxSize || !start || !end)
  {
    _Start = _End = nullptr;
    return false;
  }
  _Start = start;
  _End = end;
  return start->GetEdge() == edge && end->GetEdge() == edge;
}

// Cuts the current edge at the start position and then at the end position. Either cut is skipped
// when it would fall too close to an end of the edge being cut, and S_OK doesn't mean that a cut
// was made.
HRESULT VyrQelTopAreaOperCutEdgesForSimplification::Execute()
{
  if (!_Manager || !_CurrentEdge)
    return E_INVALIDARG;
  VyrQelTopEdge* edge = _CurrentEdge;
  double key = -1.0;
  // The positions are computed afresh for the current edge. What decides is whether both are set
  // afterwards, so an edge that no longer reaches the size ends with E_INVALIDARG.
  IsToTreat(edge, key, 0);
  if (!_Start || !_End)
    return E_INVALIDARG;

  const double length = edge->GetLengthOnTess();
  const double a = _Start->GetAbscissa();
  const double b = _End->GetAbscissa();
  // The negated form also refuses NaN abscissas, which would pass a test written as a list of
  // failures.
  if (!(a >= 0.0 && b >= 0.0 && a <= length && b <= length && a <= b))
    return VYR_FAIL("the positions' abscissas are out of the edge or out of order");
  // The end is kept as a point in space because its abscissa is valid only on the uncut edge.
  // After the first cut the point is projected onto the new piece to find its place there.
  double endPoint[3] = {0.0, 0.0, 0.0};
  _End->GetCoor(endPoint);
  const double tolerance = kCutToleranceRatio * _MinSize;
  const double margin = _MeshSize;

  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  // With a length of 100 and a mesh size of 5, only abscissas from 5 to 95 are cut. A failed or
  // skipped first cut isn't an error: vertex stays null and the second cut is tried on the whole
  // edge.
  if (margin <= a && a <= length - margin &&
      SUCCEEDED(VyrQelTopAreaOperTools::CreateVertexOnEdge(_Manager, edge, a, tolerance, vertex, pieces,
                                                           &_ModifiedAreas, &_ModifiedEdges)) &&
      vertex)
    TraceCut(vertex);

  VyrQelTopEdge* toCut = edge;
  double abscissa = b;
  if (vertex)
  {
    // The second cut goes on the second piece. For cuts at 20 and 70 on a length of 100, a piece
    // starting at the first cut takes the second at 50, which is why abscissa is recomputed by
    // ClosestPoint.
    toCut = pieces[1];
    if (!toCut || !toCut->GetCurveOnSupport())
      return VYR_FAIL("the piece to cut is missing or has no curve on the support");
    double closest[3] = {0.0, 0.0, 0.0};
    double distance = 0.0;
    toCut->GetCurveOnSupport()->ClosestPoint(endPoint, closest, abscissa, distance);
  }
  // The margin is tested against the edge actually being cut, so an end position too close to the
  // first cut is dropped as well.
  if (margin <= abscissa && abscissa <= toCut->GetLengthOnTess() - margin)
  {
    VyrQelTopVertex* second = nullptr;
    VyrQelTopEdge* more[2] = {nullptr, nullptr};
    if (SUCCEEDED(VyrQelTopAreaOperTools::CreateVertexOnEdge(_Manager, toCut, abscissa, tolerance, second, more,
                                                             &_ModifiedAreas, &_ModifiedEdges)) &&
        second)
      TraceCut(second);
  }
  return S_OK;
}

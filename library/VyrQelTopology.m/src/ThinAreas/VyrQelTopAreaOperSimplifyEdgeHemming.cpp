// The hemming operator: around a fold edge, the edges that face it across its thin areas are cut
// at the ends of the stretch facing it and the pieces between the cuts inactivated.
#include "VyrQelTopAreaOperSimplifyEdgeHemming.h"

#include "VyrQel2DPointOnSupport.h"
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
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int kTreatedEdge = 0x1003;       // active, external and double
constexpr unsigned kNoEdges = 0x10;        // of the step's first parameter
constexpr unsigned kBothSidesCovered = 0x20;  // the only configuration it acts in
// 5 degrees, about 0.087 radians. Only the second of the three values from GetTangencyAngle is
// held against it.
constexpr double kFoldTangency = std::numbers::pi * 5.0 / 180.0;
constexpr double kFullCover = 0.99;
constexpr double kEquivalenceAngle = std::numbers::pi / 16.0;
// Between unit directions this cosine means an angle of more than about 168.5 degrees, so nearly
// opposite is enough.
constexpr double kOpposite = -0.98;  // the facing edges run against each other
// With the minimum of 3 stations each one must be a hit, since 2 of 3 gives only 0.67; with 10
// stations one may miss.
constexpr double kHitShare = 0.9;
constexpr double kCutToleranceRatio = 0.001;  // of the minimum size
constexpr int kMinStations = 3;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

using Direction = std::array<double, 3>;

// The side of the area that lies on the use: 1, 2, or 0 when neither does.
int SideOn(const VyrQelTopArea& area, const VyrQelTopEdgeUse* use)
{
  // Uses are compared by address, so the other use of the same edge does not match. SideOnEdge is
  // the looser test that accepts either use.
  if (area.GetEdgeUse(1) == use)
    return 1;
  if (area.GetEdgeUse(2) == use)
    return 2;
  return 0;
}

// Whether the side of an area lies on one edge use of the edge.
bool SideOnEdge(const VyrQelTopArea& area, int side, const VyrQelTopEdge* edge)
{
  VyrQelTopEdgeUse* use = area.GetEdgeUse(side);
  return use && use->GetEdge() == edge;
}
}  // namespace

VyrQelTopAreaOperSimplifyEdgeHemming::VyrQelTopAreaOperSimplifyEdgeHemming() : VyrQelTopAreaOperOnEdge(11, kEdges) {}

VyrQelTopAreaOperSimplifyEdgeHemming::~VyrQelTopAreaOperSimplifyEdgeHemming() = default;

HRESULT VyrQelTopAreaOperSimplifyEdgeHemming::Init(VyrQelTopAreaManagerSimplification* manager)
{
  return VyrQelTopAreaOperator::Init(manager);
}

// Prepares the operator for one edge. The lists are emptied here because Execute adds to the
// modified edges and areas without clearing them first. A null edge is refused before anything is
// changed, so the previous edge and its lists stay as they were.
HRESULT VyrQelTopAreaOperSimplifyEdgeHemming::Reset(void* edge)
{
  if (!_Manager || !edge)
    return E_INVALIDARG;
  _CurrentEdge = static_cast<VyrQelTopEdge*>(edge);
  _ModifiedEdges.RemoveAll();
  _ModifiedAreas.RemoveAll();
  _FacingEdges.RemoveAll();
  _FacingStretches.RemoveAll();
  return S_OK;
}

void VyrQelTopAreaOperSimplifyEdgeHemming::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                              VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager || !step)
    return;
  // Stored before the parameter is tested, because IsToTreat and ComputeFacingEdges read the step
  // from here, even when no candidate was added.
  _Step = step;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager || (static_cast<unsigned>(step->GetParameter(1)) & kNoEdges))
    return;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->HasStatus(kTreatedEdge))
      candidates.Add(edge, this);
}

bool VyrQelTopAreaOperSimplifyEdgeHemming::IsToTreat(void* object, double& key, int)
{
  // The key is negative from the start, so a caller that reads it after a refusal finds -1. An
  // edge is accepted exactly when its metric is zero or more.
  key = -1.0;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  if (!edge || !_Step || !_Manager)
    return false;
  const auto configuration = static_cast<unsigned>(_Step->GetParameter(1));
  if (configuration & kNoEdges)
    return false;
  key = GetEdgeMetric(edge, configuration);
  return key >= 0.0;
}

// Fills two parallel lists: the edges that face the fold, and for each of them the two abscissas
// of the stretch facing it. Both lists are emptied first, so every early return, whether S_OK,
// S_FALSE or a failure, leaves them empty and Execute has nothing to cut. The fold is sampled at
// stations to decide whether it is a hemming at all; only then are the stretches measured.
HRESULT VyrQelTopAreaOperSimplifyEdgeHemming::ComputeFacingEdges()
{
  _FacingEdges.RemoveAll();
  _FacingStretches.RemoveAll();
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopEdge* fold = _CurrentEdge;
  if (!fold || !_Step || !manager || !manager->GetTessSupport())
    return VYR_FAIL("no fold edge, step, topology or tessellated support");
  if (!fold->HasStatus(kTreatedEdge))
    return S_OK;
  // The whole parameter is compared, not one bit of it: the value with any further bit set is
  // refused as well.
  if (static_cast<unsigned>(_Step->GetParameter(1)) != kBothSidesCovered)
    return S_FALSE;

  const double length = fold->GetLengthOnTess();
  // The quotient is truncated, then raised to the minimum. A length of 10 with a minimum size of 2
  // gives 5 stations; a length of 4 gives 2, so 3 are used.
  const int stations = std::max(kMinStations, static_cast<int>(length / _MinSize));
  // Only a negative answer lets the fold go on; zero or more ends here with empty lists.
  if (!(fold->IsCurvatureInverted(_MinSize) < 0))
    return S_OK;
  double tangency[3] = {0.0, 0.0, 0.0};
  fold->GetTangencyAngle(tangency[0], tangency[1], tangency[2]);
  if (tangency[1] > kFoldTangency)
    return S_FALSE;

  VyrQelTopEdgeUseIterator iterator(fold, 0, nullptr);
  // The two uses stand for the two sides of the fold, and index k means the same side in uses,
  // areas and directions. The second step of the iterator is taken only when the first gave a use.
  VyrQelTopEdgeUse* uses[2] = {iterator.Next(), nullptr};
  uses[1] = uses[0] ? iterator.Next() : nullptr;
  if (!uses[0] || !uses[1])
    return VYR_FAIL("the fold edge has fewer than two uses");
  VyrQelArrayOfPtr areas[2];
  for (int k = 0; k < 2; ++k)
  {
    int count = 0;
    // Both uses must be covered by areas to at least 99 percent; one side falling short is enough
    // to give up.
    if (_Manager->GetEdgeUseBoundingRatio(uses[k], count) < kFullCover)
      return S_FALSE;
    _Manager->GetAreasOnEdgeUse(uses[k], &areas[k], 1);
  }

  int hits = 0;
  for (int i = 1; i <= stations; ++i)
  {
    // Dividing by stations + 1 keeps the stations off both ends of the fold: a length of 10 with 4
    // stations gives 2, 4, 6 and 8.
    const double station = i * length / (stations + 1);
    Direction directions[2] = {};
    // Counted over both sides together. A station is a hit only with exactly two facing points,
    // and two on the same side do not make one: the other direction is then still zero and so is
    // the dot product.
    int found = 0;
    for (int k = 0; k < 2; ++k)
    {
      directions[k] = {0.0, 0.0, 0.0};
      for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas[k]))
      {
        if (!area || area->IsDeleted() || !area->Is(VyrQelTopAreaIsOpen))
          continue;
        const int side = SideOn(*area, uses[k]);
        if (side == 0)
          continue;
        // The two ends may come in either order along the edge, hence the minimum and maximum
        // below. The bounds are inclusive, so a station on an end shared by two areas belongs to
        // both.
        const double a = area->GetPtOnArea(side, 1)->GetAbscissa();
        const double b = area->GetPtOnArea(side, 2)->GetAbscissa();
        if (station < std::min(a, b) || station > std::max(a, b))
          continue;
        VyrQelTopPositionOnArea at(uses[k], station, nullptr, 0);
        // The computed position is owned here and released at the end of each turn, including the
        // turns that leave through continue.
        const std::unique_ptr<VyrQelTopPositionOnArea> facing(
            area->ComputeEquivalentPoint(at, nullptr, kEquivalenceAngle));
        VyrQelTopEdgeUse* otherUse = area->GetEdgeUse(3 - side);
        VyrQelTopEdge* other = otherUse ? otherUse->GetEdge() : nullptr;
        // An area whose other side lies on the fold itself is passed over: it says nothing about a
        // separate facing edge. The facing point must also lie on the area's other use, since its
        // place is looked up on that edge's curve.
        if (!facing || !otherUse || facing->GetEdgeUse() != otherUse || other == fold || !other->GetCurveOnSupport())
          continue;
        // An edge that cannot be inactivated is not listed, but its direction still counts for the
        // station. An edge is appended again at each station it faces, which is why duplicates are
        // removed after the loop.
        if (VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(other, 1, 0))
          _FacingEdges.Append(other);
        // The facing point is placed on the facing edge's curve, and from there on the support.
        double xyz[3] = {0.0, 0.0, 0.0};
        facing->GetCoor(xyz);
        const VyrQelTessCurve* curve = other->GetCurveOnSupport();
        double closest[3] = {0.0, 0.0, 0.0};
        double abscissa = 0.0;
        double distance = 0.0;
        curve->ClosestPoint(xyz, closest, abscissa, distance);
        VyrQel2DPointOnSupport point(manager->GetTessSupport(), nullptr);
        curve->LocatePoint(&point, abscissa, nullptr);
        // The curve gives the triangle to start from; the location itself is the support's.
        point.LocateOnSupport(nullptr, 0);
        // A point that could not be located keeps the zero direction. It still counts as found,
        // but the dot product becomes 0 and the station is no hit.
        Direction direction = {0.0, 0.0, 0.0};
        if (point.IsLocatedOnSupport())
          point.EvalDirection(direction.data());
        directions[k] = direction;
        ++found;
      }
    }
    const double dot = directions[0][0] * directions[1][0] + directions[0][1] * directions[1][1] +
                       directions[0][2] * directions[1][2];
    if (found == 2 && dot < kOpposite)
      ++hits;
  }
  // The decision is for the fold as a whole: with 10 stations, 9 hits keep the list and 8 empty
  // it, even if some edges faced the fold properly.
  if (static_cast<double>(hits) / stations >= kHitShare)
    _FacingEdges.RemoveDuplicate();
  else
    _FacingEdges.RemoveAll();

  // The stretch of each facing edge that faces the fold.
  std::vector<VyrQelTopologicalObject*> kept;
  for (VyrQelTopEdge* facing : VyrTyped<VyrQelTopEdge>(_FacingEdges))
  {
    // Started inverted, so that an edge with no area towards the fold ends with hi below lo and is
    // dropped by the test below.
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
    if (VyrQelArrayOfPtr* onFacing = _Manager->GetAreasOnEdge(facing))
      for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*onFacing))
      {
        if (!area || area->IsDeleted())
          continue;
        int side = 0;
        // The side kept is the one opposite the fold, because the abscissas wanted are those on
        // the facing edge.
        if (SideOnEdge(*area, 1, fold))
          side = 2;
        else if (SideOnEdge(*area, 2, fold))
          side = 1;
        else
          continue;
        for (int end = 1; end <= 2; ++end)
        {
          const double abscissa = area->GetPtOnArea(side, end)->GetAbscissa();
          // The stretch runs from the lowest to the highest end over all these areas, so a gap
          // between two of them is included. Areas over 2 to 4 and 5 to 7 give 2 to 7.
          lo = std::min(lo, abscissa);
          hi = std::max(hi, abscissa);
        }
      }
    if (hi > lo && lo >= 0.0 && hi <= facing->GetLengthOnTess())
    {
      // Two values go in for each edge kept, in the same order as kept, so the pairs still match
      // after edges have been dropped.
      _FacingStretches.Append(lo);
      _FacingStretches.Append(hi);
      kept.push_back(facing);
    }
  }
  _FacingEdges.RemoveAll();
  for (VyrQelTopologicalObject* edge : kept)
    _FacingEdges.Append(edge);
  return S_OK;
}

// Works in two passes over the facing edges: first each one is cut at the ends of its stretch and
// the piece to remove is noted, then the noted pieces are inactivated. S_FALSE means there was
// nothing to do.
HRESULT VyrQelTopAreaOperSimplifyEdgeHemming::Execute()
{
  if (!_Manager || !_CurrentEdge || !_Step)
    return E_UNEXPECTED;
  const double tolerance = kCutToleranceRatio * _MinSize;
  VYR_TRY(ComputeFacingEdges());
  if (_FacingEdges.IsEmpty())
    return S_FALSE;
  if (VyrTrace* print = Print())
    print->TraPrint("<<< Simplification autour d'une edge de hemming >>>: edge :%u\n", _CurrentEdge->GetTag());

  std::vector<VyrQelTopEdge*> toInactivate;
  for (int i = 0; i < _FacingEdges.Size(); ++i)
  {
    auto* facing = static_cast<VyrQelTopEdge*>(_FacingEdges.GetAt(i));
    // Edges are read from index 0, stretch values from index 1: edge 0 has values 1 and 2, edge 1
    // has values 3 and 4.
    const double lo = _FacingStretches[2 * i + 1];
    const double hi = _FacingStretches[2 * i + 2];
    const double length = facing->GetLengthOnTess();
    // The whole edge is the default choice; it is replaced below once a cut has separated the
    // piece between the ends.
    toInactivate.push_back(facing);
    if (lo <= 0.0 && length <= hi)
      continue;

    // Where the stretch's end and middle lie on the edges before any cut.
    VyrQelTopEdge* highAncestor = nullptr;
    double highAbscissa = -1.0;
    VyrQelTopEdge* middleAncestor = nullptr;
    double middleAbscissa = -1.0;
    VyrQelTopEdge* spec = nullptr;
    // Abscissas on the facing edge lose their meaning once it is cut. The end and the middle are
    // therefore stored on ancestor edges before the first cut and translated back with
    // GetCurrentAbsc. With a length of 10 and a stretch from 3 to 7, the cut at 3 splits the edge,
    // 7 is then looked up on the piece that now holds it, and 5 names the piece to inactivate.
    facing->GetAncestorEdge(hi, highAncestor, highAbscissa, spec, 0, nullptr);
    facing->GetAncestorEdge(0.5 * (lo + hi), middleAncestor, middleAbscissa, spec, 0, nullptr);

    bool firstCut = false;
    if (lo > 0.0)
    {
      VyrQelTopVertex* vertex = nullptr;
      VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
      VyrQelTopAreaOperTools::CreateVertexOnEdge(_Manager, facing, lo, tolerance, vertex, pieces, &_ModifiedAreas,
                                                 &_ModifiedEdges);
      // A cut counts only when it gave two pieces. Otherwise the edge is taken as still whole, and
      // hi can be used on it directly.
      firstCut = pieces[0] && pieces[1];
    }
    if (length > hi)
    {
      VyrQelTopVertex* vertex = nullptr;
      VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
      if (!firstCut)
      {
        VyrQelTopAreaOperTools::CreateVertexOnEdge(_Manager, facing, hi, tolerance, vertex, pieces, &_ModifiedAreas,
                                                   &_ModifiedEdges);
        // Neither end split the edge, so the whole edge stays in the list.
        if (!pieces[0] || !pieces[1])
          continue;
      }
      else if (highAncestor)
      {
        VyrQelTopEdge* current = nullptr;
        double abscissa = -1.0;
        highAncestor->GetCurrentAbsc(highAbscissa, current, abscissa);
        if (current)
          VyrQelTopAreaOperTools::CreateVertexOnEdge(_Manager, current, abscissa, tolerance, vertex, pieces,
                                                     &_ModifiedAreas, &_ModifiedEdges);
      }
    }
    else if (!firstCut)
      continue;
    if (middleAncestor)
    {
      VyrQelTopEdge* current = nullptr;
      double abscissa = -1.0;
      middleAncestor->GetCurrentAbsc(middleAbscissa, current, abscissa);
      // The middle of the stretch lies strictly between the two cuts, so the edge that holds it
      // now is the piece facing the fold.
      if (current)
        toInactivate.back() = current;
    }
  }

  for (VyrQelTopEdge* edge : toInactivate)
  {
    if (!edge)
      continue;
    VyrQelTopDomain* domain = nullptr;
    const HRESULT result =
        VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges, 0.0, 0);
    if (FAILED(result))
    {
      if (VyrTrace* print = Print())
        print->TraPrint("-VyrQelTopAreaOperSimplifyEdgeHemming::Execute : InactivateEdge failed edge = %u\n",
                        edge->GetTag());
      // The first failure ends the pass: pieces inactivated before it stay so, and those after it
      // are not touched.
      return result;
    }
  }
  if (VyrTrace* print = Print())
    print->TraPrint("Simplification autour d'une edge de hemming OK: edge :%u \n", _CurrentEdge->GetTag());
  return S_OK;
}

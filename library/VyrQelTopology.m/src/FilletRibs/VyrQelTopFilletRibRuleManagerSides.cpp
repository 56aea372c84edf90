// The sides of a fillet-rib domain: the annulus, the roles of the sides, and the switch of the roles
// when the split paths would run along the fillet instead of across it.
#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrMathConstants.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFilletRibLocal.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// One sampled point of a path. Points of a plane domain keep the default radii, since no curvature
// is computed there. A point is aligned when the path follows the direction of the smaller
// curvature more closely than that of the larger one.
struct VyrQelTopFilletRibRuleManager::EvaluationPoint
{
  double radiusAcross = 1e15;  // 1 / the larger curvature
  double radiusAlong = 1e15;   // 1 / the smaller curvature
  bool aligned = false;
  bool flat = false;
};

using namespace VyrQelTopFilletRibLocal;

namespace
{
constexpr const char* kSource = "VyrQelTopology.m\\src\\VyrQelTopFilletRibRuleManager";
// The reciprocal of kZeroCurvature, so a curvature of zero and one at that threshold give the same
// radius.
constexpr double kFlatRadius = 1e15;
constexpr double kZeroCurvature = 1e-15;
constexpr double kCurvatureFloorRatio = 100.0;      // curvatures below 1 / (100 x mesh size) are flat
constexpr double kAlignedShare = 0.66;
constexpr double kTangentWindow = 0.001;
constexpr double kLengthToleranceRatio = 1e-6;      // of the scale
constexpr double kSmoothMin = 135.0;                // degrees: an annulus contour turns by less at each vertex
constexpr double kSmoothMax = 225.0;
constexpr double kMinUTurning = 120.0;              // degrees: a main side of a U turns at least this much
constexpr double kLostSideRatio = 0.1;              // of the minimum size: too short a side for any decision
constexpr double kShortSideRatio = 0.5;
constexpr double kShortSideStepRatio = 0.25;
}  // namespace

namespace
{
// The use's edge at its start (abscissa 0 when the use runs along it) as a contour position.
VyrQelTopPositionOnContour* WholeContourEnd(VyrQelTopDomainContour* contour, bool atStart, VyrQelTopVertex*& vertex)
{
  const int n = contour->GetNumberOfComponents();
  VyrQelTopEdgeUse* use = n > 0 ? contour->GetComponentAt(atStart ? 0 : n - 1) : nullptr;
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  // The vertex is left as the caller set it. RecognizeAnnulus starts both of its vertices at null,
  // so two failed ends compare equal there and are caught by the null positions instead.
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  vertex = atStart ? start : end;
  const bool along = use->IsPositive() != 0;
  // The abscissa is measured along the edge, which the use may run backwards. The start of a
  // forward use and the end of a reversed one lie at 0; the other two combinations lie at the
  // edge's full length.
  const double abscissa = atStart == along ? 0.0 : edge->GetLengthOnTess();
  VyrQelTopPositionOnEdge position(edge, abscissa, vertex);
  return VyrQelTopPositionOnContour::CreatePositionOnContour(contour, atStart ? 0.0 : contour->GetLengthOnTess(),
                                                            &position);
}
}  // namespace

// Accepts a domain with exactly two active contours that share no vertex or edge and turn gently
// at each vertex, and makes one wire out of each whole contour. On true the caller owns both
// wires. On false both pointers are null and anything made on the way has been deleted.
bool VyrQelTopFilletRibRuleManager::RecognizeAnnulus(VyrQelTopDomain* domain, double meshSize,
                                                     VyrQelTopWireOnContour* sides[2])
{
  sides[0] = sides[1] = nullptr;
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  if (!manager || !manager->GetTessSupport())
    return false;

  std::vector<VyrQelTopDomainContour*> contours;
  bool smooth = true;
  {
    // The keys mark the vertices and edges already met. The block makes the reservations end as
    // soon as the contours are read, after the marks have been cleared.
    const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopologicalObject*> marked;
    // The loop stops once a third contour is found, as the count is then already wrong.
    for (int i = 0; i < domain->GetNumberOfParents() && contours.size() <= 2; ++i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (!parent || parent->GetDimension() != VyrQelTopologicalDimension::DomainContour || !parent->IsActive())
        continue;
      auto* contour = static_cast<VyrQelTopDomainContour*>(parent);
      contours.push_back(contour);
      for (int j = 0; j < contour->GetNumberOfComponents(); ++j)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(j);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (use)
          use->GetCurrentVertices(start, end);
        // A vertex or edge met for the second time means that a contour touches itself or the
        // other one, so the two do not bound a clean ring.
        if (!edge || !end || end->HasCurrentKey() || edge->HasCurrentKey())
        {
          smooth = false;
          continue;
        }
        end->SetCurrentKey();
        edge->SetCurrentKey();
        marked.push_back(end);
        marked.push_back(edge);
        VyrQelTopEdgeUse* next = contour->GetNextComponentAt(j);
        VyrQelTopEdge* nextEdge = next ? next->GetEdge() : nullptr;
        // An angle of 180 degrees is straight on, so the range from 135 to 225 allows a turn of up
        // to 45 degrees either way. A missing next edge gives -1, which falls outside the range.
        const double angle = nextEdge ? end->GetAngle(edge, nextEdge, meshSize, 0, 1, 0) * VyrRadianToDegree : -1.0;
        if (angle < kSmoothMin || angle > kSmoothMax)
          smooth = false;
      }
    }
    // The marks are taken off each object while the keys are still reserved.
    for (VyrQelTopologicalObject* object : marked)
      object->SetNotCurrentKey();
  }
  if (contours.size() != 2 || !smooth)
    return false;

  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    VyrQelTopPositionOnContour* start = WholeContourEnd(contours[static_cast<std::size_t>(k)], true, first);
    VyrQelTopPositionOnContour* end = WholeContourEnd(contours[static_cast<std::size_t>(k)], false, last);
    // A closed contour ends on the vertex it started from. If it does not, the wire of the first
    // contour, when already made, is dropped as well.
    if (first != last)
    {
      delete start;
      delete end;
      delete sides[0];
      sides[0] = nullptr;
      VyrQelTraceServices::QelLogError(kSource, 577, "\"vtxd != vtxf\"", E_FAIL);
      return false;
    }
    sides[k] = start && end ? VyrQelTopWireOnContour::CreateWireOnContour(start, end) : nullptr;
    // The two positions serve only to make the wire and are owned by this loop.
    delete start;
    delete end;
  }
  if (!sides[0] || !sides[1])
  {
    delete sides[0];
    delete sides[1];
    sides[0] = sides[1] = nullptr;
    return false;
  }

  // A hole on a free border is meshed by the hole rules, not as a rib annulus.
  constexpr int kFreeBorder = 0x803;
  for (int k = 0; k < 2; ++k)
  {
    VyrQelListOfTopologicalObject edges;
    sides[k]->GetArrayOfEdges(edges);
    for (int i = 0; i < edges.Size(); ++i)
    {
      const VyrQelTopologicalObject* edge = edges.GetFastAt(i);
      VyrIQelStSpec* spec = nullptr;
      // All bits of the mask must be set, and the edge must carry a hole specification. One such
      // edge on either contour is enough to refuse the annulus.
      if (edge && (edge->GetStatus() & kFreeBorder) == kFreeBorder && edge->HasASpec(spec, 0) == VyrQelSpecOfType::Hole)
      {
        delete sides[0];
        delete sides[1];
        sides[0] = sides[1] = nullptr;
        return false;
      }
    }
  }
  return true;
}

// Finds the shape of the domain, its ordered sides and corners, and the role of each side. Without
// a single active contour only the annulus is tried. The result is also stored in _ShapeId, which
// IsNeedToSwitchSides and the two detection methods read, so this has to run before them. The
// incoming sides and corners are overwritten without being freed.
VyrQelFilletShapeId VyrQelTopFilletRibRuleManager::IdentifyShapeSides(double tolerance, Sides& sides, int& main,
                                                                      int& opposite, int& lateral0, int& lateral1,
                                                                      unsigned char& switchAllowed, int& count,
                                                                      Corners& corners)
{
  main = opposite = lateral0 = lateral1 = -1;
  switchAllowed = 0;
  count = 0;
  std::fill(std::begin(sides), std::end(sides), nullptr);
  std::fill(std::begin(corners), std::end(corners), nullptr);
  // With unusable input the shape found earlier is returned unchanged, although the sides and
  // roles have already been reset.
  if (!_TopDomain || tolerance <= 0.0 || _MeshSize < 0.0)
    return _ShapeId;
  const bool debug = _TopDomain->GetTag() == GetTagDomToDebug();
  VyrTrace* print = VyrQelTraceServices::_Print;

  VyrQelFilletShapeId shape = VyrQelFilletShapeUndefined;
  VyrQelTopDomainContour* contour = _TopDomain->GetNumberOfActiveContour() == 1 ? _TopDomain->HasMonoContourActive() : nullptr;
  if (!contour)
  {
    VyrQelTopWireOnContour* annulus[2] = {nullptr, nullptr};
    if (RecognizeAnnulus(_TopDomain, _MeshSize, annulus))
    {
      // The wires now belong to the caller, even if no roles can be given to them and the shape
      // ends up undefined.
      sides[0] = annulus[0];
      sides[1] = annulus[1];
      shape = SearchMainSides(_TopDomain, VyrQelFilletShapeAnnulus, sides, main, opposite, lateral0, lateral1,
                              switchAllowed)
                  ? VyrQelFilletShapeAnnulus
                  : VyrQelFilletShapeUndefined;
    }
  }
  else
  {
    VyrQelMapOfObject map;
    if (FAILED(ComputeAngles(contour, tolerance, map)))
    {
      ReleaseCorners(map);
      _ShapeId = VyrQelFilletShapeUndefined;
      return _ShapeId;
    }
    if (debug && print)
    {
      print->TraPrint("VyrQelTopFilletRibRuleDataManager::IdentifyShapeSides : Dump sortedcorners for domain= %u\n",
                      _TopDomain->GetTag());
      DumpSortedCorners(map, _TopDomain);
    }
    // The order is part of the rule: the first shape recognised ends the search, so a triangle is
    // considered only when the rectangle is refused, and a lens only after both. If the roles then
    // fail, the loop still stops and the second pass below takes over.
    for (const VyrQelFilletShapeId tried : {VyrQelFilletShapeRectangle, VyrQelFilletShapeTriangle, VyrQelFilletShapeLens})
    {
      if (RecognizeShape(_TopManagerAlgorithms, _NbBoundaryWires, contour, tried, map, _MeshSize, _MinMeshSize,
                         tolerance, count, corners, sides, 1))
      {
        shape = SearchMainSides(_TopDomain, tried, sides, main, opposite, lateral0, lateral1, switchAllowed)
                    ? tried
                    : VyrQelFilletShapeUndefined;
        break;
      }
      // RecognizeShape clears these arrays without freeing them, so a failed attempt is cleaned up
      // before the next one starts.
      DeleteSides(sides);
      DeleteCorners(corners);
      count = 0;
    }
    // This also frees the characteristic points that a recognised triangle or lens left in the
    // map.
    ReleaseCorners(map);

    if (shape == VyrQelFilletShapeUndefined)
    {
      // The second pass measures the angles again with the mesh size in place of the tolerance,
      // and tries only the rectangle, without characteristic points. Corners that were spoiled by
      // small detail or by an added point get another chance this way.
      if (FAILED(ComputeAngles(contour, _MeshSize, map)))
      {
        ReleaseCorners(map);
        DeleteSides(sides);
        DeleteCorners(corners);
        count = 0;
        _ShapeId = VyrQelFilletShapeUndefined;
        return _ShapeId;
      }
      // Sides and corners may remain from a shape that was recognised but whose roles failed.
      DeleteSides(sides);
      DeleteCorners(corners);
      count = 0;
      if (RecognizeShape(_TopManagerAlgorithms, _NbBoundaryWires, contour, VyrQelFilletShapeRectangle, map, _MeshSize,
                         _MinMeshSize, tolerance, count, corners, sides, 0))
        shape = SearchMainSides(_TopDomain, VyrQelFilletShapeRectangle, sides, main, opposite, lateral0, lateral1,
                                switchAllowed)
                    ? VyrQelFilletShapeRectangle
                    : VyrQelFilletShapeUndefined;
      ReleaseCorners(map);
    }
  }
  if (debug && print)
    print->TraPrint("TopDomain= %u, MaxSide=%d, MaxOppositeSide=%d\n", _TopDomain->GetTag(), main, opposite);
  _ShapeId = shape;
  return _ShapeId;
}

// Gives each side its role from the tessellated lengths and then corrects the roles by the sides
// shared with another rib. The sides must be in contour order, since a neighbour is found by index
// arithmetic. The switch stays allowed unless the shared sides settle the roles, in which case
// IsNeedToSwitchSides must not overturn them.
bool VyrQelTopFilletRibRuleManager::SearchMainSides(VyrQelTopDomain* domain, VyrQelFilletShapeId shape, Sides& sides,
                                                    int& main, int& opposite, int& lateral0, int& lateral1,
                                                    unsigned char& switchAllowed)
{
  switchAllowed = 1;
  main = opposite = lateral0 = lateral1 = 0;
  if (!domain)
    return false;
  int n = 0;
  switch (shape)
  {
  case VyrQelFilletShapeRectangle:
    n = 4;
    break;
  case VyrQelFilletShapeTriangle:
    n = 3;
    break;
  case VyrQelFilletShapeAnnulus:
  case VyrQelFilletShapeLens:
    n = 2;
    break;
  default:
    return false;
  }
  double lengths[4] = {};
  int shortest = 0;
  int longest = 0;
  for (int k = 0; k < n; ++k)
  {
    // A missing side or one without length stops everything, because the comparisons that follow
    // would mean nothing.
    if (!sides[k])
      return false;
    lengths[k] = sides[k]->GetLengthOnTess();
    if (lengths[k] <= 0.0)
      return false;
    // Both comparisons are strict, so the lowest index wins among equal lengths.
    if (lengths[k] < lengths[shortest])
      shortest = k;
    if (lengths[k] > lengths[longest])
      longest = k;
  }
  std::vector<int> shared;
  // With no more than one element in the manager there is nothing to share with, and the lengths
  // alone decide.
  if (Size() > 1)
    for (int k = 0; k < n; ++k)
      if (IsSharedWithRib(sides[k], *this, domain))
        shared.push_back(k);

  switch (shape)
  {
  case VyrQelFilletShapeAnnulus:
    // An annulus has no true lateral sides, so the two contours take those roles as well.
    main = lateral0 = longest;
    // Two contours of one length are both first on ties: the opposite side is still the other one,
    // or the configuration would join a side to itself.
    opposite = lateral1 = shortest == longest ? 1 - longest : shortest;
    break;
  case VyrQelFilletShapeLens:
    main = longest;
    opposite = 1 - longest;
    lateral0 = lateral1 = -1;
    break;
  case VyrQelFilletShapeTriangle:
  {
    // The two sides that meet at the tip, the longer first.
    const auto around = [&](int lateral, bool& swapped) {
      lateral0 = lateral;
      lateral1 = -1;
      // If side 0 is lateral, sides 1 and 2 become main and opposite, and they are exchanged when
      // side 2 is the longer. The flag reports that exchange to the caller.
      main = (lateral + 1) % 3;
      opposite = (lateral + 2) % 3;
      swapped = lengths[opposite] > lengths[main];
      if (swapped)
        std::swap(main, opposite);
    };
    bool swapped = false;
    around(shortest, swapped);
    // A single shared side takes the lateral role from the shortest one. The switch is closed only
    // if the other two sides had to be exchanged to put the longer first.
    if (shared.size() == 1 && shared[0] != lateral0)
    {
      around(shared[0], swapped);
      if (swapped)
        switchAllowed = 0;
    }
    break;
  }
  case VyrQelFilletShapeRectangle:
  {
    // With lengths 10, 4, 9 and 5, main is 0 and opposite is 2. The lateral pair starts as 1 and 3
    // and is turned round, as side 3 is longer than side 1.
    main = longest;
    opposite = (main + 2) % 4;
    lateral0 = (main + 1) % 4;
    lateral1 = (main + 3) % 4;
    if (lengths[lateral1] > lengths[lateral0])
      std::swap(lateral0, lateral1);
    // Exchanges the two pairs as a whole, so that main and opposite still face each other. In the
    // example above main becomes 3, opposite 1, and the lateral sides 0 and 2.
    const auto swapPairs = [&] {
      std::swap(main, lateral0);
      std::swap(opposite, lateral1);
    };
    const auto isMain = [&](int k) { return k == main || k == opposite; };
    if (shared.size() > 4)
      return false;
    // A lone shared side in the main pair is moved to the lateral pair, but a later switch may
    // still undo this. When both main sides are shared the move is final. Two shared sides that
    // are not both main leave the roles as the lengths set them.
    if (shared.size() == 1 && isMain(shared[0]))
      swapPairs();
    else if (shared.size() == 2 && isMain(shared[0]) && isMain(shared[1]))
    {
      swapPairs();
      switchAllowed = 0;
    }
    else if (shared.size() == 3)
    {
      // Three of the four sides always include one of the main pair, so this case exchanges the
      // pairs and closes the switch.
      const bool touchesMain = isMain(shared[0]) || isMain(shared[1]) || isMain(shared[2]);
      swapPairs();
      if (touchesMain)
        switchAllowed = 0;
    }
    break;
  }
  default:
    return false;
  }
  return true;
}

// Builds the manager's own start and end wires from the extremities of two of the sides. The
// longer one becomes the start, and side a does so when the lengths are equal. The given sides are
// not changed.
HRESULT VyrQelTopFilletRibRuleManager::InitializeConfiguration(Sides& sides, int a, int b)
{
  if (!_TopDomain || !_Topology || !_TessSupport || _MeshSize < 0.0 || _MinMeshSize < 0.0)
    return VYR_FAIL("the rule manager has no domain, topology or support, or no mesh sizes");
  // The old wires go before the side numbers are checked, so a wrong number leaves the manager
  // without a configuration and not with an outdated one.
  delete _StartSide;
  delete _EndSide;
  _StartSide = _EndSide = nullptr;
  if (a < 0 || a > 3 || b < 0 || b > 3)
    return VyrQelTraceServices::QelLogError(kSource, 1228, "\"invalid side number\"", E_FAIL);
  if (a == b)
    return VyrQelTraceServices::QelLogError(kSource, 1234, "\"invalid identical side number\"", E_FAIL);
  if (!sides[a] || !sides[b])
    return VYR_FAIL("a side of the configuration is missing");
  VyrQelTopWireOnContour* longer = sides[a];
  VyrQelTopWireOnContour* shorter = sides[b];
  if (shorter->GetLengthOnTess() > longer->GetLengthOnTess())
    std::swap(longer, shorter);
  if (shorter->GetLengthOnTess() == 0.0)
    return VYR_FAIL("the shorter side of the configuration has no length");
  VyrQelTopPositionOnContour* ls = nullptr;
  VyrQelTopPositionOnContour* le = nullptr;
  VyrQelTopPositionOnContour* ss = nullptr;
  VyrQelTopPositionOnContour* se = nullptr;
  longer->GetExtremities(ls, le);
  shorter->GetExtremities(ss, se);
  if (!ls || !le || !ss || !se)
    return VYR_FAIL("a side of the configuration has lost an extremity");
  _StartSide = VyrQelTopWireOnContour::CreateWireOnContour(ls, le);
  _EndSide = VyrQelTopWireOnContour::CreateWireOnContour(ss, se);
  if (!_StartSide || !_EndSide)
    return VYR_FAIL("the end sides of the configuration cannot be made");
  if (_TopDomain->GetTag() == GetTagDomToDebug() && VyrQelTraceServices::_Print)
  {
    const auto firstEdge = [](const VyrQelTopWireOnContour* side) {
      VyrQelListOfTopologicalObject edges;
      side->GetArrayOfEdges(edges);
      return edges.Size() > 0 && edges.GetFastAt(0) ? edges.GetFastAt(0)->GetTag() : 0u;
    };
    VYR_RIB_PRINT("InitializeConfiguration: TopDomain= %u, _StartSide = %u, _EndSide=%u\n",
                                          _TopDomain->GetTag(), firstEdge(_StartSide), firstEdge(_EndSide));
  }
  return S_OK;
}

// Joins samples of the start and end sides by trial paths and asks whether most of them run along
// the fillet. InitializeConfiguration must have made both sides; without them the answer is false.
// The roles themselves are not changed here.
bool VyrQelTopFilletRibRuleManager::IsNeedToSwitchSides(unsigned char switchAllowed)
{
  VyrQelTessCurve* start = _StartSide ? _StartSide->GetTessCurve() : nullptr;
  VyrQelTessCurve* end = _EndSide ? _EndSide->GetTessCurve() : nullptr;
  if (!_TessSupport || !_TopDomain || !start || !end)
    return false;
  double step = _SamplingStep;
  const double shortest = std::min(_StartSide->GetLengthOnTess(), _EndSide->GetLengthOnTess());
  // A side shorter than the mesh size needs a finer step. With a mesh size of 10, a minimum size
  // of 4 and a shortest side of 3, the step becomes 0.75. A side between 0.4 and 2 keeps the usual
  // step, and below 0.4 no decision is attempted.
  if (_MeshSize > shortest)
  {
    if (shortest > _MinMeshSize * kShortSideRatio)
      step = shortest * kShortSideStepRatio;
    if (shortest < _MinMeshSize * kLostSideRatio)
    {
      if (VyrQelTraceServices::_Print)
        VYR_RIB_PRINT(
            "\n\n\n>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>Algorithm en perdition: _TopDomain= %u, "
            "shape =%s, minlength= %g\n\n\n",
            _TopDomain->GetTag(), GetShapeName(), shortest);
      return false;
    }
  }
  VyrRawColldouble onStart;
  VyrRawColldouble onEnd;
  // The points are paired by index to make the paths, so both sides must give the same number of
  // samples. The flag is off for an annulus, whose sides are closed.
  if (FAILED(VyrQelTessCurveServices::ComputeSampling(start, 1, nullptr, end, -1, nullptr, step,
                                                      _ShapeId != VyrQelFilletShapeAnnulus, onStart, onEnd)) ||
      onStart.Size() != onEnd.Size())
    return false;
  PathSet set;
  BuildPathFromPoints(onStart, onEnd, set);
  // Only the value 1 opens the switch. With any other value the curvature is not evaluated at all.
  const bool needed = switchAllowed == 1 && NeededToSwitch(set.paths, 1);
  // The set holds the paths that the evaluation reads, so it is released only after the answer is
  // known.
  ReleasePathInfos(set);
  return needed;
}

bool VyrQelTopFilletRibRuleManager::NeededToSwitch(const std::vector<VyrQelTessCurve*>& paths, int evaluations)
{
  std::vector<EvaluationPoint> points;
  int aligned = 0;
  for (VyrQelTessCurve* path : paths)
  {
    int pathAligned = 0;
    int flat = 0;
    // A path that cannot be evaluated adds nothing to either count, so it does not weigh on the
    // share.
    if (SUCCEEDED(EvaluateRadius(path, evaluations, 1, pathAligned, flat, points)))
      aligned += pathAligned;
  }
  if (points.empty())
  {
    if (_VerboseFlag >= 1 && VyrQelTraceServices::_Print)
      VYR_RIB_PRINT(
          "IsNeededToSwitchRectangleMeshSide : No evaluation point to compute rectangle parameters\n");
    return false;
  }
  // The share is taken over all points of all paths. With three points, two aligned ones are
  // enough, as 2 is above 1.98. In a plane domain no point is aligned, so no switch is asked for.
  return static_cast<double>(aligned) > kAlignedShare * static_cast<double>(points.size());
}

// Samples the path at evenly spaced inner points and appends one entry for each to points, which
// is not cleared and so collects over several paths. The two counters are reset and concern this
// path alone. Nothing has been appended when E_FAIL is returned.
HRESULT VyrQelTopFilletRibRuleManager::EvaluateRadius(VyrQelTessCurve* path, int evaluations,
                                                      unsigned char compareDirections, int& aligned, int& flat,
                                                      std::vector<EvaluationPoint>& points)
{
  aligned = flat = 0;
  const VyrMathTransformation* transformation = _TessSupport ? _TessSupport->GetTransformation() : nullptr;
  if (!_TopDomain || !path || evaluations < 1 || !_TessSupport || !transformation)
    return E_FAIL;
  // With a mesh size of 10 the floor is 0.001, so a radius above 1000 counts as flat.
  const double floor = 1.0 / (_MeshSize * kCurvatureFloorRatio);
  const double length = path->GetLength(-1);
  const bool plane = _TopDomain->IsOnPlane() != 0;
  for (int i = 1; i <= evaluations; ++i)
  {
    // The ends of the path are left out. One evaluation falls on the middle, and three fall on the
    // quarter, the half and the three quarters.
    const double s = length * i / (evaluations + 1);
    double xyz[3] = {0.0, 0.0, 0.0};
    int segment = 0;
    path->GetCoorOnTess(s, segment, xyz);
    VyrQel2DPointOnSupport point(_TessSupport, xyz);
    point.LocateOnSupport(nullptr, 0);
    EvaluationPoint evaluation;
    if (plane)
      evaluation.flat = true;
    else
    {
      double k1 = 0.0;
      double k2 = 0.0;
      VyrMathVector d1;
      VyrMathVector d2;
      unsigned char surfaceType = 0;
      // A point without curvature is passed over, so the result can be S_OK with fewer entries
      // than evaluations, or with none. NeededToSwitch checks for an empty list for this reason.
      if (FAILED(point.EvalMainCurvatureAndDirection(k1, k2, d1, d2, surfaceType)))
        continue;
      // The directions come in the surface's own frame; the path lies in the placed support's.
      d1 = *transformation * d1;
      d2 = *transformation * d2;
      // The curvatures are signed against the face's normal: the fillet's curvature is the larger
      // in magnitude, whichever its sign, and each direction follows its curvature.
      if (std::fabs(k2) > std::fabs(k1))
      {
        std::swap(k1, k2);
        std::swap(d1, d2);
      }
      double kmax = std::fabs(k1) < floor ? 0.0 : std::fabs(k1);
      double kmin = std::fabs(k2) < floor ? 0.0 : std::fabs(k2);
      evaluation.flat = kmax == 0.0 && kmin == 0.0;
      // Where both curvatures are below the floor the directions carry no meaning, and the point
      // stays unaligned.
      if (compareDirections && kmax > kZeroCurvature)
      {
        double tangent[3] = {0.0, 0.0, 0.0};
        if (SUCCEEDED(path->GetTangent(s, tangent, kTangentWindow, 0)))
        {
          VyrMathVector along = d2;
          VyrMathVector across = d1;
          // The transformed directions are brought back to unit length, so that the two products
          // with the tangent can be compared.
          along.Normalize();
          across.Normalize();
          const VyrMathVector t(tangent);
          const double withMin = std::clamp(t * along, -1.0, 1.0);
          const double withMax = std::clamp(t * across, -1.0, 1.0);
          // A direction of curvature has no preferred sense, so only the magnitudes count. On a
          // cylinder of radius 5, a path parallel to the axis gives 1 with the smaller curvature
          // and 0 with the larger, and is aligned. A path round the cylinder gives the reverse.
          evaluation.aligned = std::fabs(withMin) > std::fabs(withMax);
        }
      }
      // For the same cylinder the radius across is 5 and the radius along is kFlatRadius, which
      // also avoids a division by zero.
      evaluation.radiusAcross = kmax < kZeroCurvature ? kFlatRadius : 1.0 / kmax;
      evaluation.radiusAlong = kmin < kZeroCurvature ? kFlatRadius : 1.0 / kmin;
    }
    points.push_back(evaluation);
    if (evaluation.aligned)
      ++aligned;
    if (evaluation.flat)
      ++flat;
  }
  return S_OK;
}

// A rectangle is reported as U-shaped when a main side turns strongly and the two main sides come
// close to each other. The answer is in uShaped, which is 0 on each exit but the last: S_FALSE
// means that the domain is not a candidate, and S_OK alone does not mean that a U was found.
HRESULT VyrQelTopFilletRibRuleManager::UShapeDetection(Sides& sides, const int main[2], const int lateral[2],
                                                       VyrQelHashPTab& biTangentDomains, unsigned char& uShaped)
{
  uShaped = 0;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms || !_TessSupport)
    return VYR_FAIL("the manager lacks its topology, domain, algorithms or support");
  if (!_TopManagerAlgorithms->GetModifier())
    return S_OK;
  // Only a rectangle listed among the bi-tangent domains is examined, so IdentifyShapeSides must
  // have set the shape.
  if (_ShapeId != VyrQelFilletShapeRectangle || !biTangentDomains.Locate(_TopDomain))
    return S_FALSE;
  for (const int k : {main[0], main[1], lateral[0], lateral[1]})
    if (k < 0 || k > 3 || !sides[k] || !sides[k]->GetTessCurve())
      return VYR_FAIL("a main or lateral side is missing or has no curve");
  VyrQelTessCurve* first = sides[main[0]]->GetTessCurve();
  VyrQelTessCurve* second = sides[main[1]]->GetTessCurve();
  // Half the shorter lateral side is the yardstick for closeness: lateral sides of 8 and 10 give
  // 4.
  const double h = 0.5 * std::min(sides[lateral[0]]->GetLengthOnTess(), sides[lateral[1]]->GetLengthOnTess());
  const double tolerance = ScaleOf(_TessSupport) * kLengthToleranceRatio;
  // The larger turning of the two counts, so one strongly bent main side is enough.
  const double turning = std::max(first->GetTurningAngle(tolerance * tolerance), second->GetTurningAngle(tolerance * tolerance));
  if (turning * VyrRadianToDegree < kMinUTurning)
    return E_FAIL;
  double r[6] = {};
  const double distance = first->DistanceToCurve(second, 0.0, -1.0, 0.0, -1.0, h, r[0], r[1], r[2], r[3], r[4], r[5]);
  // A negative distance is not taken as a result. With h at 4, main sides that come within 3 of
  // each other mark a U, although the lateral sides at their ends are at least 8 long.
  if (distance >= 0.0 && distance < h)
  {
    uShaped = 1;
    if (VyrQelTraceServices::_Print)
      VYR_RIB_PRINT("UShapeDetection : This domain may be U-shaped= %u\n", _TopDomain->GetTag());
  }
  return S_OK;
}

// Flags a domain whose shape stayed undefined but which is listed as tri-tangent and whose faces
// are equivalent. The sides and the first table play no part. As in UShapeDetection, S_OK is also
// returned when there is no modifier, so callers must read detected and not the return code.
HRESULT VyrQelTopFilletRibRuleManager::UnrecognizedTriTangentDetection(Sides&, const int*, const int*, VyrQelHashPTab&,
                                                                       VyrQelHashPTab& triTangentDomains,
                                                                       unsigned char& detected)
{
  detected = 0;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms || !_TessSupport)
    return E_FAIL;
  if (!_TopManagerAlgorithms->GetModifier())
    return S_OK;
  if (_ShapeId != VyrQelFilletShapeUndefined || !triTangentDomains.Locate(_TopDomain) || !_TopDomain->IsFacesEquivalent(0))
    return S_FALSE;
  detected = 1;
  if (VyrQelTraceServices::_Print)
    VYR_RIB_PRINT(
        "UnrecognizedTriTangentDetection: This domain was detected as Tri Tangent Undefined %u\n", _TopDomain->GetTag());
  return S_OK;
}

// The simplify-edge operator: an edge that thin areas border on both sides goes, with the chain of
// edges that prolongs it, or a short edge gives up an end vertex.
#include "VyrQelTopAreaOperSimplifyEdge.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int kTreatedEdge = 0x1003;  // active, external and double
constexpr int kCurrentBits = 0x1 | 0x2;
constexpr int kFreeBit = 0x800;

// The configuration bits of the step's first parameter.
constexpr unsigned kNoEdges = 0x10;
// ComputeHeuristic compares the whole configuration with this value and the three below, so they
// are alternatives: a combination of them selects nothing. Only kNoEdges is tested as a bit.
constexpr unsigned kBothSidesCovered = 0x20;
constexpr unsigned kOneSideCovered = 0x40;
constexpr unsigned kWholeEdgeCovered = 0x80;
constexpr unsigned kBetterSideCovered = 0x100;

constexpr double kShortEdgeRatio = 0.02;  // of the minimum size: shorter edges of a chain stay
constexpr double kMostlyCover = 0.75;
constexpr double kFullCover = 0.95;
constexpr double kWidthLimitRatio = 1.01;
constexpr double kInactivationAngle = 120.0;  // degrees
constexpr double kCuspAngle = 5.0;            // degrees: two free edges this close make a cusp
constexpr double kSmoothVertexAngle = 135.0;  // degrees
constexpr double kFoldAngle = 140.0;          // degrees: faces folded more than this
constexpr double kCurvatureRatio = 5.0;       // of the mesh size: faces curved tighter than this
constexpr double kLockedShare = 0.5;
constexpr double kCleanUpAngle = 3.0 * std::numbers::pi / 4.0;
constexpr double kFlatChainAngle = 80.0;  // degrees
constexpr double kChainAngleGap = 20.0;   // degrees
constexpr double kNormalTurnAngle = 150.0;
constexpr double kNormalTurnShare = 0.9;
constexpr double kAngleSampling = 0.5;      // of the minimum size: offset of the face samples
constexpr double kLongEdgeSamples = 5.0;    // mesh sizes beyond which five samples are taken
constexpr double kToleranceRatio = 1e-6;    // of the scale factor

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

bool IsCurrent(const VyrQelTopologicalObject* object) { return object && object->HasStatus(kCurrentBits); }

VyrQelTopEdge* EdgeOf(VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Edge ? static_cast<VyrQelTopEdge*>(object)
                                                                              : nullptr;
}

void Append(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  if (object && !(list.IsUnique() && list.Contains(object)))
    list.Append(object);
}

// The mean angle between the faces along an edge, degrees.
HRESULT MeanFaceAngle(VyrQelTopEdge* edge, double minSize, double meshSize, double& mean)
{
  // With a mesh size of 2, an edge of length 11 takes five samples and one of length 10 still
  // takes three.
  const int samples = edge->GetLengthOnTess() > kLongEdgeSamples * meshSize ? 5 : 3;
  double minimum = 0.0;
  double maximum = 0.0;
  double radians = 0.0;
  const HRESULT result = edge->GetAngleBetweenFaces(samples, minimum, maximum, radians, kAngleSampling * minSize, 1,
                                                    nullptr, nullptr, 0);
  // The mean is written even when the measure failed, so a caller must test the result before
  // using it.
  mean = Degrees(radians);
  return result;
}

// The angle at a vertex between two of its edges, degrees; -1.0 when the vertex cannot measure it.
double DegreesAt(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second)
{
  const double radians = vertex->GetAngle(first, second, -1.0, 0, 0, 0);
  // An angle of zero is a real measure and stays 0.0; only a negative one becomes -1.0.
  return radians < 0.0 ? -1.0 : Degrees(radians);
}

// The angle at a vertex between its first two connected edges, degrees, or -1.0.
double AngleAtVertex(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& work)
{
  work.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, work, 3, 0);
  // One edge alone has no angle. Beyond two edges the rest would be ignored, which is why
  // SearchVertexToInactivate asks this only of vertices of degree 2.
  if (work.Size() < 2)
    return -1.0;
  return DegreesAt(vertex, EdgeOf(work.GetAt(0)), EdgeOf(work.GetAt(1)));
}
}  // namespace

VyrQelTopAreaOperSimplifyEdge::VyrQelTopAreaOperSimplifyEdge() : VyrQelTopAreaOperOnEdge(3, kEdges) {}

VyrQelTopAreaOperSimplifyEdge::~VyrQelTopAreaOperSimplifyEdge() = default;

HRESULT VyrQelTopAreaOperSimplifyEdge::Init(VyrQelTopAreaManagerSimplification* manager)
{
  const HRESULT result = VyrQelTopAreaOperator::Init(manager);
  // Any success code of the base class, S_FALSE included, is reported as S_OK.
  return FAILED(result) ? result : S_OK;
}

// Binds the next edge and clears what the former one left behind. A leftover in _ToInactivate
// would be inactivated along with the new edge, and a stale _ClosedChain would let edges through
// the cover test of Execute.
HRESULT VyrQelTopAreaOperSimplifyEdge::Reset(void* edge)
{
  if (!_Manager || !edge)
    return E_INVALIDARG;
  _CurrentEdge = static_cast<VyrQelTopEdge*>(edge);
  _ModifiedEdges.RemoveAll();
  _ModifiedAreas.RemoveAll();
  _ToInactivate.RemoveAll();
  _ClosedChain = 0;
  return S_OK;
}

void VyrQelTopAreaOperSimplifyEdge::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                       VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager)
    return;
  // The step is stored even when it is null, and IsToTreat then refuses every edge.
  _Step = step;
  if (!step || (static_cast<unsigned>(step->GetParameter(1)) & kNoEdges))
    return;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->HasStatus(kTreatedEdge))
      candidates.Add(edge, this);
}

// Tells whether an edge may go and rates it in key, which stays at -1.0 when the edge is refused
// before its metric is computed. ComputeHeuristic also calls this for a facing edge while another
// edge is the current one.
bool VyrQelTopAreaOperSimplifyEdge::IsToTreat(void* object, double& key, int)
{
  key = -1.0;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  if (!edge || !_Step || !_Manager || !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
    return false;
  const auto configuration = static_cast<unsigned>(_Step->GetParameter(1));
  if (configuration & kNoEdges)
    return false;
  key = GetEdgeMetric(edge, configuration);
  return key >= 0.0;
}

// Carries out what ComputeHeuristic selected for the edge bound by Reset. S_FALSE means that
// nothing was selected. S_OK means only that the selection was walked: an object that is refused
// or fails is passed over and the others still get their turn.
HRESULT VyrQelTopAreaOperSimplifyEdge::Execute()
{
  if (!_Manager || !_CurrentEdge || !_Step)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology");
  const bool relaxed = manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1;

  VYR_TRY(ComputeHeuristic());
  if (_ToInactivate.IsEmpty())
    return S_FALSE;

  VyrQelListOfTopologicalObject vertices;
  // The loop walks a copy, so it does not depend on _ToInactivate staying the same while edges and
  // vertices are inactivated.
  const std::vector<VyrQelTopologicalObject*> chosen(_ToInactivate.begin(), _ToInactivate.end());
  for (VyrQelTopologicalObject* object : chosen)
  {
    if (!object)
      continue;
    if (VyrQelTopEdge* edge = EdgeOf(object))
    {
      const double length = edge->GetLengthOnTess();
      // With _MinSize 10, edges shorter than 0.2 are left alone here, unless the support has
      // dimension 3 or there is no external contour.
      if (!relaxed && length < kShortEdgeRatio * _MinSize)
        continue;
      // The other edges of the chain are asked again at this point, because inactivating the ones
      // before them can have changed the topology around them.
      if (edge != _CurrentEdge && !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
        continue;
      double ratio = 0.0;
      // An edge whose cover cannot be measured counts as uncovered, and then only a closed chain
      // lets it through.
      if (FAILED(_Manager->GetEdgeBoundingRatio(edge, ratio)))
        ratio = 0.0;
      const double limit = manager->GetSupportDimension() == 3 ? kWidthLimitRatio * _MinSize : _MeshSize;
      // This holds for a length that vanishes beside 1.0, around 1e-16 or less, which is zero in
      // practice.
      if (1.0 + length == 1.0)
        continue;
      // An edge passes when it is mostly covered and its uncovered rest is short, when it is
      // almost fully covered, or when the chain is closed. With support dimension 3 and _MinSize
      // 10 the limit is 10.1: at a ratio of 0.8, an edge of length 40 leaves 8 uncovered and
      // passes, while one of length 60 leaves 12 and is dropped. At 0.96 the length no longer
      // matters.
      if (!((ratio >= kMostlyCover && (1.0 - ratio) * length <= limit) || ratio > kFullCover || _ClosedChain))
      {
        if (VyrTrace* print = Print())
          print->TraPrint("-VyrQelTopAreaOperSimplifyEdge Lost one edge to inactivate edge=%u\n", edge->GetTag());
        continue;
      }
      if (edge != _CurrentEdge && IsSharpenableEdge(edge))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      VyrQelTopDomain* domain = nullptr;
      if (FAILED(VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges,
                                                        kInactivationAngle, 0)))
        continue;
      if (IsCurrent(start))
        vertices.Append(start);
      // An edge closed on one vertex hands that vertex over once.
      if (end != start && IsCurrent(end))
        vertices.Append(end);
    }
    else if (object->GetDimension() == VyrQelTopologicalDimension::Vertex)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(object);
      VyrQelTopEdgeWire* merged = nullptr;
      // A failure here is only traced; it changes neither the rest of the loop nor the value
      // returned.
      const HRESULT result =
          VyrQelTopAreaOperTools::InactivateVertex(_Manager, vertex, merged, &_ModifiedAreas, &_ModifiedEdges, 0);
      if (VyrTrace* print = Print())
        print->TraPrint(FAILED(result) ? "-VyrQelTopAreaOperSimplifyEdge::InactivateVertex : Echec Inactivate "
                                           "vertex=%u\n"
                                         : "-VyrQelTopAreaOperSimplifyEdge::InactivateVertex : Inactivate vertex=%u\n",
                          vertex->GetTag());
    }
  }

  // Unconditional, like every trace of this operator.
  if (VyrTrace* print = Print())
    print->TraPrint("================ Begin Clean of small edges =======================\n");
  // The clean-up comes after the whole selection has been handled, and starts from the end
  // vertices that were still current when their edge had gone.
  CleanUpSmallEdges(vertices, 1);
  if (VyrTrace* print = Print())
    print->TraPrint("================ End Clean of small edges =======================\n");
  return S_OK;
}

// Tells whether two free edges meet in a narrow cusp at this vertex, which must not be null. A
// degree of at least 3 leaves room for the two borders besides the current edge.
bool VyrQelTopAreaOperSimplifyEdge::IsOnFreeBorderCusp(VyrQelTopVertex* vertex)
{
  if (!vertex->IsOnFreeEdge() || vertex->GetDegree(0) < 3)
    return false;
  _WorkList.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, 3, 0);
  std::vector<VyrQelTopEdge*> free;
  // The current edge is left out so that it cannot pass for one of the two borders. Any count of
  // free edges other than two means no cusp.
  for (VyrQelTopologicalObject* object : _WorkList)
    if (VyrQelTopEdge* edge = EdgeOf(object); edge && edge != _CurrentEdge && edge->IsFlagged(kFreeBit) > 0)
      free.push_back(edge);
  return free.size() == 2 && DegreesAt(vertex, free[0], free[1]) < kCuspAngle;
}

// Fills _ToInactivate for Execute and relies on Reset having emptied it. S_OK with an empty list
// means that the edge stays; a failure means that something needed for the decision was lacking.
HRESULT VyrQelTopAreaOperSimplifyEdge::ComputeHeuristic()
{
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopEdge* edge = _CurrentEdge;
  if (!edge || !_Step || !manager)
    return VYR_FAIL("no current edge, step or topology");
  const bool closed = manager->IsClosedSurfaceTopology() != 0;
  const auto configuration = static_cast<unsigned>(_Step->GetParameter(1));
  if (configuration != kBothSidesCovered && configuration != kOneSideCovered &&
      configuration != kWholeEdgeCovered && configuration != kBetterSideCovered)
    return S_OK;

  VyrQelTopVertex* v1 = nullptr;
  VyrQelTopVertex* v2 = nullptr;
  edge->GetCurrentVertices(v1, v2);
  // On a closed surface the cusp test is skipped, and so is the check for missing vertices, which
  // is why v1 and v2 are tested again further down.
  if (!closed)
    for (VyrQelTopVertex* vertex : {v1, v2})
    {
      if (!vertex)
        return VYR_FAIL("the open edge lacks one of its vertices");
      if (IsOnFreeBorderCusp(vertex))
      {
        if (VyrTrace* print = Print())
          print->TraPrint("VyrQelTopAreaOperSimplifyEdge::ComputeHeuristic: rejet edge %u connect\xe9 \xe0 un bord "
                          "libre \n",
                          edge->GetTag());
        return S_OK;
      }
    }

  const double length = edge->GetLengthOnTess();
  // The order sets the preference. Inverted curvature selects the edge at once, otherwise giving
  // up an end vertex is tried first. Only when no vertex is found does the edge itself come up:
  // above _MinSize the angle between its faces must agree, and at or below it the edge is taken
  // without a test.
  if (edge->IsCurvatureInverted(kCurvatureRatio * _MeshSize) > 0)
    Append(_ToInactivate, edge);
  else
  {
    SearchVertexToInactivate(_MeshSize);
    if (_ToInactivate.IsEmpty())
    {
      if (length > _MinSize)
        CheckAngleBetweenFaces(kFoldAngle, _MinSize, _MeshSize);
      else
        Append(_ToInactivate, edge);
    }
  }
  // This overrules every choice made above, a selected vertex included.
  if (IsSharpenableEdge(edge))
    _ToInactivate.RemoveAll();
  // When only a vertex was selected there is no chain of edges to prolong, and the selection
  // stands as it is.
  if (_ToInactivate.IsEmpty() || !_ToInactivate.Contains(edge))
    return S_OK;

  // An edge closed on itself has no two separate ends from which a chain could go on.
  if (v1 && v2 && v1 != v2)
    ProlongInactivation(edge, 0, _ToInactivate, _ClosedChain, 1);
  _ToInactivate.RemoveDuplicate();

  if (configuration == kBetterSideCovered)
  {
    // For a short edge the two sides are not compared, and the selection made so far stands.
    if (length < _MinSize)
      return S_OK;
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    VyrQelTopEdgeUse* first = uses.Next();
    if (!first)
      return VYR_FAIL("the edge has no use");
    VyrQelTopEdgeUse* second = uses.Next();
    int count = 0;
    const double c1 = _Manager->GetEdgeUseBoundingRatio(first, count);
    double c2 = second ? _Manager->GetEdgeUseBoundingRatio(second, count) : 0.0;
    if (c1 < 0.0 || c2 < 0.0)
      return VYR_FAIL("an edge use has no bounding ratio");
    // Ratios of 0.8 and 0.5 pick the first use, and a tie picks the second. An edge with a single
    // use is compared with 0.0, so its use wins unless its own ratio is 0.0 too; then there is no
    // use to take and the error below is returned.
    VyrQelTopEdgeUse* use = c1 > c2 ? first : second;
    if (!use)
      return VYR_QEL_LOG_ERROR("\"edge free\"", E_FAIL);

    VyrQelArrayOfPtr areas;
    _Manager->GetAreasOnEdgeUse(use, &areas, 1);
    VyrQelTopArea* along = nullptr;
    // The loop does not stop at the first match: when several open areas of positive length lie on
    // this use, the last one is kept.
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
    {
      int side = 0;
      if (area && !area->IsDeleted() && area->Is(VyrQelTopAreaIsOpen) && area->GetLength(side) > 0.0)
        along = area;
    }
    if (!along)
      return S_OK;
    VyrQelTopEdgeUse* use1 = along->GetEdgeUse(1);
    // An area lies between two uses. The one that is not the chosen use belongs to the edge across
    // the strip.
    VyrQelTopEdgeUse* facingUse = use1 && use1 == use ? along->GetEdgeUse(2) : use1;
    VyrQelTopEdge* facing = facingUse ? facingUse->GetEdge() : nullptr;
    if (!facing)
      return S_OK;
    double metric = -1.0;
    // The facing edge competes only if it could be inactivated itself under the same
    // configuration. Otherwise the chain found for the current edge stays selected.
    if (IsToTreat(facing, metric, 0))
    {
      VyrQelListOfTopologicalObject chainA;
      VyrQelListOfTopologicalObject chainB;
      ProlongInactivation(edge, kBetterSideCovered, chainA, _ClosedChain, 1);
      ProlongInactivation(facing, kBetterSideCovered, chainB, _ClosedChain, 1);
      // This replaces the whole selection, so the current edge may stay while the chain of the
      // facing edge goes.
      ChooseChainToInactivate(chainA, chainB);
    }
    return S_OK;
  }

  // A lone edge below _MinSize that joins two vertices of degree 3 is kept after all.
  if (_ToInactivate.Size() == 1 && !_ClosedChain && length < _MinSize && v1 && v2 && v1->GetDegree(0) == 3 &&
      v2->GetDegree(0) == 3)
    _ToInactivate.RemoveAll();
  return S_OK;
}

// Looks for an end vertex that can be given up instead of the edge, and adds at most one object.
// An edge longer than lengthLimit, or one lacking a vertex, adds nothing. A short edge closed on
// one vertex is selected itself.
void VyrQelTopAreaOperSimplifyEdge::SearchVertexToInactivate(double lengthLimit)
{
  VyrQelTopVertex* v1 = nullptr;
  VyrQelTopVertex* v2 = nullptr;
  _CurrentEdge->GetCurrentVertices(v1, v2);
  if (!v1 || !v2 || _CurrentEdge->GetLengthOnTess() > lengthLimit)
    return;
  if (v1 == v2)
  {
    Append(_ToInactivate, _CurrentEdge);
    return;
  }
  const int d1 = v1->GetDegree(0);
  const int d2 = v2->GetDegree(0);
  // Only a vertex of degree 2 can be given up. Degrees 3 and 4 offer none, degrees 2 and 3 leave
  // the first as the sole candidate, and a degree below 2 at either end rules out both.
  if ((d1 > 2 && d2 > 2) || d1 < 2 || d2 < 2)
    return;
  if (d1 == 2 && d2 == 2)
  {
    const double a1 = AngleAtVertex(v1, _WorkList);
    const double a2 = AngleAtVertex(v2, _WorkList);
    if (a1 < kSmoothVertexAngle && a2 < kSmoothVertexAngle)
      return;
    // The straighter vertex goes: 150 and 100 degrees give v1, equal angles give v2, and 120 at
    // both ends has already returned. An unmeasured angle is -1.0 and so can never be the one
    // chosen.
    Append(_ToInactivate, a1 > a2 ? v1 : v2);
  }
  else if (d1 == 2)
  {
    if (AngleAtVertex(v1, _WorkList) >= kSmoothVertexAngle)
      Append(_ToInactivate, v1);
  }
  else if (AngleAtVertex(v2, _WorkList) >= kSmoothVertexAngle)
    Append(_ToInactivate, v2);
}

// Selects the current edge when the mean angle between its own faces exceeds the limit or, failing
// that, when the facing edges on one side speak for it. S_OK does not tell which way it went; only
// _ToInactivate does. An edge of degree other than 2 gives S_FALSE and selects nothing.
HRESULT VyrQelTopAreaOperSimplifyEdge::CheckAngleBetweenFaces(double angleLimit, double minSize, double meshSize)
{
  if (!_CurrentEdge)
    return E_FAIL;
  if (_CurrentEdge->GetDegree(0) != 2)
    return S_FALSE;
  double mean = 0.0;
  if (const HRESULT result = MeanFaceAngle(_CurrentEdge, minSize, meshSize, mean); FAILED(result))
    return VYR_QEL_LOG_ERROR("\"Fail to compute angle between faces\"", result);
  if (mean > angleLimit)
  {
    Append(_ToInactivate, _CurrentEdge);
    return S_OK;
  }

  VyrQelListOfTopologicalObject sides[2] = {VyrQelListOfTopologicalObject(1), VyrQelListOfTopologicalObject(1)};
  GetAreasAlongEdge(_CurrentEdge, _Manager, sides[0], sides[1]);
  if (sides[0].IsEmpty() && sides[1].IsEmpty())
    return VYR_QEL_LOG_ERROR("\"No side found\"", E_FAIL);
  const double length = _CurrentEdge->GetLengthOnTess();
  for (const VyrQelListOfTopologicalObject& side : sides)
  {
    if (side.IsEmpty())
      continue;
    double locked = 0.0;
    // Starting at 360 means that a side on which no facing edge could be measured passes the angle
    // test, and its locked length alone decides.
    double smallest = 360.0;
    for (VyrQelTopologicalObject* object : side)
    {
      VyrQelTopEdge* facing = EdgeOf(object);
      if (!facing)
        continue;
      // Constraint edges and edges that cannot be inactivated are the ones that will stay on the
      // far side, and their lengths add up.
      if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(facing, 1, 0) || facing->IsConstraint())
        locked += facing->GetLengthOnTess();
      double angle = 0.0;
      if (facing->GetDegree(0) == 2 && SUCCEEDED(MeanFaceAngle(facing, minSize, meshSize, angle)))
        smallest = std::min(smallest, angle);
    }
    // One side is enough. For a current edge of length 10, facing edges of lengths 4 and 2 that
    // must stay give 6, more than the 5 required, provided that every measured angle on that side
    // exceeds the limit.
    if (smallest > angleLimit && locked > kLockedShare * length)
    {
      Append(_ToInactivate, _CurrentEdge);
      return S_OK;
    }
  }
  return S_OK;
}

// Asked in two places: ComputeHeuristic drops its whole selection when the current edge is such a
// feature, and Execute spares the other edges of the chain one by one.
bool VyrQelTopAreaOperSimplifyEdge::IsSharpenableEdge(VyrQelTopEdge* edge)
{
  // The flat double edge along which the normals turn over: a sharp feature to keep.
  return VyrQelTopAreaSimplificationCriteria::IsSharpenableEdge(_Manager, edge, _MeshSize, _EdgeTangencyAngle, -1.0);
}

namespace
{
// What decides between two chains of edges.
struct ChainMeasures
{
  // This is also the weight by which Measure averages the angle.
  double length = 0.0;
  double angle = 0.0;   // mean angle between the faces, degrees
  double locked = 0.0;  // length of the edges that may not be inactivated
  double area = 0.0;    // of the faces along the chain and beyond its inactive border edges
};

// Vertices and edges that are no longer current are ignored, so a chain without a current edge
// measures zero throughout.
ChainMeasures Measure(const VyrQelListOfTopologicalObject& chain)
{
  ChainMeasures measures;
  VyrQelListOfTopologicalObject faces(1);
  for (VyrQelTopologicalObject* object : chain)
  {
    VyrQelTopEdge* edge = EdgeOf(object);
    if (!IsCurrent(edge))
      continue;
    const double length = edge->GetLengthOnTess();
    measures.length += length;
    // Each angle counts in proportion to the length of its edge: 60 degrees over length 2 and 100
    // degrees over length 6 average to 90, not 80.
    measures.angle += edge->GetAngleBetweenFaces() * length;
    if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 1))
      measures.locked += length;
    edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
  }
  if (measures.length > 0.0)
    measures.angle = Degrees(measures.angle) / measures.length;
  // Neighbouring edges of a chain often border the same face. Duplicates go before the second pass
  // and again after it, so that no area is added twice.
  faces.RemoveDuplicate();

  // Once more over the faces behind the inactive border edges of those faces.
  const std::vector<VyrQelTopologicalObject*> first(faces.begin(), faces.end());
  // The walk needs a copy because the loop appends to faces. It also keeps the search to one step:
  // the faces found here are not searched in turn.
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(first))
  {
    VyrQelListOfTopologicalObject border;
    face->GetBorderEdges(border, 1);
    for (VyrQelTopologicalObject* edge : border)
      if (edge && !edge->IsActive() && edge->IsFlagged(0x2) > 0)
        edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
  }
  faces.RemoveDuplicate();
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    if (face)
      measures.area += face->GetArea();
  return measures;
}
}  // namespace

// Compares the two chains and puts the better one in _ToInactivate, replacing what was there.
// Edges that must stay are looked at first, then the angle between the faces, and the area only
// when the angles do not separate the chains.
HRESULT VyrQelTopAreaOperSimplifyEdge::ChooseChainToInactivate(const VyrQelListOfTopologicalObject& chainA,
                                                               const VyrQelListOfTopologicalObject& chainB)
{
  if (!_Manager)
    return E_FAIL;
  // The choice below points into these copies, so emptying _ToInactivate cannot touch it, even if
  // a caller passed that very list. Nulls are dropped on the way.
  VyrQelListOfTopologicalObject a(1);
  VyrQelListOfTopologicalObject b(1);
  for (VyrQelTopologicalObject* object : chainA)
    Append(a, object);
  for (VyrQelTopologicalObject* object : chainB)
    Append(b, object);
  const ChainMeasures measuresA = Measure(a);
  const ChainMeasures measuresB = Measure(b);
  const double tolerance = kToleranceRatio * _ScaleFactor;

  _ToInactivate.RemoveAll();
  const VyrQelListOfTopologicalObject* chosen = nullptr;
  // Without locked edges the smaller angle wins, unless both are at most 80 degrees and within 20
  // of each other. Angles of 50 and 75 give chain A for the gap of 25, and 70 and 85 give A
  // because 85 is over the limit. At 70 and 75 the smaller area decides, and A wins a tie.
  if (measuresA.locked > tolerance || measuresB.locked > tolerance)
    chosen = measuresA.locked < tolerance ? &a : &b;
  else if (!(measuresA.angle <= kFlatChainAngle && measuresB.angle <= kFlatChainAngle &&
             std::fabs(measuresA.angle - measuresB.angle) <= kChainAngleGap))
    chosen = measuresA.angle <= measuresB.angle ? &a : &b;
  else
    chosen = measuresA.area <= measuresB.area ? &a : &b;
  for (VyrQelTopologicalObject* object : *chosen)
    _ToInactivate.Append(object);
  return S_OK;
}

// The bead specification: counts that close the bead pattern on the two sides of the strip, its
// thinned tips, the nodes moved next to them, the propagated distributions kept clear of small
// segments near ends that are no corners, the pattern meshing and its statistics.
#include "VyrEQelStBeadSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPatBead.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelPatternMesher.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStBeadSides.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStServices.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

// Chooses how many elements each boundary edge of the bead gets, meshes the boundary, raises tips
// that are too flat and fills the face with the bead pattern. ComputeNumberOfEdges uses BeadCounts
// to fill _NbEdges and _Propagated from the loop of edges, which the corners cut into two sides.
// The tip methods and UpdateMesh read those arrays, so the counts must stand before a tip is
// measured or moved. AdjustPropagation corrects, in place, the abscissas that one side takes over
// from the other. UpdateMesh sets the order: boundary, tips, pattern, then an optional split.
VYR_DEFINE_EXTENSION(VyrEQelStBeadSpec, VyrQelStPatternSpec, "VyrQelStudioBeadSpec", "VyrQelStudioBeadSpec_Memory",
                     "VyrQelStudioBeadSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStBeadSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStBeadSpec";
constexpr int kBeadSides = 2;
constexpr int kBeadCorners = 2;
constexpr int kLargestParityCount = 5;  // an odd count up to this on a two-edge loop goes down by one
constexpr int kMinTarget = 2;
constexpr double kTipHeightRatio = 0.7;  // of the size: a tip lower than this is thinned
constexpr int kMinSideTotalForThinning = 4;
constexpr double kTipMarginRatio = 0.5;  // of the size: the moved tip nodes stay this far from the ends
// Above 1 so that each step aims a little past the missing height; on slanted edges the height
// grows by less than the step along them.
constexpr double kHeightStepFactor = 1.2;
constexpr double kToleranceRatio = 1e-5;  // of the geometric scale
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kSmallSegmentShare = 0.9;    // of the largest opposite segment
constexpr double kMaxSegmentRatio = 2.0;      // between a segment and the largest opposite one
constexpr double kMinSegmentShare = 0.5;      // of the largest opposite segment
constexpr double kGrowthFactor = 1.5;         // of the shortfall, on the later growths of a node
constexpr int kMaxGrowths = 10;               // of one node
constexpr int kSmoothPasses = 1;
constexpr int kSixElements = 6;  // a two-layer bead this small may be remeshed by the optimiser

template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, args...);
}

VyrQelTessCurve* CurveOf(VyrIQelStPartition* edge)
{
  // Null for a null edge as well as for one without a line implementation, so callers test the
  // curve alone.
  auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  return line ? line->GetCurve() : nullptr;
}

// The abscissa is a length along the curve, from 0 to the edge length. Normalised values have to
// be multiplied by the length first, as PropagatedAbscissas::Segment does.
VyrMathVector PointAt(const VyrQelTessCurve* curve, double abscissa)
{
  int segment = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

VyrIQelStPartition* FirstFace(VyrQelExtIStSpec& spec)
{
  VyrQelStListOfPartitions partitions(10);
  spec.GetPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == 2)
      return partition;
  return nullptr;
}

// Moves the node to the point, located on its support again.
HRESULT MoveNode(VyrQelStObject* object, const VyrMathVector& to)
{
  auto* node = static_cast<VyrQelStNode*>(object);
  VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
  if (!position)
    return VYR_FAIL("a node next to a bead tip has no position");
  // The new place is worked out on a clone, so the node's own position is not touched until the
  // point has been located on its support. The clone is destroyed on return.
  const std::unique_ptr<VyrQelPointOnSupport> moved(position->Clone());
  moved->SetCoordinates(to.Data());
  moved->LocateOnSupport(nullptr, 0);
  node->SetPosition(moved.get());
  return S_OK;
}

HRESULT CenterOf(VyrQelStObject* object, VyrMathVector& center)
{
  auto* node = static_cast<VyrQelStNode*>(object);
  // On failure the centre passed in is left unchanged.
  if (!node || !node->GetPosition())
    return VYR_FAIL("a node next to a bead tip has no position");
  double xyz[3];
  node->GetCoordinates(xyz);
  center = {xyz[0], xyz[1], xyz[2]};
  return S_OK;
}

void Reverse(VyrQelStListOfObjects& nodes)
{
  // The objects are copied out first, because Reset empties the list before they are added in the
  // opposite order.
  std::vector<VyrQelStObject*> all;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    all.push_back(nodes[i]);
  nodes.Reset();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    nodes.Add(*it);
}

bool IsFaceBad(VyrQelStQualityEvaluator& evaluator, VyrQelStObject* element)
{
  // The evaluator is shared by the whole loop in HasBadFace, so it is initialised again for each
  // element before the bad count is read.
  evaluator.Init();
  // An element that cannot be evaluated does not count as bad.
  if (FAILED(evaluator.AddElement(element)) || FAILED(evaluator.Evaluate()))
    return false;
  return evaluator.GetInfos()->_NbBad > 0;
}

bool HasBadFace(VyrIQelStPartition* face)
{
  VyrQelStQualityEvaluator evaluator(face->GetStudio());
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    if (IsFaceBad(evaluator, element))
      return true;
  return false;
}
}  // namespace

VyrEQelStBeadSpec::VyrEQelStBeadSpec() : VyrQelStPatternSpec(kBeadCorners, 1, 0, 0)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetMeshMethod(VyrString(kMeshMethod));
}

VyrEQelStBeadSpec::~VyrEQelStBeadSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

// Edge counts ------------------------------------------------------------------------------------

namespace
{
// The steps of the bead's edge counts, over the spec's loop arrays and the sides' sums.
class BeadCounts
{
public:
  // Keeps references to the spec and the sides, so the object must not outlive the call that built
  // them.
  BeadCounts(VyrEQelStBeadSpec& spec, VyrQelStBeadSides& sides, int nbLoopEdges, double size, double maxSize,
             int impactMode)
      : _Spec(spec), _Sides(sides), _N(nbLoopEdges), _Size(size), _MaxSize(maxSize), _ImpactMode(impactMode)
  {
  }

  HRESULT Scan(VyrQelStListOfPartitions& edges)
  {
    for (int s = 0; s < kBeadSides; ++s)
    {
      const VyrQelStBeadSides::Side& side = _Sides.sides[static_cast<std::size_t>(s)];
      for (int e = side.first; e < side.last; ++e)
      {
        // The order matters: the parity rule needs the measured count, and the edge is added to
        // its side last, so that the side's sums take in the corrected count.
        VYR_TRY(_Sides.Measure(e));
        ApplyParityRule(edges, e);
        _Sides.FixFromNeighbours(e);
        _Sides.AddToSide(s, e);
      }
    }
    return S_OK;
  }

  // Loops of four or six free edges whose counts would close the pattern badly lose one element
  // on two edges facing each other.
  HRESULT ApplyPatternCases(VyrQelStListOfPartitions& edges)
  {
    // Continues only when no edge is fixed and both sides have the same number of edges. With four
    // edges, side 0 holds edges 0 and 1 and side 1 holds edges 2 and 3.
    const auto& sides = _Sides.sides;
    if (sides[0].nbFree != sides[1].nbFree || sides[0].nbFree + sides[1].nbFree != _N)
      return S_OK;
    const std::vector<int>& c = _Sides.computed;
    const auto threeOrFive = [](int a, int b) { return a == b && (a == 3 || a == 5); };
    // Counts 1, 3, 3, 1 become 1, 2, 2, 1 where the minimums allow it. The test below is the
    // mirror image, with the longer edges at the other tip: 5, 1, 1, 5 becomes 4, 1, 1, 4.
    if (_N == 4 && c[0] == 1 && c[3] == 1 && threeOrFive(c[1], c[2]))
      return ReduceBoth(edges, 1, 2, 1);
    if (_N == 4 && c[1] == 1 && c[2] == 1 && threeOrFive(c[0], c[3]))
      return ReduceBoth(edges, 0, 3, 2);
    // Here the middle edges 1 and 4 face each other and the four others have one element. Counts
    // 1, 5, 1, 1, 4, 1 become 1, 4, 1, 1, 3, 1 where the minimums allow it.
    if (_N == 6 && c[0] == 1 && c[2] == 1 && c[3] == 1 && c[5] == 1 && (c[1] == 5 || c[4] == 5 || (c[1] == 3 && c[4] == 3)))
      return ReduceBoth(edges, 1, 4, 3);
    return S_OK;
  }

  int Target()
  {
    // One target serves both sides, and it is at least 2.
    return std::max(_Sides.TwoSidedTarget(0, 1), kMinTarget);
  }

  // Lowers the elements at a tip where the elements beside it would be flat.
  HRESULT ThinCorners(std::int32_t* counts)
  {
    // A tip that cannot be measured does not stop the other one; the last failure is returned
    // after both have been tried.
    HRESULT result = S_OK;
    for (int k = 0; k < kBeadCorners; ++k)
    {
      // Tip k lies between the last edge of the preceding side and the first edge of side k. With
      // edges 0 and 1 on side 0 and 2 and 3 on side 1, tip 0 joins edges 3 and 0, and tip 1 joins
      // edges 1 and 2.
      const int last = _Sides.sides[static_cast<std::size_t>((k + kBeadSides - 1) % kBeadSides)].last - 1;
      const int first = _Sides.sides[static_cast<std::size_t>(k)].first;
      // Summed again for each tip, because thinning at the first one has already lowered side 0.
      // With a total of 4, the first thinning leaves 3 and the second tip is skipped.
      const int sideTotal = Total(counts, 0);
      if (_Sides.isFixed[static_cast<std::size_t>(last)] || _Sides.isFixed[static_cast<std::size_t>(first)] ||
          counts[last] < 2 || counts[first] < 2 || sideTotal < kMinSideTotalForThinning)
        continue;
      double heightA = -1.0;
      const HRESULT measured = _Spec.ComputeCornerHeight(last, first, counts[last], counts[first], heightA, nullptr,
                                                         nullptr);
      if (FAILED(measured))
      {
        result = measured;
        continue;
      }
      // The segment length after one element less. The count is at least 2 here, so the divisor is
      // at least 1. A length of 30 with 4 elements would go from 7.5 to 10.
      const double segmentA = _Sides.lengths[static_cast<std::size_t>(last)] / (counts[last] - 1);
      const double segmentB = _Sides.lengths[static_cast<std::size_t>(first)] / (counts[first] - 1);
      // Thinning needs a tip lower than 0.7 of the size and lengthened segments still under the
      // maximum size. With a size of 10, the height has to be below 7.
      if (!(kTipHeightRatio * _Size > heightA && _MaxSize > segmentA && _MaxSize > segmentB))
        continue;
      double heightB = -1.0;
      const HRESULT thinned = _Spec.ComputeCornerHeight(last, first, counts[last] - 1, counts[first] - 1, heightB,
                                                        nullptr, nullptr);
      if (FAILED(thinned))
      {
        result = thinned;
        continue;
      }
      // The smaller counts are taken when they lift the tip over the limit, or when an edge would
      // come down to a single element and cannot be thinned further.
      if (heightB > kTipHeightRatio * _Size || counts[last] == 2 || counts[first] == 2)
      {
        // The two edges lie on different sides, so both side totals drop by one and their
        // difference does not change.
        --counts[last];
        --counts[first];
      }
    }
    return result;
  }

  // The sides whose edges take the opposite side's distribution.
  void MarkPropagated(std::int32_t* propagated, int nbCorners) const
  {
    const auto& sides = _Sides.sides;
    const auto flag = [&](int s) {
      for (int e = sides[static_cast<std::size_t>(s)].first; e < sides[static_cast<std::size_t>(s)].last; ++e)
        propagated[e] = 1;
    };
    for (int s = 0; s < std::min(nbCorners, kBeadSides); ++s)
    {
      const int o = 1 - s;
      const auto& side = sides[static_cast<std::size_t>(s)];
      const auto& other = sides[static_cast<std::size_t>(o)];
      // If the opposite side has no free edge, its distribution is settled and this side has to
      // follow it.
      if (other.nbFree == 0)
      {
        flag(s);
        continue;
      }
      const int edgesS = side.last - side.first;
      const int edgesO = other.last - other.first;
      // When both sides are entirely free, the one with fewer edges follows: with three edges
      // against one, the single edge is flagged. Equal numbers are decided by length, the shorter
      // side following, and equal lengths flag side 1. The choice covers both sides, hence the
      // return. Partly fixed sides are not flagged here.
      if (side.nbFree == edgesS && other.nbFree == edgesO)
      {
        if (edgesS != edgesO)
          flag(edgesS < edgesO ? s : o);
        else
          flag(side.length < other.length ? s : o);
        return;
      }
    }
  }

  // True once the parity rule or a pattern case has acted; ComputeNumberOfEdges then leaves out
  // the thinning of the tips.
  bool Adjusted() const { return _Adjusted; }

private:
  int Total(const std::int32_t* counts, int s) const
  {
    int total = 0;
    for (int e = _Sides.sides[static_cast<std::size_t>(s)].first; e < _Sides.sides[static_cast<std::size_t>(s)].last;
         ++e)
      total += counts[e];
    return total;
  }

  // A loop of two edges cannot close the pattern on a small odd count.
  void ApplyParityRule(VyrQelStListOfPartitions& edges, int e)
  {
    int& count = _Sides.computed[static_cast<std::size_t>(e)];
    if (_N != 2 || count % 2 == 0 || count > kLargestParityCount)
      return;
    const int previous = count;
    // A count of 5 goes to 4 and 3 goes to 2, unless the edge's minimum is higher; 7 is over the
    // limit and stays.
    count = std::max(count - 1, _Sides.minimum[static_cast<std::size_t>(e)]);
    _Adjusted = true;
    Print("VyrEQelStBeadSpec::ComputeNumberOfEdges: Change number of edges on part:%d nbEdges prev: %d nbEdges new: "
          "%d\n",
          static_cast<int>(edges[e]->GetTag()), previous, count);
  }

  HRESULT ReduceBoth(VyrQelStListOfPartitions& edges, int a, int b, int patternCase)
  {
    // The first edge must belong to side 0 and the second to side 1, because Reduce corrects the
    // sum of the side named by its third argument.
    VYR_TRY(Reduce(edges, a, 0, patternCase));
    return Reduce(edges, b, 1, patternCase);
  }

  HRESULT Reduce(VyrQelStListOfPartitions& edges, int e, int s, int patternCase)
  {
    VYR_TRY(_Sides.Measure(e));
    int& count = _Sides.computed[static_cast<std::size_t>(e)];
    // An edge already at its minimum keeps its count, so one edge of a pair may be lowered without
    // the other.
    if (count <= _Sides.minimum[static_cast<std::size_t>(e)])
      return S_OK;
    const int previous = count--;
    // The side's sum was formed in Scan, so it has to follow the count by hand; the target is
    // worked out after this.
    --_Sides.sides[static_cast<std::size_t>(s)].freeSum;
    _Adjusted = true;
    Print("VyrEQelStBeadSpec::ComputeNumberOfEdges: Change number of edges (case %d) on part:%d nbEdges prev: %d "
          "nbEdges new: %d\n",
          patternCase, static_cast<int>(edges[e]->GetTag()), previous, count);
    return S_OK;
  }

  VyrEQelStBeadSpec& _Spec;
  VyrQelStBeadSides& _Sides;
  int _N;
  double _Size;
  double _MaxSize;
  int _ImpactMode;
  bool _Adjusted = false;
};
}  // namespace

HRESULT VyrEQelStBeadSpec::ComputeNumberOfEdges()
{
  // The counts are computed once and kept until the flag is cleared. A return before the flag is
  // set makes the next call start afresh.
  if (_EdgesComputed)
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  studio->GetMeshSizes(meshSize, minSize, maxSize);

  _Edges.Reset();
  // Freed and nulled together, so that a failing return further down leaves no pointer to released
  // memory. Both arrays come from the C allocator and must not be released with delete.
  std::free(_NbEdges);
  _NbEdges = nullptr;
  std::free(_Propagated);
  _Propagated = nullptr;
  VyrIQelStPartition* face = FirstFace(*this);
  if (!face)
    return VYR_FAIL("a bead specification has no face");
  _Corners.Reset();
  GetLocalSpecification(VyrUnicodeString("Corners"), _Corners);
  _NbCorners = _Corners.GetNumberOf();
  double size = 0.0;
  GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  int nbLayers = 0;
  // Without the attribute the layer count already held is kept; a value below one is refused.
  if (VyrQelStPatternValues::ReadInt(this, "NbLayers", nbLayers))
  {
    if (nbLayers < 1)
      return VYR_FAIL("a bead asks for fewer than one layer");
    _NbLayers = nbLayers;
  }
  const int propagationMode = VyrQelStPatternValues::IntOr(this, "PropagationMode", 0);
  const int impactMode = GetImpactMode();

  // The pattern reads exactly two sides: a loop cut otherwise by the corners is refused.
  VYR_TRY(OrderBoundaryLoop(face, _Corners, kBeadSides));
  const int n = _Edges.GetNumberOf();
  VyrQelStBeadSides sides(*this, face, _Edges, _SideStart, kBeadSides, size, impactMode);
  BeadCounts counts(*this, sides, n, size, maxSize, impactMode);
  VYR_TRY(counts.Scan(_Edges));
  VYR_TRY(counts.ApplyPatternCases(_Edges));
  const int target = counts.Target();
  // Both sides are given the same total, since the pattern runs between them.
  const int targets[kBeadSides] = {target, target};
  std::int32_t* distributed = nullptr;
  const HRESULT shared = sides.Distribute(targets, distributed);
  if (FAILED(shared))
  {
    // The array may have been allocated before the distribution failed, and nobody else owns it
    // yet.
    std::free(distributed);
    return shared;
  }
  // The object owns the array from here on and frees it at the next computation.
  _NbEdges = distributed;
  // At least one entry is asked for, because calloc may answer a request for zero entries with
  // null, which would read as lack of memory. The zeros mean that no edge is propagated.
  _Propagated = static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(std::int32_t)));
  if (!_Propagated)
    return E_OUTOFMEMORY;

  HRESULT result = S_OK;
  // Thinning would change counts that the parity rule or a pattern case has just set, so it is
  // left out after either.
  if (!counts.Adjusted())
    result = counts.ThinCorners(_NbEdges);
  if (propagationMode > 0 && _NbCorners >= 1)
    counts.MarkPropagated(_Propagated, _NbCorners);
  // Also set when a tip could not be measured: the counts stand, this call reports the failure,
  // and later calls return at once.
  _EdgesComputed = 1;
  return result;
}

// Tips ------------------------------------------------------------------------------------------

HRESULT VyrEQelStBeadSpec::ComputeCornerHeight(int e1, int e2, int k1, int k2, double& height, double* t1, double* t2)
{
  // The first edge must end at the tip and the second start there, both seen along the loop. The
  // height stays -1 on failure.
  height = -1.0;
  const int n = _Edges.GetNumberOf();
  if (e1 < 0 || e1 >= n || e2 < 0 || e2 >= n || k1 < 1 || k2 < 1 || !_Orientation)
    return E_INVALIDARG;
  VyrQelTessCurve* curve1 = CurveOf(_Edges[e1]);
  VyrQelTessCurve* curve2 = CurveOf(_Edges[e2]);
  if (!curve1 || !curve2)
    return VYR_FAIL("an edge at a bead tip has no curve");
  double length1 = 0.0;
  double length2 = 0.0;
  VYR_TRY(VyrQelStServices::ComputeLength(_Edges[e1], length1));
  VYR_TRY(VyrQelStServices::ComputeLength(_Edges[e2], length2));
  const bool along1 = _Orientation[e1] >= 0;
  const bool along2 = _Orientation[e2] >= 0;
  // The nodes next to the tip, one element away from it on each edge.
  const double before = along1 ? length1 - length1 / k1 : length1 / k1;
  // With length 12 and 3 elements the node lies at 4, or at 8 when the edge runs against the loop.
  // On the first edge, length 20 with 4 elements gives 15 along the loop and 5 against it.
  const double after = along2 ? length2 / k2 : length2 - length2 / k2;
  const VyrMathVector tip = PointAt(curve2, along2 ? 0.0 : length2);
  // The height is the distance from the tip to the midpoint between the two nodes next to it.
  // Nodes at (4, 3) and (4, -3) around a tip at the origin give 4; where the edges run straight
  // through the tip with equal steps, the midpoint falls on it and the height is 0.
  const VyrMathVector middle = (PointAt(curve1, before) + PointAt(curve2, after)) * 0.5;
  height = (middle - tip).Norm();
  // Written only after everything has succeeded; a caller that wants just the height passes null.
  if (t1)
    *t1 = before;
  if (t2)
    *t2 = after;
  return S_OK;
}

HRESULT VyrEQelStBeadSpec::SearchCornerAbscissas(int e1, int e2, double height, double margin, double& t1, double& t2)
{
  // Both outputs stay at -1 unless a pair of places passes every test below.
  t1 = -1.0;
  t2 = -1.0;
  const int n = _Edges.GetNumberOf();
  if (e1 < 0 || e1 >= n || e2 < 0 || e2 >= n || height <= 0.0 || !_NbEdges || !_Orientation)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("a bead specification has no studio");
  const double tolerance = kToleranceRatio * studio->GetGeometricScale();

  double at1 = 0.0;
  double at2 = 0.0;
  double reached = 0.0;
  // The search starts from the even distribution of the current counts.
  VYR_TRY(ComputeCornerHeight(e1, e2, _NbEdges[e1], _NbEdges[e2], reached, &at1, &at2));
  VyrQelTessCurve* curve1 = CurveOf(_Edges[e1]);
  VyrQelTessCurve* curve2 = CurveOf(_Edges[e2]);
  double length1 = 0.0;
  double length2 = 0.0;
  VYR_TRY(VyrQelStServices::ComputeLength(_Edges[e1], length1));
  VYR_TRY(VyrQelStServices::ComputeLength(_Edges[e2], length2));
  // Away from the tip: e1 ends at it when it runs along the loop, e2 starts there.
  const double away1 = _Orientation[e1] >= 0 ? -1.0 : 1.0;
  const double away2 = _Orientation[e2] >= 0 ? 1.0 : -1.0;
  const VyrMathVector tip = PointAt(curve2, _Orientation[e2] >= 0 ? 0.0 : length2);
  for (int round = 0; round < kMaxCornerRounds && reached < height; ++round)
  {
    // Both nodes move by the same length along their edges. With 7 wanted and 5 reached, the step
    // is 2.4.
    const double step = (height - reached) * kHeightStepFactor;
    at1 += away1 * step;
    at2 += away2 * step;
    if (at1 < 0.0 || at1 > length1 || at2 < 0.0 || at2 > length2)
      return VYR_FAIL("the tip's nodes left their edges before the tip was high enough");
    reached = ((PointAt(curve1, at1) + PointAt(curve2, at2)) * 0.5 - tip).Norm();
    if (reached > height - tolerance)
      break;
  }
  // Tested against both ends of the edge: with length 20 and margin 5, the place has to lie
  // between 5 and 15. This also applies when the loop did not run because the height was already
  // enough.
  const auto nearEnd = [margin](double at, double length) { return at < margin || at > length - margin; };
  // The last condition catches a search that used up its rounds without reaching the height.
  if (nearEnd(at1, length1) || nearEnd(at2, length2) || !(reached > height - tolerance))
    return VYR_FAIL("no tip nodes reach the height within the margins");
  t1 = at1;
  t2 = at2;
  return S_OK;
}

HRESULT VyrEQelStBeadSpec::RelocateCornerNodes(VyrIQelStPartition* face, int e1, int e2, double size, int impactMode)
{
  const int n = _Edges.GetNumberOf();
  if (e1 < 0 || e1 >= n || e2 < 0 || e2 >= n || !_NbEdges || !_Orientation)
    return E_INVALIDARG;
  VyrIQelStPartition* edge1 = _Edges[e1];
  VyrIQelStPartition* edge2 = _Edges[e2];
  VyrQelTessCurve* curve1 = CurveOf(edge1);
  VyrQelTessCurve* curve2 = CurveOf(edge2);
  if (!curve1 || !curve2)
    return VYR_FAIL("an edge at a bead tip or its curve is missing");

  // An edge whose mesh or neighbouring specification stands keeps its nodes.
  const auto stands = [&](VyrIQelStPartition* edge) {
    // A meshed edge is kept if it is frozen or, with impact mode 0, if it is not free of sons when
    // asked with this face.
    if (edge->GetMeshState() == VyrQelStMeshMeshed && edge->GetNumberOf(1) != 0 &&
        (edge->IsFrozen() || (impactMode == 0 && !edge->IsSonsEmpty(face))))
      return true;
    VyrIQelStSpec* active = edge->GetActiveSpec();
    if (!active || edge->IsActiveSpec(this))
      return false;
    VyrQelStSpecCondition condition;
    active->ComputeMeshCondition(edge, condition);
    // Another spec active on the edge holds its nodes in place as soon as its condition asks for
    // elements.
    return condition.NbElements > 0;
  };
  if (stands(edge1) || stands(edge2))
    return S_OK;

  double height = -1.0;
  // Moving the nodes is an improvement and not a duty: a tip that is high enough or cannot be
  // measured is left as it is, and the caller sees success.
  if (FAILED(ComputeCornerHeight(e1, e2, _NbEdges[e1], _NbEdges[e2], height, nullptr, nullptr)) ||
      !(kTipHeightRatio * size > height))
    return S_OK;
  double t1 = -1.0;
  double t2 = -1.0;
  // With a size of 10 the tip should reach 7, with the nodes at least 5 from the ends of their
  // edges. If no such places exist, the nodes stay.
  if (FAILED(SearchCornerAbscissas(e1, e2, kTipHeightRatio * size, kTipMarginRatio * size, t1, t2)))
    return S_OK;

  // Both node lists run away from the tip.
  VyrQelStListOfObjects nodes2(10);
  VyrQelExtIStPartition1D::GetAllNodes(edge2, nodes2);
  // The second edge starts at the tip when it runs along the loop, so it is reversed in the
  // opposite case; for the first edge, which ends there, the test is the other way round.
  if (_Orientation[e2] < 0)
    Reverse(nodes2);
  VyrQelStListOfObjects nodes1(10);
  VyrQelExtIStPartition1D::GetAllNodes(edge1, nodes1);
  if (_Orientation[e1] >= 0)
    Reverse(nodes1);
  if (nodes1.GetNumberOf() < 2 || nodes2.GetNumberOf() < 2)
    return VYR_FAIL("an edge at a bead tip has no node next to it");
  // Entry 0 is the tip itself and entry 1 the node next to it.
  VYR_TRY(MoveNode(nodes2[1], PointAt(curve2, t2)));
  VYR_TRY(MoveNode(nodes1[1], PointAt(curve1, t1)));

  // The next nodes halfway on, so that the elements after the moved ones do not shrink to nothing.
  if (nodes1.GetNumberOf() > 3 && nodes2.GetNumberOf() > 3)
    for (VyrQelStListOfObjects* nodes : {&nodes1, &nodes2})
    {
      VyrMathVector moved;
      VyrMathVector fourth;
      VYR_TRY(CenterOf((*nodes)[1], moved));
      VYR_TRY(CenterOf((*nodes)[3], fourth));
      // The midpoint of a chord can lie off a curved edge; MoveNode brings it back onto the
      // support. Node 3 stays put, which is why at least four nodes are needed.
      VYR_TRY(MoveNode((*nodes)[2], (moved + fourth) * 0.5));
    }
  return S_OK;
}

// Propagated distributions ---------------------------------------------------------------------

namespace
{
// The steps of the correction of one propagated edge's abscissas, over the edge's curve.
class PropagatedAbscissas
{
public:
  // The abscissas are normalised from 0 to 1 and belong to the caller. The methods are const but
  // write through the pointer, so the caller's array changes directly.
  PropagatedAbscissas(const VyrQelTessCurve* curve, double length, double* t, int n)
      : _Curve(curve), _Length(length), _T(t), _N(n)
  {
  }

  // The straight distance between two nodes, not the length along the curve.
  double Segment(int a, int b) const { return (PointAt(_Curve, _Length * _T[b]) - PointAt(_Curve, _Length * _T[a])).Norm(); }

  bool IsAcceptable(int k, double largest, double minSize) const
  {
    const double d = Segment(k, k + 1);
    if (!(d > kEpsilon))
      return false;
    // Small means under both the minimum size and 0.9 of the largest opposite segment; a minimum
    // size of zero turns this test off.
    const bool small = minSize > 0.0 && d < minSize && d < kSmallSegmentShare * largest;
    // With a largest segment of 10 and a minimum size of 4, a length of 3 is small, 4.5 fails on
    // the ratio of 2.2, and 6 passes with 1.67. The ratio is taken both ways, so 21 fails as well.
    return !small && std::max(largest, d) / std::min(largest, d) <= kMaxSegmentRatio;
  }

  // Spreads the nodes before `first` and after `last` evenly.
  void Spread(int first, int last) const
  {
    // With first 3 at 0.3, nodes 1 and 2 go to 0.1 and 0.2. At the other end, with six nodes and
    // last 3 at 0.7, node 4 goes to 0.85. The two end nodes do not move.
    if (first > 1)
      for (int k = 1; k < first; ++k)
        _T[k] = k * _T[first] / first;
    if (last < _N - 2)
      for (int k = last + 1; k < _N - 1; ++k)
        _T[k] = _T[last] + (k - last) * (1.0 - _T[last]) / (_N - 1 - last);
  }

  // Pushes the nodes after the start (before the end when backward) until each segment reaches the
  // minimum length; a node that cannot reach it ends the pass.
  void Widen(int from, int to, int direction, double minLength) const
  {
    for (int k = from; direction > 0 ? k <= to : k >= to; k += direction)
    {
      const int previous = k - direction;
      // A node overtaken by the one just moved is first put on top of it, so the order along the
      // edge is kept before its segment is measured.
      if (direction > 0 ? _T[k] < _T[previous] : _T[k] > _T[previous])
        _T[k] = _T[previous];
      const auto length = [&] { return direction > 0 ? Segment(previous, k) : Segment(k, previous); };
      double d = length();
      // The push has been absorbed: this node need not move, so those beyond it can stay too.
      if (d > minLength)
        return;
      // The missing length is turned into a normalised step: on an edge of length 100, a segment
      // of 3 with a minimum of 5 moves the node by 0.02. On a straight edge this already closes
      // the gap.
      _T[k] += direction * (minLength - d) / _Length;
      d = length();
      // On a curved edge the chord grows by less than the step, hence the factor of 1.5 on the
      // repeats. Together with the first move this makes at most ten.
      for (int growths = 1; !(d > minLength) && growths < kMaxGrowths; ++growths)
      {
        _T[k] += direction * (minLength - d) * kGrowthFactor / _Length;
        d = length();
      }
      if (d < minLength)
        return;
    }
  }

private:
  const VyrQelTessCurve* _Curve;
  double _Length;
  double* _T;
  int _N;
};
}  // namespace

HRESULT VyrEQelStBeadSpec::AdjustPropagation(int edgeIndex, VyrQelStListOfObjects& nodes, int nbAbscissas,
                                             double* abscissas, VyrQelPointOnSupport*)
{
  // The index has to lie on one of the two sides, whose edges end just before _SideStart[2].
  if (!_SideStart || _NbSides < kBeadSides || edgeIndex < 0 || edgeIndex > _SideStart[kBeadSides] - 1 || !abscissas)
    return E_INVALIDARG;
  const int n = nbAbscissas;
  // Fewer than three abscissas means that there is no inner node to move.
  if (n < 3)
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  VyrIQelStPartition* edge = _Edges[edgeIndex];
  VyrQelTessCurve* curve = CurveOf(edge);
  if (!studio || !edge || !curve)
    return VYR_FAIL("a propagated bead edge has no studio, partition or curve");
  const double minSize = studio->GetMinMeshSize(1);
  double length = 0.0;
  VYR_TRY(VyrQelStServices::ComputeLength(edge, length));

  // An end that is no bead tip may take a small segment from the opposite side's distribution.
  bool startIsCorner = true;
  // Both ends count as tips unless the edge has exactly two fathers that can be compared; at a tip
  // no widening takes place.
  bool endIsCorner = true;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(nbFathers);
  if (fathers && nbFathers == 2)
  {
    const auto isCorner = [this](VyrIQelStPartition* vertex) {
      for (int c = 0; c < std::min(_Corners.GetNumberOf(), kBeadCorners); ++c)
        if (vertex && _Corners[c] == vertex)
          return true;
      return false;
    };
    startIsCorner = isCorner(fathers[0]);
    endIsCorner = isCorner(fathers[1]);
  }

  double largest = 0.0;
  for (int k = 0; k + 1 < std::min(n, nodes.GetNumberOf()); ++k)
  {
    VyrMathVector a;
    VyrMathVector b;
    // The yardstick is the longest segment among the opposite side's nodes; pairs without a
    // position are passed over.
    if (SUCCEEDED(CenterOf(nodes[k], a)) && SUCCEEDED(CenterOf(nodes[k + 1], b)))
      largest = std::max(largest, (b - a).Norm());
  }
  if (largest <= kEpsilon)
    return VYR_FAIL("the opposite side's nodes of a propagated bead edge coincide");

  const PropagatedAbscissas t(curve, length, abscissas, n);
  // Becomes the far node of the first acceptable segment, and last the near node of the final
  // acceptable one. With six nodes where only segment 0 is bad, first is 2 and last is 4.
  int first = -1;
  for (int k = 0; k + 1 < n && first < 0; ++k)
    if (t.IsAcceptable(k, largest, minSize))
      first = k + 1;
  int last = -1;
  for (int k = n - 2; k >= 0 && last < 0; --k)
    if (t.IsAcceptable(k, largest, minSize))
      last = k;
  // Nothing is changed when both end segments are acceptable, when no segment is, or when just one
  // is: for a single segment k, first is k + 1 and last is k.
  if ((first == 1 && last == n - 2) || first > last || first == -1 || last == -1)
    return S_OK;
  t.Spread(first, last);

  // The limit is the first node that widening leaves alone. With first at 2 and an end that is no
  // tip it becomes 4, so nodes 1 to 3 may move; a limit of 1 means none.
  const int startLimit = startIsCorner || first < 2 ? 1 : first + 2;
  const int endLimit = endIsCorner || last >= n - 2 ? n - 2 : last - 2;
  // Stops when neither end needs widening or when the two ranges would run into each other.
  if ((startLimit == 1 && endLimit == n - 2) || startLimit > endLimit)
    return S_OK;
  // With a minimum size of 4 and a largest opposite segment of 10, each widened segment should
  // reach 5.
  const double minLength = std::max(minSize, kMinSegmentShare * largest);
  t.Widen(1, startLimit - 1, 1, minLength);
  // Widening does not look past its range, so its last node may have overtaken the next one and is
  // pulled back onto it.
  if (abscissas[startLimit - 1] > abscissas[startLimit])
    abscissas[startLimit - 1] = abscissas[startLimit];
  t.Widen(n - 2, endLimit + 1, -1, minLength);
  if (abscissas[endLimit + 1] < abscissas[endLimit])
    abscissas[endLimit + 1] = abscissas[endLimit];
  return S_OK;
}

// Meshing ---------------------------------------------------------------------------------------

HRESULT VyrEQelStBeadSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition || !GetStudio())
    return VYR_FAIL("a bead specification meshes only its own face, in a studio");
  VyrIQelStPartition* face = FirstFace(*this);
  if (!face)
    return VYR_FAIL("a bead specification has no face");
  // The flags are reset before meshing, because Mesh2D may switch smoothing and topological
  // optimisation on again for this face.
  face->ResetAttributes();
  face->SetTopoOptimizable(0, 1);
  face->SetSmoothable(0, 1);

  int nbBoundaryNodes = 0;
  VYR_TRY(MeshBoundary(face, nbBoundaryNodes, -1.0));

  const double size = VyrQelStPatternValues::DoubleOr(this, "SizeValue", 0.0);
  const int impactMode = GetImpactMode();
  for (int k = 0; k < kBeadCorners; ++k)
  {
    if (k >= _Corners.GetNumberOf() || !_Corners[k])
      return VYR_FAIL("a bead tip is missing");
    // Side s runs from _SideStart[s] to just before _SideStart[s + 1]. Tip 0 therefore takes the
    // last edge of side 1, at _SideStart[2] - 1, and tip 1 the last edge of side 0, at
    // _SideStart[1] - 1.
    const int last = _SideStart[(k + kBeadSides - 1) % kBeadSides + 1] - 1;
    const int first = _SideStart[k];
    // With a single element, the node next to the tip would be the far end of the edge, which must
    // not move. The result is not read: if the tip cannot be improved, the boundary is used as it
    // stands. This comes before Mesh2D, which fills the face from that boundary.
    if (_NbEdges[last] >= 2 && _NbEdges[first] >= 2)
      RelocateCornerNodes(face, last, first, size, impactMode);
  }

  VYR_TRY(Mesh2D(face, nbBoundaryNodes));
  if (VyrQelStPatternValues::IntOr(this, "SplitMode", 0) == 1)
    VYR_TRY(VyrQelPatternMesher::SplitLargeAngles(face, true, false));
  return UpdateTimeStamp();
}

HRESULT VyrEQelStBeadSpec::Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes)
{
  if (!face)
    return E_INVALIDARG;
  VYR_TRY(BuildWorkPartition(face));
  HRESULT result = S_OK;
  if (!_PatPartition)
    result = VYR_FAIL("the bead has no work partition");
  else
  {
    // Scoped to this block, so the pattern is gone before the work partition it was given is
    // released.
    VyrQelPatBead pattern(_PatPartition);
    result = VyrQelStBeadSides::MeshPattern(pattern, _PatPartition, _WorkStudio, _Corners, nbBoundaryNodes,
                                            _NbLayers, false);
  }

  // A rule's two-layer bead is smoothed where an element came out bad.
  const VyrIQelLocalSpecification_var local(static_cast<VyrBaseUnknown*>(this));
  // Limited to specs that are not local ones, with two layers and at least one bad element. A
  // failed smoothing does not change the result, since the mesh already exists.
  if (SUCCEEDED(result) && !local && _NbLayers == 2 && HasBadFace(face))
  {
    face->SetSmoothable(1, 1);
    int attempted = 0;
    int executed = 0;
    using Mode = VyrQelStSmooth::SmoothMode;
    HRESULT smoothed = VyrQelStSmooth::Smooth(face, attempted, executed, kSmoothPasses, Mode::SmartLaplacian, 1,
                                              nullptr, VyrQelStSmooth::SupportMode::NoSupport);
    // Two gradient passes follow the Laplacian one, and the first failure ends them.
    for (int pass = 0; pass < 2 && SUCCEEDED(smoothed); ++pass)
      smoothed = VyrQelStSmooth::Smooth(face, attempted, executed, kSmoothPasses, Mode::Gradient, 1, nullptr,
                                        VyrQelStSmooth::SupportMode::NoSupport);
    // If six elements still include a bad one after the smoothing, the face is opened to
    // topological optimisation.
    if (SUCCEEDED(smoothed) && face->GetNumberOf(2) == kSixElements && HasBadFace(face))
      face->SetTopoOptimizable(1, 1);
  }

  // Reached whether or not the pattern succeeded, so a failed mesh gives its work partition back
  // too.
  ReleaseWorkPartition();
  if (FAILED(result))
    Print("VyrEQelStBeadSpec::Mesh2D Partition: %d NbElement: %d  HR: %d\n", static_cast<int>(face->GetTag()),
          face->GetNumberOf(2), static_cast<int>(result));
  return result;
}

HRESULT VyrEQelStBeadSpec::DumpStatistics()
{
  return VyrQelStBeadSides::DumpQualityStatistics(*this);
}

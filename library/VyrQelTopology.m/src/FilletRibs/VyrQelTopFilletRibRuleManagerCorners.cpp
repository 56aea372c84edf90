// The corners of a fillet-rib domain: the angles at the junctions of its contour, the corners added
// inside curved edges, the cutting of the contour into sides, the order of the corners for meshing,
// and the suitcase corner where three fillets meet.

#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTopFilletRibLocal.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace VyrQelTopFilletRibLocal;

namespace
{
constexpr const char* kSource = "VyrQelTopology.m\\src\\VyrQelTopFilletRibRuleManager";
constexpr double kNotComputed = -1.0;            // an angle that could not be measured
constexpr double kCharacteristicTangentRatio = 1.1;  // of the mesh size
constexpr double kMergeRatio = 0.5;              // of the minimum size: a point this near a vertex corner merges
constexpr double kMergeScaleRatio = 0.001;       // of the model scale, the least merge distance
constexpr double kEndScaleRatio = 1e-6;          // of the model scale: a projection this near an end is at it
constexpr double kSmallPointAngleRatio = 0.8;    // of the first angle, for a small point on a short edge
constexpr double kSideShiftRatio = 0.001;        // of the model scale: the step onto a side's own edge
constexpr double kMaxLateralRatio = 10.0;        // of the mesh size: a longer lateral side is no rib end
constexpr double kSuitcaseRadiusRatio = 100.0;   // of the mesh size
constexpr double kSuitcaseRadiusSpread = 0.98;   // radii within 2 %
constexpr double kPlaneTolerance = 0.001;
constexpr int kSuitcaseEdges = 3;
constexpr int kSuitcaseDegree = 3;

// A copy of one map entry. It does not own the position, so copies can be dropped freely and stay
// valid after the entry is removed from the map.
struct Corner
{
  VyrQelTopPositionOnEdge* position = nullptr;
  double angle = kNotComputed;
};

// The map keeps the position as a const key and the angle as its value. The const is cast away
// because the map's positions are later deleted or handed to calls that need them mutable. When
// the entry cannot be read the position stays null.
Corner CornerAt(const VyrQelMapOfObject& corners, int i)
{
  Corner corner;
  const void* key = nullptr;
  if (corners.GetElement(i, key, corner.angle))
    corner.position = const_cast<VyrQelTopPositionOnEdge*>(static_cast<const VyrQelTopPositionOnEdge*>(key));
  return corner;
}

// Empties the array as well, so that it can take the result of another grouping.
void DeleteWires(VyrQelArrayOfPtr& wires)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  wires.RemoveAll();
}
}  // namespace

// The map owns the positions that are its keys, so they are deleted before Reset drops the
// pointers. The list of added points filled by ComputeAngleForCharacteristicPoints holds some of
// the same pointers, which must not be used or deleted after this.
void VyrQelTopFilletRibRuleManager::ReleaseCorners(VyrQelMapOfObject& corners)
{
  for (int i = 0; i < corners.GetCount(); ++i)
    delete CornerAt(corners, i).position;
  corners.Reset();
}

// Fills the map with one corner for each junction whose angle can be measured, sharpest first.
// Later steps rely on that order: the first entry serves as the reference angle, and
// OrderCornersInContour keeps the leading entries. The old corners are freed first, even when the
// contour is then rejected.
HRESULT VyrQelTopFilletRibRuleManager::ComputeAngles(VyrQelTopDomainContour* contour, double tangentDistance,
                                                     VyrQelMapOfObject& corners)
{
  ReleaseCorners(corners);
  if (!contour || !contour->IsActive())
    return E_INVALIDARG;
  VyrQelTopManager* manager = contour->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;

  const int n = contour->GetNumberOfComponents();
  bool repeating = false;
  VyrQelListOfTopologicalObject repeated;
  {
    // The keys serve as visit marks. The block ends both reservations as soon as the walk is over,
    // and the marks are cleared before that.
    const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopologicalObject*> marked;
    for (int i = 0; i < n; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use)
        continue;
      VyrQelTopEdge* edge = use->GetEdge();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      // Only the end vertex is tested, since it is also the start of the following use. An edge
      // counts as repeated when it is met again or when its end vertex was met before. For an
      // outer loop A, B, a seam S, an inner loop C, D and S again, D closes on a marked vertex and
      // S is marked, so the list holds D and S.
      if ((end && end->HasCurrentKey()) || (edge && edge->HasCurrentKey()))
      {
        repeating = true;
        if (edge)
          repeated.Append(edge);
        continue;
      }
      for (VyrQelTopologicalObject* object : {static_cast<VyrQelTopologicalObject*>(end),
                                              static_cast<VyrQelTopologicalObject*>(edge)})
        if (object)
        {
          object->SetCurrentKey();
          marked.push_back(object);
        }
    }
    for (VyrQelTopologicalObject* object : marked)
      object->SetNotCurrentKey();
  }

  // A contour that comes back through a vertex is only an annulus cut open along one seam.
  if (repeating)
  {
    repeated.RemoveDuplicate();
    // Happens only when the returning uses had no edge to record.
    if (repeated.Size() == 0)
      return VYR_FAIL("the contour comes back through a vertex without repeating an edge");
    VyrQelArrayOfPtr wires;
    VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(repeated, wires, 0, 1);
    // The repeated edges must hang together as a single wire. The wires are wanted just for their
    // number and are deleted at once.
    const bool oneSeam = wires.Size() == 1;
    DeleteWires(wires);
    VyrQelListOfTopologicalObject others;
    for (int i = 0; i < n; ++i)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i); edge && repeated.Locate(edge) <= 0)
        others.Append(edge);
    if (others.Size() > 0)
      VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(others, wires, 0, 1);
    // The edges left over must form two wires. In the example above they are A with B, and C
    // alone.
    const bool twoLoops = wires.Size() == 2;
    DeleteWires(wires);
    if (!oneSeam || !twoLoops)
      return VYR_FAIL("the contour that comes back is not an annulus cut along one seam");
  }

  std::vector<Corner> found;
  for (int i = 0; i < n; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (use)
      use->GetCurrentVertices(start, end);
    if (!edge || !end)
      continue;
    VyrQelTopEdgeUse* next = contour->GetNextComponentAt(i);
    if (!next)
      continue;
    // An angle that cannot be measured would sort first and pass for the sharpest corner.
    const double angle = use->GetOriented3DAngle(next, 1, tangentDistance, 1);
    if (angle < 0.0)
      continue;
    Corner corner;
    // The corner lies at the end of the use. On an edge of length 12 that is abscissa 12 when the
    // use follows the edge and 0 when it runs against it.
    corner.position = new VyrQelTopPositionOnEdge(edge, use->IsPositive() ? edge->GetLengthOnTess() : 0.0, end);
    corner.angle = angle;
    found.push_back(corner);
  }
  // The sort is stable, so corners of equal angle keep their order along the contour.
  std::stable_sort(found.begin(), found.end(), [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
  // The map takes over the positions here; ReleaseCorners frees them.
  for (const Corner& corner : found)
    corners.Add(corner.position, corner.angle);
  return S_OK;
}

namespace
{
// The steps of ComputeAngleForCharacteristicPoints for one characteristic point.
class CharacteristicPoints
{
public:
  // Keeps references to the caller's array and map, which must outlive this object. SetDistances
  // has to run before Add.
  CharacteristicPoints(VyrQelTopDomain* domain, double meshSize, double minSize, VyrQelArrayOfPtr& added,
                       VyrQelMapOfObject& corners)
    : _Domain(domain), _MeshSize(meshSize), _MinSize(minSize), _Added(added), _Corners(corners)
  {
  }

  // With a minimum size of 4 and a scale of 1000 the merge distance is the larger of 2 and 1, so
  // 2, and the end tolerance is 0.001. A positive tolerance replaces both; zero or a negative one
  // leaves them as derived.
  void SetDistances(double scale, double tolerance)
  {
    _MergeDistance = std::max(_MinSize * kMergeRatio, scale * kMergeScaleRatio);
    _EndTolerance = scale * kEndScaleRatio;
    if (tolerance > 0.0)
      _MergeDistance = _EndTolerance = tolerance;
    // Read once, before any point is added, so that points inserted later do not shift the
    // reference.
    _FirstAngle = _Corners.GetCount() > 0 ? CornerAt(_Corners, 0).angle : kNotComputed;
  }

  // Whether the point on the edge lies where two uses on one active face meet an on-face component.
  static bool IsExcluded(VyrQelTopEdge* edge, const double point[3])
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve || edge->GetLengthOnTess() == 0.0)
      return false;
    double closest[3];
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(point, closest, abscissa, distance);
    // A composite edge qualifies as soon as one of its components is of the on-face kind.
    bool onFaceComponent = false;
    for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      if (SUCCEEDED(edge->GetComponentAt(i, component, first, second, orientation)) && component &&
          component->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)))
        onFaceComponent = true;
    }
    if (!onFaceComponent)
      return false;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    const VyrQelTopFace* previous = nullptr;
    for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
    {
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      // The face is asked for at the abscissa of the projected point, so the test concerns what
      // lies beside that spot.
      const VyrQelTopFace* face = use->GetFace(abscissa, local, localAbscissa);
      // Only uses that follow each other in the iteration are compared. Faces F, F exclude the
      // point, but F, none, F do not, because a use without a face resets the previous one.
      if (face && face == previous && face->IsActive())
        return true;
      previous = face;
    }
    return false;
  }

  // false when the whole operation must stop.
  bool Add(VyrQelTopEdge* edge, double size, const double point[3])
  {
    // Gives false only when the edge has no curve. A zero length, a missing use, an unmeasured
    // angle or a merged point just skips this point and lets the others go on.
    const double length = edge->GetLengthOnTess();
    if (length == 0.0)
      return true;
    VyrQelTopEdgeUse* use = nullptr;
    // The angle must be measured within this domain, so the use is looked up among the edge's
    // radial uses; the first one that belongs to the domain is taken.
    for (VyrQelTopEdgeUse* candidate = edge->GetFirstUse(); candidate; candidate = candidate->GetNextRadial())
      if (candidate->GetDomain() == _Domain)
      {
        use = candidate;
        break;
      }
    if (!use)
    {
      VyrQelTraceServices::QelLogError(kSource, 2055, "\"edgeuse not found\"", E_FAIL);
      return true;
    }
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve)
      return false;
    double closest[3];
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(point, closest, abscissa, distance);
    const double tangent = _MeshSize * kCharacteristicTangentRatio;
    // On an edge of length 10, abscissa 0 is the start of a use that follows the edge and the end
    // of one that runs against it; at abscissa 10 the two are swapped.
    double angle = kNotComputed;
    // The abscissa runs along the edge: near its start the point lies at the start of a use that
    // follows the edge and at the end of one that runs against it.
    if (abscissa < _EndTolerance || abscissa > length - _EndTolerance)
      angle = AngleAtVertex(*use, (abscissa < length * 0.5) == static_cast<bool>(use->IsPositive()), tangent);
    // Reached for a point inside the edge, and also for one at an end whose vertex angle could not
    // be measured.
    if (angle == kNotComputed)
    {
      angle = use->GetOriented3DAngle(abscissa, tangent, 1);
      // The tangent distance is longer than such an edge, so the measure is tried again with the
      // distance to the nearer end: 1 for abscissa 1 on a length of 3.
      if (angle == kNotComputed && length < _MeshSize)
      {
        angle = use->GetOriented3DAngle(abscissa, std::min(abscissa, length - abscissa), 1);
        // A point of small size that is blunter than the sharpest junction is given an angle just
        // below it, so that it sorts ahead: with a first angle of 1.5 it gets 1.2.
        if (angle > _FirstAngle && size < _MinSize)
          angle = _FirstAngle * kSmallPointAngleRatio;
      }
    }
    // As at the junctions, an angle that cannot be measured would sort first and pass for the
    // sharpest corner, or lend its -1 to a vertex corner nearby: such a point is no corner.
    if (angle < 0.0)
      return true;
    // Tested before the position is allocated, so a merged point leaves nothing to free.
    if (Merge(closest, angle))
      return true;
    // The null vertex marks a corner inside an edge. Merge looks only at corners with a vertex, so
    // two characteristic points close to each other both stay.
    auto* position = new VyrQelTopPositionOnEdge(edge, abscissa, nullptr);
    // The array only lists what was added; the map, which gets the same pointer below, is the
    // owner.
    _Added.Append(position);
    // Finds the first entry whose angle is not smaller, which keeps the map sorted. A new 1.2
    // among 0.5, 1.2 and 2.0 goes to index 1, ahead of its equal; the largest angle goes to the
    // end.
    int at = _Corners.GetCount();
    for (int i = 0; i < _Corners.GetCount(); ++i)
      if (!(CornerAt(_Corners, i).angle < angle))
      {
        at = i;
        break;
      }
    _Corners.InsertAt(at, position, angle);
    return true;
  }

private:
  // The angle at the use's start or end vertex, from the use before the vertex to the one after.
  double AngleAtVertex(VyrQelTopEdgeUse& use, bool atStart, double tangent) const
  {
    VyrQelTopDomainContour* contour = use.GetContour();
    if (!contour)
      return kNotComputed;
    VyrQelTopEdgeUse* next = contour->GetNextComponent(&use);
    VyrQelTopEdgeUse* previous = contour->GetPrevComponent(&use);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use.GetCurrentVertices(start, end);
    const VyrQelTopVertex* vertex = atStart ? start : end;
    // Tells whether the other use begins at the vertex, and copes with a null use.
    const auto starts = [](VyrQelTopEdgeUse* other, const VyrQelTopVertex* at) {
      VyrQelTopVertex* s = nullptr;
      VyrQelTopVertex* e = nullptr;
      if (other)
        other->GetCurrentVertices(s, e);
      return other && s == at;
    };
    if (next && next == previous)
      return previous->GetOriented3DAngle(&use, 0, tangent, 1);
    // The vertex joins the use to the next one when the next one starts there.
    if (starts(next, vertex))
      return use.GetOriented3DAngle(next, 0, tangent, 1);
    // Otherwise the vertex joins the previous use to this one. The receiver is the use that comes
    // first along the contour, as in the junction angles of ComputeAngles.
    if (previous)
      return previous->GetOriented3DAngle(&use, 0, tangent, 1);
    return kNotComputed;
  }

  // Whether a vertex corner is nearer than the merge distance; it then keeps the smaller angle.
  bool Merge(const double point[3], double angle)
  {
    // The first vertex corner within the distance is taken, which need not be the nearest.
    for (int i = 0; i < _Corners.GetCount(); ++i)
    {
      const Corner corner = CornerAt(_Corners, i);
      if (!corner.position || !corner.position->GetVertex())
        continue;
      const VyrMathPoint at(corner.position->GetVertex()->GetPointOnSupport()->GetCoordinates());
      if ((at - VyrMathPoint(point)).Norm() >= _MergeDistance)
        continue;
      // The corner stays at its vertex and only its angle changes. A corner of 1.4 met by a point
      // of 0.9 is taken out and put back further forward, since changing the angle in place would
      // break the order. The same position object goes back in, so nothing is freed.
      if (corner.angle > angle)
      {
        _Corners.RemoveAt(i);
        int to = _Corners.GetCount();
        for (int j = 0; j < _Corners.GetCount(); ++j)
          if (!(CornerAt(_Corners, j).angle < angle))
          {
            to = j;
            break;
          }
        _Corners.InsertAt(to, corner.position, angle);
      }
      // True even when the corner's own angle was the smaller one: the point is absorbed either
      // way.
      return true;
    }
    return false;
  }

  VyrQelTopDomain* _Domain;
  double _MeshSize;
  double _MinSize;
  VyrQelArrayOfPtr& _Added;
  VyrQelMapOfObject& _Corners;
  // Zero until SetDistances runs, and at zero no point merges.
  double _MergeDistance = 0.0;
  double _EndTolerance = 0.0;
  double _FirstAngle = kNotComputed;
};
}  // namespace

// Expects the map as ComputeAngles leaves it, sorted by angle, and inserts the characteristic
// points of the domain in their places. When it returns false midway, the points already inserted
// stay in both the map and the added array.
bool VyrQelTopFilletRibRuleManager::ComputeAngleForCharacteristicPoints(VyrQelTopManagerAlgorithms* algorithms,
                                                                       VyrQelTopDomain* domain, double meshSize,
                                                                       double minSize, VyrQelArrayOfPtr& added,
                                                                       VyrQelMapOfObject& corners, double tolerance)
{
  added.RemoveAll();
  if (!algorithms || !domain || meshSize < 0.0 || minSize < 0.0 || minSize > meshSize)
    return false;
  VyrQelTopManager* manager = domain->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return false;

  // The points used below are a reference into this object, so it must stay alive while they are
  // read.
  VyrQelTopFilletGrouping grouping;
  grouping.Initialize(algorithms);
  VyrQelListOfTopologicalObject domains;
  domains.Append(domain);
  grouping.SetDomains(domains);
  grouping.ComputeDomainsData(1);
  const VyrQelMapOfTopologicalObject& points = grouping.GetCharacteristicPoints();

  CharacteristicPoints steps(domain, meshSize, minSize, added, corners);
  steps.SetDistances(ScaleOf(support), tolerance);
  std::vector<VyrQelTopEdge*> edges;
  std::vector<VyrRawColldouble> values;
  for (int i = 0; i < points.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* value = nullptr;
    if (!points.GetElement(i, key, value) || !key || !value)
      continue;
    edges.push_back(const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(key)));
    // In each value, entry 1 is passed on as the size and entries 2 to 4 as the coordinates.
    values.push_back(*static_cast<const VyrRawColldouble*>(value));
  }
  std::vector<bool> excluded(edges.size(), false);
  for (std::size_t i = 0; i < edges.size(); ++i)
  {
    const double point[3] = {values[i][2], values[i][3], values[i][4]};
    excluded[i] = CharacteristicPoints::IsExcluded(edges[i], point);
  }
  for (std::size_t i = 0; i < edges.size(); ++i)
  {
    if (excluded[i])
      continue;
    const double point[3] = {values[i][2], values[i][3], values[i][4]};
    // An edge without a curve ends the whole operation, not just this point.
    if (!steps.Add(edges[i], values[i][1], point))
      return false;
  }
  return true;
}

// Takes the leading corners of the map, which are the sharpest, and turns their order by angle
// into an order along the contour. Side k then runs from corner k to the next one, the last side
// closing the loop. The arrays are overwritten without freeing what they held, and afterwards the
// caller owns the positions and wires in them. If a side is missing at the end, the ones already
// made stay in the arrays.
HRESULT VyrQelTopFilletRibRuleManager::OrderCornersInContour(VyrQelTopDomainContour* contour, int expected,
                                                             const VyrQelMapOfObject& corners, Sides& sides,
                                                             int& count, Corners& onContour)
{
  count = 0;
  std::fill(std::begin(sides), std::end(sides), nullptr);
  std::fill(std::begin(onContour), std::end(onContour), nullptr);
  VyrQelTopManager* manager = contour ? contour->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the contour has no tessellated support");
  const double scale = ScaleOf(support);
  // Four is the most corners a rib domain may have here. Zero is accepted and gives no corners and
  // no sides.
  if (expected < 0 || expected > 4 || corners.GetCount() < expected)
    return VYR_FAIL("the expected corner count is out of range or above the corners found");
  VyrQelTessCurve* curve = contour->GetTessSupport();
  if (!curve)
    return VYR_FAIL("the contour has no curve");

  std::vector<VyrQelTopPositionOnContour*> made;
  for (int i = 0; i < expected; ++i)
  {
    const Corner corner = CornerAt(corners, i);
    double xyz[3] = {0.0, 0.0, 0.0};
    // GetCoord gives 0 on success. A corner that cannot be placed is skipped here and caught by
    // the count below.
    if (!corner.position || corner.position->GetCoord(xyz) != 0)
      continue;
    double closest[3];
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(xyz, closest, abscissa, distance);
    if (VyrQelTopPositionOnContour* position =
            VyrQelTopPositionOnContour::CreatePositionOnContour(contour, abscissa, corner.position))
      made.push_back(position);
  }
  // The curve was obtained with a reference, which is given back once the last projection is done.
  curve->Release();
  count = static_cast<int>(made.size());
  if (count != expected)
  {
    VYR_RIB_PRINT("Number of corners=%d\n", count);
    // Nothing has reached the output array yet, so the positions made so far are deleted here and
    // the caller sees only nulls.
    for (VyrQelTopPositionOnContour* position : made)
      delete position;
    count = 0;
    return VyrQelTraceServices::QelLogError(kSource, 1421, "\"Invalid expected number of corners\"", E_FAIL);
  }
  // Corners that come by angle at abscissas 30, 5 and 18 end up as 5, 18, 30, giving the sides 5
  // to 18, 18 to 30 and 30 to 5.
  std::stable_sort(made.begin(), made.end(), [](const VyrQelTopPositionOnContour* a, const VyrQelTopPositionOnContour* b) {
    return a->GetAbsOnContour() < b->GetAbsOnContour();
  });
  std::copy(made.begin(), made.end(), onContour);

  int madeSides = 0;
  for (int k = 0; k < count; ++k)
  {
    // The pointer of the next corner is read from the array on each turn, because corner 0 may
    // have been replaced by the time the last side closes on it.
    const int next = (k + 1) % count;
    VyrQelTopPositionOnContour* start = nullptr;
    VyrQelTopPositionOnContour* end = nullptr;
    // When this fails both results are null, and the side is built from the corners as they stand.
    UpdatePositionOnSupport(onContour[k], onContour[next], scale, start, end);
    // The replacement start becomes the corner itself, whereas the replacement end serves just to
    // build this side. The next corner gets its own start on the next turn.
    if (start)
    {
      delete onContour[k];
      onContour[k] = start;
    }
    sides[k] = VyrQelTopWireOnContour::CreateWireOnContour(onContour[k], end ? end : onContour[next]);
    delete end;
    if (sides[k])
      ++madeSides;
  }
  if (madeSides != expected)
  {
    VYR_RIB_PRINT("Number of sides=%d\n", madeSides);
    return VyrQelTraceServices::QelLogError(kSource, 1470, "\"Invalid expected number of sides\"", E_FAIL);
  }
  return S_OK;
}

namespace
{
// A position at the contour abscissa on edge at vertex, which must end the edge.
HRESULT PositionOnOwnEdge(VyrQelTopPositionOnContour* corner, VyrQelTopEdge* edge, int line,
                          VyrQelTopPositionOnContour*& moved)
{
  // The line number goes into the log message and tells the two callers apart.
  VyrQelTopVertex* vertex = corner->GetVertex();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  double abscissa = 0.0;
  if (vertex == start)
    abscissa = 0.0;
  else if (vertex == end)
    abscissa = edge->GetLengthOnTess();
  else
    return VyrQelTraceServices::QelLogError(kSource, line, "\"Invalid edge\"", E_FAIL);
  // A temporary that only carries the edge and vertex. The abscissa on the contour is unchanged;
  // the new position differs in the edge it refers to.
  VyrQelTopPositionOnEdge position(edge, abscissa, vertex);
  moved = VyrQelTopPositionOnContour::CreatePositionOnContour(corner->GetContour(), corner->GetAbsOnContour(), &position);
  return moved ? S_OK : E_FAIL;
}
}  // namespace

// A corner at a vertex belongs to two edges but its position names just one. This gives a side
// ends that refer to the edges the side really runs on. A result stays null when the corner
// already names the right edge or has no vertex, and the caller owns what is returned.
HRESULT VyrQelTopFilletRibRuleManager::UpdatePositionOnSupport(VyrQelTopPositionOnContour* start,
                                                               VyrQelTopPositionOnContour* end, double scale,
                                                               VyrQelTopPositionOnContour*& newStart,
                                                               VyrQelTopPositionOnContour*& newEnd)
{
  newStart = newEnd = nullptr;
  VyrQelTopDomainContour* contour = start && end ? start->GetContour() : nullptr;
  if (!contour)
    return E_FAIL;
  const double length = contour->GetLengthOnTess();
  const double shift = scale * kSideShiftRatio;
  if (start->GetVertex())
  {
    // A small step into the side finds its first edge. On a contour of length 100 with a shift of
    // 0.05, a start at 100 wraps from 100.05 to 0.05.
    double at = start->GetAbsOnContour() + shift;
    if (at > length)
      at -= length;
    VyrQelTopEdgeUse* use = nullptr;
    double abscissa = 0.0;
    if (SUCCEEDED(contour->GetComponentFromAbs(at, use, abscissa)) && use && use->GetEdge() &&
        use->GetEdge() != start->GetEdge())
      VYR_TRY(PositionOnOwnEdge(start, use->GetEdge(), 1523, newStart));
  }
  if (end->GetVertex())
  {
    // The step goes backwards from the end, so an end at 0 becomes -0.05 and wraps to 99.95.
    double at = end->GetAbsOnContour() - shift;
    if (at < 0.0)
      at += length;
    VyrQelTopEdgeUse* use = nullptr;
    double abscissa = 0.0;
    if (SUCCEEDED(contour->GetComponentFromAbs(at, use, abscissa)) && use && use->GetEdge() &&
        use->GetEdge() != end->GetEdge())
    {
      const HRESULT moved = PositionOnOwnEdge(end, use->GetEdge(), 1564, newEnd);
      if (FAILED(moved))
      {
        // The new start was already made, so it is freed before the error goes back and the caller
        // gets neither.
        delete newStart;
        newStart = nullptr;
        return moved;
      }
    }
  }
  return S_OK;
}

// Finds the lateral sides, checks their number and length, then rotates the corners so that the
// first two are the ends of the first lateral side. The sides are not rotated with them, so
// afterwards side k need not start at corner k.
HRESULT VyrQelTopFilletRibRuleManager::OrderCorners(Sides& sides, const int main[2], const int lateral[2], int count,
                                                    Corners& corners)
{
  if (!_TopManagerAlgorithms || !_TopDomain || count > 4)
    return VYR_FAIL("the rule manager has no domain or algorithms, or more than four corners");
  if (Size() == 0)
    return VyrQelTraceServices::QelLogError(kSource, 3722, "\"None domains in Feature\"", E_FAIL);
  (void)main;
  // A lens has no lateral side: its two corners are its tips, in no order to restore.
  if (count == 2 && lateral[0] < 0 && lateral[1] < 0)
    return S_OK;

  std::vector<int> laterals;
  // Falls back on the caller's choice, leaving out indices outside 0 to 3 and sides that do not
  // exist.
  const auto fromIndices = [&] {
    laterals.clear();
    for (int k = 0; k < 2; ++k)
      if (lateral[k] >= 0 && lateral[k] <= 3 && sides[lateral[k]])
        laterals.push_back(lateral[k]);
  };
  // A rib of one domain has no neighbour to share a side with, so the given indices decide.
  // Otherwise a side shared with the rest of the rib is lateral.
  if (Size() == 1)
    fromIndices();
  else
  {
    for (int k = 0; k < count; ++k)
      if (IsSharedWithRib(sides[k], *this, _TopDomain))
        laterals.push_back(k);
    if (count == 4)
    {
      // One shared side implies the opposite one: side 1 brings in side 3, and side 3 brings in
      // side 1. With none shared, or with more than two, the given indices are used.
      if (laterals.empty())
        fromIndices();
      else if (laterals.size() == 1)
        laterals.push_back((laterals[0] + 2) % 4);
      else if (laterals.size() == 2)
      {
        VyrQelTopPositionOnContour* a = nullptr;
        VyrQelTopPositionOnContour* b = nullptr;
        // The two lateral sides of a four-sided domain face each other, so two that meet at a
        // corner cannot be the pair.
        if (VyrQelTopWireOnContour::AreConnected(sides[laterals[0]], sides[laterals[1]], a, b))
          fromIndices();
      }
      else
        fromIndices();
    }
  }

  const int found = static_cast<int>(laterals.size());
  if (count == 4)
  {
    if (found != 2)
    {
      VYR_RIB_PRINT(
          ">>>>>>VyrEQelTopRuleRecognizeFilletRib::OrderCorners; Failed to find 2 lateral side for rib domain: %u, "
          "with nbLateralSides=%d and nbDomainsInRib=%d\n",
          _TopDomain->GetTag(), found, Size());
      return VYR_FAIL("the rib's domain does not have two lateral sides");
    }
    // For four corners the length matters only when splitting is allowed; the triangle below is
    // checked in either case. With a mesh size of 2 the limit is 20.
    if (_SplitAllowed)
      for (const int k : laterals)
        if (const double length = sides[k]->GetLengthOnTess(); length > kMaxLateralRatio * _MeshSize)
        {
          VYR_RIB_PRINT(
              "VyrQelTopFilletRibRuleManager::OrderCorners: Lateral side too large (%f) for Domain %u \n", length,
              _TopDomain->GetTag());
          return VYR_FAIL("a lateral side of the rib is longer than allowed");
        }
  }
  else if (count == 3)
  {
    // With several domains a triangle has no fallback on the given indices, so exactly one of its
    // sides must be shared.
    if (found != 1)
      return VYR_FAIL("the triangle does not have one lateral side");
    if (const double length = sides[laterals[0]]->GetLengthOnTess(); length > kMaxLateralRatio * _MeshSize)
    {
      VYR_RIB_PRINT(
          "VyrQelTopFilletRibRuleManager::OrderCorners: Lateral side too large (%f) for Domain %u \n", length,
          _TopDomain->GetTag());
      return VYR_FAIL("the triangle's lateral side is longer than allowed");
    }
  }
  // Protects the first lateral index and the modulo by the count used below.
  if (found == 0 || count <= 0)
    return VYR_FAIL("the domain has no lateral side or no corners");

  VyrQelTopPositionOnContour* first = nullptr;
  VyrQelTopPositionOnContour* last = nullptr;
  sides[laterals[0]]->GetExtremities(first, last);
  VyrQelTopVertex* a = first ? first->GetVertex() : nullptr;
  VyrQelTopVertex* b = last ? last->GetVertex() : nullptr;
  // The corners are matched by vertex, so a lateral side that ends inside an edge cannot be used.
  if (!a || !b)
    return VYR_FAIL("the first lateral side has lost an end vertex");
  int at = -1;
  for (int k = 0; k < count && at < 0; ++k)
    if (corners[k] && (corners[k]->GetVertex() == a || corners[k]->GetVertex() == b))
      at = k;
  if (at < 0)
    return VYR_FAIL("no corner lies at an end of the first lateral side");
  const VyrQelTopVertex* other = corners[at]->GetVertex() == a ? b : a;
  const int following = (at + 1) % count;
  // If the other end does not follow, the corner found is the second of the pair and the start
  // moves back by one. With ends at corners 0 and 3, the search stops at 0, steps back to 3, and
  // the rotation gives 3, 0, 1, 2. With ends at 1 and 2 it gives 1, 2, 3, 0.
  if (!corners[following] || corners[following]->GetVertex() != other)
    at = (at + count - 1) % count;
  std::rotate(corners, corners + at, corners + count);
  return S_OK;
}

// Accepts a domain of one curved face bounded by three edges whose radii are nearly constant and
// nearly equal, provided that it is not too thin for the minimum size.
bool VyrQelTopFilletRibRuleManager::IsSuitcaseCorner(VyrQelTopDomain* domain, double meshSize, double minSize)
{
  if (!domain || !domain->IsActive() || domain->GetNumberOfFaces(1) != 1 || !domain->IsFacesEquivalent(0))
    return false;
  const VyrQelTopFace* face = domain->GetIemeFace(0);
  if (!face || !face->GetVyrFace() || face->IsPlane(kPlaneTolerance))
    return false;
  VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
  if (!contour || !contour->IsActive() || contour->GetNumberOfComponents() != kSuitcaseEdges)
    return false;

  double means[kSuitcaseEdges] = {};
  double corners[kSuitcaseEdges][3] = {};
  for (int i = 0; i < kSuitcaseEdges; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge || !edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)) || edge->GetLengthOnTess() < minSize)
      return false;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    unsigned char consistent = 0;
    if (FAILED(use->GetParRadii(minimum, maximum, mean, consistent)))
      return false;
    // With a mesh size of 5, radii above 500 are rejected as too flat.
    const double limit = kSuitcaseRadiusRatio * meshSize;
    // The zero test comes before the division it protects. An edge with radii 9.9 and 10 passes at
    // 0.99; one with 9.7 and 10 fails at 0.97.
    if (std::fabs(minimum) > limit || std::fabs(maximum) > limit || std::fabs(maximum) == 0.0 ||
        std::fabs(minimum) / std::fabs(maximum) < kSuitcaseRadiusSpread)
      return false;
    means[i] = mean;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    // Each use supplies its start vertex, so the three turns cover the three corners of the
    // contour.
    if (!start || start->GetDegree(0) < kSuitcaseDegree)
      return false;
    const double* xyz = start->GetPointOnSupport()->GetCoordinates();
    std::copy(xyz, xyz + 3, corners[i]);
  }
  const double average = (means[0] + means[1] + means[2]) / kSuitcaseEdges;
  for (const double mean : means)
  {
    if (average == 0.0)
      return false;
    // The ratio is inverted above 1, so that a mean too large is judged like one too small. Means
    // of 10, 10 and 10.5 average about 10.17; the last gives 1.033, inverted 0.968, and fails. A
    // mean of the opposite sign gives a negative ratio and fails too.
    double ratio = mean / average;
    if (ratio > 1.0)
      ratio = 1.0 / ratio;
    if (ratio < kSuitcaseRadiusSpread)
      return false;
  }
  // Three edges of sufficient length can still enclose a sliver, which the smallest height of the
  // corner triangle rules out.
  return VyrQelMath::ComputeMinTriangleHeight(corners[0], corners[1], corners[2]) >= minSize;
}

// Only reads the map, and does nothing when no print trace is set.
void VyrQelTopFilletRibRuleManager::DumpSortedCorners(const VyrQelMapOfObject& corners, const VyrQelTopDomain* domain)
{
  const VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  print->TraPrint("\n********** Begin dump of sorted corners **********\n");
  print->TraPrint("TopDomain= %u, nbSortedCorners=%d\n", domain ? domain->GetTag() : 0u, corners.GetCount());
  for (int i = 0; i < corners.GetCount(); ++i)
  {
    const Corner corner = CornerAt(corners, i);
    // A corner at a vertex is named by the vertex tag. One inside an edge has no vertex, so the
    // edge tag is printed with the location.
    if (!corner.position)
      print->TraPrint("Invalid NULL ptOnEdge for corner number %d with angle: %f\n", i, corner.angle);
    else if (const VyrQelTopVertex* vertex = corner.position->GetVertex())
      print->TraPrint(" SortedCorners[%d]= %u (TopVertex) with angle: %f\n", i, vertex->GetTag(), corner.angle);
    else if (const VyrQelTopEdge* edge = corner.position->GetEdge())
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      corner.position->GetCoord(xyz);
      print->TraPrint(" SortedCorners[%d]= %u (TopEdge) with angle: %f at location: %f, %f, %f\n", i, edge->GetTag(),
                      corner.angle, xyz[0], xyz[1], xyz[2]);
    }
    else
      print->TraPrint("Invalid NULL vertex and NULL edge for corner number %d with angle: %f\n", i, corner.angle);
  }
  print->TraPrint("\n********** End dump of sorted corners **********\n\n");
}

// The holes that a mesh rule selects, prepared for meshing: their revolutes regrouped into pieces
// that can be meshed, the pieces made domains of their own, a seam of two aligned vertices on the
// rims of each piece, and each rim checked for a washer.
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureHybridRevolute.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Process3DHoles queries the rule set once for each of these type names and hands the resulting
// list to IsInScope, which decides hole by hole whether it is treated.
constexpr const char* kMeshRules[] = {"VyrQelStMesh3DHoleRule", "VyrQelStMesh3DHoleRule_Volatile"};
constexpr int kConstraintBit = 0x10;
constexpr int kHoleFaceBit = 0x20000;
// Regroup compares this margin with the upper height: with a simplification size of 10 the limit
// is 10.1, so a height of 10.05 is short and one of 10.2 is not.
constexpr double kShortRatio = 1.01;        // of the simplification size: a short revolute
constexpr double kBottomPerimeter = 0.2;    // of the maximum size: a tiny hole bottom
constexpr double kNarrowRatio = 2.0;        // of the simplification size
constexpr double kBottomLengthRatio = 4.0;  // of the simplification size
constexpr double kWasherTolerance = 0.01;
constexpr double kCutToleranceRatio = 0.1;  // of the maximum size
constexpr double kNearRatio = 1e-5;         // of the scale factor
constexpr double kLineRatio = 0.1;          // of the scale factor

using Revolute = VyrQelTopFeatureRevolute;
using FeatureList = VyrQelList<VyrQelTopFeature>;

// The flag starts at 0, so a call that leaves it untouched reads as "not a main boundary".
bool IsMain(const VyrQelTopWire* wire, const double point[3], const double direction[3])
{
  unsigned char isMain = 0;
  VyrQelTopFeature3DHole::IsAMainBoundary(wire, point, direction, isMain);
  return isMain != 0;
}

// The array of pointers is the caller's to free, which the unique_ptr does even if building the
// vector throws. The wires themselves are not freed here.
std::vector<VyrQelTopWire*> BoundaryWires(VyrQelTopSkin& skin)
{
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  const std::unique_ptr<VyrQelTopWire*[]> owned(wires);
  return wires ? std::vector<VyrQelTopWire*>(wires, wires + count) : std::vector<VyrQelTopWire*>();
}

// Walks the faces around the edge and stops at the first one with the hole-face flag. An edge
// without uses, or whose uses have no face, gives false.
bool HasHoleFace(const VyrQelTopEdge* edge)
{
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopFace* face = use->GetFace();
    if (face && face->IsFlagged(kHoleFaceBit) > 0)
      return true;
  }
  return false;
}

// The contour and the vertex are borrowed from the topology. The wire is built for CreateSeam and
// owned here, so it goes away when the seam is done.
struct Rim
{
  VyrQelTopDomainContour* contour = nullptr;
  std::unique_ptr<VyrQelTopWire> wire;
  VyrQelTopVertex* vertex = nullptr;
};

// The vertex of the contour that is one of the given ones, or null.
VyrQelTopVertex* Holding(VyrQelTopDomainContour* contour, VyrQelTopVertex* a, VyrQelTopVertex* b)
{
  // Only the start of each component is compared, which is enough where components follow one
  // another around a closed contour, each end being the next start. The null test keeps a missing
  // start from matching a null candidate.
  for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
  {
    VyrQelTopVertex *start = nullptr, *end = nullptr;
    contour->GetCurrentVerticesAt(k, start, end);
    if (start && (start == a || start == b))
      return start;
  }
  return nullptr;
}
// Puts a pair of aligned vertices on the two rims of the domain of a hole piece, one on each rim, on
// the meridian of the vertex that the previous piece left (or of a rim's first vertex).
HRESULT CreateSeam(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* revolute, VyrQelTopDomain* domain,
               double point[3], double direction[3], VyrQelTopVertex*& vertex1, VyrQelTopVertex*& vertex2)
{
  // Three outcomes matter to callers: S_OK with both vertices set, S_FALSE with both null when the
  // domain has fewer than two rims around the axis, and a failure that leaves the vertices as they
  // were passed in. A null domain, which DomainOf may give, ends here.
  if (!algorithms || !revolute || !domain)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!specs || !modifier)
    return VYR_FAIL("a hole seam without specifications or modifier");
  // Both tolerances follow the scale of the model: with a scale factor of 1000, near is 0.01 and
  // lineTolerance is 100. The first decides whether two points coincide, the second is used only
  // where a radial line is intersected with a rim segment.
  const double near = kNearRatio * specs->GetScaleFactor();
  const double lineTolerance = kLineRatio * specs->GetScaleFactor();
  VyrQelTopSkin faces(algorithms, 1);
  if (FAILED(revolute->GetAllFaces(&faces)))
    return VYR_FAIL("the faces of a hole piece cannot be collected");

  // The two rims of the piece's domain that go around the axis.
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  Rim rims[2];
  int found = 0;
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    if (!contour)
      return VYR_FAIL("a domain has a null contour");
    // The contour is rebuilt as a wire because the main-boundary test and the later geometry
    // (first edge, polyline, closest point) work on wires. Contours that are not main, such as an
    // opening in the side of the piece, are passed over.
    VyrQelListOfTopologicalObject edges;
    for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(k))
        edges.Append(edge);
    std::unique_ptr<VyrQelTopWire> wire(VyrQelTopWire::CreateWire(edges));
    if (!wire || !IsMain(wire.get(), point, direction))
      continue;
    // The slot is filled before the count goes up and the loop stops at two, so the index stays
    // within the array. A third main contour would not be looked at.
    rims[found].contour = contour;
    rims[found].wire = std::move(wire);
    if (++found == 2)
      break;
  }
  if (found < 2)
  {
    // Clearing both keeps the next piece from being aligned on vertices of an earlier one. S_FALSE
    // still passes SUCCEEDED, so ConstrainAndSeam counts this piece as done.
    vertex1 = vertex2 = nullptr;
    return S_FALSE;
  }
  // The vertices passed in come from the previous piece. Where the two pieces share a rim, one of
  // them is found on it, and this is how the seam runs on from piece to piece.
  for (Rim& rim : rims)
    rim.vertex = Holding(rim.contour, vertex1, vertex2);
  // The primary rim keeps its vertex and the other one is adapted to it. A rim that holds a
  // previous vertex wins, the second before the first. If neither does, the rim with more
  // components is taken: 3 and 5 give the second, 4 and 4 the first.
  int primary = rims[1].vertex ? 1 : (rims[0].vertex ? 0 : -1);
  if (primary < 0)
    primary = rims[0].contour->GetNumberOfComponents() < rims[1].contour->GetNumberOfComponents() ? 1 : 0;
  // A rim without an inherited vertex offers the first vertex of its first edge. On the primary
  // rim it fixes the meridian; on the other it is only a candidate, kept if the meridian happens
  // to pass through it.
  for (Rim& rim : rims)
    if (!rim.vertex)
    {
      VyrQelTopVertex* end = nullptr;
      VyrQelTopEdge* edge = rim.wire->GetEdge(0, nullptr);
      if (edge)
        edge->GetCurrentVertices(rim.vertex, end);
    }
  Rim& main = rims[primary];
  Rim& other = rims[1 - primary];
  if (!main.vertex || !other.vertex)
    return VYR_FAIL("a rim of a hole piece has no vertex");
  // The foot q of the primary vertex on the axis gives the unit radial direction ra, against which
  // the side of each crossing is tested below.
  double a[3], b[3], q[3];
  main.vertex->GetCurrentCoor(a);
  other.vertex->GetCurrentCoor(b);
  VyrQelMath::ProjectPointOnLine(a, point, direction, q);
  const VyrMathPoint pa(a), pq(q);
  const VyrMathVector ra = (pa - pq).Normalized();
  const VyrMathVector axis(direction);
  const int type = static_cast<Revolute*>(revolute)->GetType();
  // For these kinds the rims may lie at different heights along the axis, so the other rim is cut
  // with the plane through the axis and the vertex. The remaining kinds, RevoluteAnnulus among
  // them, use the radial line instead, which can only meet a rim lying about level with the
  // vertex.
  const bool meridianPlane = type == Revolute::RevoluteSphere || type == Revolute::RevoluteCone ||
                             type == Revolute::RevoluteCylinder || type == Revolute::RevoluteFillet;
  const VyrMathPlane plane(pa, pq - pa, axis);
  const VyrMathLine radialLine(pa, pq);

  // The meridian of the first vertex meets the other rim on the same side of the axis.
  VyrQelTessCurve* curve = other.wire->BuildCurve(1);
  if (!curve)
    return VYR_FAIL("the other rim of a hole piece has no polyline");
  // The curve is released on each return below. Its coordinates are a separate array, three
  // doubles per point, with an owner of its own.
  const VyrScopeExit release([curve] { curve->Release(); });
  double* raw = nullptr;
  const int n = curve->GetCompactedCoordinates(raw, nullptr);
  const std::unique_ptr<double[]> owned(raw);
  // Walks the polyline segment by segment and settles on the first crossing that passes the tests.
  // With fewer than two points there is no segment, and the method ends in the failure after the
  // loop.
  for (int j = 1; j < n; ++j)
  {
    const VyrMathPoint p0(raw + 3 * (j - 1)), p1(raw + 3 * j);
    const VyrMathLine segment(p0, p1);
    VyrMathPoint x;
    if (meridianPlane)
    {
      // Only a single intersection is usable; a segment that gives another count is skipped and
      // the search goes on with its neighbours.
      if (plane.Intersect(segment, x, VyrGetDefaultTolerance().GetLengthTolerance()) != 1)
        continue;
    }
    else
    {
      // The two lines need only pass within the tolerance of each other. The point is evaluated on
      // the radial line, so it stays exactly on the meridian even if the segment runs slightly
      // beside it.
      double t1 = 0.0, t2 = 0.0;
      if (radialLine.Intersect(segment, t1, t2, lineTolerance) != 1)
        continue;
      x = radialLine.EvalPoint(t1);
    }
    // The intersection is with the endless line, so the dot product checks that x lies between the
    // ends. For ends at 0 and 10, x = 4 gives 4 * -6 = -24 and passes, x = 12 gives 12 * 2 = 24
    // and fails. The second clause lets through a point just past an end, which rounding could
    // otherwise lose on both adjoining segments.
    const double product = (x - p0) * (x - p1);
    if (!(product <= 0.0 || (product < near && (x.DistanceTo(p0) < near || x.DistanceTo(p1) < near))))
      continue;
    // On the radial line the foot of x is pq itself. In the meridian plane x may lie at another
    // height, so it needs its own foot on the axis for the difference to be purely radial.
    VyrMathPoint from = pq;
    if (meridianPlane)
    {
      double foot[3];
      VyrQelMath::ProjectPointOnLine(x.Data(), point, direction, foot);
      from = VyrMathPoint(foot);
    }
    // The plane and the line both cross the rim on two opposite sides of the axis. The dot product
    // of the unit vectors is about 1 on the side of the primary vertex and about -1 across from
    // it, and the latter crossing is dropped.
    if ((x - from).Normalized() * ra <= 0.0)
      continue;

    // A crossing that coincides with the vertex already chosen on the other rim needs no cut, and
    // that vertex is reused. Otherwise the edge nearest to x is cut there.
    if (x.DistanceTo(VyrMathPoint(b)) >= near)
    {
      VyrQelTopEdge* edge = nullptr;
      double edgeAbscissa = 0.0, distance = 0.0, closest[3];
      other.wire->ComputeDistance(x.Data(), edge, edgeAbscissa, distance, closest, nullptr);
      // The cut takes a fraction of the edge, so the abscissa is divided by the tessellated
      // length: 3 along an edge of 12 gives 0.25. A length near zero is refused first, since it is
      // the divisor.
      const double length = edge ? edge->GetLengthOnTess() : 0.0;
      if (!edge || length < DBL_EPSILON)
        return VYR_FAIL("no edge of the other rim to cut");
      VyrQelTopVertex* created = nullptr;
      VyrQelTopEdge *left = nullptr, *right = nullptr;
      int kind = 0;
      const std::int16_t code = modifier->CutEdgeOrBetter(edge, edgeAbscissa / length,
                                                          kCutToleranceRatio * specs->GetMaxSize(), created, left,
                                                          right, kind);
      if (code > 2 || !created)
        return VYR_FAIL("the other rim of a hole piece could not be cut");
      vertex1 = main.vertex;
      vertex2 = created;
      VyrQelTopEdgeWire* wire = nullptr;
      // The new vertex now carries the seam on this rim, so the candidate chosen before the cut is
      // made inactive.
      modifier->InactivateVertex(other.vertex, wire, 1, nullptr);
    }
    else
    {
      vertex1 = main.vertex;
      vertex2 = other.vertex;
    }
    // The constraint state is set on the two vertices only for topology version 0; for other
    // versions nothing is done here.
    if (manager->GetTopologyVersion() == 0)
    {
      modifier->StreamConstraintState(vertex1, 1);
      modifier->StreamConstraintState(vertex2, 1);
    }
    return S_OK;
  }
  return VYR_FAIL("the meridian of a hole piece meets its other rim nowhere");
}

// The walk of Filter3DHoles over the holes in scope of the mesh rules.
class HoleMeshing
{
public:
  // The sizes and the simplification request are read once and hold for the whole run. The manager
  // and the specifications are dereferenced at once, so they must not be null; Filter3DHoles
  // checks them beforehand.
  HoleMeshing(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopManager* manager, VyrQelTopModifier* modifier,
              VyrQelTopFeatureManager* features, VyrQelTopGlobalSpecifications* specs)
      : _Algorithms(algorithms),
        _Manager(manager),
        _Modifier(modifier),
        _Features(features),
        _MaxSize(specs->GetMaxSize()),
        _SimplificationSize(specs->GetSimplificationSize()),
        _Simplification(manager->IsSimplificationRequested() != 0)
  {
  }

  HRESULT Run(const VyrQelList<VyrIQelRule>& rules, VyrQelTopFeature* firstHole)
  {
    std::vector<VyrQelTopFeature3DHole*> inScope;
    VyrQelMapPtrToInt scope(184, 100);
    // The cast is unchecked, so the chain starting at firstHole must consist of 3D holes. Scope is
    // settled for all of them before the first change to the topology.
    for (VyrQelTopFeature* feature = firstHole; feature; feature = feature->GetNext())
    {
      auto* hole = static_cast<VyrQelTopFeature3DHole*>(feature);
      const int taken = hole->IsInScope(rules);
      scope.Add(hole, taken);
      if (taken)
        inScope.push_back(hole);
    }
    // Regrouping comes first because it rewrites the lists of elementary features that both passes
    // below read.
    if (_Simplification)
      for (VyrQelTopFeature3DHole* hole : inScope)
        VYR_TRY(Regroup(hole));
    // Pass 0 sets the constraints of all holes before pass 1 looks for the domains of the pieces
    // and puts seams on them. A seam made in the same sweep could be placed before the constraints
    // around it are settled.
    for (int pass = 0; pass < 2; ++pass)
      for (VyrQelTopFeature3DHole* hole : inScope)
        VYR_TRY(ConstrainAndSeam(hole, pass));
    return S_OK;
  }

private:
  // The default state stands for a failed measure. Besides the values given by IsRevoluteMeshable,
  // high may be set to 0 by Regroup to make a revolute count as short.
  struct Measure
  {
    bool ok = false;
    unsigned char meshable = 0;
    double low = 0.0, high = 0.0;
  };

  bool FacesOf(VyrQelTopFeature* feature, VyrQelTopSkin& skin) const
  {
    return feature && SUCCEEDED(feature->GetAllFaces(&skin));
  }
  // Without a meshability manager nothing is rejected.
  bool Rejected(VyrQelTopSkin& skin) const
  {
    return _Manager->GetMeshabilityMgr() && !_Manager->Apply3DHoleFeature(skin);
  }
  // Uses the axis held in _Point and _Direction, so GetAxis must have been called for the current
  // hole. The extremity flag is meant for the first and last revolutes of a hole.
  Measure Meshable(VyrQelTopFeature* feature, VyrQelTopSkin& skin, bool extremity)
  {
    Measure measure;
    const auto* revolute = static_cast<Revolute*>(feature);
    measure.ok = SUCCEEDED(revolute->IsRevoluteMeshable(_Algorithms, &skin, _Point, _Direction, extremity ? 1 : 0,
                                                        measure.low, measure.high, measure.meshable));
    return measure;
  }
  static void Diameters(const VyrQelTopFeature* feature, double& low, double& high)
  {
    static_cast<const Revolute*>(feature)->GetDiameters(low, high);
  }

  // The pending entry takes the feature: a hybrid grows, a plain revolute becomes a hybrid.
  HRESULT Merge(VyrQelTopFeature*& pending, VyrQelTopFeature* feature, FeatureList& list, int typeMode)
  {
    // The diameters are read before the call because it may replace pending. The hybrid gets the
    // union of both ranges: 8 to 10 with 6 to 9 gives 6 to 10. As pending is a reference, the
    // caller goes on with the merged feature.
    double low1 = 0.0, high1 = 0.0, low2 = 0.0, high2 = 0.0;
    Diameters(pending, low1, high1);
    Diameters(feature, low2, high2);
    const HRESULT merged = VyrQelTopFeatureServices::CreateUpdateHybridRevolute(
        _Features, pending, feature, list, _Point, _Direction, std::min(low1, low2), std::max(high1, high2), typeMode);
    return FAILED(merged) ? VYR_FAIL("a hybrid revolute of a hole could not be made") : S_OK;
  }

  // One sweep along the hole, with pending as the last entry open to a merge and pendingShort
  // telling whether it still needs a partner. For a simplification size of 10 and meshable
  // cylinders of heights 4, 30 and 5: the 4 waits, the 30 absorbs it into a hybrid, and the 5,
  // being last, joins that hybrid, leaving one piece.
  HRESULT Regroup(VyrQelTopFeature3DHole* hole)
  {
    hole->GetAxis(_Point, _Direction);
    const FeatureList elementary = hole->GetElementaryFeatures();
    const int n = elementary.Size();
    FeatureList rebuilt;
    VyrQelTopFeature* pending = nullptr;
    bool pendingShort = false;
    VyrQelTopFeature* previousTested = nullptr;
    Measure previousMeasure;
    for (int i = 0; i < n; ++i)
    {
      VyrQelTopFeature* feature = elementary[i];
      VyrQelTopSkin faces(_Algorithms, 1);
      if (!FacesOf(feature, faces))
      {
        // A revolute whose faces cannot be collected is kept as it is, and pending is closed so
        // that nothing merges across it.
        rebuilt.Append(feature);
        pending = nullptr;
        pendingShort = false;
        continue;
      }
      if (Rejected(faces))
      {
        // A rejected revolute is not appended, so it leaves the hole's list, and its neighbours on
        // either side are not merged with each other.
        pending = nullptr;
        pendingShort = false;
        continue;
      }
      const bool extremity = i == 0 || i == n - 1;
      Measure measure = Meshable(feature, faces, extremity);
      if (!measure.ok)
      {
        // A revolute that could not be measured is still the one a hole bottom after it is weighed
        // against; its heights are not both positive, so the bottom stays apart.
        previousTested = feature;
        previousMeasure = measure;
        rebuilt.Append(feature);
        pending = nullptr;
        pendingShort = false;
        continue;
      }
      if (!measure.meshable)
      {
        // A revolute that is not meshable alone has two ways back: being thin, or being a tiny
        // bottom. Both set the height to 0, which makes it short below and sends it to the merging
        // branch.
        unsigned char thin = 0;
        VyrQelTopFeature3DHole::IsThinRevolute(_Algorithms, static_cast<Revolute*>(feature), thin);
        if (thin)
        {
          measure.meshable = 1;
          measure.high = 0.0;
        }
        else if (i == n - 1 && i > 0 && faces.GetNbBoundaryWires() == 1 && previousTested)
        {
          // A hole bottom too small to mesh alone goes with the revolute before it.
          double low = 0.0, high = 0.0, prevLow = 0.0, prevHigh = 0.0;
          Diameters(feature, low, high);
          Diameters(previousTested, prevLow, prevHigh);
          const double half = 0.5 * (prevHigh - prevLow);
          const double rise = previousMeasure.high - previousMeasure.low;
          // The bottom must be small: with a maximum size of 10 the limit is 2, so a diameter of
          // 2.5 (1.96) passes and 2.6 (2.04) does not. The revolute before it must also stay under
          // twice the maximum size: diameters 6 and 10 with heights 5 and 20 give 4 + 225 = 229,
          // below 400.
          if (M_PI * 0.25 * high < kBottomPerimeter * _MaxSize && prevLow > 0.0 && prevHigh > 0.0 &&
              previousMeasure.low > 0.0 && previousMeasure.high > 0.0 &&
              half * half + rise * rise < 4.0 * _MaxSize * _MaxSize)
          {
            measure.meshable = 1;
            measure.high = 0.0;
            VyrQelTraceServices::_Print->TraPrint(
                "VyrQelTopFeatureServices::Filter3DHoles : Merge d'un r\351volute=%u (face = %u) fond de trou trop "
                "petit\n",
                feature->GetTag(), faces.GetFace(0) ? faces.GetFace(0)->GetTag() : 0u);
          }
        }
      }
      // The measure is stored after the adjustments above, so a revolute found thin is remembered
      // with height 0 and a bottom that follows it fails the test for positive heights.
      previousTested = feature;
      previousMeasure = measure;
      const bool isShort = measure.high <= kShortRatio * _SimplificationSize;

      if (measure.meshable && !isShort)
      {
        // A long revolute absorbs the short entry waiting before it. With none waiting it stands
        // alone, and stays pending so that a short one after it can still join.
        if (pendingShort && pending)
        {
          VYR_TRY(Merge(pending, feature, rebuilt, 0));
          pendingShort = false;
        }
        else
        {
          rebuilt.Append(feature);
          pending = feature;
        }
      }
      else if (measure.meshable)
      {
        // A short revolute may join a long entry before it only if that is a plain revolute other
        // than an annulus, or if the short one is last and has no later partner. The type is read
        // only once a hybrid is ruled out.
        const bool plain = pending && pending->GetFeatureType() != VyrQelTopFeatureTypeHybridRevolute &&
                           static_cast<Revolute*>(pending)->GetType() != Revolute::RevoluteAnnulus;
        // Two short ones in a row merge, but pendingShort stays true: the result is not measured
        // again and still looks for a long neighbour. Heights of 4, 4 and 4 thus end up in one
        // entry.
        if (pendingShort && pending)
          VYR_TRY(Merge(pending, feature, rebuilt, 0));
        else if (!pendingShort && pending && (i == n - 1 || plain))
        {
          VYR_TRY(Merge(pending, feature, rebuilt, 1));
          pendingShort = false;
        }
        else
        {
          rebuilt.Append(feature);
          pending = feature;
          pendingShort = true;
        }
      }
      else
      {
        // The short entry cannot go forward into a revolute that is not meshable, so it is offered
        // backwards to the entry before it. At least two entries are required so that one remains
        // after the removal.
        if (pendingShort && pending && rebuilt.Size() >= 2)
        {
          rebuilt.Remove(pending);
          VyrQelTopFeature* last = rebuilt[rebuilt.Size() - 1];
          if (last->GetFeatureType() == VyrQelTopFeatureTypeHybridRevolute)
            VYR_TRY(Merge(last, pending, rebuilt, 0));
          else
          {
            // The entry is measured afresh because only the last tested revolute is remembered.
            // Its place in the hole is found by comparing pointers, since positions in rebuilt no
            // longer match those in elementary.
            VyrQelTopSkin lastFaces(_Algorithms, 1);
            const bool lastExtremity = last == elementary[0] || last == elementary[n - 1];
            const Measure lastMeasure =
                FacesOf(last, lastFaces) ? Meshable(last, lastFaces, lastExtremity) : Measure();
            if (lastMeasure.ok && lastMeasure.meshable)
            {
              // The hybrid lists the last entry first but takes the kind of the short revolute it
              // absorbs, unless that one is a flat ring.
              const Revolute::RevoluteType shortType = static_cast<Revolute*>(pending)->GetType();
              const Revolute::RevoluteType lastType = static_cast<Revolute*>(last)->GetType();
              // Both kinds are read before the merge because last then names the hybrid, and it is
              // the hybrid that receives the type.
              VYR_TRY(Merge(last, pending, rebuilt, 2));
              static_cast<Revolute*>(last)->SetType(shortType == Revolute::RevoluteAnnulus ? lastType : shortType);
            }
            else
              rebuilt.Append(pending);
          }
        }
        rebuilt.Append(feature);
        pending = nullptr;
        pendingShort = false;
      }
    }
    // If all the revolutes were rejected the hole keeps its former list instead of getting an
    // empty one.
    if (rebuilt.Size() > 0)
      hole->SetElementaryFeatures(&rebuilt);
    return S_OK;
  }

  // The domain a revolute's faces form: the one domain of the current edges inside them.
  VyrQelTopDomain* DomainOf(VyrQelTopFeature* feature, VyrQelTopSkin& faces) const
  {
    // A piece with a single face has no internal edge, so agree starts false and only the annulus
    // route below is left.
    VyrQelListOfTopologicalObject internal, boundary;
    faces.GetAllEdges(internal, boundary, 0);
    VyrQelTopDomain* domain = nullptr;
    bool agree = internal.Size() > 0;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(internal))
    {
      VyrQelListOfTopologicalObject current;
      object->GetCurrentEdges(2, current, nullptr);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
      {
        VyrQelTopEdgeUse* use = edge ? edge->GetFirstUse() : nullptr;
        VyrQelTopDomain* own = use ? use->GetDomain() : nullptr;
        // Each current edge must be external, inactive and lie in the same domain as those before
        // it. One exception is enough to give up, as the faces then do not form a single domain.
        if (!edge || !edge->IsExternal() || edge->IsActive() > 0 || !own || (domain && own != domain))
          agree = false;
        else
          domain = own;
      }
    }
    if (agree && domain && domain->IsActive() > 0)
      return domain;
    // Only an annulus can have its domain looked up from its faces. Other kinds yield null, which
    // CreateSeam refuses, so the seam starts again at the next piece.
    if (static_cast<Revolute*>(feature)->GetType() == Revolute::RevoluteAnnulus)
      return VyrQelTopManagerServices::IdentifyDomain(_Manager, faces.GetListOfTopFaces());
    return nullptr;
  }

  HRESULT ConstrainAndSeam(VyrQelTopFeature3DHole* hole, int pass)
  {
    // The table lives for one call: pass 0 fills it through the constraint calls and
    // UnconstrainNarrow reads it at the end of the same pass. Pass 1 makes no use of it.
    VyrQelHashPTab constrained(100, 152);
    hole->GetAxis(_Point, _Direction);
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    bool done = false;
    const FeatureList elementary = hole->GetElementaryFeatures();
    const int n = elementary.Size();
    for (int i = 0; i < n; ++i)
    {
      VyrQelTopFeature* feature = elementary[i];
      if (!feature)
        continue;
      VyrQelTopSkin faces(_Algorithms, 1);
      if (!FacesOf(feature, faces) || Rejected(faces))
      {
        // A skipped revolute interrupts the seam, so the next piece must not look for the vertices
        // of the one before the gap.
        if (pass == 1)
          first = second = nullptr;
        continue;
      }
      // A hybrid is taken as meshable without a measure, since Regroup built it for that purpose.
      // Plain revolutes are measured again.
      unsigned char meshable = 1;
      if (feature->GetFeatureType() != VyrQelTopFeatureTypeHybridRevolute)
      {
        const Measure measure = Meshable(feature, faces, i == 0 || i == n - 1);
        if (!measure.ok)
        {
          first = second = nullptr;
          continue;
        }
        meshable = measure.meshable;
        // Here the bare simplification size is the limit. With a size of 10, a revolute of height
        // 10.05 that Regroup could not merge is still meshed, while one of 9 is not.
        if (measure.high <= _SimplificationSize && _Simplification)
          meshable = 0;
      }
      VyrQelTopDomain* domain = nullptr;
      if (pass == 0)
      {
        // Only the last revolute can be treated as a bottom, and n > 1 is needed because the one
        // before it is read.
        if (meshable)
          VyrQelTopFeatureServices::ManageFeatureConstraints(_Algorithms, feature, 2, domain, &constrained);
        else if (i == n - 1 && n > 1)
          ConstrainBottom(feature, elementary[i - 1], faces, constrained);
        continue;
      }
      // Revolutes that are not meshable are passed over until a first piece has succeeded. After
      // that they are tried too, so that the seam can be carried through them.
      if (!done && !meshable)
        continue;
      domain = DomainOf(feature, faces);
      if (SUCCEEDED(Create3DHolesVerticesFor(feature, domain, first, second)))
        done = true;
      else
        first = second = nullptr;
    }
    // Runs after the loop because a rim may be shared by two revolutes, and its constraint must
    // have been set before it can be taken away.
    if (pass == 0 && _Simplification)
      UnconstrainNarrow(elementary, constrained);
    if (pass == 1)
      for (VyrQelTopWire* wire : hole->GetBoundaryWires())
      {
        // Only rims around the axis are checked for a washer. Here the result serves just to trace
        // a valid rim that has no constraint; a failed check ends the run.
        if (!wire || !IsMain(wire, _Point, _Direction))
          continue;
        unsigned char valid = 0;
        VyrQelTopEdge* rim = nullptr;
        VyrQelTopDomain* side = nullptr;
        double radius = 0.0;
        VYR_TRY(VyrQelTopFeatureServices::IsValidForWasher(wire, kWasherTolerance, valid, rim, side, radius));
        if (valid && rim && !rim->IsConstraint())
          VyrQelTraceServices::_Print->TraPrint(
              "VyrQelTopFeatureServices::Filter3DHoles : Edge boundary Hole non contrainte = %u \n", rim->GetTag());
      }
    return S_OK;
  }

  HRESULT Create3DHolesVerticesFor(VyrQelTopFeature* feature, VyrQelTopDomain* domain, VyrQelTopVertex*& first,
                                   VyrQelTopVertex*& second)
  {
    return CreateSeam(_Algorithms, feature, domain, _Point, _Direction, first, second);
  }

  // A bottom that cannot be meshed alone: made part of its surroundings or a domain of its own.
  void ConstrainBottom(VyrQelTopFeature* feature, VyrQelTopFeature* previous, VyrQelTopSkin& faces,
                       VyrQelHashPTab& constrained)
  {
    const std::vector<VyrQelTopWire*> wires = BoundaryWires(faces);
    // A bottom is closed at one end, so it must have exactly one boundary wire, and that wire must
    // also bound the previous revolute. Otherwise nothing is changed.
    if (wires.size() != 1 || !wires[0] || !previous)
      return;
    VyrQelTopWire* bottom = wires[0];
    VyrQelTopSkin previousFaces(_Algorithms, 1);
    if (!FacesOf(previous, previousFaces))
      return;
    bool shared = false;
    for (VyrQelTopWire* wire : BoundaryWires(previousFaces))
      shared = shared || (wire && wire->IsEqual(bottom, 0));
    if (!shared)
      return;
    const bool ring = static_cast<Revolute*>(feature)->GetType() == Revolute::RevoluteAnnulus;
    // A ring takes mode 0 under simplification if its rim is shorter than four simplification
    // sizes: for a size of 10, a rim of 35 does and one of 45 does not. In the remaining cases
    // mode 1 is used, but a bottom of a single face is left alone.
    int mode = 1;
    if (ring && _Simplification && kBottomLengthRatio * _SimplificationSize > bottom->GetLength())
      mode = 0;
    else if (faces.GetNbFaces() == 1)
      return;
    if (VyrQelTopPrint::Get())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureServices::Filter3DHoles : Inactivation (constrainMode = %d) d'un r\351volute fond de trou = "
          "%u (face = %u )\n",
          mode, feature->GetTag(), previousFaces.GetFace(0) ? previousFaces.GetFace(0)->GetTag() : 0u);
    VyrQelTopDomain* domain = nullptr;
    VyrQelTopFeatureServices::ManageFeatureConstraints(_Algorithms, feature, mode, domain, &constrained);
  }

  // With simplification, the rims of revolutes too narrow to mesh lose their constraint, and those
  // on hole-contour faces go.
  void UnconstrainNarrow(const FeatureList& elementary, VyrQelHashPTab& constrained)
  {
    // The braces matter: with parentheses this line would declare a function instead of a line.
    const VyrMathLine axis{VyrMathPoint(_Point), VyrMathVector(_Direction)};
    for (VyrQelTopFeature* feature : elementary)
    {
      VyrQelTopSkin faces(_Algorithms, 1);
      if (!FacesOf(feature, faces))
        continue;
      const std::vector<VyrQelTopWire*> wires = BoundaryWires(faces);
      // A revolute without exactly two main rims, such as a bottom, has no width to measure and
      // counts as narrow.
      bool narrow = true;
      std::vector<VyrQelTopWire*> mains;
      for (VyrQelTopWire* wire : wires)
        if (wire && IsMain(wire, _Point, _Direction))
          mains.push_back(wire);
      if (wires.size() >= 2 && mains.size() == 2)
      {
        double low = 0.0, high = 0.0;
        Revolute::ComputeRevoluteWidths(mains.data(), 2, axis, low, high);
        // With a simplification size of 10, a lower width of 18 is narrow and 25 is not. A wide
        // revolute still gives up the edges that touch a hole face.
        narrow = low <= kNarrowRatio * _SimplificationSize;
      }
      VyrQelListOfTopologicalObject edges;
      for (VyrQelTopWire* wire : wires)
        for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
          if (edge && (narrow || HasHoleFace(edge)))
            edges.Append(edge);
      // An edge may occur in more than one wire; it must be handled once, as it may be inactivated
      // below.
      edges.RemoveDuplicate();
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        // Limits the change to edges recorded during this pass, so constraints that were there for
        // other reasons stay.
        if (!constrained.Locate(edge))
          continue;
        _Modifier->StreamTopologicalFlag(edge, -kConstraintBit, 0);
        // Read before any inactivation, and applied to all the current pieces of the edge as well.
        const bool onHoleFace = HasHoleFace(edge);
        VyrQelTopDomain* domain = nullptr;
        if (edge->IsExternal())
        {
          if (onHoleFace)
            _Modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
          continue;
        }
        // An edge that is not external is represented by its current edges, so the constraint has
        // to be taken off each of them too. They are listed before the loop starts to change them.
        VyrQelListOfTopologicalObject current;
        edge->GetCurrentEdges(2, current, nullptr);
        for (VyrQelTopEdge* piece : VyrTyped<VyrQelTopEdge>(current))
        {
          _Modifier->StreamTopologicalFlag(piece, -kConstraintBit, 0);
          if (onHoleFace)
            _Modifier->InactivateEdge(piece, domain, 0, 1, nullptr);
        }
      }
    }
  }

  // These pointers are borrowed and must outlive the object, which Filter3DHoles keeps only for
  // the length of its call.
  VyrQelTopManagerAlgorithms* _Algorithms;
  VyrQelTopManager* _Manager;
  VyrQelTopModifier* _Modifier;
  VyrQelTopFeatureManager* _Features;
  double _MaxSize;
  double _SimplificationSize;
  bool _Simplification;
  // Axis of the hole being treated, shared by nearly all the methods. Regroup and ConstrainAndSeam
  // set it first thing; a helper called before that would work with a null direction.
  double _Point[3] = {0.0, 0.0, 0.0};
  double _Direction[3] = {0.0, 0.0, 0.0};
};
}  // namespace

HRESULT VyrQelTopFeatureServices::Process3DHoles(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!features || !set)
    return VYR_FAIL("3D holes processed without manager, feature manager or rule set");
  VyrQelList<VyrIQelRule> rules;
  for (const char* type : kMeshRules)
  {
    // A fresh filter for each type keeps one query from inheriting settings of the other.
    VyrQelRuleFilter filter;
    filter.Type = type;
    set->GetRules(rules, filter);
  }
  Filter3DHoles(algorithms, rules, features->GetFirstFeature(VyrQelTopFeatureType3DHole), VyrQelShape3DHole);
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::Filter3DHoles(VyrQelTopManagerAlgorithms* algorithms,
                                                VyrQelList<VyrIQelRule>& rules, VyrQelTopFeature* firstHole,
                                                VyrQelGeometricFeatureShape shape)
{
  // Having no hole is a success and is tested first, so it holds even for null algorithms or
  // another shape.
  if (!firstHole)
    return S_OK;
  // Other shapes are refused because the walk casts each feature to a 3D hole.
  if (!algorithms || shape != VyrQelShape3DHole)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!manager || !modifier || !specs || !features)
    return VYR_FAIL("3D holes filtered without manager, modifier, specifications or feature manager");
  HoleMeshing meshing(algorithms, manager, modifier, features, specs);
  return meshing.Run(rules, firstHole);
}

// Gives callers outside the hole walk the same seam, with an axis of their own. The vertices go in
// and out: pass null for the first piece, then hand back those returned to continue the seam along
// the next one.
HRESULT VyrQelTopFeatureServices::Create3DHolesVertices(VyrQelTopManagerAlgorithms* algorithms,
                                                        VyrQelTopFeature* revolute, VyrQelTopDomain* domain,
                                                        double point[3], double direction[3],
                                                        VyrQelTopVertex*& vertex1, VyrQelTopVertex*& vertex2)
{
  return CreateSeam(algorithms, revolute, domain, point, direction, vertex1, vertex2);
}


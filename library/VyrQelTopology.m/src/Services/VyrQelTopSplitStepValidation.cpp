// The validation of a split step: whether its curve lies on the support within the domain, the step
// checked and its ends resolved against the edges it meets, the recut along an edge, and the path
// validated in its domains.
#include "VyrQelTopSplitStep.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSplitStepLocal.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace VyrQelTopSplitStepLocal;

namespace
{
constexpr double kActiveEdgeShare = 0.5;    // of the tolerance, around an active edge
constexpr double kInactiveEdgeShare = 0.05; // around an inactive one
constexpr double kRunAlongRatio = 10.0;     // of the tolerance: a contact this long runs along the edge
// The cosine of about 18 degrees, the widest angle at which the curve and the edge still count as
// having the same direction.
constexpr double kAlignedCosine = 0.95;
constexpr int kMaxValidationRounds = 10000; // a step that keeps conflicting ends its validation
}  // namespace

namespace
{
// The end of an edge's close stretch on the side of the chosen curve abscissa: for a curve that
// enters along the edge (configuration 1) the one nearer to the curve's point at the stretch's
// start, otherwise the farther one.
double StretchEnd(const VyrQelTessCurve* curve, const VyrQelTessCurve* edgeCurve, double curveStart, double first,
                  double last, bool nearer)
{
  double reference[3];
  double a[3];
  double b[3];
  PointAt(curve, curveStart, reference);
  PointAt(edgeCurve, first, a);
  PointAt(edgeCurve, last, b);
  const bool firstIsNearer = (VyrMathPoint(a) - VyrMathPoint(reference)).HypotNorm() <
                             (VyrMathPoint(b) - VyrMathPoint(reference)).HypotNorm();
  // If both ends are equally far away, the last one counts as the nearer.
  return nearer == firstIsNearer ? first : last;
}
}  // namespace

// Looks for the first edge in the list that conflicts with the curve. The result is -4 with the
// edge and both abscissas set for a cut, 1 or -10 by the position of the curve's midpoint when no
// edge conflicts, and -1 for missing input. Configurations 1 to 4 describe a curve running along
// the edge; 0 with -4 is a plain contact.
short VyrQelTopSplitStep::IsValidCurveOnSupport(VyrQelTopDomain* domain, VyrQelTessCurve* curve,
                                                VyrQelListOfTopologicalObject& edges, VyrQelMapPtrToPtr& boxes,
                                                double tolerance, double startTolerance, double endTolerance,
                                                int& configuration, double& curveAbscissa, VyrQelTopEdge*& edge,
                                                double& edgeAbscissa, short classification, unsigned char vertexFlag)
{
  if (!domain || !curve || edges.Size() == 0 || boxes.Count() == 0)
    return -1;
  // curveAbscissa carries the search start in and the cut place out, so it has to be read before
  // the reset below.
  const double searchStart = curveAbscissa < 0.0 ? 0.0 : curveAbscissa;
  configuration = -1;
  curveAbscissa = -1.0;
  edge = nullptr;
  edgeAbscissa = -1.0;
  const double length = LengthOf(curve);
  VyrMathBox curveBox;
  curve->Get3DBoundingBox(curveBox);

  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!candidate)
      continue;
    const bool active = candidate->IsActive() > 0;
    // With a tolerance of 0.1 an active edge conflicts within 0.05 and an inactive one within
    // 0.005.
    const double edgeTolerance = active ? tolerance * kActiveEdgeShare : tolerance * kInactiveEdgeShare;
    const VyrQelTessCurve* edgeCurve = candidate->GetCurveOnSupport();
    void* found = nullptr;
    // The box test spares the costly curve distance for edges that are far away. An edge without
    // an entry in the map is passed over, so the map has to cover the whole list.
    if (!edgeCurve || boxes.Lookup(candidate, found) < 0 || !found ||
        !static_cast<const VyrMathBox*>(found)->IsIntersecting(curveBox, edgeTolerance))
      continue;
    double start = searchStart;
    double end = length;
    // Each round searches the window from start to end. A contact at one end of the window narrows
    // it and the search runs again, so a harmless touch at an end does not hide a crossing further
    // in.
    for (int round = 0; round < kMaxValidationRounds; ++round)
    {
      configuration = 0;
      double a = -1.0, b = -1.0, c = -1.0, d = -1.0, m = -1.0, f = -1.0;
      // On the curve, a and c bound the stretch close to the edge and b is the contact; d, f and m
      // are their counterparts on the edge. A window that has shrunk to nothing counts as
      // infinitely far.
      const double distance = end <= 0.0 ? std::numeric_limits<double>::max()
                                         : curve->DistanceToCurve(edgeCurve, start, end, 0.0, -1.0, edgeTolerance,
                                                                  a, b, c, d, m, f);
      if (distance < 0.0 || distance >= edgeTolerance)
        break;
      if (classification)
      {
        // A long contact runs along the edge. With a tolerance of 0.1 the stretch must exceed 1.0
        // on the curve or on the edge. Configuration 1 joins the edge after the start and is cut
        // where it joins; 2 starts along the edge and is cut where it leaves; 3 stays along it to
        // the end.
        if (c - a > kRunAlongRatio * tolerance || std::abs(f - d) > kRunAlongRatio * tolerance)
        {
          if (a > start + startTolerance)
          {
            configuration = 1;
            curveAbscissa = a;
          }
          else
          {
            configuration = c > end - endTolerance ? 3 : 2;
            curveAbscissa = c;
          }
        }
        else if (a < start + startTolerance && c > end - endTolerance)
        {
          // The whole window lies close to the edge, yet is too short to count as a long contact.
          configuration = 4;
          curveAbscissa = c;
        }
        // An inactive edge matters here only if the curve follows it to the end; joining or
        // leaving it is then judged as an ordinary contact.
        if (!active && configuration != 3 && configuration != 4)
          configuration = 0;
        if (configuration > 0)
        {
          edge = candidate;
          edgeAbscissa = StretchEnd(curve, edgeCurve, a, d, f, configuration == 1);
          return -4;
        }
        // Clears the place that a dropped configuration 1 or 2 may have left behind.
        curveAbscissa = -1.0;
      }
      if (a < start + startTolerance && b < start + startTolerance)
      {
        // The step is expected to touch edges where it starts, so the window moves past the
        // contact. With a start of 0, a start tolerance of 0.1 and a close stretch from 0 to 0.3,
        // the next search begins at 0.4.
        start = c + startTolerance;
        continue;
      }
      if (c > end - endTolerance && b > end - endTolerance)
      {
        // The same at the far end: the window now closes before the stretch begins.
        end = a - endTolerance;
        continue;
      }
      // A contact in the middle of the curve.
      if (!vertexFlag)
      {
        // Without the flag, ValidateStep has not cut the curve at nearby vertices. A contact at
        // such a vertex of the edge then ends the check of this edge instead of being reported as
        // a crossing.
        VyrQelTopVertex* near = VertexNear(candidate, m, tolerance);
        const VyrQelTopEdgeWire* wire = near ? near->GetCurrentEdgeWire() : nullptr;
        if (near && ((wire && wire->IsActive()) || near->HasStatus(Mask(VyrQelTopStatus::Active |
                                                                         VyrQelTopStatus::External))))
        {
          Print("VyrQelTopSplitStep::IsValidCurveOnSupport : KeepActiveEdges actif : vertexC=%u \n", near->GetTag());
          break;
        }
      }
      configuration = 0;
      curveAbscissa = b;
      edgeAbscissa = m;
      edge = candidate;
      return -4;
    }
  }

  // No edge conflicts, so the curve is judged by one point: its middle is located on the support
  // and then classified against the domain.
  VyrQelTopManager* manager = domain->GetTopManager();
  double xyz[3];
  PointAt(curve, 0.5 * length, xyz);
  VyrQel2DPointOnSupport middle(manager ? manager->GetTessSupport() : nullptr, xyz);
  curve->LocatePoint(&middle, 0.5 * length, nullptr);
  return domain->CalculatePosition(&middle) == -1 ? 1 : -10;
}

namespace
{
// The start vertex of a step for the confusion test: its current vertex, or on its crossed edge
// the vertex that edge names there when the current sub-edge is the given edge. zeroLength tells
// that the sub-edge there has no length.
VyrQelTopVertex* ResolvedStart(const VyrQelTopSplitStep& step, const VyrQelTopEdge* edge, double tolerance,
                               bool& resolved, bool& zeroLength)
{
  resolved = false;
  zeroLength = false;
  if (step.GetVertex())
  {
    VyrQelTopVertex* current = CurrentOf(step.GetVertex());
    resolved = current != nullptr;
    return current;
  }
  VyrQelTopEdge* current = nullptr;
  double abscissa = -1.0;
  if (step.GetCrossedEdge())
    step.GetCrossedEdge()->GetCurrentAbsc(step.GetAbscissa(), current, abscissa);
  if (!current)
    return nullptr;
  // From here on a null result with resolved set means a known start that is not at a vertex of
  // the given edge. RecutAlongEdge treats that differently from a start it could not resolve.
  resolved = true;
  if (current != edge)
    return nullptr;
  if (current->GetLengthOnTess() <= 0.0)
  {
    zeroLength = true;
    return nullptr;
  }
  return VertexNear(current, abscissa, tolerance);
}
}  // namespace

// Cuts this step until its curve no longer conflicts with the vertices and edges given. The part
// cut off becomes the next step and is not examined here; ValidatePath reaches it as it follows
// the chain. The result is 0 when valid, 1 for the end step, 2 for a curve without points, and
// otherwise the code of the failure.
short VyrQelTopSplitStep::ValidateStep(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& vertices,
                                       VyrQelListOfTopologicalObject& edges, VyrQelMapPtrToPtr& boxes,
                                       double tolerance, double startTolerance, double endTolerance,
                                       short classification, int midPoint, unsigned char vertexFlag)
{
  if (!domain)
    return -1;
  if (_Vertex && !_Curve)
    return 1;
  if (!_Curve)
    return 0;
  const double eps = ScaleEpsilon(domain->GetTopManager());
  double searchStart = 0.0;
  VyrQelTopEdge* previousCurrent = _CrossedEdge;
  bool valid = false;
  for (int k = 1; !valid; ++k)
  {
    if (k > kMaxValidationRounds)
      return -35;
    // Fetched again each round, because Cut releases the curve it splits. A cut that left nothing
    // on this side ends here with -35.
    VyrQelTessCurve* curve = _Curve;
    if (!curve)
      return -35;
    const double length = LengthOf(curve);

    // Active domain vertices that the curve passes close to cut it first.
    if (vertexFlag)
    {
      VyrQelTopVertex* own = CurrentOf(_Vertex);
      VyrQelTopVertex* next = _Next ? CurrentOf(_Next->_Vertex) : nullptr;
      VyrMathBox box;
      curve->Get3DBoundingBox(box);
      VyrQelTopVertex* nearest = nullptr;
      double nearestAbscissa = std::numeric_limits<double>::max();
      for (VyrQelTopVertex* object : VyrTyped<VyrQelTopVertex>(vertices))
      {
        VyrQelTopVertex* vertex = CurrentOf(object);
        // The vertices at the two ends of the step are left out, since the path already meets them
        // there.
        if (!vertex || !vertex->IsActive() || vertex == own || vertex == next)
          continue;
        double xyz[3];
        vertex->GetCurrentCoor(xyz);
        const VyrMathBox around(xyz[0], xyz[0], xyz[1], xyz[1], xyz[2], xyz[2]);
        if (!box.IsIntersecting(around, tolerance))
          continue;
        double closest[3];
        double t = 0.0;
        double d = 0.0;
        curve->ClosestPoint(xyz, closest, t, d);
        // The vertex nearest to the start wins. With vertices at 3 and 6 on a curve of length 10,
        // the cut at 3 leaves 0 to 3 here, and the one at 6 is found when the next step is
        // validated.
        if (d < tolerance && t >= startTolerance && t < length - endTolerance && t < nearestAbscissa)
        {
          nearest = vertex;
          nearestAbscissa = t;
        }
      }
      if (nearest && nearestAbscissa > startTolerance && nearestAbscissa < length - endTolerance)
      {
        const short cut = Cut(nearestAbscissa, nullptr, -1.0, nearest);
        if (cut != 0)
        {
          Print("SplitStep %x Cut renvoie ier = %i\n", Address(this), static_cast<int>(cut));
          if (cut != 1 && cut != 2)
            return cut;
        }
        // The curve has changed, so the new one is checked for vertices again before its edges are
        // looked at.
        continue;
      }
    }

    int configuration = -1;
    double cutAbscissa = searchStart;
    VyrQelTopEdge* crossed = nullptr;
    double edgeAbscissa = -1.0;
    short verdict = IsValidCurveOnSupport(domain, curve, edges, boxes, tolerance, startTolerance, endTolerance,
                                          configuration, cutAbscissa, crossed, edgeAbscissa, classification,
                                          vertexFlag);

    // The curve runs along an edge up to its end.
    if (configuration == 3 || configuration == 4)
    {
      if (verdict != -4 || !crossed)
      {
        LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( valid != -4 ou crossEdge = NULL ) \"");
        return -13;
      }
      // If there is nothing to recut, a step that follows the edge to its end is accepted as it
      // is.
      if (!RecutAlongEdge(crossed, configuration, tolerance, eps, length, cutAbscissa, edgeAbscissa))
      {
        valid = true;
        continue;
      }
      // Marks abscissas computed by RecutAlongEdge, which skip the two end tests meant for verdict
      // -4.
      verdict = -5;
    }

    if (verdict == -4 || verdict == -5)
    {
      if (!crossed)
      {
        LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( crossEdge = NULL ) \"");
        return -15;
      }
      // Too close to the start to cut, so the search resumes further on. The advance grows with
      // the round: with a start tolerance of 0.1 and a conflict at 0.05, round 2 resumes at 0.15.
      // This lets a stubborn contact be passed.
      if (verdict == -4 && cutAbscissa <= startTolerance)
      {
        searchStart = cutAbscissa + k * startTolerance / 2.0;
        continue;
      }
      // A conflict at the very end is the step meeting its own end, and the step is accepted.
      if (verdict == -4 && cutAbscissa >= length - endTolerance)
      {
        valid = true;
        continue;
      }
      double componentAbscissa = -1.0;
      VyrQelTopEdge* component = crossed->GetComponent(edgeAbscissa, componentAbscissa, nullptr);
      if (!component)
        component = crossed;
      // The mean of both tolerances: two of 0.1 give 0.1.
      const double half = (startTolerance + endTolerance) / 2.0;
      // Where the path already meets the edge at this place, another cut would create the same
      // start twice, so the search moves on instead.
      if (IsInconsistent(component, componentAbscissa, half))
        searchStart = cutAbscissa + k * startTolerance / 2.0;
      else
      {
        // What remains is a new, shorter curve, so it is checked again from its beginning.
        searchStart = 0.0;
        const short cut = Cut(cutAbscissa, component, componentAbscissa, nullptr);
        if (cut != 0)
        {
          Print("SplitStep::%x Cut Edge %u renvoie ier = %i\n", Address(this), component->GetTag(),
                static_cast<int>(cut));
          if (cut == 1)
            searchStart = k * startTolerance / 2.0;
          else if (cut == 2)
            valid = true;
          else
            return cut;
        }
      }
      VyrQelListOfTopologicalObject current;
      crossed->GetCurrentEdges(0, current, nullptr);
      // The crossed edge must still stand for a single current edge; none or several end the
      // validation.
      if (current.Size() != 1)
      {
        LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( curEdge = NULL ) \"");
        return -17;
      }
      auto* now = static_cast<VyrQelTopEdge*>(current.GetAt(0));
      // A repeated edge is traced, not refused, and previousCurrent serves this trace alone.
      if (now == previousCurrent)
        Print("2 fois le meme curEdge %u\n", now->GetTag());
      previousCurrent = now;
      continue;
    }
    if (verdict == -10)
    {
      // A midpoint that fails the domain test is refused only when the caller asks for it.
      // ValidatePathInDomains passes 0 and so accepts it.
      if (midPoint)
        return -35;
      valid = true;
      continue;
    }
    if (verdict == 1 || verdict == 2)
    {
      valid = true;
      continue;
    }
    return -35;
  }
  if (!_Curve)
  {
    LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( curveStep = NULL ) \"");
    return -19;
  }
  return _Curve->GetNumberOfPoints() == 0 ? 2 : 0;
}

// Tells whether the path, from this step on, already meets the edge near the given abscissa,
// through a crossing or through a vertex at either end of the edge. With a half of 0.1, a step
// crossing at 2.0 rules out a new cut at 2.05. Steps before this one are not looked at.
bool VyrQelTopSplitStep::IsInconsistent(const VyrQelTopEdge* component, double abscissa, double half) const
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  component->GetCurrentVertices(first, second);
  const double length = component->GetLengthOnTess();
  for (const VyrQelTopSplitStep* step = this; step; step = step->_Next)
  {
    if (step->_Vertex && !step->_Curve)
      continue;
    if (step->_CrossedEdge == component && std::abs(step->_Abscissa - abscissa) < half)
    {
      Print("Split Step non consistent edge %u absc %f delta %f \n", component->GetTag(), abscissa,
            std::abs(step->_Abscissa - abscissa));
      return true;
    }
    VyrQelTopVertex* vertex = CurrentOf(step->_Vertex);
    if (vertex && vertex == first && abscissa < half)
    {
      Print("Split Step sur Vertex non consistent edge %u absc 0.0 delta %f \n", component->GetTag(), abscissa);
      return true;
    }
    if (vertex && vertex == second && std::abs(length - abscissa) < half)
    {
      Print("Split Step sur Vertex non consistent edge %u absc %f delta %f \n", component->GetTag(), abscissa,
            std::abs(length - abscissa));
      return true;
    }
  }
  return false;
}

// Handles a curve that shares one end with an active edge, follows it and is longer than it. The
// result is the place of the edge's other end on both curves, where ValidateStep then cuts. On
// false the two abscissas keep their values.
bool VyrQelTopSplitStep::RecutAlongEdge(VyrQelTopEdge* edge, int configuration, double tolerance, double eps,
                                        double length, double& curveAbscissa, double& edgeAbscissa) const
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  const VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
  if (!edge->IsActive() || !edgeCurve || !a || !b || a == b || !_Next)
    return false;
  bool startResolved = false;
  bool endResolved = false;
  bool startZero = false;
  bool endZero = false;
  VyrQelTopVertex* s = ResolvedStart(*this, edge, tolerance, startResolved, startZero);
  VyrQelTopVertex* t = ResolvedStart(*_Next, edge, tolerance, endResolved, endZero);
  if (!startResolved || !endResolved || startZero || endZero)
    return false;
  const bool startOnEdge = s && (s == a || s == b);
  const bool endOnEdge = t && (t == a || t == b);
  if (!startOnEdge && !endOnEdge)
    return false;
  // The step already joins the two vertices of the edge, so there is no further place to cut.
  if ((s == a && t == b) || (s == b && t == a))
    return false;
  const double edgeLength = edge->GetLengthOnTess();
  // The close stretch must reach the end of the curve, and the edge must be clearly shorter than
  // the curve but not negligible, or the cut would fall on an end.
  if (curveAbscissa < (1.0 - eps) * length || edgeLength <= eps * length || edgeLength >= (1.0 - eps) * length)
    return false;
  VyrQelTopVertex* matched = startOnEdge ? s : t;
  double onCurve = 0.0;
  double onEdge = 0.0;
  // Take a curve of length 10 and an edge of length 4. Starting at a, the cut is at 4 on the curve
  // and 4 on the edge; ending at b, it is at 6 on the curve and 0 on the edge. If both ends lie on
  // the edge, the start decides.
  if (startOnEdge)
  {
    onCurve = edgeLength;
    onEdge = s == a ? edgeLength : 0.0;
  }
  else
  {
    onCurve = length - edgeLength;
    onEdge = t == b ? 0.0 : edgeLength;
  }
  // Configuration 4 comes from a short contact, which says little about direction, so the geometry
  // is checked as well. Configuration 3 has a long contact and goes without this test.
  if (configuration == 4)
  {
    // The far end of the edge must also be where the curve is.
    double origin[3];
    double alongCurve[3];
    double alongEdge[3];
    matched->GetCurrentCoor(origin);
    PointAt(_Curve, onCurve, alongCurve);
    PointAt(edgeCurve, onEdge, alongEdge);
    const double u[3] = {alongCurve[0] - origin[0], alongCurve[1] - origin[1], alongCurve[2] - origin[2]};
    const double v[3] = {alongEdge[0] - origin[0], alongEdge[1] - origin[1], alongEdge[2] - origin[2]};
    const double nu = std::hypot(u[0], u[1], u[2]);
    const double nv = std::hypot(v[0], v[1], v[2]);
    // A vector without length has no direction, and the division below would fail.
    if (nu <= kTiny || nv <= kTiny)
      return false;
    // For u = (1, 0, 0) and v = (1, 0.5, 0) the cosine is about 0.894, and the recut is refused.
    const double cosine = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv);
    if (cosine < kAlignedCosine ||
        (VyrMathPoint(alongCurve) - VyrMathPoint(alongEdge)).HypotNorm() > 2.0 * tolerance)
      return false;
  }
  Print("Confusion totale non topologique  TRAITEMENT edge %u configuration = %d traitement geometrique: %d dit "
        "valid = 2 !\n",
        edge->GetTag(), configuration, configuration == 4 ? 1 : 0);
  curveAbscissa = onCurve;
  edgeAbscissa = onEdge;
  return true;
}

// Gathers the domain's vertices, edges and boxes once, then validates the steps in order and stops
// at the first nonzero result. Without a domain or its manager it returns 0 and checks nothing.
short VyrQelTopSplitStep::ValidatePath(VyrQelTopDomain* domain, double tolerance, short classification, int midPoint,
                                       unsigned char vertexFlag)
{
  if (!domain || !domain->GetTopManager())
    return 0;
  VyrQelListOfTopologicalObject vertices;
  domain->GetVertices(vertices);
  vertices.RemoveDuplicate();
  VyrQelListOfTopologicalObject edges;
  domain->GetEdges(edges, 0, Mask(VyrQelTopStatus::External));
  edges.RemoveDuplicate();
  // The map holds plain pointers, so the boxes are owned here and must live until the last step is
  // validated. Being allocated one by one, they stay in place as the vector grows.
  std::vector<std::unique_ptr<VyrMathBox>> ownedBoxes;
  VyrQelMapPtrToPtr boxes;
  for (VyrQelTopologicalObject* object : edges)
  {
    auto box = std::make_unique<VyrMathBox>();
    object->Get3DBoundingBox(*box, 0.0);
    boxes.Add(object, box.get());
    ownedBoxes.push_back(std::move(box));
  }
  // The next link is read after the validation, so steps inserted by a cut are validated in the
  // same pass. The end step stops the walk.
  for (VyrQelTopSplitStep* step = this; step && !(step->_Vertex && !step->_Curve); step = step->_Next)
  {
    const short result = step->ValidateStep(domain, vertices, edges, boxes, tolerance, tolerance, tolerance,
                                            classification, midPoint, vertexFlag);
    if (result != 0)
    {
      Print("SplitStep ValidateStep (Tol %f) renvoie %i\n", tolerance, static_cast<int>(result));
      return result;
    }
  }
  return 0;
}

// Validates the path in the domains around its start vertex and then in those it turns out to
// reach. A failure in one domain is traced and the walk goes on, so the result is still 0; the
// negative codes mean a missing start vertex or manager.
short VyrQelTopSplitStep::ValidatePathInDomains(double tolerance, short classification)
{
  if (!_Vertex)
    return -35;
  VyrQelTopManager* manager = _Vertex->GetTopManager();
  if (!manager)
    return -33;
  // Domains are marked with this key once handled, so the reservation has to last for the whole
  // walk.
  const VyrQelTopKeyReservation validated(manager, Dimension::Domain);
  VyrQelListOfTopologicalObject domains;
  _Vertex->GetConnected(Dimension::Domain, domains, 0, 0);
  domains.RemoveDuplicate();
  short steps = GetNbSteps();
  for (int i = 0; i < domains.Size(); ++i)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetAt(i));
    if (!domain || domain->HasCurrentKey())
      continue;
    const short result = ValidatePath(domain, tolerance, classification, 0, 1);
    if (result != 0)
      Print("erreur ValidatePath renvoie %i pour Domain %u\n", static_cast<int>(result), domain->GetTag());
    domain->SetCurrentKey();
    // A changed count means the path was cut and may now enter further domains. These join the
    // list being walked, and the loop reaches them because it reads the size again each time.
    // Domains already handled are skipped by their key.
    if (GetNbSteps() != steps)
    {
      steps = GetNbSteps();
      for (const VyrQelTopSplitStep* step = _Next; step; step = step->_Next)
        step->GetConnectedDomains(tolerance, domains);
      domains.RemoveDuplicate();
    }
  }
  return 0;
}

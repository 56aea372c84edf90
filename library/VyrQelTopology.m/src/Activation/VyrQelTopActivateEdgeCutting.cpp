// Activating an edge inside a sub-face: its back-and-forth contour joins the contours it touches, or
// cuts one in two, and a sub-face cut in two is replaced by two new ones.
#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopActivateEdgeTools.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using SubFace = VyrQelTopActivateEdgeAlgorithms::SubFace;
using SubFaceContour = VyrQelTopActivateEdgeAlgorithms::SubFaceContour;

constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr double kAngleTolerance = 1e-6;
constexpr double kSharpCornerDegrees = 20.0;

// Positions are one-based, as Locate answers them, with 0 for a value that is absent.
VyrQelTopEdgeUse* UseAt(const VyrQelArrayOfPtr& uses, int i) { return static_cast<VyrQelTopEdgeUse*>(uses[i]); }

// Start and end are the current vertices in the direction of the use, so the comparisons by
// pointer in this code still hold after vertices were merged. Null when the use has none.
VyrQelTopVertex* StartOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return start;
}

VyrQelTopVertex* EndOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end;
}

// The position after and before a one-based position, cyclically.
int After(const VyrQelArrayOfPtr& uses, int position) { return position >= uses.Size() ? 1 : position + 1; }
// With four uses, 4 is followed by 1 and 1 is preceded by 4. In a contour of one use, that use is
// its own neighbour on both sides.
int Before(const VyrQelArrayOfPtr& uses, int position) { return position <= 1 ? uses.Size() : position - 1; }

// The use before another in a contour, null when absent.
VyrQelTopEdgeUse* UseBefore(const SubFaceContour* contour, const VyrQelTopEdgeUse* use)
{
  const int position = contour ? contour->EdgeUses.Locate(use) : 0;
  return position > 0 ? UseAt(contour->EdgeUses, Before(contour->EdgeUses, position)) : nullptr;
}

// A curve without points is answered as null, because LengthOf reads the length at the last point
// and needs at least one.
VyrQelTessCurve* TessellationOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  return curve && curve->GetNumberOfPoints() > 0 ? curve : nullptr;
}

double LengthOf(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

void PointAt(const VyrQelTessCurve* curve, double s, double* xyz)
{
  int segment = 0;
  curve->GetCoorOnTess(s, segment, xyz);
}

// The unit direction at a vertex along a tessellation, away from the vertex, measured over `step`:
// from the start of the curve when the vertex is there, else from its end. False when it is null.
bool DirectionAway(const VyrQelTessCurve* curve, bool vertexAtStart, double step, double* direction)
{
  const double length = LengthOf(curve);
  double from[3];
  double to[3];
  if (vertexAtStart)
  {
    PointAt(curve, 0.0, from);
    // The step is cut to the curve: over a length of 3 a step of 5 takes the chord of the whole
    // curve.
    PointAt(curve, std::min(step, length), to);
  }
  else
  {
    PointAt(curve, length, from);
    PointAt(curve, std::max(length - step, 0.0), to);
  }
  double norm = 0.0;
  for (int i = 0; i < 3; ++i)
  {
    direction[i] = to[i] - from[i];
    norm += direction[i] * direction[i];
  }
  norm = std::sqrt(norm);
  // Happens for a curve of no length, and for a closed curve no longer than the step, where the
  // chord comes back to its own start.
  if (norm <= 0.0)
    return false;
  for (int i = 0; i < 3; ++i)
    direction[i] /= norm;
  return true;
}

}  // namespace

// Works the edge into the sub-face that already holds its two uses; both must be mapped to
// contours beforehand. An open edge that touches no other contour leaves the model as it is.
// Touching at one end joins two contours. Touching at both ends joins two more, or, when the same
// contour is met twice, divides the sub-face.
long VyrQelTopActivateEdgeAlgorithms::ActivateEdge(VyrQelTopEdge* edge)
{
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopEdgeUseIterator iterator(edge, 0, nullptr);
  VyrQelTopEdgeUse* u1 = iterator.Next();
  VyrQelTopEdgeUse* u2 = u1 ? iterator.Next() : nullptr;
  SubFaceContour* c1 = u1 ? ContourOf(u1) : nullptr;
  SubFaceContour* c2 = u2 ? ContourOf(u2) : nullptr;
  SubFace* subFace = c1 ? c1->Owner : nullptr;
  VyrQelTopVertex* v1 = nullptr;
  VyrQelTopVertex* v2 = nullptr;
  edge->GetCurrentVertices(v1, v2);
  if (!c1 || !c2 || !subFace || !v1 || !v2)
    return VYR_FAIL("the edge's uses lack their contours or sub-face, or the edge its vertices");
  const unsigned tag = edge->GetTag();

  if (v1 == v2)
  {
    // A closed edge: each use becomes a loop of its own, inside and outside.
    if (c1 == c2)
    {
      // The split flag is 0, so both loops stay in the same sub-face for now. For a contour made
      // of u1 and u2, the use before u1 is u2 and is excluded, u1 itself arrives at the vertex and
      // is chosen, and u2 moves to the new contour.
      SubFaceContour* created = nullptr;
      const long result = CutContour(c1, v2, 0, u1, created);
      if (FAILED(result))
      {
        VyrQelTraceServices::_Print->TraPrint("VyrQelTopActivateEdgeAlgorithms::ActivateEdge: CutContour failed for edge =%u\n",
                                              tag);
        return result;
      }
      // The cut may have moved either use, so the contours are read again.
      c1 = ContourOf(u1);
      c2 = ContourOf(u2);
      if (!c1 || !c2)
        return VYR_FAIL("a use has no contour after the cut");
    }
    if (c1 != c2)
    {
      SubFace* first = CreateSubFace(nullptr);
      SubFace* second = first ? CreateSubFace(nullptr) : nullptr;
      if (!first || !second)
        return E_OUTOFMEMORY;
      subFace = c1->Owner;
      for (auto [contour, target] : {std::pair{c1, first}, std::pair{c2, second}})
      {
        // Taken out of the old sub-face before that one is deleted, since its destructor deletes
        // the contours still listed. Both contours must also be in their new sub-faces before the
        // transfer below, which tells the sides apart by them.
        if (contour->Owner)
          contour->Owner->Contours.RemoveValue(contour);
        contour->Owner = target;
        target->Contours.Append(contour);
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
          MapUse(u, contour);
      }
      const long result = TransferInternalContours(subFace, first, second);
      if (FAILED(result))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::ActivateEdge: TransferInternalContours failed for edge =%u\n", tag);
        return result;
      }
      for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
          UnmapUse(u);
      // Removed from the table before the delete, because Reset deletes whatever the table lists.
      _SubFaces.Remove(subFace);
      delete subFace;
    }
  }

  // The use of the edge leaving a vertex and the one arriving at it.
  auto leaving = [&](VyrQelTopVertex* vertex) { return StartOf(u1) == vertex ? u1 : u2; };
  // When u1 does not match, u2 is taken without a test. This relies on the two uses running in
  // opposite directions, so that each end has one leaving and one arriving.
  auto arriving = [&](VyrQelTopVertex* vertex) { return EndOf(u1) == vertex ? u1 : u2; };

  // An open edge normally has both uses in one contour, which must be treated once; a closed edge
  // has two contours after the step above.
  SubFaceContour* handled[2] = {ContourOf(u1), nullptr};
  if (ContourOf(u2) != handled[0])
    handled[1] = ContourOf(u2);
  for (SubFaceContour* contour : handled)
  {
    if (!contour || !contour->Owner)
      continue;
    SubFace* owner = contour->Owner;
    SubFaceContour* taken[2] = {nullptr, nullptr};
    VyrQelTopVertex* vertices[2] = {v1, v2};
    for (int k = 0; k < 2; ++k)
    {
      VyrQelArrayOfPtr through(0, 1);
      // Gathers the active boundary contours of the sub-face that pass through this end, leaving
      // out those of the edge itself.
      for (SubFaceContour* other : VyrTyped<SubFaceContour>(owner->Contours))
      {
        if (!(other->Flags & SubFaceContour::ActiveBoundary) || other == ContourOf(u1) || other == ContourOf(u2))
          continue;
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(other->EdgeUses))
          if (u && StartOf(u) == vertices[k])
          {
            // One hit is enough: a contour that passes several times through the vertex must count
            // once, or it would look like several contours.
            through.Append(other);
            break;
          }
      }
      if (through.Size() == 1)
        taken[k] = static_cast<SubFaceContour*>(through[1]);
      else if (through.Size() > 1)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::ActivateEdge: nCont1 > 1 ou nCont2 > 1, pour l'edge %u \n", tag);
        // Several contours meet at this vertex, and the one whose corner encloses the edge most
        // tightly is taken.
        if (FAILED(FindPrevEdgeUse(vertices[k], leaving(vertices[k]), through, taken[k])) || !taken[k])
        {
          VyrQelTraceServices::_Print->TraPrint(k == 0 ? " VyrQelTopActivateEdgeAlgorithms::ActivateEdge: FindPrevEdgeUse "
                                                         "(1) failed pour l'edge %u\n"
                                                       : " VyrQelTopActivateEdgeAlgorithms::ActivateEdge: FindPrevEdgeUse "
                                                         "(2) failed pour l'edge %u\n",
                                                tag);
          return VYR_FAIL("no previous use at an end of the edge");
        }
      }
    }
    const int ncont1 = taken[0] ? 1 : 0;
    const int ncont2 = taken[1] ? 1 : 0;
    long result = S_OK;
    if (ncont1 == 1 && ncont2 == 1)
    {
      result = IncludeContour(contour, taken[0], v1, arriving(v1));
      if (FAILED(result))
      {
        VyrQelTraceServices::_Print->TraPrint(
            " VyrQelTopActivateEdgeAlgorithms::ActivateEdge: Include failed pour l'edge=%u au vertex= %u \n", tag,
            v1->GetTag());
        return result;
      }
      // Two different contours are bridged by the edge. After both inclusions a single contour
      // remains and the sub-face is still in one piece.
      if (taken[1] != taken[0])
      {
        result = IncludeContour(contour, taken[1], v2, arriving(v2));
        if (FAILED(result))
        {
          VyrQelTraceServices::_Print->TraPrint(
              " VyrQelTopActivateEdgeAlgorithms::ActivateEdge: IncludeContour failed pour l'edge=%u au vertex= %u \n",
              tag, v2->GetTag());
          return result;
        }
      }
      else
      {
        // The contour met at v2 was already absorbed at v1, so the edge now closes a ring. For a
        // square ABCD with the edge AC, joining at A puts the four sides and both uses of AC in
        // one contour, and the cut at C makes two triangles of three uses each, each in its own
        // new sub-face.
        SubFaceContour* created = nullptr;
        result = CutContour(contour, v2, 1, leaving(v2), created);
        if (FAILED(result))
        {
          VyrQelTraceServices::_Print->TraPrint(
              " VyrQelTopActivateEdgeAlgorithms::ActivateEdge: CutContour failed pour l'edge %u\n", tag);
          return result;
        }
      }
    }
    else if (ncont1 == 1 || ncont2 == 1)
    {
      // One end is free. The edge hangs inside the joined contour, walked out and back, and
      // nothing is divided.
      VyrQelTopVertex* vertex = ncont1 == 1 ? v1 : v2;
      result = IncludeContour(contour, ncont1 == 1 ? taken[0] : taken[1], vertex, arriving(vertex));
      if (FAILED(result))
      {
        VyrQelTraceServices::_Print->TraPrint(
            " VyrQelTopActivateEdgeAlgorithms::ActivateEdge: IncludeContour failed pour l'edge=%u au vertex= %u \n", tag,
            vertex->GetTag());
        return result;
      }
    }
    else if (ncont1 != 0 || ncont2 != 0)
    {
      VyrQelTraceServices::_Print->TraPrint(
          " VyrQelTopActivateEdgeAlgorithms::ActivateEdge: Not computed case ncont1 =%i, ncont2 = %i pour l'edge=%u au "
          "vertex= %u \n",
          ncont1, ncont2, tag, v2->GetTag());
      return VYR_FAIL("the count of contours at the ends is a case not handled");
    }
  }
  return S_OK;
}

// Chooses, among contours meeting at the vertex, the one with the corner into which the leaving
// use falls. Each corner is a use arriving at the vertex and the use that follows it. Points taken
// near the vertex on the leaving use and on both sides of the corner are compared by angle around
// the normal of the face.
long VyrQelTopActivateEdgeAlgorithms::FindPrevEdgeUse(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* leaving,
                                                      VyrQelArrayOfPtr& contours, SubFaceContour*& chosen)
{
  chosen = nullptr;
  if (!vertex || !leaving)
    return E_INVALIDARG;
  VyrQelTopFace* face = leaving->GetFace(vertex);
  VyrQelTessCurve* own = TessellationOf(leaving);
  if (!face || !own)
    return VYR_FAIL("the leaving use has no face at the vertex or no tessellation");
  VyrQel2DPointOnSupport point;
  if (FAILED(vertex->GetPointOnSupport(face, point, 0)))
    return VYR_FAIL("the vertex has no point on the face");
  double normal[3];
  if (FAILED(point.EvalDirection(normal)))
    return VYR_FAIL("no normal at the vertex on the face");
  double centre[3];
  point.GetGlobalCoordinates(centre);
  // The step is ten tolerances, or half the curve when that is longer than the curve. With a
  // tolerance of 0.5, a curve of length 8 is read at 5 and one of length 4 at 2.
  auto stepOf = [&](const VyrQelTessCurve* curve) {
    const double length = LengthOf(curve);
    return 10.0 * _Tolerance > length ? 0.5 * length : 10.0 * _Tolerance;
  };
  // A point of a tessellation at the step from the vertex, from the start or from the end.
  auto nearVertex = [&](const VyrQelTessCurve* curve, bool fromStart, double* xyz) {
    const double step = stepOf(curve);
    PointAt(curve, fromStart ? step : LengthOf(curve) - step, xyz);
  };
  double a[3];
  // A leaving use starts at the vertex, so a positive one has the vertex at the start of its
  // curve. For the arriving use below the test is inverted.
  nearVertex(own, leaving->IsPositive() != 0, a);
  const VyrQelTopEdgeUse* excluded = UseBefore(ContourOf(leaving), leaving);

  double bestOverall = 0.0;
  for (SubFaceContour* contour : VyrTyped<SubFaceContour>(contours))
  {
    // Above any sum of two angles that stay under a full turn of 360 degrees, so it also marks a
    // contour for which no corner was measured.
    double best = 720.0;
    for (int i = 1; i <= contour->EdgeUses.Size(); ++i)
    {
      VyrQelTopEdgeUse* f = UseAt(contour->EdgeUses, i);
      VyrQelTessCurve* fCurve = TessellationOf(f);
      if (!f || f == excluded || !fCurve || EndOf(f) != vertex)
        continue;
      VyrQelTopEdgeUse* g = UseAt(contour->EdgeUses, After(contour->EdgeUses, i));
      VyrQelTessCurve* gCurve = TessellationOf(g);
      if (!gCurve)
        continue;
      double b[3];
      double p[3];
      nearVertex(fCurve, f->IsPositive() == 0, b);
      nearVertex(gCurve, g->IsPositive() != 0, p);
      // The sum goes from the next use to the leaving one, then on to the arriving one. With these
      // at 0, 45 and 90 degrees it is 45 + 45 = 90, the opening of the corner. Were the leaving
      // use at 200, outside the corner, it would be 200 + 250 = 450. The smallest sum is thus the
      // tightest corner that contains the use.
      const double value = VyrQelMath::GetAngle(centre, p, a, normal, kAngleTolerance) +
                           VyrQelMath::GetAngle(centre, a, b, normal, kAngleTolerance);
      if (value < best)
        best = value;
    }
    // One contour without a measurable corner fails the whole search, even when another contour
    // was already chosen.
    if (best >= 720.0)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::FindPrevEdgeUse : No PrevEdgeUse found, edge =%u, vertex =%u\n",
          leaving->GetEdge() ? leaving->GetEdge()->GetTag() : 0u, vertex->GetTag());
      chosen = nullptr;
      return VYR_FAIL("no previous use is found at the vertex");
    }
    // The comparison is strict, so of two contours with equal sums the earlier one is kept.
    if (!chosen || best < bestOverall)
    {
      chosen = contour;
      bestOverall = best;
    }
  }
  return chosen ? S_OK : E_FAIL;
}

// Finds the use of the contour, arriving at the vertex, that the given use should follow: the
// first one met when turning around the normal from the given use. The contour may be the use's
// own or another. S_OK with a null answer means that nothing suitable arrives there, and the
// caller decides whether that is acceptable: CutContour allows it for a loop edge, IncludeContour
// does not.
long VyrQelTopActivateEdgeAlgorithms::ChoosePrevEdgeUse(SubFaceContour* contour, VyrQelTopVertex* vertex,
                                                        VyrQelTopEdgeUse* use, VyrQelTopEdgeUse*& prev)
{
  prev = nullptr;
  if (!contour || !vertex || !use)
    return E_INVALIDARG;
  VyrQelTessCurve* own = TessellationOf(use);
  SubFaceContour* home = ContourOf(use);
  if (StartOf(use) != vertex || !own || !home)
    return VYR_FAIL("the use does not start at the vertex, or lacks its tessellation or contour");
  // The present neighbour is left out. Choosing it would give a cut with nothing between the two
  // uses, and so an empty new contour.
  const VyrQelTopEdgeUse* excluded = UseBefore(home, use);
  // A tolerance of 0.5 gives a step of 5 x 0.5 = 2.5; one of 4 gives 8.5 x 4 = 34.
  const double k = _Tolerance <= 2.0 ? 5.0 : 8.5;

  std::vector<VyrQelTopEdgeUse*> candidates;
  for (VyrQelTopEdgeUse* f : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
  {
    if (f && f != excluded && EndOf(f) == vertex)
      candidates.push_back(f);
  }
  // A single candidate is taken without measuring, so it needs neither a direction nor a normal.
  if (candidates.size() == 1)
  {
    prev = candidates.front();
    return S_OK;
  }

  // With no use arriving at the vertex the use's own direction and normal are still checked, so
  // that a degenerate use fails here rather than passing as a free end.
  const double step = k * _Tolerance;
  if (LengthOf(own) < kMachineEpsilon)
    return VYR_FAIL("the use's tessellation has no length");
  double t[3];
  if (!DirectionAway(own, use->IsPositive() != 0, step, t))
    return VYR_FAIL("no direction away from the vertex along the use");
  double normal[3];
  const HRESULT normalResult = use->GetNormalOnTess(vertex, normal, nullptr);
  if (FAILED(normalResult))
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopActivateEdgeAlgorithms::ChoosePrevEdgeUse: GetNormalOnTess KO!\n");
    return normalResult;
  }
  // Two full turns, above the 0 to 2 pi that the angles below can reach, so the first candidate
  // measured is accepted.
  double best = 2.0 * (2.0 * std::numbers::pi);
  for (VyrQelTopEdgeUse* f : candidates)
  {
    VyrQelTessCurve* curve = TessellationOf(f);
    double u[3];
    // A candidate without a direction at the vertex cannot be measured and is passed over.
    if (!curve || !DirectionAway(curve, f->IsPositive() == 0, step, u))
      continue;
    // Rounding can push the product of two unit vectors slightly beyond 1, where the arc cosine
    // has no value; the clamp prevents that.
    double angle = std::acos(std::clamp(VyrMathVector(t).Dot(u), -1.0, 1.0));
    double cross[3];
    (VyrMathVector(t) ^ VyrMathVector(u)).GetCoord(cross);
    // The arc cosine stops at pi, so the side is read from the cross product. With t along x and
    // the normal along z, a candidate along +y stays at 90 degrees while one along -y becomes 270.
    // The small margin keeps a candidate almost parallel to t at about 0 instead of turning it
    // into a full circle.
    if (VyrMathVector(normal).Dot(cross) < -1e-12)
      angle = 2.0 * std::numbers::pi - angle;
    if (angle < best)
    {
      best = angle;
      prev = f;
    }
  }
  return S_OK;
}

// Cuts the contour at the vertex where the use starts. The uses from this one up to the chosen
// predecessor stay; those in between, going round, form the created contour. In AC, CA, AB, BC,
// CD, DA cut at C with the use CA, the predecessor is BC: CA, AB, BC stay and CD, DA, AC move.
// With split, two new sub-faces replace the old one, which is deleted, so callers must not keep a
// pointer to it.
long VyrQelTopActivateEdgeAlgorithms::CutContour(SubFaceContour* contour, VyrQelTopVertex* vertex, unsigned char split,
                                                 VyrQelTopEdgeUse* use, SubFaceContour*& created)
{
  created = nullptr;
  if (!contour || !vertex || !use)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (use->GetEdge())
    use->GetCurrentVertices(start, end);
  if (!use->GetEdge() || !start || !end || start != vertex || ContourOf(use) != contour)
    return VYR_FAIL("the use does not start at the vertex on this contour");
  const unsigned edgeTag = use->GetEdge()->GetTag();

  VyrQelTopEdgeUse* prev = nullptr;
  const long chosen = ChoosePrevEdgeUse(contour, vertex, use, prev);
  if (FAILED(chosen))
    return chosen;
  if (!prev)
  {
    const VyrQelTopEdgeUse* before = UseBefore(contour, use);
    // Having no predecessor is accepted for a closed edge that comes right after a use of the same
    // edge. The use then serves as its own predecessor: it stays alone and all the others move.
    if (start != end || !before || before->GetEdge() != use->GetEdge())
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::CutContour : Inconsistency found for the contour(s) edge =%u, vertex = %u\n",
          edgeTag, vertex->GetTag());
      return VYR_FAIL("the contour around the loop edge is inconsistent");
    }
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::CutContour : Back and forth on edge loop edge =%u, vertex = %u\n", edgeTag,
        vertex->GetTag());
    prev = use;
  }
  const int prevPosition = contour->EdgeUses.Locate(prev);
  const int usePosition = contour->EdgeUses.Locate(use);
  if (ContourOf(prev) != contour || prevPosition <= 0 || usePosition <= 0)
    return VYR_FAIL("the previous use or the use is not on the contour");

  SubFace* old = contour->Owner;
  if (!old)
    return VYR_FAIL("the contour has no sub-face");
  SubFace* target = old;
  SubFace* first = nullptr;
  SubFace* second = nullptr;
  if (split)
  {
    first = CreateSubFace(nullptr);
    second = first ? CreateSubFace(nullptr) : nullptr;
    // Both sub-faces are made before the contour is touched, so a failure here leaves it with its
    // old owner.
    if (!first || !second)
      return E_OUTOFMEMORY;
    old->Contours.RemoveValue(contour);
    contour->Owner = first;
    first->Contours.Append(contour);
    // The contour of these uses is unchanged, but its sub-face is not, so they are mapped again.
    for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
      if (u)
        MapUse(u, contour);
    target = second;
  }

  // The new contour takes over the active boundary flag and no other.
  SubFaceContour* part = CreateSubFaceContour(target, contour->Flags & SubFaceContour::ActiveBoundary);
  if (!part)
    return E_OUTOFMEMORY;
  created = part;
  for (int i = After(contour->EdgeUses, prevPosition); i != usePosition; i = After(contour->EdgeUses, i))
  {
    auto* moved = UseAt(contour->EdgeUses, i);
    // Emptied, not removed, so that the positions found above stay valid while the walk goes round
    // the end of the array.
    contour->EdgeUses[i] = nullptr;
    if (!moved)
      continue;
    part->EdgeUses.Append(moved);
    MapUse(moved, part);
  }
  // Each call takes out one empty place; the loop goes on until none is found.
  while (contour->EdgeUses.RemoveValue(nullptr) == S_OK)
    ;
  // The former box also covered the uses that have just left.
  contour->Box.SetToEmpty();

  if (!split)
    return S_OK;
  const long transferred = TransferInternalContours(old, first, second);
  if (FAILED(transferred))
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::CutContour : TransferInternalContours failed, edge =%u, vertex = %u\n",
        edgeTag, vertex->GetTag());
  // Done even after a failed transfer: contours still in the old sub-face are deleted with it, and
  // their uses would otherwise stay mapped to freed contours.
  for (SubFaceContour* c : VyrTyped<SubFaceContour>(old->Contours))
    for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
      if (u)
        UnmapUse(u);
  _SubFaces.Remove(old);
  delete old;
  return FAILED(transferred) ? transferred : S_OK;
}

// Merges the other contour into this one at a vertex they share. The use arrives at the vertex on
// this contour, and the other contour is entered there. For the contour AC, CA and the square AB,
// BC, CD, DA joined at A, the use is CA, the next one is AC, the predecessor on the square is DA,
// and the square is entered at AB.
long VyrQelTopActivateEdgeAlgorithms::IncludeContour(SubFaceContour* contour, SubFaceContour* other,
                                                     VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use)
{
  if (!contour || !other || !vertex || !use)
    return E_INVALIDARG;
  if (contour == other)
    return E_UNEXPECTED;
  bool leaves = false;
  for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(other->EdgeUses))
    leaves = leaves || (u && StartOf(u) == vertex);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  const int position = contour->EdgeUses.Locate(use);
  if (ContourOf(use) != contour || !leaves || !start || !end || position <= 0)
    return VYR_FAIL("the use is not on the contour, or the other contour does not leave the vertex");
  // This is the use that leaves the vertex, and the angles are measured from it. ChoosePrevEdgeUse
  // fails when it does not start there, which also confirms that the given use ends at the vertex.
  VyrQelTopEdgeUse* following = UseAt(contour->EdgeUses, After(contour->EdgeUses, position));
  if (!following)
    return VYR_FAIL("no use follows on the contour");
  VyrQelTopEdgeUse* prev = nullptr;
  // A null predecessor is a failure here even with a success code, since the other contour could
  // not be entered.
  if (FAILED(ChoosePrevEdgeUse(other, vertex, following, prev)) || !prev)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::IncludeContour : ChoosePrevEdgeUse failed for vertex = %u \n",
        vertex->GetTag());
    return VYR_FAIL("no previous use on the other contour at the vertex");
  }
  const int prevPosition = other->EdgeUses.Locate(prev);
  if (prevPosition <= 0)
    return VYR_FAIL("the previous use is not on the other contour");
  return JoinContours(contour, other, use, UseAt(other->EdgeUses, After(other->EdgeUses, prevPosition)));
}

// Shares out the contours left in a divided sub-face between the two that replace it. Each new
// sub-face must already hold its part of the cut boundary as first contour. Contours are placed by
// shared vertices, then by location, then by a last rule for slivers. On S_OK the old sub-face has
// no contour left and can be deleted; on a late failure it still holds those not placed.
long VyrQelTopActivateEdgeAlgorithms::TransferInternalContours(SubFace* old, SubFace* first, SubFace* second)
{
  if (!old || !first || !second || !_Manager)
    return E_INVALIDARG;
  if (old->Faces.IsEmpty() || !old->Faces.GetAt(0))
    return VYR_FAIL("the old sub-face has no face");
  // Both sides receive all the faces, before the early return, because they need them even when no
  // contour has to move.
  for (VyrQelTopologicalObject* face : old->Faces)
  {
    first->Faces.Append(face);
    second->Faces.Append(face);
  }
  first->Faces.RemoveDuplicate();
  second->Faces.RemoveDuplicate();
  if (old->Contours.IsEmpty())
    return S_OK;
  auto* firstContour = static_cast<SubFaceContour*>(first->Contours.GetFirst());
  auto* secondContour = static_cast<SubFaceContour*>(second->Contours.GetFirst());
  if (!firstContour || !secondContour)
    return VYR_FAIL("a new sub-face has no contour");

  VyrQelMapPtrToPtr edgeBoxes(80, 8);
  // Owns the boxes that the map refers to by plain pointer, so it must outlive each call that
  // reads the map.
  std::vector<std::unique_ptr<VyrMathBox>> boxes;
  VyrQelHashPTab sides[2] = {VyrQelHashPTab(100, 8), VyrQelHashPTab(100, 8)};
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  auto boxEdges = [&](const SubFaceContour* contour) {
    for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
    {
      VyrQelTopEdge* edge = u ? u->GetEdge() : nullptr;
      // The stamp keeps an edge with two uses in these contours from being boxed twice.
      if (!edge || edge->HasCurrentKey())
        continue;
      edge->SetCurrentKey();
      boxes.push_back(std::make_unique<VyrMathBox>());
      edge->Get3DBoundingBox(*boxes.back(), 0.0);
      edgeBoxes.Add(edge, boxes.back().get());
    }
  };
  boxEdges(firstContour);
  boxEdges(secondContour);
  for (SubFaceContour* c : VyrTyped<SubFaceContour>(old->Contours))
    boxEdges(c);
  // Start vertices are enough: in a closed contour the end of a use is the start of the next one.
  for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(firstContour->EdgeUses))
    if (u)
      sides[0].FindOrAdd(StartOf(u));
  for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(secondContour->EdgeUses))
    if (u)
      sides[1].FindOrAdd(StartOf(u));
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  // Vertices known on both sides tell nothing about where a contour belongs. With a square ABCD
  // cut along AC, these are A and C, whereas B and D each point to one triangle. The sets grow as
  // contours are placed, so the answer can change between calls.
  auto isCut = [&](const void* vertex) { return sides[0].IsIn(vertex) && sides[1].IsIn(vertex); };

  SubFace* targets[2] = {first, second};
  auto move = [&](SubFaceContour* contour, int k) {
    old->Contours.RemoveValue(contour);
    contour->Owner = targets[k];
    targets[k]->Contours.Append(contour);
    for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
      if (u)
      {
        MapUse(u, contour);
        // The contour's vertices now count for its side, so a contour that touches only this one
        // can be placed in its turn.
        sides[k].FindOrAdd(StartOf(u));
      }
  };

  for (bool again = true; again && !old->Contours.IsEmpty();)
  {
    again = false;
    // By the vertices the contours share with either side.
    for (bool placed = true; placed;)
    {
      placed = false;
      // A copy is walked because move takes contours out of the original list.
      VyrQelArrayOfPtr remaining(old->Contours);
      for (SubFaceContour* contour : VyrTyped<SubFaceContour>(remaining))
      {
        int counts[2] = {0, 0};
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
        {
          VyrQelTopVertex* start = u ? StartOf(u) : nullptr;
          if (!start || isCut(start))
            continue;
          counts[0] += sides[0].IsIn(start) ? 1 : 0;
          counts[1] += sides[1].IsIn(start) ? 1 : 0;
        }
        // Only a contour that meets exactly one side is placed: counts of 2 and 0 send it to the
        // first, while 0 and 0 or 1 and 1 leave it for a later pass or for the location below.
        if ((counts[0] != 0) == (counts[1] != 0))
          continue;
        move(contour, counts[0] != 0 ? 0 : 1);
        placed = true;
      }
    }
    if (old->Contours.IsEmpty())
      break;
    // By location, one contour at a time.
    VyrQelArrayOfPtr candidates;
    candidates.Append(first);
    candidates.Append(second);
    for (void* c : VyrQelArrayOfPtr(old->Contours))
    {
      VyrQelArrayOfPtr alone;
      alone.Append(c);
      SubFaceContour* located = nullptr;
      SubFace* subFace = nullptr;
      const long result = LocateInDomain(alone, candidates, edgeBoxes, located, subFace);
      // The failure is not returned. The search ends and the contours still unplaced go on to the
      // sliver rule.
      if (FAILED(result))
        break;
      if (result == S_OK && located && subFace)
      {
        move(located, subFace == first ? 0 : 1);
        // One placement sends the work back to the vertex test, since the vertices just added may
        // settle other contours without a search by location.
        again = true;
        break;
      }
    }
  }
  // The pointers in the map are stale from here on; it must not be read any more.
  boxes.clear();
  if (old->Contours.IsEmpty())
    return S_OK;

  // A sliver triangle with a sharp corner hands the contours it cannot place to the other side.
  auto perimeter = [](const SubFaceContour* contour) {
    double length = 0.0;
    for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
      if (u && u->GetEdge())
        length += u->GetEdge()->GetLengthOnTess();
    return length;
  };
  // With equal perimeters the second contour counts as the smaller one.
  const bool secondSmaller = perimeter(secondContour) <= perimeter(firstContour);
  const SubFaceContour* smaller = secondSmaller ? secondContour : firstContour;
  bool onFace = false;
  bool sharp = false;
  if (smaller->EdgeUses.Size() == 3)
    for (int i = 1; i <= 3; ++i)
    {
      VyrQelTopEdgeUse* use = UseAt(smaller->EdgeUses, i);
      VyrQelTopEdgeUse* before = UseAt(smaller->EdgeUses, Before(smaller->EdgeUses, i));
      if (!use || !before || !use->GetEdge() || !before->GetEdge())
        continue;
      // The edge on face and the sharp corner are looked for over the whole triangle and need not
      // be at the same place.
      onFace = onFace || use->GetEdge()->IsEdgeType(kVyrActivationEdgeOnFace);
      if (VyrQelTopVertex* start = StartOf(use))
      {
        const double angle = start->GetAngle(before->GetEdge(), use->GetEdge(), -1.0, 0, 0, 0);
        // The angle is turned from radians into degrees: 0.3 is about 17.2 and counts as sharp,
        // 0.4 is about 22.9 and does not.
        sharp = sharp || angle * 180.0 / std::numbers::pi < kSharpCornerDegrees;
      }
    }
  if (onFace && sharp)
  {
    const int other = secondSmaller ? 0 : 1;
    // Each move shortens the old list by its last contour, which is what ends the loop.
    while (!old->Contours.IsEmpty())
      move(static_cast<SubFaceContour*>(old->Contours.GetLast()), other);
    return S_OK;
  }
  VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTopActivateEdgeAlgorithms::TransferInternalContours : %i contours remains not located !!! \n",
      old->Contours.Size());
  return VYR_FAIL("some internal contours could not be located");
}

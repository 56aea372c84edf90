// Locating points in the sub-faces of a face, on the tessellated support. The location in the
// domains rebuilt from them is in VyrQelTopActivateEdgeDomainLocation.cpp.
#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
using SubFace = VyrQelTopActivateEdgeAlgorithms::SubFace;
using SubFaceContour = VyrQelTopActivateEdgeAlgorithms::SubFaceContour;

// Below this length a vector has no usable direction, and Normalise refuses it.
constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr double kAngleTolerance = 1e-6;
// In degrees: a path leaving within 20 degrees of the boundary, on either side, is not trusted to
// tell inside from outside.
constexpr double kSectorMargin = 20.0;
// A cosine, reached when the two arms of a bend are less than about 2.6 degrees apart.
constexpr double kTurnBack = 0.999;
// A fraction of the caller's dist, below which a path is too short to give a direction.
constexpr double kShortPath = 0.001;
// The largest gap between path and edge at which an intersection still counts as a crossing.
constexpr double kCrossingGap = 0.0005;

// Traces written only while topology printing is on.
template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTopPrint::Get())
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// Accepts a null edge and turns a curve without points into null, so a non-null result can be
// given to LengthOf, which reads the last point.
VyrQelTessCurve* TessellationOf(const VyrQelTopEdge* edge)
{
  VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  return curve && curve->GetNumberOfPoints() > 0 ? curve : nullptr;
}

double LengthOf(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

VyrQelTopVertex* StartOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return start;
}

// On false the vector is left as it was, and the caller has to find another direction.
bool Normalise(double* v)
{
  const double norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (norm < kMachineEpsilon)
    return false;
  for (int i = 0; i < 3; ++i)
    v[i] /= norm;
  return true;
}

void ReleasePath(VyrQelTessCurve*& path)
{
  if (path)
    path->Release();
  path = nullptr;
}

// Whether the first bends of a path turn back on themselves.
bool TurnsBack(const VyrQelTessCurve* path)
{
  // The two arms are taken from the bend outwards, so a straight path gives -1 and a fold gives 1.
  // For x = 0, 1, 0.5 on a line, both arms at the middle point are (-1, 0, 0), the product is 1
  // and the path turns back. Only the first two inner points are looked at.
  double* xyz = nullptr;
  const int count = path->GetCompactedCoordinates(xyz, nullptr);
  bool back = false;
  for (int i = 1; i <= 2 && i + 1 < count && !back; ++i)
  {
    double previous[3];
    double next[3];
    for (int k = 0; k < 3; ++k)
    {
      previous[k] = xyz[3 * (i - 1) + k] - xyz[3 * i + k];
      next[k] = xyz[3 * (i + 1) + k] - xyz[3 * i + k];
    }
    if (Normalise(previous) && Normalise(next))
      back = previous[0] * next[0] + previous[1] * next[1] + previous[2] * next[2] > kTurnBack;
  }
  // The coordinates were allocated for the caller, so they are freed here.
  delete[] xyz;
  return back;
}

}  // namespace

// Sets side to 1 when the point is inside the sub-face owning the use, -1 when outside and 0 when
// undecided. The side is first read from the angle at which a path leaves the boundary, then
// reversed at each crossing of a sub-face border further along. An undecided answer returns
// S_FALSE, which FAILED does not catch, so IsPointInside goes on to its next use.
long VyrQelTopActivateEdgeAlgorithms::LocatePoint(const VyrQel2DPointOnSupport* point, VyrQelTopEdgeUse* boundaryUse,
                                                  double abscissa, double dist, int& side)
{
  side = 0;
  if (!_Manager)
    return E_INVALIDARG;
  const VyrQelTopGlobalSpecifications* specifications = _Manager->GetMeshSpecs();
  if (!point || !boundaryUse || abscissa < 0.0 || !specifications)
    return VYR_FAIL("no point, boundary use, valid abscissa or mesh specifications");
  SubFaceContour* contour = ContourOf(boundaryUse);
  SubFace* subFace = contour ? contour->Owner : nullptr;
  VyrQelTopEdge* edge = boundaryUse->GetEdge();
  VyrQelTessCurve* curve = TessellationOf(edge);
  if (!subFace || subFace->Faces.IsEmpty() || !curve || abscissa > LengthOf(curve) || contour->EdgeUses.IsEmpty())
    return VYR_FAIL("the boundary use lacks a sub-face, faces or tessellation, or the abscissa is past it");
  VyrQelTopVertex* v1 = nullptr;
  VyrQelTopVertex* v2 = nullptr;
  edge->GetCurrentVertices(v1, v2);
  if (!v1 || !v2)
    return VYR_FAIL("the boundary edge lacks a current vertex");
  const double length = LengthOf(curve);
  const double eps = 1e-5 * specifications->GetScaleFactor();
  double target[3];
  point->GetGlobalCoordinates(target);

  // Near an end of the edge the vertex decides, not the edge. With a scale factor of 1, eps is
  // 1e-5 and the zone is 1e-4 long at each end. An edge no longer than eps takes its nearer end.
  VyrQelTopVertex* vertex = nullptr;
  if (length <= eps)
    vertex = abscissa < length - abscissa ? v1 : v2;
  else if (abscissa <= 10.0 * eps)
    vertex = v1;
  else if (abscissa >= length - 10.0 * eps)
    vertex = v2;

  // A place on the contour from which the side is tried: a use and an abscissa on its edge.
  struct Approach
  {
    VyrQelTopEdgeUse* use;
    double abscissa;
  };
  std::vector<Approach> approaches;
  if (vertex)
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
    {
      VyrQelTessCurve* useCurve = use ? TessellationOf(use->GetEdge()) : nullptr;
      // Each use starting at the vertex is tried from that end, which is abscissa 0 on a positive
      // use and the full length on a reversed one.
      if (useCurve && StartOf(use) == vertex)
        approaches.push_back({use, use->IsPositive() ? 0.0 : LengthOf(useCurve)});
    }
  if (approaches.size() < 2)
    approaches.assign(1, {boundaryUse, abscissa});
  const bool single = approaches.size() == 1 && approaches.front().use == boundaryUse && !vertex;

  VyrQelTopEdgeUse* checkUse = boundaryUse;
  double checkAbscissa = abscissa;
  for (const Approach& approach : approaches)
  {
    VyrQelTopEdge* approachEdge = approach.use->GetEdge();
    VyrQel2DPointOnSupport q;
    if (!approachEdge || FAILED(approachEdge->PlacePointOnSupportFromUse(q, approach.use, approach.abscissa)))
      continue;
    double qxyz[3];
    q.GetGlobalCoordinates(qxyz);
    VyrQel2DPointOnSupport pm;
    VyrQel2DPointOnSupport pp;
    bool walked = true;
    // Takes one point a tenth of dist behind the approach point and one the same distance ahead.
    // ComputeStep is given the whole contour because the step may run onto a neighbouring use.
    for (auto [step, onSupport] : {std::pair{-0.1 * dist, &pm}, std::pair{0.1 * dist, &pp}})
    {
      VyrQelTopEdgeUse* reached = nullptr;
      double reachedAbscissa = 0.0;
      walked = walked &&
               SUCCEEDED(VyrQelTopologyServices::ComputeStep(contour->EdgeUses, approach.use, approach.abscissa, step,
                                                             reached, reachedAbscissa)) &&
               reached && reached->GetEdge() &&
               SUCCEEDED(reached->GetEdge()->PlacePointOnSupportFromUse(*onSupport, reached, reachedAbscissa));
    }
    if (!walked)
      continue;
    VyrQelTessCurve* path = q.ComputePath(point, nullptr);
    if (!path || LengthOf(path) < kShortPath * dist || TurnsBack(path))
    {
      ReleasePath(path);
      continue;
    }
    double txyz[3];
    int segment = 0;
    path->GetCoorOnTess(dist, segment, txyz);
    ReleasePath(path);

    double normal[3];
    double nm[3];
    double np[3];
    pm.EvalDirection(nm);
    pp.EvalDirection(np);
    // The mean of the two directions serves as the normal; if they cancel out, the one at the
    // approach point is used.
    for (int k = 0; k < 3; ++k)
      normal[k] = nm[k] + np[k];
    if (!Normalise(normal))
      q.EvalDirection(normal);
    double pmxyz[3];
    double ppxyz[3];
    pm.GetGlobalCoordinates(pmxyz);
    pp.GetGlobalCoordinates(ppxyz);
    const double angle = VyrQelMath::GetAngle(qxyz, ppxyz, pmxyz, normal, kAngleTolerance);
    const double angp = VyrQelMath::GetAngle(qxyz, txyz, pmxyz, normal, kAngleTolerance);
    const double angs = VyrQelMath::GetAngle(qxyz, ppxyz, txyz, normal, kAngleTolerance);
    if (angp < kSectorMargin || angp > 360.0 - kSectorMargin || angs < kSectorMargin ||
        angs > 360.0 - kSectorMargin)
      continue;
    Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint: angp + angs - angle = %f, angp = %f, angs = %f, angle %f \n",
          angs + angp - angle, angp, angs, angle);
    // If the path leaves between the two boundary points, its two angles add up to the whole one.
    // With angle 180 and angp = angs = 90, d1 is 0 and d2 is 360, so the side is 1. With both at
    // 270, d1 is 360 and d2 is 0, so it is -1.
    const double d1 = (angs + angp) - angle;
    const double d2 = ((360.0 - angs) + (360.0 - angp)) - (360.0 - angle);
    side = std::fabs(d1) < std::fabs(d2) ? 1 : -1;
    // Inside is checked from the approach point that found it; anything else from the boundary
    // point itself.
    if (side == 1)
    {
      checkUse = approach.use;
      checkAbscissa = approach.abscissa;
      break;
    }
    // With several approaches, an outside answer is kept for now while the next approach may still
    // find inside.
    if (!single)
      continue;
    // The boundary use alone says outside: an edge of one use leaves it open, an inner edge of the
    // sub-face makes it inside.
    int uses = 0;
    bool inner = true;
    VyrQelTopEdgeUseIterator iterator(edge, 0, nullptr);
    for (VyrQelTopEdgeUse* use = iterator.Next(); use; use = iterator.Next())
    {
      ++uses;
      SubFaceContour* holder = ContourOf(use);
      inner = inner && holder && holder->Owner == subFace;
    }
    if (uses == 1)
    {
      side = 0;
      break;
    }
    if (uses >= 2 && inner)
    {
      side = 1;
      break;
    }
  }

  // Check the side along a path from the boundary to the point.
  VyrQelTopEdge* checkEdge = checkUse ? checkUse->GetEdge() : nullptr;
  VyrQelTessCurve* checkCurve = TessellationOf(checkEdge);
  if (side == 0 || !checkCurve || checkAbscissa < 0.0 || checkAbscissa > LengthOf(checkCurve))
  {
    side = 0;
    Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint: D\351termination initiale KO \n");
    return S_FALSE;
  }
  VyrQel2DPointOnSupport start;
  if (FAILED(checkEdge->PlacePointOnSupportFromUse(start, checkUse, checkAbscissa)))
  {
    side = 0;
    return S_FALSE;
  }
  double sxyz[3];
  start.GetGlobalCoordinates(sxyz);
  // Used in the traces alone; the tests below rely on the length of the path.
  const double straight = std::sqrt((sxyz[0] - target[0]) * (sxyz[0] - target[0]) +
                                    (sxyz[1] - target[1]) * (sxyz[1] - target[1]) +
                                    (sxyz[2] - target[2]) * (sxyz[2] - target[2]));
  VyrQelTessCurve* path = start.ComputePath(point, nullptr);
  if (!path)
  {
    side = 0;
    Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : ComputePath KO dist = %f: ptDeb ( %f, %f ,%f) ptFin ( %f, %f "
          ",%f) \n",
          straight, sxyz[0], sxyz[1], sxyz[2], target[0], target[1], target[2]);
    return S_FALSE;
  }
  const double pathLength = LengthOf(path);
  if (pathLength < kShortPath * dist)
  {
    side = 0;
    Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : ComputePath longueur =%f, dist = %f: ptDeb ( %f, %f ,%f) "
          "ptFin ( %f, %f ,%f) \n",
          pathLength, dist, sxyz[0], sxyz[1], sxyz[2], target[0], target[1], target[2]);
    ReleasePath(path);
    return S_FALSE;
  }
  VyrMathBox pathBox;
  path->Get3DBoundingBox(pathBox);

  // Each edge is intersected once, although both its uses may be met. Otherwise one crossing would
  // reverse the side twice and cancel itself. FindOrAdd returns 1 for a new entry.
  VyrQelHashPTab seen(100, 8);
  const unsigned vertexTag = vertex ? vertex->GetTag() : 0u;
  for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
    for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
    {
      VyrQelTopEdge* crossed = u ? u->GetEdge() : nullptr;
      if (!crossed || seen.FindOrAdd(crossed) != 1)
        continue;
      VyrQelTopEdgeUseIterator iterator(crossed, 0, nullptr);
      VyrQelTopEdgeUse* first = iterator.Next();
      VyrQelTopEdgeUse* second = first ? iterator.Next() : nullptr;
      SubFaceContour* firstContour = first ? ContourOf(first) : nullptr;
      SubFaceContour* secondContour = second ? ContourOf(second) : nullptr;
      // Only an edge between two different sub-faces changes the side when crossed. An edge with
      // the same owner on both sides is passed over.
      if (!firstContour || !secondContour || firstContour->Owner == secondContour->Owner)
        continue;
      VyrQelTessCurve* crossedCurve = TessellationOf(crossed);
      if (!crossedCurve)
        continue;
      VyrMathBox crossedBox;
      crossedCurve->Get3DBoundingBox(crossedBox);
      if (!crossedBox.IsIntersecting(pathBox, dist))
        continue;
      const double crossedLength = LengthOf(crossedCurve);
      auto intersections = std::make_unique<VyrQelTessCurveInt>();
      HRESULT result = intersections->Initialize(path, crossedCurve, crossed, TessCurvePointIntersection);
      if (SUCCEEDED(result))
        result = path->ComputeIntersections(crossedCurve, 0.0, pathLength, 0.0, crossedLength, dist,
                                            intersections.get(), 0);
      if (FAILED(result))
      {
        Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : Echec ComputeIntersections pour l'edge =%u dist = %f: "
              "ptDeb ( %f, %f ,%f) ptFin ( %f, %f ,%f) \n",
              crossed->GetTag(), dist, sxyz[0], sxyz[1], sxyz[2], target[0], target[1], target[2]);
        // From here on, each early return frees both the intersections and the path and sets side
        // back to 0.
        intersections->Remove();
        ReleasePath(path);
        side = 0;
        return S_FALSE;
      }
      if (FAILED(intersections->Compute(dist)))
      {
        Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : Echec au Compute de l'intersection pour l'edge =%u dist "
              "= %f: ptDeb ( %f, %f ,%f) ptFin ( %f, %f ,%f) \n",
              crossed->GetTag(), dist, sxyz[0], sxyz[1], sxyz[2], target[0], target[1], target[2]);
        intersections->Remove();
        ReleasePath(path);
        side = 0;
        return S_FALSE;
      }
      for (int i = 1; i <= intersections->GetNbInt(); ++i)
      {
        double onPath[3];
        double onEdge[3];
        double gap = 0.0;
        int kind1 = 0;
        int kind2 = 0;
        if (FAILED(intersections->GetInt(i, onPath, onEdge, gap, kind1, kind2)))
          continue;
        const double pathAbscissa = onPath[2];
        const double edgeAbscissa = onEdge[2];
        // Crossings nearer than dist to the start are ignored, since the path begins on the
        // boundary itself. Each later one reverses the side: from 1, two crossings give -1 and
        // then 1 again.
        if (pathAbscissa >= dist)
        {
          if (gap <= kCrossingGap)
          {
            side = -side;
            Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : Inversion du positionnement pour edge = %u ,absc = "
                  "%f, vertex = %u intersection avec edge = %u, abscPath = %f ( length path = %f), abscEdge = %f ( "
                  "length edge = %f), dist = %f, ptDeb ( %f, %f ,%f) ptFin ( %f, %f ,%f)\n",
                  checkEdge->GetTag(), checkAbscissa, vertexTag, crossed->GetTag(), pathAbscissa, pathLength,
                  edgeAbscissa, crossedLength, dist, sxyz[0], sxyz[1], sxyz[2], target[0], target[1], target[2]);
          }
          else
            Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : Intersection trop distante pour edge = %u ,absc = "
                  "%f, vertex = %u intersection avec edge = %u, abscPath = %f ( length path = %f), abscEdge = %f ( "
                  "length edge = %f), dist = %f, ptDeb ( %f, %f ,%f) ptFin ( %f, %f ,%f)\n",
                  checkEdge->GetTag(), checkAbscissa, vertexTag, crossed->GetTag(), pathAbscissa, pathLength,
                  edgeAbscissa, crossedLength, dist, sxyz[0], sxyz[1], sxyz[2], target[0], target[1], target[2]);
        }
        else if (pathAbscissa > eps)
          Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : Intersection proche absc = %f de la premi\350re "
                "extr\351mit\351 du path pour l'edge %u \n",
                pathAbscissa, crossed->GetTag());
      }
      intersections->Remove();
    }
  ReleasePath(path);
  return S_OK;
}

// Finds the closest point on each edge of the sub-face and asks LocatePoint from the nearest
// outwards. Two inside answers end the search with side 1. Otherwise side is the answer of the
// last use tried, and a failure from LocatePoint is returned at once.
long VyrQelTopActivateEdgeAlgorithms::IsPointInside(SubFace* subFace, const VyrQelPointOnSupport* point, double dist,
                                                    int& side)
{
  side = 0;
  // The kind of point is checked here because the static_cast below does not check it.
  if (!subFace || !point || !point->Is2DPointOnSupport())
    return E_INVALIDARG;
  const auto* onSupport = static_cast<const VyrQel2DPointOnSupport*>(point);
  int count = 0;
  for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
    count += c->EdgeUses.Size();
  if (count == 0)
    return VYR_FAIL("the sub-face's contours have no use");
  double xyz[3];
  onSupport->GetGlobalCoordinates(xyz);

  std::vector<VyrQelTopEdgeUse*> uses;
  std::vector<double> abscissas;
  std::vector<double> distances;
  try
  {
    for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
    {
      const VyrQelTopEdge* last = nullptr;
      for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
      {
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        VyrQelTessCurve* curve = TessellationOf(edge);
        // Edges shorter than dist are left out, and so is a use whose edge is the one just taken
        // in the same contour.
        if (!edge || edge == last || edge->GetLengthOnTess() < dist || !curve)
          continue;
        last = edge;
        double closest[3];
        double s = 0.0;
        double d = 0.0;
        curve->ClosestPoint(xyz, closest, s, d);
        uses.push_back(use);
        abscissas.push_back(s);
        distances.push_back(d);
      }
    }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // uses and abscissas keep their order and are read through these zero-based indices. If every
  // edge was left out, the table is empty and the call returns S_OK with side 0.
  std::vector<int> order(distances.size());
  if (!distances.empty())
    VyrQelSort::SortTab(static_cast<int>(distances.size()), distances.data(), order.data());
  int insideAnswers = 0;
  for (int index : order)
  {
    const long result = LocatePoint(onSupport, uses[index], abscissas[index], dist, side);
    if (FAILED(result))
      return result;
    if (side == 1 && ++insideAnswers == 2)
      break;
  }
  return S_OK;
}

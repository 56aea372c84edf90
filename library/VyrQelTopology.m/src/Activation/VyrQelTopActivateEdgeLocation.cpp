// Locating points and contours in the sub-faces of a face, on the tessellated support.
#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopActivateEdgeTools.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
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

constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr double kAngleTolerance = 1e-6;
constexpr double kSectorMargin = 20.0;
constexpr double kTurnBack = 0.999;
constexpr double kShortPath = 0.001;
constexpr double kCrossingGap = 0.0005;
constexpr double kToleranceOfSize = 0.01;
constexpr int kFaceCreatedFromHole = 0x2000;
constexpr int kFaceSewnOnSupport = 0x8000;
constexpr int kMaximalDomainsOnFace = 10;
constexpr int kNearestPairs = 10;

// Traces written only while topology printing is on.
template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTopPrint::Get())
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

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
  delete[] xyz;
  return back;
}

// The current uses of a use, in the order in which the use runs.
void CurrentUsesInOrder(VyrQelTopEdgeUse* use, VyrQelArrayOfPtr& current)
{
  VyrQelArrayOfPtr work;
  current.RemoveAll();
  use->GetCurrentEdgeUses(current, work);
  if (!use->IsPositive())
    current.Reverse();
}

bool IsMergeBounded(VyrQelTopEdge* edge, VyrQelTopVertex* first, VyrQelTopVertex* second)
{
  return edge->IsEdgeType(kVyrActivationMergeEdge) || first->IsVertexType(kVyrActivationMergeVertex) ||
         second->IsVertexType(kVyrActivationMergeVertex);
}
}  // namespace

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

  VyrQelTopVertex* vertex = nullptr;
  if (length <= eps)
    vertex = abscissa < length - abscissa ? v1 : v2;
  else if (abscissa <= 10.0 * eps)
    vertex = v1;
  else if (abscissa >= length - 10.0 * eps)
    vertex = v2;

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
    Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint: Détermination initiale KO \n");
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
          Print("VyrQelTopActivateEdgeAlgorithms::LocatePoint : Intersection proche absc = %f de la première "
                "extrémité du path pour l'edge %u \n",
                pathAbscissa, crossed->GetTag());
      }
      intersections->Remove();
    }
  ReleasePath(path);
  return S_OK;
}

long VyrQelTopActivateEdgeAlgorithms::IsPointInside(SubFace* subFace, const VyrQelPointOnSupport* point, double dist,
                                                    int& side)
{
  side = 0;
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

long VyrQelTopActivateEdgeAlgorithms::LocateInDomain(VyrQelArrayOfPtr& contours, VyrQelArrayOfPtr& candidates,
                                                     VyrQelMapPtrToPtr& edgeBoxes, SubFaceContour*& located,
                                                     SubFace*& subFace)
{
  located = nullptr;
  subFace = nullptr;
  if (!_Manager || contours.IsEmpty() || candidates.IsEmpty())
    return E_INVALIDARG;

  // By boxes: a contour inside the box of exactly one candidate.
  std::vector<VyrMathBox> boxes;
  VyrQelArrayOfPtr boundaries(0, 1);
  VyrQelArrayOfPtr faces(0, 1);
  bool boxesHad = true;
  for (SubFace* candidate : VyrTyped<SubFace>(candidates))
  {
    VyrMathBox box;
    box.SetToEmpty();
    for (SubFaceContour* contour : VyrTyped<SubFaceContour>(candidate->Contours))
    {
      if (!contour)
      {
        boxesHad = false;
        continue;
      }
      box.AddInside(contour->GetBox());
      if (contour->Flags & SubFaceContour::ActiveBoundary)
        boundaries.Append(contour);
    }
    for (VyrQelTopologicalObject* face : candidate->Faces)
      faces.Append(face);
    boxesHad = boxesHad && !box.IsEmpty();
    box.Inflate(_Tolerance);
    boxes.push_back(box);
  }
  if (boxesHad)
  {
    int pairs = 0;
    SubFaceContour* pairContour = nullptr;
    SubFace* pairSubFace = nullptr;
    for (SubFaceContour* contour : VyrTyped<SubFaceContour>(contours))
    {
      const VyrMathBox box = contour->GetBox();
      if (box.IsEmpty())
        continue;
      for (int i = 1; i <= candidates.Size(); ++i)
        if (boxes[static_cast<std::size_t>(i - 1)].IsContaining(box))
        {
          ++pairs;
          pairContour = contour;
          pairSubFace = static_cast<SubFace*>(candidates[i]);
        }
    }
    if (pairs == 1)
    {
      located = pairContour;
      subFace = pairSubFace;
      return S_OK;
    }
  }

  // By the nearest pairs of uses between the contours and the boundaries of the candidates.
  struct Pair
  {
    SubFaceContour* contour;
    VyrQelTopEdgeUse* use;
    double abscissa;
    VyrQelTopEdgeUse* boundaryUse;
    double boundaryAbscissa;
  };
  std::vector<Pair> pairs;
  std::vector<double> distances;
  try
  {
    for (SubFaceContour* b : VyrTyped<SubFaceContour>(boundaries))
      for (SubFaceContour* contour : VyrTyped<SubFaceContour>(contours))
      {
        VyrQelTopEdgeUse* firstOut[kNearestPairs] = {};
        VyrQelTopEdgeUse* secondOut[kNearestPairs] = {};
        double firstAbscissas[kNearestPairs] = {};
        double secondAbscissas[kNearestPairs] = {};
        double found_distances[kNearestPairs] = {};
        int found = 0;
        if (FAILED(VyrQelTopologyServices::GetMinDistanceBetweenContours(
                _Manager, contour->EdgeUses, b->EdgeUses, kNearestPairs, 0, &edgeBoxes, found, firstOut,
                firstAbscissas, secondOut, secondAbscissas, found_distances)))
          continue;
        for (int i = 0; i < std::min(found, kNearestPairs); ++i)
        {
          if (!firstOut[i] || !secondOut[i])
            continue;
          pairs.push_back({contour, firstOut[i], firstAbscissas[i], secondOut[i], secondAbscissas[i]});
          distances.push_back(found_distances[i]);
        }
      }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  std::vector<int> order(distances.size());
  if (!distances.empty())
    VyrQelSort::SortTab(static_cast<int>(distances.size()), distances.data(), order.data());

  std::vector<VyrQelTessFace*> tessFaces;
  for (VyrQelTopFace* f : VyrTyped<VyrQelTopFace>(faces))
    if (VyrQelTessFace* tessFace = f->GetTessFace())
      tessFaces.push_back(tessFace);
  _Manager->ActivateAllTessFace(static_cast<int>(tessFaces.size()), tessFaces.data());

  for (int index : order)
  {
    const Pair& pair = pairs[static_cast<std::size_t>(index)];
    VyrQelTopEdge* edge = pair.use->GetEdge();
    if (!edge)
      continue;
    const double length = edge->GetLengthOnTess();
    double abscissa = pair.abscissa;
    if (length <= 2.0 * _Tolerance)
      abscissa = length - abscissa <= abscissa ? 0.75 * length : 0.25 * length;
    else
      abscissa = std::clamp(abscissa, _Tolerance, length - _Tolerance);
    VyrQel2DPointOnSupport point;
    if (FAILED(edge->PlacePointOnSupportFromUse(point, pair.use, abscissa)))
      continue;
    int side = 0;
    const long result = LocatePoint(&point, pair.boundaryUse, pair.boundaryAbscissa, _Tolerance, side);
    if (FAILED(result))
      return result;
    SubFaceContour* boundary = ContourOf(pair.boundaryUse);
    SubFace* holder = boundary ? boundary->Owner : nullptr;
    if (side == 1 && holder)
    {
      located = pair.contour;
      subFace = holder;
      return S_OK;
    }
    if (side == -1 && candidates.Size() == 2 && holder)
    {
      located = pair.contour;
      subFace = static_cast<SubFace*>(candidates[1] == holder ? candidates[2] : candidates[1]);
      return S_OK;
    }
  }
  return S_FALSE;
}

long VyrQelTopActivateEdgeAlgorithms::IsValidFaceForComputation(VyrQelTopFace* face, VyrQelHashPTab& vertices,
                                                                unsigned char mergeTest, unsigned char& valid)
{
  valid = 0;
  if (!face)
    return E_INVALIDARG;
  if (face->IsFlagged(kFaceCreatedFromHole) && face->IsFlagged(kFaceSewnOnSupport))
    return S_OK;
  VyrQelArrayOfPtr current;
  // Whether a use's current uses run along a merge edge or end at a merge vertex.
  auto mergedCurrentUses = [&](VyrQelTopEdgeUse* use, bool collect) {
    CurrentUsesInOrder(use, current);
    for (VyrQelTopEdgeUse* currentUse : VyrTyped<VyrQelTopEdgeUse>(current))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      currentUse->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      if (collect)
        vertices.FindOrAdd(start);
      if (mergeTest && currentUse->GetEdge() && IsMergeBounded(currentUse->GetEdge(), start, end))
        return true;
    }
    return false;
  };

  for (auto* contour = face->GetLastContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetPrev()))
  {
    const bool backAndForth = contour->IsAnEdgeAR() != 0;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
        continue;
      if (!backAndForth)
      {
        if (!edge->IsExternal())
        {
          if (mergedCurrentUses(use, true))
            return S_OK;
          continue;
        }
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        use->GetCurrentVertices(start, end);
        if (!start || !end)
          continue;
        if (mergeTest && (start->IsVertexType(kVyrActivationMergeVertex) || end->IsVertexType(kVyrActivationMergeVertex)))
          return S_OK;
        vertices.FindOrAdd(start);
        continue;
      }
      if (mergeTest && mergedCurrentUses(use, false))
        return S_OK;
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      use->GetCurrentVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* vertex : ends)
      {
        if (!vertex)
          continue;
        VyrQelListOfTopologicalObject faces;
        vertex->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
        faces.RemoveDuplicate();
        const int variant = !faces.Contains(face) ? 0 : (faces.Size() > 1 && !vertices.IsIn(vertex) ? 1 : -1);
        if (variant < 0)
          continue;
        VyrQelTraceServices::_Print->TraPrint(
            variant == 0 ? "VyrQelTopActivateEdgeAlgorithms::IsValidFaceForComputation: Not possible for edge to "
                           "activate = %u : vertex = %u of edge on face = %u is not seen by face (0) = %u\n"
                         : "VyrQelTopActivateEdgeAlgorithms::IsValidFaceForComputation: Not possible for edge to "
                           "activate = %u : vertex = %u of edge on face = %u is not seen by face (1) = %u\n",
            _Edge ? _Edge->GetTag() : 0u, vertex->GetTag(), edge->GetTag(), face->GetTag());
        return S_OK;
      }
    }
  }
  valid = 1;
  return S_OK;
}

long VyrQelTopActivateEdgeAlgorithms::FindDomain(const VyrQel2DPointOnSupport* point, double dist,
                                                 VyrQelTopDomain*& domain)
{
  domain = nullptr;
  if (!point)
    return E_INVALIDARG;
  VyrQelTessFace* tessFace = point->GetTessFace();
  auto* face = tessFace ? static_cast<VyrQelTopFace*>(tessFace->GetOwner()) : nullptr;
  if (!face)
    return S_OK;

  int active = 0;
  VyrQelTopDomain* last = nullptr;
  for (int i = 0; i < face->GetNumberOfDomain(); ++i)
    if (VyrQelTopDomain* candidate = face->GetIemeDomain(i); candidate && candidate->IsActive())
    {
      ++active;
      last = candidate;
    }
  if (active == 0 || active > kMaximalDomainsOnFace)
    return VYR_FAIL("the face has no active domain, or too many");
  if (active == 1)
  {
    domain = last;
    return S_OK;
  }

  domain = nullptr;
  _Manager = face->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_UNEXPECTED;
  _Tolerance = kToleranceOfSize * specifications->GetMaxSize();

  VyrQelHashPTab vertices(100, 192);
  unsigned char valid = 0;
  if (FAILED(IsValidFaceForComputation(face, vertices, 1, valid)) || !valid)
    return VYR_FAIL("the face is not valid for the computation");

  VyrQelHashPTab faceEdges(100, 8);
  VyrQelArrayOfPtr faceUses;
  VyrQelMapPtrToPtr useFaces(80, 8);
  VyrQelArrayOfPtr current;
  for (auto* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use || !use->GetEdge())
        continue;
      current.RemoveAll();
      if (use->GetEdge()->IsExternal())
        current.Append(use);
      else
        CurrentUsesInOrder(use, current);
      for (VyrQelTopEdgeUse* taken : VyrTyped<VyrQelTopEdgeUse>(current))
      {
        faceEdges.FindOrAdd(taken->GetEdge());
        faceUses.Append(taken);
        useFaces.Add(taken, face);
        VyrActivationSet(_FaceOfEdgeUse, taken, face);
      }
    }

  VyrQelArrayOfPtr subFaces;
  VyrQelArrayOfPtr scratch(1024);
  int remaining = faceEdges.Size();
  long result = UpdateListOfSubFaces(face, faceUses, faceEdges, remaining, subFaces, scratch);
  if (FAILED(result))
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::FindDomain : UpdateListOfSubFaces failed for face = %u\n", face->GetTag());
  if (SUCCEEDED(result))
  {
    result = BuildDomainsFromFaces(face, faceEdges, remaining, subFaces, useFaces);
    if (FAILED(result))
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::FindDomain : BuildDomainFromFaces failed for face = %u\n", face->GetTag());
  }
  if (SUCCEEDED(result))
  {
    SubFace* inside = nullptr;
    int insideCount = 0;
    for (SubFace* s : VyrTyped<SubFace>(subFaces))
    {
      int side = 0;
      if (SUCCEEDED(IsPointInside(s, point, dist, side)) && side == 1)
      {
        ++insideCount;
        inside = s;
      }
    }
    if (insideCount == 1)
    {
      // The domain is read from the domain contours of the current uses of the sub-face's boundary.
      for (SubFaceContour* c : VyrTyped<SubFaceContour>(inside->Contours))
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
        {
          VyrQelTopEdgeUse* currentUse = u ? u->GetCurrentEdgeUse() : nullptr;
          if (!currentUse)
            continue;
          VyrQelTopDomainContour* contour = currentUse->GetContour();
          if (!contour)
          {
            domain = nullptr;
            continue;
          }
          if (VyrQelTopDomain* parent = contour->GetDomain())
          {
            domain = parent;
            break;
          }
        }
    }
    else
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::FindDomain : IsPointInside failed for face = %u\n", face->GetTag());
  }
  _Manager->ActivateAllTessFace(0, nullptr);
  return result;
}

// Location on the support: the position of a point on a triangle, the walk from a start location,
// and the exhaustive and grid searches. The boundary tour and the moves onto current faces are in
// VyrQelTessSupportBoundaryTour.cpp.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessSupport.h"

#include "VyrQelGrid.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTessContourTours.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessFaceGrids.h"
#include "VyrQelTessFrozenSupport.h"
#include "VyrQelTessKeptTours.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleFrame.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportLocation";
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kInside = 1e-10;
constexpr double kAlmostOne = 0.9999999999;
constexpr double kGridFactors[] = {10, 20, 30, 40, 50, 75, 100, 125, 150, 200};
constexpr double kReachMargin = VyrQelTessFaceGrids::kReachMargin;

using Frame = VyrQelTessTriangleFrame;
using Tours = VyrQelTessContourTours;
using Tour = Tours::Tour;

bool IsCurrent(const VyrQelTessTriangle* triangle)
{
  return triangle && triangle->face && triangle->face->IsActive();
}

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

int Mod3(int i)
{
  return (i % 3 + 3) % 3;
}

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

// Whether a box of six values (low then high) lies within `reach` of p on every axis.
template <class Value>
bool BoxNear(const Value* box, const double p[3], double reach)
{
  for (int k = 0; k < 3; ++k)
    if (p[k] < box[k] - reach || p[k] > box[k + 3] + reach)
      return false;
  return true;
}

// Whether every point of the triangle is farther than `reach` from p, seen on one axis of the box of
// its corners or, `together`, also on the three at once (the box's distance). The margin, far above
// the rounding of a point computed on the triangle, makes sure that a triangle left out for it could
// not have come nearer than `reach`.
bool OutOfReach(const VyrQelTessTriangle* triangle, const double p[3], double reach, bool together = true)
{
  const VyrQelTessNode* const* corners = triangle->nodes;
  if (!corners[0] || !corners[1] || !corners[2])
    return false;
  double gaps = 0.0;  // the squared distance from p to the box
  double widest = 0.0;
  for (int k = 0; k < 3; ++k)
  {
    const double low = std::min({corners[0]->xyz[k], corners[1]->xyz[k], corners[2]->xyz[k]});
    const double high = std::max({corners[0]->xyz[k], corners[1]->xyz[k], corners[2]->xyz[k]});
    const double margin = kReachMargin * (1.0 + std::fabs(p[k]) + std::max(std::fabs(low), std::fabs(high)));
    if (low - p[k] > reach + margin || p[k] - high > reach + margin)
      return true;
    const double gap = std::max({low - p[k], p[k] - high, 0.0});
    gaps += gap * gap;
    widest = std::max(widest, margin);
  }
  // Three margins: one for each axis's gap.
  const double limit = reach + 3.0 * widest;
  return together && gaps > limit * limit;
}
}  // namespace

// -- Positions on a triangle ---------------------------------------------------------------------------

int VyrQelTessSupport::ComputePositionOnTriangle(const double p[3], VyrQelTessTriangle* triangle,
                                                 double weights[3]) const
{
  if (!triangle)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL Triangle\"", E_FAIL);
    return 0;
  }
  const Frame frame(triangle, Frame::Degenerate::Zero);
  if (!frame.valid)
    return 0;
  double u = 0.0;
  double v = 0.0;
  frame.Local(ToVector(p) - frame.p0, u, v);
  const double w = 1.0 - u - v;
  weights[0] = u;
  weights[1] = v;
  weights[2] = w;
  int flag = 0;
  if (u < kInside)
  {
    const double t = u * frame.b / frame.DivisorC() + v;
    if (t <= kInside)
      flag = -1;
    else if (t >= kAlmostOne)
      flag = -3;
    else
    {
      weights[0] = 0.0;
      weights[1] = t;
      weights[2] = 1.0 - t;
      return 3;
    }
  }
  if (v < kInside && flag != -3)
  {
    const double t = v * frame.b / frame.DivisorA() + u;
    if (t < kInside)
      flag = -1;
    else if (t > kAlmostOne)
      flag = -2;
    else
    {
      weights[0] = t;
      weights[1] = 0.0;
      weights[2] = 1.0 - t;
      return 1;
    }
  }
  if (w < kInside && flag != -1)
  {
    double denominator = frame.a + frame.c - 2.0 * frame.b;
    if (denominator < Frame::kTinyDivisor)
      denominator = (frame.a * frame.a + frame.c * frame.c) * 1e-13;
    const double t = denominator > 0.0 ? (frame.c - frame.b) * w / denominator + u : u;
    if (t < kInside)
    {
      weights[0] = 0.0;
      weights[1] = 1.0;
      weights[2] = 0.0;
      return -3;
    }
    if (t > kAlmostOne)
    {
      weights[0] = 1.0;
      weights[1] = 0.0;
      weights[2] = 0.0;
      return -2;
    }
    weights[0] = t;
    weights[1] = 1.0 - t;
    weights[2] = 0.0;
    return 2;
  }
  switch (flag)
  {
  case -1:
    weights[0] = 0.0;
    weights[1] = 0.0;
    weights[2] = 1.0;
    break;
  case -2:
    weights[0] = 1.0;
    weights[1] = 0.0;
    weights[2] = 0.0;
    break;
  case -3:
    weights[0] = 0.0;
    weights[1] = 1.0;
    weights[2] = 0.0;
    break;
  default:
    break;
  }
  return flag;
}

HRESULT VyrQelTessSupport::ComputePositionOnTriangle(VyrQel2DPointOnSupport* point) const
{
  if (!point)
    return E_INVALIDARG;
  VyrQelTessTriangle* triangle = point->GetTessTriangle();
  if (!triangle)
    return E_UNEXPECTED;
  if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
    return VYR_FAIL("the triangle lacks a node");
  double xyz[3];
  point->GetCoordinates(xyz);
  double weights[3];
  ComputePositionOnTriangle(xyz, triangle, weights);
  point->SetTessCoordinates({weights[0], weights[1], triangle});
  return S_OK;
}

void VyrQelTessSupport::GetGlobalCoordinates(const VyrQelTessCoordinates* location, double xyz[3]) const
{
  if (!location || !location->triangle)
    return;
  const Frame frame(location->triangle, Frame::Degenerate::Small);
  if (!frame.valid)
    return;
  frame.Point(location->u, location->v).GetCoord(xyz);
}

double VyrQelTessSupport::ComputeEdgeDistance(const double p[3], VyrQelTessTriangle* triangle,
                                              int sideNumber) const
{
  if (!triangle)
    VyrFatalErrorSimple("Triangle", kSource, __LINE__);
  const VyrQelTessNode* a = triangle->nodes[Mod3(sideNumber - 1)];
  const VyrQelTessNode* b = triangle->nodes[Mod3(sideNumber)];
  if (!a || !b)
    return 1e50;
  const VyrMathVector e = b->Position() - a->Position();
  const VyrMathVector d = ToVector(p) - a->Position();
  const double length2 = e * e;
  const double m = d * e;
  if (m < 0.0)
    return d * d;
  if (m > length2)
    return d * d + length2 - 2.0 * m;
  return d * d - (length2 > 0.0 ? m * m / length2 : 0.0);
}

// -- The walk --------------------------------------------------------------------------------------------

void VyrQelTessSupport::ComputeLocalCoordinates(const double p[3], VyrQelTessCoordinates* location) const
{
  if (!location)
    VyrFatalErrorSimple("Coordinates", kSource, __LINE__);
  VyrQelTessTriangle* triangle = location->triangle;
  if (!triangle)
    return;
  double weights[3];
  int position = ComputePositionOnTriangle(p, triangle, weights);
  location->u = weights[0];
  location->v = weights[1];

  VyrQelTessTriangle* lastTriangle = nullptr;
  int lastMark = -1;
  const int bound = _numberOfTriangles + 100;
  for (int steps = 1; steps != bound; ++steps)
  {
    if (position == 0)
      return;
    const int k = std::abs(position);
    const bool onSide = position > 0;
    int mark = triangle->nodes[k - 1] ? triangle->nodes[k - 1]->number : -1;
    if (onSide)
    {
      const int first = mark;
      mark = triangle->nodes[k % 3] ? triangle->nodes[k % 3]->number : -1;
      if (first == lastMark)
        mark = first;
    }
    const int side = k - 1;
    int nextSide = -1;
    VyrQelTessTriangle* next = triangle->GetNextActiveInAdjacency(side, &nextSide);
    if (next && triangle->IsNonManifold(side) && next->GetNextActiveInAdjacency(nextSide) != triangle)
    {
      double g[3];
      GetGlobalCoordinates(location, g);
      const VyrMathVector d = ToVector(p) - ToVector(g);
      next = nullptr;
      if (d * d > kEpsilon)
      {
        VyrQelTessTriangle* best = nullptr;
        int bestSide = 0;
        const double direction[3] = {d[0], d[1], d[2]};
        GetBestTriangleOnEdge(direction, triangle, k, best, bestSide);
        next = (best == triangle && bestSide == k) ? nullptr : best;
      }
    }
    if (!next)
    {
      if (onSide)
        return;  // the point lies beyond a free side
      // Turn around the node to the boundary triangle of its fan.
      int direction = 1;
      int turnSide = side;
      VyrQelTessTriangle* current = triangle;
      bool stop = false;
      for (int guard = 0; guard < bound; ++guard)
      {
        turnSide = direction > 0 ? Mod3(turnSide - 1) : Mod3(turnSide + 1);
        const int type = current->GetType(turnSide);
        if (type == static_cast<int>(VyrQelTessSideType::Reversed))
          direction = -direction;
        int code = -1;
        VyrQelTessTriangle* across = current->GetNextActiveInAdjacency(turnSide, &code);
        if (type == static_cast<int>(VyrQelTessSideType::NonManifold) && across)
        {
          stop = true;
          break;
        }
        if (across == triangle)
        {
          next = triangle;
          break;
        }
        if (!across)
        {
          next = current;
          break;
        }
        current = across;
        turnSide = code;
      }
      if (stop || !next)
        return;
    }
    if (next == lastTriangle)
    {
      if (mark == lastMark)
        return;
      lastMark = mark;
      lastTriangle = next;
    }
    else if (mark != lastMark || (onSide && triangle != lastTriangle))
    {
      lastMark = mark;
      lastTriangle = next;
    }
    triangle = next;
    location->triangle = next;
    position = ComputePositionOnTriangle(p, next, weights);
    location->u = weights[0];
    location->v = weights[1];
  }
  if (VyrTrace* print = Print())
    print->TraPrint("*** Pb CPU Loop in ComputeLocalCoordinates ***\n");
}

// -- Searches --------------------------------------------------------------------------------------------

double VyrQelTessSupport::GetLocalCoordinates(const double p[3], VyrQelTessCoordinates* location,
                                              VyrQelTessFace* face, int mode, double projection[3], int adjust)
{
  if (!location)
    VyrFatalErrorSimple("Coordinates", kSource, __LINE__);
  if (face)
    SetActiveFace(face);
  const VyrScopeExit restore([this, face] {
    if (face)
      ResetActiveFace();
  });

  if (location->triangle && !IsCurrent(location->triangle))
    FindAllowablePosition(location);
  if (!location->triangle)
  {
    VyrQelTessTriangle* start = nullptr;
    if (face)
      start = face->IsActive() && face->GetNumberOfTriangles() > 0 ? face->GetTriangles() : nullptr;
    else
      start = GetInitialTriangle(nullptr);
    if (!start)
      return kLargest;
    *location = {0.0, 0.0, start};
  }

  const VyrMathVector target = ToVector(p);
  double distance2 = 1e50;
  double previous = 1e50;
  FindBetterPosition(location, p, 0);

  // On a frozen support the faces' grids and the contours' tours are kept from one search to the next.
  VyrQelTessFrozenSupport* frozen = VyrQelTessFrozenSupport::Of(this);
  const Tours::NextSide tourStep = [this](VyrQelTessTriangle* triangle, int side, int& following) {
    return GetNextTriangleOnBoundary(triangle, side, following, 1, nullptr);
  };
  // A frozen support keeps its contours while the current faces stay; otherwise they are kept for the
  // faces current now (a face made the only active one for this search has its own), taken at the
  // first tour.
  const bool frozenTours = frozen && frozen->FacesStay() && !face;
  Tours* tours = nullptr;

  bool exhaustive = mode == static_cast<int>(VyrQelTessSearchMode::Exhaustive);
  if (!exhaustive)
  {
    bool finished = false;
    int moves = 0;
    for (int guard = 0; guard < _numberOfTriangles + 100 && !finished; ++guard)
    {
      ComputeLocalCoordinates(p, location);
      GetGlobalCoordinates(location, projection);
      distance2 = (target - ToVector(projection)).SquareNorm();
      if (adjust != 0 && distance2 > 25.0 * _repairTolerance2)
      {
        AdjustLocalCoordinates(p, location, projection);
        distance2 = (target - ToVector(projection)).SquareNorm();
      }
      if (distance2 < _sag2 || mode == static_cast<int>(VyrQelTessSearchMode::Walk))
        return std::sqrt(distance2);
      if (moves > 10 && distance2 > 0.999 * previous)
      {
        if (VyrTrace* print = Print())
          print->TraPrint("*** Pb CPU Loop in GetLocalCoordinates ***\n");
        return std::sqrt(distance2);
      }
      VyrQelTessTriangle* start = location->triangle;
      if (!start)
        VyrFatalErrorSimple("btri", kSource, __LINE__);

      // The boundary tour: along the free sides next to the location, the first one nearer than the
      // point's distance restarts the walk from there.
      int freeSide = -1;
      for (int i = 0; i < 3 && freeSide < 0; ++i)
        if (!start->GetNextActiveInAdjacency(i))
          freeSide = i;
      bool moved = false;
      if (freeSide >= 0)
      {
        if (!frozenTours && !tours)
          tours = &ToursOfCurrentFaces();
        int place = -1;
        const Tour* tour = frozenTours ? frozen->TourOf({start, freeSide + 1}, _numberOfNodes, tourStep, place)
                                       : tours->TourOf({start, freeSide + 1}, _numberOfNodes, tourStep, place);
        const double bound = 0.999 * distance2;
        VyrQelTessTriangle* nearer = nullptr;
        // A contour shorter than the support's nodes is toured whole without a warning: the same sides
        // in the same order, the runs too far to hold a nearer one passed over.
        if (tour && static_cast<int>(tour->sides.size()) <= _numberOfNodes)
        {
          const int count = static_cast<int>(tour->sides.size());
          for (int step = 1; step < count && !nearer; ++step)
          {
            const int at = (place + step) % count;
            const int run = at / Tours::kTourRun;
            if (at % Tours::kTourRun == 0 && count - step >= std::min(Tours::kTourRun, count - at) &&
                Tours::RunIsFarther(tour->runs[static_cast<std::size_t>(run)], p, bound))
            {
              step += std::min(Tours::kTourRun, count - at) - 1;
              continue;
            }
            const auto& [tourTriangle, tourSide] = tour->sides[static_cast<std::size_t>(at)];
            if (ComputeEdgeDistance(p, tourTriangle, tourSide) < bound)
              nearer = tourTriangle;
          }
          if (KeptAnswersAreChecked())
          {
            VyrQelTessTriangle* walked = WalkTourForNearerSide(p, start, freeSide, bound);
            if (KeptAnswerDiffers(walked != nearer))
              nearer = walked;
          }
        }
        else
          nearer = WalkTourForNearerSide(p, start, freeSide, bound);
        if (nearer)
        {
          location->triangle = nearer;
          ++moves;
          previous = distance2;
          moved = true;
        }
      }
      if (!moved)
        finished = true;
    }
    if (mode == static_cast<int>(VyrQelTessSearchMode::Full))
      exhaustive = true;
    else if (mode == static_cast<int>(VyrQelTessSearchMode::FullOnInternal))
      exhaustive = IsOnInternalEdge(location) != 0;
    if (!exhaustive)
      return std::sqrt(distance2);
  }

  // Exhaustive search, improving on the best found so far. A triangle whose box is out of reach of the
  // best distance cannot improve on it, and is passed over before its position is computed. Within a
  // face the reach is also bounded by the nearest of a few of the face's triangles near p: a triangle
  // farther than that one is not the face's nearest, so the face still gives its nearest triangle (the
  // first in the face's order of those as near) and leaves the search at the best it would have left.
  double best = distance2;
  double reach = std::sqrt(best);
  double faceReach = kLargest;
  bool boxDistance = true;  // off only to check the answers kept with it against those without
  auto tryTriangle = [&](VyrQelTessTriangle* triangle) {
    if (OutOfReach(triangle, p, std::min(reach, faceReach), boxDistance))
      return;
    if (TakeNearerOnTriangle(p, triangle, best, location, projection))
      reach = std::sqrt(best);
  };
  // A face's grid (the frozen support's, or the one kept while the support does not change) leaves
  // out, before the loop, triangles the loop would pass over, and gives the few near p that bound it.
  std::vector<int> near;
  auto tryEvery = [&](VyrQelTessFace* searched) {
    for (int t = 0; t < searched->GetNumberOfTriangles(); ++t)
      tryTriangle(&searched->GetTriangles()[t]);
  };
  auto tryNear = [&](VyrQelTessFace* searched) {
    for (const int t : near)
      tryTriangle(&searched->GetTriangles()[t]);
  };
  auto boundFace = [&](VyrQelTessFace* searched) {
    faceReach = kLargest;
    if (!(frozen ? frozen->Near(searched, p, near) : GridsOfFaces().Near(searched, p, near)))
      return;
    double bound = kLargest;
    for (const int t : near)
    {
      VyrQelTessCoordinates at{};
      double q[3];
      const double d2 = NearestOnTriangle(p, &searched->GetTriangles()[t], at, q);
      if (d2 < bound)
        bound = d2;
    }
    faceReach = std::sqrt(bound);
  };
  auto tryFace = [&](VyrQelTessFace* searched) {
    boundFace(searched);
    const double narrowed = std::min(reach, faceReach);
    const bool gridded = frozen ? frozen->Candidates(searched, p, narrowed, near)
                                : GridsOfFaces().Candidates(searched, p, narrowed, near);
    const auto tryNarrowed = [&] {
      if (gridded)
        tryNear(searched);
      else
        tryEvery(searched);
    };
    if (!KeptAnswersAreChecked())
    {
      tryNarrowed();
      faceReach = kLargest;
      return;
    }
    // Checking mode: the face tried from its grid, its bound and the box distance, then again whole,
    // unbounded and on each axis alone from the same state.
    const double bestBefore = best;
    const double reachBefore = reach;
    const VyrQelTessCoordinates locationBefore = *location;
    const VyrMathVector projectionBefore = ToVector(projection);
    tryNarrowed();
    const double keptBest = best;
    const VyrQelTessCoordinates keptLocation = *location;
    const VyrMathVector keptProjection = ToVector(projection);
    best = bestBefore;
    reach = reachBefore;
    faceReach = kLargest;
    *location = locationBefore;
    projectionBefore.GetCoord(projection);
    boxDistance = false;
    tryEvery(searched);
    boxDistance = true;
    KeptAnswerDiffers(keptBest != best || keptLocation.triangle != location->triangle ||
                      keptLocation.u != location->u || keptLocation.v != location->v ||
                      !(keptProjection == ToVector(projection)));
  };
  if (face)
    tryFace(face);
  else
  {
    for (int f = 0; f < _numberOfFaces; ++f)
    {
      VyrQelTessFace* candidate = _faces[f];
      if (!candidate || !candidate->IsActive() || candidate->GetNumberOfTriangles() == 0)
        continue;
      if (!BoxNear(candidate->GetFloatBox(), p, std::sqrt(best)))
        continue;
      tryFace(candidate);
    }
  }
  return std::sqrt(best);
}

double VyrQelTessSupport::NearestOnTriangle(const double p[3], VyrQelTessTriangle* triangle,
                                            VyrQelTessCoordinates& at, double q[3]) const
{
  double weights[3];
  ComputePositionOnTriangle(p, triangle, weights);
  at = {weights[0], weights[1], triangle};
  q[0] = q[1] = q[2] = 0.0;
  GetGlobalCoordinates(&at, q);
  return (ToVector(p) - ToVector(q)).SquareNorm();
}

bool VyrQelTessSupport::TakeNearerOnTriangle(const double p[3], VyrQelTessTriangle* triangle, double& best,
                                             VyrQelTessCoordinates* location, double projection[3]) const
{
  VyrQelTessCoordinates candidate{};
  double q[3];
  const double d2 = NearestOnTriangle(p, triangle, candidate, q);
  if (!(d2 < best))
    return false;
  *location = candidate;
  for (int k = 0; k < 3; ++k)
    projection[k] = q[k];
  best = d2;
  return true;
}

VyrQelTessTriangle* VyrQelTessSupport::WalkTourForNearerSide(const double p[3], VyrQelTessTriangle* start,
                                                             int freeSide, double bound) const
{
  VyrQelTessTriangle* tourTriangle = start;
  int tourSide = freeSide + 1;
  for (int steps = 0;;)
  {
    int nextSide = 0;
    VyrQelTessTriangle* next = GetNextTriangleOnBoundary(tourTriangle, tourSide, nextSide, 1, nullptr);
    if (!next || (next == tourTriangle && nextSide == tourSide))
      return nullptr;
    tourTriangle = next;
    tourSide = nextSide;
    // Back at the free side the tour started from: the whole contour was examined.
    if (tourTriangle == start && tourSide == freeSide + 1)
      return nullptr;
    if (ComputeEdgeDistance(p, tourTriangle, tourSide) < bound)
      return tourTriangle;
    ++steps;
    if (steps == _numberOfNodes)
      if (VyrTrace* print = Print())
        print->TraPrint("*** Pb CPU Loop GetNextTriangleOnBoundary *** nNbNodes = %i\n", _numberOfNodes);
    if (steps > _numberOfNodes)
      return nullptr;
  }
}

VyrQelTessFaceGrids& VyrQelTessSupport::GridsOfFaces()
{
  if (!_keptGrids || _keptGridsRevision != _revision)
  {
    if (!_keptGrids)
      _keptGrids = std::make_unique<VyrQelTessFaceGrids>();
    _keptGrids->Clear();
    _keptGridsRevision = _revision;
  }
  return *_keptGrids;
}

VyrQelTessContourTours& VyrQelTessSupport::ToursOfCurrentFaces()
{
  if (!_keptTours)
    _keptTours = std::make_unique<VyrQelTessKeptTours>();
  VyrQelTessContourTours& kept = _keptTours->For(_faces, _numberOfFaces, _revision, _currentFacesChanges);
  if (!KeptAnswersAreChecked())
    return kept;
  VyrQelTessContourTours& read = _keptTours->For(_faces, _numberOfFaces, _revision);
  KeptAnswerDiffers(&read != &kept);
  return read;
}

double VyrQelTessSupport::GetLocalCoordinates(const double p[3], VyrQelTessFace* face, VyrQelGrid* grid,
                                              VyrQelTessCoordinates* location, double projection[3])
{
  if (!grid || !location)
    return kLargest;
  if (face)
    SetActiveFace(face);
  bool restored = false;
  auto restore = [this, face, &restored] {
    if (face && !restored)
      ResetActiveFace();
    restored = true;
  };
  const VyrScopeExit atEnd(restore);

  const double radius = std::sqrt(_sag2);
  // Distinct triangles, in the order the grid gives them.
  VyrQelHashPTab kept(100, 64);
  std::vector<VyrQelTessTriangle*> triangles;
  auto gather = [&](double reach) {
    double box[6];
    for (int k = 0; k < 3; ++k)
    {
      box[k] = p[k] - reach;
      box[k + 3] = p[k] + reach;
    }
    int count = 0;
    void** objects = nullptr;
    grid->GetNeighborObjects(box, count, objects);
    for (int i = 0; i < count; ++i)
    {
      auto* triangle = static_cast<VyrQelTessTriangle*>(objects[i]);
      if (!IsCurrent(triangle) || (face && triangle->face != face))
        continue;
      if (kept.FindOrAdd(triangle) == 1)
        triangles.push_back(triangle);
    }
    std::free(objects);
  };
  double reach = 0.0;
  for (double factor : kGridFactors)
  {
    reach = radius * factor;
    gather(reach);
    if (!triangles.empty())
      break;
  }
  if (triangles.empty())
  {
    restore();
    return GetLocalCoordinates(p, location, face, static_cast<int>(VyrQelTessSearchMode::Exhaustive),
                               projection, 0);
  }

  double best = kLargest;
  auto scan = [&](std::size_t from) {
    for (std::size_t t = from; t < triangles.size(); ++t)
    {
      VyrQelTessTriangle* triangle = triangles[t];
      if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
        continue;
      float triangleBox[6];
      for (int k = 0; k < 3; ++k)
      {
        triangleBox[k] =
          std::min({triangle->nodes[0]->xyz[k], triangle->nodes[1]->xyz[k], triangle->nodes[2]->xyz[k]});
        triangleBox[k + 3] =
          std::max({triangle->nodes[0]->xyz[k], triangle->nodes[1]->xyz[k], triangle->nodes[2]->xyz[k]});
      }
      if (best < kLargest && !BoxNear(triangleBox, p, std::sqrt(best)))
        continue;
      if (TakeNearerOnTriangle(p, triangle, best, location, projection) && best <= Frame::kTinyDivisor)
        return;
    }
  };
  scan(0);
  // The box of the first reach that holds a triangle need not hold the nearest one: a triangle met
  // in a corner of the box may be farther than one just outside a side. Every triangle nearer than
  // the best found so far meets the box of that distance, so one more look there settles it.
  const double found = std::sqrt(best);
  if (found > reach && best > Frame::kTinyDivisor)
  {
    const std::size_t before = triangles.size();
    gather(found);
    scan(before);
  }
  return std::sqrt(best);
}

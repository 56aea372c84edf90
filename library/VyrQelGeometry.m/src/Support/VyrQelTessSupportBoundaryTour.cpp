// The boundary tour of the support and the moves onto current faces: the initial triangle of a
// location, an allowable position, internal edges, the next triangle along the boundary, the
// position on the boundary, and the closer position on a face.
#include "VyrQelTessSupport.h"

#include "VyrFatalError.h"
#include "VyrMathBox.h"
#include "VyrMathOBB.h"
#include "VyrQelTessEdgeTriangleIterator.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNodeTriangleIterator.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Finds or moves a location, which is a triangle with two weights, u for node 1 and v for node 2,
// node 0 taking the rest. Some functions walk from triangle to triangle through neighbour links
// and around nodes, keeping to active faces; others project a point onto the triangles of a face
// and keep a close one. The lookup from a point locates it first, then hands the location to the
// boundary lookup, which pivots about a node when the location is near one. Side k joins nodes k
// and k + 1 modulo 3, and side numbers passed in and out are one higher than these indices.
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportLocation";

bool IsCurrent(const VyrQelTessTriangle* triangle)
{
  return triangle && triangle->face && triangle->face->IsActive();
}

int Mod3(int i)
{
  // In C++ the remainder keeps the sign of the dividend: -1 % 3 is -1, and adding 3 brings it to
  // side 2.
  return (i % 3 + 3) % 3;
}

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}
}  // namespace

// A given face is the only one considered, and it must be active. Without one, the first active
// face with triangles is preferred, and failing that any face with triangles will do, active or
// not.
VyrQelTessTriangle* VyrQelTessSupport::GetInitialTriangle(VyrQelTessFace* face) const
{
  if (face)
    return face->IsActive() && face->GetNumberOfTriangles() > 0 ? face->GetTriangles() : nullptr;
  for (int f = 0; f < _numberOfFaces; ++f)
    if (_faces[f] && _faces[f]->IsActive() && _faces[f]->GetNumberOfTriangles() > 0)
    {
      if (_faces[f]->GetTriangles())
        return _faces[f]->GetTriangles();
      break;
    }
  for (int f = 0; f < _numberOfFaces; ++f)
    if (_faces[f] && _faces[f]->GetNumberOfTriangles() > 0 && _faces[f]->GetTriangles())
      return _faces[f]->GetTriangles();
  return nullptr;
}

// Moves a location to a neighbouring triangle on a current face, keeping its point in space as
// closely as the new triangle allows.
void VyrQelTessSupport::FindAllowablePosition(VyrQelTessCoordinates* location) const
{
  if (!location)
    VyrFatalErrorSimple("Coordinates", kSource, __LINE__);
  VyrQelTessTriangle* triangle = location->triangle;
  if (!triangle)
    VyrFatalErrorSimple("tri0", kSource, __LINE__);
  // Nodes by weight: node 0 has 1 - u - v, node 1 u, node 2 v.
  const double weights[3] = {1.0 - location->u - location->v, location->u, location->v};
  int order[3] = {0, 1, 2};
  // With u = 0.7 and v = 0.25 the weights are 0.05, 0.7 and 0.25, so the order is 1, 2, 0. The
  // weakest, 0.05, is below the limit, so side 1, which faces node 0, is tried first. Equal
  // weights keep the lower node first.
  std::stable_sort(order, order + 3, [&weights](int i, int j) { return weights[i] > weights[j]; });
  VyrQelTessTriangle* taken = nullptr;
  if (weights[order[2]] < 0.10000000149011612)
  {
    // Across the side opposite the weakest node.
    VyrQelTessEdgeTriangleIterator around(triangle, Mod3(order[2] + 1));
    int side = 0;
    for (VyrQelTessTriangle* other = around.Next(side); other && !taken; other = around.Next(side))
      if (IsCurrent(other))
        taken = other;
  }
  // Next come the triangles around each node, starting with the node closest to the location.
  for (int n = 0; n < 3 && !taken; ++n)
  {
    VyrQelTessNodeTriangleIterator around(triangle, order[n]);
    int side = 0;
    for (VyrQelTessTriangle* other = around.Next(side); other && !taken; other = around.Next(side))
      if (IsCurrent(other))
        taken = other;
  }
  if (!taken)
  {
    // A null triangle is the only sign of failure; u and v keep their old values.
    location->triangle = nullptr;
    return;
  }
  // The point must be taken from the old triangle before the location is overwritten.
  double g[3] = {0.0, 0.0, 0.0};
  GetGlobalCoordinates(location, g);
  double newWeights[3];
  ComputePositionOnTriangle(g, taken, newWeights);
  *location = {newWeights[0], newWeights[1], taken};
}

unsigned char VyrQelTessSupport::IsOnInternalEdge(const VyrQelTessCoordinates* location) const
{
  if (!location || !location->triangle || !location->triangle->face)
    return 0;
  const double w = 1.0 - location->u - location->v;
  // A weight near zero puts the location on the side facing that node: u on side 2, v on side 0,
  // the rest on side 1. At a node two weights vanish, and both sides are tested.
  const int sides[3] = {location->u < 1e-8 ? 2 : -1, location->v < 1e-8 ? 0 : -1, w < 1e-8 ? 1 : -1};
  for (int side : sides)
  {
    if (side < 0)
      continue;
    const VyrQelTessTriangle* across = location->triangle->GetNextActiveInAdjacency(side);
    if (across && across->face && across->face != location->triangle->face)
      return 1;
  }
  return 0;
}

VyrQelTessTriangle* VyrQelTessSupport::GetNextTriangleOnBoundary(VyrQelTessTriangle* triangle, int sideNumber,
                                                                int& nextSideNumber, int direction, int*) const
{
  if (!triangle)
    return nullptr;
  VyrQelTessTriangle* current = triangle;
  // Sides i and i - 1 meet at node i, so with direction 1 the walk from side number i + 1 pivots
  // about node i, crossing side after side until one has no active neighbour.
  int side = sideNumber - 1;
  // Bounds the walk, so that a ring of neighbours that never returns to the start ends in null.
  for (int guard = 0; guard < _numberOfTriangles + 100; ++guard)
  {
    side = direction > 0 ? Mod3(side - 1) : Mod3(side + 1);
    const int type = current->GetType(side);
    // Across a reversed side the neighbour runs its sides the other way round, so the turn must
    // flip to stay on the same node.
    if (type == static_cast<int>(VyrQelTessSideType::Reversed))
      direction = -direction;
    int code = -1;
    VyrQelTessTriangle* across = current->GetNextActiveInAdjacency(side, &code);
    // More than two triangles can meet here, so no single next one exists.
    if (type == static_cast<int>(VyrQelTessSideType::NonManifold) && across)
      return nullptr;
    // A full turn means that the node is inside the surface. The unchanged side number lets
    // GetPositionOnBoundary recognise this.
    if (across == triangle)
    {
      nextSideNumber = sideNumber;
      return triangle;
    }
    if (!across)
    {
      nextSideNumber = side + 1;
      return current;
    }
    current = across;
    side = code;
  }
  return nullptr;
}

VyrQelTessTriangle* VyrQelTessSupport::GetBoundaryTriangle(const double p[3])
{
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  double projection[3] = {0.0, 0.0, 0.0};
  // A point that could not be located leaves no triangle, which the boundary lookup reports.
  GetLocalCoordinates(p, &location, nullptr, 0, projection, 0);
  int sideNumber = 0;
  return GetPositionOnBoundary(&location, sideNumber);
}

VyrQelTessTriangle* VyrQelTessSupport::GetPositionOnBoundary(const VyrQelTessCoordinates* location,
                                                            int& sideNumber) const
{
  if (!location)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL Coordinates\"", E_FAIL);
    return nullptr;
  }
  VyrQelTessTriangle* triangle = location->triangle;
  if (!triangle)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL ctri\"", E_FAIL);
    return nullptr;
  }
  sideNumber = 0;
  const double weights[3] = {1.0 - location->u - location->v, location->u, location->v};
  // Nodes come before sides, since near a node the boundary may pass through without touching any
  // side of this triangle. For u = 0.995 the pivot is node 1 and the walk starts from side number
  // 2.
  for (int i = 0; i < 3; ++i)
    if (weights[i] > 0.99)
    {
      int next = 0;
      VyrQelTessTriangle* found = GetNextTriangleOnBoundary(triangle, i + 1, next, 1, nullptr);
      if (found && !(found == triangle && next == i + 1))
      {
        sideNumber = next;
        return found;
      }
    }
  for (int i = 0; i < 3; ++i)
    if (weights[i] < 0.01)
    {
      // The side facing node i, which the location almost touches when that weight is below 0.01.
      const int side = (i + 1) % 3;
      const VyrQelTessTriangle* across = triangle->neighbours[side];
      if (!across || !IsCurrent(across))
      {
        sideNumber = side + 1;
        return triangle;
      }
    }
  return nullptr;
}

// Stops at the first triangle within acceptance, which need not be the nearest. Otherwise it
// returns E_FAIL but still hands back, in location and best, the nearest position that beat the
// incoming best, a squared distance.
HRESULT VyrQelTessSupport::FindCloserPositionOnFace(double p[3], VyrQelTessFace* face, double acceptance,
                                                    double& best, VyrQelTessCoordinates& location)
{
  if (!face || !face->GetTriangles())
    return VYR_FAIL("the face has no triangles");
  const VyrMathVector target = ToVector(p);
  VyrQelTessCoordinates remembered = location;
  for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
  {
    VyrQelTessTriangle* triangle = &face->GetTriangles()[t];
    double weights[3];
    ComputePositionOnTriangle(p, triangle, weights);
    const VyrQelTessCoordinates candidate{weights[0], weights[1], triangle};
    double q[3] = {0.0, 0.0, 0.0};
    GetGlobalCoordinates(&candidate, q);
    const double d2 = (target - ToVector(q)).SquareNorm();
    if (d2 < best)
    {
      best = d2;
      remembered = candidate;
    }
    // The factor keeps accepted positions strictly inside: an acceptance of 2 needs a squared
    // distance below 3.996.
    if (d2 < 0.999 * acceptance * acceptance)
    {
      location = candidate;
      return S_OK;
    }
  }
  location = remembered;
  return E_FAIL;
}

HRESULT VyrQelTessSupport::FindCloserPosition(double p[3], double radius, double acceptance, int mode,
                                              VyrQelTessCoordinates& location)
{
  const VyrMathPoint point(p[0], p[1], p[2]);
  auto boxDistance = [&point](VyrQelTessFace* face, double& distance2) {
    // The oriented box is preferred to the aligned one; a face with neither is skipped by the
    // searches below.
    if (VyrMathOBB* oriented = face->GetGeomAdvBox())
    {
      distance2 = oriented->SquareDistanceTo(point);
      return true;
    }
    if (VyrMathBox* aligned = face->GetGeomStdBox())
    {
      distance2 = aligned->SquareDistanceTo(point);
      return true;
    }
    return false;
  };
  const double radius2 = radius * radius;
  // Mode 1 tries the face with the nearest box first, then the others within radius, and takes the
  // first position found within radius. The acceptance argument plays no part here.
  if (mode == 1)
  {
    VyrQelTessFace* nearest = nullptr;
    double nearestDistance = radius2;
    for (int f = 0; f < _numberOfFaces; ++f)
    {
      VyrQelTessFace* face = _faces[f];
      double d2 = 0.0;
      if (!face || !face->IsActive() || !boxDistance(face, d2) || d2 >= nearestDistance)
        continue;
      nearest = face;
      nearestDistance = d2;
      // The point is inside this box, and no other can be closer.
      if (d2 == 0.0)
        break;
    }
    if (nearest)
    {
      double best = radius2;
      // A copy is searched, because a failed search also writes its location, and the caller's
      // must then stay as it was.
      VyrQelTessCoordinates found = location;
      if (SUCCEEDED(FindCloserPositionOnFace(p, nearest, radius, best, found)))
      {
        location = found;
        return S_OK;
      }
    }
    for (int f = 0; f < _numberOfFaces; ++f)
    {
      VyrQelTessFace* face = _faces[f];
      double d2 = 0.0;
      if (!face || face == nearest || !face->IsActive() || !boxDistance(face, d2) || d2 >= radius2)
        continue;
      double best = radius2;
      VyrQelTessCoordinates found = location;
      if (SUCCEEDED(FindCloserPositionOnFace(p, face, radius, best, found)))
      {
        location = found;
        return S_OK;
      }
    }
    return E_FAIL;
  }
  // In other modes best shrinks from face to face, so boxes at or beyond it are skipped.
  const VyrQelTessCoordinates start = location;
  double best = radius2;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    VyrQelTessFace* face = _faces[f];
    double d2 = 0.0;
    if (!face || !face->IsActive() || !boxDistance(face, d2) || d2 >= best)
      continue;
    if (SUCCEEDED(FindCloserPositionOnFace(p, face, acceptance, best, location)))
      return S_OK;
  }
  // The face search returns E_FAIL even when it improved the location, so success is read from the
  // change.
  const bool changed = location.triangle != start.triangle || location.u != start.u || location.v != start.v;
  return changed ? S_OK : E_FAIL;
}

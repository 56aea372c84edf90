// The small steps that the grouping's boundary samplers share: growing the point arrays, placing a
// sample on an edge use, recording the angle at a vertex and counting corners.
//
// Point and normal arrays hold three doubles per point, come from malloc and belong to the caller.
#pragma once

#include "VyrResult.h"

class VyrQelMapOfTopologicalObject;
class VyrQelTopEdgeUse;
class VyrQelTopGroupingSampleCache;
class VyrQelTopologicalObject;

class VyrQelTopGroupingSamples
{
public:
  // The storage a sampler allocates when it is handed no capacity.
  static constexpr int kInitialCapacity = 100;
  // A vertex is a corner when its angle differs from a straight line by at least this (degrees).
  static constexpr double kDefaultCornerAngle = 30.0;

  // Allocates kInitialCapacity points when capacity is below 1 (nbPoints then restarts at 0); grows
  // by 1.5 x max(batch, 50) points when nbPoints + batch would reach the capacity. E_FAIL when memory
  // runs out, with both arrays freed and nulled.
  static HRESULT Reserve(int batch, int& capacity, int& nbPoints, double*& points, double*& normals);
  // Appends the point of use's edge at abscissa (along the edge, clamped to its curve) and the
  // normal of the use there. E_FAIL without edge or curve, or when the normal fails. A cache that is
  // on gives back what was placed before at the same abscissa.
  static HRESULT AddSample(VyrQelTopEdgeUse* use, double abscissa, int& nbPoints, double* points,
                           double* normals, VyrQelTopGroupingSampleCache* cache = nullptr);
  // The angle of a vertex, replacing the one recorded before.
  static void RecordAngle(VyrQelMapOfTopologicalObject& angles, const VyrQelTopologicalObject* vertex,
                          double angle);
  static bool IsCorner(double angle, double cornerAngle);
  // The number of recorded angles, or with byAngle the number of corners among them.
  static int CountCorners(const VyrQelMapOfTopologicalObject& angles, double cornerAngle, bool byAngle);
};

/*
 * Collects sampled points and normals in two parallel malloc'ed arrays of three doubles per
 * sample, and keeps and counts corner angles by vertex. Reserve has to make room before AddSample,
 * which writes at index nbPoints without knowing the capacity and then raises the count. The angle
 * functions are separate from the arrays: RecordAngle fills a vertex-to-angle map and CountCorners
 * reads it, with IsCorner as the test.
 */
#include "VyrQelTopGroupingSamples.h"

#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopGroupingSampleCache.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kSmallestGrowth = 50;
constexpr double kGrowthFactor = 1.5;

// Nulling both references lets the caller free them again without harm after a failed Reserve.
void FreeBoth(double*& points, double*& normals)
{
  std::free(points);
  std::free(normals);
  points = normals = nullptr;
}
}  // namespace

HRESULT VyrQelTopGroupingSamples::Reserve(int batch, int& capacity, int& nbPoints, double*& points,
                                          double*& normals)
{
  // A capacity below 1 means that no arrays exist yet, so the incoming pointers are overwritten
  // without being freed.
  if (capacity < 1)
  {
    capacity = kInitialCapacity;
    nbPoints = 0;
    points = static_cast<double*>(std::malloc(3 * sizeof(double) * static_cast<std::size_t>(capacity)));
    normals = static_cast<double*>(std::malloc(3 * sizeof(double) * static_cast<std::size_t>(capacity)));
    if (!points || !normals)
    {
      FreeBoth(points, normals);
      capacity = 0;
      return VYR_FAIL("the sample arrays could not be allocated");
    }
  }
  // The test is strict, so one slot stays spare: 90 points and a batch of 10 do not fit a capacity
  // of 100. Fresh arrays pass through it too, in case the first batch exceeds the initial
  // capacity.
  if (nbPoints + batch < capacity)
    return S_OK;
  // A batch of 10 counts as 50 and adds 75 slots, so 100 becomes 175; a batch of 200 adds 300.
  const int grown = capacity + static_cast<int>(kGrowthFactor * std::max(batch, kSmallestGrowth));
  const std::size_t bytes = 3 * sizeof(double) * static_cast<std::size_t>(grown);
  auto* newPoints = static_cast<double*>(std::realloc(points, bytes));
  if (!newPoints)
  {
    // A failed realloc leaves the old block allocated, so it is freed here together with the
    // normals.
    FreeBoth(points, normals);
    capacity = 0;
    return VYR_FAIL("the sample points could not be grown");
  }
  // Stored at once because realloc may have released the old block; if the normals then fail,
  // FreeBoth must see the new address.
  points = newPoints;
  auto* newNormals = static_cast<double*>(std::realloc(normals, bytes));
  if (!newNormals)
  {
    FreeBoth(points, normals);
    capacity = 0;
    return VYR_FAIL("the sample normals could not be grown");
  }
  normals = newNormals;
  capacity = grown;
  return S_OK;
}

HRESULT VyrQelTopGroupingSamples::AddSample(VyrQelTopEdgeUse* use, double abscissa, int& nbPoints,
                                            double* points, double* normals, VyrQelTopGroupingSampleCache* cache)
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return E_FAIL;
  // A negative length is raised to 0, as clamp needs a lower bound that does not exceed the upper
  // one.
  const double length = std::max(0.0, edge->GetLengthOnTess());
  abscissa = std::clamp(abscissa, 0.0, length);
  double* point = points + 3 * nbPoints;
  double* normal = normals + 3 * nbPoints;
  if (cache)
    VYR_TRY(cache->Sample(use, abscissa, point, normal));
  else
  {
    int segment = 0;
    curve->GetCoorOnTess(abscissa, segment, point);
    VYR_TRY(use->GetNormalOnTess(abscissa, normal, nullptr));
  }
  // Counted after both point and normal have succeeded; a failed sample leaves its slot to be
  // overwritten by the next.
  ++nbPoints;
  return S_OK;
}

void VyrQelTopGroupingSamples::RecordAngle(VyrQelMapOfTopologicalObject& angles,
                                           const VyrQelTopologicalObject* vertex, double angle)
{
  double recorded = 0.0;
  if (angles.Lookup(vertex, recorded) >= 0)
    angles.ModifyValue(vertex, angle);
  else
    angles.Add(vertex, angle);
}

bool VyrQelTopGroupingSamples::IsCorner(double angle, double cornerAngle)
{
  // Measures the deviation from a straight 180 degrees. With a cornerAngle of 30, angles up to 150
  // and from 210 are corners, while 170 is not. A negative angle means none was found.
  return angle >= 0.0 && std::abs(180.0 - angle) >= cornerAngle;
}

int VyrQelTopGroupingSamples::CountCorners(const VyrQelMapOfTopologicalObject& angles, double cornerAngle,
                                           bool byAngle)
{
  // Without byAngle each recorded vertex counts, whatever its angle, even a negative one.
  if (!byAngle)
    return angles.GetCount();
  int corners = 0;
  for (int i = 0; i < angles.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* vertex = nullptr;
    double angle = -1.0;
    if (angles.GetElement(i, vertex, angle) && IsCorner(angle, cornerAngle))
      ++corners;
  }
  return corners;
}

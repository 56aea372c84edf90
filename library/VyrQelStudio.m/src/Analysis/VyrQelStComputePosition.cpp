// Placing a point on the studio's support at the centroid of a few points on support.
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStTools.h"
#include "VyrQelTessFace.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr double kDirectionAccepted = 0.99;  // |u . direction| that ends the search at once
constexpr double kDirectionPoor = 0.5;  // below it the best-ratio point is dropped for the best direction
constexpr double kTinySquare = 2.220446049250313e-16;

// A surface point must still lie on a face of the tessellation, and that face must still be one of
// the current faces: a walk from a candidate's triangle can end on a face switched off since.
bool StillOnItsFace(const VyrQelPointOnSupport* point)
{
  if (!point->Is2DPointOnSupport())
    return true;
  const VyrQelTessFace* face = static_cast<const VyrQel2DPointOnSupport*>(point)->GetTessFace();
  return face != nullptr && face->IsActive();
}
}  // namespace

bool VyrQelStComputePosition(VyrIQelStudio* studio, int nbPoints, VyrQelPointOnSupport* const* points,
                             VyrQelPointOnSupport* result, const double* direction, bool approximate,
                             bool flag)
{
  if (!studio || !result || nbPoints < 1 || !points)
    return false;
  const double tolerance = studio->GetGeometricTolerance();
  const int locateMode = approximate ? 2 : 1;

  // The centroid of the points that are there: a missing point has no place, so it must not pull
  // the centroid towards the origin.
  double centroid[3] = {0.0, 0.0, 0.0};
  int present = 0;
  for (int i = 0; i < nbPoints; ++i)
  {
    if (!points[i])
      continue;
    const double* xyz = points[i]->GetCoordinates();
    for (int k = 0; k < 3; ++k)
      centroid[k] += xyz[k];
    ++present;
  }
  if (present == 0)
    return false;
  for (double& c : centroid)
    c /= present;

  std::unique_ptr<VyrQelPointOnSupport> best;
  int bestRatioPoint = -1;
  double bestRatio = 0.0;
  double bestRatioDirection = 0.0;
  int bestDirectionPoint = -1;
  double bestDirection = -1.0;
  for (int i = 0; i < nbPoints; ++i)
  {
    VyrQelPointOnSupport* candidate = points[i];
    if (!candidate)
      continue;
    result->Copy(candidate);
    result->SetCoordinates(centroid);
    double distance = std::numeric_limits<double>::max();
    if (FAILED(result->LocateOnSupport(&distance, locateMode)))
      continue;
    if (distance <= tolerance)
      return true;

    const double* located = result->GetCoordinates();
    const double spread = VyrMathPoint(centroid).SquareDistanceTo(candidate->GetCoordinates());
    const double ratio = spread < kTinySquare ? std::numeric_limits<double>::max()
                                              : VyrMathPoint(centroid).SquareDistanceTo(located) / spread;

    double alignment = 1.0;
    if (direction)
    {
      double u[3] = {located[0] - centroid[0], located[1] - centroid[1], located[2] - centroid[2]};
      const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      alignment = 0.0;
      if (length > 0.0)
        alignment = std::fabs((u[0] * direction[0] + u[1] * direction[1] + u[2] * direction[2]) / length);
      if (alignment > kDirectionAccepted)
        return true;
    }

    if (bestRatioPoint < 0 || ratio < bestRatio)
    {
      bestRatioPoint = i;
      bestRatio = ratio;
      bestRatioDirection = alignment;
      if (result->Is2DPointOnSupport())
        best.reset(result->Clone());
    }
    if (bestDirectionPoint < 0 || alignment > bestDirection)
    {
      bestDirectionPoint = i;
      bestDirection = alignment;
    }
  }
  if (bestRatioPoint < 0)
    return false;

  if (flag && bestRatioDirection < kDirectionPoor)
  {
    double distance = 0.0;
    result->Copy(points[bestDirectionPoint]);
    result->SetCoordinates(centroid);
    result->LocateOnSupport(&distance, 1);
  }
  else if (best)
  {
    result->Copy(best.get());
  }
  else
  {
    // A point off any surface keeps its best location, found again from its own candidate.
    double distance = 0.0;
    result->Copy(points[bestRatioPoint]);
    result->SetCoordinates(centroid);
    result->LocateOnSupport(&distance, locateMode);
  }
  return StillOnItsFace(result);
}

// The mean plane of a face contour, and whether a hole contour and the faces around it are plane.
#include "VyrQelTopFaceContour.h"

#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
// Fits a plane to a face contour, either through its own points or through samples pushed a given
// offset into the faces across its edges, and judges whether a hole and its surroundings are
// plane. Both public methods change the activity of the tessellation faces before they sample,
// because the displaced points have to move over the neighbours and not over the contour's own
// face. The samples carry their displacement direction along with the point, so the plane test can
// compare it with the normal. The fit itself is left to the mean plane computation of the math
// library.
constexpr int kMinSamples = 6;
constexpr double kMatDirStepRatio = 0.01;  // of the edge's length
constexpr double kInvertedAngle = 179.0;  // degrees between the plane's normal and a displacement
constexpr double kMostSamplesOff = 0.5;
constexpr double kFarOffRatio = 2.0;  // of the tolerance

struct Sample
{
  VyrMathVector point;
  VyrMathVector direction;
};

// The contour's own points, in doubles; E_FAIL when they cannot be read.
HRESULT ContourPoints(const VyrQelTopFaceContour& contour, std::vector<double>& xyz)
{
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  const HRESULT read = contour.GetCoordinates(0, contour.GetNumberOfComponents(), count, points, abscissas, 1);
  if (SUCCEEDED(read) && points)
    xyz.assign(points, points + 3 * count);
  // The arrays belong to this function once GetCoordinates returns. The points are already copied,
  // and free accepts null, so the failing path needs no test of its own.
  std::free(points);
  std::free(abscissas);
  return SUCCEEDED(read) ? S_OK : E_FAIL;
}

// Lets displaced points move onto the faces around the contour's own face; the activities stay so.
void OpenNeighbourFaces(VyrQelTopManager& manager, VyrQelTessSupport& support, const VyrQelTopFace* face)
{
  manager.ActivateAllTessFace(0, nullptr);
  // Comes after the general call, which would otherwise open the contour's own face again.
  if (face && face->GetTessFace())
    support.SetFaceActivity(face->GetTessFace(), 0);
}

// The first active use of the edge other than use.
VyrQelTopEdgeUse* OtherActiveUse(VyrQelTopEdge* edge, const VyrQelTopEdgeUse* use)
{
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  while (VyrQelTopEdgeUse* other = uses.Next())
    if (other != use)
      return other;
  return nullptr;
}

// n points evenly spread along the contour, each pushed by offset into the face across its edge.
// E_FAIL when an edge of the contour has no other active use.
HRESULT DisplacedSamples(VyrQelTopFaceContour& contour, int n, double offset, std::vector<Sample>& samples)
{
  const double perimeter = contour.ComputePerimeter(0);
  for (int i = 0; i < n; ++i)
  {
    // Dividing by n and not n - 1 leaves out the end of the perimeter, which on a closed contour
    // is the start again: n = 6 and a perimeter of 12 give 0, 2, 4, 6, 8, 10. The clamp keeps
    // rounding inside the range.
    const double length = std::min(perimeter, std::max(0.0, static_cast<double>(i) / n * perimeter));
    VyrQelTopEdgeUse* use = nullptr;
    double abscissa = 0.0;
    // A position that cannot be resolved is skipped, so the caller may get fewer than n samples
    // and has to count them.
    if (FAILED(contour.GetComponentFromAbs(length, use, abscissa)) || !use)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    VyrQelTopEdge* edge = use->GetEdge();
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!start || !end || !curve)
      continue;
    const VyrQelTopEdgeUse* other = OtherActiveUse(edge, use);
    if (!other)
      return E_FAIL;
    // Works on a copy of the start vertex's point, so the vertex stays where it is while the copy
    // moves along the curve and then into the face.
    VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
    curve->LocatePoint(&point, abscissa, nullptr);
    point.LocateOnSupport(nullptr, 0);
    Sample sample;
    // The direction is taken in the neighbouring face, with a step relative to the edge: an edge
    // of length 50 gives a step of 0.5.
    other->GetMatDirOnTess(abscissa, kMatDirStepRatio * edge->GetLengthOnTess(), sample.direction.Data(), nullptr);
    point.Displace(sample.direction.Data(), offset, nullptr, VyrQelPointOnSupport::Straight);
    sample.point = VyrMathVector(point.GetCoordinates());
    samples.push_back(sample);
  }
  return S_OK;
}
}  // namespace

// The deviation stays at the largest double when the arguments are refused or the points cannot be
// had. numberOfPoints counts only with an offset, and then at least six samples are asked for;
// tolerance is checked for its sign but does not affect the fit.
HRESULT VyrQelTopFaceContour::GetMeanPlane(int numberOfPoints, double offset, double tolerance, VyrMathPlane& plane,
                                           double& deviation)
{
  deviation = std::numeric_limits<double>::max();
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || numberOfPoints < 0 || offset < 0.0 || tolerance < 0.0 || GetNumberOfComponents() <= 0 || !support)
    return E_FAIL;
  OpenNeighbourFaces(*manager, *support, GetFace());

  std::vector<double> xyz;
  // An offset too small to change 1.0 in double precision counts as none.
  if (offset + 1.0 == 1.0)
  {
    if (FAILED(ContourPoints(*this, xyz)))
      return -1;
  }
  else
  {
    std::vector<Sample> samples;
    VYR_TRY(DisplacedSamples(*this, std::max(numberOfPoints, kMinSamples), offset, samples));
    for (const Sample& sample : samples)
      xyz.insert(xyz.end(), sample.point.Data(), sample.point.Data() + 3);
  }
  double centre[3];
  return VyrQelMath::ComputeMeanPlane(static_cast<int>(xyz.size() / 3), xyz.data(), centre, plane, &deviation);
}

// Works in two stages: the contour's own points must lie within the limit of their mean plane,
// then the displaced samples are measured against that same plane. With no offset the first stage
// decides alone. The result is 0 for plane, 1 when the contour is not, 2 when the surroundings are
// not, and -1 on failure.
int VyrQelTopFaceContour::IsHoleOnPlaneSupportAfterOffset(int numberOfPoints, double offset, double tolerance,
                                                          double& distance)
{
  enum : int { kFailed = -1, kPlane = 0, kContourNotPlane = 1, kSupportNotPlane = 2 };
  distance = std::numeric_limits<double>::max();
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || numberOfPoints < 0 || offset < 0.0 || tolerance < 0.0 || GetNumberOfComponents() <= 0 || !support)
    return kFailed;
  // The tolerance is scaled to the size category of the support, and both stages compare against
  // this limit.
  const double limit = tolerance * VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  OpenNeighbourFaces(*manager, *support, GetFace());

  std::vector<double> xyz;
  VyrMathPlane plane;
  double deviation = 0.0;
  double centre[3];
  if (FAILED(ContourPoints(*this, xyz)) ||
      FAILED(VyrQelMath::ComputeMeanPlane(static_cast<int>(xyz.size() / 3), xyz.data(), centre, plane, &deviation)))
    return kFailed;
  distance = deviation;
  if (deviation > limit)
    return kContourNotPlane;
  if (offset <= 0.0)
    return kPlane;

  std::vector<Sample> samples;
  if (FAILED(DisplacedSamples(*this, std::max(numberOfPoints, kMinSamples), offset, samples)))
    return kFailed;
  const VyrMathVector normal = plane.GetNormal().Normalized();
  int off = 0;
  int inverted = 0;
  // From here distance no longer holds the contour's deviation but the largest sample distance
  // beyond the limit; it stays 0 when no sample is beyond it.
  distance = 0.0;
  for (const Sample& sample : samples)
  {
    // Above 179 degrees the sample was pushed almost straight against the normal, so the face
    // there stands square to the hole's plane instead of continuing it.
    if (normal.GetAngleTo(sample.direction) * 180.0 / M_PI > kInvertedAngle)
      ++inverted;
    const double away = plane.DistanceTo(VyrMathPoint(sample.point.Data()));
    if (away > limit)
    {
      ++off;
      distance = std::max(distance, away);
    }
  }
  const int measured = static_cast<int>(samples.size());
  // With 8 samples and a limit of 0.1, five samples off and a largest distance of 0.25 mean not
  // plane, since 5 > 4 and 0.25 > 0.2. Five off with at most 0.15 still pass as plane. Without
  // samples both counts equal measured, and the support is reported as not plane.
  if (off == measured || inverted == measured || (off > kMostSamplesOff * measured && distance > kFarOffRatio * limit))
    return kSupportNotPlane;
  return kPlane;
}

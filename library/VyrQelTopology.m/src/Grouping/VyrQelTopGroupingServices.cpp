/*
 * Measures edges and domains for grouping: how differently the two sides of an edge curve, how
 * good the sampled contours of a domain are, and what two domains would score as one.
 * ComputeEdgeCurvatureRatio serves both ComputeEdgeLockCriteria and GetInactivableCommonEdges,
 * which scale its radius limits by the mesh size. GetInactivableCommonEdges filters the common
 * edges by face angle and curvature, finds the vertices that would be smoothed away and scores a
 * temporary record of the union. Numeric results start at -1, which stands for no value.
 */
#include "VyrQelTopGroupingServices.h"

#include "VyrMathConstants.h"
#include "VyrQel1DQualityServices.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopGroupingSamples.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr double kMaxRadiusFactor = 100.0;   // mesh sizes: larger radii count as flat
constexpr double kCurvedLimitFactor = 5.0;   // mesh sizes: smaller radii count as curved
constexpr double kEqualRadiiTolerance = 5e-6;
constexpr double kCornerAngle = 30.0;        // degrees

// Lets callers pass null for a result they do not want.
template <class T>
void Set(T* output, T value)
{
  if (output)
    *output = value;
}

double Degrees(double radians) { return radians * 180.0 / VyrPI; }
}  // namespace

// Divides the smaller perpendicular radius by the larger: 1 for sides that curve alike, near 0 for
// a curved side against a flat one, -1 when no ratio exists. With a maxRadius of 1000, radii of 20
// and 5000 become 20 and 1000 and give 0.02.
double VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(VyrQelTopEdge* edge, double maxRadius,
                                                            double curvedLimit, double* largestRadius,
                                                            bool* inverted, unsigned char equalAlongTest)
{
  Set(inverted, false);
  Set(largestRadius, -1.0);
  if (!edge || maxRadius < 0.0 || curvedLimit < 0.0 ||
      !edge->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External))
    return -1.0;

  int usable = 0;
  double perpendicular[2] = {0.0, 0.0};
  double parallel[2] = {0.0, 0.0};
  int curvedSign = 0;
  bool isInverted = false;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    double minimum = 0.0;
    double signedRadius = 0.0;
    double perRadius = 0.0;
    unsigned char consistent = 0;
    if (FAILED(use->GetPerRadii(minimum, signedRadius, perRadius, consistent, 0, maxRadius)))
      continue;
    double parMinimum = 0.0;
    double parMaximum = 0.0;
    double parRadius = 0.0;
    if (FAILED(use->GetParRadii(parMinimum, parMaximum, parRadius, consistent)))
      continue;
    // Further uses are counted but not stored, so the two-element arrays cannot overflow and the
    // count check after the loop still sees them.
    if (usable < 2)
    {
      // The cap makes nearly flat sides equal: with a maxRadius of 1000, radii of 2000 and 9000
      // both become 1000 and the ratio is 1.
      perpendicular[usable] = std::min(std::abs(perRadius), maxRadius);
      parallel[usable] = std::min(std::abs(parRadius), maxRadius);
    }
    ++usable;
    // The sign is compared between curved sides alone, so one that is nearly flat cannot mark the
    // edge as inverted.
    if (std::abs(signedRadius) < curvedLimit)
    {
      const int sign = signedRadius < 0.0 ? -1 : 1;
      if (curvedSign == 0)
        curvedSign = sign;
      else if (sign != curvedSign)
        isInverted = true;
    }
  }
  // The ratio needs exactly two measured sides. An edge with one usable use, or with three, gets
  // -1, and inverted stays false.
  if (usable != 2)
    return -1.0;
  Set(inverted, isInverted);

  const double parSmall = std::min(parallel[0], parallel[1]);
  const double parLarge = std::max(parallel[0], parallel[1]);
  // Equal parallel radii settle the ratio at 1 whatever the perpendicular ones are: 10 and
  // 10.00004 differ by 4e-6, within the tolerance. Testing parSmall first guards the division. On
  // this way out largestRadius stays at -1.
  if (equalAlongTest == 1 && parLarge < curvedLimit && parSmall > 0.0 &&
      parLarge / parSmall - 1.0 < kEqualRadiiTolerance)
    return 1.0;
  const double perSmall = std::min(perpendicular[0], perpendicular[1]);
  const double perLarge = std::max(perpendicular[0], perpendicular[1]);
  // Radii of zero tell of no measure: no ratio can be formed.
  if (!(perLarge > 0.0))
    return -1.0;
  Set(largestRadius, perLarge);
  return perSmall / perLarge;
}

void VyrQelTopGroupingServices::ComputeEdgeLockCriteria(VyrQelTopEdge* edge, double meshSize, double* faceAngle,
                                                        double* curvatureRatio, bool* inverted,
                                                        unsigned char equalAlongTest)
{
  Set(faceAngle, -1.0);
  Set(curvatureRatio, -1.0);
  Set(inverted, false);
  if (!edge)
    return;
  Set(faceAngle, Degrees(edge->GetAngleBetweenFaces()));
  double largest = -1.0;
  // A mesh size of 10 gives limits of 1000 for flat and 50 for curved. A negative mesh size makes
  // both limits negative, and the ratio comes back as -1.
  Set(curvatureRatio, ComputeEdgeCurvatureRatio(edge, kMaxRadiusFactor * meshSize, kCurvedLimitFactor * meshSize,
                                                &largest, inverted, equalAlongTest));
}

HRESULT VyrQelTopGroupingServices::ComputeDomainQuality(VyrQelTopDomain* domain, int& nbCorners, double& quality)
{
  nbCorners = -1;
  quality = -1.0;
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_FAIL;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);

  int nbPoints = 0;
  int nbContours = 0;
  double* points = nullptr;
  double* normals = nullptr;
  int* contourStarts = nullptr;
  VyrQelMapOfTopologicalObject angles(1);
  HRESULT result =
      VyrQelTopGrouping::DomainSampling(domain, meshSize, nbPoints, points, normals, nbContours, contourStarts, angles);
  if (SUCCEEDED(result))
  {
    result = VyrQel1DQualityServices::DomainQuality(nbPoints, points, normals, nbContours, contourStarts, meshSize,
                                                    quality);
    // The count comes from the sampling, so it is set even when the quality computation has just
    // failed.
    nbCorners = VyrQelTopGroupingSamples::CountCorners(angles, kCornerAngle, true);
  }
  // The arrays belong to this function once DomainSampling returns. They are freed after a failure
  // too, as free accepts the null pointers they start with.
  std::free(points);
  std::free(normals);
  std::free(contourStarts);
  return result;
}

HRESULT VyrQelTopGroupingServices::GetInactivableCommonEdges(VyrQelTopDomain* domains[2], double minRatio,
                                                             int* nbCorners, double* quality,
                                                             VyrQelListOfTopologicalObject* edges)
{
  Set(nbCorners, -1);
  Set(quality, -1.0);
  if (!domains || !domains[0] || !domains[1])
    return VYR_QEL_LOG_ERROR("invalid NULL input topDomain", E_FAIL);
  // Either domain may supply the manager; the second is asked when the first has none.
  VyrQelTopManager* manager = domains[0]->GetTopManager() ? domains[0]->GetTopManager() : domains[1]->GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxMeshSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxMeshSize);
  const double faceAngleLimit = Degrees(specifications->GetMaxEdgeTangencyAngle());
  if (faceAngleLimit < 0.0)
    return VYR_FAIL("the specifications give no edge tangency angle");

  VyrQelListOfTopologicalObject common;
  domains[0]->GetCommonObjects(domains[1], VyrQelTopologicalDimension::Edge, common, 0);
  if (common.Size() == 0)
  {
    VyrQelTraceServices::_Print->TraPrint("No common edges betwwen topDomain= %u and topDomain= %u\n",
                                          domains[0]->GetTag(), domains[1]->GetTag());
    return VYR_QEL_LOG_ERROR("No common edges between Domains", E_FAIL);
  }

  VyrQelListOfTopologicalObject kept;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
  {
    if (!edge)
      continue;
    const double angle = edge->GetAngleBetweenFaces();
    // An edge whose faces meet at or above the limit stays. A negative angle, meaning none was
    // measured, does not exclude the edge and leaves the choice to the curvature ratio.
    if (angle >= 0.0 && Degrees(angle) >= faceAngleLimit)
      continue;
    double largest = -1.0;
    bool inverted = false;
    const double ratio = ComputeEdgeCurvatureRatio(edge, kMaxRadiusFactor * meshSize, kCurvedLimitFactor * meshSize,
                                                   &largest, &inverted, 0);
    // A ratio of -1 is below any minRatio from 0 up, so an edge that could not be measured is not
    // offered for inactivation.
    if (ratio < minRatio)
      continue;
    kept.Append(edge);
  }
  if (kept.Size() == 0)
  {
    VyrQelTraceServices::_Print->TraPrint("*** warning *** None edge inactivable between two domains: %u, %u\n",
                                          domains[0]->GetTag(), domains[1]->GetTag());
    return VYR_FAIL("no edge between the two domains can be inactivated");
  }

  // The vertices that the union smooths away: two edges left that continue each other.
  VyrQelListOfTopologicalObject smooth;
  {
    // The key marks vertices already examined, so that one shared by two edges of the list is
    // tested and appended once.
    const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(kept))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end || start == end)
        continue;
      for (VyrQelTopVertex* vertex : {start, end})
      {
        if (vertex->HasCurrentKey(vertexKey.Key()))
          continue;
        vertex->SetCurrentKey(vertexKey.Key());
        VyrQelListOfTopologicalObject around;
        vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
        // Repeats until nothing more is removed, because an edge may be in the list twice, for
        // instance when both its ends are at this vertex.
        for (VyrQelTopologicalObject* gone : kept)
          while (around.RemoveValue(gone) == S_OK)
            ;
        // With three edges around a vertex and one of them going, two are left and may be joined.
        // With four and one going, three are left and the vertex stays.
        if (around.Size() == 2 &&
            VyrQelTopModifier::IsGeometricallyInactivable(vertex, static_cast<VyrQelTopEdge*>(around.GetFastAt(0)),
                                                          static_cast<VyrQelTopEdge*>(around.GetFastAt(1))))
          smooth.Append(vertex);
      }
    }
  }

  VyrQelListOfTopologicalObject touched;
  unsigned char planar = 0;
  std::unique_ptr<VyrQelTopGroupingDomain> simulated(VyrQelTopGrouping::ComputeSimulatedConfiguration(
      domains, VyrQelTopGroupingDomain::UnionOfDomains, meshSize, maxMeshSize, kCornerAngle, kept, smooth, touched,
      planar));
  if (!simulated)
    return VYR_FAIL("the union of the two domains could not be simulated");
  // Local results keep the caller's outputs at -1 if the quality computation fails.
  int corners = -1;
  double simulatedQuality = -1.0;
  // Outside an optimiser run no contour cache can be trusted: every contour is sampled again.
  const HRESULT result = simulated->ComputeQuality(true, true, corners, simulatedQuality);
  if (SUCCEEDED(result))
  {
    Set(nbCorners, corners);
    Set(quality, simulatedQuality);
    // Appended after success, behind whatever the caller's list already holds.
    if (edges)
      edges->Append(kept);
  }
  return result;
}

/*
 * Measures along edges, for thin-area simplification, the angles between faces and between
 * normals, and averages the widths of the thin areas found there. The angle measures share one
 * preparation: a sample count from the edge length and the topology size, and a sampling distance
 * that a negative offset asks to be worked out from the simplification size and the surrounding
 * thin areas. Those widths come from one pass over a list of areas, which also serves the averages
 * returned to callers. The test for a sharpenable edge builds on the measure between normals,
 * applied to up to two uses of the edge.
 */
#include "VyrQelTopAreaSimplificationCriteria.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr int kMinimumSamples = 3;
constexpr double kToDegrees = 180.0 / std::numbers::pi;

constexpr double kWidthTolerance = 1e-6;
// Either of the two bits is enough to mark the area as pointed.
constexpr int kPointedEnds = 0x600;

// The widths of the live thin areas of a list that can be measured.
struct Widths
{
  // With measured at 0 the sums are 0 and smallestMinimum is still DBL_MAX, so readers must check
  // measured before dividing or using the minimum.
  int measured = 0;
  bool pointed = false;
  double sumMaximum = 0.0;
  double sumMinimum = 0.0;
  double sumMean = 0.0;
  double smallestMinimum = DBL_MAX;
};

// A null list gives the empty result. Null and deleted areas are passed over, and the sums stay
// undivided so that each caller can form the mean it needs.
Widths MeasureWidths(const VyrQelArrayOfPtr* areas)
{
  Widths widths;
  if (!areas)
    return widths;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
  {
    if (!area || area->IsDeleted())
      continue;
    // Set before the widths are asked for, so a pointed area counts as such even when its measure
    // fails and adds nothing to the sums.
    if (area->GetStatus() & kPointedEnds)
      widths.pointed = true;
    double maximum = 0.0;
    double minimum = 0.0;
    double mean = 0.0;
    if (FAILED(area->GetWidths(maximum, minimum, mean, nullptr, nullptr, 1, kWidthTolerance)))
      continue;
    ++widths.measured;
    widths.sumMaximum += maximum;
    widths.sumMinimum += minimum;
    widths.sumMean += mean;
    widths.smallestMinimum = std::min(widths.smallestMinimum, minimum);
  }
  return widths;
}

// The sampling distance from an edge: half the simplification size, or less where the thin areas on
// the edge are narrower. With a pointed area the mean width of the measured areas serves; without
// any measured one, the half size stands.
double OffsetFromAreasOnEdge(const Widths& widths, double size)
{
  const double half = 0.5 * size;
  // A pointed area narrows towards its tip, where a minimum width would draw the distance close to
  // zero; the mean does not collapse that way.
  if (widths.pointed)
    return widths.measured > 0 ? std::min(half, widths.sumMean / widths.measured) : half;
  if (widths.measured == 0)
    return half;
  // For a size of 10 the half is 5. One measured area with minimum 4 gives 2, two areas with
  // smallest minimum 4 give 3.8, and a smallest minimum of 20 leaves 5.
  return std::min(half, (widths.measured == 1 ? 0.5 : 0.95) * widths.smallestMinimum);
}

// The same from an edge use: the smallest minimum width, or the mean width where that is not
// above a hundredth of the size.
double OffsetFromAreasOnUse(const Widths& widths, double size)
{
  const double half = 0.5 * size;
  if (widths.measured == 0)
    return half;
  double width = widths.smallestMinimum;
  // For a size of 10 a minimum of 0.05 is not above 0.1, so the mean is taken instead: a mean of 2
  // gives 2, a mean of 8 is cut to 5.
  if (width <= size / 100.0)
    width = widths.sumMean / widths.measured;
  return std::min(width, half);
}

// The sampling count of the measures along an edge: one a topology size, at least three.
int SampleCount(double length, double size)
{
  // A length of 10 with size 3 gives 4 samples; a length of 4 gives 2, raised to 3. A size of zero
  // or less skips the division and gives 3.
  return std::max(size > 0.0 ? static_cast<int>(std::floor(length / size)) + 1 : kMinimumSamples, kMinimumSamples);
}
}  // namespace

// Gives the angles in degrees, while the edge's own measure works in radians. The span bounds and
// flags go through to that measure unchanged, and a given offset of zero or more is used as it is.
HRESULT VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(VyrQelTopEdge* edge,
                                                                      VyrQelTopAreaManager* manager, double* lower,
                                                                      double* upper, double& minimum, double& maximum,
                                                                      double& mean, unsigned char samplingFlag,
                                                                      double offset, unsigned char lastFlag)
{
  // The outputs start as an empty range, so an early failure leaves minimum above maximum.
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  mean = 0.0;
  if (!edge || !edge->IsDouble())
    return VYR_FAIL("the edge is missing or not double");
  const double length = edge->GetLengthOnTess();
  const VyrQelTopManager* topology = edge->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = topology ? topology->GetMeshSpecs() : nullptr;
  // Also catches lengths too small to change 1.0 when added to it, not just an exact zero.
  if (length + 1.0 == 1.0 || !specifications)
    return VYR_FAIL("the edge has no length, or the topology no mesh specifications");
  const int samples = SampleCount(length, specifications->GetMaxSize());
  if (offset < 0.0)
  {
    offset = 0.5 * specifications->GetSimplificationSize();
    // The thin areas along the edge narrow the sampling distance.
    if (manager)
      if (const VyrQelArrayOfPtr* areas = manager->GetAreasOnEdge(edge))
        offset = OffsetFromAreasOnEdge(MeasureWidths(areas), specifications->GetSimplificationSize());
  }
  const HRESULT measured =
      edge->GetAngleBetweenFaces(samples, minimum, maximum, mean, offset, samplingFlag, lower, upper, lastFlag);
  if (FAILED(measured))
    return measured;
  // Converted only after success; after a failed measure the outputs are left as the edge set
  // them.
  minimum *= kToDegrees;
  maximum *= kToDegrees;
  mean *= kToDegrees;
  return measured;
}

// Works like ComputeAngleBetweenFaces but starts from one use, so the thin areas are those of that
// use and the other width rule applies. The angle limit is handed on as given. The values array
// comes back through the pointer and is the caller's to delete, as IsSharpenableEdge does.
HRESULT VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenNormals(VyrQelTopEdgeUse* use,
                                                                        VyrQelTopAreaManager* manager, double angle,
                                                                        double& ratio, VyrRawColldouble*& values,
                                                                        double offset, double* lower, double* upper,
                                                                        unsigned char flag)
{
  ratio = 0.0;
  if (!use)
    return E_INVALIDARG;
  VyrQelTopEdge* edge = use->GetEdge();
  if (!edge || !edge->IsDouble())
    return VYR_FAIL("the use's edge is missing or not double");
  const double length = edge->GetLengthOnTess();
  const VyrQelTopManager* topology = edge->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = topology ? topology->GetMeshSpecs() : nullptr;
  if (length + 1.0 == 1.0 || !specifications)
    return VYR_FAIL("the edge has no length, or the topology no mesh specifications");
  const int samples = SampleCount(length, specifications->GetMaxSize());
  if (offset < 0.0)
  {
    offset = 0.5 * specifications->GetSimplificationSize();
    // The thin areas along the use narrow the sampling distance.
    if (manager)
    {
      VyrQelArrayOfPtr areas;
      // If the query fails, the offset set above stays.
      if (SUCCEEDED(manager->GetAreasOnEdgeUse(use, &areas, 1)))
        offset = OffsetFromAreasOnUse(MeasureWidths(&areas), specifications->GetSimplificationSize());
    }
  }
  return edge->GetAngleBetweenNormals(samples, offset, angle, ratio, values, lower, upper, flag);
}

// Cheap refusals come first: the status, then the curvature, then the face angle; the costlier
// measure between normals is made last.
bool VyrQelTopAreaSimplificationCriteria::IsSharpenableEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge,
                                                            double size, double angleLimit, double offset)
{
  if (!edge || !edge->IsDouble() || !edge->HasStatus(VyrQelTopStatus::Active) ||
      !edge->HasStatus(VyrQelTopStatus::External))
    return false;
  if (edge->IsCurvatureInverted(5.0 * size) == 1)
    return false;
  const double faces = edge->GetAngleBetweenFaces();
  // Both sides are in radians, and pi/18 is 10 degrees, so angleLimit can tighten that bound but
  // not widen it. A negative angle is refused; an angle of exactly zero passes whatever the limit.
  if (faces < 0.0 || (faces > 0.0 && faces > std::min(std::numbers::pi / 18.0, angleLimit)))
    return false;
  double ratios[2] = {0.0, 0.0};
  int count = 0;
  // Stops after two uses, so further uses of the edge have no say. A use whose measure fails keeps
  // the ratio 0 and cannot make the edge pass.
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && count < 2; use = use->GetNextRadial(), ++count)
  {
    VyrRawColldouble* values = nullptr;
    double ratio = 0.0;
    if (SUCCEEDED(ComputeAngleBetweenNormals(use, manager, 150.0, ratio, values, offset, nullptr, nullptr, 0)))
      ratios[count] = ratio;
    // Deleted on failure too; deleting a null pointer does nothing.
    delete values;
  }
  // One use above 0.9 is enough.
  return ratios[0] > 0.9 || ratios[1] > 0.9;
}

// A null edge or manager leaves the outputs untouched; after that check they are reset. S_OK does
// not promise a measured area: with count 0 the means are 0 and smallestMinimum is DBL_MAX, while
// pointed may still be 1.
HRESULT VyrQelTopAreaSimplificationCriteria::GetAverageWidthsOnEdge(VyrQelTopEdge* edge, VyrQelTopAreaManager* manager,
                                                                    double& meanMaximum, double& meanMinimum,
                                                                    double& mean, int& count, unsigned char& pointed,
                                                                    double& smallestMinimum)
{
  if (!edge || !manager)
    return E_INVALIDARG;
  count = 0;
  meanMaximum = meanMinimum = mean = 0.0;
  pointed = 0;
  smallestMinimum = DBL_MAX;
  const VyrQelArrayOfPtr* areas = manager->GetAreasOnEdge(edge);
  if (!areas)
    return VYR_FAIL("the thin-area manager has no list for the edge");
  const Widths widths = MeasureWidths(areas);
  pointed = widths.pointed ? 1 : 0;
  smallestMinimum = widths.smallestMinimum;
  count = widths.measured;
  // Guards the divisions; each mean gives every measured area the same weight, whatever its
  // length.
  if (count >= 1)
  {
    meanMaximum = widths.sumMaximum / count;
    meanMinimum = widths.sumMinimum / count;
    mean = widths.sumMean / count;
  }
  return S_OK;
}

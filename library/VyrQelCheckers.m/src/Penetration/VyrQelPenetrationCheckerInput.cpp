// What the penetration checker checks: the parts of mesh managers with their placements, and the
// shell thicknesses that size its filtering tolerance.
#include "VyrQelPenetrationChecker.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelThicknessAndOffsetAccess.h"
#include "VyrMathTransformation.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelEventsServices.h"
#include "VyrQelFreeFaces.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelPath.h"
#include "VyrQelRepManagerServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The access object gives metres, while the fallback thickness and the clearance are already in
// millimetres.
constexpr double kMillimetresPerMetre = 1000.0;
constexpr int kShellDimension = 2;
constexpr int kBands = 5;
constexpr double kSplitContrast = 1.3;  // the thickest part must pass the bulk's band by this factor
// A split needs more positive thicknesses than this: 100 parts are not enough, 101 are.
constexpr int kSplitMinParts = 100;
constexpr int kThickClass = 1;
constexpr int kThinClass = 2;
constexpr int kSetGrowth = 32;

// The shell thickness and offset that the part's host properties give, or null.
VyrIQelThicknessAndOffsetAccess_var ThicknessAccess(VyrIQelMeshPart* part)
{
  VyrBaseUnknown* repManager = VyrQelRepManagerServices::GetRepManagerFromFeature(part, IID_VyrBaseUnknown);
  // The handle takes its own hold on the object, so the reference from GetRepManagerFromFeature
  // can be given back, but only after this line.
  VyrIQelThicknessAndOffsetAccess_var access(repManager);
  if (repManager)
    repManager->Release();
  return access;
}

// The part's largest shell thickness and the farthest its shells reach on either side.
struct PartThickness
{
  double thickness = 0.0;
  double reach = 0.0;
  double offsetRatio = 0.0;
};

// Only two-dimensional elements count. A part without any returns zeros, and its reach in the
// filtering is then the clearance alone.
PartThickness MeasurePart(VyrIQelMeshPart* part, VyrIQelThicknessAndOffsetAccess* access, double fallback)
{
  PartThickness measured;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    if (VyrQelElementServices::GetElementDimension(element) != kShellDimension)
      continue;
    double metres = 0.0;
    if (FAILED(access->GetThickness(element->GetTag(), metres)))
      metres = 0.0;
    double t = metres * kMillimetresPerMetre;
    // A thickness that is missing, zero or negative is replaced by the default, so that the part
    // is not measured as thinner than it is inflated.
    if (t <= 0.0)
      t = fallback;
    measured.thickness = std::max(measured.thickness, t);
    double offset = 0.0;
    if (FAILED(access->GetOffset(element->GetTag(), offset)))
      offset = 0.0;
    // The sign only tells to which side the shell is shifted; the tolerance needs the size of the
    // shift.
    measured.offsetRatio = std::max(measured.offsetRatio, std::abs(offset));
    // The offset is a share of the thickness. With t = 2 and offset 0.25 one side reaches 0.5 and
    // the other 1.5, so the reach is 1.5; without an offset both sides reach half the thickness.
    const double side = (0.5 - offset) * t;
    measured.reach = std::max({measured.reach, side, t - side});
  }
  return measured;
}

// The thicknesses sorted into five bands around their mean, a band's count and largest value each.
struct Bands
{
  std::array<int, kBands> counts{};
  std::array<double, kBands> maxima{};

  // Needs a positive deviation: at 0 a value equal to the mean would fall into band 0.
  Bands(const std::vector<double>& values, double mean, double deviation)
  {
    for (const double x : values)
    {
      // With mean 2 and deviation 0.5, values up to 1 go to band 0, those below 1.5 to band 1, 1.5
      // to 2.5 inclusive stay in band 2, those below 3 go to band 3 and the rest to band 4. The
      // outer bands are tested first, because their values meet the inner tests as well.
      int band = 2;
      if (x <= mean - 2.0 * deviation)
        band = 0;
      else if (x < mean - deviation)
        band = 1;
      else if (x >= mean + 2.0 * deviation)
        band = 4;
      else if (x > mean + deviation)
        band = 3;
      ++counts[static_cast<std::size_t>(band)];
      maxima[static_cast<std::size_t>(band)] = std::max(maxima[static_cast<std::size_t>(band)], x);
    }
  }
};
}  // namespace

// Appends to the three lists without clearing them, so they must come in empty. Reaches get one
// entry for each non-null part in list order; split values and classes are filled only when a
// split pays off, and stay empty otherwise, also with S_OK.
HRESULT VyrQelPenetrationChecker::ComputeMaxThicknessClearance(const VyrQelListOfMeshPart* parts, double thickness,
                                                               double clearance, double& maxThickness,
                                                               double& maxOffsetRatio, VyrRawColldouble& reaches,
                                                               VyrRawColldouble& splitValues, VyrRawCollint& classes)
{
  maxThickness = 0.0;
  maxOffsetRatio = 0.0;
  if (!parts || parts->IsEmpty() || thickness <= 0.0)
    return E_INVALIDARG;

  std::vector<double> partThickness;
  for (VyrIQelMeshPart* part : *parts)
  {
    if (!part)
      continue;
    const VyrIQelThicknessAndOffsetAccess_var access = ThicknessAccess(part);
    if (!access)
    {
      // Such a part is inflated at the default thickness: the filtering must reach that far too.
      reaches.Append(0.5 * thickness + clearance);
      // The zero keeps this part out of the statistics yet holds its place, so that the class loop
      // at the end stays in step. It is never above the bulk and ends up in the thin class.
      partThickness.push_back(0.0);
      maxThickness = std::max(maxThickness, thickness);
      continue;
    }
    const PartThickness measured = MeasurePart(part, access.Get(), thickness);
    maxThickness = std::max(maxThickness, measured.thickness);
    maxOffsetRatio = std::max(maxOffsetRatio, measured.offsetRatio);
    reaches.Append(measured.reach + clearance);
    partThickness.push_back(measured.thickness);
  }

  std::vector<double> positive;
  std::copy_if(partThickness.begin(), partThickness.end(), std::back_inserter(positive),
               [](double t) { return t > 0.0; });
  // Without a positive thickness there is nothing to sort out.
  if (positive.empty())
    return S_OK;
  const auto n = static_cast<double>(positive.size());
  const double largest = *std::max_element(positive.begin(), positive.end());
  double mean = 0.0;
  for (const double x : positive)
    mean += x;
  mean /= n;
  double squares = 0.0;
  for (const double x : positive)
    squares += (x - mean) * (x - mean);
  const double deviation = std::sqrt(squares / n);
  // All thicknesses are equal, so there is no thick group to separate.
  if (deviation <= 0.0)
    return S_OK;

  const Bands bands(positive, mean, deviation);
  int busiest = 0;
  int highest = -1;
  int nonEmpty = 0;
  for (int b = 0; b < kBands; ++b)
  {
    const int count = bands.counts[static_cast<std::size_t>(b)];
    // The strict comparison lets the lower band win a tie.
    if (count > bands.counts[static_cast<std::size_t>(busiest)])
      busiest = b;
    if (count > 0)
    {
      ++nonEmpty;
      if (b >= 1)
        highest = b;
    }
  }
  const double bulk = bands.maxima[static_cast<std::size_t>(busiest)];
  // Take 110 parts of 1 mm and 10 of 5 mm: the mean is about 1.33 and the deviation about 1.11, so
  // the thin ones fill band 2 and the thick ones band 4. The bulk is 1, 1.3 is below 5 and 120
  // exceeds 100, so the split holds. If the busiest band were also the highest, the bulk would
  // already need the large tolerance.
  if (nonEmpty < 2 || busiest == highest || !(bulk * kSplitContrast < largest) ||
      static_cast<int>(positive.size()) <= kSplitMinParts)
    return S_OK;
  std::size_t position = 0;
  // Position moves on only for non-null parts, just as partThickness was filled.
  for (VyrIQelMeshPart* part : *parts)
    if (part)
      classes.Append(partThickness[position++] > bulk ? kThickClass : kThinClass);
  // The largest value goes first and the bulk second; Compute reads the second for its thin
  // operator.
  splitValues.Append(largest);
  splitValues.Append(bulk);
  return S_OK;
}

// Collects the active, shown parts of all managers with one placement each. On success the caller
// owns both lists, which may be empty but are not null; on bad arguments both are null.
HRESULT VyrQelPenetrationChecker::GetInput(int nbManagers, VyrIQelMeshManager* const* managers,
                                           const VyrQelListOfPath* placements, VyrQelListOfMeshPart*& parts,
                                           VyrListPtrVyrMathTransformation*& transformations, int& nbMeshes,
                                           int& nbRepeated, int& nbParts, int& nbChained, int& nbElements,
                                           int& nbNodes)
{
  parts = nullptr;
  transformations = nullptr;
  nbMeshes = nbRepeated = nbParts = nbChained = nbElements = nbNodes = 0;
  if (nbManagers < 1 || !managers)
    return E_INVALIDARG;
  auto list = std::make_unique<VyrQelListOfMeshPart>();
  auto placed = std::make_unique<VyrListPtrVyrMathTransformation>();

  VyrQelHashPTab seen(nbManagers + 1, kSetGrowth);
  for (int i = 0; i < nbManagers; ++i)
  {
    VyrIQelMeshManager* manager = managers[i];
    if (!manager || !manager->GetMesh())
      continue;
    ++nbMeshes;
    // A manager given twice is only counted as repeated. Its parts are listed again, as it may
    // come with another placement.
    if (!seen.Insert(manager))
      ++nbRepeated;
    std::unique_ptr<VyrMathTransformation> placement;
    // Managers count from 0 and the placement list from 1. A null or shorter list leaves the
    // remaining managers without a placement.
    const VyrQelPath* path = placements && i < placements->Size() ? (*placements)[i + 1] : nullptr;
    if (path)
    {
      placement = std::make_unique<VyrMathTransformation>();
      // A path that gives no transformation and one that gives the identity both end as a null
      // placement.
      if (FAILED(path->GetTransformation(*placement)) || placement->IsIdentity())
        placement.reset();
    }
    VyrQelListOfMeshPart own;
    manager->GetMeshParts(own);
    for (VyrIQelMeshPart* part : own)
    {
      int shown = 0;
      // A part whose show mode cannot be read is treated as hidden.
      if (!part || !part->IsActive() || FAILED(VyrQelEventsServices::GetShowMode(part, nullptr, shown)) ||
          shown != 1)
        continue;
      ++nbParts;
      std::vector<VyrQelMeshDomain*> domains;
      part->GetDomains(domains);
      nbChained += static_cast<int>(domains.size());
      for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
        if (element)
          ++nbElements;
      for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
        if (node)
          ++nbNodes;
      list->Append(part);
      // Each part gets its own copy, since the manager's placement ends with this pass of the
      // loop. The null entry is appended too: both Compute paths demand lists of equal length.
      placed->Append(placement ? new VyrMathTransformation(*placement) : nullptr);
    }
  }
  // Done once over all collected parts and not manager by manager, so it has to wait until the
  // list is complete.
  if (!list->IsEmpty())
    VyrQelFreeFaces::ComputeGlobal(*list, 0);
  parts = list.release();
  transformations = placed.release();
  return S_OK;
}

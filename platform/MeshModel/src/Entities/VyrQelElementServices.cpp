/*
 * Reads and writes the quality and interference states packed into an element's flag word, and
 * derives its dimension, part work and bounding box. The setters and box computations refuse a
 * null element with E_INVALIDARG, while the getters answer with a plain value, -1 for the
 * dimension and 0 otherwise.
 */
#include "VyrQelElementServices.h"

#include "VyrEQelMeshPart.h"
#include "VyrIQelConnectivity.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <limits>

HRESULT VyrQelElementServices::SetQuality(VyrQelElement* element, int quality)
{
  if (!element || quality < kGood || quality > kBad)
    return E_INVALIDARG;
  // Quality is stored unshifted. The old bits are cleared first because OR alone would merge both
  // values, 1 and 2 giving 3.
  element->_flags = static_cast<std::uint16_t>((element->_flags & ~VyrQelElement::kQualityMask) | quality);
  return S_OK;
}

int VyrQelElementServices::GetQuality(const VyrQelElement* element)
{
  return element ? element->GetQuality() : 0;
}

HRESULT VyrQelElementServices::SetInterference(VyrQelElement* element, int state)
{
  if (!element || state < kNoInterference || state > kIntersection)
    return E_INVALIDARG;
  // kInterferenceMask is unshifted, so it is moved to the field's position before clearing; the
  // other flags survive.
  const auto mask =
      static_cast<std::uint16_t>(VyrQelElement::kInterferenceMask << VyrQelElement::kInterferenceShift);
  element->_flags =
      static_cast<std::uint16_t>((element->_flags & ~mask) | (state << VyrQelElement::kInterferenceShift));
  return S_OK;
}

int VyrQelElementServices::GetInterference(const VyrQelElement* element)
{
  return element ? element->GetInterference() : 0;
}

int VyrQelElementServices::GetPartWork(const VyrQelElement* element)
{
  // A part of another class than VyrEQelMeshPart gives null here and counts as work 0.
  const auto* part = element ? dynamic_cast<const VyrEQelMeshPart*>(element->GetMeshPart()) : nullptr;
  return part ? part->GetWork() : 0;
}

int VyrQelElementServices::GetElementDimension(const VyrQelElement* element)
{
  if (!element || !element->GetConnectivity())
    return -1;
  return element->GetConnectivity()->GetDimension();
}

HRESULT VyrQelElementServices::ComputeElementBox(const VyrQelElement* element, double box[6])
{
  if (!element || !box)
    return E_INVALIDARG;
  for (int k = 0; k < 3; ++k)
  {
    // The box starts inverted so that the first node replaces both bounds. Nodes (1, 2, 3) and (4,
    // 0, 5) give 1, 0, 3, 4, 2, 5: minima first, then maxima.
    box[k] = std::numeric_limits<double>::max();
    box[3 + k] = std::numeric_limits<double>::lowest();
  }
  for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    for (int k = 0; k < 3; ++k)
    {
      const double x = element->GetNode(i)->GetCoordinates()[k];
      box[k] = std::min(box[k], x);
      box[3 + k] = std::max(box[3 + k], x);
    }
  return S_OK;
}

HRESULT VyrQelElementServices::ComputeElementBox(const VyrQelElement* element, VyrMathBox& box)
{
  double corners[6];
  VYR_TRY(ComputeElementBox(element, corners));
  // The corners are passed as a minimum and maximum per axis, not in the array's own order.
  box.SetExtremities(corners[0], corners[3], corners[1], corners[4], corners[2], corners[5]);
  return S_OK;
}

// The points of the front mesher: a point on the support with its normal, studio node, size and
// layer level.
#include "VyrQelF2DPoint.h"

#include "VyrIQelSizeMap.h"

VYR_DEFINE_POOL(VyrQelF2DPoint);

namespace
{
// The size map's size at the point, or the default size.
float SizeAt(const VyrQelF2DPoint& point, double defaultSize, VyrIQelSizeMap* sizeMap)
{
  if (!sizeMap)
    return static_cast<float>(defaultSize);
  double size = defaultSize;
  sizeMap->GetSize(&point, size);
  return static_cast<float>(size);
}
}  // namespace

VyrQelF2DPoint::VyrQelF2DPoint() = default;

VyrQelF2DPoint::VyrQelF2DPoint(VyrQelStNode* node, const VyrQelPointOnSupport* source, double defaultSize,
                               VyrIQelSizeMap* sizeMap)
{
  if (const auto* point = dynamic_cast<const VyrQel2DPointOnSupport*>(source))
    VyrQel2DPointOnSupport::operator=(*point);
  Node = node;
  UpdateNormal();
  Size = SizeAt(*this, defaultSize, sizeMap);
}

VyrQelF2DPoint::VyrQelF2DPoint(const VyrQelF2DPoint& other) = default;

VyrQelF2DPoint& VyrQelF2DPoint::operator=(const VyrQelF2DPoint& other) = default;

VyrQelF2DPoint::~VyrQelF2DPoint() = default;

void VyrQelF2DPoint::Reset(const VyrQelPointOnSupport* source, VyrQelStNode* node, double defaultSize,
                           VyrIQelSizeMap* sizeMap)
{
  if (source)
    Copy(source);
  Node = node;
  UpdateNormal();
  Size = SizeAt(*this, defaultSize, sizeMap);
}

void VyrQelF2DPoint::UpdateNormal()
{
  double direction[3] = {0.0, 0.0, 0.0};
  if (SUCCEEDED(EvalDirection(direction)))
    for (int i = 0; i < 3; ++i)
      Normal[i] = direction[i];
}

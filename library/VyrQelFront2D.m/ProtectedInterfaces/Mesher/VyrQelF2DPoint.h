// A point of the front mesher: a point on the support with its normal, the studio node it stands
// for (null for points the mesher made until they are written), its size and its layer level.
// Points come from the named pool of the class; the mesh container owns them.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQel2DPointOnSupport.h"

#include <cstdint>

class VyrIQelSizeMap;
class VyrQelStNode;

class VyrQelF2DPoint : public VyrQel2DPointOnSupport
{
public:
  VyrQelF2DPoint();
  // At `source` (when it is a 2D point on the support), with the size of the map or `defaultSize`.
  VyrQelF2DPoint(VyrQelStNode* node, const VyrQelPointOnSupport* source, double defaultSize,
                 VyrIQelSizeMap* sizeMap);
  VyrQelF2DPoint(const VyrQelF2DPoint& other);
  VyrQelF2DPoint& operator=(const VyrQelF2DPoint& other);
  ~VyrQelF2DPoint() override;

  VYR_DECLARE_POOL(VyrQelF2DPoint)

public:
  // Takes the location of `source`, the node, a new normal and the size as the main constructor.
  void Reset(const VyrQelPointOnSupport* source, VyrQelStNode* node, double defaultSize,
             VyrIQelSizeMap* sizeMap);
  // Re-evaluates the support normal at the current location.
  void UpdateNormal();

  double Normal[3] = {0.0, 0.0, 0.0};
  VyrQelStNode* Node = nullptr;
  VyrQelF2DPoint* NextPoint = nullptr;
  float Size = 0.0f;
  std::int16_t Level = 0;  // negative in rows of boundary layers
  std::uint16_t UseCount = 0;
  std::int16_t Frozen = 0;
};

// The point record of a contour discretization and of the point chains of thin areas.
//
// A plain record, allocated one by one on the heap and freed by the caller. A chain point's partner
// is its projection on the opposite side (itself for a sharp corner); a projection point's
// partner is the point it comes from. Angles are degrees.
#pragma once

#include <cstdint>

struct VyrQelTopComp;
class VyrQelTopEdgeUse;

struct VyrQelTopPoint
{
  double coordinates[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};  // direction of the support at the point
  double segmentParameter = 0.0;       // of a projection point inside a segment
  double abscissa = 0.0;               // on the edge use's edge, from the edge's start
  double angle = 0.0;                  // of the chain at the point; 180 inside a segment
  VyrQelTopEdgeUse* edgeUse = nullptr;
  VyrQelTopPoint* partner = nullptr;
  VyrQelTopPoint* previous = nullptr;
  VyrQelTopPoint* next = nullptr;
  VyrQelTopComp* component = nullptr;
  std::int32_t projection = 0;  // 1 for a point inserted as a projection
  std::int32_t areaTag = 0;     // thin-area number, 0 for none
  std::int32_t number = -1;
  std::int32_t level = 0;
  std::int32_t sourceNumber = 0;
  std::uint8_t flag = 0;
};

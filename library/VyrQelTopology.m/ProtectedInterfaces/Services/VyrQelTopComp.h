// One closed chain of points along one contour, with its ring of segments and its box.
#pragma once

#include "VyrMathBox.h"

#include <cstdint>

struct VyrQelThinAreaEdge;
struct VyrQelTopPoint;

struct VyrQelTopComp
{
  std::int32_t numberOfPoints = 0;
  VyrQelTopPoint* firstPoint = nullptr;
  VyrQelTopPoint* lastPoint = nullptr;
  VyrQelThinAreaEdge* firstSegment = nullptr;
  VyrQelThinAreaEdge* lastSegment = nullptr;
  VyrMathBox box;
};

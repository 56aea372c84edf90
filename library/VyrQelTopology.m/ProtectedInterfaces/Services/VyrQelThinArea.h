// A thin area found on point chains: two or four delimiting points and the chains of its two sides.
#pragma once

#include <cstdint>

struct VyrQelTopComp;
struct VyrQelTopPoint;

inline constexpr int kVyrQelThinAreaRoom = 8;  // room for point pointers

struct VyrQelThinArea
{
  VyrQelTopPoint** points = nullptr;  // kVyrQelThinAreaRoom entries, owned
  std::int32_t numberOfPoints = 0;
  VyrQelTopComp* firstComponent = nullptr;
  VyrQelTopComp* secondComponent = nullptr;
};

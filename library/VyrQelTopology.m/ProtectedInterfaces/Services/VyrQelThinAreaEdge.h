// A segment of a point chain's ring: from a point to its next point.
#pragma once

struct VyrQelTopComp;
struct VyrQelTopPoint;

struct VyrQelThinAreaEdge
{
  VyrQelTopPoint* start = nullptr;
  VyrQelTopPoint* end = nullptr;
  VyrQelTopComp* component = nullptr;
  VyrQelThinAreaEdge* previous = nullptr;
  VyrQelThinAreaEdge* next = nullptr;
};

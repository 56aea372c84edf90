// Which ends of a chain of edges are limited by the geometry records that describe it.
#pragma once

enum VyrQelTopGeometryLimitStatus : int
{
  VyrQelTopNoEndLimited = 0,
  VyrQelTopStartLimited = 1,
  VyrQelTopEndLimited = 2,
  VyrQelTopBothEndsLimited = 3,
  VyrQelTopLimitSupportsIncomplete = 4,  // the supports of a limited end are incomplete
};

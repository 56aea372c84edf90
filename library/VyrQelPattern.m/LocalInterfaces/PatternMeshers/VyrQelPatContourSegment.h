// One side of a pattern contour between two consecutive vertices. Its contour owns it; the vertex
// records belong to the contour list's pool.
#pragma once

class VyrQelPatContour;
class VyrQelPatContourVertex;

class VyrQelPatContourSegment
{
public:
  VyrQelPatContourSegment(VyrQelPatContourVertex* start, VyrQelPatContourVertex* end, VyrQelPatContour* owner)
      : Start(start),
        End(end),
        Owner(owner)
  {}
  virtual ~VyrQelPatContourSegment();

  // The distance between the coordinates of the two nodes.
  double Length() const;
  // The neighbours in the ring: past either end of the chain the walk wraps round; null for a null
  // segment.
  VyrQelPatContourSegment* Next();
  VyrQelPatContourSegment* Previous();

  VyrQelPatContourVertex* Start = nullptr;
  VyrQelPatContourVertex* End = nullptr;
  VyrQelPatContour* Owner = nullptr;
  VyrQelPatContourSegment* PreviousSegment = nullptr;  // null at the chain's first segment
  VyrQelPatContourSegment* NextSegment = nullptr;      // null at its last
};

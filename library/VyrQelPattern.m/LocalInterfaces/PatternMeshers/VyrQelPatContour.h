// A closed loop of pattern contour vertices, held as a chain of segments from First to Last. The end
// of each segment is the start of the next, and Last ends where First starts; the vertices in order
// are the starts of the segments. The contour owns its segments.
#pragma once

class VyrQelPatContourSegment;
class VyrQelPatContourVertex;

class VyrQelPatContour
{
public:
  // Segments (r[i], r[i + 1]) and the closing one (r[n - 1], r[0]); a single record gives (r[0], r[0]).
  VyrQelPatContour(VyrQelPatContourVertex* const* records, int n);
  virtual ~VyrQelPatContour();
  VyrQelPatContour(const VyrQelPatContour&) = delete;
  VyrQelPatContour& operator=(const VyrQelPatContour&) = delete;

  // After `after`, in front when it is null, appended when it is Last; nothing when after has no next
  // segment and is not Last.
  void InsertAfter(VyrQelPatContourSegment* segment, VyrQelPatContourSegment* after);
  // Rotates the ring so that the segment comes first; a null segment changes nothing.
  void StartAt(VyrQelPatContourSegment* segment);

  VyrQelPatContourSegment* First = nullptr;
  VyrQelPatContourSegment* Last = nullptr;
  int Count = 0;  // segments, as many as vertices
};

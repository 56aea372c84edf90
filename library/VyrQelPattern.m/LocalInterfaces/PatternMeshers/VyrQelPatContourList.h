// The contours of a pattern mesher: the boundary loops of its partition copied as closed contours of
// vertex records, which the patterns cut, join, rotate and read before they make nodes and elements.
// The list owns the contours of its array and every vertex record of its pool. A contour made by
// CreateContour, SplitContour or MergeContours is not in the array until Add puts it there; whoever
// does not add it deletes it.
#pragma once

class VyrQelPatContour;
class VyrQelPatContourVertex;
class VyrQelStNode;

class VyrQelPatContourList
{
public:
  explicit VyrQelPatContourList(int capacity);
  virtual ~VyrQelPatContourList();
  VyrQelPatContourList(const VyrQelPatContourList&) = delete;
  VyrQelPatContourList& operator=(const VyrQelPatContourList&) = delete;

  // Stores the contour, growing the array to 2 capacity + 1 so that one entry stays free.
  void Add(VyrQelPatContour* contour);
  // Takes every entry of the contour out of the array and deletes it once; its records stay.
  void Remove(VyrQelPatContour* contour);
  // A contour over new records of the nodes with their kinds, or null when out of memory.
  VyrQelPatContour* CreateContour(VyrQelStNode* const* nodes, const int* kinds, int n);
  // Cuts the contour along a path of nodes whose ends are nodes of the contour and whose inner nodes
  // are new, into two new contours (null on failure); the cut contour stays as it is.
  void SplitContour(VyrQelPatContour* contour, VyrQelStNode* const* path, int n, VyrQelPatContour*& first,
                    VyrQelPatContour*& second);
  // Joins two loops along a seam and its copy into one contour with four corners.
  VyrQelPatContour* MergeContours(VyrQelPatContour* outer, VyrQelPatContour* inner, VyrQelStNode* const* seam,
                                  VyrQelStNode* const* copy, int n);

  VyrQelPatContour** Contours = nullptr;   // owned
  VyrQelPatContourVertex* Pool = nullptr;  // owned: head of the chain of records
  int Count = 0;
  int Capacity = 0;
};

// Meshes a domain of one contour with three or four corners whose opposite sides may differ: the
// shorter sides get duplicates of existing boundary vertices (zero-length segments) until opposite
// sides balance, the balanced domain is meshed as a structured grid, and the two grid columns that
// meet at each duplicate are merged into the domain by condensation, over a depth chosen from the
// mesh sizes and the layer settings. Mesh inserts the duplicates into contour 0 and leaves the row
// lengths in the base.
//
// Sides: side k runs from corner k to corner k + 1; opposite(k) = (2, 3, 0, 1)[k],
// previous(k) = (3, 0, 1, 2)[k], next(k) = (1, 2, 3, 0)[k].
#pragma once

#include "VyrQelPatternMesher.h"

class VyrQelPatContourSegment;
class VyrQelPatContourVertex;

class VyrQelPatMappedFree : public VyrQelPatternMesher
{
public:
  VyrQelPatMappedFree(VyrIQelStPartition* support, double size, double maxMeshSize, double minMeshSize)
      : VyrQelPatternMesher(support),
        Size(size),
        MaxMeshSize(maxMeshSize),
        MinMeshSize(minMeshSize)
  {}
  ~VyrQelPatMappedFree() override;

  // 0 on success, 1 on failure; the option is not read.
  int Mesh(std::int16_t option) override;
  // The minimum and the imposed numbers of layers for the two directions (-1: not set).
  void SetNbMinLayers(int value, int second);
  void SetNbLayers(int value, int second);

  static constexpr int kOpposite[4] = {2, 3, 0, 1};
  static constexpr int kPrevious[4] = {3, 0, 1, 2};
  static constexpr int kNext[4] = {1, 2, 3, 0};

  int SideCounts[4] = {0, 0, 0, 0};       // segments of sides 0 to 3
  int DuplicateCounts[4] = {0, 0, 0, 0};  // duplicates inserted into each side
  int FirstSide = 0;                      // the side with the fewest duplicates, while resolving
  int NbMinLayers = -1;
  int NbMinLayersSecond = -1;
  int NbLayers = -1;
  int NbLayersSecond = -1;
  char ElementKind = 'Q';  // 'T' for a three-cornered domain
  double Size = 0.0;
  double MaxMeshSize = 0.0;
  double MinMeshSize = 0.0;
  unsigned char SizeDriven = 1;  // layer depths along each side derived from the sizes

private:
  // A zero-length segment of the vertex after `after` (in front when null), or null.
  VyrQelPatContourSegment* InsertDuplicate(VyrQelPatContourVertex* vertex, VyrQelPatContourSegment* after);
  // SideCounts from the corner segments.
  void CountSides();
  // Duplicates into side k where a node has no partner on the opposite side.
  int BalanceSide(int side);
  // Merges neighbouring grid entries whose (u, v) coincide.
  int MergeCoincidentNodes(VyrQelStNode** grid, int N, int M);
  // The quadrangles and triangles of the grid cells.
  int CreateGridElements(VyrQelStNode** grid, int N, int M);
  // Merges the columns that leave each duplicate pair, side after side.
  int ResolveCollapses(VyrQelStNode** grid, int N, int M);
  // Merges grid entries a and b; a node tagged 1 is never the one removed.
  int CondensePair(VyrQelStNode** grid, int N, int M, int a, int b);

  // The segments that start sides 0 to 3, then side 0's again; a duplicate of a corner vertex may
  // take over a corner, so they are kept here rather than read from the vertex kinds.
  VyrQelPatContourSegment* _Corners[5] = {};
};

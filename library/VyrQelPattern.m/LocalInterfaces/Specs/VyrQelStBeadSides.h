// What the bead and half-bead specifications share: the counts gathered on the sides of their loop
// (the length of each edge, the count its size gives, the count an existing mesh or a neighbouring
// specification fixes on it) and the sums their targets are formed from; the two-sided target rule;
// the meshing of the work partition with the bead patterns; and the quality statistics of the face.
#pragma once

#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelExtIStSpec;
class VyrQelPatBead;
class VyrQelPatStPartition;
class VyrQelStListOfPartitions;

class VyrQelStBeadSides
{
public:
  struct Side
  {
    int first = 0;  // loop index of the side's first edge
    int last = 0;   // one past its last edge
    double length = 0.0;
    int fixedSum = 0;
    int freeSum = 0;  // of the computed counts of its free edges
    int nbFree = 0;

    bool IsFullyFixed() const { return nbFree == 0; }
  };

  // The loop edges of `spec` in loop order, with the side starts (nbSides + 1 entries).
  VyrQelStBeadSides(VyrQelExtIStSpec& spec, VyrIQelStPartition* face, VyrQelStListOfPartitions& edges,
                    const std::int32_t* sideStart, int nbSides, double size, int impactMode);

  // GetNbEdges of loop edge e at the size: its length, computed count and minimum.
  HRESULT Measure(int e);
  // Whether the mesh or the specification of loop edge e fixes its count (fixed[e], isFixed[e]).
  void FixFromNeighbours(int e);
  // The edge's length, and its computed or fixed count, into the sums of side s.
  void AddToSide(int s, int e);
  // Every edge of side s becomes free.
  void DropFixed(int s);
  // The common target of two sides: the larger of two free sides, the fixed sum of fixed sides
  // that agree (else all free, the larger computed sum), or the fixed side's sum unless the free
  // side cannot come down to it.
  int TwoSidedTarget(int a, int b);
  // Hands out the targets over the sides' free edges into `counts` (malloc'd, for the caller).
  HRESULT Distribute(const int* targets, std::int32_t*& counts) const;

  // The fixed counts as the distribution takes them (0: free).
  std::vector<int> FixedCounts() const;

  std::vector<double> lengths;
  std::vector<int> computed;
  std::vector<int> minimum;
  std::vector<int> fixed;
  std::vector<bool> isFixed;
  std::vector<Side> sides;

  // The bead patterns on the work partition, from the ordered loop of nbBoundaryNodes nodes (the
  // first tagged as the tip for a half-bead); the work studio is exported on success.
  static HRESULT MeshPattern(VyrQelPatBead& pattern, VyrQelPatStPartition* partition, VyrIQelStudio* workStudio,
                             VyrQelStListOfPartitions& corners, int nbBoundaryNodes, int nbLayers, bool halfBead);
  // The quality counts of the spec's one face summed into the bead statistics table (columns 5 and
  // 7 to 12).
  static HRESULT DumpQualityStatistics(VyrQelExtIStSpec& spec);

private:
  VyrQelExtIStSpec& _Spec;
  VyrIQelStPartition* _Face;
  VyrQelStListOfPartitions& _Edges;
  double _Size;
  int _ImpactMode;
};

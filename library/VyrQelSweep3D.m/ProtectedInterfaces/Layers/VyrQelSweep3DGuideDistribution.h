// The distribution of the nodes along the guides of a sweep: bent guides are redistributed so that
// the lateral mesh lines cross them squarely, by matching the chain of guides (mode 1), from a
// reference guide (mode 0) or, for moderately bent guides, by smoothing (mode 2, chosen by
// `Compute`).
//
// Rows are indices in the list of all guides; the nodes of a guide run from its source end to its
// target end, node j of row r at r·n + j. A guide's parameters are abscissas of its tessellated
// curve, in the curve's own direction.
#pragma once

#include "VyrQelStListOfPartitions.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelStPartition;
class VyrQelStNode;
class VyrQelTessCurve;

class VyrQelSweep3DGuideDistribution
{
public:
  enum Mode : int {
    FromReference = 0,
    ChainMatching = 1,
    ModerateBending = 2,
  };

  explicit VyrQelSweep3DGuideDistribution(int nodesPerGuide);
  virtual ~VyrQelSweep3DGuideDistribution();

  // Frees the four arrays.
  void Clear();
  // The vertex partitions of the target faces (E_INVALIDARG for an empty list, E_UNEXPECTED when a
  // query returns nothing).
  HRESULT CollectTargetVertices(VyrQelStListOfPartitions& targetFaces);
  // The same for one target partition, without the dimension test (E_INVALIDARG when missing).
  HRESULT CollectTargetVertices(VyrIQelStPartition* target);
  // Redistributes `guides` (reordered by length) among `allGuides`, all guides of the sweep.
  HRESULT Compute(VyrQelStListOfPartitions& guides, VyrQelStListOfPartitions& allGuides, double sourceArea,
                  double targetArea);

  void SetReferenceGuide(VyrIQelStPartition* guide) { _ReferenceGuide = guide; }
  int GetMode() const { return _Mode; }
  void SetMode(int mode) { _Mode = mode; }

  // Orientation flag of a guide: 0 when its first vertex is on the target, 1 when its second is
  // (E_FAIL when it has not two vertices or neither is on the target).
  HRESULT GetGuideOrientation(VyrIQelStPartition* guide, int& flag);
  // The n nodes of a guide from its source end to its target end (E_FAIL for another count).
  HRESULT GetGuideNodes(VyrIQelStPartition* guide, int flag, std::vector<VyrQelStNode*>& nodes);
  // Positions and curve parameters of every guide's nodes, row by row.
  HRESULT LoadGuides(VyrQelStListOfPartitions& allGuides);
  // The skew of guide row r against its neighbour rows a and b: the sum, count and largest of
  // |cos| between the lateral mesh lines and the guide's tangent (0 when they cross squarely).
  HRESULT ComputeGuideSkew(VyrQelStListOfPartitions& allGuides, VyrIQelStPartition* guide, int r, int a,
                           int b, double& sum, int& count, double& max);
  HRESULT ComputeSkew(VyrQelStListOfPartitions& guides, VyrQelStListOfPartitions& allGuides, double& mean,
                      double& max);
  // Whether corresponding nodes of two rows keep within 0.9 to 1.1 of their distance at the source.
  bool IsParallelPair(int row1, int row2);
  bool CheckParallelSpacing(VyrQelStListOfPartitions& guides, VyrQelStListOfPartitions& allGuides);
  // Whether every sorted guide grows its steps as the first sorted guide does.
  bool CheckStepRatios(VyrQelStListOfPartitions& guides);
  // `ratios` holds the squared step ratio R_j of the reference for j = 1 to n − 2.
  bool CheckGuideStepRatios(const std::vector<double>& ratios, int row);
  // Whether all guides are circular arcs of one axis and angle (a revolution).
  bool AreCoaxialArcs(VyrQelStListOfPartitions& allGuides);
  // Moves the inner nodes of row `to` to the points of its curve closest to those of row `from`.
  HRESULT ProjectGuide(VyrIQelStPartition* guide, int from, int to, int flag, double fraction);
  HRESULT MatchChain(VyrQelStListOfPartitions& guides, VyrQelStListOfPartitions& allGuides, const int* flags,
                     bool& done);
  HRESULT MatchReference(VyrQelStListOfPartitions& guides, VyrQelStListOfPartitions& allGuides,
                         const int* flags, bool& done);
  // One smoothing pass over the inner nodes of row r; the largest parameter change.
  double SmoothGuide(VyrIQelStPartition* guide, int flag, int r, int a, int b);
  // Writes the computed positions back into the studio where they moved by τ or more.
  HRESULT Apply(VyrQelStListOfPartitions& guides, const int* flags, double tolerance);

private:
  double* PositionOf(int row, int j) const
  {
    return _Positions.get() + 3 * (static_cast<std::size_t>(row) * _NodesPerGuide + j);
  }
  double& AbscissaOf(int row, int j) const
  {
    return _Abscissas[static_cast<std::size_t>(row) * _NodesPerGuide + j];
  }
  // The squared step ratios of a row, R_j for j = 1 to n − 2; false on a step of no length.
  bool ComputeStepRatios(int row, std::vector<double>& ratios) const;
  // The index in the sorted list of the guide of a row (-1 when absent).
  int SortedIndexOf(int row) const;

  int _Mode = ChainMatching;
  VyrIQelStPartition* _ReferenceGuide = nullptr;  // borrowed
  VyrQelStListOfPartitions _TargetVertices{10};
  int _NodesPerGuide;
  std::unique_ptr<double[]> _Positions;
  std::unique_ptr<double[]> _Abscissas;
  std::unique_ptr<int[]> _GuideRows;
  std::unique_ptr<int[]> _NeighbourRows;  // two per guide of the sorted list
  int _NbRows = 0;                        // guides in the loaded arrays
  int _NbSorted = 0;                      // guides in the row arrays
};

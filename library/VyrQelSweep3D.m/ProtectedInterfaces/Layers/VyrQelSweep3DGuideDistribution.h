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

class VyrIQelStPartition;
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

  // Orientation flag of a guide: 1 when its curve runs from the source to the target, else 0.
  HRESULT GetGuideOrientation(VyrIQelStPartition* guide, int& orientation);
  // The nodes of a guide from its source end to its target end.
  HRESULT GetGuideNodes(VyrIQelStPartition* guide, VyrQelStListOfPartitions& nodes);
  HRESULT LoadGuides(VyrQelStListOfPartitions& guides, VyrQelStListOfPartitions& allGuides);
  HRESULT ComputeGuideSkew(int row, double& skew);
  double ComputeSkew(const double* a, const double* b, const double* c, const double* d) const;
  bool IsParallelPair(int row1, int row2);
  bool CheckParallelSpacing(int row1, int row2);
  bool CheckStepRatios(const double* abscissas, int count);
  bool CheckGuideStepRatios(int row);
  bool AreCoaxialArcs(int row1, int row2);
  HRESULT ProjectGuide(int row, int fromRow);
  HRESULT MatchChain(bool withSmoothing);
  HRESULT MatchReference();
  HRESULT SmoothGuide(int row);
  // Moves the nodes of every row to its computed abscissas.
  HRESULT Apply(VyrQelStListOfPartitions& allGuides);

private:
  int _Mode = ChainMatching;
  VyrIQelStPartition* _ReferenceGuide = nullptr;  // borrowed
  VyrQelStListOfPartitions _TargetVertices{10};
  int _NodesPerGuide;
  std::unique_ptr<double[]> _Positions;
  std::unique_ptr<double[]> _Abscissas;
  std::unique_ptr<int[]> _GuideRows;
  std::unique_ptr<int[]> _NeighbourRows;  // two per guide of the sorted list
};

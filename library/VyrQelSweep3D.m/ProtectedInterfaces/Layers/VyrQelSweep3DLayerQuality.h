// The quality model of a layer sweep: rates a layer of nodes against the source face mesh (largest
// corner angle, smallest warp, inverted corners) and relaxes its interior nodes towards the shape
// of their source stars.
//
// Made by the caller for one computation over the sweep's source node set (entry i is node i, the
// first `boundaryCount` nodes being the fixed boundary) and its lateral node set. `positions`
// always points to the `nodeCount` positions of one layer, three doubles a node, in the order of the
// source node set. Angles are in radians; a warp is a cosine, 1 for a flat corner.
#pragma once

#include "VyrQelSweep3DNodeStar.h"
#include "VyrResult.h"

#include <vector>

class VyrIQelStPartition;
class VyrQelHashPTab;
class VyrQelStNode;

class VyrQelSweep3DLayerQuality
{
public:
  VyrQelSweep3DLayerQuality(VyrQelHashPTab* sourceNodes, VyrQelHashPTab* lateralNodes, int nodeCount,
                            int boundaryCount);
  ~VyrQelSweep3DLayerQuality();

  // Both star sets and the reference values from the source layer.
  HRESULT Initialize(const double* sourcePositions);
  // Whether every node of the layer keeps its corners close to those of the source; also sets the
  // largest angle, the smallest warp and the inverted flag of the layer.
  bool CheckLayer(const double* positions);
  // The largest angle, smallest warp and inverted flag of a layer.
  HRESULT ComputeLayerQuality(const double* positions);
  // Relaxes the interior nodes with the fan stars, tries the spread stars when the angles got
  // worse and keeps the better layer. Non-convergence is traced, never an error.
  HRESULT OptimizeLayer(double* positions, double tolerance, VyrIQelStPartition* partition, bool& converged);
  HRESULT RelaxLayer(std::vector<VyrQelSweep3DNodeStar>& stars, double* positions, double tolerance,
                     VyrIQelStPartition* partition, bool& converged);

  double GetReferenceLargestAngle() const { return _ReferenceLargestAngle; }
  double GetLargestAngle() const { return _LargestAngle; }
  double GetReferenceSmallestWarp() const { return _ReferenceSmallestWarp; }
  double GetSmallestWarp() const { return _SmallestWarp; }
  bool IsReferenceInverted() const { return _ReferenceInverted != 0; }
  bool IsInverted() const { return _Inverted != 0; }
  bool IsRelaxed() const { return _Relaxed != 0; }
  // The values of the last layer judged, as the layer sweep combines them over its layers.
  void SetLayerValues(double largestAngle, double smallestWarp)
  {
    _LargestAngle = largestAngle;
    _SmallestWarp = smallestWarp;
  }
  // Largest angle 0, smallest warp 1.
  void ResetLayerValues() { SetLayerValues(0.0, 1.0); }

  HRESULT BuildStars(std::vector<VyrQelSweep3DNodeStar>& stars, const double* positions, bool spread);
  // The corner triples of a node from its faces.
  HRESULT BuildCorners(VyrQelSweep3DNodeStar& star, VyrQelStNode* node);
  // The relaxation triangles over the ring of a node's face neighbours: a fan from the first
  // lateral ring node, or (spread) triangles joining every third ring node.
  HRESULT BuildTriangles(VyrQelSweep3DNodeStar& star, const double* positions, VyrQelStNode* node,
                         bool spread);
  // The smallest and largest corner angle at centre `p`, and whether a corner is inverted (its
  // angle then counts π more); E_UNEXPECTED without corners.
  static HRESULT ComputeCornerAngles(const VyrQelSweep3DNodeStar& star, const double* positions,
                                     const double* p, double& smallest, double& largest, bool& inverted);
  // The smallest warp of the quadrangle corners at centre `p`; E_UNEXPECTED without corners.
  static HRESULT ComputeWarp(const VyrQelSweep3DNodeStar& star, const double* positions, const double* p,
                             double& warp);
  // The warp of the quadrangle corner at P between its edge neighbours A and B, O opposite.
  static HRESULT ComputeCornerWarp(const double* P, const double* A, const double* O, const double* B,
                                   double& warp);
  // The angle at `p` between the directions to nodes i and j.
  static HRESULT ComputeAngle(const double* positions, const double* p, int i, int j, double& angle);

  // The node index of a studio node in the source node set, or −1.
  int SourceIndex(VyrQelStNode* node) const;

private:
  VyrQelHashPTab* _SourceNodes;   // borrowed
  VyrQelHashPTab* _LateralNodes;  // borrowed
  int _NodeCount;
  int _BoundaryCount;
  unsigned char _Relaxed = 0;
  std::vector<VyrQelSweep3DNodeStar> _FanStars;
  std::vector<VyrQelSweep3DNodeStar> _SpreadStars;
  std::vector<VyrQelSweep3DNodeStar>* _CurrentStars;
  double _ReferenceLargestAngle = 0.0;
  double _LargestAngle = 0.0;
  double _ReferenceSmallestWarp = 1.0;
  double _SmallestWarp = 1.0;
  unsigned char _ReferenceInverted = 0;
  unsigned char _Inverted = 0;
};

// A half-bead: a bead cut by a wall. Its outline is a free arc and edges along the part it stands
// on; its three points are the start and end of the free arc, then its summit.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelTopVertex;

class VyrQelTopFeatureHalfBead : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureHalfBead(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureHalfBead() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeHalfBead; }
  void Dump() const override;
  void SetDimensions(const double* length, const double* width, const double* height) override;
  void GetDimensions(double* length, double* width, double* height) const override;
  // The coordinates of its points, in order, up to the first missing one.
  HRESULT LocateVertices(int& count, double* coordinates) override;
  HRESULT GetRules(VyrQelList<VyrIQelRule>& rules) override;
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;

  // Whether the work feature (built by the half-bead recogniser on a U-shaped fillet) is a
  // half-bead no wider than maximalWidth; sets its three points when it is.
  static HRESULT CheckHalfBeadValidity(VyrQelTopFeature* feature, double maximalWidth, double, double,
                                       unsigned char& valid);
  // The edges that close a half-bead along its base, in order: the start side's edges from the outer
  // side's first vertex, the path across the mouth, then the end side's edges towards the outer
  // side's last vertex (either side may be null). False, with bounding left as it was, when an edge
  // of a side is already listed: the path or the other side holds it.
  static bool JoinBoundingEdges(const VyrQelTopWire* startSide, const VyrQelTopVertex* outerStart,
                                const VyrQelListOfTopologicalObject& path, const VyrQelTopWire* endSide,
                                const VyrQelTopVertex* outerEnd, VyrQelListOfTopologicalObject& bounding);
  // The length, width and height ranges of a half-bead from its three points.
  static HRESULT ComputeDimensions(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                                   VyrQelList<VyrQelPointOnSupport> points, double length[2], double width[2],
                                   double height[2]);

private:
  double _Length[2] = {0.0, 0.0};
  double _Width[2] = {0.0, 0.0};
  double _Height[2] = {0.0, 0.0};
};

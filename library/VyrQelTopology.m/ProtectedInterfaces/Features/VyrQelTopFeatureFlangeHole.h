// A flange hole of a sheet: a hole whose rim is a collar of walls standing across the hole's mean
// plane, closed off by a second loop of limit edges, so that its faces form a ring with exactly
// two boundaries. All its faces are in the base skin; the summit skin stays empty.
//
// The recogniser is VyrQelTopFeatureAlgorithms::ComputeFlangeHoles; the meshing and suppression
// services and the rules measure a flange hole with ComputeParameters.
#pragma once

#include "VyrQelTopFeature.h"

class VyrMathPlane;
class VyrQelMapPtrToInt;
class VyrQelTopEdgeUse;
class VyrQelTopManager;

class VyrQelTopFeatureFlangeHole : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureFlangeHole(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureFlangeHole() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeFlangeHole; }
  void Dump() const override;
  // The suppression rules, then the meshing rules, of the mesh part's rule set.
  HRESULT GetRules(VyrQelList<VyrIQelRule>& rules) override;
  // 1 when the selection of one of the rules takes the flange hole (shape 9, diameter and height).
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;

  // Whether the hole wire of the face set is the rim of a collar whose height stays below
  // maxDiameter; result receives the collar's faces when valid. S_OK for every rejection.
  static HRESULT CheckFlangeHoleValidity(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& faces,
                                         VyrQelTopWire& hole, double maxDiameter, double topologySize,
                                         bool& valid, VyrQelTopSkin& result);
  // The height range between the lip and the other boundary of a two-boundary ring, and the
  // lip's diameter; (DBL_MAX, -DBL_MAX, -1) when the skin has not exactly two boundaries.
  static HRESULT ComputeParameters(VyrQelTopManager* manager, VyrQelTopSkin& faces, double topologySize,
                                   double& minHeight, double& maxHeight, double& diameter);

private:
  static HRESULT CheckAndPropagate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire& hole,
                                   VyrQelListOfTopologicalObject& faces, VyrMathPlane& plane, double maxDiameter,
                                   double topologySize, bool& valid);
  static HRESULT CheckParallelism(VyrQelTopManager* manager, VyrQelTopEdgeUse* use, VyrQelTopWire& hole,
                                  VyrMathPlane& plane, double topologySize, bool& parallel);
  // The closure test: keepGoing when an edge of the wires has no limit value.
  static HRESULT CheckPropagation(VyrQelTopWire** wires, int count, VyrQelMapPtrToInt& limits, bool& keepGoing,
                                  double& maxCosine);
};

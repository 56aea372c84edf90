// A bead: an elongated embossment whose single outline is long and narrow, with rounded sections
// and two rounded tips. Its two points are the tips; its two vertex tags and its dimensions are
// filled when a bead rule meshes it.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelTopFeatureBead : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureBead(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureBead() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeBead; }
  void Dump() const override;
  // length, width, height: (minimum, maximum) pairs, 0.0 until the meshing services set them.
  void SetDimensions(const double* length, const double* width, const double* height) override;
  void GetDimensions(double* length, double* width, double* height) const override;
  // A short outline gives its two farthest points, a long one the two tips.
  HRESULT LocateVertices(int& count, double* coordinates) override;
  // The bead suppression rules, then the bead rules and the default bead rules.
  HRESULT GetRules(VyrQelList<VyrIQelRule>& rules) override;
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;

  // Whether the work feature (tested by the bead recogniser) is a bead no wider than maximalWidth;
  // sets its two tips when it is. The two other bounds are not read.
  static HRESULT CheckBeadValidity(VyrQelTopFeature* feature, double maximalWidth, double, double,
                                   unsigned char& valid);

  // The shared parts of the bead and half-bead classes.
  static HRESULT BeadRules(const VyrQelTopFeature* feature, VyrQelList<VyrIQelRule>& rules);
  static int InScope(VyrQelTopFeature* feature, VyrQelList<VyrIQelRule>& rules, VyrQelGeometricFeatureShape shape);
  static void DumpDimensions(const VyrQelTopFeature* feature, const char* head, const char* tail);

private:
  double _Length[2] = {0.0, 0.0};
  double _Width[2] = {0.0, 0.0};
  double _Height[2] = {0.0, 0.0};
};

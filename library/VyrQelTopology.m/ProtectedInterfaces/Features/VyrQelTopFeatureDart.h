// A dart: a gusset pressed across a bend, a small patch of faces interrupting a fillet ribbon. Its
// outline runs along a plain leg, a fillet cut, a plain leg and a fillet cut; its four points are
// the far points of the legs and the middles of the cuts, its four vertex tags the first vertices
// of those four wires.
#pragma once

#include "VyrQelTopFeature.h"

#include <cstdint>

class VyrQelTessCurve;

class VyrQelTopFeatureDart : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureDart(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureDart() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeDart; }
  void Dump() const override;
  void SetDimensions(const double* length, const double* width, const double* height) override;
  void GetDimensions(double* length, double* width, double* height) const override;
  // The dart rules.
  HRESULT GetRules(VyrQelList<VyrIQelRule>& rules) override;
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;

  bool IsCloseToFreeEdge() const { return _CloseToFreeEdge != 0; }
  bool IsNarrowDart() const { return _Narrow != 0; }
  void SetCloseToFreeEdge() { _CloseToFreeEdge = 1; }
  void SetNarrowDart() { _Narrow = 1; }

  // Whether the work feature is a dart; on success sets its four points and answers the four
  // corner tags and the two flags. The three bounds are not read.
  static HRESULT CheckDartValidity(VyrQelTopFeature* feature, double, double, double, unsigned char& valid,
                                   unsigned char& closeToFreeEdge, unsigned char& narrow, std::uint32_t tags[4]);
  // The wire's polyline without the edges that turn by more than a quarter turn within length of
  // either end; null (S_OK) when neither end turns so.
  static HRESULT IsSmoothedWire(VyrQelTopWire* wire, double length, VyrQelTessCurve*& curve);

private:
  double _Length[2] = {0.0, 0.0};
  double _Width[2] = {0.0, 0.0};
  double _Height[2] = {0.0, 0.0};
  std::uint8_t _CloseToFreeEdge = 0;
  std::uint8_t _Narrow = 0;
};

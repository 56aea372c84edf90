// An island of faces set into a face of a sheet: an inner loop of the face whose rim is entirely
// shared with other faces (a boss, a pocket, a patch). The summit skin holds the island's faces;
// the base skin is removed.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelTopFeatureInternalContour : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureInternalContour(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureInternalContour() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeInternalContour; }
  void Dump() const override;

  // Every candidate is valid; E_FAIL for a null feature.
  static HRESULT CheckInternalContourValidity(VyrQelTopFeature* feature, bool& valid);
};

// A recognised design feature of a topology: its faces, and the next feature of its type in the
// feature manager's chain.
//
// Feature recognition is not built yet: no feature exists, and these members answer through the
// not-yet log.
#pragma once

#include "VyrResult.h"

class VyrQelTopSkin;

class VyrQelTopFeature
{
public:
  VyrQelTopFeature() = default;
  VyrQelTopFeature(const VyrQelTopFeature&) = delete;
  VyrQelTopFeature& operator=(const VyrQelTopFeature&) = delete;
  virtual ~VyrQelTopFeature();

  // The next feature of the same type, null after the last.
  VyrQelTopFeature* GetNext() const;
  // Puts the feature's faces into the skin; E_INVALIDARG for a null skin.
  HRESULT GetAllFaces(VyrQelTopSkin* skin) const;
};

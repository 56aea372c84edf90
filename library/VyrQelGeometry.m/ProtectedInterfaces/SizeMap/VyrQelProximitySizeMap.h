// A size map of one value per support node, written by the proximity checker with measured sizes;
// changing state only changes the form of the values (linear or logarithms).
#pragma once

#include "VyrQelSizeMapAdaptor.h"

class VyrQelProximitySizeMap : public VyrQelSizeMapAdaptor
{
  VYR_DECLARE_CLASS(VyrQelProximitySizeMap)

public:
  // Every node starts at size.
  VyrQelProximitySizeMap(VyrQelTessSupport* support, double size);
  ~VyrQelProximitySizeMap() override;

  // S_FALSE: nothing is done by these.
  HRESULT SetSizeOnFace(const VyrQelTessFace* face, double size, double sag, double proportionalSag,
                        double minSize) override;
  HRESULT SetSizeOnTria(const VyrQelTessTriangle* triangle, double size, double sag,
                        double proportionalSag, double minSize) override;
  HRESULT SetSizeOnSphere(const VyrQelMathSphere* sphere, double size) override;
  HRESULT SetSizeOnCuboid(const VyrQelMathCuboid* cuboid, double size) override;
  HRESULT UpdateMap(VyrBaseUnknown* object) override;

protected:
  HRESULT BuildUpToState(int state) override;
};

// The midpoint block: a block whose sides are structured patches of up to eight sides, filled by a
// midpoint pattern. Its status never exceeds the quality of its analysis.
#pragma once

#include "VyrQelMsbStructuredVol.h"

class VyrQelMsbMidpointVol : public VyrQelMsbStructuredVol
{
public:
  VyrQelMsbMidpointVol(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology,
                       unsigned char userRequest, unsigned char fastCalculation, double meshSize);
  ~VyrQelMsbMidpointVol() override;

  HRESULT Compute(VyrQelHashPTab* vertexSet) override;
  HRESULT Compute() override;

private:
  HRESULT BuildSideFromSideDomain(VyrQelMsbStructuredSide* side, VyrQelMsbSideDomain* sideDomain);
  HRESULT CollectEdgeWires();
  bool HasEdgeWire(const VyrQelTopWire* wire) const;
  bool HasMatchingMeshedFaces() const;
  int UpdateStatus();
  // Inner edges out of range, bad prism caps, sides of too many 1D sides, distorted or turning sides,
  // or sharp exterior edges.
  bool HasPoorShape() const;
  bool HasBadPrismCaps() const;
};

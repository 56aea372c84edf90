// The mapped block: six four-sided sides numbered 0 bottom, 1 top, 2 to 5 the laterals (lateral k lies
// across bottom wire k); vertices 0 to 3 the bottom's corners and 4+k the top vertex above vertex k;
// edge wires 0 to 3 the bottom's, 4+k the top wire from vertex 4+k, 8+k the vertical wire from vertex k.
#pragma once

#include "VyrQelMsbStructuredVol.h"

class VyrQelMsbMappedVol : public VyrQelMsbStructuredVol
{
public:
  static constexpr int kSides = 6;
  static constexpr int kEdgeWires = 12;
  static constexpr int kCorners = 8;

  VyrQelMsbMappedVol(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology,
                     unsigned char userRequest, unsigned char fastCalculation, double meshSize);
  ~VyrQelMsbMappedVol() override;

  HRESULT Compute(VyrQelHashPTab* vertexSet) override;
  HRESULT Compute() override;
  int GetNumberOfSides() const override;
  int GetNumberOfEdgeWires() const override;
  int GetNumberOfCornerVertices() const override;

private:
  bool IsMappableRegion();
  HRESULT ComputeBlock(VyrQelHashPTab* vertexSet);
  HRESULT OrderSides();
  HRESULT OrderBottomSide();
  HRESULT OrderLateralSide(int k);
  HRESULT OrderTopSide();
  HRESULT AddOrderedSide(VyrQelMsbStructuredSide* side);
  HRESULT BuildSideWiresFrom(VyrQelMsbStructuredSide* side, VyrQelTopVertex* start);
  HRESULT BuildEdgeWires();
  HRESULT AddFarVertex(int k);
  HRESULT OrientSides();
  bool HasMappedMeshedFaces() const;
  int UpdateStatus();
};

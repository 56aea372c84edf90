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
  // The ordering steps fill the ordered list: bottom, laterals 0 to 3, top.
  HRESULT OrderSides();
  HRESULT OrderBottomSide(VyrQelArrayOfPtr& ordered);
  HRESULT OrderLateralSide(int k, VyrQelArrayOfPtr& ordered);
  HRESULT OrderTopSide(VyrQelArrayOfPtr& ordered);
  HRESULT AddOrderedSide(VyrQelMsbSideDomain* sideDomain, VyrQelMsbStructuredSide* side, const VyrQelTopWire* wire,
                         VyrQelArrayOfPtr& ordered);
  // Copies of the side domain's four 1D sides starting with the one equal to the wire, in order.
  HRESULT BuildSideWiresFrom(VyrQelMsbSideDomain* sideDomain, const VyrQelTopWire* wire, VyrQelArrayOfPtr& wires,
                             VyrQelListOfTopologicalObject& corners);
  HRESULT BuildEdgeWires();
  HRESULT AddFarVertex(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex);
  HRESULT OrientSides();
  bool HasMappedMeshedFaces() const;
  int UpdateStatus();
};

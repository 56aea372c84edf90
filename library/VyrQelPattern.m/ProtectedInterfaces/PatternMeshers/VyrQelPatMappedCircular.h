// Meshes an annulus (an outer and an inner loop of boundary nodes): opens it along a seam between a
// corner of each loop, meshes the four-sided domain by the mapped pattern when the loops have as many
// segments, by the mapped-free pattern otherwise, and closes the seam by merging each node of one copy
// with its twin. The layer lines along the seam may be placed at given relative abscissas.
#pragma once

#include "VyrQelPatternMesher.h"

class VyrQelPatMappedCircular : public VyrQelPatternMesher
{
public:
  VyrQelPatMappedCircular(VyrIQelStPartition* support, double size, double maxMeshSize)
      : VyrQelPatternMesher(support),
        Size(size),
        MaxMeshSize(maxMeshSize)
  {}
  ~VyrQelPatMappedCircular() override;

  // 0 when the seam and the sub-mesh were made, -1 on failure; the option goes to the sub-pattern.
  int Mesh(std::int16_t option) override;
  // E_INVALIDARG for fewer than two values; the values are copied.
  HRESULT SetAbscissas(int count, const double* values);

  double* LayerAbscissas = nullptr;  // owned: relative position of layer line k along the seam
  int NbLayerAbscissas = 0;
  int NbLayers = 2;          // element layers between the loops; set by the caller
  double Size = 0.0;         // for the mapped-free pattern
  double MaxMeshSize = 0.0;  // for the mapped-free pattern
};

// The closest point on a wire for many points in turn, with one curve locator for each of its
// edges. The answers are those of VyrQelTopWire::ComputeDistance with a point in space, to the bit.
//
// The locator reads the edges' curves on support as they are when it is made: keep it only while
// the wire and the tessellation stay as they are (one sampling of a measurement, say).
#pragma once

#include "VyrQelTessCurveLocator.h"
#include "VyrResult.h"

#include <vector>

class VyrQelTopEdge;
class VyrQelTopWire;

class VyrQelTopWireLocator
{
public:
  explicit VyrQelTopWireLocator(const VyrQelTopWire* wire);

  const VyrQelTopWire* GetWire() const { return _wire; }
  // As GetWire()->ComputeDistance(point, edge, edgeAbscissa, distance, closest, wireAbscissa).
  HRESULT ComputeDistance(const double point[3], VyrQelTopEdge*& edge, double& edgeAbscissa, double& distance,
                          double closest[3], double* wireAbscissa) const;

private:
  const VyrQelTopWire* _wire;
  std::vector<VyrQelTessCurveLocator> _curves;  // one per edge of the wire, in its order
};

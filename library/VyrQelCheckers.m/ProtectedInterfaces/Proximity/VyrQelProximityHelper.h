// Proximity sizes of a studio's support turned into a size map; and the default mesh size of a body,
// which the tessellated supports use to cap their tessellation step.
//
// The helper gathers the support's nodes, triangles and sharp edges (where two CAD faces meet at more
// than 30 degrees), seeds each node with the studio's current size there, runs the proximity checker
// and imposes the sizes on the studio as a new proximity size map. Calling order: construct, `Check`,
// `UpdateSizeMap`. The studio must outlive the helper; the map stays with the studio.
#pragma once

#include "VyrHandle.h"
#include "VyrQelProximityChecker.h"
#include "VyrResult.h"

#include <memory>

class VyrBody;
class VyrIQelSizeMap;
class VyrIQelStudio;
class VyrQelTessSupport;

class VyrQelProximityHelper
{
public:
  // On a studio, for a maximal mesh size, a growth ratio between neighbouring sizes and a number of
  // elements wanted across a gap.
  VyrQelProximityHelper(VyrIQelStudio* studio, double maximalSize, double growthRatio, int minNbElements);
  virtual ~VyrQelProximityHelper();
  VyrQelProximityHelper(const VyrQelProximityHelper&) = delete;
  VyrQelProximityHelper& operator=(const VyrQelProximityHelper&) = delete;

  // Measures the proximities of the studio's support, smoothing the sizes when asked. E_UNEXPECTED
  // without studio, E_OUTOFMEMORY when the map cannot be made, E_FAIL when the support gives nothing.
  HRESULT Check(unsigned char smooth);
  // Writes the sizes into the proximity size map and gives it to the studio. E_UNEXPECTED before
  // `Check`.
  HRESULT UpdateSizeMap();

  // The smallest extent of the body's box divided by 5; the largest double and E_INVALIDARG without
  // body, E_FAIL when the body has no box.
  static HRESULT GetRecommendedSize(VyrBody* body, double& size);

private:
  // The support's nodes, triangles and the edges where faces meet at more than `angle` degrees, in new
  // arrays for the caller (delete[]).
  HRESULT GetTessData(VyrQelTessSupport* support, double angle, int& nbNodes, double*& coordinates, int& nbTrias,
                      int*& trias, int& nbEdges, int*& edges);
  HRESULT UpdateSizesInMap(const float* sizes);

  VyrQelProximityChecker _checker;
  VyrIQelStudio* _studio = nullptr;  // borrowed
  VyrHandle<VyrIQelSizeMap> _sizeMap;
  std::unique_ptr<double[]> _coordinates;  // lent to the checker
  double _maximalSize = 0.0;
  double _growthRatio = 0.0;
  int _nbNodes = 0;
};

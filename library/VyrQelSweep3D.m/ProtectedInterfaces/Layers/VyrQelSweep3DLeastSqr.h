// The least-squares layer map: the linear map that carries the boundary of a reference layer best
// onto the boundary of another layer, applied to the interior of the reference to guess the
// interior of that layer. Both layers have n nodes with the same numbering, the first b being the
// boundary.
#pragma once

#include "VyrResult.h"

#include <memory>

class VyrQelSweep3DLeastSqr
{
public:
  VyrQelSweep3DLeastSqr(int nodeCount, int boundaryCount);
  ~VyrQelSweep3DLeastSqr();
  VyrQelSweep3DLeastSqr(const VyrQelSweep3DLeastSqr&) = delete;
  VyrQelSweep3DLeastSqr& operator=(const VyrQelSweep3DLeastSqr&) = delete;

  // Reads the boundary positions of both layers and writes the interior positions of `layer`.
  HRESULT Fit(const double* reference, double* layer);
  // The mean of the first b points; E_UNEXPECTED when b is 0.
  HRESULT ComputeCentroid(const double* points, double centroid[3]) const;
  // The normal matrix of the prepared source points.
  void ComputeNormalMatrix();
  // The cross moments of the prepared source and layer points, row-major.
  void ComputeCrossMoments(double moments[9]) const;

private:
  int _NodeCount;
  int _BoundaryCount;
  std::unique_ptr<double*[]> _NormalMatrix;  // three rows, allocated on the first fit
  std::unique_ptr<double[]> _NormalRows;     // the nine values the rows point into
  std::unique_ptr<double[]> _SourcePoints;   // 3·b
  std::unique_ptr<double[]> _LayerPoints;    // 3·b
};

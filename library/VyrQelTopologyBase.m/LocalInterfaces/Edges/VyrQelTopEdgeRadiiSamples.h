// The samples of curvature an edge measures along itself: a radius, the ratio of its position
// (length from the start over the edge's length) and its point, three doubles. They are gathered
// in vectors and handed out once, through the three malloc'd arrays that `ComputeRadii` and its
// kind give their callers.
#pragma once

#include "VyrHandOut.h"
#include "VyrResult.h"

#include <cstdlib>
#include <vector>

struct VyrQelTopEdgeRadiiSamples
{
  std::vector<double> radii;
  std::vector<double> ratios;
  std::vector<double> points;

  void Add(double radius, double ratio, const double* point)
  {
    radii.push_back(radius);
    ratios.push_back(ratio);
    points.insert(points.end(), point, point + 3);
  }

  int Count() const { return static_cast<int>(radii.size()); }

  // Copies of the three arrays, null when there is no sample; when a copy cannot be had, none is
  // handed out, `count` is 0 and the result E_OUTOFMEMORY.
  HRESULT HandOut(int& count, double*& outRadii, double*& outRatios, double*& outPoints) const
  {
    count = 0;
    outRadii = outRatios = outPoints = nullptr;
    if (FAILED(VyrHandOut(radii, outRadii)) || FAILED(VyrHandOut(ratios, outRatios)) ||
        FAILED(VyrHandOut(points, outPoints)))
    {
      std::free(outRadii);
      std::free(outRatios);
      outRadii = outRatios = outPoints = nullptr;
      return E_OUTOFMEMORY;
    }
    count = Count();
    return S_OK;
  }
};

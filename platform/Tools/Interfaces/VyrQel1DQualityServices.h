// The quality of domains from the samples of their boundaries, as the grouping of domains uses it.
//
// A closed contour sampled into points (with the surface normals there) gives two terms: its
// enclosed area and its length, both measured in mesh sizes. A domain's quality combines the summed
// terms of its contours: the isoperimetric ratio 4 pi A / L^2 (1 for a disc, smaller for a longer or
// more ragged shape), lowered in proportion for a domain smaller than one element (A < 1). Qualities
// lie in [0, 1]; larger is better.
#pragma once

#include "VyrResult.h"

class VyrQel1DQualityServices
{
public:
  // termA: the area enclosed by the closed polyline of n points (the closing side implied), projected
  // on the mean of the normals (the polyline's own mean normal when they cancel), divided by the
  // squared mesh size; termB: its length divided by the mesh size. E_FAIL for fewer than 3 points, a
  // mesh size that is not positive, or null arrays (normals may be null).
  static HRESULT ContourQuality(int nbPoints, const double* points, const double* normals, double meshSize,
                                double& termA, double& termB);
  // The quality of summed terms; 0 for a zero length. E_INVALIDARG for negative terms.
  static HRESULT ComputeQualityFormula(int nbPoints, double sumTermA, double sumTermB, double& quality);
  // The quality of a domain whose contours are sampled one after the other: contour k holds the points
  // contourStarts[k] to contourStarts[k + 1] - 1.
  static HRESULT DomainQuality(int nbPoints, const double* points, const double* normals, int nbContours,
                               const int* contourStarts, double meshSize, double& quality);
  // The mean of the points. E_FAIL for no point.
  static HRESULT DomainMiddle(int nbPoints, const double* points, double middle[3]);
  // The weighted mean of n qualities. E_FAIL for no quality, a negative weight or a zero total weight.
  static HRESULT GlobalQuality(int n, const double* qualities, const double* weights, double& quality);
  // Compares two configurations by their weighted mean qualities: 1 when the one after is better
  // (its mean is larger by more than 1e-9), 0 otherwise, -1 when a mean cannot be computed.
  static int QualityCriterion(int nBefore, const double* qBefore, const double* wBefore, int nAfter,
                              const double* qAfter, const double* wAfter, double& meanBefore, double& meanAfter);
  // 1 when the corners after are acceptable: no domain after has fewer corners than 3, or than the
  // fewest of a domain before when that is already below 3; 0 otherwise; -1 for empty configurations.
  static int VerticesCriterion(int nBefore, const int* cornersBefore, int nAfter, const int* cornersAfter);
};

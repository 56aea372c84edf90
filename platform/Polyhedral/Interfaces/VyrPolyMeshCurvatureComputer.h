// Estimates the curvature of a triangle mesh at its vertices, from the mesh alone.
//
// At a vertex p with normal n (the area-weighted mean of the incident triangles' normals), the
// heights n·(q − p) of its neighbours q over the tangent plane are fitted by least squares with a
// quadric; its two principal curvatures follow, and the curvature of the vertex is the one larger
// in absolute value, signed. With too few neighbours the ring beyond them joins the fit, and
// failing that the curvature is the largest of the chord estimates 2 n·(q − p) / |q − p|². A vertex on no
// triangle, or whose incident triangles have no area, cannot be computed.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIPolyMesh;
class VyrSoftwareConfiguration;

class VyrPolyMeshCurvatureComputer
{
public:
  // `tolerance`: lengths below it count as zero. The configuration may be null.
  VyrPolyMeshCurvatureComputer(const VyrIPolyMesh& mesh, double tolerance,
                               VyrSoftwareConfiguration* configuration);

  // Computes at vertex `v` (1-based); E_FAIL when it cannot, and the curvature is then 0.
  HRESULT Compute(int v);
  double GetCurvature() const { return _curvature; }

private:
  bool ChordCurvature(const double p[3], const double normal[3], const std::vector<int>& neighbours,
                      double& curvature) const;
  bool FitCurvature(const double p[3], const double normal[3], const std::vector<int>& points,
                    double& curvature) const;

  const VyrIPolyMesh& _mesh;
  double _tolerance;
  std::vector<std::vector<int>> _trianglesOfVertex;  // built on first Compute
  double _curvature = 0.0;
};

// Estimates the curvature of a triangle mesh at its vertices, from the mesh alone.
//
// At a vertex, each incident mesh edge gives a normal curvature 2 n·(q − p) / |q − p|², n being
// the vertex normal (the area-weighted mean of the incident triangles' normals); the curvature of
// the vertex is the largest of them in absolute value, signed. A vertex on no triangle, or whose
// incident triangles have no area, cannot be computed.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIPolyMesh;
class VyrSoftwareConfiguration;

class VyrPolyMeshCurvatureComputer
{
public:
  // `tolerance`: lengths below it count as zero. The configuration may be null.
  VyrPolyMeshCurvatureComputer(const VyrIPolyMesh& mesh, double tolerance, VyrSoftwareConfiguration* configuration);

  // Computes at vertex `v` (1-based); E_FAIL when it cannot, and the curvature is then 0.
  HRESULT Compute(int v);
  double GetCurvature() const { return _curvature; }

private:
  const VyrIPolyMesh& _mesh;
  double _tolerance;
  std::vector<std::vector<int>> _trianglesOfVertex;  // built on first Compute
  double _curvature = 0.0;
};

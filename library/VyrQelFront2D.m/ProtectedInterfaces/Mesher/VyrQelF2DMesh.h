// The elements made by the front mesher and their points, until they are written to the studio
// partition. The first points are the boundary points, in boundary-mesh order. Elements are
// numbered 1, 2, 3, ... in creation order over triangles and quadrangles together. It owns all it
// holds.
#pragma once

#include "VyrResult.h"

class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrQel2DPointOnSupport;
class VyrQelF2DCandQuad;
class VyrQelF2DCandTria;
class VyrQelF2DGrid;
class VyrQelF2DPoint;
class VyrQelF2DQuad;
class VyrQelF2DTriangle;
class VyrQelStNode;

class VyrQelF2DMesh
{
public:
  VyrQelF2DMesh() = default;
  ~VyrQelF2DMesh();
  VyrQelF2DMesh(const VyrQelF2DMesh&) = delete;
  VyrQelF2DMesh& operator=(const VyrQelF2DMesh&) = delete;

  // One point per boundary node, at the node's point on the support; 1 for a count below 1 or a
  // missing array.
  int CreateBoundaryPoints(int count, VyrQelStNode** nodes, VyrQel2DPointOnSupport* points,
                           VyrIQelSizeMap* sizeMap);
  void AppendPoint(VyrQelF2DPoint* point);
  void RemovePoint(VyrQelF2DPoint* point);
  // Records an accepted candidate: its new points, use counts, the element and, for a quadrangle,
  // its two search triangles in the grid. `imposed` marks an element imposed around a hole.
  int AddElement(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid, int imposed);
  // The same for a triangle of the triangle mode.
  int AddTriangle(VyrQelF2DCandTria* candidate, VyrQelF2DGrid* grid);
  // Takes the candidate's source triangle out of the container and the grid, with the points that
  // no front node holds.
  int RemoveTriangle(VyrQelF2DCandTria* candidate, VyrQelF2DGrid* grid);
  int GetDegreeStatistics(double& minimum, double& maximum, double& mean) const;
  int GetEdgeLengthStatistics(double& minimum, double& maximum, double& mean) const;
  // Creates the studio nodes of the new points, then the faces, triangles first; the element lists
  // end empty and the element counts tell what was made. E_INVALIDARG without partition; the first
  // failure of the partition ends it.
  HRESULT Write(VyrIQelStPartition* partition);
  // The same with the elements in creation order, quadrangles and triangles interleaved.
  HRESULT WriteInOrder(VyrIQelStPartition* partition);
  void Reset();

  VyrQelF2DPoint* FirstPoint = nullptr;
  VyrQelF2DPoint* LastPoint = nullptr;
  VyrQelF2DTriangle* FirstTriangle = nullptr;
  VyrQelF2DTriangle* LastTriangle = nullptr;
  VyrQelF2DTriangle* FirstSearchTriangle = nullptr;
  VyrQelF2DTriangle* LastSearchTriangle = nullptr;
  VyrQelF2DQuad* FirstQuad = nullptr;
  VyrQelF2DQuad* LastQuad = nullptr;
  int BoundaryPointCount = 0;
  int PointCount = 0;
  int TriangleCount = 0;
  int QuadCount = 0;
};

// Triangles and polygons that draw one element, as a connectivity's `Tessellate` gives them.
#pragma once

#include <vector>

class VyrQelElementTessellation
{
public:
  void Clear()
  {
    points.clear();
    normals.clear();
    triangles.clear();
    polygonSizes.clear();
    polygons.clear();
  }
  int GetNumberOfPoints() const { return static_cast<int>(points.size() / 3); }
  int GetNumberOfTriangles() const { return static_cast<int>(triangles.size() / 3); }
  int GetNumberOfPolygons() const { return static_cast<int>(polygonSizes.size()); }

  std::vector<float> points;      // x, y, z per point
  std::vector<float> normals;     // a unit normal per point
  std::vector<int> triangles;     // three 0-based point indices per triangle
  std::vector<int> polygonSizes;  // number of corners of each polygon
  std::vector<int> polygons;      // the 0-based point indices of all polygons, one after the other
};

// The measures of the front mesher on its points: angles in degrees about the support normals,
// shape and alignment qualities from 0 to 1, and crossing tests.
#pragma once

class VyrQelF2DFrontEdge;
class VyrQelF2DFrontNode;
class VyrQelF2DPoint;
class VyrQelF2DQuad;
class VyrQelF2DTriangle;

class VyrQelF2DGeometry
{
public:
  static double SignedAngle(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2,
                            int flag);
  // Counterclockwise about the normal at p0, in [0, 360].
  static double TangentAngle(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2);
  static double FrontAngle(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2);
  static double AngleRatio(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2);
  static double QuadMinAngleRatio(VyrQelF2DPoint* const points[4], int shape);
  static double QuadMeanAngleRatio(VyrQelF2DPoint* const points[4], int shape);
  static double QuadNormalAlignment(const VyrQelF2DQuad& quad);
  static void QuadBox(const VyrQelF2DQuad& quad, float box[6]);
  static double QuadFoldAngle(const VyrQelF2DQuad& quad);
  // The height of the node over the triangle when it projects inside, else the largest double.
  static double HeightAboveTriangle(const VyrQelF2DTriangle& triangle, const VyrQelF2DFrontNode* node);
  // HeightAboveTriangle where it is below `bound`, else the largest double: a search for the lowest node
  // or triangle passes the lowest height so far and skips the foot of the farther ones.
  static double HeightBelow(const VyrQelF2DTriangle& triangle, const VyrQelF2DFrontNode* node, double bound);
  static double TriangleNormalAlignment(const VyrQelF2DTriangle& triangle);
  static int EdgeCrossesTriangle(const VyrQelF2DTriangle& triangle, const VyrQelF2DFrontEdge* edge,
                                 int shared);
  static int TriangleCrossesEdges(const VyrQelF2DTriangle& triangle, int count, VyrQelF2DFrontEdge** edges);
  static int TriangleCrossesTriangles(const VyrQelF2DTriangle& triangle, int count,
                                      VyrQelF2DTriangle** triangles);
  static void ClosestNodeAboveTriangle(const VyrQelF2DTriangle& triangle, int count,
                                       VyrQelF2DFrontNode** nodes, VyrQelF2DFrontNode*& closest,
                                       double& distance);
  // 1 for an equilateral triangle.
  static double TriangleShapeQuality(const VyrQelF2DTriangle& triangle);
  // Distance over the geometric mean of both sizes; 0 when a point is missing or a size not positive.
  static double NormalizedDistance(const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2);
};

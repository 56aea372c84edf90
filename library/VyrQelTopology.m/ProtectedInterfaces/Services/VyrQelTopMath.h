// Measures of the topology: discretizations of contours and domains into point sequences, the
// widths of a domain (from each contour point straight across to the opposite side), heights and
// overall dimensions of contour points, the diameter of a hole contour, the curvature of CAD
// edges and its continuity at a common vertex, the distance at which a normal may be evaluated
// across an edge; and how edges continue each other: tangents, angles, aligned and prolonging
// edges, lens-shaped domains and direct paths.
//
// Static functions. Coordinates are 3 doubles a point. Output arrays are allocated here with the
// heap and freed by the caller. Angles from VyrQelMath::GetAngle are degrees, those of vertices
// and edges radians, as each function says. Missing required arguments answer E_INVALIDARG,
// failed allocations E_OUTOFMEMORY; the double queries answer -1.0 when they cannot measure.
#pragma once

#include "VyrResult.h"

class VyrCrvParam;
class VyrEdge;
class VyrMathTransformation;
class VyrQel2DPointOnSupport;
class VyrQelListOfTopologicalObject;
class VyrQelTessSupport;
class VyrQelTopAreaOperOnEdge;
class VyrQelTopContour;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
struct VyrQelTopPoint;
class VyrQelTopVertex;

class VyrQelTopMath
{
public:
  VyrQelTopMath() = default;
  virtual ~VyrQelTopMath();

  // Discretizations. Points follow the contour's edge uses, each use's curve in its sense.
  static HRESULT GetContourNbPoints(const VyrQelTopDomainContour* contour, int& count);
  // points: count records (coordinates, abscissa along the use, edge use; the rest zero).
  static HRESULT GetContourDiscretization(const VyrQelTopDomainContour* contour, int& count,
                                          double*& coordinates, VyrQelTopPoint*& points);
  static HRESULT GetDomainDiscretization(const VyrQelTopDomain* domain, int& count, double*& coordinates);

  // Widths: per point the width (a length) and the opposite point; the largest double for a point
  // without width.
  static HRESULT ComputeWidths(const VyrQelTopDomain* domain, int& count, double*& coordinates,
                               VyrQelTopPoint*& points, double*& opposite, double*& widths);
  // points and points2D are not read.
  static HRESULT Widths(int count, const double* coordinates, const VyrQelTopPoint* points,
                        VyrQel2DPointOnSupport** points2D, int numberOfContours, const int* countsPerContour,
                        VyrQelTessSupport* support, double*& opposite, double*& widths);
  static HRESULT Heights(int count, const double* coordinates, VyrQelTessSupport* support,
                         const double* opposite, double*& heights);
  static HRESULT Dimensions(int count, const double* coordinates, VyrQel2DPointOnSupport** points2D,
                            int numberOfContours, const int* countsPerContour, VyrQelTessSupport* support,
                            double& diameter, double& width, double& height);
  // Keeps (keep 1) a four-point thin area unless a side leaves its direction by more than 80
  // degrees from square.
  static HRESULT FilterThinArea(int count, const double points[][3], const double directions[][3], int& keep);
  static HRESULT ComputeHoleDiameter(const VyrQelTopContour* contour, double& diameter);

  // Curvature of a CAD edge at a curve parameter; the point comes back in the support's frame.
  static HRESULT ComputeCurvature(VyrEdge* edge, const VyrMathTransformation* transformation,
                                  const VyrCrvParam& parameter, double& curvature, double* point);
  // continuous = 1 when both curvature vectors at the common vertex agree within ratio of the
  // larger and the edges meet within maxAngle (radians).
  static HRESULT CheckEdgesCurvatureDiscontinuity(double ratio, double maxAngle, VyrEdge* first,
                                                  VyrEdge* second,
                                                  const VyrMathTransformation* transformation,
                                                  double& firstCurvature, double& secondCurvature,
                                                  int& continuous);
  // angle in degrees; distance at most size.
  static HRESULT GetDistToComputeNormalTol(const VyrQelTopEdgeUse* use, double size, double angle,
                                           double& distance);
  static HRESULT GetEdgeDistToComputeNormal(const VyrQelTopEdge* edge, double size, double angle,
                                            double& distance);

  // Alignment and prolongation. The tangent points out of the edge at the vertex, taken over a
  // length of size along it.
  static HRESULT GetEdgeTangent(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, double size, double tangent[3]);
  static HRESULT GetEdgePlaneNormals(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, double firstNormal[3],
                                     double secondNormal[3]);
  // Deviation in radians.
  static double GetAngleBetween2Edges(VyrQelTopEdge* first, VyrQelTopVertex* firstVertex,
                                      VyrQelTopEdge* second, VyrQelTopVertex* secondVertex, double distance);
  // The vertices ahead of vertex in direction, within size and the cone of cosLimit.
  static HRESULT GetVerticesInBox(VyrQelTopVertex* vertex, const double direction[3], double cosLimit,
                                  double size, VyrQelListOfTopologicalObject& vertices);
  static HRESULT GetAlignedEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double size,
                                VyrQelTopVertex*& foundVertex, VyrQelTopEdge*& foundEdge);
  // Appends to result the edges that prolong edge through vertex; work is scratch.
  static void SearchProlongEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, int connectionMode,
                                double angleDeviation, VyrQelListOfTopologicalObject& work,
                                VyrQelListOfTopologicalObject& result);
  // Angle in degrees of two edges at a four-edge vertex, on its mean plane.
  static double GetProjectedEdgesAngle(VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopVertex* vertex,
                                       VyrQelTopAreaOperOnEdge* edgeOperator, double size);
  // The lens thickness of a two-edged domain, 0.0, or -1.0 when it is no lens.
  static double IsALens(const VyrQelTopDomain* domain);
  // Whether the symmetric path between the vertices crosses no blocking edge; point receives the
  // second vertex, or the point where the path crosses the edge at which the walk stopped.
  static bool IsDirectPath(VyrQelTopVertex* first, VyrQelTopVertex* second, double point[3], double tolerance);

private:
  static HRESULT GetProjectionPlaneNormal(VyrQelTopEdge* first, VyrQelTopEdge* second,
                                          VyrQelTopVertex* vertex, VyrQelTopAreaOperOnEdge* edgeOperator,
                                          double normal[3]);
};

// The static services of the manager algorithms: chaining edges into wires and ordering them, hole
// washer and contour tests, geometric services on free edges, vertices near a point, the domain
// update after meshing, and the activation of edges at acute angles.
//
// Wires and curves that a service creates belong to the caller. Services that need the topology's
// global specifications give E_FAIL without them; null arguments are E_INVALIDARG unless said.
#pragma once

#include "VyrRawColldouble.h"
#include "VyrResult.h"

class VyrIQelTopology;
class VyrIQelTopologyVisuDebug;
class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTessCurve;
class VyrQelTop2DHoleProperties;
class VyrQelTopContour;
class VyrQelTopEdge;
class VyrQelTopFaceContour;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopModifier;
class VyrQelTopVertex;
template <class T>
class VyrHandle;

class VyrQelTopManagerAlgorithmsServices
{
public:
  // How GroupEdgesInWire goes on through a vertex.
  enum GroupingMode : short {
    StopAtBranches = 0,    // through degree-2 vertices, unless the edges fold back or one has no length
    FollowFreeEdges = 1,   // also through a branch along the one other free edge
    ThroughDegreeTwo = 2,  // through degree-2 vertices without the fold-back test
    FollowStraightest = 3  // as 1, and along the straightest continuation
  };

  // Empties wires (entries dropped, not deleted) and appends one new wire per chain. E_FAIL when the
  // first edge, its manager or the manager's global specifications is missing.
  static HRESULT GroupEdgesInWire(const VyrQelListOfTopologicalObject& edges, VyrQelArrayOfPtr& wires,
                                  short mode, short activeOnly);
  // Reorders edges into walking order; orientations (1 forward, -1 backward, one per edge) is
  // allocated for the caller. S_FALSE for an empty list, E_FAIL when they do not chain.
  static HRESULT OrderEdges(VyrQelTopEdge* firstEdge, VyrQelTopVertex* firstVertex,
                            VyrQelListOfTopologicalObject& edges, int*& orientations, short& closed,
                            VyrQelTopVertex*& startVertex, VyrQelTopVertex*& endVertex);

  // Hole washers and contours.
  static unsigned char Check2DHoleWasherConditions(VyrQelTopFaceContour* contour);
  static VyrQelTopContour* IsAValidContourForWasher(const VyrQelListOfTopologicalObject& edges);
  static unsigned char CheckFlangeHole(VyrQelTopFaceContour* contour);
  // The contour's own properties (it keeps them), or null.
  static VyrQelTop2DHoleProperties* GetExternalContourProperty(VyrQelTopFaceContour* contour);
  static HRESULT OptimizeSquareHole(VyrQelTopFaceContour* contour, int& nbCorners,
                                    VyrRawColldouble& abscissas);

  // Geometric services.
  static HRESULT ComputeTessCurvesFromFreeEdges(VyrQelListOfTopologicalObject& edges, int& nbCurves,
                                                VyrQelTessCurve**& curves);
  // True when the curve lies on one of the curves within the tolerance (a length), allowing one gap
  // of step x 0.001 at one end.
  static unsigned char IsGeometryCoincident(VyrQelTessCurve* curve, int nbCurves, VyrQelTessCurve** curves,
                                            double tolerance, double step);
  static HRESULT Create1DSubGeometries(VyrQelTopEdge* edge, int nbPoints, const double* points);
  static HRESULT GetVerticesAroundPoint(VyrQelTopManager* manager, const double point[3], double radius,
                                        int& nbObjects, void**& objects);
  static HRESULT GetVerticesNearVertex(VyrQelTopVertex* vertex, double distance, int flagMask,
                                       VyrQelListOfTopologicalObject& vertices);

  // Domains after meshing: zones maps a domain partition to the boxes to separate (null: all).
  static HRESULT UpdateDomains(VyrIQelTopology* topology, const VyrQelMapPtrToPtr& zones,
                               int& nbActivatedEdges, VyrQelListOfTopologicalObject& activatedEdges);

  // Acute angles (maxAngle in degrees, 0 to 46) and dummy edges.
  static HRESULT ActiveEdgeLinkedToAcuteAngle(VyrQelTopManagerAlgorithms* algorithms, double maxAngle);
  static HRESULT CreateDummyEdges(VyrQelTopManagerAlgorithms* algorithms);

private:
  static HRESULT ValidateAndActivateEdges(VyrQelTopModifier* modifier,
                                          VyrQelListOfTopologicalObject& activatedEdges, VyrQelTopEdge* edge,
                                          int& nbFailures,
                                          const VyrHandle<VyrIQelTopologyVisuDebug>& visuDebug);
  // maxAngle in degrees.
  static unsigned char ConfusionWithExistingEdge(VyrQelTopEdge* edge, double maxAngle);
  // minAngle in degrees.
  static VyrQelTopEdge* GetAlignedEdge(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, int connectionMask,
                                       double minAngle);
};

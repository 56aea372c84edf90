// Making a curve of the support explicit in the topology: the path (a polyline) is intersected
// with the edges and vertices it meets, cut into a chain of steps, and vertices and edges are
// created or activated along it through the modifier (or the thin-area edits when areas must stay
// up to date). The result map lists the path's edges in path order with how each came about.
//
// SetPath needs the manager, the path and both vertices (E_INVALIDARG otherwise). Tolerances are
// lengths: vertex, intersection and confusion tolerance.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

class VyrQelArrayOfPtr;
class VyrQelMapPtrToPtr;
class VyrQelTessCurve;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeExternal;
class VyrQelTopManager;
class VyrQelTopSplitStep;
class VyrQelTopVertex;
class VyrQelTopVertexExternal;

class VyrQelTopCurveExplicitation
{
public:
  // How an edge of the result map came about.
  enum EdgeOrigin : int {
    Created = 0,
    WasInactive = 1,
    WasActive = 2,
  };

  VyrQelTopCurveExplicitation(VyrQelTopManager* manager, unsigned char wideConfusion);
  VyrQelTopCurveExplicitation(const VyrQelTopCurveExplicitation&) = delete;
  VyrQelTopCurveExplicitation& operator=(const VyrQelTopCurveExplicitation&) = delete;
  virtual ~VyrQelTopCurveExplicitation();

  HRESULT SetPath(VyrQelTessCurve* path, VyrQelTopVertex* start, VyrQelTopVertex* end,
                  VyrQelTopDomain* domain, double vertexTolerance, double intersectionTolerance,
                  double confusionTolerance, const VyrRawColldouble* coordinates, unsigned char updateAreas,
                  unsigned char locateOnFaces);
  HRESULT ExplicitPath();
  // Edge -> EdgeOrigin, in path order.
  const VyrQelMapOfTopologicalObject& GetResult() const { return _Result; }

protected:
  HRESULT ExplicitVertex(VyrQelTopVertexExternal* vertex, VyrQelTopVertex*& explicitVertex);

  VyrQelMapOfTopologicalObject _Result;
  VyrQelListOfTopologicalObject _CandidateEdges;
  double _VertexTolerance = 0.0;
  double _IntersectionTolerance = 0.0;
  double _ConfusionTolerance = 0.0;
  VyrRawColldouble _Coordinates;
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTessCurve* _Path = nullptr;  // referenced
  VyrQelTopVertex* _StartVertex = nullptr;
  VyrQelTopVertex* _EndVertex = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  VyrQelTopEdgeExternal* _ExternalEdge = nullptr;
  VyrQelTopAreaManagerSimplification* _AreaManager = nullptr;
  unsigned char _UpdateAreas = 0;
  unsigned char _WideConfusion = 0;
  unsigned char _LocateOnFaces = 0;

private:
  // One meeting of the path with an object, as FilterIntersections weighs it.
  struct FilterEntry;

  // S_FALSE when there is nothing to compute; intersections receives VyrQelTessCurveInt objects.
  HRESULT ComputeIntersections(VyrQelTopVertex* start, VyrQelTopVertex* end, unsigned char externalPath,
                               unsigned char owners, VyrQelArrayOfPtr& intersections);
  HRESULT FilterIntersections(VyrQelTopVertex* start, VyrQelTopVertex* end,
                              VyrQelListOfTopologicalObject& ownerFaces, const double* ownerRanges,
                              VyrQelMapPtrToPtr& edgeFaces, VyrQelArrayOfPtr& intersections);
  // Status 1: at the step start; 2: at the next step; 0: cut.
  HRESULT CutSplitStep(VyrQelTopSplitStep* step, double abscissa, VyrQelTopEdge* crossedEdge,
                       double parameter, VyrQelTopVertex* vertex, int& status);
  HRESULT CreateAllVertices(VyrQelTopManager* manager, VyrQelTopSplitStep* chain, double vertexTolerance,
                            double confusionTolerance);
  HRESULT CheckUpdatePathTopology(VyrQelTopSplitStep* chain);
  HRESULT UpdatePathVertices(VyrQelTopManager* manager, VyrQelTopSplitStep* chain,
                             VyrQelTopVertexExternal* first, VyrQelTopVertexExternal* second,
                             VyrQelTopVertex*& start, VyrQelTopVertex*& end);
  HRESULT CreateAllEdges(VyrQelTopManager* manager, VyrQelTopSplitStep* chain, double vertexTolerance,
                         double confusionTolerance, VyrQelMapOfTopologicalObject& result);
  // The sum of the distances to the path of six samples of the entry's curve between t0 and t1.
  void ComputeConfusionDistance(FilterEntry& entry, double t0, double t1, VyrQelTessCurve* path, double& sum);
};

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

#include <vector>

class VyrQelArrayOfPtr;
class VyrQelMapPtrToPtr;
class VyrQelTessCurve;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeExternal;
class VyrQelTopManager;
class VyrQelTopModifier;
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
  // The topological vertex that stands for an external end vertex, found or made where the vertex
  // lies on the topology (near hint, an edge that the path runs along there); false when none.
  bool ExplicitVertex(VyrQelTopVertexExternal* vertex, VyrQelTopEdge* hint, VyrQelTopVertex*& explicitVertex);
  // The meetings of the path with the topology, filtered and sorted along the path: one
  // VyrQelTessCurveInt per meeting, owned by the caller. S_FALSE when both the intersection and the
  // confusion tolerance are 0 or less; on a failure the array is emptied.
  HRESULT ComputeIntersections(VyrQelTopVertex* start, VyrQelTopVertex* end, unsigned char externalPath,
                               unsigned char owners, VyrQelArrayOfPtr& intersections);
  // The raw meetings cleaned in place and sorted along the path. ownerFaces are the faces the path
  // runs through, in path order (a face once per passage), ownerRanges their path ranges in pairs;
  // edgeFaces maps each of their edges to its list of those faces.
  HRESULT FilterIntersections(VyrQelTopVertex* start, VyrQelTopVertex* end,
                              VyrQelListOfTopologicalObject& ownerFaces, const double* ownerRanges,
                              VyrQelMapPtrToPtr& edgeFaces, VyrQelArrayOfPtr& intersections);
  // Status 1: at the step start; 2: at the next step; 0: cut.
  HRESULT CutSplitStep(VyrQelTopSplitStep* step, double abscissa, VyrQelTopEdge* crossedEdge,
                       double parameter, VyrQelTopVertex* vertex, int& status);
  // A vertex at every cut of the chain: one nearby reused, or the crossed edge cut.
  HRESULT CreateAllVertices(VyrQelTopManager* manager, VyrQelTopSplitStep* chain, double vertexTolerance,
                            double confusionTolerance);
  // The vertices of a vertex-to-vertex chain tidied: two steps in a row at one vertex keep the longer
  // piece, and a middle vertex sharing no face with its neighbours is swapped or dropped.
  HRESULT CheckUpdatePathTopology(VyrQelTopSplitStep* chain);
  // One edge a step of the chain, reused or created, into the result map in path order; an edge met
  // there and straight back leaves the map. Every edge of the map is then activated.
  HRESULT CreateAllEdges(VyrQelTopManager* manager, VyrQelTopSplitStep* chain, double vertexTolerance,
                         double confusionTolerance, VyrQelMapOfTopologicalObject& result);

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
  VyrQelTopModifier* _Modifier = nullptr;  // of the manager algorithms, found by ExplicitPath
  unsigned char _UpdateAreas = 0;
  unsigned char _WideConfusion = 0;
  unsigned char _LocateOnFaces = 0;

public:
  // One meeting of the path with an object, as FilterIntersections weighs it.
  struct FilterEntry;

private:
  class FilterRun;  // the steps of FilterIntersections, over the state they share

  // The edges to test, into the candidate list; for a path with owner faces also those faces with
  // their ranges along the path (pairs) and, for each edge, the list of its owner faces (owned by
  // the map's caller).
  void CollectCandidateEdges(unsigned char owners, VyrQelListOfTopologicalObject& ownerFaces,
                             std::vector<double>& ownerRanges, VyrQelMapPtrToPtr& edgeFaces);
  // The raw crossings and confusions with the candidate edges and the isolated vertices.
  HRESULT CollectMeetings(unsigned char externalPath, VyrQelArrayOfPtr& intersections);
  double CrossingTolerance(VyrQelTopEdge* edge) const;
  // The stages of ExplicitPath after the meetings; each answers whether it succeeded.
  bool ExplicitEnds(VyrQelArrayOfPtr& intersections, VyrQelTopVertexExternal* const externalEnds[2],
                    double endTolerance, VyrQelTopVertex*& start, VyrQelTopVertex*& end);
  bool MoveToCurrentEdges(VyrQelArrayOfPtr& intersections);
  bool CutChain(VyrQelArrayOfPtr& intersections, VyrQelTopVertex* start, VyrQelTopVertex* end,
                VyrQelTopSplitStep*& chain);
  // Through the thin-area edits when they must stay up to date, else through the modifier.
  HRESULT ActivateVertexOf(VyrQelTopVertex* vertex);
  HRESULT ActivateEdgeOf(VyrQelTopEdge* edge);
  HRESULT UpdatePathVertices(VyrQelTopManager* manager, VyrQelTopSplitStep* chain,
                             VyrQelTopVertexExternal* first, VyrQelTopVertexExternal* second,
                             VyrQelTopVertex*& start, VyrQelTopVertex*& end);
  // The sum of the distances to the path of six samples of the entry's curve between t0 and t1.
  void ComputeConfusionDistance(FilterEntry& entry, double t0, double t1, VyrQelTessCurve* path, double& sum);
  // Overlapping confusions, in passes: split at each other's ends or the worse one dropped. E_FAIL
  // when the passes do not settle.
  HRESULT ResolveOverlappingConfusions(std::vector<FilterEntry>& entries, double epsA);
  // Consecutive confusions of one edge become one; of two edges they meet halfway.
  void JoinTouchingConfusions(std::vector<FilterEntry>& entries, double epsA);
  void SplitConfusion(std::vector<FilterEntry>& entries, int index, double at);
};

// From a start edge, the chain of edges that continue it through its vertices: valid edges (by the
// mask) that stay within the angle (radians) when the angle flag is set.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrResult.h"

class VyrMathVector;
class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopEdgePropagator
{
public:
  // Which edges continue a chain; an edge is valid when it meets one of the set bits.
  enum EdgeMask : int {
    InactiveEdges = 0x1,
    FreeEdges = 0x2,
    DoubleEdges = 0x4,
    NonManifoldEdges = 0x8,  // more than two uses
  };

  VyrQelTopEdgePropagator(VyrQelTopEdge* edge, unsigned char useAngle, double angle, int edgeMask);
  VyrQelTopEdgePropagator(const VyrQelTopEdgePropagator&) = delete;
  VyrQelTopEdgePropagator& operator=(const VyrQelTopEdgePropagator&) = delete;
  virtual ~VyrQelTopEdgePropagator();

  // Appends the propagated edges; E_INVALIDARG without start edge or when none was found.
  HRESULT GetListOfEdges(VyrQelListOfTopologicalObject& edges);

private:
  HRESULT BuildPath(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrMathVector& direction);
  HRESULT GetExtremity(VyrQelTopEdge* edge, VyrQelTopVertex* ends[2], VyrMathVector* directions);
  unsigned char IsEdgeValid(VyrQelTopEdge* edge);

  VyrQelListOfTopologicalObject _Edges;
  VyrQelTopEdge* _StartEdge = nullptr;
  unsigned char _UseAngle = 0;
  double _Angle = 0.0;
  int _EdgeMask = 0;
};

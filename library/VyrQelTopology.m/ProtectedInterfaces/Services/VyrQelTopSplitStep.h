// One step of a split path: the route along which new edges are laid through the domains.
//
// A path is a singly linked chain of steps. Each step starts at a vertex or at a point of an edge
// that the path crosses, and carries the piece of curve that leads to the next step's start; the
// last step is a vertex without curve. The chain is built from two vertices and a curve, cut at
// every crossing of a domain edge, near every domain vertex the curve passes close to and where it
// comes closer to an edge than the tolerance allows; then the modifier cuts the crossed edges
// (CreateStartVertex) and creates one edge on a face per step.
//
// The first step owns the steps after it (RemoveSteps). A step holds one reference on its curve;
// the destructor releases neither the curve nor the successor. Abscissas on edges are lengths
// along the edge's tessellation; abscissas on curves are lengths along the polyline. Tolerances
// are lengths. Edges and vertices named by a step are resolved to their current objects wherever
// an operation says "current".
#pragma once

#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTessCurve;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopModifier;
class VyrQelTopVertex;

class VyrQelTopSplitStep
{
public:
  // The Check verdict of a chain.
  enum CheckCode : short {
    WellFormed = 0,
    NoEndVertex = -5,
  };

  // One step, no successor; both vertex and crossedEdge null is logged but built.
  VyrQelTopSplitStep(VyrQelTessCurve* curve, VyrQelTopVertex* vertex, VyrQelTopEdge* crossedEdge,
                     double abscissa);
  // A two-step chain from start to end along curve (whose reference is taken over).
  VyrQelTopSplitStep(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrQelTessCurve* curve);
  virtual ~VyrQelTopSplitStep();
  VyrQelTopSplitStep(const VyrQelTopSplitStep&) = delete;
  VyrQelTopSplitStep& operator=(const VyrQelTopSplitStep&) = delete;

  // Chain handling.
  short GetNbSteps() const;
  // The summed curve lengths from this step on; -1.0 without curve.
  double GetLength() const;
  void RemoveStep(VyrQelTopSplitStep* step);
  void RemoveSteps();
  short Check() const;
  void Dump() const;

  // Path building.
  HRESULT ComputePath(VyrQelTopDomain* domain, double tolerance, double secondTolerance);
  // Splits this step's curve at a curve abscissa and inserts the new step after this one.
  short Cut(double curveAbscissa, VyrQelTopEdge* crossedEdge, double edgeAbscissa, VyrQelTopVertex* vertex);
  short CreateStartVertex(VyrQelTopModifier* modifier, double tolerance, VyrQelTopEdge* edge,
                          double edgeAbscissa, VyrQelTopVertex*& vertex, VyrQelTopVertex* firstExtremity,
                          VyrQelTopVertex* secondExtremity);
  HRESULT GetConnectedDomains(double tolerance, VyrQelListOfTopologicalObject& domains) const;

  // Validation. The flags are off at 0: classification classifies long contacts with an edge,
  // midPoint makes a curve whose middle lies outside the domain a failure, vertexFlag first cuts
  // at the active vertices the curve passes close to. boxes maps an edge to its 3D box.
  short IsValidCurveOnSupport(VyrQelTopDomain* domain, VyrQelTessCurve* curve,
                              VyrQelListOfTopologicalObject& edges, VyrQelMapPtrToPtr& boxes,
                              double tolerance, double startTolerance, double endTolerance,
                              int& configuration, double& curveAbscissa, VyrQelTopEdge*& edge,
                              double& edgeAbscissa, short classification, unsigned char vertexFlag);
  short ValidateStep(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& vertices,
                     VyrQelListOfTopologicalObject& edges, VyrQelMapPtrToPtr& boxes, double tolerance,
                     double startTolerance, double endTolerance, short classification, int midPoint,
                     unsigned char vertexFlag);
  short ValidatePath(VyrQelTopDomain* domain, double tolerance, short classification, int midPoint,
                     unsigned char vertexFlag);
  short ValidatePathInDomains(double tolerance, short classification);

  double GetAbscissa() const { return _Abscissa; }
  VyrQelTessCurve* GetCurve() const { return _Curve; }
  VyrQelTopVertex* GetVertex() const { return _Vertex; }
  VyrQelTopEdge* GetCrossedEdge() const { return _CrossedEdge; }
  VyrQelTopSplitStep* GetNext() const { return _Next; }
  // The existing edge that the step's piece of curve runs along (an explicitation reuses it).
  VyrQelTopEdge* GetConfusionEdge() const { return _ConfusionEdge; }
  void SetVertex(VyrQelTopVertex* vertex) { _Vertex = vertex; }
  void SetAbscissa(double abscissa) { _Abscissa = abscissa; }
  void SetCrossedEdge(VyrQelTopEdge* edge) { _CrossedEdge = edge; }
  void SetConfusionEdge(VyrQelTopEdge* edge) { _ConfusionEdge = edge; }
  // Takes over the caller's reference; the previous curve is not released.
  void SetCurve(VyrQelTessCurve* curve) { _Curve = curve; }
  void SetNext(VyrQelTopSplitStep* next) { _Next = next; }

private:
  // Whether a step of the chain from this one already starts where a cut of component at abscissa
  // would put a new one.
  bool IsInconsistent(const VyrQelTopEdge* component, double abscissa, double half) const;
  // For a curve that runs along edge up to its end: the curve and edge abscissas of the edge's far
  // end, where the step is to be cut again; false when the step is accepted as it is.
  bool RecutAlongEdge(VyrQelTopEdge* edge, int configuration, double tolerance, double eps, double length,
                      double& curveAbscissa, double& edgeAbscissa) const;

  double _Abscissa = -1.0;            // on the crossed edge
  VyrQelTessCurve* _Curve = nullptr;  // one reference
  VyrQelTopVertex* _Vertex = nullptr;
  VyrQelTopEdge* _CrossedEdge = nullptr;
  VyrQelTopEdge* _ConfusionEdge = nullptr;
  VyrQelTopSplitStep* _Next = nullptr;
};

// The base of the area operators that simplify the topology for a minimum size (closing a domain
// near a vertex, suppressing micro edges).
//
// It holds the sizes and angle limits of the running simplification, taken from the topology's
// global specifications by Init, and offers the elementary edits that those operators chain:
// activating, inactivating, cutting and collapsing edges, activating and inactivating vertices,
// laying an edge between two vertices through a domain. Every edit goes through the modifier of the
// edited object's topology, so that it is recorded, and appends what it changed to the impacted
// list when one is given (once, in a unique list). A missing manager, topology, algorithm layer or
// modifier fails the edit. Sizes are lengths, angles degrees, abscissas lengths on the edge.
#pragma once

#include "VyrResult.h"

#include <memory>

class VyrQelListOfTopologicalObject;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManagerAlgorithms;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrQelTopSimplificationOperator
{
public:
  VyrQelTopSimplificationOperator();
  VyrQelTopSimplificationOperator(const VyrQelTopSimplificationOperator&) = delete;
  VyrQelTopSimplificationOperator& operator=(const VyrQelTopSimplificationOperator&) = delete;

  // Virtual operations, in slot order. Init takes the sizes and angles when they are not set yet;
  // E_FAIL without algorithm layer or topology manager.
  virtual HRESULT Init(VyrQelTopManagerAlgorithms* algorithms, void* context);
  // The derived operators bind the object to treat and the impacted list, give its metric, execute
  // on it and answer it.
  virtual HRESULT Reset(VyrQelTopologicalObject* object, VyrQelListOfTopologicalObject* impacted) = 0;
  virtual HRESULT GetMetric(VyrQelTopologicalObject* object, double& metric) = 0;
  virtual HRESULT Execute() = 0;
  virtual VyrQelTopologicalObject* GetCurrentObject() const = 0;
  virtual ~VyrQelTopSimplificationOperator();

  // Edits.
  HRESULT ActivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted, int mode);
  HRESULT ActivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge* edges[2],
                         VyrQelListOfTopologicalObject* impacted);
  HRESULT CollapseEdge(VyrQelTopEdge* edge, short collapseFlag, bool skipGeometricTest,
                       VyrQelTopVertex*& vertex, VyrQelListOfTopologicalObject* impacted);
  HRESULT CutEdge(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex*& vertex, VyrQelTopEdge* edges[2],
                  VyrQelListOfTopologicalObject* impacted);
  HRESULT InactivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted);
  HRESULT InactivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge*& wireEdge,
                           VyrQelListOfTopologicalObject* impacted);
  // Uses no field of the operator.
  static HRESULT CreateEdgeBetweenVertices(VyrQelTopVertex* vertices[2], VyrQelTopEdge* excluded,
                                           double tolerance, VyrQelListOfTopologicalObject& created,
                                           VyrQelListOfTopologicalObject* impacted);

  // Queries.
  static void SearchCommonEdge(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopEdge* excluded,
                               VyrQelListOfTopologicalObject& edges, bool& found);
  static VyrQelTopDomain* SearchDomain(VyrQelTopVertex* first, VyrQelTopVertex* second);
  static bool IsMonoContourLoop(VyrQelTopEdge* edge);

protected:
  std::unique_ptr<VyrQelListOfTopologicalObject> _WorkList;
  double _MinSize = -1.0;  // the simplification size
  double _MeshSize = 0.0;  // the topology size
  double _MaxSize = 0.0;   // 1.5 x the topology size
  double _MinAngle = -1.0;
  double _MaxEdgeTangencyAngle = 0.0;
  double _MaxVertexTangencyAngle = 0.0;
  double _MaxDisplacementFromConstraints = -1.0;
  double _MaxDisplacementFromBoundary = -1.0;
  double _ScaleFactor = 1.0;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelListOfTopologicalObject* _Impacted = nullptr;  // not owned
  void* _Context = nullptr;                            // not owned
  int _MeshShape = 0;
};

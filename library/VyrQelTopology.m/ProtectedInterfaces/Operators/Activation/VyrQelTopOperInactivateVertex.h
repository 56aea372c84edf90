// Operator 031: removes a vertex that joins exactly two edges: the two edges become one wire edge
// and the vertex an inactive vertex inside it.
//
// The class carries the rules by which the whole topology decides whether a vertex may disappear:
// GetActiveEdges, IsTopologicallyInactivable (status, step, lock, constraint, contour and mesh
// specification rules), IsGeometricallyInactivable and IsTangentAlongContour (the angle rules).
// Record versions 0 and 1 replay the older wire rules.
#pragma once

#include "VyrQelTopOperator.h"

#include <memory>

class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrQelListOfTopologicalObject;
class VyrQelStListOfPartitions;
class VyrQelTopEdge;
class VyrQelTopEdgeWire;
class VyrQelTopVertex;

class VyrQelTopOperInactivateVertex : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperInactivateVertex)

public:
  // The answers of IsGeometricallyInactivable.
  enum GeometricAnswer : int {
    MayGo = 1,
    MayNotGo = 0,
    NoContext = -1,  // no vertex, manager, global specifications, or cosLimit outside [-1, 1]
    MissingEdge = -2,
    NotEndOfFirst = -4,
    NotEndOfSecond = -5,
    NotTwoEdges = -6,
    SameEdges = -10,
  };

  VyrQelTopOperInactivateVertex();
  ~VyrQelTopOperInactivateVertex() override;

  void SetOperands(VyrQelTopVertex* vertex, int undoFlag);
  VyrQelTopEdgeWire* GetResultEdge() const { return _ResultEdge; }
  // The domain copies made for undo by the last run: the objects it changed.
  const VyrQelListOfTopologicalObject* GetDomains() const { return _Domains.get(); }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // The number of active edges at the vertex and the first two of them.
  static int GetActiveEdges(VyrQelTopVertex* vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second);
  // mode 0, 1 or 2: from the most tolerant to the strictest constraint rules.
  static bool IsTopologicallyInactivable(VyrQelTopVertex* vertex, int checkSpecs, int mode);
  // cosLimit: the cosine of the vertex tangency angle; shortLength a length (mostly 0).
  static int IsGeometricallyInactivable(VyrQelTopVertex* vertex, double cosLimit, double shortLength);
  static int IsGeometricallyInactivable(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second,
                                        double cosLimit, double shortLength);
  // The angle rule measured on the tessellation over tangentLength.
  static short IsTangentAlongContour(VyrQelTopVertex* vertex, double cosLimit, double tangentLength);
  // Which of the four corners of a mapped domain the vertex is; -1 for none.
  static int GetMappedCornerIndex(VyrQelTopVertex* vertex, VyrIQelStSpec* spec,
                                  VyrIQelStPartition* partition);

  HRESULT Inactivate(VyrQelTopVertex* vertex, VyrQelTopEdgeWire*& resultEdge);

private:
  // Whether the mesh of the two edges and their domains is carried over to the wire: mark 1, with
  // partitions rebuilt as the vertex's, the two edges' and then the domains' partitions.
  static void PreparePartitionsCopy(int& mark, VyrQelTopVertex* vertex, VyrQelStListOfPartitions& partitions);
  void CopyPartitions(VyrQelTopVertex* vertex, VyrQelTopEdgeWire* resultEdge, VyrQelStListOfPartitions& partitions);

  std::unique_ptr<VyrQelListOfTopologicalObject> _Domains;  // the copies made for undo
  VyrQelTopVertex* _Vertex = nullptr;
  VyrQelTopEdgeWire* _ResultEdge = nullptr;
  int _UndoFlag = 0;
};

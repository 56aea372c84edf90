// Replaces the fillets that the feature recognition marked for removal by sharp lines of the
// meshing topology: a middle edge along each removed strip, branch edges where removed fillets
// meet, connections where another removed fillet or a neighbouring edge ends on a strip's side,
// then the strips' sides are inactivated. The CAD body is never touched; every edit goes through
// the topology modifier and so into the topology stream.
//
// One object serves one call: build it on the manager algorithms, Prepare, Run, destroy. It works on
// the fillet shapes (pieces of fillets between their cross sides) that hold the faces of the
// fillet-to-remove features; a shape's special sides are its cross sides, the others its main sides.
// Each pass visits the shapes in the order they were first met and answers S_FALSE without shapes.
// The records refer to shapes, wires and topological objects the object does not own; positions,
// curve references and work points are its own and released by the destructor.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrQel2DPointOnSupport;
class VyrQelTessCurve;
class VyrQelTessSupport;
class VyrQelTopEdge;
class VyrQelTopManagerAlgorithms;
class VyrQelTopModifier;
class VyrQelTopPositionOnEdge;
class VyrQelTopShape;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelTopFilletRemoval
{
public:
  // The kind of a side in a side-edge slot.
  enum SideKind : int {
    NoSide = 0,
    CrossSide = 1,
    MainSide = 2,
  };

  explicit VyrQelTopFilletRemoval(VyrQelTopManagerAlgorithms* algorithms);
  ~VyrQelTopFilletRemoval();
  VyrQelTopFilletRemoval(const VyrQelTopFilletRemoval&) = delete;
  VyrQelTopFilletRemoval& operator=(const VyrQelTopFilletRemoval&) = delete;

  // Collects the shapes of the fillet-to-remove features and their boundary edges. E_UNEXPECTED
  // without manager algorithms, E_FAIL without feature manager, fillet manager, topology manager or
  // support.
  HRESULT Prepare();
  // Every pass and the edits; their results are only traced. S_OK.
  HRESULT Run();

  // The passes of Run over the shapes.
  HRESULT ClassifySideEdges();
  HRESULT ComputeMiddleCurves();
  HRESULT ComputeCornerCurves();
  HRESULT ComputeSecondaryCurves();

  // The middle curve of a strip shape (3 or 4 sides, 1 or 2 cross sides), its two positions and the
  // sides to inactivate; the positions and the curve reference are the caller's. S_FALSE for a
  // shape of another kind.
  HRESULT ComputeMiddleCurve(VyrQelTopShape* shape, VyrQelTessCurve*& curve, VyrQelTopPositionOnEdge* positions[2],
                             int& sideCount, VyrQelTopWire* sides[3]);
  // The branch curves of a corner shape (3 sides, no cross side) where removed strips meet.
  HRESULT ComputeCornerCurve(VyrQelTopShape* shape, VyrQelTessCurve* curves[3], VyrQelTopPositionOnEdge* positions[3],
                             int& sideCount, VyrQelTopWire* sides[3]);
  // The connections of a strip shape: curves (one reference each) and positions (owned) go to the
  // arrays, the start points on the middle curve to points (x, y, z each).
  HRESULT ComputeSecondaryCurve(VyrQelTopShape* shape, VyrQelArrayOfPtr& curves, VyrQelArrayOfPtr& positions,
                                VyrRawColldouble& points, int& sideCount, VyrQelTopWire* sides[3]);

  // The topology edits.
  HRESULT ModifyTopology();
  HRESULT ModifyTopologyMiddleEdges();
  HRESULT ModifyTopologySecondaryEdges();
  HRESULT InactivateSideWires();
  HRESULT TrimCrossSides();

  // The current vertex at a position, cutting its current edge there when no vertex lies within
  // tolerance (a length). S_FALSE when the position names neither a vertex nor a place on its edge.
  HRESULT GetVertexAtPosition(VyrQelTopPositionOnEdge* position, VyrQelTopModifier* modifier, double tolerance,
                              VyrQelTopVertex*& vertex);
  // The one edge joining the two vertices whose curve follows the points within tolerance, or null.
  HRESULT FindEdgeBetween(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrRawColldouble& points,
                          double tolerance, VyrQelTopEdge*& edge);
  // The curve's points as x, y, z triples.
  HRESULT GetCurveCoordinates(VyrQelTessCurve* curve, VyrRawColldouble& points);

  // Where a connection starts on a middle curve: from the point p on a side, the point of middle
  // nearest to p once p has been moved along the unit direction t of what ends there, so that the
  // connection continues it. p moves by |pq| / (d . t), d the unit vector to the first foot q,
  // only when |d . t| exceeds minimumCosine: a removed fillet's middle line is continued whenever
  // it is not parallel to the middle, an edge only when it arrives steeply, its tangent being less
  // telling. false when no foot is found.
  static bool ContinuedFoot(const VyrQelTessCurve* middle, const double p[3], const double t[3],
                            double minimumCosine, double foot[3]);

  int GetNumberOfShapes() const { return _Shapes.Size(); }

private:
  struct SideEdgeRecord;
  struct ShapeRecord;

  SideEdgeRecord* SideEdgeOf(const VyrQelTopEdge* edge) const;
  ShapeRecord* RecordOf(const VyrQelTopShape* shape) const;
  ShapeRecord* CreateRecord(VyrQelTopShape* shape);
  // Whether the side is a cross side of another removed shape through one of its edges.
  bool IsCrossSideOfAnother(VyrQelTopShape* shape, VyrQelTopWire* side) const;
  // A position at the middle of the side, on the ancestor edge, with the work point put there.
  VyrQelTopPositionOnEdge* MiddlePositionOf(const VyrQelTopWire* side, VyrQel2DPointOnSupport* point) const;
  bool PutPoint(VyrQel2DPointOnSupport* point, const double xyz[3]) const;
  // Tells edges created for a record's curve, or the activated edge that follows it.
  HRESULT CreateEdgeAlong(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrQelTessCurve* curve,
                          bool secondary, VyrQelListOfTopologicalObject& created);

  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTessSupport* _Support = nullptr;
  std::unique_ptr<VyrQel2DPointOnSupport> _FirstPoint;
  std::unique_ptr<VyrQel2DPointOnSupport> _SecondPoint;
  VyrQelHashPTab _Shapes;
  VyrQelHashPTab _SideVertices;
  VyrQelMapPtrToPtr _SideEdges;     // edge to its SideEdgeRecord, owned by _SideEdgeRecords
  VyrQelMapPtrToPtr _ShapeRecords;  // shape to its ShapeRecord, owned by _OwnedShapeRecords
  std::vector<std::unique_ptr<SideEdgeRecord>> _SideEdgeRecords;
  std::vector<std::unique_ptr<ShapeRecord>> _OwnedShapeRecords;
  VyrQelListOfTopologicalObject _BoundaryEdges;
};

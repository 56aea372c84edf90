// The topology side of a seam weld: a welding line that a local specification lays on CAD edges of
// the support, meshed with nodes that must lie on it, so that the topology must carry vertices
// where those nodes fall.
//
// The weld gathers the CAD edges of the specification with their support paths, orders them into
// wires (maximal chains), records for each connector of the specification which edges of which
// support side it covers, and relates every wire to the topological edges the topology built on it
// (its projections, one group of chained edges per line). On this it answers which wire a chain of
// topological edges or studio partitions belongs to, the extremity vertices and the partitions of
// the weld, the lengths of a wire's edges, the data from which external edges are made; it places
// the weld's nodes along a wire from a seed or an imposed distribution, projects them on a
// projection's curve and matches them with the projection's vertices.
//
// Construct, Initialize (either form; a second one rebuilds), query, destroy. A query that needs
// the manager answers E_UNEXPECTED without one. The weld holds one reference on each cell and on the
// manager; arrays and wires handed back are the caller's. Tolerances and lengths are lengths;
// imposed distributions are fractions of the wire length.
#pragma once

#include "VyrIQelLocalSpecification.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrEdge;
class VyrQelArrayOfPtr;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelPath;
class VyrQelStListOfPartitions;
class VyrQelStSeedData;
class VyrQelTessCurve;
class VyrQelTopManager;
class VyrQelTopWire;
class VyrQelTopWireData;
class VyrSoftwareConfiguration;
class VyrVertex;

class VyrQelTopSeamWeld
{
public:
  // How a connector lays a wire on a support side (OrderCells with a specification).
  enum Multiplicity : int {
    Single = 1,
    Guide = 2,
    GuideWithFlag = 3,
    Rows = 4,
  };
  // The loop kinds of a projection.
  enum LoopKind : int {
    Open = 0,
    ClosedSeveralEdges = 1,
    ClosedOneEdge = 2,
  };

  VyrQelTopSeamWeld();
  virtual ~VyrQelTopSeamWeld();
  VyrQelTopSeamWeld(const VyrQelTopSeamWeld&) = delete;
  VyrQelTopSeamWeld& operator=(const VyrQelTopSeamWeld&) = delete;

  // From a seam-weld specification; mode 1 orders the cells into wires, any other value only
  // collects them. E_INVALIDARG for a null handle, E_FAIL when the topology or cells are missing.
  HRESULT Initialize(VyrIQelLocalSpecification_var& specification, int mode);
  // From given cells and paths, always ordered into wires; the integer plays no role.
  HRESULT Initialize(VyrQelTopManager* manager, VyrListPtrVyrCell& cells, VyrQelListOfPath& paths,
                     int unused);

  // Structure.
  HRESULT GetAllCells(VyrListPtrVyrCell& cells) const;
  unsigned char HasMultipleProjection(int wire) const;
  static unsigned char AreEqual(VyrVertex* first, VyrVertex* second, double tolerance);
  HRESULT ComputeExtremityVertices(VyrQelListOfTopologicalObject& vertices);
  HRESULT ComputeExtremityVerticesForMultipleProjection(VyrQelListOfTopologicalObject& vertices,
                                                        unsigned char& multiple);
  // The projections of all wires (new VyrQelTopWire groups for the caller) and the vertices where
  // they touch.
  HRESULT ComputeWires(VyrQelArrayOfPtr& groups, VyrQelListOfTopologicalObject& vertices);
  // The same as studio partitions, wire after wire; starts is a new array of wireCount + 1 entries.
  HRESULT ComputeWires(int& wireCount, VyrQelStListOfPartitions& partitions, int*& starts,
                       VyrRawCollint& orientations, VyrQelStListOfPartitions& vertexPartitions);
  // The wire covered by topological edges (mode 0) or studio partitions (mode 1); -1 when none.
  HRESULT GetNumWire(VyrQelArrayOfPtr& objects, int mode, int& wire);
  HRESULT ComputePartitions(VyrQelStListOfPartitions& partitions);
  HRESULT ComputeLengths(VyrQelArrayOfPtr& objects, int mode, VyrRawColldouble& lengths);
  HRESULT ComputeWireData(VyrQelMapPtrToInt& map, VyrQelTopWireData& data);
  HRESULT ComputeWireData(VyrEdge* edge, VyrQelPath* path, VyrQelMapPtrToInt& map, VyrQelTopWireData& data);

  // Node distribution. points: a new array of 3 doubles a node; tags: the indices of the nodes on
  // the wire's main vertices.
  HRESULT ComputeProjectionPoints(VyrQelArrayOfPtr& objects, int mode, VyrQelStSeedData& seed, int extra,
                                  int& count, double*& points, VyrRawCollint* tags);
  unsigned char IsImposedDistribution(VyrQelArrayOfPtr& objects, int mode, VyrQelStSeedData& seed,
                                      VyrRawColldouble* values);
  // The node count of a wire laid between the two supports of one connector, and for two closed
  // supports the middle curve between them (one reference for the caller).
  HRESULT ComputeSpecificNumberOfPoints(VyrListPtrVyrCell& cells, VyrQelStSeedData& seed,
                                        unsigned char closedWithoutCorner, int& count,
                                        VyrQelTessCurve*& curve);

  // Node projection and vertex matching. locations: vertex -> a new VyrQel2DPointOnSupport at its
  // node, owned by the caller.
  HRESULT ComputeVerticesLocation(VyrQelTopWire* projection, double tolerance, VyrQelStSeedData& seed,
                                  VyrQelMapPtrToPtr& locations);
  // abscissas: a new array of extra + 1 + count doubles, sorted.
  static HRESULT ProjectOnSupport(VyrQelTessCurve* curve, int loopKind, int count, int extra, double scale,
                                  double* points, double*& abscissas);
  static HRESULT MatchNodesLocationWithTopology(VyrQelTessCurve* curve, int loopKind, int& nodeCount,
                                                double* nodeAbscissas, int edgeCount, double* vertexAbscissas,
                                                int NbNodesToMove, double tolerance, int* ListOfNodePos,
                                                double& startAbscissa);

  // The distribution of a wire, shared with the pattern computations: counts per segment for a
  // target total.
  static HRESULT ComputeNumberOfEdges(VyrRawColldouble& lengths, int target, VyrRawCollint& counts);

private:
  HRESULT Reset();
  HRESULT ResetConnections();
  HRESULT OrderCells();
  HRESULT OrderCells(VyrIQelLocalSpecification_var& specification, int mode);
  HRESULT GetExtremities(int wire, double tolerance, VyrVertex*& start, VyrVertex*& end,
                         unsigned char& closed);
  HRESULT GetGroupOfEdgesFromTag(int tag, int& wire, int& position);
  HRESULT ComputeGroupOfEdges(int wire, VyrQelArrayOfPtr& groups, VyrQelMapPtrToPtr& basicEdgeMap);

  unsigned char IsImposedDistribution(int wire, VyrQelStSeedData& seed, int* position,
                                      VyrRawColldouble* values);
  HRESULT GetMainVertices(int wire, double tolerance, double cosMax, double unused,
                          VyrQelHashPTab& mainVertices, unsigned char& closed, unsigned char& sharp,
                          VyrRawColldouble* abscissas);
  HRESULT GetInitialPosition(int wire, VyrQelHashPTab& mainVertices, unsigned char& closed, int& position);
  HRESULT GetListOfWiresLength(int wire, VyrQelHashPTab& mainVertices, VyrRawColldouble& lengths);
  HRESULT ComputeDistribution(int wire, VyrQelStSeedData& seed, int extra, int& count, double*& points,
                              VyrRawCollint* tags);
  HRESULT ComputeImposedDistribution(int wire, VyrQelStSeedData& seed, int& count, double*& points,
                                     VyrRawCollint* tags);
  HRESULT ComputeCoordinates(VyrEdge* edge, VyrQelPath* path, VyrSoftwareConfiguration* configuration,
                             double abscissa, double length, double point[3]);

  VyrListPtrVyrCell _Cells;  // one reference on each
  VyrQelListOfPath _Paths;
  VyrRawCollint _Orientations;
  VyrQelMapPtrToInt _ConnectorOfCell[2];
  VyrQelMapPtrToInt _MultiplicityOfCell[2];
  VyrQelMapUIntToPtr _ConnectorCells[2];   // owned lists of cells
  VyrQelMapUIntToPtr _ConnectorCurves[2];  // one reference on each curve
  VyrQelTopManager* _Manager = nullptr;    // one reference
  int* _WireStarts = nullptr;              // wire count + 1 entries
  int _WireCount = 0;
};

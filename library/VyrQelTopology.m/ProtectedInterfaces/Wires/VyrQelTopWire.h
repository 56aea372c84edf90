// A chain of topological edges: a side of a thin area or a fillet, the boundary of a hole or a
// feature, a guide, a portion of a contour.
//
// A wire keeps the edges given to it (its initial edges) in chain order, where it starts and ends
// (positions on its first and last edge), its length and a tag (the first edge's stream number,
// 0xFFFFFFFF for a wire made without edge). The orientation of an edge in the chain is derived on
// each request from the end positions and the vertices that neighbours share: +1 when the chain
// runs from the edge's first current vertex to its second. Vertices are compared as current
// vertices, so a wire stays usable after vertices were merged; operations named "current" ask each
// initial edge for the edges that now stand in its place.
//
// Wire abscissas are lengths along the edges' tessellations from the wire-order first vertex of
// edge 0; edge abscissas are lengths along one edge from its start vertex. Queries that cannot
// measure answer -1.0. The wire owns its two positions, never the edges. Geometric operations
// (coordinates, tangents, angles, radii, distances, curves) work on the tessellation; curves handed
// back carry one reference for the caller, arrays are the caller's to delete.
#pragma once

#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrIQelTopology;
class VyrQel2DPointOnSupport;
class VyrQelListOfTopologicalObject;
class VyrQelTessCurve;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopPositionOnEdge;
class VyrQelTopVertex;

inline constexpr std::uint32_t kVyrQelTopWireNoTag = 0xFFFFFFFF;

class VyrQelTopWire
{
public:
  // Check codes, the first failing one.
  enum CheckCode : int {
    Valid = 0,
    NoEdge = -10,
    NullLength = -12,
    MissingPosition = -15,
    StartNotOnFirstEdge = -30,
    EndNotOnLastEdge = -31,
  };
  // Refusals of AddEdge; the wire is unchanged after any of them.
  enum AddEdgeCode : int {
    Added = 0,
    NullEdge = -1,
    ClosedEdge = -11,         // the edge's current vertices are one (or both missing)
    EmptyWire = -20,
    AlreadyInWire = -21,      // a unique wire holds the edge
    LoneEdgeClosed = -27,     // the wire's only edge is missing or closed
    NotConnected = -30,       // a position is missing, or no end of the wire meets the edge
    ClosedWire = -35,
  };

  // An empty wire for a null edge; otherwise a wire of that edge, the edge list with room for
  // capacity edges and the unique flag (refusing an edge already held).
  VyrQelTopWire(VyrQelTopEdge* edge, int capacity, unsigned char unique);
  VyrQelTopWire(const VyrQelTopWire& other);
  VyrQelTopWire& operator=(const VyrQelTopWire&) = delete;
  virtual ~VyrQelTopWire();

  // A wire of the non-null edges in order, or null when the list has none or an edge does not chain.
  static VyrQelTopWire* CreateWire(const VyrQelListOfTopologicalObject& edges);
  // A copy; with currentEdges, made of the current edges that hold every bit of statusMask.
  VyrQelTopWire* Clone(unsigned char currentEdges, int statusMask) const;

  // Building and cutting. AddEdge answers an AddEdgeCode. CutWire makes two new wires split at the
  // vertex; this wire is left unchanged.
  int AddEdge(VyrQelTopEdge* edge, unsigned char noEndAttach);
  HRESULT CutWire(VyrQelTopVertex* vertex, VyrQelTopWire*& first, VyrQelTopWire*& second) const;

  // Edges.
  int GetNbEdge() const;
  const VyrQelListOfTopologicalObject& GetEdges() const { return *_Edges; }
  // Null out of range, for a missing edge or when no orientation can be derived.
  VyrQelTopEdge* GetEdge(int index, int* orientation) const;
  int IsIn(const VyrQelTopEdge* edge) const;
  HRESULT GetCurrentEdges(int statusMask, VyrQelListOfTopologicalObject* edges) const;
  void GetCommonEdges(const VyrQelTopWire* other, VyrQelListOfTopologicalObject& edges) const;
  HRESULT GetConnectedEdgesTo(const VyrQelTopWire* other, VyrQelListOfTopologicalObject& edges) const;
  void GetConnectedFaces(VyrQelListOfTopologicalObject& faces) const;

  // Vertices.
  void GetVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const;
  void GetCurrentVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const;
  void GetExtremities(VyrQelTopVertex*& startVertex, VyrQelTopEdge*& startEdge, VyrQelTopVertex*& endVertex,
                      VyrQelTopEdge*& endEdge) const;
  unsigned char IsLoop() const;
  // The vertices in wire order whose status holds every bit of statusMask (0: all); S_OK.
  HRESULT GetAllVertices(VyrQelListOfTopologicalObject& vertices, int statusMask) const;
  int IsIn(const VyrQelTopVertex* vertex, int statusMask) const;
  void GetCommonVertices(const VyrQelTopWire* other, VyrQelListOfTopologicalObject& vertices) const;
  HRESULT GetPrevNext(const VyrQelTopVertex* vertex, VyrQelTopEdge*& previous, VyrQelTopEdge*& next) const;

  // Abscissas and lengths.
  double GetLength() const { return _Length; }
  // The length on the CAD geometry.
  double GetLengthUseGeom() const;
  // The edge holding a wire abscissa, and the edge abscissa there.
  HRESULT GetAbscissa(double wireAbscissa, VyrQelTopEdge*& edge, double& edgeAbscissa) const;
  // The edge at index and the wire abscissas of its two ends; null out of range.
  VyrQelTopEdge* GetAbscissa(int index, double& startAbscissa, double& endAbscissa) const;
  double GetAbsc(const VyrQelTopVertex* vertex) const;
  // The same with the edges before and after the vertex, the given vertex compared as it is (not as
  // its current vertex), summing the edges' lengths without their CAD geometry.
  double GetAbsc(const VyrQelTopVertex* vertex, VyrQelTopEdge*& previous, VyrQelTopEdge*& next) const;

  // Comparisons and tests.
  unsigned char IsEqual(const VyrQelTopWire* other, unsigned char byExtremities) const;
  // Whether this wire lies in other, with the length they share.
  unsigned char IsIncluded(const VyrQelTopWire* other, double* commonLength) const;
  unsigned char IsSame(int statusMask, const VyrQelListOfTopologicalObject& edges) const;
  unsigned char HasStatus(int statusMask, unsigned char acceptFree) const;
  unsigned char IsHole(unsigned char checkUses) const;
  unsigned char IsNonManifold() const;
  // +1 or -1 as the domain's contour runs along the wire, 0 when it cannot be told.
  int GetOrientInDomain(const VyrQelTopDomain* domain) const;

  // Geometry on the tessellation.
  HRESULT GetCoor(double wireAbscissa, double coordinates[3]) const;
  // Unit chord direction from the point at the abscissa to the point about delta (a signed length)
  // further along.
  HRESULT GetTangent(double wireAbscissa, double delta, double tangent[3]) const;
  // Angle in radians between two wires at a shared extremity, measured at distance (a length; a
  // non-positive one takes 0.1 of the shorter wire); -1.0 without shared extremity.
  double GetAngle(const VyrQelTopWire* other, double distance) const;
  // Angle in radians of the wire at an inner vertex; -1.0 on failure.
  double GetAngle(const VyrQelTopVertex* vertex, double distance, unsigned char centred) const;
  // Total turning in radians between two wire abscissas; -1.0 on bad input.
  double GetTurningAngle(double fromAbscissa, double toAbscissa, double step, double tolerance) const;
  // The curve of the whole wire, in its direction (1) or reversed (-1).
  VyrQelTessCurve* BuildCurve(int orientation) const;
  // The curve of the edges first to last - 1.
  VyrQelTessCurve* BuildCurve(int first, int last) const;
  // The two distance queries take distance and edge abscissa in opposite orders; both are kept as
  // their callers use them.
  HRESULT ComputeDistance(const VyrQel2DPointOnSupport* point, VyrQelTopEdge*& edge, double& distance,
                          double& edgeAbscissa, double closest[3], double* wireAbscissa) const;
  HRESULT ComputeDistance(const double point[3], VyrQelTopEdge*& edge, double& edgeAbscissa, double& distance,
                          double closest[3], double* wireAbscissa) const;
  // Area bounded by the wire; -1.0 when it is no hole.
  double ComputeHoleSurface() const;
  double GetDistanceBetweenExtremities() const;
  // Curvature radii of the edges' polylines along the wire, with their points (3 doubles each).
  HRESULT GetRadii(int& count, double*& radii, double*& points) const;
  // Surface curvature radii half-way between this wire and other, at samples points.
  HRESULT GetCrvRadius(const VyrQelTopWire* other, int& samples, double* coordinates, double* minRadii,
                       double* maxRadii, unsigned char absolute) const;
  HRESULT GetCrvRadiusOnTess(double fromAbscissa, double toAbscissa, double step, double tolerance,
                             double& minRadius, double& maxRadius, double& meanRadius,
                             double* deviation) const;
  // Widths, normal angles and radii across the strip between two facing sides; the contour is not read.
  HRESULT GetRadiusAnglesWidthOnRectangle(VyrQelTopDomainContour* contour, const VyrQelTopWire* other,
                                          int& samples, int innerPoints, double* widths, double* angles,
                                          double* minRadii, double* maxRadii, int& flagged, int* counts,
                                          double* coordinates) const;

  std::uint32_t GetTag() const { return _Tag; }
  int Check() const;
  void Dump() const;

private:
  VyrIQelTopology* GetTopology() const;
  // The orientation of the edge at index derived from the ends and the neighbours; 0 when none.
  int OrientationAt(int index, const VyrQelTopEdge* edge) const;
  // The wire-order first current vertex of the edge at index; null when the edge, its orientation
  // or one of its current vertices is missing.
  VyrQelTopVertex* WireOrderFirstVertex(int index) const;

  std::unique_ptr<VyrQelListOfTopologicalObject> _Edges;
  double _Length = 0.0;
  std::unique_ptr<VyrQelTopPositionOnEdge> _Start;
  std::unique_ptr<VyrQelTopPositionOnEdge> _End;
  std::uint32_t _Tag = kVyrQelTopWireNoTag;
};

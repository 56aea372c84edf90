// Measures one element of a given connectivity: it is loaded with the element's node coordinates and
// answers normals, edge vectors, centre, areas, interior angles, box and sizes. The criteria rate
// elements through it.
//
// An engine is made by its connectivity (`CreateGeometricalEngine`) and can be loaded again and again;
// each measure is computed on first request after a load or a coordinate change, then kept. The arrays
// it returns belong to the engine and stay valid until the next load or change. Angles are in degrees.
//
// What each measure means by dimension:
// - line: edge vectors along the element; main area [0] its length; no normal, no angles;
// - surface: main area [0] the area of the interpolated surface (curved sides and warp included; a
//   folded element, whose map turns over, counts its area signed along the main normal), then for each
//   corner the signed area of the triangle of its two sides along the main normal, negative at a
//   re-entrant corner; normals and angles at the corners, the angle above 180 at a re-entrant corner;
// - volume: main area [0] the volume, then the area of each face; the angles are those of each face at
//   its corners, face after face.
#pragma once

#include "VyrResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelConnectivity;
class VyrIQelShapeFunction;
class VyrMathBox;
class VyrQelElement;

class VyrQelGeometricalEngine
{
public:
  explicit VyrQelGeometricalEngine(const VyrIQelConnectivity* connectivity);
  virtual ~VyrQelGeometricalEngine();
  VyrQelGeometricalEngine(const VyrQelGeometricalEngine&) = delete;
  VyrQelGeometricalEngine& operator=(const VyrQelGeometricalEngine&) = delete;

  VyrIQelConnectivity* GetConnectivity() const;
  // The connectivity's interpolation: the parameters of the nodes, for `Evaluate`.
  VyrIQelShapeFunction* GetShapeFunction() const;
  int GetNumberOfNodes() const { return _nodeCount; }
  int GetDimension() const { return _dimension; }

  // Loads the element from one coordinate triple per node, in the connectivity's order. Entries past
  // the connectivity's node count are not read. E_INVALIDARG when an entry of a node is null.
  virtual HRESULT Init(const double* const* coordinates);
  // Loads a host element of this engine's connectivity; E_INVALIDARG for another connectivity.
  HRESULT Init(const VyrQelElement* element);
  // Whether the engine holds an element (after a successful Init).
  bool IsLoaded() const { return _loaded; }
  // The element given to `Init(element)`, or null.
  const VyrQelElement* GetElement() const { return _element; }

  // Moves one node; E_INVALIDARG out of range. A node given the coordinates it has is no move.
  HRESULT SetCoordinates(int localIndex, const double xyz[3]);
  const double* GetCoordinates(int localIndex) const { return _xyz.data() + 3 * localIndex; }
  // A number that changes with every load and every move, and that no other engine of the process
  // has had: measures taken of the element stay good while it is the same.
  std::uint64_t GetStamp() const { return _stamp; }

  // Normals of a surface element: the main normal first, then one per corner node (the normal of its
  // two sides). With `unit` 1 each is of length 1; with 0 the main normal's length is the area and the
  // corners' the parallelogram of their sides (their tangents, for curved sides). Null for a line or volume
  // element, or when the element has no defined normal (all nodes aligned). The main normal is the element's
  // vector area: of length the area for a flat element, a little less for a warped one.
  const double* GetNormals(int unit);
  // The main normal (the vector area of a surface element); E_FAIL when there is none.
  HRESULT GetMainNormal(double normal[3]);
  // The main normal of length 1 (three values: the first of GetNormals(1)), without measuring the
  // corners; null when GetNormals would be.
  const double* GetUnitMainNormal();

  // One vector per edge, from its first to its last node.
  const double* GetEdges();
  // The mean of the nodes.
  const double* GetCenter();
  // See the class comment; null when no element is loaded.
  const double* GetMainAreas();

  // The interior angle at each corner, in degrees. `mode` is reserved and must be 0. S_FALSE and no
  // angles for a line element.
  HRESULT GetNodesInteriorAngles(int mode, int& count, const double*& angles);
  // The one of those angles at `index`, the same value, measuring that corner alone when the others
  // are not measured yet. S_FALSE for a line element, E_INVALIDARG for an index outside the angles.
  HRESULT GetNodeInteriorAngle(int index, double& angle);

  // The axis-aligned box of the nodes: minimum x, y, z then maximum x, y, z.
  const double* GetBoxCoordinates();
  HRESULT GetBox(VyrMathBox& box);

  // The edge length of the regular element (segment, equilateral triangle, square, regular
  // tetrahedron, cube ...) of the same measure.
  double GetCharacteristicSize();
  // The smallest height: for each side (face of a volume element) the largest distance of the other
  // corners from it, and the smallest of these. A line's height is its length.
  double GetHeight();
  // The shortest and the longest edge, measured along their nodes.
  double GetSmallestSize();
  double GetLargestSize();

  // The element's geometry at a parameter (see `VyrIQelShapeFunction`): the point, and a frame of three
  // vectors: the derivatives along the parameters, and for a surface element the unit normal third.
  HRESULT Evaluate(double u, double v, double w, double point[3], double frame[9]);
  // The determinant of the map from parameters to space at a parameter: for a volume element the
  // Jacobian, for a surface element the area ratio signed along the main normal, for a line the
  // length ratio.
  HRESULT ComputeJacobian(double u, double v, double w, double& determinant);

protected:
  // Forgets every computed measure after a load or a move.
  void Invalidate();

private:
  // A surface element's main normal, then its area (which takes the normal first).
  void ComputeSurfaceNormal();
  void ComputeSurfaceMeasures();
  void ComputeVolumeMeasures();
  void ComputeLineMeasures();
  // The measures in stages: the state of the nodes first, with the edges and the whole measure of
  // lines and volumes; a surface element's edges when they are read; then its area and main
  // normal; then its corners.
  void ComputeMeasures();
  // The edge vectors and the smallest and largest edge lengths, then the other measures of lines
  // and volumes.
  void MeasureEdges();
  void ComputeSurface();
  void ComputeCorners();
  // The centre and the box of the nodes, taken only when asked for.
  void ComputeBox();
  void ComputeCornerMeasures();
  // The corner angles of a surface element and the smallest height, taken only when asked for.
  void ComputeSurfaceAngles();
  double SurfaceAngleAt(int corner) const;
  void ComputeHeight();
  // The point and the derivatives along the parameters at a parameter.
  void Map(double u, double v, double w, double point[3], double tangents[9]) const;
  // The derivatives along the first `parameters` parameters (the others 0; nine values, valid until
  // the next measure) at the quadrature point `index` of the element's rule, from the
  // interpolation's derivatives there, taken once for the engine. A measure asks for the points in
  // order, from the first.
  const double* MapAtQuadraturePoint(std::size_t index, int parameters);
  // Finds the interpolation's derivatives at the points of the rule, and which points share them.
  void MakeQuadrature();

  struct Quadrature;

  const VyrIQelConnectivity* _connectivity;
  const VyrQelElement* _element = nullptr;
  int _nodeCount;
  int _cornerCount;
  int _dimension;
  bool _loaded = false;
  bool _measured = false;
  bool _edgesMeasured = false;
  bool _boxMeasured = false;
  bool _hasNormal = false;
  bool _surfaceMeasured = false;
  bool _normalMeasured = false;
  bool _cornersMeasured = false;
  bool _anglesMeasured = false;
  bool _heightMeasured = false;
  std::uint64_t _stamp = 0;
  // The connectivity's edge table: edge e lists the nodes _edgeIndices[_edgeOffsets[e] ...
  // _edgeOffsets[e + 1]).
  const int* _edgeOffsets = nullptr;
  const int* _edgeIndices = nullptr;

  std::vector<double> _xyz;          // 3 per node
  std::vector<double> _normals;      // main normal, then 3 per corner; unnormalised
  std::vector<double> _unitNormals;  // the same, of length 1
  std::vector<double> _edges;        // 3 per edge
  std::vector<double> _areas;        // 1 + corners (surface) or 1 + faces (volume)
  std::vector<double> _angles;       // one per corner (surface) or per face corner (volume)
  std::vector<double> _angleTerms;   // surface: per corner the sine, cosine and side terms of its angle
  std::vector<std::unique_ptr<VyrQelGeometricalEngine>> _faceEngines;  // volume elements: one per face
  std::unique_ptr<Quadrature> _quadrature;  // made on first measure
  double _center[3] = {0.0, 0.0, 0.0};
  double _box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double _height = 0.0;
  double _smallest = 0.0;
  double _largest = 0.0;
  double _characteristic = 0.0;
};

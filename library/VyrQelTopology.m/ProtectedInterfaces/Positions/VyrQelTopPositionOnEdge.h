// A point of the virtual topology given by an edge and an abscissa on it, and by the end vertex
// when the point sits at one, so that it keeps its meaning while the topology is edited.
//
// The abscissa is a length along the edge's tessellation from its start vertex (never a fraction).
// Without an edge the abscissa must lie in [0, 1]. The position owns nothing. A constructor or
// SetVertex that makes an inconsistent position keeps the values given and reports the Check code
// on the print channel and the developer log.
#pragma once

class VyrQelPointOnSupport;
class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopPositionOnEdge
{
public:
  // Check codes.
  enum CheckCode : short {
    Valid = 0,
    AbscissaOutOfEdge = -3,  // outside [0, length + 1e-10 x scale]
    AbscissaOutOfUnit = -4,  // no edge and outside [0, 1]
    VertexNotAnEnd = -5,     // the vertex is not a current vertex of the edge
  };

  VyrQelTopPositionOnEdge();
  VyrQelTopPositionOnEdge(const VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex);
  VyrQelTopPositionOnEdge(const VyrQelTopPositionOnEdge& other) = default;
  VyrQelTopPositionOnEdge& operator=(const VyrQelTopPositionOnEdge& other) = default;
  virtual ~VyrQelTopPositionOnEdge();

  // Sets the three fields without checking them.
  void Reset(const VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex);

  short Check() const;
  // 0 with the point at the abscissa; -1 for a null output, -2 without edge (output zeroed), -3
  // when the edge has no tessellated curve.
  int GetCoord(double coordinates[3]) const;
  // 1 when the abscissa lies between those of first and second (either order), widened by
  // tolerance (a length); 0 when either is null or they lie on different edges.
  short IsBetweenAbsc(const VyrQelTopPositionOnEdge* first, const VyrQelTopPositionOnEdge* second,
                      double tolerance) const;
  // 1 when both name the same place of one edge within tolerance (a length), 2 when they lie on
  // different edges at one extremity vertex, 0 otherwise.
  int IsEqual(const VyrQelTopPositionOnEdge* other, double tolerance) const;
  // The end vertex within tolerance (a length) of the position, or null.
  VyrQelTopVertex* IsExtremity(double tolerance) const;
  // Stores the vertex (null clears it) and reports a failing check on the print channel.
  void SetVertex(VyrQelTopVertex* vertex);
  // A new point on the support at the position, owned by the caller; null when it cannot be made.
  VyrQelPointOnSupport* CreatePointOnSupport() const;
  void Dump() const;

  double GetAbscissa() const { return _Abscissa; }
  VyrQelTopEdge* GetEdge() const { return _Edge; }
  VyrQelTopVertex* GetVertex() const { return _Vertex; }

protected:
  double _Abscissa = 0.0;
  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopVertex* _Vertex = nullptr;
};

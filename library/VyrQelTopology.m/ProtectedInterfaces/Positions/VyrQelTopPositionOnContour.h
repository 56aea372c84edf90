// A point of a domain contour given by its abscissa along the contour and by the position on the
// edge that holds it.
//
// Made only by CreatePositionOnContour, which keeps a copy of the position on edge handed in (the
// caller keeps its own) or locates one on the contour; the copy is deleted with the contour
// position. The contour abscissa is a length along the contour's tessellation from its start.
#pragma once

class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopPositionOnEdge;
class VyrQelTopVertex;

class VyrQelTopPositionOnContour
{
public:
  // Null, with the failure logged, without contour, for an abscissa outside the contour or a
  // position on edge whose vertex is no end of its edge; null as well without topology manager or
  // support, or when no edge lies at the abscissa.
  static VyrQelTopPositionOnContour* CreatePositionOnContour(VyrQelTopDomainContour* contour, double abscissa,
                                                             VyrQelTopPositionOnEdge* positionOnEdge);
  ~VyrQelTopPositionOnContour();
  VyrQelTopPositionOnContour(const VyrQelTopPositionOnContour&) = delete;
  VyrQelTopPositionOnContour& operator=(const VyrQelTopPositionOnContour&) = delete;

  // Both on one contour and at one place: the same vertex when both are at vertices, else the same
  // contour abscissa (compared exactly).
  static bool AreOnSameLocation(const VyrQelTopPositionOnContour* first,
                                const VyrQelTopPositionOnContour* second);
  // The current coordinates of the vertex, else those of the position on edge; zero without it.
  void GetCoordinates(double coordinates[3]) const;
  VyrQelTopEdge* GetEdge() const;
  VyrQelTopVertex* GetVertex() const;
  void Dump() const;

  double GetAbsOnContour() const { return _Abscissa; }
  VyrQelTopDomainContour* GetContour() const { return _Contour; }
  VyrQelTopPositionOnEdge* GetPositionOnEdge() const { return _PositionOnEdge; }

private:
  VyrQelTopPositionOnContour(VyrQelTopDomainContour* contour, double abscissa, double scale,
                             VyrQelTopPositionOnEdge* positionOnEdge);

  double _Abscissa = 0.0;
  double _Scale = 1.0;  // of the support's scale category
  VyrQelTopDomainContour* _Contour = nullptr;
  VyrQelTopPositionOnEdge* _PositionOnEdge = nullptr;  // owned
};

// A portion of one domain contour between two positions on it, used to describe the sides and
// corners of a domain (lens, rectangle, triangle, U).
//
// It holds no edges of its own: its geometry is the piece of the contour's tessellated curve
// between the two contour abscissas, in the contour's direction, computed on first demand and
// kept. Made only by CreateWireOnContour, deleted by its user.
#pragma once

#include <cstdint>

class VyrQelListOfTopologicalObject;
class VyrQelTessCurve;
class VyrQelTopDomainContour;
class VyrQelTopPositionOnContour;

class VyrQelTopWireOnContour
{
public:
  // Copies of both positions; null, logged, when they are missing or on different contours.
  static VyrQelTopWireOnContour* CreateWireOnContour(const VyrQelTopPositionOnContour* first,
                                                     const VyrQelTopPositionOnContour* last);
  ~VyrQelTopWireOnContour();
  VyrQelTopWireOnContour(const VyrQelTopWireOnContour&) = delete;
  VyrQelTopWireOnContour& operator=(const VyrQelTopWireOnContour&) = delete;

  void GetExtremities(VyrQelTopPositionOnContour*& start, VyrQelTopPositionOnContour*& end) const;
  VyrQelTopDomainContour* GetContour() const;
  std::uint32_t GetTag() const;
  // The wire keeps the curve's reference; the caller does not release it.
  VyrQelTessCurve* GetTessCurve();
  double GetLengthOnTess();
  void GetArrayOfEdges(VyrQelListOfTopologicalObject& edges) const;
  // Whether the contour point at a contour abscissa (a length) lies on this portion.
  unsigned char IsAbsOnWireSide(double contourAbscissa) const;
  // Whether an end of a touches an end of b, and at which.
  static unsigned char AreConnected(const VyrQelTopWireOnContour* a, const VyrQelTopWireOnContour* b,
                                    VyrQelTopPositionOnContour*& positionOfA,
                                    VyrQelTopPositionOnContour*& positionOfB);
  void Dump() const;

private:
  VyrQelTopWireOnContour(VyrQelTopPositionOnContour* start, VyrQelTopPositionOnContour* end);

  VyrQelTopPositionOnContour* _Start = nullptr;  // owned
  VyrQelTopPositionOnContour* _End = nullptr;    // owned
  VyrQelTessCurve* _Curve = nullptr;             // one reference held
};

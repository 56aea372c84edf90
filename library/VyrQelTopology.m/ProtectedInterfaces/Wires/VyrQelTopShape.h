// A skin whose boundary is cut into sides, so that the shape of a set of faces can be judged: a
// fillet has two long sides and two short ends, a three-sided patch is a triangle.
//
// Initialize measures, at every boundary vertex, the angle between the two boundary edges that
// meet there and how much the faces' curvature radii change from one edge to the next; Compute
// breaks the boundary wires into sides at the vertices that exceed the limits of a criteria mask.
// The sides are the shape's; arrays handed out are the caller's to delete. Angles are radians.
#pragma once

#include "VyrQelTopSkin.h"

class VyrQelHashPTab;
class VyrQelTopVertex;

class VyrQelTopShape : public VyrQelTopSkin
{
public:
  // Criteria of Compute.
  enum Criterion : int {
    AngleCriterion = 0x1,
    ParallelRadiusCriterion = 0x2,
    PerpendicularRadiusCriterion = 0x4,
  };
  // The flag bits the shape reads itself; other bits are its users'.
  enum Flag : int {
    SideInclusion = 0x2,     // side inclusion and short edges in the opposite-side search
    FourSpecialSides = 0x4,  // opposite sides are the special sides
  };
  static constexpr double kNoAngle = -6.283185307179586;  // -2 pi

  explicit VyrQelTopShape(VyrQelTopManagerAlgorithms* algorithms);
  ~VyrQelTopShape() override;

  HRESULT Initialize(VyrQelTopFace** faces, int count);
  // Remove, then Initialize: the faces are added to those already present; the flags are cleared.
  HRESULT Update(VyrQelTopFace** faces, int count);
  // Drops sides, special sides, criteria, vertex map and values; keeps the faces and the boundary.
  void Remove();
  // criteria: angle limit, parallel and perpendicular radius variation limits.
  HRESULT Compute(int mask, double* criteria);

  int GetNbSides() const { return _NumberOfSides; }
  // Mode 1 sorts by the absolute average radius; count -1 when there is no side.
  void GetSides(VyrQelTopWire**& sides, int& count, int mode) const;
  HRESULT GetLongestSides(VyrQelTopWire*& first, VyrQelTopWire*& second) const;
  void GetOppositeSide(VyrQelTopWire* side, unsigned char useSpecialSides, VyrQelTopWire*& opposite,
                       VyrQelTopVertex*& oppositeVertex) const;
  double GetAverageRadius(VyrQelTopWire* wire, int parallel, int inside);
  // kNoAngle for a vertex the shape does not know.
  double GetAngle(const VyrQelTopVertex* vertex) const;
  void GetSpecialSides(VyrQelTopWire**& sides, int& count) const;
  // Keeps copies of the wires.
  void SetSpecialSides(VyrQelTopWire** wires, int count);
  int GetNbSpecialSides() const { return _NumberOfSpecialSides; }

  int IsFlagged(int mask) const;
  void SetFlag(int mask);
  void SetNotFlag(int mask);

private:
  short CriteriaIsValid(int mask, const double* criteria, const VyrQelTopVertex* vertex) const;
  void ComputeRadiusVariation(VyrQelTopEdge* first, VyrQelTopVertex* vertex, VyrQelTopEdge* second,
                              double& parallelVariation, double& perpendicularVariation);

  double* _Criteria = nullptr;              // 3 doubles, owned
  VyrQelHashPTab* _VertexMap = nullptr;     // owned
  VyrQelTopWire** _Sides = nullptr;         // owned with the wires
  VyrQelTopWire** _SpecialSides = nullptr;  // owned with the wires
  int _NumberOfSides = -1;
  int _NumberOfSpecialSides = -1;
  int _CriteriaMask = 0;
  int _ShapeFlags = 0;
  double* _VertexValues = nullptr;  // 3 per boundary edge, owned
};

// A thin area of a domain: a strip between two portions of the domain's contours, its two sides,
// narrower than the width limit of the manager that found it.
//
// Each side is bounded by two positions on one edge use: side 1 runs forward along its use (its end
// after its start), side 2 backward along its own, so that the start of side 1 faces the start of
// side 2 across the strip and the ends face each other likewise. A side is 1 or 2, an end (debFin)
// 1 for the start and 2 for the end. The area owns its four positions; its manager owns the area
// and links the areas in a list, newest first. Every comparison of positions uses the area
// tolerance, 1e-6 times the manager's scale factor.
//
// An area that goes away is only marked deleted (VyrQelTopAreaIsDeleted): it keeps its fields and
// stays listed until the manager deletes it; the lookups and tests skip it.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrMathBox;
class VyrQelArrayOfPtr;
class VyrQelTopAreaManager;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopPositionOnArea;
class VyrQelTopVertex;

// The status word of an area. The nine low bits hold exactly one shape kind, which RefreshStatus
// recomputes; the pointed ends, the wide-angle bit and the deleted bit sit beside it.
enum VyrQelTopAreaStatus : int {
  VyrQelTopAreaIsOpen = 0x1,       // both sides have a length, neither is a whole closed use
  VyrQelTopAreaIsHalfPoint1 = 0x2, // side 1 is reduced to a point
  VyrQelTopAreaIsHalfPoint2 = 0x4,
  VyrQelTopAreaIsPoint = 0x8,      // both sides are points, or a triangle closed by its tip
  VyrQelTopAreaIsHalfClosed1 = 0x10,  // side 1 covers a whole edge use whose ends coincide
  VyrQelTopAreaIsHalfClosed2 = 0x20,
  VyrQelTopAreaIsClosed = 0x40,
  VyrQelTopAreaIsHalfClosed1HalfPoint2 = 0x80,
  VyrQelTopAreaIsHalfClosed2HalfPoint1 = 0x100,
  VyrQelTopAreaIsEnd1Pointe = 0x200,  // the two sides meet at the start end
  VyrQelTopAreaIsEnd2Pointe = 0x400,  // the two sides meet at the end end
  VyrQelTopAreaIsWideAngle = 0x800,   // sticky: RefreshStatus sets it and never clears it
  VyrQelTopAreaIsDeleted = 0x1000,
};
constexpr int kVyrQelTopAreaKindMask = 0x1FF;
constexpr int kVyrQelTopAreaPointedMask = VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe;

// Which side of a strip an operator keeps or moves.
enum VyrQelTopAreaSideChoice : int {
  VyrQelTopAreaNoSideChoice = 0,
  VyrQelTopAreaSharpSide = 1,  // a sharp angle between the faces, or both sides on one face
  VyrQelTopAreaSide1 = 2,      // also: the end vertex of a micro cylinder is to be inactivated
  VyrQelTopAreaSide2 = 3,
};

// Whether a strip lies across a fillet, from the curvature radii measured across its sides.
enum VyrQelTopAreaFilletStatus : int {
  VyrQelTopAreaSharpFillet = 0,  // every radius below the simplification size / sqrt(2)
  VyrQelTopAreaIsFillet = 1,
  VyrQelTopAreaFlat = 2,         // every radius above 100 x the topology size
  VyrQelTopAreaFilletUndecided = 3,
};

class VyrQelTopArea
{
public:
  // Takes the four positions (start and end of side 1, start and end of side 2) and links itself
  // before next. With a manager it takes the manager's next tag; it does not make itself the
  // manager's first area (VyrQelTopAreaManager::CreateArea does).
  VyrQelTopArea(VyrQelTopAreaManager* manager, VyrQelTopPositionOnArea* start1, VyrQelTopPositionOnArea* end1,
                VyrQelTopPositionOnArea* start2, VyrQelTopPositionOnArea* end2, VyrQelTopArea* next, int status,
                int workingValue);
  // An area owns its positions and is never copied.
  VyrQelTopArea(const VyrQelTopArea&) = delete;
  VyrQelTopArea& operator=(const VyrQelTopArea&) = delete;
  virtual ~VyrQelTopArea();

  // Unlinks the area from its manager's list (neither deleted nor marked); E_FAIL without manager.
  HRESULT Remove();

  // Accessors.
  VyrQelTopAreaManager* GetAreaManager() const { return _Manager; }
  // The area created before this one, and the one created after it (null for the newest).
  VyrQelTopArea* GetNextArea() const { return _Next; }
  VyrQelTopArea* GetPrev() const { return _Prev; }
  int GetStatus() const { return _Status; }
  int Is(int mask) const { return _Status & mask; }
  int IsDeleted() const { return _Status & VyrQelTopAreaIsDeleted; }
  void SetDeleted() { _Status |= VyrQelTopAreaIsDeleted; }
  // Bits touching the kind replace the kind.
  void Set(int bits);
  // Clears status bits (the wide-angle bit, which the prolongation decides again at each end).
  void Unset(int bits) { _Status &= ~bits; }
  unsigned char IsFullOpen() const;
  int GetTag() const { return _Tag; }
  int GetWorkingValue() const { return _WorkingValue; }
  void SetWorkingValue(int value) { _WorkingValue = value; }
  // The position of a side at an end; null for other numbers.
  VyrQelTopPositionOnArea* GetPtOnArea(int side, int debFin) const;
  VyrQelTopVertex* GetVertexOnArea(int side, int debFin) const;
  // The edge use of a side when both its positions lie on it, else null.
  VyrQelTopEdgeUse* GetEdgeUse(int side) const;
  // Side and end of one of the four position objects (by identity); both 0 for any other.
  void GetSideAndDebFin(const VyrQelTopPositionOnArea& position, int& side, int& debFin) const;
  // The domain of side 1's contour.
  VyrQelTopDomain* GetDomain() const;
  // How many positions carry a vertex; -1 with a position missing.
  int GetNbVertices() const;

  // The per-pass marks, against the manager's current key of a type.
  int HasCurrentKey(int type) const;
  void SetCurrentKey(int type);
  void SetNotCurrentKey(int type);

  // Measures. GetHeight: the width at an end (1 or 2), or the larger one with end set to it. GetLength:
  // the length of a side along its use, or the longer one with side set to it; the largest double
  // for a side spanning two uses. Both -1.0 with a position missing.
  double GetHeight(int& end) const;
  double GetLength(int& side) const;
  // The widths of the strip sampled along it; atSide1 and atSide2, when both given, receive the
  // couple where the maximum (or with atMinimum the minimum) was found. E_FAIL without manager, with
  // a position missing, when a side does not lie on one edge use, or when no sampling step can be
  // taken.
  HRESULT GetWidths(double& maxWidth, double& minWidth, double& meanWidth, VyrQelTopPositionOnArea* atSide1,
                    VyrQelTopPositionOnArea* atSide2, unsigned char atMinimum, double minLength);
  HRESULT Get3DBoundingBox(VyrMathBox& box) const;

  // Shape and ends.
  void RefreshStatus();
  unsigned char IsValid() const;
  // 2 when that end is pointed and the side-1 tip carries a vertex, 1 without vertex, 0 when it is
  // not pointed, -1 with a position missing.
  short IsPointe(int end, VyrQelTopPositionOnArea*& tip1, VyrQelTopPositionOnArea*& tip2,
                 VyrQelTopPositionOnArea*& other1, VyrQelTopPositionOnArea*& other2) const;
  // Exchanges the two sides; the wide-angle bit stays as it was.
  void Reverse();
  // Brings the positions back into their edges and onto the current vertices after topology edits.
  void FixExtremities();
  // 1 when the contour closes the strip at the end (the stretch between the sides is shorter than
  // ratio times the reference size or the end's width), 0 when open, -1 on missing data. The
  // tolerance is not used.
  int IsClosedArea(int end, double ratio, unsigned char checkPotential, double tolerance) const;
  int IsPotentiallyClosedArea(int end) const;
  int IsLocatedOnClosedDebFin(VyrQelTopPositionOnArea* from, VyrQelTopPositionOnArea* to,
                              VyrQelTopEdgeUse* edgeUse) const;

  // Geometric classification.
  VyrQelTopAreaSideChoice IdentifyAngleConfiguration(double& cosAngle);
  HRESULT ComputeFilletSideChoice(unsigned char forceSide2, VyrQelTopAreaSideChoice& choice, double& sideLength);
  VyrQelTopAreaFilletStatus IsFillet();
  HRESULT ComputeLocalNormal(int debFin, double normal[3]);
  void ComputePerpendicularPlane(int debFin, int side, double plane[4], VyrQelTopPositionOnArea* p,
                                 VyrQelTopPositionOnArea* q);
  double GetAngleAround(int side, int debFin) const;

  // Shape tests. A good element: a quadrangle with corners between 60 and 120 degrees, or a
  // triangle with both base angles between 30 and 90 degrees. Without a manager the element tests
  // answer true.
  unsigned char IsValidElement();
  unsigned char IsValidQuad(double cosLimit, int signedTest);
  unsigned char IsValidAtVertex() const;
  // Whether another edge joins the area diagonally.
  unsigned char HasSidesCrossingEdge() const;
  // Whether the area straddles a slit of its contour.
  unsigned char IsCrossingTopology();
  // Bits: 1 side 1 on the edge, 2 side 2; of the side examined, 4 or 16 its start at the edge's start
  // or end, 8 or 32 its end at the edge's start or end.
  int IsOnEdge(VyrQelTopEdge* edge) const;
  // 1 or 2 when the edge use closes the start or the end of the area, else 0.
  int IsEdgeUseExtremity(VyrQelTopEdgeUse* edgeUse) const;
  // The distance along the edge from a position to the vertex it goes toward (0 when it carries one).
  double GetDistToVertex(int side, int debFin, VyrQelTopVertex*& vertex) const;
  // The part of each side that other live areas on the same edge use cover.
  HRESULT GetAreaBoundingRatio(double& ratio1, double& ratio2) const;
  // Where, walking from the start, the width crosses target: target when the strip narrows below it
  // (the couple in atSide1, atSide2), minus target when it widens beyond it; -1.0 on missing data or
  // when no sampling step can be taken.
  double GetTargetWidth(int debFin, double target, VyrQelTopPositionOnArea* atSide1,
                        VyrQelTopPositionOnArea* atSide2, double minLength);
  // In a pointed end, how far from the tip each side stays straight; the four outputs are new
  // positions that the caller owns.
  HRESULT ComputeElementInPointe(VyrQelTopPositionOnArea* tip1, VyrQelTopPositionOnArea* tip2,
                                 VyrQelTopPositionOnArea* toward1, VyrQelTopPositionOnArea* toward2,
                                 VyrQelTopPositionOnArea*& straight1, VyrQelTopPositionOnArea*& far1,
                                 VyrQelTopPositionOnArea*& straight2, VyrQelTopPositionOnArea*& far2);
  // The consistency check: S_OK, or E_FAIL with the first fault printed. A deleted area passes
  // unless evenDeleted.
  HRESULT Check(unsigned char evenDeleted);
  void Dump();

  // Edits. Crop moves one end of a side (and with withOpposite the facing end) to an abscissa of the
  // side's edge use; propagate moves the coinciding positions of connected areas too, which go into
  // modifiedAreas (a new list, the caller's).
  HRESULT Crop(double abscissa, int side, int debFin, VyrQelArrayOfPtr*& modifiedAreas, unsigned char withOpposite,
               unsigned char propagate, unsigned char pin);
  // Lengthens the area at an end by cropping the area that continues it there.
  HRESULT Extend(double abscissa, int side, int debFin, VyrQelArrayOfPtr*& modifiedAreas,
                 unsigned char withOpposite, unsigned char pin);
  // Cuts the stretch between two couples of cut points out of the area: the area keeps the part
  // before it, and the part after it is the new area returned (null when it could not be made; the
  // area is then unchanged).
  VyrQelTopArea* Cut(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b, VyrQelTopPositionOnArea* c,
                     VyrQelTopPositionOnArea* d, int side);
  // Replaces the area by two areas cut at an abscissa of one side; the area is marked deleted.
  HRESULT Split(double abscissa, int side, VyrQelTopPositionOnArea* opposite, VyrQelTopArea*& first,
                VyrQelTopArea*& second, unsigned char pin);
  // Moves one of the four positions onto target, never past the other end of its side.
  void MovePoint(VyrQelTopPositionOnArea& position, VyrQelTopPositionOnArea* target);
  void Modify(int option, int debFin, VyrQelTopPositionOnArea* newOnSide1, VyrQelTopPositionOnArea* newOnSide2);
  // What lies beyond each end of a side along its edge use: the next area's position, or the vertex
  // of the use, and the signed gap to it.
  HRESULT GetGapsAfterArea(int side, VyrQelTopPositionOnArea*& nextAtStart, VyrQelTopPositionOnArea*& nextAtEnd,
                           VyrQelTopVertex*& vertexAtStart, VyrQelTopVertex*& vertexAtEnd, double& gapAtStart,
                           double& gapAtEnd);
  // Moves the ends that stop short of a vertex or of the next area onto it.
  HRESULT ProlongToVertices(double maxGap);
  // Puts the sides of an area reduced to a point on the edge uses that follow the side convention,
  // registering the area on the edges it moves to.
  HRESULT Correct();
  // The point of the opposite side that corresponds to position; a new position, the caller's.
  VyrQelTopPositionOnArea* ComputeEquivalentPoint(VyrQelTopPositionOnArea& position, double* distance,
                                                  double angle);

private:
  friend class VyrQelTopAreaManager;

  // The area tolerance; 0 without manager.
  double Tolerance() const;
  unsigned char IsValidTriangle();

  VyrQelTopAreaManager* _Manager = nullptr;
  VyrQelTopPositionOnArea* _Start1 = nullptr;
  VyrQelTopPositionOnArea* _End1 = nullptr;
  VyrQelTopPositionOnArea* _Start2 = nullptr;
  VyrQelTopPositionOnArea* _End2 = nullptr;
  VyrQelTopArea* _Next = nullptr;
  VyrQelTopArea* _Prev = nullptr;
  int _Status = 0;
  int _Tag = 0;
  int _WorkingValue = 0;
  std::uint32_t _Key = 0;
  int _EdgeLists = 0;    // edge lists of the manager that hold the area
  int _DomainLists = 0;  // domain lists that hold it
};

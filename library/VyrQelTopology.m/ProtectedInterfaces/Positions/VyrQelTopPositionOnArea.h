// A position on one side of a thin area: a position on edge that also knows the edge use, that is
// the side of the domain, on which it lies. Each thin area holds four (start and end of its two
// sides); the thin-area code moves them along their edge uses, compares them, and carries them
// over every cut, merge and collapse of edges and every merge and inactivation of vertices.
//
// Abscissas are lengths along the edge's tessellation from the edge's start vertex, whatever the
// sense of the edge use; "along the use" means toward increasing abscissa on a positive use. Every
// tolerance is a length. The coordinates are cached until the position moves. The param slot
// carries one value of a pending update (a double, an integer or a pointer, by its kind); kind 1
// is a rescale from a saved edge length. The fix state pins a position (0 free, 1 pinned by a crop
// or a split). Distances answer the largest double, with the failure logged, when they cannot be
// measured; the updates answer E_UNEXPECTED for inconsistent arguments.
#pragma once

#include "VyrQelTopPositionOnEdge.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelTessCurve;
class VyrQelTopEdgeUse;
class VyrQelTopEdgeWire;

class VyrQelTopPositionOnArea : public VyrQelTopPositionOnEdge
{
public:
  // The kind of value held in the param slot.
  enum ParamKind : std::int32_t {
    NoParam = 0,
    DoubleParam = 1,  // a saved edge length: the update rescales the abscissa
    PointerParam = 2,
    IntegerParam = 3,
  };
  // The answers of IsExtremity against the whole edge use.
  enum ExtremityFlag : short {
    Inside = 0,
    AtUseStart = 1,
    AtUseEnd = 2,
  };

  VyrQelTopPositionOnArea(VyrQelTopEdgeUse* edgeUse, double abscissa, VyrQelTopVertex* vertex, int fixState);
  // Copies the place, the attribute, the segment index and the fix state; the param slot is left
  // empty and the coordinates are not cached.
  VyrQelTopPositionOnArea(const VyrQelTopPositionOnArea& other);
  // Copies every field.
  VyrQelTopPositionOnArea& operator=(const VyrQelTopPositionOnArea& other);
  ~VyrQelTopPositionOnArea() override;

  // Coordinates and measures. GetCoor answers the tessellation segment index (0 without edge use
  // or curve, the output untouched).
  int GetCoor(double coordinates[3]);
  HRESULT GetNormal(double normal[3]) const;
  // a·x + b·y + c·z + d at the position, for plane (a, b, c, d).
  double CompareToPlane(const double plane[4]) const;
  // Signed distance along the common edge use from this position to other.
  double GetDistance(const VyrQelTopPositionOnArea* other) const;
  // toEnd: distance along the use to its end (positive before it); else minus the distance to its
  // start (zero or negative).
  double GetDistanceToExtremity(bool toEnd) const;

  // Comparisons.
  short IsBetween(const VyrQelTopPositionOnArea* first, const VyrQelTopPositionOnArea* second,
                  double tolerance) const;
  int IsEqual(const VyrQelTopPositionOnArea* other, double tolerance) const;
  int IsSame(const VyrQelTopPositionOnArea* other, double tolerance) const;
  short IsOnSameEdgeUse(const VyrQelTopPositionOnArea* first, const VyrQelTopPositionOnArea* second) const;
  // ExtremityFlag bits against the whole use.
  short IsExtremity(double tolerance) const;
  // Against the interval from first to second on the use: 1 at its start, 2 at its end, 0 inside,
  // -1 beyond its end, -2 before its start; the negated whole-use answer when the interval is not
  // on this use.
  short IsExtremity(const VyrQelTopPositionOnArea* first, const VyrQelTopPositionOnArea* second,
                    double tolerance) const;

  // Moves. Move by a signed length along the use, clamped to the interval of the bounds (or to the
  // edge): 2 when clamped at the upper bound, 1 at the lower, 0 otherwise.
  short Move(double distance, double tolerance, const VyrQelTopPositionOnArea* lowerBound,
             const VyrQelTopPositionOnArea* upperBound);
  // To the end of the use (direction > 0) or to its start.
  void Move(int direction, double tolerance);
  // Takes the place of other, and its param when it has one.
  void Move(const VyrQelTopPositionOnArea* other);
  // To an abscissa (a length) of the edge, snapping to an end vertex within tolerance; E_NOTIMPL,
  // logged, without edge.
  HRESULT MoveAbsc(double abscissa, double tolerance);
  // One closest-point step toward target; -1 without moving when the data is missing.
  short MoveClosest(const double target[3], double tolerance, const VyrQelTopPositionOnArea* lowerBound,
                    const VyrQelTopPositionOnArea* upperBound);
  // From a vertex onto the neighbouring edge use of the same contour.
  HRESULT MoveEdgeUse();
  // Places next at the signed length step along the use, shortening it by ratio while the chord is
  // longer than chordLimit (a length) and the length along the use exceeds ratio x chord; -999
  // when next is on another use.
  short ComputeNextPoint(VyrQelTopPositionOnArea* next, double step, double ratio, double chordLimit,
                         double tolerance) const;
  // The tessellated path to other across the support (one reference for the caller), its length
  // and its first and last inner points; null when it cannot be built.
  VyrQelTessCurve* ComputeTess(const VyrQelTopPositionOnArea* other, double ratio, double& length,
                               double points[2][3]) const;

  // Updates across topology edits. The abscissas given are lengths on the old edge.
  HRESULT UpdatePositionOnEdgeCut(double cutAbscissa, VyrQelTopEdge* first, VyrQelTopEdge* second,
                                  VyrQelTopVertex* cutVertex, double referenceAbscissa, double tolerance);
  HRESULT UpdatePositionOnEdgeMerge(VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopEdge* merged,
                                    double tolerance);
  HRESULT UpdatePositionOnEdgeCollapse(VyrQelTopEdge* collapsed, double tolerance);
  HRESULT UpdatePositionOnVertexMerge(VyrQelTopVertex* first, VyrQelTopVertex* second, double tolerance);
  // Before the two edges at vertex are joined: keeps what the update after the edit needs.
  HRESULT UpdatePositionBeforeVertexInactivation(VyrQelTopEdge* first, VyrQelTopEdge* second,
                                                 VyrQelTopVertex* vertex);
  HRESULT UpdatePositionOnVertexInactivation(VyrQelTopEdge* first, VyrQelTopEdge* second,
                                             VyrQelTopVertex* vertex, VyrQelTopEdgeWire* joined,
                                             double tolerance);

  // The param slot. A read of another kind logs "Invalid read of Double" (Int, Pointer) and
  // answers 0.
  void SetParamAsDouble(double value);
  void SetParamAsInt(std::int64_t value);
  void SetParamAsPtr(void* value);
  double GetParamAsDouble() const;
  std::int64_t GetParamAsInt() const;
  void* GetParamAsPtr() const;
  ParamKind GetParamKind() const { return _ParamKind; }
  void ClearParam();

  // The fix state: bits touching 0x1 or 0x2 clear both first. IsFixed answers the masked bits, or
  // 1 with useVertex when the position is at a vertex.
  void SetFixed(int bits);
  int IsFixed(int mask, bool useVertex) const;

  VyrQelTopEdgeUse* GetEdgeUse() const { return _EdgeUse; }
  int GetWorkingValue() const { return _Attribute; }
  void SetWorkingValue(int value) { _Attribute = value; }
  int GetSegmentIndex() const { return _SegmentIndex; }
  bool IsCached() const { return _Cached != 0; }
  void Invalidate();

private:
  // The rescale of a kind-1 update onto the vertex w that an edge collapse or a vertex merge left;
  // S_FALSE (only the vertex refreshed) for any other pending kind.
  HRESULT RescaleOntoVertex(VyrQelTopVertex* w, double tolerance);

  union Param
  {
    double asDouble;
    std::int64_t asInt;
    void* asPtr;
  };

  double _Coordinates[3] = {0.0, 0.0, 0.0};
  Param _Param{0.0};  // the saved length of a kind-1 update
  ParamKind _ParamKind = NoParam;
  VyrQelTopEdgeUse* _EdgeUse = nullptr;
  int _Attribute = 0;
  int _SegmentIndex = 0;
  int _Cached = 0;
  int _FixState = 0;
};

// A chain of thin areas that continue each other along one strip, from one free end to the other,
// so that the strip is judged and treated as a whole. Each area carries its orientation in the
// chain: 1 when the chain enters it at its start and its sides are the chain's sides, 2 when it
// enters at its end and its sides are swapped. The areas are not owned.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

class VyrQelArrayOfPtr;
class VyrQelTessCurve;
class VyrQelTopArea;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopAreaPropagation
{
public:
  VyrQelTopAreaPropagation();
  ~VyrQelTopAreaPropagation();
  VyrQelTopAreaPropagation& operator=(const VyrQelTopAreaPropagation&) = delete;
  // An independent copy: the same areas (not owned) in the same order, copies of both edge lists.
  VyrQelTopAreaPropagation* Clone() const;

  // Builds the chain from an area: mode 0 the area alone, mode 1 along the areas contiguous at
  // either end, mode 2 as 1 but across a contour edge only when it is shorter than distance.
  // S_OK at once when the chain is up to date and was built from this area; E_FAIL for a null or
  // deleted area, E_UNEXPECTED for an area without manager.
  HRESULT Build(VyrQelTopArea* area, int mode, double distance);
  // False when out of date or when an area of the chain is missing or deleted.
  bool Check() const;
  // Marks the chain out of date and forgets its areas.
  void Invalidate();

  // The area the chain was built from, null when there is none.
  VyrQelTopArea* GetArea() const;
  // The area at an index from 0 with its orientation (side) and the other one; null and -1
  // outside the chain.
  void GetAreaAt(int index, VyrQelTopArea*& area, int* side, int* otherSide) const;
  int GetAreaIndexInPropagation() const { return _StartIndex; }
  int GetNumberOfAreas() const { return _Areas.NbElements(); }
  // 0 for an open chain, 1 for a chain that closes on itself, 2 for one area closed on itself.
  int IsLoop() const { return _Loop; }
  unsigned char IsUpToDate() const { return _UpToDate; }
  int GetNumberOfInternalEdges() const { return _InternalEdges.Size(); }
  // The edge across the strip between area index and the next, or null.
  VyrQelTopEdge* GetInternalEdgeAt(int index) const;

  // The edges of one side of the chain (each once when the list is unique); S_FALSE for an empty
  // chain.
  HRESULT GetSide(int side, VyrQelListOfTopologicalObject& edges) const;
  // The edge uses of one side of the chain, counted as GetSide counts.
  HRESULT GetEdgeUseSide(int side, VyrQelArrayOfPtr& uses) const;
  // The length of one side of the chain, sides counted as the first area's; side 0 takes the
  // longer side of each area.
  double GetSideLength(int side) const;
  // The vertex of one side (1 or 2, counted as the first area's) at the chain's start (end 1) or
  // end (end 2); null, logged, for another side or end.
  VyrQelTopVertex* GetVertexOnPropagation(int side, int end) const;
  // The polyline of one side of the chain, owned by the caller; null when a piece is missing.
  VyrQelTessCurve* ComputeCurve(int side) const;
  // Whether no thin area outside the chain lies within distance of its end areas, but small
  // ones (shorter than a tenth of distance, alone or in their own chain).
  bool IsPropagationIsolated(VyrQelTopAreaManagerSimplification* manager, double distance);
  // Recomputes the active edges that touch the strip's corners and are neither sides nor internal
  // edges. E_FAIL when the chain is out of date.
  HRESULT UpdateExternalEdges();
  int GetNumberOfExternalEdges() const { return _ExternalEdges.Size(); }
  VyrQelTopEdge* GetExternalEdgeAt(int index) const;
  // The areas and side edges on the print channel.
  void Dump() const;
  // The edges that an edit of the chain concerns: its sides and, at both ends, what continues
  // them through a vertex within length. 1 when the last end looked at is not blocked, else 0;
  // E_INVALIDARG for an empty chain.
  int GetListOfConcernedEdges(double length, VyrQelListOfTopologicalObject& edges);

private:
  VyrQelTopAreaPropagation(const VyrQelTopAreaPropagation& other);
  void Reset();

  VyrQelMapPtrToInt _Areas;
  VyrQelListOfTopologicalObject _InternalEdges;
  VyrQelListOfTopologicalObject _ExternalEdges;
  int _Loop = 0;
  int _StartIndex = 0;
  unsigned char _UpToDate = 0;
  VyrQelCensusEntry _Census{this, "VyrQelTopAreaPropagation"};
};

// An edge of the shell topology: a chain of studio edges along which sheets meet (a junction), fold
// (sharp or smooth) or end (free), the faces around it at both ends in the order of the sheets, and
// the sides that the unzipper makes of it, one per sector of faces.
#pragma once

#include "VyrQelInflate3DEdgeChain.h"
#include "VyrQelStListOfObjects.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class VyrQelInflate3DJunctionSide;
class VyrQelStFace;

class VyrQelInflate3DJunction : public VyrQelInflate3DEdgeChain
{
public:
  VyrQelInflate3DJunction();
  ~VyrQelInflate3DJunction() override;

  // E_INVALIDARG for a null record; `SetEdges` with the records' nodes, then stores both records.
  HRESULT SetEnds(const std::vector<VyrQelStEdge*>& edges, VyrQelInflate3DVertexRecord* start,
                  VyrQelInflate3DVertexRecord* end);
  // E_INVALIDARG for null; the junction owns the side from then on.
  HRESULT AddSide(VyrQelInflate3DJunctionSide* side);
  // The sides next to `side` (up to two, in `neighbours`) and their count.
  HRESULT GetNeighbourSides(const VyrQelInflate3DJunctionSide* side,
                            std::array<VyrQelInflate3DJunctionSide*, 2>& neighbours, int& count) const;
  // Sets the type from the faces on the first edge; a failed angle leaves it. Always S_OK.
  HRESULT ComputeType();
  // The sons of the first edge, in the junction's order.
  HRESULT CollectFaces();
  // Both face lists, ordered first when `order` is set.
  HRESULT ComputeFaces(bool order);
  HRESULT SortFaces();
  HRESULT OrderFaces();
  // The facing flags of first-edge faces i and j: which side of each looks into the angle between them.
  HRESULT ComputeFacingSides(int i, int j);
  // Replace the first occurrence in the first-edge (last-edge) faces; false when absent.
  bool ReplaceFace(VyrQelStFace* oldFace, VyrQelStFace* newFace);
  bool ReplaceEndFace(VyrQelStFace* oldFace, VyrQelStFace* newFace);

  const std::vector<std::unique_ptr<VyrQelInflate3DJunctionSide>>& GetSides() const { return _sides; }
  const VyrQelStListOfObjects& GetFirstFaces() const { return _firstFaces; }
  const VyrQelStListOfObjects& GetLastFaces() const { return _lastFaces; }
  const std::vector<std::int32_t>& GetOrientations() const { return _orientations; }
  std::uint8_t GetFacingFlag(int which) const { return _facing[which]; }
  std::int32_t GetSmallestAngleIndex() const { return _smallestAngle; }

private:
  HRESULT ComputeFourFaceType();

  std::vector<std::unique_ptr<VyrQelInflate3DJunctionSide>> _sides;
  VyrQelStListOfObjects _firstFaces;        // the faces on the first edge
  VyrQelStListOfObjects _lastFaces;         // entry i: the face at the last edge reached from first face i
  std::vector<std::int32_t> _orientations;  // entry i: first face i's orientation of the first edge
  std::array<std::uint8_t, 2> _facing{};    // 1: the side towards the face normal (the upper offset)
  std::int32_t _smallestAngle = -1;         // the consecutive face pair of smallest opening angle
};

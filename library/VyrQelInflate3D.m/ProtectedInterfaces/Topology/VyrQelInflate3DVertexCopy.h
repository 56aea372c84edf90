// One copy of a topology vertex after unzipping: the sector of faces around the vertex's node that
// one node serves, and the two junction sides that bound the sector (they start or end here).
#pragma once

#include "VyrQelInflate3DVertexRecord.h"
#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelInflate3DJunctionSide;
class VyrQelStFace;

class VyrQelInflate3DVertexCopy : public VyrQelInflate3DVertexRecord
{
public:
  // The owner's kind (11 without owner); appends itself to the owner's copies, which own it.
  VyrQelInflate3DVertexCopy(VyrQelStNode* node, VyrQelInflate3DVertex* owner);
  ~VyrQelInflate3DVertexCopy() override;
  VyrQelInflate3DVertexCopy(const VyrQelInflate3DVertexCopy&) = delete;
  VyrQelInflate3DVertexCopy& operator=(const VyrQelInflate3DVertexCopy&) = delete;

  VyrQelInflate3DVertex* GetInflateVertex() override { return _owner; }
  VyrQelInflate3DVertex* GetOwner() const { return _owner; }

  // The first free slot of (first side, second side); E_INVALIDARG for null, E_FAIL when both are taken.
  HRESULT AttachSide(VyrQelInflate3DJunctionSide* side);
  VyrQelInflate3DJunctionSide* GetFirstSide() const { return _firstSide; }
  VyrQelInflate3DJunctionSide* GetSecondSide() const { return _secondSide; }

  bool HasFace(VyrQelStFace* face) const;
  // Replaces the first occurrence; false when the old face is not in the fan.
  bool ReplaceFace(VyrQelStFace* oldFace, VyrQelStFace* newFace);
  // The fan becomes the list's faces, in order.
  HRESULT SetFaces(const VyrQelStListOfObjects& faces);
  const VyrQelStListOfObjects& GetFaces() const { return _fan; }

  bool IsUnzipped() const { return _unzipped != 0; }
  // The copy has its own node now, split off the vertex's node.
  void SetUnzipped(VyrQelStNode* node);

private:
  VyrQelInflate3DVertex* _owner = nullptr;  // borrowed
  VyrQelInflate3DJunctionSide* _firstSide = nullptr;
  VyrQelInflate3DJunctionSide* _secondSide = nullptr;
  VyrQelStListOfObjects _fan;  // the studio faces of this sector
  std::uint8_t _unzipped = 0;
};

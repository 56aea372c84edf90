// An edge of the shell topology: its type, the faces around it and its sides.
#include "VyrQelInflate3DJunction.h"

#include "VyrQelInflate3DJunctionSide.h"

namespace
{
constexpr int kFaceRoom = 10;  // faces at either end of a junction, to start with
}  // namespace

VyrQelInflate3DJunction::VyrQelInflate3DJunction() : _firstFaces(kFaceRoom), _lastFaces(kFaceRoom) {}

VyrQelInflate3DJunction::~VyrQelInflate3DJunction()
{
  _sides.clear();
  Reset();
}

HRESULT VyrQelInflate3DJunction::SetEnds(const std::vector<VyrQelStEdge*>&, VyrQelInflate3DVertexRecord*,
                                         VyrQelInflate3DVertexRecord*)
{
  return VYR_NOT_YET("inflate: junction chains");
}

HRESULT VyrQelInflate3DJunction::AddSide(VyrQelInflate3DJunctionSide*)
{
  return VYR_NOT_YET("inflate: junction sides");
}

HRESULT VyrQelInflate3DJunction::GetNeighbourSides(const VyrQelInflate3DJunctionSide*,
                                                   std::array<VyrQelInflate3DJunctionSide*, 2>&, int&) const
{
  return VYR_NOT_YET("inflate: junction sides");
}

HRESULT VyrQelInflate3DJunction::ComputeType() { return VYR_NOT_YET("inflate: junction types"); }

HRESULT VyrQelInflate3DJunction::ComputeFourFaceType() { return VYR_NOT_YET("inflate: junction types"); }

HRESULT VyrQelInflate3DJunction::CollectFaces() { return VYR_NOT_YET("inflate: junction faces"); }

HRESULT VyrQelInflate3DJunction::ComputeFaces(bool) { return VYR_NOT_YET("inflate: junction faces"); }

HRESULT VyrQelInflate3DJunction::SortFaces() { return VYR_NOT_YET("inflate: junction faces"); }

HRESULT VyrQelInflate3DJunction::OrderFaces() { return VYR_NOT_YET("inflate: junction faces"); }

HRESULT VyrQelInflate3DJunction::ComputeFacingSides(int, int)
{
  return VYR_NOT_YET("inflate: junction facing sides");
}

bool VyrQelInflate3DJunction::ReplaceFace(VyrQelStFace*, VyrQelStFace*)
{
  VYR_NOT_YET("inflate: junction faces");
  return false;
}

bool VyrQelInflate3DJunction::ReplaceEndFace(VyrQelStFace*, VyrQelStFace*)
{
  VYR_NOT_YET("inflate: junction faces");
  return false;
}

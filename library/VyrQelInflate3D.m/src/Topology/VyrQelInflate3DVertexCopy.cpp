// A copy of a topology vertex: one sector of faces and the two sides that bound it.
#include "VyrQelInflate3DVertexCopy.h"

#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelStFace.h"

VyrQelInflate3DVertexCopy::VyrQelInflate3DVertexCopy(VyrQelStNode* node, VyrQelInflate3DVertex* owner)
    : VyrQelInflate3DVertexRecord(node, owner ? owner->GetKind() : VyrQelInflate3DVertexKind::kToClassify),
      _owner(owner)
{
  if (_owner)
    _owner->AddCopy(this);
}

VyrQelInflate3DVertexCopy::~VyrQelInflate3DVertexCopy() = default;

HRESULT VyrQelInflate3DVertexCopy::AttachSide(VyrQelInflate3DJunctionSide*)
{
  return VYR_NOT_YET("inflate: sides of a vertex copy");
}

bool VyrQelInflate3DVertexCopy::HasFace(VyrQelStFace* face) const { return _fan.IsIn(face) != 0; }

bool VyrQelInflate3DVertexCopy::ReplaceFace(VyrQelStFace*, VyrQelStFace*)
{
  VYR_NOT_YET("inflate: faces of a vertex copy");
  return false;
}

HRESULT VyrQelInflate3DVertexCopy::SetFaces(const VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("inflate: faces of a vertex copy");
}

void VyrQelInflate3DVertexCopy::SetUnzipped(VyrQelStNode* node)
{
  _node = node;
  _unzipped = 1;
}

// The layer nodes of a shell and the solids between them.
#include "VyrQelInflate3DOffset.h"

#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"

VyrQelInflate3DOffset::VyrQelInflate3DOffset(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part,
                                             VyrQelInflate3DThicknessMap* thickness, std::uint8_t quadratic)
    : _studio(studio),
      _part(part),
      _quadratic(quadratic),
      _thickness(thickness)
{
  VYR_NOT_YET("inflate: offset set-up");
}

VyrQelInflate3DOffset::VyrQelInflate3DOffset() = default;

VyrQelInflate3DOffset::~VyrQelInflate3DOffset() = default;

HRESULT VyrQelInflate3DOffset::CreateLayerNodes() { return VYR_NOT_YET("inflate: layer nodes"); }

HRESULT VyrQelInflate3DOffset::CreateLayerElements() { return VYR_NOT_YET("inflate: layer elements"); }

HRESULT VyrQelInflate3DOffset::CombineNormals(VyrQelStNode*, std::span<const VyrMathVector>,
                                              VyrMathVector&) const
{
  return VYR_NOT_YET("inflate: offset directions");
}

VyrQelStNode* VyrQelInflate3DOffset::GetTopNode(VyrQelStNode*) const
{
  VYR_NOT_YET("inflate: layer nodes");
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DOffset::GetBottomNode(VyrQelStNode*) const
{
  VYR_NOT_YET("inflate: layer nodes");
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DOffset::GetMiddleNode(VyrQelStNode*) const
{
  VYR_NOT_YET("inflate: layer nodes");
  return nullptr;
}

HRESULT VyrQelInflate3DOffset::GetLayerNodes(VyrQelStNode*, VyrQelStNode*&, VyrQelStNode*&) const
{
  return VYR_NOT_YET("inflate: layer nodes");
}

HRESULT VyrQelInflate3DOffset::GetLayerNodes(VyrQelStNode*, VyrQelStNode*&, VyrQelStNode*&,
                                             VyrQelStNode*&) const
{
  return VYR_NOT_YET("inflate: layer nodes");
}

HRESULT VyrQelInflate3DOffset::ReplaceTopNode(VyrQelStNode*, VyrQelStNode*)
{
  return VYR_NOT_YET("inflate: layer nodes");
}

HRESULT VyrQelInflate3DOffset::ReplaceBottomNode(VyrQelStNode*, VyrQelStNode*)
{
  return VYR_NOT_YET("inflate: layer nodes");
}

HRESULT VyrQelInflate3DOffset::ReplaceMiddleNode(VyrQelStNode*, VyrQelStNode*)
{
  return VYR_NOT_YET("inflate: layer nodes");
}

HRESULT VyrQelInflate3DOffset::ReplaceLayerNode(VyrQelStNode*, VyrQelStNode*, VyrQelStNode*)
{
  return VYR_NOT_YET("inflate: layer nodes");
}

HRESULT VyrQelInflate3DOffset::RecordElement(VyrQelStObject*)
{
  return VYR_NOT_YET("inflate: layer elements");
}

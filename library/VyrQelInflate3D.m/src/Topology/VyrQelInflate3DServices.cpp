// Questions about a studio shell mesh that the inflation asks everywhere.
#include "VyrQelInflate3DServices.h"

VyrQelStNode* VyrQelInflate3DServices::CreateNodeBetween(VyrQelStNode*, VyrQelStNode*, VyrQelExtIStPartition*,
                                                         double)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

HRESULT VyrQelInflate3DServices::ComputeInPlaneNormal(VyrQelStNode*, VyrQelStEdge*, VyrMathVector&)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::ComputeInPlaneNormal(VyrQelStNode*, VyrQelStEdge*, VyrQelStFace*,
                                                      VyrMathVector&)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::ComputeBoundaryDirection(VyrQelStNode*, VyrMathVector&)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::ComputeFaceNormal(VyrQelStFace*, VyrMathVector&)
{
  return VYR_NOT_YET("inflate: studio services");
}

VyrMathPlane* VyrQelInflate3DServices::CreatePlane(VyrQelStNode*, VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DServices::GetOtherEdgeOfFace(VyrQelStFace*, VyrQelStNode*, VyrQelStEdge*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

HRESULT VyrQelInflate3DServices::ComputeOpeningAngle(VyrQelStFace*, VyrQelStFace*, double&)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::ComputeOpeningAngle(VyrQelStEdge*, double&)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::ComputeSignedOpeningAngle(VyrQelStFace*, VyrQelStFace*, VyrQelStEdge*,
                                                           double&)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::ComputeEdgeAngle(VyrQelStEdge*, VyrQelStEdge*, double&)
{
  return VYR_NOT_YET("inflate: studio services");
}

VyrQelStNode* VyrQelInflate3DServices::GetNearestNode(VyrQelStNode*, const VyrQelStListOfObjects&, double&)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

HRESULT VyrQelInflate3DServices::ComputeLinesMidpoint(const VyrMathLine&, const VyrMathLine&, VyrMathPoint&)
{
  return VYR_NOT_YET("inflate: studio services");
}

double VyrQelInflate3DServices::GetSquaredDistance(VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return -1.0;
}

VyrQelStFace* VyrQelInflate3DServices::FindFace(VyrQelStNode*, VyrQelStNode*, VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStFace* VyrQelInflate3DServices::FindFace(VyrQelStNode*, VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStFace* VyrQelInflate3DServices::GetOtherFaceOfEdge(VyrQelStNode*, VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStFace* VyrQelInflate3DServices::GetSingleFace(VyrQelStEdge*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DServices::GetEdgeOfFace(VyrQelStFace*, VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

HRESULT VyrQelInflate3DServices::GetLinkedFaces(VyrQelStNode*, VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::GetFacesOfNodes(const VyrQelStListOfObjects&, VyrQelStListOfObjects&, int)
{
  return VYR_NOT_YET("inflate: studio services");
}

HRESULT VyrQelInflate3DServices::CollectOpenBoundaryNodes(VyrQelStudioBase*, VyrQelHashPTab&)
{
  return VYR_NOT_YET("inflate: studio services");
}

double VyrQelInflate3DServices::GetShortestEdge(VyrQelStNode*, VyrQelStEdge*&)
{
  VYR_NOT_YET("inflate: studio services");
  return -1.0;
}

VyrQelStEdge* VyrQelInflate3DServices::GetJunctionContinuation(VyrQelStEdge*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DServices::GetBestContinuation(VyrQelStNode*, VyrQelStEdge*, double&, bool, bool,
                                                           double)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DServices::GetStraightestEdge(VyrQelStNode*, VyrQelStEdge*, double&)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DServices::GetCommonLinkedNode(VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

HRESULT VyrQelInflate3DServices::GetLinkedNodes(VyrQelStNode*, const VyrQelStListOfObjects&, bool,
                                                VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("inflate: studio services");
}

VyrQelStNode* VyrQelInflate3DServices::GetCommonNeighbour(VyrQelStNode*, VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DServices::GetOtherNode(VyrQelStEdge*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DServices::GetFourthNode(VyrQelStNode*, VyrQelStNode*, VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DServices::FindSharpEdge(VyrQelStNode*, VyrQelStEdge*, VyrQelStEdge*, double)
{
  VYR_NOT_YET("inflate: studio services");
  return nullptr;
}

double VyrQelInflate3DServices::GetEdgeLength(VyrQelStEdge*)
{
  VYR_NOT_YET("inflate: studio services");
  return -1.0;
}

HRESULT VyrQelInflate3DServices::GetFan(VyrQelStNode*, VyrQelStEdge*, VyrQelStFace*,
                                        std::span<VyrQelStEdge* const>, VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("inflate: studio services");
}

bool VyrQelInflate3DServices::HasClosedFan(VyrQelStNode*, VyrQelStEdge*, VyrQelStFace*, VyrQelHashPTab&)
{
  VYR_NOT_YET("inflate: studio services");
  return false;
}

bool VyrQelInflate3DServices::IsJunctionEnd(VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return false;
}

bool VyrQelInflate3DServices::IsOpenBoundaryNode(VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return false;
}

bool VyrQelInflate3DServices::HasFreeEdge(VyrQelStNode*)
{
  VYR_NOT_YET("inflate: studio services");
  return false;
}

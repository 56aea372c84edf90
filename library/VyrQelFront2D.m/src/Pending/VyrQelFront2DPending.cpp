// Operations of the front mesher around holes and of the quad-split method that are not built
// yet: each logs once and answers "not implemented" (E_NOTIMPL, null or nothing done).
// `git grep VYR_NOT_YET` lists them.
#include "VyrEQelFrontStSpec.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrResult.h"

int VyrQelF2DFront::OptimizeHoles(VyrQelExtIStPartition*, VyrQelF2DMesh*, VyrQelF2DGrid*, double)
{
  return VYR_NOT_YET("VyrQelF2DFront::OptimizeHoles");
}

HRESULT VyrQelF2DHolesMeshFlowOptimizer::Init(VyrQelExtIStPartition2D*, VyrQelF2DFront*, VyrQelF2DMesh*,
                                              VyrQelF2DGrid*)
{
  return VYR_NOT_YET("VyrQelF2DHolesMeshFlowOptimizer::Init");
}

int VyrQelF2DHolesMeshFlowOptimizer::ComputeImposedElements(int& imposed)
{
  imposed = 0;
  return VYR_NOT_YET("VyrQelF2DHolesMeshFlowOptimizer::ComputeImposedElements");
}

int VyrQelF2DHolesMeshFlowOptimizer::FindImposedElement(VyrQelF2DFrontEdge*, VyrQelF2DImposedElement*& element,
                                                        int&, int&)
{
  element = nullptr;
  return VYR_NOT_YET("VyrQelF2DHolesMeshFlowOptimizer::FindImposedElement");
}

VyrQelF2DCandQuad* VyrQelF2DHolesMeshFlowOptimizer::GetImposedElement(VyrQelF2DFrontEdge*, int& imposed)
{
  imposed = 0;
  VYR_NOT_YET("VyrQelF2DHolesMeshFlowOptimizer::GetImposedElement");
  return nullptr;
}

void VyrQelF2DHolesMeshFlowOptimizer::ClearImposedElements()
{
  VYR_NOT_YET("VyrQelF2DHolesMeshFlowOptimizer::ClearImposedElements");
}

int VyrQelF2DHolesMeshFlowOptimizer::RemoveImposedElementsOfNode(VyrQelF2DFrontNode*)
{
  return VYR_NOT_YET("VyrQelF2DHolesMeshFlowOptimizer::RemoveImposedElementsOfNode");
}

HRESULT VyrEQelFrontStSpec::MeshDomainQuadSplit(VyrIQelBoundaryMesh*, VyrQelF2DMesher*, double, VyrIQelSizeMap*,
                                                VyrQelExtIStSpec*, int& status)
{
  status = 1;
  return VYR_NOT_YET("VyrEQelFrontStSpec::MeshDomainQuadSplit");
}

HRESULT VyrEQelFrontStSpec::MeshDomainQuadOnly(VyrIQelBoundaryMesh*, VyrQelF2DMesher*, double, VyrIQelSizeMap*,
                                               int& status)
{
  status = 1;
  return VYR_NOT_YET("VyrEQelFrontStSpec::MeshDomainQuadOnly");
}

HRESULT VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(VyrIQelBoundaryMesh*, VyrQelF2DMesher*, double,
                                                    VyrIQelSizeMap*, int& status)
{
  status = 1;
  return VYR_NOT_YET("VyrEQelFrontStSpec::MeshDomainQuadOnlySplit");
}

#include "VyrQelTopSimplificationOperator.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopSimplificationOperator::VyrQelTopSimplificationOperator()
{
  _WorkList = std::make_unique<VyrQelListOfTopologicalObject>();
  VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::Init(VyrQelTopManagerAlgorithms*, void*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::ActivateEdge(VyrQelTopEdge*, VyrQelListOfTopologicalObject*, int)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::ActivateVertex(VyrQelTopVertex*, VyrQelTopEdge* /*edges*/[],
                                                        VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::CollapseEdge(VyrQelTopEdge*, short, bool, VyrQelTopVertex*&,
                                                      VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::CutEdge(VyrQelTopEdge*, double, VyrQelTopVertex*&,
                                                 VyrQelTopEdge* /*edges*/[], VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::InactivateEdge(VyrQelTopEdge*, VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::InactivateVertex(VyrQelTopVertex*, VyrQelTopEdge*&,
                                                          VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(VyrQelTopVertex* /*vertices*/[],
                                                                   VyrQelTopEdge*, double,
                                                                   VyrQelListOfTopologicalObject&,
                                                                   VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("topology services");
}

void VyrQelTopSimplificationOperator::SearchCommonEdge(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopEdge*,
                                                       VyrQelListOfTopologicalObject&, bool&)
{
  VYR_NOT_YET("topology services");
}

VyrQelTopDomain* VyrQelTopSimplificationOperator::SearchDomain(VyrQelTopVertex*, VyrQelTopVertex*)
{
  VYR_NOT_YET("topology services");
  return nullptr;
}

bool VyrQelTopSimplificationOperator::IsMonoContourLoop(VyrQelTopEdge*)
{
  VYR_NOT_YET("topology services");
  return false;
}

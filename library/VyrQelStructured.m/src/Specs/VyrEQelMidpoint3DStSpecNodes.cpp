#include "VyrEQelMidpoint3DStSpec.h"

#include "VyrMathVector.h"

HRESULT VyrEQelMidpoint3DStSpec::BuildTopologyTables()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::FindEdgeVertices()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::FindSideVertices()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::FindEdgeSidesAndVertexTriples()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::AdjustPrismOffsets()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::CollectEdgeNodes()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::OrientVertexTriples()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::GetEdgeDirection(int, int, VyrMathVector&)
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::CreateBlocks()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::PlaceBlockEdgeNodes()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::PlaceBlockSideNodes()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::CreateCentreNode()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::CreateSideCentreLines()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

HRESULT VyrEQelMidpoint3DStSpec::CreateEdgeMidplanes()
{
  return VYR_NOT_YET("structured specifications: midpoint volume nodes");
}

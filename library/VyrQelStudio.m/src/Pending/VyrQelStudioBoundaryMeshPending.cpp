// The studio's boundary mesh and the work studios of the studio-of-mesh services, not written yet:
// each logs once and answers "not implemented" (E_NOTIMPL, an empty boundary).
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStudioOfMeshServices.h"

#include "VyrFillDictionary.h"
#include "VyrMathBox.h"

// Gives callers of a studio's boundary mesh an empty answer: counts are 0, arrays and the
// partition are null, and the box is a default one. Getters without an HRESULT cannot report
// failure, so these values are the only sign their callers get. The bodies neither store nor read
// a member, so SetStudio, Compute and the getters give the same outcome in whatever order they are
// called.
VYR_DEFINE_CLASS(VyrQelStudioBoundaryMesh, VyrIQelBoundaryMesh);

HRESULT VyrQelStudioBoundaryMesh::SetStudio(VyrIQelStudio*)
{
  return VYR_NOT_YET("studio boundary mesh");
}

HRESULT VyrQelStudioBoundaryMesh::Reset()
{
  return VYR_NOT_YET("studio boundary mesh");
}

HRESULT VyrQelStudioBoundaryMesh::Compute(unsigned, int& status)
{
  // Written although the call does no work, so that status holds 1 and not what the caller had in
  // it.
  status = 1;
  return VYR_NOT_YET("studio boundary mesh");
}

VyrIQelStPartition* VyrQelStudioBoundaryMesh::GetPartition()
{
  VYR_NOT_YET("studio boundary mesh");
  return nullptr;
}

void VyrQelStudioBoundaryMesh::ComputeBox(VyrMathBox& box)
{
  // Assigning a new box drops any extent the caller had gathered in it; the result is not a union.
  box = VyrMathBox();
  VYR_NOT_YET("studio boundary mesh");
}

int VyrQelStudioBoundaryMesh::GetNumberOfNodes()
{
  VYR_NOT_YET("studio boundary mesh");
  return 0;
}

void VyrQelStudioBoundaryMesh::GetNodes(int& count, VyrQelStNode**& nodes, VyrQel2DPointOnSupport*& points)
{
  // A loop up to count runs zero times, so the null arrays are not dereferenced.
  count = 0;
  nodes = nullptr;
  points = nullptr;
  VYR_NOT_YET("studio boundary mesh");
}

void VyrQelStudioBoundaryMesh::GetContours(int& count, int*& sizes)
{
  count = 0;
  sizes = nullptr;
  VYR_NOT_YET("studio boundary mesh");
}

void VyrQelStudioBoundaryMesh::GetContourNodeIndices(int& count, int*& indices)
{
  count = 0;
  indices = nullptr;
  VYR_NOT_YET("studio boundary mesh");
}

void VyrQelStudioBoundaryMesh::GetContourLayers(int& count, int*& layerCounts, double*& layerSizes)
{
  count = 0;
  layerCounts = nullptr;
  layerSizes = nullptr;
  VYR_NOT_YET("studio boundary mesh");
}

void VyrQelStudioBoundaryMesh::GetNodeLayers(int& count, int*& layerCounts, double*& layerSizes)
{
  count = 0;
  layerCounts = nullptr;
  layerSizes = nullptr;
  VYR_NOT_YET("studio boundary mesh");
}

HRESULT VyrQelStudioOfMeshServices::BuildWorkStudio(VyrIQelStudio*, VyrIQelStudio*& workStudio, VyrIQelCriteriaSet*,
                                                    VyrIQelCriteriaSet*)
{
  // Null tells the caller that there is no studio to use or release.
  workStudio = nullptr;
  return VYR_NOT_YET("work studios of the studio-of-mesh services");
}

HRESULT VyrQelStudioOfMeshServices::BuildDomains(VyrIQelStudio*, VyrIQelStPartition*, VyrQelStListOfObjects&,
                                                 VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("domains of a work studio");
}

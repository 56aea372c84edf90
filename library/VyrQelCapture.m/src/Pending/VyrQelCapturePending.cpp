// Operations of the capture module that are not built yet: each logs once and answers "not implemented"
// (E_NOTIMPL, null, 0 or false). `git grep VYR_NOT_YET` lists them.
#include "VyrEQelStCaptureSpec.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureMeshTools.h"
#include "VyrQelCapturePartition.h"
#include "VyrQelCaptureResult.h"
#include "VyrQelMeshCaptureServices.h"
#include "VyrQelStCaptures.h"
#include "VyrResult.h"

// Gives the capture data and capture partition classes placeholder bodies that report the call and
// do no work. The parameters are unnamed and unused, so reference and pointer outputs keep what
// the caller put in them. Methods that return an HRESULT pass on the value of VYR_NOT_YET, a
// failure code that stops a caller testing with FAILED. The others return null, 0 or false, which
// on its own can't be told from an ordinary answer.
VyrQelCaptureData::VyrQelCaptureData(VyrQelTessCurve*const*, const unsigned int*, int, const int*, short)
{
  VYR_NOT_YET("VyrQelCaptureData::VyrQelCaptureData");
}

VyrQelCaptureData::~VyrQelCaptureData()
{
  VYR_NOT_YET("VyrQelCaptureData::~VyrQelCaptureData");
}

HRESULT VyrQelCaptureData::ComputeLinkMeshEdges(VyrIQelMeshPart*, double, int, int, VyrIQelMeshPart*const*)
{
  return VYR_NOT_YET("VyrQelCaptureData::ComputeLinkMeshEdges");
}

HRESULT VyrQelCaptureData::SetLinkMeshEdges(int, VyrQelEdge**)
{
  return VYR_NOT_YET("VyrQelCaptureData::SetLinkMeshEdges");
}

HRESULT VyrQelCaptureData::Compute(double, int)
{
  return VYR_NOT_YET("VyrQelCaptureData::Compute");
}

// None of the counts, arrays or node pointers is written on return; a caller must test the result
// before it reads or frees them.
HRESULT VyrQelCaptureData::GetCapturedMesh(int, VyrIQelStudio*, int&, VyrQelEdge*&, int*&, int&, VyrQelNode**&, VyrQelNode**, double*)
{
  return VYR_NOT_YET("VyrQelCaptureData::GetCapturedMesh");
}

// `count` and both arrays stay as they were passed in, so initialize them before the call if they
// are released afterwards whatever the result.
HRESULT VyrQelCaptureData::GetCapturedMeshEdge(int, int&, VyrQelEdge*&, int*&)
{
  return VYR_NOT_YET("VyrQelCaptureData::GetCapturedMeshEdge");
}

HRESULT VyrQelCaptureData::GetCapturedMeshNode(int, int&, VyrQelNode**&, VyrQelNode**, double*)
{
  return VYR_NOT_YET("VyrQelCaptureData::GetCapturedMeshNode");
}

// Neither end node is set, not even to null.
HRESULT VyrQelCaptureData::GetLinkMeshEdgeNodes(int, VyrQelNode*&, VyrQelNode*&) const
{
  return VYR_NOT_YET("VyrQelCaptureData::GetLinkMeshEdgeNodes");
}

// Null here means "no answer", and the integer output is not written; test the pointer before
// using either.
VyrQelCaptureEdge* VyrQelCaptureData::GetStEdge(int, int&) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetStEdge");
  return nullptr;
}

// The 0 is a placeholder, not an edge index or a count to rely on.
int VyrQelCaptureData::GetPrevNextMeshEdge(int, int) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetPrevNextMeshEdge");
  return 0;
}

// False comes with the integer output untouched, so that value must not be read after this answer.
bool VyrQelCaptureData::IsMeshEdgeIncluded(int, int&) const
{
  VYR_NOT_YET("VyrQelCaptureData::IsMeshEdgeIncluded");
  return false;
}

// False here does not show that the edge was examined; together with the false of
// IsMeshEdgeIncluded it leaves the edge neither included nor excluded.
bool VyrQelCaptureData::IsMeshEdgeExcluded(int) const
{
  VYR_NOT_YET("VyrQelCaptureData::IsMeshEdgeExcluded");
  return false;
}

VyrQelEdge* VyrQelCaptureData::GetLinkMeshEdge(int) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetLinkMeshEdge");
  return nullptr;
}

unsigned int VyrQelCaptureData::GetPartitionTag(int) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetPartitionTag");
  return 0;
}

// Code that multiplies by the orientation or compares it with 1 or -1 has to allow for this 0.
int VyrQelCaptureData::GetOrientation(int) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetOrientation");
  return 0;
}

// A loop bounded by this count doesn't run at all.
int VyrQelCaptureData::GetNumberOfLiving()
{
  VYR_NOT_YET("VyrQelCaptureData::GetNumberOfLiving");
  return 0;
}

HRESULT VyrQelCaptureData::ComputeMeshEdge(double)
{
  return VYR_NOT_YET("VyrQelCaptureData::ComputeMeshEdge");
}

HRESULT VyrQelCaptureData::CollectCapturedNodes(double)
{
  return VYR_NOT_YET("VyrQelCaptureData::CollectCapturedNodes");
}

HRESULT VyrQelCaptureData::ConnectMeshEdge()
{
  return VYR_NOT_YET("VyrQelCaptureData::ConnectMeshEdge");
}

HRESULT VyrQelCaptureData::FilterMeshNode(double)
{
  return VYR_NOT_YET("VyrQelCaptureData::FilterMeshNode");
}

HRESULT VyrQelCaptureData::MarkIncludedMeshEdges()
{
  return VYR_NOT_YET("VyrQelCaptureData::MarkIncludedMeshEdges");
}

HRESULT VyrQelCaptureData::InitializePosition(VyrQelCaptureNode*) const
{
  return VYR_NOT_YET("VyrQelCaptureData::InitializePosition");
}

bool VyrQelCaptureData::IsMeshEdgeCaptured(int) const
{
  VYR_NOT_YET("VyrQelCaptureData::IsMeshEdgeCaptured");
  return false;
}

VyrQelCapturePartition::VyrQelCapturePartition()
{
  VYR_NOT_YET("VyrQelCapturePartition::VyrQelCapturePartition");
}

VyrQelCapturePartition::~VyrQelCapturePartition()
{
  VYR_NOT_YET("VyrQelCapturePartition::~VyrQelCapturePartition");
}

// Null rather than a class name: comparing it as a string without a null test is undefined
// behaviour.
const char* VyrQelCapturePartition::IsA() const
{
  VYR_NOT_YET("VyrQelCapturePartition::IsA");
  return nullptr;
}

VyrQelPointOnSupport* VyrQelCapturePartition::CreatePoint() const
{
  VYR_NOT_YET("VyrQelCapturePartition::CreatePoint");
  return nullptr;
}

VyrQelCaptureEdge* VyrQelCapturePartition::CreateCaptureEdge(int, VyrQelStNode**)
{
  VYR_NOT_YET("VyrQelCapturePartition::CreateCaptureEdge");
  return nullptr;
}

VyrQelCaptureNode* VyrQelCapturePartition::FindOrCreateCaptureNode(VyrQelNode*)
{
  VYR_NOT_YET("VyrQelCapturePartition::FindOrCreateCaptureNode");
  return nullptr;
}

// Unlike a run that finds nothing, which sets the count to 0 and the array to null, this leaves
// both outputs alone.
HRESULT VyrQelCapturePartition::GetMeshToCapture(int&, VyrQelEdge*&, int)
{
  return VYR_NOT_YET("VyrQelCapturePartition::GetMeshToCapture");
}

HRESULT VyrQelCapturePartition::GetNodesToCapture(int&, VyrQelNode**&, double, double)
{
  return VYR_NOT_YET("VyrQelCapturePartition::GetNodesToCapture");
}

// The count and the path records stay unfiltered and in the caller's order.
HRESULT VyrQelCapturePartition::FilterAllPath(int&, Path*, int)
{
  return VYR_NOT_YET("VyrQelCapturePartition::FilterAllPath");
}

HRESULT VyrQelCapturePartition::SortEdges(VyrQelStListOfObjects&, int)
{
  return VYR_NOT_YET("VyrQelCapturePartition::SortEdges");
}

HRESULT VyrQelCapturePartition::AddNonInterferingEdges()
{
  return VYR_NOT_YET("VyrQelCapturePartition::AddNonInterferingEdges");
}

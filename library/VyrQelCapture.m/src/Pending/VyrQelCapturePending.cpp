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

VyrEQelStCaptureSpec::VyrEQelStCaptureSpec()
{
  VYR_NOT_YET("VyrEQelStCaptureSpec::VyrEQelStCaptureSpec");
}

VyrEQelStCaptureSpec::~VyrEQelStCaptureSpec()
{
  VYR_NOT_YET("VyrEQelStCaptureSpec::~VyrEQelStCaptureSpec");
}

HRESULT VyrEQelStCaptureSpec::ComputeMeshCondition(VyrIQelStPartition*, VyrQelStSpecCondition&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::ComputeMeshCondition");
}

HRESULT VyrEQelStCaptureSpec::ComputeAbscissa(VyrIQelStPartition*, int&, double*&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::ComputeAbscissa");
}

HRESULT VyrEQelStCaptureSpec::UpdateSizeMap(VyrIQelSizeMap*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::UpdateSizeMap");
}

HRESULT VyrEQelStCaptureSpec::UpdateMesh(VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::UpdateMesh");
}

HRESULT VyrEQelStCaptureSpec::ComputeState(VyrQelStSpecState&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::ComputeState");
}

HRESULT VyrEQelStCaptureSpec::LoadAttributes(VyrIQelLocalSpecification*)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::LoadAttributes");
}

HRESULT VyrEQelStCaptureSpec::ResetComputation()
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::ResetComputation");
}

HRESULT VyrEQelStCaptureSpec::CheckMeshSizes(VyrIQelStudio*)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::CheckMeshSizes");
}

HRESULT VyrEQelStCaptureSpec::ComputePartitions()
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::ComputePartitions");
}

HRESULT VyrEQelStCaptureSpec::GetParameters(VyrIQelStSpec*, VyrQelStCaptureSpecParms&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::GetParameters");
}

HRESULT VyrEQelStCaptureSpec::GetCapturedNodes(VyrIQelStSpec*, int&, VyrQelNode**&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::GetCapturedNodes");
}

HRESULT VyrEQelStCaptureSpec::GetCapturedEdges(VyrIQelStSpec*, int&, VyrQelEdge*&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::GetCapturedEdges");
}

HRESULT VyrEQelStCaptureSpec::GetCapturedVertices(VyrIQelStSpec*, VyrIQelStPartition**, VyrQelNode**)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::GetCapturedVertices");
}

HRESULT VyrEQelStCaptureSpec::Mesh0D(VyrIQelStSpec*, VyrIQelStPartition*, VyrQelNode*)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::Mesh0D");
}

HRESULT VyrEQelStCaptureSpec::Mesh1D(VyrIQelStSpec*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::Mesh1D");
}

HRESULT VyrEQelStCaptureSpec::LoadMesh()
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::LoadMesh");
}

HRESULT VyrEQelStCaptureSpec::CheckMeshCompatibility(int&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::CheckMeshCompatibility");
}

HRESULT VyrEQelStCaptureSpec::CheckCapturedNodesCompatibility(int&)
{
  return VYR_NOT_YET("VyrEQelStCaptureSpec::CheckCapturedNodesCompatibility");
}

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

HRESULT VyrQelCaptureData::GetCapturedMesh(int, VyrIQelStudio*, int&, VyrQelEdge*&, int*&, int&, VyrQelNode**&, VyrQelNode**, double*)
{
  return VYR_NOT_YET("VyrQelCaptureData::GetCapturedMesh");
}

HRESULT VyrQelCaptureData::GetCapturedMeshEdge(int, int&, VyrQelEdge*&, int*&)
{
  return VYR_NOT_YET("VyrQelCaptureData::GetCapturedMeshEdge");
}

HRESULT VyrQelCaptureData::GetCapturedMeshNode(int, int&, VyrQelNode**&, VyrQelNode**, double*)
{
  return VYR_NOT_YET("VyrQelCaptureData::GetCapturedMeshNode");
}

HRESULT VyrQelCaptureData::GetLinkMeshEdgeNodes(int, VyrQelNode*&, VyrQelNode*&) const
{
  return VYR_NOT_YET("VyrQelCaptureData::GetLinkMeshEdgeNodes");
}

VyrQelCaptureEdge* VyrQelCaptureData::GetStEdge(int, int&) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetStEdge");
  return nullptr;
}

int VyrQelCaptureData::GetPrevNextMeshEdge(int, int) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetPrevNextMeshEdge");
  return 0;
}

bool VyrQelCaptureData::IsMeshEdgeIncluded(int, int&) const
{
  VYR_NOT_YET("VyrQelCaptureData::IsMeshEdgeIncluded");
  return false;
}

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

int VyrQelCaptureData::GetOrientation(int) const
{
  VYR_NOT_YET("VyrQelCaptureData::GetOrientation");
  return 0;
}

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

VyrQelCaptureMeshTools::VyrQelCaptureMeshTools(VyrIQelStudio*)
{
  VYR_NOT_YET("VyrQelCaptureMeshTools::VyrQelCaptureMeshTools");
}

VyrQelCaptureMeshTools::~VyrQelCaptureMeshTools()
{
  VYR_NOT_YET("VyrQelCaptureMeshTools::~VyrQelCaptureMeshTools");
}

HRESULT VyrQelCaptureMeshTools::Initialize()
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::Initialize");
}

void VyrQelCaptureMeshTools::Remove()
{
  VYR_NOT_YET("VyrQelCaptureMeshTools::Remove");
}

HRESULT VyrQelCaptureMeshTools::UpdateCaptureMeshAuto(double, int, int, int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::UpdateCaptureMeshAuto");
}

HRESULT VyrQelCaptureMeshTools::CaptureMeshAuto(int, int, int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::CaptureMeshAuto");
}

HRESULT VyrQelCaptureMeshTools::ComputeCaptureMeshAuto()
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::ComputeCaptureMeshAuto");
}

HRESULT VyrQelCaptureMeshTools::DeleteCaptureMeshAuto()
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::DeleteCaptureMeshAuto");
}

HRESULT VyrQelCaptureMeshTools::DefineGrid(double, int, VyrQelTessSupport*)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::DefineGrid");
}

HRESULT VyrQelCaptureMeshTools::GetOrCreateGrid(double, VyrQelTessSupport*)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::GetOrCreateGrid");
}

void VyrQelCaptureMeshTools::DeleteGrid()
{
  VYR_NOT_YET("VyrQelCaptureMeshTools::DeleteGrid");
}

HRESULT VyrQelCaptureMeshTools::ComputeAllMeshEdges()
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::ComputeAllMeshEdges");
}

HRESULT VyrQelCaptureMeshTools::InsertObjectInGrid(int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::InsertObjectInGrid");
}

HRESULT VyrQelCaptureMeshTools::DeleteMeshEdge(int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::DeleteMeshEdge");
}

HRESULT VyrQelCaptureMeshTools::GetCandidatePartitions(VyrQelStListOfPartitions&, int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::GetCandidatePartitions");
}

HRESULT VyrQelCaptureMeshTools::CreateAllCaptureData(int, int&, VyrQelCaptureData**&)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::CreateAllCaptureData");
}

HRESULT VyrQelCaptureMeshTools::CreateCaptureData(VyrQelCaptureData*&, VyrQelTessCurve*const*, const unsigned int*, int, const int*, short)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::CreateCaptureData");
}

HRESULT VyrQelCaptureMeshTools::CreateAllCaptureSpecs(int, VyrQelCaptureData*const*, double, int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::CreateAllCaptureSpecs");
}

HRESULT VyrQelCaptureMeshTools::ComputeCapture(const VyrQelStListOfPartitions&, double, int, double, int&, VyrQelCaptureResult*&)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::ComputeCapture");
}

HRESULT VyrQelCaptureMeshTools::InitializeStCapture(VyrIQelStSpec*, const VyrQelCaptureResult&, double, int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::InitializeStCapture");
}

HRESULT VyrQelCaptureMeshTools::InitializeStCapture(VyrIQelStSpec*, VyrIQelStPartition*, VyrIQelStPartition*, VyrQelNode*, VyrIQelStPartition*, VyrQelNode*, int, const VyrQelEdge*, const int*, int, VyrQelNode*const*, double, double, int)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::InitializeStCapture");
}

HRESULT VyrQelCaptureMeshTools::BuildInvalidCaptureNode(double)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::BuildInvalidCaptureNode");
}

HRESULT VyrQelCaptureMeshTools::GetCapturedMesh(VyrQelCaptureData*, int, VyrIQelStPartition*&, VyrIQelStPartition*&, VyrQelNode*&, VyrIQelStPartition*&, VyrQelNode*&, int&, VyrQelEdge*&, int&, VyrQelNode**&, int*&)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::GetCapturedMesh");
}

HRESULT VyrQelCaptureMeshTools::CheckConsistency(VyrIQelStPartition*, int, int&, int&, VyrQelEdge*, int*, VyrQelNode**, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("VyrQelCaptureMeshTools::CheckConsistency");
}

int VyrQelCaptureMeshTools::IsNodeCaptureCoherent(VyrQelNode*, VyrIQelStPartition*, int, VyrQelHashPTab*, VyrQelStListOfPartitions*)
{
  VYR_NOT_YET("VyrQelCaptureMeshTools::IsNodeCaptureCoherent");
  return 0;
}

int VyrQelCaptureMeshTools::IsEdgeCaptureCoherent(VyrQelElement*, int, VyrIQelStPartition*)
{
  VYR_NOT_YET("VyrQelCaptureMeshTools::IsEdgeCaptureCoherent");
  return 0;
}

int VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined(VyrQelNode*, VyrIQelStPartition*)
{
  VYR_NOT_YET("VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined");
  return 0;
}

VyrQelCapturePartition::VyrQelCapturePartition()
{
  VYR_NOT_YET("VyrQelCapturePartition::VyrQelCapturePartition");
}

VyrQelCapturePartition::~VyrQelCapturePartition()
{
  VYR_NOT_YET("VyrQelCapturePartition::~VyrQelCapturePartition");
}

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

HRESULT VyrQelCapturePartition::GetMeshToCapture(int&, VyrQelEdge*&, int)
{
  return VYR_NOT_YET("VyrQelCapturePartition::GetMeshToCapture");
}

HRESULT VyrQelCapturePartition::GetNodesToCapture(int&, VyrQelNode**&, double, double)
{
  return VYR_NOT_YET("VyrQelCapturePartition::GetNodesToCapture");
}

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

void VyrQelCaptureResult::Reset()
{
  VYR_NOT_YET("VyrQelCaptureResult::Reset");
}

HRESULT VyrQelMeshCaptureServices::ComputeMinEdgeSize(const VyrQelListOfMeshPart*, double&, int)
{
  return VYR_NOT_YET("VyrQelMeshCaptureServices::ComputeMinEdgeSize");
}

HRESULT VyrQelMeshCaptureServices::FilterMeshEdges(int&, VyrQelEdge*, VyrIQelMeshPart*, int, VyrIQelMeshPart*const*)
{
  return VYR_NOT_YET("VyrQelMeshCaptureServices::FilterMeshEdges");
}

HRESULT VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(VyrIQelMeshPart*, int, VyrCell*const*, VyrQelPath*const*, int, VyrIQelMeshPart*const*, int&, VyrQelEdge*&)
{
  return VYR_NOT_YET("VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity");
}

HRESULT VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(VyrIQelMeshPart*, double, int, VyrQelTessCurve*const*, int, VyrIQelMeshPart*const*, int&, VyrQelEdge*&, int)
{
  return VYR_NOT_YET("VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity");
}

HRESULT VyrQelMeshCaptureServices::GetMeshEdgesByProximity(VyrIQelMeshPart*, double, int, VyrQelTessCurve*const*, int, VyrIQelMeshPart*const*, int&, VyrQelEdge*&, int)
{
  return VYR_NOT_YET("VyrQelMeshCaptureServices::GetMeshEdgesByProximity");
}

VyrQelStCaptures::VyrQelStCaptures()
{
  VYR_NOT_YET("VyrQelStCaptures::VyrQelStCaptures");
}

VyrQelStCaptures::~VyrQelStCaptures()
{
  VYR_NOT_YET("VyrQelStCaptures::~VyrQelStCaptures");
}

HRESULT VyrQelStCaptures::Initialize(double, VyrIQelStudio*, VyrIQelStudio*, VyrIQelAssociativity*)
{
  return VYR_NOT_YET("VyrQelStCaptures::Initialize");
}

HRESULT VyrQelStCaptures::ExcludePartition(VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStCaptures::ExcludePartition");
}

HRESULT VyrQelStCaptures::Remove()
{
  return VYR_NOT_YET("VyrQelStCaptures::Remove");
}

HRESULT VyrQelStCaptures::CaptureByAssociativity()
{
  return VYR_NOT_YET("VyrQelStCaptures::CaptureByAssociativity");
}

HRESULT VyrQelStCaptures::CaptureByProximity()
{
  return VYR_NOT_YET("VyrQelStCaptures::CaptureByProximity");
}

HRESULT VyrQelStCaptures::ExportCaptured(int)
{
  return VYR_NOT_YET("VyrQelStCaptures::ExportCaptured");
}

HRESULT VyrQelStCaptures::GetCapturedMesh(VyrIQelStPartition*, VyrQelStTypeOfObject, VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("VyrQelStCaptures::GetCapturedMesh");
}

HRESULT VyrQelStCaptures::CapturesFathersParts(VyrIQelStudio*, VyrQelStListOfPartitions&, double, VyrQelStudioOfMesh*&, VyrQelStCaptures*&)
{
  return VYR_NOT_YET("VyrQelStCaptures::CapturesFathersParts");
}

HRESULT VyrQelStCaptures::ComputeCaptures(VyrIQelStudio*, VyrQelStListOfPartitions&, int, VyrBaseUnknown*const*, double, int)
{
  return VYR_NOT_YET("VyrQelStCaptures::ComputeCaptures");
}

HRESULT VyrQelStCaptures::SetMeshPartsToCapture(VyrQelStSpecsManager*, VyrQelHashPTab*)
{
  return VYR_NOT_YET("VyrQelStCaptures::SetMeshPartsToCapture");
}

HRESULT VyrQelStCaptures::AddCapturedNode(VyrQelStObject*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStCaptures::AddCapturedNode");
}

HRESULT VyrQelStCaptures::AddCapturedEdge(VyrQelStObject*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStCaptures::AddCapturedEdge");
}

HRESULT VyrQelStCaptures::AddCapturedFace(VyrQelStObject*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStCaptures::AddCapturedFace");
}

HRESULT VyrQelStCaptures::AddCapturedPartition(VyrIQelStPartition*, int&)
{
  return VYR_NOT_YET("VyrQelStCaptures::AddCapturedPartition");
}

int VyrQelStCaptures::NeedToImportFace(VyrQelStObject*) const
{
  VYR_NOT_YET("VyrQelStCaptures::NeedToImportFace");
  return 0;
}

VyrBaseUnknown* VyrQelStCaptures::GetMeshPart(VyrQelStObject*)
{
  VYR_NOT_YET("VyrQelStCaptures::GetMeshPart");
  return nullptr;
}

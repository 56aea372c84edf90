// Operations of the studio that are not built yet: each logs once and answers "not implemented"
// (E_NOTIMPL, null, 0 or false). `git grep VYR_NOT_YET` lists them.
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStBoxAroundHoleManager.h"
#include "VyrQelStCopyAnalysis.h"
#include "VyrQelStCopyMesh.h"
#include "VyrQelStHoleLayerTable.h"
#include "VyrQelStHolePartitionning.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelStRegion.h"
#include "VyrQelStRuleServices.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecMemento.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStTools.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrResult.h"

VyrQelStBoxAroundHoleManager::VyrQelStBoxAroundHoleManager(VyrIQelStudio*)
{
  VYR_NOT_YET("VyrQelStBoxAroundHoleManager::VyrQelStBoxAroundHoleManager");
}

VyrQelStBoxAroundHoleManager::~VyrQelStBoxAroundHoleManager()
{
  VYR_NOT_YET("VyrQelStBoxAroundHoleManager::~VyrQelStBoxAroundHoleManager");
}

HRESULT VyrQelStBoxAroundHoleManager::Initialize(int)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::Initialize");
}

HRESULT VyrQelStBoxAroundHoleManager::Compute(VyrIQelStPartition*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::Compute");
}

HRESULT VyrQelStBoxAroundHoleManager::GetHoleCenter(const VyrQelStHoleBox*, double*)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::GetHoleCenter");
}

VyrQelStHoleBox* VyrQelStBoxAroundHoleManager::GetBox(int) const
{
  VYR_NOT_YET("VyrQelStBoxAroundHoleManager::GetBox");
  return nullptr;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeIntersection()
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeIntersection");
}

HRESULT VyrQelStBoxAroundHoleManager::ProcessIntersection()
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ProcessIntersection");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeBoxProximities()
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeBoxProximities");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement()
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement");
}

HRESULT VyrQelStBoxAroundHoleManager::Dump(int&, int&, int&, int&, int&, int&)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::Dump");
}

HRESULT VyrQelStBoxAroundHoleManager::Visualize()
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::Visualize");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeListOfHoles(VyrQelStListOfPartitions&, VyrIQelStPartition*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeListOfHoles");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputePointsOfTessCurv(VyrIQelStPartition*, int&, double*&)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputePointsOfTessCurv");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeGlobalBoxSize(VyrQelStHoleBox&)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeGlobalBoxSize");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeConstraintProximity(VyrQelStHoleBox&)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeConstraintProximity");
}

HRESULT VyrQelStBoxAroundHoleManager::FindStraigthPortionOnPartition(VyrIQelStPartition*, double*)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::FindStraigthPortionOnPartition");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole(VyrQelStHoleBox&, double*)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeGlobalBoxPoints(VyrQelStHoleBox&, const double*)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeGlobalBoxPoints");
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeBoxPoints(VyrQelStHoleBox&)
{
  return VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeBoxPoints");
}

double VyrQelStBoxAroundHoleManager::ComputeAngle(const double*, const double*, const double*) const
{
  VYR_NOT_YET("VyrQelStBoxAroundHoleManager::ComputeAngle");
  return 0;
}

double VyrQelStBoxAroundHoleManager::GetHoleLayerSize(const VyrQelStHoleBox&) const
{
  VYR_NOT_YET("VyrQelStBoxAroundHoleManager::GetHoleLayerSize");
  return 0;
}

VyrQelStCopyAnalysis::VyrQelStCopyAnalysis()
{
  VYR_NOT_YET("VyrQelStCopyAnalysis::VyrQelStCopyAnalysis");
}

VyrQelStCopyAnalysis::~VyrQelStCopyAnalysis()
{
  VYR_NOT_YET("VyrQelStCopyAnalysis::~VyrQelStCopyAnalysis");
}

HRESULT VyrQelStCopyAnalysis::InitializeAnalysis(VyrIQelStudio*)
{
  return VYR_NOT_YET("VyrQelStCopyAnalysis::InitializeAnalysis");
}

HRESULT VyrQelStCopyAnalysis::GetMatchPossibilities(VyrIQelStPartition*&, VyrIQelStPartition*&)
{
  return VYR_NOT_YET("VyrQelStCopyAnalysis::GetMatchPossibilities");
}

HRESULT VyrQelStCopyAnalysis::GetMatchingLists(int, VyrQelStListOfObjects&, VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("VyrQelStCopyAnalysis::GetMatchingLists");
}

HRESULT VyrQelStCopyAnalysis::Reset()
{
  return VYR_NOT_YET("VyrQelStCopyAnalysis::Reset");
}

HRESULT VyrQelStCopyAnalysis::SetListOfShifts(Contour&, Contour&)
{
  return VYR_NOT_YET("VyrQelStCopyAnalysis::SetListOfShifts");
}

VyrQelStCopyMesh::VyrQelStCopyMesh(VyrIQelStudio*)
{
  VYR_NOT_YET("VyrQelStCopyMesh::VyrQelStCopyMesh");
}

VyrQelStCopyMesh::~VyrQelStCopyMesh()
{
  VYR_NOT_YET("VyrQelStCopyMesh::~VyrQelStCopyMesh");
}

HRESULT VyrQelStCopyMesh::InitializeCopyMesh(VyrIQelStPartition*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStCopyMesh::InitializeCopyMesh");
}

HRESULT VyrQelStCopyMesh::SetDumpLevel(int)
{
  return VYR_NOT_YET("VyrQelStCopyMesh::SetDumpLevel");
}

VyrQelStCopyMesh::OpStatus VyrQelStCopyMesh::TopologicalStatus()
{
  VYR_NOT_YET("VyrQelStCopyMesh::TopologicalStatus");
  return static_cast<VyrQelStCopyMesh::OpStatus>(0);
}

VyrQelStCopyMesh::OpStatus VyrQelStCopyMesh::GeometricalStatus()
{
  VYR_NOT_YET("VyrQelStCopyMesh::GeometricalStatus");
  return static_cast<VyrQelStCopyMesh::OpStatus>(0);
}

HRESULT VyrQelStCopyMesh::Execute()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::Execute");
}

HRESULT VyrQelStCopyMesh::Check(int&)
{
  return VYR_NOT_YET("VyrQelStCopyMesh::Check");
}

HRESULT VyrQelStCopyMesh::Dump()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::Dump");
}

HRESULT VyrQelStCopyMesh::VisuAnalyzeManualCopy()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::VisuAnalyzeManualCopy");
}

HRESULT VyrQelStCopyMesh::ComputeCopy()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::ComputeCopy");
}

HRESULT VyrQelStCopyMesh::LoadSourceMesh()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::LoadSourceMesh");
}

HRESULT VyrQelStCopyMesh::GetLinkedNodes()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::GetLinkedNodes");
}

HRESULT VyrQelStCopyMesh::GetTargetPattern()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::GetTargetPattern");
}

HRESULT VyrQelStCopyMesh::AddTargetContourNodes()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::AddTargetContourNodes");
}

HRESULT VyrQelStCopyMesh::ComputeTargetDisplacementCoordinates(const double*, double*)
{
  return VYR_NOT_YET("VyrQelStCopyMesh::ComputeTargetDisplacementCoordinates");
}

HRESULT VyrQelStCopyMesh::LocatePointsOnGeometry()
{
  return VYR_NOT_YET("VyrQelStCopyMesh::LocatePointsOnGeometry");
}

HRESULT VyrQelStCopyMesh::GenerateTargetNodesAndElements(VyrIQelStPartition*, VyrQelPointOnSupport**)
{
  return VYR_NOT_YET("VyrQelStCopyMesh::GenerateTargetNodesAndElements");
}

int VyrQelStHoleLayerTable::FindHoleInd(unsigned int) const
{
  VYR_NOT_YET("VyrQelStHoleLayerTable::FindHoleInd");
  return 0;
}

VyrQelStHolePartitionning::VyrQelStHolePartitionning(VyrIQelStudio*)
{
  VYR_NOT_YET("VyrQelStHolePartitionning::VyrQelStHolePartitionning");
}

VyrQelStHolePartitionning::~VyrQelStHolePartitionning()
{
  VYR_NOT_YET("VyrQelStHolePartitionning::~VyrQelStHolePartitionning");
}

HRESULT VyrQelStHolePartitionning::Analyze(VyrBaseUnknown*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStHolePartitionning::Analyze");
}

HRESULT VyrQelStHolePartitionning::LoadDomains()
{
  return VYR_NOT_YET("VyrQelStHolePartitionning::LoadDomains");
}

HRESULT VyrQelStHolePartitionning::ComputeHolePartitionning()
{
  return VYR_NOT_YET("VyrQelStHolePartitionning::ComputeHolePartitionning");
}

HRESULT VyrQelStHolePartitionning::Compute(VyrBaseUnknown*, VyrIQelStPartition*)
{
  return VYR_NOT_YET("VyrQelStHolePartitionning::Compute");
}

HRESULT VyrQelStHolePartitionning::AddHoleSpecs()
{
  return VYR_NOT_YET("VyrQelStHolePartitionning::AddHoleSpecs");
}

HRESULT VyrQelStHolePartitionning::UpdateFeatureSupports()
{
  return VYR_NOT_YET("VyrQelStHolePartitionning::UpdateFeatureSupports");
}

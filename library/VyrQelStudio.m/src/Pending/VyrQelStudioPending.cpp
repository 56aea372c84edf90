// Operations of the studio that are not built yet: each logs once and answers "not implemented"
// (E_NOTIMPL, null, 0 or false). `git grep VYR_NOT_YET` lists them.
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStCopyAnalysis.h"
#include "VyrQelStCopyMesh.h"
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

// Answers calls on VyrQelStCopyAnalysis and VyrQelStCopyMesh without doing any analysis or copy.
// Each body reports its own qualified name through VYR_NOT_YET; methods that return an HRESULT
// pass its result on, while the constructors, the destructors and the two status getters drop it.
// No body reads an argument, touches a member or calls another method, so there is no order of
// calls to keep. Output arguments are not written, so a caller has to test the result before
// reading them.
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
  // Both partition pointers keep the values the caller gave them, so they should be set to null
  // before the call.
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
  // The studio pointer is not kept and no reference is taken on it, so this object does not
  // prolong the studio's life.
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
  // The return type is an enum and not an HRESULT, so the value 0 is cast to OpStatus. It carries
  // no verdict on the topology.
  return static_cast<VyrQelStCopyMesh::OpStatus>(0);
}

VyrQelStCopyMesh::OpStatus VyrQelStCopyMesh::GeometricalStatus()
{
  VYR_NOT_YET("VyrQelStCopyMesh::GeometricalStatus");
  return static_cast<VyrQelStCopyMesh::OpStatus>(0);
}

HRESULT VyrQelStCopyMesh::Execute()
{
  // The steps further down, from ComputeCopy to GenerateTargetNodesAndElements, are not called
  // from here; each reports only when it is called itself.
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
  // The second array is the writable one and is left as it was, so its contents are not derived
  // from the first.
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

/*
 * Moves the topology manager to a given surface mesh step and, from VyrQelStepClusteringDone on,
 * also calls its DoConcatenation. The step comes from SetOperands or from a record, and Run
 * applies it in both cases.
 */
#include "VyrQelTopOperStep.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperStep, VyrQelTopOperator, "VyrQelTopOperator099");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperStep);

namespace
{
// The highest step UnStream accepts, itself included: 99 passes, 100 is refused.
constexpr unsigned kHighestStep = 99;
}

VyrQelTopOperStep::VyrQelTopOperStep() : VyrQelTopOperator(99)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperStep::SetOperands(VyrQelSurfaceMeshStep step)
{
  _Step = static_cast<unsigned>(step);
  Reset();
}

HRESULT VyrQelTopOperStep::InternalCheck() { return S_OK; }

HRESULT VyrQelTopOperStep::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->SetStep(static_cast<VyrQelSurfaceMeshStep>(_Step));
  // From the clustering on, edge edits concatenate again.
  if (_Step >= VyrQelStepClusteringDone)
    manager->DoConcatenation();
  return S_OK;
}

void VyrQelTopOperStep::Stream()
{
  StreamOperatorVersion();
  // _Step is unsigned but the record holds a signed int, so a converted copy is streamed.
  const int step = static_cast<int>(_Step);
  StreamInt(&step);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Step%9u MaxOp%9u\n", IsA(), _Step,
                                         GetMaxStreamNumber());
  if (_Step == VyrQelStepAutoSimplifRunning)
    VyrQelTraceServices::_MshRef->TraPrint("\nSimplification topology step\n");
  else if (_Step == VyrQelStepPostMeshSimplifRunning)
    VyrQelTraceServices::_MshRef->TraPrint("\nPost meshing topology simplification step\n");
}

HRESULT VyrQelTopOperStep::UnStream()
{
  // Cleared first, so that a refused record leaves step 0 and not the one set before.
  _Step = 0;
  Reset();
  UnStreamOperatorVersion(4);
  const int step = UnStreamInt();
  // The sign is tested before the cast, which would turn -1 into a huge unsigned value.
  if (step < 0 || static_cast<unsigned>(step) > kHighestStep)
    return E_FAIL;
  _Step = static_cast<unsigned>(step);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Step%9u MaxOp%9u\n", IsA(), _Step,
                                         GetMaxStreamNumber());
  return S_OK;
}

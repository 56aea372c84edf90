/*
 * Runs feature recognition on the faces of a topology and keeps the request as a recorded
 * operation. SetOperands stores the feature types, Run passes them to the recognition together
 * with the algorithms' feature manager, and Stream and UnStream carry them through a record. The
 * record version decides whether the types stand in the record or are worked out again while it is
 * read.
 */
#include "VyrQelTopOperComputeFeatures.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperComputeFeatures, VyrQelTopOperator, "VyrQelTopOperator015");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperComputeFeatures);

VyrQelTopOperComputeFeatures::VyrQelTopOperComputeFeatures() : VyrQelTopOperator(15)
{
  SetRecordVersions(2, 2);
  Reset();
}

void VyrQelTopOperComputeFeatures::SetOperands(int recordVersion, std::uint32_t featureTypes)
{
  SetRecordVersions(recordVersion, 2);
  _FeatureTypes = featureTypes;
  Reset();
}

// Whatever failure code the step check gives, the caller sees E_FAIL.
HRESULT VyrQelTopOperComputeFeatures::InternalCheck()
{
  return FAILED(CheckStep(VyrQelStepTopologyDefinition, VyrQelStepRemoved)) ? E_FAIL : S_OK;
}

HRESULT VyrQelTopOperComputeFeatures::Run()
{
  // A replayed record recomputes nothing: the features come back with their own records.
  if (IsUnStreamActive())
    return S_OK;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  // A topology without faces has nothing to recognise and counts as success, so the feature
  // manager is not asked for.
  if (manager->GetNumberOfFace() == 0)
    return S_OK;
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!features)
    return VYR_FAIL("the algorithms have no feature manager");
  VyrQelTopFeatureAlgorithms recognition;
  recognition.Initialize(features, _FeatureTypes);
  recognition.Build();
  return S_OK;
}

void VyrQelTopOperComputeFeatures::Stream()
{
  StreamOperatorVersion();
  // This test must agree with the one in UnStream: a version 2 record holds one unsigned value
  // after the operator version, a version 1 record holds none, and reading one there would eat
  // into the data that follows.
  if (GetRecordVersion() > 1)
  {
    const unsigned types = _FeatureTypes;
    StreamUnsignedInt(&types);
  }
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Version %5d Status %9u MaxOp%9u\n", IsA(),
                                         GetRecordVersion(), _FeatureTypes, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperComputeFeatures::UnStream()
{
  UnStreamOperatorVersion(2);
  _FeatureTypes = 0;
  if (GetRecordVersion() < 2)
  {
    VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
    if (!algorithms)
      return E_UNEXPECTED;
    const HRESULT result = VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 0, _FeatureTypes);
    if (FAILED(result))
      return result;
  }
  else
  {
    _FeatureTypes = UnStreamUnsignedInt();
  }
  VyrQelTraceServices::_MshRef->TraPrint("UnStream   %-40s Version %5d Status %9u MaxOp%9u\n", IsA(),
                                         GetRecordVersion(), _FeatureTypes, GetMaxStreamNumber());
  return S_OK;
}

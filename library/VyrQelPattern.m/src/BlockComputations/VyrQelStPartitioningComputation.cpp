// The frame of the block computations: what they read of the studio before they cut a face, and the
// block type of every partition they make or classify.
#include "VyrQelStPartitioningComputation.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>

namespace
{
constexpr int kMapSize = 32;
constexpr int kMapGrowth = 100;
constexpr int kAnswerEntries = 2;  // the criteria set answers with one entry for "QD4" and one other

// The value of a criterion for linear quadrangles, taken only from an answer of exactly two entries:
// the first entry's when it is that of "QD4", else the second's. 0 otherwise.
double QuadrangleValue(VyrIQelCriteriaSet* set, const char* name, const VyrIQelConnectivity* quadrangle)
{
  const VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(name);
  if (!criterion)
    return 0.0;
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  if (FAILED(set->GetRecords(criterion, count, records)) || count != kAnswerEntries || !records)
    return 0.0;
  return records[0].Connectivity == quadrangle ? records[0].FirstLimit : records[1].FirstLimit;
}
}  // namespace

VyrQelStPartitioningComputation::~VyrQelStPartitioningComputation()
{
  Partition = nullptr;
  if (Studio)
    Studio->Release();
  Studio = nullptr;
}

HRESULT VyrQelStPartitioningComputation::Init(VyrIQelStudio* studio, VyrIQelStPartition* partition,
                                              double meshSize)
{
  if (!studio || !partition)
    return E_INVALIDARG;
  // Every cut steps or divides by the mesh size: refuse one that cannot serve.
  if (!std::isfinite(meshSize) || meshSize <= 0.0)
    return E_INVALIDARG;
  // A second Init keeps one reference only.
  studio->AddRef();
  if (Studio)
    Studio->Release();
  Studio = studio;

  MinMeshSize = 0.0;
  MaxMeshSize = 0.0;
  MinAngleQD4Value = 0.0;
  MaxAngleQD4Value = 0.0;
  MeshSize = meshSize;
  Partition = partition;

  double size = 0.0;
  Studio->GetMeshSizes(size, MinMeshSize, MaxMeshSize);
  VyrQelTraceServices::_Print->TraPrint("MinMeshSize : %2.2f\n", MinMeshSize);
  VyrQelTraceServices::_Print->TraPrint("MaxMeshSize : %2.2f\n", MaxMeshSize);

  VyrIQelCriteriaSet* criteria = Studio->GetCriteriaSet();
  if (!criteria)
    return E_UNEXPECTED;
  const VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  MinAngleQD4Value = QuadrangleValue(criteria, "MinAngle", quadrangle);
  MaxAngleQD4Value = QuadrangleValue(criteria, "MaxAngle", quadrangle);
  VyrQelTraceServices::_Print->TraPrint("MinAngleQD4Value : %3.2f\n", MinAngleQD4Value);
  VyrQelTraceServices::_Print->TraPrint("MaxAngleQD4Value : %3.2f\n", MaxAngleQD4Value);

  PartitionTypes.Initialize(kMapSize, kMapGrowth);
  PartitionTypes.Add(partition, 0);

  VyrIQelStudio* owner = partition->GetStudio();
  if (!owner)
    return VYR_FAIL("the partition has no studio");
  ObjectNumber = 0;
  for (VyrIQelStPartition* each = owner->GetFirstPartition(); each; each = each->GetNext())
    if (each->GetTag() > ObjectNumber)
      ObjectNumber = each->GetTag();
  return S_OK;
}

HRESULT VyrQelStPartitioningComputation::GetPartitionType(VyrIQelStPartition* partition, int& type)
{
  if (!partition)
    return E_INVALIDARG;
  PartitionTypes.Lookup(partition, type);
  return S_OK;
}

// The checks a spec makes of the mesh it has made (sizes, element quality, orientation and flow),
// the face partitions around an edge partition and the proximities between the specification's edge
// partitions. Concrete specs may refine them.
#include "VyrQelExtIStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"


namespace
{
constexpr double kIrregularFlow = 0.5;  // omicron above which the flow is irregular...
constexpr double kMostlyBad = 0.9;      // ...when this share of the elements is rated bad too
constexpr int kQuadrangleEdges = 4;

// Values of the mode argument of CheckMeshQuality. QuadranglesOnly includes the regularity test,
// because that test runs for any mode other than FilterOnly.
enum CheckMode : int
{
  FilterOnly = 0,
  WithRegularity = 1,
  QuadranglesOnly = 2,
};
}  // namespace

namespace
{
// What the three element checks share: the face partitions of an up-to-date 2D spec, and their
// faces visited while the verdict holds. S_FALSE when there is nothing to check.
template <class PartitionVisit, class FaceVisit>
HRESULT VisitMeshedFaces(VyrQelExtIStSpec& spec, bool& ok, PartitionVisit&& partitionVisit, FaceVisit&& faceVisit)
{
  // The visitors clear this same flag, which ends both loops. It starts true, so a spec with
  // nothing to check passes.
  ok = true;
  if (!spec.GetStudio())
    return E_FAIL;
  if (spec.GetSupportDimension() != 2)
    return S_OK;
  int upToDate = 0;
  // The result can be ignored: on failure upToDate stays 0 and the check ends with S_FALSE.
  spec.IsMeshUpToDate(upToDate);
  if (!upToDate)
    return S_FALSE;
  VyrQelStListOfPartitions partitions;
  spec.GetPartitions(partitions);
  partitions.FilterDimension(2);
  if (partitions.GetNumberOf() == 0)
    return S_FALSE;
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!ok)
      break;
    // Runs before the faces, so a partition rejected as a whole has none of its faces visited.
    partitionVisit(partition);
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face && ok; face = face->GetNext())
      faceVisit(face);
  }
  return S_OK;
}

void NoPartitionVisit(VyrIQelStPartition*) {}
void NoFaceVisit(VyrQelStObject*) {}
}  // namespace

HRESULT VyrQelExtIStSpec::CheckMeshSizes(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  double size = 0.0;
  int count = 0;
  // MeshSize comes first and SizeValue is the fallback, each used if it holds at least one value.
  // With neither there is no size to compare with, and the check succeeds.
  if (SUCCEEDED(GetNumberOfValues("MeshSize", count)) && count > 0)
    VYR_TRY(GetLocalSpecification("MeshSize", 1, &size));
  else if (count = 0; SUCCEEDED(GetNumberOfValues("SizeValue", count)) && count > 0)
    VYR_TRY(GetLocalSpecification("SizeValue", 1, &size));
  else
    return S_OK;
  VyrQelStListOfPartitions partitions;
  GetPartitions(partitions);
  // The partitions were found through the spec's own studio, while the sizes are checked by the
  // studio passed in. The one nominal size fills all three size arguments.
  for (VyrIQelStPartition* partition : partitions)
    if (partition && IsExclusivePartition(partition))
      studio->CheckMeshSizes(size, size, size, partition);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::CheckMeshQuality(VyrQelStQualityFilter* filter, bool& ok, int mode)
{
  ok = true;
  if (!filter)
    return E_INVALIDARG;
  // Tested here as well as in VisitMeshedFaces because the evaluator is built from the studio
  // before that call.
  if (!GetStudio())
    return VYR_FAIL("the spec has no studio");
  VyrQelStQualityEvaluator evaluator(GetStudio());
  return VisitMeshedFaces(*this, ok, NoPartitionVisit, [&](VyrQelStObject* face) {
    short nbEdges = 0;
    face->GetFathers(nbEdges);
    // A triangle, with 3 edges, fails the check in this mode.
    if (mode == QuadranglesOnly && nbEdges != kQuadrangleEdges)
      ok = false;
    // Starting afresh for each face makes the verdict rest on that element alone.
    evaluator.Init();
    evaluator.AddElement(face);
    evaluator.Evaluate();
    // The filter picks out the elements to reject: a selected face fails the check.
    if (const VyrQelStQEInfo* summary = evaluator.GetInfos();
        summary && VyrQelStQualityEvaluator::IsSelected(summary, filter))
      ok = false;
    else if (ok && mode != FilterOnly)
    {
      // Reached when the face has passed the tests above and the mode asks for more; one
      // irregularity is enough to fail it.
      int irregular = 0;
      int type = 0;
      VyrQelStListOfObjects around;
      VyrQelStTriasRegularity(static_cast<VyrQelStFace*>(face), irregular, type, around);
      ok = irregular == 0;
    }
  });
}

HRESULT VyrQelExtIStSpec::CheckMeshOrientation(bool& ok)
{
  ok = true;
  if (!GetStudio())
    return E_FAIL;
  VyrQelStQualityEvaluator evaluator(GetStudio());
  return VisitMeshedFaces(*this, ok, NoPartitionVisit, [&](VyrQelStObject* face) {
    // The evaluator is shared by the faces, so it is emptied before each one; the first badly
    // oriented face ends the visit.
    evaluator.Init();
    evaluator.AddElement(face);
    int good = 1;
    double measure = 0.0;
    evaluator.ComputeOrientation(good, measure, 0);
    if (!good)
      ok = false;
  });
}

HRESULT VyrQelExtIStSpec::CheckMeshFlow(bool& ok)
{
  // May be null here: VisitMeshedFaces returns E_FAIL before the visitor could use it.
  VyrIQelStudio* studio = GetStudio();
  return VisitMeshedFaces(
    *this, ok,
    [&](VyrIQelStPartition* partition) {
      int triangles = 0;
      int quadrangles = 0;
      int bad = 0;
      double worst = 0.0;
      double average = 0.0;
      double regularity = 0.0;
      double lambda = 0.0;
      VyrQelStAnalyzeMesh::AnalyzeMesh(partition, triangles, quadrangles, bad, worst, average, regularity, lambda);
      double omicron = 0.0;
      VyrQelStAnalyzeMesh::ComputeOmicron(studio, partition, omicron);
      const int elements = triangles + quadrangles;
      // Without elements the share is 0, which avoids a division by zero. Both limits must be
      // exceeded: omicron 0.6 with 95 bad of 100 gives 0.95 and fails, whereas 90 bad of 100 gives
      // 0.9 and passes.
      const double ratio = elements > 0 ? static_cast<double>(bad) / elements : 0.0;
      if (omicron > kIrregularFlow && ratio > kMostlyBad)
        ok = false;
    },
    NoFaceVisit);
}

HRESULT VyrQelExtIStSpec::Get2DSupport(VyrIQelStPartition* partition, VyrQelStListOfPartitions& faces)
{
  faces.Reset();
  if (!partition || partition->GetDimension() != 1)
    return E_INVALIDARG;
  unsigned int n = 0;
  // The sons of an edge partition are taken as its faces. FindOrAdd lists a face once even if it
  // appears twice among them.
  VyrIQelStPartition** sons = partition->GetSons(n);
  for (unsigned int i = 0; sons && i < n; ++i)
    if (sons[i])
      faces.FindOrAdd(sons[i]);
  return S_OK;
}

HRESULT VyrQelExtIStSpec::ComputeProximities(double distance, int mode, double* result, const char* name)
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  // Each link of the chain is tested, so a missing studio, manager or mesher ends in E_FAIL before
  // partitions are read.
  VyrQelSt1DMesherManager* mesher1D = manager ? manager->Get1DMesherManager() : nullptr;
  if (!mesher1D)
    return E_FAIL;
  VyrQelStListOfPartitions partitions;
  GetPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
  {
    // Partitions of other dimensions are passed over, so Get2DSupport below cannot refuse its
    // argument.
    if (!partition || partition->GetDimension() != 1)
      continue;
    VyrQelStListOfPartitions supports;
    Get2DSupport(partition, supports);
    // Each edge is coordinated as well as it can be; one that cannot does not stop the others.
    mesher1D->ComputeProximities(partition, supports, distance, mode, result, name);
  }
  return S_OK;
}

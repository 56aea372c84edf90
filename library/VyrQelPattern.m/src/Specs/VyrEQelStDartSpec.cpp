// The dart specification: its state, the meshing of the dart face through its work studio, the
// record of the dart's chain, ends and curve for the optimisation passes, the quality retries after
// the update and the statistics of the pattern.
#include "VyrEQelStDartSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStBlockSteps.h"
#include "VyrQelStDartComputation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrEQelStDartSpec, VyrQelStPartitioningSpec, VyrEQelStDartSpec::kLateType,
                     VyrEQelStDartSpec::kObjLateType, VyrEQelStDartSpec::kMemoryLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStDartSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStDartSpec";
constexpr const char* kStatisticsTable = "RECOGNIZE_DART";
constexpr const char* kMappedFreeType = "VyrQelStudioMappedFreeSpecObj";
constexpr int kNbCorners = 4;
// Column for failed updates. It sits just before columns 8 to 15, which DumpStatistics fills in
// the same table, so a change of numbering has to cover both places.
constexpr int kFailedColumn = 7;

// Gives null both when there is no statistics object and when it is inactive, so a caller can
// fetch and test it in a single if.
VyrQelStatsTraces* ActiveStatistics()
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  return stats && stats->IsActive() ? stats : nullptr;
}

void Print(const char* status)
{
  VyrQelTraceServices::_Print->TraPrint("Status : %s\n", status);
}
}  // namespace

VyrEQelStDartSpec::VyrEQelStDartSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetMeshMethod(VyrString(kMeshMethod));
}

VyrEQelStDartSpec::~VyrEQelStDartSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  _Configuration = kNoConfiguration;
  _NbCorners = 0;
  _LengthThreshold = kNoThreshold;
  _DartCurvePoints.clear();
  // The spec holds one reference on the curve that OptimizeMeshConfiguration builds and gives it
  // up here. The chain and the end nodes are merely forgotten, since they point at mesh objects.
  if (_DartCurve)
    _DartCurve->Release();
  _DartCurve = nullptr;
  _DartChain.Reset();
  _EndA = _EndB = nullptr;
}

// The answer lies in state, not in the return code: an invalid spec gives S_OK too. The state is
// raised step by step, so an early return leaves the last level reached: valid needs a list
// without nulls, a single face and a support that passes the check.
HRESULT VyrEQelStDartSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return S_OK;
  for (VyrIQelStPartition* partition : partitions)
    if (!partition)
      return S_OK;
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  bool valid = false;
  if (!face || FAILED(VyrQelStDartComputation::CheckSupportValidity(face, valid)) || !valid)
    return S_OK;
  state = VyrQelStSpecValid;
  // One partition below VyrQelStMeshMeshed is enough to keep the spec at valid.
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

// With a partition given, DefaultMesh does the work. With null, the dart face is meshed in a work
// studio and brought over in a fixed order: mark the edges, export, translate the dart data,
// count, release.
HRESULT VyrEQelStDartSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return DefaultMesh(partition);
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("a dart spec has no studio");
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return VYR_FAIL("a dart spec holds other than one face");

  VyrIQelStudio* work = nullptr;
  // A face whose support fails the validity check gives S_OK with no work studio, so both the
  // result and the pointer are tested.
  if (SUCCEEDED(UpdateMeshInWorkStudio(face, work)) && work)
  {
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    {
      // Edges are marked where the work partition stands for a real partition of dimension 1.
      // Partitions without a real counterpart are passed over. The marking has to precede the
      // export that reads it.
      auto* real = static_cast<VyrIQelStPartition*>(p->GetExported());
      if (!real || real->GetDimension() != 1)
        continue;
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edge->Exportable(1);
    }
    // What the export brought over is the mesh the optimisation passes and the statistics judge,
    // also when it stopped part way.
    work->Export(1);
    // Has to run between the export and the release: RecordDartData left pointers to nodes of the
    // work studio, which must be swapped for their real counterparts while those nodes still
    // exist.
    TranslateDartData();
    // These counts are the reference against which DumpStatistics later decides whether the
    // pattern was lost.
    ComputeMeshCounts(face, _RefNbFaces, _RefNbQuads, _RefNbTriangles, _RefNbEdges, _RefNbNodes);
  }
  ReleaseWorkStudio(work);
  return UpdateTimeStamp();
}

// Splits the face into blocks, prepares each one by its type and then meshes the work studio as a
// whole. On success the caller owns workStudio and must release it. On failure it stays null.
HRESULT VyrEQelStDartSpec::UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio)
{
  workStudio = nullptr;
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  bool valid = false;
  if (FAILED(VyrQelStDartComputation::CheckSupportValidity(face, valid)) || !valid)
    return S_OK;

  int count = 0;
  if (FAILED(GetNumberOfValues(VyrUnicodeString("SizeValue"), count)) || count < 1)
    return VYR_FAIL("a dart spec has no size");
  double size = 0.0;
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  // The four corner tags; a spec without exactly four cannot place the dart.
  int nbCorners = 0;
  if (FAILED(GetNumberOfValues(VyrUnicodeString("Corners"), nbCorners)) || nbCorners != kNbCorners)
    return VYR_FAIL("a dart spec needs four corners");
  // The count was checked to equal the size of this array, so the read that follows fills it
  // without running past its end.
  int corners[kNbCorners] = {0, 0, 0, 0};
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("Corners"), kNbCorners, corners));
  VyrRawCollint cornerTags;
  for (int corner : corners)
    cornerTags.Append(corner);

  VyrIQelStudio* work = nullptr;
  // Failing exits from here on go through this lambda, which counts and prints the failure and
  // passes the code on. It captures work by reference, so it releases the studio that is created
  // after the lambda is defined.
  const auto failure = [&](HRESULT result) {
    if (VyrQelStatsTraces* stats = ActiveStatistics())
      stats->SumColumnAttrValue(kStatisticsTable, kFailedColumn, "NbFailed", 1, "SUM", "", 1);
    VyrQelTraceServices::_Print->TraPrint("VyrQelStDartSpec::Update mesh failed for partition %u \n",
                                          face->GetTag());
    ReleaseWorkStudio(work);
    return result;
  };

  if (FAILED(CreateWorkStudio(face, work)) || !work)
    return failure(E_FAIL);
  VyrIQelStPartition* workFace = work->FindStPartition(face);
  if (!workFace)
    return failure(E_FAIL);

  VyrQelStDartComputation computation;
  if (FAILED(computation.Init(studio, workFace, size, cornerTags)))
    return failure(E_FAIL);
  if (const HRESULT computed = computation.Compute(); FAILED(computed))
    return failure(computed);

  if (const HRESULT specified = VyrQelStBlockSteps::SpecifyEdgeCounts(*this, work, computation); FAILED(specified))
    return failure(specified);

  // The blocks.
  const double meshSize = studio->GetMeshSize();
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() != 2)
      continue;
    int type = 0;
    computation.GetPartitionType(p, type);
    VyrQelStListOfPartitions blockCorners(4);
    computation.GetSubPartitions(p, blockCorners);
    // A three-sided block is meshed at once by MeshPart, and a NoPattern block gets no spec. The
    // other types get a sub spec, carried out later when the specs manager updates the mesh.
    if (type == VyrQelStDartComputation::ThreeSided)
    {
      Print("Dart");
      if (const HRESULT meshed = MeshPart(p, blockCorners); FAILED(meshed))
        return failure(meshed);
    }
    else if (type == VyrQelStDartComputation::NoPattern)
      Print("NoSpec");
    else
    {
      VyrQelStListOfPartitions on(1);
      on.Add(p);
      // Type 1 gives propagation 1 and forceMapped 1, type 2 gives 1 and 0, and the remaining
      // types give 0 and 0.
      const int propagation = type == 1 || type == 2 ? 1 : 0;
      const int forceMapped = type == 1 ? 1 : 0;
      VyrIQelStSpec* spec = nullptr;
      int incompatible = 0;
      HRESULT made = CreateSubSpec(work, kMappedFreeType, on, meshSize, 0, 0, propagation, forceMapped, 0, 0, 0,
                                   spec, incompatible, blockCorners, 0);
      // A sub spec that was made but reported as incompatible is requested once more with the same
      // arguments. A failed creation is not repeated.
      if (SUCCEEDED(made) && incompatible)
        made = CreateSubSpec(work, kMappedFreeType, on, meshSize, 0, 0, propagation, forceMapped, 0, 0, 0, spec,
                             incompatible, blockCorners, 0);
      if (FAILED(made))
        return failure(made);
      Print(spec ? kMappedFreeType : "NoSpec");
    }
  }

  // The real face starts with both optimisation switches off; OptimizeMeshConfiguration turns them
  // on where a pass needs them.
  face->ResetAttributes();
  face->SetSmoothable(0, 0);
  face->SetTopoOptimizable(0, 0);

  // The boundary edges already meshed stay as they are while the work studio meshes.
  VyrQelStListOfPartitions frozen(10);
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 1 && p->IsFrozen())
    {
      frozen.Add(p);
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edge->Freeze(0);
    }

  VyrQelStSpecsManager* specs = work->GetSpecManager();
  if (!specs)
    return failure(VYR_FAIL("the work studio has no specs manager"));
  if (const HRESULT meshed = specs->UpdateMesh(nullptr, 1); FAILED(meshed))
    return failure(meshed);
  // The computation is a local of this method, so its chain, ends and curve have to be taken over
  // before it returns.
  RecordDartData(&computation);
  for (VyrIQelStPartition* p : frozen)
  {
    for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      // These edges were frozen just before the meshing, so one found unfrozen means the meshing
      // altered it. The result is then dropped with the work studio and never reaches the real
      // mesh.
      if (!edge->IsFrozen())
        return failure(VYR_FAIL("a frozen boundary edge was changed by the work studio's mesh"));
      edge->UnFreeze();
    }
    p->UnFreeze();
  }
  workStudio = work;
  return S_OK;
}

HRESULT VyrEQelStDartSpec::RecordDartData(VyrQelStDartComputation* computation)
{
  if (!computation)
    return E_INVALIDARG;
  _NbCorners = computation->NbCorners;
  _Configuration = computation->Configuration;
  VyrQelTessCurve* curve = nullptr;
  VyrQelStObject* start = nullptr;
  VyrQelStObject* end = nullptr;
  _DartChain.Reset();
  // The result is kept aside so that ends and points are stored in either case. Without a curve
  // the point list stays empty, and OptimizeMeshConfiguration then builds no curve.
  const HRESULT read = computation->GetMeshData(curve, _DartChain, start, end);
  _EndA = static_cast<VyrQelStNode*>(start);
  _EndB = static_cast<VyrQelStNode*>(end);
  _DartCurvePoints.clear();
  if (curve)
    for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
    {
      double xyz[3];
      curve->GetCoordinatesAt(i, xyz);
      // Points are stored flat, three doubles each: a curve of 5 points gives 15 values, and the
      // passes divide by 3 to get the count back.
      _DartCurvePoints.insert(_DartCurvePoints.end(), xyz, xyz + 3);
    }
  return read;
}

// Swaps the recorded work studio objects for real ones. An edge is not mapped directly: its two
// nodes are, and the real edge between them is looked up. The order of the chain is kept, as
// TreatEnds takes its first and last edges for the ends.
HRESULT VyrEQelStDartSpec::TranslateDartData()
{
  const auto counterpart = [](VyrQelStNode* node) {
    return node ? static_cast<VyrQelStNode*>(node->GetExported()) : nullptr;
  };
  _EndA = counterpart(_EndA);
  _EndB = counterpart(_EndB);
  VyrQelStListOfObjects chain(_DartChain.GetNumberOf() + 1);
  for (VyrQelStObject* object : _DartChain)
  {
    VyrQelStListOfObjects nodes(2);
    if (!object || FAILED(object->GetComposition(nodes)) || nodes.GetNumberOf() != 2)
      continue;
    VyrQelStObject* real[2] = {counterpart(static_cast<VyrQelStNode*>(nodes[0])),
                               counterpart(static_cast<VyrQelStNode*>(nodes[1]))};
    // An edge without two real nodes is dropped, so the translated chain can be shorter than the
    // recorded one, or empty.
    if (!real[0] || !real[1])
      continue;
    if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, real, nullptr))
      chain.Add(edge);
  }
  _DartChain = chain;
  return S_OK;
}

HRESULT VyrEQelStDartSpec::AfterUpdate()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("a dart spec has no studio");
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return VYR_FAIL("a dart spec holds other than one face");
  studio->ResetActivePartition(0);
  int before = 0;
  int after = 0;
  int neighbourBefore = 0;
  int neighbourAfter = 0;
  OptimizeElements(face, studio, 0, before, after, neighbourBefore, neighbourAfter);
  // Nothing is printed when neither the face nor its neighbours had bad elements before the
  // retries.
  if (before != 0 || neighbourBefore != 0)
    VyrQelTraceServices::_Print->TraPrint(
        "VyrEQelStDartSpec::AfterUpdate for partition %u, nbBadsBefore=%i, nbBadsAfter=%i, "
        "nbBadsNeighborBefore=%i, nbBadsNeighborAfter=%i \n",
        face->GetTag(), before, after, neighbourBefore, neighbourAfter);
  return S_OK;
}

HRESULT VyrEQelStDartSpec::ResetComputation()
{
  _Configuration = kNoConfiguration;
  _NbCorners = 0;
  _RefNbFaces = _RefNbQuads = _RefNbTriangles = _RefNbEdges = _RefNbNodes = 0;
  _LengthThreshold = kNoThreshold;
  _DartCurvePoints.clear();
  if (_DartCurve)
    _DartCurve->Release();
  // Cleared right after the release, because the object lives on and the next pass or the
  // destructor would otherwise release the curve twice.
  _DartCurve = nullptr;
  _DartChain.Reset();
  _EndA = _EndB = nullptr;
  return VyrQelStPartitioningSpec::ResetComputation();
}

HRESULT VyrEQelStDartSpec::DumpStatistics()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("a dart spec has no studio");
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return VYR_FAIL("a dart spec holds other than one face");
  int counts[5] = {0, 0, 0, 0, 0};
  ComputeMeshCounts(face, counts[0], counts[1], counts[2], counts[3], counts[4]);
  int bad = 0;
  int minHeight = 0;
  int maxLength = 0;
  int minAngle = 0;
  int maxAngle = 0;
  int warpAngle = 0;
  int jacobian = 0;
  CheckPartitionQuality(studio, face, bad, minHeight, maxLength, minAngle, maxAngle, warpAngle, jacobian);
  // One differing count is enough: a reference of 12 quads against 11 now gives PatternLost 1 even
  // if the other four agree. TreatEnds refreshes the reference after a collapse of its own, so
  // that change does not count as a loss.
  const bool lost = counts[0] != _RefNbFaces || counts[1] != _RefNbQuads || counts[2] != _RefNbTriangles ||
                    counts[3] != _RefNbEdges || counts[4] != _RefNbNodes;
  if (VyrQelStatsTraces* stats = ActiveStatistics())
  {
    // The MinLength column takes the minimum height count, not a separate length count.
    const struct
    {
      int column;
      const char* name;
      int value;
    } columns[] = {{8, "NbBads", bad},          {9, "PatternLost", lost ? 1 : 0}, {10, "MinLength", minHeight},
                   {11, "MaxLength", maxLength}, {12, "MinAngle", minAngle},       {13, "MaxAngle", maxAngle},
                   {14, "WarpAngle", warpAngle}, {15, "GaussJacobian", jacobian}};
    for (const auto& column : columns)
      stats->SumColumnAttrValue(kStatisticsTable, column.column, column.name, column.value, "SUM", "", 1);
  }
  return S_OK;
}

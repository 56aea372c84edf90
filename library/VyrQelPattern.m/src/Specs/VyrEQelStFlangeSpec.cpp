// The flange specification: the flange face copied into a work studio and cut into blocks by the
// flange computation; row blocks get mapped-free specs, edges with imposed counts distributions, a
// transition block is meshed at once with the part pattern, the rest by the work studio's default
// spec; the result is exported back, and the surroundings of a transition smoothed afterwards.
#include "VyrEQelStFlangeSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelSort.h"
#include "VyrQelStBlockSteps.h"
#include "VyrQelStFace.h"
#include "VyrQelStFlangeComputation.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrString.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <vector>

// Meshes one flange face in a temporary work studio and brings the result back. UpdateMesh drives
// the work: a copy of the face is cut into blocks, these get sub-specs or are meshed at once, the
// work studio meshes the rest, and the mesh is exported before the studio is released. An optimise
// flag and a list of recorded nodes carry the outcome on to OptimizeMesh, which does nothing
// unless the last update recorded a transition. The recorded nodes must be exchanged for their
// exported counterparts while the work studio still exists.
VYR_DEFINE_EXTENSION(VyrEQelStFlangeSpec, VyrQelStPartitioningSpec, VyrEQelStFlangeSpec::kLateType,
                     VyrEQelStFlangeSpec::kObjLateType, VyrEQelStFlangeSpec::kMemoryLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStFlangeSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStFlangeSpec";
constexpr const char* kMappedFreeType = "VyrQelStudioMappedFreeSpecObj";
constexpr const char* kDistributionType = "VyrQelStudioDistributionSpecObj";
constexpr const char* kBestMeshType = "VyrQelStBestMeshSpecObj";
constexpr const char* kStatisticsTable = "RECOGNIZE_FLANGE";
constexpr int kBalancedTransition = 2;  // the edge counts on both sides of a plain transition differ by two
constexpr int kMaxFreeBlocks = 2;

using Type = VyrEQelStFlangeSpec::BlockType;

void PrintStatus(const char* status) { VyrQelTraceServices::_Print->TraPrint("Status : %s\n", status); }

HRESULT SmoothOnce(VyrIQelStPartition* face, int mode)
{
  int attempted = 0;
  int executed = 0;
  return VyrQelStSmooth::Smooth(face, attempted, executed, 1, static_cast<VyrQelStSmooth::SmoothMode>(mode),
                                1, nullptr, static_cast<VyrQelStSmooth::SupportMode>(0));
}

// How the blocks of a decomposition are meshed, counted by type.
struct BlockCounts
{
  int forced = 0;
  int rows = 0;
  int free = 0;

  // Rows forced somewhere, or a single row block, with few blocks left to the default spec.
  bool Keep() const { return free <= kMaxFreeBlocks && (forced > 0 || (rows == 1 && free == 0)); }
};
}  // namespace

VyrEQelStFlangeSpec::VyrEQelStFlangeSpec() : _RecordedNodes(10)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetMeshMethod(VyrString(kMeshMethod));
  _Optimize = false;
}

VyrEQelStFlangeSpec::~VyrEQelStFlangeSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  _RecordedNodes.Reset();
}

HRESULT VyrEQelStFlangeSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  VYR_TRY(LoadSizeValue(localSpecification));
  int rows = 0;
  int minRows = 0;
  VYR_TRY(localSpecification->GetAttribute("NbRows", rows));
  VYR_TRY(localSpecification->GetAttribute("NbMinRows", minRows));
  // An imposed number of rows leaves no minimum.
  if (rows != 0)
    minRows = 0;
  VYR_TRY(SetLocalSpecification(VyrUnicodeString("NbRows"), 1, &rows));
  VYR_TRY(SetLocalSpecification(VyrUnicodeString("NbMinRows"), 1, &minRows));
  return SetImpactMode(0);
}

HRESULT VyrEQelStFlangeSpec::ComputePartitions()
{
  VyrQelStListOfPartitions supports(10);
  if (FAILED(ReadPartitionsSupport(supports)))
    return VYR_FAIL("a flange spec takes its partitions from a local specification's geometry");
  VyrQelStListOfPartitions partitions(10);
  // Each support brings the pieces of its boundary, for a face its edges and vertices. FindOrAdd
  // keeps a piece shared by two supports from entering twice.
  for (VyrIQelStPartition* support : supports)
  {
    if (!support)
      continue;
    partitions.FindOrAdd(support);
    VyrQelStListOfPartitions fathers(10);
    support->GetAllFathers(fathers);
    for (VyrIQelStPartition* father : fathers)
      if (father && father->GetDimension() <= support->GetDimension())
        partitions.FindOrAdd(father);
  }
  return SetPartitions(partitions);
}

// Valid takes a single face that the flange computation accepts as a support. Meshed takes more:
// each partition, boundary pieces included, must have reached the meshed state. A refusal shows in
// state, not in the result.
HRESULT VyrEQelStFlangeSpec::ComputeState(VyrQelStSpecState& state)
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
  if (!face || FAILED(VyrQelStFlangeComputation::CheckSupportValidity(face, &valid)) || !valid)
    return S_OK;
  state = VyrQelStSpecValid;
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

HRESULT VyrEQelStFlangeSpec::ResetComputation()
{
  // The optimise flag and the recorded nodes outlive a reset: they belong to the mesh, which stays,
  // and the next update that meshes the face starts them afresh.
  return VyrQelStPartitioningSpec::ResetComputation();
}

HRESULT VyrEQelStFlangeSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  // A given partition goes to the default mesher; null stands for the whole flange, which is
  // handled below.
  if (partition)
    return DefaultMesh(partition);
  if (!GetStudio())
    return VYR_FAIL("a flange spec has no studio");
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return VYR_FAIL("a flange spec holds other than one face");

  // What an earlier update recorded belongs to a work studio that is gone.
  _Optimize = false;
  _RecordedNodes.Reset();
  VyrIQelStudio* work = nullptr;
  const HRESULT updated = UpdateMeshInWorkStudio(face, work);
  // A failed update may have recorded a transition in a work studio it has already given back.
  if (FAILED(updated))
  {
    _Optimize = false;
    _RecordedNodes.Reset();
  }
  if (SUCCEEDED(updated) && work)
  {
    // Work partitions that stand for a real edge have their mesh edges marked exportable. This has
    // to happen before Export runs.
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    {
      auto* real = static_cast<VyrIQelStPartition*>(p->GetExported());
      if (!real || real->GetDimension() != 1)
        continue;
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edge->Exportable(1);
    }
    work->Export(1);
  }
  // Only the nodes that reached the studio stay recorded, as their counterparts there.
  VyrQelStListOfObjects kept(_RecordedNodes.GetNumberOf() + 1);
  // This step has to sit between Export, which gives the nodes their counterparts, and the release
  // of the work studio that holds the nodes.
  for (int i = 0; i < _RecordedNodes.GetNumberOf(); ++i)
    if (VyrQelStObject* node = _RecordedNodes[i])
      if (auto* counterpart = static_cast<VyrQelStObject*>(node->GetExported()))
        kept.Add(counterpart);
  _RecordedNodes = kept;
  if (work)
    ReleaseWorkStudio(work);
  return UpdateTimeStamp();
}

// On success the work studio passes to the caller, which exports and releases it. It can be null
// even then, for instance when the face is not a valid support, and there is nothing to export. On
// failure the studio has been released here and workStudio stays null.
HRESULT VyrEQelStFlangeSpec::UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio)
{
  workStudio = nullptr;
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  bool valid = false;
  if (FAILED(VyrQelStFlangeComputation::CheckSupportValidity(face, &valid)) || !valid)
    return S_OK;

  int count = 0;
  if (FAILED(GetNumberOfValues(VyrUnicodeString("SizeValue"), count)) || count < 1)
    return VYR_FAIL("a flange spec has no size");
  double size = 0.0;
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));

  // The rows of a user's flange: a minimum unless only an imposed number is given.
  VyrBaseUnknown* host = GetExtendedObject();
  const bool local = host && host->IsAKindOf(kLateType);
  int nbRows = 1;
  int fixed = 0;
  if (local)
  {
    int rows = 0;
    int minRows = 0;
    if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString("NbRows"), count)) && count > 0)
      GetLocalSpecification(VyrUnicodeString("NbRows"), 1, &rows);
    if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString("NbMinRows"), count)) && count > 0)
      GetLocalSpecification(VyrUnicodeString("NbMinRows"), 1, &minRows);
    // Three rows without a minimum are imposed as 3. Three rows with a minimum of 2, or no rows
    // with a minimum of 2, ask for at least 2. With both at zero, one row stays the minimum.
    if (rows != 0 && minRows == 0)
    {
      nbRows = rows;
      fixed = 1;
    }
    else if (rows != 0 || minRows != 0)
      nbRows = minRows;
  }

  if (face->GetNumberOfFathers() == 0)
    return E_UNEXPECTED;
  VyrIQelStudio* work = nullptr;
  // The studio is captured by reference, so the one released is the current one, even after a
  // second CreateWorkStudio has replaced the first.
  const auto failure = [&](HRESULT result) {
    ReleaseWorkStudio(work);
    return result;
  };
  if (FAILED(CreateWorkStudio(face, work)) || !work)
    return failure(VYR_FAIL("no work studio for the flange"));
  VyrIQelStPartition* copy = work->FindStPartition(face);
  if (!copy)
    return failure(VYR_FAIL("the work studio holds no copy of the flange"));

  VyrQelStFlangeComputation computation;
  int defaultRules = 0;
  // A user's flange starts from its own row numbers, another host from rules. Only the second way
  // can set defaultRules, so the branches below that test it do not concern a user's flange.
  const HRESULT initialised = local ? computation.Init(studio, copy, size, nbRows, fixed)
                                    : computation.InitFromRules(studio, copy, size, &defaultRules);
  if (FAILED(initialised))
    return failure(VYR_FAIL("the flange computation could not start"));
  if (const HRESULT computed = computation.Compute(); FAILED(computed))
    return failure(computed);
  const bool uShape = computation.UShape;

  VyrQelStListOfPartitions blocks(10);
  const HRESULT sorted = SortSubPartitions(work, &computation, blocks);
  if (blocks.GetNumberOf() != VyrQelStBlockSteps::CountFaces(work))
  {
    if (FAILED(sorted))
      ReleaseWorkStudio(work);
    else
      workStudio = work;
    return sorted;
  }

  // The distributions on the block's edges that the computation fixed; the first two counts.
  const double meshSize = studio->GetMeshSize();
  VyrQelStListOfPartitions none(1);
  // Puts a distribution sub-spec on each father of the block for which the computation holds a
  // count; zero means that none is imposed. The first two counts are handed back, zeros included,
  // so that a transition can compare its sides. An error stops the loop, and the callers then give
  // up the whole work studio.
  const auto distribute = [&](VyrIQelStPartition* block, int firstCounts[2]) -> HRESULT {
    VyrQelStListOfPartitions fathers(10);
    block->GetFathers(fathers);
    for (int i = 0; i < fathers.GetNumberOf(); ++i)
    {
      VyrIQelStPartition* father = fathers[i];
      int nbElements = 0;
      computation.GetNbElements(father, nbElements);
      if (i < 2 && firstCounts)
        firstCounts[i] = nbElements;
      if (nbElements == 0)
        continue;
      VyrQelStListOfPartitions on(1);
      on.Add(father);
      VyrIQelStSpec* spec = nullptr;
      int incompatible = 0;
      VYR_TRY(CreateSubSpec(work, kDistributionType, on, 0.0, nbElements, 0, 0, 0, 0, 0, 0, spec,
                            incompatible, none, 0));
    }
    return S_OK;
  };

  BlockCounts counts;
  bool transition = false;
  // Blocks come sorted by falling number of rows, and a NoSpec block sorts with zero. Finding one
  // among the first two therefore means that at most one block has a row count above zero.
  const auto firstBlocksLeftFree = [&]() {
    for (int i = 0; i < std::min(2, blocks.GetNumberOf()); ++i)
    {
      int type = 0;
      computation.GetPartitionType(blocks[i], type);
      if (type == static_cast<int>(Type::NoSpec))
        return true;
    }
    return false;
  };
  // Blocks with rows come first, so their distributions are in place by the time the transition
  // and free blocks, which sort with zero, are reached.
  for (VyrIQelStPartition* block : blocks)
  {
    if (!block)
      continue;
    int type = 0;
    computation.GetPartitionType(block, type);
    VyrQelStListOfPartitions corners(4);
    computation.GetSubPartitions(block, corners);
    if (type == static_cast<int>(Type::Transition))
    {
      PrintStatus("Dart");
      int sides[2] = {0, 0};
      if (const HRESULT made = distribute(block, sides); FAILED(made))
        return failure(made);
      // The transition is meshed here and not by the work studio's update further down, because
      // its edges and nodes are read right afterwards.
      if (const HRESULT meshed = MeshPart(block, corners); FAILED(meshed))
        return failure(meshed);
      // When neither of the first two fathers has an imposed count, the sides are counted from the
      // mesh just made.
      if (sides[0] + sides[1] == 0)
      {
        VyrQelStListOfPartitions sideEdges(10);
        int nbStraight = 0;
        computation.GetPartitions(sideEdges, &nbStraight);
        VyrQelStListOfPartitions fathers(10);
        block->GetFathers(fathers);
        for (int i = 0; i < sideEdges.GetNumberOf(); ++i)
        {
          VyrIQelStPartition* father = i < fathers.GetNumberOf() ? fathers[i] : nullptr;
          if (!father || father->GetDimension() != 1)
            continue;
          sides[i < nbStraight ? 0 : 1] += father->GetNumberOf(VyrQelStTypeEdge);
        }
      }
      // Sides of 6 and 4 elements differ by two and record nothing, unless one of the first two
      // blocks is free. Sides of 7 and 4 differ by three, so the nodes are recorded for
      // OptimizeMesh.
      if (std::abs(sides[1] - sides[0]) != kBalancedTransition || firstBlocksLeftFree())
      {
        // The transition's boundary and corner nodes, smoothed around and frozen afterwards.
        transition = true;
        _Optimize = true;
        _RecordedNodes.Reset();
        VyrQelStListOfPartitions fathers(10);
        block->GetFathers(fathers);
        for (VyrIQelStPartition* father : fathers)
        {
          if (!father || father->GetDimension() != 1)
            continue;
          VyrQelStListOfObjects nodes(10);
          father->GetComposition(VyrQelStTypeNode, nodes);
          for (int n = 0; n < nodes.GetNumberOf(); ++n)
            _RecordedNodes.Add(nodes[n]);
        }
        for (VyrIQelStPartition* corner : corners)
          if (VyrQelStObject* node = corner ? corner->GetFirst(VyrQelStTypeNode) : nullptr)
            _RecordedNodes.Add(node);
      }
      continue;
    }
    if (type == static_cast<int>(Type::NoSpec))
    {
      PrintStatus("NoSpec");
      // A free block gets no sub-spec and is left to the default spec of the work studio. Having
      // more than kMaxFreeBlocks of them makes Keep refuse the decomposition.
      ++counts.free;
      continue;
    }
    if (type == static_cast<int>(Type::ForcedRow))
      ++counts.forced;
    else if (type == static_cast<int>(Type::Row))
      ++counts.rows;
    if (const HRESULT made = distribute(block, nullptr); FAILED(made))
      return failure(made);
    const bool row = type == static_cast<int>(Type::ForcedRow) || type == static_cast<int>(Type::Row);
    // Both row types propagate, but ForcedRow alone forces the mapping. Blocks of the remaining
    // types get the same kind of spec with neither setting.
    const int propagation = row ? 1 : 0;
    const int forceMapped = type == static_cast<int>(Type::ForcedRow) ? 1 : 0;
    int minRows = 0;
    int rows = 0;
    computation.GetNbRows(block, &minRows, &rows);
    VyrQelStListOfPartitions on(1);
    on.Add(block);
    VyrIQelStSpec* spec = nullptr;
    int incompatible = 0;
    HRESULT made = CreateSubSpec(work, kMappedFreeType, on, meshSize, 0, 0, propagation, forceMapped, minRows,
                                 rows, 0, spec, incompatible, corners, 1);
    // A creation can succeed and still report an incompatibility; it is then tried once more with
    // the same arguments. The spec may be null after that, hence the test before it is used.
    if (SUCCEEDED(made) && incompatible)
      made = CreateSubSpec(work, kMappedFreeType, on, meshSize, 0, 0, propagation, forceMapped, minRows, rows,
                           0, spec, incompatible, corners, 1);
    if (FAILED(made))
      return failure(made);
    if (spec)
      spec->SetKeepOnFailure(0);
    PrintStatus(spec ? kMappedFreeType : "NoSpec");
  }

  // Keep accepts one forced row with two free blocks, or a single plain row alone. It refuses two
  // plain rows, a plain row with a free block, and anything with three free blocks. A refused
  // decomposition is dropped just for a flange under default rules that has no U shape.
  if (!counts.Keep() && defaultRules && !uShape)
  {
    // The face meshed whole instead: what was recorded lay in the discarded studio.
    ReleaseWorkStudio(work);
    _Optimize = false;
    _RecordedNodes.Reset();
    transition = false;
    if (const HRESULT rebuilt = CreateWorkStudio(face, work); FAILED(rebuilt))
      return failure(rebuilt);
    if (!work)
      return S_OK;
  }

  face->ResetAttributes();
  // After a rebuild, counts still describes the discarded blocks. A rebuild excludes the U shape
  // that keepRows requires, so counts.free is read for a decomposition that was kept.
  const bool keepRows = uShape && !transition;
  if (keepRows)
  {
    face->SetSmoothable(0, 1);
    face->SetSmoothable(1, 0);
    face->SetTopoOptimizable(counts.free > 0 ? 1 : 0, 0);
  }
  else
  {
    face->SetSmoothable(1, 0);
    face->SetTopoOptimizable(1, 0);
  }
  VyrQelStListOfPartitions faceFathers(10);
  face->GetFathers(faceFathers);
  for (VyrIQelStPartition* father : faceFathers)
  {
    // An edge with an active spec of its own keeps the attributes it has.
    if (!father || father->GetDimension() != 1 || father->GetActiveSpec())
      continue;
    if (!keepRows)
      father->SetSmoothable(1, 0);
    father->SetTopoOptimizable(1, 0);
  }

  // The boundary edges already meshed stay as they are while the work studio meshes.
  VyrQelStListOfPartitions frozen(10);
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 1 && p->IsFrozen())
    {
      // The partition is noted so that the loop after meshing can test and release the same edges
      // that are frozen here one by one.
      frozen.Add(p);
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edge->Freeze(0);
    }

  VyrQelStSpecsManager* specs = work->GetSpecManager();
  // Under default rules a best-mesh spec becomes the work studio's default and takes the blocks
  // without a sub-spec. It has to be installed before the update below.
  if (defaultRules && !uShape)
  {
    VyrIQelStSpec* best = nullptr;
    if (!specs || FAILED(specs->CreateSpec(kBestMeshType, best)) || !best)
      return failure(VYR_FAIL("no best-mesh spec for the whole flange"));
    double sizes[3] = {};
    work->GetMeshSizes(sizes[0], sizes[1], sizes[2]);
    // Each step runs if the one before it succeeded, and the error is returned after best has been
    // released, so there is one release for all outcomes.
    HRESULT set = sizes[0] > 0.0 ? S_OK : VYR_FAIL("the work studio has no mesh size");
    if (SUCCEEDED(set))
      set = best->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &sizes[0]);
    if (SUCCEEDED(set))
      set = best->SetLocalSpecification(VyrUnicodeString("MinSize"), 1, &sizes[1]);
    if (SUCCEEDED(set))
      set = specs->SetDefaultSpec(best);
    best->Release();
    if (FAILED(set))
      return failure(set);
  }
  if (!specs)
    return failure(VYR_FAIL("the work studio has no specs manager"));
  const HRESULT meshed = specs->UpdateMesh(nullptr, 1);
  if (FAILED(meshed))
    return failure(meshed);

  // An edge that has lost its frozen state was touched by the meshing. The update then fails
  // instead of exporting a boundary that may no longer match the mesh already in the studio.
  for (VyrIQelStPartition* p : frozen)
  {
    for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      if (!edge->IsFrozen())
        return failure(VYR_FAIL("a frozen boundary edge was changed by the work studio's mesh"));
      edge->UnFreeze();
    }
    p->UnFreeze();
  }

  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
  {
    double meshArea = 0.0;
    double specArea = 0.0;
    SumShellAreas(work, meshArea, specArea);
    // The highest column is read once, before the sums add any, so that the three columns follow
    // each other: a maximum of 4 gives 5, 6 and 7.
    const int column = stats->GetMaxColumnNumber(kStatisticsTable);
    stats->SumColumnAttrValue(kStatisticsTable, column + 1, "FlangeMeshArea", meshArea, "SUM", "", 1);
    stats->SumColumnAttrValue(kStatisticsTable, column + 2, "UFlangeMeshArea", uShape ? meshArea : 0.0, "SUM",
                              "", 1);
    stats->SumColumnAttrValue(kStatisticsTable, column + 3, "FlangeSpecArea", specArea, "SUM", "", 1);
  }
  workStudio = work;
  return meshed;
}

// Adds up the areas of three-node triangles and four-node quadrangles. The second total covers the
// elements whose partition has an active spec, so the difference between the two is what the
// default spec meshed. Elements of another connectivity, or without an engine or areas, enter
// neither total.
void VyrEQelStFlangeSpec::SumShellAreas(VyrIQelStudio* studio, double& meshArea, double& specArea)
{
  meshArea = 0.0;
  specArea = 0.0;
  if (!studio)
    return;
  const VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  const VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrQelStListOfObjects nodes(4);
  for (VyrIQelStPartition* p = studio->GetFirstPartition(); p; p = p->GetNext())
  {
    for (VyrQelStObject* object = p->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
    {
      auto* face = static_cast<VyrQelStFace*>(object);
      const VyrIQelConnectivity* connectivity = face->GetConnectivity();
      // Connectivities are compared by address, which relies on the service handing out one shared
      // object for each name.
      if (!connectivity || (connectivity != tr3 && connectivity != qd4))
        continue;
      VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
      if (!engine)
        continue;
      // The list is reused for each element, so the nodes of the last one are cleared before the
      // engine is loaded.
      nodes.Reset();
      face->LoadGE(engine, nodes);
      const double* areas = engine->GetMainAreas();
      if (!areas)
        continue;
      meshArea += areas[0];
      VyrIQelStPartition* owner = face->GetPartition();
      if (owner && owner->GetActiveSpec())
        specArea += areas[0];
    }
  }
}

// Lists the faces of the work studio by falling number of rows. The key is the larger of the
// minimum and the imposed number, and 0 for a face that is not a row block: keys of 2, 0 and 5 put
// the third face first, then the first, then the second. A studio without faces gives S_FALSE and
// an empty list.
HRESULT VyrEQelStFlangeSpec::SortSubPartitions(VyrIQelStudio* workStudio,
                                               VyrQelStPartitioningComputation* computation,
                                               VyrQelStListOfPartitions& blocks)
{
  blocks.Reset();
  auto* flange = dynamic_cast<VyrQelStFlangeComputation*>(computation);
  if (!workStudio || !flange)
    return E_INVALIDARG;
  std::vector<VyrIQelStPartition*> faces;
  std::vector<double> keys;
  for (VyrIQelStPartition* p = workStudio->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() != 2)
      continue;
    int type = 0;
    flange->GetPartitionType(p, type);
    int minRows = 0;
    int rows = 0;
    if (type == static_cast<int>(Type::ForcedRow) || type == static_cast<int>(Type::Row))
      flange->GetNbRows(p, &minRows, &rows);
    faces.push_back(p);
    keys.push_back(std::max(minRows, rows));
  }
  if (faces.empty())
    return S_FALSE;
  std::vector<int> order(faces.size());
  VYR_TRY(
      VyrQelSort::SortTab(static_cast<int>(faces.size()), keys.data(), order.data(), VyrQelSort::Descending));
  // The sort returns positions in faces and leaves that vector as it was, so both vectors must
  // have been filled in step.
  for (int index : order)
    blocks.Add(faces[static_cast<std::size_t>(index)]);
  return S_OK;
}

// Smooths the flange in three passes and then freezes the nodes recorded by the last update.
// Without a recorded transition it returns S_OK untouched. The freeze comes last, so it protects
// the nodes from later steps and not from these passes.
HRESULT VyrEQelStFlangeSpec::OptimizeMesh(int)
{
  if (!_Optimize)
    return S_OK;
  if (!GetStudio())
    return VYR_FAIL("a flange spec has no studio");
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* face = SingleFaceAmong(partitions);
  if (!face)
    return VYR_FAIL("a flange spec holds other than one face");
  VYR_TRY(SmoothOnce(face, 1));
  VYR_TRY(SmoothOnce(face, 2));
  const HRESULT last = SmoothOnce(face, 2);
  if (FAILED(last))
    return last;

  VyrQelStListOfPartitions holders(10);
  holders.Add(face);
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  // The recorded nodes come from the edges and corners of the transition, which can lie on the
  // flange's own edges, so these are searched as well as the face.
  for (VyrIQelStPartition* father : fathers)
    if (father && father->GetDimension() == 1)
      holders.Add(father);
  for (VyrIQelStPartition* holder : holders)
  {
    VyrQelStListOfObjects nodes(10);
    holder->GetComposition(VyrQelStTypeNode, nodes);
    for (int n = 0; n < nodes.GetNumberOf(); ++n)
      if (_RecordedNodes.IsIn(nodes[n]))
        nodes[n]->Freeze(0);
  }
  return last;
}

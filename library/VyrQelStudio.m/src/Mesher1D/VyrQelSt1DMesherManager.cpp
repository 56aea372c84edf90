// The 1D mesher manager's pass over the edge partitions of a studio: imposed points, narrow strips,
// the default meshing of every edge left to it, the holes of the faces and the proximities between
// facing edges; and the splitting of interfering boundary edges.
#include "VyrQelSt1DMesherManager.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelList.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

VYR_DEFINE_CLASS(VyrQelSt1DMesherManager, VyrBaseUnknown);

namespace
{
constexpr int kPointSet = 0;  // shape type of a sub-geometry holding imposed points

// The debugger checkpoints of the pass: after the strips, and at the end.
constexpr int kAfterStrips = 2;
constexpr int kAtEnd = 3;

// A checkpoint: the debugger takes the step and tells whether it wants the pass to stop.
bool StopAt(VyrQelDebugger* debugger, int step)
{
  // The state is read first and written back with nothing but Mode changed, so the debugger's
  // other options survive. It is read a second time because the answer, StopRequested, is looked
  // at after the step has been handed over.
  VyrQelDebugOptions record;
  debugger->GetState(record);
  record.Mode = step;
  debugger->SetState(record);
  debugger->GetState(record);
  return record.StopRequested != 0;
}

bool FreezePoints()
{
  // The switch object is built once, on the first call, and asked again at each call.
  static const VyrSwitch freeze("VyrQelFreezePoints");
  return freeze.IsOn();
}

// The pointers are nulled after the delete, so a second call on the same pair does no harm.
void DeletePoints(VyrQelPointOnSupport* points[2])
{
  delete points[0];
  delete points[1];
  points[0] = points[1] = nullptr;
}

// A distance along an edge, or -1 when the two points cannot be measured on one curve.
double DistanceAlong(const VyrQelPointOnSupport* from, const VyrQelPointOnSupport* to)
{
  double distance = 0.0;
  return SUCCEEDED(from->ComputeDistance(to, distance, nullptr)) ? distance : -1.0;
}
}  // namespace

VyrQelSt1DMesherManager::VyrQelSt1DMesherManager() = default;

VyrQelSt1DMesherManager::~VyrQelSt1DMesherManager()
{
  // Gives back the reference taken by Initialize; a manager that never received a studio has
  // nothing to release.
  if (_studio)
    _studio->Release();
  _studio = nullptr;
}

HRESULT VyrQelSt1DMesherManager::Initialize(VyrIQelStudio* studio)
{
  // A manager serves one studio for its lifetime: a second call fails, even with the same studio.
  // A null argument leaves the manager unset, so Initialize can be called again after that
  // failure.
  if (_studio)
    return VYR_FAIL("the manager already has a studio");
  _studio = studio;
  if (!_studio)
    return VYR_FAIL("no studio is given");
  _studio->AddRef();
  return S_OK;
}

void VyrQelSt1DMesherManager::SetSupport(VyrQelStListOfPartitions& partitions)
{
  // The new partitions replace the former support instead of adding to it.
  _support.Reset();
  _support.Add(partitions);
}

// The steps run in a fixed order: imposed points, strips, default meshing, holes, proximities.
// Proximities come last because they start from the nodes of edges that are already meshed.
// S_FALSE means that the debugger stopped the pass, and it still passes a SUCCEEDED test.
HRESULT VyrQelSt1DMesherManager::Mesh1D()
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* defaultSpec = specs ? specs->GetDefaultSpec() : nullptr;
  if (!defaultSpec)
    return VYR_FAIL("the studio has no default spec");
  VyrQelDebugger* debugger = _studio->GetDebugger();

  const HRESULT points = MeshPoints(FreezePoints());
  if (FAILED(points))
    return points;

  if (specs->GetStripOptimization() != 0)
  {
    const HRESULT strips = MeshStrips();
    if (FAILED(strips))
      return strips;
    if (debugger && StopAt(debugger, kAfterStrips))
      return S_FALSE;
  }

  // Every edge without a specification of its own gets the default one; a failure stops nothing.
  int edges = 0;
  int meshed = 0;
  HRESULT failure = S_OK;
  for (int i = 0; i < _support.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = _support[i];
    if (!partition)
      return VYR_FAIL("the support holds a null partition");
    if (partition->GetDimension() != 1)
      continue;
    ++edges;
    // Edges finished by the earlier steps, for instance the sides of a strip, are counted and left
    // as they are.
    if (partition->GetMeshState() >= VyrQelStMeshMeshed)
    {
      ++meshed;
      continue;
    }
    // An edge that has its own specification but is not meshed yet is left alone and not counted
    // as meshed.
    if (partition->GetActiveSpec())
      continue;
    // The count is taken before the update, so it covers edges whose update fails. With 10 edges,
    // 6 already meshed, 1 waiting for its own specification and 3 handled here, the trace shows
    // Partitions1D:10 Meshed:9.
    ++meshed;
    const HRESULT updated = defaultSpec->UpdateMesh(partition);
    if (FAILED(updated))
    {
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("VyrQelStSpecsManager::Update Update DefaultSpec Failed: %d\n", updated);
      partition->Dump(0);
      // The last failure code is kept while the loop goes on. It is returned after the loop, so
      // holes and proximities are not worked on when an edge has failed.
      failure = updated;
    }
  }
  if (_studio->GetVerboseMode())
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("VyrQelSt1DMesherManager::Mesh1D Partitions1D:%d Meshed:%d \n", edges, meshed);
  if (FAILED(failure))
    return failure;

  const HRESULT holes = OptimizeHoles();
  if (FAILED(holes))
    return holes;
  const HRESULT proximities = UpdateProximities();
  if (FAILED(proximities))
    return proximities;
  if (debugger && StopAt(debugger, kAtEnd))
    return S_FALSE;
  return proximities;
}

// Works in two phases: nodes are first created at the imposed points of the edges, then each edge
// that received some is meshed once. Mesh1D calls it for the imposed points, and MeshProximities
// calls it again, without freezing, once it has emptied its targets.
HRESULT VyrQelSt1DMesherManager::MeshPoints(bool freeze)
{
  if (!_studio)
    return E_FAIL;
  const double minGeomSize = _studio->GetMinGeomSize();
  const double meshSize = _studio->GetMeshSize();
  VyrQelStListOfPartitions toMesh;

  for (int i = 0; i < _support.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _support[i];
    if (!edge || edge->GetDimension() != 1)
      continue;
    VyrQelList<VyrQelStSubGeometry> subGeometries;
    if (FAILED(edge->GetSubGeometries(subGeometries)) || subGeometries.Size() == 0)
      continue;
    VyrQelPointOnSupport* extremities[2] = {nullptr, nullptr};
    // An edge without fathers is closed and has no end vertices. Its extremities stay null, which
    // turns off the distance test further down.
    if (edge->GetNumberOfFathers() != 0)
    {
      VyrQelExtIStPartition1D::BuildExtremities(edge, extremities);
      if (!extremities[0] || !extremities[1])
      {
        DeletePoints(extremities);
        continue;
      }
    }

    HRESULT result = S_OK;
    for (int s = subGeometries.Size() - 1; s >= 0 && SUCCEEDED(result); --s)
    {
      VyrQelStSubGeometry* subGeometry = subGeometries[s];
      if (!subGeometry || subGeometry->GetShapeType() != kPointSet)
        continue;
      VyrRawCollint indices;
      VyrQelList<VyrQelPointOnSupport> points;
      VyrQelStListOfPartitions partitions;
      result = subGeometry->GetGeometries(indices, points, partitions);
      if (FAILED(result))
        break;
      // The first partition of a point set is the edge that receives the nodes. An edge that
      // already has a mesh is skipped, which is why MeshProximities empties its targets before
      // calling here.
      VyrIQelStPartition* target = partitions[0];
      if (!target || target->GetMeshState() != VyrQelStMeshEmpty)
        continue;
      if (indices.Size() != points.Size())
      {
        result = E_FAIL;
        break;
      }
      int created = 0;
      // The index list is read from 1, while the values it holds count from 0. For three points it
      // holds 0, 1, 2 at places 1, 2, 3, which leads to points[0], points[1] and points[2].
      for (int k = 1; k <= indices.Size(); ++k)
      {
        VyrQelPointOnSupport* point = points[indices[k]];
        if (!point)
          continue;
        point->LocateOnSupport(nullptr, 0);
        // A point within the smallest geometric size of an end would make a degenerate edge.
        if (extremities[0] && extremities[1])
        {
          const double fromStart = DistanceAlong(extremities[0], point);
          const double toEnd = DistanceAlong(point, extremities[1]);
          // A distance of -1 means not measurable and does not reject the point. With a smallest
          // size of 0.1, points at 0.05 or exactly 0.1 from an end are dropped, and one at 0.2 is
          // kept.
          if ((fromStart >= 0.0 && fromStart <= minGeomSize) || (toEnd >= 0.0 && toEnd <= minGeomSize))
            continue;
        }
        VyrQelStNode* node = nullptr;
        const HRESULT made = target->CreateNode(point, node);
        if (FAILED(made) || !node)
        {
          // A call that succeeds without giving a node counts as a failure too, since the node is
          // used just below.
          result = FAILED(made) ? made : E_FAIL;
          break;
        }
        if (freeze)
        {
          node->Freeze(0);
          node->FlagOn(0);
        }
        ++created;
      }
      if (created > 0)
        toMesh.Add(target);
    }
    // The extremities belong to this loop and are released before the failure return, so both ways
    // out free them.
    DeletePoints(extremities);
    if (FAILED(result))
      return result;
  }

  // Several point sets can name the same edge. Meshing waits until their nodes all exist, and with
  // duplicates removed the edge is meshed once, through the whole set of points.
  toMesh.RemoveDuplicates();
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  for (VyrIQelStPartition* target : toMesh)
  {
    // An edge with its own specification is meshed by that specification, the others with a
    // uniform distribution at the studio's mesh size.
    VyrIQelStSpec* spec = target->GetActiveSpec();
    if (!spec)
    {
      VyrQelStIsoDistribution distribution;
      distribution.Size = meshSize;
      VyrQelStMesher1D::Mesh(target, distribution, 0);
    }
    else if (specs)
      specs->ExecuteSpec(spec);
  }
  return S_OK;
}

// Hands the faces of the support to the default specification. A failing face does not stop the
// others; the last failure code is returned.
HRESULT VyrQelSt1DMesherManager::OptimizeHoles()
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* defaultSpec = specs ? specs->GetDefaultSpec() : nullptr;
  if (!defaultSpec)
    return VYR_FAIL("the studio has no default spec");
  HRESULT failure = S_OK;
  for (int i = 0; i < _support.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = _support[i];
    if (!partition)
      return VYR_FAIL("the support holds a null partition");
    if (partition->GetDimension() != 2)
      continue;
    const HRESULT optimized = defaultSpec->OptimizeHoles(partition);
    if (FAILED(optimized))
      failure = optimized;
  }
  return failure;
}

// Walks the studio's own chain of partitions, not the support given to SetSupport, and treats the
// faces that are still unmeshed. Without a positive minimum size there is nothing to compare
// against, and S_FALSE is returned with nothing split.
HRESULT VyrQelSt1DMesherManager::SplitForInterference()
{
  if (!_studio)
    return E_FAIL;
  const double minSize = _studio->GetMinMeshSize(1);
  if (minSize <= 0.0)
    return S_FALSE;
  int total = 0;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() != 2 || partition->GetMeshState() != VyrQelStMeshEmpty)
      continue;
    // The count restarts at zero for each face and is then added to the total that is traced.
    int count = 0;
    VYR_TRY(VyrQelStSplitEdge::SplitForInterference(partition, minSize, count));
    total += count;
  }
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelSt1DMesherManager::SplitForInterference NbInterferencesFound: %d MinMeshSize:%f\n", total,
                    minSize);
  return S_OK;
}

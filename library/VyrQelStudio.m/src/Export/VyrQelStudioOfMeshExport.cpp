// The incremental export of a studio to its host mesh: every exportable object becomes or updates
// a host node or element in the host domain of its partition, then the mid-side nodes of the
// quadratic elements of the batch are checked.
#include "VyrQelStudioOfMesh.h"

#include "VyrCallbackManager.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrQelCriterionRecord.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelParametricData.h"
#include "VyrMathVector.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStRegion.h"
#include "VyrQelStStack.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <memory>
#include <string_view>

namespace
{
// With a geometric tolerance of 0.01, a point may be projected within 5.0 * 0.01 = 0.05.
constexpr double kProjectTolerance = 5.0;      // times the studio's geometric tolerance
constexpr double kMidNodeDistanceRatio = 0.1;  // of the geometric tolerance
// Compared with squared lengths, so no root is taken: for an edge of length 10 the squared length
// is 100 and the bound 4.0 * 100 = 400, which a mid node exceeds once it is more than 20 away.
constexpr double kLargeProjectionRatio = 4.0;  // squared: a mid node beyond twice the edge length

// The cast is unchecked, so the object must be a studio node; for an element use HostElement. A
// null object and an object not yet exported both give null.
VyrQelNode* HostNode(const VyrQelStObject* object)
{
  return object ? static_cast<VyrQelNode*>(object->GetExported()) : nullptr;
}

VyrQelElement* HostElement(const VyrQelStObject* object)
{
  return object ? static_cast<VyrQelElement*>(object->GetExported()) : nullptr;
}

// The connectivity of a studio element by its kind and its numbers of edges and nodes.
struct ConnectivityRow
{
  int type;
  int edges;  // -1: any
  int quadraticNodes;
  VyrIQelConnectivity* (*linear)();
  VyrIQelConnectivity* (*quadratic)();
};

// These three templates turn a connectivity constant into a plain function without arguments, so
// the table below can hold addresses and GetConnectivity runs only when a row is actually chosen.
template <auto Which>
VyrIQelConnectivity* EdgeConnectivity()
{
  return VyrQelStEdge::GetConnectivity(Which);
}
template <auto Which>
VyrIQelConnectivity* FaceConnectivity()
{
  return VyrQelStFace::GetConnectivity(Which);
}
template <auto Which>
VyrIQelConnectivity* RegionConnectivity()
{
  return VyrQelStRegion::GetConnectivity(Which);
}

// The number of edges alone tells the shapes of one type apart: 3 or 4 for faces; 6, 8, 9 or 12
// for regions. A new shape with an edge count already used for its type would be hidden by the
// earlier row.
const ConnectivityRow kConnectivities[] = {
    {VyrQelStTypeFace, 3, 6, FaceConnectivity<VyrQelStFace::Tr3>, FaceConnectivity<VyrQelStFace::Tr6>},
    {VyrQelStTypeFace, 4, 8, FaceConnectivity<VyrQelStFace::Qd4>, FaceConnectivity<VyrQelStFace::Qd8>},
    {VyrQelStTypeRegion, 6, 10, RegionConnectivity<VyrQelStRegion::Te4>, RegionConnectivity<VyrQelStRegion::Te10>},
    {VyrQelStTypeRegion, 8, 13, RegionConnectivity<VyrQelStRegion::Py5>, RegionConnectivity<VyrQelStRegion::Py13>},
    {VyrQelStTypeRegion, 9, 15, RegionConnectivity<VyrQelStRegion::We6>, RegionConnectivity<VyrQelStRegion::We15>},
    {VyrQelStTypeRegion, 12, 20, RegionConnectivity<VyrQelStRegion::He8>, RegionConnectivity<VyrQelStRegion::He20>},
};

// Criteria are numbered from 1 to the count inclusive. Empty slots are skipped, the first match by
// name wins, and null means that the set has no such criterion.
const VyrIQelCriterion* FindCriterion(const VyrIQelCriteriaSet& set, std::string_view name)
{
  for (int i = 1; i <= set.GetNumberOfCriteria(); ++i)
    if (const VyrIQelCriterion* criterion = set.GetCriterion(i); criterion && name == criterion->GetName())
      return criterion;
  return nullptr;
}

// Every studio element built on the edge.
void ElementsOnEdge(VyrQelStObject* edge, VyrQelStListOfObjects& elements)
{
  edge->GetAllElements(elements);
}
}  // namespace

VyrIQelConnectivity* VyrQelStudioOfMesh::ComputeConnectivity(int type, int edges, int nodes) const
{
  // Edges are told apart by their nodes alone, so they stay out of the table and the edges
  // argument is ignored for them. Any count other than 2 or 3 gives null.
  if (type == VyrQelStTypeEdge)
  {
    if (nodes == 2)
      return VyrQelStEdge::GetConnectivity(VyrQelStEdge::Bar);
    if (nodes == 3)
      return VyrQelStEdge::GetConnectivity(VyrQelStEdge::Bar3);
    return nullptr;
  }
  // Only the exact quadratic node count selects the quadratic form; any other count falls back to
  // the linear one. A face with 4 edges and 8 nodes gives Qd8, with 4 or 7 nodes Qd4. An unknown
  // pair of type and edges gives null, which Export counts as a failure.
  for (const ConnectivityRow& row : kConnectivities)
    if (row.type == type && row.edges == edges)
      return nodes == row.quadraticNodes ? row.quadratic() : row.linear();
  return nullptr;
}

// Whole studio ----------------------------------------------------------------------------------

namespace
{
// Gives the parametric data the number of corner and mid-side nodes before the walk starts,
// because Export adds points to it node by node.
void AnnounceNodes(VyrQelStudioOfMesh& studio)
{
  if (VyrIQelParametricData* data = studio.GetParametricData())
    data->Initialize(static_cast<int>(studio.GetNumberOf(VyrQelStTypeNode) + studio.GetNumberOf(VyrQelStTypeIntNode)));
}
}  // namespace

// The end of an export: mid-node check, completion, notices and the stack. An object left without
// host entity makes the export fail; the part is then not told that it completed.
HRESULT VyrQelStudioOfMesh::FinishExport(int force)
{
  HRESULT result = CheckInterNode();
  // S_FALSE counts as success here, so a check that had nothing to do still ends as S_OK when no
  // object failed. A failing check keeps its own code and also withholds the completion.
  if (SUCCEEDED(result))
  {
    if (_FailedExports == 0)
      _MeshPartPrivate->ExportCompleted();
    result = _FailedExports == 0 ? S_OK : E_FAIL;
  }
  // From here on the steps run whatever the result, so the host batch is closed and the callbacks
  // are told after a failed export too.
  if (_Mesh)
    _Mesh->EndBatch();
  auto* notification = new VyrQelStModifNotification();
  DispatchCallbacks(this, notification);
  notification->Release();
  if (_Mesh && ((IsUndoActive() && GetExportUndo()) || force))
    _Mesh->NotifyChanges();
  // CheckInterNode returns early when an evaluation fails and then leaves elements on the stack;
  // without this reset they would be examined again with the next batch.
  if (VyrQelStStack* stack = GetStack())
    stack->Reset();
  return result;
}

// A partition whose objects all have their host entity and are unmodified would only be walked:
// exporting any of its objects returns at once. Quadratic elements also make their mid-nodes on
// the walk, so their partitions are always walked.
void VyrQelStudioOfMesh::ExportPartition(VyrIQelStPartition* partition)
{
  auto* implementation = static_cast<VyrQelExtIStPartition*>(partition->GetImpl());
  // A partition without implementation can't tell whether it needs the export, so it is walked.
  if (implementation && !implementation->MayNeedExport() && GetElementOrder() < 2)
    return;
  partition->Export();
}

HRESULT VyrQelStudioOfMesh::Export(int force)
{
  if (IsOutOfMemory())
    return E_OUTOFMEMORY;
  if (!_MeshPartPrivate)
    return VYR_FAIL("the studio has no mesh part");
  // The counter belongs to one batch: FinishExport judges success by it, so a failure left over
  // from an earlier export would make this one fail.
  _FailedExports = 0;
  AnnounceNodes(*this);
  // Partitions go by rising dimension, so that the host nodes on vertices and edges exist before
  // elements of higher partitions are created from them.
  for (int dimension = 0; dimension <= GetDimension(); ++dimension)
    for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
      if (partition->GetDimension() == dimension)
        ExportPartition(partition);
  return FinishExport(force);
}

HRESULT VyrQelStudioOfMesh::Export(VyrQelStListOfPartitions& partitions, int force)
{
  if (IsOutOfMemory())
    return E_OUTOFMEMORY;
  if (!_MeshPartPrivate)
    return VYR_FAIL("the studio has no mesh part");
  _FailedExports = 0;
  AnnounceNodes(*this);
  // Room for the given partitions and as many fathers again, plus one: 3 partitions reserve 7
  // places.
  VyrQelStListOfPartitions all(partitions.GetNumberOf() * 2 + 1);
  all.Add(partitions);
  partitions.GetAllFathers(all);
  // Two given partitions can share a father, and a father can itself be in the given list; each
  // needs only one walk. The sort by dimension then replaces the dimension loop of the
  // whole-studio export.
  all.RemoveDuplicates();
  all.SortByDimension();
  for (VyrIQelStPartition* partition : all)
    if (partition)
      ExportPartition(partition);
  return FinishExport(force);
}

// One object ------------------------------------------------------------------------------------

void* VyrQelStudioOfMesh::ExportFailed(VyrQelStObject* object)
{
  // An object that still has a host entity from an earlier export isn't counted as failed: the
  // caller gets the old entity. Only an object with none raises the counter that makes
  // FinishExport report E_FAIL.
  if (object->GetExported())
    return object->GetExported();
  ++_FailedExports;
  VYR_QEL_LOG_ERROR("\"Failed to create mesh entity!!!\"", E_FAIL);
  object->Dump();
  return nullptr;
}

void* VyrQelStudioOfMesh::Export(VyrQelStObject* object)
{
  if (!object)
    return nullptr;
  // This early return makes the export incremental: an object with a host entity and no
  // modification costs nothing more.
  if (object->GetExported() && !object->IsModified())
    return object->GetExported();
  if (!object->IsExported())
  {
    Updated(object);
    return object->GetExported();
  }
  if (!_Mesh)
    return ExportFailed(object);

  if (object->GetDimension() > 0)
  {
    // An existing host element keeps its connectivity and is only told that its nodes moved.
    // Creation, with the search for nodes and connectivity, happens just for an element without
    // host.
    if (VyrQelElement* host = HostElement(object))
      _Mesh->NodesMoved(host);
    else
    {
      int edges = 0;
      int nodes = 0;
      if (FAILED(FindMeshNodes(object, edges, nodes, nullptr)))
        return ExportFailed(object);
      VyrIQelConnectivity* connectivity = ComputeConnectivity(object->GetType(), edges, nodes);
      if (!connectivity)
        return ExportFailed(object);
      VyrQelMeshDomain* domain = GetMeshDomain(object->GetPartition());
      VyrQelElement* created = nullptr;
      if (FAILED(_Mesh->CreateElement(domain, connectivity, nodes, _ExportNodes, created)) || !created)
      {
        // Counted here directly, since this path returns without going through ExportFailed; the
        // batch still ends as failed.
        ++_FailedExports;
        return nullptr;
      }
      object->SetExported(created);
      Register(object);
    }
    // New and updated quadratic elements alike are queued for CheckInterNode, as moved nodes can
    // spoil an existing element as well. Linear elements have no mid nodes to check.
    if (GetElementOrder() >= 2 && GetStack())
      GetStack()->PushTop(object);
    Updated(object);
    return object->GetExported();
  }

  auto* node = static_cast<VyrQelStNode*>(object);
  VyrQelExtIStPartition* partition = object->GetExtPartition();
  // An inner node that has its host node already follows its edge or face.
  if (object->IsInter() && HostNode(object))
  {
    VyrQelStObject* support = object->GetInterSupport();
    if (!support)
      return nullptr;
    VyrQelPointOnSupport* work = support->GetExtPartition() ? support->GetExtPartition()->GetWorkPoint() : nullptr;
    if (!work)
      return nullptr;
    // Off the geometry, or when mid-side nodes aren't to lie on it, the node goes to the centre of
    // its support; otherwise the support computes the position. On its first export an inner node
    // skips this block and keeps the position it has.
    if (object->IsOutsideGeometry() || GetMidSideNodeOnGeometry() <= 0)
    {
      double center[3];
      support->GetCenter(center);
      work->SetCoordinates(center);
    }
    else
      support->ComputePosition(work, 0);
    node->SetPosition(work);
  }
  const double tolerance = kProjectTolerance * GetGeometricTolerance();
  const bool offset = GetGeomSupport() && GetGeomSupport()->GetOffset() != 0.0;
  VyrQelPointOnSupport* position = node->GetPosition();
  // Projection is left out when the support has an offset, when it is switched off for the studio,
  // for frozen nodes and nodes outside the geometry, and for a position already projected.
  if (!offset && !_NoProjection && !object->IsFrozen() && !object->IsOutsideGeometry() && position &&
      !position->IsProjectedOnSupport())
  {
    ActivateSupport(object->GetPartition());
    if (!object->IsInter())
      position->ProjectOnGeometry(tolerance, nullptr);
    else if (GetMidSideNodeOnGeometry() > 0)
    {
      position->LocateOnSupport(nullptr, 0);
      position->ProjectOnGeometry(tolerance, nullptr);
    }
  }
  // Read only after the repositioning and projection above, so the host node receives the final
  // coordinates.
  double xyz[3];
  node->GetCenter(xyz);
  if (VyrQelNode* host = HostNode(object))
    _Mesh->SetCoordinates(host, xyz);
  else
  {
    VyrQelNode* created = nullptr;
    // A single object can be exported without a mesh part, unlike a batch; the node is then
    // created with a null part.
    if (FAILED(_Mesh->CreateNode(_MeshPartPrivate ? _MeshPartPrivate->GetMeshPart() : nullptr, xyz, created)) ||
        !created)
      return ExportFailed(object);
    object->SetExported(created);
    Register(object);
  }
  if (VyrIQelParametricData* data = GetParametricData())
    if (VyrQelPointOnSupport* work = partition ? partition->GetWorkPoint() : nullptr)
    {
      object->ComputePosition(work, 0);
      data->AddPoint(GetExternalTag(object), work, tolerance);
      // For a projected node the coordinates just recomputed in the work point replace those set
      // above, so host node and parametric data agree.
      if (position && position->IsProjectedOnSupport())
        if (VyrQelNode* host = HostNode(object))
          _Mesh->SetCoordinates(host, work->GetCoordinates());
    }
  Updated(object);
  return object->GetExported();
}

HRESULT VyrQelStudioOfMesh::DeleteExportedEntity(VyrQelStObject* object)
{
  if (!object)
    return E_INVALIDARG;
  // Nothing to delete is not an error: S_FALSE tells the caller that the host mesh was left as it
  // was.
  if (!object->IsExported() || !object->GetExported() || !_Mesh)
    return S_FALSE;
  OpenEdition();
  HRESULT result = S_FALSE;
  if (object->GetDimension() > 0)
  {
    // Taken off the stack first, so that a later CheckInterNode doesn't pop an element whose host
    // is gone.
    if (GetStack())
      GetStack()->Remove(object);
    result = _Mesh->DeleteElement(HostElement(object));
    // As for nodes: an element kept for undo must not reach the host element it lost, and a
    // studio that keeps its elements by their host entity lets it go first.
    if (SUCCEEDED(result))
    {
      UnRegister(object);
      object->SetExported(nullptr);
    }
  }
  else
  {
    VyrQelNode* host = HostNode(object);
    // A host node still used by elements stays, and the result remains S_FALSE. Elements therefore
    // have to be deleted before their nodes.
    if (host->GetNumberOfLinkedElements() == 0)
    {
      // The tag is read from the host node, so the point must be removed before DeleteNode.
      if (VyrIQelParametricData* data = GetParametricData())
        data->RemovePoint(static_cast<unsigned int>(host->GetTag()));
      UnRegister(object);
      result = _Mesh->DeleteNode(host);
      // The host node is gone: nothing may reach it through the studio node any more.
      if (SUCCEEDED(result))
        object->SetExported(nullptr);
    }
  }
  // A host entity kept in use may still be looked up: the object must not stay known by it.
  if (IsUndoActive() && GetExportUndo() && object->GetExported())
  {
    UnRegister(object);
    object->SetExported(nullptr);
  }
  return result;
}

// Mid-side nodes --------------------------------------------------------------------------------

namespace
{
// Moves the mid node of `edge` to the edge's centre, its host node with it, and tells the host
// elements built on the edge; the studio elements other than `examined` go back on the stack.
void PullMidNodeToCentre(VyrIQelMesh& mesh, VyrQelStObject* edge, VyrQelStObject* inner, const double center[3],
                         VyrQelStObject* examined, VyrQelStStack* stack)
{
  // The inner node must have a position; both callers test this before the call.
  VyrQelPointOnSupport* position = static_cast<VyrQelStNode*>(inner)->GetPosition();
  position->SetCoordinates(center);
  static_cast<VyrQelStNode*>(inner)->SetPosition(position);
  if (VyrQelNode* host = HostNode(inner))
    mesh.SetCoordinates(host, center);
  VyrQelStListOfObjects elements;
  ElementsOnEdge(edge, elements);
  for (VyrQelStObject* element : elements)
  {
    if (VyrQelElement* host = HostElement(element))
      mesh.NodesMoved(host);
    // The neighbours' shape changed with the shared mid node, so they need another look. Without a
    // stack or an examined element nothing is queued.
    if (stack && examined && element != examined)
      stack->PushTop(element);
  }
}
}  // namespace

HRESULT VyrQelStudioOfMesh::CheckInterNode()
{
  VyrQelStStack* stack = GetStack();
  if (!stack || stack->GetNumberOfObjects() == 0)
    return S_FALSE;
  static const VyrSwitch withoutCheck("VyrQelWithoutMidNodesCheck");
  if (withoutCheck.IsOn())
  {
    stack->Reset();
    return S_FALSE;
  }
  // Grossly misplaced mid nodes are corrected first, so the Jacobian is evaluated on the corrected
  // elements. This pass also runs when no Jacobian criterion is available.
  CheckInterNodeLargeProj();
  VyrIQelCriteriaSet* set = GetCriteriaSet();
  const VyrIQelCriterion* jacobian = set ? FindCriterion(*set, "Jacobian") : nullptr;
  int nbRecords = 0;
  const VyrQelCriterionRecord* records = nullptr;
  if (!jacobian || FAILED(set->GetRecords(jacobian, nbRecords, records)) || !_Mesh)
  {
    stack->Reset();
    return S_FALSE;
  }
  // With a geometric tolerance of 0.01 the limit distance is 0.001 and its square 0.000001, ready
  // to compare with SquareNorm.
  const double limitDistance = kMidNodeDistanceRatio * GetGeometricTolerance();
  const double squaredLimit = limitDistance * limitDistance;
  HRESULT result = S_OK;
  VyrIQelConnectivity* previous = nullptr;
  bool applies = false;
  double limit = 0.0;
  std::unique_ptr<VyrQelGeometricalEngine> engine;
  while (VyrQelStObject* element = stack->PopTop())
  {
    VyrQelElement* host = HostElement(element);
    VyrIQelConnectivity* connectivity = host ? host->GetConnectivity() : nullptr;
    if (!connectivity)
      continue;
    // Limit, availability and engine depend only on the connectivity, so they are rebuilt just
    // when it differs from that of the element before. Without a record the limit stays 0, and
    // only negative values fall below it.
    if (connectivity != previous)
    {
      previous = connectivity;
      applies = jacobian->IsAvailable(connectivity);
      limit = 0.0;
      const VyrQelCriterionRecord* record = nullptr;
      if (SUCCEEDED(set->GetRecord(jacobian, connectivity, record)) && record)
        limit = record->FirstLimit;
      engine.reset(connectivity->CreateGeometricalEngine());
    }
    if (!applies || !engine)
      continue;
    double value = 0.0;
    result = engine->Init(host);
    if (SUCCEEDED(result))
      result = jacobian->Evaluate(*engine, value);
    if (FAILED(result))
      return result;
    // Only a value strictly below the limit leads to a correction: with a limit of 0.3, an element
    // at 0.1 has its mid nodes pulled and one at 0.3 is left alone.
    if (!(limit > value))
      continue;
    VyrQelStListOfObjects nodes;
    VyrQelStListOfObjects edges;
    element->GetNodesAndEdges(nodes, edges);
    for (VyrQelStObject* edge : edges)
    {
      VyrQelStObject* inner = edge->GetInter();
      if (!inner || inner->IsFrozen() || !static_cast<VyrQelStNode*>(inner)->GetPosition())
        continue;
      double center[3];
      edge->GetCenter(center);
      double mid[3];
      inner->GetCenter(mid);
      // Mid nodes already within the limit distance stay put, which also keeps their neighbours
      // from being queued again for no change.
      if ((VyrMathVector(mid) - VyrMathVector(center)).SquareNorm() >= squaredLimit)
        PullMidNodeToCentre(*_Mesh, edge, inner, center, element, stack);
    }
  }
  return result;
}

HRESULT VyrQelStudioOfMesh::CheckInterNodeLargeProj()
{
  if (!GetFirstPartition())
    return S_FALSE;
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() <= 0)
      continue;
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      VyrQelStObject* inner = edge->GetInter();
      short n = 0;
      VyrQelStObject** ends = edge->GetFathers(n);
      if (!inner || inner->IsFrozen() || !ends || n != 2 || !static_cast<VyrQelStNode*>(inner)->GetPosition())
        break;
      double a[3];
      double b[3];
      double m[3];
      ends[0]->GetCenter(a);
      ends[1]->GetCenter(b);
      inner->GetCenter(m);
      const double span = (VyrMathVector(a) - VyrMathVector(b)).SquareNorm();
      // The distance is taken from the second end only. With ends at 0 and 10 on a line, a mid
      // node at -11 is 21 from the second end, and 441 exceeds 400, so it is pulled back.
      if ((VyrMathVector(m) - VyrMathVector(b)).SquareNorm() > kLargeProjectionRatio * span && _Mesh)
      {
        double center[3];
        edge->GetCenter(center);
        // No stack is passed: this pass tells the host elements about the move but queues no
        // studio elements.
        PullMidNodeToCentre(*_Mesh, edge, inner, center, nullptr, nullptr);
      }
    }
  }
  return S_OK;
}

/*
 * Removes a vertex from the active topology by joining the two edges that meet there into one wire
 * edge, or by extending a wire that already exists. Inactivate finds the edges, fixes their order
 * and orientation, joins them and hands on their constraint and lock. With undo, it also copies
 * the domains and registers what is created, changed and replaced. When the meshes around the
 * vertex can be kept, PreparePartitionsCopy lists them before the join and CopyPartitions moves
 * them to the new edge and the copied domains afterwards. Both rely on the same order in the
 * partition list.
 */
#include "VyrQelTopOperInactivateVertex.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopStudioServices.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrQelTraceServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopEdge.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInactivateVertexLocal.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPartitionUpdates.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateVertex, VyrQelTopOperator, "VyrQelTopOperator031");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateVertex);

using namespace VyrQelTopInactivateVertexLocal;

namespace
{
  // An edge whose two current vertices are one.
  bool IsLoopEdge(const VyrQelTopEdge* edge)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The test on start keeps an edge with two null ends from being taken for a loop.
    return start && start == end;
  }
}

VyrQelTopOperInactivateVertex::VyrQelTopOperInactivateVertex() : VyrQelTopOperator(31)
{
  // The list lives as long as the operator and is emptied at the start of each Inactivate.
  _Domains = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(2, 0);
  Reset();
}

VyrQelTopOperInactivateVertex::~VyrQelTopOperInactivateVertex() = default;

void VyrQelTopOperInactivateVertex::SetOperands(VyrQelTopVertex* vertex, int undoFlag)
{
  _Vertex = vertex;
  _UndoFlag = undoFlag;
  // The result belongs to the former operands, so it is dropped when new ones are set.
  _ResultEdge = nullptr;
  Reset();
}

void VyrQelTopOperInactivateVertex::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Vertex);
  StreamInt(&_UndoFlag);
  const unsigned vertexTag = _Vertex ? _Vertex->GetTag() : 0u;
  if (_ResultEdge)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u Ed%9u MaxOp%9u\n", IsA(), vertexTag,
                                           _ResultEdge->GetTag(), GetMaxStreamNumber());
  else
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u MaxOp%9u\n", IsA(), vertexTag, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperInactivateVertex::UnStream()
{
  UnStreamOperatorVersion(4);
  // The vertex and the flag are read in the order in which Stream writes them. The tests that
  // follow refuse an object of another topology and protect the cast to a vertex.
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVertex*>(object), undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vt%9u MaxOp%9u\n", IsA(), object->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperInactivateVertex::InternalCheck()
{
  if (FAILED(CheckStep(10, 100)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Vertex)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperInactivateVertex : No Vertex  !\n");
    return E_INVALIDARG;
  }
  if (_Vertex->GetTag() == 0)
    return VYR_FAIL("the vertex has been deleted");
  const bool inactivable = IsTopologicallyInactivable(_Vertex, 1, 1);
  // An inactive vertex gives S_FALSE whatever the topological test said, so no error is created
  // for it.
  if (!_Vertex->IsActive())
    return S_FALSE;
  if (inactivable)
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("Vertex %u -> IsTopologicallyInactivable KO\n", _Vertex->GetTag());
  CreateError("TopologyERR_0053", 2, nullptr);
  return VYR_FAIL("the vertex cannot be inactivated topologically");
}

HRESULT VyrQelTopOperInactivateVertex::Run()
{
  if (!_Vertex)
    return E_UNEXPECTED;
  // _ResultEdge is filled by reference and may stay null after a success, for instance when the
  // vertex had no active edge.
  const HRESULT result = Inactivate(_Vertex, _ResultEdge);
  if (FAILED(result))
  {
    VyrQelTraceServices::_Print->TraPrint("%s : Vertex %u -> Inactivate FAILED\n", IsA(), _Vertex->GetTag());
    CreateError("TopologyERR_0053", 2, nullptr);
  }
  return result;
}

// Returns the number of edge ends at the vertex and gives the edges through first and second. A
// loop counts twice: one loop alone gives 2 with second null, and a loop with an ordinary edge
// gives 3 with both set. A vertex that is not External gives 0.
int VyrQelTopOperInactivateVertex::GetActiveEdges(VyrQelTopVertex* vertex, VyrQelTopEdge*& first,
                                                  VyrQelTopEdge*& second)
{
  first = nullptr;
  second = nullptr;
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager || !vertex->HasStatus(VyrQelTopStatus::External))
    return 0;
  // A topology of curves has no face: its edges count without uses.
  const bool curvesOnly = manager->GetNumberOfFace() == 0;
  int count = 0;
  int counted = 0;
  // The children are walked from last to first, which decides which edge becomes first.
  for (int i = vertex->GetNumberOfChildren() - 1; i >= 0; --i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(vertex->GetChildrenAt(i));
    if (!edge || !edge->IsActive() || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    if (!edge->GetFirstUse() && !curvesOnly)
      continue;
    // Edges are counted here and edge ends in count; the two differ as soon as a loop is present.
    ++counted;
    if (counted == 1)
      first = edge;
    else if (counted == 2)
      second = edge;
    else
      first = nullptr;
    count += IsLoopEdge(edge) ? 2 : 1;
  }
  return count;
}


namespace
{
  // The bit of the manager's flag word that tells that a wire of curves was turned round.
  constexpr int kWireOrientationModified = 0x10;

  // Edges carrying one of these kinds do not have their mesh copied; having no specification does
  // not stand in the way.
  bool IsSpecKindRefusingCopy(VyrQelSpecOfType kind)
  {
    return kind == VyrQelSpecOfType::Distribution || kind == VyrQelSpecOfType::Capture ||
           kind == VyrQelSpecOfType::CaptureObject || kind == VyrQelSpecOfType::Hole;
  }

  bool IsMeshed(VyrIQelStPartition* partition)
  {
    // The comparison accepts the meshed state and those ranked above it; a missing partition
    // counts as not meshed.
    return partition && static_cast<int>(partition->GetMeshState()) >= VyrQelStMeshMeshed;
  }
}

// Decides whether the meshes around the vertex can be carried over and, if so, puts the vertex and
// its two edges in front of the domain partitions. On an early return mark stays 0 and the list is
// left as it came.
void VyrQelTopOperInactivateVertex::PreparePartitionsCopy(int& mark, VyrQelTopVertex* vertex,
                                                          VyrQelStListOfPartitions& partitions)
{
  mark = 0;
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  if (!manager)
    return;
  GetActiveEdges(vertex, first, second);
  if (!first || !second || partitions.GetNumberOf() == 0)
    return;
  VyrIQelStSpec* spec = nullptr;
  if (IsSpecKindRefusingCopy(first->HasASpec(spec, 0)) || IsSpecKindRefusingCopy(second->HasASpec(spec, 0)))
    return;
  VyrIQelStPartition* firstPartition = manager->GetPartitionFromTag(first->GetTag());
  VyrIQelStPartition* secondPartition = manager->GetPartitionFromTag(second->GetTag());
  if (!IsMeshed(firstPartition) || !IsMeshed(secondPartition))
    return;

  // Inactive domains are passed over, but at least one active domain must use the first edge, or
  // there is no mesh worth carrying over.
  int activeDomains = 0;
  VyrQelTopEdgeUseIterator uses(first, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopDomain* domain = DomainOf(use);
    if (!domain || !domain->IsActive())
      continue;
    // An isolated vertex inside the domain keeps its mesh where it is.
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (parent && parent->GetDimension() == VyrQelTopologicalDimension::Vertex)
        return;
    }
    ++activeDomains;
  }
  if (activeDomains == 0)
    return;
  // One domain that is not meshed rules out the whole copy, because the list is copied as a unit.
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
    if (!IsMeshed(partitions[i]))
      return;

  VyrIQelStPartition* vertexPartition = manager->GetPartitionFromTag(vertex->GetTag());
  if (!vertexPartition)
    return;
  // The list is copied before it is reset, so the domains can go back behind the three new
  // entries. Two domains give vertex, first edge, second edge, domain, domain; CopyPartitions
  // counts on those three leading places.
  const VyrQelStListOfPartitions domains(partitions);
  partitions.Reset();
  partitions.Add(vertexPartition);
  partitions.Add(firstPartition);
  partitions.Add(secondPartition);
  partitions.Add(domains);
  mark = 1;
}

// Does the whole join. S_OK with a null resultEdge means the vertex had no edges to join and was
// simply made inactive; S_FALSE means that it was left active.
HRESULT VyrQelTopOperInactivateVertex::Inactivate(VyrQelTopVertex* vertex, VyrQelTopEdgeWire*& resultEdge)
{
  resultEdge = nullptr;
  _Domains->RemoveAll();
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!algorithms || !specs)
    return VYR_FAIL("the topology has no algorithms or no mesh specifications");
  if (_UndoFlag == 1)
    manager->RegisterObjectModification(vertex, -1);
  // A vertex that is not External, or that no active edge reaches, needs no join and is only
  // switched off.
  if (!vertex->HasStatus(VyrQelTopStatus::External))
  {
    vertex->SetNotActive();
    return S_OK;
  }

  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  if (GetActiveEdges(vertex, first, second) == 0)
  {
    vertex->SetNotActive();
    return S_OK;
  }

  // -1 when the first edge leaves the vertex, +1 when it arrives there.
  const auto orientationOf = [vertex](VyrQelTopEdge* edge, short& orientation) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    orientation = start == vertex ? -1 : end == vertex ? 1 : 0;
    return orientation != 0;
  };
  short orientation = 0;
  if (first && !orientationOf(first, orientation))
  {
    vertex->Dump();
    first->Dump();
    return VYR_FAIL("the first edge does not end at the vertex");
  }

  // A topology of curves keeps its wires running the way they ran.
  if (manager->GetNumberOfFace() == 0 && first && second)
  {
    const int m1 = first->GetNumberOfComponents();
    const int m2 = second->GetNumberOfComponents();
    // With V between them, a first edge from V to B and a second from A to V give -1. After the
    // swap, the first edge runs from A to V and gives +1, so the join runs from A to B. When just
    // one of the two is a wire, the order stays.
    if (orientation == -1 && ((m1 == 1 && m2 == 1) || (m1 > 1 && m2 > 1)))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopOperInactivateVertex::Inactivate : Modification de l'orientation du wire\n");
      manager->SetFlag(kWireOrientationModified);
      std::swap(first, second);
      // The orientation belongs to whichever edge is first, so it has to be worked out again after
      // the swap.
      if (!orientationOf(first, orientation))
      {
        first->Dump();
        second->Dump();
        return VYR_FAIL("the second edge does not end at the vertex");
      }
    }
  }

  if (first)
  {
    VyrQelTopEdgeUse* use = first->GetFirstUse();
    // An edge use outside any contour stops the operation before anything is joined, and the
    // vertex stays active.
    if (use && !use->GetContour())
    {
      vertex->SetActive();
      return S_FALSE;
    }
  }

  // The domain partitions are collected while the first edge still has its original uses, ahead of
  // the domain copy and the join.
  VyrQelStListOfPartitions partitions(10);
  if (first)
    first->StoreDomainPartitionsInSource(partitions);
  // The statuses are read before the copy and the join can change the edges; the undo registration
  // further down needs these earlier values.
  int firstStatus = first ? first->GetStatus() : 0;
  int secondStatus = second ? second->GetStatus() : 0;
  // Under undo the domains are copied before the join, and _Domains receives the objects that
  // CopyPartitions later looks through for active copies.
  if (_UndoFlag == 1 && first)
  {
    VyrQelListOfTopologicalObject domains;
    const HRESULT copied = first->CopyChildren(domains, *_Domains);
    if (FAILED(copied))
      return copied;
  }

  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return VYR_FAIL("the topology has no modifier");
  int copyMesh = 0;
  // In the simplification step, or when a remesh has been requested, the present mesh is not
  // carried over.
  if (StepOf(manager) != kStepSimplification && !manager->IsRemeshRequested())
    PreparePartitionsCopy(copyMesh, vertex, partitions);

  // What the joined edge inherits from the two.
  bool repairConstraint = false;
  bool keepLock = false;
  if (first && second)
  {
    const bool c1 = first->HasStatus(VyrQelTopStatus::Constraint);
    const bool c2 = second->HasStatus(VyrQelTopStatus::Constraint);
    const double small = kSmallEdgeRatio * specs->GetMaxSize();
    // Two constrained edges give a constrained result. With just one, the result is constrained
    // only if the other edge, the unconstrained one, is shorter than the small length.
    if (c1 && c2)
      repairConstraint = true;
    else if (c1 != c2)
      repairConstraint = (c1 ? second : first)->GetLengthOnTess() < small;
    const bool l1 = first->HasStatus(VyrQelTopStatus::PermanentlyLocked);
    const bool l2 = second->HasStatus(VyrQelTopStatus::PermanentlyLocked);
    if (l1 == l2)
      keepLock = l1;
    else
    {
      VyrQelTopEdge* locked = l1 ? first : second;
      VyrQelTopEdge* other = l1 ? second : first;
      // When only one edge is locked, the longer one decides: a locked edge of 8 joined to a free
      // one of 5 gives a locked result, while equal lengths give a free one.
      keepLock = locked->GetLengthOnTess() > other->GetLengthOnTess();
    }
  }

  HRESULT result = E_FAIL;
  const int m1 = first ? first->GetNumberOfComponents() : 0;
  const int m2 = second ? second->GetNumberOfComponents() : 0;
  // When neither edge has several components this picks the second, which does no harm because
  // extend also requires exactly one of the two to have several.
  VyrQelTopEdge* wireEdge = m1 > 1 ? first : second;
  VyrQelTopEdgeWire* existingWire = wireEdge && wireEdge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire))
                                        ? static_cast<VyrQelTopEdgeWire*>(wireEdge)
                                        : nullptr;
  // An existing wire is extended only without undo and when one edge alone has several components:
  // 3 and 1 extend the wire, 3 and 2 build a new edge. From version 1, a wire marked
  // FromSpecExternal is not extended either.
  const bool extend = first && second && (m1 > 1) != (m2 > 1) && _UndoFlag == 0 && existingWire &&
                      (GetRecordVersion() < 1 || !existingWire->HasStatus(VyrQelTopEdgeStatus::FromSpecExternal));
  if (extend)
  {
    result = modifier->AddEdgeInWire(wireEdge == first ? second : first, vertex, existingWire, 1);
    if (SUCCEEDED(result))
      resultEdge = existingWire;
  }
  else
  {
    VyrQelListOfTopologicalObject components;
    components.Append(first);
    components.Append(second);
    result = modifier->CreateEdgeFromComponents(components, orientation, GetRecordVersion() > 1 ? 1 : 0, resultEdge);
  }

  // The inherited constraint and lock are applied after the join, whichever way the edge was made.
  // The lock is set or cleared outright, while the constraint is only ever added.
  if (resultEdge && first && second)
  {
    if (!resultEdge->HasStatus(VyrQelTopStatus::Constraint) && repairConstraint)
    {
      resultEdge->SetFlag(VyrQelTopStatus::Constraint);
      resultEdge->SetNotFlag(VyrQelTopStatus::Unconstraint);
      resultEdge->SetModified(1);
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopOperInactivateVertex::Inactivate: Rattrapage contrainte partielle pour l'edge = %u\n",
          resultEdge->GetTag());
    }
    if (keepLock)
      resultEdge->SetFlag(VyrQelTopStatus::PermanentlyLocked);
    else
      resultEdge->SetNotFlag(VyrQelTopStatus::PermanentlyLocked);
  }

  if (_UndoFlag == 1 && SUCCEEDED(result) && resultEdge)
  {
    manager->RegisterObjectCreation(resultEdge, -1);
    const int saved[2] = {firstStatus, secondStatus};
    VyrQelTopEdge* joined[2] = {first, second};
    for (int i = 0; i < 2; ++i)
    {
      if (!joined[i])
        continue;
      // An edge with one component is registered as modified, whereas one with several is
      // registered as deleted, since the new edge replaces it. Each goes with the status saved
      // before the join.
      if (joined[i]->GetNumberOfComponents() == 1)
      {
        manager->RegisterObjectModification(joined[i], saved[i]);
        continue;
      }
      unsigned char deleted = 0;
      const HRESULT registered = manager->RegisterObjectDeletion(joined[i], saved[i], deleted);
      if (FAILED(registered))
      {
        VyrQelTraceServices::_Print->TraPrint(i == 0 ? " Vertex Inactivate Delete edge0 KO\n "
                                                     : " Vertex Inactivate Delete edge1 KO\n ");
        return registered;
      }
    }
  }

  // The vertex is switched off only if the join has really placed it inside a wire.
  if (vertex->IsInWire())
    vertex->SetNotActive();
  if (_UndoFlag == 1 && resultEdge)
    result = resultEdge->RegisterChildren();

  if (copyMesh == 1 && resultEdge)
  {
    // A failed join or registration must not be followed by a mesh copy; the vertex is made
    // inactive and the error returned.
    if (FAILED(result))
    {
      vertex->SetNotActive();
      return result;
    }
    CopyPartitions(vertex, resultEdge, partitions);
  }
  return result;
}

// Moves the prepared meshes to the partitions of the joined edge and of the active domain copies.
// Sources and targets are matched by position, so both lists must keep the order set up by
// PreparePartitionsCopy.
void VyrQelTopOperInactivateVertex::CopyPartitions(VyrQelTopVertex* vertex, VyrQelTopEdgeWire* resultEdge,
                                                   VyrQelStListOfPartitions& partitions)
{
  VyrQelTopManager* manager = vertex->GetTopManager();
  VyrIQelStPartitionManager* partitionManager = manager ? manager->GetPartitionManager() : nullptr;
  if (!partitionManager)
    return;

  // The partitions are brought up to date before the mesh is copied into them.
  VyrIQelStPartitionManager* asked = nullptr;
  if (FAILED(partitionManager->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&asked))) ||
      !asked)
    return;
  if (auto* own = dynamic_cast<VyrQelTopPartitionUpdates*>(asked))
    own->UpdatePartitions(nullptr);
  // QueryInterface hands out a counted reference, which is given back once the update is done; the
  // work below goes on with the manager's own pointer.
  asked->Release();

  VyrIQelStPartition* target = resultEdge->GetTag() != 0 ? manager->GetPartitionFromTag(resultEdge->GetTag()) : nullptr;
  if (!target)
    return;
  target->Empty(0);
  VyrQelStListOfPartitions targets(10);
  // The vertex and both former edges go into the same partition, that of the joined edge, so it
  // fills the three leading places of the targets.
  for (int i = 0; i < 3; ++i)
    targets.Add(target);
  int activeCopies = 0;
  for (VyrQelTopologicalObject* object : *_Domains)
  {
    if (!object || !object->IsActive())
      continue;
    ++activeCopies;
    if (VyrIQelStPartition* partition = manager->GetPartitionFromTag(object->GetTag()))
      targets.Add(partition);
  }
  // Only when every prepared domain partition has an active copy to go to.
  if (activeCopies == partitions.GetNumberOf() - 3)
  {
    // The flag given to the copy is 0 when the topology has a meshability manager and 1 when it
    // has none.
    const unsigned char withMesh = manager->GetMeshabilityMgr() ? 0 : 1;
    if (FAILED(VyrQelTopStudioServices::Get()->CopyPartitions(partitions, targets, withMesh)))
    {
      VyrQelTraceServices::_Print->TraPrint("CopyPartitions failed for Inactivate  Vertex : %u\n", vertex->GetTag());
      vertex->SetNotActive();
    }
  }
  // The partitions are synchronized whether or not the copy took place, since the target has
  // already been emptied.
  partitionManager->SynchronizePartitions();
}

/*
 * Turns a vertex into an active, external one and, where the vertex lies inside an edge wire,
 * splits that wire into two edges that meet at it. SetVertex or UnStream sets the vertex,
 * InternalCheck asks IsTopologicallyActivable, and Run calls Activate, which leaves the two halves
 * in _FirstEdge and _SecondEdge. Run demands both halves if the vertex had a wire. The halves take
 * over the wire's status, then its place in the contours, and only then is the wire registered for
 * deletion. With _UndoFlag at 1 the changes are also registered with the manager.
 */
#include "VyrQelTopOperActivateVertex.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrIQelStPartition.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCutEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperActivateVertex, VyrQelTopOperator, "VyrQelTopOperator030");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperActivateVertex);

namespace
{
constexpr int kStepMinimum = 10;
constexpr int kStepMaximum = 100;
constexpr int kStepClustered = 20;
constexpr int kStepSimplification = 30;

int StepOf(const VyrQelTopManager* manager) { return static_cast<int>(manager->GetStep()); }

// Sets or clears bits on edge as they stand on model, marking each change.
void CopyBit(VyrQelTopManager* manager, VyrQelTopEdge* edge, bool set, VyrQelTopStatus bit)
{
  // A bit that already stands as wanted is left alone, so the edge is not marked Modified and the
  // partition manager is not invalidated for nothing.
  if (set == (edge->HasStatus(bit) != 0))
    return;
  set ? edge->SetFlag(bit) : edge->SetNotFlag(bit);
  manager->InvalidatePartitionManager();
  edge->SetFlag(VyrQelTopStatus::Modified);
}

// The pieces of a split wire take over its constraint state and its locks.
void TakeStatusOf(VyrQelTopManager* manager, const VyrQelTopEdge* wire, VyrQelTopEdge* piece)
{
  // Constraint and Unconstraint are kept exclusive: setting one on the piece clears the other. A
  // wire with neither leaves the piece's own pair as it is, whereas the two lock bits further down
  // are copied both ways, so a locked piece is unlocked when the wire is not locked.
  if (wire->HasStatus(VyrQelTopStatus::Constraint))
  {
    CopyBit(manager, piece, true, VyrQelTopStatus::Constraint);
    CopyBit(manager, piece, false, VyrQelTopStatus::Unconstraint);
  }
  else if (wire->HasStatus(VyrQelTopStatus::Unconstraint))
  {
    CopyBit(manager, piece, true, VyrQelTopStatus::Unconstraint);
    CopyBit(manager, piece, false, VyrQelTopStatus::Constraint);
  }
  CopyBit(manager, piece, wire->HasStatus(VyrQelTopStatus::TemporarilyLocked) != 0,
          VyrQelTopStatus::TemporarilyLocked);
  CopyBit(manager, piece, wire->HasStatus(VyrQelTopStatus::PermanentlyLocked) != 0,
          VyrQelTopStatus::PermanentlyLocked);
}
}  // namespace

VyrQelTopOperActivateVertex::VyrQelTopOperActivateVertex() : VyrQelTopOperator(30)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperActivateVertex::SetVertex(VyrQelTopVertex* vertex, int undoFlag)
{
  _Vertex = vertex;
  _UndoFlag = undoFlag;
  // The results of a former run are dropped with the old vertex, so Stream cannot print halves
  // that belong to another vertex.
  _FirstEdge = nullptr;
  _SecondEdge = nullptr;
  _Wire = nullptr;
  Reset();
}

void VyrQelTopOperActivateVertex::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Vertex);
  StreamInt(&_UndoFlag);
  const unsigned vertex = _Vertex ? _Vertex->GetTag() : 0u;
  if (!_Wire)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u MaxOp%9u\n", IsA(), vertex, GetMaxStreamNumber());
  else if (_FirstEdge && _SecondEdge)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u Ed1%9u Ed2%9u MaxOp%9u\n", IsA(), vertex,
                                           _FirstEdge->GetTag(), _SecondEdge->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperActivateVertex::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return E_FAIL;
  SetVertex(static_cast<VyrQelTopVertex*>(object), undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vt%9u MaxOp%9u\n", IsA(), _Vertex->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperActivateVertex::InternalCheck()
{
  if (FAILED(CheckStep(kStepMinimum, kStepMaximum)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Vertex)
    return E_INVALIDARG;
  if (_Vertex->GetTag() == 0)
    return VYR_FAIL("the vertex has been deleted");
  if (IsTopologicallyActivable(_Vertex, 0, 1))
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("Vertex %u -> IsTopologicallyActivable \n", _Vertex->GetTag());
  return VYR_FAIL("the vertex cannot be activated topologically");
}

HRESULT VyrQelTopOperActivateVertex::Run()
{
  if (!_Vertex)
    return E_UNEXPECTED;
  // The wire is taken before Activate splits it, since the vertex may no longer report it
  // afterwards. It then tells whether two halves are to be expected.
  _Wire = _Vertex->GetCurrentEdgeWire();
  if (Activate() < 0)
  {
    VyrQelTraceServices::_Print->TraPrint("Vertex %u -> Echec Activate Vertex \n", _Vertex->GetTag());
    return VYR_FAIL("the vertex could not be activated");
  }
  if (!_Wire)
    return S_OK;
  return _FirstEdge && _SecondEdge ? S_OK : E_UNEXPECTED;
}

bool VyrQelTopOperActivateVertex::IsTopologicallyActivable(VyrQelTopVertex* vertex, int fullCheck,
                                                           int unconstraintCheck)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager)
    return false;
  const int step = StepOf(manager);
  // An Unconstraint vertex is refused below step 20 and at step 30 exactly, if the caller asks for
  // this test. Step 15 refuses it, while steps 25 and 35 let it through.
  if ((step < kStepClustered || step == kStepSimplification) && unconstraintCheck &&
      vertex->HasStatus(VyrQelTopStatus::Unconstraint))
    return false;
  if (vertex->IsFrozen())
    return false;
  if (vertex->GetHChild())
    return false;
  VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
  // Outside a wire, a vertex that is not explicit and has exactly one parent is refused; no parent
  // or two parents will do.
  if (!wire)
    return vertex->IsExplicit() || vertex->GetNumberOfParents() != 1;
  if (!vertex->IsInWire() || wire->IsFrozen())
    return false;
  // The quick answer for a vertex in a wire. Step 30 goes on to the specification and mesh tests
  // below even with fullCheck at 0, the value InternalCheck passes.
  if (fullCheck == 0 && step != kStepSimplification)
    return true;
  VyrIQelStSpec* spec = nullptr;
  const VyrQelSpecOfType kind = wire->HasASpec(spec, step == kStepSimplification ? 1 : 0);
  // Capture specifications do not stand in the way of a split; another kind on the wire does.
  if (kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::Capture && kind != VyrQelSpecOfType::CaptureObject)
  {
    VyrQelTraceServices::_Print->TraPrint("Activate Vertex not possible sur edge USERMESH %u\n", vertex->GetTag());
    return false;
  }
  // One meshed active domain on a use of the wire is enough to refuse, because the split would
  // change the border of that mesh. Uses with no contour, no domain or an inactive domain are
  // passed over.
  for (VyrQelTopEdgeUse* use = wire->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
    if (!domain || !domain->IsActive())
      continue;
    VyrIQelStPartition* partition = manager->GetPartitionFromTag(domain->GetTag());
    if (partition && partition->GetMeshState() != VyrQelStMeshEmpty)
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperActivateVertex::IsTopologicallyActivable: activate vertex "
                                            "%u not possible in for meshed edge wire:%u\n",
                                            vertex->GetTag(), wire->GetTag());
      return false;
    }
  }
  return true;
}

HRESULT VyrQelTopOperActivateVertex::Activate()
{
  _FirstEdge = nullptr;
  _SecondEdge = nullptr;
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!_Vertex || !algorithms)
    return VYR_FAIL("there is no vertex to activate, or no algorithms");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  if (_Vertex->IsActive() && _Vertex->HasStatus(VyrQelTopStatus::External))
    return S_OK;
  if (_UndoFlag == 1)
    manager->RegisterObjectModification(_Vertex, -1);

  VyrQelTopEdgeWire* wire = _Vertex->GetCurrentEdgeWire();
  if (wire)
  {
    if (!_Vertex->IsInWire())
      return VYR_FAIL("the vertex's wire edge does not hold it");
    int wireStatus = wire->GetStatus();
    if (_UndoFlag == 1)
    {
      VyrQelListOfTopologicalObject domains;
      VyrQelListOfTopologicalObject copies;
      const HRESULT copied = wire->CopyChildren(domains, copies);
      if (copied < 0)
        return copied;
      // The status is read again after the copy and before the split, so that
      // RegisterObjectDeletion gets the wire's state from before its External flag is cleared.
      wireStatus = wire->GetStatus();
    }
    VyrQelTopDomainContour* contour = nullptr;
    VyrQelTopEdge* monoEdge = nullptr;
    // Only an inactive wire needs the contour and mono-edge lookup; an active one passes null for
    // both to the contour update.
    if (!wire->IsActive())
    {
      contour = wire->IsMonoContour();
      // A looped wire that is not yet a contour of its own has the contour of the first use found
      // turned into a mono-contour; a nonzero return is a failure code.
      if (wire->IsLoop() && !contour)
      {
        VyrQelTopEdgeUseIterator uses(wire, 1, nullptr);
        VyrQelTopEdgeUse* use = uses.Next();
        contour = use ? use->GetContour() : nullptr;
        if (!contour)
          return VYR_FAIL("the looped wire has no use on a contour");
        if (const short made = contour->TransformInMonoContour())
        {
          VyrQelTraceServices::_Print->TraPrint("TransformInMonoContour KO %i\n", made);
          return VYR_FAIL("the looped wire's contour cannot be made a mono-contour");
        }
      }
      monoEdge = contour ? contour->IsMonoEdge() : nullptr;
    }

    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int firstOrientation = 1;
    int secondOrientation = 1;
    // The split is made at the current vertex where GetCurrentVertex gives one, else at the vertex
    // itself.
    VyrQelTopVertex* current = _Vertex->GetCurrentVertex();
    if (wire->Split(current ? current : _Vertex, _UndoFlag, first, firstOrientation, second, secondOrientation) != 0)
    {
      wire->Dump();
      VyrQelTraceServices::_Print->TraPrint("Activate Vertex KO : Vertex = %u EdgeWire = %u  \n", _Vertex->GetTag(),
                                            wire->GetTag());
      return VYR_FAIL("the wire cannot be split at the vertex");
    }
    if (!first || !second)
      return VYR_FAIL("the wire's split made no halves");
    // Both halves are checked before their tessellation is stored and before the contour update
    // brings them in, so an invalid half stops the work ahead of those steps.
    if (const short code = first->Check())
    {
      VyrQelTraceServices::_Print->TraPrint(" Check Edge1 apres Split Wire ier =%i\n", code);
      return VYR_FAIL("the first half of the wire is invalid");
    }
    if (const short code = second->Check())
    {
      VyrQelTraceServices::_Print->TraPrint(" Check Edge2 apres Split Wire ier =%i\n", code);
      return VYR_FAIL("the second half of the wire is invalid");
    }
    first->StoreTessellation(1);
    second->StoreTessellation(1);
    TakeStatusOf(manager, wire, first);
    TakeStatusOf(manager, wire, second);
    const HRESULT updated = VyrQelTopOperCutEdge::UpdateContourOnCutOrVertexActivation(
        algorithms, wire, _UndoFlag, first, static_cast<short>(firstOrientation), second,
        static_cast<short>(secondOrientation), _Vertex, monoEdge, contour, 0);
    if (updated < 0)
    {
      VyrQelTraceServices::_Print->TraPrint(" UpdateContourOnCutOrVertexActivation KO \n");
      return updated;
    }
    first->SetTopologicalState();
    second->SetTopologicalState();
    _FirstEdge = first;
    _SecondEdge = second;
    if (_UndoFlag == 1)
    {
      for (VyrQelTopEdge* piece : {first, second})
        if (piece->GetNumberOfComponents() != 1)
          manager->RegisterObjectCreation(piece, -1);
      // The component uses that lead to the wire's uses: a wire deleted at once leaves them
      // pointing nowhere, so they are let go of it.
      std::vector<VyrQelTopEdgeUse*> wireUses;
      std::vector<VyrQelTopEdgeUse*> componentUses;
      // The uses are gathered before the deletion, while the wire's radial chain can still be
      // walked. Null parents are left out.
      for (VyrQelTopEdgeUse* use = wire->GetFirstUse(); use; use = use->GetNextRadial())
      {
        wireUses.push_back(use);
        const auto* wireUse = static_cast<const VyrQelTopEdgeUseWire*>(use);
        for (int i = 0; i < wireUse->GetNumberOfComponentUses(); ++i)
          if (VyrQelTopEdgeUse* inner = wireUse->GetParentAt(i))
            componentUses.push_back(inner);
      }
      unsigned char deleted = 0;
      const HRESULT registered = manager->RegisterObjectDeletion(wire, wireStatus, deleted);
      if (registered < 0)
      {
        VyrQelTraceServices::_Print->TraPrint(" Vertex Activate Delete EdgeWire KO\n ");
        return registered;
      }
      // A component use can point at a wire use in two ways, as its child and as its edge-use
      // wire, so both links are tested. When the wire was only registered and not deleted, the
      // links stay as they are.
      if (deleted)
        for (VyrQelTopEdgeUse* inner : componentUses)
          for (VyrQelTopEdgeUse* gone : wireUses)
          {
            if (inner->GetChild() == gone)
              inner->SetChild(nullptr);
            if (inner->IsInWire() && inner->GetEdgeUseWire() == gone)
              inner->SetEdgeUseWire(nullptr);
          }
    }
    wire->SetNotFlag(VyrQelTopStatus::External);
    manager->InvalidatePartitionManager();
    wire->SetFlag(VyrQelTopStatus::Modified);
  }

  // Reached only once the wire, if there is one, has been split, so a failure above returns before
  // this call has made the vertex active or external.
  _Vertex->SetActive();
  _Vertex->SetFlag(VyrQelTopStatus::External);
  manager->InvalidatePartitionManager();
  _Vertex->SetFlag(VyrQelTopStatus::Modified);
  // The registration of the first half's children is the last step, and its result becomes that of
  // Activate, so a negative value makes Run fail.
  if (_UndoFlag == 1 && _FirstEdge)
    return _FirstEdge->RegisterChildren();
  return S_OK;
}

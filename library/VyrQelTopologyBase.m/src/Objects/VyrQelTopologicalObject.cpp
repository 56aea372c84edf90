/*
 * Holds what the vertices, edges, faces, contours and regions of the topology have in common:
 * status bits, a tag, links to parents and children, and marking keys. Construction puts the
 * object before its successor in a chain and gets its tag from the manager; that tag later leads
 * to the studio partition, from which the spec queries start. Changes of activity and constraint
 * go through SetModified, which also tells the manager to invalidate its partition manager. The
 * marking keys are compared with the manager's current key for the object's dimension. Much of
 * this depends on the manager, and the methods that use it test for null first.
 */
#include "VyrQelTopologicalObject.h"

#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIAlias.h"
#include "VyrMsgCatalog.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopOutsideLinks.h"
#include "VyrQelTopManager.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"
#include "VyrVertex.h"

#include <climits>
#include <initializer_list>

VYR_DEFINE_CLASS(VyrQelTopologicalObject, VyrBaseUnknown);

// The host shows a topological object under the name of its kind; the name cannot be changed.
template <>
class VyrTieForward<VyrIAlias, VyrQelTopologicalObject>
    : public VyrTieBase<VyrIAlias, VyrQelTopologicalObject>
{
public:
  void SetAlias(const VyrUnicodeString&) override {}
  VyrUnicodeString GetAlias() override { return Target()->GetAlias(); }
};

VYR_REGISTER_TIE(VyrIAlias, VyrQelTopologicalObject);

namespace
{
constexpr int kLastChainedDimension = 2;  // vertices, edges and domains invalidate the partitions

// The specification kinds by the late types of their implementations, tested in this order. A spec of one of
// the replaceable types is dropped in mode 1: only the persistent form itself, told by the spec's own late type,
// as the object and memory forms stay in force. A row of the object form alone asks the spec's own late type.
struct SpecKindRow
{
  std::initializer_list<const char*> lateTypes;
  VyrQelSpecOfType kind;
  std::initializer_list<const char*> replaceable;
  bool objectFormOnly = false;
};

// The first matching row wins, so the order matters: the object form of a capture must be tried
// before the general capture row, whose test would accept it too. An empty replaceable list means
// that mode 1 drops no spec of that row.
const SpecKindRow kSpecKinds[] = {
  {{"VyrQelStudioDistributionSpec", "VyrQelStudioDistributionSpecObj", "VyrQelStudioDistributionSpec_Memory"},
   VyrQelSpecOfType::Distribution,
   {"VyrQelStudioDistributionSpec"}},
  {{"VyrQelStudioPropagationSpec", "VyrQelStudioPropagationSpec_Memory"},
   VyrQelSpecOfType::Propagation,
   {"VyrQelStudioPropagationSpec"}},
  {{"VyrQelStudioCaptureSpecObj"}, VyrQelSpecOfType::CaptureObject, {}, true},
  {{"VyrQelStudioCaptureSpec", "VyrQelStudioCaptureSpec_Memory"}, VyrQelSpecOfType::Capture, {}},
  {{"VyrQelStudioHoleSpec", "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory"},
   VyrQelSpecOfType::Hole,
   {"VyrQelStudioHoleSpec"}},
  {{"VyrQelStudioBoundaryLayerSpec", "VyrQelExternalCurveWeldLocalSpec"}, VyrQelSpecOfType::BoundaryLayer, {}},
  {{"VyrQelStudioBeadSpec",
    "VyrQelStudioBeadSpecObj",
    "VyrQelStudioBeadSpec_Memory",
    "VyrQelStudioHalfBeadSpec",
    "VyrQelStudioHalfBeadSpecObj",
    "VyrQelStudioHalfBeadSpec_Memory",
    "VyrQelStudioMappedFreeSpec",
    "VyrQelStudioMappedFreeSpecObj",
    "VyrQelStudioMappedFreeSpec_Memory",
    "VyrQelStudioMappedFreeMinimalSpec",
    "VyrQelStudioMappedFreeMinimalSpecObj",
    "VyrQelStudioMappedFreeMinimalSpec_Memory",
    "VyrQelStudioMappedSpec",
    "VyrQelStudioMappedSpecObj",
    "VyrQelStudioMappedSpec_Memory",
    "VyrQelStudioFrontQuadSpec",
    "VyrQelStudioFrontQuadSpecObj",
    "VyrQelStudioFrontQuadSpec_Memory",
    "VyrQelStudioFrontTriaSpec",
    "VyrQelStudioFrontTriaSpecObj",
    "VyrQelStudioFrontTriaSpec_Memory",
    "VyrQelStudioFaceCaptureSpec",
    "VyrQelStudioFilletSpec",
    "VyrQelStudioFilletSpecObj",
    "VyrQelStudioFilletSpec_Memory"},
   VyrQelSpecOfType::Surface,
   {"VyrQelStudioBeadSpec", "VyrQelStudioHalfBeadSpec", "VyrQelStudioMappedFreeSpec", "VyrQelStudioMappedSpec",
    "VyrQelStudioFrontQuadSpec", "VyrQelStudioFrontTriaSpec"}},
};

// These are the bead and half bead types of the Surface row above; a type added to one list has to
// be considered for the other.
const char* const kBeadSpecTypes[] = {"VyrQelStudioBeadSpec",     "VyrQelStudioBeadSpecObj",
                                      "VyrQelStudioBeadSpec_Memory", "VyrQelStudioHalfBeadSpec",
                                      "VyrQelStudioHalfBeadSpecObj", "VyrQelStudioHalfBeadSpec_Memory"};

// An empty list matches nothing.
bool IsAKindOfAny(VyrBaseUnknown* implementation, std::initializer_list<const char*> lateTypes)
{
  for (const char* lateType : lateTypes)
    if (implementation->IsAKindOf(lateType))
      return true;
  return false;
}

// The object model counts the persistent, object and memory forms of a late type as one kind, so a
// capture spec that a user laid (persistent) or the studio holds (memory) would pass for the object form
// of a capture from an existing mesh. The object form is told by the late type of the spec's own host.
bool IsOfOwnLateType(VyrBaseUnknown* implementation, std::initializer_list<const char*> lateTypes)
{
  // An implementation that extends no object is asked for its own type instead.
  const VyrBaseUnknown* host = implementation->GetExtendedObject();
  for (const char* lateType : lateTypes)
    if ((host ? host : implementation)->IsAKindOf(lateType))
      return true;
  return false;
}


}  // namespace

// The new object goes in front of next, whose back link is set here. Whatever initialStatus holds,
// the object starts as modified and not removed. The tag is asked for last, when the status and
// the links are in place; without a manager no tag is assigned here.
VyrQelTopologicalObject::VyrQelTopologicalObject(VyrQelTopManager* manager, VyrQelTopologicalObject* next,
                                                 int initialStatus)
  : _Status(initialStatus), _Manager(manager), _Next(next)
{
  if (_Next)
    _Next->_Prev = this;
  if (_Manager)
    _Manager->InvalidatePartitionManager();
  _Status |= Mask(VyrQelTopStatus::Modified);
  _Status &= ~Mask(VyrQelTopStatus::Removed);
  if (_Manager)
    _Tag = _Manager->CreateStreamNumber(this);
}

// Clears this object's own fields only: the links of its neighbours and the manager's map are not
// updated here.
VyrQelTopologicalObject::~VyrQelTopologicalObject()
{
  _Manager = nullptr;
  _Next = nullptr;
  _Prev = nullptr;
  _Tag = 0;
}

VyrQelPath* VyrQelTopologicalObject::GetSupport() const
{
  if (!_Manager || !_Manager->GetSupportDefinition())
    return nullptr;
  return _Manager->GetSupportDefinition()->GetSupport();
}

// For a vertex, an edge or a domain the change also marks the object as modified and invalidates
// the partition manager; for higher dimensions only the bit changes.
void VyrQelTopologicalObject::SetActive()
{
  _Status |= Mask(VyrQelTopStatus::Active);
  if (static_cast<int>(GetDimension()) <= kLastChainedDimension)
    SetModified(1);
}

void VyrQelTopologicalObject::SetNotActive()
{
  _Status &= ~Mask(VyrQelTopStatus::Active);
  if (static_cast<int>(GetDimension()) <= kLastChainedDimension)
    SetModified(1);
}

// The Frozen bit counts only while the manager runs a simplification. Otherwise, or when the bit
// is not set, the studio partition decides.
unsigned char VyrQelTopologicalObject::IsFrozen() const
{
  if (!_Manager)
    return 0;
  if (_Manager->IsSimplificationRunning() && HasStatus(VyrQelTopStatus::Frozen))
    return 1;
  return VyrQelTopOutside::IsFrozen(GetStudioPartition()) ? 1 : 0;
}

HRESULT VyrQelTopologicalObject::Get3DBoundingBox(VyrMathBox&, double) const { return E_FAIL; }

void VyrQelTopologicalObject::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint("TopTag %u ( status %i ,IA %s)\n", _Tag, _Status, IsA());
  DumpStatus();
}

unsigned char VyrQelTopologicalObject::IsToVisualize() const { return 0; }

// Marks the object as removed but does not take it out of the manager's chain, which is the work
// of Suppress. With fromMap at 0 the manager's map keeps its entry for the object.
void VyrQelTopologicalObject::Remove(unsigned char fromMap)
{
  if (_Manager && fromMap)
    _Manager->RemoveFromStreamNumberMap(this);
  if (static_cast<int>(GetDimension()) <= static_cast<int>(VyrQelTopologicalDimension::Region))
    _Status |= Mask(VyrQelTopStatus::Removed);
}

// The counterpart of Suppress: the manager chains the object again. Both fail without a manager.
HRESULT VyrQelTopologicalObject::Restore()
{
  if (!_Manager)
    return E_FAIL;
  return _Manager->ChainObject(this);
}

HRESULT VyrQelTopologicalObject::Suppress()
{
  if (!_Manager)
    return E_FAIL;
  return _Manager->UnChainObject(this, 1);
}

void VyrQelTopologicalObject::SizeOf(unsigned& allocated, unsigned& used) const
{
  // This is the size of the base class, whatever the real kind of the object, so fields added by a
  // derived class are not counted here.
  allocated = used = sizeof(*this);
  for (const VyrQelListOfTopologicalObject* list : {_Children.get(), _Parents.get()})
  {
    if (!list)
      continue;
    unsigned listAllocated = 0;
    unsigned listUsed = 0;
    list->SizeOf(listAllocated, listUsed);
    allocated += listAllocated;
    used += listUsed;
  }
}

// The partition is looked up by tag at each call and not kept, so the answer follows the manager's
// present state.
VyrIQelStPartition* VyrQelTopologicalObject::GetStudioPartition() const
{
  return _Manager ? _Manager->GetPartitionFromTag(_Tag) : nullptr;
}

VyrUnicodeString VyrQelTopologicalObject::GetAlias()
{
  const char* key = nullptr;
  switch (GetDimension())
  {
  case VyrQelTopologicalDimension::Vertex: key = "TopVertex"; break;
  case VyrQelTopologicalDimension::Edge: key = "TopEdge"; break;
  case VyrQelTopologicalDimension::Domain: key = "TopDomain"; break;
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour: key = "TopContour"; break;
  case VyrQelTopologicalDimension::Region: key = "TopRegion"; break;
  // Other kinds, faces among them, have an empty alias.
  default: return VyrUnicodeString();
  }
  return VyrMsgCatalog::BuildMessage("VyrQelTopologyName", key);
}

// Both results are cleared first, so a failure leaves them null. The casts rely on GetDimension
// telling the true class of the object. S_OK does not promise a path, as GetSupport gives null
// when the manager has no support definition.
HRESULT VyrQelTopologicalObject::GetGeometry(VyrCell*& cell, VyrQelPath*& path)
{
  cell = nullptr;
  path = nullptr;
  switch (GetDimension())
  {
  case VyrQelTopologicalDimension::Vertex:
    path = GetSupport();
    cell = static_cast<VyrQelTopVertex*>(this)->GetVyrVertex();
    return S_OK;
  case VyrQelTopologicalDimension::Face:
    path = GetSupport();
    cell = static_cast<VyrQelTopFace*>(this)->GetVyrFace();
    return S_OK;
  case VyrQelTopologicalDimension::Edge:
  {
    const auto* edge = static_cast<VyrQelTopEdge*>(this);
    VyrQelTopEdge* ancestor = nullptr;
    VyrQelTopEdge* specEdge = nullptr;
    double ancestorAbscissa = -1.0;
    // An edge takes its cell from the ancestor found at its middle: for a length of 10 the
    // ancestor is sought at 5, and the cell is then read at the matching abscissa on that
    // ancestor. The path is the ancestor's support, which need not be this edge's own.
    edge->GetAncestorEdge(0.5 * edge->GetLengthOnTess(), ancestor, ancestorAbscissa, specEdge, 0, nullptr);
    if (!ancestor)
      return E_UNEXPECTED;
    cell = ancestor->GetVyrCell(ancestorAbscissa);
    path = ancestor->GetSupport();
    return S_OK;
  }
  default: return E_NOTIMPL;
  }
}

// Finds the active own spec of the object's partition and classifies it by the first matching row
// of the table. For example, the persistent VyrQelStudioHoleSpec gives Hole in mode 0 but None in
// mode 1, while its memory form gives Hole in both.
VyrQelSpecOfType VyrQelTopologicalObject::HasASpec(VyrIQelStSpec*& spec, int mode) const
{
  VyrBaseUnknown* implementation = VyrQelTopOutside::ActiveOwnSpec(GetStudioPartition(), spec);
  if (!implementation)
    return VyrQelSpecOfType::None;
  for (const SpecKindRow& row : kSpecKinds)
  {
    if (!(row.objectFormOnly ? IsOfOwnLateType(implementation, row.lateTypes)
                             : IsAKindOfAny(implementation, row.lateTypes)))
      continue;
    // The test uses the spec's own late type because the wider one would also drop the object and
    // memory forms. The spec is cleared so that the caller does not act on one that is not in
    // force.
    if (mode == 1 && IsOfOwnLateType(implementation, row.replaceable))
    {
      spec = nullptr;
      return VyrQelSpecOfType::None;
    }
    return row.kind;
  }
  return VyrQelSpecOfType::None;
}

// Unlike HasASpec this has no mode: persistent, object and memory forms of a bead or half bead all
// count.
unsigned char VyrQelTopologicalObject::IsInBead() const
{
  VyrIQelStSpec* spec = nullptr;
  VyrBaseUnknown* implementation = VyrQelTopOutside::ActiveOwnSpec(GetStudioPartition(), spec);
  if (!implementation)
    return 0;
  for (const char* lateType : kBeadSpecTypes)
    if (implementation->IsAKindOf(lateType))
      return 1;
  return 0;
}

// Every bit of the mask must be set: a status of 5 satisfies mask 4 but not mask 6, since 5 & 6 is
// 4. A mask of 0 is satisfied by any status.
unsigned char VyrQelTopologicalObject::HasStatus(int mask) const { return (_Status & mask) == mask ? 1 : 0; }

// One common bit is enough here: status 5 with mask 6 gives 4. A mask of zero or less gives -1,
// which is also nonzero, so a caller that may pass one must compare and not just test for truth.
int VyrQelTopologicalObject::IsFlagged(int mask) const { return mask <= 0 ? -1 : (_Status & mask); }

// Changes the bits alone: unlike the named setters, it neither marks the object as modified nor
// invalidates the partition manager. Masks of zero or less are ignored, as they are in SetNotFlag.
void VyrQelTopologicalObject::SetFlag(int mask)
{
  if (mask > 0)
    _Status |= mask;
}

void VyrQelTopologicalObject::SetNotFlag(int mask)
{
  if (mask > 0)
    _Status &= ~mask;
}

// These four give the bit itself, not 1, so compare the result with zero.
int VyrQelTopologicalObject::IsActive() const { return _Status & Mask(VyrQelTopStatus::Active); }
int VyrQelTopologicalObject::IsConstraint() const { return _Status & Mask(VyrQelTopStatus::Constraint); }
int VyrQelTopologicalObject::IsUnconstraint() const { return _Status & Mask(VyrQelTopStatus::Unconstraint); }
int VyrQelTopologicalObject::IsGuiding() const { return _Status & Mask(VyrQelTopStatus::Guiding); }

// Constraint and unconstraint exclude each other, so setting one clears the other. The SetNot
// methods clear only their own bit, which can leave the object with neither.
void VyrQelTopologicalObject::SetConstraint()
{
  _Status |= Mask(VyrQelTopStatus::Constraint);
  _Status &= ~Mask(VyrQelTopStatus::Unconstraint);
  SetModified(1);
}

void VyrQelTopologicalObject::SetNotConstraint()
{
  _Status &= ~Mask(VyrQelTopStatus::Constraint);
  SetModified(1);
}

void VyrQelTopologicalObject::SetUnconstraint()
{
  _Status |= Mask(VyrQelTopStatus::Unconstraint);
  _Status &= ~Mask(VyrQelTopStatus::Constraint);
  SetModified(1);
}

void VyrQelTopologicalObject::SetNotUnconstraint()
{
  _Status &= ~Mask(VyrQelTopStatus::Unconstraint);
  SetModified(1);
}

// With invalidate at 0 the object is marked as modified while the partition manager stays valid.
void VyrQelTopologicalObject::SetModified(unsigned char invalidate)
{
  if (_Manager && invalidate)
    _Manager->InvalidatePartitionManager();
  _Status |= Mask(VyrQelTopStatus::Modified);
}

int VyrQelTopologicalObject::GetNumberOfParents() const { return VyrQelTopLists::Count(_Parents.get()); }
int VyrQelTopologicalObject::GetNumberOfChildren() const { return VyrQelTopLists::Count(_Children.get()); }

// An index out of range gives null. The check also stands before the dereference of a list that
// may not exist yet, and so relies on Count giving 0 for it.
VyrQelTopologicalObject* VyrQelTopologicalObject::GetParentAt(int i) const
{
  if (i < 0 || i >= GetNumberOfParents())
    return nullptr;
  return VyrQelTopLists::At(*_Parents, i);
}

VyrQelTopologicalObject* VyrQelTopologicalObject::GetChildrenAt(int i) const
{
  if (i < 0 || i >= GetNumberOfChildren())
    return nullptr;
  return VyrQelTopLists::At(*_Children, i);
}

// Gives a position, not a truth value: the first child is at 0, and a negative result means that
// the object is not a child.
int VyrQelTopologicalObject::IsChild(const VyrQelTopologicalObject* object) const
{
  if (!object)
    return -1;
  return VyrQelTopLists::Find(_Children.get(), object);
}

// An object cannot pass straight from one transaction list to another, nor from one position to
// another: it must first be reset with NotInTransaction and -1. Both checks come before the
// assignments, so a refused call leaves the old list and position as they were.
void VyrQelTopologicalObject::SetInCurrentTransaction(TransactionAttribute attribute, int position)
{
  if (_TransactionAttribute != NotInTransaction && attribute != NotInTransaction)
  {
    // The text names the stored list only.
    VyrQelTraceServices::_Print->TraPrint("Previous list : %d, new list :\n", static_cast<int>(_TransactionAttribute));
    VYR_QEL_LOG_ERROR("\"Invalid previous transaction list\"", E_FAIL);
    return;
  }
  if (_TransactionPosition != -1 && position != -1)
  {
    VyrQelTraceServices::_Print->TraPrint("Previous position : %d, New : %d\n", _TransactionPosition, position);
    VYR_QEL_LOG_ERROR("\"Invalid previous position\"", E_FAIL);
    return;
  }
  _TransactionAttribute = attribute;
  _TransactionPosition = position;
}

namespace
{
// The current key of the object's dimension and the slot of its pool; false (logged) when the
// manager names a pool other than 0 or 1.
bool CurrentKey(const VyrQelTopManager& manager, VyrQelTopologicalDimension dimension, unsigned& key, int& pool)
{
  key = manager.GetCurrentKey(dimension, pool);
  if (pool == 0 || pool == 1)
    return true;
  VYR_QEL_LOG_ERROR("\"Invalid pool number\"", E_FAIL);
  return false;
}
}  // namespace

// Marks the object by storing the manager's current key in the slot of the current pool. The mark
// lapses by itself once the manager's key differs, without a visit to the object, and the slot of
// the other pool is not touched.
void VyrQelTopologicalObject::SetCurrentKey()
{
  unsigned key = 0;
  int pool = 0;
  if (_Manager && CurrentKey(*_Manager, GetDimension(), key, pool))
    _Keys[pool] = key;
}

// Stores the caller's key; the manager's key is fetched only to learn the pool.
void VyrQelTopologicalObject::SetCurrentKey(unsigned key)
{
  unsigned current = 0;
  int pool = 0;
  if (_Manager && CurrentKey(*_Manager, GetDimension(), current, pool))
    _Keys[pool] = key;
}

void VyrQelTopologicalObject::SetNotCurrentKey()
{
  unsigned key = 0;
  int pool = 0;
  if (!_Manager || !CurrentKey(*_Manager, GetDimension(), key, pool) || _Keys[pool] != key)
    return;
  // Unmarking stores the key before the current one, 6 for a current key of 7. A key of 0 has
  // none, as the unsigned subtraction would wrap to the largest value, so the object keeps its
  // mark and the error is logged.
  if (key == 0)
  {
    VYR_QEL_LOG_ERROR("\"Invalid negative key\"", E_FAIL);
    return;
  }
  _Keys[pool] = key - 1;
}

int VyrQelTopologicalObject::HasCurrentKey() const
{
  unsigned key = 0;
  int pool = 0;
  if (!_Manager || !CurrentKey(*_Manager, GetDimension(), key, pool))
    return 0;
  return _Keys[pool] == key ? 1 : 0;
}

// Compares with the caller's key, in the slot of the pool that is current now.
int VyrQelTopologicalObject::HasCurrentKey(unsigned key) const
{
  unsigned current = 0;
  int pool = 0;
  if (!_Manager || !CurrentKey(*_Manager, GetDimension(), current, pool))
    return 0;
  return _Keys[pool] == key ? 1 : 0;
}

// Copies the parents of the given object, not the object itself, behind those already here, and
// gives the new count: 2 parents and 3 of theirs make 5. Duplicates are kept, and the parents' own
// lists of children are not updated. A null object changes nothing.
int VyrQelTopologicalObject::AppendParents(VyrQelTopologicalObject* object)
{
  if (!object)
    return GetNumberOfParents();
  if (!_Parents)
    _Parents = VyrQelTopLists::Make(false);
  const int theirs = object->GetNumberOfParents();
  if (theirs > 0)
  {
    // Appending a list to itself would read from the list while it grows, so it is refused and
    // logged.
    if (object->_Parents.get() == _Parents.get())
      VYR_QEL_LOG_ERROR("\"Cannot Append itself\"", E_FAIL);
    else if (static_cast<long long>(GetNumberOfParents()) + theirs > INT_MAX)
      VYR_QEL_LOG_ERROR("\"Cannot allocate more than INT_MAX elements\"", E_FAIL);
    else
      for (int i = 0; i < theirs; ++i)
        VyrQelTopLists::Append(*_Parents, VyrQelTopLists::At(*object->_Parents, i));
  }
  return GetNumberOfParents();
}

// Removes one occurrence, the first found from the given position on. With parents A, B, A and a
// start of 1, the last A goes and the first stays. The parent's list of children is left as it is.
void VyrQelTopologicalObject::RemoveParent(VyrQelTopologicalObject* object, int from)
{
  if (!_Parents || from >= GetNumberOfParents())
    return;
  const int position = VyrQelTopLists::Find(_Parents.get(), object, from);
  if (position >= 0)
    VyrQelTopLists::RemoveAt(*_Parents, position);
}

void VyrQelTopologicalObject::RemoveChild(VyrQelTopologicalObject* object)
{
  const int position = VyrQelTopLists::Find(_Children.get(), object);
  if (position >= 0)
    VyrQelTopLists::RemoveAt(*_Children, position);
}

// Empties the list but keeps it allocated for later parents.
void VyrQelTopologicalObject::RemoveAllParents()
{
  if (_Parents)
    VyrQelTopLists::Clear(*_Parents);
}

void VyrQelTopologicalObject::RemoveAllChildren()
{
  if (_Children)
    VyrQelTopLists::Clear(*_Children);
}

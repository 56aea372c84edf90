// The base of studio objects: links to fathers and sons in one array, flags, transaction marks,
// removal, replacement and the search of a son built on given objects.
#include "VyrQelStObject.h"

#include "VyrFatalError.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStStack.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrQelUnitsServices.h"
#include "VyrTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Maintains the two-way links between studio objects. Each ordinary object has one array holding
// its fathers first, then an optional inner object, then its sons, and the counts decide where one
// part ends and the next begins. Building writes the fathers and then adds the object to each of
// them; removal goes the other way, taking down the sons before leaving the fathers. An inner
// object reuses the array pointer for its carrier, which is why link code tests IsInter before
// touching it. Broken link rules end in Fatal, while memory and user errors come back as codes.
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStObject";

// Counts objects created since the last reset and also provides the internal tags.
std::uint32_t gCreated = 0;
std::uint32_t gAlive = 0;

// Does not return, so callers such as RemoveSon need no result after it.
[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

VyrQelStudioBase* StudioOf(const VyrQelStObject* object)
{
  VyrQelExtIStPartition* partition = object->GetExtPartition();
  return partition ? partition->GetStudioBase() : nullptr;
}

// Grows the connectivity array to `size` slots, keeping its content; false when it cannot.
bool Grow(VyrQelStObject**& array, int used, int size)
{
  // The caller's pointer changes only on success; after a failed realloc the old block is still
  // valid and still owned. The new slots are cleared because realloc leaves them undefined.
  auto* grown = static_cast<VyrQelStObject**>(std::realloc(array, sizeof(VyrQelStObject*) * size));
  if (!grown)
    return false;
  for (int i = used; i < size; ++i)
    grown[i] = nullptr;
  array = grown;
  return true;
}

// A user error of the inner-node operations, with the centre of `object` in the user's length unit.
void RegisterInnerNodeError(const char* key, const VyrQelStObject* object, VyrQelStudioBase* studio)
{
  VyrBaseUnknown* base = studio ? studio->GetBase() : nullptr;
  VyrQelError* error = new VyrQelError(key, "VyrQelStudioError");
  error->SetInformationOnErrorType(2);
  double center[3] = {0.0, 0.0, 0.0};
  if (object)
    object->GetCenter(center);
  VyrUnicodeString unit;
  double factor = 1.0;
  // Without a usable conversion the coordinates are shown unscaled.
  if (FAILED(VyrQelUnitsServices::ConvertValueWithMagnitude("Length", 1.0, 1, 0, unit, factor, base)))
    factor = 1.0;
  VyrUnicodeString texts[3];
  for (int i = 0; i < 3; ++i)
  {
    char text[64];
    // Each coordinate becomes a text with three decimals, padded to eight characters: 12.5 with a
    // factor of 1 gives two spaces and 12.500.
    std::snprintf(text, sizeof(text), "%8.3f", center[i] * factor);
    texts[i] = VyrUnicodeString(text);
  }
  error->SetNLSRequestParams(3, texts);
  if (base)
    error->Register(base);
  // Gives up the reference held here, after the error has been registered if there is a base to
  // take it.
  error->Release();
}
}  // namespace

VyrQelStObject::VyrQelStObject(VyrQelExtIStPartition* partition) : _Partition(partition)
{
  if (!partition)
    Fatal("_Partition");
  _InternalTag = ++gCreated;
  ++gAlive;
}

VyrQelStObject::~VyrQelStObject()
{
  // An inner object that outlives its carrier would keep a dangling pointer, so its back link is
  // cut first.
  if (Has(VyrQelStObjectExtend::HasInter) && !IsInter())
  {
    VyrQelStObject* inter = GetInter();
    if (inter)
      inter->_Support = nullptr;
  }
  --gAlive;
  // For an inner object the pointer is the carrier itself, not an allocated array, and freeing it
  // would destroy memory of another object. The marks are cleared after this test, since it
  // depends on them.
  if (!IsInter())
    std::free(_Support);
  _Support = nullptr;
  _PositionTransaction = -1;
  _Mark = 0;
  _Flags = 0;
  _Extend = 0;
}

void VyrQelStObject::GetCounts(unsigned int& created, unsigned int& alive)
{
  created = gCreated;
  alive = gAlive;
}

void VyrQelStObject::ResetNumberOfCreated()
{
  // The next object gets tag 1 again, so a tag is unique only among objects created since the last
  // reset.
  gCreated = 0;
}

int VyrQelStObject::GetSupportDimension() const
{
  return _Partition->GetDimension();
}

VyrIQelConnectivity* VyrQelStObject::GetConnectivity() const
{
  return nullptr;
}

HRESULT VyrQelStObject::GetEdges(VyrQelStListOfObjects&) const
{
  return S_OK;
}

std::size_t VyrQelStObject::SizeOf() const
{
  // Counts the slots reserved, not those in use: 4 slots with 8-byte pointers add 32 bytes.
  return sizeof(VyrQelStObject) + sizeof(VyrQelStObject*) * static_cast<std::size_t>(_SiSupport);
}

int VyrQelStObject::GetOrientation(const VyrQelStObject* father) const
{
  if (father)
    Fatal("Father == NULL");
  return 0;
}

int VyrQelStObject::ComputePositionApprox(VyrQelPointOnSupport* point, int mode) const
{
  return ComputePosition(point, mode);
}

HRESULT VyrQelStObject::ComputeSag(double& sag, double*) const
{
  sag = 0.0;
  return E_NOTIMPL;
}

void VyrQelStObject::SetPosition(const VyrQelPointOnSupport*)
{
}

void VyrQelStObject::SetQuality(std::uint32_t)
{
}

void VyrQelStObject::GetQuality(std::uint32_t& status) const
{
  status = 0;
}

// Links -----------------------------------------------------------------------------------------

int VyrQelStObject::IsABrother(const VyrQelStObject* object) const
{
  if (!object || IsInter() || object->IsInter() || !_Support || !object->_Support)
    return 0;
  for (int i = 0; i < _NbOfFathers; ++i)
    if (_Support[i] && object->IsAFather(_Support[i]))
      return 1;
  return 0;
}

int VyrQelStObject::IsAnAncestor(const VyrQelStObject* object) const
{
  if (!object || IsInter() || !_Support)
    return 0;
  // The direct fathers are compared first, before the climb through each of them. For a face and
  // one of its nodes, the edges do not match here and the node is found one level higher.
  for (int i = 0; i < _NbOfFathers; ++i)
    if (_Support[i] == object)
      return 1;
  for (int i = 0; i < _NbOfFathers; ++i)
    if (_Support[i] && _Support[i]->IsAnAncestor(object))
      return 1;
  return 0;
}

void VyrQelStObject::InverseOrientation()
{
  if (IsInter() || !_Support)
    return;
  // Reversing the fathers reverses the node order derived from them. A triangle on AB, BC, CA
  // walks A, B, C; on CA, BC, AB it walks A, C, B. The inner slot and the sons keep their places.
  for (int i = 0, j = _NbOfFathers - 1; i < j; ++i, --j)
    std::swap(_Support[i], _Support[j]);
}

// Building --------------------------------------------------------------------------------------

HRESULT VyrQelStObject::SetFathers(int n, VyrQelStObject* const* fathers, int extraSons)
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return E_UNEXPECTED;
  const int size = n + extraSons;
  VyrQelStObject** array = _Support;
  if (size > 0 && !Grow(array, 0, size))
    return studio->OutOfMemory();
  _Support = array;
  _NbOfFathers = static_cast<std::int16_t>(n);
  _NbOfSons = 0;
  _SiSupport = static_cast<std::int16_t>(size);
  for (int i = 0; i < n; ++i)
    _Support[i] = fathers ? fathers[i] : nullptr;

  // These tests cost time and run only when tracing is active; a null father then gives a failure,
  // though the links are already written. An unrelated partition is merely shown and reported, and
  // the result remains S_OK.
  if (VyrQelTraceServices::IsTraceActive(1))
  {
    for (int i = 0; i < n; ++i)
    {
      VyrQelStObject* father = _Support[i];
      if (!father)
        return VYR_QEL_LOG_ERROR("\"Invalid studio object father (NULL)\"", E_FAIL);
      VyrQelExtIStPartition* fatherPartition = father->_Partition;
      if (!fatherPartition)
        return VYR_QEL_LOG_ERROR("\"Invalid studio object father partition (NULL)\"", E_FAIL);
      if (fatherPartition != _Partition && _Partition->GetTag() != 0 &&
          !fatherPartition->IsADescendant(_Partition) && !fatherPartition->IsAnAncestor(_Partition) &&
          !fatherPartition->IsOrphan() && !_Partition->IsOrphan())
      {
        if (studio->GetVerboseMode())
          VyrQelTraceServices::_Print->TraPrint("StudioObject Error : Invalid Father Partition\n");
        if (VyrQelStVisu* visu = studio->GetVisu())
          visu->ShowObject(father, 0, -1, 0, 0);
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelStObject::AddSon(VyrQelStObject* son, int step)
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return E_UNEXPECTED;
  const int used = GetNbOfObjects();
  // The used count covers fathers, inner object and sons, so the new son goes right behind the
  // last one. With 4 slots full and a step of 2 the array grows to 6; a step of 0 or less still
  // adds one slot.
  if (used >= _SiSupport)
  {
    const int size = _SiSupport + (step > 0 ? step : 1);
    VyrQelStObject** array = _Support;
    if (!Grow(array, used, size))
      return studio->OutOfMemory();
    _Support = array;
    _SiSupport = static_cast<std::int16_t>(size);
  }
  _Support[used] = son;
  ++_NbOfSons;
  return S_OK;
}

// Takes out one entry of the son, the last one, and closes the gap so that the order of the others
// is kept. The result is the place counted from one, a success code. A son that is not listed
// means broken links and is fatal.
HRESULT VyrQelStObject::RemoveSon(VyrQelStObject* son)
{
  short n = 0;
  VyrQelStObject** sons = GetSons(n);
  for (int i = n - 1; sons && i >= 0; --i)
  {
    if (sons[i] != son)
      continue;
    for (int j = i; j < n - 1; ++j)
      sons[j] = sons[j + 1];
    sons[n - 1] = nullptr;
    --_NbOfSons;
    return i + 1;
  }
  Fatal("fson");
}

// Puts the inner object in the slot between fathers and sons. When that slot exists already its
// content is replaced without growth; SetInter is the entry that refuses to displace another
// object.
HRESULT VyrQelStObject::AddInter(VyrQelStObject* inter)
{
  if (!inter)
    Fatal("Inter");
  if (!inter->IsInter())
    Fatal("Inter->_Attribut.extend.isinter");
  if (!Has(VyrQelStObjectExtend::HasInter))
  {
    const int used = GetNbOfObjects();
    if (used >= _SiSupport)
    {
      VyrQelStObject** array = _Support;
      if (!Grow(array, used, _SiSupport + 1))
      {
        // Without room the inner node cannot be linked: the studio is told and nothing changes.
        VyrQelStudioBase* studio = StudioOf(this);
        return studio ? studio->OutOfMemory() : E_OUTOFMEMORY;
      }
      _Support = array;
      ++_SiSupport;
    }
    // The sons move up one place, from the last downwards so that none is overwritten. With 2
    // fathers and 3 sons, slots 4, 3, 2 move to 5, 4, 3 and slot 2 becomes free.
    for (int i = used; i > _NbOfFathers; --i)
      _Support[i] = _Support[i - 1];
    _Extend |= static_cast<std::uint16_t>(VyrQelStObjectExtend::HasInter);
  }
  _Support[_NbOfFathers] = inter;
  return S_OK;
}

// Accepts an inner object of the same partition, and only if the place is empty or already holds
// that same object. A conflict is dumped and registered as a user error, leaving the existing link
// in place.
HRESULT VyrQelStObject::SetInter(VyrQelStObject* inter)
{
  if (!inter)
    return E_INVALIDARG;
  if (!_Partition)
    return E_UNEXPECTED;
  if (inter->_Partition != _Partition)
    return VYR_FAIL("the inner object belongs to another partition");
  VyrQelStObject* current = GetInter();
  if (current && current != inter)
  {
    Dump();
    current->Dump();
    inter->Dump();
    _Partition->Dump(0);
    RegisterInnerNodeError("StudioERR_0001", inter, StudioOf(this));
    return E_UNEXPECTED;
  }
  return AddInter(inter);
}

// Ties an inner object to its carrier on both sides. Asking for the present carrier again answers
// S_FALSE, and a different one is refused until the old link has been cleared.
HRESULT VyrQelStObject::SetSupport(VyrQelStObject* support)
{
  if (!support)
    return E_UNEXPECTED;
  if (!IsInter())
  {
    RegisterInnerNodeError("StudioERR_0003", this, StudioOf(this));
    return E_UNEXPECTED;
  }
  VyrQelStObject* current = GetInterSupport();
  if (current == support)
    return S_FALSE;
  if (current)
  {
    RegisterInnerNodeError("StudioERR_0004", this, StudioOf(this));
    return E_UNEXPECTED;
  }
  // The array pointer of an inner object holds the carrier directly, hence the cast; reading it as
  // an array would be wrong.
  _Support = reinterpret_cast<VyrQelStObject**>(support);
  const HRESULT held = support->SetInter(this);
  // A carrier that refuses the node (it holds another, or lies in another partition) does not carry
  // it: the node stays free rather than name a carrier that does not know it.
  if (FAILED(held))
    _Support = nullptr;
  return held;
}

void VyrQelStObject::RemoveInter()
{
  if (IsInter() || !Has(VyrQelStObjectExtend::HasInter) || !_Support || !_Support[_NbOfFathers])
    return;
  // The bit is cleared before counting, so the count no longer includes the inner slot. With 2
  // fathers and 3 sons it is 5: slots 3 to 5 move down to 2 to 4, and slot 5 is emptied.
  _Extend &= ~static_cast<std::uint16_t>(VyrQelStObjectExtend::HasInter);
  const int used = GetNbOfObjects();
  for (int i = _NbOfFathers; i < used; ++i)
    _Support[i] = _Support[i + 1];
  _Support[used] = nullptr;
}

HRESULT VyrQelStObject::RemoveInter(VyrQelStObject* object)
{
  if (!object)
    return E_FAIL;
  VyrQelStObject* inter = object->GetInter();
  if (!inter)
    return S_OK;
  // The inner object was fetched beforehand because the carrier forgets it here. The link is cut
  // first, then the object is taken down and leaves the partition's active objects. A carrier
  // without one gives S_OK.
  object->RemoveInter();
  inter->Remove();
  if (inter->_Partition)
    inter->_Partition->RemoveActive(inter);
  return S_OK;
}

// Looks for an existing son built on the given objects, whatever their order. A son built on them
// must be listed by the first one, so its sons alone are walked. A match in an unrelated partition
// is traced and the search goes on.
VyrQelStObject* VyrQelStObject::FindSon(int n, VyrQelStObject* const* objects, const VyrIQelStPartition* partition)
{
  if (n < 1 || !objects || !objects[0])
    return nullptr;
  VyrQelStObject* first = objects[0];
  short nbSons = 0;
  VyrQelStObject** sons = first->GetSons(nbSons);
  if (!sons)
    return nullptr;
  VyrQelStudioBase* studio = StudioOf(first);
  // The stricter comparison is used only for pairs of nodes in a studio that allows an edge closed
  // on one node.
  const bool degenerate = studio && studio->AllowDegenerateElement() && n == 2 && first->GetDimension() == 0;

  auto among = [&](const VyrQelStObject* father) {
    for (int k = 0; k < n; ++k)
      if (objects[k] == father)
        return true;
    return false;
  };
  for (int i = 0; i < nbSons; ++i)
  {
    VyrQelStObject* son = sons[i];
    if (!son)
      return nullptr;
    bool match = false;
    short nbFathers = 0;
    VyrQelStObject** fathers = son->GetFathers(nbFathers);
    if (degenerate)
    {
      if (nbFathers == 2 && fathers)
      {
        // A closed edge {a, a} matches only when a was given twice; an ordinary edge matches only
        // two different nodes that are both its ends.
        if (fathers[0] == fathers[1])
          match = objects[0] == fathers[0] && objects[1] == fathers[0];
        else
          match = objects[0] != objects[1] && among(fathers[0]) && among(fathers[1]);
      }
    }
    else if (fathers)
    {
      // Each father place counts once, however often its object is given: an edge on the same
      // node twice answers both {a, a} and {a, b}; only the degenerate search above tells them apart.
      int count = 0;
      for (int f = 0; f < nbFathers; ++f)
        if (among(fathers[f]))
          ++count;
      match = count == n;
    }
    if (!match)
      continue;
    VyrQelExtIStPartition* sonPartition = son->_Partition;
    if (!partition || !sonPartition || sonPartition == partition ||
        sonPartition->IsADescendant(const_cast<VyrIQelStPartition*>(partition)) ||
        sonPartition->IsAnAncestor(const_cast<VyrIQelStPartition*>(partition)))
      return son;
    VyrQelTraceServices::_Print->TraPrint("VyrQelStObject::FindSon: Son %u not consistent with input partition\n",
                                          son->_InternalTag);
  }
  return nullptr;
}

// Flags -----------------------------------------------------------------------------------------

int VyrQelStObject::Flag(int n) const
{
  if (n < 0 || n >= VyrQelStNbUFlags)
    Fatal("NuFlag >= 0 && NuFlag < VyrQelStNbUFlags");
  // The answer is the bit of the flag among the user flags, not 1: flag 2, when set, gives 4. Test
  // it against zero.
  return _Flags & (1 << (kVyrQelStFirstUserFlagBit + n)) ? 1 << n : 0;
}

void VyrQelStObject::FlagOn(int n)
{
  if (n < 0 || n >= VyrQelStNbUFlags)
    Fatal("NuFlag >= 0 && NuFlag < VyrQelStNbUFlags");
  // User flags share the word with the object's own bits, such as Frozen; the range test keeps the
  // shift inside their part.
  _Flags |= static_cast<std::uint16_t>(1u << (kVyrQelStFirstUserFlagBit + n));
}

void VyrQelStObject::FlagOff(int n)
{
  if (n < 0 || n >= VyrQelStNbUFlags)
    Fatal("NuFlag >= 0 && NuFlag < VyrQelStNbUFlags");
  _Flags &= static_cast<std::uint16_t>(~(1u << (kVyrQelStFirstUserFlagBit + n)));
}

void VyrQelStObject::Freeze(int recursive)
{
  _Flags |= static_cast<std::uint16_t>(VyrQelStObjectFlag::Frozen);
  if (!recursive || IsInter() || !_Support)
    return;
  // The descent goes through fathers of dimension above 0, so freezing a face freezes its edges
  // but not its nodes.
  for (int i = 0; i < _NbOfFathers; ++i)
    if (_Support[i] && _Support[i]->GetDimension() > 0)
      _Support[i]->Freeze(recursive);
}

void VyrQelStObject::UnFreeze()
{
  // Frees this object alone; fathers frozen by a recursive Freeze stay frozen.
  _Flags &= ~static_cast<std::uint16_t>(VyrQelStObjectFlag::Frozen);
}

void VyrQelStObject::SetExportedBit(int on)
{
  if (_Partition)
    _Partition->MarkToExport();
  if (on)
    _Flags |= static_cast<std::uint16_t>(VyrQelStObjectFlag::Exported);
  else
    _Flags &= ~static_cast<std::uint16_t>(VyrQelStObjectFlag::Exported);
}

void VyrQelStObject::Exportable(int on)
{
  // The former state must be read before the bit is written, as the element count moves only on a
  // real change. Setting the bit twice counts once, and nodes, of dimension 0, are not counted.
  const bool was = IsExported();
  SetExportedBit(on);
  if (GetDimension() <= 0 || was == (on != 0))
    return;
  if (VyrQelStudioBase* studio = StudioOf(this))
    studio->CountElement(on ? 1 : -1);
}

void VyrQelStObject::SetExported(void* entity)
{
  _Exported = entity;
  // Losing its exported entity means the object has to be exported again, so the partition is
  // marked.
  if (!entity && _Partition)
    _Partition->MarkToExport();
}

void VyrQelStObject::Modified()
{
  _Flags |= static_cast<std::uint16_t>(VyrQelStObjectFlag::Modified);
  if (_Partition)
    _Partition->MarkToExport();
  // The mark climbs to the sons, from a node to its edges and on to their faces, since their
  // geometry depends on it. The inner object is marked as well.
  short n = 0;
  VyrQelStObject** sons = GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i])
      sons[i]->Modified();
  if (VyrQelStObject* inter = GetInter())
    inter->Modified();
  if (VyrQelStudioBase* studio = StudioOf(this))
    if (VyrQelStVisu* visu = studio->GetVisu())
      visu->ObjectModified(this, 0);
}

// Transaction marks -----------------------------------------------------------------------------

void VyrQelStObject::SetTransactionMark(VyrQelStObjectExtend mark, int position)
{
  constexpr std::uint16_t marks = static_cast<std::uint16_t>(VyrQelStObjectExtend::CreatedIn) |
                                  static_cast<std::uint16_t>(VyrQelStObjectExtend::DeletedIn) |
                                  static_cast<std::uint16_t>(VyrQelStObjectExtend::ModifiedIn);
  // The three marks exclude one another: the old one is cleared as the new one is set, so a
  // created object that is then deleted bears only the deletion mark. The other extension bits are
  // kept.
  _Extend = static_cast<std::uint16_t>((_Extend & ~marks) | static_cast<std::uint16_t>(mark));
  _PositionTransaction = position;
}

void VyrQelStObject::CreatedInTransaction(int position)
{
  if (IsCreatedInTransaction())
    Fatal("!_Attribut.extend.createdin");
  SetTransactionMark(VyrQelStObjectExtend::CreatedIn, position);
}

void VyrQelStObject::DeletedInTransaction(int position)
{
  if (IsDeletedInTransaction())
    Fatal("!_Attribut.extend.deletedin");
  SetTransactionMark(VyrQelStObjectExtend::DeletedIn, position);
}

void VyrQelStObject::ModifiedInTransaction(int position)
{
  SetTransactionMark(VyrQelStObjectExtend::ModifiedIn, position);
}

void VyrQelStObject::ResetFromTransaction()
{
  // No mark and position -1 mean that the object belongs to no transaction.
  SetTransactionMark(static_cast<VyrQelStObjectExtend>(0), -1);
}

// Export ----------------------------------------------------------------------------------------

void* VyrQelStObject::Export(int withSons)
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return nullptr;
  void* result = studio->Export(this);
  // The object goes before its sons, which are built on it. Only its own entity is returned; the
  // results of the sons are dropped.
  if (withSons)
  {
    short n = 0;
    VyrQelStObject** sons = GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      if (sons[i])
        sons[i]->Export(withSons);
  }
  return result;
}

unsigned int VyrQelStObject::GetExternalTag() const
{
  VyrQelStudioBase* studio = StudioOf(this);
  return studio ? studio->GetExternalTag(const_cast<VyrQelStObject*>(this)) : 0;
}

// Removal and replacement -----------------------------------------------------------------------

void VyrQelStObject::Remove()
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (studio)
    if (VyrQelStVisu* visu = studio->GetVisu())
      visu->EraseObject(this);
  if (_Flags & static_cast<std::uint16_t>(VyrQelStObjectFlag::StackBits))
  {
    VYR_QEL_LOG_ERROR("\"Remove of VyrQelStObject in a Stack\"", E_FAIL);
    // The object is going: a stack that still lists it must not hand it out afterwards.
    for (int slot = 0; slot < kVyrQelStNbStacks; ++slot)
      if (IsInStack(slot))
      {
        // The owner of the stack takes the object out of its list; without an owner there is only
        // the bit to clear.
        if (VyrQelStStack* stack = studio ? studio->GetStackOwner(slot) : nullptr)
          stack->Remove(this);
        else
          ClearStackBit(slot);
      }
  }
  for (;;)
  {
    short n = 0;
    // The list is read again at each turn because removing a son calls RemoveSon on this object
    // and shortens it. A son must therefore not be an inner object, which the call below refuses.
    VyrQelStObject** sons = GetSons(n);
    if (!sons || n == 0)
      break;
    Remove(sons[n - 1]);
  }
  if (IsInter() || !_Support)
    return;
  for (int i = 0; i < _NbOfFathers; ++i)
  {
    if (!_Support[i])
      Fatal("father");
    // One entry is removed per father place, matching the one added when the object was built,
    // also when a father stands at two places.
    _Support[i]->RemoveSon(this);
  }
}

HRESULT VyrQelStObject::Remove(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  if (object->IsInter())
    return S_FALSE;
  VyrQelExtIStPartition* partition = object->_Partition;
  if (!partition)
    Fatal("opart");
  // The inner object is fetched while the object still holds its links, since the object is not
  // touched again after leaving the partition. An inner object is not removed by this route and
  // answers S_FALSE.
  VyrQelStObject* inter = object->GetInter();
  object->Remove();
  partition->RemoveActive(object);
  if (inter && inter->IsActive())
  {
    if (inter->_Partition != partition)
      Fatal("inter->_Partition == opart");
    inter->Remove();
    partition->RemoveActive(inter);
  }
  return S_OK;
}

// Puts this object in the place of the other by rebuilding the sons. If node D replaces B, edge
// (A,B) is created anew as (A,D), and the faces on the old edge are rebuilt on the new one by the
// nested call. The other object is removed at the end, together with the old sons it still lists.
HRESULT VyrQelStObject::Replace(VyrQelStObject* other, int exportIt)
{
  if (!other)
    Fatal("Replaced");
  // The sons are taken from the last; a nested replacement removes the son it replaces, so the
  // walk goes over a copy of the list.
  short n = 0;
  VyrQelStObject** sons = other->GetSons(n);
  std::vector<VyrQelStObject*> kept;
  for (int i = n - 1; sons && i >= 0; --i)
    kept.push_back(sons[i]);
  for (VyrQelStObject* son : kept)
  {
    if (!son)
      Fatal("son");
    short nbFathers = 0;
    VyrQelStObject** fathers = son->GetFathers(nbFathers);
    // The copy below has six places, which bounds the number of fathers.
    if (nbFathers > 6)
      Fatal("son->_NbOfFathers <= 6");
    VyrQelStObject* copied[6] = {};
    // Each father place is carried over in order, so the orientation of the son is preserved.
    for (int f = 0; f < nbFathers; ++f)
      copied[f] = fathers[f] == other ? this : fathers[f];
    VyrQelExtIStPartition* sonPartition = son->_Partition;
    if (!sonPartition)
      Fatal("parts");
    VyrQelStObject* created =
        sonPartition->CreateObject(static_cast<VyrQelStTypeOfObject>(son->GetType()), nbFathers, copied);
    if (!created)
      Fatal("cobj");
    if (son->IsExported())
      created->Exportable(1);
    if (son->IsFrozen())
      created->_Flags |= static_cast<std::uint16_t>(VyrQelStObjectFlag::Frozen);
    // A face with two edges at the replaced node is rebuilt twice, once for each edge, and ends up
    // on both new edges.
    if (son->GetNbOfSons() > 0)
      created->Replace(son, exportIt);
  }
  Remove(other);
  if (exportIt)
  {
    // Export waits until the old objects are gone. It covers the direct sons flagged for export;
    // nested calls have already done the same one level up.
    short n = 0;
    VyrQelStObject** sons = GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->IsExported())
        sons[i]->Export(0);
  }
  return S_OK;
}

// The studio of studios: a work studio that imports partitions of its base studio and exports its
// objects back into them.
#include "VyrEQelStudioOfStudio.h"

#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelStudioOfStudio, VyrQelStudioBase, "QelStudioOfStudio");
VYR_REGISTER_BOA(VyrIQelStudio, VyrEQelStudioOfStudio);

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrEQelStudioOfStudio";
constexpr int kNodeTableSize = 100;
constexpr int kNodeTableGrowth = 112;

// Callers use the pointer they have just tested without a second check, which holds only because
// this never returns.
[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

// The answer is null both for a null partition and for one whose implementation is of another
// class.
VyrQelExtIStPartition* Ext(VyrIQelStPartition* partition)
{
  return partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
}

// The base partition that a work partition exports into.
VyrIQelStPartition* ExportedOf(VyrIQelStPartition* partition)
{
  // The cast relies on Import, which stores the source partition through SetExported.
  return partition ? static_cast<VyrIQelStPartition*>(partition->GetExported()) : nullptr;
}

// Unlike ExportedOf, this needs a non-null object. It returns null as long as the object has no
// counterpart in the base.
VyrQelStObject* CounterpartOf(const VyrQelStObject* object)
{
  return static_cast<VyrQelStObject*>(object->GetExported());
}
}  // namespace

VyrEQelStudioOfStudio::VyrEQelStudioOfStudio()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStudioOfStudio");
}

VyrEQelStudioOfStudio::~VyrEQelStudioOfStudio()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStudioOfStudio");
  // The studio is taken down while the base studio is still held; the reference to the base goes
  // last.
  if (IsInitialized())
    VyrQelStudioBase::Remove();
  if (_BaseStudio)
    _BaseStudio->Release();
}

VyrBaseUnknown* VyrEQelStudioOfStudio::CreateItself() const
{
  return new VyrEQelStudioOfStudio();
}

HRESULT VyrEQelStudioOfStudio::Initialize(VyrBaseUnknown* owner, VyrQelPath* path)
{
  if (!owner)
    Fatal("Base");
  // A studio answers for itself; an extended host object through its dictionary.
  void* found = dynamic_cast<VyrIQelStudio*>(owner);
  // QueryInterface hands out a counted reference, so the direct cast needs an AddRef to match it.
  // Either way found carries exactly one reference, which the destructor gives back.
  if (found)
    owner->AddRef();
  else
    owner->QueryInterface(IID_VyrIQelStudio, &found);
  if (!found)
    Fatal("_Studio");
  // The new reference is taken before the old one is released, so initialising again with the same
  // base cannot let its count drop to zero in between.
  if (_BaseStudio)
    _BaseStudio->Release();
  _BaseStudio = static_cast<VyrIQelStudio*>(found);

  // The settings are copied from the base once, before the inherited Initialize runs. A later
  // change in the base is not carried over by this method.
  SetCriteriaSet(_BaseStudio->GetCriteriaSet());
  SetCriteriaSetForUser(_BaseStudio->GetCriteriaSetForUser());
  SetGeomSupport(_BaseStudio->GetGeomSupport());
  SetVerboseMode(_BaseStudio->GetVerboseMode());
  SetEditingMode(_BaseStudio->GetEditingMode());
  auto* table = new VyrQelHashPTab(kNodeTableSize, kNodeTableGrowth);
  // On success the table is left to the studio; on failure it is still owned here and must be
  // deleted.
  if (FAILED(SetNodeTable(table)))
    delete table;
  return VyrQelStudioBase::Initialize(owner, path);
}

VyrBaseUnknown* VyrEQelStudioOfStudio::GetBase()
{
  return _BaseStudio ? _BaseStudio->GetBase() : nullptr;
}

int VyrEQelStudioOfStudio::ActivateSupport(VyrIQelStPartition* partition)
{
  VyrQelStudioBase::ActivateSupport(partition);
  // The base studio may have left a face of the support active that this one does not use.
  VyrIQelStPartition* current = GetCurrentPartition();
  // The inherited call has to come first, because it can change the current partition that is
  // tested here. The base is reset only when that partition has dimension 2.
  if (_BaseStudio && current && current->GetDimension() == 2)
    _BaseStudio->ResetActivePartition(1);
  return 1;
}

HRESULT VyrEQelStudioOfStudio::Empty(int keepFrozen)
{
  // With keepFrozen at zero frozen partitions are emptied as well.
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (!keepFrozen || !partition->IsFrozen())
      partition->Empty(0);
  return S_OK;
}

int VyrEQelStudioOfStudio::Check(int level)
{
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    VyrIQelStPartition* target = ExportedOf(partition);
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
      {
        VyrQelStObject* counterpart = CounterpartOf(object);
        // The counterpart of an object is expected in the partition that its own partition exports
        // into. A mismatch is only dumped, both sides together; it does not change the result,
        // which comes from the inherited check.
        if (counterpart && counterpart->GetPartition() != target)
        {
          object->Dump();
          counterpart->Dump();
        }
      }
  }
  return VyrQelStudioBase::Check(level);
}

void VyrEQelStudioOfStudio::ResetActivePartition(int force)
{
  VyrQelStudioBase::ResetActivePartition(force);
  // Without force the base studio keeps its active partition, and only this studio lets go of its
  // own.
  if (force && _BaseStudio)
    _BaseStudio->ResetActivePartition(force);
}

std::size_t VyrEQelStudioOfStudio::SizeOf(unsigned char print)
{
  // The inherited size already contains sizeof(VyrQelStudioBase), so only the difference is added.
  // With sizes of 400 and 440 bytes, 40 would be added instead of counting the inherited 400
  // twice.
  return VyrQelStudioBase::SizeOf(print) + sizeof(VyrEQelStudioOfStudio) - sizeof(VyrQelStudioBase);
}

HRESULT VyrEQelStudioOfStudio::Export(int)
{
  if (!_BaseStudio)
    Fatal("_Studio");
  // Nodes must exist in the base before the elements that stand on them.
  for (int dimension = 0; dimension <= 3; ++dimension)
    for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
      if (partition->GetDimension() == dimension)
        partition->Export();
  return S_OK;
}

void* VyrEQelStudioOfStudio::Export(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  // Null here means that there was nothing to export, not that an attempt failed. The object is
  // still reported as updated.
  if (!object->IsExported())
  {
    Updated(object);
    return nullptr;
  }
  VyrQelStObject* counterpart = CounterpartOf(object);
  // An unmodified object that already has a counterpart is finished. A modified one goes on, and
  // its existing counterpart is then updated instead of created again.
  if (counterpart && !object->IsModified())
    return counterpart;
  return Settle(object, object->GetDimension() > 0 ? ExportElement(object) : ExportNode(object));
}

void* VyrEQelStudioOfStudio::Settle(VyrQelStObject* object, void* exported)
{
  // After a failed export Updated is not called, so this method does not mark the change as dealt
  // with.
  if (!exported)
    return nullptr;
  Updated(object);
  auto* made = static_cast<VyrQelStObject*>(exported);
  // Only nodes carry the mark of lying on or outside the geometry. It is set both ways, so a
  // counterpart that had the other mark is corrected on a later export.
  if (object->GetDimension() == 0)
  {
    if (object->IsOutsideGeometry())
      made->SetOutsideGeometry();
    else
      made->SetOnGeometry();
  }
  if (object->IsFrozen())
    made->Freeze(0);
  return exported;
}

void* VyrEQelStudioOfStudio::ExportElement(VyrQelStObject* element)
{
  // An element that is already in the base is only marked as modified. Its nodes are moved by
  // their own export, so the element need not be built again.
  if (VyrQelStObject* counterpart = CounterpartOf(element))
  {
    counterpart->Modified();
    return counterpart;
  }
  _Nodes.Reset();
  if (FAILED(element->GetComposition(_Nodes)))
    return nullptr;
  std::vector<VyrQelStNode*> targets;
  // _Nodes is a member shared between calls. The loop runs over a local copy, so nothing called
  // from inside it can change the list being walked.
  const std::vector<VyrQelStObject*> nodes(_Nodes.begin(), _Nodes.end());
  for (VyrQelStObject* node : nodes)
  {
    if (!node)
      return nullptr;
    // An element needs its nodes in the base, exportable or not; a node already there stays put.
    VyrQelStObject* exported = CounterpartOf(node);
    // ExportNode is called directly because Export would turn away a node that is not marked for
    // export and return null, and the element would then be lost.
    if (!exported)
      exported = static_cast<VyrQelStObject*>(Settle(node, ExportNode(node)));
    if (!exported)
      return nullptr;
    // The order of the composition is kept, since the connectivity passed to CreateObject gives
    // each node its meaning by position.
    targets.push_back(static_cast<VyrQelStNode*>(exported));
  }
  VyrIQelStPartition* target = ExportedOf(element->GetPartition());
  if (!target)
    return nullptr;
  VyrQelStObject* made = nullptr;
  if (FAILED(target->CreateObject(element->GetConnectivity(), static_cast<int>(targets.size()), targets.data(), made,
                                  1)) ||
      !made)
    return nullptr;
  // This link is what CounterpartOf finds at the next export; without it the element would be
  // created a second time.
  element->SetExported(made);
  // In a base of dimension 2 a face element is made exportable here, while an edge element is not.
  if (element->GetDimension() >= _BaseStudio->GetDimension())
    made->Exportable(1);
  Register(element);
  return made;
}

void* VyrEQelStudioOfStudio::ExportNode(VyrQelStObject* object)
{
  auto* node = static_cast<VyrQelStNode*>(object);
  auto* counterpart = static_cast<VyrQelStNode*>(CounterpartOf(node));
  VyrQelPointOnSupport* position = node->GetPosition();
  VyrIQelStPartition* own = node->GetPartition();
  // An existing counterpart decides the target by the partition it lies in now, which may differ
  // from the one that the work partition exports into.
  VyrIQelStPartition* target = counterpart ? counterpart->GetPartition() : ExportedOf(own);
  // The work point belongs to the target partition and is used again for each node, so what it
  // still holds from an earlier node must be overwritten before use.
  VyrQelPointOnSupport* work = target ? target->GetWorkPoint() : nullptr;
  if (!position || !target || !work)
    return nullptr;

  // When both points lie on surfaces the whole position is copied. Otherwise only the coordinates
  // cross over, and the location on the target has to come from the counterpart or from a new
  // search.
  if (work->GetSupportDimension() == 2 && position->GetSupportDimension() == 2)
    work->Copy(position);
  else
  {
    // The counterpart's own position is loaded first, so that the work point starts from a
    // location on the right support before the new coordinates replace the old ones.
    if (counterpart && counterpart->GetPosition())
      work->Copy(counterpart->GetPosition());
    work->SetCoordinates(position->GetCoordinates());
    // A new node, or one that stays on its own partition's support, is located on the target again.
    if (!counterpart || GetSupport(own) == target)
    {
      // A work point that holds a location already may fall back on a search of the whole support.
      _BaseStudio->ActivateSupport(target);
      work->LocateOnSupport(nullptr, work->IsLocatedOnSupport() ? 0 : 1);
      // Locating may shift the point onto the support, so the coordinates are set again to give
      // the exported node exactly the position it has in this studio.
      work->SetCoordinates(position->GetCoordinates());
    }
  }

  if (counterpart)
  {
    // The node is moved in place, so the base elements standing on it keep the same node.
    counterpart->SetPosition(work);
    return counterpart;
  }
  VyrQelStNode* made = nullptr;
  if (FAILED(target->CreateNode(work, made)) || !made)
  {
    VYR_QEL_LOG_ERROR("\"Failed to create studio node\"", E_FAIL);
    return nullptr;
  }
  node->SetExported(made);
  // A new node is made exportable whatever the dimension of the base, unlike an element, which has
  // to reach that dimension.
  made->Exportable(1);
  Register(node);
  return made;
}

unsigned int VyrEQelStudioOfStudio::GetExternalTag(VyrQelStObject* object)
{
  if (!object)
    Fatal("Object");
  VyrQelStObject* counterpart = CounterpartOf(object);
  // The tag is asked of the base for the counterpart. Zero stands for an object that has not been
  // exported.
  return counterpart && _BaseStudio ? _BaseStudio->GetExternalTag(counterpart) : 0;
}

HRESULT VyrEQelStudioOfStudio::DeleteExportedEntity(VyrQelStObject*)
{
  return E_FAIL;
}

HRESULT VyrEQelStudioOfStudio::Import(VyrIQelStPartition* source, VyrIQelStPartition*& partition,
                                      unsigned char keepTag, unsigned char withObjects, unsigned int* tag)
{
  partition = nullptr;
  if (!source)
    Fatal("Source");
  // A partition imported before is handed back with S_FALSE, which is no failure, so the recursion
  // below goes on. A father shared by two sources is thus created once. The objects are not
  // imported again on this path.
  if (VyrIQelStPartition* known = FindStPartition(source))
  {
    partition = known;
    return S_FALSE;
  }

  unsigned int n = 0;
  VyrIQelStPartition** sourceFathers = source->GetFathers(n);
  std::vector<VyrIQelStPartition*> fathers;
  std::vector<int> orientations;
  // The fathers are imported first, each with its own fathers, because Initialize needs them
  // ready. Orientations are collected in step, so orientations[i] belongs to fathers[i].
  for (unsigned int i = 0; sourceFathers && i < n; ++i)
  {
    VyrIQelStPartition* father = nullptr;
    const HRESULT imported = Import(sourceFathers[i], father, keepTag, withObjects, tag);
    if (FAILED(imported))
      return imported;
    fathers.push_back(father);
    orientations.push_back(source->GetFatherOrientation(i));
  }

  VyrIQelStPartition* created = nullptr;
  const HRESULT result = CreateFromPartition(source, created);
  if (FAILED(result) || !created)
    return FAILED(result) ? result : E_FAIL;
  // keepTag takes precedence over the counter. The counter is shared through the recursion:
  // starting from 10, a source with two new fathers that have none themselves gives them 11 and 12
  // and takes 13 itself. With neither, the partition keeps the tag it was created with.
  if (keepTag)
    created->SetTag(source->GetTag());
  else if (tag)
    created->SetTag(++*tag);
  const HRESULT connected = created->Initialize(this, static_cast<unsigned int>(fathers.size()),
                                                fathers.empty() ? nullptr : fathers.data(),
                                                orientations.empty() ? nullptr : orientations.data());
  created->Release();  // the studio holds it once connected
  if (FAILED(connected))
    return connected;
  // GetSupport and the exports read this link to find the base partition. It is set only after the
  // connection succeeded, and the caller's pointer stays null if it did not.
  created->SetExported(source);
  partition = created;
  // The objects come in last, once the partition is connected and linked to its source; the
  // outcome of that import is then what the caller gets.
  if (withObjects)
    return Ext(created)->ImportFromPartition(source);
  return result;
}

VyrIQelStPartition* VyrEQelStudioOfStudio::GetSupport(VyrIQelStPartition* partition)
{
  return ExportedOf(partition);
}

VyrIQelStPartition* VyrEQelStudioOfStudio::GetSupport(VyrQelStObject* object)
{
  if (!object)
    return nullptr;
  // The counterpart's own partition comes before the general link, since an exported object may
  // lie elsewhere than its work partition suggests.
  if (VyrQelStObject* counterpart = CounterpartOf(object))
    return counterpart->GetPartition();
  return ExportedOf(object->GetPartition());
}

HRESULT VyrEQelStudioOfStudio::AddDomainInfo(VyrIQelStPartition* partition, VyrString& info)
{
  // Only partitions of the studio's own dimension are passed on to the base; for others the answer
  // is S_FALSE and info is not changed here.
  if (_BaseStudio && partition && partition->GetDimension() == GetDimension())
    return _BaseStudio->AddDomainInfo(ExportedOf(partition), info);
  return S_FALSE;
}

// Studio partitions: flags, freezing, identification, work data and sizes.
#include "VyrQelExtIStPartition.h"

#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// How many partitions, of every studio, have their frozen bit set. While it is zero, unfreezing
// has nothing to clear and skips its walk over the fathers.
std::atomic<long> gFrozen{0};
}  // namespace

// Flags -----------------------------------------------------------------------------------------

void VyrQelExtIStPartition::Set(VyrQelStPartitionFlag flag, int on)
{
  // Any nonzero value of on sets the bit, zero clears it, and the other bits stay as they are. The
  // casts bring the result back to 16 bits, since the bitwise operators work on int.
  const auto bit = static_cast<std::uint16_t>(flag);
  WriteFlags(static_cast<std::uint16_t>(on ? _Flags | bit : _Flags & ~bit));
}

// Flag changes pass through here so that gFrozen follows the frozen bit. The count moves only when
// that bit really changes: freezing a partition that is already frozen adds nothing, so one
// unfreeze brings the count back.
void VyrQelExtIStPartition::WriteFlags(std::uint16_t flags)
{
  const auto frozen = static_cast<std::uint16_t>(VyrQelStPartitionFlag::Frozen);
  if ((flags & frozen) != (_Flags & frozen))
    gFrozen.fetch_add((flags & frozen) ? 1 : -1, std::memory_order_relaxed);
  _Flags = flags;
}

long VyrQelExtIStPartition::GetNbFrozen()
{
  // Relaxed order is enough for the number itself, but it says nothing about the state of other
  // data written by another thread.
  return gFrozen.load(std::memory_order_relaxed);
}

// Packs the flags into the low 16 bits and _Connected into the high 16. Flags 0x0005 with
// _Connected -1 give 0xFFFF0005, which SetAttributeWord turns back into the same two values.
std::uint32_t VyrQelExtIStPartition::GetAttributeWord() const
{
  return static_cast<std::uint32_t>(_Flags) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(_Connected)) << 16);
}

void VyrQelExtIStPartition::SetAttributeWord(std::uint32_t word)
{
  // The low half goes through WriteFlags, not straight into _Flags, because a restored word may
  // set or clear the frozen bit and gFrozen has to follow.
  WriteFlags(static_cast<std::uint16_t>(word & 0xFFFF));
  _Connected = static_cast<std::int16_t>(static_cast<std::uint16_t>(word >> 16));
}

void VyrQelExtIStPartition::Optimized()
{
  Set(VyrQelStPartitionFlag::Optimized, 1);
}
void VyrQelExtIStPartition::UnOptimized()
{
  Set(VyrQelStPartitionFlag::Optimized, 0);
}
int VyrQelExtIStPartition::IsOptimized() const
{
  return Has(VyrQelStPartitionFlag::Optimized);
}
void VyrQelExtIStPartition::PostProcessed()
{
  Set(VyrQelStPartitionFlag::PostProcessed, 1);
}
void VyrQelExtIStPartition::UnPostProcessed()
{
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
}
int VyrQelExtIStPartition::IsPostProcessed() const
{
  return Has(VyrQelStPartitionFlag::PostProcessed);
}
int VyrQelExtIStPartition::IsSmoothable() const
{
  // Frozen overrides the smoothable bit without clearing it, so the partition answers as before
  // once it is unfrozen.
  return Has(VyrQelStPartitionFlag::Smoothable) && !Has(VyrQelStPartitionFlag::Frozen);
}
int VyrQelExtIStPartition::IsTopoOpimizable() const
{
  // Same rule as for smoothing: the frozen bit masks the permission and leaves it stored.
  return Has(VyrQelStPartitionFlag::TopoOptimizable) && !Has(VyrQelStPartitionFlag::Frozen);
}
int VyrQelExtIStPartition::IsFrozen() const
{
  return Has(VyrQelStPartitionFlag::Frozen);
}
int VyrQelExtIStPartition::IsSimplexOnly() const
{
  return Has(VyrQelStPartitionFlag::SimplexOnly);
}
int VyrQelExtIStPartition::IsNoSimplex() const
{
  return Has(VyrQelStPartitionFlag::NoSimplex);
}
int VyrQelExtIStPartition::IsNoAssociativity() const
{
  return Has(VyrQelStPartitionFlag::NoAssociativity);
}

void VyrQelExtIStPartition::SetSimplexOnly(int on)
{
  // Called for its effect, not its result: it makes this partition's record in the open
  // transaction, if there is one, before the flag changes. The setters below and Freeze keep the
  // same order.
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::SimplexOnly, on);
}

void VyrQelExtIStPartition::SetNoSimplex(int on)
{
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::NoSimplex, on);
}

void VyrQelExtIStPartition::SetNoAssociativity(int on)
{
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::NoAssociativity, on);
}

// Freezing spreads to the fathers, and from them to their own fathers. A father reached by two
// paths is simply set again, which does not count it twice in gFrozen.
void VyrQelExtIStPartition::Freeze()
{
  GetCurrentTransaction();
  Set(VyrQelStPartitionFlag::Frozen, 1);
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    _Fathers[i]->Freeze();
}

void VyrQelExtIStPartition::UnFreeze()
{
  // With no frozen partition anywhere the walk below would clear nothing.
  if (gFrozen.load(std::memory_order_relaxed) == 0)
    return;
  // The own bit is cleared before the fathers are visited, because this partition is among the
  // sons tested below and would otherwise hold its fathers frozen.
  Set(VyrQelStPartitionFlag::Frozen, 0);
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrIQelStPartition* father = _Fathers[i];
    unsigned int n = 0;
    VyrIQelStPartition** sons = father->GetSons(n);
    // A father is released only when none of its sons is frozen. With two frozen faces on one
    // edge, unfreezing the first leaves the edge frozen and unfreezing the second releases it.
    bool anyFrozen = false;
    for (unsigned int k = 0; k < n && !anyFrozen; ++k)
      anyFrozen = sons[k]->IsFrozen() != 0;
    if (!anyFrozen)
      father->UnFreeze();
  }
}

// Switching off reaches the fathers unconditionally; switching on passes over a father while
// another of its sons is not smoothable. As IsSmoothable also tests the frozen bit, a frozen son
// blocks its father too.
void VyrQelExtIStPartition::SetSmoothable(int on, int propagate)
{
  if (propagate)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      bool blocked = false;
      if (on)
      {
        unsigned int n = 0;
        VyrIQelStPartition** sons = father->GetSons(n);
        // This partition is left out of the test because its own bit is written last. Take a face
        // with edges e1 and e2 meeting at a vertex, all off: e1 is blocked at the vertex by e2 and
        // then set, after which e2 finds e1 smoothable and the vertex is switched on.
        for (unsigned int k = 0; k < n && !blocked; ++k)
          blocked = sons[k] != this && !sons[k]->IsSmoothable();
      }
      if (!blocked)
        father->SetSmoothable(on, propagate);
    }
  Set(VyrQelStPartitionFlag::Smoothable, on);
}

// Follows the rule of SetSmoothable with its own bit: a father is switched on only if its other
// sons are topo-optimizable and not frozen, and it is switched off without a test.
void VyrQelExtIStPartition::SetTopoOptimizable(int on, int propagate)
{
  if (propagate)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      bool blocked = false;
      if (on)
      {
        unsigned int n = 0;
        VyrIQelStPartition** sons = father->GetSons(n);
        for (unsigned int k = 0; k < n && !blocked; ++k)
          blocked = sons[k] != this && !sons[k]->IsTopoOpimizable();
      }
      if (!blocked)
        father->SetTopoOptimizable(on, propagate);
    }
  Set(VyrQelStPartitionFlag::TopoOptimizable, on);
}

void VyrQelExtIStPartition::CopyAttributes(VyrIQelStPartition* source)
{
  // The flags are read from the implementation behind the interface. A null source and an
  // implementation of another class both end in the error below, with this partition unchanged.
  auto* implementation = source ? dynamic_cast<VyrQelExtIStPartition*>(source->GetImpl()) : nullptr;
  if (!implementation)
  {
    VYR_QEL_LOG_ERROR("\"Source partition is null\"", E_FAIL);
    return;
  }
  // Only the flag bits are taken over, the frozen one included; _Connected and the mesh sizes keep
  // their values.
  WriteFlags(implementation->_Flags);
}

void VyrQelExtIStPartition::ResetAttributes()
{
  // WriteFlags keeps gFrozen right if the partition was frozen before the reset.
  WriteFlags(kVyrQelStPartitionInitialFlags);
}

// Identification, work data, sizes ---------------------------------------------------------------

void VyrQelExtIStPartition::SetTag(unsigned int tag)
{
  _Tag = tag;
}
unsigned int VyrQelExtIStPartition::GetTag() const
{
  return _Tag;
}
unsigned int* VyrQelExtIStPartition::GetPTag()
{
  return &_Tag;
}
void* VyrQelExtIStPartition::GetExported() const
{
  return _Exported;
}
void VyrQelExtIStPartition::SetExported(void* entity)
{
  _Exported = entity;
}
void VyrQelExtIStPartition::SetExportedTag(unsigned int tag)
{
  _ExportedTag = tag;
}
unsigned int* VyrQelExtIStPartition::GetPExportedTag()
{
  return &_ExportedTag;
}
unsigned int VyrQelExtIStPartition::GetTimeStamp() const
{
  return _TimeStamp;
}

const char* VyrQelExtIStPartition::GetName() const
{
  // The name is built at the first call, from the type name followed by the tag, so that tag 12
  // ends it in 12, and is kept from then on. The returned pointer refers to the member string and
  // must not be freed.
  if (_Name.empty())
    _Name = std::string(IsA()) + std::to_string(_Tag);
  return _Name.c_str();
}

void* VyrQelExtIStPartition::GetWork() const
{
  return _Work;
}
void VyrQelExtIStPartition::SetWork(void* work)
{
  _Work = work;
}
int VyrQelExtIStPartition::GetWorkInt() const
{
  return _WorkInt;
}
void VyrQelExtIStPartition::SetWorkInt(int value)
{
  _WorkInt = value;
}
void VyrQelExtIStPartition::SetIdle(unsigned char idle)
{
  _Idle = idle;
}
unsigned char VyrQelExtIStPartition::IsIdle() const
{
  return _Idle;
}
void VyrQelExtIStPartition::SetBase(VyrBaseUnknown* base)
{
  _Base = base;
}
VyrBaseUnknown* VyrQelExtIStPartition::GetBase() const
{
  return _Base;
}
int VyrQelExtIStPartition::IsOrphan() const
{
  return _Orphan;
}

double VyrQelExtIStPartition::GetMeshSize() const
{
  // A negative value means that the partition has no size of its own and takes the studio's; zero
  // counts as an own size. Without a studio the negative value itself comes back, so a caller must
  // be ready for it.
  if (_MeshSize >= 0.0f)
    return _MeshSize;
  return _Studio ? _Studio->GetMeshSize() : _MeshSize;
}

void VyrQelExtIStPartition::SetMeshSize(double size)
{
  // Stored in single precision: a size of 0.1 is read back as about 0.100000001, so compare sizes
  // with a tolerance.
  _MeshSize = static_cast<float>(size);
}

double VyrQelExtIStPartition::GetMinMeshSize() const
{
  // Same convention as the mesh size: negative defers to the studio, zero or more is the
  // partition's own minimum.
  if (_MinMeshSize >= 0.0f)
    return _MinMeshSize;
  return _Studio ? _Studio->GetMinMeshSize(1) : _MinMeshSize;
}

void VyrQelExtIStPartition::SetMinMeshSize(double size)
{
  _MinMeshSize = static_cast<float>(size);
}

void VyrQelExtIStPartition::ResetMeshSizes()
{
  // Negative values mark both sizes as unset, so the getters go back to the studio's sizes.
  _MeshSize = -1.0f;
  _MinMeshSize = -1.0f;
}

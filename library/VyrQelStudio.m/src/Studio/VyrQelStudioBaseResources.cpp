// The resources of a studio (memory reserve, user flags, stacks, undo and its transactions) and
// its diagnostics.
#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelMementoFactory.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMementoServices.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Resources -------------------------------------------------------------------------------------

HRESULT VyrQelStudioBase::OutOfMemory()
{
  // The flag is raised before either return, so IsOutOfMemory reports the condition even when the
  // reserve had already gone.
  _OutOfMemory = 1;
  if (!_MemoryReserve)
  {
    VyrQelTraceServices::_Print->TraPut("Studio is already out of memory !!!\n");
    return E_OUTOFMEMORY;
  }
  // The reserve is given back before the error below is built, because creating that object needs
  // memory itself. The empty pointer then marks the first report as made: a second call stops at
  // the test above, prints a line and registers no further error.
  _MemoryReserve.reset();
  if (_Base)
  {
    auto* error = new VyrQelError("StudioERR_0005", "VyrQelStudioError");
    error->SetInformationOnErrorType(2);
    error->Register(_Base);
    error->Release();
  }
  return E_OUTOFMEMORY;
}

// Hands out the first slot whose owner is null and returns its index, or -1 when all are taken.
// The owner pointer is the only mark that a slot is in use, so it must not be null: a null owner
// would leave the slot free for the next call.
int VyrQelStudioBase::GetFlag(void* owner)
{
  for (int i = 0; i < VyrQelStNbUFlags; ++i)
    if (!_FlagOwners[i])
    {
      _FlagOwners[i] = owner;
      return i;
    }
  return -1;
}

// Clears the slot without asking who owns it, so only the holder of a flag should free it. Freeing
// a slot that is already free succeeds, and the -1 of a failed GetFlag is refused as out of range.
HRESULT VyrQelStudioBase::FreeFlag(int flag)
{
  if (flag < 0 || flag >= VyrQelStNbUFlags)
    return E_INVALIDARG;
  _FlagOwners[flag] = nullptr;
  return S_OK;
}

// This only looks for a slot and reserves nothing. Until LockStack records an owner, a second call
// returns the same slot.
int VyrQelStudioBase::GetFreeStackSlot() const
{
  for (int i = 0; i < kVyrQelStNbStacks; ++i)
    if (!_StackOwners[i])
      return i;
  return -1;
}

// The output is null whenever this fails, so a caller can test either the pointer or the result.
// The new stack is told its slot, but the owner table is not written here; that is the work of
// LockStack.
HRESULT VyrQelStudioBase::CreateStack(VyrQelStStack*& stack)
{
  stack = nullptr;
  const int slot = GetFreeStackSlot();
  if (slot < 0)
    return VYR_QEL_LOG_ERROR("\"Stack position is not available\"", E_FAIL);
  stack = new VyrQelStStack(this, slot);
  return S_OK;
}

// Overwrites any earlier owner of the slot and silently ignores a slot out of range.
void VyrQelStudioBase::LockStack(VyrQelStStack* stack, int slot)
{
  if (slot >= 0 && slot < kVyrQelStNbStacks)
    _StackOwners[slot] = stack;
}

// Only the table entry is cleared; the stack object itself is neither released nor deleted.
void VyrQelStudioBase::FreeStack(int slot)
{
  if (slot >= 0 && slot < kVyrQelStNbStacks)
    _StackOwners[slot] = nullptr;
}

int VyrQelStudioBase::IsUndoActive() { return _Undo ? 1 : 0; }

// An undo that is already active is kept with its history, and the answer is then S_FALSE. That is
// still a success code, so SUCCEEDED does not tell the two cases apart. The factory receives
// BuildNewMemento as its callback and this studio as the object.
HRESULT VyrQelStudioBase::ActivateUndo()
{
  VyrQelTraceServices::_Print->TraPrint(" ************* Activate Undo Studio IUndo:%p \n",
                                        static_cast<void*>(_Undo));
  if (_Undo)
    return S_FALSE;
  _Undo = VyrQelMementoServices::BuildFactory(&VyrQelStudioBase::BuildNewMemento, this);
  return S_OK;
}

// The current transaction was obtained from the factory, so its pointer is dropped together with
// the factory's reference. It is not released separately, since GetCurrentTransaction takes no
// reference on it.
HRESULT VyrQelStudioBase::UnActivateUndo()
{
  VyrQelTraceServices::_Print->TraPrint(" ************* UnActivate Undo Studio IUndo:%p \n",
                                        static_cast<void*>(_Undo));
  if (!_Undo)
    return S_FALSE;
  _Undo->Release();
  _Undo = nullptr;
  _CurrentTransaction = nullptr;
  return S_OK;
}

// An object that answers to the studio interface is replaced by the studio's base, so the
// transaction is built on the base and not on the object passed in. Another object is used as it
// stands, and null gives no memento.
VyrQelMemento* VyrQelStudioBase::BuildNewMemento(VyrBaseUnknown* object)
{
  VyrBaseUnknown* owner = object;
  VyrIQelStudio* studio = nullptr;
  if (object && SUCCEEDED(object->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio))) &&
      studio)
  {
    owner = studio->GetBase();
    // Balances the reference that QueryInterface added; the owner is used afterwards without a
    // reference taken here.
    studio->Release();
  }
  return owner ? new VyrQelStTransaction(owner) : nullptr;
}

VyrQelStTransaction* VyrQelStudioBase::GetCurrentTransaction()
{
  if (!_Undo)
    return nullptr;
  // The factory is asked on each call, so the member is merely the last answer and may be stale
  // between calls. The cast relies on BuildNewMemento, which builds nothing but
  // VyrQelStTransaction objects.
  _CurrentTransaction = static_cast<VyrQelStTransaction*>(_Undo->GetCurrentMemento());
  if (_CurrentTransaction)
    _CurrentTransaction->SetStudio(this);
  return _CurrentTransaction;
}

// Diagnostics -----------------------------------------------------------------------------------

int VyrQelStudioBase::Check(int dimension)
{
  int faults = 0;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    // Connectivity is tested whatever the dimension of the partition, and a broken one is only
    // traced and dumped. The returned sum comes solely from the partitions' own Check, for those
    // up to the given dimension: with 2, volumes add nothing to it.
    if (!partition->IsConnected())
    {
      VyrQelTraceServices::_Print->TraPut("Studio Check Error: Partition Disconnected\n");
      partition->Dump(0);
    }
    if (partition->GetDimension() <= dimension)
      faults += partition->Check();
  }
  return faults;
}

int VyrQelStudioBase::CheckMesh(int dimension, int mode)
{
  // Without an active trace the mesh is not examined at all, so a result of 0 does not prove that
  // it has no errors.
  if (!VyrQelTraceServices::IsTraceActive(1))
    return 0;
  const double start = VyrQelTimer(0);
  int errors = 0;
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    if (partition->GetDimension() <= dimension)
      errors += partition->CheckMesh(mode);
  if (errors > 0)
    VyrQelTraceServices::_Print->TraPrint("CheckMesh of Studio NumberOfErrors:%d", errors);
  if (_VerboseMode)
    VyrQelTraceServices::_Perfo->TraPrint("CheckMesh of Studio Cpu:%f \n", VyrQelTimer(0) - start);
  return errors;
}

void VyrQelStudioBase::Dump()
{
  VyrQelTraceServices::_Print->TraPut(" Dump QelStudio");
  VyrQelTraceServices::_Print->TraPut("\n-----------------------------------------------\n");
  SizeOf(0);
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
    partition->Dump(1);
}

HRESULT VyrQelStudioBase::ComputeBox(VyrMathBox& box)
{
  box.SetToEmpty();
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    // A partition with sons is skipped, so the box is the union of the partitions that have none.
    if (partition->GetNumberOfSons() > 0)
      continue;
    VyrMathBox own;
    // A partition whose box cannot be computed is left out without failing the whole. If none
    // contributes, the box stays as SetToEmpty left it, and the result is still S_OK.
    if (SUCCEEDED(partition->ComputeBox(own)))
      box.AddInside(own);
  }
  VyrQelTraceServices::_Print->TraPrint(" VyrQelStudioBase::ComputeBox Tag: %d \n", _Tag);
  double low[3] = {};
  double high[3] = {};
  box.GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
  VyrQelTraceServices::_Print->TraPrint("  Box Min: (%f, %f, %f) Max: (%f, %f, %f) \n", low[0], low[1],
                                        low[2], high[0], high[1], high[2]);
  return S_OK;
}

// Adds up the studio object, the mesh objects of each type in each partition, and the partitions
// themselves. The total is the same whether or not printing is asked for.
std::size_t VyrQelStudioBase::SizeOf(unsigned char print)
{
  std::size_t total = sizeof(VyrQelStudioBase);
  std::size_t partitions = 0;
  unsigned int byDimension[4] = {};
  for (VyrQelExtIStPartition* partition = _FirstPartition; partition; partition = partition->GetNextImpl())
  {
    partitions += sizeof(VyrQelExtIStPartition);
    const int dimension = partition->GetDimension();
    // Guards the four counters against a dimension outside 0 to 3; such a partition still counts
    // in the total.
    if (dimension >= 0 && dimension <= 3)
      ++byDimension[dimension];
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
        total += object->SizeOf();
  }
  total += partitions;
  if (print)
  {
    VyrTrace* trace = VyrQelTraceServices::_Print;
    // The trace formats use %d, so the unsigned counters are converted to int before they reach
    // the variable arguments.
    const auto count = [](std::uint32_t value) { return static_cast<int>(value); };
    trace->TraPrint("\nSize of Studio%d: %d bytes\n", count(_Tag),
                    static_cast<int>(sizeof(VyrQelStudioBase)));
    trace->TraPrint("Number of Nodes:%d Edges:%d Faces:%d Regions:%d InterNodes:%d\n", count(_NbObjects[0]),
                    count(_NbObjects[1]), count(_NbObjects[2]), count(_NbObjects[3]), count(_NbObjects[4]));
    trace->TraPrint("Number of Partitions : %d (%d %d %d %d) Size: %d bytes\n", count(_NbPartitions),
                    count(byDimension[0]), count(byDimension[1]), count(byDimension[2]),
                    count(byDimension[3]), static_cast<int>(sizeof(VyrQelExtIStPartition) * _NbPartitions));
    // The division truncates: 2047 bytes are printed as 1 Kbyte.
    trace->TraPrint("\nTotal Size of the Studio : %d Kbytes\n", static_cast<int>(total / 1024));
  }
  return total;
}

// Adds to the running totals until ResetCountMeshOperators clears them. The operator indexes the
// table unchecked, so it must be one of the values the table was sized for.
void VyrQelStudioBase::AddOperatorCounts(VyrQelStOperator which, unsigned int attempted,
                                         unsigned int executed)
{
  OperatorCount& count = _OperatorCounts[static_cast<int>(which)];
  count.tried += attempted;
  count.executed += executed;
}

void VyrQelStudioBase::GetOperatorCounts(VyrQelStOperator which, unsigned int& attempted,
                                         unsigned int& executed) const
{
  const OperatorCount& count = _OperatorCounts[static_cast<int>(which)];
  attempted = count.tried;
  executed = count.executed;
}

void VyrQelStudioBase::ResetCountMeshOperators()
{
  for (OperatorCount& count : _OperatorCounts)
    count = OperatorCount();
}

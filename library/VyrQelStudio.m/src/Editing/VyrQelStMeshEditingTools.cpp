// The user errors, trace lines and update modes of the mesh-editing services.
#include "VyrQelStMeshEditingTools.h"

#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelFEEntities.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <new>
#include <string>

namespace VyrQelStMeshEditing
{
// Supplies the settings, user errors and trace lines that the editing services share, and tests
// their input. The functions keep no state between calls, and the tests answer false for null
// arguments, so callers can run them before anything else.
VyrQelStMoveNode::Mode UpdateMode(int freeze, unsigned char smooth, unsigned char swap, unsigned char merge,
                                  int smoothingOff)
{
  VyrQelStMoveNode::Mode mode;
  mode._Passes = kRepairPasses;
  mode._Freeze = freeze;
  // Smoothing that is off takes the caller's smoothingOff, while swap and merge drop to zero
  // layers.
  mode._SmoothingLayers = smooth ? kSmoothingLayers : smoothingOff;
  mode._SwapLayers = swap ? kSwapLayers : 0;
  mode._MergeLayers = merge ? kMergeLayers : 0;
  return mode;
}

HRESULT ReportError(VyrIQelStudio* studio, const char* key, int severity, int failures)
{
  auto* error = new (std::nothrow) VyrQelError(key, kCatalog);
  if (!error)
    return E_OUTOFMEMORY;
  error->SetInformationOnErrorType(severity);
  if (failures >= 0)
    error->SetNLSDiagnosticParams(1, VyrUnicodeString(std::to_string(failures).c_str()));
  error->Register(studio ? studio->GetBase() : nullptr);
  error->Release();
  // A failure comes back even after the error is registered; E_OUTOFMEMORY tells the caller that
  // none could be made.
  return VYR_FAIL("an editing error is reported");
}

void TraceSwitches(const char* format, unsigned char smooth, unsigned char swap, unsigned char merge)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, smooth, swap, merge);
}

bool IsSetOf(const VyrQelFEEntities* set, int kind, int count)
{
  if (!set || static_cast<int>(set->GetType()) != kind)
    return false;
  // A negative count accepts a set of any size.
  return count < 0 || set->GetNumberOfEntities() == count;
}

bool OpenEditionFor(VyrIQelStudio* studio, const VyrQelFEEntities* set, int kind, int count)
{
  if (!studio || !set)
    return false;
  // Opened before kind and count are tested, so a false answer can also come with an open edition.
  studio->OpenEdition();
  return IsSetOf(set, kind, count);
}

bool IsEditingStudio(VyrIQelStudio* studio)
{
  const VyrBaseUnknown* implementation = studio ? studio->GetImpl() : nullptr;
  return implementation && implementation->IsAKindOf("VyrQelStudioMeshEdit");
}
}  // namespace VyrQelStMeshEditing

// The count of a studio's partitions by dimension and mesh state, written on a trace channel.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

// Walks the studio's chain of partitions once, counts them by dimension and mesh state, and prints
// the four rows of totals. The counts are gathered in full before anything is written, and the
// studio is just read.
HRESULT VyrQelStDumpPartition(VyrIQelStudio* studio, VyrTrace* trace)
{
  if (!studio)
    return E_INVALIDARG;
  // Without a channel from the caller the shared print trace is used. That one may be missing as
  // well, hence the second test.
  if (!trace)
    trace = VyrQelTraceServices::_Print;
  if (!trace)
    return VYR_QEL_LOG_ERROR("\"Missing Trace File\"", E_UNEXPECTED);

  // By dimension 0 to 2: empty, partly meshed, fully meshed and all.
  int empty[3] = {0, 0, 0};
  int partly[3] = {0, 0, 0};
  int full[3] = {0, 0, 0};
  int total[3] = {0, 0, 0};
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    const int dimension = partition->GetDimension();
    // The counters have three slots, so any other dimension must be left out before it is used as
    // an index.
    if (dimension < 0 || dimension > 2)
      continue;
    // Counted before the state is looked at, so a partition in some other state shows up in the
    // total row alone.
    ++total[dimension];
    switch (partition->GetMeshState())
    {
    case VyrQelStMeshEmpty:
      ++empty[dimension];
      break;
    case VyrQelStMeshIncomplete:
      ++partly[dimension];
      break;
    case VyrQelStMeshMeshed:
      ++full[dimension];
      break;
    default:
      break;
    }
  }
  trace->TraPrint("Number of EmptyMeshed Partition0D  : %5.5d Number of EmptyMeshed Partition1D  : %5.5d Number of "
                  "EmptyMeshed Partition2D  : %5.5d\n",
                  empty[0], empty[1], empty[2]);
  trace->TraPrint("Number of PartlyMeshed Partition0D : %5.5d Number of PartlyMeshed Partition1D : %5.5d Number of "
                  "PartlyMeshed Partition2D : %5.5d\n",
                  partly[0], partly[1], partly[2]);
  trace->TraPrint("Number of FullMeshed Partition0D   : %5.5d Number of FullMeshed Partition1D   : %5.5d Number of "
                  "FullMeshed Partition2D   : %5.5d\n",
                  full[0], full[1], full[2]);
  trace->TraPrint("Number of Partition0D              : %5.5d Number of Partition1D              : %5.5d Number of "
                  "Partition2D              : %5.5d\n",
                  total[0], total[1], total[2]);
  return S_OK;
}

// Empty cells of a composite laminate: each becomes one inactive domain bounded by the cell.

#include "VyrIQelCompositeEntry.h"
#include "VyrQelTopManagerAlgorithms.h"

long VyrQelTopManagerAlgorithms::ManageEmptyCompositeLaminate(VyrRawCollPV& emptyCells)
{
  for (int i = 1; i <= emptyCells.Size(); ++i)
    if (auto* cell = static_cast<VyrIQelCompositeEntry*>(emptyCells[i]))
      cell->Release();
  emptyCells.RemoveAll();
  return VYR_NOT_YET("empty cells of a composite laminate");
}

/*
 * Walks the manager's linked areas, skips the deleted ones and writes a line for each whose check
 * returns anything but S_OK; no lines, even for want of areas, means success.
 */
#include "VyrThinAreaValidator.h"

#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"

#include <sstream>

::testing::AssertionResult ThinAreasAreSound(const VyrQelTopAreaManager& manager)
{
  std::ostringstream faults;
  for (VyrQelTopArea* area = manager.GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      if (const HRESULT checked = area->Check(0); checked != S_OK)
        faults << "area " << area->GetTag() << ": its check gives " << checked << "\n";
  if (faults.str().empty())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults.str();
}

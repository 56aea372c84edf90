// A viewer for a studio's visualisation hook that notes what it is asked to show or erase, and with
// which colour; it draws nothing.
#pragma once

#include "VyrQelStVisu.h"

#include <utility>
#include <vector>

// Five of the overrides append to a list of their own, in call order and with repeats kept; the
// others accept the call and leave no trace. Every override returns S_OK, so a test cannot use
// this viewer to see how a refused display is handled. Nothing here empties the lists, so a test
// that looks at one operation must clear them or remember their sizes first.
class VyrTestViewer : public VyrQelStVisu
{
public:
  // The comma operator records the call first and then yields S_OK as the returned value.
  HRESULT ShowEntity(void* entity, int colour) override { return shown.emplace_back(entity, colour), S_OK; }
  HRESULT ShowEntities(void*, int) override { return S_OK; }
  HRESULT EraseEntity(void*) override { return S_OK; }
  HRESULT EraseAll() override { return S_OK; }
  HRESULT ShowEntityColoured(void* entity, int colour) override { return coloured.emplace_back(entity, colour), S_OK; }
  HRESULT ShowEntityFlagged(void*, int, int) override { return S_OK; }
  HRESULT Refresh() override { return S_OK; }
  HRESULT ShowPoint(const double*, int) override { return S_OK; }
  HRESULT ShowLine(const double*, const double*, int) override { return S_OK; }
  // Only the object and its colour are kept; the three integers after them are dropped.
  HRESULT ShowObject(VyrQelStObject* object, int colour, int, int, int) override
  {
    return objects.emplace_back(object, colour), S_OK;
  }
  HRESULT ShowPartition(VyrIQelStPartition* partition, int colour, int) override
  {
    return partitions.emplace_back(partition, colour), S_OK;
  }
  HRESULT EraseObject(VyrQelStObject* object) override { return erased.push_back(object), S_OK; }
  HRESULT ErasePartition(VyrIQelStPartition*) override { return S_OK; }
  HRESULT StudioRemoved() override { return S_OK; }
  HRESULT ObjectModified(VyrQelStObject*, int) override { return S_OK; }
  HRESULT ShowText(const double*, const VyrUnicodeString&, int) override { return S_OK; }

  // The lists hold plain pointers and own nothing, so an entry may outlive what it points to.
  std::vector<std::pair<void*, int>> shown;       // ShowEntity
  std::vector<std::pair<void*, int>> coloured;    // ShowEntityColoured
  std::vector<std::pair<VyrQelStObject*, int>> objects;  // ShowObject
  std::vector<VyrQelStObject*> erased;           // EraseObject
  std::vector<std::pair<VyrIQelStPartition*, int>> partitions;  // ShowPartition
};

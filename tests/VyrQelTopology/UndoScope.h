// The topology's memento factory on its manager for the time of a test, with the undo history
// empty before and after, so that undo and redo reach only what the test recorded.
#pragma once

#include "VyrIQelMementoFactory.h"
#include "VyrQelMementoServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologyMemento.h"

struct VyrTestUndoScope
{
  VyrTestUndoScope(VyrQelTopManager& topologyManager, VyrBaseUnknown* topology) : manager(topologyManager)
  {
    VyrQelMementoServices::ClearHistory();
    factory = VyrQelMementoServices::BuildFactory(&VyrQelTopologyMemento::BuildNewMemento, topology);
    manager.SetMementoFactory(factory);
  }
  ~VyrTestUndoScope()
  {
    VyrQelMementoServices::ClearHistory();
    manager.SetMementoFactory(nullptr);
    if (factory)
      factory->Release();
  }
  VyrTestUndoScope(const VyrTestUndoScope&) = delete;
  VyrTestUndoScope& operator=(const VyrTestUndoScope&) = delete;

  VyrQelTopManager& manager;
  VyrIQelMementoFactory* factory = nullptr;
};

// The registry of the local topology specifications applied to one topology.
//
// The topology component owns one registry, bound to its manager. Registrations and
// unregistrations can be recorded in the current undo step, which replays them without recording.
// Update applies every specification whose local specification is not up to date, post-applies
// every up-to-date one, and cleans the explicitation of external curves when such specifications
// exist. The registry holds one reference on each entry; entries are distinct.
#pragma once

#include "VyrQelList.h"
#include "VyrResult.h"

class VyrIQelTopologySpecification;
class VyrQelTopManager;

class VyrQelTopologySpecManager
{
public:
  VyrQelTopologySpecManager();
  // Tells every entry it leaves (OnUnregister) and releases it.
  ~VyrQelTopologySpecManager();
  VyrQelTopologySpecManager(const VyrQelTopologySpecManager&) = delete;
  VyrQelTopologySpecManager& operator=(const VyrQelTopologySpecManager&) = delete;

  // Binds the manager and empties the list (entries dropped without release); E_INVALIDARG for null.
  HRESULT Initialize(VyrQelTopManager* manager);
  // E_FAIL for null or before Initialize. With record, the change goes into the current memento and
  // the specification is told (OnRegister, OnUnregister).
  HRESULT Register(VyrIQelTopologySpecification* specification, unsigned char record);
  HRESULT UnRegister(VyrIQelTopologySpecification* specification, unsigned char record);
  // A copy of the list, without references.
  void GetListOfSpec(VyrQelList<VyrIQelTopologySpecification>& specifications) const;
  // With reset, every specification is first marked not up to date. E_FAIL when an application
  // failed or an entry is no local specification.
  HRESULT Update(int reset);

private:
  VyrQelList<VyrIQelTopologySpecification> _Specifications;
  VyrQelTopManager* _Manager = nullptr;
};

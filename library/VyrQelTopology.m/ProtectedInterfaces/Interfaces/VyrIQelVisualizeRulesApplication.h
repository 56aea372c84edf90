// The host's display of what the topology rules did: the objects a rule recognised or changed.
// Declared by the library, implemented by the host.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelRule;
class VyrQelListOfTopologicalObject;

extern const IID IID_VyrIQelVisualizeRulesApplication;

class VyrIQelVisualizeRulesApplication : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelVisualizeRulesApplication)

public:
  virtual HRESULT Begin() = 0;
  virtual HRESULT AddApplication(VyrIQelRule* rule, const VyrQelListOfTopologicalObject& objects) = 0;
  virtual HRESULT End() = 0;
  virtual HRESULT Clear() = 0;
};

using VyrIQelVisualizeRulesApplication_var = VyrHandle<VyrIQelVisualizeRulesApplication>;

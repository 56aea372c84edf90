// The subset manager of a studio: the work studio (a studio of studios) in which the subsets of
// the studio are cut around their features and meshed. Made with the default constructor and
// attached to its studio by `Initialize`, after which the creator releases its own reference.
#pragma once

#include "VyrBaseUnknown.h"

class VyrIQelStudio;

class VyrQelStudioSubsetManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStudioSubsetManager)

public:
  VyrQelStudioSubsetManager();
  ~VyrQelStudioSubsetManager() override;

  // Attaches the manager to the studio and creates its work studio. E_INVALIDARG for null.
  HRESULT Initialize(VyrIQelStudio* studio);
  // The work studio, without a reference, or null before `Initialize`.
  VyrIQelStudio* GetWorkStudio() const { return _workStudio; }

private:
  VyrIQelStudio* _studio = nullptr;      // borrowed: the studio holds the manager
  VyrIQelStudio* _workStudio = nullptr;  // referenced
};

// Switches the geometric support of a topology mesher's studio between its own support (0) and a
// support built over a whole mesh part, or over the studio (1), so that an interactive edit can
// move nodes across the pieces that the studio's own support knows. The nodes follow each switch.
// The extension of the host's "VyrQelTopologyMesher" objects for `VyrIQelStudioSupportManager`.
#pragma once

#include "VyrIQelStudioSupportManager.h"

#include <memory>

class VyrIQelStudio;
class VyrQelTessMPSupportManager;
class VyrQelTessSupport;

class VyrEQelStudioSupportManager : public VyrIQelStudioSupportManager
{
  VYR_DECLARE_CLASS(VyrEQelStudioSupportManager)

public:
  VyrEQelStudioSupportManager();
  ~VyrEQelStudioSupportManager() override;

  // Builds the support over the mesh part (or the studio, when given no mesh part) again.
  HRESULT Initialize(VyrBaseUnknown* meshPart) override;
  // Back to the studio's own support; the built support is dropped.
  HRESULT Remove() override;
  // S_FALSE, changing nothing, for the active index, an index other than 0 and 1 or a missing support.
  HRESULT SetActiveSupport(int index) override;

  VyrEQelStudioSupportManager(const VyrEQelStudioSupportManager&) = delete;
  VyrEQelStudioSupportManager& operator=(const VyrEQelStudioSupportManager&) = delete;

private:
  // The studio of the host object, with a reference for the caller; null when it has none.
  VyrIQelStudio* GetStudio() const;
  void MoveNodesToBuiltSupport(VyrIQelStudio* studio);
  void MoveNodesToOwnSupport(VyrIQelStudio* studio);

  int _Active = 0;
  VyrQelTessSupport* _Supports[2] = {};  // not owned: the studio's, and the builder's
  std::unique_ptr<VyrQelTessMPSupportManager> _Builder;
};

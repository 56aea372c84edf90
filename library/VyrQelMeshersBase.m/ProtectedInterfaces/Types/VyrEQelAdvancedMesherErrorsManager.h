// The errors manager of the topology meshers: the positions, types and levels of the failures of a
// request, keyed by the tag of the partition where they happened. It owns its records.
#pragma once

#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrQelArrayOfPtr.h"

struct VyrQelAdvancedMesherError
{
  double Position[3] = {0.0, 0.0, 0.0};
  int Type = 0;
  int Level = 0;
  int Id = 0;  // 0: none
};

class VyrEQelAdvancedMesherErrorsManager : public VyrIQelAdvancedMesherErrorsManager
{
  VYR_DECLARE_CLASS(VyrEQelAdvancedMesherErrorsManager)

public:
  VyrEQelAdvancedMesherErrorsManager();
  ~VyrEQelAdvancedMesherErrorsManager() override;

  HRESULT AddError(int id, int type, int level, const double position[3]) override;
  HRESULT RemoveError(int id) override;
  HRESULT RemoveAllErrors() override;
  bool GetError(int id, int& type, int& level, double position[3]) override;
  // `records` receives `VyrQelAdvancedMesherError` pointers, still owned by the manager.
  HRESULT GetErrors(int type, VyrQelArrayOfPtr& records) override;

private:
  VyrQelArrayOfPtr _errors;
};

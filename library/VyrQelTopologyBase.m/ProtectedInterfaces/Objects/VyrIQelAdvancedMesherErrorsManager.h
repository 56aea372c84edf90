// The positions where a mesher failed, by partition tag: written by the mesh checks and by the
// studio's check of the specs' sizes, read by the remeshing of failed domains and by the report.
//
// Each record holds a position, a type, a level and an identifier (the tag of a studio partition,
// 0 for none). Records are owned by the manager.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQelArrayOfPtr;

extern const IID IID_VyrIQelAdvancedMesherErrorsManager;

class VyrIQelAdvancedMesherErrorsManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelAdvancedMesherErrorsManager)

public:
  // A non-zero `id` first replaces the record of that identifier.
  virtual HRESULT AddError(int id, int type, int level, const double position[3]) = 0;
  virtual HRESULT RemoveError(int id) = 0;
  virtual HRESULT RemoveAllErrors() = 0;
  // The first record of that identifier; false and zeros when there is none.
  virtual bool GetError(int id, int& type, int& level, double position[3]) = 0;
  // Appends the records of that type that `records` does not hold yet.
  virtual HRESULT GetErrors(int type, VyrQelArrayOfPtr& records) = 0;
};

using VyrIQelAdvancedMesherErrorsManager_var = VyrHandle<VyrIQelAdvancedMesherErrorsManager>;

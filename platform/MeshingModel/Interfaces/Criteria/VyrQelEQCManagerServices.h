// Reports of an element quality check.
#pragma once

#include "VyrResult.h"

class VyrQelEQCManager;

class VyrQelEQCManagerServices
{
public:
  // The check, computed first when it was not, on the print trace: the counts, then one line per
  // criterion.
  static HRESULT Dump(VyrQelEQCManager& manager);
  // The counts of the check into the statistics table "ELEMENT_QUALITY" (when statistics are on):
  // elements, rated, in warning, in error, worst quality. S_FALSE when statistics are off.
  static HRESULT WriteSurfaceStat(VyrQelEQCManager& manager);
};

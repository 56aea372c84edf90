/*
 * Takes the flags and bounds of a range from the preferences, starting from both flags set and 0
 * to `maximum`, and passes them to the selection as one parameter's range.
 */
#include "VyrQelStRangeSettings.h"

#include "VyrQelFeatureSelection.h"
#include "VyrSysPreferenceRepository.h"

void VyrQelStRangeSettings::Read(VyrQelFeatureSelection* selection, int index,
                                 const VyrSysPreferenceRepository& repository, const Keys& keys, double maximum)
{
  int minFlag = 1;
  int maxFlag = 1;
  double minValue = 0.0;
  double maxValue = maximum;
  repository.ReadPreference(keys.minFlag, minFlag);
  repository.ReadPreference(keys.maxFlag, maxFlag);
  repository.ReadPreference(keys.minValue, minValue);
  repository.ReadPreference(keys.maxValue, maxValue);
  if (!selection)
    return;
  // Stored flags are reduced to 0 or 1: 2 gives 1, -1 gives 0.
  const unsigned char flags[2] = {static_cast<unsigned char>(minFlag > 0 ? 1 : 0),
                                  static_cast<unsigned char>(maxFlag > 0 ? 1 : 0)};
  const double range[2] = {minValue, maxValue};
  selection->SetParameterRange(index, flags, range);
}

// One bounded range of a feature rule's selection as the preferences give it: a flag and a value for
// each bound, under four keys of the rule's own.
#pragma once

class VyrQelFeatureSelection;
class VyrSysPreferenceRepository;

class VyrQelStRangeSettings
{
public:
  // The preference keys of a range: the two flags and the two values.
  struct Keys
  {
    const char* minFlag;
    const char* maxFlag;
    const char* minValue;
    const char* maxValue;
  };

  // Reads both flags (on where a key is missing) and both values (0 and `maximum` where missing) and
  // sets them as the range of parameter `index` of the selection; a null selection takes nothing.
  static void Read(VyrQelFeatureSelection* selection, int index, const VyrSysPreferenceRepository& repository,
                   const Keys& keys, double maximum);
};

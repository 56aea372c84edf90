// The modeller's software configuration: the level of the modeller's algorithms under which a
// body was built and its operators run, kept so that a stored result can be replayed the same
// way. It is a text of updates ("Update" ...) that streams to bytes and back.
//
// The platform holds one current configuration (VyrQelWdnServices::GetSoftwareConfiguration).
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

#include <cstddef>
#include <string>
#include <vector>

class VyrSoftwareConfiguration : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrSoftwareConfiguration)

public:
  VyrSoftwareConfiguration();
  // From bytes written by Stream; a configuration of no bytes is the initial one.
  VyrSoftwareConfiguration(const char* bytes, std::size_t length);

  // Records a step of the configuration's history.
  void Update(const char* text);
  // The level: the number of updates recorded.
  int GetLevel() const { return static_cast<int>(_updates.size()); }

  // The configuration as bytes, to store beside a result.
  std::vector<char> Stream() const;
  bool IsEqual(const VyrSoftwareConfiguration* other) const;

private:
  std::vector<std::string> _updates;
};

using VyrSoftwareConfiguration_var = VyrHandle<VyrSoftwareConfiguration>;

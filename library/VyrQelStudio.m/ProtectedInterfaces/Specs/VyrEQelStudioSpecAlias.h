// The display name of the host's studio specification objects (late type "VyrQelStudioSpecObj"):
// the message of catalog "VyrQelStSpec" under the object's type name, or the type name itself
// when the catalog has none. The name cannot be changed.
#pragma once

#include "VyrIAlias.h"

class VyrEQelStudioSpecAlias : public VyrIAlias
{
  VYR_DECLARE_CLASS(VyrEQelStudioSpecAlias)

public:
  void SetAlias(const VyrUnicodeString&) override {}
  VyrUnicodeString GetAlias() override;
};

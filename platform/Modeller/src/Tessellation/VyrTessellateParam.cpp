/*
 * Bundles a sag value with a configuration, which may be null, and holds one counted reference on
 * it.
 */
#include "VyrTessellateParam.h"

#include "VyrSoftwareConfiguration.h"

VyrTessellateParam::VyrTessellateParam(VyrSoftwareConfiguration* configuration, double sag)
    : _configuration(configuration),
      _sag(sag)
{
  if (_configuration)
    _configuration->AddRef();
}

VyrTessellateParam::~VyrTessellateParam()
{
  if (_configuration)
    _configuration->Release();
}

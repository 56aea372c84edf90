// The local specification of external curves and points and of preserved geometries: the host's
// plain adaptor, which keeps its supports as they are given (no geometry link in between), on
// late types more specific than the topology meshers' local specification.
#pragma once

#include "VyrEQelLocalSpecificationADP.h"

class VyrEQelExternalGeometrySpecificationMemory : public VyrEQelLocalSpecificationADP
{
  VYR_DECLARE_CLASS(VyrEQelExternalGeometrySpecificationMemory)

public:
  VyrEQelExternalGeometrySpecificationMemory();
  ~VyrEQelExternalGeometrySpecificationMemory() override;
};

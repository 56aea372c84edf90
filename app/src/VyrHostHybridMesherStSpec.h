// The host's hybrid volume specification ("VyrQelHybridMesherSpecObj"): pyramids on the boundary
// quadrangles, tetrahedra in the rest.
#pragma once

#include "VyrHostFreeVolumeStSpec.h"

class VyrHostHybridMesherStSpec : public VyrHostFreeVolumeStSpec
{
  VYR_DECLARE_CLASS(VyrHostHybridMesherStSpec)

protected:
  VyrFreeVolumeMesher::Kind Kind() const override { return VyrFreeVolumeMesher::Kind::Hybrid; }
};

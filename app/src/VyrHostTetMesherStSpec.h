// The host's tetrahedral volume specification ("VyrQelTetMesherSpecObj").
#pragma once

#include "VyrHostFreeVolumeStSpec.h"

// Fixes tetrahedra as the kind that the free volume specification answers, and leaves everything
// else to that base class.
class VyrHostTetMesherStSpec : public VyrHostFreeVolumeStSpec
{
  VYR_DECLARE_CLASS(VyrHostTetMesherStSpec)

protected:
  VyrFreeVolumeMesher::Kind Kind() const override { return VyrFreeVolumeMesher::Kind::Tetrahedra; }
};

// The host's free volume specifications: a volume partition whose faces are meshed is filled with
// tetrahedra ("VyrQelTetMesherSpecObj") or with a pyramid on each boundary quadrangle and
// tetrahedra in the rest ("VyrQelHybridMesherSpecObj"). The face meshes are kept as they are, so the
// volume conforms to its neighbours: a tetrahedral volume whose boundary holds quadrangles (faces of
// a hexahedral neighbour, rows of a feature rule) stands pyramids on them too. The mesh size is the
// local specification "MeshSize" when it is positive, else the studio's; "WIPRatio", the caller's
// progress, is only kept.
#pragma once

#include "VyrFreeVolumeMesher.h"
#include "VyrQelExtIStSpec.h"

class VyrHostFreeVolumeStSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrHostFreeVolumeStSpec)

public:
  // Fills `volume` (a partition of dimension 3 whose bounding face partitions hold a closed mesh of
  // triangles and quadrangles) and marks it meshed. E_INVALIDARG for a partition that is not a volume
  // or a mesh size that is not positive; E_FAIL for faces that are not meshed or do not close, and
  // when the volume mesher fails (nothing is then created).
  static HRESULT MeshVolume(VyrIQelStPartition* volume, VyrFreeVolumeMesher::Kind kind, double meshSize);

  // The given partition, or without one each volume partition of the specification.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;

protected:
  virtual VyrFreeVolumeMesher::Kind Kind() const = 0;

private:
  double MeshSize() const;
};

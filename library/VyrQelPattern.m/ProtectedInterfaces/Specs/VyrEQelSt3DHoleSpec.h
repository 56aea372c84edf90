// The 3D-hole specification: meshes the wall of a 3D hole (a face of surface type 3 on which the
// 3D-hole computation finds the hole's circular rows). The computation cuts the copied face into
// blocks, each gets a mapped or mapped-free spec, the work studio is meshed, the blocks smoothed and
// the result exported. It refuses to mesh when the size map contradicts a uniform mesh.
//
// Late types "VyrQelStudio3DHoleSpec", "VyrQelStudio3DHoleSpecObj", "VyrQelStudio3DHoleSpec_Memory".
#pragma once

#include "VyrQelStPartitioningSpec.h"

class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrIQelStudio;

class VyrEQelSt3DHoleSpec : public VyrQelStPartitioningSpec
{
  VYR_DECLARE_CLASS(VyrEQelSt3DHoleSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudio3DHoleSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudio3DHoleSpecObj";
  static constexpr const char kMemoryLateType[] = "VyrQelStudio3DHoleSpec_Memory";
  static constexpr int kHoleWallSurfaceType = 3;

  VyrEQelSt3DHoleSpec();
  ~VyrEQelSt3DHoleSpec() override;

  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;  // always S_OK
  HRESULT UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio) override;
  // A user's 3D-hole specification saved with a part: its "SizeValue" (the studio's mesh size when
  // it holds none or 0); the face comes from its geometry. E_INVALIDARG without a local
  // specification, E_UNEXPECTED outside a studio.
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
};

#include "VyrHostPartitionHexMesher.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrIQelParameterAccess.h"
#include "VyrMetaClass.h"

#include <algorithm>
#include <mutex>
#include <utility>

VYR_DEFINE_EXTENSION(VyrHostPartitionHexMesher, VyrQelPartitionHexMesherADP, "VyrQelPartitionHexMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostPartitionHexMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostPartitionHexMesher);

// The parameter access of the partition hex mesher feature and of its topology: the parameters of
// the part that the mesher meshes, or that the topology is made for, asked of the partition hex
// rules-mesher adapter first (the partition hex mesher is a rules mesher).
class VyrHostPartitionHexParameters : public VyrHostRulesMesherParameters<VyrHostPartitionHexMesher>
{
  VYR_DECLARE_CLASS(VyrHostPartitionHexParameters)
};

VYR_DEFINE_EXTENSION(VyrHostPartitionHexParameters, VyrIQelParameterAccess, "VyrQelPartitionHexMesher_Memory",
                     "VyrQelPartitionHexTopology");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrHostPartitionHexParameters);

// The parameter sets that the feature's streams record: a second request on a part whose rules are
// unchanged reuses the stored topology and studio.
class VyrHostPartitionHexStreamParameters : public VyrHostMesherStreamParameters<VyrHostPartitionHexMesher>
{
  VYR_DECLARE_CLASS(VyrHostPartitionHexStreamParameters)
};

VYR_DEFINE_EXTENSION(VyrHostPartitionHexStreamParameters, VyrIQelStreamParameterAccess,
                     "VyrQelPartitionHexMesher_Memory", "VyrQelPartitionHexTopology");
VYR_REGISTER_BOA(VyrIQelStreamParameterAccess, VyrHostPartitionHexStreamParameters);

void VyrHostPartitionHexMesher::DeclareLateTypes()
{
  VyrMetaClass::LateType("VyrQelPartitionHexMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType(kLateType, "VyrQelPartitionHexMesher");
  VyrMetaClass::LateType(kTopologyLateType, "VyrQelTopology_Memory");
}

namespace
{
struct UnmeshedFaces
{
  std::mutex guard;
  std::vector<const VyrCell*> faces;
};

UnmeshedFaces& Unmeshed()
{
  static UnmeshedFaces unmeshed;
  return unmeshed;
}
}  // namespace

void VyrHostPartitionHexMesher::NoteUnmeshedFace(const VyrCell* face)
{
  UnmeshedFaces& unmeshed = Unmeshed();
  const std::lock_guard lock(unmeshed.guard);
  if (face && std::find(unmeshed.faces.begin(), unmeshed.faces.end(), face) == unmeshed.faces.end())
    unmeshed.faces.push_back(face);
}

std::vector<const VyrCell*> VyrHostPartitionHexMesher::TakeUnmeshedFaces()
{
  UnmeshedFaces& unmeshed = Unmeshed();
  const std::lock_guard lock(unmeshed.guard);
  return std::exchange(unmeshed.faces, {});
}

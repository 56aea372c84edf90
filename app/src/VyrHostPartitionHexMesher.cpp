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
struct NotedFaces
{
  std::mutex guard;
  std::vector<const VyrCell*> faces;

  void Note(const VyrCell* face)
  {
    const std::lock_guard lock(guard);
    if (face && std::find(faces.begin(), faces.end(), face) == faces.end())
      faces.push_back(face);
  }
  std::vector<const VyrCell*> Take()
  {
    const std::lock_guard lock(guard);
    return std::exchange(faces, {});
  }
};

NotedFaces& Unmeshed()
{
  static NotedFaces unmeshed;
  return unmeshed;
}

NotedFaces& Crossing()
{
  static NotedFaces crossing;
  return crossing;
}
}  // namespace

void VyrHostPartitionHexMesher::NoteUnmeshedFace(const VyrCell* face)
{
  Unmeshed().Note(face);
}

std::vector<const VyrCell*> VyrHostPartitionHexMesher::TakeUnmeshedFaces()
{
  return Unmeshed().Take();
}

void VyrHostPartitionHexMesher::NoteCrossingFace(const VyrCell* face)
{
  Crossing().Note(face);
}

std::vector<const VyrCell*> VyrHostPartitionHexMesher::TakeCrossingFaces()
{
  return Crossing().Take();
}

#include "VyrHostBeamMesher.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrIQelParameterAccess.h"
#include "VyrMetaClass.h"

VYR_DEFINE_EXTENSION(VyrHostBeamMesher, VyrQelBeamMesherADP, "VyrQelBeamRulesMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostBeamMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostBeamMesher);

// The parameter access of the beam mesher feature and of its topology: the parameters of the part
// that the mesher meshes, or that the topology is made for.
class VyrHostBeamParameters : public VyrHostMesherParameters<VyrHostBeamMesher>
{
  VYR_DECLARE_CLASS(VyrHostBeamParameters)
};

VYR_DEFINE_EXTENSION(VyrHostBeamParameters, VyrIQelParameterAccess, "VyrQelBeamRulesMesher_Memory",
                     "VyrQelBeamRulesTopology");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrHostBeamParameters);

// The parameter sets that the feature's streams record: a second request on a part whose rules are
// unchanged reuses the stored topology and studio.
class VyrHostBeamStreamParameters : public VyrHostMesherStreamParameters<VyrHostBeamMesher>
{
  VYR_DECLARE_CLASS(VyrHostBeamStreamParameters)
};

VYR_DEFINE_EXTENSION(VyrHostBeamStreamParameters, VyrIQelStreamParameterAccess,
                     "VyrQelBeamRulesMesher_Memory", "VyrQelBeamRulesTopology");
VYR_REGISTER_BOA(VyrIQelStreamParameterAccess, VyrHostBeamStreamParameters);

void VyrHostBeamMesher::DeclareLateTypes()
{
  VyrMetaClass::LateType("VyrQelBeamRulesMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType(kLateType, "VyrQelBeamRulesMesher");
  VyrMetaClass::LateType(kTopologyLateType, "VyrQelTopology_Memory");
}

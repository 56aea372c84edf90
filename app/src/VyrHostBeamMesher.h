// The host's beam rules mesher feature: no mesher object of the library stands for it, so the host
// makes its own on the library's beam mesher, as a CAD/CAE host does. The feature is a host object of
// late type "VyrQelBeamRulesMesher_Memory", a kind of "VyrQelBeamRulesMesher", itself a topology
// mesher (so that the library's studio of topology meshers extends it, with dimension 1).
//
// The host adds what its feature owes the mesher: the components of its mesh parts (the topology,
// of late type "VyrQelBeamRulesTopology") and the parameters, which mesher and topology read by the
// mesher's names ("MeshSizeValue", "AbsoluteSag" ...) from the beam rules of the part being meshed,
// through the library's beam rules parameter access.
#pragma once

#include "VyrHostMesherFeature.h"
#include "VyrQelBeamMesherADP.h"
#include "VyrString.h"

class VyrHostBeamMesher : public VyrHostTopologyMesherFeature<VyrQelBeamMesherADP>
{
  VYR_DECLARE_CLASS(VyrHostBeamMesher)

public:
  static constexpr const char* kLateType = "VyrQelBeamRulesMesher_Memory";
  static constexpr const char* kTopologyLateType = "VyrQelBeamRulesTopology";

  // Declares the late types of the feature and of its topology with their parents; call it before
  // making a feature.
  static void DeclareLateTypes();

  VyrHostBeamMesher() : VyrHostTopologyMesherFeature(kTopologyLateType) {}
};

// The host's sweep mesher feature: the library exports its sweep 3D mesher as a class for its hosts,
// and the host makes its feature on it, as a CAD/CAE host does. The feature is a host object of late
// type "VyrQelSweep3DRulesMesher_Memory", a kind of "VyrQelSweep3DRulesMesher" (whose parameter
// access the library gives) and of "VyrQelSweep3DMesher", itself a topology mesher (so that the
// library's studio of topology meshers extends it, with dimension 3).
//
// The host adds what its feature owes the mesher: the components of its mesh parts (the topology, of
// late type "VyrQelSweep3DTopology"), the parameters, read by the mesher's names through the
// library's sweep parameter access from the rules of the part being meshed, the user's "Source" and
// "Target" faces as paths of the topology component, and the sweep services of the feature, which
// answer the faces that the mesher found itself when the user named none. The feature is also the
// advanced mesher of its requests, as a topology mesher is: the capture report read through the
// sweep services asks for it.
#pragma once

#include "VyrHostMesherFeature.h"
#include "VyrQelSweep3DMesherADP.h"
#include "VyrString.h"

#include <string_view>
#include <vector>

class VyrQelListOfPath;

class VyrHostSweepMesher : public VyrHostTopologyMesherFeature<VyrQelSweep3DMesherADP>
{
  VYR_DECLARE_CLASS(VyrHostSweepMesher)

public:
  static constexpr const char* kLateType = "VyrQelSweep3DRulesMesher_Memory";
  static constexpr const char* kTopologyLateType = "VyrQelSweep3DTopology";

  // Declares the late types of the feature and of its topology with their parents; call it before
  // making a feature.
  static void DeclareLateTypes();

  // Names the user's faces of a sweep part, by the numbers (from 1) of the faces of the part's body:
  // a path of the part's support for each face, linked under "Source" or "Target" of the part's
  // "Topology" component, where the library reads them. Set the support first. E_INVALIDARG for a
  // null part; E_FAIL, with nothing named, for a part without support or a number that is not one
  // of its faces.
  static HRESULT SetFaces(VyrIQelMeshPart* part, std::string_view name, const std::vector<int>& faces);
  // The paths named so: S_FALSE and an empty list when there are none.
  static HRESULT GetFaces(VyrIQelMeshPart* part, std::string_view name, VyrQelListOfPath& paths);

  VyrHostSweepMesher() : VyrHostTopologyMesherFeature(kTopologyLateType) {}
};

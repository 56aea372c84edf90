// The host's partition hex mesher feature: the library exports its partition hex mesher as a class
// for its hosts, and the host makes its feature on it, as a CAD/CAE host does. The feature is a host
// object of late type "VyrQelPartitionHexMesher_Memory", a kind of "VyrQelPartitionHexMesher" (whose
// parameter access the library gives), itself a topology mesher (so that the library's studio of
// topology meshers extends it, with dimension 3).
//
// The host adds what its feature owes the mesher: the components of its mesh parts (the topology, of
// late type "VyrQelPartitionHexTopology") and the parameters, asked of the mesher's rules-mesher
// adapter first and otherwise read by the mesher's names through the library's parameter access from
// the rules of the part being meshed. The volumes that no hexahedral
// technique fits are filled by the host's free volume specifications, which the program links.
#pragma once

#include "VyrHostMesherFeature.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrString.h"

#include <vector>

class VyrCell;

class VyrHostPartitionHexMesher : public VyrHostTopologyMesherFeature<VyrQelPartitionHexMesherADP>
{
  VYR_DECLARE_CLASS(VyrHostPartitionHexMesher)

public:
  static constexpr const char* kLateType = "VyrQelPartitionHexMesher_Memory";
  static constexpr const char* kTopologyLateType = "VyrQelPartitionHexTopology";
  // The part's integer "HexShape" in group "Mesh": 2 asks for hexahedra only, 1 allows wedges.
  static constexpr int kHexOnlyShape = 2;
  static constexpr int kHexDominantShape = 1;

  // Declares the late types of the feature and of its topology with their parents; call it before
  // making a feature.
  static void DeclareLateTypes();

  VyrHostPartitionHexMesher() : VyrHostTopologyMesherFeature(kTopologyLateType) {}

  // The feature itself, through which its parameter access finds the part being meshed.
  VyrBaseUnknown* GetImplementation() override { return this; }

  // The CAD faces that the host's free volume specifications found without a mesh on the boundary
  // of a volume they were asked to fill: noted there, taken (and forgotten) by the run, which names
  // them when the request fails.
  static void NoteUnmeshedFace(const VyrCell* face);
  static std::vector<const VyrCell*> TakeUnmeshedFaces();
  // The same for the CAD faces whose meshes cross one another on the boundary of a volume that the
  // free volume specifications could not fill.
  static void NoteCrossingFace(const VyrCell* face);
  static std::vector<const VyrCell*> TakeCrossingFaces();
};

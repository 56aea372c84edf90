// The meshability analysis of the volumes of one topology: whether and how each volume can be hex
// meshed, the states of the interfaces between volumes, and the integer tags that keep the result
// on the mesh part. Only what the topology asks of it is declared here. The analysis is not written
// yet: each operation says that it is missing and answers as a manager that has computed nothing
// (no incompatible interface, no active source, a 3D hole feature everywhere allowed).
#pragma once

#include "VyrQelTopMeshability.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopSkin;

class VyrQelMsbMeshabilityMgr : public VyrQelTopMeshability
{
public:
  // The display flag of the active sweep sources, kept for the callers.
  unsigned char ColorActiveSource() const override { return _ColorActiveSource; }
  void SetColorActiveSource(unsigned char color) { _ColorActiveSource = color; }

  // Whether the edge bounds an interface between volumes of incompatible techniques.
  unsigned char BoundsIncompatibleInterface(const VyrQelTopEdge* edge) const override;
  // Whether the edge is an active source edge of a swept volume (holeOnly: of a hole contour only).
  unsigned char IsActiveSourceEdge(const VyrQelTopEdge* edge, unsigned char holeOnly) const override;
  // Whether a 3D hole feature may be treated on the skin: it touches no hex-meshed volume.
  unsigned char Apply3DHoleFeature(VyrQelTopSkin& skin) const override;
  // Appends the edges of the domains between volumes of incompatible techniques.
  void GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject& edges) const override;

  // Recomputes the meshability around the regions that changed.
  HRESULT UpdateMeshability(VyrQelListOfTopologicalObject& regions, unsigned char respectTopology) override;
  // Undo and redo: the meshability and the interface states taken again from stored tags.
  HRESULT UpdateMeshabilityFromTags(const VyrRawCollint& tags) override;
  HRESULT SetInterfacesFromTags(const VyrRawCollint& tags) override;
  // A dump of every region's and interface's state on the trace channel.
  void PrintData() const override;

private:
  unsigned char _ColorActiveSource = 0;
};

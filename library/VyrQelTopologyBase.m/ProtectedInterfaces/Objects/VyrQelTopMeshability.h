// What the topology asks of the meshability analysis of its volumes, for the hex meshing of a
// partitioned solid. The topology declares it and is handed one by that meshing; the meshability
// module implements it. Without one, the topology takes every answer as "none".
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopSkin;

class VyrQelTopMeshability
{
public:
  virtual ~VyrQelTopMeshability() = default;

  // Whether the active sweep sources are shown.
  virtual unsigned char ColorActiveSource() const = 0;
  // Whether the edge bounds an interface between volumes of incompatible techniques.
  virtual unsigned char BoundsIncompatibleInterface(const VyrQelTopEdge* edge) const = 0;
  // Whether the edge is an active source edge of a swept volume (holeOnly: of a hole contour only).
  virtual unsigned char IsActiveSourceEdge(const VyrQelTopEdge* edge, unsigned char holeOnly) const = 0;
  // Whether a 3D hole feature may be treated on the skin: it touches no hex-meshed volume.
  virtual unsigned char Apply3DHoleFeature(VyrQelTopSkin& skin) const = 0;
  // Appends the edges of the domains between volumes of incompatible techniques.
  virtual void GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject& edges) const = 0;

  // Recomputes the meshability around the regions that changed.
  virtual HRESULT UpdateMeshability(VyrQelListOfTopologicalObject& regions, unsigned char respectTopology) = 0;
  // Undo and redo: the meshability and the interface states taken again from stored tags.
  virtual HRESULT UpdateMeshabilityFromTags(const VyrRawCollint& tags) = 0;
  virtual HRESULT SetInterfacesFromTags(const VyrRawCollint& tags) = 0;
  // A dump of every region's and interface's state on the trace channel.
  virtual void PrintData() const = 0;
};

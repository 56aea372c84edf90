// What the topology asks of the meshability analysis of its volumes, for the hex meshing of a
// partitioned solid. The topology declares it and is handed one by that meshing; the meshability
// module implements it. Without one, the topology takes every answer as "none".
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelPath;
class VyrQelTopEdge;
class VyrQelTopManager;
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

  // What the partition hex topology asks while it builds and simplifies.
  // A new analysis of the same kind on another topology manager; null when it cannot be made. The
  // caller owns it.
  virtual VyrQelTopMeshability* CreateAnalysis(VyrQelTopManager* manager, unsigned char fastCalculation,
                                               double targetMeshSize) const = 0;
  virtual void SetMeshPart(VyrIQelMeshPart* meshPart) = 0;
  virtual double GetTargetMeshSize() const = 0;
  virtual unsigned char MeshabilityTagsUpToDate() const = 0;
  virtual HRESULT ComputeMeshability(unsigned char respectTopology, VyrQelListOfTopologicalObject& sweepRegions,
                                     VyrQelListOfTopologicalObject& structuredRegions, unsigned char storeTags) = 0;
  virtual HRESULT ComputeMeshability(unsigned char respectTopology, unsigned char storeTags) = 0;
  // Binds every technique to the topological objects of the support again.
  virtual HRESULT SetTopEntFromVyrEnt(VyrQelPath* path) = 0;
  // The volumes with an active hexahedral technique.
  virtual int NumActiveHexMeshable() const = 0;
  // The regions with an active sweep, then those with an active mapped or midpoint technique.
  virtual void GetRegionByActiveTech(VyrQelListOfTopologicalObject& sweepRegions,
                                     VyrQelListOfTopologicalObject& structuredRegions) const = 0;
  // The sweep sources to mesh in 2D first.
  virtual HRESULT GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject& domains) const = 0;
  // The domains between a volume without technique and a hex-meshed volume.
  virtual HRESULT GetNonHexDomains(VyrQelListOfTopologicalObject& domains) const = 0;
  // The objects the topology marks: controlled, constrained, unconstrained, and the edges to cluster by.
  virtual HRESULT GetTopEntToControl(VyrQelListOfTopologicalObject& first, VyrQelListOfTopologicalObject& second,
                                     VyrQelListOfTopologicalObject& third,
                                     VyrQelListOfTopologicalObject& fourth) const = 0;
  virtual void GetCollapsableShortEdges(VyrQelListOfTopologicalObject& edges) const = 0;
  virtual void GetHexVolsShortMergableEdges(VyrQelHashPTab& edges) const = 0;
};

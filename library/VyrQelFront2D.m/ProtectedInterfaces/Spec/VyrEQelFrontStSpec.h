// The front spec: meshes its face partitions with the advancing-front mesher, in triangles,
// quadrangle-dominant, quadrangles only (directly or by the split method) or in layered rows. The
// method comes from the late type of the specification.
//
// `UpdateMesh` meshes the boundary of each partition (vertices, edges split for parity, sag and
// interference), then the face; it answers S_OK when meshed, S_FALSE when there was nothing to do,
// and the failure of the first partition that could not be meshed.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelFrontMeshParameters.h"
#include "VyrQelStListOfPartitions.h"

#include <memory>

class VyrIQelBoundaryMesh;
class VyrIQelLocalSpecification;
class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrQelExtIStPartition;
class VyrQelF2DMesher;
class VyrQelStIsoDistribution;
class VyrQelExtIStSpec;

class VyrEQelFrontStSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelFrontStSpec)

public:
  VyrEQelFrontStSpec();
  ~VyrEQelFrontStSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  // A null partition meshes every partition of the specification.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* specification) override;
  HRESULT ResetComputation() override;
  HRESULT OptimizeHoles(VyrIQelStPartition* partition) override;

  HRESULT GetMeshParameters(VyrQelFrontMeshParameters& parameters);
  // The number of mesh edges each boundary edge of the specification's partitions is to receive.
  HRESULT ComputeBoundaryEdgeCounts();
  // The method code, chosen from the late type of the host object on first use.
  int GetMethod();

  // Meshes one vertex, edge or face partition; S_FALSE when nothing was done.
  static HRESULT MeshPartition(VyrQelFrontMeshParameters parameters, VyrIQelStPartition* partition,
                               int filterComponents, int optimizeHoles, int keepBoundaries);
  // An even number of edges on an edge partition, by `parityMode`.
  static HRESULT ComputeParityDistribution(VyrIQelStPartition* edge, VyrQelStIsoDistribution& distribution,
                                           int parityMode);

  // The quad-split method; `status` is 0 on success, else the front mesher's error code or 1.
  static HRESULT MeshDomainQuadSplit(VyrIQelBoundaryMesh* boundary, VyrQelF2DMesher* mesher, double meshSize,
                                     VyrIQelSizeMap* sizeMap, VyrQelExtIStSpec* dedicatedSpec, int& status);
  static HRESULT MeshDomainQuadOnly(VyrIQelBoundaryMesh* boundary, VyrQelF2DMesher* mesher, double meshSize,
                                    VyrIQelSizeMap* sizeMap, int& status);
  static HRESULT MeshDomainQuadOnlySplit(VyrIQelBoundaryMesh* boundary, VyrQelF2DMesher* mesher,
                                         double meshSize, VyrIQelSizeMap* sizeMap, int& status);

private:
  // A spec made for one request: its late type ends in "SpecObj".
  bool IsVolatileLateType() const;

  VyrQelStListOfPartitions _boundaryEdges;
  std::unique_ptr<std::int32_t[]> _edgeCounts;
  std::int32_t _countsComputed = 0;
  std::int32_t _method = VyrQelFrontal;
  std::int32_t _methodChosen = 0;
};

// The base of the specifications that mesh one face partition by cutting it into blocks (dart,
// advanced bead, flange, 3D hole). The face never meshes in the real studio: it is copied with its
// boundary into a private work studio, a block computation cuts the copy into typed blocks, each
// block and each edge that needs an imposed count gets a specification, the work studio's own specs
// manager meshes them, and the result is exported back.
//
// A derived spec writes `UpdateMeshInWorkStudio`, which builds, cuts and meshes the work studio of
// a face and hands it back with its reference; the base runs it too, on a throw-away work studio, to
// answer the neighbours' conditions on the boundary edges (the counts are cached until reset).
// The quality members count bad elements against the studio's criteria and run the retries after
// an update: local optimisation in two passes, a remesh with this spec, then, when allowed, with the
// studio's default spec.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

#include <cstdint>

class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStPartitioningComputation;
class VyrQelStSpecCondition;
struct VyrQelStQualityFilter;

class VyrQelStPartitioningSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrQelStPartitioningSpec)

public:
  VyrQelStPartitioningSpec();
  ~VyrQelStPartitioningSpec() override;

  // A boundary edge gets the count the work studio put on it (kind 2); the face gets kind 1.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;  // E_NOTIMPL: every derived spec writes it
  HRESULT ComputeState(VyrQelStSpecState& state) override;     // state 1 and E_NOTIMPL
  HRESULT InvalidComputation() override;
  HRESULT ResetComputation() override;
  // Always good: the derived specs judge their mesh in AfterUpdate.
  HRESULT CheckMeshQuality(VyrQelStQualityFilter* filter, bool& good, int option) override;

  // Builds, cuts and meshes the work studio of a face; the caller releases it with ReleaseWorkStudio.
  virtual HRESULT UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio);
  // The blocks of a work studio in meshing order.
  virtual HRESULT SortSubPartitions(VyrIQelStudio* workStudio, VyrQelStPartitioningComputation* computation,
                                    VyrQelStListOfPartitions& blocks);

  // A work studio holding a copy of the face, its boundary edges and vertices.
  HRESULT CreateWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio);
  // A spec of the late type in the work studio's specs manager, its attributes set, checked and
  // registered. spec is borrowed (the specs manager holds it); incompatible is the compatibility
  // flag; corners are handed unchanged as "Corners".
  HRESULT CreateSubSpec(VyrIQelStudio* workStudio, const char* lateType, VyrQelStListOfPartitions& partitions,
                        double sizeValue, int nbElements, int splitMode, int propagationMode, int forceMapped,
                        int nbMinLayers, int layers, int ignoreSizeMap, VyrIQelStSpec*& spec,
                        int& incompatible, VyrQelStListOfPartitions& corners, int keepBoundaryMesh);
  // 1D meshing of a block's boundary edges.
  HRESULT MeshBlockBoundary(VyrIQelStPartition* block);
  // A small block meshed with the fixed quadrangle part pattern (two or three corners).
  HRESULT MeshPart(VyrIQelStPartition* block, VyrQelStListOfPartitions& corners);
  // One partition meshed with this spec.
  HRESULT DefaultMesh(VyrIQelStPartition* partition);
  // The mesh of a face partition and its boundary.
  HRESULT ComputeMeshCounts(VyrIQelStPartition* face, int& nbFaces, int& nbQuads, int& nbTriangles,
                            int& nbEdges, int& nbNodes);
  // The counts that the conditions of the boundary edges give.
  HRESULT ComputeBoundaryNbEdges();
  // Removes and releases the work studio, and clears the handle; S_OK.
  HRESULT ReleaseWorkStudio(VyrIQelStudio*& workStudio);
  // The one face among the partitions; null when none or several of them are faces.
  static VyrIQelStPartition* SingleFaceAmong(VyrQelStListOfPartitions& partitions);
  // Sets "SizeValue" to the local specification's, or to the studio's mesh size where the
  // specification gives none or 0. E_INVALIDARG without a specification, E_UNEXPECTED without a
  // studio.
  HRESULT LoadSizeValue(VyrIQelLocalSpecification* localSpecification);

  // Quality against the studio's user criteria set (or its criteria set). Each counter is a count
  // of elements: bad ones, and those that violate each criterion. CheckElementQuality and
  // CheckPartitionQuality add to the counters; CheckElementsQuality zeroes them first.
  static HRESULT CheckElementQuality(VyrQelStFace* element, VyrIQelStudio* studio, int& nbBad,
                                     int& nbMinHeight, int& nbMaxLength, int& nbMinAngle, int& nbMaxAngle,
                                     int& nbWarpAngle, int& nbGaussJacobian);
  static HRESULT CheckElementsQuality(VyrIQelStudio* studio, VyrQelStListOfObjects& elements, int& nbBad,
                                      int& nbMinHeight, int& nbMaxLength, int& nbMinAngle, int& nbMaxAngle,
                                      int& nbWarpAngle, int& nbGaussJacobian);
  static HRESULT CheckPartitionQuality(VyrIQelStudio* studio, VyrIQelStPartition* partition, int& nbBad,
                                       int& nbMinHeight, int& nbMaxLength, int& nbMinAngle, int& nbMaxAngle,
                                       int& nbWarpAngle, int& nbGaussJacobian);
  // The bad frozen elements just outside the partition.
  static HRESULT CheckWithConflictingBadFrozen(VyrIQelStPartition* partition, VyrIQelStudio* studio,
                                               int& count);
  // The nodal deviation rule: from the constraint, the surface and the boundary (switch, value).
  static HRESULT GetNodalDeviation(VyrIQelStudio* studio, unsigned char switches[3], double values[3]);
  // The retries on bad elements of the partition and of its neighbours.
  HRESULT OptimizeElements(VyrIQelStPartition* partition, VyrIQelStudio* studio, int allowDefaultSpec,
                           int& nbBadsBefore, int& nbBadsAfter, int& nbBadsNeighborBefore,
                           int& nbBadsNeighborAfter);

protected:
  VyrQelStListOfPartitions _BoundaryEdges{10};  // the face's fathers, in their order
  std::int32_t* _BoundaryNbEdges = nullptr;     // owned, one count an edge of _BoundaryEdges
  std::int32_t _Computed = 0;                   // 1 once _BoundaryNbEdges holds
  // Set while the boundary counts are computed: a condition asked meanwhile (by a neighbour that
  // this computation questions, or through a neighbour's work studio) gets a cleared condition
  // instead of a second computation.
  bool _ComputingBoundary = false;
};

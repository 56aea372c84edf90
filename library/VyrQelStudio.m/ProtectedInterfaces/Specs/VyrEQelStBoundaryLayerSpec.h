// The boundary-layer spec: meshes a chain of edge partitions (a hole's contour, an outside curve)
// with an isometric distribution and keeps up to three rows of quadrangles of given heights along
// it (four with the extra layer of "VyrQelStudioCurvedExtraLayer"). The rows are made after the
// adjacent faces are meshed, by the layer condensation, inside a frozen band. In washer mode (a
// round hole ringed by a washer) the node count on the hole follows from its diameter and the
// row heights.
//
// Attributes: "DistributionType" ("Isometric"), "SizeValue", "NbElements", "NbMinEdges",
// "NbRows", "SizeLayers" (one height per row, nearest first), "WasherMode" (present: washer mode).
// The seam-weld spec derives from this class.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

#include <cstdint>

class VyrQelStListOfObjects;
class VyrQelStMesher1D;

class VyrEQelStBoundaryLayerSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStBoundaryLayerSpec)

public:
  VyrEQelStBoundaryLayerSpec();
  ~VyrEQelStBoundaryLayerSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) override;
  int GetSupportDimension() override;
  int IsMultiSupports() override;
  int IsOptimized() override;
  // Builds the rows along the curve in the adjacent faces.
  HRESULT OptimizeMesh(int level) override;
  HRESULT GetContent(VyrQelStListOfObjects& objects) override;
  // The specification meshes only as a whole: a given partition is refused.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  HRESULT ComputeProximities() override;
  HRESULT DumpStatistics() override;
  HRESULT CheckMeshSizes(VyrIQelStudio* studio) override;
  // The points (ends included) of the partition's distribution: clones in a new array, both the
  // caller's.
  HRESULT ComputeDistribution(VyrIQelStPartition* partition, int& count, VyrQelPointOnSupport**& points) override;

  // The curve distribution of the mesher's support from the attributes of `spec`.
  static HRESULT ComputeDistribution(VyrIQelStSpec* spec, VyrQelStMesher1D& mesher);

protected:
  // The proximities of the rows: their total height and the mesh size, under the late type.
  HRESULT ComputeProximities(const char* lateType) override;
  HRESULT ComputeDistribution(VyrQelStMesher1D& mesher) override;
  using VyrQelExtIStSpec::ComputeProximities;

  HRESULT Simulate();
  // The start of a simulation: the edge partitions of the specification gathered, each with a count of 0.
  // S_FALSE when there is nothing to do: the counts are there already, or the partitions cannot be
  // read (no counts then).
  HRESULT StartSimulation();
  // Whether the specification has edges; if so, `refusing` is the first active spec of a face next to them
  // that leaves no room for rows (neither volatile nor a quad front), null when none does.
  bool FindSpecRefusingRows(VyrIQelStSpec*& refusing);
  // Freezes the band of `nbLayers` rings of elements along the edge partition.
  HRESULT FreezeCorners(VyrIQelStPartition* partition, int nbLayers);
  HRESULT UnFreezeTriangles();
  // The triangles among the faces linked to the nodes of the curve; `nbElements` counts all of them.
  HRESULT GetIrregularTriangles(VyrQelStListOfObjects& triangles, int& nbElements);

  VyrQelStListOfPartitions _EdgePartitions{10};
  std::int32_t* _EdgeCounts = nullptr;  // owned; one per entry of _EdgePartitions
};

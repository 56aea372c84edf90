// The mesh-around-hole spec (the hole spec): meshes the edge partition of a round hole so that a
// washer of quadrangle rows can be laid around it. It chooses the number of edges on the hole (an
// imposed count, the count the washer's rows need, or the mesh size), keeps it even when parity
// is asked, avoids edges below the minimum size and sharp turns between them, meshes the edge and
// then pushes the hole nodes outward when the hole edges came out too short. After the face is
// meshed it condenses the rows around the hole and reports the washer.
//
// Attributes: "DistributionType" ("Isometric"), "SizeValue", "NbElements", "NbMinEdges",
// "SizeLayers" (one height per row, innermost first), "ForceParity", "NbRows".
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"

#include <vector>

class VyrQelStMesher1D;
class VyrQelTessCurve;

class VyrEQelStMeshAroundHoleSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStMeshAroundHoleSpec)

public:
  VyrEQelStMeshAroundHoleSpec();
  ~VyrEQelStMeshAroundHoleSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) override;
  int IsOptimized() override;
  HRESULT OptimizeMesh(int level) override;
  // Moves the hole nodes outward by `offset`, or, when null, by what the short edges need.
  HRESULT OffsetBoundaryMesh(double* offset) override;
  HRESULT GetContent(VyrQelStListOfObjects& objects) override;
  // The specification meshes only as a whole: a given partition is refused.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  HRESULT ComputeProximities() override;
  HRESULT DumpStatistics() override;
  HRESULT CheckMeshSizes(VyrIQelStudio* studio) override;
  HRESULT Get2DSupport(VyrIQelStPartition* partition, VyrQelStListOfPartitions& faces) override;
  // Start, inner and end points of the partition's distribution: clones in a new array, both the
  // caller's.
  HRESULT ComputeDistribution(VyrIQelStPartition* partition, int& count, VyrQelPointOnSupport**& points) override;
  using VyrQelExtIStSpec::ComputeDistribution;
  using VyrQelExtIStSpec::ComputeProximities;

  // The outer border of the washer: the hole's distribution pushed into the hole face by the sum
  // of the row heights. The curve is the caller's; `tag` is the hole face's tag.
  virtual HRESULT ComputeBoundingCurve(VyrQelTessCurve*& curve, unsigned int& tag);

  // The isometric distribution of the specification's attributes, its size corrected so that the hole and
  // the outer border of the first row have edges whose geometric mean is the target size.
  static HRESULT GetSpec(VyrIQelStSpec* spec, VyrQelStIsoDistribution& distribution);
  // That distribution computed on a mesher whose support is set.
  static HRESULT ComputeDistribution(VyrIQelStSpec* spec, VyrQelStMesher1D& mesher);

private:
  HRESULT Simulate();
  // Adjusts `distribution` so that no hole edge is shorter than the minimum size (four tries), and
  // leaves it on an even count where `parity` is asked.
  HRESULT Check1DMesh(VyrQelStIsoDistribution& distribution, int minEdges, bool parity);
  HRESULT IsHoleCircular(bool& circular, double& radius);
  // The only edge partition of the specification and its hole face; E_FAIL when either is missing.
  HRESULT GetSupport(VyrIQelStPartition*& edge, VyrIQelStPartition*& face);
  bool ParityRequired();
  // The index of the partition in the edge list, -1 when it is not one of them.
  int FindEdge(const VyrIQelStPartition* partition) const;
  void FreeComputation();

  VyrQelStListOfPartitions _edges{10};
  std::vector<std::vector<double>> _abscissas;  // inner abscissas of each edge of the list
  int* _nodeCounts = nullptr;                    // owned; edges of each distribution
};

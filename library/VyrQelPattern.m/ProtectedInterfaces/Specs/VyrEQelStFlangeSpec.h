// The flange specification: meshes a face partition recognised as a flange (a strip with a width
// across it) with rows of quadrangles across the width; U-shaped flanges get their own treatment.
// The flange computation cuts the copied face into blocks: row blocks get mapped-free specs, edges
// with imposed counts get distributions, a transition block is meshed at once with the part
// pattern, a block without spec is left to the work studio's default spec. Mesh method "Flange".
//
// Late types "VyrQelFlangeLocalSpec", "VyrQelFlangeLocalSpecObj", "VyrQelFlangeLocalSpec_Memory".
// Attributes: "SizeValue", "NbRows" (imposed rows), "NbMinRows" (minimum rows).
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrQelStPartitioningSpec.h"

#include <cstdint>

class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStPartitioningComputation;
class VyrQelStListOfPartitions;

class VyrEQelStFlangeSpec : public VyrQelStPartitioningSpec
{
  VYR_DECLARE_CLASS(VyrEQelStFlangeSpec)

public:
  static constexpr const char kLateType[] = "VyrQelFlangeLocalSpec";
  static constexpr const char kObjLateType[] = "VyrQelFlangeLocalSpecObj";
  static constexpr const char kMemoryLateType[] = "VyrQelFlangeLocalSpec_Memory";
  static constexpr const char kMeshMethod[] = "Flange";

  // The block types the flange computation records.
  enum class BlockType : std::int32_t {
    ForcedRow = 1,   // mapped-free, "PropagationMode" 1 and "ForceMapped" 1
    Row = 2,         // mapped-free, "PropagationMode" 1
    Transition = 3,  // meshed at once by the part pattern (traced as "Dart")
    NoSpec = 4,      // left to the work studio's default spec
  };

  VyrEQelStFlangeSpec();
  ~VyrEQelStFlangeSpec() override;

  // Smooths around the transition block when the update asked so, then freezes the recorded nodes.
  HRESULT OptimizeMesh(int mode) override;
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  // The partitioning base's reset; the recorded nodes and the optimise flag are kept.
  HRESULT ResetComputation() override;
  // From the host local specification's geometry link.
  HRESULT ComputePartitions() override;
  HRESULT UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio) override;
  HRESULT SortSubPartitions(VyrIQelStudio* workStudio, VyrQelStPartitioningComputation* computation,
                            VyrQelStListOfPartitions& blocks) override;

  // The area of every "TR3" and "QD4" element of the studio, whatever the mesh state of its
  // partition, and the part of it whose partition has an active spec.
  static void SumShellAreas(VyrIQelStudio* studio, double& meshArea, double& specArea);

private:
  bool _Optimize = false;
  // The transition block's boundary and corner nodes; after export only those with a counterpart
  // in the studio, replaced by it.
  VyrQelStListOfObjects _RecordedNodes;
};

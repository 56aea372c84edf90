// The mapped specification behind "VyrQelStudioMappedSpec". On one face it is the mapped base's
// grid. On two or more faces it meshes them as a whole: the faces are grouped into connected sets,
// the fillets on them are recognised, and in a work studio each fillet face gets a mapped
// sub-specification (mapped-free where mapped does not fit, frontal for a fillet of variant -1),
// with the counts the main studio already imposes on the work edges; the work studio is meshed and
// exported, and faces still unmeshed get a frontal specification. The counts the sub-specs need on
// the spec's own boundary edges answer the neighbours' conditions. Mesh method "Mapped".
#pragma once

#include "VyrQelList.h"
#include "VyrQelStMappedSpec.h"

#include <cstdint>
#include <memory>

class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelGeometricFeature;
class VyrQelMapPtrToInt;
class VyrQelStListOfPartitions;
class VyrQelStSpecCondition;

class VyrEQelStMappedSpec : public VyrQelStMappedSpec
{
  VYR_DECLARE_CLASS(VyrEQelStMappedSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioMappedSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudioMappedSpecObj";
  static constexpr const char kMemoryLateType[] = "VyrQelStudioMappedSpec_Memory";
  static constexpr const char kMeshMethod[] = "Mapped";
  static constexpr int kUnmappableFilletVariant = -1;  // meshed by a frontal sub-spec

  VyrEQelStMappedSpec();
  ~VyrEQelStMappedSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  int IsMultiSupports() override;  // 1
  // Meshes the specification; the partition must be null.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  // Always S_OK on several faces.
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  // Also takes the user's circular layer settings when given ("Layers", "NbMinLayers",
  // "SwitchSide", "MaxAspectRatio", "Abscissas"), and derives "SplitMode" from the studio's default
  // specification.
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;  // drops the edge-count map
  HRESULT ResetSupport() override;      // drops the feature sets
  HRESULT CheckMeshSizes(VyrIQelStudio* studio) override;

  HRESULT ReleaseFeatureSets();
  HRESULT ComputeFeatureSets();
  // The fillets of one set's faces, appended to the feature list.
  HRESULT CollectSetFeatures(VyrQelStListOfPartitions& faces);
  // The work studio, its distributions, sub-specs and the edge-count map; meshMode 1 also meshes
  // the work studio and exports it, 0 only computes.
  HRESULT MeshInWorkStudio(int meshMode);
  HRESULT MeshFeatureSets();

private:
  HRESULT LoadCircularLayers(VyrIQelLocalSpecification* localSpecification);

  VyrQelList<VyrQelGeometricFeature> _Features;    // one reference held on each
  std::unique_ptr<VyrQelMapPtrToInt> _EdgeCounts;  // edge partition -> imposed count; null until computed
  std::int32_t* _SetFeatureOffsets = nullptr;      // owned, _NbSets + 1 entries
  std::int32_t* _SetStarts = nullptr;              // owned, as ComputeSetOfPartition gives them
  std::int32_t _NbSets = 0;
};

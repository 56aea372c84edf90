// The fillet specification behind a user's fillet mesh specification ("NbLayers", "AspectRatio",
// "CondenseLayers"). It owns a set of studio faces but does not mesh them itself: it finds the
// fillets recognised on them, builds in the work studio of the studio's subset manager one sub-spec
// a fillet (mapped-free with the mesh method "Fillet", or frontal for a fillet marked not mappable),
// imposes on its own boundary edges the counts those sub-specs need, lets the subset manager mesh,
// and meshes with a frontal spec whatever face is still empty.
//
// Late types "VyrQelStudioFilletSpec", "VyrQelStudioFilletSpecObj", "VyrQelStudioFilletSpec_Memory".
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelList.h"
#include "VyrQelStListOfPartitions.h"

#include <cstdint>
#include <memory>

class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelGeometricFeature;
class VyrQelMapPtrToInt;
class VyrQelStSpecCondition;

class VyrEQelStFilletSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStFilletSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioFilletSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudioFilletSpecObj";
  static constexpr const char kMemoryLateType[] = "VyrQelStudioFilletSpec_Memory";
  static constexpr const char kMeshMethod[] = "Fillet";
  static constexpr int kUnmappableFilletVariant = -1;  // meshed by a frontal sub-spec

  // The meshing parameters of one fillet, computed from the spec and the feature.
  struct FeatureParameters
  {
    double maxAspectRatio = 0.0;
    double size = 0.0;
    double minSize = 0.0;
    double sag = 0.0;
    std::int32_t layers = 0;
    std::int32_t condensation = 0;
    std::int32_t splitMode = 0;
    std::int32_t splitForSag = 0;
    std::int32_t splitForInterference = 0;
    std::int32_t propagationMode = 0;
    std::int32_t forceMapped = 0;
  };

  VyrEQelStFilletSpec();
  ~VyrEQelStFilletSpec() override;

  // A face: kind 1; an edge of the edge-count map: its count, kind 2.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  // "NbLayers", "AspectRatio" and "CondenseLayers" become "NbLayers", "MaxAspectRatio" and
  // "CondenseForQuality" ("CondenseLayers" - 1); impact mode 1 unless
  // "VyrQelNoForceImpactModeOnFilletSpec" is set.
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  HRESULT ResetSupport() override;
  // The faces of the geometry link, and their boundary edges unless inside the spec's area.
  HRESULT ComputePartitions() override;

  HRESULT ComputeFeatureSets();
  HRESULT CollectSetFeatures(VyrQelStListOfPartitions& faces);
  // The sub-specs of the feature sets, appended to the list.
  HRESULT BuildSubSpecs(VyrQelList<VyrIQelStSpec>& subSpecs);
  HRESULT CreateFrontalSubSpec(VyrIQelStudio* workStudio, const FeatureParameters& parameters,
                               VyrIQelStPartition* face, VyrIQelStSpec*& spec);
  HRESULT CreateMappedFreeSubSpec(VyrIQelStudio* workStudio, const FeatureParameters& parameters,
                                  VyrIQelStPartition* face, VyrQelStListOfPartitions& corners,
                                  VyrIQelStSpec*& spec);
  // The counts of the edge-count map.
  HRESULT ComputeEdgeConditions();
  HRESULT MeshFeatureSets();
  // Unregisters the specs active on the fillet faces of the work studio; S_FALSE without any.
  HRESULT RemoveSubSpecs();

private:
  // The parameters of a fillet of that width (none: -1), from the spec's values and the studio.
  void ComputeLayerParameters(double width, FeatureParameters& parameters) const;
  void FreeFeatureSets();

  VyrQelList<VyrQelGeometricFeature> _Features;    // not owned
  std::unique_ptr<VyrQelMapPtrToInt> _EdgeCounts;  // edge partition -> imposed count
  std::int32_t* _SetFeatureOffsets = nullptr;      // owned, _NbSets + 1 entries
  std::int32_t* _SetStarts = nullptr;              // owned, as ComputeSetOfPartition gives them
  std::int32_t _NbSets = 0;
  VyrQelStListOfPartitions _SetFaces{10};  // the faces in the order of their sets
  std::int32_t _EdgeConditionsComputed = 0;
  std::int32_t _NbSubSpecs = 0;  // of the last sub-spec list
};

// Hands the beads and half-beads that recognition found to the studio's bead rules: a geometric
// feature of shape 3 for every bead and half-bead to mesh, and, for every bead in the scope of a
// bead suppression rule, a suppression feature on the CAD faces under it. On a replayed topology,
// where the engine's features are gone, the features come back from the streamed records. Late
// types "VyrQelTopRuleRecognizeBead" and "VyrQelTopRuleRecognizeBead_Default"; phases 2 and 3;
// parameter "MaxWidth", which the rule itself does not read.
#pragma once

#include "VyrQelTopRuleFrame.h"
#include "VyrRawCollint.h"

#include <cstdint>

class VyrIQelRule;
class VyrQelTopFeature;
enum VyrQelGeometricFeatureShape : int;

class VyrEQelTopRuleRecognizeBead : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeBead)

public:
  VyrEQelTopRuleRecognizeBead();
  ~VyrEQelTopRuleRecognizeBead() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // Streamed bead records whose first supports are one domain get that domain's faces instead.
  static HRESULT UpdateStreamedBeadSupports(VyrQelTopManagerAlgorithms* algorithms, VyrQelGeometricFeatureShape shape);
  // The suppression features of the beads of the chain from first (or, without one, of the
  // streamed records) for every bead suppression rule of the rule set; count receives how many.
  static HRESULT CreateSuppressBeadFeatures(VyrQelRulesSet* rules, VyrQelTopManagerAlgorithms* algorithms,
                                            VyrQelTopFeature* first, VyrQelGeometricFeatureShape shape, int& count);
  // One suppression feature on the CAD faces, when the rule holds a bead of these values; null
  // otherwise. values: width, height and length pairs.
  static VyrQelGeometricFeature* CreateSuppressBeadFeature(VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rules,
                                                           VyrIQelRule* rule, const VyrRawCollint& cadFaces,
                                                           const double values[6], VyrQelGeometricFeatureShape shape);
  // The mesh-side feature of one bead (or of a streamed record when feature is null) on the faces
  // with the vertex tags; null when it cannot be built.
  static VyrQelGeometricFeature* CreateGeometricFeature(VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rules,
                                                        VyrQelTopFeature* feature, VyrQelGeometricFeatureShape shape,
                                                        const VyrRawCollint& faceTags, int vertexCount,
                                                        const std::uint32_t* vertexTags, int tag);
};

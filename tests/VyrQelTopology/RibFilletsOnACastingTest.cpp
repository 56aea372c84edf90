// Rib fillets on a cast housing, whose ribs meet its walls through blends tangent to three faces
// and more, and whose rounded edges are blends tangent to two: the features made of them.
#include "MadePart.h"
#include "VyrFace.h"
#include "VyrIPvqFilletRibbonAroundRibFinder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopSkin.h"
#include "VyrTestCorpus.h"
#include "VyrTestMeshPart.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kSize = 3.0;  // the housing's size in the corpus

std::vector<VyrQelTopFeature*> FeaturesOf(VyrQelTopFeatureManager& features, VyrQelTopFeatureType type)
{
  std::vector<VyrQelTopFeature*> found;
  for (VyrQelTopFeature* feature = features.GetFirstFeature(type); feature; feature = feature->GetNext())
    found.push_back(feature);
  return found;
}

std::set<VyrQelTopologicalObject*> BoundaryOf(VyrQelTopFeature* feature)
{
  std::set<VyrQelTopologicalObject*> edges;
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  if (feature->GetBaseSkin() && SUCCEEDED(feature->GetBaseSkin()->GetAllEdges(internal, boundary, 1)))
    for (VyrQelTopologicalObject* edge : boundary)
      edges.insert(edge);
  return edges;
}
}  // namespace

// Every tri-tangent blend that the modeller finds is in one tri-tangent feature, but for those
// smaller than the size (a lone small blend, or the tip of a ribbon, goes); a bi-tangent feature
// stays only where it meets a tri-tangent one.
TEST(RibFilletsOnACasting, TriTangentBlendsMakeTheFeaturesAndBiTangentOnesJoinThem)
{
  const std::string path = VyrTestSharedFolder() + "/corpus/real/cast-housing.step";
  VyrBody_var body;
  std::string message;
  if (FAILED(VyrStepReader::Read(path.c_str(), body, &message)) || !body)
    GTEST_SKIP() << "no " << path;
  VyrTestMeshPart mesh("housing");
  PartWithFeatures housing([&] { return BuiltPart::FromBody(body, kSize, mesh.part); }, kSize,
                           static_cast<VyrQelTopFeatureRequest>(
                               static_cast<std::uint32_t>(VyrQelTopFeatureRequest::RibFilletTriTangent) |
                               static_cast<std::uint32_t>(VyrQelTopFeatureRequest::RibFilletBiTangent)));
  ASSERT_EQ(housing.recognised, S_OK);
  BuiltPart& part = housing.part;
  ExpectTopologySound(*part.Manager());

  std::unique_ptr<VyrIPvqFilletRibbonAroundRibFinder> finder(
      VyrPvqCreateFilletRibbonAroundRibFinder(body->GetFactory(), nullptr, body.operator->()));
  ASSERT_TRUE(finder);
  finder->Run();
  VyrListPtrVyrCell tri;
  VyrListPtrVyrCell further;
  finder->GetTriTangentFaces(tri);
  finder->GetOtherFaces(further);
  tri.Append(further);
  VyrQelPath* support = part.Manager()->GetTessSupport()->GetSupportDefinition()->GetSupport();

  const std::vector<VyrQelTopFeature*> triFeatures = FeaturesOf(*housing.features, VyrQelTopFeatureTypeFilletTriTgt);
  const std::vector<VyrQelTopFeature*> biFeatures = FeaturesOf(*housing.features, VyrQelTopFeatureTypeFilletBiTgt);
  ASSERT_GT(triFeatures.size(), 1u);
  ASSERT_GT(biFeatures.size(), 1u);

  std::map<VyrQelTopFace*, int> featuresOfFace;
  for (VyrQelTopFeature* feature : triFeatures)
  {
    const VyrQelTopSkin* skin = feature->GetBaseSkin();
    ASSERT_NE(skin, nullptr);
    for (int i = 0; i < skin->GetNbFaces(); ++i)
      ++featuresOfFace[skin->GetFace(i)];
  }
  int kept = 0;
  for (VyrCell* cell : tri)
  {
    VyrQelTopFace* face = part.Manager()->GetTopFaceFromVyrFace(static_cast<VyrFace*>(cell), support);
    ASSERT_NE(face, nullptr);
    const int count = featuresOfFace.count(face) ? featuresOfFace[face] : 0;
    EXPECT_LE(count, 1) << "face " << face->GetTag() << " in two features";
    if (count == 0)
    {
      EXPECT_LT(face->GetArea(), kSize) << "face " << face->GetTag() << " left out";
    }
    kept += count;
  }
  EXPECT_GT(kept, static_cast<int>(triFeatures.size())) << "no tri-tangent feature of several faces";

  std::set<VyrQelTopologicalObject*> triBoundary;
  for (VyrQelTopFeature* feature : triFeatures)
    for (VyrQelTopologicalObject* edge : BoundaryOf(feature))
      triBoundary.insert(edge);
  for (VyrQelTopFeature* feature : biFeatures)
  {
    bool meets = false;
    for (VyrQelTopologicalObject* edge : BoundaryOf(feature))
      meets = meets || triBoundary.count(edge) > 0;
    EXPECT_TRUE(meets) << "a bi-tangent feature that meets no tri-tangent one";
  }
}

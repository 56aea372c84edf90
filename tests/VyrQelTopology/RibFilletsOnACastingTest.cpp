// Rib fillets on a cast housing, whose ribs meet its walls through blends tangent to three faces
// and more, and whose rounded edges are blends tangent to two: the features made of them.
#include "MadePart.h"
#include "VyrFace.h"
#include "VyrIPvqFilletRibbonAroundRibFinder.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopSkin.h"
#include "VyrTestCorpus.h"
#include "VyrTestMeshPart.h"
#include "VyrTopologyValidator.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kSize = 3.0;  // the housing's size in the corpus

VyrBody_var CastHousing()
{
  const std::string path = VyrTestSharedFolder() + "/corpus/real/cast-housing.step";
  VyrBody_var body;
  std::string message;
  if (FAILED(VyrStepReader::Read(path.c_str(), body, &message)))
    return VyrBody_var();
  return body;
}

constexpr auto kRibRequest = static_cast<VyrQelTopFeatureRequest>(
    static_cast<std::uint32_t>(VyrQelTopFeatureRequest::RibFilletTriTangent) |
    static_cast<std::uint32_t>(VyrQelTopFeatureRequest::RibFilletBiTangent));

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
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  VyrTestMeshPart mesh("housing");
  PartWithFeatures housing([&] { return BuiltPart::FromBody(body, kSize, mesh.part); }, kSize, kRibRequest);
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

// The rib domains made of those features: the corners that their characteristic points add lie
// inside curved edges of the domain, away from every vertex corner (nearer ones merge into it), and
// the corners stay sorted by angle.
TEST(RibFilletsOnACasting, CharacteristicPointsAddSortedCornersAwayFromTheVertexCorners)
{
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  VyrTestMeshPart mesh("housing");
  PartWithFeatures housing([&] { return BuiltPart::FromBody(body, kSize, mesh.part); }, kSize, kRibRequest);
  ASSERT_EQ(housing.recognised, S_OK);
  BuiltPart& part = housing.part;
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  part.topology->SetRulesSet(rules.Get());
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessFilletsForRibs(part.Algorithms()), S_OK);
  ExpectTopologySound(*part.Manager());

  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopFeatureType type : {VyrQelTopFeatureTypeFilletTriTgt, VyrQelTopFeatureTypeFilletBiTgt})
    for (VyrQelTopFeature* feature : FeaturesOf(*housing.features, type))
      for (int i = 0; feature->GetBaseSkin() && i < feature->GetBaseSkin()->GetNbFaces(); ++i)
        for (VyrQelTopologicalObject* object : feature->GetBaseSkin()->GetFace(i)->Domains())
          if (auto* domain = static_cast<VyrQelTopDomain*>(object);
              domain->IsActive() && std::find(domains.begin(), domains.end(), domain) == domains.end())
            domains.push_back(domain);
  ASSERT_FALSE(domains.empty());

  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  part.Manager()->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  const double mergeDistance = 0.1 * meshSize;
  int added = 0;
  for (VyrQelTopDomain* domain : domains)
  {
    VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
    if (!contour)
      continue;
    SCOPED_TRACE(domain->GetTag());
    VyrQelMapOfObject corners;
    ASSERT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, meshSize, corners), S_OK);
    std::vector<std::array<double, 3>> vertexCorners;
    for (int i = 0; i < corners.GetCount(); ++i)
    {
      const void* key = nullptr;
      double angle = 0.0;
      ASSERT_TRUE(corners.GetElement(i, key, angle));
      std::array<double, 3> at{};
      static_cast<const VyrQelTopPositionOnEdge*>(key)->GetCoord(at.data());
      vertexCorners.push_back(at);
    }
    VyrQelArrayOfPtr positions;
    EXPECT_TRUE(VyrQelTopFilletRibRuleManager::ComputeAngleForCharacteristicPoints(
        part.Algorithms(), domain, meshSize, minSize, positions, corners, mergeDistance));
    EXPECT_EQ(corners.GetCount(), static_cast<int>(vertexCorners.size()) + positions.Size());
    double previous = 0.0;
    for (int i = 0; i < corners.GetCount(); ++i)
    {
      const void* key = nullptr;
      double angle = -1.0;
      ASSERT_TRUE(corners.GetElement(i, key, angle));
      EXPECT_GE(angle, previous);
      previous = angle;
    }
    for (const VyrQelTopPositionOnEdge* position : VyrTyped<const VyrQelTopPositionOnEdge>(positions))
    {
      EXPECT_EQ(position->GetVertex(), nullptr);
      bool onDomain = false;
      for (VyrQelTopEdgeUse* use = position->GetEdge()->GetFirstUse(); use; use = use->GetNextRadial())
        onDomain = onDomain || use->GetDomain() == domain;
      EXPECT_TRUE(onDomain) << "a corner on an edge of another domain";
      std::array<double, 3> at{};
      position->GetCoord(at.data());
      for (const std::array<double, 3>& corner : vertexCorners)
        EXPECT_GE((VyrMathPoint(at.data()) - VyrMathPoint(corner.data())).Norm(), mergeDistance);
    }
    added += positions.Size();
    VyrQelTopFilletRibRuleManager::ReleaseCorners(corners);
  }
  EXPECT_GT(added, 0) << "no characteristic point on the housing's rib domains";
  part.topology->SetRulesSet(nullptr);
}

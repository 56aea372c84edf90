// The geometric features the manager keeps for a replay, found again by the tags they rest on.
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelTopManager.h"
#include "VyrRawCollint.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace
{
VyrRawCollint Tags(std::initializer_list<int> values)
{
  VyrRawCollint tags;
  for (const int value : values)
    tags.Append(value);
  return tags;
}

VyrQelGeometricFeature* Feature(VyrQelGeometricFeatureShape shape, std::initializer_list<int> first,
                                std::initializer_list<int> second)
{
  auto* feature = new VyrQelGeometricFeature();
  feature->SetShape(shape);
  feature->SetSupports(Tags(first), Tags(second), nullptr, 0);
  return feature;
}
}  // namespace

TEST(StreamedFeatures, AFeatureIsFoundByAllItsTagsAndHeldOncePerEntry)
{
  auto* manager = new VyrQelTopManager();
  // A hole on edges 3 and 4 of face 7, a bead on edge 3 alone and a rectangle on face 8 alone.
  VyrQelGeometricFeature* hole = Feature(VyrQelShapeHole, {3, 4}, {7});
  VyrQelGeometricFeature* bead = Feature(VyrQelShapeBead, {3}, {});
  VyrQelGeometricFeature* rectangle = Feature(VyrQelShapeRectangle, {}, {8});
  manager->AddStreamedGeometricFeature(hole);
  manager->AddStreamedGeometricFeature(bead);
  manager->AddStreamedGeometricFeature(rectangle);
  manager->AddStreamedGeometricFeature(nullptr);
  // The manager holds one reference for each of the hole's three entries.
  EXPECT_EQ(hole->AddRef(), 5u);
  hole->Release();

  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({3, 4}), Tags({7})), hole);
  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({4, 3}), Tags({0})), hole);
  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({3}), Tags({})), nullptr);  // two candidates
  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({0}), Tags({0})), nullptr);
  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({3, 9}), Tags({})), nullptr);
  // No feature rests on both edge 4 and face 8: the search stops there, face 7 does not start it again.
  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({4}), Tags({8, 7})), nullptr);
  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({3, 4}), Tags({7})), hole);  // the lists are unchanged

  VyrQelList<VyrQelGeometricFeature> holes;
  manager->GetStreamedGeometricFeatures(VyrQelShapeHole, holes);
  ASSERT_EQ(holes.Size(), 1);
  EXPECT_EQ(holes[0], hole);

  manager->AddFilteredStreamNumberInMap(12, 0);
  EXPECT_TRUE(manager->IsFilteredStreamNumberInMap(12, 0));
  EXPECT_FALSE(manager->IsFilteredStreamNumberInMap(13, 0));

  manager->ResetStreamedGeometricFeatures();
  EXPECT_FALSE(manager->IsFilteredStreamNumberInMap(12, 0));
  EXPECT_EQ(manager->GetStreamedGeometryFeature(Tags({3, 4}), Tags({7})), nullptr);
  // Every entry's reference is given back: only the test's own is left.
  EXPECT_EQ(hole->AddRef(), 2u);
  hole->Release();
  hole->Release();
  bead->Release();
  rectangle->Release();
  manager->Remove();
  manager->Release();
}

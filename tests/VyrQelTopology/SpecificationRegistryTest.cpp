#include "VyrIQelTopologySpecification.h"
#include "VyrQelList.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologySpecManager.h"

#include <gtest/gtest.h>

namespace
{
// A specification that counts what the registry tells it.
class CountingSpecification : public VyrIQelTopologySpecification
{
public:
  HRESULT Apply() override { return S_OK; }
  void SetCreationNumber(unsigned) override {}
  HRESULT GetCreationNumber(unsigned& number) override
  {
    number = 0;
    return S_OK;
  }
  bool IsValidSelection(int, VyrBaseUnknown**) override { return true; }
  void OnUnregister() override { ++unregistered; }
  void OnRegister() override { ++registered; }
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject&) override { return S_OK; }
  HRESULT PostApply() override { return S_OK; }
  HRESULT RecognizeFeatures(VyrQelList<VyrQelGeometricFeature>&) override { return S_OK; }

  int registered = 0;
  int unregistered = 0;
};
}  // namespace

TEST(SpecificationRegistry, HoldsEachSpecificationOnceWithOneReference)
{
  VyrQelTopManager manager;
  VyrQelTopologySpecManager registry;
  CountingSpecification specification;
  EXPECT_EQ(registry.Register(&specification, 1), E_FAIL);  // not bound yet
  ASSERT_EQ(registry.Initialize(&manager), S_OK);
  EXPECT_EQ(registry.Register(nullptr, 1), E_FAIL);

  ASSERT_EQ(registry.Register(&specification, 1), S_OK);
  ASSERT_EQ(registry.Register(&specification, 1), S_OK);
  VyrQelList<VyrIQelTopologySpecification> listed;
  registry.GetListOfSpec(listed);
  EXPECT_EQ(listed.Size(), 1);
  EXPECT_EQ(specification.registered, 1);  // told once, when it was added
  EXPECT_EQ(specification.AddRef(), 3u);   // its own, the registry's, this one
  specification.Release();

  // Without recording the specification is not told.
  ASSERT_EQ(registry.UnRegister(&specification, 0), S_OK);
  registry.GetListOfSpec(listed);
  EXPECT_EQ(listed.Size(), 0);
  EXPECT_EQ(specification.unregistered, 0);
  EXPECT_EQ(specification.AddRef(), 2u);
  specification.Release();

  ASSERT_EQ(registry.Register(&specification, 0), S_OK);
  EXPECT_EQ(specification.registered, 1);
  ASSERT_EQ(registry.UnRegister(&specification, 1), S_OK);
  EXPECT_EQ(specification.unregistered, 1);
}

TEST(SpecificationRegistry, TellsEveryEntryWhenItGoes)
{
  VyrQelTopManager manager;
  CountingSpecification first;
  CountingSpecification second;
  {
    VyrQelTopologySpecManager registry;
    ASSERT_EQ(registry.Initialize(&manager), S_OK);
    registry.Register(&first, 0);
    registry.Register(&second, 0);
  }
  EXPECT_EQ(first.unregistered, 1);
  EXPECT_EQ(second.unregistered, 1);
  EXPECT_EQ(first.AddRef(), 2u);  // the registry gave its reference back
  first.Release();
}

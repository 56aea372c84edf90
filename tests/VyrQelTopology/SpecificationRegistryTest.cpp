/*
 * Registers stack-allocated specifications with a registry bound to a manager, then checks three
 * things together: the registry's listing, the notification counters in the specification and its
 * reference count. The second argument of Register and UnRegister decides whether the
 * specification is told.
 */
#include "VyrIQelTopologySpecification.h"
#include "VyrQelList.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologySpecManager.h"
#include "VyrTestTopologySpecification.h"

#include <gtest/gtest.h>

TEST(SpecificationRegistry, HoldsEachSpecificationOnceWithOneReference)
{
  VyrQelTopManager manager;
  VyrQelTopologySpecManager registry;
  VyrTestTopologySpecification specification;
  EXPECT_EQ(registry.Register(&specification, 1), E_FAIL);  // not bound yet
  ASSERT_EQ(registry.Initialize(&manager), S_OK);
  EXPECT_EQ(registry.Register(nullptr, 1), E_FAIL);

  ASSERT_EQ(registry.Register(&specification, 1), S_OK);
  // A duplicate succeeds but changes nothing: still one entry, one notification and one reference.
  ASSERT_EQ(registry.Register(&specification, 1), S_OK);
  VyrQelList<VyrIQelTopologySpecification> listed;
  registry.GetListOfSpec(listed);
  EXPECT_EQ(listed.Size(), 1);
  EXPECT_EQ(specification.registered, 1);  // told once, when it was added
  // AddRef serves as a probe for the count, so a Release follows it. The filled list adds no
  // reference, or this would be 4.
  EXPECT_EQ(specification.AddRef(), 3u);   // its own, the registry's, this one
  specification.Release();

  // Without recording the specification is not told.
  ASSERT_EQ(registry.UnRegister(&specification, 0), S_OK);
  // The same list is reused, so size 0 also shows that the call drops earlier contents.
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
  VyrTestTopologySpecification first;
  VyrTestTopologySpecification second;
  {
    // The inner scope destroys the registry while both specifications and the manager still exist.
    VyrQelTopologySpecManager registry;
    ASSERT_EQ(registry.Initialize(&manager), S_OK);
    registry.Register(&first, 0);
    registry.Register(&second, 0);
  }
  // Told at destruction even though registered with 0.
  EXPECT_EQ(first.unregistered, 1);
  EXPECT_EQ(second.unregistered, 1);
  EXPECT_EQ(first.AddRef(), 2u);  // the registry gave its reference back
  first.Release();
}

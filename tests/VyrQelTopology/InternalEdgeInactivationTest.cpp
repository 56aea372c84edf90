// The simplification lets an edge between two faces go only when it is neither free nor a
// constraint and its faces meet at no less than the angle asked; then the two domains become one.
#include "ThinAreaFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopModifier.h"

#include <gtest/gtest.h>

TEST(InternalEdgeInactivation, OnlyAnInnerEdgeBetweenFacesOpenEnoughGoes)
{
  ThinSheet sheet(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0, 1.0);
  ASSERT_TRUE(sheet.ready);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopModifier& modifier = *sheet.built.modifier;
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  VyrQelTopEdge* border = ActiveEdgeBetween(manager, 0.0, 0.0, 0.0, 30.0);
  ASSERT_TRUE(inner && border);
  ASSERT_TRUE(border->HasStatus(VyrQelTopEdgeStatus::Free));
  ASSERT_FALSE(inner->IsConstraint());
  ASSERT_EQ(sheet.built.Active(VyrQelTopologicalDimension::Domain), 2);

  VyrQelTopDomain* domain = nullptr;
  EXPECT_EQ(modifier.InactivateInternalEdge(inner, nullptr, 0, domain, 0.0), E_FAIL) << "no area manager";
  EXPECT_EQ(modifier.InactivateInternalEdge(border, &sheet.areas, 0, domain, 0.0), E_FAIL) << "a free edge";
  // The two faces of a flat sheet meet at a straight angle: more than 179 degrees, less than 181.
  EXPECT_EQ(modifier.InactivateInternalEdge(inner, &sheet.areas, 0, domain, 181.0), E_FAIL) << "too closed";
  ASSERT_EQ(modifier.StreamConstraintState(inner, 1), S_OK);
  ASSERT_TRUE(inner->IsConstraint());
  EXPECT_EQ(modifier.InactivateInternalEdge(inner, &sheet.areas, 0, domain, 0.0), E_FAIL) << "a constraint";
  EXPECT_TRUE(inner->IsActive());
  EXPECT_TRUE(border->IsActive());
  EXPECT_EQ(sheet.built.Active(VyrQelTopologicalDimension::Domain), 2);

  ASSERT_EQ(modifier.StreamConstraintState(inner, 0), S_OK);
  ASSERT_EQ(modifier.InactivateInternalEdge(inner, &sheet.areas, 0, domain, 179.0), S_OK);
  EXPECT_FALSE(inner->IsActive());
  ASSERT_NE(domain, nullptr);
  EXPECT_TRUE(domain->IsActive());
  EXPECT_EQ(sheet.built.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
}

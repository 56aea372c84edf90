// The merge of two vertices asked within a domain: the edge between them counts as the edge to
// collapse when one of its uses lies in that domain.
#include "BuiltTopology.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

// The two ends of the notch's short side, merged within the square's domain, meet by the collapse of
// that side: no edge is made for the merge.
TEST(MergeVertexInDomain, TheSideBetweenTheVerticesInTheDomainIsCollapsed)
{
  VyrTestBuiltTopology sheet(NotchedSquare(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopEdge* shortEdge = ActiveEdgeOfLength(manager, 1.0);
  ASSERT_NE(shortEdge, nullptr);
  ASSERT_NE(shortEdge->GetFirstUse(), nullptr);
  VyrQelTopDomain* domain = shortEdge->GetFirstUse()->GetDomain();
  ASSERT_NE(domain, nullptr);
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  shortEdge->GetCurrentVertices(first, second);
  ASSERT_TRUE(first && second);
  const int vertices = sheet.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  const int made = manager.GetNumberOfEdge();

  VyrQelTopVertex* merged = nullptr;
  ASSERT_EQ(sheet.modifier->MergeVertex(first, second, 0, domain, merged), S_OK);
  ExpectTopologySound(manager);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(shortEdge->HasStatus(VyrQelTopEdgeStatus::Collapsed));
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Vertex), vertices - 1);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges - 1);
  EXPECT_EQ(manager.GetNumberOfEdge(), made);
}

// Positions on areas carried across an edge collapse and a vertex merge: the checks that come
// before any change.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

TEST(PositionUpdates, ACollapseOrMergeThatDoesNotFitLeavesThePositionAlone)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeUse* use = box.uses.front();
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopPositionOnArea position(use, 0.25 * edge->GetLengthOnTess(), nullptr, 0);
  const double before = position.GetAbscissa();

  // The collapsed edge must be one, internal, and shrunk to a single vertex.
  EXPECT_EQ(position.UpdatePositionOnEdgeCollapse(nullptr, 1e-6), E_UNEXPECTED);
  EXPECT_EQ(position.UpdatePositionOnEdgeCollapse(edge, 1e-6), E_UNEXPECTED);
  const int status = edge->GetStatus();
  edge->SetNotFlag(VyrQelTopStatus::External);
  edge->SetFlag(VyrQelTopEdgeStatus::Collapsed);
  EXPECT_EQ(position.UpdatePositionOnEdgeCollapse(edge, 1e-6), E_FAIL);  // still two vertices
  edge->SetStatus(status);

  EXPECT_EQ(position.UpdatePositionOnVertexMerge(nullptr, nullptr, 1e-6), E_UNEXPECTED);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  EXPECT_EQ(position.UpdatePositionOnVertexMerge(start, end, 1e-6), E_UNEXPECTED);  // nothing merged
  EXPECT_EQ(position.GetAbscissa(), before);
  EXPECT_EQ(position.GetEdge(), edge);
  ExpectTopologySound(*box.manager);
}

// The algorithm layer turns a list of CAD edges into wires of the topology: their edges and end
// vertices active and constrained, and on request the vertices inside a wire inactivated so that the
// wire becomes one edge.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ManagerAlgorithmsWires, AClosedChainOfEdgesKeepsOneVertexWhenItsInnerVerticesGo)
{
  struct Case
  {
    const char* name;
    unsigned char inactivateInternalVertices;
    int activeVertices;
    int activeEdges;
  };
  // The four sides of a 60 x 30 rectangle make one closed wire whose single end is a corner.
  const Case cases[] = {{"inner vertices kept", 0, 4, 4}, {"inner vertices inactivated", 1, 1, 1}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrBody* body = plate.base.body.operator->();
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body, path), S_OK);
    std::vector<VyrCell*> cells;
    for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
      cells.push_back(body->GetCell(1, i));
    ASSERT_EQ(cells.size(), 4u);
    std::vector<VyrQelPath*> paths(cells.size(), path);

    EXPECT_EQ(plate.algorithms.ComputeWires(static_cast<int>(cells.size()), cells.data(), paths.data(),
                                            test.inactivateInternalVertices),
              S_OK);
    ExpectTopologySound(plate.Manager());
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), test.activeVertices);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), test.activeEdges);
    // The edges that stand in the topology (active and external) still run round the rectangle.
    double length = 0.0;
    for (VyrQelTopEdge* edge = plate.Manager().GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      if (edge->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External))
        length += edge->GetLengthOnTess();
    EXPECT_NEAR(length, 180.0, 1e-6 * 180.0);

    // What cannot name a wire is refused before anything changes.
    EXPECT_EQ(plate.algorithms.ComputeWires(0, cells.data(), paths.data(), 1), E_UNEXPECTED);
    EXPECT_EQ(plate.algorithms.ComputeWires(4, nullptr, paths.data(), 1), E_UNEXPECTED);
    EXPECT_EQ(plate.algorithms.ComputeWires(4, cells.data(), nullptr, 1), E_UNEXPECTED);
    path->Release();
  }
  VyrQelTopManagerAlgorithms alone;
  VyrCell* none[1] = {nullptr};
  VyrQelPath* noPath[1] = {nullptr};
  EXPECT_EQ(alone.ComputeWires(1, none, noPath, 0), E_UNEXPECTED);  // no modifier
}

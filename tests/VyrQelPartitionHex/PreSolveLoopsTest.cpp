// The loops of a sweep settled by PreSolve: a square tube whose inner wall is split across its
// height by the two blocks that fill the bore, so the inner loop is a chain of two edges where the
// outer loop is one edge. Every loop of a sweep takes the same number of layers.
#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestHostPart.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(PreSolveSweepLoops, TheSplitInnerWallOfATubeTakesTheLayersOfItsOuterWall)
{
  // A tube 20 by 20 by 12 round a bore of 10 by 10 filled by a block of 3 and one of 9 above it.
  // At size 3 the outer wall asks for 4 layers and the inner chain for 2 + 4. Of two sides one
  // apart, the one changed no more often so far moves: the chain comes down to 4, shared by real
  // length as 1 and 3 and rounded to 2 and 4, one too many, taken from the edge met first walking
  // the chain backwards, the high block's: 2 and 2. Without PreSolve the program settles on 6.
  using Corners = std::array<std::array<double, 3>, 2>;
  const std::vector<Corners> blocks = {Corners{{{0.0, 0.0, 0.0}, {20.0, 20.0, 12.0}}},
                                       Corners{{{5.0, 5.0, 0.0}, {15.0, 15.0, 3.0}}},
                                       Corners{{{5.0, 5.0, 3.0}, {15.0, 15.0, 12.0}}}};
  VyrTestHostPart host(VyrBodyBuilder::Boxes(blocks), "tube", VyrHostCommand::Hex, 3.0,
                       VyrHostShape::Hexahedra);
  ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
  int hexahedra = 0;
  int others = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    (std::string(element->GetConnectivity()->GetName()) == "HE8" ? hexahedra : others) += 1;
  EXPECT_EQ(others, 0);
  EXPECT_GT(hexahedra, 0);
  EXPECT_EQ(host.NodesAlong({0.0, 0.0, 0.0}, {0.0, 0.0, 12.0}), (std::vector<double>{3.0, 6.0, 9.0}));
  const std::vector<double> inner = host.NodesAlong({5.0, 5.0, 0.0}, {5.0, 5.0, 12.0});
  const std::vector<double> expected = {1.5, 3.0, 7.5};
  ASSERT_EQ(inner.size(), expected.size());
  for (size_t i = 0; i < inner.size(); ++i)
    EXPECT_NEAR(inner[i], expected[i], 1e-6) << i;
}

// The face elements of a surface that cross one another: a surface that crosses itself bounds no
// volume mesh, so the faces of a free volume are searched for them before the volume is filled.
#include "VyrQelPHMCrossingFaces.h"
#include "VyrQelStFace.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
using Corners = std::vector<std::array<double, 3>>;

struct Case
{
  std::string name;
  Corners first;   // one element in a face partition of its own
  Corners second;  // the other, in another partition; corners equal to the first's are its nodes
  bool crossing;
};

// Whether the two elements of the case cross, by the search over their two partitions.
bool Crosses(const Case& c)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* a = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* b = test.AddFacePartition(2);
  std::vector<std::pair<std::array<double, 3>, VyrQelStNode*>> made;
  auto node = [&](VyrQelExtIStPartition* partition, const std::array<double, 3>& p) {
    for (const auto& [at, existing] : made)
      if (at == p)
        return existing;
    VyrQelStNode* n = test.AddNode(partition, p[0], p[1], p[2]);
    made.emplace_back(p, n);
    return n;
  };
  auto face = [&](VyrQelExtIStPartition* partition, const Corners& corners) {
    std::vector<VyrQelStNode*> nodes;
    for (const auto& p : corners)
      nodes.push_back(node(partition, p));
    return test.AddFace(partition, nodes);
  };
  VyrQelStObject* fa = face(a, c.first);
  VyrQelStObject* fb = face(b, c.second);
  const std::vector<VyrQelPHMCrossingFaces::Pair> pairs = VyrQelPHMCrossingFaces::Find({a, b});
  if (pairs.size() > 1 || (pairs.size() == 1 && pairs[0] != VyrQelPHMCrossingFaces::Pair(fa, fb)))
    ADD_FAILURE() << c.name << ": the pair found is not the two elements in order";
  return !pairs.empty();
}
}  // namespace

TEST(CrossingFaces, AreElementsThatPierceOrOverlapNotThoseThatOnlyTouch)
{
  const Corners flat = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  const std::vector<Case> cases = {
      {"a triangle through the middle of another", flat, {{1, 1, -1}, {1, 1, 1}, {3, 3, 0}}, true},
      {"a triangle above another", flat, {{1, 1, 1}, {3, 1, 1}, {1, 3, 1}}, false},
      {"a triangle whose corner touches another's inside", flat, {{1, 1, 0}, {1, 1, 2}, {2, 2, 2}}, false},
      {"two triangles of one plane over each other", flat, {{1, 1, 0}, {5, 1, 0}, {1, 5, 0}}, true},
      {"two triangles of one plane side by side", flat, {{5, 0, 0}, {9, 0, 0}, {5, 4, 0}}, false},
      {"neighbours across their common side", flat, {{4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, false},
      {"a neighbour folded back over the common side", flat, {{4, 0, 0}, {0, 4, 0}, {1, 1, 0}}, true},
      {"a neighbour at a right angle on the common side", flat, {{4, 0, 0}, {0, 4, 0}, {0, 0, 3}}, false},
      {"a triangle from a common corner through the other", flat, {{0, 0, 0}, {2, 1, -1}, {1, 2, 1}}, true},
      {"a triangle from a common corner away from the other", flat, {{0, 0, 0}, {-2, -1, 1}, {-1, -2, 1}}, false},
      // Met on a plane face of a corpus part: a side of each runs on along the other's, as rounding has
      // them, from the corner they share.
      {"two triangles of one plane meeting end to end at a corner",
       {{-10.150082705025683, 10, 31.702935645918263}, {-9.357894627541457, 10, 31.814461826944314},
        {-9.6574041623490707, 10, 31.072643751111151}},
       {{-9.9569136914988974, 10, 30.330825672993658}, {-9.6574041623490707, 10, 31.072643751111151},
        {-9.164725619672474, 10, 30.442351856304029}},
       false},
      {"a quadrangle pierced across its second half", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
       {{3, 1, -1}, {3, 1, 1}, {1, 3, 0}}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Crosses(c), c.crossing) << c.name;
}

// Elements whose corners all coincide, far from the origin, have no size to set the grid's cells by;
// the search over them still ends, and finds nothing to cross.
TEST(CrossingFaces, ASearchOverElementsOfNoSizeFarFromTheOriginEnds)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* a = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* b = test.AddFacePartition(2);
  for (VyrQelExtIStPartition2D* partition : {a, b})
  {
    std::vector<VyrQelStNode*> nodes;
    for (int corner = 0; corner < 3; ++corner)
      nodes.push_back(test.AddNode(partition, 20000.0, 20000.0, 20000.0));
    test.AddFace(partition, nodes);
  }
  EXPECT_TRUE(VyrQelPHMCrossingFaces::Find({a, b}).empty());
}

// The walk of the side-by-side filter: which pairs of guided vertices one pass compares.
#include "VyrQelTopSweepSideBySide.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using VyrQelTopSweepSideBySide::Dropped;

TEST(SweepSideBySidePass, EachVertexStartsOnePairAndADroppedOneIsNotComparedAgain)
{
  // Four guided vertices w x y z around a wire; the pass compares wx xy yz zw, and a drop only
  // takes the dropped vertex out of the pairs that follow. Dropping the list's first vertex at the
  // wrap ends the pass: the last vertex is not paired a second time.
  struct Case
  {
    const char* name;
    std::string pair;  // the pair at which the chooser drops
    Dropped dropped;
    std::vector<std::string> compared;
    std::string left;
  };
  const std::vector<Case> cases = {
      {"nothing dropped", "", Dropped::None, {"wx", "xy", "yz", "zw"}, "wxyz"},
      {"first of a pair", "xy", Dropped::First, {"wx", "xy", "yz", "zw"}, "wyz"},
      {"second of a pair", "wx", Dropped::Second, {"wx", "yz", "zw"}, "wyz"},
      {"first of the wrapping pair", "zw", Dropped::First, {"wx", "xy", "yz", "zw"}, "wxy"},
      {"second of the wrapping pair", "zw", Dropped::Second, {"wx", "xy", "yz", "zw"}, "xyz"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<char> vertices = {'w', 'x', 'y', 'z'};
    std::vector<std::string> compared;
    const bool dropped = VyrQelTopSweepSideBySide::Pass(vertices, [&](char p, char q) {
      const std::string pair = {p, q};
      compared.push_back(pair);
      return pair == c.pair ? c.dropped : Dropped::None;
    });
    EXPECT_EQ(dropped, c.dropped != Dropped::None);
    EXPECT_EQ(compared, c.compared);
    EXPECT_EQ(std::string(vertices.begin(), vertices.end()), c.left);
  }
}

TEST(SweepSideBySidePass, PassesEndWithOneVertexOrNothingDropped)
{
  // A chooser that always drops the second: two vertices leave one, and a lone vertex is no pair.
  std::vector<int> two = {1, 2};
  int calls = 0;
  const auto dropSecond = [&calls](int, int) {
    ++calls;
    return Dropped::Second;
  };
  EXPECT_TRUE(VyrQelTopSweepSideBySide::Pass(two, dropSecond));
  EXPECT_EQ(two, std::vector<int>{1});
  EXPECT_FALSE(VyrQelTopSweepSideBySide::Pass(two, dropSecond));
  EXPECT_EQ(calls, 1);
}

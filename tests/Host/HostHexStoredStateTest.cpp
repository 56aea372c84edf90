// What a hex part keeps between requests: the next request on the unchanged part replays the stored
// topology and technique tags and gives the same mesh; tags damaged in the part are refused, computed
// again, and the mesh is the one a fresh part gets.
#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrIQelMeshPart.h"
#include "VyrTestHostPart.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Four blocks of uneven widths, as in the balancing case of the command's tests.
VyrBody_var Blocks() { return VyrBodyBuilder::BlockGrid({10.0, 13.0}, {7.0, 9.0}, {6.0}); }

std::vector<int> StoredTags(const VyrTestHostPart& part)
{
  std::vector<int> tags;
  EXPECT_EQ(part.Part()->GetParameter("Mesh", "MeshabilityTags", tags), S_OK);
  return tags;
}

// The mesh of a request: its nodes in their order and its element count.
struct Meshed
{
  explicit Meshed(const VyrTestHostPart& part) : nodes(part.Nodes()), elements(part.Elements()) {}
  bool operator==(const Meshed& other) const { return nodes == other.nodes && elements == other.elements; }
  std::vector<VyrTestHostPart::Point> nodes;
  int elements;
};
}  // namespace

// The second request replays the stored topology and studio; the studio's nodes are found again by
// their host tags, and no surface mesh joins the part.
TEST(HostHexStoredState, ASecondRequestReplaysTheTopologyAndTheTags)
{
  VyrTestHostPart part(Blocks(), "blocks", VyrHostCommand::Hex, 3.0, VyrHostShape::Hexahedra);
  bool replayed = true;
  ASSERT_EQ(part.Mesh(replayed), S_OK) << part.ReportedKeys();
  EXPECT_FALSE(replayed);
  const Meshed first(part);
  const std::vector<int> tags = StoredTags(part);
  ASSERT_FALSE(tags.empty());
  ASSERT_GT(first.elements, 0);

  ASSERT_EQ(part.Mesh(replayed), S_OK) << part.ReportedKeys();
  EXPECT_TRUE(replayed);
  const Meshed second(part);
  EXPECT_EQ(second.elements, first.elements);
  ASSERT_EQ(second.nodes.size(), first.nodes.size());
  EXPECT_TRUE(second == first);
  EXPECT_EQ(StoredTags(part), tags);
}

// A stored topology and studio are taken only under the rules they were made with: once the part's
// rules change, the next request builds everything again and meshes as a fresh part of those rules.
TEST(HostHexStoredState, ChangedRulesAreMeshedAfresh)
{
  const VyrBody_var body = Blocks();
  const char* rulesName = VyrHostRules::RulesParameter(VyrHostCommand::Hex);
  VyrTestHostPart finer(body, "finer", VyrHostCommand::Hex, 2.0, VyrHostShape::Hexahedra);
  ASSERT_EQ(finer.Mesh(), S_OK) << finer.ReportedKeys();
  VyrUnicodeString finerRules;
  ASSERT_EQ(finer.Part()->GetParameter("Mesh", rulesName, finerRules), S_OK);

  VyrTestHostPart part(body, "blocks", VyrHostCommand::Hex, 3.0, VyrHostShape::Hexahedra);
  ASSERT_EQ(part.Mesh(), S_OK) << part.ReportedKeys();
  ASSERT_LT(part.Elements(), finer.Elements());
  ASSERT_EQ(part.Part()->SetParameter("Mesh", rulesName, finerRules), S_OK);
  bool replayed = true;
  ASSERT_EQ(part.Mesh(replayed), S_OK) << part.ReportedKeys();
  EXPECT_FALSE(replayed);
  EXPECT_EQ(part.Elements(), finer.Elements());
  EXPECT_EQ(part.Nodes().size(), finer.Nodes().size());
}

// A count that runs past the end of the list, a region stream number 0 and a negative count: each
// list is refused as it is read, the techniques are computed again and written over it, and the
// mesh is the fresh part's.
TEST(HostHexStoredState, DamagedTagsAreComputedAgain)
{
  const VyrBody_var body = Blocks();
  std::vector<int> fresh;
  std::vector<VyrTestHostPart::Point> freshNodes;
  int freshElements = 0;
  {
    VyrTestHostPart part(body, "fresh", VyrHostCommand::Hex, 3.0, VyrHostShape::Hexahedra);
    ASSERT_EQ(part.Mesh(), S_OK) << part.ReportedKeys();
    fresh = StoredTags(part);
    freshNodes = part.Nodes();
    freshElements = part.Elements();
  }
  // The list opens with its entry count; the first entry is the region's stream number, the user
  // flag, the technique code (2 or 3 for a block) and the block's count of sides.
  ASSERT_GE(fresh.size(), 5U);
  ASSERT_TRUE(fresh[3] == 2 || fresh[3] == 3) << "the first region is no block: " << fresh[3];
  const struct
  {
    const char* name;
    std::size_t at;
    int value;
  } damages[] = {{"more entries than the list holds", 0, static_cast<int>(fresh.size())},
                 {"region stream 0", 1, 0},
                 {"a negative count of sides", 4, -1}};
  for (const auto& [name, at, value] : damages)
  {
    SCOPED_TRACE(name);
    VyrTestHostPart part(body, "damaged", VyrHostCommand::Hex, 3.0, VyrHostShape::Hexahedra);
    ASSERT_EQ(part.Mesh(), S_OK) << part.ReportedKeys();
    std::vector<int> damaged = fresh;
    damaged[at] = value;
    ASSERT_EQ(part.Part()->SetParameter("Mesh", "MeshabilityTags", damaged), S_OK);
    bool replayed = false;
    ASSERT_EQ(part.Mesh(replayed), S_OK) << part.ReportedKeys();
    EXPECT_TRUE(replayed);
    EXPECT_EQ(StoredTags(part), fresh);
    EXPECT_EQ(part.Nodes(), freshNodes);
    EXPECT_EQ(part.Elements(), freshElements);
  }
}

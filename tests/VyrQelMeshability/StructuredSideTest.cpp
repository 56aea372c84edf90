// Structured sides on the faces of a box: the reversals keep each wire between its corners, the tag
// block reads back the same side and refuses damaged blocks, the queries find wires, corners and face
// patterns, the binding again after recording the cells keeps one of each corner, and matching puts
// the domains in the order of a neighbouring side's.
#include "LaidBlocks.h"
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
// The caller owns the returned side and must check it for null before use, as the tests do with
// ASSERT_NE. Tests that change a side ask for a new one, because reversals and rebinding work on
// the side in place.
std::unique_ptr<VyrQelMsbStructuredSide> SideOnFace(VyrTestRegionTopology& box, VyrQelTopDomain* face)
{
  return VyrTestSideOnFace(box, face);
}

// Takes a position counted from 0. The wire list's operator[] counts from 1, hence the i + 1,
// while GetAt in Corner counts from 0, so the same i in both helpers names a wire and the corner
// it starts the loop from.
VyrQelTopWire* Wire(const VyrQelMsbStructuredSide& side, int i)
{
  return static_cast<VyrQelTopWire*>(side.GetWires()[i + 1]);
}

VyrQelTopologicalObject* Corner(const VyrQelMsbStructuredSide& side, int i)
{
  return side.GetCorners().GetAt(i);
}

// A null vertex is refused first; otherwise it would match a wire whose start or end pointer is
// still null. The direction of the wire does not matter, as either end counts.
bool IsEnd(const VyrQelTopWire* wire, const VyrQelTopologicalObject* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  return vertex && (vertex == start || vertex == end);
}

// Wire i joins corner i and corner i+1.
void ExpectWiresBetweenCorners(const VyrQelMsbStructuredSide& side)
{
  const int count = side.GetWires().Size();
  // A failed ASSERT leaves this helper only, and the calling test carries on. The check comes
  // before the loop because the corners are read with indices up to the number of wires.
  ASSERT_EQ(side.GetCorners().Size(), count);
  for (int i = 0; i < count; ++i)
  {
    EXPECT_TRUE(IsEnd(Wire(side, i), Corner(side, i))) << "wire " << i;
    // The remainder closes the loop: with four wires, wire 3 is checked against corner 3 and
    // corner 0.
    EXPECT_TRUE(IsEnd(Wire(side, i), Corner(side, (i + 1) % count))) << "wire " << i;
  }
}
}  // namespace

TEST(StructuredSide, ReversalsRunTheOtherWayAndKeepEachWireBetweenItsCorners)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  struct Case
  {
    const char* name;
    std::vector<int> corners;  // the old positions in the new order
    std::vector<int> wires;
  };
  // Each wire order follows from its corner order. From corner 2 the corners run 2, 1, 0, 3, so
  // the first wire must join 2 and 1, which is old wire 1, followed by 0, 3 and 2. Keeping wire 0
  // only swaps its ends: corners 1, 0, 3, 2 give wires 0, 3, 2, 1.
  const Case cases[] = {{"from corner 2", {2, 1, 0, 3}, {1, 0, 3, 2}}, {"keeping wire 0", {1, 0, 3, 2}, {0, 3, 2, 1}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::unique_ptr<VyrQelMsbStructuredSide> side = SideOnFace(box, box.Domains().front());
    ASSERT_NE(side, nullptr);
    ExpectWiresBetweenCorners(*side);
    // The pointers are taken before the reversal, so the later comparison shows that the same
    // corner and wire objects were reordered, not replaced by equal ones.
    std::vector<VyrQelTopologicalObject*> corners;
    std::vector<VyrQelTopWire*> wires;
    for (int i = 0; i < 4; ++i)
    {
      corners.push_back(Corner(*side, i));
      wires.push_back(Wire(*side, i));
    }
    // The first entry of the expected corner order selects the call: 2 stands for the reversal
    // from corner 2, anything else for the one that keeps wire 0.
    const HRESULT hr = c.corners[0] == 2 ? side->ReverseFromCorner(static_cast<VyrQelTopVertex*>(corners[2]))
                                         : side->ReverseWires();
    ASSERT_EQ(hr, S_OK);
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(Corner(*side, i), corners[c.corners[i]]) << "corner " << i;
      EXPECT_EQ(Wire(*side, i), wires[c.wires[i]]) << "wire " << i;
    }
    ExpectWiresBetweenCorners(*side);
  }

  std::unique_ptr<VyrQelMsbStructuredSide> side = SideOnFace(box, box.Domains().front());
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->ReverseFromCorner(nullptr), E_INVALIDARG);
  VyrQelTopWire* wire = Wire(*side, 0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  // A vertex of the box that is no corner of this face.
  for (VyrQelTopDomain* other : box.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    other->GetVertices(vertices);
    for (VyrQelTopologicalObject* vertex : vertices)
      if (!side->GetCorners().Contains(vertex))
      {
        // A vertex that exists but is not a corner of the side gives E_FAIL, unlike the null
        // vertex above, which gives E_INVALIDARG. The return ends the test at the first such
        // vertex, so the failure after the loops is reached only when none was found.
        EXPECT_EQ(side->ReverseFromCorner(static_cast<VyrQelTopVertex*>(vertex)), E_FAIL);
        return;
      }
  }
  ADD_FAILURE() << "every vertex of the box is a corner of one face";
}

TEST(StructuredSide, TheTagBlockReadsBackTheSameSide)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* face = box.Domains().front();
  std::unique_ptr<VyrQelMsbStructuredSide> side = SideOnFace(box, face);
  ASSERT_NE(side, nullptr);
  VyrRawCollint tags;
  ASSERT_EQ(side->AppendTags(tags), S_OK);
  // Domain count, mapped mark, the domain's faces and corners, the wires, the corners.
  int wireEntries = 0;
  // Each wire takes one entry for its edge count and one for each of its edges.
  for (int i = 0; i < 4; ++i)
    wireEntries += 1 + Wire(*side, i)->GetNbEdge();
  // The bracket is the single domain: face count, one face, corner count, four corners. With one
  // edge in each wire the wires take 8 entries, and the sum is 1 + 1 + 7 + 1 + 8 + 1 + 4 = 23.
  EXPECT_EQ(tags.Size(), 1 + 1 + (1 + 1 + 1 + 4) + 1 + wireEntries + 1 + 4);

  // The cursor counts from 1 and is left one past the last entry read, so a caller can go on with
  // whatever follows the block. SkipTags and BuildDomainsFromTags must agree on that end.
  int cursor = 1;
  ASSERT_EQ(VyrQelMsbStructuredSide::SkipTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);

  VyrQelMsbStructuredSide read;
  cursor = 1;
  ASSERT_EQ(read.BuildDomainsFromTags(&box.Manager(), box.Region(), tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
  ASSERT_EQ(read.GetNumberOfDomains(), 1);
  EXPECT_EQ(read.GetDomainFace(0), face);
  EXPECT_TRUE(read.HasDomainWithFace(face));
  ASSERT_EQ(read.GetWires().Size(), 4);
  for (int i = 0; i < 4; ++i)
  {
    // HasWire shows that the wire is present but not where. The position follows from the corners
    // being equal in order, together with the closing check that wire i joins corners i and i + 1.
    EXPECT_TRUE(read.HasWire(Wire(*side, i))) << "wire " << i;
    EXPECT_EQ(Corner(read, i), Corner(*side, i)) << "corner " << i;
  }
  ExpectWiresBetweenCorners(read);
}

TEST(StructuredSide, DamagedTagBlocksAreRefusedWithoutReadingPastThem)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  std::unique_ptr<VyrQelMsbStructuredSide> side = SideOnFace(box, box.Domains().front());
  ASSERT_NE(side, nullptr);
  VyrRawCollint tags;
  ASSERT_EQ(side->AppendTags(tags), S_OK);
  const int size = tags.Size();
  // Positions count from 1. In a block of 23 entries the domain fills 2 to 9, the wire count
  // stands at 10, the wires fill 11 to 18, the corner count stands at 19 and the corners fill 20
  // to 23. The two assertions below stop the test if the layout moves, since the damage would then
  // hit other entries.
  const int markAt = 2;
  const int faceCountAt = 3;
  const int wireCountAt = 1 + 1 + 7 + 1;
  const int cornerCountAt = size - 4;
  ASSERT_EQ(tags[wireCountAt], 4);
  ASSERT_EQ(tags[cornerCountAt], 4);

  // Every call reads into a new side, so nothing left by a refused block can affect the next read.
  const auto read = [&box](const VyrRawCollint& list, int& cursor) {
    VyrQelMsbStructuredSide side;
    return side.BuildDomainsFromTags(&box.Manager(), box.Region(), list, cursor);
  };

  // A block without its corners reads when its corner count says so.
  VyrRawCollint noCorners;
  for (int i = 1; i < cornerCountAt; ++i)
    noCorners.Append(tags[i]);
  // The explicit zero is required. The same 18 entries without it are one of the prefixes refused
  // at the end of this test.
  noCorners.Append(0);
  int cursor = 1;
  VyrQelMsbStructuredSide bare;
  ASSERT_EQ(bare.BuildDomainsFromTags(&box.Manager(), box.Region(), noCorners, cursor), S_OK);
  EXPECT_EQ(bare.GetCorners().Size(), 0);
  EXPECT_EQ(cursor, noCorners.Size() + 1);

  struct Case
  {
    int position;
    int value;
  };
  // Each count is tried with values that would send a careless reader astray: a negative count
  // moves the cursor backwards, and adding INT_MAX to a cursor of 1 or more overflows an int. The
  // mapped mark is given a value other than the 1 or 0 of a flag.
  const Case bad[] = {{1, 0},           {1, -1000},         {1, INT_MAX},          {markAt, 2},
                      {faceCountAt, 0}, {faceCountAt, -1000}, {faceCountAt, INT_MAX}, {wireCountAt, -1000},
                      {wireCountAt, INT_MAX}, {cornerCountAt, INT_MAX}, {cornerCountAt, -1000}};
  for (const Case& c : bad)
  {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " value " << c.value);
    VyrRawCollint damaged = tags;
    damaged.Set(c.position, c.value);
    cursor = 1;
    EXPECT_EQ(read(damaged, cursor), E_FAIL);
    // For a wrong mark only the full read is required to fail; the test asks nothing of SkipTags
    // there.
    if (c.position != markAt)
    {
      cursor = 1;
      EXPECT_EQ(VyrQelMsbStructuredSide::SkipTags(damaged, cursor), E_FAIL);
      // Even when it fails, the skip may not leave the cursor before the first entry.
      EXPECT_GE(cursor, 1);
    }
  }
  // The undamaged block still reads, so the refusals above come from the changed entries. The
  // assignment yields cursor itself, which lets it bind to the reference parameter.
  EXPECT_EQ(read(tags, cursor = 1), S_OK);

  // Every proper prefix of the block ends too early.
  for (int length = 0; length < size; ++length)
  {
    SCOPED_TRACE(testing::Message() << "prefix " << length);
    VyrRawCollint prefix;
    for (int i = 1; i <= length; ++i)
      prefix.Append(tags[i]);
    cursor = 1;
    EXPECT_EQ(read(prefix, cursor), E_FAIL);
    cursor = 1;
    EXPECT_EQ(VyrQelMsbStructuredSide::SkipTags(prefix, cursor), E_FAIL);
  }
}

TEST(StructuredSide, WiresCornersAndFacePatternsAreFoundOnTheSide)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* face = box.Domains().front();
  std::unique_ptr<VyrQelMsbStructuredSide> side = SideOnFace(box, face);
  ASSERT_NE(side, nullptr);
  auto* c0 = static_cast<VyrQelTopVertex*>(Corner(*side, 0));
  auto* c1 = static_cast<VyrQelTopVertex*>(Corner(*side, 1));
  // The order of the two corners makes no difference to GetWireBetween, whereas the second corner
  // of GetWireFrom below names the direction to avoid.
  EXPECT_EQ(side->GetWireBetween(c0, c1), Wire(*side, 0));
  EXPECT_EQ(side->GetWireBetween(c1, c0), Wire(*side, 0));
  // From c0 but not towards c1: the wire that closes the loop.
  EXPECT_EQ(side->GetWireFrom(c0, c1), Wire(*side, 3));
  EXPECT_EQ(side->GetWireBetween(nullptr, c1), nullptr);

  // The starting values differ from every expected result, so the checks prove that the call wrote
  // all three outputs.
  unsigned char mapped = 9;
  unsigned char other = 9;
  int corners = -1;
  ASSERT_EQ(side->GetFacePattern(face, mapped, other, corners), S_OK);
  EXPECT_EQ(mapped, 1);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(corners, 4);
  // The two failures are told apart: E_UNEXPECTED for a null face, E_FAIL for a face that no
  // domain of this side holds.
  EXPECT_EQ(side->GetFacePattern(nullptr, mapped, other, corners), E_UNEXPECTED);
  EXPECT_EQ(side->GetFacePattern(box.Domains().back(), mapped, other, corners), E_FAIL);
  EXPECT_EQ(side->GetDomainFace(0), face);
  EXPECT_EQ(side->GetDomainFace(1), nullptr);

  // An edge that is a whole side of its domain has no corner to keep when it collapses.
  VyrQelTopEdge* edge = Wire(*side, 0)->GetEdge(0, nullptr);
  // The corner is preset to a real vertex, so finding null afterwards shows that a false result
  // also clears the output.
  VyrQelTopVertex* corner = c0;
  EXPECT_FALSE(side->GetCornerOfEdge(edge, corner));
  EXPECT_EQ(corner, nullptr);
  corner = c0;
  EXPECT_FALSE(side->GetCornerOfEdge(nullptr, corner));
  EXPECT_EQ(corner, nullptr);

  // Wires of a single edge have no short edges to collapse, however short.
  VyrQelHashPTab shortEdges;
  // The limit is far above the box's longest edge of 30, so length cannot be what keeps the edges
  // out of the table.
  side->GetShortEdges(1e9, shortEdges);
  EXPECT_TRUE(shortEdges.IsEmpty());

  VyrQelListOfTopologicalObject faces;
  side->GetFaces(faces);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_EQ(faces.GetAt(0), face);
}

TEST(StructuredSide, AFaceOfADomainOfTwoFacesHasNoPattern)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelListOfTopologicalObject pair;
  pair.Append(box.Domains()[0]);
  pair.Append(box.Domains()[1]);
  VyrQelMsbStructuredSide side;
  // Both faces go into one mapped domain, so the side has one domain, not two. The test keeps no
  // pointer to it and does not delete it.
  ASSERT_EQ(side.AddStructuredDomain(new VyrQelMsbMappedDomain(pair, box.Region())), S_OK);
  EXPECT_EQ(side.AddStructuredDomain(nullptr), E_INVALIDARG);
  unsigned char mapped = 0;
  unsigned char other = 0;
  int corners = 0;
  // The face does belong to the domain at index 0, yet it is refused because it shares that
  // domain. GetDomainFace likewise gives null for this valid index, so null does not always mean
  // an index out of range.
  EXPECT_EQ(side.GetFacePattern(box.Domains()[1], mapped, other, corners), E_FAIL);
  EXPECT_EQ(side.GetDomainFace(0), nullptr);
}

TEST(StructuredSide, BindingAgainAfterRecordingTheCellsTwiceKeepsOneOfEachCorner)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* face = box.Domains().front();
  std::unique_ptr<VyrQelMsbStructuredSide> side = SideOnFace(box, face);
  ASSERT_NE(side, nullptr);
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  // Binding needs a path as well as the manager; it is taken here from the geometry of the
  // domain's own first face.
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(face->GetFaces().GetAt(0))->GetGeometry(cell, path), S_OK);
  ASSERT_NE(path, nullptr);
  std::vector<VyrQelTopologicalObject*> corners;
  for (int i = 0; i < 4; ++i)
    corners.push_back(Corner(*side, i));

  // Recording twice is deliberate: if the second call added its cells to those of the first, the
  // rebuilt side could show corners twice, which the size checks below would catch.
  ASSERT_EQ(side->GetCells(), S_OK);
  ASSERT_EQ(side->GetCells(), S_OK);
  ASSERT_EQ(side->SetTopEntFromVyrEnt(&box.Manager(), path), S_OK);
  ASSERT_EQ(side->GetCorners().Size(), 4);
  ASSERT_EQ(side->GetWires().Size(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Corner(*side, i), corners[i]) << "corner " << i;
  ExpectWiresBetweenCorners(*side);
  EXPECT_EQ(side->SetTopEntFromVyrEnt(nullptr, path), E_INVALIDARG);

  // A side whose cells were never recorded cannot bind its wires again.
  std::unique_ptr<VyrQelMsbStructuredSide> fresh = SideOnFace(box, face);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(FAILED(fresh->SetTopEntFromVyrEnt(&box.Manager(), path)));
  // Nor can a side without wires, recorded or not.
  VyrQelMsbStructuredSide empty;
  EXPECT_EQ(empty.SetTopEntFromVyrEnt(&box.Manager(), path), E_FAIL);
  // Recording succeeds on a side with nothing to record, so success here does not promise that
  // binding will work.
  ASSERT_EQ(empty.GetCells(), S_OK);
  EXPECT_EQ(empty.SetTopEntFromVyrEnt(&box.Manager(), path), E_FAIL);
}

// Cells recorded before a reversal follow their wires and corners: binding again gives the reversed
// side, not the one that was recorded.
TEST(StructuredSide, BindingAgainAfterAReversalKeepsTheReversedOrder)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* face = box.Domains().front();
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(face->GetFaces().GetAt(0))->GetGeometry(cell, path), S_OK);
  ASSERT_NE(path, nullptr);
  for (const bool keepFirstWire : {false, true})
  {
    SCOPED_TRACE(keepFirstWire ? "first wire kept" : "from corner 2");
    std::unique_ptr<VyrQelMsbStructuredSide> side = SideOnFace(box, face);
    ASSERT_NE(side, nullptr);
    // The cells must be recorded before the reversal; recorded after it, they would already be in
    // the new order and the test would show nothing.
    ASSERT_EQ(side->GetCells(), S_OK);
    ASSERT_EQ(keepFirstWire ? side->ReverseWires()
                            : side->ReverseFromCorner(static_cast<VyrQelTopVertex*>(Corner(*side, 2))),
              S_OK);
    // The expected order is taken after the reversal. Each wire is noted by its single edge rather
    // than by its own pointer, so the comparison holds whether or not binding makes new wire
    // objects.
    std::vector<VyrQelTopologicalObject*> corners;
    std::vector<VyrQelTopEdge*> wireEdges;
    for (int i = 0; i < 4; ++i)
    {
      corners.push_back(Corner(*side, i));
      ASSERT_EQ(Wire(*side, i)->GetNbEdge(), 1);
      wireEdges.push_back(Wire(*side, i)->GetEdge(0, nullptr));
    }
    ASSERT_EQ(side->SetTopEntFromVyrEnt(&box.Manager(), path), S_OK);
    ASSERT_EQ(side->GetCorners().Size(), 4);
    ASSERT_EQ(side->GetWires().Size(), 4);
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(Corner(*side, i), corners[i]) << "corner " << i;
      EXPECT_EQ(Wire(*side, i)->GetEdge(0, nullptr), wireEdges[i]) << "wire " << i;
    }
    ExpectWiresBetweenCorners(*side);
  }
}

namespace
{
// A laid block that also takes a side of its own making.
class BlockWithSide : public VyrTestBlock
{
public:
  using VyrTestBlock::VyrTestBlock;
  // Takes a raw pointer, which callers pass with release(), and adds it behind the sides already
  // there. The order of the calls therefore gives the index later used with GetSide.
  void AddSide(VyrQelMsbStructuredSide* side) { _Sides.Append(side); }
};
}  // namespace

// A side of three domains matched against a side of two of them takes their order first and keeps
// its other domain after them; the block matches the side that holds the face it is given.
TEST(StructuredSide, MatchingPutsTheDomainsInTheOrderOfTheOtherSide)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  const std::vector<VyrQelTopDomain*> faces = box.Domains();
  // Builds a side with one single-face domain for each listed index, in the order listed, so an
  // order of domains can be read as an order of faces.
  const auto sideOf = [&](std::initializer_list<int> members) {
    auto side = std::make_unique<VyrQelMsbStructuredSide>();
    // EXPECT is used because a failed ASSERT returns without a value, which does not compile in a
    // lambda that returns one.
    for (const int i : members)
      EXPECT_EQ(side->AddStructuredDomain(new VyrQelMsbMappedDomain(faces[i], box.Region())), S_OK);
    return side;
  };
  const auto firstFaces = [](const VyrQelMsbStructuredSide& side) {
    std::vector<VyrQelTopDomain*> order;
    for (void* domain : side.GetDomains())
      order.push_back(static_cast<VyrQelMsbStructuredDomain*>(domain)->GetFirstFace());
    return order;
  };
  const std::unique_ptr<VyrQelMsbStructuredSide> other = sideOf({2, 0});

  std::unique_ptr<VyrQelMsbStructuredSide> mine = sideOf({0, 1, 2});
  // The two sides hold different domain objects, so they can only be matched through their faces.
  // Of 0, 1, 2 against 2, 0, the faces 2 and 0 come first in that order, and 1, unknown to the
  // other side, goes last.
  mine->MatchDomains(other.get());
  EXPECT_EQ(firstFaces(*mine), (std::vector<VyrQelTopDomain*>{faces[2], faces[0], faces[1]}));
  // Matching against itself or against null must leave the order as it is.
  mine->MatchDomains(mine.get());
  mine->MatchDomains(nullptr);
  EXPECT_EQ(firstFaces(*mine), (std::vector<VyrQelTopDomain*>{faces[2], faces[0], faces[1]}));

  BlockWithSide block(box);
  // The side on face 3 comes first, so the block has to search for the side to match and cannot
  // simply take index 0.
  block.AddSide(sideOf({3}).release());
  block.AddSide(sideOf({0, 1, 2}).release());
  // Face 5 lies on neither side of the block, so nothing may be reordered.
  block.MatchNeighbourSides(faces[5], other.get());
  EXPECT_EQ(firstFaces(*block.GetSide(1)), (std::vector<VyrQelTopDomain*>{faces[0], faces[1], faces[2]}));
  // Face 1 is on the block's second side but not on the other side, which holds 2 and 0. The face
  // thus selects among the block's own sides, and the result is the same 2, 0, 1 as above.
  block.MatchNeighbourSides(faces[1], other.get());
  EXPECT_EQ(firstFaces(*block.GetSide(1)), (std::vector<VyrQelTopDomain*>{faces[2], faces[0], faces[1]}));
}

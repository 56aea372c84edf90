// The uses of the two pieces of a cut edge: a place on a piece is carried to the cut edge, and an
// old use of the cut edge leads to the piece that now lies under a place, and to both pieces.
#include "LoadedBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertexCut.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
// An edge of the box cut in two halves, with a use of each piece derived from a use of the edge.
struct CutInHalves
{
  explicit CutInHalves(LoadedBox& box) : CutInHalves(box, box.uses.front()) {}

  CutInHalves(LoadedBox& box, VyrQelTopEdgeUse* use)
  {
    parentUse = use;
    edge = parentUse->GetEdge();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    VyrQelTopVertexCut* middle = box.manager->CreateVertexCut(edge, 0.5, 1);
    first = middle ? box.manager->CreateEdgeCut(edge, 0, start, middle) : nullptr;
    second = middle ? box.manager->CreateEdgeCut(edge, 0, middle, end) : nullptr;
    if (!first || !second)
      return;
    edge->SetChild(first);
    VyrQelTopLists::Append(*edge->GetHChildren(), second);
    first->StoreTessellation(0);
    second->StoreTessellation(0);
    const unsigned short sense = parentUse->IsPositive() ? 1 : 0;
    firstUse = VyrQelTopEdgeUseCut::Create(nullptr, first, sense, parentUse);
    secondUse = VyrQelTopEdgeUseCut::Create(nullptr, second, sense, parentUse);
    parentUse->SetChild(firstUse);
    parentUse->SetSecondChild(secondUse);
  }

  ~CutInHalves()
  {
    if (parentUse)
    {
      parentUse->SetChild(nullptr);
      parentUse->SetSecondChild(nullptr);
    }
    for (VyrQelTopEdgeUse* use : {firstUse, secondUse})
      if (use)
        use->Release();
  }

  VyrQelTopEdgeUse* parentUse = nullptr;
  VyrQelTopEdge* edge = nullptr;
  VyrQelTopEdgeCut* first = nullptr;
  VyrQelTopEdgeCut* second = nullptr;
  VyrQelTopEdgeUseCut* firstUse = nullptr;
  VyrQelTopEdgeUseCut* secondUse = nullptr;
};
}  // namespace

TEST(EdgeUseHistory, APlaceOnAPieceIsCarriedToTheCutEdge)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  CutInHalves cut(box);
  ASSERT_NE(cut.secondUse, nullptr);
  const double half = cut.first->GetLengthOnTess();
  ASSERT_NEAR(half, 0.5 * cut.edge->GetLengthOnTess(), 1e-6);
  VyrQelTopEdgeUse* local = nullptr;
  double onParent = 0.0;

  // On the second piece a place w lies at the half length plus w on the cut edge.
  EXPECT_EQ(cut.secondUse->GetFace(1.0, local, onParent), cut.parentUse->GetFace());
  EXPECT_EQ(local, cut.parentUse);
  EXPECT_NEAR(onParent, half + 1.0, 1e-6);
  // On the first piece a place beyond its end stays at its end.
  EXPECT_EQ(cut.firstUse->GetFace(half + 2.0, local, onParent), cut.parentUse->GetFace());
  EXPECT_NEAR(onParent, half, 1e-6);
  EXPECT_EQ(cut.firstUse->GetFace(), cut.parentUse->GetFace());
}

TEST(EdgeUseHistory, AnOldUseLeadsToThePiecesThatReplaceIt)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  CutInHalves cut(box);
  ASSERT_NE(cut.secondUse, nullptr);
  const double length = cut.edge->GetLengthOnTess();
  const double half = cut.first->GetLengthOnTess();

  // Each place of the cut edge goes to the piece under it, the first piece at the cut itself.
  const struct
  {
    double abscissa;
    VyrQelTopEdgeUse* piece;
    double onPiece;
  } places[] = {{0.25 * length, cut.firstUse, 0.25 * length},
                {0.75 * length, cut.secondUse, 0.75 * length - half},
                {half, cut.firstUse, half}};
  for (const auto& place : places)
  {
    SCOPED_TRACE(place.abscissa);
    VyrQelTopEdgeUse* current = nullptr;
    double onCurrent = -1.0;
    ASSERT_EQ(cut.parentUse->GetCurrentEdgeUse(place.abscissa, current, onCurrent), S_OK);
    EXPECT_EQ(current, place.piece);
    EXPECT_NEAR(onCurrent, place.onPiece, 1e-6);
  }

  // The current use of the old one is the first piece's, and all of them are the two pieces'.
  EXPECT_EQ(cut.parentUse->GetCurrentEdgeUse(), cut.firstUse);
  VyrQelArrayOfPtr current;
  VyrQelArrayOfPtr work;
  ASSERT_EQ(cut.parentUse->GetCurrentEdgeUses(current, work), S_OK);
  ASSERT_EQ(current.Size(), 2);
  EXPECT_TRUE(current.Contains(cut.firstUse));
  EXPECT_TRUE(current.Contains(cut.secondUse));
}

TEST(EdgeUseHistory, APieceMergedIntoAPieceOfAnotherCutLeadsToThatPieceAlone)
{
  // The second half of one edge has gone into the first half of another (as a merge leaves it),
  // and that other edge's second half, gone the same way, leads back to its first half.
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  CutInHalves cut(box);
  ASSERT_NE(cut.secondUse, nullptr);
  VyrQelTopEdgeUse* other = nullptr;
  for (VyrQelTopEdgeUse* use : box.uses)
    if (use->GetEdge() != cut.edge && !other)
      other = use;
  ASSERT_NE(other, nullptr);
  CutInHalves otherCut(box, other);
  ASSERT_NE(otherCut.secondUse, nullptr);
  cut.secondUse->SetChild(otherCut.firstUse);
  otherCut.secondUse->SetChild(otherCut.firstUse);

  VyrQelArrayOfPtr current;
  VyrQelArrayOfPtr work;
  ASSERT_EQ(cut.parentUse->GetCurrentEdgeUses(current, work), S_OK);
  EXPECT_EQ(current.Size(), 2);
  EXPECT_TRUE(current.Contains(cut.firstUse));
  EXPECT_TRUE(current.Contains(otherCut.firstUse));
  EXPECT_FALSE(current.Contains(otherCut.secondUse));

  cut.secondUse->SetChild(nullptr);
  otherCut.secondUse->SetChild(nullptr);
}

TEST(EdgeUseHistory, AUseCountsEverySlotOfItsParentsArray)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  CutInHalves cut(box);
  ASSERT_NE(cut.firstUse, nullptr);
  ASSERT_EQ(cut.firstUse->GetParentAt(0), cut.parentUse);
  {
    VyrTestDevLogCapture log;
    EXPECT_EQ(cut.firstUse->GetParentAt(1), nullptr);
    EXPECT_TRUE(log.Holds("): Invalid argument [")) << log.Text();
  }
  // An array that has taken one entry, as the piece's use has its one parent.
  VyrQelArrayOfPtr oneParent;
  oneParent.Append(cut.parentUse);
  ASSERT_GT(oneParent.Capacity(), oneParent.Size());

  unsigned allocated = 0;
  unsigned used = 0;
  cut.firstUse->SizeOf(allocated, used);
  const auto expected =
      static_cast<unsigned>(sizeof(VyrQelTopEdgeUse) + oneParent.Capacity() * sizeof(void*));
  EXPECT_EQ(allocated, expected);
  EXPECT_EQ(used, expected);
}

// The dump of a use prints its own address, its child's and its wire use's as plain hexadecimal.
TEST(EdgeUseHistory, TheDumpPrintsTheAddressesInHexadecimal)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  CutInHalves cut(box);
  ASSERT_NE(cut.parentUse, nullptr);
  const std::string printed = VyrTestPrinted([&] { cut.parentUse->Dump(); });
  EXPECT_TRUE(std::regex_search(printed, std::regex("Adresse de l'edgeUse : [0-9a-f]+    Edge associe")))
      << printed;
  EXPECT_TRUE(std::regex_search(printed, std::regex("edgeUse fils de l'edgeUse : [0-9a-f]+  \\(Wire=0\\)\n")))
      << printed;
}

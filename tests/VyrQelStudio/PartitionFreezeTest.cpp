// Freezing of partitions: what freezing and unfreezing reach through the fathers, and the count of
// frozen partitions that lets unfreezing skip its walk, kept equal to a scan through every change
// of a flag word.
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStudioBase.h"
#include "VyrTestEdgeStudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Two triangles of partitions sharing the edge bc: vertices a, b, c, d; edges ab, bc, ca, bd, dc;
// the faces abc and bdc.
struct TwoFaces
{
  TwoFaces()
  {
    a = edges.Vertex(1, {0, 0, 0});
    b = edges.Vertex(2, {1, 0, 0});
    c = edges.Vertex(3, {0, 1, 0});
    d = edges.Vertex(4, {1, 1, 0});
    ab = edges.Edge(11, {{0, 0, 0}, {1, 0, 0}}, {a, b});
    bc = edges.Edge(12, {{1, 0, 0}, {0, 1, 0}}, {b, c});
    ca = edges.Edge(13, {{0, 1, 0}, {0, 0, 0}}, {c, a});
    bd = edges.Edge(14, {{1, 0, 0}, {1, 1, 0}}, {b, d});
    dc = edges.Edge(15, {{1, 1, 0}, {0, 1, 0}}, {d, c});
    left = Face(21, {ab, bc, ca});
    right = Face(22, {bd, dc, bc});
  }

  VyrQelExtIStPartition2D* Face(unsigned int tag, std::vector<VyrIQelStPartition*> sides)
  {
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(tag);
    std::vector<int> orientations(sides.size(), 1);
    face->Initialize(edges.test.studio, static_cast<unsigned int>(sides.size()), sides.data(), orientations.data());
    face->Release();
    return face;
  }

  std::vector<VyrQelExtIStPartition*> All() const { return {a, b, c, d, ab, bc, ca, bd, dc, left, right}; }

  // The names of the frozen partitions, in the order of All().
  std::string Frozen() const
  {
    static const char* const names[] = {"a", "b", "c", "d", "ab", "bc", "ca", "bd", "dc", "left", "right"};
    std::string frozen;
    const std::vector<VyrQelExtIStPartition*> all = All();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i]->IsFrozen())
        frozen += std::string(frozen.empty() ? "" : " ") + names[i];
    return frozen;
  }

  // The frozen partitions of the studio, found by walking its list.
  long Scan() const
  {
    long n = 0;
    for (VyrIQelStPartition* p = edges.test.studio->GetFirstPartition(); p; p = p->GetNext())
      n += p->IsFrozen() ? 1 : 0;
    return n;
  }

  VyrTestEdgeStudio edges;
  VyrQelExtIStPartition0D *a, *b, *c, *d;
  VyrQelExtIStPartition1D *ab, *bc, *ca, *bd, *dc;
  VyrQelExtIStPartition2D *left, *right;
};
}  // namespace

TEST(PartitionFreeze, FreezingReachesTheFathersAndUnfreezingFreesAFatherOnceAllItsSonsAreFree)
{
  TwoFaces parts;
  parts.left->Freeze();
  EXPECT_EQ(parts.Frozen(), "a b c ab bc ca left");
  parts.right->Freeze();
  EXPECT_EQ(parts.Frozen(), "a b c d ab bc ca bd dc left right");

  // bc keeps a frozen son, and b and c keep bc.
  parts.left->UnFreeze();
  EXPECT_EQ(parts.Frozen(), "b c d bc bd dc right");
  parts.right->UnFreeze();
  EXPECT_EQ(parts.Frozen(), "");

  // A father frozen on its own is freed by a son once none of its sons is frozen.
  parts.bc->Freeze();
  EXPECT_EQ(parts.Frozen(), "b c bc");
  parts.left->UnFreeze();
  EXPECT_EQ(parts.Frozen(), "");

  // A son still frozen stops the walk at its father.
  parts.bd->Freeze();
  parts.ab->Freeze();
  EXPECT_EQ(parts.Frozen(), "a b d ab bd");
  parts.ab->UnFreeze();
  EXPECT_EQ(parts.Frozen(), "b d bd");
  parts.bd->UnFreeze();
  EXPECT_EQ(parts.Frozen(), "");
}

TEST(PartitionFreeze, TheCountOfFrozenPartitionsEqualsAScanThroughEveryChangeOfTheFlags)
{
  // Partitions left by other tests of this process count too: compare the difference.
  const long before = VyrQelExtIStPartition::GetNbFrozen();
  {
    TwoFaces parts;
    const auto expectCount = [&](const char* step) {
      SCOPED_TRACE(step);
      EXPECT_EQ(VyrQelExtIStPartition::GetNbFrozen() - before, parts.Scan());
    };
    const auto frozenBit = static_cast<std::uint16_t>(VyrQelStPartitionFlag::Frozen);
    expectCount("made");
    parts.left->Freeze();
    parts.left->Freeze();
    expectCount("frozen twice");
    EXPECT_EQ(parts.Scan(), 7);
    parts.left->UnFreeze();
    expectCount("unfrozen");
    EXPECT_EQ(parts.Scan(), 0);

    parts.d->SetFlagWord(static_cast<std::uint16_t>(parts.d->GetFlagWord() | frozenBit));
    expectCount("flag word with the bit");
    parts.d->SetFlagWord(static_cast<std::uint16_t>(parts.d->GetFlagWord() | frozenBit));
    expectCount("the same flag word again");
    parts.bd->CopyAttributes(parts.d);
    expectCount("attributes copied from a frozen partition");
    parts.d->ResetAttributes();
    expectCount("attributes reset");
    parts.bd->SetAttributeWord(parts.a->GetAttributeWord());
    expectCount("attribute word of a free partition");
    EXPECT_EQ(parts.Scan(), 0);

    // Undo puts back the attribute words that a step changed.
    VyrQelMementoServices::ClearHistory();
    ASSERT_EQ(parts.edges.test.studio->ActivateUndo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    parts.right->Freeze();
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    expectCount("frozen in a step");
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    expectCount("undone");
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    expectCount("redone");
    EXPECT_EQ(parts.Frozen(), "b c d bc bd dc right");
    parts.edges.test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();

    // A frozen partition that goes takes its bit with it.
    parts.right->AddRef();
    parts.right->Remove();
    parts.right->Release();
    expectCount("frozen face removed");
    parts.left->Freeze();
    expectCount("frozen again");
  }
  // The studio went with its frozen partitions.
  EXPECT_EQ(VyrQelExtIStPartition::GetNbFrozen(), before);
}

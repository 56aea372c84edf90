/*
 * Checks three small services without building a part: operator records that hold bytes and link
 * into a chain, flag words tested and changed by masks, and the print switch, whose current
 * instance is the last one constructed.
 */
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopPrint.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(OperatorRecord, KeepsItsBytesAndItsChain)
{
  const unsigned char first[] = {1, 2, 3, 4, 5};
  VyrQelTopOperStream* head = VyrQelTopOperStream::Create(first, sizeof first);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetLength(), sizeof first);
  EXPECT_EQ(std::memcmp(head->GetBytes(), first, sizeof first), 0);
  EXPECT_EQ(head->GetNext(), nullptr);

  VyrQelTopOperStream* empty = VyrQelTopOperStream::Create(nullptr, 0);  // an operator without operands
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetLength(), 0u);
  // From here the empty record hangs on the head, so the one DestroyChain call below is given
  // both.
  head->SetNext(empty);
  EXPECT_EQ(head->GetNext(), empty);
  VyrQelTopOperStream::DestroyChain(head);
}

TEST(ManagerServices, FlagWordsIgnoreNegativeFlags)
{
  int word = 0x5;
  EXPECT_EQ(VyrQelTopManagerServices::IsFlagged(0x4, word), 0x4);
  EXPECT_EQ(VyrQelTopManagerServices::IsFlagged(0x2, word), 0);
  // A negative flag comes back as it is; plain masking would give 0x5 here, since -1 has every bit
  // set.
  EXPECT_EQ(VyrQelTopManagerServices::IsFlagged(-1, word), -1);
  VyrQelTopManagerServices::SetFlag(0x2, word);
  EXPECT_EQ(word, 0x7);
  VyrQelTopManagerServices::SetNotFlag(0x1, word);
  EXPECT_EQ(word, 0x6);
  VyrQelTopManagerServices::SetFlag(-8, word);
  VyrQelTopManagerServices::SetNotFlag(-8, word);
  EXPECT_EQ(word, 0x6);
}

TEST(TopologyPrint, TheNewestSwitchIsCurrent)
{
  // They stay for the process, as the manager's do; the test keeps them where the leak check sees them.
  static VyrQelTopPrint* kept[2];
  kept[0] = new VyrQelTopPrint();
  EXPECT_EQ(VyrQelTopPrint::Get(), kept[0]);
  kept[1] = new VyrQelTopPrint();
  EXPECT_EQ(VyrQelTopPrint::Get(), kept[1]);
}

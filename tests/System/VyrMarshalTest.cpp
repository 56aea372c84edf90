// Archives: what is written is read back item by item, across data parts put behind one header,
// and a short or garbled buffer is refused without reading past its end.
#include "VyrMarshal.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A header and the data parts of the given archives, one after the other, as a stream is stored.
std::vector<std::uint8_t> Assemble(const std::vector<const VyrMarshal*>& parts)
{
  std::vector<std::uint8_t> buffer(parts.front()->FlushHeaderLength());
  EXPECT_EQ(parts.front()->FlushMarshalHeader(buffer.data(), -1), S_OK);
  for (const VyrMarshal* part : parts)
  {
    const std::size_t at = buffer.size();
    buffer.resize(at + part->FlushDataLength());
    EXPECT_EQ(part->FlushMarshalData(buffer.data() + at, static_cast<std::int64_t>(part->FlushDataLength())),
              S_OK);
  }
  return buffer;
}

VyrMarshal Record(std::int32_t number, double operand)
{
  VyrMarshal archive(3);
  archive.WriteInt32(number);
  archive.WriteDouble(operand);
  return archive;
}
}  // namespace

TEST(Marshal, ItemsComeBackInOrderWithTheirLengths)
{
  VyrMarshal writer(VyrMarshalMode::Write);
  const std::uint32_t tags[3] = {7, 8, 9};
  ASSERT_EQ(writer.WriteInt32(-5), S_OK);
  ASSERT_EQ(writer.WriteDouble(0.1), S_OK);
  ASSERT_EQ(writer.WriteInt16(-2), S_OK);
  ASSERT_EQ(writer.WriteUInt32(3), S_OK);
  ASSERT_EQ(writer.Write(tags, sizeof tags), S_OK);
  ASSERT_EQ(writer.WriteText("Répartition"), S_OK);
  ASSERT_EQ(writer.Write(nullptr, 0), S_OK);  // an empty item is an item
  ASSERT_EQ(writer.CloseArchiving(), S_OK);
  EXPECT_EQ(writer.Write(tags, 4), E_FAIL);  // closed

  const std::vector<std::uint8_t> buffer = Assemble({&writer});
  VyrMarshal reader(4);
  ASSERT_EQ(reader.OpenMemoryBuffer(buffer.data(), static_cast<std::int64_t>(buffer.size())), S_OK);

  std::int32_t i = 0;
  double d = 0;
  std::int16_t s = 0;
  EXPECT_EQ(reader.ReadNextLength(), 4);
  EXPECT_FALSE(reader.ReadDouble(d));  // another width: nothing read, the reader is still sound
  EXPECT_FALSE(reader.IsFailed());
  EXPECT_TRUE(reader.ReadInt32(i));
  EXPECT_EQ(i, -5);
  EXPECT_TRUE(reader.ReadDouble(d));
  EXPECT_EQ(d, 0.1);
  EXPECT_TRUE(reader.ReadInt16(s));
  EXPECT_EQ(s, -2);
  std::uint32_t count = 0;
  ASSERT_TRUE(reader.ReadCount(sizeof(std::uint32_t), count));
  EXPECT_EQ(count, 3u);
  std::uint32_t back[3] = {};
  std::uint32_t length = sizeof back;
  EXPECT_EQ(reader.ReadNextLength(), 12);
  EXPECT_EQ(reader.Read(back, length), S_OK);
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(std::memcmp(back, tags, sizeof tags), 0);
  std::string text;
  EXPECT_TRUE(reader.ReadText(text));
  EXPECT_EQ(text, "Répartition");
  EXPECT_EQ(reader.ReadNextLength(), 0);
  EXPECT_TRUE(reader.ReadText(text));
  EXPECT_EQ(text, "");
  // The end is no failure: there is simply no item.
  EXPECT_EQ(reader.ReadNextLength(), -1);
  EXPECT_FALSE(reader.IsFailed());
}

TEST(Marshal, DataPartsOfSeveralArchivesReadAsOneSequence)
{
  VyrMarshal header(3);
  header.WriteInt32(10);  // a format version
  const VyrMarshal first = Record(3, 1.5);
  const VyrMarshal second = Record(14, -2.25);
  const std::vector<std::uint8_t> buffer = Assemble({&header, &first, &second});

  VyrMarshal reader(4);
  ASSERT_EQ(reader.OpenMemoryBuffer(buffer.data(), static_cast<std::int64_t>(buffer.size())), S_OK);
  std::int32_t value = 0;
  double operand = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 10);
  for (const auto& [number, expected] : {std::pair{3, 1.5}, std::pair{14, -2.25}})
  {
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, number);
    ASSERT_TRUE(reader.ReadDouble(operand));
    EXPECT_EQ(operand, expected);
  }
  EXPECT_EQ(reader.ReadNextLength(), -1);

  // A record alone, without a header, reads the same.
  VyrMarshal alone(4);
  ASSERT_EQ(alone.OpenMemoryBuffer(second.GetData()), S_OK);
  ASSERT_TRUE(alone.ReadInt32(value));
  EXPECT_EQ(value, 14);
}

TEST(Marshal, ArchivesCopyOnWrite)
{
  VyrMarshal writer = Record(1, 2.0);
  const VyrByteBuffer kept = writer.GetData();
  EXPECT_TRUE(kept.IsShared());
  writer.WriteInt32(99);  // the writer's bytes change; the copy keeps what it had
  EXPECT_EQ(kept.Size() + 8, writer.GetData().Size());
  EXPECT_FALSE(kept.IsShared());
  VyrMarshal reader(4);
  ASSERT_EQ(reader.OpenMemoryBuffer(kept), S_OK);
  std::int32_t value = 0;
  double operand = 0;
  EXPECT_TRUE(reader.ReadInt32(value));
  EXPECT_TRUE(reader.ReadDouble(operand));
  EXPECT_EQ(reader.ReadNextLength(), -1);
}

TEST(Marshal, ShortAndGarbledBuffersAreRefusedAndTheReaderStaysFailed)
{
  VyrMarshal writer = Record(5, 3.0);
  writer.WriteUInt32(2);  // a count of two doubles ...
  const double pair[2] = {1.0, 2.0};
  writer.Write(pair, sizeof pair);  // ... and the doubles
  const std::vector<std::uint8_t> whole = Assemble({&writer});

  // Every cut of the buffer reads a prefix of the items and then nothing, never past the end.
  for (std::size_t cut = 0; cut < whole.size(); ++cut)
  {
    SCOPED_TRACE(cut);
    VyrMarshal reader(4);
    ASSERT_EQ(reader.OpenMemoryBuffer(whole.data(), static_cast<std::int64_t>(cut)), S_OK);
    std::int32_t number = 0;
    double operand = 0;
    std::uint32_t count = 0;
    const bool all = reader.ReadInt32(number) && reader.ReadDouble(operand) &&
                     reader.ReadCount(sizeof(double), count) && reader.ReadNextLength() == 16;
    EXPECT_FALSE(all);
    EXPECT_EQ(reader.ReadNextLength(), -1);
  }

  struct Case
  {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* problem;  // what the reader then says
  };
  const std::vector<Case> garbled = {
      {"an item longer than the buffer", {9, 0, 0, 0, 1, 2, 3}, "an item of 9 bytes runs past the end of the archive, 3 bytes left"},
      {"a length cut short", {4, 0}, "the archive ends inside the length of an item, 2 bytes left"},
      {"a huge length", {0xFF, 0xFF, 0xFF, 0x7F, 0}, "an item of 2147483647 bytes runs past the end"},
      {"a count beyond the bytes left",
       {4, 0, 0, 0, 0xFF, 0xFF, 0, 0, 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       "a count of 65535 items of 8 bytes does not fit in the 12 bytes left"},
      {"a count of the wrong width", {2, 0, 0, 0, 1, 0}, "a count is missing, or is not a 32-bit item"},
  };
  for (const Case& bad : garbled)
  {
    SCOPED_TRACE(bad.what);
    VyrMarshal reader(4);
    ASSERT_EQ(reader.OpenMemoryBuffer(bad.bytes.data(), static_cast<std::int64_t>(bad.bytes.size())), S_OK);
    EXPECT_EQ(reader.GetProblem(), "");
    std::uint32_t count = 7;
    EXPECT_FALSE(reader.ReadCount(sizeof(double), count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reader.IsFailed());
    EXPECT_NE(reader.GetProblem().find(bad.problem), std::string::npos) << reader.GetProblem();
    // Failed for good: even an item that is there is not read any more.
    EXPECT_EQ(reader.ReadNextLength(), -1);
    std::uint8_t byte = 0;
    std::uint32_t length = 1;
    EXPECT_EQ(reader.Read(&byte, length), E_FAIL);
    EXPECT_EQ(length, 0u);
  }

  // A destination too small for the item is a bad item: nothing is stored.
  VyrMarshal reader(4);
  ASSERT_EQ(reader.OpenMemoryBuffer(whole.data(), static_cast<std::int64_t>(whole.size())), S_OK);
  std::uint16_t small = 0xABCD;
  std::uint32_t length = sizeof small;
  EXPECT_EQ(reader.Read(&small, length), E_FAIL);
  EXPECT_EQ(small, 0xABCD);
  EXPECT_TRUE(reader.IsFailed());
  EXPECT_EQ(reader.GetProblem(), "an item of 4 bytes is read into room for 2 bytes");

  // A buffer of unknown length cannot be read safely.
  VyrMarshal unknown(4);
  EXPECT_EQ(unknown.OpenMemoryBuffer(whole.data(), -1), E_INVALIDARG);
  EXPECT_EQ(unknown.ReadNextLength(), -1);
  EXPECT_EQ(unknown.GetProblem(), "the archive's length is not known");
}

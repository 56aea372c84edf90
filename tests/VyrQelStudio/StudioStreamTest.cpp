// The header and the mesh-domain table of a stored studio, read from streams made item by item:
// every version's layout, and items whose length or count does not hold.
#include "VyrMarshal.h"
#include "VyrQelStMeshStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The bytes of a stream whose items the function writes.
std::vector<unsigned char> Bytes(const std::function<void(VyrMarshal&)>& write)
{
  VyrMarshal archive(VyrMarshalMode::Write);
  archive.OpenArchiving();
  write(archive);
  archive.CloseArchiving();
  std::vector<unsigned char> bytes(archive.FlushHeaderLength() + archive.FlushDataLength());
  archive.FlushMarshalHeader(bytes.data(), archive.FlushHeaderLength());
  archive.FlushMarshalData(bytes.data() + archive.FlushHeaderLength(), archive.FlushDataLength());
  return bytes;
}

// Items 1 to 5 of a stream of that version.
void WriteHeader(VyrMarshal& archive, std::uint32_t version, const std::string& text = "rules")
{
  archive.WriteUInt32(version);
  archive.WriteUInt32(77);
  if (version > 3)
  {
    archive.WriteUInt32(static_cast<std::uint32_t>(text.size()));
    if (!text.empty())
      archive.WriteText(text);
  }
  if (version > 4)
    archive.WriteInt32(3);
}

struct Reader
{
  explicit Reader(const std::vector<unsigned char>& bytes) : stream(nullptr, 1)
  {
    EXPECT_EQ(stream.SetStream(static_cast<std::uint32_t>(bytes.size()), bytes.data()), S_OK);
  }
  HRESULT Tags()
  {
    std::uint32_t* tagArray = nullptr;
    std::uint32_t* stampArray = nullptr;
    const HRESULT result = stream.GetStreamedTags(version, count, tagArray, stampArray);
    tags.reset(tagArray);
    stamps.reset(stampArray);
    return result;
  }
  VyrQelStMeshStream stream;
  std::uint32_t version = 0;
  std::uint32_t count = 0;
  std::unique_ptr<std::uint32_t[]> tags;
  std::unique_ptr<std::uint32_t[]> stamps;
};
}  // namespace

TEST(StudioStream, TheHeaderOfEachVersionReadsWhatItHolds)
{
  const struct
  {
    std::uint32_t version;
    const char* text;
    std::int32_t index;
  } cases[] = {{3, "", 0}, {4, "rules", 0}, {5, "rules", 3}, {8, "rules", 3}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.version);
    Reader reader(Bytes([&](VyrMarshal& archive) { WriteHeader(archive, c.version); }));
    std::uint32_t version = 0;
    std::uint32_t value = 0;
    VyrUnicodeString text;
    std::int32_t index = -1;
    ASSERT_EQ(reader.stream.GetHeader(version, value, text, index), S_OK);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(value, 77u);
    EXPECT_STREQ(text.ConvertToChar(), c.text);
    EXPECT_EQ(index, c.index);
  }

  // Nothing stored: zeros; a version that is not a 32-bit item: a failure.
  VyrQelStMeshStream empty(nullptr, 1);
  std::uint32_t version = 9;
  std::uint32_t value = 9;
  VyrUnicodeString text;
  std::int32_t index = 9;
  EXPECT_EQ(empty.GetHeader(version, value, text, index), S_OK);
  EXPECT_EQ(version + value + static_cast<std::uint32_t>(index), 0u);
  Reader shortVersion(Bytes([](VyrMarshal& archive) {
    archive.WriteUInt16(8);
    archive.WriteUInt32(77);
  }));
  EXPECT_EQ(shortVersion.stream.GetHeader(version, value, text, index), E_FAIL);
}

TEST(StudioStream, TheDomainTableIsReadFromVersionSevenOn)
{
  Reader six(Bytes([](VyrMarshal& archive) {
    WriteHeader(archive, 6);
    archive.WriteUInt32(0);  // partitions
  }));
  EXPECT_EQ(six.Tags(), S_OK);
  EXPECT_EQ(six.version, 6u);
  EXPECT_EQ(six.count, 0u);

  const std::uint32_t tags[] = {11, 12, 13};
  const std::uint32_t stamps[] = {4, 0, 6};
  Reader eight(Bytes([&](VyrMarshal& archive) {
    WriteHeader(archive, 8);
    archive.WriteUInt32(3);
    archive.Write(tags, sizeof tags);
    archive.Write(stamps, sizeof stamps);
    archive.WriteUInt32(0);
  }));
  ASSERT_EQ(eight.Tags(), S_OK);
  ASSERT_EQ(eight.count, 3u);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(eight.tags[i], tags[i]);
    EXPECT_EQ(eight.stamps[i], stamps[i]);
  }
}

TEST(StudioStream, ADomainTableThatDoesNotHoldIsAFailure)
{
  const std::uint32_t three[] = {1, 2, 3};
  const std::uint32_t two[] = {1, 2};
  const struct
  {
    const char* name;
    std::function<void(VyrMarshal&)> write;
  } cases[] = {
      {"a count far beyond the stream",
       [](VyrMarshal& archive) {
         WriteHeader(archive, 8);
         archive.WriteUInt32(0x40000000u);
       }},
      {"tags shorter than the count",
       [&](VyrMarshal& archive) {
         WriteHeader(archive, 8);
         archive.WriteUInt32(3);
         archive.Write(two, sizeof two);
         archive.Write(three, sizeof three);
       }},
      {"stamps shorter than the count",
       [&](VyrMarshal& archive) {
         WriteHeader(archive, 8);
         archive.WriteUInt32(3);
         archive.Write(three, sizeof three);
         archive.Write(two, sizeof two);
       }},
      {"stamps missing",
       [&](VyrMarshal& archive) {
         WriteHeader(archive, 7);
         archive.WriteUInt32(3);
         archive.Write(three, sizeof three);
       }},
      {"a count of 16 bits",
       [](VyrMarshal& archive) {
         WriteHeader(archive, 8);
         archive.WriteUInt16(3);
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Reader reader(Bytes(c.write));
    EXPECT_EQ(reader.Tags(), E_FAIL);
    EXPECT_EQ(reader.version >= 7, true);
  }
}

TEST(StudioStream, ReadingWithoutStudioIsRefused)
{
  VyrQelStMeshStream stream(nullptr, 1);
  EXPECT_EQ(stream.Stream(), E_FAIL);
  EXPECT_EQ(stream.Unstream(), E_UNEXPECTED);
  std::uint32_t length = 5;
  unsigned char* bytes = nullptr;
  EXPECT_EQ(stream.GetStream(length, bytes), S_OK);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(bytes, nullptr);
}

// The header and the mesh-domain table of a stored studio, read from streams made item by item:
// every version's layout, and items whose length or count does not hold.
#include "VyrEQelStudioOfMeshStream.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamParameterAccess.h"
#include "VyrMarshal.h"
#include "VyrObject.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelStMeshStream.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStreamServices.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrQelTessSupport.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestCoatingSpecAccess.h"
#include "VyrTestStudio.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The bytes of a stream whose items the function writes.
std::vector<unsigned char> Bytes(const std::function<void(VyrMarshal&)>& write)
{
  // Opens an archive, lets the function write its items and closes it before the lengths are asked
  // for. The result is the marshal header followed by the data in one block, the form that
  // SetStream and OpenMemoryBuffer are given in these tests.
  VyrMarshal archive(VyrMarshalMode::Write);
  archive.OpenArchiving();
  write(archive);
  archive.CloseArchiving();
  std::vector<unsigned char> bytes(archive.FlushHeaderLength() + archive.FlushDataLength());
  archive.FlushMarshalHeader(bytes.data(), archive.FlushHeaderLength());
  // The data starts right behind the header, at the offset of the header's length; the vector was
  // sized for the sum of both.
  archive.FlushMarshalData(bytes.data() + archive.FlushHeaderLength(), archive.FlushDataLength());
  return bytes;
}

// Items 1 to 5 of a stream of that version.
void WriteHeader(VyrMarshal& archive, std::uint32_t version, const std::string& text = "rules")
{
  // The number of items depends on the version: 3 writes two words, 4 adds the text's length and
  // the text, 5 adds the index 3. With an empty text only its length 0 is written, so the items
  // after it move up by one.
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

using AnsweringStudio = VyrTestAnsweringStudio<VyrQelStudioOfMesh>;

// A studio of mesh on a new mesh part of the kind, with one face partition meshed by a 3 by 2
// grid of quadrangles, exported to the host.
struct ExportedGrid
{
  // Builds from the outside in: manager, mesh part, studio, partition, grid, and the export last,
  // so that the face has a mesh domain when a stream is written.
  explicit ExportedGrid(const char* kind)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grid", kind, nullptr, part);
    // The reference taken here is the one the destructor gives back with Release.
    part->AddRef();
    test = std::make_unique<VyrTestStudio>(new AnsweringStudio(manager), part);
    face = test->AddFacePartition(1);
    test->MakeQuadGrid(face, 3, 2);
    // The faces are marked as exportable one by one before Export is called. A 3 by 2 grid has 6
    // of them, the number the stream tests look for.
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    EXPECT_EQ(Studio().Export(0), S_OK);
  }
  ~ExportedGrid()
  {
    // The studio goes first, as it was made on the part and the manager; the part and then the
    // manager follow.
    test.reset();
    part->Release();
    manager->Release();
  }
  // The cast holds because the constructor hands VyrTestStudio an AnsweringStudio, the test class
  // built on VyrQelStudioOfMesh.
  VyrQelStudioOfMesh& Studio() const { return *static_cast<VyrQelStudioOfMesh*>(test->studio); }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::unique_ptr<VyrTestStudio> test;
  VyrQelExtIStPartition2D* face = nullptr;
};

// Reads the next item as one 32-bit word and moves the archive on. The length is checked before
// reading, and the start value is none that the tests expect, so an item that was not read shows
// up.
std::uint32_t Word(VyrMarshal& archive)
{
  std::uint32_t value = 0xDEADBEEF;
  EXPECT_EQ(archive.ReadNextLength(), 4);
  archive.ReadUInt32(value);
  return value;
}

// Reads the next item as an array of words, its length in bytes divided by 4: an item of 96 bytes
// gives 24 words. At the end of the stream the length is -1 and the vector is empty.
std::vector<std::uint32_t> Words(VyrMarshal& archive)
{
  const std::int32_t length = archive.ReadNextLength();
  std::vector<std::uint32_t> values(length > 0 ? static_cast<std::size_t>(length) / 4 : 0);
  std::uint32_t bytes = static_cast<std::uint32_t>(values.size() * 4);
  EXPECT_EQ(archive.Read(values.data(), bytes), S_OK);
  return values;
}

// Wraps a mesh stream that has no studio, which is enough to read the header and the domain table.
struct Reader
{
  explicit Reader(const std::vector<unsigned char>& bytes) : stream(nullptr, 1)
  {
    EXPECT_EQ(stream.SetStream(static_cast<std::uint32_t>(bytes.size()), bytes.data()), S_OK);
  }
  HRESULT Tags()
  {
    // GetStreamedTags hands out arrays that the caller has to free. The pointers start as null and
    // go to the unique_ptrs whatever the result, so a failed call leaves nothing behind.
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
  // What a version does not store comes back as a default: version 3 has neither text nor index
  // and gives "" and 0, version 4 has the text but still index 0, and 5 and 8 give both.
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
    // Starts at -1, so that the 0 expected for versions 3 and 4 shows that the index was written
    // and not left alone.
    std::int32_t index = -1;
    ASSERT_EQ(reader.stream.GetHeader(version, value, text, index), S_OK);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(value, 77u);
    EXPECT_STREQ(text.ConvertToChar(), c.text);
    EXPECT_EQ(index, c.index);
  }

  // Nothing stored: zeros; a version that is not a 32-bit item: a failure.
  VyrQelStMeshStream empty(nullptr, 1);
  // The outputs start at 9; a sum of 0 after the call shows that they were set although the stream
  // is empty.
  std::uint32_t version = 9;
  std::uint32_t value = 9;
  VyrUnicodeString text;
  std::int32_t index = 9;
  EXPECT_EQ(empty.GetHeader(version, value, text, index), S_OK);
  EXPECT_EQ(version + value + static_cast<std::uint32_t>(index), 0u);
  Reader shortVersion(Bytes([](VyrMarshal& archive) {
    // The number 8 is a valid version, but it is written on 16 bits. The failure therefore comes
    // from the item's width and not from its value.
    archive.WriteUInt16(8);
    archive.WriteUInt32(77);
  }));
  EXPECT_EQ(shortVersion.stream.GetHeader(version, value, text, index), E_FAIL);
}

TEST(StudioStream, TheDomainTableIsReadFromVersionSevenOn)
{
  // In version 6 the item after the header is already the partition count. The call has no table
  // to read, succeeds, and reports 0 domains.
  Reader six(Bytes([](VyrMarshal& archive) {
    WriteHeader(archive, 6);
    archive.WriteUInt32(0);  // partitions
  }));
  EXPECT_EQ(six.Tags(), S_OK);
  EXPECT_EQ(six.version, 6u);
  EXPECT_EQ(six.count, 0u);

  // The table is three items: the count, the tags as one array and the stamps as another. The
  // stamp of 0 in the middle has to come through like the others.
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
  // Every case writes a sound header and then a table that fails in one place, so E_FAIL can be
  // traced to the table.
  const struct
  {
    const char* name;
    std::function<void(VyrMarshal&)> write;
  } cases[] = {
      {"a count far beyond the stream",
       [](VyrMarshal& archive) {
         WriteHeader(archive, 8);
         // At four bytes a tag, 0x40000000 tags take 2^32 bytes, which is 0 in 32-bit arithmetic.
         // The count has to be refused although such a product would look small.
         archive.WriteUInt32(0x40000000u);
       }},
      {"tags shorter than the count",
       [&](VyrMarshal& archive) {
         WriteHeader(archive, 8);
         archive.WriteUInt32(3);
         // Two tags are 8 bytes where a count of 3 calls for 12. The next case does the same to
         // the stamps.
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
         // Version 7 has the table too, so leaving out the stamps fails there as it would in
         // version 8.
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
    // The version is given back even though the table fails, since it is read before the table.
    EXPECT_EQ(reader.version >= 7, true);
  }
}

// Without a studio there is nothing to write and nothing to read into, and the two directions
// answer with different codes.
TEST(StudioStream, ReadingWithoutStudioIsRefused)
{
  VyrQelStMeshStream stream(nullptr, 1);
  EXPECT_EQ(stream.Stream(), E_FAIL);
  EXPECT_EQ(stream.Unstream(), E_UNEXPECTED);
  // Starts at 5 to show that the length is written: with nothing stored, GetStream succeeds and
  // gives length 0 and no bytes.
  std::uint32_t length = 5;
  unsigned char* bytes = nullptr;
  EXPECT_EQ(stream.GetStream(length, bytes), S_OK);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(bytes, nullptr);
}

TEST(StudioStream, AFacePartitionListsItsFacesByNodeTagsOnlyInASolidPart)
{
  // The level goes to the stream's constructor: 1 is tried on a "2D" part and 2 on a "3D" part.
  // The faces' node tags are expected at level 2 only.
  for (const int level : {1, 2})
  {
    SCOPED_TRACE(level);
    ExportedGrid grid(level == 2 ? "3D" : "2D");
    VyrQelStMeshStream writer(&grid.Studio(), static_cast<std::uint16_t>(level));
    ASSERT_EQ(writer.Stream(), S_OK);
    std::uint32_t length = 0;
    unsigned char* raw = nullptr;
    ASSERT_EQ(writer.GetStream(length, raw), S_OK);
    // GetStream gives up the buffer to its caller; the unique_ptr frees it with delete[] at the
    // end of the pass. The archive below reads from it, so it has to live that long.
    const std::unique_ptr<unsigned char[]> bytes(raw);
    ASSERT_GT(length, 0u);

    // From here the stream is read strictly in order. Each Word or Words call consumes one item,
    // so the calls whose result is dropped are needed to keep the later ones aligned.
    VyrMarshal archive(VyrMarshalMode::Read);
    ASSERT_EQ(archive.OpenMemoryBuffer(bytes.get(), length), S_OK);
    EXPECT_EQ(Word(archive), VyrQelStMeshStream::kVersion);
    EXPECT_EQ(Word(archive), 0u);  // no stream parameters
    EXPECT_EQ(Word(archive), 0u);  // no text
    EXPECT_EQ(Word(archive), 0u);  // index
    ASSERT_EQ(Word(archive), 1u);  // one partition with a mesh domain
    // Kept for later: the partition's entry has to name the same domain as the table does. If the
    // table were empty, at(0) would throw instead of reading past the end.
    const std::uint32_t domainTag = Words(archive).at(0);
    Words(archive);
    ASSERT_EQ(Word(archive), 1u);  // partitions
    EXPECT_EQ(Word(archive), 1u);  // tag
    EXPECT_EQ(Word(archive), 2u);  // dimension
    EXPECT_EQ(Word(archive), 0u);  // fathers
    EXPECT_EQ(Word(archive), domainTag);
    Word(archive);  // time stamp
    Word(archive);  // state
    // The number of blocks decides what follows. With 0 the face count comes next; with 1 the
    // connectivity and the node tags stand in between.
    const std::uint32_t blocks = Word(archive);
    if (level == 1)
      EXPECT_EQ(blocks, 0u);
    else
    {
      ASSERT_EQ(blocks, 1u);
      EXPECT_EQ(Word(archive), static_cast<std::uint32_t>(VyrQelStudioConnectivityQd4));
      const std::vector<std::uint32_t> tags = Words(archive);
      // Six quadrangles of four nodes make 24 tags, with shared nodes repeated. Each tag has to
      // find a node in the manager's own mesh.
      ASSERT_EQ(tags.size(), 24u);
      for (const std::uint32_t tag : tags)
        EXPECT_NE(grid.manager->GetMesh()->FindNode(static_cast<int>(tag)), nullptr);
    }
    EXPECT_EQ(Word(archive), 6u);  // faces
    Word(archive);  // domain stamp
    EXPECT_EQ(Word(archive), 0u);  // spec supports
    for (int list = 0; list < 4; ++list)
      EXPECT_EQ(Word(archive), 0u);  // frozen nodes, edges, faces, moved nodes
    // A length of -1 marks the end, so nothing follows the moved node count, and none of the reads
    // above failed.
    EXPECT_EQ(archive.ReadNextLength(), -1);
    EXPECT_FALSE(archive.IsFailed());
  }
}

namespace
{
// The stream with its item `which` (from 0) replaced by a 32-bit value, every other item kept.
std::vector<unsigned char> WithItem(const unsigned char* bytes, std::uint32_t length, int which, std::uint32_t value)
{
  // ReadNextLength looks at the next item without moving on, which is why it can be asked twice in
  // a pass: once to see whether there is an item and once to size the buffer.
  VyrMarshal in(VyrMarshalMode::Read);
  EXPECT_EQ(in.OpenMemoryBuffer(bytes, length), S_OK);
  return Bytes([&](VyrMarshal& out) {
    for (int item = 0; in.ReadNextLength() >= 0; ++item)
    {
      // One byte more than the item, so that the buffer is not empty even for an item of length 0.
      // Read then sets size to the item's real length, and that many bytes are copied.
      std::vector<unsigned char> data(static_cast<std::size_t>(in.ReadNextLength()) + 1);
      std::uint32_t size = static_cast<std::uint32_t>(data.size());
      in.Read(data.data(), size);
      // An index that matches no item leaves the content of the stream as it was.
      if (item == which)
        out.WriteUInt32(value);
      else
        out.Write(data.data(), size);
    }
  });
}
}  // namespace

TEST(StudioStream, TheComponentTellsWhetherTheStoredStudioCanBeReplayed)
{
  ExportedGrid grid("2D");
  // The component has to stand on the part under the name "Mesh" before the stream of that name is
  // asked for two steps below.
  VyrObject* holder = new VyrObject("VyrQelStreamTestComponent");
  ASSERT_EQ(grid.part->SetComponent("Mesh", holder), S_OK);
  holder->Release();
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(grid.part, "Mesh", 1);
  ASSERT_NE(stream, nullptr);
  // Made without a source, so the first calls show what is refused before the studio is given by
  // SetSourceObject.
  auto* component = new VyrEQelStudioOfMeshStream();
  VyrQelStreamStatus status = VyrQelStreamNone;
  EXPECT_EQ(component->CheckStream(stream, status), E_UNEXPECTED);  // no studio yet
  EXPECT_EQ(component->Init(nullptr, nullptr), E_INVALIDARG);
  ASSERT_EQ(component->SetSourceObject(grid.test->studio, 0), S_OK);

  // Nothing stored: nothing to replay, and no failure.
  EXPECT_EQ(component->CheckStream(stream, status), S_OK);
  EXPECT_EQ(status, VyrQelStreamUnusable);
  EXPECT_EQ(component->UnStream(stream, status), S_OK);
  EXPECT_EQ(status, VyrQelStreamUnusable);

  ASSERT_EQ(component->Stream(stream, status), S_OK);
  std::uint32_t length = 0;
  const unsigned char* stored = nullptr;
  ASSERT_EQ(stream->GetBuffer(length, stored), S_OK);
  ASSERT_GT(length, 0u);
  // Takes a copy, because the buffer behind the stored pointer belongs to the stream and is
  // replaced by SetBuffer in the cases below.
  const std::vector<unsigned char> written(stored, stored + length);
  EXPECT_EQ(component->CheckStream(stream, status), S_OK);
  EXPECT_EQ(status, VyrQelStreamUsable);

  // The domain's stamp as stored (item 6): another one means the domain changed since; a stamp of
  // 0 never counts as a change; an unreadable table means no replay.
  const std::uint32_t current = static_cast<VyrQelMeshDomain*>(grid.face->GetExported())->GetStamp();
  const struct
  {
    std::uint32_t stamp;
    VyrQelStreamStatus status;
  } cases[] = {{current, VyrQelStreamUsable}, {current + 1, VyrQelStreamDomainsChanged}, {0, VyrQelStreamUsable}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.stamp);
    // Every case starts from the stream as first written, so the changed stamps do not add up from
    // one case to the next.
    const std::vector<unsigned char> bytes = WithItem(written.data(), length, 6, c.stamp);
    ASSERT_EQ(stream->SetBuffer(static_cast<std::uint32_t>(bytes.size()), bytes.data()), S_OK);
    EXPECT_EQ(component->CheckStream(stream, status), S_OK);
    EXPECT_EQ(status, c.status);
  }
  // Forty bytes cannot hold the table. CheckStream still returns S_OK and tells the outcome
  // through the status alone.
  const std::vector<unsigned char> cut(written.begin(), written.begin() + 40);
  ASSERT_EQ(stream->SetBuffer(static_cast<std::uint32_t>(cut.size()), cut.data()), S_OK);
  EXPECT_EQ(component->CheckStream(stream, status), S_OK);
  EXPECT_EQ(status, VyrQelStreamUnusable);

  // The other two operations of the protocol are not the studio's, and it has no topology version.
  EXPECT_EQ(component->UnStreamSoftwareConfiguration(stream), E_NOTIMPL);
  EXPECT_EQ(component->UnStreamResult(stream, status), E_NOTIMPL);
  EXPECT_EQ(component->GetStreamTopologyVersion(stream), 0u);
  EXPECT_EQ(component->Reset(), S_OK);
  component->Release();
  stream->Release();
}

namespace
{
// A partition manager that keeps the partitions as they are and knows every streamed tag as it
// stands.
struct KeepingManager : VyrQelStudioPartitionManager
{
  // Answers each tag with itself, so an entry streamed with tag 1 finds the studio's partition 1.
  // The tests that expect a partition to be kept depend on this.
  unsigned int GetNewTag(unsigned int tag) override { return tag; }
};

// Gives the grid's studio a keeping partition manager, which the studio then holds.
HRESULT KeepPartitions(ExportedGrid& grid)
{
  // After the studio has taken the manager, the local reference is given up. The tests later set
  // the manager to null to take it away again.
  auto* manager = new KeepingManager();
  const HRESULT result = grid.Studio().SetPartitionManager(manager);
  manager->Release();
  return result;
}
}  // namespace

TEST(StudioStream, ACountBeyondTheBytesLeftFailsTheRead)
{
  // The items of the grid's stream, from 0: the version (0) to the domain table (6), the partition
  // count (7), the partition entry (8 to 16) with its block count (14), the specification supports (17),
  // then the frozen node, edge and face counts (18 to 20) and the moved node count (21).
  const struct
  {
    // Item -1 is the control: the stream goes back unchanged and has to be read, which shows that
    // the other failures come from the replaced count. Items 17 to 21 are 0 as written, with
    // nothing behind them but the other counts, so their large values have no bytes to stand on.
    int item;
    std::uint32_t value;
  } cases[] = {{-1, 0},           {7, 0xFFFFFFFFu},  {14, 0xFFFFFFFFu}, {17, 0x40000000u},
               {18, 0x7FFFFFFFu}, {19, 0x40000000u}, {20, 0x20000000u}, {21, 0x10000000u}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.item);
    // A fresh grid for each case, since reading changes the studio it is done on.
    ExportedGrid grid("2D");
    ASSERT_EQ(KeepPartitions(grid), S_OK);

    VyrQelStMeshStream writer(&grid.Studio(), 1);
    ASSERT_EQ(writer.Stream(), S_OK);
    std::uint32_t length = 0;
    unsigned char* raw = nullptr;
    ASSERT_EQ(writer.GetStream(length, raw), S_OK);
    const std::unique_ptr<unsigned char[]> bytes(raw);
    const std::vector<unsigned char> changed =
        c.item < 0 ? std::vector<unsigned char>(bytes.get(), bytes.get() + length)
                   : WithItem(bytes.get(), length, c.item, c.value);

    // The stream is read back into the studio that wrote it, so apart from the replaced count the
    // entry and the studio agree.
    VyrQelStMeshStream reader(&grid.Studio(), 1);
    ASSERT_EQ(reader.SetStream(static_cast<std::uint32_t>(changed.size()), changed.data()), S_OK);
    const HRESULT read = reader.Unstream();
    if (c.item < 0)
      EXPECT_TRUE(SUCCEEDED(read));
    else
      EXPECT_EQ(read, E_FAIL);
    grid.Studio().SetPartitionManager(nullptr);
  }
}

namespace
{
// The first `count` items of a stream.
std::vector<unsigned char> FirstItems(const unsigned char* bytes, std::uint32_t length, int count)
{
  // Copies items until the count is reached or the input ends. Bytes closes the new archive
  // properly, so the result is a sound archive that just has fewer items.
  VyrMarshal in(VyrMarshalMode::Read);
  EXPECT_EQ(in.OpenMemoryBuffer(bytes, length), S_OK);
  return Bytes([&](VyrMarshal& out) {
    for (int item = 0; item < count && in.ReadNextLength() >= 0; ++item)
    {
      std::vector<unsigned char> data(static_cast<std::size_t>(in.ReadNextLength()) + 1);
      std::uint32_t size = static_cast<std::uint32_t>(data.size());
      in.Read(data.data(), size);
      out.Write(data.data(), size);
    }
  });
}

int CountItems(const unsigned char* bytes, std::uint32_t length)
{
  // Each item has to be read, though its bytes are dropped, because reading is what moves the
  // archive to the next one.
  VyrMarshal in(VyrMarshalMode::Read);
  EXPECT_EQ(in.OpenMemoryBuffer(bytes, length), S_OK);
  int count = 0;
  for (; in.ReadNextLength() >= 0; ++count)
  {
    std::vector<unsigned char> data(static_cast<std::size_t>(in.ReadNextLength()) + 1);
    std::uint32_t size = static_cast<std::uint32_t>(data.size());
    in.Read(data.data(), size);
  }
  return count;
}
}  // namespace

// A stream cut after any of its items, but the last, is malformed: every one of them fails the read.
TEST(StudioStream, AStreamCutShortAnywhereFailsTheRead)
{
  // The stream is written once, from a studio of its own, and then cut in a different place for
  // each pass of the loop.
  ExportedGrid source("2D");
  ASSERT_EQ(KeepPartitions(source), S_OK);
  VyrQelStMeshStream writer(&source.Studio(), 1);
  ASSERT_EQ(writer.Stream(), S_OK);
  std::uint32_t length = 0;
  unsigned char* raw = nullptr;
  ASSERT_EQ(writer.GetStream(length, raw), S_OK);
  const std::unique_ptr<unsigned char[]> bytes(raw);
  source.Studio().SetPartitionManager(nullptr);
  const int items = CountItems(bytes.get(), length);
  // The grid's stream has items 0 to 21. The check guards the loop below: were the stream nearly
  // empty, the loop would pass without trying the later cuts.
  ASSERT_GT(items, 20);
  for (int kept = 1; kept <= items; ++kept)
  {
    SCOPED_TRACE(kept);
    // Each cut is read into a new grid equal to the source. The last pass keeps all items and has
    // to succeed, which shows that the failures before it are due to the cut.
    ExportedGrid grid("2D");
    ASSERT_EQ(KeepPartitions(grid), S_OK);
    const std::vector<unsigned char> cut = FirstItems(bytes.get(), length, kept);
    VyrQelStMeshStream reader(&grid.Studio(), 1);
    ASSERT_EQ(reader.SetStream(static_cast<std::uint32_t>(cut.size()), cut.data()), S_OK);
    const HRESULT read = reader.Unstream();
    if (kept == items)
      EXPECT_TRUE(SUCCEEDED(read));
    else
      EXPECT_EQ(read, E_FAIL);
    grid.Studio().SetPartitionManager(nullptr);
  }
}

TEST(StudioStream, AnEntryThatNamesTheDomainOfAnotherPartitionLeavesItToThatPartition)
{
  // A manager that knows no streamed tag: the grid's entry goes into a work partition that is
  // discarded, while the grid's own partition, which holds the domain, is emptied for remeshing.
  ExportedGrid grid("2D");
  // The base class is used in place of KeepingManager, so tag 1 of the stream is not matched to
  // the studio's partition 1.
  auto* manager = new VyrQelStudioPartitionManager();
  ASSERT_EQ(grid.Studio().SetPartitionManager(manager), S_OK);
  manager->Release();
  VyrQelStMeshStream stream(&grid.Studio(), 1);
  // The same object writes and then reads: Stream leaves its bytes in it, and Unstream takes them
  // without a SetStream in between.
  ASSERT_EQ(stream.Stream(), S_OK);
  EXPECT_EQ(stream.Unstream(), S_OK);
  EXPECT_EQ(grid.face->GetNumberOf(VyrQelStTypeFace), 0);
  grid.Studio().SetPartitionManager(nullptr);
}

TEST(StudioStream, APartitionWhoseFatherCountChangedIsReplacedAndDiscarded)
{
  // The grid's entry as streamed names one father where the face has none: the face leaves the
  // tag register and the studio, and the entry is read into a work partition that goes too.
  ExportedGrid grid("2D");
  ASSERT_EQ(KeepPartitions(grid), S_OK);
  VyrQelStMeshStream writer(&grid.Studio(), 1);
  ASSERT_EQ(writer.Stream(), S_OK);
  std::uint32_t length = 0;
  unsigned char* raw = nullptr;
  ASSERT_EQ(writer.GetStream(length, raw), S_OK);
  const std::unique_ptr<unsigned char[]> bytes(raw);

  // Item 10 is the entry's father count.
  VyrMarshal in(VyrMarshalMode::Read);
  ASSERT_EQ(in.OpenMemoryBuffer(bytes.get(), length), S_OK);
  // Rewrites the stream by hand because one item has to become three: the father count, the array
  // of father tags and the array of attribute bytes. The rest is copied as it stands.
  const std::vector<unsigned char> changed = Bytes([&](VyrMarshal& out) {
    for (int item = 0; in.ReadNextLength() >= 0; ++item)
    {
      std::vector<unsigned char> data(static_cast<std::size_t>(in.ReadNextLength()) + 1);
      std::uint32_t size = static_cast<std::uint32_t>(data.size());
      in.Read(data.data(), size);
      if (item != 10)
      {
        out.Write(data.data(), size);
        continue;
      }
      // The count goes from 0 to 1, and that alone sets the entry against the face, which was made
      // without a father. The studio has no partition of tag 5.
      const std::uint32_t father = 5;
      const unsigned char attribute = 0;
      out.WriteUInt32(1);
      out.Write(&father, sizeof father);
      out.Write(&attribute, sizeof attribute);
    }
  });

  VyrQelExtIStPartition2D* face = grid.face;
  // The read takes the face out of the studio. This reference keeps the object alive for the
  // checks on it below, and is given back after them.
  face->AddRef();
  ASSERT_EQ(grid.Studio().GetPartition(1), face);
  VyrQelStMeshStream reader(&grid.Studio(), 1);
  ASSERT_EQ(reader.SetStream(static_cast<std::uint32_t>(changed.size()), changed.data()), S_OK);
  EXPECT_EQ(reader.Unstream(), S_OK);
  // The old face is left with tag 0, no studio and no faces, and the studio has no partition in
  // its place. The read still counts as a success.
  EXPECT_EQ(face->GetTag(), 0u);
  EXPECT_FALSE(face->IsConnected());
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(grid.Studio().GetPartition(1), nullptr);
  EXPECT_EQ(grid.Studio().GetFirstPartition(), nullptr);
  face->Release();
  grid.Studio().SetPartitionManager(nullptr);
}

namespace
{
// The stream with each item given to `edit` (its number from 0 and its bytes), which writes what
// takes its place, if anything.
std::vector<unsigned char>
Rewritten(const std::vector<unsigned char>& bytes,
          const std::function<void(int, const std::vector<unsigned char>&, VyrMarshal&)>& edit)
{
  // The general form of the item copy: the function may write the item back, write another, write
  // several or write nothing, which drops it. The numbers it gets are those of the input, so
  // dropping an item does not shift the ones after it.
  VyrMarshal in(VyrMarshalMode::Read);
  EXPECT_EQ(in.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  return Bytes([&](VyrMarshal& out) {
    for (int item = 0; in.ReadNextLength() >= 0; ++item)
    {
      std::vector<unsigned char> data(static_cast<std::size_t>(in.ReadNextLength()) + 1);
      std::uint32_t size = static_cast<std::uint32_t>(data.size());
      in.Read(data.data(), size);
      // Cuts off the spare byte, so that the function sees the item's exact length; some tests
      // tell items apart by a size of 1 or 4.
      data.resize(size);
      edit(item, data, out);
    }
  });
}

void Keep(const std::vector<unsigned char>& data, VyrMarshal& out)
{
  // Writes the item back as raw bytes; a word copied this way keeps its length of four bytes.
  out.Write(data.data(), static_cast<std::uint32_t>(data.size()));
}

// The studio's stream as it writes it now.
std::vector<unsigned char> Written(VyrQelStudioOfMesh& studio)
{
  VyrQelStMeshStream writer(&studio, 1);
  EXPECT_EQ(writer.Stream(), S_OK);
  std::uint32_t length = 0;
  unsigned char* raw = nullptr;
  EXPECT_EQ(writer.GetStream(length, raw), S_OK);
  // Owns the buffer from GetStream. The returned vector is built from it before the local is
  // destroyed.
  const std::unique_ptr<unsigned char[]> owned(raw);
  return std::vector<unsigned char>(raw, raw + length);
}

HRESULT Read(VyrQelStudioOfMesh& studio, const std::vector<unsigned char>& bytes)
{
  // Uses a reader of its own, apart from the one that wrote, and returns the result of Unstream
  // for the test to judge.
  VyrQelStMeshStream reader(&studio, 1);
  EXPECT_EQ(reader.SetStream(static_cast<std::uint32_t>(bytes.size()), bytes.data()), S_OK);
  return reader.Unstream();
}
}  // namespace

TEST(StudioStream, AStreamThatDisagreesWithTheStudioFailsTheRead)
{
  // Items of the grid's stream: the version (0), the entry's dimension (9).
  const struct
  {
    const char* name;
    int item;
    std::uint32_t value;
  } cases[] = {{"a version after the last", 0, VyrQelStMeshStream::kVersion + 1},
               {"a version 0", 0, 0},
               {"an edge where the studio has a face", 9, 1},
               {"a dimension beyond volumes", 9, 4}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ExportedGrid grid("2D");
    ASSERT_EQ(KeepPartitions(grid), S_OK);
    // One item is replaced and the others are kept, so each failure has a single cause.
    const std::vector<unsigned char> changed = Rewritten(
        Written(grid.Studio()), [&](int item, const std::vector<unsigned char>& data, VyrMarshal& out) {
          if (item == c.item)
            out.WriteUInt32(c.value);
          else
            Keep(data, out);
        });
    EXPECT_EQ(Read(grid.Studio(), changed), E_FAIL);
    grid.Studio().SetPartitionManager(nullptr);
  }
}

TEST(StudioStream, AVersionTwoStreamCountsFathersOnSixteenBits)
{
  // The grid's stream as version 2 wrote it: no header text, index or domain table, a 16-bit
  // father count, and nothing after the specification supports. The face is taken as streamed.
  ExportedGrid grid("2D");
  ASSERT_EQ(KeepPartitions(grid), S_OK);
  // Goes by the item numbers of the present layout. Items 2 to 6 are the text length, the index
  // and the three parts of the domain table; with them and items 18 to 21 left out, 13 items
  // remain.
  const std::vector<unsigned char> two = Rewritten(
      Written(grid.Studio()), [](int item, const std::vector<unsigned char>& data, VyrMarshal& out) {
        if (item == 0)
          out.WriteUInt32(2);
        else if (item == 10)
          out.WriteUInt16(0);
        else if ((item >= 2 && item <= 6) || item > 17)
          return;
        else
          Keep(data, out);
      });
  EXPECT_EQ(Read(grid.Studio(), two), S_OK);
  // The partition of tag 1 is still the same object with its 6 faces: the old layout led to a
  // match and not to a replacement.
  EXPECT_EQ(grid.Studio().GetPartition(1), grid.face);
  EXPECT_EQ(grid.face->GetNumberOf(VyrQelStTypeFace), 6);
  grid.Studio().SetPartitionManager(nullptr);
}

namespace
{
// A studio of mesh on a new surface mesh part: a line partition (tag 2) bounding a face partition
// (tag 1) meshed by a 2 by 2 grid and exported.
struct BoundedGrid
{
  // Makes the line before the face, because the face takes it as its father, and sets the keeping
  // manager last, once the grid is exported.
  BoundedGrid()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grid", "2D", nullptr, part);
    part->AddRef();
    test = std::make_unique<VyrTestStudio>(new AnsweringStudio(manager), part);
    line = test->AddLinePartition(2);
    face = test->AddFacePartition(1, line);
    test->MakeQuadGrid(face, 2, 2);
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    EXPECT_EQ(Studio().Export(0), S_OK);
    auto* keeping = new KeepingManager();
    EXPECT_EQ(Studio().SetPartitionManager(keeping), S_OK);
    keeping->Release();
  }
  ~BoundedGrid()
  {
    // Takes the partition manager away while the studio still exists, then lets go of the studio,
    // the part and the manager in that order.
    Studio().SetPartitionManager(nullptr);
    test.reset();
    part->Release();
    manager->Release();
  }
  VyrQelStudioOfMesh& Studio() const { return *static_cast<VyrQelStudioOfMesh*>(test->studio); }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::unique_ptr<VyrTestStudio> test;
  VyrQelExtIStPartition1D* line = nullptr;
  VyrQelExtIStPartition2D* face = nullptr;
};
}  // namespace

TEST(StudioStream, AFaceWhoseFatherChangedIsRebuiltOrReplaced)
{
  // The face's one father as streamed: its attribute byte (the only one-byte item of the stream)
  // and its tag just before.
  const struct
  {
    const char* name;
    bool reorient;
    std::uint32_t fatherTag;
    bool replaced;
  } cases[] = {{"the same father", false, 2, false},
               {"the same father, the other way", true, 2, false},
               {"a father the studio does not have", false, 77, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    BoundedGrid grid;
    ASSERT_EQ(grid.face->GetNumberOfFathers(), 1u);
    VyrQelExtIStPartition2D* face = grid.face;
    // In the last case the studio gives the face up; the reference keeps it alive until it has
    // been checked.
    face->AddRef();
    const std::vector<unsigned char> bytes = Written(grid.Studio());
    int attribute = -1;
    // A pass that only looks: nothing is written and the result is dropped. It notes the number of
    // the item that is one byte long, which is the father's attribute.
    Rewritten(bytes, [&](int item, const std::vector<unsigned char>& data, VyrMarshal&) {
      if (data.size() == 1)
        attribute = item;
    });
    ASSERT_GT(attribute, 0);
    const std::vector<unsigned char> changed =
        Rewritten(bytes, [&](int item, const std::vector<unsigned char>& data, VyrMarshal& out) {
          if (item == attribute && c.reorient)
          {
            // Flips the two lowest bits, so that 1 becomes 2 and 2 becomes 1; the other bits stay.
            const unsigned char flipped = static_cast<unsigned char>(data[0] ^ 0x3);
            out.Write(&flipped, 1);
          }
          else if (item == attribute - 1)
            out.WriteUInt32(c.fatherTag);
          else
            Keep(data, out);
        });
    EXPECT_EQ(Read(grid.Studio(), changed), S_OK);
    // Another direction or another father both cost the face its mesh, 0 faces where 2 by 2 made
    // 4. The direction alone leaves the partition with tag 1 in the studio, while an unknown
    // father takes away its tag and its place.
    const bool rebuilt = c.reorient || c.replaced;
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), rebuilt ? 0 : 4);
    EXPECT_EQ(face->GetTag(), c.replaced ? 0u : 1u);
    EXPECT_EQ(grid.Studio().GetPartition(1), c.replaced ? nullptr : face);
    face->Release();
  }
}

TEST(StudioStream, APartitionTheStreamDoesNotNameIsUnfrozenAndEmptied)
{
  // A frozen face partition made after the stream was written: the read leaves it to be meshed
  // again, unfrozen, and takes the streamed face as it was.
  ExportedGrid grid("2D");
  ASSERT_EQ(KeepPartitions(grid), S_OK);
  const std::vector<unsigned char> bytes = Written(grid.Studio());
  // Made after the bytes were taken, so tag 3 does not occur in them.
  VyrQelExtIStPartition2D* later = grid.test->AddFacePartition(3);
  grid.test->MakeQuadGrid(later, 1, 1);
  later->Freeze();
  // Makes sure that the partition really is frozen before the read; otherwise the check after it
  // would prove nothing.
  ASSERT_TRUE(later->IsFrozen());
  EXPECT_EQ(Read(grid.Studio(), bytes), S_OK);
  EXPECT_FALSE(later->IsFrozen());
  EXPECT_EQ(later->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(grid.face->GetNumberOf(VyrQelStTypeFace), 6);
  grid.Studio().SetPartitionManager(nullptr);
}

namespace
{
// The rule sets of the test's mesher: by index, a value and a rules text, as the stream component
// asks them.
struct StreamSets
{
  // The index in force, the value and the text for each index, and the value in force. The last
  // stands apart from the table, so that a case can set it against the value stored at the index.
  int index = 0;
  std::map<int, unsigned> values;
  std::map<int, std::string> texts;
  unsigned current = 0;
};
// A global, because the extension object is not created by the test and so cannot be handed its
// data. Each case replaces it as a whole before the stream is checked.
StreamSets gStreamSets;
}  // namespace

class VyrTestStudioStreamSets : public VyrIQelStreamParameterAccess
{
  VYR_DECLARE_CLASS(VyrTestStudioStreamSets)

public:
  int GetIndex() override { return gStreamSets.index; }
  HRESULT GetValue(int index, unsigned int& value) override
  {
    // An index without a value gives 0 and E_INVALIDARG, so the output is set in both cases.
    // GetName leaves its text alone when it fails.
    const auto found = gStreamSets.values.find(index);
    value = found == gStreamSets.values.end() ? 0u : found->second;
    return found == gStreamSets.values.end() ? E_INVALIDARG : S_OK;
  }
  HRESULT GetName(int index, VyrUnicodeString& text) override
  {
    const auto found = gStreamSets.texts.find(index);
    if (found == gStreamSets.texts.end())
      return E_INVALIDARG;
    text = VyrUnicodeString(found->second.c_str());
    return S_OK;
  }
  HRESULT GetCurrentIndex(int& index) override
  {
    index = gStreamSets.index;
    return S_OK;
  }
  HRESULT GetCurrentValue(unsigned int& value) override
  {
    value = gStreamSets.current;
    return S_OK;
  }
};

// Ties the extension to objects of the class name VyrTestStreamedStudioObj. The test creates its
// mesher under that same name, and through it the parameter access is found.
VYR_DEFINE_EXTENSION(VyrTestStudioStreamSets, VyrIQelStreamParameterAccess, "VyrTestStreamedStudioObj");
VYR_REGISTER_BOA(VyrIQelStreamParameterAccess, VyrTestStudioStreamSets);

TEST(StudioStream, TheComponentReplaysOnlyAStreamOfTheSameRules)
{
  // Streams of value 77 and text "rules" (and index 3 from version 5 on), checked by the studio
  // stream component of a mesher whose rule sets the table gives.
  const struct
  {
    const char* name;
    std::uint32_t version;
    StreamSets sets;
    VyrQelStreamStatus status;
  } cases[] = {
      {"the same rules at the streamed index", 8, {0, {{3, 77}}, {{3, "rules"}}, 0}, VyrQelStreamUsable},
      {"another value at the streamed index", 8, {0, {{3, 78}}, {{3, "rules"}}, 0}, VyrQelStreamUnusable},
      {"another text at the streamed index", 5, {0, {{3, 77}}, {{3, "other"}}, 0}, VyrQelStreamUnusable},
      {"an old stream, the same value at index 0", 4, {0, {{0, 77}}, {}, 0}, VyrQelStreamUsable},
      {"an old stream, another value at index 0", 4, {0, {{0, 76}}, {}, 0}, VyrQelStreamUnusable},
      {"an old stream, the same rules at index 2", 4, {2, {{2, 5}}, {{2, "rules"}}, 5}, VyrQelStreamUsable},
      {"an old stream, another value in force", 4, {2, {{2, 5}}, {{2, "rules"}}, 6}, VyrQelStreamUnusable},
      {"an old stream, another text at index 2", 3, {2, {{2, 5}}, {{2, "other"}}, 5}, VyrQelStreamUnusable},
      {"an old stream, no index in force", 4, {-1, {}, {}, 0}, VyrQelStreamReading},
  };
  // One grid, one stream and one component serve all cases, as the check reads and does not change
  // the studio. The rule sets and the stored bytes are what each case replaces.
  ExportedGrid grid("2D");
  VyrObject* holder = new VyrObject("VyrQelStreamTestComponent");
  ASSERT_EQ(grid.part->SetComponent("Mesh", holder), S_OK);
  holder->Release();
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(grid.part, "Mesh", 1);
  ASSERT_NE(stream, nullptr);
  auto* mesher = new VyrObject("VyrTestStreamedStudioObj", "VyrQelSurfaceRulesMesher_Memory");
  VyrIQelStreamComponent* component = nullptr;
  // The component is reached through the mesher, not made directly as in the other tests, so that
  // it can find the rule sets of that object.
  ASSERT_EQ(mesher->QueryInterface(IID_VyrIQelStreamComponent, reinterpret_cast<void**>(&component)), S_OK);
  ASSERT_EQ(component->SetSourceObject(grid.test->studio, 0), S_OK);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    gStreamSets = c.sets;
    const std::vector<unsigned char> bytes = Bytes([&](VyrMarshal& archive) {
      WriteHeader(archive, c.version);
      // The domain table exists from version 7 on, so in this table of cases only the streams of
      // version 8 carry its count.
      if (c.version > 6)
        archive.WriteUInt32(0);  // no mesh domains
      archive.WriteUInt32(0);    // no partitions
    });
    ASSERT_EQ(stream->SetBuffer(static_cast<std::uint32_t>(bytes.size()), bytes.data()), S_OK);
    VyrQelStreamStatus status = VyrQelStreamNone;
    EXPECT_EQ(component->CheckStream(stream, status), S_OK);
    EXPECT_EQ(status, c.status);
  }
  // Lets go of the source before the component and the mesher are released.
  component->ResetSource();
  component->Release();
  mesher->Release();
  stream->Release();
}

TEST(StudioStream, ANodeMovedOffItsSupportIsPutBackWhereItWasMoved)
{
  // A studio of mesh on the flat plate, meshed by a 2 by 2 grid of squares; its middle node was
  // moved 1 above the plate (its host node there) while its place on the plate stayed.
  const std::unique_ptr<VyrQelTessSupport> support(VyrTestSupportOf(VyrTestBodies::Plate()));
  ASSERT_NE(support, nullptr);
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart("plate", "2D", nullptr, part);
  part->AddRef();
  {
    // The block ends the studio's life before the part and the manager are released below.
    VyrTestStudio test(new AnsweringStudio(manager), part);
    auto& studio = *static_cast<VyrQelStudioOfMesh*>(test.studio);
    studio.SetGeomSupport(support.get());
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
      {
        // Nodes stand at 10, 20 and 30 in both directions, row by row, so node 3 * j + i has
        // indices i and j. The middle one is number 4, at (20, 20).
        const double xyz[3] = {10.0 * (i + 1), 10.0 * (j + 1), 0.0};
        VyrQel2DPointOnSupport point(support.get(), xyz);
        // The point has to be located on the plate before a node can be made from it.
        ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
        VyrQelStNode* node = nullptr;
        ASSERT_EQ(face->CreateNode(&point, node), S_OK);
        nodes.push_back(node);
      }
    // Lists the corners of each square in turn around it: the first one takes nodes 0, 1, 4 and 3.
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        test.AddFace(face, {nodes[3 * j + i], nodes[3 * j + i + 1], nodes[3 * (j + 1) + i + 1],
                            nodes[3 * (j + 1) + i]});
    VyrQelStNode* middle = nodes[4];
    const double above[3] = {20.0, 20.0, 1.0};
    {
      // Works on a clone of the node's position: the coordinates are raised, while the place on
      // the plate comes along from the original. The mark for being off the geometry is set
      // separately after it.
      const std::unique_ptr<VyrQelPointOnSupport> moved(middle->GetPosition()->Clone());
      moved->SetCoordinates(above);
      middle->SetPosition(moved.get());
    }
    middle->SetOutsideGeometry();
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    ASSERT_EQ(studio.Export(0), S_OK);
    // The tag comes from the export and is therefore read after it. The stream names the node by
    // it.
    const std::uint32_t tag = static_cast<std::uint32_t>(middle->GetExternalTag());
    ASSERT_NE(tag, 0u);
    auto* keeping = new KeepingManager();
    ASSERT_EQ(studio.SetPartitionManager(keeping), S_OK);
    keeping->Release();

    // The stream ends with the moved node: its tag and its place on the plate.
    const std::vector<unsigned char> bytes = Written(studio);
    std::vector<std::vector<unsigned char>> items;
    // A pass that collects the items and drops the result, since the ones of interest are counted
    // from the end.
    Rewritten(bytes,
              [&](int, const std::vector<unsigned char>& data, VyrMarshal&) { items.push_back(data); });
    ASSERT_GE(items.size(), 3u);
    const std::vector<unsigned char>& tags = items[items.size() - 2];
    const std::vector<unsigned char>& places = items.back();
    // One moved node gives a tag of 4 bytes and a place of three doubles, 24 bytes. The place is
    // the one on the plate, with z at 0, and not the raised position with z at 1.
    ASSERT_EQ(tags.size(), 4u);
    ASSERT_EQ(places.size(), 24u);
    std::uint32_t streamedTag = 0;
    double place[3] = {};
    // The items are plain bytes, so the values are copied out instead of being read through a cast
    // pointer.
    std::memcpy(&streamedTag, tags.data(), 4);
    std::memcpy(place, places.data(), 24);
    EXPECT_EQ(streamedTag, tag);
    EXPECT_NEAR(place[0], 20.0, 1e-6);
    EXPECT_NEAR(place[1], 20.0, 1e-6);
    EXPECT_NEAR(place[2], 0.0, 1e-6);

    // Since then the node lost its mark and its place; the read gives both back, at the host
    // node's position.
    middle->SetOnGeometry();
    {
      // Moves the node's place to (15, 12), far enough from (20, 20) that a read which did nothing
      // could not pass the checks below.
      const double elsewhere[3] = {15.0, 12.0, 0.0};
      VyrQel2DPointOnSupport point(support.get(), elsewhere);
      ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
      const std::unique_ptr<VyrQelPointOnSupport> moved(middle->GetPosition()->Clone());
      moved->CopyLocation(&point, 0);
      middle->SetPosition(moved.get());
    }
    EXPECT_EQ(Read(studio, bytes), S_OK);
    // Finds the node again by its host node instead of reusing the old pointer, so the checks
    // speak of the node that the studio has after the read.
    VyrQelStNode* read = studio.VyrQelStudioBase::FindStNode(
        static_cast<void*>(manager->GetMesh()->FindNode(static_cast<int>(tag))));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsOutsideGeometry());
    // The node has two positions to get back: its coordinates follow the host node at z = 1, and
    // its place on the support is the streamed one at z = 0.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(read->GetCoordinates()[k], above[k], 1e-9) << k;
    double global[3] = {};
    read->GetPosition()->GetGlobalCoordinates(global);
    EXPECT_NEAR(global[0], 20.0, 1e-6);
    EXPECT_NEAR(global[1], 20.0, 1e-6);
    EXPECT_NEAR(global[2], 0.0, 1e-6);
    studio.SetPartitionManager(nullptr);
  }
  part->Release();
  manager->Release();
}

namespace
{
// A studio of mesh whose owner lists its local specifications: none.
struct SpecListingStudio : AnsweringStudio
{
  using AnsweringStudio::AnsweringStudio;
  // The access object is made with the studio and holds one reference, which is given back here.
  ~SpecListingStudio() override { access->Release(); }
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    // Takes over the one interface that the test needs; other requests, and a null output, go on
    // to the base class.
    if (out && iid == IID_VyrIQelLocalSpecificationAccess)
      return access->QueryInterface(iid, out);
    return AnsweringStudio::QueryInterface(iid, out);
  }
  VyrTestCoatingSpecAccess* access = new VyrTestCoatingSpecAccess();
};
}  // namespace

TEST(StudioStream, AVersionOneStreamWithOtherPerpetualSpecsEmptiesTheStudio)
{
  // The grid's stream as version 1 wrote it: a 16-bit father count, and the count of perpetual
  // local specifications in place of the specification supports.
  for (const std::uint32_t perpetual : {0u, 1u})
  {
    SCOPED_TRACE(perpetual);
    VyrIQelMeshManager* manager = nullptr;
    VyrIQelMeshPart* part = nullptr;
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grid", "2D", nullptr, part);
    part->AddRef();
    {
      VyrTestStudio test(new SpecListingStudio(manager), part);
      auto& studio = *static_cast<VyrQelStudioOfMesh*>(test.studio);
      VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
      test.MakeQuadGrid(face, 3, 2);
      for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
        object->Exportable(1);
      ASSERT_EQ(studio.Export(0), S_OK);
      auto* keeping = new KeepingManager();
      ASSERT_EQ(studio.SetPartitionManager(keeping), S_OK);
      keeping->Release();
      // Drops the items that version 1 does not have, by the present numbering: 2 to 6 for the
      // text, the index and the domain table, and those after 17. Item 17 keeps its place but now
      // holds the count of perpetual specifications.
      const std::vector<unsigned char> one =
          Rewritten(Written(studio), [&](int item, const std::vector<unsigned char>& data, VyrMarshal& out) {
            if (item == 0)
              out.WriteUInt32(1);
            else if (item == 10)
              out.WriteUInt16(0);
            else if (item == 17)
              out.WriteUInt32(perpetual);
            else if ((item >= 2 && item <= 6) || item > 17)
              return;
            else
              Keep(data, out);
          });
      EXPECT_EQ(Read(studio, one), S_OK);
      // Both reads succeed. The difference shows in the mesh: the 6 faces stay when the counts
      // agree and are gone when they do not.
      EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), perpetual == 0 ? 6 : 0);
      studio.SetPartitionManager(nullptr);
    }
    part->Release();
    manager->Release();
  }
}

TEST(StudioStream, AnEntryThatNoLongerMatchesItsPartitionLeavesItToBeMeshedAgain)
{
  // Items of the grid's entry: its object count (15) and its domain's stamp (16).
  const struct
  {
    const char* name;
    // An item of -1 matches none and leaves the stream as written. Apart from it, a stamp of 0 is
    // the one change that keeps the mesh, as it does not count as a different stamp.
    int item;
    int value;  // added to the item as written, or taken as it stands when `absolute`
    bool absolute;
    bool kept;
  } cases[] = {{"the entry as written", -1, 0, false, true},
               {"a domain stamped otherwise since", 16, 1, false, false},
               {"no domain stamp written", 16, 0, true, true},
               {"another object count", 15, -1, false, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ExportedGrid grid("2D");
    ASSERT_EQ(KeepPartitions(grid), S_OK);
    const std::vector<unsigned char> changed = Rewritten(
        Written(grid.Studio()), [&](int item, const std::vector<unsigned char>& data, VyrMarshal& out) {
          if (item != c.item)
            return Keep(data, out);
          std::uint32_t word = 0;
          std::memcpy(&word, data.data(), 4);
          // Adding -1 works by unsigned wrap-around: 6 + 0xFFFFFFFF is 5, one object fewer than
          // the face has.
          out.WriteUInt32(c.absolute ? static_cast<std::uint32_t>(c.value)
                                     : word + static_cast<std::uint32_t>(c.value));
        });
    EXPECT_EQ(Read(grid.Studio(), changed), S_OK);
    // Whatever the entry says, the partition itself stays in the studio under tag 1; a mismatch
    // costs it its faces and nothing else.
    EXPECT_EQ(grid.Studio().GetPartition(1), grid.face);
    EXPECT_EQ(grid.face->GetNumberOf(VyrQelStTypeFace), c.kept ? 6 : 0);
    grid.Studio().SetPartitionManager(nullptr);
  }
}

TEST(StudioStream, AStudioWithAnUntaggedPartitionIsNotWritten)
{
  // A partition without tag could not be found again on reading: nothing is kept.
  ExportedGrid grid("2D");
  // A tag of 0 stands for no tag. The grid's own face has tag 1, yet this one partition is enough
  // to fail the whole stream.
  grid.test->AddFacePartition(0);
  VyrQelStMeshStream writer(&grid.Studio(), 1);
  EXPECT_EQ(writer.Stream(), E_FAIL);
  // Starts at 7, so the 0 below shows that the length was set. GetStream itself succeeds with
  // nothing to give.
  std::uint32_t length = 7;
  unsigned char* bytes = nullptr;
  EXPECT_EQ(writer.GetStream(length, bytes), S_OK);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(bytes, nullptr);
}

TEST(StudioStream, TheComponentListsFacesByNodeTagsForASolidPartOnly)
{
  // The level of the stream is not given here as in the test of the stream class: the component
  // settles it from the kind of the part.
  for (const char* kind : {"2D", "3D"})
  {
    SCOPED_TRACE(kind);
    ExportedGrid grid(kind);
    VyrObject* holder = new VyrObject("VyrQelStreamTestComponent");
    ASSERT_EQ(grid.part->SetComponent("Mesh", holder), S_OK);
    holder->Release();
    VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(grid.part, "Mesh", 1);
    ASSERT_NE(stream, nullptr);
    auto* component = new VyrEQelStudioOfMeshStream();
    ASSERT_EQ(component->Init(grid.test->studio, nullptr), S_OK);
    // Starts as usable, so the check for none shows that Stream sets the status.
    VyrQelStreamStatus status = VyrQelStreamUsable;
    ASSERT_EQ(component->Stream(stream, status), S_OK);
    EXPECT_EQ(status, VyrQelStreamNone);
    std::uint32_t length = 0;
    const unsigned char* stored = nullptr;
    ASSERT_EQ(stream->GetBuffer(length, stored), S_OK);
    // Item 14 is the face's count of blocks.
    std::uint32_t blocks = 99;
    Rewritten(std::vector<unsigned char>(stored, stored + length),
              [&](int item, const std::vector<unsigned char>& data, VyrMarshal&) {
                if (item == 14 && data.size() == 4)
                  std::memcpy(&blocks, data.data(), 4);
              });
    EXPECT_EQ(blocks, std::string(kind) == "3D" ? 1u : 0u);
    // Resets the component before it is released, while the grid and its studio still exist.
    component->Reset();
    component->Release();
    stream->Release();
  }
}

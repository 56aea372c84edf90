// System services: fatal errors and the request guard, collections, pools, switches, preferences,
// strings, files, resources and catalogs, the developer log.
#include "VyrDevLog.h"
#include "VyrFileSystem.h"
#include "VyrGuardRequest.h"
#include "VyrListValVyrUnicodeString.h"
#include "VyrMemoryPool.h"
#include "VyrMsgCatalog.h"
#include "VyrRawCollint.h"
#include "VyrResources.h"
#include "VyrSwitch.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrUnicodeString.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <set>
#include <unistd.h>
#include <vector>

namespace
{
// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder
{
public:
  // The process id keeps test programs that run at the same time apart. Within one process every
  // instance gets the same path, so two must not be alive together: the first to go would delete
  // the other's files.
  TemporaryFolder()
      : _path((std::filesystem::temp_directory_path() / ("VyrSystemTest" + std::to_string(::getpid())))
                  .generic_string())
  {
    std::filesystem::create_directories(_path);
  }
  ~TemporaryFolder() { std::filesystem::remove_all(_path); }
  VyrUnicodeString Path(const char* name = "") const { return VyrFileSystem::Join(_path.c_str(), name); }

private:
  std::string _path;
};
}  // namespace

TEST(FatalErrors, ThrowAndTheGuardTurnsThemIntoResults)
{
  // FAIL() records the failure and returns from the test, so a call that does not throw cannot
  // pass unnoticed.
  try
  {
    VyrFatalErrorSimple(kVyrNullPointer, "VyrQelTopEdge.cpp", 42);
    FAIL() << "no exception";
  }
  catch (const VyrFatalError& error)
  {
    EXPECT_EQ(error.Text(), "Null Pointer");
    EXPECT_EQ(error.Line(), 42);
    EXPECT_NE(std::string(error.what()).find("VyrQelTopEdge.cpp"), std::string::npos);
  }
  // S_FALSE rather than S_OK shows that the guard hands the result through unchanged and does not
  // fold successes together.
  EXPECT_EQ(VyrGuardRequest([] { return S_FALSE; }), S_FALSE);
  // The lambda has no return statement, so without the written result type it would be deduced as
  // void.
  EXPECT_EQ(VyrGuardRequest([]() -> HRESULT { VyrFatalErrorSimple("broken", __FILE__, __LINE__); }), E_FAIL);
  // Running out of memory keeps a result of its own, apart from the E_FAIL of a fatal error.
  EXPECT_EQ(VyrGuardRequest([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
}

TEST(Collections, AreOneBasedAndAnIndexOutsideIsFatal)
{
  // The 4 stands at positions 1 and 3, which the searches and RemoveDuplicates below rely on.
  VyrRawCollint values{4, 7, 4, 9};
  EXPECT_EQ(values.Size(), 4);
  EXPECT_EQ(values[1], 4);
  EXPECT_EQ(values[4], 9);
  EXPECT_EQ(values.Locate(4), 1);
  EXPECT_EQ(values.Locate(4, 2), 3);
  // 0 can mean "not found" because positions start at 1.
  EXPECT_EQ(values.Locate(5), 0);
  // For four entries these are the index just below the range, the one just above it, and a
  // negative one.
  for (const int index : {0, 5, -1})
  {
    SCOPED_TRACE(index);
    try
    {
      (void)values[index];
      FAIL() << "no fatal error";
    }
    catch (const VyrFatalError& error)
    {
      EXPECT_EQ(error.Text(), "Invalid argument");
    }
  }
  // The result is the number of entries removed. The first 4 stays and the one at position 3 goes,
  // leaving 4, 7, 9.
  EXPECT_EQ(values.RemoveDuplicates(), 1);
  EXPECT_EQ(values, (VyrRawCollint{4, 7, 9}));
  // The position comes first, then the value. Size() + 1 is allowed and appends: the list becomes
  // 1, 4, 7, 9 and then 1, 4, 7, 9, 10, so removing 7 reports position 3.
  values.InsertAt(1, 1);
  values.InsertAt(values.Size() + 1, 10);
  EXPECT_EQ(values.RemoveValue(7), 3);
  int sum = 0;
  for (const int value : values)
    sum += value;
  EXPECT_EQ(sum, 1 + 4 + 9 + 10);
  // Four entries are left, so 5 would be the last position to insert at, and 6 is fatal.
  EXPECT_THROW(values.InsertAt(values.Size() + 2, 0), VyrFatalError);
  EXPECT_THROW(values.RemovePosition(0), VyrFatalError);
}

namespace
{
// Five doubles make the record larger than the 8 bytes asked for in the second look-up of its
// pool.
struct PooledRecord
{
  double values[5];
};

class PooledNode
{
  // Together with VYR_DEFINE_POOL below, this sends new and delete of the class through the pool
  // that bears its name.
  VYR_DECLARE_POOL(PooledNode)
public:
  // Needed because a derived object is deleted through a pointer to this base.
  virtual ~PooledNode() = default;
  double xyz[3] = {};
};

// Inherits the pooling of its base, but its extra doubles make it bigger than the size the pool is
// opened with.
class PooledNodeWithNormal : public PooledNode
{
public:
  double normal[3] = {0.0, 0.0, 1.0};
};
}  // namespace

VYR_DEFINE_POOL(PooledNode);

TEST(MemoryPools, AClassTakesItsObjectsFromThePoolOfItsName)
{
  VyrMemoryPool& pool = VyrMemoryPool::Named("PooledNode", sizeof(PooledNode));
  // The pool is found by name and may have been used before, so counts are compared with this
  // start value and not with zero.
  const std::size_t inUse = pool.GetInUse();
  PooledNode* node = new PooledNode();
  PooledNode* derived = new PooledNodeWithNormal();  // larger than a block: from the heap
  // An object taken from the heap counts as in use too, hence two and not one.
  EXPECT_EQ(pool.GetInUse(), inUse + 2);
  delete node;
  delete derived;  // the virtual destructor gives the size of the derived class
  EXPECT_EQ(pool.GetInUse(), inUse);
  // The derived object did not occupy a pool block, so the block of the first node is the one
  // expected back here.
  PooledNode* again = new PooledNode();
#ifndef VYR_SANITIZE
  EXPECT_EQ(again, node);  // the freed block is reused
#endif
  delete again;
}

TEST(MemoryPools, ReuseFreedBlocksAndAreFoundByName)
{
  VyrMemoryPool& pool = VyrMemoryPool::Named("PooledRecordForTest", sizeof(PooledRecord));
  EXPECT_EQ(&pool, &VyrMemoryPool::Named("PooledRecordForTest", 8));  // the first block size holds
  // The pool may use a larger block than it was asked for, so only the lower bound is checked.
  EXPECT_GE(pool.GetBlockSize(), sizeof(PooledRecord));
  const std::size_t inUse = pool.GetInUse();

  // A set, so that a block handed out twice would make the size fall short of 100, and so that the
  // comparison with the second round does not depend on order.
  std::set<void*> first;
  for (int i = 0; i < 100; ++i)
    first.insert(pool.Allocate(sizeof(PooledRecord)));
  EXPECT_EQ(first.size(), 100u);
  EXPECT_EQ(pool.GetInUse(), inUse + 100);
  for (void* block : first)
    pool.Free(block, sizeof(PooledRecord));
  EXPECT_EQ(pool.GetInUse(), inUse);

  std::set<void*> second;
  for (int i = 0; i < 100; ++i)
    second.insert(pool.Allocate(sizeof(PooledRecord)));
#ifndef VYR_SANITIZE
  EXPECT_EQ(first, second);  // the free list gives back the same blocks
#endif
  // A larger request (a derived class) goes to the heap and back.
  void* large = pool.Allocate(4 * sizeof(PooledRecord));
  // Free is given the same size as the matching Allocate, here and for the small blocks.
  pool.Free(large, 4 * sizeof(PooledRecord));
  for (void* block : second)
    pool.Free(block, sizeof(PooledRecord));
  EXPECT_EQ(pool.GetInUse(), inUse);
}

TEST(MemoryPools, GiveTheirChunksBackOnceALargePoolIsEmpty)
{
  // This name is used by no other test here, so the counts below can be compared with plain
  // numbers.
  VyrMemoryPool& pool = VyrMemoryPool::Named("PooledRecordForRelease", sizeof(PooledRecord));
  // The blocks returned are still in use; each batch has to be handed back through empty or Free.
  const auto fill = [&pool](std::size_t count) {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i)
      blocks.push_back(pool.Allocate(sizeof(PooledRecord)));
    return blocks;
  };
  const auto empty = [&pool](const std::vector<void*>& blocks) {
    for (void* block : blocks)
      pool.Free(block, sizeof(PooledRecord));
  };

  // A few chunks' worth stays on the free list for the next use.
  const std::size_t perChunk = std::size_t{64} * 1024 / pool.GetBlockSize();
  // With blocks of 40 bytes, for example, a 64 KiB chunk holds 65536 / 40 = 1638 of them, so this
  // takes 3276.
  std::vector<void*> few = fill(2 * perChunk);
  empty(few);
  EXPECT_EQ(pool.GetInUse(), 0u);
#ifndef VYR_SANITIZE
  EXPECT_EQ(pool.GetFree(), 2 * perChunk);
#endif

  // Many chunks go back to the heap when the last block is freed, not before.
  std::vector<void*> many = fill(20 * perChunk);
  // One block is held back so that the pool is not yet empty while all the others are freed.
  void* last = many.back();
  many.pop_back();
  empty(many);
#ifndef VYR_SANITIZE
  // The total is 20 chunks and not 22, so the two chunks kept from before were used up first. Only
  // the block held back is missing.
  EXPECT_EQ(pool.GetFree(), 20 * perChunk - 1);
#endif
  pool.Free(last, sizeof(PooledRecord));
  EXPECT_EQ(pool.GetInUse(), 0u);
  // Unlike after the small batch, nothing stays on the free list, not even the block just freed.
  EXPECT_EQ(pool.GetFree(), 0u);

  // And the pool serves again, from new chunks.
  std::vector<void*> again = fill(3);
  EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), 3u);
  EXPECT_EQ(pool.GetInUse(), 3u);
  empty(again);
}

TEST(Switches, PresenceSwitchesOnAndSomeCarryANumber)
{
  ::setenv("VyrQelTestSwitchNumber", "12.5", 1);
  ::setenv("VyrQelTestSwitchBare", "", 1);
  ::unsetenv("VyrQelTestSwitchAbsent");
  const VyrSwitch number("VyrQelTestSwitchNumber");
  const VyrSwitch bare("VyrQelTestSwitchBare");
  const VyrSwitch absent("VyrQelTestSwitchAbsent");
  EXPECT_TRUE(number.IsOn());
  // The fraction is cut off: 12.5 reads as 12.
  EXPECT_EQ(number.IntValue(), 12);
  EXPECT_EQ(number.DoubleValue(), 12.5);
  EXPECT_TRUE(bare.IsOn());
  // A switch that is on without a number gives 0. The default passed in is used for an absent
  // switch, as the last check of this group shows.
  EXPECT_EQ(bare.IntValue(3), 0);
  EXPECT_STREQ(bare.Value(), "");
  EXPECT_FALSE(absent.IsOn());
  // An absent switch has a null value, so callers must test for it before using the value as text.
  EXPECT_EQ(absent.Value(), nullptr);
  EXPECT_EQ(absent.IntValue(3), 3);
  // Read once: a later change of the environment does not change the switch.
  ::unsetenv("VyrQelTestSwitchNumber");
  EXPECT_TRUE(number.IsOn());
}

TEST(Preferences, AMissingOrMistypedKeyKeepsTheDefault)
{
  // Open does not create a repository. This check has to come before Create, after which Open
  // returns the same object.
  EXPECT_EQ(VyrSysPreferenceRepository::Open("VyrQelTestParams"), nullptr);
  VyrSysPreferenceRepository* repository = VyrSysPreferenceRepository::Create("VyrQelTestParams");
  ASSERT_NE(repository, nullptr);
  EXPECT_EQ(VyrSysPreferenceRepository::Open("VyrQelTestParams"), repository);
  repository->WritePreference("AutoRemeshOption", 1);
  repository->WritePreference("MeshSizeValue", 0.1);
  repository->WritePreference("Name", "Quad");

  // The start values differ from the stored ones, so a read that reported success without writing
  // would be noticed.
  int flag = 0;
  double size = 5.0;
  VyrUnicodeString name;
  EXPECT_EQ(repository->ReadPreference("AutoRemeshOption", flag), S_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(repository->ReadPreference("MeshSizeValue", size), S_OK);
  EXPECT_EQ(size, 0.1);
  EXPECT_EQ(repository->ReadPreference("Name", name), S_OK);
  EXPECT_EQ(name, "Quad");
  // A missing key and a key that holds text both fail and leave the variable alone, so a caller
  // can put its default there before reading.
  int kept = 7;
  EXPECT_EQ(repository->ReadPreference("ForceRemeshOption", kept), E_FAIL);
  EXPECT_EQ(repository->ReadPreference("Name", kept), E_FAIL);
  EXPECT_EQ(kept, 7);
}

TEST(Strings, ConvertNumbersBothWaysAndSearch)
{
  VyrUnicodeString text;
  // The format asks for a width of 8 with three decimals: 3.142 takes five characters, so three
  // blanks go in front.
  text.BuildFromNum(3.14159, "%8.3f");
  EXPECT_EQ(text, "   3.142");
  text.BuildFromNum(-42);
  EXPECT_EQ(text, "-42");

  // The numbers count only where their flag is true; otherwise the variable must keep its start
  // value.
  struct Case
  {
    const char* text;
    bool isInt;
    int integer;
    bool isDouble;
    double real;
  };
  // Blanks around a number are accepted, while a trailing letter spoils the whole text. An
  // exponent is valid for a double only, and a value too large for an int fails instead of
  // wrapping round.
  for (const Case& c : {Case{" 12 ", true, 12, true, 12.0}, Case{"-3", true, -3, true, -3.0},
                        Case{"1e3", false, 0, true, 1000.0}, Case{"0.5x", false, 0, false, 0.0},
                        Case{"", false, 0, false, 0.0}, Case{"99999999999", false, 0, true, 99999999999.0}})
  {
    SCOPED_TRACE(c.text);
    // No case expects -1, so finding it afterwards proves that a failed conversion wrote nothing.
    int integer = -1;
    double real = -1.0;
    EXPECT_EQ(VyrUnicodeString(c.text).ConvertToNum(integer), c.isInt);
    EXPECT_EQ(integer, c.isInt ? c.integer : -1);
    EXPECT_EQ(VyrUnicodeString(c.text).ConvertToNum(real), c.isDouble);
    EXPECT_EQ(real, c.isDouble ? c.real : -1.0);
  }

  const VyrUnicodeString spec("VyrEQelStMappedFreeSpec");
  // Positions in a string count from 0, unlike those of the collections: the nine characters of
  // "VyrEQelSt" come first.
  EXPECT_EQ(spec.SearchSubString("MappedFreeSpec"), 9);
  EXPECT_EQ(spec.SearchSubString("Spec", 19), 19);
  // The match begins at 19, so a search that starts at 20 sees only "pec".
  EXPECT_EQ(spec.SearchSubString("Spec", 20), -1);
  EXPECT_EQ(spec.SearchSubString("BeadSpec"), -1);
  // A start beyond the end is answered with -1 and is not a fatal error.
  EXPECT_EQ(spec.SearchSubString("Vyr", 100), -1);
  // Characters are counted, not bytes: in UTF-8 each of the two accented letters takes two bytes,
  // which would make 17.
  EXPECT_EQ(VyrUnicodeString("maille ébauchée").GetLengthInChar(), 15u);
  EXPECT_LT(VyrUnicodeString("Edge").Compare("Face"), 0);
  EXPECT_EQ(VyrUnicodeString("Mesh") + "Size" + VyrUnicodeString("Value"), "MeshSizeValue");
}

TEST(Files, WriteListReadAndRemove)
{
  const TemporaryFolder folder;
  // The missing parent folder is created along with the last one.
  EXPECT_EQ(VyrFileSystem::MakeDirectory(folder.Path("FEM/sets")), S_OK);
  // S_FALSE says the folder was already there, which still counts as success.
  EXPECT_EQ(VyrFileSystem::MakeDirectory(folder.Path("FEM/sets")), S_FALSE);
  // The file b.xml is written before a.xml, so the listing below shows order by name and not by
  // creation.
  EXPECT_EQ(VyrFileSystem::WriteFile(folder.Path("FEM/b.xml"), "<b/>"), S_OK);
  // The length is given because a string built from the literal alone would end at the zero byte.
  EXPECT_EQ(VyrFileSystem::WriteFile(folder.Path("FEM/a.xml"), std::string("a\0b", 3)), S_OK);
  VyrListValVyrUnicodeString names;
  ASSERT_EQ(VyrFileSystem::ListDirectory(folder.Path("FEM"), names), S_OK);
  // Folders are listed among the files, by bare name.
  EXPECT_EQ(names, (VyrListValVyrUnicodeString{"a.xml", "b.xml", "sets"}));
  std::string bytes;
  EXPECT_EQ(VyrFileSystem::ReadFile(folder.Path("FEM/a.xml"), bytes), S_OK);
  EXPECT_EQ(bytes, std::string("a\0b", 3));
  EXPECT_EQ(VyrFileSystem::ReadFile(folder.Path("FEM/none.xml"), bytes), E_FAIL);
  EXPECT_EQ(VyrFileSystem::ReadFile(folder.Path("FEM"), bytes), E_FAIL);
  EXPECT_EQ(VyrFileSystem::ListDirectory(folder.Path("FEM/a.xml"), names), E_FAIL);
  EXPECT_EQ(VyrFileSystem::Remove(folder.Path("FEM/b.xml")), S_OK);
  // Removing what is not there is no failure; only a comparison with S_OK tells the two outcomes
  // apart.
  EXPECT_EQ(VyrFileSystem::Remove(folder.Path("FEM/b.xml")), S_FALSE);
  // The slashes on both sides of the joint become one.
  EXPECT_EQ(VyrFileSystem::Join("a/", "/b"), "a/b");
  EXPECT_EQ(VyrFileSystem::Folder("a/b/c.xml"), "a/b");
  EXPECT_EQ(VyrFileSystem::FileName("a/b/c.xml"), "c.xml");
}

TEST(Resources, AreFoundBesideThePlatformLibraryAndInThePathList)
{
  // The build tree mirrors an installation: <build>/lib beside <build>/share/vyrqel/resources.
  const VyrUnicodeString& resources = VyrResources::Folder();
  ASSERT_FALSE(resources.IsEmpty());
  EXPECT_TRUE(resources.EndsWith("/share/vyrqel/resources"));
  EXPECT_TRUE(VyrFileSystem::IsDirectory(resources));

  const TemporaryFolder user;
  ASSERT_EQ(VyrFileSystem::MakeDirectory(user.Path("FEM")), S_OK);
  ASSERT_EQ(VyrFileSystem::WriteFile(user.Path("FEM/Mine_Optim.xml"), "<set/>"), S_OK);
  ::setenv("VyrReffilesPath", ("/nonexistent;" + user.Path().Str()).c_str(), 1);
  const VyrListValVyrUnicodeString path = VyrResources::ReffilesPath();
  // The resources folder comes first, followed by the two folders of the variable, which a
  // semicolon separates. The one that does not exist keeps its place in the list.
  ASSERT_EQ(path.Size(), 3);
  EXPECT_EQ(path[1], resources);
  EXPECT_EQ(path[3], user.Path());
  // The file lies only in the last folder, so the search has to go on past those that lack it.
  EXPECT_EQ(VyrResources::FindReferenceFile("FEM/Mine_Optim.xml"), user.Path("FEM/Mine_Optim.xml"));
  EXPECT_TRUE(VyrResources::FindReferenceFile("FEM/Absent_Optim.xml").IsEmpty());
  // A name cannot lead out of the folders.
  EXPECT_TRUE(VyrResources::FindReferenceFile("../FEM/Mine_Optim.xml").IsEmpty());
  // An absolute name is refused as well, although the file exists and was found by its relative
  // name above.
  EXPECT_TRUE(VyrResources::FindReferenceFile(user.Path("FEM/Mine_Optim.xml")).IsEmpty());
  ::unsetenv("VyrReffilesPath");
}

TEST(Catalogs, BuildMessagesWithTheirParameters)
{
  // A catalog of this test's own, in the resources folder found beside the library.
  const VyrUnicodeString catalog =
      VyrUnicodeString("VyrQelTestCatalog") + VyrUnicodeString::FromNum(static_cast<int>(::getpid()));
  // The resources folder is shared by every run from this build tree, so the process id in the
  // catalog's name keeps runs at the same time apart.
  const VyrUnicodeString file = VyrFileSystem::Join(VyrResources::Folder(), "msg/" + catalog + ".catalog");
  // Any success will do, since the folder may already exist.
  ASSERT_EQ(VyrFileSystem::MakeDirectory(VyrFileSystem::Folder(file)) >= 0, true);
  // The lines try a remark, a blank line, spaces around the equals sign, an indented key, a
  // Windows line end, and a line without an equals sign. The doubled backslash puts a backslash
  // and an n into the file, which must come out as a line break.
  ASSERT_EQ(VyrFileSystem::WriteFile(file, "# what the checker says\n"
                                           "\n"
                                           "NodeAt = Node /p1 lies at (/p2, /p3, /p4).\n"
                                           "  Twice=/p1 and /p1 again, /p12 untouched\r\n"
                                           "Lines = first\\nsecond\n"
                                           "not a message line\n"),
            S_OK);
  // /p1 stands for the first entry, and so on up to /p4.
  const VyrUnicodeString coordinates[] = {"12", "1.000", "2.000", "3.000"};
  EXPECT_TRUE(VyrMsgCatalog::Load(catalog.c_str()));
  EXPECT_EQ(VyrMsgCatalog::BuildMessage(catalog.c_str(), "NodeAt", coordinates),
            "Node 12 lies at (1.000, 2.000, 3.000).");
  // The digits are read as a whole: /p12 asks for a twelfth parameter, which is not given, so it
  // stays. Replacing /p1 inside it would give 122.
  EXPECT_EQ(VyrMsgCatalog::BuildMessage(catalog.c_str(), "Twice", coordinates),
            "12 and 12 again, /p12 untouched");
  EXPECT_EQ(VyrMsgCatalog::BuildMessage(catalog.c_str(), "Lines"), "first\nsecond");
  EXPECT_TRUE(VyrMsgCatalog::HasMessage(catalog.c_str(), "NodeAt"));
  EXPECT_FALSE(VyrMsgCatalog::HasMessage(catalog.c_str(), "not a message line"));
  // A missing key or catalog gives the default text, with the parameters put in.
  EXPECT_EQ(VyrMsgCatalog::BuildMessage(catalog.c_str(), "Absent", coordinates, "Default /p1"), "Default 12");
  EXPECT_FALSE(VyrMsgCatalog::Load("VyrQelNoSuchCatalog"));
  EXPECT_EQ(VyrMsgCatalog::BuildMessage("VyrQelNoSuchCatalog", "Key", {}, "Fallback"), "Fallback");
  EXPECT_FALSE(VyrMsgCatalog::Load("../msg/x"));
  // The catalog lies outside any TemporaryFolder, so the test has to remove it itself.
  std::filesystem::remove(file.Str());
}

TEST(DevLog, IsOffUntilAskedAndNotYetWritesOncePerPlace)
{
  const TemporaryFolder folder;
  // The log is shared by the whole process, so closing it first gives a known state.
  VyrDevLog::Close();
  EXPECT_FALSE(VyrDevLog::IsOn());
  // A text written while the log is off is dropped, not kept for the file opened next.
  VyrDevLog::Write("lost");
  ASSERT_EQ(VyrDevLog::OpenFile(folder.Path("dev.log").c_str()), S_OK);
  EXPECT_TRUE(VyrDevLog::IsOn());
  // The loop matters: it reaches one place in the code three times, whereas three calls written
  // out would be three places. The result comes back each time, the text is logged once.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(VYR_NOT_YET("an example capability"), E_NOTIMPL);
  VyrDevLog::Write("kept");
  // Closed before reading, so that the file holds everything written.
  VyrDevLog::Close();
  std::string log;
  ASSERT_EQ(VyrFileSystem::ReadFile(folder.Path("dev.log"), log), S_OK);
  EXPECT_EQ(log.find("lost"), std::string::npos);
  EXPECT_NE(log.find("kept"), std::string::npos);
  const std::size_t first = log.find("an example capability");
  ASSERT_NE(first, std::string::npos);
  // Searching again from just after the first match would find a second entry.
  EXPECT_EQ(log.find("an example capability", first + 1), std::string::npos);
  // The log does not create missing folders, and a failed opening leaves it off.
  EXPECT_EQ(VyrDevLog::OpenFile(folder.Path("no/such/folder/dev.log").c_str()), E_FAIL);
  EXPECT_FALSE(VyrDevLog::IsOn());
}

TEST(DevLog, FailWritesItsReasonWithFileAndLineEachTimeOnlyWhenOn)
{
  const TemporaryFolder folder;
  VyrDevLog::Close();
  EXPECT_EQ(VYR_FAIL("a reason nobody reads"), E_FAIL);
  ASSERT_EQ(VyrDevLog::OpenFile(folder.Path("dev.log").c_str()), S_OK);
  // The logged line number must match that of the VYR_FAIL call two lines below. Adding or
  // removing a line in between makes the test fail unless the 2 is changed as well.
  const int line = __LINE__ + 2;
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(VYR_FAIL("an edge to merge has lost a current vertex"), E_FAIL);
  VyrDevLog::Close();
  EXPECT_EQ(VYR_FAIL("a reason after the log was closed"), E_FAIL);
  std::string log;
  ASSERT_EQ(VyrFileSystem::ReadFile(folder.Path("dev.log"), log), S_OK);
  // An entry is the reason, then file and line in brackets, then a line break.
  const std::string written = std::string("an edge to merge has lost a current vertex (") + __FILE__ + ":" +
                              std::to_string(line) + ")\n";
  const std::size_t first = log.find(written);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(written, first + written.size()), std::string::npos) << log;  // each failure, not once
  // This word and the next occur only in the reasons given while the log was closed.
  EXPECT_EQ(log.find("nobody"), std::string::npos);
  EXPECT_EQ(log.find("closed"), std::string::npos);
}

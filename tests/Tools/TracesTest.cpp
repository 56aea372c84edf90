/*
 * Exercises the trace services: a census of live objects, the print channel, the statistics tables
 * and the timer. The services keep their state in statics that outlast a test, so each census test
 * compares with the total it found or filters by a name prefix, and takes out what it registered.
 * The print channel is captured into a string, read, then turned back to standard output.
 * Statistics exist only between SetStatisticsActive(true) and SetStatisticsActive(false), and the
 * first statistics test relies on finding them off.
 */
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Adds itself to the census under one name when built (code 1) and takes itself out when destroyed
// (code 2). The tests never copy it: an implicit copy would skip the registration yet still run
// the destructor's removal.
struct Counted
{
  Counted() { VyrQelTraceServices::RegisterObject(1, this, "TestCounted"); }
  ~Counted() { VyrQelTraceServices::RegisterObject(2, this, "TestCounted"); }
};

// A class and its base that both count the object, as the studio's partitions and specs do.
struct CountedBase
{
  CountedBase() { VyrQelTraceServices::RegisterObject(1, this, "TestCountedBase"); }
  virtual ~CountedBase() { VyrQelTraceServices::RegisterObject(2, this, "TestCountedBase"); }
};
// While the object lives it has an entry under each of the two names, normally with the same
// address, so an address alone doesn't identify an entry. The derived destructor removes its entry
// first, then the base's.
struct CountedDerived : CountedBase
{
  CountedDerived() { VyrQelTraceServices::RegisterObject(1, this, "TestCountedDerived"); }
  ~CountedDerived() override { VyrQelTraceServices::RegisterObject(2, this, "TestCountedDerived"); }
};

// Number of times CountFormatting ran. It is shared by the whole file, so a test sets it to 0
// before counting.
int formatted = 0;
const char* CountFormatting()
{
  ++formatted;
  return "x";
}
}  // namespace

TEST(Census, ReturnsToItsStart)
{
  // Objects of other classes may already be counted, so the total is compared with this start
  // value and not with zero.
  const int total = VyrQelTraceServices::GetCensusTotal();
  {
    Counted a, b;
    // One heap object beside the two on the stack makes 3; deleting it leaves 2 before the scope
    // ends.
    auto* c = new Counted;
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestCounted"), 3);
    EXPECT_EQ(VyrQelTraceServices::GetCensusTotal(), total + 3);
    delete c;
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestCounted"), 2);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestCounted"), 0);
  EXPECT_EQ(VyrQelTraceServices::GetCensusTotal(), total);
  int unregistered = 0;
  // The address was never registered, so the removal must not push the count for the name below
  // zero or change the total.
  VyrQelTraceServices::RegisterObject(2, &unregistered, "TestCounted");  // logged, ignored
  EXPECT_EQ(VyrQelTraceServices::GetCensusTotal(), total);
}

TEST(Census, AnObjectCountedByItsClassAndItsBaseLeavesBothCounts)
{
  const int total = VyrQelTraceServices::GetCensusTotal();
  {
    CountedDerived object;
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestCountedBase"), 1);
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestCountedDerived"), 1);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestCountedBase"), 0);
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestCountedDerived"), 0);
  EXPECT_EQ(VyrQelTraceServices::GetCensusTotal(), total);
}

TEST(Census, ListsTheClassesWithLiveObjectsByNameAndDropsOnesBackAtZero)
{
  // Registered out of name order; one class has all its objects gone again.
  int objects[4] = {};
  // The addresses serve only as identities; no object of such a class exists. Z gets two entries,
  // A one, and Gone one that is removed again.
  VyrQelTraceServices::RegisterObject(1, &objects[0], "TestListedZ");
  VyrQelTraceServices::RegisterObject(1, &objects[1], "TestListedA");
  VyrQelTraceServices::RegisterObject(1, &objects[2], "TestListedGone");
  VyrQelTraceServices::RegisterObject(1, &objects[3], "TestListedZ");
  VyrQelTraceServices::RegisterObject(2, &objects[2], "TestListedGone");
  std::vector<std::pair<std::string, int>> listed;
  // Other classes may be in the census too, so only names beginning with the test's prefix are
  // kept. The order is left as delivered, since the comparison below also checks the sorting.
  for (const auto& entry : VyrQelTraceServices::GetCensus())
    if (entry.first.rfind("TestListed", 0) == 0)
      listed.push_back(entry);
  const std::vector<std::pair<std::string, int>> expected = {{"TestListedA", 1}, {"TestListedZ", 2}};
  EXPECT_EQ(listed, expected);

  VyrTrace& channel = *VyrQelTraceServices::_Print;
  // The channel is shared, so its state is noted here and put back after the dump.
  const bool active = channel.IsActive();
  channel.StartCapture();
  channel.SetActive(true);
  VyrQelTraceServices::DumpCensus();
  const std::string dump = channel.GetCapture();
  channel.SetActive(active);
  channel.WriteToStandardOutput();
  // The trailing space makes the whole class name match, not just the start of a longer one.
  const std::size_t a = dump.find("TestListedA ");
  const std::size_t z = dump.find("TestListedZ ");
  // Both names must be found before their order means anything: npos is the largest size_t, so a
  // missing Z would still satisfy a < z.
  EXPECT_NE(a, std::string::npos);
  EXPECT_NE(z, std::string::npos);
  EXPECT_LT(a, z);
  EXPECT_EQ(dump.find("TestListedGone"), std::string::npos);

  // Removes the three entries still held, two of them under Z, so that no address of this local
  // array stays in the census.
  VyrQelTraceServices::RegisterObject(2, &objects[0], "TestListedZ");
  VyrQelTraceServices::RegisterObject(2, &objects[1], "TestListedA");
  VyrQelTraceServices::RegisterObject(2, &objects[3], "TestListedZ");
  for (const auto& entry : VyrQelTraceServices::GetCensus())
    EXPECT_NE(entry.first.rfind("TestListed", 0), 0u) << entry.first;
}

TEST(TraceChannel, OffFormatsNothingOnWritesWhatItIsGiven)
{
  VyrTrace& channel = *VyrQelTraceServices::_Print;
  channel.StartCapture();
  channel.SetActive(false);
  formatted = 0;
  // C++ evaluates arguments before the call, so TraPrint can't spare the cost of CountFormatting
  // itself. The caller's test of IsActive does, which is why the counter stays 0.
  if (channel.IsActive())
    channel.TraPrint("%s", CountFormatting());
  // Without the guard the call is still allowed; the channel drops the text while it is off.
  channel.TraPrint("%d apples\n", 3);
  EXPECT_EQ(formatted, 0);
  EXPECT_EQ(channel.GetCapture(), "");
  channel.SetActive(true);
  channel.TraPrint("Edge:%u, length %.2f\n", 12u, 3.5);
  channel.TraPut("title\n", 1);
  channel.TraPrint("%s\n", std::string(3000, 'a').c_str());  // longer than the first buffer
  // The first line takes 21 characters, then come two spaces of indentation from the 1 passed to
  // TraPut, and "tit": 21 + 2 + 3 = 26.
  EXPECT_EQ(channel.GetCapture().substr(0, 26), "Edge:12, length 3.50\n  tit");
  // 21 for the first line, 8 for the indented title with its newline, and 3001 for the long string
  // with its own.
  EXPECT_EQ(channel.GetCapture().size(), 21u + 8u + 3001u);
  channel.SetActive(false);
  channel.WriteToStandardOutput();

  // The error code comes back unchanged, so a caller can log and return it in one statement.
  EXPECT_EQ(VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Invalid arguments\"", E_INVALIDARG), E_INVALIDARG);
  EXPECT_FALSE(VyrQelTraceServices::IsTraceActive(123));
  VyrQelTraceServices::SetTraceActive(123, true);
  EXPECT_TRUE(VyrQelTraceServices::IsTraceActive(123));
  VyrQelTraceServices::SetTraceActive(123, false);
  EXPECT_EQ(VyrQelTraceServices::BuildNLSName(nullptr).Str(), "NONE");
}

TEST(Statistics, TablesAggregateTheirColumns)
{
  EXPECT_EQ(VyrQelTraceServices::_Stats, nullptr);
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->GetState(), 1);
  for (int count : {2, 3, 5})
    ASSERT_EQ(stats->AddColumnAttrValue("RECOGNIZE_DART", 1, "NbDart", count, "SUM", "", 1, true), S_OK);
  // An average weighs each value by the latest value of the column it names: the share of one
  // part's edges by that part's edge count. A column name that the table lacks weighs 1.
  for (auto [edges, share] : {std::pair{1, 10}, std::pair{3, 30}})
  {
    // The count goes in before the share, because the share is weighed at once by the count it
    // finds: 10 by 1, then 30 by 3.
    ASSERT_EQ(stats->AddColumnAttrValue("GROUPING", 1, "NbEd", edges, "SUM", "", 0, false), S_OK);
    ASSERT_EQ(stats->AddColumnAttrValue("GROUPING", 3, "% EdConstr", share, "AVERAGE", "NbEd", 1, false),
              S_OK);
    ASSERT_EQ(stats->AddColumnAttrValue("GROUPING", 2, "% Plain", share, "AVERAGE", "Absent", -1, true),
              S_OK);
  }
  // Zero is no column number, and an unknown operation is refused as well; neither call adds to
  // the table, whose highest column stays 3.
  EXPECT_EQ(stats->AddColumnAttrValue("GROUPING", 0, "bad", 1, "SUM", "", 1, false), E_INVALIDARG);
  EXPECT_EQ(stats->AddColumnAttrValue("GROUPING", 1, "bad", 1, "MEDIAN", "", 1, false), E_INVALIDARG);
  double value = 0;
  int count = 0;
  ASSERT_EQ(stats->GetColumnValue("RECOGNIZE_DART", 1, value, &count), S_OK);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(stats->GetColumnValue("GROUPING", 3, value), S_OK);
  EXPECT_EQ(value, 25);  // weighted: (10 + 3 x 30) / 4
  ASSERT_EQ(stats->GetColumnValue("GROUPING", 2, value), S_OK);
  // "Absent" names no column, so both shares weigh 1: (10 + 30) / 2.
  EXPECT_EQ(value, 20);
  EXPECT_EQ(stats->GetMaxColumnNumber("GROUPING"), 3);
  EXPECT_EQ(stats->GetMaxColumnNumber("NONE"), 0);

  // Columns without a number are found by their names and leave the numbering alone.
  constexpr int unnumbered = VyrQelStatsTraces::kUnnumbered;
  for (int edges : {40, 60})
    ASSERT_EQ(stats->AddColumnAttrValue("GROUPING", unnumbered, "NbStEdges", edges, "SUM", "", 1, false), S_OK);
  ASSERT_EQ(stats->AddColumnAttrValue("GROUPING", unnumbered, "Other", 7, "SUM", "", 1, false), S_OK);
  ASSERT_EQ(stats->AddColumnAttrValue("ONLY_NAMES", unnumbered, "NbStEdges", 1, "SUM", "", 1, false), S_OK);
  // kUnnumbered is a special value, not a licence for negative numbers.
  EXPECT_EQ(stats->AddColumnAttrValue("GROUPING", -2, "bad", 1, "SUM", "", 1, false), E_INVALIDARG);
  ASSERT_EQ(stats->GetColumnValue("GROUPING", "NbStEdges", value, &count), S_OK);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(stats->GetColumnValue("GROUPING", "Other", value), S_OK);
  EXPECT_EQ(value, 7);
  // A numbered column can be read by its name too.
  ASSERT_EQ(stats->GetColumnValue("GROUPING", "% EdConstr", value), S_OK);
  EXPECT_EQ(value, 25);
  EXPECT_EQ(stats->GetColumnValue("GROUPING", "Absent", value), E_FAIL);
  EXPECT_EQ(stats->GetMaxColumnNumber("GROUPING"), 3);
  EXPECT_EQ(stats->GetMaxColumnNumber("ONLY_NAMES"), 0);
  ASSERT_EQ(stats->WriteStats(), S_OK);
  // Writing the statistics also empties the tables, so values have to be read before WriteStats.
  EXPECT_EQ(stats->GetColumnValue("GROUPING", 3, value), E_FAIL);
  VyrQelTraceServices::SetStatisticsActive(false);
  EXPECT_EQ(VyrQelTraceServices::_Stats, nullptr);
}

TEST(Statistics, AveragesWeighByTheCountLastWrittenAndTheDumpShowsEveryColumn)
{
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  ASSERT_NE(stats, nullptr);
  // Two parts write the same rows into new columns each, as a section numbered from its last column
  // does: the second part's share is weighed by its own count, not by the first part's empty one.
  int first = 0;
  for (auto [elements, share] : {std::pair{0, 50.0}, std::pair{4, 20.0}})
  {
    // An unknown table has highest column 0, so the first part writes columns 1 and 2 and the
    // second 3 and 4. Two columns are then named NbElem, holding 0 and 4.
    first = stats->GetMaxColumnNumber("FLOW") + 1;
    ASSERT_EQ(stats->AddColumnAttrValue("FLOW", first, "NbElem", elements, "SUM", "", 0, false), S_OK);
    ASSERT_EQ(stats->AddColumnAttrValue("FLOW", first + 1, "% Bad", share, "AVERAGE", "NbElem", -1, false),
              S_OK);
  }
  // A fixed column gathers the parts: root mean square weighed by each part's count; a sum, a
  // minimum and a maximum take their values unweighed.
  for (auto [nodes, delta] : {std::pair{1, 2.0}, std::pair{3, 4.0}})
  {
    ASSERT_EQ(stats->AddColumnAttrValue("MESH", 1, "NbNode", nodes, "SUM", "", 0, false), S_OK);
    ASSERT_EQ(stats->AddColumnAttrValue("MESH", 2, "Delta", delta, "RSQAVERAGE", "NbNode", 1, false), S_OK);
    ASSERT_EQ(stats->AddColumnAttrValue("MESH", 3, "Area", delta, "SUM", "NbNode", 1, false), S_OK);
    ASSERT_EQ(stats->AddColumnAttrValue("MESH", 4, "Worst", delta, "MAX", "NbNode", 1, false), S_OK);
  }
  const auto column = [stats](const char* table, int number) {
    // Starts at a value no column holds, so a failed read can't pass for the expected 0 of the
    // empty part.
    double value = -1.0;
    EXPECT_EQ(stats->GetColumnValue(table, number, value), S_OK) << table << " " << number;
    return value;
  };
  EXPECT_EQ(column("FLOW", 2), 0.0);  // a part without elements weighs nothing
  EXPECT_EQ(column("FLOW", first + 1), 20.0);
  // Squares are weighed, averaged and rooted: (1 x 4 + 3 x 16) / 4 = 13, whose root is the 3.60555
  // in the dump.
  EXPECT_DOUBLE_EQ(column("MESH", 2), std::sqrt((1 * 4.0 + 3 * 16.0) / 4));
  EXPECT_EQ(column("MESH", 3), 6.0);
  EXPECT_EQ(column("MESH", 4), 4.0);

  // Every column is written out, whatever flags it was given, with the column that weighs it.
  VyrTrace& channel = *VyrQelTraceServices::_Print;
  const bool wasActive = channel.IsActive();
  channel.SetActive(true);
  channel.StartCapture();
  ASSERT_EQ(stats->WriteStats(), S_OK);
  const std::string dump = channel.GetCapture();
  channel.WriteToStandardOutput();
  channel.SetActive(wasActive);
  EXPECT_NE(dump.find("FLOW\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    4 % Bad                          AVERAGE  20 NbElem\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    2 Delta                          RSQAVERAGE 3.60555 NbNode\n"), std::string::npos)
      << dump;
  VyrQelTraceServices::SetStatisticsActive(false);
}

TEST(Timer, ProcessorTimeAdvancesWithWork)
{
  const double start = VyrQelTimer(0);
  const double wallStart = VyrQelTimer(1);
  // Volatile keeps the compiler from dropping the loop, whose work the processor clock has to
  // show.
  volatile double sum = 0;
  for (int i = 0; i < 3000000; ++i)
    sum = sum + i * 1e-9;
  EXPECT_GT(VyrQelTimer(0), start);
  // The wall clock need only not run backwards, whereas processor time has to grow strictly.
  EXPECT_GE(VyrQelTimer(1), wallStart);
}

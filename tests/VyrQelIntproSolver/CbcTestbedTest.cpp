// The solver's self-test run as a host runs it, in a folder of the test's own that plays the
// current directory.
#include "VyrQelIntproCbcTestbed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Makes an empty folder the current directory while it lives.
class WorkingFolder
{
public:
  // The current directory belongs to the whole process, so the old one is saved before it changes.
  // Objects that overlap must be destroyed in reverse order to get back to where they started.
  WorkingFolder() : _previous(std::filesystem::current_path())
  {
    // mkdtemp overwrites the X characters in place with a unique ending, so it needs a writable
    // string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "vyrqel-testbed-XXXXXX").string();
    _path = mkdtemp(pattern.data());
    std::filesystem::current_path(_path);
  }
  ~WorkingFolder()
  {
    // Leave the folder before deleting it, so that the process is never left in a directory that
    // no longer exists.
    std::filesystem::current_path(_previous);
    std::filesystem::remove_all(_path);
  }
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the solver opens the file.
  void Write(const char* name, const char* text) const { std::ofstream(_path / name) << text; }
  // Counts the direct entries of the folder, whatever their names.
  bool IsEmptyBut(int files) const
  {
    return std::distance(std::filesystem::directory_iterator(_path), std::filesystem::directory_iterator()) == files;
  }

private:
  std::filesystem::path _previous;
  std::filesystem::path _path;
};

struct TestbedRun
{
  HRESULT result;
  std::string printed;
};

TestbedRun SanityTests()
{
  // Capturing starts before the testbed is made, so anything its constructor prints is included.
  testing::internal::CaptureStdout();
  VyrQelIntproCbcTestbed testbed;
  // The run must be finished before the captured text is fetched, hence the separate variable.
  const HRESULT result = testbed.SanityTests();
  return {result, testing::internal::GetCapturedStdout()};
}

bool Has(const std::string& text, const char* part)
{
  return text.find(part) != std::string::npos;
}
}  // namespace

TEST(IntproCbcTestbed, TheSamplesPassAndAMissingModelFileFails)
{
  const WorkingFolder folder;
  const TestbedRun run = SanityTests();
  // The folder holds neither test.lp nor test.mps, so the run as a whole fails even though the
  // built-in samples before it succeed.
  EXPECT_EQ(run.result, E_FAIL);
  EXPECT_TRUE(Has(run.printed, "Intpro succeeded in finding the expected solution.\n")) << run.printed;
  EXPECT_TRUE(Has(run.printed, "Found optimal solution!\n"));
  // The exmip1 optimum is found twice: from memory and from the file written and read back.
  const std::string found = "The expected optimal value is found.\n";
  const std::size_t first = run.printed.find(found);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(run.printed.find(found, first + 1), std::string::npos);
  EXPECT_TRUE(Has(run.printed, "Cannot read test.lp.\nReading from file test.mps\n"));
  EXPECT_TRUE(Has(run.printed, "errors reading MPS file.\n"));
  EXPECT_TRUE(folder.IsEmptyBut(0)) << "the samples write their files elsewhere";
}

TEST(IntproCbcTestbed, AModelFileIsSolvedOrFoundInfeasible)
{
  // The first model needs x + y >= 3.5 in integers, hence 4. In the last, X + 2 Y >= 5.5 with X at
  // most 1 needs Y = 3 either way, so X = 0 is cheapest: the objective is 3 and only column 1 is
  // listed.
  const struct
  {
    const char* name;
    const char* file;
    const char* model;
    HRESULT result;
    const char* printed;
  } cases[] = {
      {"feasible", "test.lp",
       "Minimize\n obj: x + y\nSubject To\n c1: x + y >= 3.5\nBounds\n x <= 10\n y <= 10\nGenerals\n x\n y\nEnd\n", S_OK,
       "Final Objective Value = 4\n"},
      {"infeasible", "test.lp", "Minimize\n obj: x\nSubject To\n c1: x >= 3\nBounds\n x <= 2\nGenerals\n x\nEnd\n",
       E_FAIL, "Solution is proven NOT feasible.\n\n"},
      // Without test.lp the model comes from test.mps; integer columns are listed as such, zero ones not.
      {"mps only", "test.mps",
       "NAME          SAMPLE\nROWS\n N  OBJ\n G  C1\nCOLUMNS\n    MARKER    'MARKER'  'INTORG'\n"
       "    X         OBJ       1.0          C1        1.0\n    Y         OBJ       1.0          C1        2.0\n"
       "    MARKER    'MARKER'  'INTEND'\nRHS\n    RHS       C1        5.5\nBOUNDS\n UP BND       X         1.0\n"
       " UP BND       Y         10.0\nENDATA\n",
       S_OK, "Solution is proven optimal.\nFinal Objective Value = 3\ni 1 has value 3\n\n\n"},
  };
  for (const auto& [name, file, model, result, printed] : cases)
  {
    SCOPED_TRACE(name);
    // A new folder for each case keeps an earlier test.lp from being read in place of test.mps.
    const WorkingFolder folder;
    folder.Write(file, model);
    const TestbedRun run = SanityTests();
    EXPECT_EQ(run.result, result);
    EXPECT_TRUE(Has(run.printed, printed)) << run.printed;
    EXPECT_EQ(Has(run.printed, "Cannot read test.lp.\nReading from file test.mps\n"), std::string(file) == "test.mps");
    // The one entry is the model written above; the run must leave nothing beside it.
    EXPECT_TRUE(folder.IsEmptyBut(1));
  }
}

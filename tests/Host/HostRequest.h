// Whole runs of vyrqel for the host tests, as the command runs them: the made parts of the shared
// corpus they mesh, and what a run answered and printed.
#pragma once

#include "VyrHostOptions.h"
#include "VyrHostRun.h"
#include "VyrTestCorpus.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace VyrTestHost
{
// Loads the host's library and names the made part of the shared corpus in `input` (VYR_SHARED_DIR,
// else the shared folder beside the checkout); false when the corpus is not there.
inline bool FindMadePart(const char* name, std::string& input)
{
  std::string message;
  EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  input = VyrTestSharedFolder() + "/corpus/made/" + name;
  return std::filesystem::exists(input);
}

// Loads the host's library and reads the index of the shared corpus into `parts`; `corpus` is the
// corpus's folder, ending in a slash, before which the index's files stand. False when there is no
// index to read.
inline bool ReadCorpus(std::string& corpus, std::vector<VyrTestCorpusPart>& parts)
{
  std::string message;
  EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  corpus = VyrTestSharedFolder() + "/corpus/";
  return VyrTestReadCorpusIndex(corpus, parts);
}

struct Ran
{
  int code = 0;
  std::string out;
  std::string err;
};

inline Ran RunHost(const VyrHostOptions& options)
{
  std::ostringstream out;
  std::ostringstream err;
  Ran ran;
  ran.code = VyrHostRun(options, out, err);
  ran.out = out.str();
  ran.err = err.str();
  return ran;
}
}  // namespace VyrTestHost

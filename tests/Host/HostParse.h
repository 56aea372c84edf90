// A vyrqel command line parsed as the host parses it, for the host tests: the parser's answer, the
// options it read, what it printed and the one line that names what it refused.
#pragma once

#include "VyrHostOptions.h"
#include "VyrHostRun.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace VyrTestHost
{
struct Parsed
{
  VyrHostParsed result;
  VyrHostOptions options;
  std::string out;
  std::string message;
};

inline Parsed Parse(std::vector<const char*> arguments)
{
  std::string message;
  EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  arguments.insert(arguments.begin(), "vyrqel");
  Parsed parsed;
  std::ostringstream out;
  parsed.result = VyrHostParseOptions(static_cast<int>(arguments.size()), arguments.data(), parsed.options, out,
                                      parsed.message);
  parsed.out = out.str();
  return parsed;
}
}  // namespace VyrTestHost

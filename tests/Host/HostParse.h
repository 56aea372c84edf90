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

// A command line that the parser must refuse, and a part of the message it must give.
struct Refusal
{
  std::vector<const char*> arguments;
  const char* named;
};

// Each line is refused before any work with one line of message that holds its part.
inline void ExpectRefused(const std::vector<Refusal>& refusals)
{
  for (const Refusal& refusal : refusals)
  {
    std::string line;
    for (const char* argument : refusal.arguments)
      line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    const Parsed parsed = Parse(refusal.arguments);
    EXPECT_EQ(parsed.result, VyrHostParsed::Refused);
    EXPECT_NE(parsed.message.find(refusal.named), std::string::npos) << parsed.message;
    EXPECT_EQ(parsed.message.find('\n'), std::string::npos) << parsed.message;
  }
}
}  // namespace VyrTestHost

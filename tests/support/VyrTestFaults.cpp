/*
 * Joins all the problems a validator found into one assertion failure, so that a test reports them
 * together and not just the first.
 */
#include "VyrTestFaults.h"

#include <sstream>

::testing::AssertionResult VyrTestSoundUnless(const char* what, const std::vector<std::string>& problems)
{
  if (problems.empty())
    return ::testing::AssertionSuccess();
  std::ostringstream text;
  text << problems.size() << " problem(s) in the " << what << ":";
  for (const std::string& problem : problems)
    text << "\n  " << problem;
  return ::testing::AssertionFailure() << text.str();
}

// Uses the installed library as a host would: only the installed headers and libraries.
// Each check is one line of the table; the program says which one failed.
#include "VyrResult.h"

#include <cstdio>

namespace
{
struct Check
{
  const char* what;
  bool holds;
};
}  // namespace

int main()
{
  const Check checks[] = {
      {"a failure is negative", FAILED(E_FAIL) && E_FAIL < 0},
      {"S_FALSE is a success", SUCCEEDED(S_FALSE)},
      {"a missing capability says so", VYR_NOT_YET("a capability the consumer asks for") == E_NOTIMPL},
  };

  int failures = 0;
  for (const Check& check : checks)
  {
    if (!check.holds)
    {
      std::printf("failed: %s\n", check.what);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

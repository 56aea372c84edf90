// Uses the installed library as a host would: only the installed headers and libraries.
// Each check is one line of the table; the program says which one failed.
#include "VyrMsgCatalog.h"
#include "VyrResources.h"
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
      // The installed resources are found beside the installed libraries, with nothing set.
      {"the resources folder is the installed one",
       VyrResources::Folder().Str().ends_with("/share/vyrqel/resources")},
      {"a criteria set is found in the installation",
       VyrResources::FindReferenceFile("FEM/VyrQelStMeshTriaFree_Optim.xml")
         .Str()
         .starts_with(VyrResources::Folder().Str() + "/")},
      {"an error key has its sentence in the installed catalog",
       VyrMsgCatalog::HasMessage("VyrQelBeamError", "ERR_0004") &&
         !VyrMsgCatalog::BuildMessage("VyrQelBeamError", "ERR_0004").IsEmpty()},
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

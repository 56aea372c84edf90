// Uses the installed library as a host would: only the installed headers and libraries.
// Each check is one line of the table; the program says which one failed.
#include "VyrIQelRule.h"
#include "VyrMsgCatalog.h"
#include "VyrQelRulesSetServicesPrivate.h"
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

// A rule of the library, made by its late type through the object model, with its defaults.
bool MakesTheSurfaceMesherRule()
{
  VyrIQelRule* rule = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceMesherRule", rule)) || !rule)
    return false;
  double size = 0.0;
  const bool made = SUCCEEDED(rule->GetParameter("MeshSizeValue", 1, &size)) && size > 0.0;
  rule->Release();
  return made;
}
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
      {"the library's rules are made by late type", MakesTheSurfaceMesherRule()},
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

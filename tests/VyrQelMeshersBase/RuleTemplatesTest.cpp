// Rule-set templates are known by kind, and the surface parameters start from their defaults with
// no field left undefined.
#include "VyrIQelRule.h"
#include "VyrQelRulesMesherServices.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStMesherParameters.h"
#include "VyrUnicodeString.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Checks the lookups from a mesh part kind to a rule type and to a rule set, and the defaults of
// the surface parameters. The type lookup is asked with no folder prepared, while building a rule
// set depends on template files found through the VyrReffilesPath variable. The last test
// therefore writes its own folders, points the variable at them, and puts the environment back
// before it ends.
TEST(RuleTemplates, KindsHaveTheirRuleTypes)
{
  struct Case
  {
    VyrQelMeshPartTemplate kind;
    const char* type;
  };
  const Case known[] = {{VyrQelSurfaceQuadTemplate, "VyrQelSurfQuadRule"},
                        {VyrQelBeamTemplate, "VyrQelBeamRule"},
                        {VyrQelSurfaceTriaQRWTemplate, "VyrQelSurfTriaRule"}};
  for (const Case& c : known)
  {
    VyrUnicodeString type;
    EXPECT_EQ(VyrQelRulesMesherServices::GetMeshRulesType(c.kind, type), S_OK);
    EXPECT_EQ(type, c.type);
  }
  for (int kind : {9, 19, 28, 29, 31, -1})
  {
    // The text starts non-empty so that a refused kind is seen to clear the output, not merely
    // leave it alone.
    VyrUnicodeString type = "kept?";
    EXPECT_EQ(VyrQelRulesMesherServices::GetMeshRulesType(static_cast<VyrQelMeshPartTemplate>(kind), type),
              E_FAIL);
    EXPECT_EQ(type, "");
    VyrQelRulesSet* rules = nullptr;
    EXPECT_EQ(VyrQelRulesMesherServices::BuildMeshRules(static_cast<VyrQelMeshPartTemplate>(kind), rules),
              E_FAIL);
    EXPECT_EQ(rules, nullptr);
  }
}

TEST(SurfaceMesherParameters, DefaultsLeaveNothingUnset)
{
  VyrQelStMesherParameters parameters;
  // Overwrites whatever the constructor set: a four-byte integer now reads 2139062143 and a double
  // is huge, so a checked field that Initialize skipped cannot pass by luck.
  std::memset(static_cast<void*>(&parameters), 0x7F, sizeof(parameters));
  parameters.Initialize();
  EXPECT_EQ(parameters.ElementShape, 2);
  EXPECT_EQ(parameters.ElementOrder, 1);
  EXPECT_EQ(parameters.StripOptimization, 1);
  EXPECT_EQ(parameters.DedicatedMethodValue, -1);
  EXPECT_EQ(parameters.MeshSize, -1.0);
  EXPECT_EQ(parameters.SizeProgressionValue, 1.4);
}

// The fifth flag and the third real belong to other callers: a new record starts them defined, and
// the defaults leave what a caller put there.
TEST(SurfaceMesherParameters, DefaultsKeepTheFifthFlagAndTheThirdReal)
{
  VyrQelStMesherParameters fresh;
  EXPECT_FALSE(fresh.Flag5);
  EXPECT_EQ(fresh.Real3, -1.0);
  // Both values differ from the constructor's false and -1.0, so a reset by Initialize would show.
  fresh.Flag5 = true;
  fresh.Real3 = 3.5;
  fresh.Initialize();
  EXPECT_TRUE(fresh.Flag5);
  EXPECT_EQ(fresh.Real3, 3.5);
  EXPECT_EQ(fresh.ElementShape, 2);
}

TEST(RuleTemplates, TheFirstReferenceFolderHoldingTheTemplateIsRead)
{
  // Three folders: one without templates, then two that both hold the quadrangle template; the
  // tetrahedron kinds share one file, found only in the last folder.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("vyr-templates-" + std::to_string(::getpid()));
  const std::filesystem::path folders[3] = {root / "empty", root / "first", root / "second"};
  for (const std::filesystem::path& folder : folders)
    std::filesystem::create_directories(folder / "FEM");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read back.
  auto write = [](const std::filesystem::path& file, const char* type, double size) {
    std::ofstream(file) << "<RulesSet type=\"" << type
                        << "\"><Rule type=\"VyrQelSurfaceQuadMeshRule\" active=\"1\"><Parameter name=\"MeshSize\">"
                        << size << "</Parameter></Rule></RulesSet>";
  };
  // The sizes act as markers: 7 or 9 tells which folder's quadrangle template was read.
  write(folders[1] / "FEM" / "VyrQelDefaultSurfaceQuad.VyrQelSurfQuadRule", "VyrQelSurfQuadRule", 7.0);
  write(folders[2] / "FEM" / "VyrQelDefaultSurfaceQuad.VyrQelSurfQuadRule", "VyrQelSurfQuadRule", 9.0);
  write(folders[2] / "FEM" / "VyrQelDefaultTet.VyrQelTetRule", "VyrQelTetRule", 3.0);
  const char* previous = std::getenv("VyrReffilesPath");
  // Copied because setenv may invalidate the text that getenv returned; afterwards the pointer is
  // only tested for null.
  const std::string kept = previous ? previous : "";
  // The list opens with a folder that does not exist and one whose FEM folder is empty; the search
  // must pass over both.
  const std::string path = (root / "missing").string() + ";" + folders[0].string() + ";" + folders[1].string() +
                           ";" + folders[2].string();
  setenv("VyrReffilesPath", path.c_str(), 1);

  auto sizeOf = [](VyrQelMeshPartTemplate kind, HRESULT expected) {
    VyrQelRulesSet* rules = nullptr;
    EXPECT_EQ(VyrQelRulesMesherServices::BuildMeshRules(kind, rules), expected);
    // No set gives 0.0, as does a set without MeshSize.
    if (!rules)
      return 0.0;
    VyrQelRulesSet_var held;
    held.Attach(rules);
    double size = 0.0;
    VyrIQelRule* rule = rules->LocateParameter("MeshSize");
    if (rule)
      rule->GetParameter("MeshSize", 1, &size);
    return size;
  };
  EXPECT_EQ(sizeOf(VyrQelSurfaceQuadTemplate, S_OK), 7.0);
  EXPECT_EQ(sizeOf(VyrQelTetTemplate, S_OK), 3.0);
  EXPECT_EQ(sizeOf(VyrQelTet2Template, S_OK), 3.0);
  EXPECT_EQ(sizeOf(VyrQelBeamTemplate, E_FAIL), 0.0);  // in no folder

  // An unset variable differs from an empty one, hence two branches. EXPECT checks do not return
  // on failure, so this cleanup still runs after one.
  if (previous)
    setenv("VyrReffilesPath", kept.c_str(), 1);
  else
    unsetenv("VyrReffilesPath");
  std::filesystem::remove_all(root);
}

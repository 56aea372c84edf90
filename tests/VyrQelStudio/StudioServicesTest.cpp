// The studio services: criteria sets found in the reference folders, the copy of a criteria set for
// geometry checks, lengths of edge partitions, the simple mesh of a vertex, and the washer layers
// kept on a support that is not planar.
#include "VyrFileSystem.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelStRuleServices.h"
#include "VyrQelStServices.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// A criteria-set file that the loader reads back.
void WriteCriteriaSet(const std::string& folder, const std::string& name, const char* setName)
{
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::CreateSet(set), S_OK);
  set->SetName(setName);
  std::string text;
  ASSERT_EQ(VyrQelCriteriaSetServices::WriteSet(set, text), S_OK);
  set->Release();
  VyrFileSystem::MakeDirectory(VyrFileSystem::Join(folder.c_str(), "FEM"));  // may exist already
  ASSERT_EQ(VyrFileSystem::WriteFile(VyrFileSystem::Join(VyrFileSystem::Join(folder.c_str(), "FEM"), name.c_str()), text),
            S_OK);
}

std::string NewFolder()
{
  char pattern[] = "/tmp/vyrqel-studio-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made ? made : "";
}

// The name of the set loaded for `name`, or "" when none is.
std::string Loaded(const char* name)
{
  VyrIQelCriteriaSet* set = nullptr;
  if (FAILED(VyrQelStServices::BuildCriteriaSet(name, set, 0)) || !set)
    return "";
  const std::string found = set->GetName().Str();
  set->Release();
  return found;
}
}  // namespace

TEST(StudioServices, CriteriaSetsComeWithTheLibraryWithoutAnySetting)
{
  ::unsetenv("VyrReffilesPath");
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelStServices::BuildCriteriaSet("VyrQelStMeshQuadFree", set, 0), S_OK);
  ASSERT_NE(set, nullptr);
  EXPECT_GT(set->GetNumberOfCriteria(), 0);

  VyrIQelCriteriaSet* geometry = nullptr;
  ASSERT_EQ(VyrQelStServices::BuildCriteriaSetForGeometry(set, geometry), S_OK);
  const VyrIQelCriterion* deviation = VyrQelCriterionServices::GetCriterion("VyrQelFaceDeviationCriterion");
  int active = 0;
  ASSERT_EQ(geometry->GetActivity(deviation, active), S_OK);
  EXPECT_EQ(active, 1);
  const VyrQelCriterionRecord* record = nullptr;
  ASSERT_EQ(geometry->GetRecord(deviation, VyrQelConnectivityServices::GetConnectivity("QD4"), record), S_OK);
  EXPECT_DOUBLE_EQ(record->FirstLimit, 45.0);
  EXPECT_DOUBLE_EQ(record->SecondLimit, 20.0);
  geometry->Release();
  set->Release();

  VyrIQelCriteriaSet* none = reinterpret_cast<VyrIQelCriteriaSet*>(&active);
  EXPECT_EQ(VyrQelStServices::BuildCriteriaSetForGeometry(nullptr, none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(FAILED(VyrQelStServices::BuildCriteriaSet("NoSuchSet", none, 0)));
}

// The folders are read once per process, so each case runs in a process of its own.
TEST(StudioServicesDeathTest, TheFirstReferenceFolderWithTheExactFileNameWins)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string a = NewFolder();
  const std::string b = NewFolder();
  ASSERT_FALSE(a.empty() || b.empty());
  WriteCriteriaSet(b, "Mine_Optim.xml", "FromB");
  WriteCriteriaSet(a, "Upper_Optim.XML", "Upper");
  const std::string list = a + ";" + b;
  EXPECT_EXIT(
      {
        ::setenv("VyrReffilesPath", list.c_str(), 1);
        std::exit(Loaded("Mine") == "FromB" && Loaded("Upper").empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  WriteCriteriaSet(a, "Mine_Optim.xml", "FromA");
  EXPECT_EXIT(
      {
        ::setenv("VyrReffilesPath", list.c_str(), 1);
        std::exit(Loaded("Mine") == "FromA" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(StudioServices, LengthsAreOfEdgePartitionsAndAVertexWithANodeIsLeftAlone)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  double length = -1.0;
  EXPECT_EQ(VyrQelStServices::ComputeLength(face, length), E_UNEXPECTED);
  EXPECT_EQ(VyrQelStServices::ComputeLength(nullptr, length), E_INVALIDARG);
  EXPECT_EQ(VyrQelStServices::Mesh0D(face), E_UNEXPECTED);
  EXPECT_EQ(VyrQelStServices::Mesh0D(nullptr), E_INVALIDARG);

  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(2);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  test.AddNode(vertex, 1.0, 2.0, 3.0);
  EXPECT_EQ(VyrQelStServices::Mesh0D(vertex), S_FALSE);
  EXPECT_EQ(vertex->GetNumberOf(0), 1);
}

TEST(StudioServices, WasherLayersOutsideOneToThreeAreRefusedAndOneLayerStays)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  double widths[4] = {1.0, 1.0, 1.0, 1.0};
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, 4, widths), -1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, -1, widths), -1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(nullptr, 2, widths), -1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, 1, widths), 1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, 0, widths), 0);
}

// The grid that vyrqel writes, and the safe replacement of the output file.
#include "VyrHostOutput.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElementServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sstream>

namespace
{
// A small mesh part: a unit square (QD4, good) and a triangle on its right side (TR3, poor) in one
// domain, a quadratic triangle (TR6, bad) in a second domain.
class SmallPart : public ::testing::Test
{
protected:
  void SetUp() override
  {
    VyrQelMeshManagerServices::CreateManager(_manager);
    _manager->CreateMeshPart("small", "2D", nullptr, _part);
    VyrIQelMesh* mesh = _part->GetMesh();
    const double xyz[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0},
                             {0, 2, 0}, {1, 2, 0}, {0, 3, 0}, {0.5, 2, 0}, {0.5, 2.5, 0}, {0, 2.5, 0}};
    for (const auto& point : xyz)
    {
      VyrQelNode* node = nullptr;
      mesh->CreateNode(_part, point, node);
      _nodes.push_back(node);
    }
    VyrQelMeshDomain* first = nullptr;
    VyrQelMeshDomain* second = nullptr;
    mesh->CreateDomain(_part, first);
    mesh->CreateDomain(_part, second);
    _domains = {first->GetTag(), second->GetTag()};
    Element(first, "QD4", {0, 1, 2, 3}, 0);
    Element(first, "TR3", {1, 4, 2}, 1);
    Element(second, "TR6", {5, 6, 7, 8, 9, 10}, 2);
    first->Release();
    second->Release();
  }
  void TearDown() override
  {
    _part->Release();
    _manager->Release();
  }

  void Element(VyrQelMeshDomain* domain, const char* type, std::vector<int> nodes, int quality)
  {
    std::vector<VyrQelNode*> used;
    for (int index : nodes)
      used.push_back(_nodes[static_cast<std::size_t>(index)]);
    VyrQelElement* element = nullptr;
    ASSERT_EQ(_part->GetMesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(type),
                                              static_cast<int>(used.size()), used.data(), element),
              S_OK);
    VyrQelElementServices::SetQuality(element, quality);
  }

  VyrIQelMeshManager* _manager = nullptr;
  VyrIQelMeshPart* _part = nullptr;
  std::vector<VyrQelNode*> _nodes;
  std::vector<int> _domains;
};

// The numbers of a data array of the grid, by its name.
std::vector<double> Array(const std::string& grid, const std::string& name)
{
  const std::regex pattern("Name=\"" + name + "\"[^>]*>([^<]*)<");
  std::smatch match;
  std::vector<double> values;
  if (!std::regex_search(grid, match, pattern))
    return values;
  std::istringstream numbers(match[1].str());
  for (double value = 0; numbers >> value;)
    values.push_back(value);
  return values;
}

std::string Read(const std::filesystem::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::filesystem::path Folder(const char* name)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("VyrHostOutputTest-" + std::string(name));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

int FilesIn(const std::filesystem::path& folder)
{
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}
}  // namespace

TEST_F(SmallPart, TheGridHoldsEveryElementWithItsDomainAndQuality)
{
  std::ostringstream out;
  std::string message;
  ASSERT_EQ(VyrHostWriteVtu(_part, out, message), S_OK) << message;
  const std::string grid = out.str();
  EXPECT_NE(grid.find("type=\"UnstructuredGrid\""), std::string::npos);
  EXPECT_NE(grid.find("NumberOfPoints=\"11\" NumberOfCells=\"3\""), std::string::npos) << grid;

  // VTK cell types: quadrangle 9, triangle 5, quadratic triangle 22; nodes in the element's order.
  EXPECT_EQ(Array(grid, "types"), (std::vector<double>{9, 5, 22}));
  EXPECT_EQ(Array(grid, "offsets"), (std::vector<double>{4, 7, 13}));
  EXPECT_EQ(Array(grid, "connectivity"), (std::vector<double>{0, 1, 2, 3, 1, 4, 2, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Array(grid, "domain"),
            (std::vector<double>{double(_domains[0]), double(_domains[0]), double(_domains[1])}));
  EXPECT_EQ(Array(grid, "quality"), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(VyrHostWriteVtu(nullptr, out, message), E_INVALIDARG);
}

TEST_F(SmallPart, AnExistingOutputIsReplacedOnlyByACompleteGrid)
{
  const std::filesystem::path folder = Folder("replace");
  const std::string path = (folder / "mesh.vtu").string();
  std::ofstream(path) << "old mesh";
  std::string message;

  // Discarded, or failed while writing: the old file stays and no temporary file is left.
  {
    VyrHostOutput output;
    ASSERT_EQ(output.Open(path, message), S_OK) << message;
    EXPECT_TRUE(std::filesystem::exists(output.GetTemporaryPath()));
    EXPECT_STREQ(VyrHostOutput::PendingTemporary(), output.GetTemporaryPath().c_str());
    EXPECT_EQ(output.Commit(nullptr, message), E_FAIL);
  }
  {
    VyrHostOutput output;
    ASSERT_EQ(output.Open(path, message), S_OK);
  }
  EXPECT_EQ(Read(path), "old mesh");
  EXPECT_EQ(FilesIn(folder), 1);
  EXPECT_STREQ(VyrHostOutput::PendingTemporary(), "");

  VyrHostOutput output;
  ASSERT_EQ(output.Open(path, message), S_OK);
  ASSERT_EQ(output.Commit(_part, message), S_OK) << message;
  EXPECT_NE(Read(path).find("NumberOfCells=\"3\""), std::string::npos);
  EXPECT_EQ(FilesIn(folder), 1);
  const auto permissions = std::filesystem::status(path).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
  std::filesystem::remove_all(folder);
}

TEST(HostOutput, AnOutputThatCannotBeWrittenIsRefusedAtOnce)
{
  const std::filesystem::path folder = Folder("refused");
  std::string message;
  VyrHostOutput output;
  for (const std::string& path : {(folder / "missing" / "mesh.vtu").string(), (folder / "").string(), std::string()})
  {
    SCOPED_TRACE(path);
    EXPECT_EQ(output.Open(path, message), E_FAIL);
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
  }
  EXPECT_EQ(FilesIn(folder), 0);
  std::filesystem::remove_all(folder);
}

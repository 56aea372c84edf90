// The grid that vyrqel writes, and the safe replacement of the output file.
#include "VyrHostOutput.h"

#include "VyrIQelConnectivity.h"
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
#include <map>
#include <sstream>
#include <array>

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

// The numbers of the data array whose opening tag holds `attribute`, found without a regular
// expression (whose matching recursion a long grid overflows).
std::vector<double> LongArray(const std::string& grid, const std::string& attribute)
{
  std::vector<double> values;
  const std::size_t at = grid.find(attribute);
  const std::size_t open = at == std::string::npos ? at : grid.find('>', at);
  const std::size_t close = open == std::string::npos ? open : grid.find('<', open);
  if (close == std::string::npos)
    return values;
  std::istringstream numbers(grid.substr(open + 1, close - open - 1));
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

// A strip of quadrangles whose grid is many times longer than the pieces the writer hands to its
// stream: every coordinate comes back exactly and every cell whole, in order, across the pieces.
TEST(HostOutput, ALongGridComesBackNumberForNumber)
{
  constexpr int kCells = 6000;
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart("strip", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  std::vector<double> coordinates;
  std::vector<VyrQelNode*> nodes;
  for (int i = 0; i <= kCells; ++i)
    for (int side = 0; side < 2; ++side)
    {
      // Thirds and sevenths need all seventeen digits to come back.
      const double xyz[3] = {i / 3.0, side + i / 7.0, -i / 11.0};
      VyrQelNode* node = nullptr;
      mesh->CreateNode(part, xyz, node);
      nodes.push_back(node);
      coordinates.insert(coordinates.end(), xyz, xyz + 3);
    }
  // The grid numbers the nodes in the order the cells first use them: the first cell takes the
  // strip's nodes 0, 2, 3, 1, and each further cell two new ones in the strip's order.
  const int firstFour[4] = {0, 2, 3, 1};
  auto numberOf = [](int node) { return node < 4 ? std::array<int, 4>{0, 3, 1, 2}[static_cast<std::size_t>(node)] : node; };
  auto nodeOf = [&firstFour](int number) { return number < 4 ? firstFour[number] : number; };
  std::vector<double> expectedConnectivity;
  std::vector<double> expectedOffsets;
  for (int i = 0; i < kCells; ++i)
  {
    const int corners[4] = {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1};
    VyrQelNode* used[4] = {};
    for (int k = 0; k < 4; ++k)
    {
      used[k] = nodes[static_cast<std::size_t>(corners[k])];
      expectedConnectivity.push_back(numberOf(corners[k]));
    }
    VyrQelElement* element = nullptr;
    ASSERT_EQ(mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, used, element), S_OK);
    expectedOffsets.push_back(4.0 * (i + 1));
  }
  domain->Release();

  std::ostringstream out;
  std::string message;
  ASSERT_EQ(VyrHostWriteVtu(part, out, message), S_OK) << message;
  const std::string grid = out.str();
  EXPECT_NE(grid.find("NumberOfPoints=\"" + std::to_string(nodes.size()) + "\" NumberOfCells=\"" +
                      std::to_string(kCells) + "\""),
            std::string::npos);
  EXPECT_EQ(LongArray(grid, "Name=\"connectivity\""), expectedConnectivity);
  EXPECT_EQ(LongArray(grid, "Name=\"offsets\""), expectedOffsets);
  EXPECT_EQ(LongArray(grid, "Name=\"types\""), std::vector<double>(kCells, 9.0));
  const std::vector<double> points = LongArray(grid, "NumberOfComponents=\"3\"");
  ASSERT_EQ(points.size(), coordinates.size());
  for (int number = 0; number < static_cast<int>(nodes.size()); ++number)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(points[static_cast<std::size_t>(3 * number + k)],
                coordinates[static_cast<std::size_t>(3 * nodeOf(number) + k)])
          << number;
  EXPECT_EQ(grid.substr(grid.size() - 11), "</VTKFile>\n");
  part->Release();
  manager->Release();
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

namespace
{
using Point = std::array<double, 3>;

Point Minus(const Point& a, const Point& b)
{
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double Triple(const Point& u, const Point& v, const Point& w)
{
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// A solid cell of the mesh model: its corners as the model orders a positive element of the kind.
struct ModelSolid
{
  const char* type;
  std::vector<Point> corners;
};

// VTK's own description of each solid cell: the corner pairs of its mid-edge nodes, in VTK's order.
const std::map<int, std::vector<std::array<int, 2>>> kVtkEdges = {
  {24, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}},
  {27, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}},
  {26, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}}},
  {25, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}},
};

// Positive as VTK's parametric corners place each kind: the tetrahedron's first face, the wedge's
// first triangle and the hexahedron's and pyramid's base turn towards the rest of the cell.
bool VtkPositive(int type, const std::vector<Point>& p)
{
  switch (type)
  {
  case 10:
  case 24:
    return Triple(Minus(p[1], p[0]), Minus(p[2], p[0]), Minus(p[3], p[0])) > 0.0;
  case 14:
  case 27:
    return Triple(Minus(p[2], p[0]), Minus(p[3], p[1]), Minus(p[4], p[0])) > 0.0;
  case 13:
  case 26:
    return Triple(Minus(p[1], p[0]), Minus(p[2], p[0]), Minus(p[3], p[0])) > 0.0;
  case 12:
  case 25:
    return Triple(Minus(p[1], p[0]), Minus(p[3], p[0]), Minus(p[4], p[0])) > 0.0;
  default:
    return false;
  }
}

// Every corner of a VTK hexahedron or wedge turns as its first one does, so that no corner of a
// written solid is folded: at a base corner the next and previous base corners and the corner above,
// at a top corner the same on the top and the corner below.
bool VtkCornersPositive(int type, const std::vector<Point>& p)
{
  const bool hexahedron = type == 12 || type == 25;
  if (!hexahedron && type != 13 && type != 26)
    return true;
  const std::size_t n = hexahedron ? 4 : 3;
  for (std::size_t level = 0; level < 2; ++level)
    for (std::size_t k = 0; k < n; ++k)
    {
      const std::size_t at = level * n + k;
      const Point& corner = p[at];
      const Point next = Minus(p[level * n + (k + 1) % n], corner);
      const Point previous = Minus(p[level * n + (k + n - 1) % n], corner);
      const Point across = Minus(p[level == 0 ? at + n : at - n], corner);
      const double turn = Triple(next, previous, across);
      if ((level == 0 ? turn : -turn) <= 0.0)
        return false;
    }
  return true;
}
}  // namespace

TEST(HostOutput, SolidCellsAreWrittenInVtkOrderTurnedPositively)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart("solids", "3D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);

  // Reference cells of the model, stretched unevenly so that a swapped node shows.
  const std::vector<ModelSolid> solids = {
    {"TE4", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"PY5", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},
    {"WE6", {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}},
    {"HE8", {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
  };
  int expectedCells = 0;
  for (const bool quadratic : {false, true})
    for (std::size_t s = 0; s < solids.size(); ++s)
    {
      VyrIQelConnectivity* linear = VyrQelConnectivityServices::GetConnectivity(solids[s].type);
      VyrIQelConnectivity* connectivity = quadratic ? linear->GetQuadraticConnectivity() : linear;
      ASSERT_NE(connectivity, nullptr);
      std::vector<Point> points;
      for (const Point& c : solids[s].corners)
        points.push_back({3.0 * c[0] + 10.0 * static_cast<double>(s), 2.0 * c[1] + (quadratic ? 10.0 : 0.0), 1.5 * c[2]});
      // The model's mid-side nodes follow its edges.
      for (int e = 0; quadratic && e < linear->GetNumberOfEdges(); ++e)
      {
        int count = 0;
        const int* ends = nullptr;
        ASSERT_EQ(linear->GetEdgeNodes(e, count, ends), S_OK);
        const Point& a = points[static_cast<std::size_t>(ends[0])];
        const Point& b = points[static_cast<std::size_t>(ends[count - 1])];
        points.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
      }
      ASSERT_EQ(static_cast<int>(points.size()), connectivity->GetNumberOfNodes());
      std::vector<VyrQelNode*> nodes;
      for (const Point& point : points)
      {
        VyrQelNode* node = nullptr;
        mesh->CreateNode(part, point.data(), node);
        nodes.push_back(node);
      }
      VyrQelElement* element = nullptr;
      ASSERT_EQ(mesh->CreateElement(domain, connectivity, static_cast<int>(nodes.size()), nodes.data(), element), S_OK);
      ++expectedCells;
    }

  std::ostringstream out;
  std::string message;
  ASSERT_EQ(VyrHostWriteVtu(part, out, message), S_OK) << message;
  const std::string grid = out.str();
  const std::regex points("NumberOfComponents=\"3\" format=\"ascii\">([^<]*)<");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(grid, match, points));
  std::vector<Point> coordinates;
  std::istringstream numbers(match[1].str());
  for (Point p; numbers >> p[0] >> p[1] >> p[2];)
    coordinates.push_back(p);
  const std::vector<double> types = Array(grid, "types");
  const std::vector<double> offsets = Array(grid, "offsets");
  const std::vector<double> connectivity = Array(grid, "connectivity");
  ASSERT_EQ(static_cast<int>(types.size()), expectedCells);
  EXPECT_EQ(types, (std::vector<double>{10, 14, 13, 12, 24, 27, 26, 25}));

  for (std::size_t c = 0; c < types.size(); ++c)
  {
    const int type = static_cast<int>(types[c]);
    SCOPED_TRACE("VTK cell type " + std::to_string(type));
    const std::size_t begin = c == 0 ? 0 : static_cast<std::size_t>(offsets[c - 1]);
    std::vector<Point> p;
    for (std::size_t i = begin; i < static_cast<std::size_t>(offsets[c]); ++i)
      p.push_back(coordinates[static_cast<std::size_t>(connectivity[i])]);
    EXPECT_TRUE(VtkPositive(type, p));
    EXPECT_TRUE(VtkCornersPositive(type, p));
    const auto edges = kVtkEdges.find(type);
    if (edges == kVtkEdges.end())
      continue;
    const std::size_t corners = p.size() - edges->second.size();
    for (std::size_t e = 0; e < edges->second.size(); ++e)
      for (int d = 0; d < 3; ++d)
        EXPECT_DOUBLE_EQ(p[corners + e][d], (p[edges->second[e][0]][d] + p[edges->second[e][1]][d]) / 2)
          << "mid node " << e;
  }
  domain->Release();
  part->Release();
  manager->Release();
}

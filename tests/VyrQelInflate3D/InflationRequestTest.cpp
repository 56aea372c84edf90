// Requests of the inflation mesher: the shell's own faults name themselves on the part and nothing
// reaches the mesh, a part without one shell fails, and what the requests that succeed make.
#include "VyrError.h"
#include "VyrHandle.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelInflate3DElementMap.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelHashITab.h"
#include "VyrQelInflate3DManager.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelNode.h"
#include "VyrQelShellThicknessTable.h"
#include "VyrQelTraceServices.h"
#include "VyrTestHandPart.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An inflated part of the shell's manager, meshed by the inflation mesher; the shell parts are its
// supports.
struct InflatedPart
{
  explicit InflatedPart(VyrIQelMeshManager* manager)
  {
    VyrMetaClass::LateType("VyrQelInflationMesher_Memory", "VyrQelMesher_Memory");
    feature = new VyrObject("VyrQelInflationMesher_Memory");
    manager->CreateMeshPart("solid", "3D", feature, part);
    part->SetParameter("Mesh", "ElementOrder", 1);
    part->SetParameter("Mesh", "ThicknessValue", 2.0);
    part->SetParameter("Mesh", "ThicknessRatioValue", 1.0);
    mesher = VyrHandle<VyrIQelMesher>(feature);
    map = VyrHandle<VyrIQelInflate3DElementMap>(feature);
  }
  ~InflatedPart()
  {
    mesher = nullptr;
    map = nullptr;
    part->Release();
    feature->Release();
  }
  InflatedPart(const InflatedPart&) = delete;
  InflatedPart& operator=(const InflatedPart&) = delete;

  // The keys of the errors registered on the part.
  std::vector<std::string> ErrorKeys() const
  {
    std::vector<std::string> keys;
    for (int i = 0; i < part->GetNumberOfErrors(); ++i)
      if (VyrError* error = part->GetError(i))
        keys.push_back(error->GetKey());
    return keys;
  }

  VyrObject* feature = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrHandle<VyrIQelMesher> mesher;
  VyrHandle<VyrIQelInflate3DElementMap> map;
};

// Two unit squares side by side in z = 0, the second one's corners in the given order.
void TwoSquares(VyrTestHandPart& shell, const std::vector<int>& second)
{
  shell.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  shell.Element("QD4", {0, 1, 4, 3});
  shell.Element("QD4", second);
}
}  // namespace

TEST(InflationRequest, ShellFaultsAreRefusedWithTheirErrorAndNothingIsMade)
{
  struct Case
  {
    const char* name;
    void (*build)(VyrTestHandPart&);
    const char* key;
  };
  const Case cases[] = {
      {"linear and quadratic elements",
       [](VyrTestHandPart& shell) {
         shell.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0},
                      {3.5, 0, 0}, {4, 0.5, 0}, {3.5, 1, 0}, {3, 0.5, 0}});
         shell.Element("QD4", {0, 1, 2, 3});
         shell.Element("QD8", {4, 5, 6, 7, 8, 9, 10, 11});
       },
       "InflateERR_0001"},
      {"a solid among the shells",
       [](VyrTestHandPart& shell) {
         shell.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
         shell.Element("QD4", {0, 1, 2, 3});
         shell.Element("HE8", {0, 1, 2, 3, 4, 5, 6, 7});
       },
       "InflateERR_0002"},
      {"neighbours of opposite normals", [](VyrTestHandPart& shell) { TwoSquares(shell, {1, 4, 5, 2}); },
       "InflateERR_0003"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHandPart shell("2D");
    c.build(shell);
    InflatedPart solid(shell.manager);
    ASSERT_EQ(solid.part->AddFatherMeshPart(shell.part), S_OK);
    const int nodes = shell.mesh->GetNumberOfNodes();
    const int elements = shell.mesh->GetNumberOfElements();

    EXPECT_EQ(solid.mesher->Mesh(solid.part), E_FAIL);
    EXPECT_EQ(solid.ErrorKeys(), std::vector<std::string>{c.key});
    EXPECT_EQ(shell.mesh->GetNumberOfNodes(), nodes);
    EXPECT_EQ(shell.mesh->GetNumberOfElements(), elements);
    VyrQelErrorServices::ClearReportedErrors();
  }
}

TEST(InflationRequest, APartNeedsExactlyOneShellPart)
{
  VyrTestHandPart shell("2D");
  TwoSquares(shell, {1, 2, 5, 4});
  VyrIQelMeshPart* other = nullptr;
  ASSERT_EQ(shell.manager->CreateMeshPart("other", "2D", nullptr, other), S_OK);

  InflatedPart alone(shell.manager);
  EXPECT_EQ(alone.mesher->Mesh(alone.part), E_FAIL);
  VyrQelListOfFEEntities mapping;
  EXPECT_EQ(alone.map->BuildMapping(alone.part, &mapping, nullptr), E_FAIL);
  EXPECT_EQ(mapping.Size(), 0);
  EXPECT_EQ(alone.mesher->Check(alone.part), E_FAIL);

  InflatedPart twice(shell.manager);
  twice.part->AddFatherMeshPart(shell.part);
  twice.part->AddFatherMeshPart(other);
  EXPECT_EQ(twice.mesher->Check(twice.part), S_OK);
  EXPECT_EQ(twice.mesher->Mesh(twice.part), E_UNEXPECTED);
  EXPECT_TRUE(twice.ErrorKeys().empty());

  EXPECT_EQ(alone.mesher->Mesh(nullptr), E_INVALIDARG);
  EXPECT_EQ(alone.mesher->Check(nullptr), E_INVALIDARG);
  EXPECT_EQ(alone.map->BuildMapping(nullptr, &mapping, nullptr), E_INVALIDARG);
  other->Release();
}

TEST(InflationRequest, OnlyShellPartsCanBeInflated)
{
  VyrTestHandPart shell("2D");
  TwoSquares(shell, {1, 2, 5, 4});
  VyrIQelMeshPart* solidSupport = nullptr;
  ASSERT_EQ(shell.manager->CreateMeshPart("block", "3D", nullptr, solidSupport), S_OK);

  InflatedPart onShell(shell.manager);
  onShell.part->AddFatherMeshPart(shell.part);
  EXPECT_EQ(onShell.mesher->Check(onShell.part), S_OK);

  InflatedPart onSolid(shell.manager);
  onSolid.part->AddFatherMeshPart(solidSupport);
  EXPECT_EQ(onSolid.mesher->Check(onSolid.part), E_FAIL);
  solidSupport->Release();
}

// Stopped after the topology, a request exports the shell as it was imported into the inflated
// part, and answers the export's result. The stop point is read once a process: the request runs in
// a child of its own.
TEST(InflationRequest, AStopPointExportsTheShellAsImported)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto request = [] {
    setenv("VyrQelInflate3D", "1", 1);
    VyrTestHandPart shell("2D");
    TwoSquares(shell, {1, 2, 5, 4});
    // No element has values of its own: "ThicknessValue" applies.
    auto* table = new VyrQelShellThicknessTable();
    shell.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
    table->Release();
    InflatedPart solid(shell.manager);
    solid.part->AddFatherMeshPart(shell.part);
    const HRESULT meshed = solid.mesher->Mesh(solid.part);
    const int nodes = shell.mesh->GetNumberOfNodes();
    const int elements = shell.mesh->GetNumberOfElements();
    // The shell's 6 nodes and 2 quadrangles once more, in the inflated part.
    std::exit(meshed == S_OK && nodes == 12 && elements == 4 ? 0 : 1);
  };
  EXPECT_EXIT(request(), testing::ExitedWithCode(0), "");
}

namespace
{
// Three unit squares apart along x, at x = 0, 2 and 4: each inflates to a solid of its own.
void ThreeSquares(VyrTestHandPart& shell)
{
  for (int s = 0; s < 3; ++s)
  {
    const double x = 2.0 * s;
    shell.Nodes({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}});
    shell.Element("QD4", {4 * s, 4 * s + 1, 4 * s + 2, 4 * s + 3});
  }
}

// The height of the solid over each square, 0 where there is none.
std::vector<double> HeightsOverSquares(VyrIQelMeshPart* solid)
{
  std::vector<double> low(3, 1e300);
  std::vector<double> high(3, -1e300);
  for (VyrQelElement* element : VyrQelMeshPartElementIter(solid))
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    {
      const double* xyz = element->GetNode(i)->GetCoordinates();
      const auto square = static_cast<std::size_t>(std::floor(xyz[0] / 2.0));
      if (square < 3)
      {
        low[square] = std::min(low[square], xyz[2]);
        high[square] = std::max(high[square], xyz[2]);
      }
    }
  std::vector<double> heights;
  for (std::size_t s = 0; s < 3; ++s)
    heights.push_back(high[s] >= low[s] ? high[s] - low[s] : 0.0);
  return heights;
}
}  // namespace

// Each element's own thickness is scaled by the part's ratio (a ratio outside [0, 1] counts as 1);
// an element without a value of its own, or with a zero one, takes "ThicknessValue" as it stands.
// A filter of positions inflates only those elements.
TEST(InflationRequest, EachElementTakesItsOwnThicknessScaledByTheRatio)
{
  struct Case
  {
    double ratio;
    std::vector<double> heights;
  };
  // Square 0 is 4 mm thick, square 1 has no value, square 2 a value of 0; "ThicknessValue" is 1.
  const Case cases[] = {{0.5, {2.0, 1.0, 1.0}}, {1.5, {4.0, 1.0, 1.0}}, {-0.5, {4.0, 1.0, 1.0}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ratio);
    VyrTestHandPart shell("2D");
    ThreeSquares(shell);
    auto* table = new VyrQelShellThicknessTable();
    table->SetElement(shell.elements[0]->GetTag(), 0.004, 0.0);
    table->SetElement(shell.elements[2]->GetTag(), 0.0, 0.0);
    shell.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
    table->Release();
    InflatedPart solid(shell.manager);
    solid.part->SetParameter("Mesh", "ThicknessValue", 1.0);
    solid.part->SetParameter("Mesh", "ThicknessRatioValue", c.ratio);
    ASSERT_EQ(solid.part->AddFatherMeshPart(shell.part), S_OK);

    ASSERT_EQ(solid.mesher->Mesh(solid.part), S_OK);
    const std::vector<double> heights = HeightsOverSquares(solid.part);
    for (std::size_t s = 0; s < 3; ++s)
      EXPECT_NEAR(heights[s], c.heights[s], 1e-9) << "square " << s;
  }

  VyrTestHandPart shell("2D");
  ThreeSquares(shell);
  auto* table = new VyrQelShellThicknessTable();
  shell.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  table->Release();
  InflatedPart solid(shell.manager);
  ASSERT_EQ(solid.part->AddFatherMeshPart(shell.part), S_OK);
  VyrQelHashITab filter;
  filter.Insert(0);
  filter.Insert(2);
  VyrQelListOfFEEntities mapping;
  ASSERT_EQ(solid.map->BuildMapping(solid.part, &mapping, &filter), S_OK);
  const std::vector<double> heights = HeightsOverSquares(solid.part);
  EXPECT_NEAR(heights[0], 2.0, 1e-9);
  EXPECT_EQ(heights[1], 0.0);
  EXPECT_NEAR(heights[2], 2.0, 1e-9);
  // Two solids, each paired with its square.
  ASSERT_EQ(mapping.Size(), 1);
  EXPECT_EQ(mapping.GetNbOfEntities(), 4);
}

// The variable "VyrQelThicknessRatio", when set, takes the place of the part's ratio, with the same
// bounds; it is read once a process, so each request runs in a child of its own. The part's ratio is
// 0.5 throughout, square 0 is 4 mm thick and "ThicknessValue" is 1.
TEST(InflationRequest, TheRatioVariableTakesThePlaceOfThePartsRatio)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case
  {
    const char* value;
    const char* heights;  // over the three squares
  };
  const Case cases[] = {{"0.25", "heights 1.00 1.00 1.00"}, {"1.5", "heights 4.00 1.00 1.00"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.value);
    auto request = [&c] {
      setenv("VyrQelThicknessRatio", c.value, 1);
      VyrTestHandPart shell("2D");
      ThreeSquares(shell);
      auto* table = new VyrQelShellThicknessTable();
      table->SetElement(shell.elements[0]->GetTag(), 0.004, 0.0);
      shell.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
      table->Release();
      InflatedPart solid(shell.manager);
      solid.part->SetParameter("Mesh", "ThicknessValue", 1.0);
      solid.part->SetParameter("Mesh", "ThicknessRatioValue", 0.5);
      solid.part->AddFatherMeshPart(shell.part);
      const HRESULT meshed = solid.mesher->Mesh(solid.part);
      const std::vector<double> heights = HeightsOverSquares(solid.part);
      std::fprintf(stderr, "heights %.2f %.2f %.2f\n", heights[0], heights[1], heights[2]);
      std::fflush(stderr);
      std::_Exit(meshed == S_OK ? 0 : 1);
    };
    EXPECT_EXIT(request(), testing::ExitedWithCode(0), c.heights);
  }
}

// The request's own trace: in one layer the map pairs each solid with its square and the trace
// says what was made; in several layers the solids that the map would name are gone with the first
// layer, so no map is built and the trace says so, while the layers are made all the same.
TEST(InflationRequest, SeveralLayersBuildNoMapAndTheTraceSaysSo)
{
  for (const int layers : {1, 3})
  {
    SCOPED_TRACE(layers);
    VyrTestHandPart shell("2D");
    TwoSquares(shell, {1, 2, 5, 4});
    InflatedPart solid(shell.manager);
    ASSERT_EQ(solid.part->AddFatherMeshPart(shell.part), S_OK);
    VyrQelListOfMeshPart* found = nullptr;
    ASSERT_EQ(VyrQelMeshPartServicesPrivate::GetAllSupportMeshParts(solid.part, found), S_OK);
    const std::unique_ptr<VyrQelListOfMeshPart> supports(found);
    VyrQelInflate3DManager manager(solid.part, supports.get());
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    ASSERT_EQ(manager.SetUniformThickness(2.0, 0.0), S_OK);
    manager.SetNumberLayers(layers);

    VyrTrace trace("inflation");
    trace.SetActive(true);
    trace.StartCapture();
    VyrQelListOfFEEntities mapping;
    ASSERT_EQ(manager.InflateMesh(&mapping, &trace), S_OK);
    int solids = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(solid.part))
      solids += element ? 1 : 0;
    EXPECT_EQ(solids, 2 * layers);
    const std::string made = "Mesh Inflation succeeded!\n    " + std::to_string(2 * layers) +
                             " elements have been created\n    " + std::to_string(6 * (layers + 1)) +
                             " nodes have been created\n";
    if (layers == 1)
    {
      EXPECT_EQ(trace.GetCapture(), made);
      EXPECT_EQ(mapping.GetNbOfEntities(), 4);  // two (solid, square) pairs
    }
    else
    {
      EXPECT_EQ(trace.GetCapture(), made + "Failed to build mapping \n");
      EXPECT_EQ(mapping.GetNbOfEntities(), 0);
    }
  }
}

namespace
{
// A tee of unit quadrangles: a plate z = 0 over [-2, 2] x [0, 2] and a stem x = 0 up to z = 2 on
// the line x = z = 0, quadratic elements with the mid-side nodes of their edges.
int Tee(VyrTestHandPart& shell, bool quadratic)
{
  using Halves = std::array<long, 3>;  // a point in halves of a unit
  std::map<Halves, int> numbers;
  const auto node = [&](const Halves& halves)
  {
    const auto [found, added] = numbers.emplace(halves, static_cast<int>(shell.nodes.size()));
    if (added)
      shell.Nodes({{0.5 * halves[0], 0.5 * halves[1], 0.5 * halves[2]}});
    return found->second;
  };
  int elements = 0;
  // Unit squares from the corner (in halves) along the unit steps a and b, na x nb of them.
  const auto grid = [&](std::array<long, 3> corner, std::array<long, 3> a, std::array<long, 3> b, int na, int nb)
  {
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < nb; ++j)
      {
        const auto at = [&](int u, int v)  // u, v in halves within the square
        {
          std::array<long, 3> p{};
          for (int c = 0; c < 3; ++c)
            p[c] = corner[c] + (2 * i + u) * a[c] + (2 * j + v) * b[c];
          return node(p);
        };
        if (quadratic)
          shell.Element("QD8", {at(0, 0), at(2, 0), at(2, 2), at(0, 2), at(1, 0), at(2, 1), at(1, 2), at(0, 1)});
        else
          shell.Element("QD4", {at(0, 0), at(2, 0), at(2, 2), at(0, 2)});
        ++elements;
      }
  };
  grid({-4, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  grid({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 2, 2);
  return elements;
}
}  // namespace

// The quadratic solids reach the mesh with their corners first, bottom then top, and then the mid
// nodes of the bottom edges, of the vertical edges and of the top edges, each at its edge's middle;
// in one layer as the offset makes them and in two as the splitter does. On a tee the sheets are
// cut, pulled back and smoothed first: the mid-side nodes follow their edges' ends there too.
TEST(InflationRequest, QuadraticSolidsListBottomThenVerticalThenTopMidNodes)
{
  using Edges = std::vector<std::array<int, 2>>;
  const Edges hexahedron = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                            {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  const Edges wedge = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}, {5, 3}};
  for (const bool tee : {false, true})
  for (const int layers : {1, 2})
  {
    SCOPED_TRACE(std::string(tee ? "tee, " : "flat, ") + std::to_string(layers));
    VyrTestHandPart shell("2D");
    int squares = 1;
    int triangles = 1;
    if (tee)
    {
      squares = Tee(shell, /*quadratic=*/true);
      triangles = 0;
    }
    else
    {
      // A square and a triangle beside it, with their mid-side nodes.
      shell.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
      shell.Nodes({{0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}, {1.5, 0, 0}, {1.5, 0.5, 0}});
      shell.Element("QD8", {0, 1, 2, 3, 5, 6, 7, 8});
      shell.Element("TR6", {1, 4, 2, 9, 10, 6});
    }
    InflatedPart solid(shell.manager);
    solid.part->SetParameter("Mesh", "ElementOrder", 2);
    ASSERT_EQ(solid.part->AddFatherMeshPart(shell.part), S_OK);
    VyrQelListOfMeshPart* found = nullptr;
    ASSERT_EQ(VyrQelMeshPartServicesPrivate::GetAllSupportMeshParts(solid.part, found), S_OK);
    const std::unique_ptr<VyrQelListOfMeshPart> supports(found);
    VyrQelInflate3DManager manager(solid.part, supports.get());
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    ASSERT_EQ(manager.SetUniformThickness(tee ? 0.5 : 2.0, 0.0), S_OK);
    manager.SetNumberLayers(layers);
    ASSERT_EQ(manager.InflateMesh(nullptr, nullptr), S_OK);

    int hexahedra = 0;
    int wedges = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(solid.part))
    {
      const std::string name(element->GetConnectivity()->GetName());
      ASSERT_TRUE(name == "HE20" || name == "WE15") << name;
      const bool hexahedral = name == "HE20";
      (hexahedral ? hexahedra : wedges) += 1;
      const Edges& edges = hexahedral ? hexahedron : wedge;
      const int corners = hexahedral ? 8 : 6;
      ASSERT_EQ(element->GetNumberOfNodes(), corners + static_cast<int>(edges.size()));
      for (std::size_t e = 0; e < edges.size(); ++e)
      {
        const double* a = element->GetNode(edges[e][0])->GetCoordinates();
        const double* b = element->GetNode(edges[e][1])->GetCoordinates();
        const double* m = element->GetNode(corners + static_cast<int>(e))->GetCoordinates();
        const double off =
            std::hypot(m[0] - 0.5 * (a[0] + b[0]), m[1] - 0.5 * (a[1] + b[1]), m[2] - 0.5 * (a[2] + b[2]));
        EXPECT_LT(off, 1e-9) << name << " mid node " << corners + static_cast<int>(e);
      }
    }
    // The tee's junction is filled with solids of its own.
    if (tee)
    {
      EXPECT_GT(hexahedra + wedges, layers * squares);
    }
    else
    {
      EXPECT_EQ(hexahedra, layers * squares);
      EXPECT_EQ(wedges, layers * triangles);
    }
  }
}

// A shell whose elements stand on nodes that another part created inflates as if it had created them:
// each of those nodes takes the mean thickness of its elements. Two squares side by side, 4 and 2
// thick, make a solid 4 thick at x = 0, 3 at x = 1 and 2 at x = 2.
TEST(InflationRequest, NodesThatAnotherPartCreatedTakeTheThicknessOfTheShellsElements)
{
  struct Case
  {
    const char* name;
    bool (*elsewhere)(std::size_t node);
  };
  const Case cases[] = {
      {"every node", [](std::size_t) { return true; }},
      {"the shared nodes", [](std::size_t node) { return node == 1 || node == 4; }},
  };
  const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                                     {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHandPart shell("2D");
    VyrIQelMeshPart* carrier = nullptr;
    ASSERT_EQ(shell.manager->CreateMeshPart("carrier", "2D", nullptr, carrier), S_OK);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
      VyrQelNode* node = nullptr;
      shell.mesh->CreateNode(c.elsewhere(i) ? carrier : shell.part, points[i].data(), node);
      shell.nodes.push_back(node);
    }
    shell.Element("QD4", {0, 1, 4, 3});
    shell.Element("QD4", {1, 2, 5, 4});
    auto* table = new VyrQelShellThicknessTable();
    table->SetElement(shell.elements[0]->GetTag(), 0.004, 0.0);
    table->SetElement(shell.elements[1]->GetTag(), 0.002, 0.0);
    shell.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
    table->Release();
    InflatedPart solid(shell.manager);
    ASSERT_EQ(solid.part->AddFatherMeshPart(shell.part), S_OK);

    ASSERT_EQ(solid.mesher->Mesh(solid.part), S_OK);
    int solids = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(solid.part))
    {
      ++solids;
      for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      {
        const double* xyz = element->GetNode(i)->GetCoordinates();
        EXPECT_NEAR(std::fabs(xyz[2]), (4.0 - xyz[0]) / 2.0, 1e-9) << "at x = " << xyz[0];
      }
    }
    EXPECT_EQ(solids, 2);
    carrier->Release();
  }
}

// Every stop point ends the run where it is named and exports what is there then, the shell or the
// solids, and answers the export's result. On a tee 0.5 thick the cut triples the three nodes of
// the line; the pull back takes every sheet a quarter (half the other sheets' thickness) off the
// line; the layer makes two nodes and a solid of each shell node and face; the condensing joins the
// stem's layer nodes with the plate's top ones where they meet, two at each of the line's three
// nodes; the fill closes the square under the stem's foot with a solid along each edge of the line.
// Only a whole run says what it made. A value that names no stop point, to the last character, is
// no stop. The stop point is read once a process: each request
// runs in a child of its own.
TEST(InflationRequest, EachStopPointExportsWhatTheRunHasMadeUpToIt)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case
  {
    const char* stop;
    const char* made;  // what the inflated part then holds
    double offLine;    // the least distance of its nodes from the line x = z = 0
    bool reported;     // the request's trace says what it made
  };
  // The layer nodes nearest the line stand at the corners of the square that the two sheets' slabs
  // share along it.
  const double kCorner = 0.25 * std::sqrt(2.0);
  const Case cases[] = {
      {"2", "27 nodes, 12 shell faces, 0 solids", 0.0, false},
      {"3", "27 nodes, 12 shell faces, 0 solids", 0.25, false},
      {"4", "27 nodes, 12 shell faces, 0 solids", 0.25, false},
      {"5", "54 nodes, 0 shell faces, 12 solids", kCorner, false},
      {"6", "48 nodes, 0 shell faces, 12 solids", kCorner, false},
      {"7", "48 nodes, 0 shell faces, 14 solids", kCorner, false},
      // Not a stop point: the whole run.
      {"8", "48 nodes, 0 shell faces, 14 solids", kCorner, true},
      {"1 ", "48 nodes, 0 shell faces, 14 solids", kCorner, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stop);
    auto request = [&c] {
      setenv("VyrQelInflate3D", c.stop, 1);
      VyrTestHandPart shell("2D");
      Tee(shell, /*quadratic=*/false);
      auto* table = new VyrQelShellThicknessTable();
      shell.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
      table->Release();
      InflatedPart solid(shell.manager);
      solid.part->SetParameter("Mesh", "ThicknessValue", 0.5);
      solid.part->AddFatherMeshPart(shell.part);
      VyrTrace& trace = *VyrQelTraceServices::_MshRef;
      trace.SetActive(true);
      trace.StartCapture();
      const HRESULT meshed = solid.mesher->Mesh(solid.part);
      const bool reported = trace.GetCapture().find("Mesh Inflation succeeded!\n") != std::string::npos;
      std::vector<const VyrQelNode*> nodes;
      int faces = 0;
      int solids = 0;
      double offLine = 1e300;
      for (VyrQelElement* element : VyrQelMeshPartElementIter(solid.part))
      {
        const std::string name(element->GetConnectivity()->GetName());
        ++(name == "QD4" ? faces : solids);
        for (int i = 0; i < element->GetNumberOfNodes(); ++i)
          if (const VyrQelNode* node = element->GetNode(i);
              std::find(nodes.begin(), nodes.end(), node) == nodes.end())
          {
            nodes.push_back(node);
            const double* xyz = node->GetCoordinates();
            offLine = std::min(offLine, std::hypot(xyz[0], xyz[2]));
          }
      }
      std::fprintf(stderr, "%d nodes, %d shell faces, %d solids\n", static_cast<int>(nodes.size()), faces, solids);
      std::fflush(stderr);
      std::_Exit(meshed == S_OK && std::abs(offLine - c.offLine) < 1e-6 && reported == c.reported ? 0 : 1);
    };
    EXPECT_EXIT(request(), testing::ExitedWithCode(0), c.made);
  }
}

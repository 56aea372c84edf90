// The penetration checker on placed plates: shells given their thickness penetrate, come too close or
// are clear; crossing plates intersect along their crossing line; and the thickness statistics, the
// argument checks and the file names of the exported meshes.
#include "VyrFileSystem.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrListVal.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPolyBody.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelEventsServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPenetrationChecker.h"
#include "VyrQelPenetrationZone.h"
#include "VyrQelShellThicknessTable.h"
#include "VyrQelTraceServices.h"
#include "VyrTestMeshParts.h"
#include "VyrTestPrinted.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// Plates of unit quadrangles, each a part of its own in one manager.
struct Plates : VyrTestMeshParts
{
  // An n x m plate at origin + i u + j v (u and v unit steps).
  VyrIQelMeshPart* Add(const char* name, Point origin, Point u, Point v, int n, int m)
  {
    AddDomain(name);
    AddSheet(parts.back(), origin, u, v, n, m);
    return parts.back();
  }

  // A solid part: an n x m x l block of unit hexahedra from `low`, on shared nodes.
  VyrIQelMeshPart* AddBlock(const char* name, Point low, int n, int m, int l)
  {
    AddDomain(name, "3D");
    VyrTestMeshParts::AddBlock(parts.back(), low, n, m, l);
    return parts.back();
  }
};

std::multiset<int> States(VyrIQelMeshPart* part)
{
  std::multiset<int> states;
  for (VyrQelElement* element : VyrTestElementsOf(part))
    states.insert(VyrQelElementServices::GetInterference(element));
  return states;
}

std::multiset<int> All(int count, int state)
{
  std::multiset<int> states;
  for (int k = 0; k < count; ++k)
    states.insert(state);
  return states;
}

// The shell checks of the interference checker, with only a thickness (and a clearance) given.
// The first two plates as shells 1 and 2, unplaced, checked with a thickness and a clearance of 0.5:
// the counts and the zones found.
struct ShellsRun
{
  ShellsRun(const Plates& plates, double thickness, int verbose = 0, double clearance = 0.0)
  {
    for (int i = 1; i <= 2; ++i)
    {
      parts.Append(plates.parts[static_cast<std::size_t>(i - 1)]);
      placements.Append(nullptr);
      shells.Add(static_cast<unsigned>(i), plates.parts[static_cast<std::size_t>(i - 1)]);
    }
    VyrQelPenetrationZone* found = nullptr;
    hr = VyrQelPenetrationChecker::Compute(parts, placements, clearance, thickness, 0.5, 0, interferences, penetrations,
                                           intersections, nbZones, found, &shells, nullptr, verbose, nullptr);
    zones.reset(found);
  }

  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  VyrQelMapUIntToPtr shells{2, 0};
  int interferences = 0, penetrations = 0, intersections = 0, nbZones = 0;
  std::unique_ptr<VyrQelPenetrationZone[]> zones;
  HRESULT hr = E_FAIL;
};

struct ThicknessRun
{
  int interferences = 0;
  int penetrations = 0;
  int intersections = 0;
  int zones = 0;
  std::vector<std::multiset<int>> states;  // per part, while the checker holds them
};

ThicknessRun CheckWithThickness(Plates& plates, double thickness, double clearance)
{
  VyrIQelMeshManager* managers[1] = {plates.manager};
  VyrQelInterferenceChecker checker(1, managers, nullptr);
  checker.SetVerboseMode(std::getenv("PEN_DEBUG") ? 2 : 0);
  if (std::getenv("PEN_DEBUG"))
    VyrQelTraceServices::SetAllChannelsActive(true);
  checker.SetThicknessCheck(1);
  checker.SetThicknessValue(thickness);
  checker.SetDistance(clearance);
  EXPECT_EQ(checker.Initialize(0, nullptr), 0);
  EXPECT_EQ(checker.Check(), S_OK);
  ThicknessRun run{checker.GetNbInterferenceElements(), checker.GetNbPenetrationElements(),
                   checker.GetNbIntersectionElements(), 0, {}};
  int nbZones = 0;
  double* boxes = nullptr;
  int nbBoxes = 0;
  VyrMathBox** boxObjects = nullptr;
  checker.BuildZones(nbZones, boxes, nbBoxes, boxObjects);
  run.zones = nbZones;
  for (VyrIQelMeshPart* part : plates.parts)
    run.states.push_back(States(part));
  delete[] boxes;
  for (int i = 0; i < nbBoxes; ++i)
    delete boxObjects[i];
  delete[] boxObjects;
  return run;
}

// The segment-triangle test of the crossing line x = 4.5, z = 0 (y from 0 to 5) against the elements
// of a plate in z = 0: an element is met when the line passes through its closure.
bool MetByCrossing(const VyrQelElement* element, double x)
{
  double low = 1e30;
  double high = -1e30;
  for (int k = 0; k < element->GetNumberOfNodes(); ++k)
  {
    low = std::min(low, element->GetNode(k)->GetCoordinates()[0]);
    high = std::max(high, element->GetNode(k)->GetCoordinates()[0]);
  }
  return low <= x && x <= high;
}
}  // namespace

TEST(PenetrationChecker, ShellsWithOnlyAThicknessPenetrateComeCloseOrStayClear)
{
  struct Case
  {
    double gap;
    double clearance;
    int state;  // of every element of both plates
  };
  for (const Case& c : {Case{1.5, 0.0, 2}, Case{3.0, 0.0, 0}, Case{2.5, 1.5, 1}})
  {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " clearance " << c.clearance);
    Plates plates;
    plates.Add("lower", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 8, 4);
    plates.Add("upper", {0, 0, c.gap}, {1, 0, 0}, {0, 1, 0}, 8, 4);
    const ThicknessRun run = CheckWithThickness(plates, 2.0, c.clearance);
    ASSERT_EQ(run.states.size(), 2u);
    EXPECT_EQ(run.states[0], All(32, c.state));
    EXPECT_EQ(run.states[1], All(32, c.state));
    EXPECT_EQ(run.intersections, 0);
    EXPECT_EQ(run.penetrations, c.state == 2 ? 64 : 0);
    EXPECT_EQ(run.interferences, c.state == 1 ? 64 : 0);
    EXPECT_EQ(run.zones > 0, c.state != 0);
  }
}

namespace
{
// In a process of its own (the checker reads its switches once a process): with the penetration
// checker switched off, the interference checker tests the thickness solids of the shells with its
// own triangles, and finds the same plates penetrating, or clear, as the penetration checker does.
[[noreturn]] void CheckThicknessWithTheCheckersOwnTriangles()
{
  setenv("VyrQelNewPenetrationCheckOFF", "1", 1);
  std::string failures;
  for (const double gap : {1.5, 3.0})
  {
    Plates plates;
    plates.Add("lower", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 8, 4);
    plates.Add("upper", {0, 0, gap}, {1, 0, 0}, {0, 1, 0}, 8, 4);
    const ThicknessRun run = CheckWithThickness(plates, 2.0, 0.0);
    const int state = gap < 2.0 ? 2 : 0;
    const std::string at = "gap " + std::to_string(gap) + ": ";
    for (std::size_t p = 0; p < run.states.size(); ++p)
      if (run.states[p] != All(32, state))
        failures += at + "plate " + std::to_string(p) + " has " + std::to_string(run.states[p].count(state)) +
                    " of 32 elements in state " + std::to_string(state) + "\n";
    if (run.states.size() != 2)
      failures += at + "not two plates\n";
    if (run.penetrations != (state == 2 ? 64 : 0))
      failures += at + std::to_string(run.penetrations) + " penetrations\n";
    if (run.intersections != 0 || run.interferences != 0)
      failures += at + "intersections or interferences found\n";
  }
  if (!failures.empty())
    std::fprintf(stderr, "%s", failures.c_str());
  std::exit(failures.empty() ? 0 : 1);
}
}  // namespace

TEST(PenetrationChecker, SwitchedOffItLeavesTheThicknessCheckToTheInterferenceTriangles)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckThicknessWithTheCheckersOwnTriangles(), testing::ExitedWithCode(0), "");
}

TEST(PenetrationChecker, ZonesOfPenetratingPlatesHoldBothParts)
{
  Plates plates;
  plates.Add("lower", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  plates.Add("upper", {0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  ShellsRun run(plates, 2.0);
  ASSERT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.penetrations, 16);
  EXPECT_EQ(run.intersections, 0);
  ASSERT_GE(run.nbZones, 1);
  std::set<int> items[2];
  for (int z = 0; z < run.nbZones; ++z)
  {
    const VyrQelPenetrationZone& zone = run.zones[z];
    EXPECT_EQ(zone.partKeys, (std::vector<int>{1, 2}));
    ASSERT_EQ(zone.itemCounts.size(), 2u);
    EXPECT_EQ(zone.itemCounts[0] + zone.itemCounts[1], static_cast<int>(zone.items.size()));
    EXPECT_EQ(zone.vectors.size(), 3 * zone.items.size());
    for (std::size_t k = 0; k < zone.items.size(); ++k)
    {
      EXPECT_EQ(zone.types[k], 2);
      items[k < static_cast<std::size_t>(zone.itemCounts[0]) ? 0 : 1].insert(zone.items[k]);
    }
  }
  EXPECT_EQ(items[0].size(), 8u);
  EXPECT_EQ(items[1].size(), 8u);

  // The zone's shells given their thickness, as bodies for display: one a part.
  VyrRawCollPV bodies;
  ASSERT_EQ(VyrQelPenetrationChecker::GetThickShell(&run.parts, &run.placements, &run.zones[0], 2.0, 0.5, &bodies), S_OK);
  EXPECT_EQ(bodies.Size(), 2);
  for (void* body : bodies)
    static_cast<VyrPolyBody*>(body)->Release();
  EXPECT_EQ(VyrQelPenetrationChecker::GetThickShell(&run.parts, &run.placements, &run.zones[0], 0.0, 0.5, &bodies), E_INVALIDARG);

  // At the second verbose level each part's data is described as it goes into the tree: 4 x 2
  // quadrangles on 15 nodes, 16 triangles.
  std::optional<ShellsRun> described;
  const std::string trace = VyrTestPrinted([&] { described.emplace(plates, 2.0, 2); });
  ASSERT_EQ(described->hr, S_OK);
  EXPECT_EQ(described->penetrations, run.penetrations);
  for (const char* line : {"\nData : 1 \n", "Data : 2 \n",
                           "    MeshPart : 2D    NbNodes : 15    NbElems : 8     Name : ",
                           "    PolyMesh : 2D    NbNodes : 15    NbTrias : 16   \n"})
    EXPECT_NE(trace.find(line), std::string::npos) << line << trace;
}

// A thick plate and a thin one: the filtering finds them within the thickest shell's reach, but a
// pair farther apart than their own two reaches is dropped there and nothing is inflated; nearer,
// both are inflated.
TEST(PenetrationChecker, APairFartherThanItsOwnReachesIsDroppedByTheFiltering)
{
  for (const double gap : {3.0, 0.5})
  {
    SCOPED_TRACE(gap);
    Plates plates;
    VyrIQelMeshPart* thick = plates.Add("thick", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
    VyrIQelMeshPart* thin = plates.Add("thin", {0, 0, gap}, {1, 0, 0}, {0, 1, 0}, 2, 2);
    for (const auto& [part, thickness] : {std::pair{thick, 4.0}, std::pair{thin, 0.4}})
    {
      auto* table = new VyrQelShellThicknessTable();
      for (VyrQelElement* element : VyrTestElementsOf(part))
        table->SetElement(element->GetTag(), thickness / 1000.0, 0.0);
      part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
      table->Release();
    }
    std::optional<ShellsRun> run;
    const std::string trace = VyrTestPrinted([&] { run.emplace(plates, 2.0, 2); });
    ASSERT_EQ(run->hr, S_OK);
    const bool apart = gap > 2.0;
    EXPECT_EQ(trace.find("Ignore Clearance :  MinDist = 3.000000 ") != std::string::npos, apart) << trace;
    EXPECT_NE(trace.find(apart ? "\nNbInflate : 0 " : "\nNbInflate : 2 "), std::string::npos) << trace;
    EXPECT_EQ(run->penetrations > 0, !apart);
  }
}

// A shell given its thickness reaches into the top layer of a solid block: the block is cloned, its
// penetrated elements are flagged and copied into the part named for its solid findings, and the
// phases print their headings.
TEST(PenetrationChecker, AThickShellPenetratesTheTopLayerOfASolid)
{
  Plates plates;
  VyrIQelMeshPart* plate = plates.Add("plate", {0.5, 0.5, 0.5}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  VyrIQelMeshPart* block = plates.AddBlock("block", {0, 0, -2}, 3, 3, 2);
  VyrIQelMeshPart* copies = nullptr;
  plates.manager->CreateMeshPart("copies", "3D", nullptr, copies);
  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  VyrQelMapUIntToPtr flagged(2, 0);
  VyrQelMapUIntToPtr solids(2, 0);
  for (int i = 1; i <= 2; ++i)
  {
    parts.Append(plates.parts[static_cast<std::size_t>(i - 1)]);
    placements.Append(nullptr);
    flagged.Add(static_cast<unsigned>(i), plates.parts[static_cast<std::size_t>(i - 1)]);
  }
  solids.Add(1u, nullptr);
  solids.Add(2u, copies);

  int interferences = 0, penetrations = 0, intersections = 0, nbZones = 0;
  VyrQelPenetrationZone* zones = nullptr;
  HRESULT hr = E_FAIL;
  const std::string trace = VyrTestPrinted([&] {
    hr = VyrQelPenetrationChecker::Compute(parts, placements, 0.0, 2.0, 0.5, 0, interferences, penetrations,
                                           intersections, nbZones, zones, &flagged, &solids, 1, nullptr);
  });
  const std::unique_ptr<VyrQelPenetrationZone[]> owned(zones);
  ASSERT_EQ(hr, S_OK);

  // A positive thickness without clearance: filtering, thickness and penetrations, no phase 0.
  EXPECT_EQ(trace.find(" 0. Penetration Check | Mesh Interferences"), std::string::npos);
  for (const char* heading :
       {"\n 1. Penetration Check | Mesh Filtering\n", "\n 2. Penetration Check | Mesh Thickness\n",
        "\n 3. Penetration Check | Mesh Penetrations\n", "\nNbInflate : 1 Thickness : 2.000000"})
    EXPECT_NE(trace.find(heading), std::string::npos) << heading;

  EXPECT_GT(penetrations, 0);
  EXPECT_EQ(intersections, 0);
  ASSERT_GE(nbZones, 1);
  EXPECT_EQ(States(plate), All(4, 2));
  // Only the top layer (z from -1 to 0) is reached: the shell's solid ends at z = -0.5.
  int penetrated = 0;
  for (VyrQelElement* element : VyrTestElementsOf(block))
  {
    const int state = VyrQelElementServices::GetInterference(element);
    const bool upper = element->GetNode(4)->GetCoordinates()[2] > -0.5;
    EXPECT_TRUE(state == 0 || state == 2 || (!upper && state == 1)) << state;
    if (!upper)
    {
      EXPECT_NE(state, 2);
    }
    penetrated += state == 2 ? 1 : 0;
  }
  EXPECT_GE(penetrated, 1);
  // The copies of the penetrated solid elements, each with its state, on nodes of their own.
  int copied = 0;
  for (VyrQelElement* element : VyrTestElementsOf(copies))
  {
    EXPECT_EQ(element->GetNumberOfNodes(), 8);
    copied += VyrQelElementServices::GetInterference(element) == 2 ? 1 : 0;
    for (int k = 0; k < element->GetNumberOfNodes(); ++k)
      EXPECT_EQ(element->GetNode(k)->GetMeshPart(), copies);
  }
  EXPECT_GE(copied, 1);

  // A zone of both parts as bodies for display: the shell's elements of the zone given their
  // thickness, the block's elements of the zone copied. The zone holds the whole plate (2 x 2) and the
  // block's top layer (3 x 3); a layer of n x m hexahedra has 6 n m faces, of which n (m - 1) +
  // m (n - 1) are shared and counted once.
  const auto both = std::find_if(owned.get(), owned.get() + nbZones,
                                 [](const VyrQelPenetrationZone& zone) { return zone.partKeys.size() == 2; });
  ASSERT_NE(both, owned.get() + nbZones);
  ASSERT_EQ(both->partKeys, (std::vector<int>{1, 2}));
  std::set<int> zoneElements[2];
  for (std::size_t k = 0; k < both->items.size(); ++k)
    zoneElements[k < static_cast<std::size_t>(both->itemCounts[0]) ? 0 : 1].insert(both->items[k]);
  EXPECT_EQ(zoneElements[0].size(), 4u);
  EXPECT_EQ(zoneElements[1].size(), 9u);
  VyrRawCollPV bodies;
  ASSERT_EQ(VyrQelPenetrationChecker::GetThickShell(&parts, &placements, both, 2.0, 0.5, &bodies), S_OK);
  ASSERT_EQ(bodies.Size(), 2);
  const int faces[2] = {6 * 4 - 4, 6 * 9 - 12};
  for (int b = 0; b < 2; ++b)
  {
    auto* body = static_cast<VyrPolyBody*>(bodies[b + 1]);
    EXPECT_EQ(body->GetNbFaces(), faces[b]) << b;
    body->Release();
  }
  copies->Release();
}

TEST(PenetrationChecker, TheDepenetrationRoadMovesTheNodesOfTheSelectedElements)
{
  Plates plates;
  plates.Add("lower", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  plates.Add("upper", {0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  VyrQelListOfFEEntities selection;
  for (VyrIQelMeshPart* part : plates.parts)
  {
    parts.Append(part);
    placements.Append(nullptr);
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
    const std::vector<VyrQelElement*> elements = VyrTestElementsOf(part);
    set->AddElements(static_cast<int>(elements.size()), elements.data());
    selection.Append(set);
    set->Release();
  }
  int nbZones = 0;
  VyrQelPenetrationZone* zones = nullptr;
  ASSERT_EQ(VyrQelPenetrationChecker::Compute(parts, placements, selection, 0.0, 2.0, 0.5, nbZones, zones), S_OK);
  const std::unique_ptr<VyrQelPenetrationZone[]> owned(zones);
  ASSERT_EQ(nbZones, 1);
  const VyrQelPenetrationZone& zone = zones[0];
  EXPECT_EQ(zone.partKeys, (std::vector<int>{1, 2}));
  ASSERT_EQ(zone.vectors.size(), 3 * zone.items.size());
  // Items are nodes of the plates (15 each), every one moved by a vector that separates the layers.
  for (std::size_t k = 0; k < zone.items.size(); ++k)
  {
    EXPECT_GE(zone.items[k], 0);
    EXPECT_LT(zone.items[k], 15);
    const double length = std::hypot(zone.vectors[3 * k], zone.vectors[3 * k + 1], zone.vectors[3 * k + 2]);
    EXPECT_GT(length, 0.0);
    EXPECT_LE(length, 2.0 + 0.01 + 0.001 + 1e-9);
  }
}

TEST(PenetrationChecker, TheDepenetrationRoadMovesNodesThatASolidTakesFromAnotherPart)
{
  // A plate, and a block sunk into its thickness whose hexahedra stand on nodes created in a third
  // part that holds no element: the block's node indices are those of the nodes its elements use.
  Plates plates;
  VyrIQelMeshPart* lower = plates.Add("lower", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  plates.AddDomain("carrier");
  VyrIQelMeshPart* carrier = plates.parts.back();
  VyrQelMeshDomain* domain = plates.AddDomain("block", "3D");
  VyrIQelMeshPart* block = plates.parts.back();
  // The nodes are created top row first, so that the block's node order is not that of its cells.
  std::vector<VyrQelNode*> grid(30);
  for (int n = 29; n >= 0; --n)
  {
    const double xyz[3] = {static_cast<double>(n % 5), static_cast<double>(n / 5 % 3), 0.5 + n / 15};
    plates.manager->GetMesh()->CreateNode(carrier, xyz, grid[static_cast<std::size_t>(n)]);
  }
  const auto at = [&](int i, int j, int k) { return grid[static_cast<std::size_t>((k * 3 + j) * 5 + i)]; };
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
    {
      VyrQelNode* corners[8] = {at(i, j, 0), at(i + 1, j, 0), at(i + 1, j + 1, 0), at(i, j + 1, 0),
                                at(i, j, 1), at(i + 1, j, 1), at(i + 1, j + 1, 1), at(i, j + 1, 1)};
      VyrQelElement* element = nullptr;
      plates.manager->GetMesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("HE8"), 8,
                                               corners, element);
    }

  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  VyrQelListOfFEEntities selection;
  for (VyrIQelMeshPart* part : {lower, block})
  {
    parts.Append(part);
    placements.Append(nullptr);
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
    const std::vector<VyrQelElement*> elements = VyrTestElementsOf(part);
    set->AddElements(static_cast<int>(elements.size()), elements.data());
    selection.Append(set);
    set->Release();
  }
  int nbZones = 0;
  VyrQelPenetrationZone* zones = nullptr;
  ASSERT_EQ(VyrQelPenetrationChecker::Compute(parts, placements, selection, 0.0, 2.0, 0.5, nbZones, zones),
            S_OK);
  const std::unique_ptr<VyrQelPenetrationZone[]> owned(zones);
  ASSERT_EQ(nbZones, 1);
  const VyrQelPenetrationZone& zone = zones[0];
  ASSERT_EQ(zone.partKeys, (std::vector<int>{1, 2}));
  ASSERT_EQ(zone.itemCounts.size(), 2u);
  ASSERT_GT(zone.itemCounts[1], 0);
  ASSERT_EQ(zone.items.size(), static_cast<std::size_t>(zone.itemCounts[0] + zone.itemCounts[1]));
  // The block's items are among its 30 nodes, in the order its node walk meets them.
  std::vector<VyrQelNode*> used;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(block, VyrQelMeshPartNodeIter::Scope::Used))
    used.push_back(node);
  ASSERT_EQ(used.size(), 30u);
  for (std::size_t k = static_cast<std::size_t>(zone.itemCounts[0]); k < zone.items.size(); ++k)
  {
    ASSERT_GE(zone.items[k], 0);
    ASSERT_LT(zone.items[k], 30);
    const VyrQelNode* node = used[static_cast<std::size_t>(zone.items[k])];
    // Only the bottom face sinks into the plate's upper layer (z = 1): it is pushed up out of it.
    EXPECT_EQ(node->GetCoordinates()[2], 0.5);
    EXPECT_EQ(zone.vectors[3 * k], 0.0);
    EXPECT_EQ(zone.vectors[3 * k + 1], 0.0);
    EXPECT_GE(zone.vectors[3 * k + 2], 0.5);
  }
}

TEST(PenetrationChecker, CrossingPlatesWithoutThicknessIntersectAlongTheirLine)
{
  Plates plates;
  VyrIQelMeshPart* flat = plates.Add("flat", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 9, 5);
  VyrIQelMeshPart* standing = plates.Add("standing", {4.5, 0, -2}, {0, 1, 0}, {0, 0, 1}, 5, 4);
  ShellsRun run(plates, 0.0);
  ASSERT_EQ(run.hr, S_OK);
  // The flat plate's elements that the line x = 4.5 meets, the standing plate's that straddle z = 0.
  int expected = 0;
  for (VyrQelElement* element : VyrTestElementsOf(flat))
  {
    const bool met = MetByCrossing(element, 4.5);
    expected += met ? 1 : 0;
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), met ? 3 : 0);
  }
  for (VyrQelElement* element : VyrTestElementsOf(standing))
  {
    double low = 1e30, high = -1e30;
    for (int k = 0; k < element->GetNumberOfNodes(); ++k)
    {
      low = std::min(low, element->GetNode(k)->GetCoordinates()[2]);
      high = std::max(high, element->GetNode(k)->GetCoordinates()[2]);
    }
    const bool met = low <= 0.0 && 0.0 <= high;
    expected += met ? 1 : 0;
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), met ? 3 : 0);
  }
  EXPECT_EQ(run.intersections, expected);
  EXPECT_EQ(run.penetrations, 0);
  EXPECT_GE(run.nbZones, 1);
}

TEST(PenetrationChecker, RefusesListsThatDoNotMatch)
{
  Plates plates;
  plates.Add("plate", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  VyrQelListOfMeshPart parts;
  parts.Append(plates.parts[0]);
  VyrListPtrVyrMathTransformation none;
  VyrListPtrVyrMathTransformation one;
  one.Append(nullptr);
  VyrQelListOfMeshPart empty;

  VyrQelPenetrationChecker checker;
  int a = 7, b = 7, c = 7, nbZones = 7;
  VyrQelPenetrationZone* zones = nullptr;
  EXPECT_EQ(checker.Compute(&parts, &none, a, b, c, nbZones, zones, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(checker.Compute(&parts, nullptr, a, b, c, nbZones, zones, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(checker.Compute(&empty, &none, a, b, c, nbZones, zones, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(a + b + c + nbZones, 0);
  EXPECT_EQ(VyrQelPenetrationChecker::Compute(parts, none, 0.0, 1.0, 0.5, 0, a, b, c, nbZones, zones, nullptr,
                                              nullptr, 0, nullptr),
            E_INVALIDARG);
  // The wrapper lets the member refuse an empty list, and answers S_OK with nothing found.
  EXPECT_EQ(VyrQelPenetrationChecker::Compute(empty, none, 0.0, 1.0, 0.5, 0, a, b, c, nbZones, zones, nullptr,
                                              nullptr, 0, nullptr),
            S_OK);
  EXPECT_EQ(nbZones, 0);
  EXPECT_EQ(zones, nullptr);

  // The depenetration road needs a thickness, and two parts that export.
  VyrQelListOfFEEntities selection;
  EXPECT_EQ(checker.Compute(&parts, &one, &selection, nbZones, zones), S_FALSE);
  checker.SetThicknessValue(1.0);
  EXPECT_EQ(checker.Compute(&parts, &one, &selection, nbZones, zones), S_OK);
  EXPECT_EQ(nbZones, 0);
  EXPECT_EQ(zones, nullptr);
}

// The parts to check come from the managers that have a mesh: the shown parts of each, counted with
// their domains, elements and nodes, each with the placement of its manager's path (none for an
// identity); a manager met again is counted as repeated and its parts come again.
TEST(PenetrationChecker, TheInputIsTheShownPartsOfEachManagerWithItsPlacement)
{
  Plates first;
  first.Add("wide", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  first.Add("long", {0, 5, 0}, {1, 0, 0}, {0, 1, 0}, 3, 1);
  Plates hidden;
  hidden.Add("hidden", {0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  VyrQelEventsServices::SetShowMode(hidden.parts[0], 0);

  const VyrMathVector lift(0.0, 0.0, 10.0);
  VyrQelListOfPath placements;
  for (auto [manager, shift] : std::vector<std::pair<VyrIQelMeshManager*, const VyrMathVector*>>{
           {first.manager, nullptr}, {hidden.manager, &lift}, {first.manager, &lift}})
  {
    auto* path = new VyrQelPath({manager});
    if (shift)
      path->SetTransformation(VyrMathTransformation(*shift));
    placements.Append(path);
    path->Release();
  }
  VyrIQelMeshManager* managers[4] = {first.manager, hidden.manager, first.manager, nullptr};
  VyrQelListOfMeshPart* parts = nullptr;
  VyrListPtrVyrMathTransformation* transformations = nullptr;
  int meshes = -1, repeated = -1, nbParts = -1, chained = -1, elements = -1, nodes = -1;
  ASSERT_EQ(VyrQelPenetrationChecker::GetInput(4, managers, &placements, parts, transformations, meshes, repeated,
                                               nbParts, chained, elements, nodes),
            S_OK);
  EXPECT_EQ(meshes, 3);
  EXPECT_EQ(repeated, 1);
  EXPECT_EQ(nbParts, 4);
  EXPECT_EQ(chained, 4);
  EXPECT_EQ(elements, 2 * (4 + 3));
  EXPECT_EQ(nodes, 2 * (9 + 8));
  ASSERT_EQ(parts->Size(), 4);
  ASSERT_EQ(transformations->Size(), 4);
  const std::vector<VyrIQelMeshPart*> order = {first.parts[0], first.parts[1], first.parts[0], first.parts[1]};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ((*parts)[i + 1], order[static_cast<std::size_t>(i)]);
    VyrMathTransformation* placement = (*transformations)[i + 1];
    if (i < 2)
    {
      EXPECT_EQ(placement, nullptr);
      continue;
    }
    ASSERT_NE(placement, nullptr);
    const VyrMathPoint moved = *placement * VyrMathPoint(1.0, 2.0, 3.0);
    EXPECT_DOUBLE_EQ(moved.GetZ(), 13.0);
  }
  for (int i = 1; i <= transformations->Size(); ++i)
    delete (*transformations)[i];
  delete transformations;
  delete parts;

  // No manager: refused, nothing handed out.
  EXPECT_EQ(VyrQelPenetrationChecker::GetInput(0, managers, nullptr, parts, transformations, meshes, repeated,
                                               nbParts, chained, elements, nodes),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelPenetrationChecker::GetInput(2, nullptr, nullptr, parts, transformations, meshes, repeated,
                                               nbParts, chained, elements, nodes),
            E_INVALIDARG);
  EXPECT_EQ(parts, nullptr);
  EXPECT_EQ(transformations, nullptr);
  EXPECT_EQ(meshes + repeated + nbParts + chained + elements + nodes, 0);
}

// Each run of one checker starts from nothing: a depenetration that finds nothing does not hand out
// the zones of the full check before it.
TEST(PenetrationChecker, ARunOfAReusedCheckerGivesOnlyItsOwnZones)
{
  Plates plates;
  plates.Add("lower", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  plates.Add("upper", {0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, 4, 2);
  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  for (VyrIQelMeshPart* part : plates.parts)
  {
    parts.Append(part);
    placements.Append(nullptr);
  }
  VyrQelPenetrationChecker checker;
  checker.SetThicknessValue(2.0);
  checker.SetThicknessRatio(0.5);
  int a = 0, b = 0, c = 0, nbZones = 0;
  VyrQelPenetrationZone* zones = nullptr;
  ASSERT_EQ(checker.Compute(&parts, &placements, a, b, c, nbZones, zones, nullptr, nullptr, nullptr), S_OK);
  delete[] zones;
  EXPECT_GE(nbZones, 1);

  // No element selected: nothing is thickened, nothing found.
  const VyrQelListOfFEEntities selection;
  EXPECT_EQ(checker.Compute(&parts, &placements, &selection, nbZones, zones), S_OK);
  EXPECT_EQ(nbZones, 0);
  EXPECT_EQ(zones, nullptr);
  delete[] zones;
}

namespace
{
// The shells of the k-th part 10 mm thick when k is below `thick`, else about 2 mm (a little more
// for some, so that the thin parts are not all of one thickness).
void SetUnevenThickness(VyrIQelMeshPart* part, int k, int thick)
{
  auto* table = new VyrQelShellThicknessTable();
  for (VyrQelElement* element : VyrTestElementsOf(part))
    table->SetElement(element->GetTag(), (k < thick ? 10.0 : 2.0 + 0.01 * (k % 5)) / 1000.0, 0.0);
  part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  table->Release();
}
}  // namespace

TEST(PenetrationChecker, ThicknessStatisticsSplitOnlyManyUnevenParts)
{
  // Parts of one element whose shells are 2 mm thick, but for a few of 10 mm.
  auto run = [](int count, int thick, bool withAccess, double& maxThickness, VyrRawColldouble& reaches,
                VyrRawColldouble& split, VyrRawCollint& classes) {
    Plates plates;
    VyrQelListOfMeshPart parts;
    for (int k = 0; k < count; ++k)
    {
      VyrIQelMeshPart* part = plates.Add("plate", {0, 0, 3.0 * k}, {1, 0, 0}, {0, 1, 0}, 1, 1);
      if (withAccess)
        SetUnevenThickness(part, k, thick);
      parts.Append(part);
    }
    double ratio = 0.0;
    return VyrQelPenetrationChecker::ComputeMaxThicknessClearance(&parts, 1.0, 0.25, maxThickness, ratio, reaches,
                                                                  split, classes);
  };
  struct Case
  {
    int count;
    int thick;
    bool withAccess;
    bool split;
    double maxThickness;
  };
  for (const Case& c : {Case{120, 3, true, true, 10.0}, Case{90, 3, true, false, 10.0}, Case{120, 0, false, false, 1.0}})
  {
    SCOPED_TRACE(testing::Message() << c.count << " parts, " << c.thick << " thick");
    double maxThickness = -1.0;
    VyrRawColldouble reaches, split;
    VyrRawCollint classes;
    ASSERT_EQ(run(c.count, c.thick, c.withAccess, maxThickness, reaches, split, classes), S_OK);
    EXPECT_NEAR(maxThickness, c.maxThickness, 1e-9);
    ASSERT_EQ(reaches.Size(), c.count);
    // Half the thickness to either side of a centred shell, plus the clearance.
    EXPECT_NEAR(reaches[1], 0.5 * c.maxThickness + 0.25, 1e-9);
    for (const double reach : reaches)
      EXPECT_TRUE(std::isfinite(reach));
    EXPECT_EQ(split.Size(), c.split ? 2 : 0);
    EXPECT_EQ(classes.Size(), c.split ? c.count : 0);
    if (c.split)
    {
      EXPECT_NEAR(split[1], 10.0, 1e-9);
      EXPECT_LT(split[2] * 1.3, 10.0);
      for (int k = 1; k <= classes.Size(); ++k)
        EXPECT_EQ(classes[k], k <= c.thick ? 1 : 2);
    }
  }
  double maxThickness = 0.0;
  VyrRawColldouble reaches, split;
  VyrRawCollint classes;
  EXPECT_EQ(VyrQelPenetrationChecker::ComputeMaxThicknessClearance(nullptr, 1.0, 0.0, maxThickness, maxThickness,
                                                                   reaches, split, classes),
            E_INVALIDARG);
}

// A shell without a thickness, or missing from its part's table, takes the default thickness; its
// offset moves its reach to one side.
TEST(PenetrationChecker, ShellsWithoutThicknessTakeTheDefault)
{
  Plates plates;
  VyrIQelMeshPart* offset = plates.Add("offset", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  VyrIQelMeshPart* missing = plates.Add("missing", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  auto* table = new VyrQelShellThicknessTable();
  table->SetElement(VyrTestElementsOf(offset).front()->GetTag(), 0.0, 0.25);
  offset->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  table->Release();
  auto* empty = new VyrQelShellThicknessTable();
  missing->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, empty);
  empty->Release();

  VyrQelListOfMeshPart parts;
  parts.Append(offset);
  parts.Append(missing);
  double maxThickness = 0.0, ratio = 0.0;
  VyrRawColldouble reaches, split;
  VyrRawCollint classes;
  ASSERT_EQ(VyrQelPenetrationChecker::ComputeMaxThicknessClearance(&parts, 2.0, 0.1, maxThickness, ratio,
                                                                   reaches, split, classes),
            S_OK);
  EXPECT_DOUBLE_EQ(maxThickness, 2.0);
  EXPECT_DOUBLE_EQ(ratio, 0.25);
  ASSERT_EQ(reaches.Size(), 2);
  EXPECT_DOUBLE_EQ(reaches[1],
                   0.75 * 2.0 + 0.1);  // a quarter of the shell to one side, the rest to the other
  EXPECT_DOUBLE_EQ(reaches[2], 0.5 * 2.0 + 0.1);
}

// Many thin shells and a few thick ones: the candidates are filtered in a thick and a thin group, and
// the run finds what it finds unsplit: the thick plates stacked closer than their thickness penetrate,
// the thin ones, a millimetre apart, stay clear.
TEST(PenetrationChecker, SplitIntoThickAndThinPartsTheThickOnesStillPenetrate)
{
  constexpr int kParts = 120;
  constexpr int kThick = 3;
  Plates plates;
  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  for (int k = 0; k < kParts; ++k)
  {
    const double z = k < kThick ? 3.0 * k : 100.0 + 3.0 * k;
    VyrIQelMeshPart* part = plates.Add("plate", {0, 0, z}, {1, 0, 0}, {0, 1, 0}, 1, 1);
    SetUnevenThickness(part, k, kThick);
    parts.Append(part);
    placements.Append(nullptr);
  }
  VyrRawColldouble reaches, split;
  VyrRawCollint classes;
  double maxThickness = 0.0, ratio = 0.0;
  ASSERT_EQ(VyrQelPenetrationChecker::ComputeMaxThicknessClearance(&parts, 1.0, 0.0, maxThickness, ratio, reaches,
                                                                   split, classes),
            S_OK);
  ASSERT_EQ(split.Size(), 2);  // the run below is split

  int interferences = 0, penetrations = 0, intersections = 0, nbZones = 0;
  VyrQelPenetrationZone* found = nullptr;
  ASSERT_EQ(VyrQelPenetrationChecker::Compute(parts, placements, 0.0, 1.0, 0.5, 0, interferences, penetrations,
                                              intersections, nbZones, found, nullptr, nullptr, 0, nullptr),
            S_OK);
  const std::unique_ptr<VyrQelPenetrationZone[]> zones(found);
  // What the same parts give unsplit: the middle plate penetrates both others, its pair with the
  // top one found as a penetration and an interference; nothing of the thin parts.
  EXPECT_EQ(penetrations, 4);
  EXPECT_EQ(interferences, 1);
  EXPECT_EQ(intersections, 0);
  ASSERT_EQ(nbZones, 2);
  std::set<std::vector<int>> pairs;
  for (int z = 0; z < nbZones; ++z)
    pairs.insert(zones[z].partKeys);
  EXPECT_EQ(pairs, (std::set<std::vector<int>>{{1, 2}, {2, 3}}));
}

namespace
{
// In a process of its own (the switch is read once a process): a part whose name climbs out of
// folders is exported into `folder`, and nowhere else.
[[noreturn]] void ExportUnderAClimbingName(const std::string& folder)
{
  setenv("TMPDIR", folder.c_str(), 1);
  setenv("VyrQelExportInOBJFile", "1", 1);
  Plates plates;
  VyrIQelMeshPart* part = plates.Add("plate", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  part->SetDisplayName("../../escaped/x");
  VyrQelListOfMeshPart parts;
  parts.Append(part);
  VyrListPtrVyrMathTransformation placements;
  placements.Append(nullptr);
  int a = 0, b = 0, c = 0, nbZones = 0;
  VyrQelPenetrationZone* zones = nullptr;
  VyrQelPenetrationChecker::Compute(parts, placements, 0.1, 0.0, 0.5, 0, a, b, c, nbZones, zones, nullptr, nullptr, 0,
                                    nullptr);
  delete[] zones;
  VyrListVal<VyrUnicodeString> names;
  VyrFileSystem::ListDirectory(folder.c_str(), names);
  const bool inside = names.Size() == 1 && names[1].Str().size() > 4 &&
                      names[1].Str().compare(names[1].Str().size() - 4, 4, ".obj") == 0 &&
                      names[1].Str().find("..") == std::string::npos;
  std::exit(inside && !VyrFileSystem::Exists((folder + "/../../escaped").c_str()) ? 0 : 1);
}
}  // namespace

TEST(PenetrationChecker, ExportedMeshFilesStayInTheTemporaryFolder)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = testing::TempDir() + "penetration-obj/inner";
  VyrFileSystem::MakeDirectory(folder.c_str());
  EXPECT_EXIT(ExportUnderAClimbingName(folder), testing::ExitedWithCode(0), "");
}

namespace
{
// The nodes of a plate's elements on its row y, by increasing x.
std::vector<VyrQelNode*> NodesOfRow(VyrIQelMeshPart* plate, double y)
{
  std::vector<VyrQelNode*> row;
  for (VyrQelElement* element : VyrTestElementsOf(plate))
    for (int k = 0; k < element->GetNumberOfNodes(); ++k)
    {
      VyrQelNode* node = element->GetNode(k);
      if (node->GetCoordinates()[1] == y && std::find(row.begin(), row.end(), node) == row.end())
        row.push_back(node);
    }
  std::sort(row.begin(), row.end(),
            [](const VyrQelNode* a, const VyrQelNode* b) { return a->GetCoordinates()[0] < b->GetCoordinates()[0]; });
  return row;
}
}  // namespace

TEST(PenetrationChecker, PlatesJoinedAtSharedNodesDoNotIntersectThere)
{
  // A flat plate and a standing one built on its edge row y = 3: they meet only at nodes they share.
  Plates plates;
  VyrIQelMeshPart* flat = plates.Add("flat", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 3);
  VyrQelMeshDomain* domain = plates.AddDomain("standing");
  VyrIQelMeshPart* standing = plates.parts.back();
  const std::vector<VyrQelNode*> edge = NodesOfRow(flat, 3.0);
  ASSERT_EQ(edge.size(), 5u);
  std::vector<VyrQelNode*> top;
  for (int i = 0; i <= 4; ++i)
  {
    const double xyz[3] = {static_cast<double>(i), 3.0, 1.0};
    VyrQelNode* node = nullptr;
    plates.manager->GetMesh()->CreateNode(standing, xyz, node);
    top.push_back(node);
  }
  for (std::size_t i = 0; i < 4; ++i)
  {
    VyrQelNode* corners[4] = {edge[i], edge[i + 1], top[i + 1], top[i]};
    VyrQelElement* element = nullptr;
    plates.manager->GetMesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners,
                                             element);
  }

  ShellsRun run(plates, 0.0);
  ASSERT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.intersections, 0);
  EXPECT_EQ(run.penetrations, 0);
  EXPECT_EQ(States(flat), All(12, 0));
  EXPECT_EQ(States(standing), All(4, 0));
}

TEST(PenetrationChecker, PlatesJoinedAtSharedNodesStillShowWhereTheyComeTooClose)
{
  // A flat plate, and on its edge row y = 3 a low wall (up to z = 0.3) that folds back over it
  // (y from 3 to 2): the two parts meet only at the nodes they share, and the fold comes within
  // 0.3 of the flat plate.
  Plates plates;
  VyrIQelMeshPart* flat = plates.Add("flat", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 3);
  VyrQelMeshDomain* domain = plates.AddDomain("folded");
  VyrIQelMeshPart* folded = plates.parts.back();
  const std::vector<VyrQelNode*> edge = NodesOfRow(flat, 3.0);
  ASSERT_EQ(edge.size(), 5u);
  const auto row = [&](double y, double z) {
    std::vector<VyrQelNode*> nodes;
    for (int i = 0; i <= 4; ++i)
    {
      const double xyz[3] = {static_cast<double>(i), y, z};
      VyrQelNode* node = nullptr;
      plates.manager->GetMesh()->CreateNode(folded, xyz, node);
      nodes.push_back(node);
    }
    return nodes;
  };
  const std::vector<VyrQelNode*> top = row(3.0, 0.3);
  const std::vector<VyrQelNode*> fold = row(2.0, 0.3);
  const std::pair<const std::vector<VyrQelNode*>*, const std::vector<VyrQelNode*>*> strips[] = {{&edge, &top},
                                                                                               {&top, &fold}};
  for (const auto& [lower, upper] : strips)
  {
    for (std::size_t i = 0; i < 4; ++i)
    {
      VyrQelNode* corners[4] = {(*lower)[i], (*lower)[i + 1], (*upper)[i + 1], (*upper)[i]};
      VyrQelElement* element = nullptr;
      plates.manager->GetMesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4,
                                               corners, element);
    }
  }

  // The contact at the shared nodes is no finding, and must not hide the fold coming within the
  // clearance of 0.5 of the flat plate.
  ShellsRun run(plates, 0.0, 0, 0.5);
  ASSERT_EQ(run.hr, S_OK);
  EXPECT_GT(run.interferences, 0);
  EXPECT_EQ(run.intersections, 0);
  for (VyrQelElement* element : VyrTestElementsOf(flat))
  {
    double y = 0.0;
    for (int k = 0; k < element->GetNumberOfNodes(); ++k)
      y += element->GetNode(k)->GetCoordinates()[1] / element->GetNumberOfNodes();
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), y < 1.0 ? 0 : 1) << "at y " << y;
  }
  EXPECT_EQ(States(folded).count(3), 0u);
  EXPECT_GT(States(folded).count(1), 0u);
}

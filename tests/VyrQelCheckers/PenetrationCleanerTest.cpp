// The penetration cleaner on plates given a thickness: penetrating plates are separated within the
// checker's vectors, a move is taken back or turned round when it does not help, the options that do
// not go together fail a zone without moving it, and the edit bracket of the moving part is closed
// on every way out.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPenetrationCleaner.h"
#include "VyrRawCollint.h"
#include "VyrTestMeshParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace
{
// While a test sets it, the count of nothrow array allocations still granted: the next one after
// them fails, and every block granted meanwhile is filled with a pattern, so that an entry its
// receiver leaves unset shows. Negative: every allocation is plain.
int nothrowArraysGranted = -1;
constexpr unsigned char kUnsetPattern = 0xA5;
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  if (nothrowArraysGranted == 0)
    return nullptr;
  try
  {
    void* block = ::operator new[](size);
    if (nothrowArraysGranted > 0)
    {
      --nothrowArraysGranted;
      std::memset(block, kUnsetPattern, size);
    }
    return block;
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

namespace
{
using Point = std::array<double, 3>;

constexpr double kThickness = 2.0;

// Flat plates of unit quadrangles in z = constant, each a part of its own in one manager.
struct Plates : VyrTestMeshParts
{
  VyrIQelMeshPart* Add(const char* name, Point origin, int n, int m)
  {
    AddDomain(name);
    AddSheet(parts.back(), origin, {1, 0, 0}, {0, 1, 0}, n, m);
    return parts.back();
  }

  // Every node's position, to compare after a cleaning.
  std::map<VyrQelNode*, VyrMathPoint> Positions() const
  {
    std::map<VyrQelNode*, VyrMathPoint> positions;
    for (VyrIQelMeshPart* part : parts)
      for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
        positions[node] = VyrMathPoint(node->GetCoordinates());
    return positions;
  }
};

std::unique_ptr<VyrQelInterferenceChecker> CheckThickness(Plates& plates)
{
  VyrIQelMeshManager* managers[1] = {plates.manager};
  auto checker = std::make_unique<VyrQelInterferenceChecker>(1, managers, nullptr);
  checker->SetVerboseMode(0);
  checker->SetThicknessCheck(1);
  checker->SetThicknessValue(kThickness);
  EXPECT_EQ(checker->Initialize(0, nullptr), 0);
  EXPECT_EQ(checker->Check(), S_OK);
  return checker;
}

int Findings(VyrQelInterferenceChecker& checker)
{
  checker.ResetComputation();
  EXPECT_EQ(checker.Check(), S_OK);
  return checker.GetNbPenetrationElements() + checker.GetNbIntersectionElements();
}

// The zones of the checker's depenetration road: per node, the longest vector of its zone.
struct Zones
{
  std::vector<std::vector<VyrQelNode*>> nodes;
  std::map<VyrQelNode*, double> longest;
};

Zones ZonesOf(VyrQelInterferenceChecker& checker)
{
  int nbZones = 0;
  int* elementCounts = nullptr;
  VyrQelElement*** elements = nullptr;
  int* nodeCounts = nullptr;
  VyrQelNode*** nodes = nullptr;
  double** vectors = nullptr;
  EXPECT_EQ(checker.GetInterferenceVectors(nbZones, elementCounts, elements, nodeCounts, nodes, vectors, 0), S_OK);
  Zones zones;
  for (int z = 0; z < nbZones; ++z)
  {
    double longest = 0.0;
    for (int k = 0; k < nodeCounts[z]; ++k)
      longest = std::max(longest, std::hypot(vectors[z][3 * k], vectors[z][3 * k + 1], vectors[z][3 * k + 2]));
    zones.nodes.emplace_back(nodes[z], nodes[z] + nodeCounts[z]);
    for (VyrQelNode* node : zones.nodes.back())
      zones.longest[node] = std::max(zones.longest[node], longest);
    delete[] elements[z];
    delete[] nodes[z];
    delete[] vectors[z];
  }
  delete[] elementCounts;
  delete[] elements;
  delete[] nodeCounts;
  delete[] nodes;
  delete[] vectors;
  return zones;
}

VyrIQelMeshPartPrivate::Edition EditionOf(VyrIQelMeshPart* part)
{
  VyrIQelMeshPartPrivate* priv = nullptr;
  part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&priv));
  const VyrIQelMeshPartPrivate::Edition edition = priv->GetEdition();
  priv->Release();
  return edition;
}

double Moved(const std::map<VyrQelNode*, VyrMathPoint>& before, VyrQelNode* node)
{
  return (VyrMathPoint(node->GetCoordinates()) - before.at(node)).Norm();
}

// Two 10 x 5 plates 1.5 apart in z: with a thickness of 2 each, every element of both penetrates.
struct PenetratingPlates
{
  PenetratingPlates()
  {
    lower = plates.Add("lower", {0, 0, 0}, 10, 5);
    upper = plates.Add("upper", {0, 0, 1.5}, 10, 5);
    checker = CheckThickness(plates);
  }
  Plates plates;
  VyrIQelMeshPart* lower = nullptr;
  VyrIQelMeshPart* upper = nullptr;
  std::unique_ptr<VyrQelInterferenceChecker> checker;
};
}  // namespace

TEST(PenetrationCleaner, SeparatesPenetratingPlatesWithinTheirZonesVectors)
{
  for (const short optimize : {0, 1})
  {
    SCOPED_TRACE(optimize);
    PenetratingPlates setup;
    VyrQelInterferenceChecker& checker = *setup.checker;
    ASSERT_GT(checker.GetNbPenetrationElements(), 0);
    const Zones zones = ZonesOf(checker);
    ASSERT_FALSE(zones.nodes.empty());
    const auto before = setup.plates.Positions();

    VyrQelPenetrationCleaner cleaner;
    cleaner.SetVerbose(0);
    cleaner.SetOptimize(optimize);
    EXPECT_EQ(cleaner.Clean(&checker), S_OK);
    EXPECT_GE(cleaner.GetLastIteration(), 1);
    EXPECT_LE(cleaner.GetLastIteration(), 5);
    EXPECT_EQ(Findings(checker), 0);

    // One side of each zone moved, the other stayed; no node farther than its zone's longest vector.
    int movedLower = 0;
    int movedUpper = 0;
    for (const auto& [node, start] : before)
    {
      const double moved = Moved(before, node);
      (node->GetMeshPart() == setup.lower ? movedLower : movedUpper) += moved > 0.0 ? 1 : 0;
      if (moved > 0.0)
      {
        ASSERT_TRUE(zones.longest.count(node));
        EXPECT_LE(moved, zones.longest.at(node) + 1e-9);
      }
    }
    EXPECT_TRUE((movedLower == 0) != (movedUpper == 0)) << movedLower << " " << movedUpper;
    EXPECT_EQ(EditionOf(setup.lower), VyrIQelMeshPartPrivate::Edition::Closed);
    EXPECT_EQ(EditionOf(setup.upper), VyrIQelMeshPartPrivate::Edition::Closed);
  }
}

TEST(PenetrationCleaner, ZonesThatCannotBeCleanedStayWhereTheyAre)
{
  struct Case
  {
    const char* name;
    short moveType;
    short moveSide;
    bool onePart;
    int nullAt;  // position of a null element among the zone's elements, -1 for none, 0 for the end
  };
  const Case cases[] = {
      {"both sides asked with side 1", 1, 1, false, -1},
      {"one side asked with side 0", 0, 0, false, -1},
      {"side above 2", 0, 3, false, -1},
      {"side below 0", 0, -1, false, -1},
      {"a zone of one part", 0, 1, true, -1},
      {"a null element", 0, 1, false, 1},
      {"a null element after both parts", 0, 1, false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PenetratingPlates setup;
    const auto before = setup.plates.Positions();
    std::vector<VyrQelElement*> elements = VyrTestElementsOf(setup.upper);
    if (!c.onePart)
      for (VyrQelElement* element : VyrTestElementsOf(setup.lower))
        elements.push_back(element);
    if (c.nullAt >= 0)
      elements.insert(c.nullAt == 0 ? elements.end() : elements.begin() + c.nullAt, nullptr);
    const std::vector<VyrQelNode*> nodes = VyrTestNodesOf(setup.upper);
    const std::vector<double> vectors(3 * nodes.size(), 1.0);

    VyrQelPenetrationCleaner cleaner;
    cleaner.SetVerbose(0);
    cleaner.SetMoveType(c.moveType);
    cleaner.SetMoveSide(c.moveSide);
    ASSERT_EQ(cleaner.Initialize(setup.checker.get(), nullptr), S_OK);
    EXPECT_EQ(cleaner.CleanZone(setup.checker.get(), static_cast<int>(elements.size()), elements.data(),
                                static_cast<int>(nodes.size()), nodes.data(), vectors.data(), nullptr),
              E_FAIL);
    for (const auto& [node, start] : before)
      EXPECT_EQ(Moved(before, node), 0.0);
  }
}

TEST(PenetrationCleaner, AMoveThatDoesNotHelpIsTakenBackOrTurnedRound)
{
  // The upper plate's nodes given to the zone; the zone's elements start with the upper plate's, so
  // that the upper plate is the side that moves.
  struct Case
  {
    const char* name;
    double lift;        // of the moved nodes
    bool innerOnly;     // one inner node moves, or every node
    bool bendThrough;   // half the nodes go through the lower plate
    double expectedBy;  // final position: start + expectedBy * lift
  };
  const Case cases[] = {
      // Still penetrating everywhere: tried the other way, which is sound, and kept there.
      {"no better, the other way sound", 0.1, false, false, -1.0},
      // One node lifted clear leaves its elements penetrating; the other way it passes through the
      // lower plate, so it ends where it started.
      {"no better, the other way intersects", 1.6, true, false, 0.0},
      // Half the plate pushed through the lower one intersects it: taken back.
      {"intersects", -3.0, false, true, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PenetratingPlates setup;
    std::vector<VyrQelElement*> elements = VyrTestElementsOf(setup.upper);
    for (VyrQelElement* element : VyrTestElementsOf(setup.lower))
      elements.push_back(element);
    std::vector<VyrQelNode*> nodes;
    std::vector<double> vectors;
    for (VyrQelNode* node : VyrTestNodesOf(setup.upper))
    {
      const double* xyz = node->GetCoordinates();
      if (c.innerOnly && !(xyz[0] == 5.0 && xyz[1] == 2.0))
        continue;
      if (c.bendThrough && xyz[0] < 5.0)
        continue;
      nodes.push_back(node);
      vectors.insert(vectors.end(), {0.0, 0.0, c.lift});
    }
    ASSERT_FALSE(nodes.empty());
    const auto before = setup.plates.Positions();

    VyrQelPenetrationCleaner cleaner;
    cleaner.SetVerbose(0);
    ASSERT_EQ(cleaner.Initialize(setup.checker.get(), nullptr), S_OK);
    EXPECT_EQ(cleaner.CleanZone(setup.checker.get(), static_cast<int>(elements.size()), elements.data(),
                                static_cast<int>(nodes.size()), nodes.data(), vectors.data(), nullptr),
              S_OK);
    for (const auto& [node, start] : before)
    {
      const bool given = std::find(nodes.begin(), nodes.end(), node) != nodes.end();
      const double expected = given ? start.GetZ() + c.expectedBy * c.lift : start.GetZ();
      EXPECT_NEAR(node->GetCoordinates()[2], expected, 1e-12);
      EXPECT_EQ(node->GetCoordinates()[0], start.GetX());
    }
    EXPECT_EQ(EditionOf(setup.upper), VyrIQelMeshPartPrivate::Edition::Closed);
  }
}

// With a part map only the mapped parts of the check may move: the zone's first part, which is not
// mapped, hands its move to the other; with neither mapped the zone is passed over. A part mapped
// onto another still moves its own nodes.
TEST(PenetrationCleaner, APartWithoutCandidateHandsTheMoveToTheOtherSide)
{
  struct Case
  {
    const char* name;
    bool mapLower, mapUpper;
    HRESULT result;
    double lowerBy, upperBy;  // of the nodes' z
  };
  const Case cases[] = {
      {"only the lower plate mapped", true, false, S_OK, -1.0, 0.0},
      {"no plate mapped", false, false, S_FALSE, 0.0, 0.0},
      {"the upper plate mapped onto the lower", true, true, S_OK, 0.0, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PenetratingPlates setup;
    VyrQelMapPtrToPtr partMap;
    if (c.mapLower)
      partMap.Add(setup.lower, setup.lower);
    if (c.mapUpper)
      partMap.Add(setup.upper, setup.lower);
    // The upper plate's elements first, so that it is the side asked to move.
    std::vector<VyrQelElement*> elements = VyrTestElementsOf(setup.upper);
    for (VyrQelElement* element : VyrTestElementsOf(setup.lower))
      elements.push_back(element);
    std::vector<VyrQelNode*> nodes;
    std::vector<double> vectors;
    for (VyrIQelMeshPart* part : {setup.upper, setup.lower})
      for (VyrQelNode* node : VyrTestNodesOf(part))
      {
        nodes.push_back(node);
        vectors.insert(vectors.end(), {0.0, 0.0, part == setup.upper ? 1.0 : -1.0});
      }
    const auto before = setup.plates.Positions();

    VyrQelPenetrationCleaner cleaner;
    cleaner.SetVerbose(0);
    ASSERT_EQ(cleaner.Initialize(setup.checker.get(), &partMap), S_OK);
    EXPECT_EQ(cleaner.CleanZone(setup.checker.get(), static_cast<int>(elements.size()), elements.data(),
                                static_cast<int>(nodes.size()), nodes.data(), vectors.data(), nullptr),
              c.result);
    for (const auto& [node, start] : before)
    {
      const double by = node->GetMeshPart() == setup.lower ? c.lowerBy : c.upperBy;
      EXPECT_NEAR(node->GetCoordinates()[2], start.GetZ() + by, 1e-12);
      EXPECT_EQ(node->GetCoordinates()[1], start.GetY());
    }
    EXPECT_EQ(EditionOf(setup.upper), VyrIQelMeshPartPrivate::Edition::Closed);
    EXPECT_EQ(EditionOf(setup.lower), VyrIQelMeshPartPrivate::Edition::Closed);
  }
}

// The zone vectors are in the placed frame of the check: a part whose manager is placed moves by
// the vector taken back through its placement.
TEST(PenetrationCleaner, TheVectorsOfAPlacedPartActInItsOwnFrame)
{
  Plates plates;
  VyrIQelMeshPart* lower = plates.Add("lower", {0, 0, 0}, 10, 5);
  VyrIQelMeshPart* upper = plates.Add("upper", {0, 0, 1.5}, 10, 5);
  // A quarter turn about the x axis: the plates' own z runs along the placed -y.
  VyrQelListOfPath placements;
  auto* turned = new VyrQelPath();
  turned->SetTransformation(
      VyrMathTransformation(std::acos(0.0), VyrMathLine(VyrMathPoint(0, 0, 0), VyrMathVector(1, 0, 0))));
  placements.Append(turned);
  turned->Release();
  VyrIQelMeshManager* managers[1] = {plates.manager};
  VyrQelInterferenceChecker checker(1, managers, &placements);
  checker.SetVerboseMode(0);
  checker.SetThicknessCheck(1);
  checker.SetThicknessValue(kThickness);
  ASSERT_EQ(checker.Initialize(0, nullptr), 0);
  ASSERT_EQ(checker.Check(), S_OK);
  ASSERT_GT(checker.GetNbPenetrationElements(), 0);

  std::vector<VyrQelElement*> elements = VyrTestElementsOf(upper);
  for (VyrQelElement* element : VyrTestElementsOf(lower))
    elements.push_back(element);
  const std::vector<VyrQelNode*> nodes = VyrTestNodesOf(upper);
  std::vector<double> vectors;
  for (std::size_t k = 0; k < nodes.size(); ++k)
    vectors.insert(vectors.end(), {0.0, -1.0, 0.0});  // placed -y: the plates' own +z
  const auto before = plates.Positions();

  VyrQelPenetrationCleaner cleaner;
  cleaner.SetVerbose(0);
  ASSERT_EQ(cleaner.Initialize(&checker, nullptr), S_OK);
  EXPECT_EQ(cleaner.CleanZone(&checker, static_cast<int>(elements.size()), elements.data(),
                              static_cast<int>(nodes.size()), nodes.data(), vectors.data(), nullptr),
            S_OK);
  for (const auto& [node, start] : before)
  {
    const double by = node->GetMeshPart() == upper ? 1.0 : 0.0;
    EXPECT_NEAR(node->GetCoordinates()[0], start.GetX(), 1e-12);
    EXPECT_NEAR(node->GetCoordinates()[1], start.GetY(), 1e-12);
    EXPECT_NEAR(node->GetCoordinates()[2], start.GetZ() + by, 1e-12);
  }
}

TEST(PenetrationCleaner, TheEditBracketIsClosedWhenTheMoveFails)
{
  PenetratingPlates setup;
  const std::vector<VyrQelElement*> elements = [&] {
    std::vector<VyrQelElement*> all = VyrTestElementsOf(setup.upper);
    for (VyrQelElement* element : VyrTestElementsOf(setup.lower))
      all.push_back(element);
    return all;
  }();
  VyrQelNode* node = VyrTestNodesOf(setup.upper).front();
  const double vector[3] = {0.0, 0.0, 1.0};
  VyrQelPenetrationCleaner cleaner;
  cleaner.SetVerbose(0);
  ASSERT_EQ(cleaner.Initialize(setup.checker.get(), nullptr), S_OK);
  // The zone penetrates, so its part's edition is opened before the move, which refuses no nodes.
  EXPECT_EQ(cleaner.CleanZone(setup.checker.get(), static_cast<int>(elements.size()), elements.data(), 0, &node,
                              vector, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(EditionOf(setup.upper), VyrIQelMeshPartPrivate::Edition::Closed);
}

TEST(PenetrationCleaner, PassesFollowTheLimitAndAZoneListGetsOnePass)
{
  {
    PenetratingPlates setup;
    const auto before = setup.plates.Positions();
    VyrQelPenetrationCleaner cleaner;
    cleaner.SetVerbose(0);
    cleaner.SetNbIterMax(0);
    EXPECT_EQ(cleaner.Clean(setup.checker.get()), S_OK);
    EXPECT_EQ(cleaner.GetLastIteration(), 0);
    for (const auto& [node, start] : before)
      EXPECT_EQ(Moved(before, node), 0.0);
  }
  {
    // Three pairs far apart: three zones, of which only the third is cleaned.
    Plates plates;
    for (const double x : {0.0, 100.0, 200.0})
    {
      plates.Add("lower", {x, 0, 0}, 4, 3);
      plates.Add("upper", {x, 0, 1.5}, 4, 3);
    }
    const std::unique_ptr<VyrQelInterferenceChecker> checker = CheckThickness(plates);
    const Zones zones = ZonesOf(*checker);
    ASSERT_EQ(zones.nodes.size(), 3u);
    const auto before = plates.Positions();
    VyrQelPenetrationCleaner cleaner;
    cleaner.SetVerbose(0);
    ASSERT_EQ(cleaner.Initialize(checker.get(), nullptr), S_OK);
    VyrRawCollint list{2};
    EXPECT_EQ(cleaner.Clean(&list), S_OK);
    EXPECT_EQ(cleaner.GetLastIteration(), 1);
    int moved = 0;
    for (const auto& [node, start] : before)
      if (Moved(before, node) > 0.0)
      {
        ++moved;
        EXPECT_NE(std::find(zones.nodes[2].begin(), zones.nodes[2].end(), node), zones.nodes[2].end());
      }
    EXPECT_GT(moved, 0);
  }
}

TEST(PenetrationCleaner, ListedZonesThatShareAPartMoveThatPart)
{
  // A long plate under two short ones at its ends: two zones, the long plate a side of both, each
  // short plate a side of one.
  struct Moves
  {
    bool base = false;
    bool left = false;
    bool right = false;
  };
  auto clean = [](const std::vector<int>& listed, short side) {
    Plates plates;
    VyrIQelMeshPart* base = plates.Add("base", {0, 0, 0}, 10, 3);
    VyrIQelMeshPart* left = plates.Add("left", {0, 0, 1.5}, 2, 3);
    VyrIQelMeshPart* right = plates.Add("right", {8, 0, 1.5}, 2, 3);
    const std::unique_ptr<VyrQelInterferenceChecker> checker = CheckThickness(plates);
    EXPECT_EQ(ZonesOf(*checker).nodes.size(), 2u);
    const auto before = plates.Positions();
    VyrQelPenetrationCleaner cleaner;
    cleaner.SetVerbose(0);
    cleaner.SetMoveSide(side);
    EXPECT_EQ(cleaner.Initialize(checker.get(), nullptr), S_OK);
    VyrRawCollint list;
    for (const int zone : listed)
      list.Append(zone);
    EXPECT_EQ(cleaner.Clean(&list), S_OK);
    Moves moves;
    for (const auto& [node, start] : before)
      if (Moved(before, node) > 0.0)
      {
        VyrIQelMeshPart* part = node->GetMeshPart();
        (part == base ? moves.base : part == left ? moves.left : moves.right) = true;
        EXPECT_TRUE(part == base || part == left || part == right);
      }
    return moves;
  };
  // Both zones listed: the long plate moves whichever side is asked, the short ones stay.
  for (const short side : {1, 2})
  {
    SCOPED_TRACE(side);
    const Moves moves = clean({0, 1}, side);
    EXPECT_TRUE(moves.base);
    EXPECT_FALSE(moves.left);
    EXPECT_FALSE(moves.right);
  }
  // One zone listed: nothing is shared, so the two sides asked move two different plates.
  const Moves first = clean({0}, 1);
  const Moves second = clean({0}, 2);
  EXPECT_NE(first.base, second.base);
  EXPECT_FALSE(first.left && first.right);
  EXPECT_FALSE(second.left && second.right);
}

TEST(PenetrationCleaner, MovingBothSidesWithoutZonesFallsBackToOneSide)
{
  PenetratingPlates setup;
  VyrQelPenetrationCleaner cleaner;
  cleaner.SetVerbose(0);
  cleaner.SetMoveType(1);
  cleaner.SetMoveSide(0);
  EXPECT_EQ(cleaner.Clean(setup.checker.get()), S_OK);
  if (cleaner.GetMoveType() == 0)
    EXPECT_EQ(cleaner.GetMoveSide(), 1);
  else
    EXPECT_EQ(cleaner.GetMoveSide(), 0);
}

// Three penetrating pairs far apart give three zones. Whichever allocation of the zone arrays fails,
// the answer is E_OUTOFMEMORY with every array it did not fill empty, so that the caller's usual
// clean-up frees only what was made; the zone moves built on it fail cleanly, with nothing to free.
TEST(PenetrationZones, AFailedAllocationLeavesTheZoneArraysItDidNotFillEmpty)
{
  Plates plates;
  for (const double x : {0.0, 100.0, 200.0})
  {
    plates.Add("lower", {x, 0, 0}, 4, 3);
    plates.Add("upper", {x, 0, 1.5}, 4, 3);
  }
  const std::unique_ptr<VyrQelInterferenceChecker> checker = CheckThickness(plates);
  ASSERT_EQ(ZonesOf(*checker).nodes.size(), 3u);
  constexpr int kZones = 3;
  constexpr int kAllocations = 3 + 2 * kZones;  // the three outer arrays, then two a zone
  for (int granted = 0; granted < kAllocations; ++granted)
  {
    SCOPED_TRACE(granted);
    int reported = 0;
    int nbZones = 0;
    int* counts = nullptr;
    VyrQelElement*** elements = nullptr;
    unsigned int** numbers = nullptr;
    nothrowArraysGranted = granted;
    const HRESULT listed = checker->GetIntersectionElements(reported, nbZones, counts, elements, numbers);
    nothrowArraysGranted = -1;
    EXPECT_EQ(listed, E_OUTOFMEMORY);
    ASSERT_EQ(nbZones, kZones);
    // The zones whose two arrays were made, and whether the next one got its elements' array only.
    const int filled = granted < 3 ? 0 : (granted - 3) / 2;
    const bool halfMade = granted > 3 && (granted - 3) % 2 == 1;
    for (int z = 0; z < nbZones; ++z)
    {
      if (counts)
      {
        EXPECT_EQ(counts[z] > 0, z < filled) << z;
      }
      // An entry is freed only where it was made: one left unset holds the pattern.
      const bool elementsMade = z < filled || (z == filled && halfMade);
      if (elements)
      {
        EXPECT_EQ(elements[z] != nullptr, elementsMade) << z;
      }
      if (numbers)
      {
        EXPECT_EQ(numbers[z] != nullptr, z < filled) << z;
      }
      if (elements && elementsMade)
        delete[] elements[z];
      if (numbers && z < filled)
        delete[] numbers[z];
    }
    delete[] counts;
    delete[] elements;
    delete[] numbers;

    int* elementCounts = nullptr;
    VyrQelNode*** nodes = nullptr;
    int* nodeCounts = nullptr;
    double** vectors = nullptr;
    nothrowArraysGranted = granted;
    const HRESULT moves = checker->GetInterferenceVectors(nbZones, elementCounts, elements, nodeCounts, nodes, vectors, 0);
    nothrowArraysGranted = -1;
    EXPECT_EQ(moves, E_OUTOFMEMORY);
    EXPECT_EQ(nbZones, 0);
    EXPECT_TRUE(!elementCounts && !elements && !nodeCounts && !nodes && !vectors);
  }
}

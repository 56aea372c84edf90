// The thin-area tables after a whole strip computation, on real parts: each live area is listed once
// on each edge it has a side on and once in its domain's list, the tables equal a scan of the areas,
// running the collision verification again deletes nothing, and no two live areas of one domain
// overlap. On the made parts, the small bodies and every part of the corpus.
#include "ThinAreaFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrStepReader.h"
#include "VyrTestBodies.h"
#include "VyrTestCorpus.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace
{
constexpr double kSecondsPerPart = 10.0;  // what the strip computation of any one part may take
constexpr double kBodySize = 2.5;         // the mesh size of the small bodies

// The strip manager of a topology whose size is given, with the overlap test opened to the checks.
class CheckedStripManager : public VyrQelTopAreaManagerMesh
{
public:
  CheckedStripManager(VyrQelTopManagerAlgorithms* algorithms, double size)
      : VyrQelTopAreaManagerMesh(algorithms), _size(size)
  {
    Initialize();
  }
  double GetReferenceSize() const override { return _size; }

  std::vector<VyrQelTopDomain*> Domains() const
  {
    std::vector<VyrQelTopDomain*> domains;
    for (const auto& entry : *GetDomainsMap())
      domains.push_back(static_cast<VyrQelTopDomain*>(entry.key));
    return domains;
  }

  // The areas found along the contours of every domain, as the detection leaves them before their
  // overlaps are looked for.
  void Detect()
  {
    Initialize(nullptr);
    for (VyrQelTopDomain* domain : Domains())
      BuildThinArea(domain, GetReferenceSize());
  }

  // The pairs of live areas of a domain that the overlap test finds overlapping, every pair asked in
  // the order of the overlap scan, up to an area's next entry along its own contour as there. With
  // `remove`, each overlap drops one of the two as the scan does.
  std::vector<std::pair<int, int>> OverlappingPairs(VyrQelTopDomain* domain, bool remove = false)
  {
    std::vector<std::unique_ptr<ContourPairs>> lists;
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
      if (!contour || !contour->IsActive())
        continue;
      auto list = std::make_unique<ContourPairs>();
      list->areas = GetAreasOnContour(contour, list->count, list->sides);
      lists.push_back(std::move(list));
    }
    std::vector<std::pair<int, int>> overlapping;
    for (std::size_t i = 0; i < lists.size(); ++i)
      for (int k = 0; k < lists[i]->count; ++k)
      {
        VyrQelTopArea* a = lists[i]->areas[k];
        for (std::size_t j = i; j < lists.size() && a && !a->IsDeleted(); ++j)
          for (int m = j == i ? k + 1 : 0; m < lists[j]->count && !a->IsDeleted(); ++m)
          {
            VyrQelTopArea* b = lists[j]->areas[m];
            if (!b || b->IsDeleted())
              continue;
            if (b == a && j == i)
              break;
            if (CheckAreasOverlapping(lists[i]->areas, lists[i]->sides, lists[i]->count, k, lists[j]->areas,
                                      lists[j]->sides, lists[j]->count, m) &
                1)
            {
              overlapping.emplace_back(a->GetTag(), b->GetTag());
              VyrQelTopArea* removed = nullptr;
              if (remove)
                RemoveOverlappingAreas(a, b, removed);
            }
          }
      }
    return overlapping;
  }

private:
  // A contour's (area, side) pairs as the manager hands them out, freed here.
  struct ContourPairs
  {
    ~ContourPairs()
    {
      delete[] areas;
      delete[] sides;
    }
    VyrQelTopArea** areas = nullptr;
    int* sides = nullptr;
    int count = 0;
  };

  double _size;
};

// What the checks found on one part.
struct TableCheck
{
  HRESULT built = E_FAIL;
  HRESULT computed = E_FAIL;
  int domains = 0;
  int live = 0;
  int deletedAgain = 0;  // live areas that a second collision verification deleted
  int overlapping = 0;   // pairs of live areas of one domain that overlap
  double seconds = 0.0;  // the strip computation
  std::string problems;  // the checks of the records and of the tables

  bool Holds() const
  {
    return SUCCEEDED(built) && computed == S_OK && deletedAgain == 0 && overlapping == 0 && problems.empty() &&
           seconds <= kSecondsPerPart;
  }
};

int LiveCount(const VyrQelTopAreaManager& manager) { return static_cast<int>(LiveAreasOf(manager).size()); }

// Builds the body's domains at the mesh size (tessellated as a request of that size is, and with it as
// the topology size, which sets the detection's step), computes its strips, then checks the records and the tables, verifies the collisions again and asks every pair
// of live areas of each domain whether they overlap.
TableCheck CheckTables(VyrBody_var body, double size)
{
  TableCheck check;
  VyrTestBuiltTopology built(body, size, nullptr, /*holeContours=*/false, 0.01 * size, size);
  check.built = built.built;
  if (FAILED(built.built))
    return check;
  built.Manager().GetMeshSpecs()->SetDebugTopologySize(size);
  CheckedStripManager manager(&built.algorithms, size);
  const auto start = std::chrono::steady_clock::now();
  check.computed = manager.ComputeAreas(nullptr);
  check.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const ::testing::AssertionResult sound = AreasAreSound(manager);
  const ::testing::AssertionResult tables = TablesMatchScan(manager, built.Manager());
  check.problems = std::string(sound ? "" : sound.message()) + (tables ? "" : tables.message());
  const std::vector<VyrQelTopDomain*> domains = manager.Domains();
  check.domains = static_cast<int>(domains.size());
  check.live = LiveCount(manager);
  for (VyrQelTopDomain* domain : domains)
    manager.VerifyPresenceCollision(domain, 0);
  check.deletedAgain = check.live - LiveCount(manager);
  for (VyrQelTopDomain* domain : domains)
    for (const auto& [a, b] : manager.OverlappingPairs(domain))
    {
      ++check.overlapping;
      check.problems += "areas " + std::to_string(a) + " and " + std::to_string(b) + " overlap\n";
    }
  return check;
}

void ExpectTablesHold(const TableCheck& check)
{
  EXPECT_TRUE(SUCCEEDED(check.built)) << std::hex << check.built;
  EXPECT_EQ(check.computed, S_OK);
  EXPECT_EQ(check.deletedAgain, 0);
  EXPECT_EQ(check.overlapping, 0);
  EXPECT_EQ(check.problems, "");
  EXPECT_LE(check.seconds, kSecondsPerPart);
}

VyrBody_var ReadPart(const std::string& path)
{
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(path.c_str(), body, &message), S_OK) << path << ": " << message;
  return body;
}
}  // namespace

// The made parts of the examples at the sizes the corpus meshes them at.
TEST(ThinAreaTables, HoldOnTheMadeParts)
{
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::pair<const char*, double> parts[] = {
      {"flat-plate.step", 2.5},   {"plate-with-holes.step", 2.5}, {"l-bracket.step", 2.0},
      {"hat-rail.step", 4.0},     {"pressed-panel.step", 2.5},    {"tube.step", 4.0},
      {"t-junction.step", 3.0},   {"sliver-plate.step", 2.5},     {"curved-panel.step", 4.0},
      {"space-frame.step", 50.0},
  };
  int withAreas = 0;
  for (const auto& [file, size] : parts)
  {
    SCOPED_TRACE(file);
    VyrBody_var body = ReadPart(std::string(source) + "/examples/made/" + file);
    ASSERT_TRUE(body);
    const TableCheck check = CheckTables(body, size);
    ExpectTablesHold(check);
    withAreas += check.live > 0 ? 1 : 0;
  }
  // The ligaments of the plate with holes and the walls of the folded parts give strips.
  EXPECT_GT(withAreas, 0);
}

// The small bodies of the tests and the thin ones of the strip tests.
TEST(ThinAreaTables, HoldOnTheTestBodies)
{
  std::vector<std::pair<std::string, VyrBody_var>> bodies;
  for (const VyrTestBodies::Named& named : VyrTestBodies::SmallBodies())
    bodies.emplace_back(named.name, named.build());
  bodies.emplace_back("strip 100 x 6", VyrTestBodies::Strip(100.0, 6.0));
  bodies.emplace_back("ring 30 / 24", VyrBodyBuilder::Annulus(30.0, 24.0, 1.0));
  bodies.emplace_back("hole grid 4 x 4", VyrBodyBuilder::RectangleWithHoleGrid(4, 13.5, 8.0));
  for (const auto& [name, body] : bodies)
  {
    SCOPED_TRACE(name);
    ASSERT_TRUE(body);
    ExpectTablesHold(CheckTables(body, kBodySize));
  }
}

namespace
{
// The tags of a manager's areas, newest first, each with whether it is deleted.
std::vector<std::pair<int, bool>> Tags(const VyrQelTopAreaManager& manager)
{
  std::vector<std::pair<int, bool>> tags;
  for (VyrQelTopArea* area : AreasOf(manager))
    tags.emplace_back(area->GetTag(), area->IsDeleted());
  return tags;
}
}  // namespace

// The overlap scan of a domain skips the pairs whose areas are too far apart to overlap: it deletes
// exactly the areas that asking every pair in its order deletes, on what the detection leaves on
// bodies with many areas.
TEST(ThinAreaTables, TheOverlapScanDeletesWhatAskingEveryPairDeletes)
{
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::pair<std::string, std::function<VyrBody_var()>> cases[] = {
      {"strip 100 x 6", [] { return VyrTestBodies::Strip(100.0, 6.0); }},
      {"hole grid 6 x 6", [] { return VyrBodyBuilder::RectangleWithHoleGrid(6, 13.5, 8.0); }},
      {"ring 30 / 24", [] { return VyrBodyBuilder::Annulus(30.0, 24.0, 1.0); }},
      {"hat rail", [source] { return ReadPart(std::string(source) + "/examples/made/hat-rail.step"); }},
      {"pressed panel", [source] { return ReadPart(std::string(source) + "/examples/made/pressed-panel.step"); }},
  };
  constexpr double size = 2.5;
  for (const auto& [name, build] : cases)
  {
    SCOPED_TRACE(name);
    VyrTestBuiltTopology swept(build(), size, nullptr, /*holeContours=*/false, 0.01 * size, size);
    VyrTestBuiltTopology asked(build(), size, nullptr, /*holeContours=*/false, 0.01 * size, size);
    ASSERT_TRUE(SUCCEEDED(swept.built) && SUCCEEDED(asked.built));
    CheckedStripManager bySweep(&swept.algorithms, size);
    CheckedStripManager byPair(&asked.algorithms, size);
    bySweep.Detect();
    byPair.Detect();
    ASSERT_EQ(Tags(bySweep), Tags(byPair));
    for (VyrQelTopDomain* domain : bySweep.Domains())
      bySweep.DetectOverlappingAreas(domain);
    for (VyrQelTopDomain* domain : byPair.Domains())
      byPair.OverlappingPairs(domain, /*remove=*/true);
    EXPECT_EQ(Tags(bySweep), Tags(byPair));
    for (VyrQelTopDomain* domain : bySweep.Domains())
      EXPECT_TRUE(bySweep.OverlappingPairs(domain).empty());
  }
}

// Every part of the corpus at its size, a line each: the tables hold on each, and each part's strip
// computation ends within its time. The corpus is VYR_CORPUS, else the shared folder's; without an
// index the test is skipped. The times are the optimised build's, so the others skip it.
TEST(ThinAreaTables, HoldOnEveryCorpusPart)
{
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the times are the optimised build's";
#endif
  const char* corpus = std::getenv("VYR_CORPUS");
  const std::string folder = corpus ? std::string(corpus) : VyrTestSharedFolder() + "/corpus";
  std::vector<VyrTestCorpusPart> index;
  if (!VyrTestReadCorpusIndex(folder, index))
    GTEST_SKIP() << "no index.tsv in " << folder;
  int holding = 0;
  std::printf("%-36s %6s %8s %6s %8s %8s %8s %s\n", "part", "size", "domains", "live", "again", "overlap",
              "ms", "result");
  for (const VyrTestCorpusPart& part : index)
  {
    SCOPED_TRACE(part.file);
    VyrBody_var body = ReadPart(std::string(folder) + "/" + part.file);
    if (!body)
      continue;
    const TableCheck check = CheckTables(body, std::stod(part.size));
    ExpectTablesHold(check);
    holding += check.Holds() ? 1 : 0;
    std::string problem = check.problems.substr(0, check.problems.find('\n'));
    std::printf("%-36s %6s %8d %6d %8d %8d %8.0f %s\n", part.file.c_str(), part.size.c_str(), check.domains,
                check.live, check.deletedAgain, check.overlapping, 1000.0 * check.seconds,
                check.Holds() ? "holds" : problem.empty() ? "fails" : problem.c_str());
    std::fflush(stdout);
  }
  std::printf("the tables hold on %d of %zu parts\n", holding, index.size());
  EXPECT_EQ(holding, static_cast<int>(index.size()));
}

// The whole build of the surface topology on the small bodies: loaded, regrouped, explicited and
// concatenated, the topology that comes out must still hold together.
#include "TopologyFixture.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopManager.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrTestBodies.h"
#include "VyrTestCorpus.h"
#include "VyrTopologyValidator.h"

#include "VyrStepReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace
{
// The support of a body, as the mesh requests make it: built and left open, since the load removes
// the faces of inclusions and small faces from it and fills its holes before it brings the curves
// up to date itself.
std::unique_ptr<VyrQelTessSupport> SupportOf(VyrBody* body, double sag = 0.05, double step = 5.0)
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body, path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  if (FAILED(support->SetParameters(0.0, sag, sag * 10.0, 0, step, 3.14159265358979323846 / 4.0)))
    return nullptr;
  return support;
}

// The surface topology of a body, built as a mesh request builds it; released at the end.
struct SurfaceTopology
{
  explicit SurfaceTopology(VyrBody_var of, double sag = 0.05, double step = 5.0)
      : body(of), support(SupportOf(of.operator->(), sag, step))
  {
    if (!support)
      return;
    host = new VyrObject("VyrTestBuiltSurfaceTopologyObj", "VyrQelTopology");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology ||
        FAILED(topology->Initialize(nullptr, support.get())))
      return;
    built = topology->Build();
  }
  ~SurfaceTopology()
  {
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    if (host)
      host->Release();
  }
  SurfaceTopology(const SurfaceTopology&) = delete;
  SurfaceTopology& operator=(const SurfaceTopology&) = delete;

  VyrQelTopManager* Manager() const { return topology ? topology->GetTopologyManager() : nullptr; }
  int Active(VyrQelTopologicalDimension dimension) const
  {
    return Manager()->GetNumberOfActiveTopologicalObjects(dimension);
  }

  VyrBody_var body;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrObject* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  HRESULT built = E_FAIL;
};
}  // namespace

TEST(TopologyBuild, TheSmallBodiesBuildIntoSoundTopologies)
{
  for (const VyrTestBodies::Named& named : VyrTestBodies::SmallBodies())
  {
    SCOPED_TRACE(named.name);
    SurfaceTopology surface(named.build());
    ASSERT_NE(surface.Manager(), nullptr);
    EXPECT_TRUE(SUCCEEDED(surface.built)) << std::hex << surface.built;
    if (named.area > 0.0)
    {
      EXPECT_GT(surface.Active(VyrQelTopologicalDimension::Domain), 0);
    }
    ExpectTopologySound(*surface.Manager());
  }
}

// A sheet with a small island apart from it: the load deletes the island, taking its tessellation out
// of the support before the support's curves are brought up to date, and the rest builds soundly.
TEST(TopologyBuild, TheLoadDeletesAnIslandOfASheetFromTheSupport)
{
  VyrBody_var sheet = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}},
                                                     {{120, 50, 0}, {120.5, 50, 0}, {120.5, 50.5, 0}, {120, 50.5, 0}}});
  ASSERT_TRUE(sheet);
  SurfaceTopology surface(sheet, 0.05, 5.0);
  ASSERT_NE(surface.Manager(), nullptr);
  EXPECT_TRUE(SUCCEEDED(surface.built)) << std::hex << surface.built;
  ExpectTopologySound(*surface.Manager());
  EXPECT_EQ(surface.Manager()->GetNumberOfFace(), 1);
  EXPECT_EQ(surface.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrListPtrVyrCell faces;
  sheet->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 2);
  int tessellated = 0;
  for (int f = 1; f <= faces.Size(); ++f)
    tessellated += surface.support->GetTessFace(static_cast<VyrFace*>(faces[f])) ? 1 : 0;
  EXPECT_EQ(tessellated, 1);
}

// The parts of a folder with an index (index.tsv: file, kind, faces, edges, area, size, ...) built
// into surface topologies, each checked by the validator. Off by default; run it with
//   VYR_CORPUS=<folder> TestVyrQelTopology --gtest_also_run_disabled_tests --gtest_filter='Corpus.*'
TEST(Corpus, DISABLED_EveryPartBuildsIntoASoundTopology)
{
  const char* folder = std::getenv("VYR_CORPUS");
  ASSERT_NE(folder, nullptr) << "set VYR_CORPUS to the folder that holds index.tsv";
  std::vector<VyrTestCorpusPart> index;
  ASSERT_TRUE(VyrTestReadCorpusIndex(folder, index)) << "no index.tsv in " << folder;
  int parts = 0;
  int sound = 0;
  std::printf("%-36s %6s %8s %8s %8s %9s %s\n", "part", "faces", "domains", "edges", "build ms", "result",
              "validator");
  for (const auto& [file, kind, faces, edges, area, size] : index)
  {
    SCOPED_TRACE(file);
    ++parts;
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read((std::string(folder) + "/" + file).c_str(), body, &message), S_OK) << message;
    const double meshSize = std::stod(size);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<SurfaceTopology> built;
    try
    {
      built = std::make_unique<SurfaceTopology>(body, 0.01 * meshSize, meshSize);
    }
    catch (const std::exception& thrown)
    {
      ADD_FAILURE() << thrown.what();
      std::printf("%-36s %s\n", file.c_str(), thrown.what());
      continue;
    }
    const SurfaceTopology& surface = *built;
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(surface.Manager(), nullptr);
    EXPECT_TRUE(SUCCEEDED(surface.built)) << std::hex << surface.built;
    const ::testing::AssertionResult checked = TopologyIsSound(*surface.Manager());
    EXPECT_TRUE(checked);
    if (checked && SUCCEEDED(surface.built))
      ++sound;
    std::string problem = checked ? "sound" : checked.message();
    problem = problem.substr(0, problem.find('\n'));
    std::printf("%-36s %6d %8d %8d %8.0f %9x %s\n", file.c_str(), surface.Manager()->GetNumberOfFace(),
                surface.Active(VyrQelTopologicalDimension::Domain), surface.Active(VyrQelTopologicalDimension::Edge),
                milliseconds, static_cast<unsigned>(surface.built), problem.c_str());
  }
  std::printf("%d of %d parts build into a sound topology\n", sound, parts);
  EXPECT_GT(parts, 0);
}

// The same loads with every lookup of a tess face's side checked against a walk of its triangles
// (the hole fillings of the load change the triangles between lookups). Off by default; run it with
//   VYR_CORPUS=<folder> TestVyrQelTopology --gtest_also_run_disabled_tests --gtest_filter='Corpus.*'
TEST(Corpus, DISABLED_EverySideLookupOfTheLoadsAnswersAsTheWalk)
{
  const char* folder = std::getenv("VYR_CORPUS");
  ASSERT_NE(folder, nullptr) << "set VYR_CORPUS to the folder that holds index.tsv";
  std::vector<VyrTestCorpusPart> index;
  ASSERT_TRUE(VyrTestReadCorpusIndex(folder, index)) << "no index.tsv in " << folder;
  VyrQelTessFace::SetSideLookupChecked(true);
  const long before = VyrQelTessFace::GetSideLookupMismatches();
  int parts = 0;
  for (const auto& [file, kind, faces, edges, area, size] : index)
  {
    SCOPED_TRACE(file);
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read((std::string(folder) + "/" + file).c_str(), body, &message), S_OK) << message;
    const long mismatches = VyrQelTessFace::GetSideLookupMismatches();
    try
    {
      const double meshSize = std::stod(size);
      SurfaceTopology surface(body, 0.01 * meshSize, meshSize);
      ++parts;
    }
    catch (const std::exception& thrown)
    {
      ADD_FAILURE() << thrown.what();
    }
    EXPECT_EQ(VyrQelTessFace::GetSideLookupMismatches(), mismatches);
  }
  VyrQelTessFace::SetSideLookupChecked(false);
  EXPECT_EQ(VyrQelTessFace::GetSideLookupMismatches(), before);
  EXPECT_GT(parts, 0);
}

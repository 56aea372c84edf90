// A prism that the user asks to be meshed structured is a midpoint volume with two caps: each cap is
// cut from its centre to the middles of its edges into one block a corner, and the blocks run between
// the caps in layers. Edge i of a cap, between corners i and i + 1, then carries s(i - 1) + s(i + 1)
// elements, where s(j) counts those along the cut to the middle of edge j, and the block at corner i
// holds s(i - 1) · s(i) quadrangles. The integer program finds the counts; the midpoint heuristics give
// every edge of the caps one common even count.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double kHeight = 20.0;
constexpr double kSize = 5.0;

using Section = std::vector<std::array<double, 3>>;

struct Prism
{
  const char* name;
  Section section;
};

const Prism kPrisms[] = {
    {"triangle", {{0, 0, 0}, {20, 0, 0}, {10, 15, 0}}},
    {"pentagon", {{0, 0, 0}, {20, 0, 0}, {25, 12, 0}, {10, 20, 0}, {-5, 12, 0}}},
};

double Area(const Section& section)
{
  double twice = 0.0;
  for (std::size_t i = 0; i < section.size(); ++i)
  {
    const auto& a = section[i];
    const auto& b = section[(i + 1) % section.size()];
    twice += a[0] * b[1] - b[0] * a[1];
  }
  return 0.5 * std::fabs(twice);
}

// What a request made of the prism: its technique, its cells, the elements along each edge of the
// lower cap and along the first vertical edge, and the judge's view of the cells.
struct Meshed
{
  HRESULT result = E_FAIL;
  std::string keys;
  int kind = -1;
  std::map<std::string, int> cells;
  std::vector<int> capEdges;
  int layers = 0;
  VyrVolumeReport judged;
  bool read = false;
};

// With `seeded` above 0, the user asks that many elements on the first edge of the lower cap.
Meshed MeshStructured(const Section& section, int seeded = 0)
{
  Meshed meshed;
  VyrTestHostPart host(VyrBodyBuilder::Prism(section, kHeight), "prism", VyrHostCommand::Hex, kSize,
                       VyrHostShape::HexDominant);
  if (seeded > 0)
  {
    VyrCell* first = nullptr;
    for (int i = 1; i <= host.Body()->GetNumberOfCells(1) && !first; ++i)
    {
      VyrCell* cell = host.Body()->GetCell(1, i);
      VyrMathBox box;
      cell->GetBoundingBox(box);
      bool along = true;
      for (int d = 0; d < 3; ++d)
        along = along && std::fabs(box.GetLow()[d] - std::min(section[0][d], section[1][d])) < 1e-6 &&
                std::fabs(box.GetHigh()[d] - std::max(section[0][d], section[1][d])) < 1e-6;
      if (along)
        first = cell;
    }
    if (!first || !host.Distribute(first, seeded))
      return meshed;
  }
  constexpr const char* kStructure = "VyrQelStudioPHMStructureTechSpec";
  VyrTestDeclareSavedSpecificationType(kStructure);
  VyrIQelLocalSpecification* spec = host.Create(kStructure);
  if (!spec)
    return meshed;
  host.AddSupport(spec, "ConnectorList", {host.Body()->GetCell(3, 1)});
  {
    VyrTestHostEdition edition(host);
    if (SUCCEEDED(edition.Open()) && edition.Regions().size() == 1)
    {
      VyrQelTopRegion* region = edition.Regions().front();
      auto* analysis = dynamic_cast<VyrQelMsbMeshabilityMgr*>(region->GetTopManager()->GetMeshabilityMgr());
      VyrQelMsbMeshableVol* tech = analysis ? analysis->GetActiveMeshTech(region) : nullptr;
      meshed.kind = static_cast<int>(tech ? tech->GetKind() : VyrQelMsbTechKind::None);
    }
  }
  meshed.result = host.Mesh();
  meshed.keys = host.ReportedKeys();
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    ++meshed.cells[std::string(element->GetConnectivity()->GetName())];
  for (std::size_t i = 0; i < section.size(); ++i)
  {
    const auto& a = section[i];
    const auto& b = section[(i + 1) % section.size()];
    meshed.capEdges.push_back(static_cast<int>(host.NodesAlong({a[0], a[1], 0.0}, {b[0], b[1], 0.0}).size()) + 1);
  }
  const auto& corner = section.front();
  meshed.layers =
      static_cast<int>(host.NodesAlong({corner[0], corner[1], 0.0}, {corner[0], corner[1], kHeight}).size()) + 1;
  meshed.judged = VyrTestJudgeCells(host, meshed.read);
  return meshed;
}

// The counts along the cuts from the cap's centre that its edge counts give (edge i carries
// s(i - 1) + s(i + 1)), found among 1 to 20; empty when none do.
std::vector<int> Cuts(const std::vector<int>& edges)
{
  const int k = static_cast<int>(edges.size());
  std::vector<int> cuts(k, 1);
  const std::function<bool(int)> fill = [&](int at) -> bool
  {
    if (at == k)
    {
      for (int i = 0; i < k; ++i)
        if (cuts[(i + k - 1) % k] + cuts[(i + 1) % k] != edges[i])
          return false;
      return true;
    }
    for (int s = 1; s <= 20; ++s)
    {
      cuts[at] = s;
      if (fill(at + 1))
        return true;
    }
    return false;
  };
  return fill(0) ? cuts : std::vector<int>{};
}

// The faults of a structured prism's mesh, said on standard error; 0 when it has none. With `even`
// every cap edge must carry the same even count.
int Faults(const Prism& prism, const Meshed& meshed, bool even)
{
  int faults = 0;
  const auto fault = [&faults, &prism](const std::string& what)
  {
    std::fprintf(stderr, "%s: %s\n", prism.name, what.c_str());
    ++faults;
  };
  if (meshed.result != S_OK || meshed.kind != static_cast<int>(VyrQelMsbTechKind::Midpoint))
    fault("result " + std::to_string(meshed.result) + ", technique " + std::to_string(meshed.kind) + ", " +
          meshed.keys);
  const std::vector<int> cuts = Cuts(meshed.capEdges);
  if (cuts.empty())
  {
    fault("no cuts give the cap's edge counts");
    return faults;
  }
  int quadrangles = 0;
  const int k = static_cast<int>(cuts.size());
  for (int i = 0; i < k; ++i)
    quadrangles += cuts[(i + k - 1) % k] * cuts[i];
  if (meshed.cells != std::map<std::string, int>{{"HE8", meshed.layers * quadrangles}})
    fault(std::to_string(meshed.cells.size()) + " kinds of cell, " + std::to_string(meshed.layers) + " layers of " +
          std::to_string(quadrangles) + " blocks asked");
  if (meshed.layers < 1)
    fault("no layer");
  for (int count : meshed.capEdges)
    if (even && (count != meshed.capEdges.front() || count % 2 != 0))
      fault("cap edge of " + std::to_string(count) + ", the first of " + std::to_string(meshed.capEdges.front()));
  const double volume = Area(prism.section) * kHeight;
  if (!meshed.read || !meshed.judged.Valid() || meshed.judged.openSkinEdges != 0 ||
      std::fabs(meshed.judged.volume - volume) > 1e-6 * volume ||
      std::fabs(meshed.judged.enclosedVolume - volume) > 1e-6 * volume)
    fault("cells of volume " + std::to_string(meshed.judged.volume) + " for " + std::to_string(volume) + ", " +
          std::to_string(meshed.judged.invertedCorners) + " inverted corners");
  return faults;
}
}  // namespace

TEST(PartitionHexMidpointPrism, APrismMadeStructuredIsCornerBlocksAroundItsAxis)
{
  for (const Prism& prism : kPrisms)
  {
    SCOPED_TRACE(prism.name);
    EXPECT_EQ(Faults(prism, MeshStructured(prism.section), false), 0);
  }
}

// The switch is read when the library loads: the requests run in a child started with it set, which
// exits 0 when nothing went wrong.
TEST(PartitionHexMidpointPrismDeathTest, TheHeuristicsGiveEveryCapEdgeOneEvenCount)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = []
  {
    int faults = 0;
    for (const Prism& prism : kPrisms)
      faults += Faults(prism, MeshStructured(prism.section), true);
    return faults == 0 ? 0 : 5;
  };
  setenv("VyrQelPHMMidpointWithoutIntpro", "1", 1);
  EXPECT_EXIT(std::exit(run()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelPHMMidpointWithoutIntpro");
}

// A user's count on a cap edge sets the common count of the heuristics: the other edges of the caps
// take the user's 8, where by their lengths they would take 4.
TEST(PartitionHexMidpointPrismDeathTest, TheHeuristicsGiveEveryCapEdgeTheCountTheUserFixedOnOne)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = []
  {
    const Prism& prism = kPrisms[0];
    const Meshed meshed = MeshStructured(prism.section, 8);
    int faults = Faults(prism, meshed, true);
    if (meshed.capEdges.empty() || meshed.capEdges.front() != 8)
    {
      std::fprintf(stderr, "the user's edge carries %d\n",
                   meshed.capEdges.empty() ? 0 : meshed.capEdges.front());
      ++faults;
    }
    return faults == 0 ? 0 : 5;
  };
  setenv("VyrQelPHMMidpointWithoutIntpro", "1", 1);
  EXPECT_EXIT(std::exit(run()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelPHMMidpointWithoutIntpro");
}

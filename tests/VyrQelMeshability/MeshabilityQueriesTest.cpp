// What the hex mesher asks the meshability engine of partitioned solids: the techniques by kind, the
// meshing order, the interfaces where techniques disagree, and the sources and targets of sweeps.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrStepReader.h"
#include "VyrTestCorpus.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using State = VyrQelMsbInterfaceState;

struct Computed
{
  explicit Computed(VyrBody_var body, unsigned char respectTopology = 1) : solid(std::move(body))
  {
    if (FAILED(solid.built))
      return;
    engine.SetTopManager(&solid.Manager());
    VyrQelListOfTopologicalObject sweeps, blocks;
    computed = engine.ComputeMeshability(respectTopology, sweeps, blocks);
  }

  int Count(VyrQelMsbTechKind kind) const
  {
    int count = 0;
    for (void* record : engine.GetRecords())
    {
      const VyrQelMsbMeshableVol* active =
          static_cast<VyrQelMsbRegionMeshability*>(record)->GetActiveTechnique();
      count += active && active->GetKind() == kind;
    }
    return count;
  }

  int Regions() const
  {
    int count = 0;
    for (VyrQelTopRegion* region = solid.Region(); region; region = region->GetNext())
      ++count;
    return count;
  }

  VyrTestRegionTopology solid;
  VyrQelMsbMeshabilityEngine engine{0, 2.5};
  HRESULT computed = E_FAIL;
};
}  // namespace

// Blocks that share whole faces are all mapped and agree everywhere: nothing is incompatible, every
// block is in the meshing order and none is left to free meshing.
TEST(MeshabilityQueries, BlocksAreMappedAndMeshedInOrder)
{
  struct Case
  {
    std::string name;
    VyrBody_var body;
    int blocks;
  };
  const std::vector<Case> cases = {
      {"block-grid", VyrTestMadeBody("block-grid.step"), 6},
      {"l-block", VyrTestMadeBody("l-block.step"), 3},
      {"2 x 2 x 2 blocks", VyrBodyBuilder::BlockGrid(20.0, 20.0, 20.0, 2, 2, 2), 8}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Computed solid(c.body);
    ASSERT_EQ(solid.computed, S_OK);
    ASSERT_EQ(solid.Regions(), c.blocks);
    EXPECT_EQ(solid.Count(VyrQelMsbTechKind::Mapped), c.blocks);
    EXPECT_EQ(solid.engine.NumActiveHexMeshable(), c.blocks);
    EXPECT_FALSE(solid.engine.HasUnmeshableRegion());
    for (void* interface : solid.engine.GetInterfaces())
      EXPECT_EQ(static_cast<VyrQelMsbInterface*>(interface)->_State, State::Independent);
    VyrQelListOfTopologicalObject incompatible;
    solid.engine.GetIncompatibleInterfaces(incompatible);
    EXPECT_TRUE(incompatible.IsEmpty());

    VyrQelArrayOfPtr techniques, freeRegions;
    ASSERT_EQ(solid.engine.GetMeshableVolSortedByMeshing(techniques, freeRegions), S_OK);
    EXPECT_EQ(techniques.Size(), c.blocks);
    EXPECT_TRUE(freeRegions.IsEmpty());
    VyrListPtrVyrCell mapped, structured, unmeshable;
    solid.engine.GetMappedVolumes(mapped);
    solid.engine.GetStructuredVolumes(structured);
    solid.engine.GetUnMeshableVolumes(unmeshable);
    EXPECT_EQ(mapped.Size(), c.blocks);
    EXPECT_EQ(structured.Size(), c.blocks);
    EXPECT_TRUE(unmeshable.IsEmpty());

    // Restricted to one region, the order holds that region's technique alone.
    VyrQelListOfTopologicalObject one;
    one.Append(solid.solid.Region());
    VyrQelArrayOfPtr single, none;
    ASSERT_EQ(solid.engine.GetMeshableVolSortedByMeshing(one, single, none), S_OK);
    ASSERT_EQ(single.Size(), 1);
    EXPECT_EQ(single[1], solid.engine.GetActiveMeshTech(solid.solid.Region()));
  }
}

// A region made free goes to the free regions of the order; the pattern of a domain it shares with
// a block says free, of a domain between blocks mapped, and of no domain nothing.
TEST(MeshabilityQueries, AFreeRegionAndTheMeshPatterns)
{
  Computed grid(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1));
  ASSERT_EQ(grid.computed, S_OK);
  unsigned char sweep = 9, free = 9, mapped = 9, midpoint = 9;
  int sides = 9;
  EXPECT_EQ(grid.engine.GetMeshPattern(nullptr, sweep, free, mapped, midpoint, sides), S_FALSE);
  EXPECT_EQ(sweep + free + mapped + midpoint + sides, 5 * 9);  // untouched

  VyrQelTopDomain* shared = nullptr;
  for (VyrQelTopDomain* domain : grid.solid.Domains())
  {
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    if (domain->GetRegions(regions) == 2)
      shared = domain;
  }
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(grid.engine.GetMeshPattern(shared, sweep, free, mapped, midpoint, sides), S_OK);
  EXPECT_EQ(mapped, 1);
  EXPECT_EQ(free + sweep + midpoint, 0);
  EXPECT_EQ(sides, 4);

  VyrQelListOfTopologicalObject freed;
  freed.Append(grid.solid.Region());
  ASSERT_EQ(grid.engine.ApplyFreeUserTech(freed), S_OK);
  VyrQelArrayOfPtr techniques, freeRegions;
  ASSERT_EQ(grid.engine.GetMeshableVolSortedByMeshing(techniques, freeRegions), S_OK);
  EXPECT_EQ(techniques.Size(), 1);
  ASSERT_EQ(freeRegions.Size(), 1);
  EXPECT_EQ(freeRegions[1], grid.solid.Region());
  ASSERT_EQ(grid.engine.GetMeshPattern(shared, sweep, free, mapped, midpoint, sides), S_OK);
  EXPECT_EQ(free, 1);
  EXPECT_EQ(mapped, 1);
  VyrQelListOfTopologicalObject nonHex;
  ASSERT_EQ(grid.engine.GetNonHexDomains(nonHex), S_OK);
  EXPECT_EQ(nonHex.Size(), 5);  // the free block's faces but the one it shares with a block
}

// When the surface mesh of some domains is to be kept, the blocks on both sides of a domain between
// two blocks must be meshed again and a block away from those domains keeps its mesh; a region whose
// volume mesh goes, not being meshed, keeps no source and drags no neighbour.
TEST(MeshabilityQueries, TheRegionsAroundKeptSurfaceMeshes)
{
  Computed row(VyrBodyBuilder::BlockGrid(30.0, 10.0, 10.0, 3, 1, 1));
  ASSERT_EQ(row.computed, S_OK);
  VyrQelListOfTopologicalObject domains, regions, keep, others;
  EXPECT_EQ(row.engine.GetRegionsToKeep2DMesh(domains, regions, keep, others), S_OK);
  EXPECT_TRUE(keep.IsEmpty() && others.IsEmpty());  // nothing asked

  VyrQelTopRegion* around[2] = {nullptr, nullptr};
  for (VyrQelTopDomain* domain : row.solid.Domains())
    if (domains.IsEmpty() && domain->GetRegions(around) == 2)
      domains.Append(domain);
  ASSERT_FALSE(domains.IsEmpty());
  domains.Append(row.solid.Domains().front());  // an outer face bounds one region and adds nothing
  for (VyrQelTopRegion* region = row.solid.Region(); region; region = region->GetNext())
    regions.Append(region);
  ASSERT_EQ(regions.Size(), 3);
  ASSERT_EQ(row.engine.GetRegionsToKeep2DMesh(domains, regions, keep, others), S_OK);
  ASSERT_EQ(others.Size(), 2);
  EXPECT_TRUE(others.Contains(around[0]) && others.Contains(around[1]));
  ASSERT_EQ(keep.Size(), 1);
  EXPECT_FALSE(keep.Contains(around[0]) || keep.Contains(around[1]));

  VyrQelListOfTopologicalObject sources, dependents;
  EXPECT_EQ(row.engine.GetActiveSourceDomainsAndDepndRgns(nullptr, sources, dependents), E_INVALIDARG);
  EXPECT_EQ(row.engine.GetActiveSourceDomainsAndDepndRgns(around[0], sources, dependents), S_OK);
  EXPECT_TRUE(sources.IsEmpty() && dependents.IsEmpty());
}

namespace
{
// The sweeps of a solid along one axis: their sources and targets are reported, and asked again
// into the same lists that refuse duplicates, every face is skipped, which is no failure; each
// source face carries a sweep's pattern.
void ExpectSweeps(const char* name, unsigned char respectTopology, int volumes, int sweeps)
{
  SCOPED_TRACE(std::string(name) + (respectTopology ? ", topology respected" : ""));
  Computed solid(VyrTestMadeBody(name), respectTopology);
  ASSERT_EQ(solid.Regions(), volumes);
  ASSERT_EQ(solid.computed, S_OK);
  EXPECT_EQ(solid.Count(VyrQelMsbTechKind::Sweep), sweeps);
  VyrQelListOfTopologicalObject sources(1), targets(1);
  ASSERT_EQ(solid.engine.GetSwpSrcTgtDomains(sources, targets), S_OK);
  EXPECT_GE(sources.Size(), 1);
  EXPECT_GE(targets.Size(), 1);
  const int sourceCount = sources.Size(), targetCount = targets.Size();
  EXPECT_EQ(solid.engine.GetSwpSrcTgtDomains(solid.solid.Region(), sources, targets), S_OK);
  EXPECT_EQ(sources.Size(), sourceCount);
  EXPECT_EQ(targets.Size(), targetCount);
  VyrListPtrVyrCell swept;
  solid.engine.GetSweepableVolumes(swept);
  EXPECT_EQ(swept.Size(), sweeps);

  for (VyrQelTopologicalObject* object : sources)
  {
    unsigned char sweep = 0, free = 0, mapped = 0, midpoint = 0;
    int sides = 0;
    ASSERT_EQ(solid.engine.GetMeshPattern(static_cast<VyrQelTopDomain*>(object), sweep, free, mapped,
                                          midpoint, sides),
              S_OK);
    EXPECT_EQ(sweep, 1);
  }
}
}  // namespace

// Each block of the bored block sweeps, and so do both volumes of the flanged hub. The flange's ends
// are a single annulus and, where the hub stands on it, two annuli: respecting the topology refuses
// such a pair (a single end with a hole against a composite one), so the flange sweeps only when the
// topology may be adjusted.
TEST(MeshabilityQueries, SweepsGiveTheirSourcesAndTargets)
{
  ExpectSweeps("bored-block.step", 1, 4, 4);
  ExpectSweeps("flanged-hub.step", 0, 2, 2);
  ExpectSweeps("flanged-hub.step", 1, 2, 1);
}

// The dump goes to the mesh-reference channel when it is on: a line for each region with its mesh
// state and technique, a line for each interface with its state; nothing when the channel is off.
TEST(MeshabilityQueries, TheDumpNamesRegionsTechniquesAndStates)
{
  Computed pair(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1));
  ASSERT_EQ(pair.computed, S_OK);
  VyrTrace* channel = VyrQelTraceServices::_MshRef;
  ASSERT_NE(channel, nullptr);
  channel->SetActive(true);
  channel->StartCapture();
  channel->ClearCapture();
  pair.engine.PrintData();
  EXPECT_EQ(channel->GetCapture(), "") << "the trace type is off";

  VyrQelTraceServices::SetTraceActive(5, true);
  pair.engine.PrintData();
  const std::string dump = channel->GetCapture();
  VyrQelTraceServices::SetTraceActive(5, false);
  channel->ClearCapture();
  channel->WriteToStandardOutput();
  channel->SetActive(false);

  // Records come in visiting order; the interface starts at the record made first.
  ASSERT_EQ(pair.engine.GetRecords().Size(), 2);
  const VyrQelTopRegion* first =
      static_cast<VyrQelMsbRegionMeshability*>(pair.engine.GetRecords()[1])->_Region;
  const VyrQelTopRegion* second =
      static_cast<VyrQelMsbRegionMeshability*>(pair.engine.GetRecords()[2])->_Region;
  const std::string a = std::to_string(first->GetTag()), b = std::to_string(second->GetTag());
  EXPECT_NE(dump.find("1: Node - Region tag: " + a +
                      " \n  Volume is not meshed.\n  Map meshing technique is applied.\n"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("2: Node - Region tag: " + b + " \n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  1: Interface between region " + a + " and region " + b + " is INDEPENDENT \n"),
            std::string::npos)
      << dump;
}

namespace
{
VyrQelListOfTopologicalObject EdgesOf(const VyrQelListOfTopologicalObject& domains)
{
  VyrQelListOfTopologicalObject edges(1);
  for (const VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    VyrQelListOfTopologicalObject own;
    domain->GetEdges(own, 0, 0);
    for (VyrQelTopologicalObject* edge : own)
      edges.Append(edge);
  }
  return edges;
}
}  // namespace

// A lone cylinder sweeps from one disc to the other, and nothing faces its source: that disc is the
// only active source domain, its rim the only active source edges, asked of the list or edge by
// edge. Volume cells that leave the cylinder out make every edge an ordinary one; the cylinder's own
// cell changes nothing. Without a studio no edge is a hole contour.
TEST(MeshabilityQueries, TheRimOfALoneSweepsSourceIsItsActiveSourceEdges)
{
  Computed cylinder(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(cylinder.computed, S_OK);
  ASSERT_EQ(cylinder.Count(VyrQelMsbTechKind::Sweep), 1);
  VyrQelListOfTopologicalObject sources(1), targets(1);
  ASSERT_EQ(cylinder.engine.GetSwpSrcTgtDomains(sources, targets), S_OK);
  ASSERT_EQ(sources.Size(), 1);
  ASSERT_EQ(targets.Size(), 1);

  VyrQelListOfTopologicalObject domains;
  cylinder.engine.GetActiveSourceDomains(domains);
  ASSERT_EQ(domains.Size(), 1);
  EXPECT_EQ(domains.GetAt(0), sources.GetAt(0));
  const VyrQelListOfTopologicalObject rim = EdgesOf(sources);
  ASSERT_FALSE(rim.IsEmpty());
  VyrQelListOfTopologicalObject edges;
  cylinder.engine.GetActiveSourceEdges(edges, 0);
  EXPECT_EQ(edges.Size(), rim.Size());
  for (VyrQelTopologicalObject* edge : rim)
    EXPECT_TRUE(edges.Contains(edge));
  VyrQelListOfTopologicalObject holes;
  cylinder.engine.GetActiveSourceEdges(holes, 1);
  EXPECT_TRUE(holes.IsEmpty());

  VyrListPtrVyrCell none, own, foreign;
  cylinder.engine.GetSweepableVolumes(own);
  ASSERT_EQ(own.Size(), 1);
  Computed other(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(other.computed, S_OK);
  other.engine.GetSweepableVolumes(foreign);
  ASSERT_EQ(foreign.Size(), 1);
  const VyrQelListOfTopologicalObject farRim = EdgesOf(targets);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(rim))
  {
    EXPECT_TRUE(cylinder.engine.IsActiveSourceEdge(edge, none, 0));
    EXPECT_TRUE(cylinder.engine.IsActiveSourceEdge(edge, own, 0));
    EXPECT_FALSE(cylinder.engine.IsActiveSourceEdge(edge, foreign, 0));
    EXPECT_FALSE(cylinder.engine.IsActiveSourceEdge(edge, none, 1));
  }
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(farRim))
    EXPECT_TRUE(rim.Contains(edge) || !cylinder.engine.IsActiveSourceEdge(edge, none, 0));
  EXPECT_FALSE(cylinder.engine.IsActiveSourceEdge(nullptr, none, 0));
}

// Every edge round the source of a lone sweep is an active source edge, whichever face of the
// block is swept from: the lateral face met first around an edge must not hide the source from it.
TEST(MeshabilityQueries, EveryRimEdgeOfASweptBlockIsAnActiveSourceEdge)
{
  Computed block(VyrBodyBuilder::BlockGrid(10.0, 12.0, 30.0, 1, 1, 1));
  ASSERT_EQ(block.computed, S_OK);
  VyrQelTopRegion* region = block.solid.Region();
  const std::vector<VyrQelTopDomain*> domains = block.solid.Domains();
  ASSERT_EQ(domains.size(), 6u);
  VyrListPtrVyrCell none;
  int swept = 0;
  for (VyrQelTopDomain* source : domains)
    for (VyrQelTopDomain* target : domains)
    {
      if (source == target)
        continue;
      VyrQelListOfTopologicalObject from(1), to(1);
      from.Append(source);
      to.Append(target);
      unsigned char reversed = 0;
      if (block.engine.BuildSweepTech(region, from, to, reversed) != S_OK ||
          FAILED(block.engine.ApplyUserTech(region)))
        continue;
      VyrQelListOfTopologicalObject sources(1), targets(1);
      if (block.engine.GetSwpSrcTgtDomains(sources, targets) != S_OK || sources.Size() != 1 ||
          sources.GetAt(0) != source)
        continue;
      ++swept;
      SCOPED_TRACE(swept);
      const VyrQelListOfTopologicalObject rim = EdgesOf(sources);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(rim))
        EXPECT_TRUE(block.engine.IsActiveSourceEdge(edge, none, 0));
    }
  EXPECT_GE(swept, 2);
}

// Two blocks side by side, each swept upwards: their bottoms are the active source domains and the
// edge the bottoms share is an active source edge once. An engine without topology has none.
TEST(MeshabilityQueries, AnEdgeThatTwoSourcesShareIsOneActiveSourceEdge)
{
  Computed pair(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1));
  ASSERT_EQ(pair.computed, S_OK);
  for (VyrQelTopRegion* region = pair.solid.Region(); region; region = region->GetNext())
  {
    VyrQelListOfTopologicalObject bottom(1), top(1);
    for (VyrQelTopDomain* domain : pair.solid.Domains())
    {
      VyrQelTopRegion* around[2] = {nullptr, nullptr};
      if (domain->GetRegions(around) != 1 || around[0] != region)
        continue;
      if (VyrTestDomainLiesAtHeight(domain, 0.0))
        bottom.Append(domain);
      else if (VyrTestDomainLiesAtHeight(domain, 10.0))
        top.Append(domain);
    }
    ASSERT_EQ(bottom.Size(), 1);
    ASSERT_EQ(top.Size(), 1);
    unsigned char reversed = 0;
    ASSERT_EQ(pair.engine.BuildSweepTech(region, bottom, top, reversed), S_OK);
    ASSERT_TRUE(SUCCEEDED(pair.engine.ApplyUserTech(region)));
  }
  ASSERT_EQ(pair.Count(VyrQelMsbTechKind::Sweep), 2);
  VyrQelListOfTopologicalObject domains;
  pair.engine.GetActiveSourceDomains(domains);
  ASSERT_EQ(domains.Size(), 2);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    EXPECT_TRUE(VyrTestDomainLiesAtHeight(domain, 0.0));

  VyrQelListOfTopologicalObject edges;
  pair.engine.GetActiveSourceEdges(edges, 0);
  const VyrQelListOfTopologicalObject rims = EdgesOf(domains);  // without repeats
  EXPECT_EQ(rims.Size(), 7);
  EXPECT_EQ(edges.Size(), 7);
  for (VyrQelTopologicalObject* edge : rims)
    EXPECT_EQ(std::count(edges.begin(), edges.end(), edge), 1);

  VyrQelMsbMeshabilityEngine alone(0, 1.0);
  VyrQelListOfTopologicalObject none;
  alone.GetActiveSourceEdges(none, 0);
  EXPECT_TRUE(none.IsEmpty());
}

// Every region whose meshability was computed gives its volume, once.
TEST(MeshabilityQueries, TheComputedVolumesAreThoseOfEveryRegion)
{
  Computed row(VyrBodyBuilder::BlockGrid(30.0, 10.0, 10.0, 3, 1, 1));
  ASSERT_EQ(row.computed, S_OK);
  VyrQelHashPTab volumes;
  row.engine.CollectComputedVolumes(volumes);
  row.engine.CollectComputedVolumes(volumes);
  ASSERT_EQ(volumes.Size(), 3);
  for (const VyrQelTopRegion* region = row.solid.Region(); region; region = region->GetNext())
    EXPECT_TRUE(volumes.Locate(region->GetVolume()));
}

// Where two sweeping blocks of the bored block share a face that is a lateral of one of them, that
// sweep is named with the four corners of the face, all vertices of it. A face no interface holds,
// or no face, names nothing.
TEST(MeshabilityQueries, ASharedLateralFaceGivesItsSweepAndItsFourCorners)
{
  Computed block(VyrTestMadeBody("bored-block.step"));
  ASSERT_EQ(block.computed, S_OK);
  ASSERT_EQ(block.Count(VyrQelMsbTechKind::Sweep), 4);
  int laterals = 0;
  for (void* entry : block.engine.GetInterfaces())
  {
    VyrQelTopDomain* domain = static_cast<VyrQelMsbInterface*>(entry)->_Domain;
    ASSERT_NE(domain, nullptr);
    VyrQelListOfTopologicalObject corners;
    VyrQelMsbSweepVol* sweep = nullptr;
    block.engine.GetLateralCorners(domain, corners, sweep);
    if (corners.IsEmpty())
      continue;
    ++laterals;
    ASSERT_NE(sweep, nullptr);
    EXPECT_FALSE(sweep->IsSourceFace(domain) || sweep->IsTargetFace(domain));
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    EXPECT_EQ(corners.Size(), 4);
    for (VyrQelTopologicalObject* corner : corners)
      EXPECT_TRUE(vertices.Contains(corner));
  }
  EXPECT_GE(laterals, 1);

  VyrQelListOfTopologicalObject none;
  VyrQelMsbSweepVol* sweep = nullptr;
  block.engine.GetLateralCorners(nullptr, none, sweep);
  for (VyrQelTopDomain* domain : block.solid.Domains())
  {
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    if (domain->GetRegions(regions) == 1)
    {
      block.engine.GetLateralCorners(domain, none, sweep);
      break;
    }
  }
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(sweep, nullptr);
}

namespace
{
// The engine's dump with the mesh-reference channel and its trace type on.
std::string Dump(const VyrQelMsbMeshabilityEngine& engine)
{
  VyrTrace* channel = VyrQelTraceServices::_MshRef;
  channel->SetActive(true);
  channel->StartCapture();
  channel->ClearCapture();
  VyrQelTraceServices::SetTraceActive(5, true);
  engine.PrintData();
  const std::string dump = channel->GetCapture();
  VyrQelTraceServices::SetTraceActive(5, false);
  channel->ClearCapture();
  channel->WriteToStandardOutput();
  channel->SetActive(false);
  return dump;
}
}  // namespace

// A sweep names the domains of its source side and then those of its target side, each numbered from
// 1; a midpoint block its number of logical sides; and each state of an interface has its own word.
TEST(MeshabilityQueries, TheDumpNamesTheEndsOfSweepsTheSidesOfMidpointBlocksAndEveryState)
{
  Computed stack(VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
      {{{0, 0, 0}, {10, 10, 10}}}, {{{0, 0, 10}, {10, 10, 20}}}, {{{2, 2, 20}, {8, 8, 25}}}}));
  ASSERT_EQ(stack.computed, S_OK);
  ASSERT_FALSE(stack.engine.GetInterfaces().IsEmpty());
  std::string dump = Dump(stack.engine);
  for (const VyrQelMsbRegionMeshability* record :
       VyrTyped<VyrQelMsbRegionMeshability>(stack.engine.GetRecords()))
  {
    const auto* sweep = dynamic_cast<const VyrQelMsbSweepVol*>(record->GetActiveTechnique());
    if (!sweep)
      continue;
    std::string lines;
    for (const VyrQelMsbSideDomain* side : {sweep->GetSourceSide(), sweep->GetTargetSide()})
      for (int d = 0; d < side->GetDomains()->Size(); ++d)
        lines += "  " + std::to_string(d + 1) +
                 ": source domain: " + std::to_string(side->GetDomains()->GetFastAt(d)->GetTag()) + " \n";
    EXPECT_NE(dump.find("Volume is not meshed.\n" + lines), std::string::npos) << dump;
  }

  auto* interface = static_cast<VyrQelMsbInterface*>(stack.engine.GetInterfaces()[1]);
  const std::string between = "  1: Interface between region " +
                              std::to_string(interface->_StartRecord->_Region->GetTag()) + " and region " +
                              std::to_string(interface->_EndRecord->_Region->GetTag()) + " is ";
  const std::pair<State, const char*> words[] = {{State::StartDependent, "START_DEPENDEDNT \n"},
                                                 {State::EndDependent, "END_DEPENDEDNT \n"},
                                                 {State::Independent, "INDEPENDENT \n"},
                                                 {State::IndependentNgbrMap, "INDEPENDENT_NGBR_MAP \n"},
                                                 {State::Conflict, "CONFLICT\n"},
                                                 {State::Undecided, "UNKNOWN \n"}};
  for (const auto& [state, word] : words)
  {
    SCOPED_TRACE(word);
    interface->_State = state;
    dump = Dump(stack.engine);
    EXPECT_NE(dump.find(between + word), std::string::npos) << dump;
  }

  VyrTestRegionTopology prism{VyrBodyBuilder::Prism({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, 20.0)};
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.5);
  engine.SetTopManager(&prism.Manager());
  ASSERT_EQ(engine.AddRegion(prism.Region(), 1, 0, 1), S_OK);
  const VyrQelMsbMeshableVol* block = engine.GetActiveMeshTech(prism.Region());
  ASSERT_TRUE(block && block->IsMidpoint());
  EXPECT_NE(
      Dump(engine).find("  Midpoint meshing technique is applied. Region is bounded by 5 logical sides.\n"),
      std::string::npos);
}

// The four blocks of a 2 x 2 grid made to depend on each other round the grid: none can go first, so
// the last pass of the meshing order takes them in record order with whatever depends on them, and
// none is left out. Made to depend in a chain instead, each block comes after the one it depends on.
TEST(MeshabilityQueries, ACycleOfDependenciesStillPutsEveryBlockInTheMeshingOrder)
{
  Computed grid(VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1));
  ASSERT_EQ(grid.computed, S_OK);
  ASSERT_EQ(grid.engine.GetInterfaces().Size(), 4);
  // The records in turn round the grid, from the corner at the origin.
  std::vector<VyrQelMsbRegionMeshability*> ring;
  const VyrQelMsbRegionMeshability* first =
      static_cast<VyrQelMsbRegionMeshability*>(grid.engine.GetRecords()[1]);
  ring.push_back(const_cast<VyrQelMsbRegionMeshability*>(first));
  while (ring.size() < 4)
  {
    VyrQelMsbRegionMeshability* next = nullptr;
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(ring.back()->_Interfaces))
    {
      VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(ring.back());
      if (!next && std::find(ring.begin(), ring.end(), other) == ring.end())
        next = other;
    }
    ASSERT_NE(next, nullptr);
    ring.push_back(next);
  }
  // `from` takes the mesh of the shared face from `to`.
  const auto depend = [](VyrQelMsbRegionMeshability* from, VyrQelMsbRegionMeshability* to) {
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(from->_Interfaces))
      if (interface->GetOtherRecord(from) == to)
        interface->_State = interface->_StartRecord == from ? State::StartDependent : State::EndDependent;
  };
  const auto order = [&grid](VyrQelArrayOfPtr& techniques) {
    VyrQelArrayOfPtr freeRegions;
    return grid.engine.GetMeshableVolSortedByMeshing(techniques, freeRegions) == S_OK &&
           freeRegions.IsEmpty();
  };

  for (std::size_t i = 0; i < ring.size(); ++i)
    depend(ring[i], ring[(i + 1) % ring.size()]);
  VyrQelArrayOfPtr cycle;
  ASSERT_TRUE(order(cycle));
  EXPECT_EQ(cycle.Size(), 4);
  for (const VyrQelMsbRegionMeshability* record : ring)
    EXPECT_GE(cycle.Locate(record->GetActiveTechnique()), 1);

  // Broken between the last and the first, the ring is a chain: the last block goes first.
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(ring.back()->_Interfaces))
    if (interface->GetOtherRecord(ring.back()) == ring.front())
      interface->_State = State::Independent;
  VyrQelArrayOfPtr chain;
  ASSERT_TRUE(order(chain));
  ASSERT_EQ(chain.Size(), 4);
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    EXPECT_LT(chain.Locate(ring[i + 1]->GetActiveTechnique()), chain.Locate(ring[i]->GetActiveTechnique()));
}

// The flange of the flanged hub does not sweep while the topology is respected, so it has no
// technique: the edges its technique would have controlled, those of its boundary that lie on no
// more than two faces and that the hub's sweep does not control already, join what the sweep puts
// in the fourth list, each once. Where the flange sweeps too, no edge is controlled twice.
TEST(MeshabilityQueries, TheBoundaryOfARegionWithoutTechniqueIsControlledWhereNoTechniqueControlsIt)
{
  Computed hub(VyrTestMadeBody("flanged-hub.step"), 1);
  ASSERT_EQ(hub.computed, S_OK);
  const VyrQelMsbRegionMeshability* flange = nullptr;
  for (const VyrQelMsbRegionMeshability* record :
       VyrTyped<VyrQelMsbRegionMeshability>(hub.engine.GetRecords()))
    if (!record->GetActiveTechnique())
      flange = record;
  ASSERT_NE(flange, nullptr);
  VyrQelListOfTopologicalObject first, second, third, fourth;
  ASSERT_EQ(hub.engine.GetTopEntToControl(first, second, third, fourth), S_OK);
  ASSERT_FALSE(fourth.IsEmpty());
  VyrQelListOfTopologicalObject flangeEdges(1);
  short orientation = 0;
  for (int i = 0; i < flange->_Region->GetNumberOfDomains(); ++i)
  {
    VyrQelListOfTopologicalObject edges;
    flange->_Region->GetDomain(i, orientation)->GetEdges(edges, 0, 0);
    flangeEdges.Append(edges);
  }
  // What the hub's sweep controls itself in the fourth list.
  VyrQelListOfTopologicalObject ownFirst, ownSecond, ownThird, ownFourth;
  for (const VyrQelMsbRegionMeshability* record :
       VyrTyped<VyrQelMsbRegionMeshability>(hub.engine.GetRecords()))
  {
    VyrQelMsbMeshableVol* technique = record->GetActiveTechnique();
    ASSERT_TRUE(!technique ||
                technique->GetTopEntToControl(ownFirst, ownSecond, ownThird, ownFourth) == S_OK);
  }
  VyrQelHashPTab seen;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(fourth))
  {
    if (!ownFourth.Contains(edge))
    {
      EXPECT_TRUE(flangeEdges.Contains(edge));
      EXPECT_LT(edge->GetNumberOfEdgeUse(), 3);
      EXPECT_FALSE(first.Contains(edge) || third.Contains(edge));
    }
    EXPECT_FALSE(seen.IsIn(edge));
    seen.Insert(edge);
  }
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(flangeEdges))
    EXPECT_TRUE(edge->GetNumberOfEdgeUse() >= 3 || first.Contains(edge) || third.Contains(edge) ||
                fourth.Contains(edge));

  Computed adjusted(VyrTestMadeBody("flanged-hub.step"), 0);
  ASSERT_EQ(adjusted.computed, S_OK);
  VyrQelListOfTopologicalObject a, b, c, d;
  ASSERT_EQ(adjusted.engine.GetTopEntToControl(a, b, c, d), S_OK);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(d))
    EXPECT_FALSE(a.Contains(edge) && c.Contains(edge));
}

// A midpoint block shows each triangular cap as a midpoint patch of three sides and each wall as a
// mapped patch of four; a domain it does not bound shows nothing.
TEST(MeshabilityQueries, AMidpointBlockShowsItsCapsAsMidpointAndItsWallsAsMapped)
{
  VyrTestRegionTopology prism{VyrBodyBuilder::Prism({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, 20.0)};
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.5);
  engine.SetTopManager(&prism.Manager());
  ASSERT_EQ(engine.AddRegion(prism.Region(), 1, 0, 1), S_OK);
  const VyrQelMsbMeshableVol* block = engine.GetActiveMeshTech(prism.Region());
  ASSERT_TRUE(block && block->IsMidpoint());
  int caps = 0, walls = 0;
  for (VyrQelTopDomain* domain : prism.Domains())
  {
    const bool cap = VyrTestDomainLiesAtHeight(domain, 0.0) || VyrTestDomainLiesAtHeight(domain, 20.0);
    SCOPED_TRACE(cap ? "cap" : "wall");
    unsigned char sweep = 9, free = 9, mapped = 9, midpoint = 9;
    int sides = 9;
    ASSERT_EQ(engine.GetMeshPattern(domain, sweep, free, mapped, midpoint, sides), S_OK);
    EXPECT_EQ(sweep + free, 0);
    EXPECT_EQ(midpoint, cap ? 1 : 0);
    EXPECT_EQ(mapped, cap ? 0 : 1);
    EXPECT_EQ(sides, cap ? 3 : 4);
    (cap ? caps : walls) += 1;
  }
  EXPECT_EQ(caps, 2);
  EXPECT_EQ(walls, 3);
}

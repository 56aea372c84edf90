// The writers of the volume specifications: a mapped box and a swept cylinder, analysed, give their
// spec the attributes the block and sweep meshers read, in the technique's order, and register it as
// the default spec; without a mesh size neither registers its spec.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelPartitionHexMeshRule.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMidpointVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The studio partitions of a topology for these tests: a face partition of the test studio for each
// tag asked, made on its first demand. The writers only list partitions, whatever their dimension.
class VyrEQelTestWriterPartitions : public VyrIQelStPartitionManager
{
  VYR_DECLARE_CLASS(VyrEQelTestWriterPartitions)

public:
  // Borrowed. While it is null, GetStudio answers null and GetPartition makes nothing, so
  // AnalysedSolid sets it before the topology gets to use this manager.
  VyrTestStudio* studio = nullptr;

  HRESULT SetStudio(VyrIQelStudio*) override { return S_OK; }
  VyrIQelStudio* GetStudio() override { return studio ? studio->studio : nullptr; }
  HRESULT Invalidate() override { return S_OK; }
  HRESULT SynchronizePartitions() override { return S_OK; }
  HRESULT CreatePartitions() override { return S_OK; }
  void Deactivate() override {}
  void Activate() override {}
  HRESULT Remove() override { return S_OK; }
  void SetMode(int) override {}
  VyrIQelStPartition* GetPartition(unsigned int tag) override
  {
    // The reference points into the map, so the assignment below also stores the partition under
    // its tag, and a second demand for that tag gives the same pointer. An entry still null, asked
    // for before the studio was set, is tried again on the next demand.
    VyrIQelStPartition*& partition = _made[tag];
    if (!partition && studio)
      partition = studio->AddFacePartition(tag);
    return partition;
  }
  HRESULT UpdateSubsets() override { return S_OK; }
  HRESULT ResetSubsets(int) override { return S_OK; }
  void GetNumberOfMissingPartitions(unsigned int& count) override { count = 0; }
  unsigned int GetNewTag(unsigned int tag) override { return tag; }

private:
  std::map<unsigned int, VyrIQelStPartition*> _made;
};

// The string is the late type that AnalysedSolid passes to VyrObject. Its QueryInterface reaches
// this class through that name, so the two strings have to stay equal.
VYR_DEFINE_EXTENSION(VyrEQelTestWriterPartitions, VyrIQelStPartitionManager, "VyrTestWriterPartitions");
VYR_REGISTER_BOA(VyrIQelStPartitionManager, VyrEQelTestWriterPartitions);

namespace
{
// The mesher on a borrowed studio and part, with the writers in reach.
struct Writers : VyrQelPartitionHexMesherADP
{
  // Both pointers are stored without taking a reference. The studio and the part belong to the
  // AnalysedSolid, which has to outlive this object.
  Writers(VyrIQelStudio* studio, VyrIQelMeshPart* part)
  {
    _studio = studio;
    _meshPart = part;
  }
  // A derived destructor runs before that of its base, so the base destructor finds null pointers
  // and has no hold on a studio or part that the test still uses.
  ~Writers() override
  {
    _studio = nullptr;
    _meshPart = nullptr;
  }
  // The attempt bears on the size that gets written: with 5.0 stored, the box test expects 5.0 on
  // attempt 1 and 4.0 on attempt 2.
  void SetAttempt(int attempt) { _MeshingAttempt = attempt; }
  // The partition now carries a user distribution.
  void Distribute(VyrIQelStPartition* partition) { _DistributionPartitions.Insert(partition); }

  using VyrQelPartitionHexMesherADP::SetStructuredStSpecs;
  using VyrQelPartitionHexMesherADP::SetSweepStSpecs;
};

// An analysed solid whose topology answers the test studio's partitions, on a part whose rules give
// "MeshSize" the value `size`.
struct AnalysedSolid
{
  // The members are built in the order of their declaration, not of this list. The manager takes
  // the address of the topology's own manager, so the topology has to be declared before it.
  AnalysedSolid(VyrBody_var body, double size) : topology(body), part("writers"), manager(&topology.Manager(), 0, 2.0)
  {
    // Leaving early keeps `computed` at E_FAIL and the pointers null, so a test has to assert
    // `built` and `computed` before it goes on.
    if (FAILED(topology.built))
      return;
    host = new VyrObject("VyrTestWriterPartitions");
    // QueryInterface hands out a reference of its own beside the one that `host` holds. The
    // destructor therefore releases both.
    if (FAILED(host->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) ||
        !partitions)
      return;
    // The interface has no way to set a studio, so the cast goes to the class behind it. Without
    // this step GetPartition would answer null for every tag.
    if (auto* impl = dynamic_cast<VyrEQelTestWriterPartitions*>(partitions->GetImpl()))
      impl->studio = &studio;
    computed = manager.ComputeMeshability(0, 0);
    if (FAILED(computed))
      return;
    // The analysis runs on the topology alone; the writers then find the studio partitions.
    topology.Manager().SetPartitionManager(partitions);
    // The walk ends at the first active region for which the manager has a technique. If there is
    // none, `technique` stays null, and the tests assert on that before they cast it.
    for (VyrQelTopRegion* region = topology.Region(); region && !technique; region = region->GetNext())
      if (region->IsActive())
        technique = manager.GetActiveMeshTech(region);

    // The "Mesh" component goes on the part before WriteMeshSize, which stores the rules under
    // that component name.
    auto* mesher = new VyrObject("VyrQelPartitionHexMesher");
    part.part->SetComponent("Mesh", mesher);
    mesher->Release();
    WriteMeshSize(size);
    // The studio keeps the specs manager that it is given.
    auto* made = new VyrQelStSpecsManager();
    // If Initialize fails, `specs` stays null, MakeSpec then returns null and the test stops at
    // its assertion. The pointer is borrowed from the studio and is not released by this struct.
    if (SUCCEEDED(made->Initialize(studio.studio)))
      specs = studio.studio->GetSpecManager();
    made->Release();
  }
  ~AnalysedSolid()
  {
    // This body runs while the members are still alive, so the spec goes before the studio it was
    // made in.
    if (spec)
      spec->Release();
    // The topology lets go of the partition manager before the references to it are dropped, so it
    // is not left with a pointer to a released object.
    topology.Manager().SetPartitionManager(nullptr);
    if (partitions)
      partitions->Release();
    if (host)
      host->Release();
  }
  // A copy would release the same counted pointers a second time, and its manager would still
  // refer to the topology of the first object.
  AnalysedSolid(const AnalysedSolid&) = delete;
  AnalysedSolid& operator=(const AnalysedSolid&) = delete;

  // Without a size the part's rules hold no mesh rule, so nothing declares "MeshSize".
  void WriteMeshSize(std::optional<double> size)
  {
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet());
    // An empty optional still writes a rules set, but one with no rule in it. This is how the
    // tests get a size that is not declared, as opposed to one with a bad value.
    if (size)
    {
      auto* rule = new VyrEQelPartitionHexMeshRule();
      rule->Initialize();
      // The parameter is passed as a count and an address: one double, the one inside the
      // optional.
      rule->SetParameter("MeshSize", 1, &*size);
      rules->AddRule(rule);
      rule->Release();
    }
    // The part stores the rules as text. A second call replaces the text that the constructor
    // wrote, which lets a test turn a stored 5.0 into -1.0 or into no size.
    VyrUnicodeString text;
    if (SUCCEEDED(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text)))
      part.part->SetParameter("Mesh", "MeshRule", text);
  }

  VyrIQelStSpec* MakeSpec(const char* lateType)
  {
    // The spec is made once per solid, so a later call returns the same one whatever type it asks
    // for. A failed creation shows as a null result, which the callers assert on.
    if (specs && !spec)
      (void)specs->CreateSpec(lateType, spec);
    return spec;
  }

  bool Has(const char* name) const
  {
    // A failed query and a count of zero both read as absent. The spec has to exist, so MakeSpec
    // comes first.
    int count = 0;
    return SUCCEEDED(spec->GetNumberOfValues(name, count)) && count > 0;
  }
  std::vector<int> Integers(const char* name, int count) const
  {
    // The filler -7 is a value that no test expects. As EXPECT_EQ does not stop the test, a failed
    // read or an entry left unwritten also shows up in the caller's comparison.
    std::vector<int> values(static_cast<std::size_t>(count), -7);
    EXPECT_EQ(spec->GetLocalSpecification(name, count, values.data()), S_OK) << name;
    return values;
  }
  double Real(const char* name) const
  {
    double value = -7.0;
    EXPECT_EQ(spec->GetLocalSpecification(name, 1, &value), S_OK) << name;
    return value;
  }
  std::vector<unsigned int> Tags(const char* name) const
  {
    VyrQelStListOfPartitions listed;
    EXPECT_EQ(spec->GetLocalSpecification(name, listed), S_OK) << name;
    // A null partition is listed as tag 0 rather than skipped, so the size and the positions still
    // match what the spec holds.
    std::vector<unsigned int> tags;
    for (VyrIQelStPartition* partition : listed)
      tags.push_back(partition ? partition->GetTag() : 0u);
    return tags;
  }

  // The topology stands before the manager that points to it. Destruction runs in reverse, so the
  // manager is gone before the topology is.
  VyrTestRegionTopology topology;
  VyrTestMeshPart part;
  VyrTestStudio studio;
  VyrQelMsbMeshabilityMgr manager;
  // It starts as a failure, so a constructor that returns early cannot pass for a finished
  // analysis.
  HRESULT computed = E_FAIL;
  VyrBaseUnknown* host = nullptr;
  VyrIQelStPartitionManager* partitions = nullptr;
  // Borrowed from `manager`, so it is valid no longer than this solid.
  VyrQelMsbMeshableVol* technique = nullptr;
  VyrQelStSpecsManager* specs = nullptr;
  VyrIQelStSpec* spec = nullptr;
};

// What a mapped block has in its spec even when the size fails. "MeshSize" is left out for that
// reason, and the corners per domain and the side offsets because a mapped box gets neither.
const char* const kStructuredWithoutSize[] = {
    "Partitions2D", "NumLogicalSides", "NumDomainsPerLogicalSide", "DomainCorners", "Partitions1D",
    "NumLogicalEdges", "NumEdgesPerLogicalEdge", "Partitions0D", "NumLogicalVertices"};
}  // namespace

TEST(VolumeSpecWriters, AMappedBoxGetsItsBlockInTheTechniqueOrder)
{
  // Each attempt builds a new solid, because a spec registered by the first attempt would already
  // be the default in the second.
  for (const int attempt : {1, 2})
  {
    SCOPED_TRACE(attempt);
    AnalysedSolid box(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 5.0);
    ASSERT_EQ(box.topology.built, S_OK);
    ASSERT_EQ(box.computed, S_OK);
    ASSERT_EQ(box.topology.built, S_OK);
  ASSERT_EQ(box.computed, S_OK);
  ASSERT_NE(box.technique, nullptr);
    ASSERT_TRUE(box.technique->IsMapped());
    auto* block = static_cast<VyrQelMsbStructuredVol*>(box.technique);
    VyrIQelStSpec* spec = box.MakeSpec("VyrQelMapped3DSpecObj");
    ASSERT_NE(spec, nullptr);
    Writers writers(box.studio.studio, box.part.part);
    writers.SetAttempt(attempt);

    ASSERT_EQ(writers.SetStructuredStSpecs(spec, block), S_OK);
    EXPECT_EQ(box.specs->GetDefaultSpec(), spec);
    EXPECT_EQ(box.Integers("NumLogicalSides", 1), std::vector<int>{6});
    EXPECT_EQ(box.Integers("NumDomainsPerLogicalSide", 6), std::vector<int>(6, 1));
    EXPECT_EQ(box.Tags("Partitions2D").size(), 6u);
    // Six faces with four corners each give 24 entries. Each of the 8 vertices is listed three
    // times, once for each face that meets there.
    EXPECT_EQ(box.Tags("DomainCorners").size(), 24u);
    EXPECT_EQ(box.Integers("NumLogicalEdges", 1), std::vector<int>{12});
    EXPECT_EQ(box.Integers("NumEdgesPerLogicalEdge", 12), std::vector<int>(12, 1));
    EXPECT_EQ(box.Tags("Partitions1D").size(), 12u);
    EXPECT_EQ(box.Integers("NumLogicalVertices", 1), std::vector<int>{8});
    // The expected tags are read from the technique, corner 0 to corner 7, so the comparison
    // checks the order and not just the set, without relying on how the topology numbers its
    // vertices.
    std::vector<unsigned int> corners;
    for (int i = 0; i < 8; ++i)
      corners.push_back(block->GetCornerVertex(i)->GetTag());
    EXPECT_EQ(box.Tags("Partitions0D"), corners);
    // The attempt that reduces wedges meshes at 0.8 times the size.
    EXPECT_DOUBLE_EQ(box.Real("MeshSize"), attempt == 1 ? 5.0 : 4.0);
    EXPECT_FALSE(box.Has("NumCornersPerDomain"));
    EXPECT_FALSE(box.Has("SideOffsets3D"));
  }
}

TEST(VolumeSpecWriters, AMidpointTetrahedronGetsItsCornersPerDomainAndTheBalancedOffsets)
{
  // The height of a regular tetrahedron of edge 10, about 8.165. The apex stands over the centroid
  // of the base, at y = 5/sqrt(3), about 2.887, a third of the base height 8.660, so all six edges
  // are 10 long.
  const double h = 10.0 * std::sqrt(2.0 / 3.0);
  AnalysedSolid solid(VyrBodyBuilder::Tetrahedron({{{0.0, 0.0, 0.0},
                                                    {10.0, 0.0, 0.0},
                                                    {5.0, 5.0 * std::sqrt(3.0), 0.0},
                                                    {5.0, 5.0 / std::sqrt(3.0), h}}}),
                      2.5);
  ASSERT_EQ(solid.topology.built, S_OK);
  ASSERT_EQ(solid.computed, S_OK);
  // The block is built here instead of being taken from `solid.technique`, so the test does not
  // depend on which technique the analysis picks. Compute has to succeed before the sides and
  // corners are used.
  VyrQelMsbMidpointVol block(&solid.topology.Manager(), solid.topology.Region(), 0, 0, 0, 2.5);
  ASSERT_EQ(block.Compute(), S_OK);
  ASSERT_TRUE(block.IsMidpoint());
  ASSERT_EQ(block.GetNumberOfSides(), 4);
  // The offsets that the seed balancing leaves on the sides, one value each.
  const std::vector<int> offsets = {2, 3, 4, 5};
  // Four different offsets make a swapped side visible in the comparison below. The seed variable
  // is passed back as it was, so just the seed changes.
  for (int s = 0; s < 4; ++s)
    block.GetSide(s)->SetSeed(offsets[static_cast<std::size_t>(s)], block.GetSide(s)->GetSeedVariable());
  VyrIQelStSpec* spec = solid.MakeSpec("VyrQelMidpoint3DSpecObj");
  ASSERT_NE(spec, nullptr);
  Writers writers(solid.studio.studio, solid.part.part);

  ASSERT_EQ(writers.SetStructuredStSpecs(spec, &block), S_OK);
  EXPECT_EQ(solid.specs->GetDefaultSpec(), spec);
  EXPECT_EQ(solid.Integers("NumLogicalSides", 1), std::vector<int>{4});
  EXPECT_EQ(solid.Integers("NumDomainsPerLogicalSide", 4), std::vector<int>(4, 1));
  EXPECT_EQ(solid.Tags("Partitions2D").size(), 4u);
  // Every side is one triangle: three corners each, listed domain by domain.
  EXPECT_EQ(solid.Integers("NumCornersPerDomain", 4), std::vector<int>(4, 3));
  EXPECT_EQ(solid.Tags("DomainCorners").size(), 12u);
  EXPECT_EQ(solid.Integers("SideOffsets3D", 4), offsets);
  EXPECT_EQ(solid.Integers("NumLogicalEdges", 1), std::vector<int>{6});
  EXPECT_EQ(solid.Integers("NumEdgesPerLogicalEdge", 6), std::vector<int>(6, 1));
  EXPECT_EQ(solid.Tags("Partitions1D").size(), 6u);
  EXPECT_EQ(solid.Integers("NumLogicalVertices", 1), std::vector<int>{4});
  std::vector<unsigned int> corners;
  for (int i = 0; i < 4; ++i)
    corners.push_back(block.GetCornerVertex(i)->GetTag());
  EXPECT_EQ(solid.Tags("Partitions0D"), corners);
  EXPECT_DOUBLE_EQ(solid.Real("MeshSize"), 2.5);
}

TEST(VolumeSpecWriters, ASweptCylinderGetsItsEndsLateralsAndHeights)
{
  AnalysedSolid cylinder(VyrBodyBuilder::Cylinder(10.0, 30.0), 5.0);
  ASSERT_EQ(cylinder.topology.built, S_OK);
  ASSERT_EQ(cylinder.computed, S_OK);
  ASSERT_NE(cylinder.technique, nullptr);
  ASSERT_TRUE(cylinder.technique->IsSweep());
  auto* sweep = static_cast<VyrQelMsbSweepVol*>(cylinder.technique);
  VyrIQelStSpec* spec = cylinder.MakeSpec("VyrQelGenSweepSpecObj");
  ASSERT_NE(spec, nullptr);
  Writers writers(cylinder.studio.studio, cylinder.part.part);
  // With no interface domains in the list, "IncompatibleParts" has to stay absent, as checked
  // below.
  VyrQelListOfTopologicalObject noInterfaces;

  ASSERT_EQ(writers.SetSweepStSpecs(spec, sweep, noInterfaces), S_OK);
  EXPECT_EQ(cylinder.specs->GetDefaultSpec(), spec);
  const std::vector<unsigned int> sources = cylinder.Tags("Source");
  const std::vector<unsigned int> targets = cylinder.Tags("Target");
  ASSERT_EQ(sources.size(), 1u);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_NE(sources[0], targets[0]);
  EXPECT_FALSE(cylinder.Tags("Lateral").empty());
  // The cylinder is swept straight along its axis and not revolved, so the flag is written as 0
  // and no axis comes with it.
  EXPECT_EQ(cylinder.Integers("RevolvedGuides", 1), std::vector<int>{0});
  EXPECT_FALSE(cylinder.Has("AxisOfRevolution"));
  EXPECT_FALSE(cylinder.Has("IncompatibleParts"));
  EXPECT_DOUBLE_EQ(cylinder.Real("MeshSize"), 5.0);
  // The heights are checked by their bounds: positive, in order, and no higher than the cylinder's
  // 30, with 1e-6 left for rounding.
  const double low = cylinder.Real("MinHeight");
  const double high = cylinder.Real("MaxHeight");
  EXPECT_GT(low, 0.0);
  EXPECT_LE(low, high);
  EXPECT_LE(high, 30.0 + 1e-6);
}

// With a negative mesh size, or none stored, the volume mesher would run on whatever spec is the
// default: both writers fail and leave the spec unregistered, the block with every attribute but the
// size. An unread size reads as negative on either attempt, never as 0.
TEST(VolumeSpecWriters, WithANegativeOrUnreadMeshSizeNeitherWriterRegistersItsSpec)
{
  const struct
  {
    const char* name;
    std::optional<double> stored;
    int attempt;
  } cases[] = {
      {"a negative size", -1.0, 1},
      {"no size", std::nullopt, 1},
      {"no size, on the attempt that reduces wedges", std::nullopt, 2},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      AnalysedSolid box(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 5.0);
      // The analysis already ran in the constructor, so the new size does not change the
      // technique, and the box is still mapped.
      box.WriteMeshSize(c.stored);
      ASSERT_EQ(box.topology.built, S_OK);
      ASSERT_EQ(box.computed, S_OK);
      ASSERT_NE(box.technique, nullptr);
      ASSERT_TRUE(box.technique->IsMapped());
      VyrIQelStSpec* spec = box.MakeSpec("VyrQelMapped3DSpecObj");
      ASSERT_NE(spec, nullptr);
      Writers writers(box.studio.studio, box.part.part);
      writers.SetAttempt(c.attempt);
      // It starts at 0, so the check for a negative value also shows that the call wrote to it.
      // The call returns S_OK even with no size stored, so a caller has to look at the sign and
      // not at the result code.
      double size = 0.0;
      EXPECT_EQ(writers.GetGlobalMeshSize(size), S_OK);
      EXPECT_LT(size, 0.0);
      EXPECT_EQ(writers.SetStructuredStSpecs(spec, static_cast<VyrQelMsbStructuredVol*>(box.technique)),
                E_FAIL);
      EXPECT_NE(box.specs->GetDefaultSpec(), spec);
      for (const char* name : kStructuredWithoutSize)
        EXPECT_TRUE(box.Has(name)) << name;
      EXPECT_FALSE(box.Has("MeshSize"));
    }
    {
      AnalysedSolid cylinder(VyrBodyBuilder::Cylinder(10.0, 30.0), 5.0);
      cylinder.WriteMeshSize(c.stored);
      ASSERT_EQ(cylinder.topology.built, S_OK);
      ASSERT_EQ(cylinder.computed, S_OK);
      ASSERT_NE(cylinder.technique, nullptr);
      ASSERT_TRUE(cylinder.technique->IsSweep());
      VyrIQelStSpec* spec = cylinder.MakeSpec("VyrQelGenSweepSpecObj");
      ASSERT_NE(spec, nullptr);
      Writers writers(cylinder.studio.studio, cylinder.part.part);
      writers.SetAttempt(c.attempt);
      VyrQelListOfTopologicalObject noInterfaces;
      EXPECT_EQ(
          writers.SetSweepStSpecs(spec, static_cast<VyrQelMsbSweepVol*>(cylinder.technique), noInterfaces),
          E_FAIL);
      EXPECT_NE(cylinder.specs->GetDefaultSpec(), spec);
      // The sweep writer fails on the size after these four are written, so a failed call leaves a
      // partly filled spec behind. The heights below are missing along with the size.
      for (const char* name : {"Source", "Target", "Lateral", "RevolvedGuides"})
        EXPECT_TRUE(cylinder.Has(name)) << name;
      for (const char* name : {"MeshSize", "MinHeight", "MaxHeight"})
        EXPECT_FALSE(cylinder.Has(name)) << name;
    }
  }
}

TEST(VolumeSpecWriters, BothWritersRefuseWhatTheyCannotWriteOn)
{
  AnalysedSolid box(VyrBodyBuilder::Box(10.0, 20.0, 30.0), 5.0);
  ASSERT_EQ(box.topology.built, S_OK);
  ASSERT_EQ(box.computed, S_OK);
  ASSERT_NE(box.technique, nullptr);
  VyrIQelStSpec* spec = box.MakeSpec("VyrQelMapped3DSpecObj");
  ASSERT_NE(spec, nullptr);
  auto* block = static_cast<VyrQelMsbStructuredVol*>(box.technique);
  VyrQelListOfTopologicalObject noInterfaces;
  Writers writers(box.studio.studio, box.part.part);
  // A null spec, block or sweep is an invalid argument. The writer itself has a studio and a part
  // here, so the argument alone causes the refusal.
  EXPECT_EQ(writers.SetStructuredStSpecs(nullptr, block), E_INVALIDARG);
  EXPECT_EQ(writers.SetStructuredStSpecs(spec, nullptr), E_INVALIDARG);
  EXPECT_EQ(writers.SetSweepStSpecs(spec, nullptr, noInterfaces), E_INVALIDARG);
  // The reverse case: valid arguments, but a mesher without studio or part, which gives
  // E_UNEXPECTED instead.
  Writers alone(nullptr, nullptr);
  EXPECT_EQ(alone.SetStructuredStSpecs(spec, block), E_UNEXPECTED);
  EXPECT_NE(box.specs->GetDefaultSpec(), spec);
}

// A pentagonal prism swept along z has its five vertical edges for guides: they all guide the sweep,
// with the areas of its ends. A guide that carries a user distribution is the master guide; two of
// them could disagree, and then no guide is given at all. An interface domain that bounds the region
// is written as an incompatible part.
TEST(VolumeSpecWriters, GuidesOfASweepAndItsMasterGuideFollowTheUserDistributions)
{
  // The corners run counter-clockwise in the plane z = 0. Five corners give the prism five
  // vertical edges, the guides counted below.
  const std::vector<std::array<double, 3>> pentagon = {
      {0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {13.0, 8.0, 0.0}, {5.0, 13.0, 0.0}, {-3.0, 8.0, 0.0}};
  // The cross products of successive corners are 0, 80, 129, 79 and 0. Their sum is 288, and half
  // of it is 144.
  constexpr double kArea = 144.0;  // of the pentagon, by the shoelace formula
  for (const int distributed : {0, 1, 2})
  {
    SCOPED_TRACE(distributed);
    AnalysedSolid prism(VyrBodyBuilder::Prism(pentagon, 10.0), 5.0);
    ASSERT_EQ(prism.topology.built, S_OK);
    ASSERT_EQ(prism.computed, S_OK);
    ASSERT_NE(prism.technique, nullptr);
    ASSERT_TRUE(prism.technique->IsSweep());
    auto* sweep = static_cast<VyrQelMsbSweepVol*>(prism.technique);
    VyrIQelStSpec* spec = prism.MakeSpec("VyrQelGenSweepSpecObj");
    ASSERT_NE(spec, nullptr);
    Writers writers(prism.studio.studio, prism.part.part);

    VyrQelListOfTopologicalObject edges;
    VyrQelMsbServices::GetSingleEdgeGuides(sweep, edges);
    ASSERT_EQ(edges.Size(), 5);
    std::vector<unsigned int> guides;
    for (int i = 0; i < edges.Size(); ++i)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(i));
      EXPECT_NEAR(edge->GetLength(1), 10.0, 1e-6);
      guides.push_back(edge->GetTag());
      // The first `distributed` guides are marked, so with one of them the master has to be
      // guides[0]. The partition manager keeps one partition per tag, so the pointer marked here
      // is the one that the topology gives out for this edge later.
      if (i < distributed)
        writers.Distribute(prism.topology.Manager().GetPartitionFromTag(edge->GetTag()));
    }
    // The source end bounds the region: it is written as an incompatible part.
    VyrQelListOfTopologicalObject interfaces;
    const VyrQelListOfTopologicalObject* source = VyrQelMsbServices::GetSweepSourceSide(sweep);
    ASSERT_TRUE(source && source->Size() == 1);
    interfaces.Append(source->GetFastAt(0));

    ASSERT_EQ(writers.SetSweepStSpecs(spec, sweep, interfaces), S_OK);
    // The source face was the sole interface passed in, so both lists hold its one tag.
    EXPECT_EQ(prism.Tags("IncompatibleParts"), prism.Tags("Source"));
    if (distributed == 2)
    {
      // Two distributed guides take away the areas as well as the guides and the master, yet the
      // writer still succeeds, as asserted above.
      for (const char* name : {"Guides", "SourceArea", "TargetArea", "MasterGuide"})
        EXPECT_FALSE(prism.Has(name)) << name;
      continue;
    }
    EXPECT_EQ(prism.Tags("Guides"), guides);
    // The tolerance is relative to the area: 1e-6 of 144 is 0.000144.
    EXPECT_NEAR(prism.Real("SourceArea"), kArea, 1e-6 * kArea);
    EXPECT_NEAR(prism.Real("TargetArea"), kArea, 1e-6 * kArea);
    // Without a user distribution the five guides are still written, but none of them is named as
    // master.
    if (distributed == 1)
      EXPECT_EQ(prism.Tags("MasterGuide"), std::vector<unsigned int>{guides[0]});
    else
      EXPECT_FALSE(prism.Has("MasterGuide"));
  }
}

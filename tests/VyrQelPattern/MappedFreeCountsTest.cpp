// The mapped-free specification on a rectangle of 40 by 20 whose corners are its four vertices: the
// number of mesh edges each side gets from the size, the requested layers or the minimum layers, a
// second count at a smaller size when the sides' element lengths are too unequal, the refusal of
// corners that do not cut the loop into four sides, the size-free minimal variant, the test of
// excessive transitions between opposite sides, and the refusal of a face with a crack.
#include "PatternSpecFace.h"

#include "VyrEQelStMappedFreeSpec.h"
#include "VyrError.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSpecCondition.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// A mapped-free spec made by the object model on a host object of that late type, on the face,
// with the face's vertices as corners.
struct MappedFreeOnFace
{
  MappedFreeOnFace(PatternSpecFace& fixture, const char* lateType) : fixture(fixture)
  {
    auto* host = new VyrObject(lateType);
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    handle = static_cast<VyrIQelStSpec*>(found);
    spec = handle ? dynamic_cast<VyrEQelStMappedFreeSpec*>(handle->GetImpl()) : nullptr;
    if (!spec)
      return;
    spec->SetStudio(fixture.test.studio);
    VyrQelStListOfPartitions partitions(10);
    partitions.Add(fixture.face);
    spec->SetPartitions(partitions);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), fixture.cornerList);
  }
  ~MappedFreeOnFace()
  {
    if (handle)
      handle->Release();
  }
  MappedFreeOnFace(const MappedFreeOnFace&) = delete;
  MappedFreeOnFace& operator=(const MappedFreeOnFace&) = delete;

  void Set(const char* name, double value) { spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value); }
  void Set(const char* name, int value) { spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value); }

  // The number of mesh edges the spec imposes on each edge of the loop, in loop order; empty when
  // it cannot tell.
  std::vector<int> EdgeCounts()
  {
    std::vector<int> counts;
    for (VyrQelExtIStPartition1D* edge : fixture.edges)
    {
      VyrQelStSpecCondition condition;
      if (FAILED(spec->ComputeMeshCondition(edge, condition)) || condition.Kind != VyrQelStConditionShared)
        return {};
      counts.push_back(condition.NbElements);
    }
    return counts;
  }

  PatternSpecFace& fixture;
  VyrIQelStSpec* handle = nullptr;
  VyrEQelStMappedFreeSpec* spec = nullptr;
};

int Rounded(double length, double size)
{
  return static_cast<int>(std::lround(length / size));
}
}  // namespace

TEST(MappedFreeCounts, SidesTakeTheSizeTheLayersOrTheMinimumLayers)
{
  constexpr double kSize = 5.0;
  const int along = Rounded(40.0, kSize);   // sides 0 and 2
  const int across = Rounded(20.0, kSize);  // sides 1 and 3
  struct Case
  {
    const char* name;
    int layers;     // 0: not given
    int minLayers;  // 0: not given
    std::vector<int> expected;
  };
  for (const Case& c : {Case{"from the size", 0, 0, {along, across, along, across}},
                        Case{"four layers", 4, 0, {4, across, 4, across}},
                        Case{"at least twelve layers", 0, 12, {12, across, 12, across}},
                        Case{"at least three layers: the size gives more", 0, 3, {along, across, along, across}}})
  {
    SCOPED_TRACE(c.name);
    PatternSpecFace fixture;
    MappedFreeOnFace on(fixture, VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(on.spec, nullptr);
    on.Set("SizeValue", kSize);
    if (c.layers)
      on.Set("Layers", c.layers);
    if (c.minLayers)
      on.Set("NbMinLayers", c.minLayers);
    ASSERT_EQ(on.spec->ComputeNumberOfEdges(), S_OK);
    EXPECT_EQ(on.EdgeCounts(), c.expected);
  }
}

TEST(MappedFreeCounts, UnequalElementLengthsAreCountedAgainAtASmallerSize)
{
  // At 5 every side's elements are 5 long; the limit 0.8 on the ratio of the side pairs' mean lengths
  // asks for max(5 / 2, (0.8 + 1) / 2 x 5) = 4.5, below 0.99 x 5: the counts are those of size 4.5.
  PatternSpecFace fixture;
  MappedFreeOnFace on(fixture, VyrEQelStMappedFreeSpec::kObjLateType);
  ASSERT_NE(on.spec, nullptr);
  on.Set("SizeValue", 5.0);
  on.Set("MaxAspectRatio", 0.8);
  ASSERT_EQ(on.spec->ComputeNumberOfEdges(), S_OK);
  const int along = Rounded(40.0, 4.5);
  const int across = Rounded(20.0, 4.5);
  EXPECT_EQ(on.EdgeCounts(), (std::vector<int>{along, across, along, across}));
}

TEST(MappedFreeCounts, CornersThatDoNotMakeFourSidesAreRefused)
{
  // Three of the four vertices, and the four with a fifth vertex cutting side 2: the loop would have
  // three or five sides, and the counts are read for four.
  for (const bool fifth : {false, true})
  {
    SCOPED_TRACE(fifth ? "five corners" : "three corners");
    PatternSpecLayout layout;
    layout.split = fifth ? 10.0 : 0.0;
    PatternSpecFace fixture(layout);
    MappedFreeOnFace on(fixture, VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(on.spec, nullptr);
    on.Set("SizeValue", 5.0);
    VyrQelStListOfPartitions corners(10);
    for (int c = 0; c < (fifth ? 4 : 3); ++c)
      corners.Add(fixture.corners[static_cast<std::size_t>(c)]);
    if (fifth)
      corners.Add(fixture.splitVertex);
    on.spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
    EXPECT_TRUE(FAILED(on.spec->ComputeNumberOfEdges()));
    EXPECT_TRUE(on.EdgeCounts().empty());
  }
}

TEST(MappedFreeCounts, TheMinimalVariantNeedsNoSizeAndGivesOneMeshEdgeAnEdge)
{
  {
    PatternSpecFace fixture;
    MappedFreeOnFace full(fixture, VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(full.spec, nullptr);
    EXPECT_EQ(full.spec->ComputeNumberOfEdges(), E_UNEXPECTED);
  }
  PatternSpecFace fixture;
  MappedFreeOnFace minimal(fixture, VyrEQelStMappedFreeSpec::kMinimalObjLateType);
  ASSERT_NE(minimal.spec, nullptr);
  ASSERT_EQ(minimal.spec->ComputeNumberOfEdges(), S_OK);
  EXPECT_EQ(minimal.EdgeCounts(), (std::vector<int>{1, 1, 1, 1}));
}

TEST(MappedFreeTransitions, OppositeSidesTooUnequalAreExcessive)
{
  struct Case
  {
    int side0;
    int side2;
    double ratio;
    bool excessive;
  };
  for (const Case& c : {Case{40, 3, 10.0, true}, Case{40, 5, 10.0, false}, Case{40, 5, 1.5, true},
                        Case{2, 0, 10.0, false}, Case{4, 4, 1.5, false}})
  {
    SCOPED_TRACE(testing::Message() << c.side0 << " against " << c.side2 << " at " << c.ratio);
    PatternSpecFace fixture;
    MappedFreeOnFace on(fixture, VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(on.spec, nullptr);
    on.Set("SizeValue", 5.0);
    ASSERT_EQ(on.spec->ComputeNumberOfEdges(), S_OK);
    const std::array<int, 4> elements = {c.side0, 4, c.side2, 4};
    for (std::size_t s = 0; s < 4; ++s)
    {
      if (elements[s] == 0)
        continue;
      VyrQelStIsoDistribution distribution;
      distribution.NbEdges = elements[s];
      ASSERT_TRUE(SUCCEEDED(VyrQelStMesher1D::Mesh(fixture.edges[s], distribution, 0)));
      ASSERT_EQ(fixture.edges[s]->GetNumberOf(1), elements[s]);
    }
    EXPECT_EQ(on.spec->HasExcessiveTransitions(c.ratio), c.excessive);
  }
}

TEST(MappedFreeDomain, AFaceWithACrackIsRefusedAndTheErrorRegisteredWhenAsked)
{
  // The rectangle with a slit from corner 0 to (10, 5): the slit's edge bounds the face on both sides.
  for (const int report : {0, 1})
  {
    SCOPED_TRACE(report ? "reported" : "silent");
    VyrQelErrorServices::ClearReportedErrors();
    PatternSpecFace fixture;
    VyrQelExtIStPartition0D* tip = fixture.Vertex(200, {10.0, 5.0});
    VyrQelExtIStPartition1D* slit = fixture.Line(201, fixture.corners[0], tip, {0.0, 0.0}, {10.0, 5.0});
    std::vector<VyrIQelStPartition*> fathers(fixture.edges.begin(), fixture.edges.end());
    std::vector<int> orientations(fathers.size(), 1);
    fathers.insert(fathers.begin(), {slit, slit});
    orientations.insert(orientations.begin(), {1, -1});
    auto* cracked = new VyrQelExtIStPartition2D();
    cracked->SetTag(202);
    cracked->Initialize(fixture.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                        orientations.data());
    cracked->Release();

    MappedFreeOnFace on(fixture, VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStListOfPartitions corners(10);
    int exact = -1;
    EXPECT_EQ(on.spec->CheckDomain(cracked, report, corners, exact), E_FAIL);
    EXPECT_EQ(corners.GetNumberOf(), 0);
    bool reported = false;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      reported = reported || error->GetKey() == "DomainMesherERR_0002";
    EXPECT_EQ(reported, report == 1);
  }
  VyrQelErrorServices::ClearReportedErrors();
}

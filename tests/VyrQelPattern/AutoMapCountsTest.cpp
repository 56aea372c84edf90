// The counts of the auto-map specification's sides: one side given a total edge by edge (the longest
// element first, first on ties, within each edge's bounds), opposite sides brought to equal totals
// (their mean, else one element at a time towards the size), and the counts of a whole rectangle by
// the mapped and the mapped-free ways with the conformity of the result to the size; and the update
// of a rectangle, whose first mapped-free trial is a perfect grid.
#include "PatternSpecFace.h"
#include "VyrEQelStAutoMapSpec.h"
#include "VyrQelStNode.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrString.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace
{
// The auto-map specification with its loop arrays within the test's reach.
class TestAutoMap : public VyrEQelStAutoMapSpec
{
public:
  using VyrQelStPatternSpec::OrderBoundaryLoop;

  // Sides of the given numbers of edges, with room for their counts.
  void SetSides(const std::vector<int>& edgesPerSide)
  {
    std::free(_SideStart);
    std::free(_NbEdges);
    _NbSides = static_cast<int>(edgesPerSide.size());
    _SideStart = static_cast<std::int32_t*>(std::calloc(edgesPerSide.size() + 1, sizeof(std::int32_t)));
    for (std::size_t s = 0; s < edgesPerSide.size(); ++s)
      _SideStart[s + 1] = _SideStart[s] + edgesPerSide[s];
    _NbEdges = static_cast<std::int32_t*>(
        std::calloc(static_cast<std::size_t>(std::max(_SideStart[_NbSides], 1)), sizeof(std::int32_t)));
  }

  std::vector<int> Counts(int side) const
  {
    return std::vector<int>(_NbEdges + _SideStart[side], _NbEdges + _SideStart[side + 1]);
  }
  std::vector<int> AllCounts() const { return std::vector<int>(_NbEdges, _NbEdges + _Edges.GetNumberOf()); }
  void ForgetCounts() { _EdgesComputed = 0; }
  bool HoldsWorkPartition() const { return _PatPartition != nullptr; }
};

struct AutoMapOnFace
{
  explicit AutoMapOnFace(PatternSpecFace& fixture, double size = 5.0) : spec(new TestAutoMap())
  {
    spec->SetStudio(fixture.test.studio);
    VyrQelStListOfPartitions partitions(10);
    partitions.Add(fixture.face);
    spec->SetPartitions(partitions);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), fixture.cornerList);
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  }
  ~AutoMapOnFace() { spec->Release(); }
  AutoMapOnFace(const AutoMapOnFace&) = delete;
  AutoMapOnFace& operator=(const AutoMapOnFace&) = delete;

  TestAutoMap* spec;
};

// One edge a side, of the given length, free within [minimum, maximum], or fixed at `fixed`.
struct EdgeOf
{
  double length;
  int minimum = 1;
  int maximum = 1000;
  int fixed = 0;
};

VyrEQelStAutoMapSpec::SideData Data(const std::vector<std::vector<EdgeOf>>& sides,
                                    const std::vector<int>& totals)
{
  VyrEQelStAutoMapSpec::SideData data;
  for (std::size_t s = 0; s < sides.size(); ++s)
  {
    for (const EdgeOf& edge : sides[s])
    {
      data.lengths.push_back(edge.length);
      data.minCounts.push_back(edge.minimum);
      data.maxCounts.push_back(edge.maximum);
      data.fixedCounts.push_back(edge.fixed);
      data.sideLengths[s] += edge.length;
      data.fixedSums[s] += edge.fixed;
      data.freeEdgeCounts[s] += edge.fixed == 0 ? 1 : 0;
    }
    data.totals[s] = totals[s];
  }
  return data;
}

int Sum(const std::vector<int>& counts) { return std::accumulate(counts.begin(), counts.end(), 0); }
}  // namespace

TEST(AutoMapCounts, ASideReachesItsTotalOnItsLongestElementsWithinTheirBounds)
{
  PatternSpecFace fixture;
  AutoMapOnFace on(fixture);
  struct Case
  {
    const char* name;
    std::vector<EdgeOf> side;
    int total;
    HRESULT result;
    std::vector<int> counts;
    bool cannotDecrease;
    bool cannotIncrease;
  };
  // Lengths 3 and 1 from one element each: 3 → 1.5 → 1, the tie at 1 to the first, then the
  // second, then the first: 5 and 2. A maximum of 3 closes the first edge, which leaves 3 and 4.
  for (const Case& c :
       {Case{"longest first, first on ties", {{3.0}, {1.0}}, 7, S_OK, {5, 2}, false, false},
        Case{"an edge at its maximum closes", {{3.0, 1, 3}, {1.0}}, 7, S_OK, {3, 4}, false, false},
        Case{"no room left", {{3.0, 1, 3}, {1.0, 1, 2}}, 7, E_FAIL, {3, 2}, false, true},
        Case{"a fixed edge keeps its count", {{3.0, 1, 1000, 4}, {1.0}}, 7, S_OK, {4, 3}, false, false},
        Case{"below the minimums", {{3.0, 3}, {1.0, 2}}, 4, E_FAIL, {3, 2}, true, false}})
  {
    SCOPED_TRACE(c.name);
    on.spec->SetSides({static_cast<int>(c.side.size())});
    VyrEQelStAutoMapSpec::SideData data = Data({c.side}, {c.total});
    bool cannotDecrease = false;
    bool cannotIncrease = false;
    EXPECT_EQ(on.spec->DistributeOnSide(0, c.total, data, cannotDecrease, cannotIncrease), c.result);
    EXPECT_EQ(on.spec->Counts(0), c.counts);
    EXPECT_EQ(cannotDecrease, c.cannotDecrease);
    EXPECT_EQ(cannotIncrease, c.cannotIncrease);
  }
}

TEST(AutoMapCounts, OppositeSidesMeetAtTheirMeanOrStepTowardsTheSize)
{
  // Sides 0 and 2 of one edge of length 30 each at a size of 5 (sides 1 and 3 play no part).
  PatternSpecFace fixture;
  AutoMapOnFace on(fixture, 5.0);
  struct Case
  {
    const char* name;
    EdgeOf side0;
    EdgeOf side2;
    std::vector<int> totals;
    bool balanced;
    int side0Count;
    int side2Count;
  };
  for (const Case& c : {
           // 5 and 7 whose edges can take 6: the mean.
           Case{"the mean", {30.0}, {30.0}, {5, 0, 7, 0}, true, 6, 6},
           // Side 0 cannot go above 5: the mean fails, side 2 (7, elements of 4.3) is the larger;
           // adding to side 0 (elements of 6) is tried first, refused, and side 2 comes down to 5.
           Case{"an edge at its maximum", {30.0, 1, 5}, {30.0}, {5, 0, 7, 0}, true, 5, 5},
           // Side 0 is fixed at 6: side 2 (elements of 7.5 and then 6, both at least the size)
           // is raised to it.
           Case{"a fixed side keeps its total", {30.0, 1, 1000, 6}, {30.0}, {6, 0, 4, 0}, true, 6, 6},
           // Equal totals of 3, but side 0 cannot go below 7: the distribution stops at its
           // minimum and the sides do not match.
           Case{"a side held above its total", {30.0, 7}, {30.0}, {3, 0, 3, 0}, false, 7, 3},
       })
  {
    SCOPED_TRACE(c.name);
    on.spec->SetSides({1, 1, 1, 1});
    VyrEQelStAutoMapSpec::SideData data = Data({{c.side0}, {{10.0}}, {c.side2}, {{10.0}}}, c.totals);
    bool balanced = !c.balanced;
    EXPECT_TRUE(SUCCEEDED(on.spec->BalanceOppositeSides(0, 2, data, balanced)));
    EXPECT_EQ(balanced, c.balanced);
    EXPECT_EQ(on.spec->Counts(0), std::vector<int>{c.side0Count});
    EXPECT_EQ(on.spec->Counts(2), std::vector<int>{c.side2Count});
    if (balanced)
    {
      EXPECT_EQ(Sum(on.spec->Counts(0)), Sum(on.spec->Counts(2)));
    }
  }
}

TEST(AutoMapCounts, ARectangleGetsItsSizeByBothWaysAndItsConformity)
{
  // A rectangle of 40 by 20 at a size of 5: 8 along and 4 across; side 2 cut 10 from corner 2 into
  // edges of 10 and 30 in loop order: 2 and 6. At least 12 layers raise sides 0 and 2 to 12, whose elements
  // of 40 / 12 conform to the size by (40 / 12) / 5 = 2/3.
  struct Case
  {
    const char* name;
    double split;
    int minLayers;
    bool mapped;
    std::vector<int> counts;
    double conformity;
  };
  for (const Case& c : {Case{"mapped", 0.0, 0, true, {8, 4, 8, 4}, 1.0},
                        Case{"mapped, side 2 in two edges", 10.0, 0, true, {8, 4, 2, 6, 4}, 1.0},
                        Case{"mapped, at least twelve layers", 0.0, 12, true, {12, 4, 12, 4}, 2.0 / 3.0},
                        Case{"mapped-free", 0.0, 0, false, {8, 4, 8, 4}, 1.0},
                        Case{"mapped-free, side 2 in two edges", 10.0, 0, false, {8, 4, 2, 6, 4}, 1.0}})
  {
    SCOPED_TRACE(c.name);
    PatternSpecLayout layout;
    layout.split = c.split;
    PatternSpecFace fixture(layout);
    AutoMapOnFace on(fixture);
    if (c.minLayers > 0)
      on.spec->SetLocalSpecification(VyrUnicodeString("NbMinLayers"), 1, &c.minLayers);
    ASSERT_EQ(on.spec->OrderBoundaryLoop(fixture.face, fixture.cornerList, 4), S_OK);
    bool balanced = false;
    double conformity = 1.0;
    ASSERT_EQ(on.spec->ComputeSideEdgeCounts(c.mapped, balanced, conformity), S_OK);
    EXPECT_EQ(on.spec->AllCounts(), c.counts);
    EXPECT_NEAR(conformity, c.conformity, 1e-12);
    if (c.mapped)
    {
      EXPECT_TRUE(balanced);
    }

    // Computed counts stay until they are dropped.
    bool again = false;
    double unchanged = 1.0;
    EXPECT_EQ(on.spec->ComputeSideEdgeCounts(c.mapped, again, unchanged), S_OK);
    EXPECT_EQ(unchanged, 1.0);
  }
}

TEST(AutoMapCounts, EvenCountsWhenParityIsForced)
{
  // 40 by 20 at a size of 40 / 7: 7 along, which parity makes even (8 elements of 5 are closer to
  // the size than 6 of 6.7); every count even, opposite sides alike.
  PatternSpecFace fixture;
  AutoMapOnFace on(fixture, 40.0 / 7.0);
  const int parity = 1;
  on.spec->SetLocalSpecification(VyrUnicodeString("ForceParity"), 1, &parity);
  ASSERT_EQ(on.spec->OrderBoundaryLoop(fixture.face, fixture.cornerList, 4), S_OK);
  for (const bool mapped : {true, false})
  {
    SCOPED_TRACE(mapped ? "mapped" : "mapped-free");
    on.spec->ForgetCounts();
    bool balanced = false;
    double conformity = 1.0;
    ASSERT_EQ(on.spec->ComputeSideEdgeCounts(mapped, balanced, conformity), S_OK);
    for (const int count : on.spec->AllCounts())
      EXPECT_EQ(count % 2, 0) << count;
    const std::vector<int> counts = on.spec->AllCounts();
    EXPECT_EQ(counts[0], counts[2]);
    EXPECT_EQ(counts[1], counts[3]);
  }
}

TEST(AutoMapSpec, ItsStatisticsCountTheChosenWayAndTheCheckedArea)
{
  // A face meshed with 4 by 2 unit quadrangles: an area of 8.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 4, 2);
  face->SetMeshState(VyrQelStMeshMeshed);
  auto* spec = new TestAutoMap();
  spec->SetStudio(test.studio);
  VyrQelStListOfPartitions partitions(10);
  partitions.Add(face);
  spec->SetPartitions(partitions);

  const auto column = [](int number) {
    double value = 0.0;
    return SUCCEEDED(VyrQelTraceServices::_Stats->GetColumnValue("AUTOMAP", number, value)) ? value : -1.0;
  };
  struct Case
  {
    const char* name;
    const char* method;
    bool good;                   // of the quality check
    std::vector<double> update;  // columns 2 to 5 after an update, empty: none written
    std::vector<double> check;   // columns 6 and 7 after a check
  };
  for (const Case& c : {Case{"mapped, good", "Mapped", true, {1, 8, 0, 0}, {0, 8}},
                        Case{"mapped, bad", "Mapped", false, {1, 8, 0, 0}, {1, 0}},
                        Case{"mapped-free, good", "MappedFree", true, {0, 0, 1, 8}, {0, 8}},
                        Case{"frontal", "Frontal", true, {}, {0, 0}}})
  {
    SCOPED_TRACE(c.name);
    VyrQelTraceServices::SetStatisticsActive(true);
    ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
    VyrQelTraceServices::_Stats->Reset();
    spec->SetMeshMethod(VyrString(c.method));
    EXPECT_EQ(spec->RecordStatistics(1, 0), S_OK);
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(column(static_cast<int>(k) + 2), c.update.empty() ? -1.0 : c.update[k]) << k + 2;
    bool good = c.good;
    EXPECT_EQ(spec->CheckMeshQuality(nullptr, good, 1), S_OK);
    EXPECT_EQ(column(6), c.check[0]);
    EXPECT_EQ(column(7), c.check[1]);
    VyrQelTraceServices::_Stats->Reset();
    VyrQelTraceServices::SetStatisticsActive(false);
  }
  spec->Release();
}

TEST(AutoMapSpec, AnUpdateNeedsOneFaceAndFindsItsLoopAgainAfterAReset)
{
  // The update of a spec without a face fails before any trial.
  {
    PatternSpecFace fixture;
    auto* spec = new TestAutoMap();
    spec->SetStudio(fixture.test.studio);
    EXPECT_TRUE(FAILED(spec->UpdateMesh(nullptr)));
    spec->Release();
  }

  // On the rectangle, whatever way meshes or fails, the loop is ordered into its four sides again
  // after the computation is reset, and the counts of the last trial are those of the size.
  PatternSpecFace fixture;
  AutoMapOnFace on(fixture);
  for (int pass = 0; pass < 2; ++pass)
  {
    SCOPED_TRACE(pass == 0 ? "first update" : "after a reset");
    const HRESULT updated = on.spec->UpdateMesh(nullptr);
    (void)updated;
    on.spec->ForgetCounts();
    bool balanced = false;
    double conformity = 1.0;
    ASSERT_EQ(on.spec->ComputeSideEdgeCounts(true, balanced, conformity), S_OK);
    EXPECT_EQ(on.spec->AllCounts(), (std::vector<int>{8, 4, 8, 4}));
    on.spec->ResetComputation();
  }
}

TEST(AutoMapSpec, ARectangleKeepsItsPerfectMappedFreeGridOrItsTrianglesInSplitMode)
{
  // 40 by 20 at 5: 8 by 4 squares, fully regular and of the size, so the first mapped-free trial
  // ends the trials; in split mode it is the only way, and each square becomes two triangles of a
  // face left to triangles.
  struct Case
  {
    const char* name;
    int splitMode;
    int triangles;
    int quadrangles;
  };
  for (const Case& c : {Case{"quadrangles", 0, 0, 8 * 4}, Case{"split", 1, 2 * 8 * 4, 0}})
  {
    SCOPED_TRACE(c.name);
    PatternSpecFace fixture;
    // The corners keep their places when the face and its boundary are emptied.
    for (VyrQelExtIStPartition0D* corner : fixture.corners)
    {
      double xyz[3];
      static_cast<VyrQelStNode*>(corner->GetFirst(VyrQelStTypeNode))->GetCoordinates(xyz);
      corner->SetGeometry(xyz, nullptr);
    }
    fixture.test.studio->SetMeshSizes(5.0, 0.5, 10.0);
    AutoMapOnFace on(fixture);
    on.spec->SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &c.splitMode);

    EXPECT_EQ(on.spec->UpdateMesh(nullptr), S_OK);
    VyrString method;
    on.spec->GetMeshMethod(method);
    EXPECT_EQ(method, VyrString("MappedFree"));
    int triangles = 0;
    int quadrangles = 0;
    double area = 0.0;  // fanned from each element's first node, counterclockwise in the plane
    VyrQelStListOfObjects nodes(10);
    for (VyrQelStObject* element = fixture.face->GetFirst(VyrQelStTypeFace); element;
         element = element->GetNext())
    {
      nodes.Reset();
      element->GetComposition(nodes);
      const int n = nodes.GetNumberOf();
      (n == 3 ? triangles : quadrangles) += 1;
      const double* a = static_cast<VyrQelStNode*>(nodes[0])->GetCoordinates();
      for (int k = 1; k + 1 < n; ++k)
      {
        const double* b = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
        const double* d = static_cast<VyrQelStNode*>(nodes[k + 1])->GetCoordinates();
        area += 0.5 * std::fabs((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]));
      }
    }
    EXPECT_EQ(triangles, c.triangles);
    EXPECT_EQ(quadrangles, c.quadrangles);
    EXPECT_NEAR(area, 40.0 * 20.0, 1e-9 * 800.0);
    EXPECT_EQ(fixture.face->IsSimplexOnly() != 0, c.splitMode == 1);
    EXPECT_TRUE(StudioIsSound(*fixture.test.studio));
  }
}

TEST(AutoMapMesh, AFaceWithoutBoundaryEdgesFailsAndReleasesItsWorkPartition)
{
  PatternSpecFace fixture;
  AutoMapOnFace on(fixture);
  ASSERT_EQ(on.spec->OrderBoundaryLoop(fixture.face, fixture.cornerList, 4), S_OK);
  EXPECT_EQ(on.spec->Mesh(fixture.face, 0, 1, 0), E_FAIL);
  EXPECT_FALSE(on.spec->HoldsWorkPartition());
  EXPECT_EQ(fixture.face->GetNumberOf(2), 0);
}

TEST(AutoMapSpec, ATieGoesToTheMappedGridAndElementsAboveTheMaximumFailEveryWay)
{
  // 40 by 20 at 6: a regular 7 by 3 grid, but not of the size, so no trial is perfect and all run.
  // The test studio has no specs manager, so the frontal way fails. Within a maximum of 12 the
  // mapped and the mapped-free ways tie on irregularity and pass the acceptance tests: the first in
  // order, the mapped way, is taken and its grid meshed again. Below the 6.67 of the grid's short
  // sides, both ways reject all their elements and empty the face, and with no way left the update
  // fails on an empty face. In a studio of quadrangles only, neither way has triangles, so both stay
  // valid, and the face is left to quadrangles too.
  struct Case
  {
    const char* name;
    double maximum;
    int rejected;  // by each trial
    bool noSimplex;
  };
  for (const Case& c :
       {Case{"within the maximum", 12.0, 0, false}, Case{"above the maximum", 6.2, 7 * 3, false},
        Case{"quadrangles only", 12.0, 0, true}})
  {
    SCOPED_TRACE(c.name);
    PatternSpecFace fixture;
    for (VyrQelExtIStPartition0D* corner : fixture.corners)
    {
      double xyz[3];
      static_cast<VyrQelStNode*>(corner->GetFirst(VyrQelStTypeNode))->GetCoordinates(xyz);
      corner->SetGeometry(xyz, nullptr);
    }
    fixture.test.studio->SetMeshSizes(6.0, 0.5, c.maximum);
    fixture.test.studio->SetNoSimplex(c.noSimplex ? 1 : 0);
    AutoMapOnFace on(fixture, 6.0);
    const bool meshes = c.rejected == 0;
    EXPECT_EQ(SUCCEEDED(on.spec->UpdateMesh(nullptr)), meshes);

    // The trials as the update saw them.
    VyrEQelStAutoMapSpec::Trial frontal;
    VyrEQelStAutoMapSpec::Trial mapped;
    VyrEQelStAutoMapSpec::Trial mappedFree;
    EXPECT_TRUE(FAILED(on.spec->TryFrontal(fixture.face, frontal)));
    EXPECT_EQ(SUCCEEDED(on.spec->TryMapped(fixture.face, 1, mapped)), meshes);
    EXPECT_EQ(SUCCEEDED(on.spec->TryMappedFree(fixture.face, 0, 1, mappedFree)), meshes);
    for (const VyrEQelStAutoMapSpec::Trial* trial : {&mapped, &mappedFree})
    {
      EXPECT_EQ(trial->quadrangles, 7 * 3);
      EXPECT_EQ(trial->rejectedElements, c.rejected);
      EXPECT_EQ(trial->irregularity, 0.0);
      EXPECT_GT(trial->sizeDeviation, 0.02);
      EXPECT_LE(trial->meanQuality, 0.0071);
    }
    EXPECT_GE(mapped.conformity, 0.8);

    // Emptied by the trials above, the face is meshed again by the update, or left empty.
    on.spec->ResetComputation();
    EXPECT_EQ(SUCCEEDED(on.spec->UpdateMesh(nullptr)), meshes);
    if (meshes)
    {
      VyrString method;
      on.spec->GetMeshMethod(method);
      EXPECT_EQ(method, VyrString("Mapped"));
    }
    int quadrangles = 0;
    VyrQelStListOfObjects nodes(10);
    for (VyrQelStObject* element = fixture.face->GetFirst(VyrQelStTypeFace); element;
         element = element->GetNext())
    {
      nodes.Reset();
      element->GetComposition(nodes);
      EXPECT_EQ(nodes.GetNumberOf(), 4);
      ++quadrangles;
    }
    EXPECT_EQ(quadrangles, meshes ? 7 * 3 : 0);
    EXPECT_FALSE(fixture.face->IsSimplexOnly());
    EXPECT_EQ(fixture.face->IsNoSimplex() != 0, c.noSimplex);
    EXPECT_TRUE(StudioIsSound(*fixture.test.studio));
  }
}

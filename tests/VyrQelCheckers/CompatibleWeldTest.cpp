// Seam welds shared by several mesh parts: the services that compare node chains and order weld
// nodes, the reconciliation of one seeding from the node rows already placed along a weld, and the
// checker that finds welds whose parts would seed them incompatibly (on a test double of the host's
// connection objects).
#include "VyrBodyBuilder.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathBox.h"
#include "VyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelCompatibleWeldChecker.h"
#include "VyrQelCompatibleWeldReconciliator.h"
#include "VyrQelCompatibleWeldServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGeomOperCreateWire.h"
#include "VyrQelGeomWire.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshPart.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

struct VyrTestCompatibleWeldAccess
{
  static HRESULT TargetSeeding(VyrQelCompatibleWeldChecker& checker, VyrQelGeomWire* a, VyrQelGeomWire* b,
                               VyrQelFEEntities* shared, double seed, VyrRawCollint& common,
                               VyrQelFEEntities* target, VyrRawColldouble& points, VyrRawColldouble& abscissas,
                               VyrRawColldouble& overlap)
  {
    return checker.ComputeTargetSharedCoordinates(a, b, shared, seed, common, target, points, abscissas, overlap);
  }
  static HRESULT MeshNodes(VyrQelCompatibleWeldChecker& checker, VyrQelGeomWire* wire, VyrIQelMeshPart* part,
                           VyrQelListOfFEEntities*& entities, int& differing)
  {
    return checker.SimulateMeshCreation(1, &wire, part, entities, differing);
  }
};

namespace
{
using Point = std::array<double, 3>;

// The one wire that the edges of a polyline body make, with a reference for the holder.
struct PolylineWire
{
  explicit PolylineWire(const std::vector<Point>& corners)
  {
    body = VyrBodyBuilder::Polyline(corners);
    VyrQelPathFactory::BuildFromObject(body.operator->(), path);
    VyrListPtrVyrCell cells;
    body->GetAllCells(cells, 1);
    VyrQelListOfPath paths;
    for (int i = 1; i <= cells.Size(); ++i)
      paths.Append(path);
    VyrQelGeomOperCreateWire builder;
    EXPECT_EQ(builder.Initialize(cells, paths, nullptr), S_OK);
    EXPECT_EQ(builder.Compute(0.0), S_OK);
    EXPECT_EQ(builder.GetNumberOfWires(), 1);
    wire = builder.GetWireAt(0);
    wire->AddRef();
  }
  ~PolylineWire()
  {
    wire->Release();
    path->Release();
  }
  VyrBody_var body;
  VyrQelPath* path = nullptr;
  VyrQelGeomWire* wire = nullptr;
};

// x, y, z of points along the x axis at those abscissas.
VyrRawColldouble RowAlongX(const std::vector<double>& xs)
{
  VyrRawColldouble row;
  for (const double x : xs)
  {
    row.Append(x);
    row.Append(0.0);
    row.Append(0.0);
  }
  return row;
}

std::vector<double> Steps(double from, double to, double step)
{
  std::vector<double> values;
  for (double x = from; x <= to + 1e-9; x += step)
    values.push_back(x);
  return values;
}

// Welds on one wire (by default 100 long and straight), each given by its seed and its node rows.
struct Reconciliation
{
  Reconciliation(const std::vector<double>& seeds, const std::vector<std::vector<VyrRawColldouble>>& rowsOfWelds,
                 const std::vector<Point>& corners = {{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}})
      : line(corners)
  {
    for (std::size_t w = 0; w < seeds.size(); ++w)
    {
      wires.Append(line.wire);
      this->seeds.Append(seeds[w]);
      heights.Append(nullptr);
      auto& rowsOfWeld = held.emplace_back();
      for (const VyrRawColldouble& row : rowsOfWelds[w])
        rowsOfWeld.push_back(row);
      auto& array = arrays.emplace_back();
      for (VyrRawColldouble& row : rowsOfWeld)
        array.Append(&row);
    }
    for (VyrQelArrayOfPtr& array : arrays)
      rows.Append(&array);
  }
  HRESULT Run()
  {
    VYR_TRY(reconciliator.Initialize(wires, rows, seeds, heights, extra, imposed));
    return reconciliator.Run();
  }
  std::vector<double> Seed() const
  {
    VyrRawColldouble seed;
    reconciliator.GetSeed(seed);
    return seed.Vector();
  }
  std::vector<double> Distribution(int weld, HRESULT& result)
  {
    VyrRawColldouble out;
    result = reconciliator.GetDistribution(weld, out);
    return out.Vector();
  }

  PolylineWire line;
  std::vector<std::vector<VyrRawColldouble>> held;
  std::vector<VyrQelArrayOfPtr> arrays;
  VyrQelArrayOfPtr wires, rows, heights, extra, imposed;
  VyrRawColldouble seeds;
  VyrQelCompatibleWeldReconciliator reconciliator;
};

void ExpectAscendingFromZeroToOne(const std::vector<double>& values)
{
  ASSERT_GE(values.size(), 2u);
  EXPECT_EQ(values.front(), 0.0);
  EXPECT_EQ(values.back(), 1.0);
  for (std::size_t k = 1; k < values.size(); ++k)
    EXPECT_GT(values[k], values[k - 1]) << "at " << k;
}
}  // namespace

// -- Reconciliation ------------------------------------------------------------------------------------

TEST(CompatibleWeldReconciliator, AnEvenRowAtTheSeedGivesTheRegularDistribution)
{
  Reconciliation weld({10.0}, {{RowAlongX(Steps(0.0, 100.0, 10.0))}});
  ASSERT_EQ(weld.Run(), S_OK);
  HRESULT result = E_FAIL;
  const std::vector<double> distribution = weld.Distribution(0, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(distribution.size(), 11u);
  for (int k = 0; k <= 10; ++k)
    EXPECT_NEAR(distribution[static_cast<std::size_t>(k)], k / 10.0, 1e-9);
}

TEST(CompatibleWeldReconciliator, ACloserRowOverAStretchIsKeptThereAndTheRestStaysRegular)
{
  // The second row is 2 apart over [40, 50] and at the seed elsewhere.
  std::vector<double> second = Steps(0.0, 40.0, 10.0);
  for (const double x : Steps(42.0, 50.0, 2.0))
    second.push_back(x);
  for (const double x : Steps(60.0, 100.0, 10.0))
    second.push_back(x);
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed ? "rows against the wire" : "rows along the wire");
    std::vector<double> first = Steps(0.0, 100.0, 10.0);
    std::vector<double> closer = second;
    if (reversed)
    {
      std::reverse(first.begin(), first.end());
      std::reverse(closer.begin(), closer.end());
    }
    Reconciliation weld({10.0}, {{RowAlongX(first), RowAlongX(closer)}});
    ASSERT_EQ(weld.Run(), S_OK);
    HRESULT result = E_FAIL;
    const std::vector<double> distribution = weld.Distribution(0, result);
    ASSERT_EQ(result, S_OK);
    ExpectAscendingFromZeroToOne(distribution);
    // Rows against the wire make a seed that runs from the wire's end: the distribution reads it
    // backwards, so the close stretch lands on [40, 50] of the wire either way.
    const double from = 0.40;
    for (int k = 0; k <= 5; ++k)
    {
      const double expected = from + 0.02 * k;
      const auto near = std::find_if(distribution.begin(), distribution.end(),
                                     [&](double u) { return std::fabs(u - expected) < 1e-6; });
      EXPECT_NE(near, distribution.end()) << expected;
    }
    for (std::size_t k = 1; k < distribution.size(); ++k)
      EXPECT_LE(distribution[k] - distribution[k - 1], 0.1 + 1e-9);
  }
}

TEST(CompatibleWeldReconciliator, CloseStretchesOfTwoRowsThatOverlapOrMeetBecomeOne)
{
  // A row 10 apart along [0, 100] but 2 apart over [from, to].
  const auto closeOver = [](double from, double to) {
    std::vector<double> xs;
    for (const double x : Steps(0.0, 100.0, 10.0))
      if (x < from - 1e-9 || x > to + 1.0)
        xs.push_back(x);
    for (double x = from; x <= to + 1e-9; x += 2.0)
      xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    return RowAlongX(xs);
  };
  struct Case
  {
    const char* name;
    double from1, to1, from2, to2;
  };
  // Shifted, end to start, identical and nested stretches: one close stretch over their union.
  for (const Case& c : {Case{"shifted", 30, 50, 40, 60}, Case{"end to start", 30, 50, 50, 70},
                        Case{"identical", 30, 50, 30, 50}, Case{"nested", 30, 60, 40, 50}})
  {
    SCOPED_TRACE(c.name);
    Reconciliation weld({10.0}, {{closeOver(c.from1, c.to1), closeOver(c.from2, c.to2)}});
    ASSERT_EQ(weld.Run(), S_OK);
    HRESULT result = E_FAIL;
    const std::vector<double> distribution = weld.Distribution(0, result);
    ASSERT_EQ(result, S_OK);
    const double low = std::min(c.from1, c.from2) / 100.0;
    const double high = std::max(c.to1, c.to2) / 100.0;
    std::vector<double> expected = Steps(0.0, low, 0.1);
    for (const double u : Steps(low + 0.02, high, 0.02))
      expected.push_back(u);
    for (const double u : Steps(high + 0.1, 1.0, 0.1))
      expected.push_back(u);
    ASSERT_EQ(distribution.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(distribution[k], expected[k], 1e-9) << k;
  }
  {
    // The second stretch starts just after the first ends: the two ends meet at their middle. The
    // 0.1 step of that row joins two points into one node, so its abscissas run to 99.9.
    std::vector<double> xs = Steps(0.0, 50.0, 10.0);
    for (const double x : Steps(50.1, 70.1, 2.0))
      xs.push_back(x);
    for (const double x : Steps(80.0, 100.0, 10.0))
      xs.push_back(x);
    Reconciliation weld({10.0}, {{closeOver(30, 50), RowAlongX(xs)}});
    ASSERT_EQ(weld.Run(), S_OK);
    VyrRawColldouble seed;
    weld.reconciliator.GetSeed(seed);
    const double middle = (0.5 + 50.0 / 99.9) / 2.0;
    int near = 0;
    for (const double u : seed)
      near += std::fabs(u - 0.5) < 0.01 ? 1 : 0;
    EXPECT_EQ(near, 1);
    EXPECT_NE(std::find_if(seed.begin(), seed.end(), [&](double u) { return std::fabs(u - middle) < 1e-12; }),
              seed.end());
  }
}

TEST(CompatibleWeldReconciliator, AWeldWithoutSizeNeitherDividesByZeroNorLosesItsNodes)
{
  const VyrRawColldouble row = RowAlongX(Steps(0.0, 100.0, 10.0));
  {
    // Alone it gives no size to refine with: a failure, not a distribution of one point.
    Reconciliation weld({0.0}, {{row}});
    ASSERT_EQ(weld.Run(), S_OK);
    HRESULT result = S_OK;
    const std::vector<double> distribution = weld.Distribution(0, result);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_TRUE(distribution.empty() || distribution.size() > 1);
  }
  {
    // First in a set with a sized weld: its row (all of it imposed at h = L) and the other's size.
    Reconciliation welds({0.0, 10.0}, {{row}, {row}});
    ASSERT_EQ(welds.Run(), S_OK);
    for (int w = 0; w < 2; ++w)
    {
      HRESULT result = E_FAIL;
      const std::vector<double> distribution = welds.Distribution(w, result);
      ASSERT_EQ(result, S_OK);
      ASSERT_EQ(distribution.size(), 11u);
      for (int k = 0; k <= 10; ++k)
        EXPECT_NEAR(distribution[static_cast<std::size_t>(k)], k / 10.0, 1e-9);
    }
  }
}

TEST(CompatibleWeldReconciliator, NoDistributionBeforeASeedIsMade)
{
  Reconciliation weld({10.0}, {{RowAlongX(Steps(0.0, 100.0, 10.0))}});
  ASSERT_EQ(weld.reconciliator.Initialize(weld.wires, weld.rows, weld.seeds, weld.heights, weld.extra, weld.imposed),
            S_OK);
  HRESULT result = S_OK;
  EXPECT_TRUE(weld.Distribution(0, result).empty());
  EXPECT_EQ(result, E_UNEXPECTED);
  ASSERT_EQ(weld.reconciliator.Run(), S_OK);
  EXPECT_EQ(weld.Distribution(0, result).size(), 11u);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(weld.Distribution(1, result).size(), 0u);
  EXPECT_EQ(result, E_INVALIDARG);
}

TEST(CompatibleWeldReconciliator, ExtraPositionsMoveANodeAndAnImposedDistributionReplacesAStretch)
{
  Reconciliation weld({10.0}, {{RowAlongX(Steps(0.0, 100.0, 10.0))}});
  VyrRawColldouble extra;
  extra.Append(0.72);  // near 0.7: that node moves onto it
  VyrRawColldouble imposed;
  for (const double u : {0.2, 0.25, 0.3, 0.35, 0.4})
    imposed.Append(u);
  weld.extra.Append(&extra);
  weld.imposed.Append(&imposed);
  ASSERT_EQ(weld.Run(), S_OK);
  VyrRawColldouble seed;
  weld.reconciliator.GetSeed(seed);
  const std::vector<double> expected = {0.0, 0.1, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.6, 0.72, 0.8, 0.9, 1.0};
  ASSERT_EQ(seed.Size(), static_cast<int>(expected.size()));
  for (int k = 1; k <= seed.Size(); ++k)
    EXPECT_NEAR(seed[k], expected[static_cast<std::size_t>(k - 1)], 1e-12) << k;
}

TEST(CompatibleWeldReconciliator, WeldsWithoutWireOrRowsArePassedOverAndACountSeedSizesByTheLength)
{
  // Weld 0 has no wire, weld 1 asks for 20 elements and its first row is missing, weld 2 has no
  // rows: the seed comes from weld 1 alone, refined to its size of 100 / 20.
  const VyrRawColldouble row = RowAlongX(Steps(0.0, 100.0, 10.0));
  Reconciliation welds({10.0, -20.0, 10.0}, {{row}, {row}, {}});
  welds.wires[1] = nullptr;
  welds.arrays[1].InsertAt(1, nullptr);
  welds.rows[3] = nullptr;
  ASSERT_EQ(welds.Run(), S_OK);
  const std::vector<double> seed = welds.Seed();
  ASSERT_EQ(seed.size(), 11u);
  for (int k = 0; k <= 10; ++k)
    EXPECT_NEAR(seed[static_cast<std::size_t>(k)], k / 10.0, 1e-12);
  HRESULT result = S_OK;
  const std::vector<double> distribution = welds.Distribution(1, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(distribution.size(), 21u);
  for (int k = 0; k <= 20; ++k)
    EXPECT_NEAR(distribution[static_cast<std::size_t>(k)], k / 20.0, 1e-12);
  EXPECT_TRUE(welds.Distribution(0, result).empty());
  EXPECT_EQ(result, E_UNEXPECTED);
  EXPECT_TRUE(welds.Distribution(2, result).empty());
  EXPECT_EQ(result, E_FAIL);
}

TEST(CompatibleWeldReconciliator, ARowOfTwoNodesTellsNoOrientation)
{
  Reconciliation weld({10.0}, {{RowAlongX({0.0, 100.0})}});
  ASSERT_EQ(weld.Run(), S_OK);
  HRESULT result = S_OK;
  EXPECT_TRUE(weld.Distribution(0, result).empty());
  EXPECT_EQ(result, E_FAIL);
}

TEST(CompatibleWeldReconciliator, SpacingsThatMatchARowHeightAreImposed)
{
  // 10 apart but 7 apart over [40, 61]: 7 is no short spacing at the seed of 10, but it matches a
  // height when the height is at most 0.75 of the element length.
  std::vector<double> xs = Steps(0.0, 40.0, 10.0);
  for (const double x : {47.0, 54.0, 61.0})
    xs.push_back(x);
  for (const double x : Steps(70.0, 100.0, 10.0))
    xs.push_back(x);
  std::vector<double> whole;
  for (const double x : xs)
    whole.push_back(x / 100.0);
  const std::vector<double> imposed = {0.0, 0.40, 0.47, 0.54, 0.61, 1.0};
  struct Case
  {
    double height;
    const std::vector<double>* seed;
  };
  for (const Case& c : {Case{7.0, &imposed}, Case{6.0, &imposed}, Case{8.0, &whole}, Case{5.0, &whole},
                        Case{0.0, &whole}})
  {
    SCOPED_TRACE(c.height);
    Reconciliation weld({10.0}, {{RowAlongX(xs)}});
    VyrRawColldouble heights;
    heights.Append(c.height);
    weld.heights[1] = &heights;
    ASSERT_EQ(weld.Run(), S_OK);
    const std::vector<double> seed = weld.Seed();
    ASSERT_EQ(seed.size(), c.seed->size());
    for (std::size_t k = 0; k < seed.size(); ++k)
      EXPECT_NEAR(seed[k], (*c.seed)[k], 1e-12) << k;
  }
}

TEST(CompatibleWeldReconciliator, ExtraPositionsAreInsertedOrSnappedButNeverMoveTheEnds)
{
  // The imposed stretch [0.40, 0.61] of the row above: a smallest gap of 0.07, a tolerance of 0.007
  // and a snapping width of 0.035.
  std::vector<double> xs = Steps(0.0, 40.0, 10.0);
  for (const double x : {47.0, 54.0, 61.0})
    xs.push_back(x);
  for (const double x : Steps(70.0, 100.0, 10.0))
    xs.push_back(x);
  Reconciliation weld({10.0}, {{RowAlongX(xs)}});
  VyrRawColldouble heights;
  heights.Append(7.0);
  weld.heights[1] = &heights;
  VyrRawColldouble extra;
  // Inserted in a wide gap; next to an end, nothing; 0.03 below 0.47, which moves onto it.
  for (const double e : {0.8, 0.02, 0.98, 0.44})
    extra.Append(e);
  weld.extra.Append(nullptr);
  weld.extra.Append(&extra);
  // No list, an empty one and one that lies outside the seed change nothing.
  VyrRawColldouble empty;
  VyrRawColldouble outside;
  outside.Append(1.5);
  outside.Append(2.0);
  for (VyrRawColldouble* list : {static_cast<VyrRawColldouble*>(nullptr), &empty, &outside})
    weld.imposed.Append(list);
  ASSERT_EQ(weld.Run(), S_OK);
  const std::vector<double> seed = weld.Seed();
  const std::vector<double> expected = {0.0, 0.40, 0.44, 0.54, 0.61, 0.8, 1.0};
  ASSERT_EQ(seed.size(), expected.size());
  for (std::size_t k = 0; k < seed.size(); ++k)
    EXPECT_NEAR(seed[k], expected[k], 1e-12) << k;
}

TEST(CompatibleWeldReconciliator, StretchesOfTwoRowsThatAlmostMeetShareTheirMiddle)
{
  // Close stretches [30, 50] and [51, 71], apart by less than eight tolerances (the tolerance is a
  // tenth of their spacing of 2) but by more than one: no overlap, one node at 50.5.
  std::vector<double> first = Steps(0.0, 30.0, 10.0);
  for (const double x : Steps(32.0, 50.0, 2.0))
    first.push_back(x);
  for (const double x : Steps(60.0, 100.0, 10.0))
    first.push_back(x);
  std::vector<double> second = Steps(0.0, 40.0, 10.0);
  for (const double x : Steps(51.0, 71.0, 2.0))
    second.push_back(x);
  for (const double x : Steps(80.0, 100.0, 10.0))
    second.push_back(x);
  Reconciliation weld({10.0}, {{RowAlongX(first), RowAlongX(second)}});
  ASSERT_EQ(weld.Run(), S_OK);
  std::vector<double> expected = {0.0};
  for (const double u : Steps(0.30, 0.48, 0.02))
    expected.push_back(u);
  expected.push_back(0.505);
  for (const double u : Steps(0.53, 0.71, 0.02))
    expected.push_back(u);
  expected.push_back(1.0);
  const std::vector<double> seed = weld.Seed();
  ASSERT_EQ(seed.size(), expected.size());
  for (std::size_t k = 0; k < seed.size(); ++k)
    EXPECT_NEAR(seed[k], expected[k], 1e-9) << k;
}

TEST(CompatibleWeldReconciliator, AShortStretchInsideALongerOneIsSnappedOntoIt)
{
  // The first row is 5 apart over [30, 50]; the second row's close pair lies in that stretch,
  // both of its nodes nearest the same node of the first.
  std::vector<double> first = Steps(0.0, 30.0, 10.0);
  for (const double x : Steps(35.0, 50.0, 5.0))
    first.push_back(x);
  for (const double x : Steps(60.0, 100.0, 10.0))
    first.push_back(x);
  struct Case
  {
    const char* name;
    double low, high;
    std::vector<double> seed;
  };
  for (const Case& c : {Case{"at the start", 30.5, 31.7, {0.0, 0.305, 0.317, 0.35, 0.40, 0.45, 0.50, 1.0}},
                        Case{"inside", 39.5, 40.7, {0.0, 0.30, 0.35, 0.395, 0.407, 0.45, 0.50, 1.0}},
                        Case{"at the end", 48.3, 49.5, {0.0, 0.30, 0.35, 0.40, 0.45, 0.483, 0.495, 1.0}}})
  {
    SCOPED_TRACE(c.name);
    std::vector<double> second = Steps(0.0, 20.0, 10.0);
    for (const double x : {c.low, c.high})
      second.push_back(x);
    for (const double x : Steps(60.0, 100.0, 10.0))
      second.push_back(x);
    Reconciliation weld({10.0}, {{RowAlongX(first), RowAlongX(second)}});
    ASSERT_EQ(weld.Run(), S_OK);
    const std::vector<double> seed = weld.Seed();
    ASSERT_EQ(seed.size(), c.seed.size());
    for (std::size_t k = 0; k < seed.size(); ++k)
      EXPECT_NEAR(seed[k], c.seed[k], 1e-9) << k;
  }
}

TEST(CompatibleWeldReconciliator, ATangencyBreakOfTheWireDrawsTheNearerNodeOntoIt)
{
  // An L-shaped wire with its corner 43 along it; the row's nodes are 10 apart in a straight line,
  // the two around the corner included, so the seed is regular and the wire 102.54 long.
  const double leg = std::sqrt(100.0 - 9.0);
  std::vector<Point> points;
  for (const double x : Steps(0.0, 40.0, 10.0))
    points.push_back({x, 0.0, 0.0});
  for (int k = 0; k <= 5; ++k)
    points.push_back({43.0, leg + 10.0 * k, 0.0});
  VyrRawColldouble row;
  for (const Point& p : points)
    for (const double v : p)
      row.Append(v);
  const double length = 43.0 + leg + 50.0;
  Reconciliation weld({10.0}, {{row}}, {{0.0, 0.0, 0.0}, {43.0, 0.0, 0.0}, {43.0, leg + 50.0, 0.0}});
  ASSERT_NEAR(weld.line.wire->GetLength(), length, 1e-9);
  ASSERT_EQ(weld.Run(), S_OK);
  HRESULT result = E_FAIL;
  const std::vector<double> distribution = weld.Distribution(0, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(distribution.size(), 11u);
  for (int k = 0; k <= 10; ++k)
    EXPECT_NEAR(distribution[static_cast<std::size_t>(k)], k == 4 ? 43.0 / length : k / 10.0, 1e-9) << k;
}

// -- Services ------------------------------------------------------------------------------------------

namespace
{
// Nodes of a scratch mesh, and node sets over them.
struct Nodes
{
  Nodes() : mesh("weld nodes") {}
  ~Nodes()
  {
    for (VyrQelFEEntities* set : sets)
      set->Release();
    path->Release();
  }
  VyrQelNode* Add(const Point& p)
  {
    VyrQelNode* node = nullptr;
    EXPECT_EQ(mesh.manager->GetMesh()->CreateNode(mesh.part, p.data(), node), S_OK);
    return node;
  }
  VyrQelFEEntities* Set(const std::vector<VyrQelNode*>& nodes)
  {
    auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Nodes);
    set->AddNodes(static_cast<int>(nodes.size()), nodes.data());
    sets.push_back(set);
    return set;
  }
  VyrTestMeshPart mesh;
  VyrQelPath* path = new VyrQelPath();
  std::vector<VyrQelFEEntities*> sets;
};

std::vector<int> Values(const VyrRawCollint& list)
{
  return list.Vector();
}
}  // namespace

TEST(CompatibleWeldServices, CommonStretchesOfTwoChains)
{
  Nodes nodes;
  std::vector<VyrQelNode*> a, b;
  for (int i = 0; i < 10; ++i)
    a.push_back(nodes.Add({double(i), 0.0, 0.0}));
  for (int i = 0; i < 6; ++i)
    b.push_back(nodes.Add({double(i), 1.0, 0.0}));
  struct Case
  {
    const char* name;
    std::vector<VyrQelNode*> first, second;
    int closed;
    std::vector<int> expected0, expected1;
  };
  const std::vector<Case> cases = {
      // Nodes 3 to 7 of A (positions 2 to 6), met in B after two nodes of its own.
      {"open", a, {b[0], b[1], a[2], a[3], a[4], a[5], a[6], b[2]}, 0, {2, 6}, {2, 6}},
      // A closed chain whose shared stretch passes its last and first positions: one wrapping run.
      {"closed", a, {a[8], a[9], a[0], a[1], b[0], b[1]}, 1, {8, 1}, {0, 3}},
      {"one node", a, {b[0], a[4], b[1]}, 0, {}, {}},
      {"nothing", a, b, 0, {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelFEEntities* sets[2] = {nodes.Set(c.first), nodes.Set(c.second)};
    int closed[2] = {c.closed, c.closed};
    VyrRawCollint ranges[2];
    ASSERT_EQ(VyrQelCompatibleWeldServices::AreSharingCommonEdges(sets, closed, ranges), S_OK);
    EXPECT_EQ(Values(ranges[0]), c.expected0);
    EXPECT_EQ(Values(ranges[1]), c.expected1);
  }
  VyrQelFEEntities* missing[2] = {nodes.Set(a), nullptr};
  int closed[2] = {0, 0};
  VyrRawCollint ranges[2];
  EXPECT_EQ(VyrQelCompatibleWeldServices::AreSharingCommonEdges(missing, closed, ranges), E_INVALIDARG);
}

TEST(CompatibleWeldServices, PointsComeOutInTheCurvesDirection)
{
  PolylineWire line({{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}});
  VyrQelTessCurve* curve = line.wire->GetCurve(0.05);
  ASSERT_NE(curve, nullptr);
  VyrRawColldouble backwards = RowAlongX({90.0, 60.0, 30.0, 0.0});
  VyrRawColldouble* ordered = nullptr;
  ASSERT_EQ(VyrQelCompatibleWeldServices::ComputeCoordinates(curve, backwards, ordered), S_OK);
  EXPECT_EQ(ordered->Vector(), RowAlongX({0.0, 30.0, 60.0, 90.0}).Vector());
  delete ordered;

  VyrRawColldouble bad = RowAlongX({1.0});
  bad.Append(2.0);
  EXPECT_EQ(VyrQelCompatibleWeldServices::ComputeCoordinates(curve, bad, ordered), E_INVALIDARG);
  EXPECT_EQ(ordered, nullptr);

  // A closed square: the output starts at the point nearest the curve's origin and ends with it.
  PolylineWire square({{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 40.0, 0.0}, {0.0, 40.0, 0.0}, {0.0, 0.0, 0.0}});
  ASSERT_TRUE(square.wire->IsLoop());
  VyrQelTessCurve* loop = square.wire->GetCurve(0.05);
  ASSERT_NE(loop, nullptr);
  std::vector<double> at = {20.0, 60.0, 100.0, 140.0};
  VyrRawColldouble points;
  for (const double s : at)
  {
    int segment = 0;
    double xyz[3];
    loop->GetCoorOnTess(s, segment, xyz);
    for (const double c : xyz)
      points.Append(c);
  }
  ASSERT_EQ(VyrQelCompatibleWeldServices::ComputeCoordinates(loop, points, ordered), S_OK);
  ASSERT_EQ(ordered->Size(), 15);
  for (int c = 1; c <= 3; ++c)
  {
    EXPECT_EQ((*ordered)[c], points[c]);
    EXPECT_EQ((*ordered)[12 + c], points[c]);
  }
  delete ordered;

  // A point just before the loop closes lies nearer its origin than the first one: the output
  // starts there and goes on round the loop.
  at = {20.0, 60.0, 100.0, 155.0};
  points.RemoveAll();
  for (const double s : at)
  {
    int segment = 0;
    double xyz[3];
    loop->GetCoorOnTess(s, segment, xyz);
    for (const double c : xyz)
      points.Append(c);
  }
  ASSERT_EQ(VyrQelCompatibleWeldServices::ComputeCoordinates(loop, points, ordered), S_OK);
  ASSERT_EQ(ordered->Size(), 15);
  const int order[5] = {3, 0, 1, 2, 3};
  for (int k = 0; k < 5; ++k)
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ((*ordered)[3 * k + c], points[3 * order[k] + c]) << k;
  delete ordered;
}

TEST(CompatibleWeldServices, ASetWhoseNodesCameEarlierGetsANullEntry)
{
  PolylineWire line({{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}});
  VyrQelTessCurve* curve = line.wire->GetCurve(0.05);
  Nodes nodes;
  std::vector<VyrQelNode*> row;
  for (const double x : {0.0, 50.0, 100.0})
    row.push_back(nodes.Add({x, 0.0, 0.0}));
  VyrQelListOfFEEntities sets;
  sets.Append(nodes.Set(row));
  sets.Append(nodes.Set({row[2], row[0]}));  // nothing new
  sets.Append(nodes.Set({row[1], nodes.Add({75.0, 0.0, 0.0})}));
  VyrQelArrayOfPtr* lists = nullptr;
  ASSERT_EQ(VyrQelCompatibleWeldServices::ComputeCoordinates(curve, &sets, lists), S_OK);
  ASSERT_NE(lists, nullptr);
  ASSERT_EQ(lists->Size(), 3);
  ASSERT_NE((*lists)[1], nullptr);
  EXPECT_EQ(static_cast<VyrRawColldouble*>((*lists)[1])->Vector(), RowAlongX({0.0, 50.0, 100.0}).Vector());
  EXPECT_EQ((*lists)[2], nullptr);
  ASSERT_NE((*lists)[3], nullptr);
  EXPECT_EQ(static_cast<VyrRawColldouble*>((*lists)[3])->Vector(), RowAlongX({75.0}).Vector());
  for (int i = 1; i <= lists->Size(); ++i)
    delete static_cast<VyrRawColldouble*>((*lists)[i]);
  delete lists;
}

// -- Target seeding of an overlap ----------------------------------------------------------------------

TEST(CompatibleWeldChecker, ASharedRunPastAClosedWeldsOriginKeepsTheTargetNodesOnIt)
{
  PolylineWire square({{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 40.0, 0.0}, {0.0, 40.0, 0.0}, {0.0, 0.0, 0.0}});
  constexpr double kSeed = 20.0;
  VyrQelTessCurve* curve = square.wire->GetCurve(0.005 * kSeed);
  ASSERT_NE(curve, nullptr);
  const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
  ASSERT_NEAR(length, 160.0, 1e-3);
  auto at = [&](double s) {
    int segment = 0;
    Point p;
    curve->GetCoorOnTess(s, segment, p.data());
    return p;
  };
  Nodes nodes;
  // The shared chain: a node every 10 from the origin; its run from 140 round to 20 wraps.
  std::vector<VyrQelNode*> shared;
  for (double s = 0.0; s < 159.0; s += 10.0)
    shared.push_back(nodes.Add(at(s)));
  // The target: a node every 5, half-way between the shared ones.
  std::vector<VyrQelNode*> target;
  for (double s = 2.5; s < 160.0; s += 5.0)
    target.push_back(nodes.Add(at(s)));
  VyrRawCollint common;
  common.Append(14);
  common.Append(2);

  VyrQelCompatibleWeldChecker checker;
  VyrRawColldouble points, abscissas, overlap;
  ASSERT_EQ(VyrTestCompatibleWeldAccess::TargetSeeding(checker, square.wire, square.wire, nodes.Set(shared), kSeed,
                                                       common, nodes.Set(target), points, abscissas, overlap),
            S_OK);
  auto has = [&](double s) {
    const Point p = at(s);
    for (int k = 0; k + 3 <= points.Size(); k += 3)
      if (std::hypot(points[k + 1] - p[0], points[k + 2] - p[1], points[k + 3] - p[2]) < 1e-6)
        return true;
    return false;
  };
  // Inside the shared stretch the target's own nodes are breaks; outside it, they are not.
  for (const double s : {7.5, 12.5, 147.5, 152.5})
    EXPECT_TRUE(has(s)) << s;
  for (const double s : {47.5, 82.5, 117.5})
    EXPECT_FALSE(has(s)) << s;
  EXPECT_EQ(overlap.Size(), 6);
  ASSERT_EQ(abscissas.Size(), 2);
  EXPECT_NEAR(abscissas[1], 140.0 / length, 1e-6);
  EXPECT_NEAR(abscissas[2], 20.0 / length, 1e-6);

  // A seed of 0 gives no element size to seed with.
  EXPECT_EQ(VyrTestCompatibleWeldAccess::TargetSeeding(checker, square.wire, square.wire, nodes.Set(shared), 0.0,
                                                       common, nodes.Set(target), points, abscissas, overlap),
            E_INVALIDARG);
}

// -- The checker on host parts -------------------------------------------------------------------------

namespace
{
constexpr const char* kWeldSpecType = "VyrQelExternalCurveWeldLocalSpec";

// What the host's connection object answers: one side along one edge, and a simulated seeding on
// each parent at that parent's spacing; a parent whose spacing differs from the first parent's gets
// status 1 (the connection cannot seed it compatibly).
class ConnectionDouble final : public VyrIQelTopologyConnectionServices
{
public:
  explicit ConnectionDouble(VyrQelPath* edge) : _edge(edge) { _edge->AddRef(); }
  ~ConnectionDouble() override { _edge->Release(); }

  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelTopologyConnectionServices || iid == IID_VyrBaseUnknown)
    {
      AddRef();
      *out = static_cast<VyrIQelTopologyConnectionServices*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

  // Connections that share a pool seed the same nodes where their seedings meet on a part.
  using Pool = std::map<std::pair<VyrIQelMeshPart*, long>, VyrQelNode*>;
  void SharePool(Pool* pool) { _pool = pool; }

  void AddParent(VyrIQelMeshPart* part, VyrQelPath* support, double spacing)
  {
    _parents.Append(part);
    _spacings[part] = {support, spacing};
  }

  unsigned char IsSelfWelded() override { return 0; }
  int IsConnectionValid() override { return 1; }
  // Two sides: the connector's sides are the edge and `other`; its supports name the reference side.
  void SetTwoSides(VyrQelPath* other, VyrQelPath* reference)
  {
    _other = other;
    _reference = reference;
  }

  HRESULT GetConnectorSupports(VyrBaseUnknown*, VyrQelListOfPath& supports, VyrQelPath*, int& count) override
  {
    supports.RemoveAll();
    supports.Append(_reference ? _reference : _edge);
    count = 1;
    return S_OK;
  }
  HRESULT GetConnectorSupports(VyrQelPath*, int&, VyrQelListOfPath[2]) override { return E_NOTIMPL; }
  HRESULT GetConnectorSides(VyrQelPath*, int& count, VyrQelListOfPath sides[2]) override
  {
    count = _other ? 2 : 1;
    sides[0].RemoveAll();
    sides[0].Append(_edge);
    if (_other)
    {
      sides[1].RemoveAll();
      sides[1].Append(_other);
    }
    return S_OK;
  }
  HRESULT ComputeConnectorSupports(VyrBaseUnknown*, VyrQelListOfPath[2], VyrQelPath*, int&) override
  {
    return E_NOTIMPL;
  }
  HRESULT GetConnectorGeometry(VyrQelPath*, VyrQelListOfPath&, VyrQelListOfPath[2], double&) override
  {
    return E_NOTIMPL;
  }
  HRESULT SimulateSeeding(VyrBaseUnknown*, VyrIQelMeshPart* part, VyrQelListOfFEEntities**& nodes,
                          VyrQelGeomWire**& wires, int*& statuses, int& count) override
  {
    const auto found = _spacings.find(part);
    if (found == _spacings.end())
      return E_FAIL;
    const auto [support, spacing] = found->second;
    count = 1;
    nodes = static_cast<VyrQelListOfFEEntities**>(std::malloc(sizeof(VyrQelListOfFEEntities*)));
    wires = static_cast<VyrQelGeomWire**>(std::malloc(sizeof(VyrQelGeomWire*)));
    statuses = static_cast<int*>(std::malloc(sizeof(int)));
    wires[0] = EdgeWire();
    auto* set = new VyrQelFEEntities(support, VyrQelFEEntityType::Nodes);
    for (double x = 0.0; x <= 100.0 + 1e-9; x += spacing)
    {
      const double xyz[3] = {x, 0.0, 0.0};
      VyrQelNode*& node = Pooled(part, x);
      if (!node)
        part->GetMesh()->CreateNode(part, xyz, node);
      set->AddNodes(1, &node);
    }
    nodes[0] = new VyrQelListOfFEEntities();
    nodes[0]->Append(set);
    set->Release();
    statuses[0] = spacing == _spacings[_parents[1]].second ? 0 : 1;
    return S_OK;
  }
  HRESULT GetConnectorParameters(int&, int&, int&, double&, double&) override { return E_NOTIMPL; }
  HRESULT GetMeshPartContext(VyrIQelMeshPart* part, VyrBaseUnknown*& context) override
  {
    part->AddRef();
    context = part;
    return S_OK;
  }
  HRESULT GetParentMeshParts(VyrIQelMeshPart*, VyrQelListOfMeshPart& parents) override
  {
    for (VyrIQelMeshPart* parent : _parents)
      parents.Append(parent);
    return S_OK;
  }
  HRESULT ClassifyConnector(VyrQelPath*, VyrQelListOfPath&, int&) override { return E_NOTIMPL; }
  HRESULT GetRowDescription(int&, int&, int&, double&, double&) override { return E_NOTIMPL; }

private:
  // The wire of the edge, as the checker builds it (one reference for the caller).
  VyrQelGeomWire* EdgeWire()
  {
    VyrListPtrVyrCell cells;
    VyrQelListOfPath paths;
    VyrQelListOfPath edges;
    edges.Append(_edge);
    VyrQelCompatibleWeldChecker::GetCellsAndSupports(edges, cells, paths);
    VyrQelGeomOperCreateWire builder;
    builder.Initialize(cells, paths, nullptr);
    builder.Compute(0.0);
    VyrQelGeomWire* wire = builder.GetWireAt(0);
    wire->AddRef();
    return wire;
  }

  VyrQelNode*& Pooled(VyrIQelMeshPart* part, double x)
  {
    static VyrQelNode* fresh = nullptr;
    fresh = nullptr;
    return _pool ? (*_pool)[{part, std::lround(1000.0 * x)}] : fresh;
  }

  VyrQelPath* _edge;
  VyrQelPath* _other = nullptr;
  VyrQelPath* _reference = nullptr;
  Pool* _pool = nullptr;
  VyrQelListOfMeshPart _parents;
  std::map<VyrIQelMeshPart*, std::pair<VyrQelPath*, double>> _spacings;
};

// Two parts on one plate welded along its edge y = 0 by one connection, each with its own seeding.
struct WeldedPlates
{
  // `order` is the element order of the left plate.
  WeldedPlates(double leftSpacing, double rightSpacing, int order = 1)
      : left(VyrBodyBuilder::Rectangle(100.0, 50.0), "left", 10.0, VyrHostShape::QuadDominant, order),
        right(left, "right", 10.0)
  {
    VyrTestDeclareSpecificationType(kWeldSpecType);
    VyrListPtrVyrCell edges;
    left.Body()->GetAllCells(edges, 1);
    for (VyrCell* edge : edges)
    {
      VyrMathBox box;
      edge->GetBoundingBox(box);
      if (std::fabs(box.GetLow()[1]) < 1e-6 && std::fabs(box.GetHigh()[1]) < 1e-6)
        edgePath = VyrQelPathServices::BuildSubPath(left.Support(), edge);
    }
    EXPECT_NE(edgePath, nullptr);
    connection = new ConnectionDouble(edgePath);
    connection->AddParent(left.Part(), left.Support(), leftSpacing);
    connection->AddParent(right.Part(), right.Support(), rightSpacing);
    connector = new VyrQelPath(std::vector<VyrBaseUnknown*>{connection});
    left.Part()->GetMeshManager()->CreateMeshPart("weld", "Connection", nullptr, connectionPart);
    connectionPart->SetSupport(connector);
    for (VyrTestHostPart* host : {&left, &right})
    {
      VyrIQelLocalSpecification* spec = host->Create(kWeldSpecType, "Topology");
      EXPECT_NE(spec, nullptr);
      spec->SetAttribute("Type", 3);
      spec->SetAttribute("SizeValue", 10.0);
      VyrQelListOfPath connectors;
      connectors.Append(connector);
      spec->AddSupports("ConnectorList", connectors);
    }
  }
  ~WeldedPlates()
  {
    connectionPart->Release();
    connector->Release();
    connection->Release();
    edgePath->Release();
  }

  VyrTestHostPart left;
  VyrTestHostPart right;
  VyrQelPath* edgePath = nullptr;
  ConnectionDouble* connection = nullptr;
  VyrQelPath* connector = nullptr;
  VyrIQelMeshPart* connectionPart = nullptr;
};
}  // namespace

TEST(CompatibleWeldChecker, PartsSeedingOneWireDifferentlyMakeOneNotCompatibleRecord)
{
  for (const double rightSpacing : {10.0, 12.5})
  {
    SCOPED_TRACE(rightSpacing);
    const bool differ = rightSpacing != 10.0;
    WeldedPlates plates(10.0, rightSpacing);
    VyrQelCompatibleWeldChecker checker;
    ASSERT_EQ(checker.Initialize(plates.left.Part()->GetMeshManager()), S_OK);
    VyrQelListOfMeshPart impacted;
    ASSERT_EQ(checker.Execute(impacted), S_OK);

    // Both parts weld on the same wire: one record, holding both.
    ASSERT_NE(checker.GetReferenceWire(0), nullptr);
    EXPECT_EQ(checker.GetReferenceWire(1), nullptr);
    EXPECT_NEAR(checker.GetReferenceWire(0)->GetLength(), 100.0, 1e-6);
    EXPECT_EQ(checker.GetNumberOfNotCompatibleWeld(), differ ? 1 : 0);

    VyrQelListOfMeshPart parts;
    VyrQelListOfPath paths;
    ASSERT_EQ(checker.GetImpacted(parts, paths), S_OK);
    if (!differ)
    {
      EXPECT_EQ(parts.Size(), 0);
      EXPECT_EQ(impacted.Size(), 0);
      continue;
    }
    ASSERT_EQ(parts.Size(), 2);
    EXPECT_EQ(parts[1], plates.left.Part());
    EXPECT_EQ(parts[2], plates.right.Part());
    ASSERT_EQ(paths.Size(), 1);
    EXPECT_EQ(paths[1], plates.connector);
    ASSERT_EQ(impacted.Size(), 1);
    EXPECT_EQ(impacted[1], plates.connectionPart);

    VyrQelArrayOfPtr wires, entities, coordinates, abscissas;
    VyrQelListOfMeshPart recordParts;
    VyrListValVyrBaseUnknown_var specifications;
    VyrQelListOfPath recordPaths;
    int position = 7;
    ASSERT_EQ(checker.GetNotCompatibleWeldAt(0, wires, recordParts, specifications, recordPaths, entities,
                                             coordinates, abscissas, position),
              S_OK);
    EXPECT_EQ(position, 0);
    ASSERT_EQ(coordinates.Size(), 2);
    // Each entry's nodes lie on the weld in its order, at the part's own spacing.
    for (int k = 1; k <= 2; ++k)
    {
      const auto* lists = static_cast<VyrQelArrayOfPtr*>(coordinates[k]);
      ASSERT_EQ(lists->Size(), 1);
      const auto* row = static_cast<VyrRawColldouble*>((*lists)[1]);
      const double spacing = k == 1 ? 10.0 : rightSpacing;
      ASSERT_EQ(row->Size(), 3 * (static_cast<int>(std::lround(100.0 / spacing)) + 1));
      for (int p = 0; p < row->Size() / 3; ++p)
        EXPECT_NEAR((*row)[3 * p + 1], p * spacing, 1e-9);
    }
    EXPECT_EQ(checker.GetNotCompatibleWeldAt(1, wires, recordParts, specifications, recordPaths, entities,
                                             coordinates, abscissas, position),
              E_INVALIDARG);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(wires.Size(), 0);

    // Every connection of a welded part is recorded on it.
    VyrQelListOfMeshPart* connections = nullptr;
    ASSERT_EQ(checker.GetConnectionMeshparts(plates.right.Part(), connections), S_OK);
    ASSERT_NE(connections, nullptr);
    EXPECT_EQ(connections->Size(), 1);
  }
}

// A parent out of the thickness model that does not allow compatible seeding, or a null parent,
// keeps the connection's parents from being checked; the connection is still listed on its parents.
TEST(CompatibleWeldChecker, ParentsThatRefuseCompatibleSeedingAreNotChecked)
{
  struct Case
  {
    const char* what;
    bool outOfModel;
    bool compatibleSeeding;
    bool nullParent;
    int records;
  };
  const Case cases[] = {
      {"in the thickness model", false, false, false, 1},
      {"out of the model, compatible seeding refused", true, false, false, 0},
      {"out of the model, compatible seeding allowed", true, true, false, 1},
      {"a null parent", false, false, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    WeldedPlates plates(10.0, 12.5);
    plates.right.Part()->SetNotInThicknessModel(c.outOfModel ? 1 : 0);
    VyrIQelMeshPartPrivate_var(plates.right.Part())->SetCompatibleSeeding(c.compatibleSeeding);
    if (c.nullParent)
      plates.connection->AddParent(nullptr, nullptr, 10.0);
    VyrQelCompatibleWeldChecker checker;
    ASSERT_EQ(checker.Initialize(plates.left.Part()->GetMeshManager()), S_OK);
    ASSERT_EQ(checker.Execute(), S_OK);
    EXPECT_EQ(checker.GetNumberOfNotCompatibleWeld(), c.records);
    for (VyrIQelMeshPart* parent : {plates.left.Part(), plates.right.Part()})
    {
      VyrQelListOfMeshPart* connections = nullptr;
      ASSERT_EQ(checker.GetConnectionMeshparts(parent, connections), S_OK);
      ASSERT_NE(connections, nullptr);
      ASSERT_EQ(connections->Size(), 1);
      EXPECT_EQ((*connections)[1], plates.connectionPart);
    }
  }
}

TEST(CompatibleWeldChecker, AListedConnectionWithoutSupportDoesNotStopTheOthers)
{
  WeldedPlates plates(10.0, 12.5);
  VyrIQelMeshPart* bare = nullptr;
  ASSERT_EQ(plates.left.Part()->GetMeshManager()->CreateMeshPart("bare", "Connection", nullptr, bare), S_OK);
  VyrQelListOfMeshPart listed;
  listed.Append(bare);
  listed.Append(plates.connectionPart);
  VyrQelCompatibleWeldChecker checker;
  ASSERT_EQ(checker.InitializeWithMeshParts(listed), S_OK);
  VyrQelListOfMeshPart* connections = nullptr;
  ASSERT_EQ(checker.GetConnectionMeshparts(plates.left.Part(), connections), S_OK);
  ASSERT_NE(connections, nullptr);
  EXPECT_EQ((*connections)[1], plates.connectionPart);
  ASSERT_EQ(checker.Execute(), S_OK);
  EXPECT_EQ(checker.GetNumberOfNotCompatibleWeld(), 1);

  VyrQelListOfMeshPart none;
  EXPECT_EQ(checker.InitializeWithMeshParts(none), E_FAIL);
  EXPECT_EQ(checker.GetNumberOfNotCompatibleWeld(), 1);  // an empty list leaves the state as it was
  bare->Release();
}

// A connection whose connection object names no parent is told and welds nothing: the plates are
// checked through their own weld only, and it is listed on neither of them.
TEST(CompatibleWeldChecker, AConnectionWithoutParentsIsToldAndWeldsNothing)
{
  WeldedPlates plates(10.0, 12.5);
  auto* orphan = new ConnectionDouble(plates.edgePath);
  auto* orphanPath = new VyrQelPath(std::vector<VyrBaseUnknown*>{orphan});
  VyrIQelMeshPart* orphanPart = nullptr;
  ASSERT_EQ(plates.left.Part()->GetMeshManager()->CreateMeshPart("orphan", "Connection", nullptr, orphanPart), S_OK);
  orphanPart->SetSupport(orphanPath);

  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  VyrQelCompatibleWeldChecker checker;
  const HRESULT initialised = checker.Initialize(plates.left.Part()->GetMeshManager());
  const std::string trace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  ASSERT_EQ(initialised, S_OK);
  EXPECT_NE(trace.find("VyrQelCompatibleWeldChecker::Initialize: No parents mesh parts for meshPart="), std::string::npos)
      << trace;
  // Only the plates' weld is accepted.
  const std::string accepted = "VyrQelCompatibleWeldChecker::IsValid meshPart=";
  const std::size_t first = trace.find(accepted);
  EXPECT_NE(first, std::string::npos) << trace;
  EXPECT_EQ(trace.find(accepted, first + 1), std::string::npos) << trace;

  ASSERT_EQ(checker.Execute(), S_OK);
  EXPECT_EQ(checker.GetNumberOfNotCompatibleWeld(), 1);
  for (VyrIQelMeshPart* parent : {plates.left.Part(), plates.right.Part()})
  {
    VyrQelListOfMeshPart* connections = nullptr;
    ASSERT_EQ(checker.GetConnectionMeshparts(parent, connections), S_OK);
    ASSERT_NE(connections, nullptr);
    ASSERT_EQ(connections->Size(), 1);
    EXPECT_EQ((*connections)[1], plates.connectionPart);
  }
  orphanPart->Release();
  orphanPath->Release();
  orphan->Release();
}

// A connector of two sides gives both sides' wires, flagged as a pair, the one its supports name
// first; the check simulates the pair together.
TEST(CompatibleWeldChecker, AConnectorOfTwoSidesGivesTheirWiresReferenceFirst)
{
  WeldedPlates plates(10.0, 10.0);
  VyrQelPath* top = nullptr;
  VyrListPtrVyrCell edges;
  plates.left.Body()->GetAllCells(edges, 1);
  for (VyrCell* edge : edges)
  {
    VyrMathBox box;
    edge->GetBoundingBox(box);
    if (std::fabs(box.GetLow()[1] - 50.0) < 1e-6 && std::fabs(box.GetHigh()[1] - 50.0) < 1e-6)
      top = VyrQelPathServices::BuildSubPath(plates.left.Support(), edge);
  }
  ASSERT_NE(top, nullptr);
  for (const bool topFirst : {false, true})
  {
    SCOPED_TRACE(topFirst ? "the top edge named" : "the bottom edge named");
    plates.connection->SetTwoSides(top, topFirst ? top : plates.edgePath);
    VyrQelCompatibleWeldChecker checker;
    int count = 0;
    VyrQelArrayOfPtr wires;
    unsigned char twoWires = 0;
    ASSERT_EQ(checker.ComputeWires(plates.left.Part(), plates.connector, count, wires, twoWires), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(twoWires, 1);
    ASSERT_EQ(wires.Size(), 2);
    for (int w = 1; w <= 2; ++w)
    {
      auto* wire = static_cast<VyrQelGeomWire*>(wires[w]);
      EXPECT_NEAR(wire->GetLength(), 100.0, 1e-6);
      const bool isTop = (w == 1) == topFirst;
      ASSERT_EQ(wire->GetCells().Size(), 1);
      VyrMathBox box;
      wire->GetCells()[1]->GetBoundingBox(box);
      EXPECT_NEAR(box.GetLow()[1], isTop ? 50.0 : 0.0, 1e-6) << w;
      wire->Release();
    }

    // The check simulates both sides at once and records the weld where the seeding runs along
    // the first of them: the bottom edge, which the connection seeds; on the top edge it seeds
    // nothing, and nothing is recorded.
    VyrQelCompatibleWeldChecker run;
    ASSERT_EQ(run.Initialize(plates.left.Part()->GetMeshManager()), S_OK);
    ASSERT_EQ(run.Execute(), S_OK);
    EXPECT_EQ(run.GetReferenceWire(0) != nullptr, !topFirst);
    EXPECT_EQ(run.GetNumberOfNotCompatibleWeld(), 0);
  }
  plates.connection->SetTwoSides(nullptr, nullptr);
  top->Release();
}

// In second order the chain is walked through the middle nodes of the edges, which the node set then
// leaves out: every other node along the edge.
TEST(CompatibleWeldChecker, TheMeshedNodesAlongAWeldComeInOneChain)
{
  for (const int order : {1, 2})
  {
    SCOPED_TRACE(order);
    WeldedPlates plates(10.0, 10.0, order);
    ASSERT_TRUE(SUCCEEDED(plates.left.Mesh()));
    ASSERT_GT(plates.left.Elements(), 0);
    VyrQelCompatibleWeldChecker checker;
    ASSERT_EQ(checker.Initialize(plates.left.Part()->GetMeshManager()), S_OK);
    int count = 0;
    VyrQelArrayOfPtr wires;
    unsigned char twoWires = 0;
    ASSERT_EQ(checker.ComputeWires(plates.left.Part(), plates.connector, count, wires, twoWires), S_OK);
    ASSERT_EQ(count, 1);
    auto* wire = static_cast<VyrQelGeomWire*>(wires[1]);
    VyrQelListOfFEEntities* entities = nullptr;
    int differing = 1;
    ASSERT_EQ(VyrTestCompatibleWeldAccess::MeshNodes(checker, wire, plates.left.Part(), entities, differing),
              S_OK);
    ASSERT_NE(entities, nullptr);
    EXPECT_EQ(differing, 0);
    ASSERT_EQ(entities->Size(), 1);
    // The part's nodes on the edge y = 0, end to end along it.
    std::vector<double> expected;
    for (const auto& p : plates.left.Nodes())
      if (std::fabs(p[1]) < 1e-9)
        expected.push_back(p[0]);
    std::sort(expected.begin(), expected.end());
    if (order == 2)
    {
      ASSERT_EQ(expected.size() % 2, 1u);
      std::vector<double> ends;
      for (std::size_t k = 0; k < expected.size(); k += 2)
        ends.push_back(expected[k]);
      expected = ends;
    }
    VyrQelFEEntities* chain = (*entities)[1];
    ASSERT_EQ(chain->GetNumberOfEntities(), static_cast<int>(expected.size()));
    std::vector<double> along;
    for (int k = 0; k < chain->GetNumberOfEntities(); ++k)
      along.push_back(chain->GetNodes()[k]->GetCoordinates()[0]);
    if (along.front() > along.back())
      std::reverse(along.begin(), along.end());
    EXPECT_EQ(along, expected);
    delete entities;
    wire->Release();
  }
}

TEST(CompatibleWeldServices, WeldSpecificationsGiveTheirSeedAndTheirRowHeights)
{
  VyrTestDeclareSpecificationType(kWeldSpecType);
  {
    VyrTestHostPart host(VyrBodyBuilder::Rectangle(100.0, 50.0), "seeded", 10.0);
    struct SeedCase
    {
      const char* name;
      int type;
      const char* attribute;  // null: none is set
      double value;
      double expected;
    };
    const std::vector<SeedCase> cases = {
        {"a number of elements", 2, "NbElementsValue", 12.0, -12.0},
        {"a size", 3, "SizeValue", 5.0, 5.0},
    };
    for (const SeedCase& c : cases)
    {
      SCOPED_TRACE(c.name);
      VyrIQelLocalSpecification* spec = host.Create(kWeldSpecType, "Topology");
      ASSERT_NE(spec, nullptr);
      spec->SetAttribute("Type", c.type);
      if (c.type == 2)
        spec->SetAttribute(c.attribute, static_cast<int>(c.value));
      else
        spec->SetAttribute(c.attribute, c.value);
      double seed = 0.0;
      EXPECT_EQ(VyrQelCompatibleWeldServices::GetSpecificationSeed(host.Part(), spec, seed), S_OK);
      EXPECT_EQ(seed, c.expected);
    }
    // A size that was never given: the read fails and the seed stays "none".
    VyrIQelLocalSpecification* unsized = host.Create(kWeldSpecType, "Topology");
    ASSERT_NE(unsized, nullptr);
    unsized->SetAttribute("Type", 3);
    double seed = 0.0;
    EXPECT_TRUE(FAILED(VyrQelCompatibleWeldServices::GetSpecificationSeed(host.Part(), unsized, seed)));
    EXPECT_EQ(seed, std::numeric_limits<double>::max());
    // Any other type takes the part's own mesh size.
    VyrIQelLocalSpecification* other = host.Create(kWeldSpecType, "Topology");
    ASSERT_NE(other, nullptr);
    other->SetAttribute("Type", 1);
    double size = 0.0;
    const HRESULT read = host.Part()->GetParameter("Mesh", "MeshSizeValue", size);
    EXPECT_EQ(VyrQelCompatibleWeldServices::GetSpecificationSeed(host.Part(), other, seed), read);
    if (SUCCEEDED(read))
    {
      EXPECT_EQ(seed, size);
    }
    EXPECT_EQ(VyrQelCompatibleWeldServices::GetSpecificationSeed(nullptr, other, seed), E_INVALIDARG);
  }

  // Each specification: its NbRows (none when negative) and its heights.
  struct Spec
  {
    int rows;
    std::vector<double> heights;
  };
  struct HeightCase
  {
    const char* name;
    std::vector<Spec> specs;
    HRESULT result;
    std::vector<double> expected;  // empty: no list comes out
  };
  const std::vector<HeightCase> cases = {
      {"one row has no height", {{1, {}}}, S_OK, {}},
      {"equal heights count once", {{3, {2.0, 2.0}}}, S_OK, {2.0}},
      {"four rows give three heights", {{4, {1.0, 2.0, 3.0}}}, S_OK, {1.0, 2.0, 3.0}},
      {"heights of several specifications", {{3, {2.0, 4.0}}, {2, {4.0}}}, S_OK, {2.0, 4.0}},
      {"a height that is not positive", {{3, {2.0, 0.0}}}, E_FAIL, {}},
      {"a bad specification before a good one", {{3, {2.0, -1.0}}, {2, {5.0}}}, S_OK, {5.0}},
      {"a good specification before a bad one", {{2, {5.0}}, {3, {2.0, -1.0}}}, E_FAIL, {}},
      {"a missing row count", {{2, {5.0}}, {-1, {}}}, E_FAIL, {}},
  };
  for (const HeightCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHostPart host(VyrBodyBuilder::Rectangle(100.0, 50.0), "welded", 10.0);
    for (const Spec& s : c.specs)
    {
      VyrIQelLocalSpecification* spec = host.Create(kWeldSpecType, "Topology");
      ASSERT_NE(spec, nullptr);
      if (s.rows >= 0)
        spec->SetAttribute("NbRows", s.rows);
      const char* names[3] = {"Height1", "Height2", "Height3"};
      for (std::size_t k = 0; k < s.heights.size(); ++k)
        spec->SetAttribute(names[k], s.heights[k]);
    }
    VyrRawColldouble* heights = nullptr;
    const HRESULT result = VyrQelCompatibleWeldServices::GetSpecificationsHeights(host.Part(), heights);
    EXPECT_EQ(FAILED(result), FAILED(c.result)) << std::hex << result;
    if (c.expected.empty())
    {
      EXPECT_EQ(heights, nullptr);
    }
    else
    {
      ASSERT_NE(heights, nullptr);
      EXPECT_EQ(heights->Vector(), c.expected);
    }
    delete heights;
  }
  VyrRawColldouble* heights = nullptr;
  EXPECT_EQ(VyrQelCompatibleWeldServices::GetSpecificationsHeights(nullptr, heights), E_INVALIDARG);
}

TEST(CompatibleWeldChecker, WeldsWhoseSeedingsShareMeshEdgesGetTargetSeedingsAndOverlapData)
{
  // A second weld along the plate's far edge y = 50, whose connection seeds the parts on the nodes
  // that the first one seeds: both welds' node chains share every edge on each part.
  for (const bool compatibleSeeding : {false, true})
  {
    SCOPED_TRACE(compatibleSeeding ? "both connections allow compatible seeding" : "neither allows it");
    WeldedPlates plates(10.0, 10.0);
    ConnectionDouble::Pool pool;
    plates.connection->SharePool(&pool);
    VyrQelPath* farEdge = nullptr;
    VyrListPtrVyrCell edges;
    plates.left.Body()->GetAllCells(edges, 1);
    for (VyrCell* edge : edges)
    {
      VyrMathBox box;
      edge->GetBoundingBox(box);
      if (std::fabs(box.GetLow()[1] - 50.0) < 1e-6 && std::fabs(box.GetHigh()[1] - 50.0) < 1e-6)
        farEdge = VyrQelPathServices::BuildSubPath(plates.left.Support(), edge);
    }
    ASSERT_NE(farEdge, nullptr);
    auto* second = new ConnectionDouble(farEdge);
    second->SharePool(&pool);
    second->AddParent(plates.left.Part(), plates.left.Support(), 10.0);
    second->AddParent(plates.right.Part(), plates.right.Support(), 10.0);
    auto* connector = new VyrQelPath(std::vector<VyrBaseUnknown*>{second});
    VyrIQelMeshPart* connectionPart = nullptr;
    ASSERT_EQ(plates.left.Part()->GetMeshManager()->CreateMeshPart("far weld", "Connection", nullptr, connectionPart),
              S_OK);
    connectionPart->SetSupport(connector);
    for (VyrTestHostPart* host : {&plates.left, &plates.right})
    {
      VyrIQelLocalSpecification* spec = host->Create(kWeldSpecType, "Topology");
      ASSERT_NE(spec, nullptr);
      spec->SetAttribute("Type", 3);
      spec->SetAttribute("SizeValue", 10.0);
      VyrQelListOfPath connectors;
      connectors.Append(connector);
      spec->AddSupports("ConnectorList", connectors);
    }
    for (VyrIQelMeshPart* part : {plates.connectionPart, connectionPart})
    {
      const VyrIQelMeshPartPrivate_var priv(part);
      ASSERT_TRUE(static_cast<bool>(priv));
      priv->SetCompatibleSeeding(compatibleSeeding);
    }

    VyrQelCompatibleWeldChecker checker;
    ASSERT_EQ(checker.Initialize(plates.left.Part()->GetMeshManager()), S_OK);
    ASSERT_EQ(checker.Execute(), S_OK);
    ASSERT_NE(checker.GetReferenceWire(0), nullptr);
    ASSERT_NE(checker.GetReferenceWire(1), nullptr);
    EXPECT_EQ(checker.GetReferenceWire(2), nullptr);
    EXPECT_EQ(checker.GetNumberOfNotCompatibleWeld(), compatibleSeeding ? 0 : 2);

    // Each record overlaps the other once per part whose chains meet, with the shared run's ends.
    for (int r = 0; r < 2; ++r)
    {
      SCOPED_TRACE(r);
      VyrQelArrayOfPtr coordinates;
      VyrRawCollint welds;
      ASSERT_EQ(checker.GetOverlappingInfos(r, coordinates, welds), S_OK);
      EXPECT_EQ(welds.Vector(), std::vector<int>(2, 1 - r));
      ASSERT_EQ(coordinates.Size(), 2);
      for (int k = 1; k <= coordinates.Size(); ++k)
      {
        const auto* ends = static_cast<VyrRawColldouble*>(coordinates[k]);
        ASSERT_EQ(ends->Size(), 6);
        EXPECT_NEAR(std::fabs((*ends)[1] - (*ends)[4]), 100.0, 1e-9);
      }
    }
    if (!compatibleSeeding)
    {
      // The target entries come after the simulated ones: no nodes of their own, the other part's
      // seeding placed on the record's wire, and the shared nodes' abscissas.
      VyrQelArrayOfPtr wires, entities, coordinates, abscissas;
      VyrQelListOfMeshPart parts;
      VyrListValVyrBaseUnknown_var specifications;
      VyrQelListOfPath paths;
      int position = -1;
      ASSERT_EQ(checker.GetNotCompatibleWeldAt(0, wires, parts, specifications, paths, entities, coordinates,
                                               abscissas, position),
                S_OK);
      EXPECT_EQ(position, 0);
      ASSERT_EQ(wires.Size(), 4);
      for (int k = 1; k <= 4; ++k)
      {
        SCOPED_TRACE(k);
        EXPECT_EQ(entities[k] == nullptr, k > 2);
        EXPECT_EQ(abscissas[k] == nullptr, k <= 2);
        if (k <= 2)
          continue;
        for (const double u : *static_cast<VyrRawColldouble*>(abscissas[k]))
          EXPECT_TRUE(u > 0.0 && u < 1.0) << u;
        const auto* lists = static_cast<VyrQelArrayOfPtr*>(coordinates[k]);
        ASSERT_EQ(lists->Size(), 1);
        const auto* row = static_cast<VyrRawColldouble*>((*lists)[1]);
        ASSERT_EQ(row->Size(), 33);
        for (int p = 0; p < 11; ++p)
          EXPECT_NEAR((*row)[3 * p + 1], 10.0 * p, 1e-6);
      }
    }
    connectionPart->Release();
    connector->Release();
    second->Release();
    farEdge->Release();
  }
}

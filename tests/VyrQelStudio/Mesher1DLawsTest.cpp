// The distribution laws of an edge give the edge lengths of their formulas, end at both ends of the
// interval and refuse what cannot be satisfied.
#include "VyrQelErrorServices.h"
#include "VyrQelStMesher1D.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using Mesher = VyrQelStMesher1D;

struct Law
{
  double first = 0.0, last = 0.0, ratio = 0.0, growth = 0.0;
  int n = 0;
};

std::vector<double> Nodes(double* nodes, int count)
{
  const std::unique_ptr<double[]> owned(nodes);
  return std::vector<double>(nodes, nodes + count);
}

void ExpectNodes(const std::vector<double>& got, const std::vector<double>& expected)
{
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 1e-9) << "node " << i;
}

class DistributionLaws : public ::testing::Test
{
protected:
  void TearDown() override { VyrQelErrorServices::ClearReportedErrors(); }
};
}  // namespace

TEST_F(DistributionLaws, ArithmeticGrowsByItsStepAndEndsAtBothEnds)
{
  Law law{.first = 1.0, .last = 3.0};
  double* nodes = nullptr;
  ASSERT_EQ(Mesher::NodesArithmeticalDistribution(0.0, 10.0, law.first, law.last, law.ratio, law.growth,
                                                  law.n, nodes, 0),
            S_OK);
  ExpectNodes(Nodes(nodes, law.n), {0.0, 1.0, 2.5, 4.5, 7.0, 10.0});
  EXPECT_EQ(law.n, 6);
  EXPECT_DOUBLE_EQ(law.growth, 0.5);
}

TEST_F(DistributionLaws, EvenAsksForAnEvenNumberOfEdges)
{
  // 2 L / (first + last) - 0.5 = 4.5: four inner nodes, five edges, made six.
  Law law{.first = 1.0, .last = 3.0};
  double* nodes = nullptr;
  ASSERT_EQ(Mesher::NodesArithmeticalDistribution(0.0, 10.0, law.first, law.last, law.ratio, law.growth,
                                                  law.n, nodes, 1),
            S_OK);
  const std::vector<double> got = Nodes(nodes, law.n);
  EXPECT_EQ(got.size() - 1, 6u);
  EXPECT_DOUBLE_EQ(got.back(), 10.0);
}

TEST_F(DistributionLaws, GeometricAndSymmetricLawsMultiplyByTheirFactor)
{
  Law geometric{.ratio = 4.0, .n = 2};
  double* nodes = nullptr;
  ASSERT_EQ(Mesher::NodesGeometricalDistribution(0.0, 7.0, geometric.first, geometric.last, geometric.ratio,
                                                 geometric.growth, geometric.n, nodes, 0),
            S_OK);
  ExpectNodes(Nodes(nodes, geometric.n), {0.0, 1.0, 3.0, 7.0});
  EXPECT_NEAR(geometric.growth, 2.0, 1e-12);

  Law symmetric{.ratio = 4.0, .n = 4};
  ASSERT_EQ(Mesher::NodesGeoSymOddDistribution(0.0, 10.0, symmetric.first, symmetric.last, symmetric.ratio,
                                               symmetric.growth, symmetric.n, nodes),
            S_OK);
  ExpectNodes(Nodes(nodes, symmetric.n), {0.0, 1.0, 3.0, 7.0, 9.0, 10.0});

  // From the first size alone the factor is found by bisection: 1 + 2 + 4 = 7.
  Law searched{.first = 1.0, .n = 2};
  ASSERT_EQ(Mesher::NodesGeometricalDistribution(0.0, 7.0, searched.first, searched.last, searched.ratio,
                                                 searched.growth, searched.n, nodes, 0),
            S_OK);
  ExpectNodes(Nodes(nodes, searched.n), {0.0, 1.0, 3.0, 7.0});
}

TEST_F(DistributionLaws, ArithmeticSymmetricLawIsAMirror)
{
  Law law{.first = 1.0, .n = 4};
  double* nodes = nullptr;
  ASSERT_EQ(
      Mesher::NodesAriSymOddDistribution(0.0, 10.0, law.first, law.last, law.ratio, law.growth, law.n, nodes),
      S_OK);
  // Five edges 1, 2.25, 3.5, 2.25, 1.
  ExpectNodes(Nodes(nodes, law.n), {0.0, 1.0, 3.25, 6.75, 9.0, 10.0});
}

TEST_F(DistributionLaws, GeometricRefusesWhatIsUniform)
{
  const Law cases[] = {{.first = 2.0, .last = 2.0}, {.ratio = 1.0, .n = 3}};
  for (Law law : cases)
  {
    double* nodes = nullptr;
    EXPECT_EQ(Mesher::NodesGeometricalDistribution(0.0, 10.0, law.first, law.last, law.ratio, law.growth,
                                                   law.n, nodes, 0),
              E_INVALIDARG);
    EXPECT_EQ(nodes, nullptr);
  }
}

TEST_F(DistributionLaws, ProgressiveLaw)
{
  struct Case
  {
    const char* name;
    int law;
    int symmetric;
    Law given;
    std::vector<double> nodes;
    double growth;
    int even = 0;
  };
  const double sixth = 10.0 / 6.0;
  const Case cases[] = {
      {"uniform geometric", 1, 0, {.first = 2.5, .ratio = 1.0}, {0.0, 2.5, 5.0, 7.5, 10.0}, 1.0},
      {"uniform by the last size", 0, 0, {.last = 2.5, .ratio = 1.0}, {0.0, 2.5, 5.0, 7.5, 10.0}, 0.0},
      // Five edges of 2 made even: six.
      {"uniform made even",
       0,
       0,
       {.last = 2.0, .ratio = 1.0},
       {0.0, sixth, 2 * sixth, 3 * sixth, 4 * sixth, 5 * sixth, 10.0},
       0.0,
       1},
      {"uniform already even", 0, 0, {.last = 2.5, .ratio = 1.0}, {0.0, 2.5, 5.0, 7.5, 10.0}, 0.0, 1},
      {"uniform arithmetic", 0, 0, {.first = 2.5, .ratio = 1.0}, {0.0, 2.5, 5.0, 7.5, 10.0}, 0.0},
      {"equal sizes", 1, 0, {.first = 5.0, .last = 5.0}, {0.0, 5.0, 10.0}, 1.0},
      {"symmetric half mirrored", 0, 1, {.first = 2.0, .n = 3}, {0.0, 2.0, 5.0, 8.0, 10.0}, 1.0},
      {"one edge", 0, 0, {.first = 10.0}, {0.0, 10.0}, 0.0},
      {"ratio with no inner node", 1, 0, {.ratio = 2.0}, {0.0, 10.0}, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Law law = c.given;
    double* nodes = nullptr;
    ASSERT_EQ(Mesher::NodesProgressiveDistribution(c.law, c.symmetric, 0.0, 10.0, law.first, law.last,
                                                   law.ratio, law.growth, law.n, nodes, c.even),
              S_OK);
    ExpectNodes(Nodes(nodes, law.n), c.nodes);
    if (!c.symmetric)
    {
      EXPECT_DOUBLE_EQ(law.growth, c.growth);
    }
  }
  EXPECT_EQ(VyrQelErrorServices::GetNumberOfReportedErrors(), 0);
}

TEST_F(DistributionLaws, RefusalsAreReported)
{
  Law law{.first = 11.0};
  double* nodes = nullptr;
  EXPECT_EQ(Mesher::NodesProgressiveDistribution(0, 0, 0.0, 10.0, law.first, law.last, law.ratio, law.growth,
                                                 law.n, nodes, 0),
            E_INVALIDARG);
  EXPECT_EQ(nodes, nullptr);
  EXPECT_EQ(VyrQelErrorServices::GetNumberOfReportedErrors(), 1);

  // A first size equal to the length passes the progressive check and is refused by the law.
  Law full{.first = 10.0, .n = 2};
  EXPECT_EQ(Mesher::NodesProgressiveDistribution(0, 0, 0.0, 10.0, full.first, full.last, full.ratio,
                                                 full.growth, full.n, nodes, 0),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelErrorServices::GetNumberOfReportedErrors(), 2);

  double single = 1.0;
  double* one = &single;
  EXPECT_EQ(Mesher::ReverseDistribution(1, one), E_INVALIDARG);
  EXPECT_EQ(VyrQelErrorServices::GetNumberOfReportedErrors(), 3);

  EXPECT_EQ(Mesher::NodesIsometricalDistribution(-1.0, 0.0, 3, nodes), E_INVALIDARG);
}

TEST_F(DistributionLaws, ReversalReversesTheEdgeLengths)
{
  double values[] = {0.0, 1.0, 3.0, 6.0};
  double* nodes = values;
  ASSERT_EQ(Mesher::ReverseDistribution(4, nodes), S_OK);
  ExpectNodes(std::vector<double>(values, values + 4), {0.0, 3.0, 5.0, 6.0});
}

namespace
{
enum class Kind { Arithmetic, Geometric, ArithmeticSymmetric, GeometricSymmetric };

HRESULT RunLaw(Kind kind, double a, double b, Law& law, double*& nodes)
{
  switch (kind)
  {
  case Kind::Arithmetic:
    return Mesher::NodesArithmeticalDistribution(a, b, law.first, law.last, law.ratio, law.growth, law.n, nodes, 0);
  case Kind::Geometric:
    return Mesher::NodesGeometricalDistribution(a, b, law.first, law.last, law.ratio, law.growth, law.n, nodes, 0);
  case Kind::ArithmeticSymmetric:
    return Mesher::NodesAriSymOddDistribution(a, b, law.first, law.last, law.ratio, law.growth, law.n, nodes);
  default:
    return Mesher::NodesGeoSymOddDistribution(a, b, law.first, law.last, law.ratio, law.growth, law.n, nodes);
  }
}
}  // namespace

// Whichever of first size, last size and ratio is given with the count, every branch of every law
// gives edges that follow its formula: the given sizes at the ends (at the middle for the last size
// of a symmetric law), the step or factor it answers between neighbours, and the whole interval.
TEST_F(DistributionLaws, EveryBranchGivesTheLengthsOfItsFormula)
{
  struct Case
  {
    const char* name;
    Kind kind;
    Law given;
  };
  const Case cases[] = {
      {"arithmetic, count and ratio", Kind::Arithmetic, {.ratio = 3.0, .n = 3}},
      {"arithmetic, count and first", Kind::Arithmetic, {.first = 1.0, .n = 4}},
      {"arithmetic, count and last", Kind::Arithmetic, {.last = 1.0, .n = 4}},
      {"arithmetic, ratio and last", Kind::Arithmetic, {.last = 4.0, .ratio = 2.0}},
      {"geometric, count and ratio", Kind::Geometric, {.ratio = 8.0, .n = 3}},
      {"geometric, count and first", Kind::Geometric, {.first = 0.5, .n = 4}},
      {"geometric, count and last", Kind::Geometric, {.last = 0.5, .n = 4}},
      {"geometric, first and last", Kind::Geometric, {.first = 0.5, .last = 3.0}},
      {"arithmetic symmetric, ratio", Kind::ArithmeticSymmetric, {.ratio = 3.0, .n = 4}},
      {"arithmetic symmetric, first", Kind::ArithmeticSymmetric, {.first = 1.0, .n = 6}},
      {"arithmetic symmetric, last", Kind::ArithmeticSymmetric, {.last = 3.0, .n = 4}},
      {"geometric symmetric, ratio", Kind::GeometricSymmetric, {.ratio = 9.0, .n = 4}},
      {"geometric symmetric, first", Kind::GeometricSymmetric, {.first = 0.5, .n = 4}},
      {"geometric symmetric, last", Kind::GeometricSymmetric, {.last = 0.5, .n = 6}},
  };
  constexpr double a = 2.0;
  constexpr double b = 14.0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Law law = c.given;
    double* nodes = nullptr;
    ASSERT_EQ(RunLaw(c.kind, a, b, law, nodes), S_OK);
    const std::vector<double> got = Nodes(nodes, law.n);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front(), a);
    EXPECT_EQ(got.back(), b);
    if (c.given.n > 0)
    {
      EXPECT_EQ(static_cast<int>(got.size()), c.given.n + 2);
    }
    std::vector<double> edges;
    for (std::size_t i = 1; i < got.size(); ++i)
      edges.push_back(got[i] - got[i - 1]);
    const bool symmetric = c.kind == Kind::ArithmeticSymmetric || c.kind == Kind::GeometricSymmetric;
    const bool arithmetic = c.kind == Kind::Arithmetic || c.kind == Kind::ArithmeticSymmetric;
    const std::size_t middle = edges.size() / 2;
    // A symmetric law grows up to its middle edge and mirrors itself after it.
    const std::size_t growing = symmetric ? middle : edges.size() - 1;
    for (std::size_t i = 0; i < growing; ++i)
    {
      const double between = arithmetic ? edges[i + 1] - edges[i] : edges[i + 1] / edges[i];
      EXPECT_NEAR(between, law.growth, 1e-9) << "edge " << i;
    }
    for (std::size_t i = 0; symmetric && i < edges.size(); ++i)
      EXPECT_NEAR(edges[i], edges[edges.size() - 1 - i], 1e-9) << "edge " << i;
    const double lastEdge = symmetric ? edges[middle] : edges.back();
    EXPECT_NEAR(law.ratio, law.last / law.first, 1e-9);
    // With the count given, the sizes answered are those placed and what was given is met exactly;
    // without it they are the given ones completed, and the count is rounded.
    if (c.given.n > 0)
    {
      EXPECT_NEAR(edges.front(), law.first, 1e-9);
      EXPECT_NEAR(lastEdge, law.last, 1e-9);
      if (c.given.first > 0.0)
      {
        EXPECT_NEAR(edges.front(), c.given.first, 1e-9);
      }
      if (c.given.last > 0.0)
      {
        EXPECT_NEAR(lastEdge, c.given.last, 1e-9);
      }
      if (c.given.ratio > 0.0)
      {
        EXPECT_NEAR(lastEdge / edges.front(), c.given.ratio, 1e-9);
      }
    }
  }
}

// Without a count, sizes too large for the interval still give one inner node: the rounded count
// is raised to one, and the placed edges add up to the interval.
TEST_F(DistributionLaws, SizesTooLargeForTheIntervalStillGiveOneInnerNode)
{
  struct Case
  {
    const char* name;
    Kind kind;
    Law given;
    std::vector<double> nodes;
    double growth;
  };
  // On [0, 10] with first 6 and last 9: 2 L / (first + last) - 0.5 = 0.83 for the arithmetic law,
  // ln(1.5) / ln(4 / 1) + 0.5 = 0.79 for the geometric one; both round to no inner node.
  const Case cases[] = {
      {"arithmetic", Kind::Arithmetic, {.first = 6.0, .last = 9.0}, {0.0, 3.5, 10.0}, 3.0},
      {"geometric", Kind::Geometric, {.first = 6.0, .last = 9.0}, {0.0, 4.0, 10.0}, 1.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Law law = c.given;
    double* nodes = nullptr;
    ASSERT_EQ(RunLaw(c.kind, 0.0, 10.0, law, nodes), S_OK);
    EXPECT_EQ(law.n, 3);
    ExpectNodes(Nodes(nodes, law.n), c.nodes);
    EXPECT_NEAR(law.growth, c.growth, 1e-12);
    EXPECT_DOUBLE_EQ(law.ratio, 1.5);
  }
}

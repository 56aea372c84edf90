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
  };
  const Case cases[] = {
      {"uniform geometric", 1, 0, {.first = 2.5, .ratio = 1.0}, {0.0, 2.5, 5.0, 7.5, 10.0}, 1.0},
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
                                                   law.ratio, law.growth, law.n, nodes, 0),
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

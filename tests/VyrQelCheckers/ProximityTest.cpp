// Proximity sizes: parallel plates get the gap over the number of elements across it, far plates and
// lone sheets keep the maximal size, tiny sizes go back to it, smoothing bounds the growth; and the
// helper imposes the sizes of a box's support on a studio.
#include "VyrIQelSizeMap.h"
#include "VyrQelBodySizeAdvisor.h"
#include "VyrQelProximityChecker.h"
#include "VyrQelProximityHelper.h"
#include "VyrQelProximitySizeMap.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Unit squares in planes z = heights[p], each as an n x n grid of right triangles.
struct Plates
{
  Plates(std::vector<double> heights, int n)
  {
    for (double z : heights)
    {
      const int first = static_cast<int>(coordinates.size() / 3);
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
          coordinates.insert(coordinates.end(), {double(i) / n, double(j) / n, z});
      auto at = [&](int i, int j) { return first + j * (n + 1) + i; };
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
          triangles.insert(triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
          triangles.insert(triangles.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
  }
  int Nodes() const { return static_cast<int>(coordinates.size() / 3); }
  int Trias() const { return static_cast<int>(triangles.size() / 3); }

  std::vector<float> Sizes(VyrQelProximityChecker& checker, unsigned char smooth, const float* seeds = nullptr)
  {
    EXPECT_EQ(checker.Init(Nodes(), coordinates.data(), Trias(), triangles.data(), 0, nullptr, seeds), S_OK);
    EXPECT_EQ(checker.Check(smooth), S_OK);
    float* sizes = nullptr;
    EXPECT_EQ(checker.GetSizes(sizes), S_OK);
    std::vector<float> kept(sizes, sizes + Nodes());
    delete[] sizes;
    return kept;
  }

  std::vector<double> coordinates;
  std::vector<int> triangles;
};
}  // namespace

TEST(ProximityChecker, AGapGetsItsWidthOverTheElementsAcrossIt)
{
  struct Case
  {
    const char* name;
    std::vector<double> heights;
    float expected;  // the size of every node
  };
  const Case cases[] = {
      {"lone sheet", {0.0}, 1.0f},
      {"plates 0.3 apart", {0.0, 0.3}, 0.1f},
      {"plates beyond 3 maximal sizes", {0.0, 3.5}, 1.0f},
      {"plates so close that the size is tiny", {0.0, 0.002}, 1.0f},  // 0.002 / 3 is below 0.001
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Plates plates(c.heights, 2);
    VyrQelProximityChecker checker(1.0, 1.2, 30.0, 3);
    for (float size : plates.Sizes(checker, 0))
      EXPECT_NEAR(size, c.expected, 1e-6);
  }
  // A seed below the maximal size is kept when no proximity asks for less.
  Plates lone({0.0}, 1);
  VyrQelProximityChecker checker(1.0, 1.2, 30.0, 3);
  const float seeds[4] = {0.5f, 2.0f, 1.0f, 1.0f};
  const std::vector<float> sizes = lone.Sizes(checker, 0, seeds);
  EXPECT_FLOAT_EQ(sizes[0], 0.5f);
  EXPECT_FLOAT_EQ(sizes[1], 1.0f);
}

TEST(ProximityChecker, EdgesAcrossAGapCountButThePiecesOfOnePolylineDoNot)
{
  // A unit square of 4 x 4 triangles. Its bottom edge alone, as a chain of four pieces: no gap.
  Plates plate({0.0}, 4);
  const int bottom[8] = {0, 1, 1, 2, 2, 3, 3, 4};
  VyrQelProximityChecker lone(1.0, 1.2, 30.0, 3);
  ASSERT_EQ(lone.Init(plate.Nodes(), plate.coordinates.data(), plate.Trias(), plate.triangles.data(), 4, bottom,
                      nullptr),
            S_OK);
  ASSERT_EQ(lone.Check(0), S_OK);
  float* sizes = nullptr;
  ASSERT_EQ(lone.GetSizes(sizes), S_OK);
  for (int i = 0; i < plate.Nodes(); ++i)
    EXPECT_FLOAT_EQ(sizes[i], 1.0f) << i;
  delete[] sizes;

  // The whole border, four chains meeting at corners: each side faces the opposite one 1 away, so the
  // border nodes get 1 / 3 and the inner nodes keep the maximal size.
  std::vector<int> border;
  auto at = [](int i, int j) { return j * 5 + i; };
  for (int k = 0; k < 4; ++k)
    border.insert(border.end(), {at(k, 0), at(k + 1, 0), at(k, 4), at(k + 1, 4), at(0, k), at(0, k + 1), at(4, k),
                                 at(4, k + 1)});
  VyrQelProximityChecker framed(1.0, 1.2, 30.0, 3);
  ASSERT_EQ(framed.Init(plate.Nodes(), plate.coordinates.data(), plate.Trias(), plate.triangles.data(),
                        static_cast<int>(border.size() / 2), border.data(), nullptr),
            S_OK);
  ASSERT_EQ(framed.Check(0), S_OK);
  ASSERT_EQ(framed.GetSizes(sizes), S_OK);
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
    {
      const bool onBorder = i == 0 || i == 4 || j == 0 || j == 4;
      EXPECT_NEAR(sizes[at(i, j)], onBorder ? 1.0 / 3.0 : 1.0, 1e-6) << i << " " << j;
    }
  delete[] sizes;
}

TEST(ProximityChecker, SmoothingBoundsTheGrowthAlongEdges)
{
  // One right triangle with unit legs; node 0 starts small.
  const double coordinates[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int triangle[3] = {0, 1, 2};
  const float seeds[3] = {0.1f, 1.0f, 1.0f};
  struct Case
  {
    double ratio;
    float legs;  // the size at the ends of the legs from node 0
  };
  // A ratio below 1 is taken as 1: the small size spreads unchanged. With 1.5 it grows by half the leg.
  for (const Case& c : {Case{0.8, 0.1f}, Case{1.0, 0.1f}, Case{1.5, 0.6f}})
  {
    SCOPED_TRACE(c.ratio);
    VyrQelProximityChecker checker(1.0, c.ratio, 30.0, 3);
    ASSERT_EQ(checker.Init(3, coordinates, 1, triangle, 0, nullptr, seeds), S_OK);
    ASSERT_EQ(checker.Check(1), S_OK);
    float* sizes = nullptr;
    ASSERT_EQ(checker.GetSizes(sizes), S_OK);
    EXPECT_FLOAT_EQ(sizes[0], 0.1f);
    EXPECT_NEAR(sizes[1], c.legs, 1e-6);
    EXPECT_NEAR(sizes[2], c.legs, 1e-6);
    delete[] sizes;
  }
}

TEST(ProximityChecker, RefusesBadInput)
{
  VyrQelProximityChecker checker(1.0, 1.2, 30.0, 3);
  EXPECT_EQ(checker.Check(0), E_UNEXPECTED);
  float* sizes = nullptr;
  EXPECT_EQ(checker.GetSizes(sizes), E_FAIL);
  const double coordinates[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int triangle[3] = {0, 1, 2};
  EXPECT_EQ(checker.Init(0, coordinates, 1, triangle, 0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(checker.Init(3, coordinates, 1, nullptr, 0, nullptr, nullptr), E_INVALIDARG);
  // Every edge of no length: nothing to size a grid by.
  EXPECT_EQ(checker.Init(3, coordinates, 1, triangle, 0, nullptr, nullptr), E_FAIL);
}

TEST(ProximityHelper, ImposesTheSizesOfABoxOnTheStudio)
{
  VyrTestStudio test;
  auto support = VyrTestSupportOf(VyrTestBodies::Box(), 2.5);
  ASSERT_TRUE(support);
  test.studio->SetGeomSupport(support.get());
  {
    VyrQelProximityHelper helper(test.studio, 10.0, 1.2, 3);
    EXPECT_EQ(helper.UpdateSizeMap(), E_UNEXPECTED);
    ASSERT_EQ(helper.Check(1), S_OK);
    ASSERT_EQ(helper.UpdateSizeMap(), S_OK);
  }
  VyrIQelSizeMap* map = test.studio->GetSizeMap();
  ASSERT_NE(map, nullptr);
  // The box is 10 across in x: its x faces face each other 10 apart, and 3 elements go across.
  double smallest = 1e300;
  double largest = 0.0;
  for (int i = 0; i < support->GetNumberOfNodes(); ++i)
  {
    double size = 0.0;
    ASSERT_EQ(map->GetSizeOnNode(i, size), S_OK);
    smallest = std::min(smallest, size);
    largest = std::max(largest, size);
  }
  EXPECT_NEAR(smallest, 10.0 / 3.0, 1e-5);
  EXPECT_LE(largest, 10.0 + 1e-9);

  // Every side between two faces of the box is a sharp edge, gathered once although both of its
  // triangles meet it.
  int sidesBetweenFaces = 0;
  int nbFaces = 0;
  VyrQelTessFace** faces = support->GetAllFaces(nbFaces);
  for (int f = 0; f < nbFaces; ++f)
    for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
      for (const VyrQelTessTriangle* across : faces[f]->GetTriangles()[t].neighbours)
        if (across && across->face != faces[f])
          ++sidesBetweenFaces;
  ASSERT_GT(sidesBetweenFaces, 0);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  {
    VyrQelProximityHelper again(test.studio, 10.0, 1.2, 3);
    EXPECT_EQ(again.Check(0), S_OK);
  }
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  EXPECT_NE(traced.find("    _NbEdges = " + std::to_string(sidesBetweenFaces / 2) + "\n"), std::string::npos)
      << traced;
  test.studio->SetSizeMap(nullptr);
  test.studio->SetGeomSupport(nullptr);

  VyrQelProximityHelper none(nullptr, 10.0, 1.2, 3);
  EXPECT_EQ(none.Check(1), E_UNEXPECTED);
  double size = 0.0;
  EXPECT_EQ(VyrQelProximityHelper::GetRecommendedSize(VyrTestBodies::Box(), size), S_OK);
  EXPECT_NEAR(size, 2.0, 1e-6);  // the box's 10 over 5
  EXPECT_EQ(VyrQelProximityHelper::GetRecommendedSize(nullptr, size), E_INVALIDARG);
}

// Faces that meet in one plane share sides but no sharp edge: the checker gets none.
TEST(ProximityHelper, FacesMeetingFlatGiveNoSharpEdge)
{
  VyrTestStudio test;
  auto support = VyrTestSupportOf(VyrTestBodies::FoldBack(40.0), 2.5);
  ASSERT_TRUE(support);
  int sidesBetweenFaces = 0;
  int nbFaces = 0;
  VyrQelTessFace** faces = support->GetAllFaces(nbFaces);
  for (int f = 0; f < nbFaces; ++f)
    for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
      for (const VyrQelTessTriangle* across : faces[f]->GetTriangles()[t].neighbours)
        if (across && across->face != faces[f])
          ++sidesBetweenFaces;
  ASSERT_GT(sidesBetweenFaces, 0);

  test.studio->SetGeomSupport(support.get());
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  {
    VyrQelProximityHelper helper(test.studio, 10.0, 1.2, 3);
    EXPECT_EQ(helper.Check(0), S_OK);
  }
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  EXPECT_NE(traced.find("    _NbEdges = 0\n"), std::string::npos) << traced;
  test.studio->SetSizeMap(nullptr);
  test.studio->SetGeomSupport(nullptr);
}

namespace
{
// A size map that answers no size: 0 at even nodes, a failure at odd ones.
class SizelessMap final : public VyrQelProximitySizeMap
{
public:
  using VyrQelProximitySizeMap::VyrQelProximitySizeMap;
  HRESULT GetSizeOnNode(int node, double& size) override
  {
    size = 0.0;
    return node % 2 == 0 ? S_OK : E_FAIL;
  }
};
}  // namespace

// The studio's size map seeds every node: a node where it answers no size above 0 starts from the
// maximal size, as without a map, and a smaller size given everywhere bounds the result.
TEST(ProximityHelper, TheStudiosSizeMapSeedsTheNodesAndASizeOfZeroIsNone)
{
  VyrTestStudio test;
  auto support = VyrTestSupportOf(VyrTestBodies::Box(), 2.5);
  ASSERT_TRUE(support);
  test.studio->SetGeomSupport(support.get());
  const int nbNodes = support->GetNumberOfNodes();
  // The sizes the helper imposes, starting from a studio map that gives `seed` at every node (none
  // for a negative seed, no size for a seed of 0).
  auto imposed = [&](double seed) {
    if (seed >= 0.0)
    {
      VyrQelProximitySizeMap* seeds = seed > 0.0 ? new VyrQelProximitySizeMap(support.get(), 10.0)
                                                 : new SizelessMap(support.get(), 10.0);
      for (int i = 0; i < nbNodes; ++i)
        seeds->SetSizeOnNode(i, seed);
      test.studio->SetSizeMap(seeds);
      seeds->Release();
    }
    else
      test.studio->SetSizeMap(nullptr);
    std::vector<double> sizes;
    {
      VyrQelProximityHelper helper(test.studio, 10.0, 1.2, 3);
      EXPECT_EQ(helper.Check(0), S_OK);
      EXPECT_EQ(helper.UpdateSizeMap(), S_OK);
    }
    VyrIQelSizeMap* map = test.studio->GetSizeMap();
    for (int i = 0; map && i < nbNodes; ++i)
    {
      double size = 0.0;
      EXPECT_EQ(map->GetSizeOnNode(i, size), S_OK);
      sizes.push_back(size);
    }
    return sizes;
  };
  const std::vector<double> unseeded = imposed(-1.0);
  ASSERT_EQ(static_cast<int>(unseeded.size()), nbNodes);
  const std::vector<double> zero = imposed(0.0);
  ASSERT_EQ(zero.size(), unseeded.size());
  for (std::size_t i = 0; i < zero.size(); ++i)
    EXPECT_NEAR(zero[i], unseeded[i], 1e-9) << i;
  // The box's gap gives 10 / 3 across x; a seed of 1 is smaller everywhere.
  const std::vector<double> small = imposed(1.0);
  ASSERT_EQ(small.size(), unseeded.size());
  for (const double size : small)
    EXPECT_NEAR(size, 1.0, 1e-6);
  test.studio->SetSizeMap(nullptr);
  test.studio->SetGeomSupport(nullptr);
}

TEST(ProximityHelper, IsTheAdvisorThatTheGeometryAsksForTheSizeOfABody)
{
  // The tessellated supports cap their step with what the registered advisor recommends.
  const VyrQelBodySizeAdvisor* advisor = VyrQelBodySizeAdvisor::Get();
  ASSERT_NE(advisor, nullptr);
  double size = 0.0;
  EXPECT_EQ(advisor->GetRecommendedSize(VyrTestBodies::Box(), size), S_OK);
  EXPECT_NEAR(size, 2.0, 1e-6);  // the box's 10 over 5
  EXPECT_EQ(advisor->GetRecommendedSize(nullptr, size), E_INVALIDARG);
}

// Building supports from the small test bodies: areas, stitching, boxes, genus; and the errors of a
// support that cannot be built.
#include "GeometryFixtures.h"
#include "VyrMathBox.h"
#include "VyrQelTessCurve.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace GeometryFixtures;

namespace
{
constexpr double kSag = 0.05;

// Euler characteristic V - E + F of the stitched support, edges counted by node numbers.
int Euler(VyrQelTessSupport& support)
{
  std::set<std::pair<int, int>> edges;
  std::set<int> nodes;
  int triangles = 0;
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  for (int f = 0; f < count; ++f)
  {
    if (!faces[f])
      continue;
    for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
    {
      const VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
      ++triangles;
      for (int i = 0; i < 3; ++i)
      {
        const int a = triangle.nodes[i]->number;
        const int b = triangle.nodes[(i + 1) % 3]->number;
        nodes.insert(a);
        edges.insert({std::min(a, b), std::max(a, b)});
      }
    }
  }
  return static_cast<int>(nodes.size()) - static_cast<int>(edges.size()) + triangles;
}
}  // namespace

TEST(TessSupportBuild, AreasOfTheSmallBodies)
{
  for (const VyrTestBodies::Named& named : VyrTestBodies::SmallBodies())
  {
    if (named.area <= 0.0)
      continue;
    SCOPED_TRACE(named.name);
    BuiltSupport built = Build(named.build(), kSag);
    ASSERT_EQ(built.built, S_OK);
    EXPECT_EQ(built.support->GetBuildState(), VyrQelTessBuildState::Finished);
    // Chords lie inside a curved surface: the tessellated area falls short by at most a few sags.
    EXPECT_NEAR(Area(*built.support), named.area, 0.01 * named.area);
    EXPECT_GT(built.support->GetNbTriangles(), 0);
  }
}

TEST(TessSupportBuild, ClosedBodiesAreStitchedWatertight)
{
  for (auto [name, body] : {std::pair{"box", VyrTestBodies::Box()}, std::pair{"sphere", VyrTestBodies::Sphere()}})
  {
    SCOPED_TRACE(name);
    BuiltSupport built = Build(body, kSag);
    ASSERT_EQ(built.built, S_OK);
    EXPECT_EQ(built.support->GetBoundarySize(), 0);
    EXPECT_EQ(Euler(*built.support), 2);
    unsigned char exact = 0;
    EXPECT_EQ(built.support->GetBodyGenus(exact), 0);
    EXPECT_EQ(exact, 1);
    int count = 0;
    VyrQelTessFace** faces = built.support->GetAllFaces(count);
    EXPECT_EQ(built.support->GetGenus(count, faces), 0);
  }
}

TEST(TessSupportBuild, BoxOfTheBox)
{
  BuiltSupport built = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(built.built, S_OK);
  const VyrMathBox box = built.support->Get3DBoundingBox(0);
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  const double expected[6] = {0, 10, 0, 20, 0, 30};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(limits[k], expected[k], 1e-5);
}

TEST(TessSupportBuild, OpenSheetKeepsItsBoundaryAndCurves)
{
  BuiltSupport built = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(built.built, S_OK);
  EXPECT_GT(built.support->GetBoundarySize(), 0);
  int curves = 0;
  VyrQelTessCurve** all = built.support->GetAllCurves(curves);
  ASSERT_EQ(curves, 4);
  double perimeter = 0.0;
  for (int c = 0; c < curves; ++c)
  {
    EXPECT_EQ(all[c]->GetKind(), VyrQelTessCurve::OnTriangles);
    perimeter += all[c]->GetLength(-1);
  }
  EXPECT_NEAR(perimeter, 300.0, 1e-3);
}

TEST(TessSupportBuild, RefusesWhatCannotBeBuilt)
{
  VyrQelTessSupport empty;
  EXPECT_EQ(empty.SetSupport(nullptr), E_FAIL);
  EXPECT_EQ(empty.SetParameters(0.0, 0.1, 1.0, 0, 0.0, 1.0), E_FAIL);
  BuiltSupport built = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(built.built, S_OK);
  // A support is built once.
  EXPECT_EQ(built.support->SetParameters(0.0, kSag, 1.0, 0, 0.0, 1.0), E_FAIL);
}

// The mesh length that the global specifications suit to a curvature radius, on the loaded plate.
#include "LoadedTopology.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MeshSizeOfRadius, HalfCircleUpToTheSagThenTheArcOfTheSagThenTheArcOfTheTopologySize)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  const VyrQelTopGlobalSpecifications* specs = plate.Manager()->GetMeshSpecs();
  ASSERT_NE(specs, nullptr);
  const double sag = specs->GetSag();
  const double size = specs->GetMaxSize();
  const double maxRadius = specs->GetMaxRadius();
  const double minLength = specs->GetMinLength();
  ASSERT_GT(sag, 0.0);
  ASSERT_GT(maxRadius, 2.0 * sag);

  // Up to the sag, half the circle, but never below the minimum length (here half the circle of the
  // sag: the simplification size is under twice the sag).
  EXPECT_DOUBLE_EQ(specs->ComputeMeshSize(sag), sag * M_PI);
  EXPECT_DOUBLE_EQ(minLength, sag * M_PI);
  EXPECT_DOUBLE_EQ(specs->ComputeMeshSize(0.5 * sag), minLength);

  // Between the sag and the largest radius: the arc whose sag is the specifications' sag.
  for (double radius : {2.0 * sag, 0.5 * (sag + maxRadius), 0.999 * maxRadius})
  {
    SCOPED_TRACE(radius);
    const double length = specs->ComputeMeshSize(radius);
    EXPECT_NEAR(radius * (1.0 - std::cos(length / (2.0 * radius))), sag, 1e-9 * radius);
  }
  // From the largest radius on: the arc whose chord is the topology size.
  for (double radius : {maxRadius, 10.0 * maxRadius})
  {
    SCOPED_TRACE(radius);
    const double length = specs->ComputeMeshSize(radius);
    EXPECT_NEAR(2.0 * radius * std::sin(length / (2.0 * radius)), size, 1e-9 * size);
  }
  // The two forms meet at the largest radius.
  EXPECT_NEAR(specs->ComputeMeshSize(0.999999 * maxRadius), specs->ComputeMeshSize(maxRadius), 1e-4 * size);
}

// The quad-split method refuses what it cannot work with before it touches the face.
#include "VyrEQelFrontStSpec.h"
#include "VyrQelF2DMesher.h"
#include "VyrTestBoundaryMesh.h"

#include <gtest/gtest.h>

TEST(QuadSplit, RefusesAMissingBoundaryMesherOrSize)
{
  VyrTestBoundaryMesh boundary;
  VyrQelF2DMesher mesher;
  int status = -1;
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadSplit(nullptr, &mesher, 10.0, nullptr, nullptr, status), E_INVALIDARG);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnly(&boundary, nullptr, 10.0, nullptr, status), E_INVALIDARG);
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(&boundary, &mesher, 0.0, nullptr, status), E_INVALIDARG);
  // A boundary mesh of no partition.
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnly(&boundary, &mesher, 10.0, nullptr, status), E_FAIL);
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadSplit(&boundary, &mesher, 10.0, nullptr, nullptr, status), E_FAIL);
}

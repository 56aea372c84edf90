// The quad-split method: what it refuses before it touches the face, and a face it fills with
// quadrangles only.
#include "VyrEQelFrontStSpec.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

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

TEST(QuadSplit, ASquareIsMeshedInQuadranglesOnlyBySplittingACoarseMesh)
{
  // A 20 x 20 square bounded by one closed edge meshed every 2.5: the coarse mesh at 5 split into
  // quadrangles fills it with 64 of them and no triangle.
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  ASSERT_NE(support, nullptr);
  VyrTestStudio test;
  test.studio->SetGeomSupport(support.get());
  ASSERT_EQ(test.studio->SetMeshSize(2.5), S_OK);
  ASSERT_EQ(VyrQelStudioOfMeshServices::SetCriteria(test.studio, 0), S_OK);
  auto* specs = new VyrQelStSpecsManager();
  ASSERT_EQ(specs->Initialize(test.studio), S_OK);
  specs->Release();  // the studio keeps it

  // One closed edge whose curve runs round the square through its nodes, every 2.5.
  const std::vector<std::array<double, 3>> square = VyrTestRectangle(20.0, 20.0, 2.5);
  ASSERT_EQ(square.size(), 32u);
  std::vector<double> xyz;
  for (std::size_t i = 0; i <= square.size(); ++i)
    xyz.insert(xyz.end(), square[i % square.size()].begin(), square[i % square.size()].end());
  auto* curve = new VyrQelTessCurve(static_cast<int>(square.size() + 1), xyz.data(), 1, nullptr);
  curve->SetClose();
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(2);
  edge->Initialize(test.studio, 0, nullptr, nullptr);
  edge->Release();
  edge->SetGeometry(curve);
  curve->Release();
  VyrTestBoundaryMesh* boundary = nullptr;
  VyrQelExtIStPartition2D* face =
      VyrTestMeshedContourFace(test, *specs, support.get(), edge, square, boundary);
  ASSERT_NE(face, nullptr);

  VyrQelF2DMesher mesher;
  int status = -1;
  ASSERT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(boundary, &mesher, 2.5, nullptr, status), S_OK);
  EXPECT_EQ(status, 0);
  int triangles = 0;
  int quadrangles = 0;
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    (element->GetNbOfFathers() == 3 ? triangles : quadrangles) += 1;
  EXPECT_EQ(triangles, 0);
  EXPECT_EQ(quadrangles, 64);
  // Every element is sound, and the mesh is one disc: V - E + F = 1.
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    EXPECT_EQ(element->Check(), 0);
  const int nodes = static_cast<int>(test.studio->GetNumberOf(VyrQelStTypeNode));
  const int edges = static_cast<int>(test.studio->GetNumberOf(VyrQelStTypeEdge));
  EXPECT_EQ(nodes - edges + triangles + quadrangles, 1);
  EXPECT_EQ(nodes, 81);
  test.studio->Remove();
}

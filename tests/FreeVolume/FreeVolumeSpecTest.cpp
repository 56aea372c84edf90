// The host's free volume specifications fill a studio volume over the face meshes of a box: the face
// meshes stay, quadrangles among them carry pyramids, every cell turns positively and the cells fill
// the box.
#include "VyrHostFreeVolumeStSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"

#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace
{
double Tetra(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c, const VyrMathVector& d)
{
  return ((b - a) ^ (c - a)) * (d - a) / 6.0;
}

// The export takes an element's edges in the order of its connectivity: edge k joins the ends of
// the connectivity's local edge k.
void ExpectEdgesInConnectivityOrder(const VyrQelStObject* element)
{
  VyrQelStListOfObjects nodes;
  VyrQelStListOfObjects edges;
  ASSERT_EQ(element->GetNodesAndEdges(nodes, edges), S_OK);
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  ASSERT_NE(connectivity, nullptr);
  ASSERT_EQ(edges.GetNumberOf(), connectivity->GetNumberOfEdges());
  for (int k = 0; k < edges.GetNumberOf(); ++k)
  {
    int count = 0;
    const int* local = nullptr;
    ASSERT_EQ(connectivity->GetEdgeNodes(k, count, local), S_OK);
    short n = 0;
    VyrQelStObject** ends = edges[k]->GetFathers(n);
    ASSERT_EQ(n, 2);
    const VyrQelStObject* a = nodes[local[0]];
    const VyrQelStObject* b = nodes[local[count - 1]];
    EXPECT_TRUE((ends[0] == a && ends[1] == b) || (ends[0] == b && ends[1] == a)) << "edge " << k;
  }
}
}  // namespace

TEST(FreeVolumeSpec, FillsABoxOverItsFaceMeshes)
{
  EXPECT_EQ(VyrHostFreeVolumeStSpec::MeshVolume(nullptr, VyrFreeVolumeMesher::Kind::Tetrahedra, 5.0),
            E_INVALIDARG);
  const struct
  {
    const char* lateType;
    VyrHostShape shape;
  } cases[] = {{"VyrQelTetMesherSpecObj", VyrHostShape::Triangles},
               {"VyrQelHybridMesherSpecObj", VyrHostShape::Quadrangles},
               // Quadrangles that a tetrahedral volume meets (a hexahedral neighbour's faces, a
               // feature rule's rows) are kept and carry pyramids.
               {"VyrQelTetMesherSpecObj", VyrHostShape::Quadrangles}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    VyrHostOptions options;
    options.Size = 5.0;
    options.Shape = c.shape;
    VyrTestOpenStudio open(VyrTestBodies::Box().Get(), options);
    ASSERT_NE(open.studio, nullptr);
    ASSERT_EQ(open.faces.size(), 6u);
    std::vector<VyrIQelStPartition*> fathers = open.faces;
    std::vector<int> orientations(fathers.size(), 1);
    auto* volume = new VyrQelExtIStPartition3D();
    volume->SetTag(100000);
    ASSERT_EQ(volume->Initialize(open.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                                 orientations.data()),
              S_OK);
    volume->Release();  // the studio keeps it
    int faceElements = 0;
    for (VyrIQelStPartition* face : open.faces)
    {
      VyrQelStListOfObjects elements;
      faceElements += face->GetElements(elements);
    }

    VyrIQelStSpec* spec = open.MakeSpec(volume, options.Size, c.lateType);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->UpdateMesh(volume), S_OK);
    spec->Release();
    EXPECT_EQ(volume->GetMeshState(), VyrQelStMeshMeshed);

    int afterElements = 0;
    for (VyrIQelStPartition* face : open.faces)
    {
      VyrQelStListOfObjects elements;
      afterElements += face->GetElements(elements);
    }
    EXPECT_EQ(afterElements, faceElements) << "the face meshes are kept";
    for (VyrIQelStPartition* face : open.faces)
    {
      VyrQelStListOfObjects elements;
      face->GetElements(elements);
      for (int e = 0; e < elements.GetNumberOf(); ++e)
        ExpectEdgesInConnectivityOrder(elements[e]);
    }

    VyrQelStListOfObjects cells;
    ASSERT_EQ(volume->GetComposition(VyrQelStTypeRegion, cells), S_OK);
    ASSERT_GT(cells.GetNumberOf(), 0);
    double filled = 0.0;
    int pyramids = 0;
    for (int r = 0; r < cells.GetNumberOf(); ++r)
    {
      ExpectEdgesInConnectivityOrder(cells[r]);
      VyrQelStListOfObjects nodes;
      ASSERT_EQ(cells[r]->GetComposition(nodes), S_OK);
      auto at = [&](int i) { return VyrMathVector(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()); };
      if (nodes.GetNumberOf() == 4)
      {
        const double v = Tetra(at(0), at(1), at(2), at(3));
        EXPECT_GT(v, 0.0);
        filled += v;
      }
      else
      {
        ASSERT_EQ(nodes.GetNumberOf(), 5);
        ++pyramids;
        for (int k = 0; k < 4; ++k)
          EXPECT_GT(Tetra(at(k), at((k + 1) % 4), at((k + 3) % 4), at(4)), 0.0);
        filled += Tetra(at(0), at(1), at(2), at(4)) + Tetra(at(0), at(2), at(3), at(4));
      }
    }
    EXPECT_NEAR(filled, 6000.0, 1e-9 * 6000.0);
    EXPECT_EQ(pyramids > 0, c.shape == VyrHostShape::Quadrangles);
  }
}

// On a curved solid the face nodes lie on the tessellation until they are put on the geometry. Once
// the volume is filled its boundary is as it will be written, its nodes on the geometry, and every
// cell is positive with them there.
TEST(FreeVolumeSpec, FillsACurvedSolidOverItsFaceNodesOnTheGeometry)
{
  VyrHostOptions options;
  options.Size = 2.5;
  options.Shape = VyrHostShape::Triangles;
  VyrTestOpenStudio open(VyrTestBodies::Sphere().Get(), options);
  ASSERT_NE(open.studio, nullptr);
  ASSERT_FALSE(open.faces.empty());
  std::vector<VyrIQelStPartition*> fathers = open.faces;
  std::vector<int> orientations(fathers.size(), 1);
  auto* volume = new VyrQelExtIStPartition3D();
  volume->SetTag(100000);
  ASSERT_EQ(volume->Initialize(open.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                               orientations.data()),
            S_OK);
  volume->Release();  // the studio keeps it

  // The face nodes as a surface mesher leaves them on a tessellation: a little inside the sphere,
  // not yet put on it.
  VyrQelStListOfPartitions boundary(10);
  ASSERT_EQ(volume->GetAllFathers(boundary), S_OK);
  int lowered = 0;
  for (VyrIQelStPartition* father : boundary)
    for (VyrQelStObject* object = father && father->GetDimension() <= 2 ? father->GetFirst(VyrQelStTypeNode) : nullptr;
         object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      VyrQelPointOnSupport* position = node->GetPosition();
      ASSERT_NE(position, nullptr);
      const double* xyz = position->GetCoordinates();
      const double inside[3] = {xyz[0] * (1.0 - 2e-5), xyz[1] * (1.0 - 2e-5), xyz[2] * (1.0 - 2e-5)};
      position->SetCoordinates(inside);
      position->ResetProjection();
      node->SetPosition(position);
      ++lowered;
    }
  ASSERT_GT(lowered, 0);

  VyrIQelStSpec* spec = open.MakeSpec(volume, options.Size, "VyrQelTetMesherSpecObj");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->UpdateMesh(volume), S_OK);
  spec->Release();

  for (VyrIQelStPartition* father : boundary)
  {
    if (father->GetDimension() > 2)
      continue;  // the volume itself, whose inner nodes stay where the mesher put them
    int moved = -1;
    ASSERT_TRUE(SUCCEEDED(father->ProjectOnSupport(moved)));
    EXPECT_EQ(moved, 0) << "a node of a partition of dimension " << father->GetDimension()
                        << " is still off the geometry";
  }

  VyrQelStListOfObjects cells;
  ASSERT_EQ(volume->GetComposition(VyrQelStTypeRegion, cells), S_OK);
  ASSERT_GT(cells.GetNumberOf(), 0);
  double filled = 0.0;
  for (int r = 0; r < cells.GetNumberOf(); ++r)
  {
    VyrQelStListOfObjects nodes;
    ASSERT_EQ(cells[r]->GetComposition(nodes), S_OK);
    ASSERT_EQ(nodes.GetNumberOf(), 4);
    auto at = [&](int i) { return VyrMathVector(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()); };
    const double v = Tetra(at(0), at(1), at(2), at(3));
    EXPECT_GT(v, 0.0);
    filled += v;
  }
  // The inscribed polyhedron of the sphere's mesh: a little under 4000π / 3.
  EXPECT_LT(filled, 4000.0 * std::numbers::pi / 3.0);
  EXPECT_GT(filled, 0.97 * 4000.0 * std::numbers::pi / 3.0);
}

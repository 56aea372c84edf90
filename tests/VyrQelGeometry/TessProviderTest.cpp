// The tessellation provider seen through the support it fills: which faces a selection keeps, and
// the curvature it gives the nodes of a curved face.
#include "GeometryFixtures.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace
{
// A support of `body` restricted by a selection (mode, cells), its parameters set.
std::unique_ptr<VyrQelTessSupport> Tessellated(VyrBody_var& body, int mode, const VyrListPtrVyrCell* cells,
                                               int curvatureOption, HRESULT& result)
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  result = VyrQelPathFactory::BuildFromObject(body.operator->(), path);
  if (FAILED(result))
    return support;
  auto* definition = new VyrQelSupportDefinition(path, mode, cells);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  result = support->SetParameters(0.0, 0.05, 0.5, curvatureOption, 0.0, std::atan(1.0));
  if (SUCCEEDED(result))
  {
    ExpectSupportSound(*support);
  }
  return support;
}

std::set<VyrFace*> StoredFaces(const VyrQelTessSupport& support)
{
  std::set<VyrFace*> faces;
  int count = 0;
  VyrQelTessFace** all = support.GetAllFaces(count);
  for (int f = 0; f < count; ++f)
    if (all[f])
      faces.insert(all[f]->GetFace());
  return faces;
}
}  // namespace

TEST(TessProvider, ASelectionFiltersTheFacesOfItsOwnDimensionOnly)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrListPtrVyrCell faces;
  box->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 6);
  struct Case
  {
    int mode;
    int listed;  // the first `listed` faces of the box make the list
    int stored;
  };
  // Mode 2 keeps the listed faces and still the volume (not of the list's dimension); mode 1 leaves
  // the listed ones out; mode 0 ignores the list.
  const Case cases[] = {{2, 2, 2}, {1, 1, 5}, {0, 1, 6}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    VyrListPtrVyrCell list;
    for (int i = 1; i <= c.listed; ++i)
      list.Append(faces[i]);
    HRESULT result = E_FAIL;
    std::unique_ptr<VyrQelTessSupport> support = Tessellated(box, c.mode, &list, 0, result);
    ASSERT_EQ(result, S_OK);
    const std::set<VyrFace*> stored = StoredFaces(*support);
    EXPECT_EQ(static_cast<int>(stored.size()), c.stored);
    for (int i = 1; i <= c.listed; ++i)
      EXPECT_EQ(stored.count(static_cast<VyrFace*>(faces[i])) == 1, c.mode != 1);
  }
}

TEST(TessProvider, ATubeHasTheCurvatureOfItsRadiusAtEveryNode)
{
  VyrBody_var tube = VyrTestBodies::Tube();
  HRESULT result = E_FAIL;
  std::unique_ptr<VyrQelTessSupport> support = Tessellated(tube, 0, nullptr, 1, result);
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(support->GetCurvatureComputation(), 1);
  int count = 0;
  VyrQelTessFace** faces = support->GetAllFaces(count);
  ASSERT_GT(count, 0);
  for (int f = 0; f < count; ++f)
  {
    ASSERT_NE(faces[f], nullptr);
    for (int k = 0; k < faces[f]->GetNumberOfNodes(); ++k)
    {
      const VyrQelTessNode& node = faces[f]->GetNodes()[k];
      EXPECT_NEAR(node.curvature, 0.1, 1e-4);
    }
  }
}

// On the sphere of radius 10 the nodes have the curvature of its radius, except at the poles, where
// the surface's parameters meet: there the surface has no normal, and the nodes keep none.
TEST(TessProvider, ASphereHasTheCurvatureOfItsRadiusAndNoNormalAtItsPoles)
{
  VyrBody_var sphere = VyrTestBodies::Sphere();
  HRESULT result = E_FAIL;
  std::unique_ptr<VyrQelTessSupport> support = Tessellated(sphere, 0, nullptr, 1, result);
  ASSERT_EQ(result, S_OK);
  int count = 0;
  VyrQelTessFace** faces = support->GetAllFaces(count);
  ASSERT_GT(count, 0);
  int poles = 0;
  for (int f = 0; f < count; ++f)
  {
    ASSERT_NE(faces[f], nullptr);
    for (int k = 0; k < faces[f]->GetNumberOfNodes(); ++k)
    {
      const VyrQelTessNode& node = faces[f]->GetNodes()[k];
      if (std::fabs(std::fabs(node.xyz[2]) - 10.0) < 1e-5)
      {
        ++poles;
        EXPECT_EQ(node.Normal().Norm(), 0.0);
      }
      else
      {
        EXPECT_NEAR(node.curvature, 0.1, 1e-4);
        EXPECT_NEAR(node.Normal().Norm(), 1.0, 1e-5);
      }
    }
  }
  EXPECT_GE(poles, 2);
}

// A placed body is tessellated in the global frame: each node of a face and each point of a wire's
// curve is where the placement takes the same node of the body left in place, and the normals of the
// faces turn with the placement.
TEST(TessProvider, APlacedBodyIsStoredWhereItsPlacementPutsIt)
{
  const double shift[3] = {5.0, -2.0, 7.0};
  const VyrMathTransformation placements[] = {
      VyrMathTransformation(VyrMathVector(shift)),
      VyrMathTransformation(VyrMathVector(shift)) *
          VyrMathTransformation(0.5 * 3.14159265358979323846,
                                VyrMathLine(VyrMathPoint(1.0, 2.0, 0.0), VyrMathVector(1.0, 0.0, 1.0))),
  };
  auto build = [](VyrBody_var body, const VyrMathTransformation* placement) {
    auto support = std::make_unique<VyrQelTessSupport>();
    VyrQelPath* path = nullptr;
    EXPECT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
    if (placement)
      path->SetTransformation(*placement);
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    EXPECT_EQ(support->SetParameters(0.0, 0.05, 0.5, 0, 0.0, std::atan(1.0)), S_OK);
    support->UpdateEdges();
    return support;
  };
  for (const VyrMathTransformation& placement : placements)
  {
    VyrBody_var box = VyrTestBodies::Box();
    const std::unique_ptr<VyrQelTessSupport> still = build(box, nullptr);
    const std::unique_ptr<VyrQelTessSupport> placed = build(box, &placement);
    int count = 0;
    int placedCount = 0;
    VyrQelTessFace** faces = still->GetAllFaces(count);
    VyrQelTessFace** placedFaces = placed->GetAllFaces(placedCount);
    ASSERT_EQ(placedCount, count);
    ASSERT_GT(count, 0);
    for (int f = 0; f < count; ++f)
    {
      ASSERT_EQ(placedFaces[f]->GetNumberOfNodes(), faces[f]->GetNumberOfNodes());
      for (int k = 0; k < faces[f]->GetNumberOfNodes(); ++k)
      {
        const VyrQelTessNode& node = faces[f]->GetNodes()[k];
        const VyrQelTessNode& moved = placedFaces[f]->GetNodes()[k];
        const VyrMathPoint where = placement * VyrMathPoint(node.Position());
        const VyrMathVector normal = placement * node.Normal();
        for (int c = 0; c < 3; ++c)
        {
          EXPECT_NEAR(moved.xyz[c], where[c], 1e-4) << f << " " << k;
          EXPECT_NEAR(moved.normal[c], normal[c], 1e-5) << f << " " << k;
        }
      }
    }

    VyrBody_var wire = VyrTestBodies::Wire();
    const std::unique_ptr<VyrQelTessSupport> line = build(wire, nullptr);
    const std::unique_ptr<VyrQelTessSupport> placedLine = build(wire, &placement);
    VyrQelTessCurve** curves = line->GetAllCurves(count);
    VyrQelTessCurve** placedCurves = placedLine->GetAllCurves(placedCount);
    ASSERT_EQ(placedCount, count);
    ASSERT_EQ(count, 2);
    for (int e = 0; e < count; ++e)
    {
      const int n = curves[e]->GetNumberOfPoints();
      ASSERT_EQ(placedCurves[e]->GetNumberOfPoints(), n);
      const float* xyz = curves[e]->GetCoordinates();
      const float* moved = placedCurves[e]->GetCoordinates();
      for (int k = 0; k < n; ++k)
      {
        const VyrMathPoint where = placement * VyrMathPoint(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(moved[3 * k + c], where[c], 1e-4) << e << " " << k;
      }
    }
  }
}

// Of two blocks that share a face, only the second is taken: the shared face, seen first on the
// block left out, is turned over so that it faces out of the taken block like the block's other
// faces, its triangles and its node normals alike.
TEST(TessProvider, ASharedFaceOfATakenVolumeFacesOutOfIt)
{
  struct Case
  {
    VyrBody_var body;
    int volume;        // the one taken, by its number in the body
    double center[3];  // its centre
  };
  const Case cases[] = {
      {VyrBodyBuilder::Box(1.0, 1.0, 1.0), 1, {0.5, 0.5, 0.5}},
      {VyrBodyBuilder::BlockGrid(2.0, 1.0, 1.0, 2, 1, 1), 2, {1.5, 0.5, 0.5}},
  };
  int sides[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
  {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    VyrBody_var body = c.body;
    ASSERT_TRUE(body);
    VyrListPtrVyrCell volumes;
    body->GetAllCells(volumes, 3);
    ASSERT_GE(volumes.Size(), c.volume);
    VyrListPtrVyrCell list;
    list.Append(volumes[c.volume]);
    HRESULT result = E_FAIL;
    std::unique_ptr<VyrQelTessSupport> support = Tessellated(body, 2, &list, 0, result);
    ASSERT_EQ(result, S_OK);
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    ASSERT_EQ(count, 6);
    const VyrMathVector center(c.center[0], c.center[1], c.center[2]);
    for (int f = 0; f < count; ++f)
      for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
      {
        const VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
        const VyrMathVector a = triangle.nodes[0]->Position();
        const VyrMathVector normal =
            (triangle.nodes[1]->Position() - a) ^ (triangle.nodes[2]->Position() - a);
        const VyrMathVector out =
            (a + triangle.nodes[1]->Position() + triangle.nodes[2]->Position()) / 3.0 - center;
        const int side = normal * out > 0.0 ? 1 : -1;
        if (sides[i] == 0)
          sides[i] = side;
        EXPECT_EQ(side, sides[i]) << f << " " << t;
        for (int k = 0; k < 3; ++k)
          EXPECT_GT(side * (triangle.nodes[k]->Normal() * normal), 0.0) << f << " " << t << " " << k;
      }
  }
  EXPECT_EQ(sides[1], sides[0]);
}

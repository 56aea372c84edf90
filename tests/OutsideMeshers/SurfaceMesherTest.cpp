// The host's other surface mesher: its parameters, the border it keeps, and the elements of its
// result at both orders.
#include "VyrMshSurfaceMesher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace
{
// A square of side 100 in z = 0 as two triangles, numbered from 1 as the mesher core numbers.
VyrMshResultMesh* Square(std::uint32_t lastVertex = 4)
{
  // The caller owns the new mesh and gives it up with Release(), as each test does at its end.
  auto* mesh = new VyrMshResultMesh();
  const double corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  for (std::uint32_t i = 0; i < 4; ++i)
  {
    VyrMshVertex vertex;
    vertex.index = i + 1;
    vertex.x = corners[i][0];
    vertex.y = corners[i][1];
    mesh->vertices.push_back(vertex);
  }
  // Both triangles fan out from vertex 1: 1-2-3 and 1-3-4, counter-clockwise, so their signed
  // areas are positive. A lastVertex of 9 makes the second one 1-3-9, which names a vertex the
  // mesh lacks.
  for (const auto& [b, c] : {std::pair<std::uint32_t, std::uint32_t>{2, 3}, {3, lastVertex}})
  {
    VyrMshElement element;
    element.type = 3;
    element.vertices[0] = 1;
    element.vertices[1] = b;
    element.vertices[2] = c;
    mesh->elements.push_back(element);
  }
  return mesh;
}

// Element vertices count from 1 and the array from 0. This needs the vertices stored in order of
// their numbers, and a number from 1 to the vertex count, since nothing is checked here.
const VyrMshVertex& At(const VyrMshResultMesh& mesh, std::uint32_t number)
{
  return mesh.vertices[number - 1];
}

// Sums a fan of triangles around the first corner, in x and y alone; counter-clockwise elements
// come out positive. Triangle 1-2-3 of the square gives 0.5 * (100 * 100 - 0 * 100) = 5000.
double SignedArea(const VyrMshResultMesh& mesh, const VyrMshElement& element, int corners)
{
  double area = 0.0;
  const VyrMshVertex& o = At(mesh, element.vertices[0]);
  for (int k = 1; k + 1 < corners; ++k)
  {
    const VyrMshVertex& b = At(mesh, element.vertices[k]);
    const VyrMshVertex& c = At(mesh, element.vertices[k + 1]);
    area += 0.5 * ((b.x - o.x) * (c.y - o.y) - (b.y - o.y) * (c.x - o.x));
  }
  return area;
}
}  // namespace

TEST(SurfaceMesher, RefusesUnknownParametersAndMeshesNothingWithoutSupportOrSize)
{
  VyrMshSurfaceMesher* mesher = VyrMshSurfaceMesher::Create();
  ASSERT_NE(mesher, nullptr);
  EXPECT_EQ(mesher->SetParameter("Sag", 1.0), E_INVALIDARG);
  EXPECT_EQ(mesher->SetParameter("MeshSize", -1.0), E_INVALIDARG);
  EXPECT_EQ(mesher->SetParameter("ElementType", "Quadrangle"), E_INVALIDARG);
  EXPECT_EQ(mesher->SetParameter("ElementOrder", 3), E_INVALIDARG);
  EXPECT_EQ(mesher->SetMeshSupport(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher->Mesh(), E_UNEXPECTED);
  VyrMshResultMesh* square = Square();
  ASSERT_EQ(mesher->SetMeshSupport(square), S_OK);
  // The support is now set and the refused -1.0 above has left no size behind, so the missing size
  // alone stops the run.
  EXPECT_EQ(mesher->Mesh(), E_UNEXPECTED);  // no mesh size
  EXPECT_EQ(mesher->GetResultMesh(), nullptr);

  // A triangle on a vertex the support does not have.
  VyrMshResultMesh* broken = Square(9);
  // With a valid size in place, the failure below can only come from the support, hence
  // E_INVALIDARG and not E_UNEXPECTED.
  ASSERT_EQ(mesher->SetParameter("MeshSize", 10.0), S_OK);
  ASSERT_EQ(mesher->SetMeshSupport(broken), S_OK);
  EXPECT_EQ(mesher->Mesh(), E_INVALIDARG);
  EXPECT_EQ(mesher->GetResultMesh(), nullptr);
  broken->Release();
  square->Release();
  mesher->Release();
}

TEST(SurfaceMesher, KeepsTheBorderAtTheSizeAndCoversTheSurfaceOnce)
{
  VyrMshResultMesh* square = Square();
  for (const char* type : {"Triangle", "QuadDominant"})
  {
    SCOPED_TRACE(type);
    VyrMshSurfaceMesher* mesher = VyrMshSurfaceMesher::Create();
    ASSERT_EQ(mesher->SetMeshSupport(square), S_OK);
    ASSERT_EQ(mesher->SetParameter("MeshSize", 10.0), S_OK);
    ASSERT_EQ(mesher->SetParameter("MaxSize", 10.0), S_OK);
    ASSERT_EQ(mesher->SetParameter("ElementType", type), S_OK);
    ASSERT_EQ(mesher->Mesh(), S_OK);
    VyrMshResultMesh* result = mesher->GetResultMesh();
    ASSERT_NE(result, nullptr);
    double area = 0.0;
    int quadrangles = 0;
    for (const VyrMshElement& element : result->elements)
    {
      ASSERT_TRUE(element.type == 3 || element.type == 5);
      const int corners = element.type == 3 ? 3 : 4;
      quadrangles += element.type == 5 ? 1 : 0;
      const double own = SignedArea(*result, element, corners);
      // Checked for each element because the sum alone could hide a fault: an inverted element
      // would cancel the area of an overlap.
      EXPECT_GT(own, 0.0);
      area += own;
    }
    EXPECT_NEAR(area, 10000.0, 1e-6 * 10000.0);
    // Works in both directions: the triangle run must hold no quadrangle, the other at least one.
    EXPECT_EQ(quadrangles > 0, std::string(type) == "QuadDominant");
    // The border is the square's, one node every 10.
    std::set<std::pair<long, long>> border;
    // Rounding to whole coordinates in a set makes a node count once, also at a corner, where two
    // sides meet.
    for (const VyrMshVertex& vertex : result->vertices)
      if (vertex.x < 1e-9 || vertex.y < 1e-9 || vertex.x > 100.0 - 1e-9 || vertex.y > 100.0 - 1e-9)
        border.emplace(std::lround(vertex.x), std::lround(vertex.y));
    // Four sides of ten segments each; the corners are shared, so 40 nodes and not 44.
    EXPECT_EQ(border.size(), 40u);
    for (const auto& [x, y] : border)
      EXPECT_TRUE(x % 10 == 0 && y % 10 == 0) << x << " " << y;
    result->Release();
    mesher->Release();
  }
  square->Release();
}

TEST(SurfaceMesher, SecondOrderElementsCarryTheirMiddleNodes)
{
  VyrMshResultMesh* square = Square();
  VyrMshSurfaceMesher* mesher = VyrMshSurfaceMesher::Create();
  mesher->SetMeshSupport(square);
  mesher->SetParameter("MeshSize", 20.0);
  mesher->SetParameter("ElementType", "QuadDominant");
  mesher->SetParameter("ElementOrder", 2);
  ASSERT_EQ(mesher->Mesh(), S_OK);
  VyrMshResultMesh* result = mesher->GetResultMesh();
  ASSERT_NE(result, nullptr);
  int quadrangles = 0;
  for (const VyrMshElement& element : result->elements)
  {
    // At second order, type 4 is the triangle and type 6 the quadrangle, in place of 3 and 5.
    ASSERT_TRUE(element.type == 4 || element.type == 6);
    quadrangles += element.type == 6 ? 1 : 0;
    const int corners = element.type == 4 ? 3 : 4;
    for (int k = 0; k < corners; ++k)
    {
      const VyrMshVertex& a = At(*result, element.vertices[k]);
      // The modulo closes the outline: for a triangle, k = 2 pairs corner 2 with corner 0.
      const VyrMshVertex& b = At(*result, element.vertices[(k + 1) % corners]);
      // Middle nodes follow the corners in edge order, so that last triangle edge has its node in
      // slot 5; a quadrangle uses slots 4 to 7.
      const VyrMshVertex& middle = At(*result, element.vertices[corners + k]);
      EXPECT_NEAR(middle.x, 0.5 * (a.x + b.x), 1e-9);
      EXPECT_NEAR(middle.y, 0.5 * (a.y + b.y), 1e-9);
    }
    if (element.type == 6)
    {
      // Slot 8, after four corners and four middle nodes, is the quadrangle's centre, expected at
      // the mean of its corners.
      const VyrMshVertex& centre = At(*result, element.vertices[8]);
      double x = 0.0;
      double y = 0.0;
      for (int k = 0; k < 4; ++k)
      {
        x += 0.25 * At(*result, element.vertices[k]).x;
        y += 0.25 * At(*result, element.vertices[k]).y;
      }
      EXPECT_NEAR(centre.x, x, 1e-9);
      EXPECT_NEAR(centre.y, y, 1e-9);
    }
  }
  EXPECT_GT(quadrangles, 0);  // both kinds of second-order elements are checked
  result->Release();
  mesher->Release();
  square->Release();
}

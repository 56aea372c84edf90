#include "VyrIsotropicRemesher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{
// A square of side 10 whose border has a node every `step`, all required, fanned from its centre:
// long thin triangles that the remesher must rebuild.
VyrRemeshMesh FannedSquare(double step = 1.0)
{
  VyrRemeshMesh mesh;
  const int perSide = static_cast<int>(std::lround(10.0 / step));
  const auto add = [&](double x, double y) { mesh.vertices.emplace_back(x, y, 0.0); };
  for (int i = 0; i < perSide; ++i) add(i * step, 0.0);
  for (int i = 0; i < perSide; ++i) add(10.0, i * step);
  for (int i = 0; i < perSide; ++i) add(10.0 - i * step, 10.0);
  for (int i = 0; i < perSide; ++i) add(0.0, 10.0 - i * step);
  const int border = static_cast<int>(mesh.vertices.size());
  add(5.0, 5.0);
  for (int i = 0; i < border; ++i)
  {
    mesh.triangles.push_back({i, (i + 1) % border, border});
    mesh.requiredEdges.push_back({i, (i + 1) % border});
  }
  return mesh;
}

// A quarter of a cylinder of radius 20 and length 10, two triangles across, its straight and curved
// borders required with a node every few millimetres.
VyrRemeshMesh CylinderStrip(int arcs, int lengths)
{
  VyrRemeshMesh mesh;
  const double radius = 20.0;
  for (int j = 0; j <= lengths; ++j)
    for (int i = 0; i <= arcs; ++i)
    {
      const double angle = 0.5 * 3.14159265358979323846 * i / arcs;
      mesh.vertices.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 10.0 * j / lengths);
    }
  const auto id = [&](int i, int j) { return j * (arcs + 1) + i; };
  for (int j = 0; j < lengths; ++j)
    for (int i = 0; i < arcs; ++i)
    {
      mesh.triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
      mesh.triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
    }
  for (int i = 0; i < arcs; ++i)
  {
    mesh.requiredEdges.push_back({id(i, 0), id(i + 1, 0)});
    mesh.requiredEdges.push_back({id(i, lengths), id(i + 1, lengths)});
  }
  for (int j = 0; j < lengths; ++j)
  {
    mesh.requiredEdges.push_back({id(0, j), id(0, j + 1)});
    mesh.requiredEdges.push_back({id(arcs, j), id(arcs, j + 1)});
  }
  return mesh;
}

double Area(const VyrRemeshMesh& mesh)
{
  double area = 0.0;
  const auto triangle = [&](int a, int b, int c) {
    area += 0.5 * ((mesh.vertices[b] - mesh.vertices[a]) ^ (mesh.vertices[c] - mesh.vertices[a])).Norm();
  };
  for (const auto& t : mesh.triangles) triangle(t[0], t[1], t[2]);
  for (const auto& q : mesh.quadrangles) triangle(q[0], q[1], q[2]), triangle(q[0], q[2], q[3]);
  return area;
}

// Edges of a mesh with the number of faces on each.
std::map<std::pair<int, int>, int> EdgeUses(const VyrRemeshMesh& mesh)
{
  std::map<std::pair<int, int>, int> uses;
  const auto face = [&](const int* v, int n) {
    for (int k = 0; k < n; ++k)
    {
      const int a = v[k], b = v[(k + 1) % n];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  };
  for (const auto& t : mesh.triangles) face(t.data(), 3);
  for (const auto& q : mesh.quadrangles) face(q.data(), 4);
  return uses;
}

// Every input vertex on a required edge comes back, and so does every required edge.
void ExpectBorderKept(const VyrRemeshMesh& input, const VyrRemeshMesh& output)
{
  std::map<int, int> back;
  for (int v = 0; v < static_cast<int>(output.origins.size()); ++v)
    if (output.origins[v] >= 0)
      back[output.origins[v]] = v;
  const auto uses = EdgeUses(output);
  for (const auto& e : input.requiredEdges)
  {
    ASSERT_TRUE(back.count(e[0]) && back.count(e[1]));
    const int a = back[e[0]], b = back[e[1]];
    EXPECT_EQ(output.vertices[a], input.vertices[e[0]]);
    EXPECT_EQ(uses.count({std::min(a, b), std::max(a, b)}), 1u) << e[0] << "-" << e[1];
  }
}

double MeanEdgeLength(const VyrRemeshMesh& mesh)
{
  double sum = 0.0;
  const auto uses = EdgeUses(mesh);
  for (const auto& [edge, count] : uses)
    sum += mesh.vertices[edge.first].DistanceTo(mesh.vertices[edge.second]);
  return sum / static_cast<double>(uses.size());
}
}  // namespace

TEST(IsotropicRemesher, RebuildsAFannedSquareAtTheSizeAskedWithItsBorderAndArea)
{
  for (const auto elements : {VyrRemeshElements::Triangles, VyrRemeshElements::QuadDominant, VyrRemeshElements::FullQuad})
  {
    SCOPED_TRACE(static_cast<int>(elements));
    const VyrRemeshMesh input = FannedSquare();
    VyrRemeshSettings settings;
    settings.targetSize = 1.0;
    settings.elements = elements;
    VyrRemeshMesh output;
    ASSERT_EQ(VyrIsotropicRemesher::Remesh(input, settings, output), S_OK);
    ExpectBorderKept(input, output);
    EXPECT_NEAR(Area(output), 100.0, 1e-6);
    // A closed disc: every edge has two faces but the 40 border edges, and V - E + F = 1.
    const auto uses = EdgeUses(output);
    int border = 0;
    for (const auto& [edge, count] : uses)
    {
      EXPECT_LE(count, 2);
      border += count == 1;
    }
    EXPECT_EQ(border, 40);
    const long faces = static_cast<long>(output.triangles.size() + output.quadrangles.size());
    EXPECT_EQ(static_cast<long>(output.vertices.size()) - static_cast<long>(uses.size()) + faces, 1);
    EXPECT_EQ(VyrIsotropicRemesher::CountIntersectingFaces(output), 0);
    if (elements == VyrRemeshElements::Triangles)
    {
      EXPECT_TRUE(output.quadrangles.empty());
      EXPECT_NEAR(MeanEdgeLength(output), 1.0, 0.25);
      // Near the size: an equilateral mesh of side 1 has about 100 / 0.433 triangles.
      EXPECT_GT(output.triangles.size(), 150u);
      EXPECT_LT(output.triangles.size(), 330u);
    }
    else
      EXPECT_GT(output.quadrangles.size(), output.triangles.size() / 2);
  }

  // A vertex that no triangle uses is left out of the output, and nothing else changes.
  VyrRemeshMesh stray = FannedSquare();
  const int lone = static_cast<int>(stray.vertices.size());
  stray.vertices.emplace_back(5.0, 5.0, 3.0);
  VyrRemeshSettings settings;
  settings.targetSize = 1.0;
  VyrRemeshMesh plain, output;
  ASSERT_EQ(VyrIsotropicRemesher::Remesh(FannedSquare(), settings, plain), S_OK);
  ASSERT_EQ(VyrIsotropicRemesher::Remesh(stray, settings, output), S_OK);
  EXPECT_EQ(std::count(output.origins.begin(), output.origins.end(), lone), 0);
  EXPECT_EQ(output.vertices, plain.vertices);
  EXPECT_EQ(output.triangles, plain.triangles);
}

TEST(IsotropicRemesher, KeepsACurvedPanelOnItsSurfaceAndRefinesItForTheSag)
{
  const VyrRemeshMesh input = CylinderStrip(32, 4);
  VyrRemeshSettings settings;
  settings.targetSize = 2.0;
  VyrRemeshMesh coarse;
  ASSERT_EQ(VyrIsotropicRemesher::Remesh(input, settings, coarse), S_OK);
  ExpectBorderKept(input, coarse);
  // The input's chords lie within 20 (1 - cos(pi/128)) of the cylinder.
  for (const auto& p : coarse.vertices)
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 20.0, 0.01);

  settings.sag = 0.005;  // allows chords of about 2 sqrt(2 * 20 * 0.005) = 0.89
  VyrRemeshMesh fine;
  ASSERT_EQ(VyrIsotropicRemesher::Remesh(input, settings, fine), S_OK);
  EXPECT_GT(fine.triangles.size(), 2 * coarse.triangles.size());
  EXPECT_NEAR(Area(fine), Area(input), 1e-3 * Area(input));
}

TEST(IsotropicRemesher, RefusesBadMeshes)
{
  VyrRemeshSettings settings;
  settings.targetSize = 1.0;
  const VyrRemeshMesh good = FannedSquare(2.0);
  struct Case
  {
    const char* name;
    VyrRemeshMesh mesh;
    double size;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", VyrRemeshMesh(), 1.0});
  cases.push_back({"vertex out of range", good, 1.0});
  cases.back().mesh.triangles[3][1] = 999;
  cases.push_back({"negative vertex", good, 1.0});
  cases.back().mesh.triangles[0][0] = -1;
  cases.push_back({"degenerate triangle", good, 1.0});
  cases.back().mesh.triangles[2][2] = cases.back().mesh.triangles[2][0];
  cases.push_back({"required edge not in the mesh", good, 1.0});
  cases.back().mesh.requiredEdges.push_back({0, 10});
  cases.push_back({"edge of three triangles", good, 1.0});
  for (double z : {1.0, -1.0})
  {
    cases.back().mesh.vertices.emplace_back(1.0, 1.0, z);
    cases.back().mesh.triangles.push_back({0, 1, static_cast<int>(cases.back().mesh.vertices.size()) - 1});
  }
  cases.push_back({"no size", good, 0.0});
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    settings.targetSize = c.size;
    VyrRemeshMesh output;
    output.vertices.emplace_back(0.0, 0.0, 0.0);
    EXPECT_EQ(VyrIsotropicRemesher::Remesh(c.mesh, settings, output), E_INVALIDARG);
    EXPECT_TRUE(output.vertices.empty());
  }
}

TEST(IsotropicRemesher, CountsFacesThatCrossEachOther)
{
  VyrRemeshMesh mesh;
  mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, -1}, {1, 1, 1}, {3, 3, 0}, {9, 9, 9}, {9, 8, 9}, {8, 9, 9}};
  mesh.triangles = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
  EXPECT_EQ(VyrIsotropicRemesher::CountIntersectingFaces(mesh), 2);
  mesh.triangles.erase(mesh.triangles.begin() + 1);
  EXPECT_EQ(VyrIsotropicRemesher::CountIntersectingFaces(mesh), 0);
}

// A plate 40 long and 10 wide bent by 20 degrees across its middle (below the ridge angle), on a
// grid of 2.5: the sag makes the sizes small along the bend only, and a gradation above 1 lets them
// grow back to the target size over several rows instead of at once.
TEST(IsotropicRemesher, AGradationSpreadsTheRefinementOfABend)
{
  VyrRemeshMesh input;
  const double bend = 20.0 * 3.14159265358979323846 / 180.0;
  const int along = 16, across = 4;
  for (int j = 0; j <= across; ++j)
    for (int i = 0; i <= along; ++i)
    {
      const double u = 2.5 * i - 20.0;
      input.vertices.emplace_back(u <= 0.0 ? u : u * std::cos(bend), 2.5 * j, u <= 0.0 ? 0.0 : u * std::sin(bend));
    }
  const auto id = [&](int i, int j) { return j * (along + 1) + i; };
  for (int j = 0; j < across; ++j)
    for (int i = 0; i < along; ++i)
    {
      input.triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
      input.triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
    }
  VyrRemeshSettings settings;
  settings.targetSize = 4.0;
  settings.sag = 0.01;
  const auto count = [&](double gradation) {
    settings.gradation = gradation;
    VyrRemeshMesh output;
    EXPECT_EQ(VyrIsotropicRemesher::Remesh(input, settings, output), S_OK);
    EXPECT_NEAR(Area(output), Area(input), 1e-3 * Area(input));
    return output.triangles.size();
  };
  const std::size_t ungraded = count(0.0);
  EXPECT_EQ(count(1.0), ungraded);  // a ratio of 1 grades nothing
  EXPECT_GT(count(1.3), ungraded + ungraded / 10);
}

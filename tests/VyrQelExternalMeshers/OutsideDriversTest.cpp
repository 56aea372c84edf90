// The drivers of the outside meshers on the platform's kit and remeshers: what each hands over,
// what comes back, and how each fails.
#include "VyrBody.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQelIMMesher.h"
#include "VyrQelIMMesherPure.h"
#include "VyrQelPlanyxMesher.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrVantric.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

// White-box access to the fan collapse, for results that the platform's remesher never makes.
class VyrQelIMMesherFans
{
public:
  // Runs the conversion with an empty third matrix and copies its two flat arrays into vectors:
  // three floats per vertex, four ints per element. The results are appended, so a caller that
  // reuses its vectors has to clear them between runs. The return value is the converter's own, 0
  // or 1 in the tests below.
  static int Collapse(const VyrQelIMMesher& mesher, const VyrIMFaceMatrix& faces, const VyrIMVertexMatrix& points,
                      std::vector<std::array<float, 3>>& vertices, std::vector<std::array<int, 4>>& elements)
  {
    // The zero counts and null pointers matter when the conversion refuses its input before it
    // sets them: the copy loops then do nothing and `delete[]` of null has no effect.
    int nbVertices = 0, nbFaces = 0;
    float* outVertices = nullptr;
    int* outFaces = nullptr;
    const int result = mesher.ConvertIMMatricesIntoOutputMatrices(faces, points, VyrIMVertexMatrix(), nbVertices,
                                                                  nbFaces, outVertices, outFaces);
    for (int v = 0; v < nbVertices; ++v)
      vertices.push_back({outVertices[3 * v], outVertices[3 * v + 1], outVertices[3 * v + 2]});
    for (int f = 0; f < nbFaces; ++f)
      elements.push_back({outFaces[4 * f], outFaces[4 * f + 1], outFaces[4 * f + 2], outFaces[4 * f + 3]});
    // The arrays belong to the caller, so they are freed here once the vectors hold their
    // contents.
    delete[] outVertices;
    delete[] outFaces;
    return result;
  }
};

namespace
{
// A square of side 10 with a node every millimetre on its border, fanned from its centre; vertices
// from 0.
struct Square
{
  // Flat, x y z for each vertex: 41 vertices make 123 floats.
  std::vector<float> vertices;
  // Flat, three vertex indices for each triangle.
  std::vector<int> triangles;
  // The number of border vertices. They come first in `vertices`, so this is also the index of the
  // centre.
  int border = 40;
};

// Flat, the square lies in the plane at height `z`. Upright, `z` becomes the y of its plane and
// the square runs from -5 to 5 in height, so `FannedSquare(5.0, true)` cuts the flat square along
// the line y = 5.
Square FannedSquare(double z = 0.0, bool upright = false)
{
  Square s;
  const auto add = [&](double x, double y) {
    if (upright)
      s.vertices.insert(s.vertices.end(), {static_cast<float>(x), static_cast<float>(z), static_cast<float>(y - 5.0)});
    else
      s.vertices.insert(s.vertices.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  };
  // The border goes round once, and each side leaves its last corner to the next side: (0,0) to
  // (9,0), (10,0) to (10,9), (10,10) to (1,10), (0,10) to (0,1). That gives 40 different nodes
  // with no corner twice.
  for (int i = 0; i < 10; ++i) add(i, 0);
  for (int i = 0; i < 10; ++i) add(10, i);
  for (int i = 0; i < 10; ++i) add(10 - i, 10);
  for (int i = 0; i < 10; ++i) add(0, 10 - i);
  add(5, 5);
  // One triangle for each border edge. The remainder closes the ring: the last one is (39, 0, 40).
  for (int i = 0; i < s.border; ++i)
    s.triangles.insert(s.triangles.end(), {i, (i + 1) % s.border, s.border});
  return s;
}

// Half the length of the cross product, so the sign of a triangle's turn is lost. Summed over a
// mesh of the square, a gap brings the total below 100 and an overlap or a fold above it.
double Area(const float* a, const float* b, const float* c)
{
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The kit's input mesh of the squares, each border vertex tagged with its own number.
vantric_mesh_t* KitMesh(vantric_context_t* context, const std::vector<Square>& squares)
{
  // The mesh goes to the caller, who deletes it before the context it was made in.
  vantric_mesh_t* mesh = vantric_mesh_new_in_memory(context);
  int vertices = 0, triangles = 0, edges = 0;
  // A first pass totals the counts, because they are set before the entities are filled in by
  // number. Two squares give 82 vertices, 80 edges and 80 triangles.
  for (const Square& s : squares)
    vertices += static_cast<int>(s.vertices.size() / 3), triangles += static_cast<int>(s.triangles.size() / 3),
        edges += s.border;
  vantric_mesh_set_vertex_count(mesh, vertices);
  vantric_mesh_set_edge_count(mesh, edges);
  vantric_mesh_set_triangle_count(mesh, triangles);
  int vertexBase = 0, triangle = 0, edge = 0;
  for (const Square& s : squares)
  {
    const int count = static_cast<int>(s.vertices.size() / 3);
    // The kit numbers vertices from 1 and the squares from 0, hence the `+ 1` here and in the
    // edges and triangles below. In a second square `vertexBase` is 41, so its border vertices are
    // 42 to 81 and its centre is 82.
    for (int v = 0; v < count; ++v)
    {
      const double xyz[3] = {s.vertices[3 * v], s.vertices[3 * v + 1], s.vertices[3 * v + 2]};
      vantric_mesh_set_vertex_coordinates(mesh, vertexBase + v + 1, xyz);
      // The centre stays without a tag, so that a count of tagged vertices in a result counts
      // border vertices only.
      if (v < s.border)
        vantric_mesh_set_vertex_tag(mesh, vertexBase + v + 1, vertexBase + v + 1);
    }
    for (int e = 0; e < s.border; ++e)
    {
      // The remainder applies to the index within the square, before the base is added; the last
      // edge of the first square joins 40 to 1.
      const int ends[2] = {vertexBase + e + 1, vertexBase + (e + 1) % s.border + 1};
      // The increment comes before the use because edges count from 1; the next call then marks
      // this same edge as required.
      vantric_mesh_set_edge_vertices(mesh, ++edge, ends);
      vantric_mesh_set_edge_required_property(mesh, edge, 1);
    }
    for (std::size_t t = 0; t < s.triangles.size(); t += 3)
    {
      const int v[3] = {vertexBase + s.triangles[t] + 1, vertexBase + s.triangles[t + 1] + 1,
                        vertexBase + s.triangles[t + 2] + 1};
      vantric_mesh_set_triangle_vertices(mesh, ++triangle, v);
    }
    // Moves past the centre too, not just the border, or the next square would overwrite it.
    vertexBase += count;
  }
  return mesh;
}

// Runs the test body in a directory of its own, so that files written "in the working directory"
// land there.
class InTemporaryDirectory
{
public:
  // The old working directory is read before the body changes it; the destructor needs it to go
  // back.
  InTemporaryDirectory() : _previous(std::filesystem::current_path())
  {
    // The process number keeps test processes that run at the same time out of each other's
    // directory.
    _directory = std::filesystem::temp_directory_path() / ("vyr-outside-" + std::to_string(::getpid()));
    std::filesystem::create_directories(_directory);
    std::filesystem::current_path(_directory);
  }
  ~InTemporaryDirectory()
  {
    // Going back comes first, so that the process does not stand in the directory while it is
    // removed.
    std::filesystem::current_path(_previous);
    std::filesystem::remove_all(_directory);
  }

private:
  std::filesystem::path _previous;
  std::filesystem::path _directory;
};

// The fanned square as a polygon mesh, its vertices numbered from 1.
auto FannedPolyMesh()
{
  const Square square = FannedSquare();
  auto poly = VyrPolyMeshImpl::New();
  for (std::size_t v = 0; v < square.vertices.size(); v += 3)
  {
    const double xyz[3] = {square.vertices[v], square.vertices[v + 1], square.vertices[v + 2]};
    poly->AddVertex(xyz);
  }
  // The polygon mesh counts its vertices from 1 in the order they were added, so each index moves
  // up by one.
  for (std::size_t t = 0; t < square.triangles.size(); t += 3)
    poly->AddTriangle(square.triangles[t] + 1, square.triangles[t + 1] + 1, square.triangles[t + 2] + 1);
  return poly;
}
}  // namespace

TEST(PlanyxMesher, RemeshesTheInputAndHandsOutTheKitsMesh)
{
  vantric_context_t* context = vantric_context_new();
  vantric_mesh_t* input = KitMesh(context, {FannedSquare()});
  {
    // The block ends the mesher's life before the input mesh and the context it worked with are
    // deleted.
    VyrQelPlanyxMesher mesher;
    vantric_mesh_t* output = nullptr;
    EXPECT_EQ(mesher.GetOutputMesh(nullptr), E_FAIL);
    EXPECT_EQ(mesher.SetInputMesh(nullptr), E_FAIL);
    EXPECT_EQ(mesher.Compute(), E_FAIL);  // no input yet
    // A known name with an unknown value is refused, while an unknown name is accepted whatever
    // its value, as the next line shows.
    EXPECT_EQ(mesher.SetParameter("element_generation", "hexahedra"), E_FAIL);
    EXPECT_EQ(mesher.SetParameter("SomethingElse", "hexahedra"), S_OK);
    EXPECT_EQ(mesher.SetParameter("MeshSize", 1.0), S_OK);
    EXPECT_EQ(mesher.SetParameter("Sag", 0.0), S_OK);  // not passed
    EXPECT_EQ(mesher.SetParameter("optimise_meshflow", 1), S_OK);
    EXPECT_EQ(mesher.SetParameter("element_generation", "full_quad"), S_OK);
    ASSERT_EQ(mesher.SetInputMesh(input), S_OK);
    ASSERT_EQ(mesher.Compute(), S_OK);
    ASSERT_EQ(mesher.GetOutputMesh(&output), S_OK);
    ASSERT_NE(output, nullptr);
    int quadrangles = 0, vertices = 0, tagged = 0;
    vantric_mesh_get_quadrangle_count(output, &quadrangles);
    vantric_mesh_get_vertex_count(output, &vertices);
    for (int v = 1; v <= vertices; ++v)
    {
      int tag = 0;
      vantric_mesh_get_vertex_tag(output, v, &tag);
      tagged += tag != 0;
    }
    // The input has triangles only, so quadrangles in the output show that `full_quad` reached the
    // kit.
    EXPECT_GT(quadrangles, 0);
    // The 40 border tags come through the remeshing, and vertices that the kit adds carry none.
    EXPECT_EQ(tagged, 40);
  }
  vantric_mesh_delete(input);
  vantric_context_delete(context);
}

TEST(PlanyxMesher, FailsOnCrossingFacesWhenAskedAndKeepsTheInputOfAFailedRun)
{
  // Declared first, so it is destroyed last: the relative file names checked below resolve in this
  // directory throughout the test.
  InTemporaryDirectory here;
  vantric_context_t* context = vantric_context_new();
  // Two squares through each other: the kit's result crosses itself.
  vantric_mesh_t* crossing = KitMesh(context, {FannedSquare(), FannedSquare(5.0, true)});
  // The same input goes to a new mesher each time. Only the check makes the difference: without it
  // the crossing result passes, with it the run fails.
  for (int check : {0, 1})
  {
    VyrQelPlanyxMesher mesher;
    mesher.SetParameter("MeshSize", 2.0);
    mesher.SetParameter("CheckIntersections", check);
    ASSERT_EQ(mesher.SetInputMesh(crossing), S_OK);
    EXPECT_EQ(mesher.Compute(), check ? E_FAIL : S_OK) << check;
  }
  // A run that fails on the check writes no file. This has to be tested before the broken mesh
  // below, whose failure does write one.
  EXPECT_FALSE(std::filesystem::exists("input_error.mesh"));

  vantric_mesh_t* broken = KitMesh(context, {FannedSquare()});
  // Triangle 1 was (1, 2, 41); with vertex 1 twice it has no area, and the kit's run fails on it.
  const int degenerate[3] = {1, 1, 41};
  vantric_mesh_set_triangle_vertices(broken, 1, degenerate);
  {
    VyrQelPlanyxMesher mesher;
    mesher.SetParameter("MeshSize", 1.0);
    ASSERT_EQ(mesher.SetInputMesh(broken), S_OK);
    EXPECT_EQ(mesher.Compute(), E_FAIL);
    // A pointer that is not null and is not dereferenced: it shows that the call itself writes
    // null. Having no mesh after a failed run is reported by the null pointer, not by the return
    // code.
    vantric_mesh_t* output = reinterpret_cast<vantric_mesh_t*>(1);
    EXPECT_EQ(mesher.GetOutputMesh(&output), S_OK);
    EXPECT_EQ(output, nullptr);
  }
  EXPECT_TRUE(std::filesystem::exists("input_error.mesh"));
  vantric_mesh_delete(crossing);
  vantric_mesh_delete(broken);
  vantric_context_delete(context);
}

TEST(PlanyxMesher, ASizeTheKitRefusesFailsTheRunAndASecondRunStartsAfresh)
{
  // A positive size below the precision of "%f" reaches the kit as 0.000000, which it refuses.
  vantric_context_t* context = vantric_context_new();
  vantric_mesh_t* input = KitMesh(context, {FannedSquare()});
  for (const char* name : {"MeshSize", "MinSize", "MaxSize", "Gradation", "Sag"})
  {
    SCOPED_TRACE(name);
    VyrQelPlanyxMesher mesher;
    // A usable size goes in first, so that the failure comes from the parameter under test. For
    // `MeshSize` itself, the next call replaces this value.
    mesher.SetParameter("MeshSize", 1.0);
    mesher.SetParameter(name, 1e-7);
    ASSERT_EQ(mesher.SetInputMesh(input), S_OK);
    EXPECT_EQ(mesher.Compute(), E_FAIL);
    vantric_mesh_t* output = nullptr;
    EXPECT_EQ(mesher.GetOutputMesh(&output), S_OK);
    EXPECT_EQ(output, nullptr);
  }
  {
    VyrQelPlanyxMesher mesher;
    // The cast gives the null a string type, so it reaches the overload for text values, which
    // refuses it.
    EXPECT_EQ(mesher.SetParameter("element_generation", static_cast<const char*>(nullptr)), E_FAIL);
    mesher.SetParameter("MeshSize", 1.0);
    ASSERT_EQ(mesher.SetInputMesh(input), S_OK);
    ASSERT_EQ(mesher.Compute(), S_OK);
    // The input is not set again for this run or the one after it: the mesher keeps it through a
    // success and a failure.
    mesher.SetParameter("MeshSize", 1e-7);
    EXPECT_EQ(mesher.Compute(), E_FAIL);
    vantric_mesh_t* output = reinterpret_cast<vantric_mesh_t*>(1);
    EXPECT_EQ(mesher.GetOutputMesh(&output), S_OK);
    EXPECT_EQ(output, nullptr);  // the first run's mesh went with its session
    mesher.SetParameter("MeshSize", 1.0);
    ASSERT_EQ(mesher.Compute(), S_OK);
    ASSERT_EQ(mesher.GetOutputMesh(&output), S_OK);
    EXPECT_NE(output, nullptr);
  }
  vantric_mesh_delete(input);
  vantric_context_delete(context);
}

TEST(IMMesher, RemeshesTrianglesIntoQuadranglesAndTriangles)
{
  const Square square = FannedSquare();
  VyrQelIMMesher mesher;
  int nbVertices = 0, nbFaces = 0;
  float* vertices = nullptr;
  int* faces = nullptr;
  // Hands over the 41 vertices and 40 triangles of the fanned square; only the optional third
  // array varies. The outputs are captured by reference, so each run writes to the same four
  // variables.
  const auto run = [&](const float* third) {
    return mesher.Execute(41, 40, square.vertices.data(), square.triangles.data(), third, nbVertices, nbFaces,
                          vertices, faces);
  };
  EXPECT_EQ(run(nullptr), E_FAIL);  // no mesh size yet
  mesher.SetMeshSize(1.0);
  // These setters return 1 for an accepted value and -1 for a refused one, unlike those of
  // `VyrQelIMMesherPure`, which return 0 and 1.
  EXPECT_EQ(mesher.SetExtrinsic(2), -1);
  EXPECT_EQ(mesher.SetAlignToBoundaries(-1), -1);
  EXPECT_EQ(mesher.SetExtrinsic(1), 1);
  EXPECT_EQ(run(nullptr), E_FAIL);  // extrinsic without the third array
  // Back to 0, because the settings are copied below and that run passes no third array.
  EXPECT_EQ(mesher.SetExtrinsic(0), 1);
  EXPECT_EQ(mesher.Execute(0, 40, square.vertices.data(), square.triangles.data(), nullptr, nbVertices, nbFaces,
                           vertices, faces),
            E_FAIL);

  // A mesher that takes these settings by assignment runs where it failed before; each copy is
  // an object of its own in the census.
  const int census = VyrQelTraceServices::GetCensusCount("VyrQelIMMesher");
  VyrQelIMMesher copy;
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelIMMesher"), census + 1);
  EXPECT_EQ(copy.Execute(41, 40, square.vertices.data(), square.triangles.data(), nullptr, nbVertices, nbFaces,
                         vertices, faces),
            E_FAIL);  // no mesh size
  copy = mesher;
  {
    const VyrQelIMMesher copied(mesher);
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelIMMesher"), census + 2);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelIMMesher"), census + 1);
  ASSERT_EQ(copy.Execute(41, 40, square.vertices.data(), square.triangles.data(), nullptr, nbVertices, nbFaces,
                         vertices, faces),
            S_OK);
  double area = 0.0;
  int quadrangles = 0;
  // Counts the face corners on each vertex, to find vertices that no face uses.
  std::vector<int> uses(static_cast<std::size_t>(nbVertices), 0);
  for (int f = 0; f < nbFaces; ++f)
  {
    const int* v = faces + 4 * f;
    // A fourth index below 0 marks a triangle, so only three corners are read.
    for (int k = 0; k < (v[3] < 0 ? 3 : 4); ++k)
    {
      ASSERT_GE(v[k], 0);
      ASSERT_LT(v[k], nbVertices);
      ++uses[static_cast<std::size_t>(v[k])];
    }
    // A quadrangle is measured as two triangles on the diagonal from its first to its third
    // corner.
    area += Area(vertices + 3 * v[0], vertices + 3 * v[1], vertices + 3 * v[2]);
    if (v[3] >= 0)
      area += Area(vertices + 3 * v[0], vertices + 3 * v[2], vertices + 3 * v[3]), ++quadrangles;
  }
  delete[] vertices;
  delete[] faces;
  EXPECT_NEAR(area, 100.0, 1e-3);
  EXPECT_GT(quadrangles, nbFaces / 2);
  // The fan centres are gone: every vertex left belongs to a face.
  for (int count : uses)
    EXPECT_GT(count, 0);
}

TEST(IMMesher, AnExtrinsicRunTakesTheThirdArrayAndCoversTheSameSquare)
{
  const Square square = FannedSquare();
  // One vector (0, 0, 1) for each of the 41 vertices, in the layout of the vertex array.
  const std::vector<float> normals = [] {
    std::vector<float> up;
    for (int i = 0; i < 41; ++i)
      up.insert(up.end(), {0.0f, 0.0f, 1.0f});
    return up;
  }();
  VyrQelIMMesher mesher;
  mesher.SetMeshSize(1.0);
  ASSERT_EQ(mesher.SetExtrinsic(1), 1);
  int nbVertices = 0, nbFaces = 0;
  float* vertices = nullptr;
  int* faces = nullptr;
  ASSERT_EQ(mesher.Execute(41, 40, square.vertices.data(), square.triangles.data(), normals.data(),
                           nbVertices, nbFaces, vertices, faces),
            S_OK);
  ASSERT_GT(nbFaces, 0);
  double area = 0.0;
  for (int f = 0; f < nbFaces; ++f)
  {
    const int* v = faces + 4 * f;
    for (int k = 0; k < (v[3] < 0 ? 3 : 4); ++k)
    {
      ASSERT_GE(v[k], 0);
      ASSERT_LT(v[k], nbVertices);
    }
    area += Area(vertices + 3 * v[0], vertices + 3 * v[1], vertices + 3 * v[2]);
    if (v[3] >= 0)
      area += Area(vertices + 3 * v[0], vertices + 3 * v[2], vertices + 3 * v[3]);
  }
  delete[] vertices;
  delete[] faces;
  EXPECT_NEAR(area, 100.0, 1e-3);
}

TEST(IMMesher, CollapsesFansOfThreeAndFiveAndRefusesOthers)
{
  // Around the square (0,0) (2,0) (2,2) (0,2) with a fifth point (1,3) on top: the pentagon, the
  // square alone and a triangle, each as a fan around a centre.
  VyrIMVertexMatrix points(3, 8);
  // Vertices 0, 1, 2 and 4 are the square, 3 the top, 5 the centre of the fans. 6 and 7 are spare:
  // they show what happens to numbers after the centre and fill out the refused cases.
  const float xy[8][2] = {{0, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}, {1, 1.5f}, {5, 0}, {6, 0}};
  for (int v = 0; v < 8; ++v)
    points(0, v) = xy[v][0], points(1, v) = xy[v][1], points(2, v) = 0.0f;
  // Writes a fan as the converter expects it: one column for each ring edge, with the centre twice
  // at the end. `fan({0, 1, 2}, 5)` gives (0,1,5,5), (1,2,5,5), (2,0,5,5).
  const auto fan = [](std::vector<unsigned int> ring, unsigned int centre) {
    std::vector<std::array<unsigned int, 4>> columns;
    for (std::size_t i = 0; i < ring.size(); ++i)
      columns.push_back({ring[i], ring[(i + 1) % ring.size()], centre, centre});
    return columns;
  };
  const auto matrix = [](const std::vector<std::array<unsigned int, 4>>& columns) {
    VyrIMFaceMatrix m(4, static_cast<Eigen::Index>(columns.size()));
    for (std::size_t c = 0; c < columns.size(); ++c)
      for (int k = 0; k < 4; ++k)
        m(k, static_cast<Eigen::Index>(c)) = columns[c][static_cast<std::size_t>(k)];
    return m;
  };
  VyrQelIMMesher mesher;
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<int, 4>> elements;

  // Quadrangles only pass through with their numbers.
  ASSERT_EQ(VyrQelIMMesherFans::Collapse(mesher, matrix({{0, 1, 2, 4}}), points, vertices, elements), 0);
  // All 8 points stay though the face uses four: a vertex goes for being a fan's centre, not for
  // being unused.
  EXPECT_EQ(vertices.size(), 8u);
  EXPECT_EQ(elements, (std::vector<std::array<int, 4>>{{0, 1, 2, 4}}));

  // A fan of five around 5: one triangle and one quadrangle, 5 gone and the numbers after it shifted.
  vertices.clear(), elements.clear();
  ASSERT_EQ(VyrQelIMMesherFans::Collapse(mesher, matrix(fan({0, 1, 2, 3, 4}, 5)), points, vertices, elements), 0);
  EXPECT_EQ(vertices.size(), 7u);
  ASSERT_EQ(elements.size(), 2u);
  // The triangle comes first and the quadrangle second; the checks below rely on that order.
  EXPECT_EQ(elements[0][3], -1);
  EXPECT_GE(elements[1][3], 0);
  // The triangle and the quadrangle share the diagonal from the triangle's first to its third vertex.
  EXPECT_EQ(elements[1][0], elements[0][0]);
  EXPECT_EQ(elements[1][1], elements[0][2]);
  // The pentagon is the 2 x 2 square, area 4, and a triangle of base 2 and height 1 on top, area
  // 1. A wrong diagonal or corner order would miss the total of 5.
  double area = Area(vertices[elements[0][0]].data(), vertices[elements[0][1]].data(), vertices[elements[0][2]].data());
  area += Area(vertices[elements[1][0]].data(), vertices[elements[1][1]].data(), vertices[elements[1][2]].data()) +
          Area(vertices[elements[1][0]].data(), vertices[elements[1][2]].data(), vertices[elements[1][3]].data());
  EXPECT_NEAR(area, 5.0, 1e-6);

  // A fan of three: one triangle.
  vertices.clear(), elements.clear();
  ASSERT_EQ(VyrQelIMMesherFans::Collapse(mesher, matrix(fan({0, 1, 2}, 5)), points, vertices, elements), 0);
  EXPECT_EQ(elements, (std::vector<std::array<int, 4>>{{0, 1, 2, -1}}));

  struct Refused
  {
    const char* name;
    std::vector<std::array<unsigned int, 4>> columns;
  };
  // In the open fan, one edge ends at 2 and the next starts at 4, so the ring breaks there. The
  // quadrangle (5,6,7,3) needs vertex 5, which the fan's collapse would take away. Index 99 lies
  // beyond the 8 points.
  const std::vector<Refused> refused = {
      {"fan of four", fan({0, 1, 2, 4}, 5)},
      {"fan of six", [&] { auto c = fan({0, 1, 2, 3, 4, 6}, 5); return c; }()},
      {"fan that does not close", {{0, 1, 5, 5}, {1, 2, 5, 5}, {4, 0, 5, 5}}},
      {"quadrangle on a fan centre", [&] { auto c = fan({0, 1, 2}, 5); c.push_back({5, 6, 7, 3}); return c; }()},
      {"vertex out of range", {{0, 1, 2, 99}}}};
  for (const Refused& r : refused)
  {
    SCOPED_TRACE(r.name);
    vertices.clear(), elements.clear();
    EXPECT_EQ(VyrQelIMMesherFans::Collapse(mesher, matrix(r.columns), points, vertices, elements), 1);
  }
  // A face matrix needs four rows, even for a triangle; one with three is refused.
  VyrIMFaceMatrix three(3, 1);
  three << 0, 1, 2;
  EXPECT_EQ(VyrQelIMMesherFans::Collapse(mesher, three, points, vertices, elements), 1);
}

TEST(IMMesherPure, CopiesTheOperatorsResultIntoATriQuadMesh)
{
  VyrBody_var body = VyrTestBodies::Plate();
  auto poly = FannedPolyMesh();

  VyrQelIMMesherPure mesher;
  // One row for each setter, called through a pointer to member: every value in `accepted` must
  // return 0 and every value in `refused` 1.
  struct Setter
  {
    const char* name;
    int (VyrQelIMMesherPure::*set)(int);
    std::vector<int> accepted, refused;
  };
  const std::vector<Setter> setters = {
      {"extrinsic", &VyrQelIMMesherPure::SetExtrinsic, {0, 1}, {2, -1}},
      {"smoothing", &VyrQelIMMesherPure::SetSmoothIter, {0, 1}, {2}},
      {"configuration", &VyrQelIMMesherPure::SetConfiguration, {0, 1}, {-1}},
      {"reconstruction", &VyrQelIMMesherPure::SetLevelOfReconstruction, {1, 2}, {0, 3}}};
  for (const Setter& s : setters)
  {
    SCOPED_TRACE(s.name);
    for (int value : s.accepted)
      EXPECT_EQ((mesher.*s.set)(value), 0);
    for (int value : s.refused)
      EXPECT_EQ((mesher.*s.set)(value), 1);
  }
  // The loop above left its own values in the mesher, so the settings for the runs are made again
  // here.
  mesher.SetExtrinsic(1), mesher.SetSmoothIter(0), mesher.SetLevelOfReconstruction(1);
  mesher.SetMeshSize(1.0);
  VyrPolyTriQuadMeshImpl none;
  EXPECT_EQ(mesher.Execute(&none), E_FAIL);  // no support yet
  EXPECT_EQ(mesher.SetSupport(body.Get()), S_OK);
  // The run needs both supports, the body and the polygon mesh; each has its own overload.
  EXPECT_EQ(mesher.SetSupport(poly.get()), S_OK);
  // The cast selects the form of the run that fills a mesh, rather than the one that hands out an
  // operator.
  EXPECT_EQ(mesher.Execute(static_cast<VyrIPolyTriQuadMesh*>(nullptr)), E_FAIL);

  for (int configuration : {1, 0})
  {
    SCOPED_TRACE(configuration);
    mesher.SetConfiguration(configuration);
    VyrPolyTriQuadMeshImpl result;
    ASSERT_EQ(mesher.Execute(&result), S_OK);
    double area = 0.0;
    // Triangles and quadrangles share one numbering from 1, so the type has to be asked for each
    // face before its corners are read.
    for (int f = 1; f <= result.GetNbTriangles() + result.GetNbQuadrangles(); ++f)
    {
      int v[4];
      double p[4][3];
      const int n = result.IsTriangle(f) ? 3 : 4;
      ASSERT_TRUE(n == 3 ? result.GetTriangle(f, v) : result.GetQuadrangle(f, v));
      float q[4][3];
      for (int k = 0; k < n; ++k)
      {
        result.GetPosition(v[k], p[k]);
        for (int j = 0; j < 3; ++j)
          q[k][j] = static_cast<float>(p[k][j]);
      }
      area += Area(q[0], q[1], q[2]) + (n == 4 ? Area(q[0], q[2], q[3]) : 0.0);
    }
    EXPECT_NEAR(area, 100.0, 1e-3);
    // Configuration 1 makes quadrangles and configuration 0 triangles only; both cover the same
    // square.
    EXPECT_EQ(result.GetNbQuadrangles() > 0, configuration == 1);
  }

  mesher.SetConfiguration(1);
  // This form hands the operator to the caller, who releases it, and likewise the subdivision mesh
  // taken from it.
  VyrIPvqSmgMesh2Quad* op = nullptr;
  ASSERT_EQ(mesher.Execute(op), S_OK);
  ASSERT_NE(op, nullptr);
  VyrSobMeshBase* sob = op->GetSubdivisionMesh();
  ASSERT_NE(sob, nullptr);
  VyrListPtrVyrSobVertex list;
  sob->GetVertices(list);
  EXPECT_GE(list.Size(), 41);
  sob->Release();
  op->Release();
}

TEST(IMMesherPure, ARemeshingRequestWithoutASizeFailsEitherFormAndHandsOutNoOperator)
{
  // The remeshing request needs a size: left at -1.0, the operator's run fails, in both
  // configurations and both forms of the run; with a size, the same request remeshes.
  VyrBody_var body = VyrTestBodies::Plate();
  auto poly = FannedPolyMesh();

  VyrQelIMMesherPure mesher;
  // Starts as a pointer that is not null, so that the check for null proves that a failed run
  // clears it. The loop below sets it again before each run for the same reason.
  VyrIPvqSmgMesh2Quad* op = reinterpret_cast<VyrIPvqSmgMesh2Quad*>(1);
  EXPECT_EQ(mesher.Execute(op), E_FAIL);  // no support yet
  EXPECT_EQ(op, nullptr);
  mesher.SetSupport(body.Get());
  mesher.SetSupport(poly.get());
  ASSERT_EQ(mesher.SetRemesh(1), 0);
  for (int configuration : {1, 0})
  {
    SCOPED_TRACE(configuration);
    mesher.SetConfiguration(configuration);
    op = reinterpret_cast<VyrIPvqSmgMesh2Quad*>(1);
    EXPECT_EQ(mesher.Execute(op), E_FAIL);
    EXPECT_EQ(op, nullptr);
    // A new result for each configuration: the failed run must leave it without faces.
    VyrPolyTriQuadMeshImpl result;
    EXPECT_EQ(mesher.Execute(&result), E_FAIL);
    EXPECT_EQ(result.GetNbTriangles() + result.GetNbQuadrangles(), 0);
  }
  // The same mesher goes on with configuration 0 from the loop's last pass, which is why triangles
  // are looked for below.
  mesher.SetMeshSize(2.0);
  VyrPolyTriQuadMeshImpl result;
  ASSERT_EQ(mesher.Execute(&result), S_OK);
  EXPECT_GT(result.GetNbTriangles(), 0);
}

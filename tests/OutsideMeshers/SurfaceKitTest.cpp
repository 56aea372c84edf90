/*
 * Runs one flat square, fanned from its centre, through three ways of remeshing: the C interface
 * of the kit, VyrInstantMeshes, and the triangle-to-quadrangle object. Each result is judged
 * mainly by its area, which must stay at 100, and by the kind and number of its faces. The square
 * counts vertices from 0, as do the matrices of VyrInstantMeshes, while the kit and the poly
 * meshes count from 1, so indices are shifted where the square is handed over. The kit has to be
 * called in order: fill a mesh, give it to a session, compute, then fetch the result.
 */
#include "VyrIPvqSmgMesh2Quad.h"
#include "VyrInstantMeshes.h"
#include "VyrPolyMeshImpl.h"
#include "VyrGeoFactory.h"
#include "VyrTolerance.h"
#include "VyrVantric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// A square of side 10 with a node every millimetre on its border, fanned from its centre.
struct Square
{
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<int, 3>> triangles;  // from 0
  // The number of border vertices. They come first in the list, so this is also the index of the
  // centre.
  int border = 0;
};

// Builds 40 border vertices counterclockwise, the centre as vertex 40, and 40 triangles that all
// meet there.
Square FannedSquare()
{
  Square s;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < 10; ++i)
    {
      const double t = i;
      // The start of the given side plus t along it: side 1 with i = 3 gives (10, 3, 0). Each side
      // leaves its end corner to the next one, so no corner is added twice.
      const std::array<double, 3> p[4] = {{t, 0, 0}, {10, t, 0}, {10 - t, 10, 0}, {0, 10 - t, 0}};
      s.vertices.push_back(p[side]);
    }
  s.border = static_cast<int>(s.vertices.size());
  s.vertices.push_back({5, 5, 0});
  // The remainder closes the fan: the last triangle is 39, 0, 40.
  for (int i = 0; i < s.border; ++i)
    s.triangles.push_back({i, (i + 1) % s.border, s.border});
  return s;
}

// Half the length of the cross product of two sides. It carries no sign, so in a flat mesh a
// flipped or overlapping triangle adds to the sum instead of cancelling out, and a total of 100
// also speaks against folds.
double TriangleArea(const double* a, const double* b, const double* c)
{
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The square as the kit's input: border vertices tagged 1, 2, ... and border edges required.
vantric_mesh_t* KitSquare(vantric_context_t* context, const Square& s)
{
  // Each count is set before the items it makes room for. The caller deletes the mesh as well as
  // the context it was made in.
  vantric_mesh_t* mesh = vantric_mesh_new_in_memory(context);
  EXPECT_EQ(vantric_mesh_set_vertex_count(mesh, static_cast<int>(s.vertices.size())), 0);
  for (int v = 0; v < static_cast<int>(s.vertices.size()); ++v)
  {
    EXPECT_EQ(vantric_mesh_set_vertex_coordinates(mesh, v + 1, s.vertices[static_cast<std::size_t>(v)].data()), 0);
    // The centre gets no tag and is free to go. A tag is the vertex's index plus 1, which lets the
    // test find the original point of a vertex that comes back.
    if (v < s.border)
    {
      EXPECT_EQ(vantric_mesh_set_vertex_tag(mesh, v + 1, v + 1), 0);
    }
  }
  EXPECT_EQ(vantric_mesh_set_edge_count(mesh, s.border), 0);
  for (int e = 0; e < s.border; ++e)
  {
    // Kit numbers start at 1, so the remainder is taken before 1 is added: the last edge, e = 39,
    // joins 40 to 1.
    const int ends[2] = {e + 1, (e + 1) % s.border + 1};
    EXPECT_EQ(vantric_mesh_set_edge_vertices(mesh, e + 1, ends), 0);
    EXPECT_EQ(vantric_mesh_set_edge_required_property(mesh, e + 1, 1), 0);
  }
  EXPECT_EQ(vantric_mesh_set_triangle_count(mesh, static_cast<int>(s.triangles.size())), 0);
  for (int t = 0; t < static_cast<int>(s.triangles.size()); ++t)
  {
    const auto& tri = s.triangles[static_cast<std::size_t>(t)];
    const int v[3] = {tri[0] + 1, tri[1] + 1, tri[2] + 1};
    EXPECT_EQ(vantric_mesh_set_triangle_vertices(mesh, t + 1, v), 0);
  }
  return mesh;
}
}  // namespace

TEST(SurfaceKit, RemeshesASquareKeepingItsTaggedBorder)
{
  const Square square = FannedSquare();
  // The trailing blanks of the last name are deliberate: the kit must accept a value padded with
  // them.
  for (const char* kind : {"triangle", "quad_dominant", "full_quad  "})
  {
    SCOPED_TRACE(kind);
    vantric_context_t* context = vantric_context_new();
    vantric_mesh_t* input = KitSquare(context, square);
    vantric_context_set_banner(context, 0);
    vantric_planyx_session_t* session = vantric_planyx_session_new(context);
    ASSERT_EQ(vantric_planyx_set_mesh(session, input), 0);
    // Numbers travel as text too. The size of 1 equals the spacing of the border nodes, so the
    // required border fits the mesh asked for.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"max_number_of_threads", "1"}, {"global_physical_size", "1.000000"}, {"element_generation", kind},
             {"ridge_angle", "30.000000"}, {"verbose", "0"}})
      EXPECT_EQ(vantric_planyx_set_param(session, name, value), 0) << name;
    ASSERT_EQ(vantric_planyx_compute_mesh(session), 0);
    vantric_mesh_t* output = nullptr;
    const int got = vantric_planyx_get_mesh(session, &output);
    // Either return value is accepted here, so the mesh pointer gets a check of its own.
    EXPECT_TRUE(got == 0 || got == 1);
    ASSERT_NE(output, nullptr);

    int vertices = 0, triangles = 0, quadrangles = 0;
    vantric_mesh_get_vertex_count(output, &vertices);
    vantric_mesh_get_triangle_count(output, &triangles);
    vantric_mesh_get_quadrangle_count(output, &quadrangles);
    std::map<int, int> tagged;
    std::vector<std::array<double, 3>> xyz(static_cast<std::size_t>(vertices));
    for (int v = 1; v <= vertices; ++v)
    {
      int tag = -1;
      ASSERT_EQ(vantric_mesh_get_vertex_tag(output, v, &tag), 0);
      ASSERT_EQ(vantric_mesh_get_vertex_coordinates(output, v, xyz[static_cast<std::size_t>(v - 1)].data()), 0);
      if (tag != 0)
      {
        // A tag may come back once only; a second vertex with the same tag would mean that a
        // border vertex was duplicated.
        EXPECT_EQ(tagged.count(tag), 0u);
        tagged[tag] = v;
        // Exact equality: a tagged vertex must not move at all.
        EXPECT_EQ(xyz[static_cast<std::size_t>(v - 1)], square.vertices[static_cast<std::size_t>(tag - 1)]);
      }
    }
    // With no duplicates among the tags, 40 of them means that the whole border came back.
    EXPECT_EQ(static_cast<int>(tagged.size()), square.border);
    double area = 0.0;
    for (int t = 1; t <= triangles; ++t)
    {
      int v[3];
      ASSERT_EQ(vantric_mesh_get_triangle_vertices(output, t, v), 0);
      area += TriangleArea(xyz[v[0] - 1].data(), xyz[v[1] - 1].data(), xyz[v[2] - 1].data());
    }
    for (int q = 1; q <= quadrangles; ++q)
    {
      int v[4];
      ASSERT_EQ(vantric_mesh_get_quadrangle_vertices(output, q, v), 0);
      // Splits the quadrangle along the diagonal from its first to its third corner.
      area += TriangleArea(xyz[v[0] - 1].data(), xyz[v[1] - 1].data(), xyz[v[2] - 1].data()) +
              TriangleArea(xyz[v[0] - 1].data(), xyz[v[2] - 1].data(), xyz[v[3] - 1].data());
    }
    EXPECT_NEAR(area, 100.0, 1e-6);
    // Holds in both directions: triangles alone for "triangle", at least one quadrangle for the
    // other two kinds.
    EXPECT_EQ(std::string(kind) == "triangle", quadrangles == 0);
    int crossing = -1;
    EXPECT_EQ(vantric_planyx_get_intersecting_face_count(session, &crossing), 0);
    EXPECT_EQ(crossing, 0);

    // Deleted in the reverse order of their making, the context last because the session and the
    // mesh were made from it.
    vantric_planyx_session_delete(session);
    vantric_mesh_delete(input);
    vantric_context_delete(context);
  }
}

TEST(SurfaceKit, RefusesBadCallsAndUnsoundInput)
{
  vantric_context_t* context = vantric_context_new();
  vantric_mesh_t* input = KitSquare(context, FannedSquare());
  // The square has 41 vertices, so 999 is refused as soon as the triangle is set.
  const int outside[3] = {1, 2, 999};
  EXPECT_EQ(vantric_mesh_set_triangle_vertices(input, 1, outside), VANTRIC_ERROR_ARGUMENT);
  EXPECT_EQ(vantric_mesh_set_vertex_tag(input, 0, 1), VANTRIC_ERROR_ARGUMENT);
  double xyz[3];
  // One past the last vertex, 41.
  EXPECT_EQ(vantric_mesh_get_vertex_coordinates(input, 42, xyz), VANTRIC_ERROR_ARGUMENT);

  vantric_planyx_session_t* session = vantric_planyx_session_new(context);
  // The session has no mesh yet. That is an error of order, told apart from a bad argument, and so
  // is asking for a result before one was computed.
  EXPECT_EQ(vantric_planyx_compute_mesh(session), VANTRIC_ERROR_STATE);
  vantric_mesh_t* output = nullptr;
  EXPECT_EQ(vantric_planyx_get_mesh(session, &output), VANTRIC_ERROR_STATE);
  // In turn an unknown name, an unknown kind, a negative size, a size that is no number, and a
  // thread count other than the 1 accepted above.
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"no_such_parameter", "1"}, {"element_generation", "hexahedra"}, {"global_physical_size", "-2"},
           {"global_physical_size", "big"}, {"max_number_of_threads", "4"}})
    EXPECT_EQ(vantric_planyx_set_param(session, name, value), VANTRIC_ERROR_ARGUMENT) << name << "=" << value;

  // A triangle on one vertex twice is no surface.
  const int degenerate[3] = {1, 1, 41};
  // Setting a triangle checks the range of its vertices but not whether they differ, so this
  // succeeds and the computation is what reports the mesh as unsound.
  EXPECT_EQ(vantric_mesh_set_triangle_vertices(input, 1, degenerate), 0);
  ASSERT_EQ(vantric_planyx_set_mesh(session, input), 0);
  EXPECT_EQ(vantric_planyx_compute_mesh(session), VANTRIC_ERROR_MESH);
  // A failed computation leaves no result to fetch.
  EXPECT_EQ(vantric_planyx_get_mesh(session, &output), VANTRIC_ERROR_STATE);

  const std::string path = ::testing::TempDir() + "kit-input.mesh";
  ASSERT_EQ(vantric_mesh_write_mesh(input, path.c_str()), 0);
  std::ifstream file(path);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(file, line))
    lines.push_back(line);
  std::remove(path.c_str());
  // Fatal, because the lines below are read by index.
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[4], "Vertices");
  // The vertex count follows its keyword on a line of its own: 40 on the border and the centre.
  EXPECT_EQ(lines[5], "41");

  vantric_planyx_session_delete(session);
  vantric_mesh_delete(input);
  vantric_context_delete(context);
}

TEST(InstantMeshes, WritesQuadranglesAndFansThatCoverTheSquare)
{
  const Square square = FannedSquare();
  // One column per triangle and per vertex, with vertex numbers from 0.
  VyrIMFaceMatrix faces(3, static_cast<Eigen::Index>(square.triangles.size()));
  VyrIMVertexMatrix vertices(3, static_cast<Eigen::Index>(square.vertices.size()));
  for (std::size_t t = 0; t < square.triangles.size(); ++t)
    for (int k = 0; k < 3; ++k)
      faces(k, static_cast<Eigen::Index>(t)) = static_cast<unsigned int>(square.triangles[t][static_cast<std::size_t>(k)]);
  for (std::size_t v = 0; v < square.vertices.size(); ++v)
    for (int k = 0; k < 3; ++k)
      vertices(k, static_cast<Eigen::Index>(v)) = static_cast<float>(square.vertices[v][static_cast<std::size_t>(k)]);
  std::unique_ptr<VyrInstantMeshes> remesher(VyrCreateInstantMeshes(faces, vertices, VyrIMVertexMatrix()));
  // Running too early is reported but does no lasting harm: the same object runs once a scale is
  // set.
  EXPECT_EQ(remesher->Run(), 2);  // no scale yet
  remesher->SetScale(1.0f);
  ASSERT_EQ(remesher->Run(), 0);
  VyrIMFaceMatrix out;
  VyrIMVertexMatrix points, normals;
  remesher->GetResult(out, points, normals);
  ASSERT_EQ(out.rows(), 4);
  ASSERT_EQ(points.rows(), 3);
  ASSERT_EQ(normals.cols(), points.cols());

  // For each fan centre, a map from the start of a side to its end.
  std::map<unsigned int, std::map<unsigned int, unsigned int>> fans;
  std::set<unsigned int> quadVertices;
  double area = 0.0;
  const auto at = [&](unsigned int v) {
    return std::array<double, 3>{points(0, v), points(1, v), points(2, v)};
  };
  int quads = 0;
  for (Eigen::Index f = 0; f < out.cols(); ++f)
  {
    for (int k = 0; k < 4; ++k)
      ASSERT_LT(out(k, f), static_cast<unsigned int>(points.cols()));
    // Triangles are stored in four rows by repeating the last vertex, which is the centre of a
    // fan; the first two are a side of it. Columns (7, 8, 20, 20), (8, 9, 20, 20) and (9, 7, 20,
    // 20) give centre 20 the sides 7 to 8, 8 to 9 and 9 to 7.
    if (out(2, f) == out(3, f))
    {
      fans[out(2, f)][out(0, f)] = out(1, f);
      continue;
    }
    ++quads;
    for (int k = 0; k < 4; ++k)
      quadVertices.insert(out(k, f));
    area += TriangleArea(at(out(0, f)).data(), at(out(1, f)).data(), at(out(2, f)).data()) +
            TriangleArea(at(out(0, f)).data(), at(out(2, f)).data(), at(out(3, f)).data());
  }
  EXPECT_GT(quads, 40);
  for (const auto& [centre, sides] : fans)
  {
    // A centre belongs to its own fan and is never a corner of a quadrangle.
    EXPECT_EQ(quadVertices.count(centre), 0u);
    EXPECT_TRUE(sides.size() == 3 || sides.size() == 5) << sides.size();
    // The sides close into one ring around the centre.
    std::vector<unsigned int> ring;
    // Follows the sides from end to start for as many steps as there are sides, and must land
    // where it began: 7, 8, 9 and back to 7. A missing side stops the test, since the lookup would
    // throw.
    unsigned int v = sides.begin()->first;
    for (std::size_t i = 0; i < sides.size(); ++i)
    {
      ASSERT_TRUE(sides.count(v));
      ring.push_back(v);
      v = sides.at(v);
    }
    EXPECT_EQ(v, sides.begin()->first);
    // Measures the ring as a polygon fanned from its first vertex, so five sides give three
    // triangles. The position of the centre does not enter into it.
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
      area += TriangleArea(at(ring[0]).data(), at(ring[i]).data(), at(ring[i + 1]).data());
  }
  // Looser than in the other tests because the positions are single precision.
  EXPECT_NEAR(area, 100.0, 1e-3);

  // Two rows cannot hold triangles. The scale is set, so the code 1 is for the bad matrix and not
  // for the missing scale, which gives 2.
  VyrIMFaceMatrix wrong(2, 3);
  remesher.reset(VyrCreateInstantMeshes(wrong, vertices, VyrIMVertexMatrix()));
  remesher->SetScale(1.0f);
  EXPECT_EQ(remesher->Run(), 1);
}

TEST(TriangleToQuadrangle, MakesAQuadDominantOrATriangleMeshOfTheSameSurface)
{
  const Square square = FannedSquare();
  auto mesh = VyrPolyMeshImpl::New();
  for (const auto& p : square.vertices)
    mesh->AddVertex(p.data());
  for (const auto& t : square.triangles)
    mesh->AddTriangle(t[0] + 1, t[1] + 1, t[2] + 1);
  VyrGeoFactory factory;
  const VyrTolerance tolerance(factory.GetResolution());

  // This overload takes a factory and delivers its result as a subdivision mesh; the one used
  // further down takes a trailing number and delivers a poly mesh. In each case the other getter
  // returns null.
  VyrIPvqSmgMesh2Quad* quads = VyrPvqSmgCreateMesh2TriQuad(&factory, nullptr, tolerance, mesh.get());
  ASSERT_NE(quads, nullptr);
  quads->SetSizes(1.0, 0.5, 1.0, false);
  quads->SetParameters(true, true, true, 0);
  quads->SetRemeshing(2, true, 0);
  ASSERT_EQ(quads->Run(), S_OK);
  EXPECT_EQ(quads->GetPolyMesh(), nullptr);
  VyrSobMeshBase* result = quads->GetSubdivisionMesh();
  ASSERT_NE(result, nullptr);
  VyrListPtrVyrSobFace faces;
  result->GetFaces(faces);
  double area = 0.0;
  int quadCount = 0;
  for (VyrSobFace* face : faces)
  {
    double p[4][3];
    for (int k = 1; k <= face->GetNbVertices(); ++k)
      face->GetVertex(k)->GetCoordinates(p[k - 1]);
    // Vertices of a face count from 1, and asking for one past the last gives null.
    EXPECT_EQ(face->GetVertex(face->GetNbVertices() + 1), nullptr);
    area += TriangleArea(p[0], p[1], p[2]);
    // The fourth point is filled for quadrangles only, so it must not be read for a triangle.
    if (face->IsQuadrangle())
      area += TriangleArea(p[0], p[2], p[3]), ++quadCount;
  }
  EXPECT_NEAR(area, 100.0, 1e-6);
  EXPECT_GT(quadCount, faces.Size() / 2);
  // The result and the object that made it are released separately.
  result->Release();
  quads->Release();

  // The last argument chooses the output: 0 is refused with null, while -1 gives triangles.
  EXPECT_EQ(VyrPvqSmgCreateMesh2TriQuad(nullptr, tolerance, mesh.get(), 0), nullptr);
  VyrIPvqSmgMesh2Quad* triangles = VyrPvqSmgCreateMesh2TriQuad(nullptr, tolerance, mesh.get(), -1);
  ASSERT_NE(triangles, nullptr);
  triangles->SetSizes(1.0, 0.5, 1.0, false);
  triangles->SetRemeshing(2, true, 0);
  ASSERT_EQ(triangles->Run(), S_OK);
  EXPECT_EQ(triangles->GetSubdivisionMesh(), nullptr);
  const std::shared_ptr<VyrIPolyMesh> poly = triangles->GetPolyMesh();
  ASSERT_NE(poly, nullptr);
  area = 0.0;
  for (int t = 1; t <= poly->GetNbTriangles(); ++t)
  {
    int v[3];
    double p[3][3];
    poly->GetTriangle(t, v);
    for (int k = 0; k < 3; ++k)
      poly->GetPosition(v[k], p[k]);
    area += TriangleArea(p[0], p[1], p[2]);
  }
  EXPECT_NEAR(area, 100.0, 1e-6);
  // The input had 40 triangles, so more than 100 shows that the square was really rebuilt.
  EXPECT_GT(poly->GetNbTriangles(), 100);
  triangles->Release();
}

// A smoothing iteration, or the second level of reconstruction, relaxes the remeshed vertices once
// more: they move inside the square, whose area and border stay.
TEST(TriangleToQuadrangle, ASmoothingPassOrTheSecondLevelMovesTheInnerVertices)
{
  const Square square = FannedSquare();
  auto mesh = VyrPolyMeshImpl::New();
  for (const auto& p : square.vertices)
    mesh->AddVertex(p.data());
  for (const auto& t : square.triangles)
    mesh->AddTriangle(t[0] + 1, t[1] + 1, t[2] + 1);
  VyrGeoFactory factory;
  const VyrTolerance tolerance(factory.GetResolution());
  // Remeshes the same input with the given smoothing and level and returns all vertex positions in
  // order, so differences between two runs come from these two numbers alone. It returns a value
  // and so cannot use ASSERT; null pointers are tested explicitly instead.
  const auto positions = [&](int smoothing, int level) {
    std::vector<std::array<double, 3>> out;
    VyrIPvqSmgMesh2Quad* triangles = VyrPvqSmgCreateMesh2TriQuad(nullptr, tolerance, mesh.get(), -1);
    EXPECT_NE(triangles, nullptr);
    if (!triangles)
      return out;
    triangles->SetSizes(1.0, 0.5, 1.0, false);
    triangles->SetParameters(true, true, true, smoothing);
    triangles->SetLevelOfReconstruction(level);
    triangles->SetRemeshing(2, true, 0);
    EXPECT_EQ(triangles->Run(), S_OK);
    const std::shared_ptr<VyrIPolyMesh> poly = triangles->GetPolyMesh();
    EXPECT_NE(poly, nullptr);
    double area = 0.0;
    for (int t = 1; poly && t <= poly->GetNbTriangles(); ++t)
    {
      int v[3];
      double p[3][3];
      poly->GetTriangle(t, v);
      for (int k = 0; k < 3; ++k)
        poly->GetPosition(v[k], p[k]);
      area += TriangleArea(p[0], p[1], p[2]);
    }
    EXPECT_NEAR(area, 100.0, 1e-6);
    for (int v = 1; poly && v <= poly->GetNbVertices(); ++v)
    {
      std::array<double, 3> p;
      poly->GetPosition(v, p.data());
      out.push_back(p);
    }
    triangles->Release();
    return out;
  };
  // The baseline: no smoothing iteration and the first level.
  const auto plain = positions(0, 1);
  ASSERT_FALSE(plain.empty());
  // Exact comparison works because the border coordinates are whole numbers that the remesher
  // hands back unchanged.
  const auto onBorder = [](const std::array<double, 3>& p) {
    return p[0] == 0.0 || p[0] == 10.0 || p[1] == 0.0 || p[1] == 10.0;
  };
  // Each variant changes one setting, so each must move vertices by itself.
  for (const auto& variant : {positions(1, 1), positions(0, 2)})
  {
    // Vertices are compared index by index, which needs lists of equal length.
    ASSERT_EQ(variant.size(), plain.size());
    int moved = 0;
    for (std::size_t v = 0; v < plain.size(); ++v)
    {
      if (onBorder(plain[v]))
        EXPECT_EQ(variant[v], plain[v]);
      else if (variant[v] != plain[v])
        ++moved;
    }
    // One moved inner vertex is enough; some may already be where the relaxation would put them.
    EXPECT_GT(moved, 0);
  }
}

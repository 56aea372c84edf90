/*
 * Implements a C interface over VyrIsotropicRemesher, so that callers deal in opaque handles,
 * status codes and items numbered from 1. A context is made first, then meshes and a session under
 * it. The caller sets a mesh's counts before filling its items, hands it to the session with the
 * parameters, computes, and then reads the result. Computing copies the input into the remesher's
 * own mesh with numbers from 0 and builds a separate output mesh, so the input is left unchanged.
 * The session owns that output and borrows the input; the two must belong to the same context.
 */
#include "VyrVantric.h"

#include "VyrIsotropicRemesher.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The banner flag is read when a session is created, so changing it later has no effect on
// sessions that already exist.
struct vantric_context_t
{
  bool banner = true;
};

// Vertex, edge and corner numbers are stored as the caller gives them, from 1, and are lowered by
// one only to index a vector or to feed the remesher. tags runs parallel to vertices and required
// to edges; each pair is resized together and must stay the same length.
struct vantric_mesh_t
{
  vantric_context_t* context = nullptr;
  std::vector<std::array<double, 3>> vertices;
  std::vector<int> tags;
  std::vector<std::array<int, 2>> edges;
  std::vector<int> required;
  std::vector<std::array<int, 3>> triangles;
  std::vector<std::array<int, 4>> quadrangles;
};

// The output exists only between a successful compute and the next compute, set_mesh or deletion
// of the session. quadsLeftTriangles describes that output and is read only while there is one.
struct vantric_planyx_session_t
{
  vantric_context_t* context = nullptr;
  vantric_mesh_t* input = nullptr;  // the caller's
  std::unique_ptr<vantric_mesh_t> output;
  vantric_message_callback_t callback = nullptr;
  void* userData = nullptr;
  VyrRemeshSettings settings;
  bool optimise = false;
  int verbose = 1;
  bool quadsLeftTriangles = false;
};

namespace
{
constexpr int kOptimisedIterations = 14;  // passes with "optimise_meshflow", against the default 8

// Numbers from outside start at 1: with 5 items, 1 to 5 pass while 0 and 6 fail. Callers check
// here before subtracting 1, since a 0 would otherwise wrap to a huge index.
template <typename T>
bool InRange(const std::vector<T>& items, int number)
{
  return number >= 1 && number <= static_cast<int>(items.size());
}

void Say(const vantric_planyx_session_t* session, int level, const std::string& text)
{
  // A message goes out when its level does not exceed the session's verbosity: at the default of
  // 1, failures (level 1) are heard and the summary (level 2) is not. Verbosity 0 silences both.
  if (session->callback && session->verbose >= level)
    session->callback(text.c_str(), session->userData);
}

// A number in text, entirely; false for anything else.
bool ParseNumber(const char* text, double& value)
{
  char* end = nullptr;
  value = std::strtod(text, &end);
  // strtod leaves end at the start when it reads no number at all, as for an empty text or "abc".
  if (end == text)
    return false;
  // Blanks after the number are allowed, and strtod itself skips those before it: " 2.5 " gives
  // 2.5, whereas "2.5mm" stops at the m and is refused.
  while (*end == ' ')
    ++end;
  return *end == '\0';
}

std::string Trimmed(const char* text)
{
  std::string s(text);
  const auto first = s.find_first_not_of(' ');
  // A text of blanks only has no first character to keep; without this return, substr would be
  // called with npos and throw.
  if (first == std::string::npos)
    return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The average length of the input's triangle sides: the size when none is set.
double AverageSide(const vantric_mesh_t& mesh)
{
  // Each triangle adds its three sides, so a side shared by two triangles weighs twice. A single
  // triangle with sides 3, 4 and 5 gives 12 / 3 = 4.
  double sum = 0.0;
  int count = 0;
  for (const auto& t : mesh.triangles)
    for (int k = 0; k < 3; ++k)
    {
      const auto& a = mesh.vertices[static_cast<std::size_t>(t[static_cast<std::size_t>(k)] - 1)];
      // The modulo closes the loop: for k = 2 the side runs from the last corner back to the
      // first.
      const auto& b = mesh.vertices[static_cast<std::size_t>(t[static_cast<std::size_t>((k + 1) % 3)] - 1)];
      const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
      sum += std::sqrt(dx * dx + dy * dy + dz * dz);
      ++count;
    }
  // A mesh without triangles gives 0 rather than a division by zero.
  return count ? sum / count : 0.0;
}
}  // namespace

extern "C" {

vantric_context_t* vantric_context_new(void) { return new vantric_context_t; }

// Deletes the context alone; meshes and sessions made under it have their own delete functions.
void vantric_context_delete(vantric_context_t* context) { delete context; }

vantric_status_t vantric_context_set_banner(vantric_context_t* context, int on)
{
  if (!context)
    return VANTRIC_ERROR_ARGUMENT;
  context->banner = on != 0;
  return VANTRIC_OK;
}

vantric_mesh_t* vantric_mesh_new_in_memory(vantric_context_t* context)
{
  if (!context)
    return nullptr;
  auto* mesh = new vantric_mesh_t;
  mesh->context = context;
  return mesh;
}

void vantric_mesh_delete(vantric_mesh_t* mesh) { delete mesh; }

vantric_context_t* vantric_mesh_get_context(vantric_mesh_t* mesh) { return mesh ? mesh->context : nullptr; }

vantric_status_t vantric_mesh_set_vertex_count(vantric_mesh_t* mesh, int count)
{
  if (!mesh || count < 0)
    return VANTRIC_ERROR_ARGUMENT;
  // assign replaces the whole content, so a new count also discards what was set before: going
  // from 3 vertices to 5 leaves all five at the origin with tag 0. The count therefore comes
  // before the coordinates and tags.
  mesh->vertices.assign(static_cast<std::size_t>(count), {0.0, 0.0, 0.0});
  mesh->tags.assign(static_cast<std::size_t>(count), 0);
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_set_vertex_coordinates(vantric_mesh_t* mesh, int vertex, const double xyz[3])
{
  if (!mesh || !xyz || !InRange(mesh->vertices, vertex))
    return VANTRIC_ERROR_ARGUMENT;
  mesh->vertices[static_cast<std::size_t>(vertex - 1)] = {xyz[0], xyz[1], xyz[2]};
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_set_vertex_tag(vantric_mesh_t* mesh, int vertex, int tag)
{
  if (!mesh || !InRange(mesh->vertices, vertex))
    return VANTRIC_ERROR_ARGUMENT;
  mesh->tags[static_cast<std::size_t>(vertex - 1)] = tag;
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_set_edge_count(vantric_mesh_t* mesh, int count)
{
  if (!mesh || count < 0)
    return VANTRIC_ERROR_ARGUMENT;
  // New edges hold vertex number 0, which no vertex has, until their ends are set; they start as
  // not required.
  mesh->edges.assign(static_cast<std::size_t>(count), {0, 0});
  mesh->required.assign(static_cast<std::size_t>(count), 0);
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_set_edge_vertices(vantric_mesh_t* mesh, int edge, const int vertices[2])
{
  // Both ends are checked against the present vertex count, so the vertices must be counted before
  // the edges are filled.
  if (!mesh || !vertices || !InRange(mesh->edges, edge) || !InRange(mesh->vertices, vertices[0]) ||
      !InRange(mesh->vertices, vertices[1]))
    return VANTRIC_ERROR_ARGUMENT;
  mesh->edges[static_cast<std::size_t>(edge - 1)] = {vertices[0], vertices[1]};
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_set_edge_required_property(vantric_mesh_t* mesh, int edge, int required)
{
  if (!mesh || !InRange(mesh->edges, edge))
    return VANTRIC_ERROR_ARGUMENT;
  // Any non-zero value is stored as 1. Only edges marked here are passed to the remesher; the
  // others play no part in the computation.
  mesh->required[static_cast<std::size_t>(edge - 1)] = required != 0;
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_set_triangle_count(vantric_mesh_t* mesh, int count)
{
  if (!mesh || count < 0)
    return VANTRIC_ERROR_ARGUMENT;
  mesh->triangles.assign(static_cast<std::size_t>(count), {0, 0, 0});
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_set_triangle_vertices(vantric_mesh_t* mesh, int triangle, const int vertices[3])
{
  if (!mesh || !vertices || !InRange(mesh->triangles, triangle))
    return VANTRIC_ERROR_ARGUMENT;
  // All three corners are checked before the write, so a refused call leaves the triangle as it
  // was.
  for (int k = 0; k < 3; ++k)
    if (!InRange(mesh->vertices, vertices[k]))
      return VANTRIC_ERROR_ARGUMENT;
  mesh->triangles[static_cast<std::size_t>(triangle - 1)] = {vertices[0], vertices[1], vertices[2]};
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_vertex_count(const vantric_mesh_t* mesh, int* count)
{
  // On an argument error the caller's variable is left untouched; the other getters of a mesh
  // behave the same way.
  if (!mesh || !count)
    return VANTRIC_ERROR_ARGUMENT;
  *count = static_cast<int>(mesh->vertices.size());
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_vertex_coordinates(const vantric_mesh_t* mesh, int vertex, double xyz[3])
{
  if (!mesh || !xyz || !InRange(mesh->vertices, vertex))
    return VANTRIC_ERROR_ARGUMENT;
  for (int k = 0; k < 3; ++k)
    xyz[k] = mesh->vertices[static_cast<std::size_t>(vertex - 1)][static_cast<std::size_t>(k)];
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_vertex_tag(const vantric_mesh_t* mesh, int vertex, int* tag)
{
  if (!mesh || !tag || !InRange(mesh->vertices, vertex))
    return VANTRIC_ERROR_ARGUMENT;
  *tag = mesh->tags[static_cast<std::size_t>(vertex - 1)];
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_edge_count(const vantric_mesh_t* mesh, int* count)
{
  if (!mesh || !count)
    return VANTRIC_ERROR_ARGUMENT;
  *count = static_cast<int>(mesh->edges.size());
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_edge_vertices(const vantric_mesh_t* mesh, int edge, int vertices[2])
{
  if (!mesh || !vertices || !InRange(mesh->edges, edge))
    return VANTRIC_ERROR_ARGUMENT;
  vertices[0] = mesh->edges[static_cast<std::size_t>(edge - 1)][0];
  vertices[1] = mesh->edges[static_cast<std::size_t>(edge - 1)][1];
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_triangle_count(const vantric_mesh_t* mesh, int* count)
{
  if (!mesh || !count)
    return VANTRIC_ERROR_ARGUMENT;
  *count = static_cast<int>(mesh->triangles.size());
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_triangle_vertices(const vantric_mesh_t* mesh, int triangle, int vertices[3])
{
  if (!mesh || !vertices || !InRange(mesh->triangles, triangle))
    return VANTRIC_ERROR_ARGUMENT;
  for (int k = 0; k < 3; ++k)
    vertices[k] = mesh->triangles[static_cast<std::size_t>(triangle - 1)][static_cast<std::size_t>(k)];
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_quadrangle_count(const vantric_mesh_t* mesh, int* count)
{
  // Quadrangles have no setter: they appear only in meshes that a session computed, and a mesh
  // filled by the caller reports 0.
  if (!mesh || !count)
    return VANTRIC_ERROR_ARGUMENT;
  *count = static_cast<int>(mesh->quadrangles.size());
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_get_quadrangle_vertices(const vantric_mesh_t* mesh, int quadrangle, int vertices[4])
{
  if (!mesh || !vertices || !InRange(mesh->quadrangles, quadrangle))
    return VANTRIC_ERROR_ARGUMENT;
  for (int k = 0; k < 4; ++k)
    vertices[k] = mesh->quadrangles[static_cast<std::size_t>(quadrangle - 1)][static_cast<std::size_t>(k)];
  return VANTRIC_OK;
}

vantric_status_t vantric_mesh_write_mesh(const vantric_mesh_t* mesh, const char* path)
{
  if (!mesh || !path)
    return VANTRIC_ERROR_ARGUMENT;
  std::FILE* file = std::fopen(path, "w");
  if (!file)
    return VANTRIC_ERROR_FILE;
  // The text follows the Medit mesh layout, where each section gives its count before its items
  // and numbers start at 1, so the stored numbers are written unshifted.
  std::fprintf(file, "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n%zu\n", mesh->vertices.size());
  // 17 significant digits are enough for a double to read back as exactly the same value.
  for (std::size_t v = 0; v < mesh->vertices.size(); ++v)
    std::fprintf(file, "%.17g %.17g %.17g %d\n", mesh->vertices[v][0], mesh->vertices[v][1], mesh->vertices[v][2],
                 mesh->tags[v]);
  std::fprintf(file, "\nEdges\n%zu\n", mesh->edges.size());
  // The last column is the item's reference number: edges carry their required flag there, 1 or 0,
  // vertices their tag, and triangles and quadrangles a plain 0.
  for (std::size_t e = 0; e < mesh->edges.size(); ++e)
    std::fprintf(file, "%d %d %d\n", mesh->edges[e][0], mesh->edges[e][1], mesh->required[e]);
  std::fprintf(file, "\nTriangles\n%zu\n", mesh->triangles.size());
  for (const auto& t : mesh->triangles)
    std::fprintf(file, "%d %d %d 0\n", t[0], t[1], t[2]);
  std::fprintf(file, "\nQuadrilaterals\n%zu\n", mesh->quadrangles.size());
  for (const auto& q : mesh->quadrangles)
    std::fprintf(file, "%d %d %d %d 0\n", q[0], q[1], q[2], q[3]);
  std::fprintf(file, "\nEnd\n");
  // Buffered text may reach the disk only at the close, so a failure there, such as a full disk,
  // is reported as a file error.
  return std::fclose(file) == 0 ? VANTRIC_OK : VANTRIC_ERROR_FILE;
}

vantric_planyx_session_t* vantric_planyx_session_new(vantric_context_t* context)
{
  if (!context)
    return nullptr;
  if (context->banner)
    std::printf("Planyx surface mesher\n");
  auto* session = new vantric_planyx_session_t;
  session->context = context;
  return session;
}

// Deleting the session also deletes its output mesh, so a pointer obtained from get_mesh ends with
// it. The input mesh remains the caller's.
void vantric_planyx_session_delete(vantric_planyx_session_t* session) { delete session; }

vantric_status_t vantric_planyx_set_message_callback(vantric_planyx_session_t* session,
                                                     vantric_message_callback_t callback, void* userData)
{
  if (!session)
    return VANTRIC_ERROR_ARGUMENT;
  // A null callback turns messages off. userData is handed back to the callback as it is and is
  // never read here.
  session->callback = callback;
  session->userData = userData;
  return VANTRIC_OK;
}

vantric_status_t vantric_planyx_set_mesh(vantric_planyx_session_t* session, vantric_mesh_t* mesh)
{
  // Contexts are compared by address, so a mesh made under another context is refused.
  if (!session || !mesh || mesh->context != session->context)
    return VANTRIC_ERROR_ARGUMENT;
  // Only the pointer is kept: the mesh must live until the compute that reads it, and changes made
  // to it before then are seen. The previous output is dropped because it belongs to the former
  // input.
  session->input = mesh;
  session->output.reset();
  return VANTRIC_OK;
}

vantric_status_t vantric_planyx_set_param(vantric_planyx_session_t* session, const char* name, const char* value)
{
  if (!session || !name || !value)
    return VANTRIC_ERROR_ARGUMENT;
  const std::string key(name);
  const std::string text = Trimmed(value);
  double number = 0.0;
  // Shared by the size, angle and other numeric settings. The test is written as !(number > 0.0)
  // so that a NaN is refused along with zero and negatives; a refused value leaves the setting
  // unchanged.
  const auto positive = [&](double& field) {
    if (!ParseNumber(value, number) || !(number > 0.0))
      return VANTRIC_ERROR_ARGUMENT;
    field = number;
    return VANTRIC_OK;
  };
  if (key == "global_physical_size")
    return positive(session->settings.targetSize);
  if (key == "min_size")
    return positive(session->settings.minSize);
  if (key == "max_size")
    return positive(session->settings.maxSize);
  if (key == "gradation")
    return positive(session->settings.gradation);
  if (key == "ridge_angle")
    return positive(session->settings.ridgeAngle);
  if (key == "chordal_error")
    return positive(session->settings.sag);
  if (key == "element_generation")
  {
    // Words are compared after trimming blanks, and case matters: " triangle " is accepted,
    // "Triangle" is not.
    if (text == "triangle")
      session->settings.elements = VyrRemeshElements::Triangles;
    else if (text == "quad_dominant")
      session->settings.elements = VyrRemeshElements::QuadDominant;
    else if (text == "full_quad")
      session->settings.elements = VyrRemeshElements::FullQuad;
    else
      return VANTRIC_ERROR_ARGUMENT;
    return VANTRIC_OK;
  }
  if (key == "optimise_meshflow")
  {
    if (text != "yes" && text != "no")
      return VANTRIC_ERROR_ARGUMENT;
    session->optimise = text == "yes";
    return VANTRIC_OK;
  }
  // The computation accepts one thread and nothing else, so 1 is acknowledged without being stored
  // and other counts are refused.
  if (key == "max_number_of_threads")
    return ParseNumber(value, number) && number == 1.0 ? VANTRIC_OK : VANTRIC_ERROR_ARGUMENT;
  if (key == "verbose")
  {
    if (!ParseNumber(value, number) || number < 0.0 || number > 3.0)
      return VANTRIC_ERROR_ARGUMENT;
    // The cast drops the fraction: "2.7" becomes level 2.
    session->verbose = static_cast<int>(number);
    return VANTRIC_OK;
  }
  return VANTRIC_ERROR_ARGUMENT;
}

vantric_status_t vantric_planyx_compute_mesh(vantric_planyx_session_t* session)
{
  if (!session)
    return VANTRIC_ERROR_ARGUMENT;
  // The old result goes first, so after a failed run get_mesh reports a state error instead of
  // returning a mesh from earlier settings.
  session->output.reset();
  if (!session->input)
    return VANTRIC_ERROR_STATE;
  const vantric_mesh_t& in = *session->input;

  VyrRemeshMesh input;
  for (const auto& p : in.vertices)
    input.vertices.emplace_back(p[0], p[1], p[2]);
  // The remesher counts from 0: the triangle 1, 2, 3 becomes 0, 1, 2.
  for (const auto& t : in.triangles)
    input.triangles.push_back({t[0] - 1, t[1] - 1, t[2] - 1});
  for (std::size_t e = 0; e < in.edges.size(); ++e)
    if (in.required[e])
      input.requiredEdges.push_back({in.edges[e][0] - 1, in.edges[e][1] - 1});

  // Works on a copy, so that the size derived from this input and the raised iteration count are
  // not kept in the session. A later run on another mesh derives its own size, and switching
  // optimise_meshflow off brings the former iteration count back.
  VyrRemeshSettings settings = session->settings;
  if (!(settings.targetSize > 0.0))
    settings.targetSize = AverageSide(in);
  if (session->optimise)
    settings.iterations = kOptimisedIterations;
  VyrRemeshMesh result;
  const HRESULT hr = VyrIsotropicRemesher::Remesh(input, settings, result);
  if (FAILED(hr))
  {
    // Both failures return the same status; the message is what tells an unsound input from
    // another failure.
    Say(session, 1, hr == E_INVALIDARG ? "Planyx: the input mesh is not a sound surface" : "Planyx: remeshing failed");
    return VANTRIC_ERROR_MESH;
  }

  auto out = std::make_unique<vantric_mesh_t>();
  out->context = session->context;
  for (std::size_t v = 0; v < result.vertices.size(); ++v)
  {
    out->vertices.push_back({result.vertices[v].GetX(), result.vertices[v].GetY(), result.vertices[v].GetZ()});
    // origins gives, for each result vertex, the index from 0 of the input vertex it comes from,
    // or a negative number when there is none. An origin of 4 takes the tag of the caller's vertex
    // 5; a negative origin gives tag 0.
    const int origin = result.origins[v];
    out->tags.push_back(origin >= 0 ? in.tags[static_cast<std::size_t>(origin)] : 0);
  }
  for (const auto& t : result.triangles)
    out->triangles.push_back({t[0] + 1, t[1] + 1, t[2] + 1});
  // Edges are not carried over: the output mesh reports 0 edges, even when the input had required
  // ones.
  for (const auto& q : result.quadrangles)
    out->quadrangles.push_back({q[0] + 1, q[1] + 1, q[2] + 1, q[3] + 1});
  // Leftover triangles matter only when full_quad was asked for: 400 quadrangles and 3 triangles
  // set the flag there, but not under quad_dominant.
  session->quadsLeftTriangles = settings.elements == VyrRemeshElements::FullQuad && !out->triangles.empty();
  Say(session, 2,
      "Planyx: " + std::to_string(out->vertices.size()) + " vertices, " + std::to_string(out->triangles.size()) +
          " triangles, " + std::to_string(out->quadrangles.size()) + " quadrangles");
  // The output is stored last, after the summary message, so a callback that asks the session for
  // its mesh at that moment still gets a state error.
  session->output = std::move(out);
  return VANTRIC_OK;
}

vantric_status_t vantric_planyx_get_intersecting_face_count(vantric_planyx_session_t* session, int* count)
{
  if (!session || !count)
    return VANTRIC_ERROR_ARGUMENT;
  if (!session->output)
    return VANTRIC_ERROR_STATE;
  // The check runs on the computed mesh, not on the input, and rebuilds the remesher's form of it
  // with numbers from 0 at each call.
  VyrRemeshMesh mesh;
  for (const auto& p : session->output->vertices)
    mesh.vertices.emplace_back(p[0], p[1], p[2]);
  for (const auto& t : session->output->triangles)
    mesh.triangles.push_back({t[0] - 1, t[1] - 1, t[2] - 1});
  for (const auto& q : session->output->quadrangles)
    mesh.quadrangles.push_back({q[0] - 1, q[1] - 1, q[2] - 1, q[3] - 1});
  *count = VyrIsotropicRemesher::CountIntersectingFaces(mesh);
  return VANTRIC_OK;
}

vantric_status_t vantric_planyx_get_mesh(vantric_planyx_session_t* session, vantric_mesh_t** mesh)
{
  if (!session || !mesh)
    return VANTRIC_ERROR_ARGUMENT;
  *mesh = session->output.get();
  // Without a result the caller's pointer has already been set to null. Otherwise it refers to a
  // mesh the session still owns, which the caller must not delete and which the next compute or
  // set_mesh destroys.
  if (!*mesh)
    return VANTRIC_ERROR_STATE;
  // A warning still delivers the mesh: it says that a full_quad run left some triangles, so
  // callers should not treat it as a failure.
  return session->quadsLeftTriangles ? VANTRIC_WARNING : VANTRIC_OK;
}
}

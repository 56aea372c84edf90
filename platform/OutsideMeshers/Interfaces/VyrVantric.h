// The surface-mesh kit: a flat function interface over contexts, in-memory meshes and sessions of
// its surface mesher (Planyx).
//
// Every call answers a status: 0 for success, a positive code for a failure (see below). Entities
// are numbered from 1. A mesh belongs to the context it was created in; the mesh that a session
// computes belongs to the session and goes with it.
//
// The surface mesher remeshes the triangles of its input mesh on the surface they describe: the
// required edges stay as they are, with their vertices, and every output vertex that stands on an
// input vertex carries that vertex's tag (0 for a new vertex). Parameters are set by name with a
// text value:
//   "global_physical_size" (length), "min_size", "max_size", "gradation" (ratio above 1),
//   "ridge_angle" (degrees), "chordal_error" (largest chord deviation, length),
//   "element_generation" ("triangle", "quad_dominant" or "full_quad"; blanks around are ignored),
//   "optimise_meshflow" ("yes" or "no": more passes of flips and relaxation),
//   "max_number_of_threads" (1 only), "verbose" (0 to 3: messages to the message callback).
#pragma once

extern "C" {

enum vantric_status
{
  VANTRIC_OK = 0,
  VANTRIC_WARNING = 1,        // done, with something to note (get_mesh: quadrangles asked, triangles left)
  VANTRIC_ERROR_ARGUMENT = 2, // a null handle, a number out of range, an unknown parameter or value
  VANTRIC_ERROR_STATE = 3,    // a call out of order (no input mesh, nothing computed)
  VANTRIC_ERROR_MESH = 4,     // the input mesh cannot be remeshed
  VANTRIC_ERROR_FILE = 5      // a file could not be written
};

typedef struct vantric_context_t vantric_context_t;
typedef struct vantric_mesh_t vantric_mesh_t;
typedef struct vantric_planyx_session_t vantric_planyx_session_t;
typedef int vantric_status_t;
// A message of the mesher, with the user data given with the callback; its answer is ignored.
typedef vantric_status_t (*vantric_message_callback_t)(const char* message, void* userData);

vantric_context_t* vantric_context_new(void);
void vantric_context_delete(vantric_context_t* context);
// Whether the kit prints its banner on the standard output when a session starts (1, the default).
vantric_status_t vantric_context_set_banner(vantric_context_t* context, int on);

vantric_mesh_t* vantric_mesh_new_in_memory(vantric_context_t* context);
void vantric_mesh_delete(vantric_mesh_t* mesh);
vantric_context_t* vantric_mesh_get_context(vantric_mesh_t* mesh);

vantric_status_t vantric_mesh_set_vertex_count(vantric_mesh_t* mesh, int count);
vantric_status_t vantric_mesh_set_vertex_coordinates(vantric_mesh_t* mesh, int vertex, const double xyz[3]);
vantric_status_t vantric_mesh_set_vertex_tag(vantric_mesh_t* mesh, int vertex, int tag);
vantric_status_t vantric_mesh_set_edge_count(vantric_mesh_t* mesh, int count);
vantric_status_t vantric_mesh_set_edge_vertices(vantric_mesh_t* mesh, int edge, const int vertices[2]);
vantric_status_t vantric_mesh_set_edge_required_property(vantric_mesh_t* mesh, int edge, int required);
vantric_status_t vantric_mesh_set_triangle_count(vantric_mesh_t* mesh, int count);
vantric_status_t vantric_mesh_set_triangle_vertices(vantric_mesh_t* mesh, int triangle, const int vertices[3]);

vantric_status_t vantric_mesh_get_vertex_count(const vantric_mesh_t* mesh, int* count);
vantric_status_t vantric_mesh_get_vertex_coordinates(const vantric_mesh_t* mesh, int vertex, double xyz[3]);
vantric_status_t vantric_mesh_get_vertex_tag(const vantric_mesh_t* mesh, int vertex, int* tag);
vantric_status_t vantric_mesh_get_edge_count(const vantric_mesh_t* mesh, int* count);
vantric_status_t vantric_mesh_get_edge_vertices(const vantric_mesh_t* mesh, int edge, int vertices[2]);
vantric_status_t vantric_mesh_get_triangle_count(const vantric_mesh_t* mesh, int* count);
vantric_status_t vantric_mesh_get_triangle_vertices(const vantric_mesh_t* mesh, int triangle, int vertices[3]);
vantric_status_t vantric_mesh_get_quadrangle_count(const vantric_mesh_t* mesh, int* count);
vantric_status_t vantric_mesh_get_quadrangle_vertices(const vantric_mesh_t* mesh, int quadrangle, int vertices[4]);
// Writes the mesh as text: vertices with their tags, edges with the required flag, triangles and
// quadrangles, one entity a line.
vantric_status_t vantric_mesh_write_mesh(const vantric_mesh_t* mesh, const char* path);

vantric_planyx_session_t* vantric_planyx_session_new(vantric_context_t* context);
void vantric_planyx_session_delete(vantric_planyx_session_t* session);
vantric_status_t vantric_planyx_set_message_callback(vantric_planyx_session_t* session,
                                                     vantric_message_callback_t callback, void* userData);
vantric_status_t vantric_planyx_set_mesh(vantric_planyx_session_t* session, vantric_mesh_t* mesh);
vantric_status_t vantric_planyx_set_param(vantric_planyx_session_t* session, const char* name, const char* value);
vantric_status_t vantric_planyx_compute_mesh(vantric_planyx_session_t* session);
vantric_status_t vantric_planyx_get_intersecting_face_count(vantric_planyx_session_t* session, int* count);
// The computed mesh, owned by the session: VANTRIC_OK, or VANTRIC_WARNING when quadrangles only
// were asked and some triangles remain.
vantric_status_t vantric_planyx_get_mesh(vantric_planyx_session_t* session, vantric_mesh_t** mesh);
}

/*
 * Runs the external surface mesher once per Compute: named settings are collected in fields,
 * turned into text for the kit, and the resulting mesh is fetched from the session. SetInputMesh
 * must come before Compute, because it also supplies the context from which the session is made.
 * The output belongs with the session: a new Compute deletes the old session and forgets its mesh,
 * so GetOutputMesh is meant to follow a successful Compute.
 */
#include "VyrQelPlanyxMesher.h"

#include "VyrTrace.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kErrorMeshFile = "input_error.mesh";

// The kit's messages are not shown.
vantric_status_t IgnoreMessage(const char* /*message*/, void* /*userData*/) { return 0; }

// Writes six decimals, so 2.5 becomes "2.500000".
std::string Formatted(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}
}  // namespace

// Only the session is deleted here; the input mesh and its context are left to whoever supplied
// them.
VyrQelPlanyxMesher::~VyrQelPlanyxMesher()
{
  if (_session)
    vantric_planyx_session_delete(_session);
}

// Names other than element_generation are ignored with S_OK, so a misspelt name goes unnoticed.
// The value must match exactly, case included; a refused value leaves the earlier choice in place.
HRESULT VyrQelPlanyxMesher::SetParameter(const char* name, const char* value)
{
  if (!name || std::strcmp(name, "element_generation") != 0)
    return S_OK;
  if (!value)
    return VYR_FAIL("the element generation has no value");
  if (std::strcmp(value, "triangle") == 0)
    _elementGeneration = Triangle;
  else if (std::strcmp(value, "quad_dominant") == 0)
    _elementGeneration = QuadDominant;
  else if (std::strcmp(value, "full_quad") == 0)
    _elementGeneration = FullQuad;
  else
    return VYR_FAIL("the element generation is not triangle, quad_dominant or full_quad");
  return S_OK;
}

// Values are stored unchecked and read differently later: the mesh flow is optimised for values
// above 0, while intersections are checked for any value but 0. A value of -1 thus turns on only
// the second.
HRESULT VyrQelPlanyxMesher::SetParameter(const char* name, int value)
{
  if (!name)
    return S_OK;
  if (std::strcmp(name, "optimise_meshflow") == 0)
    _optimiseMeshFlow = value;
  else if (std::strcmp(name, "CheckIntersections") == 0)
    _checkIntersections = value;
  return S_OK;
}

// Looks the name up in a table of fields and ignores unknown names. Nothing is checked here; a
// size of zero or less is accepted and simply not passed to the kit later.
HRESULT VyrQelPlanyxMesher::SetParameter(const char* name, double value)
{
  if (!name)
    return S_OK;
  struct Entry
  {
    const char* name;
    double* field;
  };
  // The table holds addresses of this object's fields, so it is built in each call and cannot be
  // static.
  const Entry entries[] = {{"MeshSize", &_meshSize},   {"MinSize", &_minSize},
                           {"MaxSize", &_maxSize},     {"Gradation", &_gradation},
                           {"VolumeGradation", &_volumeGradation}, {"Geomapp", &_geometricApproximation},
                           {"Sag", &_sag}};
  for (const Entry& entry : entries)
    if (std::strcmp(name, entry.name) == 0)
      *entry.field = value;
  return S_OK;
}

// Session and input must share one context, which is why the context is taken from the mesh
// itself.
HRESULT VyrQelPlanyxMesher::SetInputMesh(vantric_mesh_t* mesh)
{
  if (!mesh)
    return E_FAIL;
  _input = mesh;
  _context = vantric_mesh_get_context(mesh);
  return _context ? S_OK : E_FAIL;
}

// S_OK says only that the pointer was written. After a repeated run that stopped early the mesh is
// null, so the caller has to test it.
HRESULT VyrQelPlanyxMesher::GetOutputMesh(vantric_mesh_t** mesh) const
{
  if (!mesh)
    return E_FAIL;
  *mesh = _output;
  return S_OK;
}

// Stops at the first setting the kit refuses. Settings that are not above zero are not sent at
// all, which leaves the kit's own values in force.
HRESULT VyrQelPlanyxMesher::PassParameters()
{
  // Needs an existing session. In the conditions below it stands after &&, so an unset value is
  // never sent.
  const auto pass = [this](const char* name, const std::string& value) {
    return vantric_planyx_set_param(_session, name, value.c_str()) == 0;
  };
  if (_optimiseMeshFlow > 0 && !pass("optimise_meshflow", "yes"))
    return VYR_FAIL("the kit refused the mesh flow optimisation");
  if (!pass("max_number_of_threads", "1"))
    return VYR_FAIL("the kit refused the thread count");
  if (_meshSize > 0.0 && !pass("global_physical_size", Formatted(_meshSize)))
    return VYR_FAIL("the kit refused the mesh size");
  if (_minSize > 0.0 && !pass("min_size", Formatted(_minSize)))
    return VYR_FAIL("the kit refused the minimum size");
  if (_maxSize > 0.0 && !pass("max_size", Formatted(_maxSize)))
    return VYR_FAIL("the kit refused the maximum size");
  // The kit takes the quadrangle kind with two trailing blanks; triangles are its default.
  if (_elementGeneration == QuadDominant && !pass("element_generation", "quad_dominant"))
    return VYR_FAIL("the kit refused the quad-dominant element kind");
  if (_elementGeneration == FullQuad && !pass("element_generation", "full_quad  "))
    return VYR_FAIL("the kit refused the full-quad element kind");
  if (_gradation > 0.0 && !pass("gradation", Formatted(_gradation)))
    return VYR_FAIL("the kit refused the gradation");
  if (_ridgeAngle > 0.0 && !pass("ridge_angle", Formatted(_ridgeAngle)))
    return VYR_FAIL("the kit refused the ridge angle");
  if (_sag > 0.0 && !pass("chordal_error", Formatted(_sag)))
    return VYR_FAIL("the kit refused the chordal error");
  if (!pass("verbose", "0"))
    return VYR_FAIL("the kit refused its verbosity");
  return S_OK;
}

HRESULT VyrQelPlanyxMesher::Compute()
{
  if (!_input)
  {
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("ERROR PlanyxMeser run without setting the support\n");
    return VYR_FAIL("the mesher runs without a support");
  }
  vantric_context_set_banner(_context, 0);
  if (_session)  // a second run starts afresh
  {
    // The old output is cleared with its session, so a failure further down cannot leave a mesh of
    // the previous run behind.
    vantric_planyx_session_delete(_session);
    _session = nullptr;
    _output = nullptr;
  }
  _session = vantric_planyx_session_new(_context);
  if (!_session)
    return VYR_FAIL("the kit made no session");
  const vantric_status_t callback = vantric_planyx_set_message_callback(_session, IgnoreMessage, nullptr);
  if (callback != 0)
    return callback;
  if (vantric_planyx_set_mesh(_session, _input) != 0)
    return VYR_FAIL("the kit refused the support mesh");
  // The settings go to the session after it has its mesh and before the computation that uses
  // them.
  VYR_TRY(PassParameters());

  const vantric_status_t computed = vantric_planyx_compute_mesh(_session);
  if (computed != 0)
  {
    // The support is written out so that the failing input can be examined afterwards.
    vantric_mesh_write_mesh(_input, kErrorMeshFile);
    std::printf("error in VX-Planyx %d (size : %f) \n", computed, _meshSize);
    return VYR_FAIL("the kit failed to mesh the support");
  }
  if (_checkIntersections)
  {
    int intersecting = 0;
    vantric_planyx_get_intersecting_face_count(_session, &intersecting);
    // The mesh is rejected before it is fetched, so the output stays unset and GetOutputMesh does
    // not hand out a mesh that intersects itself.
    if (intersecting != 0)
    {
      std::printf("Intersection in VX-Planyx\n");
      return VYR_FAIL("the kit's mesh intersects itself");
    }
  }
  const vantric_status_t got = vantric_planyx_get_mesh(_session, &_output);
  // Status 1 is accepted like 0; anything else, such as 2, gives E_FAIL.
  return got == 0 || got == 1 ? S_OK : E_FAIL;
}

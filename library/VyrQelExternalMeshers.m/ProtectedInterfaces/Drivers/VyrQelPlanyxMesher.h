// One run of the surface-mesh kit's surface mesher on an in-memory input mesh built by the caller:
// the parameters under the library's names, the session, the computation with an optional check of
// intersecting faces, and the kit's output mesh, which lives as long as the driver.
#pragma once

#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrVantric.h"

class VyrQelPlanyxMesher
{
public:
  // Element generation kinds.
  enum ElementGeneration : int
  {
    Triangle = 1,
    QuadDominant = 2,
    FullQuad = 3
  };

  VyrQelPlanyxMesher() = default;
  ~VyrQelPlanyxMesher();
  VyrQelPlanyxMesher(const VyrQelPlanyxMesher&) = delete;
  VyrQelPlanyxMesher& operator=(const VyrQelPlanyxMesher&) = delete;

  // "element_generation" = "triangle", "quad_dominant" or "full_quad" (any other value: E_FAIL);
  // other names are ignored.
  HRESULT SetParameter(const char* name, const char* value);
  // "optimise_meshflow", "CheckIntersections"; other names are ignored.
  HRESULT SetParameter(const char* name, int value);
  // "MeshSize", "MinSize", "MaxSize", "Gradation", "VolumeGradation", "Geomapp", "Sag"; other names
  // are ignored.
  HRESULT SetParameter(const char* name, double value);

  // Keeps the mesh (the caller's) and takes its context. E_FAIL without a mesh or a context.
  HRESULT SetInputMesh(vantric_mesh_t* mesh);
  // The kit's output mesh, null before a successful Compute. E_FAIL without a place for it.
  HRESULT GetOutputMesh(vantric_mesh_t** mesh) const;

  // Opens a session on the input mesh, passes the parameters and computes. A failed computation
  // leaves the input mesh in "input_error.mesh" in the working directory.
  HRESULT Compute();

private:
  HRESULT PassParameters();

  VyrQelCensusEntry _census{this, "VyrQelPlanyxMesher"};
  vantric_context_t* _context = nullptr;       // the input mesh's
  vantric_planyx_session_t* _session = nullptr;  // owned
  vantric_mesh_t* _input = nullptr;            // the caller's
  vantric_mesh_t* _output = nullptr;           // the session's
  int _elementGeneration = QuadDominant;
  int _optimiseMeshFlow = 0;
  int _checkIntersections = 0;
  double _meshSize = -1.0;
  double _minSize = -1.0;
  double _maxSize = -1.0;
  double _gradation = -1.0;
  double _volumeGradation = -1.0;
  double _geometricApproximation = -1.0;
  double _sag = -1.0;
  double _ridgeAngle = 30.0;
};

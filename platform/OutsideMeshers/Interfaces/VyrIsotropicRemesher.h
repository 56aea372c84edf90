// An isotropic remesher of triangulated surfaces, the common engine of the outside meshers.
//
// It takes a triangle mesh that stands for one surface (a face with its boundary, a tessellated
// shell) and rebuilds it with triangles of a target size by the classic local operations: edges
// longer than 4/3 of the local size are split, edges shorter than 4/5 of it collapsed, edges flipped
// towards valence 6 (or towards better triangles) and vertices relaxed tangentially, every new
// position projected back onto the input surface. Required edges are never split, collapsed or
// flipped and their vertices never move, so a boundary given by the caller comes back node for node.
// Ridges (edges whose dihedral angle exceeds the ridge angle) are kept as polylines: their vertices
// slide only along them. The local size is the target size, lowered where the input's curvature
// would make the chord deviate from the surface by more than the sag, bounded by the minimum and
// maximum sizes and smoothed by the gradation. When quadrangles are asked for, neighbouring
// triangles are paired greedily by the shape of the quadrangle they form, never across a required
// edge or a ridge.
//
// Vertex numbers count from 0. Each output vertex that stands on an input vertex tells which one
// (`origins`), so that callers find their own nodes again; new vertices carry -1.
#pragma once

#include "VyrMathPoint.h"
#include "VyrResult.h"

#include <array>
#include <vector>

enum class VyrRemeshElements : int
{
  Triangles = 1,
  QuadDominant = 2,
  // As many quadrangles as the pairing finds; a triangle is left where no pairing exists.
  FullQuad = 3
};

struct VyrRemeshSettings
{
  double targetSize = 0.0;   // required, above 0
  double minSize = 0.0;      // 0 or less: a tenth of the target size
  double maxSize = 0.0;      // 0 or less: the target size
  double gradation = 0.0;    // ratio of sizes between neighbours; 1 or less: no grading
  double ridgeAngle = 30.0;  // degrees; 0 or less: no ridge
  double sag = 0.0;          // largest chord deviation; 0 or less: no sag control
  VyrRemeshElements elements = VyrRemeshElements::Triangles;
  int iterations = 8;        // passes of split, collapse, flip and relaxation
};

struct VyrRemeshMesh
{
  std::vector<VyrMathPoint> vertices;
  std::vector<std::array<int, 3>> triangles;
  std::vector<std::array<int, 4>> quadrangles;  // output only
  std::vector<std::array<int, 2>> requiredEdges;  // input only
  std::vector<int> origins;                       // output only: input vertex of each vertex, or -1
};

class VyrIsotropicRemesher
{
public:
  // Remeshes `input` into `output` (cleared first). E_INVALIDARG for an empty mesh, a vertex number
  // out of range, a degenerate triangle (twice the same vertex), a required edge that is no edge of
  // the mesh, an edge shared by more than two triangles, or a target size that is not above 0.
  // E_FAIL when the remeshing leaves no triangle. S_OK otherwise.
  static HRESULT Remesh(const VyrRemeshMesh& input, const VyrRemeshSettings& settings, VyrRemeshMesh& output);

  // The number of faces (triangles and quadrangles, each quadrangle as its two triangles) that cross
  // another face with which they share no vertex.
  static int CountIntersectingFaces(const VyrRemeshMesh& mesh);
};

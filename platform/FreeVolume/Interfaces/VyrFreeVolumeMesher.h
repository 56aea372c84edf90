// The host's free volume meshers: they fill a closed boundary surface with tetrahedra, or with a
// pyramid on each quadrangle of the boundary and tetrahedra in the rest (the hybrid kind). The
// boundary is kept as given: no boundary point moves and no boundary face is split, so that the
// volume conforms to the meshes of its neighbours.
//
// The boundary is a list of points and of faces of 3 or 4 point indices (from 0), each ordered so
// that its normal points out of the volume. The tetrahedral kind takes triangles only.
//
// The result keeps the boundary points at their indices and appends the inner points after them.
// Cells are in the VTK corner order with a positive volume: a tetrahedron (0, 1, 2, 3) has its
// corner 3 on the side of (0, 1, 2) that the right-hand rule points to, a pyramid has its base
// (0, 1, 2, 3) turned so that its normal points to the apex 4.
#pragma once

#include "VyrMathPoint.h"
#include "VyrResult.h"

#include <array>
#include <span>
#include <vector>

struct VyrFreeVolumeMesh
{
  std::vector<VyrMathPoint> points;
  std::vector<std::array<int, 4>> tetrahedra;
  std::vector<std::array<int, 5>> pyramids;
};

class VyrFreeVolumeMesher
{
public:
  enum class Kind {
    Tetrahedra,
    Hybrid,
  };

  // Fills the boundary at about the mesh size (a length, > 0). E_INVALIDARG for a face that is not
  // a triangle or a quadrangle (a quadrangle with the tetrahedral kind), an index out of range or a
  // mesh size that is not positive; E_FAIL when a pyramid cannot stand on a quadrangle (one that is
  // not convex) or the tetrahedral mesher fails (a boundary that is open or crosses itself), stops
  // (it runs in a process of its own, so that a crash there is only this failure) or makes a
  // tetrahedron of no volume or turned against the others. Nearly flat tetrahedra across a gap are
  // split away (`SplitFlatTetrahedra`); the others stay, unless they have no volume at all
  // (`HasCellOfNoVolume`), which is a failure. Where the tetrahedral mesher's advancing front
  // leaves faces open (its repair then leaves a poor mesh), the boundary is given to it again with
  // its points and triangles in another order, up to twice (the last order runs to its end); the
  // result is the same on every run. The result is cleared first and left empty after a failure.
  static HRESULT Mesh(std::span<const VyrMathPoint> points, std::span<const std::vector<int>> faces,
                      Kind kind, double meshSize, VyrFreeVolumeMesh& result);

  // The step of `Mesh` that removes flat tetrahedra (a scaled Jacobian below a thousandth at some
  // corner) whose four corners lie nearly in one plane with two of their opposite edges crossing,
  // as the tetrahedral mesher leaves between two close walls meshed alike: each goes, and a point
  // where its crossing edges meet splits the cells around those edges. A flat cell is kept when a
  // crossing edge lies on the boundary (the triangles given, which stay as they are) or when the
  // split would leave a flat or turned cell. The tetrahedra must turn positively; the added points
  // follow the others. Returns the number of flat cells removed.
  static int SplitFlatTetrahedra(std::span<const std::array<int, 3>> boundary, VyrFreeVolumeMesh& mesh);

  // The last check of `Mesh`: whether a tetrahedron of the mesh has no volume, its corners in one
  // plane but for rounding (a scaled Jacobian below a billionth at some corner), or is turned over.
  // Such a cell, as the split above keeps on the boundary, makes `Mesh` fail.
  static bool HasCellOfNoVolume(const VyrFreeVolumeMesh& mesh);
};

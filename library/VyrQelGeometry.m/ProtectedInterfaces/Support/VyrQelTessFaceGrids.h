// Grids of the triangles of a support's faces, one a face, built at the face's first query: they
// hand out the positions of the triangles whose corners' box may come within a reach of a point, so
// that a search trying the triangles in the order of the face's array tries those alone, in that
// order. A face whose array moved, grew or shrank gets a new grid; a grid holds only while the
// corners of the face's triangles stay where they were, and whoever keeps one answers for that.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

class VyrQelTessFace;

class VyrQelTessFaceGrids
{
public:
  // A search may pass over a triangle only when its box is farther than the reach by this much,
  // relative to the coordinates, on some axis.
  static constexpr double kReachMargin = 1e-9;

  VyrQelTessFaceGrids();
  ~VyrQelTessFaceGrids();
  VyrQelTessFaceGrids(const VyrQelTessFaceGrids&) = delete;
  VyrQelTessFaceGrids& operator=(const VyrQelTessFaceGrids&) = delete;

  // The positions in the face's triangle array, ascending, of every triangle whose corners' box may
  // come within `reach` of p, by the box's distance (a superset of those the full search does not pass
  // over at that reach).
  // False when the grid cannot narrow the search (small face, reach over the whole face, a point not
  // finite): the caller then tries every triangle.
  bool Candidates(const VyrQelTessFace* face, const double p[3], double reach, std::vector<int>& positions);

  // The positions, ascending, of the triangles listed in the cell of the face's grid that holds p
  // (the nearest cell for a point outside the grid): a few triangles near p, the nearest of which
  // bounds the distance of the face's nearest triangle. False when the face has no grid.
  bool Near(const VyrQelTessFace* face, const double p[3], std::vector<int>& positions);

  // Forgets every grid.
  void Clear();

private:
  class Grid;

  // The face's grid, built anew when the face's triangle array is not the one it was built on.
  Grid& GridOf(const VyrQelTessFace& face);

  std::unordered_map<const VyrQelTessFace*, std::unique_ptr<Grid>> _grids;  // looked up, never walked
};

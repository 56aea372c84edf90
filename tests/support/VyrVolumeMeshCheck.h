// A judge of solid meshes for the tests, written apart from the library so that it shares none of
// its code: it reads the VTK grid that vyrqel writes and checks every cell by its own corners.
//
// A hexahedron (VTK type 12), wedge (13), tetrahedron (10) or pyramid (14) is sound when the volume
// at each corner is positive: the triple product of its three edges from that corner, taken in the
// turn VTK's node order gives them (at a pyramid's apex, that of each pair of neighbouring base
// edges with the next one).
// The mesh is conforming when every face is used by one cell (a free face, on the skin) or two (an
// inner face); a face used three times or more is a fault. The skin is closed when every edge of a
// free face lies on exactly two free faces. Volume and skin area are summed over the cells and free
// faces, each face cut into triangles about its centre; the volume that the skin encloses is the
// divergence sum over the free faces alone, which equals the cells' volume only when every inner
// face is met from its two sides, that is when no cell lies over another.
#pragma once

#include <array>
#include <string>
#include <vector>

struct VyrVolumeGrid
{
  std::vector<std::array<double, 3>> points;
  std::vector<int> types;                 // VTK cell types
  std::vector<std::vector<long>> cells;  // node numbers, in VTK's order
};

// Reads the ASCII grid of vyrqel; false with a message when the file is not such a grid.
bool VyrReadVolumeGrid(const std::string& path, VyrVolumeGrid& grid, std::string& message);

struct VyrVolumeReport
{
  int hexahedra = 0;
  int wedges = 0;
  int tetrahedra = 0;
  int pyramids = 0;
  int others = 0;                // any cell of none of these kinds
  int invertedCorners = 0;      // corners whose triple product is not positive
  int collapsedCorners = 0;     // of those, corners with an edge of no length (two nodes are one)
  double minScaledJacobian = 1.0;  // the triple product over the three edge lengths, smallest corner
  int goodCells = 0;             // cells whose every corner has a scaled Jacobian of 0.5 or more
  int freeFaces = 0;
  int innerFaces = 0;
  int overusedFaces = 0;         // faces of three cells or more
  int openSkinEdges = 0;         // edges of free faces not on exactly two of them
  double volume = 0.0;
  double enclosedVolume = 0.0;   // what the free faces enclose, by the divergence theorem
  double skinArea = 0.0;
  std::vector<long> skinNodes;   // the nodes of the free faces, each once, ascending
  // Sound: only hexahedra and wedges, no inverted corner, no overused face.
  bool Sound() const { return Valid() && tetrahedra == 0 && pyramids == 0; }
  // Valid: cells of the four kinds, no inverted corner, no overused face.
  bool Valid() const { return others == 0 && invertedCorners == 0 && overusedFaces == 0; }
};

VyrVolumeReport VyrCheckVolumeGrid(const VyrVolumeGrid& grid);

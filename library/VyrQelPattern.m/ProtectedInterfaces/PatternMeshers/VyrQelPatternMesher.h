// The base of the fixed-pattern meshers of a face partition (mapped, mapped-circular, mapped-free,
// bead, half-bead). A pattern works on a pattern partition of a work studio whose boundary nodes
// exist: it copies the ordered boundary into closed contours, finds the four corners of the first
// contour and the node counts of its sides, gives every boundary node its (u, v) in the unit square,
// derives the (u, v) of the inner nodes of a structured grid, places the grid on the support, smooths
// it and keeps the lengths of its rows for the specification.
//
// A grid is an array of N x M node pointers in row order: column i, row j is entry j * N + i. Row 0
// is side 0 of the contour (corner 0 to corner 1), column N - 1 side 1, row M - 1 side 2 (read from
// right to left) and column 0 side 3 (read downwards).
//
// A corner array holds the contour segments that start at corners 0, 1, 2 and 3 of contour 0, then
// the first of them again, so that side s runs from entry s to entry s + 1; the caller frees it
// with delete[]. A grid that ComputeGrid hands out is freed with std::free.
//
// Construct on the pattern partition, SetBoundary, Mesh, read GetAbscissas, delete.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrBaseUnknown;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPatContourList;
class VyrQelPatContourSegment;
class VyrQelPatCoonsPatch;
class VyrQelPatSweepInterpolator;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStNode;

class VyrQelPatternMesher
{
public:
  explicit VyrQelPatternMesher(VyrIQelStPartition* support);
  virtual ~VyrQelPatternMesher();
  VyrQelPatternMesher(const VyrQelPatternMesher&) = delete;
  VyrQelPatternMesher& operator=(const VyrQelPatternMesher&) = delete;

  // Meshes the partition: 0 on success, a small non-zero number naming the failure.
  virtual int Mesh(std::int16_t option) = 0;
  // Whether the four-sided boundary (3 doubles a node from corner 0; side 0 has N nodes, side 1 M)
  // is the sweep of a constant section. No here; the mapped pattern answers for itself.
  virtual bool IsConstantSectionSweep(int N, int M, const double* boundary);

  // One contour per loop from the ordered boundary nodes and their tags (1 marks a corner); nbNodes
  // is the total over the loops. Activates the support first. No contour is made unless every loop
  // size is at least 1 and they add up to nbNodes.
  void SetBoundary(int nbNodes, VyrQelStNode* const* nodes, const int* tags, int nbLoops,
                   const int* loopSizes);
  // The row lengths of the last ComputeAbscissas, still owned by the pattern.
  void GetAbscissas(int& n, double*& values);
  HRESULT ComputeAbscissas(VyrQelStNode** grid, int N, int M);

  // Corner arrays of contour 0 (see above); the caller frees them.
  VyrQelPatContourSegment** GetCorners(int& nbCorners);
  // Null, with nbCorners 0, unless contour 0 has four corners and equal opposite sides; N and M are
  // the node counts of sides 0 and 1.
  VyrQelPatContourSegment** GetMappedCorners(int& nbCorners, int& N, int& M);
  // 1 when contour 0 is not four-sided with equal opposite sides; else 0, after starting it at its
  // second corner when side 0 is the longer one or when forced.
  int OrientContour(int force);
  void ComputeBoundaryParameters(VyrQelPatContourSegment** corners);
  // The boundary nodes into the grid, and the whole contour from corner 0 into xyz (3 a node), u
  // and v, with the position of each corner's node in cornerIndex.
  void FillGridBoundary(VyrQelPatContourSegment** corners, VyrQelStNode** grid, int N, int M, double* xyz,
                        double* u, double* v, int cornerIndex[4]);
  // FillGridBoundary, then new inner nodes with their (u, v); mode 'T' takes the right v for the left.
  void CreateGrid(VyrQelPatContourSegment** corners, VyrQelStNode** grid, int N, int M, double* xyz,
                  double* u, double* v, int cornerIndex[4], int n, char mode);
  // The (u, v) of the inner nodes of a sub-grid whose inner node (i, j) is
  // pool[offset + (rows + j) * N + i].
  void InterpolateSubGrid(VyrQelStNode** grid, int N, int M, VyrQelStNode* const* pool, int offset, int rows,
                          char mode);
  // 2 N M doubles (delete[]), (u, v) of each node in grid order: 0; 1 without grid; 2 at a missing
  // node (uv null then).
  int GetParameters(VyrQelStNode* const* grid, int N, int M, double*& uv);
  int SetParameters(VyrQelStNode* const* grid, int N, int M, const double* uv);
  // The largest edge ratio of the cells, and the largest departure from a right angle (radians)
  // where the grid meets the boundary; both -1.0 for a grid narrower than 3.
  void ComputeGridQuality(VyrQelStNode* const* grid, int N, int M, double& maxRatio, double& maxDeviation);
  // The cosine of the angle at node i between nodes j and k; -1.0 when it cannot be measured.
  double ComputeCosine(VyrQelStNode* const* nodes, int i, int j, int k);
  // The n boundary points restarted at corner 1 (point N - 1).
  void RotateBoundary(int N, int M, int n, const double* xyz, double* out);
  // What the pattern's errors are reported against: the base object of the partition's studio.
  VyrBaseUnknown* GetErrorObject();

  // Placement of a grid on the support and its smoothing.
  HRESULT ComputeGrid(VyrQelStNode**& grid, int& N, int& M);
  HRESULT PlaceInnerNodes(VyrQelStNode** grid, int N, int M, const VyrQelPatCoonsPatch* patch);
  HRESULT ComputeSweepPositions(VyrQelStNode** grid, int N, int M, VyrQelPatSweepInterpolator* interpolator);
  // 0; 32 without grid or support partition; 34 when N or M is 0.
  int SmoothGrid(VyrQelStNode** grid, int N, int M, double tolerance, int maxIterations);
  int SmoothGridColumn(VyrQelStNode** grid, int column, int N, int M, double* sum, int passes);
  int SmoothGridRow(VyrQelStNode** grid, int row, int N, int M, double* sum, int passes);

  // Where grid lines must start on the four sides so that they pass through the isolated vertices
  // of a mapped face: points (room for 12 doubles a vertex, the caller frees them with delete[]) side
  // after side, 3 doubles a point, counts per side. S_FALSE without isolated vertex.
  static HRESULT ComputePositionOnBoundary(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners,
                                           double size, double*& points, int counts[4]);
  // After meshing: a mesh node brought onto each isolated vertex and condensed with a node there.
  static HRESULT CondenseElements(VyrIQelStPartition* face, int* nbCondensed);
  // Every quadrangle of the face split into two triangles along a diagonal.
  static HRESULT SplitLargeAngles(VyrIQelStPartition* face, bool uniform, bool check);
  static HRESULT SplitLargeAnglesOfFaces(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, bool uniform,
                                         bool check);

  double* Abscissas = nullptr;  // owned: one row length a grid row
  int NbAbscissas = 0;
  VyrQelPatContourList* Contours = nullptr;  // owned, made with room for 10
  VyrIQelStPartition* Support = nullptr;     // borrowed: the pattern partition being meshed
  double MaxMoveSq = 1.0;                    // squared move beyond which locating an inner node fails
  bool AllowGridSmoothing = true;            // cleared when the sweep placed the grid
  bool ControlledSmoothing = false;          // smoothing undone when it lowers the grid quality
  bool AllowConstantSection = false;
  bool AllowConstantSectionTwoDirs = false;
  bool CheckMoves = false;       // moves measured while the grid is located
  bool MoveTooLarge = false;     // a move beyond sqrt(MaxMoveSq)
  bool MovesAboveLimit = false;  // the largest move beyond 0.03 sqrt(MaxMoveSq)
  double MaxMove = 0.0;          // the largest squared move of the last location
};

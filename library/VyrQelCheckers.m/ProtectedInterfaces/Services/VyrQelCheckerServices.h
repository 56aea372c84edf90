// Boxes and measures shared by the mesh checkers.
//
// A box is six values: minimum x, y, z, then maximum x, y, z. The empty box has its minima at the
// largest finite double and its maxima at its negative, so that growing it by a point makes it that
// point's box. Node boxes hold the same six values as floats.
#pragma once

#include "VyrResult.h"

class VyrIQelMesh;
class VyrMathBox;
class VyrMathTransformation;
class VyrQelNode;

class VyrQelCheckerServices
{
public:
  static void ResetBox(double box[6]);
  // Grows the box by the point widened by `margin` on every axis.
  static void UpdateBox(double box[6], const double point[3], double margin);
  // The same on a host box; nothing happens for a null box.
  static void UpdateBox(VyrMathBox*& box, const double point[3], double margin);
  // out = the union of a and b; out may be a or b.
  static void AddBoxes(const double a[6], const double b[6], double out[6]);
  // 1 when the boxes overlap (touching counts), 0 when a gap separates them on some axis.
  static int InterBoxes(const double a[6], const double b[6]);
  static void CenteredBox(double out[6], const double centre[3], double halfSize);

  // The degenerate box of the node's coordinates read as floats. E_INVALIDARG for a null node.
  static HRESULT GetNodeBox(const VyrQelNode* node, float box[6]);

  // The box of every node of the meshes, each node moved by its mesh's transformation when the
  // array holds one. E_INVALIDARG for a count below 1 or a null array; the box is then empty.
  static HRESULT GetMeshBox(int count, VyrIQelMesh* const* meshes, double box[6]);
  static HRESULT GetMeshBox(int count, VyrIQelMesh* const* meshes, double box[6],
                            VyrMathTransformation* const* transformations);

  // The shortest, longest and average edge of the elements of the meshes whose dimension is at least
  // `minDimension` (only the elements of mesh parts with a work mark when `workedOnly` is set). Every
  // element measures its own edges, end node to end node. Without any edge: S_OK with the minimum at
  // the largest double, the maximum at its negative and the average 0. E_INVALIDARG for a count below 1
  // or a null array.
  static HRESULT GetMeshSizes(int count, VyrIQelMesh* const* meshes, double& minimum, double& maximum,
                              double& average, int minDimension, int workedOnly);
};

// Meshes a small face partition with two or three corners and a meshed boundary by a fixed template
// of triangles and quadrangles, chosen from the numbers of boundary segments between its corners. It
// makes no inner node except the centre node of one template and moves no node. One object serves
// one Mesh; its fields are not reset by it.
#pragma once

class VyrIQelStPartition;
class VyrQelStListOfPartitions;

class VyrQelPart
{
public:
  VyrQelPart() = default;
  virtual ~VyrQelPart() = default;  // nothing to free

  // 0 when the template's elements were made, -1 otherwise.
  int Mesh(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners);
  // The angle in radians at point i of the closed polygon of n points (3 doubles each) between its
  // two neighbours: 0, or -1 with angle -1.0 when i is out of range or a direction is null.
  int ComputeAngle(int i, int n, const double* xyz, double& angle);

  int SharpestCorner = -1;  // index in the corner list of the smallest angle
  int WidestCorner = -1;    // and of the largest
  int NbCorners = 0;
  int CornerPosition[3] = {-1, -1, -1};  // of corner k in the boundary node list
  int SideCount[3] = {-1, -1, -1};       // boundary segments from corner k to the next corner
};

// A location on the support: a triangle and two local coordinates in it.
//
// The point is node0 + u (node1 - node0) + v (node2 - node0) of the triangle; the weight of node0 is
// 1 - u - v. The triangle is borrowed from its tess face, which owns it.
#pragma once

struct VyrQelTessTriangle;

struct VyrQelTessCoordinates
{
  double u;
  double v;
  VyrQelTessTriangle* triangle;
};

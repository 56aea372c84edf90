// The work record of the disc's ring-and-grid pattern, filled while one Mesh runs. The boundary has n
// nodes from the start index s; the inner grid has a + 1 by b + 1 nodes, a = n / 4 and b = n / 2 - a,
// inside L - 1 rings of n nodes each.
#pragma once

struct VyrQelPatDiscData
{
  double MinScale = 0.75;
  double MaxScale = 0.85;
  int NbScaleSteps = 20;
  double InnerDiagonal = 0.0;      // the diagonal of the inner grid chosen by the ring computation
  int NbFirstSide = 0;             // a + 1
  int NbSecondSide = 0;            // b + 1
  double InsetCorners[4][3] = {};  // c0' to c3'
  double Thickness = 0.0;          // of a ring, 0 until computed
  double* Coordinates = nullptr;   // borrowed: the coordinate table, 3 doubles a node
  int N = 0;                       // boundary nodes
  int Start = 0;                   // start index s
  int NbRings = 0;                 // L, 0 until computed
  unsigned char Symmetric = 1;
};

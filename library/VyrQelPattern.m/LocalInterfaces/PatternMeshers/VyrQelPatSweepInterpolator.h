// The inner points of a structured grid over a four-sided polygon, made by carrying the shapes of the
// two lateral sides (1 and 3) along side 0 in local frames (tangent t, direction d to the opposite
// side, normal b), so that a region swept by a constant section keeps it. Same polygon convention as
// the Coons patch: the input is copied and rotated to start at corner 0.
#pragma once

class VyrQelPatSweepInterpolator
{
public:
  VyrQelPatSweepInterpolator(const double* coordinates, const int corners[4], int n);
  virtual ~VyrQelPatSweepInterpolator();
  VyrQelPatSweepInterpolator(const VyrQelPatSweepInterpolator&) = delete;
  VyrQelPatSweepInterpolator& operator=(const VyrQelPatSweepInterpolator&) = delete;

  // The two profiles.
  void Initialize();
  void ComputeProfile1();
  void ComputeProfile3();
  // The frame at position i of side 0.
  void ComputeFrame(int i);
  // The inner point of grid node (i, j), in the frame last computed (that of column i).
  void Evaluate(double point[3], int i, int j);
  // The components of b - a in the frame (t, d, b) by Cramer's rule; det is the frame's determinant.
  void Decompose(const double frame[3][3], const double a[3], const double b[3], double det, double& x,
                 double& y, double& z);

private:
  double* _Coordinates = nullptr;  // owned: 3n
  int _Corners[4] = {0, 0, 0, 0};  // 0, c1, c2, c3
  int _N = 0;
  double _T[3] = {};  // the current frame
  double _D[3] = {};
  double _B[3] = {};
  double* _Profile1[3] = {};  // owned, c2 - c1 + 1 each: t, d and b components along side 1
  double* _Profile3[3] = {};  // owned: the same along side 3
};

// A discrete Coons patch over a four-sided polygon of n boundary points (3 doubles each): the
// bilinearly blended interpolation of its four sides, parameterised by (ksi, eta) in the unit square.
// It evaluates inner points, inverts itself by Newton iterations and projects points on its sides.
// The input is copied and rotated so that the given corner 0 comes first; the other corner positions
// c1 < c2 < c3 are then relative to it. Side 0 has eta = 0 and ksi rising, side 1 ksi = 1 and eta
// rising, side 2 eta = 1 and ksi falling, side 3 ksi = 0 and eta falling (closing segment n - 1 to 0).
#pragma once

class VyrQelPatCoonsPatch
{
public:
  // With the boundary parameters given.
  VyrQelPatCoonsPatch(const double* coordinates, const double* ksi, const double* eta, const int corners[4],
                      int n);
  // With the boundary parameters computed by arc length.
  VyrQelPatCoonsPatch(const double* coordinates, int n, const int corners[4]);
  virtual ~VyrQelPatCoonsPatch();
  VyrQelPatCoonsPatch(const VyrQelPatCoonsPatch&) = delete;
  VyrQelPatCoonsPatch& operator=(const VyrQelPatCoonsPatch&) = delete;

  void Evaluate(double ksi, double eta, double point[3]) const;
  void EvalKsiEta(const double point[3], double& ksi, double& eta) const;
  // s0 = P(ksi, 0), s1 = P(1, eta), s2 = P(ksi, 1), s3 = P(0, eta) at the (ksi, eta) of the point.
  void ProjectOnSides(const double point[3], double s0[3], double s1[3], double s2[3], double s3[3]) const;
  // The polyline lengths of the four sides, computed on the first call.
  void GetSideLengths(double lengths[4]);
  void ComputeParameters();

private:
  double* _Coordinates = nullptr;  // owned: 3n
  double* _Ksi = nullptr;          // owned: n
  double* _Eta = nullptr;          // owned: n
  double _SideLengths[4] = {-1.0, -1.0, -1.0, -1.0};
  int _Corners[4] = {0, 0, 0, 0};  // 0, c1, c2, c3
  int _N = 0;
};

// The sweep interpolation of a four-sided polygon: the lateral sides carried along side 0 in local
// frames.
#include "VyrQelPatSweepInterpolator.h"

#include "VyrMathVector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kShortVector = 2.220446049250313e-16;  // shorter than this a frame vector stays as it is

VyrMathVector At(const double* coordinates, int k) { return VyrMathVector(coordinates + 3 * k); }

void Store(const VyrMathVector& v, double out[3])
{
  for (int i = 0; i < 3; ++i)
    out[i] = v[i];
}

VyrMathVector Unit(const VyrMathVector& v)
{
  const double length = v.Norm();
  return length >= kShortVector ? (1.0 / length) * v : v;
}
}  // namespace

VyrQelPatSweepInterpolator::VyrQelPatSweepInterpolator(const double* coordinates, const int corners[4], int n)
    : _N(n)
{
  const int first = ((corners[0] % n) + n) % n;
  _Coordinates = new double[static_cast<std::size_t>(3 * n)];
  for (int k = 0; k < n; ++k)
    std::copy(coordinates + 3 * ((k + first) % n), coordinates + 3 * ((k + first) % n) + 3,
              _Coordinates + 3 * k);
  for (int c = 0; c < 4; ++c)
    _Corners[c] = ((corners[c] - first) % n + n) % n;
}

VyrQelPatSweepInterpolator::~VyrQelPatSweepInterpolator()
{
  delete[] _Coordinates;
  for (int c = 0; c < 3; ++c)
  {
    delete[] _Profile1[c];
    delete[] _Profile3[c];
  }
}

void VyrQelPatSweepInterpolator::Initialize()
{
  ComputeProfile1();
  ComputeProfile3();
}

namespace
{
// The side's offsets from its first point in the current frame; entry 0 is zero.
template <typename Offset>
void FillProfile(VyrQelPatSweepInterpolator& sweep, double* profile[3], int m, const double frame[3][3],
                 const Offset& offset)
{
  for (int c = 0; c < 3; ++c)
    if (!profile[c])
      profile[c] = new double[static_cast<std::size_t>(m)]();
  const VyrMathVector t(frame[0]);
  const VyrMathVector d(frame[1]);
  const VyrMathVector b(frame[2]);
  const double det = t.Dot(d.Cross(b));
  for (int k = 0; k < m; ++k)
  {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (k > 0)
    {
      double from[3];
      double to[3];
      offset(k, from, to);
      sweep.Decompose(frame, from, to, det, x, y, z);
    }
    profile[0][k] = x;
    profile[1][k] = y;
    profile[2][k] = z;
  }
}
}  // namespace

void VyrQelPatSweepInterpolator::ComputeProfile1()
{
  const int c1 = _Corners[1];
  const int m = _Corners[2] - c1 + 1;
  ComputeFrame(c1);
  const double frame[3][3] = {{_T[0], _T[1], _T[2]}, {_D[0], _D[1], _D[2]}, {_B[0], _B[1], _B[2]}};
  FillProfile(*this, _Profile1, m, frame, [&](int k, double from[3], double to[3]) {
    Store(At(_Coordinates, c1), from);
    Store(At(_Coordinates, c1 + k), to);
  });
}

void VyrQelPatSweepInterpolator::ComputeProfile3()
{
  // Side 3 is taken to have as many nodes as side 1.
  const int m = _Corners[2] - _Corners[1] + 1;
  ComputeFrame(0);
  const double frame[3][3] = {{_T[0], _T[1], _T[2]}, {_D[0], _D[1], _D[2]}, {_B[0], _B[1], _B[2]}};
  FillProfile(*this, _Profile3, m, frame, [&](int k, double from[3], double to[3]) {
    Store(At(_Coordinates, 0), from);
    Store(At(_Coordinates, ((_N - k) % _N + _N) % _N), to);
  });
}

void VyrQelPatSweepInterpolator::ComputeFrame(int i)
{
  const int c1 = _Corners[1];
  if (i >= 0 && i <= c1)
  {
    VyrMathVector t;
    if (i == 0)
      t = At(_Coordinates, 1) - At(_Coordinates, 0);
    else if (i == c1)
      t = At(_Coordinates, c1) - At(_Coordinates, c1 - 1);
    else
      t = At(_Coordinates, i + 1) - At(_Coordinates, i - 1);
    const int opposite = ((_Corners[3] - i) % _N + _N) % _N;
    const VyrMathVector d = At(_Coordinates, opposite) - At(_Coordinates, i);
    Store(Unit(t), _T);
    Store(Unit(d), _D);
  }
  Store(Unit(VyrMathVector(_T).Cross(VyrMathVector(_D))), _B);
}

void VyrQelPatSweepInterpolator::Evaluate(double point[3], int i, int j)
{
  const int m = _Corners[2] - _Corners[1] + 1;
  if (!_Profile1[0] || !_Profile3[0] || j < 0 || j >= m)
    return;
  // The weight divides by the node count of side 0, not its segment count.
  const double w = static_cast<double>(i) / static_cast<double>(_Corners[1] + 1);
  const VyrMathVector t(_T);
  const VyrMathVector d(_D);
  const VyrMathVector b(_B);
  const VyrMathVector side3 = _Profile3[0][j] * t + _Profile3[1][j] * d + _Profile3[2][j] * b;
  const VyrMathVector side1 = _Profile1[0][j] * t + _Profile1[1][j] * d + _Profile1[2][j] * b;
  Store(At(_Coordinates, i) + (1.0 - w) * side3 + w * side1, point);
}

void VyrQelPatSweepInterpolator::Decompose(const double frame[3][3], const double a[3], const double b[3],
                                           double det, double& x, double& y, double& z)
{
  x = y = z = 0.0;
  if (det == 0.0)
    return;
  const VyrMathVector t(frame[0]);
  const VyrMathVector d(frame[1]);
  const VyrMathVector n(frame[2]);
  const VyrMathVector v = VyrMathVector(b) - VyrMathVector(a);
  x = v.Dot(d.Cross(n)) / det;
  y = t.Dot(v.Cross(n)) / det;
  z = t.Dot(d.Cross(v)) / det;
}

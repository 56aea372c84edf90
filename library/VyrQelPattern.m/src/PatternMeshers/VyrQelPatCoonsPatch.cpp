// The discrete Coons patch of a four-sided polygon: evaluation, inversion by Newton iterations and
// projection on the sides.
#include "VyrQelPatCoonsPatch.h"

#include "VyrMathPoint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSideMargin = 1e-6;  // sides are located strictly inside their parameter range
constexpr double kStep = 1e-5;        // finite-difference step of the inversion
constexpr double kSingular = 1e-10;   // a 2 x 2 determinant below it solves nothing
constexpr double kConverged = 1e-6;   // squared parameter step that ends the inversion
constexpr int kMaxIterations = 100;
constexpr double kShortSide = 2.220446049250313e-16;  // a side of no length

VyrMathVector At(const double* coordinates, int k) { return VyrMathVector(coordinates + 3 * k); }

// The point between positions a and b at parameter t, the parameter running from pa to pb.
VyrMathVector Between(const double* coordinates, int a, int b, double pa, double pb, double t)
{
  const double span = pb - pa;
  const double w = span != 0.0 ? (t - pa) / span : 0.0;
  return At(coordinates, a) + w * (At(coordinates, b) - At(coordinates, a));
}

// Copies of the n entries of `width` values each, starting at entry `first`.
double* Rotated(const double* values, int n, int width, int first)
{
  auto* copy = new double[static_cast<std::size_t>(width * n)];
  for (int k = 0; k < n; ++k)
    std::copy(values + width * ((k + first) % n), values + width * ((k + first) % n) + width,
              copy + width * k);
  return copy;
}
}  // namespace

VyrQelPatCoonsPatch::VyrQelPatCoonsPatch(const double* coordinates, const double* ksi, const double* eta,
                                         const int corners[4], int n)
    : _N(n)
{
  const int first = ((corners[0] % n) + n) % n;
  _Coordinates = Rotated(coordinates, n, 3, first);
  _Ksi = Rotated(ksi, n, 1, first);
  _Eta = Rotated(eta, n, 1, first);
  for (int c = 0; c < 4; ++c)
    _Corners[c] = ((corners[c] - first) % n + n) % n;
}

VyrQelPatCoonsPatch::VyrQelPatCoonsPatch(const double* coordinates, int n, const int corners[4]) : _N(n)
{
  const int first = ((corners[0] % n) + n) % n;
  _Coordinates = Rotated(coordinates, n, 3, first);
  _Ksi = new double[static_cast<std::size_t>(n)]();
  _Eta = new double[static_cast<std::size_t>(n)]();
  for (int c = 0; c < 4; ++c)
    _Corners[c] = ((corners[c] - first) % n + n) % n;
  ComputeParameters();
}

VyrQelPatCoonsPatch::~VyrQelPatCoonsPatch()
{
  delete[] _Coordinates;
  delete[] _Ksi;
  delete[] _Eta;
}

void VyrQelPatCoonsPatch::GetSideLengths(double lengths[4])
{
  if (_SideLengths[0] < 0.0)
    for (int s = 0; s < 4; ++s)
    {
      const int end = s < 3 ? _Corners[s + 1] : _N;
      double length = 0.0;
      for (int k = _Corners[s]; k < end; ++k)
        length += (At(_Coordinates, (k + 1) % _N) - At(_Coordinates, k)).Norm();
      _SideLengths[s] = length;
    }
  std::copy(_SideLengths, _SideLengths + 4, lengths);
}

void VyrQelPatCoonsPatch::ComputeParameters()
{
  double lengths[4];
  GetSideLengths(lengths);
  for (int s = 0; s < 4; ++s)
  {
    const int end = s < 3 ? _Corners[s + 1] : _N;
    double walked = 0.0;
    for (int k = _Corners[s]; k < end; ++k)
    {
      const double t = lengths[s] < kShortSide ? 0.0 : walked / lengths[s];
      switch (s)
      {
      case 0:
        _Ksi[k] = t;
        _Eta[k] = 0.0;
        break;
      case 1:
        _Ksi[k] = 1.0;
        _Eta[k] = t;
        break;
      case 2:
        _Ksi[k] = 1.0 - t;
        _Eta[k] = 1.0;
        break;
      default:
        _Ksi[k] = 0.0;
        _Eta[k] = 1.0 - t;
        break;
      }
      walked += (At(_Coordinates, (k + 1) % _N) - At(_Coordinates, k)).Norm();
    }
  }
  const double corner[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
  for (int c = 0; c < 4; ++c)
  {
    _Ksi[_Corners[c]] = corner[c][0];
    _Eta[_Corners[c]] = corner[c][1];
  }
}

void VyrQelPatCoonsPatch::Evaluate(double ksi, double eta, double point[3]) const
{
  const double ks = std::clamp(ksi, kSideMargin, 1.0 - kSideMargin);
  const double es = std::clamp(eta, kSideMargin, 1.0 - kSideMargin);
  const int c1 = _Corners[1];
  const int c2 = _Corners[2];
  const int c3 = _Corners[3];

  int k = 1;
  while (k < c1 && _Ksi[k] < ks)
    ++k;
  const VyrMathVector s0 = Between(_Coordinates, k - 1, k, _Ksi[k - 1], _Ksi[k], ks);

  k = c2 + 1;
  while (k < c3 && _Ksi[k] > ks)
    ++k;
  const VyrMathVector s2 = Between(_Coordinates, k - 1, k, _Ksi[k - 1], _Ksi[k], ks);

  k = c1 + 1;
  while (k < c2 && _Eta[k] < es)
    ++k;
  const VyrMathVector s1 = Between(_Coordinates, k - 1, k, _Eta[k - 1], _Eta[k], es);

  k = c3 + 1;
  while (k < _N && _Eta[k] > es)
    ++k;
  // Past the last point the closing segment leads back to corner 0, where eta is 0.
  const VyrMathVector s3 = k < _N ? Between(_Coordinates, k - 1, k, _Eta[k - 1], _Eta[k], es)
                                  : Between(_Coordinates, _N - 1, 0, _Eta[_N - 1], 0.0, es);

  const VyrMathVector p0 = At(_Coordinates, 0);
  const VyrMathVector p1 = At(_Coordinates, c1);
  const VyrMathVector p2 = At(_Coordinates, c2);
  const VyrMathVector p3 = At(_Coordinates, c3);
  const VyrMathVector p =
      (1.0 - eta) * s0 + eta * s2 + (1.0 - ksi) * s3 + ksi * s1 -
      ((1.0 - ksi) * (1.0 - eta) * p0 + ksi * (1.0 - eta) * p1 + ksi * eta * p2 + (1.0 - ksi) * eta * p3);
  for (int i = 0; i < 3; ++i)
    point[i] = p[i];
}

void VyrQelPatCoonsPatch::EvalKsiEta(const double point[3], double& ksi, double& eta) const
{
  ksi = 0.5;
  eta = 0.5;
  const VyrMathVector target(point);
  double distance = 0.0;
  int iterations = 0;
  while (iterations < kMaxIterations)
  {
    ++iterations;
    double here[3];
    double alongKsi[3];
    double alongEta[3];
    const double hk = ksi + kStep > 1.0 ? -kStep : kStep;
    const double he = eta + kStep > 1.0 ? -kStep : kStep;
    Evaluate(ksi, eta, here);
    Evaluate(ksi + hk, eta, alongKsi);
    Evaluate(ksi, eta + he, alongEta);
    const VyrMathVector p(here);
    const VyrMathVector pk = (1.0 / hk) * (VyrMathVector(alongKsi) - p);
    const VyrMathVector pe = (1.0 / he) * (VyrMathVector(alongEta) - p);
    const VyrMathVector r = target - p;
    distance = r.Norm();

    // The 2 x 2 system on x and y, else on x and z, when theirs is not singular, else on y and z
    // whatever its size: only a determinant of exactly zero leaves it unsolved.
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    bool solved = false;
    double dk = 0.0;
    double de = 0.0;
    for (const auto& pair : pairs)
    {
      const int a = pair[0];
      const int b = pair[1];
      const double det = pk[a] * pe[b] - pk[b] * pe[a];
      const bool last = &pair == &pairs[2];
      if (std::fabs(det) > kSingular || (last && det != 0.0))
      {
        dk = (r[a] * pe[b] - r[b] * pe[a]) / det;
        de = (pk[a] * r[b] - pk[b] * r[a]) / det;
        solved = true;
        break;
      }
    }
    // Without a system to solve the iterate stays as it is.
    if (!solved)
      break;
    ksi = std::clamp(ksi + dk, 0.0, 1.0);
    eta = std::clamp(eta + de, 0.0, 1.0);
    if (dk * dk + de * de < kConverged)
      break;
  }
  VyrQelTraceServices::_Print->TraPrint(" EvalKsiEta: convergence \xe0 une distance = %f, nbIter=%d \n",
                                        distance, iterations);
}

void VyrQelPatCoonsPatch::ProjectOnSides(const double point[3], double s0[3], double s1[3], double s2[3],
                                         double s3[3]) const
{
  double ksi = 0.0;
  double eta = 0.0;
  EvalKsiEta(point, ksi, eta);
  Evaluate(ksi, 0.0, s0);
  Evaluate(1.0, eta, s1);
  Evaluate(ksi, 1.0, s2);
  Evaluate(0.0, eta, s3);
}

/*
 * Finds the sign of 3D and 2D orientation determinants as exact arithmetic on the given doubles
 * would give it, barring overflow and underflow. Each predicate evaluates the determinant in plain
 * doubles first and keeps that sign when the magnitude clears an error bound. Otherwise it starts
 * again from the input coordinates with Expansion, whose differences, products and sums keep their
 * rounding errors as extra terms. The exact path allocates memory and is meant for flat or nearly
 * flat input.
 */
#include "VyrPolyPredicates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Relative bounds on the rounding of the plain evaluations, with room to spare.
constexpr double kOrient3DBound = 1.0e-15;
// About nine times 2^-53 (1.1e-16). A larger bound only sends more cases to the exact path, while
// one that is too small would let through a sign produced by rounding.
constexpr double kOrient2DBound = 1.0e-15;

// A number held exactly as a sum of doubles that do not overlap, smallest magnitude first.
class Expansion
{
public:
  Expansion() = default;
  explicit Expansion(double value)
  {
    if (value != 0.0)
      _terms.push_back(value);
  }

  // a - b exactly.
  static Expansion Difference(double a, double b)
  {
    // The error of x is recovered from x itself: a = 1 and b = 1e-20 give x = 1, virtualB = 0,
    // virtualA = 1 and error = -1e-20, so the terms are {-1e-20, 1}. Compiler options that
    // reassociate floating point would fold the error to zero.
    const double x = a - b;
    const double virtualB = a - x;
    const double virtualA = x + virtualB;
    const double error = (a - virtualA) + (virtualB - b);
    Expansion result;
    if (error != 0.0)
      result._terms.push_back(error);
    if (x != 0.0)
      result._terms.push_back(x);
    return result;
  }

  Expansion operator+(const Expansion& other) const
  {
    Expansion sum = *this;
    for (const double term : other._terms)
      sum.Grow(term);
    return sum;
  }
  Expansion operator-() const
  {
    Expansion negated = *this;
    for (double& term : negated._terms)
      term = -term;
    return negated;
  }
  Expansion operator-(const Expansion& other) const { return *this + (-other); }
  Expansion operator*(const Expansion& other) const
  {
    Expansion product;
    for (const double factor : other._terms)
      for (const double term : _terms)
      {
        const double high = term * factor;
        const double low = std::fma(term, factor, -high);  // exact: the rounding error of the product
        product.Grow(low);
        product.Grow(high);
      }
    return product;
  }

  // The sign of the sum: that of its largest term.
  int Sign() const
  {
    for (auto term = _terms.rbegin(); term != _terms.rend(); ++term)
      if (*term != 0.0)
        return *term > 0.0 ? 1 : -1;
    // No terms at all stands for zero.
    return 0;
  }

private:
  // Adds one double, keeping the terms exact, non-overlapping and in increasing magnitude.
  void Grow(double value)
  {
    if (value == 0.0)
      return;
    std::vector<double> grown;
    grown.reserve(_terms.size() + 1);
    // The carry climbs from the smallest term to the largest and leaves each rounding error behind
    // as a term. Growing {1} by 1e-20 gives sum 1 and error 1e-20, hence {1e-20, 1}.
    double carry = value;
    for (const double term : _terms)
    {
      const double sum = carry + term;
      const double virtualTerm = sum - carry;
      const double virtualCarry = sum - virtualTerm;
      const double error = (carry - virtualCarry) + (term - virtualTerm);
      if (error != 0.0)
        grown.push_back(error);
      carry = sum;
    }
    if (carry != 0.0)
      grown.push_back(carry);
    _terms = std::move(grown);
  }

  std::vector<double> _terms;
};

int SignOf(double value) { return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0); }

// Expands along the first row like the plain evaluation in Orient3D, so both paths share one sign
// convention.
Expansion Determinant3(const Expansion m[3][3])
{
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
}  // namespace

// For a = (0,0,0), b = (1,0,0), c = (0,1,0) and d = (0,0,1) the result is -1: d on the side the
// normal of abc points to is negative, and 0 means coplanar.
int VyrPolyPredicates::Orient3D(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c,
                                const VyrMathVector& d)
{
  // det[a - d, b - d, c - d], which is det[b - a, c - a, d - a] with the sign changed.
  const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
  const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
  const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
  const double m1 = bdy * cdz - bdz * cdy;
  const double m2 = bdx * cdz - bdz * cdx;
  const double m3 = bdx * cdy - bdy * cdx;
  const double det = adx * m1 - ady * m2 + adz * m3;
  // The determinant with every product taken as positive, which sets the scale of the possible
  // rounding error.
  const double permanent = std::fabs(adx) * (std::fabs(bdy * cdz) + std::fabs(bdz * cdy)) +
                           std::fabs(ady) * (std::fabs(bdx * cdz) + std::fabs(bdz * cdx)) +
                           std::fabs(adz) * (std::fabs(bdx * cdy) + std::fabs(bdy * cdx));
  if (std::fabs(det) > kOrient3DBound * permanent)
    return SignOf(det);
  // The plain differences are already rounded, so the exact path has to go back to the
  // coordinates.
  const VyrMathVector* rows[3] = {&a, &b, &c};
  Expansion m[3][3];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      m[r][k] = Expansion::Difference((*rows[r])[k], d[k]);
  return Determinant3(m).Sign();
}

int VyrPolyPredicates::Orient2D(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c, int drop)
{
  // Drop 0 keeps (y, z), 1 keeps (x, z) and 2 keeps (x, y). The middle pair is not in cyclic
  // order, so signs are comparable only between calls with the same drop.
  const int u = drop == 0 ? 1 : 0;
  const int v = drop == 2 ? 1 : 2;
  const double acx = a[u] - c[u], acy = a[v] - c[v];
  const double bcx = b[u] - c[u], bcy = b[v] - c[v];
  const double det = acx * bcy - acy * bcx;
  const double permanent = std::fabs(acx * bcy) + std::fabs(acy * bcx);
  if (std::fabs(det) > kOrient2DBound * permanent)
    return SignOf(det);
  const Expansion ex = Expansion::Difference(a[u], c[u]), ey = Expansion::Difference(a[v], c[v]);
  const Expansion fx = Expansion::Difference(b[u], c[u]), fy = Expansion::Difference(b[v], c[v]);
  return (ex * fy - ey * fx).Sign();
}

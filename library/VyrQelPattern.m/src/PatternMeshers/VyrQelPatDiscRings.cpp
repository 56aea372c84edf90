// The ring-and-grid pattern of the disc: L layers of quadrangles run from the boundary loop to a
// structured grid of a + 1 by b + 1 nodes inset by the ring thickness e, whose border has as many
// nodes as the loop. Sides 1 and 3 of the loop (from the start position s) face the grid's rows 0
// and b, sides 2 and 4 its columns a and 0. The regular variant refines the grid's inside by one row
// and one column and closes its four corners with triangles, so that every boundary node of the
// grid keeps four elements.
#include "VyrMathPoint.h"
#include "VyrQelMath.h"
#include "VyrQelPatDisc.h"
#include "VyrQelPatDiscData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Indices into the node and coordinate tables of one ring-and-grid pattern.
struct Numbering
{
  explicit Numbering(const VyrQelPatDiscData& data)
      : n(data.N),
        s(data.Start),
        L(data.NbRings),
        a(data.NbFirstSide - 1),
        b(data.NbSecondSide - 1)
  {}

  int Boundary(int q) const { return (s + q) % n; }
  int Ring(int k, int q) const { return k * n + q; }
  int Grid(int i, int j) const { return L * n + i * (a + 1) + j; }
  // The grid border node that faces the boundary position of offset q, corners included.
  int Facing(int q) const
  {
    if (q < n / 4)
      return Grid(0, q);
    if (q < n / 2)
      return Grid(q - n / 4, a);
    if (q < 3 * n / 4)
      return Grid(b, a - (q - n / 2));
    return Grid(n - q, 0);
  }
  // The extra nodes of the regular variant, in the order they are appended: X(1), Y(1), M,
  // Y(2) ... Y(a - 1), X(2) ... X(b - 1).
  int Extra() const { return L * n + (a + 1) * (b + 1); }
  int X(int i) const { return i == 1 ? Extra() : Extra() + a + i - 1; }
  int Y(int j) const { return j == 1 ? Extra() + 1 : Extra() + 1 + j; }
  int M() const { return Extra() + 2; }

  int n, s, L, a, b;
};

VyrMathPoint At(const double* coordinates, int index) { return VyrMathPoint(coordinates + 3 * index); }

void Set(double* coordinates, int index, const VyrMathPoint& point)
{
  point.GetCoord(coordinates + 3 * index);
}

VyrMathVector Unit(const VyrMathVector& vector)
{
  VyrMathVector unit = vector;
  VyrQelMath::Normalize(unit);
  return unit;
}

// The row midpoints X(i), the column midpoints Y(j) and the centre M of the refined inside.
void PlaceExtraNodes(double* coordinates, const Numbering& at)
{
  const auto middle = [coordinates](int p, int q) {
    return VyrMathPoint::Middle(At(coordinates, p), At(coordinates, q));
  };
  for (int i = 1; i <= at.b - 1; ++i)
    for (int j = 1; j <= at.a - 1; ++j)
    {
      if (j == 1)
        Set(coordinates, at.X(i), middle(at.Grid(i, 1), at.Grid(i, 2)));
      if (i == 1)
        Set(coordinates, at.Y(j), middle(at.Grid(1, j), at.Grid(2, j)));
      if (i == 1 && j == 1)
      {
        const VyrMathVector sum =
            At(coordinates, at.Grid(1, 1)).AsVector() + At(coordinates, at.Grid(1, 2)).AsVector() +
            At(coordinates, at.Grid(2, 1)).AsVector() + At(coordinates, at.Grid(2, 2)).AsVector();
        Set(coordinates, at.M(), VyrMathPoint(sum * 0.25));
      }
    }
}

// The ring layers: from the boundary (layer 0) through the rings to the grid's border.
int FillRingLayers(const Numbering& at, int* elements)
{
  const int n = at.n;
  for (int k = 0; k < at.L; ++k)
    for (int q = 0; q < n; ++q)
    {
      const int next = (q + 1) % n;
      int* entry = elements + 4 * (k * n + q);
      entry[0] = k == 0 ? at.Boundary(q) : at.Ring(k, q);
      entry[1] = k == 0 ? at.Boundary(next) : at.Ring(k, next);
      if (k < at.L - 1)
      {
        entry[2] = at.Ring(k + 1, next);
        entry[3] = at.Ring(k + 1, q);
        continue;
      }
      // The last layer ends on the grid's border, side by side.
      int inner[2] = {};
      if (q < n / 4)
      {
        inner[0] = at.Grid(0, q);
        inner[1] = at.Grid(0, q + 1);
      }
      else if (q < n / 2)
      {
        const int r = q - n / 4;
        inner[0] = at.Grid(r, at.a);
        inner[1] = at.Grid(r + 1, at.a);
      }
      else if (q < 3 * n / 4)
      {
        const int r = q - n / 2;
        inner[0] = at.Grid(at.b, at.a - r);
        inner[1] = at.Grid(at.b, at.a - r - 1);
      }
      else
      {
        const int r = q - 3 * n / 4;
        inner[0] = at.Grid(at.b - r, 0);
        inner[1] = at.Grid(at.b - r - 1, 0);
      }
      entry[2] = inner[1];
      entry[3] = inner[0];
    }
  return at.L * n;
}

// Appends one element to the table; d = -1 makes a triangle.
struct Appender
{
  int* elements;
  int count;
  void operator()(int p, int q, int r, int t = -1)
  {
    int* entry = elements + 4 * count++;
    entry[0] = p;
    entry[1] = q;
    entry[2] = r;
    entry[3] = t;
  }
};

// The refined grid, cell by cell; each cell gives the elements of the rules that hold for it.
void FillRegularGrid(const Numbering& at, Appender& add)
{
  const int a = at.a;
  const int b = at.b;
  const auto g = [&at](int i, int j) { return at.Grid(i, j); };
  const auto X = [&at](int i) { return at.X(i); };
  const auto Y = [&at](int j) { return at.Y(j); };
  for (int i = 0; i <= b - 1; ++i)
    for (int j = 0; j <= a - 1; ++j)
    {
      if (i == 0)  // the first row, closed by a triangle at its far corner
      {
        if (j == 0)
          add(g(0, 0), g(0, 1), X(1), g(1, 1));
        else if (j == 1)
          add(g(0, 1), g(0, 2), g(1, 2), X(1));
        else if (j <= a - 2)
          add(g(0, j), g(0, j + 1), g(1, j + 1), g(1, j));
        if (j == a - 1)
          add(g(0, a - 1), g(0, a), g(1, a - 1));
      }
      if (j == a - 1)  // the last column
      {
        if (i == 0)
          add(g(0, a), g(1, a), Y(a - 1), g(1, a - 1));
        else if (i == 1)
          add(g(1, a), g(2, a), g(2, a - 1), Y(a - 1));
        else if (i <= b - 2)
          add(g(i, a - 1), g(i, a), g(i + 1, a), g(i + 1, a - 1));
        if (i == b - 1)
          add(g(b - 1, a - 1), g(b - 1, a), g(b, a));
      }
      if (j == 0)  // the first column
      {
        if (i == 0)
          add(g(0, 0), g(1, 1), g(1, 0));
        else if (i == 1)
          add(g(1, 0), g(1, 1), Y(1), g(2, 0));
        else if (i == 2)
          add(g(2, 0), Y(1), g(2, 1), g(3, 0));
        else
          add(g(i, 0), g(i - 1, 1), g(i, 1), g(i + 1, 0));
      }
      if (i == b - 1)  // the last row
      {
        if (j == 0)
          add(g(b - 1, 1), g(b, 1), g(b, 0));
        else if (j == 1)
          add(g(b - 1, 1), X(b - 1), g(b, 2), g(b, 1));
        else if (j == 2)
          add(X(b - 1), g(b - 1, 2), g(b, 3), g(b, 2));
        else
          add(g(b - 1, j - 1), g(b - 1, j), g(b, j + 1), g(b, j));
      }
      if (i == 1 && j >= 2 && j <= a - 2)  // the extra row
      {
        add(g(1, j), g(1, j + 1), Y(j + 1), Y(j));
        add(Y(j), Y(j + 1), g(2, j + 1), g(2, j));
      }
      if (j == 1 && i >= 2 && i <= b - 2)  // the extra column
      {
        add(g(i, 1), X(i), X(i + 1), g(i + 1, 1));
        add(X(i), g(i, 2), g(i + 1, 2), X(i + 1));
      }
      if (i == 1 && j == 1)  // where the extra row and column cross
      {
        add(g(1, 1), X(1), at.M(), Y(1));
        add(X(1), g(1, 2), Y(2), at.M());
        add(Y(1), at.M(), X(2), g(2, 1));
        add(at.M(), Y(2), g(2, 2), X(2));
      }
      if (i >= 2 && i <= b - 2 && j >= 2 && j <= a - 2)
        add(g(i, j), g(i, j + 1), g(i + 1, j + 1), g(i + 1, j));
    }
}
}  // namespace

int VyrQelPatDisc::IsInsetQuadValid(const double c0[3], const double c1[3], const double c2[3],
                                    const double c3[3], double thickness)
{
  if (!c0 || !c1 || !c2 || !c3 || thickness == 0.0)
    return 0;
  const VyrMathPoint p0(c0), p1(c1), p2(c2), p3(c3);
  const VyrMathVector u = Unit(p2 - p0);
  const VyrMathVector w = Unit(p3 - p1);
  const VyrMathPoint q0 = p0 + thickness * u;
  const VyrMathPoint q1 = p1 + thickness * w;
  const VyrMathPoint q2 = p2 - thickness * u;
  const VyrMathPoint q3 = p3 - thickness * w;
  const auto normal = [](const VyrMathPoint& x, const VyrMathPoint& y, const VyrMathPoint& z) {
    double result[3] = {};
    VyrQelMath::ComputeNormal(x.Data(), y.Data(), z.Data(), result);
    return VyrMathVector(result);
  };
  // Both diagonals must cut the quadrilateral into triangles that turn the same way.
  const VyrMathVector n1 = normal(q0, q3, q2);
  const VyrMathVector n2 = normal(q0, q2, q1);
  const VyrMathVector n3 = normal(q0, q3, q1);
  const VyrMathVector n4 = normal(q3, q2, q1);
  return (n4 * n3) * (n2 * n1) >= 0.0 ? 1 : 0;
}

int VyrQelPatDisc::ComputeRings(VyrQelPatDiscData& data)
{
  const double* coordinates = data.Coordinates;
  const int n = data.N;
  if (!coordinates || n < 4)
    return -1;
  const int a = data.NbFirstSide - 1;
  const int s = data.Start;
  const int cornerAt[4] = {s % n, (s + n / 4) % n, (s + n / 2) % n, (s + 3 * n / 4) % n};
  const VyrMathPoint c[4] = {At(coordinates, cornerAt[0]), At(coordinates, cornerAt[1]),
                             At(coordinates, cornerAt[2]), At(coordinates, cornerAt[3])};

  // The side lengths along the loop, and its shortest segment.
  double sides[4] = {};
  double shortest = std::numeric_limits<double>::max();
  const int sideEnd[4] = {n / 4, n / 2, 3 * n / 4, n};
  for (int q = 0, side = 0; q < n; ++q)
  {
    while (q >= sideEnd[side])
      ++side;
    const double length = At(coordinates, (s + q) % n).DistanceTo(At(coordinates, (s + q + 1) % n));
    sides[side] += length;
    shortest = std::min(shortest, length);
  }
  const double L1 = sides[0];
  const double L2 = sides[1];
  data.Symmetric = std::fabs(L1 - sides[2]) <= 0.01 * L1 && std::fabs(L2 - sides[3]) <= 0.01 * L1 ? 1 : 0;

  double scale = 0.0;  // t*, 0 while no scale fits
  double D = 0.0, w = 0.0, h = 0.0;
  if (data.Symmetric)
  {
    // The inner grid's diagonal is a fraction t of the boundary's; the thickness it leaves should
    // hold a whole number of rings of the boundary's segment length.
    D = c[2].DistanceTo(c[0]);
    const double cosine = std::clamp(Unit(c[0] - c[1]) * Unit(c[1] - c[2]), -1.0, 1.0);
    h = L1 / a;
    w = std::sqrt(L1 * L1 + L2 * L2 - 2.0 * L1 * L2 * cosine);
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= data.NbScaleSteps; ++i)
    {
      const double t = data.MaxScale - i * (data.MaxScale - data.MinScale) / data.NbScaleSteps;
      if (t == 0.0 || h == 0.0 || D == 0.0)
        return -1;
      const double thickness = (D - w * t) / 2.0;
      if (h * t <= 0.0)
        return -1;
      const double r = thickness / (h * t);
      const double distance = r > 0.5 ? std::min(std::fabs(r - std::ceil(r)), std::fabs(r - std::floor(r)))
                                      : std::numeric_limits<double>::infinity();
      if (distance < best && IsInsetQuadValid(c[0].Data(), c[1].Data(), c[2].Data(), c[3].Data(), thickness))
      {
        scale = t;
        best = distance;
      }
    }
  }
  else if (IsInsetQuadValid(c[0].Data(), c[1].Data(), c[2].Data(), c[3].Data(), 0.8 * shortest))
    data.Thickness = 0.8 * shortest;

  if (scale == 0.0)
  {
    data.NbRings = 1;
    if (data.Thickness == 0.0)
      data.Thickness = 0.5 * At(coordinates, 0).DistanceTo(At(coordinates, 1));
  }
  else
  {
    data.InnerDiagonal = w * scale;
    data.Thickness = (D - w * scale) / 2.0;
    // More than n rings are refused anyway; the cap keeps the rounding within an int.
    const double r = std::min(data.Thickness / (h * scale), static_cast<double>(n));
    // r to the nearest whole number, halves downwards, at least 1.
    data.NbRings = std::max(1, static_cast<int>(std::ceil(r)));
    if (data.NbRings == static_cast<int>(std::ceil(r + 0.5)))
      data.NbRings = std::max(1, static_cast<int>(std::floor(r)));
  }

  const VyrMathVector d02 = Unit(c[2] - c[0]);
  const VyrMathVector d13 = Unit(c[3] - c[1]);
  const double e = data.Thickness;
  (c[0] + e * d02).GetCoord(data.InsetCorners[0]);
  (c[1] + e * d13).GetCoord(data.InsetCorners[1]);
  (c[2] - e * d02).GetCoord(data.InsetCorners[2]);
  (c[3] - e * d13).GetCoord(data.InsetCorners[3]);
  return 0;
}

int VyrQelPatDisc::ComputeNodePositions(VyrQelPatDiscData& data, int regular)
{
  double* coordinates = data.Coordinates;
  if (!coordinates)
    return -1;
  const Numbering at(data);
  const int n = at.n, a = at.a, b = at.b, L = at.L;
  const VyrMathPoint c0(data.InsetCorners[0]), c1(data.InsetCorners[1]), c2(data.InsetCorners[2]),
      c3(data.InsetCorners[3]);

  // The inner grid, bilinear over the inset corners; the regular variant leaves room inside for
  // its extra row and column.
  for (int i = 0; i <= b; ++i)
    for (int j = 0; j <= a; ++j)
    {
      double u = static_cast<double>(i) / b;
      double v = static_cast<double>(j) / a;
      if (regular && i > 0 && i < b && j > 0 && j < a)
      {
        if (i == 1 && j == 1)
        {
          u = 1.0 / b;
          v = 1.0 / a;
        }
        else
        {
          u = (i == 1 ? 1.0 : i + 1.0) / (b + 1);
          v = (j == 1 ? 1.0 : j + 1.0) / (a + 1);
        }
      }
      const VyrMathVector across = (1.0 - u) * (c1 - c0) + u * (c2 - c3);
      Set(coordinates, at.Grid(i, j), c0 + u * (c3 - c0) + v * across);
    }

  // Each boundary node inside a side draws the half of the grid next to it towards itself, the
  // more the nearer to the border, so that the last ring keeps the thickness e.
  const double e = data.Thickness;
  for (int q = 1; q < n; ++q)
  {
    if (q == n / 4 || q == n / 2 || q == 3 * n / 4)
      continue;
    const VyrMathVector d = At(coordinates, at.Boundary(q)) - At(coordinates, at.Facing(q));
    const double delta = d.Norm();
    if (delta == 0.0)
      return -1;
    const auto pull = [&](int node, int k, int half) {
      const double f = k / static_cast<double>(L + 1 + half) * (delta - e) / delta;
      if (f < 0.0)
        return false;
      if (k != 0)
        Set(coordinates, node, At(coordinates, node) + f * d);
      return true;
    };
    bool pulled = true;
    if (q < n / 4)
    {
      const int half = (b + 1) / 2;
      for (int i = 0; i <= half - 1 && pulled; ++i)
        pulled = pull(at.Grid(i, q), half - i, half);
    }
    else if (q < n / 2)
    {
      const int half = (a + 1) / 2;
      const int extra = (a + 1) % 2 == 0 ? 1 : 0;
      for (int j = half; j <= a && pulled; ++j)
        pulled = pull(at.Grid(q - n / 4, j), j - half + extra, half);
    }
    else if (q < 3 * n / 4)
    {
      const int half = (b + 1) / 2;
      const int extra = (b + 1) % 2 == 0 ? 1 : 0;
      for (int i = half; i <= b && pulled; ++i)
        pulled = pull(at.Grid(i, a - (q - n / 2)), i - half + extra, half);
    }
    else
    {
      const int half = (a + 1) / 2;
      for (int j = 0; j <= half - 1 && pulled; ++j)
        pulled = pull(at.Grid(n - q, j), half - j, half);
    }
    if (!pulled)
      return -1;
  }

  // The rings, evenly between each boundary node and the grid border node facing it.
  for (int k = 1; k <= L - 1; ++k)
    for (int q = 0; q < n; ++q)
    {
      const VyrMathPoint P = At(coordinates, at.Boundary(q));
      Set(coordinates, at.Ring(k, q), P + (static_cast<double>(k) / L) * (At(coordinates, at.Facing(q)) - P));
    }

  if (regular)
    PlaceExtraNodes(coordinates, at);
  return 0;
}

int VyrQelPatDisc::FillElements(VyrQelPatDiscData& data, int* elements, int regular)
{
  if (!elements)
    return -1;
  const Numbering at(data);
  Appender add{elements, FillRingLayers(at, elements)};
  if (regular)
  {
    FillRegularGrid(at, add);
    return 0;
  }
  for (int i = 0; i <= at.b - 1; ++i)
    for (int j = 0; j <= at.a - 1; ++j)
      add(at.Grid(i, j), at.Grid(i, j + 1), at.Grid(i + 1, j + 1), at.Grid(i + 1, j));
  return 0;
}

int VyrQelPatDisc::FillElements10(VyrQelPatDiscData& data, int* elements)
{
  if (!elements || !data.Coordinates || data.N != 10 || data.NbFirstSide > data.NbSecondSide)
    return -1;
  const Numbering at(data);
  PlaceExtraNodes(data.Coordinates, at);
  Appender add{elements, FillRingLayers(at, elements)};
  const auto g = [&at](int i, int j) { return at.Grid(i, j); };
  const int X1 = at.X(1), X2 = at.X(2), Y1 = at.Y(1), M = at.M();
  add(g(0, 0), g(0, 1), X1, g(1, 1));
  add(g(0, 0), g(1, 1), g(1, 0));
  add(g(0, 1), g(0, 2), X1);
  add(X1, g(0, 2), g(1, 2), M);
  add(g(1, 0), g(1, 1), Y1, g(2, 0));
  add(M, g(1, 2), g(2, 2), X2);
  add(g(1, 1), X1, M, Y1);
  add(Y1, M, X2, g(2, 1));
  add(g(2, 1), g(3, 1), g(3, 0));
  add(g(2, 0), Y1, g(2, 1), g(3, 0));
  add(g(2, 1), X2, g(3, 2), g(3, 1));
  add(X2, g(2, 2), g(3, 2));
  return 0;
}

// The shape of a curve on the support: cut into straight parts and parts that turn one way.
#include "VyrQel2DPointOnSupport.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessCurveShape.h"
#include "VyrQelTessSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kTolerance = 0.01;       // of the size: the gap below which points merge
constexpr double kUneven = 0.5;           // ratio of neighbouring gaps below which a point cuts
constexpr double kLong = 1.2;             // of the size: a longer gap cuts at its ends
constexpr double kCorner = 0.707;         // dot product of tangents below which a point is a corner
constexpr double kCurved = 0.99;          // a part whose tangents drop to this dot product is curved
constexpr double kSmooth = 0.99;          // two straight parts merge above this dot product
constexpr double kShort = 0.2;            // of the size: a straight part this short joins a curved one
constexpr double kGentle = 80.0;          // degrees: curved parts below this turning merge
constexpr double kTangentWindow = 0.001;  // averaging length of the tangents
constexpr double kAngleTolerance = 1e-6;

struct Analysis
{
  const VyrQelTessCurve* work = nullptr;
  std::vector<double> abscissa;  // of the kept points
  std::vector<double> angle;     // turning angles of the kept points, in degrees
  double tol = 0.0;

  void Tangent(double s, double t[3]) const
  {
    t[0] = t[1] = t[2] = 0.0;
    work->GetTangent(s, t, kTangentWindow, 0);
  }
  double TangentDot(double s0, double s1) const
  {
    double a[3];
    double b[3];
    Tangent(s0, a);
    Tangent(s1, b);
    return VyrMathVector(a).Dot(b);
  }
  // Sum of the turning angles of the kept points from s0 to s1, both ends included.
  double Turning(double s0, double s1) const
  {
    double sum = 0.0;
    for (std::size_t k = 0; k < abscissa.size(); ++k)
      if (abscissa[k] >= s0 && abscissa[k] <= s1)
        sum += angle[k];
    return sum;
  }
  // 0 straight, 1 or -1 curved to one side or the other.
  int Classify(double s0, double s1) const
  {
    double ta[3];
    double tb[3];
    Tangent(s0 + tol, ta);
    Tangent(s1 - tol, tb);
    double inner = 1.01;
    for (double s : abscissa)
      if (s > s0 && s < s1)
      {
        double t[3];
        Tangent(s, t);
        inner = std::min(inner, VyrMathVector(ta).Dot(t));
      }
    const double d = std::min(VyrMathVector(ta).Dot(tb), inner);
    if (d > kCurved)
      return 0;
    return Turning(s0, s1) > 0.0 ? 1 : -1;
  }
};

HRESULT MakeShape(VyrQelTessCurve* curve, int side, const std::vector<double>& cuts,
                  const std::vector<int>& codes, int type, VyrQelTessCurveShape*& shape)
{
  auto* made = new (std::nothrow) VyrQelTessCurveShape;
  if (!made)
    return E_OUTOFMEMORY;
  made->Initialize(curve);
  int orientation = side;
  made->SetOrientation(orientation);
  made->InitializeAbscissas(cuts.front());
  for (std::size_t j = 1; j < cuts.size(); ++j)
    made->AddAbscissas(static_cast<int>(j), cuts[j]);
  for (int code : codes)
    made->AddShapeType(code);
  made->SetType(type);
  shape = made;
  return S_OK;
}
}  // namespace

HRESULT VyrQelTessCurveServices::ComputeShape(VyrQelTessCurve* curve, int side, VyrQelTessSupport* support,
                                              double size, VyrQelTessCurveShape*& shape)
{
  shape = nullptr;
  if (!curve || !support)
    return E_INVALIDARG;
  const int n = curve->GetNumberOfPoints();
  if (n < 2)
    return E_UNEXPECTED;
  const double tol = kTolerance * size;
  const double length = curve->GetLength(n - 1);
  if (length == 0.0)
    return MakeShape(curve, side, {0.0}, {1}, 1, shape);

  try
  {
    // The points without repeats, less those too close to both neighbours.
    std::vector<double> compactedAbscissas(static_cast<std::size_t>(n));
    double* compacted = nullptr;
    const int count = curve->GetCompactedCoordinates(compacted, compactedAbscissas.data());
    const std::unique_ptr<double[]> own(compacted);
    if (!compacted)
      return E_OUTOFMEMORY;
    if (count == 0)
      return VYR_FAIL("the curve has no compacted points");
    std::vector<double> xyz;
    xyz.reserve(static_cast<std::size_t>(3 * (2 * count - 1)));
    for (int i = 0; i < count; ++i)
    {
      const auto u = static_cast<std::size_t>(i);
      const bool kept = i == 0 || i == count - 1 ||
                        (std::fabs(compactedAbscissas[u] - compactedAbscissas[u - 1]) >= tol &&
                         std::fabs(compactedAbscissas[u + 1] - compactedAbscissas[u]) >= tol);
      if (kept)
        xyz.insert(xyz.end(), compacted + 3 * i, compacted + 3 * i + 3);
    }
    const int m = static_cast<int>(xyz.size() / 3);

    Analysis analysis;
    analysis.tol = tol;
    analysis.abscissa.assign(static_cast<std::size_t>(m), 0.0);
    analysis.angle.assign(static_cast<std::size_t>(m), 0.0);
    std::vector<double>& a = analysis.abscissa;
    for (int k = 1; k < m; ++k)
    {
      const double* p = &xyz[static_cast<std::size_t>(3 * (k - 1))];
      const double* q = &xyz[static_cast<std::size_t>(3 * k)];
      a[static_cast<std::size_t>(k)] =
        a[static_cast<std::size_t>(k - 1)] + std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
    }
    if (a.back() > length)
      a.back() = length;

    // The middles of the parts follow the kept points in the working curve.
    int segment = 0;
    for (int k = 0; k + 1 < m; ++k)
    {
      double middle[3];
      curve->GetCoorOnTess(0.5 * (a[static_cast<std::size_t>(k)] + a[static_cast<std::size_t>(k + 1)]), segment,
                           middle);
      xyz.insert(xyz.end(), middle, middle + 3);
    }
    auto* work = new (std::nothrow) VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
    if (!work)
      return E_OUTOFMEMORY;
    struct Releaser
    {
      VyrQelTessCurve* curve;
      ~Releaser() { curve->Release(); }
    } release{work};
    analysis.work = work;

    // Turning angles about the support's normal at the inner kept points.
    auto point = std::unique_ptr<VyrQel2DPointOnSupport>(new VyrQel2DPointOnSupport(support, nullptr));
    if (!point)
      return E_OUTOFMEMORY;
    for (int i = 1; i + 1 < m; ++i)
    {
      const double* p = &xyz[static_cast<std::size_t>(3 * i)];
      const double* before = &xyz[static_cast<std::size_t>(3 * (i - 1))];
      const double* after = &xyz[static_cast<std::size_t>(3 * (i + 1))];
      point->SetCoordinates(p);
      point->LocateOnSupport(nullptr, 0, 0, nullptr);
      double normal[3] = {0.0, 0.0, 0.0};
      point->EvalDirection(normal);
      const double* first = side == 1 ? after : before;
      const double* second = side == 1 ? before : after;
      analysis.angle[static_cast<std::size_t>(i)] =
        180.0 - VyrQelMath::GetAngle(p, first, second, normal, kAngleTolerance);
    }

    // Cuts at uneven or long gaps, at corners and in the middle of a part where the turning changes
    // side (two inner points turning opposite ways).
    std::vector<double> cuts{0.0};
    for (int i = 1; i + 1 < m; ++i)
    {
      const auto u = static_cast<std::size_t>(i);
      const double g1 = std::fabs(a[u] - a[u - 1]);
      const double g2 = std::fabs(a[u + 1] - a[u]);
      const double longest = std::max(g1, g2);
      const double ratio = longest > 0.0 ? std::min(g1, g2) / longest : 1.0;
      if (ratio < kUneven || longest > kLong * size)
        cuts.push_back(a[u]);
      else if (analysis.TangentDot(a[u] - tol, a[u] + tol) < kCorner)
        cuts.push_back(a[u]);
      else if (i + 2 < m && analysis.angle[u] * analysis.angle[u + 1] < 0.0)
        cuts.push_back(0.5 * (a[u] + a[u + 1]));
    }
    if (m > 1)
      cuts.push_back(a.back());

    std::vector<int> codes;
    int type = 0;
    for (std::size_t j = 0; j + 1 < cuts.size(); ++j)
    {
      codes.push_back(analysis.Classify(cuts[j], cuts[j + 1]));
      if (codes.back() != 0)
        type = 1;
    }

    auto removeCut = [&](std::size_t j, std::size_t code) {
      cuts.erase(cuts.begin() + static_cast<std::ptrdiff_t>(j));
      codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(code));
    };
    // Straight parts that go on smoothly merge.
    for (std::size_t j = 1; j + 1 < cuts.size();)
    {
      if (codes[j - 1] == 0 && codes[j] == 0 && analysis.TangentDot(cuts[j] - tol, cuts[j] + tol) > kSmooth)
        removeCut(j, j - 1);
      else
        ++j;
    }
    // A short straight part next to a curved one becomes part of it.
    for (std::size_t j = 1; j + 1 < cuts.size();)
    {
      if (cuts[j] - cuts[j - 1] < kShort * size && codes[j - 1] == 0 && codes[j] != 0)
        removeCut(j, j - 1);
      else if (cuts[j + 1] - cuts[j] < kShort * size && codes[j] == 0 && codes[j - 1] != 0)
        removeCut(j, j);
      else
        ++j;
    }
    // Gentle neighbouring turns to one side merge.
    for (std::size_t j = 1; j + 1 < cuts.size();)
    {
      const double s1 = analysis.Turning(cuts[j - 1], cuts[j]);
      const double s2 = analysis.Turning(cuts[j], cuts[j + 1]);
      if (codes[j - 1] != 0 && codes[j] != 0 && s1 * s2 > 0.0 && std::fabs(s1) < kGentle &&
          std::fabs(s2) < kGentle)
        removeCut(j, j - 1);
      else
        ++j;
    }
    return MakeShape(work, side, cuts, codes, type, shape);
  }
  catch (const std::bad_alloc&)
  {
    delete shape;
    shape = nullptr;
    return E_OUTOFMEMORY;
  }
}

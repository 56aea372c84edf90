// The node distribution laws of one edge on [a, b]: isometric, arithmetic and geometric progressions,
// their symmetric forms with an odd number of edges, the progressive law that chooses among them,
// and the reversal of a distribution.
#include "VyrQelError.h"
#include "VyrQelStMesher1D.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The sums of a geometric run of edges, relative to its first (or middle) edge.
enum RatioForm : int { Plain = 0, Symmetric = 1, Middle = 2 };

// Fifty halvings shrink a bracket about 100 wide to below 1e-12, so the search needs no
// convergence test.
constexpr int kBisections = 50;

void ReportInvalid() { VyrQelError::ReportError("Mesh1DERR_0001", "VyrQelBeamError", nullptr, 3); }

// Zero and negative values mean that the caller leaves the quantity to be computed.
bool Given(double value) { return value > 0.0; }

// Enough is known to complete the progression, and the sizes fit in the interval.
bool ProgressionGiven(double length, double first, double last, double ratio, int n)
{
  // n counts inner nodes here. Any two of first, last, ratio and a positive n will do.
  const bool enough = (Given(first) && (Given(last) || Given(ratio) || n > 0)) ||
                      (Given(last) && (Given(ratio) || n > 0)) || (Given(ratio) && n >= 1);
  if (!enough || length <= 0.0)
    return false;
  const double firstSize = Given(first) ? first : 0.0;
  const double lastSize = Given(last) ? last : 0.0;
  return firstSize < length && lastSize < length;
}

// The geometric laws refuse equal sizes, a ratio of 1 and a growth of 1.
bool GeometricGiven(double first, double last, double ratio, double growth)
{
  // Equal sizes would give a factor of 1, whose logarithm is 0, and the search for n divides by
  // that logarithm.
  if (Given(first) && first == last)
    return false;
  return ratio != 1.0 && growth != 1.0;
}

// The one of first, last and ratio that is missing.
void CompleteSizes(double& first, double& last, double& ratio)
{
  // At least two of the three must be given. If all three are, the two sizes win and ratio is
  // replaced.
  if (!Given(first))
    first = last / ratio;
  else if (!Given(last))
    last = first * ratio;
  else
    ratio = last / first;
}

// An even number of edges when asked: n inner nodes make n + 1 edges.
void MakeEven(int& n, int even)
{
  // Two inner nodes make 3 edges, so n becomes 3 and gives 4.
  if (even != 0 && (n + 1) % 2 == 1)
    ++n;
}

// Nodes from a, adding the edge lengths one after the other; the last node is b exactly.
double* PlaceNodes(double a, double b, const std::vector<double>& edges)
{
  const std::size_t count = edges.size() + 1;
  auto nodes = std::make_unique<double[]>(count);
  nodes[0] = a;
  for (std::size_t i = 1; i < count; ++i)
    nodes[i] = nodes[i - 1] + edges[i - 1];
  // This overwrites the running sum, whose rounding errors could leave the last node slightly off
  // b. The array then passes to the caller, who frees it with delete[].
  nodes[count - 1] = b;
  return nodes.release();
}

// r must not be 1, since each form divides by r - 1. With r = 2 and n = 2, Plain gives 1 + 2 + 4 =
// 7, Symmetric gives 1 + 2 + 4 + 2 + 1 = 10, and Middle, counted outward from the central edge,
// gives 1 + 2 * 2 + 2 * 4 = 13.
double RatioSum(double r, int n, int form)
{
  switch (form)
  {
  case Plain:
    return (std::pow(r, n + 1) - 1.0) / (r - 1.0);
  case Symmetric:
    return (std::pow(r, n + 1) + std::pow(r, n) - 2.0) / (r - 1.0);
  default:
    return (2.0 * std::pow(r, n + 1) - r - 1.0) / (r - 1.0);
  }
}
}  // namespace

// Finds the factor for which RatioSum equals target, the length divided by the known edge.
// Bisection works because the sum grows with the factor; n = 2 and target 7 in the Plain form
// close on 2. Refused input returns -1.
double VyrQelStMesher1D::GeometricalRatioByDichotomy(int n, double target, int form)
{
  if (n <= 0 || target <= 1.0 || form < Plain || form > Middle)
    return -1.0;
  if (form == Plain && target == n + 1)
    return 1.0;
  // The answer is confined to this bracket: a target that needs a factor outside it ends at the
  // nearer bound.
  double low = 0.01;
  double high = 100.0;
  double r = 2.0;
  for (int i = 0; i < kBisections; ++i)
  {
    if (target > RatioSum(r, n, form))
      low = r;
    else
      high = r;
    r = (low + high) / 2.0;
  }
  return r;
}

// nbNodes counts both end nodes, unlike the n that the progressions take on entry.
HRESULT VyrQelStMesher1D::NodesIsometricalDistribution(double a, double b, int nbNodes, double*& nodes)
{
  if (b - a <= 0.0 || b <= 0.0 || nbNodes < 2)
    return E_INVALIDARG;
  const double step = (b - a) / (nbNodes - 1);
  nodes = new double[nbNodes];
  nodes[0] = a;
  for (int i = 1; i < nbNodes - 1; ++i)
    nodes[i] = nodes[i - 1] + step;
  nodes[nbNodes - 1] = b;
  return S_OK;
}

// On entry n is the number of inner nodes, or below 1 to have it worked out; on success it becomes
// the number of all nodes, ends included. The missing sizes are filled in and growth receives the
// constant step.
HRESULT VyrQelStMesher1D::NodesArithmeticalDistribution(double a, double b, double& first, double& last,
                                                        double& ratio, double& growth, int& n, double*& nodes,
                                                        int even)
{
  const double length = b - a;
  if (!ProgressionGiven(length, first, last, ratio, n))
    return E_INVALIDARG;

  double step = 0.0;
  if (n >= 1)
  {
    // The edges add up to (n + 1) * first + n * (n + 1) / 2 * step. Each branch solves this for
    // step from the quantity it knows.
    const double pairs = static_cast<double>(n) * (n + 1);
    if (Given(ratio))
    {
      // A given ratio overwrites first and last. Length 12, n = 2 and ratio 3 give step = 48 / 24
      // = 2, first = 2 and last = 6, and 2 + 4 + 6 = 12.
      step = 2.0 * length * (ratio - 1.0) / (pairs * (ratio + 1.0));
      first = ratio == 1.0 ? length / (n + 1) : n * step / (ratio - 1.0);
      last = first * ratio;
    }
    else if (Given(first))
    {
      step = 2.0 * (length - (n + 1) * first) / pairs;
      last = first + n * step;
      ratio = last / first;
    }
    else
    {
      step = 2.0 * ((n + 1) * last - length) / pairs;
      first = last - n * step;
      ratio = last / first;
    }
  }
  else
  {
    CompleteSizes(first, last, ratio);
    // The edge count is the length over the mean size; less 1 for inner nodes, plus 0.5 for
    // rounding, makes the -0.5. Length 13 with sizes 2 and 6 gives 2.75, hence n = 2.
    n = static_cast<int>(2.0 * length / (first + last) - 0.5);
    if (n < 1)
      n = 1;
    // Evenness is imposed only on a count worked out here; a count given by the caller stands.
    MakeEven(n, even);
    step = (last - first) / n;
  }
  // A given edge too long for the count drives the other end below zero: length 12, n = 2 and
  // first = 9 give step -5 and last -1.
  if (first <= 0.0 || last <= 0.0)
    return E_INVALIDARG;

  // The first edge is recomputed so that the edges add up to the length.
  std::vector<double> edges(n + 1);
  // Length 13, n = 2 and step 2 give 2.33, 4.33 and 6.33, while first and last still report the
  // requested 2 and 6.
  edges[0] = length / (n + 1) - n * step / 2.0;
  for (int i = 1; i <= n; ++i)
    edges[i] = edges[i - 1] + step;
  nodes = PlaceNodes(a, b, edges);
  n += 2;
  growth = step;
  return S_OK;
}

// Treats n, nodes and even as the arithmetic law does, but growth returns the factor between
// neighbouring edges. Its value on entry matters too, since exactly 1 is refused.
HRESULT VyrQelStMesher1D::NodesGeometricalDistribution(double a, double b, double& first, double& last,
                                                       double& ratio, double& growth, int& n, double*& nodes,
                                                       int even)
{
  const double length = b - a;
  if (!ProgressionGiven(length, first, last, ratio, n) || !GeometricGiven(first, last, ratio, growth))
    return E_INVALIDARG;

  double factor = 0.0;
  if (n < 1)
  {
    CompleteSizes(first, last, ratio);
    // The length without its first edge is factor times the length without its last. Length 7 with
    // sizes 1 and 4 gives 6 / 3 = 2, then n = log 4 / log 2 = 2.
    factor = (length - first) / (length - last);
    n = static_cast<int>(std::log(ratio) / std::log(factor) + 0.5);
    if (n < 1)
      n = 1;
    MakeEven(n, even);
    // n has been rounded, so the factor is taken again from the ratio; n steps then lead from
    // first to last.
    factor = std::pow(ratio, 1.0 / n);
  }
  else if (Given(ratio))
  {
    factor = std::pow(ratio, 1.0 / n);
    first = (factor - 1.0) * length / (std::pow(factor, n + 1) - 1.0);
    last = first * ratio;
  }
  else if (Given(first))
  {
    factor = GeometricalRatioByDichotomy(n, length / first, Plain);
    ratio = std::pow(factor, n);
    last = ratio * first;
  }
  else
  {
    // Seen from the last edge backwards, the run is plain with the inverse factor. Length 7, last
    // 4 and n = 2 give the target 1.75 = 1 + 0.5 + 0.25, so inverse is 0.5 and factor is 2.
    const double inverse = GeometricalRatioByDichotomy(n, length / last, Plain);
    if (inverse <= 0.0)
      return E_INVALIDARG;
    factor = 1.0 / inverse;
    ratio = std::pow(factor, n);
    first = last / ratio;
  }
  // The test on factor also stops the -1 that the dichotomy returns for refused input.
  if (first <= 0.0 || last <= 0.0 || factor <= 0.0)
    return E_INVALIDARG;

  std::vector<double> edges(n + 1);
  // A factor of exactly 1 makes the closed form 0/0: the edges are then equal.
  edges[0] = factor == 1.0 ? length / (n + 1) : (factor - 1.0) * length / (std::pow(factor, n + 1) - 1.0);
  for (int i = 1; i <= n; ++i)
    edges[i] = edges[i - 1] * factor;
  nodes = PlaceNodes(a, b, edges);
  n += 2;
  growth = factor;
  return S_OK;
}

// n must be even and at least 2, which the progressive law ensures. The edges grow over half steps
// to a middle edge of size last and then shrink back to first.
HRESULT VyrQelStMesher1D::NodesAriSymOddDistribution(double a, double b, double& first, double& last,
                                                     double& ratio, double& growth, int& n, double*& nodes)
{
  const double length = b - a;
  if (n < 1 || !ProgressionGiven(length, first, last, ratio, n))
    return E_INVALIDARG;
  const int half = n / 2;
  double step = 0.0;
  if (Given(ratio))
  {
    // The edges add up to (2 * half + 1) * first + half * half * step. Length 9, n = 4 and ratio 3
    // give step = 18 / 18 = 1 and the edges 1, 2, 3, 2, 1.
    step = (ratio - 1.0) * length / (half * ((ratio + 1.0) * half + 1.0));
    first = ratio == 1.0 ? length / (n + 1) : half * step / (ratio - 1.0);
    last = first * ratio;
  }
  else if (Given(first))
  {
    step = (length - (2 * half + 1) * first) / (static_cast<double>(half) * half);
    last = first + half * step;
    ratio = last / first;
  }
  else
  {
    step = ((2 * half + 1) * last - length) / (static_cast<double>(half) * (half + 1));
    first = last - half * step;
    ratio = last / first;
  }
  if (first <= 0.0 || last <= 0.0)
    return E_INVALIDARG;

  std::vector<double> edges(n + 1);
  double edge = first;
  for (int i = 0; i < half; ++i, edge += step)
    edges[i] = edge;
  edge = first + half * step;
  for (int i = half; i <= n; ++i, edge -= step)
    edges[i] = edge;
  nodes = PlaceNodes(a, b, edges);
  n += 2;
  growth = step;
  return S_OK;
}

HRESULT VyrQelStMesher1D::NodesGeoSymOddDistribution(double a, double b, double& first, double& last,
                                                     double& ratio, double& growth, int& n, double*& nodes)
{
  const double length = b - a;
  if (n < 1 || !ProgressionGiven(length, first, last, ratio, n) ||
      !GeometricGiven(first, last, ratio, growth))
    return E_INVALIDARG;
  const int half = n / 2;
  double factor = 0.0;
  if (Given(ratio))
  {
    // The middle edge lies half factors above the first, hence the root. Length 10, n = 4 and
    // ratio 4 give factor 2, first = 10 / 10 = 1 and the edges 1, 2, 4, 2, 1.
    factor = std::pow(ratio, 1.0 / half);
    first = (factor - 1.0) * length / (std::pow(factor, half + 1) + std::pow(factor, half) - 2.0);
    last = first * ratio;
  }
  else if (Given(first))
  {
    factor = GeometricalRatioByDichotomy(half, length / first, Symmetric);
    ratio = std::pow(factor, half);
    last = ratio * first;
  }
  else
  {
    // From the middle edge outward the factor is inverted: length 10, last 4 and half = 2 give the
    // target 2.5 = 1 + 2 * 0.5 + 2 * 0.25, so outward is 0.5.
    const double outward = GeometricalRatioByDichotomy(half, length / last, Middle);
    if (outward <= 0.0)
      return E_INVALIDARG;
    factor = 1.0 / outward;
    ratio = std::pow(factor, half);
    first = last / ratio;
  }
  if (first <= 0.0 || last <= 0.0 || factor <= 0.0)
    return E_INVALIDARG;

  std::vector<double> edges(n + 1);
  double edge = first;
  for (int i = 0; i < half; ++i, edge *= factor)
    edges[i] = edge;
  edge = first * std::pow(factor, half);
  for (int i = half; i <= n; ++i, edge /= factor)
    edges[i] = edge;
  nodes = PlaceNodes(a, b, edges);
  n += 2;
  growth = factor;
  return S_OK;
}

// A negative n leaves the count open; on success n is the number of all nodes and the caller owns
// the array. Law 0 is arithmetic and 1 geometric; another value fails unless the edges come out
// equal.
HRESULT VyrQelStMesher1D::NodesProgressiveDistribution(int law, int symmetric, double a, double b,
                                                       double& first, double& last, double& ratio,
                                                       double& growth, int& n, double*& nodes, int even)
{
  const double length = b - a;
  // Here a count of zero inner nodes is a given count, also beside a ratio alone.
  const bool enough = (Given(first) && (Given(last) || Given(ratio) || n >= 0)) ||
                      (Given(last) && (Given(ratio) || n >= 0)) || (Given(ratio) && n >= 0);
  if (!enough || length <= 0.0 || (Given(first) && first > length) || (Given(last) && last > length))
  {
    ReportInvalid();
    return E_INVALIDARG;
  }

  // Equal edges are settled first, because the geometric law refuses them and both laws refuse a
  // size equal to the length.
  const bool uniform = ratio == 1.0 || (Given(first) && Given(last) && first == last) ||
                       (n >= 0 && ((Given(first) && length == (n + 1) * first) ||
                                   (Given(last) && length == (n + 1) * last))) ||
                       (n == 0 && (Given(ratio) || Given(first) || Given(last)));
  if (uniform)
  {
    ratio = 1.0;
    growth = law == 0 ? 0.0 : 1.0;
    int count = n + 2;
    // Truncation keeps the edges at least as long as asked, before any evening: length 10 and
    // first 3 give 4 nodes and 3 edges of 3.33.
    if (Given(first))
      count = static_cast<int>(length / first) + 1;
    else if (Given(last))
      count = static_cast<int>(length / last) + 1;
    // count is in nodes; the number of edges, count - 1, has the same parity as count + 1.
    if (even != 0 && (count + 1) % 2 == 1)
      ++count;
    if (count >= 2)
      first = last = length / (count - 1);
    n = count;
    return NodesIsometricalDistribution(a, b, count, nodes);
  }

  // With an even number of inner nodes one edge straddles the middle, so mirroring a half cannot
  // produce the chain.
  if (symmetric && n > 0 && n % 2 == 0)
  {
    HRESULT result = E_FAIL;
    if (law == 0)
      result = NodesAriSymOddDistribution(a, b, first, last, ratio, growth, n, nodes);
    else if (law == 1)
      result = NodesGeoSymOddDistribution(a, b, first, last, ratio, growth, n, nodes);
    if (FAILED(result))
      ReportInvalid();
    return FAILED(result) ? result : S_OK;
  }

  // Otherwise the law meshes a half, which is then mirrored.
  const double end = symmetric ? (a + b) / 2.0 : b;
  // With an odd n the halves share the middle node: n = 5 leaves 2 inner nodes for each, halfCount
  // comes back as 4, and 2 * 4 - 1 = 7 nodes result.
  int halfCount = symmetric && n > 0 ? n / 2 : n;
  double* half = nullptr;
  HRESULT result = E_FAIL;
  if (law == 0)
    result = NodesArithmeticalDistribution(a, end, first, last, ratio, growth, halfCount, half, even);
  else if (law == 1)
    result = NodesGeometricalDistribution(a, end, first, last, ratio, growth, halfCount, half, even);
  // The laws assign half only on success, so there is nothing to free here.
  if (FAILED(result))
  {
    ReportInvalid();
    return result;
  }
  if (!symmetric)
  {
    nodes = half;
    n = halfCount;
    return S_OK;
  }
  const std::unique_ptr<double[]> owned(half);
  const int total = 2 * halfCount - 1;
  nodes = new double[total];
  for (int i = 0; i < halfCount; ++i)
    nodes[i] = half[i];
  // Node i mirrors node 2 * halfCount - 2 - i about end. For a half 0, 2, 5, node 3 is 10 - 2 = 8
  // and node 4 is 10 - 0 = 10.
  for (int i = halfCount; i < total; ++i)
    nodes[i] = 2.0 * end - nodes[2 * halfCount - 2 - i];
  n = total;
  return S_OK;
}

// Reverses the order of the edges in place while both end nodes stay. The formula takes the first
// node to be at 0: 0, 1, 3, 7 becomes 0, 4, 6, 7.
HRESULT VyrQelStMesher1D::ReverseDistribution(int n, double*& nodes)
{
  if (n < 2 || !nodes)
  {
    ReportInvalid();
    return E_INVALIDARG;
  }
  // The loop would otherwise read nodes that it has already replaced.
  const std::vector<double> old(nodes, nodes + n);
  for (int i = 1; i <= n - 2; ++i)
    nodes[i] = old[n - 1] - old[n - 1 - i];
  return S_OK;
}

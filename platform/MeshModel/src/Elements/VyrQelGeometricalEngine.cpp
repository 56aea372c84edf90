#include "VyrQelGeometricalEngine.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelShapeFunction.h"
#include "VyrMathBox.h"
#include "VyrOfThread.h"
#include "VyrQelElement.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>

namespace
{
constexpr int kMaxNodes = 27;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Below this length (relative to the element's size) a vector has no direction.
constexpr double kTinyRatio = 1e-12;

using Vector = std::array<double, 3>;
constexpr std::size_t kSurfacePoints = 9;  // the surface rule has 3 x 3 points

Vector Sub(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector Cross(const Vector& a, const Vector& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Three values copied one by one: a copy between arrays that may overlap is otherwise a call into
// the C library, dearer than the copy itself.
inline void CopyThree(const double* from, double* to)
{
  const double x = from[0], y = from[1], z = from[2];
  to[0] = x;
  to[1] = y;
  to[2] = z;
}

// Whether two triples are the same to the bit (-0 and +0 apart, a NaN equal to itself), as a byte
// comparison tells, without the call.
inline bool SameBits(const double* a, const double* b)
{
  return std::bit_cast<std::uint64_t>(a[0]) == std::bit_cast<std::uint64_t>(b[0]) &&
         std::bit_cast<std::uint64_t>(a[1]) == std::bit_cast<std::uint64_t>(b[1]) &&
         std::bit_cast<std::uint64_t>(a[2]) == std::bit_cast<std::uint64_t>(b[2]);
}
double Norm(const Vector& a) { return std::sqrt(Dot(a, a)); }

// Three-point Gauss rule on [0, 1]: exact for polynomials of degree 5.
constexpr std::array<double, 3> kGaussPoints = {0.5 - 0.3872983346207417, 0.5, 0.5 + 0.3872983346207417};
constexpr std::array<double, 3> kGaussWeights = {5.0 / 18.0, 8.0 / 18.0, 5.0 / 18.0};

enum class Shape { Line, Triangle, Quadrangle, Tetrahedron, Pyramid, Wedge, Hexahedron };

Shape ShapeOf(int dimension, int corners)
{
  if (dimension == 1)
    return Shape::Line;
  if (dimension == 2)
    return corners == 3 ? Shape::Triangle : Shape::Quadrangle;
  switch (corners)
  {
  case 4:
    return Shape::Tetrahedron;
  case 5:
    return Shape::Pyramid;
  case 6:
    return Shape::Wedge;
  default:
    return Shape::Hexahedron;
  }
}

struct QuadraturePoint
{
  double u, v, w, weight;
};

// Points over the element's parameter space: the Gauss rule on the unit square or cube, collapsed
// onto simplices, wedges and pyramids, the collapse's Jacobian folded into the weights.
std::vector<QuadraturePoint> Quadrature(Shape shape)
{
  std::vector<QuadraturePoint> points;
  const int depth =
      shape == Shape::Line ? 1 : (shape == Shape::Triangle || shape == Shape::Quadrangle ? 2 : 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < (depth > 1 ? 3 : 1); ++j)
      for (int k = 0; k < (depth > 2 ? 3 : 1); ++k)
      {
        const double a = kGaussPoints[static_cast<std::size_t>(i)];
        const double b = kGaussPoints[static_cast<std::size_t>(j)];
        const double c = kGaussPoints[static_cast<std::size_t>(k)];
        double weight = kGaussWeights[static_cast<std::size_t>(i)];
        if (depth > 1)
          weight *= kGaussWeights[static_cast<std::size_t>(j)];
        if (depth > 2)
          weight *= kGaussWeights[static_cast<std::size_t>(k)];
        switch (shape)
        {
        case Shape::Line:
          points.push_back({2 * a - 1, 0, 0, 2 * weight});
          break;
        case Shape::Triangle:
          points.push_back({a, b * (1 - a), 0, (1 - a) * weight});
          break;
        case Shape::Quadrangle:
          points.push_back({2 * a - 1, 2 * b - 1, 0, 4 * weight});
          break;
        case Shape::Tetrahedron:
          points.push_back({a, b * (1 - a), c * (1 - a) * (1 - b), (1 - a) * (1 - a) * (1 - b) * weight});
          break;
        case Shape::Pyramid:
          points.push_back({(2 * a - 1) * (1 - c), (2 * b - 1) * (1 - c), c, 4 * (1 - c) * (1 - c) * weight});
          break;
        case Shape::Wedge:
          points.push_back({a, b * (1 - a), 2 * c - 1, 2 * (1 - a) * weight});
          break;
        case Shape::Hexahedron:
          points.push_back({2 * a - 1, 2 * b - 1, 2 * c - 1, 8 * weight});
          break;
        }
      }
  return points;
}

const std::vector<QuadraturePoint>& QuadratureOf(Shape shape)
{
  static const std::array<std::vector<QuadraturePoint>, 7> rules = {
      Quadrature(Shape::Line),        Quadrature(Shape::Triangle), Quadrature(Shape::Quadrangle),
      Quadrature(Shape::Tetrahedron), Quadrature(Shape::Pyramid),  Quadrature(Shape::Wedge),
      Quadrature(Shape::Hexahedron)};
  return rules[static_cast<std::size_t>(shape)];
}

// The edge length of the regular element of the same measure.
double RegularEdge(Shape shape, double measure)
{
  const double m = std::fabs(measure);
  switch (shape)
  {
  case Shape::Line:
    return m;
  case Shape::Triangle:
    return std::sqrt(4.0 * m / std::sqrt(3.0));
  case Shape::Quadrangle:
    return std::sqrt(m);
  case Shape::Tetrahedron:
    return std::cbrt(6.0 * std::sqrt(2.0) * m);
  case Shape::Pyramid:  // square base, all edges equal: height a / sqrt(2)
    return std::cbrt(3.0 * std::sqrt(2.0) * m);
  case Shape::Wedge:  // equilateral triangles, square sides
    return std::cbrt(4.0 * m / std::sqrt(3.0));
  case Shape::Hexahedron:
    return std::cbrt(m);
  }
  return m;
}

// The tangent at the first node of an edge given by its nodes (2, or 3 with the mid node between).
Vector EdgeTangent(const double* first, const double* mid, const double* last)
{
  if (!mid)
    return Sub(last, first);
  // x(t) = A (1 - t)(1 - 2t) + 4 M t (1 - t) + B t (2t - 1): x'(0) = 4 M - 3 A - B
  return {4 * mid[0] - 3 * first[0] - last[0], 4 * mid[1] - 3 * first[1] - last[1],
          4 * mid[2] - 3 * first[2] - last[2]};
}

double DistanceToLine(const double* point, const double* a, const double* b)
{
  const Vector direction = Sub(b, a);
  const Vector offset = Sub(point, a);
  const double length = Norm(direction);
  if (length <= 0.0)
    return Norm(offset);
  return Norm(Cross(offset, direction)) / length;
}

// The tangent along parameter `p` at a point where the interpolation's derivatives are
// `derivatives` (three per node): the nodes' coordinates weighted by them, summed node after node.
inline Vector SumTangent(const double* derivatives, int p, const double* xyz, int nodeCount)
{
  // One running sum a coordinate, so that they stay in registers.
  double x = 0.0, y = 0.0, z = 0.0;
  for (int i = 0; i < nodeCount; ++i)
  {
    const double* at = xyz + 3 * i;
    const double weight = derivatives[3 * i + p];
    x += weight * at[0];
    y += weight * at[1];
    z += weight * at[2];
  }
  return {x, y, z};
}

// The same sum for a count of nodes known when compiling (linear triangles and quadrangles),
// unrolled, in the same order, so that it gives the same value to the bit.
template <int Nodes>
inline Vector SumTangentOf(const double* derivatives, int p, const double* xyz)
{
  double x = 0.0, y = 0.0, z = 0.0;
#pragma GCC unroll 12
  for (int i = 0; i < Nodes; ++i)
  {
    const double* at = xyz + 3 * i;
    const double weight = derivatives[3 * i + p];
    x += weight * at[0];
    y += weight * at[1];
    z += weight * at[2];
  }
  return {x, y, z};
}

// What a surface element's main normal sums at the points of its rule, worked out once from the
// points that share tangents: the distinct tangents in the order the points first need them, and
// for each point the two it crosses, or the earlier point whose cross product it takes as it is.
struct SurfacePlan
{
  std::size_t sampleCount = 0;
  std::size_t tangentCount = 0;
  std::size_t tangentPoint[2 * kSurfacePoints] = {};
  int tangentParameter[2 * kSurfacePoints] = {};
  std::size_t alongU[kSurfacePoints] = {};  // per point that crosses its own: indices of its tangents
  std::size_t alongV[kSurfacePoints] = {};
};

// The interpolation's derivatives at the points of the quadrature rule of a connectivity. They
// depend on the connectivity alone, which lives as long as the process and does not change, so one
// table serves all engines of the connectivity.
struct QuadratureTable
{
  const std::vector<QuadraturePoint>* rule = nullptr;
  std::vector<double> derivatives;  // per point, three per node
  // Per point and parameter: the first point whose derivatives along that parameter are the same to
  // the bit (itself when there is none), whose tangent along it is then the same too: along u, the
  // points of a bilinear quadrangle's rule that share v, and every point of a linear triangle.
  std::vector<std::size_t> source;
  // Per point of a surface rule: the first point whose two tangents come from the same points as its
  // own, and so are the same to the bit, as are their cross product, its length and its component
  // along the normal (every point of a linear triangle shares the first point's).
  std::size_t sameSurfacePoint[kSurfacePoints] = {};
  SurfacePlan surface;  // surface rules only
  // 3 or 4 when the element is a linear triangle or quadrangle whose edge e runs straight from
  // node e to the next: its edges are measured by a loop of a fixed length; 0 otherwise.
  int straightSides = 0;
};

// Whether every edge of a surface connectivity runs straight from its node e to the next, its
// nodes being its corners: then the number of its sides, otherwise 0.
int StraightSidesOf(const VyrIQelConnectivity& connectivity)
{
  const int nodes = connectivity.GetNumberOfNodes();
  if (connectivity.GetDimension() != 2 || nodes != connectivity.GetNumberOfCornerNodes() || (nodes != 3 && nodes != 4))
    return 0;
  int edgeCount = 0;
  const int* offsets = nullptr;
  const int* indices = nullptr;
  connectivity.GetEdgeTable(edgeCount, offsets, indices);
  if (edgeCount != nodes || !offsets || !indices)
    return 0;
  for (int e = 0; e < edgeCount; ++e)
  {
    const int* ends = indices + offsets[e];
    if (offsets[e + 1] - offsets[e] != 2 || ends[0] != e || ends[1] != (e + 1) % nodes)
      return 0;
  }
  return nodes;
}

// The edge vectors of a surface element of straight sides, and the extremes of their squared
// lengths: the sums of the edge table's loop, in its order.
template <int Sides>
void MeasureStraightSides(const double* xyz, double* edges, double& smallestSquare, double& largestSquare)
{
#pragma GCC unroll 12
  for (int e = 0; e < Sides; ++e)
  {
    const int next = e + 1 == Sides ? 0 : e + 1;
    const Vector vector = Sub(xyz + 3 * next, xyz + 3 * e);
    std::copy(vector.begin(), vector.end(), edges + 3 * e);
    const double square = Dot(vector, vector);
    smallestSquare = std::min(smallestSquare, square);
    largestSquare = std::max(largestSquare, square);
  }
}

// Where a surface element keeps what it measures at its corners.
struct CornerTerms
{
  double* angleTerms;   // three a corner
  double* areas;        // the corner's after the element's own
  double* normals;      // three a corner, after the element's own
  double* unitNormals;  // likewise
};

// The terms of corner c from the tangents of its two sides: the cross product, its length, its
// component along the element's unit normal and the dot product.
inline void MeasureCorner(int c, const Vector& toNext, const Vector& toPrevious, const Vector& unit, const CornerTerms& out)
{
  const Vector cross = Cross(toNext, toPrevious);
  const double crossLength = Norm(cross);
  const double along = Dot(cross, unit);
  out.angleTerms[3 * c] = crossLength;
  out.angleTerms[3 * c + 1] = Dot(toNext, toPrevious);
  out.angleTerms[3 * c + 2] = along;
  out.areas[1 + c] = 0.5 * along;
  for (int k = 0; k < 3; ++k)
  {
    out.normals[3 * (1 + c) + k] = cross[static_cast<std::size_t>(k)];
    out.unitNormals[3 * (1 + c) + k] = crossLength > 0.0 ? cross[static_cast<std::size_t>(k)] / crossLength : 0.0;
  }
}

// The corners of a surface element of straight sides, side e from node e to the next: the loop of
// the edge table with its ends known, unrolled.
template <int Sides>
void MeasureStraightCorners(const double* xyz, const Vector& unit, const CornerTerms& out)
{
#pragma GCC unroll 4
  for (int c = 0; c < Sides; ++c)
  {
    const int before = (c + Sides - 1) % Sides;
    const int after = c + 1 == Sides ? 0 : c + 1;
    const double* corner = xyz + 3 * c;
    MeasureCorner(c, Sub(xyz + 3 * after, corner), Sub(xyz + 3 * before, corner), unit, out);
  }
}

// The centre and the box of a count of nodes known when compiling, in the order of the general loop.
template <int Nodes>
void MeasureBoxOf(const double* xyz, double* center, double* box)
{
#pragma GCC unroll 4
  for (int i = 0; i < Nodes; ++i)
    for (int k = 0; k < 3; ++k)
    {
      const double x = xyz[3 * i + k];
      center[k] += x / Nodes;
      box[k] = std::min(box[k], x);
      box[3 + k] = std::max(box[3 + k], x);
    }
}

// The plan of a surface rule from the points' sources: a point takes its tangent along a parameter
// from the point it names as source there, which computes it itself.
void MakeSurfacePlan(QuadratureTable& table)
{
  SurfacePlan& plan = table.surface;
  plan.sampleCount = std::min(table.rule->size(), kSurfacePoints);
  std::size_t ownU[kSurfacePoints] = {}, ownV[kSurfacePoints] = {};
  for (std::size_t q = 0; q < plan.sampleCount; ++q)
  {
    if (table.sameSurfacePoint[q] != q)
      continue;
    const std::size_t fromU = table.source[3 * q];
    const std::size_t fromV = table.source[3 * q + 1];
    if (fromU == q)
    {
      ownU[q] = plan.tangentCount;
      plan.tangentPoint[plan.tangentCount] = q;
      plan.tangentParameter[plan.tangentCount++] = 0;
    }
    if (fromV == q)
    {
      ownV[q] = plan.tangentCount;
      plan.tangentPoint[plan.tangentCount] = q;
      plan.tangentParameter[plan.tangentCount++] = 1;
    }
    plan.alongU[q] = ownU[fromU];
    plan.alongV[q] = ownV[fromV];
  }
}

// The distinct tangents of a surface plan at an element's nodes `xyz`.
template <int Nodes>
void SumPlanTangents(const QuadratureTable& table, const double* xyz, Vector* tangents)
{
  const SurfacePlan& plan = table.surface;
  const double* all = table.derivatives.data();
#pragma GCC unroll 6
  for (std::size_t t = 0; t < plan.tangentCount; ++t)
    tangents[t] = SumTangentOf<Nodes>(all + 3 * plan.tangentPoint[t] * Nodes, plan.tangentParameter[t], xyz);
}

void SumPlanTangents(const QuadratureTable& table, const double* xyz, int nodeCount, Vector* tangents)
{
  const SurfacePlan& plan = table.surface;
  const double* all = table.derivatives.data();
  const auto nodes = static_cast<std::size_t>(nodeCount);
  for (std::size_t t = 0; t < plan.tangentCount; ++t)
    tangents[t] = SumTangent(all + 3 * plan.tangentPoint[t] * nodes, plan.tangentParameter[t], xyz, nodeCount);
}

std::unique_ptr<QuadratureTable> MakeQuadratureTable(const VyrIQelConnectivity& connectivity)
{
  auto table = std::make_unique<QuadratureTable>();
  const auto nodes = static_cast<std::size_t>(connectivity.GetNumberOfNodes());
  const std::vector<QuadraturePoint>& rule =
      QuadratureOf(ShapeOf(connectivity.GetDimension(), connectivity.GetNumberOfCornerNodes()));
  table->rule = &rule;
  table->derivatives.resize(rule.size() * 3 * nodes);
  const VyrIQelShapeFunction* shape = connectivity.GetShapeFunction();
  for (std::size_t q = 0; q < rule.size(); ++q)
  {
    std::array<double, 3 * kMaxNodes> derivatives;
    shape->EvaluateDerivatives(rule[q].u, rule[q].v, rule[q].w, derivatives.data());
    std::copy(derivatives.begin(), derivatives.begin() + static_cast<std::ptrdiff_t>(3 * nodes),
              table->derivatives.begin() + static_cast<std::ptrdiff_t>(3 * q * nodes));
  }
  table->source.resize(3 * rule.size());
  const double* all = table->derivatives.data();
  for (std::size_t q = 0; q < rule.size(); ++q)
    for (std::size_t p = 0; p < 3; ++p)
    {
      std::size_t first = q;
      for (std::size_t r = 0; r < q && first == q; ++r)
      {
        bool same = true;
        for (std::size_t i = 0; i < nodes && same; ++i)
          same = std::memcmp(&all[3 * (q * nodes + i) + p], &all[3 * (r * nodes + i) + p], sizeof(double)) == 0;
        if (same)
          first = r;
      }
      table->source[3 * q + p] = first;
    }
  const std::size_t* sources = table->source.data();
  for (std::size_t q = 0; q < std::min(rule.size(), kSurfacePoints); ++q)
  {
    std::size_t first = q;
    for (std::size_t r = 0; r < q && first == q; ++r)
      if (sources[3 * r] == sources[3 * q] && sources[3 * r + 1] == sources[3 * q + 1])
        first = r;
    table->sameSurfacePoint[q] = first;
  }
  if (connectivity.GetDimension() == 2)
    MakeSurfacePlan(*table);
  table->straightSides = StraightSidesOf(connectivity);
  return table;
}

// The table of a connectivity, made on first request. The list is only searched, never walked in
// its order.
const QuadratureTable& QuadratureTableOf(const VyrIQelConnectivity* connectivity)
{
  static std::mutex lock;
  static std::vector<std::pair<const VyrIQelConnectivity*, std::unique_ptr<QuadratureTable>>> tables;
  const std::lock_guard guard(lock);
  for (const auto& [of, table] : tables)
    if (of == connectivity)
      return *table;
  tables.emplace_back(connectivity, MakeQuadratureTable(*connectivity));
  return *tables.back().second;
}

// The main normals and areas of the surface elements measured last on this thread, by
// connectivity and node coordinates: the optimiser measures the same element again and again as it
// tries the moves of the nodes around it, in engines loaded anew. Both depend on nothing else (the
// smallest length that has a direction comes from the nodes too). The slot of an element is found
// from its coordinates alone; coordinates are compared to the bit.
class SurfaceMemo
{
public:
  static constexpr int kNodes = 4;  // linear triangles and quadrangles

  struct Slot
  {
    const VyrIQelConnectivity* connectivity = nullptr;  // null for an empty slot
    std::array<double, 3 * kNodes> coordinates{};
    Vector vectorArea{};
    Vector unit{};
    bool hasNormal = false;
    Vector crosses[kSurfacePoints] = {};  // what the area sums, when it is not kept yet
    bool measured = false;                // the area and the characteristic size are kept
    double area = 0.0;
    double characteristic = 0.0;
  };

  struct Table
  {
    std::vector<std::uint64_t> keys;
    std::vector<Slot> slots;
  };

  static Table& Mine()
  {
    return VyrOfThread<Table>([](Table& table) {
      table.keys.assign(kSlots, 0);
      table.slots.resize(kSlots);
    });
  }

  static std::uint64_t Key(const VyrIQelConnectivity* connectivity, const double* coordinates, int nodeCount)
  {
    const std::uint64_t seed = reinterpret_cast<std::uintptr_t>(connectivity) * kMix;
    // Triangles and quadrangles through loops of a fixed length: the same key, unrolled.
    if (nodeCount == 4)
      return Mix<12>(seed, coordinates);
    if (nodeCount == 3)
      return Mix<9>(seed, coordinates);
    std::uint64_t hash = seed;
    for (int i = 0; i < 3 * nodeCount; ++i)
      hash = (hash ^ std::bit_cast<std::uint64_t>(coordinates[i])) * kMix;
    return Finish(hash);
  }

  template <int Count>
  static std::uint64_t Mix(std::uint64_t hash, const double* coordinates)
  {
#pragma GCC unroll 12
    for (int i = 0; i < Count; ++i)
      hash = (hash ^ std::bit_cast<std::uint64_t>(coordinates[i])) * kMix;
    return Finish(hash);
  }

  // A product carries each bit of its factors only upwards: the high half is folded into the low
  // bits that pick a slot.
  static std::uint64_t Finish(std::uint64_t hash) { return hash ^ (hash >> 32); }

  static std::size_t Index(std::uint64_t key) { return static_cast<std::size_t>(key & (kSlots - 1)); }

  // The slot that holds this element's normal, or null.
  static Slot* Find(Table& table, std::uint64_t key, const VyrIQelConnectivity* connectivity,
                    const double* coordinates, int nodeCount)
  {
    const std::size_t index = Index(key);
    if (table.keys[index] != key)
      return nullptr;
    Slot& slot = table.slots[index];
    const bool holds = slot.connectivity == connectivity &&
                       std::memcmp(slot.coordinates.data(), coordinates,
                                   3 * static_cast<std::size_t>(nodeCount) * sizeof(double)) == 0;
    return holds ? &slot : nullptr;
  }

private:
  // A power of two: enough for the elements around the nodes of a few moves; sixteen times as many
  // cost 1.6 MB on every thread and saved no time.
  static constexpr std::size_t kSlots = 256;
  static constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
};

std::uint64_t NextStamp()
{
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}
}  // namespace

// What an engine keeps of its last measure at the points of its quadrature rule.
struct VyrQelGeometricalEngine::Quadrature
{
  const QuadratureTable* table = nullptr;
  std::vector<double> tangents;  // per point, the nine of the last measure (lines and volumes)
  // A surface element's cross products of the tangents at the points of its rule, from the last
  // normal taken: the area sums their lengths.
  Vector crosses[kSurfacePoints];
  // The memo key of the coordinates of the last normal taken, which the area's lookup uses again.
  std::uint64_t memoKey = 0;
};

VyrQelGeometricalEngine::VyrQelGeometricalEngine(const VyrIQelConnectivity* connectivity)
    : _connectivity(connectivity),
      _nodeCount(connectivity->GetNumberOfNodes()),
      _cornerCount(connectivity->GetNumberOfCornerNodes()),
      _dimension(connectivity->GetDimension())
{
  const auto nodes = static_cast<std::size_t>(_nodeCount);
  const auto corners = static_cast<std::size_t>(_cornerCount);
  const auto edges = static_cast<std::size_t>(connectivity->GetNumberOfEdges());
  const auto faces = static_cast<std::size_t>(connectivity->GetNumberOfFaces());
  _xyz.assign(3 * nodes, 0.0);
  int edgeCount = 0;
  connectivity->GetEdgeTable(edgeCount, _edgeOffsets, _edgeIndices);
  _edges.assign(3 * edges, 0.0);
  _normals.assign(3 * (1 + corners), 0.0);
  _unitNormals.assign(3 * (1 + corners), 0.0);
  if (_dimension == 3)
  {
    _areas.assign(1 + faces, 0.0);
    std::size_t faceCorners = 0;
    for (int f = 0; f < static_cast<int>(faces); ++f)
    {
      VyrIQelConnectivity* face = connectivity->GetFaceConnectivity(f);
      faceCorners += static_cast<std::size_t>(face->GetNumberOfCornerNodes());
      _faceEngines.push_back(std::make_unique<VyrQelGeometricalEngine>(face));
    }
    _angles.assign(faceCorners, 0.0);
  }
  else
  {
    _areas.assign(_dimension == 2 ? 1 + corners : 1, 0.0);
    _angles.assign(_dimension == 2 ? corners : 0, 0.0);
    _angleTerms.assign(_dimension == 2 ? 3 * corners : 0, 0.0);
  }
}

VyrQelGeometricalEngine::~VyrQelGeometricalEngine() = default;

VyrIQelConnectivity* VyrQelGeometricalEngine::GetConnectivity() const
{
  return const_cast<VyrIQelConnectivity*>(_connectivity);
}

VyrIQelShapeFunction* VyrQelGeometricalEngine::GetShapeFunction() const
{
  return _connectivity->GetShapeFunction();
}

void VyrQelGeometricalEngine::Invalidate()
{
  _measured = false;
  _stamp = NextStamp();
}

HRESULT VyrQelGeometricalEngine::Init(const double* const* coordinates)
{
  _loaded = false;
  _element = nullptr;
  Invalidate();
  if (!coordinates)
    return E_INVALIDARG;
  for (int i = 0; i < _nodeCount; ++i)
  {
    if (!coordinates[i])
      return E_INVALIDARG;
    CopyThree(coordinates[i], _xyz.data() + 3 * i);
  }
  _loaded = true;
  return S_OK;
}

HRESULT VyrQelGeometricalEngine::Init(const VyrQelElement* element)
{
  if (!element || element->GetConnectivity() != _connectivity || element->GetNumberOfNodes() != _nodeCount)
    return E_INVALIDARG;
  std::array<const double*, kMaxNodes> coordinates{};
  for (int i = 0; i < _nodeCount; ++i)
    coordinates[static_cast<std::size_t>(i)] = element->GetNode(i)->GetCoordinates();
  const HRESULT hr = Init(coordinates.data());
  if (SUCCEEDED(hr))
    _element = element;
  return hr;
}

HRESULT VyrQelGeometricalEngine::SetCoordinates(int localIndex, const double xyz[3])
{
  if (localIndex < 0 || localIndex >= _nodeCount || !xyz)
    return E_INVALIDARG;
  double* at = _xyz.data() + 3 * localIndex;
  // A node put back where it is (to the bit) keeps the measures taken.
  if (SameBits(at, xyz))
    return S_OK;
  CopyThree(xyz, at);
  Invalidate();
  return S_OK;
}

void VyrQelGeometricalEngine::Map(double u, double v, double w, double point[3], double tangents[9]) const
{
  std::array<double, kMaxNodes> values;
  std::array<double, 3 * kMaxNodes> derivatives;
  const VyrIQelShapeFunction* shape = _connectivity->GetShapeFunction();
  shape->Evaluate(u, v, w, values.data());
  shape->EvaluateDerivatives(u, v, w, derivatives.data());
  std::fill(point, point + 3, 0.0);
  std::fill(tangents, tangents + 9, 0.0);
  for (int i = 0; i < _nodeCount; ++i)
  {
    const double* x = GetCoordinates(i);
    for (int k = 0; k < 3; ++k)
    {
      point[k] += values[static_cast<std::size_t>(i)] * x[k];
      for (int p = 0; p < 3; ++p)
        tangents[3 * p + k] += derivatives[static_cast<std::size_t>(3 * i + p)] * x[k];
    }
  }
}

void VyrQelGeometricalEngine::MakeQuadrature()
{
  _quadrature = std::make_unique<Quadrature>();
  _quadrature->table = &QuadratureTableOf(_connectivity);
  if (_dimension != 2)
    _quadrature->tangents.assign(9 * _quadrature->table->rule->size(), 0.0);
}

const double* VyrQelGeometricalEngine::MapAtQuadraturePoint(std::size_t index, int parameters)
{
  const auto nodes = static_cast<std::size_t>(_nodeCount);
  if (!_quadrature)
    MakeQuadrature();
  // The points are measured in order in one pass, so a point's source has been measured in it.
  const QuadratureTable& table = *_quadrature->table;
  const double* derivatives = table.derivatives.data() + 3 * index * nodes;
  const std::size_t* source = table.source.data() + 3 * index;
  double* tangents = _quadrature->tangents.data() + 9 * index;
  for (int p = 0; p < 3; ++p)
  {
    double* along = tangents + 3 * p;
    if (p >= parameters)
    {
      along[0] = along[1] = along[2] = 0.0;
      continue;
    }
    const std::size_t from = source[p];
    if (from != index)
    {
      const double* same = _quadrature->tangents.data() + 9 * from + 3 * p;
      along[0] = same[0];
      along[1] = same[1];
      along[2] = same[2];
      continue;
    }
    const Vector sum = SumTangent(derivatives, p, _xyz.data(), _nodeCount);
    std::copy(sum.begin(), sum.end(), along);
  }
  return tangents;
}

void VyrQelGeometricalEngine::ComputeMeasures()
{
  if (_measured || !_loaded)
    return;
  _measured = true;
  _boxMeasured = false;
  _hasNormal = false;
  // A surface element's area, corners, angles and height wait until they are asked for.
  _surfaceMeasured = _dimension != 2;
  _normalMeasured = _dimension != 2;
  _cornersMeasured = _dimension != 2;
  _anglesMeasured = _dimension != 2;
  _heightMeasured = _dimension != 2;
  // A surface element's normal found again in the memo needs no edge: they wait too.
  _edgesMeasured = false;
  if (_dimension != 2)
    MeasureEdges();
}

void VyrQelGeometricalEngine::MeasureEdges()
{
  _edgesMeasured = true;
  // Edge vectors and lengths along the nodes; the centre and the box wait until they are asked for.
  _smallest = std::numeric_limits<double>::max();
  _largest = 0.0;
  // Straight edges are compared by their squared lengths, and the root taken of the two extremes
  // alone: the root is rounded correctly, so it keeps the order of its arguments, and the root of
  // the extreme is the extreme of the roots, to the bit.
  double smallestSquare = std::numeric_limits<double>::infinity();
  double largestSquare = 0.0;
  if (!_quadrature)
    MakeQuadrature();
  const int straightSides = _quadrature->table->straightSides;
  if (straightSides == 3)
    MeasureStraightSides<3>(_xyz.data(), _edges.data(), smallestSquare, largestSquare);
  else if (straightSides == 4)
    MeasureStraightSides<4>(_xyz.data(), _edges.data(), smallestSquare, largestSquare);
  const int edgeCount = straightSides != 0 ? 0 : _connectivity->GetNumberOfEdges();
  for (int e = 0; e < edgeCount; ++e)
  {
    const int* nodes = _edgeIndices + _edgeOffsets[e];
    const int count = _edgeOffsets[e + 1] - _edgeOffsets[e];
    const Vector vector = Sub(GetCoordinates(nodes[count - 1]), GetCoordinates(nodes[0]));
    std::copy(vector.begin(), vector.end(), _edges.begin() + 3 * e);
    if (count == 2)
    {
      const double square = Dot(vector, vector);
      smallestSquare = std::min(smallestSquare, square);
      largestSquare = std::max(largestSquare, square);
      continue;
    }
    double length = 0.0;
    for (int i = 0; i + 1 < count; ++i)
      length += Norm(Sub(GetCoordinates(nodes[i + 1]), GetCoordinates(nodes[i])));
    _smallest = std::min(_smallest, length);
    _largest = std::max(_largest, length);
  }
  _smallest = std::min(_smallest, std::sqrt(smallestSquare));
  _largest = std::max(_largest, std::sqrt(largestSquare));
  if (edgeCount == 0 && straightSides == 0)
    _smallest = 0.0;

  if (_dimension == 1)
    ComputeLineMeasures();
  else if (_dimension == 3)
    ComputeVolumeMeasures();
}

void VyrQelGeometricalEngine::ComputeBox()
{
  _boxMeasured = true;
  std::fill(std::begin(_center), std::end(_center), 0.0);
  for (int k = 0; k < 3; ++k)
  {
    _box[k] = std::numeric_limits<double>::max();
    _box[3 + k] = std::numeric_limits<double>::lowest();
  }
  if (_nodeCount == 4)
    MeasureBoxOf<4>(_xyz.data(), _center, _box);
  else if (_nodeCount == 3)
    MeasureBoxOf<3>(_xyz.data(), _center, _box);
  else
    for (int i = 0; i < _nodeCount; ++i)
      for (int k = 0; k < 3; ++k)
      {
        const double x = GetCoordinates(i)[k];
        _center[k] += x / _nodeCount;
        _box[k] = std::min(_box[k], x);
        _box[3 + k] = std::max(_box[3 + k], x);
      }
}

void VyrQelGeometricalEngine::ComputeSurface()
{
  ComputeMeasures();
  if (_loaded && !_surfaceMeasured)
    ComputeSurfaceMeasures();
}

void VyrQelGeometricalEngine::ComputeCorners()
{
  // The corners need the main normal, not the area.
  ComputeMeasures();
  if (_loaded && !_normalMeasured)
    ComputeSurfaceNormal();
  if (_loaded && !_cornersMeasured)
    ComputeCornerMeasures();
}

void VyrQelGeometricalEngine::ComputeLineMeasures()
{
  double length = 0.0;
  const std::vector<QuadraturePoint>& rule = QuadratureOf(Shape::Line);
  for (std::size_t index = 0; index < rule.size(); ++index)
  {
    const double* tangents = MapAtQuadraturePoint(index, 1);
    length += rule[index].weight * Norm({tangents[0], tangents[1], tangents[2]});
  }
  _areas[0] = length;
  _height = length;
  _characteristic = length;
}

void VyrQelGeometricalEngine::ComputeSurfaceNormal()
{
  _normalMeasured = true;
  if (!_quadrature)
    MakeQuadrature();
  const bool memorable = _nodeCount <= SurfaceMemo::kNodes;
  SurfaceMemo::Table* memo = memorable ? &SurfaceMemo::Mine() : nullptr;
  const std::uint64_t key = memorable ? SurfaceMemo::Key(_connectivity, _xyz.data(), _nodeCount) : 0;
  _quadrature->memoKey = key;
  if (memo)
    if (const SurfaceMemo::Slot* slot = SurfaceMemo::Find(*memo, key, _connectivity, _xyz.data(), _nodeCount))
    {
      _hasNormal = slot->hasNormal;
      CopyThree(slot->vectorArea.data(), _normals.data());
      CopyThree(slot->unit.data(), _unitNormals.data());
      std::copy(std::begin(slot->crosses), std::end(slot->crosses), _quadrature->crosses);
      return;
    }

  if (!_edgesMeasured)
    MeasureEdges();
  const Shape shape = ShapeOf(2, _cornerCount);
  const double scale = std::max(_largest, std::numeric_limits<double>::min());

  // The vector area, whose direction is the main normal: one running sum a coordinate, so that
  // they stay in registers.
  double areaX = 0.0, areaY = 0.0, areaZ = 0.0;
  const std::vector<QuadraturePoint>& rule = QuadratureOf(shape);
  // The distinct tangents first, each summed once (linear triangles and quadrangles through sums
  // of a fixed length); then at each point of the rule the cross product of its two, or the one of
  // the earlier point whose tangents are the same to the bit.
  Quadrature& quadrature = *_quadrature;
  const QuadratureTable& table = *quadrature.table;
  const SurfacePlan& plan = table.surface;
  Vector tangents[2 * kSurfacePoints];
  if (_nodeCount == 3)
    SumPlanTangents<3>(table, _xyz.data(), tangents);
  else if (_nodeCount == 4)
    SumPlanTangents<4>(table, _xyz.data(), tangents);
  else
    SumPlanTangents(table, _xyz.data(), _nodeCount, tangents);
#pragma GCC unroll 9
  for (std::size_t index = 0; index < plan.sampleCount; ++index)
  {
    const std::size_t same = table.sameSurfacePoint[index];
    const Vector cross = same == index ? Cross(tangents[plan.alongU[index]], tangents[plan.alongV[index]])
                                       : quadrature.crosses[same];
    quadrature.crosses[index] = cross;
    const double weight = rule[index].weight;
    areaX += weight * cross[0];
    areaY += weight * cross[1];
    areaZ += weight * cross[2];
  }
  const Vector vectorArea = {areaX, areaY, areaZ};
  const double vectorLength = Norm(vectorArea);
  _hasNormal = vectorLength > kTinyRatio * scale * scale;
  Vector unit = {0.0, 0.0, 0.0};
  if (_hasNormal)
    unit = {vectorArea[0] / vectorLength, vectorArea[1] / vectorLength, vectorArea[2] / vectorLength};
  CopyThree(vectorArea.data(), _normals.data());
  CopyThree(unit.data(), _unitNormals.data());
  if (memo)
  {
    const std::size_t index = SurfaceMemo::Index(key);
    memo->keys[index] = key;
    SurfaceMemo::Slot& slot = memo->slots[index];
    slot.connectivity = _connectivity;
    std::copy(_xyz.begin(), _xyz.end(), slot.coordinates.begin());
    slot.vectorArea = vectorArea;
    slot.unit = unit;
    slot.hasNormal = _hasNormal;
    std::copy(std::begin(quadrature.crosses), std::end(quadrature.crosses), slot.crosses);
    slot.measured = false;
  }
}

void VyrQelGeometricalEngine::ComputeSurfaceMeasures()
{
  _surfaceMeasured = true;
  if (!_normalMeasured)
    ComputeSurfaceNormal();
  // The normal just found or given again: the slot that holds it holds the area when it was
  // measured since. The coordinates are those of the normal (any change measures again), and so is
  // the key.
  SurfaceMemo::Slot* slot = nullptr;
  if (_nodeCount <= SurfaceMemo::kNodes)
  {
    SurfaceMemo::Table& memo = SurfaceMemo::Mine();
    slot = SurfaceMemo::Find(memo, _quadrature->memoKey, _connectivity, _xyz.data(), _nodeCount);
    if (slot && slot->measured)
    {
      _areas[0] = slot->area;
      _characteristic = slot->characteristic;
      return;
    }
  }
  const Shape shape = ShapeOf(2, _cornerCount);

  // The area of the surface, and whether the map keeps one side up.
  const std::vector<QuadraturePoint>& rule = QuadratureOf(shape);
  const std::size_t sampleCount = std::min(rule.size(), kSurfacePoints);
  const Vector* crosses = _quadrature->crosses;
  const std::size_t* same = _quadrature->table->sameSurfacePoint;
  double lengths[kSurfacePoints];
  double absoluteArea = 0.0;
  for (std::size_t index = 0; index < sampleCount; ++index)
  {
    lengths[index] = same[index] == index ? Norm(crosses[index]) : lengths[same[index]];
    absoluteArea += rule[index].weight * lengths[index];
  }
  const Vector unit = {_unitNormals[0], _unitNormals[1], _unitNormals[2]};
  bool oneSideUp = _hasNormal;
  double signedArea = 0.0;
  double alongs[kSurfacePoints];
  for (std::size_t index = 0; index < sampleCount; ++index)
  {
    alongs[index] = same[index] == index ? Dot(crosses[index], unit) : alongs[same[index]];
    const double along = alongs[index];
    oneSideUp = oneSideUp && along > 0.0;
    signedArea += rule[index].weight * along;
  }
  _areas[0] = oneSideUp ? absoluteArea : signedArea;
  _characteristic = RegularEdge(shape, _areas[0]);
  if (slot)
  {
    slot->measured = true;
    slot->area = _areas[0];
    slot->characteristic = _characteristic;
  }
}

void VyrQelGeometricalEngine::ComputeCornerMeasures()
{
  _cornersMeasured = true;
  const Vector unit = {_unitNormals[0], _unitNormals[1], _unitNormals[2]};
  const CornerTerms out{_angleTerms.data(), _areas.data(), _normals.data(), _unitNormals.data()};
  const int straightSides = _quadrature ? _quadrature->table->straightSides : 0;
  if (straightSides == 4)
  {
    MeasureStraightCorners<4>(_xyz.data(), unit, out);
    return;
  }
  if (straightSides == 3)
  {
    MeasureStraightCorners<3>(_xyz.data(), unit, out);
    return;
  }
  // Corners: the tangents of the two sides that meet there.
  for (int c = 0; c < _cornerCount; ++c)
  {
    const int before = (c + _cornerCount - 1) % _cornerCount;
    const int* next = _edgeIndices + _edgeOffsets[c];
    const int* previous = _edgeIndices + _edgeOffsets[before];
    const int nextCount = _edgeOffsets[c + 1] - _edgeOffsets[c];
    const int previousCount = _edgeOffsets[before + 1] - _edgeOffsets[before];
    const double* corner = GetCoordinates(c);
    const Vector toNext = EdgeTangent(corner, nextCount == 3 ? GetCoordinates(next[1]) : nullptr,
                                      GetCoordinates(next[nextCount - 1]));
    const Vector toPrevious = EdgeTangent(corner, previousCount == 3 ? GetCoordinates(previous[1]) : nullptr,
                                          GetCoordinates(previous[0]));
    MeasureCorner(c, toNext, toPrevious, unit, out);
  }
}

void VyrQelGeometricalEngine::ComputeSurfaceAngles()
{
  _anglesMeasured = true;
  for (int c = 0; c < _cornerCount; ++c)
    _angles[static_cast<std::size_t>(c)] = SurfaceAngleAt(c);
}

double VyrQelGeometricalEngine::SurfaceAngleAt(int corner) const
{
  const double* terms = _angleTerms.data() + 3 * corner;
  double angle = std::atan2(terms[0], terms[1]) * kDegrees;
  if (terms[2] < 0.0)
    angle = 360.0 - angle;
  return angle;
}

void VyrQelGeometricalEngine::ComputeHeight()
{
  _heightMeasured = true;
  // For each side, the farthest other corner from its line; the smallest of these.
  _height = std::numeric_limits<double>::max();
  for (int side = 0; side < _cornerCount; ++side)
  {
    const double* a = GetCoordinates(side);
    const double* b = GetCoordinates((side + 1) % _cornerCount);
    double farthest = 0.0;
    for (int c = 0; c < _cornerCount; ++c)
      if (c != side && c != (side + 1) % _cornerCount)
        farthest = std::max(farthest, DistanceToLine(GetCoordinates(c), a, b));
    _height = std::min(_height, farthest);
  }
}

void VyrQelGeometricalEngine::ComputeVolumeMeasures()
{
  const Shape shape = ShapeOf(3, _cornerCount);
  double volume = 0.0;
  const std::vector<QuadraturePoint>& rule = QuadratureOf(shape);
  for (std::size_t index = 0; index < rule.size(); ++index)
  {
    const QuadraturePoint& q = rule[index];
    const double* tangents = MapAtQuadraturePoint(index, 3);
    const Vector cross =
        Cross({tangents[0], tangents[1], tangents[2]}, {tangents[3], tangents[4], tangents[5]});
    volume += q.weight * Dot(cross, {tangents[6], tangents[7], tangents[8]});
  }
  _areas[0] = volume;

  // Faces: their areas and angles, and the height over each face's plane.
  std::size_t angle = 0;
  _height = std::numeric_limits<double>::max();
  for (std::size_t f = 0; f < _faceEngines.size(); ++f)
  {
    VyrQelGeometricalEngine& face = *_faceEngines[f];
    int count = 0;
    const int* nodes = nullptr;
    _connectivity->GetFaceNodes(static_cast<int>(f), count, nodes);
    std::array<const double*, kMaxNodes> coordinates{};
    for (int i = 0; i < count; ++i)
      coordinates[static_cast<std::size_t>(i)] = GetCoordinates(nodes[i]);
    face.Init(coordinates.data());
    _areas[1 + f] = face.GetMainAreas()[0];
    int angleCount = 0;
    const double* angles = nullptr;
    face.GetNodesInteriorAngles(0, angleCount, angles);
    for (int i = 0; i < angleCount; ++i)
      _angles[angle++] = angles[i];

    const double* normal = face.GetNormals(1);
    const double* center = face.GetCenter();
    double farthest = 0.0;
    if (normal)
      for (int c = 0; c < _cornerCount; ++c)
      {
        const int* faceEnd = nodes + face.GetConnectivity()->GetNumberOfCornerNodes();
        if (std::find(nodes, faceEnd, c) == faceEnd)
          farthest = std::max(
              farthest, std::fabs(Dot(Sub(GetCoordinates(c), center), {normal[0], normal[1], normal[2]})));
      }
    _height = std::min(_height, farthest);
  }
  _characteristic = RegularEdge(shape, volume);
}

const double* VyrQelGeometricalEngine::GetNormals(int unit)
{
  ComputeCorners();
  if (!_loaded || _dimension != 2 || !_hasNormal)
    return nullptr;
  return unit ? _unitNormals.data() : _normals.data();
}

const double* VyrQelGeometricalEngine::GetUnitMainNormal()
{
  // The normal alone: the area waits until it is asked for.
  ComputeMeasures();
  if (_loaded && !_normalMeasured)
    ComputeSurfaceNormal();
  if (!_loaded || _dimension != 2 || !_hasNormal)
    return nullptr;
  return _unitNormals.data();
}

HRESULT VyrQelGeometricalEngine::GetMainNormal(double normal[3])
{
  const double* normals = GetNormals(0);
  if (!normals || !normal)
    return E_FAIL;
  std::copy(normals, normals + 3, normal);
  return S_OK;
}

const double* VyrQelGeometricalEngine::GetEdges()
{
  ComputeMeasures();
  if (_loaded && !_edgesMeasured)
    MeasureEdges();
  return _loaded && !_edges.empty() ? _edges.data() : nullptr;
}

const double* VyrQelGeometricalEngine::GetCenter()
{
  ComputeMeasures();
  if (!_loaded)
    return nullptr;
  if (!_boxMeasured)
    ComputeBox();
  return _center;
}

const double* VyrQelGeometricalEngine::GetMainAreas()
{
  ComputeSurface();
  ComputeCorners();
  return _loaded ? _areas.data() : nullptr;
}

HRESULT VyrQelGeometricalEngine::GetNodesInteriorAngles(int mode, int& count, const double*& angles)
{
  count = 0;
  angles = nullptr;
  if (mode != 0)
    return E_INVALIDARG;
  if (!_loaded)
    return E_FAIL;
  if (_angles.empty())
    return S_FALSE;
  ComputeCorners();
  if (!_anglesMeasured)
    ComputeSurfaceAngles();
  count = static_cast<int>(_angles.size());
  angles = _angles.data();
  return S_OK;
}

HRESULT VyrQelGeometricalEngine::GetNodeInteriorAngle(int index, double& angle)
{
  angle = 0.0;
  if (!_loaded)
    return E_FAIL;
  if (_angles.empty())
    return S_FALSE;
  if (index < 0 || index >= static_cast<int>(_angles.size()))
    return E_INVALIDARG;
  ComputeCorners();
  // A surface element's angles are measured corner by corner, from terms its corners keep.
  angle = _anglesMeasured ? _angles[static_cast<std::size_t>(index)] : SurfaceAngleAt(index);
  return S_OK;
}

const double* VyrQelGeometricalEngine::GetBoxCoordinates()
{
  ComputeMeasures();
  if (!_loaded)
    return nullptr;
  if (!_boxMeasured)
    ComputeBox();
  return _box;
}

HRESULT VyrQelGeometricalEngine::GetBox(VyrMathBox& box)
{
  const double* corners = GetBoxCoordinates();
  if (!corners)
    return E_FAIL;
  box.SetExtremities(corners[0], corners[3], corners[1], corners[4], corners[2], corners[5]);
  return S_OK;
}

double VyrQelGeometricalEngine::GetCharacteristicSize()
{
  ComputeSurface();
  return _loaded ? _characteristic : 0.0;
}

double VyrQelGeometricalEngine::GetHeight()
{
  ComputeMeasures();
  if (!_loaded)
    return 0.0;
  if (!_heightMeasured)
    ComputeHeight();
  return _height;
}

double VyrQelGeometricalEngine::GetSmallestSize()
{
  ComputeMeasures();
  if (_loaded && !_edgesMeasured)
    MeasureEdges();
  return _loaded ? _smallest : 0.0;
}

double VyrQelGeometricalEngine::GetLargestSize()
{
  ComputeMeasures();
  if (_loaded && !_edgesMeasured)
    MeasureEdges();
  return _loaded ? _largest : 0.0;
}

HRESULT VyrQelGeometricalEngine::Evaluate(double u, double v, double w, double point[3], double frame[9])
{
  if (!_loaded)
    return E_FAIL;
  if (!point || !frame)
    return E_INVALIDARG;
  Map(u, v, w, point, frame);
  if (_dimension == 2)
  {
    const Vector normal = Cross({frame[0], frame[1], frame[2]}, {frame[3], frame[4], frame[5]});
    const double length = Norm(normal);
    if (length <= 0.0)
      return E_FAIL;
    for (int k = 0; k < 3; ++k)
      frame[6 + k] = normal[static_cast<std::size_t>(k)] / length;
  }
  return S_OK;
}

HRESULT VyrQelGeometricalEngine::ComputeJacobian(double u, double v, double w, double& determinant)
{
  determinant = 0.0;
  if (!_loaded)
    return E_FAIL;
  double point[3], tangents[9];
  Map(u, v, w, point, tangents);
  const Vector tu = {tangents[0], tangents[1], tangents[2]};
  const Vector tv = {tangents[3], tangents[4], tangents[5]};
  if (_dimension == 1)
    determinant = Norm(tu);
  else if (_dimension == 2)
  {
    const double* normals = GetNormals(1);
    const Vector cross = Cross(tu, tv);
    determinant = normals ? Dot(cross, {normals[0], normals[1], normals[2]}) : Norm(cross);
  }
  else
    determinant = Dot(Cross(tu, tv), {tangents[6], tangents[7], tangents[8]});
  return S_OK;
}

/*
 * Moves the inner nodes of a sweep's guide edges along their curves so that nodes of the same
 * layer on neighbouring guides face each other more squarely. CollectTargetVertices has to run
 * before Compute, because a guide is oriented by which of its ends is a collected target vertex.
 * Compute copies the mesh into two tables, positions and curve abscissas, with one row per guide
 * of the sweep and one column per layer, from source to target. Matching and smoothing change
 * those tables alone; Compute then compares the skew before and after to decide whether Apply
 * carries them to the mesh nodes. Guides are addressed both by sorted index and by table row, and
 * _GuideRows and _NeighbourRows hold the rows for a sorted index.
 */
#include "VyrQelSweep3DGuideDistribution.h"

#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <set>
#include <utility>

namespace
{
// Compared with plain lengths in the skew and axis tests, but with squared steps in the step
// ratios, where it stands for a step of 1e-6.
constexpr double kShort = 1e-12;           // a vector or step of no length
constexpr double kParallelLow = 0.81;      // 0.9², of the squared distance at the source
constexpr double kParallelHigh = 1.21;     // 1.1²
constexpr double kStepContrast = 0.04;     // 0.2²: a step at most 5 times its neighbour
constexpr double kRatioLow = 0.444889;     // 0.667²
constexpr double kRatioHigh = 1.776889;    // 1.333²
constexpr double kCoaxial = 0.03;          // per component of unit axes, of the radius for centres
constexpr double kSameAngle = 0.05;        // of the first arc's angle
constexpr double kSquareSkew = 0.0871557;  // sin 5°: every crossing within 5° of square
constexpr double kStraightTurn = std::numbers::pi / 12;  // below it a guide is straight
constexpr double kModerateTurn = std::numbers::pi / 3;   // below it a guide is moderately bent
constexpr double kSameArea = 0.01;                       // of the source area
// With A = π the bound is L² < 64, so a guide counts as short below 8 radii of a disc that has the
// source's area.
constexpr double kShortGuide = 64.0;  // L² below 64·A/π: the guide is short for its source
constexpr int kMaxSearches = 16;      // windows for one node of a projection
constexpr double kAccepted = 1e-6;    // of abscissa, from the far end of the window
constexpr double kWindowGrowth = 1.1;
constexpr int kMaxSmoothingPasses = 50;
constexpr double kTangentWindow = 0.001;

// The tessellated curve of an edge partition: its own, else its geometry's.
VyrQelTessCurve* CurveOf(VyrIQelStPartition* guide)
{
  // A null guide fails both casts and gives null; an edge without a curve of its own still gets
  // the chance of its geometry.
  if (const auto* edge = dynamic_cast<VyrQelExtIStPartition1D*>(guide))
    if (VyrQelTessCurve* curve = edge->GetCurve())
      return curve;
  const auto* geometry = guide ? dynamic_cast<VyrQelTessGeometryCurve*>(guide->GetGeometry()) : nullptr;
  VyrQelTessCurve* curve = nullptr;
  if (!geometry || FAILED(geometry->GetTessCurve(curve)))
    return nullptr;
  return curve;
}

// The abscissa of the last tessellation point. A missing or empty curve gives 0, so such a guide
// is sorted as one of no length.
double LengthOf(const VyrQelTessCurve* curve)
{
  return curve && curve->GetNumberOfPoints() > 0 ? curve->GetLength(curve->GetNumberOfPoints() - 1) : 0.0;
}

// Whether two unit directions agree within the tolerance per component, directly or opposite.
bool SameDirection(const double* a, const double* b)
{
  // Both senses are followed through the three components, since one component may agree with
  // either. For (0, 0, 1) and (0, 0.02, -0.9998) the differences rule out direct, while the sums
  // 0, 0.02 and 0.0002 keep opposite.
  bool direct = true;
  bool opposite = true;
  for (int c = 0; c < 3; ++c)
  {
    direct = direct && std::fabs(a[c] - b[c]) <= kCoaxial;
    opposite = opposite && std::fabs(a[c] + b[c]) <= kCoaxial;
  }
  return direct || opposite;
}

// The parameter of the point of a node, when it is a two-dimensional point on the curve.
bool ParameterOf(const VyrQelPointOnSupport* point, double& t)
{
  // The test of the kind of point must come first: the static_cast is valid only for a
  // two-dimensional point.
  return point && point->Is2DPointOnSupport() &&
         static_cast<const VyrQel2DPointOnSupport*>(point)->GetParamOnCurve(t);
}
}  // namespace

// The count includes the two end nodes. Inner columns therefore run from 1 to n - 2, and below
// three nodes there is nothing to move.
VyrQelSweep3DGuideDistribution::VyrQelSweep3DGuideDistribution(int nodesPerGuide)
    : _NodesPerGuide(nodesPerGuide)
{}

VyrQelSweep3DGuideDistribution::~VyrQelSweep3DGuideDistribution() = default;

// Drops the tables and the row maps together, so that no row number outlives the table it indexes.
// The target vertices, the mode and the reference guide are kept.
void VyrQelSweep3DGuideDistribution::Clear()
{
  _Positions.reset();
  _Abscissas.reset();
  _GuideRows.reset();
  _NeighbourRows.reset();
  _NbRows = 0;
  _NbSorted = 0;
}

// Entries that are null or not faces are passed over without error; an empty list is refused.
HRESULT VyrQelSweep3DGuideDistribution::CollectTargetVertices(VyrQelStListOfPartitions& targetFaces)
{
  if (targetFaces.GetNumberOf() < 1)
    return E_INVALIDARG;
  for (VyrIQelStPartition* face : targetFaces)
    if (face && face->GetDimension() == 2)
      VYR_TRY(CollectTargetVertices(face));
  return S_OK;
}

// Fathers are the bounding entities one dimension down, so two steps lead from the face to its
// edges and then to their vertices. FindOrAdd keeps a vertex shared by two edges or faces from
// being entered twice.
HRESULT VyrQelSweep3DGuideDistribution::CollectTargetVertices(VyrIQelStPartition* target)
{
  if (!target)
    return E_INVALIDARG;
  unsigned int nbEdges = 0;
  VyrIQelStPartition** edges = target->GetFathers(nbEdges);
  if (!edges || nbEdges == 0)
    return E_UNEXPECTED;  // a target face without edges
  for (unsigned int e = 0; e < nbEdges; ++e)
  {
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edges[e] ? edges[e]->GetFathers(nbEnds) : nullptr;
    if (!ends || nbEnds == 0)
      return E_UNEXPECTED;  // a target edge without vertices
    for (unsigned int v = 0; v < nbEnds; ++v)
      if (ends[v] && ends[v]->GetDimension() == 0)
        VYR_TRY(_TargetVertices.FindOrAdd(ends[v]));
  }
  return S_OK;
}

// The flag is the index of the end that lies on the target: 0 when the curve starts there, 1 when
// it finishes there. If both ends are target vertices, the first one wins and the flag is 0.
HRESULT VyrQelSweep3DGuideDistribution::GetGuideOrientation(VyrIQelStPartition* guide, int& flag)
{
  unsigned int n = 0;
  VyrIQelStPartition** ends = guide ? guide->GetFathers(n) : nullptr;
  if (!ends || n != 2)
    return VYR_FAIL("a guide has not two vertices");
  if (_TargetVertices.IsIn(ends[0]))
    flag = 0;
  else if (_TargetVertices.IsIn(ends[1]))
    flag = 1;
  else
    return VYR_FAIL("a guide does not reach the target");
  return S_OK;
}

// Returns the nodes from source to target whatever the sense of the edge, so that index j means
// the same layer on all guides. Entries may be null, and callers have to test them.
HRESULT VyrQelSweep3DGuideDistribution::GetGuideNodes(VyrIQelStPartition* guide, int flag,
                                                      std::vector<VyrQelStNode*>& nodes)
{
  nodes.clear();
  if (!guide)
    return E_INVALIDARG;
  unsigned int n = 0;
  VyrIQelStPartition** ends = guide->GetFathers(n);
  if (!ends || n != 2 || !ends[0] || !ends[1])
    return VYR_FAIL("a guide has not two vertices");
  VyrQelStListOfObjects inner(_NodesPerGuide > 0 ? _NodesPerGuide : 10);
  VYR_TRY(guide->GetComposition(VyrQelStTypeNode, inner));
  nodes.push_back(static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode)));
  for (int i = 0; i < inner.GetNumberOf(); ++i)
    nodes.push_back(static_cast<VyrQelStNode*>(inner[i]));
  nodes.push_back(static_cast<VyrQelStNode*>(ends[1]->GetFirst(VyrQelStTypeNode)));
  // The nodes were gathered from ends[0] to ends[1]. With flag 0 the target is at ends[0], so the
  // order is turned round to begin at the source.
  if (flag == 0)
    std::reverse(nodes.begin(), nodes.end());
  // The tables have a fixed row width of _NodesPerGuide; a guide with another number of nodes
  // would read or write outside its row.
  if (static_cast<int>(nodes.size()) != _NodesPerGuide)
    return VYR_FAIL("a guide does not hold one node a layer");
  return S_OK;
}

// Fills both tables from the mesh as it stands. As nothing but Apply writes to the mesh, a second
// call undoes a failed matching. When the number of rows is unchanged the arrays are reused, and
// the row maps stay valid.
HRESULT VyrQelSweep3DGuideDistribution::LoadGuides(VyrQelStListOfPartitions& allGuides)
{
  const int rows = allGuides.GetNumberOf();
  const int n = _NodesPerGuide;
  if (n < 1)
    return E_UNEXPECTED;
  if (!_Positions || !_Abscissas || _NbRows != rows)
  {
    // At least one row is allocated, so an empty list still leaves non-null tables.
    const std::size_t size = static_cast<std::size_t>(std::max(rows, 1)) * n;
    _Positions.reset(new (std::nothrow) double[3 * size]);
    _Abscissas.reset(new (std::nothrow) double[size]);
    if (!_Positions || !_Abscissas)
    {
      Clear();
      return E_OUTOFMEMORY;
    }
    _NbRows = rows;
  }
  std::vector<VyrQelStNode*> nodes;
  for (int r = 0; r < rows; ++r)
  {
    VyrIQelStPartition* guide = allGuides[r];
    if (!guide)
      return VYR_FAIL("a guide of the sweep is missing");
    int flag = 0;
    VYR_TRY(GetGuideOrientation(guide, flag));
    VYR_TRY(GetGuideNodes(guide, flag, nodes));
    const double length = LengthOf(CurveOf(guide));
    for (int j = 0; j < n; ++j)
    {
      VyrQelStNode* node = nodes[static_cast<std::size_t>(j)];
      const VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
      const double* xyz = node ? node->GetCoordinates() : nullptr;
      if (!point || !xyz)
        return VYR_FAIL("a node of a guide has no position");
      std::copy(xyz, xyz + 3, PositionOf(r, j));
      if (j == 0 || j == n - 1)
      {
        // The curve ends at the source when it runs from the target.
        const bool curveEnd = (j == 0) == (flag == 0);
        // End nodes take the abscissa from the curve's extent, not from a parameter of their
        // point. With flag 0 column 0 gets the full length and column n - 1 gets 0; with flag 1 it
        // is the reverse. Abscissas thus fall along the row for flag 0 and rise for flag 1.
        AbscissaOf(r, j) = curveEnd ? length : 0.0;
        continue;
      }
      double t = 0.0;
      if (!ParameterOf(point, t))
        return VYR_FAIL("a node of a guide has no parameter on its curve");
      AbscissaOf(r, j) = t;
    }
  }
  return S_OK;
}

// Adds up, over the inner nodes of row r, the cosine between the curve's tangent and the direction
// to the same layer on rows a and b. The sum and the count are returned separately so that
// ComputeSkew can weight its mean by crossings, not by guides.
HRESULT VyrQelSweep3DGuideDistribution::ComputeGuideSkew(VyrQelStListOfPartitions& /*allGuides*/,
                                                         VyrIQelStPartition* guide, int r, int a, int b,
                                                         double& sum, int& count, double& max)
{
  sum = 0.0;
  count = 0;
  max = 0.0;
  const int n = _NodesPerGuide;
  if (n < 3)
    return S_OK;
  VyrQelTessCurve* curve = CurveOf(guide);
  if (!_Positions || !_Abscissas || !curve)
    return VYR_FAIL("the skew of a guide needs its positions and its curve");
  for (int j = 1; j <= n - 2; ++j)
  {
    double tangent[3] = {0.0, 0.0, 0.0};
    // A node without a usable tangent is left out of the count; it does not fail the whole
    // measure.
    if (FAILED(curve->GetTangent(AbscissaOf(r, j), tangent, kTangentWindow, 0)))
      continue;
    VyrMathVector T(tangent);
    const double length = T.Norm();
    if (length < kShort)
      continue;
    T = T / length;
    // The second neighbour counts only when it is another guide.
    const int neighbours[2] = {a, b};
    for (int k = 0; k < (b == a ? 1 : 2); ++k)
    {
      const int x = neighbours[k];
      const VyrMathVector u = VyrMathVector(PositionOf(x, j)) - VyrMathVector(PositionOf(r, j));
      const double along = u.Norm();
      // Coinciding nodes have no direction. This also drops a guide that was entered as its own
      // neighbour for want of another.
      if (along < kShort)
        continue;
      // The absolute cosine is 0 for a square crossing and equals the sine of the deviation from
      // square, which is why it can be compared with kSquareSkew. A neighbour 30° off square gives
      // 0.5.
      const double c = std::fabs((u / along) * T);
      sum += c;
      ++count;
      max = std::max(max, c);
    }
  }
  return S_OK;
}

// Requires the row maps and loaded tables. With no crossing to measure, mean and max both stay 0,
// which Compute reads as already square.
HRESULT VyrQelSweep3DGuideDistribution::ComputeSkew(VyrQelStListOfPartitions& guides,
                                                    VyrQelStListOfPartitions& allGuides, double& mean,
                                                    double& max)
{
  mean = 0.0;
  max = 0.0;
  if (!_GuideRows || !_NeighbourRows)
    return E_UNEXPECTED;
  double total = 0.0;
  int count = 0;
  for (int i = 0; i < std::min(guides.GetNumberOf(), _NbSorted); ++i)
  {
    double sum = 0.0;
    int added = 0;
    double largest = 0.0;
    VYR_TRY(ComputeGuideSkew(allGuides, guides[i], _GuideRows[i], _NeighbourRows[2 * i],
                             _NeighbourRows[2 * i + 1], sum, added, largest));
    total += sum;
    count += added;
    max = std::max(max, largest);
  }
  mean = count > 0 ? total / count : 0.0;
  return S_OK;
}

// Takes the gap at the source, column 0, as the measure for all other layers. With a gap of 2
// there, d0 is 4 and the squared gaps may run from 3.24 to 4.84, that is from 1.8 to 2.2. A row
// paired with itself passes, as all its distances are 0.
bool VyrQelSweep3DGuideDistribution::IsParallelPair(int row1, int row2)
{
  const double d0 = VyrMathPoint(PositionOf(row1, 0)).SquareDistanceTo(PositionOf(row2, 0));
  for (int j = 1; j < _NodesPerGuide; ++j)
  {
    const double d = VyrMathPoint(PositionOf(row1, j)).SquareDistanceTo(PositionOf(row2, j));
    if (d < kParallelLow * d0 || d > kParallelHigh * d0)
      return false;
  }
  return true;
}

// Accepts the table when neighbouring guides keep their distance over all layers and no step along
// a guide is more than five times the adjacent one. Fewer than two guides give false, so a lone
// guide is not reported as matched.
bool VyrQelSweep3DGuideDistribution::CheckParallelSpacing(VyrQelStListOfPartitions& guides,
                                                          VyrQelStListOfPartitions& /*allGuides*/)
{
  const int count = std::min(guides.GetNumberOf(), _NbSorted);
  if (count < 2 || !_GuideRows || !_NeighbourRows)
    return false;
  // Neighbourhood is usually mutual, so a pair can turn up from both sides, and twice from one
  // guide whose two neighbours are the same. Ordering the two rows makes these one key.
  std::set<std::pair<int, int>> tested;
  for (int i = 0; i < count; ++i)
    for (int side = 0; side < 2; ++side)
    {
      const int row = _GuideRows[i];
      const int other = _NeighbourRows[2 * i + side];
      if (!tested.insert({std::min(row, other), std::max(row, other)}).second)
        continue;
      if (!IsParallelPair(row, other))
        return false;
    }
  for (int i = 0; i < count; ++i)
  {
    const int row = _GuideRows[i];
    for (int j = 1; j <= _NodesPerGuide - 2; ++j)
    {
      const double before = VyrMathPoint(PositionOf(row, j)).SquareDistanceTo(PositionOf(row, j - 1));
      const double after = VyrMathPoint(PositionOf(row, j + 1)).SquareDistanceTo(PositionOf(row, j));
      // Steps of 1 and 6 have squares 1 and 36; 0.04 · 36 = 1.44 exceeds 1 and the spacing is
      // refused. Steps of 1 and 4 give 0.64 and pass.
      if (kStepContrast * after > before || kStepContrast * before > after)
        return false;
    }
  }
  return true;
}

// Entry j receives the squared step after node j over the squared step before it; entries 0 and n
// - 1 stay 0. Returns false on a vanishing step, which would make the division meaningless.
bool VyrQelSweep3DGuideDistribution::ComputeStepRatios(int row, std::vector<double>& ratios) const
{
  const int n = _NodesPerGuide;
  ratios.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0);
  for (int j = 1; j <= n - 2; ++j)
  {
    const double before = VyrMathPoint(PositionOf(row, j)).SquareDistanceTo(PositionOf(row, j - 1));
    if (before < kShort)
      return false;
    ratios[static_cast<std::size_t>(j)] =
        VyrMathPoint(PositionOf(row, j + 1)).SquareDistanceTo(PositionOf(row, j)) / before;
  }
  return true;
}

// Holds the other guides to the progression of steps of the first sorted one. The row map is read
// without a null test because _NbSorted is above 0 only while the map exists.
bool VyrQelSweep3DGuideDistribution::CheckStepRatios(VyrQelStListOfPartitions& guides)
{
  const int count = std::min(guides.GetNumberOf(), _NbSorted);
  if (count < 2)
    return true;
  std::vector<double> ratios;
  if (!ComputeStepRatios(_GuideRows[0], ratios))
    return false;
  for (int i = 1; i < count; ++i)
    if (!CheckGuideStepRatios(ratios, _GuideRows[i]))
      return false;
  return true;
}

// Expects ratios from ComputeStepRatios with the same number of nodes.
bool VyrQelSweep3DGuideDistribution::CheckGuideStepRatios(const std::vector<double>& ratios, int row)
{
  const int n = _NodesPerGuide;
  for (int j = 1; j <= n - 2; ++j)
  {
    const double s = VyrMathPoint(PositionOf(row, j)).SquareDistanceTo(PositionOf(row, j - 1));
    if (s < kShort)
      return false;
    // The first and last inner nodes are checked for a vanishing step but not compared, so the
    // progression may differ next to the two ends.
    if (j == 1 || j == n - 2)
      continue;
    // Bounds on squares allow the plain ratio to lie between about two thirds and four thirds of
    // the reference. Steps of 1 then 1.2 give 1.44, which passes against a reference of 1; steps
    // of 1 then 1.4 give 1.96 and fail.
    const double r = VyrMathPoint(PositionOf(row, j)).SquareDistanceTo(PositionOf(row, j + 1)) / s;
    const double R = ratios[static_cast<std::size_t>(j)];
    if (r < kRatioLow * R || r > kRatioHigh * R)
      return false;
  }
  return true;
}

// True when all guides are arcs turning about one axis by nearly the same angle, as in a revolved
// sweep. Radii may differ between guides; the first guide supplies the axis, the angle and the
// radius for the tolerances.
bool VyrQelSweep3DGuideDistribution::AreCoaxialArcs(VyrQelStListOfPartitions& allGuides)
{
  if (allGuides.GetNumberOf() < 1)
    return false;
  VyrQelTessCurve* first = CurveOf(allGuides[0]);
  double c0[3];
  double a0[3];
  double radius0 = 0.0;
  double angle0 = 0.0;
  if (!first || !first->IsApproxCircularArc(c0, a0, radius0, angle0))
    return false;
  for (VyrIQelStPartition* guide : allGuides)
  {
    VyrQelTessCurve* curve = CurveOf(guide);
    double c[3];
    double a[3];
    double radius = 0.0;
    double angle = 0.0;
    if (!curve || !curve->IsApproxCircularArc(c, a, radius, angle))
      return false;
    // Axes may point opposite ways, since the sense of an arc's axis can follow the sense of its
    // edge.
    if (!SameDirection(a, a0) || std::fabs(angle - angle0) > kSameAngle * angle0)
      return false;
    bool apart = false;
    for (int k = 0; k < 3; ++k)
      apart = apart || std::fabs(c[k] - c0[k]) > kCoaxial * radius0;
    if (!apart)
      continue;
    // Centres apart must lie on the common axis.
    const VyrMathVector offset = VyrMathVector(c) - VyrMathVector(c0);
    const double length = offset.Norm();
    if (length < kShort)
      return false;
    if (!SameDirection((offset / length).Data(), a0))
      return false;
  }
  return true;
}

// Puts the inner nodes of row `to` at the points of its curve closest to the same layers of row
// `from`, walking from source to target. A window of abscissas limits each search, so that a curve
// bending back on itself does not attract a node to a distant branch. The row is overwritten as
// the walk goes, so a failure leaves it partly changed.
HRESULT VyrQelSweep3DGuideDistribution::ProjectGuide(VyrIQelStPartition* guide, int from, int to, int flag,
                                                     double fraction)
{
  VyrQelTessCurve* curve = CurveOf(guide);
  if (!_Positions || !_Abscissas || !guide || !curve)
    return VYR_FAIL("a projected guide needs its positions and its curve");
  const int n = _NodesPerGuide;
  if (n < 3)
    return S_OK;
  std::vector<double> steps(static_cast<std::size_t>(n), 0.0);
  // Spans of two steps around each node, taken before the loop below overwrites the abscissas they
  // come from.
  for (int j = 1; j <= n - 2; ++j)
    steps[static_cast<std::size_t>(j)] = std::fabs(AbscissaOf(to, j - 1) - AbscissaOf(to, j + 1));
  // With flag 1 the walk from the source goes up in abscissa, otherwise down. In both cases `end`
  // is the largest abscissa of the curve, the upper limit for the window.
  const bool growing = flag == 1;
  const double end = growing ? AbscissaOf(to, n - 1) : AbscissaOf(to, 0);
  // The window of the search: parameters move from the near end (the previous node) to the far end.
  double lo = growing ? 0.0 : AbscissaOf(to, 2);
  // The first window reaches from the source end to the node of layer 2, so it contains the
  // present place of node 1.
  double hi = growing ? AbscissaOf(to, 2) : AbscissaOf(to, 0);
  for (int j = 1; j <= n - 2; ++j)
  {
    const double step = steps[static_cast<std::size_t>(j)];
    const double margin = fraction * step;
    const double* target = PositionOf(from, j);
    double point[3];
    double t = 0.0;
    bool accepted = false;
    for (int search = 1; !accepted; ++search)
    {
      if (search > kMaxSearches)
        return VYR_FAIL("the projection of a guide node found no window");
      double distance = 0.0;
      curve->ClosestPoint(target, std::min(lo, hi), std::max(lo, hi), point, t, distance);
      int segment = 0;
      if (growing)
      {
        // A closest point at or near the window's near end is set one margin further on, which
        // keeps a node from falling onto the one before it. The point has to be recomputed, since
        // ClosestPoint returned the coordinates for another abscissa.
        if (t <= lo + margin)
        {
          t = lo + margin;
          curve->GetCoorOnTess(t, segment, point);
          lo = t;
          accepted = true;
        }
        else if (t <= lo)
        {
          t = lo;
          accepted = true;
        }
        else if (t < hi - kAccepted)
        {
          // A result inside the window is final, and the next window starts from it. With the
          // window 0 to 2, a step of 2 and t = 1.3, the reach is max(2, 0.7) = 2, so the next
          // window runs from 1.3 to 1.3 + 1.1 · 2 = 3.5, or to the curve's end if that comes
          // first.
          accepted = true;
          const double reach = std::max(step, hi - t);
          lo = t;
          hi = std::min(end, t + kWindowGrowth * reach);
        }
        else
        {
          // A result at the far end suggests that the closest point lies beyond it. The window
          // slides on by one step, overlapping the old one by the margin, and the same node is
          // searched again.
          lo = std::max(0.0, hi - margin);
          hi = std::min(end, hi + step);
        }
      }
      else
      {
        // The same three cases mirrored: here hi is the near end, and the window moves down
        // towards 0.
        if (t >= hi - margin)
        {
          t = hi - margin;
          curve->GetCoorOnTess(t, segment, point);
          hi = t;
          accepted = true;
        }
        else if (t >= hi)
        {
          t = hi;
          accepted = true;
        }
        else if (t > lo + kAccepted)
        {
          accepted = true;
          const double reach = std::max(step, t - lo);
          hi = t;
          lo = std::max(0.0, t - kWindowGrowth * reach);
        }
        else
        {
          hi = std::min(end, lo + margin);
          lo = std::max(0.0, lo - step);
        }
      }
    }
    AbscissaOf(to, j) = t;
    std::copy(point, point + 3, PositionOf(to, j));
  }
  return S_OK;
}

// Turns a table row back into an index of the sorted guides. Gives -1 for a guide of the sweep
// that is not among those being redistributed.
int VyrQelSweep3DGuideDistribution::SortedIndexOf(int row) const
{
  for (int i = 0; _GuideRows && i < _NbSorted; ++i)
    if (_GuideRows[i] == row)
      return i;
  return -1;
}

// Passes the distribution of the first sorted guide from neighbour to neighbour; that guide itself
// is not moved. A refused projection or a failed check is reported through `done` with S_OK, while
// error codes are kept for unusable input.
HRESULT VyrQelSweep3DGuideDistribution::MatchChain(VyrQelStListOfPartitions& guides,
                                                   VyrQelStListOfPartitions& allGuides, const int* flags,
                                                   bool& done)
{
  done = false;
  if (!flags)
    return E_INVALIDARG;
  const int count = std::min(guides.GetNumberOf(), _NbSorted);
  if (!_GuideRows || !_NeighbourRows || count < 1)
    return VYR_FAIL("the chain of guides has no rows");
  std::vector<bool> visited(static_cast<std::size_t>(count), false);
  visited[0] = true;
  int previous = -1;
  int current = 0;
  int next = SortedIndexOf(_NeighbourRows[0]);
  // Each turn projects one guide not yet visited, so count - 1 turns reach them all. In a ring of
  // four the order is 0 to 1, 1 to 2, 2 to 3.
  for (int projected = 0; projected < count - 1; ++projected)
  {
    if (next < 0 || visited[static_cast<std::size_t>(next)] || next == previous)
    {
      // The chain ends here: go on from the first guide with the first one not reached.
      const auto unvisited = std::find(visited.begin(), visited.end(), false);
      if (unvisited == visited.end())
        return VYR_FAIL("the chain of guides has no guide left to reach");
      // A neighbour outside the sorted guides, or one already done, ends the walk. Restarting from
      // guide 0 projects from a row that still has its meshed distribution.
      current = 0;
      next = static_cast<int>(unvisited - visited.begin());
    }
    if (FAILED(ProjectGuide(guides[next], _GuideRows[current], _GuideRows[next], flags[next], 0.01)))
      return S_OK;
    visited[static_cast<std::size_t>(next)] = true;
    previous = current;
    current = next;
    const int first = _NeighbourRows[2 * current];
    const int second = _NeighbourRows[2 * current + 1];
    // Goes on to the neighbour it did not come from. If both neighbours are the same row, this
    // yields the previous guide again and the test at the top of the loop restarts the walk.
    next = SortedIndexOf(first != _GuideRows[previous] ? first : second);
  }
  done = CheckParallelSpacing(guides, allGuides) && CheckStepRatios(guides);
  return S_OK;
}

// Projects the other guides directly from one reference, so errors do not build up along a chain.
// The step ratios are compared only when the reference is the default first guide; a given
// reference guide is free to have any progression. Refusal gives S_FALSE with `done` false, and
// rows already projected stay changed in the tables.
HRESULT VyrQelSweep3DGuideDistribution::MatchReference(VyrQelStListOfPartitions& guides,
                                                       VyrQelStListOfPartitions& /*allGuides*/,
                                                       const int* flags, bool& done)
{
  done = false;
  if (!flags)
    return E_INVALIDARG;
  const int count = std::min(guides.GetNumberOf(), _NbSorted);
  if (!_GuideRows || !_NeighbourRows || !_Positions || count < 1)
    return E_UNEXPECTED;
  int reference = 0;
  if (_ReferenceGuide)
  {
    reference = guides.Find(_ReferenceGuide);
    if (reference < 0 || reference >= count)
      return VYR_FAIL("the reference guide is not among the guides");
  }
  const int referenceRow = _GuideRows[reference];
  std::vector<double> ratios;
  if (!_ReferenceGuide && !ComputeStepRatios(referenceRow, ratios))
    return S_FALSE;
  for (int i = 0; i < count; ++i)
  {
    if (i == reference)
      continue;
    const int row = _GuideRows[i];
    if (FAILED(ProjectGuide(guides[i], referenceRow, row, flags[i], 0.04)))
      return S_FALSE;
    if (!_ReferenceGuide && !CheckGuideStepRatios(ratios, row))
      return S_FALSE;
    if (!IsParallelPair(referenceRow, row))
      return S_FALSE;
  }
  done = true;
  return S_OK;
}

// Moves the inner nodes of row r towards the places opposite their neighbours on rows a and b, and
// returns the largest move in abscissa. New values go straight into the tables, so later nodes,
// and guides smoothed later in the same pass, already build on them.
double VyrQelSweep3DGuideDistribution::SmoothGuide(VyrIQelStPartition* guide, int flag, int r, int a, int b)
{
  VyrQelTessCurve* curve = CurveOf(guide);
  if (!guide || !_Positions || !_Abscissas || !curve)
    return 0.0;
  const int n = _NodesPerGuide;
  if (n < 3)
    return 0.0;
  // Half of a uniform step, the least distance wanted between adjacent nodes: 0.5 for a curve of
  // length 10 with 11 nodes.
  const double gap = 0.5 * LengthOf(curve) / (n - 1);
  // Neighbours on the side of smaller parameters come before the node when the curve runs with the guide.
  const int down = flag == 1 ? -1 : 1;
  // Indices past either end are clamped to it, so beside an end the second neighbour coincides
  // with the first.
  auto parameter = [&](int j) { return AbscissaOf(r, std::clamp(j, 0, n - 1)); };
  double largest = 0.0;
  for (int j = 1; j <= n - 2; ++j)
  {
    const double t = AbscissaOf(r, j);
    const double lo1 = parameter(j + down);
    const double lo2 = parameter(j + 2 * down);
    const double hi1 = parameter(j - down);
    const double hi2 = parameter(j - 2 * down);
    double closest[3];
    double sa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(PositionOf(a, j), std::min(lo2, hi2), std::max(lo2, hi2), closest, sa, distance);
    // With a single neighbour, the node goes halfway to its projection; with two, it goes to the
    // middle of both projections.
    double s = (sa + t) / 2.0;
    if (b != a)
    {
      double sb = 0.0;
      curve->ClosestPoint(PositionOf(b, j), std::min(lo2, hi2), std::max(lo2, hi2), closest, sb, distance);
      s = (sa + sb) / 2.0;
    }
    // A target more than a third of the way into the step beyond a neighbouring node is given up,
    // and the node stays where it is for this pass.
    if (s < lo1 - 0.333 * (lo1 - lo2) || s > hi1 + 0.333 * (hi2 - hi1))
      continue;
    // Stops the move at 80% of the way to either neighbour, so nodes cannot pass each other
    // however far off the target is.
    s = std::clamp(s, t - 0.8 * (t - lo1), t + 0.8 * (hi1 - t));
    const double dl = s - lo1;
    const double dh = hi1 - s;
    // Keeps the two steps around the node near balance by resetting an uneven split to 40:60. With
    // neighbours at 0 and 10, s = 3 leaves 3 and 7; as 3 < 0.667 · 7, s becomes 10 - 0.6 · 10 = 4.
    if (dl < 0.667 * dh)
      s = hi1 - 0.6 * (hi1 - lo1);
    else if (dh < 0.667 * dl)
      s = hi1 - 0.4 * (hi1 - lo1);
    if (s - lo1 < gap)
      s = lo1 + gap;
    else if (hi1 - s < gap)
      s = hi1 - gap;
    AbscissaOf(r, j) = s;
    int segment = 0;
    curve->GetCoorOnTess(s, segment, PositionOf(r, j));
    largest = std::max(largest, std::fabs(s - t));
  }
  return largest;
}

// Writes the inner columns of the tables back to the mesh nodes; end nodes belong to the vertices
// and stay put. The flags must be in the same order as the guides, or a row would be written in
// reverse.
HRESULT VyrQelSweep3DGuideDistribution::Apply(VyrQelStListOfPartitions& guides, const int* flags,
                                              double tolerance)
{
  if (!flags)
    return E_INVALIDARG;
  if (!_GuideRows || !_Positions || !_Abscissas)
    return VYR_FAIL("the guide distribution has nothing to write back");
  const int count = std::min(guides.GetNumberOf(), _NbSorted);
  std::vector<VyrQelStNode*> nodes;
  for (int i = 0; i < count; ++i)
  {
    const int row = _GuideRows[i];
    VYR_TRY(GetGuideNodes(guides[i], flags[i], nodes));
    for (int j = 1; j <= _NodesPerGuide - 2; ++j)
    {
      VyrQelStNode* node = nodes[static_cast<std::size_t>(j)];
      VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
      if (!point)
        continue;
      double* X = PositionOf(row, j);
      const double t = AbscissaOf(row, j);
      double param = 0.0;
      // A squared difference of abscissas when the point has a parameter, otherwise a squared
      // distance in space; hence the comparison with the square of the tolerance.
      const double d = ParameterOf(point, param) ? (param - t) * (param - t)
                                                 : VyrMathPoint(point->GetCoordinates()).SquareDistanceTo(X);
      if (d < tolerance * tolerance || !point->Is2DPointOnSupport())
        continue;
      auto* point2D = static_cast<VyrQel2DPointOnSupport*>(point);
      const double shortest = point2D->GetTessTriMinEdgeLengthSqr();
      // Set when the move is at most √3, about 1.7, times the shortest triangle edge reported for
      // the point. A negative edge length gives 0.
      const int near = shortest >= 0.0 && shortest >= d / 3.0 ? 1 : 0;
      (void)point2D->LocateOn2DSupport(X, t, near);
    }
  }
  return S_OK;
}

// Sorts the caller's guides by curve length, even when it then returns early. An early S_OK means
// that the nodes stay as meshed.
HRESULT VyrQelSweep3DGuideDistribution::Compute(VyrQelStListOfPartitions& guides,
                                                VyrQelStListOfPartitions& allGuides, double sourceArea,
                                                double targetArea)
{
  const int n = _NodesPerGuide;
  const int count = guides.GetNumberOf();
  std::vector<double> lengths(static_cast<std::size_t>(std::max(count, 1)), 0.0);
  for (int i = 0; i < count; ++i)
    lengths[static_cast<std::size_t>(i)] = LengthOf(CurveOf(guides[i]));
  if (count > 0)
    VYR_TRY(guides.SortFromValues(count, lengths.data(), 0, 0));

  // Straight, short or revolved guides are left as meshed, and so are moderately bent ones between
  // faces of different areas.
  if (allGuides.GetNumberOf() == 1 || count < 1 || n < 3)
    return S_OK;
  // After the sort the last guide stands for the set in the tests of length and turning.
  VyrQelTessCurve* longest = CurveOf(guides[count - 1]);
  if (!longest)
    return S_OK;
  const double length = LengthOf(longest);
  if (length * length < kShortGuide * sourceArea / std::numbers::pi)
    return S_OK;
  const double turning = longest->GetTurningAngle(kShort);
  if (turning < kStraightTurn || AreCoaxialArcs(allGuides))
    return S_OK;
  if (turning < kModerateTurn)
  {
    if (std::fabs(sourceArea - targetArea) > kSameArea * sourceArea)
      return S_OK;
    // This replaces whatever mode was set and remains in force after the call.
    _Mode = ModerateBending;
  }

  Clear();
  // Two slots per sorted guide. Its sons of dimension 2 are the faces it bounds, and another guide
  // among the edges of such a face is a neighbour across that face.
  std::vector<VyrIQelStPartition*> neighbours(2 * static_cast<std::size_t>(count), nullptr);
  for (int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* guide = guides[i];
    VyrIQelStPartition** pair = neighbours.data() + 2 * i;
    int found = 0;
    unsigned int nbFaces = 0;
    VyrIQelStPartition** faces = guide ? guide->GetSons(nbFaces) : nullptr;
    for (unsigned int f = 0; f < nbFaces && found < 2; ++f)
    {
      unsigned int nbEdges = 0;
      VyrIQelStPartition** edges =
          faces[f] && faces[f]->GetDimension() == 2 ? faces[f]->GetFathers(nbEdges) : nullptr;
      for (unsigned int e = 0; e < nbEdges && found < 2; ++e)
        if (edges[e] && edges[e] != guide && allGuides.IsIn(edges[e]))
          pair[found++] = edges[e];
    }
    // The slots are filled up rather than left null: a guide without neighbours becomes its own,
    // and a single neighbour is entered twice. The skew and smoothing code recognises both cases
    // by comparing rows.
    if (found == 0)
      pair[0] = guide;
    if (found < 2)
      pair[1] = pair[0];
  }

  VYR_TRY(LoadGuides(allGuides));
  _GuideRows.reset(new (std::nothrow) int[static_cast<std::size_t>(count)]);
  _NeighbourRows.reset(new (std::nothrow) int[2 * static_cast<std::size_t>(count)]);
  if (!_GuideRows || !_NeighbourRows)
  {
    Clear();
    return E_OUTOFMEMORY;
  }
  // Neighbours are looked up in allGuides and not in guides, because a neighbour may be a guide
  // that is not itself being redistributed.
  for (int i = 0; i < count; ++i)
  {
    _GuideRows[i] = allGuides.Find(guides[i]);
    _NeighbourRows[2 * i] = allGuides.Find(neighbours[2 * static_cast<std::size_t>(i)]);
    _NeighbourRows[2 * i + 1] = allGuides.Find(neighbours[2 * static_cast<std::size_t>(i) + 1]);
    if (_GuideRows[i] < 0 || _NeighbourRows[2 * i] < 0 || _NeighbourRows[2 * i + 1] < 0)
      return VYR_FAIL("a guide to redistribute is not among the guides of the sweep");
  }
  // Set last, once the maps are complete, as the other methods use it as the number of valid
  // entries.
  _NbSorted = count;

  double mean0 = 0.0;
  double max0 = 0.0;
  VYR_TRY(ComputeSkew(guides, allGuides, mean0, max0));
  // The worst crossing is already within 5° of square, so moving nodes is not worth it.
  if (max0 < kSquareSkew)
    return S_OK;

  std::vector<int> flags(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i)
    VYR_TRY(GetGuideOrientation(guides[i], flags[static_cast<std::size_t>(i)]));
  const double firstLength = LengthOf(CurveOf(guides[0]));
  // A thousandth of the mean step of the first guide: 0.001 for length 10 and 11 nodes. It ends
  // the smoothing and also decides in Apply which nodes have really moved.
  const double tolerance = guides[0] && n >= 2 ? 0.001 * firstLength / (n - 1) : 1e-6;

  bool done = false;
  bool chained = false;
  if (_Mode == ChainMatching)
  {
    const HRESULT matched = MatchChain(guides, allGuides, flags.data(), done);
    if (FAILED(matched) || !done)
    {
      // Back to the distribution as meshed, smoothed guide by guide.
      done = false;
      // MatchChain may have changed part of the rows, so the smoothing has to start again from the
      // mesh.
      VYR_TRY(LoadGuides(allGuides));
      for (int pass = 0; pass < kMaxSmoothingPasses; ++pass)
      {
        double largest = 0.0;
        // A guide whose first neighbour is itself has nothing to be smoothed against.
        for (int i = 0; i < count; ++i)
          if (guides[i] && guides[i]->GetDimension() == 1 && _NeighbourRows[2 * i] != _GuideRows[i])
            largest =
                std::max(largest, SmoothGuide(guides[i], flags[static_cast<std::size_t>(i)], _GuideRows[i],
                                              _NeighbourRows[2 * i], _NeighbourRows[2 * i + 1]));
        if (largest < tolerance)
          break;
        // Reached only after a pass with a noticeable move. If the first pass is already below the
        // tolerance, `done` stays false and nothing is written.
        done = true;
      }
    }
  }
  else if (_Mode == FromReference)
    VYR_TRY(MatchReference(guides, allGuides, flags.data(), done));
  else
    chained = SUCCEEDED(MatchChain(guides, allGuides, flags.data(), done));

  if (!chained && !done)
    return S_OK;
  double mean1 = 0.0;
  double max1 = 0.0;
  const HRESULT skew = ComputeSkew(guides, allGuides, mean1, max1);
  // Halving the worst skew is enough by itself; a smaller gain also needs consistent steps. From
  // 0.4, a result of 0.19 is written back at once, while 0.3 has to pass CheckStepRatios.
  if (FAILED(skew) || max1 < 0.5 * max0 || (max1 < max0 && CheckStepRatios(guides)))
    return Apply(guides, flags.data(), tolerance);
  return S_OK;
}

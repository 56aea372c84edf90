// A four-sided patch meshed as a mapped grid: the contour is parametrised by arc length, inner
// points come from transfinite interpolation of the four sides, and the cells become quadrangles,
// or triangles where the contour repeats a node.
#include "VyrQelStStructuredDomain.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>

namespace
{
// Parameters are kept off the exact corners because the side searches start on one. With t = 0 on
// the bottom side the search would stay at entry 0 and interpolate from the last contour entry;
// with 1e-6 it moves on to entry 1 and uses the first segment.
constexpr double kLowestParameter = 1e-6;
constexpr double kHighestParameter = 0.999999;

double Clamp(double t)
{
  if (t <= 0.0)
    return kLowestParameter;
  if (t >= 1.0)
    return kHighestParameter;
  return t;
}
}  // namespace

VyrQelStStructuredDomain::VyrQelStStructuredDomain() : _Contour(std::make_unique<VyrQelStListOfObjects>(10)) {}

VyrQelStStructuredDomain::~VyrQelStStructuredDomain() { ReleasePoints(); }

// Deletes the points that CreateInteriorPoints handed out, so pointers obtained from it are
// invalid afterwards. The coordinate and parameter buffers keep their size for the next contour.
void VyrQelStStructuredDomain::ReleasePoints()
{
  delete _WorkPoint;
  _WorkPoint = nullptr;
  for (VyrQelPointOnSupport* point : _Created)
    delete point;
  _Created.clear();
  _Contour->Reset();
  _PointsPlaced = false;
}

// The corners are contour indices of the side starts, followed by the closing index. For a grid of
// 4 by 2 cells they are 0, 4, 6, 10, 12 with 12 contour entries.
HRESULT VyrQelStStructuredDomain::SetBoundary(VyrQelStListOfObjects& contour, const int corners[5],
                                              const VyrQelPointOnSupport* workPoint)
{
  // The old state goes first, so a refused input leaves the domain empty instead of holding the
  // previous contour.
  ReleasePoints();
  if (contour.GetNumberOf() == 0 || !workPoint || !corners)
    return E_INVALIDARG;
  // The node count of the grid is computed from the first two sides and from the last two, and
  // both must agree. In the 4 by 2 example this is 5 * 3 against 3 * 5.
  if ((corners[1] - corners[0] + 1) * (corners[2] - corners[1] + 1) !=
      (corners[4] - corners[3] + 1) * (corners[3] - corners[2] + 1))
    return E_INVALIDARG;
  for (int k = 0; k < 5; ++k)
    _Corners[k] = corners[k];
  _WorkPoint = workPoint->Clone();
  *_Contour = contour;
  const int s0 = _Corners[1] - _Corners[0];
  const int s1 = _Corners[2] - _Corners[1];
  const int nbContour = contour.GetNumberOf();
  // The buffers hold the contour entries first and the inner points after them: 12 + 3 * 1 = 15
  // entries in the same example. They only grow, so a smaller patch reuses them.
  const int size = std::max((s0 + 1) * (s1 + 1), nbContour + (s0 - 1) * (s1 - 1));
  if (size > _Capacity)
  {
    _Coordinates.resize(3 * static_cast<std::size_t>(size));
    _U.resize(static_cast<std::size_t>(size));
    _V.resize(static_cast<std::size_t>(size));
    _Capacity = size;
  }
  for (int k = 0; k < nbContour; ++k)
    static_cast<VyrQelStNode*>(contour[k])->GetCoordinates(&_Coordinates[3 * static_cast<std::size_t>(k)]);
  return S_OK;
}

void VyrQelStStructuredDomain::ComputeGrid()
{
  const int n = _Contour->GetNumberOf();
  if (n == 0)
    return;
  auto at = [this](int entry) { return &_Coordinates[3 * static_cast<std::size_t>(entry)]; };
  // Arc-length parameters of the contour entries, side by side.
  for (int side = 0; side < 4; ++side)
  {
    const int first = _Corners[side];
    // The last side ends at the entry count, and the modulo below closes it onto entry 0.
    const int end = side < 3 ? _Corners[side + 1] : n;
    double length = 0.0;
    for (int k = first; k < end; ++k)
      length += VyrMathPoint(at(k)).DistanceTo(at((k + 1) % n));
    double walked = 0.0;
    for (int k = first; k < end; ++k)
    {
      // Each side sets its start corner but not its end corner, which the next side sets. Four
      // equal edges give 0, 0.25, 0.5 and 0.75. A side collapsed to zero length gives 0 for all
      // its entries instead of a division by zero.
      const double t = length > 0.0 ? walked / length : 0.0;
      switch (side)
      {
      case 0:
        _U[k] = t, _V[k] = 0.0;
        break;
      case 1:
        _U[k] = 1.0, _V[k] = t;
        break;
      case 2:
        // The contour runs round the patch, so u falls along the third side and v falls along the
        // fourth.
        _U[k] = 1.0 - t, _V[k] = 1.0;
        break;
      default:
        _U[k] = 0.0, _V[k] = 1.0 - t;
        break;
      }
      walked += VyrMathPoint(at(k)).DistanceTo(at((k + 1) % n));
    }
  }

  const int s0 = _Corners[1] - _Corners[0];
  const int s1 = _Corners[2] - _Corners[1];
  const double* p0 = at(_Corners[0]);
  const double* p1 = at(_Corners[1]);
  const double* p2 = at(_Corners[2]);
  const double* p3 = at(_Corners[3]);
  for (int i = 1; i < s0; ++i)
    for (int j = 1; j < s1; ++j)
    {
      const double ub = _U[_Corners[0] + i];
      // Opposite sides are walked backwards from their far end, so that the entries for the same
      // column or row face each other.
      const double ut = _U[_Corners[3] - i];
      const double vl = _V[n - j];
      const double vr = _V[_Corners[1] + j];
      const double du = ub - ut;
      const double dv = vl - vr;
      // The parameters are where the line from (ub, 0) to (ut, 1) crosses the line from (0, vl) to
      // (1, vr). With ub = 0.5, ut = 0.3 and vl = vr = 0.5, du is 0.2 and dv is 0, which gives v =
      // 0.5 and u = 0.4.
      const double v = (vl - dv * ub) / (1.0 - du * dv);
      const double u = ub - du * v;
      // Inner points are stored column by column after the contour. Mesh computes the same number
      // to find the node again, so the two formulas must change together.
      const int entry = n + (i - 1) * (s1 - 1) + (j - 1);
      _U[entry] = u;
      _V[entry] = v;
      double bottom[3];
      double top[3];
      double right[3];
      double left[3];
      PointOnHorizontalSide(_Corners[0], u, bottom);
      PointOnHorizontalSide(_Corners[2], u, top);
      PointOnVerticalSide(_Corners[1], v, right);
      PointOnVerticalSide(_Corners[3], v, left);
      double* xyz = at(entry);
      for (int c = 0; c < 3; ++c)
        xyz[c] = (1.0 - v) * bottom[c] + u * right[c] + v * top[c] + (1.0 - u) * left[c] -
                 ((1.0 - u) * (1.0 - v) * p0[c] + u * (1.0 - v) * p1[c] + u * v * p2[c] + v * (1.0 - u) * p3[c]);
    }
}

void VyrQelStStructuredDomain::PointOnHorizontalSide(int start, double u, double point[3]) const
{
  const double t = Clamp(u);
  const int n = _Contour->GetNumberOf();
  int k = start;
  // The start value tells the direction: u rises from 0 on the bottom side and falls from 1 on the
  // top side. For u = 0.3 among entries 0, 0.25 and 0.5, the search stops at 0.5 and f is 0.05 /
  // 0.25 = 0.2.
  if (_U[k] >= t)
    while (k < n - 1 && _U[k] > t)
      ++k;
  else
    while (k < n - 1 && _U[k] < t)
      ++k;
  const int previous = k > 0 ? k - 1 : n - 1;
  const double span = _U[k] - _U[previous];
  const double f = span != 0.0 ? (t - _U[previous]) / span : 0.0;
  for (int c = 0; c < 3; ++c)
    point[c] = (1.0 - f) * _Coordinates[3 * previous + c] + f * _Coordinates[3 * k + c];
}

void VyrQelStStructuredDomain::PointOnVerticalSide(int start, double v, double point[3]) const
{
  const double t = Clamp(v);
  const int n = _Contour->GetNumberOf();
  int k = start;
  const bool decreasing = _V[k] >= t;
  if (decreasing)
    while (k < n - 1 && _V[k] > t)
      ++k;
  else
    while (k < n - 1 && _V[k] < t)
      ++k;
  int from = k - 1;
  int to = k;
  double fromValue = k > 0 ? _V[k - 1] : 0.0;
  double toValue = _V[k];
  // On the left side v falls from 1, but its end corner is entry 0, not an entry after the last.
  // If the last entry has v = 0.5 and 0.25 is wanted, the search runs out and the closing segment
  // gives f = 0.5.
  const bool pastEnd = k == n - 1 && (decreasing ? _V[k] > t : _V[k] < t);
  if (pastEnd || k == 0)
  {
    // The closing segment from the last entry to the first corner, whose parameter is 0.
    from = n - 1;
    to = _Corners[0];
    fromValue = _V[n - 1];
    toValue = 0.0;
  }
  const double span = toValue - fromValue;
  const double f = span != 0.0 ? (t - fromValue) / span : 0.0;
  for (int c = 0; c < 3; ++c)
    point[c] = (1.0 - f) * _Coordinates[3 * from + c] + f * _Coordinates[3 * to + c];
}

// The caller must release the returned array with delete[], but not the points in it, which the
// domain owns. The array ends with a null pointer and exists even when the count is 0.
HRESULT VyrQelStStructuredDomain::CreateInteriorPoints(int& count, VyrQelPointOnSupport**& points)
{
  count = 0;
  points = nullptr;
  const int s0 = _Corners[1] - _Corners[0];
  const int s1 = _Corners[2] - _Corners[1];
  // The points are placed once per boundary; later calls return the same points in a new array.
  if (!_PointsPlaced)
  {
    ComputeGrid();
    if (!_WorkPoint)
      return E_FAIL;
    const int n = _Contour->GetNumberOf();
    const int inner = std::max(0, (s0 - 1) * (s1 - 1));
    _Created.reserve(static_cast<std::size_t>(inner));
    for (int k = 0; k < inner; ++k)
    {
      // The work point is a scratch object: it takes the interpolated position and is located on
      // the support before being cloned, so each clone carries the located state.
      _WorkPoint->SetCoordinates(&_Coordinates[3 * static_cast<std::size_t>(n + k)]);
      _WorkPoint->LocateOnSupport(nullptr, 0);
      _Created.push_back(_WorkPoint->Clone());
    }
    _PointsPlaced = true;
  }
  count = static_cast<int>(_Created.size());
  points = new VyrQelPointOnSupport*[_Created.size() + 1];
  for (std::size_t k = 0; k < _Created.size(); ++k)
    points[k] = _Created[k];
  points[_Created.size()] = nullptr;
  return S_OK;
}

HRESULT VyrQelStStructuredDomain::Mesh(VyrIQelStPartition* partition, int trace)
{
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  if (_Contour->GetNumberOf() < 4)
    return VYR_FAIL("the contour has fewer than four nodes");
  int count = 0;
  VyrQelPointOnSupport** points = nullptr;
  VYR_TRY(CreateInteriorPoints(count, points));
  // Frees only the array on every return path; the points stay with the domain.
  const std::unique_ptr<VyrQelPointOnSupport*[]> release(points);
  std::vector<VyrQelStNode*> inner;
  inner.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
  {
    VyrQelStNode* node = nullptr;
    if (SUCCEEDED(partition->CreateNode(points[k], node)) && node)
      inner.push_back(node);
  }
  // Checked before any face is created, since a short list would shift the numbering of the inner
  // nodes.
  if (static_cast<int>(inner.size()) < count)
    return VYR_FAIL("the partition does not create every inner node");

  const int s0 = _Corners[1] - _Corners[0];
  const int s1 = _Corners[2] - _Corners[1];
  const int c2 = _Corners[2];
  const int c3 = _Corners[3];
  std::vector<VyrQelStNode*> grid(static_cast<std::size_t>((s0 + 1) * (s1 + 1)), nullptr);
  auto contour = [this](int entry) { return static_cast<VyrQelStNode*>((*_Contour)[entry]); };
  for (int r = 0; r <= s1; ++r)
    for (int c = 0; c <= s0; ++c)
    {
      VyrQelStNode* node = nullptr;
      // Maps the grid to the contour, which must start at entry 0. In the 4 by 2 example, row 0 is
      // entries 0 to 4, row 1 has entry 11 on the left and 5 on the right, and row 2 runs from
      // entry 10 down to 6.
      if (r == 0)
        node = contour(c);
      else if (r == s1)
        node = contour(c3 - c);
      else if (c == 0)
        node = contour(c3 - r + s1);
      else if (c == s0)
        node = contour(c2 - s1 + r);
      else
      {
        const int number = (c - 1) * (s1 - 1) + (r - 1);
        node = number < static_cast<int>(inner.size()) ? inner[static_cast<std::size_t>(number)] : nullptr;
      }
      grid[static_cast<std::size_t>(r * (s0 + 1) + c)] = node;
    }

  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  auto node = [&](int r, int c) { return grid[static_cast<std::size_t>(r * (s0 + 1) + c)]; };
  for (int r = 1; r <= s1; ++r)
    for (int c = 1; c <= s0; ++c)
    {
      VyrQelStNode* cell[4] = {node(r - 1, c - 1), node(r - 1, c), node(r, c), node(r, c - 1)};
      VyrQelStNode* kept[4] = {};
      int nbKept = 0;
      for (int k = 0; k < 4; ++k)
      {
        if (!cell[k])
          return VYR_FAIL("a grid node of a cell is missing");
        // A corner equal to the one before it, cyclically, is dropped. A cell A, A, B, C keeps
        // three nodes and becomes a triangle; A, A, B, B keeps two and is skipped below.
        if (cell[k] != cell[(k + 3) % 4])
          kept[nbKept++] = cell[k];
      }
      if (nbKept < 3)
        continue;
      VyrQelStObject* face = nullptr;
      partition->CreateObject(nbKept == 3 ? triangle : quadrangle, nbKept, kept, face, 1);
      if (!face)
        return VYR_FAIL("the partition does not create a grid face");
    }
  // The result is not read: a failed report does not make the meshing fail.
  TraceLinesAndColumns(partition, grid.data(), s0, s1, trace);
  return S_OK;
}

HRESULT VyrQelStStructuredDomain::TraceLinesAndColumns(VyrIQelStPartition* partition, VyrQelStNode** gridNodes,
                                                       int nbColumns, int nbRows, int trace)
{
  if (!partition || nbColumns < 1 || nbRows < 1)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  // Written as a negated comparison so that a mesh size that is not a number is refused too.
  if (!studio || !(studio->GetMeshSize() > 0.0) || !gridNodes)
    return VYR_FAIL("there is no studio, mesh size or grid");
  auto at = [&](int r, int c) { return gridNodes[r * (nbColumns + 1) + c]; };
  for (int r = 0; r <= nbRows; ++r)
    for (int c = 0; c <= nbColumns; ++c)
      if (!at(r, c))
        return VYR_FAIL("a grid node is missing");
  VyrTrace* print = trace >= 1 ? VyrQelTraceServices::_Print : nullptr;
  // Edges whose two ends are the same node count neither in the sum nor in the number. Lengths 2
  // and 4 with one such edge between them average 3 over two edges; a line with no real edge gives
  // 0.
  auto average = [&](int count, auto ends, int& kept) {
    double sum = 0.0;
    kept = 0;
    for (int k = 0; k < count; ++k)
    {
      const auto [a, b] = ends(k);
      if (a == b)
        continue;
      sum += VyrMathPoint(a->GetCoordinates()).DistanceTo(b->GetCoordinates());
      ++kept;
    }
    return kept > 0 ? sum / kept : 0.0;
  };
  for (int r = 0; r <= nbRows; ++r)
  {
    int kept = 0;
    const double mean = average(nbColumns, [&](int c) { return std::pair(at(r, c), at(r, c + 1)); }, kept);
    if (print)
      print->TraPrint("***Line:  %d  NbEdges:%2d AvgLength:%4.3f*** \n", r, kept, mean);
  }
  for (int c = 0; c <= nbColumns; ++c)
  {
    int kept = 0;
    const double mean = average(nbRows, [&](int r) { return std::pair(at(r, c), at(r + 1, c)); }, kept);
    if (print)
      print->TraPrint("***Column:%d  NbEdges:%2d AvgLength:%4.3f*** \n", c, kept, mean);
  }
  return S_OK;
}

// The grids of the triangles of a support's faces.
#include "VyrQelTessFaceGrids.h"

#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int kGridMinimum = 64;      // triangles: below, trying them all is as quick
constexpr int kCellsPerTriangle = 2;  // at most, over the whole grid
constexpr int kCellsPerAxis = 1024;
constexpr double kFlatAxis = 1e-6;   // of the longest extent: an axis this thin gets one cell
constexpr double kCoarsening = 1.5;  // the cell side grows by this until the grid fits
// The query box's margin over the search's own, so that a triangle the search would try lies in it
// whatever the rounding of the two tests.
constexpr double kMarginFactor = 2.0;
}  // namespace

// The triangles of one face by the cells of a regular grid over their corners' box that their own
// corners' box meets, in the order of the face's array within each cell.
class VyrQelTessFaceGrids::Grid
{
public:
  explicit Grid(const VyrQelTessFace& face) { Build(face); }

  // Whether the grid was built on the face's triangle array as it stands: a face whose triangles
  // were replaced or grew or shrank since gets a new grid, so that no position outside its array is
  // handed out.
  bool Fits(const VyrQelTessFace& face) const
  {
    return face.GetTriangles() == _triangles && face.GetNumberOfTriangles() == _count;
  }

  bool Candidates(const double p[3], double reach, std::vector<int>& positions)
  {
    if (!_usable || !std::isfinite(reach))
      return false;
    std::array<int, 3> from{};
    std::array<int, 3> to{};
    long long cells = 1;
    double gaps = 0.0;  // the squared distance from p to the box of all the boxed triangles
    double widest = 0.0;
    for (int k = 0; k < 3; ++k)
    {
      if (!std::isfinite(p[k]))
        return false;
      const double margin =
          kMarginFactor * VyrQelTessFaceGrids::kReachMargin * (1.0 + std::fabs(p[k]) + _bound[k]);
      from[k] = Cell(k, p[k] - reach - margin);
      to[k] = Cell(k, p[k] + reach + margin);
      cells *= to[k] - from[k] + 1;
      const double gap = std::max({_low[k] - p[k], p[k] - _high[k], 0.0});
      gaps += gap * gap;
      widest = std::max(widest, margin);
    }
    // Out of reach of the whole box, seen on the three axes together: no boxed triangle can come
    // within the reach, only those without a box are candidates.
    const double limit = reach + 3.0 * widest;
    if (gaps > limit * limit)
    {
      positions.assign(_always.begin(), _always.end());
      return true;
    }
    // Over half the grid: trying every triangle costs less than gathering them.
    if (2 * cells > static_cast<long long>(_starts.size()) - 1)
      return false;

    if (++_stamp == 0)
    {
      std::fill(_seen.begin(), _seen.end(), 0);
      _stamp = 1;
    }
    positions.assign(_always.begin(), _always.end());
    for (int i = from[0]; i <= to[0]; ++i)
      for (int j = from[1]; j <= to[1]; ++j)
        for (int l = from[2]; l <= to[2]; ++l)
        {
          const std::size_t cell = Index(i, j, l);
          for (int at = _starts[cell]; at < _starts[cell + 1]; ++at)
          {
            const int position = _items[static_cast<std::size_t>(at)];
            std::uint32_t& seen = _seen[static_cast<std::size_t>(position)];
            if (seen == _stamp)
              continue;
            seen = _stamp;
            positions.push_back(position);
          }
        }
    std::sort(positions.begin(), positions.end());
    return true;
  }

  // The triangles of the cell that holds p, clamped into the grid, in the order of the array.
  bool Near(const double p[3], std::vector<int>& positions) const
  {
    if (!_usable || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
      return false;
    const std::size_t cell = Index(Cell(0, p[0]), Cell(1, p[1]), Cell(2, p[2]));
    positions.assign(_items.begin() + _starts[cell], _items.begin() + _starts[cell + 1]);
    return true;
  }

private:
  using Box = std::array<double, 6>;  // low then high

  // A triangle's corners' box as the full search reads it; false for a triangle the search never
  // passes over (a corner missing or not finite), which is then always a candidate.
  static bool CornerBox(const VyrQelTessTriangle& triangle, Box& box)
  {
    for (const VyrQelTessNode* corner : triangle.nodes)
      if (!corner)
        return false;
    for (int k = 0; k < 3; ++k)
    {
      const double a = triangle.nodes[0]->xyz[k];
      const double b = triangle.nodes[1]->xyz[k];
      const double c = triangle.nodes[2]->xyz[k];
      box[static_cast<std::size_t>(k)] = std::min({a, b, c});
      box[static_cast<std::size_t>(k) + 3] = std::max({a, b, c});
      if (!std::isfinite(box[static_cast<std::size_t>(k)]) ||
          !std::isfinite(box[static_cast<std::size_t>(k) + 3]))
        return false;
    }
    return true;
  }

  void Build(const VyrQelTessFace& face)
  {
    const int count = face.GetNumberOfTriangles();
    const VyrQelTessTriangle* triangles = face.GetTriangles();
    _triangles = triangles;
    _count = count;
    if (count < kGridMinimum || !triangles)
      return;

    std::vector<Box> boxes(static_cast<std::size_t>(count));
    std::vector<bool> boxed(static_cast<std::size_t>(count), false);
    Box whole{};
    bool any = false;
    for (int t = 0; t < count; ++t)
    {
      Box& box = boxes[static_cast<std::size_t>(t)];
      if (!CornerBox(triangles[t], box))
      {
        _always.push_back(t);
        continue;
      }
      boxed[static_cast<std::size_t>(t)] = true;
      for (int k = 0; k < 3; ++k)
      {
        const std::size_t low = static_cast<std::size_t>(k);
        whole[low] = any ? std::min(whole[low], box[low]) : box[low];
        whole[low + 3] = any ? std::max(whole[low + 3], box[low + 3]) : box[low + 3];
      }
      any = true;
    }
    if (!any)
      return;
    SizeCells(whole, count);

    // Every boxed triangle in each cell its box meets, in the order of the array.
    const std::size_t cellCount = static_cast<std::size_t>(_dims[0]) * _dims[1] * _dims[2];
    _starts.assign(cellCount + 1, 0);
    auto forCells = [&](const Box& box, auto&& use) {
      for (int i = Cell(0, box[0]); i <= Cell(0, box[3]); ++i)
        for (int j = Cell(1, box[1]); j <= Cell(1, box[4]); ++j)
          for (int l = Cell(2, box[2]); l <= Cell(2, box[5]); ++l)
            use(Index(i, j, l));
    };
    for (int t = 0; t < count; ++t)
      if (boxed[static_cast<std::size_t>(t)])
        forCells(boxes[static_cast<std::size_t>(t)], [&](std::size_t cell) { ++_starts[cell + 1]; });
    for (std::size_t cell = 0; cell < cellCount; ++cell)
      _starts[cell + 1] += _starts[cell];
    _items.resize(static_cast<std::size_t>(_starts[cellCount]));
    std::vector<int> filled(_starts.begin(), _starts.end() - 1);
    for (int t = 0; t < count; ++t)
      if (boxed[static_cast<std::size_t>(t)])
        forCells(boxes[static_cast<std::size_t>(t)],
                 [&](std::size_t cell) { _items[static_cast<std::size_t>(filled[cell]++)] = t; });
    _seen.assign(static_cast<std::size_t>(count), 0);
    _usable = true;
  }

  // Cells of one side, about as many as the triangles on the face's extent, thin axes one cell thick.
  void SizeCells(const Box& whole, int count)
  {
    std::array<double, 3> extent{};
    double longest = 0.0;
    for (int k = 0; k < 3; ++k)
    {
      _low[k] = whole[static_cast<std::size_t>(k)];
      _high[k] = whole[static_cast<std::size_t>(k) + 3];
      _bound[k] = std::max(std::fabs(whole[static_cast<std::size_t>(k)]),
                           std::fabs(whole[static_cast<std::size_t>(k) + 3]));
      extent[k] = whole[static_cast<std::size_t>(k) + 3] - whole[static_cast<std::size_t>(k)];
      longest = std::max(longest, extent[k]);
    }
    double volume = 1.0;
    int axes = 0;
    for (int k = 0; k < 3; ++k)
      if (extent[k] > kFlatAxis * longest)
      {
        volume *= extent[k];
        ++axes;
      }
    _side = axes > 0 ? std::pow(volume / count, 1.0 / axes) : 1.0;
    if (!(_side > 0.0) || !std::isfinite(_side))
      _side = longest > 0.0 ? longest : 1.0;
    const long long most = static_cast<long long>(kCellsPerTriangle) * count;
    for (;;)
    {
      long long cells = 1;
      for (int k = 0; k < 3; ++k)
      {
        const double along = std::ceil(extent[k] / _side);
        _dims[k] = static_cast<int>(std::clamp(along, 1.0, static_cast<double>(kCellsPerAxis)));
        cells *= _dims[k];
      }
      if (cells <= most)
        break;
      _side *= kCoarsening;
    }
  }

  // The cell of a coordinate on axis k, clamped into the grid; the same for the triangles and the
  // query, and never decreasing, so that two ranges that meet have cell ranges that meet.
  int Cell(int k, double x) const
  {
    const double at = std::floor((x - _low[k]) / _side);
    if (!(at > 0.0))
      return 0;
    return at >= _dims[k] - 1 ? _dims[k] - 1 : static_cast<int>(at);
  }

  std::size_t Index(int i, int j, int l) const
  {
    return (static_cast<std::size_t>(i) * _dims[1] + j) * _dims[2] + l;
  }

  bool _usable = false;
  const VyrQelTessTriangle* _triangles = nullptr;  // the array the grid was built on, and its size
  int _count = 0;
  std::array<double, 3> _low{};  // the box of the boxed triangles' corners
  std::array<double, 3> _high{};
  std::array<double, 3> _bound{};  // the largest magnitude of a coordinate on each axis
  std::array<int, 3> _dims{1, 1, 1};
  double _side = 1.0;
  std::vector<int> _starts;  // of each cell in _items, and one past the last
  std::vector<int> _items;
  std::vector<int> _always;  // triangles without a box of finite corners
  std::vector<std::uint32_t> _seen;
  std::uint32_t _stamp = 0;
};

VyrQelTessFaceGrids::VyrQelTessFaceGrids() = default;

VyrQelTessFaceGrids::~VyrQelTessFaceGrids() = default;

bool VyrQelTessFaceGrids::Candidates(const VyrQelTessFace* face, const double p[3], double reach,
                                     std::vector<int>& positions)
{
  if (!face || !p)
    return false;
  return GridOf(*face).Candidates(p, reach, positions);
}

bool VyrQelTessFaceGrids::Near(const VyrQelTessFace* face, const double p[3], std::vector<int>& positions)
{
  if (!face || !p)
    return false;
  return GridOf(*face).Near(p, positions);
}

VyrQelTessFaceGrids::Grid& VyrQelTessFaceGrids::GridOf(const VyrQelTessFace& face)
{
  std::unique_ptr<Grid>& grid = _grids[&face];
  if (!grid || !grid->Fits(face))
    grid = std::make_unique<Grid>(face);
  return *grid;
}

void VyrQelTessFaceGrids::Clear()
{
  _grids.clear();
}

/*
 * Reads an ASCII VTK grid into points, cell types and node lists, then judges the cells one by one
 * and as a whole. The reader picks arrays out of the text by plain search and accepts a cell only
 * when its nodes exist, since the check indexes points without testing. Constant tables give the
 * corners and outward faces of each known cell kind, so one loop serves them all. That loop
 * measures corners and volume and gathers the faces under their sorted nodes. Only when it is done
 * can the second pass tell free, inner and overused faces apart and measure the skin.
 */
#include "VyrVolumeMeshCheck.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace
{
using Point = std::array<double, 3>;

Point Minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point Cross(const Point& a, const Point& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const Point& a) { return std::sqrt(Dot(a, a)); }

// For each corner, its three neighbours in the turn that gives a positive volume (VTK's order).
const std::vector<std::array<int, 4>> kHexCorners = {{0, 1, 3, 4}, {1, 2, 0, 5}, {2, 3, 1, 6}, {3, 0, 2, 7},
                                                     {4, 7, 5, 0}, {5, 4, 6, 1}, {6, 5, 7, 2}, {7, 6, 4, 3}};
const std::vector<std::array<int, 4>> kWedgeCorners = {{0, 1, 2, 3}, {1, 2, 0, 4}, {2, 0, 1, 5},
                                                       {3, 5, 4, 0}, {4, 3, 5, 1}, {5, 4, 3, 2}};
// A tetrahedron's corners; a pyramid's base corners with the apex as their third neighbour, and at
// the apex the four tetrahedra of two neighbouring base edges.
const std::vector<std::array<int, 4>> kTetCorners = {{0, 1, 2, 3}, {1, 2, 0, 3}, {2, 0, 1, 3}, {3, 0, 2, 1}};
const std::vector<std::array<int, 4>> kPyramidCorners = {{0, 1, 3, 4}, {1, 2, 0, 4}, {2, 3, 1, 4}, {3, 0, 2, 4},
                                                         {4, 1, 0, 2}, {4, 2, 1, 3}, {4, 3, 2, 0}, {4, 0, 3, 1}};
// The faces turned outwards.
const std::vector<std::vector<int>> kHexFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
const std::vector<std::vector<int>> kWedgeFaces = {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
const std::vector<std::vector<int>> kTetFaces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
const std::vector<std::vector<int>> kPyramidFaces = {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};

// The corners and faces of a VTK cell of the kinds the check knows, by its type and node count.
struct CellShape
{
  // A cell matches only when both type and node count agree; a type 12 cell with 20 nodes, for
  // instance, counts among the others.
  int type;
  std::size_t nodes;
  const std::vector<std::array<int, 4>>* corners;
  const std::vector<std::vector<int>>* faces;
};
const CellShape kShapes[] = {{12, 8, &kHexCorners, &kHexFaces},
                             {13, 6, &kWedgeCorners, &kWedgeFaces},
                             {10, 4, &kTetCorners, &kTetFaces},
                             {14, 5, &kPyramidCorners, &kPyramidFaces}};

// The text of the data array that follows `marker` (up to the next '<'); empty when there is none.
// A plain search: a regular expression would recurse once a character on a large grid.
std::string ArrayText(const std::string& text, const std::string& marker)
{
  // Takes the first match in the given text, so the caller must cut the text down when a marker
  // can occur earlier.
  const std::size_t at = text.find(marker);
  if (at == std::string::npos)
    return {};
  const std::size_t start = text.find('>', at);
  const std::size_t end = start == std::string::npos ? start : text.find('<', start);
  return end == std::string::npos ? std::string() : text.substr(start + 1, end - start - 1);
}

// Reading stops at the first token that is not a number. A missing array and an empty one both
// give an empty vector.
std::vector<double> Numbers(const std::string& text, const std::string& name)
{
  std::istringstream numbers(ArrayText(text, "Name=\"" + name + "\""));
  std::vector<double> values;
  for (double value = 0; numbers >> value;)
    values.push_back(value);
  return values;
}

// The points of a face as triangles about its centre: the area vector and, with a point o, the
// volume of the cone from o.
struct FaceMeasure
{
  // The unsigned sum of the triangle areas, whichever way the face turns; the cone is signed and
  // positive when the face turns away from the apex.
  double area = 0.0;
  double cone = 0.0;
};

// The centre is the mean of the corners, so two cells that share a warped face cut it into the
// same triangles, and their cones fit without gap or overlap.
FaceMeasure Measure(const std::vector<Point>& corners, const Point& apex)
{
  Point centre = {0, 0, 0};
  for (const Point& corner : corners)
    for (int k = 0; k < 3; ++k)
      centre[k] += corner[k] / static_cast<double>(corners.size());
  FaceMeasure measure;
  for (std::size_t i = 0; i < corners.size(); ++i)
  {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % corners.size()];
    const Point normal = Cross(Minus(a, centre), Minus(b, centre));
    measure.area += 0.5 * Norm(normal);
    // The cross product is twice the triangle's area vector, and a cone is a third of base times
    // height, hence the 6. In a unit cube seen from its centre each triangle gives 0.5 * 0.5 / 6 =
    // 1/24, a face 1/6, and the six faces 1.
    measure.cone += Dot(normal, Minus(centre, apex)) / 6.0;
  }
  return measure;
}
}  // namespace

bool VyrReadVolumeGrid(const std::string& path, VyrVolumeGrid& grid, std::string& message)
{
  // Clears what an earlier read left. After a failure the grid may still hold the points and cells
  // read so far, so it is of use only when the result is true.
  grid = {};
  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    message = path + " cannot be read";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t points = text.find("<Points>");
  if (points == std::string::npos)
  {
    message = path + " holds no points";
    return false;
  }
  // Starting at the points section passes over data arrays written before it, such as values at
  // the nodes.
  std::istringstream coordinates(ArrayText(text.substr(points), "<DataArray"));
  for (Point point; coordinates >> point[0] >> point[1] >> point[2];)
    grid.points.push_back(point);
  const std::vector<double> connectivity = Numbers(text, "connectivity");
  const std::vector<double> offsets = Numbers(text, "offsets");
  const std::vector<double> types = Numbers(text, "types");
  if (offsets.size() != types.size() || (!offsets.empty() && offsets.back() != double(connectivity.size())))
  {
    message = path + ": the cell arrays do not agree";
    return false;
  }
  std::size_t start = 0;
  for (std::size_t c = 0; c < offsets.size(); ++c)
  {
    std::vector<long> cell;
    // An offset is the end of its cell in the connectivity: offsets 8 and 14 give the first cell
    // entries 0 to 7 and the second 8 to 13.
    for (std::size_t i = start; i < static_cast<std::size_t>(offsets[c]); ++i)
    {
      const long node = static_cast<long>(connectivity[i]);
      if (node < 0 || node >= static_cast<long>(grid.points.size()))
      {
        message = path + ": cell " + std::to_string(c) + " names a point that does not exist";
        return false;
      }
      cell.push_back(node);
    }
    start = static_cast<std::size_t>(offsets[c]);
    grid.cells.push_back(std::move(cell));
    grid.types.push_back(static_cast<int>(types[c]));
  }
  return true;
}

// Needs one type for each cell and node numbers within the points, as a successful read leaves
// them.
VyrVolumeReport VyrCheckVolumeGrid(const VyrVolumeGrid& grid)
{
  VyrVolumeReport report;
  // Each face by its sorted nodes: how many cells use it, and one of its turns.
  std::map<std::vector<long>, std::pair<int, std::vector<long>>> faces;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
  {
    const std::vector<long>& cell = grid.cells[c];
    const CellShape* shape = nullptr;
    for (const CellShape& known : kShapes)
      if (known.type == grid.types[c] && known.nodes == cell.size())
        shape = &known;
    if (!shape)
    {
      // The faces of such a cell are not recorded, so a neighbour's face against it counts as
      // free, and its volume is missing from the sum.
      ++report.others;
      continue;
    }
    // The last branch takes whatever is left, so a new kind in the shape table needs a branch and
    // a counter here.
    ++(shape->type == 12 ? report.hexahedra
       : shape->type == 13 ? report.wedges
       : shape->type == 10 ? report.tetrahedra
                            : report.pyramids);
    auto at = [&](int i) { return grid.points[static_cast<std::size_t>(cell[static_cast<std::size_t>(i)])]; };

    bool good = true;
    for (const auto& corner : *shape->corners)
    {
      const Point a = Minus(at(corner[1]), at(corner[0]));
      const Point b = Minus(at(corner[2]), at(corner[0]));
      const Point c3 = Minus(at(corner[3]), at(corner[0]));
      const double product = Dot(Cross(a, b), c3);
      const double lengths = Norm(a) * Norm(b) * Norm(c3);
      // Lies between -1 and 1: a cube corner gives 1, two edges at 60 degrees with a third upright
      // on them about 0.87. An edge of no length has no ratio and takes the worst value, -1.
      const double scaled = lengths > 0.0 ? product / lengths : -1.0;
      // Written as a negation so that a product that is not a number counts as inverted too.
      if (!(product > 0.0))
        ++report.invertedCorners;
      if (!(product > 0.0) && (Norm(a) == 0.0 || Norm(b) == 0.0 || Norm(c3) == 0.0))
        ++report.collapsedCorners;
      report.minScaledJacobian = std::min(report.minScaledJacobian, scaled);
      good = good && scaled >= 0.5;
    }
    report.goodCells += good ? 1 : 0;

    Point centre = {0, 0, 0};
    for (std::size_t i = 0; i < cell.size(); ++i)
      for (int k = 0; k < 3; ++k)
        centre[k] += at(static_cast<int>(i))[k] / static_cast<double>(cell.size());
    for (const auto& face : *shape->faces)
    {
      std::vector<Point> corners;
      std::vector<long> nodes;
      for (int i : face)
      {
        corners.push_back(at(i));
        nodes.push_back(cell[static_cast<std::size_t>(i)]);
      }
      // The cones are signed, so an inverted cell lowers the total instead of adding to it.
      report.volume += Measure(corners, centre).cone;
      // Two neighbours list their common face from opposite sides, say 0 3 2 1 and 0 1 2 3;
      // sorted, both become 0 1 2 3 and meet in one entry.
      std::vector<long> key = nodes;
      std::sort(key.begin(), key.end());
      auto& entry = faces[key];
      ++entry.first;
      // Later uses overwrite the turn. It is read only for faces used once, where it is the
      // outward turn of the single cell.
      entry.second = nodes;
    }
  }
  std::set<long> skin;
  std::map<std::pair<long, long>, int> skinEdges;
  // The cones of the free faces from one point of the grid: near the cells, so that little cancels.
  const Point apex = grid.points.empty() ? Point{0, 0, 0} : grid.points.front();
  for (const auto& [key, entry] : faces)
  {
    if (entry.first == 1)
    {
      ++report.freeFaces;
      std::vector<Point> corners;
      for (long node : entry.second)
        corners.push_back(grid.points[static_cast<std::size_t>(node)]);
      // Only the area is read here, so the apex passed in does not matter.
      report.skinArea += Measure(corners, corners[0]).area;
      report.enclosedVolume += Measure(corners, apex).cone;
      skin.insert(key.begin(), key.end());
      for (std::size_t i = 0; i < entry.second.size(); ++i)
      {
        const long a = entry.second[i];
        const long b = entry.second[(i + 1) % entry.second.size()];
        // Neighbouring faces run along their common edge in opposite directions, so the smaller
        // node goes first. A single cube has 6 * 4 = 24 entries on 12 edges, two on each, and none
        // is open.
        ++skinEdges[{std::min(a, b), std::max(a, b)}];
      }
    }
    else if (entry.first == 2)
      ++report.innerFaces;
    else
      ++report.overusedFaces;
  }
  // One use marks a rim of the skin; more than two mark an edge where several sheets of skin meet.
  for (const auto& [edge, uses] : skinEdges)
    report.openSkinEdges += uses != 2 ? 1 : 0;
  report.skinNodes.assign(skin.begin(), skin.end());
  return report;
}

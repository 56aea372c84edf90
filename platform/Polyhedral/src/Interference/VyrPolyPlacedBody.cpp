/*
 * Turns a placed body into a searchable skin: a flat list of triangles, welded vertices and a tree
 * of bounding boxes. Build does this once, in the order reading, welding, tree, since each step
 * uses the arrays of the one before. Nodes refer to ranges of the order array, which holds
 * triangle indices, so the tree is shaped by permuting that array while the triangles stay in
 * place. NodeDistance, Contains and Nearest then work on the finished tree.
 */
#include "VyrPolyPlacedBody.h"

#include "VyrIPolySurface.h"
#include "VyrPolyBody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace
{
// Directions of the rays of the inside test: none along an axis or a diagonal, where the faces of
// meshes built on grids would be met edge-on.
constexpr std::array<std::array<double, 3>, 8> kRayDirections = {{
    {0.5773, 0.6217, 0.5293},
    {-0.3361, 0.8419, 0.4221},
    {0.7129, -0.2953, 0.6361},
    {-0.6011, -0.5437, 0.5857},
    {0.2207, 0.3083, -0.9253},
    {-0.8849, 0.1931, -0.4239},
    {0.4463, -0.8327, -0.3277},
    {-0.1753, -0.4561, -0.8725},
}};

// Adds up the squares of the gaps along the axes; an overlap gives a negative gap and counts as
// none. Gaps of 3, 4 and -2 give a distance of 5. Boxes that touch or overlap give 0.
double BoxDistance(const VyrMathVector& lo1, const VyrMathVector& hi1, const VyrMathVector& lo2,
                   const VyrMathVector& hi2)
{
  double sum = 0.0;
  for (int k = 0; k < 3; ++k)
  {
    const double gap = std::max(lo1[k] - hi2[k], lo2[k] - hi1[k]);
    if (gap > 0.0)
      sum += gap * gap;
  }
  return std::sqrt(sum);
}

// Zero for a point in the box. Nothing in the box can be nearer than this value, which is what
// lets Nearest skip whole nodes.
double PointBoxDistance(const VyrMathVector& p, const VyrMathVector& lo, const VyrMathVector& hi)
{
  double sum = 0.0;
  for (int k = 0; k < 3; ++k)
  {
    const double gap = std::max(lo[k] - p[k], p[k] - hi[k]);
    if (gap > 0.0)
      sum += gap * gap;
  }
  return std::sqrt(sum);
}

// Whether the segment from p to q meets the box (slabs).
bool SegmentMeetsBox(const VyrMathVector& p, const VyrMathVector& q, const VyrMathVector& lo, const VyrMathVector& hi)
{
  // The part of the segment still within all slabs so far, as fractions of its length. From -1 to
  // 3 along an axis where the box spans 0 to 1, the part is 0.25 to 0.5. The box is missed once
  // the part becomes empty.
  double enter = 0.0, leave = 1.0;
  for (int k = 0; k < 3; ++k)
  {
    const double d = q[k] - p[k];
    // A segment parallel to the slab would divide by zero. It either lies outside the slab, and
    // misses the box, or sets no limit on this axis.
    if (d == 0.0)
    {
      if (p[k] < lo[k] || p[k] > hi[k])
        return false;
      continue;
    }
    double t1 = (lo[k] - p[k]) / d, t2 = (hi[k] - p[k]) / d;
    if (t1 > t2)
      std::swap(t1, t2);
    enter = std::max(enter, t1);
    leave = std::min(leave, t2);
    // Strict, so that a mere touch counts as a meeting. Flat triangles have boxes without
    // thickness, where enter and leave coincide.
    if (enter > leave)
      return false;
  }
  return true;
}
}  // namespace

VyrPolyPlacedBody::VyrPolyPlacedBody(VyrPolyBody* body_, int id_, const VyrMathTransformation* placement_,
                                     int entityType_)
    : id(id_), body(body_), placed(placement_ != nullptr), entityType(entityType_)
{
  // The body must not be null: it is referenced here without a test and released in the
  // destructor.
  if (placement_)
    placement = *placement_;
  body->AddRef();
}

VyrPolyPlacedBody::~VyrPolyPlacedBody() { body->Release(); }

VyrIPolySurface* VyrPolyPlacedBody::SurfaceOf(int t) const
{
  // Here t counts from 0 in the triangles array, and the triangle's face is a position in faces,
  // not a face number of the body.
  return faces[static_cast<std::size_t>(triangles[static_cast<std::size_t>(t)].face)]->GetSurface();
}

void VyrPolyPlacedBody::Build(int bvType_, int mode, int leafSize)
{
  // Only the first call has an effect; later ones return at once, even with other parameters.
  if (built)
    return;
  bvType = bvType_;
  ReadTriangles();
  WeldAndLink();
  order.resize(triangles.size());
  std::iota(order.begin(), order.end(), 0);
  nodes.clear();
  // Only an estimate to spare reallocations; the tree may need more nodes, so BuildNode keeps
  // indices and not references across its recursion.
  nodes.reserve(2 * triangles.size() / static_cast<std::size_t>(std::max(leafSize, 1)) + 2);
  // The leaf size is at least 1, for with 0 a node of one triangle would be split without end. A
  // body without triangles still gets a root, with an empty range.
  BuildNode(0, NbTriangles(), mode, std::max(leafSize, 1));
  built = true;
}

void VyrPolyPlacedBody::ReadTriangles()
{
  // The skin: faces bounded by fewer than two volumes.
  std::vector<int> uses(static_cast<std::size_t>(body->GetNbFaces()) + 1, 0);
  for (int v = 1; v <= body->GetNbVolumes(); ++v)
  {
    const VyrPolyVolume* volume = body->GetVolume(v);
    for (int b = 1; b <= volume->GetNbBounds(); ++b)
      ++uses[static_cast<std::size_t>(volume->GetBound(b).face->GetNumber())];
  }
  for (int f = 1; f <= body->GetNbFaces(); ++f)
  {
    VyrPolyFace* face = body->GetFace(f);
    const VyrIPolySurface* surface = face->GetSurface();
    const VyrIPolyMesh* mesh = surface ? surface->GetMesh() : nullptr;
    // A face between two volumes has 2 uses and is inside the material. One use is an outer face,
    // and none is a face of no volume, such as one of an open shell; both are kept.
    if (!mesh || uses[static_cast<std::size_t>(f)] >= 2)
      continue;
    // Skipped faces leave no hole: if face 1 is skipped, face 2 gets position 0.
    const int position = static_cast<int>(faces.size());
    faces.push_back(face);
    for (int t = 1; t <= mesh->GetNbTriangles(); ++t)
    {
      VyrPolyPlacedTriangle triangle{position, t, {0, 0, 0}, {-1, -1, -1}};
      VyrPolyTriangle corners;
      if (!mesh->GetTriangle(t, triangle.surfaceVertex))
        continue;
      bool read = true;
      for (int k = 0; k < 3; ++k)
      {
        double xyz[3];
        read = read && mesh->GetPosition(triangle.surfaceVertex[k], xyz);
        if (!read)
          break;
        if (placed)
          placement.ApplyToPoint(xyz, xyz);
        corners[static_cast<std::size_t>(k)] = VyrMathVector(xyz);
      }
      if (!read)
        continue;
      // The triangle, its points and its box are pushed together, and only once all three corners
      // were read. One index therefore serves all four arrays.
      triangles.push_back(triangle);
      points.push_back(corners);
      VyrMathVector lo = corners[0], hi = corners[0];
      for (const VyrMathVector& corner : corners)
        for (int k = 0; k < 3; ++k)
        {
          lo[k] = std::min(lo[k], corner[k]);
          hi[k] = std::max(hi[k], corner[k]);
        }
      boxLo.push_back(lo);
      boxHi.push_back(hi);
    }
  }
}

void VyrPolyPlacedBody::WeldAndLink()
{
  // Each face has its own mesh, so a point on a common edge occurs once for each face. Corners are
  // joined when their placed coordinates are exactly equal; there is no tolerance, and the
  // slightest difference keeps them apart.
  std::map<std::array<double, 3>, int> byPosition;
  for (std::size_t t = 0; t < triangles.size(); ++t)
    for (int k = 0; k < 3; ++k)
    {
      const VyrMathVector& corner = points[t][static_cast<std::size_t>(k)];
      // A new position gets the next free number, which is the index where push_back then puts it.
      // A known position gives back its earlier number.
      const auto [at, added] =
          byPosition.try_emplace({corner[0], corner[1], corner[2]}, static_cast<int>(vertices.size()));
      if (added)
        vertices.push_back(corner);
      triangles[t].vertex[k] = at->second;
    }

  // Triangles around each vertex, in one array with offsets. The counts go one slot up so that the
  // running sum gives the starts: counts 2, 1, 3 become offsets 0, 2, 3, 6, and the triangle of
  // vertex 1 is at index 2.
  aroundOffsets.assign(vertices.size() + 1, 0);
  for (const VyrPolyPlacedTriangle& triangle : triangles)
    for (const int v : triangle.vertex)
      ++aroundOffsets[static_cast<std::size_t>(v) + 1];
  std::partial_sum(aroundOffsets.begin(), aroundOffsets.end(), aroundOffsets.begin());
  aroundVertex.assign(static_cast<std::size_t>(aroundOffsets.back()), 0);
  // A copy of the starts that moves forward as the slots fill, so that the offsets themselves stay
  // intact.
  std::vector<int> fill(aroundOffsets.begin(), aroundOffsets.end() - 1);
  for (std::size_t t = 0; t < triangles.size(); ++t)
    for (const int v : triangles[t].vertex)
      aroundVertex[static_cast<std::size_t>(fill[static_cast<std::size_t>(v)]++)] = static_cast<int>(t);

  // Closed when every edge is used an even number of times (a face held twice, as between two solid
  // elements, counts twice and cancels).
  std::vector<std::pair<int, int>> edges;
  edges.reserve(3 * triangles.size());
  for (const VyrPolyPlacedTriangle& triangle : triangles)
    for (int k = 0; k < 3; ++k)
    {
      // The lower number goes first, so that both directions of an edge compare equal. A side
      // whose ends were welded together is no edge and is left out.
      const int a = triangle.vertex[k], b = triangle.vertex[(k + 1) % 3];
      if (a != b)
        edges.emplace_back(std::min(a, b), std::max(a, b));
    }
  std::sort(edges.begin(), edges.end());
  // A body without edges is not closed.
  closed = !edges.empty();
  for (std::size_t i = 0; i < edges.size() && closed;)
  {
    std::size_t j = i;
    // Equal edges stand side by side after the sort, so the length of a run is the number of uses.
    // A run of 2 passes; a run of 1, a free border, or of 3 ends the loop with the skin open.
    while (j < edges.size() && edges[j] == edges[i])
      ++j;
    closed = (j - i) % 2 == 0;
    i = j;
  }
}

int VyrPolyPlacedBody::BuildNode(int begin, int end, int mode, int leafSize)
{
  // The slot is taken before the children are made, which puts the root at index 0, where the
  // searches start. The node is filled in a local because the recursion can grow the vector and
  // move its elements.
  const int index = static_cast<int>(nodes.size());
  nodes.emplace_back();
  VyrPolyBVHNode node;
  node.begin = begin;
  node.end = end;
  if (begin < end)
  {
    // An empty range leaves the box unset, so the searches test the range before they use the box.
    node.lo = boxLo[static_cast<std::size_t>(order[static_cast<std::size_t>(begin)])];
    node.hi = boxHi[static_cast<std::size_t>(order[static_cast<std::size_t>(begin)])];
    for (int i = begin + 1; i < end; ++i)
    {
      const std::size_t t = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
      for (int k = 0; k < 3; ++k)
      {
        node.lo[k] = std::min(node.lo[k], boxLo[t][k]);
        node.hi[k] = std::max(node.hi[k], boxHi[t][k]);
      }
    }
  }
  if (end - begin > leafSize)
  {
    nodes[static_cast<std::size_t>(index)] = node;  // its box, for the split
    // Either split only permutes order between begin and end and returns a place strictly between
    // them. The children thus cover the parent's range without overlap, and neither is empty.
    const int split = mode == 0 ? SplitAtMiddle(node, begin, end) : SplitAtMedian(index, begin, end);
    node.left = BuildNode(begin, split, mode, leafSize);
    node.right = BuildNode(split, end, mode, leafSize);
  }
  // Written again now that the children are known; the earlier copy had only the box and the
  // range.
  nodes[static_cast<std::size_t>(index)] = node;
  return index;
}

double VyrPolyPlacedBody::Centre(int t, int axis) const
{
  // Twice the centre of the box: 2 to 4 gives 6. The values are only compared with others of the
  // same kind, so the halving is left out.
  return boxLo[static_cast<std::size_t>(t)][axis] + boxHi[static_cast<std::size_t>(t)][axis];
}

void VyrPolyPlacedBody::OrderAtMedian(int begin, int split, int end, int axis)
{
  // Ties broken by triangle position, so that the tree does not depend on the sort's whims.
  std::nth_element(order.begin() + begin, order.begin() + split, order.begin() + end, [&](int s, int t) {
    const double cs = Centre(s, axis), ct = Centre(t, axis);
    return cs < ct || (cs == ct && s < t);
  });
}

int VyrPolyPlacedBody::SplitAtMiddle(const VyrPolyBVHNode& node, int begin, int end)
{
  const VyrMathVector size = node.hi - node.lo;
  const int axis = size[0] >= size[1] && size[0] >= size[2] ? 0 : (size[1] >= size[2] ? 1 : 2);
  // Doubled like the values of Centre: a node from 0 to 10 has its middle at 10, so a triangle
  // from 2 to 4, with 6, goes to the first half.
  const double middle = node.lo[axis] + node.hi[axis];
  const int split = static_cast<int>(
      std::stable_partition(order.begin() + begin, order.begin() + end, [&](int t) { return Centre(t, axis) < middle; }) -
      order.begin());
  // When all centres fall on one side, the split would leave a half empty and the recursion would
  // not progress. The range is then halved by count: 4 to 9 splits at 6.
  if (split > begin && split < end)
    return split;
  OrderAtMedian(begin, begin + (end - begin) / 2, end, axis);
  return begin + (end - begin) / 2;
}

int VyrPolyPlacedBody::SplitAtMedian(int current, int begin, int end)
{
  // Of the three axes, the one whose halves have the smallest boxes (by their surfaces): on the skin
  // of a thin slab, the one that parts its two sides once the pieces are about as wide as thick. The
  // halves part at the median centre, all triangles of that centre on one side, so that a side of
  // many triangles of one centre stays whole.
  const auto area = [&](int from, int to) {
    // Half the surface of the box around part of the range. The factor does not matter, as such
    // sums are only compared with one another. The part must not be empty.
    VyrMathVector lo = boxLo[static_cast<std::size_t>(order[static_cast<std::size_t>(from)])];
    VyrMathVector hi = boxHi[static_cast<std::size_t>(order[static_cast<std::size_t>(from)])];
    for (int i = from + 1; i < to; ++i)
    {
      const std::size_t t = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
      for (int k = 0; k < 3; ++k)
      {
        lo[k] = std::min(lo[k], boxLo[t][k]);
        hi[k] = std::max(hi[k], boxHi[t][k]);
      }
    }
    const VyrMathVector d = hi - lo;
    return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
  };
  // Reorders the range for one axis and returns the split, which holds only until the range is
  // reordered again.
  const auto arrange = [&](int axis) {
    const int middle = begin + (end - begin) / 2;
    OrderAtMedian(begin, middle, end, axis);
    const double median = Centre(order[static_cast<std::size_t>(middle)], axis);
    const auto first = order.begin() + begin, last = order.begin() + end;
    int split = static_cast<int>(std::stable_partition(first, last, [&](int t) { return Centre(t, axis) < median; }) -
                                 order.begin());
    // No centre lies below the median, so those equal to it go to the first half. Centres 5, 5, 5,
    // 9 split after the third, whereas 1, 5, 5, 5, 9 already split after the 1.
    if (split == begin)
      split = static_cast<int>(
          std::stable_partition(first, last, [&](int t) { return Centre(t, axis) <= median; }) - order.begin());
    // All centres are equal on this axis, so the range is halved by count, in order of triangle
    // index.
    if (split == begin || split == end)
    {
      OrderAtMedian(begin, middle, end, axis);
      split = middle;
    }
    return split;
  };
  // The candidates: the longest side, and the shortest when the node has a thickness (the middle one
  // is hardly ever the best, and a flat node is never parted across its plane).
  const VyrPolyBVHNode& node = nodes[static_cast<std::size_t>(current)];
  const VyrMathVector size = node.hi - node.lo;
  // Sides of 10, 4 and 0.5 give axis 0 as the longest and axis 2 as the shortest.
  const int longest = size[0] >= size[1] && size[0] >= size[2] ? 0 : (size[1] >= size[2] ? 1 : 2);
  const int shortest = size[0] < size[1] && size[0] < size[2] ? 0 : (size[1] < size[2] ? 1 : 2);
  if (shortest == longest || size[shortest] <= 0.0)
    return arrange(longest);
  const int split = arrange(shortest);
  const double across = area(begin, split) + area(split, end);
  const int along = arrange(longest);
  // Measured while the range is ordered along the longest side, since area reads the current
  // order. A tie goes to the longest side.
  if (area(begin, along) + area(along, end) <= across)
    return along;
  // The trial along the longest side has reordered the range, so the split across must be made
  // again; the number found earlier no longer fits the order.
  return arrange(shortest);
}

double VyrPolyPlacedBody::NodeDistance(const VyrPolyBVHNode& a, const VyrPolyBVHNode& b) const
{
  if (bvType == 1)
  {
    // Spheres around the boxes.
    const VyrMathVector ca = (a.lo + a.hi) * 0.5, cb = (b.lo + b.hi) * 0.5;
    // Half the diagonal, so that the sphere holds the whole box. Two cubes of side 2 with centres
    // 10 apart along an axis give about 6.54, where their boxes give 8. Both are lower bounds, and
    // the spheres are the looser.
    const double ra = (a.hi - a.lo).Norm() * 0.5, rb = (b.hi - b.lo).Norm() * 0.5;
    return std::max(0.0, (ca - cb).Norm() - ra - rb);
  }
  return BoxDistance(a.lo, a.hi, b.lo, b.hi);
}

int VyrPolyPlacedBody::RayParity(const VyrMathVector& from, const VyrMathVector& to) const
{
  // Counts the triangles that the segment crosses and returns the count modulo 2, or -1 when a
  // crossing cannot be decided. The tree must have been built, as the search starts at node 0.
  int crossings = 0;
  std::vector<int> stack{0};
  while (!stack.empty())
  {
    const VyrPolyBVHNode& node = nodes[static_cast<std::size_t>(stack.back())];
    stack.pop_back();
    if (node.begin >= node.end || !SegmentMeetsBox(from, to, node.lo, node.hi))
      continue;
    if (node.left >= 0)
    {
      stack.push_back(node.left);
      stack.push_back(node.right);
      continue;
    }
    for (int i = node.begin; i < node.end; ++i)
    {
      const std::size_t t = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
      // Spares the crossing test for triangles whose own box is missed.
      if (!SegmentMeetsBox(from, to, boxLo[t], boxHi[t]))
        continue;
      const int crossing = VyrPolyTriangleServices::RayCrossing(from, to, points[t]);
      // One undecided triangle makes the whole count unusable, so the segment is given up and
      // Contains tries its next direction.
      if (crossing < 0)
        return -1;
      crossings += crossing;
    }
  }
  return crossings % 2;
}

bool VyrPolyPlacedBody::Contains(const VyrMathVector& point) const
{
  // Odd parity means inside only for a closed skin, which is not checked here. The box test then
  // turns away most far points without a ray.
  if (nodes.empty() || triangles.empty())
    return false;
  const VyrPolyBVHNode& root = Root();
  for (int k = 0; k < 3; ++k)
    if (point[k] < root.lo[k] || point[k] > root.hi[k])
      return false;
  // More than the diagonal of the box, and the directions have about unit length, so the far end
  // is outside the body. A diagonal of 5 gives 11; the added 1 keeps the ray from vanishing when
  // the box is a single point.
  const double reach = 2.0 * (root.hi - root.lo).Norm() + 1.0;
  // The first ray that meets no triangle edge-on decides. A point that every ray meets so lies on
  // the surface, or as near as the numbers tell: it is not inside.
  for (const auto& direction : kRayDirections)
    if (const int parity = RayParity(point, point + VyrMathVector(direction.data()) * reach); parity >= 0)
      return parity == 1;
  return false;
}

double VyrPolyPlacedBody::Nearest(const VyrMathVector& point, VyrMathVector& closest) const
{
  // With no triangles, or before Build, the result stays infinite and closest is the point itself.
  double best = std::numeric_limits<double>::infinity();
  closest = point;
  std::vector<int> stack{0};
  while (!stack.empty() && !nodes.empty())
  {
    const VyrPolyBVHNode& node = nodes[static_cast<std::size_t>(stack.back())];
    stack.pop_back();
    // A node no nearer than the best so far cannot improve it. The test comes when the node is
    // taken from the stack, by which time best may have shrunk since it was pushed.
    if (node.begin >= node.end || PointBoxDistance(point, node.lo, node.hi) >= best)
      continue;
    if (node.left >= 0)
    {
      // The nearer child last, so that it is searched first.
      const VyrPolyBVHNode& left = nodes[static_cast<std::size_t>(node.left)];
      const VyrPolyBVHNode& right = nodes[static_cast<std::size_t>(node.right)];
      const bool leftNearer = PointBoxDistance(point, left.lo, left.hi) < PointBoxDistance(point, right.lo, right.hi);
      // The stack gives back the last one pushed. Searching the nearer child first lowers best
      // early, so that the farther one can often be skipped.
      stack.push_back(leftNearer ? node.right : node.left);
      stack.push_back(leftNearer ? node.left : node.right);
      continue;
    }
    for (int i = node.begin; i < node.end; ++i)
    {
      const std::size_t t = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
      const VyrMathVector candidate = VyrPolyTriangleServices::ClosestPoint(point, points[t]);
      const double distance = (candidate - point).Norm();
      // Strict, so that among equally near triangles the first one met supplies the closest point.
      if (distance < best)
      {
        best = distance;
        closest = candidate;
      }
    }
  }
  return best;
}

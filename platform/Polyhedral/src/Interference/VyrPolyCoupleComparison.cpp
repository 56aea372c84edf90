#include "VyrPolyCoupleComparison.h"

#include "VyrIPolySurface.h"
#include "VyrPolyBody.h"
#include "VyrPolyClashInterf.h"
#include "VyrPolyClearanceInterf.h"
#include "VyrPolyInterfCaptureFilter.h"
#include "VyrPolyPredicates.h"
#include "VyrPolyTaggedMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace
{
using TS = VyrPolyTriangleServices;

double BoxGap(const VyrPolyPlacedBody& a, int ta, const VyrPolyPlacedBody& b, int tb)
{
  const std::size_t i = static_cast<std::size_t>(ta), j = static_cast<std::size_t>(tb);
  double sum = 0.0;
  for (int k = 0; k < 3; ++k)
  {
    const double gap = std::max(a.boxLo[i][k] - b.boxHi[j][k], b.boxLo[j][k] - a.boxHi[i][k]);
    if (gap > 0.0)
      sum += gap * gap;
  }
  return std::sqrt(sum);
}

bool AllOnOneSide(const std::array<int, 3>& sides)
{
  return (sides[0] > 0 && sides[1] > 0 && sides[2] > 0) || (sides[0] < 0 && sides[1] < 0 && sides[2] < 0);
}

// Whether the body's surface passes from one side of the plane to the other where its triangle t meets
// the plane. Where t crosses the plane inside itself, t says so alone; where t only rests on the plane
// by an edge or a vertex, the triangles of the body around that edge or vertex decide: the surface
// crosses when some of them reach each side. So a box standing on a face does not cross it (its
// faces around the bottom edges lie above or on the face), while a plate whose mesh has a line of
// edges on the plane of another plate, and reaches both sides of it, does.
bool CrossesPlane(const VyrPolyPlacedBody& body, int t, const std::array<int, 3>& sides, const VyrPolyTriangle& plane)
{
  int zeros = 0, positive = 0, negative = 0;
  for (const int side : sides)
  {
    zeros += side == 0 ? 1 : 0;
    positive += side > 0 ? 1 : 0;
    negative += side < 0 ? 1 : 0;
  }
  if (positive > 0 && negative > 0)
    return true;
  if (zeros == 3)
    return false;
  const VyrPolyPlacedTriangle& triangle = body.triangles[static_cast<std::size_t>(t)];
  int feature[2] = {-1, -1};
  int count = 0;
  for (int k = 0; k < 3; ++k)
    if (sides[static_cast<std::size_t>(k)] == 0)
      feature[count++] = triangle.vertex[k];
  bool above = positive > 0, below = negative > 0;
  for (const int s : body.TrianglesAt(feature[0]))
  {
    const VyrPolyPlacedTriangle& around = body.triangles[static_cast<std::size_t>(s)];
    const int* vertices = around.vertex;
    if (count == 2 && std::find(vertices, vertices + 3, feature[1]) == vertices + 3)
      continue;
    for (int k = 0; k < 3; ++k)
    {
      const int v = vertices[k];
      if (v == feature[0] || v == feature[1])
        continue;
      const int side = VyrPolyPredicates::Orient3D(plane[0], plane[1], plane[2], body.vertices[static_cast<std::size_t>(v)]);
      above = above || side > 0;
      below = below || side < 0;
    }
    if (above && below)
      return true;
  }
  return false;
}

enum class Meeting
{
  Apart,
  Touch,
  Cross,
};

Meeting Classify(const VyrPolyPlacedBody& a, int ta, const VyrPolyPlacedBody& b, int tb)
{
  const VyrPolyTriangle& pa = a.points[static_cast<std::size_t>(ta)];
  const VyrPolyTriangle& pb = b.points[static_cast<std::size_t>(tb)];
  const std::array<int, 3> sidesA = TS::Sides(pb, pa);
  if (AllOnOneSide(sidesA))
    return Meeting::Apart;
  const std::array<int, 3> sidesB = TS::Sides(pa, pb);
  if (AllOnOneSide(sidesB) || !TS::TrianglesMeet(pa, pb))
    return Meeting::Apart;
  if (sidesA[0] == 0 && sidesA[1] == 0 && sidesA[2] == 0)
    return Meeting::Touch;  // coplanar triangles lie on each other
  return CrossesPlane(a, ta, sidesA, pb) && CrossesPlane(b, tb, sidesB, pa) ? Meeting::Cross : Meeting::Touch;
}

VyrMathVector Centroid(const VyrPolyTriangle& t) { return (t[0] + t[1] + t[2]) / 3.0; }

bool SharesVertex(const VyrPolyPlacedTriangle& s, const VyrPolyPlacedTriangle& t)
{
  for (const int u : s.vertex)
    for (const int v : t.vertex)
      if (u == v)
        return true;
  return false;
}

// Calls `visit(s, t)` for every couple of triangles, one of each body, whose boxes lie within `reach`
// of each other; with one body, for every couple of two different triangles once.
template <class Visit>
void ForNearTriangles(const VyrPolyPlacedBody& a, const VyrPolyPlacedBody& b, double reach, Visit visit)
{
  if (a.nodes.empty() || b.nodes.empty())
    return;
  const bool self = &a == &b;
  std::vector<std::pair<int, int>> stack{{0, 0}};
  while (!stack.empty())
  {
    const auto [i, j] = stack.back();
    stack.pop_back();
    const VyrPolyBVHNode& na = a.nodes[static_cast<std::size_t>(i)];
    const VyrPolyBVHNode& nb = b.nodes[static_cast<std::size_t>(j)];
    if (na.begin >= na.end || nb.begin >= nb.end || a.NodeDistance(na, nb) > reach)
      continue;
    const bool leafA = na.left < 0, leafB = nb.left < 0;
    if (leafA && leafB)
    {
      for (int p = na.begin; p < na.end; ++p)
        for (int q = self && i == j ? p + 1 : nb.begin; q < nb.end; ++q)
        {
          const int s = a.order[static_cast<std::size_t>(p)], t = b.order[static_cast<std::size_t>(q)];
          if (BoxGap(a, s, b, t) <= reach)
            visit(s, t);
        }
      continue;
    }
    if (self && i == j)
    {
      stack.emplace_back(na.left, na.left);
      stack.emplace_back(na.left, na.right);
      stack.emplace_back(na.right, na.right);
      continue;
    }
    const bool splitA = !leafA && (leafB || na.end - na.begin >= nb.end - nb.begin);
    if (splitA)
    {
      stack.emplace_back(na.left, j);
      stack.emplace_back(na.right, j);
    }
    else
    {
      stack.emplace_back(i, nb.left);
      stack.emplace_back(i, nb.right);
    }
  }
}

void Fill(VyrMapOfBodyFaceToMesh& map, const VyrPolyPlacedBody& body, const std::vector<unsigned char>& marks,
          unsigned char wanted, unsigned char unwanted)
{
  std::map<int, std::vector<int>> byFace;  // face position to triangle numbers, in face order
  for (std::size_t t = 0; t < marks.size(); ++t)
    if ((marks[t] & wanted) && !(marks[t] & unwanted))
      byFace[body.triangles[t].face].push_back(body.triangles[t].number);
  for (const auto& [face, numbers] : byFace)
  {
    VyrPolyFace* polyFace = body.faces[static_cast<std::size_t>(face)];
    map.Add(polyFace, VyrPolyTaggedMesh::Extract(*polyFace->GetSurface()->GetMesh(), numbers));
  }
}
}  // namespace

VyrPolyCoupleComparison::VyrPolyCoupleComparison(const VyrPolyComparisonSettings& settings,
                                                 const VyrPolyPlacedBody& first, const VyrPolyPlacedBody& second)
    : _settings(settings)
{
  _sides[0].body = &first;
  _sides[1].body = &second;
  for (const VyrPolyInterfCaptureFilter* filter : settings.filters)
    for (const VyrPolyFace* faceA : first.faces)
      for (const VyrPolyFace* faceB : second.faces)
        _filtered = _filtered || filter->JoinsSurfaces(faceA->GetSurface(), faceB->GetSurface());
}

bool VyrPolyCoupleComparison::IsContainer(const VyrPolyComparisonSettings& settings, const VyrPolyPlacedBody& body)
{
  if (settings.insideOpen)
    return true;
  const bool volume = body.body->GetNativeAttributes()->GetSkinType() == VyrPolySkinType::Volume;
  return volume && !settings.waterTightness ? true : body.closed;
}

bool VyrPolyCoupleComparison::Captured(int a, int b) const
{
  const VyrPolyPlacedBody& first = *_sides[0].body;
  const VyrPolyPlacedBody& second = *_sides[1].body;
  const VyrPolyPlacedTriangle& s = first.triangles[static_cast<std::size_t>(a)];
  const VyrPolyPlacedTriangle& t = second.triangles[static_cast<std::size_t>(b)];
  const VyrIPolySurface* surfaceA = first.SurfaceOf(a);
  const VyrIPolySurface* surfaceB = second.SurfaceOf(b);
  for (const VyrPolyInterfCaptureFilter* filter : _settings.filters)
    for (const int u : s.surfaceVertex)
      for (const int v : t.surfaceVertex)
        if (filter->IsCaptured(surfaceA, u, surfaceB, v))
          return true;
  return false;
}

void VyrPolyCoupleComparison::ComparePair(int a, int b)
{
  if (_filtered && Captured(a, b))
    return;
  const VyrPolyPlacedBody& first = *_sides[0].body;
  const VyrPolyPlacedBody& second = *_sides[1].body;
  const Meeting meeting = Classify(first, a, second, b);
  unsigned char mark = 0;
  if (meeting == Meeting::Cross)
    mark = kCross;
  else if (meeting == Meeting::Touch)
    mark = kTouch;
  VyrMathVector onA, onB;
  double distance = 0.0;
  if (meeting == Meeting::Apart)
  {
    // Two triangles already known to be near something, and no nearer than the nearest couple yet:
    // measuring them would change nothing.
    const bool known = !_sides[0].marks.empty() && _sides[0].marks[static_cast<std::size_t>(a)] &&
                       _sides[1].marks[static_cast<std::size_t>(b)];
    if (known && BoxGap(first, a, second, b) >= _minDistance)
      return;
    distance = TS::Distance(first.points[static_cast<std::size_t>(a)], second.points[static_cast<std::size_t>(b)],
                            onA, onB);
    if (_settings.reportDistance <= 0.0 || distance > _settings.reportDistance)
      return;
    mark = kNear;
  }
  else
    onA = onB = TS::ClosestPoint(Centroid(first.points[static_cast<std::size_t>(a)]),
                                 second.points[static_cast<std::size_t>(b)]);
  if (_minDistance < 0.0 || distance < _minDistance)
  {
    _minDistance = distance;
    _closest[0] = onA;
    _closest[1] = onB;
  }
  for (int k = 0; k < 2; ++k)
  {
    Side& side = _sides[k];
    if (side.marks.empty())
      side.marks.assign(static_cast<std::size_t>(side.body->NbTriangles()), 0);
    side.marks[static_cast<std::size_t>(k == 0 ? a : b)] |= mark;
    side.any[mark] = true;
  }
}

void VyrPolyCoupleComparison::CollectPairs()
{
  ForNearTriangles(*_sides[0].body, *_sides[1].body, std::max(_settings.reportDistance, 0.0),
                   [this](int a, int b) { ComparePair(a, b); });
}

void VyrPolyCoupleComparison::FindInside(Side& side, const Side& other)
{
  const VyrPolyPlacedBody& body = *side.body;
  const VyrPolyPlacedBody& container = *other.body;
  if (container.nodes.empty() || body.nodes.empty() || !IsContainer(_settings, container))
    return;
  const VyrPolyBVHNode& box = container.Root();
  std::vector<char> seen(static_cast<std::size_t>(body.NbTriangles()), 0);
  const auto candidate = [&](int t) {
    const std::size_t i = static_cast<std::size_t>(t);
    if (seen[i] || (!side.marks.empty() && (side.marks[i] & (kCross | kTouch))))
      return false;
    for (int k = 0; k < 3; ++k)
      if (body.boxHi[i][k] < box.lo[k] || body.boxLo[i][k] > box.hi[k])
        return false;
    return true;
  };
  // A triangle that rests on the container without crossing it may still reach inside (a face whose
  // edge lies on a side of the container): its centre says. One lying on the container's surface, as
  // near as the resolution tells, does not.
  VyrMathVector closest;
  if (!side.marks.empty())
    for (std::size_t t = 0; t < side.marks.size(); ++t)
      if ((side.marks[t] & kTouch) && !(side.marks[t] & kCross) &&
          container.Nearest(Centroid(body.points[t]), closest) > _settings.resolution &&
          container.Contains(Centroid(body.points[t])))
      {
        side.marks[t] |= kInside;
        side.any[kInside] = true;
      }
  // Triangles joined by edges, none of which meets the container, lie all inside it or all outside:
  // one inside test a piece of the surface.
  std::vector<int> piece, stack;
  for (int start = 0; start < body.NbTriangles(); ++start)
  {
    if (!candidate(start))
      continue;
    piece.clear();
    stack.assign(1, start);
    seen[static_cast<std::size_t>(start)] = 1;
    while (!stack.empty())
    {
      const int t = stack.back();
      stack.pop_back();
      piece.push_back(t);
      const VyrPolyPlacedTriangle& triangle = body.triangles[static_cast<std::size_t>(t)];
      for (int k = 0; k < 3; ++k)
      {
        const int u = triangle.vertex[k], v = triangle.vertex[(k + 1) % 3];
        for (const int s : body.TrianglesAt(u))
        {
          const int* around = body.triangles[static_cast<std::size_t>(s)].vertex;
          if (std::find(around, around + 3, v) != around + 3 && candidate(s))
          {
            seen[static_cast<std::size_t>(s)] = 1;
            stack.push_back(s);
          }
        }
      }
    }
    // The piece's first triangle whose centre lies off the container's surface speaks for it; a
    // piece lying on that surface (a face held against the container through captured joints) is
    // not inside.
    const auto off = std::find_if(piece.begin(), piece.end(), [&](int t) {
      return container.Nearest(Centroid(body.points[static_cast<std::size_t>(t)]), closest) > _settings.resolution;
    });
    if (off == piece.end() || !container.Contains(Centroid(body.points[static_cast<std::size_t>(*off)])))
      continue;
    if (side.marks.empty())
      side.marks.assign(static_cast<std::size_t>(body.NbTriangles()), 0);
    for (const int t : piece)
      side.marks[static_cast<std::size_t>(t)] |= kInside;
    side.any[kInside] = true;
  }
}

std::unique_ptr<VyrPolyInterference> VyrPolyCoupleComparison::Compare()
{
  CollectPairs();
  if (_settings.inclusion)
  {
    FindInside(_sides[0], _sides[1]);
    FindInside(_sides[1], _sides[0]);
  }
  return Decide();
}

std::unique_ptr<VyrPolyInterference> VyrPolyCoupleComparison::Decide()
{
  const VyrPolyPlacedBody& first = *_sides[0].body;
  const VyrPolyPlacedBody& second = *_sides[1].body;
  const bool cross = _sides[0].any[kCross] || _sides[1].any[kCross];
  const bool touch = _sides[0].any[kTouch] || _sides[1].any[kTouch];
  const bool inside = _sides[0].any[kInside] || _sides[1].any[kInside];
  const bool near = _sides[0].any[kNear] || _sides[1].any[kNear];

  if (inside && !cross && !touch && _settings.surfacicWarning)
  {
    // An open body wholly inside a closed one.
    for (int k = 0; k < 2; ++k)
    {
      const Side& side = _sides[k];
      const bool whole =
          !side.marks.empty() && std::all_of(side.marks.begin(), side.marks.end(), [](unsigned char m) {
            return (m & kInside) != 0;
          });
      if (!whole || side.body->closed)
        continue;
      auto warning = std::make_unique<VyrPolyInterference>(VyrPolyInterferenceKind::Warning, first.id, first.body,
                                                           second.id, second.body);
      if (_settings.fullResult)
        Fill(k == 0 ? warning->GetFirstBodyMeshes() : warning->GetSecondBodyMeshes(), *side.body, side.marks,
             kInside, 0);
      return warning;
    }
  }
  if (cross || inside)
  {
    auto clash = std::make_unique<VyrPolyClashInterf>(first.id, first.body, second.id, second.body);
    FillMaps(*clash, kCross | kInside, kTouch | kNear);
    if (_settings.vectors)
      ComputePenetration(*clash);
    return clash;
  }
  if (touch)
  {
    auto contact = std::make_unique<VyrPolyInterference>(VyrPolyInterferenceKind::Contact, first.id, first.body,
                                                         second.id, second.body);
    FillMaps(*contact, kTouch, 0);
    return contact;
  }
  if (near)
  {
    auto clearance = std::make_unique<VyrPolyClearanceInterf>(first.id, first.body, second.id, second.body);
    clearance->SetMinDistance(_minDistance, _closest[0].Data(), _closest[1].Data());
    if (_settings.clearanceMeshes)
      FillMaps(*clearance, kNear, 0);
    return clearance;
  }
  return nullptr;
}

void VyrPolyCoupleComparison::FillMaps(VyrPolyInterference& interference, unsigned char meshMarks,
                                       unsigned char remainingMarks) const
{
  if (!_settings.fullResult)
    return;
  const Side& first = _sides[0];
  const Side& second = _sides[1];
  Fill(interference.GetFirstBodyMeshes(), *first.body, first.marks, meshMarks, 0);
  Fill(interference.GetSecondBodyMeshes(), *second.body, second.marks, meshMarks, 0);
  if (remainingMarks)
  {
    Fill(interference.GetFirstBodyRemainingTriangles(), *first.body, first.marks, remainingMarks, meshMarks);
    Fill(interference.GetSecondBodyRemainingTriangles(), *second.body, second.marks, remainingMarks, meshMarks);
  }
}

std::vector<std::pair<VyrMathVector, VyrMathVector>> VyrPolyCoupleComparison::WaysOut() const
{
  // The vertices of each body that lie inside the other, each with the shortest way out of it. The
  // first body leaves the second along its own vectors and against those of the second body.
  std::vector<std::pair<VyrMathVector, VyrMathVector>> ways;  // (way for the first body, point)
  for (int k = 0; k < 2; ++k)
  {
    const Side& side = _sides[k];
    const VyrPolyPlacedBody& body = *side.body;
    const VyrPolyPlacedBody& other = *_sides[1 - k].body;
    if (side.marks.empty() || !IsContainer(_settings, other))
      continue;
    std::vector<char> done(body.vertices.size(), 0);
    for (std::size_t t = 0; t < side.marks.size(); ++t)
    {
      if (!(side.marks[t] & (kCross | kInside)))
        continue;
      for (const int v : body.triangles[t].vertex)
      {
        if (done[static_cast<std::size_t>(v)])
          continue;
        done[static_cast<std::size_t>(v)] = 1;
        const VyrMathVector& point = body.vertices[static_cast<std::size_t>(v)];
        VyrMathVector closest;
        if (other.Nearest(point, closest) <= _settings.resolution || !other.Contains(point))
          continue;
        ways.emplace_back(k == 0 ? closest - point : point - closest, point);
      }
    }
  }
  return ways;
}

void VyrPolyCoupleComparison::ComputePenetration(VyrPolyInterference& interference) const
{
  VyrPolyClashInterf& clash = *interference.AsClash();
  const std::vector<std::pair<VyrMathVector, VyrMathVector>> ways = WaysOut();
  VyrMathVector sum;
  for (const auto& way : ways)
    sum += way.first;
  VyrMathVector direction = sum;
  if (direction.Normalize() != 0)
  {
    // No vertex inside, or ways that cancel: the longest way, else the normal of a crossing triangle.
    double longest = 0.0;
    for (const auto& [way, point] : ways)
      if (way.Norm() > longest)
      {
        longest = way.Norm();
        direction = way.Normalized();
      }
    if (longest == 0.0)
      for (std::size_t t = 0; t < _sides[1].marks.size() && longest == 0.0; ++t)
        if (_sides[1].marks[t] & kCross)
        {
          direction = TS::Normal(_sides[1].body->points[t]);
          longest = direction.Norm();
        }
  }
  double depth = 0.0;
  VyrMathVector deepest = _closest[0];
  for (const auto& [way, point] : ways)
    if (way * direction > depth)
    {
      depth = way * direction;
      deepest = point;
    }
  depth += _sides[0].body->body->GetNativeAttributes()->GetSag();
  // The direction with its first non-zero coordinate positive, the way along it apart.
  int sense = 0;
  for (int k = 0; k < 3; ++k)
    if (direction[k] != 0.0)
    {
      sense = direction[k] < 0.0 ? 1 : 0;
      break;
    }
  if (sense)
    direction = -direction;
  clash.SetPenetrationData(depth, direction.Data(), deepest.Data(), sense);
}

std::unique_ptr<VyrPolyInterference> VyrPolyCoupleComparison::CompareSelf(const VyrPolyComparisonSettings& settings,
                                                                           const VyrPolyPlacedBody& body)
{
  std::vector<unsigned char> marks;
  ForNearTriangles(body, body, 0.0, [&](int s, int t) {
    const VyrPolyPlacedTriangle& one = body.triangles[static_cast<std::size_t>(s)];
    const VyrPolyPlacedTriangle& two = body.triangles[static_cast<std::size_t>(t)];
    if (SharesVertex(one, two) || Classify(body, s, body, t) != Meeting::Cross)
      return;
    if (marks.empty())
      marks.assign(static_cast<std::size_t>(body.NbTriangles()), 0);
    marks[static_cast<std::size_t>(s)] = marks[static_cast<std::size_t>(t)] = kCross;
  });
  if (marks.empty())
    return nullptr;
  auto clash = std::make_unique<VyrPolyClashInterf>(body.id, body.body, body.id, body.body);
  if (settings.fullResult)
    Fill(clash->GetFirstBodyMeshes(), body, marks, kCross, 0);
  return clash;
}

/*
 * Remeshes a triangle surface towards a local edge length by splitting, collapsing and flipping
 * edges and by smoothing vertices. The constructor copies the mesh into editable arrays, finds the
 * feature edges and gives each vertex a kind that decides how it may move; Run then repeats the
 * four passes, and Export writes the result compactly. New and moved vertices are projected back
 * onto _surface, which is built from the input mesh, so that shape errors do not pile up.
 * Triangles are never erased but marked in _alive, while _vertexTriangles lists only live ones.
 * _ring and _around are scratch buffers that many methods overwrite, so their content must not be
 * relied on across calls.
 */
#include "VyrRemeshWork.h"

#include "VyrMathConstants.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// At a local size of 3, edges longer than 4 are split and those shorter than 2.4 are collapsed.
constexpr double kLongRatio = 4.0 / 3.0;   // of the local size: an edge above it is split
constexpr double kShortRatio = 4.0 / 5.0;  // of the local size: an edge below it is collapsed
// A cosine of 0.5 is a turn of 60 degrees. TriangleNormal gives a zero vector for a triangle
// without area, whose product 0 falls below this, so edits that flatten a triangle are refused
// too.
constexpr double kNormalTurn = 0.5;        // least cosine between a triangle's normal before and after an edit
constexpr double kSmoothing = 0.5;         // share of the way to the neighbours' centre that a vertex moves
constexpr double kStraightLine = 30.0;     // degrees a border may turn at a sliding vertex when ridges are off

using Edge = VyrRemeshWork::Edge;

// Ridges and free borders of the input: edges whose dihedral angle exceeds the ridge angle, and
// edges of a single triangle that are not required.
std::vector<std::array<int, 2>> FindFeatures(const VyrRemeshMesh& input, const VyrRemeshSettings& settings)
{
  std::map<Edge, std::vector<int>> edges;
  for (int t = 0; t < static_cast<int>(input.triangles.size()); ++t)
    for (int k = 0; k < 3; ++k)
    {
      const auto& tri = input.triangles[static_cast<std::size_t>(t)];
      edges[VyrRemeshWork::Key(tri[static_cast<std::size_t>(k)], tri[static_cast<std::size_t>((k + 1) % 3)])].push_back(t);
    }
  std::set<Edge> required;
  for (const auto& e : input.requiredEdges)
    required.insert(VyrRemeshWork::Key(e[0], e[1]));
  const auto normal = [&](int t) {
    const auto& tri = input.triangles[static_cast<std::size_t>(t)];
    const VyrMathVector n = (input.vertices[tri[1]] - input.vertices[tri[0]]) ^ (input.vertices[tri[2]] - input.vertices[tri[0]]);
    return n.Norm() > 0.0 ? n / n.Norm() : n;
  };
  // -2 lies below any cosine, so with the ridge angle off no fold counts and only borders remain.
  // At 40 degrees the bound is 0.766, and a right-angled fold with cosine 0 is a feature.
  const double ridgeCosine = settings.ridgeAngle > 0.0 ? std::cos(settings.ridgeAngle * VyrPI / 180.0) : -2.0;
  std::vector<std::array<int, 2>> features;
  for (const auto& [edge, triangles] : edges)
  {
    // Required edges are kept by their own set, and their ends are locked whatever the features
    // say.
    if (required.count(edge))
      continue;
    bool feature = triangles.size() == 1;
    if (triangles.size() == 2)
    {
      // Neighbours that run the edge the same way are not oriented alike: compare up to sign.
      const auto& t0 = input.triangles[static_cast<std::size_t>(triangles[0])];
      const auto& t1 = input.triangles[static_cast<std::size_t>(triangles[1])];
      const auto runs = [&](const std::array<int, 3>& t) {
        for (int k = 0; k < 3; ++k)
          if (t[static_cast<std::size_t>(k)] == edge.first && t[static_cast<std::size_t>((k + 1) % 3)] == edge.second)
            return true;
        return false;
      };
      // Triangles that are oriented alike run their shared edge in opposite directions, so equal
      // runs mean that one normal has to be reversed before comparing.
      const double sign = runs(t0) == runs(t1) ? -1.0 : 1.0;
      feature = sign * (normal(triangles[0]) * normal(triangles[1])) < ridgeCosine;
    }
    if (feature)
      features.push_back({edge.first, edge.second});
  }
  return features;
}
}  // namespace

// The constructor uses these indices unchecked, so a mesh that fails here must not reach it.
// Besides bad indices and repeated corners, this rejects an edge with more than two triangles,
// since the edits work with one or two.
bool VyrRemeshWork::IsSound(const VyrRemeshMesh& input)
{
  const int n = static_cast<int>(input.vertices.size());
  if (n == 0 || input.triangles.empty())
    return false;
  std::map<std::pair<int, int>, int> uses;
  for (const auto& t : input.triangles)
  {
    for (int v : t)
      if (v < 0 || v >= n)
        return false;
    if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0])
      return false;
    for (int k = 0; k < 3; ++k)
      if (++uses[Key(t[static_cast<std::size_t>(k)], t[static_cast<std::size_t>((k + 1) % 3)])] > 2)
        return false;
  }
  // uses doubles as the set of existing edges: a required edge has to be a side of some triangle.
  for (const auto& e : input.requiredEdges)
    if (e[0] < 0 || e[0] >= n || e[1] < 0 || e[1] >= n || !uses.count(Key(e[0], e[1])))
      return false;
  return true;
}

VyrRemeshWork::VyrRemeshWork(const VyrRemeshMesh& input, const VyrRemeshSettings& settings)
  : _settings(settings), _surface(input.vertices, input.triangles, FindFeatures(input, settings))
{
  // A bound that is not positive gets a default: a target of 2 gives a minimum of 0.2 and a
  // maximum of 2. This must precede ComputeSizes, which takes both as they are.
  if (!(_settings.minSize > 0.0))
    _settings.minSize = 0.1 * _settings.targetSize;
  if (!(_settings.maxSize > 0.0))
    _settings.maxSize = _settings.targetSize;
  _surface.ComputeSizes(_settings.targetSize, _settings.minSize, _settings.maxSize, _settings.sag, _settings.gradation);

  _positions = input.vertices;
  _dead.assign(_positions.size(), false);
  _kinds.assign(_positions.size(), Kind::Free);
  _vertexTriangles.resize(_positions.size());
  // Needs the sizes computed above; before that call the surface would answer 1.0 for each vertex.
  for (int v = 0; v < static_cast<int>(_positions.size()); ++v)
  {
    _origins.push_back(v);
    double size = _settings.targetSize;
    _surface.Project(_positions[static_cast<std::size_t>(v)], &size);
    _sizes.push_back(size);
  }
  // The triangles must be in place before the kinds are set, as FeatureDegree and IsCorner walk
  // the neighbours through them.
  for (const auto& t : input.triangles)
    AddTriangle(t[0], t[1], t[2]);
  for (const auto& e : input.requiredEdges)
    _required.insert(Key(e[0], e[1]));
  for (const auto& f : FindFeatures(input, settings))
    _features.insert(Key(f[0], f[1]));

  // Both ends of every required edge are locked, and Collapse relies on this when it removes a
  // vertex.
  for (const Edge& e : _required)
    _kinds[e.first] = _kinds[e.second] = Kind::Locked;
  for (int v = 0; v < static_cast<int>(_positions.size()); ++v)
  {
    if (_kinds[v] == Kind::Locked)
      continue;
    // Two feature edges make a point on a line, which may slide unless it is a corner. One is the
    // end of a line and three or more a junction, so these are locked; none leaves the vertex
    // free.
    const int degree = FeatureDegree(v);
    if (degree == 2)
      _kinds[v] = IsCorner(v) ? Kind::Locked : Kind::Ridge;
    else if (degree > 0)
      _kinds[v] = Kind::Locked;
  }
  // A vertex that no triangle uses stays where it is and is not written out.
  for (int v = 0; v < static_cast<int>(_positions.size()); ++v)
    if (_vertexTriangles[v].empty())
      _dead[v] = true;
}

bool VyrRemeshWork::IsCorner(int v) const
{
  // Where a line of features turns by more than the ridge angle, the vertex stays: sliding it
  // would cut the corner.
  std::vector<int> ends;
  Neighbours(v, _ring);
  for (int n : _ring)
    if (_features.count(Key(v, n)))
      ends.push_back(n);
  if (ends.size() != 2)
    return true;
  const VyrMathVector in = _positions[v] - _positions[ends[0]], out = _positions[ends[1]] - _positions[v];
  const double lengths = in.Norm() * out.Norm();
  if (lengths <= 0.0)
    return true;
  const double angle = _settings.ridgeAngle > 0.0 ? _settings.ridgeAngle : kStraightLine;
  // A straight line has cosine 1. With a ridge angle of 40 degrees the bound is 0.766: a turn of
  // 30 degrees (0.866) may slide, one of 60 (0.5) is a corner.
  return (in * out) / lengths < std::cos(angle * VyrPI / 180.0);
}

int VyrRemeshWork::FeatureDegree(int v) const
{
  int degree = 0;
  Neighbours(v, _ring);
  for (int n : _ring)
    if (_features.count(Key(v, n)))
      ++degree;
  return degree;
}

// Indices only grow and are not reused, so a stored triangle index never comes to mean another
// triangle. The corner order is kept, and with it the orientation.
int VyrRemeshWork::AddTriangle(int a, int b, int c)
{
  const int t = static_cast<int>(_triangles.size());
  _triangles.push_back({a, b, c});
  _alive.push_back(true);
  for (int v : {a, b, c})
    _vertexTriangles[v].push_back(t);
  return t;
}

// The corners stay readable in _triangles, but the lists of all three vertices change. A caller
// that loops over such a list must therefore work on a copy.
void VyrRemeshWork::KillTriangle(int t)
{
  _alive[t] = false;
  for (int v : _triangles[t])
  {
    auto& list = _vertexTriangles[v];
    list.erase(std::remove(list.begin(), list.end(), t), list.end());
  }
}

std::vector<int> VyrRemeshWork::EdgeTriangles(int a, int b) const
{
  std::vector<int> result;
  EdgeTriangles(a, b, result);
  return result;
}

void VyrRemeshWork::EdgeTriangles(int a, int b, std::vector<int>& around) const
{
  around.clear();
  for (int t : _vertexTriangles[a])
  {
    const auto& tri = _triangles[t];
    if (tri[0] == b || tri[1] == b || tri[2] == b)
      around.push_back(t);
  }
}

bool VyrRemeshWork::HasEdge(int a, int b) const
{
  for (int t : _vertexTriangles[a])
  {
    const auto& tri = _triangles[t];
    if (tri[0] == b || tri[1] == b || tri[2] == b)
      return true;
  }
  return false;
}

std::vector<int> VyrRemeshWork::Neighbours(int v) const
{
  std::vector<int> result;
  Neighbours(v, result);
  return result;
}

// A closed fan of six triangles gives six neighbours, an open fan of three gives four. They come
// in the order of the triangle list, not around the vertex.
void VyrRemeshWork::Neighbours(int v, std::vector<int>& ring) const
{
  ring.clear();
  for (int t : _vertexTriangles[v])
    for (int w : _triangles[t])
      if (w != v && std::find(ring.begin(), ring.end(), w) == ring.end())
        ring.push_back(w);
}

int VyrRemeshWork::Valence(int v) const
{
  Neighbours(v, _ring);
  return static_cast<int>(_ring.size());
}

// -1 means that the triangle has no corner other than a and b.
int VyrRemeshWork::Third(int t, int a, int b) const
{
  for (int w : _triangles[t])
    if (w != a && w != b)
      return w;
  return -1;
}

bool VyrRemeshWork::Oriented(int t, int a, int b) const
{
  const auto& tri = _triangles[t];
  for (int k = 0; k < 3; ++k)
    if (tri[static_cast<std::size_t>(k)] == a && tri[static_cast<std::size_t>((k + 1) % 3)] == b)
      return true;
  return false;
}

VyrMathVector VyrRemeshWork::TriangleNormal(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c) const
{
  const VyrMathVector n = (b - a) ^ (c - a);
  const double norm = n.Norm();
  return norm > 0.0 ? n / norm : VyrMathVector(0.0, 0.0, 0.0);
}

// The cross products are summed at full length, so larger triangles weigh more. If they cancel out
// or there are no triangles, the normal of the input surface stands in.
VyrMathVector VyrRemeshWork::Normal(int v) const
{
  VyrMathVector sum(0.0, 0.0, 0.0);
  for (int t : _vertexTriangles[v])
  {
    const auto& tri = _triangles[t];
    sum += (_positions[tri[1]] - _positions[tri[0]]) ^ (_positions[tri[2]] - _positions[tri[0]]);
  }
  return sum.Norm() > 0.0 ? sum / sum.Norm() : _surface.Normal(_positions[v]);
}

// The finer end decides, so an edge that leads into a fine region is judged by the small size.
double VyrRemeshWork::EdgeSize(int a, int b) const { return std::min(_sizes[a], _sizes[b]); }

// Position and size are set together to keep them consistent. The kind must be known already,
// because it chooses between the ridge lines and the whole surface.
void VyrRemeshWork::Place(int v, const VyrMathPoint& p)
{
  double size = _settings.targetSize;
  _positions[v] = _kinds[v] == Kind::Ridge ? _surface.ProjectOnRidge(p, &size) : _surface.Project(p, &size);
  _sizes[v] = size;
}

// The list is a snapshot: callers may edit the mesh while they walk it, but later entries may by
// then name edges that are gone.
std::vector<Edge> VyrRemeshWork::Edges() const
{
  // Every side once, in the order of their keys.
  std::vector<Edge> edges;
  edges.reserve(3 * _triangles.size());
  for (int t = 0; t < static_cast<int>(_triangles.size()); ++t)
    if (_alive[t])
      for (int k = 0; k < 3; ++k)
        edges.push_back(Key(_triangles[t][static_cast<std::size_t>(k)], _triangles[t][static_cast<std::size_t>((k + 1) % 3)]));
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

std::vector<std::array<int, 3>> VyrRemeshWork::Triangles() const
{
  std::vector<std::array<int, 3>> result;
  for (int t = 0; t < static_cast<int>(_triangles.size()); ++t)
    if (_alive[t])
      result.push_back(_triangles[t]);
  return result;
}

bool VyrRemeshWork::Split(int a, int b)
{
  const Edge edge = Key(a, b);
  if (_required.count(edge))
    return false;
  const std::vector<int> around = EdgeTriangles(a, b);
  if (around.empty() || around.size() > 2)
    return false;
  const bool feature = _features.count(edge) > 0;

  // The arrays per vertex grow in step, and all of them need their entry for m before Place or
  // AddTriangle uses it.
  const int m = static_cast<int>(_positions.size());
  _positions.push_back(VyrMathPoint::Middle(_positions[a], _positions[b]));
  _sizes.push_back(EdgeSize(a, b));
  // -1 marks a vertex that has no counterpart in the input.
  _origins.push_back(-1);
  _kinds.push_back(feature ? Kind::Ridge : Kind::Free);
  _dead.push_back(false);
  _vertexTriangles.emplace_back();
  Place(m, _positions[m]);

  // Each triangle becomes two with the same winding: (a, b, c) turns into (a, m, c) and (m, b, c),
  // while one that runs b to a starts from b instead. An inner edge thus turns two triangles into
  // four.
  for (int t : around)
  {
    const int c = Third(t, a, b);
    const bool forward = Oriented(t, a, b);
    KillTriangle(t);
    if (forward)
      AddTriangle(a, m, c), AddTriangle(m, b, c);
    else
      AddTriangle(b, m, c), AddTriangle(m, a, c);
  }
  // Both halves take over the feature mark; otherwise m would be a ridge vertex without a ridge,
  // and a later Flip could remove the line.
  if (feature)
  {
    _features.erase(edge);
    _features.insert(Key(a, m));
    _features.insert(Key(m, b));
  }
  return true;
}

// Merges remove into keep, which does not move. All checks come before the first change, so a
// return of false leaves the mesh as it was.
bool VyrRemeshWork::Collapse(int keep, int remove)
{
  const Edge edge = Key(keep, remove);
  if (_required.count(edge) || _kinds[remove] == Kind::Locked)
    return false;
  const bool feature = _features.count(edge) > 0;
  // A ridge vertex goes only along its ridge; a free edge between two feature vertices would pinch.
  if (_kinds[remove] == Kind::Ridge && !feature)
    return false;
  const std::vector<int> around = EdgeTriangles(keep, remove);
  if (around.empty() || around.size() > 2)
    return false;

  // Link condition: the two ends share exactly the vertices opposite the edge.
  std::vector<int> opposite;
  for (int t : around)
    opposite.push_back(Third(t, keep, remove));
  std::vector<int> common;
  const std::vector<int> keepRing = Neighbours(keep);
  for (int w : Neighbours(remove))
    if (std::find(keepRing.begin(), keepRing.end(), w) != keepRing.end())
      common.push_back(w);
  // An inner edge must have exactly two common neighbours and a border edge one. A further one
  // would leave two different triangles' sides lying on the same edge after the merge.
  if (common.size() != opposite.size())
    return false;

  const VyrMathPoint target = _positions[keep];
  // Sides that would become longer than this are refused, as SplitLong would otherwise tend to cut
  // them again. For a size of 3 at keep the limit is 4.
  const double limit = kLongRatio * _sizes[keep];
  for (int t : _vertexTriangles[remove])
  {
    // The triangles on the edge itself disappear, so only the others have to pass the tests.
    if (std::find(around.begin(), around.end(), t) != around.end())
      continue;
    auto tri = _triangles[t];
    const VyrMathVector before = TriangleNormal(_positions[tri[0]], _positions[tri[1]], _positions[tri[2]]);
    for (int& w : tri)
      if (w == remove)
        w = keep;
    const VyrMathVector after = TriangleNormal(_positions[tri[0]], _positions[tri[1]], _positions[tri[2]]);
    if (before * after < kNormalTurn)
      return false;
    for (int w : tri)
      if (w != keep && target.DistanceTo(_positions[w]) > limit)
        return false;
  }
  // The triangles of a feature vertex may not lose the feature edge that they border.
  for (int t : around)
  {
    const int c = Third(t, keep, remove);
    if (_features.count(Key(remove, c)) && _features.count(Key(keep, c)))
      return false;
  }

  // These go first, so that the list of remove then holds only triangles that survive; rewriting
  // one of these would name keep twice.
  for (int t : around)
    KillTriangle(t);
  // A copy, because KillTriangle shortens the list and AddTriangle would otherwise work against
  // the loop.
  const std::vector<int> moved = _vertexTriangles[remove];
  for (int t : moved)
  {
    auto tri = _triangles[t];
    KillTriangle(t);
    for (int& w : tri)
      if (w == remove)
        w = keep;
    AddTriangle(tri[0], tri[1], tri[2]);
  }
  // Feature edges at remove are handed to keep, except the collapsed one. The required set needs
  // no such step: remove is not locked, so no required edge ends there.
  std::vector<Edge> renamed;
  for (auto it = _features.begin(); it != _features.end();)
    if (it->first == remove || it->second == remove)
    {
      const int other = it->first == remove ? it->second : it->first;
      if (other != keep)
        renamed.push_back(Key(keep, other));
      it = _features.erase(it);
    }
    else
      ++it;
  _features.insert(renamed.begin(), renamed.end());
  _dead[remove] = true;
  return true;
}

bool VyrRemeshWork::Flip(int a, int b)
{
  const Edge edge = Key(a, b);
  if (_required.count(edge) || _features.count(edge))
    return false;
  EdgeTriangles(a, b, _around);
  if (_around.size() != 2)
    return false;
  int t1 = _around[0], t2 = _around[1];
  // From here t1 runs a to b and t2 runs b to a. Two triangles that run the edge the same way are
  // refused, since the new pair could not match both.
  if (!Oriented(t1, a, b))
    std::swap(t1, t2);
  if (!Oriented(t1, a, b) || !Oriented(t2, b, a))
    return false;
  const int c = Third(t1, a, b), d = Third(t2, a, b);
  // An existing edge c-d would end up with too many triangles.
  if (c == d || HasEdge(c, d))
    return false;

  // The ideal is six neighbours for a free vertex and four for one on a feature or locked. If a
  // and b have seven and c and d five, all free, the squared error falls from 4 to 0. Demanding a
  // real drop keeps an edge from flipping back and forth.
  const auto target = [&](int v) { return _kinds[v] == Kind::Free ? 6 : 4; };
  const auto deviation = [&](int v, int valence, int change) {
    const int off = valence + change - target(v);
    return off * off;
  };
  const int va = Valence(a), vb = Valence(b), vc = Valence(c), vd = Valence(d);
  const int before = deviation(a, va, 0) + deviation(b, vb, 0) + deviation(c, vc, 0) + deviation(d, vd, 0);
  const int after = deviation(a, va, -1) + deviation(b, vb, -1) + deviation(c, vc, 1) + deviation(d, vd, 1);
  if (after >= before)
    return false;

  const VyrMathVector n1 = TriangleNormal(_positions[a], _positions[b], _positions[c]);
  const VyrMathVector n2 = TriangleNormal(_positions[b], _positions[a], _positions[d]);
  const VyrMathVector m1 = TriangleNormal(_positions[a], _positions[d], _positions[c]);
  const VyrMathVector m2 = TriangleNormal(_positions[b], _positions[c], _positions[d]);
  // The mean is not normalised, so its length appears on both sides of the comparison. Both new
  // triangles must face roughly as the old pair did and also agree with each other.
  const VyrMathVector mean = n1 + n2;
  if (m1 * mean < kNormalTurn * mean.Norm() || m2 * mean < kNormalTurn * mean.Norm() || m1 * m2 < kNormalTurn)
    return false;

  KillTriangle(t1);
  KillTriangle(t2);
  // The new triangles run c-d in opposite directions and keep the direction of the four outer
  // sides.
  AddTriangle(a, d, c);
  AddTriangle(b, c, d);
  return true;
}

void VyrRemeshWork::Relax(int v)
{
  if (_dead[v] || _kinds[v] == Kind::Locked)
    return;
  Neighbours(v, _ring);
  if (_ring.empty())
    return;
  VyrMathVector centre(0.0, 0.0, 0.0);
  int count = 0;
  // A ridge vertex averages only its neighbours along the feature, otherwise the surface beside it
  // would pull it off the line.
  for (int w : _ring)
    if (_kinds[v] == Kind::Free || _features.count(Key(v, w)))
      centre += _positions[w].AsVector(), ++count;
  if (count == 0)
    return;
  centre = centre / count;
  VyrMathVector step = centre - _positions[v].AsVector();
  if (_kinds[v] == Kind::Free)
  {
    // Removing the part along the normal leaves a move within the surface; it evens out the
    // spacing without flattening bulges.
    const VyrMathVector n = Normal(v);
    step -= n * (step * n);
  }
  const VyrMathPoint old = _positions[v];
  const double oldSize = _sizes[v];
  std::vector<VyrMathVector> before;
  for (int t : _vertexTriangles[v])
    before.push_back(TriangleNormal(_positions[_triangles[t][0]], _positions[_triangles[t][1]], _positions[_triangles[t][2]]));
  Place(v, old + step * kSmoothing);
  // Place leaves the triangle lists alone, so before[i] still belongs to entry i. One triangle
  // that turns too far undoes the whole move, size included.
  for (std::size_t i = 0; i < before.size(); ++i)
  {
    const auto& tri = _triangles[_vertexTriangles[v][i]];
    if (TriangleNormal(_positions[tri[0]], _positions[tri[1]], _positions[tri[2]]) * before[i] < kNormalTurn)
    {
      _positions[v] = old;
      _sizes[v] = oldSize;
      return;
    }
  }
}

void VyrRemeshWork::SplitLong()
{
  // Each pass splits the edges then too long; the sizes are bounded below, so this ends.
  for (int pass = 0; pass < 16; ++pass)
  {
    // Only successful splits count, so a long required edge, which Split refuses, does not keep
    // the passes going. Halves made in this pass are measured in the next.
    bool split = false;
    for (const auto& [a, b] : Edges())
      if (_positions[a].DistanceTo(_positions[b]) > kLongRatio * EdgeSize(a, b) && Split(a, b))
        split = true;
    if (!split)
      break;
  }
}

void VyrRemeshWork::CollapseShort()
{
  for (const auto& [a, b] : Edges())
  {
    // An earlier collapse in this sweep may have removed an end or the edge itself.
    if (_dead[a] || _dead[b] || !HasEdge(a, b))
      continue;
    // Lengths are measured now rather than when the list was made, because collapses change them.
    // If the preferred direction below is refused, the opposite one is tried; among ends of equal
    // kind the lower index is kept first.
    if (_positions[a].DistanceTo(_positions[b]) >= kShortRatio * EdgeSize(a, b))
      continue;
    // Keep the more constrained end.
    if (_kinds[b] > _kinds[a] || (_kinds[a] == _kinds[b] && b < a))
      Collapse(b, a) || Collapse(a, b);
    else
      Collapse(a, b) || Collapse(b, a);
  }
}

void VyrRemeshWork::Equalize()
{
  // Edges that an earlier flip removed need no check here, as Flip finds no two triangles for them
  // and returns.
  for (const auto& [a, b] : Edges())
    Flip(a, b);
}

void VyrRemeshWork::Smooth()
{
  // Vertices move in place, so later ones already see the new positions of earlier ones; the
  // result depends on the vertex order.
  for (int v = 0; v < static_cast<int>(_positions.size()); ++v)
    Relax(v);
}

void VyrRemeshWork::Run()
{
  for (int i = 0; i < _settings.iterations; ++i)
  {
    // Splitting and collapsing set the edge lengths, flipping then repairs the neighbour counts
    // they upset, and smoothing spreads the vertices over the new connections.
    SplitLong();
    CollapseShort();
    Equalize();
    Smooth();
  }
  // The last smoothing may have opened flips that the normal tests refused before. With no
  // iterations this is the only pass.
  Equalize();
}

void VyrRemeshWork::Export(VyrRemeshMesh& output) const
{
  output = VyrRemeshMesh();
  // 0 first marks a used vertex, then the next loop replaces it by its final number in ascending
  // order: if only 0, 2 and 5 are used, they become 0, 1 and 2. Vertices left without triangles
  // keep -1 and are dropped.
  std::vector<int> number(_positions.size(), -1);
  for (int t = 0; t < static_cast<int>(_triangles.size()); ++t)
    if (_alive[t])
      for (int v : _triangles[t])
        if (number[v] < 0)
          number[v] = 0;
  for (int v = 0; v < static_cast<int>(_positions.size()); ++v)
    if (number[v] == 0)
    {
      number[v] = static_cast<int>(output.vertices.size());
      output.vertices.push_back(_positions[v]);
      output.origins.push_back(_origins[v]);
    }
  for (int t = 0; t < static_cast<int>(_triangles.size()); ++t)
    if (_alive[t])
      output.triangles.push_back({number[_triangles[t][0]], number[_triangles[t][1]], number[_triangles[t][2]]});
}

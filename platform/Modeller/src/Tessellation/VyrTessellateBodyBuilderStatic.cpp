#include "VyrTessellateBodyBuilderStatic.h"

#include "VyrBody.h"
#include "VyrBodyAccess.h"
#include "VyrBoundaryIterator.h"
#include "VyrCellShape.h"
#include "VyrEdge.h"
#include "VyrEdgeCut.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrKernelMeshing.h"
#include "VyrPolyMeshImpl.h"
#include "VyrPvqTessBody.h"
#include "VyrScopeExit.h"
#include "VyrSurface.h"
#include "VyrTessellateParam.h"
#include "VyrVertex.h"

#include <BRepAdaptor_Curve.hxx>
#include <IMeshTools_Parameters.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gp_Vec.hxx>
#include <initializer_list>
#include <map>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
constexpr double kDefaultAngle = 0.5;               // radians, when the parameters give none
constexpr int kMostEdgeSplits = 24;                 // halvings of one edge segment
constexpr int kMostFacePasses = 40;                 // passes of side splitting on a face
constexpr int kFlipSweeps = 4;                      // sweeps of flips after each pass
constexpr std::size_t kMostTriangles = 20'000'000;  // a face never grows past this

bool gLookAtEverySide = false;

struct Limits
{
  double sag = 0.0;
  double step = 0.0;  // 0: none
  double angle = kDefaultAngle;
};

// The points of an edge, from its start vertex to its end vertex.
struct EdgePolyline
{
  std::vector<double> parameters;
  std::vector<gp_Pnt> points;
  // For each segment of the kernel's cut (k, k + 1), the parameters inserted inside it.
  std::vector<std::vector<double>> inserted;
  bool fromKernel = false;
};

gp_Pnt VertexPoint(const VyrVertex* vertex, const gp_Pnt& fallback)
{
  double xyz[3];
  return vertex && vertex->GetPoint(xyz) ? gp_Pnt(xyz[0], xyz[1], xyz[2]) : fallback;
}

// Splits the segment [t0, t1] of a curve until each piece keeps to the sag and the step; appends
// the inner parameters in order.
void SplitSegment(const Handle(Geom_Curve) & curve, double t0, const gp_Pnt& p0, double t1, const gp_Pnt& p1,
                  const Limits& limits, int depth, std::vector<double>& inner)
{
  const double tm = 0.5 * (t0 + t1);
  const gp_Pnt pm = curve->Value(tm);
  const gp_Pnt chordMiddle((p0.XYZ() + p1.XYZ()) * 0.5);
  const bool tooLong = limits.step > 0.0 && p0.Distance(p1) > limits.step;
  const bool tooFar = pm.Distance(chordMiddle) > limits.sag;
  if (depth >= kMostEdgeSplits || (!tooLong && !tooFar))
    return;
  SplitSegment(curve, t0, p0, tm, pm, limits, depth + 1, inner);
  inner.push_back(tm);
  SplitSegment(curve, tm, pm, t1, p1, limits, depth + 1, inner);
}

// Where the tessellation puts each vertex: at its point, or at the point of the vertex it was
// joined with when the kernel's mesh of a face gave both one node (vertices closer than its
// resolution, at the ends of a tiny edge).
class VertexPlaces
{
public:
  void Join(std::uint32_t a, std::uint32_t b)
  {
    a = Find(a);
    b = Find(b);
    if (a != b)
      _parent[std::max(a, b)] = std::min(a, b);
  }
  std::uint32_t Find(std::uint32_t tag) const
  {
    auto found = _parent.find(tag);
    while (found != _parent.end() && found->second != tag)
    {
      tag = found->second;
      found = _parent.find(tag);
    }
    return tag;
  }
  gp_Pnt PointOf(const VyrVertex* vertex, const gp_Pnt& fallback) const
  {
    if (!vertex)
      return fallback;
    const std::uint32_t kept = Find(vertex->GetPersistentTag());
    const auto* place = kept == vertex->GetPersistentTag() || !vertex->GetBody()
                            ? vertex
                            : static_cast<const VyrVertex*>(vertex->GetBody()->FindCellFromTag(kept));
    return VertexPoint(place, fallback);
  }

private:
  std::map<std::uint32_t, std::uint32_t> _parent;  // a joined vertex to one of smaller tag
};

// Refines a cut of an edge given by its parameters, fixing the ends on the vertices.
void Refine(const VyrEdge& edge, const Handle(Geom_Curve) & curve, EdgePolyline& line, const Limits& limits,
            const VertexPlaces& places)
{
  const std::size_t count = line.parameters.size();
  line.points.resize(count);
  for (std::size_t k = 0; k < count; ++k)
    line.points[k] = curve->Value(line.parameters[k]);
  line.points.front() = places.PointOf(edge.GetVertex(0), line.points.front());
  line.points.back() = places.PointOf(edge.GetVertex(1), line.points.back());

  line.inserted.assign(count - 1, {});
  std::vector<double> parameters{line.parameters.front()};
  std::vector<gp_Pnt> points{line.points.front()};
  for (std::size_t k = 0; k + 1 < count; ++k)
  {
    SplitSegment(curve, line.parameters[k], line.points[k], line.parameters[k + 1], line.points[k + 1],
                 limits, 0, line.inserted[k]);
    for (double t : line.inserted[k])
    {
      parameters.push_back(t);
      points.push_back(curve->Value(t));
    }
    parameters.push_back(line.parameters[k + 1]);
    points.push_back(line.points[k + 1]);
  }
  line.parameters = std::move(parameters);
  line.points = std::move(points);
}

// The cut of an edge that no face gives: by the kernel's tangential deflection.
EdgePolyline CutAlone(const VyrEdge& edge, const Limits& limits, const VertexPlaces& places = VertexPlaces())
{
  EdgePolyline line;
  const TopoDS_Edge& kernelEdge = TopoDS::Edge(edge.GetShape().shape);
  double first = 0.0, last = 0.0;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(kernelEdge, first, last);
  if (curve.IsNull())
    return line;
  BRepAdaptor_Curve adaptor(kernelEdge);
  GCPnts_TangentialDeflection cut(adaptor, limits.angle, limits.sag, 2);
  for (int i = 1; i <= cut.NbPoints(); ++i)
    line.parameters.push_back(cut.Parameter(i));
  if (line.parameters.size() < 2)
    line.parameters = {first, last};
  std::sort(line.parameters.begin(), line.parameters.end());
  line.parameters.front() = first;
  line.parameters.back() = last;
  Refine(edge, curve, line, limits, places);
  line.inserted.clear();
  return line;
}

// Sorts keys in increasing order, as std::sort would, by their bytes from the lowest,
// skipping the bytes that all keys share (node numbers rarely fill their 32 bits).
void SortKeys(std::vector<std::uint64_t>& keys)
{
  constexpr std::size_t kFewKeys = 64;  // below this a comparison sort is quicker
  if (keys.size() < kFewKeys)
  {
    std::sort(keys.begin(), keys.end());
    return;
  }
  constexpr int kDigitBits = 8;
  constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
  std::uint64_t any = 0, all = ~std::uint64_t{0};
  for (std::uint64_t key : keys)
  {
    any |= key;
    all &= key;
  }
  std::vector<std::uint64_t> scratch(keys.size());
  std::vector<std::uint32_t> counts(kDigits);
  for (int shift = 0; shift < 64; shift += kDigitBits)
  {
    if ((((any ^ all) >> shift) & (kDigits - 1)) == 0)
      continue;  // the same digit in every key
    std::fill(counts.begin(), counts.end(), 0);
    for (std::uint64_t key : keys)
      ++counts[(key >> shift) & (kDigits - 1)];
    std::uint32_t start = 0;
    for (std::uint32_t& count : counts)
      start += std::exchange(count, start);
    for (std::uint64_t key : keys)
      scratch[counts[(key >> shift) & (kDigits - 1)]++] = key;
    keys.swap(scratch);
  }
}

std::uint64_t SideKey(int a, int b)
{
  if (a > b)
    std::swap(a, b);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// The triangles on one side, in the order they came. Nearly every side has one or two, held in
// place; a side of more (a non-manifold one) holds them all on the heap.
class SideTriangles
{
public:
  std::size_t size() const { return _count; }
  int operator[](std::size_t i) const { return data()[i]; }
  const int* begin() const { return data(); }
  const int* end() const { return data() + _count; }

  void push_back(int t)
  {
    if (_count < _inPlace.size())
      _inPlace[_count] = t;
    else
    {
      if (_count == _inPlace.size())
        _onHeap.assign(_inPlace.begin(), _inPlace.end());
      _onHeap.push_back(t);
    }
    ++_count;
  }
  // Removes every occurrence of t, keeping the order of the others.
  void Remove(int t)
  {
    if (_count > _inPlace.size())
    {
      _onHeap.erase(std::remove(_onHeap.begin(), _onHeap.end(), t), _onHeap.end());
      _count = _onHeap.size();
      if (_count <= _inPlace.size())
      {
        std::copy(_onHeap.begin(), _onHeap.end(), _inPlace.begin());
        _onHeap.clear();
      }
      return;
    }
    _count = static_cast<std::size_t>(std::remove(_inPlace.begin(), _inPlace.begin() + _count, t) -
                                      _inPlace.begin());
  }

private:
  const int* data() const { return _count > _inPlace.size() ? _onHeap.data() : _inPlace.data(); }

  std::array<int, 2> _inPlace{};
  std::vector<int> _onHeap;  // all of them, when more than fit in place
  std::size_t _count = 0;
};

// A map from side keys to values, in one array probed in turn from the key's home slot: a side is
// found in one or two steps, with no node of its own on the heap. Finding returns null when the key
// is absent; adding a key may move every value.
template <class Value>
class SideTable
{
public:
  struct Slot
  {
    std::uint64_t first = kEmpty;
    Value second{};
  };

  class Iterator
  {
  public:
    Iterator(const Slot* at, const Slot* end) : _at(at), _end(end) { Skip(); }
    const Slot& operator*() const { return *_at; }
    Iterator& operator++()
    {
      ++_at;
      Skip();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return _at != other._at; }

  private:
    void Skip()
    {
      while (_at != _end && _at->first == kEmpty)
        ++_at;
    }
    const Slot* _at;
    const Slot* _end;
  };

  Iterator begin() const { return {_slots.data(), _slots.data() + _slots.size()}; }
  Iterator end() const { return {_slots.data() + _slots.size(), _slots.data() + _slots.size()}; }
  std::size_t size() const { return _count; }

  void clear()
  {
    _slots.clear();
    _count = 0;
  }
  void reserve(std::size_t count)
  {
    std::size_t capacity = kSmallest;
    while (capacity * kLoadOver < count * kLoadUnder)
      capacity *= 2;
    if (capacity > _slots.size())
      Rehash(capacity);
  }

  Slot* find(std::uint64_t key)
  {
    if (_slots.empty())
      return nullptr;
    for (std::size_t at = Home(key);; at = (at + 1) & Mask())
    {
      if (_slots[at].first == key)
        return &_slots[at];
      if (_slots[at].first == kEmpty)
        return nullptr;
    }
  }
  std::size_t count(std::uint64_t key) { return find(key) ? 1 : 0; }

  Value& operator[](std::uint64_t key)
  {
    if (Slot* found = find(key))
      return found->second;
    if ((_count + 1) * kLoadUnder > _slots.size() * kLoadOver)
      Rehash(std::max(kSmallest, 2 * _slots.size()));
    std::size_t at = Home(key);
    while (_slots[at].first != kEmpty)
      at = (at + 1) & Mask();
    _slots[at].first = key;
    ++_count;
    return _slots[at].second;
  }

  // Removes the slot that find gave; the keys after it that would no longer be found move back.
  void erase(Slot* slot)
  {
    std::size_t hole = static_cast<std::size_t>(slot - _slots.data());
    for (std::size_t at = (hole + 1) & Mask(); _slots[at].first != kEmpty; at = (at + 1) & Mask())
    {
      const std::size_t home = Home(_slots[at].first);
      // The key stays where it is when its home lies cyclically after the hole, up to it.
      const bool stays = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
      if (stays)
        continue;
      _slots[hole] = std::move(_slots[at]);
      hole = at;
    }
    _slots[hole] = Slot();
    --_count;
  }

private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};  // no side has this key
  static constexpr std::size_t kSmallest = 16;
  static constexpr std::size_t kLoadOver = 2, kLoadUnder = 3;  // at most two thirds full

  std::size_t Mask() const { return _slots.size() - 1; }
  std::size_t Home(std::uint64_t key) const
  {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
  }
  void Rehash(std::size_t capacity)
  {
    std::vector<Slot> old(capacity);
    old.swap(_slots);
    for (Slot& slot : old)
      if (slot.first != kEmpty)
      {
        std::size_t at = Home(slot.first);
        while (_slots[at].first != kEmpty)
          at = (at + 1) & Mask();
        _slots[at] = std::move(slot);
      }
  }

  std::vector<Slot> _slots;  // a power of two of them
  std::size_t _count = 0;
};

// The mesh of one face while it is refined: nodes in 3D and in the face's scaled parameters.
class FaceMesh
{
public:
  std::vector<gp_Pnt> xyz;
  std::vector<gp_Pnt2d> uv;  // scaled
  std::vector<std::array<int, 3>> triangles;

  // Marks the side (a, b) as lying on one of the face's edges: it is never split nor flipped.
  void FixSide(int a, int b)
  {
    _fixedSides.insert(SideKey(a, b));
    for (int node : {a, b})
    {
      const auto at = static_cast<std::size_t>(node);
      if (at >= _onFixedSide.size())
        _onFixedSide.resize(at + 1, 0);
      _onFixedSide[at] = 1;
    }
  }
  // Most sides have an inner node, which settles the question without a look into the set.
  bool IsFixed(std::uint64_t key) const
  {
    const auto a = static_cast<std::size_t>(key >> 32), b = static_cast<std::size_t>(key & 0xffffffffu);
    return a < _onFixedSide.size() && b < _onFixedSide.size() && _onFixedSide[a] && _onFixedSide[b] &&
           _fixedSides.count(key);
  }

  int AddNode(const gp_Pnt& point, const gp_Pnt2d& parameter)
  {
    xyz.push_back(point);
    uv.push_back(parameter);
    return static_cast<int>(xyz.size()) - 1;
  }

  // A side found not to flip, with the two triangles on it as they were then: while neither changes,
  // nor any node moves, the side stays as it is, and the angles need not be measured again. A
  // triangle's version only grows, so the mark can never match again once a triangle has changed.
  struct KeptSide
  {
    int first = -1;
    int second = -1;
    std::uint32_t firstVersion = 0;
    std::uint32_t secondVersion = 0;

    bool operator==(const KeptSide&) const = default;
  };
  struct Side
  {
    SideTriangles triangles;
    KeptSide kept;  // first = -1: not found to stay
  };

  // The triangles on each side, kept up to date by Fan and Split once built.
  SideTable<Side> sides;

  void BuildSides()
  {
    sides.clear();
    _changed.clear();
    sides.reserve(triangles.size() * 2);
    for (std::size_t t = 0; t < triangles.size(); ++t)
      AddSides(static_cast<int>(t));
  }

  // Replaces triangle t, which has the side from x to y (in its own turning order), by a fan
  // through the nodes `between` (ordered from x to y).
  void Fan(int t, int x, int y, const std::vector<int>& between)
  {
    const std::array<int, 3> old = triangles[static_cast<std::size_t>(t)];
    int opposite = -1;
    for (int corner : old)
      if (corner != x && corner != y)
        opposite = corner;
    RemoveSides(t);
    Touch(t);
    std::vector<int> chain{x};
    chain.insert(chain.end(), between.begin(), between.end());
    chain.push_back(y);
    triangles[static_cast<std::size_t>(t)] = {chain[0], chain[1], opposite};
    AddSides(t);
    for (std::size_t i = 1; i + 1 < chain.size(); ++i)
    {
      triangles.push_back({chain[i], chain[i + 1], opposite});
      AddSides(static_cast<int>(triangles.size()) - 1);
    }
  }

  // The side from x to y in the turning order of triangle t, false when t has no side {a, b}.
  bool OrientedSide(int t, int a, int b, int& x, int& y) const
  {
    const std::array<int, 3>& corners = triangles[static_cast<std::size_t>(t)];
    for (int e = 0; e < 3; ++e)
      if ((corners[e] == a && corners[(e + 1) % 3] == b) || (corners[e] == b && corners[(e + 1) % 3] == a))
      {
        x = corners[e];
        y = corners[(e + 1) % 3];
        return true;
      }
    return false;
  }

  // Splits the side (a, b) of every triangle on it with node m.
  void Split(int a, int b, int m)
  {
    const SideTriangles on = sides[SideKey(a, b)].triangles;
    for (int t : on)
    {
      int x, y;
      if (OrientedSide(t, a, b, x, y))
        Fan(t, x, y, {m});
    }
  }

  // Flips the inner sides whose two opposite angles add up to more than a half turn, where the
  // two triangles make a convex quadrangle in the face's parameters: the mesh comes closer to
  // Delaunay, so that splitting for the step makes well-shaped triangles. At most `sweeps` sweeps.
  // The sides found not to flip are marked from one call to the next: no node may move once it has
  // been called.
  //
  // A sweep looks at the inner sides in increasing order of their keys, those that were there with
  // two triangles when it began. A side marked as staying that has not changed since stays again,
  // so only the sides that changed are looked at: those known when the sweep begins, and those of
  // the sweep's start that a flip changes before their turn.
  void FlipToDelaunay(int sweeps)
  {
    constexpr double kMargin = 1e-9;  // radians: no flip back and forth between equal angles
    for (int sweep = 0; sweep < sweeps; ++sweep)
    {
      SweepState state;
      if (gLookAtEverySide)
        for (const auto& [key, on] : sides)
          _changed.push_back(key);
      SortKeys(_changed);
      _changed.erase(std::unique(_changed.begin(), _changed.end()), _changed.end());
      for (std::uint64_t key : _changed)
        if (const auto found = sides.find(key); found && found->second.triangles.size() == 2 && !IsFixed(key))
          state.start.push_back(key);
      _changed.clear();
      _sweep = &state;
      const VyrScopeExit endSweep([this] { _sweep = nullptr; });
      int flipped = 0;
      for (std::size_t next = 0;;)
      {
        const bool fromStart =
            next < state.start.size() && (state.later.empty() || state.start[next] < state.later.top());
        if (!fromStart && state.later.empty())
          break;
        std::uint64_t key = 0;
        if (fromStart)
          key = state.start[next++];
        else
        {
          key = state.later.top();
          state.later.pop();
        }
        state.at = key;
        const auto found = sides.find(key);
        if (!found || found->second.triangles.size() != 2)
          continue;
        const int a0 = static_cast<int>(key >> 32), b0 = static_cast<int>(key & 0xffffffffu);
        int t0 = found->second.triangles[0], t1 = found->second.triangles[1];
        const KeptSide now{t0, t1, Version(t0), Version(t1)};
        KeptSide& kept = found->second.kept;
        if (kept == now)
          continue;
        int a, b, x, y;
        if (!OrientedSide(t0, a0, b0, a, b) || !OrientedSide(t1, a0, b0, x, y) || x != b || y != a)
        {
          kept = now;
          continue;  // the two triangles must run the side both ways
        }
        const int c = Opposite(t0, a, b), d = Opposite(t1, a, b);
        if (c == d)
        {
          kept = now;
          continue;
        }
        if (sides.count(SideKey(c, d)))
        {
          _changed.push_back(key);
          continue;  // depends on other triangles: asked again each time
        }
        if (Angle(c, a, b) + Angle(d, a, b) <= M_PI + kMargin)
        {
          kept = now;
          continue;
        }
        const double turn = Turn(a, b, c);
        if (Turn(a, d, c) * turn <= 0.0 || Turn(d, b, c) * turn <= 0.0)
        {
          kept = now;
          continue;  // not convex in the parameters
        }
        RemoveSides(t0);
        RemoveSides(t1);
        triangles[static_cast<std::size_t>(t0)] = {a, d, c};
        triangles[static_cast<std::size_t>(t1)] = {d, b, c};
        Touch(t0);
        Touch(t1);
        AddSides(t0);
        AddSides(t1);
        ++flipped;
      }
      if (flipped == 0)
        return;
    }
  }

private:
  // What a running sweep needs to know of the sides that change during it.
  struct SweepState
  {
    std::vector<std::uint64_t> start;  // the changed sides when it began, in order
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> later;
    std::unordered_set<std::uint64_t> seen;  // the sides changed since it began
    std::uint64_t at = 0;                    // the side it looks at
  };

  // The side `key` changed, from `before` triangles: it must be looked at in the next sweep,
  // and in this one when it was there with two triangles at the start and its turn is still to come.
  void Changed(std::uint64_t key, std::size_t before)
  {
    _changed.push_back(key);
    if (!_sweep || !_sweep->seen.insert(key).second)
      return;  // `before` is the count at the start only on the first change
    if (key > _sweep->at && before == 2 && !IsFixed(key) &&
        !std::binary_search(_sweep->start.begin(), _sweep->start.end(), key))
      _sweep->later.push(key);
  }

  // The sides changed since they were last found to stay, or that must be asked again; keys may
  // repeat.
  std::vector<std::uint64_t> _changed;
  SweepState* _sweep = nullptr;                   // while a sweep runs
  std::unordered_set<std::uint64_t> _fixedSides;  // sides on the face's edges
  std::vector<char> _onFixedSide;                 // by node: whether it ends a fixed side
  // How many times each triangle has changed since it was made (0 past the end).
  std::vector<std::uint32_t> _versions;

  std::uint32_t Version(int t) const
  {
    const auto at = static_cast<std::size_t>(t);
    return at < _versions.size() ? _versions[at] : 0;
  }
  void Touch(int t)
  {
    const auto at = static_cast<std::size_t>(t);
    if (at >= _versions.size())
      _versions.resize(at + 1, 0);
    ++_versions[at];
  }

  int Opposite(int t, int a, int b) const
  {
    for (int corner : triangles[static_cast<std::size_t>(t)])
      if (corner != a && corner != b)
        return corner;
    return -1;
  }
  // The angle at corner c of the triangle (c, a, b), in space.
  double Angle(int c, int a, int b) const
  {
    const gp_Vec u(xyz[static_cast<std::size_t>(c)], xyz[static_cast<std::size_t>(a)]);
    const gp_Vec v(xyz[static_cast<std::size_t>(c)], xyz[static_cast<std::size_t>(b)]);
    if (u.SquareMagnitude() == 0.0 || v.SquareMagnitude() == 0.0)
      return 0.0;
    return u.Angle(v);
  }
  // Twice the signed area of (a, b, c) in the parameters.
  double Turn(int a, int b, int c) const
  {
    const gp_XY ab = uv[static_cast<std::size_t>(b)].XY() - uv[static_cast<std::size_t>(a)].XY();
    const gp_XY ac = uv[static_cast<std::size_t>(c)].XY() - uv[static_cast<std::size_t>(a)].XY();
    return ab.Crossed(ac);
  }

  void AddSides(int t)
  {
    const std::array<int, 3>& corners = triangles[static_cast<std::size_t>(t)];
    for (int e = 0; e < 3; ++e)
    {
      const std::uint64_t key = SideKey(corners[e], corners[(e + 1) % 3]);
      SideTriangles& on = sides[key].triangles;
      Changed(key, on.size());
      on.push_back(t);
    }
  }
  void RemoveSides(int t)
  {
    const std::array<int, 3>& corners = triangles[static_cast<std::size_t>(t)];
    for (int e = 0; e < 3; ++e)
    {
      const auto found = sides.find(SideKey(corners[e], corners[(e + 1) % 3]));
      if (!found)
        continue;
      SideTriangles& on = found->second.triangles;
      Changed(found->first, on.size());
      on.Remove(t);
      if (on.size() == 0)
        sides.erase(found);
    }
  }
};

class Builder
{
public:
  Builder(VyrBody& body, const Limits& limits, const VyrTessellateParam& parameters, int stopOnFailedFace)
      : _body(body),
        _limits(limits),
        _parameters(parameters),
        _stopOnFailedFace(stopOnFailedFace != 0),
        _shortest(2.0 * body.GetFactory()->GetResolution())
  {}

  HRESULT Run(VyrPvqTessBody& result, bool withEdges)
  {
    MeshWithKernel();
    JoinCollapsedVertices();
    VYR_TRY(CutEdges());
    for (int f = 1; f <= _body.GetNumberOfCells(2); ++f)
      VYR_TRY(StoreFace(*static_cast<VyrFace*>(_body.GetCell(2, f)), result));
    for (int e = 1; e <= _body.GetNumberOfCells(1); ++e)
    {
      const auto* edge = static_cast<const VyrEdge*>(_body.GetCell(1, e));
      auto found = _edges.find(edge->GetPersistentTag());
      if (found == _edges.end())
      {
        if (!withEdges)
          continue;
        found = _edges.emplace(edge->GetPersistentTag(), CutAlone(*edge, _limits, _places)).first;
      }
      auto positions = std::make_unique<VyrPolyVertexLayer>(3);
      for (const gp_Pnt& point : found->second.points)
      {
        const double xyz[3] = {point.X(), point.Y(), point.Z()};
        positions->Append(xyz);
      }
      result.SetEdge(edge, std::make_unique<VyrPolyCurve>(std::move(positions)));
    }
    return S_OK;
  }

private:
  // The kernel's mesh of every face, to the sag and the angle.
  void MeshWithKernel()
  {
    const TopoDS_Shape& shape = _body.GetShape().shape;
    BRepTools::Clean(shape);
    IMeshTools_Parameters settings;
    settings.Deflection = _limits.sag;
    settings.Angle = _limits.angle;
    settings.Relative = false;
    settings.InParallel = false;
    settings.ControlSurfaceDeflection = true;
    settings.MinSize = std::min(0.1 * _limits.sag, _body.GetFactory()->GetResolution());
    VyrMeshWithKernel(shape, settings);
  }

  // The kernel's cut of an edge on a face: node indices into the face's triangulation and the
  // parameters, from the start vertex to the end vertex.
  static bool KernelCut(const TopoDS_Edge& edge, const TopoDS_Face& face, std::vector<int>& nodes,
                        std::vector<double>& parameters)
  {
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull())
      return false;
    const Handle(Poly_PolygonOnTriangulation) polygon =
        BRep_Tool::PolygonOnTriangulation(edge, triangulation, location);
    if (polygon.IsNull() || polygon->NbNodes() < 2 || !polygon->HasParameters())
      return false;
    nodes.clear();
    parameters.clear();
    for (int i = 1; i <= polygon->NbNodes(); ++i)
    {
      nodes.push_back(polygon->Node(i) - 1);
      parameters.push_back(polygon->Parameter(i));
    }
    if (parameters.front() > parameters.back())
    {
      std::reverse(nodes.begin(), nodes.end());
      std::reverse(parameters.begin(), parameters.end());
    }
    return true;
  }

  // Vertices whose ends of edges the kernel's mesh of some face puts on one node are placed at one
  // point, so that every face and every edge sees the same point there.
  void JoinCollapsedVertices()
  {
    for (int f = 1; f <= _body.GetNumberOfCells(2); ++f)
    {
      const VyrCell* face = _body.GetCell(2, f);
      const TopoDS_Face& kernelFace = TopoDS::Face(face->GetShape().shape);
      std::map<int, std::uint32_t> vertexOfNode;
      VyrListPtrVyrCell edges;
      face->GetBorderCells(1, edges);
      for (VyrCell* cell : edges)
      {
        const auto* edge = static_cast<const VyrEdge*>(cell);
        std::vector<int> nodes;
        std::vector<double> parameters;
        if (!KernelCut(TopoDS::Edge(edge->GetShape().shape), kernelFace, nodes, parameters))
          continue;
        for (int end : {0, 1})
        {
          const VyrVertex* vertex = edge->GetVertex(end);
          if (!vertex)
            continue;
          const int node = end == 0 ? nodes.front() : nodes.back();
          const auto [at, added] = vertexOfNode.emplace(node, vertex->GetPersistentTag());
          if (!added && at->second != vertex->GetPersistentTag())
            _places.Join(at->second, vertex->GetPersistentTag());
        }
      }
    }
  }

  // Whether the kernel's cut of the edge on one of the faces holds the same node twice in a row.
  static bool Collapses(const TopoDS_Edge& edge, const VyrListPtrVyrCell& faces)
  {
    for (VyrCell* face : faces)
    {
      std::vector<int> nodes;
      std::vector<double> parameters;
      if (KernelCut(edge, TopoDS::Face(face->GetShape().shape), nodes, parameters) &&
          std::adjacent_find(nodes.begin(), nodes.end()) != nodes.end())
        return true;
    }
    return false;
  }

  // One cut for each edge of a face, refined to the step and the sag, that every face on it takes.
  HRESULT CutEdges()
  {
    for (int e = 1; e <= _body.GetNumberOfCells(1); ++e)
    {
      const auto* edge = static_cast<const VyrEdge*>(_body.GetCell(1, e));
      VyrListPtrVyrCell faces;
      edge->GetIncidentCells(2, faces);
      const TopoDS_Edge& kernelEdge = TopoDS::Edge(edge->GetShape().shape);
      double first = 0.0, last = 0.0;
      Handle(Geom_Curve) curve = BRep_Tool::Curve(kernelEdge, first, last);
      if (curve.IsNull())
        return E_FAIL;
      for (VyrCell* face : faces)
      {
        std::vector<int> nodes;
        EdgePolyline line;
        if (!KernelCut(kernelEdge, TopoDS::Face(face->GetShape().shape), nodes, line.parameters))
          continue;
        line.fromKernel = true;
        Refine(*edge, curve, line, _limits, _places);
        // An edge below the kernel's resolution may run through one node of a face several times:
        // all its points are then that one point, on every face.
        if (Collapses(kernelEdge, faces))
          std::fill(line.points.begin(), line.points.end(), line.points.front());
        _edges.emplace(edge->GetPersistentTag(), std::move(line));
        break;
      }
      if (!faces.IsEmpty() && _edges.find(edge->GetPersistentTag()) == _edges.end())
        _edges.emplace(edge->GetPersistentTag(), CutAlone(*edge, _limits, _places));
    }
    return S_OK;
  }

  HRESULT StoreFace(const VyrFace& face, VyrPvqTessBody& result)
  {
    FaceMesh mesh;
    auto lines = std::make_unique<VyrMapOfEdgeToPolySurfaceVertexLine>();
    const bool meshed = LoadKernelMesh(face, mesh) && TakeEdgeCuts(face, mesh, *lines);
    if (!meshed)
    {
      if (_stopOnFailedFace)
        return E_FAIL;
      mesh = FaceMesh();
      lines = std::make_unique<VyrMapOfEdgeToPolySurfaceVertexLine>();
    }
    else
      RefineInside(face, mesh);
    // A face that appears turned against its surface is tessellated as it appears: normals reversed
    // and triangles wound the other way, with orientation -1.
    const bool reversed = VyrBodyAccess::AppearsReversed(_body, face);
    result.SetFace(&face, MakeSurface(face, mesh, reversed), std::move(lines), reversed ? -1 : 1);
    return S_OK;
  }

  bool LoadKernelMesh(const VyrFace& face, FaceMesh& mesh)
  {
    const TopoDS_Face& kernelFace = TopoDS::Face(face.GetShape().shape);
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(kernelFace, location);
    if (triangulation.IsNull() || triangulation->NbTriangles() == 0 || !triangulation->HasUVNodes())
      return false;
    const VyrSurface* surface = face.GetSurface();
    if (!surface)
      return false;
    const double su = surface->GetScaleU(), sv = surface->GetScaleV();
    const gp_Trsf place = location.Transformation();
    for (int i = 1; i <= triangulation->NbNodes(); ++i)
    {
      const gp_Pnt2d uv = triangulation->UVNode(i);
      mesh.AddNode(triangulation->Node(i).Transformed(place), gp_Pnt2d(uv.X() * su, uv.Y() * sv));
    }
    for (int t = 1; t <= triangulation->NbTriangles(); ++t)
    {
      int a, b, c;
      triangulation->Triangle(t).Get(a, b, c);
      if (a != b && b != c && a != c)
        mesh.triangles.push_back({a - 1, b - 1, c - 1});
    }
    return !mesh.triangles.empty();
  }

  // Sets the face's boundary on the shared edge cuts: the kernel's nodes move onto the cut's points
  // and the refined points are fanned into the triangles on each segment.
  bool TakeEdgeCuts(const VyrFace& face, FaceMesh& mesh, VyrMapOfEdgeToPolySurfaceVertexLine& lines)
  {
    const TopoDS_Face& kernelFace = TopoDS::Face(face.GetShape().shape);
    std::unique_ptr<VyrBoundaryIterator> boundary(face.CreateBoundaryIterator());
    mesh.BuildSides();
    std::map<std::uint32_t, bool> done;
    while (VyrCell* cell = boundary->Next())
    {
      auto* edge = static_cast<VyrEdge*>(cell);
      if (done[edge->GetPersistentTag()])
        continue;
      done[edge->GetPersistentTag()] = true;
      const auto found = _edges.find(edge->GetPersistentTag());
      if (found == _edges.end() || !found->second.fromKernel)
        return false;
      const EdgePolyline& line = found->second;
      const TopoDS_Edge& kernelEdge = TopoDS::Edge(edge->GetShape().shape);
      std::vector<int> nodes;
      std::vector<double> parameters;
      if (!KernelCut(kernelEdge, kernelFace, nodes, parameters) || nodes.size() != line.inserted.size() + 1)
        return false;
      double first = 0.0, last = 0.0;
      Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(kernelEdge, kernelFace, first, last);
      if (pcurve.IsNull())
        return false;
      const VyrSurface* surface = face.GetSurface();
      const double su = surface->GetScaleU(), sv = surface->GetScaleV();

      std::vector<int> vertexLine;
      std::size_t at = 0;  // position in the refined line
      for (std::size_t k = 0; k < nodes.size(); ++k)
      {
        mesh.xyz[static_cast<std::size_t>(nodes[k])] = line.points[at];
        vertexLine.push_back(nodes[k] + 1);
        ++at;
        if (k + 1 == nodes.size())
          break;
        std::vector<int> between;
        for (double t : line.inserted[k])
        {
          const gp_Pnt2d uv = pcurve->Value(t);
          between.push_back(mesh.AddNode(line.points[at], gp_Pnt2d(uv.X() * su, uv.Y() * sv)));
          vertexLine.push_back(between.back() + 1);
          ++at;
        }
        const int a = nodes[k], b = nodes[k + 1];
        if (!between.empty())
        {
          const auto on = mesh.sides.find(SideKey(a, b));
          if (!on)
            return false;
          const SideTriangles triangles = on->second.triangles;
          for (int t : triangles)
          {
            int x, y;
            if (!mesh.OrientedSide(t, a, b, x, y))
              continue;
            std::vector<int> ordered = between;
            if (x != a)
              std::reverse(ordered.begin(), ordered.end());
            mesh.Fan(t, x, y, ordered);
          }
        }
      }
      for (std::size_t i = 0; i + 1 < vertexLine.size(); ++i)
        mesh.FixSide(vertexLine[i] - 1, vertexLine[i + 1] - 1);
      lines.Insert(edge, VyrPolySurfaceVertexLine::New(std::move(vertexLine)));
    }
    return true;
  }

  // Splits the inner sides of the face, on the surface, until every side is at most the step and
  // every side and triangle keeps to the sag.
  void RefineInside(const VyrFace& face, FaceMesh& mesh)
  {
    mesh.FlipToDelaunay(kFlipSweeps);  // nodes are only added from here on
    const VyrSurface* surface = face.GetSurface();
    const auto onSurface = [surface](const gp_Pnt2d& uv) {
      double xyz[3];
      surface->EvalPoint(VyrSurParam(uv.X(), uv.Y(), surface), xyz);
      return gp_Pnt(xyz[0], xyz[1], xyz[2]);
    };
    // The surface at each node's parameters: a node's parameters never change once it is made, so
    // the point is evaluated once, when first asked for, or kept when the node is made on it.
    std::vector<gp_Pnt> atNode;
    std::vector<char> evaluated;
    const auto reach = [&](std::size_t at) {
      if (at >= evaluated.size())
      {
        evaluated.resize(mesh.uv.size(), 0);
        atNode.resize(mesh.uv.size());
      }
    };
    const auto onNode = [&](int n) -> const gp_Pnt& {
      const auto at = static_cast<std::size_t>(n);
      reach(at);
      if (!evaluated[at])
      {
        atNode[at] = onSurface(mesh.uv[at]);
        evaluated[at] = 1;
      }
      return atNode[at];
    };
    auto& sides = mesh.sides;
    // Whether a side stands off the surface by more than the sag: its two nodes never move, so it
    // is measured once.
    enum class Off : char { Unmeasured, No, Yes };
    SideTable<Off> offSurface;
    // Whether each triangle stood off the surface, with the corners it had then: a triangle whose
    // corners are the same, in the same order, is not measured again.
    std::vector<std::array<int, 3>> measuredCorners;
    std::vector<char> triangleOff;
    for (int pass = 0; pass < kMostFacePasses && mesh.triangles.size() < kMostTriangles; ++pass)
    {
      struct Candidate
      {
        double length;
        std::uint64_t key;
      };
      std::vector<Candidate> candidates;
      const auto consider = [&](int a, int b) {
        const std::uint64_t key = SideKey(a, b);
        const auto on = sides.find(key);
        if (mesh.IsFixed(key) || !on || on->second.triangles.size() != 2)
          return;
        candidates.push_back(
            {mesh.xyz[static_cast<std::size_t>(a)].Distance(mesh.xyz[static_cast<std::size_t>(b)]), key});
      };
      for (const auto& [key, on] : sides)
      {
        const int a = static_cast<int>(key >> 32), b = static_cast<int>(key & 0xffffffffu);
        const gp_Pnt& pa = mesh.xyz[static_cast<std::size_t>(a)];
        const gp_Pnt& pb = mesh.xyz[static_cast<std::size_t>(b)];
        const double length = pa.Distance(pb);
        if (length < _shortest)
          continue;
        const bool tooLong = _limits.step > 0.0 && length > _limits.step;
        bool tooFar = false;
        // A side shorter than the sag is not split for the sag: only a surface that turns within
        // less than the sag could still stand off it, a detail the sag asks not to follow, and a
        // garbled surface would have its face split on and on, to millions of triangles.
        if (!tooLong && length >= _limits.sag)
        {
          Off& known = offSurface[key];
          if (known == Off::Unmeasured)
          {
            const gp_Pnt2d mid((mesh.uv[a].XY() + mesh.uv[b].XY()) * 0.5);
            known = Bulge(onSurface(mid), {a, b}, onNode) > _limits.sag ? Off::Yes : Off::No;
          }
          tooFar = known == Off::Yes;
        }
        if (tooLong || tooFar)
          consider(a, b);
      }
      // A triangle whose middle lies off the surface splits its longest inner side.
      measuredCorners.resize(mesh.triangles.size(), {-1, -1, -1});
      triangleOff.resize(mesh.triangles.size(), 0);
      for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
      {
        const std::array<int, 3>& corners = mesh.triangles[t];
        if (measuredCorners[t] != corners)
        {
          const gp_Pnt2d mid(
              (mesh.uv[corners[0]].XY() + mesh.uv[corners[1]].XY() + mesh.uv[corners[2]].XY()) / 3.0);
          triangleOff[t] = Bulge(onSurface(mid), {corners[0], corners[1], corners[2]}, onNode) > _limits.sag;
          measuredCorners[t] = corners;
        }
        if (!triangleOff[t])
          continue;
        int bestA = -1, bestB = -1;
        double best = -1.0;
        for (int e = 0; e < 3; ++e)
        {
          const int a = corners[e], b = corners[(e + 1) % 3];
          const std::uint64_t key = SideKey(a, b);
          const double length = mesh.xyz[a].Distance(mesh.xyz[b]);
          const auto on = sides.find(key);
          if (!mesh.IsFixed(key) && on && on->second.triangles.size() == 2 && length > best &&
              length >= _shortest && length >= _limits.sag)  // as for the sides above
          {
            best = length;
            bestA = a;
            bestB = b;
          }
        }
        if (bestA >= 0)
          consider(bestA, bestB);
      }
      if (candidates.empty())
        return;
      std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return x.length > y.length || (x.length == y.length && x.key < y.key);
      });
      std::vector<bool> touched(mesh.triangles.size(), false);
      for (const Candidate& candidate : candidates)
      {
        const auto found = sides.find(candidate.key);
        if (!found || found->second.triangles.size() != 2)
          continue;
        const int t0 = found->second.triangles[0], t1 = found->second.triangles[1];
        const std::size_t known = touched.size();  // triangles made in this pass count as touched
        if (static_cast<std::size_t>(t0) >= known || static_cast<std::size_t>(t1) >= known || touched[t0] ||
            touched[t1])
          continue;
        touched[t0] = touched[t1] = true;
        const int a = static_cast<int>(candidate.key >> 32),
                  b = static_cast<int>(candidate.key & 0xffffffffu);
        const gp_Pnt2d mid((mesh.uv[a].XY() + mesh.uv[b].XY()) * 0.5);
        const gp_Pnt point = onSurface(mid);
        const int m = mesh.AddNode(point, mid);
        reach(static_cast<std::size_t>(m));
        atNode[static_cast<std::size_t>(m)] = point;
        evaluated[static_cast<std::size_t>(m)] = 1;
        mesh.Split(a, b, m);
      }
      mesh.FlipToDelaunay(kFlipSweeps);
    }
  }

  // How far the surface at `middle` stands from the flat piece through the surface points of the
  // nodes `corners`: the sag of a side or triangle measured on the surface alone, so that boundary
  // nodes that lie off the surface within the edges' tolerance do not ask for endless splits.
  template <class OnNode>
  static double Bulge(const gp_Pnt& middle, std::initializer_list<int> corners, const OnNode& onNode)
  {
    gp_XYZ flat(0, 0, 0);
    for (int corner : corners)
      flat += onNode(corner).XYZ();
    flat /= static_cast<double>(corners.size());
    return middle.Distance(gp_Pnt(flat));
  }

  std::unique_ptr<VyrIPolySurface> MakeSurface(const VyrFace& face, const FaceMesh& mesh, bool reversed) const
  {
    auto polyMesh = VyrPolyMeshImpl::New();
    auto positions = std::make_unique<VyrPolyVertexLayer>(3);
    std::unique_ptr<VyrPolyVertexLayer> normals =
        _parameters.GetNormalsOn() ? std::make_unique<VyrPolyVertexLayer>(3) : nullptr;
    std::unique_ptr<VyrPolyVertexLayer> uvs =
        _parameters.GetSurfaceParamsOn() ? std::make_unique<VyrPolyVertexLayer>(2) : nullptr;
    const VyrSurface* surface = face.GetSurface();

    // Normals where the surface has none (apexes, poles): the mean of the triangles around.
    std::vector<gp_XYZ> around(mesh.xyz.size(), gp_XYZ(0, 0, 0));
    if (normals)
      for (const std::array<int, 3>& corners : mesh.triangles)
      {
        const gp_XYZ normal = (mesh.xyz[corners[1]].XYZ() - mesh.xyz[corners[0]].XYZ())
                                  .Crossed(mesh.xyz[corners[2]].XYZ() - mesh.xyz[corners[0]].XYZ());
        for (int corner : corners)
          around[static_cast<std::size_t>(corner)] += normal;
      }
    for (std::size_t v = 0; v < mesh.xyz.size(); ++v)
    {
      const double xyz[3] = {mesh.xyz[v].X(), mesh.xyz[v].Y(), mesh.xyz[v].Z()};
      polyMesh->AddVertex(xyz);
      positions->Append(xyz);
      if (uvs)
      {
        const double uv[2] = {mesh.uv[v].X(), mesh.uv[v].Y()};
        uvs->Append(uv);
      }
      if (normals)
      {
        double normal[3] = {0, 0, 0};
        if (!surface || !surface->EvalNormal(VyrSurParam(mesh.uv[v].X(), mesh.uv[v].Y(), surface), normal))
        {
          const double length = around[v].Modulus();
          if (length > 0.0)
            for (int i = 0; i < 3; ++i)
              normal[i] = around[v].Coord(i + 1) / length;
        }
        if (reversed)
          for (double& coordinate : normal)
            coordinate = -coordinate;
        normals->Append(normal);
      }
    }
    for (const std::array<int, 3>& corners : mesh.triangles)
      if (reversed)
        polyMesh->AddTriangle(corners[0] + 1, corners[2] + 1, corners[1] + 1);
      else
        polyMesh->AddTriangle(corners[0] + 1, corners[1] + 1, corners[2] + 1);
    return std::make_unique<VyrIPolySurface>(std::move(polyMesh), std::move(positions), std::move(normals),
                                             std::move(uvs));
  }

  VyrBody& _body;
  Limits _limits;
  const VyrTessellateParam& _parameters;
  bool _stopOnFailedFace;
  double _shortest;  // sides shorter than this are never split: below the body's resolution
  VertexPlaces _places;
  std::map<std::uint32_t, EdgePolyline> _edges;  // by edge tag
};
}  // namespace

void VyrTessellateLookAtEverySide(bool on) { gLookAtEverySide = on; }

std::vector<std::array<double, 3>> VyrCutEdgeAlone(const VyrEdge& edge, double sag, double step, double angle)
{
  Limits limits;
  limits.sag = sag;
  limits.step = step > 0.0 ? std::max(step, sag) : 0.0;
  limits.angle = angle > 0.0 ? angle : kDefaultAngle;
  std::vector<std::array<double, 3>> points;
  try
  {
    for (const gp_Pnt& point : CutAlone(edge, limits).points)
      points.push_back({point.X(), point.Y(), point.Z()});
  }
  catch (const Standard_Failure&)
  {
    points.clear();
  }
  return points;
}

VyrTessellateBodyBuilderStatic::VyrTessellateBodyBuilderStatic(VyrBody* body,
                                                               const VyrTessellateParam& parameters)
    : _body(body),
      _parameters(parameters)
{}

HRESULT VyrTessellateBodyBuilderStatic::Run(VyrPvqTessBody*& result, int stopOnFailedFace, int withEdges)
{
  result = nullptr;
  if (!_body || !(_parameters.GetSag() > 0.0))
    return E_FAIL;
  Limits limits;
  limits.sag = _parameters.GetSag();
  limits.step = _parameters.GetStep() > 0.0 ? _parameters.GetStep() : 0.0;
  limits.angle = _parameters.GetAngle() > 0.0 ? _parameters.GetAngle() : kDefaultAngle;
  // A step shorter than the sag asks for more than a tessellation can mean.
  if (limits.step > 0.0 && limits.step < limits.sag)
    limits.step = limits.sag;

  VyrPvqTessBody_var body;
  body.Attach(new VyrPvqTessBody(_body, _body->GetFactory()->GetResolution()));
  try
  {
    Builder builder(*_body, limits, _parameters, stopOnFailedFace);
    VYR_TRY(builder.Run(*body.Get(), withEdges != 0));
  }
  catch (const Standard_Failure&)
  {
    return E_FAIL;
  }
  result = body.Detach();
  return S_OK;
}

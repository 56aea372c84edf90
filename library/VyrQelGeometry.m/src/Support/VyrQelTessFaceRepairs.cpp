// The checks and repairs of a face's tessellation: the quality of a triangle, the consistency
// checks, the two repair passes, edge swaps and triangle condensation.
#include "VyrQelTessFace.h"

#include "VyrFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessNodeTriangleIterator.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessFace";

// The tag goes into trace messages alone; 0 stands for a face without a VyrFace.
int FaceTag(const VyrQelTessFace* face)
{
  const VyrFace* cad = face->GetFace(true);
  return cad ? static_cast<int>(cad->GetTag()) : 0;
}

// Returns null unless a trace is set and active, so the callers' if statements also skip FaceTag
// and the formatting when tracing is off.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
}  // namespace

// -- Checks and repairs ---------------------------------------------------------------------------------

void VyrQelTessFace::ComputeQuality(VyrQelTessNode* const nodes[3], double& deviation, double& quality,
                                    double squaredSides[3], int order[3])
{
  // A triangle with a missing node or no area leaves with these values, which fail every deviation
  // and quality threshold used below.
  deviation = -1.0;
  quality = 0.0;
  for (int i = 0; i < 3; ++i)
  {
    squaredSides[i] = 0.0;
    order[i] = i;
  }
  if (!nodes[0] || !nodes[1] || !nodes[2])
    return;
  // Side i runs from node i to node i + 1, the numbering shared by neighbours, GetEdge and order.
  for (int i = 0; i < 3; ++i)
    squaredSides[i] = (nodes[(i + 1) % 3]->Position() - nodes[i]->Position()).SquareNorm();
  int shortest = 0;
  int longest = 0;
  for (int i = 1; i < 3; ++i)
  {
    if (squaredSides[i] < squaredSides[shortest])
      shortest = i;
    if (squaredSides[i] > squaredSides[longest])
      longest = i;
  }
  const VyrMathVector normal =
    (nodes[1]->Position() - nodes[0]->Position()) ^ (nodes[2]->Position() - nodes[0]->Position());
  const double twiceArea = normal.Norm();
  // Set before the zero-area return, because CheckAndRepair2 still needs the longest side of a
  // collapsed triangle to look for a swap.
  order[0] = shortest;
  order[2] = longest;
  if (twiceArea <= 0.0)
    return;
  // The three side indices add up to 3: shortest 0 and longest 2 leave 1. With three equal sides
  // the strict comparisons keep both at 0, and the next test makes the order 0, 1, 0.
  order[1] = 3 - shortest - longest;
  if (shortest == longest)
    order[1] = (shortest + 1) % 3;
  // Twice the area over the squared longest side is the height on that side divided by its length.
  // A right triangle with legs of 1 gives 1 / 2 = 0.5, an equilateral one about 0.866, a sliver
  // nearly 0.
  quality = squaredSides[longest] > 0.0 ? twiceArea / squaredSides[longest] : 0.0;
  const VyrMathVector unit = normal / twiceArea;
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    sum += nodes[i]->Normal() * unit;
  // The mean cosine between the node normals and the triangle's own normal, given unit node
  // normals: near 1 when they agree, negative when the triangle is turned over.
  deviation = sum / 3.0;
}

// Changes nothing but marks. Mode 1 tests the deviation, mode 2 the quality against 1e-8, and mode
// 3 both, with the stricter 1e-6. A triangle failing both tests in mode 3 counts twice and ends up
// marked Poor.
HRESULT VyrQelTessFace::Check(int mode)
{
  int findings = 0;
  for (int k = 0; k < _numberOfTriangles; ++k)
  {
    VyrQelTessTriangle& triangle = _triangles[k];
    double deviation = 0.0;
    double quality = 0.0;
    double sides[3];
    int order[3];
    ComputeQuality(triangle.nodes, deviation, quality, sides, order);
    if ((mode % 2) == 1 && deviation < 0.0)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("----- Face: %d ----- Tria: %d Ecart: %f\n", FaceTag(this), k, deviation);
      triangle.mark = static_cast<int>(VyrQelTessTriangleMark::Distorted);
      ++findings;
    }
    if ((mode == 3 && quality < 1e-6) || (mode == 2 && quality < 1e-8))
    {
      if (VyrTrace* print = Print())
        print->TraPrint("----- Face: %d ----- Tria: %d Qual: %e\n", FaceTag(this), k, quality);
      triangle.mark = static_cast<int>(VyrQelTessTriangleMark::Poor);
      ++findings;
    }
  }
  return findings ? E_FAIL : S_OK;
}

// Deletes the triangles in which two corners carry the same node number, and returns how many. The
// loop stops at one triangle, so the face is never emptied here.
int VyrQelTessFace::CheckAndRepair1()
{
  int deleted = 0;
  for (int k = 0; k < _numberOfTriangles && _numberOfTriangles > 1;)
  {
    VyrQelTessTriangle& triangle = _triangles[k];
    VyrQelTessNode* const* n = triangle.nodes;
    int code = 0;
    if (n[0] && n[1] && n[2])
    {
      // The code is the collapsed side's index plus one: nodes 1 and 2 alike give 2. It serves the
      // trace; any nonzero value deletes the triangle.
      if (n[0]->number == n[1]->number)
        code = 1;
      if (n[0]->number == n[2]->number)
        code = 3;
      if (n[1]->number == n[2]->number)
        code = 2;
    }
    if (!code)
    {
      ++k;
      continue;
    }
    // k stays put, since the next triangle has moved down into this slot and must be tested too.
    DeleteTriangle(k);
    if (VyrTrace* print = Print())
      print->TraPrint("Condensation Face: %d Tria:%d edg:%d\n", FaceTag(this), k, code);
    ++deleted;
  }
  return deleted;
}

// First swaps the longest sides of bad triangles until a pass brings nothing more, then removes
// the triangles that are still flat. Returns the number of removals, not of swaps.
int VyrQelTessFace::CheckAndRepair2()
{
  bool anyFlat = false;
  for (int pass = 0; pass < 1000; ++pass)
  {
    int swaps = 0;
    int attempts = 0;
    for (int t = 0; t < _numberOfTriangles; ++t)
    {
      VyrQelTessTriangle* triangle = &_triangles[t];
      double deviation = 0.0;
      double quality = 0.0;
      double sides[3];
      int order[3];
      ComputeQuality(triangle->nodes, deviation, quality, sides, order);
      if (deviation >= 0.5 && quality >= 0.0001)
        continue;
      const int longest = order[2];
      // A swap needs exactly one triangle across the side, and it must belong to this face, as
      // both are rewritten in place. Otherwise a flat triangle is left to the removal loop.
      VyrQelTessTriangle* neighbour = triangle->IsNonManifold(longest) ? nullptr : triangle->neighbours[longest];
      if (!neighbour || neighbour->face != this)
      {
        if (quality < 1e-6)
          anyFlat = true;
        continue;
      }
      const int f = triangle->GetEdge(longest);
      const VyrQelTessNode* c = triangle->nodes[(longest + 2) % 3];
      const VyrQelTessNode* d = neighbour->nodes[(f + 2) % 3];
      bool joined = false;
      if (c && d)
      {
        // The swap would create the side c-d. If a triangle around c already has that side, in
        // either direction, a second one would make the edge non-manifold, so the swap is not
        // tried.
        VyrQelTessNodeTriangleIterator around(triangle, (longest + 2) % 3);
        int side = 0;
        for (VyrQelTessTriangle* other = around.Next(side); other && !joined; other = around.Next(side))
          for (int e = 0; e < 3 && !joined; ++e)
          {
            const VyrQelTessNode* a = other->nodes[e];
            const VyrQelTessNode* b = other->nodes[(e + 1) % 3];
            joined = a && b &&
                     ((a->number == c->number && b->number == d->number) ||
                      (a->number == d->number && b->number == c->number));
          }
      }
      if (!joined && c && d)
      {
        // An accepted swap overwrites quality with the worse of the two new triangles, so the
        // flatness test below judges the result; a refused one leaves it alone.
        const int swapped = SwapEdge(triangle, longest, neighbour, f, deviation, quality);
        if (swapped != 0)
          ++swaps;
        if (swapped != 2)
          ++attempts;
        if (swapped == 0)
          triangle->mark = static_cast<int>(VyrQelTessTriangleMark::Distorted);
      }
      if (quality < 1e-6)
        anyFlat = true;
    }
    // Another pass needs a swap, or it would meet the same triangles again, and an attempt that
    // was refused or left a poor result, or there is nothing to improve. The pass limit ends swaps
    // that keep undoing each other.
    if (!(swaps > 0 && attempts > 0))
      break;
  }

  int removed = 0;
  if (!anyFlat)
    return 0;
  // Deleting a triangle moves every later one down a slot, which makes a face with many flat
  // triangles quadratic; a removal only ever deletes the current slot, above which every triangle
  // was already visited, so the moves are put off and done once, with the same result.
  _deferDeletions = true;
  _deletedSlots.clear();
  // _numberOfTriangles does not drop while deletions are deferred, so the slots already listed are
  // subtracted to keep one triangle alive.
  for (int t = _numberOfTriangles - 1; t >= 0 && _numberOfTriangles - static_cast<int>(_deletedSlots.size()) > 1;
       --t)
  {
    double deviation = 0.0;
    double quality = 0.0;
    double sides[3];
    int order[3];
    // Measured afresh: anyFlat is never reset, and later swaps or condensations may have changed
    // this triangle.
    ComputeQuality(_triangles[t].nodes, deviation, quality, sides, order);
    if (quality >= 1e-6)
      continue;
    if (!CondenseTriangle(t))
      DeleteTriangle(t);
    if (VyrTrace* print = Print())
      print->TraPrint("*** Face: %d Delete flat Triangle: %d %e ***\n", FaceTag(this), t, quality);
    ++removed;
  }
  _deferDeletions = false;
  CloseUpDeletedSlots();
  return removed;
}

void VyrQelTessFace::CloseUpDeletedSlots()
{
  if (_deletedSlots.empty())
    return;
  // The loop below matches the slots with a single advancing index, which works only in ascending
  // order.
  std::sort(_deletedSlots.begin(), _deletedSlots.end());
  std::size_t next = 0;
  int kept = _deletedSlots.front();
  for (int t = kept; t < _numberOfTriangles; ++t)
  {
    if (next < _deletedSlots.size() && _deletedSlots[next] == t)
    {
      ++next;
      continue;
    }
    // With 6 triangles and slots 1 and 3 deleted, 2 moves to 1, 4 to 2 and 5 to 3. Going upwards,
    // each destination is a deleted slot or one already vacated, so no live triangle is
    // overwritten.
    RelinkMoved(&_triangles[t], &_triangles[kept]);
    ++kept;
  }
  for (int t = kept; t < _numberOfTriangles; ++t)
    _triangles[t] = VyrQelTessTriangle{};
  _numberOfTriangles = kept;
  ReleaseSideLookup();
  _deletedSlots.clear();
}

// Replaces the shared side a-b of t1 and t2 by c-d, reusing both slots. Returns 0 when refused
// with nothing changed, 1 when swapped but still below 0.5 deviation or 0.0001 quality, 2 when
// swapped and good.
int VyrQelTessFace::SwapEdge(VyrQelTessTriangle* t1, int i, VyrQelTessTriangle* t2, int j, double deviation,
                             double& quality)
{
  if (!t1)
    VyrFatalErrorSimple("Tri1", kSource, __LINE__);
  if (!t2)
    VyrFatalErrorSimple("Tri2", kSource, __LINE__);
  VyrQelTessNode* a = t1->nodes[i];
  VyrQelTessNode* b = t1->nodes[(i + 1) % 3];
  VyrQelTessNode* c = t1->nodes[(i + 2) % 3];
  VyrQelTessNode* d = t2->nodes[(j + 2) % 3];

  // Both keep the turning direction of the old pair, and each has the new side c-d as its side 0.
  VyrQelTessNode* first[3] = {d, c, a};
  VyrQelTessNode* second[3] = {c, d, b};
  double e1 = 0.0;
  double q1 = 0.0;
  double e2 = 0.0;
  double q2 = 0.0;
  double sides[3];
  int order[3];
  ComputeQuality(first, e1, q1, sides, order);
  ComputeQuality(second, e2, q2, sides, order);
  const double e = std::min(e1, e2);
  const double q = std::min(q1, q2);
  // Below 0.9 the worse new deviation must beat the old one; from 0.9 on it need only stay above
  // 0.9. Quality follows the same pattern but may fall: from 0.5 to 0.002 is accepted if the
  // deviation improves.
  if ((deviation < 0.9 && e <= deviation) || (deviation >= 0.9 && e <= 0.9))
    return 0;
  if ((quality < 0.001 && q <= quality) || (quality >= 0.001 && q <= 0.0001))
    return 0;
  quality = q;

  // The outer neighbours: A1 across (c -> a), B1 across (b -> c) of t1; A2 across (d -> b), B2 across
  // (a -> d) of t2.
  const int ca = (i + 2) % 3;
  const int bc = (i + 1) % 3;
  // Side j of t2 runs b -> a, so its side j + 1 runs a -> d and its side j + 2 runs d -> b.
  const int db = (j + 2) % 3;
  const int ad = (j + 1) % 3;
  // Neighbours and their side codes are read before the links are removed, as they could not be
  // recovered afterwards.
  VyrQelTessTriangle* a1 = t1->neighbours[ca];
  const int a1Code = t1->GetEdge(ca);
  VyrQelTessTriangle* b1 = t1->neighbours[bc];
  const int b1Code = t1->GetEdge(bc);
  VyrQelTessTriangle* a2 = t2->neighbours[db];
  const int a2Code = t2->GetEdge(db);
  VyrQelTessTriangle* b2 = t2->neighbours[ad];
  const int b2Code = t2->GetEdge(ad);

  for (int k = 0; k < 3; ++k)
  {
    t1->RemoveFromAdjacency(k);
    t2->RemoveFromAdjacency(k);
  }
  t1->nodes[0] = d;
  t1->nodes[1] = c;
  t1->nodes[2] = a;
  t2->nodes[0] = c;
  t2->nodes[1] = d;
  t2->nodes[2] = b;
  ReleaseSideLookup();
  t1->ClearAdjacencies();
  t2->ClearAdjacencies();
  // A ring may lead from t1 to t2 (or back); those links were removed above and are made here.
  auto link = [t1, t2](VyrQelTessTriangle* triangle, int side, VyrQelTessTriangle* other, int code) {
    if (other && other != t1 && other != t2)
      triangle->AddInAdjacency(side, other, code);
  };
  // t1 now runs d, c, a and t2 runs c, d, b. B2 therefore passes from t2 to t1 and B1 from t1 to
  // t2, while A1 and A2 stay. The codes remain valid because the outer triangles keep their own
  // sides.
  link(t1, 1, a1, a1Code);
  link(t1, 2, b2, b2Code);
  t1->AddInAdjacency(0, t2, 0);
  link(t2, 1, a2, a2Code);
  link(t2, 2, b1, b1Code);
  t1->mark = static_cast<int>(VyrQelTessTriangleMark::Poor);
  t2->mark = static_cast<int>(VyrQelTessTriangleMark::Poor);
  return e < 0.5 || q < 0.0001 ? 1 : 2;
}

// Closes a needle triangle on its short side by merging that side's two nodes, so that its
// long-side neighbours meet without a gap. On false nothing was changed, and CheckAndRepair2
// deletes the triangle instead.
bool VyrQelTessFace::CondenseTriangle(int index)
{
  if (index < 0 || index >= _numberOfTriangles)
    return false;
  VyrQelTessTriangle* triangle = &_triangles[index];
  if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
    return false;
  double lengths[3];
  for (int i = 0; i < 3; ++i)
    lengths[i] = (triangle->nodes[(i + 1) % 3]->Position() - triangle->nodes[i]->Position()).Norm();
  int k = -1;
  // Lengths 0.0005, 1 and 1 give k = 0. A triangle flat because one corner lies on the opposite
  // side, such as 0.5, 0.5 and 1, has no such side and is refused.
  for (int i = 0; i < 3 && k < 0; ++i)
    if (lengths[i] < 0.001 * lengths[(i + 1) % 3] && lengths[i] < 0.001 * lengths[(i + 2) % 3])
      k = i;
  if (k < 0)
    return false;
  for (int i = 0; i < 3; ++i)
    if (triangle->IsNonManifold(i))
      return false;
  // The short side must be free: a triangle across it would itself collapse when the two nodes
  // merge.
  if (triangle->neighbours[k])
    return false;
  const int s1 = (k + 1) % 3;
  const int s2 = (k + 2) % 3;
  VyrQelTessTriangle* a = triangle->neighbours[s1];
  int aCode = triangle->GetEdge(s1);
  VyrQelTessTriangle* b = triangle->neighbours[s2];
  int bCode = triangle->GetEdge(s2);
  if (!a && !b)
    return false;
  // From here on a is set, and b may be null when one long side is on the border.
  if (!a)
  {
    std::swap(a, b);
    std::swap(aCode, bCode);
  }
  VyrQelTessNode* removed = triangle->nodes[k];
  VyrQelTessNode* target = triangle->nodes[(k + 1) % 3];
  if (removed->number < 0)
    return true;

  if (VyrTrace* print = Print())
    print->TraPrint("CondenseTriangle\n");
  UpdateCondensation(removed->number, target->number);
  {
    // Runs while the links still stand, since the triangles around the corner are reached through
    // them. Triangles of other faces keep the removed node.
    VyrQelTessNodeTriangleIterator around(triangle, k);
    int side = 0;
    const int number = removed->number;
    for (VyrQelTessTriangle* other = around.Next(side); other; other = around.Next(side))
      if (other->face == this)
        for (VyrQelTessNode*& node : other->nodes)
        if (node && node->number == number)
          node = target;
  }
  for (int i = 0; i < 3; ++i)
    triangle->RemoveFromAdjacency(i);
  // After the merge the two long sides join the same nodes, so a and b become direct neighbours.
  if (b && bCode >= 0 && bCode < 3)
    a->AddInAdjacency(aCode, b, bCode);
  DeleteTriangle(index);
  return true;
}

void VyrQelTessFace::UpdateCondensation(int removed, int target)
{
  if (!_condensations)
  {
    _condensationCapacity = std::max(_numberOfTriangles, 1);
    _condensations = new int[_condensationCapacity][2]();
  }
  // Earlier pairs are redirected so that no chains form: after 5 -> 7, condensing 7 into 9 turns
  // the first pair into 5 -> 9 and then adds 7 -> 9.
  for (int p = 0; p < _numberOfCondensations; ++p)
    if (_condensations[p][1] == removed)
      _condensations[p][1] = target;
  if (_numberOfCondensations >= _condensationCapacity)
  {
    // Every condensation deletes a triangle, so this bound holds unless triangles were added since.
    const int capacity = 2 * _condensationCapacity;
    auto* grown = new int[capacity][2]();
    std::memcpy(grown, _condensations, sizeof(int[2]) * static_cast<std::size_t>(_numberOfCondensations));
    delete[] _condensations;
    _condensations = grown;
    _condensationCapacity = capacity;
  }
  _condensations[_numberOfCondensations][0] = removed;
  _condensations[_numberOfCondensations][1] = target;
  ++_numberOfCondensations;
}

// One lookup is enough because UpdateCondensation keeps targets final; a node that was never
// condensed is its own target.
int VyrQelTessFace::GetTarget(int node) const
{
  for (int p = 0; p < _numberOfCondensations; ++p)
    if (_condensations[p][0] == node)
      return _condensations[p][1];
  return node;
}

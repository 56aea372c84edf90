// The washer of an oblong hole (a slot): a rectangle of outer points around the contour, with two
// or four corners, and the front's analysis that finds the anchors of the slot's ends and the ring.
#include "VyrQelF2DOblongHole.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelMath.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace
{
// The remainder of a negative value is negative or zero in C++, hence the addition and second
// remainder: -1 with modulus 8 goes to -1, then 7, and stays 7. An empty contour gives 0 rather
// than a division by zero.
int Cyclic(int value, int modulus) { return modulus > 0 ? ((value % modulus) + modulus) % modulus : 0; }

VyrMathVector Vector(const double xyz[3]) { return VyrMathVector(xyz[0], xyz[1], xyz[2]); }
}  // namespace

VyrQelF2DOblongHole::VyrQelF2DOblongHole() { Clear(); }

VyrQelF2DOblongHole::~VyrQelF2DOblongHole() { Clear(); }

void VyrQelF2DOblongHole::Clear()
{
  VyrQelF2DHole::Clear();
  Anchors[0] = Anchors[1] = -1;
  RingParameter = -1;
  Corners[0] = Corners[2] = 0;
  CornerCount = 0;
}

HRESULT VyrQelF2DOblongHole::Build(VyrQelPointOnSupport* evaluator, int count, VyrQelF2DFrontNode** nodes,
                                   const double (*coordinates)[3], int anchor0, int anchor1, int ringParameter,
                                   double size)
{
  if (!evaluator)
    return E_INVALIDARG;
  Anchors[0] = anchor0;
  Anchors[1] = anchor1;
  RingParameter = ringParameter;
  VYR_TRY(SetContour(count, nodes, coordinates, size));
  const int n = ContourCount;
  const int p = RingParameter;
  if (p < 0)
  {
    // A negative parameter means that an edge, not a node, closes each end of the slot, running
    // from the position before the anchor to the anchor. With 12 nodes and anchors 0 and 6 the
    // corners are 0, 5, 6 and 11.
    Corners[0] = Cyclic(anchor0, n);
    Corners[1] = Cyclic(anchor1 - 1, n);
    Corners[2] = Cyclic(anchor1, n);
    Corners[3] = Cyclic(anchor0 - 1, n);
    CornerCount = 4;
  }
  else if (p > 0)
  {
    // Here the anchor is the node in the middle of the end, with a corner p positions to either
    // side: 12 nodes, anchors 0 and 6 and p = 1 give 1, 5, 7 and 11.
    Corners[0] = Cyclic(anchor0 + p, n);
    Corners[1] = Cyclic(anchor1 - p, n);
    Corners[2] = Cyclic(anchor1 + p, n);
    Corners[3] = Cyclic(anchor0 - p, n);
    CornerCount = 4;
  }
  else
  {
    // With p = 0 each anchor is itself the one corner of its end, and later serves two corners of
    // the rectangle.
    Corners[0] = Cyclic(anchor0, n);
    Corners[1] = Cyclic(anchor1, n);
    CornerCount = 2;
  }
  return BuildOuterPoints(evaluator);
}

HRESULT VyrQelF2DOblongHole::BuildOuterPoints(VyrQelPointOnSupport* evaluator)
{
  if (!evaluator)
    return E_INVALIDARG;
  int count = 0;
  double* points = nullptr;
  double corners[12];
  int cornerIndices[4] = {-1, -1, -1, -1};
  const HRESULT built = VyrQelMath::RectangleAroundOblong(ContourCount, &ContourCoordinates[0][0], Anchors[0],
                                                          Anchors[1], Corners, RingParameter, Size, count, points,
                                                          corners, cornerIndices);
  if (FAILED(built))
  {
    delete[] points;
    return built;
  }
  if (!points || count < 8 || count > kMaxOuter)
  {
    delete[] points;
    return VYR_FAIL("the rectangle around the oblong has too few or too many points");
  }
  OuterCount = count;
  for (int i = 0; i < count; ++i)
    std::copy(points + 3 * i, points + 3 * i + 3, OuterCoordinates[i]);
  delete[] points;
  for (int c = 0; c < 4; ++c)
  {
    CornerIndices[c] = cornerIndices[c];
    if (cornerIndices[c] >= 0 && cornerIndices[c] < OuterCount)
      std::copy(OuterCoordinates[cornerIndices[c]], OuterCoordinates[cornerIndices[c]] + 3, CornerCoordinates[c]);
  }
  auto* position = dynamic_cast<VyrQel2DPointOnSupport*>(evaluator);
  VYR_TRY(ProjectContourPoints(position));
  return UpdateOuterPoints(position);
}

namespace
{
// Corners were wrapped when stored, so the position must be wrapped too. The limit by CornerCount
// keeps the last two entries out when each end has a single corner.
bool IsCorner(const VyrQelF2DOblongHole& washer, int position)
{
  for (int c = 0; c < washer.CornerCount && c < 4; ++c)
    if (washer.Corners[c] == position)
      return true;
  return false;
}
}  // namespace

// Lists the spokes between contour positions and outer points by walking the contour from the
// first anchor while o follows the outer points. On success the caller owns the pairs array; bad
// input returns 1 with a null array and no pairs.
int VyrQelF2DOblongHole::GetContourOuterPairs(int count, int& pairCount, int*& pairs)
{
  pairCount = 0;
  pairs = nullptr;
  const int n = count;
  const int p = RingParameter;
  if (n == 0 || n % 2 != 0 || Anchors[0] < 0 || Anchors[0] >= n || Anchors[1] < 0 || Anchors[1] >= n || p > n / 2)
    return 1;
  // The n + 4 pairs fit both layouts: four corners with two spokes each give n - 4 + 8, and two
  // corners with three each give n - 2 + 6.
  pairs = new (std::nothrow) int[static_cast<std::size_t>(2 * (n + 4))];
  if (!pairs)
    return 1;
  const int m = std::max(OuterCount, 1);
  auto add = [&](int contour, int outer) {
    if (pairCount >= n + 4)
      return;
    pairs[2 * pairCount] = contour;
    pairs[2 * pairCount + 1] = Cyclic(outer, m);
    ++pairCount;
  };
  int o = 0;
  for (int step = 0; step < n; ++step)
  {
    const int q = Cyclic(Anchors[0] + step, n);
    if (!IsCorner(*this, q))
    {
      add(q, o);
      o += 1;
    }
    else if (p != 0)
    {
      add(q, o);
      add(q, o + 2);
      o += 3;
    }
    else if (q == Cyclic(Anchors[0], n))
    {
      // The first anchor faces a whole end, part of which lies at the close of the numbering. With
      // 12 nodes and 20 outer points it joins 18, 0 and 2, and the rectangle's corners 19 and 1
      // get no spoke.
      add(q, n + 6);
      add(q, o);
      add(q, o + 2);
      o += 3;
    }
    else
    {
      // At the second anchor both corners of the other end are still ahead: for 12 nodes o is 8,
      // the spokes go to 8, 10 and 12, and the corners are 9 and 11.
      add(q, o);
      add(q, o + 2);
      add(q, o + 4);
      o += 5;
    }
  }
  return 0;
}

// Lays out four corner quadrangles and then one per contour edge, using the same walk as
// GetContourOuterPairs. Entries are null where a contour or outer node is missing. The return
// value is 0 in every case, so a null table is the sign that there is nothing.
int VyrQelF2DOblongHole::GetElementTable(int& count, VyrQelF2DFrontNode**& nodes)
{
  count = 0;
  nodes = nullptr;
  const int n = ContourCount;
  const int m = OuterCount;
  if (n < 1 || m < 1)
    return 0;
  std::vector<VyrQelF2DFrontNode*> corners;
  std::vector<VyrQelF2DFrontNode*> ring;
  auto outer = [&](int index) { return OuterNodes[Cyclic(index, m)]; };
  int o = 0;
  for (int step = 0; step < n; ++step)
  {
    const int q = Cyclic(Anchors[0] + step, n);
    VyrQelF2DFrontNode* here = ContourNodes[q];
    int below = o;
    if (IsCorner(*this, q) && RingParameter != 0)
    {
      corners.insert(corners.end(), {here, outer(o + 2), outer(o + 1), outer(o)});
      below = o + 2;
    }
    else if (IsCorner(*this, q))
    {
      // e is the middle outer point of the end. With 12 nodes and 20 outer points the first anchor
      // gives e, e1, e2 = 0, 19, 18 and the second, at o = 8, gives 10, 9, 8.
      const int e = o == 0 ? 0 : o + 2;
      const int e1 = e - 1 < 1 ? m - 1 + e : e - 1;
      const int e2 = e < 2 ? e + m - 2 : e - 2;
      corners.insert(corners.end(), {here, outer(e), outer(e1), outer(e2)});
      corners.insert(corners.end(), {here, outer(e + 2), outer(e + 1), outer(e)});
      below = e + 2;
    }
    ring.insert(ring.end(), {here, ContourNodes[Cyclic(q + 1, n)], outer(below + 1), outer(below)});
    o = below + 1;
  }
  // The ring has to start at entry 16, so if fewer than four corner quadrangles were made, the
  // rest is filled with null nodes.
  corners.resize(16, nullptr);  // the four corner elements first
  nodes = new (std::nothrow) VyrQelF2DFrontNode*[corners.size() + ring.size()];
  if (!nodes)
    return 0;
  std::copy(corners.begin(), corners.end(), nodes);
  std::copy(ring.begin(), ring.end(), nodes + corners.size());
  count = 4 + static_cast<int>(ring.size() / 4);
  return 0;
}

// Sides 0 and 2 cross the ends and sides 1 and 3 run along the slot, each including its two
// rectangle corners. For 12 nodes, 20 outer points and a parameter of -1, side 0 is 18, 19, 0, 1
// and side 1 goes from 1 to 8.
int VyrQelF2DOblongHole::GetSideOuterPoints(int side, int& count, int buffer[kMaxOuter])
{
  count = 0;
  const int n = ContourCount;
  const int m = OuterCount;
  if (n == 0 || m == 0 || side < 0 || side > 3)
    return 1;
  const int p = RingParameter;
  const int a = p == -1 ? 3 : 2 * p + 2;
  const int l = p == -1 ? (n - 2) / 2 : n / 2 - 2 * p;
  const int sizes[4] = {a + 1, l + 3, a + 1, l + 3};
  int first = p == -1 ? m - 2 : -a / 2;
  for (int s = 0; s < side; ++s)
    first += sizes[s] - 1;
  for (int i = 0; i < sizes[side] && count < kMaxOuter; ++i)
    buffer[count++] = Cyclic(first + i, m);
  return 0;
}

// Gives what lies behind each point of the side. The inner entries are contour positions, but the
// first and last are outer point indices on the adjoining sides: for 12 nodes, 20 outer points,
// first anchor 0 and a parameter of -1, side 0 gives 17, 11, 0, 2.
int VyrQelF2DOblongHole::GetSide(int side, int& count, int buffer[kMaxOuter])
{
  count = 0;
  int outer[kMaxOuter];
  int length = 0;
  if (GetSideOuterPoints(side, length, outer) != 0 || length < 2)
    return 1;
  const int n = ContourCount;
  const int m = OuterCount;
  int start = 0;
  if (RingParameter != 0)
    start = side == 0 ? Corners[3] : Corners[side - 1];
  else
    start = side == 0 || side == 1 ? Corners[0] : Corners[1];
  buffer[0] = Cyclic(outer[0] - 1, m);
  for (int i = 1; i + 1 < length; ++i)
    buffer[i] = Cyclic(start + i - 1, n);
  buffer[length - 1] = Cyclic(outer[length - 1] + 1, m);
  count = length;
  return 0;
}

// Refusals are positive codes, which FAILED does not catch, so the result has to be compared with
// 0. In the description, points 0 and 1 are the slot's ends, 2 to 3 and 4 to 5 its straight sides.
HRESULT VyrQelF2DFront::AnalyseOblongHole(VyrQelF2DFrontComp* component, int pointCount, const double* description,
                                          double size, double minimumHalfWidth, VyrQelF2DFrontEdge* anchors[2],
                                          int& ringParameter, int& drop)
{
  anchors[0] = anchors[1] = nullptr;
  ringParameter = -1;
  drop = -1;
  if (!component || pointCount != 6 || !description || !component->FirstEdge)
    return 1;
  const int edgeCount = component->EdgeCount;
  if (edgeCount % 2 != 0)
    return 2;
  const double tolerance = 0.1 * size;
  static const VyrSwitch noDrop4("VyrQelNoMeshFlowAroundHoleDrop4");
  const VyrMathVector point[6] = {Vector(description), Vector(description + 3), Vector(description + 6),
                                  Vector(description + 9), Vector(description + 12), Vector(description + 15)};
  std::vector<VyrQelF2DFrontEdge*> edges;
  {
    VyrQelF2DFrontEdge* edge = component->FirstEdge;
    for (int i = 0; i < edgeCount && edge; ++i, edge = edge->Next)
      edges.push_back(edge);
  }
  const int e = static_cast<int>(edges.size());
  if (e != edgeCount)
    return 1;
  auto position = [](const VyrQelF2DFrontNode* node) { return Vector(node->Point->GetCoordinates()); };
  // Returns the squared distance and sets t, 0 at a and 1 at b. The side count below relies on t
  // leaving that range when the foot falls outside the segment.
  auto project = [](const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& p, double& t) {
    double pa[3];
    double pb[3];
    double pp[3];
    a.GetCoord(pa);
    b.GetCoord(pb);
    p.GetCoord(pp);
    double u = 0.0;
    double foot[3];
    double squared = 0.0;
    VyrQelMath::ProjectPointOnSegment(pa, pb, pp, 0.0, t, u, foot, squared);
    return squared;
  };

  // Whether the slot's ends are dropped: a slot narrower than the minimum or wider than 1.4 sizes.
  if (noDrop4.IsOn())
    drop = 1;
  else
  {
    double t = 0.0;
    const double width = std::sqrt(std::max(project(point[2], point[3], point[4], t), project(point[2], point[3], point[5], t)));
    drop = minimumHalfWidth <= width && width <= 1.4 * size ? 0 : 1;
  }

  // The anchors: the edges after those that the ends project onto, else those starting nearest.
  int index[2] = {-1, -1};
  bool nearestStart = false;
  if (drop == 0)
    for (int k = 0; k < 2; ++k)
    {
      double best = std::numeric_limits<double>::max();
      for (int i = 0; i < e; ++i)
      {
        const VyrQelF2DFrontEdge* edge = edges[static_cast<std::size_t>(i)];
        if (!edge->Start || !edge->End || !edge->Start->Point || !edge->End->Point)
          continue;
        double t = 0.0;
        const double squared = project(position(edge->Start), position(edge->End), point[k], t);
        // The end must fall well inside an edge. The anchor is the edge after it, so this edge is
        // the one that Build takes as closing the slot when the parameter stays at -1. A hit on
        // the last edge wraps to 0.
        if (t > 0.1 && t < 0.9 && squared < best)
        {
          best = squared;
          index[k] = (i + 1) % e;
        }
      }
    }
  double startDistance[2] = {0.0, 0.0};
  if (drop != 0 || index[0] < 0 || index[1] < 0)
  {
    nearestStart = true;
    for (int k = 0; k < 2; ++k)
    {
      double best = std::numeric_limits<double>::max();
      index[k] = -1;
      for (int i = 0; i < e; ++i)
      {
        const VyrQelF2DFrontEdge* edge = edges[static_cast<std::size_t>(i)];
        if (!edge->Start || !edge->Start->Point)
          continue;
        const double distance = (position(edge->Start) - point[k]).Norm();
        if (distance < best)
        {
          best = distance;
          index[k] = i;
        }
      }
      startDistance[k] = best;
    }
    if (drop == 0 && startDistance[0] < tolerance && startDistance[1] < tolerance)
      drop = 1;
  }
  if (index[0] < 0 || index[1] < 0 || (nearestStart && (startDistance[0] >= tolerance || startDistance[1] >= tolerance)))
    return 3;
  VyrQelF2DFrontEdge* first = edges[static_cast<std::size_t>(index[0])];
  VyrQelF2DFrontEdge* second = edges[static_cast<std::size_t>(index[1])];

  // Both sides of the slot hold as many edges.
  const VyrMathVector axis = (position(second->Start) - position(first->Start)) * 1.0;
  const double axisLength = axis.Norm();
  const VyrMathVector unitAxis = axisLength > DBL_EPSILON ? axis * (1.0 / axisLength) : axis;
  const int k1 = Cyclic(index[1] - index[0], e);
  const int k2 = e - k1;
  if (k1 != k2 || k1 < 2)
    return 4;
  anchors[0] = first;
  anchors[1] = second;
  if (drop == 0)
    return 0;

  // The count of edges along the straight sides, and the ring between them and the ends.
  int v = 0;
  if (e == 4)
    v = 2;
  else if (e == 6)
    v = 1;
  else
  {
    auto sideEdges = [&](int from, int count) {
      std::vector<VyrQelF2DFrontEdge*> side;
      for (int i = 0; i < count; ++i)
        side.push_back(edges[static_cast<std::size_t>(Cyclic(from + i, e))]);
      return side;
    };
    const std::vector<VyrQelF2DFrontEdge*> sides[2] = {sideEdges(index[0], k1), sideEdges(index[1], k2)};
    double nearest[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int s = 0; s < 2; ++s)
      for (const VyrQelF2DFrontEdge* edge : sides[s])
      {
        double t = 0.0;
        nearest[s] = std::min(nearest[s], std::sqrt(project(position(edge->Start), position(edge->End), point[2], t)));
      }
    // The half of the loop with the edge closest to point 2 is taken for the first straight side,
    // since the anchors alone do not tell which half that is.
    const int nearSide = nearest[0] < nearest[1] ? 0 : 1;
    int counts[2] = {0, 0};
    for (int s = 0; s < 2; ++s)
    {
      const VyrMathVector& a = s == nearSide ? point[2] : point[4];
      const VyrMathVector& b = s == nearSide ? point[3] : point[5];
      for (const VyrQelF2DFrontEdge* edge : sides[s])
      {
        double t0 = 0.0;
        double t1 = 0.0;
        project(a, b, position(edge->Start), t0);
        project(a, b, position(edge->End), t1);
        const bool inside = (t0 >= 0.0 && t0 <= 1.0) || (t1 >= 0.0 && t1 <= 1.0) || (t0 < 0.0 && t1 > 1.0) ||
                            (t1 < 0.0 && t0 > 1.0);
        if (inside)
          ++counts[s];
      }
    }
    if (counts[0] != counts[1])
      return 6;
    v = counts[0];
    // What is left must split evenly between the two ends of this half: 6 edges with 2 along the
    // side leave 4, but with 3 they leave 3 and are refused.
    if ((e / 2 - v) % 2 != 0)
      return 7;
    if (first->Start->CoveredAngle < 90.0 || second->Start->CoveredAngle < 90.0)
      v = e / 2;
    if (e >= 10)
    {
      const int within = (e / 2 - v) / 2;
      double closest = std::numeric_limits<double>::max();
      int offset = -1;
      for (int f = 1; f <= within; ++f)
      {
        const VyrQelF2DFrontEdge* edge = edges[static_cast<std::size_t>(Cyclic(index[0] + f, e))];
        const VyrMathVector direction = position(edge->End) - position(edge->Start);
        const double norm = direction.Norm();
        if (norm <= DBL_EPSILON)
          continue;
        // 0.707 is the cosine of 45 degrees: the corner goes to the edge whose slope against the
        // slot's axis is nearest to that, whichever way the edge points.
        const double gap = std::fabs(std::fabs(direction * unitAxis) / norm - 0.707);
        if (gap < closest)
        {
          closest = gap;
          offset = f;
        }
      }
      if (offset > 0)
        v = e / 2 - 2 * offset;
    }
  }
  // Half of what the straight side leaves: 12 edges with v = 4 give 1, so the corners lie one node
  // from each anchor.
  ringParameter = (e / 2 - v) / 2;
  return 0;
}

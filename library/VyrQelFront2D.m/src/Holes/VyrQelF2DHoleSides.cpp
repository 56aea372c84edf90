// The side matching of washers: when a washer's side faces another washer or the boundary closely,
// the gap takes one layer of elements (the outer points go onto the nodes across it, or are dropped)
// or two (the outer points of both sides meet midway, or keep a gap for a second row).
#include "VyrQelF2DHole.h"

#include "VyrMathVector.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelMath.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kDegrees = 57.29577951308232;
constexpr double kFacing = 150.0;          // degrees between the directions of facing sides
constexpr double kAgainst = -0.707;        // inward normal of a front edge against a side
constexpr double kStraight = 0.984807;     // cosine of 10 degrees
constexpr double kBoundaryFacing = 145.0;  // degrees between the front's normal and the side
constexpr double kBoundaryStraight = 170.0;
constexpr double kTooFar = 8.988465674311579e307;
// Serves two purposes: it scales minSize in Classify and the tolerance in the boundary matching.
// Changing it affects both.
constexpr double kMargin = 1.1;
constexpr double kNearRatio = 0.9;
constexpr int kChainSteps = 10;

VyrMathVector Vector(const double xyz[3]) { return VyrMathVector(xyz[0], xyz[1], xyz[2]); }

// A vector of practically no length gives the zero vector. Products with it are then 0 instead of
// not a number, and the angle tests see 90 degrees and refuse it.
VyrMathVector Unit(const VyrMathVector& v)
{
  const double norm = v.Norm();
  return norm > DBL_EPSILON ? v * (1.0 / norm) : VyrMathVector(0.0, 0.0, 0.0);
}

VyrMathVector Position(const VyrQelF2DFrontNode* node) { return Vector(node->Point->GetCoordinates()); }

// Without an active trace the message is dropped.
void Trace(const char* format, int a, int b)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, a, b);
}

// The segments that a distance takes at the size.
int Segments(double distance, double size) { return VyrQelMath::ComputeNumberOfNode(distance, size) + 1; }

// The foot of the point on the segment [a, b].
VyrMathVector FootOnSegment(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& p)
{
  double pa[3];
  double pb[3];
  double pp[3];
  a.GetCoord(pa);
  b.GetCoord(pb);
  p.GetCoord(pp);
  double t = 0.0;
  double u = 0.0;
  double foot[3];
  double squared = 0.0;
  VyrQelMath::ProjectPointOnSegment(pa, pb, pp, 0.0, t, u, foot, squared);
  return Vector(foot);
}

// The line has no ends, so the foot may fall outside the two points that define it. With a zero
// direction the origin itself is returned.
VyrMathVector FootOnLine(const VyrMathVector& origin, const VyrMathVector& direction, const VyrMathVector& p)
{
  const VyrMathVector unit = Unit(direction);
  return origin + unit * ((p - origin) * unit);
}

// The count of each kind of gap over the pairs of a side.
struct Layers
{
  // The counters one and two hold the natural choice of each pair. The counter near holds the
  // pairs that would also accept one layer, twoCap those that would accept two. When either
  // reaches the number of pairs, a mixed side can be given one uniform layer count.
  int one = 0;
  int two = 0;
  int twoCap = 0;
  int near = 0;
  int far = 0;

  // The code of a gap: 1 one layer, 2 two layers, more for a gap that needs more.
  int Classify(double distance, double size, double minSize, double maxSize)
  {
    // Points that coincide count as one segment without asking for a node count.
    const int segments = distance <= DBL_EPSILON ? 1 : Segments(distance, size);
    if (segments <= 1)
    {
      ++one;
      ++near;
      // A one-layer gap can take two layers if its halves stay above the minimum size with a
      // margin. With minSize 4, a gap of 10 has halves of 5, above 4.4, and counts; a gap of 8
      // does not.
      if (distance / 2.0 > kMargin * minSize)
        ++twoCap;
      return 1;
    }
    if (segments == 2)
    {
      ++two;
      ++twoCap;
      // A two-layer gap can still be closed by one layer if it is clearly below the maximum size.
      // With maxSize 10, a gap of 8.5 qualifies and 9.5 does not.
      if (distance < kNearRatio * maxSize)
        ++near;
      return 2;
    }
    ++far;
    return segments;
  }
};
}  // namespace

// The rows of a side ----------------------------------------------------------------------------

namespace
{
// The two index rows of one washer side, position by position. The outer row indexes the outer
// points. The inner row is mixed: its first and last entries are outer points as well, and the
// entries between them are contour points. Code that uses inner directly must ask IsEnd first.
struct SideRows
{
  int outer[VyrQelF2DHole::kMaxOuter] = {};
  int inner[VyrQelF2DHole::kMaxOuter] = {};
  int length = 0;

  // Succeeds only if both rows exist, have the same length and stay within the washer's tables, so
  // Inner and Outer need no checks of their own. After a failure the contents must not be used.
  bool Read(VyrQelF2DHole& washer, int side)
  {
    int outerCount = 0;
    int innerCount = 0;
    if (side < 0 || side > 3 || washer.GetSideOuterPoints(side, outerCount, outer) != 0 ||
        washer.GetSide(side, innerCount, inner) != 0 || outerCount <= 0 || outerCount != innerCount)
      return false;
    length = outerCount;
    for (int p = 0; p < length; ++p)
    {
      // The range check follows the mixed inner row: the ends are held against the outer count,
      // the others against the contour count.
      const bool end = p == 0 || p == length - 1;
      if (outer[p] < 0 || outer[p] >= washer.OuterCount || inner[p] < 0 ||
          inner[p] >= (end ? washer.OuterCount : washer.ContourCount))
        return false;
    }
    return true;
  }
  bool IsEnd(int p) const { return p == 0 || p == length - 1; }
  VyrMathVector Inner(const VyrQelF2DHole& washer, int p) const
  {
    return Vector(IsEnd(p) ? washer.OuterCoordinates[inner[p]] : washer.ContourCoordinates[inner[p]]);
  }
  VyrMathVector Outer(const VyrQelF2DHole& washer, int p) const { return Vector(washer.OuterCoordinates[outer[p]]); }
};
}  // namespace

// The direction points from the hole outwards: the normalised sum of the unit vectors from inner
// to outer point, without the end positions. On failure it is the zero vector and the answer is 1.
int VyrQelF2DHole::ComputeSideDirection(int side, double direction[3]) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  // The side queries are not const, but they are used here just for reading.
  auto* self = const_cast<VyrQelF2DHole*>(this);
  SideRows rows;
  if (side > 3 || !rows.Read(*self, side))
    return 1;
  VyrMathVector sum(0.0, 0.0, 0.0);
  for (int p = 1; p + 1 < rows.length; ++p)
  {
    if (!ContourNodes[rows.inner[p]])
    {
      // A position without contour node: the direction comes from the opposite side.
      SideRows opposite;
      if (!opposite.Read(*self, (side + 2) % 4) || p >= opposite.length)
        return 1;
      // Example: the outer point opposite is (5, 10) and this side lies along y = 0. The foot is
      // (5, 0) and the direction (0, -1), which leads away from the hole. The sum gathered so far
      // is discarded.
      const VyrMathVector from = opposite.Outer(*this, p);
      const VyrMathVector along = Vector(CornerCoordinates[(side + 1) % 4]) - Vector(CornerCoordinates[side]);
      Unit(FootOnLine(rows.Outer(*this, 0), along, from) - from).GetCoord(direction);
      return 0;
    }
    sum = sum + Unit(rows.Outer(*this, p) - rows.Inner(*this, p));
  }
  Unit(sum).GetCoord(direction);
  return 0;
}

// Distance from the point to the inner row, positive in front of the side and negative behind it.
// A failure also returns 0, but then segment is -1, which tells it from a point on the row.
double VyrQelF2DHole::SignedDistanceToSide(int side, const double point[3], int useLines, int& segment) const
{
  segment = -1;
  SideRows rows;
  double direction[3];
  if (!rows.Read(*const_cast<VyrQelF2DHole*>(this), side) || ComputeSideDirection(side, direction) != 0)
    return 0.0;
  const VyrMathVector d = Vector(direction);
  const VyrMathVector p = Vector(point);
  double best = std::numeric_limits<double>::max();
  VyrMathVector nearest = p;
  for (int s = 0; s + 1 < rows.length; ++s)
  {
    const VyrMathVector a = rows.Inner(*this, s);
    const VyrMathVector b = rows.Inner(*this, s + 1);
    // With useLines the segments are extended without end, so a point beside the row is measured
    // to the prolonged line and not to an end point.
    const VyrMathVector foot = useLines ? FootOnLine(a, b - a, p) : FootOnSegment(a, b, p);
    const double distance = (foot - p).Norm();
    if (distance < best)
    {
      best = distance;
      nearest = foot;
      segment = s;
    }
  }
  if (segment < 0)
    return 0.0;
  // With direction (0, 1), the row at y = 0 and the point at y = 3, the product is -3 and the
  // result is +3.
  return (nearest - p) * d > 0.0 ? -best : best;
}

// The sign rule is that of SignedDistanceToSide, but the reference is the endless line through two
// corners. On failure the foot is filled with the largest double.
double VyrQelF2DHole::SignedDistanceToCornerLine(int side, const double point[3], double foot[3]) const
{
  double direction[3];
  if (side < 0 || side > 3 || ComputeSideDirection(side, direction) != 0)
  {
    foot[0] = foot[1] = foot[2] = std::numeric_limits<double>::max();
    return 0.0;
  }
  const VyrMathVector a = Vector(CornerCoordinates[side]);
  // Side 3 runs from corner 3 back to corner 0.
  const VyrMathVector b = Vector(CornerCoordinates[(side + 1) % 4]);
  const VyrMathVector p = Vector(point);
  const VyrMathVector f = FootOnLine(a, b - a, p);
  f.GetCoord(foot);
  const double distance = (f - p).Norm();
  return (f - p) * Vector(direction) <= 0.0 ? distance : -distance;
}

// Two washers ------------------------------------------------------------------------------------

int VyrQelF2DHole::FindFacingSides(VyrQelF2DHole* other, double maxSize, int& side, int& otherSide)
{
  // Tries the sixteen combinations of sides and keeps the facing pair with the longest overlap.
  // The answer is 0 even when none fits; the indices are then still -1 and have to be checked by
  // the caller.
  side = otherSide = -1;
  if (!other)
    return 1;
  double bestOverlap = -1.0;
  for (int a = 0; a < 4; ++a)
  {
    SideRows rowsA;
    double directionA[3];
    if (!rowsA.Read(*this, a) || ComputeSideDirection(a, directionA) != 0)
      continue;
    for (int b = 0; b < 4; ++b)
    {
      SideRows rowsB;
      double directionB[3];
      if (!rowsB.Read(*other, b) || other->ComputeSideDirection(b, directionB) != 0)
        continue;
      // Rounding can push the product of two unit vectors slightly past 1 or -1, where acos has no
      // value. Sides that face exactly give 180 degrees, so the limit of 150 allows a tilt of 30.
      const double cosine = std::clamp(Vector(directionA) * Vector(directionB), -1.0, 1.0);
      if (std::acos(cosine) * kDegrees < kFacing)
        continue;

      // Each row lies in front of the other.
      double gap = std::numeric_limits<double>::max();
      bool facing = true;
      auto pass = [&](const SideRows& rows, const VyrQelF2DHole& from, const VyrQelF2DHole& to, int toSide) {
        double largest = -std::numeric_limits<double>::max();
        for (int p = 0; p < rows.length; ++p)
        {
          double xyz[3];
          rows.Inner(from, p).GetCoord(xyz);
          int segment = -1;
          const double s = to.SignedDistanceToSide(toSide, xyz, 0, segment);
          largest = std::max(largest, s);
          if (s > 0.0)
            gap = std::min(gap, s);
        }
        // One point on or in front of the other side is enough for a row to pass; a row lying
        // wholly behind it rules the pair out. Both passes feed the same smallest positive gap.
        facing = facing && largest >= 0.0;
      };
      pass(rowsA, *this, *other, b);
      pass(rowsB, *other, *this, a);
      if (!facing)
        continue;

      // How far the rows run alongside each other.
      const VyrMathVector a0 = rowsA.Inner(*this, 0);
      const VyrMathVector a1 = rowsA.Inner(*this, rowsA.length - 1);
      const VyrMathVector b0 = rowsB.Inner(*other, 0);
      const VyrMathVector b1 = rowsB.Inner(*other, rowsB.length - 1);
      // The mean of each row's shadow on the other. Rows from 0 to 10 and from 6 to 16 cover 4 on
      // either one, so the overlap is 4. Rows side by side without common stretch give 0 and can
      // still win if nothing better turns up.
      const double overlap = ((FootOnSegment(a0, a1, b0) - FootOnSegment(a0, a1, b1)).Norm() +
                              (FootOnSegment(b0, b1, a0) - FootOnSegment(b0, b1, a1)).Norm()) /
                             2.0;

      // Close sides must not run into each other.
      if (gap < 2.0 * maxSize)
      {
        // Both values refer to the corner line of side a: smallest is how close this contour comes
        // to it, deepest how far the other contour reaches behind it.
        double smallest = std::numeric_limits<double>::max();
        double deepest = 0.0;
        double foot[3];
        for (int p = 1; p + 1 < rowsA.length; ++p)
        {
          double xyz[3];
          rowsA.Inner(*this, p).GetCoord(xyz);
          smallest = std::min(smallest, std::fabs(SignedDistanceToCornerLine(a, xyz, foot)));
        }
        for (int p = 1; p + 1 < rowsB.length; ++p)
        {
          double xyz[3];
          rowsB.Inner(*other, p).GetCoord(xyz);
          deepest = std::min(deepest, SignedDistanceToCornerLine(a, xyz, foot));
        }
        // With smallest 3, a depth of -4 gives -1 and the pair is refused, because the other
        // contour reaches past this one. A depth of -2 gives 1 and the pair stays.
        if (deepest < 0.0 && smallest < std::numeric_limits<double>::max() && deepest + smallest < 0.0)
          continue;
      }
      if (overlap > bestOverlap)
      {
        bestOverlap = overlap;
        side = a;
        otherSide = b;
      }
    }
  }
  return 0;
}

int VyrQelF2DHole::MatchNodesBetweenSides(int side, VyrQelF2DHole* other, int otherSide, double size,
                                          double minSize, double maxSize)
{
  // Pairs the positions of the two rows, sorts the gaps into layers, and then links, moves or
  // rejects the outer points of both washers. The answer 1 means that no valid pairing was found;
  // 0 also covers a gap too wide to be matched.
  SideRows rowsA;
  SideRows rowsB;
  if (side > 3 || otherSide > 3 || !other || !rowsA.Read(*this, side) || !rowsB.Read(*other, otherSide))
    return 1;
  // Washers with a common contour node already touch, and a one-layer gap between them is treated
  // differently below.
  bool shared = false;
  for (int i = 0; i < ContourCount && !shared; ++i)
    shared = ContourNodes[i] && other->IsContourNode(ContourNodes[i]);

  // The start pair: the inner points whose feet on this side's corner line are closest.
  int i0 = 0;
  int j0 = 0;
  double best = std::numeric_limits<double>::max();
  // Feet on one common line reduce the comparison to the offset along the side, so the width of
  // the gap does not influence which points are paired. The first of equal distances is kept.
  for (int i = 0; i < rowsA.length; ++i)
  {
    double xyz[3];
    double footA[3];
    rowsA.Inner(*this, i).GetCoord(xyz);
    SignedDistanceToCornerLine(side, xyz, footA);
    for (int j = 0; j < rowsB.length; ++j)
    {
      double footB[3];
      rowsB.Inner(*other, j).GetCoord(xyz);
      SignedDistanceToCornerLine(side, xyz, footB);
      const double distance = (Vector(footA) - Vector(footB)).Norm();
      if (distance < best)
      {
        best = distance;
        i0 = i;
        j0 = j;
      }
    }
  }

  // The pairs along both rows, i + j constant.
  const int diagonal = i0 + j0;
  int pairs = 0;
  double sum = 0.0;
  int minI = rowsA.length;
  int maxI = -1;
  int minJ = rowsB.length;
  int maxJ = -1;
  auto pair = [&](int i, int j) {
    sum += (rowsA.Inner(*this, i) - rowsB.Inner(*other, j)).Norm();
    minI = std::min(minI, i);
    maxI = std::max(maxI, i);
    minJ = std::min(minJ, j);
    maxJ = std::max(maxJ, j);
    ++pairs;
  };
  // The facing rows are numbered in opposite directions, so j falls while i rises. With four
  // positions each and the start pair 1, 1 the sum is 2, which gives the pairs (1, 1), (0, 2) and
  // (2, 0).
  for (int i = i0; i >= 0 && diagonal - i < rowsB.length; --i)
    pair(i, diagonal - i);
  for (int i = i0 + 1; i < rowsA.length && diagonal - i >= 0; ++i)
    pair(i, diagonal - i);
  // Both index ranges must have the same length and stay within the rows, because the loops below
  // rebuild the pairs from minI and maxJ.
  if (pairs == 0 || sum / pairs > kTooFar || maxI - minI != maxJ - minJ || minI < 0 || maxI >= rowsA.length ||
      minJ < 0 || maxJ >= rowsB.length)
    return 1;

  std::vector<int> codes(static_cast<std::size_t>(pairs), 0);
  Layers layers;
  for (int k = 0; k < pairs; ++k)
  {
    const double d = (rowsA.Inner(*this, minI + k) - rowsB.Inner(*other, maxJ - k)).Norm();
    codes[static_cast<std::size_t>(k)] = layers.Classify(d, size, minSize, maxSize);
  }
  // The sides stay unmatched if every gap is far, if a lone two-layer gap is left among far ones,
  // or if no gap suits one or two layers. With four pairs, three far and one of one layer, the
  // matching still goes on.
  if (layers.far == pairs || (pairs >= 2 && layers.far == pairs - 1 && layers.two == 1) ||
      (layers.one == 0 && layers.two == 0))
    return 0;
  // Makes a mixed side uniform where the sizes permit. The fill with 1 comes second, so one layer
  // wins when both would do. If neither counter covers the pairs, the codes stay mixed and each
  // pair is handled by its own.
  if (layers.one != pairs && layers.two != pairs)
  {
    if (layers.twoCap == pairs)
      std::fill(codes.begin(), codes.end(), 2);
    if (layers.near == pairs)
      std::fill(codes.begin(), codes.end(), 1);
  }

  for (int k = 0; k < pairs; ++k)
  {
    const int i = minI + k;
    const int j = maxJ - k;
    const int a5 = rowsA.outer[i];
    const int b5 = rowsB.outer[j];
    const int code = codes[static_cast<std::size_t>(k)];
    if (code == 2)
    {
      // Two layers: both sides share one outer row midway.
      LinkOuterPoints(a5, other, b5);
      // The middle is taken between the inner points, not the outer ones, so both layers get the
      // same height: inner points at 0 and 10 meet at 5.
      double middle[3];
      ((rowsA.Inner(*this, i) + rowsB.Inner(*other, j)) * 0.5).GetCoord(middle);
      std::copy(middle, middle + 3, OuterCoordinates[a5]);
      std::copy(middle, middle + 3, other->OuterCoordinates[b5]);
      continue;
    }
    // Gaps that need more than two layers keep their outer points as they are.
    if (code != 1)
      continue;
    Trace("VyrQelF2DHole::MatchNodesBetweenSides: traitement du side %i, otherSide %i \n", side, otherSide);
    const bool jAtEnd = rowsB.IsEnd(j);
    // At the end of a row the inner entry is itself an outer point, so it can be linked. The outer
    // point beyond it is dropped, as there is no second row in a one-layer gap.
    if (rowsA.IsEnd(i))
    {
      if (shared)
      {
        if (jAtEnd)
          LinkOuterPoints(rowsA.inner[i], other, rowsB.inner[j]);
        OuterRecords[a5].State = VyrQelF2DOuterCrossing;
        other->OuterRecords[b5].State = VyrQelF2DOuterCrossing;
      }
      else
      {
        LinkOuterPoints(rowsA.inner[i], other, b5);
        OuterRecords[a5].State = VyrQelF2DOuterCrossing;
      }
      continue;
    }
    // The contours already meet here, so the outer points of both sides are dropped and nothing is
    // linked.
    if (shared)
    {
      OuterRecords[a5].State = VyrQelF2DOuterCrossing;
      other->OuterRecords[b5].State = VyrQelF2DOuterCrossing;
      continue;
    }
    // One layer across: the other washer reaches this contour directly.
    const bool endPair = (k == 0 || i == maxI) && jAtEnd;
    // The pairing ends here at an end of the other row, but at an inner position of this one. The
    // other washer's end edge could then turn away from this contour, which the product of the two
    // unit vectors tests.
    if (endPair)
    {
      const VyrMathVector b6 = Vector(other->OuterCoordinates[rowsB.inner[j]]);
      const VyrMathVector u = Unit(Vector(other->OuterCoordinates[b5]) - b6);
      const VyrMathVector m = (b6 + Vector(OuterCoordinates[a5])) * 0.5;
      const VyrMathVector v = Unit(Vector(ContourCoordinates[rowsA.inner[i]]) - m);
      if (u * v < 0.0)
      {
        if (VyrTrace* print = VyrQelTraceServices::_Print)
          print->TraPrint("VyrQelF2DHole::MatchNodesBetweenSides: Solution invalide pscal=%f\n", u * v);
        // The edge points away from the contour, so both points of the other washer's end are
        // rejected. This washer's outer point keeps its state.
        other->OuterRecords[rowsB.inner[j]].State = VyrQelF2DOuterCrossing;
        other->OuterRecords[b5].State = VyrQelF2DOuterCrossing;
        continue;
      }
    }
    // The other washer's outer point is tied to this contour node. Just the pointer is set; its
    // coordinates follow in UpdateOuterPoints or MergeLinkedOuterPoints.
    VyrQelF2DOuterRecord& record = other->OuterRecords[b5];
    if (VyrQelF2DFrontNode* node = ContourNodes[rowsA.inner[i]];
        node && record.State >= VyrQelF2DOuterFree && !record.BoundaryNode)
    {
      record.BoundaryNode = node;
      // The members of its chain go free.
      VyrQelF2DHole* washer = record.LinkWasher;
      int at = record.LinkIndex;
      for (int step = 0; step < kChainSteps && washer && at >= 0 && !(washer == other && at == b5); ++step)
      {
        VyrQelF2DOuterRecord& member = washer->OuterRecords[at];
        // The successor is read before the member's link is cleared, otherwise the walk would end
        // at the first member.
        washer = member.LinkWasher;
        at = member.LinkIndex;
        member.LinkWasher = nullptr;
        member.LinkIndex = -1;
        member.State = VyrQelF2DOuterFree;
      }
    }
    // At an end pair the other row's inner entry is an outer point, so this washer's outer point
    // can join it. Elsewhere the other contour takes its place and it is dropped.
    if (endPair)
      LinkOuterPoints(a5, other, rowsB.inner[j]);
    else
      OuterRecords[a5].State = VyrQelF2DOuterCrossing;
  }
  return 0;
}

// A washer and the boundary -----------------------------------------------------------------------

int VyrQelF2DHole::MatchNodesBetweenSideAndBoundary(int washerIndex, int side, VyrQelF2DGrid* grid, double size,
                                                    double minSize, double maxSize, double tolerance)
{
  // Looks for a straight stretch of front across the side and ties the outer points to it, or
  // keeps them at a distance for a second layer. The answer 1 stands for unusable input or an
  // unsuitable front, 0 for a match or for nothing to do. The washer's index serves the trace
  // alone.
  SideRows rows;
  double direction[3];
  if (!grid || side > 3 || !rows.Read(*this, side) || ComputeSideDirection(side, direction) != 0)
    return 1;
  const VyrMathVector d = Vector(direction);

  // Only a contour that is still a loop of its own on the front.
  const VyrQelF2DFrontNode* firstNode = nullptr;
  for (int i = 0; i < ContourCount && !firstNode; ++i)
    firstNode = ContourNodes[i];
  if (!firstNode || !firstNode->Outgoing || !firstNode->Outgoing->Component ||
      firstNode->Outgoing->Component->EdgeCount != ContourCount)
    return 0;

  // The nearest front node across the side, unless the contour touches the front there.
  VyrQelF2DFrontNode* nearest = nullptr;
  int p0 = -1;
  bool contact = false;
  double best = std::numeric_limits<double>::max();
  // The end positions are left out, because their inner entries are outer points and not contour
  // nodes.
  for (int p = 1; p + 1 < rows.length && !contact; ++p)
  {
    VyrQelF2DFrontNode* node = ContourNodes[rows.inner[p]];
    if (!node)
      continue;
    const VyrMathVector here = Vector(ContourCoordinates[rows.inner[p]]);
    int count = 0;
    VyrQelF2DFrontEdge** edges = nullptr;
    grid->FindEdges(ContourCoordinates[rows.inner[p]], 2.0 * maxSize, count, edges);
    for (int e = 0; e < count && !contact; ++e)
    {
      VyrQelF2DFrontEdge* edge = edges[e];
      if (!edge || !edge->Start || !edge->End || !edge->Start->Point || !edge->End->Point)
        continue;
      // An edge counts if its inward normal is turned by about 135 degrees or more from the side's
      // direction. Edges with both ends flagged 1 belong to a washer contour, so the contour flags
      // must be set before this call.
      if (Vector(edge->Inward) * d > kAgainst || (edge->Start->Flags == 1 && edge->End->Flags == 1))
        continue;
      if (edge->Start == node || edge->End == node)
      {
        VyrQelF2DFrontEdge* into = edge->End == node ? edge : edge->Previous;
        VyrQelF2DFrontEdge* out = edge->Start == node ? edge : edge->Next;
        // Exactly one flagged neighbour means that the front passes from a washer contour to other
        // nodes at this node. The side then touches the front and is left alone.
        if (into && out && into->Start && out->End && ((into->Start->Flags == 1) != (out->End->Flags == 1)))
          contact = true;
        continue;
      }
      for (VyrQelF2DFrontNode* candidate : {edge->Start, edge->End})
      {
        // Squared distances are enough to find the smallest one and save the square root.
        const double squared = (Position(candidate) - here).SquareNorm();
        if (squared < best)
        {
          best = squared;
          nearest = candidate;
          p0 = p;
        }
      }
    }
    // The grid hands over the array, and it is released here once per position.
    delete[] edges;
  }
  if (contact || !nearest)
    return 0;

  // The front nodes facing the side's positions: forward from the nearest towards position 0,
  // backward towards the last.
  std::vector<VyrQelF2DFrontNode*> paired(static_cast<std::size_t>(rows.length), nullptr);
  paired[static_cast<std::size_t>(p0)] = nearest;
  VyrQelF2DFrontNode* walker = nearest;
  for (int p = p0 - 1; p >= 0; --p)
  {
    // Once the walk has met a missing link, the walker stays null and the remaining positions get
    // no partner.
    walker = walker && walker->Outgoing ? walker->Outgoing->End : nullptr;
    paired[static_cast<std::size_t>(p)] = walker;
  }
  walker = nearest;
  for (int p = p0 + 1; p < rows.length; ++p)
  {
    walker = walker && walker->Incoming ? walker->Incoming->Start : nullptr;
    paired[static_cast<std::size_t>(p)] = walker;
  }
  int pairs = 0;
  double sum = 0.0;
  for (int p = 0; p < rows.length; ++p)
    if (VyrQelF2DFrontNode* node = paired[static_cast<std::size_t>(p)]; node && node->Point)
    {
      sum += (Position(node) - rows.Inner(*this, p)).Norm();
      ++pairs;
    }
  if (pairs == 0 || sum / pairs > kTooFar)
    return 1;
  VyrQelF2DFrontNode* lower = paired.front();
  VyrQelF2DFrontNode* upper = paired.back();
  if (!lower || !upper || !lower->Point || !upper->Point)
    return 1;

  // The front between them must run straight and against the side.
  const VyrMathVector along = Unit(Position(lower) - Position(upper));
  VyrQelF2DFrontEdge* next = nearest->Outgoing;
  VyrQelF2DFrontComp* loop = next ? next->Component : nullptr;
  if (!next || !loop)
    return 1;
  bool straight = true;
  VyrMathVector normal(0.0, 0.0, 0.0);
  VyrQelF2DFrontEdge* edge = upper->Outgoing;
  // Goes forward along the front from the last position's node to that of position 0, the
  // direction in which along points. An edge more than 10 degrees off breaks the straightness. The
  // edge count ends the walk if lower is not met.
  for (int e = 0; e < loop->EdgeCount && edge && edge->Start != lower; ++e, edge = edge->Next)
  {
    if (!edge->Start || !edge->End || !edge->Start->Point || !edge->End->Point)
      break;
    if (Unit(Position(edge->End) - Position(edge->Start)) * along < kStraight)
      straight = false;
    normal = normal + Vector(edge->Inward);
  }
  const double angle = std::acos(std::clamp(Unit(normal) * d, -1.0, 1.0)) * kDegrees;
  if (angle < kBoundaryFacing)
    return 1;
  // An exactly opposite front gives 180 degrees. Below 145 the method has already answered 1; from
  // 145 to 170, such as 160, it goes on but changes nothing, because the stretch no longer counts
  // as straight.
  if (angle < kBoundaryStraight)
    straight = false;
  if (pairs != rows.length)
    return 1;

  // Per position: the nearest front line through the paired nodes, for the inner and outer point.
  std::vector<VyrQelF2DFrontNode*> chain;  // from the lower node backward
  // The chain has the same order as the side: entry k is the node facing position k. The
  // comparison with closest below relies on this.
  walker = lower;
  for (int p = 0; p < rows.length && walker; ++p)
  {
    chain.push_back(walker);
    walker = walker->Incoming ? walker->Incoming->Start : nullptr;
  }
  const int positions = rows.length;
  std::vector<VyrQelF2DFrontNode*> closest(static_cast<std::size_t>(positions), nullptr);
  std::vector<double> distanceP(static_cast<std::size_t>(positions), std::numeric_limits<double>::max());
  std::vector<double> distanceQ(static_cast<std::size_t>(positions), std::numeric_limits<double>::max());
  std::vector<VyrMathVector> footP(static_cast<std::size_t>(positions), VyrMathVector(0.0, 0.0, 0.0));
  std::vector<VyrMathVector> footQ(static_cast<std::size_t>(positions), VyrMathVector(0.0, 0.0, 0.0));
  Layers layers;
  for (int k = 0; k < positions; ++k)
  {
    const VyrMathVector p = rows.Inner(*this, k);
    const VyrMathVector q = rows.Outer(*this, k);
    double closestFoot = std::numeric_limits<double>::max();
    for (VyrQelF2DFrontNode* node : chain)
    {
      const VyrMathVector origin = Position(node);
      const VyrMathVector fp = FootOnLine(origin, along, p);
      const VyrMathVector fq = FootOnLine(origin, along, q);
      const std::size_t at = static_cast<std::size_t>(k);
      // This distance is the offset along the front, so the chosen node is the one most nearly
      // straight across, not the one with the shortest direct distance.
      if ((fp - origin).Norm() < closestFoot)
      {
        closestFoot = (fp - origin).Norm();
        closest[at] = node;
      }
      // The parallel lines through the chain's nodes stand for the front; the nearest one gives
      // the clearance of the inner point, and the same is done for the outer point below.
      if ((fp - p).Norm() < distanceP[at])
      {
        distanceP[at] = (fp - p).Norm();
        footP[at] = fp;
      }
      if ((fq - q).Norm() < distanceQ[at])
      {
        distanceQ[at] = (fq - q).Norm();
        footQ[at] = fq;
      }
    }
    const VyrQelF2DFrontNode* node = closest[static_cast<std::size_t>(k)];
    // Just the counters are wanted here, since the layer count is decided for the side as a whole.
    // A position without a node is given the largest distance.
    layers.Classify(node ? (Position(node) - p).Norm() : std::numeric_limits<double>::max(), size, minSize, maxSize);
  }
  if (layers.far == positions || !straight)
    return 0;

  const double gap = kMargin * tolerance;
  // One layer is tested first, so it wins when the sizes would permit two as well, as between two
  // washers.
  if (layers.one == positions || layers.near == positions)
  {
    Trace("VyrQelF2DHole::MatchNodesBetweenSideAndBoundary: traitement du side %i avec 1 couche du trou %i \n", side,
          washerIndex);
    for (int k = 0; k < positions && k < static_cast<int>(chain.size()); ++k)
    {
      VyrQelF2DFrontNode* node = closest[static_cast<std::size_t>(k)];
      // A position is tied to the front only if the node straight across is also its partner by
      // order. Where front and side are out of step, the outer point is left as it is.
      if (node != chain[static_cast<std::size_t>(k)])
        continue;
      // The contour table holds 24 entries: an outer index past it names no contour node.
      const int index = rows.outer[k];
      if (index < ContourCount && ContourNodes[index] == node)
        continue;
      OuterRecords[index].BoundaryNode = node;
      const std::size_t at = static_cast<std::size_t>(k);
      // An end point closer to the front than the gap is pushed back along its own perpendicular.
      // With tolerance 0.1 the gap is 0.11, so a point at 0.04 goes to 0.11. That is just outside
      // the tolerance within which MarkPointsNearFront would reject it.
      if (rows.IsEnd(k) && distanceP[at] < gap)
      {
        double* moved = OuterCoordinates[rows.inner[k]];
        (footP[at] + Unit(Vector(moved) - footP[at]) * gap).GetCoord(moved);
      }
    }
  }
  else if (layers.two == positions || layers.twoCap == positions)
  {
    Trace("VyrQelF2DHole::MatchNodesBetweenSideAndBoundary: traitement du side %i avec 2 couches du trou %i \n", side,
          washerIndex);
    for (int k = 0; k < positions; ++k)
    {
      const std::size_t at = static_cast<std::size_t>(k);
      // With two layers the outer points stay free and get nodes of their own. Those that come too
      // near the front are moved out to the same gap, here at every position and not just at the
      // ends.
      if (distanceQ[at] < gap)
      {
        double* moved = OuterCoordinates[rows.outer[k]];
        (footQ[at] + Unit(Vector(moved) - footQ[at]) * gap).GetCoord(moved);
      }
    }
  }
  return 0;
}

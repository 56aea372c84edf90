// The new points that a front edge proposes: the two far corners of a quadrangle in free meshing,
// under a size map and in rows of boundary layers, and the apex of a triangle.
#include "VyrQelF2DFrontEdge.h"

#include "VyrIQelSizeMap.h"
#include "VyrMathVector.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr double kDegrees = 57.29577951308232;
// With the next constant this keeps a height within a factor of about 1.41 of the edge length
// either way: an edge of 10 allows 7.07 to 14.14.
constexpr double kShortestHeight = 0.70710678;  // of the edge length
constexpr double kLongestHeight = 1.4142136;
constexpr double kBlocked = 0.1;         // a move this much shorter than asked met the support's border
constexpr double kFlatLow = 120.0;       // degrees: a node between these is nearly flat
constexpr double kFlatHigh = 216.0;
constexpr double kSharpLimit = 89.0;     // degrees: sharper nodes shorten the height
constexpr double kLooseThreshold = 55.0;  // angle threshold of the kinds other than 0 and 2
constexpr int kPasses = 30;
constexpr double kConverged = 0.001;     // of the mesh size
// Highest number of layer sizes read from a node or a component; every index into those arrays is
// clamped to 0..3.
constexpr int kLayerSizes = 4;

VyrMathVector Position(const VyrQelF2DPoint* point)
{
  const double* xyz = point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

VyrMathVector Position(const VyrQelF2DFrontNode* node) { return Position(node->Point); }

VyrMathVector Normal(const VyrQelF2DPoint* point)
{
  return VyrMathVector(point->Normal[0], point->Normal[1], point->Normal[2]);
}

VyrMathVector InwardOf(const VyrQelF2DFrontEdge* edge)
{
  return VyrMathVector(edge->Inward[0], edge->Inward[1], edge->Inward[2]);
}

// A vector too short to have a direction becomes the zero vector rather than a division by almost
// nothing; Move tests for it.
VyrMathVector Unit(const VyrMathVector& v)
{
  const double norm = v.Norm();
  return norm > DBL_EPSILON ? v * (1.0 / norm) : VyrMathVector(0.0, 0.0, 0.0);
}

double Distance(const VyrQelF2DPoint* a, const VyrQelF2DPoint* b) { return (Position(a) - Position(b)).Norm(); }

bool Between(double value, double low, double high) { return low < value && value < high; }

// Takes degrees. Below 90 degrees the result is under 1, so it shortens a height: 60 degrees gives
// 0.577.
double TanHalf(double angle) { return std::tan(angle / 2.0 / kDegrees); }

// The lower of the two levels decides, so an edge between levels -3 and -2 proposes points on
// level -2.
std::int16_t NewLevel(const VyrQelF2DFrontNode* a, const VyrQelF2DFrontNode* b)
{
  return static_cast<std::int16_t>(std::min(a->Point->Level, b->Point->Level) + 1);
}

// Moves the point over the support along a direction (normalised here) and updates its normal.
void Move(VyrQelF2DPoint* point, const VyrMathVector& direction, double distance)
{
  // With no direction or no distance the point and its normal stay as they are. The normal is
  // refreshed after the displacement because it belongs to the new location.
  const VyrMathVector unit = Unit(direction);
  if (unit.SquareNorm() == 0.0 || distance == 0.0)
    return;
  double vector[3];
  unit.GetCoord(vector);
  point->Displace(vector, distance, nullptr, VyrQelPointOnSupport::Geodesic);
  point->UpdateNormal();
}

// Puts the point at `origin` + `distance` along the direction in space, located on the support.
void PutInSpace(VyrQelF2DPoint* point, const VyrQelF2DPoint* origin, const VyrMathVector& direction,
                double distance)
{
  double xyz[3];
  (Position(origin) + Unit(direction) * distance).GetCoord(xyz);
  // The raw coordinates may lie off the support, so the point is located on it before the normal
  // is read.
  point->SetCoordinates(xyz);
  double found = 0.0;
  point->LocateOnSupport(&found, 0);
  point->UpdateNormal();
}

// Places `target` (a copy of `origin`) along the direction; when the support stops the move, a
// second move twice as long ends near the first and the target goes back to its origin.
void PlaceChecked(VyrQelF2DPoint* target, const VyrQelF2DPoint* origin, const VyrMathVector& direction,
                  double height)
{
  // For a height of 10 on open support the probe ends about 10 beyond the target, well over the
  // limit of 1. If the border stops both at 6, they coincide and the target returns to its origin,
  // which callers can recognise as a zero distance.
  Move(target, direction, height);
  VyrQelF2DPoint probe(*origin);
  Move(&probe, direction, 2.0 * height);
  if (Distance(&probe, target) < kBlocked * Distance(origin, target))
  {
    target->Copy(origin);
    target->UpdateNormal();
  }
}

// The far corners of a quadrangle on the edge: C beside B and D beside A, at the heights of the
// sizes of B and A, leaning along the front at nearly flat nodes and shortened at sharp ones.
void PlaceFarCorners(const VyrQelF2DFrontEdge& edge, int kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double sizeA,
                     double sizeB)
{
  const VyrQelF2DPoint* a = edge.Start->Point;
  const VyrQelF2DPoint* b = edge.End->Point;
  const double length = edge.GetLength();
  // Kind 2 accepts any sharp angle above zero, the other kinds only those above 55 degrees. Kind 0
  // skips the angle rules altogether.
  const double threshold = kind == 2 ? 0.0 : kLooseThreshold;
  const double angleA = edge.Start->FrontAngle;
  const double angleB = edge.End->FrontAngle;
  const double angleP = edge.Previous->Start->FrontAngle;
  const double angleN = edge.Next->End->FrontAngle;
  const VyrMathVector along = Position(b) - Position(a);

  // At a nearly flat B the next edge also counts: its inward direction bends the side, and the
  // angle at its far end may shorten it.
  const bool flatB = kind != 0 && Between(angleB, kFlatLow, kFlatHigh);
  // C takes the size at its own node B, but the shortening comes first from the angle at the
  // opposite node A. With a length of 10, a size of 20 is cut to 14.14, and 60 degrees at A then
  // brings it to 8.16.
  double heightC = std::clamp(sizeB, kShortestHeight * length, kLongestHeight * length);
  if (kind != 0)
  {
    if (Between(angleA, threshold, kSharpLimit))
      heightC *= TanHalf(angleA);
    else if (flatB && Between(angleN, threshold, kSharpLimit))
      heightC *= TanHalf(angleN);
  }
  // Away from flat nodes the cross product gives the direction perpendicular to the edge in the
  // tangent plane at B, on the left of A to B when the normal points at the viewer. C has to
  // arrive located at B, since the move starts from where it is.
  PlaceChecked(c, b, flatB ? InwardOf(edge.Next) + InwardOf(&edge) : Normal(b) ^ along, heightC);

  // The same rules mirrored for D: the previous edge replaces the next one, and the angle at B is
  // tried before the one at P.
  const bool flatA = kind != 0 && Between(angleA, kFlatLow, kFlatHigh);
  double heightD = std::clamp(sizeA, kShortestHeight * length, kLongestHeight * length);
  if (kind != 0)
  {
    if (Between(angleB, threshold, kSharpLimit))
      heightD *= TanHalf(angleB);
    else if (flatA && Between(angleP, threshold, kSharpLimit))
      heightD *= TanHalf(angleP);
  }
  PlaceChecked(d, a, flatA ? InwardOf(edge.Previous) + InwardOf(&edge) : Normal(a) ^ along, heightD);
}

// The size at a point where the map imposes none is at most the mesh size.
double LimitedSize(VyrIQelSizeMap* sizeMap, const VyrQelF2DPoint* point, double meshSize)
{
  // A size of 8 under a mesh size of 5 becomes 5, unless the map reports an imposed size there.
  // Without a map, or when the query fails, the point's own size is kept.
  double size = point->Size;
  int imposed = 0;
  if (sizeMap && SUCCEEDED(sizeMap->GetImposedSizeOnPoint(point, imposed)) && imposed < 1)
    size = std::min(size, meshSize);
  return size;
}

float MapSize(VyrIQelSizeMap* sizeMap, const VyrQelF2DPoint* point, double fallback)
{
  // The fallback is handed in as the starting value, so it comes back if the map writes nothing.
  double size = fallback;
  if (sizeMap)
    sizeMap->GetSize(point, size);
  return static_cast<float>(size);
}

double RefreshAngle(VyrQelF2DFrontNode* node)
{
  // An angle of zero counts as not yet computed, and a node of valence 3 or more is computed
  // afresh on each call. The result is stored in the node, so later readers of FrontAngle see it
  // too. Both front links are needed; without them the old value is returned.
  if ((node->FrontAngle == 0.0 || node->Valence >= 3) && node->Outgoing && node->Incoming)
    node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, node->Outgoing->End, node->Incoming->Start);
  return node->FrontAngle;
}

// The size of a point in a row of node layers, from the node's own layer sizes.
double NodeLayerSize(VyrQelF2DFrontNode* node, int level, double meshSize)
{
  // Outside the layers the size blends the node's size with the mesh size by a geometric mean, but
  // a node still inside the layers hands over the mesh size directly.
  if (level >= 0)
    return node->Point->Level >= 0 ? std::sqrt(node->Point->Size * meshSize) : meshSize;
  const int layers = std::min(std::max(node->LayerCount, 1), kLayerSizes);
  // Levels count up towards zero: with 3 layers, level -3 reads entry 0 and level -1 reads entry
  // 2. With more than 4 layers the last stored size serves the remaining rows.
  const int index = std::clamp(level + node->LayerCount, 0, layers - 1);
  const double angle = RefreshAngle(node);
  // The angle correction stops at 260 degrees; from there on the layer size is used unchanged.
  return node->LayerSizes[index] * (angle < 260.0 ? VyrQelMath::HeightToLength(angle) : 1.0);
}
}  // namespace

// Stops at the first triangle that the edge crosses. Null entries are skipped, and an empty list
// gives false.
bool VyrQelF2DFrontEdge::IsInCandidates(int count, VyrQelF2DTriangle** triangles) const
{
  for (int i = 0; i < count; ++i)
    if (triangles[i] && VyrQelF2DGeometry::EdgeCrossesTriangle(*triangles[i], this, 1))
      return true;
  return false;
}

// Returns 1 when a link or point is missing and 0 otherwise, even if the support sent a corner
// back to its node. The caller supplies C located at B and D located at A.
int VyrQelF2DFrontEdge::ComputeIdealVertices(int kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size)
{
  if (!c || !d || !Start || !End || !Start->Point || !End->Point || !Previous || !Next || !Previous->Start ||
      !Next->End)
    return 1;
  const VyrQelF2DPoint* a = Start->Point;
  const VyrQelF2DPoint* b = End->Point;
  const double length = GetLength();
  c->Level = d->Level = NewLevel(Start, End);
  // Geometric mean of the node's size and the mesh size, so sizes change gradually from row to
  // row: 4 and 9 give 6.
  c->Size = static_cast<float>(std::sqrt(b->Size * size));
  d->Size = static_cast<float>(std::sqrt(a->Size * size));
  PlaceFarCorners(*this, kind, c, d, a->Size, b->Size);

  // Far corners much further apart than the sizes come closer, by at most a quarter of the edge.
  const double spread = Distance(c, d);
  const double meanSize = (a->Size + b->Size) / 2.0;
  if (meanSize > 0.0 && spread / meanSize > kLongestHeight)
  {
    // With sizes of 10, an edge of 10 and a spread of 16, half the excess is 3 and is cut to 2.5,
    // which leaves the corners about 11 apart. The test above ensures that the spread exceeds the
    // mean size, so the shift is not negative here.
    const double shift = std::clamp((spread - meanSize) / 2.0, -0.25 * length, 0.25 * length);
    // Taken before either corner moves, so that both travel along the same line.
    const VyrMathVector cToD = Position(d) - Position(c);
    Move(c, cToD, shift);
    Move(d, cToD * -1.0, shift);
  }
  return 0;
}

// Moves Q towards the distances that the sizes ask for from two reference points. Each wanted
// distance is the geometric mean of the map's size at Q and the size given for that reference. One
// call is a single step, not a solution, so the caller repeats it.
int VyrQelF2DFrontEdge::AdjustToSizes(VyrIQelSizeMap* sizeMap, const VyrQelF2DPoint* r1, const VyrQelF2DPoint* r2,
                                      double s1, double s2, VyrQelF2DPoint* q, double& correction)
{
  correction = 0.0;
  if (!sizeMap || !r1 || !r2 || !q)
    return 1;
  // The indices cross: d1, u1 and e1 belong to r2 and s2, while d2, u2 and e2 belong to r1 and s1.
  const double d1 = Distance(q, r2);
  const double d2 = Distance(q, r1);
  const VyrMathVector u1 = Unit(Position(q) - Position(r2));
  const VyrMathVector u2 = Unit(Position(q) - Position(r1));
  double size = q->Size;
  sizeMap->GetSize(q, size);
  // A positive error pushes Q away from the reference, a negative one pulls it closer. With sizes
  // 4 and 9 the wanted distance is 6, so at a distance of 5 the error is +1.
  const double e1 = std::sqrt(size * s2) - d1;
  const double e2 = std::sqrt(size * s1) - d2;
  const VyrMathVector shift = u1 * e1 + u2 * e2;
  Move(q, shift, shift.Norm());
  // This is the larger error as measured before the move, so a small value means that Q was
  // already in place when the call began.
  correction = std::max(std::fabs(e1), std::fabs(e2));
  return 0;
}

// Returns 1 for missing input, but also when the corrections fail to settle. In that second case C
// and D are still placed and sized, so the two cases differ in what the points hold.
int VyrQelF2DFrontEdge::ComputeIdealVerticesSizeMap(int kind, VyrIQelSizeMap* sizeMap, VyrQelF2DPoint* c,
                                                    VyrQelF2DPoint* d, double size)
{
  if (!sizeMap || !c || !d || !Start || !End || !Start->Point || !End->Point || !Previous || !Next ||
      !Previous->Start || !Next->End || !Previous->Start->Point || !Next->End->Point)
    return 1;
  VyrQelF2DPoint* a = Start->Point;
  VyrQelF2DPoint* b = End->Point;
  const double sizeA = LimitedSize(sizeMap, a, size);
  const double sizeB = LimitedSize(sizeMap, b, size);
  const double angleA = Start->FrontAngle;
  const double angleB = End->FrontAngle;
  c->Level = d->Level = NewLevel(Start, End);
  PlaceFarCorners(*this, kind, c, d, sizeA, sizeB);

  // Corrections towards the sizes of the map, away from the boundary rows.
  bool corrected = false;
  double last = 0.0;
  // No correction runs when both nodes are on level 0, nor when a corner still sits on its node,
  // as it does after the support stopped it.
  if ((a->Level != 0 || b->Level != 0) && Distance(b, c) > DBL_EPSILON && Distance(a, d) > DBL_EPSILON)
  {
    const VyrQelF2DPoint* p = Previous->Start->Point;
    const VyrQelF2DPoint* n = Next->End->Point;
    const bool sharpA = angleA < kFlatLow;
    const bool sharpB = angleB < kFlatLow;
    const bool openA = angleA > kFlatLow;
    const bool openB = angleB > kFlatLow;
    // Two sharp nodes get no correction, and neither does an angle of exactly 120 degrees, which
    // is neither sharp nor open.
    if ((sharpA && openB) || (openA && sharpB) || (openA && openB))
    {
      corrected = true;
      for (int pass = 0; pass < kPasses; ++pass)
      {
        double correction = 0.0;
        // With one sharp node only the corner beside the open node is adjusted, and the front node
        // beyond the sharp one acts as its second reference: P for C, N for D.
        if (sharpA && openB)
        {
          AdjustToSizes(sizeMap, b, p, b->Size, p->Size, c, correction);
        }
        else if (openA && sharpB)
        {
          AdjustToSizes(sizeMap, a, n, a->Size, n->Size, d, correction);
        }
        else
        {
          // Too far apart they come together, too close they go apart: the support moves a point
          // forward only, so the sign of the gap turns the direction.
          const double gap = Distance(c, d) - std::sqrt(static_cast<double>(c->Size) * d->Size);
          // Corners 12 apart whose sizes ask for 10 have a gap of 2, so each moves 1 towards the
          // other.
          const VyrMathVector cToD = (Position(d) - Position(c)) * (gap < 0.0 ? -1.0 : 1.0);
          Move(c, cToD, std::fabs(gap) / 2.0);
          Move(d, cToD * -1.0, std::fabs(gap) / 2.0);
          double second = 0.0;
          // C is fitted first and D is then fitted to the moved C, so the order affects each pass.
          // The sizes of C and D stay fixed during the loop; only their locations change.
          AdjustToSizes(sizeMap, b, d, b->Size, d->Size, c, correction);
          AdjustToSizes(sizeMap, a, c, a->Size, c->Size, d, second);
          correction = std::max(correction, second);
        }
        // The error is compared relative to the mesh size, which therefore has to be positive. For
        // a mesh size of 10 the passes end once the error falls below 0.01.
        last = correction / size;
        if (last < kConverged)
          break;
      }
    }
  }
  // The map is asked only now because its answer depends on the final location.
  c->Size = MapSize(sizeMap, c, c->Size);
  d->Size = MapSize(sizeMap, d, d->Size);
  return corrected && last >= kConverged ? 1 : 0;
}

// Places C and D in the next row above the lower of the two nodes. As in the free case they must
// arrive located at B and A, because some branches leave a corner where it is.
int VyrQelF2DFrontEdge::ComputeLayerVertices(int kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size)
{
  if (!c || !d || !Start || !End || !Start->Point || !End->Point || !Previous || !Next || !Previous->Start ||
      !Next->End || !Component)
    return 1;
  const VyrQelF2DPoint* a = Start->Point;
  const VyrQelF2DPoint* b = End->Point;
  const int levelA = a->Level;
  const int levelB = b->Level;
  const int level = std::min(levelA, levelB) + 1;
  c->Level = d->Level = static_cast<std::int16_t>(level);
  c->Frozen = d->Frozen = 1;

  double layerSize = -1.0;
  // A kind 1 edge that touches the layers still uses a layer size when the new row has already
  // reached level 0.
  if (level < 0 || (kind == 1 && (levelA < 0 || levelB < 0)))
  {
    // For kind 0 this is the entry of the new row, for kind 1 the entry one below. With 3 layers
    // and both nodes on level -3, kind 0 reads entry 1 and kind 1 reads entry 0.
    const int index = std::min(levelA, levelB) + Component->LayerCount + 1 - (kind == 1 ? 1 : 0);
    layerSize = Component->LayerSizes[std::clamp(index, 0, kLayerSizes - 1)];
  }
  if (level < 0)
  {
    // The layer size is set whenever the level is negative, so the initial -1 never gets here.
    // Each corner is scaled by the angle at its own node.
    d->Size = static_cast<float>(VyrQelMath::HeightToLength(Start->FrontAngle) * layerSize);
    c->Size = static_cast<float>(VyrQelMath::HeightToLength(End->FrontAngle) * layerSize);
  }
  else
  {
    c->Size = static_cast<float>(std::sqrt(b->Size * size));
    d->Size = static_cast<float>(std::sqrt(a->Size * size));
  }

  const VyrMathVector inward = InwardOf(this);
  if (levelA == levelB)
  {
    // If the front continues on the same level, C follows the sum of both inward directions. If
    // the level changes at the next node, C leans away from the node before A instead.
    const VyrMathVector direction = Next->End->Point->Level == levelB
                                        ? InwardOf(Next) + inward
                                        : inward * 2.0 - Unit(Position(Previous->Start) - Position(a));
    const double height = kind == 1 && layerSize > 0.0 ? layerSize : static_cast<double>(b->Size);
    Move(c, direction, height);
    // When the support hardly lets C move, C is put at the same height in space and then located
    // on the support.
    if (Distance(b, c) < kBlocked * height)
      PutInSpace(c, b, direction, height);
  }
  else if (kind == 0 && (levelA == 0 || levelB == 0))
  {
    // The sum is used only if the two inward directions are less than about 45 degrees apart,
    // 0.707 being the cosine; at sharper turns C goes straight inward. For other pairs of unequal
    // levels C is not moved.
    const VyrMathVector next = InwardOf(Next);
    Move(c, next * inward > 0.707 ? inward + next : inward, b->Size);
  }
  // If the node before A is already one level above A, D is left where the caller put it.
  if (Previous->Start->Point->Level != levelA + 1)
    Move(d, InwardOf(Previous) + inward, a->Size);
  return 0;
}

// Variant in which each node carries its own layer count and sizes, so C and D may land on
// different levels.
int VyrQelF2DFrontEdge::ComputeNodeLayerVertices(VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size)
{
  if (!c || !d || !Start || !End || !Start->Point || !End->Point || !Previous || !Next || !Previous->Start ||
      !Next->End)
    return 1;
  const VyrQelF2DPoint* a = Start->Point;
  const VyrQelF2DPoint* b = End->Point;
  const int levelA = a->Level;
  const int levelB = b->Level;
  // If both nodes have layers, both corners go one above the lower level: -3 and -1 give -2 twice.
  // A node without layers keeps to its own row when the other is lower: A on -3 with layers and B
  // on 0 without give D level -2 and C level 1.
  const int levelC = End->LayerCount > 0 && levelA < levelB ? levelA + 1 : levelB + 1;
  const int levelD = Start->LayerCount <= 0 || levelA < levelB ? levelA + 1 : levelB + 1;
  c->Level = static_cast<std::int16_t>(levelC);
  d->Level = static_cast<std::int16_t>(levelD);
  c->Frozen = d->Frozen = 1;
  c->Size = static_cast<float>(NodeLayerSize(End, levelC, size));
  d->Size = static_cast<float>(NodeLayerSize(Start, levelD, size));

  const VyrMathVector inward = InwardOf(this);
  // On a step between levels both corners use the smaller of the two sizes, so they rise equally.
  const double height = levelA == levelB ? static_cast<double>(b->Size) : std::min(a->Size, b->Size);
  const double heightD = levelA == levelB ? static_cast<double>(a->Size) : std::min(a->Size, b->Size);
  // The neighbouring edge bends the direction only if the front turns by less than 240 degrees at
  // the node and the neighbour's far node is still inside the layers.
  const VyrMathVector towardsC =
      RefreshAngle(End) >= 240.0 ? inward : (Next->End->Point->Level < 0 ? InwardOf(Next) + inward : inward);
  const VyrMathVector towardsD =
      RefreshAngle(Start) >= 240.0 ? inward
                                   : (Previous->Start->Point->Level < 0 ? InwardOf(Previous) + inward : inward);
  Move(c, towardsC, height);
  Move(d, towardsD, heightD);
  return 0;
}

// Returns true when the apex should not be relied on: input is missing or the support stopped the
// move. In the second case the apex still holds a location and a size.
bool VyrQelF2DFrontEdge::ComputeTriangleVertex(VyrIQelSizeMap* sizeMap, float size, VyrQelF2DPoint* apex)
{
  if (!apex || !Start || !End || !Start->Point || !End->Point)
    return true;
  const VyrQelF2DPoint* a = Start->Point;
  const VyrQelF2DPoint* b = End->Point;
  apex->Level = NewLevel(Start, End);
  const double length = GetLength();
  double sizeA = a->Size;
  double sizeB = b->Size;
  double target = 0.0;
  if (!sizeMap)
  {
    // Cube root of the three sizes, so sizes 2, 4 and 8 give 4.
    target = std::pow(size * sizeA * sizeB, static_cast<double>(1.0f / 3.0f));
  }
  else
  {
    sizeA = LimitedSize(sizeMap, a, size);
    sizeB = LimitedSize(sizeMap, b, size);
    target = std::sqrt(sizeA * sizeB);
  }

  double height = 0.0;
  // The last case treats the target as the two equal sides of a triangle on the edge: 10 on an
  // edge of 10 gives a height of 8.66. Outside the range of 0.71 to 1.41 lengths the height is a
  // fixed multiple of the length, which also keeps the square root away from negative values. The
  // 5.66 test must precede the 1.41 test, or it would never be reached.
  if (target <= 0.0)
    height = 0.01 * length;
  else if (target < kShortestHeight * length)
    height = 0.5 * length;
  else if (target > 5.6568544 * length)
    height = 5.2915028 * length;
  else if (target > kLongestHeight * length)
    height = 1.3228757 * length;
  else
    height = std::sqrt(target * target - 0.25 * length * length);

  const VyrMathVector inward = InwardOf(this);
  const VyrMathVector along = Position(b) - Position(a);
  // The path starts at A, so it combines half the edge with the height; its length is the side of
  // the triangle.
  const VyrMathVector towards = inward * height + along * 0.5;
  const double reach = towards.Norm();
  const VyrMathVector middle = (Position(a) + Position(b)) * 0.5;
  apex->Copy(a);
  apex->UpdateNormal();
  Move(apex, towards, reach);
  // A move along a curved support can end behind the edge. The small negative limit tolerates
  // about 3 degrees; beyond it the apex is set above the middle in space and located again.
  if (Unit(Position(apex) - middle) * inward < -0.05)
  {
    double xyz[3];
    (middle + inward * height).GetCoord(xyz);
    apex->SetCoordinates(xyz);
    double found = 0.0;
    apex->LocateOnSupport(&found, 0);
    apex->UpdateNormal();
  }
  // A point held at A by the support tries other ways out, then starts again from B.
  const VyrMathVector retries[3] = {inward, towards, inward};
  // Each retry runs only while the apex is still within a thousandth of the reach from A, so the
  // first one that gets away ends the loop.
  for (const VyrMathVector& retry : retries)
  {
    if (Distance(apex, a) >= 0.001 * reach)
      break;
    Move(apex, retry, reach);
  }
  if (Distance(apex, a) < 0.001 * reach)
  {
    apex->Copy(b);
    apex->UpdateNormal();
    // Subtracting the whole edge mirrors the path, so from B it aims at the same apex.
    Move(apex, towards - along, reach);
  }

  double apexSize = target;
  if (sizeMap)
  {
    apexSize = MapSize(sizeMap, apex, target);
    int imposed = 0;
    if (SUCCEEDED(sizeMap->GetImposedSizeOnPoint(apex, imposed)) && imposed < 1)
      apexSize = std::min(apexSize, static_cast<double>(size));
  }
  // Covers a map that answers zero or less, and a target that was not positive to begin with.
  if (apexSize <= 0.0)
    apexSize = std::sqrt(sizeA * sizeB);
  apex->Size = static_cast<float>(apexSize);

  // A second move twice as long that ends near the apex: the support stopped it.
  VyrQelF2DPoint probe(*a);
  Move(&probe, towards, 2.0 * reach);
  // The apex is left in place here, unlike in PlaceChecked; only the result tells the caller.
  return Distance(&probe, apex) < kBlocked * Distance(a, apex);
}

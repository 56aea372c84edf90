// The scoring of candidate elements against the front and the mesh already made: the criteria in
// their fixed order, the rules of the mesher modes and the level rules of the boundary rows.
#include "VyrMathVector.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DQuad.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
constexpr double kWorthless = 1e-5;  // a worst quality below it ends the scoring
constexpr double kTrianglePenalty = 1000.0;
// The caps from here to kLevelCap all lie well above kWorthless: a capped candidate ranks low but
// can still be taken when nothing better is left.
constexpr double kTriangleCap = 0.55;
constexpr double kLowTriangle = 0.3;
constexpr double kParityCap = 0.01;
constexpr double kEvenLoopTriangleCap = 0.16;
constexpr double kWarpLimit = 15.0;  // degrees
constexpr double kWarpQuality = 0.4;
constexpr double kLevelCap = 0.1;
constexpr double kFlatTolerance = 10.0;  // degrees from 180
constexpr double kLayerFactor = 4.0;
constexpr double kSqrt1p5 = 1.2247449;   // factor of the triangle mode's element distances
constexpr double kTwoOverSqrt3 = 1.1547005;
constexpr double kMinimumFit = 0.0001;
// A cosine this small between a triangle's normal and the support's is a right angle but for the
// rounding of corners that lie within the CAD's tolerance of one plane across the face.
constexpr double kRightAngleCosine = 1e-6;

// Whether the triangle turns its back on the support or stands across it: its normal makes 90
// degrees or more with the support normal at every corner. Such a triangle lies over the mesh,
// outside the face, or in a plane across the face through three nodes of one curve of it (the arc
// at a narrow bend's end), covering nothing of the face; the normal quality, which rates one across
// at 0.25 and one turned over at its floor, must not keep it as a last choice. The triangle's normal
// is its sides' cross product, as long as twice its area: the test is on the cosine, so that it
// holds alike for a part of any size.
bool IsTurnedOver(const VyrQelF2DTriangle& triangle)
{
  const VyrMathVector normal(triangle.Normal[0], triangle.Normal[1], triangle.Normal[2]);
  const double length = normal.Norm();
  for (const VyrQelF2DPoint* corner : triangle.P)
  {
    const VyrMathVector support(corner->Normal[0], corner->Normal[1], corner->Normal[2]);
    // One corner that agrees with the support is enough to keep the triangle. A triangle without
    // area has length 0, so the test reads 0 >= 0 and it does not count as turned over. With a
    // normal of length 2 and a unit support normal, a product below 0.000002 counts as across.
    if (normal * support >= kRightAngleCosine * length * support.Norm())
      return false;
  }
  return true;
}

VyrMathVector Position(const VyrQelF2DFrontNode* node)
{
  const double* xyz = node->Point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

double Distance(const VyrQelF2DFrontNode* a, const VyrQelF2DFrontNode* b)
{
  return (Position(a) - Position(b)).Norm();
}

int Level(const VyrQelF2DFrontNode* node) { return node->Point->Level; }

VyrQelStNode* StudioNode(const VyrQelF2DFrontNode* node) { return node && node->Point ? node->Point->Node : nullptr; }

// The bound is strict: 171 degrees is flat, 170 is not.
bool NearFlat(double angle) { return std::fabs(angle - 180.0) < kFlatTolerance; }

bool In(int type, std::initializer_list<int> types) { return std::find(types.begin(), types.end(), type) != types.end(); }

// A negative count or index is neither even nor odd, so no parity rule fires on it.
bool IsEven(int count) { return count >= 0 && count % 2 == 0; }
bool IsOdd(int count) { return count >= 0 && count % 2 == 1; }

// The front objects near a candidate, found once and shared by every criterion.
struct Neighbourhood
{
  // Owns the three arrays that the grid searches allocate, not the objects they point to. The
  // scoring fills them one after the other; an early end leaves the later ones null, which
  // delete[] accepts. Copying is off because two owners would free the same arrays.
  int nodeCount = 0;
  VyrQelF2DFrontNode** nodes = nullptr;
  int edgeCount = 0;
  VyrQelF2DFrontEdge** edges = nullptr;
  int elementCount = 0;
  VyrQelF2DTriangle** elements = nullptr;

  Neighbourhood() = default;
  Neighbourhood(const Neighbourhood&) = delete;
  Neighbourhood& operator=(const Neighbourhood&) = delete;
  ~Neighbourhood()
  {
    delete[] nodes;
    delete[] edges;
    delete[] elements;
  }
};

// A new side as a temporary edge: a side that doubles a studio edge, or crosses an element of the
// mesh, makes the candidate worthless.
bool SideIsForbidden(const VyrQelF2DFrontEdge& side, const Neighbourhood& near)
{
  VyrQelStNode* start = StudioNode(side.Start);
  VyrQelStNode* end = StudioNode(side.End);
  // Points made by the mesher have no studio node until they are written, so the look-up applies
  // when both ends stand for existing nodes.
  if (start && end)
  {
    VyrQelStObject* ends[2] = {start, end};
    if (VyrQelStEdge::Find(2, ends, nullptr))
      return true;
  }
  // Needs the element list to be filled already; an empty one would let a crossing side through.
  return side.IsInCandidates(near.elementCount, near.elements);
}
}  // namespace

// Measures the angle at each corner between the next and the previous one, for instance at A
// between B and D. Negative angles count as 0, and a candidate with a missing corner, such as a
// triangle without D, gives 0.
double VyrQelF2DCandQuad::GetMaxAngle() const
{
  VyrQelF2DFrontNode* corners[4] = {A, B, C, D};
  for (const VyrQelF2DFrontNode* corner : corners)
    if (!corner || !corner->Point)
      return 0.0;
  double largest = 0.0;
  for (int i = 0; i < 4; ++i)
  {
    const double angle =
        VyrQelF2DGeometry::SignedAngle(corners[i]->Point, corners[(i + 1) % 4]->Point, corners[(i + 3) % 4]->Point, 1);
    largest = std::max(largest, std::max(angle, 0.0));
  }
  return largest;
}

// Centres the search where new nodes and sides appear: the middle of C-D for a quadrangle, C for a
// triangle. The radius reaches the corners and their sizes with a margin of 20 percent. For a flat
// unit square with sizes 1 the farthest corner is 1.118 away, which gives 1.34. A, B and C must
// exist.
void VyrQelF2DCandQuad::ComputeSearchSphere(double centre[3], double& radius) const
{
  VyrMathVector middle;
  if (!IsTriangle() && C && D)
  {
    const VyrQelF2DFrontEdge far(C, D);
    far.GetMiddle(centre);
    middle = VyrMathVector(centre[0], centre[1], centre[2]);
  }
  else
  {
    middle = Position(C);
    middle.GetCoord(centre);
  }
  radius = D && D->Point ? static_cast<double>(D->Point->Size) : 0.0;
  for (const VyrQelF2DFrontNode* node : {A, B, C})
  {
    radius = std::max(radius, static_cast<double>(node->Point->Size));
    radius = std::max(radius, (Position(node) - middle).Norm());
  }
  // When B and C coincide the margin grows to 50 percent.
  radius *= Distance(B, C) < DBL_EPSILON ? 1.5 : 1.2;
}

// Decides whether a triangle on a boundary-layer row may escape the level rules of Evaluate. Type
// 14 is tested at A with P, type 15 is its mirror at B with Q. Type 14 with angles of 30 at A, 175
// at B and 145 at P fits, because 175 and 30 + 145 are both near 180. A fitting shape leaves
// WorstQuality alone even when `closing` stays 0.
void VyrQelF2DCandQuad::CheckClosingTriangle(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* p,
                                             VyrQelF2DFrontNode* q, double angleA, double angleB, double angleP,
                                             double angleQ, int& closing)
{
  closing = 0;
  if (!a || !b || !p || !q)
  {
    WorstQuality = 0.0;
    return;
  }
  // Wider than NearFlat and inclusive: 160 degrees passes here.
  auto near180 = [](double angle) { return std::fabs(angle - 180.0) <= 20.0; };
  const bool studioA = StudioNode(a) != nullptr;
  const bool studioB = StudioNode(b) != nullptr;
  const bool studioP = StudioNode(p) != nullptr;
  const bool studioQ = StudioNode(q) != nullptr;
  if (Type == 14 && angleA < 50.0 &&
      ((near180(angleB) && near180(angleA + angleP)) || (near180(angleP) && near180(angleA + angleB))) && studioA)
  {
    // Set when exactly one of the two nodes stands for a studio node.
    closing = studioP != studioB ? 1 : 0;
    return;
  }
  if (Type == 15 && angleB < 50.0 &&
      ((near180(angleA) && near180(angleB + angleQ)) || (near180(angleQ) && near180(angleA + angleB))) && studioB)
  {
    closing = studioQ != studioA ? 1 : 0;
    return;
  }
  // A plain assignment lowers the quality here, because Evaluate calls this method only while
  // WorstQuality is above the cap.
  WorstQuality = kLevelCap;
}

// Runs the criteria from the local ones to those that need grid searches and stops as soon as
// WorstQuality falls below kWorthless, so a bad candidate costs little. The level rules follow in
// any case. The result stays in WorstQuality, which is reset to 1 here; with a null grid, 0 is
// returned and it keeps its former value.
double VyrQelF2DCandQuad::Evaluate(VyrQelF2DGrid* grid, std::int32_t mode)
{
  if (!grid)
    return 0.0;
  WorstQuality = 1.0;
  const bool triangle = IsTriangle();
  if (triangle)
    Penalty = kTrianglePenalty;
  // The neighbours of the base on the front: p comes before A and q after B. Without both, the
  // angles at the base cannot be judged and the candidate is given up.
  VyrQelF2DFrontNode* p = BaseEdge && BaseEdge->Previous ? BaseEdge->Previous->Start : nullptr;
  VyrQelF2DFrontNode* q = BaseEdge && BaseEdge->Next ? BaseEdge->Next->End : nullptr;
  if (!A || !B || !C || (!triangle && !D) || !p || !q)
  {
    WorstQuality = 0.0;
    return 0.0;
  }
  VyrQelF2DFrontNode* corners[4] = {A, B, C, triangle ? nullptr : D};
  bool negative = false;
  int onBoundary = 0;
  for (const VyrQelF2DFrontNode* corner : corners)
    if (corner)
    {
      negative = negative || Level(corner) < 0;
      onBoundary += Level(corner) <= 0 ? 1 : 0;
    }
  // In a boundary-layer row, distances to nodes and edges count four times, so a gap of a quarter
  // of the size already rates 1. Without it the close spacing of the rows would be punished.
  const double factor = negative ? kLayerFactor : 1.0;
  // Copied before the scoring, which may recompute the FrontAngle of C or D; the level rules after
  // it use these values.
  const double angleA = A->FrontAngle;
  const double angleB = B->FrontAngle;
  const double angleP = p->FrontAngle;
  const double angleQ = q->FrontAngle;
  const bool cOnFront = In(Type, {7, 10, 11, 12, 17});
  const bool dOnFront = In(Type, {8, 9, 11, 12});

  // The two triangles of the element; a quadrangle whose halves face apart is split the other way.
  VyrQelF2DTriangle first(A->Point, B->Point, C->Point);
  VyrQelF2DTriangle second;
  VyrQelF2DQuad quad;
  if (!triangle)
  {
    second = VyrQelF2DTriangle(A->Point, C->Point, D->Point);
    const VyrMathVector n1(first.Normal[0], first.Normal[1], first.Normal[2]);
    const VyrMathVector n2(second.Normal[0], second.Normal[1], second.Normal[2]);
    // A quadrangle with a reflex corner at B or D has its A-C diagonal outside, so the two halves
    // face opposite ways; the diagonal B-D then runs inside. A half without area gives a product
    // of 0 and is split again as well. Diagonal records the choice.
    if (n1 * n2 <= 0.0)
    {
      first = VyrQelF2DTriangle(A->Point, B->Point, D->Point);
      second = VyrQelF2DTriangle(D->Point, B->Point, C->Point);
      Diagonal = 2;
    }
    for (int i = 0; i < 4; ++i)
      quad.P[i] = corners[i]->Point;
  }

  Neighbourhood near;
  auto worthless = [this] { return WorstQuality < kWorthless; };
  // A lambda, so that a return ends the scoring alone and still reaches the level rules below.
  auto scoring = [&]() {
    // With more than two front edges at a node, the front passes it more than once. The edges that
    // belong to this candidate are looked up, from B for C and from A for D, before the checks
    // below read Incoming and Outgoing.
    if (C->Valence > 2)
      VyrQelF2DFrontNode::FindIncidentEdges(grid, C, B);
    if (D && D->Valence > 2)
      VyrQelF2DFrontNode::FindIncidentEdges(grid, D, A);

    // The component and folding checks end the scoring only on missing data: a zero they give goes
    // on to the rules of the mode below, which set the worst quality outright for a single triangle
    // in the quadrangle modes and by the parity rules; where none applies, the next check ends it.
    if (VyrQelF2DMesher::FilterComponents == 0)
    {
      if (cOnFront && CheckComponent(BaseEdge->Component, C) != 0)
        return;
      if (dOnFront && CheckComponent(BaseEdge->Component, D) != 0)
        return;
    }
    if (cOnFront && C->Valence >= 2 && CheckFolding(A, B, C) != 0)
      return;
    if (dOnFront && D->Valence == 2 && CheckFolding(A, B, D) != 0)
      return;

    if (mode != 0)
    {
      if (triangle)
      {
        // The more corners lie on the boundary rows, the wider the angle at which a triangle is
        // welcome: with two of them the threshold is 40, so a front angle of 38 at A gives 0.55
        // where 42 may give 0.3.
        const double threshold = 30.0 + 5.0 * onBoundary;
        if (angleA < threshold || angleB < threshold || Type == 13)
          WorstQuality = kTriangleCap;
        else if (Type == 14)
          WorstQuality = (NearFlat(angleB) && NearFlat(angleP + angleA)) || (NearFlat(angleP) && NearFlat(angleA + angleB))
                             ? kTriangleCap
                             : kLowTriangle;
        else if (Type == 15)
          WorstQuality = (NearFlat(angleA) && NearFlat(angleQ + angleB)) || (NearFlat(angleQ) && NearFlat(angleA + angleB))
                             ? kTriangleCap
                             : kLowTriangle;
        else
          WorstQuality = kLowTriangle;
      }
      // Quadrangles only: an element must leave an even number of edges on both sides.
      if (mode == 2 && BaseEdge->Component && IsEven(BaseEdge->Component->EdgeCount))
      {
        if (In(Type, {8, 9, 11, 12}) && IsEven(BaseEdge->IndexOfStart(D)))
          WorstQuality = kParityCap;
        if (In(Type, {7, 10, 12}) && IsEven(BaseEdge->IndexOfEnd(C)))
          WorstQuality = kParityCap;
        // Uses the minimum, unlike the assignments above, so that it cannot raise a triangle
        // already capped at 0.01.
        if (triangle)
          WorstQuality = std::min(WorstQuality, kEvenLoopTriangleCap);
      }
      // Here both far corners are on the front and the new side C-D cuts off the stretch that
      // starts at C's outgoing edge. It is tested whatever the parity of the whole loop.
      if (mode == 2 && Type == 12 && C->Outgoing && IsOdd(C->Outgoing->IndexOfEnd(D)))
        WorstQuality = kParityCap;
    }

    // Angles at the base.
    const bool closingSideNew = triangle ? SideIsNew[2] == 1 : SideIsNew[3] == 1;
    // The side that returns to A is number 2 (C-A) in a triangle and number 3 (D-A) in a
    // quadrangle. A side already on the front leaves no new wedge there and is skipped.
    if (closingSideNew)
    {
      CheckAngle(A, triangle ? C : D, p, 1, mode);
      if (worthless())
        return;
    }
    if (SideIsNew[1] == 1)
    {
      // The mirror of the test at A: the wedge left at B between the front's next node and the new
      // side B-C.
      CheckAngle(B, q, C, 1, mode);
      if (worthless())
        return;
    }

    // Angles left at the far corners taken from the front.
    if (!negative)
    {
      // Valence 2 means a single passage of the front through C, so its one incoming and one
      // outgoing edge bound the free wedge. Each new side at C splits it, and both parts must be
      // wide enough.
      if (NodeIsNew[2] == 0 && C->Valence == 2 && (SideIsNew[1] == 1 || SideIsNew[2] == 1) && C->Incoming &&
          C->Outgoing)
      {
        VyrQelF2DFrontNode* before = C->Incoming->Start;
        VyrQelF2DFrontNode* after = C->Outgoing->End;
        // Has to come first: a FrontAngle still at 0 would make CheckAngle reject any positive
        // angle.
        RefreshFrontAngle(C, after, before);
        if (SideIsNew[1] == 1)
        {
          CheckAngle(C, B, before, 0, mode);
          if (worthless())
            return;
        }
        if (SideIsNew[2] == 1)
        {
          CheckAngle(C, after, triangle ? A : D, 0, mode);
          if (worthless())
            return;
        }
      }
      if (!triangle && NodeIsNew[3] == 0 && D->Valence == 2 && (SideIsNew[2] == 1 || SideIsNew[3] == 1) &&
          D->Incoming && D->Outgoing)
      {
        VyrQelF2DFrontNode* before = D->Incoming->Start;
        VyrQelF2DFrontNode* after = D->Outgoing->End;
        RefreshFrontAngle(D, after, before);
        if (SideIsNew[2] == 1)
        {
          CheckAngle(D, C, before, 0, mode);
          if (worthless())
            return;
        }
        if (SideIsNew[3] == 1)
        {
          CheckAngle(D, after, A, 0, mode);
          if (worthless())
            return;
        }
      }
    }

    // Shape.
    if (!triangle)
    {
      // Chooses between the mean and the minimum angle ratio. Modes 1, 3 and up take the mean when
      // no corner is on the boundary rows; mode 2 takes it with up to two such corners, or for
      // type 0. One boundary corner in mode 1 thus switches to the minimum.
      const bool mean = ((mode == 1 || mode >= 3) && onBoundary == 0) || (mode == 2 && (onBoundary < 3 || Type == 0));
      AddQuality(mean ? VyrQelF2DGeometry::QuadMeanAngleRatio(quad.P, mode)
                      : VyrQelF2DGeometry::QuadMinAngleRatio(quad.P, mode));
    }
    else
    {
      AddQuality(VyrQelF2DGeometry::TriangleShapeQuality(first));
    }
    if (worthless())
      return;

    // Fit to the support.
    if (!triangle)
    {
      AddQuality(VyrQelF2DGeometry::QuadNormalAlignment(quad));
      // An extra mark on top of the alignment: a fold of 20 degrees adds a quality of 0.4, one of
      // 14 adds nothing.
      if (VyrQelF2DGeometry::QuadFoldAngle(quad) >= kWarpLimit)
        AddQuality(kWarpQuality);
    }
    else
    {
      AddQuality(VyrQelF2DGeometry::TriangleNormalAlignment(first));
    }

    // What lies near: nodes under the element, edges and elements it crosses.
    double centre[3];
    double radius = 0.0;
    ComputeSearchSphere(centre, radius);
    grid->FindNodes(centre, radius, near.nodeCount, near.nodes);
    if (near.nodeCount > 0)
    {
      CheckElementToNode(&first, near.nodeCount, near.nodes, 1.0, D);
      if (worthless())
        return;
      if (!triangle)
      {
        CheckElementToNode(&second, near.nodeCount, near.nodes, 1.0, B);
        if (worthless())
          return;
      }
    }
    grid->FindEdges(centre, radius, near.edgeCount, near.edges);
    // A crossing is final, so the quality is set to 0 outright. Both halves are tested, since an
    // edge may cross just one of them.
    if (near.edgeCount > 0 &&
        (VyrQelF2DGeometry::TriangleCrossesEdges(first, near.edgeCount, near.edges) ||
         (!triangle && VyrQelF2DGeometry::TriangleCrossesEdges(second, near.edgeCount, near.edges))))
    {
      WorstQuality = 0.0;
      return;
    }
    float box[6];
    // The box has to cover all four corners; that of the first half alone would miss elements
    // under the second.
    if (!triangle)
      VyrQelF2DGeometry::QuadBox(quad, box);
    else
      std::copy(first.Box, first.Box + 6, box);
    grid->FindTriangles(box, near.elementCount, near.elements);
    if (near.elementCount > 0 &&
        (VyrQelF2DGeometry::TriangleCrossesTriangles(first, near.elementCount, near.elements) ||
         (!triangle && VyrQelF2DGeometry::TriangleCrossesTriangles(second, near.elementCount, near.elements))))
    {
      WorstQuality = 0.0;
      return;
    }

    // New nodes, C first.
    for (int corner = 2; corner <= 3; ++corner)
    {
      VyrQelF2DFrontNode* node = corners[corner];
      if (!node || NodeIsNew[corner] != 1)
        continue;
      CheckNodeToNode(node, near.nodeCount, near.nodes, factor);
      if (worthless())
        return;
      CheckNodeToEdge(node, near.edgeCount, near.edges, factor);
      if (worthless())
        return;
      CheckNodeToElement(node, near.elementCount, near.elements, 1.0);
      if (worthless())
        return;
    }

    // New sides.
    VyrQelF2DFrontNode* ends[4][2] = {{A, B}, {B, C}, {C, triangle ? A : D}, {D, A}};
    // Side 0 is the base and already on the front. The last entry holds a null D for a triangle,
    // but the loop then stops at side 2.
    for (int sideIndex = 1; sideIndex <= (triangle ? 2 : 3); ++sideIndex)
    {
      if (SideIsNew[sideIndex] != 1)
        continue;
      VyrQelF2DFrontEdge side(ends[sideIndex][0], ends[sideIndex][1]);
      if (SideIsForbidden(side, near))
      {
        WorstQuality = 0.0;
        return;
      }
      // In a boundary-layer row the length rule is dropped for side C-D of a quadrangle and for
      // the new sides of a triangle; B-C and D-A of a quadrangle are still rated.
      if (!(negative && (triangle || sideIndex == 2)))
      {
        CheckSideLength(&side, mode);
        if (worthless())
          return;
      }
      CheckSideToNode(&side, near.nodeCount, near.nodes, factor);
      if (worthless())
        return;
      CheckSideToEdge(&side, near.edgeCount, near.edges, factor);
      if (worthless())
        return;
    }
  };
  scoring();

  // Level rules of the boundary rows, also after an early end.
  int closing = 0;
  if (triangle && (Level(A) < 0 || Level(B) < 0) && WorstQuality > kLevelCap)
    CheckClosingTriangle(A, B, p, q, angleA, angleB, angleP, angleQ, closing);
  // A triangle accepted as closing skips these rules. When just one of A and B has a LayerCount of
  // 1 or more, neither branch applies.
  if (negative && closing == 0)
  {
    if (A->LayerCount < 1 && B->LayerCount < 1)
    {
      // The neighbour before A on another level caps the candidate, except for the listed types;
      // the next test mirrors it for B. Type 5 at 0.8 with p on another level drops to 0.1 and,
      // not being 1, 4 or 6, is then halved to 0.05.
      if (Level(p) != Level(A) && !In(Type, {0, 1, 2, 4, 7, 14}) && WorstQuality > kLevelCap)
        WorstQuality = kLevelCap;
      if (Level(q) != Level(B) && !In(Type, {0, 1, 3, 5, 8, 15}) && WorstQuality > kLevelCap)
        WorstQuality = kLevelCap;
      if (!In(Type, {1, 4, 6}))
        WorstQuality /= 2.0;
    }
    else if (A->LayerCount >= 1 && B->LayerCount >= 1)
    {
      if (Level(p) != Level(A) && Level(A) == Level(B) && Type == 6 && angleA < 120.0 && WorstQuality > kLevelCap)
        WorstQuality = kLevelCap;
      if (Level(q) != Level(B) && Level(A) == Level(B) && Type == 6 && angleB < 120.0 && WorstQuality > kLevelCap)
        WorstQuality = kLevelCap;
      if (!In(Type, {1, 2, 3, 4, 6}))
        WorstQuality /= 2.0;
    }
  }
  // The halving can push a quality under the limit after the last check, so it is brought to an
  // exact 0 here.
  if (WorstQuality < kWorthless)
    WorstQuality = 0.0;
  return WorstQuality;
}

// Builds a candidate from a triangle of the mesh by finding which of its corners and sides are on
// the front. Everything starts as new, and each match with a front node or edge clears its flag.
// Without a match for A-B no base is set here, and Evaluate gives 0 to a candidate without one.
VyrQelF2DCandTria::VyrQelF2DCandTria(VyrQelF2DTriangle* element, VyrQelF2DGrid* grid) : SourceElement(element)
{
  NodeIsNew[0] = NodeIsNew[1] = NodeIsNew[2] = 1;
  SideIsNew[0] = SideIsNew[1] = SideIsNew[2] = 1;
  if (!element || !grid)
    return;
  double centre[3];
  double minimum[3];
  for (int axis = 0; axis < 3; ++axis)
  {
    centre[axis] = (static_cast<double>(element->Box[axis]) + element->Box[axis + 3]) / 2.0;
    minimum[axis] = element->Box[axis];
  }
  // Half the diagonal of the box, a little enlarged because the box is in single precision and a
  // corner could otherwise fall just outside.
  const double radius = 1.001 * (VyrMathVector(centre[0], centre[1], centre[2]) -
                                 VyrMathVector(minimum[0], minimum[1], minimum[2]))
                                    .Norm();
  int nodeCount = 0;
  VyrQelF2DFrontNode** nodes = nullptr;
  if (grid->FindNodes(centre, radius, nodeCount, nodes) != 0)
  {
    delete[] nodes;
    return;
  }
  // The grid hands the array over to the caller; from here on it is freed on every way out.
  const std::unique_ptr<VyrQelF2DFrontNode*[]> ownedNodes(nodes);
  VyrQelF2DFrontNode** corners[3] = {&A, &B, &C};
  // Corners are matched by the identity of their points, not by position, so two points at one
  // place are not confused.
  for (int i = 0; i < nodeCount; ++i)
    for (int k = 0; k < 3; ++k)
      if (nodes[i]->Point == element->P[k])
      {
        *corners[k] = nodes[i];
        NodeIsNew[k] = 0;
      }
  int edgeCount = 0;
  VyrQelF2DFrontEdge** edges = nullptr;
  grid->FindEdges(centre, radius, edgeCount, edges);
  const std::unique_ptr<VyrQelF2DFrontEdge*[]> ownedEdges(edges);
  for (int i = 0; i < edgeCount; ++i)
  {
    VyrQelF2DFrontEdge* edge = edges[i];
    // The direction of the edge does not matter, and a corner not found on the front matches
    // nothing.
    auto joins = [edge](const VyrQelF2DFrontNode* x, const VyrQelF2DFrontNode* y) {
      return x && y && ((edge->Start == x && edge->End == y) || (edge->Start == y && edge->End == x));
    };
    if (joins(A, B))
    {
      BaseEdge = edge;
      SideIsNew[0] = 0;
    }
    else if (joins(B, C))
    {
      SideBC = edge;
      SideIsNew[1] = 0;
    }
    else if (joins(A, C))
    {
      SideCA = edge;
      SideIsNew[2] = 0;
    }
  }
}

// Centred on C, the corner opposite the base: with C-A 1.0, C-B 1.1 and a size of 0.9 at C the
// radius is 1.32.
void VyrQelF2DCandTria::ComputeSearchSphere(double centre[3], double& radius) const
{
  Position(C).GetCoord(centre);
  radius = 1.2 * std::max({Distance(C, A), static_cast<double>(C->Point->Size), Distance(C, B)});
}

// Follows the order of the quadrangle's Evaluate with the rules of mode 0: no parity rules and no
// unsigned angles at C. The level rules at the end again apply after an early stop.
double VyrQelF2DCandTria::Evaluate(VyrQelF2DGrid* grid)
{
  if (!grid)
    return 0.0;
  WorstQuality = 1.0;
  VyrQelF2DFrontNode* p = BaseEdge && BaseEdge->Previous ? BaseEdge->Previous->Start : nullptr;
  VyrQelF2DFrontNode* q = BaseEdge && BaseEdge->Next ? BaseEdge->Next->End : nullptr;
  if (!A || !B || !C || !p || !q)
  {
    WorstQuality = 0.0;
    return 0.0;
  }
  const bool negative = Level(A) < 0 || Level(B) < 0 || Level(C) < 0;
  VyrQelF2DTriangle triangle(A->Point, B->Point, C->Point);
  Neighbourhood near;
  auto worthless = [this] { return WorstQuality < kWorthless; };
  auto scoring = [&]() {
    if (C->Valence > 2)
      VyrQelF2DFrontNode::FindIncidentEdges(grid, C, B);
    if (Type == VyrQelF2DTriaFrontNode)
    {
      if (VyrQelF2DMesher::FilterComponents == 0 && CheckComponent(BaseEdge->Component, C) != 0)
        return;
      if (C->Valence == 2 && CheckFolding(A, B, C) != 0)
        return;
    }
    if (SideIsNew[2] == 1)
    {
      CheckAngle(A, C, p, 1, 0);
      if (worthless())
        return;
    }
    if (SideIsNew[1] == 1)
    {
      CheckAngle(B, q, C, 1, 0);
      if (worthless())
        return;
    }
    // A closing triangle is not rated on shape, so that a poor one can still fill the gap that is
    // left.
    if (Type != VyrQelF2DTriaClosing)
    {
      AddQuality(VyrQelF2DGeometry::TriangleShapeQuality(triangle));
      if (worthless())
        return;
    }
    // The floor of 0.0001 lies above kWorthless: a poor fit to the support does not reject a
    // triangle by itself, while one turned over gets 0 and is dropped at the next check.
    AddQuality(IsTurnedOver(triangle) ? 0.0
                                      : std::max(VyrQelF2DGeometry::TriangleNormalAlignment(triangle), kMinimumFit));

    double centre[3];
    double radius = 0.0;
    ComputeSearchSphere(centre, radius);
    grid->FindNodes(centre, radius, near.nodeCount, near.nodes);
    if (near.nodeCount > 0)
    {
      CheckElementToNode(&triangle, near.nodeCount, near.nodes, kSqrt1p5, nullptr);
      if (worthless())
        return;
    }
    grid->FindEdges(centre, radius, near.edgeCount, near.edges);
    if (near.edgeCount > 0 && VyrQelF2DGeometry::TriangleCrossesEdges(triangle, near.edgeCount, near.edges))
    {
      WorstQuality = 0.0;
      return;
    }
    grid->FindTriangles(triangle.Box, near.elementCount, near.elements);
    if (near.elementCount > 0 &&
        VyrQelF2DGeometry::TriangleCrossesTriangles(triangle, near.elementCount, near.elements))
    {
      WorstQuality = 0.0;
      return;
    }

    if (Type == VyrQelF2DTriaNewPoint)
    {
      CheckNodeToNode(C, near.nodeCount, near.nodes, negative ? kLayerFactor : 1.0);
      if (worthless())
        return;
      // The factor is the inverse of the height of an equilateral triangle of side 1: a new point
      // 0.866 sizes above the nearest edge rates 1. In boundary-layer rows the factor 4 replaces
      // it.
      CheckNodeToEdge(C, near.edgeCount, near.edges, negative ? kLayerFactor : kTwoOverSqrt3);
      if (worthless())
        return;
      CheckNodeToElement(C, near.elementCount, near.elements, kSqrt1p5);
      if (worthless())
        return;
    }

    VyrQelF2DFrontNode* ends[3][2] = {{A, B}, {B, C}, {C, A}};
    for (int sideIndex = 1; sideIndex <= 2; ++sideIndex)
    {
      if (SideIsNew[sideIndex] != 1)
        continue;
      // A temporary edge, used for measuring only; it does not join the front.
      VyrQelF2DFrontEdge side(ends[sideIndex][0], ends[sideIndex][1]);
      if (SideIsForbidden(side, near))
      {
        WorstQuality = 0.0;
        return;
      }
      double factor = kLayerFactor;
      // The rows of boundary layers skip the length rule and keep the wider distance factor for
      // nodes.
      if (!negative)
      {
        CheckSideLength(&side, 0);
        if (worthless())
          return;
        factor = kTwoOverSqrt3;
      }
      CheckSideToNode(&side, near.nodeCount, near.nodes, factor);
      if (worthless())
        return;
      CheckSideToEdge(&side, near.edgeCount, near.edges, kTwoOverSqrt3);
      if (worthless())
        return;
    }
  };
  scoring();

  if (negative)
  {
    // A base on one level whose neighbour before A lies on another must not be closed towards that
    // neighbour, so the candidate is held at 0.1; the next test does the same on the side of B.
    if (Level(p) != Level(A) && Type == VyrQelF2DTriaPrevious && Level(A) == Level(B) && WorstQuality > kLevelCap)
      WorstQuality = kLevelCap;
    if (Level(q) != Level(B) && (Type == VyrQelF2DTriaNext || Type == VyrQelF2DTriaFrontNode) &&
        WorstQuality > kLevelCap)
      WorstQuality = kLevelCap;
    // Applied after the caps: a front-node candidate at 0.6 whose q is on another level falls to
    // 0.1 and ends at 0.05.
    if (Type == VyrQelF2DTriaClosing || Type == VyrQelF2DTriaFrontNode)
      WorstQuality /= 2.0;
  }
  if (WorstQuality < kWorthless)
    WorstQuality = 0.0;
  return WorstQuality;
}

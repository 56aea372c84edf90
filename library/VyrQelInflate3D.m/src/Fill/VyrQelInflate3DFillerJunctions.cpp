// The fill of each type of junction: the rows of layer nodes that bound the gap along it, the new
// rows inside the gap where the solids need them, and the strips between them.
#include "VyrQelInflate3DFiller.h"

#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelInflate3DFillGeometry.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexRecord.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace VyrQelInflate3DFillGeometry;
using S = VyrQelInflate3DServices;
using Type = VyrQelInflate3DJunctionType;

// Compared with squared lengths, so two points nearer than 1e-6 to each other count as one. The
// bound is absolute and does not scale with the size of the model.
constexpr double kCoincident = 1e-12;          // squared lengths below it are zero
constexpr double kBetweenTolerance = 0.01;     // of the segment's length: a projection lies on it
// With kFoldSteps at 20, an end node moves by at most twice the smaller thickness.
constexpr double kFoldStepFraction = 0.1;      // of the smaller thickness: one push of a fold end node
constexpr int kFoldSteps = 20;                 // pushes at most
constexpr std::size_t kVertexWithBranches = 3; // junctions at a vertex from which fold ends are pushed

double SquaredDistance(VyrQelStNode* a, VyrQelStNode* b) { return S::GetSquaredDistance(a, b); }

VyrMathPoint Midpoint(const VyrMathPoint& a, const VyrMathPoint& b) { return a + 0.5 * (b - a); }

// Gives false and leaves the output untouched for a vector too short to have a direction. Callers
// take that as a degenerate corner and give up before they divide by a length near zero.
bool Unit(const VyrMathVector& v, VyrMathVector& unit)
{
  if (v.SquareNorm() < kCoincident)
    return false;
  unit = v;
  unit.Normalize();
  return true;
}

// The new nodes of a row that failed part way go again, so that none is left free.
void RemoveNodes(std::vector<VyrQelStNode*>& created)
{
  for (VyrQelStNode* node : created)
    VyrQelStObject::Remove(node);
  // Callers hand in the row itself, so it is emptied here to keep no pointers to removed nodes.
  created.clear();
}
}  // namespace

// Builds one solid directly from the first two nodes of the sides' bottom and top rows, without a
// strip, which is why the junction must have exactly one edge.
HRESULT VyrQelInflate3DFiller::FillFlatJunction(Junction* junction)
{
  const auto& sides = junction->GetSides();
  if (sides.size() != 2 || junction->GetEdges().size() != 1)
    return VYR_FAIL("a flat junction to fill must have two sides and one edge");
  Row l0, u0, l1, u1;
  VYR_TRY(GetOffsetRow(sides[0].get(), Layer::Bottom, l0));
  VYR_TRY(GetOffsetRow(sides[0].get(), Layer::Top, u0));
  VYR_TRY(GetOffsetRow(sides[1].get(), Layer::Bottom, l1));
  VYR_TRY(GetOffsetRow(sides[1].get(), Layer::Top, u1));
  if (l0.size() < 2 || l1.size() < 2)
    return VYR_FAIL("a flat junction's side has not two nodes");
  // The sign of the corner at l0[0] decides which way round the bottom nodes are listed. The two
  // lists walk the same outline in opposite directions, with the top nodes following in the same
  // order as the bottom ones.
  const bool direct = IsNonNegativeCorner(l0[0], l0[1], l1[0], u0[0]);
  std::vector<VyrQelStNode*> nodes;
  // Sides that meet at their second bottom node leave a triangular section, so the solid is a
  // wedge of six nodes and the common node pair is taken from one side alone. Otherwise it has
  // eight nodes.
  if (l0[1] == l1[1])
    nodes = direct ? Row{l0[0], l0[1], l1[0], u0[0], u0[1], u1[0]} : Row{l0[0], l1[0], l1[1], u0[0], u1[0], u1[1]};
  else
    nodes = direct ? Row{l0[0], l0[1], l1[1], l1[0], u0[0], u0[1], u1[1], u1[0]}
                   : Row{l0[0], l1[0], l1[1], l0[1], u0[0], u1[0], u1[1], u0[1]};
  // The test above looks at the second nodes alone. Sides that meet at their first node, l0[0] ==
  // l1[0], come through it and are stopped here, before a solid with a repeated corner is created.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (std::size_t j = i + 1; j < nodes.size(); ++j)
      if (nodes[i] == nodes[j])
        return VYR_FAIL("the solid of a flat junction would repeat a node");
  return CreateElement(nodes.data(), static_cast<int>(nodes.size()), _flatJunction);
}

// Fills the core with a single strip of hexahedra between four existing rows, so no nodes are
// made. In section the corners run p, q, q2, p2: p to q crosses the second side, p to p2 the first
// and q to q2 the third.
HRESULT VyrQelInflate3DFiller::FillTCrossJunction(Junction* junction, bool& partial)
{
  const auto& sides = junction->GetSides();
  const bool cross = junction->GetType() == Type::Cross;
  if (sides.size() != (cross ? 4u : 3u))
    return VYR_FAIL("a tee needs three sides, a cross four");
  Side* s0 = sides[0].get();
  Side* s1 = sides[1].get();
  Side* s2 = sides[2].get();
  Row p, q, q2, p2;
  VYR_TRY(GetSharedRow(s0, s1, p));
  VYR_TRY(GetSharedRow(s2, s1, q));
  VYR_TRY(GetOuterRow(s2, s1, q2));
  VYR_TRY(GetOuterRow(s0, s1, p2));
  if (p.size() < 2)
    return VYR_FAIL("a junction side has a single node");
  // Thicknesses are compared as squared distances, measured at the second node of the rows, which
  // is why a row of one node is refused above.
  const double t0 = SquaredDistance(p[1], p2[1]);
  const double t2 = SquaredDistance(q[1], q2[1]);
  // The thinnest sheet decides which way the core solids are read.
  Side* reference = nullptr;
  const Row* referenceRow = nullptr;
  int equalMode = 1;
  int otherMode = 3;
  if (!cross)
  {
    // For a tee, equal thicknesses go to the third side: t0 = 4 and t2 = 4 choose s2 with row q.
    reference = t2 <= t0 ? s2 : s0;
    referenceRow = t2 <= t0 ? &q : &p;
  }
  else
  {
    // The section of a cross is closed by a fourth sheet, so the distances p to q and q2 to p2
    // take part in the choice too.
    const double t1 = SquaredDistance(p[1], q[1]);
    const double t3 = SquaredDistance(q2[1], p2[1]);
    // The comparisons are strict, so a tie for the smallest value falls through to the last
    // branch. With t0 = t1 = 1 and t2 = t3 = 4, none of the three tests holds and s1 is taken
    // against q2.
    if (t0 < t1 && t0 < t2 && t0 < t3)
    {
      reference = s0;
      referenceRow = &p;
    }
    else if (t2 < t0 && t2 < t1 && t2 < t3)
    {
      reference = s2;
      referenceRow = &q2;
    }
    // Against a row that is not one of the reference side's own, the core starts on the first
    // side's end face whichever way the sheets turn.
    else if (t1 < t0 && t1 < t2 && t1 < t3)
    {
      reference = sides[3].get();
      referenceRow = &q;
      equalMode = 2;
      otherMode = 4;
    }
    else
    {
      reference = s1;
      referenceRow = &q2;
      equalMode = 2;
      otherMode = 4;
    }
  }
  // Tells whether the chosen row starts on the reference side's bottom layer. A reference side
  // without nodes counts as not equal and gets the other mode.
  const bool equal = !reference->GetNodes().empty() &&
                     _offset->GetBottomNode(reference->GetNodes()[0]) == (*referenceRow)[0];
  return CreateHexaStrip(&p, &q, &q2, &p2, static_cast<int>(junction->GetEdges().size()),
                         equal ? equalMode : otherMode, false, partial);
}

// The section is a triangle: the node row shared by the first two sides and the outer row of each
// of them. The third side is counted but its rows are not read.
HRESULT VyrQelInflate3DFiller::FillYJunction(Junction* junction, bool& partial)
{
  const auto& sides = junction->GetSides();
  if (sides.size() != 3)
    return VYR_FAIL("a fork needs three sides");
  Row outer, shared, other;
  VYR_TRY(GetOuterRow(sides[0].get(), sides[1].get(), outer));
  VYR_TRY(GetSharedRow(sides[0].get(), sides[1].get(), shared));
  VYR_TRY(GetOuterRow(sides[1].get(), sides[0].get(), other));
  return CreateWedgeStrip(&outer, &shared, &other, static_cast<int>(junction->GetEdges().size()), false, partial);
}

// Splits the section into three triangles that meet in a new middle row: r0-r1, r1-r2 and r2-r3
// each form a wedge with it. The middle row must exist before the first wedge, so a failure there
// leaves no solids behind.
HRESULT VyrQelInflate3DFiller::FillFanJunction(Junction* junction, bool& partial)
{
  const auto& sides = junction->GetSides();
  if (sides.size() != 3)
    return VYR_FAIL("a fan needs three sides");
  Row r0, r1, r2, r3, middle;
  VYR_TRY(GetOuterRow(sides[0].get(), sides[1].get(), r0));
  VYR_TRY(GetSharedRow(sides[0].get(), sides[1].get(), r1));
  VYR_TRY(GetSharedRow(sides[2].get(), sides[1].get(), r2));
  VYR_TRY(GetOuterRow(sides[2].get(), sides[1].get(), r3));
  if (FAILED(CreateGapRow(junction, r0, r1, r2, r3, middle)))
    return VYR_FAIL("the middle row of a fan cannot be made");
  const int edges = static_cast<int>(junction->GetEdges().size());
  VYR_TRY(CreateWedgeStrip(&r0, &r1, &middle, edges, false, partial));
  VYR_TRY(CreateWedgeStrip(&r1, &r2, &middle, edges, false, partial));
  return CreateWedgeStrip(&r2, &r3, &middle, edges, false, partial);
}

// Makes one new node for each node of the junction, all or nothing: when one cannot be placed,
// those already made are removed and the row comes back empty.
HRESULT VyrQelInflate3DFiller::CreateGapRow(Junction* junction, const Row& r0, const Row& r1, const Row& r2,
                                            const Row& r3, Row& row)
{
  row.clear();
  const int n = static_cast<int>(junction->GetNodes().size());
  // The rows are read at the same index as the junction's nodes, so none may be shorter than the
  // chain. Two nodes are the least that give a direction along it.
  if (n < 2 || static_cast<int>(std::min({r0.size(), r1.size(), r2.size(), r3.size()})) < n)
    return E_INVALIDARG;
  for (int i = 0; i < n; ++i)
  {
    VyrQelStNode* node = CreateGapNode(junction, i, r0, r1, r2, r3);
    if (!node)
    {
      RemoveNodes(row);
      return VYR_FAIL("a node of a gap row cannot be placed");
    }
    row.push_back(node);
  }
  return S_OK;
}

// Continues the two outermost sheets to where they meet. One line starts at r0's node, the other
// at r3's, each at right angles to its own sheet's thickness direction and to the junction. With
// the junction along z, p1 (1, 3), p0 (0, 3), p2 (5, 1) and p3 (5, 0), the lines are x = 0 and y =
// 0, and the node lands at (0, 0).
VyrQelStNode* VyrQelInflate3DFiller::CreateGapNode(Junction* junction, int i, const Row& r0, const Row& r1,
                                                   const Row& r2, const Row& r3)
{
  const std::vector<VyrQelStNode*>& chain = junction->GetNodes();
  const int n = static_cast<int>(chain.size());
  // An inner node takes its direction from both neighbours, an end node from itself and its one
  // neighbour. For five nodes, i = 0 uses 0 and 1, i = 2 uses 1 and 3, and i = 4 uses 3 and 4.
  const int before = i == 0 ? 0 : (i == n - 1 ? n - 2 : i - 1);
  const int after = i == 0 ? 1 : (i == n - 1 ? n - 1 : i + 1);
  VyrMathPoint pb, pa, p0, p1, p2, p3;
  if (!PointOf(chain[before], pb) || !PointOf(chain[after], pa) || !PointOf(r0[i], p0) || !PointOf(r1[i], p1) ||
      !PointOf(r2[i], p2) || !PointOf(r3[i], p3))
    return nullptr;
  const VyrMathVector along = pb - pa;
  VyrMathVector u1, u2;
  if (!Unit(p0 - p1, u1) || !Unit(p3 - p2, u2))
    return nullptr;
  const VyrMathVector q1 = u1 ^ along;
  const VyrMathVector q2 = u2 ^ along;
  // A product is near zero when the thickness direction runs along the junction or the two chain
  // nodes coincide; the line would then have no direction.
  if (q1.SquareNorm() < kCoincident || q2.SquareNorm() < kCoincident)
    return nullptr;
  VyrMathPoint meeting;
  // In space the two lines may pass each other without touching, so a midpoint between them is
  // asked for and not an intersection.
  if (FAILED(S::ComputeLinesMidpoint(VyrMathLine(p0, q1), VyrMathLine(p3, q2), meeting)))
    return nullptr;
  return CreateNodeAt(meeting);
}

// Closes the open outer corner of two sheets that share row r1. The section is r0, r1, r2 and a
// new corner row r3.
HRESULT VyrQelInflate3DFiller::FillFoldJunction(Junction* junction, bool& partial)
{
  const auto& sides = junction->GetSides();
  if (sides.size() != 2)
    return VYR_FAIL("a fold needs two sides");
  Side* s0 = sides[0].get();
  Side* s1 = sides[1].get();
  Row r0, r1, r2, r3;
  VYR_TRY(GetOuterRow(s0, s1, r0));
  VYR_TRY(GetSharedRow(s0, s1, r1));
  VYR_TRY(GetOuterRow(s1, s0, r2));
  if (r0.size() < 2)
    return VYR_FAIL("a fold side has a single node");
  // A corner row that cannot be made does not fail the fold: the strip is then built from three
  // rows, with a null fourth.
  const bool cornered = SUCCEEDED(CreateFoldCornerRow(junction, r0, r1, r2, r3));
  const double t0 = SquaredDistance(r0[1], r1[1]);
  const double t1 = SquaredDistance(r2[1], r1[1]);
  // The thinner sheet is the reference, and equal thicknesses go to the second side. With t0 = 1,
  // t1 = 4 and r0 starting on the first side's bottom layer, the mode is 4.
  Side* reference = t1 > t0 ? s0 : s1;
  const Row& referenceRow = t1 > t0 ? r0 : r2;
  const bool equal = _offset->GetBottomNode(reference->GetNodes()[0]) == referenceRow[0];
  const int mode = t1 > t0 ? (equal ? 4 : 2) : (equal ? 3 : 1);
  return CreateHexaStrip(&r0, &r1, &r2, cornered ? &r3 : nullptr, static_cast<int>(junction->GetEdges().size()),
                         mode, false, partial);
}

// The two end nodes may already exist because another fill at the same vertex made them, so they
// are looked up first and created only when nothing is found. Inner nodes are always created.
HRESULT VyrQelInflate3DFiller::CreateFoldCornerRow(Junction* junction, const Row& r0, const Row& r1, const Row& r2,
                                                   Row& row)
{
  row.clear();
  const int n = static_cast<int>(r0.size());
  if (n < 2 || static_cast<int>(r1.size()) < n || static_cast<int>(r2.size()) < n)
    return E_INVALIDARG;
  std::vector<VyrQelStNode*> created;  // the new nodes, removed again when the row fails
  // Passed on as the end flag for end nodes. On a junction of a single edge, the end nodes are
  // computed in the same way as inner ones.
  const bool longChain = junction->GetEdges().size() > 1;
  for (int i = 0; i < n; ++i)
  {
    VyrQelStNode* node = nullptr;
    if (i == 0 || i == n - 1)
    {
      // The neighbour towards the inside of the chain. With two nodes the ends use each other: i =
      // 0 takes 1 and i = 1 takes 0.
      const int near = i == 0 ? 1 : n - 2;
      VyrQelInflate3DVertexRecord* record = i == 0 ? junction->GetStart() : junction->GetEnd();
      node = FindFoldEndNode(junction, record, r0[i], r1[i], r2[i], r0[near], r2[near]);
      if (!node)
      {
        node = CreateFoldCornerNode(r0[i], r1[i], r2[i], r0[near], r2[near], longChain);
        if (node)
        {
          created.push_back(node);
          // Nodes that were found are not pushed here, since other solids may already stand on
          // them.
          AdjustFoldEndNode(junction, record, node, r0[i], r1[i], r2[i]);
        }
      }
    }
    else
    {
      // Index i + 1 exists because the last node is handled in the branch above.
      node = CreateFoldCornerNode(r0[i], r1[i], r2[i], r0[i + 1], r2[i + 1], false);
      if (node)
        created.push_back(node);
    }
    if (!node)
    {
      // Found nodes are in the row but not in the created list, so they survive a failure.
      RemoveNodes(created);
      row.clear();
      return VYR_FAIL("a node of a fold's corner row cannot be placed");
    }
    row.push_back(node);
  }
  return S_OK;
}

VyrQelStNode* VyrQelInflate3DFiller::CreateFoldCornerNode(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c,
                                                          VyrQelStNode* d, VyrQelStNode* e, bool end)
{
  VyrMathPoint point;
  if (FAILED(ComputeFoldCornerPoint(a, b, c, d, e, end, point)))
    return nullptr;
  return CreateNodeAt(point);
}

// Finds the fourth corner of the section a, b, c, where b is the shared node and a and c are the
// outer ones; d and e follow a and c along their rows. It cuts the planes of the two outer faces.
// With b at (0, 0), a at (2, 0), c at (0, 1) and outer faces in x = 2 and y = 1, the corner is (2,
// 1).
HRESULT VyrQelInflate3DFiller::ComputeFoldCornerPoint(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c,
                                                      VyrQelStNode* d, VyrQelStNode* e, bool end,
                                                      VyrMathPoint& point)
{
  // The outer face lies on the edge from a to d, and b is passed to rule out the face that runs
  // across the sheet's thickness.
  VyrQelStFace* faceA = S::GetOtherFaceOfEdge(a, d, b);
  VyrQelStFace* faceC = S::GetOtherFaceOfEdge(c, e, b);
  VyrMathVector na, nc;
  if (!faceA || !faceC || FAILED(S::ComputeFaceNormal(faceA, na)) || FAILED(S::ComputeFaceNormal(faceC, nc)))
    return VYR_FAIL("the outer faces of a fold have no normal");
  VyrMathPoint pa, pb, pc, pd, pe;
  if (!PointOf(a, pa) || !PointOf(b, pb) || !PointOf(c, pc) || !PointOf(d, pd) || !PointOf(e, pe))
    return VYR_FAIL("a node of a fold corner has no coordinates");
  VyrMathVector u, w;
  if (!Unit(pa - pb, u) || !Unit(pc - pb, w))
    return VYR_FAIL("an outer node of a fold is on its shared node");
  VyrMathPlane planeA(pa, na);
  VyrMathPlane planeC(pc, nc);
  // For an end node the planes stay on a and c; otherwise they pass through d and e. This changes
  // the result only where a face's normal is not square to its edge, as on a warped face.
  if (!end)
  {
    planeA.SetOrigin(pd);
    planeC.SetOrigin(pe);
  }
  VyrMathLine common;
  if (planeA.Intersect(planeC, common) == 1)
  {
    double distance = 0.0;
    double t1 = 0.0, t2 = 0.0, t3 = 0.0, t4 = 0.0;
    // The guides run from each outer node parallel to the other sheet's thickness, as the sides of
    // a parallelogram over a, b, c would.
    const VyrMathLine fromA(pa, w);
    const VyrMathLine fromC(pc, u);
    if (common.DistanceTo(fromA, distance, t1, t2) == 1 && common.DistanceTo(fromC, distance, t3, t4) == 1)
    {
      // A guide may miss the common line in space, so the nearest points on both lines are
      // averaged, two for each guide. When everything meets, the four points are the same and the
      // mean changes nothing.
      const VyrMathVector sum = (common.EvalPoint(t1) - VyrMathPoint(0, 0, 0)) +
                                (fromA.EvalPoint(t2) - VyrMathPoint(0, 0, 0)) +
                                (common.EvalPoint(t3) - VyrMathPoint(0, 0, 0)) +
                                (fromC.EvalPoint(t4) - VyrMathPoint(0, 0, 0));
      point = VyrMathPoint(0, 0, 0) + 0.25 * sum;
      return S_OK;
    }
  }
  // Reached when the planes give no single line, for instance when they are parallel. The guides
  // are then laid into the planes by projection, with the distance from a to c as a step length
  // suited to the local size.
  const double h = (pa - pc).Norm();
  const VyrMathPoint qa = planeA.Project(pa + h * w);
  const VyrMathPoint qc = planeC.Project(pc + h * u);
  // A guide needs two distinct points. They fall together when the step runs straight along the
  // plane's normal.
  if ((qa - pa).SquareNorm() < kCoincident || (qc - pc).SquareNorm() < kCoincident)
    return VYR_FAIL("the fold corner's guide lines have no direction");
  return S::ComputeLinesMidpoint(VyrMathLine(pa, qa), VyrMathLine(pc, qc), point);
}

// Looks for an existing node to close the end of a fold, so that neighbouring fills join on it. It
// tries the nodes around a, b, c first, then the other sharp junctions at the vertex. Null tells
// the caller to create one.
VyrQelStNode* VyrQelInflate3DFiller::FindFoldEndNode(Junction* junction, VyrQelInflate3DVertexRecord* record,
                                                     VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c,
                                                     VyrQelStNode* d, VyrQelStNode* e)
{
  if (VyrQelStNode* fourth = S::GetFourthNode(a, b, c))
    return fourth;
  if (VyrQelStNode* common = S::GetCommonNeighbour(a, c, b))
    return common;
  VyrQelInflate3DVertex* vertex = record ? record->GetInflateVertex() : nullptr;
  if (!vertex)
    return nullptr;
  // Counted in a pass of its own because the total is needed inside the next loop, as the end flag
  // of the corner computation.
  int otherFolds = 0;
  for (Junction* other : vertex->GetEdges())
    if (other && other != junction && other->GetType() == Type::Sharp)
      ++otherFolds;
  for (Junction* other : vertex->GetEdges())
  {
    if (!other || other == junction || other->GetType() != Type::Sharp || other->GetSides().size() < 2)
      continue;
    Side* s0 = other->GetSides()[0].get();
    Side* s1 = other->GetSides()[1].get();
    Layer shared0 = Layer::Top;
    // Each side has its own layer, since one sheet may touch the shared row with its top and the
    // other with its bottom.
    Layer shared1 = Layer::Top;
    if (FAILED(GetSharedLayer(s0, s1, shared0)) || FAILED(GetSharedLayer(s1, s0, shared1)))
      continue;
    const int index = GetEndIndex(other, vertex);
    if (index < 0 || index >= static_cast<int>(s0->GetNodes().size()) ||
        index >= static_cast<int>(s1->GetNodes().size()))
      continue;
    VyrQelStNode* n0 = s0->GetNodes()[index];
    VyrQelStNode* n1 = s1->GetNodes()[index];
    VyrQelStNode* shared = shared0 == Layer::Top ? _offset->GetTopNode(n0) : _offset->GetBottomNode(n0);
    VyrQelStNode* o1 = shared0 == Layer::Top ? _offset->GetBottomNode(n0) : _offset->GetTopNode(n0);
    VyrQelStNode* o2 = shared1 == Layer::Top ? _offset->GetBottomNode(n1) : _offset->GetTopNode(n1);
    if (shared == b)
      continue;
    // A sharp junction that has neither a nor c among its outer nodes ends the whole search, not
    // just this turn of the loop.
    if (o1 != a && o1 != c && o2 != a && o2 != c)
      return nullptr;
    VyrQelStNode* x = S::GetFourthNode(o1, shared, o2);
    if (!x)
      continue;
    VyrMathPoint corner;
    VyrMathPoint px;
    // The node was placed for the other fold, so it is moved halfway towards the corner this fold
    // would choose: from (2, 1) with a corner at (2, 2) it goes to (2, 1.5). Solids that already
    // use it change shape with it. If no corner can be computed, it is used where it is.
    if (d && e && _point && PointOf(x, px) && SUCCEEDED(ComputeFoldCornerPoint(a, b, c, d, e, otherFolds > 1, corner)))
      MoveNode(_point.get(), x, Midpoint(px, corner));
    return x;
  }
  return nullptr;
}

// Moves a new end node that lies behind the vertex, seen along the junction, forward until it is
// past the vertex. Without this the first solid of the strip could fold back over the vertex where
// several junctions meet.
void VyrQelInflate3DFiller::AdjustFoldEndNode(Junction* junction, VyrQelInflate3DVertexRecord* record,
                                              VyrQelStNode* node, VyrQelStNode* r0, VyrQelStNode* r1,
                                              VyrQelStNode* r2)
{
  VyrQelInflate3DVertex* vertex = record ? record->GetInflateVertex() : nullptr;
  if (!vertex || vertex->GetEdges().size() < kVertexWithBranches || !_point)
    return;
  VyrMathPoint centre, second, at;
  if (!PointOf(record->GetNode(), centre) || !PointOf(junction->GetNextNode(record), second) || !PointOf(node, at))
    return;
  VyrMathVector d1, d2;
  // A positive product means that the node is already on the junction's side. Exactly zero still
  // counts as behind and is pushed.
  if (!Unit(second - centre, d1) || !Unit(at - centre, d2) || d1 * d2 > 0.0)
    return;
  const double t01 = SquaredDistance(r0, r1);
  const double t12 = SquaredDistance(r1, r2);
  if (t01 < 0.0 || t12 < 0.0)
    return;
  // Thicknesses of 2 and 5 come in as 4 and 25 and give a step of 0.2. A node 0.5 behind the
  // vertex then moves to -0.3, -0.1 and 0.1, and stops after three pushes.
  const double step = kFoldStepFraction * std::sqrt(std::min(t01, t12));
  for (int k = 0; k < kFoldSteps; ++k)
  {
    at = at + step * d1;
    if ((at - centre) * d1 > 0.0)
      break;
  }
  // The node is moved even when the pushes run out before it has passed the vertex; it then stays
  // as far forward as they brought it.
  MoveNode(_point.get(), node, at);
}

// Fills the gap with two strips of hexahedra side by side, r0-r1-r2 and r2-r3-r4. They share row
// r2 and a new middle row, which lies between the outer rows r0 and r4.
HRESULT VyrQelInflate3DFiller::FillDoubleTJunction(Junction* junction, bool& partial)
{
  const auto& sides = junction->GetSides();
  if (sides.size() != 4)
    return VYR_FAIL("a double tee needs four sides");
  Side* s0 = sides[0].get();
  Side* s1 = sides[1].get();
  Side* s2 = sides[2].get();
  Side* s3 = sides[3].get();
  Row r0, r1, r2, r3, r4, middle;
  // The calls are chained, so the first that fails leaves the later rows empty.
  const bool rows = SUCCEEDED(GetOuterRow(s0, s1, r0)) && SUCCEEDED(GetSharedRow(s0, s1, r1)) &&
                    SUCCEEDED(GetOuterRow(s1, s0, r2)) && SUCCEEDED(GetSharedRow(s2, s3, r3)) &&
                    SUCCEEDED(GetOuterRow(s3, s2, r4));
  // The loop reads r2 and r4 at the indices of r0, so the three must be of equal length.
  bool made = rows && r0.size() >= 2 && r2.size() == r0.size() && r4.size() == r0.size();
  for (std::size_t i = 0; made && i < r0.size(); ++i)
  {
    VyrMathPoint point;
    VyrQelStNode* node = SUCCEEDED(ComputeDoubleTMidPoint(r2[i], r0[i], r4[i], point)) ? CreateNodeAt(point) : nullptr;
    if (node)
      middle.push_back(node);
    else
      made = false;
  }
  if (!made)
    RemoveNodes(middle);
  if (!rows || r0.size() < 2 || r3.size() < 2 || r4.size() < 2)
    return E_INVALIDARG;  // the first strip has no rows
  const double t0 = SquaredDistance(r0[1], r1[1]);
  const double t3 = SquaredDistance(r3[1], r4[1]);
  // The first sheet gives the reference when the last is thicker; otherwise the near stem does,
  // against the last sheet's outer row, which is never one of its rows: the core then starts on
  // the stems' end faces.
  Side* reference = t3 > t0 ? s0 : s1;
  const Row& referenceRow = t3 > t0 ? r0 : r4;
  const bool equal = _offset->GetBottomNode(reference->GetNodes()[0]) == referenceRow[0];
  const int edges = static_cast<int>(junction->GetEdges().size());
  VYR_TRY(CreateHexaStrip(&r0, &r1, &r2, made ? &middle : nullptr, edges, equal ? 4 : 2, false, partial));
  return CreateHexaStrip(&r2, &r3, &r4, &middle, edges, equal ? 3 : 1, false, partial);
}

// Drops r2 at right angles onto the line from r0 to r4, so that the wall between the two strips
// stands square to the outer boundary.
HRESULT VyrQelInflate3DFiller::ComputeDoubleTMidPoint(VyrQelStNode* r2, VyrQelStNode* r0, VyrQelStNode* r4,
                                                      VyrMathPoint& point)
{
  VyrMathPoint p2, p0, p4;
  if (!PointOf(r2, p2) || !PointOf(r0, p0) || !PointOf(r4, p4))
    return VYR_FAIL("a node of a double tee has no coordinates");
  if ((p4 - p0).SquareNorm() < kCoincident)
    return VYR_FAIL("the outer rows of a double tee meet");
  const VyrMathLine line(p0, p4);
  line.Project(p2, &point);
  const double length = (p4 - p0).Norm();
  // Inside the segment, the distances to its ends add up to its length. For a length of 10, a foot
  // at 4 gives 4 + 6 and is kept, while one at -1 gives 1 + 11 and is replaced by the midpoint.
  // The tolerance lets the foot overshoot by about half a percent of the length.
  if (std::fabs(length - ((point - p0).Norm() + (point - p4).Norm())) > kBetweenTolerance * length)
    point = Midpoint(p0, p4);
  return S_OK;
}

// Splits a five-cornered section into a hexahedron strip and a wedge strip by one cut. The cut
// starts at the widest corner and ends at the wider of the two corners opposite.
HRESULT VyrQelInflate3DFiller::FillFiveSideJunction(Junction* junction, bool& partial)
{
  const auto& sides = junction->GetSides();
  constexpr int kSides = 5;
  if (static_cast<int>(sides.size()) != kSides)
    return VYR_FAIL("a junction of five sides expected");
  double angles[kSides];
  int widest = 0;
  for (int i = 0; i < kSides; ++i)
  {
    angles[i] = std::fabs(GetGapAngle(sides[i].get(), sides[(i + 1) % kSides].get()));
    if (angles[i] > angles[widest])
      widest = i;
  }
  // Renumbers the sides so that the widest angle lies between t[0] and t[1]. If it was found at
  // index 3, t holds sides 3, 4, 0, 1 and 2. The rows r0 to r4 then run round the section, with r0
  // at the widest corner.
  Side* t[kSides];
  for (int i = 0; i < kSides; ++i)
    t[i] = sides[(widest + i) % kSides].get();
  Row r0, r1, r2, r3, r4;
  VYR_TRY(GetSharedRow(t[0], t[1], r0));
  VYR_TRY(GetOuterRow(t[1], t[0], r1));
  VYR_TRY(GetOuterRow(t[3], t[4], r2));
  VYR_TRY(GetSharedRow(t[3], t[4], r3));
  VYR_TRY(GetOuterRow(t[4], t[3], r4));
  const int edges = static_cast<int>(junction->GetEdges().size());
  // The angles keep the numbering of the original sides, so the shift is applied again: this one
  // is between t[3] and t[4], at row r3, and the next is between t[2] and t[3], at row r2.
  const double angle34 = angles[(widest + 3) % kSides];
  const double angle23 = angles[(widest + 2) % kSides];
  // The cut goes from r0 to r3 here, otherwise from r0 to r2. Equal angles take the second way.
  if (angle34 > angle23)
  {
    VYR_TRY(CreateHexaStrip(&r0, &r1, &r2, &r3, edges, 0, false, partial));
    return CreateWedgeStrip(&r0, &r3, &r4, edges, false, partial);
  }
  VYR_TRY(CreateWedgeStrip(&r0, &r1, &r2, edges, false, partial));
  return CreateHexaStrip(&r0, &r2, &r3, &r4, edges, 0, false, partial);
}

// Measures the angle between two neighbouring sides at the first segment of the junction. It takes
// the shared edge there and the two faces on it that lead to the outer nodes of a and b, and opens
// the angle between those faces.
double VyrQelInflate3DFiller::GetGapAngle(Side* a, Side* b)
{
  Layer layer = Layer::Top;
  if (FAILED(GetSharedLayer(a, b, layer)) || a->GetNodes().size() < 2 || b->GetNodes().empty())
    return -1.0;
  auto layerOf = [&](VyrQelStNode* node, bool shared) {
    // Picks the shared layer when asked for it and the opposite one otherwise. With the bottom
    // layer shared, a request for the outer node gives the top one.
    const bool top = (layer == Layer::Top) == shared;
    return top ? _offset->GetTopNode(node) : _offset->GetBottomNode(node);
  };
  VyrQelStNode* first = layerOf(a->GetNodes()[0], true);
  VyrQelStNode* second = layerOf(a->GetNodes()[1], true);
  VyrQelStNode* outerA = layerOf(a->GetNodes()[0], false);
  Layer layerB = Layer::Top;
  if (FAILED(GetSharedLayer(b, a, layerB)))
    return -1.0;
  VyrQelStNode* outerB =
      layerB == Layer::Top ? _offset->GetBottomNode(b->GetNodes()[0]) : _offset->GetTopNode(b->GetNodes()[0]);
  VyrQelStObject* ends[2] = {first, second};
  VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
  if (!edge)
    return -1.0;
  std::vector<VyrQelStFace*> faces;
  for (VyrQelStFace* face : VyrQelInflate3DServicesAccess::FacesOf(edge))
  {
    // Faces with exactly one son qualify; one that lies between two solids does not bound the gap.
    if (VyrQelInflate3DServicesAccess::SonCount(face) != 1)
      continue;
    VyrQelStListOfObjects nodes(4);
    if (FAILED(face->GetComposition(nodes)))
      continue;
    if ((outerA && nodes.IsIn(outerA)) || (outerB && nodes.IsIn(outerB)))
      faces.push_back(face);
  }
  double angle = 0.0;
  // One face per side is expected. Any other number leaves the angle undefined.
  if (faces.size() != 2 || FAILED(S::ComputeSignedOpeningAngle(faces[0], faces[1], edge, angle)))
    return -1.0;
  return angle;
}

// Gives the position in the junction's node chain that lies at the vertex. Index 0 is the answer
// whenever the end record does not match, without a look at the start, so the vertex must be one
// of the junction's two ends. A junction that ends on its own start vertex gives the last index.
int VyrQelInflate3DFiller::GetEndIndex(Junction* junction, VyrQelInflate3DVertex* vertex) const
{
  if (!junction || junction->GetNodes().empty())
    return -1;
  VyrQelInflate3DVertexRecord* end = junction->GetEnd();
  const bool atEnd = end && end->GetInflateVertex() == vertex;
  return atEnd ? static_cast<int>(junction->GetNodes().size()) - 1 : 0;
}

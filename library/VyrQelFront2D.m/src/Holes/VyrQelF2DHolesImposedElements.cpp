// The elements imposed around holes: a washer's quadrangles, checked against those already imposed,
// kept until the front reaches them, and handed to the quad loop as candidates once.
#include "VyrQelF2DHolesMeshFlowOptimizer.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHole.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMath.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr double kTwisted = 0.866;     // cosine of 30 degrees between opposite sides
constexpr double kFolded = -0.9;       // cosine between two corner normals of a folded quadrangle
constexpr double kTouching = 0.0001;   // of the squared mesh size
constexpr double kSegmentTolerance = 1e-06;
constexpr int kMaxUses = 4;            // imposed elements around one node
constexpr double kShrink = 0.9;        // of the displayed quadrangles towards their centroid
constexpr int kColour = 3;

// Refusals of `CheckImposedElement`.
enum Refusal : int
{
  // Zero is the only value that lets an element in. CheckImposedElement returns the code of the
  // first test that fails, so a quadrangle with several defects reports just one.
  Accepted = 0,
  Missing = 1,
  Twisted = 2,
  SideUsedTwice = 3,
  NodeUsedFourTimes = 4,
  Overlapping = 5,
  OppositeInImposed = 6,
  OppositeInCandidate = 7,
  NodeInsideImposed = 8,
  ImposedNodeInside = 9,
  Folded = 10,
  Crossing = 11,
};

// Dereferences the node and its Point untested, so callers check both first, as
// CheckImposedElement does before it fills its corner array.
VyrMathVector Position(const VyrQelF2DFrontNode* node)
{
  const double* xyz = node->Point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

// A vector too short to have a direction becomes the zero vector instead of being divided by
// almost nothing. Its product with any other vector is 0, so a degenerate side or corner triggers
// neither the kTwisted nor the kFolded test.
VyrMathVector Unit(const VyrMathVector& v)
{
  const double norm = v.Norm();
  return norm > DBL_EPSILON ? v * (1.0 / norm) : VyrMathVector(0.0, 0.0, 0.0);
}

// The arguments go straight to a printf-like call, so the format must hold an integer, an unsigned
// and an integer conversion in that order. Nothing is printed when no trace is installed.
void Trace(const char* format, int a, unsigned int b, int c)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, a, b, c);
}

// Gives the corner position 0 to 3, which callers use to step to the neighbours with (at + 1) % 4
// and (at + 3) % 4, or -1 when the node is not a corner.
int IndexIn(const VyrQelF2DImposedElement& element, const VyrQelF2DFrontNode* node)
{
  for (int i = 0; i < 4; ++i)
    if (element.Nodes[i] == node)
      return i;
  return -1;
}

// Whether the node lies inside the quadrangle, seen along its support normal.
bool IsInside(const VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* const corners[4])
{
  // The direction evaluated at the point is preferred; the normal stored on the point replaces it
  // when the evaluation fails.
  double normal[3] = {0.0, 0.0, 0.0};
  if (FAILED(node->Point->EvalDirection(normal)))
    std::copy(node->Point->Normal, node->Point->Normal + 3, normal);
  double polygon[12];
  for (int i = 0; i < 4; ++i)
    std::copy(corners[i]->Point->GetCoordinates(), corners[i]->Point->GetCoordinates() + 3, polygon + 3 * i);
  int result = -1;
  // A failed test counts as outside, so it never refuses an element by itself. The corners are
  // passed as twelve packed doubles, x y z for each corner in order.
  if (FAILED(VyrQelMath::IsInsidePolygon(node->Point->GetCoordinates(), normal, 0.0, 4, polygon, result)))
    return false;
  return result >= 1;
}
}  // namespace

// The table holds count rows of four node pointers, row e starting at 4 * e. Returns 1 when an
// argument or a needed member is absent, and 0 otherwise, even if every row was refused.
int VyrQelF2DHolesMeshFlowOptimizer::CreateImposedElements(VyrQelF2DHole* washer, int count,
                                                           VyrQelF2DFrontNode** table)
{
  if (!washer || count <= 0 || !table || !Partition || !Front || !Mesh || !Grid)
    return 1;
  ImposedElements.reserve(ImposedElements.size() + static_cast<std::size_t>(count));
  // Contour nodes must be in ElementNodes because FindImposedElement rejects at once a front edge
  // with an end outside that set.
  for (int i = 0; i < washer->ContourCount; ++i)
    if (washer->ContourNodes[i])
      ElementNodes.Insert(washer->ContourNodes[i]);
  VyrQelHashPTab used(kMaxUses * count + 1, static_cast<int>(sizeof(VyrQelF2DFrontNode)));
  // Shared nodes count as used from the start, which keeps the final loop from destroying them
  // even when no accepted element holds them.
  for (const void* node : SharedNodes)
    used.Insert(node);
  std::vector<VyrQelF2DFrontNode*> proposed;

  // The four corner elements bring three new nodes each, the others two.
  int created = 0;
  for (int e = 0; e < count; ++e)
  {
    VyrQelF2DFrontNode* const* nodes = table + 4 * e;
    // Nodes before firstNew are not this row's to propose. Row 5, for example, starts at table[20]
    // and proposes only table[22] and table[23], while row 2 proposes its nodes 1, 2 and 3.
    const int firstNew = e < 4 ? 1 : 2;
    for (int k = firstNew; k < 4; ++k)
      if (nodes[k])
      {
        proposed.push_back(nodes[k]);
        ElementNodes.Insert(nodes[k]);
      }
    // The check compares the row with the elements accepted so far, including earlier rows of this
    // call, so the order of the rows can decide which of two conflicting ones survives. The new
    // nodes of a refused row stay in proposed and are dealt with at the end.
    if (CheckImposedElement(nodes) != Accepted)
      continue;
    auto element = std::make_unique<VyrQelF2DImposedElement>();
    std::copy(nodes, nodes + 4, element->Nodes);
    ImposedElements.push_back(std::move(element));
    // Corner 0 is not marked here. If another row proposed it, the inAnElement test below still
    // keeps it alive.
    for (int k = 1; k < 4; ++k)
    {
      used.Insert(nodes[k]);
      NewNodes.Remove(nodes[k]);
    }
    ++created;
  }

  if (created > 0)
  {
    // The contour edges and their front components are flagged only once at least one element
    // exists; a washer whose rows were all refused leaves the front unmarked.
    for (int i = 0; i < washer->ContourCount; ++i)
      if (VyrQelF2DFrontNode* node = washer->ContourNodes[i]; node && node->Outgoing)
      {
        node->Outgoing->Imposed = 1;
        if (node->Outgoing->Component)
          node->Outgoing->Component->Flags |= static_cast<std::uint32_t>(VyrQelF2DFrontCompFlag::ImposedElements);
      }
    Trace("VyrQelF2DHolesMeshFlowOptimizer::CreateImposedElements: hole is valid for mesh flow (nbEdges=%i), "
          "partition=%u, nbelements=%i\n",
          washer->ContourCount, Partition->GetTag(), created);
  }

  // The proposed nodes that no element took go away.
  auto inAnElement = [this](const VyrQelF2DFrontNode* node) {
    for (const auto& element : ImposedElements)
      if (IndexIn(*element, node) >= 0)
        return true;
    return false;
  };
  // This must wait until all rows are checked, since a node refused with one row may be taken by a
  // later one. Each node leaves ElementNodes and NewNodes before it is destroyed, so that neither
  // set keeps a dangling pointer.
  for (VyrQelF2DFrontNode* node : proposed)
  {
    // A node that an element of another washer holds stays, whatever the sets say.
    if (used.IsIn(node) || !ElementNodes.IsIn(node) || inAnElement(node))
      continue;
    ElementNodes.Remove(node);
    NewNodes.Remove(node);
    used.Insert(node);  // once only, when a node is proposed twice
    DestroyNode(node);
  }
  return 0;
}

// Tests a candidate without changing any state. Cheap tests on the corners alone come first, then
// for each side the washer, use-count, containment and crossing tests, and last the corner
// normals.
int VyrQelF2DHolesMeshFlowOptimizer::CheckImposedElement(VyrQelF2DFrontNode* const c[4])
{
  if (!Partition)
    return Missing;
  for (int i = 0; i < 4; ++i)
  {
    // The corners must be present and distinct: the tests below count shared nodes by pointer, and
    // a repeated corner would be counted twice.
    if (!c[i] || !c[i]->Point)
      return Missing;
    for (int j = 0; j < i; ++j)
      if (c[i] == c[j])
        return Missing;
  }
  const VyrMathVector p[4] = {Position(c[0]), Position(c[1]), Position(c[2]), Position(c[3])};
  // Opposite sides taken in corner order run in opposite directions in a sound quadrangle, so a
  // square gives -1. A product above 0.866 means that they run nearly the same way, as in a bow
  // tie.
  if (Unit(p[1] - p[0]) * Unit(p[3] - p[2]) > kTwisted || Unit(p[2] - p[1]) * Unit(p[0] - p[3]) > kTwisted)
    return Twisted;

  // Squared, because it is compared with squared lengths and distances. With Size 10 it is 0.01,
  // which is a real distance of 0.1, one hundredth of the mesh size.
  const double tolerance = kTouching * Size * Size;
  for (int k = 0; k < 4; ++k)
  {
    VyrQelF2DFrontNode* a = c[k];
    VyrQelF2DFrontNode* b = c[(k + 1) % 4];

    // A side across a washer's contour joins two of its nodes that are not neighbours.
    void* washerA = nullptr;
    void* washerB = nullptr;
    if (NodeWashers.Lookup(a, washerA) >= 0 && NodeWashers.Lookup(b, washerB) >= 0 && washerA && washerA == washerB)
    {
      // Neighbours are recognised through the front edges entering and leaving the node, so this
      // relies on the contour still being linked in the front.
      const bool neighbours = (a->Incoming && a->Incoming->Start == b) || (a->Outgoing && a->Outgoing->End == b);
      if (!neighbours)
        return Folded;
    }
    if (ImposedElements.empty())
      continue;

    int sideUses = 0;
    int nodeUses = 0;
    for (const auto& element : ImposedElements)
    {
      const int at = IndexIn(*element, a);
      if (at >= 0)
      {
        ++nodeUses;
        // The side counts in either direction, since two elements sharing it usually run along it
        // in opposite senses.
        if (element->Nodes[(at + 1) % 4] == b || element->Nodes[(at + 3) % 4] == b)
          ++sideUses;
      }
    }
    // Two elements already lie on the side, so the candidate would be a third one there.
    if (sideUses >= 2)
      return SideUsedTwice;
    if (nodeUses >= kMaxUses)
      return NodeUsedFourTimes;

    for (const auto& element : ImposedElements)
    {
      int shared = 0;
      int positions[4] = {-1, -1, -1, -1};
      int candidatePositions[4] = {-1, -1, -1, -1};
      for (int i = 0; i < 4; ++i)
      {
        const int at = IndexIn(*element, c[i]);
        if (at >= 0)
        {
          positions[shared] = at;
          candidatePositions[shared] = i;
          ++shared;
        }
      }
      if (shared >= 3)
        return Overlapping;
      // Positions 0 and 2, or 3 and 1, give 2 here: the shared nodes are a diagonal of the imposed
      // element. Neighbours such as 0 and 3 give 1 or 3 and pass, as a common side is allowed.
      if (shared == 2 && (positions[0] - positions[1] + 4) % 4 == 2)
        return OppositeInImposed;
      if (shared == 2 && (candidatePositions[0] - candidatePositions[1] + 4) % 4 == 2)
        return OppositeInCandidate;
      // Tests only the first node of the current side; the loop on k brings each corner here in
      // turn.
      if (IndexIn(*element, a) < 0 && IsInside(a, element->Nodes))
        return NodeInsideImposed;
      // The reverse containment does not depend on the side, so it is done for the first one only.
      // Nodes that are also corners of the candidate are left out.
      if (k == 0)
        for (VyrQelF2DFrontNode* node : element->Nodes)
          if (node && node->Point && std::find(c, c + 4, node) == c + 4 && IsInside(node, c))
            return ImposedNodeInside;

      // A side of the candidate that touches a side of the element without sharing a node.
      double from[3];
      double to[3];
      Position(a).GetCoord(from);
      Position(b).GetCoord(to);
      if ((p[(k + 1) % 4] - p[k]).SquareNorm() < tolerance)
        continue;
      for (int i = 0; i < 4; ++i)
      {
        VyrQelF2DFrontNode* e0 = element->Nodes[i];
        VyrQelF2DFrontNode* e1 = element->Nodes[(i + 1) % 4];
        // Sides that share an end are at distance zero by nature and would always be taken for a
        // crossing.
        if (!e0 || !e1 || !e0->Point || !e1->Point || e0 == a || e0 == b || e1 == a || e1 == b)
          continue;
        if ((Position(e1) - Position(e0)).SquareNorm() < tolerance)
          continue;
        double s0[3];
        double s1[3];
        Position(e0).GetCoord(s0);
        Position(e1).GetCoord(s1);
        const double distance = VyrQelMath::EdgeEdgeDistance2(from, to, s0, s1, kSegmentTolerance);
        if (distance < tolerance)
        {
          if (VyrTrace* print = VyrQelTraceServices::_Print)
            print->TraPrint("VyrQelF2DHolesMeshFlowOptimizer::CreateImposedElements: intersection found dist2 = %f\n",
                            distance);
          return Crossing;
        }
      }
    }
  }

  // A folded quadrangle has corners whose normals oppose.
  VyrMathVector normals[4];
  // Each normal is the cross product of the sides leaving the corner towards the next and the
  // previous corner. In a flat convex quadrangle all four agree; a re-entrant corner gives the
  // opposite direction, a product of -1, and the element is refused.
  for (int k = 0; k < 4; ++k)
    normals[k] = Unit((p[(k + 1) % 4] - p[k]) ^ (p[(k + 3) % 4] - p[k]));
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (normals[i] * normals[j] < kFolded)
        return Folded;
  return Accepted;
}

// Matches the edge by direction: its start must be followed by its end in the element's corner
// order. On success position is the corner at the edge's start and index the place in
// ImposedElements, valid until that list changes.
int VyrQelF2DHolesMeshFlowOptimizer::FindImposedElement(VyrQelF2DFrontEdge* edge, VyrQelF2DImposedElement*& element,
                                                        int& position, int& index)
{
  element = nullptr;
  position = -1;
  index = -1;
  if (!edge || !ElementNodes.IsIn(edge->Start) || !ElementNodes.IsIn(edge->End))
    return 0;
  for (std::size_t i = 0; i < ImposedElements.size(); ++i)
  {
    VyrQelF2DImposedElement* candidate = ImposedElements[i].get();
    for (int k = 0; k < 4; ++k)
      if (candidate->Nodes[k] == edge->Start && candidate->Nodes[(k + 1) % 4] == edge->End)
      {
        if (element)
        {
          // Two elements on the edge in the same direction: neither is sure.
          element = nullptr;
          position = index = -1;
          return 0;
        }
        element = candidate;
        position = k;
        index = static_cast<int>(i);
        break;
      }
  }
  return element ? 1 : 0;
}

// Turns the imposed element on this front edge into a candidate allocated with new and handed to
// the caller. Which of its other sides already lie on the front decides the candidate's type and
// the edges passed to it.
VyrQelF2DCandQuad* VyrQelF2DHolesMeshFlowOptimizer::GetImposedElement(VyrQelF2DFrontEdge* edge, int& imposed)
{
  imposed = 0;
  if (!edge || ImposedElements.empty() || !Front || !Grid)
    return nullptr;
  VyrQelF2DImposedElement* element = nullptr;
  int k = -1;
  int index = -1;
  FindImposedElement(edge, element, k, index);
  if (!element)
    return nullptr;
  // Position k is the edge's start and k + 1 its end, so the remaining corners follow at k + 2 and
  // k + 3. With k = 3 they are corners 1 and 2.
  VyrQelF2DFrontNode* third = element->Nodes[(k + 2) % 4];
  VyrQelF2DFrontNode* fourth = element->Nodes[(k + 3) % 4];
  VyrQelF2DFrontEdge* previous = edge->Previous;
  VyrQelF2DFrontEdge* next = edge->Next;
  VyrQelF2DFrontEdge* beforePrevious = previous ? previous->Previous : nullptr;
  VyrQelF2DFrontEdge* afterNext = next ? next->Next : nullptr;
  // Leaving here, before the erase, keeps the element in the list, so it can still be offered on a
  // later call.
  if (!third || !fourth || !previous || !next || !beforePrevious || !afterNext)
    return nullptr;
  VyrQelF2DFrontNode* s = edge->Start;
  VyrQelF2DFrontNode* nd = edge->End;
  VyrQelF2DFrontNode* prevStart = previous->Start;
  VyrQelF2DFrontNode* nextEnd = next->End;
  VyrQelF2DFrontNode* ppStart = beforePrevious->Start;
  VyrQelF2DFrontNode* nnEnd = afterNext->End;
  if (!s || !nd || !prevStart || !nextEnd || !ppStart || !nnEnd)
    return nullptr;

  // The front edge from the third to the fourth node near the element, when there is one.
  auto closingEdge = [&]() -> VyrQelF2DFrontEdge* {
    // This temporary candidate serves only to compute the sphere in which the grid is searched;
    // the array of edges found is released here, not the edges.
    VyrQelF2DCandQuad probe(6, s, nd, third, fourth, edge, nullptr, nullptr, nullptr);
    double centre[3];
    double radius = 0.0;
    probe.ComputeSearchSphere(centre, radius);
    int count = 0;
    VyrQelF2DFrontEdge** edges = nullptr;
    Grid->FindEdges(centre, radius, count, edges);
    VyrQelF2DFrontEdge* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
      if (edges[i] && edges[i]->Start == third && edges[i]->End == fourth && edges[i]->Start != ppStart &&
          edges[i]->End != nnEnd)
        found = edges[i];
    delete[] edges;
    return found;
  };

  VyrQelF2DCandQuad* candidate = nullptr;
  // The order of the cases matters. A closed loop of four edges would also satisfy the next case,
  // and the cases with three front edges must precede those that need only the previous or the
  // next edge. The last four arguments are the front edges on sides one to four, null where a side
  // is not on the front.
  if (beforePrevious == afterNext && prevStart == fourth && nextEnd == third)
    candidate = new VyrQelF2DCandQuad(0, s, nd, nextEnd, prevStart, edge, next, beforePrevious, previous);
  else if (s != nextEnd && nd != prevStart && prevStart == fourth && nextEnd == third)
    candidate = new VyrQelF2DCandQuad(1, s, nd, nextEnd, prevStart, edge, next, nullptr, previous);
  else if (s != nextEnd && nnEnd == fourth && nextEnd == third)
    candidate = new VyrQelF2DCandQuad(3, s, nd, nextEnd, nnEnd, edge, next, afterNext, nullptr);
  else if (nd != prevStart && prevStart == fourth && ppStart == third)
    candidate = new VyrQelF2DCandQuad(2, s, nd, ppStart, prevStart, edge, nullptr, beforePrevious, previous);
  else if (VyrQelF2DFrontEdge* closing = third != ppStart && fourth != nnEnd ? closingEdge() : nullptr)
    candidate = new VyrQelF2DCandQuad(11, s, nd, third, fourth, edge, nullptr, closing, nullptr);
  else if (prevStart == fourth)
    candidate = new VyrQelF2DCandQuad(7, s, nd, third, prevStart, edge, nullptr, nullptr, previous);
  else if (nextEnd == third)
    candidate = new VyrQelF2DCandQuad(8, s, nd, nextEnd, fourth, edge, next, nullptr, nullptr);
  else
    candidate = new VyrQelF2DCandQuad(12, s, nd, third, fourth, edge, nullptr, nullptr, nullptr);
  if (!candidate)
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("VyrQelF2DHolesMeshFlowOptimizer::GetImposedElement: No solution found nbImposedElem=%i\n",
                      static_cast<int>(ImposedElements.size()));

  // Each imposed element is offered once, so that the front cannot loop on it.
  ImposedElements.erase(ImposedElements.begin() + index);
  if (!candidate)
    return nullptr;
  // The candidate is returned in either case; imposed falls back to 0 as soon as one of its nodes
  // has Flags equal to 2.
  imposed = 1;
  for (VyrQelF2DFrontNode* node : {candidate->A, candidate->B, candidate->C, candidate->D})
    if (node && node->Flags == 2)
      imposed = 0;
  return candidate;
}

// Empties the list only. ElementNodes keeps its entries, but FindImposedElement then has no
// element left to match.
void VyrQelF2DHolesMeshFlowOptimizer::ClearImposedElements()
{
  ImposedElements.clear();
}

int VyrQelF2DHolesMeshFlowOptimizer::RemoveImposedElementsOfNode(VyrQelF2DFrontNode* node)
{
  if (!node)
    return 1;
  // Walking backwards lets an erase shift only elements already visited, so none is skipped.
  for (std::size_t i = ImposedElements.size(); i-- > 0;)
    if (IndexIn(*ImposedElements[i], node) >= 0)
      ImposedElements.erase(ImposedElements.begin() + static_cast<std::ptrdiff_t>(i));
  return 0;
}

// Returns 1 when there is nothing to draw or no partition, studio or connectivity, but 0 when the
// studio merely has no visualisation.
int VyrQelF2DHolesMeshFlowOptimizer::ShowImposedElements()
{
  if (ImposedElements.empty() || !Partition)
    return 1;
  VyrIQelStudio* studio = Partition->GetStudio();
  if (!studio)
    return 1;
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity("QD4");
  if (!connectivity)
    return 1;
  VyrQelStVisu* visu = studio->GetVisu();
  if (!visu)
    return 0;
  VyrQelGeometricalEngine engine(connectivity);
  for (const auto& element : ImposedElements)
  {
    if (element->NodeCount != 4 || std::find(element->Nodes, element->Nodes + 4, nullptr) != element->Nodes + 4)
      continue;
    // The mean of the corners is the fixed point of the shrink: a corner 10 away from it is drawn
    // 9 away, which leaves a gap between adjacent elements.
    VyrMathVector centroid(0.0, 0.0, 0.0);
    for (VyrQelF2DFrontNode* node : element->Nodes)
      centroid = centroid + Position(node) * 0.25;
    double corners[4][3];
    const double* rows[4];
    for (int i = 0; i < 4; ++i)
    {
      (centroid + (Position(element->Nodes[i]) - centroid) * kShrink).GetCoord(corners[i]);
      rows[i] = corners[i];
    }
    // The one engine is loaded again for each quadrangle, and a quadrangle it refuses is skipped
    // without stopping the display.
    if (SUCCEEDED(engine.Init(rows)))
      visu->ShowEntity(&engine, kColour);
  }
  return 0;
}

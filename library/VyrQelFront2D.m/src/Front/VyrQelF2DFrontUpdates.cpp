// The front moves over each element the mesher cuts off: edges of the element that lay on the front
// leave it, its other edges enter it, nodes that no longer touch it leave it, and loops split or
// merge where the element touches a loop elsewhere.
#include "VyrQelF2DFront.h"

#include "VyrMathVector.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr double kDegrees = 57.29577951308232;
constexpr double kAcross = 0.02;     // |cosine| below it: a side across the base edge
constexpr double kParallel = 0.999;  // |cosine| above it: a side along the base edge

VyrMathVector Position(const VyrQelF2DFrontNode* node)
{
  const double* xyz = node->Point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

VyrMathVector InwardOf(const VyrQelF2DFrontEdge* edge)
{
  return VyrMathVector(edge->Inward[0], edge->Inward[1], edge->Inward[2]);
}

VyrMathVector Unit(const VyrMathVector& v)
{
  const double norm = v.Norm();
  return norm > DBL_EPSILON ? v * (1.0 / norm) : VyrMathVector(0.0, 0.0, 0.0);
}

// The interior angle of a triangle at one of its corners, in degrees.
double CornerAngle(const VyrQelF2DFrontNode* at, const VyrQelF2DFrontNode* first, const VyrQelF2DFrontNode* second)
{
  const VyrMathVector u = Unit(Position(first) - Position(at));
  const VyrMathVector w = Unit(Position(second) - Position(at));
  return std::acos(std::fmax(-1.0, std::fmin(1.0, u * w))) * kDegrees;
}

void Print(const char* text)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}

double Cosine(const VyrMathVector& a, const VyrMathVector& b)
{
  const double norms = a.Norm() * b.Norm();
  return norms > DBL_EPSILON ? (a * b) / norms : 0.0;
}
}  // namespace

VyrQelF2DFrontEdge* VyrQelF2DFront::NewEdge(VyrQelF2DFrontNode* start, VyrQelF2DFrontNode* end,
                                            VyrQelF2DFrontComp* component, VyrQelF2DGrid* grid)
{
  auto* edge = new VyrQelF2DFrontEdge(start, end, component, ++LastEdgeId);
  grid->InsertEdge(edge);
  return edge;
}

void VyrQelF2DFront::Enter(VyrQelF2DFrontEdge* edge)
{
  for (VyrQelF2DFrontEdge* linked : {edge->Previous, edge->Next})
    if (linked->Component)
      linked->Component->StaleRanks();
  edge->Component->StaleRanks();
  edge->Previous->Next = edge;
  edge->Next->Previous = edge;
  ++EdgeCount;
  ++edge->Component->EdgeCount;
  CountGroupEdge(edge, 1);
  edge->Start->Outgoing = edge;
  edge->End->Incoming = edge;
  ++edge->Start->Valence;
  ++edge->End->Valence;
}

void VyrQelF2DFront::Leave(VyrQelF2DFrontEdge* edge, VyrQelF2DGrid* grid)
{
  grid->RemoveEdge(edge);
  if (edge->Component)
  {
    edge->Component->StaleRanks();
    --edge->Component->EdgeCount;
    CountGroupEdge(edge, -1);
    if (edge->Component->FirstEdge == edge)
      edge->Component->FirstEdge = edge->Next != edge ? edge->Next : nullptr;
  }
  for (VyrQelF2DFrontNode* node : {edge->Start, edge->End})
  {
    --node->Valence;
    if (node->Incoming == edge)
      node->Incoming = nullptr;
    if (node->Outgoing == edge)
      node->Outgoing = nullptr;
  }
  --EdgeCount;
  delete edge;
}

int VyrQelF2DFront::SplitComp(VyrQelF2DFrontComp* old, VyrQelF2DFrontEdge* start, std::int32_t identifier)
{
  auto* component = new VyrQelF2DFrontComp(identifier);
  component->LayerCount = old->LayerCount;
  for (int k = 0; k < 4; ++k)
    component->LayerSizes[k] = old->LayerSizes[k];
  component->Flags = old->Flags & static_cast<std::uint32_t>(VyrQelF2DFrontCompFlag::ImposedElements);
  component->Previous = LastComp;
  (LastComp ? LastComp->Next : FirstComp) = component;
  LastComp = component;
  ++CompCount;
  component->FirstEdge = start;
  old->StaleRanks();
  int count = 0;
  int counted = 0;
  VyrQelF2DFrontEdge* edge = start;
  do
  {
    edge->Component = component;
    counted += CountedGroup != 0 && edge->PriorityGroup == CountedGroup ? 1 : 0;
    if (++count > old->EdgeCount)
    {
      Print("VyrQelF2DFront::SplitComp: ERROR: inconsistent component!\n");
      return 1;
    }
    edge = edge->Next;
  } while (edge && edge != start);
  component->EdgeCount = count;
  old->EdgeCount -= count;
  component->CountedGroupEdges = counted;
  old->CountedGroupEdges -= counted;
  if (old->FirstEdge && old->FirstEdge->Component != old)
    old->FirstEdge = nullptr;
  return 0;
}

int VyrQelF2DFront::MergeComp(VyrQelF2DFrontComp* kept, VyrQelF2DFrontComp*& absorbed, VyrQelF2DFrontEdge* edge)
{
  if (!kept || !absorbed || !edge)
    return 1;
  kept->StaleRanks();
  VyrQelF2DFrontEdge* walk = edge->Next;
  for (int i = 0; i < absorbed->EdgeCount && walk; ++i, walk = walk->Next)
    walk->Component = kept;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
    if (component != absorbed && component->Identifier == absorbed->Identifier)
      component->Identifier = kept->Identifier;
  kept->EdgeCount += absorbed->EdgeCount;
  kept->CountedGroupEdges += absorbed->CountedGroupEdges;
  if (absorbed->LayerCount > kept->LayerCount)
  {
    kept->LayerCount = absorbed->LayerCount;
    for (int k = 0; k < 4; ++k)
      kept->LayerSizes[k] = absorbed->LayerSizes[k];
  }
  kept->Flags |= absorbed->Flags & static_cast<std::uint32_t>(VyrQelF2DFrontCompFlag::ImposedElements);
  walk = absorbed->FirstEdge;
  for (int i = 0; i < absorbed->EdgeCount && walk; ++i, walk = walk->Next)
    if (walk->Component == absorbed)
    {
      Print("VyrQelF2DFront::MergeComp: ERROR: inconsistent component!\n");
      return 1;
    }
  (absorbed->Previous ? absorbed->Previous->Next : FirstComp) = absorbed->Next;
  (absorbed->Next ? absorbed->Next->Previous : LastComp) = absorbed->Previous;
  --CompCount;
  delete absorbed;
  absorbed = nullptr;
  return 0;
}

int VyrQelF2DFront::UpdateNode(VyrQelF2DFrontNode*& node, VyrQelF2DGrid* grid)
{
  if (!node)
    return 1;
  if (node->Valence == 0)
  {
    if (HolesOptimizer)
      HolesOptimizer->RemoveImposedElementsOfNode(node);
    grid->RemoveNode(node);
    RemoveNode(node);
    delete node;
    node = nullptr;
    return 0;
  }
  if (node->Valence == 2)
  {
    VyrQelF2DFrontNode::FindIncidentEdges(grid, node, nullptr);
    if (node->Incoming && node->Outgoing)
      node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, node->Outgoing->End, node->Incoming->Start);
    return 0;
  }
  node->Incoming = node->Outgoing = nullptr;
  node->FrontAngle = 0.0;
  return 0;
}

int VyrQelF2DFront::AddTriangle(VyrQelF2DCandTria* candidate, VyrQelF2DGrid* grid, int, int)
{
  if (!candidate || !grid || !candidate->BaseEdge || !candidate->BaseEdge->Component || !candidate->A ||
      !candidate->B || !candidate->C)
    return 1;
  VyrQelF2DFrontEdge* base = candidate->BaseEdge;
  VyrQelF2DFrontComp* component = base->Component;
  VyrQelF2DFrontEdge* beforeBase = base->Previous;
  VyrQelF2DFrontEdge* afterBase = base->Next;
  const int type = candidate->Type;
  VyrQelF2DFrontNode*& a = candidate->A;
  VyrQelF2DFrontNode*& b = candidate->B;
  VyrQelF2DFrontNode*& c = candidate->C;

  // A side the element takes from the front must be the base edge's neighbour in its ring, or the
  // ring would keep a link to an edge deleted below. A node that the front meets twice can still
  // hold the edge pair of an earlier choice, which offers a side of another wedge.
  const bool takesCA = candidate->SideIsNew[2] != 1 && candidate->SideCA;
  const bool takesBC = candidate->SideIsNew[1] != 1 && candidate->SideBC;
  if ((takesCA && candidate->SideCA != beforeBase) || (takesBC && candidate->SideBC != afterBase))
    return 1;

  // Angles now outside the unmeshed region.
  if (a->Point && b->Point && c->Point)
  {
    a->CoveredAngle += std::fabs(CornerAngle(a, b, c));
    b->CoveredAngle += std::fabs(CornerAngle(b, c, a));
    c->CoveredAngle += std::fabs(CornerAngle(c, a, b));
  }

  if (type == VyrQelF2DTriaNewPoint)
  {
    auto* node = new VyrQelF2DFrontNode(*c);
    node->Tag = c->Tag;
    AddNode(node);
    grid->InsertNode(node);
    c = node;
  }

  VyrQelF2DFrontEdge* toC = candidate->SideIsNew[2] == 1 ? NewEdge(a, c, component, grid) : candidate->SideCA;
  VyrQelF2DFrontEdge* fromC = candidate->SideIsNew[1] == 1 ? NewEdge(c, b, component, grid) : candidate->SideBC;
  if (!toC || !fromC)
    return 1;

  // The pair of front edges at a node met elsewhere on the front.
  VyrQelF2DFrontEdge* cIncoming = c->Incoming;
  VyrQelF2DFrontEdge* cOutgoing = c->Outgoing;
  if (type == VyrQelF2DTriaFrontNode && !cIncoming && !cOutgoing && c->Valence != 0)
  {
    const VyrMathVector bisector = Unit(Unit(Position(a) - Position(c)) + Unit(Position(b) - Position(c)));
    double centre[3];
    double radius = 0.0;
    candidate->ComputeSearchSphere(centre, radius);
    int count = 0;
    VyrQelF2DFrontEdge** edges = nullptr;
    grid->FindEdges(centre, radius, count, edges);
    // The wedge whose edges face the triangle: their inward directions lie along the bisector.
    double largest = -1.0;
    for (int i = 0; i < count; ++i)
    {
      VyrQelF2DFrontEdge* edge = edges[i];
      if (edge->Start != c || !edge->Previous || edge == toC || edge == fromC)
        continue;
      const double dot = Unit(InwardOf(edge) + InwardOf(edge->Previous)) * bisector;
      if (dot > largest)
      {
        largest = dot;
        cOutgoing = edge;
        cIncoming = edge->Previous;
      }
    }
    delete[] edges;
    if (!cOutgoing)
      return 1;
  }

  // Linking of the new sides into the ring.
  if (candidate->SideIsNew[1] == 1)
  {
    if (type == VyrQelF2DTriaNewPoint)
      fromC->Previous = toC;
    else if (type == VyrQelF2DTriaPrevious)
      fromC->Previous = toC->Previous;
    else if (type == VyrQelF2DTriaFrontNode)
      fromC->Previous = cIncoming ? cIncoming : toC;
    fromC->Next = afterBase;
  }
  if (candidate->SideIsNew[2] == 1)
  {
    toC->Previous = beforeBase;
    if (type == VyrQelF2DTriaNewPoint)
      toC->Next = fromC;
    else if (type == VyrQelF2DTriaNext)
      toC->Next = fromC->Next;
    else if (type == VyrQelF2DTriaFrontNode)
      toC->Next = cOutgoing ? cOutgoing : fromC;
  }
  if (candidate->SideIsNew[2] == 1)
    Enter(toC);
  if (candidate->SideIsNew[1] == 1)
    Enter(fromC);

  // Front angles at the corners that stay on the front.
  if (type != VyrQelF2DTriaClosing)
  {
    if (type != VyrQelF2DTriaPrevious)
      a->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(a, c, toC->Previous->Start);
    if (type != VyrQelF2DTriaNext)
      b->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(b, fromC->Next->End, c);
    if (type == VyrQelF2DTriaNewPoint)
      c->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(c, b, a);
    else if (type == VyrQelF2DTriaPrevious)
      c->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(c, b, fromC->Previous->Start);
    else if (type == VyrQelF2DTriaNext)
      c->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(c, toC->Next->End, a);
    else
      c->FrontAngle = 0.0;
  }

  // Loops that the element joins or cuts.
  if (type == VyrQelF2DTriaClosing && component->EdgeCount != 3)
  {
    Print("ERROR: mesh failed! (incoherent front)\n");
    return 1;
  }
  if (type == VyrQelF2DTriaFrontNode && c->Valence >= 3)
  {
    VyrQelF2DFrontComp* other = cOutgoing ? cOutgoing->Component : nullptr;
    if (other && other != component)
    {
      if (MergeComp(component, other, toC) != 0)
        return 1;
    }
    else if (SplitComp(component, toC->Next, component->Identifier) != 0)
    {
      return 1;
    }
    c->Incoming = c->Outgoing = nullptr;
  }
  component->FirstEdge = fromC->Next;

  // The sides that were on the front leave it.
  VyrQelF2DFrontEdge* consumed[3] = {base, candidate->SideIsNew[1] == 0 ? fromC : nullptr,
                                     candidate->SideIsNew[2] == 0 ? toC : nullptr};
  for (VyrQelF2DFrontEdge* edge : consumed)
    if (edge)
    {
      if (edge->Component && edge->Component->FirstEdge == edge)
        edge->Component->FirstEdge = type == VyrQelF2DTriaClosing ? nullptr : fromC->Next;
      Leave(edge, grid);
    }
  candidate->BaseEdge = nullptr;
  candidate->SideBC = candidate->SideIsNew[1] == 1 ? fromC : nullptr;
  candidate->SideCA = candidate->SideIsNew[2] == 1 ? toC : nullptr;

  if (type == VyrQelF2DTriaClosing)
  {
    (component->Previous ? component->Previous->Next : FirstComp) = component->Next;
    (component->Next ? component->Next->Previous : LastComp) = component->Previous;
    --CompCount;
    delete component;
  }

  for (int corner = 0; corner < 3; ++corner)
  {
    VyrQelF2DFrontNode*& node = corner == 0 ? a : (corner == 1 ? b : c);
    if (candidate->NodeIsNew[corner] == 0 && node)
      UpdateNode(node, grid);
  }
  return 0;
}

namespace
{
// The first triangle of a quadrangle on its base edge, or its only triangle.
struct Split
{
  int firstType;
  int secondType;  // -1: none
};

Split SplitAlongAC(int quadType)
{
  switch (quadType)
  {
    case 0: return {2, 0};
    case 1: return {2, 1};
    case 3: return {2, 2};
    case 4: return {3, 1};
    case 5: return {2, 3};
    case 6: return {3, 3};
    case 7: return {4, 1};
    case 8: return {2, 4};
    case 9: return {3, 4};
    case 10: return {4, 3};
    case 11: return {4, 2};
    case 12: return {4, 4};
    case 13: return {0, -1};
    case 14: return {1, -1};
    case 15: return {2, -1};
    case 16: return {3, -1};
    default: return {4, -1};
  }
}

Split SplitAlongBD(int quadType)
{
  int first = 4;
  if (quadType == 0 || quadType == 1 || quadType == 2 || quadType == 4 || quadType == 7)
    first = 1;
  else if (quadType == 5 || quadType == 6 || quadType == 10)
    first = 3;
  int second = 4;
  if (quadType == 0 || quadType == 3)
    second = 0;
  else if (quadType == 2 || quadType == 11)
    second = 1;
  else if (quadType == 1 || quadType == 5 || quadType == 8)
    second = 2;
  else if (quadType == 4 || quadType == 6 || quadType == 9)
    second = 3;
  return {first, second};
}

// The existing sides a triangle of the given type uses: side B-C for types 0 and 2, side C-A for
// types 0 and 1.
VyrQelF2DCandTria Triangle(int type, VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* c,
                           VyrQelF2DFrontEdge* base, VyrQelF2DFrontEdge* sideBC, VyrQelF2DFrontEdge* sideCA)
{
  const bool keepsBC = type == VyrQelF2DTriaClosing || type == VyrQelF2DTriaNext;
  const bool keepsCA = type == VyrQelF2DTriaClosing || type == VyrQelF2DTriaPrevious;
  return VyrQelF2DCandTria(type, a, b, c, base, keepsBC ? sideBC : nullptr, keepsCA ? sideCA : nullptr);
}
}  // namespace

int VyrQelF2DFront::InsertQuad(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid, bool alongAC,
                               VyrQelF2DFrontEdge* newSides[3])
{
  newSides[0] = newSides[1] = newSides[2] = nullptr;
  VyrQelF2DFrontEdge* base = candidate->BaseEdge;
  VyrQelF2DFrontEdge* afterBase = base->Next;
  const int type = candidate->Type;
  const bool triangle = type >= 13;
  VyrQelF2DFrontNode* a = candidate->A;
  VyrQelF2DFrontNode* b = candidate->B;
  VyrQelF2DFrontNode* c = candidate->C;
  VyrQelF2DFrontNode* d = candidate->D;
  int result = 0;
  // A loop of two front edges between the same two nodes offers a quadrangle whose corners repeat
  // (A = C, B = D): its first triangle would take both nodes off the front and delete them, and the
  // second would then use them. Such an element is refused.
  const auto same = [](const VyrQelF2DFrontNode* x, const VyrQelF2DFrontNode* y) { return x && x == y; };
  if (same(a, b) || same(a, c) || same(b, c) || (!triangle && (same(a, d) || same(b, d) || same(c, d))))
    return 1;

  if (triangle || (alongAC && type != 2))
  {
    // First (A, B, C) on the base, then (A, C, D) on the new edge A-C.
    const Split split = SplitAlongAC(type);
    VyrQelF2DCandTria first = Triangle(split.firstType, a, b, c, base, candidate->EdgeBC, candidate->EdgeCD);
    if ((result = AddTriangle(&first, grid, 1, 0)) != 0)
      return result;
    newSides[0] = first.SideBC;
    candidate->C = first.C;
    if (split.secondType < 0)
    {
      newSides[1] = first.SideCA;
      return 0;
    }
    VyrQelF2DFrontEdge* secondBase = first.SideCA;
    if (!secondBase)
      return 1;
    candidate->CReplaced = split.firstType == VyrQelF2DTriaNewPoint ? 1 : 0;
    VyrQelF2DFrontNode* secondB = candidate->CReplaced ? secondBase->End : first.C;
    VyrQelF2DCandTria second =
        Triangle(split.secondType, a, secondB, d, secondBase, candidate->EdgeCD, candidate->EdgeDA);
    if ((result = AddTriangle(&second, grid, 0, 0)) != 0)
      return result;
    candidate->D = second.C;
    newSides[1] = second.SideBC;
    newSides[2] = second.SideCA;
  }
  else if (alongAC)
  {
    // Type 2 along A-C: the far corner on the front, then the closing triangle.
    VyrQelF2DCandTria first = Triangle(VyrQelF2DTriaFrontNode, a, b, c, base, nullptr, nullptr);
    if ((result = AddTriangle(&first, grid, 0, 0)) != 0)
      return result;
    newSides[0] = first.SideBC;
    VyrQelF2DCandTria second =
        Triangle(VyrQelF2DTriaClosing, a, c, d, first.SideCA, candidate->EdgeCD, candidate->EdgeDA);
    if ((result = AddTriangle(&second, grid, 0, 0)) != 0)
      return result;
  }
  else
  {
    // First (A, B, D) on the base, then (D, B, C) on the new edge D-B.
    const Split split = SplitAlongBD(type);
    VyrQelF2DCandTria first = Triangle(split.firstType, a, b, d, base, nullptr, candidate->EdgeDA);
    if ((result = AddTriangle(&first, grid, 0, 0)) != 0)
      return result;
    candidate->D = first.C;
    VyrQelF2DFrontEdge* secondBase = first.SideBC;
    if (!secondBase)
      return 1;
    candidate->DReplaced = split.firstType == VyrQelF2DTriaNewPoint ? 1 : 0;
    VyrQelF2DFrontNode* secondA = candidate->DReplaced ? secondBase->Start : first.C;
    newSides[2] = first.SideCA;
    VyrQelF2DCandTria second =
        Triangle(split.secondType, secondA, b, c, secondBase, candidate->EdgeBC, candidate->EdgeCD);
    if ((result = AddTriangle(&second, grid, 0, 0)) != 0)
      return result;
    candidate->C = second.C;
    newSides[0] = second.SideBC;
    newSides[1] = second.SideCA;
  }
  if ((type == 4 || type == 6) && afterBase && afterBase->Component)
    afterBase->Component->FirstEdge = afterBase;
  return 0;
}

int VyrQelF2DFront::AddQuad(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid, int)
{
  if (!candidate || !grid || !candidate->BaseEdge || !candidate->A || !candidate->B || !candidate->C)
    return 1;
  VyrQelF2DFrontEdge* base = candidate->BaseEdge;
  const int type = candidate->Type;
  const int group = base->PriorityGroup;
  const VyrMathVector inward = InwardOf(base);
  const VyrMathVector along = Position(candidate->B) - Position(candidate->A);

  // A far corner beside a boundary row on a line with the base continues the row.
  VyrQelF2DFrontNode* c = candidate->C;
  VyrQelF2DFrontNode* d = candidate->D;
  if (c && d && (c->Point->Level < 0 || d->Point->Level < 0) &&
      Cosine(along, Position(c) - Position(d)) >= kParallel)
  {
    if (c->Point->Level >= 0 && d->Point->Level < 0 && c->Point->Node)
      c->Point->Level = d->Point->Level;
    else if (d->Point->Level >= 0 && c->Point->Level < 0 && d->Point->Node)
      d->Point->Level = c->Point->Level;
  }

  VyrQelF2DFrontEdge* sides[3];
  VyrQelF2DFrontEdge* acrossB = nullptr;
  int result = 0;
  if (type == 2)
  {
    // Split along B-D: (A, B, D) takes the edge D-A, (D, B, C) the edge C-D.
    VyrQelF2DCandTria first = Triangle(VyrQelF2DTriaPrevious, candidate->A, candidate->B, d, base, nullptr,
                                       candidate->EdgeDA);
    if ((result = AddTriangle(&first, grid, 1, 0)) != 0)
      return result;
    VyrQelF2DCandTria second =
        Triangle(VyrQelF2DTriaPrevious, d, candidate->B, c, first.SideBC, nullptr, candidate->EdgeCD);
    if ((result = AddTriangle(&second, grid, 1, 0)) != 0)
      return result;
    acrossB = second.SideBC;
    sides[0] = sides[1] = sides[2] = nullptr;
  }
  else if ((result = InsertQuad(candidate, grid, true, sides)) != 0)
  {
    return result;
  }

  // Priority groups of the new edges: sides across the base open the next group, a side along it
  // continues the base's group.
  auto across = [&](VyrQelF2DFrontEdge* edge) {
    if (edge && edge->PriorityGroup <= 0)
      SetPriorityGroup(edge, std::fabs(inward * InwardOf(edge)) < kAcross ? group + 1 : PriorityGroupCount);
  };
  if (type == 2)
  {
    across(acrossB);
  }
  else if (type >= 13)
  {
    across(sides[0]);
    across(sides[1]);
  }
  else if (CurrentPriorityGroup != 0)
  {
    across(sides[0]);
    across(sides[2]);
    VyrQelF2DFrontEdge* far = sides[1];
    if (far && far->PriorityGroup <= 0)
    {
      const bool parallel = std::fabs(inward * InwardOf(far)) > kParallel ||
                            std::fabs(Cosine(along, Position(far->Start) - Position(far->End))) > kParallel;
      SetPriorityGroup(far, parallel ? group : PriorityGroupCount);
    }
  }
  return 0;
}

int VyrQelF2DFront::AddQuadPlain(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid)
{
  if (!candidate || !grid || !candidate->BaseEdge || !candidate->A || !candidate->B || !candidate->C)
    return 1;
  VyrQelF2DFrontEdge* sides[3];
  return InsertQuad(candidate, grid, candidate->Diagonal == 1 || candidate->Type >= 13, sides);
}

int VyrQelF2DFront::AddMeshTriangle(VyrQelF2DCandTria* record, VyrQelF2DGrid* grid)
{
  if (!record || !grid || !record->SourceElement)
    return 1;
  VyrQelF2DTriangle* element = record->SourceElement;
  VyrQelF2DFrontNode** nodes[3] = {&record->A, &record->B, &record->C};
  VyrQelF2DFrontEdge** sides[3] = {&record->BaseEdge, &record->SideBC, &record->SideCA};
  // Side i joins corner i to corner i + 1 (side 2 joins C back to A).
  VyrQelF2DFrontComp* component = nullptr;
  for (VyrQelF2DFrontEdge** side : sides)
    if (*side && !component)
      component = (*side)->Component;
  if (!component)
  {
    component = new VyrQelF2DFrontComp(CompCount);
    component->Previous = LastComp;
    (LastComp ? LastComp->Next : FirstComp) = component;
    LastComp = component;
    ++CompCount;
  }
  for (int k = 0; k < 3; ++k)
    if (record->NodeIsNew[k] == 1)
    {
      auto* node = new VyrQelF2DFrontNode(element->P[k]);
      AddNode(node);
      grid->InsertNode(node);
      *nodes[k] = node;
    }
  VyrQelF2DFrontEdge* made[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < 3; ++k)
    if (record->SideIsNew[k] == 1)
      made[k] = NewEdge(*nodes[k], *nodes[(k + 1) % 3], component, grid);

  // Loops that meet at a corner whose two sides were on the front. The front runs there from the
  // side after the corner (into it) to the side before it (out of it), each in its own loop; the
  // walk of MergeComp starts at the edge after the one it is given, so it is given the edge before
  // `after`, and relabels the absorbed ring from `after` on (given `before`, it would walk the kept
  // ring again). The node met twice is the corner, the third node of the triangle in AddTriangle's
  // terms: its edges are cleared, as AddTriangle step 7 clears C's.
  bool merged = false;
  for (int k = 0; k < 3; ++k)
  {
    VyrQelF2DFrontEdge* before = *sides[(k + 2) % 3];
    VyrQelF2DFrontEdge* after = *sides[k];
    VyrQelF2DFrontNode* corner = *nodes[k];
    if (corner->Valence > 3 && before && after && before->Component != after->Component)
    {
      VyrQelF2DFrontComp* absorbed = after->Component;
      if (!after->Previous || MergeComp(before->Component, absorbed, after->Previous) != 0)
        return 1;
      merged = true;
      corner->Incoming = corner->Outgoing = nullptr;
    }
  }

  // The new sides enter the ring; at a corner whose two sides leave, their neighbours join.
  for (int k = 0; k < 3; ++k)
  {
    VyrQelF2DFrontEdge* edge = made[k];
    if (!edge)
      continue;
    const int previousSide = (k + 2) % 3;
    const int nextSide = (k + 1) % 3;
    edge->Previous = made[previousSide] ? made[previousSide] : (*sides[previousSide])->Previous;
    edge->Next = made[nextSide] ? made[nextSide] : (*sides[nextSide])->Next;
    edge->Component = edge->Previous->Component ? edge->Previous->Component : component;
    Enter(edge);
  }
  for (int k = 0; k < 3; ++k)
  {
    VyrQelF2DFrontEdge* before = *sides[(k + 2) % 3];
    VyrQelF2DFrontEdge* after = *sides[k];
    if ((*nodes[k])->Valence > 2 && before && after && !made[k] && !made[(k + 2) % 3])
    {
      for (VyrQelF2DFrontEdge* linked : {before->Previous, after->Next})
        if (linked->Component)
          linked->Component->StaleRanks();
      before->Previous->Next = after->Next;
      after->Next->Previous = before->Previous;
    }
  }
  if (!merged)
    for (int k = 0; k < 3; ++k)
    {
      VyrQelF2DFrontEdge* before = *sides[(k + 2) % 3];
      VyrQelF2DFrontEdge* after = *sides[k];
      if ((*nodes[k])->Valence > 3 && before && after && before->Component == after->Component)
      {
        VyrQelF2DFrontEdge* start = made[(k + 1) % 3] ? made[(k + 1) % 3] : after->Next;
        VyrQelF2DFrontComp* old = before->Component;
        if (SplitComp(old, start, CompCount) != 0)
          return 1;
        // The old loop keeps a first edge of its own ring, never one of the sides that leave the
        // front below: one of the edges beside the triangle lies in that ring.
        const auto isSide = [&sides](const VyrQelF2DFrontEdge* edge) {
          return edge == *sides[0] || edge == *sides[1] || edge == *sides[2];
        };
        if (!old->FirstEdge || old->FirstEdge->Component != old || isSide(old->FirstEdge))
        {
          old->FirstEdge = nullptr;
          for (int j = 0; j < 3 && !old->FirstEdge; ++j)
            if (const VyrQelF2DFrontEdge* side = *sides[j])
              for (VyrQelF2DFrontEdge* beside : {side->Previous, side->Next})
                if (beside && !old->FirstEdge && beside->Component == old && !isSide(beside))
                  old->FirstEdge = beside;
        }
        break;
      }
    }
  for (VyrQelF2DFrontEdge* edge : made)
    if (edge)
    {
      edge->Component->FirstEdge = edge;
      break;
    }

  // The triangle's region is unmeshed again.
  for (int k = 0; k < 3; ++k)
  {
    VyrQelF2DFrontNode* node = *nodes[k];
    if (record->NodeIsNew[k] == 1)
      node->CoveredAngle = 360.0;
    node->CoveredAngle -= std::fabs(CornerAngle(node, *nodes[(k + 1) % 3], *nodes[(k + 2) % 3]));
  }
  for (int k = 0; k < 3; ++k)
  {
    VyrQelF2DFrontNode* node = *nodes[k];
    if (node->Incoming && node->Outgoing)
      node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, node->Outgoing->End, node->Incoming->Start);
  }
  for (VyrQelF2DFrontEdge** side : sides)
    if (*side)
    {
      Leave(*side, grid);
      *side = nullptr;
    }
  for (int k = 0; k < 3; ++k)
    if (record->NodeIsNew[k] == 0)
      UpdateNode(*nodes[k], grid);
  return 0;
}

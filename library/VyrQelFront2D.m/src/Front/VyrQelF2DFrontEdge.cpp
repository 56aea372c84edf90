// The edges of the advancing front: their box and inward direction, lengths, distances and the
// walks along their loop.
#include "VyrQelF2DFrontEdge.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

VYR_DEFINE_POOL(VyrQelF2DFrontEdge);

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();

VyrMathPoint Position(const VyrQelF2DFrontNode* node) { return VyrMathPoint(node->Point->GetCoordinates()); }

VyrMathVector Normal(const VyrQelF2DFrontNode* node)
{
  return VyrMathVector(node->Point->Normal[0], node->Point->Normal[1], node->Point->Normal[2]);
}

// The two nodes stand for one studio node (where the boundary touches itself).
bool SameStudioNode(const VyrQelF2DFrontNode* a, const VyrQelF2DFrontNode* b)
{
  return a->Point && b->Point && a->Point->Node && a->Point->Node == b->Point->Node;
}

// True when `node` is known to touch no front edge of `component`, from what the front keeps at the
// node: no front edge at all, or exactly its two pivot edges, both on another loop. The walks along
// the ring below could only answer -1 then, after passing over the whole loop.
bool OffLoop(const VyrQelF2DFrontNode* node, const VyrQelF2DFrontComp* component)
{
  if (!node)
    return false;
  if (node->Valence == 0)
    return true;
  const VyrQelF2DFrontEdge* in = node->Incoming;
  const VyrQelF2DFrontEdge* out = node->Outgoing;
  return node->Valence == 2 && in && out && in != out && in->End == node && in->Start != node &&
         out->Start == node && out->End != node && in->Component != component && out->Component != component;
}

// The two pivot edges of a node that touches exactly them, the one ending and the one starting
// there; false otherwise.
bool OnlyPivots(const VyrQelF2DFrontNode* node, const VyrQelF2DFrontEdge*& in, const VyrQelF2DFrontEdge*& out)
{
  if (!node || node->Valence != 2)
    return false;
  in = node->Incoming;
  out = node->Outgoing;
  return in && out && in != out && in->End == node && in->Start != node && out->Start == node && out->End != node;
}

// A walk longer than this asks the ranks of the loop.
constexpr int kShortWalk = 16;

// True when both edges are on the ring of `component` as it was last ranked, ranking it if stale.
bool Ranked(VyrQelF2DFrontComp* component, const VyrQelF2DFrontEdge* a, const VyrQelF2DFrontEdge* b)
{
  return component->RankEdges() && a->RankStamp == component->RankStamp && b->RankStamp == component->RankStamp;
}
}  // namespace

VyrQelF2DFrontEdge::VyrQelF2DFrontEdge(VyrQelF2DFrontNode* start, VyrQelF2DFrontNode* end,
                                       VyrQelF2DFrontComp* component, std::int32_t identifier)
    : Start(start),
      End(end),
      Component(component),
      Identifier(identifier)
{
  UpdateGeometry();
}

VyrQelF2DFrontEdge::VyrQelF2DFrontEdge(VyrQelF2DFrontNode* start, VyrQelF2DFrontNode* end)
    : Start(start),
      End(end)
{}

VyrQelF2DFrontEdge::~VyrQelF2DFrontEdge()
{
  Start = End = nullptr;
  Component = nullptr;
  Previous = Next = nullptr;
}

void VyrQelF2DFrontEdge::UpdateGeometry()
{
  if (!Start || !End || !Start->Point || !End->Point)
    return;
  const double* a = Start->Point->GetCoordinates();
  const double* b = End->Point->GetCoordinates();
  for (int axis = 0; axis < 3; ++axis)
  {
    Box[axis] = std::min(a[axis], b[axis]);
    Box[axis + 3] = std::max(a[axis], b[axis]);
  }
  const VyrMathVector inward = (Normal(Start) + Normal(End)) ^ (Position(End) - Position(Start));
  const double norm = inward.Norm();
  const VyrMathVector unit = norm > DBL_EPSILON ? inward * (1.0 / norm) : VyrMathVector(0.0, 0.0, 0.0);
  unit.GetCoord(Inward);
}

double VyrQelF2DFrontEdge::GetLength() const { return (Position(End) - Position(Start)).Norm(); }

void VyrQelF2DFrontEdge::GetMiddle(double middle[3]) const
{
  const double* a = Start->Point->GetCoordinates();
  const double* b = End->Point->GetCoordinates();
  for (int axis = 0; axis < 3; ++axis)
    middle[axis] = (a[axis] + b[axis]) / 2.0;
}

double VyrQelF2DFrontEdge::GetRelativeLength() const
{
  const double sizeA = Start->Point->Size;
  const double sizeB = End->Point->Size;
  if (sizeA <= 0.0 || sizeB <= 0.0)
    return 0.0;
  return GetLength() / std::sqrt(sizeA * sizeB);
}

int VyrQelF2DFrontEdge::IndexOfEnd(const VyrQelF2DFrontNode* node) const
{
  const int count = Component ? Component->EdgeCount : 0;
  if (count > 0 && OffLoop(node, Component))
    return -1;
  const VyrQelF2DFrontEdge* edge = this;
  for (int steps = 0; steps < count && edge; ++steps, edge = edge->Next)
  {
    if (edge->End == node)
      return steps;
    // The node ends one edge only: on a sound ring the walk meets it after the difference of ranks.
    const VyrQelF2DFrontEdge* in = nullptr;
    const VyrQelF2DFrontEdge* out = nullptr;
    if (steps + 1 == kShortWalk && OnlyPivots(node, in, out) && Ranked(Component, this, in))
      return (in->Rank - Rank + count) % count;
  }
  return -1;
}

int VyrQelF2DFrontEdge::IndexOfStart(const VyrQelF2DFrontNode* node) const
{
  const int count = Component ? Component->EdgeCount : 0;
  if (count > 0 && OffLoop(node, Component))
    return -1;
  const VyrQelF2DFrontEdge* edge = this;
  for (int steps = 0; steps < count && edge; ++steps, edge = edge->Previous)
  {
    if (edge->Start == node)
      return steps;
    const VyrQelF2DFrontEdge* in = nullptr;
    const VyrQelF2DFrontEdge* out = nullptr;
    if (steps + 1 == kShortWalk && OnlyPivots(node, in, out) && Ranked(Component, this, out))
      return (Rank - out->Rank + count) % count;
  }
  return -1;
}

double VyrQelF2DFrontEdge::GetDistanceToEdge(const VyrQelF2DFrontEdge* other, double margin) const
{
  const VyrMathPoint p = Position(Start);
  const VyrMathPoint q = Position(other->Start);
  const VyrMathVector u = Position(End) - p;
  const VyrMathVector v = Position(other->End) - q;
  const VyrMathVector cross = u ^ v;
  const double denominator = cross.SquareNorm();
  if (denominator < DBL_EPSILON)
    return kLargest;
  // The parameters of the closest points of both lines.
  const VyrMathVector w = q - p;
  const double s = ((w ^ v) * cross) / denominator;
  const double t = ((w ^ u) * cross) / denominator;
  if (s < -margin || s > 1.0 + margin || t < -margin || t > 1.0 + margin)
    return kLargest;
  return ((p + u * s) - (q + v * t)).Norm();
}

double VyrQelF2DFrontEdge::GetDistanceToNode(const VyrQelF2DFrontNode* node) const
{
  const VyrMathPoint a = Position(Start);
  const VyrMathVector direction = Position(End) - a;
  const double squaredLength = direction.SquareNorm();
  if (squaredLength <= 0.0)
    return kLargest;
  const VyrMathVector toNode = Position(node) - a;
  const double t = (toNode * direction) / squaredLength;
  if (t < 0.0 || t > 1.0)
    return kLargest;
  const double squared = (toNode - direction * t).SquareNorm();
  return squared > 0.0 ? std::sqrt(squared) : 0.0;
}

VyrQelF2DFrontEdge* VyrQelF2DFrontEdge::FindNearestEdge(int count, VyrQelF2DFrontEdge** edges, double margin,
                                                        double& distance) const
{
  distance = kLargest;
  VyrQelF2DFrontEdge* nearest = nullptr;
  for (int i = 0; i < count; ++i)
  {
    VyrQelF2DFrontEdge* edge = edges[i];
    if (!edge || edge->Start == Start || edge->Start == End || edge->End == Start || edge->End == End)
      continue;
    if (SameStudioNode(edge->Start, Start) || SameStudioNode(edge->Start, End) ||
        SameStudioNode(edge->End, Start) || SameStudioNode(edge->End, End))
      continue;
    const double d = GetDistanceToEdge(edge, margin);
    if (d < distance)
    {
      distance = d;
      nearest = edge;
    }
  }
  return nearest;
}

VyrQelF2DFrontNode* VyrQelF2DFrontEdge::FindNearestNode(int count, VyrQelF2DFrontNode** nodes,
                                                        double& distance) const
{
  distance = kLargest;
  VyrQelF2DFrontNode* nearest = nullptr;
  for (int i = 0; i < count; ++i)
  {
    VyrQelF2DFrontNode* node = nodes[i];
    if (!node || node == Start || node == End || SameStudioNode(node, Start) || SameStudioNode(node, End))
      continue;
    const double d = GetDistanceToNode(node);
    if (d < distance)
    {
      distance = d;
      nearest = node;
    }
  }
  return nearest;
}

void VyrQelF2DFrontEdge::SetPivotEdges()
{
  if (Start && Start->Valence >= 3)
  {
    Start->Incoming = Previous;
    Start->Outgoing = this;
  }
  if (End && End->Valence > 2)
  {
    End->Incoming = this;
    End->Outgoing = Next;
  }
}

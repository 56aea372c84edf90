// The support's side of the edits of a hole's ring: the ear geometry of a boundary edge, the hole
// normal, cutting a boundary edge at a distance and merging two boundary nodes.
#include "VyrQelTessSupport.h"

#include "VyrMallocPtr.h"
#include "VyrMathVector.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"

#include <cstdlib>

namespace
{
constexpr const char* kRepairSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportRepair";
// The determinant and S^2 are both fourth powers of a length, so the test does not depend on the
// size of the model.
constexpr double kFlatEar = 1e-12;  // an ear whose Gram determinant is below this share of S^2 is flat
constexpr double kNoCircle = 1e50;  // the squared circumradius of a flat ear

void Log(int line, const char* text)
{
  VyrQelTraceServices::QelLogError(kRepairSource, line, text, E_FAIL);
}
}  // namespace

// The ear is the triangle formed by the previous edge and this one. Besides the dot product, its
// circumcentre and squared circumradius are stored on the edge. Both edges need up-to-date
// vectors, and the next edge must start where this one ends.
void VyrQelTessSupport::ComputeTriangleParams(VyrQelTessBoundaryEdge* edge)
{
  if (!edge)
  {
    Log(__LINE__, "\"Invalid NULL Edge\"");
    return;
  }
  const VyrQelTessBoundaryEdge* previous = edge->GetPrevious();
  const VyrMathVector a(edge->_vector);
  const VyrMathVector b(previous->_vector);
  const double dot = a * b;
  edge->_dot = dot;
  const double lengthE2 = a.SquareNorm();
  const double lengthP2 = b.SquareNorm();
  const double sum = lengthP2 + lengthE2;
  const double gram = lengthP2 * lengthE2 - dot * dot;
  // The strict comparison also sends an edge of zero length to the flat branch, so the divisions
  // by `gram`, `lengthE2` and `w2` below are not reached with zero.
  if (gram > sum * sum * kFlatEar)
  {
    edge->_coefficients[0] = lengthP2 / gram;
    edge->_coefficients[1] = dot / gram;
    edge->_coefficients[2] = lengthE2 / gram;
    // `w` is the part of the previous vector perpendicular to this edge. The centre lies on the
    // edge's perpendicular bisector, `t` times `w` back from the midpoint. For two unit edges at a
    // right angle, `t` is 0.5 and the squared radius 0.25 + 0.25 = 0.5.
    const VyrMathVector w = b - (dot / lengthE2) * a;
    const double w2 = w.SquareNorm();
    const double t = (dot * dot / lengthE2 + w2 + dot) / (2.0 * w2);
    edge->_radius2 = t * t * w2 + lengthE2 / 4.0;
    const VyrMathVector centre = 0.5 * (VyrMathVector(edge->_start) + VyrMathVector(edge->GetNext()->_start)) - t * w;
    centre.GetCoord(edge->_centre);
  }
  else
  {
    // The huge radius makes a flat ear compare as worse than an ordinary one, and the centre falls
    // back to the edge's start so that it is still defined.
    edge->_radius2 = kNoCircle;
    edge->_coefficients[0] = edge->_coefficients[1] = edge->_coefficients[2] = 0.0;
    for (int k = 0; k < 3; ++k)
      edge->_centre[k] = edge->_start[k];
  }
}

void VyrQelTessSupport::ComputeNormal(VyrQelTessBoundaryEdge* start)
{
  if (!start)
  {
    Log(__LINE__, "\"Invalid NULL Start\"");
    return;
  }
  // Twice the vector area of the hole's polygon, turning with the ring.
  VyrMathVector normal(0, 0, 0);
  VyrQelTessBoundaryEdge* edge = start;
  do
  {
    // Start ^ vector equals start ^ end, so the sum over a closed ring does not depend on the
    // origin. A unit square in the plane adds up to 2, twice its area.
    normal = normal + (VyrMathVector(edge->_start) ^ VyrMathVector(edge->_vector));
    edge = edge->GetNext();
    if (!edge)
    {
      Log(__LINE__, "\"Invalid NULL edge\"");
      return;
    }
  } while (edge != start);
  const double norm = normal.Norm();
  // A ring without area keeps the zero vector as its normal, and the loop below stores it on the
  // edges all the same.
  if (norm != 0.0)
    normal = normal / norm;
  edge = start;
  do
  {
    normal.GetCoord(edge->_normal);
    edge = edge->GetNext();
  } while (edge && edge != start);
}

// `distance` is measured from the start of the edge. The returned edge covers the part before the
// cut, and `edge` itself then starts at the new node.
VyrQelTessBoundaryEdge* VyrQelTessSupport::SplitEdge(VyrQelTessBoundaryEdge* edge, double distance,
                                                     VyrQelTessBoundaryEdge* other)
{
  if (!edge)
  {
    Log(__LINE__, "\"Invalid NULL Edge\"");
    return nullptr;
  }
  // `s` is the share of the edge before the cut: a distance of 3 on a length of 12 gives 0.25, so
  // the start node weighs 0.75 and the end node 0.25. An edge without length is cut at its start.
  const double s = edge->_length > 0.0 ? distance / edge->_length : 0.0;
  const VyrMathVector position = VyrMathVector(edge->_start) + s * VyrMathVector(edge->_vector);
  VyrQelTessTriangle* triangle = edge->GetTriangle();
  if (!triangle)
  {
    Log(__LINE__, "\"Invalid NULL spltri\"");
    return nullptr;
  }
  const int k = edge->GetSide();
  const VyrQelTessNode* from = triangle->nodes[(k + 1) % 3];
  const VyrQelTessNode* to = triangle->nodes[k];
  if (!from || !to)
  {
    Log(__LINE__, "\"Invalid NULL nod1 or nod2\"");
    return nullptr;
  }
  // The new node's record: on the edge, its other values shared out between the ends.
  VyrQelTessNode record{};
  record.SetPosition(position);
  record.SetNormal((1.0 - s) * from->Normal() + s * to->Normal());
  record.curvature = static_cast<float>((1.0 - s) * from->curvature + s * to->curvature);
  for (int c = 0; c < 2; ++c)
    record.uv[c] = static_cast<float>((1.0 - s) * from->uv[c] + s * to->uv[c]);
  // With `other`, the new node takes the number of that edge's node, so that walks which compare
  // numbers see both as one node. Otherwise it gets the next free number.
  record.number = other ? other->GetNode()->number : _numberOfNodes++;
  return edge->Split(record);
}

// Gives two boundary nodes one position and one number without removing a triangle; 1 means
// merged, 0 refused with nothing changed. Only the edge starting at the moved node is refreshed
// here, so a caller must call Init on the edge that ends there, as FindHole does.
int VyrQelTessSupport::CondenseNodes(VyrQelTessBoundaryEdge* edge1, VyrQelTessBoundaryEdge* edge2)
{
  if (!edge1 || !edge2)
  {
    Log(__LINE__, "\"Invalid NULL Edge1 or Edge2\"");
    return 0;
  }
  using Entry = VyrQelTessBoundaryEdge::BallEntry;
  Entry* aroundA = nullptr;
  Entry* aroundB = nullptr;
  const int countA = edge1->GetBall(aroundA);
  const int countB = edge2->GetBall(aroundB);
  // The holders keep the two arrays through the early returns below.
  const VyrMallocPtr<Entry[]> ownedA(aroundA);
  const VyrMallocPtr<Entry[]> ownedB(aroundB);
  const int idA = edge1->GetNode()->number;
  const int idB = edge2->GetNode()->number;

  // A neighbour of both nodes would be pinched; the two ends where the ring brings them together
  // are the exception.
  for (int a = 0; a < countA; ++a)
    for (int b = 0; b < countB; ++b)
    {
      // Record 0 is the node after the hole node and the last record the one before it. With 4
      // records for A and 5 for B, only the pairs (0, 4) and (3, 0) may match.
      if ((a == 0 && b == countB - 1) || (a == countA - 1 && b == 0))
        continue;
      if (aroundA[a].number == aroundB[b].number)
        return 0;
    }
  // Nodes already joined by a side cannot be merged, because that side would shrink to nothing.
  for (int a = 0; a < countA; ++a)
    if (aroundA[a].number == idB)
      return 0;
  for (int b = 0; b < countB; ++b)
    if (aroundB[b].number == idA)
      return 0;

  // No triangle is skipped, as none goes away here. As in Collapse, the node whose move turns its
  // triangles less is the one that moves, and a tie moves B.
  const double moveA = VyrQelTessBoundaryEdge::ScoreMove(aroundA, countA, nullptr, edge1->_start, edge2->_start);
  const double moveB = VyrQelTessBoundaryEdge::ScoreMove(aroundB, countB, nullptr, edge2->_start, edge1->_start);
  if (moveA < 0.0 && moveB < 0.0)
    return 0;
  if (moveA <= moveB)
  {
    VyrQelTessBoundaryEdge::MoveFan(aroundB, countB, nullptr, edge1->_start, idA);
    edge2->Init(nullptr, 0);
  }
  else
  {
    VyrQelTessBoundaryEdge::MoveFan(aroundA, countA, nullptr, edge2->_start, idB);
    edge1->Init(nullptr, 0);
  }
  return 1;
}

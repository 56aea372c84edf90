// Questions about a studio shell mesh: normals, opening angles, nodes and faces around each other.
// The fans and the open boundary lie in VyrQelInflate3DServicesFans.cpp.
#include "VyrQelInflate3DServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrMathConstants.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrTyped.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double kParallelDirections = 1e-12;  // |u x v| below it: two directions span no plane
constexpr int kCommonLineCase = 1;             // the line-to-line distance's regular case

using namespace VyrQelInflate3DServicesAccess;

// Whether the face's composition holds every given node.
bool HoldsAll(VyrQelStFace* face, std::initializer_list<VyrQelStNode*> wanted)
{
  // A composition that cannot be read counts as not holding the nodes.
  VyrQelStListOfObjects nodes(4);
  if (FAILED(face->GetComposition(nodes)))
    return false;
  for (VyrQelStNode* node : wanted)
    if (!nodes.IsIn(node))
      return false;
  return true;
}

// Searches the faces linked to `node` and returns the first that holds all the wanted nodes.
// `node` itself is where the search starts and need not be among them.
VyrQelStFace* FindFaceHolding(VyrQelStNode* node, std::initializer_list<VyrQelStNode*> wanted)
{
  VyrQelStListOfObjects faces(16);
  node->GetLinkedFaces(faces, nullptr);
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    if (HoldsAll(face, wanted))
      return face;
  return nullptr;
}

// Opening angle from the two faces' normals, the second turned over when both faces run the edge the
// same way; `about` measures it about that direction when it is given.
HRESULT OpeningAngle(VyrQelStFace* a, VyrQelStFace* b, VyrQelStEdge* edge, const VyrMathVector* about,
                     double& angle)
{
  // Both normals are fetched before anything is written, so `angle` keeps the caller's value on
  // failure.
  VyrMathVector na;
  VyrMathVector nb;
  if (FAILED(MainNormal(a, na)) || FAILED(MainNormal(b, nb)))
    return VYR_FAIL("a face of an opening angle has no normal");
  const int oa = a->GetOrientation(edge);
  const int ob = b->GetOrientation(edge);
  // Neighbours with matching normals run their common edge in opposite senses. When both signs
  // agree, one normal points to the other side of the shell and is turned, so that the angle does
  // not depend on how the faces were oriented.
  if ((oa < 0) == (ob < 0))
    nb = -nb;
  // Two coplanar faces have parallel normals after the turn: the angle between them is 0 and the
  // opening is pi. A fold with normals pi/2 apart opens by pi/2.
  angle = VyrPI - (about ? na.GetAngleTo(nb, *about) : na.GetAngleTo(nb));
  return S_OK;
}
}  // namespace

VyrQelStNode* VyrQelInflate3DServices::CreateNodeBetween(VyrQelStNode* a, VyrQelStNode* b,
                                                         VyrQelExtIStPartition* partition, double t)
{
  if (!a || !b || !partition || !a->GetCoordinates() || !b->GetCoordinates())
    return nullptr;
  const VyrMathPoint pa(a->GetCoordinates());
  const VyrMathPoint pb(b->GetCoordinates());
  // The parameter is not clamped: from x = 0 to x = 4, t = 0.25 gives x = 1, while t = 1.5 gives x
  // = 6, beyond b.
  const VyrMathPoint between = pa + t * (pb - pa);
  double coordinates[3] = {between.GetX(), between.GetY(), between.GetZ()};
  VyrQelStNode* node = nullptr;
  if (FAILED(partition->CreateNode(coordinates, node, 1)))
    return nullptr;
  return node;
}

HRESULT VyrQelInflate3DServices::ComputeInPlaneNormal(VyrQelStNode* node, VyrQelStEdge* edge,
                                                      VyrMathVector& normal)
{
  if (!node || !edge)
    return E_INVALIDARG;
  // Without a given face the direction is unambiguous just for an edge with a single face, so free
  // edges pass and shared ones are refused.
  VyrQelStFace* face = GetSingleFace(edge);
  if (!face)
    return VYR_FAIL("an in-plane normal without face is asked of an edge that has not exactly one");
  return ComputeInPlaneNormal(node, edge, face, normal);
}

HRESULT VyrQelInflate3DServices::ComputeInPlaneNormal(VyrQelStNode* node, VyrQelStEdge* edge,
                                                      VyrQelStFace* face, VyrMathVector& normal)
{
  if (!node || !edge || !face)
    return E_INVALIDARG;
  normal = VyrMathVector();
  // The mid-side node is accepted beside the two ends. The node serves this check alone: the
  // direction comes from the face and the edge, and is the same at each node of the edge.
  if (node != edge->GetStartNode() && node != edge->GetEndNode() && node != edge->GetInter())
    return VYR_FAIL("the node of an in-plane normal is not on its edge");
  if (!edge->IsASon(face))
    return VYR_FAIL("the face of an in-plane normal is not on its edge");
  VyrMathVector main;
  VYR_TRY(MainNormal(face, main));
  double direction[3] = {0.0, 0.0, 0.0};
  edge->Direction(direction);
  // The cross product is perpendicular to the edge and lies in the face: normal (0,0,1) and edge
  // direction (1,0,0) give (0,1,0).
  VyrMathVector across = main ^ VyrMathVector(direction);
  // An edge may run against its face. Turning the result then keeps it on the same side of the
  // edge relative to the face, whichever way the edge was created.
  if (face->GetOrientation(edge) < 0)
    across = -across;
  across.Normalize();
  normal = across;
  return S_OK;
}

HRESULT VyrQelInflate3DServices::ComputeFaceNormal(VyrQelStFace* face, VyrMathVector& normal)
{
  if (!face)
    return E_INVALIDARG;
  normal = VyrMathVector();
  VyrMathVector main;
  VYR_TRY(MainNormal(face, main));
  // Callers get a unit vector whatever length the main normal has.
  main.Normalize();
  normal = main;
  return S_OK;
}

// The plane is allocated with new and belongs to the caller, who must delete it. A null result
// means a missing node, a missing position or three nodes that span no plane.
VyrMathPlane* VyrQelInflate3DServices::CreatePlane(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c)
{
  if (!a || !b || !c || !a->GetCoordinates() || !b->GetCoordinates() || !c->GetCoordinates())
    return nullptr;
  const VyrMathPoint origin(a->GetCoordinates());
  const VyrMathVector u = VyrMathPoint(b->GetCoordinates()) - origin;
  const VyrMathVector v = VyrMathPoint(c->GetCoordinates()) - origin;
  // The norm is twice the area of the triangle a, b, c, so it vanishes for coincident nodes as
  // well as for nodes on one line. The bound is absolute and not relative to the lengths of u and
  // v.
  if ((u ^ v).Norm() < kParallelDirections)
    return nullptr;
  return new VyrMathPlane(origin, u, v);
}

VyrQelStEdge* VyrQelInflate3DServices::GetOtherEdgeOfFace(VyrQelStFace* face, VyrQelStNode* node,
                                                          VyrQelStEdge* edge)
{
  if (!face || !node)
    return nullptr;
  // At a corner of the face two of its edges meet; leaving out `edge` yields the other one. With a
  // null `edge` the first edge of the face found at the node is returned.
  for (VyrQelStEdge* other : EdgesOf(node))
    if (other && other != edge && other->IsASon(face))
      return other;
  return nullptr;
}

HRESULT VyrQelInflate3DServices::ComputeOpeningAngle(VyrQelStFace* a, VyrQelStFace* b, double& angle)
{
  if (!a || !b)
    return E_INVALIDARG;
  // Preset to the flat angle, which the caller still finds there if the computation fails.
  angle = VyrPI;
  VyrQelStEdge* common = a->GetCommonEdge(b, nullptr);
  if (!common)
    return VYR_FAIL("two faces of an opening angle share no edge");
  return OpeningAngle(a, b, common, nullptr, angle);
}

HRESULT VyrQelInflate3DServices::ComputeOpeningAngle(VyrQelStEdge* edge, double& angle)
{
  if (!edge)
    return E_INVALIDARG;
  short count = 0;
  VyrQelStObject** faces = edge->GetSons(count);
  // A free edge with one face and a junction edge with three or more have no single opening angle.
  if (!faces || count != 2)
    return VYR_FAIL("the opening angle of an edge that has not exactly two faces");
  return ComputeOpeningAngle(static_cast<VyrQelStFace*>(faces[0]), static_cast<VyrQelStFace*>(faces[1]),
                             angle);
}

HRESULT VyrQelInflate3DServices::ComputeSignedOpeningAngle(VyrQelStFace* a, VyrQelStFace* b,
                                                           VyrQelStEdge* edge, double& angle)
{
  if (!a || !b || !edge)
    return E_INVALIDARG;
  angle = VyrPI;
  double direction[3] = {0.0, 0.0, 0.0};
  edge->Direction(direction);
  // The edge's own direction is the axis, so the sense in which the edge runs decides the sense in
  // which the angle is measured. The edge comes from the caller and is not looked up from the two
  // faces.
  const VyrMathVector about(direction);
  return OpeningAngle(a, b, edge, &about, angle);
}

HRESULT VyrQelInflate3DServices::ComputeEdgeAngle(VyrQelStEdge* a, VyrQelStEdge* b, double& angle)
{
  if (!a || !b)
    return E_INVALIDARG;
  angle = VyrPI;
  if (!a->GetStartNode() || !a->GetEndNode() || !b->GetStartNode() || !b->GetEndNode())
    return VYR_FAIL("an edge of an edge angle lacks an end node");
  double da[3] = {0.0, 0.0, 0.0};
  double db[3] = {0.0, 0.0, 0.0};
  // Direction reports a zero length through its return value; such an edge would have no angle to
  // anything.
  if (a->Direction(da) == 0.0 || b->Direction(db) == 0.0)
    return VYR_FAIL("an edge of an edge angle has no length");
  VyrMathVector first(da);
  // Both directions leave the common node, so that a straight continuation gives pi.
  if (a->GetStartNode() == b->GetEndNode() || a->GetEndNode() == b->GetStartNode())
    first = -first;
  // For a from x = 0 to 1 and b from x = 1 to 2, a ends where b starts: `first` becomes (-1,0,0)
  // against (1,0,0), which gives pi. Edges that both start or both end at the common node need no
  // turn, since reversing both leaves the angle unchanged.
  angle = first.GetAngleTo(VyrMathVector(db));
  return S_OK;
}

VyrQelStNode* VyrQelInflate3DServices::GetNearestNode(VyrQelStNode* node, const VyrQelStListOfObjects& nodes,
                                                      double& distance)
{
  // No node found gives the square root of -1: not a number, which every comparison refuses.
  distance = std::numeric_limits<double>::quiet_NaN();
  if (!node)
    return nullptr;
  VyrQelStNode* nearest = nullptr;
  double best = 0.0;
  // The node itself is not left out: if it is in the list and has a position, it is found at
  // distance 0.
  for (VyrQelStNode* candidate : VyrTyped<VyrQelStNode>(nodes))
  {
    const double squared = GetSquaredDistance(node, candidate);
    // A negative value marks a missing position. It must be skipped before the comparison, where
    // it would beat each real distance.
    if (squared < 0.0)
      continue;
    if (!nearest || squared < best)
    {
      nearest = candidate;
      best = squared;
    }
  }
  // Squares are enough for comparing, so the root is taken once, for the winner.
  if (nearest)
    distance = std::sqrt(best);
  return nearest;
}

HRESULT VyrQelInflate3DServices::ComputeLinesMidpoint(const VyrMathLine& a, const VyrMathLine& b,
                                                      VyrMathPoint& midpoint)
{
  double distance = 0.0;
  double ta = 0.0;
  double tb = 0.0;
  // Parallel lines, for instance, have infinitely many closest pairs, so no midpoint could be
  // singled out.
  if (a.DistanceTo(b, distance, ta, tb) != kCommonLineCase)
    return VYR_FAIL("two lines without a single closest pair have no midpoint");
  const VyrMathPoint pa = a.EvalPoint(ta);
  // Halfway between the two closest points; for lines that cross, both coincide and this is the
  // intersection.
  midpoint = pa + 0.5 * (b.EvalPoint(tb) - pa);
  return S_OK;
}

double VyrQelInflate3DServices::GetSquaredDistance(VyrQelStNode* a, VyrQelStNode* b)
{
  const double* pa = PositionOf(a);
  const double* pb = PositionOf(b);
  // No square is negative, so -1 cannot be mistaken for a distance. Callers have to test the sign
  // before taking a root.
  if (!pa || !pb)
    return -1.0;
  return (VyrMathPoint(pa) - VyrMathPoint(pb)).SquareNorm();
}

VyrQelStFace* VyrQelInflate3DServices::FindFace(VyrQelStNode* node, VyrQelStNode* a, VyrQelStNode* b,
                                                VyrQelStNode* c)
{
  if (!node || !a || !b || !c)
    return nullptr;
  return FindFaceHolding(node, {a, b, c});
}

VyrQelStFace* VyrQelInflate3DServices::FindFace(VyrQelStNode* node, VyrQelStNode* a, VyrQelStNode* b)
{
  if (!node || !a || !b)
    return nullptr;
  // Two nodes may belong to several faces, for example the ends of a shared edge; the first one
  // found around `node` is returned.
  return FindFaceHolding(node, {a, b});
}

VyrQelStFace* VyrQelInflate3DServices::GetOtherFaceOfEdge(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c)
{
  if (!a || !b || !c)
    return nullptr;
  VyrQelStObject* ends[2] = {a, b};
  // Here a and b name the edge and c names the face to leave out. With two quads on the edge and c
  // a corner of just one, the other quad is returned; on a free edge whose face holds c, the
  // result is null.
  VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
  if (!edge)
    return nullptr;
  VyrQelStFace* found = nullptr;
  for (VyrQelStFace* face : FacesOf(edge))
  {
    if (!face || HoldsAll(face, {c}))
      continue;
    if (found)
      return nullptr;  // two such faces: none is the other one
    found = face;
  }
  return found;
}

VyrQelStFace* VyrQelInflate3DServices::GetSingleFace(VyrQelStEdge* edge)
{
  if (!edge)
    return nullptr;
  short count = 0;
  VyrQelStObject** faces = edge->GetSons(count);
  // Null stands for no face as well as for several, so it does not tell a free-standing edge from
  // a shared one.
  return faces && count == 1 ? static_cast<VyrQelStFace*>(faces[0]) : nullptr;
}

VyrQelStEdge* VyrQelInflate3DServices::GetEdgeOfFace(VyrQelStFace* face, VyrQelStNode* a, VyrQelStNode* b)
{
  if (!face || !a || !b)
    return nullptr;
  short count = 0;
  // Fathers lead one level down: those of a face are its edges, those of an edge its end nodes.
  VyrQelStObject** edges = face->GetFathers(count);
  for (int i = 0; edges && i < count; ++i)
  {
    short ends = 0;
    VyrQelStObject** nodes = edges[i] ? edges[i]->GetFathers(ends) : nullptr;
    if (!nodes || ends != 2)
      return nullptr;
    // The edge may have been created in either sense, so both orders of its ends match.
    if ((nodes[0] == a && nodes[1] == b) || (nodes[0] == b && nodes[1] == a))
      return static_cast<VyrQelStEdge*>(edges[i]);
  }
  return nullptr;
}

HRESULT VyrQelInflate3DServices::GetLinkedFaces(VyrQelStNode* node, VyrQelStListOfObjects& faces)
{
  if (!node)
    return E_INVALIDARG;
  // The caller's list is emptied first, which lets GetFacesOfNodes reuse one list for node after
  // node.
  faces.Reset();
  if (node->IsInter())
  {
    // A mid-side node: the faces of its edge.
    if (VyrQelStObject* edge = node->GetInterSupport())
      for (VyrQelStFace* face : FacesOf(static_cast<VyrQelStEdge*>(edge)))
        VYR_TRY(faces.FindOrAdd(face));
  }
  else
    node->GetLinkedFaces(faces, nullptr);
  // An empty result is reported as a failure, so after S_OK the list holds at least one face.
  return faces.GetNumberOf() > 0 ? S_OK : VYR_FAIL("a node without faces");
}

HRESULT VyrQelInflate3DServices::GetFacesOfNodes(const VyrQelStListOfObjects& nodes,
                                                 VyrQelStListOfObjects& faces, int minimum)
{
  // Two scratch lists serve the whole loop. The result list, in contrast, is not emptied: faces
  // found here join those the caller already has in it.
  VyrQelStListOfObjects around(16);
  VyrQelStListOfObjects corners(4);
  for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(nodes))
  {
    if (!object || FAILED(GetLinkedFaces(object, around)))
      continue;  // a node without faces adds none
    for (VyrQelStObject* face : around)
    {
      corners.Reset();  // a composition is appended
      VYR_TRY(face->GetComposition(corners));
      int inside = 0;
      for (VyrQelStObject* corner : corners)
        inside += nodes.IsIn(corner);
      // A face is met again from each of its listed corners, so FindOrAdd is needed to keep it
      // single in the result.
      if (inside >= minimum)
        VYR_TRY(faces.FindOrAdd(face));
    }
  }
  return S_OK;
}

double VyrQelInflate3DServices::GetShortestEdge(VyrQelStNode* node, VyrQelStEdge*& edge)
{
  edge = nullptr;
  double shortest = -1.0;
  if (!node)
    return shortest;
  for (VyrQelStEdge* candidate : EdgesOf(node))
  {
    if (!candidate)
      continue;
    // An edge whose nodes lack positions counts -1.
    const double squared = GetSquaredDistance(candidate->GetStartNode(), candidate->GetEndNode());
    const double length = squared < 0.0 ? -1.0 : std::sqrt(squared);
    // The first edge is taken whatever its length, which replaces the starting -1. A returned -1
    // therefore has two meanings, told apart by `edge`: null when the node has no edge, set when
    // the chosen edge lacks positions.
    if (!edge || length < shortest)
    {
      edge = candidate;
      shortest = length;
    }
  }
  return shortest;
}

VyrQelStEdge* VyrQelInflate3DServices::GetJunctionContinuation(VyrQelStEdge* junction, VyrQelStNode* node)
{
  if (!junction || !node)
    return nullptr;
  if (SonCount(node) < 4)
    return nullptr;
  VyrQelStEdge* continuation = nullptr;
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    // An edge with three or more faces counts as a junction edge; free and two-faced edges are
    // passed over.
    if (!edge || edge == junction || SonCount(edge) < 3)
      continue;
    if (continuation)
      return nullptr;  // more than one other junction edge: no single continuation
    continuation = edge;
  }
  // The junction must keep its number of faces: one with three does not continue into one with
  // four. As the continuation has at least three, equality also ensures that `junction` has.
  if (continuation && SonCount(continuation) != SonCount(junction))
    return nullptr;
  return continuation;
}

VyrQelStEdge* VyrQelInflate3DServices::GetBestContinuation(VyrQelStNode* node, VyrQelStEdge* edge,
                                                           double& angle, bool below, bool sharpLimit,
                                                           double referenceAngle)
{
  // 0.583 pi is about 105 degrees.
  constexpr double kSharpLimit = 0.583 * VyrPI;  // two manifold edges this folded: no single continuation
  constexpr double kTolerance = 0.001;
  // The angle has a meaning just together with a returned edge; a null result says nothing through
  // it.
  angle = 0.0;
  if (!node || !edge)
    return nullptr;
  VyrQelStEdge* best = nullptr;
  int sharp = 0;
  for (VyrQelStEdge* other : EdgesOf(node))
  {
    if (!other || other == edge || SonCount(other) != 2)
      continue;
    double between = 0.0;
    double opening = 0.0;
    if (FAILED(ComputeEdgeAngle(edge, other, between)) || FAILED(ComputeOpeningAngle(other, opening)))
      continue;
    // Sharp edges are counted before the test against the reference angle, so an edge that would
    // not qualify still counts. The given edge itself was skipped above and does not.
    if (sharpLimit && opening < kSharpLimit && ++sharp == 2)
      return nullptr;
    // The tolerance widens both sides: with a reference of 1.5, an opening of 1.5005 passes as
    // below and one of 1.4995 passes as above.
    const bool qualifies =
        below ? opening < referenceAngle + kTolerance : opening > referenceAngle - kTolerance;
    // Straightness is the distance from pi: 3.0 is off by about 0.14 and beats 2.5, off by about
    // 0.64. Between equals the first edge met stays.
    if (qualifies && (!best || std::abs(VyrPI - between) < std::abs(VyrPI - angle)))
    {
      best = other;
      angle = between;
    }
  }
  return best;
}

VyrQelStEdge* VyrQelInflate3DServices::GetStraightestEdge(VyrQelStNode* node, VyrQelStEdge* edge,
                                                          double& angle)
{
  angle = 0.0;
  if (!node || !edge)
    return nullptr;
  VyrQelStEdge* straightest = nullptr;
  for (VyrQelStEdge* other : EdgesOf(node))
  {
    // Like GetBestContinuation this considers edges with exactly two faces, but it asks nothing
    // about how far those faces are folded.
    if (!other || other == edge || SonCount(other) != 2)
      continue;
    double between = VyrPI;
    ComputeEdgeAngle(edge, other, between);  // a failure leaves pi
    if (!straightest || std::abs(VyrPI - between) < std::abs(VyrPI - angle))
    {
      straightest = other;
      angle = between;
    }
  }
  return straightest;
}

VyrQelStNode* VyrQelInflate3DServices::GetCommonLinkedNode(VyrQelStNode* a, VyrQelStNode* b)
{
  if (!a || !b)
    return nullptr;
  VyrQelStListOfObjects aroundA(16);
  VyrQelStListOfObjects aroundB(16);
  a->GetLinkedNodes(aroundA);
  b->GetLinkedNodes(aroundB);
  // The order of a's linked nodes decides which one is returned when several are common.
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(aroundA))
    if (aroundB.IsIn(node))
      return node;
  return nullptr;
}

HRESULT VyrQelInflate3DServices::GetLinkedNodes(VyrQelStNode* node, const VyrQelStListOfObjects& list,
                                                bool inside, VyrQelStListOfObjects& linked)
{
  if (!node)
    return E_INVALIDARG;
  VyrQelStListOfObjects around(16);
  node->GetLinkedNodes(around);
  // One flag selects either half: true keeps the neighbours that are in the list, false those that
  // are not. They are appended to what `linked` already holds.
  for (VyrQelStObject* other : around)
    if ((list.IsIn(other) != 0) == inside)
      VYR_TRY(linked.Add(other));
  return S_OK;
}

VyrQelStNode* VyrQelInflate3DServices::GetCommonNeighbour(VyrQelStNode* a, VyrQelStNode* b,
                                                          VyrQelStNode* excluded)
{
  if (!a || !b)
    return nullptr;
  // This walks edges and not linked nodes, so the result is joined to a and to b by an edge each.
  // If an edge joins a and b directly, b is still not returned, since GetOtherNode never gives
  // back the node it was asked from.
  for (VyrQelStEdge* fromA : EdgesOf(a))
  {
    VyrQelStNode* candidate = GetOtherNode(fromA, a);
    if (!candidate || candidate == excluded)
      continue;
    for (VyrQelStEdge* fromB : EdgesOf(b))
      if (GetOtherNode(fromB, b) == candidate)
        return candidate;
  }
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DServices::GetOtherNode(VyrQelStEdge* edge, VyrQelStNode* node)
{
  if (!edge || !node)
    return nullptr;
  // The node is not checked to be on the edge: for a foreign node the start node comes back, so
  // callers pass an edge that they reached from the node.
  if (VyrQelStNode* start = edge->GetStartNode(); start && start != node)
    return start;
  if (VyrQelStNode* end = edge->GetEndNode(); end && end != node)
    return end;
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DServices::GetFourthNode(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c)
{
  if (!a || !b || !c)
    return nullptr;
  // A quad at a is reached through two of its edges there; remembering it avoids reading its
  // composition twice.
  VyrQelStListOfObjects seen(16);
  VyrQelStListOfObjects corners(4);
  for (VyrQelStEdge* edge : EdgesOf(a))
  {
    if (!edge)
      continue;
    for (VyrQelStFace* face : FacesOf(edge))
    {
      // Four fathers are four edges, so triangles are left out here.
      if (!face || face->GetNbOfFathers() != 4 || seen.IsIn(face))
        continue;
      if (FAILED(seen.Add(face)))
        return nullptr;
      corners.Reset();
      if (FAILED(face->GetComposition(corners)) || !corners.IsIn(a) || !corners.IsIn(b) || !corners.IsIn(c))
        continue;
      // The three nodes must differ for the answer to be the fourth: in a quad a, b, c, d the one
      // corner left is d. The corners are compared by pointer.
      for (VyrQelStNode* corner : VyrTyped<VyrQelStNode>(corners))
        if (corner != a && corner != b && corner != c)
          return corner;
    }
  }
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DServices::FindSharpEdge(VyrQelStNode* node, VyrQelStEdge* a, VyrQelStEdge* b,
                                                     double limit)
{
  if (!node)
    return nullptr;
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    // Either exclusion may be null and then leaves out nothing.
    if (!edge || edge == a || edge == b || SonCount(edge) != 2)
      continue;
    double opening = VyrPI;
    // The first edge below the limit is returned, which need not be the sharpest. An edge without
    // a computable opening angle is passed over.
    if (SUCCEEDED(ComputeOpeningAngle(edge, opening)) && opening < limit)
      return edge;
  }
  return nullptr;
}

double VyrQelInflate3DServices::GetEdgeLength(VyrQelStEdge* edge)
{
  if (!edge)
    return -1.0;
  const double squared = GetSquaredDistance(edge->GetStartNode(), edge->GetEndNode());
  // Coincident ends give -1 just like missing positions, so a positive result can be divided by; a
  // square of 9 gives 3.
  return squared > 0.0 ? std::sqrt(squared) : -1.0;
}

bool VyrQelInflate3DServices::IsJunctionEnd(VyrQelStNode* node)
{
  if (!node)
    return false;
  if (SonCount(node) < 3)
    return false;
  int junctions = 0;
  for (VyrQelStEdge* edge : EdgesOf(node))
    junctions += edge && SonCount(edge) >= 3 ? 1 : 0;
  // With one junction edge the line stops at this node, and with three or more several lines meet
  // in it. Exactly two means that one line passes through, which is no end; with none there is no
  // junction.
  return junctions == 1 || junctions >= 3;
}

bool VyrQelInflate3DServices::HasFreeEdge(VyrQelStNode* node)
{
  if (!node)
    return false;
  // An edge with a single face lies on the open boundary of the shell; one such edge is enough.
  for (VyrQelStEdge* edge : EdgesOf(node))
    if (edge && SonCount(edge) == 1)
      return true;
  return false;
}

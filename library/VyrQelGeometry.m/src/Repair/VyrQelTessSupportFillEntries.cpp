// The hole search and the public fill entries of the support: rings of boundary edges gathered along
// CAD edges, along a boundary loop through a point, or through a list of points, then filled.
#include "VyrQelTessSupport.h"

#include "VyrEdge.h"
#include "VyrMathVector.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrQelTessCoordinates.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kRepairSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportRepair";
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kNotFound = 2;
constexpr int kInvalidData = 3;
constexpr double kAtNode = 0.99;     // a weight above this puts a point at the node
constexpr int kJoiningSteps = 10;    // boundary steps allowed to join two pieces of a ring

// Gives null unless the trace is active, so callers need just one test before printing.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

void Log(int line, const char* text)
{
  VyrQelTraceServices::QelLogError(kRepairSource, line, text, E_FAIL);
}

// Destroys every edge of a ring; false when the ring is broken.
bool DestroyRing(VyrQelTessBoundaryEdge*& ring)
{
  if (!ring)
    return true;
  // Each deletion unlinks the next edge, so the ring shrinks until the head points to itself. The
  // head goes last because the loop reads its links.
  while (ring->GetNext() != ring)
  {
    VyrQelTessBoundaryEdge* next = ring->GetNext();
    if (!next)
    {
      Log(__LINE__, "\"Invalid NULL current\"");
      ring = nullptr;
      return false;
    }
    delete next;
  }
  delete ring;
  ring = nullptr;
  return true;
}

// The first edge becomes the head, and later ones go in just before it, at the end of the ring.
// The ring therefore keeps the order of the calls.
VyrQelTessBoundaryEdge* Append(VyrQelTessBoundaryEdge*& ring, VyrQelTessTriangle* triangle, int sideNumber)
{
  auto* edge = new VyrQelTessBoundaryEdge(ring, triangle, sideNumber);
  if (!ring)
    ring = edge;
  return edge;
}

// The number of the node where a boundary position starts (the start of a boundary edge on it).
int StartNumber(const VyrQelTessTriangle* triangle, int sideNumber)
{
  // Side numbers count from 1, so side number 3 starts at node 0.
  return triangle->nodes[sideNumber % 3]->number;
}
}  // namespace

// Looks for a face without a CAD face on the other side of the given edges, such as an earlier
// filling. The result is kDone even when there is none, so the caller has to test `face`. An edge
// without a curve is passed over, but a curve that does not lie on triangles ends the search with
// kFailed.
int VyrQelTessSupport::FindHole(int nbEdges, VyrEdge** edges, VyrQelTessFace*& face)
{
  face = nullptr;
  for (int e = 0; e < nbEdges && edges; ++e)
  {
    VyrQelTessCurve* curve = edges[e] ? GetTessCurve(edges[e]) : nullptr;
    if (!curve)
      continue;
    if (curve->GetKind() != VyrQelTessCurve::OnTriangles)
      return kFailed;
    VyrQelTessTriangle** triangles = curve->GetTriangles();
    const float* xyz = curve->GetCoordinates();
    if (!triangles || !xyz)
      continue;
    // Node of each point that lies at one, with its face.
    int previousNode = -1;
    VyrQelTessFace* previousFace = nullptr;
    for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
    {
      VyrQelTessTriangle* triangle = triangles[i];
      int node = -1;
      if (triangle)
      {
        const double p[3] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
        double weights[3] = {0, 0, 0};
        ComputePositionOnTriangle(p, triangle, weights);
        // The weights are one position off from the nodes: weight 0 belongs to node 1, weight 1 to
        // node 2 and weight 2 to node 0. Weights of 0.995, 0.005 and 0 put the point at node 1.
        const int corner = weights[0] > kAtNode ? 1 : (weights[1] > kAtNode ? 2 : (weights[2] > kAtNode ? 0 : -1));
        if (corner >= 0)
          node = static_cast<int>(triangle->nodes[corner] - triangle->face->GetNodes());
      }
      VyrQelTessFace* nodeFace = node >= 0 ? triangle->face : nullptr;
      // Two successive points name a triangle side only when both lie at nodes of the same face. A
      // point elsewhere leaves -1 behind and so breaks the chain.
      if (node >= 0 && previousNode >= 0 && nodeFace == previousFace)
      {
        int side = 0;
        VyrQelTessTriangle* found = nodeFace->FindEdgeFromNodes(previousNode, node, side);
        // The curve may run along the side in either direction, so the nodes are also tried the
        // other way round.
        if (!found)
          found = nodeFace->FindEdgeFromNodes(node, previousNode, side);
        VyrQelTessTriangle* across = found ? found->GetNextAnEdgeInAdjacency(side - 1) : nullptr;
        if (across && across->face && (!across->face->HasCadFace() || !across->face->GetFace(false)))
        {
          face = across->face;
          return kDone;
        }
      }
      previousNode = node;
      previousFace = nodeFace;
    }
  }
  return kDone;
}

// Collects the sides along the CAD edges that have no active neighbour, then closes the gaps
// between the pieces. On success the caller owns the ring; on any other result `ring` is null and
// there is nothing to release.
int VyrQelTessSupport::FindHole(int nbEdges, VyrEdge** edges, short* orientations, VyrQelTessBoundaryEdge*& ring)
{
  ring = nullptr;
  auto fail = [&ring](int result) {
    DestroyRing(ring);
    return result;
  };
  for (int e = 0; e < nbEdges && edges; ++e)
  {
    VyrQelTessCurve* curve = edges[e] ? GetTessCurve(edges[e]) : nullptr;
    if (!curve)
      continue;
    VyrQelTessCurveByFaceNodesData* definition = nullptr;
    int current = 0;
    bool missingFace = false;
    for (int d = 0; d < curve->GetNumberOfDefinition(); ++d)
    {
      VyrQelTessCurveByFaceNodesData* candidate = curve->GetDefinition(d);
      if (!candidate || !candidate->face)
      {
        missingFace = true;
        continue;
      }
      // Definitions on inactive faces do not count. Exactly one active definition is required,
      // since with two the edge already has a surface on both sides and does not bound a hole.
      if (candidate->face->IsActive())
      {
        ++current;
        definition = candidate;
      }
    }
    if (current != 1 || !definition)
    {
      Log(__LINE__, missingFace && current == 0 ? "\"Invalid face or nodes\"" : "\"Invalid kind of edge\"");
      return fail(kInvalidData);
    }
    const int n = definition->count;
    const bool backwards = orientations && orientations[e] < 0;
    for (int i = 0; i + 1 < n; ++i)
    {
      // A negative orientation reads the nodes from the far end: with 4 nodes the pairs are (3,
      // 2), (2, 1) and (1, 0). Without an orientation array the edges are read forwards.
      const int a = definition->nodes[backwards ? n - 1 - i : i];
      const int b = definition->nodes[backwards ? n - 2 - i : i + 1];
      int side = 0;
      VyrQelTessTriangle* triangle = definition->face->FindEdgeFromNodes(a, b, side);
      // A side with an active triangle across it is not open, so it does not belong to the ring.
      if (triangle && !triangle->GetNextActiveInAdjacency(side - 1))
        Append(ring, triangle, side);
    }
  }
  if (!ring)
    return kNotFound;

  // The pieces of the ring are joined along the boundary where they do not meet.
  VyrQelTessBoundaryEdge* edge = ring;
  // The walk starts with the head and its previous edge, which is the last one, so the closing gap
  // is checked first. Edges inserted there land at the end of the ring and are checked when the
  // walk reaches them.
  do
  {
    VyrQelTessBoundaryEdge* previous = edge->GetPrevious();
    if (!previous)
    {
      Log(__LINE__, "\"Invalid NULL prev\"");
      return fail(kInvalidData);
    }
    VyrQelTessTriangle* previousTriangle = previous->GetTriangle();
    if (!previousTriangle || !edge->GetNode())
    {
      Log(__LINE__, "\"Invalid NULL tri or nod\"");
      return fail(kInvalidData);
    }
    // The node where the previous edge ends must have the same number as the node where this one
    // starts; equal positions are not enough.
    const int target = edge->GetNode()->number;
    const int reached = previousTriangle->nodes[previous->GetSide()]->number;
    if (reached != target)
    {
      VyrTrace* print = Print();
      if (print)
        print->TraPrint("*** Pb contour Nod1: %d Nod2: %d\n", reached, target);
      VyrQelTessTriangle* triangle = previousTriangle;
      int sideNumber = previous->GetSide() + 1;
      bool joined = false;
      // The target is tested before each step is taken, so a gap can be closed with at most nine
      // added edges; a tenth is added but no longer tested, and the search fails.
      for (int step = 0; step < kJoiningSteps && !joined; ++step)
      {
        const VyrQelTessNode* far = triangle->nodes[sideNumber - 1];
        if (far->number == target)
        {
          joined = true;
          break;
        }
        const double distance2 = (far->Position() - edge->GetNode()->Position()).SquareNorm();
        if (print)
          print->TraPrint("Suivant sur le contour: %d Dist: %e\n", far->number, distance2);
        int nextSide = 0;
        VyrQelTessTriangle* next = GetNextTriangleOnBoundary(triangle, sideNumber, nextSide, 1, nullptr);
        if (!next)
          break;
        // A distance of exactly zero means two node numbers at one place, which is a seam rather
        // than a gap, so a merge is tried before walking on.
        if (distance2 == 0.0)
        {
          // The two helper edges are rings of their own, so deleting them leaves the ring being
          // built untouched.
          auto* there = new VyrQelTessBoundaryEdge(nullptr, next, nextSide);
          auto* here = new VyrQelTessBoundaryEdge(nullptr, edge->GetTriangle(), edge->GetSide() + 1);
          const int merged = CondenseNodes(there, here);
          delete there;
          delete here;
          if (merged)
          {
            if (print)
              print->TraPrint("Condensation r\351ussie\n");
            // The merge refreshed a helper edge, not the ring, and either node may have moved;
            // both edges at the joint read their geometry again.
            edge->Init(nullptr, 0);
            previous->Init(nullptr, 0);
            joined = true;
            break;
          }
          if (print)
            print->TraPrint("*** Pb contour \351chec condensation\n");
        }
        // The new edge goes in just before `edge` and becomes its previous edge, so the next step
        // continues from it.
        previous = new VyrQelTessBoundaryEdge(edge, next, nextSide);
        triangle = next;
        sideNumber = nextSide;
      }
      if (!joined)
      {
        if (print)
          print->TraPrint("*** Pb contour \351chec raccord\n");
        return fail(kInvalidData);
      }
    }
    edge = edge->GetNext();
    if (!edge)
    {
      Log(__LINE__, "\"Invalid NULL current\"");
      ring = nullptr;
      return kInvalidData;
    }
  } while (edge != ring);
  return kDone;
}

// Before the support is built, this only looks up a face that already fills the hole, and `face`
// can be null with a result of kDone. Once it is built, the ring is gathered and filled.
int VyrQelTessSupport::FillHole(int nbEdges, VyrEdge** edges, short* orientations, int sewMode, VyrQelTessFace*& face)
{
  face = nullptr;
  VyrTrace* print = Print();
  if (_buildState != VyrQelTessBuildState::Built)
  {
    const int found = FindHole(nbEdges, edges, face);
    if (found == kFailed && print)
      print->TraPrint("*** Pb FillHole: %d ***\n", found);
    return found;
  }
  VyrQelTessBoundaryEdge* ring = nullptr;
  const int found = FindHole(nbEdges, edges, orientations, ring);
  // FindHole has already destroyed its ring on failure, so nothing is left to release here.
  if (found != kDone)
  {
    if (print)
      print->TraPrint("*** Pb FillHole: %d ***\n", found);
    return found;
  }
  AddFaces(1);
  // From this call on the ring is left to FillHoleBoundary; nothing after it here reads or
  // destroys the ring.
  if (FillHoleBoundary(ring, face, sewMode, 1, 0) == kDone)
    return kDone;
  if (print)
    print->TraPrint("*** Pb FillHole: %d ***\n", kFailed);
  return kFailed;
}

// Fills the whole boundary loop nearest to what the point's projection selects, with no need for
// CAD edges. kNotFound means that no boundary position was found for the point; kFailed means that
// the loop was found but not filled.
int VyrQelTessSupport::FillZip(const double point[3], VyrQelTessFace*& face, int extraNodes)
{
  face = nullptr;
  if (_buildState != VyrQelTessBuildState::Built || !point)
  {
    Log(__LINE__, "\"Invalid state\"");
    return kInvalidData;
  }
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  double projection[3];
  GetLocalCoordinates(point, &location, nullptr, 0, projection, 0);
  int sideNumber = 0;
  VyrQelTessTriangle* triangle = GetPositionOnBoundary(&location, sideNumber);
  if (!triangle)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("*** Pb FillZip echec positionnement/frontiere ***\n");
    return kNotFound;
  }
  // The loop through the point, up to where it comes back to its first node.
  VyrQelTessBoundaryEdge* ring = nullptr;
  Append(ring, triangle, sideNumber);
  const int first = StartNumber(triangle, sideNumber);
  // The guard bounds the walk by the size of the model, so a boundary that does not return to its
  // first node cannot keep it going forever.
  for (int guard = 0; guard <= _boundarySize + _numberOfTriangles; ++guard)
  {
    int nextSide = 0;
    VyrQelTessTriangle* next = GetNextTriangleOnBoundary(triangle, sideNumber, nextSide, 1, nullptr);
    if (!next)
    {
      Log(__LINE__, "\"Invalid NULL tri\"");
      DestroyRing(ring);
      return kInvalidData;
    }
    // The loop is closed when the next side starts at the first node again, and that side is not
    // added twice. For nodes 5, 6, 7 and 8 the ring gets four edges, and the step back to 5 ends
    // it.
    if (StartNumber(next, nextSide) == first)
      break;
    Append(ring, next, nextSide);
    triangle = next;
    sideNumber = nextSide;
  }
  AddFaces(1);
  return FillHoleBoundary(ring, face, 0, 1, extraNodes) == kDone ? kDone : kFailed;
}

// `points` holds three values per point. With two corner indices that are not negative, the work
// goes to FillHoleByCorners; otherwise the points select the sides of the ring in their given
// order.
VyrQelTessFace* VyrQelTessSupport::FillHole(int nbPoints, const double* points, int corners[2])
{
  if (_buildState != VyrQelTessBuildState::Built || nbPoints < 1 || !points)
  {
    Log(__LINE__, "\"Invalid state\"");
    return nullptr;
  }
  if (corners && corners[0] >= 0 && corners[1] >= 0)
    return FillHoleByCorners(nbPoints, points, corners);
  // The boundary positions of the points, each new one a boundary edge of the ring.
  VyrQelTessBoundaryEdge* ring = nullptr;
  VyrQelTessTriangle* lastTriangle = nullptr;
  int lastSide = 0;
  for (int i = 0; i < nbPoints; ++i)
  {
    VyrQelTessCoordinates location{0.0, 0.0, nullptr};
    double projection[3];
    GetLocalCoordinates(points + 3 * i, &location, nullptr, 0, projection, 0);
    // A point that falls on no triangle is logged and left out, and the others still form the
    // ring.
    if (!location.triangle)
    {
      Log(__LINE__, "\"Invalid NULL ctri\"");
      continue;
    }
    int sideNumber = 0;
    VyrQelTessTriangle* triangle = GetPositionOnBoundary(&location, sideNumber);
    // Neighbouring points often fall on the same side. Only the last side added is compared, so a
    // side that returns later in the list is added again.
    if (!triangle || (triangle == lastTriangle && sideNumber == lastSide))
      continue;
    Append(ring, triangle, sideNumber);
    lastTriangle = triangle;
    lastSide = sideNumber;
  }
  if (!ring)
    return nullptr;
  AddFaces(1);
  VyrQelTessFace* face = nullptr;
  if (FillHoleBoundary(ring, face, 0, 1, 0) == kDone)
    return face;
  VyrQelTessFace* zipped = nullptr;
  // When the ring from the points cannot be filled, the complete loop through the first point is
  // tried instead.
  if (FillZip(points, zipped, 0) == kDone)
    return zipped;
  return nullptr;
}

// Joins the boundary sides at the two corners with a bridge of two triangles, then fills the loop
// that passes along one free side of the bridge. The caller has checked that the corner indices
// are not negative.
VyrQelTessFace* VyrQelTessSupport::FillHoleByCorners(int nbPoints, const double* points, const int corners[2])
{
  // A corner index outside the points would read past them.
  if (corners[0] >= nbPoints || corners[1] >= nbPoints)
  {
    Log(__LINE__, "\"Invalid state\"");
    return nullptr;
  }
  VyrQelTessTriangle* found[2] = {nullptr, nullptr};
  int sides[2] = {0, 0};
  int count = 0;
  for (int c = 0; c < 2; ++c)
  {
    VyrQelTessCoordinates location{0.0, 0.0, nullptr};
    double projection[3];
    GetLocalCoordinates(points + 3 * corners[c], &location, nullptr, 0, projection, 0);
    if (!location.triangle)
    {
      Log(__LINE__, "\"Invalid NULL ctri\"");
      continue;
    }
    int sideNumber = 0;
    if (VyrQelTessTriangle* triangle = GetPositionOnBoundary(&location, sideNumber))
    {
      found[count] = triangle;
      sides[count] = sideNumber;
      ++count;
    }
  }
  // Two corners on one boundary position would give a bridge of flat triangles.
  if (count != 2 || (found[0] == found[1] && sides[0] == sides[1]))
    return nullptr;

  // Room for the bridge in the first triangle's face; the records may move, so they are kept by index.
  VyrQelTessFace* first = found[0]->face;
  VyrQelTessFace* second = found[1]->face;
  // Indices are taken before Grow and turned back into pointers after it. The second triangle
  // needs this too, because both may lie in the same face.
  const auto index1 = found[0] - first->GetTriangles();
  const auto index2 = found[1] - second->GetTriangles();
  first->Grow(0, 2);
  VyrQelTessTriangle* t1 = first->GetTriangles() + index1;
  VyrQelTessTriangle* t2 = second->GetTriangles() + index2;
  const int e1 = sides[0];
  const int e2 = sides[1];
  // For each side, a is where the boundary edge starts and b where it ends. Side numbers count
  // from 1, so side number 3 gives a as node 0 and b as node 2.
  VyrQelTessNode* a1 = t1->nodes[e1 % 3];
  VyrQelTessNode* b1 = t1->nodes[e1 - 1];
  VyrQelTessNode* a2 = t2->nodes[e2 % 3];
  VyrQelTessNode* b2 = t2->nodes[e2 - 1];
  VyrQelTessTriangle* x = first->AddTriangle();
  VyrQelTessTriangle* y = first->AddTriangle();
  if (!x || !y)
    return nullptr;
  // The bridge splits the four nodes along the line between a1 and a2. Side 0 of each triangle
  // runs from a to b, against the side it is sewn to, so the bridge faces the same way as the
  // surface around it. It uses the existing nodes, which is why Grow asked for no node room.
  const VyrQelTessNode* corners1[3] = {a1, b1, a2};
  const VyrQelTessNode* corners2[3] = {a2, b2, a1};
  for (auto [triangle, nodes] : {std::pair{x, corners1}, std::pair{y, corners2}})
  {
    *triangle = VyrQelTessTriangle{};
    triangle->face = first;
    for (int k = 0; k < 3; ++k)
      triangle->nodes[k] = const_cast<VyrQelTessNode*>(nodes[k]);
    triangle->mark = static_cast<std::int32_t>(VyrQelTessTriangleMark::HoleFill);
  }
  first->ReleaseSideLookup();
  _numberOfTriangles += 2;
  x->AddInAdjacency(0, t1, e1 - 1);
  y->AddInAdjacency(0, t2, e2 - 1);
  // Side 2 is the common diagonal, a2 to a1 in one triangle and a1 to a2 in the other. Side 1 of
  // each stays open and becomes boundary.
  x->AddInAdjacency(2, y, 2);
  first->ComputeBox();

  // The rest of the loop, through the middle of the bridge's free side from b2 to a1.
  float middle[3];
  for (int k = 0; k < 3; ++k)
    middle[k] = 0.5f * (a1->xyz[k] + b2->xyz[k]);
  const double point[3] = {middle[0], middle[1], middle[2]};
  VyrQelTessFace* zipped = nullptr;
  return FillZip(point, zipped, 0) == kDone ? zipped : nullptr;
}

// Fills the band between two boundaries. A temporary bridge in the first face turns two separate
// loops into one that FillZip can follow; then the bridge is removed and built again inside the
// filling. The sides in `first` and `second` count from 0, unlike the side numbers of the boundary
// edges. `face` is set only on full success.
int VyrQelTessSupport::FillHoleBetweenBoundaries(VyrQelTessTriangleEdge& first, VyrQelTessTriangleEdge& second,
                                                 VyrQelTessFace*& face, int extraNodes)
{
  face = nullptr;
  const int i = first.side;
  const int j = second.side;
  if (!first.triangle || !first.triangle->face || i < 0 || i > 2 || !second.triangle || !second.triangle->face ||
      j < 0 || j > 2)
    return kFailed;

  // The faces' records may move while the bridge is built and the loop filled: they are kept by index.
  VyrQelTessFace* face1 = first.triangle->face;
  VyrQelTessFace* face2 = second.triangle->face;
  const auto index1 = first.triangle - face1->GetTriangles();
  const auto index2 = second.triangle - face2->GetTriangles();
  auto t1 = [&] { return face1->GetTriangles() + index1; };
  auto t2 = [&] { return face2->GetTriangles() + index2; };

  // The bridge A = (T1 i', T1 i, T2 j), B = (T2 j', T2 j, T1 i), with nodes of its own, in a face.
  auto build = [&](VyrQelTessFace* target, VyrQelTessTriangle*& a, VyrQelTessTriangle*& b) {
    // Two triangles with three nodes each need 6 nodes and 2 triangles. Making the room at once
    // keeps the pointers to both triangles and to the source nodes usable while the records are
    // added.
    target->Grow(6, 2);
    a = target->AddTriangle();
    if (!a)
    {
      Log(__LINE__, "\"Invalid NULL newtri1\"");
      return false;
    }
    b = target->AddTriangle();
    if (!b)
    {
      Log(__LINE__, "\"Invalid NULL newtri2\"");
      return false;
    }
    // The boundary triangles are fetched after the records have been added, since `target` may be
    // the very face that holds them.
    VyrQelTessTriangle* s1 = t1();
    VyrQelTessTriangle* s2 = t2();
    const VyrQelTessNode* sources[2][3] = {{s1->nodes[(i + 1) % 3], s1->nodes[i], s2->nodes[j]},
                                           {s2->nodes[(j + 1) % 3], s2->nodes[j], s1->nodes[i]}};
    VyrQelTessTriangle* bridge[2] = {a, b};
    for (int t = 0; t < 2; ++t)
    {
      *bridge[t] = VyrQelTessTriangle{};
      bridge[t]->face = target;
      bridge[t]->mark = static_cast<std::int32_t>(VyrQelTessTriangleMark::HoleFill);
      for (int k = 0; k < 3; ++k)
      {
        // The copy keeps the number of its source, so walks that compare numbers pass from the
        // surface to the bridge without a gap. The surface parameters are cleared because they
        // belong to the source's face.
        VyrQelTessNode* copy = target->AddNode();
        *copy = *sources[t][k];
        copy->uv[0] = 0.0f;
        copy->uv[1] = 0.0f;
        bridge[t]->nodes[k] = copy;
      }
    }
    target->ReleaseSideLookup();
    _numberOfTriangles += 2;
    a->AddInAdjacency(0, s1, i);
    b->AddInAdjacency(0, s2, j);
    // Side 1 is the diagonal between node i of the first triangle and node j of the second, which
    // the two bridge triangles run in opposite directions. Side 2 of each stays open for the
    // filling.
    a->AddInAdjacency(1, b, 1);
    return true;
  };

  VyrQelTessTriangle* a = nullptr;
  VyrQelTessTriangle* b = nullptr;
  if (!build(face1, a, b))
    return kInvalidData;
  const auto indexA = a - face1->GetTriangles();
  const auto indexB = b - face1->GetTriangles();
  face1->ComputeBox();
  // Node i of the first triangle is also an end of the open side of B, so it lies on the loop that
  // is to be filled.
  const double p[3] = {t1()->nodes[i]->xyz[0], t1()->nodes[i]->xyz[1], t1()->nodes[i]->xyz[2]};
  VyrQelTessFace* filling = nullptr;
  const int zipped = FillZip(p, filling, extraNodes);

  // The filling face's records may move for the second bridge: room is made before noting them.
  if (filling)
    filling->Grow(6, 2);
  a = face1->GetTriangles() + indexA;
  b = face1->GetTriangles() + indexB;
  int codeA = -1;
  int codeB = -1;
  // The triangles beyond the open sides of the temporary bridge, with their side codes, show where
  // the second bridge has to be attached. They must be read before the bridge is deleted.
  VyrQelTessTriangle* acrossA = a->GetNextAnEdgeInAdjacency(2, &codeA);
  VyrQelTessTriangle* acrossB = b->GetNextAnEdgeInAdjacency(2, &codeB);
  // The higher index goes first, so that removing one triangle cannot shift the other before its
  // turn. This happens on failure too, so the temporary bridge does not stay in the first face.
  face1->DeleteTriangle(static_cast<int>(std::max(indexA, indexB)));
  face1->DeleteTriangle(static_cast<int>(std::min(indexA, indexB)));
  _numberOfTriangles -= 2;

  if (zipped != kDone || !filling)
  {
    if (filling)
      SuppressFace(filling);
    return zipped;
  }
  // The codes start at -1, so a code that was not filled in is refused here instead of being used
  // as a side.
  if (!acrossA || !acrossB || codeA < 0 || codeA > 2 || codeB < 0 || codeB > 2)
  {
    SuppressFace(filling);
    return kFailed;
  }
  if (!build(filling, a, b))
  {
    SuppressFace(filling);
    return kInvalidData;
  }
  // The filling is sewn to the open sides of its own bridge, which closes the band.
  a->AddInAdjacency(2, acrossA, codeA);
  b->AddInAdjacency(2, acrossB, codeB);
  filling->ComputeNormals();
  filling->ComputeBox();
  // The filling takes its CAD face from the face of the second boundary, not the first.
  filling->SetFace(face2->GetFace(true));
  face = filling;
  return kDone;
}

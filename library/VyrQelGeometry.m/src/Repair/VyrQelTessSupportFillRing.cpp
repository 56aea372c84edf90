// Filling a ring of boundary edges: the thin spikes of the ring are sewn, tiny edges may be removed,
// then ears are cut one by one under an empty-circle test that relaxes over the passes, and the last
// two edges are glued. The new triangles go into a face of no CAD face.
#include "VyrQelTessSupport.h"

#include "VyrMathVector.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kRepairSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportRepair";
constexpr int kInvalidData = 3;
constexpr int kLastPass = 11;              // ear passes before giving up
constexpr double kInnerCircle = 0.99;      // squared circumradius share inside which no node may lie
constexpr double kOuterCircle = 1.0001;    // and up to which a node is tested against the ear itself
constexpr double kEarSlack = 0.01;         // barycentric slack of that test
constexpr int kNoEmptyCirclePass = 5;      // from this pass on the empty-circle test is off
constexpr double kSpikeCosine = -0.9;      // sides closer than this fold back onto each other
constexpr double kUnequalSides = 0.1;      // relative difference of spike sides that calls for a split
constexpr double kPoorQuality = 0.01;
constexpr double kFoldedNeighbours = -0.9;

int Next(int k)
{
  return (k + 1) % 3;
}

int Previous(int k)
{
  return (k + 2) % 3;
}

// Logs the fault and gives the code 3 that the ring filling returns for broken data.
int Invalid(int line, const char* text)
{
  VyrQelTraceServices::QelLogError(kRepairSource, line, text, E_FAIL);
  return kInvalidData;
}

// The 0 returned here is also the plain "no" of the tests below, so a caller can't tell an error
// from a refusal; only the log shows it.
int Refuse(int line, const char* text)
{
  VyrQelTraceServices::QelLogError(kRepairSource, line, text, E_FAIL);
  return 0;
}

// Gives null when there is no trace or it is inactive, so callers need to test one pointer only.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

// Triangle indices are compared together with the face, so equal indices in different faces don't
// match.
bool SameTriangle(const VyrQelTessBoundaryEdge* a, const VyrQelTessBoundaryEdge* b)
{
  return a->GetFace() == b->GetFace() && a->GetTriangleIndex() == b->GetTriangleIndex();
}

// The vector and length of an edge towards a point.
void Aim(VyrQelTessBoundaryEdge* edge, const double from[3], const double to[3])
{
  const VyrMathVector vector = VyrMathVector(to) - VyrMathVector(from);
  vector.GetCoord(edge->_vector);
  edge->_length = vector.Norm();
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(double v[3])
{
  VyrMathVector n(v);
  if (n.Norm() > 0.0)
    n = n / n.Norm();
  n.GetCoord(v);
}
}  // namespace

// Works on a closed ring and uses it up: on a normal end its edges are deleted, so the caller must
// not keep start. The result is 0 when the ring is closed, 3 on invalid data, otherwise the number
// of edges left over. A null face is replaced by a new one if triangles are wanted; with a face
// passed in, no nodes are copied, so the edges must already carry theirs.
int VyrQelTessSupport::FillHoleBoundary(VyrQelTessBoundaryEdge* start, VyrQelTessFace*& face, int sewMode,
                                        int createTriangles, int extraNodes)
{
  if (!start)
    return Invalid(__LINE__, "\"Invalid NULL Start\"");
  // The walk counts the edges and fills the corner data that the sew, suppress and ear tests read.
  // A null link means the ring isn't closed.
  int n = 0;
  VyrQelTessBoundaryEdge* edge = start;
  do
  {
    ComputeTriangleParams(edge);
    ++n;
    edge = edge->GetNext();
    if (!edge)
      return Invalid(__LINE__, "\"Invalid NULL edge\"");
  } while (edge != start);

  // Sewing the spikes.
  if (sewMode != 0)
  {
    // Each call removes at most one edge and lowers n, so it is repeated until nothing is small
    // enough.
    if (sewMode == 2)
      while (CanSuppressEdge(start, n, 1))
      {
      }
    // One spike is sewn per round and the search starts again, because sewing changes the
    // neighbouring corners.
    while (n >= 3)
    {
      VyrQelTessBoundaryEdge* sewn = nullptr;
      edge = start;
      // The candidate is passed by reference: the sew test may split a side, raise n and hand back
      // another edge, so the walk goes on from the candidate and not from the old edge.
      for (int visited = 0; visited < n; ++visited)
      {
        VyrQelTessBoundaryEdge* candidate = edge;
        if (IsValidSew(candidate, n))
        {
          sewn = candidate;
          break;
        }
        edge = candidate->GetNext();
        if (!edge)
          return Invalid(__LINE__, "\"Invalid NULL edge\"");
      }
      if (sewn)
      {
        // The neighbours are fetched before the two sewn edges are deleted, and start is moved off
        // them, or it would point to freed memory.
        VyrQelTessBoundaryEdge* previous = sewn->GetPrevious();
        VyrQelTessBoundaryEdge* after = sewn->GetNext();
        VyrQelTessBoundaryEdge* before = previous->GetPrevious();
        n -= 2;
        if (start == sewn || start == previous)
          start = after;
        _boundarySize -= 2;
        delete previous;
        delete sewn;
        // The corners next to the merged node have changed shape, so their data must be renewed
        // before the next search.
        ComputeTriangleParams(after);
        ComputeTriangleParams(after->GetNext());
        ComputeTriangleParams(before);
        continue;
      }
      // Small edges are tried only when no spike can be sewn; a removal may expose a new spike,
      // hence the new round.
      if (sewMode == 2 && CanSuppressEdge(start, n, 2))
        continue;
      break;
    }
  }

  bool created = false;
  // Normals, box and face data are computed only for a face created here, and on the error exits
  // too. A face passed in is not recomputed.
  auto finish = [&](int result) {
    if (created && face)
    {
      face->ComputeNormals();
      face->ComputeBox();
      face->ComputeFace();
    }
    return result;
  };

  if (n >= 3 && createTriangles != 0)
  {
    // The filling face, with copies of the ring's nodes.
    if (!face)
    {
      // Each ear takes one edge from the ring until two are left, so n edges need n - 2 triangles:
      // a ring of 6 gives 4.
      face = new VyrQelTessFace(this, nullptr, n + 3 * extraNodes, n - 2 + extraNodes, 1);
      AddFaces(1);
      _faces[_numberOfFaces++] = face;
      NoteChange();
      created = true;
      edge = start;
      for (int i = 0; i < n; ++i)
      {
        if (!edge)
          return finish(Invalid(__LINE__, "\"Invalid NULL node or edge\""));
        VyrQelTessTriangle* triangle = edge->GetTriangle();
        if (!triangle)
          return finish(Invalid(__LINE__, "\"Invalid NULL triangle\""));
        // Side k of a triangle runs from node k to node k + 1, and the ring runs against it, so a
        // ring edge starts at the node after its side number.
        VyrQelTessNode* node = face->AddNode();
        *node = *triangle->nodes[Next(edge->GetSide())];
        node->curvature = 0.0f;
        node->uv[0] = node->uv[1] = 0.0f;
        edge->SetNode(node);
        edge = edge->GetNext();
      }
      face->NoteChange();
    }

    // Ears.
    ComputeNormal(start);
    // The pass number isn't reset after a cut: once the tests are relaxed, they stay so for the
    // remaining ears.
    int pass = 0;
    while (n >= 3)
    {
      VyrQelTessBoundaryEdge* ear = nullptr;
      // The last three edges are taken without a test, since only one triangle can fill them.
      if (n != 3)
      {
        edge = start;
        // The first ear that passes is taken. The test already changes the ring data, so an
        // accepted ear must be cut.
        for (int i = 0; i < n && edge; ++i, edge = edge->GetNext())
          if (IsValidTriangle(edge, pass))
          {
            ear = edge;
            break;
          }
      }
      else
        ear = start;
      if (!ear)
      {
        // No ear passed, so the same ring is tried with weaker limits. Passes 0 to 10 are run;
        // after that the rest stays unfilled.
        if (++pass >= kLastPass)
          break;
        continue;
      }
      VyrQelTessBoundaryEdge* previous = ear->GetPrevious();
      VyrQelTessBoundaryEdge* next = ear->GetNext();
      // The ear is deleted below, so start has to move on first.
      if (start == ear)
      {
        start = next;
        if (!start)
          return finish(Invalid(__LINE__, "\"Invalid NULL Start\""));
      }
      --n;
      if (!previous)
        return finish(Invalid(__LINE__, "\"Invalid NULL suiv\""));
      VyrQelTessTriangle* triangle = face->AddTriangle();
      if (!triangle)
        return finish(Invalid(__LINE__, "\"Invalid NULL newtri\""));
      triangle->face = face;
      // With the nodes in this order, side 0 lies along the ear's edge and side 2 along the
      // previous one, which is why those two sides get neighbours below.
      triangle->nodes[0] = ear->GetNode();
      triangle->nodes[1] = next->GetNode();
      triangle->nodes[2] = previous->GetNode();
      face->ReleaseSideLookup();
      triangle->mark = static_cast<std::int32_t>(VyrQelTessTriangleMark::HoleFill);
      triangle->flags = 0;
      triangle->ClearAdjacencies();
      triangle->AddInAdjacency(0, ear->GetTriangle(), ear->GetSide());
      triangle->AddInAdjacency(2, previous->GetTriangle(), previous->GetSide());
      VyrQelTessNode* previousNode = previous->GetNode();
      previous->Init(triangle, 2);
      previous->SetNode(previousNode);
      ++_numberOfTriangles;
      // The cut replaces two boundary edges by one.
      --_boundarySize;
      delete ear;
      // With three edges left the next ear is taken untested, so its corner data isn't needed.
      if (n > 3)
      {
        ComputeTriangleParams(previous);
        ComputeTriangleParams(previous->GetNext());
      }
    }
  }

  // The end: two edges left are the two sides of one gap.
  if (n == 2)
  {
    // Both edges are read before either is deleted.
    VyrQelTessBoundaryEdge* other = start->GetNext();
    start->GetTriangle()->AddInAdjacency(start->GetSide(), other->GetTriangle(), other->GetSide());
    _boundarySize -= 2;
    delete other;
    delete start;
    return finish(0);
  }
  // Reached when the passes ran out, or when no triangles were wanted and more than two edges
  // remain. The loop relies on a deleted edge unlinking itself, and ends when one edge is its own
  // successor.
  if (n != 0)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("*** Reste: %d noeuds ***\n", n);
    VyrQelTessBoundaryEdge* current = start;
    while (current->GetNext() != current)
    {
      VyrQelTessBoundaryEdge* next = current->GetNext();
      if (!next)
        return finish(Invalid(__LINE__, "\"Invalid NULL current\""));
      delete next;
    }
    delete current;
  }
  return finish(n);
}

// Tests the corner between the previous edge and this one. It is more than a query: on success the
// previous edge is redirected across the cut and the normals at both ends are updated. The corner
// data must be up to date.
int VyrQelTessSupport::IsValidTriangle(VyrQelTessBoundaryEdge* edge, int level)
{
  if (!edge)
    return Refuse(__LINE__, "\"Invalid NULL Edge\"");
  const double radius2 = edge->_radius2;
  double inner = kInnerCircle * radius2;
  const double outer = kOuterCircle * radius2;
  // The normals may differ more with each pass: the cosine limit is 0.9 at level 0, 0.4 at level 5
  // and -0.1 at level 10.
  const double minimumCosine = 0.9 - 0.1 * level;
  const double flatness = level < 2 ? 1e-4 : (level < 4 ? 1e-5 : 1e-6);
  // With a zero bound the circle alone refuses nothing; a node near or inside it still blocks the
  // ear if it lies within the triangle.
  if (level >= kNoEmptyCirclePass)
    inner = 0.0;

  VyrQelTessBoundaryEdge* previous = edge->GetPrevious();
  // The length of the cross product is twice the ear's area. Divided by the squared circumradius
  // it no longer depends on scale: an equilateral ear gives about 2.6, a sliver nearly 0.
  VyrMathVector normal = VyrMathVector(previous->_vector) ^ VyrMathVector(edge->_vector);
  if (normal.Norm() / radius2 < flatness)
    return 0;
  normal = normal / normal.Norm();
  if (normal * VyrMathVector(edge->_normal) < minimumCosine ||
      normal * VyrMathVector(previous->_normal) < minimumCosine)
    return 0;

  // No other node of the ring inside the ear's circle, nor (near the circle) inside the ear.
  const VyrMathVector centre(edge->_centre);
  const VyrMathVector origin(edge->_start);
  const VyrMathVector along(edge->_vector);
  const VyrMathVector back = -VyrMathVector(previous->_vector);
  const double* c = edge->_coefficients;
  // The ear's own three corners are left out; in a ring of 6, three nodes are tested.
  for (VyrQelTessBoundaryEdge* other = edge->GetNext()->GetNext(); other != previous; other = other->GetNext())
  {
    if (!other)
      return Refuse(__LINE__, "\"Invalid NULL test\"");
    const VyrMathVector point(other->_start);
    const double d2 = (centre - point).SquareNorm();
    if (d2 < inner)
      return 0;
    if (d2 < outer)
    {
      // The two dot products are turned into the weights of the ear's far corners by a symmetric 2
      // by 2 matrix held in three coefficients; the third weight is what is missing to 1.
      const VyrMathVector r = point - origin;
      const double ra = r * along;
      const double rb = r * back;
      const double l1 = c[0] * ra + c[1] * rb;
      const double l2 = c[1] * ra + c[2] * rb;
      const double l3 = 1.0 - l1 - l2;
      auto within = [](double l) { return l > -kEarSlack && l < 1.0 + kEarSlack; };
      if (within(l1) && within(l2) && within(l3))
        return 0;
    }
  }

  // Accepted: the previous edge already stands for the side the cut leaves.
  Aim(previous, previous->_start, edge->GetNext()->_start);
  // The ear's normal is blended into those at the two nodes that stay, so later ears are compared
  // with the surface built so far.
  VyrQelTessBoundaryEdge* next = edge->GetNext();
  for (double* hole : {previous->_normal, next->_normal})
  {
    for (int k = 0; k < 3; ++k)
      hole[k] += normal[k];
    Normalise(hole);
  }
  return 1;
}

// Tests the spike whose tip is the start of the edge. On 1 the far ends are already merged and the
// triangles linked, and the caller must delete both sides and lower the count. Edge and count may
// change through a split.
int VyrQelTessSupport::IsValidSew(VyrQelTessBoundaryEdge*& edge, int& count)
{
  if (!edge)
    return Refuse(__LINE__, "\"Invalid NULL Edge\"");
  VyrQelTessBoundaryEdge* previous = edge->GetPrevious();
  // Sewing two sides of one triangle would make it its own neighbour.
  if (SameTriangle(previous, edge))
    return 0;
  const double cosine = edge->_dot / (edge->_length * previous->_length);
  double height2 = 1e10;
  // This is the squared distance from the end of the shorter side to the line of the other: length
  // 2 and cosine -0.8 give 4 * 0.36 = 1.44. At a cosine of 0 or more the large default stays and
  // the corner is refused.
  if (cosine < 0.0)
  {
    const double shorter = std::min(edge->_length, previous->_length);
    height2 = shorter * shorter * (1.0 - cosine * cosine);
  }
  if (cosine > kSpikeCosine && height2 > _repairTolerance2)
    return 0;

  // Both sides leave the tip with the same length.
  VyrQelTessBoundaryEdge* added = nullptr;
  bool edgeSplit = false;
  // Lengths 1.2 and 1.0 give 0.18 and call for a split; 1.05 and 1.0 give 0.05 and are merged as
  // they are.
  const double difference = std::fabs(previous->_length - edge->_length) * 2.0 / (edge->_length + previous->_length);
  if (difference > kUnequalSides)
  {
    edgeSplit = edge->_length > previous->_length;
    VyrQelTessBoundaryEdge* split = edgeSplit ? edge : previous;
    VyrQelTessBoundaryEdge* other = edgeSplit ? previous : edge->GetNext();
    // The distance counts from the start of the split edge. The edge starts at the tip, but the
    // previous one ends there: with previous 3 and edge 2 the cut lies at 1, leaving 2 up to the
    // tip.
    const double distance = edgeSplit ? previous->_length : previous->_length - edge->_length;
    if (!split || !other)
      return Refuse(__LINE__, "\"Invalid NULL split or proj\"");
    // The new node will be merged with the start of the other edge. If that is already the
    // triangle's opposite corner, the split parts would collapse.
    VyrQelTessTriangle* triangle = split->GetTriangle();
    if (!triangle || triangle->mark == -1 ||
        triangle->nodes[Previous(split->GetSide())]->number == other->GetNode()->number)
      return 0;
    added = SplitEdge(split, distance, other);
    if (!added)
      return Refuse(__LINE__, "\"Invalid NULL newbnd\"");
    ++count;
    ++_boundarySize;
    // When the edge after the tip is split, the new part is the one that starts at the tip, so it
    // becomes the side to sew.
    if (edgeSplit)
      edge = added;
    ComputeTriangleParams(split);
    ComputeTriangleParams(split->GetPrevious());
    ComputeTriangleParams(split->GetNext());
  }
  // Sewing takes two edges, and at least two must remain for the final gluing.
  if (count < 4)
    return 0;

  // The far ends of the two sides become one node, and the sides one edge.
  previous = edge->GetPrevious();
  if (CondenseNodes(previous, edge->GetNext()))
  {
    edge->GetTriangle()->AddInAdjacency(edge->GetSide(), previous->GetTriangle(), previous->GetSide());
    VyrQelTessBoundaryEdge* before = previous->GetPrevious();
    VyrQelTessBoundaryEdge* after = edge->GetNext();
    if (!before || !after || !after->GetNext())
      return Refuse(__LINE__, "\"Invalid NULL edge\"");
    // The neighbours now meet at the merged node, so their vectors must end and start there.
    Aim(before, before->_start, previous->_start);
    Aim(after, previous->_start, after->GetNext()->_start);
    return 1;
  }
  if (!added)
    return 0;
  // The merge failed: the split goes again.
  if (edge == added)
  {
    edge = added->GetNext();
    if (!edge)
      return Refuse(__LINE__, "\"Invalid NULL nxtbnd\"");
  }
  // Counters and ring go back to their state before the split. The following edge is read first,
  // because the collapse removes the added one.
  --count;
  --_boundarySize;
  VyrQelTessBoundaryEdge* following = added->GetNext();
  added->Collapse(0);
  ComputeTriangleParams(following);
  ComputeTriangleParams(following->GetNext());
  return 0;
}

// Removes at most one edge and returns 1, so callers repeat it. Start is moved if its own edge
// goes.
int VyrQelTessSupport::CanSuppressEdge(VyrQelTessBoundaryEdge*& start, int& count, int mode)
{
  if (!start)
    return Refuse(__LINE__, "\"Invalid NULL Edge\"");
  // The limits are compared with squared lengths: 4 times the squared tolerance means an edge
  // shorter than two tolerances.
  const double limit2 = mode == 1 ? _sag2 / 100.0 : 4.0 * _repairTolerance2;
  VyrQelTessBoundaryEdge* edge = start;
  do
  {
    VyrQelTessTriangle* triangle = edge->GetTriangle();
    if (!triangle)
      return Refuse(__LINE__, "\"Invalid NULL tri\"");
    VyrQelTessBoundaryEdge* previous = edge->GetPrevious();
    VyrQelTessBoundaryEdge* next = edge->GetNext();
    if (!previous || !next)
      return Refuse(__LINE__, "\"Invalid NULL edge0 or edge1\"");
    bool removable = false;
    // A triangle with two sides on the ring hangs on by its third side only; it may go when it is
    // badly shaped or its shortest side is tiny.
    if (mode == 2 && SameTriangle(edge, previous))
    {
      double deviation = 0.0;
      double quality = 0.0;
      double sides[3];
      int order[3];
      VyrQelTessFace::ComputeQuality(triangle->nodes, deviation, quality, sides, order);
      const double shortest = sides[order[0]];
      if (quality < kPoorQuality || shortest < _repairTolerance2)
      {
        if (VyrTrace* print = Print())
          print->TraPrint("CanSuppressEdge Quality: %e Rapport: %e\n", quality, shortest);
        removable = true;
      }
    }
    if (!removable)
    {
      // A short edge between two neighbours that run in opposite directions merely closes a narrow
      // slit. A neighbour of zero length gives cosine 1 and so never qualifies.
      const double lengths = previous->_length * next->_length;
      const double cosine =
        lengths > 0.0 ? (VyrMathVector(previous->_vector) * VyrMathVector(next->_vector)) / lengths : 1.0;
      if (cosine < kFoldedNeighbours && edge->_length * edge->_length < limit2)
      {
        if (VyrTrace* print = Print())
          print->TraPrint("CanSuppressEdge Sca: %e %e\n", cosine, edge->_length);
        removable = true;
      }
    }
    if (removable)
    {
      const bool wasStart = edge == start;
      // The collapse can be refused, and then the walk simply goes on. The next edge was fetched
      // beforehand because this one is gone after a success.
      if (edge->Collapse(1))
      {
        ComputeTriangleParams(next);
        ComputeTriangleParams(next->GetPrevious());
        if (wasStart)
          start = next;
        --count;
        return 1;
      }
    }
    edge = next;
    if (!edge)
      return Refuse(__LINE__, "\"Invalid NULL edge\"");
  } while (edge != start);
  return 0;
}

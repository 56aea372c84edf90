// The path of an interactive row split: each pick starts, extends, cuts back, closes or clears the
// path, and the path may run on by itself across the faces in front of it.
#include "VyrQelStSplitFaces.h"

#include "VyrMathVector.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <limits>

namespace
{
// One side of a triangle is followed when its direction is above this cosine and the other side is
// below kRivalCosine. With 0.99 and 0.96 neither side wins, since the second is too close a rival,
// and the path stops at a node instead.
constexpr double kFollowCosine = 0.98;  // about 11.5 degrees
constexpr double kRivalCosine = 0.95;   // about 18.2 degrees
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Says what growth owes its starting edge. kSideStart leaves the choice to NaturalPropagation,
// which settles it when the path holds a single edge. kSideInside makes growth all or nothing:
// edges added on the way are taken out again unless the path closes. With the other two values a
// partial path is kept.
constexpr short kSideStart = 0;
constexpr short kSideBoundary = 1;
constexpr short kSideInside = 2;

bool IsNode(const VyrQelStObject* object) { return object && object->GetDimension() == 0; }
bool IsEdge(const VyrQelStObject* object) { return object && object->GetDimension() == 1; }

// The list must not be empty, as the index would be -1.
VyrQelStObject* Last(VyrQelStListOfObjects& list) { return list[list.GetNumberOf() - 1]; }

// Works by position rather than by object. A position outside the list leaves its contents as they
// were.
void RemoveAt(VyrQelStListOfObjects& list, int position)
{
  VyrQelStListOfObjects kept(list.GetNumberOf());
  for (int i = 0; i < list.GetNumberOf(); ++i)
    if (i != position)
      kept.Add(list[i]);
  list = kept;
}

// Keeps the first `count` entries.
void Truncate(VyrQelStListOfObjects& list, int count)
{
  VyrQelStListOfObjects kept(count > 0 ? count : 1);
  kept.Add(list, 0, count);
  list = kept;
}

// A failed search and a missing face both count as no common face.
bool CommonFace(VyrQelStObject* first, VyrQelStObject* second)
{
  VyrQelStObject* face = nullptr;
  return VyrQelStudioOfMeshServices::GetCommonFace(first, second, face) == S_OK && face;
}

VyrMathVector Centre(const VyrQelStObject* object)
{
  double centre[3] = {0.0, 0.0, 0.0};
  object->GetCenter(centre);
  return VyrMathVector(centre);
}

bool HasNode(const VyrQelStEdge* edge, const VyrQelStObject* node)
{
  return edge->GetStartNode() == node || edge->GetEndNode() == node;
}

// Gives 0 when either vector has no length, so a degenerate direction fails the kFollowCosine test
// instead of dividing by zero.
double Cosine(const VyrMathVector& a, const VyrMathVector& b)
{
  const double norms = a.Norm() * b.Norm();
  return norms > 0.0 ? (a * b) / norms : 0.0;
}
}  // namespace

// Tells where an object meets the path. If it is itself an entry, index gets its place and
// positions is left untouched. Otherwise index is negative and positions receives each path index
// whose entry shares an element with the object. The values are path indexes from 0, but the
// collection itself is read from 1. Returns S_OK on contact and 1 without, so callers must compare
// with S_OK. Positions are appended, so pass an empty collection.
HRESULT VyrQelStSplitFaces::IsOnPath(VyrQelStObject* object, VyrQelStListOfObjects& path, VyrQelStFace* face,
                                     int& index, VyrRawCollint& positions)
{
  if (!object || object->GetDimension() > 1)
    return E_INVALIDARG;
  index = path.Find(object);
  if (index >= 0)
    return S_OK;
  const int n = path.GetNumberOf();
  int first = 0;
  int last = n - 1;
  // End nodes of a path with two or more entries are left out of the contact search, so a path
  // with a start node reports its first edge as position 1, not 0.
  if (n >= 2 && IsNode(path[0]))
    first = 1;
  if (n >= 2 && IsNode(path[n - 1]))
    last = n - 2;
  VyrQelStListOfObjects own(10);
  object->GetAllElements(own);
  VyrQelStListOfObjects elements(10);
  int onFace = 0;
  bool listed = false;
  for (int i = first; i <= last; ++i)
  {
    VyrQelStObject* member = path[i];
    if (!member)
      continue;
    elements.Reset();
    member->GetAllElements(elements);
    VyrQelStObject* shared = nullptr;
    for (VyrQelStObject* element : elements)
      if (own.IsIn(element))
      {
        shared = element;
        break;
      }
    if (!shared)
      continue;
    positions.Append(i);
    listed = true;
    // Two entries that meet the object through the given face are enough, and the search ends
    // there. Only the first shared element of an entry is compared with the face.
    if (face && shared == face && ++onFace == 2)
      break;
  }
  return listed ? S_OK : 1;
}

// Adds the candidates one after the other and watches for contact with the path already there.
// closed is set when a candidate joins the first edge to a later, non-adjacent one. stopped is set
// when it touches two neighbouring entries; that candidate is not added and the rest are dropped,
// but those added before it stay. A limit of 0 or more ignores contacts after that index and cuts
// the path there before the first addition; a negative limit does neither.
HRESULT VyrQelStSplitFaces::CheckPath(VyrQelStListOfObjects& path, VyrQelStListOfObjects& candidates,
                                      unsigned char& closed, unsigned char& stopped, int limit)
{
  closed = 0;
  stopped = 0;
  for (VyrQelStObject* candidate : candidates)
  {
    if (!candidate || !path[0])
      return VYR_FAIL("a candidate or the start of the path is missing");
    // Candidates already on the path are passed over without setting closed or stopped, so a
    // caller sees no growth and still gets S_OK.
    if (path.IsIn(candidate))
      continue;
    int index = -1;
    VyrRawCollint found;
    if (IsOnPath(candidate, path, nullptr, index, found) == S_OK)
    {
      VyrRawCollint positions;
      for (int k = 1; k <= found.Size(); ++k)
        if (limit < 0 || found[k] <= limit)
          positions.Append(found[k]);
      VyrQelStObject* head = path[0];
      if (head->GetDimension() > 1)
        return VYR_FAIL("the path starts on a face");
      if (positions.Size() >= 2)
      {
        const int firstPosition = positions[1];
        const int secondPosition = positions[2];
        if (IsNode(head))
        {
          // A closed path has no start node, so it goes. With [N, e1, e2, e3] and a candidate
          // touching positions 1 and 3, N is removed and the candidate is added behind e3. The
          // limit drops by one because the remaining entries have moved down one place.
          if (firstPosition == 1 && secondPosition != 2)
          {
            RemoveAt(path, 0);
            --limit;
            closed = 1;
          }
        }
        else if (firstPosition == 0 && secondPosition != 1)
          closed = 1;
        if (secondPosition == firstPosition + 1)
        {
          stopped = 1;
          return S_OK;
        }
      }
    }
    // The cut happens once, before the first addition. Left in force, the limit would cut away the
    // candidates just added.
    if (limit >= 0)
    {
      Truncate(path, limit + 1);
      limit = -1;
    }
    path.Add(candidate);
  }
  return S_OK;
}

// Returns S_OK for a loop and 1 otherwise; 1 is a success code, so SUCCEEDED would not tell them
// apart. A path with a node at either end is not a loop, even if its edges meet. Without a list,
// the operator's own _Path is tested.
HRESULT VyrQelStSplitFaces::IsLoop(VyrQelStListOfObjects* list)
{
  VyrQelStListOfObjects& path = list ? *list : *_Path;
  const int n = path.GetNumberOf();
  if (n < 3)
    return 1;
  if (!path[0] || !path[n - 1])
    return E_FAIL;
  return IsEdge(path[0]) && IsEdge(path[n - 1]) && CommonFace(path[0], path[n - 1]) ? S_OK : 1;
}

// Grows the path by one edge and calls itself for the next, one level of recursion per edge. A
// quadrangle is crossed to its opposite edge, a triangle to the side that best keeps the
// direction. It ends at a boundary, at a triangle with no clear way on, or on meeting the path
// again. A result of 1 means the growth is abandoned, and each level then removes the edge it
// added.
HRESULT VyrQelStSplitFaces::NaturalPropagation(VyrQelStListOfObjects& path, short side)
{
  const int n = path.GetNumberOf();
  if (n == 0 || !Last(path))
    return E_INVALIDARG;
  VyrQelStObject* last = Last(path);
  if (!IsEdge(last))
    return VYR_FAIL("the path of the split does not end on an edge");
  auto* edge = static_cast<VyrQelStEdge*>(last);
  VyrQelStNode* p = edge->GetStartNode();
  VyrQelStNode* q = edge->GetEndNode();
  if (!p || !q)
    return VYR_FAIL("the last edge of the split path has lost a node");
  VyrQelStListOfObjects faces(4);
  p->GetCommonFaces(q, faces, static_cast<const VyrIQelStPartition*>(nullptr));
  // Taken from the side passed in, before it can be changed below. It serves the longer path,
  // where the side is already settled.
  const HRESULT abandoned = side == kSideInside ? 1 : S_OK;

  // The face to cross.
  VyrQelStObject* crossed = nullptr;
  VyrQelStObject* before = n > 1 ? path[n - 2] : nullptr;
  if (n == 1)
  {
    if (faces.GetNumberOf() == 1)
    {
      // The edge borders one face, so growth can go one way only, and whatever length it reaches
      // is kept.
      side = kSideBoundary;
      crossed = faces[0];
    }
    else
    {
      side = kSideInside;
      VyrQelStObject* first = faces[0];
      VyrQelStObject* second = faces[1];
      if (!first || !second)
        return VYR_FAIL("a face beside the first edge of the split path is missing");
      // Prefers a quadrangle, which needs no choice of direction. With 3 sides on the first face
      // and 4 on the second, the second is crossed; with equal counts the first is.
      if (first->GetNbOfFathers() == second->GetNbOfFathers() || first->GetNbOfFathers() == 4)
        crossed = first;
      else
        crossed = second;
    }
  }
  else
  {
    // An edge without exactly two faces gives no single way on. This is the normal end at a
    // boundary, and it undoes the growth of a path begun inside.
    if (faces.GetNumberOf() != 2)
      return abandoned;
    VyrQelStListOfObjects beforeNodes(4);
    if (!before || FAILED(before->GetComposition(beforeNodes)))
      return VYR_FAIL("the element before the last edge of the path has no nodes");
    // Finds the face the path came from, to avoid going back. c is a node of the previous element
    // that is not on the last edge; a face holding both c and p has already been crossed, and the
    // one left over is next.
    VyrQelStNode* c = nullptr;
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(beforeNodes))
      if (node != p && node != q)
      {
        c = node;
        break;
      }
    VyrQelStListOfObjects beside(4);
    if (c)
      p->GetCommonFaces(c, beside, static_cast<const VyrIQelStPartition*>(nullptr));
    VyrQelStListOfObjects left(2);
    for (VyrQelStObject* face : faces)
      if (!beside.IsIn(face))
        left.Add(face);
    if (left.GetNumberOf() != 1)
      return VYR_FAIL("the last edge of the path does not lead into exactly one new face");
    crossed = left[0];
  }

  // The edge on the other side of that face.
  VyrQelStObject* next = nullptr;
  short nbSides = 0;
  VyrQelStObject** sides = crossed->GetFathers(nbSides);
  if (nbSides == 4)
  {
    int count = 0;
    for (int i = 0; sides && i < nbSides; ++i)
    {
      auto* other = static_cast<VyrQelStEdge*>(sides[i]);
      // In a quadrangle p, q, r, s the sides q-r and s-p touch the last edge, so r-s is the only
      // one left.
      if (!other || other == edge || HasNode(other, p) || HasNode(other, q))
        continue;
      next = other;
      ++count;
    }
    if (count != 1)
      return VYR_FAIL("the quadrangle crossed by the path has no single opposite edge");
  }
  else if (nbSides == 3)
  {
    VyrQelStEdge* others[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 0; sides && i < nbSides; ++i)
      if (sides[i] && sides[i] != edge)
      {
        if (count < 2)
          others[count] = static_cast<VyrQelStEdge*>(sides[i]);
        // Counts beyond two on purpose: if the last edge is not among the three sides the count
        // reaches 3 and the call fails, without writing past the array.
        ++count;
      }
    if (count != 2)
      return VYR_FAIL("the triangle crossed by the path has not two other sides");
    const VyrMathVector m = Centre(edge);
    const VyrMathVector da = Centre(others[0]) - m;
    const VyrMathVector db = Centre(others[1]) - m;
    VyrMathVector normal = da ^ db;
    if (normal.Norm() <= kEpsilon)
      return VYR_FAIL("the triangle crossed by the path is flat");
    normal.Normalize();
    VyrMathVector reference;
    if (n == 1)
    {
      double direction[3] = {0.0, 0.0, 0.0};
      edge->Direction(direction);
      const VyrMathVector u(direction);
      // The part of da at right angles to the edge, pointing into the triangle. Its length does
      // not matter, as Cosine divides it out.
      reference = (u ^ da) ^ u;
    }
    else
    {
      const VyrMathVector towards = m - Centre(before);
      // The last step of the path, laid into the plane of the triangle, so that a fold between the
      // two faces is not taken for a turn.
      reference = towards - normal * (towards * normal);
    }
    // For a first edge (0,0)-(2,0) and third node (0,2), the reference points along (0,1). The
    // side centres lie along (-1,1) and (0,1), giving 0.71 and 1, so the second side is followed.
    // An equilateral triangle gives 0.87 for both and follows neither.
    const double cosA = Cosine(reference, da);
    const double cosB = Cosine(reference, db);
    if (cosA > kFollowCosine && cosB < kRivalCosine)
      next = others[0];
    else if (cosB > kFollowCosine && cosA < kRivalCosine)
      next = others[1];
    else
    {
      // The path ends at the third node of the triangle.
      if (side == kSideInside)
        return 1;
      VyrQelStListOfObjects corners(3);
      crossed->GetComposition(corners);
      for (VyrQelStObject* corner : corners)
        if (corner != p && corner != q)
        {
          path.Add(corner);
          break;
        }
      return S_OK;
    }
  }
  else
    return VYR_FAIL("the face crossed by the path is neither a triangle nor a quadrangle");

  VyrQelStListOfObjects step(1);
  step.Add(next);
  unsigned char closed = 0;
  unsigned char stopped = 0;
  const HRESULT checked = CheckPath(path, step, closed, stopped, -1);
  // No growth, a contact with neighbouring entries and a failed check all just end the growth
  // here; none is reported as an error.
  const bool grown = path.GetNumberOf() > n;
  if (FAILED(checked) || stopped || !grown)
    return side == kSideInside ? 1 : S_OK;
  if (closed)
    return S_OK;
  const HRESULT further = NaturalPropagation(path, side);
  // Only an abandoned growth is undone. After an error the edges added so far stay on the path.
  if (further == 1)
    path.Remove(next);
  return further;
}

// Applies one pick, by the length of the path: none, one entry, or more. A pick on or beside a
// longer path cuts or extends it there, and one away from it is reached along the cheapest edges.
// Propagation and the search for the extreme nodes come last, on the changed path. Several picks
// have no effect and still return S_OK.
HRESULT VyrQelStSplitFaces::ComputePath(VyrQelStObject* picked, VyrQelStListOfObjects& path, VyrQelStFace* face,
                                        unsigned char propagate, unsigned char& ready)
{
  if (!picked || !face)
    return E_INVALIDARG;
  ready = 0;
  bool propagation = propagate && !IsNode(picked);
  unsigned char closed = 0;
  unsigned char stopped = 0;

  // The cheapest edges from the end of the path to the pick, added to the path.
  const auto extend = [&]() -> HRESULT {
    const int n = path.GetNumberOf();
    VyrQelStObject* end = Last(path);
    VyrQelStObject* start = end;
    VyrQelStObject* avoided = n >= 2 ? path[n - 2] : nullptr;
    // The search needs an edge to start from, so a path ending on a node starts from the entry
    // before it.
    if (IsNode(end))
    {
      start = n >= 2 ? path[n - 2] : nullptr;
      avoided = n >= 3 ? path[n - 3] : nullptr;
    }
    if (!IsEdge(start))
      return S_OK;
    VyrQelStListOfObjects found(10);
    double cost = 0.0;
    if (FAILED(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(static_cast<VyrQelStEdge*>(start), picked,
                                                                    avoided, found, cost)))
      return S_OK;
    // The end node is dropped only after the search has succeeded, so a failed search leaves the
    // path as it was.
    if (IsNode(end))
      path.Remove(end);
    // A picked edge goes through CheckPath with the others, so that it can close the path. A
    // picked node is added afterwards, as the new end.
    if (IsEdge(picked))
      found.Add(picked);
    if (FAILED(CheckPath(path, found, closed, stopped, -1)))
      return VYR_FAIL("the shortest edges to the pick do not continue the path");
    if (IsNode(picked))
      path.Add(picked);
    if (closed)
      propagation = false;
    return S_OK;
  };

  const int n = path.GetNumberOf();
  if (n == 0)
  {
    path.Add(picked);
    // A first edge grows even when propagate is 0. The result is not used: if growth fails or is
    // abandoned, the picked edge is still a valid start.
    if (IsEdge(picked))
      NaturalPropagation(path, kSideStart);
  }
  else if (n == 1)
  {
    VyrQelStObject* only = path[0];
    if (picked == only)
      path.Reset();
    else if (IsEdge(picked) && IsNode(only) && HasNode(static_cast<VyrQelStEdge*>(picked), only))
    {
      path.Reset();
      path.Add(picked);
    }
    else if (IsNode(picked) && IsEdge(only) && HasNode(static_cast<VyrQelStEdge*>(only), picked))
    {
      path.Reset();
      path.Add(picked);
    }
    else if (CommonFace(picked, only) && (IsEdge(only) || IsEdge(picked)))
      path.Add(picked);
    else if (IsNode(only))
    {
      // From the cheapest of the edges around the node.
      VyrQelStListOfObjects best(10);
      double bestCost = 0.0;
      bool any = false;
      short nbEdges = 0;
      VyrQelStObject** around = only->GetSons(nbEdges);
      for (int i = 0; around && i < nbEdges; ++i)
      {
        if (!IsEdge(around[i]))
          continue;
        VyrQelStListOfObjects found(10);
        double cost = 0.0;
        if (FAILED(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(static_cast<VyrQelStEdge*>(around[i]), picked,
                                                                        nullptr, found, cost)))
          continue;
        // The first edge that reaches the pick sets the cost to beat, and on equal cost the
        // earlier one stays. If none reaches it, the path keeps its single node.
        if (!any || cost < bestCost)
        {
          any = true;
          bestCost = cost;
          best = found;
        }
      }
      if (any)
      {
        if (FAILED(CheckPath(path, best, closed, stopped, -1)))
          return VYR_FAIL("the shortest edges from the node to the pick do not continue the path");
        path.Add(picked);
      }
    }
    else
      VYR_TRY(extend());
  }
  else
  {
    int index = -1;
    VyrRawCollint positions;
    const HRESULT on = IsOnPath(picked, path, face, index, positions);
    if (FAILED(on))
      return on;
    VyrQelStObject* head = path[0];
    VyrQelStObject* tail = Last(path);
    if (!head || !tail)
      return VYR_FAIL("the path has lost its first or last element");
    bool handled = false;
    if (picked == head)
    {
      path.Reset();
      handled = true;
    }
    else if (IsNode(head) && IsNode(picked) && index < 0 && positions.Size() == 1 && positions[1] == 1)
    {
      // A node next to the first edge, in the face that the start node shares with it, moves the start.
      if (!IsEdge(path[1]))
        return VYR_FAIL("the path from a start node does not go on with an edge");
      VyrQelStObject* shared = nullptr;
      if (VyrQelStudioOfMeshServices::GetCommonFace(head, path[1], shared) == S_OK && shared)
      {
        VyrQelStListOfObjects corners(4);
        shared->GetComposition(corners);
        // Taking away the start node and the two nodes of the first edge leaves one corner in a
        // quadrangle, which must be the pick. In a triangle none is left, and the pick goes on to
        // the general cases below.
        corners.Remove(head);
        VyrQelStListOfObjects edgeNodes(2);
        path[1]->GetComposition(edgeNodes);
        for (VyrQelStObject* node : edgeNodes)
          corners.Remove(node);
        if (corners.GetNumberOf() == 1)
        {
          if (corners[0] != picked)
            return VYR_FAIL("the picked node is not the corner that moves the start of the path");
          path.Replace(0, picked);
          handled = true;
        }
      }
    }
    if (!handled && on == S_OK)
    {
      const int count = path.GetNumberOf();
      // A pick on the path becomes its new end. Picking the last entry changes nothing here.
      if (index >= 0)
        Truncate(path, index + 1);
      else if (positions.Size() == 0)
        return VYR_FAIL("the pick lies on the path at no known place");
      else if (positions.Size() == 1)
      {
        const int position = positions[1];
        // Tested before the end of the path: in [N, e1, M] position 1 is next to both ends, and a
        // pick sharing a face with N restarts the path from N rather than replacing M. A pick that
        // touches only one entry in the middle changes nothing.
        if (position == 1 && IsNode(head) && CommonFace(picked, head))
        {
          path.Reset();
          path.Add(head);
          path.Add(picked);
        }
        else if (position == count - 2 && IsNode(tail))
          path.Replace(count - 1, picked);
        else if (position == count - 1)
          path.Add(picked);
      }
      else if (positions.Size() == 2 && positions[1] == 0 && positions[2] == count - 1 && count >= 3)
      {
        // The pick touches both ends and closes the path, unless they already share a face.
        if (IsLoop(&path) != S_OK)
          path.Add(picked);
      }
      else
      {
        // The trailing run of consecutive positions counts as its first position.
        int size = positions.Size();
        // Positions {0, 3, 4} shrink to size 2, so the path is cut after index 3 and the pick
        // closes it with entry 0. Positions {2, 3} shrink to size 1, and the pick follows entry 2.
        // If more than two remain, the place is unclear and the path is left alone.
        while (size >= 2 && positions[size] == positions[size - 1] + 1)
          --size;
        if (size == 1 || size == 2)
        {
          VyrQelStListOfObjects one(1);
          one.Add(picked);
          if (FAILED(CheckPath(path, one, closed, stopped, positions[size])))
            return VYR_FAIL("the pick does not continue the path at its place");
          if (closed)
            propagation = false;
        }
      }
    }
    else if (!handled && IsLoop(&path) != S_OK)
      VYR_TRY(extend());
  }

  // The result is ignored, since a path that cannot grow, such as one ending on a node, is still a
  // valid path.
  if (propagation && path.GetNumberOf() > 0)
    NaturalPropagation(path, kSideStart);
  if (path.GetNumberOf() >= 2)
  {
    // A failure here returns with ready still 0, although the path has already been changed.
    const HRESULT extremes = FindExtremeNodes(path);
    if (FAILED(extremes))
      return extremes;
  }
  ready = IsReadyToSplit(&path) == S_OK ? 1 : 0;
  return S_OK;
}

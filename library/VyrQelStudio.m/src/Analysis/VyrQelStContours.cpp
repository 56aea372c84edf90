// Contours and layers of sets of studio objects: the boundary contours of a face set as chains of
// edges or nodes, the node layers that grow inwards from them, the chaining of boundary edges into
// curves around a face partition and the grouping of objects into connected domains.
//
// Work stacks serve as sets: pushing a member again does nothing, and membership is one bit test.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Sorts sets of mesh objects into chains, layers and domains, and returns each result as one flat
// list with an array of start indices. Edges have their end nodes as fathers and faces as sons,
// and faces have their sides as fathers, so the walks here move by alternating between the two.
// Face contours are found as edge chains first, then turned into node chains, and the node layers
// grow from those. Curve sorting and domain grouping stand apart from that path but use the same
// layout: group c runs from starts[c] up to starts[c + 1], and the caller frees the array.
constexpr double kCurveAngleTolerance = 1e-6;
// Start value of the search for the smallest turning angle. The comparison is strict, so a
// candidate measured at exactly 360 is not chosen.
constexpr double kNoAngle = 360.0;

// Takes ownership of the new stack at once. A creation that succeeds but gives no stack is turned
// into E_FAIL, so callers need to test just the result before they dereference the pointer.
std::unique_ptr<VyrQelStStack> MakeStack(VyrIQelStudio* studio, HRESULT& result)
{
  VyrQelStStack* stack = nullptr;
  result = studio->CreateStack(stack);
  std::unique_ptr<VyrQelStStack> owned(stack);
  if (SUCCEEDED(result) && !owned)
    result = E_FAIL;
  return owned;
}

// A start array for the caller, who frees it with delete[].
int* HandOver(const std::vector<int>& starts)
{
  int* out = new int[starts.size()];
  std::copy(starts.begin(), starts.end(), out);
  return out;
}

// Gives null for an edge with fewer than two end nodes. The node must be an end of the edge: for a
// foreign node the answer is simply the first end.
VyrQelStObject* OtherEnd(const VyrQelStObject* edge, const VyrQelStObject* node)
{
  VyrQelStObject** ends = edge->GetFathers();
  if (!ends || edge->GetNbOfFathers() < 2)
    return nullptr;
  return ends[0] == node ? ends[1] : ends[0];
}

void ReportNonManifoldSet(VyrIQelStudio* studio)
{
  auto* error = new VyrQelError("DomainMesherERR_0005", "VyrQelStudioError");
  error->SetInformationOnErrorType(2);
  if (VyrBaseUnknown* base = studio->GetBase())
    error->Register(base);
  // Our own reference is given up whether or not the studio had a base to register the error on.
  error->Release();
}

// The walk of one boundary contour over the contour edges K of the face set F; U holds the edges
// already placed and `walks` how often each seen edge was taken.
class ContourWalk
{
public:
  // The stacks, the map and the output list are borrowed and shared by all the walks of one call,
  // so edges placed by one contour are out of reach as new edges for the next one.
  ContourWalk(VyrQelStStack& faces, VyrQelStStack& contour, VyrQelStStack& used, VyrQelMapPtrToInt& walks,
              VyrQelStListOfObjects& edges, int budget)
      : _Faces(faces), _Contour(contour), _Used(used), _Walks(walks), _Edges(edges), _Budget(budget)
  {
  }

  // Number of edges taken a second time, summed over all walks. The caller needs it to check the
  // length of the edge list.
  int WalkedTwice() const { return _WalkedTwice; }

  // Appends one closed contour to the edge list, normally with the seed last. For a triangle s, b,
  // c entered at the node shared by s and b, the walk takes b, then c, then s, and is back at its
  // first node with nothing pending.
  HRESULT Walk(VyrQelStObject* seed)
  {
    VyrQelStObject* node = StartNode(seed);
    VyrQelStObject* previous = seed;
    VyrQelStObject* firstNode = nullptr;
    // Edges seen at some node of this walk but not yet taken. The walk is complete when it is back
    // at its first node and this count is zero.
    int pending = 0;
    for (int step = 0; step < _Budget && node; ++step)
    {
      VyrQelStObject* taken = nullptr;
      const int others = Candidates(node, previous, pending, taken);
      if (others >= 2)
      {
        // With several edges to choose from, Candidates leaves just the last one found in here,
        // which is arbitrary, so it is dropped before the turn around the node decides.
        taken = nullptr;
        VYR_TRY(TurnAround(node, previous, taken));
      }
      // Reached at a dead end, where no unplaced edge other than the previous one is left, or when
      // the turn found nothing. The walk then goes back over an edge it has already seen.
      if (!taken)
        taken = LeastWalked(node);
      if (!taken)
        break;
      Take(taken, pending);
      if (!firstNode)
        firstNode = node;
      node = OtherEnd(taken, node);
      previous = taken;
      // Being back at the first node is not enough: where two loops touch at that node, edges of
      // the second loop are still pending and the walk must go on.
      if (node == firstNode && pending == 0)
        break;
    }
    return S_OK;
  }

private:
  // The walk follows the face's orientation of the seed: it starts at the seed's end node.
  VyrQelStObject* StartNode(VyrQelStObject* seed) const
  {
    VyrQelStObject** ends = seed->GetFathers();
    if (!ends || seed->GetNbOfFathers() < 2)
      return nullptr;
    // The first son that belongs to the face set decides the direction. An orientation of 1 or
    // more starts at the second end, anything else at the first.
    short n = 0;
    VyrQelStObject** sons = seed->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      if (_Faces.IsIn(sons[i]))
        return sons[i]->GetOrientation(seed) >= 1 ? ends[1] : ends[0];
    // No face of the set uses the seed, so there is no orientation to follow and the first end is
    // taken.
    return ends[0];
  }

  // The contour edges at the node not placed yet; the only one other than `previous` when there is
  // one. Returns the number of those other than `previous`.
  int Candidates(VyrQelStObject* node, VyrQelStObject* previous, int& pending, VyrQelStObject*& only)
  {
    int others = 0;
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
    {
      VyrQelStObject* edge = sons[i];
      // Placed edges are left out here; LeastWalked is what brings them back when a chain has to
      // be retraced.
      if (!_Contour.IsIn(edge) || _Used.IsIn(edge))
        continue;
      // The first sight of an edge registers it with zero walks and raises the pending count,
      // which Take lowers on the first taking. The previous edge is registered as well, since on
      // the first step it is the seed, which has not been taken yet.
      if (!_Walks.IsIn(edge))
      {
        _Walks.Add(edge, 0);
        ++pending;
      }
      if (edge != previous)
      {
        ++others;
        only = edge;
      }
    }
    return others;
  }

  // Several contour edges meet at the node: turn around it through the face set, from `previous`,
  // to the first contour edge not placed yet.
  HRESULT TurnAround(VyrQelStObject* node, VyrQelStObject* previous, VyrQelStObject*& taken) const
  {
    VyrQelStObject* current = previous;
    // The face just passed. Excluding it makes the next turn leave through the other side of the
    // current edge instead of swinging back.
    VyrQelStObject* crossed = nullptr;
    for (int turn = 0; turn < _Budget; ++turn)
    {
      VyrQelStObject* face = nullptr;
      short n = 0;
      VyrQelStObject** sons = current->GetSons(n);
      for (int i = 0; sons && i < n && !face; ++i)
        if (_Faces.IsIn(sons[i]) && sons[i] != crossed)
          face = sons[i];
      // The fan of faces ends here before an unplaced contour edge was met, so the turn has no
      // answer.
      if (!face)
        return E_UNEXPECTED;
      VyrQelStObject* next = nullptr;
      short m = 0;
      VyrQelStObject** sides = face->GetFathers(m);
      // The next edge is the other side of this face that touches the node; a face has two such
      // sides at each of its corners, and the current edge is one of them.
      for (int i = 0; sides && i < m && !next; ++i)
        if (sides[i] != current && sides[i] && sides[i]->IsAFather(node))
          next = sides[i];
      if (!next)
        return E_UNEXPECTED;
      crossed = face;
      current = next;
      // A contour edge that is already placed does not stop the turn; the search goes on through
      // the next face of the set behind it.
      if (_Contour.IsIn(current) && !_Used.IsIn(current))
      {
        taken = current;
        return S_OK;
      }
    }
    // The turn ran out of budget. The edge stays null and Walk falls back on LeastWalked.
    return S_OK;
  }

  // Back along a dangling chain: the seen edge at the node walked the fewest times.
  VyrQelStObject* LeastWalked(VyrQelStObject* node) const
  {
    VyrQelStObject* best = nullptr;
    int fewest = 0;
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
    {
      int walks = 0;
      // Edges without an entry in the map were not seen by a walk, so interior edges at the node
      // are passed over.
      if (_Walks.Lookup(sons[i], walks) < 0)
        continue;
      // On equal counts the edge listed first at the node is kept.
      if (!best || walks < fewest)
      {
        best = sons[i];
        fewest = walks;
      }
    }
    return best;
  }

  // Records one passage over an edge. Pushing it on the used stack again changes nothing, but the
  // output list must receive it once per passage, because the caller's length check counts both
  // passages of a retraced edge.
  void Take(VyrQelStObject* edge, int& pending)
  {
    int walks = 0;
    int index = -1;
    _Walks.FindOrAdd(edge, 0, index);
    _Walks.Lookup(edge, walks);
    if (walks == 0)
      --pending;
    // Counted just on the second passage. A third one lengthens the list without being counted,
    // and so upsets the caller's final check.
    if (walks == 1)
      ++_WalkedTwice;
    _Walks.ModifyValue(edge, walks + 1);
    _Used.PushTop(edge);
    _Edges.Add(edge);
  }

  VyrQelStStack& _Faces;
  VyrQelStStack& _Contour;
  VyrQelStStack& _Used;
  VyrQelMapPtrToInt& _Walks;
  VyrQelStListOfObjects& _Edges;
  // Limits both the steps of one walk and the turns around one node, so that inconsistent
  // connections cannot keep either loop running.
  int _Budget;
  int _WalkedTwice = 0;
};

// The partition around which a curve runs, chosen from its first edge.
VyrIQelStPartition* CurvePartition(VyrQelStObject* edge)
{
  // An edge inside a face partition runs around that partition. Otherwise the edge's partition
  // borders face partitions, its sons, and one of them has to be picked.
  VyrIQelStPartition* own = edge->GetPartition();
  if (own->GetDimension() == 2)
    return own;
  unsigned int n = 0;
  VyrIQelStPartition** sons = own->GetSons(n);
  if (n == 0 || !sons)
    return nullptr;
  // One neighbour, or the same one on both sides, leaves nothing to choose.
  if (n == 1 || sons[0] == sons[1])
    return sons[0];
  VyrIQelStPartition* faceOwner = nullptr;
  // An edge with a single face already has a meshed side; the owner of that face is excluded so
  // that the curve runs around the side still to be meshed.
  if (edge->GetNbOfSons() == 1)
  {
    short m = 0;
    VyrQelStObject** faces = edge->GetSons(m);
    faceOwner = faces[0]->GetPartition();
  }
  for (unsigned int i = 0; i < n; ++i)
    if (sons[i] && sons[i] != faceOwner && sons[i]->GetMeshState() != VyrQelStMeshMeshed)
      return sons[i];
  // Each neighbour is missing, owns the edge's face or is fully meshed, so there is no partition
  // for the curve to run around.
  return nullptr;
}

// Whether `second` directly follows `first` in the list, closing over its end.
bool Follows(const VyrQelStListOfObjects& list, const VyrQelStObject* first, const VyrQelStObject* second)
{
  const int a = list.Find(first);
  const int b = list.Find(second);
  if (a < 0 || b < 0)
    return false;
  const int n = list.GetNumberOf();
  // In a list A, B, C the pair (C, A) follows because the list closes on itself, while (A, C) does
  // not. In a list of two entries each one follows the other.
  return b == a + 1 || (a == n - 1 && b == 0);
}

// The leading node of a curve's first edge: the end towards which the curve runs around P.
VyrQelStObject* FirstLeadingNode(VyrQelStObject* edge, VyrIQelStPartition* around)
{
  // Both ends are read without a test here; GrowCurve turns away edges with fewer than two nodes
  // before calling.
  VyrQelStObject** ends = edge->GetFathers();
  int direction = 0;
  if (edge->GetNbOfSons() == 1)
  {
    short m = 0;
    VyrQelStObject** faces = edge->GetSons(m);
    // The curve runs against the way the one existing face uses the edge. If that face has
    // orientation 1, the direction is -1 and the curve leads to the first end.
    direction = -faces[0]->GetOrientation(edge);
  }
  else
  {
    VyrIQelStPartition* own = edge->GetPartition();
    // Without a single face to go by, the direction comes from the way the face partition uses its
    // boundary curve, combined with the order of the two nodes along that curve.
    int orientation = 0;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = around->GetFathers(n);
    for (unsigned int i = 0; fathers && i < n; ++i)
    {
      if (!fathers[i] || fathers[i]->GetDimension() != 1)
        continue;
      orientation = around->GetFatherOrientation(i);
      if (fathers[i] == own)
        break;
    }
    VyrQelStListOfObjects reference(10);
    // When an end lies on a support of dimension 0, the two ends themselves serve as the
    // reference. The first end is then followed by the second, and the partition's orientation is
    // used unchanged.
    if (ends[0]->GetSupportDimension() == 0 || ends[1]->GetSupportDimension() == 0)
    {
      reference.Add(ends[0]);
      reference.Add(ends[1]);
    }
    else
      own->GetComposition(VyrQelStTypeNode, reference);
    direction = Follows(reference, ends[0], ends[1]) ? orientation : -orientation;
  }
  return direction > 0 ? ends[1] : ends[0];
}

// The edge that continues a curve at node N: the only candidate, or the one turning least around
// the partition's reversed normal.
VyrQelStObject* NextCurveEdge(VyrQelStObject* current, VyrQelStObject* leading, VyrQelStObject* trailing,
                              VyrIQelStPartition* around, const VyrQelStListOfObjects& input,
                              const VyrQelStListOfObjects& output)
{
  VyrQelStListOfObjects candidates(10);
  VyrQelStListOfObjects freeEdges(10);
  short n = 0;
  VyrQelStObject** sons = leading->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    VyrQelStObject* edge = sons[i];
    if (edge == current || !edge->GetPartition())
      continue;
    // An edge with faces can appear once in the output. An edge without faces is still allowed a
    // second time, since a curve may pass along both sides of it.
    if (edge->GetNbOfSons() != 0 && output.IsIn(edge))
      continue;
    // The edge lies on the boundary of the face partition, or in it (a free edge of a mesh that
    // has no edge partitions, the boundary of a hole inside a domain).
    if (edge->GetPartition() != around && !edge->GetPartition()->IsASon(around))
      continue;
    candidates.Add(edge);
    if (edge->GetNbOfSons() == 0)
      freeEdges.Add(edge);
  }
  // Just the edges the caller asked to sort may continue a curve.
  candidates &= input;
  if (candidates.GetNumberOf() == 0)
  {
    candidates = freeEdges;
    candidates &= input;
  }
  if (candidates.GetNumberOf() == 1)
    return candidates[0];

  // Several edges are possible, or none. The partition's work point is moved to the node here to
  // get the support normal there, so whatever position it held before is lost.
  VyrQelPointOnSupport* work = around->GetWorkPoint();
  if (!work)
    return nullptr;
  auto* node = static_cast<VyrQelStNode*>(leading);
  work->SetCoordinates(node->GetCoordinates());
  work->LocateOnSupport(nullptr, 1);
  double normal[3] = {0.0, 0.0, 0.0};
  work->EvalDirection(normal);
  for (double& c : normal)
    c = -c;
  VyrQelStObject* best = nullptr;
  double smallest = kNoAngle;
  for (VyrQelStObject* candidate : candidates)
  {
    // A candidate without a second end has no direction to measure.
    VyrQelStObject* farEnd = OtherEnd(candidate, leading);
    if (!farEnd)
      continue;
    // The angle is measured at the shared node, between the end the curve comes from and the far
    // end of the candidate. Of two candidates at 90 and 270 degrees, the one at 90 continues the
    // curve.
    const double angle = VyrQelMath::GetAngle(node->GetCoordinates(),
                                              static_cast<VyrQelStNode*>(trailing)->GetCoordinates(),
                                              static_cast<VyrQelStNode*>(farEnd)->GetCoordinates(), normal,
                                              kCurveAngleTolerance);
    if (angle < smallest)
    {
      smallest = angle;
      best = candidate;
    }
  }
  return best;
}

// Grows one curve in `output` from its entry at `start`.
void GrowCurve(int start, VyrIQelStPartition* given, const VyrQelStListOfObjects& input,
               VyrQelStListOfObjects& output)
{
  // Local to one curve: when the caller gives no partition, each curve chooses its own from its
  // first edge and keeps it to the end.
  VyrIQelStPartition* around = given;
  VyrQelStObject* leading = nullptr;
  VyrQelStObject* firstNode = nullptr;
  // Edges without faces may be taken more than once, so a closed curve is not certain to stop by
  // itself. The limit applies to the whole output, with all earlier curves included.
  const int limit = 2 * input.GetNumberOf();
  // The loop reads the entries it appends itself: each turn handles one edge and adds its
  // successor, and it ends when nothing was added.
  for (int at = start; at < output.GetNumberOf() && output.GetNumberOf() <= limit; ++at)
  {
    VyrQelStObject* edge = output[at];
    if (!edge || !edge->GetPartition() || edge->GetNbOfFathers() < 2)
      return;
    if (!around)
      around = CurvePartition(edge);
    if (!around)
      return;
    // After the first edge, the old leading node is the one shared with the new edge, so the new
    // leading node is the opposite end.
    leading = at == start ? FirstLeadingNode(edge, around) : OtherEnd(edge, leading);
    VyrQelStObject* trailing = leading ? OtherEnd(edge, leading) : nullptr;
    if (!leading || !trailing)
      return;
    // The curve is closed once its leading node is the trailing node of its first edge. For edges
    // n0-n1, n1-n2 and n2-n0 the leading nodes are n1, n2 and n0, and the third one ends the
    // curve.
    if (at == start)
      firstNode = trailing;
    else if (leading == firstNode)
      return;
    VyrQelStObject* next = NextCurveEdge(edge, leading, trailing, around, input, output);
    if (!next)
      return;
    output.Add(next);
  }
}
}  // namespace

// Classifies the sides of the faces, then walks the contour edges until each is placed. An empty
// face set gives S_FALSE; a set without contour edges gives S_OK with a zero count and no start
// array.
HRESULT VyrQelStComputeEdgesContour(VyrIQelStudio* studio, VyrQelStListOfObjects& faces,
                                    VyrQelStListOfObjects& edges, int& count, int*& starts, unsigned char cutAtCurves,
                                    unsigned char cutAtOuterEdges)
{
  edges.Reset();
  count = 0;
  starts = nullptr;
  if (!studio)
    return E_INVALIDARG;
  if (faces.GetNumberOf() == 0)
    return S_FALSE;
  HRESULT result = S_OK;
  std::unique_ptr<VyrQelStStack> faceSet = MakeStack(studio, result);
  if (FAILED(result))
    return VYR_FAIL("the studio does not create the face stack");
  std::unique_ptr<VyrQelStStack> contour = MakeStack(studio, result);
  if (FAILED(result))
    return VYR_FAIL("the studio does not create the contour stack");
  std::unique_ptr<VyrQelStStack> used = MakeStack(studio, result);
  if (FAILED(result))
    return VYR_FAIL("the studio does not create the stack of used edges");
  // The set must be filled before the sides are examined, since an edge is classified by how many
  // of its faces are in it.
  VYR_TRY(faceSet->PushTop(faces));

  for (VyrQelStObject* face : faces)
  {
    short n = 0;
    VyrQelStObject** sides = face ? face->GetFathers(n) : nullptr;
    for (int i = 0; sides && i < n; ++i)
    {
      VyrQelStObject* edge = sides[i];
      if (contour->IsIn(edge))
        continue;
      short nbSons = 0;
      VyrQelStObject** sons = edge->GetSons(nbSons);
      int inSet = 0;
      for (int k = 0; sons && k < nbSons; ++k)
        if (faceSet->IsIn(sons[k]))
          ++inSet;
      // An edge must have one or two of its faces in the set. With three or more the contour would
      // have no definite way to continue, so the whole set is refused.
      if (nbSons == 0 || (inSet != 1 && inSet != 2))
      {
        ReportNonManifoldSet(studio);
        return E_UNEXPECTED;
      }
      // An edge with one face in the set is a true border. The two options add edges inside the
      // set: those lying on a curve, and those that also carry faces outside it, such as an edge
      // with three faces of which two are in the set.
      if (inSet == 1 || (cutAtCurves && edge->GetSupportDimension() == 1) || (cutAtOuterEdges && nbSons > inSet))
        contour->PushTop(edge);
    }
  }
  const int nbContourEdges = contour->GetNumberOfObjects();
  if (nbContourEdges == 0)
    return S_OK;

  VyrQelMapPtrToInt walks(nbContourEdges);
  std::vector<int> startList;
  startList.reserve(static_cast<std::size_t>(faces.GetNumberOf()) + 1);
  // Twice the number of contour edges is enough for a walk that passes along each of them and back
  // again.
  ContourWalk walk(*faceSet, *contour, *used, walks, edges, 2 * nbContourEdges);
  for (int i = 0; i < nbContourEdges; ++i)
  {
    VyrQelStObject* seed = (*contour)[i];
    // Already placed by an earlier contour, so it cannot start a new one.
    if (!seed || used->IsIn(seed))
      continue;
    startList.push_back(edges.GetNumberOf());
    ++count;
    const HRESULT walked = walk.Walk(seed);
    if (FAILED(walked))
    {
      // The contours found so far are closed with an end index and handed over even on failure, so
      // the caller has an array to free on this path too.
      startList.push_back(edges.GetNumberOf());
      starts = HandOver(startList);
      return walked;
    }
  }
  startList.push_back(edges.GetNumberOf());
  starts = HandOver(startList);
  // Each contour edge must be in the list once, plus once more if it was retraced. Five contour
  // edges of which one is walked out and back need six entries.
  return edges.GetNumberOf() == nbContourEdges + walk.WalkedTwice() ? S_OK : E_FAIL;
}

// Turns each closed edge chain into its chain of nodes. The input arrays are those of
// VyrQelStComputeEdgesContour, including the extra end index after the last contour.
HRESULT VyrQelStComputeNodesContour(VyrIQelStudio* studio, VyrQelStListOfObjects& edges, int count,
                                    const int* starts, VyrQelStListOfObjects& nodes, int& nodeCount,
                                    int*& nodeStarts)
{
  nodes.Reset();
  nodeCount = 0;
  nodeStarts = nullptr;
  if (!studio)
    return E_INVALIDARG;
  if (edges.GetNumberOf() == 0 || count < 1 || !starts)
    return S_FALSE;
  nodeStarts = new int[static_cast<std::size_t>(count) + 1];
  for (int c = 0; c < count; ++c)
  {
    // Recorded before the contour is examined, so an empty one keeps its place in the numbering
    // with a length of zero.
    nodeStarts[nodeCount++] = nodes.GetNumberOf();
    const int begin = starts[c];
    const int end = starts[c + 1];
    VyrQelStObject* first = edges[begin];
    if (end <= begin || !first)
      continue;
    // A contour is closed, so the node shared by its first and last edges is where the first edge
    // is entered.
    VyrQelStObject* last = edges[end - 1];
    VyrQelStObject* current = nullptr;
    short n = 0;
    VyrQelStObject** ends = first->GetFathers(n);
    for (int i = 0; ends && i < n && !current; ++i)
      if (ends[i] && ends[i]->IsASon(last))
        current = ends[i];
    if (!current)
      break;
    VyrQelStObject* previous = nullptr;
    for (int i = begin; i < end; ++i)
    {
      VyrQelStObject* edge = edges[i];
      if (!edge)
        continue;
      nodes.Add(current);
      // The same edge twice in a row means that the contour turned back at a dead end; its tip is
      // listed twice, once for each passage.
      if (edge == previous)
        nodes.Add(current);
      current = OtherEnd(edge, current);
      previous = edge;
      if (!current)
        break;
    }
    // The last edge is also the first one, so the chain does not close by itself and its final
    // node is added. A contour made of the single edge A-B gives the nodes A and B.
    if (previous == first && current)
      nodes.Add(current);
  }
  nodeStarts[nodeCount] = nodes.GetNumberOf();
  return S_OK;
}

HRESULT VyrQelStComputeContours(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& nodes,
                                int& count, int*& starts, unsigned char cutAtCurves, unsigned char cutAtOuterEdges)
{
  nodes.Reset();
  count = 0;
  starts = nullptr;
  if (!studio)
    return E_INVALIDARG;
  if (faces.GetNumberOf() == 0)
    return S_FALSE;
  VyrQelStListOfObjects edges(faces.GetNumberOf() + 10);
  int edgeCount = 0;
  int* edgeStarts = nullptr;
  const HRESULT contoured =
      VyrQelStComputeEdgesContour(studio, faces, edges, edgeCount, edgeStarts, cutAtCurves, cutAtOuterEdges);
  // Takes the array before the result is tested, because it may be set even when the contour
  // search failed.
  const std::unique_ptr<int[]> release(edgeStarts);
  if (FAILED(contoured))
    return contoured;
  // A set without a contour is a success with no nodes. Passing it on would give S_FALSE instead.
  if (edgeCount == 0 || edges.GetNumberOf() == 0)
    return S_OK;
  return VyrQelStComputeNodesContour(studio, edges, edgeCount, edgeStarts, nodes, count, starts);
}

// Layers are rings of nodes: the first holds the contour nodes, and each next one the interior
// nodes linked to the ring before it. A null table is created here and left to the caller; a given
// one is emptied and filled again.
HRESULT VyrQelStComputeLayerNodes(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, VyrQelHashPTab*& nodes,
                                  int& nbLayers, int*& layerStarts)
{
  if (nodes)
    nodes->Reset();
  nbLayers = 0;
  layerStarts = nullptr;
  if (!studio)
    return E_INVALIDARG;
  if (faces.GetNumberOf() == 0)
    return S_FALSE;

  VyrQelStListOfObjects contour(faces.GetNumberOf() + 10);
  int contourCount = 0;
  int* contourStarts = nullptr;
  // Both cut options are off, so just the outer border and the borders of holes feed the first
  // layer.
  const HRESULT contoured = VyrQelStComputeContours(studio, faces, contour, contourCount, contourStarts, 0, 0);
  delete[] contourStarts;
  if (FAILED(contoured))
    return contoured;
  // A closed set of faces has no border from which layers could start, which counts as a failure
  // here.
  if (contour.GetNumberOf() == 0)
    return VYR_FAIL("the faces have no contour");

  HRESULT result = S_OK;
  std::unique_ptr<VyrQelStStack> interior = MakeStack(studio, result);
  if (FAILED(result))
    return result;
  VyrQelStListOfObjects faceNodes(10);
  for (VyrQelStObject* face : faces)
  {
    faceNodes.Reset();
    if (face)
      face->GetComposition(faceNodes);
    interior->PushTop(faceNodes);
  }
  interior->Remove(&contour);
  // Entries of the stack can be null, so the nodes that remain are counted one by one.
  int nbInterior = 0;
  for (int i = 0; i < interior->GetNumberOfObjects(); ++i)
    if ((*interior)[i])
      ++nbInterior;

  // The contour may list a node more than once, so this is an upper limit for the table rather
  // than its exact size. The layer count is held to the same limit, which keeps the start array in
  // range.
  const int total = nbInterior + contour.GetNumberOf();
  layerStarts = new int[static_cast<std::size_t>(total) + 1];
  if (!nodes)
    nodes = new VyrQelHashPTab(total, 0);

  layerStarts[0] = 0;
  for (VyrQelStObject* node : contour)
    nodes->FindOrAdd(node);
  int begin = 0;
  VyrQelStListOfObjects linked(10);
  while (true)
  {
    // Fixed before the growth starts: what this pass appends belongs to the next layer. On a grid
    // of 5 by 5 nodes the starts are 0, 16, 24 and 25, for three layers.
    const int end = nodes->Size();
    ++nbLayers;
    layerStarts[nbLayers] = end;
    for (int i = begin; i < end; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>(nodes->Get(i));
      linked.Reset();
      node->GetLinkedNodes(linked);
      // Testing against the interior keeps the growth within the faces, and FindOrAdd ignores
      // nodes that already have a layer.
      for (VyrQelStObject* next : linked)
        if (interior->IsIn(next))
          nodes->FindOrAdd(next);
    }
    if (nodes->Size() == end || nbLayers >= total)
      break;
    begin = end;
  }
  return nodes->Size() > total ? E_FAIL : S_OK;
}

// Splits the edges into curves and rewrites the list in curve order. With a null partition, each
// curve picks the one it runs around. The list can come back longer, since an edge without faces
// may be passed twice.
HRESULT VyrQelStSortObjectsByCurves(VyrIQelStudio* studio, VyrQelStListOfObjects& edges, int& count, int*& starts,
                                    VyrIQelStPartition* partition)
{
  count = 0;
  starts = nullptr;
  if (!studio)
    return E_INVALIDARG;
  if (edges.GetNumberOf() == 0)
    return S_FALSE;
  std::vector<int> startList;
  startList.reserve(static_cast<std::size_t>(edges.GetNumberOf()) + 1);
  VyrQelStListOfObjects output(edges.GetNumberOf() + 10);
  for (VyrQelStObject* edge : edges)
  {
    // Already part of an earlier curve.
    if (output.IsInFast(edge))
      continue;
    startList.push_back(output.GetNumberOf());
    ++count;
    const int start = output.GetNumberOf();
    output.Add(edge);
    GrowCurve(start, partition, edges, output);
  }
  startList.push_back(output.GetNumberOf());
  starts = HandOver(startList);
  // Replaced just at the end, because both the loop above and GrowCurve read the input list while
  // the output grows.
  edges = output;
  return S_OK;
}

// Collects the objects of the same kind that share a father, or a son in the case of nodes.
// Nothing here filters a neighbour met through two connections, so callers should be ready for
// repeats.
HRESULT GetAllSameTypeAdjacentObjects(VyrQelStObject* object, VyrQelStListOfObjects& neighbours,
                                      unsigned char samePartition, unsigned char stopAtNonManifold)
{
  if (!object)
    return E_INVALIDARG;
  neighbours.Reset();
  VyrIQelStPartition* own = object->GetPartition();
  auto append = [&](VyrQelStObject* other) {
    if (other && other != object && (!samePartition || other->GetPartition() == own))
      neighbours.Add(other);
  };
  short n = 0;
  // An object with fewer than two fathers, such as a node, is linked through its sons: the
  // neighbours of a node are the other ends of its edges.
  if (object->GetNbOfFathers() < 2)
  {
    VyrQelStObject** sons = object->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
    {
      short m = 0;
      VyrQelStObject** ends = sons[i]->GetFathers(m);
      for (int k = 0; ends && k < m; ++k)
        append(ends[k]);
    }
    return S_OK;
  }
  VyrQelStObject** fathers = object->GetFathers(n);
  for (int i = 0; fathers && i < n; ++i)
  {
    // With this option, an edge that carries three or more faces separates them, so a domain does
    // not spread across it.
    if (stopAtNonManifold && object->GetDimension() == 2 && fathers[i]->GetNbOfSons() >= 3)
      continue;
    short m = 0;
    VyrQelStObject** sons = fathers[i]->GetSons(m);
    for (int k = 0; sons && k < m; ++k)
      append(sons[k]);
  }
  return S_OK;
}

// Groups the objects into connected domains and rewrites the list domain by domain. An empty list
// returns with a zero count and no start array.
HRESULT SortObjectsByDomains(VyrIQelStudio* studio, VyrQelStListOfObjects& objects, int& count, int*& starts,
                             unsigned char samePartition, unsigned char stopAtNonManifold)
{
  count = 0;
  starts = nullptr;
  if (!studio)
    return E_INVALIDARG;
  HRESULT result = S_OK;
  std::unique_ptr<VyrQelStStack> all = MakeStack(studio, result);
  if (FAILED(result))
    return result;
  result = all->PushTop(objects);
  if (all->GetNumberOfObjects() == 0)
    return result;
  // The stack now holds the objects, so the list can be emptied and filled again in domain order
  // at the end.
  objects.Reset();
  std::unique_ptr<VyrQelStStack> domain = MakeStack(studio, result);
  if (FAILED(result))
    return result;
  std::vector<int> startList;
  startList.reserve(static_cast<std::size_t>(all->GetNumberOfObjects()) + 1);
  VyrQelStListOfObjects neighbours(10);
  // Index of the next object whose neighbours are to be looked up. It runs on across domains, so
  // each object is expanded once.
  int expanded = 0;
  // Seeds are taken from the top of the stack downwards.
  for (int i = all->GetNumberOfObjects() - 1; i >= 0; --i)
  {
    VyrQelStObject* seed = (*all)[i];
    if (!seed || domain->IsIn(seed))
      continue;
    startList.push_back(domain->GetNumberOfObjects());
    ++count;
    domain->PushTop(seed);
    // The domain stack is both the result and the queue. Neighbours are pushed behind the objects
    // still to be expanded, and the domain is complete when the index catches up with the stack.
    for (; expanded < domain->GetNumberOfObjects(); ++expanded)
    {
      VYR_TRY(GetAllSameTypeAdjacentObjects((*domain)[expanded], neighbours, samePartition, stopAtNonManifold));
      // Just objects of the given set are taken in; those already in the domain are ignored by the
      // push.
      for (VyrQelStObject* neighbour : neighbours)
        if (all->IsIn(neighbour))
          domain->PushTop(neighbour);
    }
  }
  startList.push_back(domain->GetNumberOfObjects());
  starts = HandOver(startList);
  return objects.Add(*domain);
}

// Measures on the boundary loops of a face: snapping to nodes and to a 1D distribution, the loop
// that holds an edge, lengths along chains, walks along a loop, corners, angles of the loop and of
// split lines, and the boundary curve a point or a ray meets. Nothing here changes the studio; every
// out value starts empty (index -1, lengths and angles -1.0, pointers null), so a caller that
// ignores a failure reads an empty answer.
#include "VyrQelStMultiBlockComputation.h"

#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr double kTangentWindow = 0.001;
constexpr double kRelaxation = 0.3;   // pulls the chords of ComputeOffsetPoints toward their length
constexpr int kOffsetIterations = 3;  // of ComputeCurveAngle

// Both ends count as on the edge. A NaN abscissa fails both comparisons and is refused.
bool InRange(double abscissa, double length) { return abscissa >= 0.0 && abscissa <= length; }

// Snaps the abscissa of a meshed edge to its nearest node; E_FAIL when there is none.
HRESULT SnapRequired(VyrIQelStPartition* edge, double& abscissa, VyrQelStNode*& node)
{
  const HRESULT snapped = VyrQelStMultiBlockComputation::SnapToNearestNode(edge, abscissa, node);
  if (FAILED(snapped))
    return snapped;
  return node ? S_OK : VYR_FAIL("a meshed edge has no node to snap to");
}

// One way of a walk along a loop: from (index, abscissa) over distance, backwards (step -1) or
// forwards (+1). Fails on an element without curve and on a full turn of zero-length curves.
HRESULT Walk(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations, int index, double abscissa,
             double distance, int step, int& reached, double& position)
{
  const int n = loop.GetNumberOf();
  int k = index;
  const VyrQelTessCurve* curve = Curves::Curve(loop[k]);
  if (!curve)
    return VYR_FAIL("a walked element has no curve");
  double length = Curves::Length(curve);
  // Going forwards along the element's own direction is going up its abscissas.
  const bool up = (step > 0) == Curves::Along(orientations, k);
  // May fall off the element; the loop below then carries the excess over. Going forwards from 8
  // on an element of length 10 over distance 5 gives 13, with 2 used up on this element and 3 left
  // for the next.
  position = up ? abscissa + distance : abscissa - distance;
  double used = up ? length - abscissa : abscissa;
  double remaining = distance;
  double turn = 0.0;  // length stepped over in the current turn of the loop
  int stepped = 0;
  while (position < 0.0 || position > length)
  {
    remaining -= used;
    // The second modulo keeps the index in range when stepping back: from 0 with n = 4, -1 % 4 is
    // -1, then -1 + 4 gives 3.
    k = ((k + step) % n + n) % n;
    curve = Curves::Curve(loop[k]);
    if (!curve)
      return VYR_FAIL("a walked element has no curve");
    length = Curves::Length(curve);
    const bool upNext = (step > 0) == Curves::Along(orientations, k);
    // The walk enters an element at its near end, which is abscissa 0 or the full length depending
    // on orientation. With 3 remaining on an element of length 4, the position is 3 going up and 1
    // going down.
    position = upNext ? remaining : length - remaining;
    used = length;
    turn += length;
    // A distance longer than the loop may go round several times, so the count restarts after each
    // turn. Only a turn that used up no length stops the walk, since it would otherwise never end.
    if (++stepped == n)
    {
      if (turn <= 0.0)
        return VYR_FAIL("a full turn of the loop has no length");
      stepped = 0;
      turn = 0.0;
    }
  }
  reached = k;
  return S_OK;
}

// The walked position is a real one: a loop element with a curve, the abscissa on it.
bool IsValidPosition(VyrQelStListOfPartitions& loop, int index, double abscissa)
{
  if (index < 0 || index >= loop.GetNumberOf())
    return false;
  const VyrQelTessCurve* curve = Curves::Curve(loop[index]);
  // Also catches a NaN position, which ends the loop in Walk at once because both of its
  // comparisons are false.
  return curve && InRange(abscissa, Curves::Length(curve));
}

// The index must already be known to carry a curve, as the callers check first or learn from
// WalkAlongLoop.
VyrMathPoint PointOf(VyrQelStListOfPartitions& loop, int index, double abscissa)
{
  return Curves::PointAt(Curves::Curve(loop[index]), abscissa);
}

// An element counted in a chain length: one-dimensional with a curve.
const VyrQelTessCurve* ChainCurve(VyrIQelStPartition* element)
{
  return element && element->GetDimension() == 1 ? Curves::Curve(element) : nullptr;
}
// Walking the loop from element index one way (step -1 backwards, +1 forwards), the first element
// at whose vertex that way (its start vertex backwards, its end vertex forwards) the loop turns by
// more than the tolerance; distance grows by the length of every element passed. corner stays -1
// when no vertex of the loop turns.
HRESULT FirstCorner(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations, VyrQelTessSupport* support,
                    int index, int step, double tolerance, double walk, int& corner, double& angle,
                    double& distance)
{
  // At most n vertices are tested, one for each element, so a smooth loop ends the search after
  // one turn. The caller starts distance with the stretch from its position to the first vertex
  // that way.
  const int n = loop.GetNumberOf();
  for (int passed = 0, k = index; passed < n; ++passed)
  {
    const VyrQelTessCurve* curve = Curves::Curve(loop[k]);
    if (!curve)
      return VYR_FAIL("a loop element has no curve");
    // The vertex reached backwards is the element's own start when it runs along the loop and its
    // own end when it runs against it; forwards it is the reverse.
    const bool atStart = (step < 0) == Curves::Along(orientations, k);
    double turn = -1.0;
    VYR_TRY(VyrQelStMultiBlockComputation::ComputeLoopAngle(loop, orientations, support, k,
                                                             atStart ? 0.0 : Curves::Length(curve), walk, turn));
    // The absolute value makes the loop count as turning whichever side it bends to. With a
    // tolerance of 55, a vertex 60 degrees off straight is a corner and one 50 degrees off is
    // passed.
    if (std::abs(Curves::kStraight - turn) > tolerance)
    {
      corner = k;
      angle = turn;
      return S_OK;
    }
    k = ((k + step) % n + n) % n;
    const VyrQelTessCurve* next = Curves::Curve(loop[k]);
    if (!next)
      return VYR_FAIL("a loop element has no curve");
    // Added only after the vertex of the previous element was found straight, so at a corner the
    // distance reaches exactly to that corner.
    distance += Curves::Length(next);
  }
  return S_OK;
}
}  // namespace

// Picks the node nearest in space to the curve point at the abscissa, not the nearest along the
// curve, then replaces the abscissa by that node's projection on the curve. The abscissa must be
// on the edge on entry and is left as it was on failure.
HRESULT VyrQelStMultiBlockComputation::SnapToNearestNode(VyrIQelStPartition* edge, double& abscissa,
                                                         VyrQelStNode*& node)
{
  node = nullptr;
  if (!edge)
    return E_INVALIDARG;
  const VyrQelTessCurve* curve = Curves::Curve(edge);
  if (!curve)
    return VYR_FAIL("the edge to snap on has no curve");
  if (!InRange(abscissa, Curves::Length(curve)))
    return VYR_FAIL("the abscissa to snap is off the edge");
  const VyrMathPoint point = Curves::PointAt(curve, abscissa);
  VyrQelStListOfObjects nodes;
  VYR_TRY(VyrQelExtIStPartition1D::GetAllNodes(edge, nodes));
  if (nodes.GetNumberOf() == 0)
    return VYR_FAIL("the edge to snap on has no node");
  VyrQelStNode* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
  {
    auto* candidate = static_cast<VyrQelStNode*>(nodes[i]);
    if (!candidate)
      return VYR_FAIL("the edge lists a null node");
    // Squared distances are enough to rank the nodes. Of two equally near nodes, the first listed
    // is kept.
    const double distance = point.SquareDistanceTo(VyrMathPoint(candidate->GetCoordinates()));
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = candidate;
    }
  }
  node = best;
  double foot[3] = {};
  double projected = 0.0;
  double gap = 0.0;
  // The node is known by its coordinates only, so its abscissa has to be found by projecting it
  // back on the curve.
  curve->ClosestPoint(best->GetCoordinates(), foot, projected, gap);
  abscissa = projected;
  return S_OK;
}

// Moves the abscissa to a node of the distribution the 1D mesher would give this edge for the mesh
// size; no node is created. With nearEnds set, the result is the first node in from the closer end
// instead of the nearest node.
HRESULT VyrQelStMultiBlockComputation::SnapToDistribution(VyrIQelStPartition* edge, double meshSize,
                                                          double& abscissa, int nearEnds)
{
  if (!edge)
    return E_INVALIDARG;
  double length = 0.0;
  int nbEdges = 0;
  int minEdges = 0;
  VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, meshSize, length, nbEdges, minEdges, 0.0, 0));
  double* nodes = nullptr;
  const HRESULT distributed = VyrQelStMesher1D::NodesIsometricalDistribution(0.0, length, nbEdges + 1, nodes);
  // Takes over the array before the result is tested, so it is freed on the failure path as well.
  const std::unique_ptr<double[]> held(nodes);
  if (FAILED(distributed))
    return distributed;
  // Needs more than one element, since otherwise there is no inner node. With nodes at 0, 2, 4, 6,
  // 8 and 10, abscissa 3 goes to 2 and abscissa 7 goes to 8; 5 is exactly in the middle and falls
  // through to the nearest-node search.
  if (nearEnds && nbEdges > 1 && length - abscissa > abscissa)
    abscissa = nodes[1];
  else if (nearEnds && nbEdges > 1 && abscissa > length - abscissa)
    abscissa = nodes[nbEdges - 1];
  else
  {
    int nearest = 0;
    // The comparison lets a later node win a tie: with nodes at 4 and 6, abscissa 5 goes to 6.
    for (int k = 1; k <= nbEdges; ++k)
      if (std::abs(nodes[k] - abscissa) <= std::abs(nodes[nearest] - abscissa))
        nearest = k;
    abscissa = nodes[nearest];
  }
  return distributed;
}

// Finds the edge by scanning the face's contours, where the first occurrence wins. The position
// counts from the start of its own loop, so it indexes the returned loop directly. The loop and
// its orientations are filled only when both are asked for; passing null for them gives just the
// two indices.
HRESULT VyrQelStMultiBlockComputation::GetLoopOfCurve(VyrIQelStPartition* edge, VyrIQelStPartition* face,
                                                      int& position, int& loopIndex,
                                                      VyrQelStListOfPartitions* loop,
                                                      VyrRawCollint* orientations)
{
  position = -1;
  loopIndex = -1;
  if (loop)
    loop->Reset();
  if (orientations)
    orientations->RemoveAll();
  if (!edge || !face || edge->GetDimension() != 1 || face->GetDimension() != 2)
    return E_INVALIDARG;
  VyrQelStListOfPartitions contours;
  int* starts = nullptr;
  const int nbLoops = face->GetContours(contours, starts, 1);
  const std::unique_ptr<int[]> held(starts);
  if (!starts || nbLoops <= 0)
    return VYR_FAIL("the face has no boundary loop");
  for (int l = 0; l < nbLoops; ++l)
    for (int k = starts[l]; k < starts[l + 1]; ++k)
    {
      if (contours[k] != edge)
        continue;
      position = k - starts[l];
      loopIndex = l;
      if (loop && orientations)
        for (int m = starts[l]; m < starts[l + 1]; ++m)
        {
          loop->Add(contours[m]);
          orientations->Append(face->GetFatherOrientation(static_cast<unsigned int>(m)));
        }
      return S_OK;
    }
  return VYR_FAIL("the edge is on no loop of the face");
}

// The flag is 1 from the start and drops to 0 only when the exported partition is an edge with
// exactly one son. A failure therefore leaves it at 1.
HRESULT VyrQelStMultiBlockComputation::IsSharedCurve(VyrIQelStPartition* partition, unsigned char& flag)
{
  flag = 1;
  if (!partition)
    return E_INVALIDARG;
  auto* exported = static_cast<VyrIQelStPartition*>(partition->GetExported());
  if (!exported)
    return VYR_FAIL("the partition has no exported partition");
  if (exported->GetDimension() == 1 && exported->GetNumberOfSons() == 1)
    flag = 0;
  return S_OK;
}

// One element that is not an edge with a curve fails the whole sum and leaves -1.0, never a
// partial length. An empty chain has length 0.
HRESULT VyrQelStMultiBlockComputation::ComputeChainLength(VyrQelStListOfPartitions& chain, double& length)
{
  length = -1.0;
  double total = 0.0;
  for (VyrIQelStPartition* element : chain)
  {
    const VyrQelTessCurve* curve = ChainCurve(element);
    if (!curve)
      return VYR_FAIL("a chain element is not an edge with a curve");
    total += Curves::Length(curve);
  }
  length = total;
  return S_OK;
}

// Measures between two positions without passing over the ends of the chain, even when the chain
// is a closed loop. The sense is 1 when the second position comes later in the chain and -1 when
// it comes earlier. In that second case the caller's indices and abscissas come back swapped.
HRESULT VyrQelStMultiBlockComputation::ComputeLengthAlongChain(VyrQelStListOfPartitions& chain,
                                                               VyrRawCollint& orientations, int* indices,
                                                               double* abscissas, double& length, int& sense)
{
  length = -1.0;
  sense = 0;
  if (!indices || !abscissas)
    return E_INVALIDARG;
  const int n = chain.GetNumberOf();
  if (indices[0] < 0 || indices[0] >= n || indices[1] < 0 || indices[1] >= n)
    return VYR_FAIL("a position is off the chain");
  if (indices[0] == indices[1])
  {
    // On one element the length is the plain difference, but the sense depends on orientation:
    // going from 2 to 5 gives length 3 and sense 1 along the chain, sense -1 against it. Equal
    // abscissas give sense 1.
    const bool along = Curves::Along(orientations, indices[0]);
    length = std::abs(abscissas[1] - abscissas[0]);
    sense = (along && abscissas[1] >= abscissas[0]) || (!along && abscissas[0] >= abscissas[1]) ? 1 : -1;
    return S_OK;
  }
  sense = 1;
  if (indices[1] < indices[0])
  {
    std::swap(indices[0], indices[1]);
    std::swap(abscissas[0], abscissas[1]);
    sense = -1;
  }
  double total = 0.0;
  // The first element counts from the position to its far end, the last from its near end to the
  // position, and those between in full. For lengths 10, 4 and 6, all along the chain, from 7 on
  // the first to 1 on the third is 3 + 4 + 1 = 8.
  for (int k = indices[0]; k <= indices[1]; ++k)
  {
    const VyrQelTessCurve* curve = ChainCurve(chain[k]);
    if (!curve)
      return VYR_FAIL("a chain element is not an edge with a curve");
    const double elementLength = Curves::Length(curve);
    const bool along = Curves::Along(orientations, k);
    if (k == indices[0])
      total += along ? elementLength - abscissas[0] : abscissas[0];
    else if (k == indices[1])
      total += along ? abscissas[1] : elementLength - abscissas[1];
    else
      total += elementLength;
  }
  length = total;
  return S_OK;
}

// Measures from the chain's start (side 1) or to its end (side -1) by making that end the second
// position of ComputeLengthAlongChain. For lengths 10 and 4, the second running against the chain,
// abscissa 1 on the second gives 13 for side 1 and 1 for side -1.
HRESULT VyrQelStMultiBlockComputation::ComputeLengthFromChainEnd(VyrQelStListOfPartitions& chain,
                                                                 VyrRawCollint& orientations, int index,
                                                                 double abscissa, int side, double& length)
{
  length = -1.0;
  const int n = chain.GetNumberOf();
  if (index < 0 || index >= n || (side != 1 && side != -1))
    return E_INVALIDARG;
  const VyrQelTessCurve* curve = ChainCurve(chain[index]);
  if (!curve)
    return VYR_FAIL("the position's element is not an edge with a curve");
  if (!InRange(abscissa, Curves::Length(curve)))
    return E_INVALIDARG;
  const int end = side == 1 ? 0 : n - 1;
  const VyrQelTessCurve* endCurve = ChainCurve(chain[end]);
  if (!endCurve)
    return VYR_FAIL("the chain's end element is not an edge with a curve");
  const bool along = Curves::Along(orientations, end);
  const double endLength = Curves::Length(endCurve);
  int indices[2] = {};
  double abscissas[2] = {};
  if (side == 1)
  {
    indices[0] = 0;
    // The chain starts at the first element's abscissa 0, or at its full length if the element
    // runs against the chain.
    abscissas[0] = along ? 0.0 : endLength;
    indices[1] = index;
    abscissas[1] = abscissa;
  }
  else
  {
    indices[0] = index;
    abscissas[0] = abscissa;
    indices[1] = end;
    abscissas[1] = along ? endLength : 0.0;
  }
  // The positions are already in chain order or on one element, so the sense says nothing the
  // caller needs.
  int sense = 0;
  return ComputeLengthAlongChain(chain, orientations, indices, abscissas, length, sense);
}

// The inverse of ComputeLengthFromChainEnd: turns a length from the start (side 1) or from the end
// (side -1) into an element and an abscissa on it.
HRESULT VyrQelStMultiBlockComputation::LocateOnChain(double length, int side, VyrQelStListOfPartitions& chain,
                                                     VyrRawCollint& orientations, int& index, double& abscissa)
{
  index = -1;
  abscissa = -1.0;
  if (side != 1 && side != -1)
    return E_INVALIDARG;
  const int n = chain.GetNumberOf();
  double total = 0.0;
  for (int k = 0; k < n; ++k)
  {
    const VyrQelTessCurve* curve = ChainCurve(chain[k]);
    if (!curve)
      break;
    total += Curves::Length(curve);
  }
  if (length < 0.0 || length > total)
    return E_INVALIDARG;
  double accumulated = 0.0;
  for (int step = 0; step < n; ++step)
  {
    const int k = side == 1 ? step : n - 1 - step;
    const VyrQelTessCurve* curve = ChainCurve(chain[k]);
    if (!curve)
      return VYR_FAIL("a chain element is not an edge with a curve");
    const double elementLength = Curves::Length(curve);
    // The strict comparison leaves a length that falls on a shared vertex on the element met
    // first: with lengths 10 and 4 and side 1, length 10 gives abscissa 10 on the first element,
    // not 0 on the second.
    if (accumulated + elementLength < length)
    {
      accumulated += elementLength;
      continue;
    }
    const double rest = length - accumulated;
    const bool along = Curves::Along(orientations, k);
    // The rest is counted from the end where the walk enters the element. That is abscissa 0 when
    // side and orientation agree, otherwise the far end. For lengths 10 and 4 with side 1, length
    // 13 leaves 3, which is abscissa 3 along the chain and 1 against it.
    const double found = (side == 1) == along ? rest : elementLength - rest;
    if (!InRange(found, elementLength))
      return VYR_FAIL("the located abscissa is off its element");
    index = k;
    abscissa = found;
    return S_OK;
  }
  // Reached by an empty chain asked for length 0, which passes the range test above.
  return VYR_FAIL("the length reaches past the chain");
}

// The straight distance in space between two curve points, not a length along the boundary. Both
// arrays must hold two entries, and the edges need not belong to one loop.
HRESULT VyrQelStMultiBlockComputation::ComputePointDistance(VyrIQelStPartition* const* edges,
                                                            const double* abscissas, double& distance)
{
  distance = -1.0;
  if (!edges || !abscissas || !edges[0] || !edges[1])
    return E_INVALIDARG;
  VyrMathPoint points[2];
  for (int k = 0; k < 2; ++k)
  {
    const VyrQelTessCurve* curve = ChainCurve(edges[k]);
    if (!curve)
      return VYR_FAIL("a distance end is not an edge with a curve");
    if (!InRange(abscissas[k], Curves::Length(curve)))
      return E_INVALIDARG;
    points[k] = Curves::PointAt(curve, abscissas[k]);
  }
  distance = points[0].DistanceTo(points[1]);
  return S_OK;
}

// Walks the same distance both ways from one position. With snap set, the start is moved to a node
// first if its element is meshed, and the caller's abscissa changes with it. Each end is then
// snapped on the element it landed on, so the distance really covered may differ from the one
// asked for.
HRESULT VyrQelStMultiBlockComputation::WalkAlongLoop(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                                                     int index, double& abscissa, double distance, int snap,
                                                     VyrQelStNode*& node, int& backwardIndex,
                                                     double& backwardAbscissa, VyrQelStNode*& backwardNode,
                                                     int& forwardIndex, double& forwardAbscissa,
                                                     VyrQelStNode*& forwardNode)
{
  node = nullptr;
  backwardIndex = forwardIndex = -1;
  backwardAbscissa = forwardAbscissa = -1.0;
  backwardNode = forwardNode = nullptr;
  if (index < 0 || index >= loop.GetNumberOf())
    return VYR_FAIL("the walk starts off the loop");
  if (!Curves::Curve(loop[index]))
    return VYR_FAIL("the walk starts on an element without curve");
  // Has to come before the walks, so that both start from the snapped position.
  if (snap && Curves::IsMeshed(loop[index]))
    VYR_TRY(SnapRequired(loop[index], abscissa, node));

  int back = -1;
  double backAt = -1.0;
  VYR_TRY(Walk(loop, orientations, index, abscissa, distance, -1, back, backAt));
  int ahead = -1;
  double aheadAt = -1.0;
  VYR_TRY(Walk(loop, orientations, index, abscissa, distance, 1, ahead, aheadAt));
  if (!IsValidPosition(loop, back, backAt) || !IsValidPosition(loop, ahead, aheadAt))
    return VYR_FAIL("the walk ends off the loop");
  if (snap && Curves::IsMeshed(loop[back]))
    VYR_TRY(SnapRequired(loop[back], backAt, backwardNode));
  if (snap && Curves::IsMeshed(loop[ahead]))
    VYR_TRY(SnapRequired(loop[ahead], aheadAt, forwardNode));
  // Indices and abscissas are handed out only once both ways have succeeded, so a caller never
  // reads one side without the other.
  backwardIndex = back;
  backwardAbscissa = backAt;
  forwardIndex = ahead;
  forwardAbscissa = aheadAt;
  return S_OK;
}

// Finds the nearest corner each way from a position, with the length along the loop to it and the
// angle there. On a loop with a single corner both answers name the same vertex, and the two
// lengths add up to the whole loop.
HRESULT VyrQelStMultiBlockComputation::FindStraightSide(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                                                        VyrQelTessSupport* support, int index, double abscissa,
                                                        double angleTolerance, double walk, int& backwardIndex,
                                                        VyrIQelStPartition*& backwardVertex, double& backwardLength,
                                                        double& backwardAngle, int& forwardIndex,
                                                        VyrIQelStPartition*& forwardVertex, double& forwardLength,
                                                        double& forwardAngle)
{
  backwardIndex = forwardIndex = -1;
  backwardVertex = forwardVertex = nullptr;
  backwardLength = forwardLength = backwardAngle = forwardAngle = -1.0;
  if (!support)
    return E_INVALIDARG;
  const int n = loop.GetNumberOf();
  if (index < 0 || index >= n || !Curves::Curve(loop[index]))
    return VYR_FAIL("the position has no curve");
  const double length = Curves::Length(Curves::Curve(loop[index]));
  const bool along = Curves::Along(orientations, index);

  // The corners behind and ahead: the first vertex of each way where the loop turns.
  int back = -1;
  double backAngle = -1.0;
  // The stretch from the position back to the first vertex. At abscissa 3 on an element of length
  // 10 running along the loop, behind starts at 3 and ahead at 7. If the vertex behind is straight
  // and the element before it has length 5, behind grows to 8.
  double behind = along ? abscissa : length - abscissa;
  VYR_TRY(FirstCorner(loop, orientations, support, index, -1, angleTolerance, walk, back, backAngle, behind));
  int front = -1;
  double frontAngle = -1.0;
  double ahead = along ? length - abscissa : abscissa;
  VYR_TRY(FirstCorner(loop, orientations, support, index, 1, angleTolerance, walk, front, frontAngle, ahead));

  // Both corners are required; with one missing, no side is reported.
  if (back < 0 || front < 0)
    return VYR_FAIL("the loop has no corner on one side of the position");
  if (!InRange(abscissa, length))
    return VYR_FAIL("the position is off its element");
  backwardIndex = back;
  backwardLength = behind;
  backwardAngle = backAngle;
  forwardIndex = front;
  forwardLength = ahead;
  forwardAngle = frontAngle;
  unsigned int nbEnds = 0;
  // The first father is taken as the element's own start and the second as its end, so orientation
  // decides which lies behind. An element without exactly two fathers leaves the vertex null
  // although the call succeeds; callers must test it.
  if (VyrIQelStPartition** ends = loop[back]->GetFathers(nbEnds); ends && nbEnds == 2)
    backwardVertex = Curves::Along(orientations, back) ? ends[0] : ends[1];
  if (VyrIQelStPartition** ends = loop[front]->GetFathers(nbEnds); ends && nbEnds == 2)
    forwardVertex = Curves::Along(orientations, front) ? ends[1] : ends[0];
  return S_OK;
}

// The angle at a loop position between the points reached by walking the distance forwards and
// backwards. The distance sets how local the answer is: a short walk sees only the vertex, a
// longer one evens out small bends.
HRESULT VyrQelStMultiBlockComputation::ComputeLoopAngle(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                                                        VyrQelTessSupport* support, int index, double abscissa,
                                                        double distance, double& angle)
{
  angle = -1.0;
  if (!support)
    return E_INVALIDARG;
  if (index < 0 || index >= loop.GetNumberOf() || !Curves::Curve(loop[index]))
    return VYR_FAIL("the position has no curve");
  // WalkAlongLoop snaps its abscissa in place; the copy keeps the caller's position unchanged.
  double at = abscissa;
  VyrQelStNode* node = nullptr;
  int back = -1, ahead = -1;
  double backAt = -1.0, aheadAt = -1.0;
  VyrQelStNode* backNode = nullptr;
  VyrQelStNode* aheadNode = nullptr;
  VYR_TRY(WalkAlongLoop(loop, orientations, index, at, distance, 1, node, back, backAt, backNode, ahead, aheadAt,
                        aheadNode));
  const VyrMathPoint P = PointOf(loop, index, at);
  const VyrMathPoint behind = PointOf(loop, back, backAt);
  // Despite its name, this is the point ahead on the loop; behind is the one reached backwards.
  const VyrMathPoint before = PointOf(loop, ahead, aheadAt);
  VYR_TRY(Curves::CheckDirections(P, behind, before));
  angle = Curves::Angle(support, P, before, behind);
  return S_OK;
}

// Both ends must be on this loop, but the angles are those at the end (i, a) only. For the other
// end, call again with the two positions exchanged.
HRESULT VyrQelStMultiBlockComputation::ComputeSplitAngles(VyrQelStListOfPartitions& loop,
                                                          VyrRawCollint& orientations, VyrQelTessSupport* support,
                                                          int i, double a, int j, double b, double distance,
                                                          double& angle1, double& angle2)
{
  angle1 = angle2 = -1.0;
  if (!support)
    return E_INVALIDARG;
  const int n = loop.GetNumberOf();
  if (i < 0 || i >= n || j < 0 || j >= n || !Curves::Curve(loop[i]) || !Curves::Curve(loop[j]))
    return VYR_FAIL("a line end has no curve");
  return Curves::SplitAngles(loop, orientations, support, i, a, loop[j], b, distance, angle1, angle2);
}

// Measures how a line divides the loop's angle at its near end. The far end is given as an edge
// and abscissa, so it need not be on the loop passed in.
HRESULT VyrQelStLoopCurves::SplitAngles(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                                        VyrQelTessSupport* support, int index, double abscissa,
                                        VyrIQelStPartition* far, double farAbscissa, double distance,
                                        double& angle1, double& angle2)
{
  angle1 = angle2 = -1.0;
  const VyrQelTessCurve* farCurve = Curve(far);
  if (!support || !farCurve)
    return VYR_FAIL("the far end of the line has no curve");
  VyrQelStNode* node = nullptr;
  int back = -1, ahead = -1;
  double backAt = -1.0, aheadAt = -1.0;
  VyrQelStNode* backNode = nullptr;
  VyrQelStNode* aheadNode = nullptr;
  // The walk may move abscissa to a node, and this parameter is a copy. The near point must be
  // taken after it, so that the line and both loop points start from the same place.
  VYR_TRY(VyrQelStMultiBlockComputation::WalkAlongLoop(loop, orientations, index, abscissa, distance, 1, node, back,
                                                       backAt, backNode, ahead, aheadAt, aheadNode));
  // The far end is snapped like the near one, so on meshed edges the angle is that of a line
  // between two nodes.
  if (IsMeshed(far))
  {
    VyrQelStNode* farNode = nullptr;
    VYR_TRY(SnapRequired(far, farAbscissa, farNode));
  }
  const VyrMathPoint P = PointOf(loop, index, abscissa);
  const VyrMathPoint R = PointAt(farCurve, farAbscissa);
  const VyrMathPoint behind = PointOf(loop, back, backAt);
  const VyrMathPoint before = PointOf(loop, ahead, aheadAt);
  VYR_TRY(CheckDirections(P, behind, before));
  // The line gives a single direction, so its far point fills both places.
  VYR_TRY(CheckDirections(P, R, R));
  const VyrMathVector normal = NormalAt(support, P);
  // The first angle lies between the line and the loop behind, the second between the loop ahead
  // and the line. They share the line as a side, and together they span the angle that
  // ComputeLoopAngle takes at this position.
  angle1 = VyrQelMath::GetAngle(P.Data(), R.Data(), behind.Data(), normal.Data(), kAngleTolerance);
  angle2 = VyrQelMath::GetAngle(P.Data(), before.Data(), R.Data(), normal.Data(), kAngleTolerance);
  return S_OK;
}

// The angle of a single edge at one of its points, measured without looking at the neighbouring
// elements of a loop. On a meshed edge the abscissa is moved to the nearest node, which is also
// handed back.
HRESULT VyrQelStMultiBlockComputation::ComputeCurveAngle(VyrIQelStPartition* edge, int sense,
                                                         VyrQelTessSupport* support, double& abscissa,
                                                         double distance, double& angle, VyrQelStNode*& node)
{
  angle = -1.0;
  node = nullptr;
  if (!edge || !support)
    return E_INVALIDARG;
  const VyrQelTessCurve* curve = Curves::Curve(edge);
  if (!curve || !InRange(abscissa, Curves::Length(curve)))
    return VYR_FAIL("the curve point is off the edge");
  if (Curves::IsMeshed(edge))
    VYR_TRY(SnapRequired(edge, abscissa, node));
  const VyrMathPoint P = Curves::PointAt(curve, abscissa);
  // First guesses, one distance away along the curve on each side. ComputeOffsetPoints needs them
  // as input, since it corrects from the chords it is given.
  VyrMathPoint after = Curves::PointAt(curve, abscissa + distance);
  VyrMathPoint before = Curves::PointAt(curve, abscissa - distance);
  VYR_TRY(ComputeOffsetPoints(edge, abscissa, P.Data(), after.Data(), before.Data(), distance, kOffsetIterations));
  // The sense chooses which point comes first and so from which side the angle is read; any value
  // other than 1 gives the reversed order.
  angle = sense == 1 ? Curves::Angle(support, P, after, before) : Curves::Angle(support, P, before, after);
  return S_OK;
}

// Shifts the two points along the curve so that their straight distance to P comes closer to the
// distance asked for. Both arrays are read as well as written, so they must hold starting points;
// with no iterations they stay as given.
HRESULT VyrQelStMultiBlockComputation::ComputeOffsetPoints(VyrIQelStPartition* edge, double abscissa,
                                                           const double P[3], double after[3], double before[3],
                                                           double distance, int iterations)
{
  if (!edge || !P || !after || !before)
    return E_INVALIDARG;
  const VyrQelTessCurve* curve = Curves::Curve(edge);
  if (!curve)
    return VYR_FAIL("the edge has no curve");
  const VyrMathPoint origin(P);
  const bool meshed = Curves::IsMeshed(edge);
  for (int iteration = 0; iteration < iterations; ++iteration)
  {
    const double chordBefore = origin.DistanceTo(VyrMathPoint(before));
    const double chordAfter = origin.DistanceTo(VyrMathPoint(after));
    // Each pass starts again from the full distance and corrects it by the last chord alone, so
    // corrections do not pile up. With distance 1 and a chord of 0.9, the next step along the
    // curve is 1 + 0.3 * 0.1 = 1.03. On a straight stretch the chord equals the distance and
    // nothing moves.
    double sBefore = abscissa - (distance + kRelaxation * (distance - chordBefore));
    double sAfter = abscissa + distance + kRelaxation * (distance - chordAfter);
    if (meshed)
    {
      // Snapping refuses an abscissa off the edge, so on a meshed edge a point too close to an end
      // makes the whole call fail. The node itself is not used, only the snapped abscissa.
      VyrQelStNode* node = nullptr;
      VYR_TRY(SnapRequired(edge, sBefore, node));
      VYR_TRY(SnapRequired(edge, sAfter, node));
    }
    Curves::PointAt(curve, sBefore).GetCoord(before);
    Curves::PointAt(curve, sAfter).GetCoord(after);
  }
  return S_OK;
}

// Compares the directions of two loops at one position each. Unlike the other angles here, this
// one starts as straight, so a failed call reads as no turn.
HRESULT VyrQelStMultiBlockComputation::ComputeTangentAngle(const int* indices, const double* abscissas,
                                                           VyrQelStListOfPartitions& loop1,
                                                           VyrQelStListOfPartitions& loop2,
                                                           VyrRawCollint& orientations1,
                                                           VyrRawCollint& orientations2, double& angle)
{
  angle = Curves::kStraight;
  if (!indices || !abscissas || indices[0] < 0 || indices[0] >= loop1.GetNumberOf() || indices[1] < 0 ||
      indices[1] >= loop2.GetNumberOf())
    return E_INVALIDARG;
  VyrQelStListOfPartitions* loops[2] = {&loop1, &loop2};
  VyrRawCollint* orientations[2] = {&orientations1, &orientations2};
  VyrMathVector tangents[2];
  for (int k = 0; k < 2; ++k)
  {
    const VyrQelTessCurve* curve = ChainCurve((*loops[k])[indices[k]]);
    if (!curve)
      return VYR_FAIL("a tangent's element is not an edge with a curve");
    curve->GetTangent(abscissas[k], tangents[k].Data(), kTangentWindow, 0);
    // Turns the tangent into the loop's direction of travel, so that the result does not depend on
    // how each edge was drawn.
    if (!Curves::Along(*orientations[k], indices[k]))
      tangents[k] = -tangents[k];
  }
  // The sign is reversed so that two tangents pointing the same way give 180 degrees,
  // perpendicular ones 90 and opposite ones 0. The clamp is needed because rounding can push the
  // product just past 1, where acos returns NaN.
  const double cosine = std::clamp(-(tangents[0] * tangents[1]), -1.0, 1.0);
  angle = std::acos(cosine) * 180.0 / std::numbers::pi;
  return S_OK;
}

// Elements that are not edges with a curve are passed over. The call succeeds even when nothing
// was found, so the caller has to test the index or the partition.
HRESULT VyrQelStMultiBlockComputation::FindClosestCurve(const double point[3], VyrQelStListOfPartitions& partitions,
                                                        int& index, double& abscissa, double& distance,
                                                        VyrQelStNode*& node, VyrIQelStPartition*& partition)
{
  index = -1;
  abscissa = distance = -1.0;
  node = nullptr;
  partition = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k < partitions.GetNumberOf(); ++k)
  {
    VyrIQelStPartition* element = partitions[k];
    const VyrQelTessCurve* curve = ChainCurve(element);
    if (!curve)
      continue;
    double foot[3] = {};
    double at = 0.0;
    double gap = 0.0;
    curve->ClosestPoint(point, foot, at, gap);
    // Written as a negation so that a NaN gap is skipped too. Equal gaps keep the earlier element.
    if (!(gap < best))
      continue;
    VyrQelStNode* snapped = nullptr;
    // An element that cannot be snapped is given up before anything is recorded, so the best
    // answer so far stays whole.
    if (Curves::IsMeshed(element) && FAILED(SnapRequired(element, at, snapped)))
      continue;
    best = gap;
    index = k;
    node = snapped;
    abscissa = at;
    // The gap from the point to the curve itself, taken before snapping; on a meshed edge the
    // returned abscissa is that of the node and may lie farther away.
    distance = gap;
    partition = element;
  }
  return S_OK;
}

// Looks for the boundary curves that a ray from the origin meets, by cutting their polylines with
// a plane. With nearest unset, the first hit in list order ends the search, even if a later curve
// is closer.
HRESULT VyrQelStMultiBlockComputation::CastRay(VyrQelStListOfPartitions& partitions, const double origin[3],
                                               const double normal[3], const double direction[3],
                                               double minDistance, int& index, double& abscissa, double& distance,
                                               int nearest)
{
  index = -1;
  abscissa = distance = -1.0;
  if (partitions.GetNumberOf() == 0)
    return E_INVALIDARG;
  const VyrMathPoint O(origin);
  const VyrMathVector D(direction);
  // The plane holds both the ray and the normal, so a curve that passes slightly above or below
  // the ray on a curved support still counts as met.
  const VyrMathPlane plane(O, D, VyrMathVector(normal));
  const double tolerance = VyrGetDefaultTolerance().GetLengthTolerance();
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k < partitions.GetNumberOf(); ++k)
  {
    const VyrQelTessCurve* curve = ChainCurve(partitions[k]);
    if (!curve)
      continue;
    double* xyz = nullptr;
    const int count = curve->GetCompactedCoordinates(xyz, nullptr);
    const std::unique_ptr<double[]> held(xyz);
    // The coordinates come as triples, so point s starts at 3 * s; a polyline of fewer than two
    // points has no segment to cut.
    for (int s = 0; s + 1 < count; ++s)
    {
      const VyrMathPoint start(xyz + 3 * s);
      const VyrMathPoint end(xyz + 3 * (s + 1));
      VyrMathPoint X;
      if (plane.Intersect(VyrMathLine(start, end), X, tolerance) != 1)
        continue;
      const double gap = O.DistanceTo(X);
      // Keeps a hit only if it lies between the segment's ends, not too near and not behind the
      // origin. On a segment from 0 to 10, a cut at 4 gives 6 * 4 > 0 and one at 12 gives -2 * 12
      // < 0. The minimum distance lets a ray that starts on a boundary curve ignore the curve it
      // starts from.
      if ((end - X) * (X - start) < 0.0 || gap < minDistance || (X - O) * D < 0.0)
        continue;
      if (nearest && !(gap < best))
        continue;
      double foot[3] = {};
      double at = 0.0;
      double off = 0.0;
      // The hit is on a chord of the polyline, so it is projected to get an abscissa on the curve.
      // The distance returned remains the one to the chord point.
      curve->ClosestPoint(X.Data(), foot, at, off);
      index = k;
      abscissa = at;
      distance = gap;
      best = gap;
      if (!nearest)
        return S_OK;
    }
  }
  return S_FALSE;
}

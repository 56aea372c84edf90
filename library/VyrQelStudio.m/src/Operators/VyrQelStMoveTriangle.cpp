// The move-triangle operator: a triangle of a quad-dominant partition is moved one element further
// from other triangles (and the boundary) by swapping the edge it shares with a quadrangle.
#include "VyrQelStMoveTriangle.h"

#include "VyrGetEnv.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelSort.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStOperatorMode.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const char* const kClassName = "VyrQelStMoveTriangle";
// Both the bound of the search and the value of a corner that met nothing. The bound is strict, so
// 5.0 covers layers 1 to 4.
constexpr double kMaximumDistance = 5.0;
constexpr double kBatchDistance = 3.0;
// Modes above 1 let boundary nodes shorten a distance as triangles do; in mode 1 only triangles
// count.
constexpr int kBoundaryProximity = 2;
constexpr int kTrianglesOnly = 1;

// The sons of an edge are its faces, so the fathers of a face are its edges, and three of them
// make a triangle. Null gives false.
bool IsTriangle(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 3; }

bool IsBoundaryNode(const VyrQelStObject* node) { return node->GetSupportDimension() < 2; }

// The old method is chosen when the switch holds an integer of at least 1; read once per process.
bool UseOldMethod()
{
  static const char* const value = VyrGetEnv("VyrQelUseOldMoveTriangle");
  return value && std::atoi(value) >= 1;
}

// The first element around `node`, other than `face`, that is a triangle.
VyrQelStObject* TriangleAround(VyrQelStObject* node, const VyrQelStObject* face, VyrQelStListOfObjects& elements)
{
  elements.Reset();
  node->GetAllElements(elements);
  for (VyrQelStObject* element : elements)
    if (element != face && IsTriangle(element))
      return element;
  return nullptr;
}

// The first face on `edge`, other than `triangle`, that is not a triangle and lies in `partition`.
VyrQelStFace* QuadOn(VyrQelStEdge* edge, const VyrQelStFace* triangle, const VyrIQelStPartition* partition)
{
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  for (int i = 0; faces && i < n; ++i)
    if (faces[i] != triangle && !IsTriangle(faces[i]) && faces[i]->GetPartition() == partition)
      return static_cast<VyrQelStFace*>(faces[i]);
  return nullptr;
}

VyrQelStEdge* EdgeOf(VyrQelStObject* a, VyrQelStObject* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}
}  // namespace

VyrQelStMoveTriangle::VyrQelStMoveTriangle(VyrIQelStudio* studio)
    : _FaceNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _LayerNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _Elements(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio),
      _TopologicalDistance(kMaximumDistance),
      _ProximityMode(kBoundaryProximity)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  _NewMethod = UseOldMethod() ? 0 : 1;
}

VyrQelStMoveTriangle::~VyrQelStMoveTriangle() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// Drops the verdict and cases of the previous triangle. The status methods return a status that is
// already computed, so without this call a new face would inherit the old answer. The candidate
// count of the new method and the proximity mode are left as they are.
void VyrQelStMoveTriangle::SetFace(VyrQelStFace* face)
{
  _Infos._Triangle = face;
  _Infos._Status = VyrQelStOpNotComputed;
  for (VyrQelStFace*& near : _Infos._NearTriangles)
    near = nullptr;
  for (int c = 0; c < 2; ++c)
  {
    _CaseEdges[c] = nullptr;
    _CaseNodes[c] = nullptr;
    _CaseStatus[c] = 0;
  }
  _SwapApplicable = 0;
  _ChosenOperation = -1;
  _ChosenCase = -1;
}

// Returns 1 when another triangle touches a node of the face, that is, when some corner has
// distance 0 even without counting the boundary. A null face or a failed composition gives 0.
int VyrQelStMoveTriangle::IsASharedTriangle(VyrQelStFace* face)
{
  if (!face)
    return 0;
  _FaceNodes->Reset();
  if (FAILED(face->GetComposition(*_FaceNodes)))
    return 0;
  for (VyrQelStObject* node : *_FaceNodes)
    if (TriangleAround(node, face, *_Elements))
      return 1;
  return 0;
}

// Finds for each corner the first node layer that meets another triangle or, in modes above 1, the
// boundary. A corner that touches another triangle gets 0; one that first meets something in its
// second layer gets 2. The outputs are preset to the maximum and null, so they can be read even
// after E_INVALIDARG.
HRESULT VyrQelStMoveTriangle::GetTriangleDistances(VyrQelStFace* face, VyrQelStNode* nodes[3], double distances[3],
                                                   VyrQelStFace* nearTriangles[3])
{
  const double maximum = _TopologicalDistance;
  double boundary[3];
  for (int i = 0; i < 3; ++i)
  {
    nodes[i] = nullptr;
    nearTriangles[i] = nullptr;
    distances[i] = maximum;
    boundary[i] = maximum;
  }
  if (!IsTriangle(face))
    return E_INVALIDARG;
  VyrQelStListOfObjects faceNodes(3);
  if (FAILED(face->GetComposition(faceNodes)) || faceNodes.GetNumberOf() != 3)
    return E_INVALIDARG;
  VyrIQelStPartition* filter = _NewMethod ? nullptr : face->GetPartition();
  const auto applyBoundary = [&](int i) {
    if (_ProximityMode > 1 && boundary[i] < distances[i])
      distances[i] = boundary[i];
  };
  for (int i = 0; i < 3; ++i)
  {
    VyrQelStNode* node = static_cast<VyrQelStNode*>(faceNodes[i]);
    nodes[i] = node;
    if (VyrQelStObject* near = TriangleAround(node, face, *_Elements))
    {
      nearTriangles[i] = static_cast<VyrQelStFace*>(near);
      distances[i] = 0.0;
    }
    if (IsBoundaryNode(node))
      boundary[i] = 0.0;
    applyBoundary(i);
    for (int k = 1; k < maximum && distances[i] == maximum; ++k)
    {
      _LayerNodes->Reset();
      node->GetLayerNodes(k, *_LayerNodes, filter, 1, nullptr);
      for (VyrQelStObject* other : *_LayerNodes)
      {
        if (other == node || !other->GetPartition())
          continue;
        nearTriangles[i] = nullptr;
        if (VyrQelStObject* near = TriangleAround(other, face, *_Elements))
        {
          nearTriangles[i] = static_cast<VyrQelStFace*>(near);
          distances[i] = k;
          break;
        }
        if (IsBoundaryNode(other) && k <= boundary[i])
          boundary[i] = k;
      }
      // The boundary is applied only once the whole layer is walked, so a triangle that comes
      // later in the same layer is still recorded as the near triangle, with the same distance k.
      applyBoundary(i);
    }
    // The search stops at the first corner with nothing in reach. Later corners then keep the
    // maximum and a null node, so nodes must be tested before use.
    if (distances[i] == maximum)
      return S_OK;
  }
  return S_OK;
}

// Measures three given nodes, which need not form an existing face: PrepareMove passes the corners
// the triangle would have after a move. The face only supplies the partition filter and is itself
// ignored as a neighbour. No corner can exceed the cap; with a cap of 2 only the nodes themselves
// and layer 1 are examined.
HRESULT VyrQelStMoveTriangle::GetTriangleDistances(VyrQelStFace* face, VyrQelStNode* const nodes[3],
                                                   double distances[3], int cap)
{
  for (int i = 0; i < 3; ++i)
    distances[i] = cap;
  if (!face || !nodes[0] || !nodes[1] || !nodes[2])
    return E_INVALIDARG;
  VyrIQelStPartition* partition = face->GetPartition();
  for (int i = 0; i < 3; ++i)
  {
    double boundary = cap;
    if (TriangleAround(nodes[i], face, *_Elements))
      distances[i] = 0.0;
    if (IsBoundaryNode(nodes[i]))
      boundary = 0.0;
    if (_ProximityMode > 1 && boundary < distances[i])
      distances[i] = boundary;
    for (int k = 1; k < cap && distances[i] == cap; ++k)
    {
      _LayerNodes->Reset();
      nodes[i]->GetLayerNodes(k, *_LayerNodes, partition, 1, nullptr);
      for (VyrQelStObject* other : *_LayerNodes)
      {
        if (other == nodes[i])
          continue;
        if (TriangleAround(other, face, *_Elements))
        {
          distances[i] = k;
          break;
        }
        if (IsBoundaryNode(other) && k <= boundary)
          boundary = k;
      }
      if (_ProximityMode > 1 && boundary < distances[i])
        distances[i] = boundary;
    }
  }
  return S_OK;
}

// Evaluates the move of the triangle across the edge into the quad, with the pivot as the end of
// the edge it keeps. The gain is the sum of the three new distances, not a difference, so callers
// compare it with the present sum. With a null swap the call only measures; otherwise it also
// loads the swap with the edge and node. Returns false unless the face has four nodes.
bool VyrQelStMoveTriangle::PrepareMove(VyrQelStEdge* edge, VyrQelStFace* quad, VyrQelStNode* pivot, int cap,
                                       VyrQelStSwap* swap, double& gain, VyrQelStNode*& preferred)
{
  VyrQelStNode* left = edge->GetStartNode() == pivot ? edge->GetEndNode() : edge->GetStartNode();
  VyrQelStListOfObjects quadNodes(4);
  if (FAILED(quad->GetComposition(quadNodes)) || quadNodes.GetNumberOf() != 4)
    return false;
  // For quad nodes A, B, C, D and the shared edge AB, pivot B gives the targets B, C and D.
  VyrQelStNode* targets[3] = {pivot, nullptr, nullptr};
  int found = 1;
  for (int k = 0; k < 4 && found < 3; ++k)
    if (quadNodes[k] != edge->GetStartNode() && quadNodes[k] != edge->GetEndNode())
      targets[found++] = static_cast<VyrQelStNode*>(quadNodes[k]);
  const int at = quadNodes.Find(left);
  if (found < 3 || at < 0)
    return false;
  // The node diagonally opposite to the end that is left: an index of 3 gives (3 + 2) % 4 = 1.
  preferred = static_cast<VyrQelStNode*>(quadNodes[(at + 2) % 4]);
  double distances[3] = {0.0, 0.0, 0.0};
  if (FAILED(GetTriangleDistances(_Infos._Triangle, targets, distances, cap)))
    return false;
  gain = distances[0] + distances[1] + distances[2];
  if (swap)
  {
    swap->SetObject(edge);
    swap->SetSwaper(preferred);
  }
  return true;
}

// Collects every edge and pivot pair whose move raises the sum of distances and whose swap is
// topologically valid, up to the capacity of the candidate table. Three edges with two ends each
// give at most six pairs. It appends to the table, so the count must be zero before a new triangle
// is examined; the geometry is left to GeometricalStatusNew.
VyrQelStMoveTriangle::OpStatus VyrQelStMoveTriangle::TopologicalStatusNew()
{
  if (_Infos._Status != VyrQelStOpNotComputed)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpTopologicallyInvalid;
  VyrQelStFace* triangle = _Infos._Triangle;
  if (!IsTriangle(triangle))
    return _Infos._Status;
  GetTriangleDistances(triangle, _Nodes, _Distances, _Infos._NearTriangles);
  const double sum = _Distances[0] + _Distances[1] + _Distances[2];
  if (sum >= 3.0 * _TopologicalDistance)
    return _Infos._Status;
  // New corners are measured no further than the best present one. With distances 2, 1 and 0 the
  // sum is 3 and the cap 2, so a move must total 4 to 6. With 2, 2 and 2 nothing can exceed 6 and
  // no move is kept.
  const int cap = static_cast<int>(*std::max_element(_Distances, _Distances + 3));
  VyrIQelStPartition* partition = triangle->GetPartition();
  for (int e = 0; e < 3; ++e)
  {
    // The modulo closes the triangle: e = 2 pairs corner 2 with corner 0. Either corner can be
    // null when the distance search ended early.
    VyrQelStEdge* edge = _Nodes[e] && _Nodes[(e + 1) % 3] ? EdgeOf(_Nodes[e], _Nodes[(e + 1) % 3]) : nullptr;
    VyrQelStFace* quad = edge ? QuadOn(edge, triangle, partition) : nullptr;
    if (!quad)
      continue;
    for (VyrQelStNode* pivot : {_Nodes[(e + 1) % 3], _Nodes[e]})
    {
      double gain = 0.0;
      VyrQelStNode* preferred = nullptr;
      if (!PrepareMove(edge, quad, pivot, cap, nullptr, gain, preferred) || gain <= sum)
        continue;
      // The swap is created at the first move that gains and is then shared by all candidates,
      // which is why each candidate stores its own edge and node.
      if (!_Swap)
        _Swap = std::make_unique<VyrQelStSwap>(_Studio, VyrQelStOperatorModeOptimization);
      PrepareMove(edge, quad, pivot, cap, _Swap.get(), gain, preferred);
      if (_Swap->TopologicalStatus() >= VyrQelStOpTopologicallyValid && _NbCandidates < kMaxCandidates)
      {
        _Candidates[_NbCandidates] = {edge, preferred, VyrQelStOpTopologicallyValid, gain};
        _Scores[_NbCandidates] = gain;
        ++_NbCandidates;
      }
    }
  }
  if (_NbCandidates > 0)
    _Infos._Status = VyrQelStOpTopologicallyValid;
  return _Infos._Status;
}

// Tries the candidates from the highest gain down and stops at the first one whose swap is
// geometrically valid. That stop matters: it leaves the shared swap loaded with the accepted move,
// which ExecuteNew then runs. The status is set to invalid beforehand, so every early exit reports
// a refusal.
VyrQelStMoveTriangle::OpStatus VyrQelStMoveTriangle::GeometricalStatusNew(int regularity, int orientation,
                                                                          int quality,
                                                                          const VyrQelStQualityFilter* filter,
                                                                          int smoothing)
{
  if (_Infos._Status >= VyrQelStOpGeometricallyInvalid)
    return _Infos._Status;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatusNew();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  int order[kMaxCandidates] = {};
  if (FAILED(VyrQelSort::SortTab(_NbCandidates, _Scores, order, VyrQelSort::Descending)))
    return _Infos._Status;
  for (int i = 0; i < _NbCandidates; ++i)
  {
    const Candidate& candidate = _Candidates[order[i]];
    _Swap->SetObject(candidate._Edge);
    _Swap->SetSwaper(candidate._Node);
    if (_Swap->GeometricalStatus(regularity, orientation, quality, filter, smoothing) == VyrQelStOpValid)
    {
      _Infos._Status = VyrQelStOpValid;
      break;
    }
  }
  return _Infos._Status;
}

// The old method looks at no more than two edges, each joining a farther corner to a nearer one,
// and keeps the farther corner as pivot. It remembers the case with the largest sum of distances;
// GeometricalStatus tries that one first.
VyrQelStMoveTriangle::OpStatus VyrQelStMoveTriangle::TopologicalStatus()
{
  if (_Infos._Status > VyrQelStOpNotComputed)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpTopologicallyInvalid;
  VyrQelStFace* triangle = _Infos._Triangle;
  if (!IsTriangle(triangle))
    return _Infos._Status;
  GetTriangleDistances(triangle, _Nodes, _Distances, _Infos._NearTriangles);
  const double sum = _Distances[0] + _Distances[1] + _Distances[2];
  if (sum >= 3.0 * _TopologicalDistance)
    return _Infos._Status;
  int order[3] = {0, 1, 2};
  if (FAILED(VyrQelSort::SortTab(3, _Distances, order, VyrQelSort::Descending)))
    return _Infos._Status;
  const double first = _Distances[order[0]];
  const double middle = _Distances[order[1]];
  const double last = _Distances[order[2]];
  const int cap = static_cast<int>(first);
  _SwapApplicable = 0;
  double best = sum;
  _ChosenOperation = -1;
  _ChosenCase = -1;
  VyrIQelStPartition* partition = triangle->GetPartition();

  for (int c = 0; c < 2; ++c)
  {
    VyrQelStNode* farNode = nullptr;
    VyrQelStNode* nearNode = nullptr;
    // Distances 2, 1, 0 give the edges 2-0 for case 0 and 2-1 for case 1. For 2, 2, 0 the first
    // two tie, so case 1 takes the middle and last corners instead. Three equal distances give no
    // case at all.
    if (c == 0 && first > last)
    {
      farNode = _Nodes[order[0]];
      nearNode = _Nodes[order[2]];
    }
    else if (c == 1 && first > middle)
    {
      farNode = _Nodes[order[0]];
      nearNode = _Nodes[order[1]];
    }
    else if (c == 1 && middle > last)
    {
      farNode = _Nodes[order[1]];
      nearNode = _Nodes[order[2]];
    }
    else
    {
      continue;
    }
    VyrQelStEdge* edge = farNode && nearNode ? EdgeOf(nearNode, farNode) : nullptr;
    VyrQelStFace* quad = edge ? QuadOn(edge, triangle, partition) : nullptr;
    if (!quad)
    {
      _Infos._Status = VyrQelStOpTopologicallyInvalid;
      return _Infos._Status;
    }
    double gain = 0.0;
    VyrQelStNode* preferred = nullptr;
    if (!PrepareMove(edge, quad, farNode, cap, nullptr, gain, preferred) || gain <= sum)
      continue;
    if (!_OldSwap)
      _OldSwap = std::make_unique<VyrQelStSwap>(_Studio, VyrQelStOperatorModeOptimization);
    PrepareMove(edge, quad, farNode, cap, _OldSwap.get(), gain, preferred);
    _CaseEdges[c] = edge;
    _CaseNodes[c] = preferred;
    // Case status: 0 is no case, 1 a move that gains, 2 a topologically valid swap, 3 a geometry
    // test begun, 4 an accepted move.
    _CaseStatus[c] = 1;
    if (_OldSwap->TopologicalStatus() >= VyrQelStOpTopologicallyValid)
    {
      _CaseStatus[c] = 2;
      _SwapApplicable = 1;
      if (gain > best)
      {
        best = gain;
        _ChosenOperation = MoveBySwap;
        _ChosenCase = c;
      }
    }
  }
  if (_ChosenOperation >= 0)
    _Infos._Status = VyrQelStOpTopologicallyValid;
  return _Infos._Status;
}

// Tests the chosen case first and then the other one, and leaves the swap loaded with the case
// that passed, ready for Execute.
VyrQelStMoveTriangle::OpStatus VyrQelStMoveTriangle::GeometricalStatus(int regularity, int orientation, int quality,
                                                                       const VyrQelStQualityFilter* filter,
                                                                       int smoothing)
{
  if (_Infos._Status >= VyrQelStOpGeometricallyInvalid)
    return _Infos._Status;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  if (!_SwapApplicable || !_OldSwap)
    return _Infos._Status;
  const auto tryCase = [&](int c) {
    if (c < 0 || _CaseStatus[c] != 2)
      return false;
    // Leaving state 2 before the test keeps the loop below from trying a refused case again.
    _CaseStatus[c] = 3;
    _OldSwap->SetObject(_CaseEdges[c]);
    _OldSwap->SetSwaper(_CaseNodes[c]);
    if (_OldSwap->GeometricalStatus(regularity, orientation, quality, filter, smoothing) != VyrQelStOpValid)
      return false;
    _CaseStatus[c] = 4;
    _ChosenOperation = MoveBySwap;
    _ChosenCase = c;
    _Infos._Status = VyrQelStOpValid;
    return true;
  };
  if (!tryCase(_ChosenCase))
    for (int c = 0; c < 2; ++c)
      if (tryCase(c))
        break;
  return _Infos._Status;
}

// Runs whatever move the swap holds and keeps the stack in step with the changed mesh. A null swap
// gives S_FALSE and a count of 0.
HRESULT VyrQelStMoveTriangle::RunSwap(VyrQelStSwap* swap, int& count, VyrQelStStack* stack)
{
  count = 0;
  if (!swap)
    return S_FALSE;
  if (stack)
  {
    if (VyrQelStListOfObjects* deleted = swap->GetObjectsToBeDeleted())
    {
      // This must come before the swap is executed: objects about to be deleted would otherwise
      // stay on the stack or among the near triangles, and be used later through dangling
      // pointers.
      stack->Remove(deleted);
      for (VyrQelStFace*& near : _Infos._NearTriangles)
        if (near && deleted->IsIn(near))
          near = nullptr;
    }
  }
  // The swap's own result is not passed on: its count tells whether the triangle moved.
  swap->Execute(count, nullptr);
  if (stack)
  {
    // The triangles on the new edge go back on the stack, so that a triangle can advance by
    // several elements, one move at a time. The near triangles follow because their own distances
    // may have changed.
    if (VyrQelStEdge* edge = swap->GetInfos()._NewEdge)
    {
      short n = 0;
      VyrQelStObject** faces = edge->GetSons(n);
      for (int i = 0; faces && i < n; ++i)
        if (IsTriangle(faces[i]))
          stack->PushTop(faces[i]);
    }
    for (VyrQelStFace* near : _Infos._NearTriangles)
      if (near)
        stack->PushTop(near);
  }
  return S_OK;
}

// Computes the topological status if needed, but not the geometrical one. MoveTriangles calls it
// only after GeometricalStatus has accepted a case and loaded the swap with it.
HRESULT VyrQelStMoveTriangle::Execute(int& count, VyrQelStStack* stack)
{
  count = 0;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return S_FALSE;
  return RunSwap(_OldSwap.get(), count, stack);
}

HRESULT VyrQelStMoveTriangle::ExecuteNew(int& count, VyrQelStStack* stack)
{
  count = 0;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatusNew();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return S_FALSE;
  return RunSwap(_Swap.get(), count, stack);
}

// Gathers the triangles of the partition with their distance sums, orders them, and works through
// a stack that each successful move can refill. The two counters are set only once the partition
// is known to be non-null; a partition of dimension below 2 gives S_FALSE with both at 0.
HRESULT VyrQelStMoveTriangle::MoveTriangles(VyrIQelStPartition* partition, int& attempted, int& executed,
                                            const VyrQelStQualityFilter* filter, int smoothing)
{
  if (!partition)
    return E_INVALIDARG;
  attempted = 0;
  executed = 0;
  if (partition->GetDimension() < 2)
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");

  VyrQelStMoveTriangle move(studio);
  const double threshold = 3.0 * move._TopologicalDistance;
  if (move._NewMethod)
  {
    move._ProximityMode = kTrianglesOnly;
    move._TopologicalDistance = kBatchDistance;
  }

  VyrQelStListOfObjects faces(10);
  VYR_TRY(partition->GetComposition(VyrQelStTypeFace, faces));
  VyrQelStListOfObjects candidates(10);
  std::vector<double> keys;
  keys.reserve(static_cast<std::size_t>(faces.GetNumberOf()) + 1);
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
  {
    if (!IsTriangle(face))
      continue;
    VyrQelStNode* nodes[3];
    double distances[3];
    VyrQelStFace* near[3];
    move.GetTriangleDistances(face, nodes, distances, near);
    const double sum = distances[0] + distances[1] + distances[2];
    if (sum < threshold)
    {
      candidates.Add(face);
      keys.push_back(sum);
    }
  }
  if (candidates.GetNumberOf() == 0)
    return S_OK;
  VYR_TRY(candidates.Sort(candidates.GetNumberOf(), keys.data()));
  candidates.Invert();

  VyrQelStStack* created = nullptr;
  if (FAILED(studio->CreateStack(created)) || !created)
    return E_OUTOFMEMORY;
  std::unique_ptr<VyrQelStStack> stack(created);
  VYR_TRY(stack->PushTop(candidates));
  // Moves put triangles back on the stack, so the loop might not end by itself. The bound grows
  // with the work: 10 candidates give a limit of 30.
  const int limit = 3 * candidates.GetNumberOf();
  move.SetMode(MoveBySwap);

  while (VyrQelStObject* popped = stack->PopBottom())
  {
    if (attempted > limit)
      break;
    // An earlier swap may have changed a face that was still waiting.
    if (!IsTriangle(popped))
      continue;
    VyrQelStFace* triangle = static_cast<VyrQelStFace*>(popped);
    move.SetFace(triangle);
    ++attempted;
    int count = 0;
    if (move._NewMethod)
    {
      // Neither SetFace nor TopologicalStatusNew clears the candidates, so those of the previous
      // triangle would otherwise be tried for this one.
      move._NbCandidates = 0;
      // A triangle that touches another one ignores the boundary, so that moving away from its
      // neighbour counts even along the border. An isolated triangle is kept away from both.
      move._ProximityMode = move.IsASharedTriangle(triangle) ? kTrianglesOnly : kBoundaryProximity;
      if (move.TopologicalStatusNew() >= VyrQelStOpTopologicallyValid &&
          move.GeometricalStatusNew(2, 1, 1, filter, smoothing) >= VyrQelStOpValid)
        move.ExecuteNew(count, stack.get());
    }
    else if (move.TopologicalStatus() >= VyrQelStOpTopologicallyValid &&
             move.GeometricalStatus(2, 1, 1, filter, smoothing) >= VyrQelStOpValid)
    {
      move.Execute(count, stack.get());
    }
    executed += count;
  }
  return S_OK;
}

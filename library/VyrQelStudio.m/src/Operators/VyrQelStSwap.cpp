// The swap operator: its topological check and its execution. Its evaluations live in
// VyrQelStSwapEvaluation.cpp, the batches that run it over a partition in VyrQelStSwapBatches.cpp.
#include "VyrQelStSwap.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwapLocal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace VyrQelStSwapLocal;

namespace VyrQelStSwapLocal
{
// Picks the element type for a face by its number of nodes. Null for other counts, which Execute
// uses to refuse a swap before it removes a face.
VyrIQelConnectivity* ConnectivityFor(int nbNodes)
{
  if (nbNodes == 3)
    return VyrQelConnectivityServices::GetConnectivity("TR3");
  if (nbNodes == 4)
    return VyrQelConnectivityServices::GetConnectivity("QD4");
  return nullptr;
}

// The faces of combination k of a polygon, in the order of creation: counts[i] nodes in faces[i].
// Returns the number of faces (2), or 0 for a polygon that is not of 4, 5 or 6 nodes.
int CombinationFaces(int nbNodes, VyrQelStNode* const* p, int k, VyrQelStNode* faces[2][4], int counts[2])
{
  // Wraps an index round the polygon. The second addition keeps negative indices in range: for
  // five nodes, 7 gives 2 and -1 gives 4.
  const auto at = [&](int i) { return p[((i % nbNodes) + nbNodes) % nbNodes]; };
  if (nbNodes == 4)
  {
    counts[0] = counts[1] = 3;
    // Combination 0 cuts the four nodes along p0-p2, the edge as it is now, and the other one
    // along p1-p3.
    if (k == 0)
    {
      VyrQelStNode* f0[3] = {at(0), at(1), at(2)};
      VyrQelStNode* f1[3] = {at(0), at(2), at(3)};
      std::copy(f0, f0 + 3, faces[0]);
      std::copy(f1, f1 + 3, faces[1]);
    }
    else
    {
      VyrQelStNode* f0[3] = {at(0), at(1), at(3)};
      VyrQelStNode* f1[3] = {at(1), at(2), at(3)};
      std::copy(f0, f0 + 3, faces[0]);
      std::copy(f1, f1 + 3, faces[1]);
    }
    return 2;
  }
  if (nbNodes == 5)
  {
    counts[0] = 3;
    counts[1] = 4;
    // The triangle has node k as its tip and the quad takes the rest, with p(k+1)-p(k+4) between
    // them. For k = 3 the triangle is p3, p4, p2 and the quad p4, p0, p1, p2.
    VyrQelStNode* tria[3] = {at(k), at(k + 1), at(k + 4)};
    VyrQelStNode* quad[4] = {at(k + 1), at(k + 2), at(k + 3), at(k + 4)};
    std::copy(tria, tria + 3, faces[0]);
    std::copy(quad, quad + 4, faces[1]);
    return 2;
  }
  if (nbNodes == 6)
  {
    counts[0] = counts[1] = 4;
    // Two quads share the diagonal p(k)-p(k+3). For k = 2 they are p2, p3, p4, p5 and p5, p0, p1,
    // p2. Values of k from 3 to 5 would name the same three diagonals again.
    VyrQelStNode* f0[4] = {at(k), at(k + 1), at(k + 2), at(k + 3)};
    VyrQelStNode* f1[4] = {at(k + 3), at(k + 4), at(k + 5), at(k)};
    std::copy(f0, f0 + 4, faces[0]);
    std::copy(f1, f1 + 4, faces[1]);
    return 2;
  }
  return 0;
}
}  // namespace VyrQelStSwapLocal

namespace
{
const char* const kClassName = "VyrQelStSwap";
constexpr int kExecutedKind = 5;

// Tells whether the two nodes are already joined by an edge. TopologicalStatus refuses such a
// diagonal, as the swap would otherwise lay a new face side on an edge that is already in use.
bool EdgeJoins(VyrQelStNode* first, VyrQelStNode* second)
{
  VyrQelStObject* nodes[2] = {first, second};
  return VyrQelStEdge::Find(2, nodes, nullptr) != nullptr;
}

int PositionIn(VyrQelStNode* const* polygon, int nbNodes, const VyrQelStNode* node)
{
  for (int i = 0; i < nbNodes; ++i)
    if (polygon[i] == node)
      return i;
  return -1;
}
}  // namespace

// Without a studio or a criteria set the evaluators stay null, so code that uses them has to test
// for that. Otherwise the operator takes its own reference on the criteria set, given back in the
// destructor or when SetCriteriaSet replaces it.
VyrQelStSwap::VyrQelStSwap(VyrIQelStudio* studio, VyrQelStOperatorMode mode)
    : _ToBeDeleted(std::make_unique<VyrQelStListOfObjects>(10)),
      _EdgeFaces(std::make_unique<VyrQelStListOfObjects>(10)),
      _NodeList(std::make_unique<VyrQelStListOfObjects>(10)),
      _Neighbours(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio),
      _Mode(mode)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  VyrIQelCriteriaSet* criteriaSet = _Studio ? _Studio->GetCriteriaSet() : nullptr;
  if (!criteriaSet)
    return;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _SmoothEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _CriteriaSet = criteriaSet;
  _CriteriaSet->AddRef();
  _Evaluator->SetCriteriaSet(_CriteriaSet);
}

VyrQelStSwap::~VyrQelStSwap()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  // The evaluators go first, because `_Evaluator` was given the criteria set whose reference is
  // released next.
  _Evaluator.reset();
  _SmoothEvaluator.reset();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = nullptr;
  _Edge = nullptr;
  _Partition = nullptr;
  _Imposed = nullptr;
}

// Starts the operator on another edge and forgets everything known of the last one, the imposed
// node included. SetSwaper must therefore be called after SetObject, never before it.
void VyrQelStSwap::SetObject(VyrQelStEdge* edge)
{
  _Edge = edge;
  _Imposed = nullptr;
  _NbCombinations = 0;
  _Infos = OpInfos{};
  _Smoothed = 0;
  _SmoothedCombination = -1;
  _RegularityGain = 0.0;
  for (int& state : _States)
    state = 0;
  for (int i = 0; i < 4; ++i)
    _NodesA[i] = _NodesB[i] = nullptr;
  _EdgeNodes[0] = _EdgeNodes[1] = nullptr;
  _Probe[0] = _Probe[1] = nullptr;
  _NbNodes[0] = _NbNodes[1] = 0;
  _LastEvaluator = nullptr;
  _LastCombination = -1;
  _LastWithNeighbours = -1;
  _ToBeDeleted->Reset();
  _EdgeFaces->Reset();
  _ToBeDeletedComputed = 0;
}

HRESULT VyrQelStSwap::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet)
{
  if (!criteriaSet)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _SmoothEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  // The new set is referenced before the old one is released, so passing the set already in place
  // cannot drop its last reference in between.
  criteriaSet->AddRef();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = criteriaSet;
  _Evaluator->SetCriteriaSet(_CriteriaSet);
  // The evaluators are new and hold no elements, so the record of the last load must not be
  // matched against them.
  _LastEvaluator = nullptr;
  _LastCombination = -1;
  _LastWithNeighbours = -1;
  return S_OK;
}

void VyrQelStSwap::SetSwaper(VyrQelStNode* node)
{
  // The imposed node selects the combination in TopologicalStatus, so the status goes back to not
  // computed and has to be asked for again.
  _Imposed = node;
  _Infos._Status = VyrQelStOpNotComputed;
}

// Turns a point near the edge into an imposed node. The polygon must be known first, so the
// topological status is computed if needed, and it is reset at the end so that the next call takes
// the imposed node into account.
HRESULT VyrQelStSwap::SetSwaper(double x, double y, double z)
{
  if (!_Edge)
    return E_UNEXPECTED;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return VYR_FAIL("the edge to swap is topologically invalid");
  // Two triangles have one other diagonal only, so there is nothing to choose.
  if (_Infos._NbPolygonNodes == 4)
    return S_OK;

  double direction[3] = {0.0, 0.0, 0.0};
  const double length = _Edge->Direction(direction);
  const double point[3] = {x, y, z};
  const VyrQelStNode* const* p = _Infos._Polygon;
  if (_Infos._NbPolygonNodes == 6)
  {
    VyrQelStNode* first = _Edge->GetStartNode();
    if (!first)
      return VYR_FAIL("the edge to swap has no start node");
    const double d = VyrMathPoint(point).DistanceTo(first->GetCoordinates());
    // With two quads, a point closer than half the edge length to the start node selects p1 and so
    // combination 1. A point farther away selects p2 and combination 2.
    _Imposed = d < 0.5 * length ? _Infos._Polygon[1] : _Infos._Polygon[2];
  }
  else
  {
    // In a five-node polygon the edge ends are p1 and p4. The distance is taken from whichever end
    // is p1, so the result does not depend on the direction of the edge.
    VyrQelStNode* reference = _Edge->GetStartNode() == p[1] ? _Edge->GetStartNode() : _Edge->GetEndNode();
    if (!reference)
      return VYR_FAIL("the edge to swap has lost a node");
    const double d = VyrMathPoint(point).DistanceTo(reference->GetCoordinates());
    // Each quarter of the length selects one node. With a length of 8 and a distance of 3, the
    // limits are 2, 4 and 6, so p2 is imposed and the new diagonal is p3-p1.
    if (d < 0.25 * length)
      _Imposed = _Infos._Polygon[1];
    else if (d < 0.5 * length)
      _Imposed = _Infos._Polygon[2];
    else if (d < 0.75 * length)
      _Imposed = _Infos._Polygon[3];
    else
      _Imposed = _Infos._Polygon[4];
  }
  _Infos._Status = VyrQelStOpNotComputed;
  return S_OK;
}

// Checks that the edge can be swapped, lays the nodes of its two faces out as one polygon in
// `_Infos._Polygon`, and marks in `_States` the combinations that can be made. The result is kept
// until SetObject or SetSwaper resets it. The evaluations and Execute rely on the polygon built
// here.
VyrQelStSwap::OpStatus VyrQelStSwap::TopologicalStatus()
{
  if (_Infos._Status != VyrQelStOpNotComputed)
    return _Infos._Status;
  // Invalid is written first, so each early return below leaves a computed, negative answer that
  // is not worked out again.
  _Infos._Status = VyrQelStOpTopologicallyInvalid;
  if (!_Edge)
    return _Infos._Status;
  // An edge supported by a curve or a point is no candidate, since a swap would take it off that
  // support.
  if (_Edge->GetSupportDimension() < 2)
    return _Infos._Status;
  if (_Mode == VyrQelStOperatorModeOptimization && _Edge->IsFrozen())
    return _Infos._Status;

  _EdgeFaces->Reset();
  // An edge with one face has nothing to swap with, and one with three or more has no single pair.
  if (FAILED(_Edge->GetAllElements(*_EdgeFaces)) || _EdgeFaces->GetNumberOf() != 2)
    return _Infos._Status;
  VyrQelStObject* faceA = (*_EdgeFaces)[0];
  VyrQelStObject* faceB = (*_EdgeFaces)[1];
  if (!faceA || !faceB || faceA->GetPartition() != faceB->GetPartition())
    return _Infos._Status;
  _Partition = faceA->GetPartition();

  _EdgeNodes[0] = _Edge->GetStartNode();
  _EdgeNodes[1] = _Edge->GetEndNode();
  VyrQelStObject* faces[2] = {faceA, faceB};
  VyrQelStNode** nodes[2] = {_NodesA, _NodesB};
  for (int f = 0; f < 2; ++f)
  {
    if (faces[f]->GetDimension() != 2)
      return _Infos._Status;
    if (_Mode == VyrQelStOperatorModeOptimization && faces[f]->IsFrozen())
      return _Infos._Status;
    _NodeList->Reset();
    if (FAILED(faces[f]->GetComposition(*_NodeList)))
      return _Infos._Status;
    const int count = _NodeList->GetNumberOf();
    if (count < 3 || count > 4)
      return _Infos._Status;
    _NbNodes[f] = count;
    for (int i = 0; i < count; ++i)
      nodes[f][i] = static_cast<VyrQelStNode*>((*_NodeList)[i]);
  }
  // The two nodes of the edge are in both faces and count once: a triangle and a quad give 3 + 4 -
  // 2 = 5.
  const int nbPolygon = _NbNodes[0] + _NbNodes[1] - 2;
  _Infos._NbPolygonNodes = nbPolygon;

  // Exactly one edge in common.
  auto* first = static_cast<VyrQelStFace*>(faceA);
  auto* second = static_cast<VyrQelStFace*>(faceB);
  short nbEdges = 0;
  VyrQelStObject** edgesA = first->GetFathers(nbEdges);
  int shared = 0;
  for (int i = 0; edgesA && i < nbEdges; ++i)
    if (edgesA[i] && second->IsAFather(edgesA[i]))
      ++shared;
  int places[2] = {-1, -1};
  // Faces that share a second edge would not form a simple polygon around the first. `places`
  // receives the index of the common edge in each face, from which the nodes are read in turn.
  if (shared != 1 || !first->GetCommonEdge(second, places) || places[0] < 0 || places[1] < 0)
    return _Infos._Status;
  const int a = places[0];
  const int b = places[1];

  VyrQelStNode** p = _Infos._Polygon;
  const auto A = [&](int i) { return _NodesA[i % _NbNodes[0]]; };
  const auto B = [&](int i) { return _NodesB[i % _NbNodes[1]]; };
  const auto P = [&](int i) { return p[i % nbPolygon]; };

  if (nbPolygon == 4)
  {
    // The edge ends are p0 and p2 and the two tips p1 and p3, so combination 0 in CombinationFaces
    // is the present pair.
    p[0] = A(a + 1);
    p[1] = A(a + 2);
    p[2] = A(a);
    p[3] = B(b + 2);
    if (p[3] == p[0] || p[3] == p[1] || p[3] == p[2])
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelStSwap: the two triangles of edge %u share their nodes\n",
                                            _Edge->GetInternalTag());
      return _Infos._Status;
    }
    _NbCombinations = 2;
    _Infos._Combination = 1;
    _Probe[0] = p[1];
    _Probe[1] = p[3];
    if (EdgeJoins(_Probe[0], _Probe[1]))
      return _Infos._Status;
    _States[1] = 2;
  }
  else if (nbPolygon == 6)
  {
    // The nodes of the first quad run from one end of the edge to the other, p0 to p3, and the far
    // nodes of the second quad follow. This turns round the pair when the two faces run along the
    // shared edge in opposite directions.
    p[0] = A(a + 1);
    p[1] = A(a + 2);
    p[2] = A(a + 3);
    p[3] = A(a);
    p[4] = B(b + 2);
    p[5] = B(b + 3);
    for (int i = 0; i < 4; ++i)
      if (p[4] == p[i] || p[5] == p[i])
        return _Infos._Status;
    _NbCombinations = 3;
    if (_Imposed)
    {
      const int i = PositionIn(p, nbPolygon, _Imposed);
      if (i < 0)
        return _Infos._Status;
      // Opposite nodes name the same diagonal: imposing p4 gives combination 1, between p4 and p1.
      // Imposing p0 or p3 names the present edge, which EdgeJoins finds, so the status stays
      // invalid.
      _Infos._Combination = i % 3;
      _Probe[0] = _Imposed;
      _Probe[1] = P(i + 3);
      if (EdgeJoins(_Probe[0], _Probe[1]))
        return _Infos._Status;
      _States[i % 3] = 2;
    }
    else
    {
      for (int k = 1; k <= 2; ++k)
      {
        _Probe[0] = P(k);
        _Probe[1] = P(k + 3);
        if (!EdgeJoins(_Probe[0], _Probe[1]))
          _States[k] = 2;
      }
    }
  }
  else if (nbPolygon == 5)
  {
    const bool aIsTriangle = _NbNodes[0] == 3;
    VyrQelStNode* const* tria = aIsTriangle ? _NodesA : _NodesB;
    VyrQelStNode* const* quad = aIsTriangle ? _NodesB : _NodesA;
    const int t = aIsTriangle ? a : b;
    const int q = aIsTriangle ? b : a;
    // The tip of the triangle is p0 whichever face came first, then come the four nodes of the
    // quad. The edge ends thus land at p1 and p4, where combination 0 expects them.
    p[0] = tria[(t + 2) % 3];
    p[1] = quad[(q + 1) % 4];
    p[2] = quad[(q + 2) % 4];
    p[3] = quad[(q + 3) % 4];
    p[4] = quad[q % 4];
    _NbCombinations = 5;
    if (_Imposed)
    {
      const int i = PositionIn(p, nbPolygon, _Imposed);
      if (i < 0)
        return _Infos._Status;
      // The imposed node becomes the tip of the new triangle. Imposing p0 asks for the present
      // edge p1-p4 and is refused like any existing edge.
      _Infos._Combination = i;
      _Probe[0] = P(i + 1);
      _Probe[1] = P(i + 4);
      if (EdgeJoins(_Probe[0], _Probe[1]))
        return _Infos._Status;
      _States[i] = 2;
    }
    else
    {
      for (int k = 1; k <= 4; ++k)
      {
        _Probe[0] = P(k + 1);
        _Probe[1] = P(k + 4);
        if (!EdgeJoins(_Probe[0], _Probe[1]))
          _States[k] = 2;
      }
    }
  }
  else
  {
    return _Infos._Status;
  }

  // The present pair is a possible state but does not make the edge swappable, so the search for a
  // valid combination starts at 1.
  _States[0] = 2;
  for (int k = 1; k < _NbCombinations; ++k)
    if (_States[k] >= 2)
      _Infos._Status = VyrQelStOpTopologicallyValid;
  _Infos._Diagonal[0] = _Probe[0];
  _Infos._Diagonal[1] = _Probe[1];
  return _Infos._Status;
}

// Gives the ends of the diagonal of a combination. It must agree with CombinationFaces, because
// ExecuteCombination looks up the new edge between these two nodes after making the faces.
HRESULT VyrQelStSwap::GetSwapNodes(int combination, int nbNodes, VyrQelStNode* const* polygon, VyrQelStNode* nodes[2])
{
  if (!polygon || !nodes)
    return E_INVALIDARG;
  const auto at = [&](int i) { return polygon[((i % nbNodes) + nbNodes) % nbNodes]; };
  if (nbNodes == 4)
  {
    nodes[0] = at(combination);
    nodes[1] = at(combination + 2);
  }
  else if (nbNodes == 5)
  {
    nodes[0] = at(combination + 1);
    nodes[1] = at(combination + 4);
  }
  else if (nbNodes == 6)
  {
    nodes[0] = at(combination);
    nodes[1] = at(combination + 3);
  }
  else
  {
    return VYR_FAIL("a swap polygon has neither four, five nor six nodes");
  }
  return S_OK;
}

// Creates the two faces of a combination and returns the edge between them. Null can also mean
// that only the first face was made, so the caller has to clear up what is left. The old faces
// must be gone before the call.
VyrQelStEdge* VyrQelStSwap::ExecuteCombination(int nbNodes, VyrQelStNode* const* polygon,
                                               VyrIQelStPartition* partition, int combination, VyrQelStStack* stack)
{
  if (!partition || !polygon)
    return nullptr;
  VyrQelStNode* faces[2][4] = {};
  int counts[2] = {0, 0};
  if (CombinationFaces(nbNodes, polygon, combination, faces, counts) != 2)
    return nullptr;
  VyrQelStNode* diagonal[2] = {nullptr, nullptr};
  if (FAILED(GetSwapNodes(combination, nbNodes, polygon, diagonal)))
    return nullptr;
  VyrQelStEdge* newEdge = nullptr;
  for (int i = 0; i < 2; ++i)
  {
    VyrIQelConnectivity* connectivity = ConnectivityFor(counts[i]);
    VyrQelStObject* created = nullptr;
    if (!connectivity || FAILED(partition->CreateObject(connectivity, counts[i], faces[i], created, 1)) || !created)
      return nullptr;
    if (i == 0)
    {
      VyrQelStObject* ends[2] = {diagonal[0], diagonal[1]};
      // The diagonal is a side of both faces, so it can be found as soon as the first one exists.
      // It is wanted here already, to keep it off the stack.
      newEdge = VyrQelStEdge::Find(2, ends, nullptr);
    }
    if (stack)
    {
      short n = 0;
      VyrQelStObject** edges = created->GetFathers(n);
      // The outer edges go back on the stack because their neighbouring face has changed and a
      // swap refused before may now succeed.
      for (int e = 0; edges && e < n; ++e)
        if (edges[e] && edges[e] != newEdge)
          stack->PushTop(edges[e]);
    }
  }
  return newEdge;
}

// Carries out the combination held in `_Infos`: removes the edge with its faces, applies the
// smoothed positions and creates the new pair. Works once per SetObject, as a set `_NewEdge` makes
// later calls return S_FALSE.
HRESULT VyrQelStSwap::Execute(int& done, VyrQelStStack* stack)
{
  done = 0;
  if (_Infos._NewEdge || _Infos._Status < VyrQelStOpTopologicallyValid || _Infos._Combination < 0)
    return S_FALSE;
  // Combination 0 means the present state is kept, so the edge is its own result and `done` stays
  // 0.
  if (_Infos._Combination == 0)
  {
    _Infos._NewEdge = _Edge;
    return S_FALSE;
  }
  if (!_Edge || !_Studio)
    return E_UNEXPECTED;
  // What the creation needs is checked before anything is removed, so that a swap that cannot be
  // made leaves the faces as they are.
  VyrQelStNode* newFaces[2][4] = {};
  int newCounts[2] = {0, 0};
  if (!_Partition ||
      CombinationFaces(_Infos._NbPolygonNodes, _Infos._Polygon, _Infos._Combination, newFaces, newCounts) != 2 ||
      !ConnectivityFor(newCounts[0]) || !ConnectivityFor(newCounts[1]) || !ConnectivityFor(_NbNodes[0]) ||
      !ConnectivityFor(_NbNodes[1]))
    return VYR_FAIL("the faces of the swap cannot be made");

  // The edge and its faces are about to be deleted, and a stack that still listed them would later
  // hand out dead objects.
  if (stack)
  {
    short n = 0;
    VyrQelStObject** sons = _Edge->GetSons(n);
    for (int i = n - 1; sons && i >= 0; --i)
      stack->Remove(sons[i]);
    stack->Remove(_Edge);
  }
  VyrQelStObject::Remove(_Edge);
  _Edge = nullptr;
  _EdgeFaces->Reset();
  _ToBeDeleted->Reset();
  _ToBeDeletedComputed = 0;

  // The positions before smoothing, to put back should the new faces not be made.
  std::vector<std::pair<VyrQelStNode*, std::unique_ptr<VyrQelPointOnSupport>>> moved;
  if (_Smoothed && _SmoothEvaluator)
  {
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = _SmoothEvaluator->GetQENodes(count);
    for (int k = 0; k < _Infos._NbPolygonNodes; ++k)
    {
      VyrQelStNode* node = _Infos._Polygon[k];
      if (node->IsFrozen())
        continue;
      const int index = _SmoothEvaluator->Find(node);
      // Only nodes that the smoothing moved and that have a committed position are changed. The
      // old position is cloned first, because it is replaced on the node in the next step.
      if (index >= 0 && records && records[index]._Moved && records[index]._Committed)
      {
        VyrQelPointOnSupport* before = node->GetPosition();
        moved.emplace_back(node, before ? before->Clone() : nullptr);
        node->SetPosition(records[index]._Committed);
      }
    }
  }

  _Infos._NewEdge =
      ExecuteCombination(_Infos._NbPolygonNodes, _Infos._Polygon, _Partition, _Infos._Combination, stack);
  // The evaluators hold elements of the removed faces no more, but their loads name them: forget them.
  _LastEvaluator = nullptr;
  _LastCombination = -1;
  _LastWithNeighbours = -1;
  if (!_Infos._NewEdge)
  {
    // The new faces could not all be made: what was made goes, and the two faces come back on
    // their nodes, so that no hole is left in the partition.
    VyrQelStNode* diagonal[2] = {nullptr, nullptr};
    GetSwapNodes(_Infos._Combination, _Infos._NbPolygonNodes, _Infos._Polygon, diagonal);
    VyrQelStObject* ends[2] = {diagonal[0], diagonal[1]};
    if (VyrQelStEdge* partial = VyrQelStEdge::Find(2, ends, nullptr))
    {
      if (stack)
      {
        short n = 0;
        VyrQelStObject** sons = partial->GetSons(n);
        for (int i = n - 1; sons && i >= 0; --i)
          stack->Remove(sons[i]);
        stack->Remove(partial);
      }
      VyrQelStObject::Remove(partial);
    }
    for (auto& [node, before] : moved)
      if (before)
        node->SetPosition(before.get());
    VyrQelStNode** old[2] = {_NodesA, _NodesB};
    for (int f = 0; f < 2; ++f)
    {
      VyrQelStObject* face = nullptr;
      if (FAILED(_Partition->CreateObject(ConnectivityFor(_NbNodes[f]), _NbNodes[f], old[f], face, 1)) || !face)
        VyrQelTraceServices::_Print->TraPrint("VyrQelStSwap: a face of the swapped pair could not be made again\n");
    }
    _Infos._Status = VyrQelStOpTopologicallyInvalid;
    return VYR_FAIL("the new faces of the swap could not all be made");
  }
  // Set before the debugger is told, so a stop request that makes the method return E_FAIL below
  // still leaves `done` at 1 for a swap that was made.
  done = 1;

  VyrQelDebugger* debugger = _Studio->GetDebugger();
  if (!debugger)
    return S_OK;
  if (!_Partition)
    return VYR_FAIL("the swap has no partition to tell the debugger of");
  VyrQelDebugEvent record;
  debugger->Poll(record);
  if (record.BoxRequest && _Infos._NewEdge)
    _Partition->ComputeBox(record.Box1);
  record.Kind = kExecutedKind;
  record.Name = "Swap";
  record.Tag = _Partition->GetTag();
  debugger->Notify(record);
  debugger->Poll(record);
  return record.StopRequest ? E_FAIL : S_OK;
}

// Lists what Execute would remove: the two faces and the edge. The list belongs to the operator
// and is emptied by SetObject and Execute, so it should not be kept beyond them. Null when the
// edge cannot be swapped.
VyrQelStListOfObjects* VyrQelStSwap::GetObjectsToBeDeleted()
{
  if (_ToBeDeleted->GetNumberOf() > 0)
    return _ToBeDeleted.get();
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status == VyrQelStOpTopologicallyInvalid || !_Edge)
    return nullptr;
  for (VyrQelStObject* face : *_EdgeFaces)
    _ToBeDeleted->FindOrAdd(face);
  _ToBeDeleted->FindOrAdd(_Edge);
  _ToBeDeletedComputed = 1;
  return _ToBeDeleted.get();
}

// The swap operator: its topological check, its evaluations and its execution. The batches that run
// it over a partition live in VyrQelStSwapBatches.cpp.
#include "VyrQelStSwap.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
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
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
const char* const kClassName = "VyrQelStSwap";
constexpr int kExecutedKind = 5;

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
  const auto at = [&](int i) { return p[((i % nbNodes) + nbNodes) % nbNodes]; };
  if (nbNodes == 4)
  {
    counts[0] = counts[1] = 3;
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
    VyrQelStNode* tria[3] = {at(k), at(k + 1), at(k + 4)};
    VyrQelStNode* quad[4] = {at(k + 1), at(k + 2), at(k + 3), at(k + 4)};
    std::copy(tria, tria + 3, faces[0]);
    std::copy(quad, quad + 4, faces[1]);
    return 2;
  }
  if (nbNodes == 6)
  {
    counts[0] = counts[1] = 4;
    VyrQelStNode* f0[4] = {at(k), at(k + 1), at(k + 2), at(k + 3)};
    VyrQelStNode* f1[4] = {at(k + 3), at(k + 4), at(k + 5), at(k)};
    std::copy(f0, f0 + 4, faces[0]);
    std::copy(f1, f1 + 4, faces[1]);
    return 2;
  }
  return 0;
}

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
  _Evaluator.reset();
  _SmoothEvaluator.reset();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = nullptr;
  _Edge = nullptr;
  _Partition = nullptr;
  _Imposed = nullptr;
}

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
  criteriaSet->AddRef();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = criteriaSet;
  _Evaluator->SetCriteriaSet(_CriteriaSet);
  _LastEvaluator = nullptr;
  _LastCombination = -1;
  _LastWithNeighbours = -1;
  return S_OK;
}

void VyrQelStSwap::SetSwaper(VyrQelStNode* node)
{
  _Imposed = node;
  _Infos._Status = VyrQelStOpNotComputed;
}

HRESULT VyrQelStSwap::SetSwaper(double x, double y, double z)
{
  if (!_Edge)
    return E_UNEXPECTED;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return VYR_FAIL("the edge to swap is topologically invalid");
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
    _Imposed = d < 0.5 * length ? _Infos._Polygon[1] : _Infos._Polygon[2];
  }
  else
  {
    VyrQelStNode* reference = _Edge->GetStartNode() == p[1] ? _Edge->GetStartNode() : _Edge->GetEndNode();
    if (!reference)
      return VYR_FAIL("the edge to swap has lost a node");
    const double d = VyrMathPoint(point).DistanceTo(reference->GetCoordinates());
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

VyrQelStSwap::OpStatus VyrQelStSwap::TopologicalStatus()
{
  if (_Infos._Status != VyrQelStOpNotComputed)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpTopologicallyInvalid;
  if (!_Edge)
    return _Infos._Status;
  if (_Edge->GetSupportDimension() < 2)
    return _Infos._Status;
  if (_Mode == VyrQelStOperatorModeOptimization && _Edge->IsFrozen())
    return _Infos._Status;

  _EdgeFaces->Reset();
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

  _States[0] = 2;
  for (int k = 1; k < _NbCombinations; ++k)
    if (_States[k] >= 2)
      _Infos._Status = VyrQelStOpTopologicallyValid;
  _Infos._Diagonal[0] = _Probe[0];
  _Infos._Diagonal[1] = _Probe[1];
  return _Infos._Status;
}

HRESULT VyrQelStSwap::LoadSimulate(VyrQelStQualityEvaluator* evaluator, int combination, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  if (evaluator == _LastEvaluator && combination == _LastCombination && withNeighbours == _LastWithNeighbours)
    return S_FALSE;
  _LastEvaluator = evaluator;
  _LastCombination = combination;
  _LastWithNeighbours = withNeighbours;
  evaluator->Init();

  const int nbPolygon = _Infos._NbPolygonNodes;
  VyrQelStNode* faces[2][4] = {};
  int counts[2] = {0, 0};
  if (CombinationFaces(nbPolygon, _Infos._Polygon, combination, faces, counts) != 2)
    return VYR_FAIL("the swap's combination does not give two faces");
  // The quadrangle comes first in a five-node polygon, so that the new faces are the first two
  // elements of every load.
  const int order[2] = {nbPolygon == 5 ? 1 : 0, nbPolygon == 5 ? 0 : 1};
  for (int i : order)
  {
    VyrIQelConnectivity* connectivity = ConnectivityFor(counts[i]);
    if (!connectivity)
      return VYR_FAIL("no connectivity is registered for a face of the swap");
    VYR_TRY(evaluator->AddElement(connectivity, counts[i], faces[i], _Partition));
  }

  if (withNeighbours)
  {
    _Neighbours->Reset();
    VyrQelStListOfObjects around(10);
    for (int k = 0; k < nbPolygon; ++k)
    {
      around.Reset();
      _Infos._Polygon[k]->GetAllElements(around);
      for (VyrQelStObject* element : around)
        if (!_EdgeFaces->IsIn(element) && !_Neighbours->IsIn(element))
          _Neighbours->Add(element);
    }
    for (VyrQelStObject* element : *_Neighbours)
      VYR_TRY(evaluator->AddElement(element));
  }
  return S_OK;
}

namespace
{
// The orientation of the loaded set: its value w and whether it is well oriented.
bool Orientation(VyrQelStQualityEvaluator& evaluator, double& w, bool& oriented)
{
  int flag = 0;
  w = 1.0;
  if (FAILED(evaluator.ComputeOrientation(flag, w, 1)))
  {
    oriented = false;
    return false;
  }
  oriented = flag != 0;
  return true;
}

// The worst rating of the loaded set.
bool Worst(VyrQelStQualityEvaluator& evaluator, double& q)
{
  if (FAILED(evaluator.Evaluate()))
    return false;
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  if (!infos)
    return false;
  q = infos->_Worst;
  return true;
}

// The regularity deviation of the polygon nodes in the loaded set, each node at its own angle.
bool Regularity(VyrQelStQualityEvaluator& evaluator, VyrQelStNode* const* polygon, int nbNodes, int weighted,
                double& r)
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  for (int k = 0; k < nbNodes; ++k)
  {
    const int index = evaluator.Find(polygon[k]);
    if (index < 0 || !records)
      return false;
    if (FAILED(evaluator.SetAngle(&records[index], polygon[k]->GetAngle())))
      return false;
  }
  if (FAILED(evaluator.ComputeRegularity(weighted)))
    return false;
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  if (!infos)
    return false;
  r = infos->_RegularitySum;
  return true;
}

// The filter finds one of the first two loaded elements (the new faces) bad.
bool NewFacesSelected(const VyrQelStQualityEvaluator& evaluator, const VyrQelStQualityFilter* filter)
{
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  if (!infos || !infos->_Elements)
    return true;
  const int n = infos->_NbElements < 2 ? infos->_NbElements : 2;
  for (int i = 0; i < n; ++i)
    if (VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[i], filter))
      return true;
  return false;
}
}  // namespace

VyrQelStSwap::OpStatus VyrQelStSwap::GeometricalStatus(int regularity, int orientation, int quality,
                                                       const VyrQelStQualityFilter* filter, int smoothing)
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  VyrQelStQualityEvaluator* evaluator = _Evaluator.get();
  if (!evaluator)
    return _Infos._Status;
  const int weighted = _Studio && _Studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  const int nbPolygon = _Infos._NbPolygonNodes;
  VyrQelStNode* const* polygon = _Infos._Polygon;

  double r0 = std::numeric_limits<double>::max();
  double w0 = 1.0;
  double q0 = 1.0;
  bool f0 = false;
  if (orientation)
  {
    if (FAILED(LoadSimulate(evaluator, 0, 0)))
      return _Infos._Status;
    Orientation(*evaluator, w0, f0);
  }
  if (regularity)
  {
    if (FAILED(LoadSimulate(evaluator, 0, 1)) || !Regularity(*evaluator, polygon, nbPolygon, weighted, r0))
      return _Infos._Status;
    if (regularity == 1 && r0 == 0.0)
      return _Infos._Status;
  }
  if (quality)
  {
    if (FAILED(LoadSimulate(evaluator, 0, 0)) || !Worst(*evaluator, q0))
      return _Infos._Status;
  }

  const auto refusedByRegularity = [&](double rk) {
    return (regularity == 1 && rk >= r0) || (regularity == 2 && rk > r0);
  };

  if (_Imposed)
  {
    const int k = _Infos._Combination;
    if (k < 0)
      return _Infos._Status;
    if (orientation)
    {
      double w = 1.0;
      bool oriented = false;
      if (FAILED(LoadSimulate(evaluator, k, 0)) || !Orientation(*evaluator, w, oriented) || !oriented ||
          w > _OrientationThreshold)
        return _Infos._Status;
    }
    if (regularity)
    {
      double rk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 1)) || !Regularity(*evaluator, polygon, nbPolygon, weighted, rk))
        return _Infos._Status;
      if (refusedByRegularity(rk))
        return _Infos._Status;
      _RegularityGain = r0 - rk;
    }
    if (quality)
    {
      double qk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 0)) || !Worst(*evaluator, qk))
        return _Infos._Status;
      if (!filter)
      {
        if (_Ratio * qk >= q0)
          return _Infos._Status;
      }
      else if (VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), filter))
      {
        if (!smoothing)
          return _Infos._Status;
        SmoothCombination(k, filter);
        _SmoothEvaluator->Evaluate();
        if (NewFacesSelected(*_SmoothEvaluator, filter))
          return _Infos._Status;
      }
    }
    _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  }

  // Candidates ordered by regularity deviation (A), those that pass the filter (B, with a mark when
  // they need smoothing), the best by quality (kq) and by orientation (ko).
  std::vector<int> byRegularity;
  std::vector<double> deviations;
  int inB[5] = {0, 0, 0, 0, 0};  // 0 not in B, 1 in B, 2 in B and needs smoothing
  int kq = -1;
  double bestQuality = q0;
  int ko = -1;
  double bestOrientation = w0;
  const int only = _Infos._Combination;
  for (int k = 1; k < _NbCombinations; ++k)
  {
    if (_States[k] < 2 || (only >= 0 && k != only))
      continue;
    if (orientation)
    {
      double w = 1.0;
      bool oriented = false;
      if (FAILED(LoadSimulate(evaluator, k, 0)))
        return _Infos._Status;
      Orientation(*evaluator, w, oriented);
      if (w >= _OrientationThreshold && (w >= w0 || (w > _OrientationThreshold && regularity != 0)))
        continue;
      if (!f0 && nbPolygon == 4 && bestOrientation > _Ratio * w)
      {
        bestOrientation = w;
        ko = k;
      }
    }
    if (regularity)
    {
      double rk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 1)) || !Regularity(*evaluator, polygon, nbPolygon, weighted, rk))
        return _Infos._Status;
      if (refusedByRegularity(rk))
        continue;
      std::size_t at = 0;
      while (at < deviations.size() && deviations[at] <= rk)
        ++at;
      deviations.insert(deviations.begin() + static_cast<std::ptrdiff_t>(at), rk);
      byRegularity.insert(byRegularity.begin() + static_cast<std::ptrdiff_t>(at), k);
    }
    if (quality)
    {
      double qk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 0)) || !Worst(*evaluator, qk))
        return _Infos._Status;
      if (filter)
      {
        if (!VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), filter))
          inB[k] = 1;
        else if (smoothing)
          inB[k] = 2;
      }
      if (bestQuality > _Ratio * qk)
      {
        bestQuality = qk;
        kq = k;
      }
    }
  }

  int chosen = -1;
  for (int k : byRegularity)
  {
    if (inB[k] == 1)
    {
      chosen = k;
      break;
    }
    if (inB[k] == 2 && smoothing)
    {
      SmoothCombination(k, filter);
      _SmoothEvaluator->Evaluate();
      if (!NewFacesSelected(*_SmoothEvaluator, filter))
      {
        chosen = k;
        break;
      }
    }
  }
  if (chosen < 0 && kq >= 0)
  {
    if (!regularity)
      chosen = kq;
    else
      for (int k : byRegularity)
        if (k == kq)
          chosen = kq;
  }
  if (chosen < 0)
  {
    if (ko >= 0 && !quality && !regularity)
      chosen = ko;
    else
      return _Infos._Status;
  }
  if (smoothing && !(_Smoothed && _SmoothedCombination == chosen))
    SmoothCombination(chosen, filter);
  _Infos._Combination = chosen;
  _Infos._Status = VyrQelStOpValid;
  return _Infos._Status;
}

void VyrQelStSwap::SmoothCombination(int combination, const VyrQelStQualityFilter* filter)
{
  VyrQelStQualityEvaluator* evaluator = _SmoothEvaluator.get();
  if (!evaluator)
    return;
  // A fresh load, so that the points of an earlier trial leave no trace.
  _LastEvaluator = nullptr;
  if (FAILED(LoadSimulate(evaluator, combination, 1)))
    return;
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  for (int k = 0; k < _Infos._NbPolygonNodes; ++k)
  {
    VyrQelStNode* node = _Infos._Polygon[k];
    if (node->IsFrozen())
      continue;
    const int index = evaluator->Find(node);
    if (index >= 0 && records)
      evaluator->SetPoint(&records[index], node->GetPosition());
  }
  evaluator->Smooth(filter, 4);
  _Smoothed = 1;
  _SmoothedCombination = combination;
}

VyrQelStSwap::OpStatus VyrQelStSwap::GeometricalStatus()
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  VyrQelStQualityEvaluator* evaluator = _Evaluator.get();
  if (!evaluator)
    return _Infos._Status;
  const auto passes = [&](int k) {
    double w = 1.0;
    bool oriented = false;
    return SUCCEEDED(LoadSimulate(evaluator, k, 0)) && Orientation(*evaluator, w, oriented) && oriented &&
           w <= _OrientationThreshold;
  };
  const int k = _Infos._Combination;
  if (k >= 0)
  {
    if (k == 0 || !passes(k))
      return _Infos._Status;
    _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  }
  bool any = false;
  for (int c = 1; c < _NbCombinations; ++c)
  {
    if (_States[c] < 2)
      continue;
    _States[c] = 4;
    if (!passes(c))
      _States[c] = 3;
    else
      any = true;
  }
  if (any)
    _Infos._Status = VyrQelStOpValid;
  return _Infos._Status;
}

int VyrQelStSwap::QualityStatus(int relaxedOrientation)
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return 0;
  VyrQelStQualityEvaluator* evaluator = _Evaluator.get();
  if (!evaluator)
    return 0;
  double q0 = 0.0;
  if (FAILED(LoadSimulate(evaluator, 0, 0)) || !Worst(*evaluator, q0))
    return 0;
  double w0 = 1.0;
  bool f0 = false;
  Orientation(*evaluator, w0, f0);
  const int nbPolygon = _Infos._NbPolygonNodes;
  const auto orientationOf = [&](int k) {
    double w = 1.0;
    bool oriented = false;
    if (SUCCEEDED(LoadSimulate(evaluator, k, 0)))
      Orientation(*evaluator, w, oriented);
    return w;
  };
  const auto worstOf = [&](int k, double& q) { return SUCCEEDED(LoadSimulate(evaluator, k, 0)) && Worst(*evaluator, q); };

  if (_Infos._Combination < 0)
  {
    double best = q0;
    int chosen = -1;
    for (int k = 1; k < _NbCombinations; ++k)
    {
      if (_States[k] < 2)
        continue;
      double qk = 0.0;
      if (!worstOf(k, qk))
        continue;
      bool accepted = false;
      bool checked = false;
      double wk = 1.0;
      if (best > _Ratio * qk)
      {
        wk = orientationOf(k);
        checked = true;
        accepted = wk < _OrientationThreshold ||
                   (relaxedOrientation && w0 > _OrientationThreshold && w0 > wk);
      }
      if (!accepted && !f0 && chosen < 0 && nbPolygon == 4)
      {
        if (!checked)
          wk = orientationOf(k);
        accepted = w0 > _Ratio * wk;
      }
      if (accepted)
      {
        best = qk;
        chosen = k;
      }
    }
    if (chosen < 0)
      return 0;
    _Infos._Combination = chosen;
    return 1;
  }

  const int k = _Infos._Combination;
  if (k < 1)
    return 0;
  double qk = 0.0;
  if (!worstOf(k, qk))
    return 0;
  bool checked = false;
  double wk = 1.0;
  if (q0 > _Ratio * qk)
  {
    wk = orientationOf(k);
    checked = true;
    if (wk < _OrientationThreshold || (relaxedOrientation && w0 > _OrientationThreshold && w0 > wk))
      return 1;
  }
  if (f0 || nbPolygon != 4)
    return 0;
  if (!checked)
    wk = orientationOf(k);
  return w0 > _Ratio * wk ? 1 : 0;
}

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
      newEdge = VyrQelStEdge::Find(2, ends, nullptr);
    }
    if (stack)
    {
      short n = 0;
      VyrQelStObject** edges = created->GetFathers(n);
      for (int e = 0; edges && e < n; ++e)
        if (edges[e] && edges[e] != newEdge)
          stack->PushTop(edges[e]);
    }
  }
  return newEdge;
}

HRESULT VyrQelStSwap::Execute(int& done, VyrQelStStack* stack)
{
  done = 0;
  if (_Infos._NewEdge || _Infos._Status < VyrQelStOpTopologicallyValid || _Infos._Combination < 0)
    return S_FALSE;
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

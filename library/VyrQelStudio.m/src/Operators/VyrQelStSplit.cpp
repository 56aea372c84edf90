// The split-quadrangle operator: checks, choice of the diagonal and execution.
#include "VyrQelStSplit.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStOperatorDebugHook.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// Corners of the two triangles for each diagonal. Diagonal 0 joins nodes 0 and 2 and gives (0, 1,
// 2) and (2, 3, 0); diagonal 1 joins 1 and 3 and gives (0, 1, 3) and (1, 2, 3). All four follow
// the turning sense of the quadrangle, so the new triangles keep its orientation.
const int VyrQelStSplit::NodeOfTriangle[2][2][3] = {{{0, 1, 2}, {2, 3, 0}}, {{0, 1, 3}, {1, 2, 3}}};
// The diagonal that starts at a corner: corners 0 and 2 lie on diagonal 0, corners 1 and 3 on
// diagonal 1.
const int VyrQelStSplit::NuTriOfVertex[4] = {0, 1, 0, 1};
// The corner across the quadrangle, that is (k + 2) modulo 4.
const int VyrQelStSplit::OpNodeInQuad[4] = {2, 3, 0, 1};

namespace
{
const char* const kClassName = "VyrQelStSplit";
constexpr int kSmoothPasses = 4;
constexpr double kFoldedOrientation = 0.5;  // normals more than 90 degrees apart
constexpr double kNarrowStripRatio = 1.01;

VyrIQelConnectivity* TriangleConnectivity() { return VyrQelConnectivityServices::GetConnectivity("TR3"); }

// 0 when both unit normals agree, 1 when they are opposite.
double OrientationMeasure(const double* normals)
{
  // Both normals must have unit length for the range 0 to 1 to hold. At a right angle the dot
  // product is 0 and the measure 0.5, which is exactly kFoldedOrientation; the callers test with
  // greater than, so a right angle still passes.
  const double dot = normals[0] * normals[3] + normals[1] * normals[4] + normals[2] * normals[5];
  return 0.5 - 0.5 * dot;
}

// The objects are shown by the low bits of their addresses, in octal.
unsigned int Shown(const void* object)
{
  // The cast cuts the address to the width of an unsigned int, which is the type that the %o
  // format reads.
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(object));
}

void WriteInvalidExecute(int status, const void* face, const void* spliter, int diagonal, const void* partition)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("Split execute PbStatus: %d Qua:%o Node:%o NuSplit:%d Partition:%o\n", status, Shown(face),
                    Shown(spliter), diagonal, Shown(partition));
}
}  // namespace

// Sets up two evaluators: _Evaluator measures the simulated triangles with the main criteria set,
// and _ShapeEvaluator measures the quadrangle as it stands with the shape set. Without a studio or
// a set the evaluator concerned stays null, so the methods test for it. Both sets are referenced
// here and released in the destructor.
VyrQelStSplit::VyrQelStSplit(VyrIQelStudio* studio, VyrQelStOperatorMode mode)
    : _Studio(studio),
      _Mode(mode),
      _Composition(std::make_unique<VyrQelStListOfObjects>(10)),
      _Neighbours(std::make_unique<VyrQelStListOfObjects>(10))
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  if (!_Studio)
    return;
  if (VyrIQelCriteriaSet* set = _Studio->GetCriteriaSet())
  {
    _CriteriaSet = set;
    _CriteriaSet->AddRef();
    _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
    _Evaluator->SetCriteriaSet(set);
  }
  if (VyrIQelCriteriaSet* set = _Studio->GetCriteriaSetForShape())
  {
    _ShapeCriteriaSet = set;
    _ShapeCriteriaSet->AddRef();
    _ShapeEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
    _ShapeEvaluator->SetCriteriaSet(set);
  }
  // _Infos borrows these pointers and does not own them, so they must be renewed whenever an
  // evaluator is replaced, as both setters do.
  _Infos._Evaluator = _Evaluator.get();
  _Infos._ShapeEvaluator = _ShapeEvaluator.get();
}

VyrQelStSplit::~VyrQelStSplit()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  // The evaluators go before the criteria sets are released, so that none of them outlives the set
  // it was given.
  _Evaluator.reset();
  _ShapeEvaluator.reset();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  if (_ShapeCriteriaSet)
    _ShapeCriteriaSet->Release();
}

// Starts a new job and drops what was known of the last quadrangle. It also clears _Spliter and
// the _InvalidQuad flag, so a node to split from must be set, and IsValidForSplit called, after
// this method.
void VyrQelStSplit::SetObject(VyrQelStFace* face)
{
  _Face = face;
  _Spliter = nullptr;
  _Partition = nullptr;
  _Infos._Status = VyrQelStOpNotComputed;
  _Infos._NodesMoved = 0;
  _Infos._InvalidQuad = 0;
  _Infos._Regularity = 0.0;
  _Infos._Diagonal = -1;
  for (VyrQelStNode*& node : _Infos._Nodes)
    node = nullptr;
  _Infos._NewTriangles[0] = _Infos._NewTriangles[1] = nullptr;
  _DiagonalStates[0] = _DiagonalStates[1] = 0;
  // The marks must go as well: otherwise LoadSimulate would take diagonal 0 of the previous
  // quadrangle for diagonal 0 of this one and skip the loading.
  _LoadedDiagonal = -1;
  _LoadedWithNeighbours = -1;
}

HRESULT VyrQelStSplit::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet)
{
  if (!criteriaSet)
    return E_INVALIDARG;
  // The new set is referenced before the old one is released, so passing the set already in use
  // cannot destroy it in between.
  criteriaSet->AddRef();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = criteriaSet;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _Infos._Evaluator = _Evaluator.get();
  // The new evaluator is empty, so the next simulation has to load its triangles again.
  _LoadedDiagonal = _LoadedWithNeighbours = -1;
  return _Evaluator->SetCriteriaSet(criteriaSet);
}

HRESULT VyrQelStSplit::SetCriteriaSetForShape(VyrIQelCriteriaSet* criteriaSet)
{
  if (!criteriaSet)
    return E_INVALIDARG;
  criteriaSet->AddRef();
  if (_ShapeCriteriaSet)
    _ShapeCriteriaSet->Release();
  _ShapeCriteriaSet = criteriaSet;
  _ShapeEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _Infos._ShapeEvaluator = _ShapeEvaluator.get();
  return _ShapeEvaluator->SetCriteriaSet(criteriaSet);
}

// Works out once per SetObject whether a diagonal can be drawn, and fills the partition and the
// four nodes that the other methods use. The status is set to invalid first, so an early return
// reports that without further code.
VyrQelStSplit::OpStatus VyrQelStSplit::TopologicalStatus()
{
  if (_Infos._Status != VyrQelStOpNotComputed)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpTopologicallyInvalid;
  if (!_Face)
    return _Infos._Status;
  if (_Mode == VyrQelStOperatorModeOptimization && _Face->IsFrozen())
    return _Infos._Status;
  if (!_Face->IsExported())
    return _Infos._Status;
  _Partition = _Face->GetPartition();
  if (!_Partition)
    return _Infos._Status;
  _Composition->Reset();
  // Only an element with exactly four nodes is accepted, because the corner tables index nodes 0
  // to 3.
  if (FAILED(_Face->GetComposition(*_Composition)) || _Composition->GetNumberOf() != 4)
    return _Infos._Status;
  for (int k = 0; k < 4; ++k)
    _Infos._Nodes[k] = static_cast<VyrQelStNode*>((*_Composition)[k]);

  const auto joined = [this](int d) {
    // A diagonal is blocked when an edge already joins its two ends, since the split would need a
    // second edge between the same nodes. The states are 0 for not examined, 1 for blocked and 2
    // for free.
    VyrQelStObject* ends[2] = {_Infos._Nodes[d], _Infos._Nodes[OpNodeInQuad[d]]};
    return VyrQelStEdge::Find(2, ends, nullptr) != nullptr;
  };
  // With no node imposed, one free diagonal is enough. _Diagonal stays at -1, and
  // GeometricalStatus makes the choice.
  if (!_Spliter)
  {
    for (int d = 0; d < 2; ++d)
      _DiagonalStates[d] = joined(d) ? 1 : 2;
    if (_DiagonalStates[0] == 2 || _DiagonalStates[1] == 2)
      _Infos._Status = VyrQelStOpTopologicallyValid;
    return _Infos._Status;
  }
  // An imposed node must be a corner of the quadrangle and fixes the diagonal. If it is node 3,
  // the table gives diagonal 1, from node 1 to node 3; if that one is blocked, the other is not
  // tried.
  int index = -1;
  for (int k = 0; k < 4 && index < 0; ++k)
    if (_Infos._Nodes[k] == _Spliter)
      index = k;
  if (index < 0)
    return _Infos._Status;
  _Infos._Diagonal = NuTriOfVertex[index];
  _DiagonalStates[_Infos._Diagonal] = joined(_Infos._Diagonal) ? 1 : 2;
  if (_DiagonalStates[_Infos._Diagonal] == 2)
    _Infos._Status = VyrQelStOpTopologicallyValid;
  return _Infos._Status;
}

// Adds the elements around the four corners without the quadrangle itself. An element that shares
// a side is met from two corners, so the list is checked to load it once. The nodes must have been
// filled by TopologicalStatus.
HRESULT VyrQelStSplit::AddNeighbours(VyrQelStQualityEvaluator* evaluator)
{
  _Neighbours->Reset();
  VyrQelStListOfObjects around(10);
  for (VyrQelStNode* node : _Infos._Nodes)
  {
    around.Reset();
    node->GetAllElements(around);
    for (VyrQelStObject* element : around)
      if (element != _Face && !_Neighbours->IsIn(element))
        _Neighbours->Add(element);
  }
  for (VyrQelStObject* element : *_Neighbours)
    VYR_TRY(evaluator->AddElement(element));
  return S_OK;
}

// Loads the quadrangle as it stands, for the state before the split. The neighbours are left out
// without an error when the nodes are not yet known.
HRESULT VyrQelStSplit::LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  if (!_Face)
    return E_UNEXPECTED;
  // Loading the quadrangle overwrites the simulated triangles of the main evaluator, so the marks
  // that describe them are cleared.
  if (evaluator == _Evaluator.get())
    _LoadedDiagonal = _LoadedWithNeighbours = -1;
  VYR_TRY(evaluator->Init());
  VYR_TRY(evaluator->AddElement(_Face));
  if (withNeighbours && _Infos._Nodes[0])
    VYR_TRY(AddNeighbours(evaluator));
  return S_OK;
}

// Loads the two triangles of a diagonal into the evaluator without creating them in the studio.
// They go in before the neighbours, and so the callers can read them as elements 0 and 1.
HRESULT VyrQelStSplit::LoadSimulate(VyrQelStQualityEvaluator* evaluator, int diagonal, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  if (diagonal < 0 || diagonal > 1 || !_Infos._Nodes[0])
    return E_INVALIDARG;
  const int neighbours = withNeighbours ? 1 : 0;
  // The same configuration is not loaded twice. S_FALSE is a success code, so callers that test
  // with FAILED go on with what is there. Diagonal 0 with neighbours followed by diagonal 0
  // without them counts as a different configuration and is loaded anew.
  if (diagonal == _LoadedDiagonal && neighbours == _LoadedWithNeighbours)
    return S_FALSE;
  VyrIQelConnectivity* triangle = TriangleConnectivity();
  if (!triangle)
    return VYR_FAIL("the triangle connectivity is not registered");
  VYR_TRY(evaluator->Init());
  _LoadedDiagonal = diagonal;
  _LoadedWithNeighbours = neighbours;
  for (const int(&corners)[3] : NodeOfTriangle[diagonal])
  {
    VyrQelStNode* nodes[3] = {_Infos._Nodes[corners[0]], _Infos._Nodes[corners[1]], _Infos._Nodes[corners[2]]};
    const HRESULT added = evaluator->AddElement(triangle, 3, nodes, _Partition);
    if (FAILED(added))
    {
      // A half-loaded configuration must not pass for a complete one on the next call.
      _LoadedDiagonal = _LoadedWithNeighbours = -1;
      return added;
    }
  }
  if (neighbours)
  {
    const HRESULT added = AddNeighbours(evaluator);
    if (FAILED(added))
    {
      _LoadedDiagonal = _LoadedWithNeighbours = -1;
      return added;
    }
  }
  return S_OK;
}

// Gives the regularity sum of the configuration that is loaded, where lower is better. It loads
// nothing itself: the caller must load the split or the quadrangle first, with the neighbours in
// both cases if the two sums are to be compared.
HRESULT VyrQelStSplit::RegularityMeasure(VyrQelStQualityEvaluator* evaluator, double& measure)
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  for (VyrQelStNode* node : _Infos._Nodes)
  {
    const int index = evaluator->Find(node);
    if (index < 0 || !records)
      return VYR_FAIL("the evaluator holds no record of a node of the split");
    // A configuration kept loaded from an earlier measure already carries the node's angle.
    if (records[index]._Angle < 0.0)
      VYR_TRY(evaluator->SetAngle(&records[index], node->GetAngle()));
  }
  const int weighted = _Studio && _Studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  VYR_TRY(evaluator->ComputeRegularity(weighted));
  const VyrQelStQEInfo* infos = evaluator->GetInfos();
  if (!infos)
    return VYR_FAIL("the regularity of the split gave no quality");
  measure = infos->_RegularitySum;
  return S_OK;
}

// Loads the triangles without neighbours and compares their normals. The first three numbers of
// _Normals belong to the first triangle and the next three to the second, so at least two elements
// are required.
HRESULT VyrQelStSplit::SimulatedOrientation(int diagonal, double& measure)
{
  if (!_Evaluator || FAILED(LoadSimulate(_Evaluator.get(), diagonal, 0)))
    return VYR_FAIL("the split of the quadrangle could not be simulated");
  if (!_Evaluator->ComputeNormals())
    return VYR_FAIL("the normals of the simulated split could not be computed");
  const VyrQelStQEInfo* infos = _Evaluator->GetInfos();
  if (!infos || !infos->_Normals || infos->_NbElements < 2)
    return VYR_FAIL("the simulated split did not give two triangles with normals");
  measure = OrientationMeasure(infos->_Normals);
  return S_OK;
}

// infos points into the evaluator, so it must be read before the next simulation. It is null when
// the method fails.
HRESULT VyrQelStSplit::SimulatedQuality(int diagonal, const VyrQelStQEInfo*& infos)
{
  infos = nullptr;
  if (!_Evaluator || FAILED(LoadSimulate(_Evaluator.get(), diagonal, 0)) || FAILED(_Evaluator->Evaluate()))
    return E_FAIL;
  infos = _Evaluator->GetInfos();
  return infos ? S_OK : E_FAIL;
}

// Tries to improve the split by moving its corners inside the evaluator; the nodes in the studio
// keep their positions until Execute. The neighbours are loaded too, so that the smoothing works
// with the elements around the corners. accepted becomes 1 if the filter selects neither of the
// two triangles, a selected element being one that is not good enough.
HRESULT VyrQelStSplit::SmoothDiagonal(int diagonal, const VyrQelStQualityFilter* filter, int& accepted)
{
  accepted = 0;
  VyrQelStQualityEvaluator* evaluator = _Evaluator.get();
  if (!evaluator || FAILED(LoadSimulate(evaluator, diagonal, 1)))
    return VYR_FAIL("the split of the quadrangle could not be simulated");
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  for (VyrQelStNode* node : _Infos._Nodes)
  {
    // A node on a corner of its line gets no point: sliding it along the line would cut the corner
    // off.
    if (node->IsFrozen() || VyrQelStSitsOnACornerOfItsLine(node))
      continue;
    const int index = evaluator->Find(node);
    if (index >= 0 && records)
      evaluator->SetPoint(&records[index], node->GetPosition());
  }
  evaluator->Smooth(filter, kSmoothPasses);
  // The evaluator's points are no longer those of the loaded diagonal's first state.
  _LoadedDiagonal = _LoadedWithNeighbours = -1;
  // Tells Execute that the evaluator may hold new positions. It is set before the result is
  // judged, so it stays at 1 even if the smoothing is not accepted.
  _Infos._NodesMoved = 1;
  if (FAILED(evaluator->Evaluate()))
    return VYR_FAIL("the smoothed split could not be evaluated");
  const VyrQelStQEInfo* infos = evaluator->GetInfos();
  if (!infos || infos->_NbElements < 2)
    return VYR_FAIL("the smoothed split did not give two triangles");
  accepted = !VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[0], filter) &&
                     !VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[1], filter)
                 ? 1
                 : 0;
  return S_OK;
}

// Judges the split by orientation, regularity and quality, as the flags ask. If a diagonal is
// already fixed, by an imposed node or by an earlier call, it is just accepted or refused;
// otherwise the free diagonals are compared and the chosen one is stored.
VyrQelStSplit::OpStatus VyrQelStSplit::GeometricalStatus(unsigned char regularity, unsigned char orientation,
                                                         unsigned char quality,
                                                         const VyrQelStQualityFilter* filter, int smoothing)
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  // Set in advance, so that the early returns below report a geometrical refusal.
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  if (!_Evaluator)
    return _Infos._Status;

  if (_Infos._Diagonal >= 0)
  {
    const int d = _Infos._Diagonal;
    if (orientation)
    {
      double measure = 0.0;
      // Triangles that fold over each other are refused, unless the quadrangle itself was found
      // invalid, because then the fold may already be there.
      if (FAILED(SimulatedOrientation(d, measure)) || (measure > kFoldedOrientation && !_Infos._InvalidQuad))
        return _Infos._Status;
    }
    if (regularity)
    {
      double before = 0.0;
      double after = 0.0;
      if (!_ShapeEvaluator || FAILED(LoadInitial(_ShapeEvaluator.get(), 1)) ||
          FAILED(RegularityMeasure(_ShapeEvaluator.get(), before)))
        return _Infos._Status;
      // The split must make the regularity strictly better: with 3.0 before and 3.0 after it is
      // refused.
      if (FAILED(LoadSimulate(_Evaluator.get(), d, 1)) || FAILED(RegularityMeasure(_Evaluator.get(), after)) ||
          after >= before)
        return _Infos._Status;
      _Infos._Regularity = after;
    }
    if (!quality)
    {
      _Infos._Status = VyrQelStOpValid;
      return _Infos._Status;
    }
    const VyrQelStQEInfo* infos = nullptr;
    if (FAILED(SimulatedQuality(d, infos)))
      return _Infos._Status;
    // Quality alone does not refuse an imposed diagonal. A split that the filter selects is still
    // valid when no smoothing is asked for; with smoothing, it is valid only if the smoothed
    // triangles pass.
    if (!VyrQelStQualityEvaluator::IsSelected(infos, filter) || !smoothing)
    {
      _Infos._Status = VyrQelStOpValid;
      return _Infos._Status;
    }
    int accepted = 0;
    if (SUCCEEDED(SmoothDiagonal(d, filter, accepted)) && accepted)
      _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  }

  double bestRegularity = std::numeric_limits<double>::max();
  double bestOrientation = 1.0;
  double bestWorst = 1.0;
  int bestRegularityDiagonal = -1;
  int bestOrientationDiagonal = -1;
  int bestQualityDiagonal = -1;
  bool orientationGood[2] = {false, false};
  bool qualityGood[2] = {false, false};
  bool candidate[2] = {false, false};
  for (int d = 0; d < 2; ++d)
  {
    // A diagonal that is blocked takes no part in the comparison.
    if (_DiagonalStates[d] != 2)
      continue;
    if (orientation)
    {
      double measure = 0.0;
      // A failed orientation drops this diagonal and lets the other go on, whereas a failed
      // regularity or quality measure below ends the whole test.
      if (FAILED(SimulatedOrientation(d, measure)))
        continue;
      if (measure > kFoldedOrientation && !_Infos._InvalidQuad)
        continue;
      if (measure <= kFoldedOrientation)
        orientationGood[d] = true;
      if (measure < bestOrientation)
      {
        bestOrientation = measure;
        bestOrientationDiagonal = d;
      }
    }
    if (regularity)
    {
      double measure = 0.0;
      if (FAILED(LoadSimulate(_Evaluator.get(), d, 1)) || FAILED(RegularityMeasure(_Evaluator.get(), measure)))
        return _Infos._Status;
      if (measure < bestRegularity)
      {
        bestRegularity = measure;
        bestRegularityDiagonal = d;
      }
      else if (measure == bestRegularity)
      {
        // A tie gives no winner: with 2.5 for both diagonals the index goes back to -1 and quality
        // decides.
        bestRegularityDiagonal = -1;
      }
    }
    if (quality)
    {
      const VyrQelStQEInfo* infos = nullptr;
      if (FAILED(SimulatedQuality(d, infos)))
        return _Infos._Status;
      qualityGood[d] = !VyrQelStQualityEvaluator::IsSelected(infos, filter);
      // Lower is better, and equal values go to the later diagonal: if both have 0.4, diagonal 1
      // is kept.
      if (infos->_Worst <= bestWorst)
      {
        bestWorst = infos->_Worst;
        bestQualityDiagonal = d;
      }
    }
    candidate[d] = true;
  }

  int taken = -1;
  int smoothed = -1;
  // Regularity has the first say, but its diagonal is taken only if it also has the best quality,
  // passes the filter, or passes after smoothing.
  if (bestRegularityDiagonal >= 0 && candidate[bestRegularityDiagonal])
  {
    const int d = bestRegularityDiagonal;
    if (d == bestQualityDiagonal || qualityGood[d])
    {
      taken = d;
    }
    else if (smoothing)
    {
      int accepted = 0;
      if (FAILED(SmoothDiagonal(d, filter, accepted)))
        return _Infos._Status;
      // Remembers which diagonal the evaluator's points belong to. If the smoothing was refused
      // and the other diagonal is taken, the test further down smooths that one, so that Execute
      // does not read points of the wrong split.
      smoothed = d;
      if (accepted)
        taken = d;
    }
  }
  if (taken < 0)
  {
    if (bestQualityDiagonal < 0 || !candidate[bestQualityDiagonal])
      return _Infos._Status;
    taken = bestQualityDiagonal;
  }
  // Folded splits were let through for an invalid quadrangle. If the choice is one of them, the
  // diagonal with the smallest angle between its normals replaces it.
  if (!orientationGood[taken] && _Infos._InvalidQuad)
  {
    if (bestOrientationDiagonal < 0)
      return _Infos._Status;
    taken = bestOrientationDiagonal;
  }
  if (smoothing && taken != smoothed)
  {
    int accepted = 0;
    // The result is not read: this last smoothing can improve the positions but does not change
    // the verdict.
    SmoothDiagonal(taken, filter, accepted);
  }
  _Infos._Diagonal = taken;
  _Infos._Status = VyrQelStOpValid;
  return _Infos._Status;
}

// Same test with a level per criterion: levels[0] is orientation, levels[1] regularity and
// levels[2] quality. Level 0 skips a criterion, 1 uses it to drop candidates, and 2 also sorts by
// it. Since the criteria run one after the other, a later sort can overturn an earlier one, and
// the first candidate left is chosen.
VyrQelStSplit::OpStatus VyrQelStSplit::GeometricalStatus(const int levels[3], const VyrQelStQualityFilter* filter,
                                                         int smoothing)
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  if (!_Evaluator || !levels)
    return _Infos._Status;

  struct Candidate
  {
    int _Diagonal;
    double _Value;
    bool _HasValue;
  };
  std::vector<Candidate> candidates;
  if (_Infos._Diagonal >= 0)
    candidates.push_back({_Infos._Diagonal, 0.0, false});
  else
    for (int d = 0; d < 2; ++d)
      if (_DiagonalStates[d] == 2)
        candidates.push_back({d, 0.0, false});
  const auto choose = [this](int d) {
    _Infos._Diagonal = d;
    _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  };
  const auto order = [&candidates](int level) {
    // Swaps on a strict gain only, so equal values keep the order that the previous criterion
    // gave. A candidate without a value prevents the swap.
    if (level >= 2 && candidates.size() == 2 && candidates[0]._HasValue && candidates[1]._HasValue &&
        candidates[1]._Value < candidates[0]._Value)
      std::swap(candidates[0], candidates[1]);
  };
  const auto clearValues = [&candidates]() {
    for (Candidate& entry : candidates)
      entry._HasValue = false;
  };
  if (candidates.empty())
    return _Infos._Status;

  if (levels[0] >= 1)
  {
    clearValues();
    // Runs backwards because erasing an entry moves the ones behind it, which have already been
    // handled.
    for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i)
    {
      double measure = 0.0;
      // A candidate that cannot be measured is not dropped; it just has no value, so no sorting by
      // orientation takes place.
      if (FAILED(SimulatedOrientation(candidates[i]._Diagonal, measure)))
        continue;
      if (measure > kFoldedOrientation && !_Infos._InvalidQuad)
      {
        candidates.erase(candidates.begin() + i);
        continue;
      }
      candidates[i]._Value = measure;
      candidates[i]._HasValue = true;
    }
    if (candidates.empty())
      return _Infos._Status;
    order(levels[0]);
  }

  if (levels[1] >= 1)
  {
    // Values left by the orientation must not be compared with regularity values.
    clearValues();
    double before = 0.0;
    if (!_ShapeEvaluator || FAILED(LoadInitial(_ShapeEvaluator.get(), 1)) ||
        FAILED(RegularityMeasure(_ShapeEvaluator.get(), before)))
      return _Infos._Status;
    for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i)
    {
      double after = 0.0;
      if (FAILED(LoadSimulate(_Evaluator.get(), candidates[i]._Diagonal, 1)) ||
          FAILED(RegularityMeasure(_Evaluator.get(), after)))
        return _Infos._Status;
      // A worse regularity is refused at both levels, an equal one only from level 2. With 3.0
      // before and after, level 1 keeps the candidate with the value 0 and level 2 drops it.
      if (after > before || (after == before && levels[1] >= 2))
      {
        candidates.erase(candidates.begin() + i);
        continue;
      }
      candidates[i]._Value = after - before;
      candidates[i]._HasValue = true;
      _Infos._Regularity = after;
    }
    if (candidates.empty())
      return _Infos._Status;
    order(levels[1]);
  }

  if (levels[2] >= 1)
  {
    clearValues();
    if (!_ShapeEvaluator || FAILED(LoadInitial(_ShapeEvaluator.get(), 1)) || FAILED(_ShapeEvaluator->Evaluate()) ||
        !_ShapeEvaluator->GetInfos())
      return _Infos._Status;
    const double worstBefore = _ShapeEvaluator->GetInfos()->_Worst;
    for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i)
    {
      const VyrQelStQEInfo* infos = nullptr;
      if (FAILED(SimulatedQuality(candidates[i]._Diagonal, infos)))
        return _Infos._Status;
      if (filter)
      {
        // With a filter, the first candidate that it does not select ends the search at once,
        // without sorting or smoothing. One that it does select is kept only if smoothing may
        // still improve it.
        if (!VyrQelStQualityEvaluator::IsSelected(infos, filter))
          return choose(candidates[i]._Diagonal);
        if (!smoothing)
        {
          candidates.erase(candidates.begin() + i);
          continue;
        }
      }
      else if (infos->_Worst > worstBefore)
      {
        // Without a filter, the reference is the worst value of the quadrangle with its
        // neighbours, and a split that is worse than this is dropped.
        candidates.erase(candidates.begin() + i);
        continue;
      }
      candidates[i]._Value = infos->_Worst;
      candidates[i]._HasValue = true;
    }
    if (candidates.empty())
      return _Infos._Status;
    order(levels[2]);

    if (smoothing)
    {
      // Cleared so that the flag reflects the trials below and not an earlier call.
      _Infos._NodesMoved = 0;
      for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i)
      {
        int accepted = 0;
        // Returning right after an accepted smoothing leaves that diagonal's points in the
        // evaluator, where Execute picks them up. If no trial is accepted, the list runs empty and
        // the status stays geometrically invalid.
        if (SUCCEEDED(SmoothDiagonal(candidates[i]._Diagonal, filter, accepted)) && accepted)
          return choose(candidates[i]._Diagonal);
        candidates.erase(candidates.begin() + i);
      }
    }
  }
  if (candidates.empty())
    return _Infos._Status;
  return choose(candidates.front()._Diagonal);
}

// Returns 1 if the quadrangle can stay as it is, and 0 if the filter selects it or it cannot be
// evaluated. With tryHarder, a selected quadrangle gets a second chance through the narrow strip
// rule and then a trial smoothing. With checkQuadValidity it also updates _InvalidQuad, which
// relaxes the fold test in GeometricalStatus.
int VyrQelStSplit::IsValidForSplit(const VyrQelStQualityFilter* filter, int tryHarder,
                                   unsigned char checkQuadValidity)
{
  if (!_Studio || !_ShapeEvaluator || !_Face)
    return 0;
  VyrQelStQualityEvaluator* shape = _ShapeEvaluator.get();
  if (FAILED(shape->Init()) || FAILED(shape->AddElement(_Face)) || FAILED(shape->Evaluate()))
    return 0;
  const VyrQelStQEInfo* infos = shape->GetInfos();
  if (!infos || infos->_NbElements < 1)
    return 0;

  if (tryHarder && VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[0], filter))
  {
    // 0 and 1 are final answers; -1 means that the rule does not apply and the smoothing trial
    // follows.
    int narrow = NarrowStripRule(infos);
    if (narrow >= 0)
      return narrow;
    // Smoothing trial, judged with the main criteria set; the nodes themselves stay.
    if (SUCCEEDED(LoadInitial(shape, 1)))
    {
      int count = 0;
      VyrQelStQualityEvaluator::QENode* records = shape->GetQENodes(count);
      for (VyrQelStNode* node : _Infos._Nodes)
      {
        if (!node || node->IsFrozen())
          continue;
        const int index = shape->Find(node);
        if (index >= 0 && records)
          shape->SetPoint(&records[index], node->GetPosition());
      }
      // The evaluator borrows the main criteria set for the smoothing and gets the shape set back
      // before Evaluate, so the verdict and later uses rest on the shape criteria.
      if (_CriteriaSet)
        shape->SetCriteriaSet(_CriteriaSet);
      shape->Smooth(filter, kSmoothPasses);
      if (_ShapeCriteriaSet)
        shape->SetCriteriaSet(_ShapeCriteriaSet);
      shape->Evaluate();
      // The evaluator was loaded again, so the earlier infos no longer describe its content. The
      // quadrangle is still element 0, because LoadInitial adds it first.
      infos = shape->GetInfos();
      if (!infos || infos->_NbElements < 1)
        return 0;
    }
  }

  if (checkQuadValidity && infos->_Elements[0]._Engine)
    CheckQuadValidity(infos->_Elements[0]._Engine, _Infos._InvalidQuad);
  return VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[0], filter) ? 0 : 1;
}

int VyrQelStSplit::NarrowStripRule(const VyrQelStQEInfo* infos)
{
  // A quad between two boundaries of different partitions, narrower than the smallest size the
  // geometry allows, cannot be helped by a split.
  short n = 0;
  VyrQelStObject** fathers = _Face->GetFathers(n);
  if (!fathers || n != 4)
    return -1;
  const auto onBoundary = [](VyrQelStObject* edge) { return edge && edge->GetSupportDimension() < 2; };
  VyrQelStObject* counted[2] = {nullptr, nullptr};
  int nbCounted = 0;
  // An opposite pair is met twice, from k and from k + 2. If edges 0 and 2 lie on boundaries, the
  // count is 2 and counted holds both; if the two pairs do, it reaches 4. The test for exactly 2
  // therefore means one pair.
  for (int k = 0; k < 4; ++k)
  {
    VyrQelStObject* edge = fathers[k];
    VyrQelStObject* opposite = fathers[(k + 2) % 4];
    if (!onBoundary(edge) || !onBoundary(opposite))
      continue;
    if (edge->GetPartition() == opposite->GetPartition())
      return -1;
    if (nbCounted < 2)
      counted[nbCounted] = edge;
    ++nbCounted;
  }
  if (nbCounted != 2)
    return -1;
  for (int i = 0; i < infos->_NbElements; ++i)
    if (infos->_Elements[i]._Third)
      return -1;
  VyrIQelStPartition* first = counted[0]->GetPartition();
  VyrIQelStPartition* second = counted[1]->GetPartition();
  VyrQelPointOnSupport* work = second ? second->GetWorkPoint() : nullptr;
  if (!first || !first->GetWorkPoint() || !work)
    return 0;
  VyrQelStListOfObjects ends(2);
  if (FAILED(counted[0]->GetComposition(ends)))
    return -1;
  // The width of the strip is taken as the larger distance from the two ends of the first edge to
  // the support of the second partition.
  double largest = 0.0;
  for (VyrQelStNode* end : VyrTyped<VyrQelStNode>(ends))
  {
    double centre[3] = {0.0, 0.0, 0.0};
    end->GetCenter(centre);
    work->SetCoordinates(centre);
    double distance = 0.0;
    work->LocateOnSupport(&distance, 0);
    largest = std::max(largest, distance);
  }
  // The strip must be narrower than the minimum size by a margin of one percent. With a minimum of
  // 1.0, a width of 0.9 gives 0.909 and the answer 1; a width of 0.995 gives about 1.005 and the
  // rule does not decide.
  return _Studio->GetMinGeomSize() > kNarrowStripRatio * largest ? 1 : -1;
}

// Measures the fold between the two triangles and the largest MaxAngle value of both. If no status
// has been computed yet, it runs TopologicalStatus and returns S_OK with both outputs at 0, as it
// does for an invalid split, so zeros do not mean that something was measured.
HRESULT VyrQelStSplit::CheckSplitValidty(VyrQelStSplit* split, double& orientation, double& maxAngle)
{
  orientation = 0.0;
  maxAngle = 0.0;
  if (!split)
    return E_INVALIDARG;
  if (split->_Infos._Status == VyrQelStOpNotComputed)
  {
    split->TopologicalStatus();
    return S_OK;
  }
  if (split->_Infos._Status < VyrQelStOpTopologicallyValid)
    return S_OK;
  if (split->_Infos._Diagonal < 0)
    return E_UNEXPECTED;
  if (FAILED(split->SimulatedOrientation(split->_Infos._Diagonal, orientation)))
    return VYR_FAIL("the split's orientation cannot be simulated");
  VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion("MaxAngle");
  if (!criterion)
    return E_UNEXPECTED;
  // SimulatedOrientation has just succeeded, which guarantees an evaluator and infos with at least
  // two elements.
  const VyrQelStQEInfo* infos = split->_Evaluator->GetInfos();
  for (int i = 0; i < 2 && i < infos->_NbElements; ++i)
  {
    double value = 0.0;
    if (VyrQelGeometricalEngine* engine = infos->_Elements[i]._Engine;
        engine && SUCCEEDED(criterion->Evaluate(*engine, value)))
      maxAngle = std::max(maxAngle, value);
  }
  return S_OK;
}

// Replaces the quadrangle by two triangles on the chosen diagonal. A diagonal must be known, from
// an imposed node or from GeometricalStatus; otherwise a trace line is written and S_FALSE
// returned with a count of 0, so callers have to read count as well.
HRESULT VyrQelStSplit::Execute(int& count, VyrQelStStack* stack)
{
  count = 0;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid || _Infos._Diagonal < 0 || !_Partition || !_Face)
  {
    WriteInvalidExecute(_Infos._Status, _Face, _Spliter, _Infos._Diagonal, _Partition);
    return S_FALSE;
  }
  // Fetched before the mesh is touched, so a missing connectivity leaves the quadrangle in place.
  VyrIQelConnectivity* triangle = TriangleConnectivity();
  if (!triangle)
    return VYR_FAIL("the triangle connectivity is not registered");

  if (_Infos._NodesMoved && _Evaluator)
  {
    int nbRecords = 0;
    VyrQelStQualityEvaluator::QENode* records = _Evaluator->GetQENodes(nbRecords);
    for (VyrQelStNode* node : _Infos._Nodes)
    {
      if (node->IsFrozen())
        continue;
      const int index = _Evaluator->Find(node);
      // Only nodes that the smoothing moved and for which it committed a position are written
      // back.
      if (index < 0 || !records || !records[index]._Moved || !records[index]._Committed)
        continue;
      node->SetPosition(records[index]._Committed);
      if (stack)
      {
        VyrQelStListOfObjects around(10);
        node->GetAllElements(around);
        // The elements around a moved node have changed shape, so they go back on the stack to be
        // treated again.
        stack->PushTop(around);
      }
    }
  }
  // This comes after the pushes, which may have put the quadrangle on the stack, and before its
  // removal, so that the stack keeps no pointer to a removed element.
  if (stack)
    stack->Remove(_Face);

  const int d = _Infos._Diagonal;
  VyrQelStObject::Remove(_Face);
  // The operator is used up: a second Execute stops at its first test until SetObject gives a new
  // face.
  _Face = nullptr;
  for (int t = 0; t < 2; ++t)
  {
    const int* corners = NodeOfTriangle[d][t];
    VyrQelStNode* nodes[3] = {_Infos._Nodes[corners[0]], _Infos._Nodes[corners[1]], _Infos._Nodes[corners[2]]};
    VyrQelStObject* created = nullptr;
    // The triangles are created in the partition that the quadrangle had, in the order of the
    // corner table. count becomes 1 only after both exist.
    VYR_TRY(_Partition->CreateObject(triangle, 3, nodes, created, 1));
    _Infos._NewTriangles[t] = static_cast<VyrQelStFace*>(created);
  }
  count = 1;
  if (!_Studio)
    return E_UNEXPECTED;
  return VyrQelStNotifyDebugger(_Studio, _Partition, "Split");
}

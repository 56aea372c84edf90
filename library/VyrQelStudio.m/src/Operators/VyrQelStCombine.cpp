// The combine operator: a hexagonal patch (four quadrangles around an edge, or a quadrangle with
// two triangles) refilled with two quadrangles along a diagonal or three around a centre node.
#include "VyrQelStCombine.h"

#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStOperatorDebugHook.h"
#include "VyrQelStOperatorPasses.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
const char* const kClassName = "VyrQelStCombine";
constexpr int kSmoothPasses = 4;
constexpr int kRegularNodeEdges = 4;

// The two quadrangles of each diagonal and the three around a centre node, by hexagon index
// (6 stands for the centre node).
constexpr int kDiagonalQuads[3][2][4] = {{{0, 1, 2, 3}, {3, 4, 5, 0}},
                                         {{1, 2, 3, 4}, {4, 5, 0, 1}},
                                         {{2, 3, 4, 5}, {5, 0, 1, 2}}};
// The centre is joined to hexagon nodes 1, 3 and 5, so each quadrangle covers two sides of the
// hexagon; the first takes 1-2 and 2-3.
constexpr int kCentreQuads[3][4] = {{1, 2, 3, 6}, {3, 4, 5, 6}, {5, 0, 1, 6}};

VyrIQelConnectivity* QuadConnectivity() { return VyrQelConnectivityServices::GetConnectivity("QD4"); }

// The fathers of a face are its edges, so 3 means a triangle and 4 a quadrangle; a null face gives
// 0.
int NumberOfEdges(const VyrQelStObject* face) { return face ? face->GetNbOfFathers() : 0; }

VyrQelStEdge* EdgeOf(VyrQelStObject* a, VyrQelStObject* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

// The face across `edge` from `face`, or null.
VyrQelStFace* Across(VyrQelStEdge* edge, const VyrQelStObject* face)
{
  // An edge with one face has nothing across it, and with more than two the answer would be
  // ambiguous.
  if (!edge || edge->GetNbOfSons() != 2)
    return nullptr;
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  return static_cast<VyrQelStFace*>(sons[0] == face ? sons[1] : sons[0]);
}

// Configuration of triangles on quad edges (first, second), first < second; -1 when invalid.
int ConfigurationOf(int first, int second)
{
  // Side k of the quadrangle runs from node k to node k + 1. Sides 0 and 2 give 0, sides 1 and 3
  // give 1, so values up to 1 mean opposite sides and 2 to 5 neighbouring ones. Sides 0 and 3 give
  // 5, which is handled apart later.
  static const int table[4][4] = {{-1, 2, 0, 5}, {2, -1, 3, 1}, {0, 3, -1, 4}, {5, 1, 4, -1}};
  return table[first][second];
}
}  // namespace

// One operator serves many patches in turn. For each, SetObject gathers the faces,
// TopologicalStatus reads the hexagon, GeometricalStatus chooses the filling and Execute changes
// the mesh. The separate smoothing evaluator keeps the moved positions from the check until
// Execute applies them.
VyrQelStCombine::VyrQelStCombine(VyrIQelStudio* studio)
    : _InnerEdges(std::make_unique<VyrQelStListOfObjects>(10)),
      _FaceNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _Faces(std::make_unique<VyrQelStListOfObjects>(10)),
      _Work(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio),
      _Found(std::make_unique<VyrQelStListOfObjects>(10))
{
  if (!_Studio)
    VyrFatalErrorSimple("_Studio", __FILE__, __LINE__);
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _SmoothEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
}

VyrQelStCombine::~VyrQelStCombine()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  RemoveCentre();
}

// The centre node is created in the partition while the patch is still only a candidate. Until
// Execute takes it over, the operator owns it and has to remove it when the patch is dropped.
void VyrQelStCombine::RemoveCentre()
{
  if (_Centre)
    VyrQelStObject::Remove(_Centre);
  _Centre = nullptr;
}

void VyrQelStCombine::SetTripleMode(int flag) { _NbElements = flag ? 3 : 2; }

// Collects the two faces of the edge and the third face at each end. This works only when both end
// nodes have exactly three edges, so that the four faces surround them completely and the nodes
// can go. In other cases just the faces of the edge are passed on, and the hexagon is refused
// later.
void VyrQelStCombine::SetObject(VyrQelStEdge* edge)
{
  if (!edge)
    VyrFatalErrorSimple("Edge", __FILE__, __LINE__);
  _Face = nullptr;
  _Edge = edge;
  _Object = edge;
  RemoveCentre();
  _Found->Reset();

  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  VyrQelStFace* twoFaces[4] = {};
  std::vector<VyrQelStFace*> manyFaces;  // only for an edge of more than two faces
  VyrQelStFace** faces = twoFaces;
  int count = sons && n > 0 ? n : 0;
  // The fixed array has room for two faces and the two thirds. Thirds are added only when the
  // count is exactly 2, so the larger array needs no spare places.
  if (count > 2)
  {
    manyFaces.resize(static_cast<std::size_t>(count));
    faces = manyFaces.data();
  }
  for (int i = 0; i < count; ++i)
    faces[i] = static_cast<VyrQelStFace*>(sons[i]);
  VyrQelStNode* ends[2] = {edge->GetStartNode(), edge->GetEndNode()};
  if (count == 2 && ends[0] && ends[1] && ends[0]->GetNbOfSons() == 3 && ends[1]->GetNbOfSons() == 3)
  {
    VyrQelStFace* thirds[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
    {
      short m = 0;
      VyrQelStObject** edges = ends[k]->GetSons(m);
      for (int i = 0; edges && i < m && !thirds[k]; ++i)
      {
        if (edges[i] == edge || edges[i]->GetNbOfSons() != 2)
          continue;
        short f = 0;
        VyrQelStObject** around = edges[i]->GetSons(f);
        for (int j = 0; j < f && !thirds[k]; ++j)
          if (around[j] != faces[0] && around[j] != faces[1])
            thirds[k] = static_cast<VyrQelStFace*>(around[j]);
      }
    }
    if (NumberOfEdges(thirds[0]) == 4 && NumberOfEdges(thirds[1]) == 4)
    {
      // The third face of the start node goes to place 2 and that of the end node to place 3;
      // ReadEdgeHexagon reads them by these positions.
      faces[count++] = thirds[0];
      faces[count++] = thirds[1];
    }
  }
  SetFaces(count, faces);
}

// Looks for triangles on the four sides of a quadrangle and takes up to two. _Found holds the face
// itself plus the triangles taken, so a count of 1 tells the callers that there is nothing to
// combine.
void VyrQelStCombine::SetObject(VyrQelStFace* face)
{
  if (!face)
    VyrFatalErrorSimple("Face", __FILE__, __LINE__);
  _Edge = nullptr;
  _Face = face;
  _Object = face;
  RemoveCentre();
  _Found->Reset();
  _Found->Add(face);

  VyrQelStFace* faces[3] = {face, nullptr, nullptr};
  int count = 1;
  _FaceNodes->Reset();
  if (NumberOfEdges(face) == 4 && SUCCEEDED(face->GetComposition(*_FaceNodes)) && _FaceNodes->GetNumberOf() == 4)
  {
    VyrQelStFace* trias[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < 4; ++k)
    {
      // trias[k] belongs to the side from node k to node k + 1, with side 3 closing back to node
      // 0.
      VyrQelStFace* across = Across(EdgeOf((*_FaceNodes)[k], (*_FaceNodes)[(k + 1) % 4]), face);
      trias[k] = NumberOfEdges(across) == 3 ? across : nullptr;
    }
    // At most two triangles are taken with the quadrangle.
    int taken[2] = {};
    int takenCount = 0;
    // Takes a pair only while none is chosen, so the order of the calls below is the order of
    // preference.
    const auto pair = [&](int a, int b) {
      if (takenCount == 0 && trias[a] && trias[b])
      {
        taken[0] = a;
        taken[1] = b;
        takenCount = 2;
      }
    };
    if (_NbElements == 2)
    {
      // Opposite sides are preferred. Failing that, the first triangles found are taken: with
      // triangles on sides 0 and 1 alone, both are used.
      pair(0, 2);
      pair(1, 3);
      if (takenCount == 0)
        for (int k = 0; k < 4 && takenCount < 2; ++k)
          if (trias[k])
            taken[takenCount++] = k;
    }
    else
    {
      // Three quadrangles need triangles on neighbouring sides. Their apexes then fall on even
      // hexagon places, and the centre is joined to the odd ones, where the quadrangle's corners
      // lose their inner edges.
      pair(0, 1);
      pair(0, 3);
      pair(2, 1);
      pair(2, 3);
    }
    for (int i = 0; i < takenCount; ++i)
    {
      faces[count++] = trias[taken[i]];
      _Found->Add(trias[taken[i]]);
    }
  }
  SetFaces(count, faces);
}

// Resets the state of the previous patch, so the statuses are computed anew, and counts the
// triangles and quadrangles. Called with no faces, it just clears the patch.
void VyrQelStCombine::SetFaces(int count, VyrQelStFace* const* faces)
{
  _Status = VyrQelStOpNotComputed;
  _Smoothed = 0;
  for (VyrQelStNode*& node : _Hexagon)
    node = nullptr;
  _InnerEdges->Reset();
  _Faces->Reset();
  _NbTrias = 0;
  _NbQuads = 0;
  _Configuration = 0;
  _Diagonal = 0;
  _Partition = nullptr;
  for (int i = 0; faces && i < count; ++i)
  {
    if (!faces[i])
      continue;
    _Faces->Add(faces[i]);
    const int edges = NumberOfEdges(faces[i]);
    _NbTrias += edges == 3 ? 1 : 0;
    _NbQuads += edges == 4 ? 1 : 0;
  }
}

// Builds the hexagon from the two third faces, as each contributes the three corners other than
// its end of the edge. _Partition has to be set beforehand.
bool VyrQelStCombine::ReadEdgeHexagon()
{
  if (_NbQuads != 4 || _NbTrias != 0)
    return false;
  if (_Edge->IsFrozen() || _Edge->GetPartition() != _Partition)
    return false;
  VyrQelStNode* ends[2] = {_Edge->GetStartNode(), _Edge->GetEndNode()};
  for (VyrQelStNode* end : ends)
  {
    if (!end || end->IsFrozen() || end->GetPartition() != _Partition)
      return false;
    short n = 0;
    VyrQelStObject** edges = end->GetSons(n);
    // With three edges at each end, this collects the four edges that vanish along with _Edge.
    for (int i = 0; edges && i < n; ++i)
      if (edges[i] != _Edge && !_InnerEdges->IsIn(edges[i]))
        _InnerEdges->Add(edges[i]);
  }
  for (int k = 0; k < 2; ++k)
  {
    VyrQelStObject* third = (*_Faces)[2 + k];
    _FaceNodes->Reset();
    if (FAILED(third->GetComposition(*_FaceNodes)) || _FaceNodes->GetNumberOf() != 4)
      return false;
    const int at = _FaceNodes->Find(ends[k]);
    if (at < 0)
      return false;
    // Starts after the end node and wraps round: with the end at place 2, the corners come from
    // places 3, 0 and 1. The first face fills hexagon nodes 0 to 2, the second 3 to 5.
    for (int j = 0; j < 3; ++j)
      _Hexagon[3 * k + j] = static_cast<VyrQelStNode*>((*_FaceNodes)[(at + 1 + j) % 4]);
  }
  // A node common to both halves would leave fewer than six distinct corners.
  for (int i = 0; i < 3; ++i)
    for (int j = 3; j < 6; ++j)
      if (_Hexagon[i] == _Hexagon[j])
        return false;
  _Configuration = 0;
  return true;
}

// Builds the hexagon by inserting each triangle's apex into the ring of the quadrangle's nodes, on
// the side that the triangle shares. The two shared edges become the inner edges to remove.
bool VyrQelStCombine::ReadFaceHexagon()
{
  if (_NbQuads != 1 || _NbTrias != 2)
    return false;
  VyrQelStObject* quad = nullptr;
  std::vector<VyrQelStObject*> trias;
  for (VyrQelStObject* face : *_Faces)
  {
    if (NumberOfEdges(face) == 4)
      quad = face;
    else
      trias.push_back(face);
  }
  if (!quad || trias.size() != 2 || trias[0] == trias[1])
    return false;
  VyrQelStListOfObjects quadNodes(4);
  if (FAILED(quad->GetComposition(quadNodes)) || quadNodes.GetNumberOf() != 4)
    return false;

  int positions[2] = {-1, -1};
  VyrQelStNode* apexes[2] = {nullptr, nullptr};
  for (int t = 0; t < 2; ++t)
  {
    _FaceNodes->Reset();
    if (FAILED(trias[t]->GetComposition(*_FaceNodes)) || _FaceNodes->GetNumberOf() != 3)
      return false;
    for (int k = 0; k < 4 && positions[t] < 0; ++k)
      if (_FaceNodes->IsIn(quadNodes[k]) && _FaceNodes->IsIn(quadNodes[(k + 1) % 4]))
        positions[t] = k;
    if (positions[t] < 0)
      return false;
    VyrQelStEdge* common = EdgeOf(quadNodes[positions[t]], quadNodes[(positions[t] + 1) % 4]);
    if (!common || common->IsFrozen() || common->GetPartition() != _Partition)
      return false;
    _InnerEdges->Add(common);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(*_FaceNodes))
      if (node != quadNodes[positions[t]] && node != quadNodes[(positions[t] + 1) % 4])
        apexes[t] = node;
    // An apex that is also a corner of the quadrangle would appear twice in the hexagon.
    if (!apexes[t] || quadNodes.IsIn(apexes[t]))
      return false;
  }
  if (positions[0] == positions[1] || apexes[0] == apexes[1])
    return false;
  // ConfigurationOf expects the smaller side first, and each apex has to move with its side.
  if (positions[1] < positions[0])
  {
    std::swap(positions[0], positions[1]);
    std::swap(apexes[0], apexes[1]);
  }
  _Configuration = ConfigurationOf(positions[0], positions[1]);

  std::vector<VyrQelStNode*> ring;
  int start = 0;
  // With triangles on sides 0 and 2 the ring is q0, a0, q1, q2, a1, q3 and start is 1, so the
  // hexagon reads a0, q1, q2, a1, q3, q0. The first apex thus lands at hexagon node 0, which the
  // choice of diagonals depends on.
  for (int k = 0; k < 4; ++k)
  {
    ring.push_back(static_cast<VyrQelStNode*>(quadNodes[k]));
    for (int t = 0; t < 2; ++t)
      if (positions[t] == k)
      {
        if (t == 0)
          start = static_cast<int>(ring.size());
        ring.push_back(apexes[t]);
      }
  }
  for (int i = 0; i < 6; ++i)
    _Hexagon[i] = ring[static_cast<std::size_t>((start + i) % 6)];
  return true;
}

// The result is kept in _Status, so repeated calls cost nothing until SetFaces resets it. The
// status is set to invalid first, and every refusal below simply returns it. All faces have to be
// exported, not frozen and in one partition.
VyrQelStCombine::OpStatus VyrQelStCombine::TopologicalStatus()
{
  if (_Status != VyrQelStOpNotComputed)
    return _Status;
  _Status = VyrQelStOpTopologicallyInvalid;
  _Diagonals[0] = _Diagonals[1] = _Diagonals[2] = VyrQelStOpTopologicallyValid;
  if (_Faces->GetNumberOf() == 0)
    return _Status;
  _Partition = (*_Faces)[0]->GetPartition();
  for (VyrQelStObject* face : *_Faces)
    if (face->IsFrozen() || !face->IsExported() || face->GetPartition() != _Partition)
      return _Status;

  if (_Edge)
  {
    if (!ReadEdgeHexagon())
      return _Status;
    _Diagonal = 0;
  }
  else if (_Face)
  {
    if (!ReadFaceHexagon())
      return _Status;
    // Diagonal d joins hexagon nodes d and d + 3. Diagonal 0 would start at a triangle's apex and
    // is ruled out for this kind of patch.
    _Diagonals[0] = VyrQelStOpTopologicallyInvalid;
    // For neighbouring triangles the usable line is the quadrangle's own diagonal from the corner
    // that both touch. With sides 0 and 3 that corner is hexagon node 5, hence diagonal 2; in the
    // other neighbouring cases it is node 1, hence diagonal 1.
    _Diagonal = _Configuration == 5 ? 2 : 1;
    const auto edgesOf = [](VyrQelStNode* node) { return static_cast<int>(node->GetNbOfSons()); };
    if (_Configuration <= 1)
    {
      // A node with fewer than four edges has to receive the new one, so only the diagonal ending
      // at it survives. If node 4 has three edges, 4 % 3 = 1 leaves diagonal 1; if node 0 is
      // short, no diagonal remains.
      for (int i = 0; i < 6; ++i)
        if (edgesOf(_Hexagon[i]) < kRegularNodeEdges)
          for (int d = 0; d < 3; ++d)
            if (d != i % 3)
              _Diagonals[d] = VyrQelStOpTopologicallyInvalid;
    }
    for (const int(&quad)[4] : kDiagonalQuads[_Diagonal])
      for (int k = 0; k < 4; ++k)
      {
        // A side of the new quadrangles may already exist as an edge. If it belongs to another
        // partition and has a support of dimension 2, the patch is refused.
        VyrQelStEdge* existing = EdgeOf(_Hexagon[quad[k]], _Hexagon[quad[(k + 1) % 4]]);
        if (existing && existing->GetPartition() != _Partition && existing->GetSupportDimension() == 2)
        {
          if (VyrTrace* print = VyrQelTraceServices::_Print)
            print->TraPrint("Invalid Combine Detected !!!\n");
          existing->Dump();
          return _Status;
        }
      }
    if (_Configuration >= 2 && _NbElements == 2)
    {
      // These two corners each lose an inner edge and are not on the chosen diagonal, so they gain
      // none. Requiring four edges leaves them at least three.
      const int first = _Diagonal == 1 ? 3 : 1;
      const int second = _Diagonal == 1 ? 5 : 3;
      if (edgesOf(_Hexagon[first]) < kRegularNodeEdges || edgesOf(_Hexagon[second]) < kRegularNodeEdges)
        return _Status;
    }
  }
  else
  {
    return _Status;
  }

  if (_NbElements == 3)
  {
    // The centre is created last, after the other tests have passed, and has to exist before the
    // configuration can be evaluated with it.
    const std::unique_ptr<VyrQelPointOnSupport> point(_Partition->CreatePoint());
    if (!point || !_Object->ComputePosition(point.get(), 0))
      return _Status;
    VyrQelStNode* centre = nullptr;
    if (FAILED(_Partition->CreateNode(point.get(), centre)) || !centre)
      return _Status;
    _Centre = centre;
  }
  // One valid diagonal is enough for the patch, which relies on the valid status being greater
  // than the invalid one.
  _Status = static_cast<OpStatus>(std::max({static_cast<int>(VyrQelStOpTopologicallyInvalid), _Diagonals[0],
                                            _Diagonals[1], _Diagonals[2]}));
  return _Status;
}

// Describes the future quadrangles to the evaluator by their nodes alone, leaving the mesh
// unchanged. With a centre node the diagonal is ignored. The new elements are added before the
// neighbours, so they come first in the evaluator's results, and the check after smoothing depends
// on this.
HRESULT VyrQelStCombine::LoadConfiguration(VyrQelStQualityEvaluator* evaluator, int diagonal, int neighbours)
{
  if (!evaluator)
    VyrFatalErrorSimple("QEvaluator", __FILE__, __LINE__);
  VyrIQelConnectivity* quad = QuadConnectivity();
  if (!quad)
    return E_FAIL;
  VYR_TRY(evaluator->Init());
  const auto node = [this](int i) { return i == 6 ? _Centre : _Hexagon[i]; };
  if (_Centre)
  {
    for (const int(&corners)[4] : kCentreQuads)
    {
      VyrQelStNode* nodes[4] = {node(corners[0]), node(corners[1]), node(corners[2]), node(corners[3])};
      VYR_TRY(evaluator->AddElement(quad, 4, nodes, _Partition));
    }
  }
  else
  {
    for (const int(&corners)[4] : kDiagonalQuads[diagonal])
    {
      VyrQelStNode* nodes[4] = {node(corners[0]), node(corners[1]), node(corners[2]), node(corners[3])};
      VYR_TRY(evaluator->AddElement(quad, 4, nodes, _Partition));
    }
  }
  if (neighbours)
    VYR_TRY(AddNeighbours(evaluator));
  return S_OK;
}

// Adds the elements that touch the hexagon from outside, each once, leaving out the patch faces
// that are to be replaced.
HRESULT VyrQelStCombine::AddNeighbours(VyrQelStQualityEvaluator* evaluator)
{
  _Work->Reset();
  VyrQelStListOfObjects around(10);
  for (VyrQelStNode* node : _Hexagon)
  {
    around.Reset();
    node->GetAllElements(around);
    for (VyrQelStObject* element : around)
      if (!_Faces->IsIn(element) && !_Work->IsIn(element))
        _Work->Add(element);
  }
  for (VyrQelStObject* element : *_Work)
    VYR_TRY(evaluator->AddElement(element));
  return S_OK;
}

// Sets a target angle for each corner before asking for the regularity. A lower sum is better, as
// GeometricalStatus sorts it ascending.
HRESULT VyrQelStCombine::RegularitySum(VyrQelStQualityEvaluator* evaluator, double& sum)
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  const auto aim = [&](VyrQelStNode* node) -> HRESULT {
    const int index = evaluator->Find(node);
    if (index < 0 || !records)
      return VYR_FAIL("the evaluator holds no record of a node to aim at");
    double angle = 0.0;
    VYR_TRY(evaluator->ComputeAngle(&records[index], angle));
    return evaluator->SetAngle(&records[index], angle);
  };
  for (VyrQelStNode* node : _Hexagon)
    VYR_TRY(aim(node));
  // The centre already exists when the initial patch is measured but is not part of it, so its
  // record is looked up first.
  if (_Centre && evaluator->Find(_Centre) >= 0)
    VYR_TRY(aim(_Centre));
  VYR_TRY(evaluator->ComputeRegularity(_Studio->GetOptimizeRegularity() >= 1 ? 1 : 0));
  const VyrQelStQEInfo* infos = evaluator->GetInfos();
  if (!infos)
    return VYR_FAIL("the regularity of the combination gave no quality");
  sum = infos->_RegularitySum;
  return S_OK;
}

// Narrows the candidate diagonals by orientation, then regularity, then quality, and takes the
// first that passes. IsSelected is true for elements the filter picks out as bad, so a candidate
// succeeds when it is not selected. The early returns leave the status geometrically invalid.
VyrQelStCombine::OpStatus VyrQelStCombine::GeometricalStatus(unsigned char regularity, unsigned char orientation,
                                                             unsigned char quality,
                                                             const VyrQelStQualityFilter* filter, int smoothing)
{
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Status < VyrQelStOpTopologicallyValid)
    return _Status;
  _Status = VyrQelStOpGeometricallyInvalid;

  std::vector<int> candidates;
  // An edge patch or opposite triangles let several diagonals compete; neighbouring triangles
  // allow just the one already chosen.
  if (_Edge || _Configuration <= 1)
  {
    for (int d = 0; d < 3; ++d)
      if (_Diagonals[d] == VyrQelStOpTopologicallyValid)
        candidates.push_back(d);
  }
  else
  {
    candidates.push_back(_Diagonal);
  }

  if (orientation)
  {
    std::vector<int> kept;
    for (int d : candidates)
    {
      int oriented = 0;
      double worst = -1.0;
      if (SUCCEEDED(LoadConfiguration(_Evaluator.get(), d, 0)) &&
          SUCCEEDED(_Evaluator->ComputeOrientation(oriented, worst, 0)) && oriented)
        kept.push_back(d);
    }
    candidates = kept;
    if (candidates.empty())
      return _Status;
  }

  bool ordered = false;
  if (regularity)
  {
    // The present patch and its surroundings give the sum that the candidates are measured
    // against.
    _Evaluator->Init();
    for (VyrQelStObject* face : *_Faces)
      if (FAILED(_Evaluator->AddElement(face)))
        return _Status;
    double initial = 0.0;
    if (FAILED(AddNeighbours(_Evaluator.get())) || FAILED(RegularitySum(_Evaluator.get(), initial)))
      return _Status;
    std::vector<std::pair<double, int>> sums;
    for (int d : candidates)
    {
      double sum = 0.0;
      if (FAILED(LoadConfiguration(_Evaluator.get(), d, 1)) || FAILED(RegularitySum(_Evaluator.get(), sum)))
        return _Status;
      // A combination may keep the regularity but not worsen it. With an initial sum of 2.0,
      // candidates of 3.0, 2.0 and 1.5 leave 1.5 and 2.0, tried in that order.
      if (sum > initial && sum != 0.0)
        continue;
      sums.emplace_back(sum, d);
    }
    std::stable_sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    candidates.clear();
    for (const auto& [sum, d] : sums)
      candidates.push_back(d);
    ordered = true;
    if (candidates.empty())
      return _Status;
  }
  // Without a ranking by regularity the highest diagonal is tried first: 0, 1, 2 becomes 2, 1, 0.
  if (!ordered)
    std::reverse(candidates.begin(), candidates.end());

  if (!quality)
  {
    // No caller asks without the quality test: the first remaining candidate stands.
    if (candidates.empty())
      return _Status;
    _Diagonal = candidates.front();
    _Status = VyrQelStOpValid;
    return _Status;
  }

  int kept = -1;
  double keptWorst = 1.0;
  for (int d : candidates)
  {
    if (FAILED(LoadConfiguration(_Evaluator.get(), d, 0)) || FAILED(_Evaluator->Evaluate()))
      continue;
    const VyrQelStQEInfo* infos = _Evaluator->GetInfos();
    if (!VyrQelStQualityEvaluator::IsSelected(infos, filter))
    {
      _Diagonal = d;
      _Status = VyrQelStOpValid;
      return _Status;
    }
    // Among the candidates that failed the filter, the one with the smallest _Worst below 1.0 is
    // kept for smoothing.
    if (smoothing && infos->_Worst < keptWorst)
    {
      keptWorst = infos->_Worst;
      kept = d;
    }
  }
  if (!smoothing || kept < 0)
    return _Status;

  VyrQelStQualityEvaluator* smoother = _SmoothEvaluator.get();
  // The neighbours are loaded too, so that moving the corners takes account of the elements around
  // the patch.
  if (FAILED(LoadConfiguration(smoother, kept, 1)))
    return _Status;
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = smoother->GetQENodes(count);
  // Hands a node's position to the smoother. Frozen hexagon nodes are not handed over.
  const auto hand = [&](VyrQelStNode* node) {
    const int index = smoother->Find(node);
    if (index >= 0 && records)
      smoother->SetPoint(&records[index], node->GetPosition());
  };
  for (VyrQelStNode* node : _Hexagon)
    if (!node->IsFrozen())
      hand(node);
  if (_Centre)
    hand(_Centre);
  smoother->Smooth(filter, kSmoothPasses);
  if (FAILED(smoother->Evaluate()))
    return _Status;
  _Smoothed = 1;
  const VyrQelStQEInfo* infos = smoother->GetInfos();
  const int created = _Centre ? 3 : 2;
  // The first two or three records are the new quadrangles, and only these have to pass the
  // filter; there must be at least that many before the array is read.
  if (infos && infos->_NbElements >= created &&
      !VyrQelStQualityEvaluator::IsSelected(created, infos->_Elements, filter))
  {
    _Diagonal = kept;
    _Status = VyrQelStOpValid;
  }
  return _Status;
}

// Removes the old patch, applies the smoothed positions and creates the quadrangles, in that
// order. The count is 1 per patch, whatever the number of new elements, and a patch that is not
// topologically valid gives S_FALSE.
HRESULT VyrQelStCombine::Execute(int& count, VyrQelStStack* stack)
{
  count = 0;
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Status < VyrQelStOpTopologicallyValid)
    return S_FALSE;
  if (!_Partition)
    return VYR_FAIL("the combination has no partition");
  VyrIQelConnectivity* quad = QuadConnectivity();
  if (!quad)
    return VYR_FAIL("no quadrangle connectivity is registered");

  if (stack)
  {
    // The stack has to let go of the faces and edges before they are removed, or it would keep
    // pointers to objects that are gone.
    stack->Remove(_Faces.get());
    stack->Remove(_InnerEdges.get());
  }
  // No face is removed by a call of its own here; each face of the patch has at least one of the
  // removed edges among its sides.
  for (VyrQelStObject* edge : *_InnerEdges)
    VyrQelStObject::Remove(edge);
  if (_Edge)
  {
    // The ends are read before the edge is removed, because they are needed afterwards.
    VyrQelStNode* ends[2] = {_Edge->GetStartNode(), _Edge->GetEndNode()};
    if (stack)
    {
      stack->Remove(_Edge);
      for (VyrQelStNode* end : ends)
        if (end)
          stack->Remove(end);
    }
    VyrQelStObject::Remove(_Edge);
    for (VyrQelStNode* end : ends)
      if (end)
        VyrQelStObject::Remove(end);
    _Edge = nullptr;
  }
  _Face = nullptr;
  _Object = nullptr;
  // These lists pointed to objects that have just been removed.
  _Faces->Reset();
  _InnerEdges->Reset();

  if (_Smoothed)
  {
    int nbRecords = 0;
    VyrQelStQualityEvaluator::QENode* records = _SmoothEvaluator->GetQENodes(nbRecords);
    const auto place = [&](VyrQelStNode* node) {
      const int index = _SmoothEvaluator->Find(node);
      // Only a node the smoother moved and for which it holds a committed position changes place.
      // This happens before the new elements are created on these nodes.
      if (index >= 0 && records && records[index]._Moved && records[index]._Committed)
        node->SetPosition(records[index]._Committed);
    };
    for (VyrQelStNode* node : _Hexagon)
      if (!node->IsFrozen())
        place(node);
    if (_Centre)
      place(_Centre);
  }

  // The pointer is kept locally and the member cleared, so neither the destructor nor the next
  // SetObject removes the node.
  VyrQelStNode* centre = _Centre;
  _Centre = nullptr;  // from here on it belongs to the mesh
  const auto node = [&](int i) { return i == 6 ? centre : _Hexagon[i]; };
  const auto create = [&](const int(&corners)[4]) -> HRESULT {
    VyrQelStNode* nodes[4] = {node(corners[0]), node(corners[1]), node(corners[2]), node(corners[3])};
    VyrQelStObject* element = nullptr;
    return _Partition->CreateObject(quad, 4, nodes, element, 1);
  };
  if (centre)
  {
    for (const int(&corners)[4] : kCentreQuads)
      VYR_TRY(create(corners));
  }
  else
  {
    for (const int(&corners)[4] : kDiagonalQuads[_Diagonal])
      VYR_TRY(create(corners));
  }
  count = 1;
  return VyrQelStNotifyDebugger(_Studio, _Partition, "Combine");
}

namespace
{
// Takes `next` past the objects that the combination is about to remove.
template <typename Removed>
VyrQelStObject* Past(VyrQelStObject* next, Removed removed)
{
  // Ends at the first object that stays, or at null when the rest of the chain is to be removed.
  while (next && removed(next))
    next = next->GetNext();
  return next;
}
}  // namespace

// Walks the edges of the partition without the regularity test or a stack. A failing Execute ends
// the walk, unlike the walk over faces in Combines.
HRESULT VyrQelStCombine::CombineElements(VyrIQelStPartition* partition, int& attempted, int& executed,
                                         const VyrQelStQualityFilter* filter, int smoothing)
{
  attempted = 0;
  executed = 0;
  VyrIQelStudio* studio = nullptr;
  const HRESULT ready = VyrQelStOperatorPasses::StudioToOptimize(partition, studio);
  if (!studio)
    return ready;
  VyrQelStCombine combine(studio);
  VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge);
  while (edge)
  {
    VyrQelStObject* next = edge->GetNext();
    combine.SetObject(static_cast<VyrQelStEdge*>(edge));
    if (combine.TopologicalStatus() >= VyrQelStOpTopologicallyValid)
    {
      ++attempted;
      if (combine.GeometricalStatus(0, 1, 1, filter, smoothing) == VyrQelStOpValid)
      {
        // This has to come before Execute, which clears _InnerEdges and removes the objects whose
        // GetNext is followed here.
        next = Past(next, [&](VyrQelStObject* object) { return combine._InnerEdges->IsIn(object) != 0; });
        int count = 0;
        VYR_TRY(combine.Execute(count, nullptr));
        executed += count;
      }
    }
    edge = next;
  }
  return S_OK;
}

// Runs the walk over faces through ByLevel, which supplies the filter for each run. Smoothing is
// on, and the studio decides whether regularity is tested.
HRESULT VyrQelStCombine::Combines(VyrIQelStPartition* partition, int& attempted, int& executed, int level,
                                  VyrQelStStack* stack)
{
  attempted = 0;
  executed = 0;
  if (!partition || level == -1)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  const unsigned char regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  return VyrQelStOperatorPasses::ByLevel(
      level, attempted, executed, [&](const VyrQelStQualityFilter* filter, int& tried, int& done) {
        return Combines(partition, tried, done, filter, 1, stack, regularity);
      });
}

HRESULT VyrQelStCombine::Combines(VyrIQelStPartition* partition, int& attempted, int& executed,
                                  const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack,
                                  unsigned char regularity)
{
  attempted = 0;
  executed = 0;
  VyrIQelStudio* studio = nullptr;
  const HRESULT ready = VyrQelStOperatorPasses::StudioToOptimize(partition, studio);
  if (!studio)
    return ready;
  VyrQelStCombine combine(studio);
  // The faces are walked twice: first for fillings with three quadrangles, then for those with
  // two.
  for (int mode : {1, 0})
  {
    combine.SetTripleMode(mode);
    VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace);
    while (face)
    {
      VyrQelStObject* next = face->GetNext();
      combine.SetObject(static_cast<VyrQelStFace*>(face));
      // Only the face itself was found, so no triangle adjoins it and the patch is cleared without
      // counting as an attempt.
      if (combine._Found->GetNumberOf() <= 1)
      {
        combine.SetFaces(0, nullptr);
      }
      else if (combine.TopologicalStatus() >= VyrQelStOpTopologicallyValid)
      {
        ++attempted;
        if (combine.GeometricalStatus(regularity, 1, 1, filter, smoothing) == VyrQelStOpValid)
        {
          next = Past(next, [&](VyrQelStObject* object) { return combine._Faces->IsIn(object) != 0; });
          int count = 0;
          // A combination that fails is not counted, and the walk goes on with the next face.
          if (SUCCEEDED(combine.Execute(count, stack)))
            executed += count;
        }
      }
      face = next;
    }
  }
  return S_OK;
}

// Handles a single face for a caller that runs its own walk and has set the mode of the operator.
// S_FALSE means that the patch did not fit; S_OK also covers a face without triangles and a patch
// that failed the geometrical tests, so success shows in executed.
HRESULT VyrQelStCombine::CombineAroundObject(VyrQelStFace* face, VyrQelStObject*& next, VyrQelStCombine* combine,
                                             int& attempted, int& executed, const VyrQelStQualityFilter* filter,
                                             int smoothing, VyrQelStStack* stack, unsigned char regularity)
{
  attempted = 0;
  executed = 0;
  if (!face || !combine)
    return E_INVALIDARG;
  combine->SetObject(face);
  if (combine->_Found->GetNumberOf() == 0)
    return S_FALSE;
  if (combine->_Found->GetNumberOf() == 1)
  {
    combine->SetFaces(0, nullptr);
    return S_OK;
  }
  if (combine->TopologicalStatus() < VyrQelStOpTopologicallyValid)
    return S_FALSE;
  ++attempted;
  if (combine->GeometricalStatus(regularity, 1, 1, filter, smoothing) != VyrQelStOpValid)
    return S_OK;
  // Moves the caller's cursor off the faces about to be removed, while they still exist.
  next = Past(next, [&](VyrQelStObject* object) { return combine->_Faces->IsIn(object) != 0; });
  int count = 0;
  VYR_TRY(combine->Execute(count, stack));
  executed += count;
  return S_OK;
}

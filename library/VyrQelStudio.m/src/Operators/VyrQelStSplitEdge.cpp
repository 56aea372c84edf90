// The split-edge operator: a node at the middle of an edge, and the faces of the edge rebuilt on it.
#include "VyrQelStSplitEdge.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTyped.h"

namespace
{
const char* const kClassName = "VyrQelStSplitEdge";
// Allowed growth of the regularity sum: from 10 before the split, 11.5 after it passes and 12.5 is
// refused.
constexpr double kRegularityTolerance = 1.2;

VyrIQelConnectivity* Triangle() { return VyrQelConnectivityServices::GetConnectivity("TR3"); }
VyrIQelConnectivity* Quadrangle() { return VyrQelConnectivityServices::GetConnectivity("QD4"); }

// Callers test the result, as two nodes need not be joined by an edge.
VyrQelStEdge* Joining(VyrQelStNode* first, VyrQelStNode* second)
{
  VyrQelStObject* ends[2] = {first, second};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

bool HasTriangle(const VyrQelStEdge* edge)
{
  // Accepting null lets the result of Joining be passed straight in.
  if (!edge)
    return false;
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2 && sons[i]->GetNbOfFathers() == 3)
      return true;
  return false;
}

bool Contains(const VyrQelStListOfObjects& nodes, const VyrQelStObject* node) { return nodes.IsIn(node) != 0; }
}  // namespace

VyrQelStSplitEdge::VyrQelStSplitEdge(VyrIQelStudio* studio, VyrQelStOperatorMode mode)
    : _ToBeDeleted(std::make_unique<VyrQelStListOfObjects>(10)),
      _FaceNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _AroundNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio),
      _Neighbours(std::make_unique<VyrQelStListOfObjects>(10)),
      _ExtraToDelete(std::make_unique<VyrQelStListOfObjects>(10)),
      _Mode(mode)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SplitMode = TriangleSplit;
  VyrIQelCriteriaSet* criteriaSet = _Studio ? _Studio->GetCriteriaSet() : nullptr;
  // Without criteria there is no evaluator: GeometricalStatus then refuses each edge, but
  // TopologicalStatus and Execute still work, since neither depends on one.
  if (!criteriaSet)
    return;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  // A borrowed pointer to the evaluator owned by this operator; it must be renewed whenever
  // _Evaluator is replaced.
  _Infos._Evaluator = _Evaluator.get();
  _CriteriaSet = criteriaSet;
  // The operator holds its own reference, given back in the destructor or when another set takes
  // its place.
  _CriteriaSet->AddRef();
  _Evaluator->SetCriteriaSet(_CriteriaSet);
}

VyrQelStSplitEdge::~VyrQelStSplitEdge()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  delete _Infos._Point;
  _Infos._Point = nullptr;
  _Infos._Sides = nullptr;
  _Infos._Evaluator = nullptr;
  _Evaluator.reset();
  // Removes a node that was made for a split never executed. After Execute the node belongs to the
  // mesh and _PreCreated is null, so nothing is removed.
  ResetPoint();
  if (_CriteriaSet)
    _CriteriaSet->Release();
}

// Starts a new edge and drops all that was computed for the last one, including its unused node.
// PreferredNode is cleared as well, so a caller must set it after this call and before
// TopologicalStatus; SplitMode is kept.
void VyrQelStSplitEdge::SetObject(VyrQelStEdge* edge, VyrQelStListOfObjects* neighbours)
{
  delete _Infos._Point;
  _Infos._Point = nullptr;
  _Infos._Status = VyrQelStOpNotComputed;
  _Infos._Edge = edge;
  _Infos._NewNode = nullptr;
  _Infos._Smoothed = 0;
  PreferredNode = nullptr;
  _ToBeDeleted->Reset();
  _ToBeDeletedComputed = 0;
  ResetPoint();
  _Neighbours->Reset();
  if (neighbours)
    _Neighbours->Add(*neighbours);
  _ExtraToDelete->Reset();
}

HRESULT VyrQelStSplitEdge::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet)
{
  if (!criteriaSet)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  // The former evaluator is gone after the line above, so the borrowed pointer is replaced at
  // once.
  _Infos._Evaluator = _Evaluator.get();
  // The new set is referenced before the old one is released, so passing the set already held
  // cannot destroy it in between.
  criteriaSet->AddRef();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = criteriaSet;
  _Evaluator->SetCriteriaSet(_CriteriaSet);
  return S_OK;
}

void VyrQelStSplitEdge::ResetPoint()
{
  if (!_PreCreated)
    return;
  VyrQelStNode* node = _PreCreated;
  // Cleared first, so the operator no longer refers to the node when it is removed.
  _PreCreated = nullptr;
  // A node with sons is already used by edges or elements and has to stay.
  if (node->GetNbOfSons() == 0)
    VyrQelStObject::Remove(node);
}

// Makes the point on the edge and a node from it, once for each edge: a stored point means that
// both exist. Point and node are stored together and only on success, so a failure leaves neither
// behind in the operator.
HRESULT VyrQelStSplitEdge::ComputePoint()
{
  if (_Infos._Point)
    return S_OK;
  VyrQelStEdge* edge = _Infos._Edge;
  if (!edge)
    return E_UNEXPECTED;
  VyrIQelStPartition* partition = edge->GetPartition();
  if (!partition)
    return VYR_FAIL("the edge to split lies in no partition");
  VyrQelPointOnSupport* point = partition->CreatePoint();
  if (!point)
    return VYR_FAIL("the partition of the edge made no point");
  VyrQelStNode* node = nullptr;
  if (!edge->ComputePosition(point, 0) || FAILED(partition->CreateNode(point, node)) || !node)
  {
    delete point;
    return VYR_FAIL("no node could be made on the edge to split");
  }
  _Infos._Point = point;
  _PreCreated = node;
  return S_OK;
}

// Studies the faces around the edge and records, face by face, the elements that will replace
// them. LoadSimulate and Execute both read these records, so what is judged is what gets built.
// The status is kept, and later calls return it until SetObject clears it.
VyrQelStSplitEdge::OpStatus VyrQelStSplitEdge::TopologicalStatus()
{
  if (_Infos._Status != VyrQelStOpNotComputed)
    return _Infos._Status;
  // Set in advance, so that each early return below is a refusal.
  _Infos._Status = VyrQelStOpTopologicallyInvalid;
  VyrQelStEdge* edge = _Infos._Edge;
  if (!edge)
    return _Infos._Status;
  // A frozen edge blocks only the optimisation mode; other modes may split it.
  if (_Mode == VyrQelStOperatorModeOptimization && edge->IsFrozen())
    return _Infos._Status;
  VyrIQelStPartition* edgePartition = edge->GetPartition();
  if (!edgePartition || edgePartition->GetDimension() < 1 || edge->IsExternal())
    return _Infos._Status;

  short nbSons = 0;
  VyrQelStObject** sons = edge->GetSons(nbSons);
  // The arrays for each face have kMaxFaces entries, so this bound must come before any indexing
  // by son.
  if (nbSons >= kMaxFaces)
    return _Infos._Status;
  // One entry for each son. An edge without sons leaves the vector as it is, and the loop over the
  // faces then does not run.
  if (nbSons != _NbFaces && nbSons != 0)
    _Sides.assign(static_cast<std::size_t>(nbSons), -1);
  _NbFaces = nbSons;
  // Taken again on each pass, because assign may have moved the storage.
  _Infos._Sides = _Sides.empty() ? nullptr : _Sides.data();
  _AroundNodes->Reset();
  _ExtraToDelete->Reset();
  for (int i = 0; i < kMaxFaces; ++i)
  {
    _FacePartitions[i] = nullptr;
    // How a face is rebuilt: -1 nothing, 0 two quadrangles, 1 a quadrangle and a triangle, 2 or 3
    // that many triangles. LoadSimulate and Execute choose their branch by this value.
    _NbRecorded[i] = -1;
  }

  for (int i = 0; sons && i < nbSons; ++i)
  {
    VyrQelStObject* face = sons[i];
    if (!face || face->GetDimension() != 2)
      continue;
    if (_Mode == VyrQelStOperatorModeOptimization && face->IsFrozen())
      return _Infos._Status;
    _FacePartitions[i] = face->GetPartition();
    _FaceNodes->Reset();
    if (FAILED(face->GetComposition(*_FaceNodes)))
      return _Infos._Status;
    const int nbNodes = _FaceNodes->GetNumberOf();
    // IsAFather gives a rank counted from 1, with 0 for no father; k becomes the index of the edge
    // in the face.
    const int k = face->IsAFather(edge) - 1;
    // Faces other than triangles and quadrangles cannot be rebuilt: the split would lose them.
    if (k < 0 || (nbNodes != 3 && nbNodes != 4))
      return _Infos._Status;
    for (VyrQelStObject* node : *_FaceNodes)
      _AroundNodes->FindOrAdd(node);
    // Numbers the nodes from the split edge, so that a and b are its ends whatever its rank. In a
    // triangle with k = 2, a is node 2, b is node 0 and c is node 1.
    const auto at = [&](int j) { return static_cast<VyrQelStNode*>((*_FaceNodes)[(k + j) % nbNodes]); };
    VyrQelStNode* a = at(0);
    VyrQelStNode* b = at(1);
    VyrQelStNode* c = at(2);
    if (nbNodes == 3)
    {
      // Only two nodes of each triangle are stored; the new node m is added last when it is built.
      // Triangle a, b, c becomes c, a, m and b, c, m, both turning the same way as the face.
      _Trias[i][0][0] = c;
      _Trias[i][0][1] = a;
      _Trias[i][1][0] = b;
      _Trias[i][1][1] = c;
      _NbRecorded[i] = 2;
      _Sides[i] = -1;
      continue;
    }
    VyrQelStNode* d = at(3);
    if (SplitMode & TriangleSplit)
    {
      // Three triangles form a fan around m: d, a, m, then c, d, m, then b, c, m. Their order
      // keeps the orientation of the quadrangle.
      _Trias[i][0][0] = d;
      _Trias[i][0][1] = a;
      _Trias[i][1][0] = c;
      _Trias[i][1][1] = d;
      _Trias[i][2][0] = b;
      _Trias[i][2][1] = c;
      _NbRecorded[i] = 3;
      _Sides[i] = -1;
      continue;
    }

    // Side 0 puts the triangle on edge d-a, side 1 puts it on edge b-c; the quadrangle takes the
    // rest. Side 1 is the default.
    int side = 1;
    VyrQelStObject* retained = nullptr;
    if (PreferredNode)
    {
      // A preferred node decides alone: if it is a the side is 0, otherwise 1, and no merge with a
      // neighbour is looked for.
      side = PreferredNode == a ? 0 : 1;
    }
    else
    {
      // A triangle already lying across d-a draws the new triangle to that side.
      if (HasTriangle(Joining(d, a)))
        side = 0;
      VyrQelStListOfObjects neighbourNodes(10);
      for (VyrQelStObject* neighbour : *_Neighbours)
      {
        if (!neighbour)
          continue;
        neighbourNodes.Reset();
        if (FAILED(neighbour->GetComposition(neighbourNodes)))
          continue;
        // Each neighbour that touches the face overrides the side found so far, so the last one
        // wins unless one shares the outer edge, which ends the search.
        if (Contains(neighbourNodes, d) || Contains(neighbourNodes, a))
          side = 0;
        else if (Contains(neighbourNodes, b) || Contains(neighbourNodes, c))
          side = 1;
        else
          continue;
        VyrQelStEdge* outer = side == 0 ? Joining(d, a) : Joining(b, c);
        if (outer && neighbour->IsAFather(outer))
        {
          // This neighbour lies across the outer edge of the new triangle, so the two can be
          // merged into a second quadrangle.
          retained = neighbour;
          break;
        }
      }
    }
    _Sides[i] = side;
    // The quadrangle of the chosen side (its fourth node is the new node) and the triangle.
    if (side == 1)
    {
      // With m as the fourth node this gives quadrangle c, d, a, m and triangle b, c, m; the other
      // side gives b, c, d, m and d, a, m.
      _Quads[i][1][0] = c;
      _Quads[i][1][1] = d;
      _Quads[i][1][2] = a;
      _Trias[i][0][0] = b;
      _Trias[i][0][1] = c;
    }
    else
    {
      _Quads[i][1][0] = b;
      _Quads[i][1][1] = c;
      _Quads[i][1][2] = d;
      _Trias[i][0][0] = d;
      _Trias[i][0][1] = a;
    }
    _NbRecorded[i] = 1;
    if (retained)
    {
      VyrQelStEdge* outer = side == 0 ? Joining(d, a) : Joining(b, c);
      // The merged quadrangle is created in the partition of the face, so an outer edge lying in
      // another partition rules the merge out.
      if (!outer || outer->GetPartition() != face->GetPartition())
        return _Infos._Status;
      // The merge deletes the neighbour and the outer edge: when optimising, frozen ones stay.
      if (_Mode == VyrQelStOperatorModeOptimization && (retained->IsFrozen() || outer->IsFrozen()))
        return _Infos._Status;
      VyrQelStListOfObjects triangle(10);
      // Only a triangle joined to the new triangle makes a quadrangle.
      if (FAILED(retained->GetComposition(triangle)) || triangle.GetNumberOf() != 3)
        return _Infos._Status;
      const int j = retained->IsAFather(outer) - 1;
      if (j < 0)
        return _Infos._Status;
      VyrQelStNode* x = static_cast<VyrQelStNode*>(triangle[j]);
      VyrQelStNode* y = static_cast<VyrQelStNode*>(triangle[(j + 1) % 3]);
      VyrQelStNode* z = static_cast<VyrQelStNode*>(triangle[(j + 2) % 3]);
      // The neighbour runs x, y, z with x-y as the outer edge, so y, z, x, m goes around both
      // triangles once. On side 1, with x = c and y = b, this is b, z, c, m.
      _Quads[i][0][0] = y;
      _Quads[i][0][1] = z;
      _Quads[i][0][2] = x;
      // From here on the triangle stored above is ignored, as 0 selects the merged quadrangle.
      _NbRecorded[i] = 0;
      _AroundNodes->FindOrAdd(z);
      // Removed together with the split edge in Execute, since it would lie inside the merged
      // quadrangle.
      _ExtraToDelete->FindOrAdd(outer);
    }
  }

  // Done last, so that edges refused above create no node.
  if (FAILED(ComputePoint()))
    return _Infos._Status;
  for (int i = 0; i < kMaxFaces; ++i)
  {
    for (int t = 0; t < 3; ++t)
      for (int n = 0; n < 3; ++n)
        _Infos._Triangles[i][t][n] = _Trias[i][t][n];
    // Readers must use this count, because the copied triangle entries beyond it hold nothing
    // valid for this face.
    _Infos._NbNewElements[i] = _NbRecorded[i];
  }
  _Infos._NbFaces = _NbFaces;
  _Infos._Status = VyrQelStOpTopologicallyValid;
  return _Infos._Status;
}

namespace
{
// Adds every element around the given nodes that none of the excluded lists holds.
HRESULT AddNeighbours(VyrQelStQualityEvaluator& evaluator, const VyrQelStListOfObjects& nodes,
                      const VyrQelStListOfObjects& excluded)
{
  VyrQelStListOfObjects around(10);
  // An element touches several of the nodes, so it is met more than once; this list makes it enter
  // the evaluator a single time.
  VyrQelStListOfObjects added(10);
  for (VyrQelStObject* node : nodes)
  {
    around.Reset();
    node->GetAllElements(around);
    for (VyrQelStObject* element : around)
    {
      if (excluded.IsIn(element) || added.IsIn(element))
        continue;
      added.Add(element);
      VYR_TRY(evaluator.AddElement(element));
    }
  }
  return S_OK;
}
}  // namespace

// Loads the present state: the faces of the edge and, on request, the elements around them. The
// neighbours come from _AroundNodes, so TopologicalStatus must have run before they are asked for.
HRESULT VyrQelStSplitEdge::LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  VyrQelStEdge* edge = _Infos._Edge;
  if (!edge)
    return E_UNEXPECTED;
  evaluator->Init();
  VyrQelStListOfObjects faces(10);
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2)
    {
      faces.Add(sons[i]);
      VYR_TRY(evaluator->AddElement(sons[i]));
    }
  if (withNeighbours)
    VYR_TRY(AddNeighbours(*evaluator, *_AroundNodes, faces));
  return S_OK;
}

// Loads the state after the split without touching the mesh, from the records of
// TopologicalStatus. The new elements enter first and the neighbours after them, an order on which
// GeometricalStatus relies.
HRESULT VyrQelStSplitEdge::LoadSimulate(VyrQelStQualityEvaluator* evaluator, VyrQelStNode* node, int withNeighbours)
{
  if (!evaluator || !node)
    return E_INVALIDARG;
  VyrQelStEdge* edge = _Infos._Edge;
  if (!edge)
    return E_UNEXPECTED;
  evaluator->Init();
  for (int i = 0; i < _NbFaces && i < kMaxFaces; ++i)
  {
    VyrIQelStPartition* partition = _FacePartitions[i];
    const int count = _NbRecorded[i];
    // Sons that are not faces have no partition recorded and are passed over.
    if (!partition || count < 0)
      continue;
    if (count <= 1)
    {
      VyrQelStNode* quad[4] = {_Quads[i][1][0], _Quads[i][1][1], _Quads[i][1][2], node};
      if (count == 0)
      {
        VyrQelStNode* merged[4] = {_Quads[i][0][0], _Quads[i][0][1], _Quads[i][0][2], node};
        VYR_TRY(evaluator->AddElement(Quadrangle(), 4, merged, partition));
      }
      else
      {
        VyrQelStNode* tria[3] = {_Trias[i][0][0], _Trias[i][0][1], node};
        VYR_TRY(evaluator->AddElement(Triangle(), 3, tria, partition));
      }
      VYR_TRY(evaluator->AddElement(Quadrangle(), 4, quad, partition));
      continue;
    }
    for (int t = 0; t < count; ++t)
    {
      VyrQelStNode* tria[3] = {_Trias[i][t][0], _Trias[i][t][1], node};
      VYR_TRY(evaluator->AddElement(Triangle(), 3, tria, partition));
    }
  }
  if (withNeighbours)
  {
    // Elements that the split removes must not be loaded as neighbours, or they would overlap the
    // new ones. They are the sons of the edge and those of each outer edge lost in a merge.
    VyrQelStListOfObjects excluded(10);
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      excluded.Add(sons[i]);
    for (VyrQelStObject* extra : *_ExtraToDelete)
    {
      short m = 0;
      VyrQelStObject** extraSons = extra->GetSons(m);
      for (int i = 0; extraSons && i < m; ++i)
        excluded.FindOrAdd(extraSons[i]);
    }
    VYR_TRY(AddNeighbours(*evaluator, *_AroundNodes, excluded));
  }
  return S_OK;
}

namespace
{
// Every node around gets its own node angle; then the regularity sum of the load.
bool Regularity(VyrQelStQualityEvaluator& evaluator, const VyrQelStListOfObjects& nodes, int weighted, double& sum)
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    // Not each node around need be in the load; an index below 0 means that it is absent.
    const int index = evaluator.Find(node);
    if (index < 0 || !records)
      continue;
    evaluator.SetAngle(&records[index], node->GetAngle());
  }
  if (FAILED(evaluator.ComputeRegularity(weighted)))
    return false;
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  if (!infos)
    return false;
  sum = infos->_RegularitySum;
  return true;
}
}  // namespace

// Applies the tests asked for, in order: orientation, regularity, then quality by filter or by
// comparison with the present faces. The status is set to invalid first, so each early return
// refuses the split. The evaluator is loaded anew for each test, so no result may be kept across
// them.
VyrQelStSplitEdge::OpStatus VyrQelStSplitEdge::GeometricalStatus(int regularity, int orientation, int qualityLevel,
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
  VyrQelStNode* node = _PreCreated;

  if (orientation)
  {
    int oriented = 0;
    double worst = 1.0;
    if (!node || FAILED(LoadSimulate(evaluator, node, 0)) || FAILED(evaluator->ComputeOrientation(oriented, worst, 1)) ||
        !oriented)
      return _Infos._Status;
  }

  if (regularity)
  {
    const int weighted = _Studio && _Studio->GetOptimizeRegularity() > 0 ? 1 : 0;
    double before = 0.0;
    // Both sums are taken with the neighbours, as the split also changes the regularity at the
    // nodes around.
    if (FAILED(LoadInitial(evaluator, 1)) || !Regularity(*evaluator, *_AroundNodes, weighted, before))
      return _Infos._Status;
    if (!node || FAILED(LoadSimulate(evaluator, node, 1)))
      return _Infos._Status;
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
    const int index = evaluator->Find(node);
    if (index >= 0 && records)
    {
      double angle = 0.0;
      // The new node is not in _AroundNodes, so Regularity gives it no angle; it is computed here
      // from the simulated load.
      if (SUCCEEDED(evaluator->ComputeAngle(&records[index], angle)))
        evaluator->SetAngle(&records[index], angle);
    }
    double after = 0.0;
    if (!Regularity(*evaluator, *_AroundNodes, weighted, after))
      return _Infos._Status;
    if (after > kRegularityTolerance * before)
      return _Infos._Status;
  }

  // Level 0 asks for no quality test: orientation and regularity, where requested, have decided.
  if (qualityLevel == 0)
  {
    _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  }

  if (filter)
  {
    if (!node || FAILED(LoadSimulate(evaluator, node, 0)) || FAILED(evaluator->Evaluate()))
      return _Infos._Status;
    const VyrQelStQEInfo* infos = evaluator->GetInfos();
    if (!infos)
      return _Infos._Status;
    // Remembered before smoothing reloads the evaluator with neighbours. The new elements stay
    // first in that load, so this count still marks them off.
    const int nbNew = infos->_NbElements;
    // Smoothing is tried only when the filter selects a new element, that is, when the split would
    // otherwise be refused.
    if (smoothing > 0 && VyrQelStQualityEvaluator::IsSelected(infos, filter))
    {
      if (FAILED(LoadSimulate(evaluator, node, 1)))
        return _Infos._Status;
      int count = 0;
      VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
      const auto movable = [&](VyrQelStNode* n) {
        const int index = evaluator->Find(n);
        // A node can move in the smoothing only once it has been given a point, so nodes left out
        // here act as fixed.
        if (index >= 0 && records)
          evaluator->SetPoint(&records[index], n->GetPosition());
      };
      movable(node);
      // A node around on a corner of its line gets no point: sliding it along the line would cut
      // the corner off.
      if (qualityLevel == 2)
        for (VyrQelStNode* around : VyrTyped<VyrQelStNode>(*_AroundNodes))
          if (!around->IsFrozen() && !VyrQelStSitsOnACornerOfItsLine(around))
            movable(around);
      evaluator->Smooth(filter, 4);
      evaluator->Evaluate();
      // Tells Execute to take over the positions that the evaluator holds. Nothing else may be
      // loaded into it between this call and Execute.
      _Infos._Smoothed = 1;
      infos = evaluator->GetInfos();
      if (!infos)
        return _Infos._Status;
    }
    // Only the first nbNew elements are judged; a neighbour selected by the filter does not refuse
    // the split.
    if (VyrQelStQualityEvaluator::IsSelected(nbNew, infos->_Elements, filter))
      return _Infos._Status;
    _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  }

  double before = 0.0;
  if (FAILED(LoadInitial(evaluator, 0)) || FAILED(evaluator->Evaluate()))
    return _Infos._Status;
  if (!evaluator->GetInfos())
    return _Infos._Status;
  before = evaluator->GetInfos()->_Worst;
  if (!node || FAILED(LoadSimulate(evaluator, node, 0)) || FAILED(evaluator->Evaluate()) || !evaluator->GetInfos())
    return _Infos._Status;
  // Without a filter the new worst value, scaled by _Ratio, must be strictly lower than the old
  // one. With a ratio of 1 and 0.6 before, 0.5 is accepted and 0.6 is refused.
  if (_Ratio * evaluator->GetInfos()->_Worst < before)
    _Infos._Status = VyrQelStOpValid;
  return _Infos._Status;
}

// Carries out the recorded split: two half edges, removal of the old edge, smoothed positions,
// then the new faces. Only an invalid topology stops it, so a caller who cares about quality must
// check GeometricalStatus first. It works once for each SetObject, because it gives up both the
// edge and the prepared node.
HRESULT VyrQelStSplitEdge::Execute()
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status == VyrQelStOpTopologicallyInvalid)
    return VYR_FAIL("the edge to split is topologically invalid");
  VyrQelStEdge* edge = _Infos._Edge;
  if (!edge)
    return E_UNEXPECTED;
  if (!_PreCreated)
    return VYR_FAIL("the node of the split was not made beforehand");
  VyrQelStNode* node = _PreCreated;
  // Handed over to the mesh: from here ResetPoint can no longer remove it.
  _PreCreated = nullptr;
  _Infos._NewNode = node;
  delete _Infos._Point;
  _Infos._Point = nullptr;

  // The partition and both ends are read while the edge still exists; it is removed further down.
  VyrIQelStPartition* partition = edge->GetPartition();
  VyrQelStNode* p = edge->GetStartNode();
  VyrQelStNode* q = edge->GetEndNode();
  VyrQelStNode* first[2] = {p, node};
  VyrQelStNode* second[2] = {node, q};
  VyrQelStEdge* halves[2] = {nullptr, nullptr};
  HRESULT created = partition->CreateEdge(2, first, halves[0]);
  if (FAILED(created) || !halves[0])
    return created;
  created = partition->CreateEdge(2, second, halves[1]);
  if (FAILED(created) || !halves[1])
    return created;
  // The halves inherit the export mark, which would otherwise be lost with the edge.
  if (edge->IsExported())
  {
    halves[0]->Exportable(1);
    halves[1]->Exportable(1);
  }

  VyrQelStObject::Remove(edge);
  // The edge no longer exists, so the pointer is cleared; GetObjectsToBeDeleted can build its list
  // only before this point.
  _Infos._Edge = nullptr;
  for (VyrQelStObject* extra : *_ExtraToDelete)
    VyrQelStObject::Remove(extra);
  _ExtraToDelete->Reset();

  if (_Infos._Smoothed && _Evaluator)
  {
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = _Evaluator->GetQENodes(count);
    const auto move = [&](VyrQelStNode* n) {
      if (n->IsFrozen())
        return;
      const int index = _Evaluator->Find(n);
      // Moves a node only if the smoothing moved it and left a committed position.
      if (index >= 0 && records && records[index]._Moved && records[index]._Committed)
        n->SetPosition(records[index]._Committed);
    };
    // Positions are set before the faces are created, so the new faces are built on the final
    // places of their nodes.
    move(node);
    for (VyrQelStNode* around : VyrTyped<VyrQelStNode>(*_AroundNodes))
      move(around);
  }

  // Follows the same records and node orders as LoadSimulate; a change to one must be made in the
  // other, or the elements built would differ from those judged.
  for (int i = 0; i < _NbFaces && i < kMaxFaces; ++i)
  {
    VyrIQelStPartition* facePartition = _FacePartitions[i];
    const int count = _NbRecorded[i];
    if (!facePartition || count < 0)
      continue;
    VyrQelStObject* element = nullptr;
    if (count <= 1)
    {
      if (count == 0)
      {
        VyrQelStNode* merged[4] = {_Quads[i][0][0], _Quads[i][0][1], _Quads[i][0][2], node};
        VYR_TRY(facePartition->CreateObject(Quadrangle(), 4, merged, element, 1));
      }
      else
      {
        VyrQelStNode* tria[3] = {_Trias[i][0][0], _Trias[i][0][1], node};
        VYR_TRY(facePartition->CreateObject(Triangle(), 3, tria, element, 1));
      }
      VyrQelStNode* quad[4] = {_Quads[i][1][0], _Quads[i][1][1], _Quads[i][1][2], node};
      VYR_TRY(facePartition->CreateObject(Quadrangle(), 4, quad, element, 1));
      continue;
    }
    for (int t = 0; t < count; ++t)
    {
      VyrQelStNode* tria[3] = {_Trias[i][t][0], _Trias[i][t][1], node};
      VYR_TRY(facePartition->CreateObject(Triangle(), 3, tria, element, 1));
    }
  }
  return S_OK;
}

// Builds the list on the first call and keeps it until SetObject. Returns null for an invalid
// topology or when no edge is set. The list remains the property of the operator.
VyrQelStListOfObjects* VyrQelStSplitEdge::GetObjectsToBeDeleted()
{
  if (_ToBeDeletedComputed)
    return _ToBeDeleted.get();
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  VyrQelStEdge* edge = _Infos._Edge;
  if (_Infos._Status == VyrQelStOpTopologicallyInvalid || !edge)
    return nullptr;
  // Sons are listed along with their edge, since the faces on it go when it goes. FindOrAdd keeps
  // a face reached from two edges from being listed twice.
  const auto addWithSons = [&](VyrQelStObject* object) {
    short n = 0;
    VyrQelStObject** sons = object->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      _ToBeDeleted->FindOrAdd(sons[i]);
    _ToBeDeleted->FindOrAdd(object);
  };
  addWithSons(edge);
  for (VyrQelStObject* extra : *_ExtraToDelete)
    addWithSons(extra);
  _ToBeDeletedComputed = 1;
  return _ToBeDeleted.get();
}

int VyrQelStSplitEdge::WillBeDeleted(VyrQelStObject* object)
{
  VyrQelStListOfObjects* list = GetObjectsToBeDeleted();
  // A missing list answers 0, so an edge that cannot be split deletes nothing.
  return list && list->IsIn(object) ? 1 : 0;
}

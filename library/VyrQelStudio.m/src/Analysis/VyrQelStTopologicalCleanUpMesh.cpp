// The topological clean-up's meshing of a domain: it is judged (can it be cleaned), a new mesh is
// prepared for it in the work studio (balanced sides meshed as a mapped grid, or a local
// remeshing). Its rating and its commit to the studio live in VyrQelStTopologicalCleanUpCommit.cpp.
#include "VyrFatalError.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelStCleanUpServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshEditingServices.h"
#include "VyrQelStMesherType.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kRejected = 248;

// A node's share of the irregularity sums of the evaluation and of the local remeshing's contour
// check: i·i without weighting; with it, w·i·i, so nothing for a node of weight 0 (any node that
// touches a triangle), which the weighted regularity of the quality evaluator leaves out too.
int WeightedSquare(int weighting, int weight, int irregularity)
{
  // The sign of the irregularity drops out in the square, so a missing and a surplus edge count
  // alike. An irregularity of -2 on a node of weight 3 gives 4 without weighting and 12 with it.
  if (weighting == 0)
    return irregularity * irregularity;
  return weight * irregularity * irregularity;
}

bool NoThreshold()
{
  // The switch object is built once, on the first call, but its state is read again on each call.
  static const VyrSwitch noThreshold("VyrQelNoUseThreshKWB");
  return noThreshold.IsOn();
}

// An edge that bounds one face of the mesh, and that face is in the list. The balancing splits and
// collapses only such edges: a boundary edge that a face outside the domain shares would leave that
// face standing on the old nodes, a crack beside the new mesh.
bool OnlyOnDomain(const VyrQelStObject* edge, const VyrQelStListOfObjects* faces)
{
  // The first count takes the faces of the whole mesh, the second only those in the list. An edge
  // between two domain faces fails the first test, and the border edge of a lone face elsewhere
  // passes it with 1 but fails the second with 0.
  return VyrQelStCleanUpServices::FacesOn(edge, nullptr) == 1 &&
         VyrQelStCleanUpServices::FacesOn(edge, faces) == 1;
}

// Looks up an existing edge between two nodes and creates none. The callers test for null, which
// tells them that the nodes are not neighbours, as happens once a node between them has been
// collapsed.
VyrQelStEdge* Joining(VyrQelStObject* a, VyrQelStObject* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

// An edge or node partition the balancing may change.
bool IsEditable(const VyrIQelStPartition* partition, int excludedDimension)
{
  // The excluded dimension depends on the operation: an edge to split may not belong to a
  // partition of dimension 2, and a node to collapse may not belong to one of dimension 0, since
  // that node has no line to slide away on.
  return partition && partition->GetDimension() != excludedDimension && partition->IsTopoOpimizable() &&
         !partition->IsFrozen() && !partition->IsADisc(0);
}

// The type and the object list are required by the call and dropped here. The cast is unchecked,
// so the argument must be a face; the callers pass only faces with three fathers.
int TriangleIrregularity(VyrQelStObject* face)
{
  int count = 0;
  int type = 0;
  VyrQelStListOfObjects objects(10);
  VyrQelStTriasRegularity(static_cast<VyrQelStFace*>(face), count, type, objects);
  return count;
}

// The internal tags of the nodes and edges of the partitions, in order.
std::vector<unsigned int> BoundaryTags(const VyrQelStListOfPartitions& partitions)
{
  // Comparing two such lists shows an object that was added, removed or replaced, even when the
  // number of objects is unchanged. That works only if both lists are taken over the same
  // partitions in the same order.
  std::vector<unsigned int> tags;
  for (VyrIQelStPartition* partition : partitions)
    for (int type : {VyrQelStTypeNode, VyrQelStTypeEdge})
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
        tags.push_back(object->GetInternalTag());
  return tags;
}
}  // namespace

// May be called repeatedly: S_FALSE means the work studio was already there, S_OK that it has just
// been built. It has to succeed before a domain is evaluated, because both meshing paths return
// E_UNEXPECTED without a work studio and the domain then counts as not cleanable.
HRESULT VyrQelStTopologicalCleanUp::InitWorkStudio()
{
  if (_WorkStudio)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  // The work studio takes the studio's modes, mesh sizes, criteria sets and default spec: the local
  // remesh meshes at the work studio's size and reads its threshold from that spec.
  VyrIQelStudio* work = nullptr;
  const HRESULT built = VyrQelStudioOfMeshServices::BuildWorkStudio(_Studio, work, nullptr, nullptr);
  // A null studio is a failure even when the builder reports success, so the success code is
  // turned into E_FAIL.
  if (!work)
    return FAILED(built) ? built : E_FAIL;
  _WorkStudio = work;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_WorkStudio);
  return S_OK;
}

// Clears the results of the previous domain, then loads the record's faces and contour into the
// object's own lists. Setting _State back to 0 is what lets EvaluateDomain work again, as it
// otherwise returns its earlier verdict. A null record leaves an empty domain.
void VyrQelStTopologicalCleanUp::SetCurrentDomain(VyrQelStCleanUpDomain* record)
{
  _State = 0;
  _MeanLength = _Lambda = 0.0;
  _Smoothed = _MovedNodes = _RemainingIrregularity = _Structured = _IrregularitySum = _NbTriangles = 0;
  _Faces->Reset();
  _Contour->Reset();
  _InnerNodes->Reset();
  _InnerEdges->Reset();
  _NewBoundary->Reset();
  std::fill(std::begin(_CornerIndex), std::end(_CornerIndex), 0);
  _NbSides = 0;
  if (!record)
    return;
  _Faces->Add(*record->_Faces);
  _Structured = record->_Kind;
  const int n = record->_Contour->GetNumberOf();
  if (record->_Kind != 0 && record->_NbCorners == 4)
  {
    // The contour is rotated so that it starts on the first corner, and the corner positions are
    // shifted to match. With 10 nodes and corners at 2, 4, 7 and 9, the indices become 0, 2, 5 and
    // 7. This relies on the positions rising from the first one.
    const int first = record->_CornerPositions[0];
    _Contour->Add(*record->_Contour, first, n - first);
    _Contour->Add(*record->_Contour, 0, first);
    for (int k = 0; k < 4; ++k)
      _CornerIndex[k] = record->_CornerPositions[k] - first;
    // The fifth entry closes the loop, so that each side's edge count is the difference of two
    // neighbouring entries: 0, 2, 5, 7, 10 gives sides of 2, 3, 2 and 3.
    _CornerIndex[4] = n;
    _NbSides = 4;
  }
  else
    _Contour->Add(*record->_Contour);
}

// ---- Evaluation --------------------------------------------------------------------------------

int VyrQelStTopologicalCleanUp::EvaluateDomain(int checkTriangles, int checkContour)
{
  // _State holds the verdict: 0 is not evaluated yet, 1 is judged and not cleanable, 2 is
  // cleanable with the new mesh waiting in the work studio. A second call for the same domain
  // returns the stored value without meshing again.
  if (_State > 0)
    return _State;
  // The refusal is recorded first, so each early return below leaves the domain marked as judged.
  // Only a meshing that succeeds raises the state to 2.
  _State = 1;
  if (!_Partition || _Partition->IsFrozen() || !_Partition->IsTopoOpimizable() || !_Partition->IsSmoothable() ||
      !_Studio)
    return _State;
  // An unstructured domain has no corners in _CornerIndex, so only the Automatic method goes on
  // with it.
  if (_Structured == 0 && _Method != Automatic)
    return _State;

  // One partition only is copied to the work studio as the place of the new mesh, so a face from
  // another one rules the whole domain out.
  for (VyrQelStObject* face : *_Faces)
    if (!face || face->IsFrozen() || !face->IsExported() || face->GetPartition() != _Partition)
      return _State;
  // Neighbouring contour nodes often share a line, so remembering the last partition spares
  // repeated walks over its sons. A partition met again later is simply checked once more.
  VyrIQelStPartition* checked = nullptr;
  for (VyrQelStObject* node : *_Contour)
  {
    if (!node || !node->IsExported())
      return _State;
    VyrIQelStPartition* partition = node->GetPartition();
    if (!partition || partition->GetDimension() >= 2 || partition == checked)
      continue;
    // A line or vertex under the contour is accepted only if each surface partition that it bounds
    // is already meshed.
    checked = partition;
    VyrQelStListOfPartitions sons;
    partition->GetAllSons(sons);
    for (VyrIQelStPartition* son : sons)
      if (son->GetDimension() == 2 && son->GetMeshState() != VyrQelStMeshMeshed)
        return _State;
  }

  // Inner nodes and edges, in face order.
  int triangles = 0;
  VyrQelStListOfObjects nodes(10);
  VyrQelStListOfObjects edges(10);
  for (VyrQelStObject* face : *_Faces)
  {
    nodes.Reset();
    face->GetComposition(nodes);
    if (nodes.GetNumberOf() == 3)
      ++triangles;
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    {
      // A node is met once for each face around it. Skipping the known ones keeps its irregularity
      // from being added to the sum several times.
      if (_Contour->IsIn(node) || _InnerNodes->IsIn(node))
        continue;
      // A node inside the contour but supported by a line or vertex means that a constraint runs
      // through the domain, and new faces could not respect it. The lists stay partly filled after
      // this return, until SetCurrentDomain resets them.
      if (node->GetSupportDimension() < 2)
        return _State;
      _InnerNodes->Add(node);
      int weight = 0;
      const int irregularity = VyrQelStCleanUpServices::Irregularity(node, &_Angles, &weight);
      if (irregularity != 0)
        _IrregularitySum += WeightedSquare(_Weighting, weight, irregularity);
    }
    edges.Reset();
    face->GetEdges(edges);
    // An edge with two domain faces lies inside the domain; one with a single domain face belongs
    // to its contour and is left out.
    for (VyrQelStObject* edge : edges)
      if (!_InnerEdges->IsIn(edge) && VyrQelStCleanUpServices::FacesOn(edge, _Faces.get()) >= 2)
      {
        if (edge->GetSupportDimension() < 2)
          return _State;
        _InnerEdges->Add(edge);
      }
  }
  _NbTriangles = triangles;

  int nbEdges = 0;
  int below = 0;
  int above = 0;
  // The mean length and the lambda describe the old mesh's inner edges. The three counts are only
  // needed for the call and are not kept.
  VyrQelStAnalyzeMesh::ComputeMeshLambda(*_InnerEdges, _Studio->GetMeshSize(), _Studio->GetMinMeshSize(1),
                                         _Studio->GetMaxMeshSize(1), nbEdges, below, above, _MeanLength, _Lambda,
                                         _Studio->GetSizeMap());

  if (_Structured != 0 && _Method != Automatic)
  {
    const int* c = _CornerIndex;
    const int sides[4] = {c[1] - c[0], c[2] - c[1], c[3] - c[2], c[4] - c[3]};
    // Two opposite sides of one edge each describe a strip one element wide, for instance 1, 5, 1,
    // 5. A grid on it would have no inner node, so there is nothing to rearrange.
    if ((sides[0] == 1 && sides[2] == 1) || (sides[1] == 1 && sides[3] == 1))
      return _State;
    if (_Method == BalancedSides)
      return SideBalancing();
  }
  // Reached by the Automatic method for both kinds of domain, and by the mapped and map-free
  // methods for structured ones. The error code is not passed on: a failure just leaves _State at
  // 1.
  if (SUCCEEDED(LocalRemesh(checkTriangles, checkContour)))
    _State = 2;
  return _State;
}

// Plans how to give opposite sides equal edge counts, without touching the mesh: sides[] holds the
// planned counts, and three lists hold the edges to split, the nodes to collapse and the nodes to
// double. With sides 3, 4, 5, 4 it tries to split two edges of the first side. BuildMappedDomain
// carries the plan out in the work studio.
int VyrQelStTopologicalCleanUp::SideBalancing()
{
  const int triangles = _NbTriangles;
  const int n = _CornerIndex[4];
  int sides[4];
  for (int k = 0; k < 4; ++k)
    sides[k] = _CornerIndex[k + 1] - _CornerIndex[k];
  // The visits begin with the shortest side; on a tie, with the one of lowest index.
  int start = 0;
  for (int k = 1; k < 4; ++k)
    if (sides[k] < sides[start])
      start = k;

  // The side is stored with the node because a corner belongs to two sides, and its repetition
  // must lengthen only one of them.
  std::vector<std::pair<VyrQelStObject*, int>> doubled;
  const auto isDoubled = [&doubled](VyrQelStObject* node) {
    return std::any_of(doubled.begin(), doubled.end(), [node](const auto& entry) { return entry.first == node; });
  };
  VyrQelStListOfObjects split(10);
  VyrQelStListOfObjects collapsed(10);
  const auto balanced = [&sides] { return sides[0] == sides[2] && sides[1] == sides[3]; };
  // Positions wrap round the contour, so the end of the last side, position n, is the first corner
  // again.
  const auto node = [this, n](int p) { return (*_Contour)[((p % n) + n) % n]; };

  // Whether a node may be doubled: free of the outer boundary, no triangle around it outside the
  // domain, not doubled yet, and regular.
  const auto canDouble = [&](VyrQelStObject* a) {
    bool boundaryOk = a->GetSupportDimension() >= 2;
    if (!boundaryOk)
    {
      // A node on a line passes if one of its line edges does not bound exactly one domain face,
      // so the line does not merely follow the domain there. It also passes if it has no line edge
      // at all.
      bool hasBoundaryEdge = false;
      short count = 0;
      VyrQelStObject** sons = a->GetSons(count);
      for (int i = 0; sons && i < count; ++i)
        if (sons[i] && sons[i]->GetDimension() == 1 && sons[i]->GetSupportDimension() < 2)
        {
          hasBoundaryEdge = true;
          if (VyrQelStCleanUpServices::FacesOn(sons[i], _Faces.get()) != 1)
            boundaryOk = true;
        }
      boundaryOk = boundaryOk || !hasBoundaryEdge;
    }
    return boundaryOk && !HasOuterTriangle(a) && !isDoubled(a) &&
           VyrQelStCleanUpServices::Irregularity(static_cast<VyrQelStNode*>(a), nullptr) == 0;
  };

  // The passes go from splitting edges to collapsing nodes to doubling nodes, and a later one runs
  // only while the sides still differ. Doubling comes last because it costs irregularity: each
  // doubled node is charged against the gain below.
  for (int pass = 0; pass < 3 && !balanced(); ++pass)
    for (int visit = 0; visit < 4; ++visit)
    {
      const int i = (start + visit) % 4;
      const int j = (i + 2) % 4;
      // Splitting and doubling lengthen the shorter side, while collapsing shortens the longer
      // one. The test is repeated after each step, so a side stops as soon as it equals its
      // opposite and cannot overshoot.
      const auto acts = [&] { return pass == 1 ? sides[i] > sides[j] : sides[i] < sides[j]; };
      if (!acts())
        continue;
      const int first = _CornerIndex[i];
      const int end = _CornerIndex[i + 1];
      for (int p = first; p < end && acts(); ++p)
      {
        VyrQelStObject* a = node(p);
        VyrQelStObject* b = node(p + 1);
        if (pass == 0)
        {
          // An edge is split at most once, so this pass can at best double a side: 3 edges reach 6
          // and no more.
          VyrQelStEdge* edge = Joining(a, b);
          VyrIQelStPartition* partition = edge ? edge->GetPartition() : nullptr;
          if (edge && !edge->IsFrozen() && OnlyOnDomain(edge, _Faces.get()) && IsEditable(partition, 2) &&
              !split.IsIn(edge))
          {
            split.Add(edge);
            ++sides[i];
          }
        }
        else if (pass == 1)
        {
          // A node on a corner of its line stays: the edge that bridges it would cut the corner off.
          if (p + 1 == end || b->IsFrozen() || b->GetSupportDimension() >= 2 || collapsed.IsIn(b) ||
              !IsEditable(b->GetPartition(), 0) ||
              VyrQelStSitsOnACornerOfItsLine(static_cast<VyrQelStNode*>(b)))
            continue;
          // The line edges around the node are replaced by a bridge, so each of them must bound
          // one domain face and nothing else. A node without line edges is not collapsed.
          int boundaryEdges = 0;
          bool allOnOneFace = true;
          short count = 0;
          VyrQelStObject** sons = b->GetSons(count);
          for (int k = 0; sons && k < count; ++k)
            if (sons[k] && sons[k]->GetDimension() == 1 && sons[k]->GetSupportDimension() < 2)
            {
              ++boundaryEdges;
              allOnOneFace = allOnOneFace && OnlyOnDomain(sons[k], _Faces.get());
            }
          if (boundaryEdges == 0 || !allOnOneFace)
            continue;
          collapsed.Add(b);
          --sides[i];
        }
        else if (canDouble(a))
        {
          // A node entered twice in a row adds an edge of zero length to the side. The count grows
          // by one while the boundary itself keeps its shape.
          doubled.push_back({a, i});
          ++sides[i];
        }
      }
      if (pass == 2 && acts())
      {
        // The loop stops one node short of the side's end, so the end corner is tried here, as the
        // last resort for this side.
        VyrQelStObject* corner = node(end);
        if (!VyrQelStCleanUpServices::IsOnFreeBoundary(corner, nullptr) && canDouble(corner))
        {
          doubled.push_back({corner, i});
          ++sides[i];
        }
      }
    }

  // Each doubled node counts as one new irregularity, set against the sum found in the old mesh: a
  // sum of 5 with 2 doubled nodes leaves 3.
  _MovedNodes = static_cast<int>(doubled.size());
  _RemainingIrregularity = _IrregularitySum - _MovedNodes;
  // A draw is accepted only if the domain has more triangles than doubled nodes: with sum 3 and 3
  // doubled, 4 triangles pass and 3 do not. A doubled node makes a quad with two coincident
  // corners, hence the test on IsNoSimplex. The build stands last in the chain, so the work studio
  // is touched only for a plan that passed the other tests.
  if (balanced() && _MovedNodes <= _IrregularitySum &&
      (_MovedNodes != _IrregularitySum || _MovedNodes < triangles) &&
      (_MovedNodes == 0 || !_Partition->IsNoSimplex()) && SUCCEEDED(BuildMappedDomain(collapsed, split, doubled)))
    _State = 2;
  return _State;
}

// ---- The work studio ---------------------------------------------------------------------------

HRESULT VyrQelStTopologicalCleanUp::WorkPartition(VyrIQelStPartition*& work)
{
  // S_FALSE reports a partition that was already in the work studio, S_OK one imported just now.
  // LocalRemesh depends on the difference when it decides whether to freeze the fathers.
  work = _WorkStudio->FindStPartition(_Partition);
  if (work)
    return S_FALSE;
  const HRESULT made = _WorkStudio->Import(_Partition, work, 1, 0, nullptr);
  if (FAILED(made) || !work)
    return FAILED(made) ? made : E_FAIL;
  return S_OK;
}

// Copies an object after the objects it is built on: a face brings its edges, and these their
// nodes, where the recursion ends. The object's partition is imported first if the work studio
// does not have it yet.
HRESULT VyrQelStTopologicalCleanUp::ImportInWorkStudio(VyrQelStObject* object, VyrQelStObject*& copy)
{
  copy = nullptr;
  if (!object || !_WorkStudio)
    return E_UNEXPECTED;
  short n = 0;
  VyrQelStObject** fathers = object->GetDimension() > 0 ? object->GetFathers(n) : nullptr;
  for (int i = 0; fathers && i < n; ++i)
  {
    VyrQelStObject* fatherCopy = nullptr;
    VYR_TRY(ImportInWorkStudio(fathers[i], fatherCopy));
  }
  VyrIQelStPartition* partition = object->GetPartition();
  VyrIQelStPartition* work = partition ? _WorkStudio->FindStPartition(partition) : nullptr;
  if (!work && partition)
    _WorkStudio->Import(partition, work, 1, 0, nullptr);
  if (!work)
    return E_UNEXPECTED;
  const HRESULT imported = work->Import(object, copy);
  // The copy decides the result, not the code returned: with a copy the call succeeds, and without
  // one even a success code becomes E_FAIL.
  return copy ? S_OK : (FAILED(imported) ? imported : E_FAIL);
}

// Builds the balanced boundary in the work studio, side by side in contour order, then fills it
// with a mapped grid. The sides must already be balanced by the three lists; the corner positions
// are found again in the new boundary, because splits, collapses and doublings have shifted them.
HRESULT VyrQelStTopologicalCleanUp::BuildMappedDomain(VyrQelStListOfObjects& collapsed, VyrQelStListOfObjects& split,
                                                      std::vector<std::pair<VyrQelStObject*, int>>& doubled)
{
  if (!_WorkStudio)
    return E_UNEXPECTED;
  _WorkStudio->Empty(0);
  _NewBoundary->Reset();
  VyrIQelStPartition* work = nullptr;
  VYR_TRY(WorkPartition(work));
  _WorkPartition = work;
  const auto sideOf = [&doubled](VyrQelStObject* node) {
    for (const auto& [doubledNode, side] : doubled)
      if (doubledNode == node)
        return side;
    return -1;
  };
  const int n = _CornerIndex[4];
  const auto at = [this, n](int p) { return (*_Contour)[((p % n) + n) % n]; };
  const auto append = [this](VyrQelStObject* object) -> HRESULT {
    VyrQelStObject* copy = nullptr;
    VYR_TRY(ImportInWorkStudio(object, copy));
    return _NewBoundary->Add(copy);
  };
  const auto exportable = [](VyrQelStObject* object) {
    if (object)
      object->Exportable(1);
  };

  for (int k = 0; k < 4; ++k)
  {
    // These are the contour positions of the last kept node and of the next one. With node 5
    // collapsed between 4 and 6, the first edge sets only last = 4 and the loop goes on; the
    // second leaves last alone and sets next = 6, so nodes 4 and 6 are handled as one edge.
    int last = -1;
    int next = -1;
    for (int p = _CornerIndex[k]; p < _CornerIndex[k + 1]; ++p)
    {
      VyrQelStObject* a = at(p);
      VyrQelStObject* b = at(p + 1);
      VyrQelStEdge* edge = Joining(a, b);
      VyrIQelStPartition* edgeWork = edge ? _WorkStudio->FindStPartition(edge->GetPartition()) : nullptr;
      if (!edge)
        continue;
      if (!edgeWork)
        _WorkStudio->Import(edge->GetPartition(), edgeWork, 1, 0, nullptr);
      if (!edgeWork)
        continue;
      if (!collapsed.IsIn(a))
        last = p;
      if (!collapsed.IsIn(b))
        next = p + 1;
      if (last < 0 || next < 0 || last == next)
        continue;
      VyrQelStObject* kept = at(last);
      // Only the start of each stretch is added, since its end is the start of the next one. The
      // boundary therefore repeats a node only where it was doubled.
      VYR_TRY(append(kept));
      if (sideOf(kept) == k)
        VYR_TRY(append(kept));
      VyrQelStObject* other = at(next);
      VyrQelStEdge* joining = Joining(kept, other);
      if (!joining)
      {
        // A collapsed node lay between: a new edge bridges it, along the side's edge.
        VyrQelStObject* first = nullptr;
        VyrQelStObject* second = nullptr;
        VYR_TRY(ImportInWorkStudio(kept, first));
        VYR_TRY(ImportInWorkStudio(other, second));
        // The bridge takes the direction of the side's edge, which may run against the contour.
        const bool forward = edge->GetStartNode() == a;
        VyrQelStNode* ends[2] = {static_cast<VyrQelStNode*>(forward ? first : second),
                                 static_cast<VyrQelStNode*>(forward ? second : first)};
        VyrQelStEdge* bridge = nullptr;
        VYR_TRY(edgeWork->CreateEdge(2, ends, bridge));
        exportable(bridge);
      }
      else if (split.IsIn(joining))
      {
        VyrQelStObject* first = nullptr;
        VyrQelStObject* second = nullptr;
        VYR_TRY(ImportInWorkStudio(joining->GetStartNode(), first));
        VYR_TRY(ImportInWorkStudio(joining->GetEndNode(), second));
        VyrIQelStPartition* splitWork = _WorkStudio->FindStPartition(joining->GetPartition());
        if (!splitWork)
          return E_UNEXPECTED;
        VyrQelPointOnSupport* point = splitWork->GetWorkPoint();
        if (!point)
          return E_OUTOFMEMORY;
        // The position is computed on the studio's edge, but the node is created in the work
        // partition, so the studio's mesh stays as it is.
        joining->ComputePosition(point, 0);
        VyrQelStNode* middle = nullptr;
        VYR_TRY(splitWork->CreateNode(point, middle));
        if (!middle)
          return VYR_FAIL("the work studio does not create the middle node");
        exportable(middle);
        _NewBoundary->Add(middle);
        // Both halves keep the direction of the split edge, from its start through the middle to
        // its end, whichever way the contour runs.
        VyrQelStNode* firstHalf[2] = {static_cast<VyrQelStNode*>(first), middle};
        VyrQelStNode* secondHalf[2] = {middle, static_cast<VyrQelStNode*>(second)};
        VyrQelStEdge* made = nullptr;
        VYR_TRY(splitWork->CreateEdge(2, firstHalf, made));
        exportable(made);
        VYR_TRY(splitWork->CreateEdge(2, secondHalf, made));
        exportable(made);
      }
      else
      {
        VyrQelStObject* copy = nullptr;
        VYR_TRY(ImportInWorkStudio(joining, copy));
      }
      // Both ends are cleared so that the next stretch begins from the next edge's own nodes.
      last = next = -1;
    }
    VyrQelStObject* endCorner = at(_CornerIndex[k + 1]);
    // An end corner doubled on this side gets its extra entry here; the next side then adds it
    // again as its own start.
    if (sideOf(endCorner) == k)
      VYR_TRY(append(endCorner));
  }

  // The corners in the new boundary. A corner doubled onto the side before it stands one further
  // than the copy that ends that side. For the first corner that copy is the last entry, appended
  // after the last side, so one further wraps round to the entry the boundary starts with: the
  // first corner stays at 0 and the last side ends with the degenerate edge back to it, as the
  // mapped domain reads the sides (the last from the fourth corner to the end of the boundary).
  const int count = _NewBoundary->GetNumberOf();
  int q[5] = {0, 0, 0, 0, count};
  for (int k = 0; k < 4; ++k)
  {
    // The contour holds the studio's nodes, while the new boundary holds their copies, so the copy
    // has to be looked up before its position.
    VyrQelStNode* corner = _WorkStudio->FindStNode(static_cast<void*>(at(_CornerIndex[k])));
    const int position = corner ? _NewBoundary->Find(corner) : -1;
    if (position < 0)
      return E_UNEXPECTED;
    // Example: sides 2, 3, 3, 3 with the second corner doubled onto the first side give 12
    // entries. That corner is found at 2 and moved to 3, so the corners stand at 0, 3, 6, 9 and
    // 12, and each side has 3 edges.
    const bool onPrevious = sideOf(at(_CornerIndex[k])) == (k + 3) % 4;
    q[k] = onPrevious && k > 0 ? position + 1 : position;
  }
  // The sides are counted again on the boundary really built. An edge skipped above for want of a
  // work partition would show up here as an imbalance.
  if (q[1] - q[0] != q[3] - q[2] || q[2] - q[1] != q[4] - q[3])
    return E_UNEXPECTED;

  _WorkStudio->ActivateSupport(work);
  VYR_TRY(_Mapped.SetBoundary(*_NewBoundary, q, work->GetWorkPoint()));
  VYR_TRY(_Mapped.Mesh(work, _TraceGrid));
  // The repeated entries were there to give the sides their length. With the grid made, one entry
  // for each node is enough.
  return _NewBoundary->RemoveDuplicates();
}

// Copies the whole partition with its boundary into the work studio, remeshes only the domain's
// faces there, and compares the result with the old mesh. After a failure the work studio keeps
// what was built until the next use empties it; the studio's own mesh is not changed here.
HRESULT VyrQelStTopologicalCleanUp::LocalRemesh(int checkTriangles, int checkContour)
{
  if (!_WorkStudio)
    return E_UNEXPECTED;
  // The remesh refuses a work studio without a positive mesh size, and nothing below sets one:
  // the refusal comes before the copy of the partition and its boundary, which it would discard.
  if (!(_WorkStudio->GetMeshSize() > 0.0))
    return E_INVALIDARG;
  _WorkStudio->Empty(0);
  VyrIQelStPartition* work = nullptr;
  const HRESULT made = WorkPartition(work);
  if (FAILED(made))
    return made;
  _WorkPartition = work;
  VyrQelStListOfPartitions fathers;
  work->GetAllFathers(fathers);
  // Partitions of lower dimension come first, so that the nodes on vertices are there before the
  // lines that end on them, and the lines before the surface.
  fathers.SortByDimension();
  // The surrounding lines and vertices are frozen because the new mesh must fit the neighbouring
  // faces along the contour.
  if (made == S_OK)
    for (VyrIQelStPartition* father : fathers)
      if (father->GetDimension() != 2)
        father->Freeze();
  for (VyrIQelStPartition* father : fathers)
    if (auto* main = static_cast<VyrIQelStPartition*>(father->GetExported()))
      if (auto* extended = dynamic_cast<VyrQelExtIStPartition*>(father->GetImpl()))
        extended->ImportFromPartition(main);
  if (auto* extended = dynamic_cast<VyrQelExtIStPartition*>(work->GetImpl()))
    VYR_TRY(extended->ImportFromPartition(_Partition));

  // The domain's faces and the others.
  VyrQelStListOfObjects domainFaces(10);
  VyrQelStListOfObjects otherFaces(10);
  // GetExported leads from a work copy back to the studio's face, and _Faces holds the studio's
  // faces.
  for (VyrQelStObject* face = work->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    (_Faces->IsIn(static_cast<VyrQelStObject*>(face->GetExported())) ? domainFaces : otherFaces).Add(face);
  int trianglesBefore = 0;
  // Measured now, because the remesh replaces the domain's faces.
  if (checkTriangles)
    for (VyrQelStObject* face : domainFaces)
      if (face->GetNbOfFathers() == 3)
        trianglesBefore += TriangleIrregularity(face);

  VyrQelStListOfPartitions boundary;
  for (VyrIQelStPartition* father : fathers)
    if (father->GetDimension() != 2)
      boundary.Add(father);
  // Taken after the boundary is imported and before the remesh, so a later difference can come
  // only from the remesh.
  const std::vector<unsigned int> tagsBefore = BoundaryTags(boundary);

  VyrQelStMesherType type = VyrQelStMesherTypeAuto;
  if (_Method == Mapped)
    type = VyrQelStMesherTypeMap;
  else if (_Method == MapFree)
    type = VyrQelStMesherTypeMapFree;
  else if (_Method != Automatic)
    VyrQelTraceServices::_Print->TraPut("Invalid remeshing method, set to VyrQelStMesherTypeAuto.\n");
  // The automatic mesher receives the old mesh's irregularity sum as its threshold, unless the
  // switch turns this off. It has to be set before the remesh, which reads it from the default
  // spec.
  if (type == VyrQelStMesherTypeAuto && !NoThreshold())
  {
    VyrQelStSpecsManager* specs = _WorkStudio->GetSpecManager();
    if (VyrIQelStSpec* spec = specs ? specs->GetDefaultSpec() : nullptr)
    {
      const int threshold = _IrregularitySum;
      spec->SetLocalSpecification(VyrUnicodeString("SigmaSqrdThreshKWB"), 1, &threshold);
    }
  }

  _WorkStudio->ActivateSupport(work);
  int remeshed = 0;
  VYR_TRY(VyrQelStMeshEditingServices::RemeshElements(_WorkStudio, domainFaces, _WorkStudio->GetMeshSize(), &type,
                                                       remeshed));
  // A success code alone is not enough: something must have been remeshed and the partition must
  // end up fully meshed.
  if (!remeshed || work->GetMeshState() != VyrQelStMeshMeshed)
    return VYR_FAIL("the local remesh meshes nothing");
  if (BoundaryTags(boundary) != tagsBefore)
  {
    VyrQelTraceServices::_Print->TraPut("Objects (nodes or edges) were created on the boundaries during Local "
                                        "Remesh even if it's forbiden -> Remeshing canceled.\n");
    return VYR_FAIL("the local remesh adds objects on the boundary");
  }

  if (checkContour)
  {
    int sumBefore = 0;
    int sumAfter = 0;
    int badBefore = 0;
    int badAfter = 0;
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(*_Contour))
    {
      VyrQelStNode* copy = _WorkStudio->FindStNode(static_cast<void*>(node));
      // A node without a copy is left out of both sums, so they always compare the same nodes.
      if (!copy)
        continue;
      int weight = 0;
      int weightAfter = 0;
      const int before = VyrQelStCleanUpServices::Irregularity(node, &_Angles, &weight);
      const int after = VyrQelStCleanUpServices::Irregularity(copy, nullptr, &weightAfter);
      sumBefore += WeightedSquare(_Weighting, weight, before);
      sumAfter += WeightedSquare(_Weighting, weightAfter, after);
      badBefore += std::abs(before) >= 2 ? 1 : 0;
      badAfter += std::abs(after) >= 2 ? 1 : 0;
    }
    // The two tests catch different losses. Without weighting, four nodes of irregularity 1 that
    // become 2, 0, 0, 0 keep the sum at 4, but the count of nodes at 2 or more rises from 0 to 1,
    // so the result is refused. Equal values pass.
    if (sumAfter > sumBefore || badAfter > badBefore)
      return VYR_FAIL("the local remesh makes the irregularity worse");
  }
  if (checkTriangles)
  {
    int trianglesAfter = 0;
    // The new faces are those not listed among the others; the list of domain faces made earlier
    // describes the old mesh.
    for (VyrQelStObject* face = work->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      if (face->GetNbOfFathers() == 3 && !otherFaces.IsIn(face))
        trianglesAfter += TriangleIrregularity(face);
    if (trianglesAfter > trianglesBefore)
      return VYR_FAIL("the local remesh makes the triangles more irregular");
  }

  // Only the new mesh of the domain stays in the work partition.
  VyrQelStListOfObjects fathersOfOthers(10);
  // The edges and nodes are collected first, since they could not be reached from the faces once
  // these are removed.
  otherFaces.GetAllFathers(fathersOfOthers);
  for (VyrQelStObject* face : otherFaces)
    VyrQelStObject::Remove(face);
  fathersOfOthers.SortByDimension();
  // Going backwards removes edges before nodes, because a node keeps sons as long as its edges
  // exist. Whatever still carries the new mesh has sons and stays, and so do the objects of the
  // boundary partitions.
  for (int i = fathersOfOthers.GetNumberOf() - 1; i >= 0; --i)
    if (fathersOfOthers[i]->GetNbOfSons() == 0 && fathersOfOthers[i]->GetPartition() == work)
      VyrQelStObject::Remove(fathersOfOthers[i]);
  return S_OK;
}

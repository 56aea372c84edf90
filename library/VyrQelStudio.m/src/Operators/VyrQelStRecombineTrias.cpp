// The triangle recombination operator: the path between two triangles, the copy of its
// neighbourhood into the work studio, the walk there, and the commit of the work copy into the
// studio. The walk itself is in VyrQelStRecombineTriasWalk, the pairing of a studio's triangles in
// VyrQelStRecombineTriasClean.
#include "VyrQelStRecombineTrias.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFilterNodes.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStRecombinationPath.h"
#include "VyrQelStServices.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int kRegionLayers = 5;
// Bounds the node path search in optimization mode; the other modes hand the search -1 instead.
constexpr int kAutomaticExpansions = 600;

// Colours of the path's display.
constexpr int kStartColour = 246;
constexpr int kPathColour = 245;
constexpr int kEndColour = 247;

// A face's fathers are its edges, so three fathers mean a triangle. A null face answers false.
bool IsTriangle(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 3; }

// The first face of three nodes around the node, other than `skipped`.
VyrQelStFace* FirstTriangle(VyrQelStNode* node, const VyrQelStFace* skipped)
{
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    if (face != skipped && IsTriangle(face))
      return face;
  // A null result is an error for the start of a path but acceptable for its end, where the path
  // then has an end node and no end triangle.
  return nullptr;
}

VyrQelStFilterNodes AllFlags()
{
  VyrQelStFilterNodes filter;
  filter._SkipFrozen = filter._EndTrianglesOnly = filter._RegularOnly = filter._SkipLockedEdges =
      filter._SkipFrozenSteps = 1;
  return filter;
}

// Looks up an existing edge and creates none. The path search uses it to see that two waypoints
// need nothing between them, and Execute uses it to find the studio edge behind a rebuilt work
// edge.
VyrQelStEdge* Joining(VyrQelStObject* a, VyrQelStObject* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}
}  // namespace

VyrQelStRecombinationPath::VyrQelStRecombinationPath() : _Intermediate(std::make_unique<VyrQelStListOfObjects>(10)) {}

VyrQelStRecombinationPath::~VyrQelStRecombinationPath() = default;

VyrQelStRecombineTrias::VyrQelStRecombineTrias(VyrIQelStudio* studio, VyrQelStOperatorMode mode)
    : _Studio(studio),
      _Mode(mode),
      _ToDelete(std::make_unique<VyrQelStListOfObjects>(10)),
      _Protected(std::make_unique<VyrQelStListOfObjects>(10)),
      _SpecialNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _WorkPath(std::make_unique<VyrQelStRecombinationPath>())
{
}

VyrQelStRecombineTrias::~VyrQelStRecombineTrias()
{
  // The operators were built on the work studio and hold it, so they go before it is removed and
  // released.
  _Condensation.reset();
  _Swap.reset();
  _SplitEdge.reset();
  _Merge.reset();
  _Smooth.reset();
  if (_WorkStudio)
  {
    _WorkStudio->Remove();
    _WorkStudio->Release();
    _WorkStudio = nullptr;
  }
}

// Builds an operator on first request and hands back the same one afterwards. It is bound to the
// work studio of that moment, so Initialize must have run before.
template <class Operator>
Operator& VyrQelStRecombineTrias::Made(std::unique_ptr<Operator>& made)
{
  if (!made)
    made = std::make_unique<Operator>(_WorkStudio, VyrQelStOperatorModeOptimization);
  return *made;
}

// The template's body is in this source file, so these instantiations are what lets other sources
// of the class link against it. A further operator type needs its own line here.
template VyrQelStCondensation& VyrQelStRecombineTrias::Made(std::unique_ptr<VyrQelStCondensation>&);
template VyrQelStSwap& VyrQelStRecombineTrias::Made(std::unique_ptr<VyrQelStSwap>&);
template VyrQelStSplitEdge& VyrQelStRecombineTrias::Made(std::unique_ptr<VyrQelStSplitEdge>&);
template VyrQelStMerge& VyrQelStRecombineTrias::Made(std::unique_ptr<VyrQelStMerge>&);

// Must succeed before RecombineTriasFromObjects, which refuses to run without a work studio. A
// second call changes nothing and returns S_FALSE.
HRESULT VyrQelStRecombineTrias::Initialize()
{
  if (_WorkStudio)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  // The walk is judged in a work studio with the studio's modes, mesh sizes and criteria sets.
  VyrIQelStudio* work = nullptr;
  VyrQelStudioOfMeshServices::BuildWorkStudio(_Studio, work, nullptr, nullptr);
  if (!work)
    return VYR_FAIL("no work studio is built");
  _WorkStudio = work;
  _WorkStudio->SetOptimizeRegularity(_Studio->GetOptimizeRegularity());
  // The map goes from a studio partition to its work partition. It starts with room for at least
  // 32 entries: 10 partitions reserve 32, 100 reserve 100.
  _PartitionMap.clear();
  _PartitionMap.reserve(static_cast<std::size_t>(std::max(32, static_cast<int>(_Studio->GetNumberOfPartitions(-1)))));
  return S_OK;
}

VyrQelStNode* VyrQelStRecombineTrias::MostIrregularNode(VyrQelStFace* triangle, const VyrQelStNode* excluded)
{
  return MostIrregularNode(triangle, excluded, nullptr);
}

// Returns the node of the triangle with the largest regularity value of at least 1, or null when
// no candidate reaches 1. On a tie the later node wins: values 1, 2, 2 give the third node, while
// -1, 0, 0 give null.
VyrQelStNode* VyrQelStRecombineTrias::MostIrregularNode(VyrQelStFace* triangle, const VyrQelStNode* excluded,
                                                        DryRunMemo* memo)
{
  if (!triangle)
    return nullptr;
  VyrQelStListOfObjects nodes(4);
  triangle->GetComposition(nodes);
  VyrQelStNode* best = nullptr;
  int largest = 0;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    if (node == excluded)
      continue;
    int value = 0;
    if (!memo)
      VyrQelStAnalyzeMesh::ComputeMeshRegularity(node, value, nullptr, nullptr);
    else
    {
      // With a memo a node's regularity is computed once and then read back, which holds as long
      // as the mesh around the node is unchanged between calls that share the memo.
      const auto [known, added] = memo->_Regularity.try_emplace(node, 0);
      if (added)
        VyrQelStAnalyzeMesh::ComputeMeshRegularity(node, known->second, nullptr, nullptr);
      value = known->second;
    }
    if (value >= 1 && value >= largest)
    {
      largest = value;
      best = node;
    }
  }
  return best;
}

// Accepts two nodes, a triangle and a node, or two triangles; a node followed by a triangle is
// refused. On entry `nodes` holds optional waypoints, on return the whole path from start to end.
// `status` becomes 2 when no path is found between two waypoints and 3 when the walk is
// topologically refused. Without `execute` the path is just computed and dumped.
HRESULT VyrQelStRecombineTrias::RecombineTriasFromObjects(VyrQelStObject* first, VyrQelStObject* second,
                                                          VyrQelStListOfObjects& nodes, bool execute, bool display,
                                                          bool smoothPath, bool mergeAtEnd, int* status)
{
  if (status)
    *status = 0;
  if (!_Studio || !_WorkStudio)
    return E_UNEXPECTED;
  if (!first || !second)
    return E_INVALIDARG;

  VyrQelStRecombinationPath path;
  const int d1 = first->GetDimension();
  const int d2 = second->GetDimension();
  if (d1 == 0 && d2 == 0)
  {
    path._StartNode = static_cast<VyrQelStNode*>(first);
    path._EndNode = static_cast<VyrQelStNode*>(second);
    path._StartTriangle = FirstTriangle(path._StartNode, nullptr);
    if (!path._StartTriangle)
      return E_UNEXPECTED;
    path._EndTriangle = FirstTriangle(path._EndNode, path._StartTriangle);
  }
  else if (d1 == 2 && d2 == 0)
  {
    path._StartTriangle = static_cast<VyrQelStFace*>(first);
    path._EndNode = static_cast<VyrQelStNode*>(second);
    // The end node is excluded, so a triangle that contains it does not start the path where it
    // ends.
    path._StartNode = MostIrregularNode(path._StartTriangle, path._EndNode);
    if (!path._StartNode)
      return VYR_FAIL("the start triangle has no node to start the path from");
    path._EndTriangle = FirstTriangle(path._EndNode, path._StartTriangle);
  }
  else if (d1 == 2 && d2 == 2)
  {
    path._StartTriangle = static_cast<VyrQelStFace*>(first);
    path._EndTriangle = static_cast<VyrQelStFace*>(second);
    path._StartNode = MostIrregularNode(path._StartTriangle, nullptr);
    if (!path._StartNode)
      return VYR_FAIL("the start triangle has no node to start the path from");
    // Triangles with a common edge share two nodes and could both pick the same one. Excluding the
    // start node then forces a different end node.
    const bool adjacent = path._StartTriangle->GetCommonEdge(path._EndTriangle, nullptr) != nullptr;
    path._EndNode = MostIrregularNode(path._EndTriangle, adjacent ? path._StartNode : nullptr);
    if (!path._EndNode)
      return VYR_FAIL("the end triangle has no node to end the path on");
  }
  else
    return E_INVALIDARG;

  // The limit applies to each search between two waypoints, not to the path as a whole.
  const int maxExpansions = _Mode == VyrQelStOperatorModeOptimization ? kAutomaticExpansions : -1;
  std::vector<VyrQelStNode*> waypoints{path._StartNode};
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    waypoints.push_back(node);
  waypoints.push_back(path._EndNode);
  // The caller's waypoints have been copied by now, so the list can be reused for the result.
  nodes.Reset();
  nodes.Add(path._StartNode);

  VyrQelStListOfObjects& intermediate = *path._Intermediate;
  const VyrQelStFilterNodes filter = AllFlags();
  for (std::size_t i = 0; i + 1 < waypoints.size(); ++i)
  {
    VyrQelStNode* a = waypoints[i];
    VyrQelStNode* b = waypoints[i + 1];
    // A waypoint given twice in a row yields an empty step, which is skipped; the node still
    // enters the path once, when it begins the following step.
    if (!a || !b || a == b)
      continue;
    // A waypoint is added when a step begins at it. The end node begins no step and so stays out
    // of the intermediate nodes. With S and W joined, and x, y found between W and E, the
    // intermediates are W, x, y and the caller receives S, W, x, y, E.
    if (a != path._StartNode)
      intermediate.Add(a);
    if (Joining(a, b))
      continue;
    VyrQelStListOfObjects between(10);
    const HRESULT found =
        VyrQelStudioOfMeshServices::ComputeShortestNodePath(b, a, between, &filter, maxExpansions, true);
    if (FAILED(found))
    {
      // The caller still gets what was found so far, followed by the waypoints not yet reached,
      // the end node included. If the step from W to E fails in the example above, the list is S,
      // W, E.
      nodes.Add(intermediate);
      for (std::size_t k = i + 1; k < waypoints.size(); ++k)
        if (waypoints[k])
          nodes.Add(waypoints[k]);
      if (status)
        *status = 2;
      return found;
    }
    // The search gives the nodes from its end (a) towards its start (b).
    intermediate.Add(between);
  }
  nodes.Add(intermediate);
  nodes.Add(path._EndNode);
  path._SmoothPath = smoothPath ? 1 : 0;
  path._MergeAtEnd = mergeAtEnd ? 1 : 0;

  if (!execute)
  {
    Dump(path, display ? 1 : 0);
    return S_OK;
  }

  const double start = _Verbose ? VyrQelTimer(0) : 0.0;
  // The path is a local object that the status methods and the smoothing read through this member,
  // so it is valid until the reset at the end of this call.
  _Path = &path;
  // TopologicalStatus returns a stored status as it is. Without this reset a second path would get
  // the verdict of the first and no walk would run.
  _Status = VyrQelStOpNotComputed;
  _ReflexBefore = _ReflexAfter = 0;
  _ErrorsBefore = _ErrorsAfter = _RegularityBefore = _RegularityAfter = _RotatingBefore = _RotatingAfter = 0;
  _LambdaBefore = _LambdaAfter = _OmicronBefore = _OmicronAfter = 0.0;
  _ToDelete->Reset();
  _SpecialNodes->Reset();

  // A topological refusal is reported in `status` as well, a geometrical one through the return
  // value alone. In both cases Execute is not reached and the studio keeps its mesh.
  HRESULT result = S_OK;
  if (TopologicalStatus() < VyrQelStOpTopologicallyValid)
  {
    if (status)
      *status = 3;
    result = E_FAIL;
  }
  else if (GeometricalStatus(_Mode == VyrQelStOperatorModeOptimization, _Mode == VyrQelStOperatorModeOptimization,
                             _Mode == VyrQelStOperatorModeOptimization || smoothPath) < VyrQelStOpValid)
    result = E_FAIL;
  else
  {
    // Reached when the walk and the acceptance tests have both succeeded on the work copy; up to
    // here the studio's mesh has just been read.
    int executed = 0;
    result = Execute(executed);
  }
  if (_Verbose)
    VyrQelTraceServices::_Print->TraPrint("Processing recombination path: %f ms\n", VyrQelTimer(0) - start);
  _Path = nullptr;
  return result;
}

// The trace depends on the verbose setting and the drawing on `display`, independently of each
// other. The end triangle may be missing and is then left out of both.
void VyrQelStRecombineTrias::Dump(VyrQelStRecombinationPath& path, int display)
{
  if (!_Studio)
    return;
  const int n = path._Intermediate->GetNumberOf();
  if (_Verbose)
  {
    VyrQelTraceServices::_Print->TraPrint("Source node: %x -- Source triangle: %x\nPath: %d node%s\n",
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(path._StartNode)),
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(path._StartTriangle)),
                                          n, n >= 2 ? "s" : "");
    if (path._EndTriangle)
      VyrQelTraceServices::_Print->TraPrint(
          "Target node: %x -- Target triangle: %x\n",
          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(path._EndNode)),
          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(path._EndTriangle)));
    else
      VyrQelTraceServices::_Print->TraPrint("Target node: %x\n",
                                            static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(path._EndNode)));
  }
  VyrQelStVisu* visu = display ? _Studio->GetVisu() : nullptr;
  if (!visu)
    return;
  visu->ShowObject(path._StartNode, kStartColour, 0, 0, 0);
  for (int i = 0; i < n; ++i)
    visu->ShowObject((*path._Intermediate)[i], kPathColour, i, 0, 0);
  visu->ShowObject(path._EndNode, kEndColour, 1, 0, 0);
  visu->ShowObject(path._StartTriangle, kStartColour, 0, 0, 0);
  if (path._EndTriangle)
    visu->ShowObject(path._EndTriangle, kEndColour, 1, 0, 0);
}

// ---- The work copy -----------------------------------------------------------------------------

HRESULT VyrQelStRecombineTrias::WorkPartitionOf(VyrIQelStPartition* partition, VyrIQelStPartition*& work)
{
  // The work partition comes from the map, else from the work studio itself, else from a fresh
  // import. S_FALSE means that the map already knew it; whichever way it is found, the studio's
  // current state is copied onto it.
  work = nullptr;
  // The work partitions outlive a path, and a path near an outside object freezes its work
  // partition for the walk: every path takes the studio partition's state afresh.
  const auto copyState = [partition](VyrIQelStPartition* copy) {
    if (partition->IsFrozen())
      copy->Freeze();
    else
      copy->UnFreeze();
    copy->SetSmoothable(partition->IsSmoothable(), 0);
    // A partition restricted to simplices is marked as not topologically optimizable in its copy,
    // even where the studio allows optimization.
    copy->SetTopoOptimizable(partition->IsTopoOpimizable() && !partition->IsSimplexOnly() ? 1 : 0, 0);
  };
  const auto found = _PartitionMap.find(partition);
  if (found != _PartitionMap.end())
  {
    work = found->second;
    copyState(work);
    return S_FALSE;
  }
  work = _WorkStudio->FindStPartition(partition);
  if (!work)
  {
    const HRESULT imported = _WorkStudio->Import(partition, work, 1, 0, nullptr);
    // An import that succeeds without delivering a partition is turned into E_FAIL, so a success
    // here comes with a usable pointer.
    if (FAILED(imported) || !work)
      return FAILED(imported) ? imported : E_FAIL;
  }
  copyState(work);
  // Recorded after the import has succeeded, so a failed partition is tried again at the next
  // request.
  _PartitionMap[partition] = work;
  return S_OK;
}

// Copies an object into the work partition that matches its own, after copying its fathers.
// S_FALSE covers an object already copied, with its copy returned, as well as a null object or one
// without a partition, with a null copy.
HRESULT VyrQelStRecombineTrias::Import(VyrQelStObject* object, VyrQelStObject*& copy)
{
  copy = nullptr;
  if (!object || !_WorkStudio)
    return S_FALSE;
  // Importing an object again finds its copy and sets on it what its first import set.
  if (const auto known = _Imported.find(object); known != _Imported.end())
  {
    copy = known->second;
    return S_FALSE;
  }
  // Nodes have no fathers to bring along. For a face the recursion copies its edges, and for these
  // their nodes, before the face itself is imported.
  short n = 0;
  VyrQelStObject** fathers = object->GetDimension() > 0 ? object->GetFathers(n) : nullptr;
  for (int i = 0; fathers && i < n; ++i)
  {
    VyrQelStObject* fatherCopy = nullptr;
    VYR_TRY(Import(fathers[i], fatherCopy));
  }
  VyrIQelStPartition* partition = object->GetPartition();
  if (!partition)
    return S_FALSE;
  VyrIQelStPartition* work = nullptr;
  VYR_TRY(WorkPartitionOf(partition, work));
  const HRESULT imported = work->Import(object, copy);
  // Failures are not remembered, so an object that is reached again through another father chain
  // gets a new attempt.
  if (SUCCEEDED(imported) && copy)
    _Imported.emplace(object, copy);
  return imported;
}

// Builds the work copy around the path, walks the triangle through it and keeps the verdict in
// _Status. The studio's mesh is not altered here; the copy, the list to delete and the protected
// objects are left ready for GeometricalStatus and Execute.
VyrQelStOpStatus VyrQelStRecombineTrias::TopologicalStatus()
{
  if (_Status != VyrQelStOpNotComputed)
    return _Status;
  // The refusal is set first, so each early return below rejects the path. The valid status is
  // written at the very end, after the walk and the optional merge.
  _Status = VyrQelStOpTopologicallyInvalid;
  VyrQelStRecombinationPath* path = _Path;
  if (!_Studio || !_WorkStudio || !path || !path->_StartTriangle)
    return _Status;

  // The path nodes in walking order.
  _PathNodes.clear();
  _PathNodes.push_back(path->_StartNode);
  // A path that starts and ends on the same node consists of that single node, and the
  // intermediates are not looked at.
  if (path->_EndNode != path->_StartNode)
  {
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(*path->_Intermediate))
      _PathNodes.push_back(node);
    _PathNodes.push_back(path->_EndNode);
  }

  // The region: five layers around every path node, with their edges and faces.
  VyrQelStListOfObjects region(10);
  VyrQelStListOfObjects layers(10);
  for (VyrQelStNode* node : _PathNodes)
  {
    if (!node)
      continue;
    layers.Reset();
    node->GetLayerNodes(kRegionLayers, layers, nullptr, 1, nullptr);
    region.Add(layers);
  }
  // Layers of neighbouring path nodes overlap heavily, and without this the elements around a
  // shared node would be gathered once per layer that holds it.
  region.RemoveDuplicates();
  VyrQelStListOfObjects objects(10);
  VyrQelStListOfObjects around(10);
  for (VyrQelStObject* node : region)
  {
    around.Reset();
    node->GetAllElements(around);
    objects.Add(around);
  }
  objects.RemoveDuplicates();
  VyrQelStListOfPartitions partitions;
  // Partitions are taken from the nodes as well as from the elements around them, since a node can
  // lie on another partition than its faces.
  for (VyrQelStObject* object : region)
    partitions.FindOrAdd(object->GetPartition());
  for (VyrQelStObject* object : objects)
    partitions.FindOrAdd(object->GetPartition());

  _WorkStudio->Empty(0);
  // The recorded copies belong to the content just emptied; kept, they would answer for the new
  // path with objects that no longer exist. The partition map is kept on purpose.
  _Imported.clear();
  partitions.SortByDimension();
  for (VyrIQelStPartition* partition : partitions)
  {
    VyrIQelStPartition* work = nullptr;
    if (!partition || FAILED(WorkPartitionOf(partition, work)))
      return _Status;
  }
  objects.SortByDimension();
  // Single import results are not checked here. What the walk depends on is looked up afterwards,
  // and a missing path node or triangle ends in the invalid status.
  for (VyrQelStObject* object : objects)
  {
    VyrQelStObject* copy = nullptr;
    Import(object, copy);
  }

  // The work path.
  VyrQelStRecombinationPath& work = *_WorkPath;
  work._Intermediate->Reset();
  // The work studio finds a copied node by the address of its studio original.
  work._StartNode = _WorkStudio->FindStNode(static_cast<void*>(path->_StartNode));
  work._EndNode = _WorkStudio->FindStNode(static_cast<void*>(path->_EndNode));
  work._SmoothPath = path->_SmoothPath;
  work._MergeAtEnd = path->_MergeAtEnd;
  work._StartTriangle = work._EndTriangle = nullptr;
  _EndTriangleTag = 0;
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  // Finds the copy of a triangle through the copies of its three nodes. Null is returned when the
  // face has another number of nodes, when a node was not copied, or when the work studio has no
  // such triangle.
  const auto workTriangle = [this, triangle](VyrQelStFace* face) -> VyrQelStFace* {
    VyrQelStListOfObjects nodes(4);
    face->GetComposition(nodes);
    if (nodes.GetNumberOf() != 3)
      return nullptr;
    VyrQelStNode* mapped[3];
    for (int k = 0; k < 3; ++k)
    {
      mapped[k] = _WorkStudio->FindStNode(static_cast<void*>(nodes[k]));
      if (!mapped[k])
        return nullptr;
    }
    return static_cast<VyrQelStFace*>(_WorkStudio->FindElement(triangle, 3, mapped));
  };
  if (work._StartNode && work._EndNode)
    work._StartTriangle = workTriangle(path->_StartTriangle);
  // Also taken when a copy of the start or end node is missing, because the start triangle is then
  // not looked up.
  if (!work._StartTriangle)
    return _Status;

  // The special nodes: the nodes of the two triangles that are not the path's ends.
  const int n = path->_Intermediate->GetNumberOf();
  // The first and last intermediate nodes are left out of the special nodes too. For a start
  // triangle S, p, q and a path from S through p, the special node is q. They are kept as studio
  // nodes, and RotatingQuads maps them to their copies when it needs them.
  VyrQelStObject* firstIntermediate = n > 0 ? (*path->_Intermediate)[0] : nullptr;
  VyrQelStObject* lastIntermediate = n > 0 ? (*path->_Intermediate)[n - 1] : nullptr;
  const auto addSpecial = [&](VyrQelStFace* face) {
    VyrQelStListOfObjects nodes(4);
    face->GetComposition(nodes);
    for (VyrQelStObject* node : nodes)
      if (node != path->_StartNode && node != path->_EndNode && node != firstIntermediate &&
          node != lastIntermediate)
        _SpecialNodes->FindOrAdd(node);
  };
  _SpecialNodes->Reset();
  addSpecial(path->_StartTriangle);
  if (path->_EndTriangle)
  {
    work._EndTriangle = workTriangle(path->_EndTriangle);
    if (!work._EndTriangle)
      return _Status;
    _EndTriangleTag = work._EndTriangle->GetInternalTag();
    addSpecial(path->_EndTriangle);
  }

  for (VyrQelStObject* node : *path->_Intermediate)
    if (VyrQelStNode* mapped = _WorkStudio->FindStNode(static_cast<void*>(node)))
      work._Intermediate->Add(mapped);
  // A shorter list means that some path node has no copy, and the walk would skip a step.
  if (work._Intermediate->GetNumberOf() != n)
    return _Status;

  // Has to come after the copy is complete and before the walk, since most of these measures are
  // read from the work studio that the walk changes.
  if (_Mode == VyrQelStOperatorModeOptimization)
    MeasureBefore();

  // Partitions that hold something the commit may not change are frozen in the work studio.
  std::vector<VyrIQelStPartition*> frozenByImport;
  for (VyrIQelStPartition* part = _WorkStudio->GetFirstPartition(); part; part = part->GetNext())
  {
    // One external object, or one whose studio partition is frozen, is enough to freeze the whole
    // work partition that holds it. The scan stops at the first one found.
    bool freeze = part->IsFrozen() != 0;
    for (int type = 0; !freeze && type <= part->GetDimension(); ++type)
      for (VyrQelStObject* object = part->GetFirst(type); object && !freeze; object = object->GetNext())
      {
        const auto* main = static_cast<const VyrQelStObject*>(object->GetExported());
        const VyrIQelStPartition* mainPartition = main ? main->GetPartition() : nullptr;
        freeze = main && (main->IsExternal() || (mainPartition && mainPartition->IsFrozen()));
      }
    if (!freeze)
      continue;
    frozenByImport.push_back(part);
    part->Freeze();
    part->SetTopoOptimizable(0, 0);
    part->SetSmoothable(0, 0);
    for (VyrQelStObject* object = part->GetFirst(part->GetDimension()); object; object = object->GetNext())
      object->Freeze(0);
  }

  // What the commit replaces: the main objects of the work copy, with their fathers. The list is
  // searched at every father added: once it is long, a hash index kept in step with it answers
  // (an object met again is not appended again, which the removal of duplicates below would undo).
  for (VyrIQelStPartition* part = _WorkStudio->GetFirstPartition(); part; part = part->GetNext())
  {
    // Being frozen by the loop above is what makes a partition's external originals protected.
    // They are still listed for deletion here, because Execute first strikes out what the work
    // copy kept and then checks that no protected object remains.
    const bool frozen = std::find(frozenByImport.begin(), frozenByImport.end(), part) != frozenByImport.end();
    for (VyrQelStObject* object = part->GetFirst(part->GetDimension()); object; object = object->GetNext())
    {
      auto* main = static_cast<VyrQelStObject*>(object->GetExported());
      if (!main)
        continue;
      if (!_ToDelete->IsInFast(main))
        _ToDelete->Add(main);
      main->GetAllFathers(*_ToDelete);
      if (frozen && main->IsExternal())
        _Protected->FindOrAdd(main);
    }
  }
  _ToDelete->RemoveDuplicates();

  VyrQelStFace* moved = nullptr;
  VyrQelStNode* finalNode = nullptr;
  if (FAILED(MoveTriangleAlongPath(work, moved, finalNode)))
    return _Status;
  // The merge needs both the triangle and the node where the walk stopped; if the walk delivers
  // one of them as null, the result stands without a merge.
  if (work._MergeAtEnd && moved && finalNode && FAILED(RecombineAtEnd(moved, finalNode, work._EndTriangle)))
    return _Status;
  _Status = VyrQelStOpTopologicallyValid;
  return _Status;
}

// Commits the work copy: it strikes the surviving objects from the list to delete, detaches work
// objects whose originals will go, removes those originals and exports the rest. `executed`
// becomes 1 after the export; a status below topologically valid returns S_FALSE with nothing
// changed.
HRESULT VyrQelStRecombineTrias::Execute(int& executed)
{
  executed = 0;
  if (_Status < VyrQelStOpTopologicallyValid)
    return S_FALSE;
  if (!_Studio || !_WorkStudio)
    return VYR_FAIL("the recombination has no studio or no work studio");

  // What the work copy keeps stays in the studio. The list to delete holds each object once, and
  // keeps its order: the kept objects are gathered first and leave it in one pass.
  VyrQelHashPTab kept;
  for (VyrIQelStPartition* part = _WorkStudio->GetFirstPartition(); part; part = part->GetNext())
  {
    auto* mainPartition = static_cast<VyrIQelStPartition*>(part->GetExported());
    for (int type = 0; type <= part->GetDimension(); ++type)
      for (VyrQelStObject* object = part->GetFirst(type); object; object = object->GetNext())
      {
        // A work object that still points to its original shows that the walk left it in place, so
        // the original is kept.
        if (auto* main = static_cast<VyrQelStObject*>(object->GetExported()))
        {
          kept.FindOrAdd(main);
          continue;
        }
        if (type != VyrQelStTypeEdge)
          continue;
        // An edge that the walk removed and built again has lost its link although the studio
        // still has it. It is recognised by the originals of its two end nodes: if A and B are
        // joined in the studio on the same partition, that edge is kept rather than deleted.
        auto* edge = static_cast<VyrQelStEdge*>(object);
        auto* start = static_cast<VyrQelStObject*>(edge->GetStartNode() ? edge->GetStartNode()->GetExported() : nullptr);
        auto* end = static_cast<VyrQelStObject*>(edge->GetEndNode() ? edge->GetEndNode()->GetExported() : nullptr);
        if (!start || !end)
          continue;
        VyrQelStEdge* mainEdge = Joining(start, end);
        if (mainEdge && mainEdge->GetPartition() == mainPartition)
          kept.FindOrAdd(mainEdge);
      }
  }
  if (!kept.IsEmpty())
  {
    VyrQelStListOfObjects left(std::max(10, _ToDelete->GetNumberOf()));
    for (VyrQelStObject* object : *_ToDelete)
      if (!kept.IsIn(object))
        left.Add(object);
    _ToDelete->Reset();
    _ToDelete->Add(left);
  }
  // Checked before the first removal, so a refusal at this point leaves the studio's mesh as it
  // was.
  for (VyrQelStObject* protectedObject : *_Protected)
    if (_ToDelete->IsInFast(protectedObject))
      return VYR_FAIL("the recombination would delete a protected object");

  // A studio object that a work object keeps can still go as the son of a deleted father (a face
  // whose edge the walk replaced): the work object then stands alone and is exported as a new one,
  // and nothing reads the removed object after it is gone. What the export takes from the studio
  // object (its frozen state, its outside-geometry flag) is taken now, while it is still there.
  VyrQelStListOfObjects removed;
  // The set covers the listed objects and the sons that disappear with them, which may include
  // objects the work copy still points to.
  for (VyrQelStObject* object : *_ToDelete)
    if (object)
    {
      VYR_TRY(removed.FindOrAdd(object));
      VYR_TRY(object->GetAllSons(removed));
    }
  for (VyrIQelStPartition* part = _WorkStudio->GetFirstPartition(); part; part = part->GetNext())
    for (int type = 0; type <= part->GetDimension(); ++type)
      for (VyrQelStObject* object = part->GetFirst(type); object; object = object->GetNext())
        if (auto* main = static_cast<VyrQelStObject*>(object->GetExported()); main && removed.IsIn(main))
        {
          if (!main->IsFrozen())
            object->UnFreeze();
          if (main->IsOutsideGeometry())
            object->SetOutsideGeometry();
          _WorkStudio->UnRegister(object);
          object->SetExported(nullptr);
        }

  _ToDelete->SortByDimension();
  // Removal runs backwards through the sorted list, the reverse of the order in which objects are
  // imported. Objects that are no longer active are passed over.
  for (int i = _ToDelete->GetNumberOf() - 1; i >= 0; --i)
    if (VyrQelStObject* object = (*_ToDelete)[i])
      if (object->IsActive())
        VyrQelStObject::Remove(object);
  _ToDelete->Reset();

  for (VyrIQelStPartition* part = _WorkStudio->GetFirstPartition(); part; part = part->GetNext())
  {
    auto* mainPartition = static_cast<VyrIQelStPartition*>(part->GetExported());
    for (int type = 0; type <= part->GetDimension(); ++type)
      for (VyrQelStObject* object = part->GetFirst(type); object; object = object->GetNext())
      {
        const auto* main = static_cast<const VyrQelStObject*>(object->GetExported());
        // Freezing a work partition also froze its objects. That state served the walk, so it is
        // lifted wherever the studio original is not frozen; otherwise the export would carry it
        // over.
        if (main && !main->IsFrozen())
          object->UnFreeze();
        if (main && main->IsOutsideGeometry())
          object->SetOutsideGeometry();
        // Edges on a one-dimensional studio partition are cut loose from their originals, if they
        // have one, and marked exportable, so that they are exported in their own right.
        if (type != VyrQelStTypeEdge || !mainPartition || mainPartition->GetDimension() != 1)
          continue;
        if (main)
        {
          _WorkStudio->UnRegister(object);
          object->SetExported(nullptr);
        }
        object->Exportable(1);
      }
  }
  // Comes last: the replaced objects are gone and the links to them are cleared, so the new mesh
  // does not meet the old one in the studio.
  _WorkStudio->Export(1);
  executed = 1;
  return S_OK;
}

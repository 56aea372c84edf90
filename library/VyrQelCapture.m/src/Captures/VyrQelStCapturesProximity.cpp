// The capture by proximity: nodes within the tolerance of a partition's support (vertices, then
// edges in the order of their curve, then faces grown from their boundary), then the edges between
// captured nodes, then the faces whose edges are captured.
#include "VyrQelStCaptures.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStStack.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double kOrigin[3] = {0.0, 0.0, 0.0};

// Does not return null: a null node, or one without coordinates, counts as lying at the origin, so
// callers use the result without a test.
const double* CoordinatesOf(VyrQelStObject* node)
{
  const double* xyz = node ? static_cast<VyrQelStNode*>(node)->GetCoordinates() : nullptr;
  return xyz ? xyz : kOrigin;
}

// Whether a mesh edge joins the two nodes, in any partition.
VyrQelStEdge* EdgeBetween(VyrQelStObject* a, VyrQelStObject* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

// The first edge of `node` (among its sons) that has `other` as one of its two nodes. Asked for an
// edge from a node to itself, as a closed curve touching the mesh at one node asks, only an edge
// whose two ends are that node answers: any other edge of the node would run off the curve.
VyrQelStObject* FirstEdgeTo(VyrQelStObject* node, VyrQelStObject* other)
{
  short n = 0;
  VyrQelStObject** sons = node ? node->GetSons(n) : nullptr;
  for (short i = 0; i < n; ++i)
  {
    short m = 0;
    VyrQelStObject** ends = sons[i] && sons[i]->GetDimension() == 1 ? sons[i]->GetFathers(m) : nullptr;
    if (!ends || m < 2)
      continue;
    // The ends are the first and last of the edge's nodes: with three nodes, entries 0 and 2 are
    // compared, and a match on entry 1 does not count.
    const bool joins =
        node == other ? ends[0] == other && ends[m - 1] == other : ends[0] == other || ends[m - 1] == other;
    if (joins)
      return sons[i];
  }
  return nullptr;
}
}  // namespace

// Runs four stages in order, each using what the earlier ones recorded. A failure stops the stages
// after it, but S_FALSE does not: if the candidate list already exists, the first stage returns
// S_FALSE and the nodes are still captured.
HRESULT VyrQelStCaptures::CaptureByProximity()
{
  const double start = VyrQelTimer(0);
  HRESULT result = BuildCandidateNodes();
  if (SUCCEEDED(result))
    result = CaptureNodes();
  if (SUCCEEDED(result))
    result = CaptureEdges();
  if (SUCCEEDED(result))
    result = CaptureFaces();
  // Tested before the trace, which reads the candidate list; E_FAIL then replaces the code of the
  // stage that failed.
  if (!_CapturedStudio || !_CandidateNodes)
    return E_FAIL;
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(
        "\nVyrQelStCaptures::CaptureByProximity Tolerance:%f Candidates:%d Nodes:%d Edges:%d Faces:%d\n", _Tolerance,
        _CandidateNodes->GetNumberOf(), _NbCapturedNodes, _NbCapturedEdges, _NbCapturedFaces);
  if (VyrQelTraceServices::_Perfo)
    VyrQelTraceServices::_Perfo->TraPrint("Cpu Capture: %f \n", VyrQelTimer(0) - start);
  return result;
}

// Keeps the nodes within the tolerance of the studio's box, so that the vertex and edge passes
// need not look at the far ones. The list is built once: a later call leaves it as it is, so nodes
// imported after the first call do not enter it.
HRESULT VyrQelStCaptures::BuildCandidateNodes()
{
  if (!_CapturedStudio || !_Studio)
    return E_UNEXPECTED;
  if (_CandidateNodes)
    return S_FALSE;
  // A tenth of the node count plus 10: 250 nodes give a step of 35, and an empty studio still
  // gives 10.
  const int step = static_cast<int>(_CapturedStudio->GetNumberOf(VyrQelStTypeNode)) / 10 + 10;
  _CandidateNodes = std::make_unique<VyrQelStListOfObjects>(step);
  VyrMathBox box;
  VYR_TRY(_Studio->ComputeBox(box));
  for (VyrIQelStPartition* partition = _CapturedStudio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      if (box.IsContaining(CoordinatesOf(node), _Tolerance))
        VYR_TRY(_CandidateNodes->Add(node));
  return S_OK;
}

HRESULT VyrQelStCaptures::CaptureNodes()
{
  if (!_CandidateNodes || !_Studio)
    return E_UNEXPECTED;
  static const VyrSwitch legacy("VyrQelLegacyCaptureNodes");
  VyrQelStListOfPartitions partitions;
  HRESULT result = _Studio->GetAllPartitions(partitions);
  if (FAILED(result))
    return result;
  // The order is needed: CaptureSortedNodes reads what the vertices captured, and CaptureNodesOn2D
  // starts from what the boundary captured, so lower dimensions must be done first.
  VYR_TRY(partitions.SortByDimension());
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || IsExcluded(partition))
      continue;
    const int dimension = partition->GetDimension();
    if (dimension == 2)
    {
      VYR_TRY(result = CaptureNodesOn2D(partition));
      continue;
    }
    if (dimension > 2)
      continue;
    _Studio->ActivateSupport(partition);
    VyrQelPointOnSupport* point = partition->GetWorkPoint();
    if (!point)
      return result;
    VYR_TRY(result = partition->ComputeBox(_PartitionBox));
    // With the legacy switch on, an edge goes through the loop below like a vertex and takes the
    // nodes within the tolerance; otherwise CaptureSortedNodes can stop earlier, once the chain of
    // mesh edges is closed.
    if (dimension == 1 && !legacy.IsOn())
    {
      CaptureSortedNodes(partition, _PartitionBox);
      continue;
    }
    for (VyrQelStObject* node : *_CandidateNodes)
    {
      const double* xyz = CoordinatesOf(node);
      if (!_PartitionBox.IsContaining(xyz, _Tolerance))
        continue;
      point->SetCoordinates(xyz);
      double distance = 0.0;
      if (FAILED(point->LocateOnSupport(&distance, 0)) || distance > _Tolerance)
        continue;
      if (dimension == 0 && VyrMathPoint(xyz).DistanceTo(point->GetCoordinates()) > _Tolerance)
        continue;
      VYR_TRY(result = AddCapturedNode(node, partition, point));
    }
  }
  return S_OK;
}

HRESULT VyrQelStCaptures::CaptureSortedNodes(VyrIQelStPartition* partition, const VyrMathBox& box)
{
  if (!partition || partition->GetDimension() != 1)
    return E_INVALIDARG;
  VyrQelPointOnSupport* point = partition->GetWorkPoint();
  if (!point || !_CandidateNodes)
    return VYR_FAIL("no work point on the edge or no candidate nodes");

  // The nodes captured already by the vertices at the ends. A closed edge whose vertex is kept has
  // that vertex at both ends: its nodes are taken once, or a node next to them would count as joined
  // to both ends at once.
  VyrQelStListOfObjects ends;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
  for (unsigned int i = 0; i < nbFathers; ++i)
  {
    if (std::find(fathers, fathers + i, fathers[i]) != fathers + i)
      continue;
    if (const VyrQelStCapturedPartition* record = FindPartitionRecord(fathers[i]))
      AppendChain(record->FirstNode, VyrQelStTypeNode, ends);
  }

  std::vector<std::pair<double, VyrQelStObject*>> candidates;
  for (VyrQelStObject* node : *_CandidateNodes)
  {
    const double* xyz = CoordinatesOf(node);
    if (!box.IsContaining(xyz, _Tolerance))
      continue;
    point->SetCoordinates(xyz);
    double distance = 0.0;
    if (SUCCEEDED(point->LocateOnSupport(&distance, 0)) && distance <= _Tolerance && !ends.IsIn(node))
      candidates.emplace_back(distance, node);
  }
  // Nodes at equal distances keep their order in the candidate list, so ties are settled the same
  // way for the same input.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // Nodes are taken nearest first until the chain of mesh edges between the vertices is closed:
  // every taken node is then joined to two others.
  std::vector<std::pair<VyrQelStObject*, int>> links;  // node and the number of its joined neighbours
  std::vector<VyrQelStObject*> front;
  // Take vertices holding A and B and a mesh chain A, n1, n2, B. If n1 is nearest, it counts one
  // neighbour, A, and stays open. Then n2 counts B and n1, which also raises n1 to 2; no node is
  // open and the loop stops, so a farther n3 is not taken even though it is within the tolerance.
  // A single node joined to both A and B stops the loop on the first pass.
  for (const auto& [distance, node] : candidates)
  {
    int count = 0;
    for (VyrQelStObject* end : ends)
      if (EdgeBetween(end, node))
        ++count;
    for (VyrQelStObject* open : front)
      if (EdgeBetween(open, node))
      {
        for (auto& link : links)
          if (link.first == open)
            ++link.second;
        ++count;
      }
    links.emplace_back(node, count);
    // The work point still holds the last node located while the candidates were gathered, so it
    // is located again for this node before it is recorded.
    point->SetCoordinates(CoordinatesOf(node));
    point->LocateOnSupport(nullptr, 0);
    if (FAILED(AddCapturedNode(node, partition, point)))
      continue;
    front.clear();
    for (const auto& link : links)
      if (link.second != 2)
        front.push_back(link.first);
    if (front.empty())
      break;
  }
  return S_OK;
}

// Spreads over the face from the nodes its boundary captured, going from each captured node to the
// nodes linked to it. Mesh on the face that no chain of captured nodes joins to the boundary is
// not reached, and without boundary nodes nothing is captured.
HRESULT VyrQelStCaptures::CaptureNodesOn2D(VyrIQelStPartition* partition)
{
  if (!_Studio || !partition || !_CapturedStudio)
    return VYR_FAIL("no studio, partition or captured studio");
  if (!_NodeTable || !_PartitionTable)
    return S_FALSE;
  VyrQelPointOnSupport* point = partition->GetWorkPoint();
  if (!point)
    return VYR_FAIL("the face has no work point");
  _Studio->ActivateSupport(partition);
  VYR_TRY(partition->ComputeBox(_PartitionBox));
  VyrQelStStack* raw = nullptr;
  VYR_TRY(_CapturedStudio->CreateStack(raw));
  const std::unique_ptr<VyrQelStStack> visited(raw);
  VyrQelStListOfPartitions around;
  VYR_TRY(partition->GetAllFathers(around));

  VyrQelStListOfObjects front(100);
  for (VyrIQelStPartition* holder : around)
    if (const VyrQelStCapturedPartition* record = FindPartitionRecord(holder))
      AppendChain(record->FirstNode, VyrQelStTypeNode, front);
  for (VyrQelStObject* node : front)
    if (visited->PushTop(node) < 0)
      return E_OUTOFMEMORY;

  // The bound is read again at each pass because captured nodes join the front inside the loop;
  // the spread ends when no node brings a new one.
  for (int i = 0; i < front.GetNumberOf(); ++i)
  {
    VyrQelStObject* node = front[i];
    const int index = _NodeTable->Find(node);
    if (index < 0)
      return VYR_FAIL("a node of the front is not in the node table");
    VyrQelStListOfObjects linked;
    static_cast<VyrQelStNode*>(node)->GetLinkedNodes(linked);
    for (VyrQelStObject* next : linked)
    {
      const double* xyz = CoordinatesOf(next);
      // The order of these tests counts: a node outside the box is not marked, while one inside is
      // marked before its distance is known. It is thus tried once, from the first front node that
      // reaches it, even if that try rejects it.
      if (!_PartitionBox.IsContaining(xyz, _Tolerance) || visited->PushTop(next) != 1)
        continue;
      if (_NodeRecords[index].Point)
        point->CopyLocation(_NodeRecords[index].Point, 1);
      point->SetCoordinates(xyz);
      double distance = 0.0;
      if (FAILED(point->LocateOnSupport(&distance, 1)))
        continue;
      // With a tolerance of 0.1 and a search distance of 1.0, a first result of 1.5 is tried again
      // from fresh coordinates, and the node is dropped if it is still beyond 1.0. A result of 0.4
      // goes on to the projection below and is kept if the distance measured afterwards is at most
      // 0.1. A result of 0.05 is taken as it is.
      if (distance > _SearchDistance)
      {
        point->SetCoordinates(xyz);
        if (FAILED(point->LocateOnSupport(&distance, 0)) || distance > _SearchDistance)
          continue;
      }
      if (distance > _Tolerance)
      {
        point->ProjectOnGeometry(_ProjectionDistance, nullptr);
        distance = VyrMathPoint(xyz).DistanceTo(point->GetCoordinates());
        if (distance > _Tolerance)
          continue;
      }
      VYR_TRY(AddCapturedNode(next, partition, point));
      front.Add(next);
    }
  }
  return S_OK;
}

HRESULT VyrQelStCaptures::CaptureEdges()
{
  if (!_Studio)
    return VYR_FAIL("the captures have no studio");
  if (_NbCapturedNodes == 0)
    return S_FALSE;
  if (!_NodeTable || !_PartitionTable)
    return E_UNEXPECTED;

  // Along edge partitions: the captured nodes in the order of the curve, joined two by two.
  for (const void* key : *_PartitionTable)
  {
    auto* partition = static_cast<VyrIQelStPartition*>(const_cast<void*>(key));
    if (partition->GetDimension() != 1)
      continue;
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
    for (unsigned int i = 0; i < nbFathers && i < 2; ++i)
      if (!fathers[i])
        return E_UNEXPECTED;
    // With fewer than two vertices the curve is treated as closed: no vertex nodes are added, and
    // the chain is joined back to its first node after the sort.
    const bool withFathers = nbFathers >= 2;
    VyrQelStListOfObjects nodes;
    VyrIQelStPartition* first = withFathers ? fathers[0] : nullptr;
    VyrIQelStPartition* last = withFathers ? fathers[1] : nullptr;
    const VyrQelStCapturedPartition* firstRecord = FindPartitionRecord(first);
    const VyrQelStCapturedPartition* lastRecord = FindPartitionRecord(last);
    if (firstRecord && firstRecord->FirstNode >= 0)
      nodes.Add(static_cast<VyrQelStObject*>(_NodeTable->Get(firstRecord->FirstNode)));
    AppendChain(FindPartitionRecord(partition)->FirstNode, VyrQelStTypeNode, nodes);
    if (lastRecord && lastRecord->FirstNode >= 0)
      nodes.Add(static_cast<VyrQelStObject*>(_NodeTable->Get(lastRecord->FirstNode)));
    if (nodes.GetNumberOf() == 0)
      continue;
    VyrQelPointOnSupport* point = partition->GetWorkPoint();
    if (!point)
      return E_UNEXPECTED;
    point->SetBoundaryPosition(nullptr, -1);
    std::vector<double> distances(nodes.GetNumberOf(), 0.0);
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
    {
      const int index = _NodeTable->Find(nodes[i]);
      if (index < 0 || !_NodeRecords[index].Point)
        return E_UNEXPECTED;
      VyrQelPointOnSupport* located = _NodeRecords[index].Point;
      // On a closed edge whose vertex is kept, the vertex's node comes first and last: the first
      // one stands at the start.
      if (withFathers)
      {
        if (i == 0 && _NodeRecords[index].Partition == first)
          located->SetBoundaryPosition(point, -1);
        else if (_NodeRecords[index].Partition == last)
          located->SetBoundaryPosition(point, 1);
      }
      // Must follow the positioning at once. On a closed edge both entries of the vertex's node
      // share one located point: it stands at the start when entry 0 is measured and at the other
      // end when the last entry is measured, which lets the sort keep that node at both ends of
      // the chain.
      point->ComputeDistance(located, distances[i], nullptr);
    }
    VYR_TRY(nodes.Sort(nodes.GetNumberOf(), distances.data()));
    // Sorted nodes a, b, c become a, b, c, a, so the pairs a-b, b-c and c-a are tried. A lone node
    // becomes a, a, and then just an edge looping on that node can answer.
    if (!withFathers)
      nodes.Add(nodes[0]);
    for (int i = 1; i < nodes.GetNumberOf(); ++i)
      if (VyrQelStObject* edge = FirstEdgeTo(nodes[i], nodes[i - 1]))
        VYR_TRY(AddCapturedEdge(edge, partition));
  }

  // Single edges between two vertices whose edge partition captured nothing itself.
  VyrQelStListOfPartitions partitions;
  VYR_TRY(_Studio->GetAllPartitions(partitions));
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || IsExcluded(partition) || partition->GetDimension() != 1 || FindPartitionRecord(partition))
      continue;
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
    if (nbFathers != 2 || !fathers[0] || !fathers[1])
      continue;
    const VyrQelStCapturedPartition* a = FindPartitionRecord(fathers[0]);
    const VyrQelStCapturedPartition* b = FindPartitionRecord(fathers[1]);
    if (!a || !b || a->FirstNode < 0 || b->FirstNode < 0)
      continue;
    if (VyrQelStObject* edge = FirstEdgeTo(static_cast<VyrQelStObject*>(_NodeTable->Get(a->FirstNode)),
                                           static_cast<VyrQelStObject*>(_NodeTable->Get(b->FirstNode))))
      VYR_TRY(AddCapturedEdge(edge, partition));
  }
  // Runs after both loops, so mesh edges already placed on curves are in the edge table and are
  // not considered again.
  return CaptureEdgesOn2D();
}

// Looks at the mesh edges around each captured node whose other end is captured too, and places
// each on a partition found among the sons of both holders. Without an edge table, which comes
// with the first captured edge, nothing is done.
HRESULT VyrQelStCaptures::CaptureEdgesOn2D()
{
  if (_NbCapturedNodes == 0 || !_EdgeTable)
    return S_FALSE;
  if (!_NodeTable || !_PartitionTable || !_Studio)
    return E_UNEXPECTED;
  for (int index = _NodeTable->Size() - 1; index >= 0; --index)
  {
    VyrIQelStPartition* holder = _NodeRecords[index].Partition;
    if (!holder)
      continue;
    auto* node = static_cast<VyrQelStObject*>(_NodeTable->Get(index));
    VyrQelStListOfPartitions holderSons;
    VYR_TRY(holder->GetAllSons(holderSons));
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    for (short s = 0; s < n; ++s)
    {
      VyrQelStObject* edge = sons[s];
      if (!edge || edge->GetDimension() != 1 || _EdgeTable->IsIn(edge))
        continue;
      short m = 0;
      VyrQelStObject** ends = edge->GetFathers(m);
      if (m < 2)
        continue;
      VyrQelStObject* other = ends[0] == node ? ends[m - 1] : ends[0];
      VyrIQelStPartition* otherHolder = CapturingPartition(other, VyrQelStTypeNode);
      if (!otherHolder)
        continue;
      VyrQelStListOfPartitions common;
      VYR_TRY(otherHolder->GetAllSons(common));
      common &= holderSons;
      VYR_TRY(common.SortByDimension());
      VyrIQelStPartition* choice = nullptr;
      double choiceDistance = 0.0;
      double center[3] = {0.0, 0.0, 0.0};
      edge->GetCenter(center);
      auto distanceOn = [&](VyrIQelStPartition* partition, double& distance) -> HRESULT {
        _Studio->ActivateSupport(partition);
        VyrQelPointOnSupport* point = partition->GetWorkPoint();
        if (!point)
          return E_UNEXPECTED;
        point->SetCoordinates(center);
        // If the location fails without writing a distance, this huge value stays and the
        // candidate loses to one that was measured.
        distance = 1e30;
        point->LocateOnSupport(&distance, 0);
        return S_OK;
      };
      for (VyrIQelStPartition* candidate : common)
      {
        const int dimension = candidate ? candidate->GetDimension() : -1;
        // An edge partition with a record was already handled along its curve in CaptureEdges, so
        // a mesh edge not taken there is not put on it now; it may still go to a face.
        if (dimension <= 0 || IsExcluded(candidate) || (dimension == 1 && FindPartitionRecord(candidate)))
          continue;
        if (!choice)
        {
          choice = candidate;
          VYR_TRY(distanceOn(choice, choiceDistance));
          continue;
        }
        // The candidates are sorted by dimension, so nothing from here on can beat the current
        // choice. An eligible curve wins over the faces; without one, faces at 0.3 and 0.1 from
        // the edge's centre give the second, and equal distances keep the first.
        if (dimension != choice->GetDimension())
          break;
        double distance = 0.0;
        VYR_TRY(distanceOn(candidate, distance));
        if (choiceDistance > distance)
        {
          choice = candidate;
          choiceDistance = distance;
        }
      }
      if (choice)
        VYR_TRY(AddCapturedEdge(edge, choice));
    }
  }
  return S_OK;
}

HRESULT VyrQelStCaptures::CaptureFaces()
{
  if (_NbCapturedNodes == 0)
    return S_FALSE;
  // The edge table comes with the first captured edge: nodes captured alone (a neighbour touching
  // at a point) bring no face either.
  if (!_EdgeTable)
    return S_FALSE;
  for (int index = 0; index < _EdgeTable->Size(); ++index)
  {
    VyrIQelStPartition* holder = _EdgeRecords[index].Partition;
    if (!holder)
      continue;
    auto* edge = static_cast<VyrQelStObject*>(_EdgeTable->Get(index));
    short n = 0;
    VyrQelStObject** faces = edge->GetSons(n);
    for (short f = 0; f < n; ++f)
    {
      VyrQelStObject* face = faces[f];
      short regions = 0;
      if (!face || face->GetDimension() != 2)
        continue;
      face->GetSons(regions);
      // A face shared by two regions is passed over, while one with none or one goes on. The table
      // test is needed because the same face is reached from each of its captured edges.
      if (regions > 1 || (_FaceTable && _FaceTable->IsIn(face)))
        continue;
      VyrQelStListOfPartitions common;
      // The candidates are narrowed side by side: if the holders of three sides have the sons F1
      // and F2, F1 and F3, and F1 and F2, then F1 is left. A single side that is not captured
      // rules the face out.
      VYR_TRY(holder->GetAllSons(common));
      short m = 0;
      VyrQelStObject** sides = face->GetFathers(m);
      bool allCaptured = true;
      for (short g = 0; g < m && common.GetNumberOf() > 0; ++g)
      {
        VyrIQelStPartition* sideHolder = CapturingPartition(sides[g], VyrQelStTypeEdge);
        if (!sideHolder)
        {
          allCaptured = false;
          break;
        }
        VyrQelStListOfPartitions sideSons;
        VYR_TRY(sideHolder->GetAllSons(sideSons));
        common &= sideSons;
      }
      if (!allCaptured || common.GetNumberOf() == 0)
        continue;
      VYR_TRY(common.SortByDimension());
      VyrIQelStPartition* choice = nullptr;
      // When the sides fit several faces, the one with the fewest fathers is taken: a face with 3
      // fathers that fills a hole is preferred to the surrounding face with 7. Equal counts keep
      // the first one met.
      for (VyrIQelStPartition* candidate : common)
        if (candidate && candidate->GetDimension() == 2 && !IsExcluded(candidate) &&
            (!choice || candidate->GetNumberOfFathers() < choice->GetNumberOfFathers()))
          choice = candidate;
      if (choice)
        VYR_TRY(AddCapturedFace(face, choice));
    }
  }
  return S_OK;
}

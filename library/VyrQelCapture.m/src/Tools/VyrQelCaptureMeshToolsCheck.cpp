// The consistency of the captures: a mesh node or edge has one owner, a vertex partition one node,
// and no capture collapses an element. Refusals only shorten a capture and print developer traces.
#include "VyrQelCaptureMeshTools.h"

#include "VyrIQelMesh.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureSpecServices.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
// With vertex centres 10 apart, captured positions less than 1 apart count as a collapse.
constexpr double kDegenerateRatio = 0.1;  // of the distance between the vertex centres
constexpr double kEndRatio = 0.1;          // of the invalidation distance
constexpr double kInsideCurveRatio = 6.0;  // of the capture tolerance

// Costs a single test when printing is off, so the checks can call it freely.
template <class... Args>
void Trace(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// Succeeds for exactly two fathers, neither of them null. Closed edges without vertices therefore
// fail here, with both outputs null.
bool TwoFathers(VyrIQelStPartition* edge, VyrIQelStPartition*& v0, VyrIQelStPartition*& v1)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge ? edge->GetFathers(n) : nullptr;
  v0 = v1 = nullptr;
  if (!fathers || n != 2 || !fathers[0] || !fathers[1])
    return false;
  v0 = fathers[0];
  v1 = fathers[1];
  return true;
}

}  // namespace

// Finds the mesh nodes whose capture would collapse an edge partition shorter than the given
// distance, or crowd one of its ends. It reads and edits the global node and vertex maps, so they
// must be built before it runs, and CheckConsistency later refuses the nodes listed here.
HRESULT VyrQelCaptureMeshTools::BuildInvalidCaptureNode(double distance)
{
  if (!_GlobalCaptureVertexMap || !_GlobalCaptureNodeMap || !_Studio)
    return VYR_FAIL("the global capture maps or the studio are missing");
  _InvalidCaptureNodes.reset(new (std::nothrow) VyrQelHashPTab(100, 80));
  if (!_InvalidCaptureNodes)
    return VYR_FAIL("no memory for the table of invalid capture nodes");
  // The map entries are set to null, not erased. A null entry differs from any real node or
  // partition, so PassesPartitionChecks then refuses the node for a partition, and refuses another
  // node for the vertex, where an erased entry would let them through.
  auto invalidate = [&](VyrQelNode* node) {
    _InvalidCaptureNodes->FindOrAdd(node);
    for (auto& [vertex, held] : *_GlobalCaptureVertexMap)
      if (held == node)
        held = nullptr;
    if (auto found = _GlobalCaptureNodeMap->find(node); found != _GlobalCaptureNodeMap->end())
      found->second = nullptr;
  };
  auto heldBy = [&](VyrIQelStPartition* vertex) -> VyrQelNode* {
    const auto found = _GlobalCaptureVertexMap->find(vertex);
    return found == _GlobalCaptureVertexMap->end() ? nullptr : found->second;
  };

  // Vertex captures that would collapse a short edge partition, until nothing more is invalidated.
  for (bool again = true; again;)
  {
    // Dropping a node changes the case of edges already visited: one with two captured ends may
    // now have a single one and must be measured again. A repeat happens only after a node was
    // taken out of the vertex map, so the loop ends.
    again = false;
    for (VyrIQelStPartition* edge = _Studio->GetFirstPartition(); edge; edge = edge->GetNext())
    {
      VyrIQelStPartition* v0 = nullptr;
      VyrIQelStPartition* v1 = nullptr;
      // An edge that starts and ends at the same vertex has no distance between its ends to
      // compare.
      if (edge->GetDimension() != 1 || !TwoFathers(edge, v0, v1) || v0 == v1)
        continue;
      double c0[3] = {0.0, 0.0, 0.0};
      double c1[3] = {0.0, 0.0, 0.0};
      v0->EstimateCenter(c0);
      v1->EstimateCenter(c1);
      double reference = VyrMathPoint(c0).DistanceTo(c1);
      // Coinciding centres would mean a division by zero. The huge reference brings the ratio
      // close to 0, so such an edge is treated as collapsing once d is under the distance.
      if (reference < std::numeric_limits<double>::epsilon())
        reference = std::numeric_limits<double>::max();
      VyrQelNode* a = heldBy(v0);
      VyrQelNode* b = heldBy(v1);
      const bool aValid = a && !_InvalidCaptureNodes->IsIn(a);
      const bool bValid = b && !_InvalidCaptureNodes->IsIn(b);
      double d = 0.0;
      std::vector<VyrQelNode*> used;
      // With one end captured, the node is measured against the centre of the free vertex; with
      // both captured, node against node. The nodes used in the measure are the ones invalidated,
      // and an edge with no captured end is skipped.
      if (bValid && !a)
      {
        d = VyrMathPoint(b->GetCoordinates()).DistanceTo(c0);
        used = {b};
      }
      else if (aValid && !b)
      {
        d = VyrMathPoint(a->GetCoordinates()).DistanceTo(c1);
        used = {a};
      }
      else if (aValid && bValid)
      {
        d = VyrMathPoint(a->GetCoordinates()).DistanceTo(b->GetCoordinates());
        used = {a, b};
      }
      else
        continue;
      // Ends that stay far enough apart are accepted whatever the ratio, so the ratio test
      // concerns short results alone.
      if (d >= distance)
        continue;
      // With a distance of 5 and centres 10 apart, ends 0.5 apart give 0.05 and are invalidated,
      // while ends 2 apart give 0.2 and are merely traced.
      if (d / reference < kDegenerateRatio)
      {
        for (VyrQelNode* node : used)
          invalidate(node);
        again = true;
      }
      else
        Trace("VyrQelCaptureMeshTools::BuildInvalidCaptureNode : D\351g\351n\351rescence par capture de la partition = %u, "
              "dist = %f, distRef = %f \n",
              edge->GetTag(), d, reference);
    }
  }

  // Nodes of an edge partition too close to one of its ends.
  for (auto& [node, partition] : *_GlobalCaptureNodeMap)
  {
    VyrIQelStPartition* v0 = nullptr;
    VyrIQelStPartition* v1 = nullptr;
    if (!node || !partition || partition->GetDimension() != 1 || !TwoFathers(partition, v0, v1))
      continue;
    double e0[3] = {0.0, 0.0, 0.0};
    double e1[3] = {0.0, 0.0, 0.0};
    // The end is where the captured node will put it, or the centre of the vertex when no valid
    // node is held. This is why the pass runs after the vertex captures have settled.
    if (VyrQelNode* held = heldBy(v0))
      held->GetCoordinates(e0);
    else
      v0->EstimateCenter(e0);
    if (VyrQelNode* held = heldBy(v1))
      held->GetCoordinates(e1);
    else
      v1->EstimateCenter(e1);
    const double d0 = VyrMathPoint(node->GetCoordinates()).DistanceTo(e0);
    const double d1 = VyrMathPoint(node->GetCoordinates()).DistanceTo(e1);
    // For a distance of 5, a node closer than 0.5 to either end is dropped.
    if (d0 < kEndRatio * distance || d1 < kEndRatio * distance)
    {
      _InvalidCaptureNodes->FindOrAdd(node);
      Trace("VyrQelCaptureMeshTools::BuildInvalidCaptureNode : Suppression noeud captur\351 %u sur edge %u trop proche "
            "d'une extr\351mit\351 %u (dist = %f )\n",
            static_cast<unsigned>(node->GetTag()), partition->GetTag(), d0 <= d1 ? v0->GetTag() : v1->GetTag(),
            std::min(d0, d1));
      // Written through the reference into the global node map: the key stays with a null
      // partition, which refuses the node later on.
      partition = nullptr;
    }
  }
  return S_OK;
}

// The partition is added only when the node is new to the table, which keeps both containers index
// for index. A node already present keeps its first partition.
void VyrQelCaptureMeshTools::AddToWorkTable(VyrQelNode* node, VyrIQelStPartition* partition)
{
  if (_WorkNodeTable && _WorkNodePartitions && _WorkNodeTable->FindOrAdd(node) == 1)
    _WorkNodePartitions->Add(partition);
}

// Tells whether a node may belong to a partition, asking the sources in order: nodes of existing
// specs, then the work table if requested, then the global maps. The spec table settles the matter
// alone when it knows the node. For a vertex the reverse is checked too, since it can hold one
// node only. The partition must not be null.
bool VyrQelCaptureMeshTools::PassesPartitionChecks(VyrQelNode* node, VyrIQelStPartition* partition,
                                                   VyrQelHashPTab* specNodes, VyrQelStListOfPartitions* specPartitions,
                                                   bool checkWorkTable)
{
  const int inSpecs = specNodes && specPartitions ? specNodes->Find(node) : -1;
  if (inSpecs >= 0 && inSpecs < specPartitions->GetNumberOf())
  {
    if ((*specPartitions)[inSpecs] != partition)
    {
      Trace("VyrQelNode deja associe a une autre partition \n");
      return false;
    }
    // A node already tied to this partition by a spec passes at once, even if the global maps say
    // otherwise.
    return true;
  }
  if (checkWorkTable && _WorkNodeTable && _WorkNodePartitions)
  {
    const int index = _WorkNodeTable->Find(node);
    if (index >= 0 && index < _WorkNodePartitions->GetNumberOf() && (*_WorkNodePartitions)[index] != partition)
    {
      Trace("VyrQelNode deja associe a une autre partition \n");
      return false;
    }
  }
  if (_GlobalCaptureNodeMap)
  {
    const auto found = _GlobalCaptureNodeMap->find(node);
    // A node that BuildInvalidCaptureNode set to null also lands here, since null never equals the
    // partition.
    if (found != _GlobalCaptureNodeMap->end() && found->second != partition)
    {
      Trace("VyrQelNode deja associe a une autre partition => non insere  \n");
      return false;
    }
  }
  if (partition->GetDimension() == 0)
  {
    if (_GlobalCaptureVertexMap)
    {
      const auto found = _GlobalCaptureVertexMap->find(partition);
      if (found != _GlobalCaptureVertexMap->end() && found->second != node)
      {
        Trace("VyrIQelStPartition deja associe a un autre noeud => non insere  \n");
        return false;
      }
    }
    // The node itself is not in the spec table at this point, so a vertex found in the list is
    // held by some other node.
    if (specPartitions && specPartitions->IsIn(partition))
    {
      Trace("La partition 0D possede deja un VyrQelNode different\n");
      return false;
    }
  }
  return true;
}

// Applies the same one-to-one rule as PassesPartitionChecks, but against the pair of tables given
// by the caller; CheckConsistency passes the work tables. Without tables a non-null node and
// partition are accepted. The capture mode has no influence.
int VyrQelCaptureMeshTools::IsNodeCaptureCoherent(VyrQelNode* node, VyrIQelStPartition* partition, int,
                                                  VyrQelHashPTab* nodes, VyrQelStListOfPartitions* partitions)
{
  if (!node || !partition)
    return 0;
  if (!nodes || !partitions)
    return 1;
  const int index = nodes->Find(node);
  if (index >= 0 && index < partitions->GetNumberOf())
  {
    if ((*partitions)[index] != partition)
    {
      Trace("VyrQelNode deja associe a une autre partition \n");
      return 0;
    }
    return 1;
  }
  if (_GlobalCaptureNodeMap)
  {
    const auto found = _GlobalCaptureNodeMap->find(node);
    if (found != _GlobalCaptureNodeMap->end() && found->second != partition)
    {
      Trace("VyrQelNode deja associe a une autre partition => non insere  \n");
      return 0;
    }
    if (partition->GetDimension() == 0 && _GlobalCaptureVertexMap)
    {
      const auto held = _GlobalCaptureVertexMap->find(partition);
      if (held != _GlobalCaptureVertexMap->end() && held->second != node)
      {
        Trace("VyrIQelStPartition deja associe a un autre noeud => non insere  \n");
        return 0;
      }
    }
  }
  // Reached when the node is not in the given table, so the vertex already belongs to another
  // node.
  if (partition->GetDimension() == 0 && partitions->IsIn(partition))
  {
    Trace("La partition 0D possede deja un VyrQelNode different\n");
    return 0;
  }
  return 1;
}

// Accepts a mesh edge unless the global edge map gives it to another partition. The map stores
// partition tags, hence the lookup in the studio. A missing map or an unknown edge is no
// objection; the latter is just traced.
int VyrQelCaptureMeshTools::IsEdgeCaptureCoherent(VyrQelElement* element, int localEdge, VyrIQelStPartition* partition)
{
  if (!_Studio || !element || !partition)
    return 0;
  if (!_GlobalCaptureEdgeMap)
    return 1;
  // The key combines the element's tag with the local number, so the edge is looked up as this
  // element sees it.
  const auto found = _GlobalCaptureEdgeMap->find(EdgeKey(element->GetTag(), localEdge));
  if (found == _GlobalCaptureEdgeMap->end())
  {
    Trace("VyrQelCaptureMeshTools::IsEdgeCaptureCoherent: VyrQelEdge ( %u, %i) not found retrieved from "
          "_GlobalCaptureEdgeMap\n",
          static_cast<unsigned>(element->GetTag()), localEdge);
    return 1;
  }
  if (_Studio->GetPartition(found->second) != partition)
  {
    Trace("VyrQelCaptureMeshTools::IsEdgeCaptureCoherent: VyrQelEdge ( %u, %i) deja associe a une autre partition \n",
          static_cast<unsigned>(element->GetTag()), localEdge);
    return 0;
  }
  return 1;
}

// Answers 1 when the spec on the vertex already names this very node as an end. The spec stores
// node tags, so each is resolved in the host mesh and compared by pointer. The active spec is
// preferred, with the current one as fallback.
int VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined(VyrQelNode* node, VyrIQelStPartition* vertex)
{
  if (!node || !vertex)
    return 0;
  auto* studio = vertex->GetStudio() ? dynamic_cast<VyrQelStudioOfMesh*>(vertex->GetStudio()->GetImpl())
                                     : nullptr;
  if (!studio || !studio->GetMesh())
    return 0;
  VyrIQelStSpec* spec = vertex->GetActiveSpec();
  if (!spec)
    spec = vertex->GetCurrentSpec(nullptr);
  if (!spec)
    return 0;
  // The spec of an edge and its two vertices names both end nodes: either may be this one.
  for (const char* end : {"FirstNode", "LastNode"})
  {
    int tag = 0;
    if (SUCCEEDED(spec->GetLocalSpecification(VyrUnicodeString(end), 1, &tag)) &&
        studio->GetMesh()->FindNode(tag) == node)
      return 1;
  }
  return 0;
}

// Filters a candidate capture in place: accepted nodes and edges move to the front of their
// arrays, the counts shrink, and nodePartitions stays parallel to nodes. Nodes go first, because
// the verdict on the two ends decides which edges can stay. Accepted nodes are recorded in the
// work table, so the order in which partitions are handled decides who gets a disputed node.
// Initialize must have created that table.
HRESULT VyrQelCaptureMeshTools::CheckConsistency(VyrIQelStPartition* edge, int captureMode, int& nbEdges, int& nbNodes,
                                                 VyrQelEdge* edges, int* orientations, VyrQelNode** nodes,
                                                 VyrQelStListOfPartitions& nodePartitions)
{
  VyrIQelStudio* studio = edge ? edge->GetStudio() : nullptr;
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!edge || !studio || !manager || !_WorkNodeTable || !_WorkNodePartitions || !manager->GetCaptureManager())
    return E_FAIL;
  VyrQelHashPTab* specNodes = nullptr;
  VyrQelStListOfPartitions* specPartitions = nullptr;
  VYR_TRY(manager->GetCaptureManager()->GetNodesPartitionsTab(specNodes, specPartitions));
  VyrIQelStPartition* v0 = nullptr;
  VyrIQelStPartition* v1 = nullptr;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(nbFathers);
  if (nbFathers > 0)
    v0 = fathers[0];
  if (nbFathers > 1)
    v1 = fathers[1];
  auto* edgeImpl = dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl());
  VyrQelTessCurve* curve = edgeImpl ? edgeImpl->GetCurve() : nullptr;
  bool firstEndKept = true;
  bool lastEndKept = true;
  VyrQelNode* firstEnd = nullptr;
  VyrQelNode* lastEnd = nullptr;

  int keptNodes = 0;
  VyrQelStListOfPartitions keptPartitions;
  for (int i = 0; i < nbNodes; ++i)
  {
    VyrQelNode* node = nodes[i];
    VyrIQelStPartition* partition = nodePartitions[i];
    // When both fathers are the same vertex, the first entry is taken as the first end and the
    // next as the last end. This relies on the caller listing the ends in that order.
    const bool isFirst = partition && partition == v0 && !firstEnd;
    const bool isLast = partition && partition == v1 && !isFirst;
    // The ends are recorded before any check, so that the edge loop can still recognise an end
    // node that was refused.
    if (isFirst)
      firstEnd = node;
    else if (isLast)
      lastEnd = node;
    bool refused = !node || !partition;
    if (!refused && _InvalidCaptureNodes && _InvalidCaptureNodes->IsIn(node))
    {
      Trace("VyrQelCaptureMeshTools::CheckConsistency : Capture refus\351e par d\351g\351n\351rescence g\351om\351trique node = %u\n",
            static_cast<unsigned>(node->GetTag()));
      refused = true;
    }
    // The work table is left out here because the next check consults it.
    if (!refused)
      refused = !PassesPartitionChecks(node, partition, specNodes, specPartitions, false);
    if (!refused)
      refused = !IsNodeCaptureCoherent(node, partition, captureMode, _WorkNodeTable.get(), _WorkNodePartitions.get());
    if (refused)
    {
      if (isFirst)
        firstEndKept = false;
      if (isLast)
        lastEndKept = false;
      continue;
    }
    AddToWorkTable(node, partition);
    // With no mesh edge left to capture, a vertex whose spec already names the node needs no
    // second capture. The node was put in the work table just before, so it stays reserved.
    if ((partition == v0 || partition == v1) && nbEdges == 0 && IsNodeCaptureAlreadyDefined(node, partition))
    {
      Trace("Capture au vertex deja existante \n");
      continue;
    }
    // keptNodes never exceeds i, so no entry is overwritten before it has been read.
    nodes[keptNodes++] = node;
    keptPartitions.Add(partition);
  }
  nodePartitions.Reset();
  nodePartitions.Add(keptPartitions);

  // An end of an edge is acceptable at a kept end node, inside the curve, or at a node the edge
  // partition may take.
  auto acceptable = [&](VyrQelNode* node, VyrQelNode* endNode, bool endKept, const char* tooFar) {
    if (!node)
      return false;
    // A refused end node can still end a mesh edge if it projects well inside the curve. With a
    // tolerance of 1 and a curve of length 20, its abscissa must lie between 1 and 19 and its
    // distance to the curve must not exceed 6.
    if (node == endNode)
    {
      if (endKept)
        return true;
      if (!curve)
        return false;
      double closest[3];
      double s = 0.0;
      double d = 0.0;
      curve->ClosestPoint(node->GetCoordinates(), closest, s, d);
      // The length at the last point is the length of the whole curve.
      const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
      if (s < _CaptureTolerance || s > length - _CaptureTolerance)
        return false;
      if (d > kInsideCurveRatio * _CaptureTolerance)
      {
        Trace(tooFar, d, _CaptureTolerance);
        return false;
      }
      return true;
    }
    // Any other node must be free for the edge partition itself. The work table is consulted this
    // time, so a node taken earlier by another partition stops the mesh edge here.
    if (!PassesPartitionChecks(node, edge, specNodes, specPartitions, true))
      return false;
    AddToWorkTable(node, edge);
    return true;
  };
  int keptEdges = 0;
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrQelNode* first = nullptr;
    VyrQelNode* last = nullptr;
    // If the nodes cannot be read, both ends are null and the edge is refused by the test below.
    VyrQelCaptureSpecServices::EdgeEnds(edges[i], first, last);
    // Orientation 1 means the mesh edge runs along the partition; otherwise its ends are swapped,
    // so that start is compared with the first end and end with the last.
    VyrQelNode* start = orientations[i] == 1 ? first : last;
    VyrQelNode* end = orientations[i] == 1 ? last : first;
    if (!acceptable(start, firstEnd, firstEndKept,
                    "VyrQelCaptureMeshTools::CheckConsistency: isNodeDebValid mais dist = %f too long, Capture tol = "
                    "%f \n") ||
        !acceptable(end, lastEnd, lastEndKept,
                    "VyrQelCaptureMeshTools::CheckConsistency: isNodeFinValid mais dist = %f too long, Capture tol = "
                    "%f \n"))
      continue;
    if (!IsEdgeCaptureCoherent(edges[i].GetElement(), edges[i].GetLocalNumber(), edge))
      continue;
    edges[keptEdges] = edges[i];
    orientations[keptEdges] = orientations[i];
    ++keptEdges;
  }
  // The counts are written last: the node loop tests nbEdges, and both loops still run on the
  // incoming numbers.
  nbNodes = keptNodes;
  nbEdges = keptEdges;
  return S_OK;
}

// Extracts the mesh captured on one curve of the capture data and hands out what survives
// CheckConsistency: edges with orientations, inner nodes, and up to two end nodes with their
// vertices. The three arrays come from malloc and belong to the caller on success. An unknown
// partition is no error: it returns S_OK with empty outputs.
HRESULT VyrQelCaptureMeshTools::GetCapturedMesh(VyrQelCaptureData* data, int curve, VyrIQelStPartition*& edge,
                                                VyrIQelStPartition*& first, VyrQelNode*& firstNode,
                                                VyrIQelStPartition*& last, VyrQelNode*& lastNode, int& nbEdges,
                                                VyrQelEdge*& edges, int& nbNodes, VyrQelNode**& nodes,
                                                int*& orientations, int captureMode)
{
  edge = first = last = nullptr;
  firstNode = lastNode = nullptr;
  nbEdges = nbNodes = 0;
  edges = nullptr;
  nodes = nullptr;
  orientations = nullptr;
  if (!data || !_Studio)
    return VYR_FAIL("no capture data or no studio");
  const unsigned int tag = curve >= 0 && curve < data->GetNumberOfCurves() ? data->GetPartitionTag(curve) : 0;
  edge = _Studio->GetPartition(tag);
  if (!edge)
    return S_OK;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(nbFathers);
  VyrIQelStPartition* f0 = nbFathers > 0 ? fathers[0] : nullptr;
  // An edge with a single father uses it at both ends.
  VyrIQelStPartition* f1 = nbFathers > 1 ? fathers[1] : f0;

  VyrQelNode* ends[2] = {nullptr, nullptr};
  double distances[2] = {0.0, 0.0};
  VyrQelNode** internal = nullptr;
  int nbInternal = 0;
  HRESULT result = data->GetCapturedMesh(curve, _Studio, nbEdges, edges, orientations, nbInternal, internal, ends,
                                         distances);
  // The captured edges become the caller's only once the capture is whole; a failure gives them back.
  VyrMallocPtr<VyrQelEdge[]> ownedEdges(edges);
  // Held from here on, so that each early return below frees the arrays.
  VyrMallocPtr<int[]> ownedOrientations(orientations);
  const VyrMallocPtr<VyrQelNode*[]> ownedInternal(internal);
  // The outputs alias arrays the holders are about to free, so they are cleared before the failure
  // is returned.
  const auto fail = [&](HRESULT failure) {
    edges = nullptr;
    orientations = nullptr;
    nbEdges = 0;
    return failure;
  };
  if (FAILED(result))
    return fail(result);
  // Without vertices there is no partition to which an end node could be attached.
  if (nbFathers == 0)
    ends[0] = ends[1] = nullptr;
  if (nbEdges == 0 && !ends[0] && !ends[1] && nbInternal == 0)
    return fail(VYR_FAIL("the capture has no edges, no ends and no internal nodes"));
  // The captured edges at the two ends, to know whether an end node keeps its edge.
  const VyrQelEdge firstAdjacent = nbEdges > 0 ? edges[0] : VyrQelEdge();
  // Copied now, because CheckConsistency compacts the array and may overwrite both positions.
  const VyrQelEdge lastAdjacent = nbEdges > 0 ? edges[nbEdges - 1] : VyrQelEdge();

  std::vector<VyrQelNode*> checked;
  VyrQelStListOfPartitions checkedPartitions;
  // The ends come before the inner nodes, first end ahead of last, as CheckConsistency expects
  // when it tells them apart on a closed edge.
  if (ends[0])
  {
    checked.push_back(ends[0]);
    checkedPartitions.Add(f0);
  }
  if (ends[1])
  {
    checked.push_back(ends[1]);
    checkedPartitions.Add(f1);
  }
  for (int i = 0; i < nbInternal; ++i)
  {
    checked.push_back(internal[i]);
    checkedPartitions.Add(edge);
  }
  std::vector<VyrQelEdge> before(edges, edges + nbEdges);
  int nbChecked = static_cast<int>(checked.size());
  result = CheckConsistency(edge, captureMode, nbEdges, nbChecked, edges, orientations, checked.data(), checkedPartitions);
  if (FAILED(result))
    return fail(result);
  bool firstEdgeRemoved = false;
  bool lastEdgeRemoved = false;
  // The check can only drop edges, so an equal count means that none was removed and the search
  // can be skipped.
  if (static_cast<int>(before.size()) != nbEdges)
    for (const VyrQelEdge& removed : before)
      if (std::find(edges, edges + nbEdges, removed) == edges + nbEdges)
      {
        if (removed == firstAdjacent)
          firstEdgeRemoved = true;
        if (removed == lastAdjacent)
          lastEdgeRemoved = true;
      }

  // Searches the accepted part alone; entries past nbChecked are leftovers of the compaction.
  const auto kept = [&](VyrQelNode* node) {
    return node && std::find(checked.begin(), checked.begin() + nbChecked, node) != checked.begin() + nbChecked;
  };
  VyrQelNode* keptFirst = kept(ends[0]) ? ends[0] : nullptr;
  VyrQelNode* keptLast = kept(ends[1]) ? ends[1] : nullptr;
  // At least one slot, so that a whole capture always hands out a node array.
  nodes = static_cast<VyrQelNode**>(std::malloc(sizeof(VyrQelNode*) * (nbChecked > 0 ? nbChecked : 1)));
  if (!nodes)
    return fail(E_OUTOFMEMORY);
  // No failure can follow, so the edges and orientations now pass to the caller.
  ownedEdges.release();
  ownedOrientations.release();
  nbNodes = 0;
  // End nodes are left out of the array, since they are returned separately with their vertices.
  for (int i = 0; i < nbChecked; ++i)
    if (checked[i] != ends[0] && checked[i] != ends[1])
      nodes[nbNodes++] = checked[i];

  // An isolated end node farther than the tolerance is no capture of its vertex.
  bool firstExamined = false;
  if (keptFirst && firstEdgeRemoved)
  {
    firstExamined = true;
    // With a tolerance of 1, an end that lost its mesh edge is dropped at a distance of 1.5 and
    // kept at 0.8.
    if (distances[0] > _CaptureTolerance)
    {
      Trace("GetCapturedMesh : isolated NodeDeb deleted =%d Dist = =%f\n", keptFirst->GetTag(), distances[0]);
      // On a closed capture one node serves both ends, so it is dropped from both if the last edge
      // is gone as well.
      if (keptLast == keptFirst && lastEdgeRemoved)
      {
        Trace("GetCapturedMesh : isolated NodeFin deleted =%d Dist = =%f\n", keptLast->GetTag(), distances[1]);
        keptLast = nullptr;
      }
      keptFirst = nullptr;
    }
  }
  if ((!firstExamined || keptFirst) && keptLast && lastEdgeRemoved && distances[1] > _CaptureTolerance)
  {
    Trace("GetCapturedMesh : isolated NodeFin deleted =%d Dist = =%f\n", keptLast->GetTag(), distances[1]);
    keptLast = nullptr;
  }
  firstNode = keptFirst;
  lastNode = keptLast;
  // A vertex is returned only together with its node, so testing either one is enough for the
  // caller.
  first = keptFirst ? f0 : nullptr;
  last = keptLast ? f1 : nullptr;
  return S_OK;
}

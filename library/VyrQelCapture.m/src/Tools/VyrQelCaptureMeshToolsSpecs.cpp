// The results of the automatic capture: the global maps that settle conflicts between chains, the
// capture specs written from them, and the capture of a studio started and computed.
#include "VyrQelCaptureMeshTools.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureResult.h"
#include "VyrQelCaptureSpecServices.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCaptureSpecAttributes.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
using Attributes = VyrQelStCaptureSpecAttributes;

constexpr const char* kCaptureSpecType = "VyrQelStudioCaptureSpecObj";
// With a mesh size of 10 the limit handed to BuildInvalidCaptureNode is 0.075, so it scales with
// the mesh.
constexpr double kInvalidDistanceRatio = 0.0075;  // of the mesh size

VyrQelStudioOfMesh* StudioOfMesh(VyrIQelStudio* studio)
{
  // The result is null for a null studio and also when the implementation is of another type, so
  // callers have a single test to make.
  return studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
}

// The distance between a node and its location on a partition's support; `missing` without work point.
double LocatedDistance(VyrIQelStPartition* partition, VyrQelNode* node, double missing)
{
  // The work point belongs to the partition and is overwritten by each call. Coordinates set on it
  // earlier do not survive a distance query.
  VyrQelPointOnSupport* point = partition ? partition->GetWorkPoint() : nullptr;
  if (!point || !node)
    return missing;
  point->SetCoordinates(node->GetCoordinates());
  double distance = missing;
  if (FAILED(point->LocateOnSupport(&distance, 1)))
    return missing;
  return distance;
}

VyrIQelStPartition* Father(VyrIQelStPartition* partition, unsigned int index)
{
  // n stays 0 for a null partition, so an index past the last father gives null instead of reading
  // beyond the array. An edge with a single father returns null for index 1.
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition ? partition->GetFathers(n) : nullptr;
  return fathers && index < n ? fathers[index] : nullptr;
}

// The identifiers of mesh nodes and the record fields of element edges, for the specification attributes.
std::vector<int> NodeTags(int count, VyrQelNode* const* nodes)
{
  std::vector<int> tags;
  // A null node keeps its slot with tag 0, so the list always has count entries and matches the
  // length written with it.
  for (int i = 0; i < count; ++i)
    tags.push_back(nodes[i] ? nodes[i]->GetTag() : 0);
  return tags;
}
}  // namespace

// Rebuilds the three maps from nothing, then feeds the chains in one at a time. Array order
// matters: a chain competes with what earlier chains already hold, and equal distances leave the
// earlier holder in place. A null entry is passed over, because the status of the single-chain
// overload is not read here.
HRESULT VyrQelCaptureMeshTools::BuildGlobalCaptureMap(int count, VyrQelCaptureData* const* data)
{
  if (count <= 0 || !data || !_Studio)
    return S_OK;
  _GlobalCaptureNodeMap.reset(new (std::nothrow) std::unordered_map<VyrQelNode*, VyrIQelStPartition*>());
  _GlobalCaptureVertexMap.reset(new (std::nothrow) std::unordered_map<VyrIQelStPartition*, VyrQelNode*>());
  _GlobalCaptureEdgeMap.reset(new (std::nothrow) std::map<EdgeKey, unsigned int>());
  if (!_GlobalCaptureNodeMap || !_GlobalCaptureVertexMap || !_GlobalCaptureEdgeMap)
    return E_OUTOFMEMORY;
  for (int i = 0; i < count; ++i)
    BuildGlobalCaptureMap(data[i]);
  // This runs once all chains have been entered, so it works on the settled holders and not on
  // ones a later chain could still replace.
  BuildInvalidCaptureNode(kInvalidDistanceRatio * _Studio->GetMeshSize());
  return S_OK;
}

// Works in two passes. The first walks the curves, gathers one candidate partition per node and
// settles edge claims directly in the edge map; the second sets each candidate against the node
// and vertex maps. The maps must already exist, since they are dereferenced without a test; the
// overload for several chains creates them before calling here.
HRESULT VyrQelCaptureMeshTools::BuildGlobalCaptureMap(VyrQelCaptureData* data)
{
  if (!data || !_Studio)
    return E_FAIL;
  if (data->GetNumberOfCurves() == 0)
    return S_OK;
  enum Kind
  {
    // The kind records how the node was met, and the second pass uses it to decide which holders
    // the candidate may displace.
    VertexNode = 0,
    EdgeEndNode = 1,
    InternalNode = 2
  };
  struct Local
  {
    VyrQelNode* node;
    VyrIQelStPartition* partition;
    Kind kind;
  };
  std::vector<Local> locals;  // in order of first entry
  std::unordered_map<VyrQelNode*, int> seen;
  // The first entry of a node wins within a chain, so the order of the calls below is a priority.
  // A null partition is rejected before the node is marked as seen, which leaves the node open to
  // a later entry.
  auto enter = [&](VyrQelNode* node, VyrIQelStPartition* partition, Kind kind) {
    if (node && partition && seen.emplace(node, static_cast<int>(locals.size())).second)
      locals.push_back({node, partition, kind});
  };

  for (int k = 0; k < data->GetNumberOfCurves(); ++k)
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(data->GetPartitionTag(k));
    if (!partition || partition->GetDimension() != 1)
      continue;
    int nbEdges = 0;
    VyrQelEdge* edges = nullptr;
    int* orientations = nullptr;
    int nbNodes = 0;
    VyrQelNode** nodes = nullptr;
    VyrQelNode* ends[2] = {nullptr, nullptr};
    double distances[2] = {0.0, 0.0};
    const HRESULT captured =
        data->GetCapturedMesh(k, _Studio, nbEdges, edges, orientations, nbNodes, nodes, ends, distances);
    // A failed query may still hand back what it gathered before it failed.
    const VyrMallocPtr<VyrQelEdge[]> ownedEdges(edges);
    const VyrMallocPtr<int[]> ownedOrientations(orientations);
    const VyrMallocPtr<VyrQelNode*[]> ownedNodes(nodes);
    if (FAILED(captured))
      continue;
    // Extremities go in before edge ends and internal nodes, so a node at the end of the curve is
    // proposed for its vertex and not for the curve. Where there is no second father, both ends go
    // to father 0; if they are the same node, the second call does nothing.
    if (partition->GetNumberOfFathers() > 0)
    {
      enter(ends[0], Father(partition, 0), VertexNode);
      enter(ends[1], Father(partition, 1) ? Father(partition, 1) : Father(partition, 0), VertexNode);
    }
    auto* curve = dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl());
    for (int e = 0; e < nbEdges; ++e)
    {
      VyrQelNode* first = nullptr;
      VyrQelNode* last = nullptr;
      if (!VyrQelCaptureSpecServices::EdgeEnds(edges[e], first, last))
        continue;
      enter(first, partition, EdgeEndNode);
      enter(last, partition, EdgeEndNode);
      VyrQelElement* element = edges[e].GetElement();
      // Without a nonzero element tag and a local number of at least 0 there is no usable key. The
      // end nodes were entered above and still count.
      if (!element || element->GetTag() == 0 || edges[e].GetLocalNumber() < 0)
        continue;
      const EdgeKey key(element->GetTag(), edges[e].GetLocalNumber());
      // emplace leaves an existing entry untouched and returns it, so found->second is the present
      // owner whether or not the edge was added.
      auto [found, added] = _GlobalCaptureEdgeMap->emplace(key, partition->GetTag());
      if (added || found->second == partition->GetTag())
        continue;
      // Two chains claim the edge: the curve that passes closer to its middle keeps it.
      double middle[3];
      // Ends at (0,0,0) and (2,4,0) give the middle (1,2,0).
      for (int c = 0; c < 3; ++c)
        middle[c] = 0.5 * (first->GetCoordinates()[c] + last->GetCoordinates()[c]);
      auto distanceTo = [&](VyrIQelStPartition* owner) {
        auto* edgeImpl = owner ? dynamic_cast<VyrQelExtIStPartition1D*>(owner->GetImpl()) : nullptr;
        // An owner without a curve counts as infinitely far, so it loses to one that can be
        // measured.
        if (!edgeImpl || !edgeImpl->GetCurve())
          return std::numeric_limits<double>::max();
        double closest[3];
        double s = 0.0;
        double d = 0.0;
        edgeImpl->GetCurve()->ClosestPoint(middle, closest, s, d);
        return d;
      };
      // The comparison is strict: on a tie the chain entered first keeps the edge.
      if (curve && distanceTo(partition) < distanceTo(_Studio->GetPartition(found->second)))
        found->second = partition->GetTag();
    }
    for (int i = 0; i < nbNodes; ++i)
      enter(nodes[i], partition, InternalNode);
  }

  // Two questions are settled for each candidate: who holds this node now (holder), and, when the
  // partition is a vertex, which node that vertex holds now (held). A curve may hold many nodes, a
  // vertex only one.
  for (const Local& local : locals)
  {
    VyrQelNode* node = local.node;
    VyrIQelStPartition* partition = local.partition;
    const bool vertex = partition->GetDimension() == 0;
    const auto holderAt = _GlobalCaptureNodeMap->find(node);
    VyrIQelStPartition* holder = holderAt == _GlobalCaptureNodeMap->end() ? nullptr : holderAt->second;
    VyrQelNode* held = nullptr;
    if (vertex)
      if (const auto heldAt = _GlobalCaptureVertexMap->find(partition); heldAt != _GlobalCaptureVertexMap->end())
        held = heldAt->second;
    bool wins = false;
    // Nothing stands in the way when the node is free and the vertex, if there is one, has no node
    // yet. If the partition already holds this very node, no test below succeeds and the maps stay
    // as they are.
    if (!holder && !held)
      wins = true;
    else if (holder && holder != partition)
    {
      // The fallbacks differ on purpose of the comparison: a candidate that cannot be measured
      // counts as distance 0, a holder that cannot be measured as infinitely far, so the doubt
      // favours the candidate.
      const double mine = LocatedDistance(partition, node, 0.0);
      const double theirs = LocatedDistance(holder, node, std::numeric_limits<double>::max());
      const bool holderIsVertex = holder->GetDimension() == 0;
      // A vertex takes a node from a curve whatever the distances, but from another vertex only if
      // it is closer. With distances of 0.1 for the candidate and 0.3 for a vertex holder, an edge
      // end takes the node while an internal node does not.
      if (local.kind == VertexNode)
        wins = !holderIsVertex || theirs > mine;
      else
        wins = theirs > mine && !(local.kind == InternalNode && holderIsVertex);
    }
    // The vertex already has another node and the test above did not give it this one. It changes
    // over only if the new node is closer: 0.1 replaces 0.4, while equal distances keep the held
    // node. Without a work point nothing can be compared and the held node stays.
    if (held && held != node && !wins)
    {
      VyrQelPointOnSupport* point = partition->GetWorkPoint();
      if (point)
        wins = LocatedDistance(partition, node, std::numeric_limits<double>::max()) <
               LocatedDistance(partition, held, std::numeric_limits<double>::max());
    }
    if (!wins)
      continue;
    // The vertex map mirrors the vertex entries of the node map, so both sides change together. A
    // displaced vertex loses its entry, and the node a vertex gives up leaves the node map; either
    // may be claimed again by a later candidate.
    if (holder && holder->GetDimension() == 0)
      _GlobalCaptureVertexMap->erase(holder);
    (*_GlobalCaptureNodeMap)[node] = partition;
    if (vertex)
    {
      if (held && held != node)
        _GlobalCaptureNodeMap->erase(held);
      (*_GlobalCaptureVertexMap)[partition] = node;
    }
  }
  return S_OK;
}

// Capture specs --------------------------------------------------------------------------------

HRESULT VyrQelCaptureMeshTools::CreateAllCaptureSpecs(int count, VyrQelCaptureData* const* data, double tolerance,
                                                      int captureMode)
{
  if (!_Studio)
    return VYR_FAIL("the capture tools have no studio");
  if (count == 0)
    return S_OK;
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  if (!data || !manager)
    return VYR_FAIL("no capture data or the studio has no specs manager");
  const double meshSize = _Studio->GetMeshSize();
  // All chains are computed before the global maps are built and before the first spec is written.
  // Creating specs in this loop would settle a chain without knowing the claims of those after it.
  for (int i = 0; i < count; ++i)
  {
    if (!data[i])
      continue;
    if (_Studio->GetDimension() == 1)
      data[i]->Set1DStudio(1);
    data[i]->SetMeshSize(meshSize);
    data[i]->Compute(tolerance, 0);
  }
  VYR_TRY(BuildGlobalCaptureMap(count, data));

  for (int i = 0; i < count; ++i)
    for (int k = 0; data[i] && k < data[i]->GetNumberOfCurves(); ++k)
    {
      // The tables are members shared by all curves, so they are reset before each GetCapturedMesh
      // call.
      if (_WorkNodeTable)
        _WorkNodeTable->Reset();
      if (_WorkNodePartitions)
        _WorkNodePartitions->Reset();
      VyrIQelStPartition* edge = nullptr;
      VyrIQelStPartition* first = nullptr;
      VyrIQelStPartition* last = nullptr;
      VyrQelNode* firstNode = nullptr;
      VyrQelNode* lastNode = nullptr;
      int nbEdges = 0;
      VyrQelEdge* edges = nullptr;
      int nbNodes = 0;
      VyrQelNode** nodes = nullptr;
      int* orientations = nullptr;
      const HRESULT captured = GetCapturedMesh(data[i], k, edge, first, firstNode, last, lastNode, nbEdges, edges,
                                               nbNodes, nodes, orientations, captureMode);
      // Ownership is taken before the status is tested, so the arrays are released on every path
      // out of the iteration.
      const VyrMallocPtr<VyrQelEdge[]> ownedEdges(edges);
      const VyrMallocPtr<VyrQelNode*[]> ownedNodes(nodes);
      const VyrMallocPtr<int[]> ownedOrientations(orientations);
      // A curve with nothing captured gets no spec, but a single end node is enough to create one.
      if (FAILED(captured) || (nbEdges == 0 && nbNodes == 0 && !firstNode && !lastNode))
        continue;
      VyrIQelStSpec* spec = nullptr;
      VYR_TRY(manager->CreateSpec(kCaptureSpecType, spec));
      // The guard gives up this function's reference on every exit, including a conflict, where
      // the spec is neither added nor registered.
      const std::unique_ptr<VyrIQelStSpec, void (*)(VyrIQelStSpec*)> release(
          spec, [](VyrIQelStSpec* s) { s->Release(); });
      spec->SetImpactMode(1);
      VYR_TRY(InitializeStCapture(spec, edge, first, firstNode, last, lastNode, nbEdges, edges, orientations, nbNodes,
                                  nodes, meshSize, tolerance, captureMode));
      int conflicts = 0;
      VYR_TRY(manager->ComputeCompatibility(spec, conflicts));
      // A conflict drops this spec alone; the remaining curves are still handled and the call can
      // still succeed.
      if (conflicts)
        continue;
      if (spec->GetState() == VyrQelStSpecMeshed)
        VYR_TRY(manager->AddSpec(spec));
      else
        VYR_TRY(manager->RegisterSpec(spec));
    }
  return S_OK;
}

namespace
{
// The capture attributes of the table of the capture spec.
void WriteCapture(VyrIQelStSpec* spec, VyrQelNode* firstNode, VyrQelNode* lastNode, int nbEdges,
                  const VyrQelEdge* edges, const int* orientations, int nbNodes, VyrQelNode* const* nodes)
{
  // A null end leaves its attribute unwritten. Callers use this to leave out an extremity.
  if (firstNode)
  {
    const int tag = firstNode->GetTag();
    spec->SetLocalSpecification(Attributes::FirstNode, 1, &tag);
  }
  if (lastNode)
  {
    const int tag = lastNode->GetTag();
    spec->SetLocalSpecification(Attributes::LastNode, 1, &tag);
  }
  if (nbEdges > 0)
  {
    // Entries at the same index together name one edge: edges 0 of element 12 and 2 of element 15
    // are written as {12, 15} and {0, 2}. The orientations must hold nbEdges values in the same
    // order.
    std::vector<int> elements;
    std::vector<int> locals;
    for (int i = 0; i < nbEdges; ++i)
    {
      elements.push_back(edges[i].GetElement() ? edges[i].GetElement()->GetTag() : 0);
      locals.push_back(edges[i].GetLocalNumber());
    }
    spec->SetLocalSpecification(Attributes::MeshEdges, nbEdges, elements.data());
    spec->SetLocalSpecification(Attributes::EdgesNumber, nbEdges, locals.data());
    spec->SetLocalSpecification(Attributes::EdgesOrient, nbEdges, orientations);
  }
  if (nbNodes > 0)
  {
    const std::vector<int> tags = NodeTags(nbNodes, nodes);
    spec->SetLocalSpecification(Attributes::InternalNodes, nbNodes, tags.data());
  }
}
}  // namespace

// Writes the extremities as an attribute and leaves the partitions of the spec alone, unlike the
// overload below. The tolerance and the mode are not used.
HRESULT VyrQelCaptureMeshTools::InitializeStCapture(VyrIQelStSpec* spec, const VyrQelCaptureResult& result, double,
                                                    int)
{
  if (!spec)
    return E_INVALIDARG;
  spec->SetLocalSpecification(Attributes::MeshSize, 1, &result.MeshSize);
  const bool withFathers = result.Edge && result.Edge->GetNumberOfFathers() > 0;
  VyrQelStListOfPartitions extremities;
  VyrQelNode* firstNode = nullptr;
  VyrQelNode* lastNode = nullptr;
  if (result.FirstNode && withFathers)
  {
    firstNode = result.FirstNode;
    extremities.Add(result.FirstVertex);
  }
  // When both ends share one vertex, it is listed once and only the first node is written, so a
  // closed edge does not carry its vertex twice.
  if (result.LastNode && withFathers && result.LastVertex != result.FirstVertex)
  {
    lastNode = result.LastNode;
    extremities.Add(result.LastVertex);
  }
  spec->SetLocalSpecification(Attributes::Extremities, extremities);
  std::vector<int> orientations;
  // The result stores 16-bit orientations and the attribute takes int, so they are copied one by
  // one; without an array each edge gets 1.
  for (int i = 0; i < result.NbEdges; ++i)
    orientations.push_back(result.Orientations ? result.Orientations[i] : 1);
  WriteCapture(spec, firstNode, lastNode, result.NbEdges, result.Edges, orientations.data(), result.NbNodes,
               result.Nodes);
  return S_OK;
}

HRESULT VyrQelCaptureMeshTools::InitializeStCapture(VyrIQelStSpec* spec, VyrIQelStPartition* edge,
                                                    VyrIQelStPartition* first, VyrQelNode* firstNode,
                                                    VyrIQelStPartition* last, VyrQelNode* lastNode, int nbEdges,
                                                    const VyrQelEdge* edges, const int* orientations, int nbNodes,
                                                    VyrQelNode* const* nodes, double meshSize, double, int captureMode)
{
  if (!spec || !edge || !edge->GetStudio())
    return E_FAIL;
  const bool withFathers = edge->GetNumberOfFathers() > 0;
  VyrQelStListOfPartitions partitions;
  // The edge joins the partitions only if something was captured on it. A spec with end nodes
  // alone refers just to the vertices.
  if (nbEdges > 0 || nbNodes > 0)
    partitions.Add(edge);
  VyrQelNode* writtenFirst = nullptr;
  VyrQelNode* writtenLast = nullptr;
  if (firstNode && withFathers)
  {
    // With both ends present the vertices are added in father order, even if the caller passes
    // them reversed. For fathers (A, B), first = B and last = A, this line adds A and the matching
    // one below adds B.
    partitions.Add(first == Father(edge, 0) ? first : last);
    writtenFirst = firstNode;
  }
  if (lastNode && first != last && withFathers)
  {
    partitions.Add(last == Father(edge, 1) ? last : first);
    writtenLast = lastNode;
  }
  VYR_TRY(spec->SetPartitions(partitions));
  WriteCapture(spec, writtenFirst, writtenLast, nbEdges, edges, orientations, nbNodes, nodes);
  spec->SetLocalSpecification(Attributes::CaptureMode, 1, &captureMode);
  spec->SetLocalSpecification(Attributes::MeshSize, 1, &meshSize);
  return S_OK;
}

// One chain for a capture spec ------------------------------------------------------------------

HRESULT VyrQelCaptureMeshTools::ComputeCapture(const VyrQelStListOfPartitions& edges, double tolerance,
                                               int captureMode, double meshSize, int& count,
                                               VyrQelCaptureResult*& results)
{
  // The outputs are cleared first, so every early return leaves a count of 0 and a null array.
  count = 0;
  results = nullptr;
  if (edges.GetNumberOf() == 0)
    return E_UNEXPECTED;
  std::vector<VyrQelTessCurve*> curves;
  std::vector<unsigned int> tags;
  std::vector<int> orientations;
  short closed = 0;
  VYR_TRY(WalkChain(edges, curves, tags, orientations, closed));
  // The vectors are declared before data and so are destroyed after it, which keeps the pointers
  // given to it valid for its whole life.
  const std::unique_ptr<VyrQelCaptureData> data(new (std::nothrow) VyrQelCaptureData(
      curves.data(), tags.data(), static_cast<int>(curves.size()), orientations.data(), closed));
  if (!data)
    return E_OUTOFMEMORY;
  VyrQelStudioOfMesh* studio = StudioOfMesh(edges[0]->GetStudio());
  VyrIQelMeshPartPrivate* part = studio ? studio->GetMeshPart() : nullptr;
  if (!part)
    return E_UNEXPECTED;
  VyrQelListOfMeshPart parts;
  GetCapturedMeshParts(part, parts);
  std::vector<VyrIQelMeshPart*> sources(parts.begin(), parts.end());
  // The mesh edges are linked and the mesh size set before Compute runs on the data.
  VYR_TRY(data->ComputeLinkMeshEdges(part->GetMeshPart(), tolerance, 0, static_cast<int>(sources.size()),
                                     sources.data()));
  data->SetMeshSize(meshSize);
  data->Compute(tolerance, 0);

  // One slot is allocated per curve, and count tells how many are filled. On success the array
  // passes to the caller.
  results = new (std::nothrow) VyrQelCaptureResult[curves.size()];
  if (!results)
    return E_OUTOFMEMORY;
  HRESULT result = S_OK;
  for (int k = 0; k < data->GetNumberOfCurves(); ++k)
  {
    // count grows only after a curve succeeds, so results[count] is the slot being filled.
    VyrQelCaptureResult& captured = results[count];
    int* edgeOrientations = nullptr;
    result = GetCapturedMesh(data.get(), k, captured.Edge, captured.FirstVertex, captured.FirstNode,
                             captured.LastVertex, captured.LastNode, captured.NbEdges, captured.Edges,
                             captured.NbNodes, captured.Nodes, edgeOrientations, captureMode);
    if (FAILED(result))
    {
      // The int orientations are a temporary of this loop, not part of the result, and are freed
      // on both the failing and the normal path.
      std::free(edgeOrientations);
      break;
    }
    if (captured.NbEdges > 0)
    {
      captured.Orientations = static_cast<std::int16_t*>(std::malloc(sizeof(std::int16_t) * captured.NbEdges));
      for (int e = 0; captured.Orientations && e < captured.NbEdges; ++e)
        captured.Orientations[e] = static_cast<std::int16_t>(edgeOrientations[e]);
    }
    std::free(edgeOrientations);
    captured.MeshSize = meshSize;
    ++count;
  }
  if (FAILED(result))
  {
    // The bound includes the slot at count, which the failing call may have partly filled. If the
    // second of three curves fails, count is 1 and slots 0 and 1 are reset. One failure discards
    // the whole result.
    for (int i = 0; i <= count && i < static_cast<int>(curves.size()); ++i)
      results[i].Reset();
    delete[] results;
    results = nullptr;
    count = 0;
  }
  return result;
}

// Studio partitions from the contours of a mesh topology: one vertex partition per wire end, one
// edge partition per wire, one face partition per contour.
#include "VyrQelMeshStudioPartitioning.h"

#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshTopo.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr int kEdgeMapSize = 64;
constexpr int kNodeMapSize = 72;
constexpr int kMapGrowth = 10;
constexpr int kVisuFlag = 97;

// The arguments are evaluated even when no trace object is set; only the output is skipped.
template <typename... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// Gives null both for a map that does not exist yet and for an unknown key, so callers test one
// value. The const_cast only fits the map's signature; the key is used as an address here and
// never dereferenced.
void* Lookup(const VyrQelMapPtrToPtr* map, const void* key)
{
  void* value = nullptr;
  return map && map->Lookup(const_cast<void*>(key), value) >= 0 ? value : nullptr;
}
}  // namespace

VyrQelMeshStudioPartitioning::VyrQelMeshStudioPartitioning(VyrIQelStudio* studio) : _Studio(studio) {}

VyrQelMeshStudioPartitioning::~VyrQelMeshStudioPartitioning() = default;

// One vertex per node: _NodeMap remembers the partition made for each node, so wires that meet at
// a node share it. BuildContour relies on this when it recognises a closed wire by comparing the
// two vertex pointers.
HRESULT VyrQelMeshStudioPartitioning::Create0dPartition(VyrQelMeshTopoNode* node, VyrIQelStPartition*& partition)
{
  partition = nullptr;
  if (!node)
    return E_INVALIDARG;
  if (!_NodeMap)
  {
    _NodeMap.reset(new (std::nothrow) VyrQelMapPtrToPtr(kNodeMapSize, kMapGrowth));
    if (!_NodeMap)
      return E_OUTOFMEMORY;
  }
  // A node met again returns here, so _Nb0d counts distinct nodes and not requests.
  if ((partition = static_cast<VyrIQelStPartition*>(Lookup(_NodeMap.get(), node))))
    return S_OK;
  auto* vertex = new (std::nothrow) VyrQelExtIStPartition0D();
  if (!vertex)
    return E_OUTOFMEMORY;
  vertex->Initialize(_Studio, 0, nullptr, nullptr);
  vertex->Release();  // the studio keeps it
  vertex->SetGeometry(node->GetCoor(), nullptr);
  // The cast before storing matters: the map keeps a void*, and Lookup's result is cast back to
  // exactly VyrIQelStPartition*.
  _NodeMap->Add(node, static_cast<VyrIQelStPartition*>(vertex));
  ++_Nb0d;
  partition = vertex;
  return S_OK;
}

// A wire between two contours is asked for twice but made once: the second request finds the
// partition through _EdgeMap and ignores its own fathers, start and end. The partition therefore
// keeps the direction of the first request, and Orientation tells each contour how it runs against
// it.
HRESULT VyrQelMeshStudioPartitioning::Create1dPartition(int n, VyrQelMeshTopoEdge** edges, int nbFathers,
                                                        VyrIQelStPartition** fathers, VyrIQelStPartition*& partition,
                                                        VyrQelMeshTopoNode* start, VyrQelMeshTopoNode* end)
{
  partition = nullptr;
  if (!edges || !fathers || !start || !end || n < 1)
    return E_INVALIDARG;
  if (!_EdgeMap)
  {
    _EdgeMap.reset(new (std::nothrow) VyrQelMapPtrToPtr(kEdgeMapSize, kMapGrowth));
    if (!_EdgeMap)
      return E_OUTOFMEMORY;
  }
  if ((partition = static_cast<VyrIQelStPartition*>(Lookup(_EdgeMap.get(), edges[0]))))
    return S_OK;
  auto* edge = new (std::nothrow) VyrQelExtIStPartition1D();
  if (!edge)
    return E_OUTOFMEMORY;
  // The start vertex goes with -1 and the end vertex with 1. A closed wire passes nbFathers = 1.
  int orientations[2] = {-1, 1};
  edge->Initialize(_Studio, static_cast<unsigned>(nbFathers), fathers, orientations);
  edge->Release();  // the studio keeps it
  VyrQelTessCurve* curve = nullptr;
  VYR_TRY(BuildGeometry(n, edges, curve, start, end));
  edge->SetGeometry(curve);
  curve->Release();  // the partition keeps its own reference
  // Every edge of the wire is a key, because the lookup above tries only edges[0]. A neighbouring
  // contour may run the wire backwards: for edges e1, e2, e3 it asks with e3 first and must still
  // find this partition.
  for (int i = 0; i < n; ++i)
    _EdgeMap->Add(edges[i], static_cast<VyrIQelStPartition*>(edge));
  ++_Nb1d;
  partition = edge;
  return S_OK;
}

// Both arrays must be non-null even when n is 0, which is why BuildContour passes the address of a
// dummy entry for a face without boundary.
HRESULT VyrQelMeshStudioPartitioning::Create2dPartition(int n, VyrIQelStPartition** partitions, int* orientations,
                                                        VyrIQelStPartition*& partition)
{
  partition = nullptr;
  if (!partitions || !orientations)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("no studio");
  auto* face = new (std::nothrow) VyrQelExtIStPartition2D();
  if (!face)
    return E_OUTOFMEMORY;
  // The tag is worked out before Initialize hands the face to the studio: with a count of 12 the
  // face gets 13.
  face->SetTag(_Studio->GetNumberOfPartitions(-1) + 1);
  face->Initialize(_Studio, static_cast<unsigned>(n), partitions, orientations);
  face->Release();  // the studio keeps it
  ++_Nb2d;
  partition = face;
  return S_OK;
}

// Walks the chain from start, stepping over each edge to its other node, and makes a curve through
// the points met. The caller receives a reference to the curve and must release it; on failure
// curve is null.
HRESULT VyrQelMeshStudioPartitioning::BuildGeometry(int n, VyrQelMeshTopoEdge** edges, VyrQelTessCurve*& curve,
                                                    VyrQelMeshTopoNode* start, VyrQelMeshTopoNode* end)
{
  curve = nullptr;
  if (n < 1 || !edges || !start || !end)
    return E_INVALIDARG;
  std::vector<double> points;
  // A chain of n edges has n + 1 points: 3 edges give 4 points, so 12 doubles.
  points.reserve(3 * static_cast<std::size_t>(n + 1));
  const VyrQelMeshTopoNode* at = start;
  for (int i = 0; i < n; ++i)
  {
    const VyrQelMeshTopoNode* next = edges[i] ? edges[i]->OtherNode(at) : nullptr;
    if (!next)
      return VYR_FAIL("an edge of the chain does not go on from the previous node");
    points.insert(points.end(), at->GetCoor(), at->GetCoor() + 3);
    at = next;
  }
  points.insert(points.end(), end->GetCoor(), end->GetCoor() + 3);
  curve = new (std::nothrow) VyrQelTessCurve(n + 1, points.data(), 1, nullptr);
  if (!curve)
    return E_OUTOFMEMORY;
  // A wire that comes back to its start is a closed curve; an open chain, even of one edge, is not.
  if (start == end && !curve->IsClose())
    curve->SetClose();
  return S_OK;
}

// Tells whether the partition runs from a to b (1) or from b to a (-1), by checking which node
// lies nearer to the partition's boundary position -1. The partition must not be null; it is used
// before the nodes are tested.
HRESULT VyrQelMeshStudioPartitioning::Orientation(VyrIQelStPartition* partition, VyrQelMeshTopoNode* a,
                                                  VyrQelMeshTopoNode* b, int& orientation)
{
  orientation = -1;
  std::unique_ptr<VyrQelPointOnSupport> first(partition->CreatePoint());
  std::unique_ptr<VyrQelPointOnSupport> atA(partition->CreatePoint());
  std::unique_ptr<VyrQelPointOnSupport> atB(partition->CreatePoint());
  if (!first || !atA || !atB)
    return E_OUTOFMEMORY;
  if (!a || !b)
    return VYR_FAIL("no nodes to orient the partition by");
  first->SetBoundaryPosition(nullptr, -1);
  atA->SetCoordinates(a->GetCoor());
  atA->LocateOnSupport(nullptr, 1);
  atB->SetCoordinates(b->GetCoor());
  atB->LocateOnSupport(nullptr, 1);
  double toA = 0.0;
  double toB = 0.0;
  first->ComputeDistance(atA.get(), toA, nullptr);
  first->ComputeDistance(atB.get(), toB, nullptr);
  // With distances 0 to a and 5 to b the result is 1. Equal distances, as for a closed wire where
  // a and b are the same node, give -1.
  orientation = toA < toB ? 1 : -1;
  return S_OK;
}

// Turns one contour into a face partition, wire by wire, in the contour's order. It needs at least
// one edge, since edges[count - 1] is read at once; BuildPartitions checks that.
HRESULT VyrQelMeshStudioPartitioning::BuildContour(VyrQelMeshTopo& topology, int c)
{
  const VyrQelMeshTopoContour& contour = topology.GetContours()[c];
  VyrQelMeshTopoEdge* const* edges = contour.GetEdges();
  const int count = contour.GetNbEdgesContour();
  const int* wires = contour.GetWireContour();
  Print("Affichage contour deans partitionning\n");
  Print("****************************************\n");
  Print("Contour %d:\n", c);

  // Whether the chain starts on a node that the contour's last edge does not touch.
  const VyrQelMeshTopoEdge* lastEdge = edges[count - 1];
  bool startFlag = edges[0] && lastEdge && edges[0]->GetNode(0) != lastEdge->GetNode(0) &&
                   edges[0]->GetNode(0) != lastEdge->GetNode(1);
  std::vector<VyrIQelStPartition*> partitions;
  std::vector<int> orientations;
  VyrQelMeshTopoNode* previousB = nullptr;
  // wires holds offsets into edges: wire s covers wires[s] up to, but not including, wires[s + 1].
  // With 0, 3, 4, 4 the first wire is edges 0 to 2, the second is edge 3, and the loop stops at
  // the offset that no longer grows.
  for (int s = 0; s < count && wires[s + 1] > wires[s]; ++s)
  {
    const int n = wires[s + 1] - wires[s];
    VyrQelMeshTopoEdge** segment = const_cast<VyrQelMeshTopoEdge**>(edges + wires[s]);
    if (!segment[0] || !segment[n - 1])
      return VYR_FAIL("a wire of the contour has no first or last edge");
    VyrQelMeshTopoNode* a = nullptr;
    VyrQelMeshTopoNode* b = nullptr;
    if (n == 1)
    {
      // A single edge normally runs from node 0 to node 1. It is turned round when its node 1 is
      // where the previous wire ended: after a wire ending at node 7, the edge (9, 7) gives a = 7
      // and b = 9.
      if (!startFlag && segment[0]->GetNode(1) != previousB)
      {
        a = segment[0]->GetNode(0);
        b = segment[0]->GetNode(1);
      }
      else
      {
        a = segment[0]->GetNode(1);
        b = segment[0]->GetNode(0);
        startFlag = false;
      }
    }
    else
    {
      VyrQelMeshTopoEdge* head = segment[0];
      VyrQelMeshTopoEdge* tail = segment[n - 1];
      // The ends of a longer wire are its nodes of degree 1 or more; nodes inside a wire have a
      // negative degree. If the preferred node does not qualify, the edge's other node is taken
      // without a test.
      a = head->GetNode(0) && head->GetNode(0)->GetDegree() >= 1 ? head->GetNode(0) : head->GetNode(1);
      b = tail->GetNode(1) && tail->GetNode(1)->GetDegree() >= 1 ? tail->GetNode(1) : tail->GetNode(0);
    }
    previousB = b;

    VyrIQelStPartition* vertexA = nullptr;
    VyrIQelStPartition* vertexB = nullptr;
    if (a)
      VYR_TRY(Create0dPartition(a, vertexA));
    if (b)
      VYR_TRY(Create0dPartition(b, vertexB));
    VyrIQelStPartition* edge = nullptr;
    // Equal vertex partitions mean that the wire closes on itself, so it has one father instead of
    // two.
    if (vertexA && vertexA == vertexB)
    {
      VyrIQelStPartition* fathers[2] = {vertexA, vertexA};
      VYR_TRY(Create1dPartition(n, segment, 1, fathers, edge, a, b));
    }
    else if (vertexA && vertexB)
    {
      VyrIQelStPartition* fathers[2] = {vertexA, vertexB};
      VYR_TRY(Create1dPartition(n, segment, 2, fathers, edge, a, b));
    }
    if (!edge)
      return VYR_FAIL("no edge partition was made for a wire of the contour");
    int orientation = -1;
    // Computed for each contour, even when the edge partition already existed, because two
    // contours may run the same wire in opposite directions.
    VYR_TRY(Orientation(edge, a, b, orientation));
    partitions.push_back(edge);
    orientations.push_back(orientation);
  }

  if (!_Studio)
    return VYR_FAIL("no studio");
  // A contour that could not be chained keeps no wire segment: its face partition has no boundary.
  VyrIQelStPartition* noBoundary = nullptr;
  int noOrientation = 0;
  VyrIQelStPartition* face = nullptr;
  VYR_TRY(Create2dPartition(static_cast<int>(partitions.size()),
                            partitions.empty() ? &noBoundary : partitions.data(),
                            orientations.empty() ? &noOrientation : orientations.data(), face));
  face->Dump(0);
  Print("-------------------------------------------------\n");
  return S_OK;
}

// Stops at the first contour that fails; partitions made for earlier contours are not taken back.
HRESULT VyrQelMeshStudioPartitioning::BuildPartitions(VyrQelMeshTopo* topology)
{
  if (!topology)
    return E_INVALIDARG;
  if (!topology->GetContours())
    return S_OK;
  // The bound is the number of edges, not of contours, because BuildContours allocates one entry
  // per edge. Entries without edges are skipped below.
  for (int c = 0; c < topology->GetNbEdges(); ++c)
  {
    const VyrQelMeshTopoContour& contour = topology->GetContours()[c];
    if (!contour.GetEdges() || contour.GetNbEdgesContour() < 1)
      continue;
    VYR_TRY(BuildContour(*topology, c));
  }
  return S_OK;
}

void VyrQelMeshStudioPartitioning::Dump()
{
  // The address is cut to 32 bits to match %x, so it only serves to tell objects apart in a trace.
  Print("\nVyrQelMeshTopoPartitioning %x:\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
  Print("Nb partitions 0d: %d\n", _Nb0d);
  Print("Nb partitions 1d: %d\n", _Nb1d);
  Print("Nb partitions 2d: %d\n", _Nb2d);
}

void VyrQelMeshStudioPartitioning::Visualize()
{
  VyrQelStVisu* visu = _Studio ? _Studio->GetVisu() : nullptr;
  if (!visu)
    return;
  // Goes through the studio's whole partition list, which may hold more than the partitions made
  // by this object.
  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
    visu->ShowEntityFlagged(partition, kVisuFlag, 1);
}

// The capture spec: its attributes, the captured studio that holds the captured mesh on copies of
// its partitions, the meshing of its vertex and edge partitions with the captured nodes and edges,
// and what it tells the 1D mesher, the size map and the specs manager.
#include "VyrEQelStCaptureSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrQelCaptureMeshTools.h"
#include "VyrQelCaptureResult.h"
#include "VyrQelCaptureSpecServices.h"
#include "VyrQelEdge.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelNode.h"
#include "VyrQelStCaptureSpecAttributes.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

// Puts a captured mesh, stored as attributes by tag, onto studio partitions. LoadAttributes reads
// the user's parameters and, if no mesh size is stored yet, runs the capture; the static readers
// then turn the tags back into nodes and edges of the host mesh. The same meshing helpers serve
// twice: UpdateMesh runs them on the specification's own partitions, LoadMesh on copies in
// `_CapturedStudio`, which CheckMeshSizes and UpdateSizeMap load on demand and measure. In both,
// vertices come before the edge, because the edge step finds its end nodes through the mesh nodes
// they were linked to. ResetComputation drops the cached studio and abscissas so that the next use
// rebuilds them.
VYR_DEFINE_EXTENSION(VyrEQelStCaptureSpec, VyrQelExtIStSpec, "VyrQelStudioCaptureSpec", "VyrQelStudioCaptureSpecObj",
                     "VyrQelStudioCaptureSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStCaptureSpec);

namespace
{
using Attributes = VyrQelStCaptureSpecAttributes;

constexpr const char* kCensusName = "VyrEQelStCaptureSpec";
constexpr const char* kMinimalDistribution = "VyrQelStudioDistributionSpecMinimalObj";
constexpr int kLocateAndProject = 1;
constexpr int kLocateKeepCoordinates = 2;
constexpr int kLinkReference = 1;
constexpr int kLinkExternal = 2;

// How the studio's creation calls place and link the nodes in each capture mode.
int LocateMode(int mode)
{
  // Only the project mode asks for projection; any other mode keeps the captured coordinates.
  return mode == VyrQelStCaptureProject ? kLocateAndProject : kLocateKeepCoordinates;
}

int LinkMode(int mode)
{
  return mode == VyrQelStCaptureExternal ? kLinkExternal : kLinkReference;
}

// Null entries are skipped. Null is returned when no partition has that dimension, which
// HasDimension relies on.
VyrIQelStPartition* FirstOfDimension(const VyrQelStListOfPartitions& partitions, int dimension)
{
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == dimension)
      return partition;
  return nullptr;
}

bool HasDimension(const VyrQelStListOfPartitions& partitions, int dimension)
{
  return FirstOfDimension(partitions, dimension) != nullptr;
}

// A node of modes 1 and 2 loses its link to the captured mesh node, so that the export makes a new
// mesh node at its place (the studio's untying alone would keep the captured node as its host node).
void MakeOrdinary(VyrIQelStudio* studio, VyrQelStObject* node)
{
  studio->SetExternal(node, nullptr);
  if (node->GetExported())
  {
    // UnRegister gets only the node, so it has to run while the node still carries the mesh node
    // it was registered with.
    studio->UnRegister(node);
    node->SetExported(nullptr);
  }
}

// Puts the mesh node on the vertex partition: a new node, or the node it has made to stand for the
// mesh node (mode 3) or refer to it (modes 1 and 2).
HRESULT PlaceVertexNode(VyrIQelStudio* studio, VyrIQelStPartition* vertex, VyrQelNode* meshNode, int mode,
                        VyrQelStObject*& placed)
{
  // A vertex already meshed keeps its node; only the node's link is changed.
  placed = vertex->GetFirst(VyrQelStTypeNode);
  if (!placed)
  {
    VyrQelStListOfObjects created;
    VyrQelNode* nodes[1] = {meshNode};
    studio->CreateNodes(vertex, 1, nodes, created, nullptr, LocateMode(mode), LinkMode(mode), nullptr, 1);
    // Success is judged by the list: without a created node there is nothing to hand back.
    if (created.GetNumberOf() == 0 || !created[0])
      return E_FAIL;
    placed = created[0];
    return S_OK;
  }
  // In external mode the node only gets an outside link; its own mesh node and registration don't
  // change.
  if (mode == VyrQelStCaptureExternal)
    return studio->SetExternal(placed, meshNode);
  // The old registration goes before the link changes, and the node is registered again under the
  // new mesh node. Otherwise a lookup by the old mesh node could still lead here.
  if (placed->GetExported())
    studio->UnRegister(placed);
  placed->SetExported(meshNode);
  return studio->Register(placed);
}
}  // namespace

VyrEQelStCaptureSpec::VyrEQelStCaptureSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  _External = 1;
}

VyrEQelStCaptureSpec::~VyrEQelStCaptureSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  _CheckDone = 0;
  _State = VyrQelStSpecUndetermined;
  delete[] _Abscissas;
  _Abscissas = nullptr;
  if (_CapturedStudio)
  {
    // Remove needs a live studio, and Release may destroy it, so this order can't be swapped.
    _CapturedStudio->Remove();
    _CapturedStudio->Release();
    _CapturedStudio = nullptr;
  }
}

// Static readers --------------------------------------------------------------------------------

HRESULT VyrEQelStCaptureSpec::GetParameters(VyrIQelStSpec* spec, VyrQelStCaptureSpecParms& parms)
{
  // The parameters are reset first. The capture mode and mesh size are required, but the two
  // counts are optional: their results aren't tested.
  parms = VyrQelStCaptureSpecParms();
  if (!spec)
    return E_INVALIDARG;
  if (FAILED(spec->GetLocalSpecification(Attributes::CaptureMode, 1, &parms.CaptureMode)) ||
      FAILED(spec->GetLocalSpecification(Attributes::MeshSize, 1, &parms.MeshSize)))
    return VYR_FAIL("the capture mode or the mesh size is not set");
  spec->GetNumberOfValues(Attributes::MeshEdges, parms.NbMeshEdges);
  spec->GetNumberOfValues(Attributes::InternalNodes, parms.NbInternalNodes);
  return S_OK;
}

// The caller frees the array with std::free, also after a failure. If the third of five tags is
// not in the mesh, the answer is an error with `count` at 2 and the array still allocated.
HRESULT VyrEQelStCaptureSpec::GetCapturedNodes(VyrIQelStSpec* spec, int& count, VyrQelNode**& nodes)
{
  count = 0;
  nodes = nullptr;
  VyrIQelMesh* mesh = nullptr;
  int n = 0;
  VYR_TRY(VyrQelCaptureSpecServices::CountOnHostMesh(spec, Attributes::InternalNodes, mesh, n));
  if (n <= 0)
    return S_OK;
  nodes = static_cast<VyrQelNode**>(std::calloc(n, sizeof(VyrQelNode*)));
  std::vector<int> tags;
  // The vector throws on lack of memory while calloc returns null; both cases end in the same
  // E_OUTOFMEMORY, with `nodes` null.
  try
  {
    tags.resize(n);
  }
  catch (const std::bad_alloc&)
  {
    std::free(nodes);
    nodes = nullptr;
  }
  if (!nodes)
    return E_OUTOFMEMORY;
  spec->GetLocalSpecification(Attributes::InternalNodes, n, tags.data());
  for (; count < n; ++count)
    if (!(nodes[count] = mesh->FindNode(tags[count])))
      return VYR_FAIL("a captured node's tag is not in the mesh");
  return S_OK;
}

// Each captured edge is stored as an element tag and the number of the edge within that element,
// in two attributes read at the same index. The caller frees the array, as with GetCapturedNodes,
// also when a tag is not found.
HRESULT VyrEQelStCaptureSpec::GetCapturedEdges(VyrIQelStSpec* spec, int& count, VyrQelEdge*& edges)
{
  count = 0;
  edges = nullptr;
  VyrIQelMesh* mesh = nullptr;
  int n = 0;
  VYR_TRY(VyrQelCaptureSpecServices::CountOnHostMesh(spec, Attributes::MeshEdges, mesh, n));
  if (n <= 0)
    return S_OK;
  edges = static_cast<VyrQelEdge*>(std::calloc(n, sizeof(VyrQelEdge)));
  std::vector<int> elements;
  std::vector<int> locals;
  try
  {
    elements.resize(n);
    locals.resize(n);
  }
  catch (const std::bad_alloc&)
  {
    std::free(edges);
    edges = nullptr;
  }
  if (!edges)
    return E_OUTOFMEMORY;
  spec->GetLocalSpecification(Attributes::MeshEdges, n, elements.data());
  spec->GetLocalSpecification(Attributes::EdgesNumber, n, locals.data());
  // The map is built once, so each captured edge costs a lookup instead of a search through the
  // mesh.
  const auto byTag = VyrQelCaptureSpecServices::ElementsByTag(mesh);
  for (; count < n; ++count)
  {
    const auto found = byTag.find(elements[count]);
    if (found == byTag.end())
      return VYR_FAIL("a captured edge's element tag is not in the mesh");
    edges[count] = VyrQelEdge(found->second, locals[count]);
  }
  return S_OK;
}

// Slot 0 is the first node, slot 1 the last; a slot whose attribute is missing stays null. Without
// any vertex partition the answer is S_OK with everything null, so callers must test each slot.
HRESULT VyrEQelStCaptureSpec::GetCapturedVertices(VyrIQelStSpec* spec, VyrIQelStPartition* partitions[2],
                                                  VyrQelNode* nodes[2])
{
  partitions[0] = partitions[1] = nullptr;
  nodes[0] = nodes[1] = nullptr;
  if (!spec)
    return E_INVALIDARG;
  VyrQelStListOfPartitions all;
  if (FAILED(spec->GetPartitions(all)))
    return VYR_FAIL("the capture specification gives no partitions");
  VyrQelStListOfPartitions vertices;
  for (VyrIQelStPartition* partition : all)
    if (partition && partition->GetDimension() == 0)
      vertices.Add(partition);
  if (vertices.GetNumberOf() == 0)
    return S_OK;
  VyrIQelMesh* mesh = VyrQelCaptureSpecServices::HostMeshOf(spec->GetStudio());
  if (!mesh)
    return E_UNEXPECTED;
  int tag = 0;
  const bool first = SUCCEEDED(spec->GetLocalSpecification(Attributes::FirstNode, 1, &tag));
  if (first)
  {
    nodes[0] = mesh->FindNode(tag);
    partitions[0] = vertices[0];
  }
  if (SUCCEEDED(spec->GetLocalSpecification(Attributes::LastNode, 1, &tag)))
  {
    nodes[1] = mesh->FindNode(tag);
    // When only the last node is stored, it belongs to the first vertex in the list. When both are
    // stored but there is one vertex, slot 1 gets its mesh node and a null partition.
    const int slot = first ? 1 : 0;
    partitions[1] = slot < vertices.GetNumberOf() ? vertices[slot] : nullptr;
  }
  return S_OK;
}

// Meshing --------------------------------------------------------------------------------------

HRESULT VyrEQelStCaptureSpec::Mesh0D(VyrIQelStSpec* spec, VyrIQelStPartition* vertex, VyrQelNode* meshNode)
{
  if (!spec || !vertex || !meshNode)
    return E_INVALIDARG;
  // The studio comes from the vertex, not from the specification, so the node is made where the
  // vertex lives.
  VyrIQelStudio* studio = vertex->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStCaptureSpecParms parms;
  if (FAILED(GetParameters(spec, parms)))
    return VYR_FAIL("the capture parameters could not be read");
  VyrQelStObject* node = nullptr;
  VYR_TRY(PlaceVertexNode(studio, vertex, meshNode, parms.CaptureMode, node));
  VyrQelStListOfPartitions partitions;
  if (FAILED(spec->GetPartitions(partitions)))
    return VYR_FAIL("the capture specification gives no partitions");
  // With an edge in the specification the link must stay for now: MeshCapturedEdge finds the end
  // nodes by their mesh nodes, and cuts the links itself afterwards. Cutting them here would make
  // that lookup fail.
  if (!HasDimension(partitions, 1) && parms.CaptureMode != VyrQelStCaptureExternal)
    MakeOrdinary(studio, node);
  return S_OK;
}

namespace
{
// The captured internal nodes, edges and end nodes put on an edge partition of `studio`, then the
// rest of the partition meshed by the 1D mesher; `reference` is the partition whose minimal number
// of edges is computed.
HRESULT MeshCapturedEdge(VyrIQelStSpec* spec, VyrIQelStudio* studio, VyrIQelStPartition* edge,
                         VyrIQelStPartition* reference)
{
  VyrIQelStudio* specStudio = spec->GetStudio();
  VyrQelStSpecsManager* manager = specStudio ? specStudio->GetSpecManager() : nullptr;
  VyrQelStCaptureSpecParms parms;
  if (!manager || FAILED(VyrEQelStCaptureSpec::GetParameters(spec, parms)))
    return VYR_FAIL("no specs manager or the capture parameters could not be read");
  const bool oneD = specStudio->GetDimension() == 1;
  const int mode = parms.CaptureMode;

  int nbNodes = 0;
  VyrQelNode** nodes = nullptr;
  HRESULT result = VyrEQelStCaptureSpec::GetCapturedNodes(spec, nbNodes, nodes);
  if (SUCCEEDED(result) && nbNodes > 0)
  {
    VyrQelStListOfObjects created;
    result = studio->CreateNodes(edge, nbNodes, nodes, created, nullptr, LocateMode(mode), LinkMode(mode), nullptr, 1);
  }
  // Freed before the result is tested, since GetCapturedNodes can fail and still leave an
  // allocated array.
  std::free(nodes);
  if (FAILED(result))
    return result;

  int nbEdges = 0;
  VyrQelEdge* edges = nullptr;
  result = VyrEQelStCaptureSpec::GetCapturedEdges(spec, nbEdges, edges);
  // Owns the array from here, so the early returns below don't leak it.
  const VyrMallocPtr<VyrQelEdge[]> ownedEdges(edges);
  if (SUCCEEDED(result) && nbEdges > 0)
  {
    std::vector<int> orientations;
    try
    {
      orientations.resize(nbEdges);
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
    if (SUCCEEDED(spec->GetLocalSpecification(Attributes::EdgesOrient, nbEdges, orientations.data())))
      for (int i = 0; i < nbEdges; ++i)
      {
        VyrQelStEdge* made = nullptr;
        int created = 0;
        // The orientation at index i belongs to the edge at index i; the attributes are parallel
        // arrays.
        result = studio->CreateEdge(edge, &edges[i], made, created, LocateMode(mode), LinkMode(mode),
                                    orientations[i], nullptr);
        if (FAILED(result))
          return result;
        if (!made)
          return VYR_FAIL("the studio made no edge on the captured edge");
        made->Freeze(0);
        // In a studio of dimension 1 the edge drops its link to the captured mesh edge and is
        // marked exportable itself.
        if (oneD)
        {
          made->SetExported(nullptr);
          made->Exportable(1);
        }
      }
  }

  VyrIQelStPartition* vertices[2] = {nullptr, nullptr};
  VyrQelNode* ends[2] = {nullptr, nullptr};
  // The end nodes must already be on their vertices, placed by PlaceVertexNode, or the lookup by
  // mesh node finds nothing.
  VyrEQelStCaptureSpec::GetCapturedVertices(spec, vertices, ends);
  for (VyrQelNode* end : ends)
    if (VyrQelStNode* node = end ? studio->FindStNode(static_cast<void*>(end)) : nullptr)
    {
      // The links are cut only now, after the ends have been found by mesh node; MakeOrdinary
      // unregisters the node, so a lookup after it would miss.
      if (mode != VyrQelStCaptureExternal)
        MakeOrdinary(studio, node);
      node->Freeze(0);
    }

  // Covers the nodes on the edge partition itself, both kinds of them, including those created
  // with the captured edges.
  for (VyrQelStTypeOfObject kind : {VyrQelStTypeNode, VyrQelStTypeIntNode})
  {
    VyrQelStListOfObjects objects;
    VYR_TRY(edge->GetComposition(kind, objects));
    for (VyrQelStObject* node : objects)
      if (node)
      {
        if (mode != VyrQelStCaptureExternal)
          MakeOrdinary(studio, node);
        node->Freeze(0);
      }
  }

  int minEdges = 0;
  result = VyrQelStMesher1D::ComputeMinMeshEdge(reference, minEdges);
  // If the captured objects already complete the partition, there is nothing left for the 1D
  // mesher.
  if (FAILED(result) || edge->GetMeshState() >= VyrQelStMeshMeshed)
    return result;
  VYR_TRY(VyrQelStMesher1D::ComputeMinMeshEdge(reference, minEdges));
  VyrIQelStSpec* defaultSpec = manager->GetDefaultSpec();
  VyrBaseUnknown* defaultImpl = defaultSpec ? defaultSpec->GetImpl() : nullptr;
  VyrQelStIsoDistribution distribution;
  distribution.Size = parms.MeshSize;
  // The minimal distribution of the default specification asks for a single edge; otherwise 0
  // leaves the number open and the size drives it.
  distribution.NbEdges = defaultImpl && defaultImpl->IsAKindOf(kMinimalDistribution) ? 1 : 0;
  int count = minEdges;
  // Captured edges count towards the minimum. With a minimum of 4, no captured edge leaves 4, one
  // leaves 3, and two or more leave 1; a minimum of 1 or less is not changed.
  if (count > 1)
    count = nbEdges == 1 ? count - 1 : nbEdges > 1 ? 1 : count;
  distribution.MinNbEdges = count;
  return VyrQelStMesher1D::Mesh(edge, distribution, oneD ? 1 : 0);
}
}  // namespace

// The edge serves both as the partition to mesh and as the reference for its minimal number of
// edges. LoadMesh calls the same helper with a copy and its original instead.
HRESULT VyrEQelStCaptureSpec::Mesh1D(VyrIQelStSpec* spec, VyrIQelStPartition* edge)
{
  if (!spec || !edge)
    return E_INVALIDARG;
  if (!spec->GetStudio() || !edge->GetStudio())
    return E_UNEXPECTED;
  return MeshCapturedEdge(spec, edge->GetStudio(), edge, edge);
}

// Accepts only a null partition, because the capture meshes the partitions of its own
// specification: the end vertices first, then the first edge it meets.
HRESULT VyrEQelStCaptureSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return VYR_FAIL("a partition was handed over to a capture that meshes its own partitions");
  VyrQelStListOfPartitions partitions;
  if (FAILED(GetPartitions(partitions)))
    return VYR_FAIL("the capture specification gives no partitions");
  VyrIQelStPartition* vertices[2] = {nullptr, nullptr};
  VyrQelNode* nodes[2] = {nullptr, nullptr};
  VYR_TRY(GetCapturedVertices(this, vertices, nodes));
  // An empty slot is skipped, but a vertex whose mesh node is null fails in Mesh0D with
  // E_INVALIDARG and ends the update.
  for (int slot = 0; slot < 2; ++slot)
    if (vertices[slot])
      VYR_TRY(Mesh0D(this, vertices[slot], nodes[slot]));
  for (VyrIQelStPartition* edge : partitions)
  {
    if (!edge)
      return VYR_FAIL("a partition of the capture specification is null");
    if (edge->GetDimension() != 1)
      continue;
    // Optimization and smoothing are turned off for this edge so that they don't move or change
    // the captured mesh.
    edge->SetTopoOptimizable(0, 0);
    edge->SetSmoothable(0, 0);
    // Old contents go before Mesh1D, which returns early on a partition that is already meshed.
    edge->Empty(0);
    Mesh1D(this, edge);
    // One edge is enough: the captured nodes and edges are stored for the whole specification, so
    // a second edge would receive the same ones.
    break;
  }
  return UpdateTimeStamp();
}

// The captured studio ---------------------------------------------------------------------------

namespace
{
// A copy of `source` in the captured studio with its tag, on the given fathers.
HRESULT CopyPartition(VyrIQelStudio* captured, VyrIQelStPartition* source, unsigned int nbFathers,
                      VyrIQelStPartition** fathers, int* orientations, VyrIQelStPartition*& copy)
{
  copy = nullptr;
  VYR_TRY(captured->CreateFromPartition(source, copy));
  if (!copy)
    return E_INVALIDARG;
  // The tag ties the copy to its original; LoadMesh and UpdateSizeMap go back to the original
  // partition through it.
  copy->SetTag(source->GetTag());
  const HRESULT result = copy->Initialize(captured, nbFathers, fathers, orientations);
  // The creation reference is given up here although callers go on using the copy, so the pointer
  // is borrowed from the captured studio and must not be released again or used after that studio
  // is removed.
  copy->Release();
  return result;
}
}  // namespace

// Builds the captured studio once. A later call answers S_FALSE, which is a success code, so
// callers test the pointer and not the difference. Only ResetComputation or the destructor clears
// it.
HRESULT VyrEQelStCaptureSpec::LoadMesh()
{
  if (_CapturedStudio)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  auto* studioOfMesh = dynamic_cast<VyrQelStudioOfMesh*>(_Studio->GetImpl());
  _CapturedStudio = new (std::nothrow) VyrQelStudioOfMesh();
  if (!_CapturedStudio)
    return E_OUTOFMEMORY;
  // If the studio isn't one built on a mesh, the cast gives null and the captured studio starts
  // without a mesh part.
  VyrBaseUnknown* meshPart = studioOfMesh ? studioOfMesh->GetMeshPart() : nullptr;
  _CapturedStudio->Initialize(meshPart, nullptr);
  _CapturedStudio->SetElementOrder(_Studio->GetElementOrder());

  VyrQelStCaptureSpecParms parms;
  VyrIQelStPartition* vertices[2] = {nullptr, nullptr};
  VyrQelNode* nodes[2] = {nullptr, nullptr};
  VYR_TRY(GetCapturedVertices(this, vertices, nodes));
  VyrIQelStPartition* copies[2] = {nullptr, nullptr};
  for (int slot = 0; slot < 2; ++slot)
  {
    if (!vertices[slot])
      continue;
    VyrIQelStPartition* copy = nullptr;
    VYR_TRY(CopyPartition(_CapturedStudio, vertices[slot], 0, nullptr, nullptr, copy));
    // A vertex without its mesh node has nothing to carry, so the load stops here.
    if (!nodes[slot])
      return E_INVALIDARG;
    if (!copy->GetStudio())
      return E_UNEXPECTED;
    if (FAILED(GetParameters(this, parms)))
      return VYR_FAIL("the capture parameters could not be read");
    VyrQelStObject* node = nullptr;
    VYR_TRY(PlaceVertexNode(_CapturedStudio, copy, nodes[slot], parms.CaptureMode, node));
    VyrQelStListOfPartitions partitions;
    if (FAILED(GetPartitions(partitions)))
      return VYR_FAIL("the capture specification gives no partitions");
    // Unlike MakeOrdinary, this cuts only the external link; the node keeps its captured mesh node
    // and its registration.
    if (!HasDimension(partitions, 1) && parms.CaptureMode != VyrQelStCaptureExternal)
      _CapturedStudio->SetExternal(node, nullptr);
    copies[slot] = copy;
  }

  VyrQelStListOfPartitions partitions;
  if (FAILED(GetPartitions(partitions)))
    return VYR_FAIL("the capture specification gives no partitions");
  VyrIQelStPartition* edge = FirstOfDimension(partitions, 1);
  // A capture on vertices alone is complete once they are copied.
  if (!edge)
    return S_OK;

  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(nbFathers);
  VyrIQelStPartition* fatherCopies[2] = {copies[0], copies[1]};
  // A closed edge has the same vertex at both ends, so both ends must share one copy: the captured
  // one from either slot, if there is one.
  if (nbFathers >= 2 && fathers[0] == fathers[1])
    fatherCopies[0] = fatherCopies[1] = copies[0] ? copies[0] : copies[1];
  // An end vertex without a captured node is copied too, but empty, because the edge copy needs
  // its fathers. For a closed edge the first turn fills both slots, and the second finds nothing
  // to do.
  for (unsigned int i = 0; i < nbFathers && i < 2; ++i)
    if (!fatherCopies[i])
    {
      VYR_TRY(CopyPartition(_CapturedStudio, fathers[i], 0, nullptr, nullptr, fatherCopies[i]));
      if (nbFathers >= 2 && fathers[0] == fathers[1])
        fatherCopies[1 - i] = fatherCopies[i];
    }
  // Signs for the two ends of the edge, in father order: -1 for the start and 1 for the end.
  int orientations[2] = {-1, 1};
  VyrIQelStPartition* edgeCopy = nullptr;
  VYR_TRY(CopyPartition(_CapturedStudio, edge, nbFathers < 2 ? nbFathers : 2, fatherCopies, orientations, edgeCopy));
  if (!_Studio || !edgeCopy->GetStudio())
    return E_UNEXPECTED;
  if (!_Studio->GetSpecManager() || FAILED(GetParameters(this, parms)))
    return VYR_FAIL("no specs manager or the capture parameters could not be read");
  // The minimal number of edges is computed on the original partition of the studio, not on the
  // copy; the edge of the specification stands in if the tag isn't found.
  VyrIQelStPartition* reference = _Studio->GetPartition(edgeCopy->GetTag());
  return MeshCapturedEdge(this, _CapturedStudio, edgeCopy, reference ? reference : edge);
}

// The state starts as invalid and the method still answers S_OK, so the caller must read `state`.
// No partitions, a null one, or a surface (dimension 2) leave it invalid; otherwise it becomes
// meshed or valid, depending on the compatibility check, and stays invalid if that check fails.
HRESULT VyrEQelStCaptureSpec::ComputeState(VyrQelStSpecState& state)
{
  if (!_Studio)
    return E_UNEXPECTED;
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions;
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return S_OK;
  int dimension = 0;
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || partition->GetDimension() > 1)
      return S_OK;
    if (partition->GetDimension() == 1)
      dimension = 1;
  }
  _Dimension = dimension;
  int compatible = 0;
  if (SUCCEEDED(CheckMeshCompatibility(compatible)))
    state = compatible ? VyrQelStSpecMeshed : VyrQelStSpecValid;
  return S_OK;
}

namespace
{
bool IsSpecPartition(unsigned int tag, unsigned int count, const unsigned int* tags)
{
  for (unsigned int i = 0; i < count; ++i)
    if (tags[i] == tag)
      return true;
  return false;
}
}  // namespace

// A vertex gets a shared condition. An edge of this specification gets an exclusive one with the
// exact number of captured edges, so no other specification can share it. Any other partition
// stays shared, without a count.
HRESULT VyrEQelStCaptureSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_UNEXPECTED;
  condition.Initialize();
  int compatible = 0;
  // The answer in `compatible` is not used here; only a failure of the check stops the method.
  VYR_TRY(CheckMeshCompatibility(compatible));
  condition.Kind = VyrQelStConditionShared;
  if (partition->GetDimension() == 0)
    condition.VertexValue = 1;
  else if (IsSpecPartition(partition->GetTag(), _NbPartitions, _PartitionTags))
  {
    condition.Kind = VyrQelStConditionExclusive;
    condition.NbElements = _NbCapturedEdges;
  }
  return S_OK;
}

// Hands back a copy that the caller releases with delete[], so the cached abscissas stay with the
// specification. With none cached, the answer is S_OK, a count of 0 and a null array.
HRESULT VyrEQelStCaptureSpec::ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas)
{
  count = 0;
  abscissas = nullptr;
  if (!partition)
    return E_UNEXPECTED;
  int compatible = 0;
  VYR_TRY(CheckMeshCompatibility(compatible));
  if (!IsSpecPartition(partition->GetTag(), _NbPartitions, _PartitionTags))
    return VYR_FAIL("the partition is not one of the capture specification's");
  if (_NbAbscissas > 0)
  {
    abscissas = new (std::nothrow) double[_NbAbscissas];
    if (!abscissas)
      return E_OUTOFMEMORY;
    for (int i = 0; i < _NbAbscissas; ++i)
      abscissas[i] = _Abscissas[i];
  }
  count = _NbAbscissas;
  return S_OK;
}

// Measures the captured edges of each edge partition, not the studio's current mesh, and reports
// them per partition. Lengths 2, 3 and 7 give an average of 4, a minimum of 2 and a maximum of 7.
HRESULT VyrEQelStCaptureSpec::CheckMeshSizes(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VYR_TRY(LoadMesh());
  if (!_CapturedStudio)
    return VYR_FAIL("the captured mesh was not loaded");
  for (VyrIQelStPartition* partition = _CapturedStudio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (partition->GetDimension() != 1)
      continue;
    double total = 0.0;
    double minimum = std::numeric_limits<double>::max();
    double maximum = 0.0;
    int count = 0;
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      double direction[3];
      // Direction fills the vector as well, but only the length it returns is used.
      const double length = static_cast<VyrQelStEdge*>(edge)->Direction(direction);
      total += length;
      minimum = std::min(minimum, length);
      maximum = std::max(maximum, length);
      ++count;
    }
    // A partition without edges reports an average and a maximum of 0, while the minimum is still
    // the largest double.
    studio->CheckMeshSizes(count > 0 ? total / count : 0.0, minimum, maximum, studio->GetSupport(partition));
  }
  return S_OK;
}

// Works on all the captured edges at once, so a non-null partition is refused.
HRESULT VyrEQelStCaptureSpec::UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition)
{
  if (!sizeMap || !_Studio || partition)
    return E_UNEXPECTED;
  const double meshSize = _Studio->GetMeshSize();
  VYR_TRY(LoadMesh());
  if (!_CapturedStudio)
    return VYR_FAIL("the captured mesh was not loaded");
  ResetSizeMapApplicable();
  for (VyrIQelStPartition* copy = _CapturedStudio->GetFirstPartition(); copy; copy = copy->GetNext())
  {
    if (copy->GetDimension() != 1)
      continue;
    VyrQelStListOfObjects nodes;
    VYR_TRY(VyrQelExtIStPartition1D::GetAllNodes(copy, nodes));
    const int k = nodes.GetNumberOf();
    VyrIQelStPartition* edge = _Studio->GetPartition(copy->GetTag());
    if (!edge)
      return E_UNEXPECTED;
    double length = 0.0;
    VyrQelStServices::ComputeLength(edge, length);
    // With three nodes there is a single inner one, and on an edge shorter than two mesh sizes it
    // imposes nothing. For a mesh size of 5, a length of 9 is skipped and a length of 10 is sized.
    if (k == 3 && length < 2.0 * meshSize)
      continue;
    VYR_TRY(VyrQelCaptureSpecServices::SizeInnerNodes(_Studio, edge, copy, nodes, sizeMap, 0.0));
  }
  sizeMap->SetSizeImposed(2);
  return S_OK;
}

// Forgets the check, the state and everything cached, so that changed attributes are taken up
// again at the next use.
HRESULT VyrEQelStCaptureSpec::ResetComputation()
{
  _CheckDone = 0;
  _State = VyrQelStSpecUndetermined;
  delete[] _Abscissas;
  _Abscissas = nullptr;
  // The count must go to zero with the array, as ComputeAbscissa copies that many values from it.
  _NbAbscissas = 0;
  if (_CapturedStudio)
  {
    _CapturedStudio->Remove();
    _CapturedStudio->Release();
    _CapturedStudio = nullptr;
  }
  return S_OK;
}

HRESULT VyrEQelStCaptureSpec::ComputePartitions()
{
  // The end vertices are an attribute of partitions that the capture writes, not a support the host gives.
  VyrQelStListOfPartitions extremities;
  VYR_TRY(GetLocalSpecification(Attributes::Extremities, extremities));
  VyrQelStListOfPartitions supports;
  ReadPartitionsSupport(supports);
  VyrQelStListOfPartitions partitions;
  for (VyrIQelStPartition* partition : supports)
    if (partition && partition->GetDimension() == 1)
      partitions.Add(partition);
  // Only edges were taken from the supports, so the vertices of the specification come solely from
  // this attribute. GetCapturedVertices matches them to the first and last node by their order.
  partitions.Add(extremities);
  return SetPartitions(partitions);
}

// Stores the mode and the tolerance, then runs the capture only if the specification has no mesh
// size yet.
HRESULT VyrEQelStCaptureSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  SetImpactMode(1);
  VyrIQelParameterAccess* access = nullptr;
  if (FAILED(localSpecification->QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))) ||
      !access)
    return VYR_FAIL("the local specification has no parameter access");
  int mode = 1;
  if (FAILED(access->GetParameter("ManualMeshCaptureMode", mode)))
    mode = 1;
  // -1 stands for "not set", also when the read fails. The mode is stored before this is tested,
  // so it remains even when a missing tolerance ends the load.
  double tolerance = -1.0;
  if (FAILED(access->GetParameter("ManualMeshCaptureTolValue", tolerance)))
    tolerance = -1.0;
  // The reference from QueryInterface is given back before the first return that follows it.
  access->Release();
  SetLocalSpecification(Attributes::CaptureMode, 1, &mode);
  if (tolerance == -1.0)
    return VYR_FAIL("the manual capture tolerance is not set");
  SetLocalSpecification(Attributes::CaptureTol, 1, &tolerance);
  int sized = 0;
  // A stored mesh size is taken as the sign that a capture is already there, and it is not
  // computed again.
  if (SUCCEEDED(GetNumberOfValues(Attributes::MeshSize, sized)) && sized > 0)
    return S_OK;

  VyrQelStListOfPartitions supports;
  ReadPartitionsSupport(supports);
  VyrQelStListOfPartitions edges;
  for (VyrIQelStPartition* partition : supports)
    if (partition && partition->GetDimension() == 1)
      edges.Add(partition);
  if (edges.GetNumberOf() == 0)
    return VYR_FAIL("no support of the capture is an edge");
  VyrQelCaptureMeshTools tools(_Studio);
  VYR_TRY(tools.Initialize());
  int count = 0;
  VyrQelCaptureResult* results = nullptr;
  HRESULT result = tools.ComputeCapture(edges, tolerance, mode, _Studio->GetMeshSize(), count, results);
  // Only the first result is stored in this specification. A capture that finds nothing is not an
  // error and leaves the mesh size unset, so the next load tries again.
  if (SUCCEEDED(result) && count > 0)
    result = VyrQelCaptureMeshTools::InitializeStCapture(this, results[0], tolerance, mode);
  // Each result is reset before the array goes, also after a failure and including those that were
  // not used.
  for (int i = 0; i < count; ++i)
    results[i].Reset();
  delete[] results;
  // Any success code becomes S_OK, so callers never see a variant such as S_FALSE from the tools.
  return FAILED(result) ? result : S_OK;
}

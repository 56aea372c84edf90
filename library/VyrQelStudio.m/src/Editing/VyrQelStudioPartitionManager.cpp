// Partitions rebuilt from a mesh: the faces are grouped into domains in a work studio that stands
// for the managed one, the domains' boundary loops are cut where loops touch, and the managed
// studio's partitions are made again on the host nodes and elements of those pieces.
#include "VyrQelStudioPartitionManager.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

// Rebuilds the partitions of one studio from its mesh. CreatePartitions either checks the studio
// or hands over to Build, and the built flag keeps it from repeating the work until it is cleared.
// Build copies the studio into a temporary one, groups the faces into domains and records their
// face tags and border segments. It then removes the old partitions and makes vertices, curves and
// faces in that order, since each kind is built on the one before. The manager holds a reference
// on the studio and on the recorded curves.
VYR_DEFINE_CLASS(VyrQelStudioPartitionManager, VyrIQelStPartitionManager);

namespace
{
// Shared by every manager, so that rebuilt partitions never reuse a tag.
unsigned int partitionTags = 0;

constexpr int kCheckAll = 2;

// The work studio has to be removed as well as released, and this deleter does both on the early
// returns of Build too.
struct ReleaseStudio
{
  void operator()(VyrIQelStudio* studio) const
  {
    studio->Remove();
    studio->Release();
  }
};
using WorkStudio = std::unique_ptr<VyrIQelStudio, ReleaseStudio>;

// For the start tables that come back as arrays and so need the array form of delete.
struct DeleteArray
{
  void operator()(int* p) const { delete[] p; }
};
using Starts = std::unique_ptr<int, DeleteArray>;

// A segment's tags and curve, from a chain of work nodes copied from the studio.
HRESULT BuildSegment(VyrIQelStudio* work, VyrIQelStudio* studio, const std::vector<VyrQelStObject*>& chain,
                     int perEdge, VyrQelStudioPartitionManager::Segment& segment)
{
  // perEdge is the number of nodes of one edge element. For a chain A, B, C with 3 nodes per edge
  // and mid-side nodes m and n, the tags become A B m B C n when the edges run along the chain:
  // ends first, then the inner node. The ends follow the edge's own direction, while the curve
  // follows the chain.
  if (!work || !studio)
    return E_INVALIDARG;
  segment.tags.clear();
  segment.tags.reserve(chain.size() * static_cast<std::size_t>(perEdge));
  VyrQelStListOfObjects nodes(static_cast<int>(2 * chain.size()));
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
  {
    VyrQelStObject* ends[2] = {chain[i], chain[i + 1]};
    VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
    // Neighbours in the chain without an edge between them add nothing to the tags or the curve.
    if (!edge)
      continue;
    VyrQelStObject* inner = edge->GetInter();
    segment.tags.push_back(static_cast<int>(work->GetExternalTag(edge->GetStartNode())));
    segment.tags.push_back(static_cast<int>(work->GetExternalTag(edge->GetEndNode())));
    if (inner)
      segment.tags.push_back(static_cast<int>(work->GetExternalTag(inner)));
    else if (perEdge > 2)
    {
      // The work copy joins the nodes with plain edges: a mid-side node stays on the studio's own
      // edge between the nodes the copies stand for.
      VyrQelStObject* own[2] = {static_cast<VyrQelStObject*>(edge->GetStartNode()->GetExported()),
                                static_cast<VyrQelStObject*>(edge->GetEndNode()->GetExported())};
      VyrQelStEdge* ownEdge = own[0] && own[1] ? VyrQelStEdge::Find(2, own, nullptr) : nullptr;
      if (ownEdge && (inner = ownEdge->GetInter()) != nullptr)
        segment.tags.push_back(static_cast<int>(studio->GetExternalTag(inner)));
    }
    // The curve runs along the chain, through the inner nodes.
    if (nodes.GetNumberOf() == 0)
      nodes.Add(chain[i]);
    // With the first node already in the list, an edge adds its inner node and its far end, so a
    // node shared by two edges is not entered twice.
    if (inner)
      nodes.Add(inner);
    nodes.Add(chain[i + 1]);
  }
  VyrQelTessCurve* curve = nullptr;
  if (FAILED(VyrQelExtIStPartition1D::BuildGeometry(nodes, curve)) || !curve)
    return VYR_FAIL("no curve is built through the chain's nodes");
  if (curve->GetNumberOfPoints() == 0)
  {
    curve->Release();
    return VYR_FAIL("the curve built through the chain has no points");
  }
  // The reference from BuildGeometry passes to the segment, and ClearDomains gives it back.
  segment.curve = curve;
  return S_OK;
}

// The loop from `start` to `end` (excluded) cut at its corner places into chains of nodes, each
// with its two corners; a loop without corner is one closed chain.
std::vector<std::vector<VyrQelStObject*>> CutLoop(const VyrQelStListOfObjects& nodes, int start, int end,
                                                  const std::vector<int>& corners)
{
  // Places 0 to 4 with corners at 1 and 3 give the chains 1 2 3 and 3 4 0 1, so neighbouring
  // chains share their corner.
  std::vector<std::vector<VyrQelStObject*>> chains;
  auto run = [&](int from, int to) {  // from `from` to `to` included, over the loop's end
    std::vector<VyrQelStObject*> chain;
    int p = from;
    for (;;)
    {
      chain.push_back(nodes[p]);
      // The size test lets a run that begins and ends at the same place go once round the loop
      // instead of stopping on its first node.
      if (p == to && chain.size() > 1)
        break;
      p = p + 1 < end ? p + 1 : start;
    }
    return chain;
  };
  if (end <= start)
    return chains;
  if (corners.empty())
  {
    chains.push_back(run(start, start));
    return chains;
  }
  for (std::size_t i = 0; i + 1 < corners.size(); ++i)
    chains.push_back(run(corners[i], corners[i + 1]));
  // The last chain runs over the loop's end. With a single corner it is the whole loop, beginning
  // and ending there.
  chains.push_back(run(corners.back(), corners.front()));
  return chains;
}
}  // namespace

VyrQelStudioPartitionManager::VyrQelStudioPartitionManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStudioPartitionManager");
}

VyrQelStudioPartitionManager::~VyrQelStudioPartitionManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStudioPartitionManager");
  if (_Studio)
    _Studio->Release();
  ClearDomains();
}

HRESULT VyrQelStudioPartitionManager::SetStudio(VyrIQelStudio* studio)
{
  // Cleared even when a studio is already held, in which case the new one is ignored.
  _Built = 0;
  if (_Studio)
    return S_FALSE;
  if (!studio)
    return E_FAIL;
  _Studio = studio;
  _Studio->AddRef();
  return S_OK;
}

HRESULT VyrQelStudioPartitionManager::Invalidate()
{
  if (!_Built)
    return S_FALSE;
  _Built = 0;
  return S_OK;
}

HRESULT VyrQelStudioPartitionManager::CreatePartitions()
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (_Built)
    return S_FALSE;
  // In this mode the studio's partitions are checked as they stand and nothing is rebuilt.
  if (_Mode == 0)
  {
    _Studio->Check(kCheckAll);
    _Built = 1;
    return S_OK;
  }
  return Build();
}

HRESULT VyrQelStudioPartitionManager::Remove()
{
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  _Built = 0;
  return S_OK;
}

VyrIQelStPartition* VyrQelStudioPartitionManager::GetPartition(unsigned int tag)
{
  return _Studio ? _Studio->GetPartition(tag) : nullptr;
}

// A Segment holds a bare curve pointer that its own copies would share, so the curves are released
// here, once, before the records go.
void VyrQelStudioPartitionManager::ClearDomains()
{
  for (Domain& domain : _Domains)
    for (Segment& segment : domain.segments)
      if (segment.curve)
        segment.curve->Release();
  _Domains.clear();
}

// The first half reads the studio and stores tags, coordinates and curves; the second removes the
// old partitions and makes new ones from those records. A studio without faces or domains gives
// S_OK with its old partitions still in place and the built flag not set.
HRESULT VyrQelStudioPartitionManager::Build()
{
  auto* studio = dynamic_cast<VyrQelStudioOfMesh*>(_Studio);
  if (!studio || !studio->GetMesh())
    return E_UNEXPECTED;
  ClearDomains();

  // A work studio of one face partition that holds every object of the managed studio.
  auto* host = new (std::nothrow) VyrObject("QelStudioOfStudio");
  if (!host)
    return E_OUTOFMEMORY;
  void* found = nullptr;
  const HRESULT queried = host->QueryInterface(IID_VyrIQelStudio, &found);
  // The query returned a reference of its own, so the host's can go before the result is tested.
  host->Release();
  if (FAILED(queried) || !found)
    return VYR_FAIL("the work studio's host object gives no studio");
  WorkStudio work(static_cast<VyrIQelStudio*>(found));
  VYR_TRY(work->Initialize(_Studio, nullptr));
  auto* face = new VyrQelExtIStPartition2D();
  HRESULT result = face->Initialize(work.get(), 0, nullptr, nullptr);
  // The use of face after this line relies on the work studio holding it once Initialize has
  // succeeded.
  face->Release();
  VYR_TRY(result);
  for (VyrIQelStPartition* p = _Studio->GetFirstPartition(); p; p = p->GetNext())
    VYR_TRY(face->ImportFromPartition(p));

  VyrIQelConnectivity* connectivity = _Studio->GetConnectivity(_Studio->GetElementOrder() >= 2 ? 2 : 1);
  if (!connectivity)
    return E_UNEXPECTED;
  const int perEdge = connectivity->GetNumberOfNodes();
  if (perEdge == 0 || !face->GetFirst(VyrQelStTypeFace))
    return S_OK;
  // The third node of a quadratic edge comes back as the edge's inner node, its ends as plain nodes.
  std::vector<int> edgeKinds(static_cast<std::size_t>(perEdge), 0);
  if (const int* kinds = connectivity->GetNodeKinds())
    edgeKinds.assign(kinds, kinds + perEdge);

  VyrQelStListOfObjects faces(10);
  int* rawStarts = nullptr;
  const int nbDomains = face->ComputeDomains(faces, rawStarts, 0);
  // Domain d owns the faces from rawStarts[d] up to, but not including, rawStarts[d + 1].
  const Starts domainStarts(rawStarts);
  if (nbDomains <= 0 || !rawStarts)
    return S_OK;

  // Every loop of every domain, end to end.
  VyrQelStListOfObjects loopNodes(100);
  std::vector<int> loopStarts;
  std::vector<int> loopsOfDomain;  // loops so far, after each domain
  _Domains.resize(static_cast<std::size_t>(nbDomains));
  for (int d = 0; d < nbDomains; ++d)
  {
    VyrQelStListOfObjects domainFaces(10);
    for (int i = rawStarts[d]; i < rawStarts[d + 1]; ++i)
    {
      domainFaces.Add(faces[i]);
      _Domains[static_cast<std::size_t>(d)].faces.push_back(static_cast<int>(work->GetExternalTag(faces[i])));
    }
    VyrQelStListOfObjects nodes(10);
    int nbLoops = 0;
    int* rawLoops = nullptr;
    VyrQelExtIStPartition2D::ComputeContours(face, domainFaces, nodes, nbLoops, rawLoops);
    const Starts loops(rawLoops);
    for (int l = 0; rawLoops && l < nbLoops; ++l)
    {
      // A loop starts at the node count reached so far, and one more entry after the last loop
      // closes its range: loops of 4 and 3 nodes give 0, 4, 7.
      loopStarts.push_back(loopNodes.GetNumberOf());
      for (int i = rawLoops[l]; i < rawLoops[l + 1]; ++i)
        loopNodes.Add(nodes[i]);
    }
    loopsOfDomain.push_back(static_cast<int>(loopStarts.size()));
  }
  loopStarts.push_back(loopNodes.GetNumberOf());

  // Corners: the nodes met at two or more places of the loops.
  std::unordered_map<const VyrQelStObject*, int> seen;
  // With the loops 1 2 3 4 and 3 5 6, node 3 is counted twice. Places 2 and 4 become corner
  // places, while the node enters the list of corners once.
  for (VyrQelStObject* node : loopNodes)
    ++seen[node];
  std::vector<int> cornerPlaces;
  std::vector<VyrQelStObject*> corners;
  for (int p = 0; p < loopNodes.GetNumberOf(); ++p)
    if (seen[loopNodes[p]] >= 2)
    {
      cornerPlaces.push_back(p);
      if (std::find(corners.begin(), corners.end(), loopNodes[p]) == corners.end())
        corners.push_back(loopNodes[p]);
    }
  struct Corner
  {
    double xyz[3];
    int tag;
  };
  std::vector<Corner> cornerData;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(corners))
  {
    // Tag and coordinates are copied out, since the work node is gone by the time the vertex is
    // made.
    Corner corner{{0.0, 0.0, 0.0}, static_cast<int>(work->GetExternalTag(node))};
    if (const double* xyz = node->GetCoordinates())
      std::copy(xyz, xyz + 3, corner.xyz);
    cornerData.push_back(corner);
  }

  // Each loop cut at its corners into segments.
  int domain = 0;
  for (std::size_t l = 0; l + 1 < loopStarts.size(); ++l)
  {
    // loopsOfDomain holds running totals: with 2 and 3, loops 0 and 1 belong to domain 0 and loop
    // 2 to domain 1. A domain without loops repeats the total before it and is stepped over.
    while (static_cast<int>(l) >= loopsOfDomain[static_cast<std::size_t>(domain)])
      ++domain;
    const int start = loopStarts[l];
    const int end = loopStarts[l + 1];
    std::vector<int> inside;
    for (int place : cornerPlaces)
      if (place >= start && place < end)
        inside.push_back(place);
    for (const std::vector<VyrQelStObject*>& chain : CutLoop(loopNodes, start, end, inside))
    {
      Segment segment;
      if (FAILED(BuildSegment(work.get(), _Studio, chain, perEdge, segment)))
        continue;
      // The end tags are set only for a loop with corners; the second half reads two zeros as a
      // closed curve.
      if (!inside.empty())
      {
        segment.first = static_cast<int>(work->GetExternalTag(chain.front()));
        segment.last = static_cast<int>(work->GetExternalTag(chain.back()));
      }
      _Domains[static_cast<std::size_t>(domain)].segments.push_back(std::move(segment));
    }
  }
  // From here on the stored records are read, and none of the work studio's objects.
  work.reset();

  // The old partitions go; the new ones stand on the same host entities.
  _Studio->ResetExportedEntities(0);
  while (VyrIQelStPartition* last = _Studio->GetLastPartition())
    VYR_TRY(last->Remove());

  std::map<int, VyrIQelStPartition*> vertexOfTag;
  for (const Corner& corner : cornerData)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    result = vertex->Initialize(_Studio, 0, nullptr, nullptr);
    vertex->Release();
    VYR_TRY(result);
    vertex->SetGeometry(corner.xyz, nullptr);
    VyrQelStListOfObjects created(1);
    VYR_TRY(studio->CreateNodesFromTag(vertex, 1, &corner.tag, created, nullptr, 2, 1));
    // Curves that meet at a corner find the same vertex through its tag.
    vertexOfTag[corner.tag] = vertex;
  }

  // Indexed by tag, so that finding the element of a face does not take a search through the mesh
  // domains.
  std::unordered_map<int, VyrQelElement*> elementOfTag;
  for (VyrQelMeshDomain* d = studio->GetMesh()->GetFirstDomain(); d; d = d->GetNext())
    for (VyrQelElement* element : d->GetElements())
      if (element)
        elementOfTag[element->GetTag()] = element;

  for (Domain& record : _Domains)
  {
    std::vector<VyrIQelStPartition*> sides;
    for (Segment& segment : record.segments)
    {
      auto* edge = new VyrQelExtIStPartition1D();
      edge->SetGeometry(segment.curve);
      edge->SetTag(++partitionTags);
      const bool closed = segment.first == 0 && segment.last == 0;
      // A tag without a vertex gives null here, and the curve is then initialised without ends,
      // like a closed one.
      VyrIQelStPartition* ends[2] = {closed ? nullptr : vertexOfTag[segment.first],
                                     closed ? nullptr : vertexOfTag[segment.last]};
      int orientations[2] = {-1, 1};
      result = closed || !ends[0] || !ends[1] ? edge->Initialize(_Studio, 0, nullptr, nullptr)
                                               : edge->Initialize(_Studio, 2, ends, orientations);
      edge->Release();
      VYR_TRY(result);
      sides.push_back(edge);
      // A group of perEdge tags makes one edge element: with 3 nodes per edge, 6 tags are read at
      // 0 and 3. The bound keeps the loop from reading past the last tag.
      for (std::size_t t = 0; t + static_cast<std::size_t>(perEdge) <= segment.tags.size();
           t += static_cast<std::size_t>(perEdge))
      {
        VyrQelStListOfObjects nodes(perEdge);
        VYR_TRY(studio->CreateNodesFromTag(edge, perEdge, &segment.tags[t], nodes, edgeKinds.data(), 2, 1));
        std::vector<VyrQelStNode*> edgeNodes;
        for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
          edgeNodes.push_back(node);
        VyrQelStObject* made = nullptr;
        VYR_TRY(edge->CreateObject(connectivity, perEdge, edgeNodes.data(), made, 1));
      }
    }
    auto* domainFace = new VyrQelExtIStPartition2D();
    domainFace->SetTag(++partitionTags);
    result = domainFace->Initialize(_Studio, static_cast<unsigned int>(sides.size()), sides.data(), nullptr);
    domainFace->Release();
    VYR_TRY(result);
    for (int tag : record.faces)
    {
      // A face tag that no mesh element carries is passed over.
      const auto element = elementOfTag.find(tag);
      VyrQelStObject* made = nullptr;
      if (element != elementOfTag.end())
        VYR_TRY(studio->CreateElement(domainFace, element->second, made, 1, 1, -1));
    }
    domainFace->LocateOnSupport(0);
  }

  _Studio->Check(kCheckAll);
  // Set last, so that after a failure on the way the next CreatePartitions runs Build again.
  _Built = 1;
  return S_OK;
}

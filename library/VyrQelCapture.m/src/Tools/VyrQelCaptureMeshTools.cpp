// The automatic capture of existing meshes along the edge partitions of a studio: the grid of the
// captured mesh edges, the chains of edge partitions with their capture data, the global maps that
// settle conflicts between chains, and the capture specs written from the results.
#include "VyrQelCaptureMeshTools.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathBox.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureResult.h"
#include "VyrQelCaptureSpecServices.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGrid.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfMeshPartServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshCaptureServices.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCaptureSpecAttributes.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAccess.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
using Attributes = VyrQelStCaptureSpecAttributes;

constexpr const char* kCaptureSpecType = "VyrQelStudioCaptureSpecObj";
constexpr double kGridInflation = 1.5;  // of the tolerance, around the support and the curve segments
constexpr int kGridCells = 27000;
constexpr double kInvalidDistanceRatio = 0.0075;  // of the mesh size


VyrQelStudioOfMesh* StudioOfMesh(VyrIQelStudio* studio)
{
  return studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
}


// The distance between a node and its location on a partition's support; `missing` without work point.
double LocatedDistance(VyrIQelStPartition* partition, VyrQelNode* node, double missing)
{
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
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition ? partition->GetFathers(n) : nullptr;
  return fathers && index < n ? fathers[index] : nullptr;
}

// The identifiers of mesh nodes and the record fields of element edges, for the specification attributes.
std::vector<int> NodeTags(int count, VyrQelNode* const* nodes)
{
  std::vector<int> tags;
  for (int i = 0; i < count; ++i)
    tags.push_back(nodes[i] ? nodes[i]->GetTag() : 0);
  return tags;
}
}  // namespace

void VyrQelCaptureResult::Reset()
{
  std::free(Orientations);
  std::free(Edges);
  std::free(Nodes);
  *this = VyrQelCaptureResult();
}

VyrQelCaptureMeshTools::VyrQelCaptureMeshTools(VyrIQelStudio* studio) : _Studio(studio)
{
  if (_Studio)
    _Studio->AddRef();
}

VyrQelCaptureMeshTools::~VyrQelCaptureMeshTools()
{
  Remove();
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
}

void VyrQelCaptureMeshTools::Remove()
{
  _Grid.reset();
  _MeshEdges.clear();
  _WorkNodeTable.reset();
  _WorkNodePartitions.reset();
  _GlobalCaptureNodeMap.reset();
  _GlobalCaptureVertexMap.reset();
  _GlobalCaptureEdgeMap.reset();
  _InvalidCaptureNodes.reset();
}

HRESULT VyrQelCaptureMeshTools::Initialize()
{
  if (!_Studio)
    return E_UNEXPECTED;
  _WorkNodeTable.reset(new (std::nothrow) VyrQelHashPTab(1, 80));
  _WorkNodePartitions.reset(new (std::nothrow) VyrQelStListOfPartitions(10));
  if (!_WorkNodeTable || !_WorkNodePartitions)
    return E_OUTOFMEMORY;
  _Studio->CreateListOfCreatedPartitions();
  return S_OK;
}

// Settings and passes ---------------------------------------------------------------------------

HRESULT VyrQelCaptureMeshTools::UpdateCaptureMeshAuto(double tolerance, int automatic, int captureMode,
                                                      int computeMode)
{
  if (automatic && tolerance < 0.0)
    return S_FALSE;
  const int capture = automatic && tolerance != 0.0 ? 1 : 0;
  const bool keep = automatic && automatic == _MeshCaptureAuto && tolerance == _CaptureTolerance &&
                    captureMode == _CaptureMode;
  _MeshCaptureAuto = automatic;
  _CaptureTolerance = tolerance;
  _CaptureMode = static_cast<VyrQelStCaptureSpecMode>(captureMode);
  return CaptureMeshAuto(capture, keep ? 0 : 1, computeMode);
}

HRESULT VyrQelCaptureMeshTools::CaptureMeshAuto(int capture, int resetGrid, int computeMode)
{
  if (!_Studio)
    return E_UNEXPECTED;
  _ComputeMode = computeMode;
  HRESULT result = S_OK;
  if (_ComputeMode != 1)
  {
    result = DeleteCaptureMeshAuto();
    if (FAILED(result))
      return result;
  }
  if (resetGrid)
    DeleteGrid();
  if (!capture)
    return result;
  if (!_Grid)
  {
    GetOrCreateGrid(_CaptureTolerance, _Studio->GetGeomSupport());
    if (!_Grid)
      return VYR_FAIL("no capture grid could be made");
  }
  const double start = VyrQelTimer(0);
  result = ComputeCaptureMeshAuto();
  if (VyrQelTraceServices::_Perfo)
    VyrQelTraceServices::_Perfo->TraPrint("Temps pour le CaptureMeshAuto                     %.1f\n",
                                          VyrQelTimer(0) - start);
  return result;
}

HRESULT VyrQelCaptureMeshTools::ComputeCaptureMeshAuto()
{
  if (!_Grid)
    return E_UNEXPECTED;
  if (_Grid->IsEmpty())
  {
    VYR_TRY(ComputeAllMeshEdges());
    VYR_TRY(InsertObjectInGrid(0));
  }
  int count = 0;
  VyrQelCaptureData** data = nullptr;
  HRESULT result = CreateAllCaptureData(_ComputeMode, count, data);
  if (SUCCEEDED(result))
    result = CreateAllCaptureSpecs(count, data, _CaptureTolerance, _CaptureMode);
  for (int i = 0; i < count; ++i)
    delete data[i];
  delete[] data;
  return result;
}

HRESULT VyrQelCaptureMeshTools::DeleteCaptureMeshAuto()
{
  VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
  if (!manager)
    return E_FAIL;
  VyrQelList<VyrIQelStSpec> specs;
  manager->GetSpecs(specs, kCaptureSpecType);
  for (VyrIQelStSpec* spec : specs)
  {
    if (!spec)
      break;
    // A capture the host's user laid on the part is not one of the automatic pass: it stays.
    if (VyrQelStSpecsManager::IsLocalSpecification(spec))
      continue;
    VYR_TRY(manager->UnRegisterSpec(spec, 0, 0));
  }
  return S_OK;
}

// Grid of the mesh edges ------------------------------------------------------------------------

HRESULT VyrQelCaptureMeshTools::DefineGrid(double tolerance, int mode, VyrQelTessSupport* support)
{
  if (mode != 1 || !support)
    return VYR_FAIL("the grid mode is not 1 or there is no support");
  VyrMathBox box = support->Get3DBoundingBox(0);
  if (box.IsEmpty())
    return VYR_FAIL("the support has an empty bounding box");
  box.Inflate(kGridInflation * tolerance);
  double limits[6];
  box.GetLimits(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);
  double sizes[3] = {tolerance, tolerance, tolerance};
  _Grid.reset(new (std::nothrow) VyrQelGrid(limits, sizes, kGridCells));
  return _Grid ? S_OK : E_OUTOFMEMORY;
}

HRESULT VyrQelCaptureMeshTools::GetOrCreateGrid(double tolerance, VyrQelTessSupport* support)
{
  if (_Grid)
    return S_OK;
  return DefineGrid(tolerance, 1, support);
}

void VyrQelCaptureMeshTools::DeleteGrid()
{
  _Grid.reset();
}

HRESULT VyrQelCaptureMeshTools::GetCapturedMeshParts(VyrIQelMeshPartPrivate* part, VyrQelListOfMeshPart& parts)
{
  if (!part)
    return VYR_FAIL("no mesh part");
  VyrQelListOfPath* paths = nullptr;
  if (FAILED(part->GetCapturedMeshParts(paths)))
    return VYR_FAIL("the mesh part gives no captured mesh parts");
  const std::unique_ptr<VyrQelListOfPath> owned(paths);
  if (!paths)
    return S_OK;
  for (int i = 1; i <= paths->Size(); ++i)
  {
    VyrQelListOfPath one;
    one.Append((*paths)[i]);
    const int before = parts.Size();
    VyrQelListOfMeshPartServices::Append(one, parts);
    if (parts.Size() == before)
    {
      auto* error = new VyrQelError("SurfaceMeshERR_0013", "VyrQelMeshersError");
      error->SetInformationOnErrorType(3);
      error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(part->GetMeshPart()));
      error->Register(part->GetMeshPart());
      error->Release();
      return parts.Size() == 0 ? S_FALSE : S_OK;
    }
  }
  return S_OK;
}

HRESULT VyrQelCaptureMeshTools::ComputeAllMeshEdges()
{
  VyrQelStudioOfMesh* studio = StudioOfMesh(_Studio);
  VyrIQelMeshPartPrivate* part = studio ? studio->GetMeshPart() : nullptr;
  if (!part)
    return VYR_FAIL("the studio has no mesh part");
  _MeshEdges.clear();
  VyrQelListOfMeshPart parts;
  const HRESULT listed = GetCapturedMeshParts(part, parts);
  if (FAILED(listed))
    return VYR_FAIL("the captured mesh parts could not be listed");
  if (listed == S_FALSE || parts.IsEmpty())
    return S_OK;
  std::vector<VyrIQelMeshPart*> sources(parts.begin(), parts.end());
  int count = 0;
  VyrQelEdge* edges = nullptr;
  VyrQelMeshCaptureServices::GetMeshEdgesByProximity(part->GetMeshPart(), 0.0, 0, nullptr,
                                                     static_cast<int>(sources.size()), sources.data(), count, edges, 1);
  _MeshEdges.assign(edges, edges + count);
  std::free(edges);
  return S_OK;
}

HRESULT VyrQelCaptureMeshTools::InsertObjectInGrid(int)
{
  if (!_Grid)
    return E_FAIL;
  for (VyrQelEdge& edge : _MeshEdges)
  {
    VyrQelNode* first = nullptr;
    VyrQelNode* last = nullptr;
    if (!edge.GetElement() || !edge.GetElement()->GetConnectivity() ||
        !VyrQelCaptureSpecServices::EdgeEnds(edge, first, last))
      continue;
    const double* a = first->GetCoordinates();
    const double* b = last->GetCoordinates();
    const float box[6] = {static_cast<float>(std::min(a[0], b[0])), static_cast<float>(std::min(a[1], b[1])),
                          static_cast<float>(std::min(a[2], b[2])), static_cast<float>(std::max(a[0], b[0])),
                          static_cast<float>(std::max(a[1], b[1])), static_cast<float>(std::max(a[2], b[2]))};
    _Grid->InsertObject(&edge, box);
  }
  _Grid->SetNotEmpty();
  return S_OK;
}

HRESULT VyrQelCaptureMeshTools::DeleteMeshEdge(int index)
{
  if (index < 0 || index >= static_cast<int>(_MeshEdges.size()))
    return E_INVALIDARG;
  if (_Grid)
  {
    VyrQelNode* first = nullptr;
    VyrQelNode* last = nullptr;
    if (VyrQelCaptureSpecServices::EdgeEnds(_MeshEdges[index], first, last))
    {
      const double* a = first->GetCoordinates();
      const double* b = last->GetCoordinates();
      const float box[6] = {static_cast<float>(std::min(a[0], b[0])), static_cast<float>(std::min(a[1], b[1])),
                            static_cast<float>(std::min(a[2], b[2])), static_cast<float>(std::max(a[0], b[0])),
                            static_cast<float>(std::max(a[1], b[1])), static_cast<float>(std::max(a[2], b[2]))};
      _Grid->RemoveObject(&_MeshEdges[index], box);
    }
  }
  _MeshEdges[index] = VyrQelEdge();
  return S_OK;
}

// Candidates and chains -------------------------------------------------------------------------

HRESULT VyrQelCaptureMeshTools::GetCandidatePartitions(VyrQelStListOfPartitions& partitions, int onlyCreated)
{
  if (!_Studio)
    return E_UNEXPECTED;
  auto candidate = [](VyrIQelStPartition* partition) {
    if (!partition || partition->GetDimension() != 1)
      return false;
    VyrIQelStSpec* spec = partition->GetActiveSpec();
    return !spec || spec->IsExclusivePartition(partition) == 0;
  };
  if (!onlyCreated)
  {
    for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
      if (candidate(partition))
        partitions.Add(partition);
  }
  else if (VyrRawCollint* created = _Studio->GetListOfCreatedPartitions())
  {
    for (int i = 1; i <= created->Size(); ++i)
      if (VyrIQelStPartition* partition = _Studio->GetPartition(static_cast<unsigned int>((*created)[i]));
          candidate(partition))
        partitions.Add(partition);
  }
  if (VyrRawCollint* created = _Studio->GetListOfCreatedPartitions())
    created->RemoveAll();
  return S_OK;
}

HRESULT VyrQelCaptureMeshTools::WalkChain(const VyrQelStListOfPartitions& chain, std::vector<VyrQelTessCurve*>& curves,
                                          std::vector<unsigned int>& tags, std::vector<int>& orientations,
                                          short& closed)
{
  closed = 0;
  const int n = chain.GetNumberOf();
  if (n == 0)
    return E_UNEXPECTED;
  VyrIQelStPartition* first = chain[0];
  if (!first)
    return E_UNEXPECTED;
  VyrIQelStPartition* start = Father(first, 0);
  if (n > 1 && start && chain[1] && chain[1]->IsAFather(start))
    start = Father(first, 1);
  VyrIQelStPartition* current = start;
  for (VyrIQelStPartition* partition : chain)
  {
    auto* edge = partition ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr;
    VyrQelTessCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve)
      return E_UNEXPECTED;
    int orientation = 1;
    if (partition->GetNumberOfFathers() > 0)
    {
      orientation = Father(partition, 0) == current ? 1 : -1;
      current = orientation == 1 ? Father(partition, 1) : Father(partition, 0);
    }
    else
      current = nullptr;
    curves.push_back(curve);
    tags.push_back(partition->GetTag());
    orientations.push_back(orientation);
  }
  // A chain without vertices (one closed edge) ends where it starts as well.
  closed = start == current ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelCaptureMeshTools::CreateAllCaptureData(int computeMode, int& count, VyrQelCaptureData**& data)
{
  count = 0;
  data = nullptr;
  if (!_Studio)
    return VYR_FAIL("the capture tools have no studio");
  int nbChains = 0;
  VyrQelStListOfPartitions** chains = nullptr;
  HRESULT result = VyrQelTopAccess::ComputeSupportPartitions(_Studio, computeMode, nbChains, chains);
  if (FAILED(result))
    return result;
  auto freeChains = [&]() {
    for (int i = 0; i < nbChains; ++i)
      delete chains[i];
    delete[] chains;
  };
  if (nbChains == 0)
  {
    freeChains();
    return S_OK;
  }
  data = new (std::nothrow) VyrQelCaptureData*[nbChains]();
  if (!data)
  {
    freeChains();
    return E_OUTOFMEMORY;
  }
  result = S_OK;
  for (int i = 0; i < nbChains && SUCCEEDED(result); ++i)
  {
    if (!chains[i])
      continue;
    std::vector<VyrQelTessCurve*> curves;
    std::vector<unsigned int> tags;
    std::vector<int> orientations;
    short closed = 0;
    result = WalkChain(*chains[i], curves, tags, orientations, closed);
    if (FAILED(result))
      break;
    VyrQelCaptureData* created = nullptr;
    result = CreateCaptureData(created, curves.data(), tags.data(), static_cast<int>(curves.size()),
                               orientations.data(), closed);
    if (created)
      data[count++] = created;
  }
  if (FAILED(result))
  {
    for (int i = 0; i < count; ++i)
      delete data[i];
    delete[] data;
    data = nullptr;
    count = 0;
  }
  freeChains();
  return result;
}

HRESULT VyrQelCaptureMeshTools::CreateCaptureData(VyrQelCaptureData*& data, VyrQelTessCurve* const* curves,
                                                  const unsigned int* tags, int count, const int* orientations,
                                                  short closed)
{
  data = new (std::nothrow) VyrQelCaptureData(curves, tags, count, orientations, closed);
  if (!data)
    return E_OUTOFMEMORY;
  data->SetAutomatic(1);
  if (!_Grid)
    return S_OK;
  const int total = static_cast<int>(_MeshEdges.size());
  std::vector<VyrQelEdge> found;
  const double margin = kGridInflation * _CaptureTolerance;
  for (int c = 0; c < count; ++c)
  {
    VyrQelTessCurve* curve = curves[c];
    if (!curve)
      continue;
    const float* xyz = curve->GetCoordinates();
    for (int i = 0; i + 1 < curve->GetNumberOfPoints(); ++i)
    {
      double box[6];
      for (int k = 0; k < 3; ++k)
      {
        box[k] = std::min(xyz[3 * i + k], xyz[3 * i + 3 + k]) - margin;
        box[k + 3] = std::max(xyz[3 * i + k], xyz[3 * i + 3 + k]) + margin;
      }
      int n = 0;
      void** objects = nullptr;
      _Grid->GetNeighborObjects(box, n, objects);
      for (int k = 0; k < n; ++k)
        if (objects[k])
          found.push_back(*static_cast<VyrQelEdge*>(objects[k]));
      std::free(objects);
      if (static_cast<int>(found.size()) >= total && total > 0)
      {
        int kept = static_cast<int>(found.size());
        VyrQelMeshModelServices::RemoveDuplicates(kept, found.data());
        found.resize(kept);
      }
    }
  }
  int kept = static_cast<int>(found.size());
  if (kept > 0)
    VyrQelMeshModelServices::RemoveDuplicates(kept, found.data());
  std::vector<VyrQelEdge*> records;
  for (int i = 0; i < kept; ++i)
    if (auto* record = new (std::nothrow) VyrQelEdge(found[i]))
      records.push_back(record);
    else
    {
      for (VyrQelEdge* made : records)
        delete made;
      return S_OK;
    }
  auto* owned = static_cast<VyrQelEdge**>(std::malloc(sizeof(VyrQelEdge*) * (records.empty() ? 1 : records.size())));
  if (!owned)
  {
    for (VyrQelEdge* made : records)
      delete made;
    return S_OK;
  }
  std::copy(records.begin(), records.end(), owned);
  return data->SetLinkMeshEdges(static_cast<int>(records.size()), owned);
}

// Global capture maps ---------------------------------------------------------------------------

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
  BuildInvalidCaptureNode(kInvalidDistanceRatio * _Studio->GetMeshSize());
  return S_OK;
}

HRESULT VyrQelCaptureMeshTools::BuildGlobalCaptureMap(VyrQelCaptureData* data)
{
  if (!data || !_Studio)
    return E_FAIL;
  if (data->GetNumberOfCurves() == 0)
    return S_OK;
  enum Kind
  {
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
    if (FAILED(data->GetCapturedMesh(k, _Studio, nbEdges, edges, orientations, nbNodes, nodes, ends, distances)))
      continue;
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
      if (!element || element->GetTag() == 0 || edges[e].GetLocalNumber() < 0)
        continue;
      const EdgeKey key(element->GetTag(), edges[e].GetLocalNumber());
      auto [found, added] = _GlobalCaptureEdgeMap->emplace(key, partition->GetTag());
      if (added || found->second == partition->GetTag())
        continue;
      // Two chains claim the edge: the curve that passes closer to its middle keeps it.
      double middle[3];
      for (int c = 0; c < 3; ++c)
        middle[c] = 0.5 * (first->GetCoordinates()[c] + last->GetCoordinates()[c]);
      auto distanceTo = [&](VyrIQelStPartition* owner) {
        auto* edgeImpl = owner ? dynamic_cast<VyrQelExtIStPartition1D*>(owner->GetImpl()) : nullptr;
        if (!edgeImpl || !edgeImpl->GetCurve())
          return std::numeric_limits<double>::max();
        double closest[3];
        double s = 0.0;
        double d = 0.0;
        edgeImpl->GetCurve()->ClosestPoint(middle, closest, s, d);
        return d;
      };
      if (curve && distanceTo(partition) < distanceTo(_Studio->GetPartition(found->second)))
        found->second = partition->GetTag();
    }
    for (int i = 0; i < nbNodes; ++i)
      enter(nodes[i], partition, InternalNode);
    std::free(edges);
    std::free(orientations);
    std::free(nodes);
  }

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
    if (!holder && !held)
      wins = true;
    else if (holder && holder != partition)
    {
      const double mine = LocatedDistance(partition, node, 0.0);
      const double theirs = LocatedDistance(holder, node, std::numeric_limits<double>::max());
      const bool holderIsVertex = holder->GetDimension() == 0;
      if (local.kind == VertexNode)
        wins = !holderIsVertex || theirs > mine;
      else
        wins = theirs > mine && !(local.kind == InternalNode && holderIsVertex);
    }
    if (held && held != node && !wins)
    {
      VyrQelPointOnSupport* point = partition->GetWorkPoint();
      if (point)
        wins = LocatedDistance(partition, node, std::numeric_limits<double>::max()) <
               LocatedDistance(partition, held, std::numeric_limits<double>::max());
    }
    if (!wins)
      continue;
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
      const VyrMallocPtr<VyrQelEdge[]> ownedEdges(edges);
      const VyrMallocPtr<VyrQelNode*[]> ownedNodes(nodes);
      const VyrMallocPtr<int[]> ownedOrientations(orientations);
      if (FAILED(captured) || (nbEdges == 0 && nbNodes == 0 && !firstNode && !lastNode))
        continue;
      VyrIQelStSpec* spec = nullptr;
      VYR_TRY(manager->CreateSpec(kCaptureSpecType, spec));
      const std::unique_ptr<VyrIQelStSpec, void (*)(VyrIQelStSpec*)> release(
          spec, [](VyrIQelStSpec* s) { s->Release(); });
      spec->SetImpactMode(1);
      VYR_TRY(InitializeStCapture(spec, edge, first, firstNode, last, lastNode, nbEdges, edges, orientations, nbNodes,
                                  nodes, meshSize, tolerance, captureMode));
      int conflicts = 0;
      VYR_TRY(manager->ComputeCompatibility(spec, conflicts));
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
  if (result.LastNode && withFathers && result.LastVertex != result.FirstVertex)
  {
    lastNode = result.LastNode;
    extremities.Add(result.LastVertex);
  }
  spec->SetLocalSpecification(Attributes::Extremities, extremities);
  std::vector<int> orientations;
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
  if (nbEdges > 0 || nbNodes > 0)
    partitions.Add(edge);
  VyrQelNode* writtenFirst = nullptr;
  VyrQelNode* writtenLast = nullptr;
  if (firstNode && withFathers)
  {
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
  count = 0;
  results = nullptr;
  if (edges.GetNumberOf() == 0)
    return E_UNEXPECTED;
  std::vector<VyrQelTessCurve*> curves;
  std::vector<unsigned int> tags;
  std::vector<int> orientations;
  short closed = 0;
  VYR_TRY(WalkChain(edges, curves, tags, orientations, closed));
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
  VYR_TRY(data->ComputeLinkMeshEdges(part->GetMeshPart(), tolerance, 0, static_cast<int>(sources.size()),
                                     sources.data()));
  data->SetMeshSize(meshSize);
  data->Compute(tolerance, 0);

  results = new (std::nothrow) VyrQelCaptureResult[curves.size()];
  if (!results)
    return E_OUTOFMEMORY;
  HRESULT result = S_OK;
  for (int k = 0; k < data->GetNumberOfCurves(); ++k)
  {
    VyrQelCaptureResult& captured = results[count];
    int* edgeOrientations = nullptr;
    result = GetCapturedMesh(data.get(), k, captured.Edge, captured.FirstVertex, captured.FirstNode,
                             captured.LastVertex, captured.LastNode, captured.NbEdges, captured.Edges,
                             captured.NbNodes, captured.Nodes, edgeOrientations, captureMode);
    if (FAILED(result))
    {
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
    for (int i = 0; i <= count && i < static_cast<int>(curves.size()); ++i)
      results[i].Reset();
    delete[] results;
    results = nullptr;
    count = 0;
  }
  return result;
}

// The automatic capture of existing meshes along the edge partitions of a studio: the grid of the
// captured mesh edges and the chains of edge partitions with their capture data. The global maps
// and the capture specs written from the results are in VyrQelCaptureMeshToolsSpecs.cpp.
#include "VyrQelCaptureMeshTools.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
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

constexpr const char* kCaptureSpecType = "VyrQelStudioCaptureSpecObj";
// With a tolerance of 2, boxes grow by 3 on each side. The grid limits and the search boxes share
// this factor.
constexpr double kGridInflation = 1.5;  // of the tolerance, around the support and the curve segments
constexpr int kGridCells = 27000;

VyrQelStudioOfMesh* StudioOfMesh(VyrIQelStudio* studio)
{
  return studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
}

// Yields null for a null partition or an index past its fathers, so callers can compare the
// results without checking the count first.
VyrIQelStPartition* Father(VyrIQelStPartition* partition, unsigned int index)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition ? partition->GetFathers(n) : nullptr;
  return fathers && index < n ? fathers[index] : nullptr;
}

}  // namespace

// The arrays are released with free, so whoever fills a result must allocate them with malloc, not
// new.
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

// The tables and the grid go first, while the reference taken on the studio in the constructor is
// still held.
VyrQelCaptureMeshTools::~VyrQelCaptureMeshTools()
{
  Remove();
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
}

void VyrQelCaptureMeshTools::Remove()
{
  // The grid stores pointers to the elements of _MeshEdges, so it has to go before the vector is
  // cleared.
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
  // The two containers work as a pair: the index of a node in the table is the index of its
  // partition in the list. The consistency checks fail until both exist.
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
  // A negative tolerance in automatic mode is refused before any setting changes, so the previous
  // capture and its grid stay as they were.
  if (automatic && tolerance < 0.0)
    return S_FALSE;
  // A zero tolerance, or automatic off, runs the pass without capturing: earlier automatic specs
  // are still removed, unless the compute mode is 1.
  const int capture = automatic && tolerance != 0.0 ? 1 : 0;
  // The comparison must come before the members are overwritten below. The grid is kept only for
  // unchanged settings, since its cells are sized by the tolerance: going from 1.0 to 2.0 forces a
  // new one.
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
  // Compute mode 1 adds to the captures already registered; the other modes start by removing the
  // automatic ones.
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
    // The returned status is not needed, because a failure leaves _Grid null and the next test
    // catches it.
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

// Fills the grid on first use, then builds one capture data per chain of edge partitions and has
// the specs written from them. InsertObjectInGrid marks the grid as not empty even when no mesh
// edge was found, so later passes on the same grid do not list the mesh edges again.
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
  // The capture data live for this pass alone and are deleted on success and failure alike, so a
  // spec must not keep a pointer to one. After a failed creation count is 0 and data is null,
  // which makes this clean-up do nothing.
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
  // The specs are gathered in a separate list first, so unregistering them does not disturb the
  // walk over the manager's own records.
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
  // The box grows before its limits are read, so that mesh edges lying slightly outside the
  // support still fall within the grid.
  box.Inflate(kGridInflation * tolerance);
  double limits[6];
  // The arguments are crossed on purpose: limits holds the three minima, then the three maxima,
  // the same layout as the boxes given to InsertObject and GetNeighborObjects.
  box.GetLimits(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);
  double sizes[3] = {tolerance, tolerance, tolerance};
  _Grid.reset(new (std::nothrow) VyrQelGrid(limits, sizes, kGridCells));
  return _Grid ? S_OK : E_OUTOFMEMORY;
}

HRESULT VyrQelCaptureMeshTools::GetOrCreateGrid(double tolerance, VyrQelTessSupport* support)
{
  // An existing grid is returned whatever tolerance is passed. A caller that changes the tolerance
  // has to call DeleteGrid first, as CaptureMeshAuto does when asked to reset.
  if (_Grid)
    return S_OK;
  return DefineGrid(tolerance, 1, support);
}

void VyrQelCaptureMeshTools::DeleteGrid()
{
  _Grid.reset();
}

// Turns the captured paths of a part into mesh parts, appended to the caller's list. A path that
// adds nothing registers an error on the part and ends the walk: the result is then S_FALSE if the
// list is still empty, or S_OK with the parts gathered so far.
HRESULT VyrQelCaptureMeshTools::GetCapturedMeshParts(VyrIQelMeshPartPrivate* part, VyrQelListOfMeshPart& parts)
{
  if (!part)
    return VYR_FAIL("no mesh part");
  VyrQelListOfPath* paths = nullptr;
  if (FAILED(part->GetCapturedMeshParts(paths)))
    return VYR_FAIL("the mesh part gives no captured mesh parts");
  // The path list is handed over by the call above, and this pointer frees it on each return
  // below.
  const std::unique_ptr<VyrQelListOfPath> owned(paths);
  if (!paths)
    return S_OK;
  for (int i = 1; i <= paths->Size(); ++i)
  {
    // Paths are appended one at a time so that comparing the list size before and after tells
    // whether this very path gave a part.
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
  // No captured part is a normal case: _MeshEdges stays empty and the pass goes on without
  // candidates.
  if (listed == S_FALSE || parts.IsEmpty())
    return S_OK;
  std::vector<VyrIQelMeshPart*> sources(parts.begin(), parts.end());
  int count = 0;
  VyrQelEdge* edges = nullptr;
  VyrQelMeshCaptureServices::GetMeshEdgesByProximity(part->GetMeshPart(), 0.0, 0, nullptr,
                                                     static_cast<int>(sources.size()), sources.data(), count, edges, 1);
  // The edges are copied into the member before the service's array is freed. Once the grid is
  // filled, this vector must not grow or shrink, because the grid points at its elements.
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
    // Edges without an element or connectivity are passed over, and so are edges for which
    // EdgeEnds finds fewer than two nodes.
    if (!edge.GetElement() || !edge.GetElement()->GetConnectivity() ||
        !VyrQelCaptureSpecServices::EdgeEnds(edge, first, last))
      continue;
    const double* a = first->GetCoordinates();
    const double* b = last->GetCoordinates();
    // Minima first, then maxima: ends (0, 5, 1) and (3, 2, 1) give {0, 2, 1, 3, 5, 1}.
    const float box[6] = {static_cast<float>(std::min(a[0], b[0])), static_cast<float>(std::min(a[1], b[1])),
                          static_cast<float>(std::min(a[2], b[2])), static_cast<float>(std::max(a[0], b[0])),
                          static_cast<float>(std::max(a[1], b[1])), static_cast<float>(std::max(a[2], b[2]))};
    _Grid->InsertObject(&edge, box);
  }
  _Grid->SetNotEmpty();
  return S_OK;
}

// Takes one mesh edge out of the capture. Its slot is blanked, not erased, since erasing would
// shift the later edges and break both their indices and the pointers held by the grid.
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
      // The box is computed exactly as at insertion, so that removal addresses the same region of
      // the grid. This needs the nodes of the edge, hence the blanking comes last.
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
  // A candidate is an edge partition, of dimension 1, that is free or whose active spec does not
  // claim it exclusively.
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
    // This list counts from 1 and holds partition tags, which the studio resolves; a tag that no
    // longer gives a partition is dropped by the candidate test.
    for (int i = 1; i <= created->Size(); ++i)
      if (VyrIQelStPartition* partition = _Studio->GetPartition(static_cast<unsigned int>((*created)[i]));
          candidate(partition))
        partitions.Add(partition);
  }
  // Emptied in both modes, so the next call limited to created partitions sees just those made
  // after this one.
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
  // The walk starts at the vertex of the first partition that the second does not share. For edges
  // (B, A) and (B, C), B is shared, so the start is A; the orientations come out as -1 and 1, and
  // the walk ends at C, so the chain is open.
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
      // A partition is forward when its first father is the vertex reached so far; otherwise it is
      // taken as reversed and the walk continues from its first father.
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

// Builds one capture data for each chain that is not null, so count can be smaller than the number
// of chains. On success the caller owns the array and its entries; on failure they are destroyed
// here and the outputs are null and zero. The chains themselves are freed here in both cases.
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
    // Stored even if the call failed after allocating it, so that the failure branch below deletes
    // it with the others.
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
  // Without a grid the capture data is still valid; it simply has no linked mesh edges.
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
    // One search per curve segment keeps the boxes tight around a bent curve, where one box for
    // the whole curve would bring in many distant edges.
    for (int i = 0; i + 1 < curve->GetNumberOfPoints(); ++i)
    {
      double box[6];
      for (int k = 0; k < 3; ++k)
      {
        // For a segment running from x = 10 to x = 4 with a tolerance of 2, the margin is 3 and
        // the box spans 1 to 13.
        box[k] = std::min(xyz[3 * i + k], xyz[3 * i + 3 + k]) - margin;
        box[k + 3] = std::max(xyz[3 * i + k], xyz[3 * i + 3 + k]) + margin;
      }
      int n = 0;
      void** objects = nullptr;
      _Grid->GetNeighborObjects(box, n, objects);
      for (int k = 0; k < n; ++k)
        if (objects[k])
          found.push_back(*static_cast<VyrQelEdge*>(objects[k]));
      // The array of pointers is freed, not the objects: they belong to _MeshEdges and were copied
      // into found.
      std::free(objects);
      // Neighbouring segments find the same mesh edges again. With 100 mesh edges, reaching 100
      // entries triggers a purge, which keeps the list from growing with the number of segments.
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
  // The records are heap copies, independent of _MeshEdges. Running out of memory here drops the
  // links and still returns S_OK, leaving the capture data without mesh edges.
  for (int i = 0; i < kept; ++i)
    if (auto* record = new (std::nothrow) VyrQelEdge(found[i]))
      records.push_back(record);
    else
    {
      for (VyrQelEdge* made : records)
        delete made;
      return S_OK;
    }
  // At least one slot is requested, because malloc of zero bytes may return null and would look
  // like a lack of memory.
  auto* owned = static_cast<VyrQelEdge**>(std::malloc(sizeof(VyrQelEdge*) * (records.empty() ? 1 : records.size())));
  if (!owned)
  {
    for (VyrQelEdge* made : records)
      delete made;
    return S_OK;
  }
  std::copy(records.begin(), records.end(), owned);
  // The array and its records pass to the capture data; nothing here frees them afterwards.
  return data->SetLinkMeshEdges(static_cast<int>(records.size()), owned);
}

// Global capture maps ---------------------------------------------------------------------------

// The studio's boundary mesh of a face partition: its boundary nodes contour by contour with their
// places on the support, the nodes of its vertices, and the layers asked for around its holes.
#include "VyrQelStudioBoundaryMesh.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <memory>
#include <new>

// Keeps flat tables of a face partition's boundary: nodes, their points on the support, contour
// sizes, node indices and layer sizes. They are filled either by Compute, which needs a studio
// first and reads everything from the partition behind a tag, or by the Set methods, which copy
// the caller's arrays. The getters hand out pointers into these tables, so they last only until
// the next Compute, Reset or setter that refills them. The studio is held by a counted reference,
// the partition and the nodes by plain pointers.
VYR_DEFINE_CLASS(VyrQelStudioBoundaryMesh, VyrIQelBoundaryMesh);

namespace
{
constexpr const char* kClassName = "VyrQelStudioBoundaryMesh";

// The spec is judged by the class of its implementation, under any of three names. A missing spec
// or one without an implementation is not a hole.
bool IsHoleSpec(VyrIQelStSpec* spec)
{
  const VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
  if (!implementation)
    return false;
  for (const char* kind : {"VyrQelStudioHoleSpec", "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory"})
    if (implementation->IsAKindOf(kind))
      return true;
  return false;
}

// A copy of a point on the support: its location, then its coordinates.
VyrQel2DPointOnSupport CopyOf(const VyrQelPointOnSupport* point)
{
  VyrQel2DPointOnSupport copy;
  copy.CopyLocation(point, 1);
  copy.SetCoordinates(point->GetCoordinates());
  return copy;
}
}  // namespace

VyrQelStudioBoundaryMesh::VyrQelStudioBoundaryMesh()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelStudioBoundaryMesh::~VyrQelStudioBoundaryMesh()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  FreeTables();
}

// Returns the object to its empty state but keeps the studio, so Compute can start from here. The
// partition pointer is just dropped, as no reference was taken on it.
void VyrQelStudioBoundaryMesh::FreeTables()
{
  _ContourLayerSizes.clear();
  _NodeLayerSizes.clear();
  _Nodes.clear();
  _Points.clear();
  _NodeIndices.clear();
  _ContourNbNodes.clear();
  _ContourNbLayers.clear();
  _NodeNbLayers.clear();
  _Partition = nullptr;
  _NbContours = 0;
  _NbNodes = 0;
  _NbNodeIndices = 0;
}

// Reserves kMaxLayers sizes per contour, whatever number is used, so contour k starts at
// kMaxLayers * k. _NbContours must be set before the call.
void VyrQelStudioBoundaryMesh::ZeroContourLayers()
{
  _ContourNbLayers.assign(static_cast<std::size_t>(_NbContours), 0);
  _ContourLayerSizes.assign(static_cast<std::size_t>(kMaxLayers * _NbContours), 0.0);
}

HRESULT VyrQelStudioBoundaryMesh::SetStudio(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  // The reference is added before the old one is released, because the same studio may be set
  // again.
  studio->AddRef();
  if (_Studio)
    _Studio->Release();
  _Studio = studio;
  return S_OK;
}

HRESULT VyrQelStudioBoundaryMesh::Reset()
{
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  FreeTables();
  return S_OK;
}

HRESULT VyrQelStudioBoundaryMesh::Compute(unsigned tag, int& status)
{
  status = 0;
  // Earlier results go before the studio is checked, so a failed call never leaves the tables of a
  // previous face.
  FreeTables();
  if (!_Studio)
    return E_UNEXPECTED;
  VyrIQelStPartition* face = _Studio->GetPartition(tag);
  // The cast turns away a face partition of another implementation, which has no
  // ComputeBoundaryComposition to call.
  auto* surface = dynamic_cast<VyrQelExtIStPartition2D*>(face);
  if (!face || face->GetDimension() != 2 || !surface)
    return VYR_FAIL("the tag names no face partition of ours");
  _Partition = face;

  // The boundary nodes contour by contour, and the contours' sizes from their edges.
  VyrQelStListOfObjects boundary;
  VyrQelStListOfObjects edges;
  int loops = 0;
  int edgeLoops = 0;
  int* starts = nullptr;
  int* edgeStarts = nullptr;
  const HRESULT nodesFound = surface->ComputeBoundaryComposition(VyrQelStTypeNode, boundary, loops, starts);
  // The array is put under ownership before the result is tested, so it is freed even when the
  // call failed after allocating it.
  const std::unique_ptr<int[]> ownedStarts(starts);
  VYR_TRY(nodesFound);
  const HRESULT edgesFound = surface->ComputeBoundaryComposition(VyrQelStTypeEdge, edges, edgeLoops, edgeStarts);
  const std::unique_ptr<int[]> ownedEdgeStarts(edgeStarts);
  VYR_TRY(edgesFound);
  if (loops < 1 || edgeLoops < 1)
    return VYR_FAIL("the face's boundary has no loops");
  _NbContours = edgeLoops;
  // The starts array holds one entry more than there are loops: starts of 0, 4 and 7 give contours
  // of 4 and 3. Edges are counted, which in a closed loop equals the number of nodes.
  for (int k = 0; k < edgeLoops; ++k)
    _ContourNbNodes.push_back(edgeStarts[k + 1] - edgeStarts[k]);

  // The nodes of the face's vertices come after the boundary.
  VyrQelStListOfObjects inner;
  unsigned int count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  // Among the fathers of the face, those of dimension 0 are its vertices; the others are passed
  // over here.
  for (unsigned int i = 0; fathers && i < count; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 0)
    {
      VyrQelStListOfObjects nodes;
      fathers[i]->GetComposition(VyrQelStTypeNode, nodes);
      inner.Add(nodes);
    }
  if (boundary.GetNumberOf() < 2)
    return VYR_FAIL("the face's boundary has fewer than two nodes");
  VyrQelPointOnSupport* work = face->GetWorkPoint();
  if (!work)
    return VYR_FAIL("the face has no work point");
  // The face lends a single work point that is moved for each node, so its state must be copied
  // before the next one. Node and point are added together, which keeps both tables on the same
  // index.
  auto place = [&](VyrQelStObject* object) {
    double center[3];
    object->GetCenter(center);
    work->SetCoordinates(center);
    work->LocateOnSupport(nullptr, 0);
    _Points.push_back(CopyOf(work));
    _Nodes.push_back(static_cast<VyrQelStNode*>(object));
  };
  for (int i = 0; i < boundary.GetNumberOf(); ++i)
    if (VyrQelStObject* node = boundary[i])
    {
      place(node);
      // Only boundary nodes get an index entry. The vertex nodes placed below get none, so
      // _NbNodes may exceed _NbNodeIndices.
      _NodeIndices.push_back(i);
    }
  for (int j = 0; j < inner.GetNumberOf(); ++j)
    if (VyrQelStObject* node = inner[j])
      place(node);
  // Counted from the tables and not from the lists, because null entries were skipped.
  _NbNodes = static_cast<int>(_Nodes.size());
  _NbNodeIndices = static_cast<int>(_NodeIndices.size());
  ZeroContourLayers();
  // The node layers start at zero and stay so, since the rest of this method fills only the
  // contour layers.
  _NodeNbLayers.assign(static_cast<std::size_t>(_NbNodeIndices), 0);
  _NodeLayerSizes.assign(static_cast<std::size_t>(kMaxLayers * _NbNodeIndices), 0.0);

  // A hole's contour takes the layers of the hole spec on its first edge, four at most.
  VyrQelStListOfPartitions contours;
  int* contourStarts = nullptr;
  const int contourCount = face->GetContours(contours, contourStarts, 0);
  const std::unique_ptr<int[]> ownedContourStarts(contourStarts);
  // The contours and the edge loops come from separate calls, so both counts bound the loop.
  for (int k = 0; k < contourCount && k < _NbContours; ++k)
  {
    VyrIQelStPartition* edge = contours[contourStarts[k]];
    VyrIQelStSpec* spec = edge ? edge->GetActiveSpec() : nullptr;
    // A contour that is no hole, or whose sizes cannot be read below, keeps the zero layers set
    // above and does not fail the call.
    if (!IsHoleSpec(spec) || !VyrQelExtIStPartition1D::IsHoleDomain(edge, face))
      continue;
    int values = 0;
    if (FAILED(spec->GetNumberOfValues(VyrUnicodeString("SizeLayers"), values)) || values <= 0)
      continue;
    // All the values are read into a temporary array, as the spec may hold more than the table has
    // room for.
    std::unique_ptr<double[]> sizes(new (std::nothrow) double[static_cast<std::size_t>(values)]);
    if (!sizes)
      return E_OUTOFMEMORY;
    if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("SizeLayers"), values, sizes.get())))
      continue;
    // With 6 sizes given, the first 4 are kept; for contour 2 they go to entries 8 to 11.
    const int kept = std::min(values, kMaxLayers);
    _ContourNbLayers[static_cast<std::size_t>(k)] = kept;
    std::copy(sizes.get(), sizes.get() + kept, _ContourLayerSizes.begin() + kMaxLayers * k);
  }
  return S_OK;
}

VyrIQelStPartition* VyrQelStudioBoundaryMesh::GetPartition()
{
  return _Partition;
}

void VyrQelStudioBoundaryMesh::ComputeBox(VyrMathBox& box)
{
  // With no nodes the caller's box is left unchanged, so it should be set beforehand.
  if (_Nodes.empty() || !_Nodes.front())
    return;
  const double* first = _Nodes.front()->GetCoordinates();
  // The box starts as the single first node, not as an empty box or the origin, so that only real
  // nodes shape it.
  box = VyrMathBox(first[0], first[0], first[1], first[1], first[2], first[2]);
  for (const VyrQelStNode* node : _Nodes)
    if (node)
    {
      const double* xyz = node->GetCoordinates();
      box.Extend(VyrMathPoint(xyz[0], xyz[1], xyz[2]));
    }
}

int VyrQelStudioBoundaryMesh::GetNumberOfNodes()
{
  return _NbNodes;
}

// Null pointers come with an empty table. The arrays remain the property of this object and must
// not be freed by the caller.
void VyrQelStudioBoundaryMesh::GetNodes(int& count, VyrQelStNode**& nodes, VyrQel2DPointOnSupport*& points)
{
  count = _NbNodes;
  nodes = _Nodes.empty() ? nullptr : _Nodes.data();
  points = _Points.empty() ? nullptr : _Points.data();
}

void VyrQelStudioBoundaryMesh::GetContours(int& count, int*& sizes)
{
  count = _NbContours;
  sizes = _ContourNbNodes.empty() ? nullptr : _ContourNbNodes.data();
}

void VyrQelStudioBoundaryMesh::GetContourNodeIndices(int& count, int*& indices)
{
  count = _NbNodeIndices;
  indices = _NodeIndices.empty() ? nullptr : _NodeIndices.data();
}

// For contour k, read layerCounts[k] sizes from layerSizes + kMaxLayers * k; the remaining places
// are zero.
void VyrQelStudioBoundaryMesh::GetContourLayers(int& count, int*& layerCounts, double*& layerSizes)
{
  count = _NbContours;
  layerCounts = _ContourNbLayers.empty() ? nullptr : _ContourNbLayers.data();
  layerSizes = _ContourLayerSizes.empty() ? nullptr : _ContourLayerSizes.data();
}

void VyrQelStudioBoundaryMesh::GetNodeLayers(int& count, int*& layerCounts, double*& layerSizes)
{
  // The node layer tables have one entry per node given or found; never hand out more.
  count = std::min(_NbNodeIndices, static_cast<std::int32_t>(_NodeNbLayers.size()));
  layerCounts = _NodeNbLayers.empty() ? nullptr : _NodeNbLayers.data();
  layerSizes = _NodeLayerSizes.empty() ? nullptr : _NodeLayerSizes.data();
}

// The studio is taken from the partition as well, which makes a later Compute possible. If the
// partition has no studio, the error of SetStudio is returned with the partition already stored.
HRESULT VyrQelStudioBoundaryMesh::SetPartition(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_FAIL;
  _Partition = partition;
  return SetStudio(partition->GetStudio());
}

// New contours discard all contour layers, as the old ones would belong to other contours.
HRESULT VyrQelStudioBoundaryMesh::SetContours(int count, const int* sizes)
{
  if (count < 1 || !sizes)
    return E_INVALIDARG;
  _NbContours = count;
  _ContourNbNodes.assign(sizes, sizes + count);
  ZeroContourLayers();
  return S_OK;
}

HRESULT VyrQelStudioBoundaryMesh::SetNodes(int count, VyrQelStNode* const* nodes, VyrQel2DPointOnSupport* const* points)
{
  if (count < 1 || !nodes || !points)
    return E_INVALIDARG;
  _NbNodes = count;
  _Nodes.assign(nodes, nodes + count);
  _Points.clear();
  _Points.reserve(static_cast<std::size_t>(count));
  // A null point becomes a default one instead of being skipped, so that point i still belongs to
  // node i.
  for (int i = 0; i < count; ++i)
    _Points.push_back(points[i] ? CopyOf(points[i]) : VyrQel2DPointOnSupport());
  // Here the layer tables have one entry per node, whereas Compute makes one per node index.
  _NodeNbLayers.assign(static_cast<std::size_t>(count), 0);
  _NodeLayerSizes.assign(static_cast<std::size_t>(kMaxLayers * count), 0.0);
  ZeroContourLayers();
  return S_OK;
}

// The indices are copied without a check against the nodes, and the layer tables keep their size.
// After 8 nodes and 10 indices, GetNodeLayers therefore reports 8.
HRESULT VyrQelStudioBoundaryMesh::SetNodeIndices(int count, const int* indices)
{
  if (count < 1 || !indices)
    return E_INVALIDARG;
  _NbNodeIndices = count;
  _NodeIndices.assign(indices, indices + count);
  return S_OK;
}

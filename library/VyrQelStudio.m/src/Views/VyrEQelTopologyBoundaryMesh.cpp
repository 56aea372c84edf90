// The boundary of a domain's face partition as the surface generators read it: the studio nodes of
// the domain's active contours in the order of their edge uses, their points on the support, the
// size of each contour, then the nodes of the isolated vertices.

#include "VyrEQelTopologyBoundaryMesh.h"

#include "VyrEQelTopologyPartitionManager.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrUnicodeString.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTopFace.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include <cmath>
#include <cstdint>

VYR_DEFINE_EXTENSION(VyrEQelTopologyBoundaryMesh, VyrIQelBoundaryMesh, "VyrQelTopology", "VyrQelTopologyObj",
                     "VyrQelTopology_Memory");
VYR_REGISTER_BOA(VyrIQelBoundaryMesh, VyrEQelTopologyBoundaryMesh);

namespace
{
constexpr int kEdgeCollapsed = 0x10000;
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;
constexpr int kNotNumbered = -1;

HRESULT Log(const char* text, HRESULT hr = E_FAIL)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

template <class... Args>
void Trace(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The active contours of a domain, from its last component to its first.
std::vector<VyrQelTopDomainContour*> ActiveContours(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  for (int i = domain->GetNumberOfParents() - 1; i >= 0; --i)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i); contour && contour->IsActive())
      contours.push_back(contour);
  return contours;
}

// The uses of a contour's components, null entries left out.
std::vector<VyrQelTopEdgeUse*> UsesOf(const VyrQelTopDomainContour* contour)
{
  std::vector<VyrQelTopEdgeUse*> uses;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    if (VyrQelTopEdgeUse* use = contour->GetComponentAt(i))
      uses.push_back(use);
  return uses;
}

// The nodes of an edge's partition, vertex nodes included, in the direction of the use.
bool WalkedNodes(VyrIQelStPartition* partition, const VyrQelTopEdgeUse* use, std::vector<VyrQelStNode*>& walked)
{
  walked.clear();
  VyrQelStListOfObjects nodes;
  if (!partition || FAILED(VyrQelExtIStPartition1D::GetAllNodes(partition, nodes)) || nodes.GetNumberOf() < 1)
    return false;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    walked.push_back(static_cast<VyrQelStNode*>(nodes[i]));
  if (!use->IsPositive())
    std::reverse(walked.begin(), walked.end());
  return true;
}

VyrIQelStPartition* EdgePartition(VyrQelTopManager* manager, const VyrQelTopEdge* edge)
{
  return manager && edge ? manager->GetPartitionFromTag(*edge->GetStreamNumber()) : nullptr;
}

bool IsKindOfAny(VyrIQelStSpec* spec, std::initializer_list<const char*> kinds)
{
  VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
  if (!implementation)
    return false;
  for (const char* kind : kinds)
    if (implementation->IsAKindOf(kind))
      return true;
  return false;
}

int NumberOfLayerSizes(VyrIQelStSpec* spec)
{
  int count = 0;
  if (!spec || FAILED(spec->GetNumberOfValues(VyrUnicodeString("SizeLayers"), count)))
    return 0;
  return count;
}

// The boundary-layer specification of the partition of an edge, when it asks for layer sizes.
VyrIQelStSpec* BoundaryLayerSpec(const VyrQelStEdge* edge)
{
  VyrIQelStPartition* partition = edge ? edge->GetPartition() : nullptr;
  VyrIQelStSpec* spec = partition ? partition->GetActiveSpec() : nullptr;
  if (!IsKindOfAny(spec, {"VyrQelStudioBoundaryLayerSpec", "VyrQelStudioBoundaryLayerSpecObj",
                          "VyrQelStudioBoundaryLayerSpec_Memory", "VyrQelExternalCurveWeldLocalSpec"}))
    return nullptr;
  return NumberOfLayerSizes(spec) >= 1 ? spec : nullptr;
}

// At most `kMaxLayers` of the specification's layer sizes go to `sizes`; their number is returned, -1 when the
// values cannot be read.
int ReadLayerSizes(VyrIQelStSpec* spec, double* sizes)
{
  const int count = NumberOfLayerSizes(spec);
  if (count < 1)
    return 0;
  std::vector<double> values(static_cast<std::size_t>(count), 0.0);
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("SizeLayers"), count, values.data())))
    return 0;
  const int kept = std::min(count, VyrEQelTopologyBoundaryMesh::kMaxLayers);
  std::copy_n(values.begin(), kept, sizes);
  return kept;
}

bool IsVertexComponent(VyrQelTopologicalObject* object)
{
  return dynamic_cast<VyrQelTopVertex*>(object) != nullptr;
}
}  // namespace

// One visit of a node by a contour, in a circular list of the contour's visits.
struct VyrEQelTopologyBoundaryMesh::Visit
{
  VyrQelStNode* node = nullptr;
  int previous = -1;
  int next = -1;
  VyrQel2DPointOnSupport position;
};

VyrEQelTopologyBoundaryMesh::VyrEQelTopologyBoundaryMesh() = default;

VyrEQelTopologyBoundaryMesh::~VyrEQelTopologyBoundaryMesh()
{
  Reset();
  FreeTables();
}

HRESULT VyrEQelTopologyBoundaryMesh::SetStudio(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  studio->AddRef();
  if (_Studio)
    _Studio->Release();
  _Studio = studio;

  VyrIQelTopology* topology = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology)
    return VYR_FAIL("the boundary mesh is not a topology");
  VyrQelTopManager* manager = topology->GetTopologyManager();
  topology->Release();
  if (_TopManager)
    _TopManager->Release();
  _TopManager = manager;
  if (!_TopManager)
    return Log("\"Failed to find topology manager\"");
  _TopManager->AddRef();
  return S_OK;
}

HRESULT VyrEQelTopologyBoundaryMesh::Reset()
{
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  if (_TopManager)
    _TopManager->Release();
  _TopManager = nullptr;
  return S_OK;
}

void VyrEQelTopologyBoundaryMesh::FreeTables()
{
  _ContourLayerSizes.clear();
  _NodeLayerSizes.clear();
  _Nodes.clear();
  _NodePoints.clear();
  _Edges.clear();
  _NodeIndices.clear();
  _ContourSizes.clear();
  _ContourLayerCounts.clear();
  _NodeLayerCounts.clear();
  _NumberOfNodes = _NumberOfEdges = _NumberOfContours = _NumberOfContourNodes = 0;
  _Computed = 0;
}

HRESULT VyrEQelTopologyBoundaryMesh::Compute(unsigned tag, int& status)
{
  status = 0;
  FreeTables();
  _Domain = nullptr;
  _Partition = nullptr;

  if (_TopManager)
  {
    _Domain = dynamic_cast<VyrQelTopDomain*>(_TopManager->GetObjectFromStreamNumber(tag));
    if (!_Domain)
      return VYR_FAIL("the tag names no domain of the topology");
  }
  if (_Studio)
  {
    _Partition = _Studio->GetPartition(tag);
    if (!_Partition || _Partition->GetDimension() != 2)
      return VYR_FAIL("the tag names no face partition of the studio");
  }
  if (!_Domain || !_Partition)
    return VYR_FAIL("there is no domain or no face partition for the tag");

  status = GetBoundaryMesh();
  return status == 0 ? S_OK : E_FAIL;
}

VyrIQelStPartition* VyrEQelTopologyBoundaryMesh::GetPartition()
{
  if (_Domain)
  {
    VyrQelTopManager* manager = _Domain->GetTopManager();
    return manager ? manager->GetPartitionFromTag(*_Domain->GetStreamNumber()) : nullptr;
  }
  return _Partition;
}

void VyrEQelTopologyBoundaryMesh::ComputeBox(VyrMathBox& box)
{
  VyrMathBox nodes;
  nodes.SetToEmpty();
  for (int i = 0; i < _NumberOfNodes; ++i)
    if (_Nodes[i])
      nodes.AddInside(_Nodes[i]->GetCoordinates());
  if (!nodes.IsEmpty())
    box = nodes;
}

void VyrEQelTopologyBoundaryMesh::GetNodes(int& count, VyrQelStNode**& nodes, VyrQel2DPointOnSupport*& points)
{
  count = _NumberOfNodes;
  nodes = _Nodes.data();
  points = _NodePoints.data();
}

void VyrEQelTopologyBoundaryMesh::GetContours(int& count, int*& sizes)
{
  count = _NumberOfContours;
  sizes = _ContourSizes.data();
}

void VyrEQelTopologyBoundaryMesh::GetContourNodeIndices(int& count, int*& indices)
{
  count = _NumberOfContourNodes;
  indices = _NodeIndices.data();
}

void VyrEQelTopologyBoundaryMesh::GetContourLayers(int& count, int*& layerCounts, double*& layerSizes)
{
  count = _NumberOfContours;
  layerCounts = _ContourLayerCounts.data();
  layerSizes = _ContourLayerSizes.data();
}

void VyrEQelTopologyBoundaryMesh::GetNodeLayers(int& count, int*& layerCounts, double*& layerSizes)
{
  count = _NumberOfContourNodes;
  layerCounts = _NodeLayerCounts.data();
  layerSizes = _NodeLayerSizes.data();
}

// A boundary-layer spec on the partition of a use's last segment reaches every node of the use; a node
// that has one already keeps it unless the new one asks for more layer sizes.
void VyrEQelTopologyBoundaryMesh::AttachBoundaryLayers(const std::vector<VyrQelStNode*>& walked,
                                                       std::unordered_map<const VyrQelStNode*, VyrIQelStSpec*>& specs,
                                                       std::unordered_set<const VyrQelStNode*>* welds)
{
  if (walked.size() < 2)
    return;
  VyrQelStObject* last[2] = {walked[walked.size() - 2], walked.back()};
  VyrIQelStSpec* spec = BoundaryLayerSpec(VyrQelStEdge::Find(2, last, nullptr));
  if (!spec)
    return;
  const bool weld = IsKindOfAny(spec, {"VyrQelExternalCurveWeldLocalSpec"});
  for (const VyrQelStNode* node : walked)
  {
    if (weld && welds)
      welds->insert(node);
    VyrIQelStSpec*& held = specs[node];
    if (!held || (held != spec && NumberOfLayerSizes(spec) > NumberOfLayerSizes(held)))
      held = spec;
  }
}

// -- Computation -------------------------------------------------------------------------------------

// Where a contour node stands for the domain: on the face of the use that walks it. A node shared by
// several faces (a junction, a fold) keeps one position of its own, located on any of them, so the
// position is taken from the use and copied into the node's own.
void VyrEQelTopologyBoundaryMesh::PlaceOnUseFace(VyrQelTopEdgeUse* use, VyrQelStNode* node,
                                                VyrQel2DPointOnSupport& position, bool firstOfUse, double tolerance,
                                                const std::unordered_set<const VyrQelStNode*>& welds) const
{
  VyrIQelStPartition* partition = node->GetPartition();
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!partition || !edge || !_TopManager)
    return;
  const int dimension = partition->GetDimension();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);

  bool offVertex = false;
  if (firstOfUse && start && (welds.count(node) != 0 || position.IsProjectedOnSupport()))
  {
    double at[3];
    start->GetCurrentCoor(at);
    const double* xyz = position.GetCoordinates();
    const double dx = xyz[0] - at[0];
    const double dy = xyz[1] - at[1];
    const double dz = xyz[2] - at[2];
    offVertex = std::sqrt(dx * dx + dy * dy + dz * dz) > tolerance;
  }

  const int notProjected = position.IsProjectedOnSupport() ? 0 : 1;
  VyrQel2DPointOnSupport found(position);
  bool placed = false;
  if ((dimension == 0 || dimension == 1) && offVertex)
  {
    // Of the two edges that meet there, the one whose curve passes nearer the node.
    VyrQelTopEdgeUse* previous = use->GetPrevInContour();
    VyrQelTopEdgeUse* candidates[2] = {use, previous};
    VyrQelTopEdgeUse* nearest = nullptr;
    double nearestDistance = 0.0;
    double nearestAbscissa = 0.0;
    for (VyrQelTopEdgeUse* candidate : candidates)
    {
      VyrQelTopEdge* candidateEdge = candidate ? candidate->GetEdge() : nullptr;
      VyrQelTessCurve* curve = candidateEdge ? candidateEdge->GetCurveOnSupport() : nullptr;
      if (!curve)
        continue;
      double closest[3];
      double abscissa = 0.0;
      double distance = 0.0;
      curve->ClosestPoint(position.GetCoordinates(), closest, abscissa, distance);
      if (!nearest || distance < nearestDistance)
      {
        nearest = candidate;
        nearestDistance = distance;
        nearestAbscissa = abscissa;
      }
    }
    if (nearest)
      placed = SUCCEEDED(nearest->GetEdge()->GetPointOnSupportFromUse(&found, nearest, nearestAbscissa));
  }
  else if (dimension == 1)
  {
    auto* own = dynamic_cast<VyrQelTopEdge*>(_TopManager->GetObjectFromStreamNumber(partition->GetTag()));
    const auto* onEdge = dynamic_cast<const VyrQelTop1DPointOnSupport*>(&position);
    if (own && own->HasStatus(VyrQelTopStatus::External) && onEdge)
      placed = SUCCEEDED(edge->GetPointOnSupportFromUse(&found, use, onEdge->GetAbscissa()));
  }
  else if (dimension == 0)
  {
    auto* vertex = dynamic_cast<VyrQelTopVertex*>(_TopManager->GetObjectFromStreamNumber(partition->GetTag()));
    if (vertex && vertex->HasStatus(VyrQelTopStatus::External))
      placed = SUCCEEDED(vertex->GetPointOnSupport(use->GetFace(vertex), found, 0));
  }
  if (placed)
    position.CopyLocation(&found, notProjected);
}

void VyrEQelTopologyBoundaryMesh::ClearNodeNumbers()
{
  std::vector<VyrQelStNode*> walked;
  for (VyrQelTopDomainContour* contour : ActiveContours(_Domain))
    for (VyrQelTopEdgeUse* use : UsesOf(contour))
      if (WalkedNodes(EdgePartition(_TopManager, use->GetEdge()), use, walked))
        for (VyrQelStNode* node : walked)
          if (node)
            node->SetWorkIndex(kNotNumbered);
}

int VyrEQelTopologyBoundaryMesh::ComputeSizeAlloc(int& contours, int& nodeBound, int& segmentBound)
{
  contours = nodeBound = segmentBound = 0;
  if (!_Domain)
    return 1;
  ClearNodeNumbers();

  int uses = 0;
  int vertexNumbers = 0;
  int ownNodes = 0;
  int isolated = 0;
  for (int i = 0; i < _Domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopologicalObject* component = _Domain->GetParentAt(i);
    if (VyrQelTopDomainContour* contour = _Domain->GetDomainContour(i))
    {
      if (!contour->IsActive())
        continue;
      ++contours;
      for (VyrQelTopEdgeUse* use : UsesOf(contour))
      {
        ++uses;
        VyrQelTopEdge* edge = use->GetEdge();
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (edge)
          use->GetCurrentVertices(start, end);
        VyrIQelStPartition* partition = EdgePartition(_TopManager, edge);
        std::vector<VyrQelStNode*> walked;
        if (!start || !end || !WalkedNodes(partition, use, walked) || !walked.front())
        {
          Log("\"VyrEQelTopologyBoundaryMesh::ComputeSizeAlloc ( firstNode = NULL) \"");
          return -101;
        }
        if (walked.front()->GetWorkIndex() == kNotNumbered)
          walked.front()->SetWorkIndex(vertexNumbers++);
        const int own = partition->GetNumberOf(0);
        ownNodes += own;
        nodeBound += 2 + own;
        segmentBound += own + 1;
      }
    }
    else if (component && IsVertexComponent(component))
      ++isolated;
  }
  if (contours == 0)
  {
    _Domain->Dump();
    return 11;
  }
  if (contours == 1 && ((uses <= 2 && ownNodes <= 2) || (uses <= 3 && ownNodes == 0)))
    if (const int degenerate = CheckDegenerateContour(uses, vertexNumbers, ownNodes))
      return degenerate;
  nodeBound += isolated;
  return 0;
}

// A single contour too small to bound a face: one use with at most one own node, two uses without own
// node, or two or three uses whose nodes fall together.
int VyrEQelTopologyBoundaryMesh::CheckDegenerateContour(int uses, int vertices, int ownNodes)
{
  if (!_TopManager)
    return 10;
  const VyrQelTopGlobalSpecifications* specs = _TopManager->GetMeshSpecs();
  if (!specs)
    return -11;
  if (uses == 1 && ownNodes == 0)
    return 12;
  if (uses == 1 && ownNodes == 1)
    return 13;
  if (uses == 2 && ownNodes == 0)
    return 14;
  const std::vector<VyrQelTopDomainContour*> contours = ActiveContours(_Domain);
  if (contours.empty())
    return 19;
  const double scale = specs->GetScaleFactor();
  const double tolerance = scale * scale * 1e-10;
  const auto coincide = [tolerance](const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz < tolerance;
  };

  // The first own node of each edge, in contour order.
  std::vector<VyrIQelStPartition*> partitions;
  std::vector<const double*> own;
  for (VyrQelTopEdgeUse* use : UsesOf(contours.front()))
  {
    VyrIQelStPartition* partition = EdgePartition(_TopManager, use->GetEdge());
    partitions.push_back(partition);
    if (VyrQelStObject* first = partition ? partition->GetFirst(0) : nullptr)
      own.push_back(static_cast<VyrQelStNode*>(first)->GetCoordinates());
  }
  if (partitions.empty() || (own.empty() && uses != 3))
  {
    Trace("\n 00> NbEdgeuse, NbVertex, NbNodes : %d/%d/%d \n", uses, vertices, ownNodes);
    return 20;
  }

  // The end nodes: those of the first edge, else of the second. A closed edge alone in its contour
  // has one end node only.
  const auto endsOf = [this](VyrQelTopEdgeUse* use, VyrIQelStPartition* partition, std::vector<VyrQelStNode*>& found) {
    found.clear();
    std::vector<VyrQelStNode*> walked;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    if (!start || !end || !WalkedNodes(partition, use, walked) || !walked.front() || !walked.back())
      return false;
    found.push_back(walked.front());
    if (walked.back() == walked.front())
      return false;
    found.push_back(walked.back());
    return true;
  };
  const std::vector<VyrQelTopEdgeUse*> contourUses = UsesOf(contours.front());
  std::vector<VyrQelStNode*> ends;
  if (!endsOf(contourUses[0], partitions[0], ends) && uses > 1 && contourUses.size() > 1)
  {
    std::vector<VyrQelStNode*> second;
    if (endsOf(contourUses[1], partitions[1], second))
      ends = second;
  }
  if (ends.empty())
    return 22;
  const auto isEnd = [&ends](const VyrQelStNode* node) {
    return std::find(ends.begin(), ends.end(), node) != ends.end();
  };

  if (uses == 1 && ownNodes == 2)
  {
    // Two own nodes on a closed edge: a flat triangle with its vertex is only reported.
    VyrQelStListOfObjects composition;
    if (SUCCEEDED(partitions[0]->GetComposition(VyrQelStTypeNode, composition)) && composition.GetNumberOf() >= 2)
      CheckAngle(ends[0]->GetCoordinates(), static_cast<VyrQelStNode*>(composition[0])->GetCoordinates(),
                 static_cast<VyrQelStNode*>(composition[1])->GetCoordinates(), tolerance);
    return 0;
  }
  if (uses == 2 && ownNodes == 1 && !own.empty() &&
      std::any_of(ends.begin(), ends.end(), [&](const VyrQelStNode* end) { return coincide(own[0], end->GetCoordinates()); }))
    return 16;
  if (uses == 2 && ownNodes == 2 && own.size() >= 2 && coincide(own[0], own[1]))
    return 17;
  if (uses == 3 && ownNodes == 0 && contourUses.size() >= 3)
  {
    std::vector<VyrQelStNode*> third;
    endsOf(contourUses[2], partitions[2], third);
    if (std::all_of(third.begin(), third.end(), isEnd))
    {
      Trace("\n 3 edgeUse et 2 vertex : boutonniere + boucle \n");
      return 14;
    }
  }
  return 0;
}

// The angle at p between a and b: false when a or b falls on p; a flat angle is only reported.
bool VyrEQelTopologyBoundaryMesh::CheckAngle(const double* p, const double* a, const double* b, double tolerance)
{
  double pa[3];
  double pb[3];
  for (int k = 0; k < 3; ++k)
  {
    pa[k] = a[k] - p[k];
    pb[k] = b[k] - p[k];
  }
  const double na = pa[0] * pa[0] + pa[1] * pa[1] + pa[2] * pa[2];
  const double nb = pb[0] * pb[0] + pb[1] * pb[1] + pb[2] * pb[2];
  if (na < tolerance)
  {
    Trace("  *** ERROR : CheckAngle = %e\n", na);
    return false;
  }
  if (nb < tolerance)
  {
    Trace("  \n *** ERROR : CheckAngle = %e\n", nb);
    return false;
  }
  const double cosine = (pa[0] * pb[0] + pa[1] * pb[1] + pa[2] * pb[2]) / std::sqrt(na * nb);
  if (cosine < -0.9998 || cosine > 0.9998)
    Trace("  \n *** ERROR : CheckAngle : ps = %e at Coor=%f,%f,%f\n", cosine, p[0], p[1], p[2]);
  return true;
}

int VyrEQelTopologyBoundaryMesh::GetBoundaryMesh()
{
  if (!_Studio)
    return 1;
  const double tolerance = kPositionTolerance * _Studio->GetMeshSize();

  if (_Domain->IsPolyhedralClosed() && _Domain->GetNumberOfActiveContour() == 0)
    return StartClosedDomain();

  int contourCount = 0;
  int nodeBound = 0;
  int segmentBound = 0;
  if (ComputeSizeAlloc(contourCount, nodeBound, segmentBound) != 0)
    return 1;
  ClearNodeNumbers();
  const std::vector<VyrQelTopDomainContour*> contours = ActiveContours(_Domain);

  // First pass: number the nodes and count their visits.
  std::vector<int> visitCounts;
  std::unordered_map<const VyrQelStNode*, VyrIQelStSpec*> layerSpecs;
  std::unordered_set<const VyrQelStNode*> welds;
  std::vector<VyrQelStNode*> walked;
  for (VyrQelTopDomainContour* contour : contours)
    for (VyrQelTopEdgeUse* use : UsesOf(contour))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge || (edge->GetStatus() & kEdgeCollapsed))
        continue;
      VyrIQelStPartition* partition = EdgePartition(_TopManager, edge);
      if (!WalkedNodes(partition, use, walked))
        continue;
      for (std::size_t k = 0; k + 1 < walked.size(); ++k)
      {
        VyrQelStNode* node = walked[k];
        if (node->GetWorkIndex() == kNotNumbered)
        {
          node->SetWorkIndex(static_cast<int>(visitCounts.size()));
          visitCounts.push_back(0);
        }
        ++visitCounts[node->GetWorkIndex()];
        VyrQelStObject* ends[2] = {walked[k], walked[k + 1]};
        if (!VyrQelStEdge::Find(2, ends, nullptr))
          return 2;
      }
      AttachBoundaryLayers(walked, layerSpecs, &welds);
    }

  // Second pass: the visit records, a circular list per contour.
  std::vector<int> blockStart(visitCounts.size() + 1, 0);
  for (std::size_t i = 0; i < visitCounts.size(); ++i)
    blockStart[i + 1] = blockStart[i] + visitCounts[i];
  std::vector<int> filled(visitCounts.size(), 0);
  std::vector<Visit> visits(blockStart.back());
  for (VyrQelTopDomainContour* contour : contours)
  {
    int first = -1;
    int previous = -1;
    for (VyrQelTopEdgeUse* use : UsesOf(contour))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge || (edge->GetStatus() & kEdgeCollapsed))
        continue;
      if (!WalkedNodes(EdgePartition(_TopManager, edge), use, walked))
        continue;
      for (std::size_t k = 0; k + 1 < walked.size(); ++k)
      {
        VyrQelStNode* node = walked[k];
        const int number = node->GetWorkIndex();
        const int record = blockStart[number] + filled[number]++;
        auto* position = dynamic_cast<VyrQel2DPointOnSupport*>(node->GetPosition());
        if (!position)
        {
          Log("\"VyrEQelTopologyBoundaryMesh::GetBoundaryMesh ( location = NULL) \"");
          return -102;
        }
        node->TrackerCheck();
        PlaceOnUseFace(use, node, *position, k == 0, tolerance, welds);
        Visit& visit = visits[record];
        visit.node = node;
        visit.position = *position;
        visit.previous = previous;
        if (previous >= 0)
          visits[previous].next = record;
        else
          first = record;
        previous = record;
      }
    }
    if (first >= 0)
    {
      visits[previous].next = first;
      visits[first].previous = previous;
    }
  }

  // Assembly: contour after contour, following the circular lists.
  _Nodes.reserve(nodeBound);
  _NodePoints.reserve(nodeBound);
  _Edges.reserve(segmentBound);
  for (std::size_t i = 0; i < visits.size(); ++i)
  {
    if (!visits[i].node)
      continue;
    if (visits[visits[i].next].next == static_cast<int>(i))
      Trace(" Boundary Mesh Contour \340 2 Noeuds \n");
    const int begin = static_cast<int>(_Nodes.size());
    int record = static_cast<int>(i);
    do
    {
      Visit& visit = visits[record];
      _NodeIndices.push_back(static_cast<int>(_Nodes.size()));
      _Nodes.push_back(visit.node);
      _NodePoints.push_back(visit.position);
      _NodeLayerCounts.push_back(0);
      _NodeLayerSizes.insert(_NodeLayerSizes.end(), kMaxLayers, 0.0);
      if (const auto spec = layerSpecs.find(visit.node); spec != layerSpecs.end())
        _NodeLayerCounts.back() = ReadLayerSizes(spec->second, &_NodeLayerSizes[_NodeLayerSizes.size() - kMaxLayers]);
      visit.node = nullptr;
      record = visit.next;
    } while (record != static_cast<int>(i));
    const int end = static_cast<int>(_Nodes.size());
    for (int k = begin; k < end; ++k)
    {
      const bool closing = k + 1 == end;
      VyrQelStObject* ends[2] = {_Nodes[k], _Nodes[closing ? begin : k + 1]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      if (!edge)
      {
        _Nodes[k]->Dump();
        Log(closing ? "\"edge not found2\"" : "\"edge not found1\"");
        return -99;
      }
      _Edges.push_back(edge);
    }
    _ContourSizes.push_back(end - begin);
    _ContourLayerCounts.push_back(0);
    _ContourLayerSizes.insert(_ContourLayerSizes.end(), kMaxLayers, 0.0);
    // A hole's contour takes the layer sizes of the hole spec on its last edge.
    VyrIQelStPartition* last = _Edges.back()->GetPartition();
    VyrIQelStSpec* hole = last ? last->GetActiveSpec() : nullptr;
    if (IsKindOfAny(hole, {"VyrQelStudioHoleSpec", "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory"}) &&
        VyrQelExtIStPartition1D::IsHoleDomain(last, _Partition))
      _ContourLayerCounts.back() = ReadLayerSizes(hole, &_ContourLayerSizes[_ContourLayerSizes.size() - kMaxLayers]);
  }

  _NumberOfNodes = _NumberOfContourNodes = static_cast<int>(_Nodes.size());
  _NumberOfEdges = static_cast<int>(_Edges.size());
  _NumberOfContours = static_cast<int>(_ContourSizes.size());
  _Computed = 1;

  if (const int checked = CheckBoundaryMesh())
    Trace(" VyrQelBoundaryMesh::GetBoundaryMesh -> Erreur au check de BoundaryMesh : ier = %d \n", checked);

  AddIsolatedVertices();
  return _Computed ? 0 : -99;
}

// A diagnostic of the computed tables, which it never changes: every node inside the support's box,
// every node point on an active face of the domain, no edge of null length. The first fault found is
// answered, 0 when none.
int VyrEQelTopologyBoundaryMesh::CheckBoundaryMesh() const
{
  VyrQelTopManager* manager = _Domain ? _Domain->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  VyrIQelStudio* studio = _Partition ? _Partition->GetStudio() : nullptr;
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!specs || !support)
    return 1;
  VyrMathBox box = support->Get3DBoundingBox(0);
  box.Inflate(2.0 * specs->GetMaxSize());
  double low[3];
  double high[3];
  box.GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
  VyrMathBox domainBox;
  _Domain->Get3DBoundingBox(domainBox, 0.0);
  const unsigned domainTag = _Domain->GetTag();

  int result = 0;
  const auto fault = [&result](int code) {
    if (result == 0)
      result = code;
  };
  for (int i = 0; i < _NumberOfNodes; ++i)
  {
    VyrQelStNode* node = _Nodes[i];
    if (!node)
      continue;
    VyrIQelStPartition* partition = node->GetPartition();
    const double* xyz = node->GetCoordinates();
    if (!box.IsContaining(xyz))
    {
      Trace("\nERROR: boundary node %d out of box!\n", i);
      Trace("  xBoxMin = %e\n", low[0]);
      Trace("  xBoxMax = %e\n", high[0]);
      Trace("  yBoxMin = %e\n", low[1]);
      Trace("  yBoxMax = %e\n", high[1]);
      Trace("  zBoxMin = %e\n", low[2]);
      Trace("  zBoxMax = %e\n", high[2]);
      Trace("  X = %e\n", xyz[0]);
      Trace("  Y = %e\n", xyz[1]);
      Trace("  Z = %e\n", xyz[2]);
      if (partition && partition->GetDimension() == 1)
      {
        auto* edge = dynamic_cast<VyrQelTopEdge*>(manager->GetObjectFromStreamNumber(partition->GetTag()));
        if (!edge)
        {
          fault(-21);
          continue;
        }
        VyrMathBox edgeBox;
        edge->Get3DBoundingBox(edgeBox, 0.0);
        if (!domainBox.IsContaining(edgeBox))
        {
          Trace("\nERROR: On Edge  Tag = %d, vs Domain %u \n", static_cast<int>(edge->GetTag()), domainTag);
          Trace("Box of Domain DOES NOT include Box of Edge!!\n");
        }
        VyrIQelStSpec* spec = nullptr;
        if (edge->HasASpec(spec, 0) != VyrQelSpecOfType::None)
          continue;
      }
    }

    VyrQelTessFace* tessFace = i < static_cast<int>(_NodePoints.size()) ? _NodePoints[i].GetTessFace() : nullptr;
    if (!tessFace)
    {
      fault(-22);
      continue;
    }
    VyrQelTopFace* owner = nullptr;
    for (VyrQelTopologicalObject* object : _Domain->GetFaces())
      if (auto* face = dynamic_cast<VyrQelTopFace*>(object); face && face->GetTessFace() == tessFace)
        owner = face;
    if (owner && owner->IsActive())
      continue;
    if (!owner)
      Trace("TessFace not found in domain: %u\n", domainTag);
    else
      Trace("TessFace not Active in domain: %u\n", domainTag);
    if (partition && partition->GetDimension() == 0)
      Trace(" On est sur le Vertex de Tag : %u\n", partition->GetTag());
    const double* at = _NodePoints[i].GetCoordinates();
    Trace("\n  X = %e,  Y = %e,  Z = %e\n", at[0], at[1], at[2]);
    VyrQelTopFace* ownerFace = owner;
    for (VyrQelTopFace* face = manager->GetFirstFace(); face && !ownerFace;
         face = static_cast<VyrQelTopFace*>(face->GetNext()))
      if (face->GetTessFace() == tessFace)
        ownerFace = face;
    Trace("  TessFace = %x => topFace %u\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(tessFace)),
          ownerFace ? ownerFace->GetTag() : 0U);
    node->Dump();
    _NodePoints[i].Dump();
    if (ownerFace)
      ownerFace->Dump();
    Trace("Node With tessFace Not in Domain %u \n", domainTag);
    _Domain->Dump();
    fault(-19);
  }

  const double scale = specs->GetScaleFactor();
  const double tolerance = scale * scale * 1e-10;
  for (int k = 0; k < _NumberOfEdges; ++k)
  {
    VyrQelStEdge* edge = _Edges[k];
    VyrQelStNode* a = edge ? edge->GetStartNode() : nullptr;
    VyrQelStNode* b = edge ? edge->GetEndNode() : nullptr;
    if (!a || !b)
      continue;
    const double* p = a->GetCoordinates();
    const double* q = b->GetCoordinates();
    const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    const double length = dx * dx + dy * dy + dz * dz;
    if (length < tolerance)
    {
      Trace("\n  X = %e,  Y = %e,  Z = %e\n", p[0], p[1], p[2]);
      Trace("\n  X = %e,  Y = %e,  Z = %e\n", q[0], q[1], q[2]);
      Trace("  MeshEdge number %d : vertices :%x,%x with null length : %e\n", k,
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(a)),
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(b)), length);
    }
  }
  return result;
}

// A closed domain (a full sphere) has no contour to start the front from: one is made of two nodes a
// mesh size apart, at the first tessellation corner where the support lets a point move that far.
int VyrEQelTopologyBoundaryMesh::StartClosedDomain()
{
  if (!_Studio || !_Domain || !_Partition)
    return 1;
  VyrQelTessSupport* support = _Studio->GetGeomSupport();
  if (!support)
    return 2;
  const double step = _Studio->GetMeshSize();

  _Nodes.assign(2, nullptr);
  _NodePoints.assign(2, VyrQel2DPointOnSupport());
  _Edges.assign(1, nullptr);
  _NodeIndices = {0, 1};
  _NodeLayerCounts.assign(2, 0);
  _NodeLayerSizes.assign(2 * kMaxLayers, 0.0);
  _ContourSizes = {2};
  _ContourLayerCounts.assign(1, 0);
  _ContourLayerSizes.assign(kMaxLayers, 0.0);

  bool found = false;
  VyrQel2DPointOnSupport start;
  VyrQel2DPointOnSupport moved;
  for (VyrQelTopologicalObject* object : _Domain->GetFaces())
  {
    if (found)
      break;
    auto* face = dynamic_cast<VyrQelTopFace*>(object);
    VyrQelTessFace* tessellation = face ? face->GetTessFace() : nullptr;
    if (!tessellation || tessellation->GetNumberOfTriangles() < 1)
      continue;
    VyrQelTessTriangle* triangles = tessellation->GetTriangles();
    for (int t = 0; t < tessellation->GetNumberOfTriangles() && !found; ++t)
      for (int c = 0; c < 3 && !found; ++c)
      {
        const VyrQelTessNode* corner = triangles[t].nodes[c];
        if (!corner)
          continue;
        const double xyz[3] = {corner->xyz[0], corner->xyz[1], corner->xyz[2]};
        start = VyrQel2DPointOnSupport(support, xyz);
        if (FAILED(start.LocateOnSupport(&triangles[t], nullptr, 1)))
          continue;
        double direction[3] = {0.0, 0.0, 0.0};
        if (FAILED(start.EvalDirection(direction)))
          continue;
        direction[0] = std::fabs(direction[0]) > 0.001 ? 0.0 : 1.0;
        moved = VyrQel2DPointOnSupport(support, xyz);
        if (FAILED(moved.LocateOnSupport(&triangles[t], nullptr, 1)))
          continue;
        moved.Displace(direction, step, nullptr, VyrQelPointOnSupport::Geodesic);
        const double* p = start.GetCoordinates();
        const double* q = moved.GetCoordinates();
        const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        found = std::sqrt(dx * dx + dy * dy + dz * dz) >= 0.2 * step;
      }
  }
  if (!found)
    return 4;

  if (FAILED(_Partition->CreateNode(&start, _Nodes[0])) || FAILED(_Partition->CreateNode(&moved, _Nodes[1])))
    return -99;
  _NodePoints[0] = start;
  _NodePoints[1] = moved;
  _NumberOfNodes = _NumberOfContourNodes = 2;
  _NumberOfEdges = 1;
  _NumberOfContours = 1;
  _Computed = 1;
  return 0;
}

// The nodes of the domain's active external vertices of degree 0, after the contour nodes.
void VyrEQelTopologyBoundaryMesh::AddIsolatedVertices()
{
  bool hasVertex = false;
  for (int i = 0; i < _Domain->GetNumberOfParents(); ++i)
    hasVertex = hasVertex || IsVertexComponent(_Domain->GetParentAt(i));
  if (!hasVertex)
    return;
  if (_NumberOfContourNodes == 0)
  {
    FreeTables();
    return;
  }
  auto* partitions = _TopManager ? dynamic_cast<VyrEQelTopologyPartitionManager*>(_TopManager->GetPartitionManager())
                                 : nullptr;
  for (int i = 0; i < _Domain->GetNumberOfParents(); ++i)
  {
    auto* vertex = dynamic_cast<VyrQelTopVertex*>(_Domain->GetParentAt(i));
    if (!vertex || (vertex->GetStatus() & (kActive | kExternal)) != (kActive | kExternal) || vertex->GetDegree(0) != 0)
      continue;
    _Nodes.push_back(GetOrCreateMeshNode(partitions, vertex));
    _NodePoints.push_back(*vertex->GetPointOnSupport());
    ++_NumberOfNodes;
  }
}

VyrQelStNode* VyrEQelTopologyBoundaryMesh::GetOrCreateMeshNode(VyrEQelTopologyPartitionManager* partitions,
                                                             VyrQelTopVertex* vertex)
{
  VyrIQelStPartition* partition = partitions ? partitions->CreatePartition0D(vertex) : nullptr;
  if (!partition)
    return nullptr;
  auto* node = static_cast<VyrQelStNode*>(partition->GetFirst(0));
  if (!node)
  {
    Trace("VyrQelBoundaryMesh::GetOrCreateMeshNode -> Creation d'un noeud \n");
    VyrQel2DPointOnSupport point(*vertex->GetPointOnSupport());
    VyrQelStNode* created = nullptr;
    if (FAILED(partition->CreateNode(&point, created)) || !created)
      return nullptr;
    return created;
  }
  node->TrackerCheck();
  if (VyrQelPointOnSupport* position = node->GetPosition())
    position->LocateOnSupport(nullptr, 1);
  return node;
}

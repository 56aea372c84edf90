// The boundary of a domain's face partition as the surface generators read it: the studio nodes of
// the domain's active contours in the order of their edge uses, their points on the support, the
// size of each contour, then the nodes of the isolated vertices.

#include "VyrEQelTopologyBoundaryMesh.h"

#include "VyrEQelTopologyBoundaryMeshLocal.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <cmath>
#include <limits>

using namespace VyrEQelTopologyBoundaryMeshLocal;

VYR_DEFINE_EXTENSION(VyrEQelTopologyBoundaryMesh, VyrIQelBoundaryMesh, "VyrQelTopology", "VyrQelTopologyObj",
                     "VyrQelTopology_Memory");
VYR_REGISTER_BOA(VyrIQelBoundaryMesh, VyrEQelTopologyBoundaryMesh);

namespace
{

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

// How far the support location of a point lies from the coordinates xyz; the largest double when the
// point is not located.
double LocationGap(const VyrQel2DPointOnSupport& point, const double xyz[3])
{
  if (!point.IsLocatedOnSupport())
    return std::numeric_limits<double>::max();
  double located[3] = {xyz[0], xyz[1], xyz[2]};
  point.GetGlobalCoordinates(located);
  const double dx = located[0] - xyz[0];
  const double dy = located[1] - xyz[1];
  const double dz = located[2] - xyz[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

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
  // A face whose tessellation does not reach the node (a sliver face left as one flat triangle) gives
  // a location far from it; the node is then searched for on the current faces from its own location,
  // and the nearer of the two locations is kept.
  const double gap = placed ? LocationGap(found, position.GetCoordinates()) : 0.0;
  if (gap > tolerance)
  {
    VyrQel2DPointOnSupport nearer(position);
    if (SUCCEEDED(nearer.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 0, nullptr)) &&
        LocationGap(nearer, position.GetCoordinates()) < gap)
      found.CopyLocation(&nearer, 1);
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

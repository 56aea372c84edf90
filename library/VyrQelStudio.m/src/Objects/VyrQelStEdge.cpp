// Studio edges: two nodes in order, the element connectivities of bars, search from the nodes,
// direction, angle, mid-point and sag.
#include "VyrQelStEdge.h"

#include "VyrIQelConnectivity.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>

// Links an edge to its two nodes and derives its geometry from them. Init has to run before
// connectivities are asked for, because they live in an array shared by the edges; Initialize then
// writes the nodes as fathers and enters the edge among the sons of each node. The static search
// relies on those son lists, while the measuring methods start from the positions the nodes own.
// Sag and check first pass through PrepareEnds, which may change the boundary data of node
// positions that come from another partition.
VYR_DEFINE_POOL(VyrQelStEdge);

namespace
{
VyrIQelConnectivity* gConnectivities[2] = {};

VyrQelStudioBase* StudioOf(const VyrQelStObject* object)
{
  VyrQelExtIStPartition* partition = object->GetExtPartition();
  return partition ? partition->GetStudioBase() : nullptr;
}

// A missing partition sets no condition. Otherwise the candidate must be the partition itself or
// stand above or below it in the partition tree; two sibling partitions do not match.
bool Consistent(const VyrIQelStPartition* candidate, const VyrIQelStPartition* partition)
{
  return !partition || candidate == partition ||
         candidate->IsADescendant(const_cast<VyrIQelStPartition*>(partition)) ||
         candidate->IsAnAncestor(const_cast<VyrIQelStPartition*>(partition));
}
}  // namespace

VyrQelStEdge::VyrQelStEdge(VyrQelExtIStPartition* partition) : VyrQelStObject(partition)
{
}

VyrQelStEdge::~VyrQelStEdge() = default;

const char* VyrQelStEdge::IsA() const
{
  return "Edge";
}

void VyrQelStEdge::Init(VyrIQelStudio*)
{
  gConnectivities[Bar] = VyrQelConnectivityServices::GetConnectivity("BAR");
  gConnectivities[Bar3] = VyrQelConnectivityServices::GetConnectivity("BAR3");
}

VyrIQelConnectivity* VyrQelStEdge::GetConnectivity(Connectivity which)
{
  // The range test protects the array index, so an unknown kind gives null, as does a known kind
  // before Init has run.
  return which >= Bar && which <= Bar3 ? gConnectivities[which] : nullptr;
}

VyrIQelConnectivity* VyrQelStEdge::GetConnectivity() const
{
  return gConnectivities[Bar];
}

HRESULT VyrQelStEdge::Initialize(int n, VyrQelStObject* const* nodes)
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return E_UNEXPECTED;
  // The fathers are written before the edge is announced to the nodes, so that a node never lists
  // an edge without ends. The increments reserve free son slots to spare later reallocations. With
  // n equal to 0 the edge stays unlinked.
  if (n != 0)
    VYR_TRY(SetFathers(n, nodes, studio->GetIncrement(VyrQelStTypeEdge)));
  // An edge given the same node twice is entered twice among its sons. Removal takes out one entry
  // per father place, so the two stay in balance.
  for (int i = 0; i < n; ++i)
    if (nodes[i])
      VYR_TRY(nodes[i]->AddSon(this, studio->GetIncrement(VyrQelStTypeNode)));
  return S_OK;
}

HRESULT VyrQelStEdge::GetComposition(VyrQelStListOfObjects& nodes) const
{
  // Nodes are appended in start, end order without resetting the list, and a missing end is left
  // out.
  VyrQelStNode* start = GetStartNode();
  VyrQelStNode* end = GetEndNode();
  if (start)
    VYR_TRY(nodes.Add(start));
  if (end)
    VYR_TRY(nodes.Add(end));
  return S_OK;
}

HRESULT VyrQelStEdge::GetEdges(VyrQelStListOfObjects& edges) const
{
  return edges.Add(const_cast<VyrQelStEdge*>(this));
}

std::size_t VyrQelStEdge::SizeOf() const
{
  // The base size already counts the link array, so only the fixed part of the base is exchanged
  // for that of an edge.
  return VyrQelStObject::SizeOf() + sizeof(VyrQelStEdge) - sizeof(VyrQelStObject);
}

double VyrQelStEdge::Direction(double* dir) const
{
  // The vector is cleared first, so an edge without both ends returns length 0 with a null
  // direction. From (0,0,0) to (3,4,0) the length is 5 and the direction (0.6, 0.8, 0).
  dir[0] = dir[1] = dir[2] = 0.0;
  VyrQelStNode* start = GetStartNode();
  VyrQelStNode* end = GetEndNode();
  if (!start || !end)
    return 0.0;
  double a[3];
  double b[3];
  start->GetCoordinates(a);
  end->GetCoordinates(b);
  for (int k = 0; k < 3; ++k)
    dir[k] = b[k] - a[k];
  const double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  // Coincident ends leave the null vector as it is, which avoids a division by zero.
  if (length != 0.0)
    for (int k = 0; k < 3; ++k)
      dir[k] /= length;
  return length;
}

// Measures how far two edges depart from a straight line at their shared node. The value is |angle
// - 180|: an angle of 180 at the node gives 0 and one of 90 gives 90. A negative result, -1, means
// that an end or the other edge is missing.
double VyrQelStEdge::GetAngle(const VyrQelStEdge* other, const double* normal) const
{
  if (!other)
    return -1.0;
  short n = 0;
  VyrQelStObject** fathers = GetFathers(n);
  if (!fathers || n < 2)
    return -1.0;
  // The shared node is the first end that lists the other edge as a son; place 1 stands when
  // neither does.
  VyrQelStObject* c = fathers[1];
  for (int i = 0; i < n; ++i)
    if (fathers[i] && fathers[i]->IsASon(other))
    {
      c = fathers[i];
      break;
    }
  VyrQelStObject* a = fathers[0] == c ? fathers[1] : fathers[0];
  short m = 0;
  VyrQelStObject** others = other->GetFathers(m);
  VyrQelStObject* b = others && m > 1 ? (others[0] == c ? others[1] : others[0]) : nullptr;
  if (!a || !b || !c)
    return -1.0;
  double pc[3];
  double pa[3];
  double pb[3];
  c->GetCenter(pc);
  a->GetCenter(pa);
  b->GetCenter(pb);
  return std::fabs(VyrQelMath::GetAngle(pc, pa, pb, normal, 1e-6) - 180.0);
}

// The array must hold two nodes, since place 1 is read whatever count is passed. Only the sons of
// the first node are walked, from the last added backwards, and the first match alone is tested
// against the partition.
VyrQelStEdge* VyrQelStEdge::Find(int, VyrQelStObject* const* nodes, const VyrIQelStPartition* partition)
{
  if (!nodes || !nodes[0])
    return nullptr;
  VyrQelStObject* first = nodes[0];
  const bool same = nodes[1] == first;
  if (same)
  {
    VyrQelStudioBase* studio = StudioOf(first);
    if (!studio || !studio->AllowDegenerateElement())
      return nullptr;
  }
  short n = 0;
  VyrQelStObject** sons = first->GetSons(n);
  VyrQelStObject* candidate = nullptr;
  for (int i = n - 1; sons && i >= 0 && !candidate; --i)
  {
    VyrQelStObject* son = sons[i];
    if (!son || !son->GetExtPartition())
      continue;
    short m = 0;
    VyrQelStObject** ends = son->GetFathers(m);
    if (!ends || m < 2)
      continue;
    // A son of the first node already has it as an end, so finding the second node at either place
    // is enough. When both given nodes are the same, both ends must be that node, or an ordinary
    // edge of it would match.
    if (same ? ends[0] == first && ends[1] == first : ends[0] == nodes[1] || ends[1] == nodes[1])
      candidate = son;
  }
  if (!candidate)
    return nullptr;
  VyrQelExtIStPartition* own = candidate->GetExtPartition();
  // An orphan partition on either side is accepted too, but not for an edge closed on one node.
  if (Consistent(own, partition) ||
      (!same && ((partition && const_cast<VyrIQelStPartition*>(partition)->IsOrphan()) || own->IsOrphan())))
    return static_cast<VyrQelStEdge*>(candidate);
  VyrQelTraceServices::_Print->TraPrint("VyrQelStEdge::Find: Edge %u not consistent with input partition\n",
                                        candidate->GetInternalTag());
  return nullptr;
}

int VyrQelStEdge::ComputePosition(VyrQelPointOnSupport* point, int mode) const
{
  VyrQelExtIStPartition* partition = GetExtPartition();
  VyrQelStNode* start = GetStartNode();
  VyrQelStNode* end = GetEndNode();
  if (!point || !partition || !start || !end)
    return 0;
  if (VyrQelStudioBase* studio = partition->GetStudioBase())
    studio->ActivateSupport(partition);
  const VyrQelPointOnSupport* positions[2] = {start->GetPosition(), end->GetPosition()};
  if (!positions[0] || !positions[1])
    return 0;
  // These own the replacement points, which must live until PositionBetween has returned; the
  // positions of the nodes stay owned by the nodes.
  std::unique_ptr<VyrQelPointOnSupport> temporary[2];
  auto replace = [&](int i, VyrQelPointOnSupport* made) {
    temporary[i].reset(made);
    if (!made)
      return false;
    // The coordinates are read from the node position before the array entry is switched to the
    // new point.
    made->SetCoordinates(positions[i]->GetCoordinates());
    made->LocateOnSupport(nullptr, 0);
    positions[i] = made;
    return true;
  };
  // A point on a bare curve measures along its own curve only: a node placed on a topological edge,
  // which answers as a 1D point too, is seen through a copy of the point located at the node.
  const bool onBareCurve = dynamic_cast<const VyrQel1DPointOnSupport*>(point) && !point->Is0DPointOnSupport();
  for (int i = 0; i < 2; ++i)
  {
    if (point->Is2DPointOnSupport() && !positions[i]->Is2DPointOnSupport() &&
        !replace(i, partition->CreatePoint()))
      return 0;
    if (onBareCurve && positions[i]->Is1DPointOnSupport() &&
        !dynamic_cast<const VyrQel1DPointOnSupport*>(positions[i]) && !replace(i, point->Clone()))
      return 0;
  }
  // The ratio 0.5 asks for the place halfway between the two ends.
  return point->PositionBetween(positions[0], positions[1], 0.5, mode);
}

namespace
{
// Whether a node of another partition may be given a boundary place on the edge's support: a point
// on a vertex only takes the abscissa of the curve's end and keeps its coordinates, while a point on
// a curve would be moved to an end of its own curve, which would displace a node of the mesh (an
// inner edge of a face whose ends lie on a boundary curve).
bool TakesBoundaryPosition(const VyrQelPointOnSupport* position)
{
  return !position->Is1DPointOnSupport() || position->Is0DPointOnSupport();
}

// The node positions of an edge, made boundaries of the work point when the nodes lie in another
// partition.
HRESULT PrepareEnds(const VyrQelStEdge* edge, VyrQelPointOnSupport*& start, VyrQelPointOnSupport*& end)
{
  VyrQelExtIStPartition* partition = edge->GetExtPartition();
  VyrQelStNode* first = edge->GetStartNode();
  VyrQelStNode* last = edge->GetEndNode();
  if (!partition || !first || !last)
    return E_UNEXPECTED;
  start = first->GetPosition();
  end = last->GetPosition();
  if (!start || !end)
    return VYR_FAIL("an end node of the edge has no position");
  // The start takes the side -1 and the end the side 1. A node of the edge's own partition keeps
  // its position untouched.
  if (first->GetExtPartition() != partition && TakesBoundaryPosition(start))
    start->SetBoundaryPosition(partition->GetWorkPoint(), -1);
  if (last->GetExtPartition() != partition && TakesBoundaryPosition(end))
    end->SetBoundaryPosition(partition->GetWorkPoint(), 1);
  return S_OK;
}
}  // namespace

HRESULT VyrQelStEdge::ComputeSag(double& sag, double* length) const
{
  VyrQelPointOnSupport* start = nullptr;
  VyrQelPointOnSupport* end = nullptr;
  VYR_TRY(PrepareEnds(this, start, end));
  double distance = 0.0;
  const HRESULT result = start->ComputeDistance(end, distance, &sag);
  // The length is written even when the measure fails, whereas a failure in PrepareEnds returns
  // before either output is touched.
  if (length)
    *length = distance;
  return result;
}

int VyrQelStEdge::Check() const
{
  VyrQelExtIStPartition* partition = GetExtPartition();
  if (!partition)
  {
    VYR_QEL_LOG_ERROR("\"Edge has null partition!!!\"", E_FAIL);
    return -1;
  }
  // The faults of the base check are kept and 512 is added to them, so a base result of 0 becomes
  // 512. A negative return is no fault sum: it is -1 for a null partition or the failing code of
  // PrepareEnds.
  int faults = VyrQelStObject::Check();
  if (partition->GetDimension() != 1)
    return faults;
  VyrQelPointOnSupport* start = nullptr;
  VyrQelPointOnSupport* end = nullptr;
  const HRESULT prepared = PrepareEnds(this, start, end);
  if (FAILED(prepared))
    return prepared;
  double distance = 0.0;
  VyrQelStudioBase* studio = partition->GetStudioBase();
  const bool verbose = studio && studio->GetVerboseMode();
  if (FAILED(start->ComputeDistance(end, distance, nullptr)))
  {
    faults += 512;
    if (verbose)
      VyrQelTraceServices::_Print->TraPut("Studio Check Error : Edge whith unknown length\n");
  }
  else if (distance < 0.0)
  {
    // The distance is signed here: below zero, the end lies before the start along the support.
    faults += 512;
    if (verbose)
      VyrQelTraceServices::_Print->TraPut("Studio Check Error : Edge whith negative orientation\n");
  }
  return faults;
}

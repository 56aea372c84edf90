// Studio faces: three or four edges in order, their node order (the orientation), search from the
// edges, common edges and nodes, and their geometry.
#include "VyrQelStFace.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFollowUpCriterion.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

// Builds faces on an ordered ring of edges and derives the node order from that ring. Initialize
// writes the edges as fathers and enters the face among their sons, which is what the later search
// walks. GetComposition is the centre of the rest: orientation, common nodes, point placement and
// the loading of a geometrical engine take their node order from it, so the order of the edges
// must not be disturbed. Connectivities are shared between faces and have to be filled by Init
// first.
VYR_DEFINE_POOL(VyrQelStFace);

namespace
{
VyrIQelConnectivity* gConnectivities[4] = {};
constexpr double kInvertedFollowUp = 0.95;  // a follow-up value above it: the face is turned over

VyrQelStudioBase* StudioOf(const VyrQelStObject* object)
{
  VyrQelExtIStPartition* partition = object->GetExtPartition();
  return partition ? partition->GetStudioBase() : nullptr;
}

// Returns the end opposite to the node. The node is assumed to be an end of the edge; if it is
// not, the first end comes back. An edge closed on one node gives that same node.
VyrQelStObject* OtherEnd(VyrQelStObject* edge, const VyrQelStObject* node)
{
  short n = 0;
  VyrQelStObject** ends = edge->GetFathers(n);
  if (!ends || n < 2)
    return nullptr;
  return ends[0] == node ? ends[1] : ends[0];
}

bool Uses(VyrQelStObject* edge, const VyrQelStObject* node)
{
  return edge && edge->IsAFather(node) != 0;
}
}  // namespace

VyrQelStFace::VyrQelStFace(VyrQelExtIStPartition* partition) : VyrQelStObject(partition)
{
}

VyrQelStFace::~VyrQelStFace() = default;

const char* VyrQelStFace::IsA() const
{
  return "Face";
}

void VyrQelStFace::Init(VyrIQelStudio*)
{
  gConnectivities[Tr3] = VyrQelConnectivityServices::GetConnectivity("TR3");
  gConnectivities[Tr6] = VyrQelConnectivityServices::GetConnectivity("TR6");
  gConnectivities[Qd4] = VyrQelConnectivityServices::GetConnectivity("QD4");
  gConnectivities[Qd8] = VyrQelConnectivityServices::GetConnectivity("QD8");
}

// The range test protects the array index; another kind gives null.
VyrIQelConnectivity* VyrQelStFace::GetConnectivity(Connectivity which)
{
  return which >= Tr3 && which <= Qd8 ? gConnectivities[which] : nullptr;
}

VyrIQelConnectivity* VyrQelStFace::GetConnectivity() const
{
  // Only triangles and quadrangles have a host shape.
  switch (GetNbOfFathers())
  {
  case 3:
    return gConnectivities[Tr3];
  case 4:
    return gConnectivities[Qd4];
  default:
    return nullptr;
  }
}

HRESULT VyrQelStFace::Initialize(int n, VyrQelStObject* const* edges)
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return E_UNEXPECTED;
  // The edges are stored first, then each edge learns of the face, its son array growing by two
  // slots when it is full. The debug evaluation comes last because it works on the linked face.
  VYR_TRY(SetFathers(n, edges, studio->GetIncrement(VyrQelStTypeFace)));
  for (int i = 0; i < n; ++i)
    if (edges[i])
      VYR_TRY(edges[i]->AddSon(this, 2));
  // In debug mode a face that turns over against its support is reported, and kept.
  if (studio->GetDebugMode() >= 1)
  {
    struct Check
    {
      VyrQelStFollowUpCriterion kind;
      const char* text;
    };
    static constexpr Check kChecks[] = {{VyrQelStFollowUpCentreNormal, "\"Inverted face !!!\""},
                                        {VyrQelStFollowUpQuadFold, "\"Inverted quad !!!\""}};
    for (const Check& check : kChecks)
    {
      double value = 0.0;
      // A criterion that cannot be computed is passed over, and a value of exactly 0.95 is not
      // reported.
      if (SUCCEEDED(VyrQelStFollowUpComputeCriterion(this, check.kind, value)) && value > kInvertedFollowUp)
      {
        Dump();
        VYR_QEL_LOG_ERROR(check.text, E_FAIL);
      }
    }
  }
  return S_OK;
}

// Nodes are appended, so a caller that reuses a list resets it first. Edges (A,B), (B,C), (C,A)
// give A, B, C, and so does a first edge stored as (B,A), because the walk looks for the end
// shared with edge 1 rather than trusting the stored direction.
HRESULT VyrQelStFace::GetComposition(VyrQelStListOfObjects& nodes) const
{
  short n = 0;
  VyrQelStObject** edges = GetFathers(n);
  if (!edges || n < 2 || !edges[0] || !edges[1])
    return E_UNEXPECTED;
  short m = 0;
  VyrQelStObject** ends = edges[0]->GetFathers(m);
  if (!ends || m < 2)
    return E_UNEXPECTED;
  // Start at the node of edge 0 that edge 1 does not use, then walk on.
  VyrQelStObject* shared = Uses(edges[1], ends[1]) ? ends[1] : ends[0];
  VyrQelStObject* start = shared == ends[1] ? ends[0] : ends[1];
  VYR_TRY(nodes.Add(start));
  VYR_TRY(nodes.Add(shared));
  VyrQelStObject* current = shared;
  // The last edge is not walked, since it only leads back to the start. Two nodes are known
  // already and n - 2 follow, which makes n in all.
  for (int i = 1; i < n - 1; ++i)
  {
    if (!edges[i])
      return E_UNEXPECTED;
    current = OtherEnd(edges[i], current);
    if (!current)
      return E_UNEXPECTED;
    VYR_TRY(nodes.Add(current));
  }
  return S_OK;
}

HRESULT VyrQelStFace::GetEdges(VyrQelStListOfObjects& edges) const
{
  short n = 0;
  VyrQelStObject** fathers = GetFathers(n);
  for (int i = 0; fathers && i < n; ++i)
    if (fathers[i])
      VYR_TRY(edges.Add(fathers[i]));
  return S_OK;
}

std::size_t VyrQelStFace::SizeOf() const
{
  return VyrQelStObject::SizeOf() + sizeof(VyrQelStFace) - sizeof(VyrQelStObject);
}

// Tells whether the edge is stored in the direction of the walk (1), against it (-1), or cannot be
// judged (0). In a triangle A, B, C the edge at place 2 runs from C back to A, as (2 + 1) % 3 is
// 0: stored as (C,A) it gives 1, as (A,C) it gives -1.
int VyrQelStFace::GetOrientation(const VyrQelStObject* edge) const
{
  short n = 0;
  VyrQelStObject** edges = GetFathers(n);
  if (!edge || !edges || n < 2 || !edges[0] || !edges[1])
    return 0;
  // IsAFather counts places from one and answers 0 for a stranger, hence the shift and the test
  // below zero.
  const int place = IsAFather(edge) - 1;
  if (place < 0)
    return 0;
  VyrQelStListOfObjects nodes(10);
  if (FAILED(GetComposition(nodes)) || nodes.GetNumberOf() < n)
    return 0;
  // Edge k of the walk runs from node k to node k + 1 (node 0 after the last).
  VyrQelStObject* from = nodes[place];
  VyrQelStObject* to = nodes[(place + 1) % n];
  short m = 0;
  VyrQelStObject** ends = edge->GetFathers(m);
  if (!ends || m < 2)
    return 0;
  if (ends[0] == from && ends[1] == to)
    return 1;
  if (ends[0] == to && ends[1] == from)
    return -1;
  return 0;
}

// The first shared edge in the order of this face wins. When asked for, the places are counted
// from zero: first the one in this face, then the one in the other.
VyrQelStEdge* VyrQelStFace::GetCommonEdge(const VyrQelStFace* other, int* places) const
{
  if (!other)
    return nullptr;
  short n = 0;
  VyrQelStObject** edges = GetFathers(n);
  for (int i = 0; edges && i < n; ++i)
  {
    const int place = other->IsAFather(edges[i]);
    if (edges[i] && place)
    {
      if (places)
      {
        places[0] = i;
        places[1] = place - 1;
      }
      return static_cast<VyrQelStEdge*>(edges[i]);
    }
  }
  return nullptr;
}

// Narrows the nodes of this face by those of each given face and stops as soon as one is left;
// later faces are not looked at. Two triangles sharing an edge keep two nodes, so a third face is
// needed to decide. A null face, or the same face twice running, ends the search with null.
VyrQelStNode* VyrQelStFace::GetCommonNode(int n, VyrQelStFace* const* faces) const
{
  if (n == 0 || !faces)
    return nullptr;
  VyrQelStListOfObjects kept(10);
  if (FAILED(GetComposition(kept)))
    return nullptr;
  // A face with a closed edge lists a node twice, which would keep the count from reaching one.
  kept.RemoveDuplicates();
  const VyrQelStFace* previous = this;
  VyrQelStListOfObjects nodes(10);
  for (int i = 0; i < n; ++i)
  {
    const VyrQelStFace* face = faces[i];
    if (!face || face == previous)
      break;
    nodes.Reset();
    face->GetComposition(nodes);
    nodes.RemoveDuplicates();
    kept &= nodes;
    if (kept.GetNumberOf() == 1)
      return static_cast<VyrQelStNode*>(kept[0]);
    previous = face;
  }
  return nullptr;
}

VyrQelStFace* VyrQelStFace::Find(int n, VyrQelStObject* const* edges, const VyrIQelStPartition* partition)
{
  // No partition is passed on, so FindSon returns its first match and the partition is judged
  // here. An unsuitable match ends the search with null instead of leading to another son.
  VyrQelStObject* son = FindSon(n, edges, nullptr);
  if (!son)
    return nullptr;
  VyrQelExtIStPartition* own = son->GetExtPartition();
  auto* target = const_cast<VyrIQelStPartition*>(partition);
  if (!partition || !own || own == partition || own->IsADescendant(target) || own->IsAnAncestor(target))
    return static_cast<VyrQelStFace*>(son);
  VyrQelTraceServices::_Print->TraPrint("VyrQelStFace::Find: Face %u not consistent with input partition\n",
                                        son->GetInternalTag());
  return nullptr;
}

namespace
{
// The positions of a face's nodes (at most four, in node order) handed to the point placement.
int PlaceAmongNodes(const VyrQelStFace* face, VyrQelPointOnSupport* point, bool approximate)
{
  VyrQelExtIStPartition* partition = face->GetExtPartition();
  VyrQelStudioBase* studio = partition ? partition->GetStudioBase() : nullptr;
  if (!point || !studio)
    return 0;
  // The support of the face's partition is made current before the node positions are handed over.
  studio->ActivateSupport(partition);
  VyrQelStListOfObjects nodes(4);
  if (FAILED(face->GetComposition(nodes)))
    return 0;
  VyrQelPointOnSupport* positions[4] = {};
  int count = 0;
  for (int i = 0; i < nodes.GetNumberOf() && count < 4; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(nodes[i]);
    node->TrackerCheck();
    positions[count++] = node->GetPosition();
  }
  // Only count entries are filled; a triangle leaves the fourth null.
  return VyrQelStComputePosition(studio, count, positions, point, nullptr, approximate, false) ? 1 : 0;
}
}  // namespace

int VyrQelStFace::ComputePosition(VyrQelPointOnSupport* point, int) const
{
  return PlaceAmongNodes(this, point, false);
}

int VyrQelStFace::ComputePositionApprox(VyrQelPointOnSupport* point) const
{
  return PlaceAmongNodes(this, point, true);
}

// Places the point among positions the caller supplies, in the caller's order. Unlike the
// placement among the face's nodes, it does not activate the support.
int VyrQelStFace::ComputePosition(int n, const VyrQelPointOnSupport* const* points, VyrQelPointOnSupport* out,
                                  int approx) const
{
  VyrQelExtIStPartition* partition = GetExtPartition();
  VyrQelStudioBase* studio = partition ? partition->GetStudioBase() : nullptr;
  if (!studio)
    return 0;
  return VyrQelStComputePosition(studio, n, const_cast<VyrQelPointOnSupport* const*>(points), out, nullptr,
                                 approx != 0, false)
           ? 1
           : 0;
}

// The nodes are handed back in the same order as the coordinates given to the engine, so an index
// in the list is also the engine's node index. The coordinates are borrowed from the nodes, not
// copied here.
HRESULT VyrQelStFace::LoadGE(VyrQelGeometricalEngine* engine, VyrQelStListOfObjects& nodes) const
{
  nodes.Reset();
  if (!engine)
    return VYR_FAIL("no geometric engine is given");
  VYR_TRY(GetComposition(nodes));
  // The coordinate array has four places, so a longer composition must be refused before it is
  // filled.
  if (nodes.GetNumberOf() > 4)
    return E_UNEXPECTED;
  const double* coordinates[4] = {};
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    coordinates[i] = static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates();
  return engine->Init(coordinates);
}

// The cut of single-layer solids into equal layers through the thickness.
//
// Every through-thickness edge is divided once into n pieces and every lateral face gets its n - 1
// inner edges once: the runs of nodes are kept per edge and per face, so an element reads what its
// neighbours made. Edges and faces are found from the element's corners (corner i with its opposite;
// corners i, i + 1 with theirs), never from their rank in the element's lists, and the quadratic
// solids take their mid-side nodes in the order of their connectivity's own edge table.
#include "VyrQelCHMElemSplitter.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <span>

namespace
{
// The number of faces is what tells the two kinds apart, both when Split dispatches an element and
// when GetFaceMidNodes verifies it.
constexpr int kHexahedronFaces = 6;
constexpr int kWedgeFaces = 5;
constexpr int kHexahedronCorners = 4;  // a level of a hexahedron
constexpr int kWedgeCorners = 3;
// A hexahedron level takes slots 0 to 3 for its edges and 4 to 7 for the pieces rising from its
// corners; a wedge level takes 0 to 2 and 3 to 5.
constexpr int kHexahedronMidSlots = 8;  // a level's edges and the pieces above it
constexpr int kWedgeMidSlots = 6;
constexpr std::int64_t kLargestRun = INT_MAX;  // the runs are indexed by int
constexpr int kReuse = 1;

// The slot of each corner in a level of the level-node array: a hexahedron's corners 2 and 3 trade places.
constexpr std::array<int, 4> kHexahedronSlot = {0, 1, 3, 2};
// A wedge keeps its corner order, so this table is the identity; it exists so that both kinds run
// through the same code.
constexpr std::array<int, 3> kWedgeSlot = {0, 1, 2};

// What differs between the two kinds of solid.
struct Kind
{
  // Also the distance between a corner and its opposite: corner c of the first face faces corner c
  // + corners.
  int corners;   // a level
  // Twice the corners, and the stride between levels. The last level has edges but no pieces above
  // it, so the array holds midSlots * layers + corners entries: 8 * 3 + 4 = 28 for a hexahedron in
  // three layers.
  int midSlots;  // a level of the mid-side array
  // Applies to the level-node array alone; the mid-side array is indexed by plain corner and edge
  // rank.
  std::span<const int> slot;
  const char* linear;
  const char* quadratic;
};

constexpr Kind kHexahedron{kHexahedronCorners, kHexahedronMidSlots, kHexahedronSlot, "HE8", "HE20"};
constexpr Kind kWedge{kWedgeCorners, kWedgeMidSlots, kWedgeSlot, "WE6", "WE15"};

const Kind& KindOf(bool hexahedron) { return hexahedron ? kHexahedron : kWedge; }

// An index past the end gives null instead of a stray read, and AllDistinct later turns that null
// into a refused solid.
VyrQelStNode* NodeAt(const std::vector<VyrQelStNode*>& nodes, std::size_t index)
{
  return index < nodes.size() ? nodes[index] : nullptr;
}

// The edge of the list between a and b, in either direction.
VyrQelStEdge* EdgeBetween(const VyrQelStListOfObjects& edges, const VyrQelStNode* a, const VyrQelStNode* b)
{
  // Neighbouring elements may meet the same edge from opposite ends, so both directions count as a
  // match.
  for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
  {
    if (edge && ((edge->GetStartNode() == a && edge->GetEndNode() == b) ||
                 (edge->GetStartNode() == b && edge->GetEndNode() == a)))
      return edge;
  }
  return nullptr;
}

// The face of the element that holds all four nodes.
VyrQelStObject* FaceHolding(const VyrQelStObject* element, std::array<VyrQelStNode*, 4> corners)
{
  short count = 0;
  // The fathers of a solid are its faces, the same relation that Split counts.
  VyrQelStObject** faces = element->GetFathers(count);
  for (int f = 0; faces && f < count; ++f)
  {
    // A face whose nodes cannot be read is passed over, so the search ends in null when that face
    // was the one wanted.
    VyrQelStListOfObjects nodes(4);
    if (!faces[f] || FAILED(faces[f]->GetComposition(nodes)))
      continue;
    if (std::all_of(corners.begin(), corners.end(),
                    [&](const VyrQelStNode* c) { return nodes.IsIn(c) != 0; }))
      return faces[f];
  }
  return nullptr;
}

// Null or repeated nodes make no solid.
bool AllDistinct(std::vector<VyrQelStNode*> nodes)
{
  // The list comes in by value because the sort below reorders it; sorting the caller's own list
  // would destroy the connectivity order the solid is made from.
  if (std::find(nodes.begin(), nodes.end(), nullptr) != nodes.end())
    return false;
  std::sort(nodes.begin(), nodes.end());
  return std::adjacent_find(nodes.begin(), nodes.end()) == nodes.end();
}

// The corners of level `level` in the element's corner order.
std::vector<VyrQelStNode*> LevelCorners(const Kind& kind, const std::vector<VyrQelStNode*>& levels, int level)
{
  // Reading through the slot table undoes the trade made when the levels were filled: level 1 of a
  // hexahedron is read at entries 4, 5, 7, 6, which are its corners 0, 1, 2, 3.
  std::vector<VyrQelStNode*> corners;
  for (int c = 0; c < kind.corners; ++c)
    corners.push_back(NodeAt(levels, static_cast<std::size_t>(level * kind.corners + kind.slot[c])));
  return corners;
}

// The nodes of piece k of a quadratic element, in its connectivity's order: the corners of levels k and
// k + 1, then for each edge of the table the mid-side node of the level edge below or above, or of the
// through-thickness piece.
HRESULT QuadraticNodes(const Kind& kind, VyrIQelConnectivity* connectivity,
                       const std::vector<VyrQelStNode*>& levels, const std::vector<VyrQelStNode*>& midNodes,
                       int k, std::vector<VyrQelStNode*>& nodes)
{
  nodes = LevelCorners(kind, levels, k);
  const std::vector<VyrQelStNode*> above = LevelCorners(kind, levels, k + 1);
  nodes.insert(nodes.end(), above.begin(), above.end());
  // Mid-side places start out null, so a place that no edge of the table fills is caught by
  // AllDistinct instead of going into the solid.
  nodes.resize(static_cast<std::size_t>(connectivity->GetNumberOfNodes()), nullptr);
  for (int e = 0; e < connectivity->GetNumberOfEdges(); ++e)
  {
    int count = 0;
    const int* local = nullptr;
    VYR_TRY(connectivity->GetEdgeNodes(e, count, local));
    if (count < 3)
      return VYR_FAIL("a quadratic connectivity with a linear edge");
    // The first and last entries of an edge are its corners and the second is its mid-side node,
    // as ranks in the element's own connectivity.
    const int a = local[0];
    const int b = local[count - 1];
    std::size_t slot = 0;
    // One corner below and one above means an edge across the thickness. For a hexahedron with k =
    // 1, corners 2 and 6 give slot 1 * 8 + 4 + 2 = 14, the piece above corner 2.
    if ((a < kind.corners) != (b < kind.corners))
      slot = static_cast<std::size_t>(k * kind.midSlots + kind.corners + std::min(a, b));
    else
    {
      // Corners 5 and 6 of a hexahedron lie on the upper level: with k = 1 that is level 2, edge
      // 1, slot 2 * 8 + 1 = 17. The closing edge works in either direction, since corners 3 and 0,
      // or 0 and 3, both give edge 3.
      const int level = a < kind.corners ? k : k + 1;
      const int lowA = a % kind.corners;
      const int lowB = b % kind.corners;
      // Level edge i joins corners i and i + 1.
      const int edge = (lowA + 1) % kind.corners == lowB ? lowA : lowB;
      slot = static_cast<std::size_t>(level * kind.midSlots + edge);
    }
    nodes[static_cast<std::size_t>(local[1])] = NodeAt(midNodes, slot);
  }
  return S_OK;
}

// Room for `count` entries, null; E_OUTOFMEMORY when the runs cannot hold or index them.
HRESULT Allocate(std::vector<VyrQelStNode*>& nodes, std::int64_t count)
{
  // A count of zero passes and leaves the run empty, which the methods that use the runs report as
  // E_UNEXPECTED.
  if (count < 0 || count > kLargestRun)
    return E_OUTOFMEMORY;
  try
  {
    nodes.assign(static_cast<std::size_t>(count), nullptr);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
}  // namespace

VyrQelCHMElemSplitter::VyrQelCHMElemSplitter(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part,
                                             std::uint8_t quadraticAllowed)
    : _studio(studio),
      _part(part),
      _quadraticAllowed(quadraticAllowed)
{
  if (!_studio)
    return;
  // The first partition of dimension 3 receives the new edges, mid-side nodes and solids. Without
  // one, _volume and _point stay null, and the steps that check them fail when they are reached.
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 3)
    {
      _volume = static_cast<VyrQelExtIStPartition*>(partition);
      break;
    }
  // One scratch point serves all mid-side nodes, so its coordinates must be set just before each
  // CreateIntNode call.
  if (_volume)
    _point.reset(_volume->CreatePoint());
}

VyrQelCHMElemSplitter::~VyrQelCHMElemSplitter() = default;

// Adds the layers to the studio and to _created, and leaves the original solids in place. The
// first failure stops the loop without undoing the elements already split, so after an error the
// studio can hold part of the layers.
HRESULT VyrQelCHMElemSplitter::Split(const VyrQelStListOfObjects& elements, int layers)
{
  if (layers < 2)
    return VYR_FAIL("a split into fewer than two layers");
  VYR_TRY(Initialize(layers));
  // Five solids in three layers need room for 15. The product is taken in 64 bits and checked
  // before it is narrowed for Extend.
  const std::int64_t created = static_cast<std::int64_t>(layers) * elements.GetNumberOf();
  if (created > kLargestRun || (created > 0 && _created.Extend(static_cast<int>(created)) == 0))
    return E_OUTOFMEMORY;
  for (VyrQelStObject* element : elements)
  {
    // A null element counts as having no faces and falls into the refusal below. Five faces do not
    // prove a wedge, but SplitElement also asks for six corners, so a five-cornered solid is
    // refused there.
    const int faces = element ? element->GetNbOfFathers() : 0;
    if (faces == kHexahedronFaces)
      VYR_TRY(SplitHexahedron(element, layers, _quadraticAllowed != 0));
    else if (faces == kWedgeFaces)
      VYR_TRY(SplitWedge(element, layers, _quadraticAllowed != 0));
    else
      return VYR_FAIL("only hexahedra and wedges are split into layers");
  }
  return S_OK;
}

// The capacities are products of the user's layer count: they are taken in 64 bits and refused when
// they pass what the runs can index, in place of wrapping round to a small allocation.
HRESULT VyrQelCHMElemSplitter::Initialize(int layers)
{
  if (!_studio)
    return E_UNEXPECTED;
  // The counts are read before any layer is made. They cover the edges and faces of the solids to
  // split, which are the keys of the maps; the edges created during the split are never looked up.
  const std::int64_t edges = _studio->GetNumberOf(VyrQelStTypeEdge);
  const std::int64_t faces = _studio->GetNumberOf(VyrQelStTypeFace);
  const std::int64_t n = layers;
  const int mapRoom = static_cast<int>(std::min<std::int64_t>(edges, kLargestRun));
  VYR_TRY(_edgeNodes.first.Initialize(mapRoom, 0));
  _edgeNodes.used = 0;
  // Each edge is budgeted as if it crossed the thickness, with both its ends: 100 edges in three
  // layers reserve 4 * 100 = 400 entries. The runs do not grow later; a method that would pass the
  // end fails instead.
  VYR_TRY(Allocate(_edgeNodes.nodes, (n + 1) * edges));
  // A linear split needs no mid-side runs, so they are not set up here, and SplitElement does not
  // reach them while quadratic solids are not allowed.
  if (!_quadraticAllowed)
    return S_OK;
  VYR_TRY(_edgeMidNodes.first.Initialize(mapRoom, 0));
  VYR_TRY(_faceMidNodes.first.Initialize(static_cast<int>(std::min<std::int64_t>(faces, kLargestRun)), 0));
  _edgeMidNodes.used = 0;
  _faceMidNodes.used = 0;
  // An edge has n pieces and thus n mid-side nodes, one fewer than its n + 1 layer nodes; a
  // lateral face has n - 1 inner edges, since its first and opposite edges already carry theirs.
  VYR_TRY(Allocate(_edgeMidNodes.nodes, n * edges));
  return Allocate(_faceMidNodes.nodes, (n - 1) * faces);
}

HRESULT VyrQelCHMElemSplitter::SplitHexahedron(VyrQelStObject* element, int layers, bool quadraticAllowed)
{
  return SplitElement(element, layers, quadraticAllowed, /*hexahedron=*/true);
}

HRESULT VyrQelCHMElemSplitter::SplitWedge(VyrQelStObject* element, int layers, bool quadraticAllowed)
{
  return SplitElement(element, layers, quadraticAllowed, /*hexahedron=*/false);
}

// Collects the corners of every level first, then either makes linear solids from them or adds the
// mid-side nodes and makes quadratic ones. The order matters: the mid-side steps read the edge
// runs and the level array filled before them.
HRESULT VyrQelCHMElemSplitter::SplitElement(VyrQelStObject* element, int layers, bool quadraticAllowed,
                                            bool hexahedron)
{
  if (!element)
    return E_INVALIDARG;
  const Kind& kind = KindOf(hexahedron);
  const int m = kind.corners;
  std::vector<VyrQelStNode*> levels;
  VYR_TRY(Allocate(levels, static_cast<std::int64_t>(m) * (layers + 1)));
  VyrQelStListOfObjects corners(8);
  VyrQelStListOfObjects edges(12);
  VYR_TRY(element->GetComposition(corners));
  VYR_TRY(element->GetEdges(edges));
  if (corners.GetNumberOf() < 2 * m)
    return VYR_FAIL("a solid to split has lost corners");
  // One edge without a mid-side node is enough to turn the whole element into linear layers, even
  // where quadratic solids are allowed.
  const bool quadratic =
      quadraticAllowed && std::all_of(edges.begin(), edges.end(),
                                      [](const VyrQelStObject* edge) { return edge && edge->GetInter(); });

  auto corner = [&](int c) { return static_cast<VyrQelStNode*>(corners[c]); };
  // The element's own corners make level 0 and level n; the edge runs then fill the levels
  // between. In three layers, corner 2 of a hexahedron goes to entry 3 and its opposite to entry 3
  // * 4 + 3 = 15.
  for (int c = 0; c < m; ++c)
  {
    levels[static_cast<std::size_t>(kind.slot[c])] = corner(c);
    levels[static_cast<std::size_t>(layers * m + kind.slot[c])] = corner(c + m);
  }
  if (layers > 1)
    for (int c = 0; c < m; ++c)
      VYR_TRY(GetEdgeLayerNodes(EdgeBetween(edges, corner(c), corner(c + m)), corner(c), levels, kind.slot[c],
                                m, layers));

  if (!quadratic)
  {
    if (!_volume)
      return E_UNEXPECTED;
    VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(kind.linear);
    // Layer k lies between levels k and k + 1, so consecutive layers share the nodes of the level
    // between them and the mesh stays connected.
    for (int k = 0; k < layers; ++k)
    {
      std::vector<VyrQelStNode*> nodes = LevelCorners(kind, levels, k);
      const std::vector<VyrQelStNode*> above = LevelCorners(kind, levels, k + 1);
      nodes.insert(nodes.end(), above.begin(), above.end());
      VYR_TRY(CreateLayerElement(connectivity, nodes));
    }
    return S_OK;
  }

  if (layers < 2)
    return E_INVALIDARG;
  std::vector<VyrQelStNode*> midNodes;
  VYR_TRY(Allocate(midNodes, static_cast<std::int64_t>(kind.midSlots) * layers + m));
  // The offset m + c skips the level's edge slots and uses the plain corner rank, which is how
  // QuadraticNodes reads it back.
  for (int c = 0; c < m; ++c)
    VYR_TRY(GetEdgeLayerMidNodes(EdgeBetween(edges, corner(c), corner(c + m)), corner(c), midNodes, m + c,
                                 kind.midSlots, layers));
  if (hexahedron)
  {
    VYR_TRY(GetHexahedronFaceMidNodes(element, edges, levels, midNodes, layers));
    return CreateHexahedra20(levels, midNodes, layers);
  }
  VYR_TRY(GetWedgeFaceMidNodes(element, edges, levels, midNodes, layers));
  return CreateWedges15(levels, midNodes, layers);
}

// Writes the inner nodes of one edge into the level array, from the level of `start` upward. The
// first element to meet the edge creates the nodes and later ones read the same run, which keeps
// neighbours joined.
HRESULT VyrQelCHMElemSplitter::GetEdgeLayerNodes(VyrQelStObject* edge, VyrQelStNode* start,
                                                 std::vector<VyrQelStNode*>& out, int offset, int stride,
                                                 int layers)
{
  auto* typed = static_cast<VyrQelStEdge*>(edge);
  if (!typed)
    return VYR_FAIL("a solid to split has no edge across its thickness");
  int first = -1;
  if (_edgeNodes.first.Lookup(edge, first) < 0)
  {
    if (layers < 2)
      return E_INVALIDARG;
    if (_edgeNodes.nodes.empty())
      return E_UNEXPECTED;
    // The run is stored in the edge's own direction, not the element's, so that each element can
    // work out by itself how to read it.
    VyrQelStNode* from = typed->GetStartNode();
    VyrQelStNode* to = typed->GetEndNode();
    if (!from || !to)
      return VYR_FAIL("an edge across the thickness has lost a node");
    if (_edgeNodes.used + static_cast<std::size_t>(layers) + 1 > _edgeNodes.nodes.size())
      return VYR_FAIL("more edges across the thickness than the studio holds");
    first = static_cast<int>(_edgeNodes.used);
    _edgeNodes.nodes[_edgeNodes.used++] = from;
    const double step = 1.0 / layers;
    double t = 0.0;
    // The nodes stand at equal fractions of the edge: with four layers at 0.25, 0.5 and 0.75. The
    // two ends are the existing nodes and frame the run.
    for (int j = 1; j < layers; ++j)
    {
      t += step;
      VyrQelStNode* node = VyrQelInflate3DServices::CreateNodeBetween(from, to, _volume, t);
      if (!node)
        return VYR_FAIL("a node between two layers could not be made");
      _edgeNodes.nodes[_edgeNodes.used++] = node;
    }
    _edgeNodes.nodes[_edgeNodes.used++] = to;
    _edgeNodes.first.Add(edge, first);
  }
  // When the edge ends at `start`, this element sees it upside down and run entry j belongs to
  // level n - j: with four layers, entry 1 goes to level 3.
  const bool forward = typed->GetEndNode() != start;
  for (int j = 1; j < layers; ++j)
  {
    const int level = forward ? j : layers - j;
    const std::size_t at = static_cast<std::size_t>(offset) + static_cast<std::size_t>(level) * stride;
    if (at >= out.size())
      return E_INVALIDARG;
    out[at] = _edgeNodes.nodes[static_cast<std::size_t>(first + j)];
  }
  return S_OK;
}

// Needs the layer nodes of the edge, so GetEdgeLayerNodes must have run for it before.
HRESULT VyrQelCHMElemSplitter::CreateEdgeLayerMidNodes(VyrQelStObject* edge, int layers)
{
  if (!edge || layers < 2)
    return E_INVALIDARG;
  if (_edgeMidNodes.nodes.empty() || !_point || !_volume)
    return E_UNEXPECTED;
  int first = -1;
  if (_edgeNodes.first.Lookup(edge, first) < 0)
    return VYR_FAIL("an edge across the thickness has no layer nodes");
  if (_edgeMidNodes.used + static_cast<std::size_t>(layers) > _edgeMidNodes.nodes.size())
    return VYR_FAIL("more edges across the thickness than the studio holds");
  _edgeMidNodes.first.Add(edge, static_cast<int>(_edgeMidNodes.used));
  for (int j = 0; j < layers; ++j)
  {
    // The piece must exist as an edge of its own before its mid-side node, because CreateIntNode
    // is given that edge.
    VyrQelStNode* piece[2] = {_edgeNodes.nodes[static_cast<std::size_t>(first + j)],
                              _edgeNodes.nodes[static_cast<std::size_t>(first + j + 1)]};
    VyrQelStEdge* made = nullptr;
    if (!piece[0] || !piece[1] || FAILED(_volume->CreateEdge(2, piece, made)) || !made)
      return VYR_FAIL("a piece of an edge across the thickness could not be made");
    // The mid-side node sits halfway between the ends of the piece. The original edge's own
    // mid-side node is not reused; SplitElement merely tests that it is there.
    const VyrMathPoint middle = VyrMathPoint::Middle(VyrMathPoint(piece[0]->GetCoordinates()),
                                                     VyrMathPoint(piece[1]->GetCoordinates()));
    _point->SetCoordinates(middle.Data());
    VyrQelStIntNode* mid = nullptr;
    if (FAILED(_volume->CreateIntNode(made, _point.get(), mid)) || !mid)
      return VYR_FAIL("the mid-side node of a piece could not be made");
    _edgeMidNodes.nodes[_edgeMidNodes.used++] = mid;
  }
  return S_OK;
}

HRESULT VyrQelCHMElemSplitter::GetEdgeLayerMidNodes(VyrQelStObject* edge, VyrQelStNode* start,
                                                    std::vector<VyrQelStNode*>& out, int offset, int stride,
                                                    int layers)
{
  auto* typed = static_cast<VyrQelStEdge*>(edge);
  if (!typed || !start)
    return E_INVALIDARG;
  if (_edgeMidNodes.nodes.empty())
    return E_UNEXPECTED;
  int first = -1;
  if (_edgeMidNodes.first.Lookup(edge, first) < 0)
  {
    VYR_TRY(CreateEdgeLayerMidNodes(edge, layers));
    _edgeMidNodes.first.Lookup(edge, first);
  }
  if (!typed->GetStartNode() || !typed->GetEndNode())
    return VYR_FAIL("an edge across the thickness has lost a node");
  const bool forward = typed->GetEndNode() != start;
  for (int j = 0; j < layers; ++j)
  {
    // Pieces are counted from 0 to n - 1, so a reversed edge maps entry j to n - 1 - j, not to n -
    // j as for nodes: with four layers, entry 0 goes to piece 3.
    const int piece = forward ? j : layers - 1 - j;
    // Corner 1 of a hexahedron has offset 5, so its piece 2 lands in slot 5 + 2 * 8 = 21.
    const std::size_t at = static_cast<std::size_t>(offset) + static_cast<std::size_t>(piece) * stride;
    if (at >= out.size())
      return E_INVALIDARG;
    out[at] = _edgeMidNodes.nodes[static_cast<std::size_t>(first + j)];
  }
  return S_OK;
}

// The inner edges of a lateral face join its two corners on every inner level; their mid-side nodes
// lie on the straight line between the mid-side nodes of the face's first and opposite edges.
HRESULT VyrQelCHMElemSplitter::CreateFaceLayerMidNodes(VyrQelStObject* face, VyrQelStNode* firstMid,
                                                       VyrQelStNode* oppositeMid, int cornerA, int cornerB,
                                                       const std::vector<VyrQelStNode*>& levels, int layers,
                                                       bool hexahedron)
{
  if (!face || !firstMid || !oppositeMid || layers < 2 || !firstMid->GetCoordinates() ||
      !oppositeMid->GetCoordinates())
    return E_INVALIDARG;
  if (_faceMidNodes.used + static_cast<std::size_t>(layers) - 1 > _faceMidNodes.nodes.size())
    return VYR_FAIL("more lateral faces than the studio holds");
  // The run goes from the first face to the opposite face of the element that creates it, and no
  // direction is kept with it. Elements sharing a lateral face must therefore number their corners
  // from the same side.
  _faceMidNodes.first.Add(face, static_cast<int>(_faceMidNodes.used));
  const int perLevel = hexahedron ? kHexahedronCorners : kWedgeCorners;
  const VyrMathPoint from(firstMid->GetCoordinates());
  const VyrMathPoint to(oppositeMid->GetCoordinates());
  const double step = 1.0 / layers;
  double t = 0.0;
  for (int k = 1; k < layers; ++k)
  {
    // The fractions match those used for the edge nodes, so inner mid-side node k belongs to the
    // same level as the corners at its ends.
    t += step;
    // cornerA and cornerB are slots, not corner ranks: for the hexahedron's face on corners 1 and
    // 2 they are 1 and 3, and level 1 is read at entries 5 and 7.
    VyrQelStNode* ends[2] = {NodeAt(levels, static_cast<std::size_t>(k * perLevel + cornerA)),
                             NodeAt(levels, static_cast<std::size_t>(k * perLevel + cornerB))};
    if (!ends[0] || !ends[1] || !_point || !_volume)
      return VYR_FAIL("an inner edge of a lateral face lacks a corner");
    VyrQelStEdge* made = nullptr;
    if (FAILED(_volume->CreateEdge(2, ends, made)) || !made)
      return VYR_FAIL("an inner edge of a lateral face could not be made");
    const VyrMathPoint at = from + t * (to - from);
    _point->SetCoordinates(at.Data());
    VyrQelStIntNode* mid = nullptr;
    if (FAILED(_volume->CreateIntNode(made, _point.get(), mid)) || !mid)
      return VYR_FAIL("the mid-side node of an inner edge could not be made");
    _faceMidNodes.nodes[_faceMidNodes.used++] = mid;
  }
  return S_OK;
}

HRESULT VyrQelCHMElemSplitter::GetHexahedronFaceMidNodes(VyrQelStObject* element,
                                                         const VyrQelStListOfObjects& edges,
                                                         const std::vector<VyrQelStNode*>& levels,
                                                         std::vector<VyrQelStNode*>& midNodes, int layers)
{
  return GetFaceMidNodes(/*hexahedron=*/true, element, edges, levels, midNodes, layers);
}

HRESULT VyrQelCHMElemSplitter::GetWedgeFaceMidNodes(VyrQelStObject* element,
                                                    const VyrQelStListOfObjects& edges,
                                                    const std::vector<VyrQelStNode*>& levels,
                                                    std::vector<VyrQelStNode*>& midNodes, int layers)
{
  return GetFaceMidNodes(/*hexahedron=*/false, element, edges, levels, midNodes, layers);
}

// Level edge j of every level: the first-face edge's mid-side node at level 0, the lateral face's
// inner mid-side nodes between, the opposite edge's at level n.
HRESULT VyrQelCHMElemSplitter::GetFaceMidNodes(bool hexahedron, VyrQelStObject* element,
                                               const VyrQelStListOfObjects& edges,
                                               const std::vector<VyrQelStNode*>& levels,
                                               std::vector<VyrQelStNode*>& midNodes, int layers)
{
  const Kind& kind = KindOf(hexahedron);
  const int faceCount = hexahedron ? kHexahedronFaces : kWedgeFaces;
  const int m = kind.corners;
  // The writes below go up to slot midSlots * layers + m - 1, so both arrays are measured before
  // anything is stored.
  if (!element || layers < 2 || levels.size() < static_cast<std::size_t>(m) * (layers + 1) ||
      midNodes.size() < static_cast<std::size_t>(kind.midSlots) * layers + m)
    return E_INVALIDARG;
  if (element->GetNbOfFathers() != faceCount)
    return VYR_FAIL("a solid whose faces do not match its kind");
  if (_faceMidNodes.nodes.empty())
    return E_UNEXPECTED;
  VyrQelStListOfObjects corners(8);
  VYR_TRY(element->GetComposition(corners));
  auto corner = [&](int c) { return static_cast<VyrQelStNode*>(corners[c]); };
  // Lateral face j stands on corners j and j + 1, wrapping at the last. The first and opposite
  // faces are not visited, since no inner edge lies on them.
  for (int j = 0; j < m; ++j)
  {
    const int next = (j + 1) % m;
    VyrQelStEdge* firstEdge = EdgeBetween(edges, corner(j), corner(next));
    VyrQelStEdge* oppositeEdge = EdgeBetween(edges, corner(j + m), corner(next + m));
    VyrQelStObject* face = FaceHolding(element, {corner(j), corner(next), corner(j + m), corner(next + m)});
    if (!firstEdge || !oppositeEdge || !face)
      return VYR_FAIL("a solid to split has lost a lateral edge or face");
    auto* firstMid = static_cast<VyrQelStNode*>(firstEdge->GetInter());
    auto* oppositeMid = static_cast<VyrQelStNode*>(oppositeEdge->GetInter());
    if (!firstMid || !oppositeMid)
      return E_INVALIDARG;
    int first = -1;
    if (_faceMidNodes.first.Lookup(face, first) < 0)
    {
      VYR_TRY(CreateFaceLayerMidNodes(face, firstMid, oppositeMid, kind.slot[j], kind.slot[next], levels,
                                      layers, hexahedron));
      _faceMidNodes.first.Lookup(face, first);
    }
    // The existing mid-side nodes close the column at both ends. For edge 1 of a hexahedron in
    // three layers the slots are 1, 9, 17 and 25, the middle two coming from entries 0 and 1 of
    // the face's run.
    midNodes[static_cast<std::size_t>(j)] = firstMid;
    for (int k = 1; k < layers; ++k)
      midNodes[static_cast<std::size_t>(k * kind.midSlots + j)] =
          _faceMidNodes.nodes[static_cast<std::size_t>(first + k - 1)];
    midNodes[static_cast<std::size_t>(layers * kind.midSlots + j)] = oppositeMid;
  }
  return S_OK;
}

HRESULT VyrQelCHMElemSplitter::CreateHexahedra20(const std::vector<VyrQelStNode*>& levels,
                                                 const std::vector<VyrQelStNode*>& midNodes, int layers)
{
  return CreateQuadraticLayers(/*hexahedron=*/true, levels, midNodes, layers);
}

HRESULT VyrQelCHMElemSplitter::CreateWedges15(const std::vector<VyrQelStNode*>& levels,
                                              const std::vector<VyrQelStNode*>& midNodes, int layers)
{
  return CreateQuadraticLayers(/*hexahedron=*/false, levels, midNodes, layers);
}

HRESULT VyrQelCHMElemSplitter::CreateQuadraticLayers(bool hexahedron,
                                                     const std::vector<VyrQelStNode*>& levels,
                                                     const std::vector<VyrQelStNode*>& midNodes, int layers)
{
  const Kind& kind = KindOf(hexahedron);
  if (levels.empty() || midNodes.empty())
    return E_INVALIDARG;
  if (!_volume)
    return E_UNEXPECTED;
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(kind.quadratic);
  if (!connectivity)
    return VYR_FAIL("the host has no quadratic solid connectivity");
  std::vector<VyrQelStNode*> nodes;
  for (int k = 0; k < layers; ++k)
  {
    // QuadraticNodes refills the list from the start for each layer, so nothing carries over from
    // the layer before.
    VYR_TRY(QuadraticNodes(kind, connectivity, levels, midNodes, k, nodes));
    VYR_TRY(CreateLayerElement(connectivity, nodes));
  }
  return S_OK;
}

HRESULT VyrQelCHMElemSplitter::CreateLayerElement(VyrIQelConnectivity* connectivity,
                                                  std::vector<VyrQelStNode*>& nodes)
{
  if (!connectivity)
    return VYR_FAIL("the host has no solid connectivity");
  // Last gate before the studio: nodes that could not be found arrive here as null, and a
  // collapsed solid shows up as a repeated node.
  if (!AllDistinct(nodes))
    return VYR_FAIL("a layer of a split solid has a missing or repeated node");
  VyrQelStObject* element = nullptr;
  VYR_TRY(_volume->CreateObject(connectivity, static_cast<int>(nodes.size()), nodes.data(), element, kReuse));
  if (!element)
    return VYR_FAIL("a layer of a split solid was not made");
  return _created.Add(element);
}

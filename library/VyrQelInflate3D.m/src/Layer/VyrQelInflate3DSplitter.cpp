// The division of the layer into conforming layers. Every element is divided on a grid of its own
// nodes; an edge or a face that elements share is divided once, and every element that touches it
// reads its nodes from the stores. Edges and faces are found by their corner nodes, so that the
// order in which the studio lists them does not matter.
#include "VyrQelInflate3DSplitter.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DFiller.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DSplitterGrid.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStTypeOfObject.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{
constexpr int kHexFaces = 6;
constexpr int kWedgeFaces = 5;

// The nodes of a quadratic sub-element of a column: its corners, then each mid node at the place
// that the connectivity's own edge table gives it, found by the edge's corners.
template <class MidOf>
std::vector<VyrQelStNode*> QuadraticNodes(const char* name, const std::vector<VyrQelStNode*>& corners, MidOf midOf)
{
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(name);
  std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>(connectivity->GetNumberOfNodes()), nullptr);
  std::copy(corners.begin(), corners.end(), nodes.begin());
  const int cornerCount = static_cast<int>(corners.size());
  for (int e = 0; e < connectivity->GetNumberOfEdges(); ++e)
  {
    int count = 0;
    const int* onEdge = nullptr;
    if (FAILED(connectivity->GetEdgeNodes(e, count, onEdge)))
      continue;
    std::vector<int> ends;
    int middle = -1;
    for (int i = 0; i < count; ++i)
      (onEdge[i] < cornerCount ? ends.push_back(onEdge[i]) : void(middle = onEdge[i]));
    if (ends.size() == 2 && middle >= 0 && middle < static_cast<int>(nodes.size()))
      nodes[static_cast<std::size_t>(middle)] = midOf(ends[0], ends[1]);
  }
  return nodes;
}

// The mid nodes of a column of quadratic elements by the corners of one sub-element: `levels` of
// `sides` horizontal mid nodes, each level followed by the `sides` vertical ones above it.
struct ColumnMids
{
  int sides;
  std::vector<VyrQelStNode*> mids;

  // The mid node of the sub-element edge between local corners a and b at layer k (corners below
  // `sides` at level k, the others at k + 1).
  VyrQelStNode* Between(int a, int b, int k) const
  {
    const int stride = 2 * sides;
    if (a >= sides && b >= sides)
      return Between(a - sides, b - sides, k + 1);
    if (a < sides && b < sides)
    {
      const int side = (a + 1) % sides == b ? a : b;
      return mids[static_cast<std::size_t>(stride * k + side)];
    }
    return mids[static_cast<std::size_t>(stride * k + sides + std::min(a, b))];
  }
};
}  // namespace

HRESULT VyrQelInflate3DSplitter::NodeStore::Reserve(int entries, int room)
{
  VYR_TRY(index.Initialize(std::max(entries, 1), std::max(entries / 2, 16)));
  nodes.assign(static_cast<std::size_t>(std::max(room, 0)), nullptr);
  count = 0;
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::NodeStore::Append(void* object, const std::vector<VyrQelStNode*>& added)
{
  // The room was counted for the studio's objects: more would write past it.
  if (count + static_cast<int>(added.size()) > static_cast<int>(nodes.size()))
    return E_OUTOFMEMORY;
  if (index.Add(object, count) < 0)
    return E_OUTOFMEMORY;
  std::copy(added.begin(), added.end(), nodes.begin() + count);
  count += static_cast<int>(added.size());
  return S_OK;
}

std::vector<VyrQelStNode*> VyrQelInflate3DSplitter::NodeStore::Read(void* object, int size) const
{
  int first = -1;
  if (index.Lookup(object, first) < 0 || first < 0 || first + size > count)
    return {};
  return {nodes.begin() + first, nodes.begin() + first + size};
}

VyrQelInflate3DSplitter::VyrQelInflate3DSplitter(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part,
                                                 std::uint8_t quadratic)
    : _studio(studio),
      _part(part),
      _quadratic(quadratic)
{
  for (VyrIQelStPartition* partition = studio ? studio->GetFirstPartition() : nullptr; partition && !_volume;
       partition = partition->GetNext())
    if (partition->GetDimension() == 3)
      _volume = static_cast<VyrQelExtIStPartition*>(partition);
  if (_volume)
    _point.reset(_volume->CreatePoint());
}

VyrQelInflate3DSplitter::~VyrQelInflate3DSplitter() = default;

HRESULT VyrQelInflate3DSplitter::Split(VyrQelInflate3DFiller* filler, int layers)
{
  if (layers < 2)
    return VYR_FAIL("a split into fewer than two layers");
  if (!filler)
    return E_INVALIDARG;
  VYR_TRY(Initialize(layers));
  // The filler's layer and flat-junction solids continue the layers; its junction and corner solids
  // are divided where their neighbours are. A flat line's solids stand across the thickness like the
  // layer's, and the wedge that closes a line ending inside a sheet fans out from the end that the
  // junction fills divided, so they take the corner split, after those fills. A corner solid may be
  // divided on every side (a fork's foot is the fork's divided core), which a fan cannot take.
  const VyrQelStListOfObjects& layer = filler->GetLayerElements();
  const VyrQelStListOfObjects& flat = filler->GetFlatJunctionElements();
  const VyrQelStListOfObjects& junction = filler->GetJunctionElements();
  const VyrQelStListOfObjects& corner = filler->GetCornerElements();
  _domain.Extend(layers * (layer.GetNumberOf() + flat.GetNumberOf()));
  _firstJunction.Extend(layers * junction.GetNumberOf());
  _secondJunction.Extend(layers * corner.GetNumberOf());

  for (int i = 0; i < layer.GetNumberOf(); ++i)
  {
    VyrQelStObject* element = layer[i];
    const std::size_t faces = element ? FacesOf(element).size() : 0;
    if (faces == kHexFaces)
      VYR_TRY(SplitHexahedron(element, _quadratic != 0, 1, 1, layers, _domain));
    else if (faces == kWedgeFaces)
      VYR_TRY(SplitWedge(element, _quadratic != 0, 1, layers, _domain));
    else
      return VYR_FAIL("a solid of the layer is neither a hexahedron nor a wedge");
  }
  VYR_TRY(SplitElements(junction, layers, _firstJunction));
  VYR_TRY(SplitCornerElements(flat, layers));
  VYR_TRY(SplitElements(corner, layers, _secondJunction));
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::Initialize(int layers)
{
  if (!_studio)
    return E_UNEXPECTED;
  if (!_volume || !_point)
    return VYR_FAIL("the studio has no volume partition to split");
  const int edges = static_cast<int>(_studio->GetNumberOf(VyrQelStTypeEdge));
  const int faces = static_cast<int>(_studio->GetNumberOf(VyrQelStTypeFace));
  VYR_TRY(_edgeNodes.Reserve(edges, (layers + 1) * edges));
  VYR_TRY(_faceNodes.Reserve(faces, (layers + 1) * (layers + 1) * faces));
  if (_quadratic)
  {
    VYR_TRY(_edgeMidNodes.Reserve(edges, layers * edges));
    VYR_TRY(_faceMidNodes.Reserve(faces, (layers - 1) * faces));
  }
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::ComputeDivisions(VyrQelStObject* element, int layers, int counts[3]) const
{
  if (!element)
    return E_INVALIDARG;
  counts[0] = counts[1] = counts[2] = 1;
  Grid grid;
  const std::size_t faces = FacesOf(element).size();
  if (faces != kHexFaces && faces != kWedgeFaces)
    return VYR_FAIL("a solid to split is neither a hexahedron nor a wedge");
  if (!grid.Read(element, faces == kHexFaces ? 8 : 6))
    return VYR_FAIL("a solid to split has no corners or edges");
  // The corner pairs of the edges of each direction.
  using Pairs = std::vector<std::array<int, 2>>;
  const std::array<Pairs, 3> hexahedron = {Pairs{{0, 1}, {3, 2}, {4, 5}, {7, 6}}, Pairs{{1, 2}, {0, 3}, {5, 6}, {4, 7}},
                                           Pairs{{0, 4}, {1, 5}, {2, 6}, {3, 7}}};
  const std::array<Pairs, 3> wedge = {Pairs{{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}},
                                      Pairs{{0, 3}, {1, 4}, {2, 5}}, Pairs{}};
  const std::array<Pairs, 3>& directions = faces == kHexFaces ? hexahedron : wedge;
  for (std::size_t d = 0; d < directions.size(); ++d)
    for (const auto& [a, b] : directions[d])
      if (grid.IsDivided(_edgeNodes, a, b))
        counts[d] = layers;
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::SplitElements(const VyrQelStListOfObjects& elements, int layers,
                                               VyrQelStListOfObjects& output)
{
  for (int i = 0; i < elements.GetNumberOf(); ++i)
  {
    VyrQelStObject* element = elements[i];
    if (!element)
      return VYR_FAIL("a junction list holds a null solid");
    int counts[3] = {1, 1, 1};
    VYR_TRY(ComputeDivisions(element, layers, counts));
    if (FacesOf(element).size() == kHexFaces)
      VYR_TRY(SplitHexahedron(element, false, counts[0], counts[1], counts[2], output));
    else
      VYR_TRY(SplitWedge(element, false, counts[0], counts[1], output));
  }
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::SplitCornerElements(const VyrQelStListOfObjects& elements, int layers)
{
  // An element whose dividing neighbour comes later in the list waits for the second pass.
  VyrQelStListOfObjects deferred(elements.GetNumberOf() + 1);
  for (int i = 0; i < elements.GetNumberOf(); ++i)
  {
    VyrQelStObject* element = elements[i];
    if (!element)
      return VYR_FAIL("a corner list holds a null solid");
    const std::size_t faces = FacesOf(element).size();
    if (faces != kHexFaces && faces != kWedgeFaces)
      return VYR_FAIL("a corner solid is neither a hexahedron nor a wedge");
    int counts[3] = {1, 1, 1};
    if (faces == kHexFaces)
      VYR_TRY(ComputeDivisions(element, layers, counts));
    if (FAILED(SplitCornerElement(element, layers)) && FAILED(deferred.Add(element)))
      return VYR_FAIL("a corner solid cannot be deferred");
  }
  for (int i = 0; i < deferred.GetNumberOf(); ++i)
    if (FAILED(SplitCornerElement(deferred[i], layers)))
      return VYR_FAIL("a corner solid cannot be divided");
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::SplitCornerElement(VyrQelStObject* element, int layers)
{
  if (FacesOf(element).size() == kWedgeFaces)
    return SplitCornerWedge(element, layers);
  int counts[3] = {1, 1, 1};
  VYR_TRY(ComputeDivisions(element, layers, counts));
  return SplitHexahedron(element, false, counts[0], counts[1], layers, _domain);
}

HRESULT VyrQelInflate3DSplitter::SplitHexahedron(VyrQelStObject* element, bool quadratic, int nU, int nV, int nW,
                                                 VyrQelStListOfObjects& output)
{
  if (!element)
    return E_INVALIDARG;
  Grid grid;
  grid.kind = Grid::Kind::Hexahedron;
  grid.nU = nU;
  grid.nV = nV;
  grid.nW = nW;
  if (!grid.Read(element, 8))
    return VYR_FAIL("a hexahedron to split has no corners or edges");
  grid.LayOut();
  const bool withMids = quadratic && nU == 1 && nV == 1 && grid.edges.size() == 12 &&
                        std::all_of(grid.edges.begin(), grid.edges.end(), [](VyrQelStEdge* e) { return e->GetInter(); });

  // Edges, by direction: U from c0, c3, c4, c7; V from c0, c1, c4, c5; W from the four bottom corners.
  const std::array<std::array<int, 2>, 12> edges = {{{0, 1}, {3, 2}, {4, 5}, {7, 6}, {0, 3}, {1, 2}, {4, 7}, {5, 6},
                                                     {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
  const std::array<int, 3> counts = {nU, nV, nW};
  for (std::size_t e = 0; e < edges.size(); ++e)
    VYR_TRY(FillEdge(grid, edges[e][0], edges[e][1], counts[e / 4]));
  // Faces divided both ways: bottom and top (U, V), front and back (U, W), the two sides (V, W).
  VYR_TRY(FillQuadFace(grid, 0, 1, 2, 3, nU, nV));
  VYR_TRY(FillQuadFace(grid, 4, 5, 6, 7, nU, nV));
  VYR_TRY(FillQuadFace(grid, 0, 1, 5, 4, nU, nW));
  VYR_TRY(FillQuadFace(grid, 3, 2, 6, 7, nU, nW));
  VYR_TRY(FillQuadFace(grid, 1, 2, 6, 5, nV, nW));
  VYR_TRY(FillQuadFace(grid, 0, 3, 7, 4, nV, nW));

  for (int k = 1; k < nW; ++k)
    for (int j = 1; j < nV; ++j)
      for (int i = 1; i < nU; ++i)
      {
        VyrQelStNode* inner = CreateNodeAtLinesCenter(
            {grid.At({i, j, 0, 0}), grid.At({i, j, nW, 0}), grid.At({i, 0, k, 0}), grid.At({i, nV, k, 0}),
             grid.At({0, j, k, 0}), grid.At({nU, j, k, 0})});
        if (!inner)
          return VYR_FAIL("an inner node of a divided hexahedron cannot be made");
        grid.At({i, j, k, 0}) = inner;
      }

  if (!withMids)
  {
    for (int k = 0; k < nW; ++k)
      for (int j = 0; j < nV; ++j)
        for (int i = 0; i < nU; ++i)
          VYR_TRY(CreateElement("HE8",
                                {grid.At({i, j, k, 0}), grid.At({i + 1, j, k, 0}), grid.At({i + 1, j + 1, k, 0}),
                                 grid.At({i, j + 1, k, 0}), grid.At({i, j, k + 1, 0}), grid.At({i + 1, j, k + 1, 0}),
                                 grid.At({i + 1, j + 1, k + 1, 0}), grid.At({i, j + 1, k + 1, 0})},
                                output));
    return S_OK;
  }

  // One quadratic column: the mid nodes of its vertical and horizontal sub-edges, then its elements.
  return SplitQuadraticColumn(grid, 4, 2, "HE20", output);
}

HRESULT VyrQelInflate3DSplitter::SplitWedge(VyrQelStObject* element, bool quadratic, int nT, int nW,
                                            VyrQelStListOfObjects& output)
{
  if (!element)
    return E_INVALIDARG;
  Grid grid;
  grid.kind = Grid::Kind::Wedge;
  grid.nU = nT;
  grid.nW = nW;
  if (!grid.Read(element, 6))
    return VYR_FAIL("a wedge to split has no corners or edges");
  grid.LayOut();
  const bool withMids = quadratic && nT == 1 && grid.edges.size() == 9 &&
                        std::all_of(grid.edges.begin(), grid.edges.end(), [](VyrQelStEdge* e) { return e->GetInter(); });

  const std::array<std::array<int, 2>, 9> edges = {{{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {0, 3}, {1, 4}, {2, 5}}};
  for (std::size_t e = 0; e < edges.size(); ++e)
    VYR_TRY(FillEdge(grid, edges[e][0], edges[e][1], e < 6 ? nT : nW));
  if (nT >= 3)
  {
    VYR_TRY(FillTriangleFace(grid, 0, 1, 2, nT));
    VYR_TRY(FillTriangleFace(grid, 3, 4, 5, nT));
  }
  VYR_TRY(FillQuadFace(grid, 0, 1, 4, 3, nT, nW));
  VYR_TRY(FillQuadFace(grid, 1, 2, 5, 4, nT, nW));
  VYR_TRY(FillQuadFace(grid, 2, 0, 3, 5, nT, nW));

  if (nT >= 3 && nW >= 2)
    for (int k = 1; k < nW; ++k)
      for (int r = 1; r < nT; ++r)
        for (int i = 1; i + r < nT; ++i)
        {
          const Position at{nT - i - r, i, r, k};
          VyrQelStNode* inner = CreateNodeAtLinesMidpoint({grid.At({nT - i - r, i, r, 0}), grid.At({nT - i - r, i, r, nW}),
                                                           grid.At({nT - r, 0, r, k}), grid.At({0, nT - r, r, k})});
          if (!inner)
            return VYR_FAIL("an inner node of a divided wedge cannot be made");
          grid.At(at) = inner;
        }

  auto node = [&](int i, int r, int k) { return grid.At({nT - i - r, i, r, k}); };
  if (!withMids)
  {
    for (int k = 0; k < nW; ++k)
      for (int r = 0; r < nT; ++r)
        for (int i = 0; i + r < nT; ++i)
        {
          VYR_TRY(CreateElement("WE6",
                                {node(i, r, k), node(i + 1, r, k), node(i, r + 1, k), node(i, r, k + 1),
                                 node(i + 1, r, k + 1), node(i, r + 1, k + 1)},
                                output));
          if (i + r + 1 < nT)
            VYR_TRY(CreateElement("WE6",
                                  {node(i + 1, r, k), node(i + 1, r + 1, k), node(i, r + 1, k),
                                   node(i + 1, r, k + 1), node(i + 1, r + 1, k + 1), node(i, r + 1, k + 1)},
                                  output));
        }
    return S_OK;
  }

  // One quadratic column, as for hexahedra, on three sides.
  return SplitQuadraticColumn(grid, 3, 3, "WE15", output);
}

// One column of quadratic sub-elements over a bottom face of `sides` corners (a hexahedron's four, a
// wedge's three; its grid is one sub-element wide): the mid nodes of the vertical sub-edges, then of the
// horizontal ones at every level, shared with the neighbours through the edge and face stores, then
// the elements bottom to top. `levelAxis` is the place of the level in the grid's positions.
HRESULT VyrQelInflate3DSplitter::SplitQuadraticColumn(Grid& grid, int sides, int levelAxis, const char* connectivity,
                                                      VyrQelStListOfObjects& output)
{
  const int nW = grid.nW;
  const int stride = 2 * sides;
  ColumnMids mids{sides, std::vector<VyrQelStNode*>(static_cast<std::size_t>(stride * nW + sides), nullptr)};
  for (int c = 0; c < sides; ++c)
  {
    VyrQelStEdge* vertical = grid.Edge(c, c + sides);
    if (!_edgeMidNodes.Holds(vertical))
      VYR_TRY(SplitEdgeMidNodes(vertical, nW));
    std::vector<VyrQelStNode*> inner = _edgeMidNodes.Read(vertical, nW);
    if (vertical->GetStartNode() != grid.Corner(c))
      std::reverse(inner.begin(), inner.end());
    for (int k = 0; k < nW && k < static_cast<int>(inner.size()); ++k)
      mids.mids[static_cast<std::size_t>(stride * k + sides + c)] = inner[static_cast<std::size_t>(k)];
  }
  const auto level = static_cast<std::size_t>(levelAxis);
  for (int c = 0; c < sides; ++c)
  {
    const int next = (c + 1) % sides;
    VyrQelStEdge* bottom = grid.Edge(c, next);
    VyrQelStEdge* top = grid.Edge(c + sides, next + sides);
    VyrQelStObject* face = FaceHolding(grid.faces, {grid.Corner(c), grid.Corner(next), grid.Corner(c + sides)});
    if (!bottom || !top || !bottom->GetInter() || !top->GetInter() || !face)
      return E_INVALIDARG;
    mids.mids[static_cast<std::size_t>(c)] = static_cast<VyrQelStNode*>(bottom->GetInter());
    mids.mids[static_cast<std::size_t>(stride * nW + c)] = static_cast<VyrQelStNode*>(top->GetInter());
    std::vector<VyrQelStNode*> lower;
    std::vector<VyrQelStNode*> upper;
    for (int l = 1; l < nW; ++l)
    {
      Position at = grid.Place(c);
      Position to = grid.Place(next);
      at[level] = to[level] = l;
      lower.push_back(grid.At(at));
      upper.push_back(grid.At(to));
    }
    if (!_faceMidNodes.Holds(face))
      VYR_TRY(CreateFaceMidNodes(face, mids.mids[static_cast<std::size_t>(c)],
                                 mids.mids[static_cast<std::size_t>(stride * nW + c)], lower, upper, nW));
    const std::vector<VyrQelStNode*> across = _faceMidNodes.Read(face, nW - 1);
    for (int l = 1; l < nW && l - 1 < static_cast<int>(across.size()); ++l)
      mids.mids[static_cast<std::size_t>(stride * l + c)] = across[static_cast<std::size_t>(l - 1)];
  }
  for (int k = 0; k < nW; ++k)
  {
    std::vector<VyrQelStNode*> corners;
    for (int at = k; at <= k + 1; ++at)
      for (int c = 0; c < sides; ++c)
      {
        Position corner = grid.Place(c);
        corner[level] = at;
        corners.push_back(grid.At(corner));
      }
    VYR_TRY(CreateElement(connectivity,
                          QuadraticNodes(connectivity, corners, [&](int a, int b) { return mids.Between(a, b, k); }),
                          output));
  }
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::SplitCornerWedge(VyrQelStObject* element, int layers)
{
  if (!element)
    return E_INVALIDARG;
  if (FacesOf(element).size() != kWedgeFaces)
    return VYR_FAIL("a corner wedge has not five faces");
  Grid grid;
  grid.kind = Grid::Kind::Fan;
  grid.nU = layers;
  grid.nW = layers;
  if (!grid.Read(element, 6))
    return VYR_FAIL("a corner wedge has no corners or edges");

  // The one side of the triangle whose bottom or top edge a neighbour divided.
  int side = -1;
  for (int c = 0; c < 3; ++c)
  {
    const int next = (c + 1) % 3;
    if (!grid.IsDivided(_edgeNodes, c, next) && !grid.IsDivided(_edgeNodes, c + 3, next + 3))
      continue;
    if (side >= 0)
      return VYR_FAIL("a corner wedge has more than one divided side");
    side = c;
  }
  if (side < 0)
    return VYR_FAIL("a corner wedge has no divided side");
  const int first = side;
  const int second = (side + 1) % 3;
  const int apex = (side + 2) % 3;
  grid.cornerPositions.assign(6, Position{});
  for (int level = 0; level < 2; ++level)
  {
    grid.cornerPositions[static_cast<std::size_t>(first + 3 * level)] = {0, 0, 0, level * layers};
    grid.cornerPositions[static_cast<std::size_t>(second + 3 * level)] = {layers, 0, 0, level * layers};
    grid.cornerPositions[static_cast<std::size_t>(apex + 3 * level)] = {layers + 1, 0, 0, level * layers};
  }
  grid.LayOut();

  VYR_TRY(FillEdge(grid, first, second, layers));
  VYR_TRY(FillEdge(grid, first + 3, second + 3, layers));
  for (int c = 0; c < 3; ++c)
    VYR_TRY(FillEdge(grid, c, c + 3, layers));
  VYR_TRY(FillQuadFace(grid, first, second, second + 3, first + 3, layers, layers));

  for (int k = 0; k < layers; ++k)
    for (int i = 0; i < layers; ++i)
      VYR_TRY(CreateElement("WE6",
                            {grid.At({i, 0, 0, k}), grid.At({i + 1, 0, 0, k}), grid.At({layers + 1, 0, 0, k}),
                             grid.At({i, 0, 0, k + 1}), grid.At({i + 1, 0, 0, k + 1}),
                             grid.At({layers + 1, 0, 0, k + 1})},
                            _domain));
  return S_OK;
}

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
constexpr double kSamePoint = 1e-12;  // squared distance: a line's two nodes are one point
constexpr int kRegularCase = 1;       // the line-to-line distance's case of one closest pair
constexpr int kHexFaces = 6;
constexpr int kWedgeFaces = 5;
constexpr int kReuse = 1;  // elements take the studio's existing edges and faces

using Position = std::array<int, 4>;

// The element's faces (its fathers of dimension 2).
std::vector<VyrQelStObject*> FacesOf(VyrQelStObject* element)
{
  std::vector<VyrQelStObject*> faces;
  short count = 0;
  VyrQelStObject** fathers = element->GetFathers(count);
  for (int i = 0; fathers && i < count; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 2)
      faces.push_back(fathers[i]);
  return faces;
}

std::vector<VyrQelStNode*> CornersOf(const VyrQelStObject* object, std::size_t count)
{
  VyrQelStListOfObjects nodes(8);
  std::vector<VyrQelStNode*> corners;
  if (FAILED(object->GetComposition(nodes)) || nodes.GetNumberOf() < static_cast<int>(count))
    return corners;
  for (std::size_t i = 0; i < count; ++i)
    corners.push_back(static_cast<VyrQelStNode*>(nodes[static_cast<int>(i)]));
  return corners;
}

VyrQelStEdge* EdgeBetween(const std::vector<VyrQelStEdge*>& edges, const VyrQelStNode* a, const VyrQelStNode* b)
{
  for (VyrQelStEdge* edge : edges)
    if ((edge->GetStartNode() == a && edge->GetEndNode() == b) ||
        (edge->GetStartNode() == b && edge->GetEndNode() == a))
      return edge;
  return nullptr;
}

// The face that holds every given corner.
VyrQelStObject* FaceHolding(const std::vector<VyrQelStObject*>& faces, std::initializer_list<VyrQelStNode*> corners)
{
  for (VyrQelStObject* face : faces)
  {
    VyrQelStListOfObjects nodes(4);
    if (FAILED(face->GetComposition(nodes)))
      continue;
    if (std::all_of(corners.begin(), corners.end(), [&](VyrQelStNode* c) { return nodes.IsIn(c) != 0; }))
      return face;
  }
  return nullptr;
}

Position Along(const Position& from, const Position& to, int step, int count)
{
  Position p{};
  for (std::size_t a = 0; a < p.size(); ++a)
    p[a] = from[a] + step * (to[a] - from[a]) / count;
  return p;
}

int TriangleIndex(int row, int i, int perSide)
{
  return row * (perSide + 1) - row * (row - 1) / 2 + i;
}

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

// One element being divided: its corners, edges and faces, its counts and the grid of its nodes.
// Positions are whole numbers: (i, j, k) on a hexahedron, (weight of c0, of c1, of c2, level) on a
// wedge, (place along the divided side, -, -, level) on a fan, the apex after the side's end.
struct VyrQelInflate3DSplitter::Grid
{
  enum class Kind { Hexahedron, Wedge, Fan };

  Kind kind = Kind::Hexahedron;
  std::vector<VyrQelStNode*> corners;
  std::vector<VyrQelStEdge*> edges;
  std::vector<VyrQelStObject*> faces;
  std::vector<Position> cornerPositions;
  int nU = 1, nV = 1, nW = 1;  // a wedge's triangle count and a fan's side count are nU
  std::vector<VyrQelStNode*> nodes;

  int Index(const Position& p) const
  {
    switch (kind)
    {
      case Kind::Hexahedron:
        return p[0] + (nU + 1) * (p[1] + (nV + 1) * p[2]);
      case Kind::Wedge:
        return p[3] * ((nU + 1) * (nU + 2) / 2) + TriangleIndex(p[2], p[1], nU);
      case Kind::Fan:
        break;
    }
    return p[3] * (nU + 2) + p[0];
  }
  VyrQelStNode*& At(const Position& p) { return nodes[static_cast<std::size_t>(Index(p))]; }
  VyrQelStNode* Corner(int c) const { return corners[static_cast<std::size_t>(c)]; }
  const Position& Place(int c) const { return cornerPositions[static_cast<std::size_t>(c)]; }
  VyrQelStEdge* Edge(int a, int b) const { return EdgeBetween(edges, Corner(a), Corner(b)); }
  bool IsDivided(const NodeStore& store, int a, int b) const
  {
    VyrQelStEdge* edge = Edge(a, b);
    return edge && store.Holds(edge);
  }

  // Takes the element's corners, edges and faces; false when they cannot be read.
  bool Read(VyrQelStObject* element, std::size_t cornerCount)
  {
    corners = CornersOf(element, cornerCount);
    VyrQelStListOfObjects list(12);
    if (corners.size() != cornerCount || FAILED(element->GetEdges(list)))
      return false;
    for (int i = 0; i < list.GetNumberOf(); ++i)
      if (list[i] && list[i]->GetDimension() == 1)
        edges.push_back(static_cast<VyrQelStEdge*>(list[i]));
    faces = FacesOf(element);
    return true;
  }
  void LayOut()
  {
    int size = 0;
    switch (kind)
    {
      case Kind::Hexahedron:
        size = (nU + 1) * (nV + 1) * (nW + 1);
        cornerPositions = {{0, 0, 0, 0},  {nU, 0, 0, 0},  {nU, nV, 0, 0},  {0, nV, 0, 0},
                           {0, 0, nW, 0}, {nU, 0, nW, 0}, {nU, nV, nW, 0}, {0, nV, nW, 0}};
        break;
      case Kind::Wedge:
        size = (nW + 1) * (nU + 1) * (nU + 2) / 2;
        cornerPositions = {{nU, 0, 0, 0},  {0, nU, 0, 0},  {0, 0, nU, 0},
                           {nU, 0, 0, nW}, {0, nU, 0, nW}, {0, 0, nU, nW}};
        break;
      case Kind::Fan:
        size = (nW + 1) * (nU + 2);
        break;
    }
    nodes.assign(static_cast<std::size_t>(size), nullptr);
    for (std::size_t c = 0; c < cornerPositions.size() && c < corners.size(); ++c)
      At(cornerPositions[c]) = corners[c];
  }
};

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
  // are divided where their neighbours are.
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

HRESULT VyrQelInflate3DSplitter::FillEdge(Grid& grid, int from, int to, int count)
{
  if (count < 2)
    return S_OK;
  VyrQelStEdge* edge = grid.Edge(from, to);
  if (!edge)
    return VYR_FAIL("an edge of a solid to split is missing");
  if (!_edgeNodes.Holds(edge))
    VYR_TRY(SplitEdge(edge, count));
  std::vector<VyrQelStNode*> nodes = _edgeNodes.Read(edge, count + 1);
  if (static_cast<int>(nodes.size()) != count + 1)
    return VYR_FAIL("a divided edge holds another number of nodes");
  if (edge->GetStartNode() != grid.Corner(from))
    std::reverse(nodes.begin(), nodes.end());
  for (int s = 0; s <= count; ++s)
    grid.At(Along(grid.Place(from), grid.Place(to), s, count)) = nodes[static_cast<std::size_t>(s)];
  return S_OK;
}

// The element face a b c d (a at the origin, b along the first direction, d along the second).
// The face's own grid runs from its first node along its first edge.
HRESULT VyrQelInflate3DSplitter::FillQuadFace(Grid& grid, int a, int b, int c, int d, int countAB, int countAD)
{
  if (countAB < 2 || countAD < 2)
    return S_OK;
  VyrQelStObject* face = FaceHolding(grid.faces, {grid.Corner(a), grid.Corner(b), grid.Corner(c), grid.Corner(d)});
  const std::vector<VyrQelStNode*> q = face ? CornersOf(face, 4) : std::vector<VyrQelStNode*>{};
  if (q.size() != 4)
    return VYR_FAIL("a face of a solid to split is missing");
  auto corner = [&](const VyrQelStNode* node) {
    return static_cast<int>(std::find(q.begin(), q.end(), node) - q.begin());
  };
  // The face's first edge runs along a-b (or its opposite) or along a-d.
  const int qa = corner(grid.Corner(a));
  const int qb = corner(grid.Corner(b));
  if (qa > 3 || qb > 3)
    return VYR_FAIL("a face of a solid to split does not hold its corners");
  // The face edge a-b is edge min(qa, qb) of the face, or edge 3 between its last and first nodes;
  // edges 0 and 2 run along the face's first direction.
  const int edgeAB = std::abs(qa - qb) == 3 ? 3 : std::min(qa, qb);
  const bool firstAlongAB = edgeAB % 2 == 0;
  const int along = firstAlongAB ? countAB : countAD;  // nodes along q0-q1, less one
  const int across = firstAlongAB ? countAD : countAB;
  const std::array<Position, 4> frame = {Position{0, 0, 0, 0}, Position{along, 0, 0, 0}, Position{along, across, 0, 0},
                                         Position{0, across, 0, 0}};
  auto index = [&](const Position& p) { return p[0] + (along + 1) * p[1]; };

  if (!_faceNodes.Holds(face))
  {
    std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>((along + 1) * (across + 1)), nullptr);
    for (int s = 0; s < 4; ++s)
    {
      const int t = (s + 1) % 4;
      VyrQelStEdge* edge = EdgeBetween(grid.edges, q[static_cast<std::size_t>(s)], q[static_cast<std::size_t>(t)]);
      const int count = s % 2 == 0 ? along : across;
      std::vector<VyrQelStNode*> onEdge = edge ? _edgeNodes.Read(edge, count + 1) : std::vector<VyrQelStNode*>{};
      if (static_cast<int>(onEdge.size()) != count + 1)
        return VYR_FAIL("an edge of a face to divide is not divided");
      if (edge->GetStartNode() != q[static_cast<std::size_t>(s)])
        std::reverse(onEdge.begin(), onEdge.end());
      for (int step = 0; step <= count; ++step)
        nodes[static_cast<std::size_t>(index(Along(frame[static_cast<std::size_t>(s)], frame[static_cast<std::size_t>(t)],
                                                   step, count)))] = onEdge[static_cast<std::size_t>(step)];
    }
    for (int j = 1; j < across; ++j)
      for (int i = 1; i < along; ++i)
      {
        VyrQelStNode* inner = CreateNodeAtLinesMidpoint(
            {nodes[static_cast<std::size_t>(index({i, 0, 0, 0}))], nodes[static_cast<std::size_t>(index({i, across, 0, 0}))],
             nodes[static_cast<std::size_t>(index({0, j, 0, 0}))], nodes[static_cast<std::size_t>(index({along, j, 0, 0}))]});
        if (!inner)
          return VYR_FAIL("an inner node of a divided face cannot be made");
        nodes[static_cast<std::size_t>(index({i, j, 0, 0}))] = inner;
      }
    VYR_TRY(_faceNodes.Append(face, nodes));
  }

  // The face's grid read into the element's, from corner a.
  const std::vector<VyrQelStNode*> nodes = _faceNodes.Read(face, (along + 1) * (across + 1));
  if (nodes.empty())
    return VYR_FAIL("a divided face holds another number of nodes");
  const int qd = corner(grid.Corner(d));
  for (int v = 0; v <= countAD; ++v)
    for (int u = 0; u <= countAB; ++u)
    {
      Position inFace{};
      Position inElement{};
      for (std::size_t x = 0; x < inFace.size(); ++x)
      {
        inFace[x] = frame[static_cast<std::size_t>(qa)][x] +
                    u * (frame[static_cast<std::size_t>(qb)][x] - frame[static_cast<std::size_t>(qa)][x]) / countAB +
                    v * (frame[static_cast<std::size_t>(qd)][x] - frame[static_cast<std::size_t>(qa)][x]) / countAD;
        inElement[x] = grid.Place(a)[x] + u * (grid.Place(b)[x] - grid.Place(a)[x]) / countAB +
                       v * (grid.Place(d)[x] - grid.Place(a)[x]) / countAD;
      }
      grid.At(inElement) = nodes[static_cast<std::size_t>(index(inFace))];
    }
  return S_OK;
}

// The element triangle a b c divided `count` times a side; the face's own grid runs row by row from
// its first edge.
HRESULT VyrQelInflate3DSplitter::FillTriangleFace(Grid& grid, int a, int b, int c, int count)
{
  VyrQelStObject* face = FaceHolding(grid.faces, {grid.Corner(a), grid.Corner(b), grid.Corner(c)});
  const std::vector<VyrQelStNode*> q = face ? CornersOf(face, 3) : std::vector<VyrQelStNode*>{};
  if (q.size() != 3)
    return VYR_FAIL("a triangle of a wedge to split is missing");
  using Weights = std::array<int, 3>;  // on the face's corners
  auto index = [&](const Weights& w) { return TriangleIndex(w[2], w[1], count); };
  const std::size_t size = static_cast<std::size_t>((count + 1) * (count + 2) / 2);

  if (!_faceNodes.Holds(face))
  {
    std::vector<VyrQelStNode*> nodes(size, nullptr);
    for (int s = 0; s < 3; ++s)
    {
      const int t = (s + 1) % 3;
      VyrQelStEdge* edge = EdgeBetween(grid.edges, q[static_cast<std::size_t>(s)], q[static_cast<std::size_t>(t)]);
      std::vector<VyrQelStNode*> onEdge = edge ? _edgeNodes.Read(edge, count + 1) : std::vector<VyrQelStNode*>{};
      if (static_cast<int>(onEdge.size()) != count + 1)
        return VYR_FAIL("an edge of a triangle to divide is not divided");
      if (edge->GetStartNode() != q[static_cast<std::size_t>(s)])
        std::reverse(onEdge.begin(), onEdge.end());
      for (int step = 0; step <= count; ++step)
      {
        Weights w{};
        w[static_cast<std::size_t>(s)] = count - step;
        w[static_cast<std::size_t>(t)] = step;
        nodes[static_cast<std::size_t>(index(w))] = onEdge[static_cast<std::size_t>(step)];
      }
    }
    for (int r = 1; r < count; ++r)
      for (int i = 1; i + r < count; ++i)
      {
        const Weights w{count - i - r, i, r};
        std::array<VyrQelStNode*, 6> ends{};
        // The three lines through the node along which one weight stays.
        for (std::size_t kept = 0; kept < 3; ++kept)
        {
          Weights from{};
          Weights to{};
          from[kept] = to[kept] = w[kept];
          from[(kept + 1) % 3] = count - w[kept];
          to[(kept + 2) % 3] = count - w[kept];
          ends[2 * kept] = nodes[static_cast<std::size_t>(index(from))];
          ends[2 * kept + 1] = nodes[static_cast<std::size_t>(index(to))];
        }
        VyrQelStNode* inner = CreateNodeAtLinesCenter(ends);
        if (!inner)
          return VYR_FAIL("an inner node of a divided triangle cannot be made");
        nodes[static_cast<std::size_t>(index(w))] = inner;
      }
    VYR_TRY(_faceNodes.Append(face, nodes));
  }

  const std::vector<VyrQelStNode*> nodes = _faceNodes.Read(face, static_cast<int>(size));
  if (nodes.empty())
    return VYR_FAIL("a divided triangle holds another number of nodes");
  const std::array<int, 3> element = {a, b, c};
  std::array<std::size_t, 3> inFace{};  // the face corner of each element corner
  for (std::size_t e = 0; e < 3; ++e)
  {
    inFace[e] = static_cast<std::size_t>(std::find(q.begin(), q.end(), grid.Corner(element[e])) - q.begin());
    if (inFace[e] > 2)
      return VYR_FAIL("a triangle of a wedge does not hold its corners");
  }
  for (int r = 0; r <= count; ++r)
    for (int i = 0; i + r <= count; ++i)
    {
      const std::array<int, 3> mine = {count - i - r, i, r};
      Weights w{};
      Position at{};
      for (std::size_t e = 0; e < 3; ++e)
      {
        w[inFace[e]] = mine[e];
        for (std::size_t x = 0; x < at.size(); ++x)
          at[x] += mine[e] * grid.Place(element[e])[x];
      }
      for (int& x : at)
        x /= count;
      grid.At(at) = nodes[static_cast<std::size_t>(index(w))];
    }
  return S_OK;
}

HRESULT VyrQelInflate3DSplitter::SplitEdge(VyrQelStEdge* edge, int layers)
{
  if (layers < 2 || !edge)
    return E_INVALIDARG;
  if (_edgeNodes.nodes.empty())
    return E_UNEXPECTED;
  VyrQelStNode* start = edge->GetStartNode();
  VyrQelStNode* end = edge->GetEndNode();
  if (!start || !end)
    return VYR_FAIL("an edge to divide has lost an end node");
  std::vector<VyrQelStNode*> nodes = {start};
  const double step = 1.0 / layers;
  double t = 0.0;
  for (int i = 1; i < layers; ++i)
  {
    t += step;
    VyrQelStNode* node = VyrQelInflate3DServices::CreateNodeBetween(start, end, _volume, t);
    if (!node)
      return VYR_FAIL("a node of a divided edge cannot be made");
    nodes.push_back(node);
  }
  nodes.push_back(end);
  return _edgeNodes.Append(edge, nodes);
}

HRESULT VyrQelInflate3DSplitter::SplitEdgeMidNodes(VyrQelStEdge* edge, int layers)
{
  if (!edge || !_edgeNodes.Holds(edge))
    return VYR_FAIL("the mid nodes of an edge that is not divided");
  if (_edgeMidNodes.nodes.empty() || !_volume || !_point)
    return E_UNEXPECTED;
  const std::vector<VyrQelStNode*> nodes = _edgeNodes.Read(edge, layers + 1);
  std::vector<VyrQelStNode*> mids;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
  {
    VyrQelStObject* ends[2] = {nodes[i], nodes[i + 1]};
    if (VyrQelStEdge::Find(2, ends, nullptr))
      return VYR_FAIL("a piece of a divided edge exists already");
    VyrQelStNode* pair[2] = {nodes[i], nodes[i + 1]};
    VyrQelStEdge* piece = nullptr;
    if (FAILED(_volume->CreateEdge(2, pair, piece)) || !piece)
      return VYR_FAIL("a piece of a divided edge cannot be made");
    const VyrMathPoint a(nodes[i]->GetCoordinates());
    const VyrMathPoint b(nodes[i + 1]->GetCoordinates());
    const VyrMathPoint middle = a + 0.5 * (b - a);
    const double xyz[3] = {middle.GetX(), middle.GetY(), middle.GetZ()};
    _point->SetCoordinates(xyz);
    VyrQelStIntNode* inner = nullptr;
    if (FAILED(_volume->CreateIntNode(piece, _point.get(), inner)) || !inner)
      return VYR_FAIL("the mid node of a piece of a divided edge cannot be made");
    mids.push_back(inner);
  }
  return _edgeMidNodes.Append(edge, mids);
}

HRESULT VyrQelInflate3DSplitter::CreateFaceMidNodes(VyrQelStObject* face, VyrQelStNode* bottom, VyrQelStNode* top,
                                                    const std::vector<VyrQelStNode*>& lower,
                                                    const std::vector<VyrQelStNode*>& upper, int layers)
{
  if (!face || !bottom || !top || !_volume || !_point)
    return E_UNEXPECTED;
  const VyrMathPoint from(bottom->GetCoordinates());
  const VyrMathPoint to(top->GetCoordinates());
  std::vector<VyrQelStNode*> mids;
  const double step = 1.0 / layers;
  double t = 0.0;
  for (int l = 1; l < layers; ++l)
  {
    t += step;
    VyrQelStNode* pair[2] = {lower[static_cast<std::size_t>(l - 1)], upper[static_cast<std::size_t>(l - 1)]};
    VyrQelStEdge* piece = nullptr;
    if (!pair[0] || !pair[1] || FAILED(_volume->CreateEdge(2, pair, piece)) || !piece)
      return VYR_FAIL("an edge across a divided face cannot be made");
    const VyrMathPoint at = from + t * (to - from);
    const double xyz[3] = {at.GetX(), at.GetY(), at.GetZ()};
    _point->SetCoordinates(xyz);
    VyrQelStIntNode* inner = nullptr;
    if (FAILED(_volume->CreateIntNode(piece, _point.get(), inner)) || !inner)
      return VYR_FAIL("the mid node of an edge across a divided face cannot be made");
    mids.push_back(inner);
  }
  return _faceMidNodes.Append(face, mids);
}

HRESULT VyrQelInflate3DSplitter::CreateElement(const char* connectivity, std::vector<VyrQelStNode*> nodes,
                                               VyrQelStListOfObjects& output)
{
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i] || std::find(nodes.begin() + static_cast<std::ptrdiff_t>(i) + 1, nodes.end(), nodes[i]) != nodes.end())
      return VYR_FAIL("a divided solid misses a node or holds one twice");
  VyrQelStObject* element = nullptr;
  VYR_TRY(_volume->CreateObject(VyrQelConnectivityServices::GetConnectivity(connectivity),
                                static_cast<int>(nodes.size()), nodes.data(), element, kReuse));
  if (!element)
    return VYR_FAIL("a divided solid cannot be made");
  return output.Add(element);
}

VyrQelStNode* VyrQelInflate3DSplitter::CreateNodeAtLinesCenter(const std::array<VyrQelStNode*, 6>& ends)
{
  std::array<VyrMathLine, 3> lines;
  VyrMathPoint mean(0.0, 0.0, 0.0);
  for (std::size_t l = 0; l < lines.size(); ++l)
  {
    if (!ends[2 * l] || !ends[2 * l + 1])
      return nullptr;
    const VyrMathPoint a(ends[2 * l]->GetCoordinates());
    const VyrMathPoint b(ends[2 * l + 1]->GetCoordinates());
    if ((b - a).SquareNorm() <= kSamePoint)
      return nullptr;
    lines[l] = VyrMathLine(a, b);
    mean = mean + (1.0 / 6.0) * (a - VyrMathPoint(0.0, 0.0, 0.0)) + (1.0 / 6.0) * (b - VyrMathPoint(0.0, 0.0, 0.0));
  }
  VyrMathVector sum(0.0, 0.0, 0.0);
  int found = 0;
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::size_t m = l + 1; m < lines.size(); ++m)
    {
      double distance = 0.0;
      double tl = 0.0;
      double tm = 0.0;
      if (lines[l].DistanceTo(lines[m], distance, tl, tm) != kRegularCase)
        continue;
      sum += lines[l].EvalPoint(tl) - VyrMathPoint(0.0, 0.0, 0.0);
      sum += lines[m].EvalPoint(tm) - VyrMathPoint(0.0, 0.0, 0.0);
      found += 2;
    }
  // Lines of a valid element always cross; otherwise any point inside does, and the ends' mean is.
  const VyrMathPoint at = found > 0 ? VyrMathPoint(0.0, 0.0, 0.0) + (1.0 / found) * sum : mean;
  double xyz[3] = {at.GetX(), at.GetY(), at.GetZ()};
  VyrQelStNode* node = nullptr;
  if (FAILED(_volume->CreateNode(xyz, node, 1)))
    return nullptr;
  return node;
}

VyrQelStNode* VyrQelInflate3DSplitter::CreateNodeAtLinesMidpoint(const std::array<VyrQelStNode*, 4>& ends)
{
  for (VyrQelStNode* end : ends)
    if (!end)
      return nullptr;
  const VyrMathPoint a(ends[0]->GetCoordinates());
  const VyrMathPoint b(ends[1]->GetCoordinates());
  const VyrMathPoint c(ends[2]->GetCoordinates());
  const VyrMathPoint d(ends[3]->GetCoordinates());
  if ((b - a).SquareNorm() <= kSamePoint || (d - c).SquareNorm() <= kSamePoint)
    return nullptr;
  VyrMathPoint midpoint;
  if (FAILED(VyrQelInflate3DServices::ComputeLinesMidpoint(VyrMathLine(a, b), VyrMathLine(c, d), midpoint)))
    return nullptr;
  double xyz[3] = {midpoint.GetX(), midpoint.GetY(), midpoint.GetZ()};
  VyrQelStNode* node = nullptr;
  if (FAILED(_volume->CreateNode(xyz, node, 1)))
    return nullptr;
  return node;
}

/*
 * Derives the node, edge and face tables of one element kind from a short definition, and uses
 * them to answer lookups and to turn a loaded element into drawable points, triangles and
 * polygons. The constructor works in a fixed order: edges, then faces found through those edges,
 * then the inverse tables found by searching the faces. Link comes afterwards, once the other
 * kinds it points to exist. Lookups hand out pointers into the tables, which last as long as the
 * connectivity does.
 */
#include "VyrQelConnectivity.h"

#include "VyrFatalError.h"
#include "VyrQelElementTessellation.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGeometricalEnginePub.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace
{
// The triangles that draw a quadratic face, in local node numbers.
constexpr std::array<std::array<int, 3>, 4> kTriangle6 = {{{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {3, 4, 5}}};
// Local nodes 0 to 3 are corners and 4 to 7 the middles of the sides that follow them. Four
// triangles cut off the corners, and the inner quadrilateral 4, 5, 6, 7 is split along 4-6. All
// keep the winding of the face.
constexpr std::array<std::array<int, 3>, 6> kQuad8 = {
    {{0, 4, 7}, {4, 1, 5}, {5, 2, 6}, {6, 3, 7}, {4, 5, 6}, {6, 7, 4}}};

using Vector = std::array<double, 3>;

// A zero vector comes back as zero instead of being divided by its length, so a face collapsed to
// a line or point gets a zero normal.
Vector Unit(const Vector& a)
{
  const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  if (length <= 0.0)
    return {0.0, 0.0, 0.0};
  return {a[0] / length, a[1] / length, a[2] / length};
}

// The unit normal of a polygon of points (Newell's method).
Vector PolygonNormal(const std::vector<const double*>& corners)
{
  Vector normal = {0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < corners.size(); ++i)
  {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % corners.size()];
    // Summing over all sides allows for corners that are not quite in one plane. For the square
    // (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the third side adds to z, (1 - 0) * (1 + 1) = 2, and
    // Unit turns (0, 0, 2) into (0, 0, 1).
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return Unit(normal);
}
}  // namespace

// Run i lies between offsets[i] and offsets[i + 1], so there is one more offset than runs. Runs of
// 2 and 3 values have offsets 0, 2, 5, and item 1 gives count 3 starting at values[2]. A bad item
// leaves 0 and null.
HRESULT VyrQelConnectivity::Runs::Get(int item, int& count, const int*& run) const
{
  count = 0;
  run = nullptr;
  if (item < 0 || item >= Size())
    return E_INVALIDARG;
  const auto index = static_cast<std::size_t>(item);
  count = offsets[index + 1] - offsets[index];
  run = values.data() + offsets[index];
  return S_OK;
}

// Corners are numbered first and the mid-side node of edge e is corners + e. The tables and the
// parameters below all rely on this numbering.
VyrQelConnectivity::VyrQelConnectivity(const Definition& definition) : _name(definition.name)
{
  const int corners = definition.cornerCount;
  const int edgeCount = static_cast<int>(definition.edges.size());
  const bool quadratic = definition.order == 2;
  const int nodeCount = corners + (quadratic ? edgeCount : 0);
  const int dimension = definition.dimension;

  // Kind 0 marks a corner and 1 a mid-side node; a linear element has only zeros.
  _nodeKinds.assign(static_cast<std::size_t>(nodeCount), 0);
  std::fill(_nodeKinds.begin() + corners, _nodeKinds.end(), 1);

  // Mid-side nodes sit in the middle of their edge, in parameters too.
  std::vector<double> parameters = definition.cornerParameters;
  // Appending in edge order puts the parameters at the place of node corners + e. An edge from (1,
  // -1) to (1, 1) gives the middle (1, 0).
  for (int e = 0; e < edgeCount && quadratic; ++e)
  {
    const auto& edge = definition.edges[static_cast<std::size_t>(e)];
    for (int k = 0; k < dimension; ++k)
      parameters.push_back(0.5 *
                           (definition.cornerParameters[static_cast<std::size_t>(edge[0] * dimension + k)] +
                            definition.cornerParameters[static_cast<std::size_t>(edge[1] * dimension + k)]));
  }
  for (int e = 0; e < edgeCount; ++e)
  {
    // The mid-side node stands between the ends, so a run follows the edge: in a quadratic
    // triangle, edge 1 with corners 1 and 2 gives 1, 4, 2.
    const auto& edge = definition.edges[static_cast<std::size_t>(e)];
    if (quadratic)
      _edgeNodes.Add({edge[0], corners + e, edge[1]});
    else
      _edgeNodes.Add({edge[0], edge[1]});
  }

  // A surface element is its own face; a line has none.
  std::vector<std::vector<int>> faceCorners = definition.faces;
  if (dimension == 2)
  {
    std::vector<int> all(static_cast<std::size_t>(corners));
    for (int c = 0; c < corners; ++c)
      all[static_cast<std::size_t>(c)] = c;
    faceCorners.push_back(all);
  }
  // Both directions match, because two faces that share an edge can run along it in opposite ways.
  // A side that is no listed edge means a bad definition and is fatal.
  auto edgeBetween = [&](int a, int b) {
    for (int e = 0; e < edgeCount; ++e)
    {
      const auto& edge = definition.edges[static_cast<std::size_t>(e)];
      if ((edge[0] == a && edge[1] == b) || (edge[0] == b && edge[1] == a))
        return e;
    }
    VyrFatalErrorSimple("connectivity: a face side is not an edge", __FILE__, __LINE__);
  };
  for (const auto& face : faceCorners)
  {
    // A face lists its corners first, then the mid-side nodes in the order of its sides. With 5
    // corners and edges 0-1, 1-2, 2-3, 3-0 first, face 0, 3, 2, 1 becomes 0, 3, 2, 1, 8, 7, 6, 5.
    // The drawing tables above depend on this layout.
    std::vector<int> nodes = face;
    std::vector<int> edges;
    for (std::size_t i = 0; i < face.size(); ++i)
      edges.push_back(edgeBetween(face[i], face[(i + 1) % face.size()]));
    if (quadratic)
      for (int e : edges)
        nodes.push_back(corners + e);
    _faceNodes.Add(nodes);
    _faceEdges.Add(edges);
    _faceCornerCounts.push_back(static_cast<int>(face.size()));
  }
  const int faceCount = _faceNodes.Size();
  // Inverts _faceEdges by searching each face. The runs come out in ascending face order, and a
  // line, which has no face, gets empty ones.
  for (int e = 0; e < edgeCount; ++e)
  {
    std::vector<int> faces;
    for (int f = 0; f < faceCount; ++f)
    {
      int count = 0;
      const int* edges = nullptr;
      _faceEdges.Get(f, count, edges);
      if (std::find(edges, edges + count, e) != edges + count)
        faces.push_back(f);
    }
    _edgeFaces.Add(faces);
  }
  // The same inversion for nodes. The face runs already hold the mid-side nodes, so these get
  // their faces as well.
  for (int n = 0; n < nodeCount; ++n)
  {
    std::vector<int> faces;
    for (int f = 0; f < faceCount; ++f)
    {
      int count = 0;
      const int* nodes = nullptr;
      _faceNodes.Get(f, count, nodes);
      if (std::find(nodes, nodes + count, n) != nodes + count)
        faces.push_back(f);
    }
    _nodeFaces.Add(faces);
  }

  _description[kDimension] = dimension;
  _description[kNodeCount] = nodeCount;
  _description[kCornerCount] = corners;
  _description[kEdgeCount] = edgeCount;
  _description[kFaceCount] = faceCount;
  _description[kOrder] = definition.order;

  // The parameters are moved away here, so nothing after this may read them.
  _shape = std::make_unique<VyrQelShapeFunction>(dimension, std::move(parameters), definition.basis);
  if (_shape->GetNumberOfNodes() != nodeCount)
    VyrFatalErrorSimple("connectivity: one basis term per node", __FILE__, __LINE__);
}

VyrQelConnectivity::~VyrQelConnectivity() = default;

// The pointers are kept without ownership, so the caller must keep those kinds alive as long as
// this one. Until this is called, the face and edge connectivities are null for any index.
void VyrQelConnectivity::Link(VyrIQelConnectivity* linear, VyrIQelConnectivity* quadratic,
                              std::vector<VyrIQelConnectivity*> faces,
                              std::vector<VyrIQelConnectivity*> edges)
{
  _linear = linear;
  _quadratic = quadratic;
  _faceConnectivities = std::move(faces);
  _edgeConnectivities = std::move(edges);
}

// A negative count asks for the description unconditionally; otherwise it must equal the node
// count of this kind, or null comes back.
const int* VyrQelConnectivity::GetDescription(int nodeCount) const
{
  if (nodeCount >= 0 && nodeCount != _description[kNodeCount])
    return nullptr;
  return _description;
}

HRESULT VyrQelConnectivity::GetEdgeNodes(int edge, int& count, const int*& nodes) const
{
  return _edgeNodes.Get(edge, count, nodes);
}

// Gives the whole table at once: the nodes of edge e are indices[offsets[e]] up to, but not
// including, indices[offsets[e + 1]].
void VyrQelConnectivity::GetEdgeTable(int& edgeCount, const int*& offsets, const int*& indices) const
{
  edgeCount = _edgeNodes.Size();
  offsets = _edgeNodes.offsets.data();
  indices = _edgeNodes.values.data();
}

HRESULT VyrQelConnectivity::GetFaceNodes(int face, int& count, const int*& nodes) const
{
  return _faceNodes.Get(face, count, nodes);
}

HRESULT VyrQelConnectivity::GetFaceEdges(int face, int& count, const int*& edges) const
{
  return _faceEdges.Get(face, count, edges);
}

HRESULT VyrQelConnectivity::GetEdgeFaces(int edge, int& count, const int*& faces) const
{
  return _edgeFaces.Get(edge, count, faces);
}

HRESULT VyrQelConnectivity::GetNodeFaces(int node, int& count, const int*& faces) const
{
  return _nodeFaces.Get(node, count, faces);
}

VyrIQelConnectivity* VyrQelConnectivity::GetFaceConnectivity(int face) const
{
  if (face < 0 || face >= static_cast<int>(_faceConnectivities.size()))
    return nullptr;
  return _faceConnectivities[static_cast<std::size_t>(face)];
}

VyrIQelConnectivity* VyrQelConnectivity::GetEdgeConnectivity(int edge) const
{
  if (edge < 0 || edge >= static_cast<int>(_edgeConnectivities.size()))
    return nullptr;
  return _edgeConnectivities[static_cast<std::size_t>(edge)];
}

// A new engine on each call, which the caller owns.
VyrQelGeometricalEngine* VyrQelConnectivity::CreateGeometricalEngine() const
{
  return new VyrQelGeometricalEngine(this);
}

VyrQelGeometricalEnginePub* VyrQelConnectivity::CreateGeometricalEnginePub() const
{
  return new VyrQelGeometricalEnginePub(this);
}

// Made on first use and kept by this object, so callers must not delete it. They also share
// whatever is loaded in it; one that needs an engine to itself takes CreateGeometricalEngine.
VyrQelGeometricalEngine* VyrQelConnectivity::GetGeometricalEngine() const
{
  if (!_sharedEngine)
    _sharedEngine.reset(CreateGeometricalEngine());
  return _sharedEngine.get();
}

// The output is cleared even when the call fails. The engine must be loaded and made for this very
// connectivity, since its coordinates are read by this kind's node numbers. Points are scaled
// about the mean of the nodes: with a centre at 2 and a scale of 0.5, a coordinate of 4 becomes 3.
HRESULT VyrQelConnectivity::Tessellate(const VyrQelGeometricalEngine& engine, double scale,
                                       VyrQelElementTessellation& out, unsigned hiddenFaces) const
{
  out.Clear();
  if (!engine.IsLoaded() || engine.GetConnectivity() != this)
    return E_INVALIDARG;
  const int nodeCount = GetNumberOfNodes();
  double center[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < nodeCount; ++i)
    for (int k = 0; k < 3; ++k)
      center[k] += engine.GetCoordinates(i)[k] / nodeCount;
  auto addPoint = [&](int node, const Vector& normal) {
    const double* p = engine.GetCoordinates(node);
    for (int k = 0; k < 3; ++k)
    {
      out.points.push_back(static_cast<float>(center[k] + scale * (p[k] - center[k])));
      out.normals.push_back(static_cast<float>(normal[k]));
    }
  };

  // Each face drawn gets points of its own, so that each carries the face's normal.
  auto drawFace = [&](int face) {
    int count = 0;
    const int* nodes = nullptr;
    _faceNodes.Get(face, count, nodes);
    const int corners = _faceCornerCounts[static_cast<std::size_t>(face)];
    std::vector<const double*> cornerPoints;
    for (int c = 0; c < corners; ++c)
      cornerPoints.push_back(engine.GetCoordinates(nodes[c]));
    const Vector normal = PolygonNormal(cornerPoints);
    // Taken before the points are added, because the tables count from 0 within a face. If 4
    // points are already there, local node 2 is point 6.
    const int first = out.GetNumberOfPoints();
    for (int i = 0; i < count; ++i)
      addPoint(nodes[i], normal);
    // The node count alone picks the drawing: 6 and 8 are quadratic faces, 3 is one triangle, and
    // the rest, such as a four-node face, go out as a polygon with its size.
    if (count == 6)
      for (const auto& t : kTriangle6)
        out.triangles.insert(out.triangles.end(), {first + t[0], first + t[1], first + t[2]});
    else if (count == 8)
      for (const auto& t : kQuad8)
        out.triangles.insert(out.triangles.end(), {first + t[0], first + t[1], first + t[2]});
    else if (count == 3)
      out.triangles.insert(out.triangles.end(), {first, first + 1, first + 2});
    else
    {
      out.polygonSizes.push_back(count);
      for (int i = 0; i < count; ++i)
        out.polygons.push_back(first + i);
    }
  };

  // A line has no face to draw, so it gives only its points, with zero normals.
  if (GetDimension() == 1)
  {
    for (int i = 0; i < nodeCount; ++i)
      addPoint(i, {0.0, 0.0, 0.0});
    return S_OK;
  }
  // Bit f of hiddenFaces hides face f, so 5 skips faces 0 and 2. The mask applies to volumes
  // alone; a surface element is drawn whatever it says.
  for (int f = 0; f < GetNumberOfFaces(); ++f)
    if (GetDimension() == 2 || !(hiddenFaces & (1u << f)))
      drawFace(f);
  return S_OK;
}

// Text too long for the buffer is cut short and still ends in a null character.
void VyrQelConnectivity::Print(char* buffer, int size) const
{
  if (!buffer || size <= 0)
    return;
  std::snprintf(buffer, static_cast<std::size_t>(size),
                "Connectivity %s: dimension %d, %d nodes, %d edges, %d faces", _name.c_str(), GetDimension(),
                GetNumberOfNodes(), GetNumberOfEdges(), GetNumberOfFaces());
}

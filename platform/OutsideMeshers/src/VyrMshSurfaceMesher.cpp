/*
 * Remeshes a support surface behind a mesh interface based on reference-counted containers and
 * indices that run from 1. A run reads the support into a plain mesh numbered from 0, splits its
 * free border into required edges, hands it to the isotropic remesher and converts the output into
 * a new result mesh, adding middle nodes for order 2. The support and a mesh size above 0 have to
 * be set before meshing. The finished result is kept by the mesher and handed out with an extra
 * reference.
 */
#include "VyrMshSurfaceMesher.h"

#include "VyrIsotropicRemesher.h"
#include "VyrMathPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

namespace
{
enum ElementType : std::int64_t
{
  kTriangle = 3,
  kTriangle6 = 4,
  kQuadrangle = 5,
  kQuadrangle9 = 6,
  kSupportQuadrangle = 7,  // a quadrangle of a polygon surface seen through the mesh interface
};

// A container over one table of a result mesh, which it holds a reference on. Indices run from 1.
template <typename Record, typename Index>
class TableContainer : public VyrMshContainer<Record, Index>
{
public:
  TableContainer(VyrMshResultMesh* mesh, const std::vector<Record>& records) : _mesh(mesh), _records(records)
  {
    _mesh->AddRef();
  }

  Index GetFirstIndex() const override { return Make(1); }
  Index GetNullIndex() const override { return Make(0); }
  Index GetEndIndex() const override { return Make(static_cast<std::uint32_t>(_records.size()) + 1); }
  bool IsNull(const Index& index) const override { return index.value == 0; }
  int GetCount() const override { return static_cast<int>(_records.size()); }
  // The null index, the end index and anything beyond give a default record instead of reading
  // outside the table.
  Record Get(const Index& index) const override
  {
    return index.value >= 1 && index.value <= _records.size() ? _records[index.value - 1] : Record();
  }
  // Does no range check: stepping on from the last record gives the end index, count + 1.
  Index GetNextIndex(const Index& index) const override { return Make(index.value + 1); }

protected:
  // Protected, so a container cannot live on the stack or be deleted directly by its users.
  ~TableContainer() override { _mesh->Release(); }

private:
  Index Make(std::uint32_t value) const
  {
    Index index;
    index.container = this;
    index.value = value;
    return index;
  }

  VyrMshResultMesh* _mesh;
  const std::vector<Record>& _records;
};

using Edge = std::pair<int, int>;

// Puts the lower number first, so that both triangles on an edge find the same map entry whichever
// way they run along it.
Edge Key(int a, int b)
{
  return a < b ? Edge{a, b} : Edge{b, a};
}

// The support's triangles (its quadrangles cut along their first diagonal), numbered from 0.
HRESULT ReadSupport(const VyrIMshMesh& support, VyrRemeshMesh& mesh)
{
  // Both containers must be released whatever happens, so errors are carried in the result down to
  // the end instead of returning early.
  VyrMshVertexContainer* vertices = support.NewVerticesContainer();
  VyrMshElementContainer* elements = support.NewElementsContainer();
  HRESULT result = vertices && elements ? S_OK : E_INVALIDARG;
  // Maps the support's own vertex numbers, which need not be consecutive, to positions in the new
  // mesh. If a number occurs twice, the first vertex keeps it.
  std::unordered_map<std::uint32_t, int> positions;
  if (SUCCEEDED(result))
  {
    const int count = vertices->GetCount();
    VyrMshVertexIndex index = vertices->GetFirstIndex();
    for (int i = 0; i < count; ++i, index = vertices->GetNextIndex(index))
    {
      const VyrMshVertex vertex = vertices->Get(index);
      positions.emplace(vertex.index, static_cast<int>(mesh.vertices.size()));
      mesh.vertices.emplace_back(vertex.x, vertex.y, vertex.z);
    }
    const int nbElements = elements->GetCount();
    VyrMshElementIndex at = elements->GetFirstIndex();
    for (int e = 0; e < nbElements && SUCCEEDED(result); ++e, at = elements->GetNextIndex(at))
    {
      const VyrMshElement element = elements->Get(at);
      // Other element types get 0 corners and are passed over without an error.
      const int corners = element.type == kTriangle ? 3 : (element.type == kSupportQuadrangle || element.type == kQuadrangle ? 4 : 0);
      int local[4] = {0, 0, 0, 0};
      for (int k = 0; k < corners && SUCCEEDED(result); ++k)
      {
        const auto found = positions.find(element.vertices[k]);
        // An element that names an unknown vertex fails the whole read.
        if (found == positions.end())
          result = E_INVALIDARG;
        else
          local[k] = found->second;
      }
      if (FAILED(result) || corners == 0)
        continue;
      mesh.triangles.push_back({local[0], local[1], local[2]});
      if (corners == 4)
        mesh.triangles.push_back({local[0], local[2], local[3]});
    }
  }
  if (vertices)
    vertices->Release();
  if (elements)
    elements->Release();
  // A support without a usable face counts as invalid input.
  if (SUCCEEDED(result) && mesh.triangles.empty())
    result = E_INVALIDARG;
  return result;
}

// Divides the free border into edges of about the size and makes them required: each triangle on a
// divided edge becomes a fan around its centre.
void KeepBorder(VyrRemeshMesh& mesh, double size)
{
  // An edge used by exactly one triangle is free; edges shared by two or more are left undivided.
  std::map<Edge, int> uses;
  for (const auto& triangle : mesh.triangles)
    for (int k = 0; k < 3; ++k)
      ++uses[Key(triangle[static_cast<std::size_t>(k)], triangle[static_cast<std::size_t>((k + 1) % 3)])];
  // The points inserted along each free edge, from its lower vertex number to its higher one.
  std::map<Edge, std::vector<int>> inserted;
  for (const auto& [edge, count] : uses)
  {
    if (count != 1)
      continue;
    // Copies, not references: adding vertices below can move the vertex table in memory.
    const VyrMathPoint a = mesh.vertices[static_cast<std::size_t>(edge.first)];
    const VyrMathPoint b = mesh.vertices[static_cast<std::size_t>(edge.second)];
    // Rounds to the nearest whole number of pieces, at least one. A length of 10 at size 3 gives 3
    // pieces, with new points at one third and two thirds.
    const int pieces = std::max(1, static_cast<int>(std::lround((b - a).Norm() / size)));
    // Creates an entry even when no point is added, so each free edge can be looked up again at
    // the end.
    std::vector<int>& points = inserted[edge];
    for (int k = 1; k < pieces; ++k)
    {
      points.push_back(static_cast<int>(mesh.vertices.size()));
      mesh.vertices.push_back(a + (b - a) * (static_cast<double>(k) / pieces));
    }
  }
  std::vector<std::array<int, 3>> triangles;
  for (const auto& triangle : mesh.triangles)
  {
    std::vector<int> polygon;
    for (int k = 0; k < 3; ++k)
    {
      const int from = triangle[static_cast<std::size_t>(k)];
      const int to = triangle[static_cast<std::size_t>((k + 1) % 3)];
      polygon.push_back(from);
      const auto found = inserted.find(Key(from, to));
      if (found == inserted.end())
        continue;
      // The points are stored from the lower vertex to the higher one; a triangle that runs the
      // other way needs them reversed, or its outline would fold back on itself.
      std::vector<int> along = found->second;
      if (from > to)
        std::reverse(along.begin(), along.end());
      polygon.insert(polygon.end(), along.begin(), along.end());
    }
    // No point was added on any side, so the triangle stays whole.
    if (polygon.size() == 3)
    {
      triangles.push_back(triangle);
      continue;
    }
    VyrMathVector centre(0.0, 0.0, 0.0);
    for (int k = 0; k < 3; ++k)
      centre += mesh.vertices[static_cast<std::size_t>(triangle[static_cast<std::size_t>(k)])] - VyrMathPoint();
    // The fan starts at the centre because one from a corner could give flat triangles along a
    // divided side. Two points on one side make a polygon of 5 corners and so 5 triangles, which
    // keep the direction of the original.
    const int middle = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back(VyrMathPoint() + centre / 3.0);
    for (std::size_t k = 0; k < polygon.size(); ++k)
      triangles.push_back({middle, polygon[k], polygon[(k + 1) % polygon.size()]});
  }
  mesh.triangles = std::move(triangles);
  for (const auto& [edge, count] : uses)
  {
    if (count != 1)
      continue;
    // Undivided free edges become required as well, as a chain of just their two ends.
    std::vector<int> chain = {edge.first};
    const std::vector<int>& along = inserted[edge];
    chain.insert(chain.end(), along.begin(), along.end());
    chain.push_back(edge.second);
    for (std::size_t k = 0; k + 1 < chain.size(); ++k)
      mesh.requiredEdges.push_back({chain[k], chain[k + 1]});
  }
}

// Copies without checking the count, so the element's vertex array must hold the longest list
// passed, the 9 nodes of an order 2 quadrangle.
VyrMshElement MakeElement(std::int64_t type, std::uint32_t index, const std::vector<std::uint32_t>& vertices)
{
  VyrMshElement element;
  element.type = type;
  element.index = index;
  std::copy(vertices.begin(), vertices.end(), element.vertices);
  return element;
}
}  // namespace

VyrMshVertexContainer* VyrMshResultMesh::NewVerticesContainer() const
{
  // The container adds and drops references on the mesh, which a const pointer would not allow; it
  // only reads the table itself.
  auto* self = const_cast<VyrMshResultMesh*>(this);
  return new (std::nothrow) TableContainer<VyrMshVertex, VyrMshVertexIndex>(self, vertices);
}

VyrMshElementContainer* VyrMshResultMesh::NewElementsContainer() const
{
  auto* self = const_cast<VyrMshResultMesh*>(this);
  return new (std::nothrow) TableContainer<VyrMshElement, VyrMshElementIndex>(self, elements);
}

VyrMshSurfaceMesher* VyrMshSurfaceMesher::Create()
{
  return new (std::nothrow) VyrMshSurfaceMesher();
}

VyrMshSurfaceMesher::~VyrMshSurfaceMesher()
{
  if (_result)
    _result->Release();
}

HRESULT VyrMshSurfaceMesher::SetMeshSupport(const VyrIMshMesh* support)
{
  if (!support)
    return E_INVALIDARG;
  _support = support;
  return S_OK;
}

HRESULT VyrMshSurfaceMesher::SetParameter(const char* name, double value)
{
  // Refuses negative values and NaN but lets 0 through: a MaxSize of 0 means the mesh size is
  // used, while a MeshSize of 0 is refused later by Mesh().
  if (!name || !(value >= 0.0))
    return E_INVALIDARG;
  if (std::strcmp(name, "MeshSize") == 0)
    _meshSize = value;
  else if (std::strcmp(name, "MaxSize") == 0)
    _maxSize = value;
  else
    return E_INVALIDARG;
  return S_OK;
}

HRESULT VyrMshSurfaceMesher::SetParameter(const char* name, const char* value)
{
  if (!name || !value || std::strcmp(name, "ElementType") != 0)
    return E_INVALIDARG;
  if (std::strcmp(value, "Triangle") == 0)
    _quadDominant = false;
  else if (std::strcmp(value, "QuadDominant") == 0)
    _quadDominant = true;
  else
    return E_INVALIDARG;
  return S_OK;
}

HRESULT VyrMshSurfaceMesher::SetParameter(const char* name, int value)
{
  if (!name || std::strcmp(name, "ElementOrder") != 0 || (value != 1 && value != 2))
    return E_INVALIDARG;
  _order = value;
  return S_OK;
}

HRESULT VyrMshSurfaceMesher::Mesh()
{
  // Nothing can be meshed before a support and a positive size are set.
  if (!_support || _meshSize <= 0.0)
    return E_UNEXPECTED;
  VyrRemeshMesh input;
  VYR_TRY(ReadSupport(*_support, input));
  // Has to precede the remeshing, which receives the border through the required edges made here.
  KeepBorder(input, _meshSize);
  VyrRemeshSettings settings;
  settings.targetSize = _meshSize;
  settings.maxSize = _maxSize > 0.0 ? _maxSize : _meshSize;
  settings.elements = _quadDominant ? VyrRemeshElements::QuadDominant : VyrRemeshElements::Triangles;
  VyrRemeshMesh output;
  VYR_TRY(VyrIsotropicRemesher::Remesh(input, settings, output));

  auto* result = new (std::nothrow) VyrMshResultMesh();
  if (!result)
    return E_OUTOFMEMORY;
  for (const VyrMathPoint& point : output.vertices)
  {
    VyrMshVertex vertex;
    // Numbers are the position plus one, matching the container's indices. Middle nodes are
    // appended after the corners, so output corner k stays at position k.
    vertex.index = static_cast<std::uint32_t>(result->vertices.size()) + 1;
    vertex.x = point.GetX();
    vertex.y = point.GetY();
    vertex.z = point.GetZ();
    result->vertices.push_back(vertex);
  }
  // Order 2: one node in the middle of every edge, shared by the elements on it.
  std::map<Edge, std::uint32_t> middles;
  const auto middle = [&](int a, int b) {
    // The 0 only holds the place until the node exists. The second element on an edge finds the
    // entry filled and reuses its number.
    const auto [at, fresh] = middles.emplace(Key(a, b), 0u);
    if (fresh)
    {
      // These refer into the vertex table and must not be used after the push_back below, which
      // can move it.
      const VyrMshVertex& p = result->vertices[static_cast<std::size_t>(a)];
      const VyrMshVertex& q = result->vertices[static_cast<std::size_t>(b)];
      VyrMshVertex vertex;
      vertex.index = static_cast<std::uint32_t>(result->vertices.size()) + 1;
      vertex.x = 0.5 * (p.x + q.x);
      vertex.y = 0.5 * (p.y + q.y);
      vertex.z = 0.5 * (p.z + q.z);
      result->vertices.push_back(vertex);
      at->second = vertex.index;
    }
    return at->second;
  };
  // Node order is corners, then the middle of each side starting at the first corner, then the
  // centre for a quadrangle: 6 or 9 nodes at order 2. Triangle 0, 1, 2 has corner numbers 1, 2, 3,
  // followed by the middles of 0-1, 1-2 and 2-0.
  const auto element = [&](const int* corners, int count) {
    std::vector<std::uint32_t> numbers;
    for (int k = 0; k < count; ++k)
      numbers.push_back(static_cast<std::uint32_t>(corners[k]) + 1);
    const auto index = static_cast<std::uint32_t>(result->elements.size()) + 1;
    if (_order == 1)
    {
      result->elements.push_back(MakeElement(count == 3 ? kTriangle : kQuadrangle, index, numbers));
      return;
    }
    for (int k = 0; k < count; ++k)
      numbers.push_back(middle(corners[k], corners[(k + 1) % count]));
    if (count == 4)
    {
      // The centre belongs to this quadrangle alone, so it needs no lookup in the map of shared
      // nodes.
      VyrMshVertex centre;
      centre.index = static_cast<std::uint32_t>(result->vertices.size()) + 1;
      for (int k = 0; k < 4; ++k)
      {
        const VyrMshVertex& corner = result->vertices[static_cast<std::size_t>(corners[k])];
        centre.x += 0.25 * corner.x;
        centre.y += 0.25 * corner.y;
        centre.z += 0.25 * corner.z;
      }
      result->vertices.push_back(centre);
      numbers.push_back(centre.index);
    }
    result->elements.push_back(MakeElement(count == 3 ? kTriangle6 : kQuadrangle9, index, numbers));
  };
  // Triangles are numbered first and quadrangles carry on: after 5 triangles the first quadrangle
  // is number 6.
  for (const auto& triangle : output.triangles)
    element(triangle.data(), 3);
  for (const auto& quadrangle : output.quadrangles)
    element(quadrangle.data(), 4);
  // The former result is dropped only now that the new one is complete. Containers still open on
  // it hold their own reference.
  if (_result)
    _result->Release();
  _result = result;
  return S_OK;
}

// The caller has to release the reference added here. Gives null until a run has succeeded.
VyrMshResultMesh* VyrMshSurfaceMesher::GetResultMesh()
{
  if (_result)
    _result->AddRef();
  return _result;
}

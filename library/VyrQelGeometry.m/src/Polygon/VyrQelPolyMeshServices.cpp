/*
 * Converts between element meshes, polygon meshes and OBJ text files. From elements,
 * GetNodesAndTrias tessellates the visible faces into malloc-style arrays, and MakeMesh turns
 * those arrays into a compact mesh and frees them. MatchNodes ties tessellation points back to
 * element nodes, so that neighbouring elements meet in common vertices. In the other direction,
 * the import methods first create one node per polygon vertex, then the elements over those nodes
 * inside one new domain. Vertex numbers start at 1 while the arrays and node lists are indexed
 * from 0, so the conversions shift by one where the two meet.
 */
#include "VyrQelPolyMeshServices.h"

#include "VyrHandOut.h"
#include "VyrIPolyMesh.h"
#include "VyrIPolyTriQuadMesh.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMallocPtr.h"
#include "VyrMapOfIntToInt.h"
#include "VyrPolyCompactMesh.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementTessellation.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelSharedFaces.h"
#include "VyrWdnOutput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
constexpr const char* kExporterName = "VyrQelPolyMeshServices";
void WriteHeader(VyrWdnOutput& out)
{
  out << "#Obj File: Exported From " << kExporterName << "\n" << "\n";
}

bool IsTriangleFace(std::string_view name)
{
  return name == "TR3" || name == "TR6";
}

bool IsQuadrangleFace(std::string_view name)
{
  return name == "QD4" || name == "QD8";
}

// The faces of an element to leave out: its own hidden faces, or those it shares within the set.
unsigned HiddenMask(VyrQelElement* element, VyrQelSharedFaces* shared)
{
  // Bit f of the result stands for face f. Without a shared-face record only the element itself
  // decides; with one, the element's own mask is not consulted.
  if (!shared)
    return element->GetFaceMask();
  unsigned mask = 0;
  shared->Compute(element, mask);
  return mask;
}
}  // namespace

// Writes the vertices in iteration order, then the triangles. An OBJ face names a vertex by its
// place among the "v" lines, counted from 1, so the corner numbers are right only if the iterator
// visits vertices in number order without gaps.
HRESULT VyrQelPolyMeshServices::ExportInOBJFile(VyrIPolyMesh* mesh, const char* path)
{
  if (!mesh || !path)
    return E_INVALIDARG;
  VyrWdnOutput out;
  if (!out.Open(path, 15))
    return VYR_FAIL("the file could not be opened");
  WriteHeader(out);
  std::unique_ptr<VyrPolyVertexIterator> vertices = mesh->CreateVertexIterator();
  if (!vertices)
    return VYR_FAIL("the mesh gives no vertex iterator");
  for (vertices->Begin(); !vertices->IsExhausted(); vertices->Next())
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    mesh->GetPosition(vertices->Get(), xyz);
    out << "v " << xyz[0] << "  " << xyz[1] << "  " << xyz[2] << "\n";
  }
  std::unique_ptr<VyrPolyVertexIterator> triangles = mesh->CreateTriangleIterator();
  if (!triangles)
    return VYR_FAIL("the mesh gives no triangle iterator");
  for (triangles->Begin(); !triangles->IsExhausted(); triangles->Next())
  {
    int v[3] = {0, 0, 0};
    mesh->GetTriangle(triangles->Get(), v);
    out << "f " << v[0] << "  " << v[1] << "  " << v[2] << "\n";
  }
  // The export counts as done only once Close succeeds.
  return out.Close() ? S_OK : E_FAIL;
}

// Same layout as ExportInOBJFile, but vertices are walked by number from 1 to the count, so the
// line order matches the corner numbers by construction. Triangles and quadrangles share one face
// numbering and keep the iterator's order in the file.
HRESULT VyrQelPolyMeshServices::ExportInOBJFileTriQuad(VyrIPolyTriQuadMesh* mesh, const char* path)
{
  if (!mesh || !path)
    return E_INVALIDARG;
  VyrWdnOutput out;
  if (!out.Open(path, 15))
    return VYR_FAIL("the file could not be opened");
  WriteHeader(out);
  const int vertexCount = mesh->GetNbVertices();
  if (vertexCount < 1)
    return VYR_FAIL("the mesh has no vertices");
  for (int v = 1; v <= vertexCount; ++v)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    mesh->GetPosition(v, xyz);
    out << "v " << xyz[0] << "  " << xyz[1] << "  " << xyz[2] << "\n";
  }
  if (mesh->GetNbTriangles() + mesh->GetNbQuadrangles() < 1)
    return VYR_FAIL("the mesh has no triangles or quadrangles");
  std::unique_ptr<VyrPolyVertexIterator> faces = mesh->CreateFaceIterator();
  if (!faces)
    return out.Close() ? S_OK : E_FAIL;
  for (faces->Begin(); !faces->IsExhausted(); faces->Next())
  {
    const int f = faces->Get();
    int v[4] = {0, 0, 0, 0};
    // The kind is asked first because it decides which getter applies. A face whose corners cannot
    // be read is left out, and the export goes on.
    if (mesh->IsTriangle(f))
    {
      if (mesh->GetTriangle(f, v))
        out << "f " << v[0] << "  " << v[1] << "  " << v[2] << "\n";
    }
    else if (mesh->GetQuadrangle(f, v))
      out << "f " << v[0] << "  " << v[1] << "  " << v[2] << "  " << v[3] << "\n";
  }
  return out.Close() ? S_OK : E_FAIL;
}

// For each point, stored as three floats, finds the index of the first element node that coincides
// with it, or -1. The caller provides match with room for pointCount entries. On an early return
// match is left untouched, which is why GetNodesAndTrias fills it with -1 beforehand.
HRESULT VyrQelPolyMeshServices::MatchNodes(VyrQelElement* element, int pointCount, float* points, int* match)
{
  if (!element)
    return E_INVALIDARG;
  VyrQelNode** nodes = element->GetNodes();
  const int nodeCount = element->GetNumberOfNodes();
  if (!nodes || nodeCount < 1)
    return VYR_FAIL("the element has no nodes");

  // The tolerance scales with the element: the smallest distance between nodes that follow each
  // other in the node list, the last one wrapping to the first. A smallest distance of 2.0 gives a
  // tolerance of 0.00002.
  double reference = std::numeric_limits<double>::max();
  for (int i = 0; i < nodeCount; ++i)
  {
    const double* a = nodes[i]->GetCoordinates();
    const double* b = nodes[(i + 1) % nodeCount]->GetCoordinates();
    const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                               (a[2] - b[2]) * (a[2] - b[2]));
    if (d < reference)
      reference = d;
  }
  // Coincident neighbours, or a single node compared with itself, give a distance of 0. The
  // comparison below is strict, so a tolerance of 0 would reject even an exact match; the floor
  // keeps it positive.
  if (reference < 2.220446049250313e-16)
    reference = 2.220446049250313e-16;
  const float tolerance = static_cast<float>(1e-5 * reference);

  for (int p = 0; p < pointCount; ++p)
  {
    match[p] = -1;
    const float* point = points + 3 * p;
    for (int i = 0; i < nodeCount; ++i)
    {
      const double* xyz = nodes[i]->GetCoordinates();
      // The node is rounded to float before subtracting, so a point that was itself rounded from
      // the same coordinates differs by exactly 0.
      const float dx = static_cast<float>(xyz[0]) - point[0];
      const float dy = static_cast<float>(xyz[1]) - point[1];
      const float dz = static_cast<float>(xyz[2]) - point[2];
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < tolerance)
      {
        match[p] = i;
        break;
      }
    }
  }
  return S_OK;
}

// Builds the vertex and triangle arrays of an element set in two passes: one over the face
// descriptions to see whether there is anything to draw, one over the actual tessellations.
// Vertices of the given nodes come first, then extra vertices for points that match no node.
// Corners are vertex numbers from 1, while triangleElements holds positions in elements from 0.
// The caller frees the three arrays with free().
HRESULT VyrQelPolyMeshServices::GetNodesAndTrias(int elementCount, VyrQelElement** elements, int nodeCount,
                                                 VyrQelNode** nodes, int& vertexCount, double*& coordinates,
                                                 int& triangleCount, int*& triangles, int*& triangleElements,
                                                 VyrQelSharedFaces* shared)
{
  // The outputs are cleared before any return, so S_FALSE leaves zero counts and null arrays.
  vertexCount = 0;
  coordinates = nullptr;
  triangleCount = 0;
  triangles = nullptr;
  triangleElements = nullptr;
  if (elementCount < 1 || !elements || nodeCount < 1 || !nodes)
    return S_FALSE;

  // Counting pass.
  if (shared)
    shared->Initialize(elementCount);
  // This is an estimate for the early exit and for reserving memory. The arrays grow by what the
  // tessellation really delivers, so a different number does no harm to them.
  int expected = 0;
  for (int e = 0; e < elementCount; ++e)
  {
    VyrQelElement* element = elements[e];
    VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity)
      continue;
    const unsigned mask = HiddenMask(element, shared);
    for (int f = 0; f < connectivity->GetNumberOfFaces(); ++f)
    {
      // The mask has bits for faces 0 to 31 only, and shifting a 32-bit value by 32 or more is
      // undefined, so later faces count as visible.
      if (f < 32 && (mask >> f) & 1u)
        continue;
      VyrIQelConnectivity* face = connectivity->GetFaceConnectivity(f);
      if (!face)
        continue;
      // A quadrangle is counted as two triangles: six QD4 faces with two of them hidden add 4 * 2
      // = 8. Faces with other names add nothing.
      if (IsTriangleFace(face->GetName()))
        expected += 1;
      else if (IsQuadrangleFace(face->GetName()))
        expected += 2;
    }
  }
  if (expected < 1)
    return S_FALSE;

  // Vertices of the nodes; the arrays are built here and handed out once, sized to what they hold.
  std::vector<double> xyzOfVertices;
  xyzOfVertices.reserve(3 * static_cast<std::size_t>(nodeCount) + 1);
  std::vector<int> corners;
  corners.reserve(3 * static_cast<std::size_t>(expected) + 1);
  std::vector<int> elementOfTriangle;
  elementOfTriangle.reserve(static_cast<std::size_t>(expected) + 1);

  // Maps each node to its vertex number. Null nodes are passed over and leave no gap: the list A,
  // null, B gives A the number 1 and B the number 2.
  VyrQelMapPtrToInt numbers(80, nodeCount);
  for (int n = 0; n < nodeCount; ++n)
  {
    if (!nodes[n])
      continue;
    const double* xyz = nodes[n]->GetCoordinates();
    numbers.Add(nodes[n], vertexCount + 1);
    xyzOfVertices.insert(xyzOfVertices.end(), xyz, xyz + 3);
    ++vertexCount;
  }

  // Appends a vertex and returns its number. Since vertexCount is raised before it is returned,
  // the number is the 1-based place of the coordinates just added.
  auto newVertex = [&](const float* point) {
    for (int k = 0; k < 3; ++k)
      xyzOfVertices.push_back(static_cast<double>(point[k]));
    return ++vertexCount;
  };
  // Keeps corners and elementOfTriangle in step: three corner entries and one element entry per
  // triangle.
  auto addTriangle = [&](int a, int b, int c, int element) {
    corners.insert(corners.end(), {a, b, c});
    elementOfTriangle.push_back(element);
    ++triangleCount;
  };

  // Second pass: the tessellation of the visible faces of every element.
  if (shared)
    shared->Initialize(elementCount);
  // One drawing and one match list serve all elements; both are reset for each, as leftovers would
  // tie points to the wrong nodes.
  VyrQelElementTessellation drawing;
  std::vector<int> match;
  for (int p = 0; p < elementCount; ++p)
  {
    VyrQelElement* element = elements[p];
    VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    // An element that cannot be set up or tessellated is skipped and does not fail the whole
    // conversion. Skipping does not shift the others, because triangles record the position p.
    if (!engine || !connectivity->GetDescription() || FAILED(engine->Init(element)))
      continue;
    drawing.Clear();
    if (FAILED(connectivity->Tessellate(*engine, 1.0, drawing, HiddenMask(element, shared))))
      continue;
    const int pointCount = drawing.GetNumberOfPoints();
    // Everything starts unmatched. When the element has no nodes, each point therefore becomes a
    // new vertex below.
    match.assign(static_cast<std::size_t>(pointCount), -1);
    if (element->GetNodes() && pointCount > 0)
      MatchNodes(element, pointCount, drawing.points.data(), match.data());

    // Turns a tessellation point into a vertex number: the vertex of its node if the point matched
    // a node that is in the list, else a new vertex. New vertices are not remembered, so an
    // unmatched point used by two triangles yields two vertices with equal coordinates.
    auto numberOf = [&](int point) {
      const int local = match[static_cast<std::size_t>(point)];
      int number = -1;
      if (local >= 0 && numbers.Lookup(element->GetNode(local), number) >= 0 && number > 0)
        return number;
      return newVertex(&drawing.points[static_cast<std::size_t>(3 * point)]);
    };

    for (int t = 0; t < drawing.GetNumberOfTriangles(); ++t)
    {
      const int a = numberOf(drawing.triangles[static_cast<std::size_t>(3 * t)]);
      const int b = numberOf(drawing.triangles[static_cast<std::size_t>(3 * t + 1)]);
      const int c = numberOf(drawing.triangles[static_cast<std::size_t>(3 * t + 2)]);
      addTriangle(a, b, c, p);
    }
    // Polygons lie one after another in a flat list, with only their sizes stored. The offset must
    // move on before a short polygon is skipped, or the following ones would be read from the
    // wrong place.
    int offset = 0;
    for (const int size : drawing.polygonSizes)
    {
      const int* polygon = drawing.polygons.data() + offset;
      offset += size;
      if (size < 3)
        continue;
      const int first = numberOf(polygon[0]);
      // Splits the polygon into a fan around its first corner: corners 0 1 2 3 give the triangles
      // 0 1 2 and 0 2 3. The first corner is numbered once, so the whole fan shares its vertex.
      for (int i = 1; i + 1 < size; ++i)
      {
        const int b = numberOf(polygon[i]);
        const int c = numberOf(polygon[i + 1]);
        addTriangle(first, b, c, p);
      }
    }
  }
  // The chain stops at the first failure. Arrays already handed out are freed and the outputs
  // cleared, so the caller gets either all three arrays or none; triangleElements comes last, so
  // no later step can fail after it.
  if (FAILED(VyrHandOut(xyzOfVertices, coordinates)) || FAILED(VyrHandOut(corners, triangles)) ||
      FAILED(VyrHandOut(elementOfTriangle, triangleElements)))
  {
    std::free(coordinates);
    std::free(triangles);
    coordinates = nullptr;
    triangles = triangleElements = nullptr;
    vertexCount = triangleCount = 0;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

namespace
{
// The triangle mesh of converted arrays; the arrays are freed.
HRESULT MakeMesh(HRESULT converted, int vertexCount, double* coordinates, int triangleCount, int* triangles,
                 int* triangleElements, VyrIPolyMesh*& mesh, VyrMapOfIntToInt* triangleMap,
                 VyrMapOfIntToInt* vertexMap)
{
  // The three owners free the arrays on every way out, so callers must not touch them after this
  // call.
  const VyrMallocPtr<double[]> ownedCoordinates(coordinates);
  const VyrMallocPtr<int[]> ownedTriangles(triangles);
  const VyrMallocPtr<int[]> ownedElements(triangleElements);
  HRESULT hr = S_OK;
  // S_FALSE also passes this test: the counts are then 0, the loops do not run, and the caller
  // gets a mesh without vertices.
  if (SUCCEEDED(converted))
  {
    VyrPolyCompactMesh* made = VyrPolyCompactMesh::New(1, vertexCount, triangleCount);
    if (!made)
      hr = E_OUTOFMEMORY;
    else
    {
      // Vertices go in before triangles and in array order, because the corners are already
      // written as numbers counted from 1 in that order.
      for (int k = 0; k < vertexCount; ++k)
      {
        const int number = made->AddVertex(coordinates + 3 * k);
        // The two maps run in different directions: this one goes from the array position, from 0,
        // to the mesh's vertex number, the triangle map from the mesh's triangle number to the
        // element position.
        if (vertexMap)
          vertexMap->Insert(k, number);
      }
      for (int t = 0; t < triangleCount; ++t)
      {
        const int number = made->AddTriangle(triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]);
        if (triangleMap)
          triangleMap->Insert(number, triangleElements[t]);
      }
      mesh = made;
    }
  }
  return hr;
}
}  // namespace

HRESULT VyrQelPolyMeshServices::ExportMesh(int count, VyrQelElement** elements, VyrIPolyMesh*& mesh, int skinOnly,
                                           VyrMapOfIntToInt* triangleMap, VyrMapOfIntToInt* vertexMap)
{
  mesh = nullptr;
  if (!elements || count < 1)
    return E_INVALIDARG;
  std::vector<VyrQelNode*> nodes;
  VyrQelMeshModelServices::GetNodesOfElements(std::span<VyrQelElement* const>(elements, static_cast<std::size_t>(count)),
                                              nodes);
  // The record of shared faces takes effect only with skinOnly set; otherwise null is passed and
  // each element's own face mask decides.
  VyrQelSharedFaces shared(count, elements);
  int vertexCount = 0, triangleCount = 0;
  double* coordinates = nullptr;
  int* triangles = nullptr;
  int* triangleElements = nullptr;
  const HRESULT converted =
      GetNodesAndTrias(count, elements, static_cast<int>(nodes.size()), nodes.data(), vertexCount, coordinates,
                       triangleCount, triangles, triangleElements, skinOnly ? &shared : nullptr);
  return MakeMesh(converted, vertexCount, coordinates, triangleCount, triangles, triangleElements, mesh,
                  triangleMap, vertexMap);
}

HRESULT VyrQelPolyMeshServices::ExportMesh(VyrIQelMeshPart* part, VyrIPolyMesh*& mesh, int skinOnly,
                                           VyrMapOfIntToInt* triangleMap, VyrMapOfIntToInt* vertexMap)
{
  mesh = nullptr;
  if (!part)
    return E_INVALIDARG;
  std::vector<VyrQelElement*> elements;
  std::vector<VyrQelNode*> nodes;
  try
  {
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
      elements.push_back(element);
    // The nodes that the part's elements take from other parts are walked too: every corner then
    // finds the vertex of its node, and a node joining two parts is one vertex, not one per corner.
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(part, VyrQelMeshPartNodeIter::Scope::Used))
      nodes.push_back(node);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // A part without elements or nodes returns S_FALSE with mesh left null, before any mesh is made.
  if (elements.empty() || nodes.empty())
    return S_FALSE;
  const int count = static_cast<int>(elements.size());
  VyrQelSharedFaces shared(count, elements.data());
  int vertexCount = 0, triangleCount = 0;
  double* coordinates = nullptr;
  int* triangles = nullptr;
  int* triangleElements = nullptr;
  const HRESULT converted =
      GetNodesAndTrias(count, elements.data(), static_cast<int>(nodes.size()), nodes.data(), vertexCount, coordinates,
                       triangleCount, triangles, triangleElements, skinOnly ? &shared : nullptr);
  return MakeMesh(converted, vertexCount, coordinates, triangleCount, triangles, triangleElements, mesh,
                  triangleMap, vertexMap);
}

namespace
{
// One node per vertex (vertex number v is node v - 1); the result of the node creation.
HRESULT CreateNodes(VyrIQelMesh* store, VyrIQelMeshPart* part, const std::vector<double>& coordinates,
                    std::vector<VyrQelNode*>& nodes)
{
  const std::size_t count = coordinates.size() / 3;
  // The list has one null entry more than there are vertices, so that the test v < nodes.size() in
  // NodeOf admits the last vertex. With 3 vertices it has 4 entries: v = 3 gives nodes[2], and v =
  // 4 gives null.
  nodes.assign(count + 1, nullptr);
  for (std::size_t v = 0; v < count; ++v)
  {
    // Creation stops at the first failure; nodes made before it are not taken back.
    const HRESULT hr = store->CreateNode(part, &coordinates[3 * v], nodes[v]);
    if (FAILED(hr))
      return hr;
  }
  return S_OK;
}

// Reads corners as consecutive groups of width nodes and creates one element per group. An empty
// list creates nothing and succeeds, provided the connectivity name is known.
HRESULT CreateElements(VyrIQelMesh* store, VyrQelMeshDomain* domain, const char* name, int width,
                       const std::vector<VyrQelNode*>& corners)
{
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(name);
  if (!connectivity)
    return E_FAIL;
  for (std::size_t k = 0; k + static_cast<std::size_t>(width) <= corners.size(); k += static_cast<std::size_t>(width))
  {
    VyrQelElement* element = nullptr;
    const HRESULT hr = store->CreateElement(domain, connectivity, width, &corners[k], element);
    if (FAILED(hr))
      return hr;
  }
  return S_OK;
}

// The node of a vertex number, null outside.
VyrQelNode* NodeOf(const std::vector<VyrQelNode*>& nodes, int v)
{
  return v >= 1 && static_cast<std::size_t>(v) < nodes.size() ? nodes[static_cast<std::size_t>(v - 1)] : nullptr;
}

// Guards against faces naming a vertex that does not exist; the imports drop such a face whole and
// keep the rest.
bool AllNodes(const VyrQelNode* const* nodes, int count)
{
  for (int k = 0; k < count; ++k)
    if (!nodes[k])
      return false;
  return true;
}
}  // namespace

HRESULT VyrQelPolyMeshServices::ImportTriaMesh(VyrIPolyMesh* mesh, VyrIQelMeshPart* part)
{
  if (!mesh || !part)
    return E_INVALIDARG;
  VyrIQelMesh* store = part->GetMeshManager() ? part->GetMesh() : nullptr;
  const int vertexCount = mesh->GetNbVertices();
  if (!store || vertexCount < 1)
    return VYR_FAIL("the part has no mesh, or the polygon mesh no vertices");
  std::vector<double> coordinates;
  std::unique_ptr<VyrPolyVertexIterator> vertices = mesh->CreateVertexIterator();
  if (!vertices)
    return VYR_FAIL("the mesh gives no vertex iterator");
  // Nodes are later found by vertex number as position plus one, so the iterator has to deliver
  // vertices in the order 1, 2, 3 and so on. A vertex without a position ends the import, as
  // skipping it would shift all later numbers.
  for (vertices->Begin(); !vertices->IsExhausted(); vertices->Next())
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    if (!mesh->GetPosition(vertices->Get(), xyz))
      return VYR_FAIL("a vertex of the mesh has no position");
    coordinates.insert(coordinates.end(), xyz, xyz + 3);
  }
  std::vector<VyrQelNode*> nodes;
  HRESULT hr = CreateNodes(store, part, coordinates, nodes);
  if (FAILED(hr))
    return hr;
  // A mesh of vertices alone is a valid import: the nodes stay and no domain is created.
  const int triangleCount = mesh->GetNbTriangles();
  if (triangleCount < 1)
    return hr;
  std::vector<VyrQelNode*> corners;
  for (int t = 1; t <= triangleCount; ++t)
  {
    int v[3] = {0, 0, 0};
    if (!mesh->GetTriangle(t, v))
      continue;
    VyrQelNode* triangle[3] = {NodeOf(nodes, v[0]), NodeOf(nodes, v[1]), NodeOf(nodes, v[2])};
    if (AllNodes(triangle, 3))
      corners.insert(corners.end(), triangle, triangle + 3);
  }
  VyrQelMeshDomain* domain = nullptr;
  if (FAILED(store->CreateDomain(part, domain)) || !domain)
    return hr;
  hr = CreateElements(store, domain, "TR3", 3, corners);
  // The domain reference is given back whether or not the elements could be created.
  domain->Release();
  return hr;
}

HRESULT VyrQelPolyMeshServices::ImportQuadMesh(VyrIPolyTriQuadMesh* mesh, VyrIQelMeshPart* part)
{
  if (!mesh || !part)
    return E_INVALIDARG;
  VyrIQelMesh* store = part->GetMeshManager() ? part->GetMesh() : nullptr;
  const int vertexCount = mesh->GetNbVertices();
  if (!store || vertexCount < 1)
    return VYR_FAIL("the part has no mesh, or the polygon mesh no vertices");
  std::vector<double> coordinates;
  for (int v = 1; v <= vertexCount; ++v)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    mesh->GetPosition(v, xyz);
    coordinates.insert(coordinates.end(), xyz, xyz + 3);
  }
  std::vector<VyrQelNode*> nodes;
  const HRESULT hr = CreateNodes(store, part, coordinates, nodes);
  if (FAILED(hr))
    return hr;
  if (mesh->GetNbTriangles() + mesh->GetNbQuadrangles() < 1)
    return hr;
  // Faces are sorted by kind because CreateElements takes one connectivity and one width per call.
  std::vector<VyrQelNode*> quadrangles, triangles;
  std::unique_ptr<VyrPolyVertexIterator> faces = mesh->CreateFaceIterator();
  for (faces->Begin(); !faces->IsExhausted(); faces->Next())
  {
    const int f = faces->Get();
    int v[4] = {0, 0, 0, 0};
    if (mesh->IsTriangle(f))
    {
      if (!mesh->GetTriangle(f, v))
        continue;
      VyrQelNode* triangle[3] = {NodeOf(nodes, v[0]), NodeOf(nodes, v[1]), NodeOf(nodes, v[2])};
      if (AllNodes(triangle, 3))
        triangles.insert(triangles.end(), triangle, triangle + 3);
    }
    else if (mesh->GetQuadrangle(f, v))
    {
      VyrQelNode* quadrangle[4] = {NodeOf(nodes, v[0]), NodeOf(nodes, v[1]), NodeOf(nodes, v[2]), NodeOf(nodes, v[3])};
      if (AllNodes(quadrangle, 4))
        quadrangles.insert(quadrangles.end(), quadrangle, quadrangle + 4);
    }
  }
  VyrQelMeshDomain* domain = nullptr;
  if (FAILED(store->CreateDomain(part, domain)) || !domain)
    return hr;
  // Both kinds go into the same domain, quadrangles first. If these fail, the triangles are not
  // tried and the failure is returned.
  HRESULT created = CreateElements(store, domain, "QD4", 4, quadrangles);
  if (SUCCEEDED(created))
    created = CreateElements(store, domain, "TR3", 3, triangles);
  domain->Release();
  return FAILED(created) ? created : hr;
}

HRESULT VyrQelPolyMeshServices::PolyMeshToPolyTriQuadMesh(VyrIPolyMesh* source, VyrIPolyTriQuadMesh* target)
{
  if (!source || !target)
    return E_INVALIDARG;
  // Both iterators are obtained before the target is changed, so a missing one leaves the target
  // as it was.
  std::unique_ptr<VyrPolyVertexIterator> vertices = source->CreateVertexIterator();
  std::unique_ptr<VyrPolyVertexIterator> triangles = source->CreateTriangleIterator();
  if (!vertices || !triangles)
    return VYR_FAIL("the mesh gives no vertex or triangle iterator");
  for (vertices->Begin(); !vertices->IsExhausted(); vertices->Next())
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    source->GetPosition(vertices->Get(), xyz);
    target->AddVertex(xyz);
  }
  for (triangles->Begin(); !triangles->IsExhausted(); triangles->Next())
  {
    int v[3] = {0, 0, 0};
    source->GetTriangle(triangles->Get(), v);
    // Corner numbers are copied unchanged. They fit only if the target was empty at the start and
    // numbers its vertices in the order in which the source iterator delivers them.
    target->AddTriangle(v[0], v[1], v[2]);
  }
  return S_OK;
}

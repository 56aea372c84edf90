// The polygon surface of one element of the export to a polyhedral body: the element's tessellation
// becomes the surface, and each of its edges a vertex line between the surface vertices that lie on
// its end nodes.
#include "VyrQelPolySupport.h"

#include "VyrIPolyCurve.h"
#include "VyrIPolySurface.h"
#include "VyrIQelConnectivity.h"
#include "VyrPolyCompactMesh.h"
#include "VyrPolySurfaceVertexLine.h"
#include "VyrQelElementTessellation.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPolyMeshServices.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Keeps the matching tolerance above 0 for elements whose smallest size is 0, since the distance
// test is strict.
constexpr double kSmallestTolerance = 2.220446049250313e-16;
constexpr double kNodeMatchRatio = 0.001;  // of the element's smallest edge
constexpr int kReservedVertices = 10;
constexpr int kReservedTriangles = 10;

// The first tessellation point within `tolerance` of each node of the loaded element; -1 when none.
std::vector<int> MatchEngineNodes(VyrQelGeometricalEngine& engine, const VyrQelElementTessellation& drawing,
                            double tolerance)
{
  // The result is indexed by node and holds point indices, the reverse of MatchNodes. Points are
  // floats and nodes doubles, so even an exact point can differ by rounding, and the tolerance has
  // to absorb that.
  std::vector<int> match(static_cast<std::size_t>(engine.GetNumberOfNodes()), -1);
  for (int n = 0; n < engine.GetNumberOfNodes(); ++n)
  {
    const double* xyz = engine.GetCoordinates(n);
    for (int p = 0; p < drawing.GetNumberOfPoints(); ++p)
    {
      const float* point = drawing.points.data() + 3 * p;
      const double dx = xyz[0] - point[0];
      const double dy = xyz[1] - point[1];
      const double dz = xyz[2] - point[2];
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < tolerance)
      {
        match[static_cast<std::size_t>(n)] = p;
        break;
      }
    }
  }
  return match;
}
}  // namespace

// The record owns one reference to each line and to the surface; entries may be null.
VyrQelPolySupport::~VyrQelPolySupport()
{
  for (VyrIPolyCurve* line : vertexLines)
    if (line)
      line->Release();
  if (surface)
    surface->Release();
}

HRESULT VyrQelPolyMeshServices::ExportMesh(VyrQelGeometricalEngine* engine, VyrQelPolySupport& support)
{
  if (!engine)
    return E_INVALIDARG;
  VyrPolyCompactMesh* mesh = VyrPolyCompactMesh::New(1, kReservedVertices, kReservedTriangles);
  if (!mesh)
    return E_OUTOFMEMORY;
  auto* surface = new (std::nothrow)
      VyrIPolySurface(std::unique_ptr<VyrIPolyMesh>(mesh), nullptr, std::make_unique<VyrPolyVertexLayer>(3), nullptr);
  if (!surface)
  {
    // The unique_ptr that would own the mesh is built only after the surface's memory is obtained,
    // so here the mesh still belongs to this function.
    delete mesh;
    return E_OUTOFMEMORY;
  }
  // A record that is used again gives up its earlier surface first. From here on the record owns
  // the new one, also when a later step fails.
  if (support.surface)
    support.surface->Release();
  support.surface = surface;

  VyrIQelConnectivity* connectivity = engine->GetConnectivity();
  if (!connectivity || !connectivity->GetDescription())
    return VYR_FAIL("the engine has no connectivity or description");
  VyrQelElementTessellation drawing;
  if (FAILED(connectivity->Tessellate(*engine, 1.0, drawing)))
    return VYR_FAIL("the connectivity could not be tessellated");
  const double tolerance = std::max(engine->GetSmallestSize(), kSmallestTolerance);

  VyrPolyVertexLayer* normals = surface->GetVertexNormalLayer();
  for (int p = 0; p < drawing.GetNumberOfPoints(); ++p)
  {
    const double xyz[3] = {drawing.points[3 * p], drawing.points[3 * p + 1], drawing.points[3 * p + 2]};
    const int vertex = mesh->AddVertex(xyz);
    // Normals are optional: point p has one only if the list reaches 3 * (p + 1) values, so point
    // 2 needs 9.
    if (static_cast<int>(drawing.normals.size()) >= 3 * (p + 1))
    {
      const double normal[3] = {drawing.normals[3 * p], drawing.normals[3 * p + 1], drawing.normals[3 * p + 2]};
      normals->Set(vertex, normal);
    }
  }
  // Tessellation indices start at 0 and mesh vertices at 1, hence the shift.
  for (int t = 0; t < drawing.GetNumberOfTriangles(); ++t)
    mesh->AddTriangle(drawing.triangles[3 * t] + 1, drawing.triangles[3 * t + 1] + 1, drawing.triangles[3 * t + 2] + 1);
  int offset = 0;
  for (const int size : drawing.polygonSizes)
  {
    const int* corners = drawing.polygons.data() + offset;
    offset += size;
    // Fans the polygon around its first corner; a size below 3 adds no triangle. Four corners 0 1
    // 2 3 give the vertices 1 2 3 and 1 3 4.
    for (int i = 1; i + 1 < size; ++i)
      mesh->AddTriangle(corners[0] + 1, corners[i] + 1, corners[i + 1] + 1);
  }

  // A node without a point of its own gives the vertex number 0, which the body's check refuses.
  const std::vector<int> match = MatchEngineNodes(*engine, drawing, kNodeMatchRatio * tolerance);
  // An unmatched node holds -1, which the shift turns into 0, the same value as for a node out of
  // range.
  auto vertexOf = [&](int node) {
    return node >= 0 && node < static_cast<int>(match.size()) ? match[static_cast<std::size_t>(node)] + 1 : 0;
  };
  int edgeCount = 0;
  const int* offsets = nullptr;
  const int* indices = nullptr;
  connectivity->GetEdgeTable(edgeCount, offsets, indices);
  for (int k = 1; k <= edgeCount; ++k)
  {
    // Edge k owns the indices from offsets[k - 1] up to, but not including, offsets[k]. With
    // offsets 0, 3, 6, edge 2 starts at indices[3] and ends at indices[5]; nodes between the ends
    // are not used.
    const int first = indices[offsets[k - 1]];
    const int last = indices[offsets[k] - 1];
    VyrPolySurfaceVertexLine* line = VyrPolySurfaceVertexLine::New(surface, 0, 0);
    // Orientations are counted from 1 like the edges. An edge without an entry, or with one below
    // 1, runs from first to last; a positive entry swaps the ends.
    const bool along = k > support.orientations.Size() || support.orientations[k] < 1;
    line->AddVertex(vertexOf(along ? first : last));
    line->AddVertex(vertexOf(along ? last : first));
    support.vertexLines.Append(line);
  }
  return S_OK;
}

#include "VyrHostFreeVolumeStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrHostHybridMesherStSpec.h"
#include "VyrHostPartitionHexMesher.h"
#include "VyrHostTetMesherStSpec.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPHMCrossingFaces.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessGeometry.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

VYR_DEFINE_CLASS(VyrHostFreeVolumeStSpec, VyrQelExtIStSpec);
VYR_DEFINE_EXTENSION(VyrHostTetMesherStSpec, VyrHostFreeVolumeStSpec, "VyrQelTetMesherSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrHostTetMesherStSpec);
VYR_DEFINE_EXTENSION(VyrHostHybridMesherStSpec, VyrHostFreeVolumeStSpec, "VyrQelHybridMesherSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrHostHybridMesherStSpec);

namespace
{
// The boundary of a volume partition: its face nodes, and its faces as node indices.
struct Boundary
{
  std::vector<VyrQelStNode*> nodes;
  std::vector<VyrMathPoint> points;
  std::vector<std::vector<int>> faces;
};

// Notes the CAD faces that a face partition found without a mesh lies on, for the run to name.
void NoteUnmeshed(VyrIQelStPartition* face)
{
  VyrListPtrVyrCell cells;
  if (VyrQelTessGeometry* geometry = face->GetGeometry(); geometry && SUCCEEDED(geometry->GetLinkedCells(cells)))
    for (int i = 1; i <= cells.Size(); ++i)
      VyrHostPartitionHexMesher::NoteUnmeshedFace(cells[i]);
}

// Notes the CAD faces of the volume's boundary whose elements cross one another, for the run to name
// when the volume cannot be filled; answers the failure.
HRESULT NoteCrossings(VyrIQelStPartition* volume, HRESULT failure)
{
  VyrQelStListOfPartitions fathers(10);
  if (FAILED(volume->GetAllFathers(fathers)))
    return failure;
  std::vector<VyrIQelStPartition*> faces;
  for (VyrIQelStPartition* face : fathers)
    if (face && face->GetDimension() == 2)
      faces.push_back(face);
  for (const auto& [first, second] : VyrQelPHMCrossingFaces::Find(faces))
    for (const VyrQelStObject* element : {first, second})
    {
      VyrIQelStPartition* face = element->GetPartition();
      VyrQelTessGeometry* geometry = face ? face->GetGeometry() : nullptr;
      VyrListPtrVyrCell cells;
      if (geometry && SUCCEEDED(geometry->GetLinkedCells(cells)))
        for (int i = 1; i <= cells.Size(); ++i)
          VyrHostPartitionHexMesher::NoteCrossingFace(cells[i]);
    }
  return failure;
}

// Fails when a face of the volume is not meshed, after noting every such face.
HRESULT CollectBoundary(VyrIQelStPartition* volume, Boundary& boundary)
{
  bool unmeshed = false;
  VyrQelStListOfPartitions fathers(10);
  VYR_TRY(volume->GetAllFathers(fathers));
  // Looked up by address, numbered in the order met, so the numbering follows the mesh, not memory.
  std::unordered_map<const VyrQelStNode*, int> numbers;
  for (VyrIQelStPartition* face : fathers)
  {
    if (!face || face->GetDimension() != 2)
      continue;
    // Every face element counts, exported or not: a mesher that fills the volume in the same request
    // keeps the faces inside a solid out of the export.
    if (!face->GetFirst(VyrQelStTypeFace))
    {
      NoteUnmeshed(face);
      unmeshed = true;
      continue;
    }
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    {
      if (element->GetDimension() != 2)
        continue;
      VyrQelStListOfObjects corners(4);
      VYR_TRY(element->GetComposition(corners));
      std::vector<int> indices;
      for (int c = 0; c < corners.GetNumberOf(); ++c)
      {
        auto* node = static_cast<VyrQelStNode*>(corners[c]);
        const double* xyz = node ? node->GetCoordinates() : nullptr;
        if (!xyz)
          return VYR_FAIL("a face node has no position");
        const auto [at, added] = numbers.try_emplace(node, static_cast<int>(boundary.nodes.size()));
        if (added)
        {
          boundary.nodes.push_back(node);
          boundary.points.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
        indices.push_back(at->second);
      }
      boundary.faces.push_back(std::move(indices));
    }
  }
  return unmeshed ? VYR_FAIL("a face of the volume is not meshed") : S_OK;
}

// Puts the nodes of the volume's bounding faces, edges and vertices where the export will put them:
// on the geometry, not on its tessellation. S_FALSE when nodes stay where they are.
HRESULT ProjectBoundary(VyrIQelStPartition* volume)
{
  static const VyrSwitch noProjection("VyrQelNoProjectOnGeometry");
  if (noProjection.IsOn())
    return S_FALSE;
  VyrQelStListOfPartitions fathers(10);
  VYR_TRY(volume->GetAllFathers(fathers));
  for (VyrIQelStPartition* father : fathers)
  {
    if (!father || father->GetDimension() > 2)
      continue;
    int count = 0;
    VYR_TRY(father->ProjectOnSupport(count));
  }
  return S_OK;
}

double SignedVolume(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c, const VyrMathPoint& d)
{
  return ((b - a) ^ (c - a)) * (d - a) / 6.0;
}

// Whether every cell of the mesh turns positively with its points where they are.
bool CellsArePositive(const VyrFreeVolumeMesh& mesh)
{
  // A tetrahedron whose corners the projection put in one plane keeps a volume of rounding only,
  // of either sign: it is flat, not positive.
  if (VyrFreeVolumeMesher::HasCellOfNoVolume(mesh))
    return false;
  const std::vector<VyrMathPoint>& p = mesh.points;
  for (const std::array<int, 5>& y : mesh.pyramids)
    for (std::size_t k = 0; k < 4; ++k)
      if (!(SignedVolume(p[y[k]], p[y[(k + 1) % 4]], p[y[(k + 3) % 4]], p[y[4]]) > 0.0))
        return false;
  return true;
}

// Turns the faces of each closed shell one way across their shared edges, then the shell out of the
// volume: the shell that encloses most outwards, the others (cavities) inwards.
class ShellOrientation
{
public:
  explicit ShellOrientation(Boundary& boundary) : _boundary(boundary) {}

  HRESULT Orient()
  {
    IndexEdges();
    std::vector<int> shell(_boundary.faces.size(), -1);
    std::vector<double> volumes;
    for (std::size_t seed = 0; seed < _boundary.faces.size(); ++seed)
    {
      if (shell[seed] >= 0)
        continue;
      const int current = static_cast<int>(volumes.size());
      VYR_TRY(Propagate(seed, current, shell));
      volumes.push_back(0.0);
      for (std::size_t f = 0; f < shell.size(); ++f)
        if (shell[f] == current)
          volumes.back() += EnclosedVolume(_boundary.faces[f]);
    }
    if (volumes.empty())
      return VYR_FAIL("the volume has no boundary faces");
    const auto outer = std::max_element(volumes.begin(), volumes.end(),
                                        [](double a, double b) { return std::abs(a) < std::abs(b); });
    for (std::size_t f = 0; f < shell.size(); ++f)
    {
      const bool isOuter = shell[f] == static_cast<int>(outer - volumes.begin());
      const double volume = volumes[static_cast<std::size_t>(shell[f])];
      if ((isOuter && volume < 0.0) || (!isOuter && volume > 0.0))
        std::reverse(_boundary.faces[f].begin(), _boundary.faces[f].end());
    }
    return S_OK;
  }

private:
  using Edge = std::pair<int, int>;

  static Edge Undirected(int a, int b) { return a < b ? Edge{a, b} : Edge{b, a}; }

  void IndexEdges()
  {
    for (std::size_t f = 0; f < _boundary.faces.size(); ++f)
    {
      const std::vector<int>& face = _boundary.faces[f];
      for (std::size_t i = 0; i < face.size(); ++i)
        _edgeFaces[Undirected(face[i], face[(i + 1) % face.size()])].push_back(f);
    }
  }

  // Whether the face runs from a to b.
  static bool Runs(const std::vector<int>& face, int a, int b)
  {
    for (std::size_t i = 0; i < face.size(); ++i)
      if (face[i] == a && face[(i + 1) % face.size()] == b)
        return true;
    return false;
  }

  HRESULT Propagate(std::size_t seed, int current, std::vector<int>& shell)
  {
    std::vector<std::size_t> pending = {seed};
    shell[seed] = current;
    while (!pending.empty())
    {
      const std::size_t f = pending.back();
      pending.pop_back();
      const std::vector<int> face = _boundary.faces[f];
      for (std::size_t i = 0; i < face.size(); ++i)
      {
        const int a = face[i];
        const int b = face[(i + 1) % face.size()];
        const std::vector<std::size_t>& around = _edgeFaces[Undirected(a, b)];
        if (around.size() != 2)
          return VYR_FAIL("a boundary edge of the volume is not shared by exactly two faces");
        const std::size_t other = around[0] == f ? around[1] : around[0];
        if (shell[other] >= 0)
        {
          if (Runs(_boundary.faces[other], a, b))
            return VYR_FAIL("the faces of the volume cannot be turned one way");
          continue;
        }
        // A neighbour turned the same way runs the shared edge backwards.
        if (Runs(_boundary.faces[other], a, b))
          std::reverse(_boundary.faces[other].begin(), _boundary.faces[other].end());
        shell[other] = current;
        pending.push_back(other);
      }
    }
    return S_OK;
  }

  double EnclosedVolume(const std::vector<int>& face) const
  {
    const std::vector<VyrMathPoint>& p = _boundary.points;
    const VyrMathPoint origin;
    double volume = 0.0;
    for (std::size_t i = 1; i + 1 < face.size(); ++i)
      volume += ((p[face[0]] - origin) ^ (p[face[i]] - origin)) * (p[face[i + 1]] - origin) / 6.0;
    return volume;
  }

  Boundary& _boundary;
  std::map<Edge, std::vector<std::size_t>> _edgeFaces;
};
}  // namespace

HRESULT VyrHostFreeVolumeStSpec::MeshVolume(VyrIQelStPartition* volume, VyrFreeVolumeMesher::Kind kind,
                                            double meshSize)
{
  if (!volume || volume->GetDimension() != 3 || !(meshSize > 0.0))
    return E_INVALIDARG;
  Boundary boundary;
  VYR_TRY(CollectBoundary(volume, boundary));
  VYR_TRY(ShellOrientation(boundary).Orient());
  // A quadrangle on the boundary of a tetrahedral volume is a face it shares with a hexahedral
  // neighbour, or a row that a feature rule meshed in quadrangles: the volume keeps it and stands a
  // pyramid on it, as the hybrid kind does, so that the faces stay as they are.
  if (kind == VyrFreeVolumeMesher::Kind::Tetrahedra &&
      std::any_of(boundary.faces.begin(), boundary.faces.end(),
                  [](const std::vector<int>& face) { return face.size() == 4; }))
    kind = VyrFreeVolumeMesher::Kind::Hybrid;

  VyrFreeVolumeMesh mesh;
  const HRESULT filled = VyrFreeVolumeMesher::Mesh(boundary.points, boundary.faces, kind, meshSize, mesh);

  // The face nodes lie on the tessellation until the export puts them on the geometry. The cells are
  // made over the tessellation, where the mesher does best, and must stay positive once the nodes
  // are on the geometry: when a sliver turns over then, or the mesher failed over the tessellation,
  // the cells are made again over the boundary as it will be written.
  const HRESULT projected = ProjectBoundary(volume);
  VYR_TRY(projected);
  if (projected != S_OK)
  {
    if (FAILED(filled))
      return NoteCrossings(volume, filled);
  }
  else
  {
    for (std::size_t i = 0; i < boundary.nodes.size(); ++i)
    {
      const double* xyz = boundary.nodes[i]->GetCoordinates();
      if (!xyz)
        return VYR_FAIL("a face node has no position");
      boundary.points[i] = VyrMathPoint(xyz[0], xyz[1], xyz[2]);
      if (i < mesh.points.size())
        mesh.points[i] = boundary.points[i];
    }
    if (FAILED(filled) || !CellsArePositive(mesh))
      if (const HRESULT again = VyrFreeVolumeMesher::Mesh(boundary.points, boundary.faces, kind, meshSize, mesh);
          FAILED(again))
        return NoteCrossings(volume, again);
  }

  VyrQelPointOnSupport* work = volume->GetWorkPoint();
  if (!work)
    return E_UNEXPECTED;
  std::vector<VyrQelStNode*> nodes = boundary.nodes;
  for (std::size_t i = boundary.nodes.size(); i < mesh.points.size(); ++i)
  {
    const double xyz[3] = {mesh.points[i][0], mesh.points[i][1], mesh.points[i][2]};
    work->SetCoordinates(xyz);
    VyrQelStNode* node = nullptr;
    VYR_TRY(volume->CreateNode(work, node));
    nodes.push_back(node);
  }
  VyrIQelConnectivity* tetrahedron = VyrQelConnectivityServices::GetConnectivity("TE4");
  VyrIQelConnectivity* pyramid = VyrQelConnectivityServices::GetConnectivity("PY5");
  auto create = [&](VyrIQelConnectivity* connectivity, std::span<const int> corners) {
    VyrQelStNode* cell[5] = {};
    for (std::size_t c = 0; c < corners.size(); ++c)
      cell[c] = nodes[static_cast<std::size_t>(corners[c])];
    VyrQelStObject* element = nullptr;
    return volume->CreateObject(connectivity, static_cast<int>(corners.size()), cell, element, 1);
  };
  for (const std::array<int, 5>& cell : mesh.pyramids)
    VYR_TRY(create(pyramid, cell));
  for (const std::array<int, 4>& cell : mesh.tetrahedra)
    VYR_TRY(create(tetrahedron, cell));
  volume->SetMeshState(VyrQelStMeshMeshed);
  return S_OK;
}

double VyrHostFreeVolumeStSpec::MeshSize() const
{
  double size = 0.0;
  auto* self = const_cast<VyrHostFreeVolumeStSpec*>(this);
  if (SUCCEEDED(self->GetLocalSpecification("MeshSize", 1, &size)) && size > 0.0)
    return size;
  return _Studio ? _Studio->GetMeshSize() : 0.0;
}

HRESULT VyrHostFreeVolumeStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return MeshVolume(partition, Kind(), MeshSize());
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  HRESULT result = S_OK;
  for (VyrIQelStPartition* volume : partitions)
    if (volume && volume->GetDimension() == 3)
    {
      const HRESULT meshed = MeshVolume(volume, Kind(), MeshSize());
      if (FAILED(meshed))
        result = meshed;
    }
  return result;
}

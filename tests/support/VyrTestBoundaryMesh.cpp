/*
 * Builds fixtures for surface mesh tests: a tessellated support from a body, contours as lists of
 * points, and a face whose boundary is already meshed. Contour points become nodes on the current
 * partition and are appended to parallel arrays, and the getters hand out pointers into those
 * arrays. The face builder does this for one edge after another, joins the nodes with mesh edges,
 * and only then makes the face and gives the boundary to the specs manager.
 */
#include "VyrTestBoundaryMesh.h"

#include "VyrIQelStPartition.h"
#include "VyrMathBox.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
}  // namespace

std::unique_ptr<VyrQelTessSupport> VyrTestSupportOf(VyrBody_var body, double step, double scale)
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  // Two of the lengths follow the scale, so a scale of 2 gives 0.1 and 1.0, while the step is
  // passed as it is. The edges are updated only after the parameters have been accepted.
  if (FAILED(support->SetParameters(0.0, 0.05 * scale, 0.5 * scale, 0, step, kPi / 4.0)))
    return nullptr;
  support->UpdateEdges();
  return support;
}

// Has nothing to compute: the contours are filled in beforehand by AddContour, so it reports
// success at once.
HRESULT VyrTestBoundaryMesh::Compute(unsigned, int& status)
{
  status = 0;
  return S_OK;
}

void VyrTestBoundaryMesh::ComputeBox(VyrMathBox& box)
{
  box.SetToEmpty();
  for (const VyrQel2DPointOnSupport& point : points)
    box.AddInside(point.GetCoordinates());
}

// The arrays stay owned by this object, and entry i of both belongs to the same contour point.
// Adding a contour can move them, so the pointers must be fetched again after that.
void VyrTestBoundaryMesh::GetNodes(int& count, VyrQelStNode**& out, VyrQel2DPointOnSupport*& outPoints)
{
  count = static_cast<int>(nodes.size());
  out = nodes.data();
  outPoints = points.data();
}

void VyrTestBoundaryMesh::GetContours(int& count, int*& sizes)
{
  count = static_cast<int>(contours.size());
  sizes = contours.data();
}

// The indices of all contours follow one another, and the contour sizes tell where each ends:
// sizes 4 and 3 go with indices 0 to 3 and then 4 to 6.
void VyrTestBoundaryMesh::GetContourNodeIndices(int& count, int*& out)
{
  count = static_cast<int>(indices.size());
  out = indices.data();
}

void VyrTestBoundaryMesh::GetContourLayers(int& count, int*& counts, double*& sizes)
{
  // Resizing keeps the values already set for a contour and fills only the new entries with zeros.
  // There are four sizes for each contour, though the count returned is that of the contours.
  contourLayers.resize(contours.size(), 0);
  contourLayerSizes.resize(4 * contours.size(), 0.0);
  count = static_cast<int>(contours.size());
  counts = contourLayers.data();
  sizes = contourLayerSizes.data();
}

void VyrTestBoundaryMesh::GetNodeLayers(int& count, int*& counts, double*& sizes)
{
  // Unlike the contour layers, these are reset to zero on each call.
  _nodeLayers.assign(indices.size(), 0);
  _nodeLayerSizes.assign(4 * indices.size(), 0.0);
  count = static_cast<int>(indices.size());
  counts = _nodeLayers.data();
  sizes = _nodeLayerSizes.data();
}

// The partition must be set first, since it creates the nodes. A point that fails is still
// appended, which keeps the arrays the same length, so the nodes may be used only when the result
// is true.
bool VyrTestBoundaryMesh::AddContour(VyrQelTessSupport* support, const std::vector<std::array<double, 3>>& positions)
{
  contours.push_back(static_cast<int>(positions.size()));
  bool located = true;
  for (const auto& position : positions)
  {
    VyrQel2DPointOnSupport point(support, position.data());
    // The call stands before the && so that it runs for each point, even after an earlier failure.
    located = SUCCEEDED(point.LocateOnSupport(nullptr, 0)) && located;
    VyrQelStNode* node = nullptr;
    located = SUCCEEDED(partition->CreateNode(&point, node)) && located;
    indices.push_back(static_cast<int>(nodes.size()));
    nodes.push_back(node);
    points.push_back(point);
  }
  return located;
}

// Each side lists its start but not its end, which the next side brings, so no corner appears
// twice: 20 by 10 with a step of 5 gives 4 + 2 + 4 + 2 = 12 points, counterclockwise. The number
// of steps is rounded, so the spacing can differ from the step; a side shorter than half a step
// gives no point.
std::vector<std::array<double, 3>> VyrTestRectangle(double width, double height, double step)
{
  std::vector<std::array<double, 3>> positions;
  const double corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  for (int side = 0; side < 4; ++side)
  {
    const double* a = corners[side];
    const double* b = corners[(side + 1) % 4];
    const int count = static_cast<int>(std::lround(std::hypot(b[0] - a[0], b[1] - a[1]) / step));
    for (int k = 0; k < count; ++k)
      positions.push_back({a[0] + (b[0] - a[0]) * k / count, a[1] + (b[1] - a[1]) * k / count, 0.0});
  }
  return positions;
}

std::vector<std::array<double, 3>> VyrTestHole(double x, double y, double radius, int count)
{
  std::vector<std::array<double, 3>> positions;
  for (int k = 0; k < count; ++k)
  {
    // The negative angle runs the hole clockwise, against the rectangle: four points start at the
    // right, then go to the bottom, the left and the top.
    const double angle = -2.0 * kPi * k / count;
    positions.push_back({x + radius * std::cos(angle), y + radius * std::sin(angle), 0.0});
  }
  return positions;
}

VyrQelExtIStPartition1D* VyrTestClosedEdge(VyrTestStudio& test, unsigned int tag,
                                           const std::vector<std::array<double, 3>>& points)
{
  std::vector<double> xyz;
  for (const auto& p : points)
    xyz.insert(xyz.end(), p.begin(), p.end());
  // Repeats the first point to close the polyline, so n points make n + 1 vertices. The list must
  // not be empty.
  xyz.insert(xyz.end(), points.front().begin(), points.front().end());
  auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
  curve->SetClose();
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(tag);
  edge->Initialize(test.studio, 0, nullptr, nullptr);
  // The edge is still used and returned after this release, so it relies on a reference held
  // elsewhere since Initialize; the caller gets a pointer without a reference of its own.
  edge->Release();
  edge->SetGeometry(curve);
  curve->Release();
  return edge;
}

VyrQelExtIStPartition2D* VyrTestMeshedContourFace(VyrTestStudio& test, VyrQelStSpecsManager& specs,
                                                  VyrQelTessSupport* support, VyrQelExtIStPartition1D* edge,
                                                  const std::vector<std::array<double, 3>>& contour,
                                                  VyrTestBoundaryMesh*& boundary)
{
  return VyrTestMeshedContoursFace(test, specs, support, {{edge, contour}}, boundary);
}

VyrQelExtIStPartition2D* VyrTestMeshedContoursFace(VyrTestStudio& test, VyrQelStSpecsManager& specs,
                                                   VyrQelTessSupport* support,
                                                   const std::vector<VyrTestContourOfEdge>& contours,
                                                   VyrTestBoundaryMesh*& boundary)
{
  boundary = new VyrTestBoundaryMesh();
  bool built = true;
  std::vector<VyrIQelStPartition*> fathers;
  std::vector<int> orientations;
  for (const auto& [edge, contour, orientation] : contours)
  {
    // AddContour creates its nodes on this partition, so it has to change before each contour.
    boundary->partition = edge;
    const std::size_t first = boundary->nodes.size();
    built = built && boundary->AddContour(support, contour);
    const std::size_t count = boundary->nodes.size() - first;
    // On an edge with a curve the nodes stand on the curve, as the studio's edge nodes do.
    for (std::size_t i = 0; built && edge->GetCurve() && i < count; ++i)
    {
      VyrQelStNode* node = boundary->nodes[first + i];
      const std::unique_ptr<VyrQelPointOnSupport> point(edge->CreatePoint());
      point->SetCoordinates(node->GetCoordinates());
      built = SUCCEEDED(point->LocateOnSupport(nullptr, 0));
      // Only the node moves to its place on the curve; the boundary's own point keeps the location
      // found on the support.
      node->SetPosition(point.get());
    }
    // The remainder closes the ring: three nodes from index 4 are joined as 4-5, 5-6 and 6-4.
    for (std::size_t i = 0; built && i < count; ++i)
      built = test.EdgeBetween(edge, boundary->nodes[first + i], boundary->nodes[first + (i + 1) % count]) != nullptr;
    if (!built)
      break;
    edge->SetMeshState(VyrQelStMeshMeshed);
    fathers.push_back(edge);
    orientations.push_back(orientation);
  }
  // On failure the caller gets null for both the face and the boundary.
  if (!built)
  {
    boundary->Release();
    boundary = nullptr;
    return nullptr;
  }
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(1);
  face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
  face->Release();
  // The boundary still names the last edge here, and must name the face before the specs manager
  // receives it.
  boundary->partition = face;
  const HRESULT handed = specs.SetBoundaryMesh(boundary);
  boundary->Release();  // the specs manager keeps it
  if (FAILED(handed))
  {
    boundary = nullptr;
    return nullptr;
  }
  return face;
}

// The driver of the advancing-front mesher: its working structures built from the boundary mesh,
// its entry operations, and the judgement and writing of the result.
#include "VyrQelF2DMesher.h"

#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <vector>

// One value shared by all meshers: destroying any of them puts it back to 0.
int VyrQelF2DMesher::FilterComponents = 0;

namespace
{
constexpr int kCellBudget = 2097152;
constexpr double kCellSize = 4.0;       // mesh sizes
constexpr double kBoxMargin = 2.0;      // mesh sizes
constexpr int kSmallRing = 7;           // edges of each contour of a ring meshed in triangles
constexpr unsigned kHighUseCount = 20;  // more elements at a point than a sound mesh makes
constexpr double kCoarseMean = 2.0;     // mesh sizes
constexpr double kCoarseLongest = 8.07;
constexpr int kFewestBoundaryPoints = 3;  // that a closed front can mesh without a fold

template <class... Args>
void Trace(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}
}  // namespace

VyrQelF2DMesher::VyrQelF2DMesher() = default;

VyrQelF2DMesher::~VyrQelF2DMesher()
{
  _mesh.reset();
  _front.reset();
  _grid.reset();
  _support = nullptr;
  _partition = nullptr;
  _sizeMap = nullptr;
  FilterComponents = 0;
}

int VyrQelF2DMesher::Init(VyrIQelBoundaryMesh* boundary, double size, VyrIQelSizeMap* sizeMap)
{
  if (!boundary || size <= 0.0)
    return 1;
  _size = size;
  _sizeMap = sizeMap;
  _front.reset();
  _grid.reset();
  _mesh.reset();

  VyrIQelStPartition* partition = boundary->GetPartition();
  // A null partition passes through the cast as null, so the single test below covers it together
  // with a partition of another class and a missing studio or support.
  _partition = dynamic_cast<VyrQelExtIStPartition*>(partition);
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  _support = studio ? studio->GetGeomSupport() : nullptr;
  if (!_partition || !studio || !_support)
    return 1;

  VyrMathBox box = _support->Get3DBoundingBox(0);
  VyrMathBox boundaryBox;
  boundary->ComputeBox(boundaryBox);
  box.AddInside(boundaryBox);
  if (box.IsEmpty())
    return 1;
  box.Inflate(kBoxMargin * size);
  double limits[6];
  // The limits arrive in pairs and are sorted into the layout handed to the grid: the first of
  // each pair in places 0 to 2, the second in places 3 to 5.
  box.GetLimits(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);

  _grid = std::make_unique<VyrQelF2DGrid>();
  const double cells[3] = {kCellSize * size, kCellSize * size, kCellSize * size};
  if (const int result = _grid->Initialize(limits, cells, kCellBudget))
    return result;

  int nodeCount = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  boundary->GetNodes(nodeCount, nodes, points);
  _mesh = std::make_unique<VyrQelF2DMesh>();
  if (const int result = _mesh->CreateBoundaryPoints(nodeCount, nodes, points, sizeMap))
    return result;

  int contourCount = 0;
  int* contourSizes = nullptr;
  boundary->GetContours(contourCount, contourSizes);
  int indexCount = 0;
  int* indices = nullptr;
  boundary->GetContourNodeIndices(indexCount, indices);
  int layerContours = 0;
  int* contourLayers = nullptr;
  double* contourLayerSizes = nullptr;
  boundary->GetContourLayers(layerContours, contourLayers, contourLayerSizes);
  int layerEntries = 0;
  int* nodeLayers = nullptr;
  double* nodeLayerSizes = nullptr;
  boundary->GetNodeLayers(layerEntries, nodeLayers, nodeLayerSizes);
  if (contourCount < 1 || !contourSizes || indexCount < 2 || !indices)
    return 1;

  // The layer arrays may be absent or shorter than the contours; the copies start at zero, so the
  // front gets full lengths in either case. Each contour has 4 sizes: contour 2 takes entries 8 to
  // 11.
  std::vector<std::int32_t> contourLayerCounts(contourCount, 0);
  std::vector<double> contourSizesOfLayers(4 * static_cast<std::size_t>(contourCount), 0.0);
  for (int i = 0; i < contourCount && contourLayers && i < layerContours; ++i)
  {
    contourLayerCounts[i] = contourLayers[i];
    for (int k = 0; k < 4 && contourLayerSizes; ++k)
      contourSizesOfLayers[4 * i + k] = contourLayerSizes[4 * i + k];
  }
  // Laid out alike, but with one entry for each contour index, not for each point.
  std::vector<std::int32_t> entryLayerCounts(indexCount, 0);
  std::vector<double> entryLayerSizes(4 * static_cast<std::size_t>(indexCount), 0.0);
  for (int i = 0; i < indexCount && nodeLayers && i < layerEntries; ++i)
  {
    entryLayerCounts[i] = nodeLayers[i];
    for (int k = 0; k < 4 && nodeLayerSizes; ++k)
      entryLayerSizes[4 * i + k] = nodeLayerSizes[4 * i + k];
  }
  // The triangle mode grows no boundary layers.
  if (_mode == VyrQelF2DTriangles)
    std::fill(entryLayerCounts.begin(), entryLayerCounts.end(), 0);

  // At this time the list holds just the boundary points, in the order GetNodes gave them, so the
  // contour indices can address this array directly.
  std::vector<VyrQelF2DPoint*> boundaryPoints;
  for (VyrQelF2DPoint* point = _mesh->FirstPoint; point; point = point->NextPoint)
    boundaryPoints.push_back(point);
  _front = std::make_unique<VyrQelF2DFront>();
  if (const int result = _front->BuildFromBoundary(
          contourCount, contourSizes, contourLayerCounts.data(), contourSizesOfLayers.data(), size, indices,
          entryLayerCounts.data(), entryLayerSizes.data(), static_cast<int>(boundaryPoints.size()),
          boundaryPoints.data(), _grid.get()))
    return result;
  _front->CreateHolesOptimizer(_partition, _mesh.get(), _grid.get());

  // A ring between two small contours is meshed no coarser than its edges.
  if (_mode == VyrQelF2DTriangles && _front->CompCount == 2 && _front->FirstComp->EdgeCount <= kSmallRing &&
      _front->FirstComp->Next->EdgeCount <= kSmallRing)
  {
    // Only the first edge of each contour is measured. With a size of 10 and edges of 6 and 4 the
    // size drops to 6, which then also scales the coarseness limits of Conclude. The grid cells,
    // already made, keep the size asked for.
    const double longest =
        std::max(_front->FirstComp->FirstEdge->GetLength(), _front->FirstComp->Next->FirstEdge->GetLength());
    if (_size > longest)
      _size = static_cast<float>(longest);
  }

  _front->InitCoveredAngles();
  if (const int result = _front->ComputeNodesSizes(sizeMap, static_cast<float>(_size)))
    return result;
  // Only touching ends the work here. Any other nonzero result is kept, and Conclude reports it as
  // a crossing if the meshing fails.
  _proximity = _front->CheckCrossing(_grid.get(), nullptr, 0.0);
  if (_proximity == VyrQelF2DTouching)
  {
    Trace("VyrQelF2DMesher::Init: Boundary crossing\n");
    return -1;
  }
  return 0;
}

int VyrQelF2DMesher::Mesh(VyrIQelBoundaryMesh* boundary, double size, int method, VyrIQelSizeMap* sizeMap,
                          int optimizeHoles)
{
  if (!boundary || size <= 0.0)
    return 1;
  if (method != 3 && method != 4 && method != 5 && method != 7)
    return 1;
  // Methods 3, 4, 5 and 7 become modes 0, 1, 2 and 4. Init already reads the mode, so it is set
  // before the call.
  _mode = method - 3;
  // Kept aside because the setting is cleared for the first quadrangle pass and needed again for
  // the second.
  const int keep = _keepOnFailure;

  int initialised = Init(boundary, size, sizeMap);
  if (initialised != 0)
    return initialised;
  // Neither call returns a result: Conclude judges by what is left of the front, which is empty
  // when the mesh has closed.
  if (_mode == VyrQelF2DTriangles)
    MeshTriangles(0);
  else
    MeshQuads(1, optimizeHoles, 0);
  // A failed first quadrangle pass is never written.
  if (keep && _mode != VyrQelF2DTriangles)
    _keepOnFailure = 0;
  int result = Conclude();
  if (result == 0 || _mode == VyrQelF2DTriangles)
    return result;

  // Once more from a fresh boundary, with the levels of the first pass.
  VyrIQelStPartition* partition = boundary->GetPartition();
  if (!partition)
    return result;
  int status = 0;
  if (FAILED(boundary->Compute(partition->GetTag(), status)))
    return result;
  initialised = Init(boundary, size, sizeMap);
  if (initialised != 0)
    return initialised;
  MeshQuads(0, optimizeHoles, 0);
  if (keep)
    _keepOnFailure = 1;
  return Conclude();
}

int VyrQelF2DMesher::MeshBoundaryZone(VyrIQelBoundaryMesh* boundary, double size, VyrQelStudioBoundaryMesh* inner,
                                      int meshZone, int optimizeHoles)
{
  if (!boundary || size <= 0.0)
    return 1;
  _mode = VyrQelF2DQuadDominant;
  VyrIQelStPartition* partition = boundary->GetPartition();
  if (partition && partition->IsSimplexOnly())
    _mode = VyrQelF2DTriangles;
  if (const int result = Init(boundary, size, nullptr))
    return result;
  // Without this step the front stays as Init built it, and inner receives the contours of the
  // boundary itself.
  if (meshZone)
  {
    if (_mode == VyrQelF2DTriangles)
      MeshTriangles(1);
    else
      MeshQuads(0, optimizeHoles, 1);
  }
  if (!_mesh || !_front || !_grid)
    return -1;
  // Has to precede the filling of inner, since it gives the new points their studio nodes. It
  // frees the elements but not the points, which the front still uses.
  if (FAILED(_mesh->Write(_partition)))
    return -1;

  if (inner)
  {
    inner->SetPartition(_partition);
    std::vector<int> sizes;
    std::vector<VyrQelStNode*> nodes;
    std::vector<VyrQel2DPointOnSupport*> points;
    std::vector<int> indices;
    for (VyrQelF2DFrontComp* component = _front->FirstComp; component; component = component->Next)
    {
      // Each front component becomes one contour. Components of 4 and 6 edges give the sizes 4 and
      // 6 with indices 0 to 9; a point on two components is listed once for each.
      sizes.push_back(component->EdgeCount);
      VyrQelF2DFrontEdge* edge = component->FirstEdge;
      for (int i = 0; i < component->EdgeCount && edge; ++i, edge = edge->Next)
      {
        VyrQelF2DPoint* point = edge->Start->Point;
        if (!point)
          continue;
        indices.push_back(static_cast<int>(nodes.size()));
        nodes.push_back(point->Node);
        points.push_back(point);
      }
    }
    inner->SetContours(static_cast<int>(sizes.size()), sizes.data());
    inner->SetNodes(static_cast<int>(nodes.size()), nodes.data(), points.data());
    inner->SetNodeIndices(static_cast<int>(indices.size()), indices.data());
  }
  // Released only after inner has been filled, as the points passed to it belong to the mesh.
  _front.reset();
  _grid.reset();
  _mesh.reset();
  return 0;
}

int VyrQelF2DMesher::OptimizeHolesOnly(VyrIQelBoundaryMesh* boundary, double size, int method)
{
  if (method != 4 || size <= 0.0 || !boundary)
    return 1;
  _mode = VyrQelF2DQuadDominant;
  const int result = Init(boundary, size, nullptr);
  if (result == 0)
  {
    // Runs only after a good Init, which leaves the front, grid and mesh in place. Nothing is
    // released here: they stay with the mesher until the next Init or its destruction.
    _front->ComputePriorities(-1);
    _front->OptimizeHoles(_partition, _mesh.get(), _grid.get(), -1.0);
  }
  return result;
}

int VyrQelF2DMesher::Conclude()
{
  if (!_mesh || !_front || !_grid)
    return -1;
  // A front of two points closes only with triangles that fold back on one another, the second on
  // the first one's nodes, so that one face with two free sides is all that could be written.
  bool success =
      _front->NodeCount == 0 && _front->EdgeCount == 0 && _mesh->BoundaryPointCount >= kFewestBoundaryPoints;
  const int frontNodes = _front->NodeCount;
  const int frontEdges = _front->EdgeCount;

  // The statistics have to be taken before the writing, which deletes the elements.
  double degreeMin = 0.0, degreeMax = 0.0, degreeMean = 0.0;
  _mesh->GetDegreeStatistics(degreeMin, degreeMax, degreeMean);
  double lengthMin = 0.0, lengthMax = 0.0, lengthMean = 0.0;
  _mesh->GetEdgeLengthStatistics(lengthMin, lengthMax, lengthMean);
  // Two signs are needed together: with a size of 2, a use count above 20 and either a mean edge
  // above 4 or a longest one above 16.14. Such a mesh fails even if its front closed.
  const bool coarse = degreeMax > kHighUseCount && (lengthMean > kCoarseMean * _size || lengthMax > kCoarseLongest * _size);
  if (coarse)
  {
    success = false;
    Trace("degreeMin = %u, degreeMax = %u, degreeAvg = %lf\n", static_cast<unsigned>(degreeMin),
          static_cast<unsigned>(degreeMax), degreeMean);
    Trace("Size = %lf, sizeMin = %lf, sizeMax = %lf, sizeAvg = %lf\n", _size, lengthMin, lengthMax, lengthMean);
  }
  // Front and grid go before the writing deletes the triangles the grid was given.
  _front.reset();
  _grid.reset();

  if (success || _keepOnFailure)
  {
    const HRESULT written = _orderedWrite ? _mesh->WriteInOrder(_partition) : _mesh->Write(_partition);
    if (FAILED(written))
    {
      _mesh.reset();
      return -1;
    }
  }
  // Writing empties the element lists but leaves these counts, so they still tell how many
  // elements were made.
  const int boundaryPoints = _mesh->BoundaryPointCount;
  const int elements = _mesh->TriangleCount + _mesh->QuadCount;
  _mesh.reset();

  if (!success)
  {
    // The first matching cause wins, so the order matters: without a crossing, a failed boundary
    // of 4 points with 1 element returns 4 even if coarse; with 2 elements it returns 5 if coarse
    // and otherwise 6.
    if (_proximity != 0)
    {
      Trace("ERROR: boundary crossing! Front: %d nodes, %d edges\n", frontNodes, frontEdges);
      return 1;
    }
    if (boundaryPoints < 3 && elements == 0)
    {
      Trace("ERROR: boundary has only %d nodes!\n", boundaryPoints);
      return 2;
    }
    if (boundaryPoints == 3 && elements == 0)
    {
      Trace("ERROR: invalid 3 nodes boundary!\n");
      return 3;
    }
    if (boundaryPoints == 4 && elements <= 1)
    {
      Trace("ERROR: invalid 4 nodes boundary!\n");
      return 4;
    }
    if (coarse)
    {
      Trace("ERROR: mesh too coarse!\n");
      return 5;
    }
    Trace("ERROR: mesh failed! Front: %d nodes, %d edges\n", frontNodes, frontEdges);
    return 6;
  }

  if (!_partition)
    return 0;
  VyrQelStListOfObjects faces;
  _partition->GetComposition(VyrQelStTypeFace, faces);
  int components = 0;
  int* starts = nullptr;
  const HRESULT sorted = SortObjectsByDomains(_partition->GetStudio(), faces, components, starts, 1, 0);
  // Takes over the array handed back, so every return below frees it.
  const std::unique_ptr<int[]> ownedStarts(starts);
  // The mesh is already written at this point, so a failed sorting is not counted as a failed
  // mesh.
  if (FAILED(sorted))
    return 0;
  // The faces stay in the partition although 7 is returned. The second group begins at starts[1]:
  // with 60 faces and starts[1] at 40, faces 40 to 59 are shown.
  if (components >= 2)
  {
    // The faces of every group but the first are shown apart.
    if (VyrQelStVisu* visu = _partition->GetStudio()->GetVisu(); visu && starts)
      for (int i = starts[1]; i < faces.GetNumberOf(); ++i)
        visu->ShowObject(faces[i], 242, 0, 0, 0);
    Trace("Non connected mesh: nb2DComps = %d\n", components);
    return 7;
  }
  return 0;
}

void VyrQelF2DMesher::GetStopLocation(unsigned& tag, double location[3]) const
{
  // A nonzero tag is left as given; 0 is replaced by the partition's tag, or by all ones without a
  // partition.
  if (tag == 0)
    tag = _partition ? _partition->GetTag() : ~0u;
  // The quadrangle loop stores here the start point of each edge it takes up, so after a stop this
  // is where its last edge began.
  for (int i = 0; i < 3; ++i)
    location[i] = _stop[i];
}

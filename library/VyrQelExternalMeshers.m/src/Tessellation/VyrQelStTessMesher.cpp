// Meshing a face partition from its tessellation: the copy of the triangles, the join with the
// boundary mesh by peeling layers and meshing the buffer area, and the grids that serve both.
#include "VyrQelStTessMesher.h"

#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelGrid.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessMesherTools.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
constexpr double kGridStepRatio = 0.0078125;  // 1/128 of the box extent a cell
constexpr int kGridCellLimit = 2097152;
constexpr int kBufferAttempts = 4;            // the buffer area's size halves after each failure
constexpr int kTrianglesMethod = 3;           // the front spec's triangle method
constexpr double kSideTolerance = 1e-06;      // squared distance of a triangle side to the segment
constexpr double kProjectionTolerance = 0.001;

template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The box of three points in single precision, as the grids keep it.
void FloatBox(const float* const points[3], float box[6])
{
  constexpr float big = std::numeric_limits<float>::max();
  // The box starts inverted, so the first point sets both ends. Minima go in slots 0 to 2 and
  // maxima in 3 to 5, the layout the grids are given.
  box[0] = box[1] = box[2] = big;
  box[3] = box[4] = box[5] = -big;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
    {
      box[k] = std::min(box[k], points[i][k]);
      box[3 + k] = std::max(box[3 + k], points[i][k]);
    }
}

constexpr auto* FacesOf = &VyrQelTessMesherTools::FacesOf;
constexpr auto* NodesOf = &VyrQelTessMesherTools::NodesOf;

// A new studio boundary mesh on the studio, with the one reference the handle holds.
VyrHandle<VyrQelStudioBoundaryMesh> NewBoundaryMesh(VyrIQelStudio* studio)
{
  VyrHandle<VyrQelStudioBoundaryMesh> mesh;
  mesh.Attach(new VyrQelStudioBoundaryMesh());
  mesh->SetStudio(studio);
  return mesh;
}

void Composition(VyrIQelStPartition* partition, VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects)
{
  // The list is cleared first, so callers can reuse one list without mixing old objects with new
  // ones.
  objects.Reset();
  partition->GetComposition(type, objects);
}
}  // namespace

VyrQelStTessMesher::VyrQelStTessMesher() = default;

VyrQelStTessMesher::~VyrQelStTessMesher()
{
  ReleaseGrids();
  _support = nullptr;
  _partition = nullptr;
  _studio = nullptr;
}

void VyrQelStTessMesher::ReleaseGrids()
{
  _faceGrid.reset();
  _triangleGrid.reset();
  // The recorded boxes describe what is in the face grid, so they must go together with it.
  _faceBoxes.clear();
}

void VyrQelStTessMesher::InsertInFaceGrid(VyrQelStObject* face)
{
  if (!_faceGrid || !face)
    return;
  // Taking the face out first makes a second insertion safe to ask for: the old box is dropped and
  // the face is filed again under its present coordinates.
  RemoveFromFaceGrid(face);
  std::vector<VyrQelStNode*> nodes = NodesOf(face);
  if (nodes.size() != 3)
    return;
  float xyz[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      xyz[i][k] = static_cast<float>(nodes[static_cast<std::size_t>(i)]->GetCoordinates()[k]);
  const float* points[3] = {xyz[0], xyz[1], xyz[2]};
  std::array<float, 6> box{};
  FloatBox(points, box.data());
  // The box is recorded only when the grid accepts the face, that is when it returns 0, so
  // RemoveFromFaceGrid acts only on faces that really went in.
  if (_faceGrid->InsertObject(face, box.data()) == 0)
    _faceBoxes[face] = box;
}

// A face is taken out with the box it went in with, so that no cell keeps it after it moved.
void VyrQelStTessMesher::RemoveFromFaceGrid(VyrQelStObject* face)
{
  const auto found = _faceBoxes.find(face);
  if (!_faceGrid || found == _faceBoxes.end())
    return;
  _faceGrid->RemoveObject(face, found->second.data());
  _faceBoxes.erase(found);
}

// Offset faces are the frozen ones that the partition had on entry or that the boundary zone
// added. Leaving them out means contours are computed only around the copied tessellation.
void VyrQelStTessMesher::GetOwnFaces(VyrQelStListOfObjects& faces)
{
  Composition(_partition, VyrQelStTypeFace, faces);
  for (VyrQelStObject* offset : _offsetFaces)
    faces.Remove(offset);
}

// Mesh ------------------------------------------------------------------------------------------

int VyrQelStTessMesher::Mesh(VyrIQelBoundaryMesh* boundary, double size)
{
  if (!boundary)
    return 1;
  const double start = VyrQelTimer(0);
  _partition = boundary->GetPartition();
  if (!_partition || _partition->GetDimension() != 2)
    return 1;
  auto* geometry = dynamic_cast<VyrQelTessSurface*>(_partition->GetGeometry());
  _studio = _partition->GetStudio();
  _support = _studio ? _studio->GetGeomSupport() : nullptr;
  if (!geometry || !_support)
    return 1;
  _size = size;
  // This must be noted before the copy fills the partition. It later tells the front mesher
  // whether to mesh the boundary zone, and whether frozen faces still have to be collected
  // afterwards.
  _wasEmpty = _partition->GetMeshState() == VyrQelStMeshEmpty ? 1 : 0;
  _wholeFaces = geometry->IsBoundaryEquivalent() ? 1 : 0;

  // A partition that already holds a mesh is accepted only if all its faces are frozen; those
  // become the offset faces that the join leaves alone.
  if (!_partition->IsEmpty() && GetAndCheckOffsetFaces() != 0)
  {
    Print("VyrQelStTessMesher::Mesh: ERROR GetAndCheckOffsetFaces: %u\n", _partition->GetTag());
    return 1;
  }
  _studio->ActivateSupport(_partition);

  int result = CreateGrids(geometry);
  if (result == 0)
    result = CopyTessellation();
  if (result == 0)
  {
    const VyrHandle<VyrQelStudioBoundaryMesh> inner = NewBoundaryMesh(_studio);
    VyrQelF2DMesher front;
    result = front.MeshBoundaryZone(boundary, size, inner.Get(), _wasEmpty, /*optimizeHoles=*/0);
    // When the partition started out empty, its frozen faces exist only after the zone has been
    // meshed, so they are gathered here, before the join needs to tell them from the copied
    // triangles.
    if (_wasEmpty)
      for (VyrQelStObject* face = _partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        if (face->IsFrozen())
          _offsetFaces.FindOrAdd(face);
    if (result == 0)
      result = ConnectMeshWithBoundary(inner.Get());
  }
  if (result != 0 && _keepOnFailure == 0)
    _partition->Empty(0);
  TraceEnd(result, VyrQelTimer(0) - start);
  return result;
}

void VyrQelStTessMesher::TraceEnd(int result, double cpu)
{
  const int state = static_cast<int>(_partition->GetMeshState());
  // A result of 0 is traced as a success only if the partition's state agrees. The trace does not
  // change what Mesh returns.
  if (result == 0 && state >= VyrQelStMeshMeshed)
    Print("VyrQelTessMesher succeeded for Partition=%d, CPU=%f\n", _partition->GetTag(), cpu);
  else
    Print("VyrQelTessMesher failed for Partition=%d rc=%d MestState=%d, CPU=%f\n", _partition->GetTag(), result,
          state, cpu);
}

int VyrQelStTessMesher::GetAndCheckOffsetFaces()
{
  _offsetFaces.Reset();
  if (!_partition)
    return 1;
  for (VyrQelStObject* face = _partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    if (!face->IsFrozen())
    {
      // One face that is not frozen rejects the whole set, and the list is emptied so that no
      // partial set is left behind.
      _offsetFaces.Reset();
      return 1;
    }
    _offsetFaces.Add(face);
  }
  return 0;
}

// Grids and copy ------------------------------------------------------------------------------

int VyrQelStTessMesher::CreateGrids(VyrQelTessSurface* geometry)
{
  ReleaseGrids();
  if (!geometry)
    return 1;
  VyrMathBox box;
  if (FAILED(geometry->EstimateBoundingBox(box)) || box.IsEmpty())
    return 1;
  double limits[6];
  // The box hands out minimum and maximum axis by axis, and the arguments are ordered so that the
  // minima land in slots 0 to 2 and the maxima in 3 to 5.
  box.GetLimits(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);
  // The box grows by twice the mesh size on each side before the cells are sized. With a size of 5
  // and an extent of 100, the extent becomes 120 and the cell 120 / 128 = 0.9375.
  const double margin = 2.0 * _size;
  for (int k = 0; k < 3; ++k)
  {
    limits[k] -= margin;
    limits[3 + k] += margin;
  }
  double steps[3];
  for (int k = 0; k < 3; ++k)
    steps[k] = (limits[3 + k] - limits[k]) * kGridStepRatio;
  _faceGrid = std::make_unique<VyrQelGrid>(limits, steps, kGridCellLimit);
  _triangleGrid = std::make_unique<VyrQelGrid>(limits, steps, kGridCellLimit);
  return _faceGrid && _triangleGrid ? 0 : 1;
}

// Two passes run over the active faces: the first files every tessellation triangle in the
// triangle grid, the second creates the studio nodes and triangles and files the latter in the
// face grid. Faces that are null or inactive are skipped, and having no triangle at all is a
// failure.
int VyrQelStTessMesher::CopyTessellation()
{
  if (!_studio || !_partition || !_faceGrid || !_triangleGrid || !_studio->GetGeomSupport())
    return 1;
  auto* geometry = dynamic_cast<VyrQelTessSurface*>(_partition->GetGeometry());
  int nbFaces = 0;
  VyrQelTessFace** faces = nullptr;
  if (!geometry || FAILED(geometry->GetTessFaces(nbFaces, faces)))
    return 1;
  std::vector<VyrQelTessFace*> current;
  int nbTriangles = 0;
  for (int f = 0; f < nbFaces; ++f)
    if (faces[f] && faces[f]->IsActive())
    {
      current.push_back(faces[f]);
      nbTriangles += faces[f]->GetNumberOfTriangles();
    }
  if (nbTriangles <= 0)
    return 1;
  std::unique_ptr<VyrQelPointOnSupport> point(_partition->CreatePoint());
  auto* located = dynamic_cast<VyrQel2DPointOnSupport*>(point.get());
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  if (!located || !triangle)
    return 1;

  for (VyrQelTessFace* face : current)
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      VyrQelTessTriangle& record = face->GetTriangles()[t];
      const float* points[3] = {record.nodes[0]->xyz, record.nodes[1]->xyz, record.nodes[2]->xyz};
      float box[6];
      FloatBox(points, box);
      // The grid keeps the address of the tessellation's own record, not a copy, so the records
      // must stay in place for as long as the grid is used.
      _triangleGrid->InsertObject(&record, box);
    }

  // A tess node shared by faces is one node of the support's numbering, and so one studio node.
  std::unordered_map<std::int32_t, VyrQelStNode*> made;
  made.reserve(100);
  for (VyrQelTessFace* face : current)
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      VyrQelTessTriangle* record = &face->GetTriangles()[t];
      VyrQelStNode* corners[3] = {nullptr, nullptr, nullptr};
      for (int i = 0; i < 3; ++i)
      {
        const VyrQelTessNode* vertex = record->nodes[i];
        // The reference points into the map, so creating the node also records it for the next
        // triangle. Two triangles that share nodes 7 and 9 thus make four studio nodes, not six,
        // and their meshes are joined along that side.
        VyrQelStNode*& node = made[vertex->number];
        if (!node)
        {
          const double xyz[3] = {vertex->xyz[0], vertex->xyz[1], vertex->xyz[2]};
          located->SetCoordinates(xyz);
          // The point is located with the triangle it was read from.
          located->LocateOnSupport(record, nullptr, 1);
          if (FAILED(_partition->CreateNode(located, node)) || !node)
            return 1;
        }
        corners[i] = node;
      }
      VyrQelStObject* created = nullptr;
      if (FAILED(_partition->CreateObject(triangle, 3, corners, created, 1)) || !created)
        return 1;
      // The search for triangles near the boundary looks only in the face grid, so each copied
      // triangle has to be filed there.
      InsertInFaceGrid(created);
    }
  return 0;
}

// Join with the boundary --------------------------------------------------------------------------

int VyrQelStTessMesher::ConnectMeshWithBoundary(VyrIQelBoundaryMesh* boundary)
{
  if (!boundary)
    return 1;
  if (!_partition || !_studio)
    return -1;
  if (MatchMeshWithBoundary(boundary) == 0)
    return 0;
  const unsigned int tag = _partition->GetTag();
  if (ComputeAndRemoveIntersectionWithBoundaryMesh(boundary) != 0)
  {
    Print("VyrQelStTessMesher::ConnectMeshWithBoundary: ERROR ComputeAndRemoveIntersectionWithBoundaryMesh: %u\n",
          tag);
    return 1;
  }
  if (SplitBoundaryEdges() != 0)
  {
    Print("VyrQelStTessMesher::ConnectMeshWithBoundary: ERROR SplitBoundaryEdges: %u\n", tag);
    return 1;
  }
  const VyrHandle<VyrQelStudioBoundaryMesh> buffer = NewBoundaryMesh(_studio);
  if (CreateBoundaryMesh(boundary, buffer.Get()) != 0)
  {
    Print("VyrQelStTessMesher::ConnectMeshWithBoundary: ERROR CreateBoundaryMesh: %u\n", tag);
    return 1;
  }
  if (MeshBufferArea(buffer.Get()) != 0)
  {
    Print("VyrQelStTessMesher::ConnectMeshWithBoundary: ERROR MeshBufferArea: %u\n", tag);
    return 1;
  }
  return 0;
}

int VyrQelStTessMesher::MeshBufferArea(VyrQelStudioBoundaryMesh* buffer)
{
  if (!buffer || !_partition)
    return 1;
  VyrQelF2DMesher front;
  front.SetKeepOnFailure(0);
  double size = _size;
  // With a size of 8 the attempts run at 8, 4, 2 and 1, and the first that returns 0 ends the
  // loop. Each failure is traced, and only the fourth makes the method fail.
  for (int attempt = 0; attempt < kBufferAttempts; ++attempt, size *= 0.5)
  {
    const int meshed = front.Mesh(buffer, size, kTrianglesMethod, nullptr, /*optimizeHoles=*/0);
    if (meshed == 0)
      return 0;
    Print("VyrQelStTessMesher::MeshBufferArea: ERROR Mesher rc=%d for Partition: %u\n", meshed, _partition->GetTag());
  }
  return 1;
}

// The buffer's contours are the given boundary's, followed by the border of the remaining own
// faces as holes. Nodes, located points and contour sizes are built in that same order, and must
// stay in step.
int VyrQelStTessMesher::CreateBoundaryMesh(VyrIQelBoundaryMesh* boundary, VyrQelStudioBoundaryMesh* buffer)
{
  if (!_partition || !_studio || !_support || !boundary || !buffer)
    return 1;
  VyrQelStListOfObjects faces(10);
  GetOwnFaces(faces);
  VyrQelStListOfObjects contourNodes(10);
  int nbContours = 0;
  int* starts = nullptr;
  VyrQelExtIStPartition2D::ComputeContours(_partition, faces, contourNodes, nbContours, starts);
  // The array of contour starts is owned here and freed on return. Contour c runs from starts[c]
  // up to, but not including, starts[c + 1].
  const std::unique_ptr<int[]> ownedStarts(starts);
  if (!starts)
    nbContours = 0;

  int nbBoundary = 0;
  VyrQelStNode** boundaryNodes = nullptr;
  VyrQel2DPointOnSupport* boundaryPoints = nullptr;
  boundary->GetNodes(nbBoundary, boundaryNodes, boundaryPoints);
  int nbBoundaryContours = 0;
  int* boundarySizes = nullptr;
  boundary->GetContours(nbBoundaryContours, boundarySizes);

  // The inner contours, walked backwards as a whole, bound the area as holes.
  const int nbInner = contourNodes.GetNumberOf();
  std::vector<VyrQel2DPointOnSupport> innerPoints;
  innerPoints.reserve(static_cast<std::size_t>(nbInner));
  for (int i = 0; i < nbInner; ++i)
  {
    VyrQel2DPointOnSupport point(_support, static_cast<VyrQelStNode*>(contourNodes[i])->GetCoordinates());
    point.LocateOnSupport(nullptr, 0);
    innerPoints.push_back(point);
  }
  std::vector<VyrQelStNode*> nodes;
  std::vector<VyrQel2DPointOnSupport*> points;
  for (int i = 0; i < nbBoundary; ++i)
  {
    nodes.push_back(boundaryNodes[i]);
    points.push_back(&boundaryPoints[i]);
  }
  for (int i = nbInner - 1; i >= 0; --i)
  {
    nodes.push_back(static_cast<VyrQelStNode*>(contourNodes[i]));
    // The addresses are taken only after the vector has been filled, so no later growth can move
    // the points.
    points.push_back(&innerPoints[static_cast<std::size_t>(i)]);
  }
  std::vector<int> sizes(boundarySizes, boundarySizes + std::max(nbBoundaryContours, 0));
  // The nodes were walked backwards as one list, so the contours come out last first and their
  // sizes must too. With starts of 0, 3 and 8, nodes 7 to 3 come first and then 2 to 0, which
  // gives the sizes 5 and 3.
  for (int c = nbContours - 1; c >= 0; --c)
    sizes.push_back(starts[c + 1] - starts[c]);
  std::vector<int> indices(nodes.size());
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<int>(i);

  const int count = static_cast<int>(nodes.size());
  if (FAILED(buffer->SetPartition(_partition)) ||
      FAILED(buffer->SetContours(static_cast<int>(sizes.size()), sizes.data())) ||
      FAILED(buffer->SetNodes(count, nodes.data(), points.data())) ||
      FAILED(buffer->SetNodeIndices(count, indices.data())))
    return 1;
  return 0;
}

// Success means that the gap between the boundary and the remaining triangles passed a trial by
// the front mesher, or that one of two special cases applied: a closed mesh cut by a two-position
// boundary, or whole faces of which only offset faces are left.
int VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh(VyrIQelBoundaryMesh* boundary)
{
  if (!_partition || !boundary)
    return 1;
  const unsigned int tag = _partition->GetTag();
  VyrQelStListOfObjects faces(10);
  GetOwnFaces(faces);
  int nbBoundaryContours = 0;
  int* boundarySizes = nullptr;
  boundary->GetContours(nbBoundaryContours, boundarySizes);
  VyrQelStListOfObjects contourNodes(10);
  int nbContours = 0;
  int* starts = nullptr;
  const HRESULT contoured = VyrQelExtIStPartition2D::ComputeContours(_partition, faces, contourNodes, nbContours, starts);
  const std::unique_ptr<int[]> ownedStarts(starts);
  if (FAILED(contoured))
    return 1;

  VyrQelStListOfObjects touching(10);
  // A boundary of two positions on a closed mesh (a sphere cut by one short curve): only the
  // triangles on that curve go.
  if (nbContours == 0 && nbBoundaryContours == 1 && boundarySizes && boundarySizes[0] == 2)
  {
    if (ComputeIntersectionWithBoundaryMesh(boundary, touching) != 0)
    {
      Print("VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh: ERROR "
            "ComputeIntersectionWithBoundaryMesh: %u\n",
            tag);
      return 1;
    }
    // The nodes are gathered from all the touching faces before any is removed, because removing a
    // node takes its faces with it and their nodes could then no longer be read.
    VyrQelStListOfObjects nodes(10);
    for (VyrQelStObject* face : touching)
    {
      RemoveFromFaceGrid(face);
      for (VyrQelStNode* node : NodesOf(face))
        nodes.FindOrAdd(node);
    }
    for (VyrQelStObject* node : nodes)
      VyrQelStObject::Remove(node);
    return 0;
  }

  // One layer is peeled before the first intersection test, whether or not any triangle touches
  // the boundary.
  if (RemoveNLayers(boundary) != 0)
  {
    Print("VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh: ERROR RemoveNLayer: %u\n", tag);
    return 1;
  }
  // With whole faces, peeling may have used up every copied triangle. Only offset faces are then
  // left, and there is no border to test against.
  if (_wholeFaces && _partition->GetNumberOf(VyrQelStTypeFace) == _offsetFaces.GetNumberOf())
    return 0;

  // Each pass peels one layer; a pass that removes nothing can never end the loop, so it fails.
  for (;;)
  {
    if (ComputeIntersectionWithBoundaryMesh(boundary, touching) != 0)
    {
      Print("VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh: ERROR "
            "ComputeIntersectionWithBoundaryMesh: %u\n",
            tag);
      return 1;
    }
    // The touching faces serve only as a test. If there are any, a whole layer is peeled below,
    // not just those faces.
    if (touching.GetNumberOf() == 0)
    {
      if (SplitBoundaryEdges() != 0)
      {
        Print("VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh: ERROR SplitBoundaryEdges: %u\n", tag);
        return 1;
      }
      // Both boundary meshes are temporary and serve the trial only: the front mesher is asked
      // about the zone without meshing it. Any answer but 0 falls through to peel another layer
      // and widen the gap.
      const VyrHandle<VyrQelStudioBoundaryMesh> outer = NewBoundaryMesh(_studio);
      const VyrHandle<VyrQelStudioBoundaryMesh> inner = NewBoundaryMesh(_studio);
      if (CreateBoundaryMesh(boundary, outer.Get()) != 0)
      {
        Print("VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh: ERROR CreateBoundaryMesh: %u\n", tag);
        return 1;
      }
      VyrQelF2DMesher front;
      if (front.MeshBoundaryZone(outer.Get(), _size, inner.Get(), /*meshZone=*/0, /*optimizeHoles=*/0) == 0)
        return 0;
    }
    int removed = 0;
    if (RemoveNLayers(boundary, &removed) != 0)
    {
      Print("VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh: ERROR RemoveNLayer in loop: %u\n", tag);
      return 1;
    }
    if (removed == 0)
    {
      Print("VyrQelStTessMesher::ComputeAndRemoveIntersectionWithBoundaryMesh: ERROR nothing left to peel: %u\n", tag);
      return 1;
    }
  }
}

// One call peels one layer. Nodes on the border of the copied mesh are removed together with their
// triangles, then nodes and edges left without a face are swept away. Nodes of the given boundary
// are never removed. The optional count tells the caller whether the pass made progress.
int VyrQelStTessMesher::RemoveNLayers(VyrIQelBoundaryMesh* boundary, int* removed)
{
  if (removed)
    *removed = 0;
  if (!_partition || !_faceGrid || !boundary)
    return 1;
  int nbBoundary = 0;
  VyrQelStNode** boundaryNodes = nullptr;
  VyrQel2DPointOnSupport* boundaryPoints = nullptr;
  boundary->GetNodes(nbBoundary, boundaryNodes, boundaryPoints);
  const std::unordered_set<VyrQelStNode*> onBoundary(boundaryNodes, boundaryNodes + std::max(nbBoundary, 0));
  const int facesBefore = _partition->GetNumberOf(VyrQelStTypeFace);

  VyrQelStListOfObjects borderNodes(10);
  for (VyrQelStObject* edge = _partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
  {
    const std::vector<VyrQelStObject*> faces = FacesOf(edge);
    // An edge with a single face lies on a border. If that face is an offset face, the edge
    // belongs to the kept mesh and its nodes do not start a peel.
    if (faces.size() != 1 || _offsetFaces.IsIn(faces[0]))
      continue;
    for (VyrQelStNode* node : NodesOf(edge))
      borderNodes.FindOrAdd(node);
  }

  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(borderNodes))
  {
    VyrQelStListOfObjects around(10);
    node->GetLinkedFaces(around, _partition);
    // The faces leave the grid while they still exist, since removing the node or its edges takes
    // them away.
    for (VyrQelStObject* face : around)
      RemoveFromFaceGrid(face);
    // A node shared with the boundary has to stay, so only its edges are cut, and of those only
    // the ones whose other end is off the boundary. An edge between two boundary nodes is kept.
    if (!onBoundary.count(node))
    {
      VyrQelStObject::Remove(node);
      continue;
    }
    Print("VyrQelStTessMesher::RemoveNLayers: Traitement suppression 1 d'un noeud fronti\350re\n");
    std::vector<VyrQelStObject*> cut;
    short n = 0;
    VyrQelStObject** edges = node->GetSons(n);
    for (int i = 0; edges && i < n; ++i)
    {
      VyrQelStObject* edge = edges[i];
      if (!edge || edge->GetPartition() != _partition)
        continue;
      for (VyrQelStNode* end : NodesOf(edge))
        if (end != node && !onBoundary.count(end))
          cut.push_back(edge);
    }
    // The edges are removed after the walk, because removing one changes the node's list of sons
    // that the walk reads.
    for (VyrQelStObject* edge : cut)
      VyrQelStObject::Remove(edge);
  }

  VyrQelStListOfObjects nodes(10);
  // The nodes are listed afresh, as the first pass has deleted some. Boundary nodes without faces
  // are traced but kept, because the boundary mesh still refers to them.
  Composition(_partition, VyrQelStTypeNode, nodes);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    VyrQelStListOfObjects around(4);
    if (node->GetLinkedFaces(around, _partition) > 0)
      continue;
    if (onBoundary.count(node))
      Print("VyrQelStTessMesher::RemoveNLayers:  Traitement suppression 2 d'un noeud fronti\350re\n");
    else
      VyrQelStObject::Remove(node);
  }
  VyrQelStListOfObjects edges(10);
  Composition(_partition, VyrQelStTypeEdge, edges);
  for (VyrQelStObject* edge : edges)
    if (FacesOf(edge).empty())
      VyrQelStObject::Remove(edge);
  // The difference counts all the faces lost in this call. The peeling loop treats 0 as a reason
  // to fail, since another pass would change nothing.
  if (removed)
    *removed = facesBefore - _partition->GetNumberOf(VyrQelStTypeFace);
  return 0;
}

// Each segment of the boundary's contours is compared with the faces that the grid finds around
// it. The mesh is not changed; a face is listed once, even if several segments touch it.
int VyrQelStTessMesher::ComputeIntersectionWithBoundaryMesh(VyrIQelBoundaryMesh* boundary, VyrQelStListOfObjects& faces)
{
  faces.Reset();
  if (!_partition || !_faceGrid || !boundary)
    return 1;
  // This is the square of half the mesh size. For a size of 4 it is 4.0, and the test on segment
  // ends further down uses a quarter of it, 1.0, the square of a quarter of the size.
  const double reach2 = 0.25 * _size * _size;
  int nbNodes = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  boundary->GetNodes(nbNodes, nodes, points);
  int nbContours = 0;
  int* sizes = nullptr;
  boundary->GetContours(nbContours, sizes);
  int nbIndices = 0;
  int* indices = nullptr;
  boundary->GetContourNodeIndices(nbIndices, indices);
  // A boundary without contours or points touches nothing, which is an empty list and not an
  // error.
  if (nbContours <= 0 || !sizes || !indices || !points)
    return 0;

  // The grid may still name faces that went with their nodes: only the partition's own count.
  VyrQelStListOfObjects own(10);
  Composition(_partition, VyrQelStTypeFace, own);
  const std::unordered_set<VyrQelStObject*> alive(own.begin(), own.end());

  int first = 0;
  for (int c = 0; c < nbContours; first += sizes[c], ++c)
    for (int p = 0; p < sizes[c]; ++p)
    {
      const int from = indices[first + p];
      // The remainder closes the contour: with four positions, p = 3 is joined to position 0.
      const int to = indices[first + (p + 1) % sizes[c]];
      if (from < 0 || from >= nbNodes || to < 0 || to >= nbNodes)
        continue;
      double a[3];
      double b[3];
      points[from].GetGlobalCoordinates(a);
      points[to].GetGlobalCoordinates(b);
      const double length = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                      (b[2] - a[2]) * (b[2] - a[2]));
      double box[6];
      for (int k = 0; k < 3; ++k)
      {
        // The margin is a tenth of the segment's length on every axis, which gives the box some
        // thickness even when the segment is parallel to an axis. A segment of length 10 along x
        // searches 1 to each side in y and z.
        box[k] = std::min(a[k], b[k]) - 0.1 * length;
        box[3 + k] = std::max(a[k], b[k]) + 0.1 * length;
      }
      int count = 0;
      void** found = nullptr;
      _faceGrid->GetNeighborObjects(box, count, found);
      // The grid hands over the array it allocated, and it is freed at the end of each segment,
      // including when faces are skipped.
      const VyrMallocPtr<void*[]> owned(found);
      for (int f = 0; f < count; ++f)
      {
        auto* face = static_cast<VyrQelStObject*>(found[f]);
        if (!alive.count(face) || faces.IsIn(face))
          continue;
        const std::vector<VyrQelStNode*> corners = NodesOf(face);
        if (corners.size() != 3)
          continue;
        const double* p0 = corners[0]->GetCoordinates();
        const double* p1 = corners[1]->GetCoordinates();
        const double* p2 = corners[2]->GetCoordinates();
        const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const double normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        double pa[3];
        double pb[3];
        double da = 0.0;
        double db = 0.0;
        VyrQelMath::ProjectPointOnPlane(a, p0, normal, pa, &da);
        VyrQelMath::ProjectPointOnPlane(b, p0, normal, pb, &db);
        // Both ends must be near the triangle's plane. This drops faces that share a grid cell
        // with the segment but lie on another part of the surface.
        if (da > reach2 || db > reach2)
          continue;
        // The first corner is repeated at the end, so that sides s to s + 1 cover all three sides
        // for s from 0 to 2.
        const double* sides[4] = {p0, p1, p2, p0};
        for (int s = 0; s < 3; ++s)
        {
          // A side takes the face in one of two ways: it meets the segment as projected on the
          // triangle's plane, or one of the segment's real ends lies close to it. The second test
          // is skipped once the first has succeeded.
          bool taken = VyrQelMath::EdgeEdgeDistance2(sides[s], sides[s + 1], pa, pb, kSideTolerance) < kSideTolerance;
          for (const double* end : {a, b})
          {
            if (taken)
              break;
            double t = 0.0;
            double w = 0.0;
            double foot[3];
            double d2 = 0.0;
            VyrQelMath::ProjectPointOnSegment(sides[s], sides[s + 1], end, kProjectionTolerance, t, w, foot, d2);
            // The foot of the projection must fall on the side itself, with a small tolerance past
            // each end.
            taken = t >= -kProjectionTolerance && t <= 1.0 + kProjectionTolerance && d2 < reach2 * 0.25;
          }
          if (taken)
          {
            faces.Add(face);
            break;
          }
        }
      }
    }
  faces.RemoveDuplicates();
  return 0;
}

// Each long edge with a single face is cut into shorter ones by replacing that face with a fan of
// triangles around its opposite corner. This keeps the border's edges near the mesh size before it
// becomes a contour of the area to mesh.
int VyrQelStTessMesher::SplitBoundaryEdges()
{
  if (!_partition || !_studio || !_faceGrid)
    return 1;
  std::unique_ptr<VyrQelPointOnSupport> point(_partition->CreatePoint());
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  if (!point || !triangle)
    return 1;
  VyrQelStListOfObjects edges(10);
  // The edges are listed before the loop, so the edges created by a split are not visited in the
  // same call.
  Composition(_partition, VyrQelStTypeEdge, edges);
  for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
  {
    double direction[3];
    const double length = edge->Direction(direction);
    // Edges shorter than twice the mesh size are left whole.
    if (length < 2.0 * _size)
      continue;
    const int count = VyrQelMath::ComputeNumberOfNode(length, _size);
    const std::vector<VyrQelStObject*> faces = FacesOf(edge);
    if (count <= 0 || faces.size() != 1)
      continue;
    const std::vector<VyrQelStNode*> corners = NodesOf(faces[0]);
    if (corners.size() != 3)
      continue;
    const std::vector<VyrQelStNode*> ends = NodesOf(edge);
    int apex = -1;
    // The apex is the corner that is not an end of the edge. It becomes the centre of the fan.
    for (int i = 0; i < 3; ++i)
      if (std::find(ends.begin(), ends.end(), corners[static_cast<std::size_t>(i)]) == ends.end())
        apex = i;
    if (apex < 0)
      continue;
    VyrQelStNode* c = corners[static_cast<std::size_t>(apex)];
    // Taking the two ends in cyclic order after the apex keeps the orientation of the old face.
    // For corners p, q, r with the apex at q, the fan runs from r to p, and each new triangle
    // turns the same way as the old one.
    VyrQelStNode* a = corners[static_cast<std::size_t>((apex + 1) % 3)];
    VyrQelStNode* b = corners[static_cast<std::size_t>((apex + 2) % 3)];
    std::vector<VyrQelStNode*> fan = {a};
    const double* pa = a->GetCoordinates();
    const double* pb = b->GetCoordinates();
    for (int k = 1; k <= count; ++k)
    {
      // The nodes are evenly spaced and exclude the ends. A count of 3 gives the ratios 0.25, 0.5
      // and 0.75.
      const double ratio = static_cast<double>(k) / (count + 1);
      const double xyz[3] = {pa[0] + ratio * (pb[0] - pa[0]), pa[1] + ratio * (pb[1] - pa[1]),
                             pa[2] + ratio * (pb[2] - pa[2])};
      point->SetCoordinates(xyz);
      point->LocateOnSupport(nullptr, 0);
      VyrQelStNode* node = nullptr;
      if (FAILED(_partition->CreateNode(point.get(), node)) || !node)
        return 1;
      fan.push_back(node);
    }
    fan.push_back(b);
    // The face is taken out of the grid before its edge is removed, because the face goes with the
    // edge.
    RemoveFromFaceGrid(faces[0]);
    VyrQelStObject::Remove(edge);
    // The fan holds both ends and the new nodes, so a count of 3 gives 5 nodes and 4 triangles.
    // All of them share the apex, and the neighbours across the face's other two sides keep their
    // nodes.
    for (std::size_t j = 0; j + 1 < fan.size(); ++j)
    {
      VyrQelStNode* corner[3] = {c, fan[j], fan[j + 1]};
      VyrQelStObject* created = nullptr;
      if (FAILED(_partition->CreateObject(triangle, 3, corner, created, 1)) || !created)
        return 1;
    }
  }
  return 0;
}

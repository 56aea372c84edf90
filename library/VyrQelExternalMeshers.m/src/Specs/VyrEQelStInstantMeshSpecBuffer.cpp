// The instant-mesh spec joins the remeshed core to the face's prepared boundary: a band of the core
// along its free border goes, and the ring between the boundary and what is left (the buffer area)
// is filled by the advancing front.
#include "VyrEQelStInstantMeshSpec.h"

#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelOutsideSpecServices.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

namespace
{
constexpr int kTriangles = 3;     // front mesher methods
constexpr int kQuadDominant = 4;

void Print(const char* format, unsigned int tag)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, tag);
}
}  // namespace

// Three steps that depend on each other: thin out the core, describe the gap as one boundary mesh,
// then mesh that gap. The core must be thinned first, since the inner contours are computed from
// the faces that remain. `boundary` is only read; the gap gets a boundary mesh of its own.
int VyrEQelStInstantMeshSpec::ConnectMeshWithBoundary(VyrIQelStPartition* partition, VyrIQelBoundaryMesh* boundary)
{
  if (!partition || !partition->GetStudio())
    return 1;
  const unsigned int tag = partition->GetTag();
  VyrQelStListOfObjects ring(10);
  if (RemoveNLayers(partition, ring) != 0)
  {
    Print("ERROR InstantMesh Spec - RemoveNLayers: %d\n", tag);
    return 1;
  }
  VyrHandle<VyrQelStudioBoundaryMesh> buffer;
  buffer.Attach(new VyrQelStudioBoundaryMesh());
  buffer->SetStudio(partition->GetStudio());
  if (CreateBoundaryMesh(partition, boundary, buffer.Get()) != 0)
  {
    Print("ERROR InstantMesh Spec - CreateBoundaryMesh: %d\n", tag);
    return 1;
  }

  // One attempt, at the specification's size.
  int meshed = 1;
  {
    VyrQelF2DMesher front;
    VyrIQelStudio* studio = partition->GetStudio();
    double size = 0.0;
    if (studio && VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
    {
      const int method = studio->IsSimplexOnly() ? kTriangles : kQuadDominant;
      meshed = front.Mesh(buffer.Get(), size, method, nullptr, 0);
    }
  }
  if (meshed != 0)
  {
    Print("ERROR InstantMesh Spec - MeshBufferArea: %d\n", tag);
    return 1;
  }
  return 0;
}

// Takes _bufferLayers layers of nodes off the core and returns in `nodes` the layer behind them.
// With 2, the first layer and the one next to it are removed and `nodes` ends as the third. With 0
// or less, no layer is removed and `nodes` stays the first one.
int VyrEQelStInstantMeshSpec::RemoveNLayers(VyrIQelStPartition* partition, VyrQelStListOfObjects& nodes)
{
  if (!partition)
    return 1;
  nodes.Reset();
  // The first layer: the nodes of the core's faces along its free border.
  VyrQelStListOfObjects edges(10);
  partition->GetComposition(VyrQelStTypeEdge, edges);
  for (int i = 0; i < edges.GetNumberOf(); ++i)
  {
    VyrQelStListOfObjects sons(4);
    edges[i]->GetAllSons(sons);
    // An edge is on the free border when its only son is a face of the core. An edge between two
    // faces has more than one son, and an edge on a kept face is skipped.
    if (sons.GetNumberOf() != 1 || !sons[0] || sons[0]->GetDimension() != 2 || _keptFaces.IsIn(sons[0]))
      continue;
    VyrQelStListOfObjects corners(4);
    sons[0]->GetComposition(corners);
    // All corners of the border face are taken, not just the ends of the edge. For a triangle
    // (A,B,C) with AB free, C belongs to the first layer too. FindOrAdd keeps a corner shared by
    // neighbouring faces from entering twice.
    for (int k = 0; k < corners.GetNumberOf(); ++k)
      nodes.FindOrAdd(corners[k]);
  }
  VyrQelStListOfObjects removal(10);
  if (_bufferLayers >= 1)
    removal.Add(nodes);

  // Holds the faces already expanded in any layer, so each one hands over its corners once.
  VyrQelStListOfObjects visited(10);
  for (int layer = 0; layer < _bufferLayers; ++layer)
  {
    VyrQelStListOfObjects next(10);
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
    {
      VyrQelStListOfObjects faces(6);
      static_cast<VyrQelStNode*>(nodes[i])->GetLinkedFaces(faces, nullptr);
      for (int f = 0; f < faces.GetNumberOf(); ++f)
      {
        if (visited.IsIn(faces[f]))
          continue;
        visited.Add(faces[f]);
        VyrQelStListOfObjects corners(4);
        faces[f]->GetComposition(corners);
        // `removal` already contains every layer up to the current one, so the walk can only move
        // inwards.
        for (int k = 0; k < corners.GetNumberOf(); ++k)
          if (!removal.IsIn(corners[k]) && !next.IsIn(corners[k]))
            next.Add(corners[k]);
      }
    }
    nodes = next;
    // The layer found in the last pass is not marked for removal: it becomes the new rim of the
    // core.
    if (layer + 1 < _bufferLayers)
      removal.Add(next);
  }
  // Deletion waits until the walk is over, because GetLinkedFaces and GetComposition read the live
  // mesh.
  for (int i = 0; i < removal.GetNumberOf(); ++i)
    VyrQelStObject::Remove(removal[i]);

  // Nodes left without any face go too.
  VyrQelStListOfObjects all(10);
  partition->GetComposition(VyrQelStTypeNode, all);
  for (int i = 0; i < all.GetNumberOf(); ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(all[i]);
    VyrQelStListOfObjects faces(6);
    node->GetLinkedFaces(faces, nullptr);
    if (faces.GetNumberOf() > 0)
      continue;
    // Taken off the list before the node is destroyed, so `nodes` keeps no pointer to a removed
    // object.
    nodes.Remove(node);
    VyrQelStObject::Remove(node);
  }
  return 0;
}

// Describes the gap as one boundary mesh: the outer contours first, as they stand, then those of
// the core reversed. The node, point and size lists must follow this same order, since a contour
// is found by its place in the sequence.
int VyrEQelStInstantMeshSpec::CreateBoundaryMesh(VyrIQelStPartition* partition, VyrIQelBoundaryMesh* outer,
                                                 VyrQelStudioBoundaryMesh* buffer)
{
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!partition || !outer || !buffer || !studio)
    return 1;
  VyrQelStListOfObjects faces(10);
  partition->GetComposition(VyrQelStTypeFace, faces);
  VyrQelStListOfObjects core(10);
  for (int i = 0; i < faces.GetNumberOf(); ++i)
    if (!_keptFaces.IsIn(faces[i]))
      core.Add(faces[i]);
  VyrQelStListOfObjects contourNodes(10);
  int contours = 0;
  int* starts = nullptr;
  VyrQelExtIStPartition2D::ComputeContours(partition, core, contourNodes, contours, starts);
  // The offsets come back as a raw array, and this owner frees it on every return. Entries 0 to
  // `contours` are read below; without an array the count is set to 0, so none is.
  const std::unique_ptr<int[]> ownedStarts(starts);
  if (!starts)
    contours = 0;

  VyrQelTessSupport* support = studio->GetGeomSupport();
  if (!support)
    return 1;
  const int inner = contourNodes.GetNumberOf();
  std::vector<VyrQel2DPointOnSupport> innerPoints;
  // `points` will hold addresses of these elements, so the vector has to be complete before the
  // first address is taken and must not grow afterwards.
  innerPoints.reserve(static_cast<std::size_t>(inner));
  for (int i = 0; i < inner; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(contourNodes[i]);
    if (!node || !node->GetCoordinates())
      return 1;
    VyrQel2DPointOnSupport point(support, node->GetCoordinates());
    point.LocateOnSupport(nullptr, 0);
    innerPoints.push_back(point);
  }

  int outerCount = 0;
  VyrQelStNode** outerNodes = nullptr;
  VyrQel2DPointOnSupport* outerPoints = nullptr;
  outer->GetNodes(outerCount, outerNodes, outerPoints);
  int outerLoops = 0;
  int* outerSizes = nullptr;
  outer->GetContours(outerLoops, outerSizes);

  std::vector<VyrQelStNode*> nodes;
  std::vector<VyrQel2DPointOnSupport*> points;
  for (int i = 0; i < outerCount; ++i)
    nodes.push_back(outerNodes[i]), points.push_back(&outerPoints[i]);
  // The core's contours run backwards, last first: they bound the area as holes.
  for (int i = inner - 1; i >= 0; --i)
    nodes.push_back(static_cast<VyrQelStNode*>(contourNodes[i])), points.push_back(&innerPoints[static_cast<std::size_t>(i)]);
  std::vector<int> sizes(outerSizes, outerSizes + std::max(outerLoops, 0));
  // Sizes are added last contour first, to match the reversed nodes. With starts {0,4,7} the nodes
  // go in as 6,5,4 and then 3,2,1,0, so the sizes pushed are 7 - 4 = 3 and 4 - 0 = 4.
  for (int j = contours; j >= 1; --j)
    sizes.push_back(starts[j] - starts[j - 1]);
  // Each entry points at its own place, since the nodes are already listed in contour order.
  std::vector<int> indices(nodes.size());
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<int>(i);

  const int count = static_cast<int>(nodes.size());
  if (FAILED(buffer->SetPartition(partition)) || FAILED(buffer->SetContours(static_cast<int>(sizes.size()), sizes.data())) ||
      FAILED(buffer->SetNodes(count, nodes.data(), points.data())) ||
      FAILED(buffer->SetNodeIndices(count, indices.data())))
    return 1;
  return 0;
}

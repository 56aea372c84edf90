// The instant-mesh spec writes the remesher's result into the face partition: from the arrays of
// the direct road, or from the operator's quadrangle or triangle result.
#include "VyrEQelStInstantMeshSpec.h"

#include "VyrIPolyMesh.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStTessMesher.h"
#include "VyrQelTraceServices.h"
#include "VyrSobMeshBase.h"
#include "VyrTrace.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
void Print(const char* format, unsigned int tag)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, tag);
}

// The text is passed as an argument and not as the format, so a percent sign in it would be
// printed as it stands.
void PrintPlain(const char* text)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}

// A node of the partition at the position, located on the support; null when the location or the
// creation fails (`located` tells which).
VyrQelStNode* MakeNode(VyrIQelStPartition* partition, VyrQelPointOnSupport* point, VyrQelGrid* grid,
                       const double xyz[3], bool& located)
{
  // The caller's point is reused for one vertex after another, so its coordinates are overwritten
  // at each call.
  point->SetCoordinates(xyz);
  auto* onFace = dynamic_cast<VyrQel2DPointOnSupport*>(point);
  // The grid is used only when there is one and the point is of the two-dimensional kind; in any
  // other case the point is located without it.
  const HRESULT where = grid && onFace ? onFace->LocateOnSupportFromGrid(grid, nullptr) : point->LocateOnSupport(nullptr, 0);
  // Set before the node is created. A null result with `located` true therefore means that the
  // creation failed, not the location.
  located = SUCCEEDED(where);
  if (!located)
    return nullptr;
  VyrQelStNode* node = nullptr;
  if (FAILED(partition->CreateNode(point, node)))
    return nullptr;
  return node;
}
}  // namespace

// Reads three floats per vertex and four numbers per face, both counted from 0. A position that
// cannot be located ends the write at once. A node that cannot be created is reported and makes
// the result 1, but the loop goes on.
int VyrEQelStInstantMeshSpec::WriteIMmeshInThePartition(VyrIQelStPartition* partition, int nbVertices, int nbFaces,
                                                        const float* vertices, const int* faces)
{
  if (!partition || nbVertices <= 0 || nbFaces <= 0 || !vertices || !faces)
    return 1;
  std::unique_ptr<VyrQelPointOnSupport> point(partition->CreatePoint());
  if (!point)
    return 1;
  const unsigned int tag = partition->GetTag();
  std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>(nbVertices), nullptr);
  int result = 0;
  for (int v = 0; v < nbVertices; ++v)
  {
    const double xyz[3] = {vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]};
    bool located = false;
    nodes[static_cast<std::size_t>(v)] = MakeNode(partition, point.get(), nullptr, xyz, located);
    if (!located)
      return 1;
    if (!nodes[static_cast<std::size_t>(v)])
    {
      Print("ERROR InstantMesh Spec - Node creation failed: %d\n", tag);
      result = 1;
    }
  }
  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  for (int f = 0; f < nbFaces; ++f)
  {
    const int* v = faces + 4 * f;
    // The fourth number tells the two shapes apart: {5,6,7,-1} is a triangle on three corners,
    // {5,6,7,8} a quadrangle on four.
    const bool triangle = v[3] <= -1;
    const int count = triangle ? 3 : 4;
    // A face on a vertex number the result does not have, or on a node that could not be made, is
    // left out without failing the write: the partition stays incomplete and the run fails at its
    // mesh state.
    VyrQelStNode* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    bool complete = true;
    for (int k = 0; k < count; ++k)
    {
      // The range is tested before the number is used as an index. Once a corner fails, `complete`
      // stays false for the rest of the face and no element is created from it.
      complete = complete && v[k] >= 0 && v[k] < nbVertices && nodes[static_cast<std::size_t>(v[k])];
      corners[k] = complete ? nodes[static_cast<std::size_t>(v[k])] : nullptr;
    }
    VyrQelStObject* element = nullptr;
    if (complete && SUCCEEDED(partition->CreateObject(triangle ? tr3 : qd4, count, corners, element, 1)) && element)
      continue;
    if (triangle)
      PrintPlain("InstantMesh Spec - Element creation failed\n");
    else
      Print("ERROR InstantMesh Spec - Element creation failed: %d\n", tag);
  }
  return result;
}

// Faces refer to vertices by identifier, so nodes are looked up through a map and not by position.
// Unlike the array writer, this one stops at the first failure; nodes and elements made up to then
// stay in the partition.
int VyrEQelStInstantMeshSpec::WriteSobMeshInThePartition(VyrIQelStPartition* partition, VyrSobMeshBase* mesh)
{
  if (!partition || !mesh)
    return 1;
  std::unique_ptr<VyrQelPointOnSupport> point(partition->CreatePoint());
  if (!point)
    return 1;
  VyrListPtrVyrSobVertex vertices;
  mesh->GetVertices(vertices);
  if (vertices.Size() == 0)
    return 1;
  const unsigned int tag = partition->GetTag();
  std::unordered_map<int, VyrQelStNode*> byIdentifier;
  // These lists are read from 1 up to and including their size, as is the face list below and the
  // vertex number given to GetVertex.
  for (int i = 1; i <= vertices.Size(); ++i)
  {
    const VyrSobVertex* vertex = vertices[i];
    if (!vertex)
      return 1;
    double xyz[3];
    vertex->GetCoordinates(xyz);
    bool located = false;
    VyrQelStNode* node = MakeNode(partition, point.get(), nullptr, xyz, located);
    if (!node)
    {
      Print("ERROR InstantMesh Spec - Node creation failed: %d\n", tag);
      return 1;
    }
    byIdentifier[vertex->GetIdentifier()] = node;
  }

  VyrListPtrVyrSobFace faces;
  mesh->GetFaces(faces);
  if (faces.Size() == 0)
    return 1;
  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  for (int f = 1; f <= faces.Size(); ++f)
  {
    const VyrSobFace* face = faces[f];
    if (!face)
      return 1;
    const int count = face->IsQuadrangle() ? 4 : 3;
    VyrQelStNode* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < count; ++k)
    {
      const VyrSobVertex* vertex = face->GetVertex(k + 1);
      // A corner without a vertex is treated like an unknown identifier: both give the end
      // iterator and fail the write.
      const auto found = vertex ? byIdentifier.find(vertex->GetIdentifier()) : byIdentifier.end();
      if (found == byIdentifier.end())
        return 1;
      corners[k] = found->second;
    }
    VyrQelStObject* element = nullptr;
    if (FAILED(partition->CreateObject(count == 4 ? qd4 : tr3, count, corners, element, 1)) || !element)
      return 1;
  }
  return 0;
}

int VyrEQelStInstantMeshSpec::WritePolyMeshInThePartition(VyrIQelStPartition* partition, VyrIPolyMesh* mesh)
{
  if (!partition || !mesh || mesh->GetNbVertices() < 1)
    return 1;
  std::unique_ptr<VyrQelPointOnSupport> point(partition->CreatePoint());
  if (!point)
    return 1;
  // May still be null after the call below; MakeNode then locates each point without a grid.
  VyrQelGrid* grid = nullptr;
  VyrQelStTessMesher::GetSupportGrid(partition, point.get(), grid);
  const unsigned int tag = partition->GetTag();
  // One slot more than there are vertices, so the mesh's numbers from 1 index it directly and slot
  // 0 stays empty.
  std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>(mesh->GetNbVertices() + 1), nullptr);
  for (int v = 1; v <= mesh->GetNbVertices(); ++v)
  {
    double xyz[3];
    if (!mesh->GetPosition(v, xyz))
      return 1;
    bool located = false;
    VyrQelStNode* node = MakeNode(partition, point.get(), grid, xyz, located);
    if (!node)
    {
      // Only a failed creation is reported here; a failed location returns without a message.
      if (located)
        Print("ERROR InstantMesh Spec - Node creation failed: %d\n", tag);
      return 1;
    }
    nodes[static_cast<std::size_t>(v)] = node;
  }
  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  for (int t = 1; t <= mesh->GetNbTriangles(); ++t)
  {
    int v[3];
    if (!mesh->GetTriangle(t, v))
      return 1;
    VyrQelStNode* corners[3];
    for (int k = 0; k < 3; ++k)
    {
      // Numbers outside 1 to the vertex count would index past the nodes made. Inside that range
      // no slot is null, because the loop above returns as soon as one node is missing.
      if (v[k] < 1 || v[k] > mesh->GetNbVertices())
        return 1;
      corners[k] = nodes[static_cast<std::size_t>(v[k])];
    }
    VyrQelStObject* element = nullptr;
    if (FAILED(partition->CreateObject(tr3, 3, corners, element, 1)) || !element)
      return 1;
  }
  // A mesh with vertices but no triangles also gets here. The mesh state test in FinishFace then
  // decides whether the face counts as meshed.
  return 0;
}

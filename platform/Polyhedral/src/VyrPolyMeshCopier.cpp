/*
 * Appends the vertices of one mesh to another and then its triangles, optionally moving the points
 * and recording the new number of each source element.
 */
#include "VyrPolyMeshCopier.h"

#include "VyrIPolyMesh.h"
#include "VyrMathTransformation.h"
#include "VyrPolyMeshImpl.h"

HRESULT VyrPolyMeshCopier::Copy(const VyrIPolyMesh* source, const VyrMathTransformation* placement,
                                VyrPolyMeshImpl* target, std::vector<int>* vertexMap,
                                std::vector<int>* triangleMap, int append)
{
  if (!source || !target)
    return E_INVALIDARG;
  if (!append)
    *target = VyrPolyMeshImpl();
  // Taken before any vertex is added, since source corners are renumbered by it: with 4 vertices
  // already in the target, source corner 2 becomes 6.
  const int shift = target->GetNbVertices();
  // One slot more than the vertices, so that the one-based source number is the index.
  if (vertexMap)
    vertexMap->assign(static_cast<std::size_t>(source->GetNbVertices()) + 1, 0);
  if (triangleMap)
    triangleMap->assign(static_cast<std::size_t>(source->GetNbTriangles()) + 1, 0);
  for (int v = 1; v <= source->GetNbVertices(); ++v)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    source->GetPosition(v, xyz);
    if (placement)
      placement->ApplyToPoint(xyz, xyz);
    const int made = target->AddVertex(xyz);
    if (vertexMap)
      (*vertexMap)[static_cast<std::size_t>(v)] = made;
  }
  for (int t = 1; t <= source->GetNbTriangles(); ++t)
  {
    int corners[3] = {0, 0, 0};
    // A triangle that cannot be read is skipped and keeps 0 in the map.
    if (!source->GetTriangle(t, corners))
      continue;
    const int made = target->AddTriangle(corners[0] + shift, corners[1] + shift, corners[2] + shift);
    if (triangleMap)
      (*triangleMap)[static_cast<std::size_t>(t)] = made;
  }
  return S_OK;
}

/*
 * Collects the mesh faces associated with a geometry path and copies the edges or faces of entity
 * sets into vectors. GetFacesLinkedTo obtains the associativity interface, looks up each cell of
 * the path and hands out one array without duplicates. The lookup relies on AppendFaces to skip
 * sets of other types.
 */
#include "VyrQelAssociativityServices.h"

#include "VyrIQelAssociativity.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelPath.h"

#include <algorithm>

namespace
{

// The faces of the association of (path, cell), else of (the path's body, cell), appended once each.
void AppendLinkedFaces(VyrIQelAssociativity* associativity, VyrQelPath* path, VyrCell* cell,
                       std::vector<VyrQelFace>& faces)
{
  VyrQelListOfFEEntities entities;
  associativity->GetAssociatedEntities(path, cell, entities);
  // With nothing found for the path and its cells, the lookup is repeated for the bare body. The
  // cells are removed from a clone, so the caller's path keeps its own.
  if (entities.Size() == 0 && !path->GetCells().empty())
  {
    VyrQelPath* body = path->Clone();
    body->SetCells({});
    associativity->GetAssociatedEntities(body, cell, entities);
    body->Release();
  }
  std::vector<VyrQelFace> found;
  for (const VyrQelFEEntities* set : entities)
    VyrQelAssociativityServices::AppendFaces(set, found);
  // Cells can share faces: if two cells give {A, B} and {B, C}, the result is A, B, C.
  for (const VyrQelFace& face : found)
    if (std::find(faces.begin(), faces.end(), face) == faces.end())
      faces.push_back(face);
}

}  // namespace

HRESULT VyrQelAssociativityServices::GetFacesLinkedTo(VyrBaseUnknown* associativity, VyrQelPath* path, int& count,
                                                      VyrQelFace*& faces, int /*mode*/)
{
  count = 0;
  faces = nullptr;
  if (!associativity || !path)
    return E_INVALIDARG;
  VyrIQelAssociativity* links = nullptr;
  if (FAILED(associativity->QueryInterface(IID_VyrIQelAssociativity, reinterpret_cast<void**>(&links))) || !links)
    return E_FAIL;

  std::vector<VyrQelFace> linked;
  // A path without cells is looked up once with a null cell; the loop below then does nothing.
  if (path->GetCells().empty())
    AppendLinkedFaces(links, path, nullptr, linked);
  for (VyrCell* cell : path->GetCells())
    AppendLinkedFaces(links, path, cell, linked);
  links->Release();

  count = static_cast<int>(linked.size());
  if (count > 0)
  {
    // The caller owns this array and frees it with delete[]. With no faces the result is still
    // S_OK, with a null array.
    faces = new VyrQelFace[linked.size()];
    std::copy(linked.begin(), linked.end(), faces);
  }
  return S_OK;
}

int VyrQelAssociativityServices::AppendEdges(const VyrQelFEEntities* set, std::vector<VyrQelEdge>& edges)
{
  // A null set or one of another type adds nothing and gives 0. What `edges` already holds stays,
  // and duplicates are not filtered.
  if (!set || set->GetType() != VyrQelFEEntityType::Edges)
    return 0;
  const int count = set->GetNumberOfEntities();
  edges.insert(edges.end(), set->GetEdges(), set->GetEdges() + count);
  return count;
}

int VyrQelAssociativityServices::AppendFaces(const VyrQelFEEntities* set, std::vector<VyrQelFace>& faces)
{
  if (!set || set->GetType() != VyrQelFEEntityType::Faces)
    return 0;
  const int count = set->GetNumberOfEntities();
  faces.insert(faces.end(), set->GetFaces(), set->GetFaces() + count);
  return count;
}

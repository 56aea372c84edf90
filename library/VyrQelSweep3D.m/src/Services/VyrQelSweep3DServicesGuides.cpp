// The sweep services on guides: the edges of the guide specifications of a mesh part's "Topology"
// component, the imposed guides with the excluded edges, and the move of guide specifications of the
// older form (topology objects behind a geometry link) to the current one (geometry paths).
#include "VyrQelSweep3DServices.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VyrCell.h"
#include "VyrEQelLocalSpecificationADP.h"
#include "VyrEdge.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopologicalObject.h"

namespace
{
// Finds guide specifications through the access of the part's "Topology" component and turns what
// they designate into edges. A specification's "ConnectorList" paths lead to edges either through
// the geometry link of the first path's last object or through the supports of the paths, limited
// by the scope of the part's geometry. ReadEdges gathers one type into a cell list, while
// ReadGuides packs edges into plain arrays for its caller. UpgradeMeshParts creates a replacement
// for an old specification before removing it.
constexpr const char* kTopologyComponent = "Topology";
constexpr const char* kConnectors = "ConnectorList";
constexpr int kEdgeContext = 2;
constexpr int kEdgeDimension = 1;

// The names that differ between the imposed and the excluded kind, so that one upgrade path serves
// both.
struct GuideKind
{
  const char* oldType;  // topology objects behind a geometry link
  const char* newType;  // geometry paths
  const char* newName;
};
constexpr GuideKind kImposed = {"VyrQelSweep3DImposedGuide", "VyrQelSweep3DGeometryImposedGuide",
                                "SweeperImposedGuide"};
constexpr GuideKind kExcluded = {"VyrQelSweep3DExcludedGuide", "VyrQelSweep3DGeometryExcludedGuide",
                                 "SweeperExcludedGuide"};

VyrIQelLocalSpecificationAccess_var SpecificationAccess(VyrIQelMeshPart* part)
{
  return VyrIQelLocalSpecificationAccess_var(part->GetComponent(kTopologyComponent));
}

// The scope of the part's geometry (one reference for the caller), or null.
VyrQelPath* PartScope(VyrIQelMeshPart* part)
{
  VyrQelPath* support = part->GetSupport(1);
  if (!support)
    return nullptr;
  // The 1 and 8 are the loading and volume context that the face services use for the same
  // support. They are set before the scope is asked for.
  VyrQelPathServices::SetContext(support, 1, 8);
  VyrQelPath* scope = VyrQelPathServices::GetScope(support, 0);
  support->Release();
  return scope;
}

// Appends the edges under the supports of every non-null path.
void AppendEdgesOfPaths(const VyrQelListOfPath& paths, VyrQelPath* scope, VyrListPtrVyrCell& cells)
{
  // Cells are added to what the list already holds, and an edge reached by two paths is added
  // twice; a caller that needs each edge once must remove the duplicates.
  for (VyrQelPath* path : paths)
  {
    if (!path)
      continue;
    VyrQelPathServices::SetContext(path, 0, kEdgeContext);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(path, supports);
    for (VyrQelPath* support : supports)
      if (support)
        VyrQelPathServices::GetCellsOfSupport(support, cells, scope, kEdgeDimension, 0, 0, 0);
  }
}

// Whether a specification's host object is of that late type.
bool IsOfType(VyrBaseUnknown* specification, const char* type)
{
  // The late type is asked of the object that the implementation extends. When there is no
  // implementation or no extended object, the specification itself is asked.
  const VyrBaseUnknown* implementation = specification->GetImpl(0);
  const VyrBaseUnknown* host = implementation ? implementation->GetExtendedObject() : nullptr;
  return host ? host->IsAKindOf(type) : specification->IsAKindOf(type);
}

// The specifications of a late type, those of its derived types too (a host's "X_Memory" below "X"),
// in creation order.
HRESULT SpecificationsOfType(VyrIQelLocalSpecificationAccess* access, const char* type,
                             VyrListValVyrBaseUnknown_var& found)
{
  found.RemoveAll();
  VyrListValVyrBaseUnknown_var all;
  // The empty type asks for the whole list, and the filter below keeps its order. The result is a
  // separate list, so a caller can remove specifications while walking it.
  VYR_TRY(access->GetSpecifications("", all));
  for (const VyrBaseUnknown_var& held : all)
    if (held && IsOfType(held, type))
      found.Append(held);
  return S_OK;
}

// The edges that a guide specification designates: through the geometry link of the object its first
// path leads to, else through the supports of its paths.
void GuideEdges(VyrIQelLocalSpecification* specification, const VyrQelListOfPath& connectors, VyrQelPath* scope,
                VyrListPtrVyrCell& cells)
{
  // Lists count from 1, and `connectors` must not be empty; ReadGuides checks this before calling.
  VyrBaseUnknown* designated = connectors[1] ? connectors[1]->GetLastObject() : nullptr;
  const VyrIQelGeometryLink_var link(designated);
  if (!link)
  {
    AppendEdgesOfPaths(connectors, scope, cells);
    return;
  }
  int count = 0;
  VyrQelTopologicalObject** objects = nullptr;
  // Once a link exists there is no fallback to the paths: a failure here leaves `cells` as it was.
  if (FAILED(link->GetTopologicalObjects(specification, count, objects)))
  {
    delete[] objects;
    return;
  }
  for (int i = 0; i < count && objects; ++i)
  {
    VyrQelTopologicalObject* object = objects[i];
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    // Objects of another dimension, or without a cell, are passed over, so a link to a face adds
    // nothing.
    if (object && object->GetDimension() == VyrQelTopologicalDimension::Edge &&
        SUCCEEDED(object->GetGeometry(cell, path)) && cell)
      cells.Append(cell);
  }
  delete[] objects;
}

// Appends `cells`' edges to a growing array of `count` edges.
void AppendEdges(const VyrListPtrVyrCell& cells, int& count, VyrEdge**& edges)
{
  // The dimension test is what makes the static_cast to VyrEdge valid.
  std::vector<VyrEdge*> added;
  for (VyrCell* cell : cells)
    if (cell && cell->GetDimension() == kEdgeDimension)
      added.push_back(static_cast<VyrEdge*>(cell));
  if (added.empty())
    return;
  // With `count` 2 and 3 new edges, the new array has 5 places: the old edges go to 0 and 1, the
  // new ones to 2 to 4. The old array is deleted only after it has been copied. When nothing is
  // added the function has already returned, so a null array stays null.
  auto* grown = new VyrEdge*[static_cast<std::size_t>(count) + added.size()];
  std::copy(edges, edges + count, grown);
  std::copy(added.begin(), added.end(), grown + count);
  delete[] edges;
  edges = grown;
  count += static_cast<int>(added.size());
}

// The current-form specification that replaces an old one: its "ConnectorList" becomes the paths
// of the old one's linked geometry. Nothing is made when the old one designates nothing.
HRESULT ReplaceOldGuide(VyrIQelMeshPart* part, VyrIQelLocalSpecificationAccess* access,
                        VyrIQelLocalSpecification* old, const GuideKind& kind)
{
  VyrQelListOfPath connectors;
  VyrQelListOfPath paths;
  if (SUCCEEDED(old->GetSupports(kConnectors, connectors)) && !connectors.IsEmpty())
  {
    VyrBaseUnknown* designated = connectors[1] ? connectors[1]->GetLastObject() : nullptr;
    // Unlike an empty connector list, which counts as success, a first path that leads to no
    // object stops the upgrade.
    if (!designated)
      return VYR_FAIL("an old guide specification designates no object");
    const VyrIQelGeometryLink_var link(designated);
    if (!link)
      return VYR_FAIL("the object of an old guide specification has no geometry link");
    int count = 0;
    VyrCell** cells = nullptr;
    VyrQelPath** linked = nullptr;
    VYR_TRY(link->GetLinkedCells(count, cells, linked));
    // Only the paths are carried over. The cells come with references that are released here
    // unused, and both arrays are then deleted.
    for (int i = 0; i < count; ++i)
    {
      if (cells && cells[i])
        cells[i]->Release();
      if (linked && linked[i])
      {
        paths.Append(linked[i]);
        linked[i]->Release();
      }
    }
    delete[] cells;
    delete[] linked;
  }
  if (paths.IsEmpty())
    return S_OK;

  VyrBaseUnknown* component = part->GetComponent(kTopologyComponent);
  VyrIQelLocalSpecification* created = nullptr;
  VYR_TRY(access->CreateSpecification(component, kind.newType, nullptr, created));
  if (!created)
    return VYR_FAIL("no guide specification of the current form was made");
  // The name is set only when the implementation derives from VyrEQelLocalSpecificationADP; any
  // other keeps the name it was created with.
  if (auto* named = dynamic_cast<VyrEQelLocalSpecificationADP*>(created->GetImpl(0)))
    named->SetLitteral(kind.newName);
  const HRESULT added = created->AddSupports(kConnectors, paths);
  created->Release();
  return added;
}

HRESULT UpgradeKind(VyrIQelMeshPart* part, VyrIQelLocalSpecificationAccess* access,
                    const VyrListValVyrBaseUnknown_var& olds, const GuideKind& kind)
{
  for (const VyrBaseUnknown_var& held : olds)
  {
    const VyrIQelLocalSpecification_var old(held);
    if (!old)
      continue;
    // The old specification is removed only after its replacement succeeds, so an error leaves it
    // in place, while guides handled earlier stay upgraded. One that yields no paths also returns
    // success and is removed without a replacement.
    VYR_TRY(ReplaceOldGuide(part, access, old, kind));
    VYR_TRY(access->RemoveSpecification(old));
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelSweep3DServices::ReadEdges(VyrIQelMeshPart* part, const VyrUnicodeString& type, VyrListPtrVyrCell& cells)
{
  if (!part)
    return E_INVALIDARG;
  const VyrIQelLocalSpecificationAccess_var access = SpecificationAccess(part);
  if (!access)
    return VYR_FAIL("the sweep part's topology offers no local specifications");
  VyrListValVyrBaseUnknown_var specifications;
  SpecificationsOfType(access, type.Str().c_str(), specifications);
  // Returning before the scope is asked for lets a part without guides of this type succeed even
  // if it has no support.
  if (specifications.Size() == 0)
    return S_OK;
  VyrQelPath* scope = PartScope(part);
  if (!scope)
    return VYR_FAIL("the sweep part's support designates no body");
  for (const VyrBaseUnknown_var& held : specifications)
  {
    const VyrIQelLocalSpecification_var specification(held);
    VyrQelListOfPath connectors;
    if (specification && SUCCEEDED(specification->GetSupports(kConnectors, connectors)))
      AppendEdgesOfPaths(connectors, scope, cells);
  }
  // `cells` is not cleared on entry, so this also removes duplicates among cells that the caller
  // had already put in it.
  cells.RemoveDuplicates();
  scope->Release();
  return S_OK;
}

HRESULT VyrQelSweep3DServices::ReadGuides(VyrIQelMeshPart* part, int& guideCount, int*& offsets, VyrEdge**& imposed,
                                          int& excludedCount, VyrEdge**& excluded)
{
  if (!part)
    return E_INVALIDARG;
  // Earlier values of the outputs are overwritten, not freed, so the caller must not pass arrays
  // it still owns. The arrays made here come from new[] and pass to the caller; any of them stays
  // null when it has no content.
  guideCount = 0;
  excludedCount = 0;
  offsets = nullptr;
  imposed = nullptr;
  excluded = nullptr;
  const VyrIQelLocalSpecificationAccess_var access = SpecificationAccess(part);
  if (!access)
    return VYR_FAIL("the mesh part has no local specification access");
  VyrListValVyrBaseUnknown_var specifications;
  access->GetSpecifications("", specifications);
  VyrQelPath* scope = PartScope(part);

  int imposedCount = 0;
  for (const VyrBaseUnknown_var& held : specifications)
  {
    const VyrIQelLocalSpecification_var specification(held);
    VyrQelListOfPath connectors;
    if (!specification || FAILED(specification->GetSupports(kConnectors, connectors)) ||
        connectors.IsEmpty())
      continue;
    VyrListPtrVyrCell cells;
    GuideEdges(specification, connectors, scope, cells);
    // A specification without cells takes no place in `offsets`, so guide numbers count only the
    // guides that gave some.
    if (cells.IsEmpty())
      continue;
    if (IsOfType(held, kImposed.oldType) || IsOfType(held, kImposed.newType))
    {
      // One guide more: its edges start where the earlier guides' end.
      auto* grown = new int[static_cast<std::size_t>(guideCount) + 2];
      std::copy(offsets, offsets + guideCount, grown);
      delete[] offsets;
      offsets = grown;
      offsets[guideCount++] = imposedCount;
      AppendEdges(cells, imposedCount, imposed);
    }
    else
    {
      AppendEdges(cells, excludedCount, excluded);
    }
  }
  // The closing entry lets guide i be read as imposed[offsets[i]] up to, but not including,
  // imposed[offsets[i + 1]]. Guides of 2 and 3 edges give offsets 0, 2, 5 and a guideCount of 2.
  if (offsets)
    offsets[guideCount] = imposedCount;
  if (scope)
    scope->Release();
  return S_OK;
}

HRESULT VyrQelSweep3DServices::UpgradeMeshParts(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  const VyrIQelLocalSpecificationAccess_var access = SpecificationAccess(part);
  if (!access)
    return VYR_FAIL("the mesh part has no local specification access");
  VyrListValVyrBaseUnknown_var oldImposed;
  VyrListValVyrBaseUnknown_var oldExcluded;
  // Both lists are gathered before anything is created or removed, so the changes made for the
  // imposed guides cannot alter the list of excluded ones.
  VYR_TRY(SpecificationsOfType(access, kImposed.oldType, oldImposed));
  VYR_TRY(SpecificationsOfType(access, kExcluded.oldType, oldExcluded));
  VYR_TRY(UpgradeKind(part, access, oldImposed, kImposed));
  VYR_TRY(UpgradeKind(part, access, oldExcluded, kExcluded));
  return S_OK;
}

/*
 * Remembers which mesh entities belong to which geometry, a path paired with a cell, and
 * separately keeps records of written entity sets. Associations are held as tags and looked up in
 * _mesh at each query, so an entity that has left the mesh drops out of the answer instead of
 * leaving a stale pointer. GetGeometryIdentifier comes first, since the Associate methods take the
 * identifier it gives. Queries end in AppendEntities, while Update and RemoveAssociations prune
 * the tag lists. Neither of these removes a geometry, so identifiers stay valid through both.
 */
#include "VyrQelAssociativityStore.h"

#include "VyrBody.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

VYR_DEFINE_CLASS(VyrQelAssociativityStore, VyrIQelAssociativity);
VYR_REGISTER_BOA(VyrIQelAssociativity, VyrQelAssociativityStore);
VYR_REGISTER_TIE(VyrIQelAssociativityPrivate, VyrQelAssociativityStore);
VYR_REGISTER_TIE(VyrIQelFullAssociativity, VyrQelAssociativityStore);
VYR_REGISTER_TIE(VyrIQelLinkedShapes, VyrQelAssociativityStore);

namespace
{
// The live elements of a mesh by tag, sorted once and found by halving: a sixteen-byte entry an
// element, where a hash map took some forty when built over a whole mesh.
class ElementsByTag
{
public:
  // A null mesh gives an empty index, in which Find meets nothing. The index is a snapshot, so the
  // methods here build a new one per call rather than keep it across changes to the mesh.
  explicit ElementsByTag(VyrIQelMesh* mesh)
  {
    if (!mesh)
      return;
    // A negative count cast to size_t would ask for a huge reservation, so it is clamped to 0
    // first.
    _entries.reserve(static_cast<std::size_t>(std::max(mesh->GetNumberOfElements(), 0)));
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      _entries.emplace_back(element->GetTag(), element);
    // Of elements of one tag, the first met is the one found.
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
  }

  // The search stops at the first tag not below the wanted one, so the tag still has to be
  // compared. With tags 2, 5, 5, 9, Find(5) gives the first 5, Find(6) stops at 9 and gives null,
  // and Find(10) reaches the end and gives null.
  VyrQelElement* Find(int tag) const
  {
    const auto found = std::lower_bound(_entries.begin(), _entries.end(), tag,
                                        [](const Entry& entry, int wanted) { return entry.first < wanted; });
    return found != _entries.end() && found->first == tag ? found->second : nullptr;
  }

private:
  using Entry = std::pair<int, VyrQelElement*>;
  std::vector<Entry> _entries;
};

// Keeps the distinct entries for which `keep` holds, in their order.
template <class T, class Keep>
void Filter(std::vector<T>& entries, Keep keep)
{
  // Entries 4, 7, 4, 9 with 9 refused become 4, 7. The set only recognises repeats; the vector
  // keeps the order that the set would lose.
  std::vector<T> kept;
  std::set<T> seen;
  for (const T& entry : entries)
    if (keep(entry) && seen.insert(entry).second)
      kept.push_back(entry);
  entries = std::move(kept);
}
}  // namespace

VyrQelAssociativityStore::VyrQelAssociativityStore() = default;

// Each geometry holds one reference on its path, taken in GetGeometryIdentifier. The records hold
// references of their own, which RemoveAll gives back.
VyrQelAssociativityStore::~VyrQelAssociativityStore()
{
  for (Geometry& geometry : _geometries)
    if (geometry.path)
      geometry.path->Release();
  RemoveAll();
}

// Identifiers count from 1, which leaves 0 to mean none: identifier 3 is _geometries[2]. Do not
// keep the pointer across a call that adds a geometry, as the entries may move.
VyrQelAssociativityStore::Geometry* VyrQelAssociativityStore::Find(int identifier)
{
  if (identifier < 1 || identifier > static_cast<int>(_geometries.size()))
    return nullptr;
  return &_geometries[static_cast<std::size_t>(identifier - 1)];
}

// Cells are compared by address, paths by address and then by IsEqual, so an equal path held in
// another object gets the existing identifier. Only a new geometry takes a reference on the path.
HRESULT VyrQelAssociativityStore::GetGeometryIdentifier(VyrQelPath* path, VyrCell* cell, int& identifier)
{
  identifier = 0;
  if (!path)
    return E_INVALIDARG;
  for (std::size_t i = 0; i < _geometries.size(); ++i)
    if (_geometries[i].cell == cell && (_geometries[i].path == path || _geometries[i].path->IsEqual(path)))
    {
      identifier = static_cast<int>(i) + 1;
      return S_OK;
    }
  path->AddRef();
  _geometries.push_back({path, cell, {}, {}, {}, {}, {}});
  identifier = static_cast<int>(_geometries.size());
  return S_OK;
}

// Only the domain's tag is stored. Its elements are gathered at query time, so the answer follows
// what the domain holds then.
HRESULT VyrQelAssociativityStore::AssociateDomain(int identifier, VyrQelMeshDomain* domain)
{
  Geometry* geometry = Find(identifier);
  if (!geometry || !domain)
    return E_INVALIDARG;
  geometry->domains.push_back(domain->GetTag());
  return S_OK;
}

// Null entries are skipped, and a null array is accepted when count is 0. Repeated tags are stored
// as given and go at the next Update or RemoveAssociations, through Filter.
HRESULT VyrQelAssociativityStore::AssociateNodes(int identifier, int count, VyrQelNode* const* nodes)
{
  Geometry* geometry = Find(identifier);
  if (!geometry || count < 0 || (count > 0 && !nodes))
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (nodes[i])
      geometry->nodes.push_back(nodes[i]->GetTag());
  return S_OK;
}

HRESULT VyrQelAssociativityStore::AssociateElements(int identifier, int count, VyrQelElement* const* elements)
{
  Geometry* geometry = Find(identifier);
  if (!geometry || count < 0 || (count > 0 && !elements))
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (elements[i])
      geometry->elements.push_back(elements[i]->GetTag());
  return S_OK;
}

// A face is kept as its element's tag and its local number there, so it can be found only as long
// as the element can. A face without an element is skipped.
HRESULT VyrQelAssociativityStore::AssociateFaces(int identifier, int count, const VyrQelFace* faces)
{
  Geometry* geometry = Find(identifier);
  if (!geometry || count < 0 || (count > 0 && !faces))
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (faces[i].GetElement())
      geometry->faces.emplace_back(faces[i].GetElement()->GetTag(), faces[i].GetLocalNumber());
  return S_OK;
}

// Pairs are stored as in AssociateFaces: (12, 3) means local edge 3 of the element tagged 12.
HRESULT VyrQelAssociativityStore::AssociateEdges(int identifier, int count, const VyrQelEdge* edges)
{
  Geometry* geometry = Find(identifier);
  if (!geometry || count < 0 || (count > 0 && !edges))
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (edges[i].GetElement())
      geometry->edges.emplace_back(edges[i].GetElement()->GetTag(), edges[i].GetLocalNumber());
  return S_OK;
}

// Unlike GetGeometryIdentifier, this adds no entry for an unknown geometry. It answers S_FALSE,
// the same as for a known geometry with nothing live.
HRESULT VyrQelAssociativityStore::GetAssociatedEntities(VyrQelPath* path, VyrCell* cell,
                                                        VyrQelListOfFEEntities& entities)
{
  if (!path)
    return E_INVALIDARG;
  Geometry* geometry = nullptr;
  for (Geometry& candidate : _geometries)
    if (candidate.cell == cell && (candidate.path == path || candidate.path->IsEqual(path)))
      geometry = &candidate;
  if (!geometry)
    return S_FALSE;

  return AppendEntities(*geometry, entities);
}

// The index counts from 0, unlike an identifier. The result is -1 when it is out of range, 0 when
// sets were appended and 1 when the geometry has nothing live to give.
int VyrQelAssociativityStore::GetAssociation(int index, VyrQelListOfFEEntities& entities)
{
  if (index < 0 || index >= static_cast<int>(_geometries.size()))
    return -1;
  return AppendEntities(_geometries[index], entities) == S_OK ? 0 : 1;
}

// Only an index out of range gives identifier 0. A geometry that yields nothing still reports its
// own, so index 4 can return 1 with identifier 5.
int VyrQelAssociativityStore::GetAssociation(int index, VyrQelListOfFEEntities& entities, int& identifier)
{
  const int found = GetAssociation(index, entities);
  identifier = found == -1 ? 0 : index + 1;  // identifier i is entry i - 1
  return found;
}

// Resolves the stored tags and appends up to four sets, in the order nodes, edges, faces,
// elements. Tags that no longer resolve are passed over but stay stored, since pruning is left to
// Update and RemoveAssociations.
HRESULT VyrQelAssociativityStore::AppendEntities(const Geometry& geometryRef,
                                                 VyrQelListOfFEEntities& entities)
{
  const Geometry* geometry = &geometryRef;
  // Building the index walks and sorts the whole mesh, so it is skipped when only nodes or domains
  // are associated; those are looked up through _mesh itself.
  const ElementsByTag byTag(
      geometry->elements.empty() && geometry->edges.empty() && geometry->faces.empty() ? nullptr : _mesh);
  auto element = [&byTag](int tag) { return byTag.Find(tag); };

  std::vector<VyrQelNode*> nodes;
  for (int tag : geometry->nodes)
    if (VyrQelNode* node = _mesh ? _mesh->FindNode(tag) : nullptr)
      nodes.push_back(node);
  std::vector<VyrQelEdge> edges;
  for (const auto& [tag, local] : geometry->edges)
    if (VyrQelElement* e = element(tag))
      edges.emplace_back(e, local);
  std::vector<VyrQelFace> faces;
  for (const auto& [tag, local] : geometry->faces)
    if (VyrQelElement* e = element(tag))
      faces.emplace_back(e, local);
  std::vector<VyrQelElement*> elements;
  for (int tag : geometry->elements)
    if (VyrQelElement* e = element(tag))
      elements.push_back(e);
  // Elements of a domain join the directly associated ones in a single set. Each domain found is
  // released once its elements are copied.
  for (int tag : geometry->domains)
    if (VyrQelMeshDomain* domain = _mesh ? _mesh->FindDomain(tag) : nullptr)
    {
      elements.insert(elements.end(), domain->GetElements().begin(), domain->GetElements().end());
      domain->Release();
    }

  bool any = false;
  // Whether a set is empty is known only after filling. An empty one is released at once; a filled
  // one goes to the caller's list and is not released here.
  auto add = [&](VyrQelFEEntityType type, auto&& fill) {
    auto* set = new VyrQelFEEntities(geometry->path, type);
    fill(*set);
    if (set->GetNumberOfEntities() > 0)
    {
      entities.Append(set);
      any = true;
    }
    set->Release();
  };
  add(VyrQelFEEntityType::Nodes,
      [&](VyrQelFEEntities& set) { set.AddNodes(static_cast<int>(nodes.size()), nodes.data(), 1); });
  add(VyrQelFEEntityType::Edges,
      [&](VyrQelFEEntities& set) { set.AddEdges(static_cast<int>(edges.size()), edges.data(), 1); });
  add(VyrQelFEEntityType::Faces,
      [&](VyrQelFEEntities& set) { set.AddFaces(static_cast<int>(faces.size()), faces.data(), 1); });
  add(VyrQelFEEntityType::Elements,
      [&](VyrQelFEEntities& set) { set.AddElements(static_cast<int>(elements.size()), elements.data(), 1); });
  return any ? S_OK : S_FALSE;
}

// Drops the entries that belong to the part, and also those of any part whose tag no longer
// resolves. Edges and faces follow the part of their element. Without a mesh nothing resolves, so
// the lists end up empty.
HRESULT VyrQelAssociativityStore::RemoveAssociations(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  const ElementsByTag byTag(_mesh);
  auto elementOf = [&byTag](int tag) { return byTag.Find(tag); };
  auto keepElement = [&](int tag) {
    VyrQelElement* e = elementOf(tag);
    return e && e->GetMeshPart() != part;
  };
  for (Geometry& geometry : _geometries)
  {
    Filter(geometry.nodes, [&](int tag) {
      VyrQelNode* node = _mesh ? _mesh->FindNode(tag) : nullptr;
      return node && node->GetMeshPart() != part;
    });
    Filter(geometry.elements, keepElement);
    Filter(geometry.edges, [&](const std::pair<int, int>& edge) { return keepElement(edge.first); });
    Filter(geometry.faces, [&](const std::pair<int, int>& face) { return keepElement(face.first); });
    Filter(geometry.domains, [&](int tag) {
      VyrQelMeshDomain* domain = _mesh ? _mesh->FindDomain(tag) : nullptr;
      // The part is compared before Release, while the domain is certain to be alive.
      const bool keep = domain && domain->GetMeshPart() != part;
      if (domain)
        domain->Release();
      return keep;
    });
  }
  return S_OK;
}

// The part is only checked for null; the pruning covers all geometries. An entry stays as long as
// its tag resolves, whatever part it is in, which is the difference from RemoveAssociations.
HRESULT VyrQelAssociativityStore::Update(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  ++_updates;
  const ElementsByTag byTag(_mesh);
  auto alive = [&byTag](int tag) { return byTag.Find(tag) != nullptr; };
  for (Geometry& geometry : _geometries)
  {
    Filter(geometry.nodes, [&](int tag) { return _mesh && _mesh->FindNode(tag); });
    Filter(geometry.elements, alive);
    Filter(geometry.edges, [&](const std::pair<int, int>& edge) { return alive(edge.first); });
    Filter(geometry.faces, [&](const std::pair<int, int>& face) { return alive(face.first); });
    Filter(geometry.domains, [&](int tag) {
      VyrQelMeshDomain* domain = _mesh ? _mesh->FindDomain(tag) : nullptr;
      if (domain)
        domain->Release();
      // Only the pointer's value is tested after Release; the domain itself is no longer touched.
      return domain != nullptr;
    });
  }
  return S_OK;
}

// Takes a reference on the entities and on each path that is not null, for RemoveAll to give back.
// Cells are stored as plain pointers.
HRESULT VyrQelAssociativityStore::Write(VyrQelFEEntities* entities, int count, VyrQelPath* const* paths,
                                        VyrCell* const* cells)
{
  if (!entities || count < 0 || (count > 0 && (!paths || !cells)))
    return E_INVALIDARG;
  Record record{entities, {}, {}};
  entities->AddRef();
  for (int i = 0; i < count; ++i)
  {
    if (paths[i])
      paths[i]->AddRef();
    // A null path still takes its place, so that paths[i] and cells[i] remain a pair.
    record.paths.push_back(paths[i]);
    record.cells.push_back(cells[i]);
  }
  _records.push_back(std::move(record));
  return S_OK;
}

// The results are borrowed: no reference is added and both arrays are the record's own storage, so
// they must not be used after RemoveAll. A bad index leaves null pointers and a count of 0.
HRESULT VyrQelAssociativityStore::GetRecord(int index, VyrQelFEEntities*& entities, int& count,
                                            VyrQelPath* const*& paths, VyrCell* const*& cells) const
{
  entities = nullptr;
  count = 0;
  paths = nullptr;
  cells = nullptr;
  if (index < 0 || index >= GetNumberOfRecords())
    return E_INVALIDARG;
  const Record& record = _records[static_cast<std::size_t>(index)];
  entities = record.entities;
  count = static_cast<int>(record.paths.size());
  paths = record.paths.data();
  cells = record.cells.data();
  return S_OK;
}

// Empties the records alone; the geometries and their tags remain.
HRESULT VyrQelAssociativityStore::RemoveAll()
{
  for (Record& record : _records)
  {
    record.entities->Release();
    for (VyrQelPath* path : record.paths)
      if (path)
        path->Release();
  }
  _records.clear();
  return S_OK;
}

// This identifier is the persistent tag of the path's body, not a position in _geometries, so it
// is not one to pass to the Associate methods. A path without a body gives E_FAIL and 0.
HRESULT VyrQelAssociativityStore::GetShapeIdentifier(VyrQelPath* path, int& identifier) const
{
  identifier = 0;
  if (!path)
    return E_INVALIDARG;
  const VyrBody* body = path->GetBody();
  if (!body)
    return E_FAIL;
  identifier = static_cast<int>(body->GetPersistentTag());
  return S_OK;
}

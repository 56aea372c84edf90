// Solid thickness models of shell meshes, and the map from their solids back to the shells.
#include "VyrQelThicknessModelManager.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshManager_var.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathTransformation.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelServantModelBase.h"
#include "VyrQelShellInflation.h"

#include <new>

namespace
{
constexpr int kMapSize = 32;
constexpr int kElementMapSize = 80;
constexpr int kPartMapSize = 10;
constexpr int kShellDimension = 2;

// Null entries of the iteration are not counted.
int CountElements(VyrIQelMeshPart* part)
{
  int count = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    if (element)
      ++count;
  return count;
}

bool HasShellElement(VyrIQelMeshPart* part)
{
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (connectivity && connectivity->GetDimension() == kShellDimension)
      return true;
  }
  return false;
}

// The manager is borrowed: callers use it without releasing it. A null model gives a null manager,
// so the result of ModelOf can be passed straight in.
VyrIQelMeshManager* ManagerOf(const VyrQelServantModelBase* model)
{
  return model ? VyrIQelMeshManager_var(model->GetRootObject()).Get() : nullptr;
}
}  // namespace

// A thickness model is a transient model of its own; deleting it deletes its parts and its mesh.
class VyrQelThicknessModelManager::ThicknessModel : public VyrQelServantModelBase
{
public:
  ThicknessModel() : VyrQelServantModelBase(0) {}
  ~ThicknessModel() override = default;
};

VyrQelThicknessModelManager::VyrQelThicknessModelManager() = default;

VyrQelThicknessModelManager::~VyrQelThicknessModelManager() { Remove(); }

// Registers the shell meshes and must succeed before AddMeshPart. A null model in the map means
// that the mesh is known but nothing has been built for it yet. Placements are kept as the
// caller's pointers and copied only in GetMeshes, so they must stay alive until then.
HRESULT VyrQelThicknessModelManager::Initialize(int nbMeshes, VyrIQelMesh* const* meshes,
                                                VyrMathTransformation* const* placements)
{
  if (nbMeshes < 1 || !meshes)
    return E_INVALIDARG;
  try
  {
    _placements = std::make_unique<VyrQelMapPtrToPtr>(kMapSize, nbMeshes);
    _models = std::make_unique<VyrQelMapPtrToPtr>(kMapSize, nbMeshes);
    _records = std::make_unique<VyrQelMapPtrToPtr>(kMapSize, nbMeshes);
    for (int i = 0; i < nbMeshes; ++i)
    {
      _placements->Add(meshes[i], placements ? placements[i] : nullptr);
      _models->Add(meshes[i], nullptr);
    }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Null covers three cases: the manager is not initialised, the mesh was not registered, or no part
// of it has been added yet.
VyrQelThicknessModelManager::ThicknessModel* VyrQelThicknessModelManager::ModelOf(VyrIQelMesh* mesh) const
{
  void* model = nullptr;
  if (!_models || !mesh || _models->Lookup(mesh, model) < 0)
    return nullptr;
  return static_cast<ThicknessModel*>(model);
}

// Records are keyed by the solid mesh, not by the shell mesh as the models and placements are.
const VyrQelThicknessMeshRecord* VyrQelThicknessModelManager::RecordOf(VyrIQelMesh* solidMesh) const
{
  void* record = nullptr;
  if (!_records || !solidMesh || _records->Lookup(solidMesh, record) < 0)
    return nullptr;
  return static_cast<const VyrQelThicknessMeshRecord*>(record);
}

// Inflates one part into the thickness model of its mesh and records which solids came from which
// shells. S_FALSE means that the part was not concerned: it has no elements, or is neither a 2D
// part nor a connection. A connection without shell elements gives S_OK, and nothing is built for
// it either.
HRESULT VyrQelThicknessModelManager::AddMeshPart(VyrIQelMeshPart* part, double thickness, double thicknessRatio,
                                                 VyrIQelMeshPart* reference, int buildMapping)
{
  if (!part)
    return E_INVALIDARG;
  const int elementCount = CountElements(part);
  if (elementCount == 0)
    return S_FALSE;
  if (!part->IsATypeOf("2D"))
  {
    if (!part->IsATypeOf("Connection"))
      return S_FALSE;
    if (!HasShellElement(part))
      return S_OK;
  }
  VyrIQelMesh* mesh = part->GetMesh();
  if (!mesh)
    return VYR_FAIL("thickness model: the part has no mesh");
  if (!_models || !_records)
    return VYR_FAIL("thickness model: not initialised");
  // The index serves twice: a negative one tells that the mesh was never registered, and a valid
  // one is where the new model is stored below.
  const int modelIndex = _models->Find(mesh);
  if (modelIndex < 0)
    return VYR_FAIL("thickness model: the part's mesh was not registered");

  ThicknessModel* model = ModelOf(mesh);
  // The model is made with the first part of a mesh and reused for the next ones, so the solids of
  // one shell mesh end up in one solid mesh.
  if (!model)
  {
    model = new ThicknessModel();
    _models->ModifyValueAt(modelIndex, model);
  }
  VyrIQelMeshManager* manager = ManagerOf(model);
  if (!manager)
    return VYR_FAIL("thickness model: its root is not a mesh manager");

  VyrIQelMeshPart* solid = nullptr;
  VyrIQelInflate3DElementMap_var map;
  // With a reference, the reference is what gets inflated, while the result is still recorded
  // under `part`. This is why the shells in the pairs have to be exchanged afterwards.
  VyrIQelMeshPart* support = reference ? reference : part;
  const HRESULT created = VyrQelShellInflation::Create(manager, support, thickness, thicknessRatio, solid, map);
  if (FAILED(created))
  {
    // Create can fail after it has made the part, and the reference it handed out is then still
    // ours to give back.
    if (solid)
      solid->Release();
    return created;
  }
  VyrQelShellInflation::OpenEdition(solid);

  // Without `buildMapping` this list stays empty: the solid part is recorded, but its elements
  // have no shells and GetShellElements answers -1 for them.
  VyrQelListOfFEEntities sets;
  if (buildMapping)
    VyrQelShellInflation::BuildMapping(solid, support, map.Get(), &sets, nullptr);
  // A reference whose elements do not pair with the part's leaves the reference's shells mapped.
  if (reference)
    ModifyShellElements(sets, part, reference);
  VyrIQelMesh* solidMesh = solid->GetMesh();
  // A failure is kept in `result` rather than returned at once, so that the edition is closed and
  // the reference released on this path too.
  const HRESULT result = solidMesh ? RecordPairs(solidMesh, CountElements(solid), part, solid, sets)
                                   : VYR_FAIL("thickness model: the inflation part has no mesh");
  VyrQelShellInflation::CloseEdition(solid);
  solid->Release();
  return result;
}

// Adds the pairs to the record of the solid mesh, making the record if this is the mesh's first
// part. The sets hold flat pairs, solid element first and shell element second.
HRESULT VyrQelThicknessModelManager::RecordPairs(VyrIQelMesh* solidMesh, int elementCount, VyrIQelMeshPart* part,
                                                 VyrIQelMeshPart* solid, const VyrQelListOfFEEntities& sets)
{
  void* found = nullptr;
  auto* record = _records->Lookup(solidMesh, found) >= 0 ? static_cast<VyrQelThicknessMeshRecord*>(found) : nullptr;
  // Owns a new record until it enters the map, so a refused list frees it on return.
  std::unique_ptr<VyrQelThicknessMeshRecord> made;
  if (!record)
  {
    made = std::make_unique<VyrQelThicknessMeshRecord>();
    made->parts = std::make_unique<VyrQelMapPtrToPtr>(kMapSize, kPartMapSize);
    made->shells.reserve(static_cast<std::size_t>(elementCount) + 1);
    record = made.get();
  }
  // Every pair is checked before any is kept, so that a refused list leaves an existing record as it was.
  auto elementSets = [&sets] {
    std::vector<const VyrQelFEEntities*> kept;
    for (const VyrQelFEEntities* set : sets)
      if (set && set->GetType() == VyrQelFEEntityType::Elements)
        kept.push_back(set);
    return kept;
  }();
  for (const VyrQelFEEntities* set : elementSets)
  {
    VyrQelElement* const* elements = set->GetElements();
    // The bound `i + 1` leaves out a last entity without partner: of five entities, the pairs 0-1
    // and 2-3 are read and the fifth is ignored.
    for (int i = 0; i + 1 < set->GetNumberOfEntities(); i += 2)
      if (!elements[i] || !elements[i + 1])
        return VYR_FAIL("thickness model: a pair names no element");
  }
  for (const VyrQelFEEntities* set : elementSets)
  {
    VyrQelElement* const* elements = set->GetElements();
    // A solid that occurs in several pairs collects its shells in the order of the pairs.
    for (int i = 0; i + 1 < set->GetNumberOfEntities(); i += 2)
      record->shells[elements[i]].push_back(elements[i + 1]);
  }
  // The record keeps plain pointers to both parts. The solid lives on through its model, since
  // AddMeshPart gives up its own reference right after this.
  record->parts->Add(part, solid);
  // The map takes over the record, and Remove deletes it.
  if (made)
    _records->Add(solidMesh, made.release());
  return S_OK;
}

// Replaces the reference's shells by those of `part` in the pairs. Partners are found by rank
// only: the first element of the reference goes with the first of the part, and so on, so both
// parts must list their elements in the same order.
HRESULT VyrQelThicknessModelManager::ModifyShellElements(VyrQelListOfFEEntities& sets, VyrIQelMeshPart* part,
                                                         VyrIQelMeshPart* reference)
{
  if (!part || !reference)
    return E_INVALIDARG;
  const int count = CountElements(part);
  // Pairing by rank means nothing when the counts differ, so the sets are then left untouched.
  if (count != CountElements(reference))
    return VYR_FAIL("thickness model: the part and its reference differ in elements");
  VyrQelMapPtrToPtr partners(kElementMapSize, count + 1);
  {
    VyrQelMeshPartElementIter own(part);
    VyrQelElement* mine = own.First();
    for (VyrQelElement* theirs : VyrQelMeshPartElementIter(reference))
    {
      partners.Add(theirs, mine);
      // Advances in step with the loop over the reference.
      mine = own.Next();
    }
  }
  for (VyrQelFEEntities* set : sets)
  {
    if (!set || set->GetType() != VyrQelFEEntityType::Elements)
      continue;
    // Worked on as a copy, because the set is emptied before it is filled again.
    std::vector<VyrQelElement*> elements(set->GetElements(), set->GetElements() + set->GetNumberOfEntities());
    // Odd positions hold the shells. A set s0, r0, s1, r1 becomes s0, p0, s1, p1, and a shell
    // without a partner stays as it is.
    for (std::size_t i = 1; i < elements.size(); i += 2)
    {
      void* partner = nullptr;
      if (partners.Lookup(elements[i], partner) >= 0 && partner)
        elements[i] = static_cast<VyrQelElement*>(partner);
    }
    set->RemoveAll();
    set->AddElements(static_cast<int>(elements.size()), elements.data());
  }
  return S_OK;
}

// The mesh comes back with a reference added, which the caller must release. Null means that no
// solid has been built for this shell mesh.
VyrIQelMesh* VyrQelThicknessModelManager::Get3DMesh(VyrIQelMesh* mesh) const
{
  VyrIQelMeshManager* manager = ManagerOf(ModelOf(mesh));
  VyrIQelMesh* solidMesh = manager ? manager->GetMesh() : nullptr;
  if (solidMesh)
    solidMesh->AddRef();
  return solidMesh;
}

VyrIQelMeshPart* VyrQelThicknessModelManager::Get3DMeshPart(VyrIQelMeshPart* part) const
{
  if (!part)
    return nullptr;
  // The solid mesh is needed only as the key of its record. The record belongs to this manager, so
  // it stays usable after the mesh is released.
  VyrIQelMesh* solidMesh = Get3DMesh(part->GetMesh());
  const VyrQelThicknessMeshRecord* record = RecordOf(solidMesh);
  if (solidMesh)
    solidMesh->Release();
  void* solid = nullptr;
  if (!record || record->parts->Lookup(part, solid) < 0 || !solid)
    return nullptr;
  auto* found = static_cast<VyrIQelMeshPart*>(solid);
  // The caller gets a reference of its own and must release it.
  found->AddRef();
  return found;
}

// Hands out the solid meshes with copies of the placements of their shell meshes. On success the
// caller owns both arrays, one reference on each mesh and each non-null placement copy. `count`
// can be smaller than the arrays, because registered meshes without a solid model are skipped.
HRESULT VyrQelThicknessModelManager::GetMeshes(int& count, VyrIQelMesh**& meshes,
                                               VyrMathTransformation**& placements) const
{
  count = 0;
  meshes = nullptr;
  placements = nullptr;
  if (!_placements || !_models || _placements->IsEmpty())
    return VYR_FAIL("thickness model: not initialised");
  const auto room = static_cast<std::size_t>(_placements->Count());
  std::unique_ptr<VyrIQelMesh*[]> solidMeshes;
  std::unique_ptr<VyrMathTransformation*[]> copies;
  try
  {
    solidMeshes.reset(new VyrIQelMesh*[room]());
    copies.reset(new VyrMathTransformation*[room]());
    for (const auto& entry : *_models)
    {
      VyrIQelMeshManager* manager = ManagerOf(static_cast<ThicknessModel*>(entry.value));
      VyrIQelMesh* solidMesh = manager ? manager->GetMesh() : nullptr;
      if (!solidMesh)
        continue;
      void* placement = nullptr;
      _placements->Lookup(entry.key, placement);
      // The only allocation of the step comes first. If it throws, the mesh has no added reference
      // and `count` still covers complete entries only, which is what the clean-up relies on: a
      // throw on the third entry finds count at 2 and undoes entries 0 and 1.
      copies[static_cast<std::size_t>(count)] =
          placement ? new VyrMathTransformation(*static_cast<VyrMathTransformation*>(placement)) : nullptr;
      solidMesh->AddRef();
      solidMeshes[static_cast<std::size_t>(count)] = solidMesh;
      ++count;
    }
  }
  catch (const std::bad_alloc&)
  {
    for (int i = 0; i < count; ++i)
    {
      solidMeshes[static_cast<std::size_t>(i)]->Release();
      delete copies[static_cast<std::size_t>(i)];
    }
    // The arrays themselves are freed by their owners, and the output pointers are still null.
    count = 0;
    return E_OUTOFMEMORY;
  }
  meshes = solidMeshes.release();
  placements = copies.release();
  return S_OK;
}

// Returns the number of shells behind a solid element, 0 when its mesh has no record, and -1 when
// the record knows no shell for it. `shells` must come in with room for one pointer.
int VyrQelThicknessModelManager::GetShellElements(VyrQelElement* element, VyrQelElement**& shells) const
{
  if (!element || !shells)
    return 0;
  const VyrQelThicknessMeshRecord* record = RecordOf(element->GetMesh());
  if (!record || !record->parts)
    return 0;
  const auto found = record->shells.find(element);
  if (found == record->shells.end() || found->second.empty())
    return -1;
  const auto count = static_cast<int>(found->second.size());
  // A single shell is written into the caller's own slot. For several, `shells` is redirected to
  // the array inside the record: the caller must not free or change it, and it holds only until
  // the element gets more shells or Remove runs.
  if (count == 1)
    shells[0] = found->second.front();
  else
    shells = const_cast<VyrQelElement**>(found->second.data());
  return count;
}

// The maps hold untyped pointers and do not free their values, so models and records are deleted
// by hand first. Meshes without a model hold null, which delete accepts. Afterwards the lookups
// answer null until Initialize is called again.
void VyrQelThicknessModelManager::Remove()
{
  _placements.reset();
  if (_models)
    for (const auto& entry : *_models)
      delete static_cast<ThicknessModel*>(entry.value);
  _models.reset();
  if (_records)
    for (const auto& entry : *_records)
      delete static_cast<VyrQelThicknessMeshRecord*>(entry.value);
  _records.reset();
}

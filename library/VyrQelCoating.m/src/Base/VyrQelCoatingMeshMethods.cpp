/*
 * Holds what coating methods have in common: the mesh of the coating part, the support elements,
 * the elements created so far and the reading of local specifications. The constructor gathers the
 * mesh data; a derived class must then create the element table before it stores elements, and the
 * geometry set before it enters geometry. Created elements are kept by index, so that a derived
 * class can find them again from its own tables. Errors are counted as they are reported, which
 * lets a derived class refuse to run.
 */
#include "VyrQelCoatingMeshMethods.h"

#include "VyrIQelGroup.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"

namespace
{

constexpr const char* kCatalog = "VyrQelCoatingError";
constexpr const char* kSpecificationType = "VyrQelCoatingLocalSpecification";
constexpr const char* kConnectors = "ConnectorList";

}  // namespace

VyrQelCoatingMeshMethods::VyrQelCoatingMeshMethods(VyrIQelMeshPart* coatingPart, VyrQelListOfMeshPart* supportParts,
                                                   int globalType)
    : _coatingPart(coatingPart),
      _supportParts(supportParts),
      _globalType(globalType)
{
  // Without both parts, or without a mesh, construction stops early and no support element is
  // collected.
  if (!coatingPart || !supportParts)
    return;
  _mesh = coatingPart->GetMesh();
  if (!_mesh)
    return;
  // Balanced by the Release in the destructor, which keeps the mesh alive as long as this object.
  _mesh->AddRef();
  if (FAILED(_mesh->CreateDomain(coatingPart, _meshDomain)))
    _meshDomain = nullptr;
  std::vector<VyrIQelMeshPart*> parts(supportParts->begin(), supportParts->end());
  VyrQelMeshPartServicesPrivate::GetElements(parts, _supportElements);
  _supportCount = static_cast<int>(_supportElements.size());
}

VyrQelCoatingMeshMethods::~VyrQelCoatingMeshMethods()
{
  if (_meshDomain)
    _meshDomain->Release();
  if (_mesh)
    _mesh->Release();
}

// An index outside the table, such as the -1 of a failed lookup, gives null, so callers can pass a
// lookup result unchecked.
VyrQelElement* VyrQelCoatingMeshMethods::GetCreatedElement(int index) const
{
  return index >= 0 && index < _createdCapacity ? _createdElements[static_cast<std::size_t>(index)] : nullptr;
}

void VyrQelCoatingMeshMethods::CreateElementsTab(int count)
{
  // A count of 0 leaves the table empty, and SetCreatedElement then stores nothing.
  if (count == 0)
    return;
  _createdElements.assign(static_cast<std::size_t>(std::max(count, 0)), nullptr);
  _createdCapacity = static_cast<int>(_createdElements.size());
}

void VyrQelCoatingMeshMethods::CreateHashTab(int size, int step)
{
  _geometrySet = std::make_unique<VyrQelHashPTab>(4 * size, step);
}

void VyrQelCoatingMeshMethods::SetCreatedElement(VyrQelElement* element, int index)
{
  if (_createdElements.empty() || !element || index < 0)
    return;
  if (index >= _createdCapacity)
  {
    // Grows by half the old capacity beyond what is needed, so that a run of rising indices does
    // not resize each time: index 10 with a capacity of 10 gives 10 + 1 + 5 = 16.
    _createdCapacity = index + 1 + _createdCapacity / 2;
    _createdElements.resize(static_cast<std::size_t>(_createdCapacity), nullptr);
  }
  _createdElements[static_cast<std::size_t>(index)] = element;
}

// Returns the number of specifications, 0 when there are none to read, or the negative E_FAIL when
// the mesh gives no access; callers should test for less than 1.
int VyrQelCoatingMeshMethods::GetAllLocalSpecs(VyrListValVyrBaseUnknown_var& specifications)
{
  if (!_coatingPart)
    return 0;
  const VyrIQelLocalSpecificationAccess_var access(_coatingPart->GetComponent("Mesh"));
  if (!access)
    return E_FAIL;
  if (FAILED(access->GetSpecifications(kSpecificationType, specifications)))
    return 0;
  return specifications.Size();
}

int VyrQelCoatingMeshMethods::GetLocalSpecMode(VyrIQelLocalSpecification* specification)
{
  if (!specification)
    return -1;
  int type = 0;  // an unreadable attribute is no valid type
  specification->GetAttribute("LocalExtractionType", type);
  return type == 1 || type == 2 ? type : -1;
}

// Appends to cells and paths in step, so paths[i] is the support of cells[i]. A support with three
// cells is appended three times. The lists are not cleared first, and the same cell can occur more
// than once.
int VyrQelCoatingMeshMethods::GetGeometryFromSpec(VyrIQelLocalSpecification* specification, VyrListPtrVyrCell& cells,
                                                  VyrQelListOfPath& paths, int dimension)
{
  VyrQelListOfPath connectors;
  if (!specification || FAILED(specification->GetSupports(kConnectors, connectors)) || connectors.IsEmpty())
    return 0;
  for (VyrQelPath* connector : connectors)
  {
    if (!connector)
      continue;
    VyrQelPathServices::SetContext(connector, 0, dimension == 1 ? 2 : 4);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(connector, supports);
    for (VyrQelPath* support : supports)
    {
      VyrListPtrVyrCell found;
      if (!support || FAILED(VyrQelPathServices::GetCellsOfSupport(support, found, nullptr, dimension, 1, 0, 0)))
        continue;
      for (VyrCell* cell : found)
        if (cell)
        {
          cells.Append(cell);
          paths.Append(support);
        }
    }
  }
  return cells.Size();
}

void VyrQelCoatingMeshMethods::GetGroupsFromSpec(VyrIQelLocalSpecification* specification, int& count,
                                                 std::vector<VyrIQelGroup*>& groups)
{
  count = 0;
  groups.clear();
  VyrQelListOfPath connectors;
  if (!specification || FAILED(specification->GetSupports(kConnectors, connectors)))
    return;
  for (VyrQelPath* connector : connectors)
  {
    VyrBaseUnknown* object = connector ? connector->GetLastObject() : nullptr;
    VyrIQelGroup* group = nullptr;
    // A successful QueryInterface adds a reference, so the caller must release each group it
    // receives.
    if (object && SUCCEEDED(object->QueryInterface(IID_VyrIQelGroup, reinterpret_cast<void**>(&group))) && group)
      groups.push_back(group);
  }
  count = static_cast<int>(groups.size());
}

// Asks one object for two interfaces: walker reads the existing associations, links adds new ones.
// Both are required.
HRESULT VyrQelCoatingMeshMethods::GetAssociativity(VyrIQelAssociativityPrivate_var& walker,
                                                   VyrIQelAssociativity_var& links) const
{
  VyrBaseUnknown* provided = _coatingPart ? _coatingPart->GetAssociativity() : nullptr;
  walker = VyrIQelAssociativityPrivate_var(provided);
  links = VyrIQelAssociativity_var(provided);
  if (!walker || !links)
    return VYR_FAIL("the coating part gives no associativity to walk and link");
  return S_OK;
}

void VyrQelCoatingMeshMethods::ReportError(const char* key)
{
  VyrQelError::ReportError(key, kCatalog, _coatingPart, 2);
  // The count is not reset here, so one report is enough to block a derived class that checks it
  // before running.
  ++_errors;
}

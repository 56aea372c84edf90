// The frame of interactive mesh editing: the editing studio of a mesh part or of picked entities,
// its meshing method, the mesh support around an edit, the end of an editing sequence and the check
// of the studio's criteria against the mesh part's.
#include "VyrQelStMeshEditingServices.h"

#include "VyrHandle.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelStudioSupportManager.h"
#include "VyrObject.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelMeshServices.h"
#include "VyrQelNode.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessSupport.h"
#include "VyrSwitch.h"
#include "VyrUnicodeString.h"

#include <cstring>
#include <new>
#include <string_view>

using namespace VyrQelStMeshEditing;

namespace
{
constexpr const char* kEditingStudio = "VyrQelStudioMeshEdit";
constexpr const char* kDebugMesher = "VyrQelDebugEditionMesher";
constexpr const char* kTriaSpec = "VyrQelStudioFrontTriaSpecObj";
constexpr const char* kQuadSpec = "VyrQelStudioFrontQuadSpecObj";
constexpr const char* kQuadOnlySpec = "VyrQelStudioFrontQuadOnlySpecObj";
constexpr const char* kQuadSplitSpec = "VyrQelStudioFrontQuadSplitSpecObj";
constexpr const char* kMappedFreeSpec = "VyrQelStudioMappedFreeSpecObj";
constexpr const char* kBestMeshTriaSpec = "VyrQelStBestMeshSpecTriaObj";
constexpr const char* kBestMeshSpec = "VyrQelStBestMeshSpecObj";
constexpr double kTriaMinRatio = 0.1;  // minimum size over size, triangles only
constexpr double kQuadMinRatio = 0.5;
constexpr double kMaxRatio = 2.0;
constexpr int kFreeNodePartitionDimension = 3;
constexpr int kCheckSurface = 2;
constexpr int kCheckAll = 3;
constexpr int kMeshed = 4;
constexpr int kCriteriaThresholds = 6;
// Thresholds puts two limits before the optional values, so index 3 is Optional[1] of the record.
constexpr int kComparedThreshold = 3;  // the fourth

const VyrSwitch& ShowTessellation()
{
  // The switch is made on the first call and then shared by the callers in this file.
  static const VyrSwitch showTess("VyrQelShowTess");
  return showTess;
}

VyrQelStudioOfMesh* OfMesh(VyrIQelStudio* studio)
{
  return studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
}

// The kind of element an editing studio accepts, and what it tells of the order and the mesh kind.
enum class ElementKind { Linear, Quadratic, Other };

// The quadrangle flag is written on all paths, so it never keeps an earlier value. A missing
// element or connectivity counts as Other, which makes the caller refuse the edit.
ElementKind KindOf(const VyrQelElement* element, bool& quadrangle)
{
  quadrangle = false;
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  if (!connectivity)
    return ElementKind::Other;
  const std::string_view name = connectivity->GetName();
  quadrangle = name == "QD4" || name == "QD8";
  if (name == "TR3" || name == "QD4")
    return ElementKind::Linear;
  if (name == "TR6" || name == "QD8")
    return ElementKind::Quadratic;
  return ElementKind::Other;
}

// One element seen by the analysis; false stops the scan (the mesh part cannot be edited).
bool Examine(const VyrQelElement* element, int& order, VyrQelStMesherType& kind)
{
  bool quadrangle = false;
  switch (KindOf(element, quadrangle))
  {
  case ElementKind::Linear:
    order = 1;
    break;
  case ElementKind::Quadratic:
    if (!order)
      order = 2;
    break;
  case ElementKind::Other:
    return false;
  }
  if (quadrangle)
    kind = VyrQelStMesherTypeQuad;
  return true;
}

// The editing studio, from a bare component of its late type.
HRESULT CreateEditingStudio(VyrIQelStudio*& studio)
{
  studio = nullptr;
  auto* object = new (std::nothrow) VyrObject(kEditingStudio);
  if (!object)
    return E_OUTOFMEMORY;
  void* found = nullptr;
  if (FAILED(object->QueryInterface(IID_VyrIQelStudio, &found)))
    found = nullptr;
  // The reference from new is given up in both cases. After a successful query the interface keeps
  // the object alive; after a failed one this release drops the bare component.
  object->Release();
  studio = static_cast<VyrIQelStudio*>(found);
  return studio ? S_OK : E_FAIL;
}

// The mesh part's own mesh (or the studio's) becomes the studio's geometric support.
HRESULT AddMeshSupport(VyrIQelStudio* studio, VyrBaseUnknown* meshPartOrStudio)
{
  const HRESULT built = studio->BuildGeomSupport(meshPartOrStudio);
  // Other success codes are reduced to S_OK, so that callers see either a failure or plain
  // success.
  return FAILED(built) ? built : S_OK;
}

// A node whose position is not on the support is located there from its host node.
void LocateOnSupport(VyrQelTessSupport* support, VyrQelStNode* node, void* hostNode)
{
  VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
  if (!position || position->IsLocatedOnSupport() || !hostNode)
    return;
  // Positions of another class than the 2D point are left as they are.
  if (auto* point = dynamic_cast<VyrQel2DPointOnSupport*>(position))
    support->LocateOnSupport(hostNode, point);
}

HRESULT SetSizes(VyrIQelStSpec* spec, double size, double minimum)
{
  // If the first value is refused the second is not tried, so a failure can leave the spec with
  // its earlier minimum.
  VYR_TRY(spec->SetLocalSpecification("MeshSize", 1, &size));
  return spec->SetLocalSpecification("MinSize", 1, &minimum);
}

// Whether a spec is of a late type. One spec class serves several late types, so the class cannot
// tell them apart: the late type of the host object that the specification extends decides (its plain or
// "_Memory" name or the one with "Obj"), and only a spec without host asks its class.
bool IsSpecOfType(VyrIQelStSpec* spec, const char* lateType)
{
  const VyrBaseUnknown* implementation = spec->GetImpl() ? spec->GetImpl() : spec;
  const VyrBaseUnknown* host = implementation->GetExtendedObject();
  if (!host)
    return implementation->IsAKindOf(lateType);
  const std::string_view name = host->IsA() ? host->IsA() : "";
  const std::string_view wanted = lateType;
  if (name == wanted)
    return true;
  const std::string_view stem = wanted.ends_with("Obj") ? wanted.substr(0, wanted.size() - 3) : wanted;
  return name == stem || (name.starts_with(stem) && name.substr(stem.size()) == "_Memory");
}

// The late type name of a spec: its host object's, else its class's.
const char* LateTypeOf(VyrIQelStSpec* spec)
{
  const VyrBaseUnknown* implementation = spec->GetImpl() ? spec->GetImpl() : spec;
  const VyrBaseUnknown* host = implementation->GetExtendedObject();
  return host ? host->IsA() : implementation->IsA();
}

// Whether the default spec already meshes by the method.
bool MethodInPlace(VyrQelStSpecsManager* manager, VyrIQelStSpec* spec, VyrQelStMesherType method)
{
  const char* lateType = LateTypeOf(spec);
  const auto contains = [lateType](const char* text) { return lateType && std::strstr(lateType, text); };
  const auto kindOf = [spec](const char* name) { return IsSpecOfType(spec, name); };
  switch (method)
  {
  case VyrQelStMesherTypeTria:
    return kindOf(kTriaSpec);
  case VyrQelStMesherTypeQuad:
    return kindOf("VyrQelStudioFrontQuadNewSpecObj") || kindOf(kQuadSpec) || kindOf(kBestMeshSpec) ||
           kindOf("VyrQelStInstantMeshSpecObj") || kindOf("VyrQelStPlanyxSpecObj");
  case VyrQelStMesherTypeQuadOnly:
    return kindOf(kQuadOnlySpec);
  case VyrQelStMesherTypeQuadSplit:
    return kindOf(kQuadSplitSpec);
  case VyrQelStMesherTypeFront:
    return contains("Front");
  case VyrQelStMesherTypeMapFree:
  case VyrQelStMesherTypeMap:
  {
    // The mapped methods rest on two specs, a quadrangle front spec as default and the mapped free
    // spec as dedicated one with its mode switched on. If one part is absent the method is not in
    // place.
    VyrIQelStSpec* dedicated = manager->GetDedicatedSpec();
    return contains("FrontQuad") && manager->GetDedicatedMode() && dedicated &&
           IsSpecOfType(dedicated, kMappedFreeSpec);
  }
  case VyrQelStMesherTypeAuto:
    return contains("BestMesh");
  }
  // Reached for a method outside the cases above, which then counts as not in place; SpecTypeOf
  // gives null for it.
  return false;
}

// The default spec type of a method; null for a method outside the table.
const char* SpecTypeOf(VyrIQelStudio* studio, VyrQelStMesherType method)
{
  const bool simplex = studio->IsSimplexOnly() != 0;
  switch (method)
  {
  case VyrQelStMesherTypeTria:
    return kTriaSpec;
  case VyrQelStMesherTypeQuad:
  case VyrQelStMesherTypeMap:
    return kQuadSpec;
  case VyrQelStMesherTypeQuadOnly:
    return kQuadOnlySpec;
  case VyrQelStMesherTypeQuadSplit:
    return kQuadSplitSpec;
  case VyrQelStMesherTypeFront:
  case VyrQelStMesherTypeMapFree:
    return simplex ? kTriaSpec : kQuadSpec;
  case VyrQelStMesherTypeAuto:
    return simplex ? kBestMeshTriaSpec : kBestMeshSpec;
  }
  return nullptr;
}

void MakeFacePartitionsSimplexOnly(VyrIQelStudio* studio)
{
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  // Only face partitions are restricted; lines, vertices and volumes stay as they are.
  partitions.FilterDimension(2);
  for (VyrIQelStPartition* partition : partitions)
    partition->SetSimplexOnly(1);
}

// The six thresholds of a criterion's record, in the order of the record.
void Thresholds(const VyrQelCriterionRecord& record, double (&values)[kCriteriaThresholds])
{
  values[0] = record.FirstLimit;
  values[1] = record.SecondLimit;
  for (int i = 0; i < 4; ++i)
    values[2 + i] = record.Optional[i];
}

// The translation goes one way, from a name in the mesh part's set to the other name that the
// studio's set may use for it.
const char* EquivalentCriterion(std::string_view name)
{
  if (name == "MinLength")
    return "MinHeight";
  if (name == "Jacobian")
    return "GaussJacobian";
  return nullptr;
}

// The first criterion of the set named either way (no equivalent: by the name alone), with its
// record for the element kind.
const VyrQelCriterionRecord* FindRecord(const VyrIQelCriteriaSet* set, std::string_view name,
                                        const char* equivalent, const VyrIQelConnectivity* connectivity)
{
  // Criteria are numbered from 1, so the last index equals the count.
  for (int i = 1; i <= set->GetNumberOfCriteria(); ++i)
  {
    const VyrIQelCriterion* criterion = set->GetCriterion(i);
    if (!criterion || !criterion->GetName())
      continue;
    const std::string_view own = criterion->GetName();
    if (own != name && !(equivalent && own == equivalent))
      continue;
    const VyrQelCriterionRecord* record = nullptr;
    // A criterion with the right name but no record for this element kind does not end the search;
    // a later one that matches may have it.
    if (SUCCEEDED(set->GetRecord(criterion, connectivity, record)) && record)
      return record;
  }
  return nullptr;
}

// Whether the studio's set judges the element kind differently from the mesh part's set.
bool Differ(const VyrIQelCriteriaSet* part, const VyrIQelCriteriaSet* studio, const VyrIQelConnectivity* connectivity)
{
  for (int i = 1; i <= part->GetNumberOfCriteria(); ++i)
  {
    const VyrIQelCriterion* criterion = part->GetCriterion(i);
    const VyrQelCriterionRecord* partRecord = nullptr;
    // A criterion that the mesh part does not judge for this element kind cannot differ and is
    // passed over.
    if (!criterion || FAILED(part->GetRecord(criterion, connectivity, partRecord)) || !partRecord)
      continue;
    const std::string_view name = criterion->GetName() ? criterion->GetName() : "";
    const VyrQelCriterionRecord* studioRecord = FindRecord(studio, name, EquivalentCriterion(name), connectivity);
    // The mesh part judges by this criterion and the studio does not, which is a difference
    // without comparing numbers.
    if (!studioRecord)
      return true;
    double mine[kCriteriaThresholds];
    double theirs[kCriteriaThresholds];
    Thresholds(*partRecord, mine);
    Thresholds(*studioRecord, theirs);
    // The first and last thresholds tell in which direction the values get worse; equal ones count
    // as rising.
    const bool worseUpward = !(mine[0] > mine[kCriteriaThresholds - 1]);
    // Rising row: 4 in the mesh part against 5 in the studio is a difference, 4 against 3 is not.
    // Falling row: 0.4 against 0.3 is a difference, 0.4 against 0.5 is not. In both cases the
    // studio would let through what the mesh part's set already judges worse.
    if (worseUpward ? mine[kComparedThreshold] < theirs[kComparedThreshold]
                    : theirs[kComparedThreshold] < mine[kComparedThreshold])
      return true;
  }
  return false;
}

// Writes the studio's support into the debug mesher's part for display. That part must exist
// already; it is not created here.
HRESULT VisualizeTesselation(VyrIQelStudio* studio, VyrIQelMeshPart* part)
{
  if (!studio || !part)
    return E_INVALIDARG;
  VyrQelTessSupport* support = studio->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the studio has no geometric support");
  VyrIQelMeshPart* debug = part->GetMeshPartOfMesher(kDebugMesher);
  if (!debug)
    return VYR_FAIL("the mesh part has no debug mesher part");
  // Emptied first, so that the part shows this support and not the elements of an earlier call.
  debug->Clear(1);
  support->StoreAsMesh(debug);
  return S_OK;
}
}  // namespace

// Each row is an order of four nodes with the last one fixed. The node opposite to it is 1, 2 and
// 0 in turn, which covers the three different closed loops through four points when direction is
// ignored.
const int VyrQelStMeshEditingServices::NodeOrdering[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {2, 0, 1, 3}};

// Returns S_OK even when the elements cannot be edited, so callers have to look at the editable
// flag. With a list of entities its elements are examined and must belong to the part; without one
// the whole part is scanned.
HRESULT VyrQelStMeshEditingServices::AnalyseMP(VyrIQelMeshPart* part, VyrQelListOfFEEntities* entities,
                                               unsigned char& editable, int& elementOrder, VyrQelStMesherType& kind)
{
  editable = 1;
  elementOrder = 0;
  kind = VyrQelStMesherTypeTria;
  if (!part)
    return E_INVALIDARG;
  if (entities)
  {
    for (VyrQelFEEntities* set : *entities)
    {
      // Sets of nodes or other entities say nothing about order or kind and do not make the
      // selection unfit.
      if (!set || set->GetType() != VyrQelFEEntityType::Elements)
        continue;
      VyrQelElement* const* elements = set->GetElements();
      for (int i = 0; i < set->GetNumberOfEntities() && editable; ++i)
      {
        VyrIQelMeshPart* owner = elements[i] ? elements[i]->GetMeshPart() : nullptr;
        if (!owner || !owner->IsEqual(part) || !Examine(elements[i], elementOrder, kind))
          editable = 0;
      }
      if (!editable)
        break;
    }
  }
  else
  {
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
      if (!Examine(element, elementOrder, kind))
      {
        editable = 0;
        break;
      }
  }
  // The order stays 0 when no element was seen, as for an empty part or a list without element
  // sets; there is nothing to edit then.
  if (!elementOrder)
    editable = 0;
  return S_OK;
}

// Builds the studio in a handle and gives it out only at the end, so an early return leaves the
// caller's pointer null and the handle drops the unfinished studio. S_FALSE comes with a usable
// pointer: it tells that the partitions or the criteria could not be set up.
HRESULT VyrQelStMeshEditingServices::GetStudioFromMP(VyrIQelMeshPart* part, VyrIQelStudio*& studio,
                                                     unsigned char partitioning)
{
  studio = nullptr;
  if (!part)
    return E_INVALIDARG;
  unsigned char editable = 0;
  int order = 0;
  VyrQelStMesherType kind = VyrQelStMesherTypeTria;
  // The return code adds nothing here: the part is not null, and the editable flag carries the
  // answer.
  AnalyseMP(part, nullptr, editable, order, kind);
  if (!editable)
    return VYR_FAIL("the mesh part cannot be edited");

  VyrIQelStudio* made = nullptr;
  VYR_TRY(CreateEditingStudio(made));
  VyrHandle<VyrIQelStudio> editing;
  editing = made;  // the handle's own reference
  // Gives up the reference that CreateEditingStudio handed over; the handle's own one keeps the
  // studio from here on.
  made->Release();

  editing->Initialize(part, nullptr);
  // The support has to be there before the nodes are located on it further down.
  VYR_TRY(AddMeshSupport(editing, part));
  editing->SetElementOrder(order);
  if (ShowTessellation().IsOn())
    if (VyrIQelMeshPart* debug = part->GetMeshPartOfMesher(kDebugMesher))
      if (VyrQelTessSupport* support = editing->GetGeomSupport())
        support->StoreAsMesh(debug);

  VyrQelStudioOfMesh* ofMesh = OfMesh(editing);
  if (!ofMesh)
    return VYR_FAIL("the editing studio is not a studio of a mesh");
  VyrQelListOfMeshPart parts;
  parts.Append(part);
  VYR_TRY(VyrQelStudioOfMesh::ImportMeshParts(ofMesh, parts, nullptr, 0, -1, nullptr));

  VyrQelTessSupport* support = editing->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the editing studio has no geometric support");
  VyrIQelStPartition* freeNodes = nullptr;
  if (FAILED(ofMesh->CreateWorkPartition(kFreeNodePartitionDimension, freeNodes)) || !freeNodes)
    return VYR_FAIL("no partition for the free nodes could be made");

  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    // Nodes without an element are not reached through the elements of the part, so they are made
    // here in a partition of their own. This comes before the lookup below, which then finds them
    // like the others.
    if (node->GetNumberOfLinkedElements() == 0)
    {
      VyrQelStListOfObjects created;
      VyrQelNode* hosts[1] = {node};
      editing->CreateNodes(freeNodes, 1, hosts, created, nullptr, 0, 1, nullptr, 1);
    }
    LocateOnSupport(support, editing->FindStNode(static_cast<void*>(node)), node);
  }

  VyrIQelStPartitionManager* manager = editing->GetPartitionManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->SetMode(partitioning);
  // A failure to partition does not stop the build; it is remembered and reported as S_FALSE with
  // the studio.
  HRESULT result = FAILED(manager->CreatePartitions()) ? S_FALSE : S_OK;

  double size = 0.0;
  if (const HRESULT sized = VyrQelStudioOfMeshServices::ComputeSizes(editing, size); FAILED(sized))
    result = sized;
  // For a size of 10, a part of triangles gets a minimum of 1 and one with quadrangles a minimum
  // of 5; the maximum is 20 for both.
  const double minimum = (kind == VyrQelStMesherTypeTria ? kTriaMinRatio : kQuadMinRatio) * size;
  const double maximum = kMaxRatio * size;
  editing->SetMeshSizes(size, minimum, maximum);

  // A single quadrangle in the part is enough for the quadrangle spec. With triangles alone, the
  // face partitions are restricted as well, so that remeshing brings no quadrangles in.
  const char* specType = kQuadSpec;
  if (kind == VyrQelStMesherTypeTria)
  {
    MakeFacePartitionsSimplexOnly(editing);
    specType = kTriaSpec;
  }
  VyrQelStSpecsManager* specs = editing->GetSpecManager();
  VyrIQelStSpec* spec = nullptr;
  if (!specs || FAILED(specs->CreateSpec(specType, spec)) || !spec)
    return VYR_FAIL("no meshing specification could be made for the editing studio");
  SetSizes(spec, size, minimum);
  specs->SetDefaultSpec(spec);
  // The local reference ends once the manager has been given the spec; the pointer is not used
  // afterwards.
  spec->Release();

  if (FAILED(VyrQelStudioOfMeshServices::SetCriteria(editing, kind)))
    result = S_FALSE;
  editing->SetMinMeshSize(minimum);
  editing->SetMaxMeshSize(maximum);
  editing->FlagExternalObjects(1);
  editing->Check(kCheckSurface);
  // Undo is switched on after the import, the sizes and the check, so that these set-up steps come
  // before the user's first edit and not among the edits.
  editing->ActivateUndo();
  editing->OpenEdition();
  studio = editing;
  // The handle drops its reference at the return; this one belongs to the caller, who has to
  // release it.
  studio->AddRef();
  return result;
}

// Like GetStudioFromMP, but limited to the given elements. The support comes from the studio that
// already holds them, and the spec, sizes and criteria are left to InitializeStudio. The caller's
// pointer is set at the very end, so it stays null on failure.
HRESULT VyrQelStMeshEditingServices::GetStudioFromFEEntities(VyrIQelMeshPart* part, VyrQelListOfFEEntities* entities,
                                                             VyrIQelStudio*& studio)
{
  studio = nullptr;
  if (!part || !entities || entities->Size() == 0)
    return E_INVALIDARG;
  unsigned char editable = 0;
  int order = 0;
  VyrQelStMesherType kind = VyrQelStMesherTypeTria;
  if (FAILED(AnalyseMP(part, entities, editable, order, kind)) || !editable)
    return VYR_FAIL("the entities cannot be edited");

  VyrIQelStudio* made = nullptr;
  VYR_TRY(CreateEditingStudio(made));
  VyrHandle<VyrIQelStudio> editing;
  editing = made;
  made->Release();
  editing->Initialize(part, nullptr);
  editing->SetElementOrder(order);

  VyrQelStudioOfMesh* temporary = nullptr;
  if (FAILED(VyrQelStudioOfMeshServices::GetStudioFromFEEntities(entities, temporary)) || !temporary)
    return VYR_FAIL("no studio is found for the entities");
  // The result is held back instead of returned at once, because the temporary studio has to be
  // removed and released on failure too.
  HRESULT imported = AddMeshSupport(editing, temporary);
  if (SUCCEEDED(imported))
  {
    VyrQelStudioOfMesh* ofMesh = OfMesh(editing);
    // The import is tried only when the support was built; both failures leave through the same
    // check below.
    imported = ofMesh ? VyrQelStudioOfMesh::ImportFEEntities(ofMesh, *entities, nullptr, 0) : E_FAIL;
  }
  temporary->Remove();
  temporary->Release();
  VYR_TRY(imported);

  VyrQelTessSupport* support = editing->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the editing studio has no geometric support");
  for (VyrIQelStPartition* partition = editing->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(0); object; object = object->GetNext())
      LocateOnSupport(support, static_cast<VyrQelStNode*>(object), object->GetExported());

  VyrIQelStPartitionManager* manager = editing->GetPartitionManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->CreatePartitions();
  VYR_TRY(InitializeStudio(editing, kind));
  editing->FlagExternalObjects(1);
  editing->Check(kCheckAll);
  editing->ActivateUndo();
  editing->OpenEdition();
  studio = editing;
  studio->AddRef();
  return S_OK;
}

// Brings the studio to a meshing method: does nothing if the default spec fits already, else makes
// the spec, gives it the sizes, installs it and sets the criteria. The mapped methods get a
// second, dedicated spec on top.
HRESULT VyrQelStMeshEditingServices::InitializeStudio(VyrIQelStudio* studio, VyrQelStMesherType& method)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no spec manager");

  bool quadOnly = false;
  // The current spec has to be asked now, before a new default takes its place further down.
  if (VyrIQelStSpec* current = specs->GetDefaultSpec())
  {
    if (method >= VyrQelStMesherTypeFront)
      quadOnly = IsSpecOfType(current, kQuadOnlySpec) || IsSpecOfType(current, kQuadSplitSpec);
    if (MethodInPlace(specs, current, method))
      return S_OK;
  }

  const char* type = SpecTypeOf(studio, method);
  if (!type)
    return E_INVALIDARG;
  // The partitions are restricted before the spec is made, as in GetStudioFromMP.
  if (method == VyrQelStMesherTypeTria)
    MakeFacePartitionsSimplexOnly(studio);
  if ((method == VyrQelStMesherTypeQuadOnly || method == VyrQelStMesherTypeQuadSplit) && !quadOnly)
  {
    studio->SetSmooth1DMode(1);
    studio->SetMinimizeSimplex(1);
    // The two methods share the other settings and differ here: 1 for quadrangles only, 2 for the
    // split variant.
    studio->SetNoSimplex(method == VyrQelStMesherTypeQuadOnly ? 1 : 2);
  }

  VyrIQelStSpec* spec = nullptr;
  if (FAILED(specs->CreateSpec(type, spec)) || !spec)
    return VYR_FAIL("the mesher's spec cannot be created");
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  studio->GetMeshSizes(size, minimum, maximum);
  // Written as a negation so that a size that is not a number is computed anew, like zero or a
  // negative one.
  if (!(size > 0.0))
  {
    if (const HRESULT sized = VyrQelStudioOfMeshServices::ComputeSizes(studio, size); FAILED(sized))
    {
      // The spec has not been given to the manager yet, so its reference has to be released on
      // this way out.
      spec->Release();
      return sized;
    }
    minimum = kTriaMinRatio * size;
    studio->SetMeshSize(size);
    studio->SetMinMeshSize(minimum);
  }
  SetSizes(spec, size, minimum);
  specs->SetDefaultSpec(spec);
  spec->Release();

  // The default spec installed above stays; the mapped free spec is added beside it. MethodInPlace
  // later recognises the pair by the dedicated mode and spec set here.
  if (method == VyrQelStMesherTypeMapFree || method == VyrQelStMesherTypeMap)
  {
    VyrIQelStSpec* mapped = nullptr;
    if (FAILED(specs->CreateSpec(kMappedFreeSpec, mapped)) || !mapped)
      return VYR_FAIL("the mapped free spec cannot be created");
    // This spec takes its size under another name than the front specs, which is why SetSizes is
    // not used.
    mapped->SetLocalSpecification("SizeValue", 1, &size);
    specs->SetDedicatedSpec(mapped);
    specs->SetDedicatedMode(1);
    mapped->Release();
  }
  // A studio that came from one of the two quadrangle-only specs keeps the criteria it has.
  if (quadOnly)
    return S_OK;
  VYR_TRY(VyrQelStudioOfMeshServices::SetCriteria(studio, method));
  return S_OK;
}

// S_OK alone does not mean that a support was made: the switch may be off without force, or the
// studio may have no support manager. The built flag is set only after the new support is active,
// so callers should test that.
HRESULT VyrQelStMeshEditingServices::BuildMeshSupport(VyrIQelStudio* studio, unsigned char force, unsigned char& built)
{
  built = 0;
  if (!studio)
    return E_INVALIDARG;
  static const VyrSwitch meshAsSupport("VyrQelMeshAsSupport");
  if (!meshAsSupport.IsOn() && !force)
    return S_OK;
  VyrHandle<VyrIQelStudioSupportManager> manager(studio);
  if (!manager)
    return S_OK;
  VyrHandle<VyrIQelMeshPart> part(studio->GetBase());
  VYR_TRY(manager->Initialize(part));
  VYR_TRY(manager->SetActiveSupport(1));
  built = 1;
  // The picture for debugging has no influence on the result; its failure is passed over.
  if (ShowTessellation().IsOn())
    VisualizeTesselation(studio, part);
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::RemovedMeshSupport(VyrIQelStudio* studio)
{
  // A studio without a support manager has nothing to take away, which counts as success.
  if (VyrHandle<VyrIQelStudioSupportManager> manager(studio); manager)
    manager->Remove();
  return S_OK;
}

// Looks for the face partition that all objects have in common and falls back to a volume
// partition when there is none. S_OK can come with a null partition if the studio has no volume
// partition either, so callers test the pointer.
HRESULT VyrQelStMeshEditingServices::GetSupport(VyrIQelStudio* studio, VyrQelStListOfObjects& objects,
                                                VyrIQelStPartition*& partition)
{
  partition = nullptr;
  if (!studio || objects.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrIQelStPartition* first = objects[0] ? objects[0]->GetPartition() : nullptr;
  if (!first)
    return VYR_FAIL("the first object has no partition");

  VyrQelStListOfPartitions candidates;
  // Sons of a partition are those it bounds: a vertex leads to its lines and faces, a line to its
  // faces. Starting from the first object, the others can only narrow the choice.
  first->GetAllSons(candidates);
  for (int i = 1; i < objects.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* own = objects[i] ? objects[i]->GetPartition() : nullptr;
    VyrQelStListOfPartitions sons;
    if (own)
      own->GetAllSons(sons);
    // An object without a partition contributes an empty list, which leaves no candidate and leads
    // to the volume partition.
    candidates &= sons;
  }
  candidates.FilterDimension(2);

  VyrIQelStPartition* answer = nullptr;
  if (candidates.GetNumberOf() == 1)
    answer = candidates[0];
  else if (candidates.GetNumberOf() > 1)
  {
    for (VyrIQelStPartition* candidate : candidates)
    {
      // Nodes on a line between two faces fit both. The first candidate whose first face element
      // bounds no volume is preferred; only that one element is looked at. If none qualifies, the
      // first candidate is taken.
      VyrQelStObject* face = candidate->GetFirst(2);
      if (face && face->GetNbOfSons() == 0)
      {
        answer = candidate;
        break;
      }
    }
    if (!answer)
      answer = candidates[0];
  }
  for (int i = 0; answer && i < objects.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* own = objects[i] ? objects[i]->GetPartition() : nullptr;
    // The chosen face must be the object's own partition or be related to it by IsAnAncestor. One
    // object that fails clears the answer, which also ends the loop.
    if (own && own != answer && !answer->IsAnAncestor(own))
      answer = nullptr;
  }
  partition = answer ? answer : GetPartition3D(studio);
  return S_OK;
}

// Gives the first partition of dimension 3, or null if there is none.
VyrIQelStPartition* VyrQelStMeshEditingServices::GetPartition3D(VyrIQelStudio* studio)
{
  if (!studio)
    return nullptr;
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  partitions.FilterDimension(3);
  return partitions.GetNumberOf() ? partitions[0] : nullptr;
}

HRESULT VyrQelStMeshEditingServices::CloseMeshEditing(VyrIQelMeshPart* part, VyrIQelStudio* studio)
{
  if (!part || !studio)
    return E_INVALIDARG;
  // Free nodes go before the export, so that they are not written to the mesh. The mesh part is
  // updated last, when it holds the final state.
  VyrQelStDeleteFreeNodes(studio, 1);
  studio->Export(1);
  if (VyrHandle<VyrIQelMeshPartPrivate> editable(part); editable)
    editable->Update(1, 0, 0, 1);
  return S_OK;
}

// A difference is not a failure: the method returns S_OK and hands over a warning in error, which
// the caller then owns. A null error with S_OK means that no difference was found.
HRESULT VyrQelStMeshEditingServices::CheckCriteria(VyrIQelStudio* studio, VyrIQelMeshPart* part, VyrQelError*& error)
{
  error = nullptr;
  if (!studio || !part)
    return E_INVALIDARG;
  const VyrIQelCriteriaSet* partSet = VyrQelMeshServices::GetCriteriaSet(part->GetMesh());
  // The set meant for the user has precedence; the studio's general set serves when there is none.
  const VyrIQelCriteriaSet* studioSet = studio->GetCriteriaSetForUser();
  if (!studioSet)
    studioSet = studio->GetCriteriaSet();
  if (!partSet || !studioSet)
    return VYR_FAIL("the mesh or the studio has no criteria set");
  bool differ = false;
  // One differing element kind is enough, as the warning does not say which kind or criterion it
  // was.
  for (const char* kind : {"TR3", "QD4"})
  {
    const VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(kind);
    if (connectivity && Differ(partSet, studioSet, connectivity))
    {
      differ = true;
      break;
    }
  }
  if (!differ)
    return S_OK;
  error = new (std::nothrow) VyrQelError("MeshEditing_0030", kCatalog);
  if (!error)
    return E_OUTOFMEMORY;
  error->SetInformationOnErrorType(kWarning);
  return S_OK;
}

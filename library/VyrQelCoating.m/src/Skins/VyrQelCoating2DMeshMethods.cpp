/*
 * Covers free faces of support solids with skin elements built on the same nodes. Construction
 * prepares the skin types and checks the input; RunMeshMethod then applies the local
 * specifications, the global rule and the links to geometry, in that order. The passes share a
 * face table, in which the index of a face is also the slot of its skin among the created
 * elements. A face entered without a skin is therefore left bare by the global pass, and the last
 * step finds the skins again through the same indices.
 */
#include "VyrQelCoating2DMeshMethods.h"

#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelGroup.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelAssociativityServices.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGroupServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelWorkAccess.h"

#include <memory>

namespace
{

constexpr int kFacesPerElement = 4;  // the face table's first room, by support element
constexpr int kGeometriesPerSpecification = 5;
constexpr int kGeometrySetStep = 32;
constexpr int kHiddenFaces = 0;  // a face mask that hides nothing: the solid has no neighbour

enum GlobalType : int { kAllFree = 1, kLocalOnly = 2 };

}  // namespace

VyrQelCoating2DMeshMethods::VyrQelCoating2DMeshMethods(VyrIQelMeshPart* coatingPart,
                                                       VyrQelListOfMeshPart* supportParts, int globalType)
    : VyrQelCoatingMeshMethods(coatingPart, supportParts, globalType)
{
  Init();
}

// Defined here, where VyrQelWorkAccess is a complete type, as the deletion done by _work requires.
VyrQelCoating2DMeshMethods::~VyrQelCoating2DMeshMethods() = default;

void VyrQelCoating2DMeshMethods::Init()
{
  _tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  _qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  _tr6 = VyrQelConnectivityServices::GetConnectivity("TR6");
  _qd8 = VyrQelConnectivityServices::GetConnectivity("QD8");
  if (_mesh)
  {
    _work = std::make_unique<VyrQelWorkAccess>(_mesh, VyrQelElementWork);
    // The work value starts at 0; CreateElementFromFace sets it to 1 on a solid that gives a face.
    _work->InitializeAsInt(0);
  }
  // Errors found during construction are only counted and reported; RunMeshMethod refuses to start
  // when there are some.
  if (_globalType != kAllFree && _globalType != kLocalOnly)
    ReportError("CoatingERR_0005");
  if (_supportCount < 1)
    ReportError("CoatingERR_0002");
  // 100 support elements give room for 400 faces, while the table of skins starts at 100 and grows
  // in SetCreatedElement.
  _initialCapacity = kFacesPerElement * _supportCount;
  CreateElementsTab(_supportCount);
}

HRESULT VyrQelCoating2DMeshMethods::RunMeshMethod()
{
  if (_errors > 0)
    return E_FAIL;
  // The local pass first: the faces it enters, skinned or not, are not covered by the global pass.
  const HRESULT local = LocalSpecificationElementsCreation();
  const HRESULT global = GlobalSpecificationElementsCreation();
  if (FAILED(local) || FAILED(global))
    ReportError("CoatingERR_0003");
  // Runs even after a failed pass, so that skins already created still get their links to
  // geometry; the failure is returned afterwards.
  const HRESULT linked = SetAllAssociativities();
  return FAILED(local) || FAILED(global) || FAILED(linked) ? E_FAIL : S_OK;
}

// Handles specifications of type 1, whose faces are skinned, and type 2, whose faces are only
// entered in the table to keep the global pass off them. Geometry and groups go through
// _geometrySet, so each is used by one specification.
HRESULT VyrQelCoating2DMeshMethods::LocalSpecificationElementsCreation()
{
  VyrListValVyrBaseUnknown_var specifications;
  const int count = GetAllLocalSpecs(specifications);
  if (count < 1)
    return S_OK;
  // Must precede the loop, which enters geometry and groups in this set. Three specifications ask
  // for 15 geometries, which CreateHashTab turns into a size of 60.
  CreateHashTab(kGeometriesPerSpecification * count, kGeometrySetStep);

  int errors = 0;
  // The last listed specification wins a geometry or a group: take them from the end.
  for (int s = count; s >= 1; --s)
  {
    const VyrIQelLocalSpecification_var specification(specifications[s]);
    const int type = GetLocalSpecMode(specification.Get());
    if (type != 1 && type != 2)
      ++errors;

    VyrListPtrVyrCell cells;
    VyrQelListOfPath paths;
    GetGeometryFromSpec(specification.Get(), cells, paths, 2);
    VyrQelListOfPath facePaths;
    // Only geometry that is new to the set is kept. If specification 1 includes a face and
    // specification 2 excludes it, 2 is read first and enters it; 1 then finds it present, and the
    // face stays bare.
    for (int i = 1; i <= cells.Size(); ++i)
      if (_geometrySet->FindOrAdd(cells[i]) == 1)
        facePaths.Append(paths[i]);
    if ((type == 1 || type == 2) && facePaths.Size() > 0)
      ExtractMeshFromGeomFaces(facePaths.Size(), facePaths, type == 1);

    int groupCount = 0;
    std::vector<VyrIQelGroup*> groups;
    GetGroupsFromSpec(specification.Get(), groupCount, groups);
    for (VyrIQelGroup* group : groups)
    {
      if (_geometrySet->FindOrAdd(group) == 1)
      {
        VyrQelListOfFEEntities sets;
        std::vector<VyrQelFace> faces;
        if (SUCCEEDED(VyrQelGroupServices::GetFaces(group, sets)) && sets.Size() > 0)
          VyrQelAssociativityServices::AppendFaces(sets[1], faces);
        for (const VyrQelFace& face : faces)
        {
          VyrQelElement* element = face.GetElement();
          if (!element)
          {
            ++errors;
            continue;
          }
          const VyrIQelConnectivity* connectivity = element->GetConnectivity();
          // A group may hold faces of other parts, of elements that are not solids, or between two
          // solids; none of these is to be coated.
          if (!connectivity || connectivity->GetDimension() != 3 || !IsInSupport(element) ||
              !IsAFreeFace(element, face.GetLocalNumber()))
            continue;
          // Entered in every case, so that the global pass skips every face this local pass has seen.
          int index = -1;
          const int added = FindOrAddFace(element, face.GetLocalNumber(), index, true);
          if ((added == 1 || added == 2) && type == 1)
            CreateElementFromFace(element, face.GetLocalNumber(), index);
        }
      }
      // Gives back the reference taken in GetGroupsFromSpec, also for a group that was skipped as
      // already seen.
      group->Release();
    }
  }
  return errors > 0 ? VYR_FAIL("a coating specification has no valid extraction type or a face without element")
                    : S_OK;
}

// Finds the element faces linked to each geometric path and enters them in the face table; create
// also builds their skins. Without it the faces are merely reserved, which is how an exclusion
// works. A face without an element is counted and the rest are still processed, so the failure is
// returned at the end.
HRESULT VyrQelCoating2DMeshMethods::ExtractMeshFromGeomFaces(int count, const VyrQelListOfPath& paths, bool create)
{
  VyrBaseUnknown* associativity = _coatingPart ? _coatingPart->GetAssociativity() : nullptr;
  if (count < 1 || paths.IsEmpty() || !associativity)
    return VYR_FAIL("no geometric face to coat, or no associativity to find their element faces");
  int failures = 0;
  for (VyrQelPath* path : paths)
  {
    int found = 0;
    VyrQelFace* faces = nullptr;
    VyrQelAssociativityServices::GetFacesLinkedTo(associativity, path, found, faces, 0);
    // The array belongs to this method and is freed on each pass, also when a face is skipped.
    const std::unique_ptr<VyrQelFace[]> release(faces);
    for (int i = 0; i < found; ++i)
    {
      VyrQelElement* element = faces[i].GetElement();
      const int local = faces[i].GetLocalNumber();
      if (!element)
      {
        ++failures;
        continue;
      }
      // Skins cover solids: the element faces of shells that lie on the geometry are no solid's faces.
      const VyrIQelConnectivity* connectivity = element->GetConnectivity();
      if (!connectivity || connectivity->GetDimension() != 3 || !IsInSupport(element) || !IsAFreeFace(element, local))
        continue;
      int index = -1;
      const int added = FindOrAddFace(element, local, index, true);
      // 1 and 2 both stand for a newly entered face. One already in the table keeps the treatment
      // it got first, so two geometries that share an element face do not skin it twice.
      if ((added == 1 || added == 2) && create)
        CreateElementFromFace(element, local, index);
    }
  }
  return failures > 0 ? VYR_FAIL("an element face on the geometry has no element") : S_OK;
}

// Applies to the global type kAllFree alone; with kLocalOnly the local specifications decide
// everything and this pass succeeds without doing anything.
HRESULT VyrQelCoating2DMeshMethods::GlobalSpecificationElementsCreation()
{
  if (_globalType != kAllFree || _supportElements.empty())
    return S_OK;
  int failures = 0;
  for (VyrQelElement* element : _supportElements)
  {
    if (!element || element->GetFaceMask() == kHiddenFaces)
      continue;
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    // A missing connectivity ends the pass at once, whereas faces that fail are counted and the
    // loop goes on.
    if (!connectivity)
      return VYR_FAIL("a support element has no connectivity");
    for (int f = 0; f < connectivity->GetNumberOfFaces(); ++f)
    {
      if (!IsAFreeFace(element, f))
        continue;
      int index = -1;
      // A face already entered by the local pass gives 0 and is neither skinned nor counted as a
      // failure. A negative result means that the face could not be entered.
      const int added = FindOrAddFace(element, f, index, true);
      if (added < 0)
        ++failures;
      else if (added > 0 && FAILED(CreateElementFromFace(element, f, index)))
        ++failures;
    }
  }
  return failures > 0 ? VYR_FAIL("a free face could not be read or skinned") : S_OK;
}

// Builds one skin on the solid's own nodes, in the order the connectivity lists them for the face,
// so that skin and solid share their nodes. index must be the face's index in the face table,
// because the skin is stored under it for SetAllAssociativities.
HRESULT VyrQelCoating2DMeshMethods::CreateElementFromFace(VyrQelElement* element, int localFace, int index)
{
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  int count = 0;
  const int* local = nullptr;
  if (!connectivity || FAILED(connectivity->GetFaceNodes(localFace, count, local)) || count < 1)
    return VYR_FAIL("the face to skin has no nodes");
  // The node count alone selects the type: 3 gives TR3, 4 QD4, 6 TR6 and 8 QD8. Another count,
  // such as 9, is a failure.
  VyrIQelConnectivity* skinType = count == 3 ? _tr3 : count == 4 ? _qd4 : count == 6 ? _tr6 : count == 8 ? _qd8 : nullptr;
  if (!skinType || !_mesh || !_meshDomain)
    return VYR_FAIL("no skin element fits the face, or the coating part has no mesh domain");
  std::vector<VyrQelNode*> nodes;
  for (int k = 0; k < count; ++k)
    nodes.push_back(element->GetNode(local[k]));
  VyrQelElement* skin = nullptr;
  const HRESULT created = _mesh->CreateElement(_meshDomain, skinType, count, nodes.data(), skin);
  if (SUCCEEDED(created))
    SetCreatedElement(skin, index);
  if (_work)
    _work->SetWork(element, 1);
  return created;
}

// Compares the part that owns the element with each support part. The associativity and the groups
// can name elements from elsewhere in the mesh, so the callers filter with this test.
bool VyrQelCoating2DMeshMethods::IsInSupport(const VyrQelElement* element) const
{
  const VyrQelMeshDomain* domain = element ? element->GetMeshDomain() : nullptr;
  const VyrIQelMeshPart* part = domain ? domain->GetMeshPart() : nullptr;
  if (!part || !_supportParts)
    return false;
  for (const VyrIQelMeshPart* support : *_supportParts)
    if (support && support->IsEqual(part))
      return true;
  return false;
}

bool VyrQelCoating2DMeshMethods::IsAFreeFace(const VyrQelElement* element, int localFace)
{
  // Bit n of the mask is set when face n is hidden. With mask 5, binary 101, faces 0 and 2 are
  // hidden and face 1 is free, since 5 >> 1 is 2 and its lowest bit is 0. Face numbers outside 0
  // to 7 count as not free.
  return element && localFace >= 0 && localFace < 8 && !((element->GetFaceMask() >> localFace) & 1U);
}

// Lists the table indices of the faces that meet at an edge of a solid. The lookup adds nothing,
// so a face that no pass has entered is left out. An index can belong to a face without a skin,
// for which GetCreatedElement gives null.
int VyrQelCoating2DMeshMethods::GetFacesFromEdge(VyrQelElement* element, int localEdge, std::vector<int>& indices)
{
  indices.clear();
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  int count = 0;
  const int* faces = nullptr;
  if (!connectivity || localEdge < 0 || connectivity->GetDimension() != 3 ||
      FAILED(connectivity->GetEdgeFaces(localEdge, count, faces)))
    return 0;
  for (int k = 0; k < count; ++k)
  {
    int index = -1;
    FindOrAddFace(element, faces[k], index, false);
    if (index >= 0)
      indices.push_back(index);
  }
  return static_cast<int>(indices.size());
}

// Finds which edge of the skin lies on the given edge of the solid, or -1. Both must have the same
// order, and the edges match when their end nodes are the same, in either direction.
int VyrQelCoating2DMeshMethods::GetEdgeNumberInNewElement(const VyrQelElement* solid, int localEdge,
                                                          const VyrQelElement* skin)
{
  const VyrIQelConnectivity* solidType = solid ? solid->GetConnectivity() : nullptr;
  const VyrIQelConnectivity* skinType = skin ? skin->GetConnectivity() : nullptr;
  if (!solidType || !skinType || solidType->GetDimension() != 3 || skinType->GetDimension() != 2 ||
      solidType->GetOrder() != skinType->GetOrder())
    return -1;
  int count = 0;
  const int* local = nullptr;
  if (FAILED(solidType->GetEdgeNodes(localEdge, count, local)) || count < 2)
    return -1;
  const VyrQelNode* a = solid->GetNode(local[0]);
  // The first and last listed nodes are taken as the ends, so the middle one of a three-node edge
  // is not compared.
  const VyrQelNode* b = solid->GetNode(local[count - 1]);
  for (int e = 0; e < skinType->GetNumberOfEdges(); ++e)
  {
    if (FAILED(skinType->GetEdgeNodes(e, count, local)) || count < 2)
      continue;
    const VyrQelNode* c = skin->GetNode(local[0]);
    const VyrQelNode* d = skin->GetNode(local[count - 1]);
    if ((a == c && b == d) || (a == d && b == c))
      return e;
  }
  return -1;
}

// Gives the skins the geometry of the faces and edges they cover. It has to follow the creation
// passes, since it only looks up skins that already exist.
HRESULT VyrQelCoating2DMeshMethods::SetAllAssociativities()
{
  VyrIQelAssociativityPrivate_var walker;
  VyrIQelAssociativity_var links;
  VYR_TRY(GetAssociativity(walker, links));

  VyrQelHashPTab linked(_createdCapacity);  // a skin goes with the first geometry that lists its face
  int identifier = 0;
  for (int index = 0;; ++index)
  {
    VyrQelListOfFEEntities association;
    // The walk has no count to rely on: it asks for rising indices until -1 is returned.
    if (walker->GetAssociation(index, association, identifier) == -1)
      break;
    std::vector<VyrQelFace> faces;
    std::vector<VyrQelEdge> edges;
    for (const VyrQelFEEntities* set : association)
    {
      VyrQelAssociativityServices::AppendFaces(set, faces);
      VyrQelAssociativityServices::AppendEdges(set, edges);
    }
    for (const VyrQelFace& face : faces)
    {
      int slot = -1;
      FindOrAddFace(face.GetElement(), face.GetLocalNumber(), slot, false);
      VyrQelElement* skin = GetCreatedElement(slot);
      // Where two geometries list the same face, the second finds the skin already in the set and
      // adds no link.
      if (skin && linked.FindOrAdd(skin) == 1)
        links->AssociateElements(identifier, 1, &skin);
    }
    std::vector<int> slots;
    for (const VyrQelEdge& edge : edges)
    {
      // A solid's edge lies between two of its faces, so it can lead to two skins, and each gets
      // its own edge linked. Unlike faces, edges are not held to the first geometry that lists
      // them.
      GetFacesFromEdge(edge.GetElement(), edge.GetLocalNumber(), slots);
      for (const int slot : slots)
      {
        VyrQelElement* skin = GetCreatedElement(slot);
        const int local = skin ? GetEdgeNumberInNewElement(edge.GetElement(), edge.GetLocalNumber(), skin) : -1;
        if (local < 0)
          continue;
        const VyrQelEdge skinEdge(skin, local);
        links->AssociateEdges(identifier, 1, &skinEdge);
      }
    }
  }
  return S_OK;
}

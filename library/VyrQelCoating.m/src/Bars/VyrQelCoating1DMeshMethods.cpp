/*
 * Puts bars on the edges of the support shells in passes that communicate through hash tables
 * keyed by an edge's two end nodes. The constructor makes the tables, and RunMeshMethod then fills
 * the included and excluded tables from the local specifications and the marked table from the
 * global type. Extract walks the shell edges, lets ProcessEdge decide from those tables, and
 * creates the bars. An edge's index in the coated table is also its bar's slot in
 * `_createdElements`, which is how the last pass finds the bar to link to a geometry. Errors are
 * counted along the way and decide the final result.
 */
#include "VyrQelCoating1DMeshMethods.h"

#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelGroup.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrMallocPtr.h"
#include "VyrQelAssociativityServices.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGroupServices.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshCaptureServices.h"
#include "VyrQelWorkAccess.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// With 100 support elements each table gets room for 400 edges.
constexpr int kTablesPerElement = 4;      // room in each edge table, by support element
constexpr double kConstrainedTolerance = 0.1;  // of the search for edges on geometric edges
constexpr int kGeometriesPerSpecification = 5;
constexpr int kGeometrySetStep = 32;

enum GlobalType : int { kAll = 1, kFree = 2, kInner = 3, kConstrained = 4, kUnconstrained = 5, kNone = 6 };

}  // namespace

VyrQelCoating1DMeshMethods::VyrQelCoating1DMeshMethods(VyrIQelMeshPart* coatingPart,
                                                       VyrQelListOfMeshPart* supportParts, int globalType)
    : VyrQelCoatingMeshMethods(coatingPart, supportParts, globalType)
{
  Init();
}

VyrQelCoating1DMeshMethods::~VyrQelCoating1DMeshMethods() = default;

// Null also for a valid index when Init stopped before making the tables.
VyrQelHashBPTab* VyrQelCoating1DMeshMethods::GetBTable(int index) const
{
  return index >= 0 && index < kTables ? _tables[index].get() : nullptr;
}

void VyrQelCoating1DMeshMethods::Init()
{
  _bar = VyrQelConnectivityServices::GetConnectivity("BAR");
  _bar3 = VyrQelConnectivityServices::GetConnectivity("BAR3");
  // A bad type does not stop the setup, but the error it counts makes RunMeshMethod refuse to
  // start.
  if (_globalType < kAll || _globalType > kNone)
    ReportError("CoatingERR_0005");
  // The tables stay null on this path, so nothing that uses them may run afterwards; the error
  // count ensures that in RunMeshMethod.
  if (_supportCount < 1)
  {
    ReportError("CoatingERR_0002");
    return;
  }
  const int room = kTablesPerElement * _supportCount;
  for (auto& table : _tables)
    table = std::make_unique<VyrQelHashBPTab>(room);
  // One orientation per place in the oriented table; 0 means that no direction is prescribed.
  _orientations.assign(static_cast<std::size_t>(room), 0);
  CreateElementsTab(_supportCount);
}

HRESULT VyrQelCoating1DMeshMethods::RunMeshMethod()
{
  // Errors from construction end the run here, before a pass can touch tables that were never
  // made.
  if (_errors > 0)
    return E_FAIL;
  // The order matters: Extract reads the tables that the two specification passes fill, and the
  // associativity pass needs the bars that Extract made. A failed pass is reported but does not
  // stop the later ones, so one run can report several errors.
  if (FAILED(ComputeLocalSpecification()))
    ReportError("CoatingERR_0001");
  if (FAILED(ComputeGlobalSpecification()))
    ReportError("CoatingERR_0003");
  if (FAILED(Extract()))
    ReportError("CoatingERR_0003");
  if (FAILED(SetAllAssociativities()))
    ReportError("CoatingERR_0006");
  return _errors > 0 ? E_FAIL : S_OK;
}

HRESULT VyrQelCoating1DMeshMethods::ComputeGlobalSpecification()
{
  // Types 1 and 6 need no marked edges, since ProcessEdge decides them by the type alone.
  switch (_globalType)
  {
  case kFree:
  case kInner:
    return HashInternalMeshEdges();
  case kConstrained:
  case kUnconstrained:
    return HashConstrainedMeshEdges();
  default:
    return S_OK;
  }
}

// Gives -1 without an element or connectivity, so callers that test for 2 pass over such an
// element.
int VyrQelCoating1DMeshMethods::GetDimension(const VyrQelElement* element)
{
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  return connectivity ? connectivity->GetDimension() : -1;
}

int VyrQelCoating1DMeshMethods::GetNumberOfEdges(const VyrQelElement* element)
{
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  return connectivity ? connectivity->GetNumberOfEdges() : 0;
}

int VyrQelCoating1DMeshMethods::GetNodes(const VyrQelElement* element, int localEdge, VyrQelNode* nodes[3])
{
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  int count = 0;
  const int* local = nullptr;
  if (!connectivity || FAILED(connectivity->GetEdgeNodes(localEdge, count, local)) || count < 2)
    return 0;
  // The connectivity lists an edge first corner, mid-side node, last corner; bars take both ends first.
  nodes[0] = element->GetNode(local[0]);
  // With three local nodes, entries 0 and 2 are the ends and entry 1 the middle, so the result is
  // filled in the order 0, 2, 1.
  nodes[1] = element->GetNode(local[count - 1]);
  if (count == 2)
    return 1;
  nodes[2] = element->GetNode(local[1]);
  return 2;
}

void VyrQelCoating1DMeshMethods::AddShellEdges(int count, const VyrQelEdge* edges, VyrQelHashBPTab& table)
{
  // The test on `edges` covers an empty vector, whose data pointer may be null.
  for (int i = 0; i < count && edges; ++i)
  {
    VyrQelNode* nodes[3] = {nullptr, nullptr, nullptr};
    if (GetDimension(edges[i].GetElement()) == 2 && GetNodes(edges[i].GetElement(), edges[i].GetLocalNumber(), nodes))
      table.FindOrAdd(nodes[0], nodes[1]);
  }
}

// Serves both the free and the inner type: it marks the inner edges, and ProcessEdge takes the
// unmarked or the marked ones.
HRESULT VyrQelCoating1DMeshMethods::HashInternalMeshEdges()
{
  int failures = 0;
  for (VyrQelElement* element : _supportElements)
  {
    if (!element)
    {
      ++failures;
      continue;
    }
    if (GetDimension(element) != 2)
      continue;
    for (int e = 0; e < GetNumberOfEdges(element); ++e)
    {
      VyrQelNode* nodes[3] = {nullptr, nullptr, nullptr};
      if (!GetNodes(element, e, nodes))
      {
        ++failures;
        continue;
      }
      // FindOrAdd gives 1 for a new pair and 0 for a known one. An edge of three shells is seen as
      // new once and then known twice, yet it is marked once.
      if (_tables[kSeen]->FindOrAdd(nodes[0], nodes[1]) == 0)  // met a second time: an inner edge
        _tables[kMarked]->FindOrAdd(nodes[0], nodes[1]);
    }
  }
  return failures > 0 ? VYR_FAIL("a support element is null or has an edge without nodes") : S_OK;
}

// Serves types 4 and 5 alike by marking the associated edges; having none is a failure for both.
HRESULT VyrQelCoating1DMeshMethods::HashConstrainedMeshEdges()
{
  const std::vector<VyrIQelMeshPart*> sources(_supportParts->begin(), _supportParts->end());
  int count = 0;
  VyrQelEdge* edges = nullptr;
  const HRESULT found = VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(
      _coatingPart, kConstrainedTolerance, 0, nullptr, static_cast<int>(sources.size()), sources.data(), count,
      edges, 0);
  // Takes over the array before the result is checked, so it is freed on every return below.
  const VyrMallocPtr<VyrQelEdge[]> release(edges);
  if (FAILED(found))
    return found;
  if (count < 1)
    return VYR_FAIL("no support edge is associated with a geometric edge");
  for (int i = 0; i < count; ++i)
  {
    if (GetDimension(edges[i].GetElement()) != 2)
      continue;
    VyrQelNode* nodes[3] = {nullptr, nullptr, nullptr};
    if (!GetNodes(edges[i].GetElement(), edges[i].GetLocalNumber(), nodes))
      return VYR_FAIL("the nodes of a constrained edge cannot be taken");
    _tables[kMarked]->FindOrAdd(nodes[0], nodes[1]);
  }
  return S_OK;
}

HRESULT VyrQelCoating1DMeshMethods::ComputeLocalSpecification()
{
  VyrListValVyrBaseUnknown_var specifications;
  const int count = GetAllLocalSpecs(specifications);
  if (count < 1)
    return S_OK;
  CreateHashTab(kGeometriesPerSpecification * count, kGeometrySetStep);

  int errors = 0;
  // The last listed specification wins a geometry or a group: take them from the end.
  for (int s = count; s >= 1; --s)
  {
    const VyrIQelLocalSpecification_var specification(specifications[s]);
    const int type = GetLocalSpecMode(specification.Get());
    const bool valid = type == 1 || type == 2;
    // An invalid specification counts as an error but still claims its geometries and groups
    // below, so an earlier one cannot take them.
    if (!valid)
      ++errors;

    VyrListPtrVyrCell cells;
    VyrQelListOfPath paths;
    GetGeometryFromSpec(specification.Get(), cells, paths, 1);
    VyrListPtrVyrCell edges;
    VyrQelListOfPath edgePaths;
    // Cells and paths are filtered together, because they are matched by position.
    for (int i = 1; i <= cells.Size(); ++i)
      if (_geometrySet->FindOrAdd(cells[i]) == 1)
      {
        edges.Append(cells[i]);
        edgePaths.Append(paths[i]);
      }
    if (valid && edges.Size() > 0 && FAILED(HashLocalSpecMeshEdges(edges.Size(), edges, edgePaths, type)))
      ++errors;

    int groupCount = 0;
    std::vector<VyrIQelGroup*> groups;
    GetGroupsFromSpec(specification.Get(), groupCount, groups);
    for (VyrIQelGroup* group : groups)
    {
      // The claim comes before the test of `valid`, so that a group of an invalid specification is
      // claimed too.
      if (_geometrySet->FindOrAdd(group) == 1 && valid)
      {
        VyrQelListOfFEEntities sets;
        std::vector<VyrQelEdge> groupEdges;
        if (SUCCEEDED(VyrQelGroupServices::GetEdges(group, sets)) && sets.Size() > 0)
          VyrQelAssociativityServices::AppendEdges(sets[1], groupEdges);
        AddShellEdges(static_cast<int>(groupEdges.size()), groupEdges.data(),
                      *_tables[type == 1 ? kIncluded : kExcluded]);
      }
      // GetGroupsFromSpec handed over a reference for each group, so it is given back even when
      // the group was skipped.
      group->Release();
    }
  }
  return errors > 0 ? VYR_FAIL("a coating specification has no valid extraction type") : S_OK;
}

HRESULT VyrQelCoating1DMeshMethods::Extract()
{
  if (_supportElements.empty())
    return VYR_FAIL("there is no support element to coat");
  VyrQelWorkAccess work(_mesh, VyrQelElementWork);
  work.InitializeAsInt(0);
  int failures = 0;
  // A null element or an unreadable edge is counted and passed over, so the remaining edges still
  // get their bars.
  for (VyrQelElement* element : _supportElements)
  {
    if (!element)
    {
      ++failures;
      continue;
    }
    if (GetDimension(element) != 2)
      continue;
    for (int e = 0; e < GetNumberOfEdges(element); ++e)
    {
      VyrQelNode* nodes[3] = {nullptr, nullptr, nullptr};
      const int nodeCount = GetNodes(element, e, nodes);
      if (!nodeCount)
      {
        ++failures;
        continue;
      }
      const int processed = ProcessEdge(nodeCount, nodes);
      if (processed == 0)
        ++failures;
      else if (processed == 2)
        work.SetWork(element, 1);
    }
  }
  return failures > 0 ? VYR_FAIL("a support edge could not be coated") : S_OK;
}

int VyrQelCoating1DMeshMethods::ProcessEdge(int nodeCount, VyrQelNode* const* nodes)
{
  // Exclusion is tested first, so it wins when different geometries or groups put the same edge in
  // both tables.
  if (_tables[kExcluded]->IsIn(nodes[0], nodes[1]))
    return 1;
  if (!_tables[kIncluded]->IsIn(nodes[0], nodes[1]))
  {
    const bool marked = _tables[kMarked]->IsIn(nodes[0], nodes[1]);
    // "Marked" means inner for types 2 and 3, and associated with a geometric edge for types 4 and
    // 5. Type 6 matches no case, which leaves only the included edges.
    const bool coated = _globalType == kAll || ((_globalType == kFree || _globalType == kUnconstrained) && !marked) ||
                        ((_globalType == kInner || _globalType == kConstrained) && marked);
    if (!coated)
      return 1;
  }
  int index = -1;
  // Neighbouring shells bring the same edge again. Only the first visit enters it and creates a
  // bar; later visits return 2 at once.
  if (_tables[kCoated]->FindOrAdd(nodes[0], nodes[1], &index) != 1)
    return 2;
  return SUCCEEDED(CreateEdge(nodes, nodeCount, index)) ? 2 : 0;
}

HRESULT VyrQelCoating1DMeshMethods::CreateEdge(VyrQelNode* const* nodes, int nodeCount, int index)
{
  VyrQelNode* ordered[3] = {nodes[0], nodes[1], nodeCount == 2 ? nodes[2] : nullptr};
  const int oriented = _tables[kOriented]->Find(nodes[0], nodes[1]);
  // An entry without a stored orientation counts as 0 and leaves the element's own node order.
  const int orientation = oriented >= 0 && oriented < static_cast<int>(_orientations.size())
                              ? _orientations[static_cast<std::size_t>(oriented)]
                              : 0;
  if (orientation != 0)
  {
    const void* first = nullptr;
    const void* second = nullptr;
    // The table's pair may list the ends in the other order than `nodes`, and the orientation
    // refers to the table's order. For a stored pair A, B with +1, an edge arriving as B, A is
    // swapped to start at A; with -1 it keeps starting at B. The mid-side node stays last either
    // way.
    _tables[kOriented]->Get(oriented, first, second);
    const void* start = orientation > 0 ? first : second;
    if (ordered[0] != start)
      std::swap(ordered[0], ordered[1]);
  }
  VyrIQelConnectivity* connectivity = nodeCount == 1 ? _bar : _bar3;
  VyrQelElement* bar = nullptr;
  // nodeCount is the code from GetNodes, 1 or 2, so the bar has one node more: 2 for a linear
  // edge, 3 for a quadratic one.
  const HRESULT created = _mesh && _meshDomain ? _mesh->CreateElement(_meshDomain, connectivity, nodeCount + 1,
                                                                       ordered, bar)
                                               : VYR_FAIL("the coating part has no mesh domain");
  if (FAILED(created))
    return created;
  // Storing at the coated table's index keeps table and array in step, which SetAllAssociativities
  // relies on.
  SetCreatedElement(bar, index);
  return created;
}

HRESULT VyrQelCoating1DMeshMethods::SetAllAssociativities()
{
  VyrIQelAssociativityPrivate_var walker;
  VyrIQelAssociativity_var links;
  VYR_TRY(GetAssociativity(walker, links));

  // The geometries each bar is linked to already. A bar on an edge shared by many geometries keeps
  // them all: the record grows past its first ten identifiers.
  constexpr std::size_t kRecordRoom = 10;
  std::vector<std::vector<int>> records(_createdElements.size());
  for (auto& record : records)
    record.reserve(kRecordRoom);

  int identifier = 0;
  // The walk has no count beforehand; -1 from GetAssociation ends it.
  for (int index = 0;; ++index)
  {
    VyrQelListOfFEEntities association;
    if (walker->GetAssociation(index, association, identifier) == -1)
      break;
    std::vector<VyrQelEdge> edges;
    for (const VyrQelFEEntities* set : association)
      VyrQelAssociativityServices::AppendEdges(set, edges);
    for (const VyrQelEdge& edge : edges)
    {
      VyrQelNode* nodes[3] = {nullptr, nullptr, nullptr};
      if (GetDimension(edge.GetElement()) != 2 || !GetNodes(edge.GetElement(), edge.GetLocalNumber(), nodes))
        continue;
      // A negative slot means that the edge was not chosen for coating, so there is no bar to
      // link.
      const int slot = _tables[kCoated]->Find(nodes[0], nodes[1]);
      if (slot < 0 || slot >= static_cast<int>(records.size()))
        continue;
      std::vector<int>& record = records[static_cast<std::size_t>(slot)];
      // An edge between two shells can appear once for each of them in the same association. The
      // second time its identifier is already recorded, so the bar is not linked to that geometry
      // twice.
      if (std::find(record.begin(), record.end(), identifier) != record.end())
        continue;
      VyrQelElement* bar = _createdElements[static_cast<std::size_t>(slot)];
      // The slot is null when CreateEdge failed for this edge.
      if (bar)
        links->AssociateElements(identifier, 1, &bar);
      record.push_back(identifier);
    }
  }
  return S_OK;
}

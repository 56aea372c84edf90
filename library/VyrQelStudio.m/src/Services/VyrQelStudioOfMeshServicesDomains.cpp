// Domains of a work studio: one per connected group of selected main faces, holding copies of
// them; an empty one for a hole of the main mesh; an empty sub-domain of a main domain. Each is
// bounded by the contour partitions of its region and keeps its main domain as exported link.
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelList.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

namespace
{
// Slack on the box of a face group when free nodes are dealt out. A flat group can have a box
// without thickness, and rounding alone could then leave a node of its plane outside.
constexpr double kNodeBoxTolerance = 0.1;

// Specs of these kinds stay with the main studio: their mesh depends on more than the faces.
constexpr const char* kStayingSpecs[] = {"VyrQelStudioBoundaryLayerSpec", "VyrQelExternalCurveWeldLocalSpec",
                                         "VyrQelFlangeLocalSpec", "VyrQelFlangeLocalSpecObj",
                                         "VyrQelFlangeLocalSpec_Memory"};

// Gives -1 both for a null object and for one without partition, so a test such as "below 2" also
// accepts those, while a test for 0 accepts vertex partitions alone.
int DimensionOf(const VyrQelStObject* object)
{
  VyrIQelStPartition* partition = object ? object->GetPartition() : nullptr;
  return partition ? partition->GetDimension() : -1;
}

VyrIQelStudio* MainStudioOf(const VyrQelStObject* object)
{
  VyrIQelStPartition* partition = object ? object->GetPartition() : nullptr;
  return partition ? partition->GetStudio() : nullptr;
}

// One match in the table is enough. Such a spec is never handed over in the specs list; in the
// overload that sets faces apart, its selected faces also get domains of their own.
bool IsStayingKind(VyrIQelStSpec* spec)
{
  for (const char* kind : kStayingSpecs)
    if (spec->IsAKindOf(kind))
      return true;
  return false;
}

// The contents' objects all lie in the selection, and there is some.
bool ContentLiesIn(VyrIQelStSpec* spec, const VyrQelStListOfObjects& selection, VyrQelStListOfObjects& content)
{
  // The list is refilled here and keeps the full content even when the answer is false; the caller
  // goes on to read it in that case.
  content.Reset();
  spec->GetContent(content);
  if (content.GetNumberOf() == 0)
    return false;
  for (VyrQelStObject* object : content)
    if (!selection.IsIn(object))
      return false;
  return true;
}

// Sons are the objects built on this one, so dimension 2 asked of an edge gives the faces around
// it. Matches are appended, and what the list already held stays.
void Sons(const VyrQelStObject* object, int dimension, VyrQelStListOfObjects& list)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == dimension)
      list.Add(sons[i]);
}

// A vertex partition of the work studio on the main node, linked to the node's own partition when
// that is a vertex partition, else to `domain`.
HRESULT BuildVertex(VyrIQelStudio* work, VyrQelStNode* node, VyrIQelStPartition* domain, VyrIQelStPartition*& vertex)
{
  // The count is taken afresh at each call, because each vertex built before has raised it and the
  // new one is numbered from it.
  unsigned int counter = work->GetNumberOfPartitions(-1);
  VyrQelExtIStPartition0D* built = nullptr;
  VYR_TRY(VyrQelExtIStPartition0D::BuildPartition(work, node, built, &counter));
  if (!built)
    return E_FAIL;
  VyrIQelStPartition* own = node->GetPartition();
  // Later steps read this link to get from a boundary partition back to its source. A node inside
  // a face or on a curve has no vertex partition of its own, hence the fallback.
  built->SetExported(own && own->GetDimension() == 0 ? own : domain);
  vertex = built;
  return S_OK;
}

// A new face partition of the work studio on its fathers, numbered after the others.
HRESULT NewDomain(VyrIQelStudio* work, VyrQelStListOfPartitions& fathers, VyrRawCollint& orientations,
                  VyrIQelStPartition* main, VyrQelExtIStPartition2D*& domain)
{
  domain = new (std::nothrow) VyrQelExtIStPartition2D();
  if (!domain)
    return E_OUTOFMEMORY;
  // With 7 partitions present the new one gets tag 8. The count must be read before Initialize
  // ties the domain to the studio.
  domain->SetTag(work->GetNumberOfPartitions(-1) + 1);
  std::vector<VyrIQelStPartition*> list(fathers.begin(), fathers.end());
  // Fathers and orientations run in parallel, but the orientations count from 1: father 0 goes
  // with orientations[1]. Whoever adds a father must therefore append one orientation too, 0 for a
  // lone vertex.
  std::vector<int> signs;
  for (int i = 1; i <= orientations.Size(); ++i)
    signs.push_back(orientations[i]);
  domain->Initialize(work, static_cast<unsigned int>(list.size()), list.data(), signs.data());
  domain->Release();  // the work studio keeps it
  domain->SetExported(main);
  // The domain lies on the faces of its main domain, as a copy of the whole main domain does. Without
  // them every face of the support would be current while it is meshed: its boundary points would
  // keep their places on a neighbouring face, and its front could run on over the whole support.
  if (VyrQelTessGeometry* geometry = main ? main->GetGeometry() : nullptr)
    domain->SetGeometry(geometry);
  return S_OK;
}

// Shared exit for a domain that was made but does not pass its checks, so that each such case
// leaves the same trace line.
HRESULT FailedDomain()
{
  VyrQelTraceServices::_Print->TraPrint("Failed to create 2d partition !!!\n");
  return E_FAIL;
}

// The node contours of edges sorted into curves within the partition; a node met in two
// contours fails them.
HRESULT NodeContours(VyrIQelStudio* main, VyrQelStListOfObjects& edges, VyrIQelStPartition* partition,
                     VyrQelStListOfObjects& nodes, int& count, std::unique_ptr<int[]>& starts)
{
  // Works in two steps: the edges are put in curve order, then each curve is turned into its run
  // of nodes. Contour c occupies nodes[starts[c]] up to, but not including, nodes[starts[c + 1]],
  // so starts holds count + 1 entries.
  int curveCount = 0;
  int* curveStarts = nullptr;
  const HRESULT sorted = VyrQelStSortObjectsByCurves(main, edges, curveCount, curveStarts, partition);
  // The array is owned before the result is tested, so it is also freed when the sort fails after
  // allocating it. The same order is used for the other arrays received here.
  const std::unique_ptr<int[]> curves(curveStarts);
  VYR_TRY(sorted);
  int* nodeStarts = nullptr;
  const HRESULT contoured =
      VyrQelStComputeNodesContour(main, edges, curveCount, curveStarts, nodes, count, nodeStarts);
  starts.reset(nodeStarts);
  VYR_TRY(contoured);
  VyrQelStListOfObjects seen(nodes.GetNumberOf());
  int multiple = 0;
  for (int c = 0; c < count && starts; ++c)
  {
    // Repeats within one contour are dropped first, so a node listed twice by its own contour does
    // not count. With A B C A and C D E, the first gives A, B, C; then C is met again, multiple
    // becomes 1 and the call fails.
    VyrQelStListOfObjects own(8);
    for (int i = starts[c]; i < starts[c + 1]; ++i)
      own.FindOrAdd(nodes[i]);
    for (VyrQelStObject* node : own)
      if (seen.IsIn(node))
        ++multiple;
      else
        seen.Add(node);
  }
  if (multiple > 0)
  {
    VyrQelTraceServices::_Print->TraPrint("Invalid contour ( % d multiple nodes) !!!\n", multiple);
    return E_FAIL;
  }
  return S_OK;
}
}  // namespace

// Domains from faces ------------------------------------------------------------------------------

HRESULT VyrQelStudioOfMeshServices::FilterFaces(VyrIQelStudio* studio, VyrQelStListOfObjects& faces)
{
  // Removes faces that would put a boundary of the main mesh inside a new domain. Groups are
  // sorted first, since an edge matters only when faces on two of its sides fall into the same
  // group.
  if (!studio)
    return E_INVALIDARG;
  int groups = 0;
  int* starts = nullptr;
  // The faces are reordered by group and starts gives the limits: group g runs from starts[g] to
  // starts[g + 1] - 1.
  const HRESULT sorted = SortObjectsByDomains(studio, faces, groups, starts, 1, 1);
  const std::unique_ptr<int[]> release(starts);
  if (FAILED(sorted) || groups == 0 || !starts)
    return sorted;

  VyrQelStListOfObjects marked(16);
  for (int g = 0; g < groups; ++g)
  {
    VyrQelStListOfObjects group(starts[g + 1] - starts[g]);
    group.Add(faces, starts[g], starts[g + 1] - starts[g]);
    VyrIQelStPartition* domain = group[0]->GetPartition();
    // A group with as many faces as its partition is taken as the complete domain and left alone.
    if (!domain || group.GetNumberOf() == domain->GetNumberOf(VyrQelStTypeFace))
      continue;
    VyrQelStListOfObjects edges(group.GetNumberOf() * 2);
    for (VyrQelStObject* face : group)
    {
      VyrQelStListOfObjects own(4);
      face->GetEdges(own);
      // Edges lying inside a face partition have dimension 2 and are passed over; what remains
      // lies on curves or vertices of the main studio.
      for (VyrQelStObject* edge : own)
        if (edge && DimensionOf(edge) < 2)
          edges.FindOrAdd(edge);
    }
    for (VyrQelStObject* edge : edges)
    {
      VyrQelStListOfObjects around(4);
      Sons(edge, 2, around);
      VyrQelStListOfObjects inGroup(4);
      for (VyrQelStObject* face : around)
        if (group.IsIn(face))
          inGroup.Add(face);
      // If faces F1 and F2 of one group meet at such an edge, both are marked. With one of them
      // outside the group, the edge is an ordinary border and nothing is marked.
      if (inGroup.GetNumberOf() >= 2)
        marked.Add(inGroup);
    }
  }
  // Faces are removed after the loop over the groups, because starts holds positions in the list
  // and an earlier removal would shift them. A face next to two such edges was marked twice, hence
  // the duplicates.
  marked.RemoveDuplicates();
  for (VyrQelStObject* face : marked)
    faces.Remove(face);
  if (marked.GetNumberOf() > 0)
    VyrQelTraceServices::_Print->TraPrint("%d faces ignored !!!\n", marked.GetNumberOf());
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::BuildDomains(VyrIQelStudio* work, VyrQelStListOfObjects& faces,
                                                 VyrQelStListOfObjects& nodes)
{
  if (!work || faces.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrIQelStudio* main = MainStudioOf(faces[0]);
  if (!main)
    return VYR_FAIL("the faces belong to no main studio");
  // Filtering comes before the sort: taking faces away can split a group in two, and the sort then
  // sees the groups as they really are.
  VYR_TRY(FilterFaces(main, faces));
  int groups = 0;
  int* starts = nullptr;
  const HRESULT sorted = SortObjectsByDomains(main, faces, groups, starts, 1, 1);
  const std::unique_ptr<int[]> release(starts);
  // With no group left nothing is built, and the result of the sort is handed back as it is.
  if (FAILED(sorted) || groups == 0 || !starts)
    return sorted;
  VyrQelStListOfPartitions built;
  return BuildDomains(work, faces, nodes, groups, starts, built);
}

// Also decides which specs may go along. On return, specs holds those that follow and partitions
// the new domains of the faces set apart; domains of the other faces are built too but not listed.
// The faces come back filtered and in group order.
HRESULT VyrQelStudioOfMeshServices::BuildDomains(VyrIQelStudio* work, VyrQelStListOfObjects& faces,
                                                 VyrQelStListOfObjects& nodes, VyrQelStListOfPartitions& partitions,
                                                 VyrQelList<VyrIQelStSpec>& specs)
{
  if (!work || faces.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrIQelStudio* main = MainStudioOf(faces[0]);
  if (!main)
    return VYR_FAIL("the faces belong to no main studio");
  VYR_TRY(FilterFaces(main, faces));

  // The partitions with an active spec among those of the faces and of their nodes.
  VyrQelStListOfPartitions candidates;
  // Holds the faces together with their edges and nodes, so that the content of a spec can be
  // tested whatever its dimension.
  VyrQelStListOfObjects selection(faces.GetNumberOf() * 4);
  for (VyrQelStObject* face : faces)
  {
    if (face->GetPartition()->GetActiveSpec())
      candidates.FindOrAdd(face->GetPartition());
    VyrQelStListOfObjects own(4);
    face->GetComposition(own);
    for (VyrQelStObject* node : own)
      if (node && node->GetPartition() && node->GetPartition()->GetActiveSpec())
        candidates.FindOrAdd(node->GetPartition());
    selection.Add(face);
    face->GetAllFathers(selection);
  }
  selection.RemoveDuplicates();
  VyrQelList<VyrIQelStSpec> seen;
  for (VyrIQelStPartition* partition : candidates)
  {
    VyrIQelStSpec* spec = partition->GetActiveSpec();
    // Volatile specs are dropped here, so they neither follow nor set faces apart. AddUnique
    // matters because one spec can be active on several partitions.
    if (spec && !spec->IsVolatile())
      seen.AddUnique(spec);
  }

  // A spec follows when all it covers is in the selection and its nodes touch only selected
  // faces; the faces of the others are set apart.
  VyrQelStListOfObjects apart(16);
  for (int s = 0; s < seen.Size(); ++s)
  {
    VyrIQelStSpec* spec = seen[s];
    VyrQelStListOfObjects content(16);
    spec->GetContent(content);
    if (content.GetNumberOf() == 0)
      continue;
    // Three conditions come first, since the walk over the nodes below is the costly part and is
    // skipped once one of them fails.
    bool follows = ContentLiesIn(spec, selection, content) && !IsStayingKind(spec) && !spec->GetExternal();
    for (int i = 0; follows && i < content.GetNumberOf(); ++i)
    {
      VyrQelStListOfObjects own(4);
      content[i]->GetComposition(own);
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(own))
      {
        VyrQelStListOfObjects linked(8);
        if (!node || node->IsExternal())
        {
          follows = false;
          break;
        }
        node->GetLinkedFaces(linked, nullptr);
        // One unselected face at one node is enough to keep the spec back: a spec on the rim of
        // the selection, with mesh beyond it, stays with the main studio.
        for (VyrQelStObject* face : linked)
          follows = follows && faces.IsIn(face);
      }
    }
    if (follows)
    {
      specs.AddUnique(spec);
      continue;
    }
    // The content can reach beyond the selection when the spec stays, so its faces are checked
    // against the selection before they are set apart.
    for (VyrQelStObject* object : content)
      if (object && object->GetDimension() == 2 && selection.IsIn(object))
        apart.FindOrAdd(object);
  }

  // The faces set apart in groups first, then the others.
  VyrQelStListOfObjects rest(faces.GetNumberOf());
  for (VyrQelStObject* face : faces)
    if (!apart.IsIn(face))
      rest.Add(face);
  int apartGroups = 0;
  int* apartStarts = nullptr;
  int restGroups = 0;
  int* restStarts = nullptr;
  HRESULT sorted = apart.GetNumberOf() ? SortObjectsByDomains(main, apart, apartGroups, apartStarts, 1, 1) : S_OK;
  const std::unique_ptr<int[]> releaseApart(apartStarts);
  VYR_TRY(sorted);
  sorted = rest.GetNumberOf() ? SortObjectsByDomains(main, rest, restGroups, restStarts, 1, 1) : S_OK;
  const std::unique_ptr<int[]> releaseRest(restStarts);
  VYR_TRY(sorted);
  // Both sets of limits are joined into one. With 5 faces apart in groups 0, 3, 5 and 4 others in
  // one group 0, 4, the list becomes 0, 3, then 5 + 0 = 5, and the end 9: three groups.
  std::vector<int> starts;
  for (int g = 0; g < apartGroups && apartStarts; ++g)
    starts.push_back(apartStarts[g]);
  for (int g = 0; g < restGroups && restStarts; ++g)
    starts.push_back(apart.GetNumberOf() + restStarts[g]);
  starts.push_back(apart.GetNumberOf() + rest.GetNumberOf());
  // Must come after both sorts, which reorder the two lists; the joined limits are positions in
  // exactly this sequence.
  faces = apart;
  faces.Add(rest);

  VyrQelStListOfPartitions built;
  VYR_TRY(BuildDomains(work, faces, nodes, apartGroups + restGroups, starts.data(), built));
  // The domains are added in group order, one per group, so the first apartGroups entries are
  // those of the faces set apart.
  for (int g = 0; g < apartGroups && g < built.GetNumberOf(); ++g)
    partitions.Add(built[g]);
  return S_OK;
}

// The other two overloads on faces end here. It makes two passes: the first compares the contours
// of all groups and builds the corner vertices, the second builds the domains, when those vertices
// already stand in the work studio.
HRESULT VyrQelStudioOfMeshServices::BuildDomains(VyrIQelStudio* work, VyrQelStListOfObjects& faces,
                                                 VyrQelStListOfObjects& nodes, int groupCount, const int* starts,
                                                 VyrQelStListOfPartitions& partitions)
{
  if (!work || faces.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrIQelStudio* main = MainStudioOf(faces[0]);
  if (!main)
    return VYR_FAIL("the faces belong to no main studio");
  if (groupCount < 1 || !starts)
    return S_OK;

  // The contours of every group, and the nodes met by more than one group.
  struct Contour
  {
    VyrQelStListOfObjects nodes{8};
  };
  std::vector<Contour> contours;
  VyrQelStListOfObjects earlier(16);
  VyrQelStListOfObjects shared(16);
  for (int g = 0; g < groupCount; ++g)
  {
    VyrQelStListOfObjects group(starts[g + 1] - starts[g]);
    group.Add(faces, starts[g], starts[g + 1] - starts[g]);
    VyrQelStListOfObjects nodesOf(16);
    int count = 0;
    int* own = nullptr;
    const HRESULT computed = VyrQelStComputeContours(main, group, nodesOf, count, own, 0, 0);
    const std::unique_ptr<int[]> release(own);
    VYR_TRY(computed);
    // The nodes of this group are gathered aside and join the earlier ones after its last contour.
    // A node met twice by the same group is thus not taken as shared.
    VyrQelStListOfObjects mine(nodesOf.GetNumberOf());
    for (int c = 0; c < count && own; ++c)
    {
      Contour contour;
      contour.nodes.Add(nodesOf, own[c], own[c + 1] - own[c]);
      for (VyrQelStObject* node : contour.nodes)
      {
        if (earlier.IsIn(node))
          shared.FindOrAdd(node);
        mine.FindOrAdd(node);
      }
      contours.push_back(std::move(contour));
    }
    earlier.Add(mine);
  }

  // A shared node is a corner between domains where the contours part.
  VyrQelStListOfObjects corners(8);
  for (VyrQelStObject* node : shared)
  {
    // A node on a vertex partition is a corner of the main studio already and needs no new one.
    if (DimensionOf(node) == 0)
      continue;
    std::size_t first = 0;
    while (first < contours.size() && !contours[first].nodes.IsIn(node))
      ++first;
    if (first == contours.size())
      continue;
    const VyrQelStListOfObjects& loop = contours[first].nodes;
    const int n = loop.GetNumberOf();
    const int at = loop.Find(node);
    // The contour is read as a ring: with n = 4 and the node at 0, the previous one is at (0 + 3)
    // % 4 = 3 and the next at 1.
    VyrQelStObject* previous = loop[(at + n - 1) % n];
    VyrQelStObject* next = loop[(at + 1) % n];
    for (std::size_t later = first + 1; later < contours.size(); ++later)
      if (contours[later].nodes.IsIn(node))
      {
        // Take A B C D and D C B E. C has both neighbours B and D in the second contour, so it
        // lies along the common border. B misses A there, and so does D, so these two become
        // corners.
        if (!contours[later].nodes.IsIn(previous) || !contours[later].nodes.IsIn(next))
          corners.Add(node);
        break;
      }
  }
  for (int i = corners.GetNumberOf() - 1; i >= 0; --i)
  {
    unsigned int counter = work->GetNumberOfPartitions(-1);
    VyrQelExtIStPartition0D* vertex = nullptr;
    VYR_TRY(VyrQelExtIStPartition0D::BuildPartition(work, static_cast<VyrQelStNode*>(corners[i]), vertex, &counter));
    if (vertex)
      vertex->SetExported(corners[i]->GetPartition());
  }

  for (int g = 0; g < groupCount; ++g)
  {
    VyrQelStListOfObjects group(starts[g + 1] - starts[g]);
    group.Add(faces, starts[g], starts[g + 1] - starts[g]);
    VyrMathBox box;
    group.ComputeBox(box);
    VyrQelStListOfObjects own(4);
    // Walks backwards because nodes are removed on the way. The first group whose box holds a node
    // takes it, so no node goes to two domains; nodes outside every box stay in the caller's list.
    for (int i = nodes.GetNumberOf() - 1; i >= 0; --i)
    {
      double centre[3];
      nodes[i]->GetCenter(centre);
      if (box.IsContaining(centre, kNodeBoxTolerance))
      {
        own.Add(nodes[i]);
        nodes.Remove(nodes[i]);
      }
    }
    VyrIQelStPartition* domain = nullptr;
    VYR_TRY(BuildDomain(work, group, own, domain));
    partitions.Add(domain);
  }
  return S_OK;
}

// Has two ways to a domain: import of the whole main partition, or a new partition with contours
// as fathers and the faces imported one by one. The out pointer stays null unless one of them
// succeeds.
HRESULT VyrQelStudioOfMeshServices::BuildDomain(VyrIQelStudio* work, VyrQelStListOfObjects& faces,
                                                VyrQelStListOfObjects& nodes, VyrIQelStPartition*& domain)
{
  domain = nullptr;
  if (!work || faces.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrIQelStPartition* main = faces[0]->GetPartition();
  if (!main)
    return VYR_FAIL("the first face has no partition");
  VyrIQelStudio* mainStudio = main->GetStudio();

  // A whole meshed domain with no free node is copied as it stands.
  bool whole = faces.GetNumberOf() == main->GetNumberOf(VyrQelStTypeFace) &&
               main->GetMeshState() == VyrQelStMeshMeshed && main->GetNumberOfFathers() > 0 &&
               nodes.GetNumberOf() == 0;
  // The count alone proves nothing: with 10 faces in the partition, the selection could hold 6 of
  // them and 4 of a neighbour.
  for (int i = 0; whole && i < faces.GetNumberOf(); ++i)
    whole = faces[i]->GetPartition() == main;
  if (whole)
  {
    VyrQelStListOfObjects contour(16);
    int count = 0;
    int* starts = nullptr;
    VyrQelStComputeContours(mainStudio, faces, contour, count, starts, 0, 0);
    delete[] starts;
    // A contour partition may already have a counterpart in the work studio. If that has tag 0 or
    // another dimension, the import of the whole is given up and the domain is built face by face.
    for (int i = 0; whole && i < contour.GetNumberOf(); ++i)
    {
      VyrIQelStPartition* source = contour[i]->GetPartition();
      VyrIQelStPartition* copy = source ? work->FindStPartition(source) : nullptr;
      if (copy && (copy->GetTag() == 0 || copy->GetDimension() != source->GetDimension()))
        whole = false;
    }
  }
  if (whole)
  {
    unsigned int counter = work->GetNumberOfPartitions(-1);
    VyrIQelStPartition* copy = nullptr;
    const HRESULT imported = work->Import(main, copy, 0, 1, &counter);
    if (FAILED(imported))
      return imported;
    domain = copy;
    return S_OK;
  }

  VyrQelStListOfPartitions fathers;
  VyrRawCollint orientations;
  VYR_TRY(BuildContours(work, faces, nodes, fathers, orientations));
  // Free nodes become fathers as lone vertices with orientation 0, as they bound no side. A vertex
  // already among the fathers is not added again, which keeps both lists in step.
  for (int i = nodes.GetNumberOf() - 1; i >= 0; --i)
  {
    VyrIQelStPartition* vertex = nullptr;
    VYR_TRY(BuildVertex(work, static_cast<VyrQelStNode*>(nodes[i]), main, vertex));
    if (!fathers.IsIn(vertex))
    {
      fathers.Add(vertex);
      orientations.Append(0);
    }
  }

  VyrQelExtIStPartition2D* made = nullptr;
  VYR_TRY(NewDomain(work, fathers, orientations, main, made));
  // The frozen state is set on each copy by hand here; the state of the partition itself follows
  // at the end, once the checks have passed.
  for (VyrQelStObject* face : faces)
  {
    VyrQelStObject* copy = nullptr;
    made->Import(face, copy);
    if (copy && face->IsFrozen())
      copy->Freeze(0);
  }
  // Objects lying on the new domain itself must come from the inside of the main one. A source on
  // another partition means that the region runs across a boundary, for instance a curve with
  // copied faces on both sides.
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    for (VyrQelStObject* object = made->GetFirst(type); object; object = object->GetNext())
    {
      auto* source = static_cast<VyrQelStObject*>(object->GetExported());
      if (source && source->GetPartition() != main)
      {
        object->Dump();
        source->Dump();
        return FailedDomain();
      }
    }
  if (made->CheckMesh(1) != 0)
    return FailedDomain();
  if (main->IsFrozen())
    made->Freeze();
  domain = made;
  return S_OK;
}

// Domains of holes and splits ---------------------------------------------------------------------

namespace
{
// The main domain of a hole, from its edges: the face partition they lie in, or the empty face
// partition beside the edge partitions that have meshed faces on one side only. Null when the
// edges name none or two.
VyrIQelStPartition* MainDomainOfHole(const VyrQelStListOfObjects& edges)
{
  VyrIQelStPartition* found = nullptr;
  for (VyrQelStObject* edge : edges)
  {
    VyrIQelStPartition* partition = edge ? edge->GetPartition() : nullptr;
    if (!partition)
      continue;
    // An edge inside a face partition names it directly. Edges naming two different ones leave the
    // hole undecided, and the answer is null.
    if (partition->GetDimension() == 2)
    {
      if (!found)
        found = partition;
      else if (found != partition)
        return nullptr;
      continue;
    }
    VyrQelStListOfObjects faces(2);
    Sons(edge, 2, faces);
    // A curve edge says something about the hole when exactly one meshed face touches it. With two
    // faces the mesh goes on across it, and with none there is no filled side to tell from the
    // empty one.
    if (partition->GetDimension() != 1 || faces.GetNumberOf() != 1)
      continue;
    unsigned int n = 0;
    VyrIQelStPartition** sons = partition->GetSons(n);
    bool matched = false;
    // If the curve borders P1 and P2 and the meshed face lies on P1, then P1 is skipped and P2 is
    // the candidate.
    for (unsigned int i = 0; sons && i < n; ++i)
    {
      VyrIQelStPartition* candidate = sons[i];
      if (!candidate || candidate->GetDimension() != 2 || candidate == faces[0]->GetPartition())
        continue;
      if (!found)
      {
        found = candidate;
        matched = true;
      }
      else if (candidate == found)
        matched = true;
      else if (!matched)
        found = nullptr;
      else
        return nullptr;
    }
  }
  return found;
}

// Leaves an error on the base of the work studio and still returns a failure, so the caller builds
// nothing. Release gives up the reference held here after Register.
HRESULT ReportUnknownDomain(VyrIQelStudio* work)
{
  auto* error = new (std::nothrow) VyrQelError("MeshEditing_0018", "VyrQelMeshEditingError");
  if (!error)
    return E_OUTOFMEMORY;
  error->SetInformationOnErrorType(2);
  error->Register(work->GetBase());
  error->Release();
  return VYR_FAIL("the domain is unknown and an error is reported");
}

// The active spec of a source partition may follow into the work studio.
bool MayFollow(VyrIQelStSpec* spec, VyrIQelStPartition* source)
{
  // A spec that also acts on other partitions is refused, as copying this one source would not
  // carry the whole of it.
  return spec && spec->IsExclusivePartition(source) == 1 && !IsStayingKind(spec) && !spec->GetExternal();
}
}  // namespace

// Builds a domain without faces: each contour adds its fathers and orientations, and the free
// nodes follow as lone vertices. Nothing is imported, so the partition is checked rather than a
// mesh.
HRESULT VyrQelStudioOfMeshServices::BuildContourDomain(VyrIQelStudio* work, VyrIQelStPartition* domain,
                                                       VyrQelStListOfObjects& contours, int count,
                                                       const int* starts, VyrQelStListOfObjects& nodes,
                                                       VyrQelExtIStPartition2D*& made)
{
  VyrQelStListOfPartitions fathers;
  VyrRawCollint orientations;
  for (int c = 0; c < count; ++c)
  {
    VyrQelStListOfObjects contour(starts[c + 1] - starts[c]);
    contour.Add(contours, starts[c], starts[c + 1] - starts[c]);
    VYR_TRY(BuildContour(work, contour, fathers, orientations));
  }
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    VyrIQelStPartition* vertex = nullptr;
    VYR_TRY(BuildVertex(work, node, domain, vertex));
    fathers.Add(vertex);
    orientations.Append(0);
  }
  VYR_TRY(NewDomain(work, fathers, orientations, domain, made));
  if (made->Check() != 0)
    return FailedDomain();
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::BuildContourDomains(VyrIQelStudio* work, VyrQelStListOfObjects& edges,
                                                        VyrQelStListOfObjects& nodes, unsigned char fill,
                                                        VyrQelList<VyrIQelStSpec>& specs)
{
  if (!work || edges.GetNumberOf() < 2)
    return E_INVALIDARG;
  VyrIQelStPartition* domain = MainDomainOfHole(edges);
  if (!domain)
    return ReportUnknownDomain(work);
  // The edges with their nodes; a spec on the boundary must have its whole content in here to
  // follow.
  VyrQelStListOfObjects selection(edges);
  edges.GetAllFathers(selection);
  selection.RemoveDuplicates();

  // An empty main domain is the hole itself: it is copied with the specs it owns. A domain that
  // holds faces is never empty, and its mesh state would walk all of them: it is asked only of a
  // domain without faces.
  if (domain->GetNumberOf(domain->GetDimension()) == 0 && domain->GetMeshState() == VyrQelStMeshEmpty &&
      domain->GetNumberOfFathers() > 0)
  {
    unsigned int counter = work->GetNumberOfPartitions(-1);
    VyrIQelStPartition* copy = nullptr;
    VYR_TRY(work->Import(domain, copy, 0, 1, &counter));
    VyrQelStListOfPartitions boundary;
    domain->GetAllFathers(boundary);
    // Each spec is asked of the main boundary partitions directly, since the import started from
    // the main domain itself.
    for (VyrIQelStPartition* partition : boundary)
      if (VyrIQelStSpec* spec = partition->GetActiveSpec(); MayFollow(spec, partition))
        specs.AddUnique(spec);
    return S_OK;
  }

  VyrIQelStudio* main = domain->GetStudio();
  VyrQelStListOfObjects contours(edges.GetNumberOf() + 4);
  int count = 0;
  std::unique_ptr<int[]> starts;
  // Comes before the support is touched: it leaves the edges in curve order, on which the first
  // edge and the points below depend, and stops on contours that share a node.
  VYR_TRY(NodeContours(main, edges, domain, contours, count, starts));

  work->ResetActivePartition(0);
  VyrQelTessSupport* support = work->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the work studio has no geometric support");
  double first[3];
  edges[0]->GetCenter(first);
  // The support is filled on request, and when it gives a boundary triangle at the centre of the
  // first edge. Otherwise the domain is built on the support as it stands.
  if (fill && support->GetBoundaryTriangle(first))
  {
    // Three coordinates per edge: the centre of edge i starts at 3 * i, in the order in which
    // NodeContours left the edges.
    std::vector<double> points(static_cast<std::size_t>(3 * edges.GetNumberOf()));
    for (int i = 0; i < edges.GetNumberOf(); ++i)
      edges[i]->GetCenter(&points[static_cast<std::size_t>(3 * i)]);
    // With an island, the patch bridges the outer contour to the island's nearest edge.
    int corners[2] = {-1, -1};
    int curveCount = 0;
    int* curveStarts = nullptr;
    VyrQelStSortObjectsByCurves(main, edges, curveCount, curveStarts, domain);
    const std::unique_ptr<int[]> curves(curveStarts);
    if (curveCount == 2 && curveStarts)
    {
      corners[0] = 0;
      double best = -1.0;
      // Finds the island edge whose centre is nearest to that of edge 0. With curve limits 0, 6,
      // 10 and distances 5, 3, 4, 6 for edges 6 to 9, corners becomes 0 and 7. A negative best
      // means that none has been measured yet. Without an island both corners stay -1.
      for (int i = curveStarts[1]; i < curveStarts[2]; ++i)
      {
        const VyrMathPoint at(&points[static_cast<std::size_t>(3 * i)]);
        const double distance = at.DistanceTo(VyrMathPoint(first));
        if (best < 0.0 || distance < best)
        {
          best = distance;
          corners[1] = i;
        }
      }
    }
    if (!support->FillHole(edges.GetNumberOf(), points.data(), corners))
      return VYR_FAIL("the support does not fill the hole");
  }

  if (nodes.GetNumberOf() > 0)
  {
    // Without a contour there is no inside to test against, so the free nodes are dropped
    // altogether.
    if (count == 0)
      nodes.Reset();
    else
      VYR_TRY(KeepNodesInside(contours, count, starts.get(), nodes));
  }
  VyrQelExtIStPartition2D* made = nullptr;
  VYR_TRY(BuildContourDomain(work, domain, contours, count, starts.get(), nodes, made));

  VyrQelStListOfPartitions boundary;
  made->GetAllFathers(boundary);
  // Goes from each new boundary partition back to its source by the exported link, set while the
  // boundary was built. A partition without a source is passed over.
  for (VyrIQelStPartition* partition : boundary)
  {
    auto* source = static_cast<VyrIQelStPartition*>(partition->GetExported());
    VyrIQelStSpec* spec = source ? source->GetActiveSpec() : nullptr;
    if (!MayFollow(spec, source))
      continue;
    VyrQelStListOfObjects content(16);
    if (!ContentLiesIn(spec, selection, content))
      continue;
    VyrQelStListOfPartitions covered;
    spec->GetPartitions(covered);
    // A spec can cover several partitions. It follows when each of them has a counterpart in the
    // work studio, so this test has to wait until the domain and its boundary are built.
    bool copied = true;
    for (VyrIQelStPartition* part : covered)
      copied = copied && work->FindStPartition(part);
    if (copied)
      specs.AddUnique(spec);
  }
  return S_OK;
}

// Here the caller names the main domain, so no search from the edges is needed. The support is not
// filled and no specs are gathered.
HRESULT VyrQelStudioOfMeshServices::BuildDomains(VyrIQelStudio* work, VyrIQelStPartition* domain,
                                                 VyrQelStListOfObjects& edges, VyrQelStListOfObjects& nodes)
{
  if (!work || !domain || edges.GetNumberOf() < 2)
    return E_INVALIDARG;
  // An empty main domain is imported whole, and the given edges and nodes are then not used.
  if (domain->GetMeshState() == VyrQelStMeshEmpty)
  {
    unsigned int counter = work->GetNumberOfPartitions(-1);
    VyrIQelStPartition* copy = nullptr;
    const HRESULT imported = work->Import(domain, copy, 0, 1, &counter);
    return FAILED(imported) ? imported : S_OK;
  }
  VyrQelStListOfObjects contours(edges.GetNumberOf() + 4);
  int count = 0;
  std::unique_ptr<int[]> starts;
  VYR_TRY(NodeContours(domain->GetStudio(), edges, domain, contours, count, starts));
  VyrQelExtIStPartition2D* made = nullptr;
  return BuildContourDomain(work, domain, contours, count, starts.get(), nodes, made);
}

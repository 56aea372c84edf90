// Zones of the editing studio remeshed in a work studio with a new size, and holes filled: the zone
// grows until the work studio meshes it with no more bad elements than it had, and the result is
// exported back in place of what it covers.
#include "VyrQelStMeshEditingServices.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStMeshEditingZoneLocal.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrSwitch.h"

using namespace VyrQelStMeshEditing;
using namespace VyrQelStMeshEditingZoneLocal;

namespace
{
// The mesher type for which RemeshElementsInternal also fills the default spec of the work studio.
constexpr int kAutoMesher = 40;

// The links of the nodes of the work partitions that are not frozen.
void NewNodes(VyrIQelStudio* work, VyrQelStListOfObjects& nodes)
{
  // Run after the work studio is exported: the nodes gathered are the linked objects, not the work
  // nodes, and these are what the smoothing of the editing studio takes. FindOrAdd keeps a link
  // reached twice only once.
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->IsFrozen())
      continue;
    for (VyrQelStObject* node = partition->GetFirst(0); node; node = node->GetNext())
      if (VyrQelStObject* link = LinkOf(node))
        nodes.FindOrAdd(link);
  }
}

// The three smoothing switches of the studio's deviation sizes.
struct Deviations
{
  unsigned char switches[3] = {0, 0, 0};
  double values[3] = {0.0, 0.0, 0.0};
  bool any = false;

  explicit Deviations(VyrIQelStudio* studio)
  {
    studio->GetDeviationSizes(values[0], values[1], values[2]);
    for (int i = 0; i < 3; ++i)
    {
      // Only a strictly positive size turns its switch on: sizes 0.5, 0 and 0 give switches 1, 0,
      // 0 and set any. When any stays false, callers skip the smoothing.
      switches[i] = values[i] > 0.0;
      any = any || switches[i];
    }
  }
};

// The nodes smoothed freely with the deviation sizes, and again with the user's criteria.
HRESULT SmoothWithDeviations(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes, const Deviations& deviations)
{
  HRESULT smoothed = VyrQelStFreeSmooth::FreeSmooth(studio, &nodes, deviations.switches, deviations.values, 0, 0,
                                                    nullptr);
  // The second pass needs both a first pass that succeeded and a user criteria set; without the
  // set, the result of the first pass is the answer.
  if (SUCCEEDED(smoothed) && studio->GetCriteriaSetForUser())
    smoothed = VyrQelStFreeSmooth::FreeSmooth(studio, &nodes, deviations.switches, deviations.values, 0, 0,
                                              studio->GetCriteriaSetForUser());
  return smoothed;
}

int CountTriangles(VyrIQelStudio* studio, VyrQelStListOfObjects& faces)
{
  VyrQelStListOfObjects triangles;
  VyrQelStFindTrias(studio, faces, triangles, 0);
  return triangles.GetNumberOf();
}

// The objects a zone studio carries that stay: its faces, and the editing-studio objects they link.
void LinksOfFaces(VyrIQelStudio* work, VyrQelStListOfObjects& faces)
{
  VyrQelStListOfObjects elements;
  work->GetAllElements(elements);
  elements.FilterDimension(2);
  // The list is emptied first, so the caller gets only the faces of this studio. Work faces with
  // no link are left out.
  faces.Reset();
  for (VyrQelStObject* face : elements)
    if (VyrQelStObject* link = LinkOf(face))
      faces.Add(link);
}
}  // namespace

// Remeshing -------------------------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::RemeshElements(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, double size,
                                                    VyrQelStMesherType* type, int& remeshed)
{
  // Set before the checks, so it reads 0 on each early return.
  remeshed = 0;
  if (!studio || !(size > 0.0))
    return E_INVALIDARG;
  VyrQelStListOfObjects zone;
  VyrQelStListOfObjects nodes;
  VyrQelStListOfObjects newFaces;
  int count = 0;
  // One attempt with no growth and no count of bad elements, with the boundary partitions frozen.
  // The zone list is empty and the nodes and new faces are dropped; the caller learns only whether
  // the faces were replaced.
  const HRESULT result = RemeshElementsInternal(studio, faces, size, 0, 0, type, 0, 1, 0, 0, &zone, nodes, count,
                                                newFaces, remeshed);
  // S_FALSE, the answer when there is nothing to remesh, becomes S_OK here; remeshed is what tells
  // the two cases apart.
  return FAILED(result) ? result : S_OK;
}

// Entry for a user request: converts the entities, calls RemeshElementsInternal, smooths the new
// nodes, runs the reshape passes and exports. A mesh support built on the way changes the course:
// the boundary is frozen, smoothing and reshaping are skipped, and the support is removed at the
// end.
HRESULT VyrQelStMeshEditingServices::RemeshElements(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements,
                                                    double size, unsigned char domainsOnly,
                                                    unsigned char sizeFromMesh, VyrQelStMesherType* type,
                                                    unsigned char keepSpecs, unsigned char reshape,
                                                    unsigned char countBad, unsigned char grow,
                                                    VyrQelListOfFEEntities* zone, unsigned char meshSupport)
{
  // The size counts only when it is not taken from the mesh. Writing !(size > 0.0) rather than
  // size <= 0.0 also refuses NaN.
  if (!studio || !elements || (!sizeFromMesh && !(size > 0.0)))
    return E_INVALIDARG;
  studio->OpenEdition();
  unsigned char built = 0;
  BuildMeshSupport(studio, meshSupport, built);
  static const VyrSwitch typeForRemesh("VyrQelMeshTypeForRemesh");
  // Declared at function level because type may be made to point to it and is read until the
  // remeshing is done. A type given by the caller wins over the switch.
  VyrQelStMesherType fromEnvironment = VyrQelStMesherTypeTria;
  if (typeForRemesh.IsOn() && !type)
  {
    fromEnvironment = static_cast<VyrQelStMesherType>(typeForRemesh.IntValue());
    type = &fromEnvironment;
  }
  VyrQelStListOfObjects faces;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *elements, faces, 1, 0);
  VyrQelStListOfObjects zoneObjects;
  if (zone)
    VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *zone, zoneObjects, 1, 0);

  VyrQelStListOfObjects nodes;
  VyrQelStListOfObjects output;
  int count = 0;
  int replaced = 0;
  // built is passed as freezeBoundary, so the boundary partitions are frozen only when a mesh
  // support was built.
  HRESULT result = RemeshElementsInternal(studio, faces, size, domainsOnly, sizeFromMesh, type, keepSpecs, built, countBad,
                                          grow, &zoneObjects, nodes, count, output, replaced);
  HRESULT failure = FAILED(result) ? result : S_OK;  // the first step that failed, if any
  const auto keepFirstFailure = [&failure](HRESULT step) {
    if (FAILED(step) && SUCCEEDED(failure))
      failure = step;
  };
  if (SUCCEEDED(result) && !built)
  {
    const Deviations deviations(studio);
    // The list is empty when nothing was replaced, and the free smoothing refuses an empty list,
    // so it is not called then.
    if (deviations.any && nodes.GetNumberOf() > 0)
      result = SmoothWithDeviations(studio, nodes, deviations);
    keepFirstFailure(result);
  }
  // The reshape passes, step 0 then step 1, run whatever the steps before them gave (unlike the
  // smoothing, which needs a remeshing that succeeded), each on the face output as it stands. A
  // reshape that succeeds after a failed remeshing does not make the request a success: the answer
  // is the first failure, else the result of the last step that ran.
  for (int step = 0; !built && reshape && step <= 1; ++step)
  {
    const Deviations deviations(studio);
    VyrQelStListOfObjects reshaped;
    result = Reshape(studio, step, output, reshaped, nullptr);
    keepFirstFailure(result);
    // With nothing reshaped, output stays as it was and the next step works on the same faces.
    if (FAILED(result) || reshaped.GetNumberOf() == 0)
      continue;
    VyrQelStListOfObjects again;
    result = OptimizeElementsInternal(studio, reshaped, 0, &reshaped, keepSpecs, 0, 1, deviations.switches,
                                      deviations.values, 0, 0, nullptr, again);
    keepFirstFailure(result);
    // Step 1 therefore starts from the faces that the optimization after step 0 produced.
    output = again;
  }
  // If the remeshing fails and both reshape passes succeed, result holds the success of the last
  // pass; this puts the first failure back.
  if (FAILED(failure))
    result = failure;
  if (FAILED(result) && ReportError(studio, "MeshEditing_0017") == E_OUTOFMEMORY)
    return E_OUTOFMEMORY;
  studio->Export(1);
  if (built)
    RemovedMeshSupport(studio);
  TraceReference("Mesh Editing: RemeshElements: %d input faces, %d output faces \n", count, output.GetNumberOf());
  return result;
}

// Each attempt meshes the current zone in a work studio of its own and judges the outcome there,
// so the editing studio keeps its elements until one work studio has been chosen. Only then are
// the covered elements deleted and the new ones exported. replaced becomes 1 only on that last
// path.
HRESULT VyrQelStMeshEditingServices::RemeshElementsInternal(
    VyrIQelStudio* studio, VyrQelStListOfObjects& faces, double size, unsigned char domainsOnly,
    unsigned char sizeFromMesh, VyrQelStMesherType* type, unsigned char keepSpecs, unsigned char freezeBoundary,
    unsigned char countBad, unsigned char grow, VyrQelStListOfObjects* zone, VyrQelStListOfObjects& nodes,
    int& nbZoneFaces, VyrQelStListOfObjects& newFaces, int& replaced)
{
  if (!studio || (!sizeFromMesh && !(size > 0.0)))
    return E_INVALIDARG;
  nodes.Reset();
  newFaces.Reset();
  nbZoneFaces = 0;
  replaced = 0;
  // A studio in editing mode, as the work studios below are, is not remeshed.
  if (studio->GetEditingMode() || faces.GetNumberOf() == 0)
    return S_FALSE;
  VyrQelStListOfObjects current = faces;
  current.FilterDimension(2);
  if (current.GetNumberOf() == 0)
    return S_FALSE;
  VyrQelStListOfObjects freeNodes;
  VyrQelStudioOfMeshServices::GetFreeNodes(studio, freeNodes);

  const int attempts = grow ? kGrowingAttempts : 1;
  const bool noSimplex = studio->IsNoSimplex() != 0;
  int bestBad = 0;
  Best best;
  HRESULT result = S_OK;
  for (int attempt = 0; attempt < attempts; ++attempt)
  {
    int badBefore = 0;
    if (countBad)
    {
      badBefore = CountBad(studio, current);
      // The first zone sets the count to beat; later zones have their own badBefore but are still
      // compared with this best.
      if (attempt == 0)
        bestBad = badBefore;
    }
    // Both triangle counts stay 0 unless IsNoSimplex holds, so the comparison after meshing then
    // never refuses a mesh because of triangles.
    const int trianglesBefore = noSimplex ? CountTriangles(studio, current) : 0;

    // Owned by this attempt: each way out of the loop body from here must discard it, except where
    // best takes it.
    VyrIQelStudio* work = nullptr;
    if (FAILED(VyrQelStudioOfMeshServices::BuildWorkStudio(studio, work, nullptr, nullptr)) || !work)
      return VYR_FAIL("no work studio is built");
    work->SetEditingMode(1);
    work->SetVerboseMode(0);
    if (type)
    {
      InitializeStudio(work, *type);
      if (*type == kAutoMesher)
      {
        VyrQelStSpecsManager* workSpecs = work->GetSpecManager();
        VyrQelStSpecsManager* ownSpecs = studio->GetSpecManager();
        VyrIQelStSpec* spec = workSpecs ? workSpecs->GetDefaultSpec() : nullptr;
        // Checked together because the code below writes to the default spec of the work studio
        // and reads that of the editing studio.
        if (!spec || !ownSpecs || !ownSpecs->GetDefaultSpec())
        {
          Discard(work);
          return VYR_FAIL("a studio has no spec manager or default spec");
        }
        // The face count and the area describe the zone being replaced, so they are set anew in
        // the work studio of each attempt. An area that cannot be computed is just not set.
        const int nbFaces = current.GetNumberOf();
        spec->SetLocalSpecification("NumberOfFaces", 1, &nbFaces);
        double area = 0.0;
        if (SUCCEEDED(VyrQelStudioOfMeshServices::ComputeFacesArea(current, area)))
          spec->SetLocalSpecification("SurfaceArea", 1, &area);
        if (!studio->IsSimplexOnly())
        {
          const int old = 1;
          spec->SetLocalSpecification("VyrQelKWBForceOldInstantMesh", 1, &old);
        }
        int threshold = 0;
        // Copied only when the editing studio has a positive value; otherwise the work studio
        // keeps its own setting.
        if (SUCCEEDED(ownSpecs->GetDefaultSpec()->GetLocalSpecification("SigmaSqrdThreshKWB", 1, &threshold)) &&
            threshold > 0)
          spec->SetLocalSpecification("SigmaSqrdThreshKWB", 1, &threshold);
      }
    }
    // Computed before meshing because several outcomes below, failures included, take it as the
    // zone of the next attempt.
    VyrQelStListOfObjects neighbours;
    Neighbours(current, zone, neighbours);

    VyrQelStListOfPartitions specPartitions;
    VyrQelList<VyrIQelStSpec> specs;
    // A copy for each attempt, so whatever BuildDomains does to its list, the next attempt starts
    // again from the free nodes of the studio.
    VyrQelStListOfObjects domainNodes = freeNodes;
    const HRESULT built = keepSpecs
                              ? VyrQelStudioOfMeshServices::BuildDomains(work, current, domainNodes, specPartitions,
                                                                         specs)
                              : VyrQelStudioOfMeshServices::BuildDomains(work, current, domainNodes);
    if (FAILED(built))
    {
      // A zone whose domains cannot be built is not the end: a wider one may work. The error is
      // kept in result and comes out only if no later attempt replaces it.
      current = neighbours;
      Discard(work);
      result = built;
      continue;
    }
    // Stops before any meshing, with replaced still 0. The caller's faces are rewritten, as the
    // zone faces followed by the free nodes, only when there are free nodes.
    if (domainsOnly)
    {
      if (freeNodes.GetNumberOf() > 0)
      {
        faces = current;
        faces.Add(freeNodes);
      }
      Discard(work);
      nbZoneFaces = current.GetNumberOf();
      return S_OK;
    }

    VyrQelStudioOfMeshServices::Visualize(work, studio->GetVisu());
    // The list is filled only by the keepSpecs form of BuildDomains; without it this loop does
    // nothing. The freeze has to come before GlobalMesh to have an effect on it.
    for (VyrIQelStPartition* partition : specPartitions)
      partition->Freeze();
    if (freezeBoundary)
      FreezeBoundaryPartitions(work);
    VyrQelStListOfObjects covered;
    VyrQelStListOfObjects kept;
    // Must run before GlobalMesh, while the work studio still holds only its domains; both lists
    // are used later by DeleteImpacted.
    ComputeImpacted(work, covered, kept);

    const HRESULT meshed = GlobalMesh(studio, work, size, sizeFromMesh, keepSpecs ? &specs : nullptr);
    // Running out of memory ends the request at once, since a larger zone would need even more.
    if (meshed == E_OUTOFMEMORY)
    {
      Discard(work);
      return meshed;
    }
    if (FAILED(meshed))
    {
      result = meshed;
      current = neighbours;
      Discard(work);
      continue;
    }
    VyrQelStListOfObjects after;
    work->GetAllElements(after);
    const int badAfter = countBad ? CountBad(work, after) : 0;
    const int trianglesAfter = noSimplex ? CountTriangles(work, after) : 0;

    // Clears the error an earlier zone may have left, so that it is not returned for a zone that
    // could be meshed.
    result = S_OK;
    if (badAfter > badBefore || trianglesAfter > trianglesBefore)
    {
      Discard(work);
      if (!best.work)
      {
        nbZoneFaces = current.GetNumberOf();
        return S_OK;
      }
      continue;
    }
    // Suppose the first zone had 5 bad elements. A mesh with 3 is kept and the zone grows; a next
    // mesh with 3 again is dropped, as it is no better; one with 0 is kept and ends the loop.
    // Without countBad both counts are 0, so the first mesh to get here is final.
    if (badAfter < bestBad || badAfter == 0)
    {
      // The only work studio not discarded in the loop, since the export below is made from it.
      best.Take(work, covered, kept);
      bestBad = badAfter;
      current = neighbours;
      if (badAfter == 0)
        break;
      continue;
    }
    Discard(work);
    current = neighbours;
  }
  nbZoneFaces = current.GetNumberOf();
  if (!best.work)
    return result;

  VyrIQelStudio* work = best.work;
  // With a free boundary, the edges lying on partitions of dimension 1 may have been meshed anew,
  // so they are marked for export along with the faces.
  if (!freezeBoundary)
    for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
      if (VyrIQelStPartition* exported = ExportedOf(partition); exported && exported->GetDimension() == 1)
        for (VyrQelStObject* edge = partition->GetFirst(1); edge; edge = edge->GetNext())
          edge->Exportable(1);
  // Objects frozen in the work studio are released when the object they link to is not itself
  // frozen; links that are frozen keep their work object frozen.
  ForEachObject(work, [](VyrIQelStPartition*, VyrQelStObject* object) {
    if (const VyrQelStObject* link = LinkOf(object); link && !link->IsFrozen())
      object->UnFreeze();
  });
  // Deletion comes before the export, otherwise the old elements and the new ones would cover the
  // same place.
  VYR_TRY(DeleteImpacted(work, best.deletion, best.kept));
  work->Export(1);
  // Both lists are read after the export, from the links it leaves on the work objects.
  LinksOfFaces(work, newFaces);
  NewNodes(work, nodes);
  replaced = 1;
  return S_OK;
}

// Holes -----------------------------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::MeshHole(VyrIQelStudio* studio, VyrQelListOfFEEntities* contour, double size,
                                              unsigned char sizeFromMesh, VyrQelStMesherType* type,
                                              unsigned char keepSpecs, unsigned char reshape, unsigned char)
{
  // Fills a hole bounded by the picked edges or nodes. It follows the same course as the
  // remeshing, with one attempt, no comparison of quality, and domains built from the contour
  // instead of from faces. The last parameter has no name and is not used.
  if (!studio || !contour || (!sizeFromMesh && !(size > 0.0)))
    return E_INVALIDARG;
  if (studio->GetEditingMode())
    return S_FALSE;
  studio->OpenEdition();
  static const VyrSwitch typeForRemesh("VyrQelMeshTypeForRemesh");
  VyrQelStMesherType fromEnvironment = VyrQelStMesherTypeTria;
  if (typeForRemesh.IsOn() && !type)
  {
    fromEnvironment = static_cast<VyrQelStMesherType>(typeForRemesh.IntValue());
    type = &fromEnvironment;
  }
  VyrQelStListOfObjects picked;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *contour, picked, 1, 0);
  VyrQelStListOfObjects freeNodes;
  VyrQelStudioOfMeshServices::GetFreeNodes(studio, freeNodes);

  // The free edges between picked nodes, and the picked edges.
  VyrQelStListOfObjects edges;
  for (VyrQelStObject* object : picked)
  {
    if (object->GetDimension() == 1)
    {
      edges.FindOrAdd(object);
      continue;
    }
    if (object->GetDimension() != 0)
      continue;
    short n = 0;
    // In this model the sons of a node are its edges, the fathers of an edge its nodes, and the
    // sons of an edge its faces.
    VyrQelStObject** sons = object->GetSons(n);
    for (short i = 0; i < n; ++i)
    {
      short nbEnds = 0;
      VyrQelStObject** ends = sons[i]->GetFathers(nbEnds);
      // An edge with no face and both ends picked belongs to the contour. For picked nodes A and
      // B, the free edge between them is met once from A and once from B; FindOrAdd keeps it once.
      if (sons[i]->GetNbOfSons() == 0 && nbEnds == 2 && picked.IsIn(ends[0]) && picked.IsIn(ends[1]))
        edges.FindOrAdd(sons[i]);
    }
  }
  // A single edge cannot bound a hole; picking just two neighbouring nodes ends here.
  if (edges.GetNumberOf() < 2)
    return E_INVALIDARG;

  VyrIQelStudio* work = nullptr;
  if (FAILED(VyrQelStudioOfMeshServices::BuildWorkStudio(studio, work, nullptr, nullptr)) || !work)
    return VYR_FAIL("no work studio is built");
  work->SetEditingMode(1);
  if (type)
    InitializeStudio(work, *type);
  VyrQelList<VyrIQelStSpec> specs;
  const HRESULT built = VyrQelStudioOfMeshServices::BuildContourDomains(work, edges, freeNodes,
                                                                        IsEditingStudio(studio) ? 1 : 0, specs);
  if (FAILED(built))
  {
    const HRESULT reported = ReportError(studio, "MeshEditing_0018");
    Discard(work);
    return reported == E_OUTOFMEMORY ? reported : built;
  }
  // The list is emptied rather than left out, because its address is passed to GlobalMesh either
  // way.
  if (!keepSpecs)
    specs.RemoveAll();
  VyrQelStudioOfMeshServices::Visualize(work, studio->GetVisu());
  VyrQelStListOfObjects covered;
  VyrQelStListOfObjects kept;
  // As in the remeshing, this has to precede GlobalMesh, which adds the new elements.
  ComputeImpacted(work, covered, kept);

  HRESULT result = GlobalMesh(studio, work, size, sizeFromMesh, &specs);
  if (FAILED(result))
  {
    if (result == E_OUTOFMEMORY || ReportError(studio, "MeshEditing_0018") == E_OUTOFMEMORY)
    {
      Discard(work);
      return E_OUTOFMEMORY;
    }
    // A meshing failure other than lack of memory is returned as E_FAIL. The function goes on so
    // that the work studio is discarded below.
    result = E_FAIL;
  }
  VyrQelStListOfObjects output;
  int outputFaces = 0;
  if (SUCCEEDED(result))
  {
    // Done without a condition here, as there is no option to freeze the boundary of a hole.
    for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
      if (VyrIQelStPartition* exported = ExportedOf(partition); exported && exported->GetDimension() == 1)
        for (VyrQelStObject* edge = partition->GetFirst(1); edge; edge = edge->GetNext())
          edge->Exportable(1);
    ForEachObject(work, [](VyrIQelStPartition*, VyrQelStObject* object) {
      if (const VyrQelStObject* link = LinkOf(object); link && !link->IsFrozen())
        object->UnFreeze();
    });
    result = DeleteImpacted(work, covered, kept);
    if (SUCCEEDED(result))
    {
      work->Export(1);
      LinksOfFaces(work, output);
      // A fill whose nodes all lie on frozen partitions (the contour) leaves nothing to smooth;
      // the smoothing would refuse the empty list and turn the filled hole into a failure.
      const Deviations deviations(studio);
      VyrQelStListOfObjects newNodes;
      if (deviations.any)
        NewNodes(work, newNodes);
      if (newNodes.GetNumberOf() > 0)
        result = SmoothWithDeviations(studio, newNodes, deviations);
      // Counted now because the work studio is gone after the Discard below. The reshape passes do
      // not update this number, so the trace gives the faces of the fill itself.
      if (SUCCEEDED(result))
        outputFaces = static_cast<int>(work->GetNumberOf(2));
    }
  }
  // output holds linked objects and not work faces, so the reshape passes can still use it once
  // the work studio is discarded.
  Discard(work);

  // Unlike in RemeshElements, a failure ends the passes: the loop condition tests result, so the
  // continue after a failed Reshape leaves the loop.
  for (int step = 0; SUCCEEDED(result) && reshape && step <= 1; ++step)
  {
    const Deviations deviations(studio);
    VyrQelStListOfObjects reshaped;
    result = Reshape(studio, step, output, reshaped, nullptr);
    if (FAILED(result) || reshaped.GetNumberOf() == 0)
      continue;
    VyrQelStListOfObjects again;
    result = OptimizeElementsInternal(studio, reshaped, 0, &reshaped, keepSpecs, 0, 1, deviations.switches,
                                      deviations.values, 0, 0, nullptr, again);
    output = again;
  }
  studio->Export(1);
  TraceReference("Mesh Editing: MeshHole: %d input edges, %d output faces\n", edges.GetNumberOf(), outputFaces);
  return result;
}

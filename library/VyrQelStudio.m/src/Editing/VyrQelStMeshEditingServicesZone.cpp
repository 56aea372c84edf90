// Zones of the editing studio improved in a work studio: optimised, remeshed with a new size or
// filled where a hole was. The editing studio is never changed in place: a zone is copied into a work
// studio, changed and judged there, and exported back only when it is better. The objects that the
// work studio replaces are deleted from the editing studio, and those that elements outside the zone
// still use are kept. The remeshing and the holes live in VyrQelStMeshEditingServicesRemesh.cpp.
#include "VyrQelStMeshEditingServices.h"

#include "VyrHandle.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStMeshEditingZoneLocal.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

using namespace VyrQelStMeshEditing;
using namespace VyrQelStMeshEditingZoneLocal;

namespace
{
// Improves a set of faces by working on copies. For each attempt OptimizeElementsInternal builds a
// work studio around the faces, ComputeImpacted freezes what the surroundings share, the copy is
// optimised and perhaps smoothed, and bad elements are counted before and after. The best copy
// then replaces the zone: DeleteImpacted removes the editing objects left without a counterpart,
// and only after that is the copy exported. The link from a copy to its editing object, read with
// LinkOf, ties these steps together. OptimizeElements chains such passes with the optional
// Reshape, while GlobalMesh meshes a work studio anew at a given size.
constexpr int kMeshed = 4;
constexpr const char* kEditingStudio = "VyrQelStudioMeshEdit";
constexpr const char* kSource = "VyrQelStMeshEditingServices";

// The frozen partitions of the work studio, and every one of them frozen again later.
void FrozenPartitions(VyrIQelStudio* work, VyrQelStListOfPartitions& frozen)
{
  // The list is emptied first, so the caller gets the state at this moment and can restore it
  // after steps that may thaw a partition.
  frozen.Reset();
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->IsFrozen())
      frozen.Add(partition);
}

// Work partitions copy the simplex flags of what they copy; without topology changes the free face
// partitions are smoothed only. The copies of objects that are not frozen in the editing studio
// lose the frozen mark they came with, so that the optimisation can move them.
void PrepareWorkPartitions(VyrIQelStudio* work, unsigned char topology)
{
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // A partition without an editing counterpart keeps the flags it was created with.
    if (VyrIQelStPartition* exported = ExportedOf(partition))
    {
      partition->SetSimplexOnly(exported->IsSimplexOnly());
      partition->SetNoSimplex(exported->IsNoSimplex());
    }
    // ComputeImpacted has to run before this function: it freezes the partitions that border the
    // outside, and this test keeps their objects from being thawed below.
    if (partition->IsFrozen())
      continue;
    if (partition->GetDimension() == 2 && !topology)
      partition->SetTopoOptimizable(0, 0);
    // A face partition can also own edges and nodes, so the lower dimensions are walked too.
    for (int dimension = 0; dimension <= kMaxDimension; ++dimension)
      for (VyrQelStObject* object = partition->GetFirst(dimension); object; object = object->GetNext())
        if (VyrQelStObject* link = LinkOf(object); link && !link->IsFrozen())
          object->UnFreeze();
  }
}

bool Verbose(VyrIQelStudio* studio)
{
  return studio->GetVerboseMode() != 0;
}
}  // namespace

namespace VyrQelStMeshEditingZoneLocal
{
void TraceReference(const char* format, int first, int second)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, first, second);
}

// The pointer is taken by reference and cleared, so a second call on the same variable does
// nothing and a new studio can be built into it.
void Discard(VyrIQelStudio*& work)
{
  if (!work)
    return;
  work->Remove();
  work->Release();
  work = nullptr;
}

// Gives the editing-studio object that a work object copies, or null when it copies none, so the
// result must be tested before use.
VyrQelStObject* LinkOf(const VyrQelStObject* object)
{
  return static_cast<VyrQelStObject*>(object->GetExported());
}

VyrIQelStPartition* ExportedOf(const VyrIQelStPartition* partition)
{
  return static_cast<VyrIQelStPartition*>(partition->GetExported());
}

// The faces around the corner nodes of the elements, kept to the zone when one is given.
void Neighbours(const VyrQelStListOfObjects& elements, const VyrQelStListOfObjects* zone,
                VyrQelStListOfObjects& neighbours)
{
  // Going through the nodes, and not the edges, also brings in faces that touch at a corner alone.
  // The elements themselves come back too if the zone holds them, since they are linked to their
  // own nodes. Feeding the result back as the next zone therefore grows it by one ring of faces.
  neighbours.Reset();
  for (VyrQelStObject* element : elements)
  {
    VyrQelStListOfObjects nodes;
    element->GetComposition(nodes);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    {
      VyrQelStListOfObjects faces;
      node->GetLinkedFaces(faces, nullptr);
      // An empty zone means no limit, the same as a null one. OptimizeElements passes an empty
      // list when its caller gives no zone.
      for (VyrQelStObject* face : faces)
        if (!zone || zone->GetNumberOf() == 0 || zone->IsIn(face))
          neighbours.FindOrAdd(face);
    }
  }
}

void FreezeBoundaryPartitions(VyrIQelStudio* work)
{
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->GetDimension() < 2)
      partition->Freeze();
}

// No criteria set is passed, so the figures before and after an attempt are asked for in the same
// way. Both result pointers may be null.
int CountBad(VyrIQelStudio* studio, const VyrQelStListOfObjects& elements, int* warnings,
             double* mean)
{
  VyrQelStListOfObjects bad;
  VyrQelStListOfObjects warned;
  double average = 0.0;
  VyrQelStudioOfMeshServices::ComputeBadElements(studio, elements, bad, warned, average, 1, nullptr);
  if (warnings)
    *warnings = warned.GetNumberOf();
  if (mean)
    *mean = average;
  return bad.GetNumberOf();
}
}  // namespace VyrQelStMeshEditingZoneLocal

// Work-studio steps of the frame ---------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::ComputeImpacted(VyrIQelStudio* work, VyrQelStListOfObjects& toDelete,
                                                     VyrQelStListOfObjects& impacted)
{
  if (!work)
    return E_INVALIDARG;
  // A work partition whose copies differ from what they copy, or copy what elements outside use,
  // or copy a frozen partition, is frozen.
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
    for (int dimension = 0; dimension <= 2 && !partition->IsFrozen(); ++dimension)
      for (VyrQelStObject* object = partition->GetFirst(dimension); object; object = object->GetNext())
      {
        const VyrQelStObject* link = LinkOf(object);
        if (!link)
          continue;
        const VyrIQelStPartition* linkPartition = link->GetPartition();
        // Sons are the higher objects built on this one, so unequal counts reveal a user outside
        // the copied zone. An edge shared by a zone face and an outside face has two sons in the
        // editing studio and one in the copy, so its partition is frozen and the border stays
        // where it is.
        if (link->IsExternal() || link->GetNbOfSons() != object->GetNbOfSons() ||
            (linkPartition && linkPartition->IsFrozen()))
        {
          partition->Freeze();
          // This leaves the object loop; the frozen test in the dimension loop then ends the
          // search of this partition.
          break;
        }
      }

  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    VyrQelStListOfObjects own;
    // Objects of the partition's own dimension are enough here, because the lower ones come in
    // through their fathers.
    partition->GetComposition(static_cast<VyrQelStTypeOfObject>(partition->GetDimension()), own);
    const bool frozen = partition->IsFrozen() != 0;
    if (frozen)
    {
      partition->SetTopoOptimizable(0, 0);
      partition->SetSmoothable(0, 0);
    }
    for (VyrQelStObject* object : own)
    {
      VyrQelStObject* link = LinkOf(object);
      if (link)
      {
        // At this stage whatever is copied is a candidate for deletion. DeleteImpacted later takes
        // back what still has a counterpart.
        toDelete.FindOrAdd(link);
        VyrQelStListOfObjects fathers;
        link->GetAllFathers(fathers);
        for (VyrQelStObject* father : fathers)
          toDelete.FindOrAdd(father);
      }
      if (!frozen)
        continue;
      object->Freeze(0);
      // These are the objects shared with the outside. DeleteImpacted refuses to go on if one of
      // them is still due for deletion.
      if (link && (link->GetNbOfSons() != object->GetNbOfSons() || link->IsExternal()))
        impacted.FindOrAdd(link);
    }
  }
  return S_OK;
}

// Narrows the candidates to the editing objects that the changed copy no longer holds, then
// removes them. It must see the work studio after the optimisation, because a candidate survives
// by still being the link of some work object.
HRESULT VyrQelStMeshEditingServices::DeleteImpacted(VyrIQelStudio* work, VyrQelStListOfObjects& toDelete,
                                                    VyrQelStListOfObjects& impacted)
{
  if (!work)
    return E_INVALIDARG;
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    VyrIQelStPartition* copied = ExportedOf(partition);
    for (int dimension = 0; dimension <= kMaxDimension; ++dimension)
      for (VyrQelStObject* object = partition->GetFirst(dimension); object; object = object->GetNext())
      {
        if (VyrQelStObject* link = LinkOf(object))
        {
          toDelete.Remove(link);
          continue;
        }
        // An edge remade between two copied nodes has no link, though the editing studio may
        // already own an edge between the same two nodes. Only edges need this second look.
        if (object->GetDimension() != 1)
          continue;
        short n = 0;
        VyrQelStObject** ends = object->GetFathers(n);
        if (n != 2 || !LinkOf(ends[0]) || !LinkOf(ends[1]))
          continue;
        VyrQelStObject* linkedEnds[2] = {LinkOf(ends[0]), LinkOf(ends[1])};
        VyrQelStEdge* found = VyrQelStEdge::Find(2, linkedEnds, nullptr);
        if (!found)
          continue;
        // The editing edge is kept if it lies in the partition that this one copies, or if it
        // already carries a face whose copy uses the new edge. Otherwise it stays a candidate.
        bool survives = found->GetPartition() == copied;
        short nbSons = 0;
        VyrQelStObject** sons = object->GetSons(nbSons);
        for (short i = 0; i < nbSons && !survives; ++i)
          if (VyrQelStObject* sonLink = LinkOf(sons[i]); sonLink && found->IsASon(sonLink))
            survives = true;
        if (survives)
          toDelete.Remove(found);
      }
  }
  for (VyrQelStObject* object : impacted)
    if (toDelete.IsIn(object))
    {
      // A kept object among those to delete is our own fault: logged, and nothing is deleted.
      return VyrQelTraceServices::QelLogError(kSource, __LINE__, "0", E_INVALIDARG);
    }
  // Walking the sorted list backwards is meant to remove faces before the edges and nodes they are
  // built on.
  toDelete.SortByDimension();
  for (int i = toDelete.GetNumberOf() - 1; i >= 0; --i)
    VyrQelStObject::Remove(toDelete[i]);
  return S_OK;
}

// Deletes the listed objects and the lower ones that nothing else uses. A listed object goes even
// if it still has sons, a father goes only once it has none, and toKeep overrides both.
HRESULT VyrQelStMeshEditingServices::DeleteStudioObject(VyrIQelStudio* studio, VyrQelStListOfObjects& toDelete,
                                                        VyrQelStListOfObjects& toKeep)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects gathered;
  for (VyrQelStObject* object : toDelete)
  {
    gathered.FindOrAdd(object);
    VyrQelStListOfObjects fathers;
    object->GetAllFathers(fathers);
    for (VyrQelStObject* father : fathers)
      gathered.FindOrAdd(father);
  }
  // Highest dimension first, so that the count of sons is already down when a father is reached.
  // Deleting one of two triangles that share an edge leaves that edge with one son, so it stays,
  // while the triangle's other two edges go if nothing else uses them.
  gathered.SortByDimension();
  gathered.Invert();
  for (VyrQelStObject* object : gathered)
    if (!toKeep.IsIn(object) && (object->GetNbOfSons() == 0 || toDelete.IsIn(object)))
      VyrQelStObject::Remove(object);
  studio->Export(1);
  return S_OK;
}

// Clones the given specs into the work studio and keeps those that raise no conflict. A null list
// is accepted and imports nothing, and a list is read up to its first null entry.
HRESULT VyrQelStMeshEditingServices::ImportSpecs(VyrIQelStudio* work, VyrQelList<VyrIQelStSpec>* specs)
{
  if (!work)
    return E_INVALIDARG;
  VyrQelStSpecsManager* manager = work->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the work studio has no spec manager");
  // Noted before the first clone is made, because these partitions are frozen again after each
  // one.
  VyrQelStListOfPartitions frozen;
  FrozenPartitions(work, frozen);

  std::vector<VyrIQelStSpec*> tagged;
  for (int i = 0; specs && i < specs->Size() && (*specs)[i]; ++i)
  {
    VyrIQelStSpec* source = (*specs)[i];
    VyrIQelStSpec* clone = source->Clone(work);
    if (!clone)
      continue;
    if (VyrHandle<VyrIQelLocalSpecification> local(source); !local)
    {
      // A spec that is not a local specification and carries a positive size takes the mesh size
      // of the work studio. A size that is zero or cannot be read is left alone.
      double size = 0.0;
      if (FAILED(source->GetLocalSpecification("SizeValue", 1, &size)))
        size = 0.0;
      if (size > 0.0)
      {
        const double workSize = work->GetMeshSize();
        clone->SetLocalSpecification("SizeValue", 1, &workSize);
      }
    }
    VyrQelStListOfPartitions partitions;
    clone->GetPartitions(partitions);
    for (VyrIQelStPartition* partition : partitions)
      if (frozen.IsIn(partition))
        partition->Freeze();
    int conflicts = 0;
    // A clone whose check fails or reports a conflict is not added, and the Release at the end of
    // the turn gives it up.
    if (SUCCEEDED(manager->ComputeCompatibility(clone, conflicts)) && conflicts == 0)
    {
      manager->AddSpec(clone);
      bool known = false;
      for (VyrIQelStSpec* spec : tagged)
        known = known || spec == clone;
      // Clones with an internal tag are remembered for the second pass. They need a reference of
      // their own, because the loop gives up its reference at the end of the turn.
      if (clone->GetInternalTag() != 0 && !known)
      {
        clone->AddRef();
        tagged.push_back(clone);
      }
    }
    clone->Release();
  }

  // What a kept spec holds stays frozen where the editing studio froze it.
  for (VyrIQelStSpec* spec : tagged)
  {
    VyrQelStListOfObjects content;
    spec->GetContent(content);
    for (VyrQelStObject* object : content)
    {
      if (const VyrQelStObject* link = LinkOf(object); link && link->IsFrozen())
        object->Freeze(0);
      VyrQelStListOfObjects composition;
      object->GetComposition(composition);
      for (VyrQelStObject* part : composition)
        if (const VyrQelStObject* link = LinkOf(part); link && link->IsFrozen())
          part->Freeze(0);
    }
    spec->Release();
  }
  return S_OK;
}

// Meshes the work studio afresh outside its frozen partitions. With computeSize the target is
// computed from the work studio and size is just its starting value; without it, size must be
// positive. The specs go in before the mesh is updated, and the studio must end up meshed for the
// call to succeed.
HRESULT VyrQelStMeshEditingServices::GlobalMesh(VyrIQelStudio* source, VyrIQelStudio* work, double size,
                                                unsigned char computeSize, VyrQelList<VyrIQelStSpec>* specs)
{
  if (!source || !work)
    return E_INVALIDARG;
  double target = size;
  if (computeSize)
    VyrQelStudioOfMeshServices::ComputeSizes(work, target);
  else if (!(size > 0.0))
    return E_INVALIDARG;
  // The negated comparison refuses a NaN along with zero and negative sizes, also when the target
  // was computed.
  if (!(target > 0.0))
  {
    // ReportError returns a failure even when the message went out, so anything but a lack of
    // memory becomes E_FAIL.
    const HRESULT reported = ReportError(source, "MeshEditing_0026");
    return reported == E_OUTOFMEMORY ? reported : E_FAIL;
  }

  double sourceSize = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  source->GetMeshSizes(sourceSize, minimum, maximum);
  const VyrBaseUnknown* implementation = source->GetImpl();
  // The limits keep their proportion to the size: a source size of 10 with limits 2 and 30 and a
  // target of 5 gives 1 and 15. Another kind of studio, or one without a positive size, hands over
  // its limits as they are.
  if (implementation && implementation->IsAKindOf(kEditingStudio) && sourceSize > 0.0)
  {
    minimum *= target / sourceSize;
    maximum *= target / sourceSize;
  }
  work->SetMeshSizes(target, minimum, maximum);
  work->SetMinMeshSize(minimum);
  work->SetMaxMeshSize(maximum);

  // Frozen partitions keep their mesh, while the others are emptied for the update to fill at the
  // new size. The list lets the frozen ones be frozen again before the final optimisation.
  VyrQelStListOfPartitions frozen;
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->IsFrozen())
      frozen.Add(partition);
    else
      partition->Empty(0);
  }
  if (VyrQelStSpecsManager* manager = work->GetSpecManager())
  {
    if (VyrIQelStSpec* defaultSpec = manager->GetDefaultSpec())
      defaultSpec->SetLocalSpecification("MeshSize", 1, &target);
    ImportSpecs(work, specs);
    manager->UpdateMesh(nullptr, 1);
  }
  else
    ImportSpecs(work, specs);

  if (work->GetMeshState() != kMeshed)
    return VYR_FAIL("the work studio is not meshed");
  for (VyrIQelStPartition* partition : frozen)
    partition->Freeze();
  work->Optimize(0, nullptr, 1);
  return S_OK;
}

// Optimisation ---------------------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::OptimizeElements(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements)
{
  // The plain form allows topology changes and keeps the specs, with no smoothing, no growing of
  // the whole selection, no reshape and no zone.
  return OptimizeElements(studio, elements, 1, nullptr, nullptr, 0, 0, 1, 0, nullptr, 0, nullptr);
}

// A null list stands for all elements of the studio, while an empty one is refused. Without grow,
// the bad elements first get a growing pass of their own, then the whole selection gets a single
// attempt. Reshape adds up to two steps, each followed by another optimisation if it changed
// something. An empty selection gives S_FALSE.
HRESULT VyrQelStMeshEditingServices::OptimizeElements(VyrIQelStudio* studio, VyrQelListOfFEEntities* elements,
                                                      unsigned char topology, const unsigned char switches[3],
                                                      const double values[3], unsigned char fourthSwitch,
                                                      unsigned char grow, unsigned char keepSpecs,
                                                      unsigned char reshape, VyrIQelCriteriaSet* criteriaSet,
                                                      unsigned char fullDisplacement, VyrQelListOfFEEntities* zone)
{
  if (!studio || (elements && elements->GetNbOfEntities() == 0))
    return E_INVALIDARG;
  studio->OpenEdition();
  // Being static, the switches are built on the first call, but they are asked on later calls too.
  // One that is on overrides the caller's argument.
  static const VyrSwitch withNeighbours("VyrQelOptimWithNeighbors");
  static const VyrSwitch studioCriteria("VyrQelOptimCriteria");
  static const VyrSwitch fullDisplace("VyrQelOptimFullDisplace");
  if (withNeighbours.IsOn())
    grow = 1;
  // The user's set wins over the studio's own. If both are null, the work goes on without a given
  // set.
  if (studioCriteria.IsOn())
    criteriaSet = studio->GetCriteriaSetForUser() ? studio->GetCriteriaSetForUser() : studio->GetCriteriaSet();
  if (fullDisplace.IsOn())
    fullDisplacement = 1;
  // A smoothing switch that is on needs a positive value; the value behind a switch that is off is
  // not looked at.
  if (switches && values)
    for (int i = 0; i < 3; ++i)
      if (switches[i] && !(values[i] > 0.0))
        return E_INVALIDARG;

  VyrQelStListOfObjects selection;
  if (elements)
    VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *elements, selection, 1, 0);
  else
    studio->GetAllElements(selection);
  if (selection.GetNumberOf() == 0)
    return S_FALSE;
  VyrQelStListOfObjects zoneObjects;
  if (zone)
    VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *zone, zoneObjects, 1, 0);

  int outputs = 0;
  VyrQelStListOfObjects output;
  if (!grow)
  {
    // The bad elements go first and may grow, but only within the selection, which is passed as
    // their zone.
    VyrQelStListOfObjects bad;
    VyrQelStListOfObjects warned;
    double mean = 0.0;
    VyrQelStudioOfMeshServices::ComputeBadElements(studio, selection, bad, warned, mean, 1, nullptr);
    if (bad.GetNumberOf() > 0)
    {
      VyrQelStListOfObjects first;
      // The internal pass updates this copy, taking out deleted faces and adding new ones. It
      // becomes the selection on success, because the old list would still name deleted faces.
      VyrQelStListOfObjects whole = selection;
      if (SUCCEEDED(OptimizeElementsInternal(studio, bad, 1, &whole, keepSpecs, 0, topology, switches, values,
                                             fourthSwitch, fullDisplacement, criteriaSet, first)))
      {
        outputs += first.GetNumberOf();
        selection = whole;
      }
    }
  }
  HRESULT result = OptimizeElementsInternal(studio, selection, grow, &zoneObjects, keepSpecs, 0, topology, switches,
                                            values, fourthSwitch, fullDisplacement, criteriaSet, output);
  if (SUCCEEDED(result))
    outputs += output.GetNumberOf();
  // The message is for verbose mode; the failure itself is returned either way.
  if (FAILED(result) && Verbose(studio) && ReportError(studio, "MeshEditing_0015") == E_OUTOFMEMORY)
    return E_OUTOFMEMORY;
  // A reshape step whose optimisation fails quietly still leaves the next step to run, on the faces
  // that the failed pass handed back.
  for (int step = 0; SUCCEEDED(result) && reshape && step <= 1; ++step)
  {
    VyrQelStListOfObjects reshaped;
    result = Reshape(studio, step, output, reshaped, criteriaSet);
    if (FAILED(result))
      break;
    if (reshaped.GetNumberOf() == 0)
      continue;
    VyrQelStListOfObjects again;
    // The same list serves as elements and as zone. This works because the callee has finished
    // reading its elements before it starts to change the zone.
    const HRESULT optimized = OptimizeElementsInternal(studio, reshaped, 0, &reshaped, keepSpecs, 0, topology,
                                                       switches, values, fourthSwitch, fullDisplacement, criteriaSet,
                                                       again);
    output = again;
    if (SUCCEEDED(optimized))
      outputs += again.GetNumberOf();
    else if (Verbose(studio))
    {
      // In verbose mode a failure in either step ends the loop. Otherwise a failure in step 0 is
      // passed over, and one in step 1 becomes the result.
      if (ReportError(studio, "MeshEditing_0015") == E_OUTOFMEMORY)
        return E_OUTOFMEMORY;
      result = optimized;
      break;
    }
    else if (step == 1)
      result = optimized;
  }
  studio->Export(1);
  // outputs adds up the passes, so a face remade twice counts twice: 4 faces from the first pass
  // and 20 from the second are traced as 24.
  TraceReference("Mesh Editing: OptimizeElements: %d input faces, %d output faces \n", selection.GetNumberOf(),
                 outputs);
  return result;
}

// Tries one or more zones and keeps the best copy. The editing studio's zone is replaced only
// after the loop, so an attempt can be dropped on the way. If no copy is kept, output holds the
// input faces and the status of the last attempt is returned, which is S_OK when it ran without
// improving anything.
HRESULT VyrQelStMeshEditingServices::OptimizeElementsInternal(
    VyrIQelStudio* studio, VyrQelStListOfObjects& elements, unsigned char grow, VyrQelStListOfObjects* zone,
    unsigned char keepSpecs, unsigned char freezeBoundary, unsigned char topology, const unsigned char switches[3],
    const double values[3], unsigned char fourthSwitch, unsigned char fullDisplacement,
    VyrIQelCriteriaSet* criteriaSet, VyrQelStListOfObjects& output)
{
  output.Reset();
  if (!studio || elements.GetNumberOf() == 0)
    return E_INVALIDARG;
  output = elements;
  // Work studios are put in this mode below, so a call on one of them hands its elements back
  // untouched.
  if (studio->GetEditingMode())
    return S_FALSE;

  // The mesh's own criteria, as the second set of the work studios, only when no set is given.
  VyrIQelCriteriaSet* meshCriteria = nullptr;
  if (!criteriaSet)
    if (VyrHandle<VyrIQelMeshPart> part(studio->GetBase()); part)
    {
      if (!part->GetMesh())
        return VYR_FAIL("the base mesh part has no mesh");
      meshCriteria = VyrQelMeshServices::GetCriteriaSet(part->GetMesh());
    }
  VyrQelStVisu* visu = studio->GetVisu();
  const int attempts = grow ? kGrowingAttempts : 1;
  // Smoothing needs both arrays to be given, even when the fourth switch is the one that asks for
  // it.
  const bool smoothing = switches && values && (switches[0] || switches[1] || switches[2] || fourthSwitch);

  Best best;
  int bestGain = 0;
  HRESULT result = S_OK;
  VyrQelStListOfObjects current = elements;
  for (int attempt = 0; attempt < attempts; ++attempt)
  {
    int warningsBefore = 0;
    double meanBefore = 0.0;
    // Counted anew for each attempt, because the zone grows from one attempt to the next.
    const int badBefore = CountBad(studio, current, &warningsBefore, &meanBefore);
    VyrIQelStudio* work = nullptr;
    if (FAILED(VyrQelStudioOfMeshServices::BuildWorkStudio(studio, work, criteriaSet, meshCriteria)) || !work)
      return VYR_FAIL("no work studio is built");
    work->SetEditingMode(1);
    work->SetVerboseMode(0);
    VyrQelStListOfObjects neighbours;
    // Found before anything can fail, so that a failed attempt can also hand the wider zone to the
    // next one.
    Neighbours(current, zone, neighbours);

    VyrQelStListOfPartitions specPartitions;
    VyrQelList<VyrIQelStSpec> specs;
    VyrQelStListOfObjects nodes;
    HRESULT built = keepSpecs ? VyrQelStudioOfMeshServices::BuildDomains(work, current, nodes, specPartitions, specs)
                              : VyrQelStudioOfMeshServices::BuildDomains(work, current, nodes);
    if (FAILED(built))
    {
      Discard(work);
      // The switch to whole partitions waits for the last attempt, and is made only if no earlier
      // attempt left a copy to use.
      const bool fallback = attempt == attempts - 1 && !best.work;
      current = neighbours;
      if (!fallback)
      {
        result = built;
        continue;
      }
      // Whole partitions of the input elements, as a last resort.
      VyrQelStListOfPartitions partitions;
      for (VyrQelStObject* element : elements)
        if (VyrIQelStPartition* partition = element->GetPartition())
          partitions.Add(partition);
      partitions.RemoveDuplicates();
      current.Reset();
      for (VyrIQelStPartition* partition : partitions)
      {
        VyrQelStListOfObjects faces;
        partition->GetComposition(VyrQelStTypeFace, faces);
        current.Add(faces);
      }
      current.RemoveDuplicates();
      if (VyrQelTraceServices::_Print)
        VyrQelTraceServices::_Print->TraPrint("Switch on domains optimization ( %d %d )\n", partitions.GetNumberOf(),
                                              current.GetNumberOf());
      if (FAILED(VyrQelStudioOfMeshServices::BuildWorkStudio(studio, work, criteriaSet, meshCriteria)) || !work)
        return VYR_FAIL("no work studio is built for the domains");
      work->SetEditingMode(1);
      work->SetVerboseMode(0);
      // The failed call may have left entries in these lists, so they are emptied before they are
      // filled for the new studio.
      nodes.Reset();
      specPartitions.Reset();
      specs.RemoveAll();
      built = keepSpecs ? VyrQelStudioOfMeshServices::BuildDomains(work, current, nodes, specPartitions, specs)
                        : VyrQelStudioOfMeshServices::BuildDomains(work, current, nodes);
      if (FAILED(built))
      {
        Discard(work);
        result = built;
        break;
      }
    }

    // Frozen before ComputeImpacted runs, which then freezes their objects as well and turns off
    // their topology changes and smoothing.
    for (VyrIQelStPartition* partition : specPartitions)
      partition->Freeze();
    if (freezeBoundary)
      FreezeBoundaryPartitions(work);
    VyrQelStListOfObjects covered;
    VyrQelStListOfObjects kept;
    // The candidates are gathered now, while the copy is still complete. After the optimisation a
    // copy that was removed could no longer lead to its editing object.
    ComputeImpacted(work, covered, kept);
    PrepareWorkPartitions(work, topology);
    if (keepSpecs)
      ImportSpecs(work, &specs);
    VyrQelStShowFrozen(work, visu);

    if (work->GetMeshState() != kMeshed)
    {
      Discard(work);
      result = E_FAIL;
      current = neighbours;
      continue;
    }
    HRESULT optimized = work->Optimize(1, nullptr, 1);
    if (SUCCEEDED(optimized) && smoothing)
    {
      VyrQelStListOfObjects workNodes;
      for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
      {
        VyrQelStListOfObjects own;
        partition->GetComposition(VyrQelStTypeNode, own);
        workNodes.Add(own);
      }
      workNodes.RemoveDuplicates();
      // The second smoothing, under the user's criteria, runs only if the first succeeded and the
      // studio has a user set. Neither outcome is stored, so the attempt stands on its
      // optimisation even when smoothing fails.
      if (SUCCEEDED(VyrQelStFreeSmooth::FreeSmooth(work, &workNodes, switches, values, fourthSwitch,
                                                   fullDisplacement, nullptr)) &&
          studio->GetCriteriaSetForUser())
        VyrQelStFreeSmooth::FreeSmooth(work, &workNodes, switches, values, fourthSwitch, fullDisplacement,
                                       work->GetCriteriaSetForUser());
    }
    if (FAILED(optimized))
    {
      Discard(work);
      result = optimized;
      current = neighbours;
      continue;
    }

    VyrQelStListOfObjects after;
    work->GetAllElements(after);
    int warningsAfter = 0;
    double meanAfter = 0.0;
    // The gain is the number of bad elements that disappeared: 5 before and 2 after give 3.
    const int gain = badBefore - CountBad(work, after, &warningsAfter, &meanAfter);
    result = S_OK;
    if (gain < 0)
    {
      // A worse result after a kept one ends the search; without a kept one the wider zone is
      // still tried.
      Discard(work);
      if (best.work)
        break;
    }
    else if (gain > bestGain || (gain == bestGain && warningsAfter <= warningsBefore && !(meanAfter > meanBefore)))
    {
      // bestGain starts at 0, so a gain of 3 is taken and a later gain of 2 is dropped. An equal
      // gain, zero included, is taken too if the attempt has no more warnings than before and the
      // mean has not risen.
      bestGain = gain;
      best.Take(work, covered, kept);
    }
    else
      Discard(work);
    current = neighbours;
  }
  if (!best.work)
    return result;

  // The zone of the editing studio replaced by the best attempt.
  VyrIQelStudio* work = best.work;
  for (VyrIQelStPartition* partition = work->GetFirstPartition(); partition; partition = partition->GetNext())
    if (VyrIQelStPartition* exported = ExportedOf(partition); exported && exported->GetDimension() == 1)
      for (VyrQelStObject* edge = partition->GetFirst(1); edge; edge = edge->GetNext())
        edge->Exportable(1);
  // Ends the freezing done for the attempt, so that the marks follow the editing studio again
  // before the export. A copy whose editing object is frozen keeps its mark.
  ForEachObject(work, [](VyrIQelStPartition*, VyrQelStObject* object) {
    if (const VyrQelStObject* link = LinkOf(object); link && !link->IsFrozen())
      object->UnFreeze();
  });
  const bool withZone = zone && zone->GetNumberOf() > 0;
  // Done before DeleteImpacted, because that call shortens the list and because the zone must not
  // keep pointers to removed objects. Faces that survive come back through the output below.
  if (withZone)
    for (VyrQelStObject* object : best.deletion)
      zone->Remove(object);
  VYR_TRY(DeleteImpacted(work, best.deletion, best.kept));
  // The faces are listed before the export and their links are read after it, so that a face made
  // in the work studio can have its editing counterpart by then.
  VyrQelStListOfObjects workFaces;
  work->GetAllElements(workFaces);
  workFaces.FilterDimension(2);
  output.Reset();
  work->Export(1);
  for (VyrQelStObject* face : workFaces)
    if (VyrQelStObject* link = LinkOf(face))
      output.Add(link);
  if (withZone)
    for (VyrQelStObject* face : output)
      zone->FindOrAdd(face);
  return S_OK;
}

// Lets the studio change the curves and vertices around bad faces, and hands back the faces of the
// partitions created by that change. An empty output with S_OK means that nothing was changed, and
// the caller then skips the optimisation.
HRESULT VyrQelStMeshEditingServices::Reshape(VyrIQelStudio* studio, int step, VyrQelStListOfObjects& elements,
                                             VyrQelStListOfObjects& output, VyrIQelCriteriaSet* criteriaSet)
{
  output.Reset();
  if (elements.GetNumberOf() == 0)
    return S_OK;
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects bad;
  VyrQelStListOfObjects warned;
  double mean = 0.0;
  VyrQelStudioOfMeshServices::ComputeBadElements(studio, elements, bad, warned, mean, 0, criteriaSet);
  if (bad.GetNumberOf() == 0)
    return S_OK;

  VyrQelStListOfPartitions around;
  for (VyrQelStObject* element : bad)
  {
    VyrQelStListOfObjects fathers;
    // The fathers of a face are its edges and nodes, and those lying on curves or vertices lead to
    // the partitions that may change. A partition with an active spec is left out.
    element->GetAllFathers(fathers);
    for (VyrQelStObject* father : fathers)
      if (VyrIQelStPartition* partition = father->GetPartition();
          partition && partition->GetDimension() != 2 && !partition->GetActiveSpec())
        around.Add(partition);
  }
  around.RemoveDuplicates();
  VyrRawCollint tags;
  for (VyrIQelStPartition* partition : around)
  {
    // A vertex is also left out when one of its son partitions holds a spec, since changing the
    // vertex would touch that son too.
    bool sonWithSpec = false;
    if (partition->GetDimension() == 0)
    {
      unsigned int n = 0;
      VyrIQelStPartition** sons = partition->GetSons(n);
      for (unsigned int i = 0; i < n && !sonWithSpec; ++i)
        sonWithSpec = sons[i] && sons[i]->GetActiveSpec();
    }
    if (!sonWithSpec)
      tags.Append(static_cast<int>(partition->GetTag()));
  }
  if (tags.Size() == 0)
    return S_OK;
  if (!studio->GetListOfCreatedPartitions())
    studio->CreateListOfCreatedPartitions();
  VyrRawCollint* created = studio->GetListOfCreatedPartitions();
  if (!created)
    return S_FALSE;
  // Emptied first, so that it afterwards names the partitions of this step and not those of an
  // earlier one.
  created->RemoveAll();
  VyrIQelOptimizeConstraints* constraints = studio->GetOptimizeConstraints();
  if (!constraints)
    return S_OK;
  int changes = 0;
  constraints->OptimizeConstraints(step, tags, changes);
  if (changes <= 0)
    return S_OK;
  // This list counts from 1. Entries that are not positive, or that name no partition, are passed
  // over.
  for (int i = 1; i <= created->Size(); ++i)
  {
    const int tag = (*created)[i];
    if (tag <= 0)
      continue;
    VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned int>(tag));
    if (!partition)
      continue;
    if (partition->GetMeshState() != kMeshed)
      return VYR_FAIL("a partition of the zone is not meshed");
    VyrQelStListOfObjects faces;
    partition->GetComposition(VyrQelStTypeFace, faces);
    output.Add(faces);
  }
  return S_OK;
}

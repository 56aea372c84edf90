// Meshing of the subset: the work faces are meshed first by their specs, their boundaries are made
// to match what the main studio already holds (re-imported and re-meshed where they do not), and
// the work mesh is exported into the main studio.
#include "VyrQelStudioSubsetManager.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStHolePartitionning.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
constexpr int kMaxCorners = 4;  // an element is matched by at most four corner nodes
// With a geometric scale of 1000 the tolerance is 0.1, so a main edge may lie up to 0.5 away.
constexpr double kSupportReach = 5.0;  // times the tolerance, for a main edge to lie on a work edge

// The main partition may have a higher dimension than the work one: a line that cuts a main face
// is a work edge whose main is that face. Null when nothing is linked.
VyrIQelStPartition* MainOf(VyrIQelStPartition* work)
{
  return work ? static_cast<VyrIQelStPartition*>(work->GetExported()) : nullptr;
}

VyrQelExtIStPartition* Ext(VyrIQelStPartition* partition)
{
  return partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
}

// Takes null, so the result of MainOf can be passed in untested. A partly meshed partition does
// not count as complete.
bool IsComplete(VyrIQelStPartition* partition)
{
  return partition && partition->GetMeshState() == VyrQelStMeshMeshed;
}

// The distinct active specs of the partitions, in order of first appearance.
VyrQelList<VyrIQelStSpec> ActiveSpecs(const VyrQelStListOfPartitions& partitions)
{
  VyrQelList<VyrIQelStSpec> specs;
  for (VyrIQelStPartition* partition : partitions)
    if (VyrIQelStSpec* spec = partition ? partition->GetActiveSpec() : nullptr)
      specs.AddUnique(spec);
  return specs;
}

// Optimises the specs whose mesh is complete and that are not optimised yet.
void OptimizeSpecs(VyrQelList<VyrIQelStSpec>& specs)
{
  for (int i = 0; i < specs.Size(); ++i)
  {
    VyrIQelStSpec* spec = specs[i];
    VyrQelStMeshState state = VyrQelStMeshToCompute;
    if (spec && !spec->IsOptimized() && spec->GetState() > 2 && SUCCEEDED(spec->ComputeMeshState(state)) &&
        state == VyrQelStMeshMeshed)
      spec->OptimizeMesh(0);
  }
}

bool HasWorkPartition(VyrIQelStudio* work, VyrIQelStPartition* main)
{
  return work->FindStPartition(main) != nullptr;
}

// Whether a criterion puts the element loaded in the engine past its first (error) limit, as the
// set rates it: only its active criteria rate an element, and one that cannot measure the element
// (a degenerate one) puts it in error.
bool InError(VyrIQelCriteriaSet* set, VyrIQelCriterion* criterion, VyrIQelConnectivity* connectivity,
             VyrQelGeometricalEngine& engine)
{
  int active = 0;
  const VyrQelCriterionRecord* record = nullptr;
  if (FAILED(set->GetActivity(criterion, active)) || !active ||
      FAILED(set->GetRecord(criterion, connectivity, record)) || !record)
    return false;
  double value = 0.0;
  if (FAILED(criterion->Evaluate(engine, value)))
    return true;
  // The limit itself still passes: with a limit of 10 where larger is worse, 10 is accepted and
  // 10.5 is in error.
  return criterion->IsLargerWorse() ? value > record->FirstLimit : value < record->FirstLimit;
}
}  // namespace

// The list holds main partitions and narrows the work to their faces; null takes all main faces
// that are not fully meshed. The result is S_OK too when there is nothing to mesh or when some
// faces were rejected; those are kept in _Incompatibles.
HRESULT VyrQelStudioSubsetManager::Mesh(VyrQelStListOfPartitions* partitions)
{
  if (!IsValidSupport())
  {
    // The work partitions stand for supports that can no longer all be found, so they are dropped
    // along with their specs and features.
    Reset();
    return VYR_FAIL("the subset has no valid support");
  }
  if (!_WorkStudio)
    return VYR_FAIL("the subset manager has no work studio");

  VyrQelStListOfPartitions faces(10);
  for (VyrIQelStPartition* p = _WorkStudio->GetFirstPartition(); p; p = p->GetNext())
  {
    VyrIQelStPartition* main = MainOf(p);
    if (p->GetDimension() == 2 && main && !IsComplete(main) && (!partitions || partitions->IsIn(main)))
      faces.Add(p);
  }
  if (faces.GetNumberOf() == 0)
    return S_OK;

  VyrQelStSpecsManager* manager = _WorkStudio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the work studio has no specifications manager");
  // A spec that covers several faces is run once, and the specs run before the manager meshes the
  // longer list below.
  VyrQelList<VyrIQelStSpec> specs = ActiveSpecs(faces);
  manager->SortSpecs(specs);
  for (int i = 0; i < specs.Size(); ++i)
    if (specs[i])
      manager->ExecuteSpec(specs[i]);

  VyrQelStListOfPartitions bounded(20);
  for (VyrIQelStPartition* face : faces)
    face->GetAllFathers(bounded);
  // An edge shared by two faces is gathered twice. The loops below also look for faces in this
  // list, so it must hold the faces themselves and not just their boundaries.
  bounded.RemoveDuplicates();
  manager->Mesh(bounded);

  static const VyrSwitch freezeForPartitioning("VyrQelFreezeForPartitioning");

  // Main faces that a cut line leaves specified on one side only.
  VyrQelHashPTab partlySpecified(faces.GetNumberOf() + 1, faces.GetNumberOf() + 1);
  for (VyrIQelStPartition* p : bounded)
  {
    VyrIQelStPartition* main = MainOf(p);
    // A work edge whose main is a face is a cut line. If it parts face F into a work face with a
    // spec and one without, specified is 1 and F is recorded; with specs on both sides it is 2 and
    // F is not.
    if (p->GetDimension() != 1 || !main || main->GetDimension() != 2)
      continue;
    unsigned int n = 0;
    VyrIQelStPartition** sons = p->GetSons(n);
    int specified = 0;
    for (unsigned int s = 0; sons && s < n; ++s)
      if (sons[s]->GetDimension() == 2 && sons[s]->GetActiveSpec())
        ++specified;
    if (specified == 1)
      partlySpecified.FindOrAdd(main);
  }

  specs = ActiveSpecs(faces);
  OptimizeSpecs(specs);
  // Has to come before the loop below, which empties whatever still disagrees with the main
  // studio; here the boundaries get a chance to be brought into line and meshed again.
  VYR_TRY(CheckBoundaryMesh(bounded));

  VyrIQelStSpec* fallback = manager->GetDefaultSpec();
  const bool triangles = fallback && fallback->GetImpl() &&
                         (fallback->GetImpl()->IsAKindOf("VyrQelStudioFrontTriaSpecObj") ||
                          fallback->GetImpl()->IsAKindOf("VyrQelStBestMeshSpecTriaObj"));

  _Incompatibles.Reset();
  bounded.SortByDimension();
  for (VyrIQelStPartition* p : bounded)
  {
    VyrIQelStPartition* main = MainOf(p);
    if (!main)
      continue;
    if (triangles)
      main->SetSimplexOnly(1);
    // A mesh that is unfinished or does not fit the main one is thrown away here, so that the
    // export finds nothing of it to bring into the main studio.
    if (!IsCompatible(p, main) || !IsComplete(p))
      p->Empty(0);
    if (p->GetMeshState() == VyrQelStMeshEmpty)
    {
      if (p->GetDimension() == 2 && (main->GetMeshState() == VyrQelStMeshEmpty || main->GetActiveSpec()))
      {
        if (_Verbosity > 0)
          VyrQelTraceServices::_Print->TraPrint("VyrQelStudioSubsetManager::Mesh Incompatible mesh found (%d) !!!\n",
                                                static_cast<int>(main->GetTag()));
        _Incompatibles.Add(p);
      }
      continue;
    }
    const bool mainComplete = IsComplete(main);
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = p->GetFirst(type); object; object = object->GetNext())
      {
        auto* mainObject = static_cast<VyrQelStObject*>(object->GetExported());
        // On a work face (dimension 2) this marks new nodes and elements, but not edges, of
        // dimension 1; on a work edge it marks nodes and edges. Objects that already stand for a
        // main one are left alone.
        if (!mainObject && (object->GetDimension() == 0 || object->GetDimension() >= p->GetDimension()))
          object->Exportable(1);
        if (mainComplete && object->GetDimension() == 0 && mainObject)
        {
          // Back onto the node it stands for, so that the export moves nothing.
          auto* node = static_cast<VyrQelStNode*>(object);
          if (VyrQelPointOnSupport* position = node->GetPosition())
          {
            node->TrackerCheck();
            position->SetCoordinates(static_cast<VyrQelStNode*>(mainObject)->GetCoordinates());
            node->SetPosition(position);
          }
        }
        if (triangles && freezeForPartitioning.IsOn())
        {
          if (!p->IsSmoothable() && object->GetDimension() == 0)
            object->Freeze(0);
          if (!p->IsTopoOpimizable() && object->GetDimension() >= p->GetDimension())
            object->Freeze(0);
        }
      }
    if (triangles && !freezeForPartitioning.IsOn() && (!p->IsSmoothable() || !p->IsTopoOpimizable()))
    {
      VyrQelStListOfPartitions sons(10);
      p->GetAllSons(sons);
      // Setting the flags on a main face would also restrict the part that no spec covers, so
      // partitions next to a partly specified main face are left out.
      bool partly = false;
      for (VyrIQelStPartition* son : sons)
        partly = partly || (son->GetDimension() == 2 && MainOf(son) && partlySpecified.Locate(MainOf(son)));
      if (!partly)
      {
        if (!p->IsSmoothable())
          main->SetSmoothable(0, 0);
        if (!p->IsTopoOpimizable())
          main->SetTopoOptimizable(0, 0);
      }
    }
  }

  // Runs before the export and the Empty that follows it, while the work studio still holds its
  // elements.
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
  {
    VyrQelStListOfObjects elements(100);
    _WorkStudio->GetAllElements(elements);
    VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
    VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
    VyrIQelCriteriaSet* set = _WorkStudio->GetCriteriaSet();
    if (!tr3 || !qd4 || !set)
      return VYR_FAIL("no triangle or quadrangle connectivity, or no criteria set");
    double meshArea = 0.0;
    double specArea = 0.0;
    int badWarping = 0;
    VyrQelStListOfObjects nodes(4);
    for (VyrQelStFace* element : VyrTyped<VyrQelStFace>(elements))
    {
      VyrIQelConnectivity* connectivity = element->GetConnectivity();
      if (!connectivity)
        return VYR_FAIL("an element of the work studio has no connectivity");
      if (connectivity != tr3 && connectivity != qd4)
        continue;
      VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
      // The engine comes from the connectivity and is loaded again for each element, so the area
      // and the criteria must be read before the next one.
      if (!engine || FAILED(element->LoadGE(engine, nodes)))
        return VYR_FAIL("an element's geometry cannot be loaded");
      const double area = engine->GetMainAreas() ? engine->GetMainAreas()[0] : 0.0;
      meshArea += area;
      // Part of the total area: two elements of area 2 and 3, with a spec on the first alone, give
      // a mesh area of 5 and a spec area of 2.
      if (element->GetPartition() && element->GetPartition()->GetActiveSpec())
        specArea += area;
      for (int c = 1; c <= set->GetNumberOfCriteria(); ++c)
      {
        VyrIQelCriterion* criterion = set->GetCriterion(c);
        if (criterion && criterion->IsAvailable(connectivity) && std::string_view(criterion->GetName()) == "WarpAngle" &&
            InError(set, criterion, connectivity, *engine))
          ++badWarping;
      }
    }
    stats->AddColumnAttrValue("RECOGNIZE_FILLET", 10, "NbBadWarpingFillet", badWarping, "SUM", "", 1, true);
    stats->AddColumnAttrValue("RECOGNIZE_FILLET", 11, "FilletMeshArea", meshArea, "SUM", "", 1, true);
    stats->AddColumnAttrValue("RECOGNIZE_FILLET", 12, "FilletSpecArea", specArea, "SUM", "", 1, true);
  }

  // Export must precede Empty, which drops the work mesh while the partitions stay for the loop
  // below.
  _WorkStudio->Export(1);
  _WorkStudio->Empty(0);

  for (VyrIQelStPartition* p : bounded)
  {
    VyrIQelStPartition* main = MainOf(p);
    if (p->GetDimension() != 2 || !main)
      continue;
    const VyrQelStMeshState state = main->GetMeshState();
    if (state == VyrQelStMeshEmpty || state == VyrQelStMeshMeshed)
      continue;
    // Left partly meshed: the main studio's default meshing does it again.
    if (_Verbosity > 0)
      VyrQelTraceServices::_Print->TraPrint("VyrQelStudioSubsetManager::Mesh Incompatible mesh found (%d) !!!\n",
                                            static_cast<int>(main->GetTag()));
    main->Empty(0);
  }
  AfterMesh();
  return S_OK;
}

// Tells whether the work mesh can stand for the main one. Fathers are checked first, so one bad
// vertex rejects the edges and faces it bounds. It also writes: nodes with no main counterpart may
// be linked to one, and those links stay even if a later object makes the answer false.
bool VyrQelStudioSubsetManager::IsCompatible(VyrIQelStPartition* work, VyrIQelStPartition* main)
{
  if (!work || !main || !_WorkStudio)
    return false;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = work->GetFathers(n);
  for (unsigned int i = 0; fathers && i < n; ++i)
    if (VyrIQelStPartition* fatherMain = MainOf(fathers[i]); fatherMain && !IsCompatible(fathers[i], fatherMain))
      return false;

  const VyrQelStMeshState mainState = main->GetMeshState();
  // With no main mesh there is nothing to disagree with, whatever the work mesh is.
  if (mainState == VyrQelStMeshEmpty)
    return true;
  if (mainState != VyrQelStMeshMeshed)
    return false;
  const VyrQelStMeshState workState = work->GetMeshState();
  // The main mesh could then be taken over as it is, which needs equal dimensions: a work edge
  // that cuts a meshed main face fails here.
  if (workState == VyrQelStMeshEmpty)
    return work->GetDimension() == main->GetDimension();
  if (workState != VyrQelStMeshMeshed)
    return false;

  VyrQelStListOfObjects composition(kMaxCorners);
  for (int type = 0; type < VyrQelStTypeIntNode; ++type)
    for (VyrQelStObject* object = work->GetFirst(type); object; object = object->GetNext())
    {
      composition.Reset();
      object->GetComposition(composition);
      if (composition.GetNumberOf() > kMaxCorners)
        return false;  // not matched by corner nodes
      VyrQelStNode* mains[kMaxCorners] = {};
      int count = 0;
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(composition))
      {
        VyrIQelStPartition* own = node ? node->GetPartition() : nullptr;
        if (!own)
          return false;
        auto* mainNode = static_cast<VyrQelStNode*>(node->GetExported());
        if (!mainNode)
        {
          // A vertex's node stands for the node of the main vertex. A work vertex cut out of a main
          // edge has no node of its own there: any node of that edge would be the wrong one.
          VyrIQelStPartition* mainVertex = own->GetDimension() == 0 ? MainOf(own) : nullptr;
          if (mainVertex && mainVertex->GetDimension() != 0)
            mainVertex = nullptr;
          mainNode = mainVertex ? static_cast<VyrQelStNode*>(mainVertex->GetFirst(VyrQelStTypeNode)) : nullptr;
          if (!mainNode)
            return false;
          node->SetExported(mainNode);
          _WorkStudio->Register(node);
        }
        // The two nodes must lie on matching partitions: a node inside a work edge cannot stand
        // for a node on a vertex of the main edge.
        if (mainNode->GetPartition() != MainOf(own))
          return false;
        mains[count++] = mainNode;
      }
      if (object->GetDimension() == 0)
        continue;
      VyrIQelConnectivity* connectivity = object->GetConnectivity();
      // The check goes one way: each work element must exist in the main studio, but the main
      // partition may hold more, as when a work edge covers half of a main edge.
      if (!connectivity || !_MainStudio->FindElement(connectivity, count, mains))
        return false;
    }
  return true;
}

// Brings the work edges and vertices that disagree with the main studio into line with it, then
// meshes again with those boundaries frozen. Faces are not compared here; those that need it are
// collected as sons of the boundaries.
HRESULT VyrQelStudioSubsetManager::CheckBoundaryMesh(VyrQelStListOfPartitions& partitions)
{
  if (!_WorkStudio)
    return VYR_FAIL("the subset manager has no work studio");
  if (partitions.GetNumberOf() == 0)
    return S_OK;
  VyrQelStListOfPartitions sorted(partitions);
  sorted.SortByDimension();
  VyrQelStListOfPartitions boundaries(10);
  VyrQelStListOfPartitions toRemesh(10);
  VyrQelList<VyrIQelStSpec> specs;
  for (VyrIQelStPartition* p : sorted)
  {
    VyrIQelStPartition* main = MainOf(p);
    if (p->GetDimension() == 2 || !main || IsCompatible(p, main))
      continue;
    VyrQelStListOfPartitions mainSons(10);
    main->GetAllSons(mainSons);
    bool emptied = false;
    for (VyrIQelStPartition* son : mainSons)
      emptied = emptied || ((son == main || HasWorkPartition(_WorkStudio, son)) && son->IsEmpty());
    // If neither the main boundary nor a son of it known to the work studio is empty, there is
    // nothing left to mesh against this boundary, and it is left as it is.
    if (!emptied)
      continue;
    boundaries.Add(p);
    VyrQelStListOfPartitions sons(10);
    p->GetAllSons(sons);
    for (VyrIQelStPartition* t : sons)
    {
      VyrIQelStSpec* spec = t->GetActiveSpec();
      VyrIQelStPartition* u = MainOf(t);
      // A son whose main partition is complete is still meshed again unless the spec reports it as
      // exclusive.
      if (spec && u && (!IsComplete(u) || !spec->IsExclusivePartition(t)))
      {
        toRemesh.Add(t);
        specs.AddUnique(spec);
      }
    }
  }
  boundaries.RemoveDuplicates();
  toRemesh.RemoveDuplicates();
  if (boundaries.GetNumberOf() == 0)
    return S_OK;

  VyrQelStSpecsManager* manager = _WorkStudio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the work studio has no spec manager");
  manager->SortSpecs(specs);
  for (int i = 0; i < specs.Size(); ++i)
  {
    VyrIQelStSpec* spec = specs[i];
    // Unregistering may drop the manager's reference, so one is held until the spec is registered
    // again or turned down; the failure path below gives it back too.
    spec->AddRef();
    manager->UnRegisterSpec(spec, 0, 1);
    spec->InvalidComputation();
    spec->SetInternalTag(0);
  }
  const HRESULT imported = ImportBoundaryMesh(boundaries);
  if (FAILED(imported))
  {
    for (int i = 0; i < specs.Size(); ++i)
      specs[i]->Release();
    return imported;
  }
  // Frozen so that the meshing and the optimisations below leave the imported boundaries as they
  // are; undone at the end.
  for (VyrIQelStPartition* boundary : boundaries)
    boundary->Freeze();
  for (int i = 0; i < specs.Size(); ++i)
  {
    VyrIQelStSpec* spec = specs[i];
    int conflicts = 0;
    // A spec found to be in conflict is not registered again, and the meshing below goes on
    // without it.
    if (SUCCEEDED(manager->ComputeCompatibility(spec, conflicts)) && conflicts == 0)
      manager->RegisterSpec(spec);
    spec->Release();
  }
  manager->Mesh(partitions);
  VyrQelList<VyrIQelStSpec> remeshed = ActiveSpecs(toRemesh);
  OptimizeSpecs(remeshed);
  _WorkStudio->Optimize(0, nullptr, 1);
  for (VyrIQelStPartition* boundary : boundaries)
    boundary->UnFreeze();
  return S_OK;
}

// Works in two passes: partitions that match a main one of equal dimension are copied whole, then
// work edges that do not match as they stand are built from single main mesh edges. A partition
// that neither pass can fill stays empty.
HRESULT VyrQelStudioSubsetManager::ImportBoundaryMesh(VyrQelStListOfPartitions& partitions)
{
  if (!_WorkStudio)
    return E_FAIL;
  VyrQelStListOfPartitions edges(10);
  for (VyrIQelStPartition* p : partitions)
  {
    p->Empty(0);
    VyrIQelStPartition* main = MainOf(p);
    if (!IsComplete(main))
      continue;
    const bool compatible = IsCompatible(p, main);
    if (compatible && p->GetDimension() == main->GetDimension())
      Ext(p)->ImportFromPartition(main);
    else if (!compatible && p->GetDimension() == 1)
      edges.FindOrAdd(p);
  }

  for (VyrIQelStPartition* p : edges)
  {
    VyrQelStListOfObjects mainEdges(10);
    VyrQelStListOfObjects mainNodes(10);
    GetIncompatibleMesh(p, mainEdges, mainNodes);
    if (mainEdges.GetNumberOf() == 0 || mainNodes.GetNumberOf() == 0)
      continue;
    std::vector<VyrIQelStPartition*> filled;
    unsigned int n = 0;
    VyrIQelStPartition** vertices = p->GetFathers(n);
    for (unsigned int i = 0; vertices && i < n; ++i)
    {
      VyrIQelStPartition* vertex = vertices[i];
      VyrIQelStPartition* mainVertex = MainOf(vertex);
      if (IsComplete(vertex) || !mainVertex)
        continue;
      VyrQelStObject* node = nullptr;
      if (!IsCompatible(vertex, mainVertex))
      {
        double centre[3] = {0.0, 0.0, 0.0};
        vertex->EstimateCenter(centre);
        // A node must be nearer than half the mesh size: with a size of 10, a node at 6 is
        // ignored, one at 4 is taken, and one at 3 then replaces it.
        double best = 0.5 * _WorkStudio->GetMeshSize();
        for (VyrQelStNode* candidate : VyrTyped<VyrQelStNode>(mainNodes))
        {
          // A main node that already has a work node is skipped, so that two vertices do not take
          // the same one.
          if (_WorkStudio->FindStNode(static_cast<void*>(candidate)))
            continue;
          const double* xyz = candidate->GetCoordinates();
          const double d = std::sqrt((xyz[0] - centre[0]) * (xyz[0] - centre[0]) +
                                     (xyz[1] - centre[1]) * (xyz[1] - centre[1]) +
                                     (xyz[2] - centre[2]) * (xyz[2] - centre[2]));
          if (d < best)
          {
            best = d;
            node = candidate;
          }
        }
      }
      else if (mainVertex->GetDimension() == 0)
        node = mainVertex->GetFirst(VyrQelStTypeNode);
      VyrQelStObject* copy = nullptr;
      if (node && SUCCEEDED(vertex->Import(node, copy)) && copy)
        filled.push_back(vertex);
    }
    bool ready = true;
    for (unsigned int i = 0; vertices && i < n; ++i)
      ready = ready && IsComplete(vertices[i]);
    if (!ready)
    {
      // Undoes just what was filled in for this edge; vertices that were complete before keep
      // their nodes.
      for (VyrIQelStPartition* vertex : filled)
        vertex->Empty(0);
      continue;
    }
    for (VyrQelStObject* edge : mainEdges)
    {
      VyrQelStObject* copy = nullptr;
      p->Import(edge, copy);
    }
  }
  return S_OK;
}

// Gathers the main mesh edges that lie on the work edge and that the work studio lacks, and the
// nodes where their chain ends. Both lists are left empty whenever the answer is not S_OK.
HRESULT VyrQelStudioSubsetManager::GetIncompatibleMesh(VyrIQelStPartition* edge, VyrQelStListOfObjects& edges,
                                                       VyrQelStListOfObjects& nodes)
{
  edges.Reset();
  nodes.Reset();
  if (!edge)
    return E_INVALIDARG;
  if (!_WorkStudio)
    return VYR_FAIL("the subset manager has no work studio");
  VyrIQelStPartition* main = MainOf(edge);
  if (!IsComplete(main))
    return S_FALSE;
  VyrQelPointOnSupport* work = edge->GetWorkPoint();
  if (!work)
    return VYR_FAIL("the edge has no work point");

  VyrQelStListOfObjects candidates(20);
  main->GetComposition(VyrQelStTypeEdge, candidates);
  const std::unique_ptr<VyrQelPointOnSupport> position(main->CreatePoint());
  for (VyrQelStObject* candidate : candidates)
  {
    short count = 0;
    VyrQelStObject** ends = candidate->GetFathers(count);
    if (!ends || count != 2)
      continue;
    VyrQelStNode* here[2] = {_WorkStudio->FindStNode(static_cast<void*>(ends[0])),
                             _WorkStudio->FindStNode(static_cast<void*>(ends[1]))};
    VyrQelStObject* pair[2] = {here[0], here[1]};
    if (here[0] && here[1] && VyrQelStEdge::Find(2, pair, nullptr))
      continue;  // the work studio has this edge already
    bool onVertices = true;
    for (int k = 0; k < 2 && onVertices; ++k)
    {
      VyrIQelStPartition* own = ends[k]->GetPartition();
      if (own && own->GetDimension() == 0)
      {
        VyrIQelStPartition* vertex = _WorkStudio->FindStPartition(own);
        // An end on a main vertex is accepted if that vertex has a work partition that bounds this
        // edge; otherwise the mesh edge does not belong to this stretch.
        onVertices = vertex && edge->IsAFather(vertex);
      }
    }
    if (!onVertices || !position || !candidate->ComputePosition(position.get(), 0))
      continue;
    _WorkStudio->ActivateSupport(edge);
    work->SetCoordinates(position->GetCoordinates());
    double distance = 0.0;
    work->LocateOnSupport(&distance, 1);
    if (distance <= kSupportReach * _Tolerance)
      edges.Add(candidate);
  }
  edges.RemoveDuplicates();
  if (edges.GetNumberOf() == 0)
    return S_FALSE;

  VyrQelStListOfObjects all(20);
  for (VyrQelStObject* candidate : edges)
  {
    short count = 0;
    VyrQelStObject** ends = candidate->GetFathers(count);
    for (int k = 0; k < count; ++k)
      all.Add(ends[k]);
  }
  VyrQelStListOfObjects distinct(all);
  distinct.RemoveDuplicates();
  for (VyrQelStObject* node : distinct)
  {
    int mentions = 0;
    // Counts how many edge ends share the node: edges a-b and b-c give a, b, b, c, so a and c are
    // mentioned once and are the ends, while b lies inside.
    for (VyrQelStObject* end : all)
      mentions += end == node ? 1 : 0;
    if (mentions == 1)
      nodes.Add(node);
  }

  auto refuse = [&]
  {
    edges.Reset();
    nodes.Reset();
    return S_FALSE;
  };
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = main->GetFathers(nbFathers);
  switch (nodes.GetNumberOf())
  {
  case 2:
    return S_OK;
  case 1:
    // Only a closed edge, with one vertex at both ends, ends once.
    return nbFathers == 2 && fathers[0] == fathers[1] ? S_OK : refuse();
  case 0:
    if (nbFathers != 0)
      return refuse();
    nodes = distinct;  // a closed loop: every node
    return S_OK;
  default:
    // Two separate chains, for instance, have four ends and do not make up one continuous line
    // along the work edge.
    return refuse();
  }
}

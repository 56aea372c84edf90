// The post-mesh constraint work of the topology component.

#include "VyrEQelOptimizeConstraints.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisualization.h"
#include "VyrMathConstants.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPartitionUpdates.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <initializer_list>

VYR_DEFINE_EXTENSION(VyrEQelOptimizeConstraints, VyrIQelOptimizeConstraints, "VyrQelTopology", "VyrQelTopologyObj",
                     "VyrQelTopology_Memory");
VYR_REGISTER_BOA(VyrIQelOptimizeConstraints, VyrEQelOptimizeConstraints);

namespace
{
constexpr const char* kClassName = "VyrEQelOptimizeConstraints";
using Dimension = VyrQelTopologicalDimension;

constexpr int kCurrentVertex = 0x3;   // active and external
constexpr int kCurrentEdge = 0x1003;  // active, external, and bit 12
constexpr int kGuideEdge = 0x200;     // bit 9: added for meshing
constexpr int kPairedEdge = 0x800;    // bit 11
constexpr int kConnectedEdges = 3;    // the filter of GetConnected: active edges
constexpr double kConcatenationRatio = 0.005;  // of the topology size: the shortest edge concatenation leaves

// PrintTable uses the status value as an index into this array, so the order here has to follow
// the status enumeration. A status added there needs its name at the same position.
const char* const kStatusNames[] = {"Ignored",           "InvalidTopo",  "InvalidGeom",     "InvalidFillet",
                                    "InvalidFreeVertex", "ForTreatment", "TreatmentFailed", "Inactivated"};

const VyrTrace* Print() { return VyrQelTraceServices::_Print; }

template <class... Args>
void Say(const char* format, Args... arguments)
{
  if (const VyrTrace* print = Print())
    print->TraPrint(format, arguments...);
}
// Overload resolution prefers this non-template form for a lone string. Passing the text through
// "%s" keeps a percent sign in it from being read as a format directive.
void Say(const char* text)
{
  if (const VyrTrace* print = Print())
    print->TraPrint("%s", text);
}

// Searches linearly and appends an entry marked Ignored when the object is new. An object listed
// twice therefore shares one entry and is treated once by the loop over the map, in input order.
// Use the reference before the next call, since an append may move the entries.
int& StatusOf(VyrEQelOptimizeConstraints::StatusMap& map, VyrQelTopologicalObject* object)
{
  for (auto& entry : map)
    if (entry.first == object)
      return entry.second;
  map.emplace_back(object, VyrEQelOptimizeConstraints::Ignored);
  return map.back().second;
}

void PrintTable(const char* header, const VyrEQelOptimizeConstraints::StatusMap& map)
{
  Say("-------------------------------------------\n");
  Say(header);
  Say("-------------------------------------------\n");
  if (map.empty())
    Say("|      -        |            -            |\n");
  for (const auto& [object, status] : map)
    Say("| % 9u     |     % -20s|\n", object->GetTag(), kStatusNames[status]);
  Say("-------------------------------------------\n\n");
}

// Only a topological refusal raises the invalid count, because InactivateInputEntities uses that
// count to drop a whole list from later passes. A geometric refusal may still turn out differently
// under another mask. Positive answers not named here mean treatment; zero and other negative ones
// mean Ignored.
int Verdict(int answer, int& invalid)
{
  switch (answer)
  {
  case VyrQelTopModifier::TopologicallyRefused: ++invalid; return VyrEQelOptimizeConstraints::InvalidTopo;
  case VyrQelTopModifier::GeometricallyRefused: return VyrEQelOptimizeConstraints::InvalidGeom;
  case VyrQelTopModifier::NotChecked: return VyrEQelOptimizeConstraints::Ignored;
  default:
    return answer > 0 ? VyrEQelOptimizeConstraints::ForTreatment : VyrEQelOptimizeConstraints::Ignored;
  }
}

// The cast yields null both for a missing partition manager and for one that does not support
// updates, so callers have a single pointer to test.
VyrQelTopPartitionUpdates* PartitionsOf(VyrQelTopManager* manager)
{
  return manager ? dynamic_cast<VyrQelTopPartitionUpdates*>(manager->GetPartitionManager()) : nullptr;
}

// The minimum stays at -1 if GetMeshSizes leaves it untouched. InactivateInputVertices refuses a
// negative size rather than comparing edge lengths with it.
double MinimumSize(const VyrQelTopGlobalSpecifications& specifications)
{
  double meshSize = 1.0;
  double minSize = -1.0;
  double maxSize = -1.0;
  specifications.GetMeshSizes(meshSize, minSize, maxSize);
  return minSize;
}
}  // namespace

VyrEQelOptimizeConstraints::VyrEQelOptimizeConstraints() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelOptimizeConstraints::~VyrEQelOptimizeConstraints() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// The smart pointer adopts the reference from QueryInterface and releases it when this method
// returns, so the pointers handed back are plain and carry no reference. The topology flag stays
// false when the interface is missing, and the modifier is asked for only once the algorithms are
// known to exist.
VyrEQelOptimizeConstraints::Components VyrEQelOptimizeConstraints::Take()
{
  Components components;
  void* found = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelTopology, &found)) || !found)
    return components;
  VyrIQelTopology_var topology;
  topology.Attach(static_cast<VyrIQelTopology*>(found));
  components.topology = true;
  components.manager = topology->GetTopologyManager();
  components.algorithms = topology->GetTopologyManagerAlgorithms();
  components.modifier = components.algorithms ? components.algorithms->GetModifier() : nullptr;
  return components;
}

void VyrEQelOptimizeConstraints::RefreshDisplay()
{
  void* found = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelTopologyVisualization, &found)) || !found)
    return;
  VyrIQelTopologyVisualization_var visualization;
  visualization.Attach(static_cast<VyrIQelTopologyVisualization*>(found));
  visualization->Refresh(false);
}

// Encloses the constraint changes between two streamed steps, running and done. An empty tag list
// returns before anything is streamed or touched. After that, the method goes on to the done step
// even if nothing could be inactivated, and count reports just the input entities, not vertices
// removed by impact or concatenation.
HRESULT VyrEQelOptimizeConstraints::OptimizeConstraints(int step, VyrRawCollint& tags, int& count)
{
  count = 0;
  if (tags.Size() == 0)
    return S_OK;
  const Components c = Take();
  VyrQelTopPartitionUpdates* partitions = PartitionsOf(c.manager);
  if (!c.topology || !c.manager || !c.algorithms || !c.modifier || !partitions)
    return VYR_FAIL("the topology lacks its manager, algorithms, modifier or partitions");
  const VyrQelTopGlobalSpecifications* specifications = c.manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  if (FAILED(c.modifier->StreamStep(VyrQelStepPostMeshSimplifRunning)))
  {
    Say("failed to update stream step VyrQelStepPostMeshSimplifRunning\n");
    return VYR_FAIL("the post-mesh simplification's running step could not be streamed");
  }

  c.manager->ActivateAllTessFace(0, nullptr);
  // The remesh request is off while the constraints change, and as it was on every way out.
  const bool remeshRequested = c.manager->IsRemeshRequested() != 0;
  c.manager->SetRemeshNotRequested();
  const auto restoreRemesh = [&] {
    if (remeshRequested)
      c.manager->SetRemeshRequested();
  };
  // This guard serves the failure returns. On success restoreRemesh has run by hand before the
  // guard fires, and the second call merely repeats the same request.
  const VyrScopeExit restore(restoreRemesh);
  Say("\nConstraint optimization step: %d\n----------------------------\n\n", step);
  const double start = VyrQelTimer(0);
  // Logs the time spent and hands the result back unchanged, so a failure can be traced and
  // returned in one statement.
  const auto failed = [&start](HRESULT result) {
    Say("\nFailed constrain optimization CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
    return result;
  };

  VyrQelListOfTopologicalObject vertices;
  VyrQelListOfTopologicalObject edges;
  const HRESULT sorted = SortInputObjects(c.manager, tags, vertices, edges);
  if (FAILED(sorted))
    return failed(sorted);
  const HRESULT inactivated = InactivateInputEntities(step, vertices, edges, count, /*verbose=*/true);
  if (FAILED(inactivated))
    return failed(inactivated);

  int concatenated = 0;
  // Concatenation makes sense only after something was inactivated. The shortest length scales
  // with the maximum size: with a size of 10 it is 0.005 * 10 = 0.05. The tangency angle is passed
  // as the specifications give it, without the conversion to degrees made in
  // InactivateInputEntities.
  if (count > 0)
    c.modifier->ConcateEdge(specifications->GetMaxVertexTangencyAngle(), specifications->GetGroupingSize(),
                            concatenated, kConcatenationRatio * specifications->GetMaxSize(), 0, 0, 0, nullptr);
  Say("Vertices inactivated by final concatenation: %d\n", concatenated);

  // The remesh request has to be back in place before the partitions apply their update, so it is
  // not left to the scope guard, which would act only on return.
  restoreRemesh();
  partitions->ApplyUpdateRequest();
  RefreshDisplay();
  if (FAILED(c.modifier->StreamStep(VyrQelStepPostMeshSimplifDone)))
  {
    Say("failed to update stream step VyrQelStepPostMeshSimplifDone\n");
    return failed(E_FAIL);
  }
  Say("\nEnd constrain optimization CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Tags are read from index 1. A tag that finds no object, or finds one of another dimension or
// status, is skipped without an error, so S_OK with two empty lists is possible. Repeated tags
// stay repeated in the lists.
HRESULT VyrEQelOptimizeConstraints::SortInputObjects(VyrQelTopManager* manager, VyrRawCollint& tags,
                                                     VyrQelListOfTopologicalObject& vertices,
                                                     VyrQelListOfTopologicalObject& edges)
{
  if (!manager)
    return E_FAIL;
  for (int i = 1; i <= tags.Size(); ++i)
  {
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[i]));
    if (!object)
      continue;
    if (object->GetDimension() == Dimension::Vertex && object->HasStatus(kCurrentVertex))
      vertices.Append(object);
    else if (object->GetDimension() == Dimension::Edge && object->HasStatus(kCurrentEdge))
      edges.Append(object);
  }
  return S_OK;
}

// Tries the input under one set of checks after another until a pass inactivates something. It
// relies on the lists holding vertices and edges respectively, as SortInputObjects leaves them,
// because the helpers cast without checking the dimension.
HRESULT VyrEQelOptimizeConstraints::InactivateInputEntities(int step, VyrQelListOfTopologicalObject& vertices,
                                                            VyrQelListOfTopologicalObject& edges, int& count,
                                                            bool verbose)
{
  count = 0;
  if (step < 0)
    return VYR_FAIL("the step is negative");
  if (vertices.Size() == 0 && edges.Size() == 0)
    return S_OK;
  const Components c = Take();
  if (!c.manager || !c.algorithms)
    return VYR_FAIL("no topology manager or no algorithms");
  const VyrQelTopGlobalSpecifications* specifications = c.manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  if (specifications->GetMaxVertexTangencyAngle() < 0.0)
    return E_UNEXPECTED;
  // The vertex checks take degrees while the specification holds radians: about 0.5236 becomes 30.
  const double angle = specifications->GetMaxVertexTangencyAngle() * VyrRadianToDegree;
  const double minSize = MinimumSize(*specifications);
  if (verbose)
  {
    Say("\nStep number                      : %d\n", step);
    Say("Number of input active vertices  : %d\n", vertices.Size());
    Say("Number of input active edges     : %d\n\n", edges.Size());
  }

  // These three checks stay on through the passes of step 0. The passes differ in the vertex
  // checks: first both vertex geometry and paired edges, then geometry alone, then paired edges
  // alone. Step 1 keeps the free vertex check and drops the paired edge check on its second pass,
  // while later steps make one pass with no optional check.
  const std::uint32_t all = EdgeGeometryCheckBit | FilletSideCheckBit | FreeVertexCheckBit;
  std::vector<std::uint32_t> masks;
  if (step == 0)
    masks = {all | VertexGeometryCheckBit | PairedEdgesCheckBit, all | VertexGeometryCheckBit,
             all | PairedEdgesCheckBit};
  else if (step == 1)
    masks = {FreeVertexCheckBit | PairedEdgesCheckBit, FreeVertexCheckBit};
  else
    masks = {0};

  VyrQelListOfTopologicalObject impacted;
  int vertexCount = 0;
  int edgeCount = 0;
  bool edgesAllInvalid = false;
  bool verticesAllInvalid = false;
  for (std::size_t pass = 0; pass < masks.size(); ++pass)
  {
    int invalidEdges = 0;
    int invalidVertices = 0;
    edgeCount = 0;
    vertexCount = 0;
    // Edges go before vertices, so the vertex checks see the degrees left by the edges just
    // inactivated. A list whose members were refused topologically throughout is not tried again.
    if (!edgesAllInvalid)
      VYR_TRY(InactivateInputEdges(c.algorithms, masks[pass], edges, impacted, invalidEdges, edgeCount, verbose));
    if (!verticesAllInvalid)
      VYR_TRY(InactivateInputVertices(c.algorithms, masks[pass], vertices, minSize, angle, invalidVertices,
                                      vertexCount, verbose));
    // An empty list counts as entirely invalid, since 0 == 0. With three edges and no vertices,
    // three topological refusals therefore end the loop after the first pass. The flags are sticky
    // because a skipped list reports 0 invalid members in later passes and would otherwise look
    // valid again.
    edgesAllInvalid = edgesAllInvalid || invalidEdges == edges.Size();
    verticesAllInvalid = verticesAllInvalid || invalidVertices == vertices.Size();
    count = vertexCount + edgeCount;
    if (count > 0 || (edgesAllInvalid && verticesAllInvalid))
      break;
    if (pass + 1 < masks.size())
    {
      Say("None entity inactivated at step %d, try internal iteration\n", step);
      Say("Internal iteration number: %d\n", static_cast<int>(pass + 1));
    }
  }

  int impactCount = 0;
  // Removing edges can leave vertices of degree 2 that were not in the input. They are tried with
  // mask 0, hence without the geometry and paired edge checks. This is a best effort: its result
  // is not examined, and impactCount is traced but not added to count.
  if (impacted.Size() > 0)
  {
    impacted.RemoveDuplicate();
    Say("Try inactivate Vertices by edge impact\n");
    int invalid = 0;
    InactivateInputVertices(c.algorithms, 0, impacted, minSize, angle, invalid, impactCount, verbose);
  }
  if (verbose)
  {
    Say("Number of inactivated vertices            : %d\n", vertexCount);
    Say("Number of inactivated edges               : %d\n", edgeCount);
    Say("Number of inactivated vertices by impact  : %d\n", impactCount);
    Say("Total number of input entities inactivated: %d\n\n", count);
  }
  return S_OK;
}

// Works in two loops: the first settles a verdict for the edges while the topology is still
// unchanged, the second inactivates those marked ForTreatment. The output counters are reset here,
// whereas impacted is appended to, so the caller may collect over several passes.
HRESULT VyrEQelOptimizeConstraints::InactivateInputEdges(VyrQelTopManagerAlgorithms* algorithms, std::int64_t mask,
                                                         VyrQelListOfTopologicalObject& edges,
                                                         VyrQelListOfTopologicalObject& impacted, int& invalid,
                                                         int& inactivated, bool verbose)
{
  invalid = 0;
  inactivated = 0;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (mask < 0 || !modifier)
    return E_FAIL;
  if (edges.Size() == 0)
    return S_OK;

  StatusMap map;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    int& status = StatusOf(map, edge);
    status = Verdict(modifier->CheckEdgeForInactivation(edge, 1, (mask & EdgeGeometryCheckBit) ? 1 : 0), invalid);
    // The fillet search runs only for edges that passed the modifier's check. An edge found beside
    // a fillet is kept, but it does not add to the invalid count.
    if (status == ForTreatment && (mask & FilletSideCheckBit))
    {
      VyrQelMapOfObject fillets;
      algorithms->IsInFilletSide(edge, 1, fillets, 1, 0, 0);
      if (fillets.Size() > 0)
        status = InvalidFillet;
    }
  }
  for (auto& [object, status] : map)
  {
    if (status != ForTreatment)
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    const bool open = start != end;
    // An end of degree 2 would drop to 1 and become a free vertex. Degrees are read here rather
    // than in the first loop because earlier removals change them: when one removal brings a
    // shared vertex from 3 to 2, a second edge at that vertex is now refused. Closed edges are
    // exempt.
    if (open && (mask & FreeVertexCheckBit) && (start->GetDegree(0) == 2 || end->GetDegree(0) == 2))
    {
      status = InvalidFreeVertex;
      continue;
    }
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
    {
      status = TreatmentFailed;
      continue;
    }
    status = Inactivated;
    ++inactivated;
    // Degrees are read again after the removal. An end that now joins just two edges may no longer
    // be needed and is handed to the caller for the impact treatment.
    if (open)
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex->GetDegree(0) == 2)
          impacted.Append(vertex);
  }
  if (verbose)
    PrintTable("|   TopEdge     |   Inactivation status   |\n", map);
  impacted.RemoveDuplicate();
  return S_OK;
}

// As with the edges, verdicts come first and inactivations second, so the checks of one vertex are
// not influenced by the removal of another in the same call. A negative size or angle is refused
// even when the list is empty.
HRESULT VyrEQelOptimizeConstraints::InactivateInputVertices(VyrQelTopManagerAlgorithms* algorithms,
                                                            std::int64_t mask, VyrQelListOfTopologicalObject& vertices,
                                                            double minSize, double angle, int& invalid,
                                                            int& inactivated, bool verbose)
{
  invalid = 0;
  inactivated = 0;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (mask < 0 || !modifier || minSize < 0.0 || angle < 0.0)
    return E_FAIL;
  if (vertices.Size() == 0)
    return S_OK;

  StatusMap map;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
  {
    int& status = StatusOf(map, vertex);
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, first, second);
    // Both edges must exist and differ, which excludes a vertex carrying one closed edge. The
    // short edge test and the paired edge test below dereference the two pointers on the strength
    // of this flag.
    const bool twoEdges = first && second && first != second;
    std::uint8_t geometric = (mask & VertexGeometryCheckBit) ? 1 : 0;
    // Beside a short edge the angle test would keep a vertex that only crowds the mesh.
    if (geometric && vertex->GetDegree(0) == 2 && twoEdges &&
        (first->GetLengthOnTess() < minSize || second->GetLengthOnTess() < minSize))
      geometric = 0;
    int answer = modifier->CheckVertexForInactivation(vertex, geometric, angle);
    // A vertex between two paired edges must also pass the geometric check, even if the mask or a
    // short neighbour switched that check off above. The second answer replaces the first, so a
    // vertex accepted on topology alone can still be refused here.
    if (answer > 0 && (mask & PairedEdgesCheckBit) && twoEdges && first->HasStatus(kPairedEdge) &&
        second->HasStatus(kPairedEdge))
      answer = modifier->CheckVertexForInactivation(vertex, 1, angle);
    status = Verdict(answer, invalid);
  }
  for (auto& [object, status] : map)
  {
    if (status != ForTreatment)
      continue;
    VyrQelTopEdgeWire* wire = nullptr;
    if (FAILED(modifier->InactivateVertex(static_cast<VyrQelTopVertex*>(object), wire, 1, nullptr)))
      status = TreatmentFailed;
    else
    {
      status = Inactivated;
      ++inactivated;
    }
  }
  if (verbose)
    PrintTable("|   TopVertex   |   Inactivation status   |\n", map);
  return S_OK;
}

// The return value doubles as the result: the number of guides removed, or -1 on failure. A
// positive count passes SUCCEEDED, so callers must not compare the value with S_OK to detect
// success.
HRESULT VyrEQelOptimizeConstraints::RemoveGuides()
{
  const Components c = Take();
  if (!c.topology || !c.manager)
    return -1;
  c.manager->ActivateAllTessFace(0, nullptr);
  VyrQelTopPartitionUpdates* partitions = PartitionsOf(c.manager);
  if (!c.algorithms || !c.modifier || !partitions)
    return -1;
  // Pending update requests are dropped first, and a new one is made once the guides are gone, so
  // the partitions are updated once for the whole removal.
  partitions->ClearUpdateRequest();
  // A replayed topology that reached this step has it on record already; recording it again would
  // lengthen the stored stream at every request of an unchanged part.
  if (c.manager->GetStep() != VyrQelStepRemoveGuidesRunning)
    c.modifier->StreamStep(VyrQelStepRemoveGuidesRunning);

  // The guides are gathered before any is inactivated, so the walk along the manager's edges is
  // finished when the topology starts to change.
  VyrQelListOfTopologicalObject guides(1);
  for (VyrQelTopEdge* edge = c.manager->GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->HasStatus(kGuideEdge))
      guides.Append(edge);
  // Without mesh specifications no guide is removed. The update cleared above is requested again,
  // but left for a later caller to apply.
  if (!c.manager->GetMeshSpecs())
  {
    partitions->RequestUpdate();
    return 0;
  }

  const auto hasSpec = [](const VyrQelTopologicalObject* object) {
    VyrIQelStSpec* spec = nullptr;
    return object->HasASpec(spec, 0) != VyrQelSpecOfType::None;
  };
  int removed = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(guides))
  {
    // The parent count is tested before parents 0 and 1 are read. Both ends need a degree above 2:
    // at degree 3 the vertex still joins two edges after the removal, while at 2 it would be left
    // with a single one.
    if (!VyrQelTopModifier::IsTopologicallyInactivable(edge) || edge->GetNumberOfParents() < 2)
      continue;
    auto* first = static_cast<VyrQelTopVertex*>(edge->GetParentAt(0));
    auto* second = static_cast<VyrQelTopVertex*>(edge->GetParentAt(1));
    if (!first || !second || first->GetDegree(0) <= 2 || second->GetDegree(0) <= 2)
      continue;
    bool keep = false;
    for (VyrQelTopVertex* vertex : {first, second})
    {
      if (keep)
        break;
      if (hasSpec(vertex))
      {
        Say("RemoveGuides: The vertex has a spec %u\n", vertex->GetTag());
        keep = true;
        break;
      }
      VyrQelListOfTopologicalObject connected;
      // A specification on a neighbouring edge protects the guide as well, because removing the
      // guide would alter a vertex which that edge depends on. The connected list is reused by the
      // closed edge test below.
      vertex->GetConnected(Dimension::Edge, connected, kConnectedEdges, 0);
      for (VyrQelTopologicalObject* other : connected)
        if (other && hasSpec(other))
        {
          Say("RemoveGuides: The vertex hasat least one edge connected with a spec %u\n", vertex->GetTag());
          keep = true;
          break;
        }
      // The closed edge test applies only to a vertex of degree 3, which the removal would bring
      // down to 2.
      if (keep || vertex->GetDegree(0) != 3)
        continue;
      // A closed edge beside it would be left hanging on a vertex of degree 2.
      for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(connected))
      {
        if (!other || other == edge)
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        other->GetCurrentVertices(start, end);
        if (start && start == end)
          keep = true;
      }
    }
    if (keep)
      continue;
    VyrQelTopDomain* domain = nullptr;
    // A guide that the modifier cannot inactivate stays in place and is simply not counted, so the
    // trace may show 4 / 6 without any error being returned.
    if (SUCCEEDED(c.modifier->InactivateEdge(edge, domain, 1, 1, nullptr)))
      ++removed;
  }
  Say("\nNumber of guides removed   : %d / %d\n", removed, guides.Size());
  partitions->RequestUpdate();
  partitions->ApplyUpdateRequest();
  RefreshDisplay();
  return removed;
}

// Returns S_OK with changes at 0 when there is nothing to do: no failures, a surface that is not
// closed, the switch set, or a step at or past the done step. The guide removal step is the
// exception to that last limit, and the topology may still be updated there.
HRESULT VyrEQelOptimizeConstraints::UpdateTopology(VyrQelMapPtrToPtr& failures, int& changes)
{
  changes = 0;
  if (failures.IsEmpty())
    return S_OK;
  void* found = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelTopology, &found)) || !found)
    return VYR_FAIL("the object is not a topology");
  VyrIQelTopology_var topology;
  topology.Attach(static_cast<VyrIQelTopology*>(found));
  VyrQelTopManager* manager = topology->GetTopologyManager();
  if (!manager || !topology->GetTopologyManagerAlgorithms())
    return VYR_FAIL("the topology has no manager or no algorithms");
  if (!manager->IsClosedSurfaceTopology())
    return S_OK;
  static const VyrSwitch noUpdate("VyrQelNoUpdateTopologyOnMeshFailed");
  if (noUpdate.IsOn())
    return S_OK;
  const int step = static_cast<int>(manager->GetStep());
  if (step >= VyrQelStepPostMeshSimplifDone && step != VyrQelStepRemoveGuidesRunning)
    return S_OK;

  manager->ActivateAllTessFace(0, nullptr);
  const double start = VyrQelTimer(0);
  VyrQelListOfTopologicalObject activated;
  // S_FALSE passes the SUCCEEDED test, so it is checked separately below. The failure itself is
  // not returned: the method still answers S_OK, and changes set to 1 is what the caller has to
  // look at.
  const HRESULT updated = VyrQelTopManagerAlgorithmsServices::UpdateDomains(topology.Get(), failures, changes, activated);
  Say("Number of topological changes: %d\n", changes);
  // A failed update is reported as a change, so that the caller meshes again.
  if (FAILED(updated) || updated == S_FALSE)
    changes = 1;
  Say("\nEnd of topology update : CPU = %f (ms)\n\n", VyrQelTimer(0) - start);
  if (const VyrTrace* reference = VyrQelTraceServices::_MshRef)
    reference->TraPrint("End topology update to solve intersections/interferences\n");
  return S_OK;
}

// The update of domains after meshing: inactive external edges that cross the zones handed over by
// the mesh are activated again, prolonged where they end inside a domain, and what still dangles is
// inactivated. The update is bracketed by the step marks of the post-mesh simplification.
#include "VyrQelTopManagerAlgorithmsServices.h"

#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrIQelStPartition.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  // More edges than this to activate: the update gives up before it changes anything.
  constexpr int kMaximalCandidates = 200;
  // Degrees: an activated edge this close to an existing one at a vertex would almost coincide.
  constexpr double kConfusionAngle = 20.0;
  // Degrees between an edge and its twin: beyond, the twin is another side of the domain.
  constexpr double kDistinctTwinAngle = 80.0;
  // Degrees between two inactive twins: beyond, they close a ring, a cylinder or a torus.
  constexpr double kRingAngle = 120.0;
  // Of a common edge's own length: the two edges have nearly the same length.
  constexpr double kSameLengthRatio = 0.01;
  constexpr int kMaximalProlongationsPerEnd = 2;

  void Print(const char* format, auto... arguments)
  {
    VyrQelTraceServices::_Print->TraPrint(format, arguments...);
  }

  bool IsKind(const VyrQelTopEdge* edge, VyrQelTopEdgeKind kind)
  {
    return edge && edge->IsEdgeType(static_cast<int>(kind)) != 0;
  }

  bool IsExternal(const VyrQelTopEdge* edge) { return edge->HasStatus(VyrQelTopStatus::External) != 0; }

  // An on-face edge, or a cut piece of one.
  bool IsOnFacePiece(const VyrQelTopEdge* edge)
  {
    if (IsKind(edge, VyrQelTopEdgeKind::OnFace))
      return true;
    if (!IsKind(edge, VyrQelTopEdgeKind::Cut))
      return false;
    const VyrQelListOfTopologicalObject* parents = edge->GetParentEdgeList();
    return parents && parents->Size() == 1 &&
           IsKind(static_cast<const VyrQelTopEdge*>(parents->GetFastAt(0)), VyrQelTopEdgeKind::OnFace);
  }

  // An external edge drawn on a face, with no edge of the CAD body behind it.
  bool LiesOnFaceOnly(const VyrQelTopEdge* edge)
  {
    if (edge->GetEdgeTopo())
      return false;
    if (IsOnFacePiece(edge))
      return true;
    if (!IsKind(edge, VyrQelTopEdgeKind::Wire))
      return false;
    for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      if (SUCCEEDED(edge->GetComponentAt(i, component, first, second, orientation)) && IsOnFacePiece(component))
        return true;
    }
    return false;
  }

  bool HasMergeVertex(const VyrQelTopEdge* edge)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    for (const VyrQelTopVertex* vertex : {start, end})
      if (vertex && std::strcmp(vertex->IsA(), "VyrQelTopVertexMerge") == 0)
        return true;
    return false;
  }

  VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start == vertex ? end : start;
  }

  // The angle at vertex between two edges, in degrees; negative when it cannot be measured.
  double DegreesAt(const VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second,
                   unsigned char closedEdges)
  {
    const double angle = vertex->GetAngle(first, second, -1.0, 0, closedEdges, 0);
    return angle < 0.0 ? angle : angle * kToDegrees;
  }

  // The zones of one domain, merged so that none meets another.
  void MergeZones(std::vector<VyrMathBox>& zones)
  {
    for (std::size_t i = 0; i < zones.size(); ++i)
      for (std::size_t j = i + 1; j < zones.size();)
      {
        if (!zones[i].IsContaining(zones[j]))
        {
          if (!zones[i].IsIntersecting(zones[j], 0.0))
          {
            ++j;
            continue;
          }
          zones[i].Extend(zones[j]);
        }
        zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(j));
      }
  }

  struct DomainZones
  {
    VyrQelTopDomain* domain = nullptr;
    bool whole = true;  // no zone given: the whole domain
    std::vector<VyrMathBox> zones;
  };

  bool CrossesAZone(const VyrQelTopEdge* edge, const std::vector<VyrMathBox>& zones)
  {
    VyrMathBox box;
    edge->Get3DBoundingBox(box, 0.0);
    for (const VyrMathBox& zone : zones)
      if (box.IsIntersecting(zone, 0.0) || zone.IsContaining(box))
        return true;
    return false;
  }
}

HRESULT VyrQelTopManagerAlgorithmsServices::UpdateDomains(VyrIQelTopology* topology, const VyrQelMapPtrToPtr& zones,
                                                          int& nbActivatedEdges,
                                                          VyrQelListOfTopologicalObject& activatedEdges)
{
  activatedEdges.RemoveAll();
  nbActivatedEdges = 0;
  if (zones.Count() == 0)
    return S_OK;
  if (!topology)
    return E_INVALIDARG;
  // A handle of the same interface holds the topology without asking it again.
  const VyrIQelTopology_var asked(topology);
  if (!asked)
    return E_NOINTERFACE;
  VyrQelTopManager* manager = asked->GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = asked->GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier)
    return VYR_FAIL("the topology has no manager or no modifier");

  // The domains named by the zones, each with its own copy of its zones.
  VyrQelMapUIntToPtr domainsByTag(100);
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive() && domain->GetTag() != 0)
      domainsByTag.Add(domain->GetTag(), domain);
  std::vector<DomainZones> domains;
  for (int i = 0; i < zones.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!zones.GetElement(i, key, value) || !key)
      continue;
    void* found = nullptr;
    if (domainsByTag.Lookup(static_cast<VyrIQelStPartition*>(key)->GetTag(), found) < 0 || !found)
      continue;
    DomainZones entry;
    entry.domain = static_cast<VyrQelTopDomain*>(found);
    if (const auto* boxes = static_cast<const VyrQelArrayOfPtr*>(value))
    {
      entry.whole = false;
      for (const VyrMathBox* box : VyrTyped<const VyrMathBox>(*boxes))
        if (box)
          entry.zones.push_back(*box);
    }
    domains.push_back(std::move(entry));
  }
  Print(" Number of domains to modify : %d\n", static_cast<int>(domains.size()));
  for (DomainZones& entry : domains)
    if (!entry.whole)
    {
      MergeZones(entry.zones);
      Print(" Domain : %u, Number of disconnected zones : %d\n", entry.domain->GetTag(),
            static_cast<int>(entry.zones.size()));
    }

  // Candidates: the inactive external edges of each domain that meet its zones.
  VyrQelListOfTopologicalObject candidates(1);
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary;
  const auto scan = [&](VyrQelTopDomain* domain, const std::vector<VyrMathBox>* within) {
    int found = 0;
    manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    if (!boundary)
      boundary.reset(domain->CreateTopBoundaryIterator(0));
    else
      boundary->SetTopObject(domain, 0);
    while (VyrQelTopologicalObject* object = boundary ? boundary->Next(nullptr, nullptr) : nullptr)
    {
      if (object->GetDimension() != VyrQelTopologicalDimension::Edge || object->HasCurrentKey())
        continue;
      object->SetCurrentKey();
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      if (edge->IsActive() || !IsExternal(edge) || (within && !CrossesAZone(edge, *within)))
        continue;
      candidates.Append(edge);
      ++found;
    }
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return found;
  };
  for (const DomainZones& entry : domains)
  {
    if (entry.domain->CheckValidity(0) != 0)
    {
      Print(" invalid domain : %u, ignored...\n", entry.domain->GetTag());
      continue;
    }
    if (scan(entry.domain, entry.whole ? nullptr : &entry.zones) == 0 && !entry.whole)
      scan(entry.domain, nullptr);
  }

  VyrQelListOfTopologicalObject work(1);
  work.Append(candidates);
  Print(" Number of Edges to activate : %d\n", work.Size());
  if (work.Size() > kMaximalCandidates)
  {
    Print(" Too many edges to activate ( %d > 200 ), activation process interrupted \n", work.Size());
    return S_FALSE;
  }

  if (FAILED(modifier->StreamStep(VyrQelStepPostMeshSimplificationRunning)))
  {
    Print("VyrQelTopManagerAlgorithmsServices::UpdateDomains StreamStep ( VyrQelStepPostMeshSimplifRunning) KO\n");
    return VYR_FAIL("the post-mesh simplification's running step could not be streamed");
  }

  // Takes the work list from its head; answers the external edges to activate, one at a time.
  const auto nextEdge = [](VyrQelListOfTopologicalObject& list) -> VyrQelTopEdge* {
    while (list.Size() > 0)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(list.GetFastAt(0));
      list.RemovePosition(1);
      if (!edge)
        continue;
      if (!IsExternal(edge))
      {
        edge->GetCurrentEdges(Mask(VyrQelTopStatus::External), list, nullptr);
        continue;
      }
      if (LiesOnFaceOnly(edge))
        continue;
      if (IsKind(edge, VyrQelTopEdgeKind::Topo) && HasMergeVertex(edge))
      {
        Print(" edge topo avec au moins un  vertex merge : %u\n", edge->GetTag());
        continue;
      }
      return edge;
    }
    return nullptr;
  };

  const VyrHandle<VyrIQelTopologyVisuDebug> noVisualisation;
  while (VyrQelTopEdge* edge = nextEdge(work))
  {
    int failed = 0;
    ValidateAndActivateEdges(modifier, activatedEdges, edge, failed, noVisualisation);
  }

  // Prolongation: an activated edge that ends inside a domain goes on along the straightest
  // inactive external edges, two at most at each end.
  VyrQelListOfTopologicalObject prolongations(1);
  const VyrQelListOfTopologicalObject activatedSoFar(activatedEdges);
  for (VyrQelTopEdge* activated : VyrTyped<VyrQelTopEdge>(activatedSoFar))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    activated->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    for (VyrQelTopVertex* vertex : {start, end})
    {
      if (vertex->GetDegree(0) != 1)
        continue;
      VyrQelTopEdge* previous = activated;
      VyrQelTopVertex* left = OtherEnd(activated, vertex);
      VyrQelTopVertex* at = vertex;
      for (int step = 0; step < kMaximalProlongationsPerEnd && at; ++step)
      {
        VyrQelTopEdge* straightest = nullptr;
        double best = 0.0;
        for (int i = 0; i < at->GetNumberOfChildren(); ++i)
        {
          VyrQelTopEdge* candidate = at->GetChildrenAt(i);
          if (!candidate || candidate == previous || candidate->IsActive() || !IsExternal(candidate))
            continue;
          const double angle = at->GetAngle(previous, candidate, -1.0, 0, 0, 0);
          if (angle != -1.0 && angle > best)
          {
            best = angle;
            straightest = candidate;
          }
        }
        if (!straightest)
          break;
        VyrQelTopVertex* far = OtherEnd(straightest, at);
        if (far == left || far == at)
          break;
        prolongations.Append(straightest);
        previous = straightest;
        left = at;
        at = far;
      }
    }
  }
  while (VyrQelTopEdge* edge = nextEdge(prolongations))
  {
    if (ConfusionWithExistingEdge(edge, kConfusionAngle))
    {
      Print("No activation of edge : %u\n", edge->GetTag());
      continue;
    }
    if (SUCCEEDED(modifier->ActivateEdge(edge, 1)))
    {
      Print("Activate prolong edge : %u\n", edge->GetTag());
      activatedEdges.Append(edge);
    }
    else
      Print("Fail to activate prolong edge : %u\n", edge->GetTag());
  }
  const int activated = activatedEdges.Size();

  // What dangles afterwards goes again: the active edges are gathered anew after every inactivation
  // and each edge is tried once. Rescanning one fixed gathering would meet again an inactivated edge
  // whose other end now dangles, and InactivateEdge answers success for an inactive edge, so the
  // scan would never end.
  int inactivated = 0;
  VyrQelListOfTopologicalObject tried(1);
  bool again = true;
  while (again)
  {
    again = false;
    VyrQelListOfTopologicalObject current(1);
    for (VyrQelTopEdge* activatedEdge : VyrTyped<VyrQelTopEdge>(activatedEdges))
      activatedEdge->GetCurrentEdges(Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), current,
                                     nullptr);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end || (start->GetDegree(0) != 1 && end->GetDegree(0) != 1) || tried.Contains(edge))
        continue;
      tried.Append(edge);
      VyrQelTopDomain* domain = nullptr;
      if (SUCCEEDED(modifier->InactivateEdge(edge, domain, 1, 1, nullptr)))
      {
        Print("Inactivate isolated edge : %u\n", edge->GetTag());
        ++inactivated;
        again = true;
        break;
      }
      Print("Failed to inactivate isolated edge : %u\n", edge->GetTag());
    }
  }

  if (FAILED(modifier->StreamStep(VyrQelStepPostMeshSimplificationComputed)))
  {
    Print("VyrQelTopManagerAlgorithmsServices::UpdateDomains StreamStep ( VyrQelStepPostMeshSimplifDone) KO\n");
    return VYR_FAIL("the post-mesh simplification's computed step could not be streamed");
  }
  activatedEdges.RemoveDuplicate();
  Print("\n Total Number of activated edges   : %d\n", activatedEdges.Size());
  Print(" Total Number of inactivated edges : %d\n\n", inactivated);
  VyrQelTraceServices::_MshRef->TraPrint("Total Number of activated edges   : %d\n", activatedEdges.Size());
  VyrQelTraceServices::_MshRef->TraPrint("Total Number of inactivated edges : %d\n", inactivated);
  nbActivatedEdges = activated;
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithmsServices::ValidateAndActivateEdges(
    VyrQelTopModifier* modifier, VyrQelListOfTopologicalObject& activatedEdges, VyrQelTopEdge* edge, int& nbFailures,
    const VyrHandle<VyrIQelTopologyVisuDebug>&)
{
  nbFailures = 0;
  if (!modifier || !edge || edge->IsActive())
    return S_FALSE;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  if (!first || !second)
    return E_FAIL;

  const auto activate = [&](VyrQelTopEdge* target, int mode, const char* success) {
    if (SUCCEEDED(modifier->ActivateEdge(target, mode)))
    {
      activatedEdges.Append(target);
      Print(success, target->GetTag());
    }
    else
    {
      ++nbFailures;
      Print("Fail to activate edge : %u\n", target->GetTag());
    }
  };

  // The nearly coincident twins of the edge between the same two vertices.
  VyrQelListOfTopologicalObject common;
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, common, 2, nullptr);
  std::vector<VyrQelTopEdge*> twins;
  const double length = edge->GetLengthOnTess();
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(common))
  {
    if (other && other != edge && std::fabs(other->GetLengthOnTess() - length) <= kSameLengthRatio * other->GetLengthOnTess())
      twins.push_back(other);
  }

  if (twins.empty())
  {
    if (ConfusionWithExistingEdge(edge, kConfusionAngle))
    {
      Print("No activation for edge : %u\n", edge->GetTag());
      return S_OK;
    }
    activate(edge, 1, "Activate edge inactif isol\xe9 entre deux vertex: %u\n");
    return S_OK;
  }
  if (twins.size() > 1)
  {
    Print("More than one common edge : %d for edge=%u\n", static_cast<int>(twins.size()), edge->GetTag());
    return S_OK;
  }

  VyrQelTopEdge* twin = twins.front();
  const double angle = DegreesAt(first, edge, twin, 0);
  if (twin->IsActive())
  {
    Print("Tentative d'activation d'un autre edge confondu : Edge=%u commonEdge=%u \n", edge->GetTag(),
          twin->GetTag());
    if (angle > kDistinctTwinAngle)
    {
      Print("Reussite d'activation d'un edge avec un angle > 80degres : Edge=%u commonEdge=%u \n", edge->GetTag(),
            twin->GetTag());
      activate(edge, 1, "Activate edge : %u\n");
    }
  }
  else if (angle > kRingAngle)
  {
    Print("Tentative d'activation de deux edges : couronne/cylindre/tore : Edge=%u, commonEdge=%u \n",
          edge->GetTag(), twin->GetTag());
    if (ConfusionWithExistingEdge(edge, kConfusionAngle))
      Print("No activation for edge : %u\n", edge->GetTag());
    else
      activate(edge, 0, "Activate edge : %u\n");
    if (ConfusionWithExistingEdge(twin, kConfusionAngle))
      Print("No activation for edge : %u\n", twin->GetTag());
    else
      activate(twin, 1, "Activate edge : %u\n");
  }
  return S_OK;
}

unsigned char VyrQelTopManagerAlgorithmsServices::ConfusionWithExistingEdge(VyrQelTopEdge* edge, double maxAngle)
{
  if (!edge)
    return 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // A closed edge is looked at once, at its one vertex.
  for (VyrQelTopVertex* vertex : {start, end == start ? nullptr : end})
  {
    if (!vertex)
      continue;
    // The edges already standing at the vertex: its active external edges, or inside a wire the
    // wire's components that end there.
    std::vector<VyrQelTopEdge*> standing;
    VyrQelTopEdge* wire = vertex->IsInWire() ? vertex->GetCurrentEdgeWire() : nullptr;
    if (wire && wire->IsActive() && IsExternal(wire) && wire->GetNumberOfComponents() > 0)
    {
      for (int i = 0; i < wire->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* component = nullptr;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        int orientation = 0;
        if (SUCCEEDED(wire->GetComponentAt(i, component, first, second, orientation)) && component &&
            (first == vertex || second == vertex))
          standing.push_back(component);
      }
    }
    else
      for (int i = 0; i < vertex->GetNumberOfChildren(); ++i)
      {
        VyrQelTopEdge* other = vertex->GetChildrenAt(i);
        if (other && other->IsActive() && IsExternal(other))
          standing.push_back(other);
      }
    for (VyrQelTopEdge* other : standing)
    {
      if (other == edge)
        continue;
      double angle = DegreesAt(vertex, edge, other, 0);
      if (angle < 0.0)
        continue;
      if (edge->IsLoop() || other->IsLoop())
      {
        const double atOtherEnd = DegreesAt(vertex, edge, other, 1);
        if (atOtherEnd < 0.0)
          continue;
        angle = std::min(angle, atOtherEnd);
      }
      if (angle <= maxAngle)
        return 1;
    }
  }
  return 0;
}

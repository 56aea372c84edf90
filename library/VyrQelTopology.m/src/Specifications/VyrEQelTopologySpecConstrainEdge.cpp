/*
 * Constrains or unconstrains topology edges, depending on the kind of specification that hosts the
 * extension. Apply resolves the geometry link to topological edges, edits each of their current
 * edges in a forced context, then updates the edge extremities and reports failures.
 * IsValidSelection compares a candidate edge with those the specification already names, and
 * GetTopologicalObjects returns the edges the connectors stand for now. Since edits can replace an
 * edge by others, current edges are looked up when needed rather than remembered.
 */
#include "VyrEQelTopologySpecConstrainEdge.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrIQelTopologySpecificationServices.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTraceServices.h"

// Both specification kinds share this class, so Apply has to ask its host which one it is serving.
VYR_DEFINE_EXTENSION(VyrEQelTopologySpecConstrainEdge, VyrQelExtITopologySpecification,
                     "VyrQelConstrainEdgeLocalSpec", "VyrQelUnconstrainEdgeLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecConstrainEdge);

namespace
{
constexpr int kSpecificationSeverity = 3;
constexpr int kConstrainFailed = 7;
constexpr int kUnconstrainFailed = 8;

// How the edit may join the edge with its neighbours after a constraint.
enum ConstraintMode : int
{
  kNoConcatenation = 0,
  kConcatenate = 1,
  kConcatenateInMeshedPart = 2,
};

// The entries of the part's chain that carry a marker. The mesh parts of this platform keep no such
// chain, so there are none and the edit is never asked to concatenate inside a meshed part.
int CountMarkedEntries(VyrIQelMeshPart*) { return 0; }
}  // namespace

VyrEQelTopologySpecConstrainEdge::VyrEQelTopologySpecConstrainEdge()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecConstrainEdge");
}
VyrEQelTopologySpecConstrainEdge::~VyrEQelTopologySpecConstrainEdge()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecConstrainEdge");
}

HRESULT VyrEQelTopologySpecConstrainEdge::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  // Passed to the edit as 1 to constrain or 0 to unconstrain, and used again to choose the error
  // codes. A host of neither kind is an error, not a default to 0.
  unsigned char constrain = 0;
  if (VyrQelTopSpecificationTools::IsHostOfKind(this, "VyrQelConstrainEdgeLocalSpec"))
    constrain = 1;
  else if (!VyrQelTopSpecificationTools::IsHostOfKind(this, "VyrQelUnconstrainEdgeLocalSpec"))
    return VyrQelTraceServices::QelLogError("VyrEQelTopologySpecConstrainEdge", 110, "\"Invalid LateType\"",
                                            E_FAIL);

  VyrIQelTopology* topology = GetTopology();
  VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  VyrIQelTopologyEdit_var edit;
  edit.Attach(VyrQelTopSpecificationTools::GetEdit(topology));
  // Released before the test below, so the failing return doesn't keep the reference.
  if (topology)
    topology->Release();
  if (!manager || !algorithms || !edit)
    return VYR_FAIL("the topology has no manager, algorithms or edit");

  VyrIQelGeometryLink* link = nullptr;
  // Tells how the link is to be read: 0 means it leads to topological objects directly, otherwise
  // its cells must first be translated into topological edges.
  unsigned char onSpecification = 1;
  VYR_TRY(GetGeometryLink(link, onSpecification));
  VyrIQelGeometryLink_var held;
  held.Attach(link);

  VyrQelListOfTopologicalObject objects;
  if (!onSpecification)
  {
    VYR_TRY(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects));
  }
  else
  {
    VyrQelTopSpecificationTools::LinkedCells cells;
    VYR_TRY(cells.Read(link));
    VyrQelListOfTopologicalObject edges;
    // Only cells of dimension 1 that come with a path are used; the dimension test is what
    // justifies the cast to VyrEdge.
    for (int i = 0; i < cells.count; ++i)
      if (cells.cells[i] && cells.paths[i] && cells.cells[i]->GetDimension() == 1)
        manager->GetTopEdgesFromVyrEdge(static_cast<VyrEdge*>(cells.cells[i]), 0.0, edges, cells.paths[i]);
    // Several cells can lead to the same topological edge, which must not be edited twice.
    edges.RemoveDuplicate();
    objects.Append(edges);
    algorithms->UpdateEdgeExtremities(edges, 1, 0);
  }
  // S_FALSE is a success code: a link that resolves to nothing is not reported as a failure.
  if (objects.Size() == 0)
    return S_FALSE;

  // Joining with neighbours is considered only for a single object. One object with Concatenate()
  // on gives mode 1; three objects give mode 0 whatever the manager says.
  int mode = objects.Size() == 1 && manager->Concatenate() ? kConcatenate : kNoConcatenation;
  VyrIQelMeshPart* part = nullptr;
  unsigned char remesh = 0;
  if (SUCCEEDED(local->GetMeshPart(part)) && part)
  {
    if (mode == kConcatenate && CountMarkedEntries(part) != 0)
      mode = kConcatenateInMeshedPart;
    // Released ahead of VYR_TRY so that leaving early doesn't hold on to the part. Without a mesh
    // part remesh stays 0.
    part->Release();
    VYR_TRY(VyrQelTopSpecificationTools::GetRemeshFlag(local, remesh));
  }

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  HRESULT result = S_OK;
  int failures = 0;
  for (int i = 0; i < objects.Size(); ++i)
  {
    auto* object = static_cast<VyrQelTopEdge*>(objects.GetAt(i));
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge)
      continue;
    VyrQelListOfTopologicalObject currents;
    // Looked up for each object in turn, after the edits made for the objects before it.
    object->GetCurrentEdges(0, currents, nullptr);
    for (int j = 0; j < currents.Size(); ++j)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(currents.GetAt(j));
      // result holds only the latest outcome. If the second of three edits fails and the third
      // succeeds, it ends as a success, which is why failures are counted separately.
      result = edit->ConstrainEdge(edge, constrain, mode, remesh);
      if (FAILED(result))
      {
        double middle[3];
        VyrQelTopSpecificationTools::MiddleOf(edge, middle);
        // Each failed edge gets its own error at its middle, and the loop carries on with the
        // remaining edges.
        AddError(constrain ? kConstrainFailed : kUnconstrainFailed, "TopologyERR_", kSpecificationSeverity,
                 middle, kDefaultErrorSize);
        ++failures;
      }
    }
  }

  // The ends of the edits may no longer be needed: the modifier frees those it can.
  VyrQelListOfTopologicalObject edited;
  // The current edges are collected afresh from the original objects, because those gathered
  // before the edits may have been replaced.
  for (int i = 0; i < objects.Size(); ++i)
  {
    auto* object = static_cast<VyrQelTopEdge*>(objects.GetAt(i));
    if (object && object->GetDimension() == VyrQelTopologicalDimension::Edge)
      object->GetCurrentEdges(0, edited, nullptr);
  }
  edited.RemoveDuplicate();
  // Runs even when some edits failed, and must come before the reset to stay within the forced
  // context.
  algorithms->UpdateEdgeExtremities(edited, 0, mode == kConcatenateInMeshedPart ? 1 : 0);
  context.Reset();

  if (failures > 0)
  {
    // One summary report covers all failures, in addition to the errors already added edge by
    // edge.
    ReportFailure(constrain ? "TopologyERR_0005" : "TopologyERR_0006", kSpecificationSeverity,
                  "VyrQelTopologyConstrainEdgeCmd", "WarningConstrainEdge");
    return VYR_FAIL("some edges could not be constrained");
  }
  return result;
}

bool VyrEQelTopologySpecConstrainEdge::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  if (count < 1 || !objects || !objects[0])
    return false;
  auto* selected = dynamic_cast<VyrQelTopEdge*>(objects[0]);
  // The degree must be exactly 2, so an edge of degree 1 or 3 is refused.
  if (!selected || selected->GetDimension() != VyrQelTopologicalDimension::Edge || selected->GetDegree(0) != 2 ||
      selected->IsFrozen() == 1)
    return false;

  VyrIQelTopologySpecificationServices* services = GetServices();
  VyrListValVyrBaseUnknown_var* links = services ? services->GetConnectorLinks() : nullptr;
  // Without services or links there is nothing to conflict with, so the edge is accepted.
  if (!links)
    return true;
  // This list is indexed from 1. The first link is copied into its own handle before the list,
  // which is owned here, is deleted.
  VyrBaseUnknown_var first = links->Size() > 0 ? (*links)[1] : VyrBaseUnknown_var();
  delete links;
  if (!first)
    return true;
  const VyrIQelGeometryLink_var link(first);
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!link || !local)
    return false;

  VyrQelListOfTopologicalObject named(1);
  if (FAILED(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, named)))
    return false;
  if (named.Size() == 0)
    return true;
  // Choosing a named edge again is allowed. This test has to precede the one on pieces, which
  // would refuse an edge that is among its own current edges.
  if (named.Locate(selected) > 0)
    return true;
  // A piece of an edge that the specification already names is refused.
  VyrQelListOfTopologicalObject pieces;
  for (int i = 0; i < named.Size(); ++i)
    if (auto* edge = dynamic_cast<VyrQelTopEdge*>(named.GetAt(i)))
      edge->GetCurrentEdges(2, pieces, nullptr);
  // If A is named and now consists of A1 and A2, then A was accepted above, A1 is refused here and
  // an unrelated B passes.
  return pieces.Locate(selected) <= 0;
}

HRESULT VyrEQelTopologySpecConstrainEdge::GetTopologicalObjects(VyrQelListOfTopologicalObject& objects)
{
  // Cleared first, so a failure leaves the caller with an empty list instead of old entries.
  objects.RemoveAll();
  VyrQelListOfTopologicalObject linked;
  if (FAILED(GetConnectorObjects(linked)))
    return E_FAIL;
  for (int i = 0; i < linked.Size(); ++i)
  {
    auto* edge = dynamic_cast<VyrQelTopEdge*>(linked.GetAt(i));
    if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge)
      continue;
    // An external edge is returned as it is; any other is replaced by its current edges.
    if (edge->IsExternal())
      objects.Append(edge);
    else
      edge->GetCurrentEdges(0, objects, nullptr);
  }
  // Two linked edges may share a current edge, which should be listed once.
  objects.RemoveDuplicate();
  return S_OK;
}

/*
 * Constrains or frees the vertices that a local specification designates, with one class serving
 * both kinds of host. Apply takes the direction from the host's kind, resolves the geometry link
 * to topological vertices and passes them one by one to the topology edit inside a forced context.
 * A refused vertex is recorded with its position and the loop goes on, so that the failures are
 * reported together at the end. GetTopologicalObjects does not depend on Apply: it reads the
 * connector objects and keeps the vertices among them.
 */
#include "VyrEQelTopologySpecConstrainVertex.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrVertex.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecConstrainVertex, VyrQelExtITopologySpecification,
                     "VyrQelConstrainVertexLocalSpec", "VyrQelUnconstrainVertexLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecConstrainVertex);

namespace
{
constexpr int kSpecificationSeverity = 3;
constexpr int kConstrainFailed = 3;
constexpr int kUnconstrainFailed = 4;

constexpr int kCurrentEdges = 0x1 | 0x2;  // active and external: the edges that stand now

// A vertex alone on a closed edge, already unconstrained: freeing it again cannot succeed and is not
// a failure. Only the current edges count: the pieces that a wire edge holds stay linked to their
// vertices, so a circle closed by a wire of its two halves meets its vertex three times in all.
bool IsAlreadyFreeOnClosedEdge(VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, kCurrentEdges, 0);
  // Duplicates go before the count, so that a closed edge listed once for each of its ends still
  // counts as one edge.
  edges.RemoveDuplicate();
  if (edges.Size() != 1)
    return false;
  auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // A closed edge starts and ends at the same vertex. An edge with two different ends, or a vertex
  // that lacks the unconstrained status, gives false, so the caller still treats the refusal as a
  // failure.
  return start == vertex && end == vertex && vertex->HasStatus(VyrQelTopStatus::Unconstraint);
}
}  // namespace

VyrEQelTopologySpecConstrainVertex::VyrEQelTopologySpecConstrainVertex()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecConstrainVertex");
}
VyrEQelTopologySpecConstrainVertex::~VyrEQelTopologySpecConstrainVertex()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecConstrainVertex");
}

HRESULT VyrEQelTopologySpecConstrainVertex::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  // 0 frees and 1 constrains. A host of neither kind is an error, and does not fall back to
  // freeing.
  unsigned char constrain = 0;
  if (VyrQelTopSpecificationTools::IsHostOfKind(this, "VyrQelConstrainVertexLocalSpec"))
    constrain = 1;
  else if (!VyrQelTopSpecificationTools::IsHostOfKind(this, "VyrQelUnconstrainVertexLocalSpec"))
    return VyrQelTraceServices::QelLogError("VyrEQelTopologySpecConstrainVertex", 97, "\"Invalid LateType\"",
                                            E_FAIL);

  VyrIQelTopology* topology = GetTopology();
  VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  VyrIQelTopologyEdit_var edit;
  // The smart pointer takes over the edit's reference, while the topology's own reference is
  // released by hand before the test below, so that the early return leaves neither of them held.
  edit.Attach(VyrQelTopSpecificationTools::GetEdit(topology));
  if (topology)
    topology->Release();
  if (!manager || !edit)
    return VYR_FAIL("the topology has no manager or no edit");

  VyrIQelGeometryLink* link = nullptr;
  // Tells where the link was found, which decides how it is read: a connector's link gives
  // topological objects directly, while the specification's own link gives cells with paths that
  // the manager must map to vertices.
  unsigned char onSpecification = 1;
  VYR_TRY(GetGeometryLink(link, onSpecification));
  VyrIQelGeometryLink_var held;
  held.Attach(link);

  VyrQelListOfTopologicalObject vertices;
  if (!onSpecification)
  {
    VYR_TRY(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, vertices));
  }
  else
  {
    VyrQelTopSpecificationTools::LinkedCells cells;
    VYR_TRY(cells.Read(link));
    for (int i = 0; i < cells.count; ++i)
    {
      // The cast to a vertex below relies on this test of the dimension. Cells without a path are
      // skipped too, since the manager needs both to find the topological vertex.
      if (!cells.cells[i] || !cells.paths[i] || cells.cells[i]->GetDimension() != 0)
        continue;
      VyrQelTopVertex* vertex = manager->GetTopVertex(static_cast<VyrVertex*>(cells.cells[i]), cells.paths[i], 0, 0);
      // The edit must work on the vertex as it stands now, so the one found from the cell is
      // replaced by its current vertex, and dropped if it has none.
      if (VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr)
        vertices.Append(current);
    }
  }
  // Having no vertex to treat is not a failure: the caller gets S_FALSE, and the forced context is
  // never opened.
  if (vertices.Size() == 0)
    return S_FALSE;

  unsigned char remesh = 0;
  VYR_TRY(VyrQelTopSpecificationTools::GetRemeshFlag(local, remesh));

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  // Holds the outcome of the last vertex treated and is returned when none has failed. If that
  // last vertex was already free on its closed edge, Apply answers S_FALSE.
  HRESULT result = S_OK;
  int failures = 0;
  for (int i = 0; i < vertices.Size(); ++i)
  {
    auto* vertex = dynamic_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    if (!vertex)
      continue;
    result = edit->ConstrainVertex(vertex, constrain, remesh);
    if (SUCCEEDED(result))
      continue;
    // The exemption applies to freeing alone. A refused constraint goes straight to the error
    // below.
    if (!constrain && IsAlreadyFreeOnClosedEdge(vertex))
    {
      result = S_FALSE;
      continue;
    }
    double xyz[3];
    vertex->GetCoor(xyz);
    AddError(constrain ? kConstrainFailed : kUnconstrainFailed, "TopologyERR_", kSpecificationSeverity, xyz,
             kDefaultErrorSize);
    ++failures;
  }
  // The forced context ends before the failures are reported, so that it covers just the edits.
  context.Reset();

  if (failures > 0)
  {
    ReportFailure(constrain ? "TopologyERR_0001" : "TopologyERR_0002", kSpecificationSeverity,
                  "VyrQelTopologyConstrainVertexCmd", "WarningConstrainVertex");
    return VYR_FAIL("some vertices could not be constrained");
  }
  return result;
}

// The first object alone decides: a selection of three objects that starts with a vertex is
// accepted whatever the other two are.
bool VyrEQelTopologySpecConstrainVertex::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  if (count < 1 || !objects || !objects[0])
    return false;
  auto* object = dynamic_cast<VyrQelTopologicalObject*>(objects[0]);
  return object && object->GetDimension() == VyrQelTopologicalDimension::Vertex;
}

HRESULT VyrEQelTopologySpecConstrainVertex::GetTopologicalObjects(VyrQelListOfTopologicalObject& objects)
{
  // The list is emptied before anything can fail, so a caller that gets E_FAIL does not keep
  // objects from an earlier call.
  objects.RemoveAll();
  VyrQelListOfTopologicalObject linked;
  if (FAILED(GetConnectorObjects(linked)))
    return E_FAIL;
  for (int i = 0; i < linked.Size(); ++i)
    if (linked.GetAt(i) && linked.GetAt(i)->GetDimension() == VyrQelTopologicalDimension::Vertex)
      objects.Append(linked.GetAt(i));
  objects.RemoveDuplicate();
  return S_OK;
}

/*
 * Moves a vertex to a relative position x on a target edge, by cutting the target there and then
 * inactivating the old vertex. GetSupportObject resolves the two named support lists, one to the
 * vertex and the other to the edge, and PieceAt turns x into a current piece and an abscissa on
 * it. Apply and GetTopologicalObjects share both helpers, so the second finds the new vertex at
 * the place where the first made its cut, without any stored state.
 */
#include "VyrEQelTopologySpecMoveVertex.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

#include <cstring>

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecMoveVertex, VyrQelExtITopologySpecification, "VyrQelMoveVertexLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecMoveVertex);

namespace
{
// The piece of the edge that holds the relative position x, and the abscissa on it. An external edge
// is its own piece.
VyrQelTopEdge* PieceAt(VyrQelTopEdge* edge, double x, double& abscissa)
{
  // The position refers to the whole edge. For x = 0.6 on an edge of length 20, the abscissa is
  // 12; if the piece that holds it begins at 8 and runs the same way, the abscissa handed back is
  // 4.
  abscissa = x * edge->GetLengthOnTess();
  if (edge->IsExternal())
    return edge;
  VyrQelTopEdge* current = nullptr;
  double onCurrent = -1.0;
  edge->GetCurrentAbsc(abscissa, current, onCurrent);
  // If no piece is found, the abscissa has no meaning, so callers must test the returned edge
  // before they use it.
  abscissa = onCurrent;
  return current;
}
}  // namespace

VyrEQelTopologySpecMoveVertex::VyrEQelTopologySpecMoveVertex()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecMoveVertex");
}
VyrEQelTopologySpecMoveVertex::~VyrEQelTopologySpecMoveVertex()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecMoveVertex");
}

// Goes from the named list to its first path, to the last object of that path, which must be a
// geometry link, and from there to the topological object. Success guarantees an object that is
// not null, but not its dimension, which callers check.
HRESULT VyrEQelTopologySpecMoveVertex::GetSupportObject(VyrQelTopologicalObject*& object, const char* listName)
{
  if (!listName || !*listName)
    return VYR_FAIL("no support list is named");
  object = nullptr;
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  VyrQelListOfPath paths;
  VYR_TRY(local->GetSupports(listName, paths));
  // The path list is indexed from 1, unlike GetAt on the lists of topological objects, which
  // starts at 0.
  VyrQelPath* first = paths.Size() > 0 ? paths[1] : nullptr;
  VyrBaseUnknown* leaf = first ? first->GetLastObject() : nullptr;
  if (!leaf)
    return VYR_FAIL("the support list has no object");
  // The pointer is null when the object does not offer the geometry link interface, and the test
  // below relies on that.
  const VyrIQelGeometryLink_var link(leaf);
  if (!link)
    return VYR_FAIL("the support is not a geometry link");
  VyrQelListOfTopologicalObject objects;
  VYR_TRY(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects));
  // A single object answers for itself and several are traced back to one edge. An empty list
  // leaves the result null, which ends in E_FAIL.
  if (objects.Size() == 1)
    object = objects.GetAt(0);
  else if (objects.Size() > 1)
  {
    // The target edge that an earlier move cut: its pieces stand for it.
    VyrIQelTopology_var topology;
    topology.Attach(GetTopology());
    object = VyrQelTopSpecificationTools::EdgeOfPieces(link, topology, objects);
  }
  return object ? S_OK : E_FAIL;
}

HRESULT VyrEQelTopologySpecMoveVertex::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the move has no local specification");
  VyrIQelTopologyEdit_var edit;
  edit.Attach(GetTopologyEdit());
  if (!edit)
    return VYR_FAIL("the topology has no edit interface");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return VYR_FAIL("the move has no topology manager");
  double x = -1.0;
  local->GetAttribute("x", x);

  VyrQelTopologicalObject* moved = nullptr;
  // Both supports are resolved before the first edit, because the cut changes what the link to the
  // target names.
  VYR_TRY(GetSupportObject(moved, "ConnectorList"));
  if (!moved || moved->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return VYR_FAIL("the object to move is not a vertex");
  VyrQelTopologicalObject* target = nullptr;
  VYR_TRY(GetSupportObject(target, "SecondSupport"));
  if (!target || target->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("the move's target is not an edge");

  double abscissa = 0.0;
  VyrQelTopEdge* edge = PieceAt(static_cast<VyrQelTopEdge*>(target), x, abscissa);
  // Tests the piece before the abscissa is used, as PieceAt gives null when no piece holds the
  // position.
  if (!edge || !edge->GetCurveOnSupport())
    return VYR_FAIL("the target edge has no curve at the abscissa");
  double cutPoint[3];
  VyrQelTopSpecificationTools::PointAt(edge, abscissa, cutPoint);

  // One context covers both the cut and the inactivation.
  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  VyrQelTopVertex* created = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int status = 0;
  const HRESULT cut = edit->CutEdge(edge, cutPoint, 0.0, created, first, second, status);

  unsigned char remesh = 0;
  VYR_TRY(VyrQelTopSpecificationTools::GetRemeshFlag(local, remesh));
  // The old vertex is inactivated after a successful cut and not before, so a refused cut leaves
  // it in place.
  if (FAILED(cut))
    return cut;
  VyrQelTopEdgeWire* wire = nullptr;
  return edit->InactivateVertex(static_cast<VyrQelTopVertex*>(moved), remesh, wire);
}

// Accepts whatever is selected, because Apply checks that the supports are a vertex and an edge.
bool VyrEQelTopologySpecMoveVertex::IsValidSelection(int, VyrBaseUnknown**) { return true; }

HRESULT VyrEQelTopologySpecMoveVertex::GetTopologicalObjects(VyrQelListOfTopologicalObject& objects)
{
  objects.RemoveAll();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  double x = -1.0;
  local->GetAttribute("x", x);
  VyrQelTopologicalObject* target = nullptr;
  // After the move, the target is in pieces. GetSupportObject gives back the edge that they stand
  // for, so x still applies to the same full length as in Apply.
  VYR_TRY(GetSupportObject(target, "SecondSupport"));
  // The cast gives null for a missing target as well as for an object that is not an edge, so one
  // test covers both.
  auto* edge = dynamic_cast<VyrQelTopEdge*>(target);
  if (!edge || !edge->GetCurveOnSupport())
    return VYR_FAIL("the second support is not an edge with a curve on the support");
  double abscissa = 0.0;
  VyrQelTopEdge* piece = PieceAt(edge, x, abscissa);
  if (!piece)
    return VYR_FAIL("no piece of the edge lies at the abscissa");
  double reference[3];
  VyrQelTopSpecificationTools::PointAt(piece, abscissa, reference);
  // The cut left a vertex at this point, at an end of the piece, so the nearest vertex is the one
  // that the move created.
  VyrQelTopVertex* vertex = VyrQelTopSpecificationTools::NearestVertex(piece, reference);
  if (!vertex || vertex->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return VYR_FAIL("no vertex lies near the point on the edge");
  objects.Append(vertex);
  return S_OK;
}

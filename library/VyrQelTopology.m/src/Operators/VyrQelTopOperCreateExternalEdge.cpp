/*
 * Creates the external edge that represents a CAD edge between two existing topology vertices, and
 * records it so that it can be replayed. Operands come from SetOperands, either directly or
 * through UnStream; InternalCheck then completes them with the cell tag and, if no curve was
 * given, a projected one. Run fits that curve to the vertices, builds the edge and adjusts its
 * free ends. The record holds identifiers rather than geometry, so a replay looks the CAD edge up
 * again and projects it anew. Stream writes the cell tag that InternalCheck fills in, so the check
 * has to come first.
 */
#include "VyrQelTopOperCreateExternalEdge.h"

#include "VyrEQelTopologyStream.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveSol.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdint>
#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExternalEdge, VyrQelTopOperator, "VyrQelTopOperator087");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExternalEdge);

namespace
{
// Keeps only the low 32 bits on 64-bit platforms, enough for the %x of a trace but not for
// identifying an object.
unsigned Address(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)); }

// Adds the new reference before dropping the old one, so that assigning the object already held
// cannot destroy it. A null value just clears the field.
template <class Held>
void Hold(Held*& field, Held* value)
{
  if (value)
    value->AddRef();
  if (field)
    field->Release();
  field = value;
}
}  // namespace

VyrQelTopOperCreateExternalEdge::VyrQelTopOperCreateExternalEdge() : VyrQelTopOperator(87)
{
  SetRecordVersions(1, 0);
  Reset();
}

VyrQelTopOperCreateExternalEdge::~VyrQelTopOperCreateExternalEdge()
{
  Hold(_Edge, static_cast<VyrEdge*>(nullptr));
  Hold(_Path, static_cast<VyrQelPath*>(nullptr));
  if (_Curve)
    _Curve->Release();
}

// The edge, path and curve are each held by a reference, while the two vertices are kept as plain
// pointers and must outlive the operator's use of them. A null curve is allowed and makes
// InternalCheck project the edge. Results of an earlier run are cleared.
void VyrQelTopOperCreateExternalEdge::SetOperands(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrEdge* edge,
                                                  VyrQelPath* path, VyrQelTessCurve* curve, int cardIdentifier,
                                                  int options, std::int16_t state, double maxProjectionDistance)
{
  _StartVertex = start;
  _EndVertex = end;
  Hold(_Edge, edge);
  Hold(_Path, path);
  if (curve)
    curve->AddRef();
  if (_Curve)
    _Curve->Release();
  _Curve = curve;
  _CardIdentifier = cardIdentifier;
  _Options = options;
  _State = state;
  _MaxProjectionDistance = maxProjectionDistance;
  _CreatedEdge = nullptr;
  _CellTag = 0;
  Reset();
}

HRESULT VyrQelTopOperCreateExternalEdge::InternalCheck()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  // Prints which operand is missing and yields the failure to return, so each test below stays on
  // one line.
  const auto refuse = [print](const char* text) {
    print->TraPrint("%s", text);
    return VYR_FAIL("the external edge's operands are incomplete");
  };
  if (!_StartVertex)
    return refuse("no _Vertex1\n");
  if (!_EndVertex)
    return refuse("no _Vertex2\n");
  if (_CardIdentifier == 0)
    return refuse("no _CardID\n");
  if (!_Edge)
    return refuse("no _VyrEdge\n");
  if (!_Path)
    return refuse("no _Support\n");
  // The tag is what UnStream later uses to find the edge again. Zero is refused here because the
  // replay refuses it too.
  _CellTag = static_cast<int>(_Edge->GetTag());
  if (_CellTag == 0)
    return refuse("no _PersistentTag\n");
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return E_UNEXPECTED;
  if (!_Curve)
  {
    // The support stores the sag squared: a value of 0.04 gives a sag of 0.2, and 0.4 is passed to
    // the projection.
    const double sag = std::sqrt(support->GetSag2());
    const std::unique_ptr<VyrQelTessCurveSol> solutions(
        support->Project(_Path, _Edge, _MaxProjectionDistance, 2.0 * sag, 0));
    // The solution hands out its curve with a reference for the operator.
    VyrQelTessCurve* projected = solutions ? solutions->GetCurve(1) : nullptr;
    if (!projected)
      return refuse("Pas de CurveOnSupport issue de la projection  \n");
    _Curve = projected;
  }
  return S_OK;
}

// Needs the curve that InternalCheck provides. On success _Curve is the curve held by the new
// edge, which may not be the object given to SetOperands.
HRESULT VyrQelTopOperCreateExternalEdge::Run()
{
  VyrQelTopManager* manager = _StartVertex ? _StartVertex->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!_Curve || !manager || !_EndVertex || !specifications)
    return E_UNEXPECTED;
  const bool flagged = (_Options & kFlaggedProjection) != 0;
  VyrQelTopProjectCurve* projection =
      manager->CreateCurveProjection(_Edge, _Path, flagged ? 1 : 0, _MaxProjectionDistance);
  if (!projection)
    return VYR_FAIL("the curve projection could not be created");
  // The fit between the two vertices is a best effort: the edge takes the curve as it stands.
  int status = 0;
  // The member itself is passed by reference, because the fit may release the curve and put
  // another in its place.
  VyrQelTopOperCreateExtEdgesFromVyrEdge::UpdateTessCurve(_StartVertex, _EndVertex, specifications->GetGeomTolerance(),
                                                          _Curve, GetRecordVersion(), status);
  _Curve->AddRef();  // the edge takes one reference, the operator keeps its own
  _CreatedEdge = manager->CreateEdgeExternal(projection, _StartVertex, _EndVertex, _Curve, flagged ? 1 : 0, 0);
  if (!_CreatedEdge)
  {
    // No edge exists to own the extra reference, so it is given back.
    _Curve->Release();
    return VYR_FAIL("the external edge could not be created");
  }
  // The edge is listed under its projection once: Locate gives zero or less for an absent element.
  // The qualified call runs the base array's Append whatever the list class defines itself.
  VyrQelListOfTopologicalObject& made = projection->Edges();
  if (!projection->IsDead() && made.Locate(_CreatedEdge) <= 0)
    made.VyrQelArrayOfPtr::Append(_CreatedEdge);

  VyrQelTessCurve* curve = _CreatedEdge->GetCurveOnSupport();
  if (!curve)
    return VYR_FAIL("the new edge has no curve on the support");
  // Reference first, release second: the edge's curve may be the very one already held.
  curve->AddRef();
  _Curve->Release();
  _Curve = curve;

  // An end that only this edge reaches moves onto the curve's end.
  VyrQelTopVertex* ends[2] = {_StartVertex, _EndVertex};
  for (int side = 0; side < 2; ++side)
  {
    VyrQelTopVertex* end = ends[side];
    // The degree now counts the new edge. A vertex shared with other edges stays put, since moving
    // it would pull it away from them.
    if (end->GetDegree(2) != 1 || !end->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
      continue;
    VyrQel2DPointOnSupport point;
    _Curve->LocatePoint(&point, side == 0 ? 0.0 : _Curve->GetLength(-1), nullptr);
    static_cast<VyrQelTopVertexExternal*>(end)->SetPosition(point);
  }
  manager->RegisterObjectCreation(_CreatedEdge, -1);
  return S_OK;
}

// UnStream reads these fields in exactly this order and with these widths, so the two must change
// together. The curve is not recorded. Only the trace line depends on the edge having been
// created.
void VyrQelTopOperCreateExternalEdge::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_CardIdentifier);
  StreamInt(&_CellTag);
  StreamTopObject(_StartVertex);
  StreamTopObject(_EndVertex);
  StreamShort(&_State);
  StreamInt(&_Options);
  StreamDouble(&_MaxProjectionDistance);
  if (_StartVertex && _EndVertex && _CreatedEdge)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s ID%9u Tag%9i, V1%9u, V2%9u, St%6i EdE%9u MaxOp%9u\n", IsA(),
                                           static_cast<unsigned>(std::abs(_CardIdentifier)), _CellTag,
                                           _StartVertex->GetTag(), _EndVertex->GetTag(), static_cast<int>(_State),
                                           _CreatedEdge->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateExternalEdge::UnStream()
{
  UnStreamOperatorVersion(4);
  const int cardIdentifier = UnStreamInt();
  const int cellTag = UnStreamInt();
  if (cardIdentifier == 0 || cellTag == 0)
    return VYR_FAIL("the stream gives no card identifier or no cell tag");
  // Elements of a braced list are evaluated from left to right, so the start vertex is read before
  // the end vertex, as Stream wrote them.
  VyrQelTopologicalObject* ends[2] = {UnStreamTopObject(), UnStreamTopObject()};
  // The dimension test is what allows the casts to VyrQelTopVertex below; the manager test rejects
  // vertices of another topology.
  for (VyrQelTopologicalObject* end : ends)
    if (!end || end->GetTopManager() != GetTopologyManager() || end->GetDimension() != VyrQelTopologicalDimension::Vertex)
      return VYR_FAIL("a streamed end is not a vertex of this topology");
  const std::int16_t state = UnStreamShort();
  const int options = UnStreamInt();
  const double distance = UnStreamDouble();

  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  VyrQelTopBodyTable* table = store ? store->GetBodyTable() : nullptr;
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  // The cell and path come back with references that this method must release, on failure as well
  // as after SetOperands.
  const HRESULT found = table ? table->FindCell(cardIdentifier, 0, static_cast<unsigned>(cellTag), cell, path) : E_FAIL;
  // FindCell returns a general cell, so its kind is checked before the cast to VyrEdge.
  const bool isEdge = cell && cell->IsAKindOf("VyrEdge") && path;
  if (FAILED(found) || !isEdge)
  {
    VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrEdge From Card %i Tag %i, VyrEdge %x support %x\n",
                                          cardIdentifier, cellTag, Address(cell), Address(path));
    if (cell)
      cell->Release();
    if (path)
      path->Release();
    // A lookup that succeeded but gave no path or another kind of cell must still end in a failure
    // code.
    return FAILED(found) ? found : E_UNEXPECTED;
  }
  // The null curve makes InternalCheck project the edge again during the replay.
  SetOperands(static_cast<VyrQelTopVertex*>(ends[0]), static_cast<VyrQelTopVertex*>(ends[1]),
              static_cast<VyrEdge*>(cell), path, nullptr, cardIdentifier, options, state, distance);
  cell->Release();  // SetOperands took its own references
  path->Release();
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s ID%9u Tag%9i, V1%9u, V2%9u, St%6i MaxOp%9u\n", IsA(),
                                         static_cast<unsigned>(std::abs(cardIdentifier)), cellTag, ends[0]->GetTag(),
                                         ends[1]->GetTag(), static_cast<int>(state), GetMaxStreamNumber());
  return S_OK;
}

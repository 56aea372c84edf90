/*
 * Projects a CAD edge onto its support path and turns the resulting curves into external mesh
 * edges with external vertices at their ends. SetOperands stores the inputs and takes references
 * on the edge, the wire cells and the given curves. InternalCheck must come before Run: it
 * validates the inputs, reads the edge tag and projects when no curves were given. Run then hands
 * each solution to CreateExternalEdges, which empties it, so running again needs new operands.
 * Stream and UnStream save and restore the operands by persistent tags, with a field order that
 * depends on the record version.
 */
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrResult.h"

#include "VyrEQelTopologyStream.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExtEdgesFromVyrEdge, VyrQelTopOperator, "VyrQelTopOperator065");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExtEdgesFromVyrEdge);

namespace
{
constexpr double kNoTolerance = 1e20;
// Both fractions apply to the global maximum mesh size to give the distance within which an end is
// located. With a size of 10 the usual distance is 1.5 and the fine one 0.25.
constexpr double kLocationToleranceOfSize = 0.15;
constexpr double kFineLocationToleranceOfSize = 0.025;
constexpr double kFreeBoundaryDivisor = 15.0;
// Share of a curve's length at each end that does not count as its inner part: for a length of 50,
// only abscissas from 10 to 40 are inner.
constexpr double kInnerRatio = 0.2;

// GetLength takes a point index counted from 0, so the last point gives the whole length: a curve
// of 5 points asks for index 4.
double LengthOf(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

// Drops the one reference the array holds on each curve, then the array itself. After
// CreateExternalEdges has emptied a solution, only the array is left to free.
void ReleaseSolution(VyrQelArrayOfPtr* solution)
{
  if (!solution)
    return;
  for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*solution))
    if (curve)
      curve->Release();
  delete solution;
}

}  // namespace

VyrQelTopOperCreateExtEdgesFromVyrEdge::VyrQelTopOperCreateExtEdgesFromVyrEdge()
    : VyrQelTopOperCreateExtEdgesFromVyrEdge(65)
{
}

// The list of created edges has to exist from construction on, because SetOperands and Run
// dereference it without a test.
VyrQelTopOperCreateExtEdgesFromVyrEdge::VyrQelTopOperCreateExtEdgesFromVyrEdge(std::uint32_t operatorNumber)
    : VyrQelTopOperator(operatorNumber)
{
  _CreatedEdges = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(11, 0);
  Reset();
}

VyrQelTopOperCreateExtEdgesFromVyrEdge::~VyrQelTopOperCreateExtEdgesFromVyrEdge() { ClearInputs(); }

// Gives back the references taken by SetOperands and the curves still held in the projections.
// Pointers are nulled and arrays emptied, so the destructor can call it after an earlier call
// without releasing twice. The created edges are not touched.
void VyrQelTopOperCreateExtEdgesFromVyrEdge::ClearInputs()
{
  if (_Edge)
    _Edge->Release();
  if (_Path)
    _Path->Release();
  _Edge = nullptr;
  _Path = nullptr;
  // These arrays are indexed from 1 to Size() inclusive.
  for (int i = 1; i <= _WireCells.Size(); ++i)
    if (_WireCells[i])
      _WireCells[i]->Release();
  _WireCells.RemoveAll();
  _WireCellPaths.RemoveAll();
  _WireCellIntegers.RemoveAll();
  _WireCellShapeTags.RemoveAll();
  _WireCellTags.RemoveAll();
  _WireCellCount = 0;
  for (VyrQelArrayOfPtr* solution : VyrTyped<VyrQelArrayOfPtr>(_Projections))
    ReleaseSolution(solution);
  _Projections.RemoveAll();
}

void VyrQelTopOperCreateExtEdgesFromVyrEdge::SetOperands(VyrEdge* edge, VyrQelPath* path,
                                                         VyrQelArrayOfPtr* projections, double projectionTolerance,
                                                         int identifier, std::uint32_t shapeTag, unsigned char flag,
                                                         int projectionOption, const VyrQelTopConstructData& construct,
                                                         const VyrQelTopWireData& wire)
{
  // The new references are taken before ClearInputs drops the old ones. If the same edge or path
  // is passed again, the reverse order could destroy it in between.
  if (edge)
    edge->AddRef();
  if (path)
    path->AddRef();
  ClearInputs();
  _Edge = edge;
  _Path = path;
  if (projections)
    for (VyrQelArrayOfPtr* given : VyrTyped<VyrQelArrayOfPtr>(*projections))
    {
      // Empty solutions are not copied. If none remains, _Projections stays empty and
      // InternalCheck computes the projection itself.
      if (!given || given->Size() == 0)
        continue;
      auto* copy = new VyrQelArrayOfPtr(given->Size(), 1);
      // The copy shares the curves and adds a reference only for those it managed to store, which
      // keeps the count in balance with ReleaseSolution.
      for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*given))
        if (curve && copy->Append(curve) == S_OK)
          curve->AddRef();
      _Projections.Append(copy);
    }
  _Identifier = identifier;
  _ShapeTag = shapeTag;
  _ProjectionTolerance = projectionTolerance;
  _ProjectionOption = projectionOption;
  _SecondReal = construct.secondReal;
  _ThirdReal = construct.thirdReal;
  for (int i = 0; i < 4; ++i)
    _Options[i] = construct.options[i];
  // Only the value 1 means captured; another flag value is stored as 0.
  _Captured = flag == 1 ? 1 : 0;
  // Results of an earlier run are dropped here: InternalCheck reads the tag again from the new
  // edge, and the null projection makes CreateExternalEdges create a new one.
  _EdgeTag = 0;
  _ProjectCurve = nullptr;
  _CreatedEdges->RemoveAll();
  for (int i = 1; i <= wire.cells.Size(); ++i)
  {
    VyrCell* cell = wire.cells[i];
    if (cell)
      cell->AddRef();
    _WireCells.Append(cell);
    // A null cell still takes a slot, with tag 0, so that cells and tags keep the same index.
    _WireCellTags.Append(cell ? static_cast<int>(cell->GetPersistentTag()) : 0);
  }
  _WireCellPaths = wire.cellPaths;
  _WireCellShapeTags = wire.cellShapeTags;
  _WireCellIntegers = wire.cellIntegers;
  _WireCellCount = wire.cellCount;
  Reset();
}

// Walks the manager's linked list and returns the first projection that matches both edge and
// path, or null when there is no match or no manager. No reference is added for the caller.
VyrQelTopProjectCurve* VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(VyrQelTopManager* manager,
                                                                               VyrEdge* edge, VyrQelPath* path)
{
  if (!manager)
    return nullptr;
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
    if (projection->IsSameProjection(edge, path))
      return projection;
  return nullptr;
}

// Besides checking, this prepares Run: it sets _EdgeTag, which Stream writes, and fills
// _Projections. The checks on edge, path and identifier come first because the projection and the
// later cell lookup depend on them.
HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::InternalCheck()
{
  if (!_Edge)
  {
    VyrQelTraceServices::_Print->TraPrint("no _ZurEdge\n");
    return VYR_FAIL("there is no CAD edge to project");
  }
  if (!_Path)
  {
    VyrQelTraceServices::_Print->TraPrint("no _Support\n");
    return VYR_FAIL("there is no support to project the edge on");
  }
  if (_Identifier == 0)
  {
    VyrQelTraceServices::_Print->TraPrint("no IdOfSpec\n");
    return VYR_FAIL("the specification has no identifier");
  }
  _EdgeTag = _Edge->GetPersistentTag();
  if (_EdgeTag == 0)
  {
    VyrQelTraceServices::_Print->TraPrint("no _PersistentTag\n");
    return VYR_FAIL("the CAD edge has no persistent tag");
  }
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return VYR_FAIL("the operator has no topology manager");
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return E_UNEXPECTED;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the manager has no mesh specifications");
  // Curves supplied through SetOperands are used as they are: they are neither projected again nor
  // compared with the free boundaries below.
  if (_Projections.Size() > 0)
    return S_OK;

  // The last argument depends on the record version, 2 from version 11 on and 0 before, so a
  // replayed older record keeps its own projection behaviour.
  const HRESULT projected =
      VyrQelTopProjectCurve::Project(support, _Edge, _Path, nullptr, _ProjectionTolerance, _Captured > 0 ? 1 : 0,
                                     _Projections, _ProjectionOption, GetRecordVersion() >= 11 ? 2 : 0);
  if (projected < 0 || _Projections.Size() == 0)
  {
    VyrQelTraceServices::_Print->TraPrint("Pas de CurveOnSupport issue de la projection  \n");
    return VYR_FAIL("the projection of the edge gave no curve on the support");
  }
  if (!_Captured)
    return S_OK;

  // An automatic capture keeps no projection that only repeats a free boundary of the support.
  VyrQelListOfTopologicalObject boundary;
  VyrQelTopManagerServices::GetSupportEdges(manager, boundary, 0, 1);
  int count = 0;
  VyrQelTessCurve** freeCurves = nullptr;
  // Without free boundary curves there is nothing to compare with, so a failure here is not an
  // error and all the projections are kept.
  if (FAILED(VyrQelTopManagerAlgorithmsServices::ComputeTessCurvesFromFreeEdges(boundary, count, freeCurves)) ||
      count == 0)
  {
    delete[] freeCurves;
    return S_OK;
  }
  // While a record is being replayed, a lone curve is kept even if it lies on a free boundary,
  // since removing it would leave Run with nothing to build from.
  const bool keepSingle = IsUnStreamActive() && _Projections.Size() == 1 &&
                          static_cast<VyrQelArrayOfPtr*>(_Projections[1])->Size() == 1;
  for (VyrQelArrayOfPtr* solution : VyrTyped<VyrQelArrayOfPtr>(_Projections))
  {
    if (!solution || keepSingle)
      continue;
    // Going from the last position down keeps the remaining indices valid while curves are
    // removed.
    for (int i = solution->Size(); i >= 1; --i)
    {
      // Coincidence is judged within one fifteenth of the maximum mesh size: a size of 30 gives a
      // distance of 2. A curve that does not coincide is left in place.
      auto* curve = static_cast<VyrQelTessCurve*>((*solution)[i]);
      if (!curve || !VyrQelTopManagerAlgorithmsServices::IsGeometryCoincident(
                        curve, count, freeCurves, specifications->GetMaxSize() / kFreeBoundaryDivisor,
                        specifications->GetScaleFactor()))
        continue;
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperCreateExtEdgesFromVyrEdge: Suppression d'une projection bord "
                                            "libre (capture automatique) pour la ZurEdge %u\n",
                                            _EdgeTag);
      // The array stores plain pointers, so its reference must be released before the slot
      // disappears.
      curve->Release();
      solution->RemovePosition(i);
    }
  }
  // The computed boundary curves belong to this method: each one is released, then the array that
  // held them is deleted.
  for (int i = 0; i < count; ++i)
    if (freeCurves[i])
      freeCurves[i]->Release();
  delete[] freeCurves;
  return S_OK;
}

// All solutions share _ProjectCurve and the counter, so pieces are numbered on across solutions:
// two edges from the first solution get 1 and 2, and the next solution starts at 3. The value
// returned is that of the last solution handled.
HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::Run()
{
  HRESULT result = S_OK;
  int counter = 0;
  for (VyrQelArrayOfPtr* solution : VyrTyped<VyrQelArrayOfPtr>(_Projections))
    result = CreateExternalEdges(GetTopologyManager(), solution, _Projections.Size(), _ProjectionTolerance,
                                 _Edge, _Path, _Identifier, _Captured > 0, GetRecordVersion(), _ProjectCurve,
                                 counter, *_CreatedEdges);
  return result;
}

// Builds one external edge per non-null curve of the solution, in curve order. Once the loop over
// the curves is reached, the method owns them: each is passed to an edge or released. On an
// earlier return they stay in the solution and ClearInputs releases them later. The projection is
// created only when the caller's pointer is null, and new edges are added to those already in the
// created list.
HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::CreateExternalEdges(
    VyrQelTopManager* manager, VyrQelArrayOfPtr* solution, int solutionCount, double projectionTolerance,
    VyrEdge* edge, VyrQelPath* path, int identifier, bool captured, int recordVersion,
    VyrQelTopProjectCurve*& projection, int& edgeCounter, VyrQelListOfTopologicalObject& created)
{
  if (!manager || !edge || !path || !solution || solutionCount == 0)
  {
    VyrSysLogAbend("Invalid arguments");
    return E_INVALIDARG;
  }
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!manager->GetTessSupport() || !specifications)
    return E_UNEXPECTED;
  const int count = solution->Size();
  if (count < 1)
    return VYR_FAIL("the projection gives no solution curve");
  VyrVertex* cadStart = edge->GetVertex(0);
  VyrVertex* cadEnd = edge->GetVertex(1);
  if (!cadStart || !cadEnd)
    return E_UNEXPECTED;

  const double size = specifications->GetMaxSize();
  double tolerance = kLocationToleranceOfSize * size;
  auto* firstCurve = static_cast<VyrQelTessCurve*>((*solution)[1]);
  auto* lastCurve = static_cast<VyrQelTessCurve*>((*solution)[count]);
  // With several curves, the middle of the first is projected on each of the others. The finer
  // tolerance is chosen only if that point always falls in the inner part, meaning the curves run
  // side by side instead of following one another. One point near an end is enough to keep the
  // usual tolerance.
  if (recordVersion >= 9 && count > 1 && firstCurve)
  {
    double middle[3];
    int segment = 0;
    firstCurve->GetCoorOnTess(0.5 * LengthOf(firstCurve), segment, middle);
    bool inner = true;
    for (int i = 2; i <= count; ++i)
    {
      auto* other = static_cast<VyrQelTessCurve*>((*solution)[i]);
      if (!other)
        continue;
      double closest[3];
      double abscissa = 0.0;
      double distance = 0.0;
      other->ClosestPoint(middle, closest, abscissa, distance);
      const double length = LengthOf(other);
      if (abscissa < kInnerRatio * length || abscissa > (1.0 - kInnerRatio) * length)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopOperCreateExtEdgesFromVyrEdge::CreateExternalEdges:Smaller tolerance\n");
        inner = false;
      }
    }
    if (inner)
      tolerance = kFineLocationToleranceOfSize * size;
  }

  VyrQelTopVertexExternal* located[2] = {nullptr, nullptr};
  // The tolerance is passed squared: 1.5 becomes 2.25. An extremity still null afterwards was not
  // matched to a vertex, and the loop below creates one for it.
  const HRESULT extremities = LocateExtremities(edge, cadStart, cadEnd, path, manager, captured, firstCurve, lastCurve,
                                                tolerance * tolerance, solutionCount, located[0], located[1]);
  if (extremities < 0)
    return extremities;
  if (!projection)
  {
    projection = manager->CreateCurveProjection(edge, path, captured ? 1 : 0, projectionTolerance);
    if (!projection)
      return VYR_FAIL("the curve projection could not be created");
  }

  // Creates a vertex on the given CAD cell and registers it with the manager. It returns null on
  // failure, and the caller must then skip the piece.
  auto newVertex = [&](VyrCell* on) -> VyrQelTopVertexExternal* {
    VyrQelTopVertexExternal* vertex = manager->CreateVertexExternal(identifier, on, path, kNoTolerance, 0, 0, 0);
    if (vertex)
      manager->RegisterObjectCreation(vertex, -1);
    else
      VyrQelTraceServices::_Print->TraPrint("Failed to create external vertex\n");
    return vertex;
  };
  for (int i = 1; i <= count; ++i)
  {
    auto* curve = static_cast<VyrQelTessCurve*>((*solution)[i]);
    if (!curve)
      continue;
    VyrQelTopVertexExternal* start = i == 1 ? located[0] : nullptr;
    // Only the outer ends of the whole solution lie on the CAD vertices. Ends between pieces are
    // carried by the CAD edge: with three curves, the second one has both its vertices on the
    // edge.
    if (!start)
      start = newVertex(i == 1 ? static_cast<VyrCell*>(cadStart) : static_cast<VyrCell*>(edge));
    VyrQelTopVertexExternal* end = i == count ? located[1] : nullptr;
    if (!end)
      end = newVertex(i == count ? static_cast<VyrCell*>(cadEnd) : static_cast<VyrCell*>(edge));
    if (!start || !end)
    {
      // The solution is emptied at the end without releasing anything, so a skipped curve has to
      // be released here.
      curve->Release();
      continue;
    }

    // The curve is fitted to its two vertices on a copy.
    VyrQelTessCurve* fitted = curve->Clone();
    int status = 0;
    bool changed = false;
    if (fitted)
      UpdateTessCurve(start, end, specifications->GetScaleFactor(), fitted, recordVersion, status, &changed);
    // From here on exactly one curve goes to the new edge, and the one not used must be released.
    // If the copy could not be made or was not changed, the original is used.
    VyrQelTessCurve* used = curve;
    if (fitted && !changed)
      fitted->Release();
    else if (fitted && (status == 0 || status == 3))
    {
      curve->Release();
      used = fitted;
    }
    else if (fitted)
    {
      // The cut at one end left nothing: that vertex may move to the end of its other edge.
      VyrQelTopVertexExternal* moved = status == 1 ? start : end;
      bool kept = false;
      VyrQelListOfTopologicalObject around(1);
      if (moved->GetDegree(2) == 1 && !moved->IsExplicit())
        moved->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
      auto* other = around.Size() == 1 ? static_cast<VyrQelTopEdge*>(around.GetFastAt(0)) : nullptr;
      // The neighbour can be reshaped only if it is itself an external edge with a curve; records
      // before version 4 do not use this adjustment.
      if (other && other->GetCurveOnSupport() && recordVersion >= 4 &&
          other->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
      {
        auto placeAt = [&](const VyrQelTessCurve* on, bool atEnd) {
          VyrQel2DPointOnSupport point(*moved->GetPointOnSupport());
          on->LocatePoint(&point, atEnd ? LengthOf(on) : 0.0, nullptr);
          moved->SetPosition(point);
        };
        // The vertex first goes to the matching end of the uncut curve: abscissa 0 for status 1,
        // the full length otherwise. The neighbour's copy is then fitted towards that position.
        placeAt(curve, status != 1);
        VyrQelTessCurve* otherFitted = other->GetCurveOnSupport()->Clone();
        VyrQelTopVertex* otherStart = nullptr;
        VyrQelTopVertex* otherEnd = nullptr;
        other->GetCurrentVertices(otherStart, otherEnd);
        int otherStatus = 0;
        bool otherChanged = false;
        if (otherFitted)
          UpdateTessCurve(otherStart, otherEnd, specifications->GetScaleFactor(), otherFitted, recordVersion,
                          otherStatus, &otherChanged);
        const bool atOtherEnd = otherEnd == moved;
        if (otherFitted)
          placeAt(otherFitted, atOtherEnd);
        // The neighbour takes its new curve only if the fit changed it and reported status 0. The
        // new edge then keeps its original uncut curve, so the cut copy is released. Otherwise the
        // neighbour stays as it was and the cut copy is used.
        if (otherFitted && otherChanged && otherStatus == 0)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrQelTopOperCreateExtEdgesFromVyrEdge::CreateExternalEdges:Modification de l'edge existante edge=%u \n",
              other->GetTag());
          fitted->Release();
          auto* external = static_cast<VyrQelTopEdgeExternal*>(other);
          external->SetTessCurve(otherFitted);
          // The neighbour's tessellation gets a separate clone, so that it follows the new shape
          // without sharing the curve object.
          if (VyrQelTessCurve* tessellation = otherFitted->Clone())
            external->SetTessellation(tessellation, 1);
          // The vertex is placed again from the adopted curve, so that it sits exactly on the end
          // the neighbour now has.
          placeAt(otherFitted, atOtherEnd);
          kept = true;
        }
        else if (otherFitted)
          otherFitted->Release();
      }
      if (!kept)
      {
        curve->Release();
        used = fitted;
      }
    }

    // The number is taken before the edge is created, so a failed creation leaves a gap in the
    // numbering.
    ++edgeCounter;
    VyrQelTopEdgeExternal* made =
        manager->CreateEdgeExternal(projection, start, end, used, captured ? 1 : 0, edgeCounter);
    if (!made)
    {
      VyrQelTraceServices::_Print->TraPrint("Failed to create external edge\n");
      // No edge took the curve, so its reference is given back here.
      used->Release();
      continue;
    }
    // Both ends take the piece's number, which the edge keeps as its source number.
    start->SetExternalNumber(static_cast<unsigned>(edgeCounter));
    end->SetExternalNumber(static_cast<unsigned>(edgeCounter));
    if (!created.Contains(made))
      created.Append(made);
    if (!projection->IsDead() && !projection->Edges().Contains(made))
      projection->Edges().VyrQelArrayOfPtr::Append(made);
    manager->RegisterObjectCreation(made, -1);
  }
  // The curves passed to the edges; the solution no longer holds them.
  solution->RemoveAll();
  // The list also holds edges from earlier solutions, so this fails only when none has been
  // created so far.
  if (created.Size() == 0)
    return VYR_FAIL("no edge was created from the solution");

  // Fitting may have moved curve ends, so free vertices are put back on them. Vertices shared by
  // several edges, or not external, keep their position. The list is cumulative, so edges of
  // earlier solutions are gone through again.
  for (VyrQelTopEdge* made : VyrTyped<VyrQelTopEdge>(created))
  {
    VyrQelTessCurve* curve = made->GetCurveOnSupport();
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    made->GetVertices(first, second);
    if (!curve || !first || !second)
      continue;
    VyrQelTopVertex* const ends[2] = {first, second};
    for (int end = 0; end < 2; ++end)
    {
      if (ends[end]->GetDegree(2) != 1 || !ends[end]->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
        continue;
      auto* vertex = static_cast<VyrQelTopVertexExternal*>(ends[end]);
      const double at = end == 0 ? 0.0 : LengthOf(curve);
      VyrQel2DPointOnSupport point(*vertex->GetPointOnSupport());
      // From version 3 on, an edge with the creation flag has its end point located afresh on the
      // support from its 3D coordinates. In the other cases the location is derived from the curve
      // itself.
      if (recordVersion >= 3 && made->HasStatus(VyrQelTopEdgeExternalStatus::CreationFlag))
      {
        double xyz[3];
        int segment = 0;
        curve->GetCoorOnTess(at, segment, xyz);
        point.SetCoordinates(xyz);
        point.ResetLocation(manager->GetTessSupport());
        point.LocateOnSupport(nullptr, 3);
      }
      else
      {
        curve->LocatePoint(&point, at, nullptr);
        point.LocateOnSupport(nullptr, 1);
      }
      vertex->SetPosition(point);
    }
  }
  // The non-negative code from LocateExtremities is returned unchanged, so a success code other
  // than S_OK reaches the caller.
  return extremities;
}

// The order and width of the items must match UnStream exactly, because nothing in the record
// names them. A version 4 record, for example, ends after _Options[1], while version 7 also holds
// the reals, the wire cells and _Options[0].
void VyrQelTopOperCreateExtEdgesFromVyrEdge::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_Identifier);
  StreamUnsignedInt(&_ShapeTag);
  StreamUnsignedInt(&_EdgeTag);
  StreamShort(&_Captured);
  StreamDouble(&_ProjectionTolerance);
  // The items follow the record version written, as the replay reads them: a record replayed
  // from an older version is written again in that version's layout.
  const int version = GetRecordVersion();
  if (version >= 2)
  {
    // The option is kept as an int but recorded as a short, which is how UnStream reads it.
    const short option = static_cast<short>(_ProjectionOption);
    StreamShort(&option);
  }
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s ID%9u TagShape%9u TagEdge%9u\n", IsA(),
                                         static_cast<unsigned>(std::abs(_Identifier)), _ShapeTag, _EdgeTag);
  if (version >= 4)
    StreamInt(&_Options[1]);
  if (version >= 5)
  {
    StreamInt(&_Options[2]);
    StreamInt(&_Options[3]);
    StreamDouble(&_SecondReal);
    StreamDouble(&_ThirdReal);
  }
  if (version >= 6)
  {
    const int cells = _WireCells.Size();
    StreamInt(&cells);
    for (int i = 1; i <= cells; ++i)
    {
      // The arrays may differ in length, so a missing entry is written as 0. Each cell thus takes
      // exactly three integers, as the reader expects.
      const int tag = i <= _WireCellTags.Size() ? _WireCellTags[i] : 0;
      const int shape = i <= _WireCellShapeTags.Size() ? _WireCellShapeTags[i] : 0;
      const int integer = i <= _WireCellIntegers.Size() ? _WireCellIntegers[i] : 0;
      StreamInt(&tag);
      StreamInt(&shape);
      StreamInt(&integer);
    }
  }
  if (version >= 7)
    StreamInt(&_Options[0]);
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*_CreatedEdges))
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    object->GetVertices(first, second);
    if (first && second)
      VyrQelTraceServices::_MshRef->TraPrint("         ExtVt1%9u ExtVt2%9u ExtEd%9u, \n", first->GetTag(),
                                             second->GetTag(), object->GetTag());
  }
  VyrQelTraceServices::_MshRef->TraPrint("         StCap%6i MaxOp%9u\n", _Captured, GetMaxStreamNumber());
}

// Reads the fields in the order Stream writes them, finds the cells again from their tags and
// passes everything to SetOperands. No curves are given, so InternalCheck has to project again.
// Failures before the SetOperands call leave the current operands unchanged.
HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::UnStream()
{
  UnStreamOperatorVersion(4);
  const int version = GetRecordVersion();
  const int identifier = UnStreamInt();
  if (identifier == 0)
    return VYR_FAIL("the stream gives no identifier");
  VyrQelTopOperatorManager* store = GetTopologyManager() ? GetTopologyManager()->GetOperatorManager() : nullptr;
  VyrEQelTopologyStream* replay = store ? store->GetReplayTable() : nullptr;
  // The shape tag is present only from stream format 2 on. Reading it from an older stream would
  // consume the edge tag and shift the fields that follow.
  const std::uint32_t shapeTag = replay && replay->GetFormatVersion() >= 2 ? UnStreamUnsignedInt() : 0u;
  const std::uint32_t edgeTag = UnStreamUnsignedInt();
  if (edgeTag == 0 || edgeTag == 0xFFFFFFFFu)
    return VYR_FAIL("the stream gives no valid edge tag");
  const short captured = UnStreamShort();
  const double tolerance = UnStreamDouble();
  // Version 1 records have no projection option, and 1 stands in for it.
  const int option = version >= 2 ? UnStreamShort() : 1;
  if (!store)
    return E_UNEXPECTED;
  VyrQelTopBodyTable* bodies = store->GetBodyTable();
  if (!bodies)
    return VYR_FAIL("the operator manager has no body table");

  // Succeeds only if the tag leads to a cell that is a VyrEdge and comes with a path. The caller
  // then owns a reference on both. On failure, whatever was found is released and both pointers
  // are null.
  auto findEdge = [&](std::uint32_t cellTag, std::uint32_t bodyTag, VyrCell*& cell, VyrQelPath*& path) {
    cell = nullptr;
    path = nullptr;
    const HRESULT found = bodies->FindCell(identifier, bodyTag, cellTag, cell, path);
    if (FAILED(found) || !cell || !cell->IsAKindOf("VyrEdge") || !path)
    {
      VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrEdge From Card %d Tag %d, vyrEdge %p support %p\n",
                                            identifier, static_cast<int>(cellTag), static_cast<void*>(cell),
                                            static_cast<void*>(path));
      if (cell)
        cell->Release();
      if (path)
        path->Release();
      cell = nullptr;
      path = nullptr;
      return false;
    }
    return true;
  };
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  if (!findEdge(edgeTag, shapeTag, cell, path))
    return E_UNEXPECTED;

  VyrQelTopConstructData construct;
  if (version >= 4)
    construct.options[1] = UnStreamInt();
  if (version >= 5)
  {
    construct.options[2] = UnStreamInt();
    construct.options[3] = UnStreamInt();
    construct.secondReal = UnStreamDouble();
    construct.thirdReal = UnStreamDouble();
  }
  VyrQelTopWireData wire;
  bool wireFound = true;
  if (version >= 6)
  {
    int cells = 0;
    // Three integers a cell: the count is bounded by what the record holds.
    UnStreamCount(3 * sizeof(std::int32_t), cells);
    // The first cell that cannot be found ends the loop. The cells found before it are still
    // released below, and the method returns E_UNEXPECTED without changing the operands.
    for (int i = 0; i < cells && wireFound; ++i)
    {
      const std::uint32_t cellTag = UnStreamUnsignedInt();
      const int cellShape = UnStreamInt();
      const int integer = UnStreamInt();
      wire.cellShapeTags.Append(cellShape);
      wire.cellIntegers.Append(integer);
      VyrCell* wireCell = nullptr;
      VyrQelPath* wirePath = nullptr;
      wireFound = findEdge(cellTag, static_cast<std::uint32_t>(cellShape), wireCell, wirePath);
      if (wireFound)
      {
        wire.cells.Append(wireCell);
        wire.cellPaths.Append(wirePath);
      }
    }
    wire.cellCount = wire.cells.Size();
  }
  if (version >= 7)
    construct.options[0] = UnStreamInt();

  if (wireFound)
    SetOperands(static_cast<VyrEdge*>(cell), path, nullptr, tolerance, identifier, shapeTag,
                captured >= 1 ? 1 : 0, option, construct, wire);
  // SetOperands has taken its own references on the edge, the path and the wire cells, so those
  // obtained from the lookup are given back whether or not it was called.
  cell->Release();
  path->Release();
  for (int i = 1; i <= wire.cells.Size(); ++i)
    wire.cells[i]->Release();
  for (VyrQelPath* wirePath : wire.cellPaths)
    wirePath->Release();
  if (!wireFound)
    return E_UNEXPECTED;
  VyrQelTraceServices::_MshRef->TraPrint("UnStream   %-40s ID%9u TagShape%9u TagEdge%9u StCap%6i MaxOp%9u \n", IsA(),
                                         static_cast<unsigned>(std::abs(identifier)), shapeTag, edgeTag, _Captured,
                                         GetMaxStreamNumber());
  return S_OK;
}

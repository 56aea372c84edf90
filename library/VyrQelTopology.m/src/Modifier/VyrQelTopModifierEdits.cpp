#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"

#include <cmath>

// The inactivation of edges and vertices through their operators. Activation, cut, merge and
// collapse, and the creation of edges and vertices are not built yet: each logs that it is missing
// and answers a failure.

HRESULT VyrQelTopModifier::ActivateEdge(VyrQelTopEdge*, int) { return VYR_NOT_YET("topology edits"); }

HRESULT VyrQelTopModifier::ActivateVertex(VyrQelTopVertex*, VyrQelTopEdge*&, VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::ActivateHole(VyrQelTopFaceContour*) { return VYR_NOT_YET("topology edits"); }

HRESULT VyrQelTopModifier::ActivateComponents(VyrQelTopFaceContour*, std::uint8_t)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::ModifyDomainActivity(VyrQelTopDomain*, std::uint8_t)
{
  return VYR_NOT_YET("topology edits");
}

namespace
{
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// The cosine of the angle between curves under which a vertex between two edges may go.
double CosineOfCurvesAngle(const VyrQelTopManager* manager)
{
  return std::cos(manager->GetMeshSpecs()->GetMaxVertexTangencyAngle());
}

void AppendOnce(VyrQelListOfTopologicalObject* list, VyrQelTopologicalObject* object)
{
  if (list && object && !(list->IsUnique() && list->Contains(object)))
    list->Append(object);
}
}  // namespace

HRESULT VyrQelTopModifier::InactivateEdge(VyrQelTopEdge* edge, VyrQelTopDomain*& domain, int extremities,
                                          std::uint8_t check, VyrQelListOfTopologicalObject* domains)
{
  domain = nullptr;
  if (domains)
    domains->RemoveAll();
  if (!edge)
  {
    VyrSysLogAbend("Invalid TopEdge");
    return E_INVALIDARG;
  }
  if (!edge->GetTopManager() || !_OperInactivateEdge)
    return E_UNEXPECTED;
  if (!edge->IsActive())
    return S_FALSE;
  _OperInactivateEdge->SetOperands(edge, InactivationUndoFlag(), check == 1 ? 1 : 0);
  HRESULT result = _OperInactivateEdge->Check();
  if (FAILED(result))
    return result;
  result = _OperInactivateEdge->Execute();
  if (FAILED(result))
    return result;
  domain = _OperInactivateEdge->GetDomain();
  AppendOnce(domains, domain);
  if (extremities && FAILED(InactivateEdgeExtremities(edge, domains, 0, 0, 0)))
    Print()->TraPrint("InactivateEdgeExtremities %u KO\n", edge->GetTag());
  return result;
}

HRESULT VyrQelTopModifier::InactivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdgeWire*& wire,
                                            int skipGeometricTest, VyrQelListOfTopologicalObject* created)
{
  wire = nullptr;
  if (!vertex)
  {
    VyrSysLogAbend("invalid Vertex");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = vertex->GetTopManager();
  if (!manager || !_OperInactivateVertex || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  if (!vertex->IsActive())
    return S_OK;
  _OperInactivateVertex->SetOperands(vertex, InactivationUndoFlag());
  const HRESULT checked = _OperInactivateVertex->Check();
  if (FAILED(checked))
    return checked;
  if (!skipGeometricTest && manager->GetStep() != VyrQelStepRemoveGuidesRunning)
  {
    const int geometric =
        VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, CosineOfCurvesAngle(manager), 0.0);
    if (geometric <= 0)
    {
      if (VyrQelTopPrint::Get())
        Print()->TraPrint(" vt %u ->IsGeometricallyInactivable renvoie %i\n", vertex->GetTag(), geometric);
      return E_FAIL;
    }
  }
  const HRESULT result = _OperInactivateVertex->Execute();
  wire = _OperInactivateVertex->GetResultEdge();
  if (FAILED(result))
    return result;
  if (result == S_FALSE)
    return wire ? S_FALSE : S_OK;
  AppendOnce(created, wire);
  return S_OK;
}

HRESULT VyrQelTopModifier::InactivateEdgeExtremities(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* created,
                                                     std::uint8_t clearList, int skipGeometricTest,
                                                     std::uint8_t relaxed)
{
  if (created && clearList == 1)
    created->RemoveAll();
  if (!edge)
  {
    VyrSysLogAbend("Invalid Edge");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return E_UNEXPECTED;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  if (!ends[0] || !ends[1])
    return E_FAIL;
  constexpr int kCreatedFromExternalEdge = 0x4000;
  const int level = relaxed ? 2 : 1;
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopVertex* vertex = ends[i];
    const VyrQelTopologicalObject* external = manager->GetVertexExternal(vertex);
    if ((external && external->HasStatus(kCreatedFromExternalEdge) && vertex->GetDegree(0) == 0) ||
        !VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, level))
      continue;
    if (!vertex->IsActive() || !_OperInactivateVertex || !manager->GetMeshSpecs())
      continue;
    _OperInactivateVertex->SetOperands(vertex, InactivationUndoFlag());
    if (FAILED(_OperInactivateVertex->Check()))
      continue;
    if (!skipGeometricTest && manager->GetStep() != VyrQelStepRemoveGuidesRunning &&
        VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, CosineOfCurvesAngle(manager), 0.0) <= 0)
    {
      if (i == 1)
        return S_OK;
      continue;
    }
    const HRESULT result = _OperInactivateVertex->Execute();
    if (SUCCEEDED(result) && result != S_FALSE)
      AppendOnce(created, _OperInactivateVertex->GetResultEdge());
  }
  return S_OK;
}

HRESULT VyrQelTopModifier::InactivateHole(VyrQelTopFaceContour*) { return VYR_NOT_YET("topology edits"); }

HRESULT VyrQelTopModifier::InactivateHole(double, double, std::uint8_t)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::InactivateOblongHole(const double /*lengthRange*/[], const double /*widthRange*/[],
                                                std::uint8_t)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::InactivateFeatureContour(int) { return VYR_NOT_YET("topology edits"); }

HRESULT VyrQelTopModifier::InactivateInternalEdge(VyrQelTopEdge*, VyrQelTopAreaManager*, std::uint8_t,
                                                  VyrQelTopDomain*&, double)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::UnconstrainEdge(VyrQelTopEdge*, VyrQelTopDomain*&, int)
{
  return VYR_NOT_YET("topology edits");
}

int VyrQelTopModifier::CheckEdgeForInactivation(VyrQelTopEdge*, std::uint8_t, std::uint8_t)
{
  VYR_NOT_YET("topology edits");
  return int{};
}

int VyrQelTopModifier::CheckVertexForInactivation(VyrQelTopVertex*, std::uint8_t, double)
{
  VYR_NOT_YET("topology edits");
  return int{};
}

HRESULT VyrQelTopModifier::ConcateEdge(double, double, int&, double, std::int16_t, std::uint8_t, std::uint8_t,
                                       VyrQelHashPTab*)
{
  return VYR_NOT_YET("topology edits");
}

std::int16_t VyrQelTopModifier::CutEdge(VyrQelTopEdge*, const double /*point*/[], VyrQelTopVertex*&,
                                        VyrQelTopEdge*&, VyrQelTopEdge*&, int&)
{
  VYR_NOT_YET("topology edits");
  return std::int16_t{};
}

HRESULT VyrQelTopModifier::CutEdgeNew(VyrQelTopEdge*, double, VyrQelTopVertex*&, VyrQelTopEdge*&,
                                      VyrQelTopEdge*&, int&)
{
  return VYR_NOT_YET("topology edits");
}

std::int16_t VyrQelTopModifier::CutEdgeOrBetter(VyrQelTopPositionOnEdge*, double, VyrQelTopVertex*&,
                                                VyrQelTopEdge*&, VyrQelTopEdge*&, int&)
{
  VYR_NOT_YET("topology edits");
  return std::int16_t{};
}

std::int16_t VyrQelTopModifier::CutEdgeOrBetter(VyrQelTopEdge*, double, double, VyrQelTopVertex*&,
                                                VyrQelTopEdge*&, VyrQelTopEdge*&, int&)
{
  VYR_NOT_YET("topology edits");
  return std::int16_t{};
}

HRESULT VyrQelTopModifier::MergeEdge(VyrQelTopEdge*, VyrQelTopEdge*, std::int16_t, VyrQelTopDomain*,
                                     VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::MergeEdgeOrBetter(VyrQelTopEdge*, VyrQelTopEdge*, std::int16_t, VyrQelTopDomain*,
                                             std::int16_t&, VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::MergeEdgeBetter(VyrQelTopEdge*, VyrQelTopEdge*, std::int16_t, VyrQelTopDomain*,
                                           std::int16_t&, VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::MergeVertex(VyrQelTopVertex*, VyrQelTopVertex*, std::int16_t, VyrQelTopDomain*,
                                       VyrQelTopVertex*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::MergeVertexGeom(VyrQelTopVertex*, VyrQelTopVertex*, std::int16_t, VyrQelTopDomain*,
                                           VyrQelTopEdgeUse*, VyrQelTopEdgeUse*, VyrQelTopVertex*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::MergeVertexOrBetter(VyrQelTopVertex*, VyrQelTopVertex*, std::int16_t,
                                               VyrQelTopDomain*, VyrQelTopEdgeUse*, VyrQelTopEdgeUse*,
                                               VyrQelTopVertex*&, std::int16_t)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::DefineEdgeUseForMergeVertex(VyrQelTopDomain*, VyrQelTopEdgeUse*, VyrQelTopEdgeUse*,
                                                       std::int16_t, VyrQelTopVertex*, VyrQelTopVertex*,
                                                       VyrQelTopEdgeUse* /*uses*/[],
                                                       VyrQelTopDomainContour* /*contours*/[], int&, int&)
{
  return VYR_NOT_YET("topology edits");
}

std::int16_t VyrQelTopModifier::MakeEdgeCollapsable(VyrQelTopEdge*&, int&)
{
  VYR_NOT_YET("topology edits");
  return std::int16_t{};
}

HRESULT VyrQelTopModifier::CollapseEdge(VyrQelTopEdge*, VyrQelTopVertex*&, std::int16_t)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CollapseNullEdge() { return VYR_NOT_YET("topology edits"); }

HRESULT VyrQelTopModifier::CreateEdgeBetweenVertices(VyrQelTopDomain*, VyrQelTopVertex*, VyrQelTopVertex*,
                                                     int, VyrQelListOfTopologicalObject*,
                                                     const double /*reals*/[], const int /*integers*/[], int,
                                                     VyrQelListOfTopologicalObject&,
                                                     VyrQelMapOfTopologicalObject&, VyrQelTessCurve*&, double,
                                                     std::uint8_t)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgesInDomain(VyrQelTopSplitStep*&, VyrQelTopDomain*, double,
                                               VyrQelTopEdgeExternal*, int, VyrQelListOfTopologicalObject*,
                                               const double /*reals*/[], const int /*integers*/[], int,
                                               VyrQelMapOfTopologicalObject&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgesFromVertices(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopDomain*,
                                                   VyrRawColl<double>&, double,
                                                   VyrQelListOfTopologicalObject&,
                                                   VyrQelMapOfTopologicalObject*)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgeOnFace(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                            VyrQelTopDomain*, VyrQelTessCurve*, VyrQelTopEdgeExternal*,
                                            VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgeOnFace(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                            VyrQelTopDomain*, VyrQelTessCurve*, VyrQelTopEdgeExternal*, int,
                                            VyrQelListOfTopologicalObject*, const double /*reals*/[],
                                            const int /*integers*/[], int, VyrQelTopEdge*&, int&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgeOnFaceFromCoor(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                                    VyrQelTopDomain*, VyrQelTessCurve*, VyrQelTopVertex*,
                                                    VyrQelTopVertex*, const VyrRawColl<double>&,
                                                    VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgeFromComponents(VyrQelListOfTopologicalObject&, std::int16_t, int,
                                                    VyrQelTopEdgeWire*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::AddEdgeInWire(VyrQelTopEdge*, VyrQelTopVertex*, VyrQelTopEdgeWire*, int)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateExternalEdgesFromBoundaries(int, double, int, const VyrQelTopConstructData&,
                                                             const VyrQelTopWireData&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateExternalEdgesFromVyrEdge(int, std::uint32_t, std::uint8_t, VyrEdge*,
                                                          VyrQelPath*, VyrQelArrayOfPtr*, double, int,
                                                          const VyrQelTopConstructData&,
                                                          const VyrQelTopWireData&, VyrQelTopProjectCurve*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateExternalEdgesFromGuide(int, std::uint32_t, VyrEdge*, VyrQelPath*, double,
                                                        int, const VyrQelTopConstructData&,
                                                        const VyrQelTopWireData&, VyrQelTopProjectCurve*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::ComputePath2(VyrQelTopVertex*, VyrQelTopVertex*, int,
                                        VyrQelListOfTopologicalObject*, const double /*reals*/[],
                                        const int /*integers*/[], double, std::uint8_t, VyrQelTopDomain*&,
                                        VyrQelTopSplitStep*&, VyrQelTessCurve*&)
{
  return VYR_NOT_YET("topology edits");
}

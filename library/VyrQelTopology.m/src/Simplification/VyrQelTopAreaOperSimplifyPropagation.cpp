// The propagation operator: binding, candidates, the treatment of one area and its report.

#include "VyrQelTopAreaOperSimplifyPropagation.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelDebugger.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr unsigned kOperatorOff = 0x1;      // bit of step parameter 3: the operator sits the step out
constexpr double kFlatVertexAngle = 110.0;  // degrees: a free-end vertex flatter than this goes
constexpr int kDebugMessageFlag = 256;
constexpr double kWidthTolerance = 1e-6;
constexpr double kCutTolerance = 0.001;     // of the minimum size: a vertex this close is reused
constexpr double kPinchedWidth = 0.2;       // of the minimum size: a strip pinched to nothing
constexpr double kPinchAwayFromEnds = 0.2;  // of the side length
constexpr double kFoldedFaces = 170.0;      // degrees between the normals of the faces beyond a tip

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

VyrTrace* AlwaysPrint() { return VyrQelTraceServices::_Print; }
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

unsigned Tag(const VyrQelTopologicalObject* object)
{
  return object ? static_cast<unsigned>(object->GetTag()) : 0u;
}

// The angle at vertex between its two active edges, radians; -1 when it has not exactly two.
double TwoEdgeAngle(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& scratch)
{
  scratch.RemoveAll();
  if (!vertex || FAILED(vertex->GetConnected(VyrQelTopologicalDimension::Edge, scratch, 3, 0)) ||
      scratch.Size() != 2)
    return -1.0;
  auto* first = static_cast<VyrQelTopEdge*>(scratch[1]);
  auto* second = static_cast<VyrQelTopEdge*>(scratch[2]);
  return vertex->GetAngle(first, second, -1.0, 0, 0, 0);
}

// The edge of a side, null when its positions do not lie on one use.
VyrQelTopEdge* SideEdge(VyrQelTopArea* area, int side)
{
  VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
  return use ? use->GetEdge() : nullptr;
}

// The domain on the far side of the edge from the given one; null when the edge has none.
VyrQelTopDomain* DomainBeyond(VyrQelTopEdge* edge, const VyrQelTopDomain* own)
{
  VyrQelTopDomain* beyond = nullptr;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (use->GetDomain() && use->GetDomain() != own)
      beyond = use->GetDomain();
  return beyond;
}

bool EdgeJoins(VyrQelTopEdge* edge, const VyrQelTopDomain* first, const VyrQelTopDomain* second)
{
  bool inFirst = false;
  bool inSecond = false;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    inFirst = inFirst || use->GetDomain() == first;
    inSecond = inSecond || use->GetDomain() == second;
  }
  return inFirst && inSecond;
}

// Dropping a side of a pointed area merges the area's domain with the domain beyond that side.
// When that domain and the one beyond the kept side already meet at the tip along an edge where
// they fold back onto each other, the merged domain and the kept side's neighbour are left
// sharing two edges in a row at the tip, and their corner elements would cover the same ground:
// such an area is given up instead.
bool FoldsNeighboursAtTip(VyrQelTopArea* area, int dropped)
{
  const int pointedEnd = area->Is(VyrQelTopAreaIsEnd2Pointe) ? 2 : 1;
  VyrQelTopVertex* tip = area->GetVertexOnArea(1, pointedEnd);
  VyrQelTopEdge* drop = SideEdge(area, dropped);
  VyrQelTopEdge* keep = SideEdge(area, 3 - dropped);
  VyrQelTopDomain* own = area->GetDomain();
  if (!tip || tip != area->GetVertexOnArea(2, pointedEnd) || !drop || !keep || drop == keep || !own)
    return false;
  VyrQelTopDomain* beyondDropped = DomainBeyond(drop, own);
  VyrQelTopDomain* beyondKept = DomainBeyond(keep, own);
  if (!beyondDropped || !beyondKept || beyondDropped == beyondKept)
    return false;
  VyrQelListOfTopologicalObject edges;
  tip->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    if (edge && edge != drop && edge != keep && EdgeJoins(edge, beyondDropped, beyondKept) &&
        Degrees(edge->GetAngleBetweenFaces()) > kFoldedFaces)
      return true;
  return false;
}

// The normals of the domain's faces at one of their vertices.
std::vector<VyrMathVector> NormalsAt(VyrQelTopVertex* vertex, const VyrQelListOfTopologicalObject& faces,
                                     const VyrQelTopDomain* domain)
{
  std::vector<VyrMathVector> normals;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
  {
    VyrQel2DPointOnSupport point;
    double xyz[3] = {0.0, 0.0, 0.0};
    if (face && face->IsIn(domain) >= 0 && SUCCEEDED(vertex->GetPointOnSupport(face, point, 0)) &&
        SUCCEEDED(point.EvalDirection(xyz)))
      normals.emplace_back(xyz);
  }
  return normals;
}

bool BackToBack(const std::vector<VyrMathVector>& first, const std::vector<VyrMathVector>& second)
{
  for (const VyrMathVector& a : first)
    for (const VyrMathVector& b : second)
      if (Degrees(a.GetAngleTo(b)) > kFoldedFaces)
        return true;
  return false;
}

// Dropping a side of a pointed area also brings the domain beyond it to the far end of the side's
// edge, on the area's side. When a domain that the one beyond borders there lies back to back with
// the area's domain at that vertex (a solid touching itself at a point), and both the dropped edge
// and that border are shorter than an element, no node lies between the tip, the vertex and the
// border's far end: the merged domain's mesh can close over the border in the area's own plane, on
// top of the neighbour's elements and facing the other way. Such an area is given up instead.
bool FoldsOntoNeighbourAtFarEnd(VyrQelTopArea* area, int dropped, double meshSize)
{
  const int pointedEnd = area->Is(VyrQelTopAreaIsEnd2Pointe) ? 2 : 1;
  VyrQelTopVertex* tip = area->GetVertexOnArea(dropped, pointedEnd);
  VyrQelTopEdge* drop = SideEdge(area, dropped);
  VyrQelTopDomain* own = area->GetDomain();
  if (!tip || !drop || !own)
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  drop->GetCurrentVertices(start, end);
  VyrQelTopVertex* far = start == tip ? end : end == tip ? start : nullptr;
  VyrQelTopDomain* beyond = DomainBeyond(drop, own);
  if (!far || far == tip || !beyond || !(drop->GetLengthOnTess() < meshSize))
    return false;
  VyrQelListOfTopologicalObject faces;
  far->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
  const std::vector<VyrMathVector> ownNormals = NormalsAt(far, faces, own);
  if (ownNormals.empty())
    return false;
  VyrQelListOfTopologicalObject edges;
  far->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge || edge == drop || !(edge->GetLengthOnTess() < meshSize))
      continue;
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomain* neighbour = use->GetDomain();
      if (neighbour && neighbour != own && neighbour != beyond && EdgeJoins(edge, beyond, neighbour) &&
          BackToBack(ownNormals, NormalsAt(far, faces, neighbour)))
        return true;
    }
  }
  return false;
}

// The message that the host's debugger receives at the start and end of a treatment; its answer.
std::uint32_t TellDebugger(VyrQelDebugger* debugger, const char* format, int tag)
{
  char text[96];
  std::snprintf(text, sizeof text, format, tag);
  VyrQelDebugEvent record;
  record.Name = text;
  record.Step = -1;  // no step: the message belongs to one area's treatment
  record.Value = 0;
  record.Flags = kDebugMessageFlag;
  record.Tag = static_cast<std::uint32_t>(tag);
  debugger->Notify(record);
  debugger->Poll(record);
  return record.Flags;
}
}  // namespace

VyrQelTopAreaOperSimplifyPropagation::VyrQelTopAreaOperSimplifyPropagation()
    : VyrQelTopAreaOperOnPropagation(kOperatorType, 2)
{}

VyrQelTopAreaOperSimplifyPropagation::~VyrQelTopAreaOperSimplifyPropagation() = default;

HRESULT VyrQelTopAreaOperSimplifyPropagation::Init(VyrQelTopAreaManagerSimplification* manager)
{
  // The driver binds every operator the same way and goes on whatever the binding answers.
  VyrQelTopAreaOperator::Init(manager);
  return S_OK;
}

HRESULT VyrQelTopAreaOperSimplifyPropagation::Reset(void* object)
{
  const HRESULT hr = VyrQelTopAreaOperOnPropagation::Reset(object);
  if (FAILED(hr))
    return hr;
  _Choice = 0;
  _TreatmentFlags = 0;
  _PointedEndAngle = _FreeEndAngle = -1.0;
  return hr;
}

bool VyrQelTopAreaOperSimplifyPropagation::IsToTreat(void* object, double& key, int flag)
{
  return VyrQelTopAreaOperOnPropagation::IsToTreat(object, key, flag);
}

void VyrQelTopAreaOperSimplifyPropagation::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                              VyrQelMapPtrToPtr& candidates)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!manager || !step)
    return;
  _ClosureCount = 0;
  _Step = step;
  if (step->GetParameter(3) & kOperatorOff)
    return;
  manager->DeleteAllPropagations();
  candidates.Reset();
  const VyrQelMapPtrToPtr& propagations = manager->GetAreaPropagations();
  for (VyrQelTopArea* area = manager->GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted() || propagations.IsIn(area))
      continue;
    if (VyrQelTopAreaPropagation* chain = manager->CreatePropagation(area, 0, 0.0))
      candidates.Add(chain, this);
  }
}

HRESULT VyrQelTopAreaOperSimplifyPropagation::Execute()
{
  const HRESULT hr = SimplifyArea();
  if (VyrQelTopAreaManagerSimplification* manager = GetManager(); manager && _CurrentPropagation)
    manager->DeletePropagation(_CurrentPropagation, &_ModifiedAreas);
  _CurrentPropagation = nullptr;
  return hr;
}

HRESULT VyrQelTopAreaOperSimplifyPropagation::SimplifyArea()
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopAreaPropagation* chain = _CurrentPropagation;
  VyrQelTopManagerAlgorithms* algorithms = manager ? manager->GetTopManagerAlgorithms() : nullptr;
  if (!manager || !chain || !GetStep() || !algorithms || !algorithms->GetTopManager())
    return VYR_FAIL("the propagation operator is not bound to a run");
  if (chain->GetNumberOfAreas() < 1)
    return VYR_FAIL("the propagation holds no area");
  VyrQelTopArea* area = nullptr;
  chain->GetAreaAt(0, area, nullptr, nullptr);
  if (!area || area->IsDeleted())
    return VYR_FAIL("the propagation's first area is missing or deleted");
  if (!area->IsValid())
  {
    area->SetDeleted();
    return VYR_FAIL("the propagation's first area is no longer valid");
  }
  const HRESULT checked = area->Check(0);
  if (FAILED(checked))
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint(
          "-VyrQelTopAreaOperSimplifyPropagation::Execute : check de la zone mince %u de la propagation "
          "invalide \n",
          area->GetTag());
    area->SetDeleted();
    return checked;
  }

  if (area->Is(kVyrQelTopAreaPointedMask))
  {
    bool merged = false;
    const HRESULT hr = FlattenFreeEnd(area, merged);
    if (merged)
      return hr;
  }
  if (area->IsDeleted())
    return E_UNEXPECTED;
  int choice = 0;
  const HRESULT chosen = ComputeAreaSimplificationChoice(area, choice);
  if (FAILED(chosen))
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint(">>>>>>>> VyrQelTopAreaOperSimplifyPropagation::Simulate Echec au "
                      "ComputeAreaSimplificationChoice\n");
    return chosen;
  }
  if (choice >= 2 && choice <= 5 && area->Is(kVyrQelTopAreaPointedMask))
  {
    const int dropped = choice == 2 || choice == 4 ? 1 : 2;
    if (FoldsNeighboursAtTip(area, dropped) || FoldsOntoNeighbourAtFarEnd(area, dropped, GetMeshSize()))
      choice = 1;
  }
  _Choice = choice;
  switch (choice)
  {
  case 2:
    _TreatmentFlags |= InactivateSide1 | VertexAtSide1Start | VertexAtSide1End;
    break;
  case 3:
    _TreatmentFlags |= InactivateSide2 | VertexAtSide2Start | VertexAtSide2End;
    break;
  case 4:
    _TreatmentFlags |= InactivateSide1;
    break;
  case 5:
    _TreatmentFlags |= InactivateSide2;
    break;
  default:
    break;
  }
  if ((choice == 2 || choice == 3) && CanClosePointeArea(area))
    UpdateBoundariesOfThinAreaPointe(area);
  if (choice == 0)
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint("No side choice for area=%u, keep area\n", area->GetTag());
    return S_FALSE;
  }
  if (choice == 1)
  {
    if (VyrTrace* print = TopologyPrint())
      print->TraPrint("No side inactivation possible for area=%u, delete area\n", area->GetTag());
    area->SetDeleted();
    return S_FALSE;
  }
  if (choice == -1)
  {
    VyrQelTopEdge* edge1 = SideEdge(area, 1);
    VyrQelTopEdge* edge2 = SideEdge(area, 2);
    if (VyrTrace* print = TopologyPrint(); print && edge1 && edge2)
      print->TraPrint(
          ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>> Conflicting side for area=%u, edgeSide1=%u, edgeSide2=%u \n",
          area->GetTag(), Tag(edge1), Tag(edge2));
    return S_FALSE;
  }

  if (VyrTrace* print = TopologyPrint())
  {
    print->TraPrint("<<< Simplification de la propagation >>>: ");
    print->TraPrint("%u  ", area->GetTag());
    print->TraPrint(" \n");
  }
  VyrQelDebugger* debugger = manager->GetDebugger();
  if (debugger)
    TellDebugger(debugger, "Start thin area simplification : %d", area->GetTag());

  if (choice != 4 && choice != 5)
  {
    int created = 0;
    const HRESULT hr = CreateAllVertices(area, created);
    if (FAILED(hr))
    {
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint(
            "-VyrQelTopAreaOperSimplifyPropagation:: Echec CreateAllVertices sur la zone %u de la "
            "propagation \n",
            area->GetTag());
      area->SetDeleted();
      return hr;
    }
    if (!area->IsValid())
    {
      area->SetDeleted();
      return VYR_FAIL("the area is no longer valid after its vertices were created");
    }
  }
  if (choice == 6)
  {
    CutAtNarrowestPoint(area);
    area->SetDeleted();
    return S_OK;
  }
  if ((_TreatmentFlags & InactivateSide1) && !area->Is(VyrQelTopAreaIsHalfPoint1))
    VYR_TRY(InactivateSide(area, 1));
  if ((_TreatmentFlags & InactivateSide2) && !area->Is(VyrQelTopAreaIsHalfPoint2))
    VYR_TRY(InactivateSide(area, 2));
  if (_TreatmentFlags)
    area->SetDeleted();
  if (VyrTrace* print = TopologyPrint())
    print->TraPrint("-Simplification de la zone mince %u OK\n", area->GetTag());
  if (debugger && (TellDebugger(debugger, "End thin area simplification   : %d", area->GetTag()) &
                   VyrQelDebugger::StopAnswer))
    manager->SetDebugger(nullptr);
  return S_OK;
}

HRESULT VyrQelTopAreaOperSimplifyPropagation::FlattenFreeEnd(VyrQelTopArea* area, bool& merged)
{
  merged = false;
  const int pointedEnd = area->Is(VyrQelTopAreaIsEnd2Pointe) ? 2 : 1;
  const int freeEnd = 3 - pointedEnd;
  VyrQelTopVertex* free1 = area->GetVertexOnArea(1, freeEnd);
  VyrQelTopVertex* free2 = area->GetVertexOnArea(2, freeEnd);
  if (free1 != free2 || !free1)
    for (VyrQelTopVertex* vertex : {free1, free2})
    {
      const double angle = TwoEdgeAngle(vertex, _WorkList);
      if (angle >= 0.0 && Degrees(angle) > kFlatVertexAngle)
      {
        VyrQelTopEdgeWire* edge = nullptr;
        const HRESULT hr = InactivateVertexAlone(vertex, edge);
        if (SUCCEEDED(hr) && edge)
        {
          // The area comes back through the objects this edit touched.
          merged = true;
          return S_OK;
        }
      }
    }
  // The angles between the sides at both ends, for the angle limit of the inactivation.
  _PointedEndAngle = _FreeEndAngle = -1.0;
  VyrQelTopEdge* edge1 = SideEdge(area, 1);
  VyrQelTopEdge* edge2 = SideEdge(area, 2);
  VyrQelTopVertex* tip = area->GetVertexOnArea(1, pointedEnd);
  if (tip && tip == area->GetVertexOnArea(2, pointedEnd))
    _PointedEndAngle = tip->GetAngle(edge1, edge2, -1.0, 0, 0, 0);
  if (free1 && free1 == free2)
    _FreeEndAngle = free1->GetAngle(edge1, edge2, -1.0, 0, 0, 0);
  return S_OK;
}

HRESULT VyrQelTopAreaOperSimplifyPropagation::InactivateVertexAlone(VyrQelTopVertex* vertex,
                                                                    VyrQelTopEdgeWire*& merged)
{
  merged = nullptr;
  return VyrQelTopAreaOperTools::InactivateVertex(GetManager(), vertex, merged, &_ModifiedAreas,
                                                  &_ModifiedEdges, 0);
}

void VyrQelTopAreaOperSimplifyPropagation::CutAtNarrowestPoint(VyrQelTopArea* area)
{
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  VyrQelTopManagerAlgorithms* algorithms = manager ? manager->GetTopManagerAlgorithms() : nullptr;
  if (!algorithms || !algorithms->GetTopManager() || area->GetNbVertices() < 0)
    return;
  VyrQelTopPositionOnArea q1(*area->GetPtOnArea(1, 1));
  VyrQelTopPositionOnArea q2(*area->GetPtOnArea(2, 1));
  double maxWidth = 0.0, minWidth = 0.0, meanWidth = 0.0;
  if (FAILED(area->GetWidths(maxWidth, minWidth, meanWidth, &q1, &q2, 1, kWidthTolerance)))
    return;
  const double minSize = GetMinSize();
  if (!(maxWidth >= 0.5 * minSize) || !(minWidth <= kPinchedWidth * minSize))
    return;
  for (int side = 1; side <= 2; ++side)
  {
    int s = side;
    const double length = area->GetLength(s);
    const VyrQelTopPositionOnArea& q = side == 1 ? q1 : q2;
    if (!(q.GetDistance(area->GetPtOnArea(side, 1)) >= kPinchAwayFromEnds * length) ||
        !(q.GetDistance(area->GetPtOnArea(side, 2)) >= kPinchAwayFromEnds * length))
      return;
  }
  VyrQelTopEdge* edge1 = q1.GetEdge();
  VyrQelTopEdge* edge2 = q2.GetEdge();
  VyrQelTessCurve* curve2 = edge2 ? edge2->GetCurveOnSupport() : nullptr;
  if (!edge1 || !curve2)
    return;
  double point[3] = {0.0, 0.0, 0.0};
  q1.GetCoor(point);
  double closest[3] = {0.0, 0.0, 0.0};
  double parameter = 0.0, distance = 0.0;
  curve2->ClosestPoint(point, closest, parameter, distance);
  const double tolerance = kCutTolerance * minSize;
  VyrQelTopVertex* v1 = nullptr;
  VyrQelTopVertex* v2 = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  if (FAILED(VyrQelTopAreaOperTools::CreateVertexOnEdge(manager, edge1, q1.GetAbscissa(), tolerance, v1,
                                                        pieces, &_ModifiedAreas, &_ModifiedEdges)) ||
      !v1)
    return;
  if (FAILED(VyrQelTopAreaOperTools::CreateVertexOnEdge(manager, edge2, parameter, tolerance, v2, pieces,
                                                        &_ModifiedAreas, &_ModifiedEdges)) ||
      !v2)
    return;
  VyrQelListOfTopologicalObject domains;
  v1->GetCommonObjects(v2, VyrQelTopologicalDimension::Domain, domains, 0, nullptr);
  if (domains.Size() < 1)
    return;
  VyrQelTopVertex* ends[2] = {v1, v2};
  VyrQelTopEdge* edge = nullptr;
  VyrQelTopologicalObject* value = nullptr;
  VyrQelTopAreaOperTools::CreateSplitEdge(manager, ends, static_cast<VyrQelTopDomain*>(domains[1]), nullptr,
                                          0.0, edge, value, &_ModifiedAreas, &_ModifiedEdges);
}

void VyrQelTopAreaOperSimplifyPropagation::EndStep()
{
  if (VyrTrace* print = AlwaysPrint())
    print->TraPrint("Number of closed thin area: %d\n", _ClosureCount);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
    stats->SumColumnAttrValue("ClosePointe", 1, "NbAreaPointeClosures", _ClosureCount, "SUM", "", 1);
  _ClosureCount = 0;
}

double VyrQelTopAreaOperSimplifyPropagation::GetMinDistanceBetweenAreas(VyrQelTopArea* a, VyrQelTopArea* b)
{
  double smallest = std::numeric_limits<double>::max();
  if (!a || !b)
    return smallest;
  VyrMathPoint corners[2][4];
  bool present[2][4] = {};
  VyrQelTopArea* areas[2] = {a, b};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 4; ++i)
    {
      VyrQelTopPositionOnArea* position = areas[k]->GetPtOnArea(i / 2 + 1, i % 2 + 1);
      if (!position)
        return std::numeric_limits<double>::max();
      double xyz[3] = {0.0, 0.0, 0.0};
      position->GetCoor(xyz);
      corners[k][i] = VyrMathPoint(xyz);
      // A corner at the origin is a position whose point could not be evaluated.
      present[k][i] = xyz[0] != 0.0 || xyz[1] != 0.0 || xyz[2] != 0.0;
    }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (present[0][i] && present[1][j])
        smallest = std::min(smallest, corners[0][i].DistanceTo(corners[1][j]));
  return smallest;
}

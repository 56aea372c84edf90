// The chain of samples of a fillet domain: record creation and linking, the paths across the
// domain (on its lateral sides, on the support, through intermediate points) and the internal
// sampling between the lateral sides. The cleaning of the chain ends and the displays are in
// VyrQelTopFilletRulesDataManagerChainEnds.cpp.
#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopWireLocator.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

using Status = VyrQelTopFilletRulesData::Status;
using Shape = VyrQelTopFilletRulesDataManager::Shape;

constexpr double kCurveEndTolerance = 1.1920928955078125e-7;  // a lateral curve starts at the side's point
constexpr double kTravelledRatio = 0.9999;  // of the start side: the sampling has gone round
constexpr double kStallRatio = 0.1;         // of a step: the adjusted abscissa did not move
constexpr double kMaterialSpan = 0.01;      // of the edge length: the material direction's span

#define VYR_FRD_PRINT(...)                                \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

bool IsNegligible(double length) { return length + 1.0 == 1.0; }

VyrMathVector CoordinatesOf(const VyrQel2DPointOnSupport* point)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  point->GetGlobalCoordinates(xyz);
  return VyrMathVector(xyz);
}

// The point of a side at a side abscissa: its edge, the edge abscissa and the coordinates on the
// edge's curve. False when there is no edge or no curve.
struct SidePoint
{
  VyrQelTopEdge* edge = nullptr;
  double edgeAbscissa = 0.0;
  VyrMathVector xyz;
};

// The side abscissa is first turned into an edge and an abscissa on that edge, then read on the
// edge's curve. The coordinates are set only on success, while the edge fields may already be
// filled when the result is false, so the point must not be used after a failure.
bool PointOnSide(const VyrQelTopWire* side, double abscissa, SidePoint& point)
{
  if (FAILED(side->GetAbscissa(abscissa, point.edge, point.edgeAbscissa)) || !point.edge)
    return false;
  const VyrQelTessCurve* curve = point.edge->GetCurveOnSupport();
  if (!curve)
    return false;
  int segment = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(point.edgeAbscissa, segment, xyz);
  point.xyz = VyrMathVector(xyz);
  return true;
}

// Moves an existing point in place, then locates it on the support again. BuildInternalSampling
// passes the same two points for all its samples, so the former position is lost at each call.
void PlaceWorkPoint(VyrQel2DPointOnSupport* point, const VyrMathVector& xyz)
{
  point->SetCoordinates(xyz.Data());
  point->LocateOnSupport(nullptr, 0);
}

// The use of an edge whose contour belongs to the domain.
VyrQelTopEdgeUse* UseInDomain(VyrQelTopEdge* edge, const VyrQelTopDomain* domain)
{
  // An edge can bound several domains, so its uses are searched for the one in this domain. Uses
  // without a contour are passed over, and null means that the edge does not bound the domain.
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (use->GetContour() && use->GetContour()->GetDomain() == domain)
      return use;
  return nullptr;
}

// Releases the path pieces on every way out.
struct Pieces
{
  // Each entry stands for one reference that the destructor gives up. A Pieces object must
  // therefore not be copied, since the copy would release the same curves again.
  std::vector<VyrQelTessCurve*> curves;
  ~Pieces()
  {
    for (VyrQelTessCurve* curve : curves)
      if (curve)
        curve->Release();
  }
  bool Add(const VyrQel2DPointOnSupport* from, const VyrQel2DPointOnSupport* to)
  {
    // The result is stored even when it is null. After a failed Add the last entry is thus a null,
    // which has to be removed before the curves are joined.
    VyrQelTessCurve* piece = from->ComputePath(to, nullptr);
    curves.push_back(piece);
    return piece != nullptr;
  }
};

}  // namespace

// ---- Records and their chain ----

VyrQelTopFilletRulesData* VyrQelTopFilletRulesDataManager::MakeRecord(
    bool inChain, double startSideAbscissa, double endSideAbscissa, VyrQelTopEdge* startEdge,
    double startEdgeAbscissa, VyrQelTopEdge* endEdge, double endEdgeAbscissa, VyrQelTopWire* lateralSide,
    VyrQel2DPointOnSupport* startPoint, VyrQel2DPointOnSupport* endPoint, VyrQelTessCurve* path,
    std::uint32_t status)
{
  // A chained record is built behind the current last one. An isolated record gets no predecessor
  // and leaves the chain and its count untouched.
  VyrQelTopFilletRulesData* previous = inChain ? _LastData : nullptr;
  auto* record = new VyrQelTopFilletRulesData(this, previous, status);
  // The tag is taken before Initialize, so a failed record uses one up, and isolated records draw
  // from the same counter. Tags in the chain can have gaps and do not give a position.
  const auto tag = static_cast<std::uint32_t>(++_DataTagCounter);
  if (FAILED(record->Initialize(startSideAbscissa, endSideAbscissa, startEdge, startEdgeAbscissa, endEdge,
                                endEdgeAbscissa, lateralSide, startPoint, endPoint, path, tag)))
  {
    // The last record must not keep a link to the record about to be deleted. The ends of the
    // chain and the count need no repair, as they change only after Initialize has succeeded.
    if (previous)
      previous->SetNext(nullptr);
    record->SetPrev(nullptr);
    delete record;
    return nullptr;
  }
  if (inChain)
  {
    _LastData = record;
    if (!_FirstData)
      _FirstData = record;
    ++_NbData;
  }
  return record;
}

VyrQelTopFilletRulesData* VyrQelTopFilletRulesDataManager::CreateFilletRulesData(
    double startSideAbscissa, double endSideAbscissa, VyrQelTopEdge* startEdge, double startEdgeAbscissa,
    VyrQelTopEdge* endEdge, double endEdgeAbscissa, VyrQelTopWire* lateralSide, VyrQel2DPointOnSupport* startPoint,
    VyrQel2DPointOnSupport* endPoint, VyrQelTessCurve* path, std::uint32_t status)
{
  return MakeRecord(true, startSideAbscissa, endSideAbscissa, startEdge, startEdgeAbscissa, endEdge,
                    endEdgeAbscissa, lateralSide, startPoint, endPoint, path, status);
}

VyrQelTopFilletRulesData* VyrQelTopFilletRulesDataManager::CreateIsolatedFilletRulesData(
    double startSideAbscissa, double endSideAbscissa, VyrQelTopEdge* startEdge, double startEdgeAbscissa,
    VyrQelTopEdge* endEdge, double endEdgeAbscissa, VyrQelTopWire* lateralSide, VyrQel2DPointOnSupport* startPoint,
    VyrQel2DPointOnSupport* endPoint, VyrQelTessCurve* path, std::uint32_t status)
{
  return MakeRecord(false, startSideAbscissa, endSideAbscissa, startEdge, startEdgeAbscissa, endEdge,
                    endEdgeAbscissa, lateralSide, startPoint, endPoint, path, status);
}

// The record must not be in the chain yet, because its links are overwritten and the count goes up
// by one. _FirstData needs no update, as the record lands behind an existing one.
HRESULT VyrQelTopFilletRulesDataManager::InsertAfter(VyrQelTopFilletRulesData* record, VyrQelTopFilletRulesData* after)
{
  if (!record || !after)
    return E_UNEXPECTED;
  VyrQelTopFilletRulesData* next = after->GetNext();
  record->SetPrev(after);
  record->SetNext(next);
  after->SetNext(record);
  if (next)
    next->SetPrev(record);
  else
    _LastData = record;
  ++_NbData;
  return S_OK;
}

// Unlinks the record and links it again behind the other one, so the count stays the same. Both
// must belong to the chain: a missing neighbour is taken to mean that the record stands at an end.
HRESULT VyrQelTopFilletRulesDataManager::MoveAfter(VyrQelTopFilletRulesData* record, VyrQelTopFilletRulesData* after)
{
  if (!record || !after)
    return E_FAIL;
  // Without this exit the relinking below would make the record its own neighbour.
  if (record == after)
    return S_OK;
  VyrQelTopFilletRulesData* previous = record->GetPrev();
  VyrQelTopFilletRulesData* next = record->GetNext();
  if (previous)
    previous->SetNext(next);
  else
    _FirstData = next;
  if (next)
    next->SetPrev(previous);
  else
    _LastData = previous;
  // Read only after the unlinking, because the record may itself have been the successor. Moving A
  // behind C in the chain A, B, C gives B, C, A: _FirstData has already become B, and _LastData
  // now becomes A.
  VyrQelTopFilletRulesData* following = after->GetNext();
  record->SetPrev(after);
  record->SetNext(following);
  after->SetNext(record);
  if (following)
    following->SetPrev(record);
  else
    _LastData = record;
  if (!_FirstData)
    _FirstData = record;
  return S_OK;
}

HRESULT VyrQelTopFilletRulesDataManager::RemoveInChain(VyrQelTopFilletRulesData* record, bool destroy)
{
  if (!record)
    return E_FAIL;
  VyrQelTopFilletRulesData* previous = record->GetPrev();
  VyrQelTopFilletRulesData* next = record->GetNext();
  if (previous)
    previous->SetNext(next);
  else if (_FirstData == record)
    _FirstData = next;
  if (next)
    next->SetPrev(previous);
  else if (_LastData == record)
    _LastData = previous;
  // Clears the links so that the record no longer refers to its former neighbours. When destroy is
  // false the record stays alive for the caller, who can put it back with InsertAfter.
  record->SetPrev(nullptr);
  record->SetNext(nullptr);
  if (destroy)
    delete record;
  --_NbData;
  return S_OK;
}

void VyrQelTopFilletRulesDataManager::GetArrayOfFilletRulesData(VyrQelArrayOfPtr& records) const
{
  for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    records.Append(record);
}

int VyrQelTopFilletRulesDataManager::GetNbInternalFilletRulesData() const
{
  int count = 0;
  // The status is tested as a set of flags: a record counts once if it has either bit, whatever
  // other bits are set.
  for (const VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    if (record->GetStatus() & (VyrQelTopFilletRulesData::FilletRulesDataInternalEval |
                               VyrQelTopFilletRulesData::FilletRulesDataInterpolateEval))
      ++count;
  return count;
}

// ---- Paths across the domain ----

VyrQelTopFilletRulesData* VyrQelTopFilletRulesDataManager::EvaluateBoundaryPath(double startSideAbscissa,
                                                                               double endSideAbscissa,
                                                                               VyrQelTopWire* lateralSide,
                                                                               VyrQel2DPointOnSupport* startPoint,
                                                                               VyrQel2DPointOnSupport* endPoint,
                                                                               std::uint32_t status)
{
  if (startSideAbscissa < 0.0 || endSideAbscissa < 0.0 || !_StartSide || !_EndSide || !startPoint || !endPoint ||
      !(status & VyrQelTopFilletRulesData::FilletRulesDataExtremityEval))
    return nullptr;
  // What a shape must offer differs: rectangles and quadrangles need both lateral curves, a
  // triangle needs one, and a lens gets no boundary path at all.
  switch (_Shape)
  {
  case Shape::Rectangle:
  case Shape::Quadrangle:
    if (!_FirstLateralCurve || !_SecondLateralCurve)
      return nullptr;
    break;
  case Shape::Lens:
    return nullptr;
  case Shape::Triangle:
    if (!_FirstLateralCurve && !_SecondLateralCurve)
      return nullptr;
    break;
  default:
    break;
  }

  SidePoint start;
  SidePoint end;
  if (!PointOnSide(_StartSide, startSideAbscissa, start) || !PointOnSide(_EndSide, endSideAbscissa, end))
    return nullptr;
  PlaceWorkPoint(startPoint, start.xyz);
  PlaceWorkPoint(endPoint, end.xyz);

  // The path is the lateral curve that starts at the start point or ends at the end point.
  VyrQelTessCurve* path = nullptr;
  // A triangle takes whichever lateral curve it has, the first one if both exist, without
  // comparing any end points.
  if (_Shape == Shape::Triangle)
    path = _FirstLateralCurve ? _FirstLateralCurve : _SecondLateralCurve;
  else
  {
    const auto pointAt = [](const VyrQelTessCurve* curve, int index) {
      double xyz[3] = {0.0, 0.0, 0.0};
      curve->GetCoordinatesAt(index, xyz);
      return VyrMathVector(xyz);
    };
    // The first curve is recognised by its first point on the start side, the second by its last
    // point on the end side. The first curve is taken if both match.
    if (_FirstLateralCurve && _FirstLateralCurve->GetNumberOfPoints() > 0 &&
        (pointAt(_FirstLateralCurve, 0) - start.xyz).Norm() < kCurveEndTolerance)
      path = _FirstLateralCurve;
    else if (_SecondLateralCurve && _SecondLateralCurve->GetNumberOfPoints() > 0 &&
             (pointAt(_SecondLateralCurve, _SecondLateralCurve->GetNumberOfPoints() - 1) - end.xyz).Norm() <
                 kCurveEndTolerance)
      path = _SecondLateralCurve;
  }
  // The path is one of the manager's own lateral curves, so no reference is released here, unlike
  // in EvaluateInternalPath, which obtains its path itself.
  if (path)
    return CreateFilletRulesData(startSideAbscissa, endSideAbscissa, start.edge, start.edgeAbscissa, end.edge,
                                 end.edgeAbscissa, lateralSide, startPoint, endPoint, path, status);

  const VyrMathVector p = CoordinatesOf(startPoint);
  const VyrMathVector q = CoordinatesOf(endPoint);
  VYR_FRD_PRINT("VyrQelTopFilletRulesDataManager::EvaluateBoundaryPath: Failed to compute path between "
                "StartSide=%u, EndSide=%u\n",
                _StartSide->GetTag(), _EndSide->GetTag());
  VYR_FRD_PRINT("VyrQelTopFilletRulesDataManager::EvaluateBoundaryPath: StartPoint=%f, %f,%f\n", p[0], p[1], p[2]);
  VYR_FRD_PRINT("VyrQelTopFilletRulesDataManager::EvaluateBoundaryPath: EndPoint=%f, %f,%f\n", q[0], q[1], q[2]);
  if (_Verbose > 1)
    VYR_QEL_LOG_ERROR("Failed to identify path", E_FAIL);
  return nullptr;
}

VyrQelTopFilletRulesData* VyrQelTopFilletRulesDataManager::EvaluateInternalPath(double startSideAbscissa,
                                                                               double endSideAbscissa,
                                                                               bool projectOnEndSide,
                                                                               VyrQel2DPointOnSupport* startPoint,
                                                                               VyrQel2DPointOnSupport* endPoint,
                                                                               std::uint32_t status, bool insertInChain)
{
  // A negative end abscissa is accepted when projecting, because the end point is then found from
  // the start point.
  if (startSideAbscissa < 0.0 || (endSideAbscissa < 0.0 && !projectOnEndSide) || !_StartSide || !_EndSide ||
      !startPoint || !endPoint || status == VyrQelTopFilletRulesData::FilletRulesDataExtremityEval)
    return nullptr;

  SidePoint start;
  if (!PointOnSide(_StartSide, startSideAbscissa, start))
    return nullptr;
  SidePoint end;
  if (projectOnEndSide)
  {
    double distance = 0.0;
    double closest[3] = {0.0, 0.0, 0.0};
    double wireAbscissa = 0.0;
    // The point of the end side found from the start point becomes the end of the path. Its edge
    // must also belong to the end side, otherwise no record is made.
    const HRESULT projected =
        _EndSide->ComputeDistance(start.xyz.Data(), end.edge, end.edgeAbscissa, distance, closest, &wireAbscissa);
    if (FAILED(projected) || !end.edge || _EndSide->IsIn(end.edge) < 0)
    {
      VYR_QEL_LOG_ERROR("Projected point not on destination wire", E_FAIL);
      return nullptr;
    }
    end.xyz = VyrMathVector(closest);
  }
  else if (!PointOnSide(_EndSide, endSideAbscissa, end))
    return nullptr;

  PlaceWorkPoint(startPoint, start.xyz);
  PlaceWorkPoint(endPoint, end.xyz);
  // A direct path on the support is tried first. Only when there is none is the path put together
  // through intermediate points.
  VyrQelTessCurve* path = startPoint->ComputePath(endPoint, nullptr);
  if (!path)
    path = EvaluateIntermediatePoint(start.edge, start.edgeAbscissa, startPoint, end.edge, end.edgeAbscissa, endPoint);
  if (!path)
    return nullptr;

  VyrQelTopFilletRulesData* record =
      insertInChain ? CreateFilletRulesData(startSideAbscissa, endSideAbscissa, start.edge, start.edgeAbscissa,
                                            end.edge, end.edgeAbscissa, nullptr, startPoint, endPoint, path, status)
                    : CreateIsolatedFilletRulesData(startSideAbscissa, endSideAbscissa, start.edge,
                                                    start.edgeAbscissa, end.edge, end.edgeAbscissa, nullptr,
                                                    startPoint, endPoint, path, status);
  // Gives up the reference obtained above, whether or not a record could be made.
  path->Release();
  return record;
}

// Builds a path in pieces by first moving into the domain from both ends, for cases where the
// direct path fails. The caller receives a new curve that it must release, or null if a piece
// cannot be computed.
VyrQelTessCurve* VyrQelTopFilletRulesDataManager::EvaluateIntermediatePoint(VyrQelTopEdge* startEdge,
                                                                           double startEdgeAbscissa,
                                                                           VyrQel2DPointOnSupport* startPoint,
                                                                           VyrQelTopEdge* endEdge,
                                                                           double endEdgeAbscissa,
                                                                           VyrQel2DPointOnSupport* endPoint)
{
  if (!_Domain || !startEdge || !endEdge || !startPoint || !endPoint || startEdgeAbscissa < 0.0 ||
      endEdgeAbscissa < 0.0)
    return nullptr;
  // This distance sets how far the intermediate points are moved, so coinciding end points leave
  // nothing to build with.
  const double d = (CoordinatesOf(startPoint) - CoordinatesOf(endPoint)).Norm();
  if (IsNegligible(d))
    return nullptr;
  VyrQelTopEdgeUse* startUse = UseInDomain(startEdge, _Domain);
  VyrQelTopEdgeUse* endUse = UseInDomain(endEdge, _Domain);
  if (!startUse || !endUse)
    return nullptr;

  // The material directions point into the domain, across it from each side.
  double startDirection[3] = {0.0, 0.0, 0.0};
  double endDirection[3] = {0.0, 0.0, 0.0};
  // The span follows the length of each edge: for an edge of 50 it is 0.5.
  if (FAILED(startUse->GetMatDirOnTess(startEdgeAbscissa, kMaterialSpan * startEdge->GetLengthOnTess(),
                                       startDirection, nullptr)) ||
      FAILED(endUse->GetMatDirOnTess(endEdgeAbscissa, kMaterialSpan * endEdge->GetLengthOnTess(), endDirection,
                                     nullptr)))
    return nullptr;
  // Moves a clone, so the original stays in place and can still serve as an end of a piece. The
  // displacement is geodesic, along the support and not straight through space.
  const auto displaced = [](const VyrQel2DPointOnSupport* from, const double direction[3], double distance) {
    std::unique_ptr<VyrQel2DPointOnSupport> moved(static_cast<VyrQel2DPointOnSupport*>(from->Clone()));
    moved->Displace(direction, distance, nullptr, VyrQelPointOnSupport::Geodesic);
    return moved;
  };
  // Each point moves half the distance inwards. For end points 10 apart both move by 5, which
  // brings them close together when the sides face each other.
  const auto m1 = displaced(startPoint, startDirection, d / 2.0);
  const auto m2 = displaced(endPoint, endDirection, d / 2.0);

  Pieces pieces;
  if (!pieces.Add(startPoint, m1.get()))
    return nullptr;
  if (pieces.Add(m1.get(), m2.get()))
  {
    if (!pieces.Add(m2.get(), endPoint))
      return nullptr;
  }
  else
  {
    // Removes the null left by the failed Add. The gap is then bridged by a second pair of points,
    // moved on in the same directions by half the remaining distance: if m1 and m2 are 4 apart, m3
    // and m4 lie 2 further in. The path then has five pieces in place of three.
    pieces.curves.pop_back();
    const double d2 = (CoordinatesOf(m1.get()) - CoordinatesOf(m2.get())).Norm();
    if (IsNegligible(d2))
      return nullptr;
    const auto m3 = displaced(m1.get(), startDirection, d2 / 2.0);
    const auto m4 = displaced(m2.get(), endDirection, d2 / 2.0);
    if (!pieces.Add(m1.get(), m3.get()) || !pieces.Add(m3.get(), m4.get()) || !pieces.Add(m4.get(), m2.get()) ||
        !pieces.Add(m2.get(), endPoint))
      return nullptr;
  }
  // The pieces were all computed from the start towards the end, so each one runs forwards. The
  // joined curve is built before pieces goes out of scope and releases its curves.
  const std::vector<int> forward(pieces.curves.size(), 1);
  return new VyrQelTessCurve(static_cast<int>(pieces.curves.size()), pieces.curves.data(), forward.data());
}

// ---- Internal sampling ----

HRESULT VyrQelTopFilletRulesDataManager::BuildInternalSampling(bool startSideClosed, double startSideLength,
                                                              double endSideLength, bool projectOnEndSide,
                                                              double startSideAbscissa, double endSideAbscissa,
                                                              VyrQel2DPointOnSupport* startPoint,
                                                              VyrQel2DPointOnSupport* endPoint)
{
  if (!_Domain || !startPoint || !endPoint)
    return VYR_FAIL("the sampling needs a domain and two work points");

  // Each sample projects onto both main sides, which stay as they are while the sampling runs.
  const VyrQelTopWireLocator startLocator(_StartSide);
  const VyrQelTopWireLocator endLocator(_EndSide);
  // The two members point at locals of this method, so they must be cleared on every return. Being
  // declared after the locators, the scope is destroyed before them, and the members never point
  // at a dead locator.
  struct LocatorScope
  {
    VyrQelTopFilletRulesDataManager& manager;
    ~LocatorScope() { manager._StartSideLocator = manager._EndSideLocator = nullptr; }
  } scope{*this};
  _StartSideLocator = &startLocator;
  _EndSideLocator = &endLocator;

  const int estimate = _NbInternalEvaluations;
  // For n samples a side is cut into n + 1 steps, which keeps the samples off both ends. With a
  // length of 100 and 4 samples the step is 20, and from abscissa 0 the samples fall at 20, 40, 60
  // and 80 before any adjustment.
  const double startStep = startSideLength / (estimate + 1);
  const double endStep = endSideLength / (estimate + 1);
  // Only the start side can be walked backwards; the steps on the end side are added in both
  // cases.
  const double direction = _SideOrientation == -1 ? -1.0 : 1.0;
  bool projection = projectOnEndSide;
  int allowed = estimate + 4;
  int attempted = 0;
  double start = startSideAbscissa;
  double end = endSideAbscissa;
  double previousStart = start;
  double previousEnd = end;
  double travelled = 0.0;
  while (attempted < allowed)
  {
    start += direction * startStep;
    // Brings the abscissa back into the range of a closed side: with a length of 100 and a step of
    // 20, 90 is followed by 10.
    if (startSideClosed)
    {
      if (start < 0.0)
        start += startSideLength;
      else if (start > startSideLength)
        start -= startSideLength;
    }
    // After such a wrap the difference is 10 - 90 = -80, and adding the length of 100 restores the
    // step of 20.
    double moved = direction > 0.0 ? start - previousStart : previousStart - start;
    // Where the abscissa wrapped round a closed side, the move is still one step forwards.
    if (startSideClosed && moved < 0.0)
      moved += startSideLength;
    else if (startSideClosed && moved > startSideLength)
      moved -= startSideLength;
    travelled += moved;
    // Stops before a sample would fall on the far end or back on the starting point. With steps of
    // 20 on a length of 100, the fifth step brings the total to 100, past the limit of 99.99, so
    // four samples are made. A start side of length zero stops at once.
    if (travelled >= kTravelledRatio * startSideLength)
      break;

    end += endStep;
    // The end abscissa is not wrapped, even on a closed side, so leaving its range ends the
    // sampling.
    if (end > endSideLength || end < 0.0)
      break;

    if (!projection)
    {
      // The result is not tested: when the adjustment fails, both abscissae keep their values and
      // the sample is made from them.
      ComputeNewAbscissa(start, end);
      if (start < 0.0 || start > startSideLength || end < 0.0 || end > endSideLength)
        break;
      // The adjustment can pull an abscissa back to the previous sample. With a step of 20, a move
      // of less than 2 counts as a stall, and from this sample on the start point is projected
      // onto the end side instead.
      if (std::abs(start - previousStart) < kStallRatio * startStep ||
          std::abs(end - previousEnd) < kStallRatio * endStep)
      {
        projection = true;
        ++allowed;
      }
    }
    // A sample that cannot be made is no failure of the sampling.
    EvaluateInternalPath(start, end, projection, startPoint, endPoint,
                         VyrQelTopFilletRulesData::FilletRulesDataInternalEval, true);
    ++attempted;
    // The next step starts from the adjusted values, so an adjustment also shifts the samples that
    // follow.
    previousStart = start;
    previousEnd = end;
  }

  if (attempted != estimate)
  {
    if (VyrQelTopPrint::Get())
      VYR_FRD_PRINT("Number of internal sampling points different from estimation of %d to %d in domain %u\n",
                    estimate, attempted, _Domain->GetTag());
    // The estimate is replaced by the number of attempts, including those that gave no record.
    // GetNbInternalFilletRulesData counts the records themselves.
    _NbInternalEvaluations = attempted;
  }
  return S_OK;
}

// Moves each abscissa halfway towards the projection of the opposite point. For a start of 20 and
// an end of 30, if the start point projects to 26 on the end side and the end point to 24 on the
// start side, the result is 22 and 28.
HRESULT VyrQelTopFilletRulesDataManager::ComputeNewAbscissa(double& startSideAbscissa, double& endSideAbscissa)
{
  if (!_StartSide || !_EndSide || startSideAbscissa < 0.0 || endSideAbscissa < 0.0)
    return E_FAIL;
  SidePoint start;
  if (!PointOnSide(_StartSide, startSideAbscissa, start))
    return S_OK;
  VyrQelTopEdge* edge = nullptr;
  double edgeAbscissa = 0.0;
  double distance = 0.0;
  double closest[3] = {0.0, 0.0, 0.0};
  double projectedEnd = 0.0;
  // A locator is used only if it was built for the current wire; otherwise the wire does the
  // search itself.
  const HRESULT onEnd =
      _EndSideLocator && _EndSideLocator->GetWire() == _EndSide
          ? _EndSideLocator->ComputeDistance(start.xyz.Data(), edge, edgeAbscissa, distance, closest, &projectedEnd)
          : _EndSide->ComputeDistance(start.xyz.Data(), edge, edgeAbscissa, distance, closest, &projectedEnd);
  if (FAILED(onEnd))
    return onEnd;
  SidePoint end;
  if (!PointOnSide(_EndSide, endSideAbscissa, end))
    return S_OK;
  double projectedStart = 0.0;
  const HRESULT onStart =
      _StartSideLocator && _StartSideLocator->GetWire() == _StartSide
          ? _StartSideLocator->ComputeDistance(end.xyz.Data(), edge, edgeAbscissa, distance, closest, &projectedStart)
          : _StartSide->ComputeDistance(end.xyz.Data(), edge, edgeAbscissa, distance, closest, &projectedStart);
  if (FAILED(onStart))
    return S_OK;
  // Both projections were made from the unadjusted points, so the arguments are written only now.
  // An earlier return leaves both as they came in, even those that return S_OK.
  startSideAbscissa = (startSideAbscissa + projectedStart) / 2.0;
  endSideAbscissa = (endSideAbscissa + projectedEnd) / 2.0;
  return S_OK;
}

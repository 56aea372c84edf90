// The chain of samples of a fillet domain: record creation and linking, the paths across the
// domain (on its lateral sides, on the support, through intermediate points), the internal sampling
// between the lateral sides, the cleaning of degenerate records at both chain ends, and the debug
// displays of the chain.
#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrIQelTopologyVisuDebug.h"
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
#include "VyrQelTopVertex.h"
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
constexpr double kSmoothAngle = 60.0;       // below this, a path leaves its side too obliquely
constexpr double kLowerSlack = 0.99;        // the corner-angle limits are widened by 1 %
constexpr double kUpperSlack = 1.01;
constexpr double kShownRadius = 100.0;      // the curvature display shows smaller radii

#define VYR_FRD_PRINT(...)                                \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

bool IsNegligible(double length) { return length + 1.0 == 1.0; }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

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

void PlaceWorkPoint(VyrQel2DPointOnSupport* point, const VyrMathVector& xyz)
{
  point->SetCoordinates(xyz.Data());
  point->LocateOnSupport(nullptr, 0);
}

// The use of an edge whose contour belongs to the domain.
VyrQelTopEdgeUse* UseInDomain(VyrQelTopEdge* edge, const VyrQelTopDomain* domain)
{
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (use->GetContour() && use->GetContour()->GetDomain() == domain)
      return use;
  return nullptr;
}

// Releases the path pieces on every way out.
struct Pieces
{
  std::vector<VyrQelTessCurve*> curves;
  ~Pieces()
  {
    for (VyrQelTessCurve* curve : curves)
      if (curve)
        curve->Release();
  }
  bool Add(const VyrQel2DPointOnSupport* from, const VyrQel2DPointOnSupport* to)
  {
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
  VyrQelTopFilletRulesData* previous = inChain ? _LastData : nullptr;
  auto* record = new VyrQelTopFilletRulesData(this, previous, status);
  const auto tag = static_cast<std::uint32_t>(++_DataTagCounter);
  if (FAILED(record->Initialize(startSideAbscissa, endSideAbscissa, startEdge, startEdgeAbscissa, endEdge,
                                endEdgeAbscissa, lateralSide, startPoint, endPoint, path, tag)))
  {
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

HRESULT VyrQelTopFilletRulesDataManager::MoveAfter(VyrQelTopFilletRulesData* record, VyrQelTopFilletRulesData* after)
{
  if (!record || !after)
    return E_FAIL;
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
  if (_Shape == Shape::Triangle)
    path = _FirstLateralCurve ? _FirstLateralCurve : _SecondLateralCurve;
  else
  {
    const auto pointAt = [](const VyrQelTessCurve* curve, int index) {
      double xyz[3] = {0.0, 0.0, 0.0};
      curve->GetCoordinatesAt(index, xyz);
      return VyrMathVector(xyz);
    };
    if (_FirstLateralCurve && _FirstLateralCurve->GetNumberOfPoints() > 0 &&
        (pointAt(_FirstLateralCurve, 0) - start.xyz).Norm() < kCurveEndTolerance)
      path = _FirstLateralCurve;
    else if (_SecondLateralCurve && _SecondLateralCurve->GetNumberOfPoints() > 0 &&
             (pointAt(_SecondLateralCurve, _SecondLateralCurve->GetNumberOfPoints() - 1) - end.xyz).Norm() <
                 kCurveEndTolerance)
      path = _SecondLateralCurve;
  }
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
  path->Release();
  return record;
}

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
  if (FAILED(startUse->GetMatDirOnTess(startEdgeAbscissa, kMaterialSpan * startEdge->GetLengthOnTess(),
                                       startDirection, nullptr)) ||
      FAILED(endUse->GetMatDirOnTess(endEdgeAbscissa, kMaterialSpan * endEdge->GetLengthOnTess(), endDirection,
                                     nullptr)))
    return nullptr;
  const auto displaced = [](const VyrQel2DPointOnSupport* from, const double direction[3], double distance) {
    std::unique_ptr<VyrQel2DPointOnSupport> moved(static_cast<VyrQel2DPointOnSupport*>(from->Clone()));
    moved->Displace(direction, distance, nullptr, VyrQelPointOnSupport::Geodesic);
    return moved;
  };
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
  struct LocatorScope
  {
    VyrQelTopFilletRulesDataManager& manager;
    ~LocatorScope() { manager._StartSideLocator = manager._EndSideLocator = nullptr; }
  } scope{*this};
  _StartSideLocator = &startLocator;
  _EndSideLocator = &endLocator;

  const int estimate = _NbInternalEvaluations;
  const double startStep = startSideLength / (estimate + 1);
  const double endStep = endSideLength / (estimate + 1);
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
    if (startSideClosed)
    {
      if (start < 0.0)
        start += startSideLength;
      else if (start > startSideLength)
        start -= startSideLength;
    }
    double moved = direction > 0.0 ? start - previousStart : previousStart - start;
    // Where the abscissa wrapped round a closed side, the move is still one step forwards.
    if (startSideClosed && moved < 0.0)
      moved += startSideLength;
    else if (startSideClosed && moved > startSideLength)
      moved -= startSideLength;
    travelled += moved;
    if (travelled >= kTravelledRatio * startSideLength)
      break;

    end += endStep;
    if (end > endSideLength || end < 0.0)
      break;

    if (!projection)
    {
      ComputeNewAbscissa(start, end);
      if (start < 0.0 || start > startSideLength || end < 0.0 || end > endSideLength)
        break;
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
    previousStart = start;
    previousEnd = end;
  }

  if (attempted != estimate)
  {
    if (VyrQelTopPrint::Get())
      VYR_FRD_PRINT("Number of internal sampling points different from estimation of %d to %d in domain %u\n",
                    estimate, attempted, _Domain->GetTag());
    _NbInternalEvaluations = attempted;
  }
  return S_OK;
}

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
  startSideAbscissa = (startSideAbscissa + projectedStart) / 2.0;
  endSideAbscissa = (endSideAbscissa + projectedEnd) / 2.0;
  return S_OK;
}

// ---- Cleaning of the chain ends ----

namespace
{

// The smaller positive angle in degrees between a path's end tangent and its side's tangent just
// before and after the point; -1 when neither is positive.
double AngleWithSide(const VyrQelTopWire* side, double sideAbscissa, const VyrMathVector& pathTangent, double offset)
{
  double smallest = -1.0;
  for (const double delta : {-offset, offset})
  {
    double tangent[3] = {0.0, 0.0, 0.0};
    if (FAILED(side->GetTangent(sideAbscissa, delta, tangent)))
      continue;
    const double angle = Degrees(std::acos(std::clamp(pathTangent * VyrMathVector(tangent), -1.0, 1.0)));
    if (angle > 0.0 && (smallest < 0.0 || angle < smallest))
      smallest = angle;
  }
  return smallest;
}

// One pass of the cleaning, from one end of the chain inwards: the tests that say whether a record
// at that end is degenerate.
class ChainEndPass  // unnamed namespace: a pass of VyrQelTopFilletRulesDataManager::CleanFilletRulesDataSampling
{
public:
  enum class Verdict
  {
    Keep,
    Remove,
    Undecided,  // the pass ends without deciding
  };

  ChainEndPass(VyrQelTopFilletRulesDataManager& manager, int pass, VyrQelTopVertex* corner,
               VyrQelTopFilletRulesData* first)
      : _Manager(manager), _Pass(pass), _Corner(corner), _First(first), _Size(manager.GetMinSize()),
        _Shape(manager.GetShape()), _Verbose(manager.GetVerboseFlag())
  {
    double deviation = 0.0;
    manager.GetAngleDeviation(deviation, _Distortion);
    if (_Shape == Shape::Triangle && corner)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      corner->GetCurrentCoor(xyz);
      _CornerAt = VyrMathVector(xyz);
    }
  }

  Verdict Judge(VyrQelTopFilletRulesData* record)
  {
    if (IsTooNarrow(record))
      return Verdict::Remove;
    if (_Shape == Shape::Triangle && _Corner)
      return IsNearCorner(record) ? Verdict::Remove : JudgeByAngles(record);
    if (_Shape == Shape::Quadrangle && !record->HasStatus(Data::FilletRulesDataExtremityEval))
      return IsNearFirst(record) ? Verdict::Remove : JudgeByAngles(record);
    return JudgeByAngles(record);
  }

private:
  using Data = VyrQelTopFilletRulesData;

  bool IsTooNarrow(Data* record) const
  {
    if (!(record->GetWidth() < _Size))
      return false;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test1 delete FilletRulesData Tag=%u\n", record->GetTag());
    return true;
  }

  // The middle of the path falls on the triangle's corner.
  bool IsNearCorner(Data* record) const
  {
    int segment = 0;
    double xyz[3] = {0.0, 0.0, 0.0};
    record->GetPath()->GetCoorOnTess(record->GetPathLength() / 2.0, segment, xyz);
    if (!((VyrMathVector(xyz) - _CornerAt).Norm() < _Size))
      return false;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test2 delete FilletRulesData Tag=%u\n", record->GetTag());
    return true;
  }

  // The record lies on top of the pass's first record.
  bool IsNearFirst(Data* record) const
  {
    double startDistance = -1.0;
    double endDistance = -1.0;
    record->GetDistances(_First, startDistance, endDistance, true);
    const double nearest = std::min(startDistance, endDistance);
    if (!(nearest >= 0.0 && nearest < _Size))
      return false;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test3 delete FilletRulesData Tag=%u\n", record->GetTag());
    return true;
  }

  // How squarely the path leaves its two sides.
  Verdict JudgeByAngles(Data* record) const
  {
    VyrQelTessCurve* path = record->GetPath();
    double startTangent[3] = {0.0, 0.0, 0.0};
    double endTangent[3] = {0.0, 0.0, 0.0};
    if (FAILED(path->GetTangent(0.0, startTangent, _Size, 0)) ||
        FAILED(path->GetTangent(record->GetPathLength(), endTangent, _Size, 0)))
      return Verdict::Undecided;
    const double a0 =
        AngleWithSide(_Manager.GetStartSide(), record->GetStartSideAbscissa(), VyrMathVector(startTangent), _Size);
    const double a1 =
        AngleWithSide(_Manager.GetEndSide(), record->GetEndSideAbscissa(), -VyrMathVector(endTangent), _Size);
    if (!(a0 > 0.0) || !(a1 > 0.0))
      return Verdict::Undecided;
    bool remove = false;
    if (record->HasStatus(Data::FilletRulesDataExtremityEval))
    {
      const double low = (90.0 - _Distortion) * kLowerSlack;
      const double high = (90.0 + _Distortion) * kUpperSlack;
      remove = a0 < low || a1 < low || a0 > high || a1 > high;
    }
    else
      remove = a0 < kSmoothAngle || a1 < kSmoothAngle;
    if (remove && _Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test4 Tag=%u, Domain=%u, Extremity=%d, minAngle[0] =%f, "
                    "minAngle[1]=%f\n",
                    record->GetTag(), _Manager.GetTopDomain()->GetTag(), _Pass, a0, a1);
    return remove ? Verdict::Remove : Verdict::Keep;
  }

  VyrQelTopFilletRulesDataManager& _Manager;
  int _Pass;
  VyrQelTopVertex* _Corner;
  Data* _First;
  double _Size;
  Shape _Shape;
  int _Verbose;
  double _Distortion = 0.0;
  VyrMathVector _CornerAt;
};

}  // namespace

void VyrQelTopFilletRulesDataManager::CleanFilletRulesDataSampling(bool skipExtremities,
                                                                  VyrQelTopWire* firstLateralSide,
                                                                  VyrQelTopWire* lastLateralSide,
                                                                  VyrQelTopVertex* firstCorner,
                                                                  VyrQelTopVertex* lastCorner)
{
  if (!_StartSide || !_EndSide || !_Domain || _Shape == Shape::Annulus || !_FirstData || !(_MaxDistortionAngle > 0.0))
    return;
  if ((firstLateralSide && firstCorner) || (lastLateralSide && lastCorner))
  {
    VYR_QEL_LOG_ERROR("Inconsistant fillet boundaries", E_FAIL);
    return;
  }
  using Data = VyrQelTopFilletRulesData;
  VyrQelTopFilletRulesData* head = _FirstData;
  VyrQelTopFilletRulesData* tail = _LastData;
  if (skipExtremities)
  {
    if (head && head->HasStatus(Data::FilletRulesDataExtremityEval))
      head = head->GetNext();
    if (tail && tail->HasStatus(Data::FilletRulesDataExtremityEval))
      tail = tail->GetPrev();
    if (!head || !tail)
      return;
  }

  // Pass 0 walks in from the head, pass 1 from the tail; each ends at the first record kept.
  int removed = 0;
  for (int pass = 0; pass < 2; ++pass)
  {
    VyrQelTopVertex* corner = pass == 0 ? firstCorner : lastCorner;
    VyrQelTopWire* lateral = pass == 0 ? firstLateralSide : lastLateralSide;
    if (_Shape == Shape::Triangle && !corner && !lateral)
      continue;
    VyrQelTopFilletRulesData* first = pass == 0 ? head : tail;
    ChainEndPass tests(*this, pass, corner, first);
    for (VyrQelTopFilletRulesData* record = first; record; record = pass == 0 ? record->GetNext() : record->GetPrev())
    {
      if (!record->GetPath())
        break;
      const ChainEndPass::Verdict verdict = tests.Judge(record);
      if (verdict == ChainEndPass::Verdict::Undecided)
        break;
      if (verdict == ChainEndPass::Verdict::Keep)
      {
        if (!record->HasStatus(Data::FilletRulesDataExtremityEval))
          record->AddStatus(Data::FilletRulesDataLimitEval);
        break;
      }
      record->AddStatus(Data::FilletRulesDataToRemove);
      ++removed;
    }
  }

  for (VyrQelTopFilletRulesData* record = _FirstData; record;)
  {
    VyrQelTopFilletRulesData* next = record->GetNext();
    if (record->HasStatus(Data::FilletRulesDataToRemove))
      RemoveInChain(record, true);
    record = next;
  }
  if (_Verbose >= 1)
    VYR_FRD_PRINT("Number of filletRulesData suppressed in domain %u: %d\n", _Domain->GetTag(), removed);
}

// ---- Debug displays ----

HRESULT VyrQelTopFilletRulesDataManager::KeepSampling()
{
  if (!_FirstData)
    return E_FAIL;
  if (_VisStatus == -1 || !_Visu)
    return S_OK;
  double shortest = -1.0;
  for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    if (shortest < 0.0 || record->GetPathLength() < shortest)
      shortest = record->GetPathLength();
  int m = _MeshSize > 0.0 ? static_cast<int>(std::lround(shortest / _MeshSize)) : 0;
  double fraction = 1.0 / (m + 1);
  if (m < 3)
  {
    m = 3;
    fraction = 0.25;
  }
  for (int k = 1; k <= m; ++k)
  {
    bool have = false;
    VyrMathVector previous;
    for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    {
      if (!record->GetPath())
        continue;
      int segment = 0;
      double xyz[3] = {0.0, 0.0, 0.0};
      record->GetPath()->GetCoorOnTess(record->GetPathLength() * k * fraction, segment, xyz);
      const VyrMathVector at(xyz);
      if (have)
        _Visu->DrawLine(previous.Data(), at.Data(), VyrIQelTopologyVisuDebug::Debug, 1);
      previous = at;
      have = true;
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFilletRulesDataManager::PartitionByCurveCurvature()
{
  if (!_StartSide || !_EndSide)
    return E_FAIL;
  int count = 0;
  double* radii = nullptr;
  double* points = nullptr;
  const HRESULT read = _StartSide->GetRadii(count, radii, points);
  const std::unique_ptr<double[]> ownRadii(radii);
  const std::unique_ptr<double[]> ownPoints(points);
  if (FAILED(read) || !_Visu || !radii || !points)
    return read;
  char text[64];
  for (int i = 0; i < count; ++i)
  {
    if (radii[i] >= kShownRadius)
      continue;
    std::snprintf(text, sizeof text, "%.4f", radii[i]);
    _Visu->DrawText(points + 3 * i, text, VyrIQelTopologyVisuDebug::Debug, VyrIQelTopologyVisuDebug::TopLeft);
  }
  return S_OK;
}

void VyrQelTopFilletRulesDataManager::VisualizeAll()
{
  if (_VisStatus < 0)
    return;
  for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    record->Visualize(_VisStatus, 2, record->GetStartSideAbscissa(), record->GetEndSideAbscissa(), _Bag);
}

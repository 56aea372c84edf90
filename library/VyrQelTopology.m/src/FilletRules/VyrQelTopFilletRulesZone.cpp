// A rule zone of a fillet domain: its kind, its ranges, the four points that close it on the
// domain, its lateral curves and its internal point.

#include "VyrQelTopFilletRulesZone.h"

#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFilletRulesData.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
using Data = VyrQelTopFilletRulesData;
using Manager = VyrQelTopFilletRulesDataManager;

constexpr double kTinyLength = 2.220446049250313e-16;
constexpr double kEdgeEndRatio = 0.001;      // of the edge length: a record end at a vertex
constexpr double kMinSizeEndRatio = 0.01;    // of the minimum mesh size, likewise
constexpr unsigned kHoldingVertex = 0x1 | 0x2;  // the status bits of a vertex that may hold a point
constexpr double kInfiniteBound = 1e8;       // a dumped bound above this reads "Infinity"
constexpr int kVisFailedZone = 35;

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...)
{
  // The channel is tested before the arguments are formatted, so an inactive trace does no work.
  VyrTrace* channel = VyrQelTraceServices::_Print;
  if (!channel || !channel->IsActive())
    return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  channel->TraPut(text);
}

// Turns a position counted from 0 into the array's count from 1. A position out of range gives
// null, so callers can ask for the first and last record and test the result.
Data* RecordAt(const VyrQelArrayOfPtr& records, int index)
{
  return index >= 0 && index < records.Size() ? static_cast<Data*>(records[index + 1]) : nullptr;
}

bool InvertedTessFix()
{
  // The switch object is built once, at the first call, while its state is asked at each call.
  static const VyrSwitch fix("VyrQelInvertedTessFix");
  return fix.IsOn();
}

// A new curve on the support carrying the path, reversed when the switch asks it and the point
// lies nearer to the path's end than to its start.
VyrQelTessGeometryCurve* CurveOfPath(VyrQelTessSupport* support, VyrQelTessCurve* path, const VyrQelPointOnSupport* near)
{
  if (!support || !path)
    return nullptr;
  // The path itself is carried unless a reversed copy replaces it, so the caller's curve is not
  // turned around.
  VyrQelTessCurve* carried = path;
  VyrQelTessCurve* reversed = nullptr;
  if (InvertedTessFix() && near && path->GetNumberOfPoints() > 0)
  {
    double first[3];
    double last[3];
    path->GetCoordinatesAt(0, first);
    path->GetCoordinatesAt(path->GetNumberOfPoints() - 1, last);
    const VyrMathVector point(near->GetCoordinates());
    // Only a strictly nearer end turns the path: at 3 from the first point and 1 from the last it
    // is reversed, at equal distances it is kept.
    if ((point - VyrMathVector(first)).Norm() > (point - VyrMathVector(last)).Norm())
    {
      const int orientation = -1;
      // The copy is made from this single path, taken with orientation -1.
      reversed = new VyrQelTessCurve(1, &path, &orientation);
      carried = reversed;
    }
  }
  auto* curve = new VyrQelTessGeometryCurve(support);
  curve->SetTessCurve(carried);
  // Gives up this function's own reference to the copy once the curve has been given it. The path
  // passed in belongs to the caller and is not released.
  if (reversed)
    reversed->Release();
  return curve;
}
}  // namespace

// The order matters to callers that unpack the values into an array of six, as CheckZones does: it
// takes element 0 as the minimum width.
void VyrQelTopFilletRulesZone::GetGeomInfos(double& minWidth, double& maxWidth, double& minRadius, double& maxRadius,
                                            double& minAngle, double& maxAngle) const
{
  minWidth = _MinWidth;
  maxWidth = _MaxWidth;
  minRadius = _MinRadius;
  maxRadius = _MaxRadius;
  minAngle = _MinAngle;
  maxAngle = _MaxAngle;
}

// Hands out the pointers, not copies of the points. The zone deletes a point when it computes that
// slot again, so the pointers are good until then.
void VyrQelTopFilletRulesZone::GetBoundaryPoints(std::array<VyrQelPointOnSupport*, 4>& points,
                                                 std::array<VyrQelTopologicalObject*, 4>& objects) const
{
  points = _BoundaryPoints;
  objects = _BoundaryObjects;
}

void VyrQelTopFilletRulesZone::GetLateralBoundaryCurves(std::array<VyrQelTessGeometryCurve*, 2>& curves) const
{
  curves = _LateralCurves;
}

// Forgets the points without deleting them, so that points taken over through GetBoundaryPoints
// are not deleted by a later computation of the zone. Call it only when someone else owns them;
// the objects and the curves stay in place.
void VyrQelTopFilletRulesZone::Clean() { _BoundaryPoints.fill(nullptr); }

// Without a manager the arguments keep their values, so callers set them to 0 and false
// beforehand.
void VyrQelTopFilletRulesZone::GetNumberOfLayers(int& numberOfLayers, bool& minimum) const
{
  if (!_Manager)
    return;
  _Manager->GetFilletRuleNumberOfLayers(_RuleNumber, numberOfLayers, minimum);
}

// Two zones touch when they share an end record, compared by address in all four pairings. Zones
// with records 1 to 4 and 4 to 7 touch; zones 1 to 4 and 5 to 7 do not, however near they lie.
bool VyrQelTopFilletRulesZone::AreContiguous(const VyrQelTopFilletRulesZone* other) const
{
  if (!other || _Records.Size() < 2 || other->_Records.Size() < 2)
    return false;
  const Data* ends[2] = {RecordAt(_Records, 0), RecordAt(_Records, _Records.Size() - 1)};
  const Data* otherEnds[2] = {RecordAt(other->_Records, 0), RecordAt(other->_Records, other->_Records.Size() - 1)};
  for (const Data* end : ends)
    for (const Data* otherEnd : otherEnds)
      if (end && end == otherEnd)
        return true;
  return false;
}

// Copies the records and settles the kind of the zone, from which Compute chooses its way. It must
// succeed before anything else is called; CreateFilletZone deletes the zone when it fails.
HRESULT VyrQelTopFilletRulesZone::Initialize(int ruleNumber, double minWidth, double maxWidth,
                                             const VyrQelArrayOfPtr& records)
{
  if (!_Manager)
    return VYR_FAIL("the zone has no manager");
  _MinWidth = minWidth;
  _MaxWidth = maxWidth;
  _RuleNumber = ruleNumber;
  for (int i = 1; i <= records.Size(); ++i)
    _Records.Append(records[i]);
  if (_Records.Size() < 2)
  {
    Trace("Fail to create zone: Less than two FilletRulesData");
    // With exactly one record, a verbosity of 2 or more also draws the manager's state before the
    // failure is returned.
    if (_Records.Size() == 1 && _Manager->_Verbose >= 2)
    {
      _Manager->SetVisStatus(kVisFailedZone);
      _Manager->VisualizeAll();
    }
    return VYR_FAIL("the zone has fewer than two records");
  }
  Data* chainFirst = _Manager->GetFirstFilletRulesData();
  Data* chainLast = _Manager->GetLastFilletRulesData();
  if (!chainFirst || !chainLast)
    return VYR_FAIL("the manager's chain of records has no first or last record");
  Data* first = RecordAt(_Records, 0);
  Data* last = RecordAt(_Records, _Records.Size() - 1);
  // The two ends become opposite borders of the zone, so they must be different records.
  if (!first || !last || first == last)
  {
    Trace("Invalid NULL filletRulesData for extremity zone");
    if (_Manager->_Verbose >= 2)
      VYR_QEL_LOG_ERROR("Invalid NULL filletRulesData for zone", E_FAIL);
    return VYR_FAIL("the zone's end records are missing or the same");
  }
  // The records are tied to the zone only after the last check, so a zone that is refused leaves
  // no record pointing to it.
  for (int i = 0; i < _Records.Size(); ++i)
    if (Data* record = RecordAt(_Records, i))
      record->SetZone(this);
  // Being first or last in the chain is not enough: the record must also be marked as an extremity
  // of the domain. A run over a whole chain whose end records lack that mark is therefore an
  // internal zone.
  const bool atFirst = first == chainFirst && first->HasStatus(Data::FilletRulesDataExtremityEval);
  const bool atLast = last == chainLast && last->HasStatus(Data::FilletRulesDataExtremityEval);
  if (atFirst && atLast)
    _Status = FilletRulesZoneFullDomain;
  else if (atFirst)
    _Status = FilletRulesZoneFirstExtremity;
  else if (atLast)
    _Status = FilletRulesZoneLastExtremity;
  else
    _Status = FilletRulesZoneInternal;
  return S_OK;
}

// Measures the radii and angles, builds the boundary for the zone's kind, then finds the internal
// point. The width range is not measured again: it stays as given to Initialize, where BuildZones
// may have snapped it.
HRESULT VyrQelTopFilletRulesZone::Compute()
{
  // The minimum mesh size is needed by EndPoint, whose tolerance is a share of it.
  if (!_Manager || _Records.Size() < 2 || _Manager->GetMinSize() < 0.0)
    return VYR_FAIL("the zone lacks its manager or two records, or the minimum size is unset");
  Data* first = RecordAt(_Records, 0);
  Data* last = RecordAt(_Records, _Records.Size() - 1);
  if (!first || !last || first == last)
    return VYR_FAIL("the zone's end records are missing or the same");
  double mean = 0.0;
  double deviation = 0.0;
  // Both bounds come from the records' minimum radii, so _MaxRadius is the largest of those
  // minima.
  VYR_TRY(_Manager->StatOnValues(Data::StatType::MinRadius, _Records, _MinRadius, _MaxRadius, mean, deviation));
  VYR_TRY(_Manager->StatOnValues(Data::StatType::Angle, _Records, _MinAngle, _MaxAngle, mean, deviation));

  // Starts as a failure, so a zone without any of the four kinds does not pass.
  HRESULT computed = E_FAIL;
  if (HasStatus(FilletRulesZoneFullDomain))
  {
    if (_Manager->_Verbose >= 1)
      Trace("All domain in one rule");
    // The ranges just measured are handed on unchanged; CreateDomainZone instead calls this method
    // directly with ranges of its own.
    computed = ComputeDomainZone(_MinRadius, _MaxRadius, _MinAngle, _MaxAngle);
    if (FAILED(computed))
    {
      if (_Manager->_Verbose >= 2)
        VYR_QEL_LOG_ERROR("All domain in one rule", E_FAIL);
      return VYR_FAIL("the zone over the whole domain could not be computed");
    }
  }
  else if (HasStatus(FilletRulesZoneFirstExtremity) || HasStatus(FilletRulesZoneLastExtremity))
    computed = ComputeDomainExtremityZone(first, last);
  else if (HasStatus(FilletRulesZoneInternal))
    computed = ComputeInternalZone(first, last);
  VYR_TRY(computed);

  // ComputeDomainZone has already found the point for a zone over the whole domain, so the search
  // is then skipped. A point left from an earlier computation is also kept.
  if (!_InternalPoint)
  {
    _InternalPoint = _Manager->GetInternalPoint(_Records);
    if (!_InternalPoint)
    {
      Trace("Failed to identify internal point in zone");
      if (_Manager->_Verbose >= 2)
        VYR_QEL_LOG_ERROR("Failed to identify internal point in zone", E_FAIL);
      return VYR_FAIL("no internal point of the zone is found");
    }
  }
  return S_OK;
}

// Closes the zone on the corners of the domain instead of on its end records. The radius and angle
// ranges are taken from the caller, while the width range and the records stay as Initialize set
// them.
HRESULT VyrQelTopFilletRulesZone::ComputeDomainZone(double minRadius, double maxRadius, double minAngle,
                                                    double maxAngle)
{
  if (!_Manager || !_Manager->GetTessSupport())
    return VYR_FAIL("the zone lacks its manager or support");
  _MinRadius = minRadius;
  _MaxRadius = maxRadius;
  _MinAngle = minAngle;
  _MaxAngle = maxAngle;
  const VyrQelMapOfTopologicalObject& corners = _Manager->GetMapOfCorners();
  // Point i is the i-th corner of the map, up to four. With fewer corners, the remaining slots
  // keep what they held.
  for (int i = 0; i < std::min(corners.GetCount(), 4); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* side = nullptr;
    corners.GetElement(i, key, side);
    auto* vertex = const_cast<VyrQelTopVertex*>(dynamic_cast<const VyrQelTopVertex*>(key));
    if (!vertex)
      return VYR_FAIL("a corner is not a vertex");
    auto* point = new VyrQelTop0DPointOnSupport(vertex, _Manager->GetTessSupport());
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    point->SetCoordinates(xyz);
    // The zone owns its boundary points, so the old one is deleted before its slot is filled.
    // Deleting a null slot does nothing.
    delete _BoundaryPoints[static_cast<std::size_t>(i)];
    _BoundaryPoints[static_cast<std::size_t>(i)] = point;
    _BoundaryObjects[static_cast<std::size_t>(i)] = vertex;
  }
  // The corners bound the whole domain, so no lateral curve is needed. The old ones are released,
  // as they are counted references, and cleared so that they cannot be released twice.
  for (VyrQelTessGeometryCurve*& curve : _LateralCurves)
    if (curve)
    {
      curve->Release();
      curve = nullptr;
    }
  if (!_InternalPoint)
  {
    _InternalPoint = _Manager->GetInternalPoint(_Records);
    if (!_InternalPoint)
    {
      Trace("Failed to identify internal point in zone");
      if (_Manager->_Verbose >= 2)
        VYR_QEL_LOG_ERROR("Failed to identify internal point in zone", E_FAIL);
      return VYR_FAIL("no internal point of the zone is found");
    }
  }
  return S_OK;
}

namespace
{
// The boundary point of a record end on an edge: on the edge's end vertex when the record ends
// within a small distance of a vertex that may hold it, else on the edge at the record's abscissa.
VyrQelPointOnSupport* EndPoint(const Manager& manager, VyrQelTopEdge* edge, double abscissa,
                               const VyrQel2DPointOnSupport* location, VyrQelTopologicalObject*& object)
{
  // The object is cleared first, so a missing edge gives neither a point nor an object. Otherwise
  // the caller receives a new point to own, together with the vertex or edge it lies on.
  object = nullptr;
  if (!edge)
    return nullptr;
  // The vertex test is left out for a closed edge, whose point is placed by its abscissa.
  if (!edge->IsLoop())
  {
    const double length = edge->GetLengthOnTess();
    // The smaller share wins. An edge of 50 with a minimum size of 2 gives min(0.05, 0.02) = 0.02,
    // so abscissa 0.01 takes the start vertex, 49.99 the end vertex, and 0.03 stays on the edge.
    const double tolerance = std::min(length * kEdgeEndRatio, manager.GetMinSize() * kMinSizeEndRatio);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    VyrQelTopVertex* candidate = abscissa < tolerance ? start : abscissa > length - tolerance ? end : nullptr;
    // Both status bits must be set; with one missing, the point goes on the edge even at its very
    // end.
    if (candidate && (static_cast<unsigned>(candidate->GetStatus()) & kHoldingVertex) == kHoldingVertex)
    {
      auto* point = new VyrQelTop0DPointOnSupport(candidate, manager.GetTessSupport());
      double xyz[3];
      candidate->GetCurrentCoor(xyz);
      point->SetCoordinates(xyz);
      object = candidate;
      return point;
    }
  }
  object = edge;
  return new VyrQelTop1DPointOnSupport(edge, abscissa, location);
}
}  // namespace

// Builds a zone that reaches one extremity of the domain. Points 2 and 3 are the corners of the
// lateral side there, points 0 and 1 the ends of the opposite record, and curve 1 is the path of
// that record.
HRESULT VyrQelTopFilletRulesZone::ComputeDomainExtremityZone(VyrQelTopFilletRulesData* first,
                                                             VyrQelTopFilletRulesData* last)
{
  if (!_Manager || !first || !last || !_Manager->GetTessSupport() || first == last)
    return VYR_FAIL("the extremity zone lacks its manager, support or distinct end records");
  if (!HasStatus(FilletRulesZoneFirstExtremity) && !HasStatus(FilletRulesZoneLastExtremity))
    return VYR_QEL_LOG_ERROR("Invalid extremity zone", E_FAIL);
  VyrQelTopWire* startSide = _Manager->GetStartSide();
  VyrQelTopWire* endSide = _Manager->GetEndSide();
  const VyrQelMapOfTopologicalObject& corners = _Manager->GetMapOfCorners();
  if (corners.GetCount() == 0 || !startSide || !endSide)
    return VYR_FAIL("the domain has no corners, or lacks its start or end side");
  // When both sides are closed and the shape is not an annulus, the corners are read in two pairs:
  // the first extremity searches from index 0, the last one from index 2.
  const bool loopDomain =
      startSide->IsLoop() && endSide->IsLoop() && _Manager->GetShape() != Manager::Shape::Annulus;
  const bool atFirst = HasStatus(FilletRulesZoneFirstExtremity);
  // The record on the extremity gives the lateral side and its corners; the inner one is where the
  // zone is cut off from the rest of the domain.
  Data* extremity = atFirst ? first : last;
  Data* inner = atFirst ? last : first;

  VyrQelTopWire* lateral = extremity->GetLateralSide();
  VyrQelTopVertex* lateralStart = nullptr;
  VyrQelTopVertex* lateralEnd = nullptr;
  if (lateral)
    lateral->GetCurrentVertices(lateralStart, lateralEnd);
  // Without both end vertices of the lateral side, no corner could be recognized below.
  if (!lateral || !lateralStart || !lateralEnd)
  {
    Trace("lateralSide extremity not found in extremity zone");
    return VYR_QEL_LOG_ERROR("lateralSide extremity not found in extremity zone", E_FAIL);
  }

  // The two corners of the lateral side, read no further than the map holds. A corner the map lacks
  // leaves its boundary point out: the feature made of the zone then has fewer points.
  const int from = !atFirst && loopDomain ? 2 : 0;
  // The last index is 3 at most: a map of two corners is read up to 1, one of six up to 3.
  const int to = std::min(3, corners.GetCount() - 1);
  int found = 0;
  const VyrQelTopWire* cornerSide = nullptr;
  for (int i = from; i <= to && found < 2; ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* side = nullptr;
    corners.GetElement(i, key, side);
    auto* vertex = const_cast<VyrQelTopVertex*>(dynamic_cast<const VyrQelTopVertex*>(key));
    // A corner counts when it is one of the two end vertices of the lateral side; the others
    // belong elsewhere on the domain.
    if (!vertex || (vertex != lateralStart && vertex != lateralEnd))
      continue;
    auto* point = new VyrQelTop0DPointOnSupport(vertex, _Manager->GetTessSupport());
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    point->SetCoordinates(xyz);
    // The corner met first in the map takes slot 2 and the next one slot 3, so the order in which
    // BuildZones filed the corners decides their places.
    const std::size_t slot = found == 0 ? 2 : 3;
    delete _BoundaryPoints[slot];
    _BoundaryPoints[slot] = point;
    _BoundaryObjects[slot] = vertex;
    // Remembers the main side of the corner in slot 2, which settles below which end of the inner
    // record becomes point 1.
    if (found == 0)
      cornerSide = static_cast<const VyrQelTopWire*>(side);
    ++found;
  }

  VyrQelTopologicalObject* startObject = nullptr;
  VyrQelTopologicalObject* endObject = nullptr;
  VyrQelPointOnSupport* startPoint =
      EndPoint(*_Manager, inner->GetStartEdge(), inner->GetStartEdgeAbscissa(), inner->GetStartPoint(), startObject);
  VyrQelPointOnSupport* endPoint =
      EndPoint(*_Manager, inner->GetEndEdge(), inner->GetEndEdgeAbscissa(), inner->GetEndPoint(), endObject);
  // Point 1 lies on the main side of point 2, so that the four follow each other around the zone.
  const bool cornerOnStart = cornerSide == startSide;
  // With corner 2 on the start side, point 1 is the inner record's start and point 0 its end.
  // Otherwise, also when no corner was found, point 0 is the start and point 1 the end.
  delete _BoundaryPoints[0];
  delete _BoundaryPoints[1];
  _BoundaryPoints[0] = cornerOnStart ? endPoint : startPoint;
  _BoundaryObjects[0] = cornerOnStart ? endObject : startObject;
  _BoundaryPoints[1] = cornerOnStart ? startPoint : endPoint;
  _BoundaryObjects[1] = cornerOnStart ? startObject : endObject;
  // The test comes after both points are stored, so when one is missing the other already belongs
  // to the zone and is not lost.
  if (!startPoint || !endPoint)
    return VYR_FAIL("an end of the extremity zone gives no boundary point");

  for (VyrQelTessGeometryCurve*& curve : _LateralCurves)
    if (curve)
    {
      curve->Release();
      curve = nullptr;
    }
  // Slot 0 stays empty, since on the extremity the zone is closed by the domain's own lateral
  // side. Point 0 is the place from which the path should start when it may be reversed.
  _LateralCurves[1] = CurveOfPath(_Manager->GetTessSupport(), inner->GetPath(), _BoundaryPoints[0]);
  return _LateralCurves[1] ? S_OK : E_FAIL;
}

// Builds a zone cut off at both ends. Each end record gives two boundary points, one per main
// side, and its path as a lateral curve.
HRESULT VyrQelTopFilletRulesZone::ComputeInternalZone(VyrQelTopFilletRulesData* first,
                                                      VyrQelTopFilletRulesData* last)
{
  if (!_Manager || !first || !last || !_Manager->GetTessSupport() || first == last ||
      !HasStatus(FilletRulesZoneInternal))
    return VYR_FAIL("the internal zone lacks its manager, support or distinct end records");
  // Only the first record is tested, and one of the three marks is enough.
  if (!first->HasStatus(Data::FilletRulesDataInterpolateEval) && !first->HasStatus(Data::FilletRulesDataInternalEval) &&
      !first->HasStatus(Data::FilletRulesDataLoopEval))
  {
    Trace(">>>>>>>>>>>>>>>>>>>>>> Invalid configuration2");
    if (_Manager->_Verbose >= 2)
    {
      first->Dump();
      last->Dump();
      VYR_QEL_LOG_ERROR("Invalid configuration2", E_FAIL);
    }
    return VYR_FAIL("the first record was evaluated neither by interpolation, inside nor on a loop");
  }
  VyrQelTopWire* startSide = _Manager->GetStartSide();
  if (!startSide || !_Manager->GetEndSide())
    return VYR_FAIL("the domain lacks its start or end side");

  // A runs before B along the start side, in the domain's sense.
  const int orientation = startSide->GetOrientInDomain(_Manager->GetTopDomain());
  // With orientation 1, a first record at abscissa 8 and a last at 3, the sense is -1 and A is the
  // last record, the one at 3. With orientation -1 the product turns positive and A is the first
  // record, at 8.
  const int sense = first->GetStartSideAbscissa() > last->GetStartSideAbscissa() ? -1 : 1;
  Data* a = orientation * sense > 0 ? first : last;
  Data* b = a == first ? last : first;

  // The order walks around the zone: B from the start side to the end side, then A from the end
  // side back to the start side.
  const struct
  {
    Data* record;
    bool onStart;
  } ends[4] = {{b, true}, {b, false}, {a, false}, {a, true}};
  for (std::size_t i = 0; i < 4; ++i)
  {
    Data* record = ends[i].record;
    VyrQelTopologicalObject* object = nullptr;
    VyrQelPointOnSupport* point =
        ends[i].onStart
            ? EndPoint(*_Manager, record->GetStartEdge(), record->GetStartEdgeAbscissa(), record->GetStartPoint(), object)
            : EndPoint(*_Manager, record->GetEndEdge(), record->GetEndEdgeAbscissa(), record->GetEndPoint(), object);
    // The slot is refilled before the test, so a failure leaves it null rather than pointing to
    // the deleted point.
    delete _BoundaryPoints[i];
    _BoundaryPoints[i] = point;
    _BoundaryObjects[i] = object;
    if (!point)
      return VYR_FAIL("an end record gives no boundary point");
  }
  for (VyrQelTessGeometryCurve*& curve : _LateralCurves)
    if (curve)
    {
      curve->Release();
      curve = nullptr;
    }
  // Curve 0 goes with points 0 and 1 on B, curve 1 with points 2 and 3 on A. Passing points 0 and
  // 2 makes the curves follow the same turn around the zone when reversal is switched on;
  // otherwise each path keeps its own direction.
  _LateralCurves[0] = CurveOfPath(_Manager->GetTessSupport(), b->GetPath(), _BoundaryPoints[0]);
  _LateralCurves[1] = CurveOfPath(_Manager->GetTessSupport(), a->GetPath(), _BoundaryPoints[2]);
  return _LateralCurves[0] && _LateralCurves[1] ? S_OK : E_FAIL;
}

// Moves the two end records onto vertices that lie within the tolerance. It changes the records
// and not the zone's own points and curves, which are not rebuilt here. An end that cannot be
// moved is traced and does not make the call fail.
HRESULT VyrQelTopFilletRulesZone::UpdateBoundaries(double tolerance)
{
  if (!_Manager || tolerance <= 0.0)
    return VYR_FAIL("no manager, or the tolerance is not positive");
  // A zone over the whole domain ends at the domain's extremities, so there is nothing to move.
  if (HasStatus(FilletRulesZoneFullDomain))
    return S_OK;
  VyrQelTopDomain* domain = _Manager->GetTopDomain();
  if (_Records.Size() == 0 || !domain)
    return VYR_FAIL("the zone has no records, or the manager no domain");
  Data* first = RecordAt(_Records, 0);
  Data* last = RecordAt(_Records, _Records.Size() - 1);
  if (!first || !last || first == last)
    return VYR_FAIL("the zone's end records are missing or the same");
  for (Data* record : {first, last})
  {
    // A record on an extremity is tied to the domain's end and keeps its place.
    if (record->HasStatus(Data::FilletRulesDataExtremityEval))
      continue;
    const char* which = record == first ? "firstFilletRulesData" : "lastFilletRulesData";
    VyrQelTopVertex* startVertex = nullptr;
    VyrQelTopVertex* endVertex = nullptr;
    // The value -1 stands for a side on which no vertex was found.
    double startAbscissa = -1.0;
    double endAbscissa = -1.0;
    record->GetNearVertices(tolerance, startVertex, startAbscissa, endVertex, endAbscissa);
    if (!startVertex && !endVertex)
      continue;
    const unsigned startTag = startVertex ? startVertex->GetTag() : 0u;
    const unsigned endTag = endVertex ? endVertex->GetTag() : 0u;
    Trace("VyrQelTopFilletRulesZone::UpdateBoundaries: %s in domain: %u, vtxStartSide=%u, vtxEndSide=%u", which,
          domain->GetTag(), startTag, endTag);
    // The new path is evaluated with clones, so the record's own points are not touched if the
    // evaluation fails. The clones are freed at the end of each turn of the loop.
    std::unique_ptr<VyrQel2DPointOnSupport> startWork(
        record->GetStartPoint() ? static_cast<VyrQel2DPointOnSupport*>(record->GetStartPoint()->Clone()) : nullptr);
    std::unique_ptr<VyrQel2DPointOnSupport> endWork(
        record->GetEndPoint() ? static_cast<VyrQel2DPointOnSupport*>(record->GetEndPoint()->Clone()) : nullptr);
    // The path runs between the two vertices found: where one side has none near the record, its
    // abscissa is -1 and no path is made, so the record keeps its place.
    std::unique_ptr<Data> moved(_Manager->EvaluateInternalPath(startAbscissa, endAbscissa, false, startWork.get(),
                                                               endWork.get(), Data::FilletRulesDataInternalEval, false));
    if (!moved)
    {
      Trace("VyrQelTopFilletRulesZone::UpdateBoundaries: failed to build new tessCurve in domain: %u, "
            "vtxStartSide=%u, vtxEndSide=%u",
            domain->GetTag(), startTag, endTag);
      continue;
    }
    // The geometry is copied into the existing record instead of replacing it, so the chain and
    // the zones that point to it remain valid.
    if (SUCCEEDED(record->CopyGeomInfos(moved.get())))
    {
      Trace("VyrQelTopFilletRulesZone::UpdateBoundaries: TransfertGeomInfosTo to %s in domain: %u", which,
            domain->GetTag());
      if (record == first)
        first->Dump();
    }
  }
  return S_OK;
}

// Gives the length of the zone on each main side, measured between its end records. Both lengths
// are -1 when it fails early, a value that CheckZones relies on to treat the zone as too small.
HRESULT VyrQelTopFilletRulesZone::GetLength(double& startSideLength, double& endSideLength, bool byAbscissa)
{
  startSideLength = endSideLength = -1.0;
  if (!_Manager || !_Manager->GetStartSide() || !_Manager->GetEndSide() || _Records.Size() < 2)
    return VYR_FAIL("the zone lacks its manager, sides or two records");
  Data* first = RecordAt(_Records, 0);
  Data* last = RecordAt(_Records, _Records.Size() - 1);
  if (!first || !last || first == last)
    return VYR_FAIL("the zone's end records are missing or the same");
  first->GetDistances(last, startSideLength, endSideLength, byAbscissa);
  // The two records of a closed side's full zone lie at the same place, a whole turn apart.
  if (first->HasStatus(Data::FilletRulesDataExtremityEval) && last->HasStatus(Data::FilletRulesDataExtremityEval))
  {
    // On a closed side of length 30 the two extremity records are 0 apart, and the zone's length
    // becomes 30. The replacement needs both records on an extremity, so a short ordinary zone is
    // not taken for a full turn.
    if (startSideLength < kTinyLength && _Manager->GetStartSide()->IsLoop())
      startSideLength = _Manager->GetStartSide()->GetLength();
    if (endSideLength < kTinyLength && _Manager->GetEndSide()->IsLoop())
      endSideLength = _Manager->GetEndSide()->GetLength();
  }
  return startSideLength < 0.0 || endSideLength < 0.0 ? E_FAIL : S_OK;
}

// Writes the zone to the trace. Level 1 adds the opening and closing banners; other levels print
// the same body without them.
void VyrQelTopFilletRulesZone::Dump(int level)
{
  if (level == 1)
    Trace("\n============================ Begin dump of Fillet zone ============================\n");
  Trace("FilletRulesZone status:\n");
  if (HasStatus(FilletRulesZoneFirstExtremity))
    Trace("FilletRulesZone on first domain extremity\n");
  if (HasStatus(FilletRulesZoneLastExtremity))
    Trace("FilletRulesZone on last  domain extremity\n");
  if (HasStatus(FilletRulesZoneFullDomain))
    Trace("FilletRulesZone on full domain\n");
  if (HasStatus(FilletRulesZoneInternal))
    Trace("FilletRulesZone internal\n");
  Trace("Number of FilletRulesData in zone: %d\n", _Records.Size());
  if (_Records.Size() > 0)
  {
    if (_MaxWidth > kInfiniteBound)
      Trace("MinWidth=%8.3f, MaxWidth= Infinity\n", _MinWidth);
    else
      Trace("MinWidth =%8.3f, MaxWidth =%8.3f\n", _MinWidth, _MaxWidth);
    if (_MaxRadius > kInfiniteBound)
      Trace("MinRadius=%8.3f, MaxRadius= Infinity\n", _MinRadius);
    else
      Trace("MinRadius=%8.3f, MaxRadius=%8.3f\n", _MinRadius, _MaxRadius);
    Trace("MinAngle =%8.3f, MaxAngle =%8.3f\n", _MinAngle, _MaxAngle);
    Trace("Zone in rule number    =%2d\n", _RuleNumber);
    // The rule's own limits are read only for a number within the manager's list. They are printed
    // beside the zone's measured ranges so that the two can be compared.
    if (_Manager && _RuleNumber >= 0 && _RuleNumber < _Manager->GetNbFilletRules())
    {
      double min = 0.0;
      double max = 0.0;
      Trace("Rule characteristics:\n");
      _Manager->GetFilletRuleWidth(_RuleNumber, min, max);
      if (max > kInfiniteBound)
        Trace("%8.3f < Width  < Infinity\n", min);
      else
        Trace("%8.3f < Width  < %8.3f\n", min, max);
      _Manager->GetFilletRuleRadius(_RuleNumber, min, max);
      if (max > kInfiniteBound)
        Trace("%8.3f < Radius < Infinity\n", min);
      else
        Trace("%8.3f < Radius < %8.3f\n", min, max);
      int layers = 0;
      bool minimum = false;
      GetNumberOfLayers(layers, minimum);
      // Both formats take the same single integer, so either can be chosen with one argument list.
      Trace(minimum ? "NbLayers= %2d (Min.  number of layers)\n" : "NbLayers= %2d (Exact number of layers)\n", layers);
    }
  }
  for (std::size_t i = 0; i < 4; ++i)
  {
    const VyrQelPointOnSupport* point = _BoundaryPoints[i];
    const VyrQelTopologicalObject* object = _BoundaryObjects[i];
    // A slot is printed when it has both a point and an object: the tag comes from the object, the
    // coordinates from the point.
    if (!point || !object)
      continue;
    const double* xyz = point->GetCoordinates();
    const bool vertex = object->GetDimension() == VyrQelTopologicalDimension::Vertex;
    Trace(vertex ? "tagPt[%3d]=%8u (TopVertex), Coor[%3d]=%10.4f, %10.4f, %10.4f\n"
                 : "tagPt[%3d]=%8u (TopEdge  ), Coor[%3d]=%10.4f, %10.4f, %10.4f\n",
          static_cast<int>(i), object->GetTag(), static_cast<int>(i), xyz[0], xyz[1], xyz[2]);
  }
  Trace("Curve1 =%p, Curve2 =%p\n", static_cast<void*>(_LateralCurves[0]), static_cast<void*>(_LateralCurves[1]));
  if (_InternalPoint)
  {
    const double* xyz = _InternalPoint->GetCoordinates();
    Trace("InternalPoint=%10.4f, %10.4f, %10.4f\n", xyz[0], xyz[1], xyz[2]);
  }
  else
    Trace("None internal point defined in zone\n");
  if (level == 1)
    Trace("\n============================ End dump of Fillet zone ============================\n");
}

// Draws the zone through the manager's debug interface and does nothing without one.
void VyrQelTopFilletRulesZone::Visualize(VyrBaseUnknown* bag)
{
  VyrIQelTopologyVisuDebug* visu = _Manager ? _Manager->GetVIsuInterface() : nullptr;
  if (!visu)
    return;
  using Visu = VyrIQelTopologyVisuDebug;
  const Manager::Shape shape = _Manager->GetShape();
  // On these two shapes an internal zone also shows the side orientation, written at the start
  // point of its middle record. With five records, 5 / 2 = 2 counted from 0 is the third.
  if (HasStatus(FilletRulesZoneInternal) &&
      (shape == Manager::Shape::Rectangle || shape == Manager::Shape::Quadrangle) && _Records.Size() > 0)
    if (Data* middle = RecordAt(_Records, _Records.Size() / 2); middle && middle->GetStartPoint())
    {
      const std::string text = std::to_string(_Manager->GetSideOrientation());
      visu->DrawText(middle->GetStartPoint()->GetCoordinates(), text.c_str(), Visu::Debug, Visu::MiddleCenter);
    }
  const Visu::VyrQelVisuDedugColor colours[2] = {static_cast<Visu::VyrQelVisuDedugColor>(243),
                                                 static_cast<Visu::VyrQelVisuDedugColor>(242)};
  for (std::size_t c = 0; c < 2; ++c)
  {
    VyrQelTessCurve* tess = nullptr;
    if (_LateralCurves[c])
      _LateralCurves[c]->GetTessCurve(tess);
    // A curve of n points is drawn as n - 1 segments. An empty slot leaves tess null, and the loop
    // does not run.
    for (int k = 0; tess && k + 1 < tess->GetNumberOfPoints(); ++k)
    {
      double p[3];
      double q[3];
      tess->GetCoordinatesAt(k, p);
      tess->GetCoordinatesAt(k + 1, q);
      visu->DrawLine(p, q, colours[c], 1);
    }
  }
  for (std::size_t i = 0; i < 4; ++i)
    if (_BoundaryPoints[i])
    {
      // The label is the slot's number, so the drawing shows whether the four points follow each
      // other around the zone.
      const std::string text = std::to_string(i);
      visu->DrawText(_BoundaryPoints[i]->GetCoordinates(), text.c_str(), Visu::Debug, Visu::MiddleCenter);
    }
  VisualizeInternalPt(bag);
}

void VyrQelTopFilletRulesZone::VisualizeInternalPt(VyrBaseUnknown* /*bag*/)
{
  VyrIQelTopologyVisuDebug* visu = _Manager ? _Manager->GetVIsuInterface() : nullptr;
  if (!visu || !_InternalPoint)
    return;
  // The values are set first because GetNumberOfLayers leaves them alone when there is no manager.
  int layers = 0;
  bool minimum = false;
  GetNumberOfLayers(layers, minimum);
  std::string label = "InternalPt";
  // Three layers read "InternalPt3m" when the count is a minimum and "InternalPt3e" when it is
  // exact. A rule without a layer count shows the bare label.
  if (layers > 0)
    label += std::to_string(layers) + (minimum ? "m" : "e");
  visu->DrawText(_InternalPoint->GetCoordinates(), label.c_str(),
                 static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(249),
                 VyrIQelTopologyVisuDebug::MiddleCenter);
}

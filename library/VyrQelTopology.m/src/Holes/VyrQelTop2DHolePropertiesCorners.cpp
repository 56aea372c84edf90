/*
 * Finds the corners of a hole contour and turns them into 1D sub-geometries on its edges.
 * ComputeCornersFromSides gathers records borrowed from the side map and new records made at side
 * extremities, GetCharacteristicPoints projects each one on the contour and files it under an edge
 * use, and ComputeCornersHeuristic then works on that map before the points go to the edges. Such
 * a map mixes borrowed and owned records, so it has to be freed with DeleteMapOfEdges. Rectangles
 * and oblongs have their own methods, which read the sides directly and return flat lists of
 * coordinates.
 */
#include "VyrQelTop2DHoleProperties.h"

#include "VyrIQelStSpec.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

// Corners and characteristic points of a contour, the corners of rectangular and oblong holes, and
// the 1D sub-geometries that make the edge meshers put nodes at the corners.

namespace
{
using Record = VyrQelTop2DHoleProperties::SideAttribute;

constexpr double kFaceFlatness = 0.001;
constexpr double kContourFlatness = 0.05;
constexpr double kNarrowOblongSizes = 1.4;  // mesh sizes: the widest narrow oblong
constexpr double kEvenArc = 1.15;           // largest over smallest radius of a regular arc
constexpr double kEvenRoundedCorner = 1.1;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

// The switch object is built at the first call and shared by later ones. While it is on,
// IsNarrowOblong is false for every width, so ComputeCornersFromSides treats each oblong as a wide
// one.
bool DropsOblongCorners()
{
  static const VyrSwitch drop4("VyrQelNoMeshFlowAroundHoleDrop4");
  return drop4.IsOn();
}

// A null record counts as not curved, so a side holding a null entry is not taken for a rounded
// corner or an oblong end.
bool IsCurvedRecord(const Record* record)
{
  return record && (record->type == VyrQelTop2DHoleProperties::CurvedSide ||
                    record->type == VyrQelTop2DHoleProperties::MergedCurvedSide);
}

// Returns the corner list filed under an edge use. When there is none, it returns null or, with
// create set, adds an empty list that the map then holds until DeleteMapOfEdges deletes it.
VyrQelArrayOfPtr* CornersOf(VyrQelMapOfObject& corners, const VyrQelTopEdgeUse* use, bool create)
{
  void* value = nullptr;
  if (corners.Lookup(use, value) >= 0)
    return static_cast<VyrQelArrayOfPtr*>(value);
  if (!create)
    return nullptr;
  auto* array = new VyrQelArrayOfPtr();
  corners.Add(use, static_cast<void*>(array));
  return array;
}

// Frees the corner records made at side extremities; the others belong to the side map.
void ReleaseCorner(Record* record)
{
  if (record && record->type == VyrQelTop2DHoleProperties::CornerPoint)
    delete record;
}

// Empties the list without touching the borrowed records: only those of type CornerPoint are
// deleted, the rest stay alive in the side map.
void ReleaseCorners(VyrQelArrayOfPtr& corners)
{
  for (Record* record : VyrTyped<Record>(corners))
    ReleaseCorner(record);
  corners.RemoveAll();
}
}  // namespace

// Both bounds are inclusive: with m = 5 and s = 10, widths from 5 to 14 are narrow. It reads
// _OblongWidth, so that member must be set before the call.
bool VyrQelTop2DHoleProperties::IsNarrowOblong(double m, double s)
{
  return _OblongWidth >= m && _OblongWidth <= kNarrowOblongSizes * s && !DropsOblongCorners();
}

// Groups the corners by edge use, then gives each edge its points in a single call. nbPoints is
// the total over the edges, counted after the filtering of curved records below.
HRESULT VyrQelTop2DHoleProperties::CreateContourSubGeometries(double m, double s, int& nbPoints)
{
  nbPoints = 0;
  if (!_Contour)
    return VYR_FAIL("the properties have no contour");
  const bool narrowOblong = IsNarrowOblong(m, s);
  VyrQelMapOfObject corners;
  if (FAILED(GetCharacteristicPoints(corners, m, s)) || FAILED(ComputeCornersHeuristic(corners, m, s, 0)))
  {
    // The map may already be partly filled when a step fails, and its lists and extremity records
    // have no other owner.
    DeleteMapOfEdges(corners);
    return VYR_FAIL("the hole's corners could not be found");
  }
  const unsigned tag = _Contour->GetTag();
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (!corners.GetElement(k, key, value))
      continue;
    const auto* use = static_cast<const VyrQelTopEdgeUse*>(key);
    const auto* array = static_cast<const VyrQelArrayOfPtr*>(value);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    const unsigned edgeTag = edge ? edge->GetTag() : 0U;
    if (!edge || !array || array->Size() == 0)
    {
      Print().TraPrint("None edge corners to create subGeometry on contour %6u, edge=%u\n\n", tag, edgeTag);
      continue;
    }
    // In a narrow oblong the side ends carry the shape. If one edge use has collected the four
    // side ends and two arc middles of type CurvedSide, that makes six records, so the two middles
    // are dropped and four points remain. Records of type MergedCurvedSide are kept.
    const bool dropCurved = array->Size() >= 5 && narrowOblong;
    std::vector<double> points;
    for (const Record* record : VyrTyped<const Record>(*array))
    {
      if (!record || (dropCurved && record->type == CurvedSide))
        continue;
      points.insert(points.end(), record->point, record->point + 3);
    }
    if (points.empty())
    {
      Print().TraPrint("None SubGeometry on contour %6u, edge=%u\n\n", tag, edgeTag);
      continue;
    }
    // The coordinates lie flat as x, y, z, so twelve values make four points.
    const int count = static_cast<int>(points.size() / 3);
    VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(edge, count, points.data());
    Print().TraPrint("Create SubGeometry on contour %6u, edge=%u, nbCorner= %d\n\n", tag, edgeTag, count);
    nbPoints += count;
  }
  ViualizeContourCorners(corners, nullptr);
  DeleteMapOfEdges(corners);
  return S_OK;
}

// Takes the corners found on the sides, attaches each to the closest edge use of the contour, and
// drops curved ones that lie on non-planar faces. Records that survive are appended to the list of
// their use, in the order the sides gave them.
HRESULT VyrQelTop2DHoleProperties::GetCharacteristicPoints(VyrQelMapOfObject& corners, double m, double s)
{
  // Frees what an earlier call left in the map, so the caller must pass either a fresh map or one
  // filled by these methods.
  DeleteMapOfEdges(corners);
  if (!_Contour || !_Manager)
    return E_FAIL;
  VyrQelArrayOfPtr found;
  VYR_TRY(ComputeCornersFromSides(found, m, s, 0));
  for (Record* corner : VyrTyped<Record>(found))
  {
    VyrQelTopEdgeUse* use = nullptr;
    double closest[3];
    double ratio = 0.0;
    double distance = 0.0;
    _Contour->ClosestPointOnContour(corner->point, nullptr, use, closest, ratio, distance, 0);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
    {
      // A corner that projects on no edge ends here. Only an extremity record is deleted; a side
      // record is simply left out.
      ReleaseCorner(corner);
      continue;
    }
    bool passes = true;
    // Extremity records have the type CornerPoint, so they skip the face test and are kept on any
    // surface.
    if (IsCurvedRecord(corner) && HasSideStatus(corner, SideStatusFlat))
    {
      const double abscissa = ratio * edge->GetLengthOnTess();
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      if (_Hole == 1)
      {
        // Oblongs and rectangles keep their curved corners whatever the faces are. For other holes
        // the first face around the edge that has a VyrFace decides, and the corner is rejected
        // only if that face and the contour itself are both out of plane.
        if (_Shape != HoleShapeOblong && _Shape != HoleShapeRectangular)
        {
          const VyrQelTopFace* face = nullptr;
          for (const VyrQelTopEdgeUse* candidate = edge->GetFirstUse(); candidate && !face;
               candidate = candidate->GetNextRadial())
          {
            const VyrQelTopFace* at = candidate->GetFace(abscissa, local, localAbscissa);
            if (at && at->GetVyrFace())
              face = at;
          }
          passes = !(face && !face->IsPlane(kFaceFlatness) && !_Contour->IsPlaneContour(kContourFlatness));
        }
      }
      else
      {
        // On a contour that is not a hole, the face of the use itself decides alone, with no
        // second chance from the flatness of the contour.
        const VyrQelTopFace* face = use->GetFace(abscissa, local, localAbscissa);
        passes = !(face && !face->IsPlane(kFaceFlatness));
      }
    }
    if (!passes)
    {
      ReleaseCorner(corner);
      continue;
    }
    CornersOf(corners, use, true)->Append(corner);
  }
  // Each record has by now been filed in the map or released, so the local list only forgets its
  // pointers.
  found.RemoveAll();
  if (_DebugMode == 1)
    CheckCharacteristicsPoints(corners);
  return S_OK;
}

// Compares the corners two by two within each edge use; corners filed under different uses are not
// compared. It reports without changing the map, and the positions it prints count from 0 while
// the array counts from 1.
void VyrQelTop2DHoleProperties::CheckCharacteristicsPoints(const VyrQelMapOfObject& corners) const
{
  int confused = 0;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (!corners.GetElement(k, key, value) || !value)
      continue;
    const auto* array = static_cast<const VyrQelArrayOfPtr*>(value);
    const auto* use = static_cast<const VyrQelTopEdgeUse*>(key);
    const unsigned edgeTag = use && use->GetEdge() ? use->GetEdge()->GetTag() : 0U;
    for (int j = 1; j <= array->Size(); ++j)
      for (int i = j + 1; i <= array->Size(); ++i)
      {
        const auto* a = static_cast<const Record*>((*array)[j]);
        const auto* b = static_cast<const Record*>((*array)[i]);
        if (!a || !b)
          continue;
        const double distance = VyrMathPoint(a->point).DistanceTo(b->point);
        if (distance >= 1e-6)
          continue;
        ++confused;
        Print().TraPrint("Edge=%u, nbEdgeCorners = %d, corner %d and corner %d at same location: dist=%f\n", edgeTag,
                         array->Size(), j - 1, i - 1, distance);
        Print().TraPrint("         Radiusj=%f, Radiusk=%f\n", a->radius, b->radius);
      }
  }
  Print().TraPrint("Number of confused points: %d\n", confused);
  if (confused > 0)
    VYR_QEL_LOG_ERROR("points confused", E_FAIL);
}

// Adds a record at the vertex between two consecutive sides that meet at nearly a right angle, the
// last side being paired with the first. The new record goes into the side's own list, so it stays
// there for later readers of the sides.
HRESULT VyrQelTop2DHoleProperties::AddCornerToWireExtremity()
{
  if (!_Contour)
    return E_FAIL;
  const int count = _Sides->GetCount();
  for (int i = 1; i <= count; ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    VyrQelTopWire* side = SideAt(i, &records);
    VyrQelTopWire* next = SideAt(i == count ? 1 : i + 1, nullptr);
    // A contour with a single side is its own successor and has no junction to examine.
    if (!side || !records || !next || next == side)
      continue;
    // The angle is converted to degrees; both bounds are excluded, so 80 and 100 themselves do not
    // qualify.
    const double angle = side->GetAngle(next, -1.0) * 180.0 / std::numbers::pi;
    if (!(80.0 < angle && angle < 100.0))
      continue;
    VyrQelListOfTopologicalObject common;
    side->GetCommonVertices(next, common);
    auto* vertex = common.Size() > 0 ? static_cast<VyrQelTopVertex*>(common[1]) : nullptr;
    if (!vertex || vertex->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External))
      continue;
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    bool present = false;
    // Calling the method again must not stack records: the one added earlier lies at distance 0
    // from the vertex and is found here.
    for (const Record* record : VyrTyped<const Record>(*records))
      if (record && VyrMathPoint(record->point).DistanceTo(xyz) < 1e-6 * _Scale)
        present = true;
    if (present)
      continue;
    // The tiny radius makes this record the smallest of its side, so ComputeCornersFromSides
    // prefers its point whenever it keeps one record per side. It takes the type of the side and
    // has no mid-point status, which also stops the side from passing as a regular arc.
    records->Append(new Record{nullptr, 1e-10, {xyz[0], xyz[1], xyz[2]}, GetSideType(records), SideStatusFlat, 0});
    Print().TraPrint("AddCornerToWireExtremity: Hole= %u, curWire=%u, nextWire=%u,commonVertex=%u, angle, coorv= %f, "
                     "%f, %f\n",
                     _Contour->GetTag(), side->GetTag(), next->GetTag(), vertex->GetTag(), xyz[0], xyz[1], xyz[2]);
  }
  return S_OK;
}

// Walks the sides in order and appends their corners: for curved sides, records that still belong
// to the side map; for extremities, new CornerPoint records that the caller must release. An S_OK
// with an empty list is a normal result.
HRESULT VyrQelTop2DHoleProperties::ComputeCornersFromSides(VyrQelArrayOfPtr& corners, double m, double s,
                                                           unsigned char extremities)
{
  if (!_Manager || !_Contour)
    return E_FAIL;
  bool withExtremities = extremities == 1;
  bool narrowOblong = false;
  bool wideOblong = false;
  if (_Hole == 1)
  {
    VyrQelListOfTopologicalObject current;
    _Contour->GetCurrentEdges(3, current);
    current.RemoveDuplicate();
    // A hole whose first current edge carries a specification gets no corners from here, and this
    // is reported as success.
    if (current.Size() > 0 && current.GetFastAt(0))
    {
      VyrIQelStSpec* spec = nullptr;
      if (current.GetFastAt(0)->HasASpec(spec, 0) != VyrQelSpecOfType::None && spec)
        return S_OK;
    }
    if (_Shape == HoleShapeOblong)
    {
      double length = -1.0;
      double width = -1.0;
      double height = -1.0;
      GetDimensions(length, width, height);
      // An oblong is either narrow or wide. The narrow one gets its side ends even if the caller
      // did not ask for them, the wide one gets a single point for each curved side.
      narrowOblong = IsNarrowOblong(m, s);
      wideOblong = !narrowOblong;
      if (narrowOblong)
        withExtremities = true;
    }
  }

  // This must come before the sides are read, since it may add records that the loop below has to
  // see.
  AddCornerToWireExtremity();
  int fromCurves = 0;
  {
    const VyrQelTopKeyReservation key(_Manager, VyrQelTopologicalDimension::Vertex);
    std::vector<VyrQelTopVertex*> marked;
    // The key marks vertices already taken. Neighbouring sides share a vertex, as do both ends of
    // a closed side, and without the mark that point would be appended twice.
    const auto addVertex = [&](VyrQelTopVertex* vertex) {
      if (vertex->HasCurrentKey())
        return;
      vertex->SetCurrentKey();
      marked.push_back(vertex);
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      corners.Append(new Record{nullptr, DBL_MAX, {xyz[0], xyz[1], xyz[2]}, CornerPoint, SideStatusFlat, 0});
    };
    for (int i = 1; i <= _Sides->GetCount(); ++i)
    {
      VyrQelArrayOfPtr* records = nullptr;
      VyrQelTopWire* side = SideAt(i, &records);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (side)
        side->GetCurrentVertices(start, end);
      if (!side || !records || !start || !end)
        continue;
      if (withExtremities)
        addVertex(start);
      const SideType type = GetSideType(records);
      if (type == CurvedSide || type == MergedCurvedSide)
      {
        bool hybrid = false;
        int midPoints = 0;
        int turning = 0;
        std::vector<Record*> candidates;
        Record* smallest = nullptr;
        double largest = 0.0;
        for (Record* record : VyrTyped<Record>(*records))
        {
          if (!record)
            continue;
          if (_DebugMode == 1)
          {
            VyrQelTopEdgeUse* use = nullptr;
            double closest[3];
            double ratio = 0.0;
            double distance = 0.0;
            _Contour->ClosestPointOnContour(record->point, nullptr, use, closest, ratio, distance, 0);
            if (!use || !use->GetEdge())
              continue;
          }
          if (record->hybrid)
            hybrid = true;
          if (HasSideStatus(record, SideStatusMidPoint))
            ++midPoints;
          if (HasSideStatus(record, SideStatusTurning))
            ++turning;
          // Ignored and turning records give no corner, but they have already been counted above,
          // so a turning one still prevents the regular arc.
          if (HasSideStatus(record, SideStatusIgnored) || HasSideStatus(record, SideStatusTurning))
            continue;
          candidates.push_back(record);
          if (!smallest || std::fabs(record->radius) < std::fabs(smallest->radius))
            smallest = record;
          largest = std::max(largest, std::fabs(record->radius));
        }
        // Several edges form one regular arc if all are mid-point records of nearly equal radius.
        // Radii 10 and 11 pass, since 1.15 x 10 = 11.5 exceeds 11; radii 10 and 12 do not.
        const bool regularArc = !hybrid && turning == 0 && candidates.size() >= 2 &&
                                midPoints == static_cast<int>(candidates.size()) &&
                                kEvenArc * std::fabs(smallest->radius) > largest;
        // One corner stands for the whole side and is moved to the middle of its length. The point
        // is written into the side's own record, so later readers of the side map see the new
        // place; if the middle cannot be computed, the old point stays.
        if ((wideOblong && !candidates.empty()) || (!wideOblong && regularArc))
        {
          double middle[3];
          if (SUCCEEDED(side->GetCoor(0.5 * side->GetLength(), middle)))
            std::copy(middle, middle + 3, smallest->point);
          corners.Append(smallest);
          ++fromCurves;
        }
        else if (!narrowOblong)
          for (Record* candidate : candidates)
          {
            // An irregular curved side gives one corner for each remaining record; a narrow oblong
            // skips this and relies on its side ends.
            corners.Append(candidate);
            ++fromCurves;
          }
      }
      if (withExtremities)
        addVertex(end);
    }
    // The marks are removed while the reservation is still held, so the key is given back with no
    // vertex carrying it.
    for (VyrQelTopVertex* vertex : marked)
      vertex->SetNotCurrentKey();
  }
  if (fromCurves == 1)
  {
    Print().TraPrint(_Hole == 1 ? "VyrQelTop2DHoleProperties::ComputeCornersOfContour: Strange, only one corner for "
                                  "holeContour     : %u\n"
                                : "VyrQelTop2DHoleProperties::ComputeCornersOfContour: Strange, only one corner for "
                                  "external contour: %u\n",
                     _Contour->GetTag());
    // A hole left with one lone corner gets none at all. With extremities requested the list is
    // kept, because it also holds the side ends.
    if (_Hole == 1 && !withExtremities)
      ReleaseCorners(corners);
  }
  return S_OK;
}

// ---- Corners of rectangles and oblongs --------------------------------------------------------------

HRESULT VyrQelTop2DHoleProperties::ComputeRectangleCorners(int& nbCorners, VyrRawColldouble& points)
{
  // Collects four corners in two passes: first the rounded ones, then the sharp ones between line
  // sides. Rounded corners therefore come first in the output, which is not the order along the
  // contour. After E_FAIL the outputs may hold a partial result.
  nbCorners = 0;
  points.RemoveAll();
  if (!_Manager || !_Contour || _NbLineSides != 4)
    return E_FAIL;
  bool overflow = false;
  const auto add = [&](const double* xyz) {
    // A fifth corner is not stored but remembered, so that the result is refused rather than cut
    // down to four.
    if (nbCorners == 4)
    {
      overflow = true;
      return;
    }
    for (int c = 0; c < 3; ++c)
      points.Append(xyz[c]);
    ++nbCorners;
  };
  {
    const VyrQelTopKeyReservation key(_Manager, VyrQelTopologicalDimension::Vertex);
    std::vector<VyrQelTopVertex*> marked;
    const auto mark = [&marked](VyrQelTopVertex* vertex) {
      if (vertex && !vertex->HasCurrentKey())
      {
        vertex->SetCurrentKey();
        marked.push_back(vertex);
      }
    };
    for (int i = 1; i <= _Sides->GetCount(); ++i)
    {
      VyrQelArrayOfPtr* records = nullptr;
      VyrQelTopWire* side = SideAt(i, &records);
      if (!side || !records || records->Size() == 0)
        continue;
      const Record* smallest = nullptr;
      double largest = 0.0;
      bool allCurved = true;
      for (const Record* record : VyrTyped<const Record>(*records))
      {
        if (!IsCurvedRecord(record))
        {
          allCurved = false;
          break;
        }
        if (!smallest || std::fabs(record->radius) < std::fabs(smallest->radius))
          smallest = record;
        largest = std::max(largest, std::fabs(record->radius));
      }
      if (!allCurved || !smallest)
        continue;
      double xyz[3] = {smallest->point[0], smallest->point[1], smallest->point[2]};
      // When the radii are close, the middle of the side replaces the point of the tightest
      // record. Radii 10 and 10.9 qualify, as 1.1 x 10 = 11 exceeds 10.9; a single record keeps
      // its own point.
      if (records->Size() > 1 && kEvenRoundedCorner * std::fabs(smallest->radius) > largest)
        side->GetCoor(0.5 * side->GetLength(), xyz);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      side->GetCurrentVertices(start, end);
      // Marking both ends of a rounded corner keeps the second pass from taking them for sharp
      // corners.
      mark(start);
      mark(end);
      add(xyz);
    }
    if (nbCorners < 4)
      for (int i = 1; i <= _Sides->GetCount(); ++i)
      {
        VyrQelArrayOfPtr* records = nullptr;
        VyrQelTopWire* side = SideAt(i, &records);
        if (!side || GetSideType(records) != LineSide)
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        side->GetCurrentVertices(start, end);
        // Each line side gives at most one unmarked end. With one rounded corner, the first line
        // side has its start marked and gives its end, the next two give their far ends, and the
        // last finds both ends marked: 1 + 3 = 4 corners.
        VyrQelTopVertex* corner = start && !start->HasCurrentKey() ? start : end && !end->HasCurrentKey() ? end : nullptr;
        if (!corner)
          continue;
        mark(corner);
        double xyz[3];
        corner->GetCoor(xyz);
        add(xyz);
      }
    for (VyrQelTopVertex* vertex : marked)
      vertex->SetNotCurrentKey();
  }
  return nbCorners == 4 && !overflow ? S_OK : E_FAIL;
}

// Expects six points: the middles of the two curved sides first, then the four ends of the line
// sides. Any other count is a failure, and the list then holds only what was found.
HRESULT VyrQelTop2DHoleProperties::ComputeOblongCorners(int& nbCorners, VyrRawColldouble& points)
{
  nbCorners = 0;
  points.RemoveAll();
  if (!_Manager || _NbLineSides != 2 || _NbCurvedSides != 2)
    return E_FAIL;
  const auto add = [&](const double* xyz) {
    for (int c = 0; c < 3; ++c)
      points.Append(xyz[c]);
    ++nbCorners;
  };
  {
    const VyrQelTopKeyReservation key(_Manager, VyrQelTopologicalDimension::Vertex);
    std::vector<VyrQelTopVertex*> marked;
    for (int i = 1; i <= _Sides->GetCount(); ++i)
    {
      VyrQelArrayOfPtr* records = nullptr;
      VyrQelTopWire* side = SideAt(i, &records);
      if (!side || !records || records->Size() == 0)
        continue;
      const Record* smallest = nullptr;
      bool allCurved = true;
      for (const Record* record : VyrTyped<const Record>(*records))
      {
        if (!IsCurvedRecord(record))
        {
          allCurved = false;
          break;
        }
        if (!smallest || std::fabs(record->radius) < std::fabs(smallest->radius))
          smallest = record;
      }
      if (!allCurved || !smallest)
        continue;
      double xyz[3];
      // If the middle of the side cannot be computed, the point of the record with the smallest
      // radius takes its place.
      if (FAILED(side->GetCoor(0.5 * side->GetLength(), xyz)))
        std::copy(smallest->point, smallest->point + 3, xyz);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      side->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      add(xyz);
      // The marks tell the second pass which vertices touch a curved side.
      for (VyrQelTopVertex* vertex : {start, end})
        if (!vertex->HasCurrentKey())
        {
          vertex->SetCurrentKey();
          marked.push_back(vertex);
        }
    }
    for (int i = 1; i <= _Sides->GetCount(); ++i)
    {
      VyrQelArrayOfPtr* records = nullptr;
      VyrQelTopWire* side = SideAt(i, &records);
      if (!side || GetSideType(records) != LineSide)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      side->GetCurrentVertices(start, end);
      // Only line ends shared with a curved side count, so two line sides with both ends on the
      // arcs give 2 x 2 = 4 points. Nothing is marked here, so a vertex is added once for each
      // line side that reaches it.
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && vertex->HasCurrentKey())
        {
          double xyz[3];
          vertex->GetCurrentCoor(xyz);
          add(xyz);
        }
    }
    for (VyrQelTopVertex* vertex : marked)
      vertex->SetNotCurrentKey();
  }
  return nbCorners == 6 ? S_OK : E_FAIL;
}

// ---- Corner maps ------------------------------------------------------------------------------------

int VyrQelTop2DHoleProperties::GetNumberOfCorners(const VyrQelMapOfObject& corners)
{
  int total = 0;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (corners.GetElement(k, key, value) && value)
      total += static_cast<const VyrQelArrayOfPtr*>(value)->Size();
  }
  return total;
}

// Deletes the extremity records and the lists, then resets the map. Records of other types belong
// to the side map and survive, so the sides must outlive the use of the corners but not this call.
void VyrQelTop2DHoleProperties::DeleteMapOfEdges(VyrQelMapOfObject& corners)
{
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (!corners.GetElement(k, key, value) || !value)
      continue;
    auto* array = static_cast<VyrQelArrayOfPtr*>(value);
    for (int i = 1; i <= array->Size(); ++i)
    {
      ReleaseCorner(static_cast<Record*>((*array)[i]));
      (*array)[i] = nullptr;
    }
    delete array;
  }
  corners.Reset();
}

// Measures the angle at a point of the edge between the chords to the points halfWindow before and
// after it. A straight edge gives 180, a square bend 90, and -1 means that no angle could be
// measured.
double VyrQelTop2DHoleProperties::GetCornerAngle(const VyrQelTopEdgeUse* use, double abscissa, double halfWindow)
{
  const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return -1.0;
  const double length = edge->GetLengthOnTess();
  // The whole window has to fit on the edge: with a length of 10 and a half window of 1, abscissas
  // from 1 to 9 are accepted. The first test catches lengths too small to change 1.0.
  if (length + 1.0 == 1.0 || abscissa < 0.0 || abscissa - halfWindow < 0.0 || abscissa + halfWindow > length)
    return -1.0;
  double p[3];
  double a[3];
  double b[3];
  int segment = 0;
  curve->GetCoorOnTess(abscissa - halfWindow, segment, a);
  curve->GetCoorOnTess(abscissa, segment, p);
  curve->GetCoorOnTess(abscissa + halfWindow, segment, b);
  const double u[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double v[3] = {p[0] - b[0], p[1] - b[1], p[2] - b[2]};
  const double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (nu <= 0.0 || nv <= 0.0)
    return -1.0;
  // Rounding can push the cosine slightly past 1 in magnitude, for which acos would return NaN,
  // hence the clamp.
  double angle = std::acos(std::clamp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv), -1.0, 1.0)) * 180.0 /
                 std::numbers::pi;
  if (angle > 180.0)
    angle = 360.0 - angle;
  return angle;
}

// ---- Display ----------------------------------------------------------------------------------------

int VyrQelTop2DHoleProperties::VisualizeContour(double m, double s, unsigned char heuristic,
                                                VyrBaseUnknown* visualization)
{
  // Builds its own corner map, draws it and frees it, so the caller receives only the status: 0
  // once the corners are computed, -1 if they cannot be.
  VyrQelMapOfObject corners;
  if (FAILED(GetCharacteristicPoints(corners, m, s)))
  {
    DeleteMapOfEdges(corners);
    return -1;
  }
  if (heuristic == 1)
    ComputeCornersHeuristic(corners, m, s, 0);
  ViualizeContourCorners(corners, visualization);
  DeleteMapOfEdges(corners);
  return 0;
}

// Does nothing and returns 0 when there is no visualization object or when it does not offer the
// debug interface.
int VyrQelTop2DHoleProperties::ViualizeContourCorners(const VyrQelMapOfObject& corners,
                                                      VyrBaseUnknown* visualization) const
{
  if (!visualization)
    return 0;
  const VyrIQelTopologyVisuDebug_var debug(visualization);
  if (!debug)
    return 0;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (!corners.GetElement(k, key, value) || !value)
      continue;
    for (const Record* record : VyrTyped<const Record>(*static_cast<const VyrQelArrayOfPtr*>(value)))
    {
      if (!record)
        continue;
      // Extremity records get a different colour from the records that come from the sides.
      const auto colour =
          static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(record->type == CornerPoint ? 242 : 243);
      char label[64];
      // The label is the radius of the record; an extremity shows the largest double, because it
      // was created with DBL_MAX.
      std::snprintf(label, sizeof(label), "%g", record->radius);
      debug->DrawPoint(record->point, colour, 3, 0);
      debug->DrawText(record->point, label, colour, VyrIQelTopologyVisuDebug::TopLeft);
    }
  }
  return 0;
}

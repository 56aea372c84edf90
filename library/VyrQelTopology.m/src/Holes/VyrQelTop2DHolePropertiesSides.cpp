// The sides of a hole contour: its edges gathered into line and curved sides, the cuts and merges
// of sides, their properties, and the maps that hold them.
#include "VyrQelTop2DHoleProperties.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

// The sides of a contour: its edges partitioned into straight and curved ones, chained into sides,
// cut where the tangency breaks or the curvature reverses, ordered along the contour.

namespace
{
constexpr double kLineAngle = 178.0;       // degrees: a straight side breaks below it
constexpr double kUnevenLineAngle = 172.0;
constexpr double kMergeNeighbourRatio = 20.0;
constexpr double kMergeLength = 0.2;       // of the scale

using Record = VyrQelTop2DHoleProperties::SideAttribute;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

// A length is negligible when adding it to 1.0 changes nothing in double precision. The limit is
// absolute, about 1e-16, and does not follow the size of the hole: 1e-17 passes, 1e-15 does not.
bool Negligible(double length) { return length + 1.0 == 1.0; }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

Record* RecordOf(const VyrQelMapOfTopologicalObject& edges, const VyrQelTopEdge* edge)
{
  void* value = nullptr;
  return edges.Lookup(edge, value) >= 0 ? static_cast<Record*>(value) : nullptr;
}

// The vertex two edges share, preferring the end of the first where the second starts.
VyrQelTopVertex* CommonVertex(const VyrQelTopEdge* first, const VyrQelTopEdge* second)
{
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  VyrQelTopVertex* a2 = nullptr;
  VyrQelTopVertex* b2 = nullptr;
  first->GetCurrentVertices(a1, b1);
  second->GetCurrentVertices(a2, b2);
  // The order b1, a1 matters when two edges share both ends, as on a loop of two. With A from v1
  // to v2 and B from v2 to v1, the pair A, B gives v2 and the pair B, A gives v1, so each junction
  // is tested once.
  for (VyrQelTopVertex* vertex : {b1, a1})
    if (vertex && (vertex == a2 || vertex == b2))
      return vertex;
  return nullptr;
}

std::vector<VyrQelTopEdge*> EdgesOf(const VyrQelTopWire* wire)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    edges.push_back(object);
  return edges;
}

void DeleteWires(VyrQelArrayOfPtr& wires)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  wires.RemoveAll();
}

// Deletes every side of a working side map with its array and records.
void DeleteSides(VyrQelMapOfObject& sides)
{
  for (int i = 0; i < sides.GetCount(); ++i)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (!sides.GetElement(i, key, value))
      continue;
    // The wire is the key of the map, which hands it out as const, hence the cast. When this runs
    // a side must sit in one owning map only, or its wire and records would be deleted twice.
    delete static_cast<VyrQelTopWire*>(const_cast<void*>(key));
    if (auto* records = static_cast<VyrQelArrayOfPtr*>(value))
    {
      for (Record* record : VyrTyped<Record>(*records))
        delete record;
      delete records;
    }
  }
  sides.Reset();
}

// A wire of the edges in order; null when one does not chain.
VyrQelTopWire* WireOf(const std::vector<VyrQelTopEdge*>& edges)
{
  if (edges.empty())
    return nullptr;
  auto* wire = new VyrQelTopWire(edges.front(), static_cast<int>(edges.size()), 0);
  for (std::size_t k = 1; k < edges.size(); ++k)
    if (wire->AddEdge(edges[k], 0) != VyrQelTopWire::Added)
    {
      delete wire;
      return nullptr;
    }
  return wire;
}

}  // namespace

// ---- Sides ------------------------------------------------------------------------------------------

HRESULT VyrQelTop2DHoleProperties::GetArrayOfSides(SideType type, VyrQelMapOfTopologicalObject& edges,
                                                   VyrQelArrayOfPtr& wires)
{
  // Works in two stages: edges whose record has the wanted type are grouped into chains, then each
  // chain is cut again where the radius changes sign or an edge does not attach. The array is
  // emptied without deleting, so it must not own wires on entry; the new wires belong to the
  // caller.
  wires.RemoveAll();
  VyrQelListOfTopologicalObject typed;
  for (int i = 0; i < edges.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* value = nullptr;
    if (edges.GetElement(i, key, value) && value && static_cast<Record*>(value)->type == type)
      typed.Append(const_cast<VyrQelTopologicalObject*>(key));
  }
  if (typed.Size() == 0)
    return S_OK;
  VyrQelArrayOfPtr chains;
  const HRESULT grouped = VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(typed, chains, 0, 1);
  if (FAILED(grouped))
  {
    DeleteWires(chains);
    return grouped;
  }
  if (chains.Size() == 0)
    return E_FAIL;
  for (VyrQelTopWire* chain : VyrTyped<VyrQelTopWire>(chains))
  {
    VyrQelTopWire* current = nullptr;
    const Record* previous = nullptr;
    for (VyrQelTopEdge* edge : EdgesOf(chain))
    {
      const Record* record = RecordOf(edges, edge);
      if (!record)
        continue;
      // Only neighbouring records are compared, by the sign of the product: radii 5 and -5 give
      // -25 and start a new side, 5 and 8 do not. A zero radius is no reversal.
      const bool reverses = previous && previous->radius * record->radius < 0.0;
      // On a reversal AddEdge is not called, so the edge stays out of the side being closed and
      // opens the next one. An edge that AddEdge refuses also opens a new side.
      if (current && (reverses || current->AddEdge(edge, 0) != VyrQelTopWire::Added))
      {
        wires.Append(current);
        current = nullptr;
      }
      if (!current)
        current = new VyrQelTopWire(edge, chain->GetNbEdge(), 0);
      previous = record;
    }
    if (current)
      wires.Append(current);
    delete chain;
  }
  return S_OK;
}

namespace
{
// Cuts a side into pieces at the vertices where breaks(first, second, vertex) holds; the pieces of
// a closed side join across its closing vertex when that is no break. Edges that include rejects
// are passed over. E_FAIL when two consecutive edges share no vertex, when pieces do not chain or
// when an edge was lost.
HRESULT CutSide(VyrQelTopManager* manager, const VyrQelTopWire* wire,
                const std::function<bool(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopVertex*)>& breaks,
                const std::function<bool(VyrQelTopEdge*)>& include, unsigned contourTag, VyrQelArrayOfPtr& pieces)
{
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(wire);
  const int n = static_cast<int>(edges.size());
  const bool loop = wire->IsLoop() == 1;
  // An open side of n edges has n - 1 junctions; a closed one has n, the last joining edge n - 1
  // to edge 0. breakAfter[k] is the answer for the junction after edge k.
  std::vector<bool> breakAfter(static_cast<std::size_t>(n), false);
  {
    const VyrQelTopKeyReservation key(manager, VyrQelTopologicalDimension::Edge);
    for (VyrQelTopEdge* edge : edges)
      edge->SetCurrentKey();
    for (int k = 0; k < n; ++k)
    {
      if (k + 1 == n && !loop)
        break;
      VyrQelTopEdge* first = edges[static_cast<std::size_t>(k)];
      VyrQelTopEdge* second = edges[static_cast<std::size_t>((k + 1) % n)];
      if (first == second)
        continue;
      VyrQelTopVertex* vertex = CommonVertex(first, second);
      if (!vertex)
      {
        for (VyrQelTopEdge* edge : edges)
          edge->SetNotCurrentKey();
        return VYR_QEL_LOG_ERROR("No common vertex between edges of side", E_FAIL);
      }
      breakAfter[static_cast<std::size_t>(k)] = breaks(first, second, vertex);
    }
    for (VyrQelTopEdge* edge : edges)
      edge->SetNotCurrentKey();
  }

  // Runs of edges between breaks; on a closed side the run before the first break starts after the
  // last break, across the closing vertex, unless that vertex breaks.
  std::vector<std::vector<VyrQelTopEdge*>> runs(1);
  for (int k = 0; k < n; ++k)
  {
    VyrQelTopEdge* edge = edges[static_cast<std::size_t>(k)];
    if (include(edge))
      runs.back().push_back(edge);
    // A break after the last edge opens no run, which would stay empty; it is kept in breakAfter[n
    // - 1] and decides below whether the last run joins the first.
    if (breakAfter[static_cast<std::size_t>(k)] && k + 1 < n)
      runs.emplace_back();
  }
  // With closed edges e0 to e4 and breaks after e1 and e3 the runs are e0 e1, e2 e3 and e4. The
  // junction from e4 to e0 is no break, so the last run goes in front of the first, which gives e4
  // e0 e1 and e2 e3. Put behind it, e4 would follow e1 out of order.
  if (loop && runs.size() > 1 && !breakAfter[static_cast<std::size_t>(n - 1)])
  {
    std::vector<VyrQelTopEdge*>& last = runs.back();
    if (runs.front().empty() && last.empty())
      return VYR_QEL_LOG_ERROR("invalid configuration 2", E_FAIL);
    last.insert(last.end(), runs.front().begin(), runs.front().end());
    runs.front() = last;
    runs.pop_back();
  }
  int transferred = 0;
  for (const std::vector<VyrQelTopEdge*>& run : runs)
  {
    if (run.empty())
      continue;
    VyrQelTopWire* piece = WireOf(run);
    if (!piece)
    {
      DeleteWires(pieces);
      return VYR_QEL_LOG_ERROR("invalid configuration 1", E_FAIL);
    }
    pieces.Append(piece);
    transferred += piece->GetNbEdge();
  }
  if (transferred != n)
  {
    Print().TraPrint("CheckInternalAngleOfSide: Lost edges in hole= %u, NbEdgesBefore= %d, NbEdgesAfter= %d\n",
                     contourTag, n, transferred);
    DeleteWires(pieces);
    return VYR_QEL_LOG_ERROR("Not all edges transfered in sides array", E_FAIL);
  }
  return S_OK;
}
}  // namespace

// Has CutSide test the angle in degrees at each junction and cut where it lies above 0 and below a
// threshold. The pieces are new wires that the caller owns; the input wire stays with the caller
// too.
HRESULT VyrQelTop2DHoleProperties::CheckInternalAngleOfSide(VyrQelTopWire* wire, double angle, double unevenAngle,
                                                            VyrQelArrayOfPtr& wires)
{
  wires.RemoveAll();
  if (!wire || !_Contour || !_Manager)
    return E_FAIL;
  // A single edge has no junction to test. It is cloned rather than passed on, because
  // IdentifyLineSides deletes the input wire after the call and keeps the pieces.
  if (wire->GetNbEdge() == 1)
  {
    wires.Append(wire->Clone(0, 0));
    return S_OK;
  }
  const unsigned tag = _Contour->GetTag();
  const auto breaks = [&](VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopVertex* vertex) {
    // On the CAD curves, as at the ends of a curved side: the first pieces of a shallow arc's
    // tessellation turn away from its tangent. An angle that the curves cannot give comes back as 0.
    const double at = Degrees(vertex->GetAngle(first, second, 0.0, 1, 0, 0));
    const double length1 = first->GetLengthOnTess();
    const double length2 = second->GetLengthOnTess();
    double threshold = angle;
    if (Negligible(length1) || Negligible(length2))
      threshold = 0.001;
    // Strongly uneven edges get the looser limit: with lengths 1 and 25 and limits 178 and 172, an
    // angle of 175 is no break, while between edges of 10 and 12 it is.
    if (std::max(length1, length2) > 20.0 * std::min(length1, length2))
      threshold = unevenAngle;
    if (!(0.0 < at && at < threshold))
      return false;
    Print().TraPrint("CheckInternalAngleOfSide: tangency discontinuity between internal edges of side for hole=%u at "
                     "vertex %u, curEdge= %u, nextEdge= %u, angle=%f\n",
                     tag, vertex->GetTag(), first->GetTag(), second->GetTag(), at);
    return true;
  };
  return CutSide(_Manager, wire, breaks, [](VyrQelTopEdge*) { return true; }, tag, wires);
}

// Separates the hybrid edges of a curved side from the others: CutSide cuts where the flag of
// neighbouring records differs, whatever the angle. An open side with flags 1 1 0 0 gives two
// pieces of two edges.
HRESULT VyrQelTop2DHoleProperties::SplitCurvedSide(VyrQelTopWire* wire, VyrQelMapOfTopologicalObject& edges,
                                                   VyrQelArrayOfPtr& wires)
{
  wires.RemoveAll();
  if (!wire || !_Contour || !_Manager)
    return E_FAIL;
  if (wire->GetNbEdge() == 1)
  {
    wires.Append(wire->Clone(0, 0));
    return S_OK;
  }
  const unsigned tag = _Contour->GetTag();
  const auto breaks = [&](VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopVertex*) {
    const Record* a = RecordOf(edges, first);
    const Record* b = RecordOf(edges, second);
    if (!a || !b || a->hybrid == b->hybrid)
      return false;
    Print().TraPrint("CheckInternalAngleOfSide: Split wire Curved Mixte et wire curve standard: %u, curEdge= %u, "
                     "nextEdge= %u\n",
                     tag, first->GetTag(), second->GetTag());
    return true;
  };
  const auto include = [&](VyrQelTopEdge* edge) { return RecordOf(edges, edge) != nullptr; };
  return CutSide(_Manager, wire, breaks, include, tag, wires);
}

// Moves the ownership of the wires and their records into the side map: each wire becomes a key,
// and its value is an array of the records of its edges in wire order. The edge map still points
// to the same records, so it must not free them afterwards. A wire without any record is deleted.
void VyrQelTop2DHoleProperties::TransfertSidesInMap(SideType, VyrQelArrayOfPtr& wires,
                                                    VyrQelMapOfTopologicalObject& edges, VyrQelMapOfObject& sides)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
  {
    VyrQelArrayOfPtr* records = nullptr;
    for (VyrQelTopEdge* edge : EdgesOf(wire))
    {
      Record* record = RecordOf(edges, edge);
      if (!record)
        continue;
      if (!records)
      {
        records = new VyrQelArrayOfPtr();
        sides.Add(wire, static_cast<void*>(records));
      }
      records->Append(record);
    }
    if (!records)
      delete wire;
  }
  wires.RemoveAll();
}

// Replaces the contents of sides by the chains of GetArrayOfSides, cut by
// CheckInternalAngleOfSide. After a failure the sides already transferred stay in the map, and
// IdentifyAllSides frees them.
HRESULT VyrQelTop2DHoleProperties::IdentifyLineSides(int nbLineEdges, int, VyrQelMapOfTopologicalObject& edges,
                                                     VyrQelMapOfObject& sides)
{
  DeleteSides(sides);
  if (!_Manager || !_Contour)
    return E_UNEXPECTED;
  if (nbLineEdges == 0)
    return S_OK;
  VyrQelArrayOfPtr chains;
  VYR_TRY(GetArrayOfSides(LineSide, edges, chains));
  HRESULT result = S_OK;
  for (VyrQelTopWire* chain : VyrTyped<VyrQelTopWire>(chains))
  {
    VyrQelArrayOfPtr pieces;
    // The loop goes on after a failure so that the remaining chains are deleted, but no more are
    // cut and the first error is kept.
    if (SUCCEEDED(result))
      result = CheckInternalAngleOfSide(chain, kLineAngle, kUnevenLineAngle, pieces);
    delete chain;
    if (SUCCEEDED(result))
      TransfertSidesInMap(LineSide, pieces, edges, sides);
  }
  return result;
}

// Takes the same course as IdentifyLineSides, but cuts at a change of the hybrid flag instead of
// by angle; reversals of curvature were already cut in GetArrayOfSides.
HRESULT VyrQelTop2DHoleProperties::IdentifyCurvedSides(int, int nbCurvedEdges, VyrQelMapOfTopologicalObject& edges,
                                                       VyrQelMapOfObject& sides)
{
  DeleteSides(sides);
  if (!_Manager || !_Contour)
    return E_FAIL;
  if (nbCurvedEdges == 0)
    return S_OK;
  VyrQelArrayOfPtr chains;
  VYR_TRY(GetArrayOfSides(CurvedSide, edges, chains));
  HRESULT result = S_OK;
  for (VyrQelTopWire* chain : VyrTyped<VyrQelTopWire>(chains))
  {
    VyrQelArrayOfPtr pieces;
    if (SUCCEEDED(result))
      result = SplitCurvedSide(chain, edges, pieces);
    delete chain;
    if (SUCCEEDED(result))
      TransfertSidesInMap(CurvedSide, pieces, edges, sides);
  }
  return result;
}

// Walks the contour and enters each side in _Sides when its first edge is met, so the sides follow
// the contour whichever map they come from. The working maps keep their entries, so a side is
// listed twice until IdentifyAllSides removes them there.
HRESULT VyrQelTop2DHoleProperties::SortSides(VyrQelMapOfObject& lineSides, VyrQelMapOfObject& curvedSides)
{
  RemoveMapOfSides();
  if (!_Contour || !_Manager || (lineSides.GetCount() == 0 && curvedSides.GetCount() == 0))
    return E_FAIL;
  const int expected = lineSides.GetCount() + curvedSides.GetCount();
  const auto failure = [&](const char* text) {
    Print().TraPrint("SortSides: Hole=%u, nbSides=%d, nbSides in map=%d\n", _Contour->GetTag(), expected,
                     _Sides->GetCount());
    return VYR_QEL_LOG_ERROR(text, E_FAIL);
  };
  {
    const VyrQelTopKeyReservation key(_Manager, VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopEdge*> marked;
    const auto release = [&marked] {
      for (VyrQelTopEdge* edge : marked)
        edge->SetNotCurrentKey();
    };
    for (int i = 0; i < _Contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = _Contour->GetEdgeAt(i);
      if (!edge || edge->HasCurrentKey())
        continue;
      bool found = false;
      for (VyrQelMapOfObject* map : {&lineSides, &curvedSides})
        for (int k = 0; k < map->GetCount() && !found; ++k)
        {
          const void* side = nullptr;
          void* records = nullptr;
          if (!map->GetElement(k, side, records) || static_cast<const VyrQelTopWire*>(side)->IsIn(edge) < 0)
            continue;
          found = true;
          for (VyrQelTopEdge* member : EdgesOf(static_cast<const VyrQelTopWire*>(side)))
          {
            member->SetCurrentKey();
            marked.push_back(member);
          }
          _Sides->Add(side, records);
        }
      if (!found)
      {
        // A contour edge that lies in no side means the sides do not cover the contour. The marks
        // are cleared before leaving, while the key is still reserved.
        release();
        return failure("Invalid structure");
      }
    }
    release();
  }
  if (_Sides->GetCount() != expected)
    return failure("Invalid number of sides in map");
  return S_OK;
}

// Absorbs a tiny side between two long curved ones: the previous side takes over the edges and
// records of the tiny side and of the next one. The type of the tiny side is not looked at.
// Neighbours are found by position, with the first and last side adjacent, so _Sides must be in
// contour order.
HRESULT VyrQelTop2DHoleProperties::MergeCurveLineCurveSides()
{
  if (!_Contour || _Sides->GetCount() == 0)
    return E_FAIL;
  if (_Sides->GetCount() == 1)
    return S_OK;
  const int before = _Sides->GetCount();
  bool merged = true;
  // Each merge shifts the positions, so the scan restarts from the first side. It ends because a
  // merge removes at least one side and a count of 1 stops the inner loop.
  while (merged)
  {
    merged = false;
    const int count = _Sides->GetCount();
    for (int i = 1; i <= count && count > 1; ++i)
    {
      const int previous = i == 1 ? count : i - 1;
      const int next = i == count ? 1 : i + 1;
      VyrQelArrayOfPtr* records = nullptr;
      VyrQelArrayOfPtr* previousRecords = nullptr;
      VyrQelArrayOfPtr* nextRecords = nullptr;
      VyrQelTopWire* side = SideAt(i, &records);
      VyrQelTopWire* previousSide = SideAt(previous, &previousRecords);
      VyrQelTopWire* nextSide = SideAt(next, &nextRecords);
      if (!side || !previousSide || !nextSide)
        continue;
      const SideType previousType = GetSideType(previousRecords);
      const SideType nextType = GetSideType(nextRecords);
      const bool curvedAround = (previousType == CurvedSide || previousType == MergedCurvedSide) &&
                                (nextType == CurvedSide || nextType == MergedCurvedSide);
      const double length = side->GetLength();
      // With a _Scale of 10 a side of length 1 is below 0.2 * 10 = 2 and merges if both neighbours
      // are longer than 20 * 1 = 20. A neighbour of exactly 20 prevents it.
      if (!curvedAround || previousSide->GetLength() <= kMergeNeighbourRatio * length ||
          nextSide->GetLength() <= kMergeNeighbourRatio * length || length >= kMergeLength * _Scale)
        continue;
      Print().TraPrint("MergeSide: Hole= %u, very small line %u (%f) side between two curve side: prev= %u (%f), "
                       "next= %u (%f)\n",
                       _Contour->GetTag(), side->GetTag(), length, previousSide->GetTag(), previousSide->GetLength(),
                       nextSide->GetTag(), nextSide->GetLength());
      // With two sides, the previous and the next are the same wire. Its edges and records must
      // not be added again, and it must not be deleted, as it is the side that remains.
      const bool nextIsPrevious = nextSide == previousSide;
      for (VyrQelTopEdge* edge : EdgesOf(side))
        previousSide->AddEdge(edge, 0);
      if (!nextIsPrevious)
        for (VyrQelTopEdge* edge : EdgesOf(nextSide))
          previousSide->AddEdge(edge, 0);
      previousRecords->Append(*records);
      // The wire is the key, so it leaves the map before it is deleted. The array goes too, but
      // its records live on in previousRecords.
      _Sides->Remove(side);
      delete side;
      delete records;
      if (!nextIsPrevious)
      {
        previousRecords->Append(*nextRecords);
        _Sides->Remove(nextSide);
        delete nextSide;
        delete nextRecords;
      }
      // All records get the type, as GetSideType reads only the first while
      // GetMinCurveSidePosition checks each. The merged type counts as curved above, so the result
      // can take part in a further merge.
      for (Record* record : VyrTyped<Record>(*previousRecords))
        record->type = MergedCurvedSide;
      merged = true;
      break;
    }
  }
  if (_Sides->GetCount() == 0)
  {
    Print().TraPrint("MergeSides: Hole=%u, nbSideBefores=%d, nbSides in map=%d\n", _Contour->GetTag(), before,
                     _Sides->GetCount());
    return VYR_QEL_LOG_ERROR("Invalis number of sides in map", E_FAIL);
  }
  return S_OK;
}

// Gathers counts, totals and extremes in locals and stores them after the loop, so an invalid side
// leaves the members as they were. A kind without sides gets 0 as its minimum instead of DBL_MAX.
HRESULT VyrQelTop2DHoleProperties::ComputeAndStoreSidesProperties()
{
  if (_Sides->GetCount() == 0)
    return E_FAIL;
  int lines = 0;
  int curves = 0;
  double lineTotal = 0.0;
  double curveTotal = 0.0;
  double lineMin = DBL_MAX;
  double lineMax = 0.0;
  double curveMin = DBL_MAX;
  double curveMax = 0.0;
  for (int i = 1; i <= _Sides->GetCount(); ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    const VyrQelTopWire* side = SideAt(i, &records);
    if (!side || !records)
      return VYR_QEL_LOG_ERROR("Invalid side", E_FAIL);
    const double length = side->GetLength();
    const SideType type = GetSideType(records);
    if (type == LineSide)
    {
      ++lines;
      lineTotal += length;
      lineMin = std::min(lineMin, length);
      lineMax = std::max(lineMax, length);
    }
    else if (type == CurvedSide || type == MergedCurvedSide)
    {
      ++curves;
      curveTotal += length;
      curveMin = std::min(curveMin, length);
      curveMax = std::max(curveMax, length);
    }
  }
  _NbLineSides = lines;
  _NbCurvedSides = curves;
  _TotalLineLength = lineTotal;
  _TotalCurvedLength = curveTotal;
  _MinLineLength = lines > 0 ? lineMin : 0.0;
  _MaxLineLength = lines > 0 ? lineMax : 0.0;
  _MinCurvedLength = curves > 0 ? curveMin : 0.0;
  _MaxCurvedLength = curves > 0 ? curveMax : 0.0;
  return S_OK;
}

// Runs partition, line sides, curved sides, sorting, merging and properties in turn. A failure
// sets HoleStatusSidesFailed, which skips the later steps but not the freeing of the working maps,
// and the side map then ends up empty.
HRESULT VyrQelTop2DHoleProperties::IdentifyAllSides(double)
{
  if (!_Contour)
    return E_FAIL;
  const unsigned tag = _Contour->GetTag();
  VyrQelMapOfTopologicalObject edges;
  int nbLineEdges = 0;
  int nbCurvedEdges = 0;
  HRESULT result = PartitionEdges(nbLineEdges, nbCurvedEdges, edges);
  if (FAILED(result))
  {
    Print().TraPrint("VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to partition edges for hole: %u\n", tag);
    AddStatus(HoleStatusSidesFailed);
  }
  if (_DebugMode == 1 && _Hole == 0)
    CheckMapOfEdges(1, edges);

  VyrQelMapOfObject lineSides;
  VyrQelMapOfObject curvedSides;
  // Decides by the status flag and not by result, so a flag that is already set skips the step
  // too. As nothing runs after a failure, result keeps the first error.
  const auto step = [&](const std::function<HRESULT()>& run, const char* trace) {
    if (HasStatus(HoleStatusSidesFailed))
      return;
    result = run();
    if (FAILED(result))
    {
      Print().TraPrint(trace, tag);
      AddStatus(HoleStatusSidesFailed);
    }
  };
  step([&] { return IdentifyLineSides(nbLineEdges, nbCurvedEdges, edges, lineSides); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to identify line sides for hole: %u\n");
  step([&] { return IdentifyCurvedSides(nbLineEdges, nbCurvedEdges, edges, curvedSides); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to identify curved sides for hole: %u\n");
  step([&] { return SortSides(lineSides, curvedSides); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to sort sides for hole: %u\n");

  // The records now belong to the sides. What the side map took leaves the working maps; records
  // that no side holds (after a failure) are freed, then the working maps with what they kept.
  for (VyrQelMapOfObject* working : {&lineSides, &curvedSides})
    for (int k = working->GetCount() - 1; k >= 0; --k)
    {
      // The loop runs backwards because RemoveAt moves later entries down. A sort that failed
      // halfway leaves some sides in _Sides and others here, and each then has one owner.
      const void* side = nullptr;
      void* records = nullptr;
      if (working->GetElement(k, side, records) && _Sides->Locate(side) > 0)
        working->RemoveAt(k);
    }
  const auto heldBy = [](const VyrQelMapOfObject& sides, const void* record) {
    for (int k = 0; k < sides.GetCount(); ++k)
    {
      const void* side = nullptr;
      void* records = nullptr;
      if (sides.GetElement(k, side, records) && records && static_cast<VyrQelArrayOfPtr*>(records)->Contains(record))
        return true;
    }
    return false;
  };
  for (int k = 0; k < edges.GetCount(); ++k)
  {
    const VyrQelTopologicalObject* edge = nullptr;
    void* value = nullptr;
    // A record held by a side is freed along with it by DeleteSides, so only one that none of the
    // three maps holds is deleted here.
    if (edges.GetElement(k, edge, value) && value && !heldBy(*_Sides, value) && !heldBy(lineSides, value) &&
        !heldBy(curvedSides, value))
      delete static_cast<Record*>(value);
  }
  // Only the entries are dropped, as the records belong to sides or are gone; RemoveMapOfEdges
  // would delete them a second time.
  edges.Reset();
  DeleteSides(lineSides);
  DeleteSides(curvedSides);

  // Has to follow the emptying of the working maps, as it deletes wires and arrays that these
  // would otherwise still point to.
  step([&] { return MergeCurveLineCurveSides(); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to merge sides for hole: %u\n");
  step([&] { return ComputeAndStoreSidesProperties(); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to identify sides properties for hole: %u\n");
  if (_DebugMode == 1 && !HasStatus(HoleStatusSidesFailed))
    CheckMapOfSides(1);

  // The pending flag goes in either case. After a failure the sides and their figures are cleared,
  // so no partial set remains.
  RemoveStatus(HoleStatusSidesPending);
  if (HasStatus(HoleStatusSidesFailed))
    RemoveMapOfSides();
  return result;
}

// ---- Accessors --------------------------------------------------------------------------------------

VyrQelTop2DHoleProperties::SideType VyrQelTop2DHoleProperties::GetSideType(const VyrQelArrayOfPtr* records)
{
  // The first record speaks for the side, since sides are built from records of one type and a
  // merge sets them all alike.
  if (!records || records->Size() == 0 || !records->GetFirst())
    return static_cast<SideType>(0);
  return static_cast<const Record*>(records->GetFirst())->type;
}

// Gives each side a code: 1 for a line, 3 for a curved side whose first record is hybrid, 2 for
// any other curved side. The wires stay owned by _Sides and the values are no record arrays, so
// the map must not go to DeleteSides.
void VyrQelTop2DHoleProperties::GetMapOfWires(VyrQelMapOfObject& wires) const
{
  for (int i = 1; i <= _Sides->GetCount(); ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    VyrQelTopWire* side = SideAt(i, &records);
    if (!side)
      continue;
    const SideType type = GetSideType(records);
    int code = 2;
    if (type == LineSide)
      code = 1;
    else if (static_cast<const Record*>(records->GetFirst())->hybrid)
      code = 3;
    wires.Add(side, code);
  }
}

// Returns 1 with a point of a curved side, or 0 with a zero point when there is no side, no
// record, or a record that is not curved. The point is that of the smallest absolute radius, the
// first one on a tie, or the middle of the side.
int VyrQelTop2DHoleProperties::GetMinCurveSidePosition(const VyrQelTopWire* side, const VyrQelArrayOfPtr* records,
                                                       double point[3], int mode) const
{
  point[0] = point[1] = point[2] = 0.0;
  if (!side || !records || records->Size() == 0)
    return 0;
  const Record* smallest = nullptr;
  double largest = 0.0;
  for (const Record* record : VyrTyped<const Record>(*records))
  {
    if (!record || (record->type != CurvedSide && record->type != MergedCurvedSide))
      return 0;
    if (!smallest || std::fabs(record->radius) < std::fabs(smallest->radius))
      smallest = record;
    largest = std::max(largest, std::fabs(record->radius));
  }
  std::copy(smallest->point, smallest->point + 3, point);
  // In mode 0 with radii 10 and 12, 1.1 * 10 = 11 is at most 12, so the point of the smallest
  // radius stands. With 10 and 10.5 the radii count as alike and the middle is taken, if it can be
  // computed. Mode 1 asks for the middle whatever the radii.
  if ((records->Size() == 1 && mode == 0) || (1.1 * std::fabs(smallest->radius) <= largest && mode != 1))
    return 1;
  double middle[3];
  if (SUCCEEDED(side->GetCoor(0.5 * side->GetLength(), middle)))
    std::copy(middle, middle + 3, point);
  return 1;
}

void VyrQelTop2DHoleProperties::RemoveMapOfSides()
{
  DeleteSides(*_Sides);
  _TotalLineLength = _TotalCurvedLength = 0.0;
  _MinLineLength = _MaxLineLength = _MinCurvedLength = _MaxCurvedLength = 0.0;
  _NbLineSides = _NbCurvedSides = 0;
}

// Meant for a map whose records have not gone to sides: it deletes them all, and after
// TransfertSidesInMap the sides would be left with freed pointers.
void VyrQelTop2DHoleProperties::RemoveMapOfEdges(VyrQelMapOfTopologicalObject& edges)
{
  for (int k = 0; k < edges.GetCount(); ++k)
  {
    const VyrQelTopologicalObject* edge = nullptr;
    void* value = nullptr;
    if (edges.GetElement(k, edge, value))
      delete static_cast<Record*>(value);
  }
  edges.Reset();
}

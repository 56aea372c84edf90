// Where a path drawn on the support crosses the topology of a domain: its crossings with the edges
// and isolated vertices near it, split into single records along the path, with the overlaps along
// edges resolved so that each stretch of the path runs along one edge at most.
#include "VyrQelTopologyServices.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kEps = 2.220446049250313e-16;
// With 0.1, an overlap is dropped when the two chords are within about 6 degrees of perpendicular.
constexpr double kAligned = 0.1;  // |cos| below: an overlap that crosses rather than follows
constexpr int kGapSamples = 6;    // points of the second curve measured to the path: 0, 0.2, ... 1
constexpr int kSplitLimit = 100000;  // a guard: every split shortens an item, so the scan ends well before

// The abscissa of the last point, which is the length of the whole polyline. A one-point curve, as
// built for an isolated vertex, asks for index 0.
double LengthOf(const VyrQelTessCurve& curve) { return curve.GetLength(curve.GetNumberOfPoints() - 1); }

// Abscissas outside the curve are brought back to its nearest end, so rounding at the bounds of an
// overlap cannot ask for a place beyond the polyline.
void PointAt(const VyrQelTessCurve& curve, double abscissa, double xyz[3])
{
  int segment = 0;
  curve.GetCoorOnTess(std::clamp(abscissa, 0.0, LengthOf(curve)), segment, xyz);
}

// The list holds plain pointers, so records are destroyed one by one before it is emptied. Null
// entries are skipped, and calling this on an empty list does nothing.
void DeleteAll(VyrQelList<VyrQelTessCurveInt>& list)
{
  for (int i = 0; i < list.Size(); ++i)
    if (VyrQelTessCurveInt* each = list[i])
    {
      each->Remove();
      delete each;
    }
  list.RemoveAll();
}

// One single intersection along the path, while the filter works.
struct Item
{
  double score = DBL_MAX;  // how far the second curve lies from the path along the overlap
  // Start, end and reference abscissa on the path. A point crossing is placed by the third value,
  // an overlap by the first two.
  double onPath[3] = {-1.0, -1.0, -1.0};
  // The same three for the second curve. With a negative sense, the first value faces the end of
  // the path span and the second its start.
  double onSecond[3] = {-1.0, -1.0, -1.0};
  double distance = 0.0;
  void* object = nullptr;
  // The count goes with the entry in the filter's vector. Sorting and plain copies of an item
  // leave it alone, so a copy that becomes a new entry needs its own AddRef.
  VyrQelTessCurve* curve = nullptr;  // one reference
  VyrQelTopVertex* startVertex = nullptr;
  VyrQelTopVertex* endVertex = nullptr;
  // Stays 0 for a point crossing; Orient sets 1 or -1 for an overlap that it keeps.
  int sense = 0;
  int secondFlag = 0;
  int type = 0;
  // Dropped items stay in the vector with 0 here, so the destructor still finds their curve
  // reference to release.
  int valid = 1;

  // Sort order depends on this: points go by their reference abscissa, overlaps by their start.
  // Both scans in ResolveOverlaps rely on it.
  double Key() const { return type == 0 ? onPath[2] : onPath[0]; }
};

// The sum of the distances to the path of the second curve's points along the item's span.
double GapScore(const VyrQelTessCurve& path, const Item& item)
{
  double score = 0.0;
  for (int k = 0; k < kGapSamples; ++k)
  {
    // The last sample falls on onSecond[1] because the divisor is one less than the count: for a
    // span from 10 to 20 the samples are 10, 12, 14, 16, 18 and 20.
    const double at = item.onSecond[0] + (item.onSecond[1] - item.onSecond[0]) * k / (kGapSamples - 1);
    double xyz[3];
    PointAt(*item.curve, at, xyz);
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    path.ClosestPoint(xyz, closest, s, d);
    score += d;
  }
  return score;
}

// Works on a flat list of items in three steps that must run in this order: Read empties the
// records into items, ResolveOverlaps cuts and drops items, Write builds new records from the
// valid ones. The path is held by reference without a count, so it must outlive the filter.
class Filter
{
public:
  Filter(VyrQelTessCurve& path, double tolerance, double overlapTolerance)
    : _Path(path), _Tolerance(tolerance), _Overlap(overlapTolerance)
  {
  }
  ~Filter()
  {
    for (Item& item : _Items)
      if (item.curve)
        item.curve->Release();
  }
  // A copy would release the same curve references a second time in its destructor.
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // Takes the single intersections of every record made on the path; the records are deleted.
  void Read(VyrQelList<VyrQelTessCurveInt>& list)
  {
    for (int i = 0; i < list.Size(); ++i)
    {
      VyrQelTessCurveInt* record = list[i];
      if (!record)
        break;
      VyrQelTessCurve* first = nullptr;
      VyrQelTessCurve* second = nullptr;
      void* object = nullptr;
      TessCurveIntersectionType type = TessCurvePointIntersection;
      record->GetData(first, second, object, type);
      // A record made on another path, or lacking its second curve or object, gives no items but
      // is still deleted below.
      if (first == &_Path && second && object)
        for (int k = 1; k <= record->GetNbInt(); ++k)
        {
          // Intersections are numbered from 1 in a record. One that cannot be read is skipped, and
          // the rest of the record is still used.
          Item item;
          int sense = 0;
          if (FAILED(record->GetInt(k, item.onPath, item.onSecond, item.distance, sense, item.secondFlag)))
            continue;
          item.object = object;
          item.curve = second;
          // The record is destroyed at the end of this turn, so the item takes its own reference
          // to keep the curve alive.
          second->AddRef();
          item.type = type;
          if (item.type != 0)
            Orient(item);
          _Items.push_back(item);
        }
      record->Remove();
      delete record;
    }
    list.RemoveAll();
  }

  // Cuts overlaps at each other's ends until two that compete cover the same span, then keeps one
  // of them. With tolerance 0.1, [0, 10] and [4, 12] become [0, 4], [4, 10] twice and [10, 12];
  // one of the two equal spans is then dropped.
  void ResolveOverlaps()
  {
    Sort();
    // A split appends its parts at the end of the vector, so the order must be restored before the
    // next scan and before the pass over the crossings.
    for (int splits = 0; splits < kSplitLimit && ScanOnce(); ++splits)
      Sort();
    // A crossing inside an overlap is part of it.
    for (const Item& overlap : _Items)
    {
      if (!overlap.valid || overlap.type == 0)
        continue;
      for (Item& other : _Items)
      {
        if (&other == &overlap || !other.valid || other.type == 1)
          continue;
        // Point crossings are sorted by this same value, so those further on lie beyond the
        // overlap as well.
        if (other.onPath[2] > overlap.onPath[1])
          break;
        // Both ends count as inside: a crossing exactly where an overlap starts or stops is
        // dropped too.
        if (other.onPath[2] >= overlap.onPath[0])
          other.valid = 0;
      }
    }
  }

  // On failure the records already appended stay in the list, and the caller has to delete them.
  // The record that failed is not in the list yet, so it is destroyed here.
  HRESULT Write(VyrQelList<VyrQelTessCurveInt>& list) const
  {
    for (const Item& item : _Items)
    {
      if (!item.valid)
        continue;
      auto* record = new VyrQelTessCurveInt();
      HRESULT written = record->Initialize(&_Path, item.curve, item.object,
                                           static_cast<TessCurveIntersectionType>(item.type));
      if (SUCCEEDED(written))
        written = record->Append(item.onPath[0], item.onPath[1], item.onPath[2], item.onSecond[0], item.onSecond[1],
                                 item.onSecond[2], item.distance, item.sense, item.secondFlag);
      if (FAILED(written))
      {
        record->Remove();
        delete record;
        return written;
      }
      list.Append(record);
    }
    return S_OK;
  }

private:
  // The sense of an overlap along its second curve, the vertices at its ends and its gap score; an
  // overlap too short on the second curve or across it is dropped.
  void Orient(Item& item) const
  {
    double a[3];
    double b[3];
    double e[3];
    double f[3];
    PointAt(_Path, item.onPath[0], a);
    PointAt(_Path, item.onPath[1], b);
    PointAt(*item.curve, item.onSecond[0], e);
    PointAt(*item.curve, item.onSecond[1], f);
    VyrMathVector u = VyrMathVector(b) - VyrMathVector(a);
    VyrMathVector w = VyrMathVector(f) - VyrMathVector(e);
    // The cosine between the chords of the two spans. A chord of zero length, as when an overlap
    // closes on itself, gives 0 and so leads to the drop below.
    const double c = u.Norm() > 0.0 && w.Norm() > 0.0 ? (u * (1.0 / u.Norm())) * (w * (1.0 / w.Norm())) : 0.0;
    const double span = std::fabs(item.onSecond[1] - item.onSecond[0]);
    // A short overlap is kept when it covers its whole curve: with an overlap tolerance of 1, a
    // span of 0.5 is dropped on a curve of length 3 but kept on a curve of length 0.5.
    if ((span < _Overlap && span < LengthOf(*item.curve)) || std::fabs(c) < kAligned)
    {
      item.valid = 0;
      return;
    }
    item.sense = c >= 0.0 ? 1 : -1;
    // The untyped pointer is read back as a topological object, so records with overlaps handed to
    // the filter must carry one.
    auto* object = static_cast<VyrQelTopologicalObject*>(item.object);
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
      static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(ends[0], ends[1]);
    else if (object->GetDimension() == VyrQelTopologicalDimension::Vertex)
      ends[0] = ends[1] = static_cast<VyrQelTopVertex*>(object);
    double p1[3] = {0.0, 0.0, 0.0};
    double p2[3] = {0.0, 0.0, 0.0};
    if (ends[0])
      ends[0]->GetCoor(p1);
    if (ends[1])
      ends[1]->GetCoor(p2);
    // When the path runs against the edge, its start is compared with the edge's end vertex and
    // its end with the edge's start vertex.
    const bool forward = item.sense > 0;
    if (ends[0] && ends[1])
    {
      if (VyrMathPoint(a).DistanceTo(forward ? p1 : p2) < _Tolerance)
        item.startVertex = forward ? ends[0] : ends[1];
      if (VyrMathPoint(b).DistanceTo(forward ? p2 : p1) < _Tolerance)
        item.endVertex = forward ? ends[1] : ends[0];
    }
    item.score = GapScore(_Path, item);
  }

  // A stable sort keeps items with equal keys in their previous order, so the outcome does not
  // vary between runs.
  void Sort()
  {
    std::stable_sort(_Items.begin(), _Items.end(), [](const Item& x, const Item& y) { return x.Key() < y.Key(); });
  }

  // One pass of the pairwise scan of the overlaps; true when an item was split, so that the scan
  // must start again.
  bool ScanOnce()
  {
    for (std::size_t i = 0; i < _Items.size(); ++i)
    {
      if (!_Items[i].valid || _Items[i].type == 0)
        continue;
      for (std::size_t j = i + 1; j < _Items.size() && _Items[i].valid; ++j)
      {
        Item& a = _Items[i];
        Item& b = _Items[j];
        // Overlaps that merely touch, or share less than the tolerance, are left as they are.
        if (!b.valid || b.type == 0 || b.onPath[0] > a.onPath[1] - _Tolerance)
          continue;
        // The second overlap starts at the vertex where the first one ends, so the two follow each
        // other along the path and are not competing.
        if (b.startVertex && b.startVertex == a.endVertex)
          continue;
        // Split may reallocate the vector, which leaves a and b dangling. Each split therefore
        // returns at once, and its abscissa is passed by value.
        if (b.onPath[0] > a.onPath[0] + _Tolerance)
          return Split(i, b.onPath[0]);
        if (b.onPath[1] < a.onPath[1] - _Tolerance)
          return Split(i, b.onPath[1]);
        // From here both spans start together within the tolerance; the longer one is cut where
        // the shorter one ends, here the second.
        if (b.onPath[1] > a.onPath[1] + _Tolerance)
          return Split(j, a.onPath[1]);
        if (std::fabs(b.onPath[1] - a.onPath[1]) < _Tolerance)
        {
          if (b.score <= a.score)
            b.valid = 0;
          else
            a.valid = 0;
          continue;
        }
        if (VyrQelTraceServices::_Print)
          VyrQelTraceServices::_Print->TraPrint(
              "FilterPathIntersections : Confusion non trait\xe9"
              "e cur [%f, %f], next [%f, %f] \n",
              a.onPath[0], a.onPath[1], b.onPath[0], b.onPath[1]);
        a.valid = 0;
        b.valid = 0;
      }
    }
    return false;
  }

  // Replaces item index by its two parts on either side of the path abscissa s.
  bool Split(std::size_t index, double s)
  {
    // A copy, since the appends below may move the vector. It takes no reference; the entry it
    // came from keeps its own.
    Item whole = _Items[index];
    _Items[index].valid = 0;
    const double x1 = whole.onPath[0];
    const double x2 = whole.onPath[1];
    // The fraction of the path span before the cut; a span of practically no length is cut in the
    // middle to avoid dividing by zero.
    const double r = x2 - x1 <= kEps ? 0.5 : (s - x1) / (x2 - x1);
    const double o1 = whole.onSecond[0];
    const double o2 = whole.onSecond[1];
    // The second curve is cut in proportion. For path span [0, 10], second span [20, 30] and a cut
    // at 4, r is 0.4: m is 24 with a positive sense. With a negative one m is 26, and the first
    // part takes [26, 30], the second [20, 26].
    const double m = whole.sense >= 0 ? o1 + r * (o2 - o1) : o1 + (1.0 - r) * (o2 - o1);
    Item parts[2] = {whole, whole};
    for (Item& part : parts)
    {
      part.valid = 1;
      part.curve->AddRef();
      // The cut itself lies at no known vertex, so only the outer ends get their vertices back
      // below.
      part.startVertex = nullptr;
      part.endVertex = nullptr;
    }
    parts[0].onPath[1] = s;
    parts[0].onPath[2] = s;
    parts[0].startVertex = whole.startVertex;
    parts[1].onPath[0] = s;
    parts[1].onPath[2] = x2;
    parts[1].endVertex = whole.endVertex;
    if (whole.sense >= 0)
    {
      parts[0].onSecond[1] = m;
      parts[1].onSecond[0] = m;
    }
    else
    {
      parts[0].onSecond[0] = m;
      parts[1].onSecond[1] = m;
    }
    for (Item& part : parts)
    {
      part.onSecond[2] = m;
      // The score belongs to a span, so each part is measured again over its own share of the
      // second curve.
      part.score = GapScore(_Path, part);
    }
    if (_Items.size() == _Items.capacity())
      _Items.reserve(2 * _Items.size() + 2);
    _Items.push_back(parts[0]);
    _Items.push_back(parts[1]);
    return true;
  }

  VyrQelTessCurve& _Path;
  double _Tolerance;
  double _Overlap;
  std::vector<Item> _Items;
};
}  // namespace

// Replaces the records in the list by filtered ones with one intersection each. A null path leaves
// the list untouched; a failure while writing leaves it empty, as the old records are gone by
// then.
HRESULT VyrQelTopologyServices::FilterPathIntersections(VyrQelTessCurve* path,
                                                        VyrQelList<VyrQelTessCurveInt>& intersections,
                                                        double tolerance, double overlapTolerance)
{
  if (!path)
    return E_INVALIDARG;
  Filter filter(*path, tolerance, overlapTolerance);
  filter.Read(intersections);
  filter.ResolveOverlaps();
  const HRESULT written = filter.Write(intersections);
  if (FAILED(written))
    DeleteAll(intersections);
  return written;
}

// Gathers candidate edges, intersects the path with each, adds the isolated vertices close to it
// and filters the lot. The result list is not cleared first: records already in it go through the
// filter too, and are deleted on a failure past the argument and manager checks.
HRESULT VyrQelTopologyServices::ComputePathIntersections(VyrQelTessCurve* path, const VyrQelTopDomain* domain,
                                                         VyrQelTopPositionOnEdge* start, VyrQelTopPositionOnEdge* end,
                                                         VyrQelList<VyrQelTessCurveInt>& result, double tolerance,
                                                         double overlapTolerance)
{
  if (!path || !domain || !start || !end || (!start->GetEdge() && !start->GetVertex()) ||
      (!end->GetEdge() && !end->GetVertex()))
    return E_INVALIDARG;
  VyrQelTopManager* manager = domain->GetTopManager();
  if (!manager)
    return VYR_FAIL("the domain has no topology manager");

  // The edges that the path may meet.
  VyrQelListOfTopologicalObject candidates;
  int owners = 0;
  void** ownerFaces = nullptr;
  double* ownerEnds = nullptr;
  path->GetAllOwners(owners, ownerFaces, ownerEnds, 0);
  // The two arrays are handed over by the call and are freed here on each way out.
  const std::unique_ptr<void*[]> ownOwners(ownerFaces);
  const std::unique_ptr<double[]> ownEnds(ownerEnds);
  // Without known owner faces there is nothing to narrow the search, so the edges come from the
  // whole domain.
  if (owners == 0)
    domain->GetEdges(candidates, 0, 2);
  else
  {
    for (const VyrQelTopPositionOnEdge* position : {start, end})
    {
      if (VyrQelTopVertex* vertex = position->GetVertex())
        vertex->GetConnected(VyrQelTopologicalDimension::Edge, candidates, 2, 0);
      if (VyrQelTopEdge* edge = position->GetEdge())
        candidates.Append(edge);
    }
    const VyrQelTopFace* previous = nullptr;
    for (int i = 0; i < owners; ++i)
    {
      const auto* face = static_cast<const VyrQelTopFace*>(ownerFaces[i]);
      // A null owner is skipped without forgetting the face before it: for owners A, null, B the
      // edges common to A and B are still looked for.
      if (!face || face == previous)
        continue;
      for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
           contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
        if (contour->HasStatus(VyrQelTopFaceContourStatus::EdgeAR))
          contour->GetCurrentEdges(2, candidates);
      if (previous)
      {
        // The edges between two faces that the path passes one after the other.
        VyrQelListOfTopologicalObject before;
        VyrQelListOfTopologicalObject after;
        previous->GetCurrentEdges(0, before);
        face->GetCurrentEdges(0, after);
        before.RemoveDuplicate();
        after.RemoveDuplicate();
        const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
        // The edges of the first face are marked, then those of the next are tested for the mark,
        // which finds the shared ones without comparing each pair.
        for (VyrQelTopologicalObject* edge : before)
          if (edge)
            edge->SetCurrentKey();
        for (VyrQelTopologicalObject* edge : after)
          if (edge && edge->HasCurrentKey())
            candidates.Append(edge);
      }
      previous = face;
    }
  }
  // An edge can arrive from an end position, a contour and a pair of faces; left in twice, it
  // would have its crossings recorded twice.
  candidates.RemoveDuplicate();

  // The isolated vertices of the domain.
  std::vector<VyrQelTopVertex*> isolated;
  // A vertex with no edges cannot be reached through the candidate edges, so it is collected
  // separately.
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopologicalObject* parent = domain->GetParentAt(i);
    if (parent && parent->GetDimension() == VyrQelTopologicalDimension::Vertex &&
        parent->HasStatus(VyrQelTopStatus::External) &&
        static_cast<VyrQelTopVertex*>(parent)->GetDegree(0) == 0)
      isolated.push_back(static_cast<VyrQelTopVertex*>(parent));
  }

  const auto fail = [&result](HRESULT failure) {
    DeleteAll(result);
    return failure;
  };
  VyrMathBox pathBox;
  path->Get3DBoundingBox(pathBox);
  const double pathLength = LengthOf(*path);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidates))
  {
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve || !edge->IsExplicit())
      continue;
    VyrMathBox box;
    curve->Get3DBoundingBox(box);
    // The boxes are compared first to spare the full intersection for edges out of reach of the
    // path.
    if (!box.IsIntersecting(pathBox, tolerance))
      continue;
    auto* crossing = new VyrQelTessCurveInt();
    HRESULT found = crossing->Initialize(path, curve, edge, TessCurvePointIntersection);
    if (SUCCEEDED(found))
      found = path->ComputeIntersections(curve, 0.0, pathLength, 0.0, LengthOf(*curve), tolerance, crossing, 0);
    if (FAILED(found))
    {
      crossing->Remove();
      delete crossing;
      return fail(found);
    }
    // Finding no intersection, or failing in Compute, is not an error: the record is discarded and
    // the search goes on.
    if (crossing->GetNbInt() >= 1 && SUCCEEDED(crossing->Compute(tolerance)))
      result.Append(crossing);
    else
    {
      crossing->Remove();
      delete crossing;
    }
  }

  for (VyrQelTopVertex* vertex : isolated)
  {
    VyrQelTopVertex* current = vertex->GetCurrentVertex();
    if (!current || !current->IsActive())
      continue;
    double xyz[3];
    current->GetCoor(xyz);
    if (!pathBox.IsContaining(xyz, tolerance))
      continue;
    double closest[3];
    double s = 0.0;
    double d = DBL_MAX;
    path->ClosestPoint(xyz, closest, s, d);
    // Written as a negation so that a distance that is not a number is rejected as well.
    if (!(d < tolerance))
      continue;
    // The vertex is presented as a curve of a single point, so that its crossing has the same form
    // as one with an edge.
    auto* point = new VyrQelTessCurve(1, xyz, 1, nullptr);
    auto* crossing = new VyrQelTessCurveInt();
    HRESULT made = crossing->Initialize(path, point, current, TessCurvePointIntersection);
    point->Release();
    // The three path abscissas are equal because the crossing has no extent; the filter sorts it
    // by the third.
    if (SUCCEEDED(made))
      made = crossing->Append(s, s, s, 0.0, 0.0, 0.0, d, 0, 0);
    if (FAILED(made))
    {
      crossing->Remove();
      delete crossing;
      return fail(made);
    }
    result.Append(crossing);
  }

  const HRESULT filtered = FilterPathIntersections(path, result, tolerance, overlapTolerance);
  // If the filter failed while writing, it has already emptied the list, and the second clearing
  // finds nothing to delete.
  return FAILED(filtered) ? fail(filtered) : filtered;
}

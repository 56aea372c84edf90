// The grouping's treatment of washers: the edges near a washer hole inactivated by the washer
// rules, and the edges linked to washers.
#include "VyrIQelRule.h"
#include "VyrQelList.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingTrace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int kLockMark = 0x40;
// One mask for three status bits, tested on an edge just before it would be inactivated in both
// washer passes.
constexpr int kActiveExternalDouble = 0x1 | 0x2 | 0x1000;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

bool IsLocked(const VyrQelTopologicalObject* object) { return object->HasStatus(kLockMark) != 0; }

// Copies the manager's linked list into a vector of borrowed pointers, in list order. The manager
// must exist, so callers test it first.
std::vector<VyrQelTopEdge*> AllEdges(VyrQelTopManager* manager)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    edges.push_back(edge);
  return edges;
}
}  // namespace

// --- Washers ----------------------------------------------------------------------------------------

namespace
{
constexpr int kFree = 0x800;
constexpr int kFaceFromHole = 0x2000;
constexpr int kFaceCollapsed = 0x1000;
constexpr int kFaceSewn = 0x4000;
constexpr int kFaceToSew = 0x8000;
constexpr int kInternalEdgeContour = 0x400000;
constexpr int kCleanedHole = 0x800000;
constexpr int kNotConvex = 0x2;
// A multiple of _MeshSize: with a mesh size of 5, a radial edge longer than 15 is left alone.
constexpr double kMaxRadialLength = 3.0;  // mesh sizes
// Both bounds are exclusive, so a radial edge must stand within 20 degrees of the perpendicular to
// the washer contour.
constexpr double kMinRadialAngle = 70.0;  // degrees
constexpr double kMaxRadialAngle = 110.0;

// The washer rules of the topology: diameter ranges and widths.
struct WasherRules
{
  // The three arrays run in parallel: index i gives the diameter range and the washer width of
  // rule i, for i below count.
  int count = 0;
  double* minimum = nullptr;
  double* maximum = nullptr;
  double* width = nullptr;
  // The struct owns the arrays that GetHoleWasherRules hands back. Pass it by reference, because a
  // copy would delete the same arrays a second time.
  ~WasherRules()
  {
    delete[] minimum;
    delete[] maximum;
    delete[] width;
  }
  // The last rule whose range holds the diameter, or -1.
  int Find(double diameter) const
  {
    // Both ends of a range count as inside, and a later match replaces an earlier one. With ranges
    // 5 to 10 and 10 to 20, a diameter of 10 gives index 1.
    int found = -1;
    for (int i = 0; i < count; ++i)
      if (minimum[i] <= diameter && diameter <= maximum[i])
        found = i;
    return found;
  }
};

// False covers a missing algorithms object, no rules, a failed read and an empty table alike. Both
// callers take it as nothing to do and return S_OK.
bool ReadWasherRules(VyrQelTopManagerAlgorithms* algorithms, WasherRules& rules)
{
  VyrQelList<VyrIQelRule> found;
  if (!algorithms || algorithms->HasWasherRules(found) <= 0)
    return false;
  return SUCCEEDED(algorithms->GetHoleWasherRules(rules.count, rules.minimum, rules.maximum, rules.width)) &&
         rules.count > 0;
}

// A negative angle from GetAngle comes back as exactly -1 and is not converted, so callers can
// tell an unmeasured angle from a real one.
double DegreesAt(const VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second)
{
  const double angle = vertex->GetAngle(first, second, -1.0, 0, 0, 0);
  return angle < 0.0 ? -1.0 : Degrees(angle);
}

// Whether a vertex lies on the contour of some hole.
bool IsOnHoleContour(const VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges(1);
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  // One edge in a hole contour is enough, and null entries are skipped.
  return std::any_of(edges.begin(), edges.end(), [](const VyrQelTopologicalObject* edge) {
    return edge && static_cast<const VyrQelTopEdge*>(edge)->IsInHoleContour(0);
  });
}

// Whether every edge of a domain contour lies on a hole contour.
bool IsHoleDomainContour(const VyrQelTopDomainContour* contour)
{
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    if (!edge || !edge->IsInHoleContour(0))
      return false;
  }
  // An empty contour passes the loop without a test, so it is refused here.
  return contour->GetNumberOfComponents() > 0;
}
}  // namespace

// Works in two stages. The first finds, around each hole closed by a single edge, the short edges
// that meet the washer's outer contour nearly at right angles. The second submits them one at a
// time to the quality simulation, so no edge is inactivated while the surroundings of the holes
// are still being measured.
HRESULT VyrQelTopGrouping::InactivateEdgesNearWashers()
{
  if (!_TopManager || !_Algorithms)
    return VYR_FAIL("no topology manager to look for washers in");
  WasherRules rules;
  // A closed surface or the lack of washer rules is a normal outcome, not an error.
  if (_ClosedSurface || !ReadWasherRules(_Algorithms, rules))
    return S_OK;

  VyrQelListOfTopologicalObject candidates(1);
  for (VyrQelTopEdge* hole : AllEdges(_TopManager))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    hole->GetCurrentVertices(start, end);
    // Only a hole made of one edge qualifies: its start and end are the same vertex. It must also
    // carry the free status.
    if (!start || start != end || !hole->HasStatus(kFree))
      continue;
    VyrQelTopFaceContour* holeContour = hole->IsInHoleContour(0);
    VyrQelTop2DHoleProperties* properties = holeContour ? holeContour->Get2DHoleProperties() : nullptr;
    if (!properties || properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeRectangular)
      continue;
    const VyrQelTopologicalObject* holeFace = holeContour->GetFace();
    if (holeFace && (holeFace->HasStatus(kFaceCollapsed) || holeFace->HasStatus(kFaceSewn)))
      continue;
    const double diameter = properties->GetDiameter();
    if (diameter <= 0.0)
      continue;
    // For these two shapes the diameter alone says too little, so elongated holes are dropped. A
    // hole of 30 by 12 has a ratio of 2.5 and is skipped, while 20 by 12 gives about 1.67 and
    // stays. The zero test must come first because it protects the division.
    if (properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeOblong ||
        properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeOther)
    {
      double length = 0.0;
      double width = 0.0;
      double height = 0.0;
      properties->GetDimensions(length, width, height);
      if (width == 0.0 || length / width > 2.0)
        continue;
    }
    const int rule = rules.Find(diameter);
    if (rule < 0)
      continue;
    const double washerWidth = rules.width[rule];

    // The one active domain around the hole and the washer's outer contour.
    VyrQelListOfTopologicalObject domains(1);
    // With several active domains around the hole, or none, there is no single washer ring to
    // examine.
    hole->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0x1, 0);
    if (domains.Size() != 1)
      continue;
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetFastAt(0));
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    VyrQelTopDomainContour* outer = nullptr;
    int others = 0;
    for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
    {
      // Contours that contain the hole edge, or consist wholly of hole edges, are inner
      // boundaries. What remains can be the outside of the washer.
      if (!contour || contour->IsEdgeIn(hole, 0) >= 0 || IsHoleDomainContour(contour))
        continue;
      outer = contour;
      ++others;
    }
    // Two candidates would be ambiguous. A contour of one edge is also useless, since the test
    // below needs two different contour edges at a vertex.
    if (others != 1 || outer->GetNumberOfComponents() <= 1)
      continue;

    VyrQelTessCurve* holeCurve = hole->GetCurveOnSupport();
    if (!holeCurve)
      continue;
    // The edge key marks the edges of this outer contour until it is released at the end of the
    // pass. The exits in between leave only the inner loops; a new exit from the hole's pass must
    // release the key as well.
    _TopManager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopVertex*> near;
    for (int i = 0; i < outer->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = outer->GetComponentAt(i);
      if (!use || !use->GetEdge())
        continue;
      // Marked before the vertex is tested, so the edge still counts as part of the contour if it
      // yields no start vertex.
      use->GetEdge()->SetCurrentKey();
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      use->GetCurrentVertices(from, to);
      if (!from)
        continue;
      double xyz[3];
      double closest[3];
      double abscissa = 0.0;
      double distance = 0.0;
      from->GetCurrentCoor(xyz);
      holeCurve->ClosestPoint(xyz, closest, abscissa, distance);
      // Keeps vertices up to one mesh size beyond the washer. With a washer width of 4 and a mesh
      // size of 5, a vertex 8 away from the hole curve is kept and one 9 away is not.
      if (distance < washerWidth + _MeshSize)
        near.push_back(from);
    }
    for (VyrQelTopVertex* vertex : near)
    {
      VyrQelListOfTopologicalObject connected(1);
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
      // Exactly three edges means two along the contour and one leaving it, so the radial edge is
      // unambiguous.
      if (connected.Size() != 3)
        continue;
      VyrQelTopEdge* alongContour[2] = {nullptr, nullptr};
      VyrQelTopEdge* radial = nullptr;
      int along = 0;
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(connected))
      {
        // The key tells the two kinds of edge apart, whatever order GetConnected returns them in.
        if (edge->HasCurrentKey() && along < 2)
          alongContour[along++] = edge;
        else
          radial = edge;
      }
      if (along != 2 || !radial || IsLocked(radial))
        continue;
      int reason = 0;
      // Any nonzero answer from the lock test keeps the edge.
      if (ApplyLockTest(radial, reason) != 0)
        continue;
      VyrQelMapOfObject fillets;
      _Algorithms->IsInFilletSide(radial, 3, fillets, 1, 0, 0);
      if (fillets.GetCount() > 0)
        continue;
      const double length = radial->GetLengthOnTess();
      if (length > kMaxRadialLength * _MeshSize)
      {
        VYR_GROUPING_PRINT(
            "VyrQelTopGrouping::InactivateEdgesNearWashers edge too long edg=%u, len=%f (MeshSize= %f, "
            "MaxMeshSize= %f)\n",
            radial->GetTag(), length, _MeshSize, _MaxMeshSize);
        continue;
      }
      const double contourAngle = DegreesAt(vertex, alongContour[0], alongContour[1]);
      // A corner in the contour needs its radial edge. If _AngleBetweenCurves is 20, an angle of
      // 150 between the two contour edges is below 160 and keeps it. An unmeasured angle of -1
      // does not trigger this rule.
      if (contourAngle >= 0.0 && contourAngle < 180.0 - _AngleBetweenCurves)
      {
        VYR_GROUPING_PRINT(
            "VyrQelTopGrouping::InactivateEdgesNearWashers: suppress edge of inactivation edg=%u\n",
            radial->GetTag());
        continue;
      }
      // The smaller of the two angles decides: 85 and 95 pass with 85, while 60 and 120 fail with
      // 60. If either angle is unmeasured the minimum is -1, which also fails.
      const double smallest =
          std::min(DegreesAt(vertex, radial, alongContour[0]), DegreesAt(vertex, radial, alongContour[1]));
      if (!(smallest > kMinRadialAngle && smallest < kMaxRadialAngle))
      {
        VYR_GROUPING_PRINT(
            "VyrQelTopGrouping::InactivateEdgesNearWashers Angle min at vertex %u and edg %u: %f\n",
            vertex->GetTag(), radial->GetTag(), smallest);
        continue;
      }
      candidates.Append(radial);
    }
    _TopManager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  }

  // Only the quality criterion decides, and every domain may be tried again.
  const std::uint32_t options = _Options;
  AddCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseQualityCriterion));
  RemoveCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseVerticesCriterion));
  ResetExludedDomains();
  bool failed = false;
  int total = 0;
  for (VyrQelTopEdge* radial : VyrTyped<VyrQelTopEdge>(candidates))
  {
    // Tested again for each candidate because inactivating an earlier one may have changed this
    // edge.
    if (!radial->HasStatus(kActiveExternalDouble))
      continue;
    // A list of one edge lets each candidate be judged alone, so a refusal or failure does not
    // affect the rest of the list.
    VyrQelListOfTopologicalObject single;
    single.Append(radial);
    int count = 0;
    if (FAILED(SimulateQualityAndInactivateEdges(single, count, nullptr)))
    {
      // The failure is remembered rather than returned at once, so the remaining edges are still
      // tried and the options are still restored.
      failed = true;
      continue;
    }
    if (count > 0)
      VYR_GROUPING_TOP_PRINT("Edge inactivated: %u\n", radial->GetTag());
    total += count;
  }
  _Options = options;
  if (failed)
  {
    VYR_GROUPING_PRINT("InactivateEdgesNearWashers: failed to inactivate edges linked to washer\n");
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Failed to inactivate edges linked to washer",
                                            E_FAIL);
  }
  VYR_GROUPING_PRINT("Total number of edges inactivated near washer: %d\n", total);
  return S_OK;
}

// Starts from the faces made from holes instead of single closed edges, and inactivates through
// the modifier directly, without the quality simulation. An edge goes if it joins hole contours or
// if its outer end branches.
HRESULT VyrQelTopGrouping::InactivateEdgesLinkedToWashers()
{
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!_TopManager || !modifier)
    return VYR_FAIL("no topology manager to look for washers in");
  WasherRules rules;
  if (_ClosedSurface || !ReadWasherRules(_Algorithms, rules))
    return S_OK;

  bool uncharacterised = false;
  int total = 0;
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstFace(); object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    // Faces already sewn, or waiting to be sewn, are not treated as washer holes.
    if (!face->HasStatus(kFaceFromHole) || face->HasStatus(kFaceSewn) || face->HasStatus(kFaceToSew))
      continue;
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    if (!contour || contour->HasStatus(kInternalEdgeContour) || contour->HasStatus(kCleanedHole))
      continue;
    VyrQelTop2DHoleProperties* properties = contour->Get2DHoleProperties();
    if (!properties)
    {
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__, " hole not characterized", E_FAIL);
      // One hole without properties does not stop the others, but it makes the whole call return
      // E_FAIL at the end.
      uncharacterised = true;
      continue;
    }
    if (properties->HasStatus(kNotConvex) ||
        properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeOther)
      continue;
    const double diameter = properties->GetDiameter();
    // The rule ranges are applied to circular holes only. The other shapes that get this far need
    // just a positive diameter.
    if (diameter <= 0.0 ||
        (properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeCircular && rules.Find(diameter) < 0))
      continue;

    // The edges leaving the hole contour at its active vertices.
    VyrQelListOfTopologicalObject own(1);
    VyrQelListOfTopologicalObject vertices(1);
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      if (!edge)
        continue;
      // Remembered so that the contour's own edges are not collected below as edges leaving it.
      own.Append(edge);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && vertex->IsActive())
          vertices.Append(vertex);
    }
    VyrQelListOfTopologicalObject edges(1);
    // The leaving edges are all gathered before the first one is inactivated, so the search sees
    // the hole's surroundings unchanged.
    for (VyrQelTopologicalObject* vertex : vertices)
    {
      VyrQelListOfTopologicalObject connected(1);
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
      for (VyrQelTopologicalObject* edge : connected)
        if (edge && !own.Contains(edge))
          edges.Append(edge);
    }
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      int reason = 0;
      // Only an answer of 1 keeps the edge here; other values let it go on to the next tests.
      if (ApplyLockTest(edge, reason) == 1)
        continue;
      VyrQelMapOfObject fillets;
      _Algorithms->IsInFilletSide(edge, 3, fillets, 1, 0, 0);
      if (fillets.GetCount() > 0)
      {
        VYR_GROUPING_PRINT("InactivateEdgesLinkedToWashers: edge isinFillet:%u\n", edge->GetTag());
        continue;
      }
      if (!edge->HasStatus(kActiveExternalDouble))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      // An end counts as on a hole if it belongs to this hole's active vertices or touches the
      // contour of any other hole.
      const bool startOn = vertices.Contains(start) || IsOnHoleContour(start);
      const bool endOn = vertices.Contains(end) || IsOnHoleContour(end);
      // Looks at ends away from this hole. An outer vertex of degree 3 qualifies the edge; one of
      // degree 2 that lies on no hole leaves it active.
      const bool offAndBranching = (!vertices.Contains(start) && start->GetDegree(0) >= 3) ||
                                   (!vertices.Contains(end) && end->GetDegree(0) >= 3);
      if (!(startOn && endOn) && !offAndBranching)
        continue;
      VyrQelTopDomain* merged = nullptr;
      VyrQelListOfTopologicalObject created(1);
      // A refused inactivation is simply not counted and does not change the result of the call.
      if (SUCCEEDED(modifier->InactivateEdge(edge, merged, 1, 1, &created)))
        ++total;
    }
  }
  VYR_GROUPING_PRINT("Number of inactivated edges connected to holes: %d\n", total);
  return uncharacterised ? E_FAIL : S_OK;
}

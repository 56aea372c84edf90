// The treatments around the grouping optimisation: vertices between collinear edges, internal
// contours, edges between coplanar domains, edges that guide a curved 1D direction and slanted
// edges. The edges around the washers of holes are in VyrQelTopGroupingWashers.cpp.

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingTrace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Takes vertices, internal contours, flat edges and slanted edges out of the active topology, and
// brings back edges that follow a curved direction. The changes go through the modifier held by
// _Algorithms, except for slanted edges, which are handed to SimulateQualityAndInactivateEdges.
// Identify1DCurveEdges has to run while the edges are still active and Activate1DCurveEdges after
// some of them were inactivated, because _CurvedEdges1D carries the selection from one to the
// other. The loops that change the topology work on lists gathered beforehand.
constexpr int kLockMark = 0x40;
constexpr int kGuiding = 0x200;
constexpr int kActiveExternalDouble = 0x1 | 0x2 | 0x1000;
// The limit is the machine epsilon of a double, about 3.9e-18 once turned into radians, so in
// practice the faces must make an angle of exactly zero.
constexpr double kFlatAngle = 2.220446049250313e-16;  // degrees between faces
constexpr double kDefaultInfLimit1D = 177.5;          // degrees
// Applies to the mean of the two end ratios, so one strongly curved end can qualify an edge whose
// other end is straight.
constexpr double kMeanCurvedRatio = 0.975;
// Bounds the walk in FollowingEdges, which keeps no record of visited edges and could otherwise
// circle on a closed loop.
constexpr int kMaxFollowedEdges = 10;
constexpr double kDefaultSlantedThreshold = 0.9;
constexpr double kNearlyStraight = 5.0;  // degrees from 180

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Dereferences its argument, so callers test for null first.
bool IsLocked(const VyrQelTopologicalObject* object) { return object->HasStatus(kLockMark) != 0; }

// On a closed edge, where both ends are the same vertex, this gives back that vertex. A vertex
// that is not an end of the edge yields the start vertex.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex ? end : start;
}

// Copies the list before any treatment starts, so that a loop which inactivates edges does not
// follow GetNext through a topology it is changing.
std::vector<VyrQelTopEdge*> AllEdges(VyrQelTopManager* manager)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    edges.push_back(edge);
  return edges;
}

// The active wire edge through a vertex, or null.
bool HasActiveWire(const VyrQelTopVertex* vertex)
{
  const VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
  return wire && wire->IsActive();
}
}  // namespace

// --- Native vertices --------------------------------------------------------------------------------

int VyrQelTopGrouping::InactivateNativeVertices(int maxPasses, int& passes)
{
  passes = 0;
  int total = 0;
  for (int pass = 1; pass < maxPasses; ++pass)
  {
    passes = pass;
    const int count = InactivateVertices();
    if (_Verbose > 1)
      VYR_GROUPING_PRINT(">>>>>>>>>>> Vertices inactivation iter=%d, nbInactivatedVertices=%d\n", pass,
                         count);
    // An error is reported only when no earlier pass removed anything; otherwise the work already
    // done is returned.
    if (count < 0)
      return total > 0 ? total : count;
    total += count;
    if (count == 0)
      break;
  }
  return total;
}

// Returns the number of vertices removed, or -1 without a manager or modifier. A vertex that fails
// to inactivate is traced and left out of the count, and the loop goes on.
int VyrQelTopGrouping::InactivateVertices()
{
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!_TopManager || !modifier)
    return -1;
  // The angle limit is in degrees, so 10 gives a cosine of about 0.985. Without a positive limit
  // the value is 1.01, which no cosine can reach.
  const double cosine = _AngleBetweenCurves > 0.0 ? std::cos(Radians(_AngleBetweenCurves)) : 1.01;
  // The distance tolerance follows the mesh: a mesh size of 20 gives 1.
  const double tolerance = 0.05 * _MeshSize;
  std::vector<VyrQelTopVertex*> vertices;
  for (VyrQelTopVertex* vertex = _TopManager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    vertices.push_back(vertex);
  int count = 0;
  for (VyrQelTopVertex* vertex : vertices)
  {
    // Both tests are made when the vertex has its turn, not while gathering, because removing an
    // earlier vertex can change the answer for this one.
    if (!VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 0, 1) ||
        VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosine, tolerance) <= 0)
      continue;
    VyrQelListOfTopologicalObject domains(1);
    vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    // A vertex is kept only when every connected domain is locked, a null entry counting as
    // locked. One unlocked domain is enough to allow removal, and so is having no domain, which
    // the size test covers because all_of is true on an empty list.
    const bool allLocked = domains.Size() > 0 && std::all_of(domains.begin(), domains.end(),
                                                             [](const VyrQelTopologicalObject* domain) {
                                                               return !domain || IsLocked(domain);
                                                             });
    if (allLocked)
      continue;
    VyrQelTopEdgeWire* wire = nullptr;
    if (FAILED(modifier->InactivateVertex(vertex, wire, 1, nullptr)))
      VYR_GROUPING_PRINT("VyrQelTopGrouping::InactivateVertices : Failed to inactivate vertex Vt %u\n",
                         vertex->GetTag());
    else
      ++count;
  }
  return count;
}

// --- Internal contours ------------------------------------------------------------------------------

int VyrQelTopGrouping::InactivateInternalContours(int& nbEdges, unsigned char updateQuality)
{
  nbEdges = 0;
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!_TopManager || !modifier)
    return -1;

  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && !IsLocked(domain) && domain->GetNumberOfContour() >= 2)
      domains.push_back(domain);

  int qualifying = 0;
  VyrQelListOfTopologicalObject edges(1);
  for (VyrQelTopDomain* domain : domains)
  {
    VyrQelTopDomainContour* external = domain->GetExternalActiveContour();
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    // The outer boundary must survive, so only the other active contours are examined.
    contours.RemoveValue(external);
    VYR_GROUPING_TOP_PRINT("Domaine interne :%u, nbInternalCont=%d\n", domain->GetTag(), contours.Size());
    for (int i = 0; i < contours.Size(); ++i)
    {
      auto* contour = static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(i));
      if (!contour)
        continue;
      VYR_GROUPING_TOP_PRINT("      contour interne number=%d, contour=%u\n", i, contour->GetTag());
      VyrQelListOfTopologicalObject contourEdges;
      // A contour is taken whole or not at all. Its edges wait in contourEdges and reach the
      // common list only after the last one has passed, so one refused edge keeps the entire
      // contour.
      bool valid = true;
      for (int c = 0; c < contour->GetNumberOfComponents() && valid; ++c)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(c);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        if (!edge)
          continue;
        int reason = 0;
        if (IsLocked(edge) || !IsValidEdgeForInactivation(edge, reason))
        {
          VYR_GROUPING_TOP_PRINT(
              "InactivateInternalContours: edge %u no valid for inactivation in contour: %u\n",
              edge->GetTag(), contour->GetTag());
          valid = false;
          break;
        }
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        // A degree above 2 means that something besides the contour's own two neighbouring edges
        // meets at this vertex, so the contour is not isolated.
        if ((start && start->GetDegree(0) > 2) || (end && end->GetDegree(0) > 2))
        {
          valid = false;
          break;
        }
        contourEdges.Append(edge);
      }
      if (!valid)
        continue;
      ++qualifying;
      for (VyrQelTopologicalObject* edge : contourEdges)
        edges.Append(edge);
    }
  }

  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    // An edge may have become inactive since it was collected, through the inactivation of another
    // one.
    if (!edge->IsActive())
      continue;
    VyrQelTopDomain* domain = nullptr;
    VyrQelListOfTopologicalObject newDomains(1);
    if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, &newDomains)))
    {
      VYR_GROUPING_TOP_PRINT("InactivateInternalContours: Failed to inactivate edge %u\n", edge->GetTag());
      continue;
    }
    VYR_GROUPING_TOP_PRINT("InactivateInternalContours: Inactivation OK for edge : %u\n", edge->GetTag());
    ++nbEdges;
    // Quality is refreshed after each edge, on the domains that this inactivation reported.
    if (updateQuality)
    {
      VyrQelListOfTopologicalObject impacted;
      UpdateDomainsQuality(newDomains, impacted, nullptr);
    }
  }
  return qualifying;
}

// --- Flat edges -------------------------------------------------------------------------------------

bool VyrQelTopGrouping::InactivateFlatEdge(VyrQelTopEdge* edge)
{
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!edge || !modifier || !edge->HasStatus(kActiveExternalDouble) || IsLocked(edge) ||
      !VyrQelTopModifier::IsTopologicallyInactivable(edge))
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // Both ends need at least three edges, so that two or more remain at each vertex once this edge
  // is gone.
  if (!start || !end || start->GetDegree(0) <= 2 || end->GetDegree(0) <= 2)
    return false;
  const double angle = edge->GetAngleBetweenFaces();
  // A negative angle is refused as well, so it cannot pass for a flat one.
  if (angle < 0.0 || Degrees(angle) > kFlatAngle)
    return false;
  VyrQelListOfTopologicalObject domains(1);
  edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  // Merging makes sense between two domains at most; an edge shared by three or more stays.
  if (domains.Size() >= 3)
    return false;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    if (!domain || IsLocked(domain) || !domain->IsOnPlane())
      return false;
  }
  VyrQelTopDomain* merged = nullptr;
  return SUCCEEDED(modifier->InactivateEdge(edge, merged, 1, 1, nullptr));
}

// Does nothing unless the VyrQelFlatEdges switch is on. Each edge is tested against the topology
// left by the removals before it.
int VyrQelTopGrouping::InactivateFlatEdges()
{
  static const VyrSwitch flatEdges("VyrQelFlatEdges");
  if (!flatEdges.IsOn() || !_TopManager)
    return 0;
  int count = 0;
  for (VyrQelTopEdge* edge : AllEdges(_TopManager))
    if (InactivateFlatEdge(edge))
      ++count;
  return count;
}

// --- Edges that guide a curved 1D direction ------------------------------------------------------------

int VyrQelTopGrouping::Identify1DCurveEdges()
{
  _CurvedEdges1D.RemoveAll();
  if (!_TopManager)
    return 0;
  for (VyrQelTopEdge* edge : AllEdges(_TopManager))
    if (edge->HasStatus(kActiveExternalDouble) && !IsLocked(edge) && Is1DCurved(edge) == 1)
      _CurvedEdges1D.Append(edge);
  return _CurvedEdges1D.Size();
}

namespace
{
// The limit under which both curvature ratios make an edge curved.
double InfLimit1D()
{
  static const VyrSwitch limit("VyrQelInfLimit1D");
  // The switch is given in degrees and turned into a ratio of a straight angle: 177.5 / 180 is
  // about 0.986.
  return (limit.IsOn() ? limit.DoubleValue(kDefaultInfLimit1D) : kDefaultInfLimit1D) / 180.0;
}

bool IsCurvedByRatios(double first, double second)
{
  const double limit = InfLimit1D();
  return (first < limit && second < limit) || 0.5 * (first + second) < kMeanCurvedRatio;
}
}  // namespace

// Returns 1 for curved, 0 for not curved and -1 when the edge cannot be judged, so callers must
// compare with 1 rather than test for non-zero.
int VyrQelTopGrouping::Is1DCurved(VyrQelTopEdge* edge)
{
  if (!edge)
    return -1;
  VyrQelListOfTopologicalObject bounding(1);
  edge->GetConnected(VyrQelTopologicalDimension::Domain, bounding, 0, 0);
  VyrQelTopDomain* domains[2] = {nullptr, nullptr};
  int count = 0;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(bounding))
  {
    if (!domain || !domain->IsActive() || IsLocked(domain))
      continue;
    // Counting goes on past two, although only two domains are stored, so that an edge with three
    // usable domains is refused below.
    if (count < 2)
      domains[count] = domain;
    ++count;
  }
  if (count != 2)
    return -1;
  const int corners[2] = {domains[0]->GetIntQuality(), domains[1]->GetIntQuality()};
  // Neither quality may be negative and at least one has to be 4; for instance 4 and 5 pass, 5 and
  // 5 do not.
  if (corners[0] < 0 || corners[1] < 0 || (corners[0] != 4 && corners[1] != 4))
    return -1;

  VyrQelTopDomainContour* contours[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopDomainContour* first = domains[i]->GetDomainContour(0);
    // A sole contour is taken without a search. With several, the first one is used only if it
    // contains the edge; an edge lying on another contour ends in the NoContour trace and -1.
    if (domains[i]->GetNumberOfContour() == 1 || (first && first->IsEdgeIn(edge, 0) >= 0))
      contours[i] = first;
    if (!contours[i])
    {
      VYR_GROUPING_PRINT("IsCurved\t\tNoContour\tEdge:%u\n", edge->GetTag());
      return -1;
    }
  }
  double first = 1.0;
  double second = 1.0;
  // The return value is not needed, because the ratios come back through the references and the
  // same test is applied to them next.
  IsUsefulToPartition(edge, contours, first, second);
  return IsCurvedByRatios(first, second) ? 1 : 0;
}

// Compares how much the two side edges that leave this vertex bend, as smaller angle over larger.
// Angles of 171 and 180 give 0.95. Two equally bent sides, such as 160 and 160, give 1, so the
// ratio measures a difference and not the curvature itself. A result of -1 means no ratio could be
// formed.
double VyrQelTopGrouping::Get1DCurvatureRatio(VyrQelTopVertex* vertex, VyrQelTopDomainContour* contours[2])
{
  if (!vertex || !contours || !contours[0] || !contours[1])
    return -1.0;
  VyrQelListOfTopologicalObject connected(1);
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
  VyrQelTopEdge* edges[2] = {nullptr, nullptr};
  int found = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(connected))
  {
    if (!edge)
      continue;
    const bool inFirst = contours[0]->IsEdgeIn(edge, 0) >= 0;
    const bool inSecond = contours[1]->IsEdgeIn(edge, 0) >= 0;
    // An edge in both contours belongs to the border between the two domains, like the edge under
    // study. Only edges found in exactly one contour are sides.
    if (inFirst && inSecond)
      continue;
    if ((inFirst || inSecond) && found < 2)
      edges[found++] = edge;
  }
  if (found < 2)
  {
    VYR_GROUPING_PRINT("Get1DCurvatureRatio\t\tNoStartingEdges\tVertexTag:%u\n", vertex->GetTag());
    return -1.0;
  }
  double angles[2] = {0.0, 0.0};
  for (int i = 0; i < 2; ++i)
  {
    const double length = edges[i]->GetLength(0);
    const int result = edges[i]->Get3DAngle(0.0, length, angles[i]);
    // Result 2 is tolerated on an edge at least as long as the mesh size and refused on a shorter
    // one.
    if (result < 0 || (result == 2 && length < _MeshSize))
      return -1.0;
    // Brings the angle back under a straight one, so 200 becomes 160 and the direction of bending
    // does not matter.
    if (angles[i] > 180.0)
      angles[i] = 360.0 - angles[i];
  }
  const double largest = std::max(angles[0], angles[1]);
  // Avoids dividing by zero when both angles are null.
  if (largest <= 0.0)
    return -1.0;
  return std::min(angles[0], angles[1]) / largest;
}

// Computes one ratio per end of the edge and leaves both in ratio1 and ratio2, which hold 1.0 even
// when the arguments are refused. Because an end without a ratio counts as 1.0, the other must
// then be under 0.95 for the mean to qualify.
int VyrQelTopGrouping::IsUsefulToPartition(VyrQelTopEdge* edge, VyrQelTopDomainContour* contours[2],
                                           double& ratio1, double& ratio2)
{
  ratio1 = ratio2 = 1.0;
  if (!edge || !contours)
    return -1;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const double first = Get1DCurvatureRatio(start, contours);
  const double second = Get1DCurvatureRatio(end, contours);
  ratio1 = first < 0.0 ? 1.0 : first;  // a ratio that cannot be computed counts as straight
  ratio2 = second < 0.0 ? 1.0 : second;
  return IsCurvedByRatios(ratio1, ratio2) ? 1 : 0;
}

// Walks from vertex along the straightest continuation until it meets a vertex with active
// topology, and returns 1 in that case. Edges are appended on the way, also when the walk fails,
// so on 0 the caller has to discard the list.
int VyrQelTopGrouping::FollowingEdges(VyrQelTopEdge* edge, VyrQelTopVertex* vertex,
                                      VyrQelListOfTopologicalObject& edges)
{
  if (!edge || !vertex)
    return 0;
  VyrQelTopEdge* current = edge;
  VyrQelTopVertex* at = vertex;
  for (int followed = 0; followed < kMaxFollowedEdges; ++followed)
  {
    VyrQelListOfTopologicalObject connected(1);
    at->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
    VyrQelTopEdge* straightest = nullptr;
    double deviation = 0.0;
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(connected))
    {
      if (!candidate || candidate == current)
        continue;
      const double angle = at->GetAngle(current, candidate, -1.0, 0, 0, 0);
      if (angle < 0.0)
        continue;
      // GetAngle gives radians, and two edges in line make 180 degrees. Candidates at 170 and 150
      // degrees deviate by 10 and 30, so the first is chosen, and is followed only if
      // _AngleBetweenCurves is at least 10.
      const double off = std::fabs(180.0 - Degrees(angle));
      if (!straightest || off < deviation)
      {
        straightest = candidate;
        deviation = off;
      }
    }
    if (!straightest || deviation > _AngleBetweenCurves)
      return 0;
    edges.Append(straightest);
    VyrQelTopVertex* next = OtherEnd(straightest, at);
    if (!next)
      return 0;
    // Either an active edge or an active wire at the vertex is enough to anchor the chain.
    if (next->GetDegree(0) >= 1 || HasActiveWire(next))
      return 1;
    current = straightest;
    at = next;
  }
  return 0;  // no active topology within reach
}

// Reactivates the selected edges that were inactivated meanwhile, each with the edges needed to
// tie it to active topology at both ends. Returns the number of edges actually activated.
int VyrQelTopGrouping::Activate1DCurveEdges()
{
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!_TopManager || !modifier)
    return 0;
  int nbEdges = 0;
  int nbVertices = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_CurvedEdges1D))
  {
    // An edge already flagged was handled as part of an earlier chain.
    if (!edge || edge->IsActive() || edge->HasStatus(kGuiding))
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    VyrQelListOfTopologicalObject chain(1);
    chain.Append(edge);
    bool complete = true;
    // Only an end with neither active edges nor an active wire has to be extended. If either end
    // finds no anchor the whole chain is dropped before anything is flagged, so no guide is left
    // dangling.
    for (VyrQelTopVertex* end : ends)
      if (end && end->GetDegree(0) == 0 && !HasActiveWire(end) && !FollowingEdges(edge, end, chain))
        complete = false;
    if (!complete)
    {
      VYR_GROUPING_PRINT(
          "0Degree vertex     Edge:%d                    vertex1:%u                  vertex2:%u  \n",
          static_cast<int>(edge->GetTag()), ends[0] ? ends[0]->GetTag() : 0u,
          ends[1] ? ends[1]->GetTag() : 0u);
      continue;
    }
    for (VyrQelTopEdge* guide : VyrTyped<VyrQelTopEdge>(chain))
    {
      // The flag is set whether or not the activation succeeds; the counter takes only the
      // successes.
      modifier->StreamTopologicalFlag(guide, kGuiding, 0);
      if (SUCCEEDED(modifier->ActivateEdge(guide, 0)))
        ++nbEdges;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* stop = nullptr;
      guide->GetCurrentVertices(start, stop);
      // Both vertices of every guide take the flag, also a vertex that two guides share.
      for (VyrQelTopVertex* vertex : {start, stop})
        if (vertex)
        {
          // Must be tested before the flag is set, otherwise a vertex shared by two guides would
          // be miscounted.
          if (!vertex->HasStatus(kGuiding))
            ++nbVertices;
          modifier->StreamTopologicalFlag(vertex, kGuiding, 0);
        }
    }
  }
  if (VyrQelTraceServices::_Stats && VyrQelTraceServices::_Stats->IsActive())
  {
    VyrQelTraceServices::_Stats->SumColumnAttrValue("TopoGuides", 1, "NbGuidesEdgesEndGrouping", nbEdges,
                                                    "SUM", "", 1);
    VyrQelTraceServices::_Stats->SumColumnAttrValue("TopoGuides", 2, "NbGuidesVerticesEndGrouping",
                                                    nbVertices, "SUM", "", 1);
  }
  return nbEdges;
}

// --- Slanted edges ----------------------------------------------------------------------------------

int VyrQelTopGrouping::GlobalSlantedEdges()
{
  if (!_TopManager || !_Algorithms)
    return 0;
  int total = 0;
  for (VyrQelTopEdge* edge : AllEdges(_TopManager))
  {
    // Only the answer 1 leads on; 0 and -1 both leave the edge in place.
    if (!edge->HasStatus(kActiveExternalDouble) || SlantedEdges(edge) != 1)
      continue;
    VyrQelMapOfObject fillets;
    _Algorithms->IsInFilletSide(edge, 3, fillets, 1, 0, 0);
    // An edge for which any fillet is reported is kept.
    if (fillets.GetCount() > 0)
      continue;
    VyrQelListOfTopologicalObject candidates;
    candidates.Append(edge);
    // The list holds a single edge, so the outcome of the simulation for one edge does not affect
    // another.
    int count = 0;
    if (SUCCEEDED(SimulateQualityAndInactivateEdges(candidates, count, nullptr)))
      total += count;
  }
  return total;
}

namespace
{
// The angle turned at an extremity vertex of a wire inside one domain.
struct CornerAngle
{
  VyrQelTopVertex* vertex;
  double angle;
};

// The wires of the common edges of two domains; deletes them when it goes.
struct Wires
{
  // The list is indexed from 1 and owns its wires. The destructor frees them on every early return
  // of SlantedEdges; copying this struct would delete them twice.
  VyrQelArrayOfPtr list;
  ~Wires()
  {
    for (int i = 1; i <= list.Size(); ++i)
      delete static_cast<VyrQelTopWire*>(list[i]);
  }
};
}  // namespace

// Measures the corners at both ends of the border shared by two domains. Returns 1 if the border
// is slanted, 0 if it is slanted but a corner is nearly straight, and -1 if it is not slanted or
// cannot be judged.
int VyrQelTopGrouping::SlantedEdges(VyrQelTopEdge* edge)
{
  static const VyrSwitch perSlanted("VyrQelPerSlanted");
  const double threshold =
      perSlanted.IsOn() ? perSlanted.DoubleValue(kDefaultSlantedThreshold) : kDefaultSlantedThreshold;
  int reason = 0;
  if (!edge || !edge->HasStatus(kActiveExternalDouble) || !IsValidEdgeForInactivation(edge, reason))
    return -1;
  const unsigned tag = edge->GetTag();

  VyrQelListOfTopologicalObject bounding(1);
  edge->GetConnected(VyrQelTopologicalDimension::Domain, bounding, 0, 0);
  VyrQelTopDomain* first = nullptr;
  VyrQelTopDomain* last = nullptr;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(bounding))
  {
    if (!domain || !domain->IsActive() || IsLocked(domain))
      continue;
    if (!first)
      first = domain;
    else
      last = domain;
  }
  if (!first || !last)
    return -1;

  // The border can consist of several edges, so the corners are taken at the ends of the whole
  // wire rather than at the ends of this edge.
  VyrQelListOfTopologicalObject common(1);
  first->GetCommonObjects(last, VyrQelTopologicalDimension::Edge, common, 0x1 | 0x2);
  Wires wires;
  if (FAILED(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(common, wires.list, 0, 1)) ||
      wires.list.Size() == 0)
  {
    VYR_GROUPING_PRINT("slanted Edges : Group edges in wire didn't work. StreamNumber : %u\n", tag);
    return -1;
  }
  // The first wire serves as fallback when none of them contains the edge.
  VyrQelTopWire* wire = static_cast<VyrQelTopWire*>(wires.list[1]);
  for (int i = 1; i <= wires.list.Size(); ++i)
    if (auto* candidate = static_cast<VyrQelTopWire*>(wires.list[i]); candidate && candidate->IsIn(edge) >= 0)
    {
      wire = candidate;
      break;
    }
  if (!wire)
  {
    VYR_GROUPING_PRINT("slanted Edges : Wire Null. StreamNumber : %u\n", tag);
    return -1;
  }

  VyrQelTopVertex* extremities[2] = {nullptr, nullptr};
  VyrQelTopEdge* extremityEdges[2] = {nullptr, nullptr};
  wire->GetExtremities(extremities[0], extremityEdges[0], extremities[1], extremityEdges[1]);
  if (!extremities[0] || !extremities[1])
  {
    VYR_GROUPING_PRINT("slanted Edges : Extrimities null. StreamNumber : %u\n", tag);
    return -1;
  }
  // With a single edge at an extremity there is no neighbour to form a corner with.
  if (extremities[0]->GetDegree(0) <= 1 || extremities[1]->GetDegree(0) <= 1)
    return -1;

  std::vector<CornerAngle> angles;
  const auto isExtremity = [&](const VyrQelTopVertex* vertex) {
    return vertex && (vertex == extremities[0] || vertex == extremities[1]);
  };
  for (int e = 0; e < 2; ++e)
  {
    VyrQelTopEdge* visited = extremityEdges[e];
    // A wire of one edge has the same edge at both extremities. Its first visit already records
    // both ends, and a second would duplicate the corners.
    if (!visited || (e == 1 && visited == extremityEdges[0]))
      continue;
    // Each use of the edge lies in one domain contour, so going round the uses gives the corner on
    // either side of the border.
    for (VyrQelTopEdgeUse* use = visited->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelTopDomainContour* contour = use->GetContour();
      VyrQelTopologicalObject* domain = contour ? contour->GetDomain() : nullptr;
      if (!domain || IsLocked(domain))
        return -1;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      if (isExtremity(start))
      {
        // The corner at the start lies between the previous use and this one, the corner at the
        // end between this one and the next; the order of the arguments follows the contour.
        VyrQelTopEdgeUse* previous = use->GetPrevInContour();
        if (!previous)
        {
          VYR_GROUPING_PRINT("slanted Edges : Previous edgeuse null. StreamNumber : %u\n", tag);
          return -1;
        }
        angles.push_back({start, previous->GetOriented3DAngle(use, 1, -1.0, 0)});
      }
      if (isExtremity(end))
      {
        VyrQelTopEdgeUse* next = use->GetNextInContour();
        if (!next)
        {
          VYR_GROUPING_PRINT("slanted Edges : Next edgeuse null. StreamNumber : %u\n", tag);
          return -1;
        }
        angles.push_back({end, use->GetOriented3DAngle(next, 1, -1.0, 0)});
      }
    }
  }
  if (std::any_of(angles.begin(), angles.end(), [](const CornerAngle& corner) { return corner.angle < 0.0; }))
  {
    VYR_GROUPING_PRINT("slanted Edges : All angles are lower than 0 : %u\n", tag);
    return -1;
  }

  double measure = 0.0;
  for (VyrQelTopVertex* vertex : extremities)
  {
    double pair[2] = {0.0, 0.0};
    int found = 0;
    for (const CornerAngle& corner : angles)
      if (corner.vertex == vertex && found < 2)
        pair[found++] = corner.angle;
    // Each extremity needs one corner from each side of the border.
    if (found != 2)
      return -1;
    const double sum = pair[0] + pair[1];
    // The two corners together must come close to a straight angle or a right angle, bounds
    // excluded. A sum of 130 is refused.
    if (!((sum > 165.0 && sum < 210.0) || (sum > 80.0 && sum < 100.0)))
      return -1;
    // Each end adds at most 0.5, reached when the border splits the angle evenly. Corners of 90
    // and 90 at both ends total 1.0 and are not slanted at the default 0.9; 70 and 110 at both
    // ends total about 0.78 and are.
    measure += std::min(pair[0], pair[1]) / sum;
  }
  if (measure >= threshold)
    return -1;
  // A single corner within 5 degrees of 180, at either end, turns the answer to 0, and
  // GlobalSlantedEdges then keeps the edge.
  const bool nearlyStraight = std::any_of(angles.begin(), angles.end(), [](const CornerAngle& corner) {
    return std::fabs(corner.angle - 180.0) < kNearlyStraight;
  });
  return nearlyStraight ? 0 : 1;
}

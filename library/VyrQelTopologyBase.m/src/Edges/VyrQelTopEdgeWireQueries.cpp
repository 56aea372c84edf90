// The wire edge's queries: its curve is the chain of its components' curves, and positions, vertices,
// radii and supports are asked of the component under them.
#include "VyrQelTopEdgeWire.h"

#include "VyrHandOut.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeRadiiSamples.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double kRelativeJunctionTolerance = 1e-6;  // of the wire's length, at most kJunctionTolerance
constexpr double kJunctionTolerance = 0.001;
// Starting value of the best distance in GetComponent, so a component whose closest point lies
// this far away or farther is never taken.
constexpr double kFarAway = 1e10;
// At or below this distance a component counts as carrying the point, and GetComponent stops
// trying others.
constexpr double kOnCurve = 1e-14;
constexpr double kGapOfScale = 0.001;
constexpr int kInsertedPerEnd = 3;
constexpr double kInsertedFractions[kInsertedPerEnd] = {0.25, 0.5, 0.75};
constexpr int kBothEnds = 3;
// The value is -4, which keeps it apart from the -1 that VerifyCutEdge gives when no component is
// found.
constexpr short kNoVertexAfterCut = 65532 - 65536;  // 65532 as the short it travels in

// One component as the wire records it. Orientation 1 means it runs along the wire and a negative
// one that it runs against it. The nulls and the zero stand when GetComponentAt fills nothing in.
struct Component
{
  VyrQelTopEdge* edge = nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  int orientation = 0;
};

Component ComponentOf(const VyrQelTopEdgeWire& wire, int i)
{
  Component c;
  wire.GetComponentAt(i, c.edge, c.first, c.second, c.orientation);
  return c;
}

// A missing edge counts as length 0, so callers can add up lengths along the wire without testing
// each component first.
double LengthOf(const VyrQelTopEdge* edge) { return edge ? edge->GetLengthOnTess() : 0.0; }

// The three doubles must not lie inside the vector being filled, since inserting a vector's own
// range into itself is undefined.
void Push(std::vector<double>& points, const double* xyz) { points.insert(points.end(), xyz, xyz + 3); }

// Adds the points strictly between a and b, not the two ends: from x = 0 to x = 4 it adds x = 1, 2
// and 3.
void PushBetween(std::vector<double>& points, const double* a, const double* b)
{
  for (const double f : kInsertedFractions)
  {
    const double xyz[3] = {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
    Push(points, xyz);
  }
}
}  // namespace

// -- Answers as the cut edge's ----------------------------------------------------------------------------------

void VyrQelTopEdgeWire::SizeOf(unsigned& allocated, unsigned& used) const { VyrQelTopEdge::SizeOf(allocated, used); }

double VyrQelTopEdgeWire::GetLength(unsigned char) const { return GetLengthOnTess(); }

HRESULT VyrQelTopEdgeWire::GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char) const
{
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

// The ratio is turned into an abscissa on the tessellated length: 0.25 on a wire of length 40 asks
// for the tangent at 10.
HRESULT VyrQelTopEdgeWire::GetTangentOnGeom(double ratio, double* tangent) const
{
  return GetTangentOnTess(GetLengthOnTess() * ratio, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeWire::GetDistanceUseGeometry(const double* point, double& distance) const
{
  return GetDistanceUseTesselation(point, distance);
}

HRESULT VyrQelTopEdgeWire::GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean,
                                            unsigned char, VyrQelTopologicalObject* object) const
{
  return GetMaterialAngleGeometryFirst(samples, minimum, maximum, mean, object);
}

HRESULT VyrQelTopEdgeWire::LocatePointUseGeometry(double ratio, double* xyz) const
{
  const double length = GetLengthOnTess();
  VyrQel2DPointOnSupport point;
  // LocatePoint takes an abscissa, so the ratio is scaled first. A ratio above 1 ends at the
  // wire's end, while a negative one is passed on as it is.
  LocatePoint(std::min(length, length * ratio), &point);
  point.GetCoordinates(xyz);
  return S_OK;
}

// -- Components under an abscissa ----------------------------------------------------------------------------

VyrQelTopEdge* VyrQelTopEdgeWire::GetComponent(double abscissa, double& componentAbscissa, int* orientation) const
{
  // Set before the early returns, so a caller that gets null finds its own abscissa here.
  componentAbscissa = abscissa;
  const double length = GetLengthOnTess();
  const int count = GetNumberOfComponents();
  if (length <= 0.0 || count == 0)
    return nullptr;
  // The junction tolerance grows with the wire up to a cap: 0.0001 for a length of 100, and 0.001
  // from a length of 1000 upwards.
  const double tolerance = std::min(length * kRelativeJunctionTolerance, kJunctionTolerance);

  int firstCandidate = -1;
  int secondCandidate = -1;
  // Lengths are summed until they reach the abscissa. With components of 10 and 20, abscissa 10
  // lies on the junction, so component 0 becomes the first candidate and component 1 the second;
  // abscissa 15 gives component 1 alone.
  double sum = 0.0;
  for (int k = 0; k < count; ++k)
  {
    sum += LengthOf(GetParentEdge(k));
    if (abscissa <= sum + tolerance)
    {
      firstCandidate = k;
      if (k + 1 < count && sum - tolerance < abscissa)
        secondCandidate = k + 1;
      break;
    }
  }
  // An abscissa past the summed lengths falls to the last component.
  if (firstCandidate < 0)
    firstCandidate = count - 1;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  const bool closed = !ParentsList() || start == end;
  // On a closed wire the end is also the start, so an abscissa at the very end may belong to the
  // first component as well as to the last. The first is tried before the last.
  if (firstCandidate == count - 1 && closed && abscissa > length - tolerance)
  {
    firstCandidate = 0;
    secondCandidate = count - 1;
  }

  double point[3] = {0.0, 0.0, 0.0};
  if (const VyrQelTessCurve* curve = GetCurveOnSupport())
  {
    int segment = 0;
    // The abscissa is clamped to the wire before its curve is read. The lengths only propose
    // candidates; this point in space decides between them.
    curve->GetCoorOnTess(std::clamp(abscissa, 0.0, length), segment, point);
  }
  int taken = -1;
  double best = kFarAway;
  double bestAbscissa = 0.0;
  // Keeps the component nearest to the point. An index of -1 or a component without a curve is
  // skipped, and the strict comparison lets the one tried earlier win a tie.
  auto tryComponent = [&](int k) {
    const VyrQelTopEdge* edge = k >= 0 ? GetParentEdge(k) : nullptr;
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      return;
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    curve->ClosestPoint(point, closest, s, d);
    if (d < best)
    {
      best = d;
      bestAbscissa = s;
      taken = k;
    }
  };
  tryComponent(firstCandidate);
  // Each further try is made only while no component carries the point. If neither candidate does,
  // all the others are measured and the nearest wins, even when the summed lengths pointed
  // elsewhere.
  if (best > kOnCurve)
    tryComponent(secondCandidate);
  if (best > kOnCurve)
    for (int k = 0; k < count; ++k)
      if (k != firstCandidate && k != secondCandidate)
        tryComponent(k);
  if (taken < 0)
    return nullptr;
  const Component chosen = ComponentOf(*this, taken);
  // The abscissa runs along the component's own curve, not along the wire, which is why the
  // orientation is handed back with it. The inner max keeps the upper bound from going below 0, as
  // std::clamp needs ordered bounds.
  componentAbscissa = std::clamp(bestAbscissa, 0.0, std::max(0.0, LengthOf(chosen.edge)));
  if (orientation)
    *orientation = chosen.orientation;
  return chosen.edge;
}

VyrQelTopEdge* VyrQelTopEdgeWire::GetLinkedObject(double abscissa, unsigned char flag, double& linkedAbscissa,
                                                  VyrQelTopEdge*& specEdge) const
{
  linkedAbscissa = -1.0;
  // The slot is filled only while it is empty and the same reference goes down to the component,
  // so the outermost wire with this status keeps its place.
  if (!specEdge && HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
    specEdge = const_cast<VyrQelTopEdgeWire*>(this);
  // Outside the wire no component is asked: the answer is null and the linked abscissa stays -1.
  if (abscissa < 0.0 || abscissa > GetLengthOnTess())
    return nullptr;
  double local = 0.0;
  const VyrQelTopEdge* component = GetComponent(abscissa, local, nullptr);
  if (!component)
    return nullptr;
  return component->GetLinkedObject(std::clamp(local, 0.0, std::max(0.0, LengthOf(component))), flag,
                                    linkedAbscissa, specEdge);
}

HRESULT VyrQelTopEdgeWire::GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                                           VyrQelTopEdge*& specEdge, int wantSpecEdge,
                                           VyrQelListOfTopologicalObject* specEdges) const
{
  // An abscissa off the wire is not an error here. The call succeeds with a null ancestor, and
  // callers have to test the pointer and not only the result.
  if (abscissa < 0.0 || abscissa > GetLengthOnTess())
  {
    ancestor = nullptr;
    ancestorAbscissa = abscissa;
    specEdge = nullptr;
    return S_OK;
  }
  if (wantSpecEdge)
  {
    specEdge = nullptr;
    if (HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
    {
      specEdge = const_cast<VyrQelTopEdgeWire*>(this);
      // The wire has answered for the specification edge itself, so the component is told not to
      // look for one.
      wantSpecEdge = 0;
    }
  }
  double local = 0.0;
  const VyrQelTopEdge* component = GetComponent(abscissa, local, nullptr);
  if (!component)
    return S_OK;
  // The component continues the search from its own abscissa, so a chain of derived edges is
  // followed one level at each call.
  return component->GetAncestorEdge(std::clamp(local, 0.0, std::max(0.0, LengthOf(component))), ancestor,
                                    ancestorAbscissa, specEdge, wantSpecEdge, specEdges);
}

HRESULT VyrQelTopEdgeWire::GetCurrentEdges(int mask, VyrQelListOfTopologicalObject& edges,
                                           VyrQelListOfTopologicalObject* others) const
{
  // An external wire is not resolved into its components; the base class answers for it.
  if (HasStatus(VyrQelTopStatus::External))
    return VyrQelTopEdge::GetCurrentEdges(mask, edges, others);
  // The list of others receives the wire first, and then each component just before that component
  // is searched.
  if (others)
    VyrQelTopLists::Append(*others, this);
  HRESULT result = S_OK;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (const VyrQelTopEdge* component = GetParentEdge(i))
    {
      if (others)
        VyrQelTopLists::Append(*others, component);
      result = component->GetCurrentEdges(mask, edges, others);
      // The first failure ends the walk, and the edges gathered so far stay in the lists.
      // Otherwise the last component's result is returned, or S_OK when there is none.
      if (result < 0)
        return result;
    }
  return result;
}

HRESULT VyrQelTopEdgeWire::GetParentEdges(VyrQelListOfTopologicalObject& edges) const
{
  // The wire adds neither itself nor its components; each component puts its own parents into the
  // list.
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (const VyrQelTopEdge* component = GetParentEdge(i))
      component->GetParentEdges(edges);
  return S_OK;
}

double VyrQelTopEdgeWire::GetAngleBetweenFaces()
{
  double largest = 0.0;
  // The first component's angle is taken as it stands and not compared with the initial 0, so that
  // negative angles alone do not come out as 0.
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (VyrQelTopEdge* component = GetParentEdge(i))
      largest = i == 0 ? component->GetAngleBetweenFaces() : std::max(largest, component->GetAngleBetweenFaces());
  return largest;
}

HRESULT VyrQelTopEdgeWire::GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  if (!vertex)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // Both sides of the comparison are current vertices, so a vertex that has since been replaced is
  // still recognised as an end of the wire.
  GetCurrentVertices(start, end);
  const VyrQelTopVertex* current = vertex->GetCurrentVertex();
  int index = -1;
  // The start is tested first, so on a closed wire, where both ends are one vertex, the first
  // component gives the tangent.
  if (current == start)
    index = 0;
  else if (current == end)
    index = GetNumberOfComponents() - 1;
  if (index < 0)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopEdgeWire::GetGeomTangent : %s : %u not linked to edge %u\n",
                                          vertex->IsA(), vertex->GetTag(), GetTag());
    return VYR_FAIL("the vertex is not an end of the wire");
  }
  const Component component = ComponentOf(*this, index);
  if (!component.edge)
  {
    VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTopEdgeWire::GetGeomTangent : %s : Failed to find component vt=%u, edge=%u\n", vertex->IsA(),
      vertex->GetTag(), GetTag());
    return VYR_FAIL("the wire has no component at the vertex");
  }
  if (FAILED(component.edge->GetGeomTangent(vertex, tangent)))
    return VYR_FAIL("the wire's end component gives no tangent at the vertex");
  // The component's tangent follows its own direction. On a reversed component it is negated to
  // follow the wire: (0, 0, 1) becomes (0, 0, -1).
  if (component.orientation < 0)
    for (int k = 0; k < 3; ++k)
      tangent[k] = -tangent[k];
  return S_OK;
}

// -- Internal vertices ---------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeWire::GetInternalVertices(VyrQelListOfTopologicalObject& vertices, int mode) const
{
  const Component first = ComponentOf(*this, 0);
  if (!first.edge)
  {
    VyrQelTopLists::Clear(vertices);
    return E_FAIL;
  }
  HRESULT result = first.edge->GetInternalVertices(vertices, 1);
  // A single component has no junction, so its own internal vertices are the whole answer.
  if (result < 0 || GetNumberOfComponents() == 1)
    return result;
  for (int i = 1; i < GetNumberOfComponents(); ++i)
  {
    const Component next = ComponentOf(*this, i);
    if (!next.edge)
      continue;
    // The junction is the vertex where the wire enters the component: its first vertex when it
    // runs along the wire, its second otherwise. It is appended before the component's own
    // internal vertices.
    VyrQelTopVertex* junction = next.orientation == 1 ? next.first : next.second;
    // Mode 0 takes the junction from the component edge's own vertices instead of the pair
    // recorded in the wire.
    if (mode == 0)
    {
      VyrQelTopVertex* nativeFirst = nullptr;
      VyrQelTopVertex* nativeSecond = nullptr;
      next.edge->GetVertices(nativeFirst, nativeSecond);
      junction = next.orientation == 1 ? nativeFirst : nativeSecond;
    }
    // Duplicates are looked for only in a list that declares itself unique; other lists may
    // receive the same vertex twice.
    if (!(vertices.IsUnique() && VyrQelTopLists::Find(&vertices, junction) >= 0))
      VyrQelTopLists::Append(vertices, junction);
    result = next.edge->GetInternalVertices(vertices, 1);
    if (result < 0)
      return result;
  }
  return result;
}

VyrQelTopEdge* VyrQelTopEdgeWire::IsInternalVertex(VyrQelTopVertex* vertex, short mode, double* ratio) const
{
  // The ratio stays -1 when the vertex is not found. Since a found vertex on a reversed component
  // also gives a negative ratio, the returned pointer tells whether there was a match.
  if (ratio)
    *ratio = -1.0;
  const double length = GetLengthOnTess();
  double before = 0.0;
  for (int k = 0; k < GetNumberOfComponents(); ++k)
  {
    const Component component = ComponentOf(*this, k);
    if (!component.edge)
      continue;
    const VyrQelTopVertex* startInWire = component.orientation == 1 ? component.first : component.second;
    // At k = 0 this vertex is the wire's own start and not an internal one, so the junction test
    // begins with the second component.
    if (k > 0 && vertex && vertex == startInWire)
    {
      if (ratio)
      {
        // For a junction the wire itself is returned and the ratio is a fraction of the wire. With
        // components of 10 and 30 it is 10 / 40 = 0.25, or -0.25 when the second component is
        // reversed.
        const double position = length > 0.0 ? before / length : 0.0;
        *ratio = component.orientation == 1 ? position : -position;
      }
      return const_cast<VyrQelTopEdgeWire*>(this);
    }
    double p = 0.0;
    // Only mode 0 looks inside the components. Here the component is returned and the ratio is a
    // fraction of that component; its sign is rebuilt from the orientation in this wire, whatever
    // sign the nested call gave.
    if (mode == 0 && component.edge->IsInternalVertex(vertex, 0, &p))
    {
      if (ratio)
        *ratio = component.orientation == 1 ? std::fabs(p) : -std::fabs(p);
      return component.edge;
    }
    before += LengthOf(component.edge);
  }
  return nullptr;
}

short VyrQelTopEdgeWire::VerifyCutEdge(double ratio, double tolerance, VyrQelTopVertex*& vertex)
{
  // The vertex already joins two components, so there is nothing to cut.
  if (vertex && IsInternalVertex(vertex, 1, nullptr))
    return 0;
  double p = 0.0;
  VyrQelTopEdge* component = vertex ? IsInternalVertex(vertex, 0, &p) : nullptr;
  if (component == this)
    component = nullptr;
  // The sign only carried the orientation. The cut test needs the plain fraction along the
  // component.
  if (component)
    p = std::fabs(p);
  else
  {
    // With no vertex inside a component, the wire's ratio picks the component and is converted to
    // it: local abscissa 5 on a component of length 20 gives 0.25.
    double local = 0.0;
    component = GetComponent(ratio * GetLengthOnTess(), local, nullptr);
    if (!component)
      return -1;
    const double length = LengthOf(component);
    p = length > 0.0 ? local / length : 0.0;
  }
  const short answer = VyrQelTopEdge::IsCutEdgeOrBetterPossible(component, p, tolerance, vertex);
  if (answer == 0)
    return 0;
  if (!vertex)
    return kNoVertexAfterCut;
  // Answers 1 and 2 speak of the component's ends and have to be translated to the wire; other
  // non-zero answers are passed on unchanged.
  if (answer != 1 && answer != 2)
    return answer;
  // The cut falls on an end of the component: an end of the wire only when the wire lacks it.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (!start)
    return 1;
  if (!end)
    return 2;
  return 0;
}

// -- Supports ------------------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeWire::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                       unsigned char flag) const
{
  // Both ends count as limited until the components say otherwise, and this is also the answer
  // when there are no specifications.
  status = static_cast<VyrQelTopGeometryLimitStatus>(kBothEnds);
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return S_OK;
  const double tolerance = specifications->GetGeomTolerance();
  const int count = GetNumberOfComponents();
  bool startLimited = true;
  bool endLimited = true;
  for (int i = 0; i < count; ++i)
  {
    const Component component = ComponentOf(*this, i);
    if (!component.edge)
      continue;
    VyrQelArrayOfPtr found;
    VyrQelTopGeometryLimitStatus s = static_cast<VyrQelTopGeometryLimitStatus>(kBothEnds);
    component.edge->GetSupports(mode, found, s, flag);
    // A single record is compared with the last one gathered, so neighbouring components on the
    // same support give one record. A record that is not appended is deleted here; an appended one
    // belongs to the caller's array. The array counts from 1.
    if (found.Size() == 1)
    {
      auto* record = static_cast<VyrQelTopGeometryData*>(found[1]);
      const auto* last = static_cast<const VyrQelTopGeometryData*>(records.GetLast());
      const bool names = record && (record->IsValid() || record->IsTopology() || record->IsAReference() ||
                                    record->IsCoordinates());
      if (names && !(last && record->IsEqual(last, tolerance)))
        records.Append(record);
      else
        delete record;
    }
    else
      for (int k = 1; k <= found.Size(); ++k)
        records.Append(found[k]);
    // The status reads 0 for no limit, 1 for the start, 2 for the end and 3 for both. A reversed
    // component swaps the ends: if the first component is reversed and reports 1, its free end is
    // the wire's start, so the wire's start is not limited.
    const int limit = static_cast<int>(s);
    if (i == 0)
      startLimited = component.orientation == 1 ? !(limit == 0 || limit == 2) : !(limit == 0 || limit == 1);
    if (i == count - 1 && i != 0)
      endLimited = component.orientation == 1 ? !(limit == 0 || limit == 1) : !(limit == 0 || limit == 2);
  }
  int limits = kBothEnds;
  if (count > 0)
    limits = startLimited && endLimited ? 3 : (startLimited ? 1 : (endLimited ? 2 : 0));
  status = static_cast<VyrQelTopGeometryLimitStatus>(limits);
  return S_OK;
}

HRESULT VyrQelTopEdgeWire::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (const VyrQelTopEdge* component = GetParentEdge(i))
      component->GetSupports(paths, cells);
  // Edges linked from outside add their supports after the components. This list is indexed from
  // 0, unlike the record arrays.
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

// -- Curve on support ----------------------------------------------------------------------------------------

VyrQelTessCurve* VyrQelTopEdgeWire::ComputeTessellation(unsigned char)
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return nullptr;
  const double scale = specifications->GetScaleFactor();
  const double minimumGap = kGapOfScale * scale;
  const bool hasFace = manager->GetFirstFace() != nullptr;
  const bool external = HasStatus(VyrQelTopStatus::External) != 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  if (!start || !end)
    return nullptr;
  double startPoint[3];
  double endPoint[3];
  // An external wire is closed on the current coordinates of its vertices, any other on their
  // plain coordinates.
  if (external)
  {
    start->GetCurrentCoor(startPoint);
    end->GetCurrentCoor(endPoint);
  }
  else
  {
    start->GetCoor(startPoint);
    end->GetCoor(endPoint);
  }

  std::vector<double> body;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const Component component = ComponentOf(*this, i);
    const VyrQelTessCurve* curve = component.edge ? component.edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const int n = curve->GetNumberOfPoints();
    const float* xyz = curve->GetCoordinates();
    for (int k = 0; k < n; ++k)
    {
      // A reversed component is read backwards so that the body runs along the wire: four points
      // are taken as 3, 2, 1, 0. No point is dropped where two components meet.
      const int at = component.orientation < 0 ? n - 1 - k : k;
      const double point[3] = {xyz[3 * at], xyz[3 * at + 1], xyz[3 * at + 2]};
      Push(body, point);
    }
  }
  if (body.empty())
    return nullptr;

  std::vector<double> points;
  // Room for the body, three inserted points at each end and the two vertices, with three
  // coordinates each.
  points.reserve(body.size() + 3 * (2 * kInsertedPerEnd + 2));
  Push(points, startPoint);
  const double startGap = VyrMathPoint(startPoint).DistanceTo(body.data());
  // Points are inserted only where the vertex stands clearly off the curve and there is a face; a
  // smaller gap is bridged by the vertex point alone.
  if (startGap > minimumGap && hasFace)
    PushBetween(points, startPoint, body.data());
  // Node numbers count from 1. With a body of 10 points, the first is node 2 and the last node 11
  // without inserted points at the start, or 5 and 14 with them. The last number must be read
  // before the end points are pushed.
  const int firstCadNode = static_cast<int>(points.size() / 3) + 1;
  points.insert(points.end(), body.begin(), body.end());
  const int lastCadNode = static_cast<int>(points.size() / 3);
  const double* last = body.data() + body.size() - 3;
  const double endGap = VyrMathPoint(last).DistanceTo(endPoint);
  if (endGap > minimumGap && hasFace)
    PushBetween(points, last, endPoint);
  Push(points, endPoint);
  const int pointCount = static_cast<int>(points.size() / 3);
  // This works on the point array, so it has to run before the curve is built from it.
  if (hasFace)
    VyrQelTopEdge::ModifyTessellationOnEntremities(this, points.data(), pointCount, kInsertedPerEnd, firstCadNode,
                                                   lastCadNode, startGap, endGap, 1, scale, minimumGap, 0);
  return new VyrQelTessCurve(pointCount, points.data(), 1, nullptr);
}

void VyrQelTopEdgeWire::StoreTessellation(unsigned char option)
{
  // With option 1 the components store their tessellation before the wire does. The wire's own is
  // stored whatever the option.
  if (option == 1)
    for (int i = 0; i < GetNumberOfComponents(); ++i)
      if (VyrQelTopEdge* component = GetParentEdge(i))
        component->StoreTessellation(1);
  VyrQelTopEdge::StoreTessellation(1);
}

// -- Radii ---------------------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeWire::ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                                        unsigned char projectOnTess) const
{
  // The outputs are cleared first, so a failed call leaves no stale pointers for the caller to
  // free.
  count = 0;
  radii = ratios = points = nullptr;
  const double length = GetLengthOnTess();
  if (length < DBL_EPSILON)
    return VYR_FAIL("the wire has no length");
  // The number of tessellation points on all components is the upper limit for the samples
  // gathered below.
  std::size_t total = 0;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (const VyrQelTopEdge* component = GetParentEdge(i); component && component->GetCurveOnSupport())
      total += static_cast<std::size_t>(component->GetCurveOnSupport()->GetNumberOfPoints());
  VyrQelTopEdgeRadiiSamples samples;
  double offset = 0.0;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const Component component = ComponentOf(*this, i);
    const double componentLength = LengthOf(component.edge);
    if (component.edge && componentLength >= DBL_EPSILON)
    {
      int n = 0;
      double* r = nullptr;
      double* p = nullptr;
      double* xyz = nullptr;
      const HRESULT computed = component.edge->ComputeRadii(n, r, p, xyz, projectOnTess);
      // The component's arrays are owned from here on, so they are freed on each pass, including
      // when the computation failed.
      const VyrMallocPtr<double[]> ownedRadii(r);
      const VyrMallocPtr<double[]> ownedRatios(p);
      const VyrMallocPtr<double[]> ownedPoints(xyz);
      if (SUCCEEDED(computed))
        for (int k = 0; k < n && static_cast<std::size_t>(samples.Count()) < total; ++k)
        {
          // Reversed components are read from their last sample, which keeps the ratios rising
          // along the wire. With length 10 at offset 30 in a wire of 40, local ratios 0, 0.5, 1
          // give 0.75, 0.875, 1.
          const int at = component.orientation == 1 ? k : n - 1 - k;
          const double local = component.orientation == 1 ? p[at] : std::fabs(1.0 - p[at]);
          samples.Add(r[at], (local * componentLength + offset) / length, xyz + 3 * at);
        }
    }
    // The offset also grows past components that gave no samples, otherwise all later ratios would
    // shift towards the start.
    offset += componentLength;
  }
  return samples.HandOut(count, radii, ratios, points);
}

HRESULT VyrQelTopEdgeWire::ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                                               unsigned char projectOnTess) const
{
  const double length = GetLengthOnTess();
  // Adding 1 makes a length too small to register beside 1 count as zero. The count and ratios are
  // inputs here and are both overwritten on success.
  if (count < 1 || !ratios || length + 1.0 == 1.0)
    return VYR_FAIL("no ratios, or the wire has no length");
  const int asked = count;
  std::vector<double> positions(ratios, ratios + asked);
  VyrQelTopEdgeRadiiSamples answered;
  // A position on a junction falls within both neighbours; the mark leaves it to the earlier one,
  // so it is answered once. With lengths 10 and 30, ratio 0.25 goes to the first component.
  std::vector<bool> used(static_cast<std::size_t>(asked), false);
  double offset = 0.0;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const Component component = ComponentOf(*this, i);
    const double componentLength = LengthOf(component.edge);
    if (component.edge && componentLength != 0.0)
    {
      std::vector<int> mine;
      std::vector<double> local;
      for (int k = 0; k < asked; ++k)
      {
        const double abscissa = positions[k] * length;
        if (used[k] || abscissa < offset || abscissa > offset + componentLength)
          continue;
        double onComponent = (abscissa - offset) / componentLength;
        if (component.orientation != 1)
          onComponent = 1.0 - onComponent;
        // Rounding in the division can step slightly outside the range, so the ratio is brought
        // back to 0 to 1.
        local.push_back(std::clamp(onComponent, 0.0, 1.0));
        mine.push_back(k);
        used[k] = true;
      }
      if (!local.empty())
      {
        int n = static_cast<int>(local.size());
        double* componentRatios = local.data();
        double* r = nullptr;
        double* xyz = nullptr;
        const HRESULT computed = component.edge->ComputeRadiiFromAbs(n, componentRatios, r, xyz, projectOnTess);
        const VyrMallocPtr<double[]> ownedRadii(r);
        const VyrMallocPtr<double[]> ownedPoints(xyz);
        constexpr double kNoPoint[3] = {0.0, 0.0, 0.0};  // the component gave its radii without points
        if (SUCCEEDED(computed) && r)
          for (int k = 0; k < n && answered.Count() < asked; ++k)
          {
            // The ratios are read back after the call, through the pointer the component may have
            // changed, then turned to the wire's direction and scaled to its length.
            const double back = component.orientation == 1 ? componentRatios[k] : 1.0 - componentRatios[k];
            answered.Add(r[k], (back * componentLength + offset) / length, xyz ? xyz + 3 * k : kNoPoint);
          }
      }
    }
    offset += componentLength;
  }
  // The caller gets both arrays or neither: if one cannot be handed out, the radii are freed and
  // both pointers are cleared.
  if (FAILED(VyrHandOut(answered.radii, radii)) || FAILED(VyrHandOut(answered.points, points)))
  {
    std::free(radii);
    radii = points = nullptr;
    return E_OUTOFMEMORY;
  }
  // Answers come component by component, so their order can differ from the one asked and some
  // positions may be absent. The ratios are therefore rewritten to match the radii, and they fit
  // because no more answers are kept than were asked.
  std::copy(answered.ratios.begin(), answered.ratios.end(), ratios);
  count = answered.Count();
  return S_OK;
}

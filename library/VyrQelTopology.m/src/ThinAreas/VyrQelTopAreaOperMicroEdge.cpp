/*
 * Finds edges too short for the mesh and drives their removal, one bound edge at a time. GetMetric
 * tells whether an edge qualifies and gives its length; Reset then binds an edge and charges an
 * attempt to its vertex pair, and Execute works on that edge, so it must follow a Reset. Execute
 * may tighten the options for this edge alone, asks DetectConfiguration what the neighbourhood
 * permits and hands a non-zero answer to ExecuteConfiguration. The H test and the statistics do
 * not depend on the bound edge.
 */
#include "VyrQelTopAreaOperMicroEdge.h"

#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace
{
constexpr double kStraightJunction = 170.0;  // degrees: the two other edges continue each other
// The writable settings of the micro-edge treatment; nothing changes them. Past gReversalLength x the
// minimum size, an edge of a solid whose faces meet beyond gHConfigFaceAngle degrees folds the
// material back; the same angle bounds the fold of an H and of a neighbouring edge taken whole.
double gReversalLength = 0.5;
double gHConfigFaceAngle = 80.0;
constexpr int kMaxAttempts = 10;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

bool ActiveExternal(const VyrQelTopEdge* edge)
{
  return edge->HasStatus(VyrQelTopStatus::Active) && edge->HasStatus(VyrQelTopStatus::External);
}

// The angle, in degrees, at vertex between its two edges other than edge, when its current
// (active and external) edges are exactly three; -1 otherwise. The inactive pieces of a cut edge
// and the edges merged into a wire stay connected to the vertex and are not counted.
double JunctionAngle(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& scratch)
{
  scratch.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, scratch,
                       Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
  scratch.RemoveDuplicate();
  if (scratch.Size() != 3)
    return -1.0;
  VyrQelTopEdge* others[2] = {nullptr, nullptr};
  int count = 0;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(scratch))
    if (object != edge)
    {
      // A third edge other than edge means that edge itself is not connected here, so no junction
      // angle can be given for it.
      if (count == 2)
        return -1.0;
      others[count++] = object;
    }
  if (count != 2)
    return -1.0;
  const double angle = vertex->GetAngle(others[0], others[1], -1.0, 0, 0, 0);
  if (angle == -1.0)
    return -1.0;
  return angle > 1e-8 ? Degrees(angle) : angle;
}
VyrTrace* TopologyPrint()
{
  return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr;
}

// The angle at vertex between its two edges, in degrees, -1 when it does not have exactly two.
double TwoEdgeAngle(VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges,
                       Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
  edges.RemoveDuplicate();
  if (edges.Size() != 2)
    return -1.0;
  const double angle = vertex->GetAngle(static_cast<VyrQelTopEdge*>(edges.GetAt(0)), static_cast<VyrQelTopEdge*>(edges.GetAt(1)),
                                        -1.0, 0, 0, 0);
  // Only a positive angle is converted, so the -1 of a failed GetAngle comes out unchanged and not
  // as about -57.3.
  return angle > 1e-8 ? Degrees(angle) : angle;
}
}  // namespace

VyrQelTopAreaOperMicroEdge::VyrQelTopAreaOperMicroEdge() = default;

VyrQelTopAreaOperMicroEdge::~VyrQelTopAreaOperMicroEdge() = default;

HRESULT VyrQelTopAreaOperMicroEdge::Init(VyrQelTopManagerAlgorithms* algorithms, VyrQelHashPTab* excludedDomains,
                                         double limitAngle, std::uint32_t options)
{
  VYR_TRY(VyrQelTopSimplificationOperator::Init(algorithms, excludedDomains));
  // _Options holds for each edge treated; Reset copies it into _EdgeOptions, which Execute may
  // extend.
  _Options = options;
  // In radians: the detection compares it directly with GetAngle results.
  _LimitAngle = limitAngle;
  _Succeeded = 0;
  _MaxAttempts = kMaxAttempts;
  _Attempts.Initialize(192, 100, true);
  return S_OK;
}

VyrQelTopologicalObject* VyrQelTopAreaOperMicroEdge::GetCurrentObject() const
{
  return _Edge;
}

HRESULT VyrQelTopAreaOperMicroEdge::Reset(VyrQelTopologicalObject* object, VyrQelListOfTopologicalObject* impacted)
{
  // Cleared before the checks, so a null object or one that is not an edge leaves nothing bound,
  // and Execute then answers E_UNEXPECTED.
  _Edge = nullptr;
  if (_WorkList)
    _WorkList->RemoveAll();
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("the object is not an edge");
  _Impacted = impacted;
  if (impacted)
    impacted->RemoveAll();
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  _Edge = edge;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // Attempts are counted per pair of current vertices, so edges from the same start to the same
  // end draw on one count. With _MaxAttempts at 10, a stored 10 still passes and is added again as
  // 11; a stored 11 is refused.
  int attempts = 0;
  if (_Attempts.Lookup(start, end, attempts) < 0)
    _Attempts.Add(start, end, 1);
  else if (attempts <= _MaxAttempts)
    _Attempts.Add(start, end, attempts + 1);
  else
  {
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("Max fail reach to suppress MicroEdge at edge= %u\n", edge->GetTag());
    return VYR_FAIL("the edge has had too many failed attempts");
  }
  // Starts again from the general options, so that restrictions Execute added for an earlier edge
  // do not carry over.
  _EdgeOptions = _Options;
  return S_OK;
}

// Counts uses, not domains: an edge with both uses in one excluded domain gives 2. Uses without a
// contour or domain are passed over, and without an excluded table the result is 0.
int VyrQelTopAreaOperMicroEdge::CountExcludedUses(VyrQelTopEdge* edge) const
{
  const VyrQelHashPTab* excluded = ExcludedDomains();
  int count = 0;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
    if (domain && excluded && excluded->IsIn(domain))
      ++count;
  }
  return count;
}

// Answers S_OK in each case; a metric of -1 marks an object that is not a candidate.
HRESULT VyrQelTopAreaOperMicroEdge::GetMetric(VyrQelTopologicalObject* object, double& metric)
{
  metric = -1.0;
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return S_OK;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  // The factor lets through an edge exactly as long as the minimum size, because IsMicroEdge
  // compares strictly: a minimum of 2 gives a threshold of 2.002.
  if (!ActiveExternal(edge) || !IsMicroEdge(edge, 1.001 * _MinSize, _MeshSize))
    return S_OK;
  // Two excluded uses rule the edge out. With just one it stays a candidate, and Execute restricts
  // what may be done to it.
  if (ExcludedDomains() && CountExcludedUses(edge) == 2)
    return S_OK;
  metric = edge->GetLengthOnTess();
  return S_OK;
}

HRESULT VyrQelTopAreaOperMicroEdge::Execute()
{
  if (!_Edge)
    return E_UNEXPECTED;
  VyrQelTopEdge* edge = _Edge;
  VyrQelTopManager* manager = edge->GetTopManager();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!manager || !start || !end)
    return VYR_FAIL("no topology, or the edge lacks a current vertex");
  const double length = edge->GetLengthOnTess();

  // On a solid a sharp fold forbids the edge's own inactivation and the cut at its ends.
  if (manager->GetSupportDimension() == 3)
  {
    double faces = edge->GetAngleBetweenFaces();
    if (faces > 0.0)
      faces = Degrees(faces);
    // With a minimum size of 10, an edge 6 long folded at 90 degrees is restricted and one 4 long
    // is not; at 176 degrees the length no longer matters. A negative angle passes neither limit.
    if ((length > gReversalLength * _MinSize && faces > gHConfigFaceAngle) || faces > 175.0)
    {
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("Retournement de mati\350re pour edge : %u, angle=%f\n", edge->GetTag(), faces);
      _EdgeOptions |= kNoEdgeInactivation | kCutAtJunctions;
    }
  }
  // One excluded use bars the edge's own inactivation, through the option EdgeTest reads, and
  // steers the junction cases towards cutting a neighbour.
  if (ExcludedDomains() && CountExcludedUses(edge) == 1)
    _EdgeOptions |= kNoEdgeInactivation | kCutAtJunctions;

  const std::uint32_t configuration = DetectConfiguration();
  if (configuration != 0)
  {
    const HRESULT result = ExecuteConfiguration(configuration);
    if (FAILED(result))
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("Simplification failed for edge : %u and configuration %d\n", edge->GetTag(),
                        static_cast<int>(configuration));
    return result;
  }
  if (VyrTrace* print = TopologyPrint())
    print->TraPrint("-Start Simplification of edge %u(%d) len=%f, vt1=%u(%d) angle1=%f vt2=%u(%d) angle2=%f: no "
                    "configuration detected\n",
                    edge->GetTag(), static_cast<int>(edge->GetDegree(0)), length, start->GetTag(),
                    static_cast<int>(start->GetDegree(0)), TwoEdgeAngle(start), end->GetTag(),
                    static_cast<int>(end->GetDegree(0)), TwoEdgeAngle(end));
  return S_OK;
}

// Length is tested first, then shape. A threshold above sizeLimit is refused, so GetMetric finds
// no micro-edge at all when 1.001 times the minimum size exceeds the mesh size.
bool VyrQelTopAreaOperMicroEdge::IsMicroEdge(VyrQelTopEdge* edge, double threshold, double sizeLimit)
{
  if (!edge || threshold < 0.0 || sizeLimit < 0.0 || threshold > sizeLimit || !ActiveExternal(edge))
    return false;
  const double length = edge->GetLengthOnTess();
  if (length > 2.0 * sizeLimit)
    return false;
  if (length < threshold)
    return true;
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!curve || !start || !end)
    return false;

  if (start != end)
  {
    const double chord = VyrMathPoint(start->GetPointOnSupport()->GetCoordinates())
                             .DistanceTo(end->GetPointOnSupport()->GetCoordinates());
    // With a threshold of 1 and a chord of 0.8, lengths from 1 up to, but not including, 2.8 go on
    // to the shape test; a longer edge is not micro.
    if (chord > threshold || 3.5 * chord <= length)
      return false;
    double q1[3];
    double q2[3];
    double q3[3];
    int segment = 0;
    // Three samples, symmetric about the middle, stand for the shape: the edge is micro when the
    // middle one lies within the threshold of either neighbour, or when their triangle is no
    // higher than the threshold.
    curve->GetCoorOnTess(0.165 * length, segment, q1);
    curve->GetCoorOnTess(0.5 * length, segment, q2);
    curve->GetCoorOnTess(0.835 * length, segment, q3);
    if (VyrMathPoint(q1).DistanceTo(q2) <= threshold || VyrMathPoint(q3).DistanceTo(q2) <= threshold)
      return true;
    return VyrQelMath::ComputeMinTriangleHeight(q1, q2, q3) <= threshold;
  }

  // A closed edge: small by its length, else by the diameter of its polyline.
  if (3.0 * threshold > length)
    return true;
  double* points = nullptr;
  const int count = curve->GetCoordinates(points);
  // Takes over the array from GetCoordinates, so that it is freed on return.
  const std::unique_ptr<double[]> owned(points);
  double diameter = 0.0;
  return count > 0 && SUCCEEDED(VyrQelMath::ContourDiameter(count, points, diameter, 0.0001)) &&
         diameter < threshold;
}

// Decides without editing: 1 says that edge is the bar of an H, 0 that some condition fails. At
// both ends the two other edges must nearly continue each other, and the angle between the faces
// must lie from 0 to gHConfigFaceAngle. The contents of scratch are lost.
unsigned char VyrQelTopAreaOperMicroEdge::InactivateHConfigEdge(VyrQelTopEdge* edge, double lengthLimit,
                                                                VyrQelListOfTopologicalObject& scratch)
{
  scratch.RemoveAll();
  if (!edge || !ActiveExternal(edge) || !edge->IsDouble())
    return 0;
  const double length = edge->GetLengthOnTess();
  if (length > lengthLimit)
    return 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return 0;
  const double first = JunctionAngle(start, edge, scratch);
  if (first == -1.0)
    return 0;
  const double second = JunctionAngle(end, edge, scratch);
  if (second == -1.0)
    return 0;
  if (!(first > kStraightJunction && second > kStraightJunction))
    return 0;
  double faces = edge->GetAngleBetweenFaces();
  if (faces > 0.0)
    faces = Degrees(faces);
  if (faces < 0.0 || faces > gHConfigFaceAngle)
    return 0;
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("Inactivation HConfig edge %u, angle1=%f, angle2=%f, len=%f\n",
                                          edge->GetTag(), first, second, length);
  return 1;
}

// Returns the number of active external edges no longer than the simplification size, or -1 when
// the specifications or the degree map cannot be had. Length alone decides here, so the count can
// differ from what IsMicroEdge accepts.
int VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(VyrQelTopManagerAlgorithms* algorithms, const char* label,
                                                    int trace)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return -1;
  const double minimum = specifications->GetSimplificationSize();
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (trace && print)
    print->TraPrint("================== Begin micro edges statistics ============================\n");

  const int vertices = manager->GetNumberOfVertex();
  VyrQelMapPtrToInt degrees;
  if (FAILED(degrees.Initialize(vertices > 0 ? vertices / 2 : 10, 192)))
    return -1;
  // Caches degrees, since a vertex is met again through each of its edges. A missing vertex gives
  // -1, which is not stored.
  const auto degreeOf = [&degrees](VyrQelTopVertex* vertex) {
    if (!vertex)
      return -1;
    int degree = 0;
    if (degrees.Lookup(vertex, degree) >= 0)
      return degree;
    degree = vertex->GetDegree(0);
    degrees.Add(vertex, degree);
    return degree;
  };

  // Classes of the degree pairs: (1,1) (1,2) (1,3) (1,4+) (2,2) (2,3) (2,4+) (3,3) (3+,4+).
  int classes[9] = {};
  int left = 0;
  int longWithEnd = 0;
  for (VyrQelTopologicalObject* object = manager->GetFirstEdge(); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!ActiveExternal(edge))
      continue;
    const double length = edge->GetLengthOnTess();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    int low = degreeOf(start);
    int high = degreeOf(end);
    if (length > minimum)
    {
      if (low == 1 || high == 1)
        ++longWithEnd;
      continue;
    }
    ++left;
    if (trace && print)
      print->TraPrint("Micro edge restante : %u, len=%f ( vt1=%u (%d), vt2 =%u (%d) )\n", edge->GetTag(), length,
                      start ? start->GetTag() : 0u, low, end ? end->GetTag() : 0u, high);
    if (low > high)
      std::swap(low, high);
    // An edge with a missing vertex stays in left but enters no class, so the classes may add up
    // to less than left.
    if (low < 1)
      continue;
    // After the swap low is the smaller degree: ends of 4 and 2 give index 6, ends of 5 and 3 give
    // index 8.
    int index = -1;
    if (low == 1)
      index = high == 1 ? 0 : high == 2 ? 1 : high == 3 ? 2 : 3;
    else if (low == 2)
      index = high == 2 ? 4 : high == 3 ? 5 : 6;
    else
      index = low == 3 && high == 3 ? 7 : 8;
    ++classes[index];
  }
  if (print)
  {
    print->TraPrint("\n");
    print->TraPrint("Number of micro-edges:%d\n", left);
    if (trace)
      print->TraPrint("================== End micro edges statistics ============================\n");
  }

  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (label && VyrQelTopPrint::Get() && stats && stats->IsActive())
  {
    static const char* const kNames[9] = {"MicroEdge11", "MicroEdge12", "MicroEdge13", "MicroEdge13+", "MicroEdge22",
                                          "MicroEdge23", "MicroEdge23+", "MicroEdge33", "MicroEdge33+"};
    stats->AddColumnAttrValue(label, 1, "MicroEdge_After_Simplif", left, "SUM", "", 1, true);
    // The classes take columns 2 to 10, between the total in 1 and the long-edge count in 11; a
    // tenth class would collide with the latter.
    for (int i = 0; i < 9; ++i)
      stats->AddColumnAttrValue(label, i + 2, kNames[i], classes[i], "SUM", "", 1, true);
    stats->AddColumnAttrValue(label, 11, "EdgeVtDeg1", longWithEnd, "SUM", "", 1, true);
  }
  return left;
}

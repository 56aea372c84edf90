// The configurations of the micro-edge operator: what the topology around the bound edge asks for,
// and the edits that resolve it.
#include "VyrDevLog.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr std::uint32_t kFirstVertex = 0x1;
constexpr std::uint32_t kSecondVertex = 0x2;
constexpr std::uint32_t kEdgeItself = 0x4;
constexpr std::uint32_t kLinkedEdge = 0x8;
constexpr std::uint32_t kShiftAtFirst = 0x10;
constexpr std::uint32_t kShiftAtSecond = 0x20;
constexpr std::uint32_t kCollapse1 = 0x100;
constexpr std::uint32_t kCollapse2 = 0x200;
constexpr std::uint32_t kCollapse4 = 0x400;
constexpr int kLockBits = 0x40 | 0x80;
constexpr double kCutAngle = 135.0;  // degrees: the largest angle with the edge of an edge to cut
// The writable settings of the treatment; nothing changes them (the same values as the operator's).
constexpr double kFoldAngle = 80.0;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

double FaceAngleDegrees(VyrQelTopEdge* edge)
{
  const double angle = edge->GetAngleBetweenFaces();
  return angle > 0.0 ? Degrees(angle) : angle;
}

// The current (active and external) edges at vertex, each once: the edges its degree counts. The
// pieces of a cut edge and the edges merged into a wire stay connected to the vertex, inactive;
// counted, they would make a vertex of degree 2 look like a junction.
void EdgesAt(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges,
                       Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
  edges.RemoveDuplicate();
}

VyrQelTopEdge* EdgeAt(VyrQelListOfTopologicalObject& edges, int i)
{
  return static_cast<VyrQelTopEdge*>(edges.GetAt(i));
}

bool VertexInactivable(VyrQelTopVertex* vertex)
{
  return VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 1);
}

bool EdgeInactivable(VyrQelTopEdge* edge)
{
  return VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0);
}

bool Touches(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return vertex && (start == vertex || end == vertex);
}

// Neither current vertex of edge has degree 2: it may be taken whole.
bool NoFlatEnd(VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return (!start || start->GetDegree(0) != 2) && (!end || end->GetDegree(0) != 2);
}

void DropLocks(VyrQelTopVertex* vertex, bool closed)
{
  if (vertex && !closed)
    vertex->SetNotFlag(kLockBits);
}

double Distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool PointAt(VyrQelTopEdge* edge, double abscissa, double* xyz)
{
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve)
    return false;
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return true;
}

double Dot(const double* a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Print(const char* format, auto... values)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, values...);
}
}  // namespace

bool VyrQelTopAreaOperMicroEdge::IsClosedTopology() const
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  return manager && (manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1);
}

bool VyrQelTopAreaOperMicroEdge::IsExcluded(VyrQelTopEdge* edge) const
{
  return ExcludedDomains() && CountExcludedUses(edge) > 0;
}

std::uint32_t VyrQelTopAreaOperMicroEdge::EdgeTest() const
{
  VyrQelTopEdge* edge = _Edge;
  if (edge->GetDegree(0) != 1 && !(_EdgeOptions & kNoEdgeInactivation) && EdgeInactivable(edge))
    return kEdgeItself;
  return 0;
}

std::uint32_t VyrQelTopAreaOperMicroEdge::DetectConfiguration()
{
  _LinkedEdge = nullptr;
  _SecondEdge = nullptr;
  VyrQelTopEdge* edge = _Edge;
  if (!_Algorithms || !_Algorithms->GetTopManager() || !edge || !edge->HasStatus(VyrQelTopStatus::Active) ||
      !edge->HasStatus(VyrQelTopStatus::External))
    return 0;
  if (edge->IsLoop())
    return EdgeTest();

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return 0;
  const int startDegree = start->GetDegree(0);
  const int endDegree = end->GetDegree(0);
  const bool startFirst = startDegree <= endDegree;
  VyrQelTopVertex* va = startFirst ? start : end;
  VyrQelTopVertex* vb = startFirst ? end : start;
  const int s = startFirst ? 1 : -1;
  const std::uint32_t bitA = s > 0 ? kFirstVertex : kSecondVertex;
  const std::uint32_t bitB = s > 0 ? kSecondVertex : kFirstVertex;
  const int da = std::min(startDegree, endDegree);
  const int db = std::max(startDegree, endDegree);
  const int de = edge->GetDegree(0);

  if (da == 1 && db == 1)
    return de == 2 ? EdgeTest() : DetectJunctionCase(va, vb, s, da, db);
  if (da == 1 && db >= 3)
    return EdgeTest();
  VyrQelListOfTopologicalObject edges;
  if (da == 1 && db == 2)
  {
    EdgesAt(vb, edges);
    if (edges.Size() != 2)
      return 0;
    const double angle = vb->GetAngle(EdgeAt(edges, 0), EdgeAt(edges, 1), -1.0, 0, 0, 0);
    if (angle == -1.0)
      return 0;
    if (angle <= _LimitAngle)
      return EdgeTest();
    return VertexInactivable(vb) ? bitB : 0;
  }
  if (da == 2 && db == 2)
  {
    // The angle at a flat vertex between its two edges; a free loop of a one-contour domain may
    // not turn more than the vertex tangency allows.
    VyrQelListOfTopologicalObject others;
    const auto angleAt = [this](VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& list, double& angle) {
      EdgesAt(vertex, list);
      if (list.Size() != 2)
        return false;
      angle = vertex->GetAngle(EdgeAt(list, 0), EdgeAt(list, 1), -1.0, 0, 0, 0);
      if (angle == -1.0)
        return false;
      if (EdgeAt(list, 0)->IsFree() && EdgeAt(list, 1)->IsFree() && IsMonoContourLoop(EdgeAt(list, 0)) &&
          Degrees(angle) > _MaxVertexTangencyAngle)
        return false;
      return true;
    };
    double aa = 0.0;
    double ab = 0.0;
    if (!angleAt(va, edges, aa) || !angleAt(vb, others, ab))
      return 0;
    if (aa <= _LimitAngle && ab <= _LimitAngle)
      return 0;
    if (aa <= _LimitAngle)
      return VertexInactivable(vb) ? bitB : 0;
    if (ab <= _LimitAngle)
      return VertexInactivable(va) ? bitA : 0;
    std::uint32_t configuration = (VertexInactivable(va) ? bitA : 0) | (VertexInactivable(vb) ? bitB : 0);
    if (!(configuration & kFirstVertex))
      return configuration;
    // Both vertices on one two-edge loop: only the flatter goes.
    VyrQelTopManager* manager = _Algorithms->GetTopManager();
    manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    EdgeAt(edges, 0)->SetCurrentKey();
    EdgeAt(edges, 1)->SetCurrentKey();
    if (EdgeAt(others, 0)->HasCurrentKey())
      configuration &= ab <= aa ? bitA : bitB;
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return configuration;
  }
  if (da == 2)
    return DetectChainConfiguration(va, vb, s, bitA);
  if (da == 3 && db == 3)
    return DetectJunctionConfiguration(va, vb, s);
  return DetectJunctionCase(va, vb, s, da, db);
}

std::uint32_t VyrQelTopAreaOperMicroEdge::DetectJunctionCase(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s, int da,
                                                             int db)
{
  if (IsClosedTopology() || (da != 3 && db != 3))
    return GetCollapseConfiguration();
  if (SearchEdgeInHoleContour(va, vb) == kLinkedEdge)
    return kLinkedEdge;
  if (_EdgeOptions & kCutAtJunctions)
    return CutAtJunctions(va, vb, s);
  return GetCollapseConfiguration();
}

std::uint32_t VyrQelTopAreaOperMicroEdge::DetectJunctionConfiguration(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s)
{
  if (const std::uint32_t hole = SearchEdgeInHoleContour(va, vb))
    return hole;
  if (!(_EdgeOptions & kCutAtJunctions))
    return GetCollapseConfiguration();
  return CutAtJunctions(va, vb, s);
}

std::uint32_t VyrQelTopAreaOperMicroEdge::CutAtJunctions(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s)
{
  const double tangency = std::max(_MaxEdgeTangencyAngle, 30.0);
  VyrQelTopEdge* atA = nullptr;
  VyrQelTopEdge* atB = nullptr;
  if (FAILED(SearchEdgeToCutAtVertex(va, kCutAngle, tangency, atA)) ||
      FAILED(SearchEdgeToCutAtVertex(vb, kCutAngle, tangency, atB)))
    return 0;
  return ChooseEdgeToCut(va, vb, atA, atB, s);
}

std::uint32_t VyrQelTopAreaOperMicroEdge::DetectChainConfiguration(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s,
                                                                   std::uint32_t bitA)
{
  const bool closed = IsClosedTopology();
  VyrQelListOfTopologicalObject edges;
  EdgesAt(va, edges);
  if (edges.Size() != 2)
    return 0;
  const double angle = va->GetAngle(EdgeAt(edges, 0), EdgeAt(edges, 1), -1.0, 0, 0, 0);
  if (angle == -1.0)
    return 0;
  const double length = _Edge->GetLengthOnTess();
  const auto sharp = [&]() -> std::uint32_t {
    if (VertexInactivable(va))
      return bitA;
    return closed ? 0 : ChainSearch(va, vb, edges, s);
  };
  if (angle > _LimitAngle)
    return sharp();
  if (closed)
    return (_EdgeOptions & kCutAtJunctions) ? 0 : GetCollapseConfiguration();
  if (length < 0.01 * _MinSize)
    return sharp();
  if (length >= 0.1 * _MinSize)
    return 0;
  return ChainSearch(va, vb, edges, s);
}

std::uint32_t VyrQelTopAreaOperMicroEdge::ChainSearch(VyrQelTopVertex* va, VyrQelTopVertex* vb,
                                                      VyrQelListOfTopologicalObject& edgesAtA, int s)
{
  const bool closed = IsClosedTopology();
  VyrQelTopEdge* chain = EdgeAt(edgesAtA, 0) == _Edge ? EdgeAt(edgesAtA, 1) : EdgeAt(edgesAtA, 0);
  if (chain && ((!closed && chain->IsLoop()) || !EdgeInactivable(chain) || IsExcluded(chain)))
    chain = nullptr;
  VyrQelTopEdge* transverse = nullptr;
  VyrQelListOfTopologicalObject edges;
  EdgesAt(vb, edges);
  if (edges.Size() != 3)
  {
    if (closed)
      return 0;
  }
  else if (FAILED(SearchEdgeToCutAtVertex(vb, kCutAngle, std::max(_MaxEdgeTangencyAngle, 30.0), transverse)))
    transverse = nullptr;
  return ChooseEdgeToCut(va, vb, chain, transverse, s);
}

HRESULT VyrQelTopAreaOperMicroEdge::SearchEdgeToCutAtVertex(VyrQelTopVertex* vertex, double maxAngle,
                                                            double tangency, VyrQelTopEdge*& edge)
{
  if (!_Edge || !_Algorithms)
    return E_UNEXPECTED;
  if (!vertex)
    return E_INVALIDARG;
  if (!_Algorithms->GetTopManager())
  {
    edge = nullptr;
    return S_OK;
  }
  const bool closed = IsClosedTopology();
  VyrQelTopEdge* candidate = edge;
  VyrQelTopEdge* others[2] = {nullptr, nullptr};
  if (!candidate)
  {
    VyrQelListOfTopologicalObject edges;
    EdgesAt(vertex, edges);
    if (edges.Size() != 3)
      return closed ? E_FAIL : S_FALSE;
    int count = 0;
    for (int i = 0; i < 3 && count < 2; ++i)
      if (EdgeAt(edges, i) != _Edge)
        others[count++] = EdgeAt(edges, i);
    if (count != 2)
      return closed ? E_FAIL : S_FALSE;
    const double step = closed ? -1.0 : 0.02 * _MeshSize;
    const unsigned char third = closed ? 0 : 1;
    double g1 = vertex->GetAngle(_Edge, others[0], step, 0, 0, third);
    double g2 = vertex->GetAngle(_Edge, others[1], step, 0, 0, third);
    if (g1 == -1.0 || g2 == -1.0)
      return VYR_FAIL("no angle between the micro-edge and one of the other edges");
    g1 = Degrees(g1);
    g2 = Degrees(g2);
    if (g1 <= maxAngle && g2 > maxAngle)
      candidate = others[0];
    else if (g2 <= maxAngle && g1 > maxAngle)
      candidate = others[1];
    else if (g1 > maxAngle && g2 > maxAngle)
    {
      if (g2 < g1 && others[1]->IsDouble())
        candidate = others[1];
      else if (others[0]->IsDouble())
        candidate = others[0];
    }
  }
  else
    others[0] = others[1] = candidate;
  edge = nullptr;
  if (!candidate)
    return S_OK;
  if (!closed && candidate->IsLoop())
    return S_OK;
  for (VyrQelTopEdge* other : others)
  {
    const double faces = FaceAngleDegrees(other);
    if (faces < 0.0)
      return VYR_FAIL("an other edge has no angle between its faces");
    if (faces > tangency)
      return S_OK;
  }
  if (!EdgeInactivable(candidate) || IsExcluded(candidate))
    return S_OK;
  edge = candidate;
  return S_OK;
}

std::uint32_t VyrQelTopAreaOperMicroEdge::ShiftCode(VyrQelTopEdge* edge, const char* name) const
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (Touches(edge, start))
    return kShiftAtFirst;
  if (Touches(edge, end))
    return kShiftAtSecond;
  VyrDevLog::Write(name);
  return 0;
}

std::uint32_t VyrQelTopAreaOperMicroEdge::ChooseEdgeToCut(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopEdge* first,
                                                          VyrQelTopEdge* second, int)
{
  const bool closed = IsClosedTopology();
  const double length = _Edge->GetLengthOnTess();
  const double cutLength = closed ? 2.0 * _MinSize : std::min(_MinSize, 2.0 * length);
  // A short edge is taken whole when neither of its ends is flat.
  const auto whole = [this](VyrQelTopEdge* edge) -> std::uint32_t {
    if (!NoFlatEnd(edge))
      return 0;
    _LinkedEdge = edge;
    return kLinkedEdge;
  };
  const auto shift = [this](VyrQelTopEdge* edge, const char* name, bool forceSecond) -> std::uint32_t {
    const std::uint32_t code = ShiftCode(edge, name);
    if (code == 0)
      return 0;
    _LinkedEdge = edge;
    return forceSecond ? kShiftAtSecond : code;
  };
  if (!first && !second)
    return 0;
  if (!first)
  {
    if (second->IsFree())
      return 0;
    if (second->GetLengthOnTess() < cutLength)
      return whole(second);
    return shift(second, "invalid edgeToCut2", closed);
  }
  if (!second)
  {
    if (first->IsFree())
      return 0;
    if (first->GetLengthOnTess() < cutLength)
      return whole(first);
    return shift(first, "invalid edgeToCut1", false);
  }
  const bool firstFree = first->IsFree();
  const bool secondFree = second->IsFree();
  if (firstFree && secondFree)
    return 0;
  const double firstLength = first->GetLengthOnTess();
  const double secondLength = second->GetLengthOnTess();
  const bool firstShort = firstLength < cutLength;
  const bool secondShort = secondLength < cutLength;
  if (firstShort && secondShort)
  {
    VyrQelTopEdge* shorter = firstLength < secondLength ? first : second;
    VyrQelTopEdge* other = shorter == first ? second : first;
    return whole(shorter->IsFree() ? other : shorter);
  }
  if (closed)
  {
    if (firstShort && !firstFree)
      return whole(first);
    if (!firstShort && secondShort && !secondFree)
      return whole(second);
  }
  const bool cutSecond = !secondFree && (!(firstLength > secondLength) || firstFree);
  VyrQelTopEdge* cut = cutSecond ? second : first;
  VyrQelTopEdge* kept = cutSecond ? first : second;
  const std::uint32_t code =
      cutSecond ? shift(second, "invalid edgeToCut2", closed) : shift(first, "invalid edgeToCut1", false);
  if (code && !kept->IsFree() && !kept->IsLoop())
    _SecondEdge = kept;
  (void)cut;
  return code;
}

std::uint32_t VyrQelTopAreaOperMicroEdge::SearchEdgeInHoleContour(VyrQelTopVertex* va, VyrQelTopVertex*)
{
  VyrQelTopEdge* edge = _Edge;
  if (!edge->IsFree() || !edge->IsInHoleContour(0))
    return 0;
  VyrQelTopEdgeUse* use = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  for (VyrQelTopEdgeUse* u = edge->GetFirstUse(); u; u = u->GetNextRadial())
  {
    VyrQelTopDomainContour* c = u->GetContour();
    VyrQelTopDomain* d = c ? c->GetDomain() : nullptr;
    if (d && d->HasStatus(VyrQelTopStatus::Active))
    {
      use = u;
      contour = c;
      domain = d;
      break;
    }
  }
  if (!use || !contour->HasStatus(VyrQelTopStatus::Active))
    return 0;

  const auto usable = [](VyrQelTopEdgeUse* u) -> VyrQelTopEdge* {
    VyrQelTopEdge* e = u ? u->GetEdge() : nullptr;
    if (e && e->HasStatus(VyrQelTopStatus::Active) && e->HasStatus(VyrQelTopStatus::External) && e->IsDouble())
      return e;
    return nullptr;
  };
  VyrQelTopEdge* found[2] = {usable(contour->GetPrevComponent(use)), usable(contour->GetNextComponent(use))};
  if (found[1] == found[0])
    found[1] = nullptr;

  VyrQelTopEdge* candidates[2] = {nullptr, nullptr};
  double ratios[2] = {0.0, 0.0};
  double lengths[2] = {0.0, 0.0};
  int count = 0;
  const double tangency = _MaxEdgeTangencyAngle * std::numbers::pi / 180.0;
  for (VyrQelTopEdge* c : found)
  {
    if (!c)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    c->GetCurrentVertices(start, end);
    VyrQelTopVertex* x = start == va ? start : end;
    VyrQelTopVertex* y = x == start ? end : start;
    if (!x || !y || x->GetDegree(0) >= 4 || y->GetDegree(0) == 2)
      continue;
    if (!EdgeInactivable(c) ||
        VyrQelTopAreaSimplificationCriteria::IsSharpenableEdge(nullptr, c, _MeshSize, tangency, 0.2 * _MinSize))
      continue;
    double faceAngle = -1.0;
    double ratio = 0.0;
    bool inverted = false;
    VyrQelTopGroupingServices::ComputeEdgeLockCriteria(c, _MeshSize, &faceAngle, &ratio, &inverted, 0);
    if ((faceAngle >= 0.0 && faceAngle > _MaxEdgeTangencyAngle) || ratio < 0.1 || inverted)
      continue;
    candidates[count] = c;
    ratios[count] = ratio;
    lengths[count] = c->GetLengthOnTess();
    ++count;
  }
  if (count == 0)
    return 0;
  if (count == 1)
  {
    _LinkedEdge = candidates[0];
    return kLinkedEdge;
  }

  const int shorter = lengths[0] < lengths[1] ? 0 : 1;
  int chosen = -1;
  if (domain->IsOnPlane())
  {
    // A candidate qualifies when each domain met across it, walking its uses, is planar.
    bool qualifies[2] = {false, false};
    for (int i = 0; i < 2; ++i)
    {
      int uses = 0;
      int planar = 1;
      bool other = false;
      for (VyrQelTopEdgeUse* u = candidates[i]->GetFirstUse(); u; u = u->GetNextRadial())
      {
        ++uses;
        VyrQelTopDomainContour* c = u->GetContour();
        VyrQelTopDomain* d = c ? c->GetDomain() : nullptr;
        if (d && d != domain && d->HasStatus(VyrQelTopStatus::Active))
        {
          if (d->IsOnPlane())
            ++planar;
          other = true;
          break;
        }
      }
      if (!other)
        ++planar;
      qualifies[i] = planar == uses;
    }
    if (qualifies[0] && qualifies[1])
      chosen = shorter;
    else if (qualifies[0] || qualifies[1])
      chosen = (ratios[0] > 0.9 && ratios[1] > 0.9) ? shorter : (qualifies[0] ? 0 : 1);
  }
  if (chosen < 0)
  {
    const double low = std::min(ratios[0], ratios[1]);
    const double high = std::max(ratios[0], ratios[1]);
    const double q = high > 0.0 ? low / high : 1.0;
    chosen = q <= 0.8 ? (ratios[0] > ratios[1] ? 0 : 1) : shorter;
  }
  _LinkedEdge = candidates[chosen];
  return kLinkedEdge;
}

std::uint32_t VyrQelTopAreaOperMicroEdge::GetCollapseConfiguration()
{
  if (_EdgeOptions & kCutAtJunctions)
    return 0;
  if (!IsCollapseCandidate(_Edge, _MinSize))
    return 0;
  std::int16_t reason = 0;
  if (!VyrQelTopOperCollapseEdge::IsCollapsable(_Edge, reason, 1))
    return 0;
  switch (reason)
  {
    case 1:
      return kCollapse1;
    case 2:
      return kCollapse2;
    case 4:
      return kCollapse4;
    default:
      return 0;
  }
}

bool VyrQelTopAreaOperMicroEdge::IsCollapseCandidate(VyrQelTopEdge* edge, double size)
{
  if (!edge || edge->IsInCrack() || edge->IsConstraint() || size <= 0.0)
    return false;
  const double length = edge->GetLengthOnTess();
  const int degree = edge->GetDegree(0);
  if (degree >= 3)
    return length <= 0.1 * _MinSize;
  if (degree == 1)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end || start == end)
      return false;
    VyrQelListOfTopologicalObject edges;
    for (VyrQelTopVertex* vertex : {start, end})
    {
      EdgesAt(vertex, edges);
      for (int i = 0; i < edges.Size(); ++i)
      {
        VyrQelTopEdge* other = EdgeAt(edges, i);
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        other->GetCurrentVertices(a, b);
        if (other->IsDouble() && a != b && FaceAngleDegrees(other) > 110.0)
          return false;
      }
    }
  }

  const auto locked = [](VyrQelTopEdge* e) { return e->HasStatus(kLockBits) != 0; };
  bool reversal = false;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && !reversal; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    VyrQelTopEdgeUse* previous = contour ? contour->GetPrevComponent(use) : nullptr;
    VyrQelTopEdgeUse* next = contour ? contour->GetNextComponent(use) : nullptr;
    if (!previous || !next || !previous->GetEdge() || !next->GetEdge())
      continue;
    if (HasMatterReversal(previous, use, next))
    {
      reversal = true;
      break;
    }
    if (degree == 1)
      return true;
    if (!locked(edge) && (locked(previous->GetEdge()) || locked(next->GetEdge())))
      return false;
    for (VyrQelTopEdgeUse* around : {previous, next})
      if (around->GetEdge()->GetLengthOnTess() < size)
      {
        VyrQelTopEdgeUse* before = contour->GetPrevComponent(around);
        VyrQelTopEdgeUse* after = contour->GetNextComponent(around);
        if (HasMatterReversal(before, around, after))
        {
          reversal = true;
          break;
        }
      }
  }
  if (!reversal)
    return true;
  return length <= 0.1001 * _MinSize;
}

bool VyrQelTopAreaOperMicroEdge::HasMatterReversal(VyrQelTopEdgeUse* previous, VyrQelTopEdgeUse* use,
                                                   VyrQelTopEdgeUse* next)
{
  if (!previous || !use || !next)
    return true;
  VyrQelTopEdge* before = previous->GetEdge();
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopEdge* after = next->GetEdge();
  if (!before || !edge || !after)
    return true;
  const int degree = edge->GetDegree(0);
  if (degree == 1)
    return false;
  if (degree > 2)
    return true;
  if (FaceAngleDegrees(before) <= kFoldAngle || FaceAngleDegrees(after) <= kFoldAngle)
    return false;
  VyrQelTopEdgeUse* beforeUse = before->GetFirstUse();
  VyrQelTopEdgeUse* afterUse = after->GetFirstUse();
  VyrQelTopVertex* vertices[6] = {};
  before->GetCurrentVertices(vertices[0], vertices[1]);
  edge->GetCurrentVertices(vertices[2], vertices[3]);
  after->GetCurrentVertices(vertices[4], vertices[5]);
  if (!beforeUse || !afterUse || std::find(std::begin(vertices), std::end(vertices), nullptr) != std::end(vertices))
    return true;

  const double beforeLength = before->GetLengthOnTess();
  const double afterLength = after->GetLengthOnTess();
  const double delta = 0.05 * std::min(beforeLength, afterLength);
  const auto onEdge = [&](VyrQelTopVertex* vertex) { return vertex == vertices[2] || vertex == vertices[3]; };
  const double onBefore = onEdge(vertices[0]) ? delta : beforeLength - delta;
  double onAfter = onEdge(vertices[4]) ? delta : afterLength - delta;
  if (previous == next)
    onAfter = onEdge(vertices[0]) ? afterLength - delta : delta;

  double m1[3];
  double m2[3];
  if (FAILED(previous->GetMatDirOnTess(onBefore, 0.1 * _MinSize, m1, nullptr)) ||
      FAILED(next->GetMatDirOnTess(onAfter, 0.1 * _MinSize, m2, nullptr)))
    return true;
  const double c = std::clamp(Dot(m1, m2), -1.0, 1.0);
  if (std::fabs(c) < 0.1)
    return true;
  if (c >= 0.0 || std::fabs(c) <= 0.2)
    return false;

  double p1[3];
  double p2[3];
  if (!PointAt(before, onBefore, p1) || !PointAt(after, onAfter, p2))
    return true;
  if (Distance(p1, p2) > 1.25 * edge->GetLengthOnTess())
    return false;
  double n1[3];
  double n2[3];
  if (FAILED(beforeUse->GetNormalOnTess(onBefore, n1, nullptr)) || FAILED(afterUse->GetNormalOnTess(onAfter, n2, nullptr)))
    return true;
  const double c2 = std::clamp(Dot(n1, n2), -1.0, 1.0);
  return !(c2 >= 0.0 || std::fabs(c2) <= 0.2);
}

HRESULT VyrQelTopAreaOperMicroEdge::ExecuteConfiguration(std::uint32_t configuration)
{
  VyrQelTopEdge* edge = _Edge;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
  if (!edge || !_Algorithms || !_Algorithms->GetModifier() || !start || !end || !edge->GetTopManager())
    return VYR_FAIL("the micro-edge lacks its vertices, algorithms, modifier or topology");
  const bool closed = IsClosedTopology();
  const bool solid = edge->GetTopManager()->GetSupportDimension() == 3;
  const std::uint32_t succeeded = _Succeeded;
  const double length = edge->GetLengthOnTess();

  if (configuration & kEdgeItself)
  {
    ++_Executed;
    VYR_TRY(InactivateEdge(edge, _Impacted));
    ++_Succeeded;
  }
  if (configuration & kLinkedEdge)
  {
    ++_Executed;
    VyrQelTopEdge* linked = _LinkedEdge;
    if (!linked)
      return VYR_FAIL("the configuration needs a linked edge and there is none");
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    linked->GetCurrentVertices(a, b);
    if (solid && FaceAngleDegrees(linked) > kFoldAngle)
    {
      Print("\n>>>>>>>>>>>>> test angulaire interdit inactivation edge :%u, deg1=%d, deg2=%d\n", edge->GetTag(),
            a ? static_cast<int>(a->GetDegree(0)) : -1, b ? static_cast<int>(b->GetDegree(0)) : -1);
      return VYR_FAIL("the linked edge folds too sharply to inactivate");
    }
    VYR_TRY(InactivateEdge(linked, _Impacted));
    VyrQelTopVertex* onEdge = (a == start || a == end) ? a : b;
    DropLocks(onEdge, closed);
    VyrQelTopEdge* wire = nullptr;
    VYR_TRY(InactivateVertex(onEdge, wire, _Impacted));
    ++_Succeeded;
  }
  else if (configuration & (kFirstVertex | kSecondVertex))
  {
    ++_Executed;
    bool any = false;
    for (const auto& [bit, vertex] : {std::pair{kFirstVertex, start}, std::pair{kSecondVertex, end}})
      if (configuration & bit)
      {
        DropLocks(vertex, closed);
        VyrQelTopEdge* wire = nullptr;
        VYR_TRY(InactivateVertex(vertex, wire, _Impacted));
        any = true;
      }
    if (any)
      ++_Succeeded;
  }
  if (configuration & (kShiftAtFirst | kShiftAtSecond))
  {
    ++_Executed;
    VYR_TRY(Shift(configuration, start, end, length, closed));
  }
  const std::uint32_t collapse = configuration & (kCollapse1 | kCollapse2 | kCollapse4);
  if (collapse)
  {
    ++_Executed;
    const short mode = collapse == kCollapse1 ? 1 : collapse == kCollapse2 ? 2 : 4;
    VyrQelTopVertex* kept = nullptr;
    VYR_TRY(CollapseEdge(edge, mode, length <= 0.1 * _MinSize && edge->GetDegree(0) > 2, kept, _Impacted));
    ++_Collapsed;
    ++_Succeeded;
  }
  else if (_Succeeded == succeeded)
    return VYR_FAIL("no step of the configuration succeeded");
  Print("-Simplification of edge %u and configuration %d\n", edge->GetTag(), static_cast<int>(configuration));
  return S_OK;
}

HRESULT VyrQelTopAreaOperMicroEdge::Shift(std::uint32_t configuration, VyrQelTopVertex* start, VyrQelTopVertex* end,
                                          double length, bool closed)
{
  VyrQelTopEdge* edge = _Edge;
  VyrQelTopEdge* linked = _LinkedEdge;
  VyrQelTopVertex* linkedStart = nullptr;
  VyrQelTopVertex* linkedEnd = nullptr;
  if (linked)
    linked->GetCurrentVertices(linkedStart, linkedEnd);
  if (!linked || !linkedStart || !linkedEnd)
    return VYR_FAIL("the linked edge is missing or has no current vertices");
  const double d0 = std::min(_MinSize, 2.0 * length);
  VyrQelTopVertex* q = (configuration & kShiftAtFirst) ? start : end;
  VyrQelTopVertex* p = q == start ? end : start;
  const double linkedLength = linked->GetLengthOnTess();
  const double abscissa = q == linkedStart ? d0 : linkedLength - d0;

  // 1. Whether the new treatment applies: a long enough micro edge at a right corner.
  bool treatment = false;
  double aq = -1.0;
  double ap = -1.0;
  if (length > 0.5 * _MinSize)
  {
    aq = q->GetAngle(linked, edge, -1.0, 0, 0, 0);
    if (aq < 0.0)
      return VYR_FAIL("no angle between the linked edge and the edge at the vertex");
    aq = Degrees(aq);
    if (aq > 60.0 && aq < 120.0)
    {
      VyrQelListOfTopologicalObject contours;
      edge->GetCommonObjects(linked, VyrQelTopologicalDimension::DomainContour, contours);
      VyrQelTopEdge* other = nullptr;
      for (int i = 0; i < contours.Size() && !other; ++i)
      {
        auto* contour = static_cast<VyrQelTopDomainContour*>(contours.GetAt(i));
        if (!contour->HasStatus(VyrQelTopStatus::Active))
          continue;
        for (int k = 0; k < contour->GetNumberOfComponents() && !other; ++k)
        {
          if (contour->GetEdgeAt(k) != edge)
            continue;
          VyrQelTopEdgeUse* next = contour->GetNextComponentAt(k);
          VyrQelTopEdgeUse* previous = contour->GetPrevComponentAt(k);
          if (next && next->GetEdge() == linked && previous)
            other = previous->GetEdge();
          else if (previous && previous->GetEdge() == linked && next)
            other = next->GetEdge();
        }
      }
      if (!other)
      {
        Print("Configuration=%d, _Edge=%u,_LinkedEdge=%u\n", static_cast<int>(configuration), edge->GetTag(),
              linked->GetTag());
        VyrDevLog::Write("Invalid NULL otherEdge");
        return VYR_FAIL("no other edge at the vertex");
      }
      if (!(closed && other->GetLengthOnTess() <= _MinSize))
      {
        ap = p->GetAngle(edge, other, -1.0, 0, 0, 0);
        if (ap < 0.0)
          return VYR_FAIL("no angle between the edge and the other edge");
        ap = Degrees(ap);
        treatment = true;
        if (!closed && _SecondEdge && p->GetDegree(0) < 4)
        {
          VyrQelListOfTopologicalObject edges;
          EdgesAt(p, edges);
          int micro = 0;
          for (int i = 0; i < edges.Size(); ++i)
            if (IsMicroEdge(EdgeAt(edges, i), _MinSize, _MeshSize))
              ++micro;
          if (micro <= 1)
          {
            VyrQelTopVertex* secondStart = nullptr;
            VyrQelTopVertex* secondEnd = nullptr;
            _SecondEdge->GetCurrentVertices(secondStart, secondEnd);
            double t1[3];
            double t2[3];
            if (secondStart && secondEnd && SUCCEEDED(linked->GetTangent(q, t1, 0)) &&
                SUCCEEDED(_SecondEdge->GetTangent(p, t2, 0)))
            {
              const double s1 = q == linkedEnd ? -1.0 : 1.0;
              const double s2 = p == secondEnd ? -1.0 : 1.0;
              treatment = s1 * s2 * Dot(t1, t2) >= 0.0;
            }
          }
        }
      }
    }
  }

  // 2. Cut the linked edge.
  VyrQelTopVertex* w = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  VYR_TRY(CutEdge(linked, abscissa, w, pieces, _Impacted));
  if (!w || !pieces[0] || !pieces[1] || (!closed && w == q))
    return VYR_FAIL("cutting the linked edge gave no vertex or pieces, or it fell on the vertex");

  // 3. Drop the piece between the new vertex and the vertex to shift.
  VyrQelListOfTopologicalObject joining;
  w->GetCommonObjects(q, VyrQelTopologicalDimension::Edge, joining, 0, nullptr);
  if (joining.Size() != 1)
  {
    VyrDevLog::Write("invalid list of edges");
    return VYR_FAIL("the new vertex and the vertex to shift are not joined by one edge");
  }
  VyrQelTopEdge* drop = EdgeAt(joining, 0);
  VyrQelTopEdge* keep = drop == pieces[0] ? pieces[1] : drop == pieces[1] ? pieces[0] : nullptr;
  if (!keep)
  {
    VyrDevLog::Write("Failed to find edge to Keep");
    return VYR_FAIL("no piece of the cut edge is left to keep");
  }
  if (!drop)
  {
    VyrDevLog::Write("Failed to find edge to inactivate");
    return VYR_FAIL("no piece of the cut edge to inactivate");
  }
  VYR_TRY(InactivateEdge(drop, _Impacted));

  // 4. The new treatment: Q goes, and P moves along the merged edge by the minimum size.
  bool qGone = false;
  if (treatment)
  {
    Print("New treatment for micro-edge:%u, lenMicroEdge=%f > 0.5* %f\n", edge->GetTag(), length, _MinSize);
    DropLocks(q, closed);
    VyrQelTopEdge* merged = nullptr;
    VYR_TRY(InactivateVertex(q, merged, _Impacted));
    qGone = true;
    const double mergedLength = merged ? merged->GetLengthOnTess() : 0.0;
    if (merged && mergedLength > (closed ? 2.1 : 2.4) * _MinSize)
    {
      Print("micro-edge:%u, edgeWire=%u, shift from vertex:%u\n", edge->GetTag(), merged->GetTag(), p->GetTag());
      const double target = closed ? _MinSize : 1.2 * _MinSize;
      VyrQelTopVertex* mergedStart = nullptr;
      VyrQelTopVertex* mergedEnd = nullptr;
      merged->GetCurrentVertices(mergedStart, mergedEnd);
      const bool fromStart = mergedStart == start || mergedStart == end;
      VyrQelTopVertex* from = fromStart ? mergedStart : mergedEnd;
      double origin[3] = {0.0, 0.0, 0.0};
      if (from)
        from->GetPointOnSupport()->GetCoordinates(origin);
      double factor = 1.0;
      double where = 0.0;
      double distance = 0.0;
      bool reached = false;
      for (int iteration = 0; iteration < 20; ++iteration, factor += 0.01)
      {
        where = std::clamp(target * factor, 0.0, mergedLength);
        const double measured = fromStart ? where : mergedLength - where;
        double point[3];
        if (!PointAt(merged, measured, point))
          break;
        distance = Distance(point, origin);
        if (distance >= target)
        {
          where = measured;
          reached = true;
          break;
        }
      }
      if (!reached)
        Print("micro-edge:%u, Max. acheived iteration of %d: dist=%f\n", merged->GetTag(), 20, distance);
      else
      {
        const bool angles = aq > 60.0 && aq < 120.0 && ((ap > 60.0 && ap < 120.0) || (!closed && ap > 150.0));
        VyrQelTopVertex* moved = nullptr;
        VyrQelTopEdge* halves[2] = {nullptr, nullptr};
        if (angles && SUCCEEDED(CutEdge(merged, where, moved, halves, _Impacted)) && moved)
        {
          Print("micro-edge:%u, SUCCESS in shift of vertex:%u, angle=%f, angleOtherSide=%f\n", edge->GetTag(),
                p->GetTag(), aq, ap);
          p = moved;
        }
        else
          Print("micro-edge:%u, ECHEC in shift of vertex:%u, angle=%f, angleOtherSide=%f\n", edge->GetTag(),
                p->GetTag(), aq, ap);
      }
    }
  }

  // 5. Split the domain from the new vertex to P; undo the drop when nothing was laid.
  VyrQelTopVertex* ends[2] = {w, p};
  VyrQelListOfTopologicalObject created;
  const HRESULT split = CreateEdgeBetweenVertices(ends, nullptr, 0.001 * _MeshSize, created, _Impacted);
  if (FAILED(split) && created.Size() == 0)
  {
    if (drop->HasStatus(VyrQelTopStatus::External))
      ActivateEdge(drop, nullptr, 0);
    else
    {
      VyrQelListOfTopologicalObject currents;
      drop->GetCurrentEdges(2, currents, nullptr);
      for (int i = 0; i < currents.Size(); ++i)
        if (!EdgeAt(currents, i)->HasStatus(VyrQelTopStatus::Active))
          ActivateEdge(EdgeAt(currents, i), nullptr, 0);
    }
    if (_Impacted)
      _Impacted->RemoveAll();
    return split;
  }

  // 6. Q and the new vertex go.
  VyrQelTopEdge* wire = nullptr;
  if (!qGone)
  {
    DropLocks(q, closed);
    VYR_TRY(InactivateVertex(q, wire, _Impacted));
  }
  if (closed)
    VYR_TRY(InactivateVertex(w, wire, _Impacted));
  else
  {
    DropLocks(w, false);
    if (VertexInactivable(w))
      VYR_TRY(InactivateVertex(w, wire, _Impacted));
  }
  ++_Succeeded;
  return S_OK;
}

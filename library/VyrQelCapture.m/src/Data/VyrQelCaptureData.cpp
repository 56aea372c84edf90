// The capture data of a chain of curves: which mesh edges run along the chain (the capture
// criterion) and the paths of them kept. The captured nodes and their results are in
// VyrQelCaptureDataNodes.cpp.
#include "VyrIQelMeshPart.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureEdgeView.h"
#include "VyrQelCapturePartition.h"
#include "VyrQelEdge.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMath.h"
#include "VyrQelMeshCaptureServices.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
constexpr const char* kSource = "VyrQelCapture.m/src/VyrQelCaptureData";
constexpr const char* kCensusName = "VyrQelCaptureData";
// Compared with a squared length in Direction, where it means a length of 1e-5, but with plain
// distances and abscissas in the capture criterion.
constexpr double kEpsilon = 1e-10;
constexpr double kStraightCosine = 0.707;
constexpr double kGoodRatio = 0.5;
// Smallest edge length per unit of chain it spans: an edge of length 1 whose ends lie 3 apart
// along the chain gives 0.33 and is refused.
constexpr double kMinSpanRatio = 0.4;
constexpr double kSagRatio = 0.6;
// Compared with squared distances, so the limit is five times the tolerance: with t = 0.1, a chain
// corner may lie up to 0.5 from the edge.
constexpr double kToleranceFactorSquared = 25.0;

int gLiving = 0;

// Hands back the HRESULT of the trace service, so that a failing method can log and return in one
// statement.
HRESULT Log(const char* text)
{
  std::string quoted = std::string("\"") + text + "\"";
  return VyrQelTraceServices::QelLogError(kSource, 0, quoted.c_str(), E_FAIL);
}

template <class... Args>
void Trace(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The unit direction from a to b; false for a squared length of at most 1e-10.
bool Direction(const double* a, const double* b, double* u)
{
  for (int k = 0; k < 3; ++k)
    u[k] = b[k] - a[k];
  // The test comes before the division, so coincident points give false instead of a division by
  // zero; u then holds the raw difference, not a direction.
  const double squared = VyrMathVector(u).SquareNorm();
  if (squared <= kEpsilon)
    return false;
  const double length = std::sqrt(squared);
  for (int k = 0; k < 3; ++k)
    u[k] /= length;
  return true;
}

// The parameter of the projection of `point` on [a, b] measured from a, and its distance.
double ProjectOnSegment(const double* a, const double* b, const double* point, double& distance)
{
  double t = 0.0;
  double u = 0.0;
  double foot[3];
  double squared = 0.0;
  VyrQelMath::ProjectPointOnSegment(a, b, point, 0.0, t, u, foot, squared);
  distance = std::sqrt(squared);
  return t;
}

VyrQelCaptureEdgeView View(VyrQelCaptureEdge* edge)
{
  return VyrQelCaptureEdgeView{edge};
}
}  // namespace

// _Lengths holds running sums: entry k is the abscissa where curve k starts and the last entry is
// the total, so curves of lengths 2, 3 and 5 give 0, 2, 5, 10. A null curve keeps its slot with
// length 0, which keeps indices aligned with the caller's arrays. The constructor and destructor
// bodies neither take nor give back a reference on the curves.
VyrQelCaptureData::VyrQelCaptureData(VyrQelTessCurve* const* curves, const unsigned int* tags, int n,
                                     const int* orientations, short closed)
    : _NbCurves(n > 0 ? n : 0), _Closed(closed)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  ++gLiving;
  _Lengths.assign(_NbCurves + 1, 0.0);
  _Curves.assign(_NbCurves, nullptr);
  _Tags.assign(_NbCurves, 0);
  _CurveBoxes.assign(_NbCurves, VyrMathBox());
  _Orientations.assign(_NbCurves, 1);
  _FirstLinkEdge.assign(_NbCurves, 0);
  _FirstCapturedNode.assign(_NbCurves, 0);
  _VertexTaken.assign(_NbCurves + 1, 0);
  // An empty chain box marks the boxes as not yet computed; ComputeMeshEdge fills them, and the
  // capture criterion depends on them.
  _ChainBox.SetToEmpty();
  for (int k = 0; k < _NbCurves; ++k)
  {
    double length = 0.0;
    if (curves && curves[k])
    {
      _Curves[k] = curves[k];
      _Tags[k] = tags ? tags[k] : 0;
      _Orientations[k] = orientations ? orientations[k] : 1;
      length = curves[k]->GetLength(curves[k]->GetNumberOfPoints() - 1);
    }
    _Lengths[k + 1] = _Lengths[k] + length;
  }
  // This private studio holds the capture nodes and edges that ComputeMeshEdge creates;
  // CaptureNodeOf later looks the nodes up here by mesh node.
  _WorkStudio = new VyrQelStudioBase();
  _WorkStudio->Initialize(nullptr, nullptr);
  _WorkStudio->SetNodeTable(new VyrQelHashPTab(100, 80));
}

VyrQelCaptureData::~VyrQelCaptureData()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  --gLiving;
  // The studio goes before the records, because its capture edges hold Record pointers to entries
  // of _LinkMeshEdges.
  if (_WorkStudio)
  {
    _WorkStudio->Remove();
    _WorkStudio->Release();
  }
  FreeLinkMeshEdges();
}

int VyrQelCaptureData::GetNumberOfLiving()
{
  return gLiving;
}

// The list owns its records. Capture edges may still point at them through Record, so a caller
// that keeps those edges in use has to redirect them before calling this.
HRESULT VyrQelCaptureData::FreeLinkMeshEdges()
{
  for (VyrQelEdge* record : _LinkMeshEdges)
    delete record;
  _LinkMeshEdges.clear();
  _NbLinkMeshEdge = 0;
  return S_OK;
}

// Takes ownership of the records and of the array holding them, which must come from malloc
// because it is released with free. A null array simply empties the list, whatever the count.
HRESULT VyrQelCaptureData::SetLinkMeshEdges(int count, VyrQelEdge** edges)
{
  FreeLinkMeshEdges();
  for (int i = 0; i < count && edges; ++i)
    _LinkMeshEdges.push_back(edges[i]);
  std::free(edges);
  _NbLinkMeshEdge = static_cast<int>(_LinkMeshEdges.size());
  return S_OK;
}

VyrQelEdge* VyrQelCaptureData::GetLinkMeshEdge(int i) const
{
  return i >= 0 && i < _NbLinkMeshEdge ? _LinkMeshEdges[i] : nullptr;
}

unsigned int VyrQelCaptureData::GetPartitionTag(int curve) const
{
  // 0 is returned for an index out of range, but also for a null curve or when no tags were given,
  // so it does not by itself signal an error.
  return curve >= 0 && curve < _NbCurves ? _Tags[curve] : 0;
}

int VyrQelCaptureData::GetOrientation(int curve) const
{
  return curve >= 0 && curve < _NbCurves ? _Orientations[curve] : 0;
}

double VyrQelCaptureData::CurveLength(int curve) const
{
  // No range check here: the curve index must lie between 0 and _NbCurves - 1.
  return _Lengths[curve + 1] - _Lengths[curve];
}

// Vertices count from 1, vertex v being the start of curve v - 1. With curve lengths 2, 3 and 5,
// vertex 3 is at 5 and vertex 4 at 10. On a closed chain vertex 1 is both ends, and asEnd selects
// 10 instead of 0. A vertex out of range also gives 0.
double VyrQelCaptureData::VertexAbscissa(int vertex, bool asEnd) const
{
  if (vertex == 1 && asEnd && _Closed)
    return _Lengths[_NbCurves];
  return vertex >= 1 && vertex <= _NbCurves + 1 ? _Lengths[vertex - 1] : 0.0;
}

HRESULT VyrQelCaptureData::ComputeLinkMeshEdges(VyrIQelMeshPart* meshPart, double tolerance, int byAssociativity,
                                                int nbMeshParts, VyrIQelMeshPart* const* meshParts)
{
  int count = 0;
  VyrQelEdge* edges = nullptr;
  if (byAssociativity)
    VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(meshPart, tolerance, _NbCurves, _Curves.data(),
                                                           nbMeshParts, meshParts, count, edges, 0);
  else
    VyrQelMeshCaptureServices::GetMeshEdgesByProximity(meshPart, tolerance, _NbCurves, _Curves.data(), nbMeshParts,
                                                       meshParts, count, edges, 1);
  // Captured nodes belong to the previous set of edges, so they are dropped together with it.
  _CapturedNodes.clear();
  FreeLinkMeshEdges();
  // The service returns one block of edges, whereas the list deletes its records one by one; hence
  // a separate heap copy of each before the block is freed.
  for (int i = 0; i < count; ++i)
    _LinkMeshEdges.push_back(new VyrQelEdge(edges[i]));
  std::free(edges);
  _NbLinkMeshEdge = static_cast<int>(_LinkMeshEdges.size());
  return S_OK;
}

HRESULT VyrQelCaptureData::GetLinkMeshEdgeNodes(int i, VyrQelNode*& first, VyrQelNode*& last) const
{
  // Both outputs are null on every failure. Nodes between the two ends are ignored: an edge with
  // nodes a, m, b yields a and b.
  first = last = nullptr;
  VyrQelEdge* record = GetLinkMeshEdge(i);
  if (!record)
    return VYR_FAIL("the link has no mesh edge");
  std::vector<VyrQelNode*> nodes;
  VYR_TRY(VyrQelMeshModelServices::GetNodes(*record, nodes));
  if (nodes.size() < 2)
    return VYR_FAIL("the link's mesh edge has fewer than two nodes");
  first = nodes.front();
  last = nodes.back();
  return S_OK;
}

VyrQelCaptureNode* VyrQelCaptureData::CaptureNodeOf(VyrQelNode* node) const
{
  // The key is the address of the mesh node. Null means that the node has no capture node, as is
  // the case before ComputeMeshEdge has run.
  return node && _WorkStudio ? static_cast<VyrQelCaptureNode*>(_WorkStudio->FindStNode(static_cast<void*>(node)))
                             : nullptr;
}

// Goes from the record to its end nodes, from these to their capture nodes, and then to the edge
// joining them. It therefore needs the capture nodes made by ComputeMeshEdge. When null is
// returned, crossing is 0.
VyrQelCaptureEdge* VyrQelCaptureData::GetStEdge(int i, int& crossing) const
{
  crossing = 0;
  VyrQelNode* first = nullptr;
  VyrQelNode* last = nullptr;
  if (FAILED(GetLinkMeshEdgeNodes(i, first, last)))
    return nullptr;
  VyrQelStObject* nodes[2] = {CaptureNodeOf(first), CaptureNodeOf(last)};
  if (!nodes[0] || !nodes[1])
  {
    Log("VyrQelCaptureData::GetStEdge (stNode[0] = NULL ou stNode[1] = NULL) ");
    return nullptr;
  }
  auto* edge = static_cast<VyrQelCaptureEdge*>(VyrQelStEdge::Find(2, nodes, nullptr));
  if (edge)
    crossing = edge->Has(VyrQelCaptureEdgeFlag::CrossesClosing) ? 1 : 0;
  return edge;
}

int VyrQelCaptureData::GetPrevNextMeshEdge(int i, int side) const
{
  if (side != 1 && side != -1)
  {
    Log("VyrQelCaptureData::GetPrevNextMeshEdge ( Ivoi != 1 et Ivoi != -1 ) ");
    return -1;
  }
  if (i < 0 || i >= _NbLinkMeshEdge)
  {
    Log("VyrQelCaptureData::GetPrevNextMeshEdge ( Ipos < 0 || Ipos >= _NbLinkMeshEdge ) ");
    return -1;
  }
  int crossing = 0;
  // Positions follow the order of the list, and wrapping depends on its last edge crossing the
  // closing point. With 5 edges, the one before 0 is then 4; without wrapping it is 0 itself. A
  // result equal to i thus means there is no neighbour, while -1 means bad arguments.
  const bool wraps = _NbLinkMeshEdge > 0 && GetStEdge(_NbLinkMeshEdge - 1, crossing) && crossing;
  if (side == -1)
    return i > 0 ? i - 1 : wraps ? _NbLinkMeshEdge - 1 : i;
  return i < _NbLinkMeshEdge - 1 ? i + 1 : wraps ? 0 : i;
}

double VyrQelCaptureData::GetProjectLength(int i) const
{
  if (i < 0 || i >= _NbLinkMeshEdge)
  {
    Log("VyrQelCaptureData::GetProjectLength ( Ipos < 0 || Ipos >= _NbLinkMeshEdge ) ");
    return 0.0;
  }
  int crossing = 0;
  VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
  // The negative start value sends a missing capture edge through the same log and zero result as
  // inconsistent abscissas.
  double length = -1.0;
  if (edge)
  {
    const VyrQelCaptureEdgeView view = View(edge);
    // A crossing edge starts near the end of the chain and ends after its origin: with total 10,
    // start 9 and end 1, the length is 10 - 9 + 1 = 2.
    length = crossing ? _Lengths[_NbCurves] - view.Start() + view.End() : view.End() - view.Start();
  }
  if (length < 0.0)
  {
    Log("VyrQelCaptureData::GetProjectLength ( len < 0.0 ) ");
    return 0.0;
  }
  return length;
}

// The capture criterion -----------------------------------------------------------------------

bool VyrQelCaptureData::IsMeshEdgeCaptured(const double* p1, const double* p2, double t, int strict,
                                           Criterion& c) const
{
  // Places both ends on the chain, then checks direction, spanned length and, in 1D meshing, the
  // gap to the chain, and finally the overhang at an open end. The criterion matters on refusal
  // too: ComputeMeshEdge uses its distances and abscissas to keep single nodes of refused edges.
  c = Criterion();
  const double total = _Lengths[_NbCurves];
  const double* points[2] = {p1, p2};
  c.Length = VyrMathPoint(p1).DistanceTo(p2);
  // Outer limit for an end accepted through the edge's middle. With t = 0.1 and length 1 it is 2,
  // so an end 0.55 beyond an open chain passes if the middle is 0.05 from it.
  const double radius = 2.0 * std::max(t, c.Length);
  double middle[3];
  for (int k = 0; k < 3; ++k)
    middle[k] = 0.5 * (p1[k] + p2[k]);
  if (!_ChainBox.IsContaining(p1, 0.0) && !_ChainBox.IsContaining(p2, 0.0))
    return false;

  double abscissas[2] = {-1.0, -1.0};
  double closest[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  // Each end is placed on its own, so that an end near the chain keeps its distance and abscissa
  // even when the other end found no curve.
  int best[2] = {-1, -1};
  for (int end = 0; end < 2; ++end)
  {
    for (int k = 0; k < _NbCurves; ++k)
    {
      if (!_Curves[k] || !_CurveBoxes[k].IsContaining(points[end], 0.0))
        continue;
      double foot[3];
      double s = 0.0;
      double d = 0.0;
      _Curves[k]->ClosestPoint(points[end], foot, s, d);
      // A later curve must be strictly nearer to win, so at a corner shared by two curves the
      // earlier one is retained on equal distances.
      if (d >= c.Distances[end])
        continue;
      bool accepted = d <= t + kEpsilon;
      // Allows for an edge sticking out past the end of the chain. A closed chain has no such end,
      // so the plain tolerance applies there.
      if (!accepted && d < radius && !_Closed)
      {
        double middleFoot[3];
        double ms = 0.0;
        double md = 0.0;
        _Curves[k]->ClosestPoint(middle, middleFoot, ms, md);
        accepted = md < t;
      }
      if (!accepted)
        continue;
      best[end] = k;
      c.Distances[end] = d;
      std::copy(foot, foot + 3, closest[end]);
      // s runs along the curve's own direction, so a reversed curve is measured back from its far
      // end: for a curve covering 5 to 10, s = 1 gives 9.
      double abscissa = _Orientations[k] == 1 ? _Lengths[k] + s : _Lengths[k + 1] - s;
      // On a closed chain the total and 0 are the same point; using 0 for both keeps the span
      // computations below consistent.
      if (_Closed && std::fabs(abscissa - total) <= kEpsilon)
        abscissa = 0.0;
      abscissas[end] = abscissa;
    }
  }
  c.StartAbscissa = abscissas[0];
  c.EndAbscissa = abscissas[1];
  if (best[0] < 0 || best[1] < 0)
    return false;

  auto inside = [&](double abscissa) { return abscissa > kEpsilon && abscissa < total - kEpsilon; };
  // An end farther than the tolerance is accepted just at an extremity of an open chain. If it
  // projects inside the chain, the edge is leaving it sideways.
  for (int end = 0; end < 2; ++end)
    if (c.Distances[end] > t + kEpsilon && (_Closed || inside(abscissas[end])))
      return false;

  double u[3];
  double v[3];
  if (!Direction(p1, p2, u) || !Direction(closest[0], closest[1], v))
  {
    // The edge or its projection is too short to have a direction. Without strict the edge goes on
    // with ratio 0, which records that its direction was not confirmed.
    c.Ratio = 0.0;
    if (strict)
      return false;
  }
  else
  {
    const double cosine = VyrMathVector(u).Dot(v);
    const double projection = VyrMathPoint(closest[0]).DistanceTo(closest[1]);
    // Compares the distance between the feet with the length expected from the angle: length 10,
    // cosine 0.9 and feet 9 apart give 1, feet 3 apart give 0.33. The absolute value accepts edges
    // running against the chain. A zero cosine makes the ratio infinite, but the next test resets
    // it to 0.
    c.Ratio = projection / (c.Length * std::fabs(cosine));
    if (std::fabs(cosine) <= kStraightCosine || c.Ratio <= kGoodRatio)
    {
      c.Ratio = 0.0;
      if (strict)
        return false;
    }
  }

  const double span = std::fabs(abscissas[0] - abscissas[1]);
  double middleAbscissa = 0.0;
  if (!_Closed)
  {
    // A short edge between points far apart along the chain cuts across a bend. A zero span is
    // excluded because it would be the divisor.
    if (span != 0.0 && c.Length / span < kMinSpanRatio)
      return false;
    middleAbscissa = 0.5 * (abscissas[0] + abscissas[1]);
  }
  else
  {
    // Two ways lead round a closed chain and the shorter is taken. With total 10 and ends at 9.5
    // and 2, the span is 7.5 and the rest 2.5, so the edge crosses the closing point; its middle
    // is 9.5 + 1.25 = 10.75, brought back to 0.75.
    const double rest = total - span;
    if (span <= rest)
    {
      if (span != 0.0 && c.Length / span < kMinSpanRatio)
        return false;
      middleAbscissa = 0.5 * (abscissas[0] + abscissas[1]);
    }
    else
    {
      c.Crossing = 1;
      if (c.Length / rest < kMinSpanRatio)
        return false;
      middleAbscissa = std::max(abscissas[0], abscissas[1]) + 0.5 * rest;
      if (middleAbscissa > total)
        middleAbscissa -= total;
    }
  }

  // The distance between the chain at the middle abscissa and the edge.
  {
    const double m = std::clamp(middleAbscissa, 0.0, total);
    int k = 0;
    // Finds the first curve ending at or after m, so a corner belongs to the curve before it: with
    // lengths 2, 3 and 5, m = 5 selects curve 1.
    while (k < _NbCurves - 1 && _Lengths[k + 1] < m)
      ++k;
    if (_Curves[k])
    {
      // Inverse of the placement above, from chain abscissa to the curve's own length; the clamp
      // absorbs rounding at the curve's ends.
      double local = _Orientations[k] == 1 ? m - _Lengths[k] : _Lengths[k + 1] - m;
      local = std::clamp(local, 0.0, CurveLength(k));
      int segment = 0;
      double xyz[3];
      _Curves[k]->GetCoorOnTess(local, segment, xyz);
      ProjectOnSegment(p1, p2, xyz, c.MiddleDistance);
    }
  }

  // From here on the abscissas are sorted along the chain. A refusal must restore the order p1,
  // p2, because ComputeMeshEdge pairs StartAbscissa with the first node and EndAbscissa with the
  // second.
  const auto reject = [&]() {
    c.StartAbscissa = abscissas[0];
    c.EndAbscissa = abscissas[1];
    return false;
  };
  if (!c.Crossing)
  {
    c.StartAbscissa = std::min(abscissas[0], abscissas[1]);
    c.EndAbscissa = std::max(abscissas[0], abscissas[1]);
    c.Side = c.StartAbscissa == abscissas[0] ? 1 : -1;
  }
  else
  {
    // For a crossing edge the start is the larger abscissa: p1 at 9 and p2 at 1 give start 9, end
    // 1 and side 1. Side is -1 when the chain meets p2 first.
    c.StartAbscissa = std::max(abscissas[0], abscissas[1]);
    c.EndAbscissa = std::min(abscissas[0], abscissas[1]);
    c.Side = abscissas[1] <= abscissas[0] ? 1 : -1;
  }

  if (_1DStudio)
  {
    // An edge of length 10 is refused when the chain at the middle abscissa is more than 6 away
    // from it.
    if (kSagRatio * c.Length < c.MiddleDistance)
    {
      Trace(" VyrQelCaptureData::IsMeshEdgeCaptured : FilterbySag \n");
      return reject();
    }
    // Corners strictly between the two ends must also stay near the edge, which the middle
    // distance alone does not show. Crossing edges skip this, since their start exceeds their end.
    if (!c.Crossing)
      for (int k = 0; k < _NbCurves; ++k)
      {
        if (!(_Lengths[k] > c.StartAbscissa && _Lengths[k] < c.EndAbscissa) || !_Curves[k])
          continue;
        // The end of curve k met first along the chain.
        double xyz[3];
        int segment = 0;
        _Curves[k]->GetCoorOnTess(_Orientations[k] == 1 ? 0.0 : CurveLength(k), segment, xyz);
        double distance = 0.0;
        ProjectOnSegment(p1, p2, xyz, distance);
        if (distance * distance > kToleranceFactorSquared * t * t)
        {
          Trace(" VyrQelCaptureData::IsMeshEdgeCaptured : FilterbyTolerance \n");
          return reject();
        }
      }
  }
  if (_Closed)
    return true;
  if (c.StartAbscissa > 0.0 && c.EndAbscissa < total)
    return true;
  if (c.StartAbscissa <= 0.0 && c.EndAbscissa >= total)
    return true;
  // Both ends project to the same extremity, so the edge lies wholly beyond the chain.
  if ((abscissas[0] <= 0.0 && abscissas[1] <= 0.0) || (abscissas[0] >= total && abscissas[1] >= total))
    return reject();
  // The edge sticks out at one end: it is captured when the chain's end lies within its first half.
  const bool beforeStart = c.StartAbscissa <= 0.0;
  VyrQelTessCurve* curve = beforeStart ? _Curves[0] : _Curves[_NbCurves - 1];
  if (!curve)
  {
    Log("VyrQelCaptureData::IsMeshEdgeCaptured (curve = NULL) ");
    return reject();
  }
  const int k = beforeStart ? 0 : _NbCurves - 1;
  // The chain's start is the first curve's own start unless that curve is reversed; the chain's
  // end is the last curve's own end unless that one is reversed. The equality covers all four
  // cases.
  const bool atCurveStart = beforeStart == (_Orientations[k] == 1);
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(atCurveStart ? 0.0 : CurveLength(k), segment, xyz);
  // The parameter is measured from the end that sticks out. If the chain stops 4 along an edge of
  // length 10, 0.4 keeps it; at 6, 0.6 refuses it. An outer end exactly on the extremity gives 0
  // and is kept.
  const bool p1Out = beforeStart ? abscissas[0] <= abscissas[1] : abscissas[0] >= abscissas[1];
  double distance = 0.0;
  const double parameter = p1Out ? ProjectOnSegment(p1, p2, xyz, distance) : ProjectOnSegment(p2, p1, xyz, distance);
  if (parameter <= 0.5)
    return true;
  return reject();
}

// The pipeline ------------------------------------------------------------------------------

HRESULT VyrQelCaptureData::ComputeMeshEdge(double t)
{
  // Tests each candidate, builds capture nodes and edges in a partition, lets the partition choose
  // which to keep, and replaces the candidate list with that choice. Without curves or candidates
  // it succeeds and changes nothing.
  if (_NbCurves == 0 || _NbLinkMeshEdge == 0)
    return S_OK;
  double longest = 0.0;
  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    VyrQelNode* a = nullptr;
    VyrQelNode* b = nullptr;
    if (SUCCEEDED(GetLinkMeshEdgeNodes(i, a, b)))
      longest = std::max(longest, VyrMathPoint(a->GetCoordinates()).DistanceTo(b->GetCoordinates()));
  }
  // Half the longest edge is included so that the outer end of an overhanging edge can still fall
  // inside the inflated boxes.
  const double working = std::max(t, 0.5 * longest);
  if (_ChainBox.IsEmpty())
    for (int k = 0; k < _NbCurves; ++k)
      if (_Curves[k])
      {
        _Curves[k]->Get3DBoundingBox(_CurveBoxes[k]);
        _CurveBoxes[k].Inflate(working);
        _ChainBox.AddInside(_CurveBoxes[k]);
      }

  auto* partition = new (std::nothrow) VyrQelCapturePartition();
  if (!partition)
    return E_OUTOFMEMORY;
  if (_1DStudio)
  {
    partition->SetTrace(1);
    Trace(" VyrQelCaptureData::ComputeMeshEdge : 1D Meshing \n");
  }
  const HRESULT initialized = partition->Initialize(_WorkStudio, 0, nullptr, nullptr);
  if (FAILED(initialized))
  {
    partition->Release();
    return initialized;
  }
  _Partition = partition;

  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    VyrQelNode* a = nullptr;
    VyrQelNode* b = nullptr;
    if (FAILED(GetLinkMeshEdgeNodes(i, a, b)))
      continue;
    Criterion c;
    const double* p1 = a->GetCoordinates();
    const double* p2 = b->GetCoordinates();
    // Outside automatic mode the test is strict, so an edge with a poor direction is refused; in
    // automatic mode it can be captured with ratio 0.
    if (IsMeshEdgeCaptured(p1, p2, t, _Automatic ? 0 : 1, c))
    {
      // Finding before creating makes neighbouring edges share the capture node of their common
      // mesh node, which is what connects them into paths.
      VyrQelCaptureNode* n1 = partition->FindOrCreateCaptureNode(a);
      VyrQelCaptureNode* n2 = partition->FindOrCreateCaptureNode(b);
      if (!n1 || !n2)
      {
        partition->Release();
        return Log("VyrQelCaptureData::ComputeMeshEdge (stNode1 = NULL ou stNode2 = NULL) ");
      }
      VyrQelStNode* ends[2] = {n1, n2};
      VyrQelCaptureEdge* edge = partition->CreateCaptureEdge(2, ends);
      if (!edge)
      {
        partition->Release();
        return Log("VyrQelCaptureData::ComputeMeshEdge (mshEdge = NULL ) ");
      }
      edge->DirectionRatio = c.Ratio;
      edge->MiddleDistance = c.MiddleDistance;
      if (c.Crossing)
        edge->Flags |= static_cast<std::uint16_t>(VyrQelCaptureEdgeFlag::CrossesClosing);
      View(edge).SetAbscissas(c.StartAbscissa, c.EndAbscissa, c.Side);
      // Points at the candidate for now; the loop after the selection redirects it before the
      // candidates are deleted.
      edge->Record = _LinkMeshEdges[i];
      n1->Distance = c.Distances[0];
      n2->Distance = c.Distances[1];
      continue;
    }
    // A refused edge can still leave a node: an end within tolerance of the chain gets a capture
    // node without a capture edge.
    const bool near1 = c.Distances[0] <= t + kEpsilon;
    const bool near2 = c.Distances[1] <= t + kEpsilon;
    auto makeNode = [&](VyrQelNode* mesh, double distance, double abscissa) -> HRESULT {
      VyrQelCaptureNode* node = partition->FindOrCreateCaptureNode(mesh);
      if (!node)
        return Log("VyrQelCaptureData::ComputeMeshEdge ( stNode = NULL ) ");
      node->Distance = distance;
      node->Abscissa = abscissa;
      return S_OK;
    };
    HRESULT made = S_OK;
    if (near1 && near2)
    {
      made = makeNode(a, c.Distances[0], c.StartAbscissa);
      if (SUCCEEDED(made) && c.Distances[1] <= c.Distances[0])
        made = makeNode(b, c.Distances[1], c.EndAbscissa);
    }
    else if (near1)
      made = makeNode(a, c.Distances[0], c.StartAbscissa);
    else if (near2)
      made = makeNode(b, c.Distances[1], c.EndAbscissa);
    if (FAILED(made))
    {
      partition->Release();
      return made;
    }
  }

  int count = 0;
  VyrQelEdge* kept = nullptr;
  const HRESULT chosen = partition->GetMeshToCapture(count, kept, _Closed);
  partition->Release();  // the work studio keeps it
  if (FAILED(chosen))
    return chosen;
  // The kept records replace the candidates, also when none is kept: a candidate without a
  // capture edge would make every later query of the curves fail. The capture edges point at the
  // new records.
  std::vector<VyrQelEdge*> records;
  for (int i = 0; i < count; ++i)
    records.push_back(new VyrQelEdge(kept[i]));
  std::free(kept);
  // The new records are copies at other addresses, so they are matched by value. The old records
  // are read here and must still exist. A capture edge whose record was not kept ends with a null
  // Record.
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelCaptureEdge*>(object);
    VyrQelEdge* found = nullptr;
    for (VyrQelEdge* record : records)
      if (edge->Record && *record == *edge->Record)
        found = record;
    edge->Record = found;
  }
  // Safe to delete the candidates at this point only because the capture edges no longer refer to
  // them; the list then takes ownership of the new records.
  FreeLinkMeshEdges();
  _LinkMeshEdges = records;
  _NbLinkMeshEdge = static_cast<int>(records.size());
  return S_OK;
}

// The capture data of a chain of curves: which mesh edges run along the chain (the capture
// criterion), which paths of them are kept, which captured nodes hold the chain vertices, and the
// capture of each curve.
#include "VyrQelCaptureData.h"

#include "VyrHandOut.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelCaptureEdgeView.h"
#include "VyrQelCapturePartition.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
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
constexpr double kEpsilon = 1e-10;
constexpr double kLocalEpsilon = 1e-6;
constexpr double kStraightCosine = 0.707;
constexpr double kGoodRatio = 0.5;
constexpr double kMinSpanRatio = 0.4;
constexpr double kSagRatio = 0.6;
constexpr double kToleranceFactorSquared = 25.0;
constexpr double kVertexLimitRatio = 0.1;    // of the mesh size
constexpr double kVertexLimitRatio1D = 0.02;  // of the mesh size, in a 1D studio
constexpr double kFilterMargin = 0.2;
constexpr double kFilterMarginOnVertex = 0.04;
constexpr double kFilterNearVertex = 0.001;

int gLiving = 0;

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
  _WorkStudio = new VyrQelStudioBase();
  _WorkStudio->Initialize(nullptr, nullptr);
  _WorkStudio->SetNodeTable(new VyrQelHashPTab(100, 80));
}

VyrQelCaptureData::~VyrQelCaptureData()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  --gLiving;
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

HRESULT VyrQelCaptureData::FreeLinkMeshEdges()
{
  for (VyrQelEdge* record : _LinkMeshEdges)
    delete record;
  _LinkMeshEdges.clear();
  _NbLinkMeshEdge = 0;
  return S_OK;
}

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
  return curve >= 0 && curve < _NbCurves ? _Tags[curve] : 0;
}

int VyrQelCaptureData::GetOrientation(int curve) const
{
  return curve >= 0 && curve < _NbCurves ? _Orientations[curve] : 0;
}

double VyrQelCaptureData::CurveLength(int curve) const
{
  return _Lengths[curve + 1] - _Lengths[curve];
}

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
  _CapturedNodes.clear();
  FreeLinkMeshEdges();
  for (int i = 0; i < count; ++i)
    _LinkMeshEdges.push_back(new VyrQelEdge(edges[i]));
  std::free(edges);
  _NbLinkMeshEdge = static_cast<int>(_LinkMeshEdges.size());
  return S_OK;
}

HRESULT VyrQelCaptureData::GetLinkMeshEdgeNodes(int i, VyrQelNode*& first, VyrQelNode*& last) const
{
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
  return node && _WorkStudio ? static_cast<VyrQelCaptureNode*>(_WorkStudio->FindStNode(static_cast<void*>(node)))
                             : nullptr;
}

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
  double length = -1.0;
  if (edge)
  {
    const VyrQelCaptureEdgeView view = View(edge);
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
  c = Criterion();
  const double total = _Lengths[_NbCurves];
  const double* points[2] = {p1, p2};
  c.Length = VyrMathPoint(p1).DistanceTo(p2);
  const double radius = 2.0 * std::max(t, c.Length);
  double middle[3];
  for (int k = 0; k < 3; ++k)
    middle[k] = 0.5 * (p1[k] + p2[k]);
  if (!_ChainBox.IsContaining(p1, 0.0) && !_ChainBox.IsContaining(p2, 0.0))
    return false;

  double abscissas[2] = {-1.0, -1.0};
  double closest[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  for (int end = 0; end < 2; ++end)
  {
    int best = -1;
    for (int k = 0; k < _NbCurves; ++k)
    {
      if (!_Curves[k] || !_CurveBoxes[k].IsContaining(points[end], 0.0))
        continue;
      double foot[3];
      double s = 0.0;
      double d = 0.0;
      _Curves[k]->ClosestPoint(points[end], foot, s, d);
      if (d >= c.Distances[end])
        continue;
      bool accepted = d <= t + kEpsilon;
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
      best = k;
      c.Distances[end] = d;
      std::copy(foot, foot + 3, closest[end]);
      double abscissa = _Orientations[k] == 1 ? _Lengths[k] + s : _Lengths[k + 1] - s;
      if (_Closed && std::fabs(abscissa - total) <= kEpsilon)
        abscissa = 0.0;
      abscissas[end] = abscissa;
      (end == 0 ? c.StartAbscissa : c.EndAbscissa) = abscissa;
    }
    if (best < 0)
      return false;
  }
  c.StartAbscissa = abscissas[0];
  c.EndAbscissa = abscissas[1];

  auto inside = [&](double abscissa) { return abscissa > kEpsilon && abscissa < total - kEpsilon; };
  for (int end = 0; end < 2; ++end)
    if (c.Distances[end] > t + kEpsilon && (_Closed || inside(abscissas[end])))
      return false;

  double u[3];
  double v[3];
  if (!Direction(p1, p2, u) || !Direction(closest[0], closest[1], v))
  {
    c.Ratio = 0.0;
    if (strict)
      return false;
  }
  else
  {
    const double cosine = VyrMathVector(u).Dot(v);
    const double projection = VyrMathPoint(closest[0]).DistanceTo(closest[1]);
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
    if (span != 0.0 && c.Length / span < kMinSpanRatio)
      return false;
    middleAbscissa = 0.5 * (abscissas[0] + abscissas[1]);
  }
  else
  {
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
    while (k < _NbCurves - 1 && _Lengths[k + 1] < m)
      ++k;
    if (_Curves[k])
    {
      double local = _Orientations[k] == 1 ? m - _Lengths[k] : _Lengths[k + 1] - m;
      local = std::clamp(local, 0.0, CurveLength(k));
      int segment = 0;
      double xyz[3];
      _Curves[k]->GetCoorOnTess(local, segment, xyz);
      ProjectOnSegment(p1, p2, xyz, c.MiddleDistance);
    }
  }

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
    c.StartAbscissa = std::max(abscissas[0], abscissas[1]);
    c.EndAbscissa = std::min(abscissas[0], abscissas[1]);
    c.Side = abscissas[1] <= abscissas[0] ? 1 : -1;
  }

  if (_1DStudio)
  {
    if (kSagRatio * c.Length < c.MiddleDistance)
    {
      Trace(" VyrQelCaptureData::IsMeshEdgeCaptured : FilterbySag \n");
      return reject();
    }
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
  const bool atCurveStart = beforeStart == (_Orientations[k] == 1);
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(atCurveStart ? 0.0 : CurveLength(k), segment, xyz);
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
    if (IsMeshEdgeCaptured(p1, p2, t, _Automatic ? 0 : 1, c))
    {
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
      edge->Record = _LinkMeshEdges[i];
      n1->Distance = c.Distances[0];
      n2->Distance = c.Distances[1];
      continue;
    }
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
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelCaptureEdge*>(object);
    VyrQelEdge* found = nullptr;
    for (VyrQelEdge* record : records)
      if (edge->Record && *record == *edge->Record)
        found = record;
    edge->Record = found;
  }
  FreeLinkMeshEdges();
  _LinkMeshEdges = records;
  _NbLinkMeshEdge = static_cast<int>(records.size());
  return S_OK;
}

int VyrQelCaptureData::CurveOfAbscissa(double abscissa, int from) const
{
  for (int k = std::max(from, 0); k < _NbCurves; ++k)
    if (_Lengths[k + 1] > abscissa || (k == _NbCurves - 1 && _Lengths[k + 1] >= abscissa))
      return k;
  return -1;
}

HRESULT VyrQelCaptureData::InitializePosition()
{
  int curve = 0;
  VyrQelCaptureNode* previous = nullptr;
  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    if (!edge)
      continue;
    const VyrQelCaptureEdgeView view = View(edge);
    VyrQelCaptureNode* nodes[2] = {view.First(), view.Last()};
    for (int side = 0; side < 2; ++side)
    {
      VyrQelCaptureNode* node = nodes[side];
      if (!node || node == previous)
        continue;
      if (side == 1 && crossing)
        curve = 0;
      VYR_TRY(PlaceOnCurve(node, curve, "VyrQelCaptureData::InitializePosition ( localAbs < 0.0 ) "));
    }
    previous = nodes[1];
  }
  return S_OK;
}

HRESULT VyrQelCaptureData::InitializeNodesPosition(std::vector<VyrQelCaptureNode*>& nodes)
{
  int curve = 0;
  for (VyrQelCaptureNode* node : nodes)
    VYR_TRY(PlaceOnCurve(node, curve, "VyrQelCaptureData::InitializeNodesPosition ( localAbs < 0.0 ) "));
  return S_OK;
}

HRESULT VyrQelCaptureData::PlaceOnCurve(VyrQelCaptureNode* node, int& curve, const char* failure)
{
  const int k = CurveOfAbscissa(node->Abscissa, curve);
  if (k < 0)
    return S_FALSE;
  curve = k;
  double local = _Orientations[k] == 1 ? node->Abscissa - _Lengths[k] : _Lengths[k + 1] - node->Abscissa;
  if (local < 0.0)
    return Log(failure);
  if (local < kLocalEpsilon)
    local = 0.0;
  if (local > CurveLength(k) - kLocalEpsilon)
    local = CurveLength(k);
  node->LocalAbscissa = local;
  node->Curve = k;
  return S_OK;
}

HRESULT VyrQelCaptureData::Compute(double tolerance, int keepCandidates)
{
  if (!keepCandidates)
    ComputeMeshEdge(tolerance);
  InitializePosition();
  std::vector<std::pair<int, int>> ranges;
  GetConnectionRanges(ranges);
  int crossing = 0;
  const bool wraps = _NbLinkMeshEdge > 0 && GetStEdge(_NbLinkMeshEdge - 1, crossing) && crossing;
  for (const auto& [first, last] : ranges)
    for (int i = first;;)
    {
      ConnectMeshEdge(i, first, last);
      if (i == last)
        break;
      i = i + 1 < _NbLinkMeshEdge ? i + 1 : wraps ? 0 : last;
    }
  MarkIncludedMeshEdges();
  if (!keepCandidates)
    CollectCapturedNodes(tolerance);
  ExplicitMeshNode();
  FilterMeshNode(tolerance);
  return S_OK;
}

HRESULT VyrQelCaptureData::CollectCapturedNodes(double tolerance)
{
  VyrIQelStPartition* first = _WorkStudio ? _WorkStudio->GetFirstPartition() : nullptr;
  auto* partition = first ? dynamic_cast<VyrQelCapturePartition*>(first->GetImpl()) : nullptr;
  if (!partition)
    return E_FAIL;
  int count = 0;
  VyrQelNode** nodes = nullptr;
  VYR_TRY(partition->GetNodesToCapture(count, nodes, tolerance, _MeshSize));
  _CapturedNodes.assign(nodes, nodes + count);
  std::free(nodes);
  return S_OK;
}

// Chain vertices --------------------------------------------------------------------------------

void VyrQelCaptureData::GetConnectionRanges(std::vector<std::pair<int, int>>& ranges) const
{
  ranges.clear();
  auto regular = [&](int i) {
    if (i >= _NbLinkMeshEdge - 1 || i == 0)
      return false;
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    VyrQelCaptureEdge* previous = GetStEdge(i - 1, crossing);
    VyrQelCaptureEdge* next = GetStEdge(i + 1, crossing);
    if (!edge || !previous || !next)
      return false;
    const VyrQelCaptureEdgeView view = View(edge);
    return view.First() == View(previous).Last() && view.Last() == View(next).First() &&
           view.First()->Curve == view.Last()->Curve && view.First()->Curve >= 0;
  };
  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    if (regular(i))
      continue;
    if (!ranges.empty() && ranges.back().second == i - 1)
      ranges.back().second = i;
    else
      ranges.emplace_back(i, i);
  }
  int crossing = 0;
  if (_Closed && ranges.size() >= 2 && GetStEdge(_NbLinkMeshEdge - 1, crossing) && crossing &&
      ranges.front().first == 0 && ranges.back().second == _NbLinkMeshEdge - 1)
  {
    ranges.front().first = ranges.back().first;
    ranges.pop_back();
  }
}

void VyrQelCaptureData::TakeVertex(VyrQelCaptureNode* node, int vertex)
{
  if (vertex == 0 || !node)
  {
    Log("VyrQelCaptureData::GetCapturedMesh ( Nvt = 0 ou NodeOnEdge = NULL ) ");
    return;
  }
  if (vertex < 1 || vertex > _NbCurves + 1 || _VertexTaken[vertex - 1])
    return;
  if (node->Vertex > 0)
    _VertexTaken[node->Vertex - 1] = 0;
  node->Vertex = vertex;
  _VertexTaken[vertex - 1] = 1;
}

HRESULT VyrQelCaptureData::ConnectMeshEdge(int i, int first, int last)
{
  int crossing = 0;
  VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
  if (!edge)
    return VYR_FAIL("no studio edge joins the ends of the link's mesh edge");
  const VyrQelCaptureEdgeView view = View(edge);
  VyrQelCaptureNode* A = view.First();
  VyrQelCaptureNode* B = view.Last();
  if (!A || !B || A->Curve < 0 || B->Curve < 0)
    return VYR_FAIL("an end of the studio edge lies on no curve");
  const int a = A->Curve;
  const int b = B->Curve;
  const double distStartA = A->Abscissa - VertexAbscissa(StartVertex(a), false);
  const double distEndA = VertexAbscissa(EndVertex(a), true) - A->Abscissa;
  if (distStartA < 0.0 || distEndA < 0.0)
    return Log("VyrQelCaptureData::ConnectMeshEdge ( distLeft [0] < 0.0 ou distRight[0] < 0.0 ) ");
  const double distStartB = B->Abscissa - VertexAbscissa(StartVertex(b), false);
  const double distEndB = VertexAbscissa(EndVertex(b), true) - B->Abscissa;
  if (distStartB < 0.0 || distEndB < 0.0)
    return Log("VyrQelCaptureData::ConnectMeshEdge ( distLeft [1] < 0.0 ou distRight[1] < 0.0 ) ");
  const bool aToEnd = distEndA < distStartA;
  const int candidateA = aToEnd ? EndVertex(a) : StartVertex(a);
  const double dA = aToEnd ? distEndA : distStartA;
  const bool bToEnd = distEndB < distStartB;
  const int candidateB = bToEnd ? EndVertex(b) : StartVertex(b);
  const double dB = bToEnd ? distEndB : distStartB;

  const int previous = GetPrevNextMeshEdge(i, -1);
  const int next = GetPrevNextMeshEdge(i, 1);
  const double hp = previous >= 0 ? 0.5 * GetProjectLength(previous) : 0.0;
  const double hn = next >= 0 ? 0.5 * GetProjectLength(next) : 0.0;
  const double t = std::min(0.5 * GetProjectLength(i), 0.5 * _MeshSize);
  const double tp = std::min(hp, t);
  const double tn = std::min(hn, t);
  auto within = [&](bool toEnd, double d, bool forA) { return toEnd ? d <= (forA ? t : tn) : d <= (forA ? tp : t); };

  if (a == b && !(crossing && _Closed && _NbCurves == 1))
  {
    if (A->Vertex == 0 && within(aToEnd, dA, true))
      TakeVertex(A, candidateA);
    if (B->Vertex == 0)
    {
      if (bToEnd && next >= 0 && next != i)
      {
        int nextCrossing = 0;
        VyrQelCaptureEdge* nextEdge = GetStEdge(next, nextCrossing);
        VyrQelCaptureNode* nextStart = nextEdge ? View(nextEdge).First() : nullptr;
        if (nextStart && nextStart != B &&
            std::fabs(VertexAbscissa(EndVertex(b), true) - nextStart->Abscissa) < dB)
          return S_OK;
      }
      if (within(bToEnd, dB, false))
        TakeVertex(B, candidateB);
    }
    return S_OK;
  }

  const int endOfA = EndVertex(a);
  const int startOfB = StartVertex(b);
  if (endOfA != startOfB && !(crossing && _Closed && _NbCurves == 1))
  {
    if (A->Vertex == 0)
      TakeVertex(A, endOfA);
    if (A->Vertex == endOfA && B->Vertex == 0)
      TakeVertex(B, startOfB);
  }
  else
  {
    const int S = crossing && _Closed && _NbCurves == 1 ? 1 : endOfA;
    const double aToS = VertexAbscissa(S, true) - A->Abscissa;
    const double bToS = B->Abscissa - VertexAbscissa(S, false);
    if (candidateA == S && candidateB == S)
    {
      if (A->Vertex == 0 && dA <= dB)
        TakeVertex(A, S);
      if (A->Vertex != S && B->Vertex == 0)
        TakeVertex(B, S);
    }
    else if (candidateA == StartVertex(a) && candidateB == EndVertex(b))
    {
      if (A->Vertex == 0)
      {
        if (distStartA <= distEndB && distStartA <= hp)
          TakeVertex(A, StartVertex(a));
        if (A->Vertex == 0 && B->Vertex == 0 && distEndB <= hn)
          TakeVertex(B, EndVertex(b));
        if (A->Vertex == 0 && B->Vertex == 0)
          TakeVertex(aToS < bToS ? A : B, S);
      }
      if (A->Vertex == StartVertex(a) && B->Vertex == 0 && aToS < distEndB)
        TakeVertex(B, S);
      if (B->Vertex == EndVertex(b) && A->Vertex == 0 && bToS < distStartA)
        TakeVertex(A, S);
    }
    else
    {
      const double limitA = candidateA == S ? std::numeric_limits<double>::max() : hp;
      const double limitB = candidateB == S ? std::numeric_limits<double>::max() : hn;
      if (A->Vertex == 0)
      {
        if (dA <= dB && dA <= limitA)
          TakeVertex(A, candidateA);
        if (A->Vertex == 0 && B->Vertex == 0 && dB <= limitB)
          TakeVertex(B, candidateB);
        if (A->Vertex == 0 && B->Vertex == 0)
          TakeVertex(bToS <= aToS ? B : A, S);
      }
      if (A->Vertex == StartVertex(a) && B->Vertex == 0)
        TakeVertex(B, S);
      if (A->Vertex == 0 && B->Vertex == EndVertex(b))
        TakeVertex(A, S);
    }
  }

  // Last chance for the ends still free.
  int nextCrossing = 0;
  VyrQelCaptureEdge* nextEdge = i != last && next >= 0 ? GetStEdge(next, nextCrossing) : nullptr;
  if (B->Vertex == 0 && !(nextEdge && View(nextEdge).First() == B) && within(bToEnd, dB, false))
    TakeVertex(B, candidateB);
  int previousCrossing = 0;
  VyrQelCaptureEdge* previousEdge = i != first && previous >= 0 ? GetStEdge(previous, previousCrossing) : nullptr;
  if (A->Vertex == 0 && !(previousEdge && View(previousEdge).Last() == A) && within(aToEnd, dA, true))
  {
    TakeVertex(A, candidateA);
    int curve = -1;
    int kind = 0;
    if (A->Vertex != 0 && !IsMeshEdgeIncluded(i, curve, kind))
    {
      // The vertex is given up too, so that another node may take it.
      _VertexTaken[A->Vertex - 1] = 0;
      A->Vertex = 0;
    }
  }
  return S_OK;
}

int VyrQelCaptureData::IsMeshEdgeIncluded(int i, int& curve, int& kind) const
{
  curve = -1;
  kind = 4;
  int crossing = 0;
  VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
  if (!edge)
    return 0;
  const VyrQelCaptureEdgeView view = View(edge);
  VyrQelCaptureNode* A = view.First();
  VyrQelCaptureNode* B = view.Last();
  if (!A || !B || A->Curve < 0 || B->Curve < 0)
  {
    Log("VyrQelCaptureData::IsMeshEdgeIncluded ( edge[0] < 0  ou edge[1] < 0 ) ");
    return 0;
  }
  int found = -1;
  int foundKind = 4;
  if (!A->Vertex && !B->Vertex)
  {
    if (A->Curve == B->Curve && !crossing)
    {
      found = A->Curve;
      foundKind = 3;
    }
  }
  else if (!A->Vertex && B->Vertex)
  {
    if (B->Vertex == EndVertex(A->Curve))
    {
      found = A->Curve;
      foundKind = 2;
    }
  }
  else if (A->Vertex && !B->Vertex)
  {
    if (A->Vertex == StartVertex(B->Curve))
    {
      found = B->Curve;
      foundKind = 1;
    }
  }
  else if (A->Vertex != B->Vertex)
    for (int k = 0; k < _NbCurves; ++k)
      if (StartVertex(k) == A->Vertex && EndVertex(k) == B->Vertex)
      {
        found = k;
        foundKind = 0;
        break;
      }
  if (found < 0)
    return 0;
  curve = found;
  kind = foundKind;
  return 1;
}

bool VyrQelCaptureData::IsMeshEdgeIncluded(int i, int& curve) const
{
  int kind = 0;
  return IsMeshEdgeIncluded(i, curve, kind) != 0;
}

bool VyrQelCaptureData::IsMeshEdgeExcluded(int i) const
{
  if (i < 0 || i >= _NbLinkMeshEdge)
    return false;
  int curve = -1;
  return !IsMeshEdgeIncluded(i, curve);
}

HRESULT VyrQelCaptureData::MarkIncludedMeshEdges()
{
  for (int i = 0; i < _NbLinkMeshEdge; ++i)
  {
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    if (!edge)
      continue;
    const VyrQelCaptureEdgeView view = View(edge);
    int curve = -1;
    int kind = 0;
    // An edge held between two vertices or a vertex and the curve is included in its curve too.
    if (view.First() && view.Last() && IsMeshEdgeIncluded(i, curve, kind))
    {
      edge->Flags |= static_cast<std::uint16_t>(VyrQelCaptureEdgeFlag::Kept);
      edge->Curve = curve;
    }
  }
  return S_OK;
}

HRESULT VyrQelCaptureData::ExplicitMeshNode()
{
  std::vector<VyrQelCaptureNode*> nodes;
  for (VyrQelNode* mesh : _CapturedNodes)
  {
    VyrQelCaptureNode* node = CaptureNodeOf(mesh);
    if (!node)
      return Log("VyrQelCaptureData::ExplicitMeshNode ( captNodes[i] = NULL ) ");
    nodes.push_back(node);
  }
  InitializeNodesPosition(nodes);

  const double limit = _MeshSize * (_1DStudio ? kVertexLimitRatio1D : kVertexLimitRatio);
  const int nbVertices = _NbCurves + 1;
  std::vector<VyrQelCaptureNode*> best(nbVertices, nullptr);
  std::vector<double> bestDistance(nbVertices, limit + 1.0);
  std::vector<int> done(nbVertices, 0);
  for (;;)
  {
    bool recorded = false;
    bool broken = false;
    for (VyrQelCaptureNode* node : nodes)
    {
      if (node->Vertex != 0 || node->Curve < 0)
        continue;
      const int start = StartVertex(node->Curve);
      const int end = EndVertex(node->Curve);
      if (start == 0 || end == 0)
      {
        Log("VyrQelCaptureData::ExplicitMeshNode ( nvt[0] = NULL ou nvt[1] = NULL ) ");
        broken = true;
        break;
      }
      const double toStart = node->Abscissa - VertexAbscissa(start, false);
      const double toEnd = VertexAbscissa(end, true) - node->Abscissa;
      int vertex = toEnd < toStart ? end : start;
      double distance = std::min(toStart, toEnd);
      if (done[vertex - 1])
      {
        vertex = vertex == end ? start : end;
        distance = vertex == end ? toEnd : toStart;
        if (done[vertex - 1])
          continue;
      }
      if (distance < limit && distance < bestDistance[vertex - 1])
      {
        best[vertex - 1] = node;
        bestDistance[vertex - 1] = distance;
        recorded = true;
      }
    }
    if (broken || !recorded)
      break;
    for (int v = 0; v < nbVertices; ++v)
    {
      if (done[v])
        continue;
      if (!best[v])
      {
        done[v] = 1;
        continue;
      }
      if (!_VertexTaken[v] && best[v]->Vertex == 0)
      {
        TakeVertex(best[v], v + 1);
        done[v] = 1;
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelCaptureData::FilterMeshNode(double t)
{
  const double total = _Lengths[_NbCurves];
  std::vector<VyrQelNode*> kept;
  for (VyrQelNode* mesh : _CapturedNodes)
  {
    VyrQelCaptureNode* node = CaptureNodeOf(mesh);
    if (!node)
    {
      kept.push_back(mesh);
      continue;
    }
    double position = node->Abscissa;
    if (node->Vertex)
      position = VertexAbscissa(node->Vertex, _Closed && node->Abscissa > 0.5 * total);
    const double margin =
        node->Vertex && node->Distance < kFilterNearVertex * t ? kFilterMarginOnVertex * t : kFilterMargin * t;
    bool covered = false;
    for (int i = 0; i < _NbLinkMeshEdge && !covered; ++i)
    {
      int crossing = 0;
      VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
      if (!edge || (_1DStudio && edge->Curve < 0))
        continue;
      const VyrQelCaptureEdgeView view = View(edge);
      double start = view.First()->Vertex ? VertexAbscissa(view.First()->Vertex, false) : view.Start();
      double end = view.Last()->Vertex ? VertexAbscissa(view.Last()->Vertex, true) : view.End();
      if (start <= end)
      {
        covered = position >= start - margin && position <= end + margin;
        if (!covered && _Closed)
          covered = position + total >= start - margin && position + total <= end + margin;
      }
      else if (i == _NbLinkMeshEdge - 1 && crossing)
        covered = (position >= start - margin && position <= total) || position <= end + margin;
      else
        Trace(i == _NbLinkMeshEdge - 1 ? " FilterMeshNode: Cas non traite 1\n" : " FilterMeshNode: Cas non traite 2\n");
    }
    if (!covered)
      kept.push_back(mesh);
  }
  _CapturedNodes.swap(kept);
  return S_OK;
}

// Per-curve results -----------------------------------------------------------------------------

HRESULT VyrQelCaptureData::GetCapturedMeshEdge(int k, int& nbEdges, VyrQelEdge*& edges, int*& orientations)
{
  nbEdges = 0;
  edges = nullptr;
  orientations = nullptr;
  if (k < 0 || k >= _NbCurves)
    return VYR_FAIL("the curve index lies outside the captured curves");
  std::vector<int> collected;
  for (int i = _FirstLinkEdge[k]; i < _NbLinkMeshEdge; ++i)
  {
    int crossing = 0;
    VyrQelCaptureEdge* edge = GetStEdge(i, crossing);
    if (!edge)
      return Log("VyrQelCaptureData::GetCapturedMeshEdge (stEdge = NULL) ");
    if (edge->Has(VyrQelCaptureEdgeFlag::Kept) && edge->Curve == k)
      collected.push_back(i);
  }
  if (collected.empty())
    return S_OK;
  if (_Closed && k == 0 && collected.size() > 1)
  {
    int crossing = 0;
    VyrQelCaptureEdge* lastEdge = GetStEdge(collected.back(), crossing);
    if (crossing && View(lastEdge).First()->Vertex == StartVertex(0))
    {
      const int moved = collected.back();
      collected.pop_back();
      collected.insert(collected.begin(), moved);
    }
  }
  int crossing = 0;
  VyrQelCaptureEdge* firstEdge = GetStEdge(collected.front(), crossing);
  VyrQelCaptureEdge* lastEdge = GetStEdge(collected.back(), crossing);
  if (View(firstEdge).First()->Vertex && View(firstEdge).First()->Vertex != StartVertex(k))
    return Log("VyrQelCaptureData::GetCapturedMeshEdge (nvt1 != nvtx1) ");
  if (View(lastEdge).Last()->Vertex && View(lastEdge).Last()->Vertex != EndVertex(k))
    return Log("VyrQelCaptureData::GetCapturedMeshEdge (nvt2 != nvtx2) ");

  const int n = static_cast<int>(collected.size());
  edges = static_cast<VyrQelEdge*>(std::malloc(sizeof(VyrQelEdge) * n));
  orientations = static_cast<int*>(std::malloc(sizeof(int) * n));
  if (!edges || !orientations)
  {
    std::free(edges);
    std::free(orientations);
    edges = nullptr;
    orientations = nullptr;
    return E_OUTOFMEMORY;
  }
  for (int j = 0; j < n; ++j)
  {
    const int source = _Orientations[k] == 1 ? collected[j] : collected[n - 1 - j];
    VyrQelCaptureEdge* edge = GetStEdge(source, crossing);
    edges[j] = *_LinkMeshEdges[source];
    orientations[j] = (View(edge).ChainOrder() ? 1 : -1) * _Orientations[k];
  }
  nbEdges = n;
  return S_OK;
}

HRESULT VyrQelCaptureData::GetCapturedMeshNode(int k, int& nbNodes, VyrQelNode**& nodes, VyrQelNode* ends[2],
                                               double distances[2])
{
  nbNodes = 0;
  nodes = nullptr;
  if (k < 0 || k >= _NbCurves)
    return E_FAIL;
  std::vector<VyrQelCaptureNode*> collected;
  for (int i = _FirstCapturedNode[k]; i < static_cast<int>(_CapturedNodes.size()); ++i)
  {
    VyrQelCaptureNode* node = CaptureNodeOf(_CapturedNodes[i]);
    if (!node)
      return Log("VyrQelCaptureData::GetCapturedMeshNode (stNode = NULL) ");
    if (node->Curve == k)
      collected.push_back(node);
    else if (!collected.empty())
      break;
  }
  if (_Orientations[k] != 1)
    std::reverse(collected.begin(), collected.end());
  return collected.empty() ? S_OK : [&]() -> HRESULT {
    const int start = _Orientations[k] == 1 ? StartVertex(k) : EndVertex(k);
    const int end = _Orientations[k] == 1 ? EndVertex(k) : StartVertex(k);
    int index = 0;
    if (collected.size() == 1)
    {
      VyrQelCaptureNode* node = collected[0];
      if (node->Vertex)
      {
        if (node->Vertex != start && node->Vertex != end)
          return Log("VyrQelCaptureData::GetCapturedMeshNode ( nvt != nvtx1 et nvt != nvtx2) ");
        const int slot = node->Vertex == start ? 0 : 1;
        ends[slot] = node->GetMeshNode();
        distances[slot] = node->Distance;
        ++index;
      }
    }
    else
    {
      VyrQelCaptureNode* first = collected.front();
      VyrQelCaptureNode* last = collected.back();
      if (first->Vertex)
      {
        if (first->Vertex != start)
          return Log("VyrQelCaptureData::GetCapturedMeshNode ( nvt != nvtx1 ) ");
        ends[0] = first->GetMeshNode();
        distances[0] = first->Distance;
        ++index;
      }
      if (last->Vertex)
      {
        if (last->Vertex != end)
          return Log("VyrQelCaptureData::GetCapturedMeshNode ( nvt != nvtx2 ) ");
        ends[1] = last->GetMeshNode();
        distances[1] = last->Distance;
        ++index;
      }
    }
    std::vector<VyrQelNode*> internal;
    for (VyrQelCaptureNode* node : collected)
      if (!node->Vertex)
        internal.push_back(node->GetMeshNode());
    if (static_cast<int>(internal.size()) + index != static_cast<int>(collected.size()))
      return Log("VyrQelCaptureData::GetCapturedMeshNode ( NbLinkMeshNode != index ) ");
    return VyrHandOut(internal, nodes, nbNodes);
  }();
}

HRESULT VyrQelCaptureData::GetCapturedMesh(int k, VyrIQelStudio* studio, int& nbEdges, VyrQelEdge*& edges,
                                           int*& orientations, int& nbNodes, VyrQelNode**& nodes, VyrQelNode* ends[2],
                                           double distances[2])
{
  nbEdges = nbNodes = 0;
  edges = nullptr;
  orientations = nullptr;
  nodes = nullptr;
  ends[0] = ends[1] = nullptr;
  distances[0] = distances[1] = std::numeric_limits<double>::max();
  if (!studio)
    return E_FAIL;
  VYR_TRY(GetCapturedMeshEdge(k, nbEdges, edges, orientations));

  // The vertex nodes the edges give: the ends of the first and last edge that hold the vertices.
  VyrQelNode* edgeEnds[2] = {nullptr, nullptr};
  double edgeDistances[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  if (nbEdges > 0)
  {
    for (int side = 0; side < 2; ++side)
    {
      const VyrQelEdge& record = edges[side == 0 ? 0 : nbEdges - 1];
      std::vector<VyrQelNode*> meshNodes;
      if (FAILED(VyrQelMeshModelServices::GetNodes(record, meshNodes)) || meshNodes.size() < 2)
        continue;
      const int orientation = orientations[side == 0 ? 0 : nbEdges - 1];
      VyrQelNode* node = (side == 0) == (orientation == 1) ? meshNodes.front() : meshNodes.back();
      VyrQelCaptureNode* captured = CaptureNodeOf(node);
      if (captured && captured->Vertex)
      {
        edgeEnds[side] = node;
        edgeDistances[side] = captured->Distance;
      }
    }
  }

  // Without fathers, a closed edge gets no vertex nodes.
  VyrIQelStPartition* partition = studio->GetPartition(GetPartitionTag(k));
  if (!partition)
    return S_OK;
  const bool withFathers = partition->GetNumberOfFathers() > 0;
  VyrQelNode* nodeEnds[2] = {nullptr, nullptr};
  double nodeDistances[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  const HRESULT found = GetCapturedMeshNode(k, nbNodes, nodes, nodeEnds, nodeDistances);
  if (FAILED(found))
  {
    std::free(edges);
    std::free(orientations);
    edges = nullptr;
    orientations = nullptr;
    nbEdges = 0;
    return found;
  }
  if (!withFathers)
    return S_OK;
  if (edgeEnds[0] && nodeEnds[0] && edgeEnds[0] != nodeEnds[0])
    return Log("VyrQelCaptureData::GetCapturedMesh ( NdFirstVx et nd1 ) ");
  if (edgeEnds[1] && nodeEnds[1] && edgeEnds[1] != nodeEnds[1])
    return Log("VyrQelCaptureData::GetCapturedMesh ( NdScondVx et nd2 ) ");
  for (int side = 0; side < 2; ++side)
  {
    ends[side] = edgeEnds[side] ? edgeEnds[side] : nodeEnds[side];
    distances[side] = edgeEnds[side] ? edgeDistances[side] : nodeDistances[side];
  }
  return S_OK;
}

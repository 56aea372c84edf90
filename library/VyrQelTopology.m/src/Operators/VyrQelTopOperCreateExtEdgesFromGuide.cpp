#include "VyrQelTopOperCreateExtEdgesFromGuide.h"

#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelError.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessellationServices.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExtEdgesFromGuide, VyrQelTopOperCreateExtEdgesFromVyrEdge,
                     "VyrQelTopOperator066");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExtEdgesFromGuide);

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kStepOfSize = 0.05 * 0.1;       // tessellation step of the guide and the supports
constexpr double kBoxMarginOfOffset = 1.01;      // the search box around the working curve
constexpr double kSideDistanceOfSize = 0.05;     // guide side against other side
constexpr double kSplitToleranceOfSize = 0.025;  // the offset routine's short runs
constexpr double kLongEdgeRatio = 50000.0;       // an edge longer than this many steps is cut coarser
constexpr double kTangentWindow = 0.001;
constexpr double kBoxTolerance = 0.001;
constexpr double kContinuationCosine = 0.9;
constexpr double kJumpRatio = 1.5;
constexpr double kNearCandidateRatio = 0.2;
constexpr double kPortionTangentRatio = 0.4;
constexpr double kTrimAngle = 30.0;             // degrees
constexpr double kOffsetAngle = 5.0;             // degrees
constexpr double kOffsetAccuracy = 0.001;
constexpr double kSideSeparationRatio = 0.2;
constexpr double kWindowSteps = 5.0;
constexpr int kFirstRecordWithOption2 = 4;
constexpr int kFirstRecordWithOptions = 5;
constexpr int kFirstRecordWithWire = 6;
constexpr int kFirstRecordWithOption1 = 7;

VyrMathVector Vec(const double* xyz) { return {xyz[0], xyz[1], xyz[2]}; }

double LengthOf(const VyrQelTessCurve* curve) { return curve ? curve->GetLength(-1) : 0.0; }

VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(std::clamp(s, 0.0, LengthOf(curve)), segment, xyz);
  return Vec(xyz);
}

// The closest point of a curve to p, its abscissa and distance.
double Closest(const VyrQelTessCurve* curve, const VyrMathVector& p, VyrMathVector& foot, double& s)
{
  const double xyz[3] = {p[0], p[1], p[2]};
  double closest[3] = {0.0, 0.0, 0.0};
  double d = 0.0;
  s = 0.0;
  curve->ClosestPoint(xyz, closest, s, d);
  foot = Vec(closest);
  return d;
}

VyrMathVector Tangent(const VyrQelTessCurve* curve, double s, double window)
{
  double t[3] = {0.0, 0.0, 0.0};
  if (FAILED(curve->GetTangent(std::clamp(s, 0.0, LengthOf(curve)), t, window, 0)))
    return {0.0, 0.0, 0.0};
  return Vec(t);
}

// The support's normal at p (zero when p cannot be located).
VyrMathVector NormalAt(VyrQelTessSupport* support, const VyrMathVector& p, VyrQel2DPointOnSupport* located = nullptr)
{
  const double xyz[3] = {p[0], p[1], p[2]};
  VyrQel2DPointOnSupport point(support, xyz);
  double normal[3] = {0.0, 0.0, 0.0};
  if (FAILED(point.LocateOnSupport(nullptr, 0)) || FAILED(point.EvalDirection(normal)))
    return {0.0, 0.0, 0.0};
  if (located)
    *located = point;
  return Vec(normal);
}

VyrMathVector Unit(const VyrMathVector& v)
{
  const double n = v.Norm();
  return n > DBL_EPSILON ? v / n : VyrMathVector(0.0, 0.0, 0.0);
}

// A curve run the other way: a composite of one part.
VyrQelTessCurve* Reversed(VyrQelTessCurve* curve)
{
  if (!curve)
    return nullptr;
  const int backwards = -1;
  return new VyrQelTessCurve(1, &curve, &backwards);
}

void ReleaseCurve(VyrQelTessCurve*& curve)
{
  if (curve)
    curve->Release();
  curve = nullptr;
}

void ReleaseSolutions(VyrQelArrayOfPtr& solutions)
{
  for (void* item : solutions)
    if (auto* solution = static_cast<VyrQelArrayOfPtr*>(item))
    {
      for (void* curve : *solution)
        if (curve)
          static_cast<VyrQelTessCurve*>(curve)->Release();
      delete solution;
    }
  solutions.RemoveAll();
}

// The single curve of solution index (1-based) of a projection, with a reference for the caller.
VyrQelTessCurve* SingleCurve(const VyrQelArrayOfPtr& solutions, int index)
{
  if (index < 1 || index > solutions.Size())
    return nullptr;
  auto* solution = static_cast<VyrQelArrayOfPtr*>(solutions[index]);
  if (!solution || solution->Size() != 1 || !(*solution)[1])
    return nullptr;
  auto* curve = static_cast<VyrQelTessCurve*>((*solution)[1]);
  curve->AddRef();
  return curve;
}

// A projection on a support in projection mode mode, one solution per solutions asked.
VyrQelTessCurve* ProjectOnce(VyrQelTessSupport* support, VyrQelTessCurve* curve, double tolerance, int mode)
{
  VyrQelArrayOfPtr solutions;
  VyrQelTopProjectCurve::Project(support, nullptr, nullptr, curve, tolerance, 0, solutions, 1, mode);
  VyrQelTessCurve* single = SingleCurve(solutions, 1);
  ReleaseSolutions(solutions);
  return single;
}

// The meshed support's own curve of a CAD edge, with a point inserted in the middle of each segment.
VyrQelTessCurve* DensifiedSupportCurve(VyrQelTessSupport* support, VyrEdge* edge)
{
  if (!support->GetOwner(edge))
    return nullptr;
  VyrQelTessCurve* own = support->GetTessCurve(edge);
  const int n = own ? own->GetNumberOfPoints() : 0;
  if (n < 2)
    return nullptr;
  std::vector<double> xyz(static_cast<std::size_t>(3 * (2 * n - 1)));
  for (int i = 0; i < n; ++i)
  {
    own->GetCoordinatesAt(i, &xyz[static_cast<std::size_t>(6 * i)]);
    if (i + 1 < n)
    {
      double next[3];
      own->GetCoordinatesAt(i + 1, next);
      for (int k = 0; k < 3; ++k)
        xyz[static_cast<std::size_t>(6 * i + 3 + k)] = 0.5 * (xyz[static_cast<std::size_t>(6 * i + k)] + next[k]);
    }
  }
  return new VyrQelTessCurve(2 * n - 1, xyz.data(), 1, edge);
}

// The index (0-based) of a cell in a chain, the last match counting; -1 when absent.
int IndexOf(const VyrEdge* cell, int count, VyrEdge* const* cells)
{
  int index = -1;
  for (int k = 0; k < count && cells; ++k)
    if (cells[k] == cell)
      index = k;
  return index;
}

// The two vertices of a cell in its orientation in the chain.
void OrientedVertices(VyrEdge* cell, int orientation, VyrVertex*& first, VyrVertex*& last)
{
  first = cell->GetVertex(0);
  last = cell->GetVertex(1);
  if (orientation < 1)
    std::swap(first, last);
}

// A vertex's point moved by a path's transformation when that is not the identity.
bool VertexPoint(VyrVertex* vertex, VyrQelPath* path, VyrMathVector& point)
{
  double xyz[3];
  if (!vertex || !path || !vertex->GetPoint(xyz))
    return false;
  const VyrMathTransformation& transformation = path->GetTransformation();
  if (!transformation.IsIdentity())
  {
    double moved[3];
    VyrQelMath::Transform(xyz, transformation, moved);
    point = Vec(moved);
  }
  else
    point = Vec(xyz);
  return true;
}

// The box of a cell moved by a transformation (the box of its moved corners).
VyrMathBox MovedBox(const VyrMathBox& box, const VyrMathTransformation& transformation)
{
  if (box.IsEmpty() || transformation.IsIdentity())
    return box;
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  VyrMathBox moved;
  moved.SetToEmpty();
  for (int corner = 0; corner < 8; ++corner)
  {
    const double xyz[3] = {limits[corner & 1], limits[2 + ((corner >> 1) & 1)], limits[4 + ((corner >> 2) & 1)]};
    double result[3];
    VyrQelMath::Transform(xyz, transformation, result);
    moved.AddInside(result);
  }
  return moved;
}

// The faces of a body grouped by connection through their edges, in tag order of their first face.
std::vector<std::vector<VyrCell*>> FaceGroups(VyrBody* body)
{
  VyrListPtrVyrCell faces;
  body->GetAllCells(faces, 2);
  std::vector<int> group(static_cast<std::size_t>(faces.Size()), -1);
  std::vector<std::vector<VyrCell*>> groups;
  auto indexOf = [&faces](const VyrCell* face) {
    for (int i = 1; i <= faces.Size(); ++i)
      if (faces[i] == face)
        return i - 1;
    return -1;
  };
  for (int seed = 0; seed < faces.Size(); ++seed)
  {
    if (group[static_cast<std::size_t>(seed)] >= 0)
      continue;
    const int current = static_cast<int>(groups.size());
    groups.emplace_back();
    std::vector<int> stack{seed};
    group[static_cast<std::size_t>(seed)] = current;
    while (!stack.empty())
    {
      const int at = stack.back();
      stack.pop_back();
      VyrCell* face = faces[at + 1];
      groups.back().push_back(face);
      VyrListPtrVyrCell edges;
      face->GetBorderCells(1, edges);
      for (int e = 1; e <= edges.Size(); ++e)
      {
        VyrListPtrVyrCell around;
        edges[e]->GetIncidentCells(2, around);
        for (int f = 1; f <= around.Size(); ++f)
        {
          const int other = indexOf(around[f]);
          if (other >= 0 && group[static_cast<std::size_t>(other)] < 0)
          {
            group[static_cast<std::size_t>(other)] = current;
            stack.push_back(other);
          }
        }
      }
    }
    std::stable_sort(groups.back().begin(), groups.back().end(),
                     [](const VyrCell* a, const VyrCell* b) { return a->GetPersistentTag() < b->GetPersistentTag(); });
  }
  return groups;
}

// The edges that bound exactly one face of a group, in the order of the faces' boundaries.
std::vector<VyrEdge*> GroupBoundary(const std::vector<VyrCell*>& faces)
{
  std::vector<VyrEdge*> edges;
  for (VyrCell* face : faces)
  {
    VyrListPtrVyrCell border;
    face->GetBorderCells(1, border);
    for (int e = 1; e <= border.Size(); ++e)
    {
      auto* edge = static_cast<VyrEdge*>(border[e]);
      VyrListPtrVyrCell around;
      edge->GetIncidentCells(2, around);
      int inGroup = 0;
      for (int f = 1; f <= around.Size(); ++f)
        inGroup += std::count(faces.begin(), faces.end(), around[f]) > 0 ? 1 : 0;
      if (inGroup == 1 && std::find(edges.begin(), edges.end(), edge) == edges.end())
        edges.push_back(edge);
    }
  }
  return edges;
}

// The tangent of an edge at one of its vertices, from the evaluation toolkit.
VyrMathVector EdgeTangentAt(const VyrPvqTopMathEvalToolKit* toolkit, VyrEdge* edge, VyrVertex* vertex)
{
  double derivative[3] = {0.0, 0.0, 0.0};
  const double t = edge->GetVertex(0) == vertex ? 0.0 : 1.0;
  if (FAILED(toolkit->EvalFirstDerivative(edge, t, derivative)))
    return {0.0, 0.0, 0.0};
  return Unit(Vec(derivative));
}

// A curve made of points (three doubles each); null for fewer than two.
VyrQelTessCurve* CurveOf(const std::vector<VyrMathVector>& points)
{
  if (points.size() < 2)
    return nullptr;
  std::vector<double> xyz;
  xyz.reserve(3 * points.size());
  for (const VyrMathVector& p : points)
  {
    xyz.push_back(p[0]);
    xyz.push_back(p[1]);
    xyz.push_back(p[2]);
  }
  return new VyrQelTessCurve(static_cast<int>(points.size()), xyz.data(), 1, nullptr);
}

// The points of a curve from s0 to s1.
void AppendPoints(const VyrQelTessCurve* curve, double s0, double s1, double scale, std::vector<VyrMathVector>& points)
{
  double* xyz = nullptr;
  const int n = curve->GetCoordinates(s0, s1, xyz, scale, -1.0);
  const std::unique_ptr<double[]> owned(xyz);
  for (int i = 0; i < n; ++i)
  {
    const VyrMathVector p = Vec(&xyz[3 * i]);
    if (points.empty() || (points.back() - p).Norm() > 0.0)
      points.push_back(p);
  }
}

// The statistics of the distances between a curve located on one support and its closest points
// on a boundary located on another, the boundary searched in a window along it.
HRESULT OffsetStatistics(VyrQelTessSupport* support, VyrQelTessCurve* curve, VyrQelTessSupport* otherSupport,
                         VyrQelTessCurve* boundary, double statistics[6])
{
  statistics[0] = statistics[3] = DBL_MAX;
  statistics[1] = statistics[4] = -DBL_MAX;
  statistics[2] = statistics[5] = 0.0;
  double* xyz = nullptr;
  const int n = curve->GetCompactedCoordinates(xyz, nullptr);
  const std::unique_ptr<double[]> owned(xyz);
  if (n < 1 || !xyz)
    return E_FAIL;
  const double length = LengthOf(boundary);
  double last = -1.0;
  for (int i = 0; i < n; ++i)
  {
    const VyrMathVector p = Vec(&xyz[3 * i]);
    const VyrMathVector n1 = NormalAt(support, p);
    // The point step of the curve here, the window around the last foot.
    double step = i + 1 < n ? (Vec(&xyz[3 * (i + 1)]) - p).Norm() : (i > 0 ? (p - Vec(&xyz[3 * (i - 1)])).Norm() : 0.0);
    if (step < DBL_EPSILON)
      step = length;
    double s0 = 0.0;
    double s1 = length;
    if (last >= 0.0)
    {
      s0 = last - kWindowSteps * step;
      s1 = last + kWindowSteps * step;
      if (s0 < 0.0 || s1 > length)
      {
        s0 = 0.0;
        s1 = length;
      }
    }
    const double point[3] = {p[0], p[1], p[2]};
    double foot[3] = {0.0, 0.0, 0.0};
    double s = 0.0;
    double d = 0.0;
    boundary->ClosestPoint(point, s0, s1, foot, s, d);
    last = s;
    const VyrMathVector n2 = NormalAt(otherSupport, Vec(foot));
    const double distance = (Vec(foot) - p).Norm();
    const double angle = std::acos(std::min(std::fabs(n1 * n2), 1.0)) * 180.0 / kPi;
    statistics[0] = std::min(statistics[0], distance);
    statistics[1] = std::max(statistics[1], distance);
    statistics[2] += distance;
    statistics[3] = std::min(statistics[3], angle);
    statistics[4] = std::max(statistics[4], angle);
    statistics[5] += angle;
  }
  statistics[2] /= n;
  statistics[5] /= n;
  return S_OK;
}

// A candidate boundary of the guide search.
struct Slot
{
  double distance = 0.0;
  VyrQelTessCurve* curve = nullptr;  // one reference
  bool ownSupport = false;
  VyrQelPath* supportPath = nullptr;
  VyrQelPath* otherPath = nullptr;

  void Release() { ReleaseCurve(curve); }
};

// The number of solutions that a trial projection of a slot's curve gives.
int TrialSolutions(const Slot& slot, VyrQelTessSupport* support, double size, double tolerance, int option)
{
  std::unique_ptr<VyrQelTessSupport> temporary;
  VyrQelTessSupport* target = support;
  if (slot.ownSupport)
  {
    temporary.reset(VyrQelTopOperCreateExtEdgesFromGuide::CreateTemporarySupport(slot.otherPath, size));
    target = temporary.get();
  }
  if (!target)
    return 0;
  VyrQelArrayOfPtr trial;
  VyrQelTopProjectCurve::Project(target, nullptr, nullptr, slot.curve, tolerance, 0, trial, option, 0);
  const int found = trial.Size();
  ReleaseSolutions(trial);
  return found;
}
}  // namespace

// --- Component -----------------------------------------------------------------------------------

VyrQelTopOperCreateExtEdgesFromGuide::VyrQelTopOperCreateExtEdgesFromGuide()
    : VyrQelTopOperCreateExtEdgesFromVyrEdge(66)
{
  SetRecordVersions(11, 0);
  Reset();
}

VyrQelTopOperCreateExtEdgesFromGuide::~VyrQelTopOperCreateExtEdgesFromGuide()
{
  ClearInputs();
  ClearSupports();
}

void VyrQelTopOperCreateExtEdgesFromGuide::ClearSupports()
{
  _SupportPaths.RemoveAll();
  for (VyrBody*& body : _SupportBodies)
  {
    if (body)
      body->Release();
    body = nullptr;
  }
  _SupportBodyTags[0] = _SupportBodyTags[1] = 0;
  _SupportShapeTags[0] = _SupportShapeTags[1] = 0;
}

void VyrQelTopOperCreateExtEdgesFromGuide::SetInputs(VyrEdge* guide, VyrQelPath* guidePath,
                                                     double projectionTolerance, int identifier,
                                                     std::uint32_t shapeTag, int projectionOption,
                                                     const VyrQelTopConstructData& construct,
                                                     const VyrQelTopWireData& wire)
{
  SetOperands(guide, guidePath, nullptr, projectionTolerance, identifier, shapeTag, 0, projectionOption, construct,
              wire);
  ClearSupports();
  _SupportCount = construct.supportCount;
  for (int i = 0; i < std::clamp(construct.supportCount, 0, 2); ++i)
  {
    VyrQelPath* path = construct.supportPaths[i];
    if (!path)
      continue;  // the check then finds the support missing
    _SupportPaths.Append(path);
    VyrBody* body = nullptr;
    if (SUCCEEDED(VyrQelPathServices::GetBody(path, body)) && body)
    {
      body->AddRef();
      _SupportBodies[i] = body;
      _SupportBodyTags[i] = body->GetPersistentTag();
    }
    _SupportShapeTags[i] = static_cast<std::uint32_t>(construct.supportShapeTags[i]);
  }
  _Offset = construct.firstReal;
  VyrQelTopManager* manager = GetTopologyManager();
  _GlobalSpecifications = manager ? manager->GetMeshSpecs() : nullptr;
  _RangeStart = 0.0;
  _RangeEnd = 1.0;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::InternalCheck()
{
  if (_SupportCount < 1 || _SupportCount > 2)
    return S_OK;
  for (int i = 0; i < _SupportCount; ++i)
    if (i >= _SupportPaths.Size() || !_SupportPaths[i + 1] || !_SupportBodies[i] || _SupportShapeTags[i] == 0)
      return E_FAIL;
  if (_Offset <= 0.0)
    return E_FAIL;
  const HRESULT prepared = PrepareGuide(this);
  if (FAILED(prepared))
    return prepared;
  const HRESULT checked = VyrQelTopOperCreateExtEdgesFromVyrEdge::InternalCheck();
  return FAILED(checked) ? checked : S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::Run() { return VyrQelTopOperCreateExtEdgesFromVyrEdge::Run(); }

// --- The guide search ---------------------------------------------------------------------------

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::PrepareGuide(VyrQelTopOperCreateExtEdgesFromGuide* oper)
{
  if (!oper)
    return E_INVALIDARG;
  ReleaseSolutions(oper->_Projections);
  if (!oper->_Edge || !oper->_Path || !oper->_GlobalSpecifications)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = oper->GetTopologyManager();
  VyrQelSupportDefinition* definition = manager ? manager->GetSupportDefinition() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !definition || !definition->GetBody() || !definition->GetSupport() || !support)
    return E_FAIL;
  const double size = oper->_GlobalSpecifications->GetMaxSize();
  const double scale = oper->_GlobalSpecifications->GetScaleFactor();
  const double step = size * kStepOfSize;
  const int version = oper->GetRecordVersion();

  VyrQelTessCurve* working = TessellateVyrEdge(oper->_Edge, oper->_Path, step);
  if (!working)
    return E_FAIL;
  const VyrScopeExit releaseWorking([&working] { ReleaseCurve(working); });

  // The chain of the guide, when the wire data gives one.
  const int n = oper->_WireCells.Size();
  std::vector<VyrEdge*> cells;
  std::vector<VyrQelPath*> paths;
  std::vector<int> orientations;
  if (oper->_Options[1] != 1 && n > 0 && oper->_WireCellPaths.Size() == n && oper->_WireCellIntegers.Size() == n)
  {
    for (int k = 1; k <= n; ++k)
    {
      cells.push_back(static_cast<VyrEdge*>(oper->_WireCells[k]));
      paths.push_back(oper->_WireCellPaths[k]);
      orientations.push_back(oper->_WireCellIntegers[k]);
    }
    VyrQelTessCurve* chain = nullptr;
    VyrQelTessCurve** parts = nullptr;
    BuildChainCurve(n, cells.data(), paths.data(), orientations.data(), step, chain, parts);
    for (int k = 0; parts && k < n; ++k)
      if (parts[k])
        parts[k]->Release();
    delete[] parts;
    oper->_RangeStart = 0.0;
    oper->_RangeEnd = 1.0;
    if (chain && n > 1 && IndexOf(oper->_Edge, n, cells.data()) >= 0 && LengthOf(chain) > DBL_EPSILON)
      ComputeGuideRange(oper->_Edge, n, cells.data(), orientations.data(), paths.data(), working, chain,
                        oper->_RangeStart, oper->_RangeEnd);
    if (chain && !(oper->_RangeStart <= 0.0 && oper->_RangeEnd >= 1.0))
      std::swap(working, chain);
    ReleaseCurve(chain);
  }

  VyrMathBox box;
  working->Get3DBoundingBox(box);
  box.Inflate(kBoxMarginOfOffset * oper->_Offset);

  // The two nearest support boundaries that follow the working curve.
  Slot slots[2];
  slots[0].distance = slots[1].distance = oper->_Offset;
  const VyrScopeExit releaseSlots([&slots] {
    slots[0].Release();
    slots[1].Release();
  });
  for (int i = 0; i < oper->_SupportCount && i < 2; ++i)
  {
    VyrBody* body = oper->_SupportBodies[i];
    VyrQelPath* path = i < oper->_SupportPaths.Size() ? oper->_SupportPaths[i + 1] : nullptr;
    VyrListPtrVyrCell edges;
    int chains = 0;
    VyrRawCollint chainOrientations;
    VyrRawCollint chainSizes;
    if (FAILED(CollectSupportBoundaries(manager, body, path, box, edges, chains, chainOrientations, chainSizes)))
      continue;
    const bool meshedBody = path->IsEqual(definition->GetSupport());
    VyrQelPath* otherPath = oper->_SupportCount == 1 ? path
                            : (i == 0 ? (oper->_SupportPaths.Size() >= 2 ? oper->_SupportPaths[2] : nullptr)
                                      : oper->_SupportPaths[1]);
    int at = 1;
    for (int chain = 1; chain <= chains && chain <= chainSizes.Size(); ++chain)
    {
      const int length = chainSizes[chain];
      std::vector<VyrQelTessCurve*> curves;
      std::vector<int> signs;
      bool complete = length > 0;
      for (int k = 0; k < length && at + k <= edges.Size(); ++k)
      {
        auto* edge = static_cast<VyrEdge*>(edges[at + k]);
        VyrQelTessCurve* curve = meshedBody ? DensifiedSupportCurve(support, edge) : nullptr;
        if (!curve)
          curve = TessellateVyrEdge(edge, path, step);
        complete = complete && curve;
        curves.push_back(curve);
        signs.push_back(at + k <= chainOrientations.Size() ? chainOrientations[at + k] : 1);
      }
      at += length;
      if (complete && !curves.empty())
      {
        auto* chainCurve = new VyrQelTessCurve(static_cast<int>(curves.size()), curves.data(), signs.data());
        VyrQelTessCurve* facing = nullptr;
        double distance = oper->_Offset;
        IsInProximity(working, chainCurve, oper->_Offset, size, scale, facing, distance);
        chainCurve->Release();
        if (facing && (distance < slots[0].distance || distance < slots[1].distance))
        {
          slots[1].Release();
          Slot& taken = distance < slots[0].distance ? slots[0] : slots[1];
          if (&taken == &slots[0])
            slots[1] = slots[0];
          taken = Slot{distance, facing, body == definition->GetBody() && meshedBody, path, otherPath};
          facing = nullptr;
        }
        ReleaseCurve(facing);
      }
      for (VyrQelTessCurve* curve : curves)
        if (curve)
          curve->Release();
    }
  }

  // With two candidates, a nearer one that projects into fewer solutions than asked gives way.
  if (slots[0].curve && slots[1].curve &&
      TrialSolutions(slots[0], support, size, oper->_ProjectionTolerance, oper->_ProjectionOption) <
          oper->_ProjectionOption &&
      TrialSolutions(slots[1], support, size, oper->_ProjectionTolerance, oper->_ProjectionOption) ==
          oper->_ProjectionOption)
    std::swap(slots[0], slots[1]);

  bool firstChosen = false;
  HRESULT projected = E_FAIL;
  if (slots[0].curve)
  {
    projected = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, slots[0].curve, oper->_ProjectionTolerance,
                                               0, oper->_Projections, oper->_ProjectionOption, 0);
    firstChosen = oper->_Projections.Size() > 0;
    if (!firstChosen)
    {
      ReleaseSolutions(oper->_Projections);
      if (!slots[1].curve)
      {
        VyrQelTessCurve* reversed = Reversed(slots[0].curve);
        projected = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, reversed, oper->_ProjectionTolerance,
                                                   0, oper->_Projections, oper->_ProjectionOption, 0);
        ReleaseCurve(reversed);
        firstChosen = oper->_Projections.Size() > 0;
      }
      else
        projected = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, slots[1].curve,
                                                   oper->_ProjectionTolerance, 0, oper->_Projections,
                                                   oper->_ProjectionOption, 0);
    }
  }

  if (SUCCEEDED(projected) && firstChosen)
  {
    SplitSettings settings;
    settings.manager = manager;
    settings.size = size;
    settings.support = support;
    settings.chosen = slots[0].curve;
    settings.working = working;
    settings.supportPath = slots[0].supportPath;
    settings.otherPath = slots[0].otherPath;
    settings.ownSupport = slots[0].ownSupport;
    settings.sideDistance = size * kSideDistanceOfSize;
    settings.supportCount = oper->_SupportCount;
    settings.recordFlag = version > 9;
    settings.tolerance = version > 9 ? size * kSplitToleranceOfSize : -1.0;
    settings.option1 = oper->_Options[0];
    settings.option2 = oper->_Options[1];
    settings.option4 = oper->_Options[3];
    settings.projectionTolerance = oper->_ProjectionTolerance;
    settings.secondReal = oper->_SecondReal;
    settings.thirdReal = oper->_ThirdReal;
    settings.mode = version > 7 ? 2 : 1;
    VyrQelTessSupport* temporary = nullptr;
    // A failure here is reported to the user by the split itself; the groups stay as they are.
    BuildExternalCurves(oper->_Edge, oper->_RangeStart, oper->_RangeEnd, oper->_Projections,
                        static_cast<int>(cells.size()), cells.data(), orientations.data(), settings, temporary);
    delete temporary;
  }

  if (SUCCEEDED(projected) && oper->_Projections.Size() > 0)
    return S_OK;
  if (slots[0].curve)
    VyrQelTraceServices::_Print->TraPrint("Pas de CurveOnSupport issue de la projection  \n");
  return E_FAIL;
}

VyrQelTessCurve* VyrQelTopOperCreateExtEdgesFromGuide::TessellateVyrEdge(VyrEdge* edge, VyrQelPath* path,
                                                                         double step)
{
  if (!edge || !path)
    return nullptr;
  if (!edge->GetCurve())
    return nullptr;
  if (!edge->GetVertex(0) || !edge->GetVertex(1))
    return nullptr;
  VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  const double length = VyrQelWdnServices::GetLength(edge, configuration);
  if (configuration)
    configuration->Release();
  const double deviation = length > kLongEdgeRatio * step ? length / kLongEdgeRatio : step;
  int count = 0;
  double* points = nullptr;
  const VyrMathTransformation& transformation = path->GetTransformation();
  if (FAILED(VyrQelTessellationServices::ComputeEdgeTessellation(edge, deviation, 5.0 * deviation, &transformation,
                                                                 count, points)) ||
      !points)
  {
    delete[] points;
    return nullptr;
  }
  auto* curve = count >= 1 ? new VyrQelTessCurve(count, points, 1, edge) : nullptr;
  delete[] points;
  return curve;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildChainCurve(int count, VyrEdge** cells, VyrQelPath** paths,
                                                              const int* orientations, double step,
                                                              VyrQelTessCurve*& chain, VyrQelTessCurve**& parts)
{
  chain = nullptr;
  parts = nullptr;
  if (count != 0 && (!cells || !paths || !orientations))
    return S_FALSE;
  if (count <= 0)
    return S_OK;
  parts = new VyrQelTessCurve*[static_cast<std::size_t>(count)]();
  std::vector<int> signs(static_cast<std::size_t>(count), 1);
  VyrVertex* chainStart = nullptr;
  VyrVertex* chainEnd = nullptr;
  bool all = true;
  for (int k = 0; k < count; ++k)
  {
    VyrEdge* cell = cells[k];
    signs[static_cast<std::size_t>(k)] = orientations[k] >= 1 ? 1 : -1;
    if (!cell)
    {
      all = false;
      continue;
    }
    VyrVertex* first = nullptr;
    VyrVertex* last = nullptr;
    OrientedVertices(cell, orientations[k], first, last);
    if (k == 0)
      chainStart = first;
    if (k == count - 1)
      chainEnd = last;
    parts[k] = TessellateVyrEdge(cell, paths[k], step);
    all = all && parts[k];
  }
  if (all)
  {
    chain = new VyrQelTessCurve(count, parts, signs.data());
    if (count >= 2 && chainStart && chainStart->IsEqual(chainEnd))
      chain->SetClose();
  }
  return S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeGuideRange(VyrEdge* guide, int count, VyrEdge** cells,
                                                                const int* orientations, VyrQelPath** paths,
                                                                VyrQelTessCurve* /*cellCurve*/,
                                                                VyrQelTessCurve* chainCurve, double& rangeStart,
                                                                double& rangeEnd)
{
  rangeStart = 0.0;
  rangeEnd = 1.0;
  if (!guide || !chainCurve)
    return E_UNEXPECTED;
  if (count < 2 || !cells || !orientations || !paths)
    return E_FAIL;
  const int k = IndexOf(guide, count, cells);
  const double length = LengthOf(chainCurve);
  if (k < 0 || length <= DBL_EPSILON)
    return S_OK;
  rangeStart = k == 0 ? 0.0 : -1.0;
  rangeEnd = k == count - 1 ? 1.0 : -1.0;

  // The end between two touching cells: the middle of their touching vertices on the chain.
  auto resolve = [&](int before, int after, double& end) {
    if (!cells[before] || !cells[after])
      return false;
    VyrVertex* first = nullptr;
    VyrVertex* last = nullptr;
    OrientedVertices(cells[before], orientations[before], first, last);
    VyrVertex* touching = last;
    OrientedVertices(cells[after], orientations[after], first, last);
    VyrMathVector a;
    VyrMathVector b;
    if (!VertexPoint(touching, paths[before], a) || !VertexPoint(first, paths[after], b))
      return false;
    VyrMathVector foot;
    double s = 0.0;
    Closest(chainCurve, 0.5 * (a + b), foot, s);
    if (s / length > 0.0 && s / length < 1.0)
      end = s / length;
    return true;
  };
  if (rangeStart == -1.0 && !resolve(k - 1, k, rangeStart))
    return S_OK;
  if (rangeEnd == -1.0)
    resolve(k, k + 1, rangeEnd);
  return S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::CollectSupportBoundaries(VyrQelTopManager* manager, VyrBody* body,
                                                                       VyrQelPath* path, const VyrMathBox& box,
                                                                       VyrListPtrVyrCell& edges, int& chainCount,
                                                                       VyrRawCollint& orientations,
                                                                       VyrRawCollint& chainSizes)
{
  edges.RemoveAll();
  orientations.RemoveAll();
  chainSizes.RemoveAll();
  chainCount = 0;
  if (!manager || !body || !path)
    return E_INVALIDARG;
  const VyrMathTransformation& transformation = path->GetTransformation();
  for (const std::vector<VyrCell*>& group : FaceGroups(body))
  {
    VyrListPtrVyrCell retained;
    for (VyrEdge* edge : GroupBoundary(group))
    {
      VyrMathBox edgeBox;
      edge->GetBoundingBox(edgeBox);
      if (MovedBox(edgeBox, transformation).IsIntersecting(box, kBoxTolerance))
        retained.Append(edge);
    }
    if (retained.Size() == 0)
      continue;
    int chains = 0;
    VyrRawCollint signs;
    VyrRawCollint sizes;
    ChainBoundaryEdges(manager, retained, chains, signs, sizes);
    chainCount += chains;
    for (int i = 1; i <= retained.Size(); ++i)
      edges.Append(retained[i]);
    for (int i = 1; i <= signs.Size(); ++i)
      orientations.Append(signs[i]);
    for (int i = 1; i <= sizes.Size(); ++i)
      chainSizes.Append(sizes[i]);
  }
  return S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ChainBoundaryEdges(VyrQelTopManager* manager, VyrListPtrVyrCell& edges,
                                                                 int& chainCount, VyrRawCollint& orientations,
                                                                 VyrRawCollint& chainSizes)
{
  chainCount = 0;
  orientations.RemoveAll();
  chainSizes.RemoveAll();
  const VyrPvqTopMathEvalToolKit* toolkit = manager ? manager->GetPolyEval() : nullptr;
  if (!manager || !toolkit || !manager->GetSupportDefinition())
    return E_FAIL;
  if (edges.Size() == 0)
    return E_INVALIDARG;
  if (edges.Size() == 1)
  {
    chainCount = 1;
    orientations.Append(1);
    chainSizes.Append(1);
    return S_OK;
  }

  // Incidence: each vertex with its edges, in the order met; equal vertices share their lists.
  struct Incidence
  {
    VyrVertex* vertex;
    std::vector<VyrEdge*> edges;
  };
  std::vector<Incidence> incidence;
  auto entryOf = [&incidence](const VyrVertex* vertex) -> Incidence* {
    for (Incidence& entry : incidence)
      if (entry.vertex == vertex)
        return &entry;
    return nullptr;
  };
  for (int i = 1; i <= edges.Size(); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(edges[i]);
    VyrVertex* ends[2] = {edge->GetVertex(0), edge->GetVertex(1)};
    if (!ends[0] || !ends[1])
      continue;
    for (VyrVertex* vertex : ends)
    {
      Incidence* entry = entryOf(vertex);
      if (!entry)
      {
        incidence.push_back({vertex, {}});
        entry = &incidence.back();
      }
      if (std::find(entry->edges.begin(), entry->edges.end(), edge) == entry->edges.end())
        entry->edges.push_back(edge);
    }
  }
  for (std::size_t a = 0; a < incidence.size(); ++a)
    for (std::size_t b = a + 1; b < incidence.size(); ++b)
      if (incidence[a].vertex->IsEqual(incidence[b].vertex))
        for (std::size_t from : {a, b})
        {
          Incidence& to = incidence[from == a ? b : a];
          for (VyrEdge* edge : incidence[from].edges)
            if (std::find(to.edges.begin(), to.edges.end(), edge) == to.edges.end())
              to.edges.push_back(edge);
        }
  auto degree = [&entryOf](const VyrVertex* vertex) {
    const Incidence* entry = entryOf(vertex);
    return entry ? static_cast<int>(entry->edges.size()) : 0;
  };

  // Open ends first, then branches, then loops.
  std::vector<VyrEdge*> starts;
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 1; i <= edges.Size(); ++i)
    {
      auto* edge = static_cast<VyrEdge*>(edges[i]);
      const int d0 = degree(edge->GetVertex(0));
      const int d1 = degree(edge->GetVertex(1));
      if (!edge->GetVertex(0) || !edge->GetVertex(1))
        continue;
      const bool take = pass == 0   ? (d0 == 1 || d1 == 1)
                        : pass == 1 ? ((d0 > 2 && d1 != 1) || (d1 > 2 && d0 != 1))
                                    : (d0 == 2 && d1 == 2);
      if (take)
        starts.push_back(edge);
    }

  std::vector<VyrEdge*> visited;
  auto isVisited = [&visited](const VyrEdge* edge) {
    return std::find(visited.begin(), visited.end(), edge) != visited.end();
  };
  VyrListPtrVyrCell ordered;
  for (VyrEdge* start : starts)
  {
    if (isVisited(start))
      continue;
    VyrVertex* first = start->GetVertex(0);
    VyrVertex* second = start->GetVertex(1);
    const bool forwards = degree(second) >= degree(first);
    VyrVertex* at = forwards ? second : first;
    visited.push_back(start);
    ordered.Append(start);
    orientations.Append(forwards ? 1 : -1);
    int size = 1;
    VyrEdge* current = start;
    for (;;)
    {
      const Incidence* entry = entryOf(at);
      if (!entry || entry->edges.size() <= 1)
        break;
      VyrEdge* next = nullptr;
      if (entry->edges.size() == 2)
        next = entry->edges[0] == current ? entry->edges[1] : entry->edges[0];
      else
      {
        const VyrMathVector here = EdgeTangentAt(toolkit, current, at);
        double best = kContinuationCosine;
        for (VyrEdge* candidate : entry->edges)
        {
          if (candidate == current)
            continue;
          const double cosine = std::fabs(here * EdgeTangentAt(toolkit, candidate, at));
          if (cosine > best)
          {
            best = cosine;
            next = candidate;
          }
        }
      }
      // A closed chain comes back to its start; a tail that ends in a loop comes back to an edge
      // it already holds. Either way the chain ends there.
      if (!next || isVisited(next))
        break;
      const bool entered = next->GetVertex(0) == at || next->GetVertex(0)->IsEqual(at);
      visited.push_back(next);
      ordered.Append(next);
      orientations.Append(entered ? 1 : -1);
      ++size;
      current = next;
      at = entered ? next->GetVertex(1) : next->GetVertex(0);
    }
    chainSizes.Append(size);
    ++chainCount;
  }
  edges = ordered;
  return S_OK;
}

int VyrQelTopOperCreateExtEdgesFromGuide::IsInProximity(VyrQelTessCurve* curve, VyrQelTessCurve* boundary,
                                                        double offset, double size, double scale,
                                                        VyrQelTessCurve*& facing, double& meanDistance)
{
  facing = nullptr;
  meanDistance = 0.0;
  if (!curve || !boundary)
    return E_INVALIDARG;
  const double lc = LengthOf(curve);
  const double lb = LengthOf(boundary);
  VyrMathVector foot;
  double s = 0.0;
  if (Closest(boundary, PointAt(curve, 0.5 * lc), foot, s) > offset)
    return 1;

  int k = VyrQelMath::ComputeNumberOfNode(lc, 0.5 * size) + 1;
  if (k <= 1)
    k = 3;
  const double d = lc / k;
  std::vector<double> abscissas(static_cast<std::size_t>(k + 1), 0.0);
  std::vector<VyrMathVector> feet(static_cast<std::size_t>(k + 1));
  double sum = 0.0;
  double projectedLength = 0.0;
  bool jump = false;
  for (int i = 0; i <= k; ++i)
  {
    const double distance = Closest(boundary, PointAt(curve, std::min(i * d, lc)), feet[static_cast<std::size_t>(i)],
                                    abscissas[static_cast<std::size_t>(i)]);
    if (distance > offset)
      return 1;
    sum += distance;
    if (i == 0)
      continue;
    const double gap = std::fabs(abscissas[static_cast<std::size_t>(i)] - abscissas[static_cast<std::size_t>(i - 1)]);
    if (gap <= kJumpRatio * d || lb - gap <= kJumpRatio * d)
      projectedLength += (feet[static_cast<std::size_t>(i)] - feet[static_cast<std::size_t>(i - 1)]).Norm();
    else
      jump = true;
  }
  if (lc > size && 2.0 * projectedLength < lc)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopOperCreateExtEdgesFromGuide::IsInProximity:Projection length too small, lengthp=%f, lengthc=%f\n",
        projectedLength, lc);
    return 1;
  }
  meanDistance = sum / (k + 1);

  // After a jump the end abscissas may have fallen on the wrong side of a closed boundary: each is
  // taken again one step from its inner neighbour, on the side nearer to the curve.
  if (jump)
  {
    struct Redo
    {
      int index;
      int neighbour;
      double along;
    };
    std::vector<Redo> redo;
    if (k > 5)
      redo = {{1, 2, d}, {0, 1, 0.0}, {k - 1, k - 2, lc - d}, {k, k - 1, lc}};
    else
      redo = {{0, 1, 0.0}, {k, k - 1, lc}};
    for (const Redo& r : redo)
    {
      const double a = abscissas[static_cast<std::size_t>(r.neighbour)];
      auto wrap = [lb](double value) { return value > lb ? value - lb : (value < 0.0 ? value + lb : value); };
      const double plus = wrap(a + d);
      const double minus = wrap(a - d);
      const VyrMathVector own = PointAt(curve, r.along);
      const double chosen = (PointAt(boundary, plus) - own).Norm() < (PointAt(boundary, minus) - own).Norm() ? plus
                                                                                                            : minus;
      double& value = abscissas[static_cast<std::size_t>(r.index)];
      if (std::fabs(value - chosen) > kNearCandidateRatio * d)
        value = chosen;
    }
  }

  // The facing portion of the boundary, between the first and the last abscissa.
  const double first = abscissas.front();
  const double last = abscissas.back();
  const double low = std::min(first, last);
  const double high = std::max(first, last);
  int inside = 0;
  int outside = 0;
  for (double a : abscissas)
  {
    if (a >= low && a <= high)
      ++inside;
    if (a <= low || a >= high)
      ++outside;
  }
  const bool wrapped =
      outside > inside || (outside == inside && std::fabs(lb - (high - low) - lc) <= std::fabs((high - low) - lc));
  std::vector<VyrMathVector> points;
  bool reverse = false;
  if (wrapped)
  {
    AppendPoints(boundary, high, lb, scale, points);
    AppendPoints(boundary, 0.0, low, scale, points);
    reverse = first < last;
  }
  else
  {
    AppendPoints(boundary, low, high, scale, points);
    reverse = first > last;
  }
  if (reverse)
    std::reverse(points.begin(), points.end());

  // Ends that turn away from the curve are trimmed.
  auto turnsAway = [&](const VyrMathVector& end, const VyrMathVector& inner) {
    const VyrMathVector middle = 0.5 * (end + inner);
    const VyrMathVector along = Unit(inner - end);
    VyrMathVector closest;
    double sc = 0.0;
    Closest(curve, middle, closest, sc);
    const VyrMathVector own = Unit(Tangent(curve, sc, kTangentWindow));
    const double angle = std::acos(std::min(std::fabs(along * own), 1.0)) * 180.0 / kPi;
    return angle >= kTrimAngle;
  };
  std::size_t from = 0;
  std::size_t to = points.size();
  while (to - from >= 2 && turnsAway(points[from], points[from + 1]))
    ++from;
  while (to - from >= 2 && turnsAway(points[to - 1], points[to - 2]))
    --to;
  if ((from > 0 || to < points.size()) && to - from >= 2)
    points = std::vector<VyrMathVector>(points.begin() + static_cast<std::ptrdiff_t>(from),
                                        points.begin() + static_cast<std::ptrdiff_t>(to));
  facing = CurveOf(points);
  return 0;
}

VyrQelTessSupport* VyrQelTopOperCreateExtEdgesFromGuide::CreateTemporarySupport(VyrQelPath* path, double size)
{
  if (!path)
    return nullptr;
  auto support = std::make_unique<VyrQelTessSupport>();
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  const HRESULT set = support->SetSupport(definition);
  definition->Release();
  if (FAILED(set))
    return nullptr;
  support->SetParameters(0.0, size * 0.01, size * 0.1, 0, size * 10.0, kPi / 2.0);
  return support.release();
}

// --- The split of the projected curves ----------------------------------------------------------

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildExternalCurves(VyrEdge* guide, double rangeStart,
                                                                  double rangeEnd, VyrQelArrayOfPtr& groups,
                                                                  int count, VyrEdge** cells,
                                                                  const int* orientations,
                                                                  const SplitSettings& settings,
                                                                  VyrQelTessSupport*& temporary)
{
  if (!settings.manager || !settings.support || !settings.chosen || !settings.working || !settings.supportPath ||
      !settings.otherPath)
    return E_INVALIDARG;
  if (settings.option2 == 1)
    return S_OK;
  if (groups.Size() == 0)
    return S_FALSE;

  // Which projected curve lies on the guide's side and which on the other.
  struct Place
  {
    int group = 0;
    int index = 0;
    VyrQelTessCurve* curve = nullptr;
  };
  Place guideSide;
  Place otherSide;
  for (int g = 1; g <= groups.Size(); ++g)
  {
    auto* group = static_cast<VyrQelArrayOfPtr*>(groups[g]);
    for (int i = 1; group && i <= group->Size(); ++i)
    {
      auto* curve = static_cast<VyrQelTessCurve*>((*group)[i]);
      if (!curve)
        continue;
      VyrMathVector foot;
      double s = 0.0;
      const double distance = Closest(settings.chosen, PointAt(curve, 0.5 * LengthOf(curve)), foot, s);
      (distance < settings.sideDistance && settings.ownSupport ? guideSide : otherSide) = Place{g, i, curve};
    }
  }

  bool makeOtherSide = false;
  bool makeGuideSide = false;
  if (settings.supportCount == 1)
  {
    if (!guideSide.curve || !otherSide.curve)
      return E_FAIL;
  }
  else if (settings.supportCount == 2)
  {
    if ((guideSide.curve != nullptr) == (otherSide.curve != nullptr))
      return E_FAIL;
    makeGuideSide = !guideSide.curve;
    makeOtherSide = !otherSide.curve;
  }
  else
  {
    makeGuideSide = !guideSide.curve;
    makeOtherSide = !otherSide.curve && !makeGuideSide;
  }

  VyrQelTessCurve* madeOther = nullptr;   // the other side made on a temporary support
  VyrQelTessCurve* madeGuide = nullptr;   // the guide side made on a temporary support
  VyrQelTessCurve* offsetCurve = nullptr;
  VyrQelTessCurve* projectedBoundary = nullptr;
  VyrQelTessCurve* offsets[2] = {nullptr, nullptr};
  int offsetCount = 0;
  bool offsetsBuilt = false;
  const VyrScopeExit release([&] {
    ReleaseCurve(madeOther);
    ReleaseCurve(madeGuide);
    ReleaseCurve(offsetCurve);
    ReleaseCurve(projectedBoundary);
    ReleaseCurve(offsets[0]);
    ReleaseCurve(offsets[1]);
  });
  const bool closed = settings.working->IsClose() != 0;
  auto markClosed = [closed](VyrQelTessCurve* curve) {
    if (closed && curve)
      curve->SetClose();
  };

  if (makeOtherSide)
  {
    temporary = CreateTemporarySupport(settings.otherPath, settings.size);
    if (guideSide.curve && temporary)
    {
      madeOther = ProjectOnce(temporary, guideSide.curve, settings.projectionTolerance, 0);
      if (!madeOther && settings.mode == 2)
        madeOther = ProjectOnce(temporary, guideSide.curve, settings.projectionTolerance, 2);
    }
    markClosed(guideSide.curve);
    markClosed(madeOther);
    ComputeBoundaryOffsetCurve(settings.support, guideSide.curve, temporary, madeOther, settings.supportCount,
                               settings.recordFlag, settings.tolerance, settings.option1,
                               settings.projectionTolerance, settings.secondReal, offsetCurve, projectedBoundary);
    markClosed(projectedBoundary);
  }
  else if (makeGuideSide)
  {
    if (!temporary)
      temporary = CreateTemporarySupport(settings.supportPath, settings.size);
    if (temporary)
      madeGuide = ProjectOnce(temporary, settings.chosen, settings.projectionTolerance, 0);
    markClosed(madeGuide);
    markClosed(otherSide.curve);
    ComputeBoundaryOffsetCurve(temporary, madeGuide, settings.support, otherSide.curve, settings.supportCount,
                               settings.recordFlag, settings.tolerance, settings.option1,
                               settings.projectionTolerance, settings.secondReal, offsetCurve, projectedBoundary);
    markClosed(projectedBoundary);
    BuildOffsetCurves(settings.manager, temporary, madeGuide, settings.support, projectedBoundary, settings.working,
                      settings.sideDistance, settings.recordFlag, settings.tolerance, settings.option2,
                      settings.option1, settings.projectionTolerance, settings.thirdReal, settings.secondReal,
                      offsets, offsetCount);
    offsetsBuilt = true;
    // Only the other side is rewritten below.
    ReleaseCurve(madeGuide);
    ReleaseCurve(offsetCurve);
  }
  else
  {
    markClosed(guideSide.curve);
    markClosed(otherSide.curve);
    ComputeBoundaryOffsetCurve(settings.support, guideSide.curve, settings.support, otherSide.curve,
                               settings.supportCount, settings.recordFlag, settings.tolerance, settings.option1,
                               settings.projectionTolerance, settings.secondReal, offsetCurve, projectedBoundary);
    markClosed(projectedBoundary);
    BuildOffsetCurves(settings.manager, settings.support, guideSide.curve, settings.support, projectedBoundary,
                      settings.working, settings.sideDistance, settings.recordFlag, settings.tolerance,
                      settings.option2, settings.option1, settings.projectionTolerance, settings.thirdReal,
                      settings.secondReal, offsets, offsetCount);
    offsetsBuilt = true;
  }

  auto cut = [&](VyrQelTessCurve* curve) {
    return ExtractGuidePortion(guide, rangeStart, rangeEnd, count, cells, orientations, curve);
  };
  auto groupOf = [&groups](const Place& place) { return static_cast<VyrQelArrayOfPtr*>(groups[place.group]); };

  // The guide side keeps the part that the guide covers, or its offset takes its place.
  if (guideSide.curve && !makeGuideSide)
  {
    VyrQelArrayOfPtr* group = groupOf(guideSide);
    VyrQelTessCurve* portion = cut(guideSide.curve);
    guideSide.curve->Release();
    (*group)[guideSide.index] = portion;
    if (VyrQelTessCurve* moved = offsetCurve ? cut(offsetCurve) : nullptr)
    {
      if (settings.option4 == 1)
      {
        if (portion)
          portion->Release();
        (*group)[guideSide.index] = moved;
      }
      else
        group->Append(moved);
    }
  }
  // The other side likewise, with the offsets of the boundary.
  if (otherSide.curve && offsetsBuilt)
  {
    VyrQelArrayOfPtr* group = groupOf(otherSide);
    if (offsetCount == 0)
    {
      otherSide.curve->Release();
      (*group)[otherSide.index] = nullptr;
    }
    else
    {
      VyrQelTessCurve* portion = cut(otherSide.curve);
      otherSide.curve->Release();
      (*group)[otherSide.index] = portion;
      for (int k = 0; k < offsetCount && k < 2; ++k)
      {
        VyrQelTessCurve* moved = offsets[k] ? cut(offsets[k]) : nullptr;
        if (!moved)
          continue;
        if (k == 0 && settings.option4 == 1)
        {
          if (portion)
            portion->Release();
          (*group)[otherSide.index] = moved;
        }
        else
          group->Append(moved);
      }
    }
  }

  // Places left empty go, so that the run meets no null curve; a group left with nothing fails.
  HRESULT result = S_OK;
  for (int g = 1; g <= groups.Size(); ++g)
  {
    auto* group = static_cast<VyrQelArrayOfPtr*>(groups[g]);
    if (!group)
      continue;
    for (int i = group->Size(); i >= 1; --i)
      if (!(*group)[i])
        group->RemovePosition(i);
    if (group->Size() == 0 && SUCCEEDED(result))
    {
      VyrQelError::ReportError("TopologyERR_0071", "VyrQelTopologyErrors", settings.manager->GetTopology(), 3);
      result = E_FAIL;
    }
  }
  return result;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeBoundaryOffsetCurve(
    VyrQelTessSupport* support, VyrQelTessCurve* curve, VyrQelTessSupport* otherSupport, VyrQelTessCurve* boundary,
    int supportCount, bool recordFlag, double tolerance, int kind, double projectionTolerance, double offset,
    VyrQelTessCurve*& offsetCurve, VyrQelTessCurve*& projectedBoundary)
{
  offsetCurve = nullptr;
  projectedBoundary = nullptr;
  if (!support || !curve || !otherSupport || !boundary)
    return E_INVALIDARG;
  double statistics[6];
  VYR_TRY(OffsetStatistics(support, curve, otherSupport, boundary, statistics));

  if ((kind == 1 || kind == 2) && statistics[3] >= kOffsetAngle && statistics[0] < offset)
  {
    const double length = LengthOf(curve);
    const VyrMathVector p = PointAt(curve, 0.5 * length);
    const VyrMathVector t = Tangent(curve, 0.5 * length, kTangentWindow);
    const VyrMathVector n = NormalAt(support, p);
    VyrMathVector q;
    double s = 0.0;
    Closest(boundary, p, q, s);
    const int side = ((t ^ n) * (q - p)) < 0.0 ? -1 : 1;

    VyrQelTessCurve* previous = nullptr;
    VyrQelTessCurve* previousProjected = nullptr;
    double previousMean = 0.0;
    VyrQelTessCurve* current = curve;
    VyrQelTessCurve* currentBoundary = boundary;
    bool stopped = false;
    for (int iteration = 0; iteration < 2; ++iteration)
    {
      unsigned char reported = 0;
      VyrQelTessCurve* moved = nullptr;
      VyrQelTessCurveServices::ComputeOffsetCurve(support, current, side, offset, currentBoundary, otherSupport,
                                                  iteration == 1 ? 1 : 0, reported, moved, recordFlag ? 1 : 0,
                                                  tolerance);
      VyrQelTessCurve* projected = nullptr;
      if (moved)
      {
        VyrQelArrayOfPtr solutions;
        VyrQelTopProjectCurve::Project(otherSupport, nullptr, nullptr, moved,
                                       projectionTolerance + (supportCount == 1 ? offset : 0.0), 0, solutions,
                                       supportCount == 1 ? 2 : 1, 0);
        projected = supportCount == 1 ? SingleCurve(solutions, 2) : nullptr;
        if (!projected)
          projected = SingleCurve(solutions, 1);
        ReleaseSolutions(solutions);
      }
      if (!moved || !projected)
      {
        // The offset reached so far stays; the boundary is the plain copy below.
        if (moved)
        {
          ReleaseCurve(previous);
          offsetCurve = moved;
        }
        else
          offsetCurve = previous;
        ReleaseCurve(previousProjected);
        previous = nullptr;
        stopped = true;
        break;
      }
      double reached[6];
      OffsetStatistics(support, moved, otherSupport, projected, reached);
      VyrQelTraceServices::_Print->TraPrint(
          "ComputeBoundaryOffsetCurve iter=%d: OffsetBoundary=%f, OffsetMin=%f, OffsetMax=%f, OffsetMean=%f, "
          "AngleMin=%f, AngleMax=%f, AngleMean=%f\n",
          iteration, offset, reached[0], reached[1], reached[2], reached[3], reached[4], reached[5]);
      const double miss = std::fabs(reached[2] - offset);
      if ((iteration == 0 && reported) || miss < kOffsetAccuracy)
      {
        ReleaseCurve(previous);
        ReleaseCurve(previousProjected);
        previous = moved;
        previousProjected = projected;
        break;
      }
      if (previous && miss > std::fabs(previousMean - offset))
      {
        moved->Release();
        projected->Release();
        double again[6];
        OffsetStatistics(support, previous, otherSupport, previousProjected, again);
        VyrQelTraceServices::_Print->TraPrint(
            "ComputeBoundaryOffsetCurve iter prev=%d: OffsetBoundary=%f, OffsetMin=%f, OffsetMax=%f, OffsetMean=%f, "
            "AngleMin=%f, AngleMax=%f, AngleMean=%f\n",
            iteration - 1, offset, again[0], again[1], again[2], again[3], again[4], again[5]);
        break;
      }
      ReleaseCurve(previous);
      ReleaseCurve(previousProjected);
      previous = moved;
      previousProjected = projected;
      previousMean = reached[2];
      current = moved;
      currentBoundary = projected;
    }
    if (!stopped)
    {
      offsetCurve = previous;
      projectedBoundary = previousProjected;
    }
  }
  if (!projectedBoundary)
    projectedBoundary = boundary->Clone();
  return S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetStatistics(
    VyrQelTessSupport* support, VyrQelTessCurve* curve, VyrQelTessSupport* otherSupport, VyrQelTessCurve* boundary,
    double& minOffset, double& maxOffset, double& meanOffset, double& minAngle, double& maxAngle, double& meanAngle)
{
  minOffset = minAngle = DBL_MAX;
  maxOffset = maxAngle = -DBL_MAX;
  meanOffset = meanAngle = 0.0;
  if (!support || !curve || !otherSupport || !boundary)
    return E_INVALIDARG;
  double statistics[6];
  VYR_TRY(OffsetStatistics(support, curve, otherSupport, boundary, statistics));
  minOffset = statistics[0];
  maxOffset = statistics[1];
  meanOffset = statistics[2];
  minAngle = statistics[3];
  maxAngle = statistics[4];
  meanAngle = statistics[5];
  return S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildOffsetCurves(
    VyrQelTopManager* manager, VyrQelTessSupport* supportA, VyrQelTessCurve* curve, VyrQelTessSupport* supportB,
    VyrQelTessCurve* boundary, VyrQelTessCurve* working, double sideDistance, bool recordFlag, double tolerance,
    int mode, int kind, double projectionTolerance, double offset, double /*unused*/, VyrQelTessCurve* offsets[2],
    int& count)
{
  count = 0;
  offsets[0] = offsets[1] = nullptr;
  if (!manager || !supportA || !curve || !supportB || !boundary)
    return E_INVALIDARG;
  double statistics[6];
  const HRESULT measured = OffsetStatistics(supportA, curve, supportB, boundary, statistics);
  if (FAILED(measured))
    return measured;
  const double smallestAngle = statistics[3];

  std::vector<int> sides;  // 0 stands for a copy of the boundary
  if ((kind == 1 || kind == 2) && smallestAngle >= kOffsetAngle)
  {
    if (mode == 3)
      sides = {1, -1};
    else if (mode == 2)
    {
      int side = 0;
      if (SUCCEEDED(ComputeOffsetSideFromCurves(manager, supportB, curve, boundary, working, sideDistance, side)) &&
          side != 0)
        sides = {offset > 0.0 ? side : 0};
    }
  }
  else if (((kind == 1 || kind == 2) && smallestAngle < kOffsetAngle) || kind == 3)
  {
    if (mode == 2 || mode == 3)
    {
      int side = 0;
      if (SUCCEEDED(ComputeOffsetSideFromSupport(supportA, curve, supportB, boundary, offset, side)) && side != 0)
        sides = {side};
    }
  }

  for (int side : sides)
  {
    VyrQelTessCurve* moved = nullptr;
    if (side == 0)
      moved = boundary->Clone();
    else
    {
      unsigned char reported = 0;
      VyrQelTessCurveServices::ComputeOffsetCurve(supportB, boundary, side, offset, nullptr, nullptr, 0, reported,
                                                  moved, recordFlag ? 1 : 0, tolerance);
    }
    if (!moved)
      continue;
    VyrQelArrayOfPtr solutions;
    VyrQelTopProjectCurve::Project(supportB, nullptr, nullptr, moved, projectionTolerance, 0, solutions, 1, 0);
    if (VyrQelTessCurve* projected = SingleCurve(solutions, 1); projected && count < 2)
      offsets[count++] = projected;
    else if (projected)
      projected->Release();
    ReleaseSolutions(solutions);
    moved->Release();
  }
  return measured;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetSideFromCurves(VyrQelTopManager* manager,
                                                                          VyrQelTessSupport* support,
                                                                          VyrQelTessCurve* curveA,
                                                                          VyrQelTessCurve* reference,
                                                                          VyrQelTessCurve* curveB, double distance,
                                                                          int& side)
{
  side = 0;
  if (!manager || !support || !curveA || !reference || !curveB)
    return E_INVALIDARG;
  const double length = LengthOf(reference);
  const VyrMathVector p = PointAt(reference, 0.5 * length);
  const VyrMathVector n = NormalAt(support, p);
  const VyrMathVector t = Tangent(reference, 0.5 * length, kTangentWindow);
  const VyrMathVector across = n ^ t;
  if (t.Norm() < DBL_EPSILON || across.Norm() < DBL_EPSILON)
    return E_FAIL;
  const VyrMathVector w = Unit(across);
  VyrMathVector onA;
  VyrMathVector onB;
  double s = 0.0;
  Closest(curveA, p, onA, s);
  Closest(curveB, p, onB, s);
  const VyrMathVector d = onB - onA;
  if (d.Norm() < kSideSeparationRatio * distance)
  {
    VyrQelError::ReportError("TopologyERR_0068", "VyrQelTopologyErrors", manager->GetTopology(), 3);
    return E_FAIL;
  }
  side = Unit(d) * w > 0.0 ? 1 : -1;
  return S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetSideFromSupport(VyrQelTessSupport* supportA,
                                                                           VyrQelTessCurve* curve,
                                                                           VyrQelTessSupport* supportB,
                                                                           VyrQelTessCurve* reference, double distance,
                                                                           int& side)
{
  side = 0;
  if (!supportA || !curve || !supportB || !reference)
    return E_INVALIDARG;
  const double length = LengthOf(reference);
  const VyrMathVector p = PointAt(reference, 0.5 * length);
  const VyrMathVector n = NormalAt(supportB, p);
  const VyrMathVector t = Tangent(reference, 0.5 * length, kTangentWindow);
  const VyrMathVector w1 = n ^ t;
  VyrMathVector q;
  double s = 0.0;
  Closest(curve, p, q, s);
  VyrQel2DPointOnSupport located;
  const VyrMathVector n2 = NormalAt(supportA, q, &located);
  const VyrMathVector w2 = n2 ^ t;
  if (t.Norm() < DBL_EPSILON || w1.Norm() < DBL_EPSILON || w2.Norm() < DBL_EPSILON)
    return E_FAIL;
  const VyrMathVector u1 = Unit(w1);
  const VyrMathVector u2 = Unit(w2);
  double moves[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k)
  {
    VyrQel2DPointOnSupport moved(located);
    const VyrMathVector direction = k == 0 ? u2 : -1.0 * u2;
    const double vector[3] = {direction[0], direction[1], direction[2]};
    moved.Displace(vector, 0.5 * distance, nullptr, VyrQelPointOnSupport::DistanceMode(1));
    double xyz[3];
    moved.GetGlobalCoordinates(xyz);
    moves[k] = (Vec(xyz) - q).Norm();
  }
  const VyrMathVector u = moves[0] > moves[1] ? u2 : -1.0 * u2;
  side = u * u1 < 0.0 ? 1 : -1;
  return S_OK;
}

VyrQelTessCurve* VyrQelTopOperCreateExtEdgesFromGuide::ExtractGuidePortion(VyrEdge* guide, double rangeStart,
                                                                           double rangeEnd, int count,
                                                                           VyrEdge** cells, const int* orientations,
                                                                           VyrQelTessCurve* curve)
{
  if (!curve || !guide || rangeStart >= rangeEnd)
    return nullptr;
  VyrQelTessCurve* portion = nullptr;
  const double length = LengthOf(curve);
  if (rangeStart == 0.0 && rangeEnd == 1.0)
    portion = curve->Clone();
  else
    curve->Split(rangeStart == 0.0 ? 0.0 : rangeStart * length, rangeEnd == 1.0 ? length : std::min(rangeEnd * length, length),
                 portion);
  const int k = IndexOf(guide, count, cells);
  if (portion && k >= 0 && orientations && orientations[k] < 1)
  {
    VyrQelTessCurve* reversed = Reversed(portion);
    portion->Release();
    portion = reversed;
  }
  return portion;
}

// --- Record --------------------------------------------------------------------------------------

void VyrQelTopOperCreateExtEdgesFromGuide::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_Identifier);
  StreamUnsignedInt(&_ShapeTag);
  StreamUnsignedInt(&_EdgeTag);
  StreamDouble(&_ProjectionTolerance);
  const short option = static_cast<short>(_ProjectionOption);
  StreamShort(&option);
  const int supports = std::clamp(_SupportCount, 0, 2);
  StreamInt(&supports);
  for (int i = 0; i < supports; ++i)
    StreamUnsignedInt(&_SupportShapeTags[i]);
  for (int i = 0; i < supports; ++i)
    StreamUnsignedInt(&_SupportBodyTags[i]);
  StreamDouble(&_Offset);
  StreamInt(&_Options[1]);
  StreamInt(&_Options[2]);
  StreamInt(&_Options[3]);
  StreamDouble(&_SecondReal);
  StreamDouble(&_ThirdReal);
  const int cells = _WireCells.Size();
  StreamInt(&cells);
  for (int i = 1; i <= cells; ++i)
  {
    const int tag = i <= _WireCellTags.Size() ? _WireCellTags[i] : 0;
    const int shape = i <= _WireCellShapeTags.Size() ? _WireCellShapeTags[i] : 0;
    const int integer = i <= _WireCellIntegers.Size() ? _WireCellIntegers[i] : 0;
    StreamInt(&tag);
    StreamInt(&shape);
    StreamInt(&integer);
  }
  StreamInt(&_Options[0]);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s ID%9u TagShape%9u TagEdge%9u\n", IsA(),
                                         static_cast<unsigned>(_Identifier), _ShapeTag, _EdgeTag);
  for (VyrQelTopologicalObject* object : GetCreatedEdges())
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetVertices(first, second);
    if (first && second)
      VyrQelTraceServices::_MshRef->TraPrint("         ExtVt1%9u ExtVt2%9u ExtEd%9u, \n", first->GetTag(),
                                             second->GetTag(), object->GetTag());
  }
  VyrQelTraceServices::_MshRef->TraPrint("          MaxOp%9u\n", GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::UnStream()
{
  UnStreamOperatorVersion(4);
  const int version = GetRecordVersion();
  const int identifier = UnStreamInt();
  if (identifier == 0)
    return E_FAIL;
  const std::uint32_t shapeTag = UnStreamUnsignedInt();
  const std::uint32_t edgeTag = UnStreamUnsignedInt();
  if (edgeTag == 0)
    return E_FAIL;
  const double tolerance = UnStreamDouble();
  const int option = UnStreamShort();
  int supports = 0;
  // Two tags a support: the count is bounded by what the record holds, and at most two are kept.
  UnStreamCount(2 * sizeof(std::uint32_t), supports);
  std::vector<std::uint32_t> shapeTags;
  std::vector<std::uint32_t> bodyTags;
  for (int i = 0; i < supports; ++i)
    shapeTags.push_back(UnStreamUnsignedInt());
  for (int i = 0; i < supports; ++i)
    bodyTags.push_back(UnStreamUnsignedInt());
  VyrQelTopConstructData construct;
  construct.firstReal = UnStreamDouble();

  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  VyrQelTopBodyTable* bodies = store ? store->GetBodyTable() : nullptr;
  std::vector<VyrBaseUnknown*> held;
  const VyrScopeExit releaseHeld([&held] {
    for (VyrBaseUnknown* object : held)
      object->Release();
  });
  auto find = [&](std::uint32_t bodyTag, std::uint32_t cellTag, const char* kind, VyrCell*& cell,
                  VyrQelPath*& path) {
    cell = nullptr;
    path = nullptr;
    const HRESULT found = bodies ? bodies->FindCell(identifier, bodyTag, cellTag, cell, path) : E_FAIL;
    if (cell)
      held.push_back(cell);
    if (path)
      held.push_back(path);
    return SUCCEEDED(found) && cell && path && cell->IsAKindOf(kind);
  };

  VyrCell* guide = nullptr;
  VyrQelPath* guidePath = nullptr;
  if (!find(shapeTag, edgeTag, "VyrEdge", guide, guidePath))
  {
    VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrEdge From Card %d Tag %d, vyrEdge %p support %p\n",
                                          identifier, static_cast<int>(edgeTag), static_cast<void*>(guide),
                                          static_cast<void*>(guidePath));
    return E_UNEXPECTED;
  }
  construct.supportCount = supports;
  for (int i = 0; i < supports; ++i)
  {
    VyrCell* body = nullptr;
    VyrQelPath* path = nullptr;
    if (!find(shapeTags[static_cast<std::size_t>(i)], bodyTags[static_cast<std::size_t>(i)], "VyrBody", body, path))
    {
      VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrBody From Card %d Tag %u, vyrBody %p support %p\n",
                                            identifier, bodyTags[static_cast<std::size_t>(i)], static_cast<void*>(body),
                                            static_cast<void*>(path));
      return E_UNEXPECTED;
    }
    if (i < 2)
    {
      construct.supportPaths[i] = path;
      construct.supportShapeTags[i] = static_cast<int>(shapeTags[static_cast<std::size_t>(i)]);
    }
  }

  if (version >= kFirstRecordWithOption2)
    construct.options[1] = UnStreamInt();
  if (version >= kFirstRecordWithOptions)
  {
    construct.options[2] = UnStreamInt();
    construct.options[3] = UnStreamInt();
    construct.secondReal = UnStreamDouble();
    construct.thirdReal = UnStreamDouble();
  }
  VyrQelTopWireData wire;
  if (version >= kFirstRecordWithWire)
  {
    int cells = 0;
    // Three integers a cell: the count is bounded by what the record holds.
    UnStreamCount(3 * sizeof(std::int32_t), cells);
    for (int i = 0; i < cells; ++i)
    {
      const std::uint32_t cellTag = UnStreamUnsignedInt();
      const int cellShape = UnStreamInt();
      const int integer = UnStreamInt();
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      if (!find(static_cast<std::uint32_t>(cellShape), cellTag, "VyrEdge", cell, path))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "Impossible de retrouver VyrEdge From Card %d Tag %d, vyrEdge %p support %p\n", identifier,
            static_cast<int>(cellTag), static_cast<void*>(cell), static_cast<void*>(path));
        return E_UNEXPECTED;
      }
      wire.cells.Append(cell);
      wire.cellPaths.Append(path);
      wire.cellShapeTags.Append(cellShape);
      wire.cellIntegers.Append(integer);
    }
    wire.cellCount = wire.cells.Size();
  }
  if (version >= kFirstRecordWithOption1)
    construct.options[0] = UnStreamInt();

  SetInputs(static_cast<VyrEdge*>(guide), guidePath, tolerance, identifier, shapeTag, option, construct, wire);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream   %-40s ID%9u TagShape%9u TagEdge%9u MaxOp%9u \n", IsA(),
                                         static_cast<unsigned>(identifier), shapeTag, edgeTag, GetMaxStreamNumber());
  return S_OK;
}

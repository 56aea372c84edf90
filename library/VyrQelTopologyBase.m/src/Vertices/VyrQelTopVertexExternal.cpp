// The external vertex: an outside CAD vertex (or the end of an outside CAD edge) kept in the topology,
// and where on the topology it lies: on a vertex, on an edge with a point on it, or on a face.
#include "VyrQelTopVertexExternal.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

VYR_DEFINE_CLASS(VyrQelTopVertexExternal, VyrQelTopVertex);
VYR_DEFINE_POOL(VyrQelTopVertexExternal);

namespace
{
constexpr int kExtraSize = 32;  // the kind's own fields, as SizeOf counts them
constexpr int kFlagBitOfStatus = 21;  // the creation flag bit that gives the status bit 0x200000
constexpr std::uint32_t kFlaggedStatus = 0x200000;
constexpr double kFarthest = 1e50;
constexpr double kSameDirection = 0.9999;
constexpr double kSharpAngle = 45.0 * std::numbers::pi / 180.0;  // between the faces of an edge, in radians
constexpr double kAlignedCosine = 0.966;
constexpr int kAlignSteps = 15;
constexpr double kSmallestShift = 1e-6;
constexpr int kVertexDimension = 0;
constexpr int kEdgeDimension = 1;
constexpr int kDomainContourDimension = 4;
constexpr int kActiveExternalEdges = 3;

double Distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double Norm(const double* a) { return std::sqrt(Dot(a, a)); }

bool Normalise(double* v)
{
  const double n = Norm(v);
  if (n <= 0.0)
    return false;
  for (int k = 0; k < 3; ++k)
    v[k] /= n;
  return true;
}

bool IsCadVertex(const VyrCell* cell) { return cell && cell->GetDimension() == 0; }

int DimensionOf(const VyrQelTopologicalObject* object) { return static_cast<int>(object->GetDimension()); }

// The nearest Active and External edge with a curve to point: the edge, and the closest point on it.
VyrQelTopEdge* NearestEdge(const VyrQelTopManager& manager, const double point[3], double closest[3])
{
  VyrQelTopEdge* nearest = nullptr;
  double best = kFarthest;
  for (auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge()); edge; edge = edge->GetNext())
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve || !edge->IsActive() || !edge->IsExternal())
      continue;
    double onCurve[3];
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(point, onCurve, abscissa, distance);
    if (distance < best)
    {
      best = distance;
      nearest = edge;
      std::copy(onCurve, onCurve + 3, closest);
    }
  }
  return nearest;
}

// The end vertex of edge within tolerance of point, the nearer one first; null when neither.
VyrQelTopVertex* SnappedEnd(const VyrQelTopEdge& edge, const double point[3], double tolerance)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge.GetCurrentVertices(a, b);
  if (!a || !b)
    return nullptr;
  double xa[3];
  double xb[3];
  a->GetCoor(xa);
  b->GetCoor(xb);
  const double da = Distance(point, xa);
  const double db = Distance(point, xb);
  if (db > da && da < tolerance)
    return a;
  if (da >= db && db < tolerance)
    return b;
  return nullptr;
}
}  // namespace

VyrQelTopVertexExternal::VyrQelTopVertexExternal(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus)
  : VyrQelTopVertex(next, manager, initialStatus)
{
}

VyrQelTopVertexExternal::~VyrQelTopVertexExternal()
{
  VyrQelTopManager* manager = GetTopManager();
  if (IsCadVertex(_Cell) && manager)
  {
    VyrQelTopVertex* holder = nullptr;
    if (_Cell->GetAttributeValue(manager->GetKeyForGeomAttribute(), holder))
      _Cell->RemoveAttribute(manager->GetKeyForGeomAttribute());
  }
  if (_Path)
    _Path->Release();
  _Path = nullptr;
  if (_Cell)
    _Cell->Release();
  _Cell = nullptr;
  _SavedExplicitVertex = nullptr;
  SetStatus(0);
}

HRESULT VyrQelTopVertexExternal::Init(int flags, int, VyrQelPath* path, VyrCell* cell, double tolerance,
                                      int externalNumber)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return E_FAIL;
  _Path = path;
  _Cell = cell;
  _ExternalNumber = static_cast<std::uint32_t>(externalNumber);
  if (_Cell)
    _Cell->AddRef();
  if (_Path)
    _Path->AddRef();
  ComputeCoor(tolerance);
  if (manager->GetStep() != 10)
    ComputeTessCoor(tolerance, 0);
  if (flags & (1 << kFlagBitOfStatus))
    SetStatus(GetStatus() | static_cast<int>(kFlaggedStatus));
  if (IsCadVertex(_Cell))
  {
    const int key = manager->GetKeyForGeomAttribute();
    _Cell->RemoveAttribute(key);
    _Cell->SetAttributeValue(key, static_cast<VyrQelTopVertex*>(this));
  }
  return S_OK;
}

void VyrQelTopVertexExternal::SetPosition(const VyrQel2DPointOnSupport& point) { *GetPointOnSupport() = point; }

// -- Kind answers --------------------------------------------------------------------------------------------

bool VyrQelTopVertexExternal::IsVertexType(int kind) const
{
  return kind == static_cast<int>(VyrQelTopVertexKind::External);
}

VyrVertex* VyrQelTopVertexExternal::GetVyrVertex() const
{
  return IsCadVertex(_Cell) ? static_cast<VyrVertex*>(_Cell) : nullptr;
}

HRESULT VyrQelTopVertexExternal::GetLinkedCell(VyrCell*& cell, VyrQelPath*& path) const
{
  cell = _Cell;
  path = GetSupport();
  return S_OK;
}

VyrQelTopVertex* VyrQelTopVertexExternal::GetExplicitationVertex() const { return nullptr; }

HRESULT VyrQelTopVertexExternal::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  VyrQelPath* path = GetSupport();
  if (!IsCadVertex(_Cell))
    return S_OK;
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i] == _Cell && i <= paths.Size() && paths[i] && path && paths[i]->IsEqual(path))
      return S_OK;
  paths.Append(path);
  cells.Append(_Cell);
  return S_OK;
}

int VyrQelTopVertexExternal::IsExplicit() const { return GetHChild() ? 1 : 0; }

void VyrQelTopVertexExternal::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopVertex::SizeOf(allocated, used);
  allocated += kExtraSize;
  used += kExtraSize;
}

void VyrQelTopVertexExternal::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin VertexExternal dump ***********\n");
  VyrQelTopVertex::Dump();
  print.TraPrint(" VyrCell %u, explicit vertex %u\n", _Cell ? _Cell->GetPersistentTag() : 0u,
                 GetHChild() ? GetHChild()->GetTag() : 0u);
  print.TraPrint(" ******* End   VertexExternal dump ***********\n");
}

// -- Coordinates ---------------------------------------------------------------------------------------------

void VyrQelTopVertexExternal::ComputeCoor(double tolerance)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return;
  if (!manager->GetFirstFace())
  {
    double xyz[3];
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* edge = nullptr;
    LocateOnTopology(0.0, xyz, vertex, edge);
    if (edge)
      GetPointOnSupport()->SetCoordinates(xyz);
    return;
  }
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support || !IsCadVertex(_Cell))
    return;
  std::unique_ptr<VyrQel2DPointOnSupport> projected(support->Project(_Path, static_cast<VyrVertex*>(_Cell), tolerance));
  if (!projected)
    return;
  double xyz[3];
  projected->GetCoordinates(xyz);
  GetPointOnSupport()->SetCoordinates(xyz);
}

void VyrQelTopVertexExternal::ComputeTessCoor(double tolerance, int)
{
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support || !manager->GetFirstFace() || !IsCadVertex(_Cell))
    return;
  std::unique_ptr<VyrQel2DPointOnSupport> projected(support->Project(_Path, static_cast<VyrVertex*>(_Cell), tolerance));
  if (projected)
    GetPointOnSupport()->CopyLocation(projected.get(), 1);
}

// -- Undo and redo -------------------------------------------------------------------------------------------

HRESULT VyrQelTopVertexExternal::Suppress()
{
  _SavedExplicitVertex = GetHChild();
  if (_SavedExplicitVertex)
    if (VyrQelListOfTopologicalObject* links = _SavedExplicitVertex->GetExternalLink())
    {
      const int position = VyrQelTopLists::Find(links, this);
      if (position >= 0)
        VyrQelTopLists::RemoveAt(*links, position);
    }
  SetHChild(nullptr);
  return VyrQelTopVertex::Suppress();
}

HRESULT VyrQelTopVertexExternal::Restore()
{
  if (GetHChild())
    return E_FAIL;
  SetHChild(_SavedExplicitVertex);
  if (_SavedExplicitVertex)
    if (VyrQelListOfTopologicalObject* links = _SavedExplicitVertex->GetExternalLink())
      VyrQelTopLists::Append(*links, this);
  return VyrQelTopVertex::Restore();
}

// -- Location ------------------------------------------------------------------------------------------------

int VyrQelTopVertexExternal::GetGeometricDegree() const
{
  VyrQelListOfTopologicalObject edges(1);
  GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  std::vector<std::array<double, 3>> directions;
  int count = 0;
  for (VyrQelTopologicalObject* object : edges)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (!edge)
      continue;
    edge->GetVertices(start, end);
    if (!start || !end)
      continue;
    double t[3] = {0.0, 0.0, 0.0};
    if (FAILED(edge->GetTangentOnTess(this, t, -1.0, 0)))
      t[0] = t[1] = t[2] = 0.0;
    if (end == this)
      for (double& c : t)
        c = -c;
    bool known = false;
    for (const auto& d : directions)
      known = known || Dot(t, d.data()) > kSameDirection;
    if (known)
      continue;
    directions.push_back({t[0], t[1], t[2]});
    ++count;
  }
  return count;
}

void VyrQelTopVertexExternal::LocateOnTopology(double tolerance, double coordinates[3], VyrQelTopVertex*& vertex,
                                               VyrQelTopEdge*& edge)
{
  vertex = nullptr;
  edge = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || manager->GetFirstFace())
  {
    VyrQelTopologicalObject* object = nullptr;
    LocateOnFace(tolerance, nullptr, coordinates, nullptr, object, 0);
    if (object && DimensionOf(object) == kVertexDimension)
      vertex = static_cast<VyrQelTopVertex*>(object);
    else if (object && DimensionOf(object) == kEdgeDimension)
      edge = static_cast<VyrQelTopEdge*>(object);
    return;
  }
  if (!_Cell || !_Path)
    return;
  if (!IsCadVertex(_Cell))
  {
    VYR_QEL_LOG_ERROR("\"Invalid VyrVertex\"", E_FAIL);
    return;
  }
  double point[3];
  if (FAILED(manager->GetVertexCoordinates(static_cast<VyrVertex*>(_Cell), _Path, point)))
    return;
  edge = NearestEdge(*manager, point, coordinates);
  if (edge)
    vertex = SnappedEnd(*edge, coordinates, tolerance);
}

HRESULT VyrQelTopVertexExternal::LocateOnEdge(double tolerance, VyrQelTopEdge* hintEdge, double coordinates[3],
                                              VyrQelTopologicalObject*& object)
{
  object = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || manager->GetFirstFace() || !IsCadVertex(_Cell) || !_Path)
    return E_FAIL;
  double point[3];
  manager->GetVertexCoordinates(static_cast<VyrVertex*>(_Cell), _Path, point);
  object = hintEdge;
  if (!hintEdge)
    object = NearestEdge(*manager, point, coordinates);
  if (!object)
    return E_FAIL;
  if (DimensionOf(object) != kEdgeDimension)
    return S_OK;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  if (!a || !b)
    return S_OK;
  if (VyrQelTopVertex* snapped = SnappedEnd(*edge, coordinates, tolerance))
  {
    object = snapped;
    snapped->GetCoor(coordinates);
  }
  return S_OK;
}

void VyrQelTopVertexExternal::AlignOnPreviousEdge(VyrQelTopEdge* previousEdge, VyrQelTopEdge* edge,
                                                  double* maximumDistance, double coordinates[3], double* abscissa,
                                                  double* distance)
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!previousEdge || !curve || !specifications || !maximumDistance || !abscissa || !distance)
    return;
  const double length = edge->GetLengthOnTess();
  const double ratio = length > 0.0 ? std::clamp(*abscissa / length, 0.0, 1.0) : 0.0;
  VyrQelTopVertex* proposed = nullptr;
  if (VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, ratio, specifications->GetMaxSize() * 0.005, proposed) != 0)
    return;
  double t[3];
  if (FAILED(previousEdge->GetTangentOnTess(this, t, -1.0, 0)))
    return;
  double p[3];
  GetPointOnSupport()->GetCoordinates(p);
  const double d = Distance(coordinates, p);
  if (d < kSmallestShift)
    return;
  const double toX[3] = {(coordinates[0] - p[0]) / d, (coordinates[1] - p[1]) / d, (coordinates[2] - p[2]) / d};
  double cosine = std::fabs(Dot(toX, t));
  if (cosine > kAlignedCosine)
    return;
  const double step = d * 0.1;
  auto walk = [&](double direction) {
    bool moved = false;
    for (int i = 0; i < kAlignSteps; ++i)
    {
      const double next = *abscissa + direction * step;
      double x[3];
      int segment = 0;
      curve->GetCoorOnTess(next, segment, x);
      const double dx = Distance(x, p);
      if (dx >= *maximumDistance || dx <= 0.0)
        break;
      const double u[3] = {(x[0] - p[0]) / dx, (x[1] - p[1]) / dx, (x[2] - p[2]) / dx};
      const double c = Dot(u, t);
      if (!(c > cosine))
        break;
      *abscissa = next;
      *distance = dx;
      std::copy(x, x + 3, coordinates);
      cosine = c;
      moved = true;
    }
    return moved;
  };
  if (!walk(1.0))
    walk(-1.0);
}

namespace
{
// The values that the location on a face derives from the tolerance and the topology's size.
struct Scales
{
  Scales(double tolerance, const VyrQelTopGlobalSpecifications& specifications)
  {
    const double size = specifications.GetMaxSize();
    eps = specifications.GetScaleFactor() * 1e-6;
    t01 = tolerance * 0.1;
    t002 = t01 * 0.2;
    t10 = tolerance * 10.0;
    s15 = std::min(size * 0.015, tolerance);
    s01 = size * 0.01;
    s002 = size * 0.002;
    large = size > 200.0;
  }
  double eps, t01, t002, t10, s15, s01, s002;
  bool large;
};

// The candidates of the location: the edges of the domains around the face (or of the hint), and the
// isolated vertices of the face's domains near the point.
void GatherCandidates(VyrQelTopManager& manager, const VyrQelTopVertexExternal& vertex, VyrQelTopFace& face,
                      VyrQelTopEdge* hintEdge, const double point[3], double t10,
                      VyrQelListOfTopologicalObject& candidates)
{
  const bool notFromEdge = vertex.HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) != 0;
  auto takeOnce = [&](VyrQelTopologicalObject* edge) {
    if (edge && !edge->HasCurrentKey())
    {
      edge->SetCurrentKey();
      VyrQelTopLists::Append(candidates, edge);
    }
  };
  if (hintEdge)
  {
    manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
    VyrQelListOfTopologicalObject current(0);
    hintEdge->GetCurrentEdges(0, current, nullptr);
    for (VyrQelTopologicalObject* edge : current)
      takeOnce(edge);
    for (VyrQelTopologicalObject* edge : candidates)
      edge->SetNotCurrentKey();
    manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return;
  }

  manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
  manager.SetKeyReserved(VyrQelTopologicalDimension::Domain);
  std::vector<VyrQelTopologicalObject*> marked;
  VyrQelListOfTopologicalObject domains(0);
  if (std::unique_ptr<VyrQelTopBoundaryIterator> boundary{face.CreateTopBoundaryIterator(0)})
    while (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr))
    {
      VyrQelListOfTopologicalObject current(0);
      static_cast<VyrQelTopEdge*>(object)->GetCurrentEdges(0, current, nullptr);
      for (VyrQelTopologicalObject* currentObject : current)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(currentObject);
        if (!edge || edge->HasCurrentKey())
          continue;
        edge->SetCurrentKey();
        marked.push_back(edge);
        VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
        while (VyrQelTopEdgeUse* use = uses.Next())
        {
          VyrQelTopDomain* domain = use->GetContour() ? use->GetContour()->GetDomain() : nullptr;
          if (domain && domain->IsActive() && !domain->HasCurrentKey())
          {
            domain->SetCurrentKey();
            marked.push_back(domain);
            VyrQelTopLists::Append(domains, domain);
          }
        }
      }
    }
  for (VyrQelTopologicalObject* object : marked)
    object->SetNotCurrentKey();
  manager.SetKeyReleased(VyrQelTopologicalDimension::Domain);
  manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);

  manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
  for (VyrQelTopologicalObject* object : domains)
  {
    const auto* domain = static_cast<VyrQelTopDomain*>(object);
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (!parent)
        continue;
      if (DimensionOf(parent) == kVertexDimension)
        break;
      if (DimensionOf(parent) != kDomainContourDimension)
        continue;
      const auto* contour = static_cast<VyrQelTopDomainContour*>(parent);
      for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(k);
        if (edge && edge->IsExternal() && (edge->IsActive() || !notFromEdge))
          takeOnce(edge);
      }
    }
  }
  for (VyrQelTopologicalObject* edge : candidates)
    edge->SetNotCurrentKey();
  manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);

  for (int d = 0; d < face.GetNumberOfDomain(); ++d)
  {
    const VyrQelTopDomain* domain = face.GetIemeDomain(d);
    if (!domain || !domain->IsActive())
      continue;
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      auto* parent = domain->GetParentAt(i);
      if (!parent || DimensionOf(parent) != kVertexDimension)
        continue;
      auto* isolated = static_cast<VyrQelTopVertex*>(parent);
      VyrQelTopVertex* taken = isolated->IsExternal() ? isolated : isolated->GetCurrentVertex();
      double xyz[3];
      taken->GetCoor(xyz);
      if (std::fabs(xyz[0] - point[0]) <= t10 && std::fabs(xyz[1] - point[1]) <= t10 &&
          std::fabs(xyz[2] - point[2]) <= t10)
        VyrQelTopLists::Append(candidates, taken);
    }
  }
}
}  // namespace

HRESULT VyrQelTopVertexExternal::LocateOnFace(double tolerance, VyrQelTopEdge* hintEdge, double coordinates[3],
                                              VyrQelTopEdge* previousEdge, VyrQelTopologicalObject*& object,
                                              unsigned char alignOnPreviousEdge)
{
  object = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !_Cell || !_Path || !specifications)
    return E_UNEXPECTED;
  auto* ownerFace = static_cast<VyrQelTopFace*>(GetPointOnSupport()->GetOwner());
  if (!ownerFace)
    return E_FAIL;
  const Scales scale(tolerance, *specifications);
  double p[3];
  GetCoor(p);
  const int degree = GetGeometricDegree();
  const bool notFromEdge = HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) != 0;

  // The other end of the previous edge, and the vertex that stands for it now.
  VyrQelTopVertex* previousOther = nullptr;
  VyrQelTopVertex* previousCurrent = nullptr;
  if (previousEdge && previousEdge->GetLengthOnTess() > scale.t002)
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    previousEdge->GetVertices(ends[0], ends[1]);
    if (ends[0] && ends[1])
      for (VyrQelTopVertex* end : ends)
        if (end && end != this)
        {
          previousOther = end;
          if (end->GetCurrentVertex() != end)
            previousCurrent = end->GetCurrentVertex();
        }
  }

  VyrQelListOfTopologicalObject candidates(0);
  GatherCandidates(*manager, *this, *ownerFace, hintEdge, p, scale.t10, candidates);

  // The nearest vertex and edge.
  VyrQelTopVertex* bestV = nullptr;
  double dV = scale.t10;
  VyrQelTopEdge* bestE = nullptr;
  double dE = scale.t10;
  double q[3] = {p[0], p[1], p[2]};
  double a = 0.0;
  for (VyrQelTopologicalObject* candidate : candidates)
  {
    if (DimensionOf(candidate) == kVertexDimension)
    {
      double xyz[3];
      static_cast<VyrQelTopVertex*>(candidate)->GetCoor(xyz);
      const double d = Distance(p, xyz);
      if (d < dV)
      {
        bestV = static_cast<VyrQelTopVertex*>(candidate);
        dV = d;
      }
      continue;
    }
    auto* edge = static_cast<VyrQelTopEdge*>(candidate);
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve || !(edge->IsActive() || !notFromEdge))
      continue;
    double closest[3];
    double onCurve = 0.0;
    double d = 0.0;
    curve->ClosestPoint(p, closest, onCurve, d);
    if (alignOnPreviousEdge && previousEdge && d < dE)
      AlignOnPreviousEdge(previousEdge, edge, &dE, closest, &onCurve, &d);
    if (degree != 1)
    {
      if (d > scale.t10)
        continue;
      double geometric = std::numeric_limits<double>::max();
      if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(this, edge, closest, onCurve, d, geometric)) &&
          geometric < d)
        d = geometric;
    }
    bool take = hintEdge != nullptr;
    if (!hintEdge && d < dE)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
      const bool atPreviousStart = previousCurrent && start == previousCurrent && onCurve < scale.eps;
      const bool atPreviousEnd = previousCurrent && end == previousCurrent && length - onCurve < scale.eps;
      take = !atPreviousStart && !atPreviousEnd;
    }
    if (take)
    {
      bestE = edge;
      std::copy(closest, closest + 3, q);
      a = onCurve;
      dE = d;
    }
  }

  object = ownerFace;
  VyrQelTopVertex* near = nullptr;
  const auto finish = [&]() {
    if (!object)
      return E_FAIL;
    if (DimensionOf(object) == kVertexDimension)
      static_cast<VyrQelTopVertex*>(object)->GetCoor(coordinates);
    else if (DimensionOf(object) == kEdgeDimension)
      std::copy(q, q + 3, coordinates);
    else
      std::copy(p, p + 3, coordinates);
    return S_OK;
  };
  if (!bestE)
  {
    if (bestV)
      object = bestV;
    return finish();
  }
  if (bestV && dV < tolerance && dE < tolerance && (dV < dE || (dE < dV && !bestE->IsActive())))
  {
    object = bestV;
    return finish();
  }
  const bool sharp = bestE->GetAngleBetweenFaces() >= kSharpAngle;
  if (degree == 1)
  {
    double geometric = std::numeric_limits<double>::max();
    if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(this, bestE, q, a, dE, geometric)) &&
        geometric < dE)
      dE = geometric;
  }
  if (!hintEdge && !((degree == 1 && bestE->IsActive() && dE < scale.s15 * 1.8) || dE < tolerance))
    return finish();

  object = bestE;
  VyrQelTopVertex* vertexA = nullptr;
  VyrQelTopVertex* vertexB = nullptr;
  bestE->GetCurrentVertices(vertexA, vertexB);
  const VyrQelTessCurve* curve = bestE->GetCurveOnSupport();
  if (!vertexA || !vertexB || !curve)
    return E_FAIL;
  const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
  double tangent[3] = {0.0, 0.0, 0.0};
  bestE->GetTangentOnTess(a, tangent, length * 0.001, 0);
  near = length - a > a ? vertexA : vertexB;
  double atNear[3];
  near->GetCoor(atNear);
  double dN = Distance(p, atNear);

  if (notFromEdge)
  {
    double geometric = std::numeric_limits<double>::max();
    if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(this, near, tolerance, geometric)) &&
        geometric < dN)
    {
      dN = geometric;
      dE = std::min(dE, geometric);
    }
    VyrQelTopVertex* other = near == vertexA ? vertexB : vertexA;
    if (length < scale.s01 * 2.0 && other != near)
    {
      geometric = std::numeric_limits<double>::max();
      if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(this, other, tolerance, geometric)) &&
          geometric < dN && !(length < scale.s002 && other->GetDegree(0) == 1))
      {
        near = other;
        near->GetCoor(atNear);
        dN = geometric;
        dE = std::min(dE, geometric);
      }
    }
  }

  // The external vertex's own edges: their directions against the chosen edge, and their far ends near
  // the vertex that the location may snap to.
  VyrQelTopEdge* otherEdge = nullptr;
  VyrQelTopVertex* closeV = nullptr;
  double minCos = 1.0;
  double maxCos = 0.0;
  double minDist = std::numeric_limits<double>::max();
  {
    VyrQelListOfTopologicalObject own(1);
    GetConnected(VyrQelTopologicalDimension::Edge, own, kActiveExternalEdges, 0);
    for (VyrQelTopologicalObject* ownObject : own)
    {
      auto* ownEdge = static_cast<VyrQelTopEdge*>(ownObject);
      if (!ownEdge)
        continue;
      if (previousEdge && ownEdge != previousEdge)
        otherEdge = ownEdge;
      double t[3] = {0.0, 0.0, 0.0};
      ownEdge->GetTangentOnTess(this, t, -1.0, 0);
      const double c = std::fabs(Dot(tangent, t));
      minCos = std::min(minCos, c);
      maxCos = std::max(maxCos, c);
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      ownEdge->GetVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* end : ends)
      {
        if (!end || end == this)
          continue;
        double xyz[3];
        end->GetCurrentCoor(xyz);
        const double d = Distance(xyz, atNear);
        if (d < dN && d < minDist)
        {
          closeV = end;
          minDist = d;
        }
      }
    }
  }

  if (!hintEdge && !(degree == 1 && bestE->IsActive()) &&
      !(dE < scale.t002 || (dE < scale.t01 && maxCos < 0.5) ||
        (dE < tolerance && (bestE->HasStatus(VyrQelTopEdgeStatus::Free) || sharp) && maxCos > 0.99)))
    object = ownerFace;

  // Snap to the nearer end of the chosen edge.
  if (object == bestE && near != previousCurrent)
  {
    const bool loop = bestE->IsLoop() != 0;
    const bool routeA =
      dN < scale.t002 ||
      (hintEdge && ((dN < scale.t002 * 1.6 && loop) || (dN < scale.t002 * 3.0 && minCos < 0.5 && !loop)) &&
       degree == 2 && bestE->HasStatus(VyrQelTopEdgeStatus::Free));
    bool snapped = false;
    if (routeA && (!closeV || minDist > scale.t002 * 0.0001))
    {
      object = near;
      snapped = true;
    }
    if (!snapped && dN < scale.s15 * 1.8)
    {
      if (degree == 1 && (!hintEdge || !scale.large))
        object = near;
      else if (closeV)
      {
      }
      else if (degree == 0)
      {
        if (dN < scale.s15 * 0.5)
          object = near;
      }
      else if (degree > 2 || !hintEdge)
        object = near;
    }
  }

  // A point that lies nearer the far end of its other edge than the chosen edge does stays on the face.
  if (!hintEdge && object == bestE && previousEdge && degree == 2 && otherEdge && dE > scale.eps)
  {
    const double otherLength = otherEdge->GetLengthOnTess();
    if (otherLength > scale.t002 && otherLength < tolerance)
    {
      VyrQelTopVertex* s = nullptr;
      VyrQelTopVertex* e = nullptr;
      otherEdge->GetVertices(s, e);
      VyrQelTopVertex* far = s != this ? s : e;
      if (far)
      {
        double y[3];
        far->GetCoor(y);
        double closest[3];
        double onCurve = 0.0;
        double fromP = 0.0;
        double fromY = 0.0;
        curve->ClosestPoint(p, closest, onCurve, fromP);
        curve->ClosestPoint(y, closest, onCurve, fromY);
        if (fromP > fromY)
          object = ownerFace;
      }
    }
  }

  // Straightening along the previous edge's direction.
  if (!hintEdge && object == bestE && previousEdge && previousEdge->GetLengthOnTess() < tolerance && degree == 1 &&
      previousOther)
  {
    const auto* externalOther = static_cast<const VyrQelTopVertexExternal*>(previousOther);
    if (previousOther->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)) &&
        externalOther->GetGeometricDegree() == 2)
    {
      double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      const double dQ = Norm(u);
      double from[3];
      previousOther->GetCoor(from);
      double w[3] = {p[0] - from[0], p[1] - from[1], p[2] - from[2]};
      if (Normalise(u) && Normalise(w))
      {
        const double c = std::clamp(Dot(u, w), -1.0, 1.0);
        if (std::fabs(c) > 0.1)
        {
          const double z[3] = {p[0] + dQ / c * w[0], p[1] + dQ / c * w[1], p[2] + dQ / c * w[2]};
          double closest[3];
          double onCurve = 0.0;
          double d = 0.0;
          curve->ClosestPoint(z, closest, onCurve, d);
          std::copy(closest, closest + 3, q);
          a = onCurve;
        }
      }
    }
  }

  // Truncation of a location that the previous edge's direction carries past the chosen edge's point.
  if (object == bestE && !bestE->HasStatus(VyrQelTopEdgeStatus::Free) &&
      (degree == 1 || (degree == 2 && !bestE->IsActive())) && previousEdge && Distance(p, q) > scale.t002)
  {
    VyrQelTopVertex* s = nullptr;
    VyrQelTopVertex* e = nullptr;
    previousEdge->GetVertices(s, e);
    if (s && e)
    {
      double tp[3] = {0.0, 0.0, 0.0};
      previousEdge->GetTangentOnTess(this, tp, -1.0, 0);
      if (e == this)
        for (double& c : tp)
          c = -c;
      double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      const double lu = Norm(u);
      if (lu > scale.eps)
      {
        for (double& c : u)
          c /= lu;
        const double c = Dot(u, tp);
        if (c > 0.707)
        {
          const double alpha = std::acos(std::min(1.0, c));
          const double sign = Dot(tangent, tp) > 0.0 ? 1.0 : -1.0;
          double moved[3];
          int segment = 0;
          curve->GetCoorOnTess(a + Distance(p, q) * std::tan(alpha) * sign, segment, moved);
          if (VyrQelTopPrint::Get())
            VyrQelTraceServices::_Print->TraPrint(
              "VyrQelTopVertexExternal::LocateOnFace : Troncature au vertex = %u dist = %f\n", GetTag(),
              Distance(moved, q));
          std::copy(moved, moved + 3, q);
        }
      }
    }
  }
  return finish();
}

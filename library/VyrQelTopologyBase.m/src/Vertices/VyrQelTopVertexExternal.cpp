// The external vertex: an outside CAD vertex (or the end of an outside CAD edge) kept in the topology,
// and where on the topology it lies: on a vertex or on an edge with a point on it. Its location on a
// face is in VyrQelTopVertexExternalOnFace.cpp.
#include "VyrQelTopVertexExternal.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

// Ties a CAD cell and its path to a vertex of the topology and works out where that vertex lies.
// Init takes the references, computes the point, then marks a CAD vertex with an attribute leading
// back here, and the destructor undoes both. Without faces, location means the closest point on an
// active external edge, possibly snapped to an end; once the manager has a face, LocateOnTopology
// hands over to LocateOnFace. Suppress and Restore unhook and rehook the explicit vertex, so they
// work as a pair. AlignOnPreviousEdge serves the face location by sliding a proposed point along
// its edge.
VYR_DEFINE_CLASS(VyrQelTopVertexExternal, VyrQelTopVertex);
VYR_DEFINE_POOL(VyrQelTopVertexExternal);

namespace
{
constexpr int kExtraSize = 32;  // the kind's own fields, as SizeOf counts them
constexpr int kFlagBitOfStatus = 21;  // the creation flag bit that gives the status bit 0x200000
constexpr std::uint32_t kFlaggedStatus = 0x200000;
constexpr double kFarthest = 1e50;
// Two unit directions count as one when the angle between them is under about 0.8 degrees.
constexpr double kSameDirection = 0.9999;
// The cosine of about 15 degrees: a move closer than that to the previous edge's line is left as
// it is.
constexpr double kAlignedCosine = 0.966;
constexpr int kAlignSteps = 15;
constexpr double kSmallestShift = 1e-6;
constexpr int kVertexDimension = 0;
constexpr int kEdgeDimension = 1;

// A null cell answers false, so a true answer also clears the way for the cast to VyrVertex that
// callers make next.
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
    // The strict comparison keeps the first edge met when two are equally far. When no edge
    // qualifies, closest is left unwritten, so callers must test the returned edge before reading
    // it.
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
  const double da = VyrMathPoint(point).DistanceTo(xa);
  const double db = VyrMathPoint(point).DistanceTo(xb);
  // Both tests against the tolerance are strict, so a tolerance of 0 never snaps. A tie goes to b:
  // with da and db both 0.2 and a tolerance of 0.5, this test fails on db > da and the next one
  // returns b.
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
  // Another vertex of the topology may have taken the attribute over since Init: that one stays.
  if (IsCadVertex(_Cell) && _AttributeKey)
  {
    VyrQelTopVertex* holder = nullptr;
    if (_Cell->GetAttributeValue(_AttributeKey, holder) && holder == this)
      _Cell->RemoveAttribute(_AttributeKey);
  }
  _AttributeKey = 0;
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
  // The path and cell must be stored before the coordinates are computed, since ComputeCoor and
  // ComputeTessCoor read them from the members. The AddRef calls below are balanced by the Release
  // calls in the destructor.
  _Path = path;
  _Cell = cell;
  _ExternalNumber = static_cast<std::uint32_t>(externalNumber);
  if (_Cell)
    _Cell->AddRef();
  if (_Path)
    _Path->AddRef();
  ComputeCoor(tolerance);
  // At step 10 the point keeps what ComputeCoor gave it; at other steps the projection may replace
  // it, provided the topology has a face.
  if (manager->GetStep() != 10)
    ComputeTessCoor(tolerance, 0);
  if (flags & (1 << kFlagBitOfStatus))
    SetStatus(GetStatus() | static_cast<int>(kFlaggedStatus));
  if (IsCadVertex(_Cell))
  {
    const int key = manager->GetKeyForGeomAttribute();
    _Cell->RemoveAttribute(key);
    // The value is stored as a pointer to the base class because the destructor reads it back into
    // a VyrQelTopVertex pointer to check who holds the attribute.
    _Cell->SetAttributeValue(key, static_cast<VyrQelTopVertex*>(this));
    _AttributeKey = key;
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
  // The two lists run in parallel: entry i of cells goes with entry i of paths, counted from 1.
  // The same cell on a different path is a separate support and is still added.
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i] == _Cell && i <= paths.Size() && paths[i] && path && paths[i]->IsEqual(path))
      return S_OK;
  paths.Append(path);
  cells.Append(_Cell);
  return S_OK;
}

// The child link stands for the explicit vertex, so the answer turns to 0 after Suppress clears
// that link and comes back with Restore.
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
    // The zero tolerance rules out snapping to an end, so xyz is the closest point on the edge
    // itself. Without an edge xyz is never filled in, hence the test before it is used.
    LocateOnTopology(0.0, xyz, vertex, edge);
    if (edge)
      GetPointOnSupport()->SetCoordinates(xyz);
    return;
  }
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support || !IsCadVertex(_Cell))
    return;
  // The projected point belongs to this method and is freed on return; just its coordinates are
  // kept.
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
  // Unlike ComputeCoor, which takes over the coordinates alone, this copies the location from the
  // projected point.
  std::unique_ptr<VyrQel2DPointOnSupport> projected(support->Project(_Path, static_cast<VyrVertex*>(_Cell), tolerance));
  if (projected)
    GetPointOnSupport()->CopyLocation(projected.get(), 1);
}

// -- Undo and redo -------------------------------------------------------------------------------------------

HRESULT VyrQelTopVertexExternal::Suppress()
{
  // The link must be saved before it is cleared below, as Restore has no other way to find the
  // explicit vertex again.
  _SavedExplicitVertex = GetHChild();
  if (_SavedExplicitVertex)
    if (VyrQelListOfTopologicalObject* links = _SavedExplicitVertex->GetExternalLink())
    {
      // The link is held on both sides, so this vertex also has to leave the explicit vertex's
      // list. A negative position means it was not in the list, and nothing is removed.
      const int position = VyrQelTopLists::Find(links, this);
      if (position >= 0)
        VyrQelTopLists::RemoveAt(*links, position);
    }
  SetHChild(nullptr);
  return VyrQelTopVertex::Suppress();
}

HRESULT VyrQelTopVertexExternal::Restore()
{
  // A child set in the meantime would be overwritten by the saved one, so the call fails before
  // changing anything.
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
  // The degree counts distinct directions, not edges: two edges leaving the vertex the same way
  // add one.
  VyrQelListOfTopologicalObject edges(1);
  GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  std::vector<std::array<double, 3>> directions;
  int count = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (!edge)
      continue;
    edge->GetVertices(start, end);
    if (!start || !end)
      continue;
    double t[3] = {0.0, 0.0, 0.0};
    // A failed tangent becomes the zero vector. Its dot product with any direction is 0, never
    // above the threshold, so such an edge counts as a direction of its own.
    if (FAILED(edge->GetTangentOnTess(this, t, -1.0, 0)))
      t[0] = t[1] = t[2] = 0.0;
    // Tangents are turned to point away from this vertex. For two edges in line, one ending here
    // and one starting here, both with tangent (1,0,0), the first becomes (-1,0,0); the product is
    // -1 and the degree is 2, not 1.
    if (end == this)
      for (double& c : t)
        c = -c;
    bool known = false;
    for (const auto& d : directions)
      known = known || VyrMathVector(t).Dot(d.data()) > kSameDirection;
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
  // On this route at most one of vertex and edge is set. Both stay null when the vertex remains on
  // the face or the location fails, since the dimension of the object found decides which is
  // filled.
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
  // Here edge stays set even when vertex is found too, and coordinates remain the point on the
  // edge, not the end's. The snap distance is measured from that point rather than from the CAD
  // vertex.
  if (edge)
    vertex = SnappedEnd(*edge, coordinates, tolerance);
}

HRESULT VyrQelTopVertexExternal::LocateOnEdge(double tolerance, VyrQelTopEdge* hintEdge, double coordinates[3],
                                              VyrQelTopologicalObject*& object)
{
  object = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || manager->GetFirstFace() || !IsCadVertex(_Cell) || !_Path)
    return VYR_FAIL("no manager, the manager already has faces, or the vertex is not a CAD vertex on a path");
  double point[3];
  manager->GetVertexCoordinates(static_cast<VyrVertex*>(_Cell), _Path, point);
  // With a hint edge no closest point is computed here, so coordinates must already hold the point
  // on that edge: SnappedEnd measures from it.
  object = hintEdge;
  if (!hintEdge)
    object = NearestEdge(*manager, point, coordinates);
  if (!object)
    return VYR_FAIL("no edge to locate the vertex on");
  if (DimensionOf(object) != kEdgeDimension)
    return S_OK;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  if (!a || !b)
    return S_OK;
  // Snapping replaces both results, so the object and the coordinates agree, which
  // LocateOnTopology does not do for its coordinates.
  if (VyrQelTopVertex* snapped = SnappedEnd(*edge, coordinates, tolerance))
  {
    object = snapped;
    snapped->GetCoor(coordinates);
  }
  return S_OK;
}

// Slides the proposed point along edge so that the move from this vertex follows the previous
// edge's direction better. The coordinates, abscissa and distance are both input and result, and
// keep their values on each early return.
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
  // A zero length gives ratio 0 instead of a division by zero, and the clamp covers an abscissa
  // off the ends: 3 on a length of 12 gives 0.25, 13 gives 1.
  const double ratio = length > 0.0 ? std::clamp(*abscissa / length, 0.0, 1.0) : 0.0;
  VyrQelTopVertex* proposed = nullptr;
  if (VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, ratio, specifications->GetMaxSize() * 0.005, proposed) != 0)
    return;
  double t[3];
  if (FAILED(previousEdge->GetTangentOnTess(this, t, -1.0, 0)))
    return;
  double p[3];
  GetPointOnSupport()->GetCoordinates(p);
  const double d = VyrMathPoint(coordinates).DistanceTo(p);
  // The move is divided by its length next, so a point that practically coincides with the vertex
  // has no usable direction.
  if (d < kSmallestShift)
    return;
  const double toX[3] = {(coordinates[0] - p[0]) / d, (coordinates[1] - p[1]) / d, (coordinates[2] - p[2]) / d};
  double cosine = std::fabs(VyrMathVector(toX).Dot(t));
  if (cosine > kAlignedCosine)
    return;
  // The step is a tenth of the present distance, so 15 steps reach at most 1.5 times that distance
  // along the curve. With d = 2 the step is 0.2 and the reach 3 each way.
  const double step = d * 0.1;
  auto walk = [&](double direction) {
    bool moved = false;
    for (int i = 0; i < kAlignSteps; ++i)
    {
      // Each accepted step updates the abscissa, so the next one starts from there.
      const double next = *abscissa + direction * step;
      double x[3];
      int segment = 0;
      curve->GetCoorOnTess(next, segment, x);
      const double dx = VyrMathPoint(x).DistanceTo(p);
      // The limit keeps an aligned point nearer than the best edge distance its caller passes in;
      // dx of 0 would leave no direction to compare.
      if (dx >= *maximumDistance || dx <= 0.0)
        break;
      const double u[3] = {(x[0] - p[0]) / dx, (x[1] - p[1]) / dx, (x[2] - p[2]) / dx};
      const double c = VyrMathVector(u).Dot(t);
      // The walk goes on just while the alignment improves and stops at the first step that does
      // not, keeping the last accepted point. Written this way, the test also stops on a cosine
      // that is not a number.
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
  // Going back is tried only when the first step forward was refused. Nothing has been changed by
  // then, so both walks start from the same point and cosine.
  if (!walk(1.0))
    walk(-1.0);
}

// The edge of a CAD edge: its geometric curve, its curve on support and its tangency angles.
#include "VyrQelTopEdgeTopo.h"

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrMathPoint.h"
#include "VyrQelTopBuildCurveBetweenVertices.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

// Gives an edge its tessellation from a stored geometric curve, and measures the angles between
// the face normals on its two sides. Init takes the curve and sets a copy of its points as the
// first tessellation; ComputeTessellation later builds a new one from the same curve and the two
// vertices. The angles are computed once, kept in three fields behind a status flag and read
// through GetTangencyAngle. Near a hole, UpdateCurveOnSupport works the other way round and moves
// the vertices' support points to the ends of the curve.
VYR_DEFINE_CLASS(VyrQelTopEdgeTopo, VyrQelTopEdge);
VYR_DEFINE_POOL(VyrQelTopEdgeTopo);

namespace
{
constexpr double kGapOfScale = 0.001;  // gaps to the vertices below this fraction of the scale are kept
// Sizes the table of fractions and also shifts the number of the first curve point when a gap is
// filled.
constexpr int kInsertedPerEnd = 3;
constexpr double kInsertedFractions[kInsertedPerEnd] = {0.25, 0.5, 0.75};

void Push(std::vector<double>& points, const double* xyz) { points.insert(points.end(), xyz, xyz + 3); }

// Both ends are left out, since the caller pushes them itself and a fraction of 0 or 1 would
// double a point. From 0 to 8 along an axis the new points fall at 2, 4 and 6.
void PushBetween(std::vector<double>& points, const double* from, const double* to)
{
  for (double fraction : kInsertedFractions)
  {
    const double xyz[3] = {from[0] + fraction * (to[0] - from[0]), from[1] + fraction * (to[1] - from[1]),
                           from[2] + fraction * (to[2] - from[2])};
    Push(points, xyz);
  }
}

// The coordinates of a vertex at an end of a new curve: current ones for an external edge.
void EndCoordinates(const VyrQelTopVertex* vertex, bool external, double xyz[3])
{
  if (external)
    vertex->GetCurrentCoor(xyz);
  else
    vertex->GetCoor(xyz);
}
}  // namespace

// The curve of an edge laid on a curve of its own (a CAD edge's, or an internal curve): the curve's
// points between the two vertices, with points inserted where a vertex lies off the curve and the ends
// smoothed onto the support. Shared with the edges on a face and on the tessellation.
VyrQelTessCurve* VyrQelTopBuildCurveBetweenVertices(VyrQelTopEdge& edge, const VyrQelTessCurve* curve)
{
  const VyrQelTopManager* manager = edge.GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!curve || !specifications)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge.GetVertices(start, end);
  if (!start || !end)
    return nullptr;
  const double scale = specifications->GetScaleFactor();
  const double minimumGap = kGapOfScale * scale;
  const bool hasFace = manager->GetFirstFace() != nullptr;
  const bool external = edge.IsExternal() != 0;
  const int count = curve->GetNumberOfPoints();
  const float* coordinates = curve->GetCoordinates();

  std::vector<double> points;
  // The spare 24 numbers hold eight points: the two vertices and up to three inserted points at
  // each end.
  points.reserve(static_cast<std::size_t>(3 * count + 24));
  double startPoint[3];
  EndCoordinates(start, external, startPoint);
  Push(points, startPoint);
  const double first[3] = {coordinates[0], coordinates[1], coordinates[2]};
  const double startGap = VyrMathPoint(startPoint).DistanceTo(first);
  // Node numbers count from 1 and the start vertex is node 1, so the curve begins at node 2, or at
  // node 5 once three points fill the gap.
  int firstCadNode = 2;
  if (startGap > minimumGap && hasFace)
  {
    PushBetween(points, startPoint, first);
    firstCadNode = 2 + kInsertedPerEnd;
  }
  // Curve points are kept even where they coincide with a vertex, so a curve of 4 points gives at
  // least 6 nodes.
  for (int i = 0; i < count; ++i)
  {
    const double xyz[3] = {coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]};
    Push(points, xyz);
  }
  // Read before anything is added at the end, so that it numbers the curve's own last point: with
  // 4 curve points it is 5, or 8 after a filled start gap.
  const int lastCadNode = static_cast<int>(points.size() / 3);
  double endPoint[3];
  EndCoordinates(end, external, endPoint);
  const double last[3] = {coordinates[3 * count - 3], coordinates[3 * count - 2], coordinates[3 * count - 1]};
  const double endGap = VyrMathPoint(last).DistanceTo(endPoint);
  if (endGap > minimumGap && hasFace)
    PushBetween(points, last, endPoint);
  Push(points, endPoint);

  const int pointCount = static_cast<int>(points.size() / 3);
  // The smoothing gets the node count by value, so it cannot add nodes. Without a face in the
  // manager the nodes go out as they were collected.
  if (hasFace)
    VyrQelTopEdge::ModifyTessellationOnEntremities(&edge, points.data(), pointCount, kInsertedPerEnd, firstCadNode,
                                                   lastCadNode, startGap, endGap, 1, scale, minimumGap, 0);
  return new VyrQelTessCurve(pointCount, points.data(), 1, nullptr);
}

VyrQelTopEdgeTopo::VyrQelTopEdgeTopo(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                                     VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopEdge(next, manager, initialStatus, start, end)
{
  SetFlag(VyrQelTopEdgeStatus::OnCadEdge);
}

VyrQelTopEdgeTopo::~VyrQelTopEdgeTopo() { _GeometricCurve = nullptr; }

HRESULT VyrQelTopEdgeTopo::Init(VyrQelTessCurve* curve)
{
  // The member is assigned before the test, so a failed call leaves the edge without a geometric
  // curve.
  _GeometricCurve = curve;
  if (!_GeometricCurve)
    return E_FAIL;
  _GeometricCurve->SetOwner(this);
  // The tessellation is a second curve object, which leaves the geometric curve as the source for
  // later calls of ComputeTessellation.
  auto* copy = new VyrQelTessCurve(_GeometricCurve->GetNumberOfPoints(), _GeometricCurve->GetCoordinates(), 1, nullptr);
  SetTessellation(copy, 1);
  return S_OK;
}

void VyrQelTopEdgeTopo::SetOwner(void* owner)
{
  if (_GeometricCurve)
    _GeometricCurve->SetOwner(owner);
}

// Null comes back without a manager, and also when the builder finds no geometric curve or mesh
// specifications, or when a vertex is missing. The argument has no effect.
VyrQelTessCurve* VyrQelTopEdgeTopo::ComputeTessellation(unsigned char)
{
  return GetTopManager() ? VyrQelTopBuildCurveBetweenVertices(*this, _GeometricCurve) : nullptr;
}

// The abscissa is ignored, as one CAD edge lies under the whole length.
VyrCell* VyrQelTopEdgeTopo::GetVyrCell(double) const
{
  return _GeometricCurve ? _GeometricCurve->GetEdge() : nullptr;
}

// Success does not mean that a cell or a path was found: either may be null and has to be tested
// by the caller.
HRESULT VyrQelTopEdgeTopo::GetLinkedCell(double, VyrCell*& cell, VyrQelPath*& path) const
{
  cell = GetVyrCell(0.0);
  path = GetSupport();
  return S_OK;
}

VyrQelTopEdgeTopo* VyrQelTopEdgeTopo::GetEdgeTopo() const { return const_cast<VyrQelTopEdgeTopo*>(this); }

unsigned char VyrQelTopEdgeTopo::IsEdgeType(int kind) const { return kind == static_cast<int>(VyrQelTopEdgeKind::Topo); }

// Both lists grow together, so that the cell and the path at one index form a pair. The same CAD
// edge under two different paths gives two entries, while an equal pair is added once. Edges on
// the external link are asked to add theirs to the same lists.
HRESULT VyrQelTopEdgeTopo::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  VyrQelPath* path = GetSupport();
  VyrCell* cell = GetVyrCell(0.0);
  if (path && cell)
  {
    bool held = false;
    for (int i = 1; i <= cells.Size() && !held; ++i)
      held = cells[i] == cell && i <= paths.Size() && paths[i] && paths[i]->IsEqual(path);
    if (!held)
    {
      cells.Append(cell);
      paths.Append(path);
    }
  }
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

// The abscissa is a length along the tessellation. With a first piece of length 4, abscissa 3
// falls in it, while 7 goes to its brother as 3 and exactly 4 goes there as 0.
VyrQelTopEdge* VyrQelTopEdgeTopo::GetComponent(double abscissa, double& componentAbscissa, int* index) const
{
  if (index)
    *index = 1;
  const VyrQelTopEdge* child = GetChild();
  if (!child || !child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)))
  {
    componentAbscissa = abscissa;
    return const_cast<VyrQelTopEdgeTopo*>(this);
  }
  // The edge was cut: the piece under the abscissa.
  if (abscissa < child->GetLengthOnTess())
    return child->GetComponent(abscissa, componentAbscissa, index);
  const VyrQelTopEdgeCut* brother = child->GetBrother();
  // With no second piece, an abscissa beyond the first has no component: the result is null and
  // the abscissa comes back unchanged.
  if (!brother)
  {
    componentAbscissa = abscissa;
    return nullptr;
  }
  return brother->GetComponent(abscissa - child->GetLengthOnTess(), componentAbscissa, index);
}

// The first successful call fixes the result: while the status flag stands, later calls return at
// once, whatever sample count they ask for. A call without mesh specifications fails before the
// flag is set, so it can be repeated.
HRESULT VyrQelTopEdgeTopo::ComputeTangencyAngles(int samples)
{
  if (HasStatus(VyrQelTopEdgeTopoStatus::TangencyAnglesComputed))
    return S_OK;
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_FAIL;
  if (specifications->IsSimplificationRequested() || specifications->ComputeBandes())
  {
    // Here the caller's count is replaced by one that follows the length: with a step of 4, length
    // 20 gives 6 samples, and length 4 gives 2, raised to 3.
    samples = std::max(3, static_cast<int>(GetLengthOnTess() / specifications->GetDiscretizationStep()) + 1);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    GetCurrentVertices(start, end);
    // An edge that shares both vertices with one other edge gets at least 6 samples. A closed edge
    // is left out, since its two ends are one vertex.
    if (samples < 6 && start && end && start != end)
    {
      const auto common = VyrQelTopLists::Make(false);
      start->GetCommonObjects(end, VyrQelTopologicalDimension::Edge, *common, 0, nullptr);
      if (VyrQelTopLists::Count(common.get()) == 2)
        samples = 6;
    }
  }
  // Both start outside the 0 to pi range of acos, so the first angle replaces them. If no angle is
  // measured they are stored as they stand, with a mean of 0.
  double minimum = 2.0 * std::numbers::pi;
  double maximum = -1.0;
  double sum = 0.0;
  // Only the first two uses are compared; an edge with one use has no second set of normals and
  // measures nothing.
  VyrQelTopEdgeUseIterator uses(this, 0, nullptr);
  auto* first = static_cast<VyrQelTopEdgeUseTopo*>(uses.Next());
  auto* second = static_cast<VyrQelTopEdgeUseTopo*>(uses.Next());
  if (first && second)
  {
    float* normals1 = nullptr;
    float* normals2 = nullptr;
    first->ComputeCurvatureData(samples, normals1);
    second->ComputeCurvatureData(samples, normals2);
    if (normals1 && normals2)
      for (int i = 0; i < samples; ++i)
      {
        const float* n1 = normals1 + 3 * i;
        const float* n2 = normals2 + 3 * i;
        const double dot = static_cast<double>(n1[0]) * n2[0] + static_cast<double>(n1[1]) * n2[1] +
                           static_cast<double>(n1[2]) * n2[2];
        // Rounding can take the product of two unit normals just past 1, where acos gives no
        // number, hence the clamp.
        const double angle = std::acos(std::clamp(dot, -1.0, 1.0));
        minimum = std::min(minimum, angle);
        maximum = std::max(maximum, angle);
        sum += angle;
      }
    // The arrays filled by ComputeCurvatureData are released here; free accepts null, so it does
    // not matter if just one was filled.
    std::free(normals1);
    std::free(normals2);
  }
  _MinTangencyAngle = static_cast<float>(minimum);
  _MaxTangencyAngle = static_cast<float>(maximum);
  _MeanTangencyAngle = static_cast<float>(samples > 0 ? sum / samples : 0.0);
  SetFlag(VyrQelTopEdgeTopoStatus::TangencyAnglesComputed);
  return S_OK;
}

// The 3 counts only when nothing is computed yet and the mesh specifications do not impose their
// own count.
HRESULT VyrQelTopEdgeTopo::GetTangencyAngle(double& minimum, double& maximum, double& mean)
{
  ComputeTangencyAngles(3);
  minimum = _MinTangencyAngle;
  maximum = _MaxTangencyAngle;
  mean = _MeanTangencyAngle;
  return S_OK;
}

// The angle is in radians; an edge whose computation found no second use gives -1.
double VyrQelTopEdgeTopo::GetAngleBetweenFaces()
{
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  GetTangencyAngle(minimum, maximum, mean);
  return maximum;
}

short VyrQelTopEdgeTopo::UpdateCurveOnSupport()
{
  bool inHole = HasStatus(VyrQelTopEdgeStatus::InHole) != 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  // One edge in a hole at either vertex is enough, even if this edge is not in a hole itself; the
  // search stops at the first.
  for (VyrQelTopVertex* vertex : {start, end})
    for (int i = 0; vertex && !inHole && i < vertex->GetNumberOfChildren(); ++i)
      if (const VyrQelTopEdge* edge = vertex->GetChildrenAt(i))
        inHole = edge->HasStatus(VyrQelTopEdgeStatus::InHole) != 0;
  if (inHole && _GeometricCurve)
  {
    // The curve has to be refreshed first, because the new end positions are read from it. The
    // vertices' support points move next, before the tessellation is stored and the base class
    // updates the curve on the support.
    _GeometricCurve->UpdateCoordinates();
    double xyz[3];
    int segment = 0;
    if (start)
    {
      _GeometricCurve->GetCoorOnTess(0.0, segment, xyz);
      start->GetPointOnSupport()->SetCoordinates(xyz);
    }
    // Without points the index of the last one would be -1, so the end vertex then stays where it
    // is.
    if (end && _GeometricCurve->GetNumberOfPoints() > 0)
    {
      _GeometricCurve->GetCoorOnTess(_GeometricCurve->GetLength(_GeometricCurve->GetNumberOfPoints() - 1), segment,
                                     xyz);
      end->GetPointOnSupport()->SetCoordinates(xyz);
    }
    StoreTessellation(1);
  }
  VyrQelTopEdge::UpdateCurveOnSupport();
  return 0;
}

void VyrQelTopEdgeTopo::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopEdge::SizeOf(allocated, used);
  // Counts the member that holds the curve, but not the curve's points.
  constexpr unsigned kOwnFields = sizeof(_GeometricCurve) + sizeof(_MinTangencyAngle) +
                                  sizeof(_MaxTangencyAngle) + sizeof(_MeanTangencyAngle);
  allocated += kOwnFields;
  used += kOwnFields;
}

void VyrQelTopEdgeTopo::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeTopo dump ***********\n");
  VyrQelTopEdge::Dump();
  if (const VyrCell* cell = GetVyrCell(0.0))
  {
    print.TraPrint("VyrEdge %u IsA %s\n", cell->GetTag(), cell->IsA());
    const VyrQelPath* path = GetSupport();
    if (path && path->GetBody())
      print.TraPrint("VyrEdge %u VyrBody %u \n", cell->GetTag(), path->GetBody()->GetTag());
  }
  print.TraPrint(" \n******* End   EdgeTopo dump ***********\n");
}

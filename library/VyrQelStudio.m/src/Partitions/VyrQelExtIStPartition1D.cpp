// Edge partitions: a chain of studio nodes and edges on one tessellated curve, the static builders
// of such partitions and curves, and the measures of chains of edges.
#include "VyrQelExtIStPartition1D.h"

#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelExtIStPartition1DLocal.h"
#include "VyrQelSort.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace VyrQelExtIStPartition1DLocal;

namespace VyrQelExtIStPartition1DLocal
{
VyrQelExtIStPartition1D* AsEdge(VyrIQelStPartition* partition)
{
  // Null for a null partition, another dimension or an implementation of another class, so callers
  // need this one test only.
  return partition && partition->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr;
}

VyrMathVector UnitOrZero(const VyrMathVector& v)
{
  const double norm = v.Norm();
  // A vector too short to have a direction becomes zero instead of being divided by a tiny norm;
  // its scalar product with any vector is then 0.
  return norm > kEpsilon ? v / norm : VyrMathVector();
}

// The orientation with which `face` uses `edge` (first or last occurrence) and how many times.
int OrientationInFace(VyrIQelStPartition* face, VyrIQelStPartition* edge, bool last, int* uses)
{
  // A face may list the same edge twice, for instance with orientations 1 and -1. The first
  // occurrence then gives 1, the last gives -1, and `uses` receives 2. An edge the face does not
  // list gives 0 with 0 uses.
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  int orientation = 0;
  int count = 0;
  for (unsigned int i = 0; i < n; ++i)
  {
    if (fathers[i] != edge)
      continue;
    ++count;
    if (last || count == 1)
      orientation = face->GetFatherOrientation(i);
  }
  if (uses)
    *uses = count;
  return orientation;
}
}  // namespace VyrQelExtIStPartition1DLocal

namespace
{
using PointPtr = std::unique_ptr<VyrQelPointOnSupport>;

// The edges of all the partitions, with their lengths.
void EdgeLengths(const VyrQelStListOfPartitions& partitions, std::vector<double>& lengths)
{
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition)
      continue;
    VyrQelStListOfObjects edges;
    partition->GetComposition(VyrQelStTypeEdge, edges);
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
    {
      double direction[3];
      // Direction is called for its return value, the length; the vector it fills is not used.
      lengths.push_back(edge->Direction(direction));
    }
  }
}

void AppendVertexNodes(VyrIQelStPartition* vertex, VyrQelStListOfObjects& nodes)
{
  if (vertex)
    vertex->GetComposition(VyrQelStTypeNode, nodes);
}
}  // namespace

VyrQelExtIStPartition1D::VyrQelExtIStPartition1D()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelExtIStPartition1D");
  _Distribution.Reset();
  _EdgeSeeds.Reset();
}

VyrQelExtIStPartition1D::~VyrQelExtIStPartition1D()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelExtIStPartition1D");
  // Releases the curve and deletes the work point while this class still exists. The work point is
  // left null, so the base destructor deletes nothing twice. The cast selects the curve overload,
  // which accepts null.
  SetGeometry(static_cast<VyrQelTessCurve*>(nullptr));
}

// Partition behaviour ---------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition1D::GetComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects)
{
  // The chains keep objects in the order of their creation or insertion. Nodes are therefore
  // sorted here by their distance from the start of the edge, while the other types go out in
  // chain order. GetAllNodes and ComputeAbscissas depend on this.
  if (type != VyrQelStTypeNode)
    return VyrQelExtIStPartition::GetComposition(type, objects);
  const int n = GetNumberOf(VyrQelStTypeNode);
  if (n <= 0)
    return S_FALSE;
  if (!objects.Extend(n))
    return E_OUTOFMEMORY;
  PointPtr start(CreatePoint());
  if (!start)
    return E_OUTOFMEMORY;
  if (!start->SetBoundaryPosition(nullptr, -1))
    return S_OK;
  std::vector<double> distances;
  std::vector<VyrQelStObject*> nodes;
  for (VyrQelStObject* object = GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    VyrQelPointOnSupport* position = static_cast<VyrQelStNode*>(object)->GetPosition();
    double distance = 0.0;
    if (!position || FAILED(start->ComputeDistance(position, distance, nullptr)))
      break;
    distances.push_back(distance);
    nodes.push_back(object);
  }
  // Receives indices into `nodes`, not distances: distances 5, 1 and 3 give the order 1, 2, 0.
  std::vector<int> order(nodes.size());
  if (!nodes.empty() &&
      FAILED(VyrQelSort::SortTab(static_cast<int>(nodes.size()), distances.data(), order.data(), VyrQelSort::Ascending)))
    return E_OUTOFMEMORY;
  for (const int i : order)
    if (FAILED(objects.Add(nodes[static_cast<std::size_t>(i)])))
      return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::SetGeometry(VyrQelTessGeometry* geometry)
{
  // The dimension test is what permits the cast below. Null is refused here; only the curve
  // overload can clear the curve.
  if (!geometry || geometry->GetDimension() != 1)
    return E_INVALIDARG;
  VyrQelTessCurve* curve = nullptr;
  static_cast<VyrQelTessGeometryCurve*>(geometry)->GetTessCurve(curve);
  SetGeometry(curve);
  return VyrQelExtIStPartition::SetGeometry(geometry);
}

void VyrQelExtIStPartition1D::SetGeometry(VyrQelTessCurve* curve)
{
  // Setting the same curve again changes nothing and keeps the work point.
  if (curve == _Curve)
    return;
  // The new reference is taken before the old one is given up.
  if (curve)
    curve->AddRef();
  if (_Curve)
    _Curve->Release();
  _Curve = curve;
  // The work point stands on the curve: a new curve needs a new one.
  delete _WorkPoint;
  _WorkPoint = nullptr;
}

// The caller owns the point. While no curve is set it is a free 3D point that knows nothing of the
// edge.
VyrQelPointOnSupport* VyrQelExtIStPartition1D::CreatePoint() const
{
  if (!_Curve)
    return new VyrQel3DPointOnSupport();
  return new VyrQel1DPointOnSupport(_Curve, -1.0);
}

HRESULT VyrQelExtIStPartition1D::ComputeBox(VyrMathBox& box)
{
  if (!_Curve)
    return E_UNEXPECTED;
  _Curve->Get3DBoundingBox(box);
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::EstimateCenter(double center[3])
{
  VyrQelPointOnSupport* ends[2] = {nullptr, nullptr};
  HRESULT result = BuildExtremities(this, ends);
  // Wrapped before the result is tested, because BuildExtremities can fail after it has created
  // the first end.
  PointPtr start(ends[0]);
  PointPtr end(ends[1]);
  if (SUCCEEDED(result))
  {
    PointPtr middle(CreatePoint());
    if (!middle)
      return E_OUTOFMEMORY;
    // The centre is the point half way between the two ends, placed by the support. On failure
    // `center` is left as the caller gave it.
    middle->PositionBetween(start.get(), end.get(), 0.5, 0);
    middle->GetCoordinates(center);
  }
  return result;
}

void VyrQelExtIStPartition1D::SetReferencePoint(VyrQelPointOnSupport* point)
{
  // Stores a clone, so the caller keeps its own point. The test for the same pointer matters:
  // without it the point would be deleted and then cloned.
  if (point == _ReferencePoint)
    return;
  delete _ReferencePoint;
  _ReferencePoint = point ? point->Clone() : nullptr;
}

// Forwarded shape queries -----------------------------------------------------------------------

namespace
{
// The partition that knows the recognised shapes of `edge`, or null when there is none but itself.
VyrIQelStPartition* ShapeSupport(VyrQelExtIStPartition1D& edge)
{
  VyrIQelStudio* studio = edge.GetStudio();
  if (!studio)
    return nullptr;
  VyrIQelStPartition* support = studio->GetSupport(static_cast<VyrIQelStPartition*>(&edge));
  // An edge that is its own support counts as having none. Otherwise each forwarded query below
  // would call itself without end.
  return support == &edge ? nullptr : support;
}
}  // namespace

bool VyrQelExtIStPartition1D::IsCircularContour()
{
  VyrIQelStPartition* support = ShapeSupport(*this);
  return support ? support->IsCircularContour() : false;
}

bool VyrQelExtIStPartition1D::IsOblongContour(int& nbPoints, double (*points)[3])
{
  nbPoints = 0;
  VyrIQelStPartition* support = ShapeSupport(*this);
  return support ? support->IsOblongContour(nbPoints, points) : false;
}

bool VyrQelExtIStPartition1D::IsTopologyHole()
{
  VyrIQelStPartition* support = ShapeSupport(*this);
  return support ? support->IsTopologyHole() : false;
}

VyrBaseUnknown* VyrQelExtIStPartition1D::IsInTopologicalHole() const
{
  // ShapeSupport takes a non-const edge, since the studio's query does; the cast serves that
  // signature only.
  VyrIQelStPartition* support = ShapeSupport(const_cast<VyrQelExtIStPartition1D&>(*this));
  return support ? support->IsInTopologicalHole() : nullptr;
}

int VyrQelExtIStPartition1D::IsOnPlanarSupportAroundHoleContour(int n, double a, double b)
{
  VyrIQelStPartition* support = ShapeSupport(*this);
  return support ? support->IsOnPlanarSupportAroundHoleContour(n, a, b) : 0;
}

HRESULT VyrQelExtIStPartition1D::GetMeanPlaneAroundHoleContour(int n, double a, double b, VyrMathPlane& plane)
{
  VyrIQelStPartition* support = ShapeSupport(*this);
  return support ? support->GetMeanPlaneAroundHoleContour(n, a, b, plane) : S_OK;
}

// Builders --------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition1D::BuildExtremities(VyrIQelStPartition* partition, VyrQelPointOnSupport* extremities[2])
{
  // Creates the start point in extremities[0] and the end point in extremities[1], both owned by
  // the caller. For a wrong partition the array is not even reset, so callers set it to null
  // first. Only two fathers, an edge between vertices, or none, a closed edge, are accepted.
  if (!AsEdge(partition))
    return E_UNEXPECTED;
  extremities[0] = extremities[1] = nullptr;
  PointPtr onCurve(partition->CreatePoint());
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  if (n == 2)
  {
    for (int i = 0; i < 2; ++i)
    {
      if (!fathers[i])
        return VYR_FAIL("an end vertex of the edge is missing");
      PointPtr point(fathers[i]->CreatePoint());
      if (!point)
        return E_OUTOFMEMORY;
      VYR_TRY(point->LocateOnSupport(nullptr, 1));
      // The vertex point is also told which end of the curve it stands for, -1 for the start and 1
      // for the end. Fathers must therefore be stored start first.
      point->SetBoundaryPosition(onCurve.get(), i == 0 ? -1 : 1);
      // If the second vertex fails, this first point stays in the array and the caller has to
      // delete it.
      extremities[i] = point.release();
    }
    return S_OK;
  }
  if (n != 0)
    return VYR_FAIL("the edge has neither two end vertices nor none");
  // A closed edge has no vertices, so both points are made by the edge itself and set at the start
  // and the end of its curve.
  for (int i = 0; i < 2; ++i)
  {
    PointPtr point(partition->CreatePoint());
    if (!point)
    {
      delete extremities[0];
      extremities[0] = nullptr;
      return VYR_FAIL("the closed edge does not create its second end point");
    }
    point->SetBoundaryPosition(nullptr, i == 0 ? -1 : 1);
    extremities[i] = point.release();
  }
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::BuildGeometry(const VyrQelStListOfObjects& nodes, VyrQelTessCurve*& curve)
{
  // The caller owns the curve and must release it. The coordinates are packed as x, y, z for each
  // node, in the order of the list.
  curve = nullptr;
  const int n = nodes.GetNumberOf();
  if (n == 0)
    return E_INVALIDARG;
  std::vector<double> xyz(static_cast<std::size_t>(3 * n));
  for (int i = 0; i < n; ++i)
    nodes[i]->GetCenter(xyz.data() + 3 * i);
  curve = new VyrQelTessCurve(n, xyz.data(), 1, nullptr);
  // The same node object at both ends marks a closed contour; equal coordinates of two different
  // nodes do not. The list a, b, c, a gives four points and a closed curve.
  if (nodes[0] == nodes[n - 1])
    curve->SetClose();
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::BuildGeometry(int n, VyrIQelStPartition* const* partitions, const int* orientations,
                                               VyrQelTessCurve*& curve)
{
  // Joins the curves of several edges into one that the caller releases. All partitions must be
  // edges; one that is not makes the whole call fail before any curve is made.
  curve = nullptr;
  if (n < 1 || !partitions)
    return E_UNEXPECTED;
  std::vector<VyrQelTessCurve*> curves;
  for (int i = 0; i < n; ++i)
  {
    VyrQelExtIStPartition1D* edge = AsEdge(partitions[i]);
    if (!edge)
      return E_UNEXPECTED;
    curves.push_back(edge->GetCurve());
  }
  // Without orientations every curve is taken forwards.
  std::vector<int> ones(static_cast<std::size_t>(n), 1);
  curve = new VyrQelTessCurve(n, curves.data(), orientations ? orientations : ones.data());
  if (curve->GetNumberOfPoints() <= 0)
  {
    curve->Release();
    curve = nullptr;
    return VYR_FAIL("the curve through the partitions has no points");
  }
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::BuildPartition(VyrIQelStudio* studio, const VyrQelStListOfObjects& nodes,
                                                VyrQelExtIStPartition1D*& partition, unsigned int* tag)
{
  partition = nullptr;
  if (!studio || nodes.GetNumberOf() == 0)
    return E_INVALIDARG;
  auto* created = new VyrQelExtIStPartition1D();
  // The tag has to be in place before Initialize, which registers it with the studio.
  if (tag)
    created->SetTag(++*tag);
  created->Initialize(studio, 0, nullptr, nullptr);
  created->Release();  // the studio keeps it
  VyrQelTessCurve* curve = nullptr;
  BuildGeometry(nodes, curve);
  if (!curve)
    return VYR_FAIL("no curve is built through the nodes");
  created->SetGeometry(curve);
  // The partition took its own reference in SetGeometry, so the builder's is given back.
  curve->Release();
  partition = created;
  return S_OK;
}

namespace
{
// The abscissa of the centre of `vertex` projected on `curve`.
double ProjectedAbscissa(VyrIQelStPartition* vertex, const VyrQelTessCurve& curve)
{
  double center[3] = {0.0, 0.0, 0.0};
  vertex->EstimateCenter(center);
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  // Only the abscissa is wanted; the closest point and the distance are dropped.
  curve.ClosestPoint(center, closest, s, d);
  return s;
}

// Keeps the part of `curve` after (keepSecond) or before the abscissa s; the rest is released.
VyrQelTessCurve* KeepPart(VyrQelTessCurve* curve, double s, bool keepSecond)
{
  // Takes over the caller's reference to `curve` and returns the curve to own from then on, so the
  // call must be written as own = KeepPart(own, ...). With a length of 10 and s = 4, keepSecond
  // keeps the part from 4 to 10.
  VyrQelTessCurve* first = nullptr;
  VyrQelTessCurve* second = nullptr;
  curve->Split(s, first, second);
  // No split, or no part on the wanted side, leaves the whole curve in use, so the result is never
  // null for a valid curve.
  if (!first && !second)
    return curve;
  VyrQelTessCurve* kept = keepSecond ? second : first;
  VyrQelTessCurve* dropped = keepSecond ? first : second;
  if (dropped)
    dropped->Release();
  if (!kept)
    return curve;
  curve->Release();
  return kept;
}

// The curve through the nodes with, between two consecutive nodes, the mid-side node of the edge
// that joins them.
HRESULT CurveThroughNodes(const VyrQelStListOfObjects& nodes, VyrQelTessCurve*& curve)
{
  // Mid-side nodes let the curve follow quadratic edges. For nodes A, B, C where only edge A-B has
  // a middle m, the points are A, m, B, C. Twice the node count is always enough room.
  VyrQelStListOfObjects points(nodes.GetNumberOf() * 2);
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
  {
    if (i > 0)
    {
      VyrQelStObject* pair[2] = {nodes[i - 1], nodes[i]};
      if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr))
        if (VyrQelStObject* middle = edge->GetInter())
          points.Add(middle);
    }
    points.Add(nodes[i]);
  }
  return VyrQelExtIStPartition1D::BuildGeometry(points, curve);
}
}  // namespace

HRESULT VyrQelExtIStPartition1D::BuildPartition(VyrIQelStudio* studio, int nbFathers, VyrIQelStPartition* const* fathers,
                                                const VyrQelStListOfObjects& nodes, VyrQelTessCurve* curve,
                                                VyrQelExtIStPartition1D*& partition, unsigned int* tag)
{
  // Builds an edge partition on a part of a given open curve or, without one, on a curve through
  // the nodes. It then copies the nodes and recreates the mesh edges that joined them. No father
  // means a closed contour; two fathers are the end vertices, in either order.
  partition = nullptr;
  const int n = nodes.GetNumberOf();
  if (!studio || n < 2)
    return E_INVALIDARG;
  VyrIQelStPartition* ordered[2] = {nullptr, nullptr};
  // Brings the count into 0 to 2, so -1 becomes 0 and 3 becomes 2. A null father array counts as
  // no fathers.
  const int count = fathers ? std::min(std::max(nbFathers, 0), 2) : 0;
  for (int i = 0; i < count; ++i)
    ordered[i] = fathers[i];

  VyrQelTessCurve* own = nullptr;
  // A given curve that is already closed is not used: the curve is then rebuilt through the nodes
  // in the other branch.
  if (curve && !curve->IsClose())
  {
    VyrQelTessCurve* single[1] = {curve};
    const int forwards[1] = {1};
    // Works on a curve of its own, so that closing or cutting it does not touch the caller's.
    own = new VyrQelTessCurve(1, single, forwards);
    if (own->GetNumberOfPoints() <= 0)
    {
      own->Release();
      return E_OUTOFMEMORY;
    }
    if (count == 0)
      own->SetClose();
    else if (count == 2)
    {
      // The fathers must follow the direction of the curve, because the first becomes the start.
      // Fathers projected at 8 and 2 are swapped; the curve is then cut before 2 and after 8.
      if (ProjectedAbscissa(ordered[1], *own) < ProjectedAbscissa(ordered[0], *own))
        std::swap(ordered[0], ordered[1]);
      own = KeepPart(own, ProjectedAbscissa(ordered[0], *own), /*keepSecond=*/true);
      // The second vertex is projected on the curve left by the first cut, because that is the one
      // being split now; an abscissa taken before the cut need not fit it.
      own = KeepPart(own, ProjectedAbscissa(ordered[1], *own), /*keepSecond=*/false);
    }
  }
  else
  {
    // Without vertices nothing but the nodes can show that the contour closes, so the list must
    // end with the node it began with.
    if (count == 0 && nodes[0] != nodes[n - 1])
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelExtIStPartition1D::BuildPartition Invalid contour nodes !!! \n");
      return VYR_FAIL("a contour without inner nodes does not close on its first node");
    }
    CurveThroughNodes(nodes, own);
    if (!own)
      return VYR_FAIL("no curve is built through the contour's nodes");
    if (count == 0)
      own->SetClose();
    else if (count == 2 && ProjectedAbscissa(ordered[1], *own) < ProjectedAbscissa(ordered[0], *own))
      std::swap(ordered[0], ordered[1]);
  }

  auto* created = new VyrQelExtIStPartition1D();
  if (tag)
    created->SetTag(++*tag);
  // The first father is the start (-1) and the second the end (1), which is what the ordering
  // above prepares.
  int orientations[2] = {-1, 1};
  created->Initialize(studio, static_cast<unsigned int>(count), ordered, orientations);
  created->Release();  // the studio keeps it
  // Needed before the chain is read: ordering the nodes relies on points created on this curve.
  created->SetGeometry(own);
  own->Release();

  for (VyrQelStObject* node : nodes)
  {
    VyrQelStObject* copy = nullptr;
    created->Import(node, copy);
  }

  VyrQelStListOfObjects chain;
  // Gives the vertex nodes and the inner nodes in order along the curve, so that each pair of
  // neighbours is a candidate for a mesh edge.
  VYR_TRY(GetAllNodes(created, chain));
  for (int i = 1; i < chain.GetNumberOf(); ++i)
  {
    auto* a = static_cast<VyrQelStObject*>(chain[i - 1]->GetExported());
    auto* b = static_cast<VyrQelStObject*>(chain[i]->GetExported());
    // Pairs without a source on both sides are passed over, as are two nodes with the same source,
    // for which no edge can be sought.
    if (!a || !b || a == b)
      continue;
    VyrQelStObject* sources[2] = {a, b};
    VyrQelStEdge* source = VyrQelStEdge::Find(2, sources, nullptr);
    // An edge is only made where the source nodes were joined by one, so gaps in the source mesh
    // stay gaps.
    if (!source)
      continue;
    VyrQelStNode* ends[2] = {static_cast<VyrQelStNode*>(chain[i - 1]), static_cast<VyrQelStNode*>(chain[i])};
    VyrQelStEdge* edge = nullptr;
    if (SUCCEEDED(created->CreateEdge(2, ends, edge)) && edge)
    {
      // The new edge refers to its source and takes over its frozen state.
      edge->SetExported(source);
      if (source->IsFrozen())
        edge->Freeze(0);
    }
  }
  partition = created;
  return S_OK;
}

// Measures --------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition1D::GetAllNodes(VyrIQelStPartition* partition, VyrQelStListOfObjects& nodes)
{
  // Appends start vertex nodes, inner nodes and end vertex nodes. Vertices V0 and V1 around a and
  // b give V0, a, b, V1. A closed edge with a, b, c gives a, b, c, a, so that neighbours in the
  // list cover the whole loop.
  if (!partition)
    return E_UNEXPECTED;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  if (n > 0)
    AppendVertexNodes(fathers[0], nodes);
  // The list may already hold nodes, so the first inner node of a closed edge is found by this
  // index and not at 0.
  const int before = nodes.GetNumberOf();
  VYR_TRY(partition->GetComposition(VyrQelStTypeNode, nodes));
  if (n > 1)
    AppendVertexNodes(fathers[1], nodes);
  else if (n == 0 && nodes.GetNumberOf() > before)
    nodes.Add(nodes[before]);
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::ComputeAbscissas(VyrIQelStPartition* partition, int& count, double*& abscissas,
                                                  int withEnds, VyrQelStListOfObjects* given)
{
  // Gives each node's distance from the start divided by the edge's length. On a length of 20,
  // nodes at 5 and 10 with the ends give 0, 0.25, 0.5 and 1. The caller frees the array with
  // delete[].
  count = 0;
  abscissas = nullptr;
  if (!partition)
    return E_UNEXPECTED;
  VyrQelStListOfObjects own;
  if (!given)
    VYR_TRY(partition->GetComposition(VyrQelStTypeNode, own));
  const VyrQelStListOfObjects& nodes = given ? *given : own;
  if (nodes.GetNumberOf() == 0 && !withEnds)
    return S_FALSE;
  const int expected = nodes.GetNumberOf() + (withEnds ? 2 : 0);

  PointPtr start(partition->CreatePoint());
  if (!start)
    return E_OUTOFMEMORY;
  if (!start->SetBoundaryPosition(nullptr, -1))
    return VYR_FAIL("the start point cannot be set at the edge's start");
  double length = 0.0;
  VyrQelStServices::ComputeLength(partition, length);
  // Refused here because every distance is divided by this length.
  if (length < kEpsilon)
    return VYR_FAIL("the edge's length is zero");

  // Values are gathered here first, so a failure on the way leaves `abscissas` null and nothing to
  // free.
  std::vector<double> values;
  if (withEnds)
    values.push_back(0.0);
  VyrQelPointOnSupport* work = given ? partition->GetWorkPoint() : nullptr;
  for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(nodes))
  {
    VyrQelPointOnSupport* point = nullptr;
    if (given)
    {
      // Given nodes need not belong to this edge, so their centres are projected on it through the
      // partition's shared work point. The edge's own nodes already have a position on it.
      if (!work)
        continue;
      double xyz[3];
      object->GetCenter(xyz);
      work->SetCoordinates(xyz);
      work->LocateOnSupport(nullptr, 1);
      point = work;
    }
    else
      point = object->GetPosition();
    if (!point)
      continue;
    double distance = 0.0;
    VYR_TRY(start->ComputeDistance(point, distance, nullptr));
    values.push_back(distance / length);
  }
  if (withEnds)
    values.push_back(1.0);
  // Given nodes may come in any order. The edge's own nodes need no sorting, as GetComposition
  // delivers them along the curve.
  if (given)
    std::sort(values.begin(), values.end());
  count = static_cast<int>(values.size());
  abscissas = new double[values.size()];
  std::copy(values.begin(), values.end(), abscissas);
  // Nodes without a usable point are skipped, and the count then differs from the expected one. On
  // this E_FAIL the array is still allocated and the caller must free it.
  return count == expected ? S_OK : E_FAIL;
}

HRESULT VyrQelExtIStPartition1D::ComputeCenterAndDirection(VyrIQelStPartition* partition, float center[3],
                                                           float direction[3])
{
  if (!partition)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* ends[2] = {nullptr, nullptr};
  const HRESULT result = BuildExtremities(partition, ends);
  // Both ends get an owner before the result is looked at, as in EstimateCenter, since a failure
  // may leave one of them created.
  PointPtr start(ends[0]);
  PointPtr end(ends[1]);
  if (SUCCEEDED(result))
  {
    PointPtr middle(partition->CreatePoint());
    if (!middle)
      return VYR_FAIL("the edge does not create its middle point");
    middle->PositionBetween(start.get(), end.get(), 0.5, 0);
    double along[3] = {0.0, 0.0, 0.0};
    middle->EvalDirection(along);
    for (int k = 0; k < 3; ++k)
    {
      // The values are narrowed to float on the way out; on failure neither array is written.
      center[k] = static_cast<float>(middle->GetCoordinates()[k]);
      direction[k] = static_cast<float>(along[k]);
    }
  }
  return result;
}

HRESULT VyrQelExtIStPartition1D::ComputeLength(const VyrQelStListOfPartitions& partitions, double*& cumulative,
                                               double* total)
{
  // Fills one fraction per partition, in list order, each including those before it. Lengths 2, 3
  // and 5 give 0.2, 0.5 and 1.0, with a total of 10. The caller frees the array with delete[].
  cumulative = nullptr;
  const int n = partitions.GetNumberOf();
  if (n == 0)
    return E_FAIL;
  std::vector<double> lengths(static_cast<std::size_t>(n), 0.0);
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
  {
    VYR_TRY(VyrQelStServices::ComputeLength(partitions[i], lengths[static_cast<std::size_t>(i)]));
    sum += lengths[static_cast<std::size_t>(i)];
  }
  // Allocated only once every length is known, so a failing length leaves the output null.
  cumulative = new double[static_cast<std::size_t>(n)];
  double running = 0.0;
  for (int i = 0; i < n; ++i)
  {
    // A total that is practically zero gives zeros for all partitions, so the last value is then 0
    // and not 1.
    running += sum > kEpsilon ? lengths[static_cast<std::size_t>(i)] / sum : 0.0;
    cumulative[i] = running;
  }
  if (total)
    *total = sum;
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::ComputeLengthStatistics(const VyrQelStListOfPartitions& partitions, int& count,
                                                         double& minimum, double& maximum, double& mean,
                                                         double& deviation)
{
  // Works on the mesh edges of the partitions, not on the curves. Without any edge the outputs are
  // all zero and the result is S_FALSE, which also keeps the divisions by `count` below from
  // dividing by zero.
  count = 0;
  minimum = maximum = mean = deviation = 0.0;
  std::vector<double> lengths;
  EdgeLengths(partitions, lengths);
  if (lengths.empty())
    return S_FALSE;
  count = static_cast<int>(lengths.size());
  minimum = *std::min_element(lengths.begin(), lengths.end());
  maximum = *std::max_element(lengths.begin(), lengths.end());
  double sum = 0.0;
  for (const double length : lengths)
    sum += length;
  mean = sum / count;
  double squares = 0.0;
  for (const double length : lengths)
    squares += (length - mean) * (length - mean);
  // Divides by the full count, not by count - 1. Lengths 2 and 4 give a mean of 3, squares that
  // sum to 2, and a deviation of 1.
  deviation = std::sqrt(squares / count);
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::ComputeMeanRatio(const VyrQelStListOfPartitions& partitions, double& ratio)
{
  // The ratio is the shortest mesh edge over the longest: lengths 2, 4 and 8 give 0.25. It stays 1
  // when there are no edges or all lengths are zero. An empty partition list gives S_FALSE,
  // partitions without edges S_OK.
  ratio = 1.0;
  if (partitions.GetNumberOf() == 0)
    return S_FALSE;
  std::vector<double> lengths;
  EdgeLengths(partitions, lengths);
  if (lengths.empty())
    return S_OK;
  const double longest = *std::max_element(lengths.begin(), lengths.end());
  if (longest > 0.0)
    ratio = *std::min_element(lengths.begin(), lengths.end()) / longest;
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::ComputeNodeRatio(const VyrQelStListOfObjects& nodes, double*& ratios)
{
  // Compares the two mesh edges at each inner node of the chain. ratios[i - 1] belongs to
  // nodes[i], so n nodes give n - 2 values, and fewer than three nodes give none. The caller frees
  // the array with delete[].
  ratios = nullptr;
  const int n = nodes.GetNumberOf();
  if (n < 3)
    return S_FALSE;
  ratios = new double[static_cast<std::size_t>(n - 2)];
  for (int i = 1; i + 1 < n; ++i)
  {
    VyrQelStObject* before[2] = {nodes[i - 1], nodes[i]};
    VyrQelStObject* after[2] = {nodes[i], nodes[i + 1]};
    VyrQelStEdge* first = VyrQelStEdge::Find(2, before, nullptr);
    VyrQelStEdge* second = VyrQelStEdge::Find(2, after, nullptr);
    double ratio = 1.0;
    if (first && second)
    {
      double direction[3];
      const double a = first->Direction(direction);
      const double b = second->Direction(direction);
      // Length before the node over length after it: 2 then 4 gives 0.5. An edge that is missing
      // leaves the ratio at 1, and a second edge of practically no length gives 0.
      ratio = b > kEpsilon ? a / b : 0.0;
    }
    ratios[i - 1] = ratio;
  }
  return S_OK;
}

HRESULT VyrQelExtIStPartition1D::ComputeMeshAngle(VyrIQelStPartition* face, double& angle)
{
  // Finds the sharpest corner between neighbouring mesh edges at the inner nodes of this edge, in
  // degrees, and uses the face's normal to tell angles below 180 from those above. The edge must
  // be meshed and listed by the face.
  if (!face)
    return E_UNEXPECTED;
  angle = 0.0;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio || GetMeshState() != VyrQelStMeshMeshed)
    return E_UNEXPECTED;
  if (OrientationInFace(face, this, /*last=*/true, nullptr) == 0)
    return VYR_FAIL("the edge is not on the face's contours");
  if (!GetFirst(VyrQelStTypeNode))
  {
    // Without inner nodes there is no corner to measure, so the edge counts as straight.
    angle = 180.0;
    return S_OK;
  }
  // Below every cosine, so that the first node replaces it.
  double kept = -2.0;
  int keptSide = 1;
  bool first = true;
  for (VyrQelStObject* object = GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    auto* node = static_cast<VyrQelStNode*>(object);
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    VyrQelStEdge* edges[2] = {nullptr, nullptr};
    int found = 0;
    for (int i = 0; i < n; ++i)
    {
      // A node's sons also include elements of other partitions. Only mesh edges that lie on this
      // edge form the corner.
      if (!sons[i] || sons[i]->GetDimension() != 1 || sons[i]->GetPartition() != this)
        continue;
      if (found < 2)
        edges[found] = static_cast<VyrQelStEdge*>(sons[i]);
      // Goes on counting past two, so that a node with three such edges is refused and not
      // measured with the first two.
      ++found;
    }
    if (found != 2)
      return VYR_FAIL("the end node is not shared by two mesh edges of the edge");
    double d1[3];
    double d2[3];
    if (edges[0]->Direction(d1) <= kEpsilon || edges[1]->Direction(d2) <= kEpsilon)
      return VYR_FAIL("a mesh edge at the end node has no direction");
    // The face is made the active support before the node's position is read, because the normal
    // is wanted on this face.
    studio->ActivateSupport(face);
    node->TrackerCheck();
    VyrQelPointOnSupport* position = node->GetPosition();
    if (!position)
      return E_UNEXPECTED;
    double normal[3] = {0.0, 0.0, 0.0};
    // A position on a surface gives the normal directly. Any other position is projected on the
    // face through its work point, and the normal is taken there.
    if (position->Is2DPointOnSupport())
      position->EvalDirection(normal);
    else
    {
      VyrQelPointOnSupport* work = face->GetWorkPoint();
      if (!work)
        return E_UNEXPECTED;
      work->SetCoordinates(position->GetCoordinates());
      work->LocateOnSupport(nullptr, 1);
      work->EvalDirection(normal);
    }
    // Reversed so that, with the first edge arriving at the node and the second leaving it, both
    // vectors point away from the node.
    const VyrMathVector a = -VyrMathVector(d1);
    const VyrMathVector b(d2);
    // The cross product is compared with the normal. For d1 = (1,0,0), d2 = (0,1,0) and normal
    // (0,0,1), a is (-1,0,0), b ^ a is (0,0,1) and the side is 1. The opposite normal gives -1.
    const int side = ((b ^ a) * VyrMathVector(normal)) > 0.0 ? 1 : -1;
    const double c = UnitOrZero(a) * UnitOrZero(b);
    // The largest cosine belongs to the smallest angle between the two edges, whatever its side.
    // The side is kept with it, for the final angle only.
    if (first || c > kept)
    {
      kept = c;
      keptSide = side;
      first = false;
    }
  }
  // Rounding can push the cosine just outside -1 to 1, where acos gives no number; the clamp
  // prevents this.
  angle = std::acos(std::clamp(kept, -1.0, 1.0)) * VyrRadianToDegree;
  // A corner that opens to the other side is measured the long way round: 90 becomes 270. A
  // straight pair has no cross product and lands on side -1, but 360 - 180 is still 180.
  if (keptSide == -1)
    angle = 360.0 - angle;
  return S_OK;
}

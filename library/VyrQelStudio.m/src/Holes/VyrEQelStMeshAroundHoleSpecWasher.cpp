// The washer of the hole spec: its outer border, the outward shift of hole nodes on edges that
// came out too short, the condensation of the rows, its objects, its proximity distance and its
// statistics.
#include "VyrEQelStMeshAroundHoleSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondenseLayer.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
using Values = VyrQelStSpecValues;

constexpr double kPi = 3.14159265358979323846;
// Used by OffsetBoundaryMesh as the smallest offset worth applying, so a zero or negative result
// moves no node.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kMinSizeMargin = 1.03;  // hole edges are pushed to a little above the minimum size
constexpr double kToleranceFactor = 5.0;

// The 0.0 start value keeps the accumulation in double: heights 0.5 and 0.75 give 1.25, where an
// integer start would truncate each partial sum. An empty list gives 0.0, so a spec without layers
// has no height.
double Sum(const std::vector<double>& values)
{
  return std::accumulate(values.begin(), values.end(), 0.0);
}

// The faces linked to the nodes of the list, each once.
void LinkedFaces(const VyrQelStListOfObjects& nodes, VyrQelStListOfObjects& faces)
{
  for (VyrQelStObject* object : nodes)
    if (object && object->GetType() == VyrQelStTypeNode)
      static_cast<VyrQelStNode*>(object)->GetLinkedFaces(faces, nullptr);
  faces.RemoveDuplicates();
}

// The fathers of a face are counted as its sides, so three means a triangle and any other count is
// treated as not one.
bool IsTriangle(VyrQelStObject* face)
{
  short n = 0;
  face->GetFathers(n);
  return n == 3;
}

// Grows a front of nodes by `rings` rings of elements; the elements met are gathered.
void GrowRings(VyrQelStListOfObjects& front, int rings, VyrQelStListOfObjects& elements)
{
  for (int ring = 0; ring < rings; ++ring)
  {
    // The same lists serve all rings. With rings = 2, the first pass takes the faces touching the
    // starting nodes and adds the nodes of those faces to the front; the second pass then also
    // reaches the faces touching these nodes. The front grows in place, so a caller that needs the
    // starting nodes must save them before the call.
    LinkedFaces(front, elements);
    for (VyrQelStObject* element : elements)
    {
      VyrQelStListOfObjects nodes;
      VyrQelStListOfObjects edges;
      if (element)
        element->GetNodesAndEdges(nodes, edges);
      front.Add(nodes);
    }
    front.RemoveDuplicates();
  }
}
}  // namespace

// Builds a curve by pushing each point of the hole edge outward over the face by the total height
// of the layers. The curve is allocated here and no pointer to it is kept, so the caller must
// release it. On failure curve is null and tag is 0.
HRESULT VyrEQelStMeshAroundHoleSpec::ComputeBoundingCurve(VyrQelTessCurve*& curve, unsigned int& tag)
{
  curve = nullptr;
  tag = 0;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrIQelStPartition* edge = nullptr;
  VyrIQelStPartition* face = nullptr;
  VYR_TRY(GetSupport(edge, face));
  _Studio->ActivateSupport(face);
  VyrQelPointOnSupport* work = face->GetWorkPoint();
  if (!work)
    return VYR_FAIL("the face has no work point");
  VyrQelStIsoDistribution distribution;
  VYR_TRY(GetSpec(this, distribution));
  int n = 0;
  double* points = nullptr;
  double* directions = nullptr;
  const HRESULT offset = VyrQelExtIStPartition1D::ComputeOffset(edge, distribution, face, n, points, directions);
  // The arrays are taken into ownership before the result is tested, so they are released on the
  // failure path as well.
  const std::unique_ptr<double[]> ownedPoints(points);
  const std::unique_ptr<double[]> ownedDirections(directions);
  // An edge that gives no point returns the result of the offset itself, which can be a success,
  // so callers must test curve for null and not only the result.
  if (FAILED(offset) || n < 1)
    return offset;

  std::vector<double> heights;
  Values::ReadDoubles(this, "SizeLayers", heights);
  const double height = Sum(heights);
  std::vector<double> moved;
  for (int i = 0; i < n; ++i)
  {
    // One work point serves the whole loop. Its displaced coordinates must be copied into moved
    // before the next pass sets it to another point.
    work->SetCoordinates(points + 3 * i);
    work->LocateOnSupport(nullptr, 1);
    work->Displace(directions + 3 * i, height, nullptr, VyrQelPointOnSupport::Geodesic);
    const double* at = work->GetCoordinates();
    moved.insert(moved.end(), at, at + 3);
  }
  curve = new (std::nothrow) VyrQelTessCurve(n, moved.data(), 1, nullptr);
  if (!curve)
    return E_OUTOFMEMORY;
  tag = face->GetTag();
  return S_OK;
}

// Enlarges the ring of hole nodes on a circular contour. A given offset is used directly, without
// the edge length test; otherwise the offset is derived from the edges that came out too short.
// Both are capped by the largest offset the studio allows, and a cap of zero or less turns the
// shift off.
HRESULT VyrEQelStMeshAroundHoleSpec::OffsetBoundaryMesh(double* given)
{
  if (!_Studio)
    return VYR_FAIL("the hole spec has no studio");
  VyrIQelStPartition* edge = nullptr;
  VyrIQelStPartition* face = nullptr;
  VYR_TRY(GetSupport(edge, face));
  const double minSize = _Studio->GetMinMeshSize(0);
  const double tolerance = kToleranceFactor * _Studio->GetGeometricTolerance();
  double size = 0.0;
  double largestOffset = 0.0;
  double third = 0.0;
  _Studio->GetDeviationSizes(size, largestOffset, third);
  if (largestOffset <= 0.0 || !edge->IsCircularContour())
    return S_OK;

  double offset = 0.0;
  if (given)
    offset = *given;
  else
  {
    VyrQelStListOfObjects edges;
    edge->GetComposition(VyrQelStTypeEdge, edges);
    double total = 0.0;
    bool tooShort = false;
    int k = 0;
    for (VyrQelStEdge* object : VyrTyped<VyrQelStEdge>(edges))
    {
      if (!object)
        continue;
      double direction[3];
      const double length = object->Direction(direction);
      // One edge under the minimum size is enough to ask for a shift, but the amount of the shift
      // comes from the mean length of all the edges counted.
      tooShort = tooShort || length < minSize;
      total += length;
      ++k;
    }
    if (!tooShort || k == 0)
      return S_OK;
    const double mean = total / k;
    // A regular polygon with k sides of length s has a radius of s / (2 sin(pi / k)), so this is
    // the growth in radius that brings the mean side to 1.03 times the minimum. With k = 6,
    // minimum 2 and mean 1.8, it is (2.06 - 1.8) * 0.5 / 0.5 = 0.26. When the mean is already
    // above the target the value is negative and the next test returns without moving anything.
    offset = (kMinSizeMargin * minSize - mean) * 0.5 / std::sin(kPi / k);
  }
  if (offset < kEpsilon)
    return S_OK;
  offset = std::min(offset, largestOffset);

  VyrQelPointOnSupport* work = face->GetWorkPoint();
  if (!work)
    return VYR_FAIL("the face has no work point");
  _Studio->ActivateSupport(face);
  int count = 0;
  double* points = nullptr;
  double* directions = nullptr;
  double* sizes = nullptr;
  int baseCount = 0;
  const HRESULT computed = VyrQelExtIStPartition1D::ComputeOffset(edge, face, count, points, directions, sizes,
                                                                  baseCount, 0, nullptr);
  const std::unique_ptr<double[]> ownedPoints(points);
  const std::unique_ptr<double[]> ownedDirections(directions);
  const std::unique_ptr<double[]> ownedSizes(sizes);
  VYR_TRY(computed);
  VyrQelStListOfObjects nodes;
  VYR_TRY(VyrQelExtIStPartition1D::GetAllNodes(edge, nodes));
  // Points and nodes are paired by index, so the loop stops at the shorter of the two lists.
  const int n = std::min(count, nodes.GetNumberOf());
  for (int i = 0; i < n; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(nodes[i]);
    if (!node || !node->GetPosition())
      continue;
    work->SetCoordinates(points + 3 * i);
    work->LocateOnSupport(nullptr, 1);
    work->Displace(directions + 3 * i, offset, nullptr, VyrQelPointOnSupport::Geodesic);
    // The new position starts as a clone of the node's present one and then receives the displaced
    // coordinates, so the node keeps the same kind of point. A 2D point on a support is projected
    // again, because its coordinates were set from outside.
    const std::unique_ptr<VyrQelPointOnSupport> position(node->GetPosition()->Clone());
    position->SetCoordinates(work->GetCoordinates());
    if (position->Is2DPointOnSupport())
      position->ProjectOnGeometry(tolerance, nullptr);
    node->SetPosition(position.get());
    node->SetOutsideGeometry();
  }
  return S_OK;
}

// The level switches the options on in steps: 0 or less condenses without smoothing, 1 and 2 add
// smoothing, and 3 or more also checks the layer.
HRESULT VyrEQelStMeshAroundHoleSpec::OptimizeMesh(int level)
{
  if (!_Studio)
    return E_UNEXPECTED;
  VyrIQelStPartition* edge = nullptr;
  VyrIQelStPartition* face = nullptr;
  VYR_TRY(GetSupport(edge, face));
  std::vector<double> heights;
  if (FAILED(Values::ReadDoubles(this, "SizeLayers", heights)))
    return E_OUTOFMEMORY;
  VyrQelStCondenseLayer condense(_Studio);
  condense.SetSmoothing(level > 0 ? 1 : 0);
  condense.SetCheckLayer(level > 2 ? 1 : 0);
  VYR_TRY(condense.SetSupport(edge, face, static_cast<int>(heights.size()), heights.data()));
  return condense.Execute();
}

// When the support cannot be found the answer is 1, so a spec without a face counts as optimized.
int VyrEQelStMeshAroundHoleSpec::IsOptimized()
{
  VyrIQelStPartition* edge = nullptr;
  VyrIQelStPartition* face = nullptr;
  if (FAILED(GetSupport(edge, face)) || !face)
    return 1;
  return face->IsOptimized() ? 1 : 0;
}

HRESULT VyrEQelStMeshAroundHoleSpec::GetContent(VyrQelStListOfObjects& objects)
{
  VyrIQelStPartition* edge = nullptr;
  VyrIQelStPartition* face = nullptr;
  GetSupport(edge, face);
  if (!edge || edge->GetMeshState() < VyrQelStMeshMeshed)
    return S_OK;
  VyrQelStListOfObjects front;
  VyrQelExtIStPartition1D::GetAllNodes(edge, front);
  // The hole nodes must be added before GrowRings runs, because it extends front with the nodes of
  // the outer rings, and those are not part of the content.
  objects.Add(front);
  const int rings = Values::Count(this, "SizeLayers");
  if (rings < 1)
    return S_OK;
  VyrQelStListOfObjects elements;
  GrowRings(front, rings, elements);
  // The rings can spread over the hole edge or the outer border onto other faces, so only elements
  // that belong to the supporting face are kept.
  for (VyrQelStObject* element : elements)
    if (element && element->GetPartition() == face)
      objects.Add(element);
  objects.RemoveDuplicates();
  return S_OK;
}

// The distance is the layer height scaled by a factor taken from the edge's node count, plus one
// mesh size. With heights 2 and 3, a factor of 1.2 and a mesh size of 10, it is 1.2 * 5 + 10 = 16.
// _nodeCounts must hold an entry for each index of _edges.
HRESULT VyrEQelStMeshAroundHoleSpec::ComputeProximities()
{
  if (!_Studio || !_nodeCounts)
    return VYR_FAIL("the hole spec has no studio or node counts");
  std::vector<double> heights;
  if (FAILED(Values::ReadDoubles(this, "SizeLayers", heights)))
    return E_OUTOFMEMORY;
  const double height = Sum(heights);
  HRESULT result = S_OK;
  for (int i = 0; i < _edges.GetNumberOf(); ++i)
  {
    const double distance = VyrQelMath::HeightToLength(_nodeCounts[i]) * height + _Studio->GetMeshSize();
    result = ComputeProximities(distance, 0, nullptr, "");
  }
  return result;
}

HRESULT VyrEQelStMeshAroundHoleSpec::DumpStatistics()
{
  int holeEdges = 0;
  VyrQelStListOfObjects faces;
  for (VyrIQelStPartition* edge : _edges)
  {
    if (!edge)
      continue;
    holeEdges += edge->GetNumberOf(VyrQelStTypeEdge);
    VyrQelStListOfObjects nodes;
    VyrQelExtIStPartition1D::GetAllNodes(edge, nodes);
    LinkedFaces(nodes, faces);
  }
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || !stats->IsActive())
    return S_OK;
  // The faces were gathered through the hole nodes, so a face that touches the hole only at a
  // corner is counted too. With 8 hole edges, 8 quadrangles make a washer, while a ninth face or a
  // single triangle does not.
  int triangles = 0;
  for (VyrQelStObject* face : faces)
    if (face && IsTriangle(face))
      ++triangles;
  // A complete ring of quadrangles: one face on each hole edge, and no triangle.
  const bool washer = triangles == 0 && faces.GetNumberOf() == holeEdges;
  stats->SumColumnAttrValue("MESH_AROUND_HOLE", 1, "NbSpecs", 1, "SUM", "", 1);
  stats->SumColumnAttrValue("MESH_AROUND_HOLE", 2, "NbWashers", washer ? 1 : 0, "SUM", "", 1);
  stats->SumColumnAttrValue("MESH_AROUND_HOLE", 3, "NbElements", faces.GetNumberOf(), "SUM", "", 1);
  stats->SumColumnAttrValue("MESH_AROUND_HOLE", 4, "NbTriangles", triangles, "SUM", "", 1);
  return S_OK;
}

// Adds the first son that is a hole domain of the partition and stops there. A partition that is
// null or not one-dimensional is refused, and E_FAIL means that no son qualified.
HRESULT VyrEQelStMeshAroundHoleSpec::Get2DSupport(VyrIQelStPartition* partition, VyrQelStListOfPartitions& faces)
{
  if (!partition || partition->GetDimension() != 1)
    return E_INVALIDARG;
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  for (unsigned int i = 0; i < n && sons; ++i)
    if (sons[i] && VyrQelExtIStPartition1D::IsHoleDomain(partition, sons[i]))
      return faces.Add(sons[i]);
  return E_FAIL;
}

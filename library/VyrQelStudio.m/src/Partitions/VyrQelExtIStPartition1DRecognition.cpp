// What an edge partition is in its surroundings: a hole contour, the hole of a face; the order of
// a chain of edge partitions; and the size map along its mesh.
#include "VyrQelExtIStPartition1D.h"

#include "VyrIQelSizeMap.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTessSupport.h"
#include "VyrTolerance.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double kAreaFactor = 1e-10;  // of the squared scale
// Three elements around a closed contour have three distinct corners, just enough for the triangle
// compared in IsHoleDomain.
constexpr int kHoleTestElements = 3;

// Used to rule out open edges: a contour made of one edge has no vertices or has the same one at
// both ends.
bool HasTwoDifferentFathers(VyrIQelStPartition* edge)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  return n == 2 && fathers[0] != fathers[1];
}

double LengthOf(VyrIQelStPartition* edge)
{
  double length = 0.0;
  VyrQelStServices::ComputeLength(edge, length);
  return length;
}

// The orientation of the first use of `edge` by `face`.
int FirstOrientation(VyrIQelStPartition* face, VyrIQelStPartition* edge)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
    if (fathers[i] == edge)
      return face->GetFatherOrientation(i);
  return 0;
}
}  // namespace

// Decides by the faces on the edge. Between two faces a closed edge is a hole contour and is not
// free; on a single face it is one unless its length equals that of the face's longest contour.
// `free` stays true in the other cases, including those that return false. The oblong outputs are
// written only when `oblong` is given.
bool VyrQelExtIStPartition1D::IsHoleContour(VyrIQelStPartition* edge, bool& free, bool& circular, bool* oblong,
                                            int* nbPoints, double (*points)[3])
{
  free = true;
  circular = true;
  if (!edge || edge->GetDimension() == 0)
    return false;
  circular = edge->IsCircularContour();
  if (oblong)
  {
    int count = 0;
    double found[kMaxOblongPoints][3] = {};
    *oblong = edge->IsOblongContour(count, found);
    // Keeps the reported count within the local buffer. The caller's `points` must have room for
    // kMaxOblongPoints entries.
    count = std::min(std::max(count, 0), kMaxOblongPoints);
    if (nbPoints)
      *nbPoints = count;
    if (points)
      for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
          points[i][k] = found[i][k];
  }
  if (HasTwoDifferentFathers(edge))
    return false;
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = edge->GetSons(nbSons);
  if (nbSons == 2 && sons[0] && sons[1])
  {
    free = false;
    return true;
  }
  if (nbSons != 1 || !sons[0] || sons[0]->GetDimension() != 2)
    return false;
  VyrIQelStPartition* face = sons[0];
  VyrQelStListOfPartitions contours;
  int* starts = nullptr;
  // `starts` holds one more entry than there are contours: contour c runs from starts[c] up to,
  // but not including, starts[c + 1].
  const int count = face->GetContours(contours, starts, 0);
  double longest = 0.0;
  for (int c = 0; c < count; ++c)
  {
    double length = 0.0;
    for (int i = starts[c]; i < starts[c + 1]; ++i)
      length += LengthOf(contours[i]);
    longest = std::max(longest, length);
  }
  delete[] starts;
  // An edge mentioned twice in the contours counts twice there, so its own length is multiplied to
  // match. The exact comparison works because both sides come from the same LengthOf values. With
  // an outer contour of 40 and an inner edge of 6, the inner edge is a hole (6 != 40) and a single
  // outer edge is not (40 == 40).
  const double own = LengthOf(edge) * contours.GetNumberOfMentions(edge);
  return own != longest;
}

// Tells whether `face` is the one around the hole that `edge` bounds. With one adjacent face it is
// enough that it be `face`. With two, three contour points are moved by one unit into each face,
// and the face whose moved points span the larger triangle is the one around.
bool VyrQelExtIStPartition1D::IsHoleDomain(VyrIQelStPartition* edge, VyrIQelStPartition* face)
{
  if (!edge || edge->GetDimension() == 0 || !face)
    return false;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio || !studio->GetGeomSupport())
    return false;
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(studio->GetGeomSupport()->GetScale());
  // The tolerance is an area, hence the squared scale: a scale of 1000 gives 1e-4.
  const double tolerance = scale * kAreaFactor * scale;
  if (HasTwoDifferentFathers(edge))
    return false;
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = edge->GetSons(nbSons);
  if (nbSons == 1)
    return sons[0] == face;
  if (nbSons != 2 || !sons[0] || !sons[1])
    return false;

  VyrQelStMesher1D mesher;
  if (FAILED(mesher.SetSupport(edge)))
    return false;
  VyrQelStIsoDistribution distribution;
  distribution.Size = 0.0;
  distribution.NbEdges = kHoleTestElements;
  mesher.Compute(distribution);
  int n = 0;
  VyrQelPointOnSupport** computed = nullptr;
  mesher.GetComputedPoints(n, computed);
  // Takes over the array so that the returns below release it.
  const std::unique_ptr<VyrQelPointOnSupport*[]> release(computed);
  if (n < 3)
    return false;

  double areas[2] = {0.0, 0.0};
  for (int s = 0; s < 2; ++s)
  {
    VyrIQelStPartition* son = sons[s];
    studio->ActivateSupport(son);
    VyrQelPointOnSupport* work = son->GetWorkPoint();
    const int orientation = FirstOrientation(son, edge);
    // A face that cannot be evaluated keeps the area 0 and loses to a positive one.
    if (!work || orientation == 0)
      continue;
    VyrMathVector offsets[3];
    for (int i = 0; i < 3; ++i)
    {
      VyrQelPointOnSupport* point = computed[i];
      work->CopyLocation(point, 1);
      work->SetCoordinates(point->GetCoordinates());
      work->LocateOnSupport(nullptr, 1);
      double normal[3] = {0.0, 0.0, 0.0};
      work->EvalDirection(normal);
      double tangent[3] = {0.0, 0.0, 0.0};
      point->EvalDirection(tangent);
      // Into the face: a face lies on the left of the edges it uses forwards, as the offsets of
      // an edge partition and the material direction of an edge use have it. Then the face
      // around the hole sees its offsets move away from the contour's centre.
      VyrMathVector u = (VyrMathVector(normal) ^ VyrMathVector(tangent)).Normalized();
      // A face that uses the edge backwards lies on the other side of the tangent.
      if (orientation < 0)
        u = -u;
      offsets[i] = VyrMathVector(point->GetCoordinates()) + u;
    }
    areas[s] = VyrQelMath::ComputeTriangleSurface(offsets[0].Data(), offsets[1].Data(), offsets[2].Data(), tolerance);
  }
  // For a circle of radius 3 with evenly spaced points, the face around moves them to radius 4 and
  // the inner one to radius 2, giving areas of about 20.8 and 5.2. Equal areas select sons[0].
  VyrIQelStPartition* around = areas[1] > areas[0] ? sons[1] : sons[0];
  // The loop has activated the supports of the two sons in turn, so that of `face` is made active
  // again.
  studio->ActivateSupport(face);
  return around == face;
}

// Sorts the edges into a walk from vertex to vertex and gives the two end vertices. For edges b
// (V2-V3), a (V1-V2), c (V3-V4), V1 is the first vertex found with a single edge of the list, so
// the order is a, b, c and the ends are V1 and V4. On failure the list is left as it was and both
// ends are null.
HRESULT VyrQelExtIStPartition1D::OrderByContinuity(VyrQelStListOfPartitions& edges, VyrIQelStPartition* ends[2])
{
  ends[0] = ends[1] = nullptr;
  const int n = edges.GetNumberOf();
  if (n == 0)
    return E_UNEXPECTED;

  // The start: a vertex used by exactly one partition of the list.
  VyrIQelStPartition* start = nullptr;
  for (int i = 0; i < n && !start; ++i)
  {
    VyrIQelStPartition* edge = edges[i];
    if (!edge)
      return VYR_FAIL("the list of edges to order holds a null");
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = edge->GetFathers(nbFathers);
    for (unsigned int f = 0; f < nbFathers && !start; ++f)
    {
      unsigned int nbSons = 0;
      VyrIQelStPartition** sons = fathers[f]->GetSons(nbSons);
      int inList = 0;
      for (unsigned int s = 0; s < nbSons; ++s)
        if (edges.IsIn(sons[s]))
          ++inList;
      if (inList == 1)
        start = fathers[f];
      else if (inList > 2)
        return VYR_FAIL("a vertex joins more than two of the edges");
    }
  }
  // No loose end was found, so the edges close on themselves and the walk may begin at the first
  // vertex of the first edge. If that edge has no vertices, there is nothing to order and the ends
  // stay null.
  if (!start)
  {
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = edges[0]->GetFathers(nbFathers);
    if (nbFathers == 0)
      return S_OK;
    if (!fathers[0])
      return VYR_FAIL("the first edge has lost a vertex");
    start = fathers[0];
  }

  VyrQelStListOfPartitions ordered(n);
  VyrIQelStPartition* current = start;
  while (true)
  {
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = current->GetSons(nbSons);
    VyrIQelStPartition* next = nullptr;
    for (unsigned int s = 0; s < nbSons && !next; ++s)
      if (edges.IsIn(sons[s]) && !ordered.IsIn(sons[s]))
        next = sons[s];
    if (!next)
      return VYR_FAIL("the edges do not form one chain");
    ordered.Add(next);
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = next->GetFathers(nbFathers);
    if (nbFathers == 0)
      return VYR_FAIL("an edge of the chain has no vertices");
    // Steps to the opposite vertex. An edge with one vertex, or the same one twice, leads back to
    // where it began.
    current = fathers[0] != current || nbFathers < 2 ? fathers[0] : fathers[1];
    // These tests must come before the next search, which would find no edge left after the last
    // one and report a broken chain.
    if (current == start || ordered.GetNumberOf() == n)
      break;
  }
  ends[0] = start;
  ends[1] = current;
  edges = ordered;
  return S_OK;
}

// The answer is worked out with the support of the first adjacent face active. An edge without
// geometry gives S_FALSE with `applicable` false, which is not a failure code, so callers must
// read the flag.
HRESULT VyrQelExtIStPartition1D::IsSizeMapApplicable(VyrIQelSizeMap* sizeMap, double sag, bool& applicable)
{
  applicable = false;
  if (!sizeMap)
    return E_INVALIDARG;
  VyrQelTessGeometry* geometry = GetGeometry();
  if (!geometry)
    return S_FALSE;
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = GetSons(nbSons);
  VyrIQelStudio* studio = GetStudio();
  if (nbSons == 0 || !sons[0] || sons[0]->GetDimension() != 2 || !studio)
    return E_FAIL;
  studio->ActivateSupport(sons[0]);
  applicable = geometry->IsSizeMapApplicable(sizeMap, sag, studio->GetLimitRatioForSizeMap());
  return S_OK;
}

namespace
{
// A clone of the position of `node`; a vertex point is moved to the start (-1) or the end (1) of
// the curve of `reference`.
std::unique_ptr<VyrQelPointOnSupport> EndClone(VyrQelStNode* node, const VyrQelPointOnSupport& reference, int end)
{
  // The position is dereferenced without a test, so the caller has to check it first, as
  // UpdateSizeMap does. Working on a clone leaves the node's own position unchanged.
  std::unique_ptr<VyrQelPointOnSupport> clone(node->GetPosition()->Clone());
  if (clone && clone->Is0DPointOnSupport())
    clone->SetBoundaryPosition(&reference, end);
  return clone;
}
}  // namespace

// Sets a size in the map at the inner nodes of a meshed edge. An active specification takes
// precedence: it does the update itself, or nothing happens if it is volatile. An edge not yet
// meshed is no error.
HRESULT VyrQelExtIStPartition1D::UpdateSizeMap(VyrIQelSizeMap* sizeMap)
{
  if (!sizeMap)
    return E_INVALIDARG;
  if (GetDimension() != 1)
    return E_UNEXPECTED;
  if (VyrIQelStSpec* spec = GetActiveSpec())
    return spec->IsVolatile() ? S_OK : spec->UpdateSizeMap(sizeMap, nullptr);
  if (GetMeshState() < VyrQelStMeshMeshed)
    return S_OK;
  VyrQelStListOfObjects nodes;
  VYR_TRY(GetAllNodes(this, nodes));
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the edge has no studio");
  studio->ActivateSupport(this);
  VyrQelPointOnSupport* work = GetWorkPoint();
  if (!work)
    return E_UNEXPECTED;
  VyrQelTessSupport* support = studio->GetGeomSupport();
  // The first and last nodes lack a neighbour on one side and get no size here; with fewer than
  // three nodes the loop does not run.
  for (int i = 1; i + 1 < nodes.GetNumberOf(); ++i)
  {
    auto* before = static_cast<VyrQelStNode*>(nodes[i - 1]);
    auto* node = static_cast<VyrQelStNode*>(nodes[i]);
    auto* after = static_cast<VyrQelStNode*>(nodes[i + 1]);
    if (!before || !node || !after || !before->GetPosition() || !node->GetPosition() || !after->GetPosition())
      return VYR_FAIL("a node of the edge is missing or has no position");
    // `work` is put on the edge at the node, since it then serves as the curve reference for both
    // clones and as the source of the coordinates for the support's point.
    work->SetCoordinates(node->GetPosition()->GetCoordinates());
    double distanceToCurve = 0.0;
    VYR_TRY(work->LocateOnSupport(&distanceToCurve, 1));
    std::unique_ptr<VyrQelPointOnSupport> a = EndClone(before, *work, -1);
    std::unique_ptr<VyrQelPointOnSupport> b = EndClone(after, *work, 1);
    if (!a || !b)
      return E_OUTOFMEMORY;
    double d = 0.0;
    const HRESULT measured = a->ComputeDistance(b.get(), d, nullptr);
    if (FAILED(measured))
      return measured;
    // The size map is kept on the tessellated support: the size goes on the support's point
    // under the node.
    VyrQel2DPointOnSupport onSupport(support, work->GetCoordinates());
    if (support)
      onSupport.LocateOnSupport(nullptr, 1);
    // The size is half the distance between the two neighbours: on a straight edge with spacings
    // of 0.8 and 1.2 around the node, d is 2.0 and the size 1.0, their mean.
    VYR_TRY(sizeMap->SetSizeOnPoint(&onSupport, d * 0.5, -1.0));
  }
  return sizeMap->SetSizeImposed(2);
}

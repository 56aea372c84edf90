// The target of a thin sweep: each source node projected on the target support in an order that
// grows from the boundary, every projection starting from the triangle of a neighbour placed before
// it; a projection that strays from the guide direction or the source normal, or falls short of the
// neighbour's height, is tried again with other search radii and starts.
#include "VyrIQelConnectivity.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
constexpr double kShortVector = 1e-12;
constexpr double kNullNormal = 1e-16;
constexpr double kAcrossGuideCosine = 0.342;  // cos 70°: the plain projection left the guide direction
constexpr double kAlongNormalCosine = 0.707;  // cos 45°: the plain projection left the source normal
constexpr double kShortProjection = 0.5;      // of the neighbour's height
constexpr double kUniformFactor = 4.0;        // of squared lengths: the boundary deviation is about even
constexpr double kWideSag = 1.21;             // of the squared height: a search that may walk far
constexpr double kNarrowSag = 0.04;           // of the squared height: a search that stays close
constexpr double kNormalStep = 0.8;           // of the height, against the source normal
constexpr double kFarEnough = 0.1;            // of the height, against a squared distance (kept as used)

// The length is handed back along with the direction because callers need both. A vector too short
// to normalise is returned unchanged, and its cosine with any unit vector then comes out near
// zero.
VyrMathVector Unit(const VyrMathVector& v, double& length)
{
  length = v.Norm();
  return length > kShortVector ? v / length : v;
}

// The triangle on which a point was last located, or null.
VyrQelTessTriangle* TriangleOf(const VyrQelPointOnSupport* point)
{
  const auto* point2D =
      point && point->Is2DPointOnSupport() ? static_cast<const VyrQel2DPointOnSupport*>(point) : nullptr;
  return point2D ? point2D->GetTessTriangle() : nullptr;
}

// Puts the point at `xyz` and locates it on the support from `start`; the coordinates found.
VyrMathVector LocateFrom(VyrQelPointOnSupport* point, VyrQelTessTriangle* start, const VyrMathVector& xyz)
{
  point->SetCoordinates(xyz.Data());
  if (start && point->Is2DPointOnSupport())
    (void)static_cast<VyrQel2DPointOnSupport*>(point)->LocateOnSupport(start, nullptr, 0);
  else
    (void)point->LocateOnSupport(nullptr, 0);
  // The outcome of the location is not reported: the caller has to judge the coordinates
  // themselves, as PlaceThinTarget does with its height and direction tests.
  return VyrMathVector(point->GetCoordinates());
}

// The support's stop distance changed for one location and restored on every way out.
class SagScope
{
public:
  // The old value is read before the new one is set. The support is shared by the points located
  // on it, so a value left behind would alter later searches.
  SagScope(VyrQelTessSupport& support, double sag2) : _Support(support), _Saved(support.GetSag2())
  {
    support.SetSag2(sag2);
  }
  ~SagScope() { _Support.SetSag2(_Saved); }
  // A copy would put the saved value back a second time, possibly in the middle of another scope.
  SagScope(const SagScope&) = delete;
  SagScope& operator=(const SagScope&) = delete;

private:
  VyrQelTessSupport& _Support;
  double _Saved;
};
}  // namespace

// Needs the points made by InitializeTargetLayer and the weights of ComputeWeights. Each interior
// node first gets a place from the layer sweep, then a plain projection, and, where that looks
// wrong, one or two searches with another stop distance.
HRESULT VyrQelBasicSweepStSpec::PlaceThinTarget()
{
  if (_TargetPoints.empty())
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  const int L = _NbLayers;
  if (_TargetPoints.size() < static_cast<std::size_t>(N))
    return E_UNEXPECTED;
  // The boundary comes first because the sweep draws its displacements from it. The places the
  // sweep gives the interior nodes remain for those whose source normal cannot be computed.
  VYR_TRY(LoadTargetBoundary());
  (void)SweepLayer(PositionOf(0, 0), PositionOf(L, 0));

  const double* S = PositionOf(0, 0);
  double* T = PositionOf(L, 0);
  std::vector<int> order;
  std::vector<int> parent;
  try
  {
    order.assign(static_cast<std::size_t>(N), -1);
    parent.assign(static_cast<std::size_t>(N), -1);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  if (FAILED(ComputePropagationOrder(order.data(), parent.data())))
  {
    // Without an order, every interior node is projected alone.
    for (int i = B; i < N; ++i)
    {
      VyrQelPointOnSupport* point = _TargetPoints[i];
      if (!point)
        return E_UNEXPECTED;
      point->SetCoordinates(S + 3 * i);
      (void)point->LocateOnSupport(nullptr, 0);
      point->GetCoordinates(T + 3 * i);
    }
    return S_OK;
  }

  // Tells whether the squared boundary deviations stay within a factor of 4 of each other, that is
  // 2 in length. Only then is a projection much shorter than its neighbour's height taken as a
  // sign of error.
  bool uniform = false;
  if (B >= 1)
  {
    uniform = true;
    double lo = ComputeBoundaryDeviation(S, T, 0);
    double hi = lo;
    for (int j = 1; j < B; ++j)
    {
      // The squared distance from source to target is never less than the deviation and costs no
      // walk over the edges. If it fits the range so far, the node is passed over and the range is
      // left as it was.
      const double s = (VyrMathVector(T + 3 * j) - VyrMathVector(S + 3 * j)).SquareNorm();
      if (std::max(hi, s) <= kUniformFactor * std::min(lo, s))
        continue;
      const double d = ComputeBoundaryDeviation(S, T, j);
      if (d < lo)
        lo = d;
      else
        hi = std::max(hi, d);
      // With lo = 1 and hi = 3, a deviation of 5 gives 5 > 4 and ends the search. An unmeasured
      // deviation, -1, also ends it: the bound becomes -4, which hi always exceeds.
      if (hi > kUniformFactor * lo)
      {
        uniform = false;
        break;
      }
    }
  }

  for (int slot = B; slot < N; ++slot)
  {
    const int a = order[static_cast<std::size_t>(slot)];
    const int p = parent[static_cast<std::size_t>(slot)];
    // Slots the propagation never filled still hold -1, which is how an interior node cut off from
    // the boundary shows up here.
    if (a < 0 || a >= N || p < 0 || p >= N)
      return VYR_FAIL("a node of the thin target was not reached from the boundary");
    const VyrMathVector X(S + 3 * a);
    double h = 0.0;
    // The guide direction v runs from the neighbour's target place back to its source place, and h
    // is the neighbour's height; w and g below are the same two measures for the node itself, so
    // they compare directly.
    const VyrMathVector v = Unit(VyrMathVector(S + 3 * p) - VyrMathVector(T + 3 * p), h);
    VyrQelPointOnSupport* Pa = _TargetPoints[a];
    VyrQelPointOnSupport* Pp = _TargetPoints[p];
    if (!Pa || !Pp)
      return VYR_FAIL("a node of the thin target has no point on the support");
    // The neighbour is a boundary node or was placed in an earlier slot, so its point has already
    // been located and gives a start close by.
    VyrQelTessTriangle* t = TriangleOf(Pp);
    VyrQelTessSupport* G = t && t->face ? t->face->GetSupport() : nullptr;

    const VyrMathVector Q = LocateFrom(Pa, t, X);
    double g = 0.0;
    const VyrMathVector w = Unit(X - Q, g);
    double normal[3] = {0.0, 0.0, 0.0};
    bool refine = false;
    // Without a support there is no stop distance to change, so the plain projection is kept
    // whatever its direction.
    if (w * v > kAcrossGuideCosine || !G)
    {
      double parentNormal[3];
      if (FAILED(ComputeSourceNormal(p, parentNormal)) || FAILED(ComputeSourceNormal(a, normal)))
        continue;  // the node keeps its place from the layer sweep
      // With an even boundary and h = 10, a plain projection shorter than 5 is searched again; so
      // is one leaning more than 45 degrees from the source normal, which is expected to point
      // from the target towards the source.
      refine = G && ((uniform && g < kShortProjection * h) || w * VyrMathVector(normal) < kAlongNormalCosine);
    }
    else
    {
      if (FAILED(ComputeSourceNormal(a, normal)))
        continue;
      refine = true;
    }
    if (!refine)
    {
      Q.GetCoord(T + 3 * a);
      continue;
    }

    const VyrMathVector n(normal);
    VyrMathVector R;
    {
      // The squared factors stand for lengths of 1.1 h here and 0.2 h in the second search. The
      // braces end each scope right after its location, so the support has its own value back
      // before anything else uses it.
      const SagScope wide(*G, kWideSag * h * h);
      R = LocateFrom(Pa, t, X);
    }
    // The height of the node above the place found, measured along the source normal; a negative
    // value means the search came out on the wrong side of the source.
    double e = (X - R) * n;
    if (e < 0.0 || (R - X).SquareNorm() < kFarEnough * h)
    {
      // The second search starts from a place moved towards the target, by 8 for h = 10, but its
      // result is still measured from X and along the guide direction.
      const VyrMathVector Y = X - (kNormalStep * h) * n;
      VyrMathVector moved;
      {
        const SagScope narrow(*G, kNarrowSag * h * h);
        moved = LocateFrom(Pa, t, Y);
      }
      const double e2 = (X - moved) * v;
      if (e2 > 0.0 && (moved - X).SquareNorm() > kFarEnough * h)
      {
        // R and e are replaced together, since the sign of e decides below between R and the plain
        // projection Q. If neither search yields a height of zero or more, Q is written.
        R = moved;
        e = e2;
      }
    }
    (e >= 0.0 ? R : Q).GetCoord(T + 3 * a);
  }
  return S_OK;
}

// The first B slots hold the boundary nodes, each its own parent; the interior nodes follow as
// they are reached. If interior node 7 is first reached from boundary node 2 with B = 4, order[4]
// is 7 and parent[4] is 2. A parent always has an earlier slot than its children, which
// PlaceThinTarget relies on. Unreached nodes get no slot, and the result is still S_OK.
HRESULT VyrQelBasicSweepStSpec::ComputePropagationOrder(int* order, int* parent)
{
  if (_TargetPoints.empty() || !_SourceNodes || !order || !parent)
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  VyrQelHashPTab reached(N + 1, 0);
  VyrQelMapPtrToInt interior(N + 1, 0);
  for (int i = 0; i < B; ++i)
  {
    order[i] = parent[i] = i;
    if (reached.Insert(_SourceNodes->Get(i)) < 0)
      return E_OUTOFMEMORY;
  }
  for (int i = B; i < N; ++i)
    if (void* node = _SourceNodes->Get(i))
      if (interior.Add(node, i) < 0)
        return E_OUTOFMEMORY;
  std::vector<VyrQelStNode*> stack;
  try
  {
    stack.reserve(static_cast<std::size_t>(N) + 1);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  int count = B;
  // Appends the unreached interior neighbours of `node` to the order, each after `from`.
  VyrQelStListOfObjects linked(20);
  auto reach = [&](VyrQelStNode* node, int from) -> HRESULT {
    linked.Reset();
    (void)node->GetLinkedNodes(linked);
    for (int m = 0; m < linked.GetNumberOf(); ++m)
    {
      VyrQelStObject* next = linked[m];
      int j = -1;
      // Linked nodes may lie outside the source face, so only source nodes that are interior and
      // not yet reached pass.
      if (!next || !_SourceNodes->IsIn(next) || reached.IsIn(next) || interior.Lookup(next, j) < 0)
        continue;
      // The caller's arrays hold N entries, so this test must come before the writes below.
      if (count >= N || static_cast<int>(stack.size()) >= N)
        return VYR_FAIL("the propagation order holds more nodes than the source face");
      // A node is marked when it is appended, not when it is taken from the stack; otherwise two
      // neighbours could each give it a slot.
      if (reached.Insert(next) < 0)
        return E_OUTOFMEMORY;
      order[count] = j;
      parent[count] = from;
      ++count;
      stack.push_back(static_cast<VyrQelStNode*>(next));
    }
    return S_OK;
  };

  for (int b = 0; b < B; ++b)
  {
    const VyrQelPointOnSupport* point =
        static_cast<std::size_t>(b) < _TargetPoints.size() ? _TargetPoints[b] : nullptr;
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes->Get(b));
    // A boundary node whose target point has no triangle cannot give its neighbours a start, so
    // they have to be reached from elsewhere.
    if (!point || !point->IsLocatedOnSupport() || !TriangleOf(point) || !node)
      continue;
    VYR_TRY(reach(node, b));
  }
  int taken = 0;
  while (!stack.empty())
  {
    // All the neighbours of the boundary are in the order before this loop starts; from there on
    // the last node appended is expanded first.
    VyrQelStNode* node = stack.back();
    stack.pop_back();
    if (++taken > N)
      return VYR_FAIL("the propagation order took more nodes than the source face holds");
    int index = -1;
    if (!node || interior.Lookup(node, index) < 0)
      return VYR_FAIL("a node of the propagation is not an interior source node");
    VYR_TRY(reach(node, index));
  }
  return S_OK;
}

// Answers the smallest squared distance from the target node to the lines of the lateral edges
// leaving the source node, or -1 if there is nothing to measure. With m = 4 and an edge at 60
// degrees to the guide, c is 0.5 and the distance is 4 * 0.75 = 3.
double VyrQelBasicSweepStSpec::ComputeBoundaryDeviation(const double* sourceLayer, const double* targetLayer,
                                                        int index)
{
  constexpr double kNotMeasured = -1.0;
  if (!_LateralNodes || !_SourceNodes)
    return kNotMeasured;
  const VyrMathVector Sj(sourceLayer + 3 * index);
  VyrMathVector g = VyrMathVector(targetLayer + 3 * index) - Sj;
  // Taken before g is normalised in the loop, because the distance below needs the original
  // squared length.
  const double m = g.SquareNorm();
  auto* V = static_cast<VyrQelStNode*>(_SourceNodes->Get(index));
  auto* Tj = static_cast<VyrQelStNode*>(_LateralNodes->Get(_NbLayers * _NbBoundaryNodes + index));
  if (!V || !Tj)
    return kNotMeasured;
  short nbEdges = 0;
  VyrQelStObject** edges = V->GetSons(nbEdges);
  if (!edges || nbEdges < 1)
    return kNotMeasured;
  double smallest = kNotMeasured;
  for (short e = 0; e < nbEdges; ++e)
  {
    VyrQelStObject* edge = edges[e];
    if (!edge)
      return kNotMeasured;
    short nbEnds = 0;
    VyrQelStObject** ends = edge->GetFathers(nbEnds);
    VyrQelStObject* W = ends && nbEnds > 1 ? (ends[0] == V ? ends[1] : ends[0]) : nullptr;
    if (!W)
      return 0.0;
    // An edge going straight to the target node would give a deviation of zero, and one leaving
    // the lateral nodes says nothing about the side.
    if (W == Tj || !_LateralNodes->IsIn(W))
      continue;
    const double length = g.Norm();
    if (length < kNullNormal)
      return kNotMeasured;
    g = g / length;
    double along = 0.0;
    const VyrMathVector u = Unit(VyrMathVector(static_cast<VyrQelStNode*>(W)->GetCoordinates()) - Sj, along);
    const double c = u * g;
    const double distance = m * (1.0 - c * c);
    if (smallest < 0.0 || distance < smallest)
      smallest = distance;
  }
  return smallest;
}

// Each face around the node counts with a unit normal, so a large face weighs no more than a small
// one. The result is written only on success.
HRESULT VyrQelBasicSweepStSpec::ComputeSourceNormal(int index, double normal[3])
{
  if (!_SourceNodes)
    return E_UNEXPECTED;
  auto* node = static_cast<VyrQelStNode*>(_SourceNodes->Get(index));
  if (!node)
    return VYR_FAIL("no source node at the index whose normal is asked");
  VyrMathVector sum;
  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects nodes(4);
  (void)node->GetLinkedFaces(faces, nullptr);
  for (int f = 0; f < faces.GetNumberOf(); ++f)
  {
    auto* face = static_cast<VyrQelStFace*>(faces[f]);
    nodes.Reset();
    if (!face || FAILED(face->GetComposition(nodes)))
      continue;
    // Faces with a node outside the source, such as those of the sides, would tilt the mean and
    // are left out.
    bool onSource = true;
    for (int m = 0; m < nodes.GetNumberOf() && onSource; ++m)
      onSource = _SourceNodes->IsIn(nodes[m]);
    if (!onSource)
      continue;
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    if (!engine)
      return VYR_FAIL("a source face has no geometrical engine");
    double main[3] = {0.0, 0.0, 0.0};
    if (FAILED(face->LoadGE(engine, nodes)) || FAILED(engine->GetMainNormal(main)))
      continue;
    double length = 0.0;
    sum = sum + Unit(VyrMathVector(main), length);
  }
  // Normals that cancel out, such as (0, 0, 1) and (0, 0, -1), leave no direction to normalise.
  const double length = sum.Norm();
  if (length < kNullNormal)
    return VYR_FAIL("the source faces around a node have no mean normal");
  (sum / length).GetCoord(normal);
  // Success is S_FALSE here, so callers must test with FAILED or SUCCEEDED and not compare with
  // S_OK.
  return S_FALSE;
}

// The distributions of an edge chain that follow the geometry: a walk that places each node as far
// as the target size, the allowed sag and the size map permit, and the query of how many edges such
// a distribution gives to an edge partition.
#include "VyrQelStMesher1D.h"

#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStServices.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;  // lengths and sags at or below it are zero
// Each shrink takes at least 1% off the trial length, so the shrinking loop comes to an end.
constexpr double kShrinkCap = 0.99;
constexpr double kRefinementTolerance = 0.001;  // of the size
constexpr int kRefinementTries = 20;
// Below this difference the two ends count as equal and the walk runs from start to end.
constexpr double kEqualRatios = 1e-5;
constexpr double kSimplexProportionalSag = 0.22;
constexpr int kShortChainEdges = 5;

// Closed means one vertex at both ends, or any number of fathers other than two.
bool IsClosed(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  return n != 2 || !fathers || fathers[0] == fathers[1];
}

VyrIQelStudio* StudioOfSupport(VyrIQelStPartition* partition)
{
  VyrIQelStPartition* support = partition->GetSupport(partition);
  return support ? support->GetStudio() : nullptr;
}

void ReportNoSize(VyrBaseUnknown* base)
{
  VyrQelError::ReportError("Mesh1DERR_0002", "VyrQelBeamError", base, 3);
}
}  // namespace

// Tells whether the rest of the chain may become one last edge. An absolute sag of zero or less
// sets no limit, and mapSize counts only when there is a size map.
bool VyrQelStMesher1D::IsValid(const SagSpec& spec, double remainingLength, double remainingSag, double mapSize)
{
  return remainingLength <= spec.Size && (spec.AbsoluteSag <= 0.0 || remainingSag <= spec.AbsoluteSag) &&
         (!spec.SizeMap || remainingLength <= mapSize);
}

// Needs a support and at least one of absolute sag, proportional sag and size map. A mesher that
// has already computed returns at once and keeps its points.
HRESULT VyrQelStMesher1D::Compute(SagSpec spec)
{
  if (_state == NoSupport)
    return VYR_FAIL("the mesher has no support");
  if (_state >= Computed)
    return S_OK;
  if (spec.AbsoluteSag <= 0.0 && spec.ProportionalSag <= 0.0 && !spec.SizeMap)
  {
    ReportNoSize(GetBase());
    return E_UNEXPECTED;
  }
  if (!_partition)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = StudioOfSupport(_partition);
  if (!studio)
    return VYR_FAIL("the partition belongs to no studio");
  VYR_TRY(ComputeLimits());
  if (spec.Size <= 0.0)
  {
    ReportNoSize(GetBase());
    return E_UNEXPECTED;
  }

  // uniform counts edges, one more than the inner nodes, and is never below MinNbEdges. Four inner
  // nodes with a minimum of 3 give 5.
  const int inner = VyrQelMath::ComputeNumberOfNode(_length, spec.Size);
  const int uniform = std::max(inner < 0 ? 1 : inner + 1, static_cast<int>(spec.MinNbEdges));
  if (_capacity < uniform)
    ReserveExactly(uniform);

  // A zero proportional sag with a size map selects a walk led by sizes alone; the absolute sag is
  // not consulted on this path.
  if (spec.ProportionalSag == 0.0 && spec.SizeMap)
  {
    int imposed = 0;
    if (studio->IsSimplexOnly())
      VYR_TRY(MeshWithSizeMap(spec.SizeMap, spec.Size, spec.MinNbEdges, imposed));
    else
      VYR_TRY(MeshWithSizeMap2(spec.SizeMap, spec.Size, spec.MinNbEdges, imposed));
    // Without an imposed size the walk may not give fewer edges than the uniform count.
    if (imposed == 0 && _count < uniform - 1)
    {
      ReserveExactly(uniform - 1);
      const VyrQelPointOnSupport* previous = _start;
      // Each point takes 1/k of what is left, which spaces them evenly: for uniform = 4 the
      // fractions 1/4, 1/3 and 1/2 place three points at the quarters.
      for (int k = uniform; k >= 2; --k)
      {
        _workPoint->PositionBetween(previous, _end, 1.0 / k, 0);
        VyrQelPointOnSupport* point = _workPoint->Clone();
        VYR_TRY(AppendPoint(point));
        previous = point;
      }
    }
    VYR_TRY(CheckMesh(spec.ProportionalSag, 0.0));
  }
  else
  {
    VYR_TRY(MeshWithSag(spec));
    VYR_TRY(CheckMesh(spec.ProportionalSag, 0.0));
  }
  _state = Computed;
  return S_OK;
}

// Walks from start to end, placing each point as far as the limits permit, until the rest passes
// IsValid. The last edge to _end gets no point of its own.
HRESULT VyrQelStMesher1D::MeshWithSag(SagSpec spec)
{
  const double maxSag = spec.AbsoluteSag;
  // No edge is shortened to this length or below for the sake of its sag.
  const double minLength = std::max(maxSag, spec.MinSize);
  double remaining = 0.0;
  double sag = 0.0;
  VYR_TRY(_start->ComputeDistance(_end, remaining, &sag));
  // Without sag the chain is straight and an even distribution by size is enough.
  if (sag <= 0.0)
  {
    VyrQelStIsoDistribution straight;
    straight.Size = spec.Size;
    return Compute(straight);
  }

  int imposed = 0;
  double mapSize = 0.0;
  // IsValid compares with the map's size before the first pass, so it is read at the start point.
  if (spec.SizeMap)
    VYR_TRY(GetSize(spec.SizeMap, _start, mapSize, imposed));
  VyrQelPointOnSupport* current = _start;
  while (!IsValid(spec, remaining, sag, mapSize))
  {
    // A rest longer than Size starts from a step of Size. A shorter one starts from the sag
    // estimate: with 10 left, a sag of 4 and a limit of 1, the step is 10 * sqrt(1 / 4) = 5.
    double h = spec.Size;
    // The sag of an arc grows with the square of its length.
    if (remaining <= spec.Size && maxSag > 0.0 && sag > kEpsilon)
      h = std::min(remaining * std::sqrt(maxSag / sag), spec.Size);
    if (spec.SizeMap)
    {
      imposed = 0;
      VYR_TRY(GetSize(spec.SizeMap, current, mapSize, imposed));
      // A size of zero would never advance.
      if (mapSize <= 0.0)
        return VYR_FAIL("the size map gives a size that is not positive");
      // An imposed size replaces the step even when it is larger; otherwise the smaller one holds.
      // The sag test below can still shorten either.
      h = imposed ? mapSize : std::min(mapSize, h);
    }
    if (!_workPoint || !current)
      return E_UNEXPECTED;

    // Tries a point, measures the sag up to it and shortens the step until the sag fits.
    for (;;)
    {
      if (h / remaining < 1.0)
      {
        if (_workPoint->PositionBetween(current, _end, h / remaining, 0) <= 0)
          return VYR_FAIL("the next point cannot be placed before the end");
      }
      else
        VYR_TRY(_workPoint->Copy(_end));
      double length = 0.0;
      double trialSag = 0.0;
      VYR_TRY(current->ComputeDistance(_workPoint, length, &trialSag));
      if (maxSag <= 0.0 || trialSag <= maxSag)
        break;
      const double shrunk = h * std::min(kShrinkCap, std::sqrt(maxSag / trialSag));
      // The minimum length wins over the sag: the point just tried is kept although its sag
      // exceeds the limit.
      if (shrunk <= minLength)
        break;
      h = shrunk;
    }

    // Both values are renewed from the new point, because the loop condition and the next step
    // estimate depend on them.
    VYR_TRY(_workPoint->ComputeDistance(_end, remaining, &sag));
    // A remainder too short for an edge of its own goes to the last edge.
    if (remaining < minLength)
      return S_OK;
    // The work point moves again on the next pass, so the chain receives a copy.
    VyrQelPointOnSupport* point = _workPoint->Clone();
    VYR_TRY(AppendPoint(point));
    current = point;
  }
  return S_OK;
}

// Reads the map's size at a point and whether that size is imposed. Both outputs are reset first,
// so a failure before the map is asked leaves them at 0.
HRESULT VyrQelStMesher1D::GetSize(VyrIQelSizeMap* sizeMap, const VyrQelPointOnSupport* point, double& size,
                                  int& imposed)
{
  size = 0.0;
  imposed = 0;
  if (!sizeMap || !point)
    return E_INVALIDARG;
  // The cast relies on the point lying on a face, which is checked on both ways into this lambda.
  auto sizeAt = [&](const VyrQelPointOnSupport* onFace) {
    const auto* face = static_cast<const VyrQel2DPointOnSupport*>(onFace);
    int flag = 0;
    sizeMap->GetImposedSizeOnPoint(face, flag);
    imposed = flag > 0 ? 1 : 0;
    return sizeMap->GetSize(face, size);
  };
  if (point->Is2DPointOnSupport())
    return sizeAt(point);

  // The map answers on faces: a point of the chain is seen through the first face that uses it.
  unsigned int n = 0;
  VyrIQelStPartition** sons = _partition ? _partition->GetSons(n) : nullptr;
  VyrIQelStPartition* face = sons && n > 0 ? sons[0] : nullptr;
  // The face's work point is looked up once and reused. It comes from the face and is moved by
  // each query.
  if (!_facePoint)
  {
    if (!face || face->GetDimension() != 2)
      return VYR_FAIL("the edge's first son is not a face");
    VyrQelPointOnSupport* work = face->GetWorkPoint();
    if (!work || !work->Is2DPointOnSupport())
      return VYR_FAIL("the face has no work point on its surface");
    _facePoint = work;
  }
  if (VyrIQelStudio* studio = GetStudio(); studio && face)
    studio->ActivateSupport(face);
  // The coordinates must be set before the point is located on the face, and located before the
  // map is asked.
  _facePoint->SetCoordinates(point->GetCoordinates());
  _facePoint->LocateOnSupport(nullptr, 1);
  return sizeAt(_facePoint);
}

// imposed is raised here but never cleared, so one imposed size met along a walk marks the whole
// walk. An imposed size is not capped by the nominal one.
HRESULT VyrQelStMesher1D::GetCappedSize(VyrIQelSizeMap* sizeMap, double size, const VyrQelPointOnSupport* point,
                                        double& h, int& imposed)
{
  int here = 0;
  VYR_TRY(GetSize(sizeMap, point, h, here));
  if (here)
    imposed = 1;
  else
    h = std::min(h, size);
  // A size of zero would never advance.
  return h > 0.0 ? S_OK : E_FAIL;
}

// Evens out the last two edges of a walk when the final one is shorter than h / sqrt(2). It must
// run while the points are still in walking order, since the last one appended is the one that
// moves.
void VyrQelStMesher1D::BalanceEnd(double remaining, double h, double total, int direction)
{
  if (remaining <= kEpsilon || remaining >= h / VyrSQRT2 || _count < 1)
    return;
  VyrQelPointOnSupport* last = _points[_count - 1];
  // With a single point, its two neighbours are the ends of the chain, so the span is the full
  // length.
  double span = total;
  if (_count >= 2)
  {
    const VyrQelPointOnSupport* before = _points[_count - 2];
    if (direction > 0)
      before->ComputeDistance(_end, span, nullptr);
    else
      _start->ComputeDistance(before, span, nullptr);
  }
  double tangent[3] = {0.0, 0.0, 0.0};
  if (FAILED(last->EvalDirection(tangent)))
    return;
  // Walking forward the last point goes back towards the start; walking backward, towards the end.
  VyrMathVector along(tangent);
  if (direction > 0)
    along = -along;
  // The point moves to the middle of the span between its neighbours: span 15 with 5 left moves it
  // by 7.5 - 5 = 2.5 and leaves two edges of 7.5.
  const double move[3] = {along[0], along[1], along[2]};
  last->Displace(move, span / 2.0 - remaining, nullptr, VyrQelPointOnSupport::Geodesic);
}

// Decides whether imposed sizes may leave the chain with fewer edges than the minimum. Clearing
// imposed makes Compute fall back on the uniform count.
HRESULT VyrQelStMesher1D::ApplyShortChainRule(int minEdges, int& imposed)
{
  if (imposed != 1 || _partition->GetDimension() != 1 || minEdges >= kShortChainEdges || _count >= minEdges - 1)
    return S_OK;
  if (IsClosed(_partition))
  {
    imposed = 0;
    return S_OK;
  }
  // When two parallel edges each need 2 edges, only the shorter may stay below that; if the
  // lengths are equal, the first one listed is taken.
  std::vector<VyrIQelStPartition*> parallel;
  if (FAILED(FindParallelEdges(_partition, parallel)) || parallel.size() != 2 || minEdges != 2)
    return S_OK;
  double lengths[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k)
    VYR_TRY(VyrQelStServices::ComputeLength(parallel[static_cast<std::size_t>(k)], lengths[k]));
  VyrIQelStPartition* shorter = lengths[1] < lengths[0] ? parallel[1] : parallel[0];
  if (shorter != _partition)
    imposed = 0;
  return S_OK;
}

// Walks forward with the size found at the current point and no refinement. A rest of up to
// sqrt(2) * h stays one edge. With h = 10 and 15 left, a point is placed at 10 and BalanceEnd then
// evens out the short rest.
HRESULT VyrQelStMesher1D::MeshWithSizeMap(VyrIQelSizeMap* sizeMap, double size, int minEdges, int& imposed)
{
  imposed = 0;
  double total = 0.0;
  double sag = 0.0;
  VYR_TRY(_start->ComputeDistance(_end, total, &sag));
  double remaining = total;
  if (!sizeMap)
    return VYR_FAIL("no size map is given");
  if (!_workPoint)
    return E_UNEXPECTED;
  VYR_TRY(_workPoint->Copy(_start));
  VyrQelPointOnSupport* current = _start;
  double h = 0.0;
  VYR_TRY(GetCappedSize(sizeMap, size, _workPoint, h, imposed));
  while (remaining > VyrSQRT2 * h)
  {
    // The loop condition still sees the distance from before the last point was placed. The fresh
    // values are read here, and the test that follows decides whether to stop.
    VYR_TRY(_workPoint->ComputeDistance(_end, remaining, nullptr));
    VYR_TRY(GetCappedSize(sizeMap, size, _workPoint, h, imposed));
    if (remaining <= VyrSQRT2 * h)
      break;
    if (_workPoint->PositionBetween(current, _end, h / remaining, 0) <= 0)
      return VYR_FAIL("the next point cannot be placed before the end");
    VyrQelPointOnSupport* point = _workPoint->Clone();
    VYR_TRY(AppendPoint(point));
    current = point;
  }
  BalanceEnd(remaining, h, total, 1);
  VYR_TRY(ApplyShortChainRule(minEdges, imposed));
  return S_OK;
}

// Unlike MeshWithSizeMap, this walk can run from either end and refines each position against the
// sizes at both ends of the edge.
HRESULT VyrQelStMesher1D::MeshWithSizeMap2(VyrIQelSizeMap* sizeMap, double size, int minEdges, int& imposed)
{
  imposed = 0;
  if (!sizeMap)
    return E_INVALIDARG;
  if (!_workPoint || !_start || !_end)
    return E_UNEXPECTED;
  double total = 0.0;
  VYR_TRY(_start->ComputeDistance(_end, total, nullptr));
  double remaining = total;

  // Start where the map's size departs most from the nominal size.
  double ends[2] = {0.0, 0.0};
  int unused = 0;
  VYR_TRY(GetSize(sizeMap, _start, ends[0], unused));
  VYR_TRY(GetSize(sizeMap, _end, ends[1], unused));
  if (ends[0] <= 0.0 || ends[1] <= 0.0)
    return VYR_FAIL("the size map gives a size that is not positive at an end");
  // A ratio of 1 means the map agrees with the nominal size, and smaller means a greater
  // departure. With size 10 and map sizes 10 and 5 the ratios are 1 and 0.5, so the walk starts at
  // the end.
  double ratios[2];
  for (int k = 0; k < 2; ++k)
    ratios[k] = size > ends[k] ? ends[k] / size : size / ends[k];
  const int direction = ratios[1] >= ratios[0] || std::fabs(ratios[0] - ratios[1]) < kEqualRatios ? 1 : -1;
  VYR_TRY(_workPoint->Copy(direction > 0 ? _start : _end));
  VyrQelPointOnSupport* current = direction > 0 ? _start : _end;

  double h = 0.0;
  VYR_TRY(GetCappedSize(sizeMap, size, _workPoint, h, imposed));
  while (remaining > VyrSQRT2 * h)
  {
    // a and b stay in start-to-end order whatever the direction; only the moving bound changes.
    VyrQelPointOnSupport* a = direction > 0 ? current : _start;
    VyrQelPointOnSupport* b = direction > 0 ? _end : current;
    // A position that cannot be refined ends the walk: the rest becomes the last edge.
    if (FAILED(ImprovePositionWithSizeMap(sizeMap, size, a, b, _workPoint, remaining, direction, imposed)))
      break;
    VyrQelPointOnSupport* point = _workPoint->Clone();
    VYR_TRY(AppendPoint(point));
    current = point;
    VYR_TRY(GetCappedSize(sizeMap, size, _workPoint, h, imposed));
    if (direction > 0)
      VYR_TRY(_workPoint->ComputeDistance(_end, remaining, nullptr));
    else
      VYR_TRY(_start->ComputeDistance(_workPoint, remaining, nullptr));
  }
  BalanceEnd(remaining, h, total, direction);
  // A backward walk appended its points from the end, so they are put back in start-to-end order.
  // This must follow BalanceEnd, which works on the last point appended.
  if (direction < 0)
    std::reverse(_points, _points + _count);
  VYR_TRY(ApplyShortChainRule(minEdges, imposed));
  return S_OK;
}

// Moves work to where its straight distance from the current point matches the sizes there. On
// entry work must stand on the current point, as the first guess is read from it.
HRESULT VyrQelStMesher1D::ImprovePositionWithSizeMap(VyrIQelSizeMap* sizeMap, double size, VyrQelPointOnSupport* a,
                                                     VyrQelPointOnSupport* b, VyrQelPointOnSupport* work,
                                                     double remaining, int direction, int& imposed)
{
  if (!sizeMap || !a || !b || !work)
    return E_INVALIDARG;
  const VyrQelPointOnSupport* current = direction > 0 ? a : b;
  double reference = 0.0;
  int unused = 0;
  VYR_TRY(GetSize(sizeMap, current, reference, unused));
  double h = 0.0;
  VYR_TRY(GetCappedSize(sizeMap, size, work, h, imposed));
  const VyrMathVector origin(current->GetCoordinates());
  for (int attempt = 0; attempt < kRefinementTries; ++attempt)
  {
    // Too little would remain beyond the new point, so the caller stops its walk.
    if (remaining <= VyrSQRT2 * h)
      return E_FAIL;
    // t is measured from a, so a backward walk takes the complement: a step of 5 with 20 left
    // gives 0.25 forward and 0.75 backward.
    double t = h / remaining;
    if (direction < 0)
      t = 1.0 - t;
    work->PositionBetween(a, b, t, 0);
    const double d = (VyrMathVector(work->GetCoordinates()) - origin).Norm();
    double here = 0.0;
    // Sizes 4 and 9 ask for an edge of 6; at a distance of 4, delta is 2 and the step grows by 2.
    VYR_TRY(GetSize(sizeMap, work, here, unused));
    // The edge should match the geometric mean of the sizes at its two ends.
    const double delta = std::sqrt(here * reference) - d;
    if (std::fabs(delta) / size < kRefinementTolerance)
      return S_OK;
    // A corrected step outside the rest of the chain is replaced by a halfway value, so the next
    // trial stays between the points.
    const double next = h + delta;
    if (next < 0.0)
      h = h / 2.0;
    else if (next > remaining)
      h = (h + remaining) / 2.0;
    else
      h = next;
  }
  // When the tries run out, the last position is accepted as it is.
  return S_OK;
}

// Counts the edges without placing nodes on the partition. A nonzero sizeOnly skips both the sag
// and the size map, leaving the length and size to decide.
HRESULT VyrQelStMesher1D::GetNbEdges(VyrIQelStPartition* partition, double size, double& length, int& nbEdges,
                                     int& minEdges, double sag, int sizeOnly)
{
  nbEdges = 1;
  minEdges = 1;
  length = 0.0;
  if (!partition)
    return E_UNEXPECTED;
  VYR_TRY(VyrQelStServices::ComputeLength(partition, length));
  VYR_TRY(ComputeMinMeshEdge(partition, minEdges));
  VyrIQelStudio* studio = StudioOfSupport(partition);
  if (!studio)
    return VYR_FAIL("the partition belongs to no studio");
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  const bool simplexOnly = studio->IsSimplexOnly() != 0;

  bool applicable = false;
  if (sizeOnly == 0 && sizeMap)
  {
    // With simplex elements only, the map is used if it imposes sizes; imposed starts at -1, so a
    // query that sets nothing leaves the map out.
    if (simplexOnly)
    {
      int imposed = -1;
      sizeMap->IsSizeImposed(imposed);
      applicable = imposed > 0;
    }
    else if (auto* edge = dynamic_cast<VyrQelExtIStPartition1D*>(partition))
      edge->IsSizeMapApplicable(sizeMap, studio->GetMeshSize(), applicable);
  }

  // A scratch run of the sag computation, deleted with its points on every path.
  auto count = [&](SagSpec spec) -> HRESULT {
    VyrQelStMesher1D scratch;
    if (FAILED(scratch.SetSupport(partition)) || !scratch._workPoint)
      return VYR_FAIL("the scratch mesher takes no support or has no work point");
    VYR_TRY(scratch.Compute(spec));
    nbEdges = scratch._count + 1;
    return S_OK;
  };
  if (sizeMap && applicable)
  {
    SagSpec spec;
    spec.Size = size;
    spec.MinSize = studio->GetMinMeshSize(1);
    spec.ProportionalSag = simplexOnly ? kSimplexProportionalSag : 0.0;
    // A map that reports an absolute sag of exactly 0 clears the proportional sag, which sends
    // Compute to the walk led by sizes alone.
    double absoluteSag = -1.0;
    if (SUCCEEDED(sizeMap->GetAbsoluteSag(absoluteSag)) && absoluteSag == 0.0)
      spec.ProportionalSag = 0.0;
    spec.SizeMap = sizeMap;
    spec.MinNbEdges = minEdges;
    VYR_TRY(count(spec));
  }
  else if (sizeOnly == 0 && sag > 0.0)
  {
    SagSpec spec;
    spec.Size = size;
    spec.MinSize = studio->GetMinMeshSize(1);
    spec.AbsoluteSag = sag;
    spec.MinNbEdges = minEdges;
    VYR_TRY(count(spec));
  }
  else if (size > 0.0)
    nbEdges = VyrQelMath::ComputeNumberOfNode(length, size) + 1;

  // A closed edge gets at least 4 edges and then reports 3 as its minimum. Other cases are only
  // raised to minEdges.
  if (nbEdges < 4 && IsClosed(partition))
  {
    nbEdges = 4;
    minEdges = 3;
  }
  else
    nbEdges = std::max(nbEdges, minEdges);
  return S_OK;
}

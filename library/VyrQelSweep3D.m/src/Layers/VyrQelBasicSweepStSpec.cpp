// The layer sweep: the interior of every layer placed from the layer before by the least-squares
// map, checked and relaxed by the quality model, retried from the source when refused, weighed
// against a plain smoothing pass, and finally blended with the layers carried back from the target.
#include "VyrQelBasicSweepStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>

// Layer positions sit in one array, layer after layer from the source (0) to the target
// (`_NbLayers`), with the boundary nodes first in each layer. `AllocateLayers` sizes it,
// `SweepLayers` then fills the interiors outwards from the source through `ComputeLayer`, and
// `BlendWithTarget` mixes in layers carried back from the target. Boundary positions must be in
// place before a sweep, because the fits read them. `_QualityMode` selects relaxation or
// smoothing, `_TargetProjected` records whether the target interior already lies on its support,
// and the quality object passed along carries the worst angle and warp from layer to layer.
VYR_DEFINE_CLASS(VyrQelBasicSweepStSpec, VyrQelExtIStSpec);

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kShortVector = 1e-12;

// A least-squares interior that moves more than twice as far as the farthest boundary node (four
// times in squares) is refused.
constexpr double kInteriorMoveLimit = 4.0;
// Displacements that agree within 3 % (1.03²) make a near translation, which is only smoothed.
constexpr double kTranslationSpread = 1.0609;
constexpr double kRelaxationTolerance = 0.005;  // of the studio's mesh size
constexpr double kRetryShift = 0.01;            // of the mesh size: the boundary shift of the retry

// The smoothing pass is kept when its angles and warps stay this close to the relaxation pass.
constexpr double kAngleSlack = 1.1;
constexpr double kWarpSlack = 0.9;

constexpr double kBlendDistanceFactor = 100.0;  // of the squared geometric tolerance
constexpr double kBlendTurnLimit = 0.939;       // cos 20°: a blended step may not turn more
constexpr double kShortStepRatio = 0.04;        // 0.2²: interior step against the shortest boundary step
constexpr double kLongStepRatio = 25.0;         // 5²: against the longest
constexpr double kBoundaryTurnLimit = 0.5;      // cos 60°: a boundary step against the whole column

// IsBetterQuality and IsClearlyBetterQuality, in radians.
constexpr double kNearlyFlat = 17.0 * kPi / 18.0;  // 170°
constexpr double kFlat = 35.0 * kPi / 36.0;        // 175°
constexpr double kWarped = 4.0 * kPi / 9.0;        // 80°
// Both margins are negative because they bound a difference, first minus second, which is below
// zero when the first layer is the better one.
constexpr double kStrictMargin = -0.707;
constexpr double kLooseMargin = -kPi / 9.0;  // 20°
constexpr double kLooseSlope = 0.9;

// The index is 64-bit because callers pass layer times node count plus node, which can exceed an
// int on a large sweep.
VyrMathVector At(const double* positions, std::int64_t i) { return VyrMathVector(positions + 3 * i); }

// Warps are kept as cosines, so a larger value means a flatter face: 1 gives 0°, 0 gives 90°. The
// clamp matters because rounding can push a cosine just past 1, where acos returns NaN and every
// later comparison would be false.
double WarpAngle(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

// The unit vector, or the vector itself when it is too short to normalise.
VyrMathVector UnitOrSelf(const VyrMathVector& v)
{
  const double length = v.Norm();
  return length > kShortVector ? v / length : v;
}
}  // namespace

VyrQelBasicSweepStSpec::VyrQelBasicSweepStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelBasicSweepStSpec");
}

VyrQelBasicSweepStSpec::~VyrQelBasicSweepStSpec()
{
  // Only the entries from `_NbBoundaryNodes` on are owned and deleted here; the boundary entries
  // before them are left alone. The max keeps a negative count from becoming a huge unsigned start
  // index.
  for (std::size_t i = std::max(_NbBoundaryNodes, 0); i < _TargetPoints.size(); ++i)
    delete _TargetPoints[i];
  _State = VyrQelStSpecUndetermined;
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelBasicSweepStSpec");
}

HRESULT VyrQelBasicSweepStSpec::ResetComputation()
{
  _ThinComputed = 0;
  _ThinSweep = 0;
  _LateralNodes.reset();
  _SourceNodes.reset();
  _TargetNodes.reset();
  _LayerNodes = {};
  _Positions = {};
  _RingStarts = {};
  _Displacements = {};
  _WeightRows = {};
  _WeightColumns = {};
  _Weights = {};
  _FaceStarts = {};
  _FaceNodes = {};
  // This must run before `_NbBoundaryNodes` is zeroed below: with a count of 0 the loop would
  // start at the first entry and delete boundary points that are not owned.
  for (std::size_t i = std::max(_NbBoundaryNodes, 0); i < _TargetPoints.size(); ++i)
    delete _TargetPoints[i];
  _TargetPoints = {};
  _NbAllNodes = 0;
  _NbBoundaryNodes = 0;
  _NbRings = 0;
  _NbNodes = 0;
  _NbFaces = 0;
  _Revolution = 0;
  _LayerAngles = {};
  return SetState(VyrQelStSpecUndetermined);
}

// Base answer for specs that assign no roles; `TouchesLateralsAtEveryEdge` depends on the override
// to recognise lateral faces.
int VyrQelBasicSweepStSpec::GetSweepRole(VyrIQelStPartition* /*partition*/) { return VyrQelSweepRoleNone; }

// Walks from the face to its edges and from each edge to the faces sharing it; one lateral face
// per edge is enough. A null father counts as an edge without laterals and gives false, while a
// face with no edge at all gives true.
bool VyrQelBasicSweepStSpec::TouchesLateralsAtEveryEdge(VyrIQelStPartition* face)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
  {
    // A hard point among the fathers is no edge of the boundary.
    if (fathers[i] && fathers[i]->GetDimension() != 1)
      continue;
    bool touchesLateral = false;
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = fathers[i] ? fathers[i]->GetSons(nbSons) : nullptr;
    for (unsigned int j = 0; j < nbSons && !touchesLateral; ++j)
      touchesLateral = GetSweepRole(sons[j]) == VyrQelSweepRoleLateral;
    if (!touchesLateral)
      return false;
  }
  return true;
}

// `BlendWithTarget` cannot work without these values, so a spec that blends has to override this
// and return an array made with new[].
HRESULT VyrQelBasicSweepStSpec::ComputeLayerAbscissas(double*& /*abscissas*/) { return E_UNEXPECTED; }

bool VyrQelBasicSweepStSpec::IsThinSweep() { return false; }

// Holds `_NbLayers` + 1 layers, since source and target both count: 4 layers of 100 nodes need 500
// entries and 1500 doubles. `_NbAllNodes` is set only on success, and a failed allocation leaves
// both arrays empty rather than one sized and one not.
HRESULT VyrQelBasicSweepStSpec::AllocateLayers()
{
  // A user's layer count times the node count: counted in 64 bits, refused when it cannot be held.
  const std::int64_t entries = (static_cast<std::int64_t>(_NbLayers) + 1) * _NbNodes;
  if (_NbLayers < 0 || _NbNodes < 0 || entries > static_cast<std::int64_t>(_Positions.max_size() / 3) ||
      entries > static_cast<std::int64_t>(_LayerNodes.max_size()))
    return E_OUTOFMEMORY;
  try
  {
    _LayerNodes.assign(static_cast<std::size_t>(entries), nullptr);
    _Positions.assign(3 * static_cast<std::size_t>(entries), 0.0);
  }
  catch (const std::bad_alloc&)
  {
    _LayerNodes = {};
    _Positions = {};
    return E_OUTOFMEMORY;
  }
  catch (const std::length_error&)
  {
    _LayerNodes = {};
    _Positions = {};
    return E_OUTOFMEMORY;
  }
  _NbAllNodes = entries;
  return S_OK;
}

// A failure code means that the fit gave no usable layer, and `accepted` is then left untouched.
// With S_OK the layer has been placed, and `accepted` says whether it passed the quality check.
HRESULT VyrQelBasicSweepStSpec::ComputeLayerLeastSquares(const double* from, double* to,
                                                         VyrQelSweep3DLeastSqr& leastSquares,
                                                         VyrQelSweep3DLayerQuality& quality, bool& accepted)
{
  if (!_Studio)
    return E_UNEXPECTED;
  VYR_TRY(leastSquares.Fit(from, to));

  double boundaryLargest = 0.0;
  double largest = 0.0;
  double smallest = std::numeric_limits<double>::max();
  for (int i = 0; i < _NbNodes; ++i)
  {
    const double move = (At(to, i) - At(from, i)).SquareNorm();
    if (i < _NbBoundaryNodes)
      boundaryLargest = std::max(boundaryLargest, move);
    // `largest` covers the boundary nodes too, so it can exceed the limit below only through an
    // interior node. If the farthest boundary node moved 3 (9 squared), the limit is 36: an
    // interior move of 6 passes and one of 6.1 is refused.
    largest = std::max(largest, move);
    smallest = std::min(smallest, move);
  }
  if (largest > kInteriorMoveLimit * boundaryLargest)
    return VYR_FAIL("the least-squares layer moves its interior beyond its boundary");

  // Compares lengths only, not directions. Moves from 10 to 10.2 give 100 × 1.0609 = 106.09 >
  // 104.04, so the layer is smoothed; moves from 10 to 10.4 give 108.16, so it is relaxed,
  // provided `_QualityMode` is set.
  const bool relax = _QualityMode && !(smallest * kTranslationSpread > largest);
  accepted = true;
  const double tolerance = kRelaxationTolerance * _Studio->GetMeshSize();
  if (!relax)
    (void)SmoothLayerWeightedDistance(from, to);
  else
    (void)quality.OptimizeLayer(to, tolerance, nullptr, accepted);
  // The final verdict comes from this check on the finished layer, whichever branch placed it, and
  // replaces the one `OptimizeLayer` gave.
  accepted = quality.CheckLayer(to);
  return S_OK;
}

// Tries the direct fit, then a fit on a shifted boundary, then `SweepLayer`. The boundary part of
// `to` is input and must be filled before the call. `SweepLayer` reports no verdict, so `accepted`
// keeps the caller's value; callers start it at false, which makes such a layer count as refused.
HRESULT VyrQelBasicSweepStSpec::ComputeLayer(const double* from, double* to,
                                             VyrQelSweep3DLeastSqr& leastSquares,
                                             VyrQelSweep3DLayerQuality& quality, bool& accepted)
{
  const HRESULT direct = ComputeLayerLeastSquares(from, to, leastSquares, quality, accepted);
  if (SUCCEEDED(direct))
    return direct;

  // Retry with the boundary shifted by a hundredth of the size, which breaks a degenerate fit.
  double size = -1.0;
  (void)GetLocalSpecification("MeshSize", 1, &size);
  // The size used for the shift is capped by the shortest boundary move, so that the shift stays
  // small against a thin layer. With a mesh size of 10 and a shortest move of 4, 100 > 16 brings
  // the size down to 4 and the shift to 0.04.
  double closest = std::numeric_limits<double>::max();
  for (int i = 0; i < _NbBoundaryNodes; ++i)
    closest = std::min(closest, (At(to, i) - At(from, i)).SquareNorm());
  if (size * size > closest)
    size = std::sqrt(closest);
  const double shift = kRetryShift * size;

  std::vector<double> work;
  try
  {
    work.assign(3 * static_cast<std::size_t>(_NbNodes), 0.0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (int i = 0; i < _NbBoundaryNodes; ++i)
    for (int c = 0; c < 3; ++c)
      work[3 * i + c] = to[3 * i + c] + shift;
  const HRESULT shifted = ComputeLayerLeastSquares(from, work.data(), leastSquares, quality, accepted);
  if (SUCCEEDED(shifted))
  {
    // Only the interior is taken over; the boundary in `work` is the shifted one and must not
    // replace the real boundary in `to`.
    std::copy(work.begin() + 3 * _NbBoundaryNodes, work.end(), to + 3 * _NbBoundaryNodes);
    return shifted;
  }
  return SweepLayer(from, to);
}

// Chains each layer from the one before it, so an error can build up along the sweep; a refused
// layer is therefore tried again directly from the source. On return the quality object holds the
// worst angle and warp over the layers kept.
HRESULT VyrQelBasicSweepStSpec::SweepLayersFromSource(VyrQelSweep3DLeastSqr& leastSquares,
                                                      VyrQelSweep3DLayerQuality& quality, bool stopAtFailure,
                                                      bool& allAccepted)
{
  // The loop ends before this value: with 4 layers it places 1 to 3 when the target mesh is given,
  // and 1 to 4 when the target has to be placed as well.
  const int layers = _TargetGiven ? _NbLayers : _NbLayers + 1;
  allAccepted = true;
  _QualityMode = 1;
  std::vector<double> work;
  for (int k = 1; k < layers; ++k)
  {
    // The worst values so far are set aside and reset so that this layer is measured alone; they
    // are merged back once it is known which version of the layer stays.
    const double angle0 = quality.GetLargestAngle();
    const double warp0 = quality.GetSmallestWarp();
    quality.ResetLayerValues();
    bool verdict = false;
    VYR_TRY(ComputeLayer(PositionOf(k - 1, 0), PositionOf(k, 0), leastSquares, quality, verdict));
    const double angle1 = quality.GetLargestAngle();
    const double warp1 = quality.GetSmallestWarp();
    // For layer 1 the previous layer is the source itself, so a retry from the source would only
    // repeat the same computation.
    if (verdict || k == 1)
      quality.SetLayerValues(std::max(angle0, angle1), std::min(warp0, warp1));
    else
    {
      // Refused: the same layer straight from the source, and the better of the two is kept.
      quality.ResetLayerValues();
      if (work.empty())
      {
        try
        {
          work.assign(3 * static_cast<std::size_t>(_NbNodes), 0.0);
        }
        catch (const std::bad_alloc&)
        {
          return E_OUTOFMEMORY;
        }
      }
      // `ComputeLayer` reads the boundary of its destination, so the work layer needs the boundary
      // of layer k before the call.
      std::copy(PositionOf(k, 0), PositionOf(k, _NbBoundaryNodes), work.begin());
      VYR_TRY(ComputeLayer(PositionOf(0, 0), work.data(), leastSquares, quality, verdict));
      const double angle2 = quality.GetLargestAngle();
      const double warp2 = quality.GetSmallestWarp();
      if (!IsBetterQuality(angle1, angle2, warp1, warp2))
      {
        std::copy(work.begin() + 3 * _NbBoundaryNodes, work.end(), PositionOf(k, _NbBoundaryNodes));
        quality.SetLayerValues(std::max(angle0, angle2), std::min(warp0, warp2));
      }
      else
        quality.SetLayerValues(std::max(angle0, angle1), std::min(warp0, warp1));
    }
    if (!verdict)
    {
      // Stopping here leaves the later layers unplaced. A caller that wants to use the positions
      // in spite of a refusal has to sweep again with `stopAtFailure` false, as `SweepLayers`
      // does.
      allAccepted = false;
      if (stopAtFailure)
        break;
    }
  }
  return S_OK;
}

// Runs the relaxation sweep first and returns at once if every layer is accepted and the columns
// advance. Otherwise a smoothing sweep is made and taken if it is good enough; failing that, the
// two are compared and the better one stays. `relaxed` tells the caller which kind `_Positions`
// holds. S_OK does not mean that all layers were accepted.
HRESULT VyrQelBasicSweepStSpec::SweepLayers(VyrQelSweep3DLeastSqr& leastSquares,
                                            VyrQelSweep3DLayerQuality& quality, bool& relaxed)
{
  const int layers = _TargetGiven ? _NbLayers : _NbLayers + 1;
  relaxed = true;
  bool relaxedAccepted = false;
  VYR_TRY(SweepLayersFromSource(leastSquares, quality, /*stopAtFailure=*/true, relaxedAccepted));
  // Every progression check starts a pass of its own: a projection left from an earlier
  // computation must not stand for the target of this one.
  _TargetProjected = 0;
  if (relaxedAccepted && CheckLayerProgression(_Positions.data()))
    return S_OK;
  const double angle1 = quality.GetLargestAngle();
  const double warp1 = quality.GetSmallestWarp();

  // The smoothing pass, on a copy.
  std::vector<double> smoothed;
  try
  {
    // The copy carries over the boundaries that the smoothing sweep reads, and leaves the
    // relaxation result in `_Positions` to fall back on.
    smoothed = _Positions;
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  relaxed = false;
  _QualityMode = 0;
  quality.ResetLayerValues();
  bool smoothedAccepted = true;
  const std::size_t stride = 3 * static_cast<std::size_t>(_NbNodes);
  for (int k = 1; k < layers; ++k)
  {
    bool verdict = false;
    VYR_TRY(ComputeLayer(smoothed.data() + (k - 1) * stride, smoothed.data() + k * stride, leastSquares,
                         quality, verdict));
    smoothedAccepted = smoothedAccepted && verdict;
  }
  const double angle2 = quality.GetLargestAngle();
  const double warp2 = quality.GetSmallestWarp();
  // The flag may still describe the target in `_Positions`; clearing it makes the check project
  // the target of the copy.
  _TargetProjected = 0;
  const bool smoothedProgresses = CheckLayerProgression(smoothed.data());
  // With a relaxation angle of 2.0 and warp of 0.9, a refused smoothing pass is still taken if its
  // angle stays below 2.2 and its warp above 0.81.
  if (smoothedProgresses &&
      (smoothedAccepted || (angle2 < kAngleSlack * angle1 && warp2 > kWarpSlack * warp1)))
  {
    _Positions = std::move(smoothed);
    return S_OK;
  }

  quality.ResetLayerValues();
  relaxed = true;
  double angle3 = angle1;
  double warp3 = warp1;
  bool relaxedProgresses = false;
  // The first relaxation sweep stopped at its first refused layer, so it is run again to the end
  // to have a complete result to compare. If all its layers were accepted, it got here because its
  // progression failed, so `relaxedProgresses` rightly stays false.
  if (!relaxedAccepted)
  {
    VYR_TRY(SweepLayersFromSource(leastSquares, quality, /*stopAtFailure=*/false, relaxedAccepted));
    angle3 = quality.GetLargestAngle();
    warp3 = quality.GetSmallestWarp();
    _TargetProjected = 0;
    relaxedProgresses = CheckLayerProgression(_Positions.data());
  }
  bool takeSmoothed = false;
  // Quality decides only when both sweeps advance or both fail to; otherwise the one that advances
  // wins whatever its angles.
  if (relaxedProgresses == smoothedProgresses)
    takeSmoothed = !IsBetterQuality(angle3, angle2, warp3, warp2);
  else
    takeSmoothed = smoothedProgresses;
  if (takeSmoothed)
  {
    _QualityMode = 0;
    _TargetProjected = 0;
    relaxed = false;
    _Positions = std::move(smoothed);
  }
  return S_OK;
}

// Tests that no interior column turns back: two successive steps of a node must not have a
// negative dot product, while a right angle or a zero step passes. It also writes to `positions`,
// since the target interior is projected before the last pair of steps is judged. With one layer
// there is no pair to compare and nothing is projected.
bool VyrQelBasicSweepStSpec::CheckLayerProgression(double* positions)
{
  if (_NbLayers == 1)
    return true;
  const int L = _NbLayers;
  for (int k = 0; k <= L - 2; ++k)
  {
    if (k == L - 2 && !_TargetProjected)
    {
      // The target interior is projected on its support once a pass, before its step is judged.
      _ProjectionFailed = 0;
      // Without target points or a studio the projection is skipped and the target is judged where
      // it stands. `_TargetProjected` is set only when every interior node had its point.
      bool complete = !_TargetPoints.empty() && _Studio;
      for (int i = _NbBoundaryNodes; complete && i < _NbNodes; ++i)
      {
        VyrQelPointOnSupport* point =
            static_cast<std::size_t>(i) < _TargetPoints.size() ? _TargetPoints[i] : nullptr;
        if (!point)
        {
          complete = false;
          break;
        }
        double* target = positions + 3 * (static_cast<std::int64_t>(L) * _NbNodes + i);
        point->SetCoordinates(target);
        point->LocateOnSupport(nullptr, point->IsLocatedOnSupport());
        double projected[3];
        point->GetCoordinates(projected);
        if (!IsProjectionAcceptable(i, PositionOf(L - 1, i), target, projected))
          _ProjectionFailed = 1;
        std::copy(projected, projected + 3, target);
      }
      if (complete)
        _TargetProjected = 1;
    }
    for (int i = _NbBoundaryNodes; i < _NbNodes; ++i)
    {
      const std::int64_t base = static_cast<std::int64_t>(k) * _NbNodes + i;
      const VyrMathVector p0 = At(positions, base);
      const VyrMathVector p1 = At(positions, base + _NbNodes);
      const VyrMathVector p2 = At(positions, base + 2 * static_cast<std::int64_t>(_NbNodes));
      if ((p1 - p0) * (p2 - p1) < 0.0)
        return false;
    }
  }
  return true;
}

// Carries the target back to each inner layer and mixes the result with the forward layer already
// in `_Positions`. A layer keeps its forward version when the mix would be worse, and all inner
// interiors are replaced by straight interpolation when the columns turn too sharply or step too
// unevenly. Boundary nodes in `_Positions` are moved only on the target layer.
HRESULT VyrQelBasicSweepStSpec::BlendWithTarget(VyrQelSweep3DLeastSqr& leastSquares,
                                                VyrQelSweep3DLayerQuality& quality)
{
  if (!_LateralNodes || !_Studio)
    return E_UNEXPECTED;
  double* rawAbscissas = nullptr;
  VYR_TRY(ComputeLayerAbscissas(rawAbscissas));
  if (!rawAbscissas)
    return E_OUTOFMEMORY;
  // The array from `ComputeLayerAbscissas` belongs to this method; holding it here frees it on
  // every return below.
  const std::unique_ptr<double[]> abscissas(rawAbscissas);

  const int L = _NbLayers;
  const int B = _NbBoundaryNodes;
  // Where target nodes exist, their real positions replace the computed ones, so that the backward
  // layers start from the mesh the sweep must end on.
  for (int i = 0; i < _NbNodes; ++i)
  {
    const std::size_t index = static_cast<std::size_t>(L) * _NbNodes + i;
    if (VyrQelStNode* node = index < _LayerNodes.size() ? _LayerNodes[index] : nullptr)
      node->GetCenter(PositionOf(L, i));
  }

  const double tolerance = _Studio->GetGeometricTolerance();
  // A squared distance: a factor of 100 means ten times the tolerance, so 0.001 gives a threshold
  // of 0.01.
  const double farApart = kBlendDistanceFactor * tolerance * tolerance;
  std::vector<double> backward, forward;
  try
  {
    backward.assign(3 * static_cast<std::size_t>(_NbNodes), 0.0);
    forward.assign(3 * static_cast<std::size_t>(_NbNodes), 0.0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  HRESULT result = S_OK;
  bool linear = false;
  // A turn that calls for the linear fall-back ends the blending of its layer only: the later
  // layers are still computed backwards, and the last of those results is the answer.
  for (int k = 1; k <= L - 1; ++k)
  {
    // `previous` has already been through the blending, while `next` is still the plain forward
    // layer, so the order of k matters.
    double* previous = PositionOf(k - 1, 0);
    double* current = PositionOf(k, 0);
    double* next = PositionOf(k + 1, 0);
    for (int i = 0; i < B; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>(_LateralNodes->Get(k * B + i));
      if (node && node->GetCoordinates())
        node->GetCoordinates(backward.data() + 3 * i);
    }
    // Kept because `current` is overwritten node by node below; the turn test needs the forward
    // position, and an undo restores it.
    std::copy(current, current + 3 * _NbNodes, forward.begin());
    bool monotone = true;
    for (int i = B; i < _NbNodes; ++i)
      if ((At(current, i) - At(previous, i)) * (At(next, i) - At(current, i)) < 0.0)
        monotone = false;

    // The forward values are read out now because the same quality object is used for the backward
    // layer and the blended one.
    const bool forwardAccepted = quality.CheckLayer(forward.data());
    const double angleF = quality.GetLargestAngle();
    const double warpF = quality.GetSmallestWarp();
    const bool reflexF = quality.IsInverted();

    bool accepted = false;
    // Each layer is carried straight from the target, not from layer k + 1, so errors do not pile
    // up on the way back.
    result = ComputeLayer(PositionOf(L, 0), backward.data(), leastSquares, quality, accepted);
    if (FAILED(result))
      return result;

    // A forward layer without reflex corners, stepping forward everywhere, is not traded for a
    // backward layer with some.
    if (!reflexF && monotone)
    {
      (void)quality.CheckLayer(backward.data());
      if (quality.IsInverted())
        continue;
    }

    const double t = abscissas[k];
    for (int i = B; i < _NbNodes; ++i)
    {
      const VyrMathVector back = At(backward.data(), i);
      const VyrMathVector cur = At(current, i);
      const VyrMathVector delta = cur - back;
      // The backward share grows with the distance from the source: at t = 0.25 the node is a
      // quarter backward and three quarters forward, so each end of the sweep follows the mesh
      // nearest to it.
      const VyrMathVector blended = t * back + (1.0 - t) * cur;
      blended.GetCoord(current + 3 * i);
      if (delta.SquareNorm() > farApart && IsThinSweep())
      {
        // Compares the step into the blended node with the forward sweep's own next step. The
        // break leaves the other nodes of this layer unblended, which does no harm because the
        // linear fall-back rewrites every inner interior.
        const VyrMathVector u = UnitOrSelf(blended - At(previous, i));
        const VyrMathVector w = UnitOrSelf(At(next, i) - At(forward.data(), i));
        if (u * w < kBlendTurnLimit)
        {
          linear = true;
          break;
        }
      }
    }

    const bool blendedAccepted = quality.CheckLayer(current);
    (void)quality.ComputeLayerQuality(current);
    const double angleB = quality.GetLargestAngle();
    const double warpB = quality.GetSmallestWarp();
    const bool reflexB = quality.IsInverted();
    bool undo = false;
    // Two accepted layers are compared with the loose margin. A blend with reflex corners is
    // dropped outright if the forward layer has none and advances everywhere, and otherwise only
    // if forward wins by the strict margin. A blend without reflex corners gives way only to a
    // clean forward layer that wins by that same strict margin.
    if (forwardAccepted && blendedAccepted)
      undo = IsClearlyBetterQuality(angleF, angleB, warpF, warpB, false);
    else if (reflexB)
      undo = (reflexF || !monotone) ? IsClearlyBetterQuality(angleF, angleB, warpF, warpB, true) : true;
    else
      undo = (!reflexF && monotone) ? IsClearlyBetterQuality(angleF, angleB, warpF, warpB, true) : false;
    if (undo)
      std::copy(forward.begin(), forward.end(), current);
  }

  // Uneven steps alone are not enough: straight interpolation ignores the shape of the sides, so
  // it is used only where the boundary columns run roughly straight as well.
  if (!linear)
    linear = HasIrregularInteriorSteps(_Positions.data()) && CheckBoundaryDirections();
  if (linear)
  {
    // Every inner layer interpolated between source and target.
    for (int k = 1; k <= L - 1; ++k)
    {
      const double t = abscissas[k];
      for (int i = B; i < _NbNodes; ++i)
        ((1.0 - t) * At(PositionOf(0, 0), i) + t * At(PositionOf(L, 0), i)).GetCoord(PositionOf(k, i));
    }
  }
  return result;
}

// Compares interior and boundary steps within one layer, so uneven layer heights do not count as
// irregular. With boundary steps between 1 and 2, an interior step below 0.2 or above 10 makes the
// sweep irregular. Without interior nodes there is nothing to judge and the answer is false.
bool VyrQelBasicSweepStSpec::HasIrregularInteriorSteps(const double* positions)
{
  if (_NbNodes == _NbBoundaryNodes || _NbLayers < 1 || _NbBoundaryNodes <= 0 || !positions)
    return false;
  for (int k = 1; k <= _NbLayers; ++k)
  {
    double boundaryShortest = std::numeric_limits<double>::max(), boundaryLongest = 0.0;
    double interiorShortest = std::numeric_limits<double>::max(), interiorLongest = 0.0;
    for (int i = 0; i < _NbNodes; ++i)
    {
      const std::int64_t index = static_cast<std::int64_t>(k) * _NbNodes + i;
      const double step = (At(positions, index) - At(positions, index - _NbNodes)).SquareNorm();
      double& shortest = i < _NbBoundaryNodes ? boundaryShortest : interiorShortest;
      double& longest = i < _NbBoundaryNodes ? boundaryLongest : interiorLongest;
      shortest = std::min(shortest, step);
      longest = std::max(longest, step);
    }
    if (kShortStepRatio * boundaryShortest > interiorShortest ||
        interiorLongest > kLongStepRatio * boundaryLongest)
      return true;
  }
  return false;
}

bool VyrQelBasicSweepStSpec::CheckBoundaryDirections()
{
  if (_NbLayers == 1 || _NbBoundaryNodes == 0)
    return true;
  if (_Positions.empty())
    return false;
  const int L = _NbLayers;
  for (int i = 0; i < _NbBoundaryNodes; ++i)
  {
    // This vector and the steps below both run from target to source, so the sign cancels in the
    // dot product. A column that ends where it starts has no direction and gives false, as does a
    // step of zero length.
    const VyrMathVector whole = At(PositionOf(0, 0), i) - At(PositionOf(L, 0), i);
    const double wholeLength = whole.Norm();
    if (wholeLength <= 0.0)
      return false;
    for (int k = 0; k < L; ++k)
    {
      const VyrMathVector step = At(PositionOf(k, 0), i) - At(PositionOf(k + 1, 0), i);
      const double stepLength = step.Norm();
      if (stepLength <= 0.0 || (whole / wholeLength) * (step / stepLength) < kBoundaryTurnLimit)
        return false;
    }
  }
  return true;
}

// Tells whether the first layer is better; on an exact tie the answer is false and the second is
// preferred. A layer ahead in both angle and warp wins at once. Then the 170° limit outranks the
// sum: with angles of 165° and 172° and warps of 30° and 10°, the sum is +13° against the first,
// yet the first wins because only the second is nearly flat.
bool VyrQelBasicSweepStSpec::IsBetterQuality(double maxAngle1, double maxAngle2, double warp1, double warp2)
{
  if (maxAngle2 > maxAngle1 && warp1 > warp2)
    return true;
  if (maxAngle1 > maxAngle2 && warp2 > warp1)
    return false;
  const double alpha1 = WarpAngle(warp1);
  const double alpha2 = WarpAngle(warp2);
  if (maxAngle1 < kNearlyFlat && kNearlyFlat < maxAngle2 && alpha1 < kWarped)
    return true;
  if (maxAngle1 > kNearlyFlat && kNearlyFlat > maxAngle2 && alpha2 < kWarped)
    return false;
  return (alpha1 - alpha2) + (maxAngle1 - maxAngle2) < 0.0;
}

// Crossing the 175° angle limit decides first, then the 80° warp limit; only layers on the same
// side of both are compared by margin. `strict` asks for the larger lead, 0.707 rad or about 40°.
bool VyrQelBasicSweepStSpec::IsClearlyBetterQuality(double maxAngle1, double maxAngle2, double warp1,
                                                    double warp2, bool strict)
{
  if (maxAngle1 < kFlat && kFlat < maxAngle2)
    return true;
  if (maxAngle1 > kFlat && kFlat > maxAngle2)
    return false;
  const double alpha1 = WarpAngle(warp1);
  const double alpha2 = WarpAngle(warp2);
  if (alpha1 < kWarped && kWarped < alpha2)
    return true;
  if (alpha1 > kWarped && kWarped > alpha2)
    return false;
  const double d = (alpha1 - alpha2) + (maxAngle1 - maxAngle2);
  if (strict)
    return d < kStrictMargin;
  // The lead required shrinks as the first layer nears 180°: at 120° it is the full 20°, since 0.9
  // × 60° = 54° is more, while at 170° it is 0.9 × 10° = 9°.
  return d < std::max(kLooseMargin, -kLooseSlope * std::fabs(kPi - maxAngle1));
}

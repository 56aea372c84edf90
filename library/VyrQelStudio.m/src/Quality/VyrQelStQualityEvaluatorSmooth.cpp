// The quality evaluator's node moves: working and committed points, move directions (Laplacian,
// gradients on the support and in space, offset along the normal), margins, the smoothing of a whole
// loaded set, and the stacking of nodes to smooth. The smoothing of one node lives in
// VyrQelStQualityEvaluatorSmoothNode.cpp.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityEvaluatorLocal.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VyrQelStQualityEvaluatorLocal;

namespace
{
// A rating grows as an element gets worse, so these fractions of the worst rating pick the
// elements close to it. A direction computed from their mean works on the elements that limit the
// node and ignores the ones that are already good.
constexpr double kKeptForGradient = 0.95;
constexpr double kKeptForOffset = 0.9;
// Multiplies the smallest length that ComputeLaplacian and ComputeGradient accept.
// ComputeGradient3D and ComputeOffset compare against the tolerance without this factor.
constexpr double kToleranceFactor = 100.0;

// The direction methods call this before checking their arguments, so a caller that gets an error,
// or S_OK with nothing worth moving, reads a zero direction and a zero step instead of stale
// values.
void Clear(double direction[3], double& a, double* b = nullptr)
{
  direction[0] = direction[1] = direction[2] = 0.0;
  a = 0.0;
  if (b)
    *b = 0.0;
}
}  // namespace

HRESULT VyrQelStQualityEvaluator::SetPoint(QENode* node, const VyrQelPointOnSupport* point)
{
  if (!node || !point)
    return E_INVALIDARG;
  // A node receives its points once; a second call is refused, so the clones it already holds are
  // not overwritten and lost.
  if (node->_Point)
    return E_UNEXPECTED;
  // Two separate clones are needed: trials overwrite the working point, while the committed one
  // has to keep the last accepted position so that a trial can start again from it.
  node->_Point = point->Clone();
  node->_Committed = point->Clone();
  return S_OK;
}

// Puts the node at `point` for good: the working point, the engines of its elements and the
// validity flags all follow. Passing the node's own working point is allowed and is how the
// gradient methods bring the engines back after their trials, since ChangeCoordinates leaves that
// point alone.
HRESULT VyrQelStQualityEvaluator::MoveNode(const VyrQelPointOnSupport* point, QENode* node)
{
  if (!node)
    return E_UNEXPECTED;
  if (!point)
    return E_UNEXPECTED;
  // The copy is skipped when the caller passes the working point itself, which would otherwise be
  // copied onto itself.
  if (node->_Point && node->_Point != point)
    node->_Point->Copy(point);
  const VyrQelPointOnSupport* at = node->_Point ? node->_Point : point;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    // A negative index marks a slot without an element, and an element may have no engine; both
    // are passed over here and in the other loops over a node's elements.
    if (e < 0 || !_Elements[e]._Engine)
      continue;
    VyrQelStQEElement& element = _Elements[e];
    if (_SupportMode == OnSupport)
    {
      // On the support the engine receives the point itself, not bare coordinates, so that it also
      // knows the location on the support. Engines of another type are left where they are, but
      // their rating is still dropped below.
      if (auto* engine = dynamic_cast<VyrQelGeometricalEnginePub*>(element._Engine))
        engine->SetCoordinates(node->_LocalIndices[k], const_cast<VyrQelPointOnSupport*>(at));
    }
    else
    {
      // Off the support a rating depends on the coordinates alone: an engine that stays where its
      // ratings were taken, to the bit, keeps them. A record may list more nodes than its engine
      // holds; those are left to SetCoordinates, which refuses them.
      const double* xyz = at->GetCoordinates();
      const int local = node->_LocalIndices[k];
      // An element shifted by ChangeCoordinates is not skipped even when the coordinates match,
      // because its rating may have been taken at a trial position.
      if (!element._Shifted && local >= 0 && local < element._Engine->GetNumberOfNodes() &&
          std::memcmp(element._Engine->GetCoordinates(local), xyz, 3 * sizeof(double)) == 0)
        continue;
      element._Engine->SetCoordinates(local, xyz);
    }
    element._Evaluated = 0;
  }
  // The totals over the set and the mean size both depend on node positions, so they are dropped
  // even when all the engines kept their ratings. A caller that still needs the length must have
  // copied it before this call.
  _Evaluated = 0;
  _CaracteristicLength = -1.0;
  return S_OK;
}

// Moves the engines alone; the node's working and committed points stay where they were. This
// makes cheap trials possible, but the caller must finish with MoveNode on the working point, or
// the engines stay at the last trial position.
void VyrQelStQualityEvaluator::ChangeCoordinates(const double coordinates[3], QENode* node)
{
  if (!node || !coordinates)
    return;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    if (e < 0 || !_Elements[e]._Engine)
      continue;
    _Elements[e]._Engine->SetCoordinates(node->_LocalIndices[k], coordinates);
    _Elements[e]._Shifted = 1;
    // The ratings were taken where the engine stood: the next evaluation rates the element again.
    _Elements[e]._Evaluated = 0;
  }
  _Evaluated = 0;
  _CaracteristicLength = -1.0;
}

// Takes the mean of the engines' sizes, over the node's elements when a node is given and over the
// whole set otherwise. Sizes 1, 2 and 3 give 2. With no engine at all the result is 0, which
// counts as a computed value and is not recomputed until the next reset.
void VyrQelStQualityEvaluator::ComputeCaracteristicLength(const QENode* node)
{
  double sum = 0.0;
  int count = 0;
  if (node)
  {
    for (int k = 0; k < node->_NbElements; ++k)
    {
      const int e = node->_Elements[k];
      if (e < 0 || !_Elements[e]._Engine)
        continue;
      sum += _Elements[e]._Engine->GetCharacteristicSize();
      ++count;
    }
  }
  else
  {
    for (int e = 0; e < _NbElements; ++e)
    {
      if (!_Elements[e]._Engine)
        continue;
      sum += _Elements[e]._Engine->GetCharacteristicSize();
      ++count;
    }
  }
  _CaracteristicLength = count > 0 ? sum / count : 0.0;
}

void VyrQelStQualityEvaluator::GetCaracteristicLength(double& length, const QENode* node)
{
  // The cached length does not remember which node it was computed for: the first request after a
  // reset decides. Before asking for a different node, the cache has to be set back to a negative
  // value, as any move of a node does.
  if (_CaracteristicLength < 0.0)
    ComputeCaracteristicLength(node);
  length = _CaracteristicLength;
}

int VyrQelStQualityEvaluator::IsDistanceValid(const QENode* node, double distance)
{
  if (!node || distance <= 0.0)
    return 0;
  double h = 0.0;
  GetCaracteristicLength(h, node);
  // The threshold scales with the local element size: with a mean size of 2, a distance must reach
  // twice _EspilonLength to count.
  return distance >= _EspilonLength * h ? 1 : 0;
}

namespace
{
// The kept elements of a node and their mean quality: the frame shared by the gradients.
struct GradientFrame
{
  double h = 0.0;
  double delta = 0.0;
  double f0 = 0.0;
  double gain = 0.0;
  double P[3] = {0.0, 0.0, 0.0};
};
}  // namespace

// Marks the node's elements rated at least `fraction` of its worst and answers their mean quality.
static double MarkKept(VyrQelStQualityEvaluator::QENode* node, const VyrQelStQEElement* elements,
                       double fraction)
{
  double sum = 0.0;
  int count = 0;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    // With a worst rating of 10 and a fraction of 0.95, elements rated 9.6 and 10 are kept and one
    // rated 9 is not; the mean answered is 9.8. _Worst and the ratings must be current, so callers
    // run Evaluate first.
    const bool kept = e >= 0 && elements[e]._Quality >= fraction * node->_Worst;
    node->_Marks[k] = kept ? 1 : 0;
    if (kept)
    {
      sum += elements[e]._Quality;
      ++count;
    }
  }
  return count > 0 ? sum / count : 0.0;
}

// Aims the node at the mean of its elements' centres. The direction is a unit vector and `length`
// the full distance to that mean, after the part that would leave the support has been taken away.
HRESULT VyrQelStQualityEvaluator::ComputeLaplacian(QENode* node, double direction[3], double& length)
{
  Clear(direction, length);
  if (!node)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  // A single element has no centre to balance against: the node would just be pulled into it.
  if (node->_NbElements < 2 || !node->_Point)
    return E_FAIL;

  double centre[3] = {0.0, 0.0, 0.0};
  int count = 0;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    if (e < 0 || !_Elements[e]._Engine)
      continue;
    const double* c = _Elements[e]._Engine->GetCenter();
    for (int i = 0; i < 3; ++i)
      centre[i] += c[i];
    ++count;
  }
  if (count == 0)
    return E_FAIL;
  const double* P = node->_Point->GetCoordinates();
  double v[3];
  for (int i = 0; i < 3; ++i)
    v[i] = centre[i] / count - P[i];

  // EvalDirection gives the tangent on a curve and the normal on a surface. On a curve the
  // component along the axis is kept; on a surface it is removed. With v = (1, 0, 1) and a normal
  // (0, 0, 1) the projection is 1 and v becomes (1, 0, 0).
  double axis[3] = {0.0, 0.0, 0.0};
  const int dimension = node->_Point->GetSupportDimension();
  if ((dimension == 1 || dimension == 2) && SUCCEEDED(node->_Point->EvalDirection(axis)))
  {
    const double projection = VyrMathVector(axis).Dot(v);
    for (int i = 0; i < 3; ++i)
      v[i] = dimension == 1 ? axis[i] * projection : v[i] - axis[i] * projection;
  }
  const double norm = VyrMathVector(v).Norm();
  // A node already at its target gets S_OK with zero direction and length. Dividing by such a
  // small norm would give a direction made of rounding noise.
  if (_Studio->GetGeometricTolerance() * _EspilonLength * kToleranceFactor > norm || !std::isfinite(norm))
    return S_OK;
  for (int i = 0; i < 3; ++i)
    direction[i] = v[i] / norm;
  length = norm;
  return S_OK;
}

namespace
{
// The mean quality of the node's marked elements with the node moved (engines only) to `xyz`.
double TrialQuality(VyrQelStQualityEvaluator& evaluator, VyrQelStQualityEvaluator::QENode* node,
                    VyrQelStQEElement* elements, const double xyz[3])
{
  // The marks set by MarkKept are deliberately not refreshed at the trial position. The difference
  // with f0 is a derivative only if both means are taken over the same elements.
  evaluator.ChangeCoordinates(xyz, node);
  double sum = 0.0;
  int count = 0;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    if (!node->_Marks[k])
      continue;
    VyrQelStQEElement& element = elements[node->_Elements[k]];
    element._Evaluated = 0;
    evaluator.Evaluate(&element);
    sum += element._Quality;
    ++count;
  }
  return count > 0 ? sum / count : 0.0;
}
}  // namespace

// Finds by forward differences the direction on the node's support in which the mean rating of its
// worst elements falls fastest. `slope` is the fall per unit of length and `step` the distance
// expected to bring the node's gain at that rate. The engines are moved during the trials and put
// back before the result is judged.
HRESULT VyrQelStQualityEvaluator::ComputeGradient(QENode* node, double direction[3], double& step,
                                                  double& slope)
{
  Clear(direction, step, &slope);
  if (!node)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  if (!node->_Point)
    return E_UNEXPECTED;
  double h = 0.0;
  // The length is copied into a local before any trial, because the trials reset the cached one.
  GetCaracteristicLength(h, node);
  if (_Studio->GetGeometricTolerance() * _EspilonLength * kToleranceFactor > h)
    return E_FAIL;
  Evaluate();
  // Evaluate has to come first: both the marks and the reference mean f0 are read from the ratings
  // it refreshes.
  const double f0 = MarkKept(node, _Elements.data(), kKeptForGradient);
  const double gain = Gain(node);
  const double delta = h * _EspilonLength;
  const double* P0 = node->_Point->GetCoordinates();
  // The coordinates are copied so that the trial positions and the final return do not depend on
  // storage inside the point.
  const double P[3] = {P0[0], P0[1], P0[2]};

  double g[3] = {0.0, 0.0, 0.0};
  const int dimension = node->_Point->GetSupportDimension();
  if (dimension == 0)
  {
    // A node on a vertex cannot move: the slope stays 0, so no step is derived from it.
    slope = 0.0;
  }
  else if (dimension == 1)
  {
    double t[3];
    // The calls that can return early come before the first trial, so no failure here leaves the
    // engines displaced.
    VYR_TRY(node->_Point->EvalDirection(t));
    const double trial[3] = {P[0] + delta * t[0], P[1] + delta * t[1], P[2] + delta * t[2]};
    double s = (TrialQuality(*this, node, _Elements.data(), trial) - f0) / delta;
    // Ratings must go down, so a rise along the tangent reverses the direction. If the mean goes
    // from 5 to 5.2 over a delta of 0.1, the slope is 2 and the node is sent along -t; a fall of
    // the same size gives the same slope along +t.
    const double sign = s > 0.0 ? -1.0 : 1.0;
    if (s <= 0.0)
      s = -s;
    for (int i = 0; i < 3; ++i)
      g[i] = sign * t[i];
    slope = s;
  }
  else
  {
    if (dimension == 2)
    {
      double n[3];
      double u[3];
      double w[3];
      VYR_TRY(node->_Point->EvalDirection(n));
      if (FAILED(VyrQelMath::ComputePlaneDirectionsFromNormal(n, u, w)))
        return VYR_FAIL("no plane directions come from the support's normal");
      // The differences are taken per unit of length, so both plane directions must have length 1;
      // otherwise one of them would weigh more in the gradient.
      VyrQelMath::Normalize(u);
      VyrQelMath::Normalize(w);
      const double pu[3] = {P[0] + delta * u[0], P[1] + delta * u[1], P[2] + delta * u[2]};
      const double fu = TrialQuality(*this, node, _Elements.data(), pu);
      const double pw[3] = {P[0] + delta * w[0], P[1] + delta * w[1], P[2] + delta * w[2]};
      const double fw = TrialQuality(*this, node, _Elements.data(), pw);
      // Minus the gradient: if the mean rises by 0.3 along u and falls by 0.4 along w over a delta
      // of 0.1, g is -3u + 4w and its slope is 5.
      for (int i = 0; i < 3; ++i)
        g[i] = -((fu - f0) * u[i] + (fw - f0) * w[i]) / delta;
    }
    else
    {
      for (int axis = 0; axis < 3; ++axis)
      {
        double trial[3] = {P[0], P[1], P[2]};
        trial[axis] += delta;
        // Here the sign is turned by subtracting the trial from f0, so g again points towards
        // lower ratings.
        g[axis] = (f0 - TrialQuality(*this, node, _Elements.data(), trial)) / delta;
      }
    }
    slope = VyrMathVector(g).Norm();
    if (slope > 0.0)
      for (double& c : g)
        c /= slope;
  }
  // Brings the engines back from the last trial position to the working point, which the trials
  // did not touch.
  MoveNode(node->_Point, node);

  // slope * h is the change of rating expected over one element size, which makes the test
  // independent of the model's scale. Below the threshold the direction and step stay zero.
  if (std::isfinite(slope) && slope * h >= _EspilonShape && AllFinite(g))
  {
    std::copy(g, g + 3, direction);
    // Linear estimate: with a gain of 0.2 and a slope of 4 the node is asked to move 0.05.
    step = gain / slope;
  }
  return S_OK;
}

// Same differences as the volume case of ComputeGradient, but taken along the three axes whatever
// the support, so the direction may leave it. The caller has to split or bound the move.
HRESULT VyrQelStQualityEvaluator::ComputeGradient3D(QENode* node, double direction[3], double& step,
                                                    double& slope)
{
  Clear(direction, step, &slope);
  if (!node || !_Studio)
    return E_INVALIDARG;
  if (!node->_Point)
    return E_UNEXPECTED;
  double h = 0.0;
  GetCaracteristicLength(h, node);
  if (_Studio->GetGeometricTolerance() * _EspilonLength > h)
    return E_FAIL;
  Evaluate();
  const double f0 = MarkKept(node, _Elements.data(), kKeptForGradient);
  const double delta = h * _EspilonLength;
  const double* P0 = node->_Point->GetCoordinates();
  const double P[3] = {P0[0], P0[1], P0[2]};
  double g[3];
  for (int axis = 0; axis < 3; ++axis)
  {
    double trial[3] = {P[0], P[1], P[2]};
    trial[axis] += delta;
    g[axis] = (f0 - TrialQuality(*this, node, _Elements.data(), trial)) / delta;
  }
  MoveNode(node->_Point, node);
  slope = VyrMathVector(g).Norm();
  if (std::isfinite(slope) && slope * h >= _EspilonShape)
  {
    for (int i = 0; i < 3; ++i)
      direction[i] = g[i] / slope;
    // Unlike ComputeGradient, the step answered is the slope itself; Smooth limits it by the
    // element size before using it.
    step = slope;
  }
  return S_OK;
}

// Moves the node off its support, along the normal of the surrounding surfaces, to whichever side
// lowers the ratings. The gain and slope play the same part as in ComputeGradient, with a single
// trial on one side.
HRESULT VyrQelStQualityEvaluator::ComputeOffset(QENode* node, double direction[3], double& step,
                                                double& slope)
{
  Clear(direction, step, &slope);
  if (!node || !_Studio)
    return E_INVALIDARG;
  if (!node->_Point)
    return E_UNEXPECTED;
  double h = 0.0;
  GetCaracteristicLength(h, node);
  if (_Studio->GetGeometricTolerance() * _EspilonLength > h || !node->_Node)
    return E_FAIL;
  VyrIQelStPartition* partition = _Studio->GetSupport(static_cast<VyrQelStObject*>(node->_Node));
  if (!partition)
    return VYR_FAIL("the node has no support partition");
  Evaluate();
  const double f0 = MarkKept(node, _Elements.data(), kKeptForOffset);
  const double gain = Gain(node);
  const double delta = h * _EspilonLength;
  const double* P0 = node->_Point->GetCoordinates();
  const double P[3] = {P0[0], P0[1], P0[2]};

  double n[3] = {0.0, 0.0, 0.0};
  // The normal is obtained before the first trial, so a failure leaves the engines in place.
  // ComputeNormal activates partitions in the studio; Smooth therefore activates the node's own
  // partition after this call.
  VYR_TRY(ComputeNormal(_Studio, partition, P, n, node));
  const double trial[3] = {P[0] + delta * n[0], P[1] + delta * n[1], P[2] + delta * n[2]};
  const double s = (f0 - TrialQuality(*this, node, _Elements.data(), trial)) / delta;
  MoveNode(node->_Point, node);
  slope = std::fabs(s);
  if (std::isfinite(slope) && slope * h >= _EspilonShape)
  {
    // s is positive when the trial along +n lowered the mean, so the normal is kept; when the
    // trial raised it, the opposite side is taken. The single trial serves for both cases.
    const double sign = s >= 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < 3; ++i)
      direction[i] = sign * n[i];
    step = gain / slope;
  }
  return S_OK;
}

// Adds up the directions of the surfaces around the partition at the given position and normalizes
// the sum. As a side effect it changes the studio's active partition and the work points of those
// surfaces, so callers must activate the support they need afterwards.
HRESULT VyrQelStQualityEvaluator::ComputeNormal(VyrIQelStudio* studio, VyrIQelStPartition* partition,
                                                const double coordinates[3], double normal[3], const QENode*)
{
  normal[0] = normal[1] = normal[2] = 0.0;
  if (!studio || !partition)
    return E_INVALIDARG;

  // The surface partitions around the given one.
  std::vector<VyrIQelStPartition*> surfaces;
  // A surface around a vertex is reached through more than one curve. At a cube's corner each of
  // the three faces is found twice; counting a face more often than its neighbours would tilt the
  // normal towards it.
  auto addSurface = [&surfaces](VyrIQelStPartition* surface) {
    if (surface && std::find(surfaces.begin(), surfaces.end(), surface) == surfaces.end())
      surfaces.push_back(surface);
  };
  const int dimension = partition->GetDimension();
  if (dimension == 3)
    return VYR_FAIL("a volume has no surface normal");
  if (dimension == 2)
  {
    addSurface(partition);
  }
  else
  {
    // Sons lead up in dimension: those of a curve are its surfaces, while from a vertex the
    // surfaces are two levels away, through the curves.
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = partition->GetSons(nbSons);
    for (unsigned int i = 0; i < nbSons; ++i)
    {
      if (dimension == 1)
      {
        addSurface(sons[i]);
        continue;
      }
      unsigned int nbGrandSons = 0;
      VyrIQelStPartition** grandSons = sons[i]->GetSons(nbGrandSons);
      for (unsigned int j = 0; j < nbGrandSons; ++j)
        addSurface(grandSons[j]);
    }
  }

  for (VyrIQelStPartition* surface : surfaces)
  {
    studio->ResetActivePartition(0);
    studio->ActivateSupport(surface);
    VyrQelPointOnSupport* point = surface->GetWorkPoint();
    if (!point)
      return VYR_FAIL("a surface has no work point");
    // The coordinates are set first and then brought onto the surface, so the direction is read at
    // the nearby location on that surface and not wherever the work point was before.
    point->SetCoordinates(coordinates);
    double distance = 0.0;
    point->LocateOnSupport(&distance, 0);
    double direction[3] = {0.0, 0.0, 0.0};
    // A surface that cannot give a direction here adds nothing; the others still decide the
    // normal.
    if (SUCCEEDED(point->EvalDirection(direction)))
      for (int i = 0; i < 3; ++i)
        normal[i] += direction[i];
  }
  VyrQelMath::Normalize(normal);
  return S_OK;
}

// Measures how far the working point has drifted from the reference geometry, split into a part
// along it and a part away from it. The work point of the reference partition is overwritten, and
// that partition becomes active in its own studio.
HRESULT VyrQelStQualityEvaluator::ComputeMargin(QENode* node, double& tangential, double& normal)
{
  tangential = 0.0;
  normal = 0.0;
  if (!node || !node->_Point)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  if (!node->_Node)
    return VYR_FAIL("the node has no studio node");
  // The reference geometry is the node's support: in a studio built over another one, the partition
  // of the node it stands for there, whose own partition here is only a working one.
  VyrIQelStPartition* partition = _Studio->GetSupport(static_cast<VyrQelStObject*>(node->_Node));
  if (!partition || !partition->GetStudio())
    return VYR_FAIL("the node has no partition or studio");
  VyrIQelStudio* reference = partition->GetStudio();
  // With no separate reference there is nothing to drift from. S_FALSE is not a failure, so Smooth
  // goes on with both distances at 0.
  if (reference == _Studio)
    return S_FALSE;
  VyrQelPointOnSupport* work = partition->GetWorkPoint();
  VyrQelPointOnSupport* own = node->_Node->GetPosition();
  if (!work || !own)
    return VYR_FAIL("the reference has no work point or the node no position");
  reference->ActivateSupport(partition);

  const int d = node->_Point->GetSupportDimension();
  const int p = partition->GetDimension();
  // The distance from the working point to where the reference support puts it.
  auto measure = [&](const VyrQelPointOnSupport* location, double& distance) {
    // The location is copied first to give the projection a starting place on the support; the
    // coordinates then replace the position to be measured.
    work->CopyLocation(location, 0);
    work->SetCoordinates(node->_Point->GetCoordinates());
    return work->LocateOnSupport(&distance, 0);
  };
  // The cases compare the dimension of the working support with that of the reference. Equal
  // dimensions leave both distances at 0, a reference of lower dimension is measured, and one of
  // higher dimension is an error for a vertex, curve or surface point.
  switch (d)
  {
  case 0:
    return p == 0 ? S_OK : E_FAIL;
  case 1:
    if (p == 1)
      return S_OK;
    if (p == 0)
      return measure(node->_Point, tangential);
    return E_FAIL;
  case 2:
    if (p == 2)
      return S_OK;
    if (p < 2)
      return measure(node->_Point, tangential);
    return E_FAIL;
  default:
    break;
  }
  // A point free in space has no location on the surface, so the search starts from the studio
  // node's position.
  if (p == 2)
    return measure(own, normal);
  if (p == 3)
    return S_OK;

  double n[3] = {0.0, 0.0, 0.0};
  // The reference is a curve or a vertex, so the drift is split by the plane through the node's
  // position, normal to the surrounding surfaces. With that position at the origin, n = (0, 0, 1)
  // and the point at (3, 4, 2), the foot is (3, 4, 0): normal 2, tangential 5.
  VYR_TRY(ComputeNormal(reference, partition, node->_Point->GetCoordinates(), n, node));
  double foot[3];
  double squared = 0.0;
  if (VyrQelMath::ProjectPointOnPlane(node->_Point->GetCoordinates(), own->GetCoordinates(), n, foot,
                                      &squared) != 0)
    return VYR_FAIL("the point cannot be projected on the tangent plane");
  normal = std::sqrt(squared);
  const double* o = own->GetCoordinates();
  const double d3[3] = {foot[0] - o[0], foot[1] - o[1], foot[2] - o[2]};
  tangential = VyrMathVector(d3).Norm();
  return S_OK;
}

// Smooths the loaded nodes pass after pass until the set is no longer selected by the filter, that
// is, no longer needs work. It answers E_FAIL when the passes run out first, and S_OK at once when
// the filter is absent or its mode is out of range.
HRESULT VyrQelStQualityEvaluator::Smooth(const VyrQelStQualityFilter* filter, int nbPasses)
{
  Evaluate();
  if (!filter || filter->_Mode < 0 || filter->_Mode > VyrQelStQualityFilter::FourthFlag ||
      !IsSelected(&_Infos, filter))
    return S_OK;

  // A node whose smoothing moved nothing is refused again, in a later pass of the same mode, as
  // long as no node has moved since: its elements and their neighbours are where they were, and a
  // refused trial leaves the evaluator as it found it. It is not tried again; only the support its
  // trial made active is made active again.
  struct Refusal
  {
    int moves = -1;  // the moves made before the refusal; -1: none refused
    SmoothMode mode = Laplacian;
    VyrIQelStPartition* active = nullptr;  // the partition the refused trial made active, if any
  };
  std::vector<Refusal> refusals(static_cast<std::size_t>(_NbNodes));
  int moves = 0;
  int remaining = nbPasses;
  while (remaining > 0 && IsSelected(&_Infos, filter))
  {
    --remaining;
    // The first half of the passes uses the cheaper averaging move and the rest the gradient. With
    // 4 passes `remaining` is 3, 2, 1, 0: two of each. A single pass has 0 remaining and uses the
    // gradient.
    const SmoothMode mode = (remaining >= nbPasses / 2 && remaining != 0) ? SmartLaplacian : Gradient;
    for (int i = 0; i < _NbNodes; ++i)
    {
      QENode& node = _Nodes[i];
      if (!node._Point)
        continue;
      Refusal& refusal = refusals[static_cast<std::size_t>(i)];
      HRESULT smoothed = E_FAIL;
      if (!node._Fixed && refusal.moves == moves && refusal.mode == mode)
      {
        // Leaves the record as a refused trial would, so that code reading _SmoothInfo sees no
        // move and equal states.
        _SmoothInfo._Moved = 0;
        _SmoothInfo._Before = _Infos;
        _SmoothInfo._After = _Infos;
        if (_Studio && refusal.active)
          _Studio->ActivateSupport(refusal.active);
      }
      else
      {
        smoothed = Smooth(&node, mode, 0.0);
        if (_SmoothInfo._Moved)
          ++moves;
        else
          refusal = {moves, mode, _SmoothActivated};
      }
      // A node whose last trial was refused is left with its engines at that trial; the nodes
      // smoothed after it, and the verdict on the whole set, must see it where it stays: at its
      // committed point. Otherwise a later move is judged against a configuration that is never
      // applied and can fold an element once the committed points are copied out.
      MoveNode(node._Committed, &node);
      if (SUCCEEDED(smoothed) && _SmoothInfo._Moved)
        node._Moved = 1;
      // The verdict is taken after each node, so smoothing stops at the first node that brings the
      // whole set to the target.
      Evaluate();
      if (!IsSelected(&_Infos, filter))
        return S_OK;
    }
  }
  Evaluate();
  return IsSelected(&_Infos, filter) ? E_FAIL : S_OK;
}

// Puts the node on the stack with its movable neighbours above it, so those are popped before it.
// Answers the number of neighbours pushed, or -1 without a stack or studio. `infos` must come from
// this evaluator, because its node indices are read in _Nodes.
int VyrQelStQualityEvaluator::PushNode(VyrQelStStack* stack, VyrQelStNode* node, VyrQelStQEInfo& infos,
                                       const VyrQelStQualityFilter* filter, unsigned char skip)
{
  if (!stack || !_Studio)
    return -1;
  stack->PushTop(node);
  if (infos._NbElements == 0 || !infos._Elements)
  {
    // With no neighbour to move first, the node is taken off again; the same is done at the end
    // when no neighbour qualified.
    stack->PopTop();
    return 0;
  }
  const bool simplexStudio = _Studio->IsSimplexOnly() != 0;
  // Whether a partition takes smoothing does not change while its neighbours are pushed, nor in a
  // pass where nodes only move, and the disc test reads the partition's whole contour: it is asked
  // once per partition here, or once per pass when the verdicts are kept.
  if (!_KeepPushVerdicts)
    _PushVerdicts.clear();
  const auto takes = [this, simplexStudio](VyrIQelStPartition* partition) {
    const auto known = _PushVerdicts.find(partition);
    if (known != _PushVerdicts.end())
      return known->second;
    const bool taken = partition->IsOptimized() == 0 && partition->IsSmoothable() != 0 &&
                       (simplexStudio || !partition->IsADisc(0));
    _PushVerdicts.emplace(partition, taken);
    return taken;
  };
  int pushed = 0;
  for (int e = 0; e < infos._NbElements; ++e)
  {
    const VyrQelStQEElement& element = infos._Elements[e];
    if (!IsSelected(&element, filter) || (skip && element._Fourth))
      continue;
    for (int k = 0; k < element._NbNodes; ++k)
    {
      VyrQelStNode* neighbour = _Nodes[element._NodeIndices[k]]._Node;
      // A neighbour on a vertex has no freedom to move, so it is not worth stacking.
      if (!neighbour || neighbour == node || neighbour->GetSupportDimension() < 1)
        continue;
      VyrIQelStPartition* partition = neighbour->GetPartition();
      if (!partition || !takes(partition))
        continue;
      if (stack->PushTop(neighbour))
        ++pushed;
    }
  }
  if (pushed == 0)
    stack->PopTop();
  return pushed;
}

// Loads and rates the input elements one at a time, then stacks their movable nodes in order of a
// key built from the ratings. It empties the input and replaces whatever the evaluator held; on an
// error the output is still untouched, since it is filled at the end.
HRESULT VyrQelStQualityEvaluator::StackNodes(const VyrQelStQualityFilter* filter, VyrQelStStack* input,
                                             VyrQelStStack* output)
{
  if (!filter)
    return E_INVALIDARG;
  if (!input || !output || input->GetNumberOfObjects() == 0)
    return S_FALSE;

  struct Seen
  {
    VyrQelStNode* node;
    double largest;
    double smallest;
    int count;
  };
  std::vector<Seen> seen;
  VyrQelMapPtrToInt index;  // of each node in `seen`
  while (VyrQelStObject* element = input->PopTop())
  {
    // The evaluator is emptied for each element, so _Infos._Worst is the rating of that one
    // element.
    Init();
    VYR_TRY(AddElement(element));
    const HRESULT rated = Evaluate();
    if (FAILED(rated))
      return rated;
    if (filter->_Mode != VyrQelStQualityFilter::All && !IsSelected(&_Infos, filter))
      continue;
    const double value = _Infos._Worst;
    for (int i = 0; i < _NbNodes; ++i)
    {
      VyrQelStNode* node = _Nodes[i]._Node;
      const VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
      VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
      if (!point || point->GetSupportDimension() <= 0 || !partition || partition->IsOptimized() ||
          !partition->IsSmoothable())
        continue;
      int at = -1;
      // A negative answer means the node was not met before; its index is then its future place in
      // `seen`, so it must be added before the push.
      if (index.Lookup(node, at) < 0)
      {
        index.Add(node, static_cast<int>(seen.size()));
        seen.push_back({node, value, value, 1});
        continue;
      }
      Seen* found = &seen[static_cast<std::size_t>(at)];
      ++found->count;
      if (value > found->largest)
        found->largest = value;
      else if (value < found->smallest)
        found->smallest = value;
    }
  }

  std::vector<double> keys(seen.size());
  // The key is the spread of the ratings around the node. A node seen once has no spread and gets
  // half its rating: ratings 4 and 9 give 5, a lone 6 gives 3.
  for (std::size_t i = 0; i < seen.size(); ++i)
    keys[i] = seen[i].count == 1 ? 0.5 * seen[i].largest : seen[i].largest - seen[i].smallest;
  std::vector<int> order(seen.size());
  VYR_TRY(
      VyrQelSort::SortTab(static_cast<int>(seen.size()), keys.data(), order.data(), VyrQelSort::Ascending));
  // Pushed from the largest key to the smallest, so the node with the smallest key ends on top and
  // is popped first.
  for (std::size_t i = seen.size(); i-- > 0;)
    output->PushTop(seen[order[i]].node);
  return S_OK;
}

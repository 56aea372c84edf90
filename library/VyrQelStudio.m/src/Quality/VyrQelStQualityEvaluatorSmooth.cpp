// The quality evaluator's node moves: working and committed points, move directions (Laplacian,
// gradients on the support and in space, offset along the normal), margins, the smoothing of one
// node under one or two margins, of a whole loaded set, and the stacking of nodes to smooth.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double kKeptForGradient = 0.95;
constexpr double kKeptForOffset = 0.9;
constexpr double kLargestGradientStep = 0.1;  // of h
constexpr double kToleranceFactor = 100.0;
constexpr double kAcceptanceRatio = 10.0;

bool AllFinite(const double a[3])
{
  return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}

// The normals of a node's elements before a move, three doubles each: on the stack for the usual
// number of elements, on the heap beyond.
class StoredNormals
{
public:
  explicit StoredNormals(int count)
  {
    if (count > kOnStack)
    {
      _More.resize(3 * static_cast<std::size_t>(count));
      _Data = _More.data();
    }
  }
  StoredNormals(const StoredNormals&) = delete;
  StoredNormals& operator=(const StoredNormals&) = delete;
  double* At(int k) { return _Data + 3 * k; }

private:
  static constexpr int kOnStack = 16;
  double _Local[3 * kOnStack] = {};
  std::vector<double> _More;
  double* _Data = _Local;
};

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
  if (node->_Point)
    return E_UNEXPECTED;
  node->_Point = point->Clone();
  node->_Committed = point->Clone();
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::MoveNode(const VyrQelPointOnSupport* point, QENode* node)
{
  if (!node)
    return E_UNEXPECTED;
  if (!point)
    return E_UNEXPECTED;
  if (node->_Point && node->_Point != point)
    node->_Point->Copy(point);
  const VyrQelPointOnSupport* at = node->_Point ? node->_Point : point;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    if (e < 0 || !_Elements[e]._Engine)
      continue;
    VyrQelStQEElement& element = _Elements[e];
    if (_SupportMode == OnSupport)
    {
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
      if (!element._Shifted && local >= 0 && local < element._Engine->GetNumberOfNodes() &&
          std::memcmp(element._Engine->GetCoordinates(local), xyz, 3 * sizeof(double)) == 0)
        continue;
      element._Engine->SetCoordinates(local, xyz);
    }
    element._Evaluated = 0;
  }
  _Evaluated = 0;
  _CaracteristicLength = -1.0;
  return S_OK;
}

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

namespace
{
double Gain(const VyrQelStQualityEvaluator::QENode* node)
{
  return node->_NbElements == 1 ? 0.5 * node->_Worst : node->_Worst - node->_Average;
}
}  // namespace

HRESULT VyrQelStQualityEvaluator::ComputeLaplacian(QENode* node, double direction[3], double& length)
{
  Clear(direction, length);
  if (!node)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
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

  double axis[3] = {0.0, 0.0, 0.0};
  const int dimension = node->_Point->GetSupportDimension();
  if ((dimension == 1 || dimension == 2) && SUCCEEDED(node->_Point->EvalDirection(axis)))
  {
    const double projection = VyrMathVector(axis).Dot(v);
    for (int i = 0; i < 3; ++i)
      v[i] = dimension == 1 ? axis[i] * projection : v[i] - axis[i] * projection;
  }
  const double norm = VyrMathVector(v).Norm();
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
  GetCaracteristicLength(h, node);
  if (_Studio->GetGeometricTolerance() * _EspilonLength * kToleranceFactor > h)
    return E_FAIL;
  Evaluate();
  const double f0 = MarkKept(node, _Elements.data(), kKeptForGradient);
  const double gain = Gain(node);
  const double delta = h * _EspilonLength;
  const double* P0 = node->_Point->GetCoordinates();
  const double P[3] = {P0[0], P0[1], P0[2]};

  double g[3] = {0.0, 0.0, 0.0};
  const int dimension = node->_Point->GetSupportDimension();
  if (dimension == 0)
  {
    slope = 0.0;
  }
  else if (dimension == 1)
  {
    double t[3];
    VYR_TRY(node->_Point->EvalDirection(t));
    const double trial[3] = {P[0] + delta * t[0], P[1] + delta * t[1], P[2] + delta * t[2]};
    double s = (TrialQuality(*this, node, _Elements.data(), trial) - f0) / delta;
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
      VyrQelMath::Normalize(u);
      VyrQelMath::Normalize(w);
      const double pu[3] = {P[0] + delta * u[0], P[1] + delta * u[1], P[2] + delta * u[2]};
      const double fu = TrialQuality(*this, node, _Elements.data(), pu);
      const double pw[3] = {P[0] + delta * w[0], P[1] + delta * w[1], P[2] + delta * w[2]};
      const double fw = TrialQuality(*this, node, _Elements.data(), pw);
      for (int i = 0; i < 3; ++i)
        g[i] = -((fu - f0) * u[i] + (fw - f0) * w[i]) / delta;
    }
    else
    {
      for (int axis = 0; axis < 3; ++axis)
      {
        double trial[3] = {P[0], P[1], P[2]};
        trial[axis] += delta;
        g[axis] = (f0 - TrialQuality(*this, node, _Elements.data(), trial)) / delta;
      }
    }
    slope = VyrMathVector(g).Norm();
    if (slope > 0.0)
      for (double& c : g)
        c /= slope;
  }
  MoveNode(node->_Point, node);

  if (std::isfinite(slope) && slope * h >= _EspilonShape && AllFinite(g))
  {
    std::copy(g, g + 3, direction);
    step = gain / slope;
  }
  return S_OK;
}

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
    step = slope;
  }
  return S_OK;
}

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
  VYR_TRY(ComputeNormal(_Studio, partition, P, n, node));
  const double trial[3] = {P[0] + delta * n[0], P[1] + delta * n[1], P[2] + delta * n[2]};
  const double s = (f0 - TrialQuality(*this, node, _Elements.data(), trial)) / delta;
  MoveNode(node->_Point, node);
  slope = std::fabs(s);
  if (std::isfinite(slope) && slope * h >= _EspilonShape)
  {
    const double sign = s >= 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < 3; ++i)
      direction[i] = sign * n[i];
    step = gain / slope;
  }
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::ComputeNormal(VyrIQelStudio* studio, VyrIQelStPartition* partition,
                                                const double coordinates[3], double normal[3], const QENode*)
{
  normal[0] = normal[1] = normal[2] = 0.0;
  if (!studio || !partition)
    return E_INVALIDARG;

  // The surface partitions around the given one.
  std::vector<VyrIQelStPartition*> surfaces;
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
    point->SetCoordinates(coordinates);
    double distance = 0.0;
    point->LocateOnSupport(&distance, 0);
    double direction[3] = {0.0, 0.0, 0.0};
    if (SUCCEEDED(point->EvalDirection(direction)))
      for (int i = 0; i < 3; ++i)
        normal[i] += direction[i];
  }
  VyrQelMath::Normalize(normal);
  return S_OK;
}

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
  VyrIQelStPartition* partition = node->_Node->GetPartition();
  if (!partition || !partition->GetStudio())
    return VYR_FAIL("the node has no partition or studio");
  VyrIQelStudio* reference = partition->GetStudio();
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
    work->CopyLocation(location, 0);
    work->SetCoordinates(node->_Point->GetCoordinates());
    return work->LocateOnSupport(&distance, 0);
  };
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
  if (p == 2)
    return measure(own, normal);
  if (p == 3)
    return S_OK;

  double n[3] = {0.0, 0.0, 0.0};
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

HRESULT VyrQelStQualityEvaluator::Smooth(QENode* node, SmoothMode mode, double margin)
{
  if (!node)
    return E_INVALIDARG;
  _SmoothInfo._Moved = 0;
  if (node->_Fixed)
    return S_OK;
  if (!node->_Point || !node->_Committed)
    return E_UNEXPECTED;

  _CaracteristicLength = -1.0;
  double h = 0.0;
  GetCaracteristicLength(h, node);
  const double epsMove = h * _EspilonLength;
  Evaluate();
  double q0 = node->_Worst;
  double q1 = node->_Second;
  int nbBad = _Infos._NbBad;
  _SmoothInfo._Before = _Infos;
  _SmoothInfo._After = _Infos;

  double direction[3] = {0.0, 0.0, 0.0};
  double step = 0.0;
  double slope = 0.0;
  double T = 1.0;
  switch (mode)
  {
  case Laplacian:
  case SmartLaplacian:
    VYR_TRY(ComputeLaplacian(node, direction, step));
    break;
  case Gradient:
    VYR_TRY(ComputeGradient(node, direction, step, slope));
    break;
  case Offset:
    VYR_TRY(ComputeOffset(node, direction, step, slope));
    break;
  case Gradient3D:
    VYR_TRY(ComputeGradient3D(node, direction, step, slope));
    break;
  default:
    return VYR_FAIL("the smoothing mode is none of the known ones");
  }
  if (mode >= Gradient)
  {
    T = 1.0 + _EspilonShape;
    step = std::min(step, kLargestGradientStep * h);
  }
  step = std::min(step, h);
  if (!std::isfinite(step) || step < epsMove)
    return E_FAIL;
  const double firstSlope = slope;

  StoredNormals stored(_OrientationCheck == 1 ? node->_NbElements : 0);
  if (_OrientationCheck == 1)
  {
    if (!ComputeNormals(node))
      return VYR_FAIL("the normals of the node's elements cannot be computed");
    for (int k = 0; k < node->_NbElements; ++k)
      if (node->_Elements[k] >= 0)
        std::copy_n(&_ElementNormals[3 * node->_Elements[k]], 3, stored.At(k));
  }
  if (node->_Node)
    if (VyrIQelStPartition* partition = node->_Node->GetPartition())
      _Studio->ActivateSupport(partition);

  const bool withMargin = margin > 0.0;
  int trials = withMargin ? 4 : 2;
  int iterations = withMargin ? 8 : 6;
  const double marginStep = withMargin ? margin * _EspilonLength : 0.0;
  bool measureInitial = withMargin;
  bool marginTest = withMargin;
  double a0 = 0.0;
  double b0 = 0.0;
  const bool swapped = mode == Offset;

  while (iterations-- > 0 && trials > 0 && step >= epsMove)
  {
    node->_Point->Copy(node->_Committed);
    --trials;
    if (measureInitial)
    {
      if (FAILED(ComputeMargin(node, a0, b0)))
        continue;
      measureInitial = false;
    }
    const double moved = node->_Point->Displace(direction, step, nullptr, VyrQelPointOnSupport::Geodesic);
    if (!AllFinite(node->_Point->GetCoordinates()))
    {
      // The node and its elements go back to the last accepted position.
      MoveNode(node->_Committed, node);
      break;
    }
    if (moved < epsMove)
      break;
    MoveNode(node->_Point, node);

    if (marginTest)
    {
      double a = 0.0;
      double b = 0.0;
      if (FAILED(ComputeMargin(node, a, b)))
      {
        step *= 0.5;
        continue;
      }
      const double reached = swapped ? b : a;
      if (reached > margin)
      {
        step = margin - (swapped ? b0 : a0) - marginStep;
        continue;
      }
    }

    bool reject = false;
    if (_OrientationCheck == 1)
    {
      if (!ComputeNormals(node))
        break;
      for (int k = 0; k < node->_NbElements && !reject; ++k)
        if (node->_Elements[k] >= 0 &&
            VyrMathVector(&_ElementNormals[3 * node->_Elements[k]]).Dot(stored.At(k)) < 0.0)
          reject = true;
    }
    if (!reject)
    {
      Evaluate();
      const double q = node->_Worst;
      const bool better = q * T <= q0 && (T == 1.0 || _Infos._NbBad <= nbBad ||
                                          node->_Second - q1 < kAcceptanceRatio * (q0 - q));
      const bool level = q * T > q0 && std::fabs(q - q0) < _EspilonShape && T * node->_Second <= q1;
      const bool calm = mode == Laplacian && _Infos._NbBad == 0 && _Infos._NbWarning == 0;
      reject = !(better || level || calm);
    }
    if (reject)
    {
      step *= 0.5;
      continue;
    }

    node->_Committed->Copy(node->_Point);
    node->_Moved = 1;
    _SmoothInfo._Moved = 1;
    _SmoothInfo._After = _Infos;
    q0 = node->_Worst;
    q1 = node->_Second;
    nbBad = _Infos._NbBad;
    if (mode == Laplacian || mode == SmartLaplacian)
      break;
    if (mode == Gradient || mode == Offset)
    {
      step = firstSlope > 0.0 ? Gain(node) / firstSlope : 0.0;
      step = std::min(step, kLargestGradientStep * h);
      ++trials;
      marginTest = withMargin;
    }
    else
    {
      step *= 0.5;
    }
  }
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::Smooth(QENode* node, SmoothMode mode, double tangentialMargin,
                                         double normalMargin)
{
  if (!node || !_Studio)
    return E_INVALIDARG;
  if (mode > Gradient3D || mode < Laplacian)
    return VYR_FAIL("the smoothing mode is none of the known ones");
  _SmoothInfo._Moved = 0;
  if (node->_Fixed)
    return S_OK;
  if (!node->_Point || !node->_Committed)
    return E_UNEXPECTED;

  _CaracteristicLength = -1.0;
  double h = 0.0;
  GetCaracteristicLength(h, node);
  const double epsMove = h * _EspilonLength;
  Evaluate();
  double q0 = node->_Worst;
  double q1 = node->_Second;
  int nbBad = _Infos._NbBad;
  _SmoothInfo._Before = _Infos;
  _SmoothInfo._After = _Infos;
  const double M1 = tangentialMargin;
  const double M2 = normalMargin;

  // The two directions and their steps.
  double d1[3] = {0.0, 0.0, 0.0};
  double d2[3] = {0.0, 0.0, 0.0};
  double s1 = 0.0;
  double s2 = 0.0;
  double slope = 0.0;
  double T = 1.0;
  switch (mode)
  {
  case Laplacian:
  case SmartLaplacian:
    VYR_TRY(ComputeLaplacian(node, d1, s1));
    break;
  case Gradient:
    VYR_TRY(ComputeGradient(node, d1, s1, slope));
    break;
  case Offset:
    VYR_TRY(ComputeOffset(node, d2, s2, slope));
    break;
  case Gradient3D:
  {
    double g[3];
    double gs = 0.0;
    VYR_TRY(ComputeGradient3D(node, g, gs, slope));
    VyrIQelStPartition* partition =
        node->_Node ? _Studio->GetSupport(static_cast<VyrQelStObject*>(node->_Node)) : nullptr;
    if (!partition || !partition->GetStudio())
      return VYR_FAIL("the node has no support partition with a studio");
    if (partition->GetStudio() == _Studio)
      return S_FALSE;
    partition->GetStudio()->ActivateSupport(partition);
    double n[3];
    double u[3];
    double w[3];
    VYR_TRY(ComputeNormal(partition->GetStudio(), partition, node->_Point->GetCoordinates(), n, node));
    if (FAILED(VyrQelMath::ComputePlaneDirectionsFromNormal(n, u, w)))
      return VYR_FAIL("no plane directions come from the support's normal");
    const double gu = VyrMathVector(g).Dot(u);
    const double gw = VyrMathVector(g).Dot(w);
    const double gn = VyrMathVector(g).Dot(n);
    for (int i = 0; i < 3; ++i)
    {
      d1[i] = gu * u[i] + gw * w[i];
      d2[i] = gn * n[i];
    }
    s1 = M1 > 0.0 ? gs : 0.0;
    s2 = M2 > 0.0 ? gs : 0.0;
    break;
  }
  }
  if (mode >= Gradient)
    T = 1.0 + _EspilonShape;
  const double firstSlope = slope;
  const double n1 = std::max(VyrMathVector(d1).Norm(), std::numeric_limits<double>::min());
  const double n2 = std::max(VyrMathVector(d2).Norm(), std::numeric_limits<double>::min());

  StoredNormals stored(_OrientationCheck == 1 ? node->_NbElements : 0);
  if (_OrientationCheck == 1)
  {
    if (!ComputeNormals(node))
      return VYR_FAIL("the normals of the node's elements cannot be computed");
    for (int k = 0; k < node->_NbElements; ++k)
      if (node->_Elements[k] >= 0)
        std::copy_n(&_ElementNormals[3 * node->_Elements[k]], 3, stored.At(k));
  }
  if (node->_Node)
    if (VyrIQelStPartition* partition = node->_Node->GetPartition())
      _Studio->ActivateSupport(partition);

  const bool margins = M1 > 0.0 || M2 > 0.0;
  double e1 = 0.0;
  double e2 = 0.0;
  if (margins)
  {
    e1 = M1 * _EspilonLength > 0.0 ? M1 * _EspilonLength : _EspilonLength;
    e2 = M2 * _EspilonLength > 0.0 ? M2 * _EspilonLength : _EspilonLength;
  }
  int trials = margins ? 7 : 2;
  int iterations = margins ? 12 : 6;
  bool checkMargins = margins;
  double a0 = 0.0;
  double b0 = 0.0;
  auto ratio = [](double value, double limit) { return limit > 0.0 ? value / limit : 0.0; };
  auto finite = [](double value) { return std::isfinite(value); };

  while (iterations-- > 0 && trials > 0)
  {
    s1 = std::clamp(s1, -h, h);
    s2 = std::clamp(s2, -h, h);
    node->_Point->Copy(node->_Committed);
    --trials;
    if (checkMargins)
    {
      if (FAILED(ComputeMargin(node, a0, b0)))
      {
        s1 *= 0.5;
        s2 *= 0.5;
        continue;
      }
      if ((M1 > 0.0 && M1 - a0 < e1) || (M2 > 0.0 && M2 - b0 < e2))
        break;
      checkMargins = false;
    }

    const bool first = std::fabs(s1) > e1;
    const bool second = std::fabs(s2) > e2;
    double A1 = a0;
    double B1 = b0;
    double A2 = a0;
    double B2 = b0;
    double intermediateNormal = b0;
    double moved = 0.0;
    bool failed = false;
    if (first)
    {
      moved += std::fabs(node->_Point->Displace(d1, s1, nullptr, VyrQelPointOnSupport::Geodesic));
      MoveNode(node->_Point, node);
      if (M1 > 0.0)
        failed = FAILED(ComputeMargin(node, A1, B1));
      A2 = A1;
      B2 = B1;
    }
    if (!failed && second)
    {
      moved += std::fabs(node->_Point->Displace(d2, s2 - e2, nullptr, VyrQelPointOnSupport::Geodesic));
      MoveNode(node->_Point, node);
      double a = 0.0;
      failed = FAILED(ComputeMargin(node, a, intermediateNormal));
      if (!failed)
      {
        moved += std::fabs(node->_Point->Displace(d2, e2, nullptr, VyrQelPointOnSupport::Geodesic));
        MoveNode(node->_Point, node);
        failed = FAILED(ComputeMargin(node, A2, B2));
      }
    }
    if (!AllFinite(node->_Point->GetCoordinates()))
    {
      MoveNode(node->_Committed, node);
      break;
    }
    if (!failed && moved < epsMove)
      break;

    // A margin that is not positive bounds nothing. The corrections keep the steps tried when they
    // come out not finite (a difference or a determinant of zero): the trial is then rejected.
    const double tried1 = s1;
    const double tried2 = s2;
    bool toQuality = false;
    if (!failed)
    {
      if (first && !second)
      {
        if (M1 <= 0.0 || A1 <= M1)
          toQuality = true;
        else if (ratio(A1, M1) <= ratio(B1, M2))
          s1 = ((M2 - b0) * 2.0 * s1) / (B1 - b0) - e2;
        else
          s1 = ((M1 - a0) * 2.0 * s1) / (A1 - a0) - e1;
      }
      else if (second && !first)
      {
        if (M2 > 0.0 && B2 > M2)
        {
          if (ratio(A2, M1) <= ratio(B2, M2))
            s2 = ((M2 - b0) - e2) * 2.0 * (b0 + s2) / B2;
          else
            s2 = ((M1 - a0) - e1) * 2.0 * (a0 + s1) / A2;
        }
        else
        {
          toQuality = true;
        }
      }
      else if (first && second)
      {
        const double da1 = (A1 - a0) / (n1 * s1);
        const double db1 = (B1 - b0) / (n1 * s1);
        const double da2 = (A2 - A1) / (n2 * s2);
        const double normalGrowth = (B2 - B1 < 0.0 && B2 > intermediateNormal) ? B2 + B1 : B2 - B1;
        const double db2 = normalGrowth / (n2 * s2);
        const bool finalInside = (M1 <= 0.0 || A2 <= M1) && (M2 <= 0.0 || B2 <= M2);
        const bool firstInside = (M1 <= 0.0 || A1 <= M1) && (M2 <= 0.0 || B1 <= M2);
        if (finalInside)
        {
          toQuality = true;
        }
        else if (firstInside)
        {
          s1 *= 2.0;
          s2 = ratio(B2, M2) < ratio(A2, M1) ? 2.0 * ((M1 - A1) - e1) * da2 : 2.0 * ((M2 - B1) - e2) * db2;
        }
        else
        {
          const double D = db2 * da1 - da2 * db1;
          if (D == 0.0 || !std::isfinite(D))
          {
            failed = true;
          }
          else
          {
            double x = ((A2 - M1) * db2 - (B2 - M2) * da2) / D;
            double y = ((B2 - M2) * da1 - (A2 - M1) * db1) / D;
            x += x >= 0.0 ? e1 : -e1;
            y += y >= 0.0 ? e2 : -e2;
            s1 = 2.0 * (s1 - x / n1);
            s2 = 2.0 * (s2 - y / n2);
          }
        }
      }
      else
      {
        break;
      }
    }
    if (!finite(s1) || !finite(s2))
    {
      s1 = tried1;
      s2 = tried2;
      failed = true;
    }
    if (failed)
    {
      s1 *= 0.5;
      s2 *= 0.5;
      continue;
    }

    if (toQuality)
    {
      bool reject = false;
      if (_OrientationCheck == 1)
      {
        if (!ComputeNormals(node))
          break;
        for (int k = 0; k < node->_NbElements && !reject; ++k)
          if (node->_Elements[k] >= 0 &&
              VyrMathVector(&_ElementNormals[3 * node->_Elements[k]]).Dot(stored.At(k)) < 0.0)
            reject = true;
      }
      if (!reject && AllFinite(node->_Point->GetCoordinates()))
      {
        Evaluate();
        const double q = node->_Worst;
        const bool good = q0 >= q * T || (std::fabs(q - q0) < _EspilonShape && T * node->_Second <= q1);
        const bool calm = mode == Laplacian && _Infos._NbBad == 0 && _Infos._NbWarning == 0;
        reject = !good && _Infos._NbBad >= nbBad && !calm;
      }
      else
      {
        reject = true;
      }
      if (!reject)
      {
        node->_Committed->Copy(node->_Point);
        node->_Moved = 1;
        _SmoothInfo._Moved = 1;
        _SmoothInfo._After = _Infos;
        q0 = node->_Worst;
        q1 = node->_Second;
        nbBad = _Infos._NbBad;
        if (mode == Laplacian || mode == SmartLaplacian)
          break;
        const double next = 2.0 * std::min(firstSlope, kLargestGradientStep * h);
        if (mode == Gradient || (mode == Gradient3D && M1 > 0.0))
          s1 = next;
        if (mode == Offset || (mode == Gradient3D && M2 > 0.0))
          s2 = next;
        ++trials;
        checkMargins = margins;
      }
    }
    s1 *= 0.5;
    s2 *= 0.5;
  }
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::Smooth(const VyrQelStQualityFilter* filter, int nbPasses)
{
  Evaluate();
  if (!filter || filter->_Mode < 0 || filter->_Mode > VyrQelStQualityFilter::FourthFlag ||
      !IsSelected(&_Infos, filter))
    return S_OK;

  int remaining = nbPasses;
  while (remaining > 0 && IsSelected(&_Infos, filter))
  {
    --remaining;
    const SmoothMode mode = (remaining >= nbPasses / 2 && remaining != 0) ? SmartLaplacian : Gradient;
    for (int i = 0; i < _NbNodes; ++i)
    {
      QENode& node = _Nodes[i];
      if (!node._Point)
        continue;
      const HRESULT smoothed = Smooth(&node, mode, 0.0);
      // A node whose last trial was refused is left with its engines at that trial; the nodes
      // smoothed after it, and the verdict on the whole set, must see it where it stays: at its
      // committed point. Otherwise a later move is judged against a configuration that is never
      // applied and can fold an element once the committed points are copied out.
      MoveNode(node._Committed, &node);
      if (SUCCEEDED(smoothed) && _SmoothInfo._Moved)
        node._Moved = 1;
      Evaluate();
      if (!IsSelected(&_Infos, filter))
        return S_OK;
    }
  }
  Evaluate();
  return IsSelected(&_Infos, filter) ? E_FAIL : S_OK;
}

int VyrQelStQualityEvaluator::PushNode(VyrQelStStack* stack, VyrQelStNode* node, VyrQelStQEInfo& infos,
                                       const VyrQelStQualityFilter* filter, unsigned char skip)
{
  if (!stack || !_Studio)
    return -1;
  stack->PushTop(node);
  if (infos._NbElements == 0 || !infos._Elements)
  {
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
  for (std::size_t i = 0; i < seen.size(); ++i)
    keys[i] = seen[i].count == 1 ? 0.5 * seen[i].largest : seen[i].largest - seen[i].smallest;
  std::vector<int> order(seen.size());
  VYR_TRY(
      VyrQelSort::SortTab(static_cast<int>(seen.size()), keys.data(), order.data(), VyrQelSort::Ascending));
  for (std::size_t i = seen.size(); i-- > 0;)
    output->PushTop(seen[order[i]].node);
  return S_OK;
}

// The quality evaluator, the measures of a loaded set: the orientation of its faces, the node normals
// and weights, the regularity, the angles and sizes, the lambda, the bounding box and the statistics.
#include "VyrQelStQualityEvaluator.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace
{
// Lower limit for areas and for vector lengths alike; under it a face or direction counts as
// having no usable orientation.
constexpr double kDegenerate = 1e-12;
// On the 0 to 1 scale of ComputeQuadOrientation, 0.95 means a dot product of -0.9, so the two
// halves' normals stand about 154 degrees apart.
constexpr double kFoldedQuadrangle = 0.95;

VyrIQelConnectivity* Connectivity(const char* name)
{
  return VyrQelConnectivityServices::GetConnectivity(name);
}
}  // namespace

// Cuts the quadrangle along each diagonal in turn, compares the normals of the two triangles and
// keeps the smaller result. 0 is flat and 1 is folded back, so a quadrangle is reported as folded
// only when neither diagonal gives a good split. On a failure, value may still hold 1 or the
// result of the first split.
HRESULT VyrQelStQualityEvaluator::ComputeQuadOrientation(VyrQelGeometricalEngine* engine, double& value)
{
  value = 1.0;
  if (!engine)
    return E_INVALIDARG;
  // The triangle engine is created at the first quadrangle and kept in the member, so later calls
  // only run Init on it.
  if (!_TriangleEngine)
  {
    VyrIQelConnectivity* triangle = Connectivity("TR3");
    if (!triangle)
      return VYR_FAIL("the triangle connectivity is not registered");
    _TriangleEngine.reset(triangle->CreateGeometricalEngine());
    if (!_TriangleEngine)
      return E_OUTOFMEMORY;
  }
  // The first split cuts along corners 0 and 2, the second along 1 and 3. Both triangles of a
  // split run in the quadrangle's own direction; reversing one would make a flat face look folded.
  static constexpr int kSplits[2][2][3] = {{{0, 1, 2}, {2, 3, 0}}, {{0, 1, 3}, {1, 2, 3}}};
  for (const auto& split : kSplits)
  {
    double normals[2][3];
    bool defined = true;
    for (int t = 0; t < 2 && defined; ++t)
    {
      const double* corners[3];
      for (int k = 0; k < 3; ++k)
        corners[k] = engine->GetCoordinates(split[t][k]);
      VYR_TRY(_TriangleEngine->Init(corners));
      // The normal is copied out because the same engine is initialised again for the second
      // triangle.
      const double* normal = _TriangleEngine->GetUnitMainNormal();
      if (!normal)
        defined = false;
      else
        std::copy(normal, normal + 3, normals[t]);
    }
    // A split with a collapsed triangle is as bad as a fold.
    const double fold = defined ? 0.5 - 0.5 * VyrMathVector(normals[0]).Dot(normals[1]) : 1.0;
    // Equal normals give 0, perpendicular ones 0.5, opposite ones 1. A flat quadrangle with a
    // reflex corner gets 0 from one diagonal and 1 from the other, and so ends at 0.
    value = std::min(value, fold);
  }
  return S_OK;
}

// Measures how far the faces turn away from their support: worst is 0 when all agree and 1 when
// one is opposed. An empty set, a collapsed face or a folded quadrangle gives oriented 0 and worst
// 1 with S_OK, since these are verdicts; error codes are kept for a measure that could not be
// made.
HRESULT VyrQelStQualityEvaluator::ComputeOrientation(int& oriented, double& worst, int flag)
{
  oriented = 0;
  worst = 1.0;
  if (_NbElements == 0)
    return S_OK;

  double largest = 0.0;
  for (int i = 0; i < _NbElements; ++i)
  {
    VyrQelStQEElement& element = _Elements[i];
    if (!element._Partition || !element._Engine)
      return VYR_FAIL("an element has no partition or geometric engine");
    const double* areas = element._Engine->GetMainAreas();
    if (!areas || areas[0] < kDegenerate)
    {
      worst = 1.0;
      return S_OK;
    }
    if (element._NbNodes == 4)
    {
      double fold = 1.0;
      VYR_TRY(ComputeQuadOrientation(element._Engine, fold));
      if (fold >= kFoldedQuadrangle)
      {
        worst = 1.0;
        return S_OK;
      }
    }
    const double* normal = element._Engine->GetNormals(1);
    if (!normal || VyrMathVector(normal).Norm() < kDegenerate)
      return VYR_FAIL("an element's normal is degenerate");

    double support[3] = {0.0, 0.0, 0.0};
    // The support of this element's partition is made current before any direction is read from
    // it, as neighbouring elements may belong to different partitions.
    if (_Studio)
      _Studio->ActivateSupport(element._Partition);
    if (_SupportMode == OnSupport)
    {
      // GetGeometryNormal is reached through the derived engine type, so in this mode an element
      // with any other engine ends the measure with an error.
      auto* engine = dynamic_cast<VyrQelGeometricalEnginePub*>(element._Engine);
      if (!engine)
        return VYR_FAIL("an element's engine gives no normal of the geometry");
      VYR_TRY(engine->GetGeometryNormal(0, support));
    }
    else
    {
      VyrQelPointOnSupport* point = element._Partition->GetWorkPoint();
      if (!point)
        return E_OUTOFMEMORY;
      // The buffer only grows and is shared by all elements, so it can be longer than the current
      // element needs; the node count is therefore passed along with it.
      if (static_cast<int>(_WorkPoints.size()) < element._NbNodes)
        _WorkPoints.resize(static_cast<std::size_t>(element._NbNodes));
      for (int k = 0; k < element._NbNodes; ++k)
      {
        VyrQelStNode* node = _Nodes[element._NodeIndices[k]]._Node;
        _WorkPoints[k] = node ? node->GetPosition() : nullptr;
      }
      if (!VyrQelStComputePosition(_Studio, element._NbNodes, _WorkPoints.data(), point, normal, flag != 0,
                                   false))
        return VYR_FAIL("no position on the support is found for an element");
      VYR_TRY(point->EvalDirection(support));
    }
    // A null direction would give a dot product of 0 and a measure of 0.5, which would pass as
    // oriented, so it is refused here.
    if (VyrMathVector(support).Norm() < kDegenerate)
      return VYR_FAIL("the support's direction at an element is degenerate");
    largest = std::max(largest, 0.5 - 0.5 * VyrMathVector(normal).Dot(support));
  }
  worst = largest;
  // For unit vectors 0.5 is a right angle: one face turned further than that makes the whole set
  // not oriented.
  oriented = worst <= 0.5 ? 1 : 0;
  return S_OK;
}

// Returns the smallest dot product between the stored element normals around a node and the given
// vectors, so here larger is better, unlike the overload above. Products of 0.9, 0.2 and -0.5 give
// -0.5. ComputeNormals must have filled _ElementNormals first. The result never exceeds 1, which
// is also the answer when there is nothing to compare.
double VyrQelStQualityEvaluator::ComputeOrientation(const QENode* node, const double (*vectors)[3]) const
{
  if (!node || node->_NbElements == 0 || !vectors)
    return 1.0;
  double smallest = 1.0;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    // A negative index marks an empty place. It still uses up its k, because vectors runs parallel
    // to the node's element list and not to the element indices.
    if (e < 0)
      continue;
    smallest = std::min(smallest, VyrMathVector(&_ElementNormals[3 * e]).Dot(vectors[k]));
  }
  return smallest;
}

// Fills three consecutive values per element. It stops at the first element without a normal and
// returns 0, with the earlier entries already overwritten.
int VyrQelStQualityEvaluator::ComputeNormals()
{
  for (int i = 0; i < _NbElements; ++i)
  {
    const double* normal = _Elements[i]._Engine ? _Elements[i]._Engine->GetUnitMainNormal() : nullptr;
    if (!normal)
      return 0;
    std::copy(normal, normal + 3, &_ElementNormals[3 * i]);
  }
  return 1;
}

// Refreshes just the entries of the elements around one node, which spares the full pass when only
// that node's surroundings changed.
int VyrQelStQualityEvaluator::ComputeNormals(const QENode* node)
{
  if (!node || !_Studio)
    return 0;
  // In a studio of dimension 1 the elements have no face normal, so the first three values of
  // GetEdges take its place.
  const bool lines = _Studio->GetDimension() == 1;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    if (e < 0)
      continue;
    VyrQelGeometricalEngine* engine = _Elements[e]._Engine;
    const double* vector = engine ? (lines ? engine->GetEdges() : engine->GetUnitMainNormal()) : nullptr;
    if (!vector)
      return 0;
    std::copy(vector, vector + 3, &_ElementNormals[3 * e]);
  }
  return 1;
}

int VyrQelStQualityEvaluator::ComputeWeight(const QENode* node) const
{
  if (!node || node->_NbElements == 0)
    return 0;
  if (!node->_Node || node->_Node->GetSupportDimension() != 2)
    return 1;
  // Element types are recognised by comparing pointers with the registered connectivities; an
  // element of another type is counted in neither number.
  const VyrIQelConnectivity* triangle = Connectivity("TR3");
  const VyrIQelConnectivity* quadrangle = Connectivity("QD4");
  int nbTriangles = 0;
  int nbQuadrangles = 0;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    if (e < 0)
      continue;
    if (_Elements[e]._Connectivity == triangle)
      ++nbTriangles;
    else if (_Elements[e]._Connectivity == quadrangle)
      ++nbQuadrangles;
  }
  return VyrQelMath::NodeWeight(nbTriangles, nbQuadrangles);
}

// Root mean square of the gap between each node's element count and the degree that suits its
// angle. Gaps of 1, -1, 0 and 0 give a sum of 2 and a regularity of sqrt(2 / 4), about 0.71. A
// weight multiplies the squares but not the divisor.
HRESULT VyrQelStQualityEvaluator::ComputeRegularity(int weighted)
{
  _Infos._Regularity = 0.0;
  _Infos._RegularitySum = 0.0;
  if (!_Studio)
    return E_FAIL;
  const bool weighting = weighted != 0 || _Studio->GetOptimizeRegularity() >= 1;

  double total = 0.0;
  int counted = 0;
  for (int i = 0; i < _NbNodes; ++i)
  {
    const QENode& node = _Nodes[i];
    // A negative angle means that none has been set, so the node has no ideal degree and stays out
    // of the mean.
    if (node._Angle < 0.0)
      continue;
    ++counted;
    const int d = node._NbElements - VyrQelMath::ComputeDegree(node._Angle, 0);
    // A node at its ideal degree adds nothing to the sum but has already been counted, so it still
    // lowers the mean.
    if (d == 0)
      continue;
    const double square = static_cast<double>(d) * d;
    total += weighting ? square * ComputeWeight(&node) : square;
  }
  _Infos._RegularitySum = total;
  _Infos._Regularity = counted > 0 ? std::sqrt(total / counted) : 0.0;
  return S_OK;
}

// Adds up the interior angles that the surrounding elements have at this node. On a failure, angle
// holds the part summed so far.
HRESULT VyrQelStQualityEvaluator::ComputeAngle(const QENode* node, double& angle) const
{
  angle = 0.0;
  if (!node)
    return E_INVALIDARG;
  for (int k = 0; k < node->_NbElements; ++k)
  {
    const int e = node->_Elements[k];
    if (e < 0 || !_Elements[e]._Engine)
      continue;
    // The node's own corner alone.
    double at = 0.0;
    const HRESULT hr = _Elements[e]._Engine->GetNodeInteriorAngle(node->_LocalIndices[k], at);
    // E_INVALIDARG is left to mean a null node, so the same code from an engine is passed on as
    // E_UNEXPECTED.
    if (hr == E_INVALIDARG)
      return E_UNEXPECTED;
    if (FAILED(hr))
      return hr;
    // S_FALSE is a success code that FAILED lets through, hence its own test; such a corner adds
    // no angle.
    if (hr == S_FALSE)
      continue;
    angle += at;
  }
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::SetAngle(QENode* node, double angle)
{
  if (!node)
    return E_INVALIDARG;
  // The angle can be set once: a value of 0 or more is taken as already set and is not replaced.
  if (node->_Angle >= 0.0)
    return E_UNEXPECTED;
  node->_Angle = angle;
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::SetSize(QEEdge* edge, double size)
{
  if (!edge)
    return E_INVALIDARG;
  // A size of 0 or less is accepted, and ComputeLambda then leaves the edge out.
  edge->_Size = size;
  return S_OK;
}

// Compares each edge's length with the size asked for it. S_FALSE means that no edge could be
// measured, and both results are then 0.
HRESULT VyrQelStQualityEvaluator::ComputeLambda()
{
  _Infos._SizeDeviation = 0.0;
  _Infos._MeanLength = 0.0;
  BuildEdges();
  if (_NbEdges == 0)
    return S_FALSE;

  // A node that moved is measured at its committed point.
  auto position = [this](const VyrQelStNode* studioNode, double xyz[3]) {
    // An end node outside the loaded set has no entry here, and its edge is skipped by the caller.
    const int index = Find(studioNode);
    if (index < 0)
      return false;
    const QENode& node = _Nodes[index];
    if (node._Moved && node._Committed)
      node._Committed->GetCoordinates(xyz);
    else
      node._Node->GetCoordinates(xyz);
    return true;
  };

  double sumSquares = 0.0;
  double sumLengths = 0.0;
  int counted = 0;
  for (int i = 0; i < _NbEdges; ++i)
  {
    const QEEdge& edge = _Edges[i];
    if (edge._Size <= 0.0)
      continue;
    double a[3];
    double b[3];
    if (!position(edge._Nodes[0], a) || !position(edge._Nodes[1], b))
      continue;
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length = VyrMathVector(d).Norm();
    const double t = edge._Size;
    // The smaller of the two over the larger, minus 1: with a size of 10, lengths 20 and 5 both
    // give -0.5. An edge of length 0 takes the second branch and gives -1, and since t is positive
    // there is no division by zero.
    const double r = (length > t ? t / length : length / t) - 1.0;
    sumSquares += r * r;
    sumLengths += length;
    ++counted;
  }
  if (counted == 0)
    return S_FALSE;
  _Infos._SizeDeviation = std::sqrt(sumSquares / counted);
  _Infos._MeanLength = sumLengths / counted;
  return S_OK;
}

// Elements without an engine, or whose box fails, are passed over, so S_OK can come with a box
// that is still empty.
HRESULT VyrQelStQualityEvaluator::ComputeBox(VyrMathBox& box) const
{
  box.SetToEmpty();
  for (int i = 0; i < _NbElements; ++i)
  {
    if (!_Elements[i]._Engine)
      continue;
    VyrMathBox elementBox;
    if (SUCCEEDED(_Elements[i]._Engine->GetBox(elementBox)))
      box.AddInside(elementBox);
  }
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::DumpStats()
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
  {
    // The cast keeps the fraction: 5 elements in 2 evaluations average 2.5 and not 2.
    const double perEvaluation =
        _NbEvaluations > 0 ? static_cast<double>(_NbElementEvaluations) / _NbEvaluations : 0.0;
    const double cpuPerEvaluation = _NbEvaluations > 0 ? _Cpu / _NbEvaluations : 0.0;
    print->TraPrint("VyrQelStQualityEvaluator Statistics\n");
    print->TraPrint("Number of Evaluations:%d Elements:%d Average:%f\n", _NbEvaluations,
                    _NbElementEvaluations, perEvaluation);
    print->TraPrint("Total Cpu:%f Cpu by Evaluation:%f \n", _Cpu, cpuPerEvaluation);
  }
  // The counters restart even when no trace is open, so each call closes one measuring period.
  _NbEvaluations = 0;
  _NbElementEvaluations = 0;
  _Cpu = 0.0;
  return S_OK;
}

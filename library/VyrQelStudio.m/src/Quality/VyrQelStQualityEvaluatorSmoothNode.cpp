// The quality evaluator's smoothing of one node, under one margin or under a tangential and a normal
// margin: the move directions tried in turn, each step halved until the node's elements improve.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityEvaluatorLocal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace VyrQelStQualityEvaluatorLocal;

namespace
{
constexpr double kLargestGradientStep = 0.1;  // of h
// How far the second worst rating may rise, as a multiple of the fall of the worst one, when a
// move creates more bad elements.
constexpr double kAcceptanceRatio = 10.0;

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
  // Not copyable: _Data may point into the object's own _Local, and a copied pointer would still
  // refer to the source.
  StoredNormals(const StoredNormals&) = delete;
  StoredNormals& operator=(const StoredNormals&) = delete;
  double* At(int k) { return _Data + 3 * k; }

  // The normals of the node's elements as the evaluator computes them now into `normals`; false
  // when they cannot be computed.
  bool Keep(VyrQelStQualityEvaluator& evaluator, const VyrQelStQualityEvaluator::QENode* node,
            const std::vector<double>& normals)
  {
    // Refreshes `normals` through the evaluator before reading it. The source is indexed by
    // element and the copy by slot in the node, so later comparisons must use the same k.
    if (!evaluator.ComputeNormals(node))
      return false;
    for (int k = 0; k < node->_NbElements; ++k)
      if (node->_Elements[k] >= 0)
        std::copy_n(&normals[3 * node->_Elements[k]], 3, At(k));
    return true;
  }

private:
  static constexpr int kOnStack = 16;
  double _Local[3 * kOnStack] = {};
  std::vector<double> _More;
  double* _Data = _Local;
};

// What a move of one node starts from: its characteristic length computed afresh, the smallest move
// worth making, and its worst and second qualities and number of bad elements before the move, which
// the smoothing record keeps as its state before and after.
struct MoveStart
{
  double h = 0.0;
  double epsMove = 0.0;
  double q0 = 0.0;
  double q1 = 0.0;
  int nbBad = 0;
};

MoveStart StartMove(VyrQelStQualityEvaluator& evaluator, VyrQelStQualityEvaluator::QENode* node,
                    double& characteristicLength, VyrQelStQualityEvaluator::SmoothInfo& record,
                    const VyrQelStQEInfo& infos)
{
  MoveStart start;
  // The cached length may belong to another node, so it is dropped before asking for this one's.
  characteristicLength = -1.0;
  evaluator.GetCaracteristicLength(start.h, node);
  start.epsMove = start.h * VyrQelStQualityEvaluator::_EspilonLength;
  evaluator.Evaluate();
  start.q0 = node->_Worst;
  start.q1 = node->_Second;
  start.nbBad = infos._NbBad;
  record._Before = infos;
  // Before and after start equal; if no trial is accepted the record correctly shows no change.
  record._After = infos;
  return start;
}
}  // namespace

// Moves one node along a fixed direction, trying shorter steps until its ratings improve, and
// commits the position that passes. With a positive margin the drift from the reference geometry
// is bounded too. S_OK does not mean that the node moved: _SmoothInfo._Moved tells.
HRESULT VyrQelStQualityEvaluator::Smooth(QENode* node, SmoothMode mode, double margin)
{
  _SmoothActivated = nullptr;
  if (!node)
    return E_INVALIDARG;
  _SmoothInfo._Moved = 0;
  if (node->_Fixed)
    return S_OK;
  if (!node->_Point || !node->_Committed)
    return E_UNEXPECTED;

  auto [h, epsMove, q0, q1, nbBad] = StartMove(*this, node, _CaracteristicLength, _SmoothInfo, _Infos);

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
  // The test relies on the order of the modes, with both Laplacian ones before Gradient. The
  // gradient modes must improve by a relative _EspilonShape, and their step is held to a tenth of
  // the element size because the slope holds only near the start.
  if (mode >= Gradient)
  {
    T = 1.0 + _EspilonShape;
    step = std::min(step, kLargestGradientStep * h);
  }
  step = std::min(step, h);
  // Also catches the zero step answered when no useful direction was found.
  if (!std::isfinite(step) || step < epsMove)
    return E_FAIL;
  const double firstSlope = slope;

  // Normals are kept before the first move, as the reference for detecting folded elements;
  // without the check no room is needed.
  StoredNormals stored(_OrientationCheck == 1 ? node->_NbElements : 0);
  if (_OrientationCheck == 1 && !stored.Keep(*this, node, _ElementNormals))
    return VYR_FAIL("the normals of the node's elements cannot be computed");
  if (node->_Node)
    if (VyrIQelStPartition* partition = node->_Node->GetPartition())
    {
      // Done after the direction is computed, because an offset's normal activates other
      // partitions. The partition is remembered so that the smoothing of the whole set can repeat
      // this activation when it skips the node.
      _Studio->ActivateSupport(partition);
      _SmoothActivated = partition;
    }

  const bool withMargin = margin > 0.0;
  int trials = withMargin ? 4 : 2;
  // Accepted gradient and offset moves give their trial back but not their iteration, so this
  // count is what bounds the loop.
  int iterations = withMargin ? 8 : 6;
  const double marginStep = withMargin ? margin * _EspilonLength : 0.0;
  bool measureInitial = withMargin;
  bool marginTest = withMargin;
  double a0 = 0.0;
  double b0 = 0.0;
  // An offset moves along the normal, so its margin limits the normal distance; the other modes
  // are limited by the tangential one.
  const bool swapped = mode == Offset;

  while (iterations-- > 0 && trials > 0 && step >= epsMove)
  {
    // Each trial starts from the last accepted position, so rejected steps do not add up.
    node->_Point->Copy(node->_Committed);
    --trials;
    if (measureInitial)
    {
      // Must be measured before the displacement: the overshoot correction below needs the
      // distance already used at the start.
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
    // A point on a curve answers the signed distance it moved along the curve: backwards is a move.
    if (std::fabs(moved) < epsMove)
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
        // Aims just inside the margin: with a margin of 2, a start at 0.5 and a marginStep of
        // 0.02, the next step is 1.48. If the start already fills the margin, the step falls below
        // epsMove and the loop ends.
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
      // The worst rating must fall. If a gradient move also adds bad elements, the second rating
      // is limited: with the worst going from 10 to 9.9 and a second of 5 before, the second must
      // stay below 6.
      const bool better = q * T <= q0 && (T == 1.0 || _Infos._NbBad <= nbBad ||
                                          node->_Second - q1 < kAcceptanceRatio * (q0 - q));
      // Accepts a worst rating that is practically unchanged when the second one improves, so a
      // node held by one stubborn element can still help the others.
      const bool level = q * T > q0 && std::fabs(q - q0) < _EspilonShape && T * node->_Second <= q1;
      // Plain Laplacian smoothing may worsen the ratings as long as no element is bad or in the
      // warning range.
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
    // The accepted state becomes the one to beat, so successive moves cannot drift back to worse
    // ratings.
    q0 = node->_Worst;
    q1 = node->_Second;
    nbBad = _Infos._NbBad;
    // The step led to the mean of the centres as they were at the start; repeating it would
    // overshoot that target.
    if (mode == Laplacian || mode == SmartLaplacian)
      break;
    if (mode == Gradient || mode == Offset)
    {
      // The direction and slope are those of the start, while the gain is taken from the fresh
      // ratings. With no slope the step is 0 and the loop ends.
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

// Variant with two bounded motions: d1 along the reference geometry under the tangential margin,
// d2 along its normal under the normal margin. Overshoots are corrected from the measured
// distances before any rating is taken. A margin that is zero or negative sets no bound.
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

  auto [h, epsMove, q0, q1, nbBad] = StartMove(*this, node, _CaracteristicLength, _SmoothInfo, _Infos);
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
    // Without a separate reference studio there is no geometry to split the gradient against.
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
      // With u and w along x and y, n along z and g = (0.6, 0, 0.8), d1 is (0.6, 0, 0) and d2 is
      // (0, 0, 0.8). They are not unit vectors; equal steps along both add up to the original
      // gradient move.
      d1[i] = gu * u[i] + gw * w[i];
      d2[i] = gn * n[i];
    }
    // In this mode a margin that is not positive switches its motion off altogether.
    s1 = M1 > 0.0 ? gs : 0.0;
    s2 = M2 > 0.0 ? gs : 0.0;
    break;
  }
  }
  if (mode >= Gradient)
    T = 1.0 + _EspilonShape;
  const double firstSlope = slope;
  // The lower bound keeps the divisions by these norms defined when one direction is unused and
  // zero.
  const double n1 = std::max(VyrMathVector(d1).Norm(), std::numeric_limits<double>::min());
  const double n2 = std::max(VyrMathVector(d2).Norm(), std::numeric_limits<double>::min());

  StoredNormals stored(_OrientationCheck == 1 ? node->_NbElements : 0);
  if (_OrientationCheck == 1 && !stored.Keep(*this, node, _ElementNormals))
    return VYR_FAIL("the normals of the node's elements cannot be computed");
  if (node->_Node)
    if (VyrIQelStPartition* partition = node->_Node->GetPartition())
      _Studio->ActivateSupport(partition);

  const bool margins = M1 > 0.0 || M2 > 0.0;
  double e1 = 0.0;
  double e2 = 0.0;
  if (margins)
  {
    // Small reserves kept inside the margins. Without margins both stay 0, so any nonzero step is
    // tried.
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
    // The corrections below may come out large or negative, so the size is limited on both sides
    // and the sign is kept.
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
      // Less than the reserve is left in one of the margins, so no further move could be accepted.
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
      // The second motion is made in two parts, stopping e2 short of its end, so that the normal
      // distance just before the end is known. It tells whether that distance was growing or
      // shrinking there.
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
        // Growth of each distance per unit of length travelled along each direction.
        const double da1 = (A1 - a0) / (n1 * s1);
        const double db1 = (B1 - b0) / (n1 * s1);
        const double da2 = (A2 - A1) / (n2 * s2);
        // Distances have no sign, so crossing the reference surface looks like a decrease. From B1
        // = 1 through the surface to B2 = 0.5 on the other side, with 0.49 measured just before,
        // the true growth is 1.5 and not -0.5.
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
          // Doubled so that the halving at the end of the loop leaves the first step as it is.
          s1 *= 2.0;
          s2 = ratio(B2, M2) < ratio(A2, M1) ? 2.0 * ((M1 - A1) - e1) * da2 : 2.0 * ((M2 - B1) - e2) * db2;
        }
        else
        {
          // Solves for the lengths x and y to take back along both directions so that both
          // excesses vanish. With da1 = db2 = 1, da2 = db1 = 0 and excesses of 1 and 1, D is 1 and
          // both lengths are 1. The reserves are then added and the norms turn lengths into steps.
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
        // Both steps are within their reserves, so nothing is left to try.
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
        // A move that lowers the number of bad elements is accepted here even if the worst rating
        // does not improve.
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
        // Doubled because the halving below follows at once.
        const double next = 2.0 * std::min(firstSlope, kLargestGradientStep * h);
        if (mode == Gradient || (mode == Gradient3D && M1 > 0.0))
          s1 = next;
        if (mode == Offset || (mode == Gradient3D && M2 > 0.0))
          s2 = next;
        ++trials;
        // The committed point has changed, so the distances at the start must be measured again
        // before the next correction.
        checkMargins = margins;
      }
    }
    // Shortens a rejected trial and at the same time brings the doubled corrections to their
    // intended size.
    s1 *= 0.5;
    s2 *= 0.5;
  }
  return S_OK;
}

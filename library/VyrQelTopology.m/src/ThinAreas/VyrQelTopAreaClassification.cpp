// The geometry around a thin area that decides which side an operator keeps: the angle between the
// faces of the two sides, the fillet side, the fillet status, the local normal, the plane across the
// strip at an end and the angle around a side's end vertex.
#include "VyrQelTopArea.h"

#include "VyrBaseUnknown.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopAreaWalk.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using namespace VyrQelTopAreaWalk;

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kSharpCosine = -0.2;  // faces of the two sides meet sharper than this
constexpr double kStepCosine = 0.8;  // parallel faces of a step, and their alignment
constexpr double kSameFaceAngle = 120.0;  // degrees between faces above which both sides may be on one face
constexpr double kStepFaceAngle = 90.0;  // degrees: the faces of a step are square to the strip...
constexpr double kStepFaceTolerance = 20.0;  // ...within this many degrees
constexpr double kInversionCosine = 0.1;  // cosines smaller than this tell no side
constexpr double kDiameterTolerance = 0.0001;
constexpr double kFilletMajority = 0.8;  // of a side's stretch
constexpr double kFilletMinority = 0.2;
constexpr double kRadiusCap = 1e10;
constexpr double kNormalOffsetRatio = 1.0 / 20.0;  // of the reference size

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Without an edge use the result is the zero vector, which makes both products in Measure zero.
VyrMathVector UnitNormal(const VyrQelTopPositionOnArea& at)
{
  double normal[3] = {0.0, 0.0, 0.0};
  if (at.GetEdgeUse())
    at.GetEdgeUse()->GetNormalOnTess(at.GetAbscissa(), normal, nullptr);
  return VyrMathVector(normal);
}

// One sample of the angle walk: the cosine between the normals and the direction product.
struct Sample
{
  double cosine = 0.0;
  double direction = 0.0;
};

// The order of the arguments matters: direction is positive when the second position lies on the
// side to which the normal at the first one points. Swapping them can change its sign, while the
// cosine stays the same.
Sample Measure(VyrQelTopPositionOnArea& from, VyrQelTopPositionOnArea& to)
{
  const VyrMathVector v = (Coordinates(to) - Coordinates(from)).Normalized();
  const VyrMathVector nA = UnitNormal(from);
  const VyrMathVector nB = UnitNormal(to);
  // Rounding can push the product of two unit vectors just past 1, and the traces pass the cosine
  // to acos, which has no result there.
  return {std::clamp(nA * nB, -1.0, 1.0), nA * v};
}

// Angles strictly between 70 and 110 degrees pass. A missing edge gets -1 and fails, as does an
// edge whose angle is not positive.
bool IsStepFaceAngle(VyrQelTopEdge* edge)
{
  const double angle = edge ? edge->GetAngleBetweenFaces() : -1.0;
  return angle > 0.0 && std::fabs(Degrees(angle) - kStepFaceAngle) < kStepFaceTolerance;
}
}  // namespace

// Walks both sides together, averages the normals' cosine and the direction product over at most
// two samples, then looks for a sharp fold and after that for a step. cosAngle receives the
// averaged cosine, or keeps 1.0 when the method leaves before the average is taken.
VyrQelTopAreaSideChoice VyrQelTopArea::IdentifyAngleConfiguration(double& cosAngle)
{
  cosAngle = 1.0;
  VyrQelTopAreaManager* manager = GetAreaManager();
  if (!manager || Is(VyrQelTopAreaIsPoint))
    return VyrQelTopAreaNoSideChoice;
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = topology ? topology->GetMeshSpecs() : nullptr;
  if (!specs)
    return VyrQelTopAreaNoSideChoice;
  int one = 1;
  int two = 2;
  const double L1 = GetLength(one);
  const double L2 = GetLength(two);
  const double Lmin = L2 < L1 ? L2 : L1;
  // The limit follows the scale of the model. Only an area with both sides below it is given up,
  // so one side may still have no length.
  const double small = 1e-6 * specs->GetScaleFactor();
  if (L1 < small && L2 < small)
    return VyrQelTopAreaNoSideChoice;
  VyrIQelMeshPart* part = topology->GetMeshPart();
  VyrBaseUnknown* mesher = part ? part->GetComponent("Mesh") : nullptr;
  const bool quadMesher = mesher && mesher->IsAKindOf("VyrQelSurfQuadMesher");
  const bool print = VyrQelTopPrint::Get() != nullptr;
  const double tol = Tolerance();
  VyrTrace* channel = VyrQelTraceServices::_Print;

  int samples = 0;
  double sumCos = 0.0;
  double sumDir = 0.0;
  int master = 2;
  VyrQelTopEdge* edge1 = nullptr;
  VyrQelTopEdge* edge2 = nullptr;
  if (!Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe))
  {
    VyrQelTopEdgeUse* u1 = GetEdgeUse(1);
    VyrQelTopEdgeUse* u2 = GetEdgeUse(2);
    edge1 = u1 ? u1->GetEdge() : nullptr;
    edge2 = u2 ? u2->GetEdge() : nullptr;
    if (!edge1 || !edge2)
      return VyrQelTopAreaNoSideChoice;
    VyrQelTopPositionOnArea* s1 = GetPtOnArea(1, 1);
    VyrQelTopPositionOnArea* e1 = GetPtOnArea(1, 2);
    VyrQelTopPositionOnArea* s2 = GetPtOnArea(2, 1);
    VyrQelTopPositionOnArea* e2 = GetPtOnArea(2, 2);
    if (edge1 != edge2)
    {
      const double angle1 = edge1->GetAngleBetweenFaces();
      const double angle2 = edge2->GetAngleBetweenFaces();
      // Two wide-open edges that border the same face are answered at once, without sampling, so
      // cosAngle is still 1.0 although the choice is the sharp one.
      if (angle1 > 0.0 && angle2 > 0.0 && Degrees(angle1) > kSameFaceAngle && Degrees(angle2) > kSameFaceAngle)
      {
        VyrQelTopEdgeUse* local = nullptr;
        double localAbscissa = 0.0;
        // The face is looked up a quarter of the way along, away from the side's start: a side
        // from 2 to 10 is probed at 4. The formula also holds when the abscissa falls along the
        // side.
        const double quarter1 = s1->GetAbscissa() + 0.25 * (e1->GetAbscissa() - s1->GetAbscissa());
        const double quarter2 = s2->GetAbscissa() + 0.25 * (e2->GetAbscissa() - s2->GetAbscissa());
        VyrQelTopFace* face1 = u1->GetFace(quarter1, local, localAbscissa);
        VyrQelTopFace* face2 = u2->GetFace(quarter2, local, localAbscissa);
        if (face1 && face1 == face2)
          return VyrQelTopAreaSharpSide;
      }
    }
    const double L = L1 > L2 ? L1 : L2;
    // A third of the shorter side lets the walk take two steps without passing the end of the
    // longer one. If the shorter side has no length, the longer one sets the step.
    double step = Lmin / 3.0;
    if (step < kEpsilon)
      step = L / 3.0;
    // The longer side leads, and side 2 does so when the lengths are equal. The sign of the
    // direction product is read against this choice at the end.
    master = L1 > L2 ? 1 : 2;
    const double otherLength = master == 1 ? L2 : L1;
    const double masterLength = master == 1 ? L1 : L2;
    // The other side advances in proportion, which keeps both walkers at the same fraction of
    // their sides. With lengths 9 and 6 the steps are 2 and 1.33, so the samples fall at 2/9 and
    // 4/9 of each side.
    const double ratioStep = masterLength > 0.0 ? otherLength / masterLength * step : 0.0;
    VyrQelTopPositionOnArea masterWalker(*(master == 1 ? s1 : s2));
    VyrQelTopPositionOnArea otherWalker(*(master == 1 ? s2 : s1));
    VyrQelTopPositionOnArea* masterBounds[2] = {master == 1 ? s1 : s2, master == 1 ? e1 : e2};
    VyrQelTopPositionOnArea* otherBounds[2] = {master == 1 ? s2 : s1, master == 1 ? e2 : e1};
    // Both walkers go from the start of the strip to its end. Abscissa moves are positive on side
    // 1 and negative on side 2 because the sides run in opposite directions.
    const double masterSign = master == 1 ? 1.0 : -1.0;
    for (int k = 0; k < 2; ++k)
    {
      const bool masterHit = masterWalker.Move(masterSign * step, tol, masterBounds[0], masterBounds[1]) != 0;
      const bool otherHit = otherWalker.Move(-masterSign * ratioStep, tol, otherBounds[0], otherBounds[1]) != 0;
      // The two stops are treated differently: a sample with the other walker at its bound is
      // dropped, while one with the leading walker at its bound still counts and ends the walk.
      if (otherHit)
        break;
      const Sample sample = Measure(masterWalker, otherWalker);
      ++samples;
      sumCos += sample.cosine;
      sumDir += sample.direction;
      if (print)
        channel->TraPrint("Produit scalaire entre les normales : cosAngle=%f, angle=%f\n", sample.cosine,
                          Degrees(std::acos(sample.cosine)));
      if (masterHit)
        break;
    }
  }
  else
  {
    // An area pointed at both ends is measured from its start tip. The walkers then leave the tip,
    // where the two sides would be too close to give a direction.
    const bool starts = Is(VyrQelTopAreaIsEnd1Pointe) != 0;
    VyrQelTopPositionOnArea* tip1 = GetPtOnArea(1, starts ? 1 : 2);
    VyrQelTopPositionOnArea* tip2 = GetPtOnArea(2, starts ? 1 : 2);
    if (!tip1 || !tip2)
    {
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Invalid Pointe1 or Pointe2", E_FAIL);
      return VyrQelTopAreaNoSideChoice;
    }
    if (!tip1->GetEdgeUse() || !tip1->GetEdge() || !tip2->GetEdgeUse() || !tip2->GetEdge())
      return VyrQelTopAreaNoSideChoice;
    edge1 = tip1->GetEdge();
    edge2 = tip2->GetEdge();
    master = 1;

    // A small cylinder closed by one edge: its seam vertex goes.
    VyrQelTopDomain* domain = GetDomain();
    VyrQelTopVertex* seamStart = nullptr;
    VyrQelTopVertex* seamEnd = nullptr;
    edge1->GetCurrentVertices(seamStart, seamEnd);
    // The shortcut needs one looped edge use on both sides, a seam vertex of degree 2 and a domain
    // with a single active contour. The loop must also be narrower than the reference size.
    if (tip1->GetEdgeUse() == tip2->GetEdgeUse() && edge1->IsLoop() && seamStart && seamStart->GetDegree(0) == 2 &&
        domain && domain->HasMonoContourActive())
    {
      // The diameter starts at the largest value, so a curve with too few points or a failed
      // measurement does not take the shortcut.
      double diameter = std::numeric_limits<double>::max();
      const VyrQelTessCurve* curve = edge1->GetCurveOnSupport();
      double* points = nullptr;
      const int count = curve ? curve->GetCoordinates(points) : 0;
      // Takes over the coordinate array so that it is released on each way out of the block.
      const std::unique_ptr<double[]> owned(points);
      double measured = 0.0;
      if (count >= 2 && SUCCEEDED(VyrQelMath::ContourDiameter(count, points, measured, kDiameterTolerance)))
        diameter = measured;
      if (diameter < manager->GetReferenceSize())
      {
        channel->TraPrint("Inactivation de sommet de micro-cylindre : edge=%u\n", edge1->GetTag());
        return VyrQelTopAreaSide1;
      }
    }

    VyrQelTopPositionOnArea walker1(*tip1);
    VyrQelTopPositionOnArea walker2(*tip2);
    // The samples lie at one and two thirds of the shorter side's length from the tip, by the same
    // distance on both sides.
    const double move = Lmin / 3.0;
    const double sign = starts ? 1.0 : -1.0;
    double firstCos = 0.0;
    double firstDir = 0.0;
    for (int k = 0; k < 2; ++k)
    {
      const short hit1 = walker1.Move(sign * move, tol, nullptr, nullptr);
      const short hit2 = walker2.Move(-sign * move, tol, nullptr, nullptr);
      // The walk ends only when both walkers are stopped. If just one is, the sample is still
      // taken.
      if (hit1 && hit2)
        break;
      const Sample sample = Measure(walker1, walker2);
      // Two clear cosines of opposite sign would cancel out in the average. With 0.6 and then -0.5
      // the mean would be 0.05 and hide the fold; keeping the smaller one gives -0.5, which is
      // below -0.2 and so counts as sharp.
      if (k == 1 && std::fabs(sample.cosine) > kInversionCosine && std::fabs(firstCos) > kInversionCosine &&
          (sample.cosine > 0.0) != (firstCos > 0.0))
      {
        channel->TraPrint("Inversion of cosinus sign: Try to keep edge by default: edgeSide1=%u, edgeSide2=%u "
                          "cosAnglePrev=%f, cosAnngle=%f\n",
                          edge1->GetTag(), edge2->GetTag(), firstCos, sample.cosine);
        samples = 1;
        sumCos = std::fmin(firstCos, sample.cosine);
        sumDir = firstDir;
        break;
      }
      if (k == 0)
      {
        firstCos = sample.cosine;
        firstDir = sample.direction;
      }
      ++samples;
      sumCos += sample.cosine;
      sumDir += sample.direction;
      if (print)
        channel->TraPrint("Produit scalaire entre les normales : edgeSide1=%u, cosAngle=%f, angle=%f\n",
                          edge1->GetTag(), sample.cosine, Degrees(std::acos(sample.cosine)));
    }
  }

  double meanDirection = 0.0;
  // With no sample, cosAngle stays at 1.0 and the mean direction at 0, which fits neither the
  // sharp case nor the step.
  if (samples > 0)
  {
    cosAngle = sumCos / samples;
    meanDirection = sumDir / samples;
    if (cosAngle < 0.0 && std::fabs(cosAngle) > -kSharpCosine && print)
      channel->TraPrint("ZM pointe avec angle vif : edgeSide1=%u,  edgeSide2=%u, cosAngle=%f, angle=%f\n",
                        edge1->GetTag(), edge2->GetTag(), cosAngle, Degrees(std::acos(cosAngle)));
  }
  // Samples of -0.5 and 0.0 average -0.25 and are sharp, while -0.3 and 0.0 average -0.15 and are
  // not.
  if (cosAngle < kSharpCosine)
    return VyrQelTopAreaSharpSide;
  // A step needs a closed surface, the quad mesher, near-parallel normals, an offset along those
  // normals and two edges with roughly square faces. Negating the comparison with kStepCosine also
  // turns away a cosine that is not a number.
  if (!topology->IsClosedSurfaceTopology() || !quadMesher || !(cosAngle > kStepCosine) ||
      !(std::fabs(meanDirection) > kStepCosine) || !IsStepFaceAngle(edge1) || !IsStepFaceAngle(edge2))
    return VyrQelTopAreaNoSideChoice;
  channel->TraPrint("VyrQelTopArea::IdentifyAngleConfiguration: Step specifically treated : edgeSide1=%u,  "
                    "edgeSide2=%u, cosAngle=%f, cosDir=%f\n",
                    edge1->GetTag(), edge2->GetTag(), cosAngle, meanDirection);
  // The direction was measured from the leading side to the other one. A positive value returns
  // the other side and a negative one the leading side: 0.9 with side 1 leading gives side 2, and
  // -0.9 gives side 1. Pointed areas always measure from side 1.
  const bool keepSide2 = (meanDirection >= 0.0 && master == 1) || (meanDirection < 0.0 && master == 2);
  return keepSide2 ? VyrQelTopAreaSide2 : VyrQelTopAreaSide1;
}

// Compares how much of each side's stretch is fillet, and returns the choice with the length of
// the chosen side. S_FALSE means that the rule does not apply, because the area has a point side
// or an edge has more than two uses. S_OK with no choice and a length of -1 means that the rule
// applied but settled nothing.
HRESULT VyrQelTopArea::ComputeFilletSideChoice(unsigned char forceSide2, VyrQelTopAreaSideChoice& choice,
                                               double& sideLength)
{
  choice = VyrQelTopAreaNoSideChoice;
  sideLength = 0.0;
  VyrQelTopAreaManager* manager = GetAreaManager();
  if (!manager)
    return E_INVALIDARG;
  if (Is(VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2 | VyrQelTopAreaIsPoint))
    return S_FALSE;
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!fillets)
    return VYR_FAIL("the algorithms have no fillet manager");
  double lo[2] = {0.0, 0.0};
  double hi[2] = {0.0, 0.0};
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  VyrQelTopEdgeUse* brothers[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopPositionOnArea* start = GetPtOnArea(k + 1, 1);
    VyrQelTopPositionOnArea* end = GetPtOnArea(k + 1, 2);
    uses[k] = GetEdgeUse(k + 1);
    if (!start || !end || !uses[k] || !uses[k]->GetEdge())
      return VYR_FAIL("a side lacks a position, its edge use or its edge");
    // The stretch is stored from low to high, since the end of a side may have the smaller
    // abscissa.
    lo[k] = std::fmin(start->GetAbscissa(), end->GetAbscissa());
    hi[k] = std::fmax(start->GetAbscissa(), end->GetAbscissa());
  }
  for (int k = 0; k < 2; ++k)
  {
    // The brother is the use of the same edge other than the side's own. It is unique only when
    // the edge has at most two uses, hence the early exit on a third.
    VyrQelTopEdgeUseIterator iterator(uses[k]->GetEdge(), 0, nullptr);
    int count = 0;
    for (VyrQelTopEdgeUse* use = iterator.Next(); use; use = iterator.Next())
    {
      if (++count > 2)
        return S_FALSE;
      if (use != uses[k])
        brothers[k] = use;
    }
    // An edge with a single use has nothing across it to compare, and this is reported as a
    // failure, unlike the case of too many uses.
    if (!brothers[k])
      return VYR_FAIL("a side's edge has no brother use");
  }
  double F[2] = {0.0, 0.0};
  double S[2] = {0.0, 0.0};
  double M[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k)
  {
    double fraction1 = 0.0;
    double fraction2 = 0.0;
    double triple1[3] = {0.0, 0.0, 0.0};
    double triple2[3] = {0.0, 0.0, 0.0};
    double triple3[3] = {0.0, 0.0, 0.0};
    double value = 0.0;
    HRESULT hr = fillets->GetFilletProperties(uses[k], lo[k], hi[k], fraction1, fraction2, triple1, triple2, triple3,
                                              value);
    if (FAILED(hr))
      return hr;
    // Both calls write to the same variables, so the values stored below are those present after
    // the call on the brother use. Either call can still end the method by failing.
    hr = fillets->GetFilletProperties(brothers[k], lo[k], hi[k], fraction1, fraction2, triple1, triple2, triple3,
                                      value);
    if (FAILED(hr))
      return hr;
    F[k] = fraction1;
    S[k] = fraction2;
    M[k] = triple1[2];
  }
  const double high = kFilletMajority;
  const double low = kFilletMinority;
  // The branches go from the clearest case to the weakest. If both first fractions exceed 0.8, the
  // larger M loses its place to the other side, and a tie goes to side 2. First fractions of 0.9
  // and 0.1 with a second fraction of 0.85 on side 2 give side 2. Fractions between 0.2 and 0.8
  // can leave the choice open.
  if (F[0] > high && F[1] > high)
    choice = M[1] <= M[0] ? VyrQelTopAreaSide2 : VyrQelTopAreaSide1;
  else if (F[0] > high && F[1] < low && S[1] > high)
    choice = VyrQelTopAreaSide2;
  else if (F[1] > high && F[0] < low && S[0] > high)
    choice = VyrQelTopAreaSide1;
  else if (S[0] > high && S[1] > high && (F[1] <= high || F[0] >= low))
    choice = M[1] <= M[0] ? VyrQelTopAreaSide2 : VyrQelTopAreaSide1;
  // The length is taken before forceSide2 is applied. If side 1 is found with length 4 and side 2
  // is then forced, the caller receives side 2 with 4.
  if (choice == VyrQelTopAreaSide1)
    sideLength = hi[0] - lo[0];
  else if (choice == VyrQelTopAreaSide2)
    sideLength = hi[1] - lo[1];
  else
    sideLength = -1.0;
  // Forcing turns a choice already found into side 2; it does not create one where none was made.
  if (choice != VyrQelTopAreaNoSideChoice && forceSide2)
    choice = VyrQelTopAreaSide2;
  return S_OK;
}

// Classifies the strip by the mean radius across its sides. Undecided covers missing data as well
// as radii that lie between the clear classes.
VyrQelTopAreaFilletStatus VyrQelTopArea::IsFillet()
{
  VyrQelTopAreaManager* manager = GetAreaManager();
  VyrQelTopManagerAlgorithms* algorithms = manager ? manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = topology ? topology->GetMeshSpecs() : nullptr;
  if (!specs || IsDeleted() || Is(VyrQelTopAreaIsPoint))
    return VyrQelTopAreaFilletUndecided;
  VyrQelTopEdgeUse* uses[2] = {GetEdgeUse(1), GetEdgeUse(2)};
  if (!uses[0] || !uses[1] || !uses[0]->GetEdge() || !uses[1]->GetEdge())
    return VyrQelTopAreaFilletUndecided;
  // Radii below m count as sharp, those strictly between m and big as fillets, and those above
  // huge as flat. The gap from big to huge is left undecided on purpose of the tests below, so no
  // radius jumps straight from fillet to flat.
  const double m = specs->GetSimplificationSize() / std::numbers::sqrt2;
  const double big = 10.0 * specs->GetMaxSize();
  const double huge = 100.0 * specs->GetMaxSize();
  const bool measured[2] = {!Is(0x2 | 0x100), !Is(0x4 | 0x80)};
  double R[2] = {0.0, 0.0};
  int count = 0;
  for (int k = 0; k < 2; ++k)
  {
    if (!measured[k])
      continue;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    unsigned char flag = 0;
    // A radius that cannot be measured is missing data, not a sharp edge.
    if (FAILED(uses[k]->GetPerRadii(minimum, maximum, mean, flag, 0, kRadiusCap)))
      return VyrQelTopAreaFilletUndecided;
    // Radii are packed in the order measured, so R[0] belongs to side 2 when side 1 is skipped.
    // The sign of the radius plays no part.
    R[count++] = std::fabs(mean);
  }
  auto filletRange = [&](double r) { return m < r && r < big; };
  if (count == 2)
  {
    if (R[0] < m && R[1] < m)
      return VyrQelTopAreaSharpFillet;
    // One side in the fillet range is enough if the other is in it too or is sharp. With m = 0.7
    // and big = 20, radii of 5 and 0.5 make a fillet, but 5 and 50 do not.
    if ((filletRange(R[0]) && (filletRange(R[1]) || R[1] < m)) || (filletRange(R[1]) && (filletRange(R[0]) || R[0] < m)))
      return VyrQelTopAreaIsFillet;
    // Flat requires both radii above huge. With huge = 200, radii of 300 and 500 are flat, while
    // 0.5 and 300 stay undecided.
    return R[0] <= huge || R[1] <= huge ? VyrQelTopAreaFilletUndecided : VyrQelTopAreaFlat;
  }
  if (count == 1)
  {
    if (R[0] < m)
      return VyrQelTopAreaSharpFillet;
    if (filletRange(R[0]))
      return VyrQelTopAreaIsFillet;
    return R[0] <= huge ? VyrQelTopAreaFilletUndecided : VyrQelTopAreaFlat;
  }
  return VyrQelTopAreaFilletUndecided;
}

// Builds a unit normal of the strip at one end from a short stretch along a side and the vector
// across to the other side. Both sides are tried and the better conditioned product is used. On
// failure the output is the zero vector.
HRESULT VyrQelTopArea::ComputeLocalNormal(int debFin, double normal[3])
{
  normal[0] = normal[1] = normal[2] = 0.0;
  VyrQelTopAreaManager* manager = GetAreaManager();
  if (!manager || (debFin != 1 && debFin != 2))
    return VYR_FAIL("no area manager, or the end is neither 1 nor 2");
  VyrQelTopPositionOnArea* P = GetPtOnArea(1, debFin);
  VyrQelTopPositionOnArea* Q = GetPtOnArea(2, debFin);
  if (!P || !Q)
    return VYR_FAIL("the area lacks a position at that end");
  const double tol = Tolerance();
  const double d = manager->GetReferenceSize() * kNormalOffsetRatio;
  // The offsets lead into the strip from either end: forward on side 1 and backward on side 2 at
  // the start, and the reverse at the end.
  const double dP = debFin == 1 ? d : -d;
  const double dQ = -dP;
  VyrQelTopPositionOnArea P0(*P);
  VyrQelTopPositionOnArea Q0(*Q);
  // At a tip the two positions meet and the vector across would vanish, so the base points move in
  // by d. The far points move by 2d and stay distinct from them.
  if (Is(debFin == 1 ? VyrQelTopAreaIsEnd1Pointe : VyrQelTopAreaIsEnd2Pointe))
  {
    P0.Move(dP, tol, nullptr, nullptr);
    Q0.Move(dQ, tol, nullptr, nullptr);
  }
  VyrQelTopPositionOnArea P1(*P);
  VyrQelTopPositionOnArea Q1(*Q);
  P1.Move(2.0 * dP, tol, nullptr, nullptr);
  Q1.Move(2.0 * dQ, tol, nullptr, nullptr);
  const VyrMathPoint p0 = Coordinates(P0);
  const VyrMathPoint q0 = Coordinates(Q0);
  const VyrMathPoint p1 = Coordinates(P1);
  const VyrMathPoint q1 = Coordinates(Q1);
  VyrMathVector N1;
  VyrMathVector N2;
  // Each product crosses the running direction of a side with the direction to the opposite one,
  // so N1 and N2 point the same way on a flat strip. With p0 (0,0,0), p1 (1,0,0), q0 (0,1,0) and
  // q1 (1,1,0), both give (0,0,1). A point side has no running direction and its product is left
  // out.
  if (!Is(VyrQelTopAreaIsHalfPoint2))
    N1 = debFin == 1 ? (q0 - q1) ^ (p0 - q0) : (q1 - q0) ^ (p0 - q0);
  if (!Is(VyrQelTopAreaIsHalfPoint1))
    N2 = debFin == 1 ? (p1 - p0) ^ (q0 - p0) : (p0 - p1) ^ (q0 - p0);
  const double n1 = N1.Norm();
  const double n2 = N2.Norm();
  VyrMathVector chosen;
  // The longer product comes from the less degenerate pair of vectors, so its direction suffers
  // less from rounding.
  if (n1 > kEpsilon && n2 > kEpsilon)
    chosen = n1 > n2 ? N1 / n1 : N2 / n2;
  else if (n1 > kEpsilon)
    chosen = N1 / n1;
  else if (n2 > kEpsilon)
    chosen = N2 / n2;
  else
    return VYR_FAIL("neither side gives a normal at that end");
  chosen.GetCoord(normal);
  return S_OK;
}

// Fills plane with the coefficients of a plane that holds the vector across the strip and the face
// normal at p. With an invalid side or end, or a missing position, the array is left as it was, so
// the caller has to initialise it.
void VyrQelTopArea::ComputePerpendicularPlane(int debFin, int side, double plane[4], VyrQelTopPositionOnArea* p,
                                              VyrQelTopPositionOnArea* q)
{
  if ((side != 1 && side != 2) || (debFin != 1 && debFin != 2))
    return;
  // A null p replaces q as well, even if the caller supplied one, so that both come from the same
  // end.
  if (!p)
  {
    p = GetPtOnArea(side, debFin);
    q = GetPtOnArea(3 - side, debFin);
  }
  if (!p || !q)
    return;
  const VyrMathPoint P = Coordinates(*p);
  const VyrMathVector v = Coordinates(*q) - P;
  double normal[3] = {0.0, 0.0, 0.0};
  VyrQelTopEdgeUse* use = GetEdgeUse(side) ? GetEdgeUse(side) : p->GetEdgeUse();
  if (use)
    use->GetNormalOnTess(p->GetAbscissa(), normal, nullptr);
  VyrMathVector w = v ^ VyrMathVector(normal);
  // The vector across reverses with the side, and this flip makes up for it. With normal (0,0,1)
  // at end 1, side 1 has v = (0,1,0) and w = (1,0,0), flipped to (-1,0,0); side 2 has v = (0,-1,0)
  // and reaches (-1,0,0) directly.
  if (side == debFin)
    w = -w;
  plane[0] = w[0];
  plane[1] = w[1];
  plane[2] = w[2];
  // The constant makes p satisfy the equation: for p = (3,0,0) and w = (-1,0,0) it is 3, and -3 +
  // 3 = 0. Since w is not normalised, evaluating the plane at a point gives a distance scaled by
  // the length of w.
  plane[3] = -(w * (P - VyrMathPoint()));
}

// Returns -1 when the side number is invalid or the side has no edge use or edge.
double VyrQelTopArea::GetAngleAround(int side, int debFin) const
{
  if (side != 1 && side != 2)
    return -1.0;
  VyrQelTopEdgeUse* use = GetEdgeUse(side);
  if (!use || !use->GetEdge())
    return -1.0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  // Side 1 starts at the first vertex of its use, and side 2, which runs against its use, ends
  // there. Side and end numbers are therefore equal exactly when the use's start vertex is wanted:
  // side 2 at end 2 takes start, side 2 at end 1 takes end.
  return use->GetEdge()->GetAngleAround(side == debFin ? start : end, -1.0);
}

// The cleaning of degenerate records at both ends of a fillet domain's chain of samples, and the
// debug displays of the chain.
#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathVector.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Shape = VyrQelTopFilletRulesDataManager::Shape;

constexpr double kSmoothAngle = 60.0;       // below this, a path leaves its side too obliquely
constexpr double kLowerSlack = 0.99;        // the corner-angle limits are widened by 1 %
constexpr double kUpperSlack = 1.01;
constexpr double kShownRadius = 100.0;      // the curvature display shows smaller radii

// The do/while wrapper makes the macro a single statement, so it can stand under an unbraced if as
// it does below. Without a print channel the arguments are not evaluated.
#define VYR_FRD_PRINT(...)                                \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
}  // namespace

// ---- Cleaning of the chain ends ----

namespace
{

// The smaller positive angle in degrees between a path's end tangent and its side's tangent just
// before and after the point; -1 when neither is positive.
double AngleWithSide(const VyrQelTopWire* side, double sideAbscissa, const VyrMathVector& pathTangent, double offset)
{
  // Both neighbours of the point are sampled because a side may have a kink there. Angles of 85
  // and 70 give 70; angles of 0 and 80 give 80, since zero does not count as positive. A tangent
  // that cannot be read is skipped, so one good neighbour is enough.
  double smallest = -1.0;
  for (const double delta : {-offset, offset})
  {
    double tangent[3] = {0.0, 0.0, 0.0};
    if (FAILED(side->GetTangent(sideAbscissa, delta, tangent)))
      continue;
    // The product is used as a cosine, so both tangents need unit length. The clamp keeps a
    // rounding excess such as 1.0000001 from turning the arc cosine into NaN.
    const double angle = Degrees(std::acos(std::clamp(pathTangent * VyrMathVector(tangent), -1.0, 1.0)));
    if (angle > 0.0 && (smallest < 0.0 || angle < smallest))
      smallest = angle;
  }
  return smallest;
}

// One pass of the cleaning, from one end of the chain inwards: the tests that say whether a record
// at that end is degenerate.
class ChainEndPass  // unnamed namespace: a pass of VyrQelTopFilletRulesDataManager::CleanFilletRulesDataSampling
{
public:
  // Remove lets the walk go on to the next record inwards, while Keep and Undecided both end it.
  // Only Keep lets the caller mark the record as the limit of the cleaned chain.
  enum class Verdict
  {
    Keep,
    Remove,
    Undecided,  // the pass ends without deciding
  };

  // Reads the thresholds once for the whole pass. The corner position is filled only for a
  // triangle with a corner, the same condition under which Judge uses it; a null corner is
  // accepted.
  ChainEndPass(VyrQelTopFilletRulesDataManager& manager, int pass, VyrQelTopVertex* corner,
               VyrQelTopFilletRulesData* first)
      : _Manager(manager), _Pass(pass), _Corner(corner), _First(first), _Size(manager.GetMinSize()),
        _Shape(manager.GetShape()), _Verbose(manager.GetVerboseFlag())
  {
    double deviation = 0.0;
    manager.GetAngleDeviation(deviation, _Distortion);
    if (_Shape == Shape::Triangle && corner)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      corner->GetCurrentCoor(xyz);
      _CornerAt = VyrMathVector(xyz);
    }
  }

  // Runs the tests from the plainest to the finest: width first, then position, then angles. The
  // position test depends on the shape, and a triangle end without a corner goes straight to the
  // angles. The record must have a path, which the caller checks beforehand.
  Verdict Judge(VyrQelTopFilletRulesData* record)
  {
    if (IsTooNarrow(record))
      return Verdict::Remove;
    if (_Shape == Shape::Triangle && _Corner)
      return IsNearCorner(record) ? Verdict::Remove : JudgeByAngles(record);
    // Extremity records of a quadrangle skip the comparison with the pass's first record and are
    // judged by their angles alone.
    if (_Shape == Shape::Quadrangle && !record->HasStatus(Data::FilletRulesDataExtremityEval))
      return IsNearFirst(record) ? Verdict::Remove : JudgeByAngles(record);
    return JudgeByAngles(record);
  }

private:
  using Data = VyrQelTopFilletRulesData;

  bool IsTooNarrow(Data* record) const
  {
    // A width exactly equal to the minimum size is not too narrow; only a strictly smaller one is.
    if (!(record->GetWidth() < _Size))
      return false;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test1 delete FilletRulesData Tag=%u\n", record->GetTag());
    return true;
  }

  // The middle of the path falls on the triangle's corner.
  bool IsNearCorner(Data* record) const
  {
    int segment = 0;
    double xyz[3] = {0.0, 0.0, 0.0};
    // Near a corner where the two main sides meet, the paths shrink towards that point, so the
    // distance from mid-path to the corner shows how far the record has collapsed.
    record->GetPath()->GetCoorOnTess(record->GetPathLength() / 2.0, segment, xyz);
    if (!((VyrMathVector(xyz) - _CornerAt).Norm() < _Size))
      return false;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test2 delete FilletRulesData Tag=%u\n", record->GetTag());
    return true;
  }

  // The record lies on top of the pass's first record.
  bool IsNearFirst(Data* record) const
  {
    double startDistance = -1.0;
    double endDistance = -1.0;
    record->GetDistances(_First, startDistance, endDistance, true);
    // One close end is enough: distances of 0.3 and 5 with a minimum size of 1 remove the record.
    // A distance still at its initial -1 makes the minimum negative, so the test then does not
    // fire.
    const double nearest = std::min(startDistance, endDistance);
    if (!(nearest >= 0.0 && nearest < _Size))
      return false;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test3 delete FilletRulesData Tag=%u\n", record->GetTag());
    return true;
  }

  // How squarely the path leaves its two sides.
  Verdict JudgeByAngles(Data* record) const
  {
    VyrQelTessCurve* path = record->GetPath();
    double startTangent[3] = {0.0, 0.0, 0.0};
    double endTangent[3] = {0.0, 0.0, 0.0};
    // The tangents are taken at the two ends of the path, at abscissa zero and at its full length.
    // If either is unavailable the pass stops here, and the record is neither removed nor marked.
    if (FAILED(path->GetTangent(0.0, startTangent, _Size, 0)) ||
        FAILED(path->GetTangent(record->GetPathLength(), endTangent, _Size, 0)))
      return Verdict::Undecided;
    const double a0 =
        AngleWithSide(_Manager.GetStartSide(), record->GetStartSideAbscissa(), VyrMathVector(startTangent), _Size);
    // The end tangent is negated so that both tangents point from their side into the fillet,
    // which makes the two angles comparable.
    const double a1 =
        AngleWithSide(_Manager.GetEndSide(), record->GetEndSideAbscissa(), -VyrMathVector(endTangent), _Size);
    if (!(a0 > 0.0) || !(a1 > 0.0))
      return Verdict::Undecided;
    bool remove = false;
    if (record->HasStatus(Data::FilletRulesDataExtremityEval))
    {
      // Extremity records are held to a band around the right angle: a distortion of 30 degrees
      // gives 59.4 to 121.2 after the slack. Other records only have to reach 60 degrees and have
      // no upper limit.
      const double low = (90.0 - _Distortion) * kLowerSlack;
      const double high = (90.0 + _Distortion) * kUpperSlack;
      remove = a0 < low || a1 < low || a0 > high || a1 > high;
    }
    else
      remove = a0 < kSmoothAngle || a1 < kSmoothAngle;
    if (remove && _Verbose >= 1)
      VYR_FRD_PRINT("CleanFilletRulesDataSampling: Test4 Tag=%u, Domain=%u, Extremity=%d, minAngle[0] =%f, "
                    "minAngle[1]=%f\n",
                    record->GetTag(), _Manager.GetTopDomain()->GetTag(), _Pass, a0, a1);
    return remove ? Verdict::Remove : Verdict::Keep;
  }

  VyrQelTopFilletRulesDataManager& _Manager;
  int _Pass;
  // Null when this end of the chain has no corner.
  VyrQelTopVertex* _Corner;
  Data* _First;
  double _Size;
  Shape _Shape;
  int _Verbose;
  double _Distortion = 0.0;
  VyrMathVector _CornerAt;
};

}  // namespace

void VyrQelTopFilletRulesDataManager::CleanFilletRulesDataSampling(bool skipExtremities,
                                                                  VyrQelTopWire* firstLateralSide,
                                                                  VyrQelTopWire* lastLateralSide,
                                                                  VyrQelTopVertex* firstCorner,
                                                                  VyrQelTopVertex* lastCorner)
{
  // Writing the distortion test as a negated comparison also turns away a NaN. An annulus has no
  // chain ends to clean.
  if (!_StartSide || !_EndSide || !_Domain || _Shape == Shape::Annulus || !_FirstData || !(_MaxDistortionAngle > 0.0))
    return;
  // An end is closed either by a lateral side or by a corner where the main sides meet, so being
  // given both is contradictory and nothing is cleaned.
  if ((firstLateralSide && firstCorner) || (lastLateralSide && lastCorner))
  {
    VYR_QEL_LOG_ERROR("Inconsistant fillet boundaries", E_FAIL);
    return;
  }
  using Data = VyrQelTopFilletRulesData;
  VyrQelTopFilletRulesData* head = _FirstData;
  VyrQelTopFilletRulesData* tail = _LastData;
  // Steps over at most one extremity record at each end, so that it is neither judged nor marked
  // as a starting point. If nothing is left beyond it, the chain stays as it is.
  if (skipExtremities)
  {
    if (head && head->HasStatus(Data::FilletRulesDataExtremityEval))
      head = head->GetNext();
    if (tail && tail->HasStatus(Data::FilletRulesDataExtremityEval))
      tail = tail->GetPrev();
    if (!head || !tail)
      return;
  }

  // Pass 0 walks in from the head, pass 1 from the tail; each ends at the first record kept.
  int removed = 0;
  for (int pass = 0; pass < 2; ++pass)
  {
    VyrQelTopVertex* corner = pass == 0 ? firstCorner : lastCorner;
    VyrQelTopWire* lateral = pass == 0 ? firstLateralSide : lastLateralSide;
    // A triangle end with neither corner nor lateral side is left alone; the other end still gets
    // its pass.
    if (_Shape == Shape::Triangle && !corner && !lateral)
      continue;
    VyrQelTopFilletRulesData* first = pass == 0 ? head : tail;
    ChainEndPass tests(*this, pass, corner, first);
    for (VyrQelTopFilletRulesData* record = first; record; record = pass == 0 ? record->GetNext() : record->GetPrev())
    {
      // The corner and angle tests dereference the path, so a record without one ends the pass.
      if (!record->GetPath())
        break;
      const ChainEndPass::Verdict verdict = tests.Judge(record);
      if (verdict == ChainEndPass::Verdict::Undecided)
        break;
      if (verdict == ChainEndPass::Verdict::Keep)
      {
        // The innermost record reached becomes the limit of the sampling, unless it already has
        // the status of an extremity.
        if (!record->HasStatus(Data::FilletRulesDataExtremityEval))
          record->AddStatus(Data::FilletRulesDataLimitEval);
        break;
      }
      // Pass 1 may walk back over records that pass 0 already marked: each is removed only once.
      if (!record->HasStatus(Data::FilletRulesDataToRemove))
        ++removed;
      record->AddStatus(Data::FilletRulesDataToRemove);
    }
  }

  // Removal waits until both passes are done, because they walk the links and compare with their
  // first record even after it was marked. The next link is read before the record leaves the
  // chain.
  for (VyrQelTopFilletRulesData* record = _FirstData; record;)
  {
    VyrQelTopFilletRulesData* next = record->GetNext();
    if (record->HasStatus(Data::FilletRulesDataToRemove))
      RemoveInChain(record, true);
    record = next;
  }
  if (_Verbose >= 1)
    VYR_FRD_PRINT("Number of filletRulesData suppressed in domain %u: %d\n", _Domain->GetTag(), removed);
}

// ---- Debug displays ----

HRESULT VyrQelTopFilletRulesDataManager::KeepSampling()
{
  if (!_FirstData)
    return E_FAIL;
  // With the display off there is nothing to draw, which counts as success; only an empty chain is
  // a failure.
  if (_VisStatus == -1 || !_Visu)
    return S_OK;
  double shortest = -1.0;
  for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    if (shortest < 0.0 || record->GetPathLength() < shortest)
      shortest = record->GetPathLength();
  // The number of lines follows the shortest path: length 10 with mesh size 2 gives 5 lines at
  // sixths of each path. Fewer than 3 are raised to 3, at a quarter, a half and three quarters.
  // Without a positive mesh size the division is avoided and the 3 lines are used.
  int m = _MeshSize > 0.0 ? static_cast<int>(std::lround(shortest / _MeshSize)) : 0;
  double fraction = 1.0 / (m + 1);
  if (m < 3)
  {
    m = 3;
    fraction = 0.25;
  }
  for (int k = 1; k <= m; ++k)
  {
    // Each line joins the points at the same fraction of successive paths. A record without a path
    // is passed over, so the line runs directly between its neighbours.
    bool have = false;
    VyrMathVector previous;
    for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    {
      if (!record->GetPath())
        continue;
      int segment = 0;
      double xyz[3] = {0.0, 0.0, 0.0};
      record->GetPath()->GetCoorOnTess(record->GetPathLength() * k * fraction, segment, xyz);
      const VyrMathVector at(xyz);
      if (have)
        _Visu->DrawLine(previous.Data(), at.Data(), VyrIQelTopologyVisuDebug::Debug, 1);
      previous = at;
      have = true;
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFilletRulesDataManager::PartitionByCurveCurvature()
{
  if (!_StartSide || !_EndSide)
    return E_FAIL;
  int count = 0;
  double* radii = nullptr;
  double* points = nullptr;
  const HRESULT read = _StartSide->GetRadii(count, radii, points);
  // The arrays are taken over before the result is tested, so they are freed on a failed read too.
  const std::unique_ptr<double[]> ownRadii(radii);
  const std::unique_ptr<double[]> ownPoints(points);
  if (FAILED(read) || !_Visu || !radii || !points)
    return read;
  char text[64];
  for (int i = 0; i < count; ++i)
  {
    if (radii[i] >= kShownRadius)
      continue;
    std::snprintf(text, sizeof text, "%.4f", radii[i]);
    // The points are packed as three coordinates per radius, so entry i starts at 3 * i.
    _Visu->DrawText(points + 3 * i, text, VyrIQelTopologyVisuDebug::Debug, VyrIQelTopologyVisuDebug::TopLeft);
  }
  return S_OK;
}

void VyrQelTopFilletRulesDataManager::VisualizeAll()
{
  // Any negative display status turns this off.
  if (_VisStatus < 0)
    return;
  for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    record->Visualize(_VisStatus, 2, record->GetStartSideAbscissa(), record->GetEndSideAbscissa(), _Bag);
}

// What a fillet domain measures between its two main sides: the order of its sides, the sampling
// into records for the fillet and the rectangle rules, whether the mesh should run across the other
// pair of sides, and the width, radius and angle ranges of the domain.

#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrIQelTopology.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelList.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFilletRulesData.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{
using Data = VyrQelTopFilletRulesData;
using Manager = VyrQelTopFilletRulesDataManager;
using Shape = Manager::Shape;
using RuleType = Manager::RuleType;

constexpr double kMaxSideRatio = 3.0;          // between the two main sides
constexpr double kLongitudinalShare = 0.66;    // of the evaluations: the fillet runs across the other sides
constexpr int kSwitchEvaluations = 1;          // per record, for the switch test
constexpr int kRangeEvaluations = 3;           // per record, for the ranges
constexpr double kFlatShare = 0.75;            // of the evaluations on planes: a flat domain
constexpr int kFewEvaluations = 10;
constexpr double kFewFlatShare = 0.5;
constexpr int kManyEvaluations = 60;
constexpr double kManyFlatShare = 0.6;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kFlatRadiusToSide = 2.18;     // a mean radius this many times the longest side is flat
constexpr double kCurvedRadius = 1e6;
constexpr double kCurvedAngle = 9.740282517223994;  // degrees (0.17 radian)
constexpr double kSideMargin = 0.02;           // of the side length, at both ends
constexpr double kLargestRadius = 1e10;

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Does nothing without an active print channel. The text is formatted into a fixed buffer, so a
// message longer than 511 characters is cut.
void Trace(const char* format, ...)
{
  VyrTrace* channel = VyrQelTraceServices::_Print;
  if (!channel || !channel->IsActive())
    return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  channel->TraPut(text);
}

bool IsRectangular(Shape shape) { return shape == Shape::Rectangle || shape == Shape::Quadrangle; }

// The end vertices of a side; false when one is missing.
bool Ends(const VyrQelTopWire* side, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  // Both outputs are cleared first, so a null side leaves null vertices rather than stale ones.
  start = end = nullptr;
  if (side)
    side->GetCurrentVertices(start, end);
  return start && end;
}

bool Holds(const VyrQelTopWire* side, const VyrQelTopVertex* vertex)
{
  return side && vertex && side->IsIn(vertex, 0) >= 0;  // the vertex's place in the side, -1 when absent
}

std::unique_ptr<VyrQel2DPointOnSupport> WorkPoint(VyrQelTessSupport* support)
{
  // The origin is only a starting position; the evaluations that receive the point use it as
  // working storage.
  const double origin[3] = {0.0, 0.0, 0.0};
  return std::unique_ptr<VyrQel2DPointOnSupport>(new VyrQel2DPointOnSupport(support, origin));
}

std::unique_ptr<VyrQel2DPointOnSupport> CloneOf(const VyrQel2DPointOnSupport& point)
{
  // The result can be null, so callers test it before use.
  return std::unique_ptr<VyrQel2DPointOnSupport>(static_cast<VyrQel2DPointOnSupport*>(point.Clone()));
}

// The sums of the radius evaluations of a sampling.
struct Sums
{
  int evaluations = 0;
  int longitudinal = 0;
  int plane = 0;

  // Adds the record's own counts, so it has to be called after that record's radius evaluation
  // succeeded.
  void Add(const Data& record)
  {
    evaluations += record.GetNbEvaluations();
    longitudinal += record.GetNbLongitudinalEvaluations();
    plane += record.GetNbPlaneEvaluations();
  }
  // The share must be strictly above 0.66: 2 of 3 evaluations pass, 66 of 100 do not. Testing the
  // count first avoids a division by zero.
  bool MostlyLongitudinal() const
  {
    return evaluations > 0 && longitudinal > 0 &&
           static_cast<double>(longitudinal) / evaluations > kLongitudinalShare;
  }
};

// Which lateral side of the manager closes each end of the main sides, and the corner where the
// two main sides meet at an end that has none.
struct Ends2
{
  VyrQelTopWire* firstLateral = nullptr;
  VyrQelTopWire* lastLateral = nullptr;
  VyrQelTopVertex* firstCorner = nullptr;
  VyrQelTopVertex* lastCorner = nullptr;
};

// The caller passes the start side's vertices already swapped for the orientation, so s0 faces e0
// and s1 faces e1. A lateral side belongs to the first end when both its vertices are among s0 and
// e0, and to the last end when they are among s1 and e1. Its own direction does not matter, and
// one that fits neither end is ignored.
Ends2 AssignLaterals(const Manager& manager, bool closedMode, VyrQelTopVertex* s0, VyrQelTopVertex* s1,
                     VyrQelTopVertex* e0, VyrQelTopVertex* e1)
{
  Ends2 ends;
  int count = 0;
  Manager::LateralSides laterals{};
  manager.GetLateralSides(count, laterals);
  const VyrQelTopWire* startSide = manager.GetStartSide();
  const VyrQelTopWire* endSide = manager.GetEndSide();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopWire* lateral = laterals[static_cast<std::size_t>(i)];
    VyrQelTopVertex* v0 = nullptr;
    VyrQelTopVertex* v1 = nullptr;
    if (!Ends(lateral, v0, v1))
      continue;
    // When the main sides are closed, each has a single end vertex and the vertices cannot tell
    // the two ends apart. The laterals are then taken in the manager's order, provided both their
    // vertices lie on the main sides.
    if (closedMode)
    {
      const auto onMain = [&](const VyrQelTopVertex* v) { return Holds(startSide, v) || Holds(endSide, v); };
      if (!onMain(v0) || !onMain(v1))
        continue;
      if (!ends.firstLateral)
        ends.firstLateral = lateral;
      else if (!ends.lastLateral)
        ends.lastLateral = lateral;
      continue;
    }
    const auto within = [](const VyrQelTopVertex* v, const VyrQelTopVertex* a, const VyrQelTopVertex* b) {
      return v == a || v == b;
    };
    if (!ends.firstLateral && within(v0, s0, e0) && within(v1, s0, e0))
      ends.firstLateral = lateral;
    else if (!ends.lastLateral && within(v0, s1, e1) && within(v1, s1, e1))
      ends.lastLateral = lateral;
  }
  // A corner is recorded only where no lateral side closes the end, so at each end at most one of
  // the two is set. The cleaning of the sampling relies on this.
  if (!ends.firstLateral && s0 == e0)
    ends.firstCorner = s0;
  if (!ends.lastLateral && s1 == e1)
    ends.lastCorner = s1;
  return ends;
}
}  // namespace

HRESULT VyrQelTopFilletRulesDataManager::ComputeMainSideInfosOnRectangle(
    RuleType type, const Sides& sides, int firstMainSide, int secondMainSide, VyrQelTopWire*& longerSide,
    VyrQelTopWire*& shorterSide, int& numberOfLateralSides, LateralSides& lateralSides,
    VyrQelTessCurve*& firstLateralCurve, VyrQelTessCurve*& secondLateralCurve, int& orientation)
{
  // The outputs are cleared at once and filled only after the last check, so each failure leaves
  // null sides, null curves and orientation 1.
  longerSide = shorterSide = nullptr;
  numberOfLateralSides = 0;
  lateralSides = {};
  firstLateralCurve = secondLateralCurve = nullptr;
  orientation = 1;
  if (firstMainSide < 0 || firstMainSide > 3 || secondMainSide < 0 || secondMainSide > 3)
    return VYR_QEL_LOG_ERROR("invalid side number", E_FAIL);
  if (firstMainSide == secondMainSide)
    return VYR_QEL_LOG_ERROR("invalid identical side number", E_FAIL);
  VyrQelTopWire* first = sides[static_cast<std::size_t>(firstMainSide)];
  VyrQelTopWire* second = sides[static_cast<std::size_t>(secondMainSide)];
  if (!first || !second || first->GetNbEdge() < 1 || second->GetNbEdge() < 1)
    return VYR_FAIL("a main side of the fillet is missing or has no edges");
  // Missing sides are skipped and the others packed to the front, so a triangle gives one lateral
  // side at index 0.
  LateralSides laterals{};
  int lateralCount = 0;
  for (int k = 0; k < 4 && lateralCount < 2; ++k)
    if (k != firstMainSide && k != secondMainSide && sides[static_cast<std::size_t>(k)])
      laterals[static_cast<std::size_t>(lateralCount++)] = sides[static_cast<std::size_t>(k)];

  const double l1 = first->GetLength();
  const double l2 = second->GetLength();
  // Lengths of 10 and 30 are still accepted, 10 and 31 are not. Rib rules are exempt from this
  // limit.
  if (type != RuleType::FilletRibRules && std::max(l1, l2) > kMaxSideRatio * std::min(l1, l2))
    return VYR_FAIL("the main sides of the fillet differ too much in length");
  // With equal lengths the second main side counts as the longer one.
  VyrQelTopWire* longer = l1 > l2 ? first : second;
  VyrQelTopWire* shorter = longer == first ? second : first;
  VyrQelTopVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
  if (!Ends(longer, a0, a1) || !Ends(shorter, b0, b1))
    return VYR_FAIL("a main side of the fillet has lost an end vertex");
  const bool closed = a0 == a1 && b0 == b1 && lateralCount == 2;

  VyrQelTessCurve* curves[2] = {nullptr, nullptr};
  // Every failure after a curve has been built must go through here, or the curve would not be
  // released.
  const auto dropCurves = [&curves] {
    for (VyrQelTessCurve*& curve : curves)
      if (curve)
      {
        curve->Release();
        curve = nullptr;
      }
  };
  int crossed = 0;
  for (int k = 0; k < lateralCount; ++k)
  {
    VyrQelTopWire* lateral = laterals[static_cast<std::size_t>(k)];
    VyrQelTopVertex* v0 = nullptr;
    VyrQelTopVertex* v1 = nullptr;
    if (!Ends(lateral, v0, v1))
      continue;
    // Both curves are built to run from the longer side to the shorter one: direction 1 when the
    // lateral already starts on the longer side, -1 when it starts on the shorter. A lateral
    // without end vertices is passed over and its curve stays null.
    if (Holds(longer, v0) && Holds(shorter, v1))
    {
      curves[k] = lateral->BuildCurve(1);
      // A lateral is crossed when it joins the start of one main side to the end of the other, for
      // example a0 to b1. That tells whether the two main sides run in opposite directions.
      crossed += (v0 == a0 && v1 != b0) || (v0 == a1 && v1 != b1) ? 1 : 0;
    }
    else if (Holds(shorter, v0) && Holds(longer, v1))
    {
      curves[k] = lateral->BuildCurve(-1);
      crossed += (v0 == b0 && v1 != a0) || (v0 == b1 && v1 != a1) ? 1 : 0;
    }
    else
    {
      dropCurves();
      return VYR_FAIL("a lateral side does not join the two main sides");
    }
  }
  // Two laterals must agree. Both straight means the main sides run the same way, both crossed
  // means opposite ways, and one of each cannot bound a fillet.
  if (lateralCount == 2 && crossed == 1)
  {
    dropCurves();
    return VYR_FAIL("the lateral sides of the fillet cross each other");
  }
  longerSide = longer;
  shorterSide = shorter;
  numberOfLateralSides = lateralCount;
  lateralSides = laterals;
  // The curves are handed over unreleased, so releasing them falls to the caller. With fewer than
  // two laterals the second is null.
  firstLateralCurve = curves[0];
  secondLateralCurve = curves[1];
  // A single crossed lateral is enough for -1 when it is the only one. Closed main sides with two
  // laterals get -1 without regard to the crossing.
  orientation = closed || crossed > 0 ? -1 : 1;
  return S_OK;
}

// Samples the domain between its main sides and sums the radius evaluations. A non-null switchFlag
// selects the test for changing sides, which leaves the boundary records out of the counts and the
// evaluation; null selects the measuring run, which uses every record. On entry evaluations holds
// the number wanted per record, on return the total made, so a caller that repeats the call must
// set it again.
HRESULT VyrQelTopFilletRulesDataManager::EvalRadiusAnglesWidthBetweenSidesForFilletRule(
    int* switchFlag, int& records, int& evaluations, int& planeEvaluations, int& recordsWithoutBoundary,
    int& internalRecords)
{
  records = planeEvaluations = recordsWithoutBoundary = internalRecords = 0;
  if (switchFlag)
    *switchFlag = 0;
  // The request is saved before the same variable is zeroed to serve as the output.
  const int perRecord = evaluations;
  evaluations = 0;
  if (!_Topology || !_TessSupport || !_Domain || !_StartSide || !_EndSide || _NbInternalEvaluations < 1)
    return VYR_FAIL("no topology, support, domain or sides, or no internal evaluations asked");
  // The work points of every path; freed on every way out.
  std::unique_ptr<VyrQel2DPointOnSupport> work = WorkPoint(_TessSupport);
  std::unique_ptr<VyrQel2DPointOnSupport> clone = CloneOf(*work);
  if (!clone)
    return VYR_FAIL("the work point could not be copied");

  const double l1 = _StartSide->GetLength();
  const double l2 = _EndSide->GetLength();
  VyrQelTopVertex *s0 = nullptr, *s1 = nullptr, *e0 = nullptr, *e1 = nullptr;
  if (!Ends(_StartSide, s0, s1) || !Ends(_EndSide, e0, e1))
    return VYR_FAIL("a side lacks its end vertices");
  // Here each main side begins and ends on one vertex of its own, as on a ring, but the shape is
  // not treated as an annulus.
  const bool closedMode = s0 == s1 && e0 == e1 && _Shape != Shape::Annulus;
  // After the swap s0 is the vertex facing e0 even when the start side runs the other way. A
  // closed side has nothing to swap.
  if (_SideOrientation == -1 && s0 != s1)
    std::swap(s0, s1);
  const Ends2 ends = AssignLaterals(*this, closedMode, s0, s1, e0, e1);

  // The start side is followed backwards when the orientation is -1. With lengths 8 and 10 the
  // first path then joins abscissa 8 to 0 and the last one 0 to 10; with orientation 1 they join 0
  // to 0 and 8 to 10.
  double firstStart = _SideOrientation == -1 ? l1 : 0.0;
  const double firstEnd = 0.0;
  double lastStart = _SideOrientation == -1 ? 0.0 : l1;
  const double lastEnd = l2;
  // A closed side can be met by its lateral anywhere along it, so the first path starts at the
  // abscissa of the lateral's vertex. If that vertex is not the side's own end vertex, the last
  // path returns to the same abscissa after going round.
  if (closedMode && ends.firstLateral)
  {
    VyrQelTopVertex* v0 = nullptr;
    VyrQelTopVertex* v1 = nullptr;
    Ends(ends.firstLateral, v0, v1);
    VyrQelTopVertex* onStart = Holds(_StartSide, v0) ? v0 : v1;
    firstStart = _StartSide->GetAbsc(onStart);
    if (onStart != s0)
      lastStart = firstStart;
  }
  const bool projection = _Shape == Shape::Annulus || (closedMode && ends.firstLateral);
  const bool rectangular = IsRectangular(_Shape);

  int boundaryRecords = 0;
  // An annulus has no lateral side to follow, so its closing record is an ordinary path across
  // with the loop status. It still counts as a boundary record.
  if (_Shape == Shape::Annulus)
  {
    if (EvaluateInternalPath(firstStart, firstEnd, projection, work.get(), clone.get(), Data::FilletRulesDataLoopEval,
                             true))
      ++boundaryRecords;
  }
  else if (ends.firstLateral)
  {
    // The record follows the lateral side itself. A lens or triangle that ends in a corner simply
    // gets no record here, whereas a rectangle or quadrangle without this side is an error.
    if (EvaluateBoundaryPath(firstStart, firstEnd, ends.firstLateral, work.get(), clone.get(),
                             Data::FilletRulesDataExtremityEval))
      ++boundaryRecords;
  }
  else if (rectangular)
    return VYR_QEL_LOG_ERROR("invalid null first lateral side for rectangle", E_FAIL);
  // The interior is sampled between the two boundary paths, so the records are produced in order
  // from the first end to the last.
  BuildInternalSampling(closedMode, l1, l2, projection, firstStart, 0.0, work.get(), clone.get());
  if (_Shape != Shape::Annulus)
  {
    if (ends.lastLateral)
    {
      if (EvaluateBoundaryPath(lastStart, lastEnd, ends.lastLateral, work.get(), clone.get(),
                               Data::FilletRulesDataExtremityEval))
        ++boundaryRecords;
    }
    else if (rectangular)
      return VYR_QEL_LOG_ERROR("invalid null last lateral side for rectangle", E_FAIL);
  }

  // Only these shapes can narrow to a corner or lean at an end, where paths become too short or
  // too oblique to measure. The switch test asks the cleaning to step over the extremity records.
  if (_RuleType == RuleType::FilletRules &&
      (_Shape == Shape::Lens || _Shape == Shape::Triangle || _Shape == Shape::Quadrangle))
  {
    CleanFilletRulesDataSampling(switchFlag != nullptr, ends.firstLateral, ends.lastLateral, ends.firstCorner,
                                 ends.lastCorner);
    // At least two usable records must be left. In the switch test the boundary ones do not count:
    // 4 records with 2 on the boundary pass, 3 with 2 on the boundary fail.
    const int n = _NbData - (switchFlag ? boundaryRecords : 0);
    if (n < 2)
    {
      if (_Verbose >= 1)
        Trace("Too few sampling rules data (%d) for triangle domain: %u\n", n, _Domain->GetTag());
      return VYR_FAIL("too few sampling records for the triangle domain");
    }
  }

  Sums sums;
  // With no evaluations requested the records are still built and counted, and the evaluation
  // totals stay zero.
  if (perRecord > 0)
  {
    std::unique_ptr<VyrQel2DPointOnSupport> evaluation = WorkPoint(_TessSupport);
    for (Data* record = _FirstData; record; record = record->GetNext())
    {
      if (switchFlag && record->HasStatus(Data::FilletRulesDataExtremityEval))
        continue;
      // A record whose evaluation fails adds nothing to the totals but remains in the chain and in
      // the record count.
      if (SUCCEEDED(record->EvaluateRadius(perRecord, evaluation.get(), switchFlag)))
        sums.Add(*record);
    }
    if (switchFlag && sums.MostlyLongitudinal())
      *switchFlag = 1;
  }
  planeEvaluations = sums.plane;
  internalRecords = GetNbInternalFilletRulesData();
  // The counts are taken after the cleaning, so removed records are not included.
  records = _NbData - (switchFlag ? boundaryRecords : 0);
  if (switchFlag)
    recordsWithoutBoundary = records;
  evaluations = sums.evaluations;
  return S_OK;
}

// Like the fillet variant, but without closed-side handling or cleaning: the paths join equal
// fractions of the two sides. The parameter evaluations is again the request per record on entry
// and the total on return, and a non-null switchFlag again asks for the switch test.
HRESULT VyrQelTopFilletRulesDataManager::EvalRadiusAnglesWidthBetweenSidesForRectangleRule(
    int* switchFlag, int& records, int& evaluations, int& planeEvaluations, int& internalRecords)
{
  records = planeEvaluations = internalRecords = 0;
  if (switchFlag)
    *switchFlag = 0;
  const int perRecord = evaluations;
  evaluations = 0;
  const int n = _NbInternalEvaluations;
  if (!_Topology || !_TessSupport || !_StartSide || !_EndSide || n < 1)
    return VYR_FAIL("no topology, support or sides, or no internal evaluations asked");
  std::unique_ptr<VyrQel2DPointOnSupport> work = WorkPoint(_TessSupport);
  std::unique_ptr<VyrQel2DPointOnSupport> pathEnd = CloneOf(*work);
  std::unique_ptr<VyrQel2DPointOnSupport> evaluation = CloneOf(*work);
  if (!pathEnd || !evaluation)
    return VYR_FAIL("the work points could not be copied");

  const double l1 = _StartSide->GetLength();
  const double l2 = _EndSide->GetLength();
  VyrQelTopVertex *s0 = nullptr, *s1 = nullptr, *e0 = nullptr, *e1 = nullptr;
  if (!Ends(_StartSide, s0, s1) || !Ends(_EndSide, e0, e1))
    return VYR_FAIL("a side lacks its end vertices");
  // Brings s0 opposite e0 before the laterals are assigned, since the assignment compares vertices
  // end by end.
  if (_SideOrientation == -1 && s0 != s1)
    std::swap(s0, s1);
  const Ends2 ends = AssignLaterals(*this, /*closedMode=*/false, s0, s1, e0, e1);

  int lateralCount = 0;
  LateralSides laterals{};
  GetLateralSides(lateralCount, laterals);
  int first = 1;
  int last = n;
  bool projection = false;
  // The closed loop needs a record at abscissa zero as well. The far end would repeat it, so the
  // last index stays at n.
  if (_Shape == Shape::Annulus && lateralCount == 0)
  {
    first = 0;
    projection = true;
  }
  if (_Shape == Shape::Rectangle && _Verbose >= 1)
  {
    first = switchFlag ? 1 : 0;
    last = switchFlag ? n : n + 1;
    if (!ends.firstLateral || !ends.lastLateral)
    {
      Trace("invalid null lateral side for rectangle\n");
      if (_Verbose > 1)
        VYR_QEL_LOG_ERROR("invalid null lateral side for rectangle", E_FAIL);
      return VYR_FAIL("the rectangle lacks a lateral side");
    }
  }

  Sums sums;
  for (int i = first; i <= last; ++i)
  {
    // With 3 internal evaluations the fractions are 0.25, 0.5 and 0.75. Orientation -1 mirrors the
    // start side only, so the first path then starts at 0.75 of its length and ends at 0.25 of the
    // end side. The clamps absorb rounding beyond the ends.
    const double t = static_cast<double>(i) / (n + 1);
    const double startAbscissa = std::clamp(_SideOrientation == -1 ? l1 * (1.0 - t) : l1 * t, 0.0, l1);
    const double endAbscissa = std::clamp(l2 * t, 0.0, l2);
    Data* record = nullptr;
    // The two helpers read the abscissas of the current step by reference, so they are valid only
    // within this turn of the loop.
    const auto internal = [&](std::uint32_t status) {
      return EvaluateInternalPath(startAbscissa, endAbscissa, projection, work.get(), pathEnd.get(), status, true);
    };
    const auto boundary = [&](VyrQelTopWire* lateral) {
      return EvaluateBoundaryPath(startAbscissa, endAbscissa, lateral, work.get(), pathEnd.get(),
                                  Data::FilletRulesDataExtremityEval);
    };
    if (i == 0)
    {
      if (_Shape == Shape::Annulus)
        record = internal(Data::FilletRulesDataLoopEval);
      else if (!switchFlag && _RuleType == RuleType::FilletRules)
      {
        VYR_QEL_LOG_ERROR("Invalid code section1", E_FAIL);
        record = boundary(ends.firstLateral);
      }
      else
        record = internal(0);
    }
    else if (i < last || switchFlag || _RuleType == RuleType::AutoMapRules)
      record = internal(Data::FilletRulesDataInternalEval);
    else if (_RuleType == RuleType::FilletRules)
    {
      VYR_QEL_LOG_ERROR("Invalid code section2", E_FAIL);
      record = boundary(ends.lastLateral);
    }
    else
      record = internal(0);
    // A path that gave no record, or whose radius evaluation failed, is left out of the sums
    // without stopping the sampling.
    if (record && perRecord > 0 && SUCCEEDED(record->EvaluateRadius(perRecord, evaluation.get(), switchFlag)))
      sums.Add(*record);
  }
  if (switchFlag && sums.evaluations >= 1 && sums.MostlyLongitudinal())
    *switchFlag = 1;
  // This is the whole chain, boundary records included, in the switch test too.
  records = _NbData;
  evaluations = sums.evaluations;
  planeEvaluations = sums.plane;
  for (const Data* record = _FirstData; record; record = record->GetNext())
    if (record->GetStatus() & (Data::FilletRulesDataInternalEval | Data::FilletRulesDataInterpolateEval))
      ++internalRecords;
  return S_OK;
}

// Makes one evaluation per record and answers true only if the sampling succeeded, at least two
// records lie off the boundary, some are internal, and more than 0.66 of the evaluations were
// longitudinal. Any failure means the sides stay as they are.
bool VyrQelTopFilletRulesDataManager::IsNeedToSwitchSides(int& internalRecords)
{
  internalRecords = 0;
  if (!_TessSupport || !_Domain || !_StartSide || !_EndSide)
    return false;
  int switchFlag = 0;
  int records = 0;
  int evaluations = kSwitchEvaluations;
  int planeEvaluations = 0;
  int withoutBoundary = 0;
  HRESULT result = EvalRadiusAnglesWidthBetweenSidesForFilletRule(&switchFlag, records, evaluations, planeEvaluations,
                                                                  withoutBoundary, internalRecords);
  // One record off the boundary is too little to decide on, even if the evaluation itself
  // succeeded.
  if (withoutBoundary <= 1)
    result = E_FAIL;
  // An evaluation that gave up early returns with its counts zeroed, so it ends in this branch as
  // well.
  if (records == 0)
  {
    if (_Verbose >= 1)
      Trace("IsNeededToSwitchRectangleMeshSide : No point found to compute rectangle parameters\n");
    result = E_FAIL;
  }
  else if (internalRecords == 0)
  {
    if (_Verbose >= 1)
      Trace("IsNeededToSwitchRectangleMeshSide : No internal filletRulesData found\n");
    result = E_FAIL;
  }
  else if (evaluations == 0)
  {
    if (_Verbose >= 1)
      Trace("IsNeededToSwitchRectangleMeshSide : No evaluation point to compute rectangle parameters\n");
    return false;
  }
  return result == S_OK && switchFlag == 1;
}

// Sets the manager up on the given main sides, samples them, then derives the width, angle and
// radius ranges. A rectangle or quadrangle whose sampling yields nothing usable is tried once more
// across its other pair of sides. On failure the evaluation count and the ranges remain zero, as
// they are filled only after the attempts.
HRESULT VyrQelTopFilletRulesDataManager::ComputeRectangleInfoOnOppositeSide(
    VyrQelTopDomain* domain, const Sides& sides, int firstMainSide, int secondMainSide, int switched,
    int& evaluations, double& minWidth, double& maxWidth, double& minRadius, double& maxRadius, double& minAngle,
    double& maxAngle, double& meanAngle)
{
  evaluations = 0;
  minWidth = maxWidth = minRadius = maxRadius = minAngle = maxAngle = meanAngle = 0.0;
  if (!domain || !_Topology)
    return VYR_FAIL("no domain or no topology");
  if (firstMainSide < 0 || firstMainSide > 3 || secondMainSide < 0 || secondMainSide > 3)
    return VYR_QEL_LOG_ERROR("invalid side number", E_FAIL);
  if (firstMainSide == secondMainSide)
    return VYR_QEL_LOG_ERROR("invalid identical side number", E_FAIL);

  int m1 = firstMainSide;
  int m2 = secondMainSide;
  int failures = 0;
  int total = 0;
  int plane = 0;
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    if (!sides[static_cast<std::size_t>(m1)] || !sides[static_cast<std::size_t>(m2)])
      return VYR_FAIL("one of the two main sides is missing");
    VYR_TRY(InitializeConfiguration(domain, sides, m1, m2));
    int records = 0;
    // Set anew for each attempt, because the evaluation overwrites it with the total it made.
    int made = kRangeEvaluations;
    int withoutBoundary = 0;
    int internal = 0;
    VYR_TRY(EvalRadiusAnglesWidthBetweenSidesForFilletRule(nullptr, records, made, plane, withoutBoundary, internal));
    // Every sampling counts, even one without internal records: a shape that stops after a failed
    // attempt measures the records it has, and the plane count is the last sampling's.
    total += made;
    bool failed = true;
    if (records == 0)
      Trace("ComputeRectangleInfoOnOppositeSide : No point found to compute rectangle parameters in domain: %u\n",
            domain->GetTag());
    else if (internal == 0)
      Trace("ComputeRectangleInfoOnOppositeSide : No internal fillet rules data found in domain: %u\n",
            domain->GetTag());
    else if (total == 0)
      Trace("ComputeRectangleInfoOnOppositeSide : No evaluation point to compute rectangle parameters "
            "in domain: %u\n",
            domain->GetTag());
    else
      failed = false;
    if (!failed)
      break;
    // Only a rectangle or quadrangle has another pair of sides to try. Other shapes leave the loop
    // without counting a failure.
    if (!IsRectangular(_Shape))
      break;
    int others[4];
    int count = 0;
    for (int k = 0; k < 4; ++k)
      if (k != m1 && k != m2 && sides[static_cast<std::size_t>(k)])
        others[count++] = k;
    if (count > 2)
      return VYR_QEL_LOG_ERROR("invalid number of sides", E_FAIL);
    if (count == 0)
      break;
    ++failures;
    // The next attempt uses the two remaining sides as main sides, so sides 0 and 2 are followed
    // by 1 and 3.
    m1 = others[0];
    m2 = count > 1 ? others[1] : others[0];
  }
  // Once the first pair has failed on a rectangle the method fails, whatever the second pair
  // gives; the second attempt decides which message is traced.
  if (failures > 0)
  {
    if (failures == 1)
      Trace("*** VyrEQelTopRuleRecognizeFillet::ComputeRectangleInfoOnOppositeSide: Failure on one side only: "
            "IsNeededToSwitch=%d in domain: %u\n",
            switched, domain->GetTag());
    else
      Trace("*** VyrEQelTopRuleRecognizeFillet::ComputeRectangleInfoOnOppositeSide: Failure on all sides: "
            "IsNeededToSwitch=%d in domain: %u\n",
            switched, domain->GetTag());
    Reset();
    return VYR_FAIL("the evaluation failed on the opposite sides");
  }

  evaluations = total;
  double mean = 0.0;
  double deviation = 0.0;
  // The widths are read before the flatness test, so a flat domain still reports them.
  StatOnValues(StatType::Width, minWidth, maxWidth, mean, deviation);
  // The share of plane evaluations needed depends on the sample size. Up to 10 evaluations, half
  // is enough (5 of 10); from 60 on, 60 % (36 of 60); in between, 75 % (23 of 30). A sampling
  // without evaluations also counts as flat, because both counts are then zero.
  const bool flat = total == plane || plane >= kFlatShare * total ||
                    (total <= kFewEvaluations && plane >= kFewFlatShare * total) ||
                    (total >= kManyEvaluations && plane >= kManyFlatShare * total);
  // Flat is expressed as zero angles and the largest double as radius, so callers must not take
  // that radius for a measured one.
  const auto setFlat = [&] {
    minAngle = maxAngle = meanAngle = 0.0;
    minRadius = maxRadius = DBL_MAX;
  };
  if (flat)
  {
    setFlat();
    return S_OK;
  }
  // For switched sides the widths just measured are dropped and the angles set to a fixed value;
  // only the radii still come from the samples.
  if (switched != 0)
  {
    minAngle = maxAngle = meanAngle = kFullTurn;
    minWidth = maxWidth = 0.0;
  }
  else
    StatOnValues(StatType::Angle, minAngle, maxAngle, meanAngle, deviation);
  // One evaluation on a plane is enough to raise the flag, and it goes up before the radius
  // statistics are requested.
  if (plane > 0)
    _ExcludeRadiusOnPlane = true;
  double meanRadius = 0.0;
  // Missing radius statistics are not an error. The zero mean also keeps the comparison with the
  // longest side below from declaring the domain flat.
  if (FAILED(StatOnValues(StatType::MinRadius, minRadius, maxRadius, meanRadius, deviation)))
    minRadius = maxRadius = meanRadius = 0.0;

  VyrQelTopManagerAlgorithms* algorithms = _Topology->GetTopologyManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("the topology has no algorithms");
  VyrQelList<VyrIQelRule> defaults;
  if (algorithms->HasDefaultFilletRules(defaults) > 0)
  {
    // With default fillet rules present, a very large mean radius makes the domain flat after all:
    // for a longest side of 10, a mean of 22 is flat and 21 is not. This also replaces the angles
    // set for switched sides, while the widths stay.
    double longest = 0.0;
    for (const VyrQelTopWire* side : sides)
      longest = std::max(longest, side ? side->GetLength() : 0.0);
    if (longest > 0.0 && meanRadius / longest > kFlatRadiusToSide)
      setFlat();
  }
  return S_OK;
}

bool VyrQelTopFilletRulesDataManager::IsCurvedFillet(double minRadius, double maxRadius, double minAngle,
                                                     double maxAngle)
{
  // Both radii must exceed the limit to rule out curvature; a range from 50 to 1e8 goes on to the
  // angle test. There both angles must reach about 9.74 degrees, so a range from 8 to 40 is not
  // curved.
  if (minRadius > kCurvedRadius && maxRadius > kCurvedRadius)
    return false;
  return minAngle >= kCurvedAngle && maxAngle >= kCurvedAngle;
}

// Evaluates the radii of the chain as it stands, without sampling anew. Records that fail are
// skipped and the result is still success, so callers should look at the counts, which are zero
// for an empty chain.
HRESULT VyrQelTopFilletRulesDataManager::EvaluateCurvatures(int* directionRequest, int evaluationsPerRecord,
                                                           VyrQel2DPointOnSupport* workPoint, int& evaluations,
                                                           int& longitudinalEvaluations, int& planeEvaluations)
{
  Sums sums;
  for (Data* record = _FirstData; record; record = record->GetNext())
  {
    // When a direction is requested the extremity records are left out, as in the switch test.
    if (directionRequest && record->HasStatus(Data::FilletRulesDataExtremityEval))
      continue;
    if (SUCCEEDED(record->EvaluateRadius(evaluationsPerRecord, workPoint, directionRequest)))
      sums.Add(*record);
  }
  evaluations = sums.evaluations;
  longitudinalEvaluations = sums.longitudinal;
  planeEvaluations = sums.plane;
  return S_OK;
}

HRESULT VyrQelTopFilletRulesDataManager::GetCrvRadiusOnSide(VyrQelTopWire* side, double& first, double& second,
                                                           double& third, double& fourth)
{
  if (!_TessSupport || !side)
    return VYR_FAIL("no tessellated support or no side");
  const double length = side->GetLength();
  // Rejects any length too small to change 1.0 when added to it, not just an exact zero.
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the side has no length");
  // The outer 2 % at each end is left out: a side of length 50 is read from 1 to 49.
  const HRESULT result = side->GetCrvRadiusOnTess(kSideMargin * length, length - kSideMargin * length, -1.0,
                                                  _TessSupport->GetScaleFactor(), first, second, third, &fourth);
  // Nearly straight stretches can give huge radii, so each value is capped at 1e10. After a failed
  // read the outputs are left as the call set them.
  if (SUCCEEDED(result))
    for (double* value : {&first, &second, &third, &fourth})
      *value = std::min(*value, kLargestRadius);
  return result;
}

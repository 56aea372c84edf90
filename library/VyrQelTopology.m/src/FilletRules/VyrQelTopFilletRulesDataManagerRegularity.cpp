// The regularity checks that a fillet domain must pass before its rules are evaluated: the ratios of
// its side lengths, the internal angles of its sides and the turning angles along them.
#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrIQelTopology.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrRawColldouble.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace
{
using Shape = VyrQelTopFilletRulesDataManager::Shape;
using RuleType = VyrQelTopFilletRulesDataManager::RuleType;

// Applies to the main sides and to the lateral sides. The limit itself still passes: lengths 30
// and 10 are accepted, 31 and 10 are not.
constexpr double kMaxSidesRatio = 3.0;
constexpr double kMaxEndWidthRatio = 2.0;
constexpr double kRuleWidthTolerance = 0.005;
constexpr int kRecordsInRule = 2;
constexpr double kTurningSideMargin = 0.02;  // of the side's length, left out at both ends
constexpr double kEqualLengthRatio = 1.2;    // below this the sides' turning is not compared

// The do/while wrapper makes the call one statement, so it can stand under an if without braces.
// The arguments are evaluated only when a print service is set, so nothing may depend on their
// side effects.
#define VYR_FRD_PRINT(...)                                \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

// True when the length is lost in rounding once added to 1.0: 1e-17 is negligible, 1e-15 is not.
// The test is absolute and guards the divisions by the shorter length below.
bool IsNegligible(double length) { return length + 1.0 == 1.0; }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }
}  // namespace

// ---- Regularity ----

bool VyrQelTopFilletRulesDataManager::CheckShapeRegularity()
{
  if (!_StartSide || !_EndSide || !_Domain || !_Topology)
    return false;
  VyrQelTopManagerAlgorithms* algorithms = _Topology->GetTopologyManagerAlgorithms();
  if (!algorithms)
    return false;
  VyrQelList<VyrIQelRule> rules;
  // The list itself is not read here, only whether there are default rules. If there are, the
  // internal angles are held to the stricter band of 40 to 140 degrees.
  const bool defaultRules = algorithms->HasDefaultFilletRules(rules) > 0;
  if (!CheckLengthRatio())
  {
    VYR_FRD_PRINT("CheckShapeRegularity: CheckLengthRatio criteria failed for %-15s in domain %u\n", GetShapeName(),
                  TagOf(_Domain));
    return false;
  }
  if (!CheckInternalSidesAngles(_StartSide, _EndSide, defaultRules))
  {
    VYR_FRD_PRINT("CheckShapeRegularity: CheckInternalSidesAngles criteria failed for %-15s in domain %u\n",
                  GetShapeName(), TagOf(_Domain));
    return false;
  }
  if (!CheckTurningAngles(_StartSide, _EndSide))
  {
    VYR_FRD_PRINT("CheckShapeRegularity: CheckTurningAngle criteria failed for %-15s in domain %u\n", GetShapeName(),
                  TagOf(_Domain));
    return false;
  }
  return true;
}

// Judges the main sides first, for every shape. For rectangles and quadrangles it then judges the
// lateral sides, where an imbalance can still be accepted if the chain of samples shows widths
// that the rules can use.
bool VyrQelTopFilletRulesDataManager::CheckLengthRatio()
{
  if (!_StartSide || !_EndSide || !_Domain)
    return false;
  const double l1 = _StartSide->GetLength();
  const double l2 = _EndSide->GetLength();
  // The negligible tests must come first because the ratio divides by the shorter length.
  if (IsNegligible(l1) || IsNegligible(l2) || std::max(l1, l2) / std::min(l1, l2) > kMaxSidesRatio)
  {
    VYR_FRD_PRINT("CheckLengthRatio: Check lengthRatio criteria failed for %-15s in domain %u\n", GetShapeName(),
                  TagOf(_Domain));
    if (_Verbose >= 1)
      VYR_FRD_PRINT("\n Excessive lenght ratio between main opposite sides lenStartSide=%f, lenEndSide=%f for %-15s "
                    "in domain\n\n",
                    l1, l2, GetShapeName());
    return false;
  }
  // These shapes are not judged on lateral sides. Both main sides must instead be longer than the
  // mesh size: with a mesh size of 5, lengths 6 and 12 pass, while 5 and 12 fail.
  if (_Shape == Shape::Lens || _Shape == Shape::Triangle)
  {
    if (l1 > _MeshSize && l2 > _MeshSize)
      return true;
    if (_Verbose >= 1)
      VYR_FRD_PRINT("\n Excessive triangle length ratio between main side lenStartSide=%f, lenEndSide=%f for domain "
                    "= %u \n\n",
                    l1, l2, TagOf(_Domain));
    return false;
  }
  if (_Shape != Shape::Rectangle && _Shape != Shape::Quadrangle)
    return true;

  if (!_LateralSides[0] || !_LateralSides[1])
    return false;
  const double p1 = _LateralSides[0]->GetLength();
  const double p2 = _LateralSides[1]->GetLength();
  if (!IsNegligible(p1) && !IsNegligible(p2) && std::max(p1, p2) / std::min(p1, p2) <= kMaxSidesRatio)
    return true;
  if (_RuleType == RuleType::AutoMapRules)
    return true;
  if (_Verbose >= 1)
    VYR_FRD_PRINT("\n Excessive lenght ratio between lateral opposite sides lenLateral0=%f, lenLateral1=%f for %-15s "
                  "in domain %u\n\n",
                  p1, p2, GetShapeName(), TagOf(_Domain));
  // From here on the lateral sides are unbalanced. The shorter one must measure at least one mesh
  // size before the samples are considered at all.
  if (std::min(p1, p2) < _MeshSize)
    return false;
  // Without a chain there are no widths to judge, and the imbalance alone does not reject the
  // domain. The answer can therefore change once the domain has been sampled.
  if (!_FirstData || !_LastData)
    return true;
  // With fewer than three records, an end would be compared with the other end instead of with an
  // inner neighbour.
  if (_NbData < 3)
    return false;

  // The widths at both ends of the chain against those of their neighbours; a length of 0 is no
  // width to compare.
  const auto endWidth = [](VyrQelTopFilletRulesData* record) {
    return record->GetLateralSide() ? record->GetLateralSide()->GetLength() : record->GetPathLength();
  };
  const auto sound = [](double a, double b) {
    return a > 0.0 && b > 0.0 && std::max(a, b) / std::min(a, b) <= kMaxEndWidthRatio;
  };
  VyrQelTopFilletRulesData* second = _FirstData->GetNext();
  VyrQelTopFilletRulesData* beforeLast = _LastData->GetPrev();
  if (!second || !beforeLast)
    return false;
  // Each end is compared only with the record beside it, so a gradual change passes this test:
  // widths 4, 7, 13 and 20 are accepted although the ends differ by a factor of five.
  if (!sound(endWidth(_FirstData), second->GetPathLength()) || !sound(endWidth(_LastData), beforeLast->GetPathLength()))
    return false;

  // One rule must cover at least two records by itself, as the count restarts for each rule. Rules
  // with a negative bound are skipped, and if no rule qualifies the check fails.
  for (const VyrQelTopFilletRuleRange& rule : _Rules)
  {
    if (rule.minWidth < 0.0 || rule.maxWidth < 0.0)
      continue;
    int inside = 0;
    for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
      if (record->IsWidthInRange(rule.minWidth, rule.maxWidth, kRuleWidthTolerance) && ++inside >= kRecordsInRule)
        return true;
  }
  return false;
}

bool VyrQelTopFilletRulesDataManager::CheckInternalSidesAngles(VyrQelTopWire* startSide, VyrQelTopWire* endSide,
                                                              bool defaultRules)
{
  if (!_Domain || !startSide || !endSide)
    return false;
  if (_Shape == Shape::Lens || _Shape == Shape::Triangle)
    return true;
  for (VyrQelTopWire* side : {startSide, endSide})
  {
    if (VyrQelTopVertex* vertex =
            HasValidInternalAngles(side, _MaxDistortionAngle, _MinSize, _MeshSize, defaultRules))
    {
      VYR_FRD_PRINT("CheckMainSidesInternalAngles failed for %-15s domain: %u\n", GetShapeName(), TagOf(_Domain));
      if (_Verbose >= 1)
        VYR_FRD_PRINT("Invalid side for fillet at vertex %u for %-15s domain: %u\n", TagOf(vertex), GetShapeName(),
                      TagOf(_Domain));
      return false;
    }
  }
  return true;
}

// Returns the first vertex whose angle is refused, or null when none is found, so null is the good
// answer. CheckInternalSidesAngles passes _MinSize as the length threshold and _MeshSize as the
// first measuring distance.
VyrQelTopVertex* VyrQelTopFilletRulesDataManager::HasValidInternalAngles(VyrQelTopWire* side,
                                                                        double maxDistortionAngle,
                                                                        double lengthThreshold, double distance,
                                                                        bool strict)
{
  if (!side || distance < 0.0)
    return nullptr;
  constexpr int kEdgeOnFace = 4;
  constexpr double kStrictLow = 40.0;
  constexpr double kStrictHigh = 140.0;
  const double D = maxDistortionAngle;
  for (int e = 0; e < side->GetNbEdge(); ++e)
  {
    VyrQelTopEdge* edge = side->GetEdge(e, nullptr);
    if (!edge)
      continue;
    // Neighbouring components are taken in pairs, so an edge of n components gives n - 1 vertices
    // to test and an edge with a single component gives none.
    for (int i = 0; i + 1 < edge->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      VyrQelTopVertex* a0 = nullptr;
      VyrQelTopVertex* a1 = nullptr;
      VyrQelTopVertex* b0 = nullptr;
      VyrQelTopVertex* b1 = nullptr;
      int firstOrientation = 0;
      int secondOrientation = 0;
      if (FAILED(edge->GetComponentAt(i, first, a0, a1, firstOrientation)) ||
          FAILED(edge->GetComponentAt(i + 1, second, b0, b1, secondOrientation)) || !first || !second)
        continue;
      // The orientation tells where the first component is left: at its second vertex when it runs
      // forwards, at its first when reversed. The second component must also be bounded by that
      // vertex, otherwise the two do not follow each other.
      VyrQelTopVertex* shared = firstOrientation < 0 ? a0 : a1;
      if (!shared || (shared != b0 && shared != b1))
      {
        VYR_QEL_LOG_ERROR("invalid link", E_FAIL);
        return nullptr;
      }
      if (first->IsEdgeType(kEdgeOnFace) || second->IsEdgeType(kEdgeOnFace))
        continue;
      // Asks the side first and falls back on the vertex's own measure when the side gives a
      // negative value. The result is in degrees, or -1 when neither gives an angle.
      const auto angleAt = [&](double measure) {
        double angle = side->GetAngle(shared, measure, 1);
        if (angle < 0.0)
          angle = shared->GetAngle(first, second, measure, 0, 0, 0);
        return angle < 0.0 ? -1.0 : Degrees(angle);
      };
      const double angle = angleAt(distance);
      if (angle < 0.0)
        continue;
      // In strict mode a single measure is enough: 60 or 130 degrees is refused, while 40, 140 or
      // 150 goes on to the next test.
      if (strict && angle > kStrictLow && angle < kStrictHigh)
        return shared;
      // With D = 30 the suspect band is 60 to 120 degrees, bounds excluded. A suspect angle is
      // measured again at the other distance and refused only if it stays in the band and both
      // components are at least that long. A corner seen at one distance only, or beside a very
      // short component, is let through.
      if (angle > 90.0 - D && angle < 90.0 + D)
      {
        const double again = angleAt(lengthThreshold);
        if (again > 90.0 - D && again < 90.0 + D && first->GetLengthOnTess() >= lengthThreshold &&
            second->GetLengthOnTess() >= lengthThreshold)
          return shared;
      }
    }
  }
  return nullptr;
}

bool VyrQelTopFilletRulesDataManager::CheckTurningAngles(VyrQelTopWire* startSide, VyrQelTopWire* endSide)
{
  if (_Shape == Shape::Annulus || !startSide || !endSide)
    return true;
  const double l1 = startSide->GetLength();
  const double l2 = endSide->GetLength();
  // No ratio can be formed here. CheckShapeRegularity has already refused such sides through
  // CheckLengthRatio, so this exit does not let them pass there.
  if (IsNegligible(l1) || IsNegligible(l2))
    return true;
  const double ratio = std::max(l1, l2) / std::min(l1, l2);
  if (ratio < kEqualLengthRatio)
    return true;
  const double t1 = GetTurningAngleOnSide(startSide);
  const double t2 = GetTurningAngleOnSide(endSide);
  if (t1 < 0.0 || t2 < 0.0)
    return false;
  const double a = std::max(t1, t2);
  const double b = std::min(t1, t2);
  // The larger turning decides first. The smaller one matters only when one side is more than
  // twice as long as the other and the larger turning exceeds 180 degrees: with a ratio of 2.5,
  // turnings of 200 and 70 pass, 200 and 30 do not.
  if (a < 60.0)
    return true;
  if (a > 360.0)
    return false;
  if (ratio <= 2.0 || a <= 180.0)
    return true;
  return b >= 60.0;
}

// Gives -1 when a side is missing or negligible. With positive lengths a real ratio is at least 1,
// so the sign tells the two cases apart.
double VyrQelTopFilletRulesDataManager::GetSidesLengthRatio(VyrQelTopWire* first, VyrQelTopWire* second)
{
  if (!first || !second)
    return -1.0;
  const double l1 = first->GetLength();
  const double l2 = second->GetLength();
  if (IsNegligible(l1) || IsNegligible(l2))
    return -1.0;
  return std::max(l1, l2) / std::min(l1, l2);
}

// The result is in degrees, and a negative value means that there is no angle, which
// CheckTurningAngles treats as a failure. A side of 100 is read between 2 and 98, so the corners
// at its ends do not count as turning.
double VyrQelTopFilletRulesDataManager::GetTurningAngleOnSide(VyrQelTopWire* side)
{
  if (!_TessSupport || !side)
    return -1.0;
  const double length = side->GetLength();
  if (IsNegligible(length))
    return -1.0;
  // The wire takes the scale of the support's category, not a resolution: it derives its own
  // point tolerance from it.
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(_TessSupport->GetScale());
  const double angle = side->GetTurningAngle(kTurningSideMargin * length, length - kTurningSideMargin * length,
                                             _MeshSize, scale);
  return angle > 0.0 ? Degrees(angle) : angle;
}

bool VyrQelTopFilletRulesDataManager::ComputeAngleForCharacteristicPoints(VyrQelTopManagerAlgorithms* algorithms,
                                                                         VyrQelTopDomain* domain, double distance,
                                                                         VyrQelMapOfObject& angles)
{
  if (!algorithms || !domain || distance < 0.0)
    return false;
  VyrQelTopFilletGrouping grouping;
  grouping.Initialize(algorithms);
  VyrQelListOfTopologicalObject domains;
  domains.Append(domain);
  grouping.SetDomains(domains);
  grouping.ComputeDomainsData(1);
  const VyrQelMapOfTopologicalObject& points = grouping.GetCharacteristicPoints();
  for (int i = 0; i < points.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* value = nullptr;
    if (!points.GetElement(i, key, value) || !key || !value)
      continue;
    // The casts rely on the map holding edges as keys and arrays of doubles as values, with the
    // point's coordinates in entries 2 to 4.
    auto* edge = const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(key));
    const auto& data = *static_cast<const VyrRawColldouble*>(value);
    VyrQelTopEdgeUse* use = nullptr;
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    // An edge can also be used by a neighbouring domain, where the angle would be taken on the
    // other side, so the use is chosen by the domain of its contour.
    while (VyrQelTopEdgeUse* candidate = uses.Next())
      if (candidate->GetContour() && candidate->GetContour()->GetDomain() == domain)
      {
        use = candidate;
        break;
      }
    if (!use)
    {
      VYR_QEL_LOG_ERROR("edgeuse not found", E_FAIL);
      continue;
    }
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve)
      break;
    const double point[3] = {data[2], data[3], data[4]};
    double closest[3] = {0.0, 0.0, 0.0};
    double abscissa = 0.0;
    double gap = 0.0;
    curve->ClosestPoint(point, closest, abscissa, gap);
    const double angle = use->GetOriented3DAngle(abscissa, distance, 1);
    auto* position = new VyrQelTopPositionOnEdge(edge, abscissa, nullptr);
    int at = angles.GetCount();
    // Keeps the entries in ascending order of angle by inserting before the first one that is not
    // smaller. With 30, 60 and 90 stored, a new 60 goes in at index 1; a new 100 finds no such
    // entry and is appended.
    for (int k = 0; k < angles.GetCount(); ++k)
    {
      const void* other = nullptr;
      double value = 0.0;
      if (angles.GetElement(k, other, value) && value >= angle)
      {
        at = k;
        break;
      }
    }
    angles.InsertAt(at, position, angle);
  }
  return false;
}

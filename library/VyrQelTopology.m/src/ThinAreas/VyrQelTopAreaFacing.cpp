// The measures and moves of couples of facing positions: one position on each side of a strip,
// walked together along their two edge uses.
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTraceServices.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
constexpr double kNullArgument = -2147024809.0;  // the result code of a null argument, as a cosine
// Both sentinels lie well outside [-1, 1], so a caller of GetCosinus can tell them from a measured
// cosine by range alone.
constexpr double kDegenerateCorner = -2.0;       // a cosine at a corner whose point lies on the apex
// ComputeFirstCouple uses the same reach to stop its walk and to accept the result: with a limit
// of 10, a couple 12 wide is still taken.
constexpr double kWidthReach = 1.2;              // of the width limit: a couple near enough to start from
// CheckDirection lowers cosMin and raises cosMax by this much, so rounding cannot refuse a cosine
// that equals cosMin.
constexpr double kCosineMargin = 1e-12;
constexpr double kCoincidence = 1e-6;  // per axis: two facing points are one point
constexpr double kPathSlack = 0.505;   // of the chord, the path across the domain may deviate
constexpr double kNoLength = 1e-50;
// An angle of about 84 degrees from the inward direction, so a path that creeps along its own side
// is refused.
constexpr double kIntoDomain = 0.1;       // cosine of a path leaving a side into the domain
constexpr int kFirstCoupleMoves = 10000;  // each move at least 0.2 width: far more than any edge holds
constexpr int kOptimalIterations = 2;
constexpr int kLimitCorrections = 10;
constexpr double kCorrectionShare = 0.1;
// A length, not a ratio: the goal width drops by this much at each further correction, so at k = 3
// a limit of 10 aims at 9.97.
constexpr double kCorrectionMargin = 0.01;

VyrMathPoint Coordinates(VyrQelTopPositionOnArea& position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// Both vectors need a non-zero length, which the callers test first. Rounding may carry the result
// slightly past 1 or -1; Angle clamps it for that reason.
double Cosine(const VyrMathVector& u, const VyrMathVector& v) { return u.Dot(v) / (u.Norm() * v.Norm()); }

// Gives radians from 0 to pi. Without the clamp, a cosine of 1 plus a rounding error would turn
// acos into NaN, and the moves computed from the angle with it.
double Angle(const VyrMathVector& u, const VyrMathVector& v)
{
  return std::acos(std::clamp(Cosine(u, v), -1.0, 1.0));
}

// A position a without an edge use gives false even against itself, so the checks built on this
// give up instead of measuring along an edge that is not there.
bool OneUse(const VyrQelTopPositionOnArea& a, const VyrQelTopPositionOnArea& b)
{
  return a.GetEdgeUse() && a.IsOnSameEdgeUse(&b, nullptr);
}

// The tangent of a position's edge use, in the use's direction; false when it cannot be taken.
bool UseTangent(const VyrQelTopPositionOnArea& position, VyrMathVector& tangent)
{
  VyrQelTopEdgeUse* use = position.GetEdgeUse();
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  double t[3] = {0.0, 0.0, 0.0};
  if (!edge || FAILED(edge->GetTangentOnTess(position.GetAbscissa(), t, -1.0, 0)))
    return false;
  tangent = VyrMathVector(t);
  // The tessellation gives the tangent along the edge; a use that runs against its edge needs it
  // reversed, because CheckDirection derives the inward side from it.
  if (!use->IsPositive())
    tangent = -tangent;
  // The square is compared, so a tangent shorter than about 1.5e-8 counts as none. The output
  // vector has been written by then even when the answer is false.
  return tangent.SquareNorm() >= DBL_EPSILON;
}

// The cosine between a direction projected on the plane (v, w) and v.
double ProjectedCosine(const VyrMathVector& direction, const VyrMathVector& v, const VyrMathVector& w)
{
  // v and w must be unit vectors at right angles. The part of the direction outside their plane is
  // dropped: along 3 and across 4 give 3 / 5 = 0.6, whatever the third component. A direction with
  // nothing left in the plane gives 0, neither facing nor opposed.
  const double along = direction.Dot(v);
  const double across = direction.Dot(w);
  const double length = std::sqrt(along * along + across * across);
  return length < DBL_EPSILON ? 0.0 : along / length;
}
}  // namespace

// Packs the state of a couple into bits: 1 for thin enough, 2 and 4 for the extremity codes 1 and
// 2 of b1, 16 and 8 for the same codes of b2, in reversed order. A thin couple with b1 at code 2
// and b2 at code 1 gives 1 + 4 + 16 = 21. Zero stands for a missing position and also for a wide
// couple at no extremity.
int VyrQelTopAreaManager::GetCoupleProperty(VyrQelTopPositionOnArea* a1, VyrQelTopPositionOnArea* b1,
                                            VyrQelTopPositionOnArea* c1, VyrQelTopPositionOnArea* a2,
                                            VyrQelTopPositionOnArea* b2, VyrQelTopPositionOnArea* c2,
                                            double tol)
{
  if (!b1 || !b2)
    return 0;
  int property = Coordinates(*b1).DistanceTo(Coordinates(*b2)) <= _WidthLimit ? 1 : 0;
  const short at1 = b1->IsExtremity(a1, c1, tol);
  if (at1 == 1)
    property |= 2;
  else if (at1 == 2)
    property |= 4;
  const short at2 = b2->IsExtremity(a2, c2, tol);
  if (at2 == 1)
    property |= 16;
  else if (at2 == 2)
    property |= 8;
  return property;
}

// Describes one step of the walk, from the couple (cur1, cur2) to (next1, next2), as a bit mask.
// It is not a pure query: on a collision cur2 may be moved. Zero is also the answer when either
// side's two positions are not on one edge use.
int VyrQelTopAreaManager::GetGeometryProperty(VyrQelTopPositionOnArea& cur1, VyrQelTopPositionOnArea& next1,
                                              VyrQelTopPositionOnArea& cur2, VyrQelTopPositionOnArea& next2,
                                              int dir, double tol)
{
  if (!OneUse(cur1, next1) || !OneUse(cur2, next2))
    return 0;
  // The two width bits are measured before the collision test and the extremity bits after it, so
  // the widths describe the couples as they came in and the extremities the positions as they are
  // left.
  int property = 0;
  if (Coordinates(cur1).DistanceTo(Coordinates(cur2)) <= _WidthLimit)
    property |= 1;
  if (Coordinates(next1).DistanceTo(Coordinates(next2)) <= _WidthLimit)
    property |= 2;
  if (UpdateCollision(cur1, next1, cur2, next2, dir))
  {
    property |= 4;
    // Side 1's step ran past where side 2 stood: side 2 starts from side 1's end.
    if (next2.GetDistance(&cur2) < 0.0)
      cur2.Move(&next1);
  }
  using Flag = VyrQelTopPositionOnArea::ExtremityFlag;
  // Each position owns a pair of bits, for the start and the end of its use. Next1 at its end with
  // cur2 at its start gives 64 + 128 = 192.
  const struct
  {
    VyrQelTopPositionOnArea* position;
    int atStart;
    int atEnd;
  } ends[] = {{&cur1, 8, 16}, {&next1, 32, 64}, {&cur2, 128, 256}, {&next2, 512, 1024}};
  for (const auto& end : ends)
  {
    // The two flags are tested separately, so one position can set both of its bits.
    const short at = end.position->IsExtremity(tol);
    if (at & Flag::AtUseStart)
      property |= end.atStart;
    if (at & Flag::AtUseEnd)
      property |= end.atEnd;
  }
  return property;
}

// Compares the directions of the two steps, each taken from a to b along its chord. The cosine is
// handed back for the caller's own use, but it is left untouched when either pair is not on one
// edge use.
unsigned char VyrQelTopAreaManager::CheckValidAngle(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                                    VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b2,
                                                    double cosLimit, double& cosine)
{
  if (!OneUse(a1, b1) || !OneUse(a2, b2))
    return 0;
  const VyrMathVector step1 = Coordinates(b1) - Coordinates(a1);
  const VyrMathVector step2 = Coordinates(b2) - Coordinates(a2);
  // Both the length along the edge and the chord must exist: a step round a closed edge has length
  // but no chord, and its direction cannot be taken.
  const bool long1 = std::fabs(a1.GetDistance(&b1)) > DBL_EPSILON && step1.Norm() > DBL_EPSILON;
  const bool long2 = std::fabs(a2.GetDistance(&b2)) > DBL_EPSILON && step2.Norm() > DBL_EPSILON;
  // A missing step counts as -1, the worst cosine, so it fails for a limit above -1.
  cosine = long1 && long2 ? Cosine(step1, step2) : -1.0;
  return cosine >= cosLimit;
}

// Accepts a step whose quadrilateral stays close to square at the two corners of one couple: the p
// couple for dir below 1, the q couple otherwise. A cosine under 0.5 in size means an angle
// between 60 and 120 degrees. For a couple leaning over parallel sides 1 apart, a lag of 0.5 gives
// 0.447 and passes, while a lag of 1 gives 0.707 and fails.
short VyrQelTopAreaManager::CheckAngleDeformation(VyrQelTopPositionOnArea& p1, VyrQelTopPositionOnArea& q1,
                                                  VyrQelTopPositionOnArea& p2, VyrQelTopPositionOnArea& q2,
                                                  int dir)
{
  const double tol = GetTolerance();
  const VyrMathPoint P1 = Coordinates(p1);
  const VyrMathPoint Q1 = Coordinates(q1);
  const VyrMathPoint P2 = Coordinates(p2);
  const VyrMathPoint Q2 = Coordinates(q2);
  const VyrMathVector u = dir < 1 ? P1 - P2 : Q2 - Q1;
  const VyrMathVector w = dir < 1 ? Q2 - P2 : P1 - Q1;
  const VyrMathVector z = dir < 1 ? P1 - Q1 : Q2 - P2;
  // A vector no longer than the tolerance has no usable direction; its cosine is taken as 0, which
  // lets the corner pass.
  const double cosA = u.Norm() > tol && w.Norm() > tol ? Cosine(u, w) : 0.0;
  const double cosB = u.Norm() > tol && z.Norm() > tol ? Cosine(u, z) : 0.0;
  return std::fabs(cosA) < 0.5 && std::fabs(cosB) < 0.5;
}

// True when both sides carry the same extremity code: bits 2 and 16 for code 1, bits 4 and 8 for
// code 2. The width bit plays no part.
short VyrQelTopAreaManager::CheckDegeneration(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                              VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                                              VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                                              double tol)
{
  const int property = GetCoupleProperty(&a1, &b1, &c1, &a2, &b2, &c2, tol);
  return ((property & 2) && (property & 16)) || ((property & 4) && (property & 8));
}

// Looks for the closest couple between the two intervals, first on their chords, then on the edges
// themselves. When the chords are already too far apart b1 and b2 keep their places; past that
// test they have been moved, even if the answer is 0.
short VyrQelTopAreaManager::CheckDistance(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& c1,
                                          VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& c2,
                                          VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& b2,
                                          double& squaredDistance)
{
  if (!OneUse(a1, c1) || !OneUse(a2, c2))
    return 0;
  const VyrMathPoint A1 = Coordinates(a1);
  const VyrMathPoint C1 = Coordinates(c1);
  const VyrMathPoint A2 = Coordinates(a2);
  const VyrMathPoint C2 = Coordinates(c2);
  double t1 = 0.0;
  double t2 = 0.0;
  VyrQelMath::EdgeEdgeConfusion(A1.Data(), C1.Data(), A2.Data(), C2.Data(), _WidthLimit, squaredDistance, t1,
                                t2);
  // The distance comes back squared, so the limit is squared too: a limit of 0.5 is compared as
  // 0.25.
  if (squaredDistance > _WidthLimit * _WidthLimit)
    return 0;
  const double tol = GetTolerance();
  // Each b is first set on its a, because the move that follows is relative to where the position
  // stands.
  b1.Move(&a1);
  b1.Move(t1, tol, &a1, &c1);
  b2.Move(&a2);
  b2.Move(-t2, tol, &a2, &c2);
  // The places found on the chords are carried over as lengths along the edges, and on curved
  // sides these points differ from the chord points. The width is therefore measured again, while
  // squaredDistance keeps the value of the chords.
  return Coordinates(b1).DistanceTo(Coordinates(b2)) <= _WidthLimit;
}

namespace
{
// Shared by every manager in the process, hence atomic. Relaxed order is enough because no other
// data is published through the switch or the counters.
std::atomic<bool> walkNormalsChecked{false};
std::atomic<long> walkNormalChecks{0};
std::atomic<long> walkNormalMismatches{0};
}  // namespace

void VyrQelTopAreaManager::SetWalkNormalsChecked(bool checked)
{
  walkNormalsChecked.store(checked, std::memory_order_relaxed);
}

long VyrQelTopAreaManager::GetWalkNormalsChecked()
{
  return walkNormalChecks.load(std::memory_order_relaxed);
}

long VyrQelTopAreaManager::GetWalkNormalMismatches()
{
  return walkNormalMismatches.load(std::memory_order_relaxed);
}

// The multiplications carry differences upward only, so the high half is folded back into the low
// half; a table that picks buckets from the low bits would otherwise see many collisions.
std::size_t VyrQelTopAreaManager::WalkKeyHash::operator()(const WalkKey& key) const
{
  const auto use = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.use));
  const std::uint64_t mixed = (use ^ (key.abscissa * 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
  return static_cast<std::size_t>(mixed ^ (mixed >> 32));
}

// Inside a walk, a normal is computed once per use and abscissa and then served from _WalkNormals;
// outside, it is computed at each call. The position must have an edge use, which CheckDirection
// ensures by taking both tangents first. A kept normal holds only while the tessellation stays as
// it was.
void VyrQelTopAreaManager::NormalAt(const VyrQelTopPositionOnArea& position, double normal[3])
{
  VyrQelTopEdgeUse* use = position.GetEdgeUse();
  const double abscissa = position.GetAbscissa();
  if (!_InWalk)
  {
    use->GetNormalOnTess(abscissa, normal, nullptr);
    return;
  }
  // The key takes the exact bits of the abscissa: two values that differ in the last bit get
  // separate entries. One lookup both finds and inserts, and `added` tells which happened.
  const auto [kept, added] = _WalkNormals.try_emplace(WalkKey{use, std::bit_cast<std::uint64_t>(abscissa)});
  std::array<double, 3>& value = kept->second;
  if (added)
    use->GetNormalOnTess(abscissa, value.data(), nullptr);
  else if (walkNormalsChecked.load(std::memory_order_relaxed))
  {
    std::array<double, 3> fresh{};
    use->GetNormalOnTess(abscissa, fresh.data(), nullptr);
    walkNormalChecks.fetch_add(1, std::memory_order_relaxed);
    // The comparison is by bits, so 0.0 against -0.0 counts as a mismatch. The fresh value then
    // replaces the kept one, so one change is counted once and not at each later lookup.
    if (std::memcmp(fresh.data(), value.data(), sizeof(fresh)) != 0)
      walkNormalMismatches.fetch_add(1, std::memory_order_relaxed);
    value = fresh;
  }
  std::copy(value.begin(), value.end(), normal);
}

// Tells whether two positions look at each other across the domain: 2 for coincident points, 1 for
// facing, 0 for not facing or not measurable, 4 when the deciding path cannot be built. The
// cosines are written only once the frame between the points exists, so results 2 and the early 0
// leave them untouched.
short VyrQelTopAreaManager::CheckDirection(VyrQelTopPositionOnArea& p1, VyrQelTopPositionOnArea& p2,
                                           double* cos1, double* cos2, double cosMin, double cosMax)
{
  cosMin -= kCosineMargin;
  cosMax += kCosineMargin;
  const VyrMathPoint P1 = Coordinates(p1);
  const VyrMathPoint P2 = Coordinates(p2);
  const VyrMathVector gap = P2 - P1;
  if (std::fabs(gap.Data()[0]) <= kCoincidence && std::fabs(gap.Data()[1]) <= kCoincidence &&
      std::fabs(gap.Data()[2]) <= kCoincidence)
    return 2;

  VyrMathVector tangent1;
  VyrMathVector tangent2;
  if (!UseTangent(p1, tangent1) || !UseTangent(p2, tangent2))
    return 0;
  double n1[3] = {0.0, 0.0, 0.0};
  double n2[3] = {0.0, 0.0, 0.0};
  NormalAt(p1, n1);
  NormalAt(p2, n2);
  // The directions from each side into the domain.
  const VyrMathVector inward1 = VyrMathVector(n1) ^ tangent1;
  const VyrMathVector inward2 = VyrMathVector(n2) ^ tangent2;
  // Facing sides run in opposite directions, so subtracting adds them up: (1, 0, 0) and (-1, 0, 0)
  // give (1, 0, 0). Sides that run the same way cancel out and are refused just below.
  const VyrMathVector mean = 0.5 * (tangent1 - tangent2);
  // Perpendicular to both the gap and the mean run of the strip. Projecting on the plane of gap
  // and across drops what lies along the strip, so a couple that leans along its sides is not
  // punished for it.
  const VyrMathVector across = mean ^ gap;
  if (gap.SquareNorm() < DBL_EPSILON || mean.SquareNorm() < DBL_EPSILON || across.SquareNorm() < DBL_EPSILON)
    return 0;
  const VyrMathVector v = gap.Normalized();
  const VyrMathVector w = across.Normalized();
  const double c1 = ProjectedCosine(inward1, v, w);
  // The inward direction of side 2 points back towards side 1, against v. The sign is turned so
  // that 1 means straight facing for both sides.
  const double c2 = -ProjectedCosine(inward2, v, w);
  if (cos1)
    *cos1 = c1;
  if (cos2)
    *cos2 = c2;
  if (c1 >= cosMin && c2 >= cosMin)
    return 1;
  // Here cosMax is the lower bound of a doubtful band under cosMin. With cosMin 0.7 and cosMax
  // 0.3, cosines 0.8 and 0.8 are facing, 0.8 and 0.2 are not, and 0.8 and 0.5 go on to the path
  // test. With cosMax at or above cosMin the band is empty.
  if (c1 < cosMax || c2 < cosMax)
    return 0;

  // Nearly facing: the path between the two points across the support decides.
  double length = 0.0;
  double inner[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  // The path is owned here and must be released on both branches below, which is why they set a
  // result and do not return.
  VyrQelTessCurve* path = p1.ComputeTess(&p2, kPathSlack, length, inner);
  if (!path)
    return 4;
  short result = 0;
  if (!(length > kNoLength))
    VyrQelTraceServices::_Print->TraPrint(
        "CheckDirection : tessLength = 1e-50 \n     Pt1 = { %f, %f, %f } \n     Pt2 = { %f, %f, %f } \n",
        P1.Data()[0], P1.Data()[1], P1.Data()[2], P2.Data()[0], P2.Data()[1], P2.Data()[2]);
  else
  {
    // The path must leave each side into the domain, and its first direction at each end must face
    // the other side as strictly as cosMin asks. The norms are tested before the divisions.
    const VyrMathVector leave1 = VyrMathPoint(inner[0]) - P1;
    const VyrMathVector leave2 = VyrMathPoint(inner[1]) - P2;
    if (leave1.Norm() > kNoLength && leave2.Norm() > kNoLength &&
        leave1.Dot(inward1) / leave1.Norm() > kIntoDomain &&
        leave2.Dot(inward2) / leave2.Norm() > kIntoDomain && ProjectedCosine(leave1, v, w) >= cosMin &&
        -ProjectedCosine(leave2, v, w) >= cosMin)
      result = 1;
  }
  path->Release();
  return result;
}

// The cosine of the angle at the apex between the arms to p and q: 1 for a folded corner, -1 for a
// straight line.
double VyrQelTopAreaManager::GetCosinus(VyrQelTopPositionOnArea* apex, VyrQelTopPositionOnArea* p,
                                        VyrQelTopPositionOnArea* q)
{
  if (!apex || !p || !q)
  {
    VyrSysLogAbend("Null Argument");
    return kNullArgument;
  }
  const double tol = GetTolerance();
  const VyrMathPoint top = Coordinates(*apex);
  const VyrMathVector toP = Coordinates(*p) - top;
  const VyrMathVector toQ = Coordinates(*q) - top;
  // Written as a negated comparison so that a NaN length is refused as well as a short one.
  if (!(toP.Norm() > tol) || !(toQ.Norm() > tol))
    return kDegenerateCorner;
  return Cosine(toP, toQ);
}

// A higher cosine is a stricter limit: 45 degrees normally, up to 90 degrees in collapse mode.
double VyrQelTopAreaManager::GetLimitCosAngleOnArea() const
{
  static const double kCos45 = std::cos(std::numbers::pi / 4.0);
  return _CollapseMode ? 0.0 : kCos45;
}

// Walks p2 along its use in direction dir until it is near enough to p1, which stays in place.
// Returns 1 for a couple found, -1 for one found with p2 at the far end of its use, and 0 for
// none. The distance is the smallest one met, or 0 when the walk is refused at the start.
short VyrQelTopAreaManager::ComputeFirstCouple(VyrQelTopPositionOnArea& p1, VyrQelTopPositionOnArea& p2,
                                               int dir, double& distance)
{
  using Flag = VyrQelTopPositionOnArea::ExtremityFlag;
  distance = 0.0;
  const int far = dir > 0 ? Flag::AtUseEnd : Flag::AtUseStart;
  if (dir == 0 || (p2.IsExtremity(0.0) & far) || UpdateCollision(p2, p1, p1, p2, -dir))
    return 0;
  const double tol = GetTolerance();
  double d = Coordinates(p1).DistanceTo(Coordinates(p2));
  distance = d;
  bool atFarEnd = false;
  for (int move = 0; move < kFirstCoupleMoves && d > kWidthReach * _WidthLimit; ++move)
  {
    // The straight distance cannot shrink by more than the length walked, so a step of d minus the
    // limit does not jump over a thin place. With a limit of 10 and d = 30, p2 moves by 20 and the
    // couple is still at least 10 wide.
    const bool clamped = p2.Move((d - _WidthLimit) * dir, tol, nullptr, nullptr) != 0;
    d = Coordinates(p1).DistanceTo(Coordinates(p2));
    distance = std::min(distance, d);
    if (clamped)
    {
      atFarEnd = (p2.IsExtremity(0.0) & far) != 0;
      break;
    }
  }
  if (distance > kWidthReach * _WidthLimit)
    return 0;
  return atFarEnd ? -1 : 1;
}

// Turns the couple until it leans equally on both sides, moving b1 and b2 in place inside their
// intervals. The result is the mask of GetCoupleProperty, or 0 with nothing moved when a position
// starts outside its interval.
int VyrQelTopAreaManager::FindOptimalPosition(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                              VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                                              VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                                              int dir, double tol, double share, double angleTolerance)
{
  if (!b1.IsBetween(&a1, &c1, tol) || !b2.IsBetween(&a2, &c2, tol))
    return 0;
  const bool atEnd1 = b1.IsExtremity(&a1, &c1, tol) == (dir >= 1 ? 2 : 1);
  const bool atStart2 = b2.IsExtremity(&a2, &c2, tol) == (dir >= 1 ? 1 : 2);
  // When neither position sits at the extremity tested for this direction, the chords are taken
  // towards the c ends first and the direction is reversed to match.
  const bool swap = !atEnd1 && !atStart2;
  // Each side is measured against the chord to one end of its interval, or to the other end when
  // that one is too close.
  const auto reference = [tol](VyrQelTopPositionOnArea& b, VyrQelTopPositionOnArea& first,
                               VyrQelTopPositionOnArea& second) -> VyrQelTopPositionOnArea& {
    return Coordinates(b).DistanceTo(Coordinates(first)) < tol ? second : first;
  };
  VyrQelTopPositionOnArea& end1 = swap ? reference(b1, c1, a1) : reference(b1, a1, c1);
  VyrQelTopPositionOnArea& end2 = swap ? reference(b2, c2, a2) : reference(b2, a2, c2);
  if (swap)
    dir = -dir;
  // The part of the move given to side 1, the rest going to side 2: 0.5 moves both alike, 1 moves
  // side 1 only, 0 moves side 2 only.
  share = std::clamp(share, -1.0, 1.0);
  for (int iteration = 0; iteration < kOptimalIterations; ++iteration)
  {
    const VyrMathPoint B1 = Coordinates(b1);
    const VyrMathPoint B2 = Coordinates(b2);
    const VyrMathVector v = B2 - B1;
    const double width = v.Norm();
    if (width < tol)
      break;
    const VyrMathVector chord1 = Coordinates(end1) - B1;
    const VyrMathVector chord2 = Coordinates(end2) - B2;
    if (chord1.Norm() <= DBL_EPSILON || chord2.Norm() <= DBL_EPSILON)
      break;
    // Both angles are measured inside the couple, from the couple to the chord of its own side;
    // equal angles mean that it is balanced.
    const double alpha1 = Angle(v, chord1);
    const double alpha2 = Angle(-v, chord2);
    if (std::fabs(alpha1 - alpha2) <= angleTolerance)
      break;
    // Copies taken before the move, so that the two sides can be put back together.
    const VyrQelTopPositionOnArea saved1(b1);
    const VyrQelTopPositionOnArea saved2(b2);
    // With angles of 100 and 80 degrees, width 2, share 0.5 and dir 1, b1 moves by sin(10) * 0.5 *
    // 2, about 0.174, and b2 by the same signed amount along its own use.
    b1.Move(std::sin(0.5 * (alpha1 - alpha2)) * dir * share * width, tol, &a1, &c1);
    b2.Move(-std::sin(0.5 * (alpha2 - alpha1)) * (1.0 - share) * dir * width, tol, &a2, &c2);
    // Balancing must not cost the couple its thinness: a move that goes past the limit is undone
    // on both sides and the search ends.
    if (Coordinates(b1).DistanceTo(Coordinates(b2)) > _WidthLimit)
    {
      b1.Move(&saved1);
      b2.Move(&saved2);
      break;
    }
  }
  return GetCoupleProperty(&a1, &b1, &c1, &a2, &b2, &c2, tol);
}

// Pushes both positions along the strip until the couple is as wide as the limit allows or one
// side runs out of length. First a push is estimated from the opening angle, then an overshoot is
// corrected backwards. The result is the mask of GetCoupleProperty.
int VyrQelTopAreaManager::FindLimitPosition(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                            VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                                            VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2, int dir,
                                            double tol)
{
  if (!b1.IsBetween(&a1, &c1, tol) || !b2.IsBetween(&a2, &c2, tol))
    return 0;
  const auto property = [&] { return GetCoupleProperty(&a1, &b1, &c1, &a2, &b2, &c2, tol); };
  const auto width = [&] { return Coordinates(b1).DistanceTo(Coordinates(b2)); };
  const double d0 = width();
  const short at1 = b1.IsExtremity(&a1, &c1, tol);
  const short at2 = b2.IsExtremity(&a2, &c2, tol);
  // Nothing can be gained when the couple is already at the limit or one side has no way left in
  // this direction; the couple stays where it is.
  if (d0 >= _WidthLimit || (dir > 0 && (at1 == 2 || at2 == 1)) || (dir < 0 && (at1 == 1 || at2 == 2)))
    return property();

  VyrQelTopPositionOnArea& target1 = dir > 0 ? c1 : a1;
  VyrQelTopPositionOnArea& target2 = dir > 0 ? c2 : a2;
  const VyrMathPoint B1 = Coordinates(b1);
  const VyrMathPoint B2 = Coordinates(b2);
  const VyrMathVector toTarget1 = Coordinates(target1) - B1;
  const VyrMathVector toTarget2 = Coordinates(target2) - B2;
  if (toTarget1.Norm() <= DBL_EPSILON || toTarget2.Norm() <= DBL_EPSILON)
    return property();

  // The sides open by theta on average: a push by s widens the couple by about 2 s sin(theta).
  double theta1 = 0.5 * Angle(toTarget1, toTarget2);
  double theta2 = theta1;
  if (d0 > tol)
  {
    // A side at right angles to the couple opens by nothing, so 90 degrees are taken off: an angle
    // of 100 degrees to the target means an opening of 10.
    theta1 = Angle(B2 - B1, toTarget1) - 0.5 * std::numbers::pi;
    theta2 = Angle(B1 - B2, toTarget2) - 0.5 * std::numbers::pi;
  }
  const double theta = 0.5 * (theta1 + theta2);
  // The shorter of the two remaining lengths bounds the push, so that neither side goes past its
  // target.
  double push = std::min(std::fabs(b1.GetDistance(&target1)), std::fabs(b2.GetDistance(&target2))) * dir;
  if ((d0 > tol || (toTarget1.Norm() > tol && toTarget2.Norm() > tol)) && theta > 0.0)
  {
    // With a limit of 10, a width of 9 and an opening of 30 degrees, the push is 0.5 * 1 / 0.5 =
    // 1. Parallel or closing sides do not get here and keep the full push, since they are not
    // expected to widen.
    const double widening = dir * 0.5 * (_WidthLimit - d0) / std::sin(theta);
    if (std::fabs(widening) < std::fabs(push))
      push = widening;
  }
  const VyrQelTopPositionOnArea saved1(b1);
  const VyrQelTopPositionOnArea saved2(b2);
  b1.Move(push, tol, &a1, &c1);
  b2.Move(-push, tol, &a2, &c2);

  double d = width();
  for (int k = 0; k < kLimitCorrections && d > _WidthLimit; ++k)
  {
    const double back = std::min(std::fabs(b1.GetDistance(&saved1)), std::fabs(b2.GetDistance(&saved2)));
    // A trial step within the tolerance could not be measured, so the couple goes back to its
    // start.
    if (kCorrectionShare * back <= tol)
    {
      b1.Move(&saved1);
      b2.Move(&saved2);
      break;
    }
    // The slope is tried on copies; b1 and b2 move only once the step is known.
    VyrQelTopPositionOnArea trial1(b1);
    VyrQelTopPositionOnArea trial2(b2);
    trial1.Move(-dir * kCorrectionShare * back, tol, &a1, &c1);
    trial2.Move(dir * kCorrectionShare * back, tol, &a2, &c2);
    const double slope = Coordinates(trial1).DistanceTo(Coordinates(trial2)) - d;
    // The secant step only helps when the couple narrows as it moves back; otherwise the saved
    // couple, which is thin, is taken again.
    if (slope < -DBL_EPSILON)
    {
      const double goal = std::max(d0, _WidthLimit - kCorrectionMargin * k);
      // For a width of 10.5, a goal of 10 and 2 to go back, the trial step is 0.2. If it narrows
      // the couple by 0.1, the step is 0.5 * 0.2 / 0.1 = 1. The bound by `back` keeps the couple
      // from passing its start.
      const double step = std::min(std::fabs((goal - d) * kCorrectionShare * back / slope), back);
      b1.Move(-dir * step, tol, &a1, &c1);
      b2.Move(dir * step, tol, &a2, &c2);
    }
    else
    {
      b1.Move(&saved1);
      b2.Move(&saved2);
    }
    d = width();
  }
  // The push never leaves the couple wider than the limit.
  if (d > _WidthLimit)
  {
    b1.Move(&saved1);
    b2.Move(&saved2);
  }
  return property();
}

// Runs FindLimitPosition on lim1 and lim2, so b1 and b2 stay where they are.
int VyrQelTopAreaManager::ComputeProlongationLimit(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                                   VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                                                   VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                                                   VyrQelTopPositionOnArea& lim1,
                                                   VyrQelTopPositionOnArea& lim2, int& /*status*/,
                                                   int /*check*/, int dir, double tol)
{
  lim1.Move(&b1);
  lim2.Move(&b2);
  if (dir >= 1)
    return FindLimitPosition(a1, lim1, c1, a2, lim2, c2, dir, tol);
  // For a negative direction FindLimitPosition aims at its first interval ends. Swapping a and c
  // makes these the caller's c1 and c2, the same targets as in the forward case.
  return FindLimitPosition(c1, lim1, a1, c2, lim2, a2, dir, tol);
}

// Finds the position at the same relative place on the other side. The result is a new object
// handed to the caller, or null when p lies in neither interval; the distance is written only with
// a result.
VyrQelTopPositionOnArea*
VyrQelTopAreaManager::ComputeEquivalentPoint(VyrQelTopPositionOnArea& s1a, VyrQelTopPositionOnArea& s1b,
                                             VyrQelTopPositionOnArea& s2a, VyrQelTopPositionOnArea& s2b,
                                             VyrQelTopPositionOnArea& p, double* distance, double /*angle*/)
{
  const double tol = GetTolerance();
  // The relative place of p on one side, carried over to the other.
  const auto carry = [&](VyrQelTopPositionOnArea& fromA, VyrQelTopPositionOnArea& fromB,
                         VyrQelTopPositionOnArea& toA,
                         VyrQelTopPositionOnArea& toB) -> VyrQelTopPositionOnArea* {
    const double span = fromA.GetDistance(&fromB);
    // A quarter of the way along one side, with the other running from abscissa 40 to 20, gives 40
    // - 0.25 * 20 = 35. An interval without length has no relative place, so t = 0 picks its first
    // end and avoids a division by zero.
    const double t =
        fromB.GetAbscissa() == fromA.GetAbscissa() || span == 0.0 ? 0.0 : fromA.GetDistance(&p) / span;
    const double abscissa = toA.GetAbscissa() + t * (toB.GetAbscissa() - toA.GetAbscissa());
    VyrQelTopEdgeUse* use = toA.GetEdgeUse();
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      return nullptr;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // A position within the tolerance of an end of the edge is tied to the vertex there; elsewhere
    // it has none.
    VyrQelTopVertex* vertex = abscissa <= tol                             ? start
                              : abscissa >= edge->GetLengthOnTess() - tol ? end
                                                                          : nullptr;
    return new VyrQelTopPositionOnArea(use, abscissa, vertex, 0);
  };
  VyrQelTopPositionOnArea* result = nullptr;
  if (p.IsBetween(&s1a, &s1b, tol))
    result = carry(s1a, s1b, s2a, s2b);
  else if (p.IsBetween(&s2a, &s2b, tol))
    result = carry(s2a, s2b, s1a, s1b);
  if (result && distance)
    *distance = Coordinates(p).DistanceTo(Coordinates(*result));
  return result;
}

// Steps through the cyclic list from the area at `index`, forward or backward by the sign of
// `step`, and returns the facing end point of the first area that qualifies. Both outputs are null
// when none does.
void VyrQelTopAreaManager::FindNearestPointOnArea(int index, VyrQelTopArea** areas, int* sides, int count,
                                                  int step, VyrQelTopPositionOnArea*& point,
                                                  VyrQelTopArea*& owner, int sameEdgeUse)
{
  point = nullptr;
  owner = nullptr;
  if (!areas || !sides || index < 0 || index >= count || !areas[index] || std::abs(step) >= count)
    return;
  VyrQelTopArea* area = areas[index];
  const int side = sides[index];
  const double tol = GetTolerance();
  // The first and last points of a side along its contour: side 2 runs against its use.
  const auto first = [](VyrQelTopArea* a, int s) {
    return s == 1 ? a->GetPtOnArea(1, 1) : a->GetPtOnArea(2, 2);
  };
  const auto last = [](VyrQelTopArea* a, int s) {
    return s == 1 ? a->GetPtOnArea(1, 2) : a->GetPtOnArea(2, 1);
  };
  // The bound keeps the search to less than one trip round the list, so it ends before coming back
  // to its own area.
  for (int k = 1; std::abs(k * step) < count; ++k)
  {
    // The list is cyclic: wrap into [0, count) also when walking backward.
    const int at = ((index + k * step) % count + count) % count;
    VyrQelTopArea* neighbour = areas[at];
    if (!neighbour || neighbour->IsDeleted())
      continue;
    if (sameEdgeUse && neighbour->GetEdgeUse(sides[at]) != area->GetEdgeUse(side))
      continue;
    VyrQelTopPositionOnArea* candidate = step > 0 ? first(neighbour, sides[at]) : last(neighbour, sides[at]);
    if (!candidate)
      continue;
    if (sameEdgeUse)
    {
      // On a shared edge use the neighbour must also lie beyond the area's own end. The tolerance
      // lets areas that just touch qualify.
      const bool clear = step > 0 ? candidate->GetDistance(last(area, side)) <= tol
                                  : candidate->GetDistance(first(area, side)) >= -tol;
      if (!clear)
        continue;
    }
    point = candidate;
    owner = neighbour;
    return;
  }
}
